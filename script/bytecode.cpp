// Byte-code blocks of the debug compile mode: building the instruction list,
// finishing it into an array, the interpreter that runs the array with
// checked indexes and pointers, and the executors that store its value.
#include "script/bytecode.h"

#include <math.h>    // Required for: sinf(), cosf(), tanf(), fabsf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <array>
#include <utility>  // Required for: std::index_sequence


#include "foundation/rsqrt.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/numeric.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/stop.h"

const char* const INSTBYTECODE[BYTECODE_COUNT] = {
    "BYTECODE_MOVII", "BYTECODE_MOVIF", "BYTECODE_MOVFI",
    "BYTECODE_MOVFF", "BYTECODE_MULIII", "BYTECODE_MULIIF",
    "BYTECODE_MULIFI", "BYTECODE_MULIFF", "BYTECODE_MULFII",
    "BYTECODE_MULFIF", "BYTECODE_MULFFI", "BYTECODE_MULFFF",
    "BYTECODE_ADDIII", "BYTECODE_ADDIIF", "BYTECODE_ADDIFI",
    "BYTECODE_ADDIFF", "BYTECODE_ADDFII", "BYTECODE_ADDFIF",
    "BYTECODE_ADDFFI", "BYTECODE_ADDFFF", "BYTECODE_DIVIII",
    "BYTECODE_DIVIIF", "BYTECODE_DIVIFI", "BYTECODE_DIVIFF",
    "BYTECODE_DIVFII", "BYTECODE_DIVFIF", "BYTECODE_DIVFFI",
    "BYTECODE_DIVFFF", "BYTECODE_SUBIII", "BYTECODE_SUBIIF",
    "BYTECODE_SUBIFI", "BYTECODE_SUBIFF", "BYTECODE_SUBFII",
    "BYTECODE_SUBFIF", "BYTECODE_SUBFFI", "BYTECODE_SUBFFF",
    "BYTECODE_SHR", "BYTECODE_SHL", "BYTECODE_SIN",
    "BYTECODE_SINP", "BYTECODE_SINQ", "BYTECODE_COS",
    "BYTECODE_COSP", "BYTECODE_COSQ", "BYTECODE_TAN",
    "BYTECODE_SQRT", "BYTECODE_ABS", "BYTECODE_MODULO",
    "BYTECODE_FSTR", "BYTECODE_FINT", "BYTECODE_FFLOAT",
    "BYTECODE_ISTR", "BYTECODE_IINT", "BYTECODE_IFLOAT",
    "BYTECODE_FSTRP", "BYTECODE_FINTP", "BYTECODE_FFLOATP",
    "BYTECODE_ISTRP", "BYTECODE_IINTP", "BYTECODE_IFLOATP",
    "BYTECODE_STOREINTDII", "BYTECODE_STOREINTDIF", "BYTECODE_STOREFLOATDII",
    "BYTECODE_STOREFLOATDIF", "BYTECODE_ADDINTDII", "BYTECODE_ADDINTDIF",
    "BYTECODE_ADDFLOATDII", "BYTECODE_ADDFLOATDIF", "BYTECODE_SUBINTDII",
    "BYTECODE_SUBINTDIF", "BYTECODE_SUBFLOATDII", "BYTECODE_SUBFLOATDIF",
    "BYTECODE_MOVLITERALII", "BYTECODE_MOVLITERALIF", "BYTECODE_MOVLITERALFI",
    "BYTECODE_MOVLITERALFF", "BYTECODE_STORECHARDIIPTR", "BYTECODE_STORECHARDIFPTR",
    "BYTECODE_STOREINTDIIPTR", "BYTECODE_STOREINTDIFPTR", "BYTECODE_STOREFLOATDIIPTR",
    "BYTECODE_STOREFLOATDIFPTR", "BYTECODE_ADDCHARDIIPTR", "BYTECODE_ADDCHARDIFPTR",
    "BYTECODE_ADDINTDIIPTR", "BYTECODE_ADDINTDIFPTR", "BYTECODE_ADDFLOATDIIPTR",
    "BYTECODE_ADDFLOATDIFPTR", "BYTECODE_SUBCHARDIIPTR", "BYTECODE_SUBCHARDIFPTR",
    "BYTECODE_SUBINTDIIPTR", "BYTECODE_SUBINTDIFPTR", "BYTECODE_SUBFLOATDIIPTR",
    "BYTECODE_SUBFLOATDIFPTR", "BYTECODE_INTFUNCTIONINT", "BYTECODE_INTFUNCTIONFLOAT",
    "BYTECODE_FLOATFUNCTIONINT", "BYTECODE_FLOATFUNCTIONFLOAT", "BYTECODE_VOIDFUNCTIONINT",
    "BYTECODE_VOIDFUNCTIONFLOAT", "BYTECODE_PTRPTR", "BYTECODE_PTRINT",
    "BYTECODE_AND", "BYTECODE_OR", "BYTECODE_EQUAL",
    "BYTECODE_NOTEQUAL", "BYTECODE_SUPEQUAL", "BYTECODE_INFEQUAL",
    "BYTECODE_SUP", "BYTECODE_INF", "BYTECODE_EQUALII",
    "BYTECODE_NOTEQUALII", "BYTECODE_SUPEQUALII", "BYTECODE_INFEQUALII",
    "BYTECODE_SUPII", "BYTECODE_INFII", "BYTECODE_EQUALIIN",
    "BYTECODE_NOTEQUALIIN", "BYTECODE_SUPEQUALIIN", "BYTECODE_INFEQUALIIN",
    "BYTECODE_SUPIIN", "BYTECODE_INFIIN", "BYTECODE_MULLITERALFFF",
    "BYTECODE_DIVLITERALFFF", "BYTECODE_ADDLITERALFFF", "BYTECODE_SUBLITERALFFF",
    "BYTECODE_MULLITERALIII", "BYTECODE_DIVLITERALIII", "BYTECODE_ADDLITERALIII",
    "BYTECODE_SUBLITERALIII", "BYTECODE_FNSINTZ", "BYTECODE_FNSFLOATZ",
    "BYTECODE_INSINTZ", "BYTECODE_INSFLOATZ", "BYTECODE_FNSINTPTRZ",
    "BYTECODE_FNSFLOATPTRZ", "BYTECODE_INSINTPTRZ", "BYTECODE_INSFLOATPTRZ",
    "BYTECODE_STOREINTSTRUCTF", "BYTECODE_STOREFLOATSTRUCTF", "BYTECODE_ADDINTSTRUCTF",
    "BYTECODE_ADDFLOATSTRUCTF", "BYTECODE_SUBINTSTRUCTF", "BYTECODE_SUBFLOATSTRUCTF",
    "BYTECODE_FNSINT", "BYTECODE_FNSFLOAT", "BYTECODE_INSINT",
    "BYTECODE_INSFLOAT", "BYTECODE_FNSINTPTR", "BYTECODE_FNSFLOATPTR",
    "BYTECODE_INSINTPTR", "BYTECODE_INSFLOATPTR", "BYTECODE_STOREINTSTRUCTFOFS",
    "BYTECODE_STOREFLOATSTRUCTFOFS", "BYTECODE_ADDINTSTRUCTFOFS", "BYTECODE_ADDFLOATSTRUCTFOFS",
    "BYTECODE_SUBINTSTRUCTFOFS", "BYTECODE_SUBFLOATSTRUCTFOFS", "BYTECODE_FNSINTOFS",
    "BYTECODE_FNSFLOATOFS", "BYTECODE_INSINTOFS", "BYTECODE_INSFLOATOFS",
    "BYTECODE_FNSINTPTROFS", "BYTECODE_FNSFLOATPTROFS", "BYTECODE_INSINTPTROFS",
    "BYTECODE_INSFLOATPTROFS", "BYTECODE_STOREINTSTRUCTFOFS1", "BYTECODE_STOREFLOATSTRUCTFOFS1",
    "BYTECODE_ADDINTSTRUCTFOFS1", "BYTECODE_ADDFLOATSTRUCTFOFS1", "BYTECODE_SUBINTSTRUCTFOFS1",
    "BYTECODE_SUBFLOATSTRUCTFOFS1", "BYTECODE_FNSINTOFS1", "BYTECODE_FNSFLOATOFS1",
    "BYTECODE_INSINTOFS1", "BYTECODE_INSFLOATOFS1", "BYTECODE_FNSINTPTROFS1",
    "BYTECODE_FNSFLOATPTROFS1", "BYTECODE_INSINTPTROFS1", "BYTECODE_INSFLOATPTROFS1",
    "BYTECODE_STOREINTSTRUCTFOFS2", "BYTECODE_STOREFLOATSTRUCTFOFS2", "BYTECODE_ADDINTSTRUCTFOFS2",
    "BYTECODE_ADDFLOATSTRUCTFOFS2", "BYTECODE_SUBINTSTRUCTFOFS2", "BYTECODE_SUBFLOATSTRUCTFOFS2",
    "BYTECODE_FNSINTOFS2", "BYTECODE_FNSFLOATOFS2", "BYTECODE_INSINTOFS2",
    "BYTECODE_INSFLOATOFS2", "BYTECODE_FNSINTPTROFS2", "BYTECODE_FNSFLOATPTROFS2",
    "BYTECODE_INSINTPTROFS2", "BYTECODE_INSFLOATPTROFS2", "BYTECODE_STOREINTSTRUCTFOFS3",
    "BYTECODE_STOREFLOATSTRUCTFOFS3", "BYTECODE_ADDINTSTRUCTFOFS3", "BYTECODE_ADDFLOATSTRUCTFOFS3",
    "BYTECODE_SUBINTSTRUCTFOFS3", "BYTECODE_SUBFLOATSTRUCTFOFS3", "BYTECODE_FNSINTOFS3",
    "BYTECODE_FNSFLOATOFS3", "BYTECODE_INSINTOFS3", "BYTECODE_INSFLOATOFS3",
    "BYTECODE_FNSINTPTROFS3", "BYTECODE_FNSFLOATPTROFS3", "BYTECODE_INSINTPTROFS3",
    "BYTECODE_INSFLOATPTROFS3", "BYTECODE_OFFSET0", "BYTECODE_OFFSET1",
    "BYTECODE_OFFSET2", "BYTECODE_OFFSET3", "BLUB",
};

thread_local TEXT_CONSTINIT int32_t bytecode_offset[4] = {0, 0, 0, 0};
int* bytecode_offset_structndx[4] = {nullptr, nullptr, nullptr, nullptr};
int32_t bytecode_offset_structsize[4] = {0, 0, 0, 0};

