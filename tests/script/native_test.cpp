// Native code of scripts: template bytes against the assembler's, patching,
// the arithmetic of generated code on cells, executable blocks that are never
// writable and executable at once, the fallback to tree mode, and whole
// programs run natively agreeing with the tree walk.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "script/native.h"
#include "script/nativeinternal.h"
#include "script/numeric.h"
#include "tests/script/native_forms.h"
#include "tests/script/program_generator.h"
#include "tests/script/run_fixture.h"

namespace run_test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The assembler's bytes of every template, by name.
std::map<std::string, std::string> AssembledTemplates() {
  std::map<std::string, std::string> m;
  std::istringstream in(ReadFile(std::string(VELMORA_FIXTURES) + "/native/templates.txt"));
  std::string name, hex;
  int length;
  while (in >> name >> length >> hex) m[name] = hex;
  return m;
}

std::string Hex(const uint8_t* b, int n) {
  std::string s;
  char t[3];
  for (int i = 0; i < n; i++) {
    snprintf(t, sizeof t, "%02x", b[i]);
    s += t;
  }
  return s;
}

// The x87 stack top field: 0 when the stack is empty.
int X87Top() {
#if defined(__x86_64__)
  uint16_t sw = 0;
  __asm__ volatile("fnstsw %0" : "=m"(sw));
  return (sw >> 11) & 7;
#else
  return 0;
#endif
}

#if defined(__x86_64__)
// Calls a piece with rbx, rbp and r12 to r15 holding known values: 0 when
// they all come back unchanged.
extern "C" uint64_t native_test_call_keeping(const void* code);
asm(R"(
  .text
  .p2align 4
  .type native_test_call_keeping, @function
native_test_call_keeping:
  .intel_syntax noprefix
  push rbx
  push rbp
  push r12
  push r13
  push r14
  push r15
  sub rsp, 8
  movabs rbx, 0x1111111111111111
  movabs rbp, 0x2222222222222222
  movabs r12, 0x3333333333333333
  movabs r13, 0x4444444444444444
  movabs r14, 0x5555555555555555
  movabs r15, 0x6666666666666666
  call rdi
  movabs rcx, 0x1111111111111111
  mov rax, rbx
  xor rax, rcx
  movabs rcx, 0x2222222222222222
  xor rcx, rbp
  or rax, rcx
  movabs rcx, 0x3333333333333333
  xor rcx, r12
  or rax, rcx
  movabs rcx, 0x4444444444444444
  xor rcx, r13
  or rax, rcx
  movabs rcx, 0x5555555555555555
  xor rcx, r14
  or rax, rcx
  movabs rcx, 0x6666666666666666
  xor rcx, r15
  or rax, rcx
  add rsp, 8
  pop r15
  pop r14
  pop r13
  pop r12
  pop rbp
  pop rbx
  ret
  .size native_test_call_keeping, .-native_test_call_keeping
  .att_syntax prefix
)");
#endif

bool Native() {
#if defined(__x86_64__)
  return NativeSupported();
#else
  return false;
#endif
}

TEST(NativeTemplates, BytesMatchTheAssemblerAndTheirLengths) {
  std::map<std::string, std::string> as = AssembledTemplates();
  ASSERT_FALSE(as.empty());
  // Lengths as the instruction lists give them; the guarded divisions and
  // the checked reads are longer by their guards.
  const std::map<std::string, int> lengths = {
      {"code_return_func", 12},  {"code_intintptr", 26},          {"code_floatfloatptr", 24},
      {"code_floatintptr", 24},  {"code_intfloatptr", 24},        {"code_static", 16},
      {"code_ptrptrstatic64", 25}, {"code_intstructvalueint", 50}, {"code_floatfloatadd", 36},
      {"code_intfloatfloatmul", 36}, {"code_intintadd", 38},      {"code_intintmul", 38},
      {"code_intintsub", 32},    {"code_intintshl", 34},          {"code_intintshr", 34},
      {"code_floatintintshl", 41}, {"code_floatintintshr", 41},
      {"code_floatfloatabs", 26}, {"code_floatfloatsqrt", 26}, {"code_floatfloatsinp", 26},
      {"code_floatfloatcosp", 26}, {"code_floatfloattan", 32}, {"code_floatfloatsinquick", 165},
      {"code_floatfloatsin", 227}, {"code_floatfloatcosquick", 177}, {"code_floatfloatcos", 239},
      {"code_floatintabs", 26},  {"code_floatintsqrt", 26},       {"code_floatintsin", 26},
      {"code_floatintcos", 26},  {"code_floatinttan", 32},        {"code_fld", 12},
      {"code_fild", 12},         {"code_fldintabs", 14},          {"code_fldintsin", 14},
      {"code_fldintcos", 14},    {"code_fldintsqrt", 14},         {"code_fadd", 12},
      {"code_fidiv", 12},        {"code_faddp", 2},               {"code_fsubp", 2},
      {"code_fmulp", 2},         {"code_fdivp", 2},               {"code_fldfloatsinquick", 141},
      {"code_fldfloatsin", 203}, {"code_fldfloatcosquick", 153},  {"code_fldfloatcos", 215},
      {"code_fstp", 12},         {"code_fistp", 12},              {"code_fldistp", 24},
      {"code_fldstructvalueintzero", 12}, {"code_fldstructvaluefloat_pzero", 26},
      {"code_supii", 39},        {"code_infiieq", 39},            {"code_equal", 39},
      {"code_supiistatic", 32},  {"code_infiistaticeq", 32},      {"code_notequalstatic", 32},
      {"code_sup", 17},          {"code_infeq", 17},              {"code_setjump", 13},
  };
  int count = 0;
  const NativeTemplate* t = NativeTemplates(&count);
  ASSERT_EQ(count, int(as.size()));
  Fonction f;
  for (int i = 0; i < count; i++) {
    SCOPED_TRACE(t[i].name);
    ASSERT_TRUE(as.count(t[i].name));
    EXPECT_EQ(Hex(t[i].bytes, t[i].length), as[t[i].name]);
    EXPECT_EQ(t[i].bytes[t[i].length], 0xC3);
    auto l = lengths.find(t[i].name);
    if (l != lengths.end()) {
      EXPECT_EQ(t[i].length, l->second);
    }
    // The length is measured to the end byte; one template holds 0xC3 inside
    // imul eax, ebx and is measured to its second.
    if (strcmp(t[i].name, "code_intstructvalueint") == 0) {
      EXPECT_EQ(code_sizeoperation(&f, t[i].bytes), 26);
      EXPECT_EQ(code_sizeoperationC3(&f, t[i].bytes), 50);
    } else {
      EXPECT_EQ(code_sizeoperation(&f, t[i].bytes), t[i].length);
    }
  }
}

TEST(NativeTemplates, PatchingFillsEachPlaceholderOnce) {
  Fonction f;
  uint8_t out[256];
  int cell = 0;
  int n = code_return_func(&f, out, &cell);
  uint64_t a = uint64_t(uintptr_t(&cell));
  uint8_t expect[12] = {0x48, 0x31, 0xC0, 0xA1};
  memcpy(expect + 4, &a, 8);
  ASSERT_EQ(n, 12);
  EXPECT_EQ(Hex(out, 12), Hex(expect, 12));
  EXPECT_EQ(f.gen_cursor, 12);

  // An address then a value: the value lands in its own field, not in the
  // upper half of the address field.
  int dst = 0;
  int v = 0x0BADF00D;
  n = code_intintptrstatic(&f, out, &dst, &v);
  ASSERT_EQ(n, 16);
  uint64_t got;
  memcpy(&got, out + 2, 8);
  EXPECT_EQ(got, uint64_t(uintptr_t(&dst)));
  int32_t imm;
  memcpy(&imm, out + 12, 4);
  EXPECT_EQ(imm, v);

  float one = 1.0f;
  float fd = 0;
  code_floatfloatptrstatic(&f, out, &fd, &one);
  EXPECT_EQ(Hex(out + 12, 4), "0000803f");

  // A placeholder missing from the template is not patched and the cursor stays.
  uint8_t small[4] = {1, 2, 3, 4};
  f.gen_cursor = 0;
  code_patchaddressint(&f, small, 4, 7);
  EXPECT_EQ(Hex(small, 4), "01020304");
  EXPECT_EQ(f.gen_cursor, 0);

  // No placeholder of any writer is left unpatched.
  const NativeTemplate* t = NativeTemplates(&n);
  (void)t;
  uint8_t buf[256];
  int a1 = 1, a2 = 2, a3 = 3;
  int32_t* data = &a1;
  int32_t count = 4;
  int w[] = {code_intstructvalueint(&f, buf, &a1, &a2, 1, &a3, 2), code_intintmodulo(&f, buf + 64, &a1, &a2, &a3),
             code_tabintintptr(&f, buf + 160, &a1, &data, &count, &a2)};
  uint64_t am = NATIVE_ADDRESS_MARKER;
  uint32_t vm = NATIVE_VALUE_MARKER;
  EXPECT_EQ(w[0], 50);
  for (int i = 0; i + 4 <= 256; i++) {
    EXPECT_NE(memcmp(buf + i, &vm, 4), 0) << i;
    if (i + 8 <= 256) {
      EXPECT_NE(memcmp(buf + i, &am, 8), 0) << i;
    }
  }
}

// Generator limits: more than 128 temporaries, or more code than the work
// buffer holds, give no code.
TEST(NativeGenerator, LimitsRefuseTheTree) {
  Fonction f;
  f.float_temps = static_cast<float*>(calloc(128, sizeof(float)));
  f.int_temps = static_cast<int32_t*>(calloc(128, sizeof(int32_t)));
  float a = 1.5f;
  std::vector<OpNode> nodes(1200);
  // a * (a * (a * ...)): one more temporary per level.
  auto nested = [&](int depth) {
    for (int i = 0; i < depth; i++) {
      OpNode& add = nodes[size_t(2 * i)];
      OpNode& leaf = nodes[size_t(2 * i + 1)];
      leaf.floatPtr = &a;
      add.kind = NODE_MUL;
      add.left = &leaf;
      add.right = i + 1 < depth ? &nodes[size_t(2 * i + 2)] : &leaf;
    }
    return &nodes[0];
  };
  std::vector<uint8_t> buffer(NATIVE_WORK_BUFFER);
  EXPECT_GT(CodeFloatNodeRecursEvalueSymbolicExpression(&f, nullptr, buffer.data(), 0, nested(100)), 0);
  f.n_float_temps = 0;
  EXPECT_EQ(CodeFloatNodeRecursEvalueSymbolicExpression(&f, nullptr, buffer.data(), 0, nested(140)), -1);
  // a - a - a - ...: one template per link, past the work buffer.
  for (OpNode& n : nodes) n = OpNode();
  for (int i = 0; i < 600; i++) {
    OpNode& link = nodes[size_t(2 * i)];
    OpNode& leaf = nodes[size_t(2 * i + 1)];
    leaf.floatPtr = &a;
    link.kind = NODE_SUB;
    link.left = &leaf;
    link.right = &leaf;
    link.sub = i + 1 < 600 ? &nodes[size_t(2 * i + 2)] : nullptr;
  }
  f.n_float_temps = 0;
  EXPECT_EQ(CodeFloatNodeRecursEvalueSymbolicExpression(&f, nullptr, buffer.data(), 0, &nodes[0]), -1);
  free(f.float_temps);
  free(f.int_temps);
  f.float_temps = nullptr;
  f.int_temps = nullptr;
}

// Index pieces: their own buffer and size, the temporary cursors cleared,
// the operation's main piece untouched; sizes outside 1 to 32767 refused.
TEST(NativeGenerator, IndexPiecesHoldTheirSize) {
  Fonction f;
  OperationScaned op;
  f.n_bool_temps = 3;
  f.n_int_temps = 4;
  f.n_float_temps = 5;
  ASSERT_TRUE(InitAsmCodeSto(&f, &op, 40));
  EXPECT_NE(op.code_next, nullptr);
  EXPECT_EQ(op.code_b, 40);
  EXPECT_EQ(op.code, nullptr);
  EXPECT_EQ(op.code_a, 0);
  EXPECT_EQ(f.n_bool_temps + f.n_int_temps + f.n_float_temps, 0);
  free(op.code_next);
  ASSERT_TRUE(InitAsmCodeSto(&f, &op, NATIVE_PIECE_MAX));
  EXPECT_EQ(op.code_b, NATIVE_PIECE_MAX);
  free(op.code_next);
  OperationScaned other;
  EXPECT_FALSE(InitAsmCodeSto(&f, &other, NATIVE_PIECE_MAX + 1));
  EXPECT_FALSE(InitAsmCodeSto(&f, &other, 0));
  EXPECT_EQ(other.code_next, nullptr);
  EXPECT_EQ(other.code_b, 0);
}

// Runs one template closed by its end byte, from a writable then executable
// block, and reports whether a bounds check left it.
class Piece {
 public:
  explicit Piece(Fonction* f) : f_(f) {}
  bool Run(const std::function<int(uint8_t*)>& write) {
    uint8_t code[512];
    int n = write(code);
    code[n] = 0xC3;
    uint8_t* block = NativeMapBlock(size_t(n) + 1);
    if (!block) return false;
    memcpy(block, code, size_t(n) + 1);
    EXPECT_TRUE(NativeProtectBlock(block, size_t(n) + 1));
    int offset = -1;
    bool ok;
#if defined(__x86_64__)
    if (check_registers) {
      // Called as a plain function: the fault cell tells whether it left
      // through a fault.
      f_->native_frame = nullptr;
      kept = native_test_call_keeping(block) == 0;
      ok = f_->native_frame == nullptr;
      f_->native_frame = nullptr;
    } else {
      ok = NativeRun(f_, block, &offset);
    }
#else
    ok = NativeRun(f_, block, &offset);
#endif
    NativeUnmapBlock(block, size_t(n) + 1);
    return ok;
  }
  // Runs through a caller that checks rbx, rbp and r12 to r15, and whether
  // the last piece kept them.
  bool check_registers = false;
  bool kept = false;

 private:
  Fonction* f_;
};

class NativeCells : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Native()) GTEST_SKIP() << "no x86-64 processor with SSE3";
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
    f.int_temps = static_cast<int32_t*>(calloc(NATIVE_INT_CELLS, sizeof(int32_t)));
    f.float_temps = static_cast<float*>(calloc(NATIVE_FLOAT_CELLS, sizeof(float)));
  }
  void TearDown() override {
    SCRIPT_RUNTIME_ERROR = nullptr;
    free(f.int_temps);
    free(f.float_temps);
    f.int_temps = nullptr;
    f.float_temps = nullptr;
  }
  Fonction f;
  Piece p{&f};
};

