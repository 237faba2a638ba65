// Byte code: the opcode table, block building and finishing, and the
// interpreter over small hand-built blocks (arithmetic, conditions, checked
// array and structure accesses, calls, faults).
#include "script/bytecode.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/scriptlog.h"

namespace {

const char kBounds[] = "Indices are overpassing array boundary.";
const char kPointer[] = "Pointer is invalid.";

// ---- Opcode table ----

// The names as the instruction-set families list them, in opcode order.
std::vector<std::string> FamilyNames() {
  std::vector<std::string> n;
  auto add = [&n](std::initializer_list<const char*> words) {
    for (const char* w : words) n.push_back(std::string("BYTECODE_") + w);
  };
  auto cross = [&n](const char* stem, std::initializer_list<const char*> tails, const char* end = "") {
    for (const char* t : tails) n.push_back(std::string("BYTECODE_") + stem + t + end);
  };
  add({"MOVII", "MOVIF", "MOVFI", "MOVFF"});
  for (const char* op : {"MUL", "ADD", "DIV", "SUB"})
    cross(op, {"III", "IIF", "IFI", "IFF", "FII", "FIF", "FFI", "FFF"});
  add({"SHR", "SHL", "SIN", "SINP", "SINQ", "COS", "COSP", "COSQ", "TAN", "SQRT", "ABS", "MODULO"});
  add({"FSTR", "FINT", "FFLOAT", "ISTR", "IINT", "IFLOAT", "FSTRP", "FINTP", "FFLOATP", "ISTRP", "IINTP", "IFLOATP"});
  for (const char* op : {"STORE", "ADD", "SUB"}) {
    cross((std::string(op) + "INT").c_str(), {"DII", "DIF"});
    cross((std::string(op) + "FLOAT").c_str(), {"DII", "DIF"});
  }
  add({"MOVLITERALII", "MOVLITERALIF", "MOVLITERALFI", "MOVLITERALFF"});
  for (const char* op : {"STORE", "ADD", "SUB"})
    for (const char* t : {"CHAR", "INT", "FLOAT"}) cross((std::string(op) + t).c_str(), {"DII", "DIF"}, "PTR");
  add({"INTFUNCTIONINT", "INTFUNCTIONFLOAT", "FLOATFUNCTIONINT", "FLOATFUNCTIONFLOAT", "VOIDFUNCTIONINT",
       "VOIDFUNCTIONFLOAT", "PTRPTR", "PTRINT", "AND", "OR"});
  for (const char* t : {"", "II", "IIN"}) cross("", {"EQUAL", "NOTEQUAL", "SUPEQUAL", "INFEQUAL", "SUP", "INF"}, t);
  for (const char* t : {"FFF", "III"}) cross("", {"MULLITERAL", "DIVLITERAL", "ADDLITERAL", "SUBLITERAL"}, t);
  add({"FNSINTZ", "FNSFLOATZ", "INSINTZ", "INSFLOATZ", "FNSINTPTRZ", "FNSFLOATPTRZ", "INSINTPTRZ", "INSFLOATPTRZ"});
  for (const char* t : {"", "OFS", "OFS1", "OFS2", "OFS3"}) {
    cross("", {"STOREINTSTRUCTF", "STOREFLOATSTRUCTF", "ADDINTSTRUCTF", "ADDFLOATSTRUCTF", "SUBINTSTRUCTF",
               "SUBFLOATSTRUCTF", "FNSINT", "FNSFLOAT", "INSINT", "INSFLOAT", "FNSINTPTR", "FNSFLOATPTR", "INSINTPTR",
               "INSFLOATPTR"},
          t);
  }
  add({"OFFSET0", "OFFSET1", "OFFSET2", "OFFSET3"});
  n.push_back("BLUB");
  return n;
}

TEST(ByteCodeTable, NumbersAndNamesFollowTheFamilies) {
  std::vector<std::string> want = FamilyNames();
  ASSERT_EQ(want.size(), size_t(BYTECODE_COUNT));
  for (int i = 0; i < BYTECODE_COUNT; i++) EXPECT_EQ(want[i], INSTBYTECODE[i]) << "opcode " << i;
  // Opcodes by number as the full list gives them, and each enumerator's
  // name is its entry.
  struct Row {
    int opcode;
    int number;
    const char* name;
  };
#define ROW(op, n) {op, n, #op}
  const Row rows[] = {
      ROW(BYTECODE_MOVII, 0),           ROW(BYTECODE_MULIII, 4),          ROW(BYTECODE_ADDFFF, 19),
      ROW(BYTECODE_DIVIII, 20),         ROW(BYTECODE_DIVFII, 24),         ROW(BYTECODE_SUBFFF, 35),
      ROW(BYTECODE_SHR, 36),            ROW(BYTECODE_SQRT, 45),           ROW(BYTECODE_MODULO, 47),
      ROW(BYTECODE_IFLOATP, 59),        ROW(BYTECODE_STOREINTDII, 60),    ROW(BYTECODE_SUBFLOATDIF, 71),
      ROW(BYTECODE_MOVLITERALFF, 75),   ROW(BYTECODE_STORECHARDIIPTR, 76), ROW(BYTECODE_SUBFLOATDIFPTR, 93),
      ROW(BYTECODE_VOIDFUNCTIONFLOAT, 99), ROW(BYTECODE_PTRINT, 101),    ROW(BYTECODE_INF, 109),
      ROW(BYTECODE_INFIIN, 121),        ROW(BYTECODE_SUBLITERALIII, 129), ROW(BYTECODE_INSFLOATPTRZ, 137),
      ROW(BYTECODE_STOREINTSTRUCTF, 138), ROW(BYTECODE_INSFLOATPTR, 151), ROW(BYTECODE_STOREINTSTRUCTFOFS, 152),
      ROW(BYTECODE_INSFLOATPTROFS, 165), ROW(BYTECODE_FNSINTOFS1, 172),   ROW(BYTECODE_SUBINTSTRUCTFOFS2, 184),
      ROW(BYTECODE_INSFLOATPTROFS3, 207), ROW(BYTECODE_OFFSET0, 208),     ROW(BYTECODE_OFFSET3, 211),
  };
#undef ROW
  for (const Row& r : rows) {
    EXPECT_EQ(r.opcode, r.number) << r.name;
    EXPECT_STREQ(INSTBYTECODE[r.number], r.name);
  }
  EXPECT_EQ(BYTECODE_BLUB, 212);
  EXPECT_STREQ(INSTBYTECODE[212], "BLUB");
  // Structure instruction n's form with register k is n + 14 (k + 1).
  for (int n = BYTECODE_STOREINTSTRUCTF; n <= BYTECODE_INSFLOATPTR; n++) {
    for (int k = 0; k < 4; k++) {
      std::string ofs = std::string(INSTBYTECODE[n]) + "OFS" + (k ? std::to_string(k) : "");
      EXPECT_EQ(ofs, INSTBYTECODE[n + bytecode_addstructflag * (k + 1)]);
    }
  }
}

// ---- Building ----

TEST(ByteCodeBuild, FreshInstructionsAndBoundsFromVariables) {
  ByteCodeBlock b;
  ByteCodeInstruction* fresh = b.CodeAddInstructionOffset(BYTECODE_BLUB, nullptr, 0);
  EXPECT_EQ(fresh->opcode, 212);
  EXPECT_EQ(fresh->bound, 1073741824);
  EXPECT_EQ(fresh->dst, nullptr);
  struct Case {
    int size, dim2, bound;
  } cases[] = {{-1, 0, 1073741824}, {4, 0, 4}, {4, 1, 4}, {4, 3, 12}, {0, 0, 0}};
  for (const Case& c : cases) {
    Variable v;
    v.size = c.size;
    v.dim2 = c.dim2;
    int i = 0;
    EXPECT_EQ(b.CodeAddInstruction2(BYTECODE_FINT, nullptr, nullptr, &i, &v)->bound, c.bound)
        << c.size << "x" << c.dim2;
    EXPECT_EQ(b.CodeAddInstructionPtr(BYTECODE_FINTP, nullptr, nullptr, &i, &v)->bound, c.bound);
    EXPECT_EQ(b.CodeAddInstruction2(BYTECODE_MOVLITERALII, nullptr, nullptr, 1, &v)->bound, c.bound);
  }
  EXPECT_EQ(b.CodeAddInstruction2(BYTECODE_FINT, nullptr, nullptr, nullptr, nullptr)->bound, 1073741824);
  EXPECT_EQ(b.count, 17);
}

TEST(ByteCodeBuild, FormsCaptureLiteralsAndStorage) {
  ByteCodeBlock b;
  int32_t storage[2] = {0, 0};
  int32_t* idata = storage;
  int index = 0, value = 0, seven = 7;
  float half = 0.5f;
  // Local array stores address the storage current at generation.
  ByteCodeInstruction* st = b.CodeAddInstruction(BYTECODE_STOREINTDII, &idata, &index, &value);
  EXPECT_EQ(st->dst, storage);
  EXPECT_EQ(st->src, &index);
  EXPECT_EQ(st->src2, &value);
  // Stores through a pointer keep the pointer's address.
  EXPECT_EQ(b.CodeAddInstruction(BYTECODE_STOREINTDIIPTR, &idata, &index, &value)->dst, &idata);
  EXPECT_EQ(b.CodeAddInstruction(BYTECODE_SUPIIN, nullptr, &index, &seven)->literal.i, 7);
  EXPECT_EQ(b.CodeAddInstruction(BYTECODE_MOVLITERALII, nullptr, &seven)->literal.i, 7);
  EXPECT_EQ(b.CodeAddInstruction(BYTECODE_MOVLITERALFF, nullptr, &half)->literal.f, 0.5f);
  EXPECT_EQ(b.CodeAddInstruction(BYTECODE_MOVII, nullptr, &seven)->literal.i, 0);
  EXPECT_EQ(b.CodeAddInstruction(BYTECODE_ADDLITERALFFF, nullptr, nullptr, 2.5f)->literal.f, 2.5f);
  ByteCodeInstruction* s = b.CodeAddInstructionStruct(BYTECODE_FNSINTZ, nullptr, storage, 3);
  EXPECT_EQ(s->field, 3);
  EXPECT_EQ(s->stride, 0);
  EXPECT_EQ(s->src2, nullptr);
}

TEST(ByteCodeBuild, AddCopiesAndSetFinishes) {
  ByteCodeBlock a, b, empty;
  a.CodeAddInstruction(BYTECODE_MOVLITERALII, nullptr, nullptr, 1);
  b.CodeAddInstruction(BYTECODE_MOVLITERALII, nullptr, nullptr, 2);
  b.CodeAddInstruction(BYTECODE_MOVLITERALII, nullptr, nullptr, 3);
  a.Add(&b);
  a.Add(&empty);
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(b.count, 2);  // the other block keeps its list
  EXPECT_EQ(a.code_array, nullptr);
  a.Set();
  ASSERT_NE(a.code_array, nullptr);
  ASSERT_EQ(a.code_count, 3);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.first, nullptr);
  for (int i = 0; i < 3; i++) EXPECT_EQ(a.code_array[i].literal.i, i + 1);
  // A second Set keeps the first array and drops what came in between.
  a.CodeAddInstruction(BYTECODE_MOVLITERALII, nullptr, nullptr, 4);
  a.Set();
  EXPECT_EQ(a.code_count, 3);
  EXPECT_EQ(a.count, 0);
  empty.Set();
  EXPECT_NE(empty.code_array, nullptr);
  EXPECT_EQ(empty.code_count, 0);
}