namespace {

int32_t BoundOf(const Variable* v) {
  if (!v) return BYTECODE_NO_BOUND;
  if (v->size < 0) return BYTECODE_NO_BOUND;
  int64_t n = int64_t(v->size) * (v->dim2 > 1 ? v->dim2 : 1);
  return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

}  // namespace

// A step runs the instruction at `at` by its opcode, or (op kFused) a run of
// instructions from `at` on by its handler, which returns false after a
// fault in the run's first instruction.
struct ByteCodeRunStep {
  int32_t op;
  int32_t at;
  bool (*run)(const ByteCodeInstruction* code, const ByteCodeRunStep* step);
  uint8_t op1;  // the opcode of a fused remainder or shift
  uint8_t use;  // pair: where the second reads the first's float; remainder: literals
  int32_t divisor;  // a remainder's literal divisor, as its int temporary holds it
  uint64_t magic;   // 2^64 / |divisor| rounded up: the quotient by a multiply
};

// ---- Building ----

ByteCodeBlock::ByteCodeBlock() {}

ByteCodeBlock::ByteCodeBlock(Fonction* owner_fn) : owner(owner_fn) {}

ByteCodeBlock::~ByteCodeBlock() {
  FreeList();
  free(code_array);  // the steps with it
  code_array = nullptr;
  steps_ = nullptr;
  code_count = 0;
}

void ByteCodeBlock::FreeList() {
  ByteCodeNode* n = first;
  while (n) {
    ByteCodeNode* next = n->next;
    delete n;
    n = next;
  }
  first = last = cursor = nullptr;
  count = 0;
}

ByteCodeNode* ByteCodeBlock::Append(int opcode) {
  ByteCodeNode* n = new ByteCodeNode;
  n->opcode = opcode;
  n->prev = last;
  if (last) last->next = n;
  else first = n;
  last = n;
  count++;
  return n;
}

void ByteCodeBlock::Add(ByteCodeBlock* other) {
  if (!other) return;
  for (other->cursor = other->first; other->cursor; other->cursor = other->cursor->next) {
    ByteCodeNode* n = Append(other->cursor->opcode);
    static_cast<ByteCodeInstruction&>(*n) = *other->cursor;
  }
}

void ByteCodeBlock::Set() {
  if (!code_array) {
    // At least one slot, so that a finished empty block still has an array;
    // the run's steps follow the instructions in the same allocation.
    const size_t n = size_t(count > 0 ? count : 1);
    static_assert(sizeof(ByteCodeInstruction) % alignof(ByteCodeRunStep) == 0, "steps follow the instructions");
    code_array = static_cast<ByteCodeInstruction*>(malloc((sizeof(ByteCodeInstruction) + sizeof(ByteCodeRunStep)) * n));
    int k = 0;
    if (code_array) {
      for (cursor = first; cursor; cursor = cursor->next) code_array[k++] = *cursor;
      steps_ = reinterpret_cast<ByteCodeRunStep*>(code_array + n);
    }
    code_count = k;
    Fuse();
  }
  FreeList();
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstruction(int opcode, void* dst, void* src, float literal) {
  ByteCodeNode* n = Append(opcode);
  n->dst = dst;
  n->src = src;
  n->literal.f = literal;
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstruction(int opcode, void* dst, void* src, int literal) {
  ByteCodeNode* n = Append(opcode);
  n->dst = dst;
  n->src = src;
  n->literal.i = literal;
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstruction2(int opcode, void* dst, void* src, float literal, Variable* v) {
  ByteCodeInstruction* n = CodeAddInstruction(opcode, dst, src, literal);
  n->bound = BoundOf(v);
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstruction2(int opcode, void* dst, void* src, int literal, Variable* v) {
  ByteCodeInstruction* n = CodeAddInstruction(opcode, dst, src, literal);
  n->bound = BoundOf(v);
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstruction(int opcode, void* dst, void* src, void* src2) {
  ByteCodeNode* n = Append(opcode);
  n->dst = dst;
  n->src = src;
  n->src2 = src2;
  // Local and global array stores address the storage current now.
  if (opcode >= BYTECODE_STOREINTDII && opcode <= BYTECODE_SUBFLOATDIF)
    n->dst = dst ? *static_cast<void**>(dst) : nullptr;
  if (opcode >= BYTECODE_EQUALIIN && opcode <= BYTECODE_INFIIN && src2) n->literal.i = *static_cast<int32_t*>(src2);
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstruction2(int opcode, void* dst, void* src, void* src2, Variable* v) {
  ByteCodeInstruction* n = CodeAddInstruction(opcode, dst, src, src2);
  n->bound = BoundOf(v);
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstructionFunction(int opcode, void* dst, TRIntFunction callback,
                                                               Variable* args) {
  ByteCodeNode* n = Append(opcode);
  n->dst = dst;
  n->src2 = args;
  n->function = reinterpret_cast<void (*)()>(callback);
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstructionFunction(int opcode, void* dst, TRFloatFunction callback,
                                                               Variable* args) {
  ByteCodeNode* n = Append(opcode);
  n->dst = dst;
  n->src2 = args;
  n->function = reinterpret_cast<void (*)()>(callback);
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstruction(int opcode, void* dst, void* src) {
  ByteCodeNode* n = Append(opcode);
  n->dst = dst;
  n->src = src;
  if (src && (opcode == BYTECODE_MOVLITERALII || opcode == BYTECODE_MOVLITERALFI)) {
    n->literal.i = *static_cast<int32_t*>(src);
  } else if (src && (opcode == BYTECODE_MOVLITERALIF || opcode == BYTECODE_MOVLITERALFF)) {
    n->literal.f = *static_cast<float*>(src);
  }
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstructionPtr(int opcode, void* dst, void* src, int* src2, Variable* v) {
  ByteCodeNode* n = Append(opcode);
  n->dst = dst;
  n->src = src;
  n->src2 = src2;
  n->bound = BoundOf(v);
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstructionStruct(int opcode, void* dst, void* src, int field) {
  ByteCodeNode* n = Append(opcode);
  n->dst = dst;
  n->src = src;
  n->field = int16_t(field);
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstructionStruct(int opcode, void* dst, void* src, int field, int* index,
                                                             int stride, Variable* v) {
  int k = -1;
  // Only the indexed structure instructions have cached-offset forms.
  if (opcode >= BYTECODE_STOREINTSTRUCTF && opcode <= BYTECODE_INSFLOATPTR) {
    for (int r = 3; r >= 0; r--) {
      if (bytecode_offset_structndx[r] == index && bytecode_offset_structsize[r] == stride) {
        k = r;
        break;
      }
    }
  }
  ByteCodeNode* n = Append(k < 0 ? opcode : opcode + bytecode_addstructflag * (k + 1));
  n->dst = dst;
  n->src = src;
  n->src2 = k < 0 ? static_cast<void*>(index) : static_cast<void*>(&bytecode_offset[k]);
  n->field = int16_t(field);
  n->stride = int16_t(stride);
  if (v) n->bound = v->init_len;
  return n;
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstructionStruct(int opcode, void* dst, void* src, int* index, int stride,
                                                             Variable* v) {
  return CodeAddInstructionStruct(opcode, dst, src, 0, index, stride, v);
}

ByteCodeInstruction* ByteCodeBlock::CodeAddInstructionOffset(int opcode, int* index, int stride) {
  ByteCodeNode* n = Append(opcode);
  n->src2 = index;
  n->stride = int16_t(stride);
  return n;
}

// ---- Interpreter ----


namespace {

using RunStep = ByteCodeRunStep;

// Fused steps, numbered above every opcode. A pair is named by how its first
// instruction makes the float and by its two operators.
enum { kFused = 256 };
enum { kProduceReadInt, kProduceReadFloat, kProduceLiteral, kProduceFloats };
enum { kUseLeft = 1, kUseRight = 2, kUseLiteral = 4 };

void IndexFault() { SEGFAULT(); }
void PointerFault() { PTRFAULT(); }

inline int32_t& I(void* p) { return *static_cast<int32_t*>(p); }
inline float& F(void* p) { return *static_cast<float*>(p); }
inline uint8_t& B(void* p) { return *static_cast<uint8_t*>(p); }
inline void* P(void* p) { return *static_cast<void**>(p); }

inline int32_t Wrap(uint32_t v) { return int32_t(v); }
inline bool Outside(int32_t index, int32_t bound) { return index < 0 || index >= bound; }

// The bound of an access through a parameter's record, as the tree walk
// takes it: array elements, text bytes (its length + 1 without a size), or
// structure elements.
enum { kRecordArray, kRecordText, kRecordStruct };
int32_t RecordBound(const Variable* v, int what) {
  if (what == kRecordStruct) return v->init_len > 0 ? v->init_len : 1;
  if (v->size > 0) {
    int64_t n = what == kRecordText ? v->size : int64_t(v->size) * (v->dim2 > 0 ? v->dim2 : 1);
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
  }
  if (what == kRecordText && v->text) {
    size_t n = strlen(v->text) + 1;
    return n > size_t(INT32_MAX) ? INT32_MAX : int32_t(n);
  }
  return 0;
}
inline int32_t Bound(const ByteCodeInstruction& in, int what) {
  return in.record ? RecordBound(in.record, what) : in.bound;
}

// Two int operands (op 0 MUL, 1 ADD, 2 DIV, 3 SUB): wrapping ints, x / 0
// gives 999999.
inline int32_t IntOp(int op, int32_t a, int32_t b) {
  switch (op) {
    case 0: return Wrap(uint32_t(a) * uint32_t(b));
    case 1: return Wrap(uint32_t(a) + uint32_t(b));
    case 2: return ScriptIntDiv(a, b, 999999);
    default: return Wrap(uint32_t(a) - uint32_t(b));
  }
}
inline float FloatOp(int op, float a, float b) {
  switch (op) {
    case 0: return a * b;
    case 1: return a + b;
    case 2: return a / b;
    default: return a - b;
  }
}

// Opcodes 4 to 35: operator op (MUL, ADD, DIV, SUB) and the three type
// letters in the low bits of v (4 dst float, 2 src float, 1 src2 float).
inline void Arith(const ByteCodeInstruction& in, int op, int v) {
  if (v == 0) {
    I(in.dst) = IntOp(op, I(in.src), I(in.src2));
    return;
  }
  float a = v & 2 ? F(in.src) : float(I(in.src));
  float b = v & 1 ? F(in.src2) : float(I(in.src2));
  float r;
  // Two ints divided in float: 999999 for a zero divisor, as in int.
  if (op == 2 && (v & 3) == 0 && I(in.src2) == 0) r = 999999.0f;
  else r = FloatOp(op, a, b);
  if (v & 4) F(in.dst) = r;
  else I(in.dst) = ScriptFloatToInt(r);
}

float Sqrt(float x) {
  if (fabsf(x) < 1.1754944e-38f) return 0.0f;
  // The estimate of infinity is 0, and inf x 0 would give NaN.
  if (x == INFINITY) return x;
  float r = RsqrtEstimate(x);
  float xr = x * r;
  return xr * -0.5f * (xr * r - 3.0f);
}

// Element stores: the element type (0 byte, 1 int, 2 float), the operation
// (0 store, 1 add, 2 subtract) and whether the value is a float.
void StoreElement(void* base, int32_t index, int type, int mode, bool float_value, void* value) {
  if (type == 0) {
    uint8_t* e = static_cast<uint8_t*>(base) + index;
    if (!float_value) {
      uint8_t v = uint8_t(I(value));
      *e = mode == 0 ? v : mode == 1 ? uint8_t(*e + v) : uint8_t(*e - v);
    } else {
      float v = F(value);
      float old = float(int8_t(*e));
      float r = mode == 0 ? v : mode == 1 ? old + v : old - v;
      *e = uint8_t(uint32_t(ScriptFloatToInt(r)));
    }
  } else if (type == 1) {
    int32_t* e = static_cast<int32_t*>(base) + index;
    if (!float_value) {
      int32_t v = I(value);
      *e = mode == 0 ? v : mode == 1 ? Wrap(uint32_t(*e) + uint32_t(v)) : Wrap(uint32_t(*e) - uint32_t(v));
    } else {
      float v = F(value);
      float r = mode == 0 ? v : mode == 1 ? float(*e) + v : float(*e) - v;
      *e = ScriptFloatToInt(r);
    }
  } else {
    float* e = static_cast<float*>(base) + index;
    float v = float_value ? F(value) : float(I(value));
    *e = mode == 0 ? v : mode == 1 ? *e + v : *e - v;
  }
}

// Structure cell stores (138 to 143 and their offset forms): set, add or
// subtract the float value; an int cell is combined in float and truncated.
void StoreCell(int32_t* cell, int form, float v) {
  bool int_cell = (form & 1) == 0;
  int mode = form / 2;
  if (int_cell) {
    float old = float(*cell);
    *cell = ScriptFloatToInt(mode == 0 ? v : mode == 1 ? old + v : old - v);
  } else {
    float* f = reinterpret_cast<float*>(cell);
    *f = mode == 0 ? v : mode == 1 ? *f + v : *f - v;
  }
}

// A structure word read into dst: FNS forms give a float, INS an int; the
// field holds an int or a float.
void ReadCell(void* dst, const int32_t* cell, bool float_dst, bool float_field) {
  if (float_dst) F(dst) = float_field ? *reinterpret_cast<const float*>(cell) : float(*cell);
  else I(dst) = float_field ? ScriptFloatToInt(*reinterpret_cast<const float*>(cell)) : *cell;
}

// Indexed structure instructions 138 to 207: form 0 to 13 within the group
// (138 + form), reg -1 for the index form or the offset register.
bool StructOp(const ByteCodeInstruction& in, int form, int reg) {
  int64_t offset;
  if (reg < 0) {
    int32_t index = I(in.src2);
    if (Outside(index, Bound(in, kRecordStruct))) {
      IndexFault();
      return false;
    }
    offset = int64_t(index) * in.stride;
  } else {
    offset = bytecode_offset[reg];
  }
  if (form < 6) {
    if (!in.dst) {
      PointerFault();
      return false;
    }
    StoreCell(static_cast<int32_t*>(in.dst) + offset, form, F(in.src));
    return true;
  }
  int read = form - 6;  // FNSINT FNSFLOAT INSINT INSFLOAT, then the PTR four
  void* base = read >= 4 ? (in.src ? P(in.src) : nullptr) : in.src;
  if (!base) {
    PointerFault();
    return false;
  }
  ReadCell(in.dst, static_cast<int32_t*>(base) + offset + in.field, (read & 2) == 0, (read & 1) != 0);
  return true;
}

// Runs a block's array; the position of the faulting instruction, or -1
// when it ran to its end. Condition blocks run the
// comparisons and skip the offset computations, expression blocks the reverse.
// An element read (FSTR FINT FFLOAT ISTR IINT IFLOAT, then the same through a
// pointer cell): false after a pointer or index fault.
template <int kOp>
inline bool ElementRead(const ByteCodeInstruction& in) {
  constexpr int form = (kOp - BYTECODE_FSTR) % 6;
  constexpr int type = form % 3;
  void* base = kOp >= BYTECODE_FSTRP ? (in.src ? P(in.src) : nullptr) : in.src;
  if (!base) {
    PointerFault();
    return false;
  }
  int32_t index = I(in.src2);
  if (Outside(index, Bound(in, type == 0 ? kRecordText : kRecordArray))) {
    IndexFault();
    return false;
  }
  if (form < 3) {
    F(in.dst) = type == 0 ? float(static_cast<uint8_t*>(base)[index])
                : type == 1 ? float(static_cast<int32_t*>(base)[index])
                            : static_cast<float*>(base)[index];
  } else {
    I(in.dst) = type == 0 ? int32_t(static_cast<uint8_t*>(base)[index])
                : type == 1 ? static_cast<int32_t*>(base)[index]
                            : ScriptFloatToInt(static_cast<float*>(base)[index]);
  }
  return true;
}

// FINT or FFLOAT (storage at src) into a register; false after a fault.
inline bool ReadFloat(const ByteCodeInstruction& in, bool int_array, float* x) {
  if (!in.src) {
    PointerFault();
    return false;
  }
  int32_t index = I(in.src2);
  if (Outside(index, Bound(in, kRecordArray))) {
    IndexFault();
    return false;
  }
  *x = int_array ? float(static_cast<const int32_t*>(in.src)[index]) : static_cast<const float*>(in.src)[index];
  return true;
}

// Operator 0 MUL, 1 ADD, 2 DIV, 3 SUB on two floats.
template <int kOp>
inline float FloatOf(float a, float b) {
  if constexpr (kOp == 0) return a * b;
  else if constexpr (kOp == 1) return a + b;
  else if constexpr (kOp == 2) return a / b;
  else return a - b;
}

// A float made (or read) into a temporary and at once combined by the next
// instruction: the temporary is still written, the value is not read back
// from it. False after the read's fault.
template <int kProducer, int kOp1, int kOp2>
inline bool Pair(const ByteCodeInstruction* c, uint8_t use) {
  float x;
  if constexpr (kProducer == kProduceReadInt || kProducer == kProduceReadFloat) {
    if (!ReadFloat(c[0], kProducer == kProduceReadInt, &x)) return false;
  } else {
    x = FloatOf<kOp1>(F(c[0].src), kProducer == kProduceLiteral ? c[0].literal.f : F(c[0].src2));
  }
  F(c[0].dst) = x;
  const ByteCodeInstruction& n = c[1];
  float a = use & kUseLeft ? x : F(n.src);
  float b = use & kUseLiteral ? n.literal.f : use & kUseRight ? x : F(n.src2);
  F(n.dst) = FloatOf<kOp2>(a, b);
  return true;
}

template <int kPair>
bool PairStep(const ByteCodeInstruction* c, const RunStep* s) {
  return Pair<kPair / 16, kPair / 4 % 4, kPair % 4>(c, s->use);
}
template <size_t... kPairs>
constexpr std::array<bool (*)(const ByteCodeInstruction*, const RunStep*), sizeof...(kPairs)> PairSteps(
    std::index_sequence<kPairs...>) {
  return {{&PairStep<int(kPairs)>...}};
}
// By (producer x 4 + first operator) x 4 + second operator.
constexpr auto kPairSteps = PairSteps(std::make_index_sequence<64>());

// Two int operands through float temporaries into int ones, the remainder or
// shift, and its float: every temporary is written.
bool IntOpStep(const ByteCodeInstruction* c, const RunStep* s) {
  int32_t xa = s->use & 1 ? c[0].literal.i : I(c[0].src);
  int32_t xb = s->use & 2 ? c[1].literal.i : I(c[1].src);
  float fa = float(xa), fb = float(xb);
  int32_t ia = ScriptFloatToInt(fa), ib = ScriptFloatToInt(fb);
  int32_t r = s->op1 == BYTECODE_MODULO ? ScriptIntMod(ia, ib)
              : s->op1 == BYTECODE_SHL  ? Wrap(uint32_t(ia) << (ib & 31))
                                        : ia >> (ib & 31);
  F(c[0].dst) = fa;
  F(c[1].dst) = fb;
  I(c[2].dst) = ia;
  I(c[3].dst) = ib;
  I(c[4].dst) = r;
  F(c[5].dst) = float(r);
  return true;
}

// An int that float holds exactly comes back unchanged from float.
inline int32_t ThroughFloat(int32_t x) {
  return uint32_t(x) + (1u << 24) <= (2u << 24) ? x : ScriptFloatToInt(float(x));
}

// IntOpStep for x % literal, the literal of magnitude 2 or more once
// truncated. For 32-bit n and d, the high word of n x ceil(2^64 / d) is
// n / d exactly; the remainder takes the dividend's sign, as C's.
bool RemainderStep(const ByteCodeInstruction* c, const RunStep* s) {
  int32_t xa = s->use & 1 ? c[0].literal.i : I(c[0].src);
  int32_t ia = ThroughFloat(xa);
  const uint32_t d = s->divisor < 0 ? 0u - uint32_t(s->divisor) : uint32_t(s->divisor);
  const uint32_t n = ia < 0 ? 0u - uint32_t(ia) : uint32_t(ia);
  const uint32_t q = uint32_t((static_cast<unsigned __int128>(n) * s->magic) >> 64);
  const uint32_t m = n - q * d;
  int32_t r = ia < 0 ? int32_t(0u - m) : int32_t(m);
  F(c[0].dst) = float(xa);
  F(c[1].dst) = float(c[1].literal.i);
  I(c[2].dst) = ia;
  I(c[3].dst) = s->divisor;
  I(c[4].dst) = r;
  F(c[5].dst) = float(r);
  return true;
}

// The callback of a call instruction, its script name recorded as the
// function entered last.
inline void (*Entered(const ByteCodeInstruction& in))() {
  if (in.name) SCRIPT_RUNTIME_ERROR_FN_CALLED = in.name;
  return in.function;
}

template <bool kBool>
int Run(const ByteCodeInstruction* code, const RunStep* steps, int n) {
  for (const RunStep *s = steps, *end = steps + n; s != end; ++s) {
    const int i = s->at;
    const ByteCodeInstruction& in = code[i];
    const int op = s->op;
    switch (op) {
      case BYTECODE_MOVII: I(in.dst) = I(in.src); break;
      case BYTECODE_MOVIF: I(in.dst) = ScriptFloatToInt(F(in.src)); break;
      case BYTECODE_MOVFI: F(in.dst) = float(I(in.src)); break;
      case BYTECODE_MOVFF: F(in.dst) = F(in.src); break;
      case BYTECODE_MULIII: case BYTECODE_MULIIF: case BYTECODE_MULIFI: case BYTECODE_MULIFF:
      case BYTECODE_MULFII: case BYTECODE_MULFIF: case BYTECODE_MULFFI: case BYTECODE_MULFFF:
      case BYTECODE_ADDIII: case BYTECODE_ADDIIF: case BYTECODE_ADDIFI: case BYTECODE_ADDIFF:
      case BYTECODE_ADDFII: case BYTECODE_ADDFIF: case BYTECODE_ADDFFI: case BYTECODE_ADDFFF:
      case BYTECODE_DIVIII: case BYTECODE_DIVIIF: case BYTECODE_DIVIFI: case BYTECODE_DIVIFF:
      case BYTECODE_DIVFII: case BYTECODE_DIVFIF: case BYTECODE_DIVFFI: case BYTECODE_DIVFFF:
      case BYTECODE_SUBIII: case BYTECODE_SUBIIF: case BYTECODE_SUBIFI: case BYTECODE_SUBIFF:
      case BYTECODE_SUBFII: case BYTECODE_SUBFIF: case BYTECODE_SUBFFI: case BYTECODE_SUBFFF:
        Arith(in, (op - BYTECODE_MULIII) / 8, (op - BYTECODE_MULIII) % 8);
        break;
      case BYTECODE_SHR: I(in.dst) = I(in.src) >> (I(in.src2) & 31); break;
      case BYTECODE_SHL: I(in.dst) = Wrap(uint32_t(I(in.src)) << (I(in.src2) & 31)); break;
      case BYTECODE_SIN: F(in.dst) = sinfast(F(in.src)); break;
      case BYTECODE_SINP: F(in.dst) = sinf(F(in.src)); break;
      case BYTECODE_SINQ: F(in.dst) = sinquick(F(in.src)); break;
      case BYTECODE_COS: F(in.dst) = cosfast(F(in.src)); break;
      case BYTECODE_COSP: F(in.dst) = cosf(F(in.src)); break;
      case BYTECODE_COSQ: F(in.dst) = cosquick(F(in.src)); break;
      case BYTECODE_TAN: F(in.dst) = tanf(F(in.src)); break;
      case BYTECODE_SQRT: F(in.dst) = Sqrt(F(in.src)); break;
      case BYTECODE_ABS: F(in.dst) = fabsf(F(in.src)); break;
      case BYTECODE_MODULO: I(in.dst) = ScriptIntMod(I(in.src), I(in.src2)); break;
      case BYTECODE_FSTR:
        if (!ElementRead<BYTECODE_FSTR>(in)) return i;
        break;
      case BYTECODE_FINT:
        if (!ElementRead<BYTECODE_FINT>(in)) return i;
        break;
      case BYTECODE_FFLOAT:
        if (!ElementRead<BYTECODE_FFLOAT>(in)) return i;
        break;
      case BYTECODE_ISTR:
        if (!ElementRead<BYTECODE_ISTR>(in)) return i;
        break;
      case BYTECODE_IINT:
        if (!ElementRead<BYTECODE_IINT>(in)) return i;
        break;
      case BYTECODE_IFLOAT:
        if (!ElementRead<BYTECODE_IFLOAT>(in)) return i;
        break;
      case BYTECODE_FSTRP:
        if (!ElementRead<BYTECODE_FSTRP>(in)) return i;
        break;
      case BYTECODE_FINTP:
        if (!ElementRead<BYTECODE_FINTP>(in)) return i;
        break;
      case BYTECODE_FFLOATP:
        if (!ElementRead<BYTECODE_FFLOATP>(in)) return i;
        break;
      case BYTECODE_ISTRP:
        if (!ElementRead<BYTECODE_ISTRP>(in)) return i;
        break;
      case BYTECODE_IINTP:
        if (!ElementRead<BYTECODE_IINTP>(in)) return i;
        break;
      case BYTECODE_IFLOATP:
        if (!ElementRead<BYTECODE_IFLOATP>(in)) return i;
        break;
      case BYTECODE_STOREINTDII: case BYTECODE_STOREINTDIF: case BYTECODE_STOREFLOATDII: case BYTECODE_STOREFLOATDIF:
      case BYTECODE_ADDINTDII: case BYTECODE_ADDINTDIF: case BYTECODE_ADDFLOATDII: case BYTECODE_ADDFLOATDIF:
      case BYTECODE_SUBINTDII: case BYTECODE_SUBINTDIF: case BYTECODE_SUBFLOATDII: case BYTECODE_SUBFLOATDIF: {
        int k = op - BYTECODE_STOREINTDII;
        if (!in.dst) {
          PointerFault();
          return i;
        }
        int32_t index = I(in.src);
        if (Outside(index, in.bound)) {
          IndexFault();
          return i;
        }
        StoreElement(in.dst, index, 1 + (k % 4) / 2, k / 4, (k & 1) != 0, in.src2);
        break;
      }
      case BYTECODE_MOVLITERALII: I(in.dst) = in.literal.i; break;
      case BYTECODE_MOVLITERALIF: I(in.dst) = ScriptFloatToInt(in.literal.f); break;
      case BYTECODE_MOVLITERALFI: F(in.dst) = float(in.literal.i); break;
      case BYTECODE_MOVLITERALFF: F(in.dst) = in.literal.f; break;
      // A call records the built-in entered last.
      case BYTECODE_INTFUNCTIONINT:
        if (in.function) I(in.dst) = reinterpret_cast<TRIntFunction>(Entered(in))(static_cast<Variable*>(in.src2));
        break;
      case BYTECODE_INTFUNCTIONFLOAT:
        if (in.function)
          I(in.dst) = ScriptFloatToInt(reinterpret_cast<TRFloatFunction>(Entered(in))(static_cast<Variable*>(in.src2)));
        break;
      case BYTECODE_FLOATFUNCTIONINT:
        if (in.function)
          F(in.dst) = float(reinterpret_cast<TRIntFunction>(Entered(in))(static_cast<Variable*>(in.src2)));
        break;
      case BYTECODE_FLOATFUNCTIONFLOAT:
        if (in.function) F(in.dst) = reinterpret_cast<TRFloatFunction>(Entered(in))(static_cast<Variable*>(in.src2));
        break;
      case BYTECODE_VOIDFUNCTIONINT:
        if (in.function) reinterpret_cast<TRIntFunction>(Entered(in))(static_cast<Variable*>(in.src2));
        break;
      case BYTECODE_VOIDFUNCTIONFLOAT:
        if (in.function) reinterpret_cast<TRFloatFunction>(Entered(in))(static_cast<Variable*>(in.src2));
        break;
      case BYTECODE_PTRPTR: memcpy(in.dst, in.src, sizeof(void*)); break;
      case BYTECODE_PTRINT: I(in.dst) = I(in.src); break;
      case BYTECODE_AND: case BYTECODE_OR:
      case BYTECODE_EQUAL: case BYTECODE_NOTEQUAL: case BYTECODE_SUPEQUAL:
      case BYTECODE_INFEQUAL: case BYTECODE_SUP: case BYTECODE_INF:
      case BYTECODE_EQUALII: case BYTECODE_NOTEQUALII: case BYTECODE_SUPEQUALII:
      case BYTECODE_INFEQUALII: case BYTECODE_SUPII: case BYTECODE_INFII:
      case BYTECODE_EQUALIIN: case BYTECODE_NOTEQUALIIN: case BYTECODE_SUPEQUALIIN:
      case BYTECODE_INFEQUALIIN: case BYTECODE_SUPIIN: case BYTECODE_INFIIN: {
        if (!kBool) break;
        bool r;
        if (op == BYTECODE_AND) {
          B(in.dst) = B(in.src) & B(in.src2);
          break;
        }
        if (op == BYTECODE_OR) {
          B(in.dst) = B(in.src) | B(in.src2);
          break;
        }
        if (op <= BYTECODE_INF) {
          float a = F(in.src), b = F(in.src2);
          switch (op) {
            case BYTECODE_EQUAL: r = ScriptFloatToInt(a) == ScriptFloatToInt(b); break;
            case BYTECODE_NOTEQUAL: r = ScriptFloatToInt(a) != ScriptFloatToInt(b); break;
            case BYTECODE_SUPEQUAL: r = a >= b; break;
            case BYTECODE_INFEQUAL: r = !(a > b); break;  // a NaN gives 1
            case BYTECODE_SUP: r = a > b; break;
            default: r = !(a >= b); break;
          }
        } else {
          int32_t a = I(in.src);
          int32_t b = op >= BYTECODE_EQUALIIN ? in.literal.i : I(in.src2);
          switch ((op - BYTECODE_EQUALII) % 6) {
            case 0: r = a == b; break;
            case 1: r = a != b; break;
            case 2: r = a >= b; break;
            case 3: r = a <= b; break;
            case 4: r = a > b; break;
            default: r = a < b; break;
          }
        }
        B(in.dst) = r ? 1 : 0;
        break;
      }
      case BYTECODE_MULLITERALFFF: F(in.dst) = F(in.src) * in.literal.f; break;
      case BYTECODE_DIVLITERALFFF: F(in.dst) = F(in.src) / in.literal.f; break;
      case BYTECODE_ADDLITERALFFF: F(in.dst) = F(in.src) + in.literal.f; break;
      case BYTECODE_SUBLITERALFFF: F(in.dst) = F(in.src) - in.literal.f; break;
      case BYTECODE_MULLITERALIII: case BYTECODE_DIVLITERALIII:
      case BYTECODE_ADDLITERALIII: case BYTECODE_SUBLITERALIII:
        // The literal forms run MUL, DIV, ADD, SUB.
        I(in.dst) = IntOp(op == BYTECODE_MULLITERALIII   ? 0
                          : op == BYTECODE_DIVLITERALIII ? 2
                          : op == BYTECODE_ADDLITERALIII ? 1
                                                         : 3,
                          I(in.src), in.literal.i);
        break;
      case BYTECODE_FNSINTZ: case BYTECODE_FNSFLOATZ: case BYTECODE_INSINTZ: case BYTECODE_INSFLOATZ:
      case BYTECODE_FNSINTPTRZ: case BYTECODE_FNSFLOATPTRZ: case BYTECODE_INSINTPTRZ: case BYTECODE_INSFLOATPTRZ: {
        int read = op - BYTECODE_FNSINTZ;
        void* base = read >= 4 ? (in.src ? P(in.src) : nullptr) : in.src;
        if (!base) {
          PointerFault();
          return i;
        }
        ReadCell(in.dst, static_cast<int32_t*>(base) + in.field, (read & 2) == 0, (read & 1) != 0);
        break;
      }
      case BYTECODE_OFFSET0: case BYTECODE_OFFSET1: case BYTECODE_OFFSET2: case BYTECODE_OFFSET3: {
        if (kBool) break;
        int32_t index = I(in.src2);
        if (Outside(index, in.bound)) {
          IndexFault();
          return i;
        }
        bytecode_offset[op - BYTECODE_OFFSET0] = Wrap(uint32_t(index) * uint32_t(int32_t(in.stride)));
        break;
      }
      case kFused:
        if (!s->run(&in, s)) return i;
        break;
      default:
        if (op >= BYTECODE_STOREINTSTRUCTF && op < BYTECODE_OFFSET0) {
          int k = op - BYTECODE_STOREINTSTRUCTF;
          if (!StructOp(in, k % bytecode_addstructflag, k / bytecode_addstructflag - 1)) return i;
        } else if (op >= BYTECODE_STORECHARDIIPTR && op <= BYTECODE_SUBFLOATDIFPTR) {
          int k = op - BYTECODE_STORECHARDIIPTR;
          void* base = in.dst ? P(in.dst) : nullptr;
          if (!base) {
            PointerFault();
            return i;
          }
          int32_t index = I(in.src);
          if (Outside(index, Bound(in, k % 6 < 2 ? kRecordText : kRecordArray))) {
            IndexFault();
            return i;
          }
          StoreElement(base, index, (k % 6) / 2, k / 6, (k & 1) != 0, in.src2);
        }
        // Anything else, BLUB and unknown numbers included, does nothing.
        break;
    }
  }
  return -1;
}

// Operator (0 MUL, 1 ADD, 2 DIV, 3 SUB) of a float-result instruction of two
// floats or a float and a float literal, -1 for others; *literal tells which.
int FloatOperator(int opcode, bool* literal) {
  *literal = opcode >= BYTECODE_MULLITERALFFF && opcode <= BYTECODE_SUBLITERALFFF;
  if (*literal) {
    static const int kOps[4] = {0, 2, 1, 3};  // MUL DIV ADD SUB
    return kOps[opcode - BYTECODE_MULLITERALFFF];
  }
  switch (opcode) {
    case BYTECODE_MULFFF: return 0;
    case BYTECODE_ADDFFF: return 1;
    case BYTECODE_DIVFFF: return 2;
    case BYTECODE_SUBFFF: return 3;
    default: return -1;
  }
}

// A float made by c[0] into its dst and read by c[1], a float operation.
bool FusePair(const ByteCodeInstruction* c, RunStep* s) {
  bool lit0, lit1;
  int op1 = FloatOperator(c[0].opcode, &lit0);
  int op2 = FloatOperator(c[1].opcode, &lit1);
  if (op2 < 0 || !c[0].dst || !c[1].dst) return false;
  int producer;
  if (c[0].opcode == BYTECODE_FINT || c[0].opcode == BYTECODE_FFLOAT) {
    producer = c[0].opcode == BYTECODE_FINT ? kProduceReadInt : kProduceReadFloat;
    op1 = 0;
  } else if (op1 >= 0) {
    producer = lit0 ? kProduceLiteral : kProduceFloats;
  } else {
    return false;
  }
  uint8_t use = lit1 ? kUseLiteral : 0;
  if (c[1].src == c[0].dst) use |= kUseLeft;
  else if (!lit1 && c[1].src2 == c[0].dst) use |= kUseRight;
  if (!(use & (kUseLeft | kUseRight))) return false;
  s->op = kFused;
  s->run = kPairSteps[size_t((producer * 4 + op1) * 4 + op2)];
  s->use = use;
  return true;
}

// The remainder or shift of two int operands as the float generator writes
// it: both moved to float temporaries, truncated into int temporaries,
// combined, and the result moved to a float.
bool FuseIntOp(const ByteCodeInstruction* c, int n, RunStep* s) {
  if (n < 6) return false;
  auto int_load = [](const ByteCodeInstruction& in) {
    return in.opcode == BYTECODE_MOVFI || in.opcode == BYTECODE_MOVLITERALFI;
  };
  const int k = c[4].opcode;
  if (!int_load(c[0]) || !int_load(c[1]) || c[2].opcode != BYTECODE_MOVIF || c[3].opcode != BYTECODE_MOVIF ||
      (k != BYTECODE_MODULO && k != BYTECODE_SHL && k != BYTECODE_SHR) || c[5].opcode != BYTECODE_MOVFI)
    return false;
  for (int j = 0; j < 6; j++)
    if (!c[j].dst) return false;
  const bool lit0 = c[0].opcode == BYTECODE_MOVLITERALFI, lit1 = c[1].opcode == BYTECODE_MOVLITERALFI;
  if ((!lit0 && !c[0].src) || (!lit1 && !c[1].src)) return false;
  // Each read takes the value written by its producer, nothing in between
  // having overwritten it.
  if (c[1].dst == c[0].dst || (!lit1 && c[1].src == c[0].dst)) return false;
  if (c[2].src != c[0].dst || c[3].src != c[1].dst || c[2].dst == c[1].dst) return false;
  if (c[4].src != c[2].dst || c[4].src2 != c[3].dst || c[3].dst == c[2].dst) return false;
  if (c[5].src != c[4].dst) return false;
  s->op = kFused;
  s->run = IntOpStep;
  if (k == BYTECODE_MODULO && lit1) {
    s->divisor = ScriptFloatToInt(float(c[1].literal.i));
    const uint32_t d = s->divisor < 0 ? 0u - uint32_t(s->divisor) : uint32_t(s->divisor);
    if (d >= 2) {
      s->magic = UINT64_MAX / d + 1;
      s->run = RemainderStep;
    }
  }
  s->op1 = uint8_t(k);
  s->use = uint8_t((lit0 ? 1 : 0) | (lit1 ? 2 : 0));
  return true;
}

}  // namespace

void ByteCodeBlock::Fuse() {
  step_count_ = 0;
  calls_ = false;
  if (!steps_) return;
  for (int i = 0; i < code_count;) {
    // Numbers outside the set do nothing, whatever the fused forms use.
    const int op = code_array[i].opcode;
    if (op >= BYTECODE_INTFUNCTIONINT && op <= BYTECODE_VOIDFUNCTIONFLOAT) calls_ = true;
    RunStep s{op >= 0 && op < BYTECODE_COUNT ? op : int32_t(BYTECODE_BLUB), i, nullptr, 0, 0, 0, 0};
    int width = 1;
    if (FuseIntOp(code_array + i, code_count - i, &s)) width = 6;
    else if (i + 1 < code_count && FusePair(code_array + i, &s)) width = 2;
    steps_[step_count_++] = s;
    i += width;
  }
}

// Exec, run in place by the walk's entry and the assignment executors.
struct ByteCodeAccess {
  __attribute__((always_inline)) static inline float Exec(ByteCodeBlock* b) {
    b->fault_at = -1;
    if (SCRIPT_RUNTIME_ERROR) return -1.0f;
    const RunStep* s = b->steps_;
    if (b->step_count_ == 1 && s->op == kFused) {
      // A block of one fused run (most loop bodies): its handler directly.
      if (!s->run(b->code_array + s->at, s)) b->fault_at = s->at;
    } else {
      b->fault_at = Run<false>(b->code_array, s, b->code_array ? b->step_count_ : 0);
    }
    if (b->fault_at >= 0) return -1.0f;
    return b->owner && b->owner->float_temps ? b->owner->float_temps[0] : 0.0f;
  }
};

float ByteCodeBlock::Exec() { return ByteCodeAccess::Exec(this); }

// The walk's entry: groups and call bindings in place, the rest out of line.
float ByteCodeRunBlock(Fonction* f, OperationScaned* op) {
  ByteCodeBlock* b = op->bytecode;
  if (!b) return 0.0f;
  if (op->kind == TYPE_CONDITIONCODE) return ByteCodeRunCondition(f, op);
  float r = ByteCodeAccess::Exec(b);
  return b->fault_at >= 0 ? ByteCodeRunFaulted(f, op, r) : r;
}

bool ByteCodeIsCallFreeGroup(const OperationScaned* op) {
  const ByteCodeBlock* b = op->bytecode;
  return op->kind == TYPE_OPGENERATED && !op->code && b && !b->calls_;
}

bool ByteCodeGroupLoop(Fonction* f, OperationScaned* op, int32_t* counter, const int32_t* bound, int32_t step,
                       int32_t v) {
  ByteCodeBlock* b = op->bytecode;
  for (;;) {
    *counter = v;
    const float r = ByteCodeAccess::Exec(b);
    if (__builtin_expect(b->fault_at >= 0, 0)) {
      ByteCodeRunFaulted(f, op, r);
      ScriptCodeResume = -1;
    }
    ScriptCheckStop();
    if (__builtin_expect(SCRIPT_RUNTIME_ERROR != nullptr, 0)) return false;
    v = int32_t(uint32_t(*counter) + uint32_t(step));
    if (v >= *bound) return true;
  }
}

namespace {

// Value of an assignment from its block; false when a fault stopped it (the
// tree executor then finishes the operation).
inline bool BlockValue(OperationScaned* op, float* v) {
  ByteCodeBlock* b = op->bytecode;
  *v = b ? ByteCodeAccess::Exec(b) : 0.0f;
  if (b && b->fault_at >= 0) {
    ByteCodeFinishByTree(op);
    return false;
  }
  return true;
}
int* IntTarget(OperationScaned* op) { return op->tree_target->intPtr; }
float* FloatTarget(OperationScaned* op) { return op->tree_target->floatPtr; }

void intPtrOpBC(OperationScaned* op) {
  float v;
  if (BlockValue(op, &v)) *IntTarget(op) = ScriptFloatToInt(v);
}
void floatPtrOpBC(OperationScaned* op) {
  float v;
  if (BlockValue(op, &v)) *FloatTarget(op) = v;
}
void nonePtrOpBC(OperationScaned* op) {
  float v;
  if (BlockValue(op, &v)) op->owner->AffectationFloatN2(v, op->tree_target);
}

// Within 2^24 an int and a float holding an integer are exact in float, and
// so is their sum: the int sum is the truncated float sum.
inline bool Exact(uint32_t v) { return v + (1u << 24) <= (2u << 24); }
inline int32_t IntPlusFloat(int32_t t, float v) {
#if defined(__SSE__) || defined(__x86_64__)
  // The processor's truncation: the smallest int for NaN and out of range.
  int32_t iv = _mm_cvttss_si32(_mm_set_ss(v));
#else
  int32_t iv = ScriptFloatToInt(v);
#endif
  if (Exact(uint32_t(iv)) && float(iv) == v && Exact(uint32_t(t))) {
    uint32_t r = uint32_t(t) + uint32_t(iv);
    if (Exact(r)) return int32_t(r);
  }
  return ScriptFloatToInt(float(t) + v);
}

void intPtrOpPlusBC(OperationScaned* op) {
  float v;
  if (BlockValue(op, &v)) *IntTarget(op) = IntPlusFloat(*IntTarget(op), v);
}
void floatPtrOpPlusBC(OperationScaned* op) {
  float v;
  if (BlockValue(op, &v)) *FloatTarget(op) += v;
}
void nonePtrOpPlusBC(OperationScaned* op) {
  float v;
  if (BlockValue(op, &v)) op->owner->AffectationAddFloatN2(v, op->tree_target);
}
void intPtrOpMoinsBC(OperationScaned* op) {
  float v;
  if (BlockValue(op, &v)) *IntTarget(op) = IntPlusFloat(*IntTarget(op), -v);
}
void floatPtrOpMoinsBC(OperationScaned* op) {
  float v;
  if (BlockValue(op, &v)) *FloatTarget(op) -= v;
}
void nonePtrOpMoinsBC(OperationScaned* op) {
  float v;
  if (BlockValue(op, &v)) op->owner->AffectationAddFloatN2(-v, op->tree_target);
}

}  // namespace

bool ByteCodeIsCallFreeIntPlus(const OperationScaned* op) {
  const ByteCodeBlock* b = op->bytecode;
  return op->exec == intPtrOpPlusBC && b && !b->calls_ && op->tree_target && op->tree_target->intPtr;
}

bool ByteCodeIntPlusLoop(OperationScaned* op, int32_t* counter, const int32_t* bound, int32_t step, int32_t v) {
  ByteCodeBlock* b = op->bytecode;
  // Nothing the block runs moves the target, the steps or the temporaries.
  int32_t* const target = op->tree_target->intPtr;
  const ByteCodeInstruction* const code = b->code_array;
  const RunStep* const s = b->steps_;
  const int n = code && s ? b->step_count_ : 0;
  const float* const result = b->owner ? b->owner->float_temps : nullptr;
  const bool single = n == 1 && s->op == kFused;
  b->fault_at = -1;
  for (;;) {
    *counter = v;
    const int fault = single ? (s->run(code + s->at, s) ? -1 : s->at) : Run<false>(code, s, n);
    if (__builtin_expect(fault >= 0, 0)) {
      b->fault_at = fault;
      ByteCodeFinishByTree(op);
      return false;
    }
    *target = IntPlusFloat(*target, result ? result[0] : 0.0f);
    ScriptCheckStop();
    if (__builtin_expect(SCRIPT_RUNTIME_ERROR != nullptr, 0)) return false;
    v = int32_t(uint32_t(*counter) + uint32_t(step));
    if (v >= *bound) return true;
  }
}

namespace {

ScriptExecutor const kBlockExecutors[9] = {
    intPtrOpBC,     floatPtrOpBC,     nonePtrOpBC,     intPtrOpPlusBC,  floatPtrOpPlusBC,
    nonePtrOpPlusBC, intPtrOpMoinsBC, floatPtrOpMoinsBC, nonePtrOpMoinsBC,
};

}  // namespace

ScriptExecutor ByteCodeExecutor(int index) {
  if (index >= 17 && index < 26) return kBlockExecutors[index - 17];
  return array_fnops_tree[index >= 0 && index < SCRIPT_TREE_EXECUTORS ? index : 0];
}

uint8_t ByteCodeBlock::ExecBool() {
  fault_at = -1;
  if (SCRIPT_RUNTIME_ERROR) return 255;
  fault_at = Run<true>(code_array, steps_, code_array ? step_count_ : 0);
  if (fault_at >= 0) return 255;
  return owner && owner->bool_temps ? owner->bool_temps[0] : 0;
}

// ---- Generation from expression trees ----

namespace {

const char kMisspelled[] = "missspelling of definitions";
const char kTooComplex[] = "expression too complex...";
enum { kTemps = 128, kShl = 42, kShr = 43, kAnd = 30, kOr = 31, kEq = 32 };

bool IsIntLiteral(const OpNode* n) { return n->intPtr && n->intPtr == &n->index; }
bool IsFloatLiteral(const OpNode* n) { return n->floatPtr && n->floatPtr == &n->floatValue; }
bool Direct(const OpNode* n) { return n->intPtr || n->floatPtr; }

// The variable a node of the given kind names, or null.
Variable* NodeVariable(Fonction* f, int kind, int index) {
  switch (kind) {
    case 20: case 25: case 38: case 48: case 49:
      return f->vars && index >= 0 && index < f->nvars ? &f->vars[index] : nullptr;
    case 21: case 26: case 39: case 44: case 45:
      return f->globals && index >= 0 && index < f->nglobals ? &f->globals[index] : nullptr;
    case 23: case 28: case 41: case 52: case 53:
      return index >= 0 && index < MAX_PARAMETERS ? &f->params[index] : nullptr;
    default: return nullptr;
  }
}

const TranslationVars* ApiEntry(Fonction* f, int index) {
  if (!f->api || index < 0) return nullptr;
  for (int i = 0; i <= index; i++)
    if (f->api[i].kind == TR_END) return nullptr;
  return &f->api[index];
}

}  // namespace

float* ByteCodeBlock::FloatTemp() {
  int n = owner->n_float_temps++;
  if (n >= kTemps) {
    if (!too_complex_) AddDebug(kTooComplex, "");
    too_complex_ = true;
    n = kTemps - 1;
  }
  return &owner->float_temps[n];
}

int* ByteCodeBlock::IntTemp() {
  int n = owner->n_int_temps++;
  if (n >= kTemps) {
    if (!too_complex_) AddDebug(kTooComplex, "");
    too_complex_ = true;
    n = kTemps - 1;
  }
  return &owner->int_temps[n];
}

// The address of an int index: the node's own, else computed into the next
// int temporary (the counter is set back: the caller uses it at once).
void* ByteCodeBlock::IntIndex(OpNode* index) {
  if (index && index->intPtr) return index->intPtr;
  int16_t n = owner->n_int_temps;
  CodeIntNodeRecursEvalueSymbolicExpression(nullptr, index);
  owner->n_int_temps = n;
  return &owner->int_temps[n < kTemps ? n : kTemps - 1];
}

// Straight store of an addition or a product into an int target.
int ByteCodeBlock::StraightIntStore(OperationScaned* op, OpNode* node) {
  const int16_t n0 = owner->n_float_temps;
  const int base = node->kind == NODE_ADD ? BYTECODE_ADDIII : BYTECODE_MULIII;
  OpNode* l = node->left;
  OpNode* r = node->right;
  void* dst = op->tree_target->intPtr;
  auto value = [this](OpNode* n) -> void* {
    float* t = &owner->float_temps[owner->n_float_temps < kTemps ? owner->n_float_temps : kTemps - 1];
    CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, n);
    return t;
  };
  if (l->intPtr) {
    if (r->intPtr) {
      // Formed in float and truncated, as the assignment of any value.
      float* t = &owner->float_temps[n0 < kTemps ? n0 : kTemps - 1];
      CodeAddInstruction(base + 4, t, l->intPtr, static_cast<void*>(r->intPtr));
      CodeAddInstruction(BYTECODE_MOVIF, dst, t);
    } else {
      CodeAddInstruction(base + 1, dst, l->intPtr, r->floatPtr ? static_cast<void*>(r->floatPtr) : value(r));
    }
  } else if (l->floatPtr && r->intPtr) {
    CodeAddInstruction(base + 1, dst, r->intPtr, static_cast<void*>(l->floatPtr));
  } else if (l->floatPtr) {
    CodeAddInstruction(base + 3, dst, l->floatPtr, r->floatPtr ? static_cast<void*>(r->floatPtr) : value(r));
  } else {
    void* a = value(l);
    void* b = value(r);
    CodeAddInstruction(base + 3, dst, a, b);
  }
  owner->n_float_temps = int16_t(n0 + 1);
  return -1;
}

// Addition, product or quotient into the float target or a new temporary.
int ByteCodeBlock::Binary(OperationScaned* op, OpNode* node) {
  const int16_t n0 = owner->n_float_temps;
  const int k = node->kind;
  const int base = k == NODE_ADD ? BYTECODE_ADDIII : k == NODE_MUL ? BYTECODE_MULIII : BYTECODE_DIVIII;
  const int lit = k == NODE_ADD   ? BYTECODE_ADDLITERALFFF
                  : k == NODE_MUL ? BYTECODE_MULLITERALFFF
                                  : BYTECODE_DIVLITERALFFF;
  const bool commutes = k != NODE_DIV;
  const int FII = base + 4, FIF = base + 5, FFI = base + 6, FFF = base + 7;
  OpNode* l = node->left;
  OpNode* r = node->right;
  auto temp = [this](OpNode* n) -> void* {
    float* t = &owner->float_temps[owner->n_float_temps < kTemps ? owner->n_float_temps : kTemps - 1];
    CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, n);
    return t;
  };
  // Computed operands first, then the destination at the entry slot.
  void* lt = Direct(l) ? nullptr : temp(l);
  void* rt = nullptr;
  if (!Direct(r)) rt = temp(r);
  else if (lt && r->intPtr) rt = temp(r);  // computed L with an int R: both in temporaries
  owner->n_float_temps = n0;
  void* dst = op && op->tree_target && op->tree_target->floatPtr ? static_cast<void*>(op->tree_target->floatPtr)
                                                                 : static_cast<void*>(FloatTemp());
  if (l->intPtr) {
    if (r->intPtr) CodeAddInstruction(FII, dst, l->intPtr, static_cast<void*>(r->intPtr));
    else CodeAddInstruction(FIF, dst, l->intPtr, r->floatPtr ? static_cast<void*>(r->floatPtr) : rt);
  } else if (l->floatPtr) {
    if (r->intPtr) {
      if (commutes) CodeAddInstruction(FIF, dst, r->intPtr, static_cast<void*>(l->floatPtr));
      else CodeAddInstruction(FFI, dst, l->floatPtr, static_cast<void*>(r->intPtr));
    } else if (r->floatPtr && IsFloatLiteral(r)) {
      CodeAddInstruction(lit, dst, l->floatPtr, r->floatValue);
    } else if (r->floatPtr && IsFloatLiteral(l)) {
      if (commutes) CodeAddInstruction(lit, dst, r->floatPtr, l->floatValue);
      else CodeAddInstruction(FFF, dst, l->floatPtr, static_cast<void*>(r->floatPtr));
    } else if (r->floatPtr) {
      CodeAddInstruction(FFF, dst, l->floatPtr, static_cast<void*>(r->floatPtr));
    } else if (IsFloatLiteral(l) && commutes) {
      CodeAddInstruction(lit, dst, rt, l->floatValue);
    } else {
      CodeAddInstruction(FFF, dst, l->floatPtr, rt);
    }
  } else {
    if (r->floatPtr && IsFloatLiteral(r)) CodeAddInstruction(lit, dst, lt, r->floatValue);
    else if (r->floatPtr) CodeAddInstruction(FFF, dst, lt, static_cast<void*>(r->floatPtr));
    else CodeAddInstruction(FFF, dst, lt, rt);
  }
  owner->n_float_temps = int16_t(n0 + 1);
  return 1;
}

// Subtraction chain a - b - ... accumulated in place; the chain's last node
// subtracts or adds its right operand.
void ByteCodeBlock::SubChain(OpNode* node, bool as_int, void* acc) {
  auto step = [&](OpNode* x, bool add) {
    if (!x) {
      AddDebug(kMisspelled, "");
      return;
    }
    if (as_int) {
      int sub = add ? BYTECODE_ADDIII : BYTECODE_SUBIII;
      if (IsIntLiteral(x)) {
        CodeAddInstruction(add ? BYTECODE_ADDLITERALIII : BYTECODE_SUBLITERALIII, acc, acc, x->index);
      } else if (x->intPtr) {
        CodeAddInstruction(sub, acc, acc, static_cast<void*>(x->intPtr));
      } else {
        int16_t n = owner->n_int_temps;
        void* t = &owner->int_temps[n < kTemps ? n : kTemps - 1];
        CodeIntNodeRecursEvalueSymbolicExpression(nullptr, x);
        CodeAddInstruction(sub, acc, acc, t);
        owner->n_int_temps = n;
      }
      return;
    }
    FloatTerm(acc, acc, x, add);
  };
  OpNode* last = node;
  for (OpNode* p = node->sub; p; p = p->sub) {
    step(p->left, false);
    last = p;
  }
  step(last->right, last->kind == NODE_ADD);
}

// dst = acc + x or acc - x in float: a float literal in the instruction, a
// cell read in place, else x computed into the next float temporary.
void ByteCodeBlock::FloatTerm(void* dst, void* acc, OpNode* x, bool add) {
  const int base = add ? BYTECODE_ADDFFF : BYTECODE_SUBFFF;
  if (IsFloatLiteral(x)) {
    CodeAddInstruction(add ? BYTECODE_ADDLITERALFFF : BYTECODE_SUBLITERALFFF, dst, acc, x->floatValue);
  } else if (x->intPtr) {
    CodeAddInstruction(base - 1, dst, acc, static_cast<void*>(x->intPtr));  // FFI
  } else if (x->floatPtr) {
    CodeAddInstruction(base, dst, acc, static_cast<void*>(x->floatPtr));
  } else {
    int16_t n = owner->n_float_temps;
    void* t = &owner->float_temps[n < kTemps ? n : kTemps - 1];
    CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, x);
    CodeAddInstruction(base, dst, acc, t);
    owner->n_float_temps = n;
  }
}

// A sum whose right side is a sum again, added from the left term by term
// as the tree walk adds along the right side: past 2^24 each step rounds,
// so another grouping gives other ints. The running sum is in a new float
// temporary; the last step stores into a float target when there is one.
int ByteCodeBlock::SumChain(OperationScaned* op, OpNode* node) {
  const int16_t n0 = owner->n_float_temps;
  float* target = op && op->tree_target ? op->tree_target->floatPtr : nullptr;
  float* acc = FloatTemp();
  OpNode* l = node->left;
  OpNode* p = node->right;
  if (Direct(l) && p->left) {
    // A first term read in place is added to the second at once.
    OpNode* x = p->left;
    void* second = x->intPtr ? static_cast<void*>(x->intPtr) : static_cast<void*>(x->floatPtr);
    if (!second) {
      second = &owner->float_temps[owner->n_float_temps < kTemps ? owner->n_float_temps : kTemps - 1];
      CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, x);
    }
    void* first = l->intPtr ? static_cast<void*>(l->intPtr) : static_cast<void*>(l->floatPtr);
    CodeAddInstruction(BYTECODE_ADDFII + (l->floatPtr ? 2 : 0) + (x->intPtr ? 0 : 1), acc, first, second);
    p = p->right;
  } else {
    owner->n_float_temps = n0;
    CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, l);
  }
  bool stored = false;
  while (p) {
    owner->n_float_temps = int16_t(n0 + 1);
    const bool more = !Direct(p) && p->kind == NODE_ADD;
    OpNode* x = more ? p->left : p;
    if (!x) {
      AddDebug(kMisspelled, "");
      break;
    }
    stored = !more && target;
    FloatTerm(stored ? static_cast<void*>(target) : acc, acc, x, true);
    p = more ? p->right : nullptr;
  }
  if (target && !stored) CodeAddInstruction(BYTECODE_MOVFF, target, acc);
  owner->n_float_temps = int16_t(n0 + 1);
  return 1;
}

void ByteCodeBlock::CodeElementRead(int k, int leaf_index, void* d, void* index, const int (&ops)[5]) {
  Variable* v = NodeVariable(owner, k, leaf_index);
  const TranslationVars* e = (k == 22 || k == 40) ? ApiEntry(owner, leaf_index) : nullptr;
  switch (k) {
    case 20: case 21: CodeAddInstruction2(ops[0], d, v ? v->idata : nullptr, index, v); break;
    case 22: CodeAddInstruction(ops[0], d, e ? e->int_ptr : nullptr, index); break;
    case 23: CodeAddInstruction(ops[1], d, v ? &v->idata : nullptr, index)->record = v; break;
    case 38: case 39: CodeAddInstruction2(ops[2], d, v ? v->fdata : nullptr, index, v); break;
    case 40: CodeAddInstruction(ops[2], d, e ? e->float_ptr : nullptr, index); break;
    case 41: CodeAddInstruction(ops[3], d, v ? &v->fdata : nullptr, index)->record = v; break;
    case 25: case 26: CodeAddInstruction2(ops[4], d, v ? &v->text : nullptr, index, v)->record = v; break;
    default: CodeAddInstruction(ops[4], d, v ? &v->text : nullptr, index)->record = v; break;
  }
}


int ByteCodeBlock::CodeFloatNodeRecursEvalueSymbolicExpression(OperationScaned* op, OpNode* node) {
  if (!node) {
    AddDebug(kMisspelled, "");
    return 0;
  }
  if (!owner || !owner->float_temps || !owner->int_temps) return 0;
  const int16_t n0 = owner->n_float_temps;
  OpNode* target = op ? op->tree_target : nullptr;
  auto dest = [&]() -> float* { return target && target->floatPtr ? target->floatPtr : FloatTemp(); };
  if (node->intPtr) {
    CodeAddInstruction(IsIntLiteral(node) ? BYTECODE_MOVLITERALFI : BYTECODE_MOVFI, FloatTemp(), node->intPtr);
    return 1;
  }
  if (node->floatPtr) {
    CodeAddInstruction(IsFloatLiteral(node) ? BYTECODE_MOVLITERALFF : BYTECODE_MOVFF, FloatTemp(), node->floatPtr);
    return 1;
  }
  const int k = node->kind;
  switch (k) {
    case NODE_ADD: case NODE_MUL: case NODE_DIV:
      if (!node->left || !node->right) {
        if (!node->left) AddDebug(kMisspelled, "");
        if (!node->right) AddDebug(kMisspelled, "");
        return 0;
      }
      if (k == NODE_ADD && !Direct(node->right) && node->right->kind == NODE_ADD) return SumChain(op, node);
      if (k != NODE_DIV && target && target->intPtr) return StraightIntStore(op, node);
      return Binary(op, node);
    case NODE_SUB: {
      float* acc = FloatTemp();
      if (!node->left) AddDebug(kMisspelled, "");
      else if (node->left->intPtr)
        CodeAddInstruction(IsIntLiteral(node->left) ? BYTECODE_MOVLITERALFI : BYTECODE_MOVFI, acc, node->left->intPtr);
      else if (node->left->floatPtr)
        CodeAddInstruction(IsFloatLiteral(node->left) ? BYTECODE_MOVLITERALFF : BYTECODE_MOVFF, acc,
                           node->left->floatPtr);
      else {
        owner->n_float_temps = n0;
        CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, node->left);
      }
      owner->n_float_temps = int16_t(n0 + 1);
      SubChain(node, false, acc);
      owner->n_float_temps = int16_t(n0 + 1);
      if (target && target->floatPtr) CodeAddInstruction(BYTECODE_MOVFF, target->floatPtr, acc);
      return 1;
    }
    case NODE_MOD: case kShl: case kShr: {
      int* r = IntTemp();
      const int16_t i0 = owner->n_int_temps;
      float* a = &owner->float_temps[n0 < kTemps ? n0 : kTemps - 1];
      CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, node->left);
      float* b = &owner->float_temps[owner->n_float_temps < kTemps ? owner->n_float_temps : kTemps - 1];
      CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, node->right);
      int* ia = IntTemp();
      int* ib = IntTemp();
      CodeAddInstruction(BYTECODE_MOVIF, ia, a);
      CodeAddInstruction(BYTECODE_MOVIF, ib, b);
      owner->n_float_temps = n0;
      int opc = k == NODE_MOD ? BYTECODE_MODULO : k == kShl ? BYTECODE_SHL : BYTECODE_SHR;
      CodeAddInstruction(opc, r, ia, static_cast<void*>(ib));
      owner->n_int_temps = int16_t(i0 - 1);
      CodeAddInstruction(BYTECODE_MOVFI, dest(), r);
      owner->n_float_temps = int16_t(n0 + 1);
      return 1;
    }
    case NODE_CALL: {
      float* d = dest();
      CodeFloatCompileNodeParamsFonctions(d, owner, ScriptCallee(owner, node->index), node->sub);
      owner->n_float_temps = int16_t(n0 + 1);
      return 1;
    }
    case NODE_MATH: {
      float* d = dest();
      OpNode* a = node->sub;
      void* arg;
      if (!a) {
        AddDebug(kMisspelled, "");
        return 0;
      }
      if (a->intPtr) {
        arg = FloatTemp();
        CodeAddInstruction(BYTECODE_MOVFI, arg, a->intPtr);
      } else if (a->floatPtr) {
        arg = a->floatPtr;
      } else {
        arg = &owner->float_temps[owner->n_float_temps < kTemps ? owner->n_float_temps : kTemps - 1];
        CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, a);
      }
      int opc = -1;
      switch (node->text ? node->text[0] : 0) {
        case 'Q': opc = BYTECODE_COSQ; break;
        case 'R': opc = BYTECODE_SINQ; break;
        case 'S': opc = BYTECODE_TAN; break;
        case 'U': opc = BYTECODE_ABS; break;
        case 'W': opc = BYTECODE_SIN; break;
        case 'Y': opc = BYTECODE_SQRT; break;
        case 'Z': opc = BYTECODE_COS; break;
        case 'q': opc = BYTECODE_COSP; break;
        case 'r': opc = BYTECODE_SINP; break;
        default: break;
      }
      if (opc >= 0) CodeAddInstruction(opc, d, arg, 0);
      owner->n_float_temps = int16_t(n0 + 1);
      return 1;
    }
    case 20: case 21: case 22: case 23: case 25: case 26: case 28: case 38: case 39: case 40: case 41: {
      float* d = dest();
      void* index = IntIndex(node->sub);
      CodeElementRead(k, node->index, d, index,
                      {BYTECODE_FINT, BYTECODE_FINTP, BYTECODE_FFLOAT, BYTECODE_FFLOATP, BYTECODE_FSTRP});
      owner->n_float_temps = int16_t(n0 + 1);
      return 1;
    }
    case 44: case 45: case 48: case 49: case 52: case 53: {
      float* d = dest();
      Variable* v = NodeVariable(owner, k, node->index);
      bool is_float = k == 45 || k == 49 || k == 53;
      bool param = k >= 52;
      int field = 0, stride = 0;
      if (v && owner->structs && owner->nstructs && v->struct_type >= 0 && v->struct_type < *owner->nstructs) {
        const UDStructure& st = owner->structs[v->struct_type];
        if (st.offsets && node->field >= 0 && node->field < st.nfields) field = st.offsets[node->field];
        stride = st.size / 4;
      }
      void* storage = v ? (is_float ? static_cast<void*>(v->fdata) : static_cast<void*>(v->idata)) : nullptr;
      void* record = v ? (is_float ? static_cast<void*>(&v->fdata) : static_cast<void*>(&v->idata)) : nullptr;
      if (!node->sub) {
        int opc = (param ? BYTECODE_FNSINTPTRZ : BYTECODE_FNSINTZ) + (is_float ? 1 : 0);
        CodeAddInstructionStruct(opc, d, param ? record : storage, field);
      } else {
        int* index = static_cast<int*>(IntIndex(node->sub));
        int opc = (param ? BYTECODE_FNSINTPTR : BYTECODE_FNSINT) + (is_float ? 1 : 0);
        ByteCodeInstruction* in =
            CodeAddInstructionStruct(opc, d, param ? record : storage, field, index, stride, param ? nullptr : v);
        if (param) in->record = v;
      }
      owner->n_float_temps = int16_t(n0 + 1);
      return 1;
    }
    default: return 1;  // nothing for other kinds
  }
}

int ByteCodeBlock::CodeIntNodeRecursEvalueSymbolicExpression(OperationScaned*, OpNode* node) {
  if (!node) {
    AddDebug(kMisspelled, "");
    return 0;
  }
  if (!owner || !owner->float_temps || !owner->int_temps) return 0;
  const int16_t i0 = owner->n_int_temps;
  if (node->intPtr) {
    CodeAddInstruction(IsIntLiteral(node) ? BYTECODE_MOVLITERALII : BYTECODE_MOVII, IntTemp(), node->intPtr);
    return 1;
  }
  if (node->floatPtr) {
    CodeAddInstruction(IsFloatLiteral(node) ? BYTECODE_MOVLITERALIF : BYTECODE_MOVIF, IntTemp(), node->floatPtr);
    return 1;
  }
  const int k = node->kind;
  // A float operand is truncated first, as int arithmetic reads it.
  auto operand = [this](OpNode* n) -> void* {
    if (n->intPtr) return n->intPtr;
    int16_t at = owner->n_int_temps;
    CodeIntNodeRecursEvalueSymbolicExpression(nullptr, n);
    return &owner->int_temps[at < kTemps ? at : kTemps - 1];
  };
  switch (k) {
    case NODE_ADD: case NODE_MUL: case NODE_DIV: {
      if (!node->left || !node->right) {
        if (!node->left) AddDebug(kMisspelled, "");
        if (!node->right) AddDebug(kMisspelled, "");
        return 0;
      }
      int base = k == NODE_ADD ? BYTECODE_ADDIII : k == NODE_MUL ? BYTECODE_MULIII : BYTECODE_DIVIII;
      int lit = k == NODE_ADD   ? BYTECODE_ADDLITERALIII
                : k == NODE_MUL ? BYTECODE_MULLITERALIII
                                : BYTECODE_DIVLITERALIII;
      OpNode* l = node->left;
      OpNode* r = node->right;
      void* a = operand(l);
      if (!Direct(l) && IsIntLiteral(r)) {
        owner->n_int_temps = i0;
        CodeAddInstruction(lit, IntTemp(), a, r->index);
        return 1;
      }
      void* b = operand(r);
      owner->n_int_temps = i0;
      CodeAddInstruction(base, IntTemp(), a, b);
      return 1;
    }
    case NODE_SUB: {
      int* acc = IntTemp();
      if (!node->left) {
        AddDebug(kMisspelled, "");
      } else if (Direct(node->left)) {
        OpNode* l = node->left;
        int opc = l->intPtr ? (IsIntLiteral(l) ? BYTECODE_MOVLITERALII : BYTECODE_MOVII)
                            : (IsFloatLiteral(l) ? BYTECODE_MOVLITERALIF : BYTECODE_MOVIF);
        CodeAddInstruction(opc, acc, l->intPtr ? static_cast<void*>(l->intPtr) : static_cast<void*>(l->floatPtr));
      } else {
        owner->n_int_temps = i0;
        CodeIntNodeRecursEvalueSymbolicExpression(nullptr, node->left);
      }
      owner->n_int_temps = int16_t(i0 + 1);
      SubChain(node, true, acc);
      owner->n_int_temps = int16_t(i0 + 1);
      return 1;
    }
    case NODE_MOD: case kShl: case kShr: {
      int* r = IntTemp();
      int* a = &owner->int_temps[(i0 + 1) < kTemps ? i0 + 1 : kTemps - 1];
      CodeIntNodeRecursEvalueSymbolicExpression(nullptr, node->left);
      int* b = &owner->int_temps[owner->n_int_temps < kTemps ? owner->n_int_temps : kTemps - 1];
      CodeIntNodeRecursEvalueSymbolicExpression(nullptr, node->right);
      int opc = k == NODE_MOD ? BYTECODE_MODULO : k == kShl ? BYTECODE_SHL : BYTECODE_SHR;
      CodeAddInstruction(opc, r, a, static_cast<void*>(b));
      owner->n_int_temps = int16_t(i0 + 1);
      return 1;
    }
    case NODE_CALL: {
      int* d = IntTemp();
      CodeIntCompileNodeParamsFonctions(d, owner, ScriptCallee(owner, node->index), node->sub);
      owner->n_int_temps = int16_t(i0 + 1);
      return 1;
    }
    case 20: case 21: case 22: case 23: case 25: case 26: case 28: case 38: case 39: case 40: case 41: {
      void* index = IntIndex(node->sub);
      int* d = IntTemp();
      CodeElementRead(k, node->index, d, index,
                      {BYTECODE_IINT, BYTECODE_IINTP, BYTECODE_IFLOAT, BYTECODE_IFLOATP, BYTECODE_ISTRP});
      return 1;
    }
    case 44: case 45: case 48: case 49: case 52: case 53: {
      Variable* v = NodeVariable(owner, k, node->index);
      bool is_float = k == 45 || k == 49 || k == 53;
      bool param = k >= 52;
      int field = 0, stride = 0;
      if (v && owner->structs && owner->nstructs && v->struct_type >= 0 && v->struct_type < *owner->nstructs) {
        const UDStructure& st = owner->structs[v->struct_type];
        if (st.offsets && node->field >= 0 && node->field < st.nfields) field = st.offsets[node->field];
        stride = st.size / 4;
      }
      void* storage = v ? (is_float ? static_cast<void*>(v->fdata) : static_cast<void*>(v->idata)) : nullptr;
      void* record = v ? (is_float ? static_cast<void*>(&v->fdata) : static_cast<void*>(&v->idata)) : nullptr;
      int* index = node->sub ? static_cast<int*>(IntIndex(node->sub)) : nullptr;
      int* d = IntTemp();
      if (!node->sub) {
        CodeAddInstructionStruct((param ? BYTECODE_INSINTPTRZ : BYTECODE_INSINTZ) + (is_float ? 1 : 0), d,
                                 param ? record : storage, field);
      } else {
        ByteCodeInstruction* in =
            CodeAddInstructionStruct((param ? BYTECODE_INSINTPTR : BYTECODE_INSINT) + (is_float ? 1 : 0), d,
                                     param ? record : storage, field, index, stride, param ? nullptr : v);
        if (param) in->record = v;
      }
      return 1;
    }
    default: return 1;
  }
}

int ByteCodeBlock::CodeOpGenFloatNodeRecursEvalueSymbolicExpression(OperationScaned* op, OpNode* value) {
  if (!value) {
    AddDebug(kMisspelled, "");
    return 0;
  }
  OpNode* t = op ? op->tree_target : nullptr;
  if (!t || (!t->intPtr && !t->floatPtr)) return CodeFloatNodeRecursEvalueSymbolicExpression(op, value) != 0;
  if (t->intPtr) {
    if (IsIntLiteral(value) && value->index >= -(1 << 24) && value->index <= (1 << 24)) {
      CodeAddInstruction(BYTECODE_MOVLITERALII, t->intPtr, value->intPtr);
    } else if (value->intPtr) {
      // An int assigned goes through float, as the assignment of any value.
      float* at = &owner->float_temps[owner->n_float_temps < kTemps ? owner->n_float_temps : kTemps - 1];
      CodeAddInstruction(IsIntLiteral(value) ? BYTECODE_MOVLITERALFI : BYTECODE_MOVFI, at, value->intPtr);
      CodeAddInstruction(BYTECODE_MOVIF, t->intPtr, at);
    } else if (value->floatPtr) {
      CodeAddInstruction(IsFloatLiteral(value) ? BYTECODE_MOVLITERALIF : BYTECODE_MOVIF, t->intPtr, value->floatPtr);
    } else {
      int16_t n0 = owner->n_float_temps;
      float* at = &owner->float_temps[n0 < kTemps ? n0 : kTemps - 1];
      if (CodeFloatNodeRecursEvalueSymbolicExpression(op, value) != -1)
        CodeAddInstruction(BYTECODE_MOVIF, t->intPtr, at);
    }
    return 1;
  }
  if (value->intPtr) {
    CodeAddInstruction(IsIntLiteral(value) ? BYTECODE_MOVLITERALFI : BYTECODE_MOVFI, t->floatPtr, value->intPtr);
  } else if (value->floatPtr) {
    CodeAddInstruction(IsFloatLiteral(value) ? BYTECODE_MOVLITERALFF : BYTECODE_MOVFF, t->floatPtr, value->floatPtr);
  } else {
    CodeFloatNodeRecursEvalueSymbolicExpression(op, value);
  }
  return 1;
}

int ByteCodeBlock::CodeOpTreeBoolean(OpNode* node) {
  if (!node) {
    AddDebug(kMisspelled, "");
    return 0;
  }
  if (!owner || !owner->bool_temps || !owner->float_temps) return 0;
  const int16_t n = owner->n_bool_temps;
  const int16_t f0 = owner->n_float_temps;
  uint8_t* slot = &owner->bool_temps[n < kTemps ? n : kTemps - 1];
  if (n >= kTemps && !too_complex_) {
    AddDebug(kTooComplex, "");
    too_complex_ = true;
  }
  const int k = node->kind;
  if (k == kAnd || k == kOr) {
    CodeOpTreeBoolean(node->left);
    owner->n_bool_temps = int16_t(n + 1);
    CodeOpTreeBoolean(node->right);
    uint8_t* other = &owner->bool_temps[n + 1 < kTemps ? n + 1 : kTemps - 1];
    CodeAddInstruction(k == kAnd ? BYTECODE_AND : BYTECODE_OR, slot, slot, static_cast<void*>(other));
  } else if (k >= kEq && k <= kEq + 5) {
    // == >= <= > < != in node order; the instruction families run
    // EQUAL NOTEQUAL SUPEQUAL INFEQUAL SUP INF.
    static const int kOrder[6] = {0, 2, 3, 4, 5, 1};
    const int which = kOrder[k - kEq];
    OpNode* l = node->left;
    OpNode* r = node->right;
    if (!l || !r) {
      if (!l) AddDebug(kMisspelled, "");
      if (!r) AddDebug(kMisspelled, "");
      return 0;
    }
    if (l->intPtr && r->intPtr) {
      if (IsIntLiteral(r))
        CodeAddInstruction(BYTECODE_EQUALIIN + which, slot, l->intPtr, static_cast<void*>(r->intPtr));
      else CodeAddInstruction(BYTECODE_EQUALII + which, slot, l->intPtr, static_cast<void*>(r->intPtr));
    } else {
      float* a = FloatTemp();
      owner->n_float_temps--;
      CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, l);
      float* b = &owner->float_temps[owner->n_float_temps < kTemps ? owner->n_float_temps : kTemps - 1];
      CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, r);
      CodeAddInstruction(BYTECODE_EQUAL + which, slot, a, static_cast<void*>(b));
    }
  } else {
    return 1;  // nothing for other kinds
  }
  owner->n_bool_temps = int16_t(n + 1);
  owner->n_float_temps = f0;
  return 1;
}

Variable* ByteCodeBlock::BasicFloatCompileNodeParamsFonctions(Fonction* caller, Fonction* callee, OpNode* args) {
  if (!callee) return nullptr;
  // A built-in's in records of this call site, not the callee's own: code of
  // two functions calling one built-in may run on two threads at once. A
  // script function's in its parameters, which its walk reads.
  Variable* params = callee->builtin && owner ? owner->CallSite(callee)->params : callee->params;
  if (!owner) return params;
  const int16_t n0 = owner->n_float_temps;
  int i = 0;
  for (OpNode* a = args; a && i < callee->nparams && i < MAX_PARAMETERS; a = a->sub, i++) {
    Variable& p = params[i];
    OpNode* v = a->right;
    if (p.type == VAR_INT || p.type == VAR_FLOAT) {
      if (!v) {
        AddDebug(kMisspelled, "");
        continue;
      }
      bool to_int = p.type == VAR_INT;
      void* dst = to_int ? static_cast<void*>(&p.ival) : static_cast<void*>(&p.fval);
      if (v->intPtr) {
        CodeAddInstruction(to_int ? (IsIntLiteral(v) ? BYTECODE_MOVLITERALII : BYTECODE_MOVII)
                                  : (IsIntLiteral(v) ? BYTECODE_MOVLITERALFI : BYTECODE_MOVFI),
                           dst, v->intPtr);
      } else if (v->floatPtr) {
        CodeAddInstruction(to_int ? (IsFloatLiteral(v) ? BYTECODE_MOVLITERALIF : BYTECODE_MOVIF)
                                  : (IsFloatLiteral(v) ? BYTECODE_MOVLITERALFF : BYTECODE_MOVFF),
                           dst, v->floatPtr);
      } else {
        float* t = &owner->float_temps[owner->n_float_temps < kTemps ? owner->n_float_temps : kTemps - 1];
        CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, v);
        CodeAddInstruction(to_int ? BYTECODE_MOVIF : BYTECODE_MOVFF, dst, t);
      }
    } else if (p.type == VAR_STRUCT && caller) {
      const char* t = a->text;
      if (t && (t[0] == 'G' || t[0] == 'V') && t[1] && !t[2]) {
        int index = (unsigned char)t[1] - 128;
        Variable* table = t[0] == 'G' ? caller->globals : caller->vars;
        int count = t[0] == 'G' ? caller->nglobals : caller->nvars;
        if (table && index >= 0 && index < count) {
          Variable& src = table[index];
          CodeAddInstruction(BYTECODE_PTRPTR, &p.fdata, &src.fdata, nullptr);
          CodeAddInstruction(BYTECODE_PTRPTR, &p.idata, &src.idata, nullptr);
          CodeAddInstruction(BYTECODE_PTRINT, &p.type, &src.type, nullptr);
          CodeAddInstruction(BYTECODE_PTRINT, &p.struct_type, &src.struct_type, nullptr);
          // The byte count too: a built-in reads no further than it.
          CodeAddInstruction(BYTECODE_PTRINT, &p.size, &src.size, nullptr);
        }
      }
    }
    owner->n_float_temps = n0;
  }
  owner->n_float_temps = n0;
  return params;
}

// form: 0 float result, 1 int result, 2 no result.
void ByteCodeBlock::CallInstruction(void* dst, Fonction* callee, Variable* args, int form) {
  if (callee->call_int) {
    int opc = form == 0 ? BYTECODE_FLOATFUNCTIONINT : form == 1 ? BYTECODE_INTFUNCTIONINT : BYTECODE_VOIDFUNCTIONINT;
    CodeAddInstructionFunction(opc, dst, callee->call_int, args)->name = callee->name;
  } else if (callee->call_float) {
    int opc =
        form == 0 ? BYTECODE_FLOATFUNCTIONFLOAT : form == 1 ? BYTECODE_INTFUNCTIONFLOAT : BYTECODE_VOIDFUNCTIONFLOAT;
    CodeAddInstructionFunction(opc, dst, callee->call_float, args)->name = callee->name;
  }
}

int ByteCodeBlock::CodeFloatCompileNodeParamsFonctions(float* result, Fonction* caller, Fonction* callee,
                                                       OpNode* args) {
  if (!callee) return 0;
  Variable* params = BasicFloatCompileNodeParamsFonctions(caller, callee, args);
  CallInstruction(result, callee, params, 0);
  return 0;
}

int ByteCodeBlock::CodeIntCompileNodeParamsFonctions(int* result, Fonction* caller, Fonction* callee, OpNode* args) {
  if (!callee) return 0;
  Variable* params = BasicFloatCompileNodeParamsFonctions(caller, callee, args);
  CallInstruction(result, callee, params, 1);
  return 0;
}

int ByteCodeBlock::CodeVoidCompileNodeParamsFonctions(Fonction* caller, Fonction* callee, OpNode* args) {
  if (!callee) return 0;
  Variable* params = BasicFloatCompileNodeParamsFonctions(caller, callee, args);
  CallInstruction(nullptr, callee, params, 2);
  return 0;
}

int ByteCodeBlock::AccessStore(Fonction* fn, OperationScaned* op, int mode, Variable* target) {
  if (!fn || !op || !op->tree_target || !fn->int_temps || !fn->float_temps) return 1;
  OpNode* t = op->tree_target;
  OpNode* v = op->tree;
  OpNode* ix = t->sub;
  void* index;
  if (ix && ix->intPtr) {
    index = ix->intPtr;
  } else if (ix && ix->floatPtr) {
    index = &fn->int_temps[0];
    CodeAddInstruction(BYTECODE_MOVIF, index, ix->floatPtr);
  } else {
    if (op->bytecode2) Add(op->bytecode2);
    index = &fn->int_temps[0];
  }
  bool int_value = v && v->intPtr;
  void* value = int_value ? static_cast<void*>(v->intPtr)
                : v && v->floatPtr ? static_cast<void*>(v->floatPtr)
                                   : static_cast<void*>(&fn->float_temps[0]);
  const int m = mode < 0 || mode > 2 ? 0 : mode;
  const int dif = int_value ? 0 : 1;
  int opc;
  switch (t->kind) {
    case 20: case 21: case 22: opc = BYTECODE_STOREINTDII + 4 * m + dif; break;
    case 38: case 39: case 40: opc = BYTECODE_STOREFLOATDII + 4 * m + dif; break;
    case 23: opc = BYTECODE_STOREINTDIIPTR + 6 * m + dif; break;
    case 41: opc = BYTECODE_STOREFLOATDIIPTR + 6 * m + dif; break;
    case 25: case 26: case 28: opc = BYTECODE_STORECHARDIIPTR + 6 * m + dif; break;
    default: return 1;
  }
  // The non-pointer forms read the storage from the recorded pointer now.
  ByteCodeInstruction* in = CodeAddInstruction2(opc, op->target_address, index, value, target);
  // Parameters and texts are checked against their record when the code runs.
  if (t->kind == 23 || t->kind == 41 || t->kind == 25 || t->kind == 26 || t->kind == 28)
    in->record = NodeVariable(fn, t->kind, t->index);
  return 1;
}