TEST_F(NativeCells, IntAndFloatArithmetic) {
  int a, b, r;
  float x, y, d;
  auto ii = [&](int (*w)(Fonction*, uint8_t*, int*, const int*, const int*), int l, int rr) {
    a = l;
    b = rr;
    r = 12345;
    EXPECT_TRUE(p.Run([&](uint8_t* o) { return w(&f, o, &r, &a, &b); }));
    return r;
  };
  EXPECT_EQ(ii(code_intintadd, 2147483647, 1), int(0x80000000u));
  EXPECT_EQ(ii(code_intintmul, 65536, 65536), 0);
  EXPECT_EQ(ii(code_intintsub, -5, 7), -12);
  EXPECT_EQ(ii(code_intintdiv, -7, 2), -3);
  EXPECT_EQ(ii(code_intintmodulo, -7, 2), -1);
  EXPECT_EQ(ii(code_intintmodulo, 7, -2), 1);
  EXPECT_EQ(ii(code_intintshl, 1, 33), 2);
  EXPECT_EQ(ii(code_intintshr, -8, 1), -4);
  // Division never traps.
  EXPECT_EQ(ii(code_intintdiv, 5, 0), 999999);
  EXPECT_EQ(ii(code_intintdiv, int(0x80000000u), -1), int(0x80000000u));
  EXPECT_EQ(ii(code_intintmodulo, int(0x80000000u), -1), 0);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  EXPECT_EQ(ii(code_intintmodulo, 5, 0), 0);
  ASSERT_NE(SCRIPT_RUNTIME_ERROR, nullptr);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Division by zero.");
  SCRIPT_RUNTIME_ERROR = nullptr;
  // The call-out had rsp 16-byte aligned and the x87 stack empty.
  uint32_t rsp = 0;
  uint16_t fsw = 0xFFFF;
  NativeLastCallOut(&rsp, &fsw);
  EXPECT_EQ(rsp, 8u);
  EXPECT_EQ((fsw >> 11) & 7, 0);

  a = 65536;
  b = 65536;
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_floatintintmul(&f, o, &d, &a, &b); }));
  EXPECT_EQ(d, 4294967296.0f);
  a = 7;
  b = 2;
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_floatintintdiv(&f, o, &d, &a, &b); }));
  EXPECT_EQ(d, 3.5f);
  b = 0;
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_floatintintdiv(&f, o, &d, &a, &b); }));
  EXPECT_EQ(d, 999999.0f);
  x = 1.0f;
  y = 0.0f;
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_floatfloatdiv(&f, o, &d, &x, &y); }));
  EXPECT_TRUE(std::isinf(d) && d > 0);
  a = 3;
  b = 2;
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_floatintintshl(&f, o, &d, &a, &b); }));
  EXPECT_EQ(d, 12.0f);
  // An int destination truncates: 3 + 0.5 gives 3, 0.5 x 5.0 gives 2, -2.7 gives -2.
  a = 3;
  y = 0.5f;
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_intintfloatadd(&f, o, &r, &a, &y); }));
  EXPECT_EQ(r, 3);
  x = 0.5f;
  y = 5.0f;
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_intfloatfloatmul(&f, o, &r, &x, &y); }));
  EXPECT_EQ(r, 2);
  x = -2.7f;
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_intfloatptr(&f, o, &r, &x); }));
  EXPECT_EQ(r, -2);
  int lit = 16777217;
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_floatintptrstatic(&f, o, &d, &lit); }));
  EXPECT_EQ(d, 16777216.0f);
  // Through single precision and back: rounded to the float, then
  // truncated; 2^31 is out of range and gives INT_MIN.
  struct {
    int (*w)(Fonction*, uint8_t*, int*, const float*);
    int target;
    float value;
    int want;
  } rows[] = {{code_intaddfloat, 16777216, 1.0f, 16777216}, {code_intaddfloat, 3, 0.5f, 3},
              {code_intsubfloat, 3, 0.5f, 2},              {code_intsubfloat, -3, 0.5f, -3},
              {code_intaddfloat, 2147483647, 0.0f, int(0x80000000u)}};
  for (auto& row : rows) {
    r = row.target;
    y = row.value;
    EXPECT_TRUE(p.Run([&](uint8_t* o) { return row.w(&f, o, &r, &y); }));
    EXPECT_EQ(r, row.want) << row.target << " " << row.value;
  }
  for (int v : {16777217, -16777219, 2147483647, 5}) {
    a = v;
    EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_intintround(&f, o, &r, &a); }));
    EXPECT_EQ(r, ScriptFloatToInt(float(v)));
  }
}

TEST_F(NativeCells, CheckedReadsFaultOutsideTheirBound) {
  int32_t data[4] = {10, 20, 30, 40};
  int32_t* cell = data;
  int32_t count = 4;
  int index = 3, r = 0;
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_tabintintptr(&f, o, &r, &cell, &count, &index); }));
  EXPECT_EQ(r, 40);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  // Past the end and negative: the read is not made, the bounds error
  // raised, and the caller's registers come back.
  p.check_registers = true;
  for (int bad : {4, -1}) {
    index = bad;
    r = 5;
    EXPECT_FALSE(p.Run([&](uint8_t* o) { return code_tabintintptr(&f, o, &r, &cell, &count, &index); }));
    EXPECT_TRUE(p.kept);
    EXPECT_EQ(r, 5);
    ASSERT_NE(SCRIPT_RUNTIME_ERROR, nullptr);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Indices are overpassing array boundary.");
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
  p.check_registers = false;
  // String bytes read unsigned.
  char text[4] = {'a', char(0xE9), 0, 0};
  char* tcell = text;
  int32_t tcount = 4;
  float d = 0;
  index = 1;
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_strintptr(&f, o, &r, &tcell, &tcount, &index); }));
  EXPECT_EQ(r, 233);
  EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_strfloatptr(&f, o, &d, &tcell, &tcount, &index); }));
  EXPECT_EQ(d, 233.0f);
  // A string variable's byte: bounded by its size, or by its length and end
  // byte without one; no text is a pointer fault.
  char word[8] = {'a', 'b', char(0xE9), 0, 'x', 'y', 0, 0};
  char* chars = word;
  int32_t size = 0;
  struct {
    int32_t size;
    int index;
    bool has_text;
    int want;  // -1: bounds fault, -2: pointer fault
  } rows[] = {{0, 2, true, 233}, {0, 3, true, 0}, {0, 4, true, -1}, {8, 5, true, 'y'},
              {8, 8, true, -1},  {0, -1, true, -1}, {8, 0, false, -2}};
  for (auto& row : rows) {
    size = row.size;
    index = row.index;
    chars = row.has_text ? word : nullptr;
    r = 77;
    d = 77;
    p.check_registers = true;
    bool ok = p.Run([&](uint8_t* o) { return code_strbyteint(&f, o, &r, &chars, &size, &index); });
    EXPECT_TRUE(p.kept);
    bool okf = p.Run([&](uint8_t* o) { return code_strbytefloat(&f, o, &d, &chars, &size, &index); });
    EXPECT_TRUE(p.kept);
    SCOPED_TRACE(row.index);
    EXPECT_EQ(ok, row.want >= 0);
    EXPECT_EQ(okf, row.want >= 0);
    EXPECT_EQ(r, row.want >= 0 ? row.want : 77);
    EXPECT_EQ(d, row.want >= 0 ? float(row.want) : 77.0f);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, row.want == -1   ? "Indices are overpassing array boundary."
                                       : row.want == -2 ? "Pointer is invalid."
                                                        : nullptr);
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
}

using FloatMath = int (*)(Fonction*, uint8_t*, float*, const float*);
// The comparison templates against the walk's rules: ints signed and
// exact, floats with a NaN side failing > and >= and passing < and <=.
TEST_F(NativeCells, ComparisonsDecideAsTheWalk) {
  uint8_t flag = 0;
  const int kinds[] = {NATIVE_EQ, NATIVE_NE, NATIVE_GT, NATIVE_LT, NATIVE_GE, NATIVE_LE};
  using Writer = int (*)(Fonction*, uint8_t*, uint8_t*, const int*, const int*);
  const Writer cells[] = {code_equal, code_notequal, code_supii, code_infii, code_supiieq, code_infiieq};
  const Writer literals[] = {code_equalstatic, code_notequalstatic, code_supiistatic, code_infiistatic,
                             code_supiistaticeq, code_infiistaticeq};
  auto answer = [](int kind, int64_t a, int64_t b) {
    switch (kind) {
      case NATIVE_EQ: return a == b;
      case NATIVE_NE: return a != b;
      case NATIVE_GT: return a > b;
      case NATIVE_LT: return a < b;
      case NATIVE_GE: return a >= b;
      default: return a <= b;
    }
  };
  const int pairs[][2] = {{3, 2}, {2, 3}, {5, 5}, {-1, 0}, {16777217, 16777216}, {int(0x80000000u), 2147483647}};
  int a = 0, b = 0;
  for (int k = 0; k < 6; k++)
    for (const auto& pair : pairs) {
      SCOPED_TRACE(std::to_string(kinds[k]) + " " + std::to_string(pair[0]) + " " + std::to_string(pair[1]));
      a = pair[0];
      b = pair[1];
      flag = 7;
      EXPECT_TRUE(p.Run([&](uint8_t* o) { return cells[k](&f, o, &flag, &a, &b); }));
      EXPECT_EQ(flag, answer(kinds[k], a, b) ? 1 : 0);
      flag = 7;
      EXPECT_TRUE(p.Run([&](uint8_t* o) { return literals[k](&f, o, &flag, &a, &b); }));
      EXPECT_EQ(flag, answer(kinds[k], a, b) ? 1 : 0);
    }
  // The literal is fixed into the code when it is written.
  uint8_t code[64];
  a = 3;
  b = 2;
  const int n = code_supiistatic(&f, code, &flag, &a, &b);
  b = 9;
  int32_t fixed;
  memcpy(&fixed, code + 14, 4);
  EXPECT_EQ(n, 32);
  EXPECT_EQ(fixed, 2);

  // Floats on the stack, the right pushed first.
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const float values[][2] = {{1.5f, 1.5f}, {-1.0f, 0.0f}, {2.0f, 1.99f}, {nan, 1.0f}, {1.0f, nan}, {nan, nan},
                             {-0.0f, 0.0f}, {inf, 3e38f}, {-inf, -inf}};
  using StackWriter = int (*)(Fonction*, uint8_t*, uint8_t*);
  const StackWriter stack[] = {code_sup, code_inf, code_supeq, code_infeq};
  const int stack_kinds[] = {NATIVE_GT, NATIVE_LT, NATIVE_GE, NATIVE_LE};
  float x = 0, y = 0;
  for (int k = 0; k < 4; k++)
    for (const auto& v : values) {
      SCOPED_TRACE(std::to_string(stack_kinds[k]) + " " + std::to_string(v[0]) + " " + std::to_string(v[1]));
      x = v[0];
      y = v[1];
      flag = 7;
      EXPECT_TRUE(p.Run([&](uint8_t* o) {
        int m = code_fld(&f, o, &y);
        m += code_fld(&f, o + m, &x);
        return m + stack[k](&f, o + m, &flag);
      }));
      const bool walk = stack_kinds[k] == NATIVE_GT   ? x > y
                        : stack_kinds[k] == NATIVE_GE ? x >= y
                        : stack_kinds[k] == NATIVE_LE ? !(x > y)
                                                      : !(x >= y);
      EXPECT_EQ(flag, walk ? 1 : 0);
      EXPECT_EQ(X87Top(), 0);
    }
}

// Element stores with their one check, against the walk's rules: the value
// (an int through a float) truncated for an int or a byte, += and -= in
// single precision on an int element's float, a byte's sum wrapped.
TEST_F(NativeCells, ElementStoresKeepTheWalksConversions) {
  int32_t ints[4] = {0, 0, 0, 0};
  float floats[4] = {0, 0, 0, 0};
  char text[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0};
  int32_t* icell = ints;
  float* fcell = floats;
  char* tcell = text;
  int32_t count = 4, size = 8;
  int index = 0, iv = 0;
  float fv = 0;
  const float nan = std::nanf("");
  enum { INT, FLOAT, BYTE };
  struct Row {
    int element;
    char op;
    bool int_source;
    float before;
    double source;
    float want;
  };
  const Row rows[] = {
      // Bytes keep the low 8 bits of the truncated value.
      {BYTE, '=', true, 0, 300, 44},          {BYTE, '=', true, 0, -1, 255},
      {BYTE, '=', false, 0, 300.7, 44},       {BYTE, '=', false, 0, -1.5, 255},
      {BYTE, '=', false, 9, nan, 0},          {BYTE, '=', true, 0, 16777217, 0},
      {BYTE, '+', true, 250, 10, 4},          {BYTE, '-', true, 3, 5, 254},
      {BYTE, '+', false, 10, -2.9, 8},        {BYTE, '-', false, 10, 3e9, 10},
      // Ints: truncated toward zero; past the range -2147483648; += and -=
      // on the element's float, the sum truncated.
      {INT, '=', true, 0, 16777217, 16777216}, {INT, '+', true, 16777216, 1, 16777216},
      {INT, '-', false, 5, 0.5, 4},           {INT, '+', false, 5, 0.5, 5},
      {INT, '-', false, -5, 0.5, -5},         {INT, '+', false, 1, 3e9, -2147483648.0f},
      {INT, '-', true, 7, -3, 10},            {INT, '+', false, 2, nan, -2147483648.0f},
      // Floats: element minus source, not the reverse.
      {FLOAT, '=', true, 0, 16777217, 16777216}, {FLOAT, '+', true, 0.5f, 2, 2.5f},
      {FLOAT, '-', false, 1.0f, 0.25, 0.75f},  {FLOAT, '-', true, 1.0f, 3, -2.0f},
      {FLOAT, '+', false, 1e8f, 1.0, 1e8f},
  };
  using IntStore = int (*)(Fonction*, uint8_t*, int32_t* const*, const int32_t*, const int*, const int*);
  using IntFStore = int (*)(Fonction*, uint8_t*, int32_t* const*, const int32_t*, const int*, const float*);
  using FloatStore = int (*)(Fonction*, uint8_t*, float* const*, const int32_t*, const int*, const int*);
  using FloatFStore = int (*)(Fonction*, uint8_t*, float* const*, const int32_t*, const int*, const float*);
  using CharStore = int (*)(Fonction*, uint8_t*, char* const*, const int32_t*, const int*, const int*);
  using CharFStore = int (*)(Fonction*, uint8_t*, char* const*, const int32_t*, const int*, const float*);
  const IntStore int_ii[3] = {code_storeintdii, code_addstoreintdii, code_substoreintdii};
  const IntFStore int_if[3] = {code_storeintdif, code_addstoreintdif, code_substoreintdif};
  const FloatStore float_ii[3] = {code_storefloatdii, code_addstorefloatdii, code_substorefloatdii};
  const FloatFStore float_if[3] = {code_storefloatdif, code_addstorefloatdif, code_substorefloatdif};
  const CharStore char_ii[3] = {code_storechardii, code_addstorechardii, code_substorechardii};
  const CharFStore char_if[3] = {code_storechardif, code_addstorechardif, code_substorechardif};
  auto write = [&](const Row& row, uint8_t* o) {
    const int by = row.op == '+' ? 1 : row.op == '-' ? 2 : 0;
    switch (row.element) {
      case INT:
        return row.int_source ? int_ii[by](&f, o, &icell, &count, &index, &iv)
                              : int_if[by](&f, o, &icell, &count, &index, &fv);
      case FLOAT:
        return row.int_source ? float_ii[by](&f, o, &fcell, &count, &index, &iv)
                              : float_if[by](&f, o, &fcell, &count, &index, &fv);
      default:
        return row.int_source ? char_ii[by](&f, o, &tcell, &size, &index, &iv)
                              : char_if[by](&f, o, &tcell, &size, &index, &fv);
    }
  };
  auto element = [&](const Row& row) {
    return row.element == INT ? float(ints[index]) : row.element == FLOAT ? floats[index] : float((unsigned char)text[index]);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.element) + row.op + std::to_string(row.source));
    index = 2;
    ints[2] = int(row.before);
    floats[2] = row.before;
    text[2] = char(int(row.before));
    iv = int(row.source);
    fv = float(row.source);
    p.check_registers = true;
    EXPECT_TRUE(p.Run([&](uint8_t* o) { return write(row, o); }));
    EXPECT_TRUE(p.kept);
    EXPECT_EQ(element(row), row.want);
    // Neighbours untouched; out of range (at the count, negative) nothing
    // is stored and the bounds error is raised.
    EXPECT_EQ(ints[1] | ints[3], 0);
    EXPECT_EQ(text[1], 'b');
    EXPECT_EQ(text[3], 'd');
    for (int bad : {row.element == BYTE ? 8 : 4, -1}) {
      index = bad;
      EXPECT_FALSE(p.Run([&](uint8_t* o) { return write(row, o); }));
      EXPECT_TRUE(p.kept);
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Indices are overpassing array boundary.");
      SCRIPT_RUNTIME_ERROR = nullptr;
    }
    index = 2;
    EXPECT_EQ(element(row), row.want);
    EXPECT_EQ(X87Top(), 0);
  }
  EXPECT_EQ(std::string(text, 8), std::string("ab") + char(text[2]) + "defg" + '\0');
  // A string without a size is bounded by its length and end byte; without
  // a text the pointer error is raised.
  size = 0;
  text[2] = 'c';
  text[4] = 0;
  iv = 65;
  for (int at : {5, 4}) {
    index = at;
    const bool ok = p.Run([&](uint8_t* o) { return code_storechardii(&f, o, &tcell, &size, &index, &iv); });
    EXPECT_EQ(ok, at == 4);
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
  EXPECT_EQ(text[4], 'A');
  EXPECT_EQ(text[5], 'f');
  tcell = nullptr;
  index = 0;
  EXPECT_FALSE(p.Run([&](uint8_t* o) { return code_addstorechardif(&f, o, &tcell, &size, &index, &fv); }));
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Pointer is invalid.");
  SCRIPT_RUNTIME_ERROR = nullptr;
}