TEST(ByteCodeBuild, StructureFormsPickTheHighestMatchingRegister) {
  int index = 0, other = 0;
  bytecode_offset_structndx[1] = &index;
  bytecode_offset_structsize[1] = 3;
  bytecode_offset_structndx[3] = &index;
  bytecode_offset_structsize[3] = 3;
  bytecode_offset_structndx[0] = &other;
  bytecode_offset_structsize[0] = 3;
  Variable v;
  v.init_len = 5;
  ByteCodeBlock b;
  ByteCodeInstruction* r3 = b.CodeAddInstructionStruct(BYTECODE_FNSFLOAT, nullptr, nullptr, 1, &index, 3, &v);
  EXPECT_EQ(r3->opcode, BYTECODE_FNSFLOATOFS3);
  EXPECT_EQ(r3->src2, &bytecode_offset[3]);
  EXPECT_EQ(r3->bound, 5);
  EXPECT_EQ(r3->field, 1);
  EXPECT_EQ(r3->stride, 3);
  EXPECT_EQ(b.CodeAddInstructionStruct(BYTECODE_STOREINTSTRUCTF, nullptr, nullptr, &other, 3, nullptr)->opcode,
            BYTECODE_STOREINTSTRUCTFOFS);
  // Another stride, or an opcode without cached forms, stays as it is.
  ByteCodeInstruction* plain = b.CodeAddInstructionStruct(BYTECODE_FNSFLOAT, nullptr, nullptr, 1, &index, 4, nullptr);
  EXPECT_EQ(plain->opcode, BYTECODE_FNSFLOAT);
  EXPECT_EQ(plain->src2, &index);
  EXPECT_EQ(plain->bound, 1073741824);
  EXPECT_EQ(b.CodeAddInstructionStruct(BYTECODE_INSFLOATPTRZ, nullptr, nullptr, 0, &index, 3, nullptr)->opcode,
            BYTECODE_INSFLOATPTRZ);
  for (int k = 0; k < 4; k++) {
    bytecode_offset_structndx[k] = nullptr;
    bytecode_offset_structsize[k] = 0;
  }
}

// ---- Interpreter ----

class ByteCodeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(btemps, 0, sizeof btemps);
    memset(itemps, 0, sizeof itemps);
    memset(ftemps, 0, sizeof ftemps);
    fn.bool_temps = btemps;
    fn.int_temps = itemps;
    fn.float_temps = ftemps;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
  }
  void TearDown() override {
    fn.bool_temps = nullptr;
    fn.int_temps = nullptr;
    fn.float_temps = nullptr;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
    SCRIPT_RUNTIME_ERROR_FN_CALLED = nullptr;
  }

  Fonction fn;
  uint8_t btemps[128];
  int32_t itemps[128];
  float ftemps[128];
};

// A value of either type, written into a slot.
struct V {
  bool is_float;
  int32_t i;
  float f;
};
V Int(int32_t i) { return {false, i, 0}; }
V Flt(float f) { return {true, 0, f}; }
void Put(void* at, const V& v) {
  if (v.is_float) memcpy(at, &v.f, 4);
  else memcpy(at, &v.i, 4);
}

TEST_F(ByteCodeRun, ArithmeticConvertsWrapsAndDividesSafely) {
  const float inf = INFINITY;
  struct Case {
    int opcode;
    V a, b, want;
    const char* error = nullptr;
  } cases[] = {
      {BYTECODE_MOVIF, Flt(2.9f), Int(0), Int(2)},
      {BYTECODE_MOVIF, Flt(-2.9f), Int(0), Int(-2)},
      {BYTECODE_MOVIF, Flt(NAN), Int(0), Int(INT_MIN)},
      {BYTECODE_MOVIF, Flt(3e9f), Int(0), Int(INT_MIN)},
      {BYTECODE_MOVFI, Int(-5), Int(0), Flt(-5)},
      {BYTECODE_MULIII, Int(65536), Int(65536), Int(0)},
      {BYTECODE_ADDIII, Int(INT_MAX), Int(1), Int(INT_MIN)},
      {BYTECODE_SUBIII, Int(INT_MIN), Int(1), Int(INT_MAX)},
      {BYTECODE_DIVIII, Int(7), Int(2), Int(3)},
      {BYTECODE_DIVIII, Int(-7), Int(2), Int(-3)},
      {BYTECODE_DIVIII, Int(7), Int(0), Int(999999)},
      {BYTECODE_DIVIII, Int(INT_MIN), Int(-1), Int(INT_MIN)},
      {BYTECODE_DIVFII, Int(7), Int(2), Flt(3.5f)},
      {BYTECODE_DIVFII, Int(7), Int(0), Flt(999999.0f)},
      {BYTECODE_DIVIFI, Flt(7.9f), Int(2), Int(3)},
      {BYTECODE_DIVFFF, Flt(1), Flt(0), Flt(inf)},
      {BYTECODE_DIVIIF, Int(1), Flt(0), Int(INT_MIN)},
      {BYTECODE_MULIFF, Flt(2.5f), Flt(2.5f), Int(6)},
      {BYTECODE_MULFFI, Flt(2.5f), Int(-2), Flt(-5)},
      {BYTECODE_ADDFIF, Int(1), Flt(2.5f), Flt(3.5f)},
      {BYTECODE_ADDIIF, Int(16777217), Flt(0), Int(16777216)},
      {BYTECODE_SUBIFI, Flt(-2.5f), Int(1), Int(-3)},
      {BYTECODE_SUBFFF, Flt(1.5f), Flt(0.25f), Flt(1.25f)},
      {BYTECODE_MODULO, Int(-7), Int(3), Int(-1)},
      {BYTECODE_MODULO, Int(INT_MIN), Int(-1), Int(0)},
      {BYTECODE_MODULO, Int(7), Int(0), Int(0), "Division by zero."},
      {BYTECODE_SHR, Int(-8), Int(1), Int(-4)},
      {BYTECODE_SHR, Int(2), Int(33), Int(1)},
      {BYTECODE_SHL, Int(1), Int(31), Int(INT_MIN)},
      {BYTECODE_SHL, Int(3), Int(32), Int(3)},
      {BYTECODE_ABS, Flt(-2.5f), Int(0), Flt(2.5f)},
      {BYTECODE_SQRT, Flt(0), Int(0), Flt(0)},
      {BYTECODE_SQRT, Flt(1e-39f), Int(0), Flt(0)},
      {BYTECODE_SQRT, Flt(inf), Int(0), Flt(inf)},
      {BYTECODE_SINQ, Flt(0), Int(0), Flt(0)},
      {BYTECODE_SINP, Flt(0.5f), Int(0), Flt(sinf(0.5f))},
      {BYTECODE_PTRINT, Int(-9), Int(0), Int(-9)},
  };
  for (const Case& c : cases) {
    SetUp();
    int32_t a, b, dst = 0x5a5a5a5a;
    Put(&a, c.a);
    Put(&b, c.b);
    ByteCodeBlock block(&fn);
    block.CodeAddInstruction(c.opcode, &dst, &a, static_cast<void*>(&b));
    block.Set();
    block.Exec();
    const char* name = INSTBYTECODE[c.opcode];
    if (c.want.is_float) {
      float got;
      memcpy(&got, &dst, 4);
      EXPECT_EQ(got, c.want.f) << name << " " << c.a.i << "/" << c.a.f << ", " << c.b.i << "/" << c.b.f;
    } else {
      EXPECT_EQ(dst, c.want.i) << name << " " << c.a.i << "/" << c.a.f << ", " << c.b.i << "/" << c.b.f;
    }
    if (c.error) EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error) << name;
    else EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << name;
  }
}

