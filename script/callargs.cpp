// Call arguments of the script compiler: argument chains checked against the
// callee's parameters, the chains of variable-list built-ins with their
// argument records, the string and structure tests of encoded arguments, and
// the target storage lookups of the code generators.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strlen(), memcpy(), strdup()

#include "script/exprscan.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/scriptlog.h"

void (*ScriptTreeOptimiser)(Fonction* fn, OpNode* tree) = nullptr;

namespace {

const char kNotValue[] = "Parameter does not match";
const char kParamError[] = "Parameter error";
const char kNoMatch[] = "Parameter do not match";
const char kInvalid[] = "Parameter invalid";
const char kNeedsString[] = "Needs a string or $name$ pointer.";
const char kNeedsField[] = "Needs a string field.";

OpNode* NewNode() { return new OpNode(); }

// End of the argument that starts at p: the next ',' outside parentheses and
// double quotes (index bytes after T skipped), or the end of the text.
int ArgumentEnd(const char* s, int p) {
  int depth = 0;
  bool str = false;
  for (int i = p; s[i]; i++) {
    char c = s[i];
    if (str) {
      if (c == '\\' && s[i + 1]) i++;
      else if (c == '"') str = false;
      continue;
    }
    if (c == '"') str = true;
    else if (IsTCode(c) && s[i + 1]) i++;
    else if (c == '(') depth++;
    else if (c == ')') depth--;
    else if (c == ',' && depth == 0) return i;
  }
  return int(strlen(s));
}

// The variable a V, P or G code names, or null.
const Variable* CodeVariable(const Fonction* fn, const char* arg) {
  if (!arg[0] || !arg[1]) return nullptr;
  int index = (unsigned char)arg[1] - 128;
  if (arg[0] == 'V' && index >= 0 && index < fn->nvars) return &fn->vars[index];
  if (arg[0] == 'P' && index >= 0 && index < fn->nparams) return &fn->params[index];
  if (arg[0] == 'G' && index >= 0 && index < fn->nglobals) return &fn->globals[index];
  return nullptr;
}

const UDStructure* StructOf(const Fonction* fn, const Variable* v) {
  if (!v || v->type != VAR_STRUCT || !fn->structs || !fn->nstructs) return nullptr;
  if (v->struct_type < 0 || v->struct_type >= *fn->nstructs) return nullptr;
  return &fn->structs[v->struct_type];
}

const char* StructName(const Fonction* fn, int struct_type) {
  if (!fn->structs || !fn->nstructs || struct_type < 0 || struct_type >= *fn->nstructs) return "";
  return fn->structs[struct_type].name ? fn->structs[struct_type].name : "";
}

// Position of the field code ('~' or '@') outside parentheses, or -1.
int FieldCode(const char* arg) {
  int found = -1;
  int n = int(strlen(arg));
  ScanTopLevel(arg, 0, n, [&](int i, char) {
    if ((arg[i] == '~' || arg[i] == '@') && i + 1 < n) found = i;
    return found < 0;
  });
  return found;
}

// Type code of the field an argument's field code names, or -1.
int FieldType(const Fonction* fn, const char* arg) {
  int at = FieldCode(arg);
  if (at < 0) return -1;
  const UDStructure* st = StructOf(fn, CodeVariable(fn, arg));
  int field = arg[at] == '~' ? (unsigned char)arg[at + 1] - 128 : (unsigned char)arg[at + 1];
  if (!st || !st->types || field < 0 || field >= st->nfields) return -1;
  return st->types[field];
}

bool PlainCode(const char* arg) {
  return (arg[0] == 'V' || arg[0] == 'P' || arg[0] == 'G' || arg[0] == 'T') && arg[1] && !arg[2];
}

bool HasOperator(const char* arg) {
  int n = int(strlen(arg));
  bool found = false;
  ScanTopLevel(arg, 0, n, [&](int i, char) {
    if (strchr("+-*/#^|", arg[i]) && !(i == 0 && arg[i] == '-' && numberscan(arg, 0, n))) found = true;
    return !found;
  });
  return found;
}

OpNode* ValueTree(Fonction* caller, const char* arg) {
  OpNode* tree = caller->NodeRecursEvalueSymbolicExpression(arg, 0, int(strlen(arg)));
  if (tree && ScriptTreeOptimiser) ScriptTreeOptimiser(caller, tree);
  return tree;
}

void Report(const char* title, const char* format, const char* a, const char* b = "", const char* c = "") {
  char detail[512];
  snprintf(detail, sizeof detail, format, a, b, c);
  AddDebug(title, detail);
}

// A string argument: a variable (index and text) or a decoded literal.
void StringArgument(Fonction* caller, const char* arg, OpNode* node, bool checked) {
  if (arg[0] == 'V' || arg[0] == 'P' || arg[0] == 'G') {
    const Variable* v = CodeVariable(caller, arg);
    if (checked && arg[0] != 'P' && v && v->type != VAR_STRING && v->type != VAR_STRUCT) {
      AddDebug(kParamError, kNeedsString);
      return;
    }
    if (checked && FieldCode(arg) >= 0 && FieldType(caller, arg) != VAR_STRING) {
      AddDebug(kParamError, kNeedsField);
      return;
    }
    node->index = (unsigned char)arg[1] - 128;
    node->text = strdup(arg);
    return;
  }
  char* decoded = arg[0] == '"' || strchr(arg, '"') ? caller->rs_str_apostrophes_return_str(arg) : nullptr;
  if (!decoded) {
    if (checked) AddDebug(kParamError, kNeedsString);
    return;
  }
  node->text = strdup(decoded);
  node->index = -666;
}

void StructureArgument(Fonction* caller, const Variable& param, const char* arg, OpNode* node) {
  const char* expected = StructName(caller, param.struct_type);
  if (HasOperator(arg)) {
    Report(kInvalid, "a %s can not be volatile", expected);
    return;
  }
  if (PlainCode(arg)) {
    if (arg[0] == 'T') {
      int t = (unsigned char)arg[1];
      const char* text = caller->api && t < 256 ? caller->api[t].text : nullptr;
      Report(kNoMatch, "%s is a constant, you must set a -%s-", text ? text : "", expected);
      return;
    }
    const Variable* v = CodeVariable(caller, arg);
    const char* name = v && v->name ? v->name : "";
    if (v && v->type == VAR_STRUCT && v->struct_type != param.struct_type) {
      Report(kNoMatch, "%s must be a -%s- not a %s", name, expected, StructName(caller, v->struct_type));
      return;
    }
    if (v && v->type == VAR_INT) {
      Report(kNoMatch, "%s must be a -%s- not an int", name, expected);
      return;
    }
    if (v && v->type == VAR_FLOAT) {
      Report(kNoMatch, "%s must be a -%s- not a float", name, expected);
      return;
    }
  }
  node->text = strdup(arg);
}

// Calls one(arg) for each argument of the text until it returns false.
template <class One>
void EachArgument(const char* args, One one) {
  for (int p = 0; args[p];) {
    int end = ArgumentEnd(args, p);
    char piece[RS_SCRATCH_TEXT];
    int n = end - p < int(sizeof piece) ? end - p : int(sizeof piece) - 1;
    memcpy(piece, args + p, size_t(n));
    piece[n] = 0;
    if (!one(piece)) return;
    if (!args[end]) return;
    p = end + 1;
  }
}

}  // namespace

