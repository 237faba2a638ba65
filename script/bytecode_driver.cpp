// Byte-code mode of the compiler: each assignment, condition and call that
// its generators can express gets a block; consecutive assignments share the
// block of the first one, which the operation walk runs in one call.
#include <string.h>  // Required for: strchr()

#include "script/bytecode.h"
#include "script/compiler.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"

namespace {

enum { kShl = 42, kShr = 43, kEq = 32, kNe = 37 };

// Whether the generators express the tree exactly as the tree walk computes
// it, in float (as_int false) or int arithmetic. *joinless is set when the
// tree holds what can raise an error without stopping a block (a remainder,
// a built-in call): nothing may follow it in its group.
bool Generable(Fonction* f, const OpNode* n, bool as_int, bool* joinless) {
  if (!n) return false;
  if (n->intPtr || n->floatPtr) return true;
  const OpNode* l = n->left;
  const OpNode* r = n->right;
  switch (n->kind) {
    case NODE_ADD: case NODE_MUL:
      return Generable(f, l, as_int, joinless) && Generable(f, r, as_int, joinless);
    case NODE_DIV:
      // Two int operands not both plain would divide in float: the tree
      // walk gives 999999 for their zero divisor.
      if (!as_int && l && r && IsIntTree(l) && IsIntTree(r) && !(l->intPtr && r->intPtr)) return false;
      return Generable(f, l, as_int, joinless) && Generable(f, r, as_int, joinless);
    case NODE_MOD:
      *joinless = true;
      return Generable(f, l, as_int, joinless) && Generable(f, r, as_int, joinless);
    case NODE_SUB: {
      if (!Generable(f, l, as_int, joinless)) return false;
      const OpNode* last = n;
      for (const OpNode* p = n->sub; p; p = p->sub) {
        if (!Generable(f, p->left, as_int, joinless)) return false;
        last = p;
      }
      return Generable(f, last->right, as_int, joinless);
    }
    case NODE_CALL: {
      Fonction* c = ScriptCallee(f, n->index);
      if (!c || (c->builtin != 1 && c->builtin != 2) || c->variadic || c->has_string_param) return false;
      if (!c->call_int && !c->call_float) return false;
      int i = 0;
      for (const OpNode* a = n->sub; a; a = a->sub, i++) {
        if (i >= c->nparams || (c->params[i].type != VAR_INT && c->params[i].type != VAR_FLOAT)) return false;
        if (!Generable(f, a->right, false, joinless)) return false;
      }
      *joinless = true;
      return true;
    }
    case NODE_MATH: {
      if (as_int || !n->text || !strchr("QRSUWYZqr", n->text[0]) || !n->text[0]) return false;
      return Generable(f, n->sub, false, joinless);
    }
    case 20: case 21: case 22: case 23: case 25: case 26: case 28: case 38: case 39: case 40: case 41:
      return Generable(f, n->sub, true, joinless);
    case 44: case 45: case 48: case 49: case 52: case 53:
      return !n->sub || Generable(f, n->sub, true, joinless);
    default: return false;
  }
}

// Store form of a target node kind: 2 text, 3 int, 4 float element, 66 an
// indexed structure field; 0 for targets the store instructions do not reach.
int StoreClass(const OpNode* t) {
  switch (t->kind) {
    case 25: case 26: case 28: return 2;
    case 20: case 21: case 22: case 23: return 3;
    case 38: case 39: case 40: case 41: return 4;
    case 44: case 45: case 48: case 49: return t->sub ? 66 : 0;
    default: return 0;
  }
}

void CloseGroup(Fonction* f) { f->bc_last = f->bc_head = -1; }

// The operation joins the open group when it directly follows its last
// member, else starts one.
void Join(Fonction* f, int index, OperationScaned* op) {
  ByteCodeBlock* own = op->bytecode;
  ByteCodeBlock* head = f->bc_last >= 0 && index - 1 == f->bc_last && f->bc_head >= 0 ? f->ops[f->bc_head].bytecode
                                                                                       : nullptr;
  if (head && own) {
    op->kind = TYPE_MERGED;
    head->Add(own);
    head->member_ends.push_back(head->count);
    f->ops[f->bc_head].jump = index + 1;
    own->FreeList();
    f->bc_last = int16_t(index);
    return;
  }
  op->kind = TYPE_OPGENERATED;
  op->jump = index + 1;
  if (own) own->member_ends.assign(1, own->count);
  f->bc_last = f->bc_head = int16_t(index);
}

bool HoldsCall(const OpNode* n) {
  if (!n) return false;
  if (n->kind == NODE_CALL || n->kind == NODE_CALL_SELF) return true;
  return HoldsCall(n->left) || HoldsCall(n->right) || HoldsCall(n->sub) || HoldsCall(n->fieldIndex);
}

}  // namespace