TEST_F(ByteCodeRun, LiteralFormsAndApproximations) {
  int32_t i = 10, d = 0;
  float f = 3.0f, g = 0;
  struct Case {
    int opcode;
    V literal;
    V want;
  } cases[] = {
      {BYTECODE_MULLITERALFFF, Flt(2.5f), Flt(7.5f)},   {BYTECODE_DIVLITERALFFF, Flt(2), Flt(1.5f)},
      {BYTECODE_ADDLITERALFFF, Flt(0.5f), Flt(3.5f)},   {BYTECODE_SUBLITERALFFF, Flt(0.5f), Flt(2.5f)},
      {BYTECODE_MULLITERALIII, Int(3), Int(30)},        {BYTECODE_DIVLITERALIII, Int(3), Int(3)},
      {BYTECODE_DIVLITERALIII, Int(0), Int(999999)},    {BYTECODE_ADDLITERALIII, Int(INT_MAX), Int(INT_MIN + 9)},
      {BYTECODE_SUBLITERALIII, Int(11), Int(-1)},       {BYTECODE_MOVLITERALII, Int(-4), Int(-4)},
      {BYTECODE_MOVLITERALIF, Flt(-4.75f), Int(-4)},    {BYTECODE_MOVLITERALFI, Int(9), Flt(9)},
      {BYTECODE_MOVLITERALFF, Flt(0.25f), Flt(0.25f)},
  };
  for (const Case& c : cases) {
    ByteCodeBlock block(&fn);
    void* dst = c.want.is_float ? static_cast<void*>(&g) : static_cast<void*>(&d);
    void* src = c.opcode >= BYTECODE_MULLITERALIII ? static_cast<void*>(&i) : static_cast<void*>(&f);
    if (c.literal.is_float) block.CodeAddInstruction(c.opcode, dst, src, c.literal.f);
    else block.CodeAddInstruction(c.opcode, dst, src, c.literal.i);
    block.Set();
    block.Exec();
    if (c.want.is_float) EXPECT_EQ(g, c.want.f) << INSTBYTECODE[c.opcode];
    else EXPECT_EQ(d, c.want.i) << INSTBYTECODE[c.opcode];
  }
  // Square root: an estimate refined once; sine and cosine approximations.
  struct Approx {
    int opcode;
    float x, want, tolerance;
  } approx[] = {
      {BYTECODE_SQRT, 16.0f, 4.0f, 4e-5f},      {BYTECODE_SQRT, 2.0f, 1.4142135f, 2e-5f},
      {BYTECODE_SQRT, 1e6f, 1000.0f, 1e-2f},    {BYTECODE_COS, 0.0f, 1.0f, 1e-6f},
      {BYTECODE_SIN, 3.1415927f, 0.0f, 2e-3f},  {BYTECODE_SIN, 1.5707964f, 1.0f, 2e-3f},
      {BYTECODE_COSQ, 0.0f, 1.0f, 1e-6f},       {BYTECODE_COSP, 1.0f, cosf(1.0f), 0.0f},
      {BYTECODE_TAN, 0.5f, tanf(0.5f), 0.0f},
  };
  for (const Approx& c : approx) {
    float x = c.x, out = -7;
    ByteCodeBlock block(&fn);
    block.CodeAddInstruction(c.opcode, &out, &x, 0);
    block.Set();
    block.Exec();
    EXPECT_NEAR(out, c.want, c.tolerance) << INSTBYTECODE[c.opcode] << " " << c.x;
  }
}

TEST_F(ByteCodeRun, ComparisonsRunOnlyInConditionBlocks) {
  struct Case {
    int opcode;
    V a, b;
    int want;
  } cases[] = {
      {BYTECODE_EQUAL, Flt(2.7f), Flt(2.1f), 1},      {BYTECODE_NOTEQUAL, Flt(-0.5f), Flt(0.4f), 0},
      {BYTECODE_NOTEQUAL, Flt(3.5f), Flt(2.5f), 1},   {BYTECODE_SUPEQUAL, Flt(2.5f), Flt(2.5f), 1},
      {BYTECODE_SUP, Flt(2.5f), Flt(2.5f), 0},        {BYTECODE_INF, Flt(2.4f), Flt(2.5f), 1},
      {BYTECODE_INFEQUAL, Flt(2.6f), Flt(2.5f), 0},   {BYTECODE_SUP, Flt(NAN), Flt(1), 0},
      {BYTECODE_SUPEQUAL, Flt(NAN), Flt(1), 0},       {BYTECODE_INF, Flt(NAN), Flt(1), 1},
      {BYTECODE_INFEQUAL, Flt(1), Flt(NAN), 1},       {BYTECODE_EQUALII, Int(3), Int(3), 1},
      {BYTECODE_NOTEQUALII, Int(3), Int(3), 0},       {BYTECODE_SUPEQUALII, Int(-1), Int(0), 0},
      {BYTECODE_INFEQUALII, Int(-1), Int(0), 1},      {BYTECODE_SUPII, Int(INT_MIN), Int(INT_MAX), 0},
      {BYTECODE_INFII, Int(INT_MIN), Int(INT_MAX), 1}, {BYTECODE_EQUALIIN, Int(4), Int(4), 1},
      {BYTECODE_SUPIIN, Int(4), Int(4), 0},           {BYTECODE_INFEQUALIIN, Int(4), Int(4), 1},
  };
  for (const Case& c : cases) {
    int32_t a, b;
    Put(&a, c.a);
    Put(&b, c.b);
    ByteCodeBlock block(&fn);
    block.CodeAddInstruction(c.opcode, &btemps[0], &a, static_cast<void*>(&b));
    block.Set();
    btemps[0] = 77;
    EXPECT_EQ(block.Exec(), 0.0f);  // skipped by the expression interpreter
    EXPECT_EQ(btemps[0], 77) << INSTBYTECODE[c.opcode];
    EXPECT_EQ(block.ExecBool(), c.want) << INSTBYTECODE[c.opcode];
  }
  // (i == 3) && (f > g) into slots 0 and 1, joined into slot 0.
  int32_t i = 3, three = 3;
  float f = 2, g = 1;
  ByteCodeBlock cond(&fn);
  cond.CodeAddInstruction(BYTECODE_EQUALIIN, &btemps[0], &i, static_cast<void*>(&three));
  cond.CodeAddInstruction(BYTECODE_SUP, &btemps[1], &f, static_cast<void*>(&g));
  cond.CodeAddInstruction(BYTECODE_AND, &btemps[0], &btemps[0], static_cast<void*>(&btemps[1]));
  cond.Set();
  EXPECT_EQ(cond.ExecBool(), 1);
  i = 4;
  EXPECT_EQ(cond.ExecBool(), 0);
  ByteCodeBlock either(&fn);
  either.CodeAddInstruction(BYTECODE_OR, &btemps[0], &btemps[2], static_cast<void*>(&btemps[3]));
  either.Set();
  btemps[2] = 0;
  btemps[3] = 1;
  EXPECT_EQ(either.ExecBool(), 1);
}

TEST_F(ByteCodeRun, OffsetsRunOnlyInExpressionBlocks) {
  int index = 2;
  Variable v;
  v.init_len = 3;
  bytecode_offset[1] = 0;
  ByteCodeBlock block(&fn);
  block.CodeAddInstructionOffset(BYTECODE_OFFSET1, &index, 5)->bound = 3;
  block.Set();
  block.ExecBool();
  EXPECT_EQ(bytecode_offset[1], 0);
  block.Exec();
  EXPECT_EQ(bytecode_offset[1], 10);
  index = 3;
  EXPECT_EQ(block.Exec(), -1.0f);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, kBounds);
  EXPECT_EQ(bytecode_offset[1], 10);
}

TEST_F(ByteCodeRun, EmptyBlocksAndUnknownOpcodesChangeNothing) {
  ftemps[0] = 4.5f;
  btemps[0] = 1;
  ByteCodeBlock empty(&fn);
  empty.Set();
  EXPECT_EQ(empty.Exec(), 4.5f);
  EXPECT_EQ(empty.ExecBool(), 1);
  ByteCodeBlock odd(&fn);
  int32_t x = 5;
  for (int op : {212, 213, 1000, -1}) odd.CodeAddInstruction(op, &x, &x, static_cast<void*>(&x));
  odd.Set();
  EXPECT_EQ(odd.Exec(), 4.5f);
  EXPECT_EQ(odd.ExecBool(), 1);
  EXPECT_EQ(x, 5);
}

