// Byte code of the script compiler's debug mode: the instruction record, the
// block that holds the instructions of one operation, the opcode numbers with
// their names, and the interpreter that runs a finished block.
#pragma once

#include <stdint.h>

#include <vector>

#include "foundation/text.h"         // Required for: TEXT_CONSTINIT
#include "script/compiler.h"     // Required for: ScriptExecutor
#include "script/translation.h"  // Required for: TRIntFunction, TRFloatFunction

class Fonction;
struct Variable;
struct OpNode;
struct OperationScaned;

// Opcodes. The interpreter switches on these numbers and the structure forms
// are computed from them: do not renumber. Type letters: I int32, F float32;
// for arithmetic the three letters are the types of dst, src and src2.
enum {
  BYTECODE_MOVII = 0, BYTECODE_MOVIF = 1, BYTECODE_MOVFI = 2,
  BYTECODE_MOVFF = 3, BYTECODE_MULIII = 4, BYTECODE_MULIIF = 5,
  BYTECODE_MULIFI = 6, BYTECODE_MULIFF = 7, BYTECODE_MULFII = 8,
  BYTECODE_MULFIF = 9, BYTECODE_MULFFI = 10, BYTECODE_MULFFF = 11,
  BYTECODE_ADDIII = 12, BYTECODE_ADDIIF = 13, BYTECODE_ADDIFI = 14,
  BYTECODE_ADDIFF = 15, BYTECODE_ADDFII = 16, BYTECODE_ADDFIF = 17,
  BYTECODE_ADDFFI = 18, BYTECODE_ADDFFF = 19, BYTECODE_DIVIII = 20,
  BYTECODE_DIVIIF = 21, BYTECODE_DIVIFI = 22, BYTECODE_DIVIFF = 23,
  BYTECODE_DIVFII = 24, BYTECODE_DIVFIF = 25, BYTECODE_DIVFFI = 26,
  BYTECODE_DIVFFF = 27, BYTECODE_SUBIII = 28, BYTECODE_SUBIIF = 29,
  BYTECODE_SUBIFI = 30, BYTECODE_SUBIFF = 31, BYTECODE_SUBFII = 32,
  BYTECODE_SUBFIF = 33, BYTECODE_SUBFFI = 34, BYTECODE_SUBFFF = 35,
  BYTECODE_SHR = 36, BYTECODE_SHL = 37, BYTECODE_SIN = 38,
  BYTECODE_SINP = 39, BYTECODE_SINQ = 40, BYTECODE_COS = 41,
  BYTECODE_COSP = 42, BYTECODE_COSQ = 43, BYTECODE_TAN = 44,
  BYTECODE_SQRT = 45, BYTECODE_ABS = 46, BYTECODE_MODULO = 47,
  BYTECODE_FSTR = 48, BYTECODE_FINT = 49, BYTECODE_FFLOAT = 50,
  BYTECODE_ISTR = 51, BYTECODE_IINT = 52, BYTECODE_IFLOAT = 53,
  BYTECODE_FSTRP = 54, BYTECODE_FINTP = 55, BYTECODE_FFLOATP = 56,
  BYTECODE_ISTRP = 57, BYTECODE_IINTP = 58, BYTECODE_IFLOATP = 59,
  BYTECODE_STOREINTDII = 60, BYTECODE_STOREINTDIF = 61, BYTECODE_STOREFLOATDII = 62,
  BYTECODE_STOREFLOATDIF = 63, BYTECODE_ADDINTDII = 64, BYTECODE_ADDINTDIF = 65,
  BYTECODE_ADDFLOATDII = 66, BYTECODE_ADDFLOATDIF = 67, BYTECODE_SUBINTDII = 68,
  BYTECODE_SUBINTDIF = 69, BYTECODE_SUBFLOATDII = 70, BYTECODE_SUBFLOATDIF = 71,
  BYTECODE_MOVLITERALII = 72, BYTECODE_MOVLITERALIF = 73, BYTECODE_MOVLITERALFI = 74,
  BYTECODE_MOVLITERALFF = 75, BYTECODE_STORECHARDIIPTR = 76, BYTECODE_STORECHARDIFPTR = 77,
  BYTECODE_STOREINTDIIPTR = 78, BYTECODE_STOREINTDIFPTR = 79, BYTECODE_STOREFLOATDIIPTR = 80,
  BYTECODE_STOREFLOATDIFPTR = 81, BYTECODE_ADDCHARDIIPTR = 82, BYTECODE_ADDCHARDIFPTR = 83,
  BYTECODE_ADDINTDIIPTR = 84, BYTECODE_ADDINTDIFPTR = 85, BYTECODE_ADDFLOATDIIPTR = 86,
  BYTECODE_ADDFLOATDIFPTR = 87, BYTECODE_SUBCHARDIIPTR = 88, BYTECODE_SUBCHARDIFPTR = 89,
  BYTECODE_SUBINTDIIPTR = 90, BYTECODE_SUBINTDIFPTR = 91, BYTECODE_SUBFLOATDIIPTR = 92,
  BYTECODE_SUBFLOATDIFPTR = 93, BYTECODE_INTFUNCTIONINT = 94, BYTECODE_INTFUNCTIONFLOAT = 95,
  BYTECODE_FLOATFUNCTIONINT = 96, BYTECODE_FLOATFUNCTIONFLOAT = 97, BYTECODE_VOIDFUNCTIONINT = 98,
  BYTECODE_VOIDFUNCTIONFLOAT = 99, BYTECODE_PTRPTR = 100, BYTECODE_PTRINT = 101,
  BYTECODE_AND = 102, BYTECODE_OR = 103, BYTECODE_EQUAL = 104,
  BYTECODE_NOTEQUAL = 105, BYTECODE_SUPEQUAL = 106, BYTECODE_INFEQUAL = 107,
  BYTECODE_SUP = 108, BYTECODE_INF = 109, BYTECODE_EQUALII = 110,
  BYTECODE_NOTEQUALII = 111, BYTECODE_SUPEQUALII = 112, BYTECODE_INFEQUALII = 113,
  BYTECODE_SUPII = 114, BYTECODE_INFII = 115, BYTECODE_EQUALIIN = 116,
  BYTECODE_NOTEQUALIIN = 117, BYTECODE_SUPEQUALIIN = 118, BYTECODE_INFEQUALIIN = 119,
  BYTECODE_SUPIIN = 120, BYTECODE_INFIIN = 121, BYTECODE_MULLITERALFFF = 122,
  BYTECODE_DIVLITERALFFF = 123, BYTECODE_ADDLITERALFFF = 124, BYTECODE_SUBLITERALFFF = 125,
  BYTECODE_MULLITERALIII = 126, BYTECODE_DIVLITERALIII = 127, BYTECODE_ADDLITERALIII = 128,
  BYTECODE_SUBLITERALIII = 129, BYTECODE_FNSINTZ = 130, BYTECODE_FNSFLOATZ = 131,
  BYTECODE_INSINTZ = 132, BYTECODE_INSFLOATZ = 133, BYTECODE_FNSINTPTRZ = 134,
  BYTECODE_FNSFLOATPTRZ = 135, BYTECODE_INSINTPTRZ = 136, BYTECODE_INSFLOATPTRZ = 137,
  BYTECODE_STOREINTSTRUCTF = 138, BYTECODE_STOREFLOATSTRUCTF = 139, BYTECODE_ADDINTSTRUCTF = 140,
  BYTECODE_ADDFLOATSTRUCTF = 141, BYTECODE_SUBINTSTRUCTF = 142, BYTECODE_SUBFLOATSTRUCTF = 143,
  BYTECODE_FNSINT = 144, BYTECODE_FNSFLOAT = 145, BYTECODE_INSINT = 146,
  BYTECODE_INSFLOAT = 147, BYTECODE_FNSINTPTR = 148, BYTECODE_FNSFLOATPTR = 149,
  BYTECODE_INSINTPTR = 150, BYTECODE_INSFLOATPTR = 151, BYTECODE_STOREINTSTRUCTFOFS = 152,
  BYTECODE_STOREFLOATSTRUCTFOFS = 153, BYTECODE_ADDINTSTRUCTFOFS = 154, BYTECODE_ADDFLOATSTRUCTFOFS = 155,
  BYTECODE_SUBINTSTRUCTFOFS = 156, BYTECODE_SUBFLOATSTRUCTFOFS = 157, BYTECODE_FNSINTOFS = 158,
  BYTECODE_FNSFLOATOFS = 159, BYTECODE_INSINTOFS = 160, BYTECODE_INSFLOATOFS = 161,
  BYTECODE_FNSINTPTROFS = 162, BYTECODE_FNSFLOATPTROFS = 163, BYTECODE_INSINTPTROFS = 164,
  BYTECODE_INSFLOATPTROFS = 165, BYTECODE_STOREINTSTRUCTFOFS1 = 166, BYTECODE_STOREFLOATSTRUCTFOFS1 = 167,
  BYTECODE_ADDINTSTRUCTFOFS1 = 168, BYTECODE_ADDFLOATSTRUCTFOFS1 = 169, BYTECODE_SUBINTSTRUCTFOFS1 = 170,
  BYTECODE_SUBFLOATSTRUCTFOFS1 = 171, BYTECODE_FNSINTOFS1 = 172, BYTECODE_FNSFLOATOFS1 = 173,
  BYTECODE_INSINTOFS1 = 174, BYTECODE_INSFLOATOFS1 = 175, BYTECODE_FNSINTPTROFS1 = 176,
  BYTECODE_FNSFLOATPTROFS1 = 177, BYTECODE_INSINTPTROFS1 = 178, BYTECODE_INSFLOATPTROFS1 = 179,
  BYTECODE_STOREINTSTRUCTFOFS2 = 180, BYTECODE_STOREFLOATSTRUCTFOFS2 = 181, BYTECODE_ADDINTSTRUCTFOFS2 = 182,
  BYTECODE_ADDFLOATSTRUCTFOFS2 = 183, BYTECODE_SUBINTSTRUCTFOFS2 = 184, BYTECODE_SUBFLOATSTRUCTFOFS2 = 185,
  BYTECODE_FNSINTOFS2 = 186, BYTECODE_FNSFLOATOFS2 = 187, BYTECODE_INSINTOFS2 = 188,
  BYTECODE_INSFLOATOFS2 = 189, BYTECODE_FNSINTPTROFS2 = 190, BYTECODE_FNSFLOATPTROFS2 = 191,
  BYTECODE_INSINTPTROFS2 = 192, BYTECODE_INSFLOATPTROFS2 = 193, BYTECODE_STOREINTSTRUCTFOFS3 = 194,
  BYTECODE_STOREFLOATSTRUCTFOFS3 = 195, BYTECODE_ADDINTSTRUCTFOFS3 = 196, BYTECODE_ADDFLOATSTRUCTFOFS3 = 197,
  BYTECODE_SUBINTSTRUCTFOFS3 = 198, BYTECODE_SUBFLOATSTRUCTFOFS3 = 199, BYTECODE_FNSINTOFS3 = 200,
  BYTECODE_FNSFLOATOFS3 = 201, BYTECODE_INSINTOFS3 = 202, BYTECODE_INSFLOATOFS3 = 203,
  BYTECODE_FNSINTPTROFS3 = 204, BYTECODE_FNSFLOATPTROFS3 = 205, BYTECODE_INSINTPTROFS3 = 206,
  BYTECODE_INSFLOATPTROFS3 = 207, BYTECODE_OFFSET0 = 208, BYTECODE_OFFSET1 = 209,
  BYTECODE_OFFSET2 = 210, BYTECODE_OFFSET3 = 211, BYTECODE_BLUB = 212,
  BYTECODE_COUNT = 213,
};

