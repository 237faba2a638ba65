// Expression trees of the script compiler (OpNode and its kinds), the number
// readers shared by the tree builder and the text evaluator, the run-time
// error channel of the executors and the hooks through which the text
// evaluator reaches calls it cannot make itself.
#pragma once

#include <stdint.h>

#include "foundation/text.h"  // Required for: TEXT_CONSTINIT

class Fonction;
struct Variable;
struct IntrinsicArgs;

// Node kinds of numeric trees. The evaluators and generators switch on these
// numbers: do not renumber.
enum {
  NODE_UNKNOWN = 0,
  NODE_ADD = 1,
  NODE_SUB = 2,  // subtraction chain, linked through sub
  NODE_MUL = 3,
  NODE_DIV = 4,
  NODE_MOD = 5,
  NODE_INT_LOCAL = 6,
  NODE_INT_GLOBAL = 7,
  NODE_INT_CONST = 8,
  NODE_INT_PARAM = 9,
  NODE_INT_CLASS = 10,
  NODE_CALL = 11,
  NODE_INT_LITERAL = 12,
  NODE_FLOAT_LITERAL = 13,
  NODE_MATH = 14,  // math function or hash read
  NODE_FLOAT_LOCAL = 15,
  NODE_FLOAT_GLOBAL = 16,
  NODE_FLOAT_CONST = 17,
  NODE_FLOAT_PARAM = 18,
  NODE_FLOAT_CLASS = 19,
  NODE_INT_ARRAY_LOCAL = 20,
  NODE_INT_ARRAY_GLOBAL = 21,
  NODE_INT_ARRAY_CONST = 22,
  NODE_INT_ARRAY_PARAM = 23,
  NODE_CHAR_LOCAL = 25,
  NODE_CHAR_GLOBAL = 26,
  NODE_STRING_PARAM = 28,
  NODE_FLOAT_ARRAY_LOCAL = 38,
  NODE_FLOAT_ARRAY_GLOBAL = 39,
  NODE_FLOAT_ARRAY_CONST = 40,
  NODE_FLOAT_ARRAY_PARAM = 41,
  // Structure fields: int, float, int array, float array (then string below).
  NODE_FIELD_INT_GLOBAL = 44,
  NODE_FIELD_FLOAT_GLOBAL = 45,
  NODE_FIELD_INT_ARRAY_GLOBAL = 46,
  NODE_FIELD_FLOAT_ARRAY_GLOBAL = 47,
  NODE_FIELD_INT_LOCAL = 48,
  NODE_FIELD_FLOAT_LOCAL = 49,
  NODE_FIELD_INT_ARRAY_LOCAL = 50,
  NODE_FIELD_FLOAT_ARRAY_LOCAL = 51,
  NODE_FIELD_INT_PARAM = 52,
  NODE_FIELD_FLOAT_PARAM = 53,
  NODE_FIELD_INT_ARRAY_PARAM = 54,
  NODE_FIELD_FLOAT_ARRAY_PARAM = 55,
  NODE_CALL_SELF = 56,
  NODE_INTRINSIC = 57,
  NODE_FIELD_STRING_GLOBAL = 58,
  NODE_FIELD_STRING_LOCAL = 59,
  NODE_FIELD_STRING_PARAM = 60,
  NODE_MISMATCH = 255,
};

struct OpNode {
  char* text = nullptr;  // malloc'd; see the builder for what each kind keeps
  uint8_t kind = NODE_MISMATCH;
  // Found at a first run (0 not yet, 1 yes, 2 no): a returned tree is plain
  // arithmetic of direct operands; a call's arguments all go to numbers (3:
  // all are float variables going to float parameters); on the first link of
  // a self call's chain, its one argument is an int step.
  uint8_t plain = 0;
  uint8_t numbers = 0;
  OpNode* left = nullptr;
  OpNode* right = nullptr;
  OpNode* sub = nullptr;         // index, argument chain, math argument or chain link
  OpNode* fieldIndex = nullptr;  // index inside an array field
  int32_t field = 0;
  int32_t index = 0;  // variable, table entry, function position, code or int value
  float floatValue = 0;
  int* intPtr = nullptr;
  float* floatPtr = nullptr;
  float (*mathFunc)(float) = nullptr;
  Variable* argVars = nullptr;  // 16 argument records of a variable-list call
  IntrinsicArgs* intrinsicArgs = nullptr;  // an intrinsic's argument list, split once
  int32_t slot = 100000;
};

// Runs on every argument tree the argument compiler builds; the optimiser
// installs itself here (null: trees are kept as built).
extern void (*ScriptTreeOptimiser)(Fonction* fn, OpNode* tree);

