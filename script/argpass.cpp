// Argument passing of the script executors: a callee's parameter records
// filled from a compiled argument chain (plain and recursive forms) or from an
// encoded argument text, strings handed back after the call, argument lists
// evaluated into value arrays, and the vector initialisation statement.
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: strlen(), memcpy(), strchr()

#include <new>  // Required for: placement new

#include "script/execute.h"
#include "script/expression.h"
#include "script/exprscan.h"
#include "script/program.h"

namespace {

const int kTextBuffer = 8192;

Variable* VarOf(Fonction* f, char letter, int index) {
  if (index < 0) return nullptr;
  if (letter == 'V') return f->vars && index < f->nvars ? &f->vars[index] : nullptr;
  if (letter == 'G') return f->globals && index < f->nglobals ? &f->globals[index] : nullptr;
  if (letter == 'P') return index < MAX_PARAMETERS ? &f->params[index] : nullptr;
  return nullptr;
}

// What an encoded argument names: a variable, an optional element index
// (evaluated now) and an optional member field.
struct ArgRef {
  char letter = 0;
  int index = -1;
  Variable* var = nullptr;
  bool indexed = false;
  int element = 0;
  int field = -1;
};

ArgRef ParseRef(Fonction* caller, const char* text) {
  ArgRef r;
  if (!text || !text[0] || !text[1]) return r;
  r.letter = text[0];
  r.index = (unsigned char)text[1] - 128;
  r.var = VarOf(caller, r.letter, r.index);
  int n = int(strlen(text));
  int p = 2;
  if (p + 1 < n && text[p] == ':' && text[p + 1] == '(') {
    int close = TopClosing(text, p + 1, n);
    if (close < 0) {
      r.var = nullptr;
      return r;
    }
    r.indexed = true;
    r.element = caller->IntRecursEvalueSymbolicExpression(text, p + 1, close - p);
    p = close + 1;
  }
  if (p + 1 < n && (text[p] == '~' || text[p] == '@'))
    r.field = text[p] == '~' ? (unsigned char)text[p + 1] - 128 : (unsigned char)text[p + 1];
  return r;
}

bool IsStruct(const Variable& v) { return v.type == VAR_STRUCT && v.struct_type >= 0; }

// Where a structure reference points inside block (the data of v): the block,
// element e (n x e words in) or a member of it; what remains of the block from
// there in *bytes and in whole elements in *elements. Null after a fault.
char* StructAddress(Fonction* f, const Variable& v, char* block, const ArgRef& r, int32_t* bytes, int32_t* elements) {
  const int n_structs = f->nstructs ? *f->nstructs : 0;
  if (!block || !f->structs || v.struct_type >= n_structs) {
    PTRFAULT();
    return nullptr;
  }
  const UDStructure& st = f->structs[v.struct_type];
  int count = v.init_len > 0 ? v.init_len : 1;
  int e = r.indexed ? r.element : 0;
  if (e < 0 || e >= count || st.size <= 0 || (r.field >= 0 && (r.field >= st.nfields || !st.offsets))) {
    SEGFAULT();
    return nullptr;
  }
  int64_t offset = 4 * (int64_t(e) * (st.size / 4) + (r.field >= 0 ? st.offsets[r.field] : 0));
  if (offset >= v.size) {
    SEGFAULT();
    return nullptr;
  }
  *bytes = int32_t(v.size - offset);
  *elements = r.field >= 0 ? 1 : count - e;
  return block + offset;
}

char* DataOf(const Variable& v) {
  return v.idata ? reinterpret_cast<char*>(v.idata) : reinterpret_cast<char*>(v.fdata);
}

// A parameter made a reference to structure data (never owning it).
void PointParam(Variable& p, const Variable& src, const ArgRef& r, char* at, int32_t bytes, int32_t elements,
                bool set_text) {
  if (r.field < 0) {
    p.type = src.type;
    p.struct_type = src.struct_type;
  }
  p.idata = reinterpret_cast<int32_t*>(at);
  p.fdata = reinterpret_cast<float*>(at);
  if (set_text) p.text = at;
  p.size = bytes;
  p.init_len = elements;
  p.owns = 0;
  p.literal = 0;
}

void Detach(Variable& p) {
  p.idata = nullptr;
  p.fdata = nullptr;
  p.text = nullptr;
  p.size = 0;
  p.owns = 0;
  p.literal = 0;
}

// A string argument: a literal keeps its own text; a variable is shared, or
// pointed into when it is a structure.
void StringParam(Fonction* caller, Variable& p, OpNode* node, bool into_structs) {
  const char* text = node->text;
  if (node->index < 0 || !text || !strchr("VGP", text[0])) {
    p.text = node->text;
    p.size = node->text ? int32_t(strlen(node->text)) + 1 : 0;
    p.owns = 0;
    p.literal = 1;
    return;
  }
  p.literal = 0;
  ArgRef r = ParseRef(caller, text);
  if (!r.var) {
    Detach(p);
    return;
  }
  if (into_structs && IsStruct(*r.var)) {
    int32_t bytes = 0, elements = 0;
    char* at = StructAddress(caller, *r.var, DataOf(*r.var), r, &bytes, &elements);
    if (!at) {
      Detach(p);
      return;
    }
    PointParam(p, *r.var, r, at, bytes, elements, true);
    return;
  }
  p.text = r.var->text;
  p.size = r.var->size;
  p.owns = 0;
}

// A structure argument: always by reference, from a variable or from the
// block that source_block supplies (the saved frame of a recursive call).
void StructParam(Fonction* caller, Variable& p, const char* text, bool recursive) {
  ArgRef r = ParseRef(caller, text);
  if (!r.var || !IsStruct(*r.var)) {
    Detach(p);
    return;
  }
  const Variable* src = r.var;
  if (recursive && caller->level > 0) {
    if (r.letter == 'V' && caller->var_frames) src = &caller->var_frames[(caller->level - 1) * caller->nvars + r.index];
    if (r.letter == 'P' && caller->param_frames && r.index < caller->nparams)
      src = &caller->param_frames[(caller->level - 1) * caller->nparams + r.index];
  }
  int32_t bytes = 0, elements = 0;
  char* at = StructAddress(caller, *src, DataOf(*src), r, &bytes, &elements);
  if (!at) {
    Detach(p);
    return;
  }
  PointParam(p, *src, r, at, bytes, elements, !recursive);
}

}  // namespace