// Names of the opcodes, indexed by opcode (for listings).
extern const char* const INSTBYTECODE[BYTECODE_COUNT];

// Distance between a structure instruction (138 to 151) and its form that
// reads offset register 0; register k adds this (k + 1) times.
enum { bytecode_addstructflag = 14 };

// Index limit of a fresh instruction: every realistic index passes.
enum { BYTECODE_NO_BOUND = 1073741824 };

struct ByteCodeInstruction {
  int32_t opcode = BYTECODE_BLUB;
  int16_t field = 0;   // word offset of a structure field
  int16_t stride = 0;  // structure element size in words
  void* dst = nullptr;
  void* src = nullptr;
  void* src2 = nullptr;
  int32_t bound = BYTECODE_NO_BOUND;
  union {
    int32_t i;
    float f;
  } literal = {0};
  // The built-in's int or float callback, by opcode, and its script name, which
  // the call records as the function entered last.
  void (*function)() = nullptr;
  const char* name = nullptr;
  // A parameter read or written through its record: the index is checked
  // against the element count the record holds when the instruction runs.
  const Variable* record = nullptr;
};

// One step of a finished block's run (bytecode.cpp).
struct ByteCodeRunStep;

// An instruction while its block is being built.
struct ByteCodeNode : ByteCodeInstruction {
  ByteCodeNode* next = nullptr;
  ByteCodeNode* prev = nullptr;
};