// The parabola sines and cosines give the walk's floats bit for bit.
TEST_F(NativeCells, ParabolaSinesMatchTheWalkBitForBit) {
  using Walk = float (*)(float);
  const FloatMath code[] = {code_ssesin, code_ssesinquick, code_ssecos, code_ssecosquick};
  const Walk walk[] = {sinfast, sinquick, cosfast, cosquick};
  std::vector<float> args = {0.0f, -0.0f, 1.0f, -1.0f, 3.1415927f, -3.1415927f, 1.5707964f, 2.5f, 1e-40f,
                             8388607.5f, 8388608.0f, -8388609.0f, 16777215.0f, 2147483520.0f, -2147483648.0f,
                             2147483648.0f, 6.7e9f, -1e30f, INFINITY, -INFINITY, std::nanf("")};
  for (float v = -40.0f; v <= 40.0f; v += 0.0371f) args.push_back(v);
  // The parities next to each odd and even multiple of pi.
  for (int k = -7; k <= 7; k++) {
    const float m = float(k) * 3.1415927f;
    args.push_back(std::nextafter(m, -INFINITY));
    args.push_back(m);
    args.push_back(std::nextafter(m, INFINITY));
  }
  auto bits = [](float v) {
    uint32_t u;
    memcpy(&u, &v, 4);
    return v != v ? 0x7FC00000u : u;
  };
  float x = 0, d = 0;
  uint8_t buffer[512];
  for (int w = 0; w < 4; w++) {
    const int n = code[w](&f, buffer, &d, &x);
    EXPECT_GT(n, 150);
    for (float v : args) {
      x = v;
      d = 12345;
      ASSERT_TRUE(p.Run([&](uint8_t* o) { return code[w](&f, o, &d, &x); }));
      EXPECT_EQ(bits(d), bits(walk[w](v))) << w << " of " << v;
    }
  }
  EXPECT_EQ(X87Top(), 0);
}

using IntMath = int (*)(Fonction*, uint8_t*, float*, const int*);

TEST_F(NativeCells, MathTemplatesKnownAnswers) {
  float x = 0, d = 0;
  auto fm = [&](FloatMath w, float v) {
    x = v;
    d = 12345;
    EXPECT_TRUE(p.Run([&](uint8_t* o) { return w(&f, o, &d, &x); }));
    return d;
  };
  int i = 0;
  auto im = [&](IntMath w, int v) {
    i = v;
    d = 12345;
    EXPECT_TRUE(p.Run([&](uint8_t* o) { return w(&f, o, &d, &i); }));
    return d;
  };
  const float pi = 3.1415927f;
  // Zeros and signs: sin of pi is -0 (k = 1, y = 0, negated); cos of 0 is 1
  // (t = 0.5 rounds to the even k = 0).
  for (FloatMath w : {code_floatfloatsinquick, code_floatfloatsin}) {
    float z = fm(w, 0.0f);
    EXPECT_TRUE(z == 0 && !std::signbit(z));
    z = fm(w, pi);
    EXPECT_TRUE(z == 0 && std::signbit(z));
    // The scratch cells: parity, reduced argument.
    EXPECT_EQ(*NativeValInt(&f), 1);
    EXPECT_EQ(*NativeValRound(&f), 0.0f);
    EXPECT_NEAR(fm(w, 1.5f * pi), -1.0f, 1e-6f);
  }
  EXPECT_EQ(fm(code_floatfloatcosquick, 0.0f), 1.0f);
  EXPECT_EQ(fm(code_floatfloatcos, 0.0f), 1.0f);
  // The quick sine keeps |y| in VAL_ABS, the corrected one the parabola r.
  fm(code_floatfloatsinquick, -1.0f);
  EXPECT_EQ(*NativeValAbs(&f), 1.0f);
  EXPECT_EQ(*NativeValRound(&f), -1.0f);
  fm(code_floatfloatsin, 0.5f);
  EXPECT_NEAR(*NativeValAbs(&f), 1.2732395f * 0.5f - 0.4052847f * 0.25f, 1e-6f);
  // Within the reduction's range: the parabola within 0.057, corrected
  // within 0.0011, on both sides of zero and far from it.
  double worst[4] = {0, 0, 0, 0};
  for (float v = -40.0f; v <= 40.0f; v += 0.0371f) {
    worst[0] = std::max(worst[0], std::fabs(fm(code_floatfloatsinquick, v) - std::sin(double(v))));
    worst[1] = std::max(worst[1], std::fabs(fm(code_floatfloatsin, v) - std::sin(double(v))));
    worst[2] = std::max(worst[2], std::fabs(fm(code_floatfloatcosquick, v) - std::cos(double(v))));
    worst[3] = std::max(worst[3], std::fabs(fm(code_floatfloatcos, v) - std::cos(double(v))));
  }
  EXPECT_LT(worst[0], 0.057);
  EXPECT_LT(worst[1], 0.0011);
  EXPECT_LT(worst[2], 0.057);
  EXPECT_LT(worst[3], 0.0011);
  EXPECT_GT(worst[0], 0.05);  // the parabola, not fsin
  // The processor's functions, the tangent as sine over cosine.
  EXPECT_EQ(fm(code_floatfloatsinp, 1.0f), float(std::sin(1.0)));
  EXPECT_EQ(fm(code_floatfloatcosp, 1.0f), float(std::cos(1.0)));
  EXPECT_EQ(fm(code_floatfloattan, 0.5f), float(std::tan(0.5)));
  EXPECT_EQ(fm(code_floatfloatabs, -2.5f), 2.5f);
  EXPECT_TRUE(std::isnan(fm(code_floatfloatsqrt, -1.0f)));
  // An int argument: fsin / fcos whatever the variant, exact conversion.
  EXPECT_EQ(im(code_floatintsin, 1), float(std::sin(1.0)));
  EXPECT_EQ(im(code_floatintcos, 2), float(std::cos(2.0)));
  EXPECT_EQ(im(code_floatinttan, 1), float(std::tan(1.0)));
  EXPECT_EQ(im(code_floatintabs, int(0x80000000u)), 2147483648.0f);
  EXPECT_EQ(im(code_floatintsqrt, 16777217), float(std::sqrt(16777217.0)));
  // The scratch cells are the function's own.
  Fonction g;
  g.int_temps = static_cast<int32_t*>(calloc(NATIVE_INT_CELLS, sizeof(int32_t)));
  g.float_temps = static_cast<float*>(calloc(NATIVE_FLOAT_CELLS, sizeof(float)));
  uint8_t a[256], b[256];
  code_floatfloatsin(&f, a, &d, &x);
  code_floatfloatsin(&g, b, &d, &x);
  EXPECT_NE(memcmp(a, b, 227), 0);
  free(g.int_temps);
  free(g.float_temps);
  g.int_temps = nullptr;
  g.float_temps = nullptr;
  // The templates leave the x87 stack as they found it.
  EXPECT_EQ(X87Top(), 0);
}

// A host's text hook in place of the library's: lengths and comparisons
// come back as 40 + the intrinsic's number.
int HostTextHook(Fonction*, int number, const char*) { return 40 + number; }

// The text templates read a char string in place: its length bounded by its
// size (sixteen, eight and one byte at a time), unbounded without a size, 0
// without text; its comparison with a literal 0 when equal, else 1. Each
// answer is the intrinsic's (strnlen within the size, then the lengths and
// the bytes compared). While a host's hook replaces the library's they call
// the intrinsic (which calls the hook); the exact form gives -1 instead.
TEST_F(NativeCells, TextTemplatesReadTheBytesInPlace) {
  ScriptInstallLibraryHooks();
  ASSERT_EQ(ScriptTextIntrinsic, ScriptLibraryTextHook());
  struct Text {
    const char* bytes;  // null: no text
    int stored;         // bytes copied into the block (no zero added)
    int size;           // the variable's size; 0 or less: none
    int length;         // strlen's answer
  };
  const std::string a16(16, 'a'), b39(39, 'b');
  const Text texts[] = {
      {nullptr, 0, 16, 0},         {"", 1, 16, 0},           {"abcdefgh", 9, 16, 8},
      {a16.c_str(), 16, 16, 16},   {b39.c_str(), 23, 23, 23}, {b39.c_str(), 24, 24, 24},
      {b39.c_str(), 40, 40, 39},   {"abcdefghijklmno", 16, 16, 15}, {"abcde", 6, 10, 5},
      {"hello", 6, 0, 5},          {"hello", 6, -1, 5},      {"abcdef", 6, 3, 3},
      {"abcdefghijklmnopq", 18, 40, 17}, {"abcdefghijk", 12, 12, 11},
  };
  const char* literals[] = {"", "a", "abc", "abcde", "abcdefgh", "abcdefghi", "aaaaaaaaaaaaaaaa", "abcdefghijklmno",
                            "abcdefghijklmnop", "hello", "abcdefghijklmnopq", "abcdefghijk", b39.c_str()};
  OpNode node;
  node.kind = NODE_INTRINSIC;
  ScriptCallSite site;
  site.callee = &f;
  site.intrinsic = &node;
  int answers[2] = {0, 0};
  for (const Text& t : texts) {
    SCOPED_TRACE(std::string(t.bytes ? t.bytes : "(none)") + " size " + std::to_string(t.size));
    // The text's stored bytes, then bytes that are no zero.
    std::vector<char> block(64, 'z');
    if (t.bytes) memcpy(block.data(), t.bytes, size_t(t.stored));
    char* text = t.bytes ? block.data() : nullptr;
    int32_t size = t.size;
    const int length = t.length;
    if (text) {
      EXPECT_EQ(strnlen(text, t.size > 0 ? size_t(t.size) : 64), size_t(length));
    }
    int d = -7;
    node.index = 8;
    ASSERT_TRUE(p.Run([&](uint8_t* o) { return code_textlength(&f, o, &site, &text, &size, &d); }));
    EXPECT_EQ(d, length);
    int64_t rax = -7;
    ASSERT_TRUE(p.Run([&](uint8_t* o) {
      int n = code_exacttextlength(&f, o, &text, &size);
      o[n++] = 0x48;  // movabs [rax's cell], rax
      o[n++] = 0xA3;
      const uint64_t cell = uint64_t(uintptr_t(&rax));
      memcpy(o + n, &cell, 8);
      return n + 8;
    }));
    EXPECT_EQ(rax, length);
    node.index = 4;
    for (const char* literal : literals) {
      const int l = int(strlen(literal));
      const int equal = length == l && memcmp(text ? text : "", literal, size_t(l)) == 0 ? 0 : 1;
      d = -7;
      ASSERT_TRUE(p.Run([&](uint8_t* o) { return code_textequal(&f, o, &site, &text, &size, literal, l, &d); }));
      EXPECT_EQ(d, equal) << literal;
      answers[equal]++;
    }
    // Through the host's hook.
    ScriptTextIntrinsic = HostTextHook;
    node.index = 8;
    EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_textlength(&f, o, &site, &text, &size, &d); }));
    EXPECT_EQ(d, 48);
    EXPECT_TRUE(p.Run([&](uint8_t* o) {
      int n = code_exacttextlength(&f, o, &text, &size);
      o[n++] = 0x48;
      o[n++] = 0xA3;
      const uint64_t cell = uint64_t(uintptr_t(&rax));
      memcpy(o + n, &cell, 8);
      return n + 8;
    }));
    EXPECT_EQ(rax, -1);
    node.index = 4;
    EXPECT_TRUE(p.Run([&](uint8_t* o) { return code_textequal(&f, o, &site, &text, &size, "abc", 3, &d); }));
    EXPECT_EQ(d, 44);
    ScriptTextIntrinsic = ScriptLibraryTextHook();
  }
  // Both answers met, each many times.
  EXPECT_GT(answers[0], 10);
  EXPECT_GT(answers[1], 60);
  EXPECT_EQ(X87Top(), 0);
}

// Pieces of x87 stack code, built from the stack templates in order.
TEST_F(NativeCells, StackTemplatesCompose) {
  float a = 7.5f, b = 2.5f, c = 0.5f, d = 0;
  int n = 3, r = 0;
  using W = std::function<int(uint8_t*)>;
  auto run = [&](std::vector<W> parts) {
    return p.Run([&](uint8_t* o) {
      int at = 0;
      for (const W& w : parts) at += w(o + at);
      return at;
    });
  };
  // a - b, a / b, top - c, a * n + b, int ops.
  struct Row {
    std::vector<W> code;
    float want;
  } rows[] = {
      {{[&](uint8_t* o) { return code_fld(&f, o, &a); }, [&](uint8_t* o) { return code_fld(&f, o, &b); },
        [&](uint8_t* o) { return code_fsubp(&f, o); }},
       5.0f},
      {{[&](uint8_t* o) { return code_fld(&f, o, &a); }, [&](uint8_t* o) { return code_fld(&f, o, &b); },
        [&](uint8_t* o) { return code_fdivp(&f, o); }},
       3.0f},
      {{[&](uint8_t* o) { return code_fld(&f, o, &a); }, [&](uint8_t* o) { return code_fsub(&f, o, &c); }}, 7.0f},
      {{[&](uint8_t* o) { return code_fld(&f, o, &a); }, [&](uint8_t* o) { return code_fimul(&f, o, &n); },
        [&](uint8_t* o) { return code_fadd(&f, o, &b); }},
       25.0f},
      {{[&](uint8_t* o) { return code_fild(&f, o, &n); }, [&](uint8_t* o) { return code_fidiv(&f, o, &n); },
        [&](uint8_t* o) { return code_fisub(&f, o, &n); }, [&](uint8_t* o) { return code_fiadd(&f, o, &n); }},
       1.0f},
      {{[&](uint8_t* o) { return code_fld(&f, o, &c); }, [&](uint8_t* o) { return code_fldfloatcos(&f, o); },
        [&](uint8_t* o) { return code_fld(&f, o, &c); }, [&](uint8_t* o) { return code_fldfloatsin(&f, o); },
        [&](uint8_t* o) { return code_faddp(&f, o); }},
       float(std::cos(0.5) + std::sin(0.5))},
  };
  for (Row& row : rows) {
    row.code.push_back([&](uint8_t* o) { return code_fstp(&f, o, &d); });
    d = -1;
    EXPECT_TRUE(run(row.code));
    EXPECT_NEAR(d, row.want, 0.002f);
  }
  // Int stores truncate toward zero.
  for (float v : {2.7f, -2.7f}) {
    a = v;
    EXPECT_TRUE(run({[&](uint8_t* o) { return code_fld(&f, o, &a); }, [&](uint8_t* o) { return code_fistp(&f, o, &r); }}));
    EXPECT_EQ(r, int(v));
    r = 0;
    EXPECT_TRUE(run({[&](uint8_t* o) { return code_fldistp(&f, o, &a, &r); }}));
    EXPECT_EQ(r, int(v));
  }
  // Fields: stride 3 words, field 2, element 4 is word 14; the zero forms
  // read element 0; the storage is read through its cell when the code runs.
  std::vector<int32_t> words(15), other(15);
  for (int w = 0; w < 15; w++) {
    words[size_t(w)] = 100 + w;
    other[size_t(w)] = 200 + w;
  }
  void* cell = words.data();
  int32_t elements = 5;
  int index = 4;
  auto field = [&](bool zero) {
    d = 0;
    EXPECT_TRUE(run({[&](uint8_t* o) {
                       return zero ? code_fldstructvalueint_pzero(&f, o, &cell, 2)
                                   : code_fldstructvalueint_p(&f, o, &cell, 2, &index, 3, &elements);
                     },
                     [&](uint8_t* o) { return code_fstp(&f, o, &d); }}));
    return d;
  };
  EXPECT_EQ(field(false), 114.0f);
  EXPECT_EQ(field(true), 102.0f);
  cell = other.data();
  EXPECT_EQ(field(false), 214.0f);
  d = 0;
  EXPECT_TRUE(run({[&](uint8_t* o) { return code_fldstructvalueintzero(&f, o, words.data(), 2); },
                   [&](uint8_t* o) { return code_fstp(&f, o, &d); }}));
  EXPECT_EQ(d, 102.0f);
  // Elements and string bytes: index 0 is the first, a byte is unsigned,
  // an index at the count or negative leaves through the fault exit with
  // the x87 stack emptied.
  int32_t* tcell = words.data();
  int32_t count = 15;
  char text[3] = {char(0xE9), 'a', 0};
  char* scell = text;
  int32_t tcount = 3;
  auto element = [&](int at, bool str) {
    index = at;
    d = -1;
    bool ok = run({[&](uint8_t* o) { return code_fld(&f, o, &b); },
                   [&](uint8_t* o) {
                     return str ? code_fildstrptr(&f, o, &c, &scell, &tcount, &index)
                                : code_fldtabintptr_p(&f, o, &tcell, &count, &index);
                   },
                   [&](uint8_t* o) { return code_fstp(&f, o, &d); }, [&](uint8_t* o) { return code_fstp(&f, o, &a); }});
    return ok ? d : -100.0f;
  };
  EXPECT_EQ(element(0, false), 100.0f);
  EXPECT_EQ(element(0, true), 233.0f);
  for (int bad : {15, -1}) {
    EXPECT_EQ(element(bad, false), -100.0f);
    EXPECT_EQ(d, -1.0f);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Indices are overpassing array boundary.");
    SCRIPT_RUNTIME_ERROR = nullptr;
    EXPECT_EQ(X87Top(), 0);
  }
  EXPECT_EQ(element(3, true), -100.0f);
  SCRIPT_RUNTIME_ERROR = nullptr;
}