// Runs of instructions that the interpreter takes together leave the same
// temporaries, variables, result, error and fault position as the same
// instructions run one block each.
TEST_F(ByteCodeRun, FusedRunsMatchTheirInstructionsOneByOne) {
  struct Mem {
    int32_t x, y, idx;
    float a, b, s;
    float arr[4];
    int32_t ints[4];
  } mem, start = {16777217, 7, 2, 2.5f, -0.75f, 3.0f, {0.5f, 1.5f, 2.5f, 3.5f}, {10, 20, 30, 40}};
  float* ft = ftemps;
  int32_t* it = itemps;
  struct Ins {
    int opcode;
    void* dst;
    void* src;
    void* src2;
    float f = 0;
    int32_t i = 0;
    int32_t bound = BYTECODE_NO_BOUND;
  };
  auto mod = [&](int load_b, int32_t lit) -> std::vector<Ins> {
    return {{BYTECODE_MOVFI, &ft[0], &mem.x, nullptr},
            {load_b, &ft[1], &mem.y, nullptr, 0, lit},
            {BYTECODE_MOVIF, &it[1], &ft[0], nullptr},
            {BYTECODE_MOVIF, &it[2], &ft[1], nullptr},
            {BYTECODE_MODULO, &it[0], &it[1], &it[2]},
            {BYTECODE_MOVFI, &ft[0], &it[0], nullptr},
            {BYTECODE_MOVLITERALFF, &mem.b, nullptr, nullptr, 9.0f}};
  };
  struct Case {
    const char* what;
    std::vector<Ins> code;
    int32_t x = 16777217;
    int32_t idx = 2;
  };
  std::vector<Case> cases = {
      // x % 7 through float temporaries: 16777217 becomes 16777216 first.
      {"remainder by a literal", mod(BYTECODE_MOVLITERALFI, 7)},
      {"remainder of a negative", mod(BYTECODE_MOVLITERALFI, 7), -7},
      {"remainder of the smallest int", mod(BYTECODE_MOVLITERALFI, -1), INT_MIN},
      {"the smallest int by a literal", mod(BYTECODE_MOVLITERALFI, 7), INT_MIN},
      {"a literal divisor that float rounds", mod(BYTECODE_MOVLITERALFI, 16777217), 50331651},
      {"remainder by zero goes on", mod(BYTECODE_MOVLITERALFI, 0)},
      {"remainder of two variables", mod(BYTECODE_MOVFI, 0)},
      // The second operand written over the first: no longer the pattern.
      {"overwritten operand",
       {{BYTECODE_MOVFI, &ft[0], &mem.x, nullptr},
        {BYTECODE_MOVLITERALFI, &ft[0], nullptr, nullptr, 0, 5},
        {BYTECODE_MOVIF, &it[1], &ft[0], nullptr},
        {BYTECODE_MOVIF, &it[2], &ft[0], nullptr},
        {BYTECODE_MODULO, &it[0], &it[1], &it[2]},
        {BYTECODE_MOVFI, &ft[0], &it[0], nullptr}}},
      {"multiply-add of literals",
       {{BYTECODE_MULLITERALFFF, &ft[0], &mem.s, nullptr, 0.999f},
        {BYTECODE_ADDLITERALFFF, &mem.s, &ft[0], nullptr, 1.5f}}},
      {"indexed read added",
       {{BYTECODE_FFLOAT, &ft[1], mem.arr, &mem.idx, 0, 0, 4}, {BYTECODE_ADDFFF, &mem.s, &mem.s, &ft[1]}}},
      {"indexed read past the end", {{BYTECODE_FFLOAT, &ft[1], mem.arr, &mem.idx, 0, 0, 4},
                                     {BYTECODE_ADDFFF, &mem.s, &mem.s, &ft[1]},
                                     {BYTECODE_MOVLITERALFF, &mem.b, nullptr, nullptr, 9.0f}},
       0, 4},
      {"negative index after a pair",
       {{BYTECODE_ADDFFF, &ft[0], &mem.a, &mem.b},
        {BYTECODE_MULFFF, &mem.s, &ft[0], &mem.s},
        {BYTECODE_FINT, &ft[1], mem.ints, &mem.idx, 0, 0, 4},
        {BYTECODE_SUBFFF, &ft[0], &ft[0], &ft[1]}},
       0, -1},
      {"int elements read, used on the right",
       {{BYTECODE_FINT, &ft[1], mem.ints, &mem.idx, 0, 0, 4}, {BYTECODE_DIVFFF, &ft[0], &mem.a, &ft[1]}}},
      {"both operands the first's value",
       {{BYTECODE_SUBFFF, &ft[2], &mem.a, &mem.b}, {BYTECODE_ADDFFF, &ft[0], &ft[2], &ft[2]}}},
      {"the first's value divided",
       {{BYTECODE_DIVLITERALFFF, &ft[0], &mem.a, nullptr, 4.0f}, {BYTECODE_SUBFFF, &mem.s, &mem.b, &ft[0]}}},
      {"the result over the first's temporary",
       {{BYTECODE_MULFFF, &ft[0], &mem.a, &mem.b}, {BYTECODE_SUBLITERALFFF, &ft[0], &ft[0], nullptr, 0.5f}}},
      {"a float not read by the next",
       {{BYTECODE_MULFFF, &ft[0], &mem.a, &mem.b}, {BYTECODE_ADDFFF, &ft[1], &mem.a, &mem.b}}},
  };
  // Remainders by literals across signs, powers of two and the int range.
  for (int32_t d : {2, 3, 7, -7, 10, -2, 1 << 20, 16777216, 1000003, INT_MIN, INT_MAX, 1})
    for (int32_t x : {0, 1, -1, 6, -13, INT_MAX, INT_MIN, INT_MIN + 1, 16777216, -16777217, 123456789, -987654321})
      cases.push_back({"remainder table", mod(BYTECODE_MOVLITERALFI, d), x});
  struct Outcome {
    Mem mem;
    std::vector<float> f;
    std::vector<int32_t> i;
    float result;
    std::string error;
    int fault;
  };
  auto reset = [&](const Case& c) {
    SetUp();
    mem = start;
    mem.x = c.x;
    mem.idx = c.idx;
  };
  auto finish = [&](float result, int fault) {
    return Outcome{mem, std::vector<float>(ft, ft + 4), std::vector<int32_t>(it, it + 4), result,
                   SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "", fault};
  };
  auto add = [](ByteCodeBlock& b, const Ins& in) {
    ByteCodeInstruction* n = b.CodeAddInstruction(in.opcode, in.dst, in.src, in.src2);
    if (in.opcode >= BYTECODE_MULLITERALFFF && in.opcode <= BYTECODE_SUBLITERALFFF) n->literal.f = in.f;
    else if (in.opcode == BYTECODE_MOVLITERALFF) n->literal.f = in.f;
    else n->literal.i = in.i;
    n->bound = in.bound;
  };
  for (const Case& c : cases) {
    reset(c);
    ByteCodeBlock block(&fn);
    for (const Ins& in : c.code) add(block, in);
    block.Set();
    float r = block.Exec();
    Outcome whole = finish(r, block.fault_at);
    reset(c);
    float r1 = ft[0];
    int fault = -1;
    // An error raised inside a block does not stop it: each one-instruction
    // block runs as if none were pending, and the first error stays.
    const char* first_error = nullptr;
    for (size_t k = 0; k < c.code.size() && fault < 0; k++) {
      ByteCodeBlock one(&fn);
      add(one, c.code[k]);
      one.Set();
      SCRIPT_RUNTIME_ERROR = nullptr;
      r1 = one.Exec();
      if (!first_error) first_error = SCRIPT_RUNTIME_ERROR;
      if (one.fault_at >= 0) fault = int(k);
    }
    SCRIPT_RUNTIME_ERROR = first_error;
    Outcome single = finish(r1, fault);
    EXPECT_EQ(memcmp(&whole.mem, &single.mem, sizeof(Mem)), 0) << c.what;
    EXPECT_EQ(whole.f, single.f) << c.what << " " << c.x << " by " << c.code[1].i;
    EXPECT_EQ(whole.i, single.i) << c.what << " " << c.x << " by " << c.code[1].i;
    EXPECT_EQ(whole.result, single.result) << c.what;
    EXPECT_EQ(whole.error, single.error) << c.what;
    EXPECT_EQ(whole.fault, single.fault) << c.what;
  }
  // Known answers: 16777217 is 16777216 in float, which leaves 1 by 7; the
  // faulting read stops the run at its own position.
  reset(cases[0]);
  ByteCodeBlock block(&fn);
  for (const Ins& in : cases[0].code) add(block, in);
  block.Set();
  EXPECT_EQ(block.Exec(), 1.0f);
  EXPECT_EQ(mem.b, 9.0f);
  const Case& past = *std::find_if(cases.begin(), cases.end(),
                                   [](const Case& c) { return strcmp(c.what, "indexed read past the end") == 0; });
  reset(past);
  ByteCodeBlock read(&fn);
  for (const Ins& in : past.code) add(read, in);
  read.Set();
  EXPECT_EQ(read.Exec(), -1.0f);
  EXPECT_EQ(read.fault_at, 0);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, kBounds);
  EXPECT_EQ(mem.s, 3.0f);
  EXPECT_EQ(mem.b, -0.75f);
}