OpNode* RSScript::CompileNodeParamsFonctions(Fonction* caller, Fonction* callee, const char* args) {
  if (!caller || !callee || !args || !args[0]) return nullptr;
  OpNode* head = nullptr;
  OpNode* last = nullptr;
  int i = 0;
  EachArgument(args, [&](const char* arg) {
    OpNode* node = NewNode();
    if (last) last->sub = node;
    else head = node;
    last = node;
    int type = i < callee->nparams ? callee->params[i].type : 0;
    i++;
    if (type == VAR_INT || type == VAR_FLOAT) {
      const Variable* v = PlainCode(arg) && arg[0] != 'T' ? CodeVariable(caller, arg) : nullptr;
      if (!HasOperator(arg) && v && v->type == VAR_STRUCT) {
        Report(kNotValue, "%s must be a value not a %s", v->name ? v->name : "", StructName(caller, v->struct_type));
        return true;
      }
      node->right = ValueTree(caller, arg);
    } else if (type == VAR_STRING) {
      callee->has_string_param = 1;
      StringArgument(caller, arg, node, true);
    } else if (type == VAR_STRUCT) {
      StructureArgument(caller, callee->params[i - 1], arg, node);
    }
    return true;
  });
  return head;
}

OpNode* RSScript::CompileNodeParamsFonctionsArgs(Fonction* caller, Fonction* callee, const char* args) {
  if (!caller || !callee || !args || !args[0]) return nullptr;
  OpNode* head = nullptr;
  OpNode* last = nullptr;
  int i = 0;
  bool too_many = false;
  EachArgument(args, [&](const char* arg) {
    if (i >= MAX_PARAMETERS) {
      too_many = true;
      return false;
    }
    OpNode* node = NewNode();
    if (last) {
      last->sub = node;
    } else {
      head = node;
      head->argVars = new Variable[MAX_PARAMETERS];
    }
    last = node;
    Variable& record = head->argVars[i++];
    if (TypeCharParam(caller, arg)) {
      record.type = VAR_STRING;
      callee->has_string_param = 1;
      StringArgument(caller, arg, node, false);
    } else if (TypeStructureParam(caller, arg)) {
      record.type = VAR_STRUCT;
      node->text = strdup(arg);
    } else {
      record.type = VAR_FLOAT;
      node->right = ValueTree(caller, arg);
    }
    return true;
  });
  if (too_many) {
    FreeOpNode(head);
    AddDebug2("invalid call of function, invalid number of parameters...", callee->name ? callee->name : "");
    return nullptr;
  }
  return head;
}