// Programs in native mode against the tree walk.
class NativeRuns : public ScriptModes {
 protected:
  void SetUp() override {
    ScriptModes::SetUp();
    NativeClearLog();
  }
  int Count(int kind) {
    int n = 0;
    for (Fonction* f = prog->functions; f; f = f->next)
      for (int k = 0; k < f->nops; k++) n += f->ops[k].kind == kind;
    for (Fonction* f : {prog->loop, prog->open})
      for (int k = 0; f && k < f->nops; k++) n += f->ops[k].kind == kind;
    return n;
  }
};

TEST_F(NativeRuns, AssignmentsBecomeRunsOfCode) {
  if (!Native()) GTEST_SKIP();
  ASSERT_TRUE(LoadIn("float a;\nfloat b;\nfloat c;\nfloat d;\nint i;\nvoid LOOP()\n{\n"
                     "a = 1.5;\nb = a * 2;\nc = a + b;\nemitf(c);\nd = c - a - b + 4;\ni = d / 2;\n}\n",
                     SCRIPT_COMPILE_NATIVE));
  Fonction* f = prog->loop;
  std::string kinds;
  for (int k = 0; k < f->nops; k++) kinds += std::to_string(f->ops[k].kind) + " ";
  // The built-in's call joins the run and ends it.
  EXPECT_EQ(kinds, "16 24 24 24 16 24 ");
  EXPECT_EQ(f->ops[0].jump, 4);
  EXPECT_EQ(f->ops[4].jump, 6);
  // One block, gathered, ending each piece with the end byte.
  ASSERT_NE(f->native_code, nullptr);
  const uint8_t* head = reinterpret_cast<const uint8_t*>(f->ops[0].code);
  EXPECT_EQ(head, f->native_code);
  EXPECT_EQ(head[f->ops[0].code_a - 1], 0xC3);
  EXPECT_EQ(uint32_t(f->ops[0].code_a + f->ops[4].code_a), f->native_size);
  RunLoop();
  EXPECT_EQ(Emitted(), "4.5\n");
  EXPECT_EQ(prog->globals[3].fval, 4.0f);
  EXPECT_EQ(prog->globals[4].ival, 2);

  // Element stores and add-stores join runs too; an if's comparison of
  // computed sides becomes condition code.
  ASSERT_TRUE(LoadIn("int t[4];\nfloat u[2];\nfloat a;\nvoid LOOP()\n{\nint i;\ni = 1;\nt[i + 1] = a * 2;\nu[i] += 3;\n"
                     "if (a + 1 < t[2])\n{\na = 5;\n}\n}\n",
                     SCRIPT_COMPILE_NATIVE));
  f = prog->loop;
  kinds.clear();
  for (int k = 0; k < f->nops; k++) kinds += std::to_string(f->ops[k].kind) + " ";
  EXPECT_EQ(kinds, "16 24 24 25 16 5 ");
  prog->globals[2].fval = 1.5f;
  RunLoop();
  EXPECT_EQ(prog->globals[0].idata[2], 3);
  EXPECT_EQ(prog->globals[1].fdata[1], 3.0f);
  EXPECT_EQ(prog->globals[2].fval, 5.0f);
}

TEST_F(NativeRuns, OtherTargetsGetTheirValueAsCode) {
  if (!Native()) GTEST_SKIP();
  // String bytes are stored by code of their own, a call in the value too.
  ASSERT_TRUE(LoadIn("float a;\nint r;\nvoid LOOP()\n{\nchar s[4];\nint i = 1;\na = 1.5;\ns[i] = a * 40 + 5;\n"
                     "s[i] += a * 2;\ns[0] = count() + 60;\nr = s[i];\n}\n",
                     SCRIPT_COMPILE_NATIVE));
  std::string kinds;
  for (int k = 0; k < prog->loop->nops; k++) kinds += std::to_string(prog->loop->ops[k].kind) + " ";
  EXPECT_EQ(kinds, "16 24 24 24 16 ");
  RunLoop();
  EXPECT_EQ(prog->globals[1].ival, 68);
  // An element of an API table with a plain index: the value alone.
  ASSERT_TRUE(LoadIn("float a;\nint r;\nvoid LOOP()\n{\nint i = 1;\na = 1.5;\nTABLE[i] = a * 40 + 5;\n"
                     "TABLE[i] += a * 2;\nTABLE[0] = count() + 60;\nr = TABLE[i];\n}\n",
                     SCRIPT_COMPILE_NATIVE));
  Fonction* f = prog->loop;
  int valued = 0;
  for (int k = 0; k < f->nops; k++) {
    const OperationScaned& op = f->ops[k];
    if (op.kind != TYPE_OPERATION || !op.code) continue;
    valued++;
    EXPECT_TRUE(op.exec == NativeValueExecutor(2) || op.exec == NativeValueExecutor(5)) << k;
    const uint8_t* code = reinterpret_cast<const uint8_t*>(op.code);
    EXPECT_TRUE(code >= f->native_code && code + op.code_a <= static_cast<const uint8_t*>(f->native_code) + f->native_size);
  }
  // The two stores of computed values; not the one holding a call.
  EXPECT_EQ(valued, 2);
  RunLoop();
  EXPECT_EQ(prog->globals[1].ival, 68);
}

TEST_F(NativeRuns, RegisterFormKeepsIntermediatesOnTheStack) {
  if (!Native()) GTEST_SKIP();
  // x = a * (b + c): fld a; fld b; fadd c; fmulp; fstp x (the statement
  // takes the single-precision form unless that is off).
  NativeUseSseForm(false);
  const bool loaded = LoadIn("float a;\nfloat b;\nfloat c;\nfloat x;\nvoid LOOP()\n{\nx = a * (b + c);\n}\n",
                             SCRIPT_COMPILE_NATIVE);
  NativeUseSseForm(true);
  ASSERT_TRUE(loaded);
  {
    Fonction* f = prog->loop;
    ASSERT_EQ(f->ops[0].kind, TYPE_OPGENERATED);
    std::vector<uint8_t> want(256);
    Variable* g = prog->globals;
    int n = code_fld(f, want.data(), &g[0].fval);
    n += code_fld(f, want.data() + n, &g[1].fval);
    n += code_fadd(f, want.data() + n, &g[2].fval);
    n += code_fmulp(f, want.data() + n);
    n += code_fstp(f, want.data() + n, &g[3].fval);
    want[size_t(n)] = 0xC3;
    want.resize(size_t(n + 1));
    const uint8_t* code = reinterpret_cast<const uint8_t*>(f->ops[0].code);
    EXPECT_EQ(std::vector<uint8_t>(code, code + f->ops[0].code_a), want);
  }
  // Element and field reads join the register form: no float temporary is
  // written, only the int temporary of a computed index.
  ASSERT_TRUE(LoadIn("struct P\n{\nint n;\nfloat w;\n}\nstruct P p[2];\nint t[4];\nfloat u[3];\nfloat x;\n"
                     "void LOOP()\n{\nint i = 1;\nx = (x * 2 + t[i + 1]) * u[i] - p[i].w / p[0].n;\n}\n",
                     SCRIPT_COMPILE_NATIVE));
  prog->globals[1].idata[2] = 5;
  prog->globals[2].fdata[1] = 0.5f;
  prog->globals[0].idata[0] = 4;
  const float w = 2.0f;
  memcpy(&prog->globals[0].idata[3], &w, 4);
  prog->globals[3].fval = 1.5f;
  Fonction* f = prog->loop;
  for (int k = 0; k < 4; k++) f->float_temps[k] = -7.0f;
  RunLoop();
  EXPECT_EQ(prog->globals[3].fval, (1.5f * 2 + 5) * 0.5f - 2.0f / 4);
  for (int k = 0; k < 4; k++) EXPECT_EQ(f->float_temps[k], -7.0f) << k;
  // A faulting read inside it leaves no value on the x87 stack and the
  // walk finishes the operation.
  const char* text = "int t[4];\nfloat x;\nfloat y;\nvoid LOOP()\n{\nint i = 4;\nx = 1.5;\ny = 2;\n"
                     "x = x * (y + 1) + t[i] * 2 - y;\ny = 7;\nx = x + 1;\n}\n";
  EXPECT_TRUE(NativeAgrees(RunIn(text, SCRIPT_COMPILE_NATIVE), RunIn(text, SCRIPT_COMPILE_TREE)));
  EXPECT_EQ(X87Top(), 0);
}

TEST_F(NativeRuns, SseFormRoundsEachStepAsTheWalk) {
  if (!Native()) GTEST_SKIP();
  // x = a * (b + c): the operand that is not a cell first, into a temporary.
  ASSERT_TRUE(LoadIn("float a;\nfloat b;\nfloat c;\nfloat x;\nvoid LOOP()\n{\nx = a * (b + c);\n}\n",
                     SCRIPT_COMPILE_NATIVE));
  {
    Fonction* f = prog->loop;
    ASSERT_EQ(f->ops[0].kind, TYPE_OPGENERATED);
    Variable* g = prog->globals;
    std::vector<uint8_t> want(256);
    int n = code_sseload(f, want.data(), &g[1].fval);
    n += code_sseop(f, want.data() + n, '+', &g[2].fval);
    n += code_ssestore(f, want.data() + n, &f->float_temps[0]);
    n += code_sseload(f, want.data() + n, &g[0].fval);
    n += code_sseop(f, want.data() + n, '*', &f->float_temps[0]);
    n += code_ssestore(f, want.data() + n, &g[3].fval);
    want[size_t(n)] = 0xC3;
    want.resize(size_t(n + 1));
    const uint8_t* code = reinterpret_cast<const uint8_t*>(f->ops[0].code);
    EXPECT_EQ(std::vector<uint8_t>(code, code + f->ops[0].code_a), want);
  }
  // Each statement against the tree walk, bit for bit (any NaN matching any
  // NaN): overflow past the float range, infinities, NaN, results below the
  // normal range, negative zero and ints that do not fit a float.
  const float inf = INFINITY, nan = NAN;
  struct Values {
    float a, b, c, d;
    int i;
    float x;
  };
  const Values values[] = {
      {1e30f, 1e30f, -inf, 1e-40f, 16777217, -0.0f},  {nan, 1, 2, 3, 5, 1},
      {1e-20f, 1e-20f, -0.0f, 1e-45f, -3, 0.0f},      {-0.0f, 0.0f, -0.0f, -0.0f, 0, -0.0f},
      {3.4e38f, 2, -3.4e38f, 0.1f, 2147483647, 1},    {0.1f, 0.2f, 0.3f, 1.1754942e-38f, 7, 0.7f},
      {inf, 0, 1, 1, -2147483647 - 1, inf},           {1.0000001f, 0.9999999f, -1, 3e-39f, 16777219, 1e-38f},
  };
  const char* statements[] = {
      "x = a * b + c;",     "x = a * b - c * d;",      "x = a - b - c + d;", "x = a + (b + (c + d));",
      "x = (a + i) * b - i;", "x = x * 0.999 + 1.5;",  "x += a * b;",        "x -= a - b * d;",
      "x = i * i + a;",     "x = a * b * c * d - x;",  "x = (a - b) * (c - d) + (a + b) * x;",
  };
  for (const char* st : statements) {
    const std::string text =
        std::string("float a;\nfloat b;\nfloat c;\nfloat d;\nint i;\nfloat x;\nvoid LOOP()\n{\n") + st + "\n}\n";
    for (const Values& v : values) {
      float got[2];
      for (int mode : {SCRIPT_COMPILE_NATIVE, SCRIPT_COMPILE_TREE}) {
        ASSERT_TRUE(LoadIn(text, mode));
        if (mode == SCRIPT_COMPILE_NATIVE) {
          ASSERT_EQ(prog->loop->ops[0].kind, TYPE_OPGENERATED) << st;
        }
        Variable* g = prog->globals;
        g[0].fval = v.a, g[1].fval = v.b, g[2].fval = v.c, g[3].fval = v.d, g[4].ival = v.i, g[5].fval = v.x;
        RunLoop();
        got[mode == SCRIPT_COMPILE_NATIVE ? 0 : 1] = g[5].fval;
      }
      uint32_t bits[2];
      memcpy(bits, got, 8);
      EXPECT_TRUE(bits[0] == bits[1] || (std::isnan(got[0]) && std::isnan(got[1])))
          << st << " a=" << v.a << " b=" << v.b << " c=" << v.c << " d=" << v.d << " i=" << v.i << " x=" << v.x
          << ": native " << got[0] << " (" << std::hex << bits[0] << "), walk " << got[1] << " (" << bits[1] << ")";
    }
  }
}

TEST_F(NativeRuns, ElementsLeftToTheWalkGetValueAndIndexPieces) {
  if (!Native()) GTEST_SKIP();
  struct Case {
    const char* statement;
    int entry;  // of the native executor table
  };
  const Case cases[] = {
      {"TABLE[i + 1] = x * 40 + 5;", 21},  {"TABLE[i + 1] = k;", 27},     {"TABLE[i * 2] = x;", 30},
      {"TABLE[i + 1] += x * 2;", 45},      {"TABLE[i + 1] -= x * 2 - 1;", 48},
      {"TABLE[i - 1] += k;", 51},          {"TABLE[i + 2] -= k;", 54},    {"TABLE[i - 1] += x;", 57},
      {"TABLE[i * 3] -= x;", 60},          {"TABLE[i] = x * 3;", 24},     {"TABLE[i] += x * 3;", 40},
      // Negative (the table's only bound), and a faulting read inside the
      // index.
      {"TABLE[i - 3] = k;", 27},           {"TABLE[t[i + 5] + 1] -= x * 2;", 48},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("int t[2];\nint r;\nvoid LOOP()\n{\nint i = 2;\nint k = 300;\n"
                                         "float x = 1.5;\nTABLE[0] = 65;\nTABLE[1] = 200;\n") +
                             c.statement + "\nr = TABLE[i] + TABLE[i + 1] + TABLE[1] * 1000;\nr = r + 1;\n}\n";
    memset(api_table, 0, sizeof api_table);
    const std::string native = RunIn(text, SCRIPT_COMPILE_NATIVE);
    std::vector<int> entries;
    for (int k = 0; k < prog->loop->nops; k++) {
      const OperationScaned& op = prog->loop->ops[k];
      if (op.kind == TYPE_OPERATION && (op.code || op.code_next)) entries.push_back(NativeExecutorIndex(&op));
    }
    // a[0] and a[1] get theirs too.
    ASSERT_EQ(entries.size(), 3u) << c.statement;
    EXPECT_EQ(entries.back(), c.entry) << c.statement;
    memset(api_table, 0, sizeof api_table);
    EXPECT_TRUE(NativeAgrees(native, RunIn(text, SCRIPT_COMPILE_TREE))) << c.statement;
  }
}