// Offset registers: element offsets (index x stride, in words) of structure
// arrays, one set per thread. Beside them, for generation, the int index
// variable and the stride each register was registered with; a registration
// stays until another offset operation of that register replaces it.
extern thread_local TEXT_CONSTINIT int32_t bytecode_offset[4];
extern int* bytecode_offset_structndx[4];
extern int32_t bytecode_offset_structsize[4];

class ByteCodeBlock {
 public:
  ByteCodeBlock();
  explicit ByteCodeBlock(Fonction* owner_fn);
  ~ByteCodeBlock();
  ByteCodeBlock(const ByteCodeBlock&) = delete;
  ByteCodeBlock& operator=(const ByteCodeBlock&) = delete;

  ByteCodeNode* first = nullptr;
  ByteCodeNode* last = nullptr;
  ByteCodeNode* cursor = nullptr;
  int32_t count = 0;
  ByteCodeInstruction* code_array = nullptr;
  int32_t code_count = 0;
  Fonction* owner = nullptr;
  // A group's block: the instruction count at the end of each member
  // operation's code; and where the last run stopped on a fault (-1: it did
  // not).
  std::vector<int32_t> member_ends;
  int32_t fault_at = -1;

  // Appends copies of other's list instructions in order; other keeps them.
  void Add(ByteCodeBlock* other);
  // Finishes the block: the list becomes the instruction array (a second Set
  // keeps the first array) and the list is emptied.
  void Set();
  // Frees the list nodes; the array stays.
  void FreeList();
  void Log() {}