ScriptCallRecords::ScriptCallRecords(const Fonction* callee, const OpNode* args) {
  int count = callee->variadic ? MAX_PARAMETERS : callee->nparams;
  int given = 0;
  for (const OpNode* a = args; a && given < MAX_PARAMETERS; a = a->sub) given++;
  if (given > count) count = given;
  if (count > MAX_PARAMETERS) count = MAX_PARAMETERS;
  if (count < 0) count = 0;
  Variable* r = records();
  for (int i = 0; i < count; i++) new (&r[i]) Variable(callee->params[i]);
  if (callee->variadic && args && args->argVars) {
    for (int i = 0; i < MAX_PARAMETERS; i++) {
      r[i].type = args->argVars[i].type;
      r[i].byref = 1;
    }
  }
}

void AffecteValeursParametresFonctionTree(Fonction* caller, Fonction* callee, OpNode* args) {
  if (callee) AffecteValeursParametresFonctionTree(caller, callee, args, callee->params);
}

void AffecteValeursParametresFonctionTree(Fonction* caller, Fonction* callee, OpNode* args, Variable* params) {
  if (!caller || !callee) return;
  int i = 0;
  for (OpNode* node = args; node && i < MAX_PARAMETERS; node = node->sub, i++) {
    Variable& p = params[i];
    switch (p.type) {
      case VAR_INT: p.ival = ScriptFloatToInt(caller->FloatNodeRecursEvalueSymbolicExpression(node->right)); break;
      case VAR_FLOAT:
        p.fval = caller->FloatNodeRecursEvalueSymbolicExpression(node->right);
        if (callee->variadic) p.ival = ScriptFloatToInt(p.fval);
        break;
      case VAR_STRING: StringParam(caller, p, node, true); break;
      case VAR_STRUCT: StructParam(caller, p, node->text, false); break;
      default: break;
    }
  }
}