TEST_F(NativeRuns, StructureFieldsAreReadAndStoredByCheckedCode) {
  if (!Native()) GTEST_SKIP();
  ASSERT_TRUE(LoadIn("struct Pair\n{\nint n;\nfloat w;\n}\nstruct Pair p[3];\nfloat x;\nint k;\nvoid LOOP()\n{\n"
                     "x = p[k].w * 2 + p[k + 1].n;\np[k + 1].w += x;\n}\n",
                     SCRIPT_COMPILE_NATIVE));
  Fonction* f = prog->loop;
  EXPECT_EQ(f->ops[0].kind, TYPE_OPGENERATED);
  EXPECT_EQ(f->ops[1].kind, TYPE_MERGED);
  Variable& p = prog->globals[0];
  float* words = p.fdata ? p.fdata : reinterpret_cast<float*>(p.idata);
  ASSERT_NE(words, nullptr);
  words[2 * 1 + 1] = 1.25f;  // p[1].w
  int n2 = 7;                // p[2].n
  memcpy(&words[2 * 2], &n2, 4);
  prog->globals[2].ival = 1;
  RunLoop();
  EXPECT_EQ(prog->globals[1].fval, 9.5f);
  EXPECT_EQ(words[2 * 2 + 1], 9.5f);  // p[2].w
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  prog->globals[2].ival = 2;
  std::string out;
  RunLoop(&out);
  ASSERT_NE(SCRIPT_RUNTIME_ERROR, nullptr);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Indices are overpassing array boundary.");
}

// Built-ins that note their arguments and the x87 stack top (0 when empty).
int seen_top = -1;
float seen_argument = 0;
int seen_int = 0;
void NoteCallState() {
#if defined(__x86_64__)
  uint16_t sw = 0;
  __asm__ volatile("fnstsw %0" : "=m"(sw));
  seen_top = (sw >> 11) & 7;
#endif
}
float GetF(Variable* args) {
  NoteCallState();
  seen_argument = args[0].fval;
  return args[0].fval * 2;
}
int GetI(Variable* args) {
  NoteCallState();
  seen_int = args[0].ival;
  return args[0].ival + 1;
}
const TranslationVars kCallApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "float getf(float v)", nullptr, nullptr, nullptr, GetF, nullptr},
    {TR_FUNCTION, "int geti(int v)", nullptr, nullptr, GetI, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// A built-in of a whole structure: the sum of a vector's floats times an int.
float VSum(Variable* args) {
  if (args[0].type != VAR_STRUCT || !args[0].fdata || args[0].size < 12 || args[0].owns) return -1;
  return (args[0].fdata[0] + args[0].fdata[1] + args[0].fdata[2]) * float(args[1].ival);
}
const TranslationVars kStructApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "float vsum(vector v,int k)", nullptr, nullptr, nullptr, VSum, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

TEST_F(NativeRuns, StructureArgumentsPointAtTheVariable) {
  if (!Native()) GTEST_SKIP();
  const char* text =
      "{\nvector w;\nfloat x;\nfloat y;\nvoid LOOP()\n{\nvector u;\nw.Init(1,2,3);\nu.Init(4,5,6);\n"
      "x = vsum(w, 2) + 1;\ny = vsum(u, x) - vsum(w, 1);\nw.Init(7,8,9);\nx = vsum(w, 1);\n}\n"
      "void OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n}\n";
  std::string out[2];
  for (int mode : {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_NATIVE}) {
    CleanDebug();
    prog = std::make_unique<Program>();
    prog->compile_mode = uint8_t(mode);
    VirtualTextFile file;
    file.Mem(text);
    ASSERT_TRUE(prog->ReadProgramFromFile(&file));
    file.Free();
    ASSERT_TRUE(prog->Prepare(kStructApi, kClasses)) << AllMessages();
    RunLoop();
    out[mode == SCRIPT_COMPILE_NATIVE] = Num(prog->globals[1].fval) + " " + Num(prog->globals[2].fval);
  }
  EXPECT_EQ(out[0], "24 189");
  EXPECT_EQ(out[1], out[0]);
  // The three assignments holding the calls are native code.
  EXPECT_EQ(Count(TYPE_OPGENERATED), 3);
}

TEST_F(NativeRuns, CallsPassParametersWithTheStackAligned) {
  if (!Native()) GTEST_SKIP();
  CleanDebug();
  prog = std::make_unique<Program>();
  prog->compile_mode = SCRIPT_COMPILE_NATIVE;
  VirtualTextFile file;
  file.Mem("{\nfloat x;\nfloat a;\nint i;\nvoid LOOP()\n{\na = 1.25;\nx = getf(a + 1);\ni = geti(2.7);\n}\n"
           "void OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n}\n");
  ASSERT_TRUE(prog->ReadProgramFromFile(&file));
  file.Free();
  ASSERT_TRUE(prog->Prepare(kCallApi, kClasses)) << AllMessages();
  Fonction* f = prog->loop;
  EXPECT_EQ(f->ops[0].kind, TYPE_OPGENERATED);
  EXPECT_EQ(f->ops[1].kind, TYPE_MERGED);
  RunLoop();
  EXPECT_EQ(seen_argument, 2.25f);
  EXPECT_EQ(prog->globals[0].fval, 4.5f);
  // The int parameter gets 2.7 truncated; the int result is stored unchanged.
  EXPECT_EQ(seen_int, 2);
  EXPECT_EQ(prog->globals[2].ival, 3);
  // rsp was 16-byte aligned at the call (8 on entry) and the x87 stack empty.
  uint32_t rsp = 0;
  uint16_t fsw = 0xFFFF;
  NativeLastCallOut(&rsp, &fsw);
  EXPECT_EQ(rsp, 8u);
  EXPECT_EQ((fsw >> 11) & 7, 0);
  EXPECT_EQ(seen_top, 0);
}

// Native code that is given up frees the records of its built-in calls; the
// tree walk then passes the arguments itself.
// Without the processor feature the program runs by tree walk from the start
// and makes no such records.
TEST_F(NativeRuns, CodeGivenUpFreesItsCallRecords) {
  const auto load = [this](bool fail) {
    prog = std::make_unique<Program>();
    prog->compile_mode = SCRIPT_COMPILE_NATIVE;
    VirtualTextFile file;
    file.Mem("{\nfloat x;\nfloat a;\nint i;\nvoid LOOP()\n{\na = 1.25;\nx = getf(a + 1);\ni = geti(2.7);\n}\n"
             "void OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n}\n");
    if (!prog->ReadProgramFromFile(&file)) return -1;
    file.Free();
    NativeFailMappings(fail ? 1 : 0);
    const bool ready = prog->Prepare(kCallApi, kClasses);
    NativeFailMappings(0);
    if (!ready) return -1;
    int n = 0;
    for (ScriptCallSite* s = prog->loop->call_sites; s; s = s->next) n += s->native;
    return n;
  };
  EXPECT_EQ(load(false), Native() ? 2 : 0);
  EXPECT_EQ(load(true), 0);
  EXPECT_EQ(prog->loop->native_code, nullptr);
  seen_argument = 0;
  RunLoop();
  EXPECT_EQ(seen_argument, 2.25f);
  EXPECT_EQ(prog->globals[2].ival, 3);
}

// The permissions, range and backing file of the mapping holding an address.
std::string MappingOf(const void* p, uintptr_t* lo_out = nullptr, std::string* file = nullptr) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const uintptr_t at = uintptr_t(p);
  while (std::getline(maps, line)) {
    unsigned long lo, hi;
    char perms[5];
    int end = 0;
    if (sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s%n", &lo, &hi, perms, &end) == 3 && at >= lo && at < hi) {
      if (lo_out) *lo_out = lo;
      if (file) {
        const size_t name = line.find_first_not_of(' ', size_t(end));
        *file = name == std::string::npos ? "" : line.substr(name);
      }
      return perms;
    }
  }
  return "";
}

TEST_F(NativeRuns, BlockIsNeverWritableAndExecutable) {
  if (!Native()) GTEST_SKIP();
  ASSERT_TRUE(LoadIn("float a;\nfloat b;\nvoid twice()\n{\nb = b * 2 + a;\n}\nvoid LOOP()\n{\na = a + 1;\ntwice();\n}\n",
                     SCRIPT_COMPILE_NATIVE));
  Fonction* f = prog->loop;
  Fonction* g = prog->functions;
  while (g && (!g->name || strcmp(g->name, "twice") != 0)) g = g->next;
  ASSERT_NE(g, nullptr);
  ASSERT_NE(f->native_code, nullptr);
  ASSERT_NE(g->native_code, nullptr);
  // The program's compile maps one block for both functions, read+execute,
  // from a sealed memory file.
  uintptr_t lf = 0, lg = 0;
  std::string file;
  EXPECT_EQ(MappingOf(f->native_code, &lf, &file).substr(0, 3), "r-x");
  EXPECT_NE(file.find("memfd:"), std::string::npos) << file;
  EXPECT_EQ(MappingOf(g->native_code, &lg).substr(0, 3), "r-x");
  EXPECT_EQ(lf, lg);
  // A recompile maps a new block of the new size; the other function's
  // code stays in the shared block and runs.
  const void* kept = f->native_code;
  g->FreeOperationTrees();
  g->Compile();
  ASSERT_NE(g->native_code, nullptr);
  EXPECT_EQ(uint32_t(g->ops[0].code_a), g->native_size);
  EXPECT_EQ(MappingOf(g->native_code).substr(0, 3), "r-x");
  EXPECT_EQ(f->native_code, kept);
  EXPECT_EQ(MappingOf(kept).substr(0, 3), "r-x");
  RunLoop();
  RunLoop();
  EXPECT_EQ(prog->globals[0].fval, 2.0f);
  // Without sealed memory files: an anonymous block, switched to
  // read+execute once filled.
  NativeFailSealedFiles(1);
  g->FreeOperationTrees();
  g->Compile();
  NativeFailSealedFiles(0);
  ASSERT_NE(g->native_code, nullptr);
  EXPECT_EQ(MappingOf(g->native_code, nullptr, &file).substr(0, 3), "r-x");
  EXPECT_EQ(file, "");
  RunLoop();
  EXPECT_EQ(prog->globals[0].fval, 3.0f);
}

TEST_F(NativeRuns, FailuresFallBackToTreeModeWithALogLine) {
  const char* text = "float a;\nint i;\nvoid LOOP()\n{\na = a + 1.5;\ni = a * 2;\n}\n";
  if (Native()) {
    NativeFailMappings(1);
    ASSERT_TRUE(LoadIn(text, SCRIPT_COMPILE_NATIVE));
    NativeFailMappings(0);
    EXPECT_NE(std::string(NativeLastLog()).find("could not be mapped"), std::string::npos) << NativeLastLog();
    NativeClearLog();
    NativeFailProtections(1);
    ASSERT_TRUE(LoadIn(text, SCRIPT_COMPILE_NATIVE));
    NativeFailProtections(0);
    EXPECT_NE(std::string(NativeLastLog()).find("executable"), std::string::npos) << NativeLastLog();
    EXPECT_EQ(prog->loop->native_code, nullptr);
    EXPECT_EQ(prog->loop->ops[0].kind, TYPE_OPERATION);
    RunLoop();
    EXPECT_EQ(prog->globals[0].fval, 1.5f);
    EXPECT_EQ(prog->globals[1].ival, 3);
    // An if and a switch made runs of code are an if and a switch again.
    const char* joined =
        "int s;\nint i;\nvoid LOOP()\n{\nfor (i=0;i<10;i++)\n{\nif (i % 2 == 0) s = s + 1;\nswitch (i % 3)\n{\n"
        "case 0:\ns = s + 10;\nbreak;\ncase 1:\ns = s + 100;\n}\n}\n}\n";
    NativeFailProtections(1);
    ASSERT_TRUE(LoadIn(joined, SCRIPT_COMPILE_NATIVE));
    NativeFailProtections(0);
    EXPECT_EQ(Count(TYPE_CONDITION), 1);
    EXPECT_EQ(Count(TYPE_SWITCH), 1);
    EXPECT_EQ(Count(TYPE_OPGENERATED) + Count(TYPE_MERGED), 0);
    RunLoop();
    EXPECT_EQ(prog->globals[0].ival, 345);
  }
  // Without the processor feature the program is compiled as tree mode.
  NativeForceUnsupported(true);
  NativeClearLog();
  ASSERT_TRUE(LoadIn(text, SCRIPT_COMPILE_NATIVE));
  NativeForceUnsupported(false);
  EXPECT_NE(std::string(NativeLastLog()).find("SSE3"), std::string::npos);
  EXPECT_EQ(prog->compile_mode, SCRIPT_COMPILE_TREE);
  EXPECT_EQ(prog->loop->native_code, nullptr);
  RunLoop();
  EXPECT_EQ(prog->globals[1].ival, 3);
}