  // Each appends one instruction, fills the fields named and returns it. The
  // forms taking a variable bound the index by its element count.
  ByteCodeInstruction* CodeAddInstruction(int opcode, void* dst, void* src, float literal);
  ByteCodeInstruction* CodeAddInstruction(int opcode, void* dst, void* src, int literal);
  ByteCodeInstruction* CodeAddInstruction2(int opcode, void* dst, void* src, float literal, Variable* v);
  ByteCodeInstruction* CodeAddInstruction2(int opcode, void* dst, void* src, int literal, Variable* v);
  // Array stores (60 to 71) read the element storage from the pointer at dst
  // now; the int literal comparisons (116 to 121) take the int at src2.
  ByteCodeInstruction* CodeAddInstruction(int opcode, void* dst, void* src, void* src2);
  ByteCodeInstruction* CodeAddInstruction2(int opcode, void* dst, void* src, void* src2, Variable* v);
  ByteCodeInstruction* CodeAddInstructionFunction(int opcode, void* dst, TRIntFunction callback, Variable* args);
  ByteCodeInstruction* CodeAddInstructionFunction(int opcode, void* dst, TRFloatFunction callback, Variable* args);
  // Literal moves (72 to 75) copy the int or float at src into the literal.
  ByteCodeInstruction* CodeAddInstruction(int opcode, void* dst, void* src);
  ByteCodeInstruction* CodeAddInstructionPtr(int opcode, void* dst, void* src, int* src2, Variable* v);
  // An element read of leaf kind k (20-23, 25, 26, 28, 38-41) into dst with
  // the index at index; ops are the int, int-pointer, float, float-pointer and
  // string-pointer opcodes of the destination's kind.
  void CodeElementRead(int k, int leaf_index, void* dst, void* index, const int (&ops)[5]);
  ByteCodeInstruction* CodeAddInstructionStruct(int opcode, void* dst, void* src, int field);
  // Indexed structure instructions take the cached-offset form of a register
  // registered with the same index and stride (3 tried first); v bounds the
  // index by its structure element count.
  ByteCodeInstruction* CodeAddInstructionStruct(int opcode, void* dst, void* src, int field, int* index, int stride,
                                                Variable* v);
  ByteCodeInstruction* CodeAddInstructionStruct(int opcode, void* dst, void* src, int* index, int stride, Variable* v);
  ByteCodeInstruction* CodeAddInstructionOffset(int opcode, int* index, int stride);