TEST_F(ByteCodeRun, PendingErrorRunsNothing) {
  float target = 1.0f;
  ByteCodeBlock block(&fn);
  block.CodeAddInstruction(BYTECODE_MOVLITERALFF, &target, nullptr, 9.0f);
  block.CodeAddInstruction(BYTECODE_MOVLITERALFF, &ftemps[0], nullptr, 3.0f);
  block.Set();
  SCRIPT_RUNTIME_ERROR = "Earlier.";
  EXPECT_EQ(block.Exec(), -1.0f);
  EXPECT_EQ(block.ExecBool(), 255);
  EXPECT_EQ(target, 1.0f);
  EXPECT_EQ(ftemps[0], 0.0f);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Earlier.");
  SCRIPT_RUNTIME_ERROR = nullptr;
  EXPECT_EQ(block.Exec(), 3.0f);
  EXPECT_EQ(target, 9.0f);
}

TEST_F(ByteCodeRun, ArrayReadsAreCheckedAndStopTheBlock) {
  int32_t ints[4] = {10, 20, 30, 40};
  float floats[4] = {0.5f, 1.5f, 2.5f, 3.5f};
  uint8_t text[4] = {'a', 200, 'c', 0};
  int32_t* ip = ints;
  uint8_t* tp = text;
  int32_t* none = nullptr;
  Variable v;
  v.size = 4;
  struct Case {
    int opcode;
    void* src;
    int index;
    V want;  // a sentinel want means a fault
    const char* error = nullptr;
  } cases[] = {
      {BYTECODE_IINT, ints, 3, Int(40)},
      {BYTECODE_IINT, ints, 0, Int(10)},
      {BYTECODE_IINT, ints, 4, Int(0), kBounds},
      {BYTECODE_IINT, ints, -1, Int(0), kBounds},
      {BYTECODE_FINT, ints, 1, Flt(20)},
      {BYTECODE_FFLOAT, floats, 2, Flt(2.5f)},
      {BYTECODE_IFLOAT, floats, 3, Int(3)},
      {BYTECODE_FSTR, text, 1, Flt(200)},
      {BYTECODE_ISTR, text, 1, Int(200)},
      {BYTECODE_IINTP, &ip, 2, Int(30)},
      {BYTECODE_ISTRP, &tp, 1, Int(200)},
      {BYTECODE_FINTP, &none, 0, Int(0), kPointer},
      {BYTECODE_IINTP, &none, 99, Int(0), kPointer},
      {BYTECODE_ISTRP, &tp, 4, Int(0), kBounds},
  };
  for (const Case& c : cases) {
    SetUp();
    int32_t index = c.index, dst = 0x5a5a5a5a;
    float after = 0;
    ByteCodeBlock block(&fn);
    block.CodeAddInstruction2(c.opcode, &dst, c.src, static_cast<void*>(&index), &v);
    block.CodeAddInstruction(BYTECODE_MOVLITERALFF, &after, nullptr, 1.0f);
    block.CodeAddInstruction(BYTECODE_MOVLITERALFF, &ftemps[0], nullptr, 6.0f);
    block.Set();
    float r = block.Exec();
    const char* name = INSTBYTECODE[c.opcode];
    if (c.error) {
      EXPECT_EQ(r, -1.0f) << name << " " << c.index;
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error) << name << " " << c.index;
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "");
      EXPECT_EQ(SCRIPT_RUNTIME_ERROR_BOUNDS, 1);
      EXPECT_EQ(dst, 0x5a5a5a5a) << name;  // the access is not made
      EXPECT_EQ(after, 0.0f) << name;      // nor anything after it
      continue;
    }
    EXPECT_EQ(r, 6.0f) << name;
    EXPECT_EQ(after, 1.0f);
    if (c.want.is_float) {
      float got;
      memcpy(&got, &dst, 4);
      EXPECT_EQ(got, c.want.f) << name << " " << c.index;
    } else {
      EXPECT_EQ(dst, c.want.i) << name << " " << c.index;
    }
  }
}

TEST_F(ByteCodeRun, ElementStoresConvertAndAreChecked) {
  struct Case {
    int opcode;
    int elem;  // 0 byte, 1 int, 2 float
    V before, value, after;
    int index;
    const char* error = nullptr;
  } cases[] = {
      {BYTECODE_STOREINTDII, 1, Int(1), Int(-7), Int(-7), 2},
      {BYTECODE_STOREINTDIF, 1, Int(1), Flt(2.9f), Int(2), 0},
      {BYTECODE_STOREFLOATDII, 2, Flt(1), Int(3), Flt(3), 3},
      {BYTECODE_STOREFLOATDIF, 2, Flt(1), Flt(0.5f), Flt(0.5f), 1},
      {BYTECODE_ADDINTDII, 1, Int(INT_MAX), Int(1), Int(INT_MIN), 1},
      {BYTECODE_ADDINTDIF, 1, Int(1), Flt(1.75f), Int(2), 1},
      {BYTECODE_SUBINTDIF, 1, Int(1), Flt(1.75f), Int(0), 1},
      {BYTECODE_SUBFLOATDII, 2, Flt(1), Int(3), Flt(-2), 1},
      {BYTECODE_ADDFLOATDIF, 2, Flt(1), Flt(0.25f), Flt(1.25f), 1},
      {BYTECODE_STOREINTDII, 1, Int(1), Int(5), Int(1), 4, kBounds},
      {BYTECODE_SUBINTDII, 1, Int(1), Int(5), Int(1), -1, kBounds},
      {BYTECODE_STOREINTDIIPTR, 1, Int(1), Int(8), Int(8), 3},
      {BYTECODE_ADDFLOATDIFPTR, 2, Flt(1), Flt(2), Flt(3), 0},
      {BYTECODE_SUBINTDIIPTR, 1, Int(1), Int(2), Int(-1), 0},
      {BYTECODE_STORECHARDIIPTR, 0, Int(1), Int(0x141), Int(0x41), 1},
      {BYTECODE_ADDCHARDIIPTR, 0, Int(250), Int(10), Int(4), 1},
      {BYTECODE_SUBCHARDIIPTR, 0, Int(3), Int(5), Int(254), 1},
      {BYTECODE_STORECHARDIFPTR, 0, Int(1), Flt(65.9f), Int(65), 1},
      // The element is read as a signed byte: 200 is -56.
      {BYTECODE_ADDCHARDIFPTR, 0, Int(200), Flt(1.5f), Int(202), 1},
      {BYTECODE_SUBCHARDIFPTR, 0, Int(10), Flt(20), Int(246), 1},
      {BYTECODE_STOREFLOATDIIPTR, 2, Flt(1), Int(2), Flt(1), 5, kBounds},
  };
  Variable v;
  v.size = 4;
  for (const Case& c : cases) {
    SetUp();
    int32_t ints[4] = {};
    float floats[4] = {};
    uint8_t bytes[4] = {};
    void* storage = c.elem == 0 ? static_cast<void*>(bytes) : c.elem == 1 ? static_cast<void*>(ints) : floats;
    int at = c.index >= 0 && c.index < 4 ? c.index : 0;
    if (c.elem == 0) bytes[at] = uint8_t(c.before.i);
    else Put(c.elem == 1 ? static_cast<void*>(&ints[at]) : &floats[at], c.before);
    int32_t index = c.index, value;
    Put(&value, c.value);
    ByteCodeBlock block(&fn);
    block.CodeAddInstruction2(c.opcode, &storage, &index, &value, &v);
    block.Set();
    float r = block.Exec();
    const char* name = INSTBYTECODE[c.opcode];
    if (c.error) {
      EXPECT_EQ(r, -1.0f) << name;
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error) << name;
    } else {
      EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << name;
    }
    if (c.elem == 0) EXPECT_EQ(bytes[at], c.after.i) << name;
    else if (c.elem == 1) EXPECT_EQ(ints[at], c.after.i) << name;
    else EXPECT_EQ(floats[at], c.after.f) << name;
  }
}

TEST_F(ByteCodeRun, NullStringPointerFaultsBeforeTheIndexIsRead) {
  char* text = nullptr;
  int32_t value = 65;
  Variable v;
  v.size = 4;
  for (int index : {1, -1, 9}) {
    SetUp();
    SCRIPT_RUNTIME_ERROR_FN_CALLED = "f";
    SCRIPT_RUNTIME_ERROR_LINE_PREV = 12;
    SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS = -1;
    ByteCodeBlock block(&fn);
    block.CodeAddInstruction2(BYTECODE_STORECHARDIIPTR, &text, &index, &value, &v);
    block.Set();
    EXPECT_EQ(block.Exec(), -1.0f);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, kPointer) << index;
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR_BOUNDS, 1);
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS, 12);
  }
  // The first error wins; a condition block gives 255.
  SetUp();
  SCRIPT_RUNTIME_ERROR_FN_CALLED = "";
  SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS = -1;
  int32_t index = 0;
  ByteCodeBlock cond(&fn);
  cond.CodeAddInstruction2(BYTECODE_STORECHARDIIPTR, &text, &index, &value, &v);
  cond.Set();
  EXPECT_EQ(cond.ExecBool(), 255);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS, -1);
  SCRIPT_RUNTIME_ERROR_LINE_PREV = 0;
}

int calls = 0;
int IntCallback(Variable* args) {
  calls++;
  return args[0].ival * 2;
}
float FloatCallback(Variable* args) {
  calls++;
  return args[0].fval + 0.9f;
}
int FailingCallback(Variable*) {
  ScriptRuntimeError("Failed.");
  return 1;
}