// Storage of an operation's target for the code generators: the address of
// the pointer holding it (mode 2 string, 3 int array, 4 float array), or of
// the field in element 0 with the element size in words in text_len (mode 66).
void VarOperationsPtr(Fonction* fn, int op, int mode);
// The local or global an operation's target names; null for other kinds.
Variable* VariableVarOperationsPtr(Fonction* fn, int op);
// Target kinds whose element is an int.
bool TypeIntegerOperationsPtr(int kind);

// Frees a whole tree with its texts and argument records.
void FreeOpNode(OpNode* node);

// An empty range, or a first character '-', digit or '.' followed only by
// digits and points.
bool numberscan(const char* s, int start, int len);
// Literals as the tree builder reads them: digits accumulate (wrapping), a '-'
// anywhere makes the value negative; a float keeps a 64-bit mantissa and
// divides by ten for every digit after the last point.
int ScriptIntLiteral(const char* s, int start, int len);
float ScriptFloatLiteral(const char* s, int start, int len);
// The float function of a math letter (Q R S W Y Z q r s w z), null for
// another letter; U, the absolute value, is integer in int arithmetic.
float (*ScriptMathFunction(char letter))(float);
// Float to int toward zero; NaN and values outside the int range give INT_MIN.
inline int ScriptFloatToInt(float f) {
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return int32_t(0x80000000u);
  return int(f);
}
// Wrapping int arithmetic; x / 0 gives zero_quotient, INT_MIN / -1 INT_MIN;
// x % 0 raises "Division by zero." and gives 0; INT_MIN % -1 gives 0.
inline int ScriptIntDiv(int a, int b, int zero_quotient) {
  if (b == 0) return zero_quotient;
  if (b == -1) return int(0u - uint32_t(a));
  return a / b;
}
int ScriptIntModByZero();
inline int ScriptIntMod(int a, int b) {
  if (b == 0) return ScriptIntModByZero();
  if (b == -1) return 0;
  return a % b;
}

// Run-time errors of scripts, process-wide: the pending message (null when
// none), the function it is attributed to, the bounds flag and the function
// last entered.
extern thread_local TEXT_CONSTINIT const char* SCRIPT_RUNTIME_ERROR;
extern thread_local TEXT_CONSTINIT const char* SCRIPT_RUNTIME_ERROR_FN;
extern thread_local TEXT_CONSTINIT int SCRIPT_RUNTIME_ERROR_BOUNDS;
extern thread_local TEXT_CONSTINIT const char* SCRIPT_RUNTIME_ERROR_FN_CALLED;
// Records a message unless one is pending.
void ScriptRuntimeError(const char* message);
// Index fault: "Indices are overpassing array boundary." and the bounds flag.
void SEGFAULT();

// Calls the text evaluator hands on: a script or built-in function with its
// encoded argument text, an intrinsic with "(arguments)", a hash read of a
// variable with seven argument values. The executors install them; until then
// each raises "Function not compiled." and gives 0.
typedef int (*TextCallHook)(Fonction* caller, Fonction* callee, const char* args);
typedef int (*TextIntrinsicHook)(Fonction* caller, int code, const char* args);
typedef int (*TextHashHook)(Fonction* caller, Variable* hash, const int* values);
extern TextCallHook ScriptTextCall;
extern TextIntrinsicHook ScriptTextIntrinsic;
// An intrinsic node of a tree: by default the text hook with the node's
// argument text; the library runs the list the node split when it was built.
typedef int (*NodeIntrinsicHook)(Fonction* caller, const OpNode* node);
extern NodeIntrinsicHook ScriptNodeIntrinsic;
// The argument list "(a,b,...)" of an intrinsic split at its top-level
// commas, for its node to keep (null when the list is not closed); each
// call still reads its operands afresh.
IntrinsicArgs* ScriptSplitIntrinsicArgs(const char* list);
void ScriptFreeIntrinsicArgs(IntrinsicArgs* args);
// Whether an intrinsic node of fn only reads, and nothing in it can fault or
// raise an error: strlen of one, strcmp of two operands, each a char string
// variable or a quoted literal.
bool ScriptIntrinsicOnlyReads(Fonction* fn, const OpNode* node);
// What native code reads in place for an intrinsic node: the length of a
// char string variable (literal null), or the comparison of such a variable
// with a quoted literal, in either order (the literal's bytes and length).
// False for any other node, or while the tree's intrinsic hook is not the
// library's.
struct ScriptTextRead {
  Variable* var = nullptr;
  const char* literal = nullptr;
  int length = 0;
};
bool ScriptTextReadInPlace(Fonction* fn, const OpNode* node, ScriptTextRead* read);
// The library's text hook (null until its hooks are installed): code
// reading texts in place calls the intrinsic while ScriptTextIntrinsic is
// another.
TextIntrinsicHook ScriptLibraryTextHook();
extern TextHashHook ScriptTextHash;