  // Runs the finished block and returns float temporary 0 of the owner (Exec)
  // or byte temporary 0 (ExecBool). With a run-time error pending nothing
  // runs; a bounds or pointer fault stops the block before the faulting access.
  // Either way the result is -1.0 (Exec) or 255 (ExecBool).
  float Exec();
  uint8_t ExecBool();

  // Generators: append the code of an optimised tree, with the owner's
  // temporaries as registers (stack discipline on its n_*_temps counters).
  // The float generator leaves the value in the next float temporary, or
  // writes the root straight into the operation's float target (1) or int
  // target (-1); 0 for a null node. More than 128 temporaries of one kind
  // are refused with "expression too complex...".
  int CodeFloatNodeRecursEvalueSymbolicExpression(OperationScaned* op, OpNode* node);
  int CodeIntNodeRecursEvalueSymbolicExpression(OperationScaned* op, OpNode* node);
  // A whole assignment of the value tree to the operation's simple target.
  int CodeOpGenFloatNodeRecursEvalueSymbolicExpression(OperationScaned* op, OpNode* value);
  // A condition into the next byte temporary; both sides of && and || run.
  int CodeOpTreeBoolean(OpNode* node);
  // A built-in call: the arguments into the callee's parameter records, then
  // the call with its result stored at the address given (none for void).
  int CodeFloatCompileNodeParamsFonctions(float* result, Fonction* caller, Fonction* callee, OpNode* args);
  int CodeIntCompileNodeParamsFonctions(int* result, Fonction* caller, Fonction* callee, OpNode* args);
  int CodeVoidCompileNodeParamsFonctions(Fonction* caller, Fonction* callee, OpNode* args);
  // The arguments' moves into the records the call passes (a built-in's of this
  // call site, a script function's parameters), which it returns.
  Variable* BasicFloatCompileNodeParamsFonctions(Fonction* caller, Fonction* callee, OpNode* args);
  // The store of the value (float temporary 0 when computed) into the
  // operation's array or string element: mode 0 =, 1 +=, 2 -=.
  int AccessStore(Fonction* fn, OperationScaned* op, int mode, Variable* target);

  // The code of assignment operation index (its block is this one): element
  // and field stores and stores into simple variables join the open group of
  // consecutive operations (the head becomes TYPE_OPGENERATED with the code
  // of all members, the others TYPE_MERGED with an emptied block); other
  // targets leave the value in float temporary 0 for the executor. The
  // target class is 1 or less for simple targets, 2, 3, 4 for text, int and
  // float elements, 66 for an indexed structure field.
  void FGenCode(int index, OperationScaned* op, int target_class, bool allowed);