TEST_F(ByteCodeRun, CallsPassParameterRecordsAndConvertResults) {
  Variable params[2];
  params[0].ival = 21;
  params[0].fval = 2.0f;
  int32_t i = 0;
  float f = 0;
  calls = 0;
  ByteCodeBlock block(&fn);
  block.CodeAddInstructionFunction(BYTECODE_INTFUNCTIONINT, &i, IntCallback, params);
  block.CodeAddInstructionFunction(BYTECODE_FLOATFUNCTIONFLOAT, &f, FloatCallback, params);
  block.CodeAddInstructionFunction(BYTECODE_VOIDFUNCTIONINT, nullptr, IntCallback, params);
  block.CodeAddInstructionFunction(BYTECODE_VOIDFUNCTIONFLOAT, nullptr, FloatCallback, params);
  block.Set();
  block.Exec();
  EXPECT_EQ(i, 42);
  EXPECT_FLOAT_EQ(f, 2.9f);
  EXPECT_EQ(calls, 4);
  ByteCodeBlock converted(&fn);
  converted.CodeAddInstructionFunction(BYTECODE_INTFUNCTIONFLOAT, &i, FloatCallback, params);
  converted.CodeAddInstructionFunction(BYTECODE_FLOATFUNCTIONINT, &ftemps[0], IntCallback, params);
  converted.Set();
  EXPECT_EQ(converted.Exec(), 42.0f);
  EXPECT_EQ(i, 2);
  // A built-in's own error does not stop the block.
  ByteCodeBlock failing(&fn);
  failing.CodeAddInstructionFunction(BYTECODE_INTFUNCTIONINT, &i, FailingCallback, params);
  failing.CodeAddInstruction(BYTECODE_MOVLITERALFF, &ftemps[0], nullptr, 8.0f);
  failing.Set();
  EXPECT_EQ(failing.Exec(), 8.0f);
  EXPECT_EQ(i, 1);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Failed.");
}

TEST_F(ByteCodeRun, PointerCopiesMoveAddressesAndWords) {
  float data[2] = {1, 2};
  Variable from, to;
  from.fdata = data;
  from.struct_type = 3;
  ByteCodeBlock block(&fn);
  block.CodeAddInstruction(BYTECODE_PTRPTR, &to.fdata, &from.fdata, nullptr);
  block.CodeAddInstruction(BYTECODE_PTRINT, &to.struct_type, &from.struct_type, nullptr);
  block.Set();
  block.Exec();
  EXPECT_EQ(to.fdata, data);
  EXPECT_EQ(to.struct_type, 3);
}

// Three elements of a two-word structure: an int field, then a float field.
TEST_F(ByteCodeRun, StructureFieldsReadAndStoreByElement) {
  int32_t words[6] = {1, 0, 2, 0, 3, 0};
  for (int e = 0; e < 3; e++) {
    float f = 0.5f + float(e);
    memcpy(&words[2 * e + 1], &f, 4);
  }
  int32_t* wp = words;
  int32_t* none = nullptr;
  Variable v;
  v.init_len = 3;
  struct Read {
    int opcode;
    void* src;
    int field, index;
    V want;
    const char* error = nullptr;
  } reads[] = {
      {BYTECODE_FNSINT, words, 0, 2, Flt(3)},
      {BYTECODE_FNSFLOAT, words, 1, 1, Flt(1.5f)},
      {BYTECODE_INSINT, words, 0, 0, Int(1)},
      {BYTECODE_INSFLOAT, words, 1, 2, Int(2)},
      {BYTECODE_FNSFLOATPTR, &wp, 1, 2, Flt(2.5f)},
      {BYTECODE_INSINTPTR, &wp, 0, 1, Int(2)},
      {BYTECODE_FNSINT, words, 0, 3, Int(0), kBounds},
      {BYTECODE_INSINT, words, 0, -1, Int(0), kBounds},
      {BYTECODE_INSINTPTR, &none, 0, 0, Int(0), kPointer},
  };
  for (const Read& c : reads) {
    SetUp();
    int32_t index = c.index, dst = 0x5a5a5a5a;
    ByteCodeBlock block(&fn);
    block.CodeAddInstructionStruct(c.opcode, &dst, c.src, c.field, &index, 2, &v);
    block.Set();
    float r = block.Exec();
    const char* name = INSTBYTECODE[c.opcode];
    if (c.error) {
      EXPECT_EQ(r, -1.0f) << name;
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error) << name;
      EXPECT_EQ(dst, 0x5a5a5a5a) << name;
    } else if (c.want.is_float) {
      float got;
      memcpy(&got, &dst, 4);
      EXPECT_EQ(got, c.want.f) << name << " " << c.index;
    } else {
      EXPECT_EQ(dst, c.want.i) << name << " " << c.index;
    }
  }
  // Reads without an index.
  SetUp();
  int32_t di = 0;
  float df = 0;
  ByteCodeBlock z(&fn);
  z.CodeAddInstructionStruct(BYTECODE_FNSINTZ, &df, &words[2], 0);
  z.CodeAddInstructionStruct(BYTECODE_INSFLOATPTRZ, &di, &wp, 5);
  z.Set();
  z.Exec();
  EXPECT_EQ(df, 2.0f);
  EXPECT_EQ(di, 2);
  // Stores: dst is the field of element 0; int cells combine in float.
  struct Store {
    int opcode;
    int word;  // 0 the int field, 1 the float field
    float value;
    V want;
  } stores[] = {
      {BYTECODE_STOREINTSTRUCTF, 0, 7.9f, Int(7)},   {BYTECODE_ADDINTSTRUCTF, 0, 1.6f, Int(3)},
      {BYTECODE_SUBINTSTRUCTF, 0, 0.5f, Int(1)},     {BYTECODE_STOREFLOATSTRUCTF, 1, 4.0f, Flt(4)},
      {BYTECODE_ADDFLOATSTRUCTF, 1, 1.0f, Flt(2.5f)}, {BYTECODE_SUBFLOATSTRUCTF, 1, 1.0f, Flt(0.5f)},
  };
  for (const Store& c : stores) {
    SetUp();
    int32_t cells[6] = {0, 0, 2, 0, 0, 0};
    float f = 1.5f;
    memcpy(&cells[3], &f, 4);
    int32_t index = 1;
    float value = c.value;
    ByteCodeBlock block(&fn);
    block.CodeAddInstructionStruct(c.opcode, &cells[c.word], &value, &index, 2, &v);
    block.Set();
    block.Exec();
    if (c.want.is_float) {
      float got;
      memcpy(&got, &cells[3], 4);
      EXPECT_EQ(got, c.want.f) << INSTBYTECODE[c.opcode];
    } else {
      EXPECT_EQ(cells[2], c.want.i) << INSTBYTECODE[c.opcode];
    }
    index = 3;
    EXPECT_EQ(block.Exec(), -1.0f);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, kBounds);
  }
}

TEST_F(ByteCodeRun, CachedOffsetFormsReadTheRegisterSetByOffset) {
  int32_t words[6] = {1, 10, 2, 20, 3, 30};
  int index = 2;
  Variable v;
  v.init_len = 3;
  bytecode_offset_structndx[2] = &index;
  bytecode_offset_structsize[2] = 2;
  float f = 0;
  int32_t value_cell = 0;
  float seven = 7.0f;
  ByteCodeBlock block(&fn);
  block.CodeAddInstructionOffset(BYTECODE_OFFSET2, &index, 2)->bound = 3;
  ByteCodeInstruction* read = block.CodeAddInstructionStruct(BYTECODE_FNSINT, &f, words, 1, &index, 2, &v);
  ByteCodeInstruction* store =
      block.CodeAddInstructionStruct(BYTECODE_STOREINTSTRUCTF, &words[0], &seven, &index, 2, &v);
  EXPECT_EQ(read->opcode, BYTECODE_FNSINTOFS2);
  EXPECT_EQ(store->opcode, BYTECODE_STOREINTSTRUCTFOFS2);
  block.CodeAddInstructionStruct(BYTECODE_INSINT, &value_cell, words, 0, &index, 2, &v);
  block.Set();
  block.Exec();
  EXPECT_EQ(f, 30.0f);
  EXPECT_EQ(words[4], 7);
  EXPECT_EQ(value_cell, 7);
  // The cached forms read no index: the register holds until OFFSET runs.
  index = 0;
  bytecode_offset[2] = 2;
  ByteCodeBlock again(&fn);
  again.CodeAddInstructionStruct(BYTECODE_FNSINT, &f, words, 1, &index, 2, &v);
  again.Set();
  again.Exec();
  EXPECT_EQ(f, 20.0f);
  bytecode_offset_structndx[2] = nullptr;
  bytecode_offset_structsize[2] = 0;
}

// ---- Generation from trees ----

// Nodes for hand-built trees: variables by address, literals pointing at
// their own value.
OpNode IntVar(int32_t* at) {
  OpNode n;
  n.kind = NODE_INT_LOCAL;
  n.intPtr = at;
  return n;
}
OpNode FloatVar(float* at) {
  OpNode n;
  n.kind = NODE_FLOAT_LOCAL;
  n.floatPtr = at;
  return n;
}
OpNode Node(int kind, OpNode* left = nullptr, OpNode* right = nullptr) {
  OpNode n;
  n.kind = uint8_t(kind);
  n.left = left;
  n.right = right;
  return n;
}