void AffecteValeursParametresFonctionTreeREC(Fonction* caller, Fonction* callee, OpNode* args) {
  if (!caller || !callee) return;
  // Every argument is read from the caller's values before any parameter
  // changes: the parameters are the caller's own.
  // This runs on every call a function makes of itself: numbers alone are
  // read into plain values, and records are made only for as many arguments
  // as there are.
  int count = 0;
  bool numbers = true;
  for (OpNode* node = args; node && count < MAX_PARAMETERS; node = node->sub, count++) {
    int type = callee->params[count].type;
    if (type != VAR_INT && type != VAR_FLOAT) numbers = false;
  }
  if (numbers && count == 1) {
    // One argument: nothing else reads the parameter it changes.
    Variable& p = callee->params[0];
    if (p.type == VAR_INT) {
      p.ival = caller->IntNodeRecursEvalueSymbolicExpression(args->right);
    } else {
      p.fval = caller->FloatNodeRecursEvalueSymbolicExpression(args->right);
      if (callee->variadic) p.ival = ScriptFloatToInt(p.fval);
    }
    return;
  }
  if (numbers) {
    int32_t ints[MAX_PARAMETERS];
    float floats[MAX_PARAMETERS];
    int k = 0;
    for (OpNode* node = args; node && k < count; node = node->sub, k++) {
      if (callee->params[k].type == VAR_INT) ints[k] = caller->IntNodeRecursEvalueSymbolicExpression(node->right);
      else floats[k] = caller->FloatNodeRecursEvalueSymbolicExpression(node->right);
    }
    for (k = 0; k < count; k++) {
      Variable& p = callee->params[k];
      if (p.type == VAR_INT) {
        p.ival = ints[k];
      } else {
        p.fval = floats[k];
        if (callee->variadic) p.ival = ScriptFloatToInt(floats[k]);
      }
    }
    return;
  }
  alignas(Variable) unsigned char storage[MAX_PARAMETERS * sizeof(Variable)];
  Variable* values = reinterpret_cast<Variable*>(storage);
  for (int k = 0; k < count; k++) new (&values[k]) Variable();
  int n = 0;
  for (OpNode* node = args; node && n < count; node = node->sub, n++) {
    Variable& v = values[n];
    v.type = callee->params[n].type;
    v.struct_type = callee->params[n].struct_type;
    v.owns = 0;
    switch (v.type) {
      case VAR_INT: v.ival = caller->IntNodeRecursEvalueSymbolicExpression(node->right); break;
      case VAR_FLOAT: v.fval = caller->FloatNodeRecursEvalueSymbolicExpression(node->right); break;
      case VAR_STRING: {
        const char* t = node->text;
        if (node->index >= 0 && t && t[0] == 'P' && caller->param_frames && caller->level > 0 &&
            node->index < caller->nparams) {
          const Variable& saved = caller->param_frames[(caller->level - 1) * caller->nparams + node->index];
          v.text = saved.text;
          v.size = saved.size;
          v.literal = saved.literal;
        } else {
          StringParam(caller, v, node, false);
        }
        break;
      }
      case VAR_STRUCT: StructParam(caller, v, node->text, true); break;
      default: break;
    }
  }
  for (int i = 0; i < n; i++) {
    Variable& p = callee->params[i];
    const Variable& v = values[i];
    switch (v.type) {
      case VAR_INT: p.ival = v.ival; break;
      case VAR_FLOAT:
        p.fval = v.fval;
        if (callee->variadic) p.ival = ScriptFloatToInt(v.fval);
        break;
      case VAR_STRING:
        p.text = v.text;
        p.size = v.size;
        p.owns = 0;
        p.literal = v.literal;
        break;
      case VAR_STRUCT:
        p.type = v.type;
        p.struct_type = v.struct_type;
        p.idata = v.idata;
        p.fdata = v.fdata;
        p.size = v.size;
        p.init_len = v.init_len;
        p.owns = 0;
        p.literal = 0;
        break;
      default: break;
    }
  }
}