 private:
  ByteCodeNode* Append(int opcode);
  float* FloatTemp();
  int* IntTemp();
  void* IntIndex(OpNode* index);
  int Binary(OperationScaned* op, OpNode* node);
  int StraightIntStore(OperationScaned* op, OpNode* node);
  void SubChain(OpNode* node, bool as_int, void* acc);
  void FloatTerm(void* dst, void* acc, OpNode* x, bool add);
  int SumChain(OperationScaned* op, OpNode* node);
  void CallInstruction(void* dst, Fonction* callee, Variable* args, int form);
  bool too_complex_ = false;

  // What Exec runs, made by Set in the array's allocation: the array's
  // instructions one by one, or a few at once where a run of them has a
  // fused form (the same stores and the same faults).
  ByteCodeRunStep* steps_ = nullptr;
  int32_t step_count_ = 0;
  // Some instruction calls a built-in.
  bool calls_ = false;
  void Fuse();
  friend struct ByteCodeAccess;
  friend bool ByteCodeIsCallFreeIntPlus(const OperationScaned* op);
  friend bool ByteCodeIntPlusLoop(OperationScaned* op, int32_t* counter, const int32_t* bound, int32_t step,
                                  int32_t v);
  friend bool ByteCodeIsCallFreeGroup(const OperationScaned* op);
};

// Byte-code mode of the compiler. Each gives an operation its block when the
// generators express its trees exactly as the tree walk computes them, and
// otherwise leaves the operation to the walk (closing the open group).
// Assignments: target_class is the optimiser's class of the target tree,
// codable its class of the value tree (0: not codable).
void ByteCodeAssignment(Fonction* fn, int k, int target_class, int codable);
// An if comparing two computed sides; conditions holding && or || stay trees.
void ByteCodeCondition(Fonction* fn, int k, int gen_kind, int call_count);
// A call statement: the binding of int and float arguments; a built-in's call
// joins the group (as its last member).
void ByteCodeCall(Fonction* fn, int k, Fonction* callee);
// Finishes every block of the function.
void ByteCodeFinish(Fonction* fn);
// Executors of byte-code mode: 0 to 16 as the tree walk's, 17 to 25 those
// of 0 to 8 taking the value from the operation's block (a fault in the block
// makes no store).
ScriptExecutor ByteCodeExecutor(int index);
// Runs blocks where the operation walk runs compiled operations.
void ByteCodeInstallRun();
// The block of one operation (a group, a condition or a call binding) run as
// the installed hook runs it; the walk calls it for an operation that has a
// block and no native code.
float ByteCodeRunBlock(Fonction* fn, OperationScaned* op);
// Its slow parts: a condition block, and what follows a fault in a group
// (the faulting member finished by its tree executor, the walk resumed
// after it); r is the block's result.
float ByteCodeRunCondition(Fonction* fn, OperationScaned* op);
float ByteCodeRunFaulted(Fonction* fn, OperationScaned* op, float r);
// After a fault the tree walk still completes the assignment (a faulting
// read gives 0, a faulting store is not made): the operation is finished by
// its tree executor, unless a call in it would run twice.
void ByteCodeFinishByTree(OperationScaned* op);
// A fast for loop whose body is one int `+=` assignment from a block that
// calls nothing (ByteCodeIsCallFreeIntPlus), so that only an error can change
// the walk's records of the running operation. ByteCodeIntPlusLoop runs the
// body with the counter at v, v + step, ... while below *bound (read after
// each run): true when the count ends, false when an error is pending after a
// run (the counter keeps that run's value). The caller checks for a pending
// error before the first run.
bool ByteCodeIsCallFreeIntPlus(const OperationScaned* op);
bool ByteCodeIntPlusLoop(OperationScaned* op, int32_t* counter, const int32_t* bound, int32_t step, int32_t v);
// The same for a body that is one group (no native code) whose block calls
// nothing: a fault is finished as ByteCodeRunBlock finishes it, with no
// resume point left.
bool ByteCodeIsCallFreeGroup(const OperationScaned* op);
bool ByteCodeGroupLoop(Fonction* f, OperationScaned* op, int32_t* counter, const int32_t* bound, int32_t step,
                       int32_t v);