class ByteCodeGen : public ByteCodeRun {
 protected:
  void SetUp() override {
    ByteCodeRun::SetUp();
    ActiveDebug(DEBUG_LIST);
    CleanDebug();
    fn.n_bool_temps = fn.n_int_temps = fn.n_float_temps = 0;
  }
  void TearDown() override {
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    ByteCodeRun::TearDown();
  }
  static std::string Opcodes(const ByteCodeBlock& b) {
    std::string s;
    for (int i = 0; i < b.code_count; i++) s += std::string(i ? " " : "") + (INSTBYTECODE[b.code_array[i].opcode] + 9);
    return s;
  }
  static std::string Messages() {
    std::string s;
    for (int i = 0; i < list_debug_strings.Count(); i++) s += *list_debug_strings[i];
    return s;
  }
};

// Literal nodes need their addresses bound after they reach their place.
void BindLiterals(std::initializer_list<OpNode*> nodes) {
  for (OpNode* n : nodes) {
    if (n->kind == NODE_INT_LITERAL) n->intPtr = &n->index;
    if (n->kind == NODE_FLOAT_LITERAL) n->floatPtr = &n->floatValue;
  }
}

TEST_F(ByteCodeGen, AssignmentsUseOperandsInPlace) {
  float f = 0, g = 4, x = 0, a = 10, b = 3, c = 5, d = 1;
  int32_t i = 0, j = 2;
  // f = 2.5 * g: one instruction.
  {
    OpNode lit = Node(NODE_FLOAT_LITERAL), gv = FloatVar(&g), target = FloatVar(&f);
    lit.floatValue = 2.5f;
    BindLiterals({&lit});
    OpNode mul = Node(NODE_MUL, &lit, &gv);
    OperationScaned op;
    op.tree_target = &target;
    ByteCodeBlock block(&fn);
    EXPECT_EQ(block.CodeOpGenFloatNodeRecursEvalueSymbolicExpression(&op, &mul), 1);
    block.Set();
    EXPECT_EQ(Opcodes(block), "MULLITERALFFF");
    EXPECT_EQ(block.code_array[0].dst, &f);
    EXPECT_EQ(block.code_array[0].src, &g);
    EXPECT_EQ(block.code_array[0].literal.f, 2.5f);
    block.Exec();
    EXPECT_EQ(f, 10.0f);
  }
  // i = j + 3.5 with ints: straight into i, nothing in float temporary 0.
  {
    OpNode jv = IntVar(&j), lit = Node(NODE_FLOAT_LITERAL), target = IntVar(&i);
    lit.floatValue = 3.5f;
    BindLiterals({&lit});
    OpNode add = Node(NODE_ADD, &jv, &lit);
    OperationScaned op;
    op.tree_target = &target;
    ByteCodeBlock block(&fn);
    block.CodeOpGenFloatNodeRecursEvalueSymbolicExpression(&op, &add);
    block.Set();
    EXPECT_EQ(Opcodes(block), "ADDIIF");
    EXPECT_EQ(block.code_array[0].src2, &lit.floatValue);
    ftemps[0] = -3;
    block.Exec();
    EXPECT_EQ(i, 5);
    EXPECT_EQ(ftemps[0], -3.0f);
  }
  // x = a - b + c - d is a - b + (c - d), then copied into x.
  {
    OpNode av = FloatVar(&a), bv = FloatVar(&b), cv = FloatVar(&c), dv = FloatVar(&d), target = FloatVar(&x);
    OpNode cd = Node(NODE_SUB, &cv, &dv);
    OpNode link = Node(NODE_ADD, &bv, &cd);
    OpNode root = Node(NODE_SUB, &av);
    root.sub = &link;
    OperationScaned op;
    op.tree_target = &target;
    fn.n_float_temps = 0;
    ByteCodeBlock block(&fn);
    block.CodeOpGenFloatNodeRecursEvalueSymbolicExpression(&op, &root);
    block.Set();
    EXPECT_EQ(Opcodes(block), "MOVFF SUBFFF MOVFF SUBFFF ADDFFF MOVFF");
    EXPECT_EQ(block.code_array[5].dst, &x);
    b = 3;
    d = 1;
    block.Exec();
    EXPECT_EQ(x, 11.0f);
    EXPECT_EQ(fn.n_float_temps, 1);
  }
  // x = a % b on floats truncates both first.
  {
    OpNode av = FloatVar(&a), bv = FloatVar(&b), target = FloatVar(&x);
    OpNode mod = Node(NODE_MOD, &av, &bv);
    OperationScaned op;
    op.tree_target = &target;
    fn.n_float_temps = fn.n_int_temps = 0;
    ByteCodeBlock block(&fn);
    block.CodeOpGenFloatNodeRecursEvalueSymbolicExpression(&op, &mod);
    block.Set();
    EXPECT_EQ(Opcodes(block), "MOVFF MOVFF MOVIF MOVIF MODULO MOVFI");
    a = -7.9f;
    b = 2.5f;
    block.Exec();
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(fn.n_int_temps, 0);
  }
  EXPECT_EQ(Messages(), "");
}

TEST_F(ByteCodeGen, ConditionsComputeBothSides) {
  int32_t i = 3;
  float f = 2, g = 1;
  OpNode iv = IntVar(&i), three = Node(NODE_INT_LITERAL), fv = FloatVar(&f), gv = FloatVar(&g);
  three.index = 3;
  BindLiterals({&three});
  OpNode eq = Node(32, &iv, &three), gt = Node(35, &fv, &gv);
  OpNode both = Node(30, &eq, &gt);
  ByteCodeBlock block(&fn);
  EXPECT_EQ(block.CodeOpTreeBoolean(&both), 1);
  block.Set();
  EXPECT_EQ(Opcodes(block), "EQUALIIN MOVFF MOVFF SUP AND");
  EXPECT_EQ(block.code_array[0].dst, &btemps[0]);
  EXPECT_EQ(block.code_array[3].dst, &btemps[1]);
  EXPECT_EQ(fn.n_bool_temps, 1);
  EXPECT_EQ(fn.n_float_temps, 0);
  struct Case {
    int32_t i;
    float f;
    int want;
  } cases[] = {{3, 2, 1}, {4, 2, 0}, {3, 0.5f, 0}};
  for (const Case& c : cases) {
    i = c.i;
    f = c.f;
    EXPECT_EQ(block.ExecBool(), c.want) << c.i << " " << c.f;
  }
  // Every comparison kind against its instruction; int pairs without a literal.
  const char* const float_forms[] = {"EQUAL", "SUPEQUAL", "INFEQUAL", "SUP", "INF", "NOTEQUAL"};
  int32_t j = 5;
  OpNode jv = IntVar(&j);
  for (int k = 32; k <= 37; k++) {
    fn.n_bool_temps = fn.n_float_temps = 0;
    OpNode ff = Node(k, &fv, &gv), ii = Node(k, &iv, &jv);
    ByteCodeBlock fb(&fn), ib(&fn);
    fb.CodeOpTreeBoolean(&ff);
    ib.CodeOpTreeBoolean(&ii);
    fb.Set();
    ib.Set();
    EXPECT_EQ(Opcodes(fb), std::string("MOVFF MOVFF ") + float_forms[k - 32]);
    EXPECT_EQ(Opcodes(ib), std::string(float_forms[k - 32]) + "II");
  }
}