// The comparison of native outcomes: marked floats within the x87 margin,
// everything else exactly.
TEST(NativeOutcomes, FloatsAgreeWithinTheMarginAndIntsExactly) {
  struct Case {
    const char *native, *other;
    bool agree;
  };
  const Case cases[] = {
      {"G0 3 ~1.5\n", "G0 3 ~1.5\n", true},
      {"G0 3 ~1.00001\n", "G0 3 ~1\n", true},
      {"~123457\nf: 2/~0.1\n", "~123456\nf: 2/~0.10001\n", true},
      {"~1e-06\n", "~-1e-06\n", true},  // a cancelled sum near zero
      {"G0 3 ~1.0001\n", "G0 3 ~1\n", false},
      {"G0 4 ~1.5\n", "G0 3 ~1.5\n", false},  // ints exactly
      {"16777217\n", "16777216\n", false},
      {"G0 3 ~1.5,~2\n", "G0 3 ~1.5\n", false},
      {"~nan\n", "~1\n", false},
      {"error:  in \n", "error: Division by zero. in LOOP\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(bool(NativeAgrees(c.native, c.other)), c.agree) << c.native << c.other;
}

TEST_F(NativeRuns, KnownAnswersAndFaultsAgreeWithTheTreeWalk) {
  if (!Native()) GTEST_SKIP();
  const char* rows[] = {
      // Wrapping, truncation, division and remainder rules.
      "int i;\nint j;\nint k;\nint m;\nfloat x;\nfloat y;\nvoid LOOP()\n{\ni = 2147483647;\nj = 1;\nk = i + j;\n"
      "m = -7;\ni = m / 2;\nj = m % 2;\nk = 7 % (0 - 2);\nx = 3.5;\nm = x;\nx = 0 - 2.7;\nj = x;\n}\n",
      "int a;\nint b;\nint i;\nfloat x;\nvoid LOOP()\n{\na = 7;\nb = 0;\nx = a / b;\ni = a / b;\nemitf(x);\nemit(i);\n}\n",
      "int a;\nint b;\nint i;\nvoid LOOP()\n{\na = 7;\nb = 0;\ni = 1;\ni = a % b;\ni = 5;\n}\n",
      "float a;\nfloat b;\nint i;\nvoid LOOP()\n{\na = 3;\nb = 0.5;\ni = a + b;\nemit(i);\ni = a * b;\nemit(i);\n}\n",
      "float x;\nfloat y;\nfloat z;\nvoid LOOP()\n{\nx = 1;\ny = 0;\nz = x / y;\nemitf(z);\nz = (x + 2) * (y - 3) / 4;\n"
      "emitf(z);\nz = x - y - z + 1;\nemitf(z);\nz = 7.9 % 2.5;\n}\n",
      // Element reads, in and out of bounds; a faulting read gives 0 and
      // the assignment completes, later members do not run.
      "int t[4];\nfloat u[3];\nint r;\nfloat x;\nvoid LOOP()\n{\nint i = 2;\nt[i] = 9;\nu[1] = 2.5;\nr = t[i] + t[i - 1];\n"
      "x = u[i - 1] * 2 + t[2];\nr = u[1];\n}\n",
      "int t[4];\nint r;\nfloat x;\nvoid LOOP()\n{\nint i = 4;\nx = 2;\nr = t[i] + 1;\nx = 3;\n}\n",
      "int t[4];\nint r;\nfloat x;\nvoid LOOP()\n{\nint i = 0 - 1;\nx = 2;\nr = t[i * 2] + 1;\nx = 3;\n}\n",
      // The same beside reads of texts, which the walk then reads again.
      "int t[4];\nint r;\nchar s0[8];\nchar s1[8];\nvoid LOOP()\n{\nint i = 4;\nstrcpy(s0, \"ab\");\n"
      "r = 3 + t[i] + strcmp(s0, s1) + strlen(s0);\nr = r + 1;\n}\n",
      // Float elements in the single-precision form, in and out of bounds.
      "float u[3];\nfloat x;\nfloat y;\nvoid LOOP()\n{\nint i = 1;\nu[1] = 2.5;\nu[2] = 0.1;\nx = 1.7;\n"
      "y = x * u[i] + u[2] - x;\nemitf(y);\nx = u[i] + x * 0.999 - u[0];\ny += u[2];\n}\n",
      "float u[3];\nfloat x;\nfloat y;\nvoid LOOP()\n{\nint i = 3;\nx = 2;\ny = x + u[i] * 2;\nx = 3;\n}\n",
      "float u[3];\nfloat x;\nfloat y;\nvoid LOOP()\n{\nint i = 0 - 1;\nx = 2;\ny = u[i] - x;\nx = 3;\n}\n",
      // Conditions: every comparison on computed sides, == and != on
      // truncated values, NaN sides, a faulting read deciding with 0.
      "int n;\nfloat x;\nfloat y;\nint t[2];\nvoid LOOP()\n{\nx = 1.2;\ny = 1.9;\nif (x + 0 == y)\n{\nn = n + 1;\n}\n"
      "if (x - 1.7 != 0.5 - 1)\n{\nn = n + 10;\n}\nif (x * 2 > y + 0.5)\n{\nn = n + 100;\n}\nif (x + y >= 3.1)\n{\n"
      "n = n + 1000;\n}\nif (n < x * 1000)\n{\nn = n + 10000;\n}\nif (n + 1 <= y)\n{\nn = n + 100000;\n}\n}\n",
      "int n;\nfloat z;\nfloat x;\nvoid LOOP()\n{\nx = 0;\nz = x / x;\nif (z + 1 > 0)\n{\nn = n + 1;\n}\nif (z + 1 >= 0)\n{\n"
      "n = n + 10;\n}\nif (z + 1 < 0)\n{\nn = n + 100;\n}\nif (z + 1 <= 0)\n{\nn = n + 1000;\n}\nif (z * 2 == z)\n{\n"
      "n = n + 10000;\n}\n}\n",
      "int n;\nint t[2];\nvoid LOOP()\n{\nint i = 2;\nif (t[i] + 1 > 0)\n{\nn = 1;\n}\nn = 2;\n}\n",
      // Element stores: =, += and -= with computed values and indexes, in
      // and out of bounds (the store is not made, the run stops).
      "int t[4];\nfloat u[3];\nint r;\nvoid LOOP()\n{\nint i = 1;\nfloat h = 2.75;\nt[i] = h * 2;\nt[i + 1] += 5 % 3;\n"
      "u[i * 2] -= h;\nu[0] = t[1] - 0.5;\nt[3] = 16777217;\nt[0] = 0 - 2.5;\nu[t[2] - 1] += 1;\n}\n",
      "int t[4];\nfloat u[3];\nint r;\nvoid LOOP()\n{\nint i = 4;\nr = 1;\nt[i] = 7;\nr = 2;\n}\n",
      "int t[4];\nfloat u[3];\nint r;\nvoid LOOP()\n{\nint i = 0 - 1;\nr = 1;\nu[i] += r;\nr = 2;\n}\n",
      // Built-ins in expressions, indexes and statements; arguments
      // truncated for int parameters; a failing built-in ends the walk.
      "float x;\nint i;\nint t[3];\nvoid LOOP()\n{\nint k = 2;\nx = frac29(k) + 1;\nemitf(x);\nemit(k * 3 + 0.7);\n"
      "i = count() + count();\nt[count() - 4] = frac29(0 - k) * 2;\nemitf(frac29(0 - k) * 2);\nemit(t[1]);\n}\n",
      "int r;\nint s;\nvoid LOOP()\n{\nr = r + 1;\nfail();\ns = s + 1;\n}\n",
      "int r;\nint s;\nvoid LOOP()\n{\nr = r + 1;\ns = fail() + 2;\nr = 5;\n}\n",
      // Sums are added from the left, as the tree walk adds them.
      "float x;\nfloat y;\nvoid LOOP()\n{\nx = 9.4;\ny = x + x + 9.8;\nemitf(y);\ny = x + (y + 0.1) + x * 2 + 1;\n"
      "x = 1 + x + (x + y);\ny = x * 2 + (3 + (y + 1));\n}\n",
      // Int steps past 2^24 round to a float each, as the walk rounds them,
      // in int and float targets alike; an int target of a float expression
      // truncates the value the walk forms, not a wider one.
      "int a;\nint b;\nint x;\nint i;\nint t[2];\nfloat f;\nvoid LOOP()\n{\nx = 999999;\nb = 2;\na -= b - 25 * x;\n"
      "t[1] += b - 25 * x;\nf = 0.5 + (b - 25 * x);\ni = f;\n}\n",
      "int i;\nint t[2];\nfloat y;\nvoid LOOP()\n{\ny = 1;\ny = y / 3;\ni += (y * 3 - 1) * 100000000;\n"
      "t[0] = (y * 3 - 1) * 100000000;\n}\n",
      // Ints are stored through floats, as the tree executors store them.
      "int i;\nint k;\nvoid LOOP()\n{\nk = 16777217;\ni = k;\nemit(i);\ni = 2147483647;\nk = i;\n}\n",
      "int i;\nint k;\nint t;\nvoid LOOP()\n{\nk = 16777217;\ni = k % 10;\nemit(i);\nt = 16777216;\nt += k % 7;\n"
      "emit(t);\ni = 2147483647;\nt = i % 1000;\nemit(t);\nt -= 16777217 % 9;\n}\n",
      // Square roots and absolute values.
      "float x;\nfloat y;\nint i;\nvoid LOOP()\n{\ni = 0 - 9;\nx = sqrt(abs(i)) + abs(0 - 2.5);\ny = sqrt(x - 10);\n"
      "x = abs(i) / 4;\n}\n",
      // The processor's sine, cosine and tangent, of ints and of floats.
      "float x;\nfloat y;\nint i;\nvoid LOOP()\n{\ni = 2;\nx = sinp(i) + cosp(x + 1) * tan(0.5);\nemitf(x);\n"
      "y = tan(i) - sinp(0 - 1.5) + cosp(i);\nemitf(y);\ni = sinp(y) * 1000;\n}\n",
      // Fields of structure array elements, in and out of bounds.
      "struct Pair\n{\nint n;\nfloat w;\n}\nstruct Pair p[3];\nfloat x;\nint r;\nvoid LOOP()\n{\nint i;\n"
      "for (i=0;i<3;i++)\n{\np[i].n = i * 3 + 1;\np[i].w = p[i].n * 0.5;\n}\nx = p[i - 1].w * 2 + p[1].n;\n"
      "r = p[i].n + 1;\nx = 7;\n}\n",
      "struct Pair\n{\nint n;\nfloat w;\n}\nstruct Pair p[3];\nfloat x;\nvoid LOOP()\n{\nint i = 1;\np[i].n = x + 2.5;\n"
      "p[i + 1].w -= 0.25;\np[i].n += p[i + 1].w * 4;\np[0].w = 16777217;\nx = 1;\np[i * 3].w = 2;\nx = 2;\n}\n",
      // String bytes read unsigned, checked against the size, or the length
      // for a text without one; no text is a pointer fault.
      "int r;\nint n;\nfloat x;\nvoid LOOP()\n{\nchar a[8];\nint i = 1;\na[0] = 200;\na[1] = 66;\n"
      "r = a[i - 1] + a[i] * 2;\nx = a[i] / 4;\nn = a[i + 7] + 1;\nr = r + 1;\n}\n",
      "int r;\nint n;\nvoid LOOP()\n{\nchar a[8];\nint i = 1;\nn = a[i * 8] + 1;\nn = 7;\n}\n",
      "int r;\nint n;\nvoid LOOP()\n{\nstring s;\nint i = 0;\nr = 3;\nn = s[i] + 5;\nr = r + 1;\n}\n",
      // Targets the code cannot store (string bytes): the value alone is
      // code, stored as the walk stores; a faulting read in it hands the
      // operation back to the walk.
      "int t[2];\nint r;\nvoid LOOP()\n{\nchar a[8];\nint i = 2;\nfloat x = 1.5;\na[i] = x * 40 + 5;\n"
      "a[i + 1] += x * 2 - t[1];\na[0] -= 0 - 66.7;\na[1] = 70;\nemits(a);\nr = a[i] + a[i + 1];\n"
      "a[1] = t[i + 5] + 70;\nr = r + 1;\n}\n",
      // Add and subtract stores, formed in float and truncated for ints.
      "int i;\nint k;\nfloat x;\nint t[3];\nvoid LOOP()\n{\ni += 7 % 4;\nx -= i * 0.5;\nk = 16777216;\nk += 1;\ni -= x;\n"
      "x += t[1];\ni++;\nx--;\n}\n",
      "int t[3];\nint r;\nfloat x;\nvoid LOOP()\n{\nint i = 3;\nx += 1;\nr += t[i] + 1;\nx += 1;\n}\n",
  };
  for (const char* text : rows) {
    std::string tree = RunIn(text, SCRIPT_COMPILE_TREE);
    std::string native = RunIn(text, SCRIPT_COMPILE_NATIVE);
    EXPECT_TRUE(NativeAgrees(native, tree)) << text;
    EXPECT_GT(Count(TYPE_OPGENERATED) + Count(TYPE_CONDITIONCODE), 0) << text;
  }
}

// Int targets of int sums, products and remainders: exact integer code
// while every value stays within 2^24, the walk's float steps past it, and
// the walk's errors for a zero divisor; in = and in += and -=, in a loop
// that crosses the bound too. Then float values truncated into int targets,
// and quotients.
TEST_F(NativeRuns, IntTargetsAgreeWithTheWalkAcrossTwoToThe24) {
  if (!Native()) GTEST_SKIP();
  const char* rows[] = {
      "int a;\nint k;\nint i;\nvoid LOOP()\n{\na = 16777215;\ni = a + 1;\nemit(i);\ni = a + 2;\nemit(i);\ni = a + 3;\n"
      "emit(i);\nk = 0 - a;\ni = k - 2;\nemit(i);\ni = a + a - a;\nemit(i);\ni = 2 + a + 1 - 1;\nemit(i);\n"
      "i = a - k - a;\nemit(i);\ni = 16777216 + 1;\nemit(i);\n}\n",
      "int a;\nint b;\nint k;\nint i;\nvoid LOOP()\n{\na = 4096;\nb = 4097;\ni = a * b;\nemit(i);\ni = a * 4096;\n"
      "emit(i);\ni = a * b * 3 - 7;\nemit(i);\nk = 0 - 3;\ni = k * a * 1365;\nemit(i);\ni = k * a * 1366;\nemit(i);\n"
      "i = 2147483647;\ni = i * 2;\nemit(i);\n}\n",
      "int a;\nint b;\nint d;\nint k;\nint i;\nvoid LOOP()\n{\na = 16777219;\ni = a % 10;\nemit(i);\nk = 0 - 17;\n"
      "i = k % 5;\nemit(i);\ni = 17 % (0 - 5);\nemit(i);\nb = 0 - 1;\ni = 7 % b;\nemit(i);\ni = k % b;\nemit(i);\n"
      "d = 5;\ni = i + (a - 3) % d;\nemit(i);\ni = (a - 3) % d + k % 3 * d;\nemit(i);\n}\n",
      "int a;\nint i;\nvoid LOOP()\n{\na = 16777219;\ni = 16777210;\ni += 3 * 2;\nemit(i);\ni += 1;\nemit(i);\n"
      "i += 1;\nemit(i);\ni -= a % 7;\nemit(i);\ni = 0 - 16777216;\ni -= 2 * 1;\nemit(i);\ni += a - 3;\nemit(i);\n}\n",
      "int b;\nint i;\nint r;\nvoid LOOP()\n{\nb = 0;\ni = 1;\ni = i + 5 % b;\nr = 9;\n}\n",
      "int b;\nint i;\nint r;\nvoid LOOP()\n{\nb = 0;\ni = 1;\ni -= 5 % b + 1;\nr = 9;\n}\n",
      "int i;\nint j;\nint t;\nint n;\nvoid LOOP()\n{\ni = 16777200;\nt = 0 - 16777200;\nn = 40;\n"
      "for (j=0;j<n;j++)\n{\ni = i + 3;\nt = t - j % 7;\n}\nemit(i);\nemit(t);\nfor (j=0;j<n;j++)\n{\ni += j % 3;\n}\n"
      "emit(i);\n}\n",
      // Sums of three or more terms crossing 2^24, each step rounded from
      // the left as the walk adds them whatever the grouping: the big term
      // first, last or inside parentheses, near -2^24, with a remainder,
      // elements and floats among the terms.
      "int a;\nint b;\nint m;\nint i;\nint t[3];\nfloat f;\nfloat h;\nvoid LOOP()\n{\na = 16777215;\nb = 1;\n"
      "m = 0 - 1;\ni = a + b + b + b;\nemit(i);\ni = b + b + b + a;\nemit(i);\ni = (a + b) + (b + b);\nemit(i);\n"
      "i = b + (a + b) + b;\nemit(i);\ni = 0 - a + m + m + m;\nemit(i);\ni = m + m + (0 - a) + m;\nemit(i);\n"
      "i = a + b + b % 7 + b;\nemit(i);\nt[0] = a;\nt[1] = b;\nt[2] = a + b + b + t[1];\nemit(t[2]);\n"
      "i = t[1] + t[1] + t[0] + t[1];\nemit(i);\ni = t[0] + t[1] + t[1] + t[1];\nemit(i);\nf = 1;\nh = 0.5;\n"
      "i = a + b + f + b;\nemit(i);\ni = f + b + a + b;\nemit(i);\ni = a + h + h + b;\nemit(i);\n}\n",
      // += and -= of such sums, and running totals of remainders.
      "int i;\nint r;\nint b;\nint j;\nvoid LOOP()\n{\nb = 1;\ni = 16777215;\ni += b + b + b;\nemit(i);\n"
      "i = 16777215;\ni -= 0 - b - b - b;\nemit(i);\nr = 0 - 16777215;\nr -= b + b + b;\nemit(r);\nr = 16777200;\n"
      "for (j=0;j<40;j++)\n{\nr = r + j % 5 + j % 3;\nemit(r);\n}\nfor (j=0;j<40;j++)\n{\nr += j % 5 + b;\n}\n"
      "emit(r);\nfor (j=0;j<40;j++)\n{\nr = r + j % 7 + b;\n}\nemit(r);\n}\n",
      // Float values into int targets: truncated toward zero, past the int
      // range and from NaN as the walk truncates them.
      "int i;\nint k;\nfloat x;\nfloat y;\nvoid LOOP()\n{\nx = 0 - 2.7;\ni = x + x;\nemit(i);\nk = 16777217;\n"
      "i = k + x;\nemit(i);\ni = k * 0.5 - x;\nemit(i);\nx = 3000000000.0;\ni = x + x;\nemit(i);\ni = x * (0 - 1);\n"
      "emit(i);\ny = 0;\ny = y / y;\ni = y + x;\nemit(i);\ni = 5;\ni = i + 0.999;\nemit(i);\n}\n",
      // Int elements: in bounds, holding values past 2^24, and outside
      // their count or below 0 (the walk's fault, the run stopping there).
      "int t[4];\nint i;\nint r;\nvoid LOOP()\n{\nint k = 5;\nt[1] = 7;\nt[2] = 16777217;\nt[3] = 0 - 3;\n"
      "r = r + t[k % 4] * 2;\nemit(r);\nr = t[1] + t[3] + r;\nemit(r);\nr += t[k - 3];\nemit(r);\n"
      "r = t[k - 2] - t[3];\nemit(r);\nr = r + t[k % 4 + 3];\nr = 99;\n}\n",
      "int t[4];\nint r;\nvoid LOOP()\n{\nint k = 5;\nt[0] = 1;\nr = 2;\nr += t[k - 6] + 1;\nr = 99;\n}\n",
      // Quotients: of two int trees by zero 999999, of floats by zero
      // infinite or NaN, else each step rounded as the walk rounds it.
      "int i;\nint d;\nint k;\nfloat s;\nfloat x;\nfloat z;\nvoid LOOP()\n{\ni = 16777217;\nd = 7;\nx = 0.1;\n"
      "s = i / d;\nemitf(s);\ns = x * 0.5 + i / 7;\nemitf(s);\ns += i / d - x / 3;\nemitf(s);\nd = 0;\n"
      "s = i / d;\nemitf(s);\ns = (i + 1) / (d - d) + x;\nemitf(s);\nk = i / d;\nemit(k);\ns = x / z;\nemitf(s);\n"
      "s = z / z + 1;\nemitf(s);\ns = i / z;\nemitf(s);\ns = (x - x) / d;\nemitf(s);\nk = 0 - i / 3;\nemit(k);\n}\n",
  };
  for (const char* text : rows) {
    std::string tree = RunIn(text, SCRIPT_COMPILE_TREE);
    std::string native = RunIn(text, SCRIPT_COMPILE_NATIVE);
    EXPECT_EQ(native, tree) << text;
    EXPECT_GT(Count(TYPE_OPGENERATED), 0) << text;
  }
}

// Int targets of a quotient of int trees alone, or summed with or taken
// from an int tree (in =, += and -=): the walk's rounded quotient and sum,
// truncated, for divisors of every sign, zero (999999), literal powers of
// two, values past 2^24 and the int range's ends, and sums around the bound
// where the rounding reaches the next integer; byte code and native code
// against the walk, and known answers.
// The first line where two outcomes differ, with both lines; empty when equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (int line = 1;; line++) {
    const bool ra = bool(std::getline(sa, la)), rb = bool(std::getline(sb, lb));
    if (!ra && !rb) return "";
    if (ra != rb || la != lb)
      return "line " + std::to_string(line) + ": " + (ra ? la : "(end)") + " against " + (rb ? lb : "(end)");
  }
}