void ByteCodeFinishByTree(OperationScaned* op) {
  const OpNode* t = op->tree_target;
  if (!t || !op->owner || HoldsCall(op->tree) || HoldsCall(t)) return;
  const char c = op->op2 ? op->op2[0] : 0;
  int by = t->intPtr ? 0 : t->floatPtr ? 1 : 2;
  array_fnops_tree[c == '+' ? 3 + by : c == '-' ? 6 + by : by](op);
}

float ByteCodeRunCondition(Fonction* f, OperationScaned* op) {
  ByteCodeBlock* b = op->bytecode;
  if (!b) return 0.0f;
  uint8_t r = b->ExecBool();
  // After a fault the tree decides, with 0 for what could not be read.
  if (b->fault_at >= 0) return f->EvalueOpTreeBoolean(op->tree) ? 1.0f : 0.0f;
  return float(r);
}

float ByteCodeRunFaulted(Fonction* f, OperationScaned* op, float r) {
  ByteCodeBlock* b = op->bytecode;
  if (b && b->fault_at >= 0 && op->kind == TYPE_OPGENERATED && f->ops) {
    // The member whose code faulted is finished as the tree walk does; the
    // walk goes on after it.
    size_t m = 0;
    while (m + 1 < b->member_ends.size() && b->fault_at >= b->member_ends[m]) m++;
    int member = int(op - f->ops) + int(m);
    if (member < f->nops) {
      f->ops[member].owner = f;
      SCRIPT_RUNTIME_ERROR_LINE = f->ops[member].line;
      ByteCodeFinishByTree(&f->ops[member]);
    }
    ScriptCodeResume = member + 1;
  }
  return r;
}

void ByteCodeBlock::FGenCode(int index, OperationScaned* op, int target_class, bool) {
  Fonction* f = owner;
  if (!f || !op || !op->tree || !op->tree_target) return;
  f->n_float_temps = f->n_int_temps = 0;
  const char c = op->op2 ? op->op2[0] : 0;
  if (f->codable <= 0 || (c != '=' && c != '+' && c != '-')) return;
  const int mode = c == '=' ? 0 : c == '+' ? 1 : 2;
  OpNode* t = op->tree_target;
  if (target_class >= 2) {
    VarOperationsPtr(f, index, target_class);
    CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, op->tree);
    op->jump = index + 1;
    // The index after the value: its float temporaries start above slot 0.
    if (op->bytecode2) op->bytecode2->CodeIntNodeRecursEvalueSymbolicExpression(nullptr, t->sub);
    Variable* v = VariableVarOperationsPtr(f, index);
    if (target_class == 66) {
      bool float_field = t->kind == NODE_FIELD_FLOAT_GLOBAL || t->kind == NODE_FIELD_FLOAT_LOCAL;
      int* at;
      if (t->sub && t->sub->intPtr) {
        at = t->sub->intPtr;
      } else {
        if (op->bytecode2) Add(op->bytecode2);
        at = &f->int_temps[0];
      }
      CodeAddInstructionStruct(BYTECODE_STOREINTSTRUCTF + 2 * mode + (float_field ? 1 : 0), op->target_address,
                               &f->float_temps[0], at, op->text_len, v);
    } else {
      // The tree walk stores into an int or a byte the value in float
      // arithmetic: the value generated into float temporary 0 is stored.
      OpNode* value = op->tree;
      OpNode computed;
      bool int_store = t->kind <= NODE_INT_ARRAY_PARAM || (t->kind <= NODE_STRING_PARAM && mode == 0);
      if (int_store) op->tree = &computed;
      AccessStore(f, op, mode, v);
      op->tree = value;
    }
    Join(f, index, op);
    return;
  }
  if (c == '=' && (t->intPtr || t->floatPtr)) {
    CodeOpGenFloatNodeRecursEvalueSymbolicExpression(op, op->tree);
    Join(f, index, op);
    return;
  }
  // The executor stores the value computed into float temporary 0.
  CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, op->tree);
  op->jump = index + 1;
  CloseGroup(f);
}