bool RSScript::TypeCharParam(Fonction* fn, const char* arg) {
  if (!fn || !arg) return false;
  if (arg[0] == '"') return true;
  if (arg[0] != 'V' && arg[0] != 'P' && arg[0] != 'G') return false;
  const Variable* v = CodeVariable(fn, arg);
  if (!v) return false;
  if (PlainCode(arg)) return v->type == VAR_STRING;
  return FieldType(fn, arg) == VAR_STRING;
}

bool RSScript::TypeStructureParam(Fonction* fn, const char* arg) {
  if (!fn || !arg || (arg[0] != 'V' && arg[0] != 'P' && arg[0] != 'G')) return false;
  const Variable* v = CodeVariable(fn, arg);
  if (!v) return false;
  if (FieldCode(arg) >= 0) {
    int type = FieldType(fn, arg);
    return type == 128 || type == 129 || type == 130;
  }
  if (v->type != VAR_STRUCT) return false;
  if (PlainCode(arg)) return true;
  // Indexed: ":(" index ")" and nothing after it.
  int n = int(strlen(arg));
  if (n < 5 || arg[2] != ':' || arg[3] != '(') return false;
  return TopClosing(arg, 3, n) == n - 1;
}

void VarOperationsPtr(Fonction* fn, int op, int mode) {
  if (!fn || !fn->ops || op < 0 || op >= fn->nops) return;
  OperationScaned& o = fn->ops[op];
  const OpNode* t = o.tree_target;
  if (!t) return;
  int i = t->index;
  auto local = [&]() -> Variable* { return i >= 0 && i < fn->nvars ? &fn->vars[i] : nullptr; };
  auto global = [&]() -> Variable* { return i >= 0 && i < fn->nglobals ? &fn->globals[i] : nullptr; };
  auto param = [&]() -> Variable* { return i >= 0 && i < fn->nparams ? &fn->params[i] : nullptr; };
  auto entry = [&]() -> TranslationVars* {
    int n = 0;
    if (fn->api)
      while (fn->api[n].kind != TR_END) n++;
    return i >= 0 && i < n ? const_cast<TranslationVars*>(&fn->api[i]) : nullptr;
  };
  Variable* v = nullptr;
  switch (mode) {
    case 2:
      v = t->kind == 25 ? local() : t->kind == 26 ? global() : t->kind == 28 ? param() : nullptr;
      if (v) o.target_address = &v->text;
      return;
    case 3:
      if (t->kind == 22) {
        if (TranslationVars* e = entry()) o.target_address = &e->int_ptr;
        return;
      }
      v = t->kind == 20 ? local() : t->kind == 21 ? global() : t->kind == 23 ? param() : nullptr;
      if (v) o.target_address = &v->idata;
      return;
    case 4:
      if (t->kind == 40) {
        if (TranslationVars* e = entry()) o.target_address = &e->float_ptr;
        return;
      }
      v = t->kind == 38 ? local() : t->kind == 39 ? global() : t->kind == 41 ? param() : nullptr;
      if (v) o.target_address = &v->fdata;
      return;
    case 66: {
      bool is_global = t->kind == 44 || t->kind == 45;
      bool is_local = t->kind == 48 || t->kind == 49;
      v = is_global ? global() : is_local ? local() : nullptr;
      const UDStructure* st = v ? StructOf(fn, v) : nullptr;
      if (!st || !v->idata || t->field < 0 || t->field >= st->nfields || !st->offsets) return;
      o.target_address = reinterpret_cast<char*>(v->idata) + 4 * st->offsets[t->field];
      o.text_len = st->size / 4;
      return;
    }
    default: return;
  }
}

Variable* VariableVarOperationsPtr(Fonction* fn, int op) {
  if (!fn || !fn->ops || op < 0 || op >= fn->nops || !fn->ops[op].tree_target) return nullptr;
  const OpNode* t = fn->ops[op].tree_target;
  int i = t->index;
  switch (t->kind) {
    case 20: case 25: case 38: case 48: case 49:
      return i >= 0 && i < fn->nvars ? &fn->vars[i] : nullptr;
    case 21: case 26: case 39: case 44: case 45:
      return i >= 0 && i < fn->nglobals ? &fn->globals[i] : nullptr;
    default: return nullptr;
  }
}

bool TypeIntegerOperationsPtr(int kind) {
  switch (kind) {
    case 20: case 21: case 22: case 23: case 25: case 26: case 28: case 44: case 48: return true;
    default: return false;
  }
}