void AffecteValeursParametresFonctionTreeReturn(Fonction* caller, Fonction* callee, OpNode* args) {
  if (callee) AffecteValeursParametresFonctionTreeReturn(caller, callee, args, callee->params);
}

void AffecteValeursParametresFonctionTreeReturn(Fonction* caller, Fonction* callee, OpNode* args, Variable* params) {
  if (!caller || !callee) return;
  int i = 0;
  for (OpNode* node = args; node && i < MAX_PARAMETERS; node = node->sub, i++) {
    Variable& p = params[i];
    if (p.type != VAR_STRING) continue;
    const char* t = node->text;
    if (node->index >= 0 && t && (t[0] == 'V' || t[0] == 'G')) {
      Variable* v = VarOf(caller, t[0], node->index);
      // A text the callee made for a variable that had none.
      if (v && v->type != VAR_STRUCT && !v->text && p.text) {
        v->text = p.text;
        v->size = p.size;
      }
    }
    p.text = nullptr;
  }
  for (int k = 0; k < callee->nparams && k < MAX_PARAMETERS; k++) params[k].text = nullptr;
}

namespace {

// Calls one(start, end) for each top-level argument of the text (commas inside
// parentheses and double quotes do not split); stops when it returns false.
template <class One>
void EachArgument(const char* s, One one) {
  int n = int(strlen(s));
  int start = 0, depth = 0;
  bool quoted = false;
  for (int i = 0; i <= n; i++) {
    char c = s[i];
    if (i == n || (c == ',' && depth == 0 && !quoted)) {
      if (i > start || i < n) {
        if (!one(start, i)) return;
      }
      start = i + 1;
      continue;
    }
    if (quoted) {
      if (c == '\\' && i + 1 < n)
        i++;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (IsTCode(c) && i + 1 < n) {
      i++;
    } else if (c == '(') {
      depth++;
    } else if (c == ')') {
      depth--;
    }
  }
}

void CopyText(char* dst, int capacity, const char* src) {
  if (!dst || capacity <= 0) return;
  size_t n = src ? strlen(src) : 0;
  if (n > size_t(capacity) - 1) n = size_t(capacity) - 1;
  if (n) memcpy(dst, src, n);
  dst[n] = 0;
}

}  // namespace

void AffecteValeursParametresFonction(Fonction* caller, Fonction* callee, const char* args) {
  if (callee) AffecteValeursParametresFonction(caller, callee, args, callee->params);
}

void AffecteValeursParametresFonction(Fonction* caller, Fonction* callee, const char* args, Variable* params) {
  if (!caller || !callee || !args) return;
  for (int k = 0; k < MAX_PARAMETERS; k++) {
    Variable& p = params[k];
    p.ival = 0;
    p.fval = 0;
    p.text = nullptr;
  }
  int i = 0;
  EachArgument(args, [&](int start, int end) {
    if (i >= MAX_PARAMETERS) return false;
    Variable& p = params[i++];
    char arg[RS_SCRATCH_TEXT];
    int len = end - start < int(sizeof arg) ? end - start : int(sizeof arg) - 1;
    memcpy(arg, args + start, size_t(len));
    arg[len] = 0;
    switch (p.type) {
      case VAR_INT: p.ival = caller->IntRecursEvalueSymbolicExpression(arg, 0, len); break;
      case VAR_FLOAT: p.fval = caller->FloatRecursEvalueSymbolicExpression(arg, 0, len); break;
      case VAR_STRING: {
        char* buffer = static_cast<char*>(calloc(kTextBuffer, 1));
        if (!buffer) break;
        p.literal = 0;
        if (strchr(arg, '"')) {
          p.literal = 1;
          CopyText(buffer, kTextBuffer, caller->rs_str_apostrophes_return_str(arg));
        } else if (Variable* v = VarOf(caller, arg[0], len >= 2 ? (unsigned char)arg[1] - 128 : -1)) {
          CopyText(buffer, kTextBuffer, v->type == VAR_STRING ? v->text : nullptr);
        }
        p.text = buffer;
        p.size = kTextBuffer;
        p.owns = 0;
        break;
      }
      case VAR_STRUCT: StructParam(caller, p, arg, false); break;
      default: break;
    }
    return true;
  });
}

void AffecteValeursParametresFonctionReturn(Fonction* caller, Fonction* callee, const char* args) {
  if (callee) AffecteValeursParametresFonctionReturn(caller, callee, args, callee->params);
}

void AffecteValeursParametresFonctionReturn(Fonction* caller, Fonction* callee, const char* args, Variable* params) {
  if (!caller || !callee || !args) return;
  int i = 0;
  EachArgument(args, [&](int start, int end) {
    if (i >= MAX_PARAMETERS) return false;
    Variable& p = params[i++];
    if (p.type != VAR_STRING) return true;
    bool quoted = memchr(args + start, '"', size_t(end - start)) != nullptr;
    if (!quoted && end - start >= 2 && (args[start] == 'V' || args[start] == 'G')) {
      Variable* v = VarOf(caller, args[start], (unsigned char)args[start + 1] - 128);
      if (v && v->type == VAR_STRING && v->text && p.text && v->text != p.text) {
        int capacity = v->size > 0 ? v->size : int(strlen(v->text)) + 1;
        CopyText(v->text, capacity, p.text);
      }
    }
    free(p.text);
    p.text = nullptr;
    return true;
  });
  for (int k = 0; k < callee->nparams && k < MAX_PARAMETERS; k++) params[k].text = nullptr;
}

int MethodesParametresFonction(Fonction* fn, float* out, int capacity, const char* args) {
  if (!fn || !out || !args) return 0;
  int n = 0;
  EachArgument(args, [&](int start, int end) {
    if (n >= capacity) return false;
    out[n++] = fn->FloatRecursEvalueSymbolicExpression(args, start, end - start);
    return true;
  });
  return n;
}

int MethodesParametresFonction2(Fonction* fn, int* out, int capacity, const char* args) {
  if (!fn || !out || !args) return 0;
  int n = 0;
  EachArgument(args, [&](int start, int end) {
    if (n >= capacity) return false;
    out[n++] = fn->IntRecursEvalueSymbolicExpression(args, start, end - start);
    return true;
  });
  return n;
}

void Fonction::vecInit(OperationScaned* op) {
  if (!op || !op->op2) return;
  float xyz[3] = {0, 0, 0};
  int n = 0;
  for (OpNode* node = op->tree; node && n < 3; node = node->sub)
    xyz[n++] = FloatNodeRecursEvalueSymbolicExpression(node->right);
  // The three floats go to the fields after a named member (the header of an
  // embedded vector), or to fields 0, 1, 2 of a whole variable.
  ArgRef r = ParseRef(this, op->op2);
  if (!r.var || r.var->type != VAR_STRUCT) {
    PTRFAULT();
    return;
  }
  r.field = r.field < 0 ? 0 : r.field + 1;
  int32_t bytes = 0, elements = 0;
  char* at = StructAddress(this, *r.var, DataOf(*r.var), r, &bytes, &elements);
  if (!at) return;
  if (bytes < int32_t(sizeof xyz)) {
    SEGFAULT();
    return;
  }
  memcpy(at, xyz, sizeof xyz);
}