void ByteCodeAssignment(Fonction* f, int k, int target_class, int codable) {
  OperationScaned& op = f->ops[k];
  bool joinless = false;
  const char c = op.op2 ? op.op2[0] : 0;
  delete op.bytecode;
  op.bytecode = nullptr;
  if (op.kind != TYPE_OPERATION || op.is_generic || !op.tree || !op.tree_target || codable <= 0 ||
      (c != '=' && c != '+' && c != '-') || !Generable(f, op.tree, false, &joinless)) {
    CloseGroup(f);
    return;
  }
  // The class the store needs, from the target itself.
  int cls = target_class >= 2 ? StoreClass(op.tree_target) : target_class;
  // A byte adds the truncated value: a float value is left to the walk.
  if (cls == 2 && c != '=' && !op.tree->intPtr) cls = 0;
  if (target_class >= 2 && (cls == 0 || !op.tree_target->sub || !Generable(f, op.tree_target->sub, true, &joinless))) {
    CloseGroup(f);
    return;
  }
  f->codable = int16_t(codable);
  op.bytecode = new ByteCodeBlock(f);
  op.bytecode2 = new ByteCodeBlock(f);
  op.bytecode->FGenCode(k, &op, cls, true);
  if (op.bytecode->count == 0) {
    delete op.bytecode;
    op.bytecode = nullptr;
  }
  delete op.bytecode2;
  op.bytecode2 = nullptr;
  if (joinless) CloseGroup(f);
}

void ByteCodeCondition(Fonction* f, int k, int gen_kind, int call_count) {
  OperationScaned& op = f->ops[k];
  CloseGroup(f);
  OpNode* t = op.tree;
  if (op.kind != TYPE_CONDITION || !t || gen_kind <= 0 || call_count != 0) return;
  // && and || keep the tree walk, which stops at the first side that decides.
  if (t->kind < kEq || t->kind > kNe || !t->left || !t->right) return;
  const OpNode* l = t->left;
  const OpNode* r = t->right;
  if ((l->intPtr && (r->intPtr || r->floatPtr)) || (l->floatPtr && (r->intPtr || r->floatPtr))) return;  // quick
  bool joinless = false;
  if (!Generable(f, l, false, &joinless) || !Generable(f, r, false, &joinless)) return;
  op.bytecode = new ByteCodeBlock(f);
  f->n_bool_temps = f->n_int_temps = f->n_float_temps = 0;
  op.bytecode->CodeOpTreeBoolean(t);
  op.kind = TYPE_CONDITIONCODE;
}

void ByteCodeCall(Fonction* f, int k, Fonction* callee) {
  OperationScaned& op = f->ops[k];
  OpNode* node = op.tree;
  if (op.kind != TYPE_ACTION || !node || node->kind != NODE_CALL || !callee || callee->variadic) {
    CloseGroup(f);
    return;
  }
  if (!node->sub) {
    op.kind = TYPE_ACTIONCODEVOID;
    CloseGroup(f);
    return;
  }
  bool ok = !callee->has_string_param && callee->builtin != 3 && !callee->parallel;
  if (callee->builtin && !callee->call_int && !callee->call_float) ok = false;
  int i = 0;
  bool joinless = false;
  for (OpNode* a = node->sub; ok && a; a = a->sub, i++) {
    // Only int and float parameters are bound by code; the rest by the walk.
    if (i >= callee->nparams || (callee->params[i].type != VAR_INT && callee->params[i].type != VAR_FLOAT)) {
      ok = false;
      break;
    }
    f->gen_valid = 1;
    f->TestValidNodeRecursEvalueSymbolicExpression(0, a->right);
    ok = f->gen_valid && Generable(f, a->right, false, &joinless);
  }
  if (!ok) {
    CloseGroup(f);
    return;
  }
  op.bytecode = new ByteCodeBlock(f);
  f->n_bool_temps = f->n_int_temps = f->n_float_temps = 0;
  op.bytecode->CodeVoidCompileNodeParamsFonctions(f, callee, node->sub);
  if (callee->builtin == 0) {
    op.kind = TYPE_ACTIONCODE;
    CloseGroup(f);
  } else {
    Join(f, k, &op);
    // A failing built-in does not stop the block: nothing may follow it.
    CloseGroup(f);
  }
  if (op.bytecode->count == 0) {
    delete op.bytecode;
    op.bytecode = nullptr;
  }
}

void ByteCodeFinish(Fonction* f) {
  for (int k = 0; k < f->nops && f->ops; k++)
    if (f->ops[k].bytecode) f->ops[k].bytecode->Set();
}

void ByteCodeInstallRun() {
  ScriptRunCode = ByteCodeRunBlock;
}