TEST_F(NativeRuns, IntQuotientsTruncateAsTheWalkRoundsThem) {
  const std::string sweep =
      "int av[14];\nint bv[12];\nint sv[10];\nvoid LOOP()\n{\nint i;\nint j;\nint k;\nint a;\nint b;\nint s;\nint r;\n"
      "av[0] = 0;\nav[1] = 1;\nav[2] = 0 - 1;\nav[3] = 7;\nav[4] = 0 - 7;\nav[5] = 13;\nav[6] = 0 - 13;\n"
      "av[7] = 5592405;\nav[8] = 5592406;\nav[9] = 16777215;\nav[10] = 0 - 16777216;\nav[11] = 16777217;\n"
      "av[12] = 2147483647;\nav[13] = 0 - 2147483647 - 1;\nbv[0] = 1;\nbv[1] = 0 - 1;\nbv[2] = 2;\nbv[3] = 0 - 2;\n"
      "bv[4] = 4;\nbv[5] = 7;\nbv[6] = 0 - 7;\nbv[7] = 3;\nbv[8] = 0;\nbv[9] = 1000;\nbv[10] = 16777216;\n"
      "bv[11] = 65536;\nsv[0] = 0;\nsv[1] = 1;\nsv[2] = 0 - 1;\nsv[3] = 999;\nsv[4] = 0 - 999;\nsv[5] = 4194304;\n"
      "sv[6] = 0 - 4194305;\nsv[7] = 5592404;\nsv[8] = 16777217;\nsv[9] = 8388608;\n"
      "for (i=0;i<14;i++)\n{\nfor (j=0;j<12;j++)\n{\nfor (k=0;k<10;k++)\n{\na = av[i];\nb = bv[j];\ns = sv[k];\n"
      "r = s + a / b;\nemit(r);\nr = s - a / b;\nemit(r);\nr = a / b - s;\nemit(r);\nr = a / b + s;\nemit(r);\n"
      "r = a / b;\nemit(r);\nr = s;\nr += a / b;\nemit(r);\nr = s;\nr -= a / b;\nemit(r);\n"
      "r = s % 1000 + a * 3 / b;\nemit(r);\nr = sv[k] - av[i] / bv[j];\nemit(r);\n"
      "r = s + a / 4;\nemit(r);\nr = a / 2 - s;\nemit(r);\nr = s - a / 8;\nemit(r);\nr = (s + a) / 2;\nemit(r);\n"
      "r = s + a / 7;\nemit(r);\nr = a / 1 + s;\nemit(r);\nr = s;\nr += a / 16;\nemit(r);\n"
      // One past the float-made values: 16777217, -2147483647.
      "a++;\nr = s + a / b;\nemit(r);\nr = a / b - s;\nemit(r);\nr = a / 4 + s;\nemit(r);\n}\n}\n}\n}\n";
  // Known answers: -1 + 1 / 4 is -0.75, truncated to 0 (not -1 + 0); 5 -
  // 7 / 2 is 1.5; a zero divisor of ints gives 999999; 16777217 is 16777216
  // in float; 2147483647 is stored through a float as -2^31; 2^23 + 2 / 3
  // rounds to 2^23 + 1.
  const std::string known =
      "int r;\nvoid LOOP()\n{\nint a;\nint b;\nint s;\ns = 0 - 1;\na = 1;\nb = 4;\nr = s + a / b;\nemit(r);\n"
      "s = 5;\na = 7;\nb = 2;\nr = s - a / b;\nemit(r);\nr = a / b - s;\nemit(r);\nb = 0;\nr = s + a / b;\nemit(r);\n"
      "a = 16777216;\na++;\nb = 1;\nr = a / b;\nemit(r);\na = 2147483647;\nb = 2;\nr = a / b;\nemit(r);\n"
      "s = 8388608;\na = 2;\nb = 3;\nr = s + a / b;\nemit(r);\ns = 5592404;\na = 1;\nr = s + a / b;\nemit(r);\n"
      "a = 0 - 7;\nr = a / 2;\nemit(r);\nr = 1 + a / 4;\nemit(r);\n}\n";
  const char* known_answers = "0\n1\n-1\n1000004\n16777216\n-1073741824\n8388609\n5592404\n-3\n0\n";
  // A divisor read outside its array: the walk's fault, the run stopping.
  const std::string fault =
      "int t[2];\nint r;\nvoid LOOP()\n{\nint k = 2;\nt[0] = 3;\nr = 1 + 7 / t[k];\nr = 5;\n}\n";
  for (const std::string& text : {sweep, known, fault}) {
    const std::string tree = RunIn(text, SCRIPT_COMPILE_TREE);
    EXPECT_EQ(FirstDifference(RunIn(text, SCRIPT_COMPILE_BYTECODE), tree), "") << text;
    EXPECT_EQ(FirstDifference(RunIn(text, SCRIPT_COMPILE_NATIVE), tree), "") << text;
    // Without the processor feature the native mode is the tree walk, which
    // the comparisons above still check.
    if (Native()) EXPECT_GT(Count(TYPE_OPGENERATED), 0) << text;
  }
  RunIn(known, SCRIPT_COMPILE_NATIVE);
  EXPECT_EQ(Emitted(), std::string(known_answers) + known_answers);  // the loop runs twice
}

bool HoldsCallNode(const OpNode* n) {
  return n && (n->kind == NODE_CALL || HoldsCallNode(n->left) || HoldsCallNode(n->right) || HoldsCallNode(n->sub));
}

// Calls of script functions that return plain arithmetic of their
// parameters, or choose between two such returns by an int test, computed
// in place by native code: the same outcome as the tree walk and the byte
// code, and the same records left (the function entered, the line of the
// return it ran, the parameters), at the edges of the walk's conversions:
// arguments taken through a float and truncated for int parameters (past
// 2^24, negative, NaN and past the int range), int quotients in the
// callee's float steps, nested calls that set one callee's parameters
// twice. A callee that is not plain keeps the walk's call.
TEST_F(NativeRuns, InlinedCallsAgreeWithTheWalkAndLeaveItsRecords) {
  const std::string functions =
      "int g;\nint r;\nfloat x;\nint sq(int k)\n{\nreturn k * k;\n}\n"
      "int mx(int p, int q)\n{\nif (p > q)\n{\nreturn p;\n}\nreturn q;\n}\n"
      "float half(float f)\n{\nreturn f * 0.5;\n}\nint tr(int a, float b)\n{\nreturn a / 2 + b;\n}\n"
      "int dz(int a, int b)\n{\nreturn a / b;\n}\nint rd(int k)\n{\nreturn k + g;\n}\n"
      "int shown(int k)\n{\nemit(k);\nreturn k + 1;\n}\n";
  const struct {
    const char* loop;
    bool inlined;  // some assignment calling a function became native code
  } rows[] = {
      {"int i;\nint a;\nfloat y;\nfor (i=0;i<40;i++)\n{\na = i - 20;\nr = r + sq(i % 4) - mx(a, 0 - a * 2);\n"
       "x = x * 0.5 + half(y) + mx(i, 7) / 3;\ny = y + 0.3;\n}\nemit(r);\nemitf(x);\nx = half(x) + mx(3, r);\n",
       true},
      // Past 2^24 an int argument loses its low bits in the float; a float
      // past the int range, or NaN, gives the int minimum; negatives truncate
      // towards zero.
      {"int a;\nfloat y;\na = 16777217;\nr = mx(a, 0) + 0;\nemit(r);\nr = sq(a % 5000) + mx(a, a + 1);\nemit(r);\n"
       "y = 3000000000.0;\nr = mx(y, 1) + 0;\nemit(r);\ny = 16777219;\nr = mx(y, 0) - 1;\nemit(r);\nr = sq(y) + 0;\n"
       "emit(r);\ny = 0;\ny = y / y;\nr = mx(y, 0 - 5) + 1;\nemit(r);\nr = mx(0 - 2.5, 0 - 3.7) * 2;\nemit(r);\n"
       "x = half(2.75) * 3;\nemitf(x);\nr = tr(7, 0.25) * 4;\nemit(r);\nr = tr(0 - 7, 0) * 4;\nemit(r);\n"
       "r = dz(5, 0) + 1;\nemit(r);\nr = sq(2) + mx(0 - 4, r);\n",
       true},
      // Remainders by literals as int arguments: negative dividends, powers
      // of two and others, a dividend past 2^24 and the int minimum.
      {"int i;\nint a;\nfor (i=0;i<12;i++)\n{\na = i * 5 - 31;\nr = r + sq(a % 4);\nr = r * 3 + mx(a % 8, a % 5);\n"
       "r = r - sq(a % 1);\n}\nemit(r);\na = 16777219;\nr = 1 + sq(a % 1024);\nemit(r);\nr = 2 + mx(a % 7, 0);\nemit(r);\n"
       "a = 0 - 2147483647;\na = a - 1;\nr = mx(a % 16, a % 3) + 0;\nemit(r);\nx = 0.5 + sq(a % 16777216);\nemitf(x);\n",
       true},
      // Nested: the inner call sets the outer callee's parameters again.
      {"int i;\nfor (i=0;i<5;i++)\n{\nr = mx(sq(3), mx(5, sq(i)));\nemit(r);\nr = sq(sq(i % 3) + 1) - 1;\nemit(r);\n"
       "x = half(half(x) + sq(2));\nemitf(x);\nx += half(i);\nr -= sq(i);\n}\nemitf(x);\nemit(r);\n",
       true},
      // A callee that emits, or reads a global: the walk's call.
      {"r = r + shown(3) + sq(2);\nemit(r);\n", false},
      {"g = 5;\nr = rd(2) + 1;\nemit(r);\n", false},
  };
  for (const auto& row : rows) {
    // The main functions compile before the others: the calls are made in
    // one compiled after its callees.
    const std::string text = functions + "void body()\n{\n" + row.loop + "}\nvoid LOOP()\n{\nbody();\n}\n";
    std::string outcomes[3];
    int coded = 0;
    for (int mode : {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE, SCRIPT_COMPILE_NATIVE}) {
      std::string& o = outcomes[mode];
      o = RunIn(text, mode);
      o += std::string("entered ") + (SCRIPT_RUNTIME_ERROR_FN_CALLED ? SCRIPT_RUNTIME_ERROR_FN_CALLED : "") + " line " +
           std::to_string(SCRIPT_RUNTIME_ERROR_LINE) + " bounds " + std::to_string(SCRIPT_RUNTIME_ERROR_BOUNDS) + "\n";
      for (Fonction* f = prog->functions; f; f = f->next)
        for (int i = 0; i < f->nparams; i++) o += " " + std::to_string(f->params[i].ival) + "/" + Num(f->params[i].fval);
      Fonction* body = prog->functions;
      while (body && strcmp(body->name, "body") != 0) body = body->next;
      ASSERT_TRUE(body);
      for (int k = 0; mode == SCRIPT_COMPILE_NATIVE && k < body->nops; k++) {
        const OperationScaned& op = body->ops[k];
        coded += (op.kind == TYPE_OPGENERATED || op.kind == TYPE_MERGED) && op.tree_target && op.tree &&
                 HoldsCallNode(op.tree);
      }
    }
    EXPECT_EQ(outcomes[SCRIPT_COMPILE_NATIVE], outcomes[SCRIPT_COMPILE_TREE]) << text;
    EXPECT_EQ(outcomes[SCRIPT_COMPILE_BYTECODE], outcomes[SCRIPT_COMPILE_TREE]) << text;
    // Without the processor feature nothing becomes native code.
    EXPECT_EQ(coded > 0, row.inlined && Native()) << text;
  }
}

// The installed loop hook, counted: how many loops it ran whole.
RunCodeLoopHook native_loop = nullptr;
int whole_loops = 0;
int CountedLoop(Fonction* f, OperationScaned* op, int32_t* counter, const int32_t* bound, int32_t step, int32_t v) {
  const int r = native_loop(f, op, counter, bound, step, v);
  whole_loops += r >= 0;
  return r;
}