TEST_F(ByteCodeGen, ElementsReadAndStoreThroughCheckedInstructions) {
  Variable vars[2];
  int32_t t[4] = {10, 20, 30, 40};
  vars[0].type = VAR_INT_ARRAY;
  vars[0].idata = t;
  vars[0].size = 4;
  fn.vars = vars;
  fn.nvars = 2;
  int32_t i = 1;
  float x = 0;
  // x = t[i + 1]
  OpNode iv = IntVar(&i), one = Node(NODE_INT_LITERAL), target = FloatVar(&x);
  one.index = 1;
  BindLiterals({&one});
  OpNode sum = Node(NODE_ADD, &iv, &one);
  OpNode elem = Node(NODE_INT_ARRAY_LOCAL);
  elem.index = 0;
  elem.sub = &sum;
  OperationScaned op;
  op.tree_target = &target;
  ByteCodeBlock block(&fn);
  block.CodeOpGenFloatNodeRecursEvalueSymbolicExpression(&op, &elem);
  block.Set();
  EXPECT_EQ(Opcodes(block), "ADDIII FINT");
  EXPECT_EQ(block.code_array[1].bound, 4);
  block.Exec();
  EXPECT_EQ(x, 30.0f);
  i = 3;
  EXPECT_EQ(block.Exec(), -1.0f);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, kBounds);
  EXPECT_EQ(x, 30.0f);
  SCRIPT_RUNTIME_ERROR = nullptr;
  // a[i] += v into an int array parameter: the value's type picks the form.
  Variable& param = fn.params[0];
  param.type = VAR_INT_ARRAY;
  param.idata = t;
  param.size = 4;
  int32_t iv2 = 2;
  float fv2 = 0.5f;
  OpNode index = IntVar(&i);
  OpNode ptarget = Node(NODE_INT_ARRAY_PARAM);
  ptarget.sub = &index;
  struct Case {
    OpNode value;
    const char* form;
    int32_t want;
  } cases[] = {{FloatVar(&fv2), "ADDINTDIFPTR", 40}, {IntVar(&iv2), "ADDINTDIIPTR", 42}};
  i = 3;
  for (Case& c : cases) {
    OperationScaned store;
    store.tree = &c.value;
    store.tree_target = &ptarget;
    store.target_address = &param.idata;
    ByteCodeBlock b(&fn);
    EXPECT_EQ(b.AccessStore(&fn, &store, 1, nullptr), 1);
    b.Set();
    EXPECT_EQ(Opcodes(b), c.form);
    b.Exec();
    EXPECT_EQ(t[3], c.want) << c.form;
    // The parameter's record bounds the index when the code runs.
    i = 4;
    EXPECT_EQ(b.Exec(), -1.0f);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, kBounds);
    SCRIPT_RUNTIME_ERROR = nullptr;
    i = 3;
  }
  // Reads through a text parameter: its size, or its length + 1 without one.
  Variable& text = fn.params[1];
  char ab[8] = "ab";
  text.type = VAR_STRING;
  text.text = ab;
  text.size = 0;
  OpNode tindex = IntVar(&i);
  OpNode tnode = Node(NODE_STRING_PARAM);
  tnode.index = 1;
  tnode.sub = &tindex;
  fn.n_float_temps = 0;
  ByteCodeBlock tb(&fn);
  tb.CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, &tnode);
  tb.Set();
  EXPECT_EQ(Opcodes(tb), "FSTRP");
  struct Read {
    int size, index;
    float want;
  } reads[] = {{0, 1, 'b'}, {0, 2, 0}, {0, 3, -1}, {8, 7, 0}, {8, 8, -1}};
  for (const Read& r : reads) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    text.size = r.size;
    i = r.index;
    EXPECT_EQ(tb.Exec(), r.want) << r.size << " " << r.index;
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR != nullptr, r.want < 0) << r.size << " " << r.index;
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  text.text = nullptr;
  text.type = 0;
  text.size = -1;
  fn.vars = nullptr;
  fn.nvars = 0;
  param.idata = nullptr;
  param.type = 0;
  param.size = -1;
}

int Twice(Variable* args) { return args[0].ival * 2 + int(args[1].fval); }

// The arguments go into records of the call site, which the caller owns: the
// callee's own records stay as declared.
TEST_F(ByteCodeGen, BuiltInCallsPassArgumentsIntoRecordsOfTheirCallSite) {
  Fonction callee;
  callee.builtin = 1;
  callee.nparams = 2;
  callee.params[0].type = VAR_INT;
  callee.params[1].type = VAR_FLOAT;
  callee.call_int = Twice;
  float y = 3.5f, x = 0;
  OpNode seven = Node(NODE_INT_LITERAL), yv = FloatVar(&y);
  seven.index = 7;
  BindLiterals({&seven});
  OpNode arg0 = Node(0, nullptr, &seven), arg1 = Node(0, nullptr, &yv);
  arg0.sub = &arg1;
  ByteCodeBlock block(&fn);
  EXPECT_EQ(block.CodeFloatCompileNodeParamsFonctions(&x, &fn, &callee, &arg0), 0);
  block.Set();
  EXPECT_EQ(Opcodes(block), "MOVLITERALII MOVFF FLOATFUNCTIONINT");
  block.Exec();
  EXPECT_EQ(x, 17.0f);
  EXPECT_EQ(callee.params[0].ival, 0);
  ASSERT_NE(fn.call_sites, nullptr);
  EXPECT_EQ(fn.call_sites->callee, &callee);
  EXPECT_EQ(fn.call_sites->params[0].ival, 7);
  EXPECT_EQ(fn.call_sites->params[1].fval, 3.5f);
  ByteCodeBlock statement(&fn);
  statement.CodeVoidCompileNodeParamsFonctions(&fn, &callee, &arg0);
  statement.Set();
  EXPECT_EQ(Opcodes(statement), "MOVLITERALII MOVFF VOIDFUNCTIONINT");
}

TEST_F(ByteCodeGen, MissingOperandsAndDeepExpressionsAreReported) {
  OpNode half = Node(NODE_ADD);  // no operands
  ByteCodeBlock block(&fn);
  EXPECT_EQ(block.CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, nullptr), 0);
  EXPECT_EQ(block.CodeIntNodeRecursEvalueSymbolicExpression(nullptr, nullptr), 0);
  EXPECT_EQ(block.CodeOpTreeBoolean(nullptr), 0);
  EXPECT_EQ(block.CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, &half), 0);
  EXPECT_EQ(block.count, 0);
  EXPECT_EQ(list_debug_strings.Count(), 5);
  EXPECT_NE(Messages().find("missspelling of definitions"), std::string::npos);
  // a * a + 1 * (a * a + 1 * (...)) 200 deep holds one temporary per level.
  CleanDebug();
  float a = 1, one = 1;
  OpNode av = FloatVar(&a), ov = FloatVar(&one);
  std::vector<OpNode> products(200, Node(NODE_MUL, &av, &av));
  std::vector<OpNode> sums(200), scaled(200);
  for (int k = 0; k < 200; k++) {
    scaled[k] = Node(NODE_MUL, &ov, k + 1 < 200 ? &sums[k + 1] : &av);
    sums[k] = Node(NODE_ADD, &products[k], &scaled[k]);
  }
  fn.n_float_temps = 0;
  ByteCodeBlock deep(&fn);
  deep.CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, &sums[0]);
  EXPECT_EQ(list_debug_strings.Count(), 1);
  EXPECT_NE(Messages().find("expression too complex..."), std::string::npos);
  // 100 deep fits.
  CleanDebug();
  scaled[99].right = &av;
  fn.n_float_temps = 0;
  ByteCodeBlock fits(&fn);
  fits.CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, &sums[0]);
  EXPECT_EQ(list_debug_strings.Count(), 0);
  fits.Set();
  a = 2;
  EXPECT_EQ(fits.Exec(), 402.0f);
  // a * a + (a * a + (...)) of 200 terms is added from the left: a running
  // sum and a product's temporary.
  for (int k = 0; k < 200; k++) sums[k] = Node(NODE_ADD, &products[k], k + 1 < 200 ? &sums[k + 1] : &av);
  fn.n_float_temps = 0;
  ByteCodeBlock chain(&fn);
  chain.CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, &sums[0]);
  EXPECT_EQ(list_debug_strings.Count(), 0);
  EXPECT_EQ(fn.n_float_temps, 1);
  chain.Set();
  EXPECT_EQ(chain.Exec(), 802.0f);
}

// Random trees over int and float variables and literals: the generated code
// gives the tree walk's value.
TEST_F(ByteCodeGen, GeneratedCodeAgreesWithTheTreeWalk) {
  int32_t ints[3] = {7, -3, 12};
  float floats[3] = {2.5f, -0.75f, 10.0f};
  std::mt19937 rng(1234);
  std::deque<OpNode> pool;
  std::function<OpNode*(int)> build = [&](int depth) -> OpNode* {
    int pick = int(rng() % 10);
    if (depth == 0 || pick < 3) {
      int leaf = int(rng() % 4);
      if (leaf == 0) pool.push_back(IntVar(&ints[rng() % 3]));
      else if (leaf == 1) pool.push_back(FloatVar(&floats[rng() % 3]));
      else if (leaf == 2) {
        pool.push_back(Node(NODE_INT_LITERAL));
        pool.back().index = int(rng() % 9) + 1;
      } else {
        pool.push_back(Node(NODE_FLOAT_LITERAL));
        pool.back().floatValue = 0.5f * float(int(rng() % 9) + 1);
      }
      BindLiterals({&pool.back()});
      return &pool.back();
    }
    static const int kinds[] = {NODE_ADD, NODE_MUL, NODE_DIV, NODE_SUB, NODE_MOD};
    int kind = kinds[rng() % 5];
    OpNode* l = build(depth - 1);
    OpNode* r = build(depth - 1);
    pool.push_back(Node(kind, l, r));
    return &pool.back();
  };
  int compared = 0;
  for (int round = 0; round < 400; round++) {
    pool.clear();
    OpNode* root = build(1 + round % 4);
    SCRIPT_RUNTIME_ERROR = nullptr;
    float walk = fn.FloatNodeRecursEvalueSymbolicExpression(root);
    bool walk_error = SCRIPT_RUNTIME_ERROR != nullptr;
    SCRIPT_RUNTIME_ERROR = nullptr;
    fn.n_float_temps = fn.n_int_temps = 0;
    ByteCodeBlock block(&fn);
    block.CodeFloatNodeRecursEvalueSymbolicExpression(nullptr, root);
    block.Set();
    float code = block.Exec();
    bool code_error = SCRIPT_RUNTIME_ERROR != nullptr;
    EXPECT_EQ(walk_error, code_error) << "round " << round;
    // Divisions by zero of computed int operands differ (999999 in the walk).
    if (walk_error || code_error || !std::isfinite(walk) || fabsf(walk) >= 999999.0f) continue;
    EXPECT_EQ(walk, code) << "round " << round;
    compared++;
  }
  EXPECT_GT(compared, 300);
  EXPECT_EQ(Messages(), "");
}

}  // namespace
