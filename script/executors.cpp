// Assignment executors of tree-walk runs and their selection: each executor
// evaluates the value tree in float arithmetic and stores, adds or subtracts
// through the target's direct address or its target tree.
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: strlen(), strncmp()

#include "script/compiler.h"
#include "script/expression.h"
#include "script/generic.h"
#include "script/program.h"

namespace {

// Largest buffer a string allocation makes.
const int kMaxAllocation = MAX_ARRAY_ELEMENTS;

// A value that is a plain variable or literal is read in place.
float Value(OperationScaned* op) {
  const OpNode* t = op->tree;
  if (!t) return 0.0f;
  if (t->intPtr) return float(*t->intPtr);
  if (t->floatPtr) return *t->floatPtr;
  return op->owner->FloatNodeOperator(op->tree);
}
int* IntTarget(OperationScaned* op) { return op->tree_target->intPtr; }
float* FloatTarget(OperationScaned* op) { return op->tree_target->floatPtr; }
// Int targets take the float result truncated; additions are formed in float.
void StoreInt(int* at, float v) { *at = ScriptFloatToInt(v); }
int Wrap(int a, int b) { return int(uint32_t(a) + uint32_t(b)); }

void intPtrOp(OperationScaned* op) { StoreInt(IntTarget(op), Value(op)); }
void floatPtrOp(OperationScaned* op) { *FloatTarget(op) = Value(op); }
void nonePtrOp(OperationScaned* op) {
  float v = Value(op);
  op->owner->AffectationFloatN2(v, op->tree_target);
}
void intPtrOpPlus(OperationScaned* op) {
  float v = Value(op);
  StoreInt(IntTarget(op), float(*IntTarget(op)) + v);
}
void floatPtrOpPlus(OperationScaned* op) {
  float v = Value(op);
  *FloatTarget(op) += v;
}
void nonePtrOpPlus(OperationScaned* op) {
  float v = Value(op);
  op->owner->AffectationAddFloatN2(v, op->tree_target);
}
void intPtrOpMoins(OperationScaned* op) {
  float v = Value(op);
  StoreInt(IntTarget(op), float(*IntTarget(op)) - v);
}
void floatPtrOpMoins(OperationScaned* op) {
  float v = Value(op);
  *FloatTarget(op) -= v;
}
void nonePtrOpMoins(OperationScaned* op) {
  float v = Value(op);
  op->owner->AffectationAddFloatN2(-v, op->tree_target);
}
void intPtrOpPlusInc(OperationScaned* op) { *IntTarget(op) = Wrap(*IntTarget(op), 1); }
void floatPtrOpPlusInc(OperationScaned* op) { *FloatTarget(op) += 1.0f; }
void nonePtrOpPlusInc(OperationScaned* op) { op->owner->AffectationAddFloatN2(1.0f, op->tree_target); }
void intPtrOpMoinsDec(OperationScaned* op) { *IntTarget(op) = Wrap(*IntTarget(op), -1); }
void floatPtrOpMoinsDec(OperationScaned* op) { *FloatTarget(op) -= 1.0f; }
void nonePtrOpMoinsDec(OperationScaned* op) { op->owner->AffectationAddFloatN2(-1.0f, op->tree_target); }

// A whole string gets a new zeroed buffer of the size in "malloc(size)"; the
// buffer it held is released.
void charPtrOp(OperationScaned* op) {
  Fonction* fn = op->owner;
  const char* v = op->op3 ? op->op3 : "";
  int n = int(strlen(v));
  int size = n >= 6 && strncmp(v, "malloc", 6) == 0 ? fn->IntRecursEvalueSymbolicExpression(v, 6, n - 6) : 0;
  if (size < 0 || size > kMaxAllocation) size = 0;
  const char* t = op->op1 ? op->op1 : "";
  if (!t[0] || !t[1]) return;
  int index = (unsigned char)t[1] - 128;
  Variable* table = t[0] == 'V' ? fn->vars : t[0] == 'P' ? fn->params : t[0] == 'G' ? fn->globals : nullptr;
  int count = t[0] == 'V' ? fn->nvars : t[0] == 'P' ? fn->nparams : fn->nglobals;
  if (!table || index < 0 || index >= count || table[index].type != VAR_STRING) return;
  Variable& var = table[index];
  // A parameter's text belongs to the caller's binding.
  if (t[0] != 'P' && var.size > 0) free(var.text);
  var.text = size > 0 ? static_cast<char*>(calloc(size_t(size) + 1, 1)) : nullptr;
  var.size = var.text ? size : 0;
}

}  // namespace

void noneOp(OperationScaned*) {}

ScriptExecutor const array_fnops_tree[SCRIPT_TREE_EXECUTORS] = {
    intPtrOp,        floatPtrOp,        nonePtrOp,        intPtrOpPlus,     floatPtrOpPlus,    nonePtrOpPlus,
    intPtrOpMoins,   floatPtrOpMoins,   nonePtrOpMoins,   nonePtrGenericOp, charPtrOp,         intPtrOpPlusInc,
    floatPtrOpPlusInc, nonePtrOpPlusInc, intPtrOpMoinsDec, floatPtrOpMoinsDec, nonePtrOpMoinsDec,
};

void Fonction::SetCodePointer(OperationScaned* op) {
  op->owner = this;
  const char* o = op->op2 ? op->op2 : "";
  const OpNode* t = op->tree_target;
  // By target: int variable, float variable, anything else through the tree.
  int by = t && t->intPtr ? 0 : t && t->floatPtr ? 1 : 2;
  if (o[0] == '+' && o[1] == '=') op->exec_index = uint8_t(3 + by);
  else if (o[0] == '+') op->exec_index = uint8_t(11 + by);
  else if (o[0] == '-' && o[1] == '=') op->exec_index = uint8_t(6 + by);
  else if (o[0] == '-') op->exec_index = uint8_t(14 + by);
  else if (o[0] == '=' && !o[1]) op->exec_index = uint8_t(op->is_generic ? 9 : !op->tree ? 10 : by);
  // Byte-code mode: the value comes from the operation's block.
  if (op->bytecode && op->exec_index <= 8) op->exec_index = uint8_t(op->exec_index + 17);
  // A target tree is needed by every executor but the string allocation.
  if (!t && op->exec_index != 10) op->exec = noneOp;
}