TEST_F(NativeRuns, LoopBodiesOfCodeRunWholeAndStopWhereTheWalkStops) {
  if (!Native()) GTEST_SKIP();
  NativeInstallRun();
  native_loop = ScriptRunCodeLoop;
  ASSERT_NE(native_loop, nullptr);
  ScriptRunCodeLoop = CountedLoop;
  struct Row {
    const char* text;
    bool whole;
    int registered = 0;  // bodies given the register form
  };
  const Row rows[] = {
      // A read past the end at the ninth count: it gives 0, the sum goes on
      // once more, the counter stays, nothing after the loop runs.
      {"int t[8];\nint s;\nint i;\nvoid LOOP()\n{\ns = 0;\nfor (i=0;i<20;i++)\n{\ns += t[i] + 1;\n}\ns = s + 100;\n}\n",
       true},
      // A store past the end at the sixth count, and a negative index.
      {"float u[6];\nfloat x;\nint i;\nvoid LOOP()\n{\nx = 0.5;\nfor (i=0;i<10;i++)\n{\nu[i + 1] = x * i;\n}\n"
       "x = 7;\n}\n",
       true},
      {"int t[4];\nint s;\nint i;\nvoid LOOP()\n{\ns = 0;\nfor (i=0;i<9;i++)\n{\ns += t[2 - i] + i;\n}\n}\n", true},
      // A remainder by zero at the sixth count.
      {"int s;\nint i;\nvoid LOOP()\n{\ns = 0;\nfor (i=0;i<9;i++)\n{\ns += 60 % (5 - i);\n}\ns = 1;\n}\n", true},
      // Remainders by literals summed across 2^24, where the sum rounds to
      // single precision as the walk's does; negative remainders.
      {"int s;\nint d;\nint i;\nvoid LOOP()\n{\ns = 16777200;\nd = 0 - 16777200;\nfor (i=0;i<40;i++)\n{\n"
       "s += i % 7;\n}\nfor (i=0;i<40;i++)\n{\nd -= (i * 3) % 5;\n}\nfor (i=0;i<40;i++)\n{\nd += (0 - i) % 9;\n}\n}\n",
       true},
      // A body calling a built-in takes the general path.
      {"float x;\nint i;\nvoid LOOP()\n{\nx = 0;\nfor (i=0;i<5;i++)\n{\nx = x + frac29(i);\n}\n}\n", false},
      // A local carried in a register between iterations, read with the
      // counter, and stored once the loop ends; bodies reading the target
      // twice, or writing a global, keep the memory form.
      {"float r;\nvoid LOOP()\n{\nfloat s;\nfloat h;\nint j;\ns = 0.3;\nh = 0.999;\nfor (j=0;j<1000;j++)\n{\n"
       "s = s * h + 1.5;\n}\nr = s;\nfor (j=0;j<60;j++)\n{\ns = s * 0.5 - j;\n}\nr = r + s;\n"
       "for (j=0;j<9;j++)\n{\ns = s * s - 1;\n}\nr = r - s;\n}\n",
       true, 2},
      {"float r;\nint j;\nvoid LOOP()\n{\nr = 0.25;\nfor (j=0;j<100;j++)\n{\nr = r * 1.01 + j;\n}\n}\n", true, 0},
      // Operands computed before the local is read: the register form keeps
      // the local in another register meanwhile.
      {"float r;\nfloat x;\nvoid LOOP()\n{\nfloat s;\nint j;\nx = 0.37;\ns = 0.3;\nfor (j=0;j<500;j++)\n{\n"
       "s = s * 0.5 + j * x;\n}\nr = s;\nfor (j=0;j<500;j++)\n{\ns = s * 0.75 + x / 3;\n}\nr = r + s;\n}\n",
       true, 2},
      // sqrt in single precision as the walk's sqrtf, of a negative too.
      {"float r;\nfloat x;\nvoid LOOP()\n{\nfloat s;\nint j;\nx = 0.37;\ns = 0.3;\nfor (j=0;j<300;j++)\n{\n"
       "s = s * 0.5 + sqrt(x * j + 0.1);\n}\nr = s;\nx = 0 - 1;\nfor (j=0;j<3;j++)\n{\nr = r + sqrt(x);\n}\n}\n",
       true, 1},
      // += and -= on a local float take the register form of s = s + v.
      {"float r;\nvoid LOOP()\n{\nfloat s;\nint j;\ns = 0.1;\nfor (j=0;j<1000;j++)\n{\ns += 0.25;\n}\nr = s;\n"
       "for (j=0;j<70;j++)\n{\ns -= 0.3;\n}\nr = r + s;\n}\n",
       true, 2},
      // An if with and without an else, and an if inside an if, whose
      // conditions cannot fault: one run each, the loop whole; sums across
      // 2^24, where the walk rounds them to single precision.
      {"int s;\nint i;\nvoid LOOP()\n{\ns = 16777200;\nfor (i=0;i<60;i++)\n{\nif (i % 3 == 0) s = s + 3;\n}\n"
       "for (i=0;i<60;i++)\n{\nif (s > 16777230) s = s - 7;\nelse s = s + i % 5;\n}\n"
       "for (i=0;i<60;i++)\n{\nif (i % 2 == 0)\n{\nif (i % 3 != 0) s = s + 1;\nelse s = s - 2;\n}\n}\n}\n",
       true},
      // A store past the end inside a branch: the walk's error, on its line.
      {"int t[8];\nint s;\nint i;\nvoid LOOP()\n{\ns = 0;\nfor (i=0;i<20;i++)\n{\nif (i % 3 == 0) t[i] = i;\n"
       "else s = s + 1;\n}\ns = s + 100;\n}\n",
       true},
      // && and || as code, stopping at the side that decides: an element
      // read on the right side only when the left lets it, then past the end.
      {"int t[8];\nint s;\nint i;\nvoid LOOP()\n{\ns = 0;\nfor (i=0;i<20;i++)\n{\n"
       "if (i % 2 == 0 && i % 3 != 0 || i == 9) s = s + i;\n}\nfor (i=0;i<20;i++)\n{\nif (i < 8 && t[i] == 0) s = s + 1;\n}\n"
       "for (i=0;i<20;i++)\n{\nif (i > 30 || t[i] == 0) s = s + 1;\n}\ns = 5;\n}\n",
       true},
      // A switch of runs: empty cases, falling through, an if in a case, an
      // unmatched label, sums across 2^24; a store past the end in a case.
      {"int s;\nint i;\nvoid LOOP()\n{\ns = 16777200;\nfor (i=0;i<40;i++)\n{\nswitch (i % 5)\n{\ncase 1:\ncase 2:\n"
       "s = s + 2;\ncase 3:\nif (i % 2 == 0) s = s + 5;\nelse s = s - 1;\nbreak;\ncase 7:\ns = s + 1000;\ncase 0:\n"
       "s = s * 1 + 3;\n}\n}\n}\n",
       true},
      {"int t[4];\nint s;\nint i;\nvoid LOOP()\n{\ns = 0;\nfor (i=0;i<9;i++)\n{\nswitch (i % 2)\n{\ncase 0:\nt[i] = 1;\n"
       "break;\ncase 1:\ns = s + 1;\n}\n}\ns = 7;\n}\n",
       true},
      // A switch that stays apart (a while in a case) around a switch of
      // runs whose label matches the outer value: the outer one's cases are
      // its own.
      {"int s;\nint w;\nint i;\nvoid LOOP()\n{\ns = 0;\nfor (i=0;i<4;i++)\n{\nswitch (i % 2)\n{\ncase 0:\n"
       "switch (i)\n{\ncase 1:\ns = s + 10;\nbreak;\n}\nw = 0;\nwhile (w < 1)\n{\nw++;\n}\nbreak;\ncase 1:\n"
       "s = s + 1;\nbreak;\n}\n}\n}\n",
       false},
      // A condition reading an element can fault: it stays apart.
      {"int t[8];\nint s;\nint i;\nvoid LOOP()\n{\ns = 0;\nfor (i=0;i<20;i++)\n{\nif (t[i] == 0) s = s + 1;\n}\n"
       "s = s + 100;\n}\n",
       false},
      // Remainders inside single-precision trees, across 2^24, and by zero.
      {"float r;\nint t;\nint d;\nint i;\nvoid LOOP()\n{\nfloat s;\ns = 0.3;\nd = 7;\nt = 16777000;\n"
       "for (i=0;i<50;i++)\n{\ns = s * 0.5 + i % 5;\n}\nfor (i=0;i<50;i++)\n{\nt = t % 16777201 + i / d + 3;\n}\n"
       "r = s;\nd = 0;\nfor (i=0;i<5;i++)\n{\ns = s + i % d;\n}\nr = 1;\n}\n",
       true},
      // Int sums and products divided by a literal, in float as the walk
      // divides them, across 2^24.
      {"int s;\nint d;\nint i;\nvoid LOOP()\n{\ns = 16777201;\nfor (i=0;i<50;i++)\n{\ns = (s * 3 + i) / 3;\n}\n"
       "for (i=0;i<50;i++)\n{\ns = (s + i) / 2 + 8388600;\n}\nd = 0 - 5;\nfor (i=0;i<50;i++)\n{\n"
       "d = (d - i * 5) / 4 - 33554431;\n}\n}\n",
       true},
  };
  for (const Row& row : rows) {
    std::string tree = RunIn(row.text, SCRIPT_COMPILE_TREE);
    const int tree_line = SCRIPT_RUNTIME_ERROR_LINE;
    std::string bytecode = RunIn(row.text, SCRIPT_COMPILE_BYTECODE);
    whole_loops = 0;
    std::string native = RunIn(row.text, SCRIPT_COMPILE_NATIVE);
    int registered = 0;
    for (int k = 0; k < prog->loop->nops; k++)
      registered += prog->loop->ops[k].kind == TYPE_OPGENERATED && prog->loop->ops[k].code_next != nullptr;
    EXPECT_EQ(registered, row.registered) << row.text;
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR_LINE, tree_line) << row.text;
    EXPECT_EQ(whole_loops > 0, row.whole) << row.text;
    EXPECT_EQ(native, tree) << row.text;
    EXPECT_EQ(bytecode, tree) << row.text;
  }
  ScriptRunCodeLoop = native_loop;
}

// Whether f's code holds the template, its placeholders taking any bytes.
bool Holds(const Fonction* f, const char* name) {
  int n = 0;
  const NativeTemplate* t = NativeTemplates(&n);
  const NativeTemplate* found = nullptr;
  for (int i = 0; i < n; i++)
    if (strcmp(t[i].name, name) == 0) found = &t[i];
  if (!found || !f->native_code) return false;
  std::vector<bool> any(size_t(found->length), false);
  const uint64_t am = NATIVE_ADDRESS_MARKER;
  const uint32_t vm = NATIVE_VALUE_MARKER;
  for (int i = 0; i + 8 <= found->length; i++)
    if (memcmp(found->bytes + i, &am, 8) == 0) std::fill(any.begin() + i, any.begin() + i + 8, true);
  for (int i = 0; i + 4 <= found->length; i++)
    if (!any[size_t(i)] && memcmp(found->bytes + i, &vm, 4) == 0) std::fill(any.begin() + i, any.begin() + i + 4, true);
  const uint8_t* code = static_cast<const uint8_t*>(f->native_code);
  for (uint32_t at = 0; at + uint32_t(found->length) <= f->native_size; at++) {
    int i = 0;
    while (i < found->length && (any[size_t(i)] || code[at + uint32_t(i)] == found->bytes[i])) i++;
    if (i == found->length) return true;
  }
  return false;
}

// The installed run hook, counted by operation kind.
RunCodeHook native_run = nullptr;
int code_runs[64];
float CountedRun(Fonction* f, OperationScaned* op) {
  code_runs[op->kind & 63]++;
  return native_run(f, op);
}

// Conditions of two ints or two floats, element stores into bytes and their
// += and -= into ints and floats, and the parabola sines: each program runs
// alike by tree walk, by byte code and natively, its native code holds the
// forms named and ran.
TEST_F(NativeRuns, ConditionsStoresAndSinesRunAsCode) {
  if (!Native()) GTEST_SKIP();
  for (const NativeFormRow& row : kNativeFormRows) {
    SCOPED_TRACE(row.text);
    const std::string tree = RunIn(row.text, SCRIPT_COMPILE_TREE);
    EXPECT_EQ(RunIn(row.text, SCRIPT_COMPILE_BYTECODE), tree);
    emitted.clear();
    calls_of_count = 0;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    ASSERT_TRUE(LoadIn(row.text, SCRIPT_COMPILE_NATIVE));
    for (const char* form : row.forms)
      if (form) {
        EXPECT_TRUE(Holds(prog->loop, form)) << form;
      }
    // Every if is condition code, every assignment code of its own.
    int walked = 0;
    for (int k = 0; k < prog->loop->nops; k++) {
      const OperationScaned& op = prog->loop->ops[k];
      walked += op.kind == TYPE_CONDITION || op.kind == TYPE_CONDITIONQ || op.kind == TYPE_CONDITIONQF ||
                (op.kind == TYPE_OPERATION && !op.code);
    }
    EXPECT_EQ(walked, 0);
    memset(code_runs, 0, sizeof code_runs);
    native_run = ScriptRunCode;
    ScriptRunCode = CountedRun;
    mark_floats = true;
    testing::internal::CaptureStdout();
    prog->open->intExecute(nullptr, nullptr);
    prog->loop->intExecute(nullptr, nullptr);
    prog->loop->intExecute(nullptr, nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string native = Outcome() + printed;
    mark_floats = false;
    ScriptRunCode = native_run;
    EXPECT_EQ(native, tree);
    EXPECT_GT(code_runs[TYPE_OPGENERATED], 0);
    EXPECT_EQ(code_runs[TYPE_CONDITIONCODE] > 0, Count(TYPE_CONDITIONCODE) > 0);
  }
  // A function that returns early on a comparison of a computed side runs
  // its condition code on every call; on a lone comparison of two int cells
  // that no run takes in, the walk compares them in place as in tree mode.
  const struct {
    const char* test;
    int kind, runs;
  } guards[] = {{"n - 1 < 1", TYPE_CONDITIONCODE, 177}, {"n < 2", TYPE_CONDITIONQ, 0}};
  for (const auto& guard : guards) {
    ASSERT_TRUE(LoadIn(std::string("int r;\nint fib(int n)\n{\nif (") + guard.test +
                           ")\n{\nreturn n;\n}\nreturn fib(n - 1) + fib(n - 2);\n}\nvoid LOOP()\n{\nr = fib(10);\n}\n",
                       SCRIPT_COMPILE_NATIVE));
    EXPECT_EQ(Function("fib")->ops[0].kind, guard.kind) << guard.test;
    memset(code_runs, 0, sizeof code_runs);
    native_run = ScriptRunCode;
    ScriptRunCode = CountedRun;
    RunLoop();
    ScriptRunCode = native_run;
    EXPECT_EQ(prog->globals[0].ival, 55) << guard.test;
    EXPECT_EQ(code_runs[TYPE_CONDITIONCODE], guard.runs) << guard.test;
  }
}

// While a host's text hook replaces the library's, the lengths and
// comparisons that native code reads in place come from the hook, as they
// do in the walk and in byte code: the exact int code leaves for its slow
// code, which calls the intrinsic.
TEST_F(NativeRuns, TextReadsInPlaceGiveWayToAHostsHook) {
  const char* text =
      "char s[8];\nint n;\nint r;\nvoid LOOP()\n{\nn = n + strlen(s);\nif (strcmp(s, \"abc\") == 0)\n{\n"
      "r = r + 1;\n}\nr = r + strcmp(s, \"abc\") * 10;\nemit(n);\nemit(r);\n}\n";
  for (int mode : {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE, SCRIPT_COMPILE_NATIVE}) {
    SCOPED_TRACE(mode);
    emitted.clear();
    ASSERT_TRUE(LoadIn(text, mode));
    if (mode == SCRIPT_COMPILE_NATIVE && Native()) {
      EXPECT_TRUE(Holds(prog->loop, "code_exacttextlength"));
      EXPECT_TRUE(Holds(prog->loop, "code_textequal"));
    }
    const TextIntrinsicHook library = ScriptTextIntrinsic;
    ScriptTextIntrinsic = HostTextHook;
    prog->open->intExecute(nullptr, nullptr);
    prog->loop->intExecute(nullptr, nullptr);
    prog->loop->intExecute(nullptr, nullptr);
    ScriptTextIntrinsic = library;
    EXPECT_EQ(Emitted(), "48\n440\n96\n880\n");
  }
}

TEST_F(NativeRuns, WholeProgramsAgreeWithTheTreeWalk) {
  if (!Native()) GTEST_SKIP();
  for (const char* name : {"fib", "loops", "switch", "recursion", "strings"}) {
    std::string text = ReadFile(std::string(VELMORA_FIXTURES) + "/scripts/" + name + ".script");
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_TRUE(NativeAgrees(RunIn(text, SCRIPT_COMPILE_NATIVE), RunIn(text, SCRIPT_COMPILE_TREE))) << name;
  }
  const int kUnits = 20;
  int cancelled = 0;
  for (int first = 1; first <= 300; first += kUnits) {
    std::string text = script_gen::Generator::Globals(), loop = "void LOOP()\n{\n";
    for (int seed = first; seed < first + kUnits; seed++) {
      script_gen::Source source(nullptr, 0, uint64_t(seed));
      std::string prefix = "u" + std::to_string(seed) + "_";
      text += script_gen::Generator(source, seed % 4 == 0).Unit(prefix);
      loop += prefix + "main();\n";
    }
    text += loop + "}\n";
    std::string tree = RunIn(text, SCRIPT_COMPILE_TREE);
    std::string native = RunIn(text, SCRIPT_COMPILE_NATIVE);
    EXPECT_GT(Count(TYPE_OPGENERATED), 20);
    EXPECT_GT(Count(TYPE_CONDITIONCODE), 0);
    if (NativeAgrees(native, tree)) continue;
    // A cancelling sum magnifies the register form's wider intermediates
    // past the margin: without it the program agrees, and with it within
    // a coarse margin.
    NativeUseRegisterForm(false);
    std::string memory = RunIn(text, SCRIPT_COMPILE_NATIVE);
    NativeUseRegisterForm(true);
    ASSERT_TRUE(NativeAgrees(memory, tree)) << "seeds from " << first;
    ASSERT_TRUE(NativeAgrees(native, tree, 1e-2)) << "seeds from " << first;
    cancelled++;
  }
  // Most programs hold no such sum.
  EXPECT_LE(cancelled, 3);
}

}  // namespace
}  // namespace run_test
