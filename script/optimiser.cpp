// Expression tree optimiser of the script compiler: direct addresses for
// simple operands, folding of literal arithmetic, math functions attached to
// their nodes, and the record of what a tree holds for the code generators.
#include <limits.h>  // Required for: INT_MIN

#include "script/compiler.h"
#include "script/expression.h"
#include "script/program.h"

namespace {

bool IsIntLiteral(const OpNode* n) { return n && n->intPtr == &n->index; }
bool IsFloatLiteral(const OpNode* n) { return n && !n->intPtr && n->floatPtr == &n->floatValue; }
bool IsLiteral(const OpNode* n) { return IsIntLiteral(n) || IsFloatLiteral(n); }
float LiteralValue(const OpNode* n) { return IsIntLiteral(n) ? float(n->index) : n->floatValue; }

void DropChildren(OpNode* n) {
  FreeOpNode(n->left);
  FreeOpNode(n->right);
  n->left = n->right = nullptr;
}

void MakeFloatLiteral(OpNode* n, float value) {
  DropChildren(n);
  n->kind = NODE_FLOAT_LITERAL;
  n->floatValue = value;
  n->intPtr = nullptr;
  n->floatPtr = &n->floatValue;
}

// Folds +, * and / of two literals into a float literal; a zero divisor is
// left to the run-time rule.
void FoldArithmetic(OpNode* n) {
  if (!IsLiteral(n->left) || !IsLiteral(n->right)) return;
  bool ints = IsIntLiteral(n->left) && IsIntLiteral(n->right);
  if (n->kind == NODE_DIV && LiteralValue(n->right) == 0) return;
  if (ints && n->kind != NODE_DIV) {
    uint32_t a = uint32_t(n->left->index), b = uint32_t(n->right->index);
    MakeFloatLiteral(n, float(int(n->kind == NODE_ADD ? a + b : a * b)));
    return;
  }
  float a = LiteralValue(n->left), b = LiteralValue(n->right);
  MakeFloatLiteral(n, n->kind == NODE_ADD ? a + b : n->kind == NODE_MUL ? a * b : a / b);
}

// Folds % of two int literals; a zero divisor and INT_MIN % -1 are left to
// the run-time rule.
void FoldRemainder(OpNode* n) {
  if (!IsIntLiteral(n->left) || !IsIntLiteral(n->right)) return;
  int a = n->left->index, b = n->right->index;
  if (b == 0 || (a == INT_MIN && b == -1)) return;
  DropChildren(n);
  n->kind = NODE_INT_LITERAL;
  n->index = a % b;
  n->floatPtr = nullptr;
  n->intPtr = &n->index;
}

Variable* Owner(Fonction* fn, int kind, int index) {
  Variable* table = nullptr;
  int count = 0;
  switch (kind) {
    case NODE_INT_LOCAL: case NODE_FLOAT_LOCAL: case NODE_FIELD_INT_LOCAL: case NODE_FIELD_FLOAT_LOCAL:
      table = fn->vars;
      count = fn->nvars;
      break;
    case NODE_INT_GLOBAL: case NODE_FLOAT_GLOBAL: case NODE_FIELD_INT_GLOBAL: case NODE_FIELD_FLOAT_GLOBAL:
      table = fn->globals;
      count = fn->nglobals;
      break;
    case NODE_INT_PARAM: case NODE_FLOAT_PARAM:
      table = fn->params;
      count = fn->nparams;
      break;
    default: break;
  }
  return table && index >= 0 && index < count ? &table[index] : nullptr;
}

// Address of field `field` of record 0 of a structure variable, or null.
int32_t* FieldAddress(Fonction* fn, Variable* v, int field) {
  if (!v || v->type != VAR_STRUCT || !v->idata || !fn->structs || !fn->nstructs) return nullptr;
  if (v->struct_type < 0 || v->struct_type >= *fn->nstructs) return nullptr;
  const UDStructure& st = fn->structs[v->struct_type];
  if (field < 0 || field >= st.nfields || !st.offsets || 4 * (st.offsets[field] + 1) > v->size) return nullptr;
  return v->idata + st.offsets[field];
}

// Direct address of a simple operand; false for other kinds.
bool BindOperand(Fonction* fn, OpNode* n) {
  int b = n->index;
  switch (n->kind) {
    case NODE_INT_LITERAL: n->intPtr = &n->index; return true;
    case NODE_FLOAT_LITERAL: n->floatPtr = &n->floatValue; return true;
    case NODE_INT_LOCAL: case NODE_INT_GLOBAL: case NODE_INT_PARAM:
      if (Variable* v = Owner(fn, n->kind, b)) n->intPtr = &v->ival;
      return true;
    case NODE_FLOAT_LOCAL: case NODE_FLOAT_GLOBAL: case NODE_FLOAT_PARAM:
      if (Variable* v = Owner(fn, n->kind, b)) n->floatPtr = &v->fval;
      return true;
    case NODE_INT_CONST:
      if (b >= 0 && b < ApiCount(fn->api)) n->intPtr = fn->api[b].int_ptr;
      return true;
    case NODE_FLOAT_CONST:
      if (b >= 0 && b < ApiCount(fn->api)) n->floatPtr = fn->api[b].float_ptr;
      return true;
    case NODE_INT_CLASS:
      if (fn->class_values && b >= 0 && b < fn->nclasses) n->intPtr = &fn->class_values[b];
      return true;
    case NODE_FLOAT_CLASS:
      if (fn->class_current && b >= 0 && b < fn->nclasses) n->floatPtr = reinterpret_cast<float*>(&fn->class_current[b]);
      return true;
    default: return false;
  }
}

Fonction* FunctionAt(Fonction* fn, int position) {
  Fonction* f = fn->list_head;
  for (int i = 0; f && i < position; i++) f = f->next;
  return position >= 0 ? f : nullptr;
}

// Whether each argument of a call of a built-in could be passed by generated code.
bool ArgumentsCompilable(Fonction* fn, Fonction* callee, OpNode* list) {
  int i = 0;
  for (OpNode* link = list; link; link = link->sub, i++) {
    int type = i < callee->nparams ? callee->params[i].type : 0;
    if (type == VAR_INT || type == VAR_FLOAT) {
      fn->gen_valid = 1;
      fn->TestValidNodeRecursEvalueSymbolicExpression(0, link->right);
      if (!fn->gen_valid) return false;
    } else if (type == VAR_STRUCT) {
      const char* t = link->text;
      if (!t || !t[0] || !t[1] || t[2] || t[0] == 'P') return false;
    } else if (type == VAR_STRING) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ScriptCallCompilable(Fonction* caller, Fonction* callee, OpNode* list) {
  return ArgumentsCompilable(caller, callee, list);
}

void Fonction::OptimiseNodeRecursEvalueSymbolicExpression(OpNode* node) { OptimiseNodeRecursEvalueSymbolicExpression(0, node); }

void Fonction::OptimiseNodeRecursEvalueSymbolicExpression(int depth, OpNode* node) {
  // Left operands recurse; the last sub-tree of each node is walked in this loop.
  while (node) {
    if (depth >= 6) reg_form_ok = 0;
    int kind = node->kind;
    if (kind == 0 || kind > 60) return;
    if (BindOperand(this, node)) return;
    OpNode* next = nullptr;
    switch (kind) {
      case NODE_ADD:
      case NODE_MUL:
      case NODE_DIV:
        OptimiseNodeRecursEvalueSymbolicExpression(depth + 1, node->left);
        OptimiseNodeRecursEvalueSymbolicExpression(depth + 1, node->right);
        FoldArithmetic(node);
        return;
      case NODE_MOD:
        OptimiseNodeRecursEvalueSymbolicExpression(depth + 1, node->left);
        OptimiseNodeRecursEvalueSymbolicExpression(depth + 1, node->right);
        FoldRemainder(node);
        return;
      case NODE_SUB: {
        OptimiseNodeRecursEvalueSymbolicExpression(depth + 1, node->left);
        OpNode* last = node;
        for (OpNode* link = node->sub; link; link = link->sub) {
          OptimiseNodeRecursEvalueSymbolicExpression(depth + 1, link->left);
          last = link;
        }
        next = last->right;
        break;
      }
      case NODE_FIELD_INT_LOCAL: case NODE_FIELD_INT_GLOBAL: case NODE_FIELD_FLOAT_LOCAL: case NODE_FIELD_FLOAT_GLOBAL:
        if (!node->sub) {
          int32_t* at = FieldAddress(this, Owner(this, kind, node->index), node->field);
          if (kind == NODE_FIELD_INT_LOCAL || kind == NODE_FIELD_INT_GLOBAL) node->intPtr = at;
          else node->floatPtr = reinterpret_cast<float*>(at);
          return;
        }
        if (depth == 0) gen_kind = 66;
        next = node->sub;
        break;
      case NODE_INT_ARRAY_LOCAL: case NODE_INT_ARRAY_GLOBAL: case NODE_INT_ARRAY_CONST: case NODE_INT_ARRAY_PARAM:
        gen_kind = 3;
        next = node->sub;
        break;
      case NODE_CHAR_LOCAL: case NODE_CHAR_GLOBAL: case NODE_STRING_PARAM:
        gen_kind = 2;
        next = node->sub;
        break;
      case NODE_FLOAT_ARRAY_LOCAL: case NODE_FLOAT_ARRAY_GLOBAL: case NODE_FLOAT_ARRAY_CONST: case NODE_FLOAT_ARRAY_PARAM:
        gen_kind = 4;
        next = node->sub;
        break;
      case NODE_FIELD_INT_ARRAY_GLOBAL: case NODE_FIELD_FLOAT_ARRAY_GLOBAL:
      case NODE_FIELD_INT_ARRAY_LOCAL: case NODE_FIELD_FLOAT_ARRAY_LOCAL:
        has_tree_target = 1;
        OptimiseNodeRecursEvalueSymbolicExpression(depth + 1, node->sub);
        next = node->fieldIndex;
        break;
      case NODE_FIELD_INT_PARAM: case NODE_FIELD_FLOAT_PARAM:
        next = node->sub;
        break;
      case NODE_FIELD_INT_ARRAY_PARAM: case NODE_FIELD_FLOAT_ARRAY_PARAM:
        has_tree_target = 1;
        OptimiseNodeRecursEvalueSymbolicExpression(depth + 1, node->sub);
        OptimiseNodeRecursEvalueSymbolicExpression(depth + 1, node->fieldIndex);
        gen_kind = 0;
        return;
      case NODE_FIELD_STRING_GLOBAL: case NODE_FIELD_STRING_LOCAL: case NODE_FIELD_STRING_PARAM:
        has_struct_text_target = 1;
        return;
      case NODE_CALL: {
        // The argument trees were optimised when the list was built.
        if (++call_count > call_limit) gen_kind = 0;
        Fonction* f = FunctionAt(this, node->index);
        if (!f) return;
        if (f->builtin == 0 || f->builtin == 3 || f->variadic) {
          gen_kind = 0;
          return;
        }
        if (!node->sub) return;
        if (f->has_string_param || f->parallel || !ArgumentsCompilable(this, f, node->sub)) gen_kind = 0;
        return;
      }
      case NODE_CALL_SELF:
        gen_kind = 0;
        return;
      case NODE_INTRINSIC:
        if (!ScriptIntrinsicOnlyReads(this, node)) gen_kind = 0;
        return;
      case NODE_MATH: {
        char letter = node->text ? node->text[0] : 0;
        if (letter == 'H') {
          gen_kind = 0;
          return;
        }
        float (*fn)(float) = ScriptMathFunction(letter);
        if (!fn) return;
        if (letter == 'S') reg_form_ok = 0;
        if (letter == 's' || letter == 'w' || letter == 'z') gen_kind = 0;
        node->mathFunc = fn;
        next = node->sub;
        break;
      }
      case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37:
        OptimiseNodeRecursEvalueSymbolicExpression(depth + 1, node->left);
        next = node->right;
        break;
      default: return;
    }
    node = next;
    depth++;
  }
}

void Fonction::TestValidNodeRecursEvalueSymbolicExpression(int depth, OpNode* node) {
  for (; node && gen_valid; node = node->right, depth++) {
    switch (node->kind) {
      case NODE_CALL: case NODE_CALL_SELF:
      case NODE_CHAR_LOCAL: case NODE_CHAR_GLOBAL: case NODE_STRING_PARAM:
      case NODE_INT_ARRAY_PARAM: case NODE_FLOAT_ARRAY_PARAM:
      case NODE_FIELD_INT_ARRAY_PARAM: case NODE_FIELD_FLOAT_ARRAY_PARAM:
        gen_valid = 0;
        return;
      case NODE_MATH: {
        char letter = node->text ? node->text[0] : 0;
        if (letter == 'H' || letter == 'S' || letter == 's' || letter == 'w' || letter == 'z') {
          gen_valid = 0;
          return;
        }
        break;
      }
      default: break;
    }
    TestValidNodeRecursEvalueSymbolicExpression(depth + 1, node->left);
    TestValidNodeRecursEvalueSymbolicExpression(depth + 1, node->sub);
    TestValidNodeRecursEvalueSymbolicExpression(depth + 1, node->fieldIndex);
  }
}

void ScriptOptimiseTree(Fonction* fn, OpNode* tree) {
  if (fn) fn->OptimiseNodeRecursEvalueSymbolicExpression(0, tree);
}
