// The emulated vertex program: operand parsing, instruction checks, every instruction, the
// vertex loop's inputs, outputs and relative addressing, and whole programs run against
// double-precision reference maths.
#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"
#include "test_rng.h"

namespace {

std::unique_ptr<CEmulatedVertexProgram> NewProgram() {
  auto p = std::make_unique<CEmulatedVertexProgram>();
  EXPECT_EQ(p->Init(), 1);
  return p;
}

// Runs the program once on one vertex without input arrays (the registers keep what the
// test put in them).
int RunOnce(CEmulatedVertexProgram* p, uint32_t flags = 0) {
  return p->Exec(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0, nullptr, nullptr,
                 flags);
}

// NaN and infinities must match exactly; finite values within 1e-5 of the magnitude.
::testing::AssertionResult Near(double expected, double got, double magnitude = 1.0) {
  if (isnan(expected) ? isnan(got) : isinf(expected) ? got == expected
                                                     : fabs(got - expected) <= 1e-5 * fmax(1.0, magnitude))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << got;
}

struct Vec {
  double x, y, z, w;
};

// A row vector times a 4 x 4 matrix (elements 4i + j), in double precision.
Vec Transform(const Vec& v, const CMatrix& m, bool point) {
  double in[4] = {v.x, v.y, v.z, point ? v.w : 0.0};
  double out[4];
  for (int j = 0; j < 4; ++j) {
    out[j] = 0;
    for (int i = 0; i < (point ? 4 : 3); ++i) out[j] += in[i] * m.m[4 * i + j];
  }
  return {out[0], out[1], out[2], point ? out[3] : 0.0};
}

CMatrix Matrix(const float (&e)[16]) {
  CMatrix m;
  for (int i = 0; i < 16; ++i) m.m[i] = e[i];
  return m;
}

CMatrix Translation(float x, float y, float z) { return Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}); }

CMatrix RotationY(double angle) {
  float c = static_cast<float>(cos(angle)), s = static_cast<float>(sin(angle));
  return Matrix({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}

float Unit(Rng* r) { return static_cast<float>(r->Next() / 8388608.0 - 1.0); }

}  // namespace

TEST(ShaderEmulator, OperandParser) {
  struct Case {
    const char* text;
    int kind, number, mask, prefix;
  } cases[] = {
      {"r3.xz", 1, 3, 5, EMU_PLAIN},
      {"r3", 1, 3, 15, EMU_PLAIN},
      {"r3.zx", 1, 3, 5, EMU_PLAIN},
      {"r3.xzx", 1, 3, 5, EMU_PLAIN},
      {"r3.rgb", 1, 3, 0, EMU_PLAIN},
      {"r3.", 1, 3, 0, EMU_PLAIN},
      {"r11.W", 1, 11, 8, EMU_PLAIN},
      {"v0", 3, 0, 15, EMU_PLAIN},
      {"v1", 17, 0, 15, EMU_PLAIN},
      {"v2.x", 18, 0, 1, EMU_PLAIN},
      {"v4", 20, 0, 15, EMU_PLAIN},
      {"v9", 9, 0, 15, EMU_PLAIN},
      {"v10", 0, 0, 15, EMU_PLAIN},
      {"v12", 0, 0, 15, EMU_PLAIN},
      {"a0.x", 19, 0, 1, EMU_PLAIN},
      {"abc", 19, 0, 15, EMU_PLAIN},
      {"oPos", 10, 0, 15, EMU_PLAIN},
      {"oPosition", 0, 0, 15, EMU_PLAIN},
      {"oD1", 13, 0, 15, EMU_PLAIN},
      {"oT2.xy", 16, 0, 3, EMU_PLAIN},
      {"oT3", 0, 0, 15, EMU_PLAIN},
      {"c7", 2, 7, 15, EMU_PLAIN},
      {"c[12+a0.x].xy", 2, 0, 3, EMU_PLAIN},
      // Prefixes read as negation and complement, with or without blanks.
      {"-r2", 1, 2, 15, EMU_NEGATE},
      {"-c5.x", 2, 5, 1, EMU_NEGATE},
      {"1-r2", 1, 2, 15, EMU_COMPLEMENT},
      {"1 - r2.y", 1, 2, 2, EMU_COMPLEMENT},
      // Names without a register number are no register.
      {"r", 0, 0, 15, EMU_PLAIN},
      {"rx.x", 0, 0, 1, EMU_PLAIN},
      {"c5a", 0, 0, 15, EMU_PLAIN},
      {"WORLD", 0, 0, 15, EMU_PLAIN},
      {"3.0", 0, 0, 0, EMU_PLAIN},
      {"", 0, 0, 15, EMU_PLAIN},
  };
  for (const Case& c : cases) {
    CSVP_GetIdentifier(c.text);
    EXPECT_EQ(CSVP_id, c.kind) << c.text;
    if (c.kind) {
      EXPECT_EQ(CSVP_number, c.number) << c.text;
    }
    EXPECT_EQ(CSVP_modifier, c.mask) << c.text;
    EXPECT_EQ(CSVP_prefix, c.prefix) << c.text;
  }
}

TEST(ShaderEmulator, AddResolvesOperands) {
  auto p = NewProgram();
  p->Set(7, 1, 2, 3, 4);
  p->Set(12, 5, 6, 7, 8);
  p->Set(0, 0, 0, 0, 0);
  ASSERT_EQ(p->Add(EMU_ADD, "r1", "r2", "c7"), 1);
  ASSERT_EQ(p->Add(EMU_M4X4, "oPos", "v0", "c9"), 1);
  ASSERT_EQ(p->Add(EMU_MOV, "r0.xy", "c[12+a0.x].xy", nullptr), 1);
  ASSERT_EQ(p->Add(EMU_M3X3, "r0", "c[12+a0.x]", "c[20+a0.x]"), 1);
  ASSERT_EQ(p->Add(EMU_MUL, "r0", "-r2", "1 - v3.x"), 1);
  ASSERT_EQ(p->code_count, 5);
  const CS_Code* c = p->code;
  EXPECT_EQ(c[0].src2, &p->constants[7]) << "a set constant is a vector";
  EXPECT_EQ(c[0].handler, EVP_func[EMU_ADD].full);
  EXPECT_EQ(c[1].src2, nullptr);
  EXPECT_EQ(c[1].matrix, &p->matrices[9]) << "an unset constant is its matrix slot";
  EXPECT_EQ(c[2].src1, &p->constants[12]) << "the bracketed constant is tested on its first register";
  EXPECT_EQ(c[2].relative, 1);
  EXPECT_EQ(c[2].src1_mask, 3);
  EXPECT_EQ(c[2].handler, EVP_func[EMU_MOV].masked);
  EXPECT_EQ(c[3].relative, 2) << "with two bracketed sources only the second moves";
  EXPECT_EQ(c[3].src1, &p->constants[12]);
  EXPECT_EQ(c[3].matrix, &p->matrices[20]);
  EXPECT_EQ(c[4].src1, &p->temporaries[2]);
  EXPECT_EQ(c[4].src1_prefix, EMU_NEGATE);
  EXPECT_EQ(c[4].src2, &p->iNorm);
  EXPECT_EQ(c[4].src2_prefix, EMU_COMPLEMENT);
  EXPECT_EQ(p->valid, 1);

  // The handler of a record runs it through its stored pointers.
  p->temporaries[2] = {1, 2, 3, 4};
  p->code[0].handler(&p->code[0]);
  EXPECT_EQ(p->temporaries[1].w, 8.0f);
}

TEST(ShaderEmulator, AddRefusesWhatNamesNoRegister) {
  struct Case {
    int opcode;
    const char* dst;
    const char* src1;
    const char* src2;
    const char* named;  // what the error text must name
  } cases[] = {
      {28, "r0", "r1", nullptr, "28"},
      {-1, "r0", "r1", nullptr, "-1"},
      {EMU_MOV, "r12", "r1", nullptr, "r12"},
      {EMU_MOV, "r0", "c2048", nullptr, "c2048"},
      {EMU_MOV, "r0", "c3", nullptr, "c3"},  // unset constants are no vector
      {EMU_MOV, "c3", "r0", nullptr, "c3"},
      {EMU_MOV, "oT3", "r0", nullptr, "oT3"},
      {EMU_MOV, "r0", "WORLD", nullptr, "WORLD"},
      {EMU_MOV, "-r0", "r1", nullptr, "-r0"},
      {EMU_MOV, "", "r1", nullptr, "operand"},
      {EMU_ADD, "r0", "r1", nullptr, "operand"},
      {EMU_ADD, "r0", "r1", "c3", "c3"},   // a matrix slot is no vector source
      {EMU_M4X4, "r0", "v0", "r1", "r1"},  // nor a vector a matrix
      {EMU_M4X4, "r0", "v0", "-c8", "-c8"},
      {EMU_MOV, "r0", "c[4+a0.x]", nullptr, "c[4+a0.x]"},  // tested on register 4, which is unset
      {EMU_MOV, "r0", "c[x+a0.x]", nullptr, "c[x+a0.x]"},
      {EMU_M4X4, "r0", "v0", "c[2048+a0.x]", "c[2048+a0.x]"},
      {EMU_MOV, "r0", "r[1+a0.x]", nullptr, "r[1+a0.x]"},
  };
  for (const Case& c : cases) {
    auto p = NewProgram();
    p->Set(0, 1, 1, 1, 1);
    ASSERT_EQ(p->Add(EMU_MOV, "oPos", "c0", nullptr), 1);
    EXPECT_EQ(p->Add(c.opcode, c.dst, c.src1, c.src2), 0) << c.named;
    EXPECT_EQ(p->valid, 0) << c.named;
    EXPECT_NE(strstr(p->error, c.named), nullptr) << p->error;
    EXPECT_EQ(p->code_count, 1) << "a refused instruction is not stored";
    EXPECT_EQ(p->instructions.Count(), 2) << "but it is listed";
    p->out_position[0] = 42;
    EXPECT_EQ(RunOnce(p.get()), 0) << "an invalid program does not run";
    EXPECT_EQ(p->out_position[0], 42);
  }

  auto p = NewProgram();
  for (int i = 0; i < EMU_MAX_CODE; ++i) ASSERT_EQ(p->Add(EMU_MOV, "r0", "r1", nullptr), 1);
  EXPECT_EQ(p->Add(EMU_MOV, "r0", "r1", nullptr), 0);
  EXPECT_EQ(p->code_count, EMU_MAX_CODE);
  EXPECT_NE(strstr(p->error, "128"), nullptr) << p->error;
  p->Free();
  EXPECT_EQ(p->valid, 1) << "Free empties the program";
  EXPECT_EQ(p->code_count, 0);
}

TEST(ShaderEmulator, RegistersAndNames) {
  auto p = NewProgram();
  EXPECT_EQ(p->GetPrm(2, 5), nullptr) << "constant 5 is not set yet";
  p->Set(5, CVector{1, 2, 3});
  EXPECT_EQ(p->GetPrm(2, 5), &p->constants[5]);
  EXPECT_EQ(p->constants[5].w, 0.0f) << "a CVector sets w to 0";
  EXPECT_EQ(p->GetPrm(11, 0), &p->oNorm);
  EXPECT_EQ(p->GetPrm(21, 0), nullptr);
  EXPECT_EQ(p->GetPrm(1, 12), nullptr);
  EXPECT_STREQ(p->str_Get(&p->oTexCoo3), "Cst");
  EXPECT_STREQ(p->str_Get(nullptr), "CstMatrix");
  EXPECT_STREQ(p->str_Get(&p->temporaries[11]), "r11");
  EXPECT_STREQ(p->str_Get(&p->iWIndices), "iWIndices");
  p->Set(6, Translation(1, 2, 3));
  EXPECT_EQ(p->constant_set[6], 0) << "a matrix leaves c6 a matrix source";
  EXPECT_EQ(p->mGetPrm(0, 6)->m[12], 1.0f);
  EXPECT_EQ(p->mGetPrm(0, 2048), nullptr);
  EXPECT_EQ(p->Set(2048, 1, 1, 1, 1), 0);
  EXPECT_EQ(p->Set(-1, CMatrix{}), 0);
  // Registers start at zero, matrix slots at the identity.
  EXPECT_EQ(p->temporaries[3].x, 0.0f);
  EXPECT_EQ(p->oPos.w, 0.0f);
  EXPECT_EQ(p->matrices[2047].m[15], 1.0f);
  EXPECT_EQ(p->matrices[2047].m[1], 0.0f);
  EXPECT_EQ(ff_abs(-2.0f), 2.0f);
  EXPECT_TRUE(signbit(ff_abs(-0.0f)));
}

TEST(ShaderEmulator, EveryInstruction) {
  const float inf = INFINITY, nan = NAN;
  struct Case {
    const char* name;
    int opcode;
    const char* dst;
    const char* src1;
    const char* src2;
    CVector4 r1, r2;
    float expected[4];  // r0 afterwards; r0 starts as (10, 20, 30, 40)
  } cases[] = {
      {"MOV broadcasts one component", EMU_MOV, "r0", "r1.y", nullptr, {1, 2, 3, 4}, {}, {2, 2, 2, 2}},
      {"MOV of two components copies", EMU_MOV, "r0", "r1.xy", nullptr, {1, 2, 3, 4}, {}, {1, 2, 3, 4}},
      {"MOV masked", EMU_MOV, "r0.yw", "r1", nullptr, {1, 2, 3, 4}, {}, {10, 2, 30, 4}},
      {"MOV negated", EMU_MOV, "r0", "-r1", nullptr, {1, 2, 3, 4}, {}, {-1, -2, -3, -4}},
      {"MOV complement", EMU_MOV, "r0", "1 - r1", nullptr, {1, 2, 3, 0.25f}, {}, {0, -1, -2, 0.75f}},
      {"MOV complement of one component", EMU_MOV, "r0", "1-r1.z", nullptr, {1, 2, 3, 4}, {}, {-2, -2, -2, -2}},
      {"ADD reads old values", EMU_ADD, "r0", "r0", "r1", {1, 2, 3, 4}, {}, {11, 22, 33, 44}},
      {"ADD broadcasts both", EMU_ADD, "r0", "r1.x", "r2.w", {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 9}},
      {"SUB", EMU_SUB, "r0", "r1", "-r2", {1, 2, 3, 4}, {5, 6, 7, 8}, {6, 8, 10, 12}},
      {"MUL masked", EMU_MUL, "r0.z", "r1", "r2", {1, 2, 3, 4}, {5, 6, 7, 8}, {10, 20, 21, 40}},
      {"RCP reads w", EMU_RCP, "r0", "r1.x", nullptr, {7, 7, 7, 4}, {}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {"RCP of 0", EMU_RCP, "r0", "r1", nullptr, {1, 1, 1, 0}, {}, {inf, inf, inf, inf}},
      {"RSQ of 4", EMU_RSQ, "r0", "r1", nullptr, {0, 0, 0, 4}, {}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"RSQ of -4", EMU_RSQ, "r0.x", "r1", nullptr, {0, 0, 0, -4}, {}, {0.5f, 20, 30, 40}},
      {"RSQ of 0", EMU_RSQ, "r0", "r1", nullptr, {0, 0, 0, 0}, {}, {nan, nan, nan, nan}},
      {"SGE of equal lanes", EMU_SGE, "r0", "r1", "r2", {1, 2, 3, 4}, {1, 3, 2, 4}, {1, 0, 1, 1}},
      {"SGE masked", EMU_SGE, "r0.xy", "r1", "r2", {1, 2, 3, 4}, {1, 3, 2, 4}, {1, 0, 30, 40}},
      {"SLT of equal lanes", EMU_SLT, "r0", "r1", "r2", {1, 2, 3, 4}, {1, 3, 2, 4}, {0, 1, 0, 0}},
      {"SLT masked", EMU_SLT, "r0.yz", "r1", "r2", {1, 2, 3, 4}, {1, 3, 2, 4}, {10, 1, 0, 40}},
      {"CROSS", EMU_CROSS, "r0", "r1", "r2", {1, 0, 0, 9}, {0, 1, 0, 9}, {0, 0, 1, 0}},
      {"CROSS masked keeps w", EMU_CROSS, "r0.xyz", "r1", "r2", {0, 1, 0, 9}, {0, 0, 1, 9}, {1, 0, 0, 40}},
      {"MAX", EMU_MAX, "r0", "r1", "r2", {1, 6, -3, 4}, {5, 2, -7, 8}, {5, 6, -3, 8}},
      {"MIN", EMU_MIN, "r0", "r1", "r2.y", {1, 6, -3, 4}, {5, 2, -7, 8}, {1, 2, -3, 2}},
      {"DP3 ignores w", EMU_DP3, "r0", "r1", "r2", {1, 2, 3, 4}, {5, 6, 7, 8}, {38, 38, 38, 38}},
      {"SIN takes x without a suffix", EMU_SIN, "r0", "r1", nullptr, {1, 2, 3, 4}, {}, {sinf(1), sinf(1), sinf(1), sinf(1)}},
      {"SIN takes z of .yz", EMU_SIN, "r0", "r1.yz", nullptr, {1, 2, 3, 4}, {}, {sinf(3), sinf(3), sinf(3), sinf(3)}},
      {"SIN takes w of .xw", EMU_SIN, "r0", "r1.xw", nullptr, {1, 2, 3, 4}, {}, {sinf(4), sinf(4), sinf(4), sinf(4)}},
      {"SIN of mask 0 takes x", EMU_SIN, "r0", "r1.rgb", nullptr, {1, 2, 3, 4}, {}, {sinf(1), sinf(1), sinf(1), sinf(1)}},
      {"COS masked", EMU_COS, "r0.y", "r1.y", nullptr, {1, 2, 3, 4}, {}, {10, cosf(2), 30, 40}},
      {"TAN", EMU_TAN, "r0", "r1.x", nullptr, {0.5f, 0, 0, 0}, {}, {tanf(0.5f), tanf(0.5f), tanf(0.5f), tanf(0.5f)}},
      {"ASIN of 2", EMU_ASIN, "r0", "r1", nullptr, {2, 0, 0, 0}, {}, {nan, nan, nan, nan}},
      {"ACOS of 2", EMU_ACOS, "r0", "r1", nullptr, {2, 0, 0, 0}, {}, {nan, nan, nan, nan}},
      {"ACOS of 0", EMU_ACOS, "r0", "r1", nullptr, {0, 0, 0, 0}, {}, {1.5707964f, 1.5707964f, 1.5707964f, 1.5707964f}},
      {"ATAN negated", EMU_ATAN, "r0", "-r1", nullptr, {1, 0, 0, 0}, {}, {-0.78539819f, -0.78539819f, -0.78539819f, -0.78539819f}},
      {"EXP of 3", EMU_EXP, "r0", "r1.x", nullptr, {9, 9, 9, 3}, {}, {8, 8, 8, 8}},
      {"EXP of 200", EMU_EXP, "r0.w", "r1", nullptr, {0, 0, 0, 200}, {}, {10, 20, 30, inf}},
      {"LOG of 8", EMU_LOG, "r0", "r1", nullptr, {0, 0, 0, 8}, {}, {3, 3, 3, 3}},
      {"LOG of -8", EMU_LOG, "r0.x", "r1", nullptr, {0, 0, 0, -8}, {}, {3, 20, 30, 40}},
      {"LOG of 0", EMU_LOG, "r0", "r1", nullptr, {0, 0, 0, 0}, {}, {-1e9f, -1e9f, -1e9f, -1e9f}},
      {"TGT", EMU_TGT, "r0", "r1", "r2", {1, 1, 0, 5}, {0, 1, 0, 0}, {1, 0, 0, 0}},
      {"TGT masked", EMU_TGT, "r0.xw", "r1", "r2", {1, 1, 0, 5}, {0, 1, 0, 0}, {1, 20, 30, 0}},
      {"FLOOR toward zero", EMU_FLOOR, "r0", "r1", nullptr, {1.7f, -1.7f, 2.5f, -0.5f}, {}, {1, -1, 2, 0}},
      {"FLOOR of 2^31 and more", EMU_FLOOR, "r0", "r1", nullptr, {3e9f, 3e9f, -3e9f, nan}, {},
       {3e9f, -2147483648.0f, -2147483648.0f, -2147483648.0f}},
      {"FLOOR masked", EMU_FLOOR, "r0.y", "r1", nullptr, {1.7f, -1.7f, 2.5f, -0.5f}, {}, {10, -1, 30, 40}},
      {"LIT", EMU_LIT, "r0", "r1", nullptr, {0.5f, 0.25f, 0, 2}, {}, {1, 0.5f, 0.0625f, 1}},
      {"LIT writes all four", EMU_LIT, "r0.x", "r1", nullptr, {0, 0.25f, 0, 2}, {}, {1, 0, 0, 1}},
      {"LIT with y 0", EMU_LIT, "r0", "r1", nullptr, {0.5f, 0, 0, 2}, {}, {1, 0.5f, 0, 1}},
      {"LIT bounds the power", EMU_LIT, "r0", "r1", nullptr, {1, 0.99f, 0, 200}, {},
       {1, 1, static_cast<float>(pow(0.99f, 127.99610137939453)), 1}},
      {"PLANE", EMU_PLANE, "r0.x", "r1", "r2", {1, 2, 3, 9}, {0, 1, 0, -2}, {0, 0, 0, 0}},
      {"EQPLANE", EMU_EQPLANE, "r0.y", "r1", "r2", {0, 1, 0, 9}, {5, 2, 7, 9}, {0, 1, 0, -2}},
      {"ABS", EMU_ABS, "r0.x", "r1", nullptr, {-1, 2, -3.5f, 0}, {}, {1, 2, 3.5f, 0}},
  };
  for (const Case& c : cases) {
    auto p = NewProgram();
    p->temporaries[0] = {10, 20, 30, 40};
    p->temporaries[1] = c.r1;
    p->temporaries[2] = c.r2;
    ASSERT_EQ(p->Add(c.opcode, c.dst, c.src1, c.src2), 1) << c.name << ": " << p->error;
    ASSERT_EQ(RunOnce(p.get()), 1) << c.name;
    const float* got = &p->temporaries[0].x;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(c.expected[i], got[i], fabs(c.expected[i]))) << c.name << " lane " << i;
  }

  // ABS of -0 stays -0: only values below zero change sign.
  auto p = NewProgram();
  p->temporaries[1] = {-0.0f, -0.0f, 0, 0};
  ASSERT_EQ(p->Add(EMU_ABS, "r0", "r1", nullptr), 1);
  RunOnce(p.get());
  EXPECT_TRUE(signbit(p->temporaries[0].x));
}

TEST(ShaderEmulator, MatrixInstructions) {
  struct Case {
    const char* name;
    int opcode;
    const char* dst;
    float expected[4];  // r0 afterwards; r0 starts as (10, 20, 30, 40), r1 is (1, 2, 3, 1)
  } cases[] = {
      {"M4X4 translates a point", EMU_M4X4, "r0", {2, 4, 6, 1}},
      {"M4X4 masked", EMU_M4X4, "r0.xw", {2, 20, 30, 1}},
      {"M3X3 leaves w 0", EMU_M3X3, "r0", {1, 2, 3, 0}},
      {"M3X3 masked keeps z and w", EMU_M3X3, "r0.xy", {1, 2, 30, 40}},
  };
  for (const Case& c : cases) {
    auto p = NewProgram();
    p->temporaries[0] = {10, 20, 30, 40};
    p->temporaries[1] = {1, 2, 3, 1};
    p->Set(4, Translation(1, 2, 3));
    ASSERT_EQ(p->Add(c.opcode, c.dst, "r1", "c4"), 1) << c.name;
    ASSERT_EQ(RunOnce(p.get()), 1);
    const float* got = &p->temporaries[0].x;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.expected[i]) << c.name << " lane " << i;
  }
}

// Relative operands move by a0.x rounded toward zero, counted in constant registers for
// vectors and matrix slots alike (matrix slots are numbered like the constant registers).
TEST(ShaderEmulator, RelativeAddressing) {
  struct Case {
    float a0;
    float vector_x;  // x of c[10+a0.x]
    float matrix_x;  // x of (0, 0, 0, 1) through c[20+a0.x]
  } cases[] = {
      {0.0f, 100, 0},
      {3.9f, 103, 3},
      {-1.5f, 99, -1},
      {-10.0f, 0, 10},        // c0 and matrix slot 10
      {-25.0f, 0, 0},         // below the bank: zeros, the identity
      {2040.0f, 0, 0},        // past the bank
      {1e30f, 0, 0},
      {NAN, 0, 0},
  };
  for (const Case& c : cases) {
    auto p = NewProgram();
    for (int k = -1; k <= 4; ++k) {
      p->Set(10 + k, 100.0f + k, 0, 0, 0);
      p->Set(20 + k, Translation(static_cast<float>(k), 0, 0));
    }
    p->Set(10, Translation(10, 0, 0));
    p->Set(30, 0, 0, 0, 1);
    p->temporaries[5] = {c.a0, 0, 0, 0};
    ASSERT_EQ(p->Add(EMU_MOV, "a0.x", "r5", nullptr), 1);
    ASSERT_EQ(p->Add(EMU_MOV, "r1", "c[10+a0.x]", nullptr), 1);
    ASSERT_EQ(p->Add(EMU_M4X4, "r2", "c30", "c[20+a0.x]"), 1);
    ASSERT_EQ(RunOnce(p.get()), 1);
    EXPECT_EQ(p->temporaries[1].x, c.vector_x) << "a0.x " << c.a0;
    EXPECT_EQ(p->temporaries[2].x, c.matrix_x) << "a0.x " << c.a0;
    EXPECT_EQ(p->temporaries[2].w, 1.0f) << "a0.x " << c.a0;
  }
}

TEST(ShaderEmulator, ExecLoadsInputsAndCopiesOutputs) {
  const float positions[] = {1, 2, 3, 4, 5, 6};
  const float normals[] = {0.5f, 0.25f, 0.125f, 1, 1, 1};
  const float colours3[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  const float colours4[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  const float uv[] = {7, 8, 9, 10};
  const float weights[] = {0.75f, 0.25f, 0, 0, 1, 0, 0, 0};
  const uint8_t indices[] = {4, 8, 255, 0, 1, 2, 3, 4};
  enum { kPositions, kNormals, kPositions2, kNormals2, kDiffuse3, kDiffuse4, kSpecular, kUv0, kUv1, kWeights, kIndices };
  struct Case {
    int input;
    const char* reg;
    float second_vertex[4];
  } cases[] = {
      {kPositions, "v0", {4, 5, 6, 1}},      {kNormals, "v3", {1, 1, 1, 0}},     {kPositions2, "v1", {4, 5, 6, 1}},
      {kNormals2, "v4", {1, 1, 1, 0}},       {kDiffuse3, "v5", {0.4f, 0.5f, 0.6f, 0}},
      {kDiffuse4, "v5", {0.5f, 0.6f, 0.7f, 0.8f}}, {kSpecular, "v6", {0.5f, 0.6f, 0.7f, 0.8f}},
      {kUv0, "v7", {9, 10, 0, 0}},           {kUv1, "v8", {9, 10, 0, 0}},        {kWeights, "v1", {1, 0, 0, 0}},
      {kIndices, "v2", {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    auto p = NewProgram();
    ASSERT_EQ(p->Add(EMU_MOV, "oD0", c.reg, nullptr), 1);
    int i = c.input;
    ASSERT_EQ(p->Exec(2, i == kPositions ? positions : nullptr, i == kNormals ? normals : nullptr,
                      i == kPositions2 || i == kWeights ? positions : nullptr, i == kNormals2 ? normals : nullptr,
                      i == kDiffuse3 ? colours3 : i == kDiffuse4 ? colours4 : nullptr,
                      i == kSpecular ? colours4 : nullptr, i == kUv0 ? uv : nullptr, i == kUv1 ? uv : nullptr,
                      i == kDiffuse3 ? 3 : 4, 0, i == kIndices ? indices : nullptr, i == kWeights ? weights : nullptr,
                      0),
              1);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(p->out_diffuse[4 + k], c.second_vertex[k]) << c.reg << " " << i;
  }

  // Flags choose the outputs besides position and diffuse colour.
  auto p = NewProgram();
  p->Set(0, 1, 2, 3, 4);
  for (const char* out : {"oPos", "oD0", "oD1", "oT0", "oT1"}) ASSERT_EQ(p->Add(EMU_MOV, out, "c0", nullptr), 1);
  for (uint32_t flags : {0u, 0xE0u}) {
    for (float* a : {p->out_position, p->out_diffuse, p->out_specular, p->out_texcoord0, p->out_texcoord1}) a[1] = -1;
    ASSERT_EQ(RunOnce(p.get(), flags), 1);
    EXPECT_EQ(p->out_position[1], 2.0f);
    EXPECT_EQ(p->out_diffuse[1], 2.0f);
    EXPECT_EQ(p->out_specular[1], flags ? 2.0f : -1.0f);
    EXPECT_EQ(p->out_texcoord0[1], flags ? 2.0f : -1.0f);
    EXPECT_EQ(p->out_texcoord1[1], flags ? 2.0f : -1.0f);
  }

  // Counts: above the output arrays' room refused, 0 runs nothing.
  p->out_position[0] = -1;
  EXPECT_EQ(p->Exec(EMU_MAX_VERTICES + 1, positions, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4,
                    0, nullptr, nullptr, 0),
            0);
  EXPECT_EQ(p->Exec(0, positions, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0, nullptr,
                    nullptr, 0),
            1);
  EXPECT_EQ(p->out_position[0], -1.0f);

  // Registers keep their values between vertices and runs; Exec allocates when Init was not called.
  CEmulatedVertexProgram q;
  q.Set(0, 1, 1, 1, 1);
  ASSERT_EQ(q.Add(EMU_ADD, "r0", "r0", "c0"), 1);
  ASSERT_EQ(q.Add(EMU_MOV, "oPos", "r0", nullptr), 1);
  ASSERT_EQ(RunOnce(&q), 1);
  ASSERT_EQ(q.Exec(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0, nullptr, nullptr,
                   0),
            1);
  EXPECT_EQ(q.out_position[0], 2.0f);
  EXPECT_EQ(q.out_position[6], 4.0f);
  q.Free();
}

// Whole programs, written as the compiler writes them, against double-precision maths.
TEST(ShaderEmulator, ProgramsAgainstReferenceMaths) {
  const int n = 64;
  Rng rng{1234};
  std::vector<float> pos(3 * n), nor(3 * n), pos2(3 * n), wts(4 * n);
  std::vector<uint8_t> idx(4 * n);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) {
      pos[3 * i + k] = 10 * Unit(&rng);
      nor[3 * i + k] = Unit(&rng);
      pos2[3 * i + k] = 10 * Unit(&rng);
    }
    float w = 0.5f + 0.5f * Unit(&rng);
    wts[4 * i] = w;
    wts[4 * i + 1] = 1 - w;
    // Bone b's matrix starts at constant register 16 + 4b: indices count registers.
    idx[4 * i] = static_cast<uint8_t>(4 * rng.Below(3));
    idx[4 * i + 1] = static_cast<uint8_t>(4 * rng.Below(3));
  }
  const CMatrix matrices[] = {
      Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
      Translation(3, -4, 5),
      Matrix({2, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -3, 0, 0, 0, 0, 1}),
      RotationY(0.7),
  };
  const CMatrix bones[3] = {Translation(1, 2, 3), RotationY(1.1), Matrix({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 1, 0, 0, 1})};

  auto vertex = [&](int i, const std::vector<float>& a) { return Vec{a[3 * i], a[3 * i + 1], a[3 * i + 2], 1.0}; };
  auto run = [&](CEmulatedVertexProgram* p, uint32_t flags) {
    return p->Exec(n, pos.data(), nor.data(), pos2.data(), nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0,
                   idx.data(), nullptr, flags);
  };
  auto check = [&](const float* out, int stride, int lanes, const std::vector<Vec>& ref, const char* what) {
    for (int i = 0; i < n; ++i) {
      const double* e = &ref[i].x;
      double mag = fmax(fmax(fabs(e[0]), fabs(e[1])), fmax(fabs(e[2]), fabs(e[3])));
      for (int k = 0; k < lanes; ++k) ASSERT_TRUE(Near(e[k], out[stride * i + k], mag)) << what << " vertex " << i;
    }
  };

  // M4X4 and M3X3 with identity, translation, scale and rotation.
  for (const CMatrix& m : matrices) {
    auto p = NewProgram();
    p->Set(4, m);
    ASSERT_EQ(p->Add(EMU_M4X4, "oPos", "v0", "c4"), 1);
    ASSERT_EQ(p->Add(EMU_M3X3, "oD0", "v3", "c4"), 1);
    ASSERT_EQ(run(p.get(), 0), 1);
    std::vector<Vec> rp, rn;
    for (int i = 0; i < n; ++i) {
      rp.push_back(Transform(vertex(i, pos), m, true));
      rn.push_back(Transform(vertex(i, nor), m, false));
    }
    check(p->out_position, 3, 3, rp, "M4X4");
    check(p->out_diffuse, 4, 4, rn, "M3X3");
  }

  // Normalisation as DP3, RSQ, MUL; the unary functions; CROSS, MAX, MIN.
  {
    auto p = NewProgram();
    p->Set(1, 0.5f, -0.25f, 2, 0);
    ASSERT_EQ(p->Add(EMU_DP3, "r0.w", "v3", "v3"), 1);
    ASSERT_EQ(p->Add(EMU_RSQ, "r0", "r0.w", nullptr), 1);
    ASSERT_EQ(p->Add(EMU_MUL, "oPos", "v3", "r0"), 1);
    ASSERT_EQ(p->Add(EMU_CROSS, "oD0", "v3", "v0"), 1);
    ASSERT_EQ(p->Add(EMU_MAX, "oT0", "v3", "c1"), 1);
    ASSERT_EQ(p->Add(EMU_MIN, "oT1", "v3", "c1"), 1);
    ASSERT_EQ(run(p.get(), 0xC0), 1);
    std::vector<Vec> rn, rc, rmax, rmin;
    const double c1[4] = {0.5, -0.25, 2, 0};
    for (int i = 0; i < n; ++i) {
      Vec v = vertex(i, nor), q = vertex(i, pos);
      double l = sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      rn.push_back({v.x / l, v.y / l, v.z / l, 0});
      rc.push_back({v.y * q.z - v.z * q.y, v.z * q.x - v.x * q.z, v.x * q.y - v.y * q.x, 0});
      rmax.push_back({fmax(v.x, c1[0]), fmax(v.y, c1[1]), 0, 0});
      rmin.push_back({fmin(v.x, c1[0]), fmin(v.y, c1[1]), 0, 0});
    }
    check(p->out_position, 3, 3, rn, "normalise");
    check(p->out_diffuse, 4, 4, rc, "CROSS");
    check(p->out_texcoord0, 2, 2, rmax, "MAX");
    check(p->out_texcoord1, 2, 2, rmin, "MIN");
  }
  {
    struct Unary {
      int opcode;
      double (*f)(double);
      const char* src;  // the argument, mostly in (-1, 1)
    } unary[] = {{EMU_SIN, sin, "v3.x"}, {EMU_COS, cos, "v3.y"}, {EMU_TAN, tan, "v3.z"},  {EMU_ASIN, asin, "v3.x"},
                 {EMU_ACOS, acos, "v3.y"}, {EMU_ATAN, atan, "v0.z"}, {EMU_ABS, fabs, "v0.x"}};
    for (const Unary& u : unary) {
      auto p = NewProgram();
      ASSERT_EQ(p->Add(u.opcode, "oPos", u.src, nullptr), 1);
      ASSERT_EQ(run(p.get(), 0), 1);
      std::vector<Vec> r;
      for (int i = 0; i < n; ++i) {
        const std::vector<float>& a = u.src[1] == '3' ? nor : pos;
        double y = u.f(a[3 * i + (u.src[3] == 'x' ? 0 : u.src[3] == 'y' ? 1 : 2)]);
        r.push_back({y, y, y, 0});
      }
      check(p->out_position, 3, u.opcode == EMU_ABS ? 1 : 3, r, op_str[u.opcode]);
    }
    // EXP and LOG read w: the component is moved there first.
    auto p = NewProgram();
    ASSERT_EQ(p->Add(EMU_MOV, "r1", "v0.x", nullptr), 1);
    ASSERT_EQ(p->Add(EMU_EXP, "oPos.x", "r1", nullptr), 1);
    ASSERT_EQ(p->Add(EMU_LOG, "oPos.y", "r1", nullptr), 1);
    ASSERT_EQ(run(p.get(), 0), 1);
    std::vector<Vec> r;
    for (int i = 0; i < n; ++i) r.push_back({exp2(pos[3 * i]), log2(fabs(pos[3 * i])), 0, 0});
    check(p->out_position, 3, 2, r, "EXP and LOG");
  }

  // Two-bone skinning through a0.x into a palette at register 16, four registers a bone,
  // as the compiler writes iWeights.xxxx*iPos*4PALETTE[iWIndices.x] + ... .
  {
    auto p = NewProgram();
    for (int b = 0; b < 3; ++b) p->Set(16 + 4 * b, bones[b]);
    const char* program[][4] = {
        {"MOV", "r1", "v2.x", nullptr}, {"MOV", "a0.x", "r1", nullptr}, {"M4X4", "r2", "v0", "c[16+a0.x]"},
        {"MUL", "r2", "v1.xxxx", "r2"}, {"MOV", "r1", "v2.y", nullptr}, {"MOV", "a0.x", "r1", nullptr},
        {"M4X4", "r3", "v0", "c[16+a0.x]"}, {"MUL", "r3", "v1.yyyy", "r3"}, {"ADD", "oPos", "r2", "r3"},
    };
    for (auto& line : program) {
      int op = 0;
      while (strcmp(op_str[op], line[0])) ++op;
      ASSERT_EQ(p->Add(op, line[1], line[2], line[3]), 1) << p->error;
    }
    ASSERT_EQ(p->Exec(n, pos.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0, idx.data(),
                      wts.data(), 0),
              1);
    std::vector<Vec> r;
    for (int i = 0; i < n; ++i) {
      Vec a = Transform(vertex(i, pos), bones[idx[4 * i] / 4], true);
      Vec b = Transform(vertex(i, pos), bones[idx[4 * i + 1] / 4], true);
      double w0 = wts[4 * i], w1 = wts[4 * i + 1];
      r.push_back({w0 * a.x + w1 * b.x, w0 * a.y + w1 * b.y, w0 * a.z + w1 * b.z, 0});
    }
    check(p->out_position, 3, 3, r, "skinning");
  }

  // A morph between positions and positions2 (interpolate_base: SUB, MUL, ADD), colours of three components.
  {
    auto p = NewProgram();
    p->Set(3, 0.3f, 0.3f, 0.3f, 0.3f);
    ASSERT_EQ(p->Add(EMU_SUB, "r0", "v1", "v0"), 1);
    ASSERT_EQ(p->Add(EMU_MUL, "r1", "r0", "c3"), 1);
    ASSERT_EQ(p->Add(EMU_ADD, "oPos", "v0", "r1"), 1);
    ASSERT_EQ(p->Add(EMU_MOV, "oD0", "v5", nullptr), 1);
    std::vector<float> colours(3 * n, 0.5f);
    ASSERT_EQ(p->Exec(n, pos.data(), nullptr, pos2.data(), nullptr, colours.data(), nullptr, nullptr, nullptr, 3, 0,
                      nullptr, nullptr, 0),
              1);
    std::vector<Vec> r, rc;
    for (int i = 0; i < n; ++i) {
      Vec a = vertex(i, pos), b = vertex(i, pos2);
      double f = 0.3f;
      r.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z), 0});
      rc.push_back({0.5, 0.5, 0.5, 0});
    }
    check(p->out_position, 3, 3, r, "morph");
    check(p->out_diffuse, 4, 4, rc, "colour");
  }
}

TEST(ShaderEmulator, TwentyThousandVerticesInOneRun) {
  const int n = EMU_MAX_VERTICES;
  Rng rng{99};
  std::vector<float> pos(3 * n), nor(3 * n);
  for (float& v : pos) v = 100 * Unit(&rng);
  for (float& v : nor) v = Unit(&rng) + 0.01f;
  CMatrix m = RotationY(0.3);
  m.m[12] = 5;
  m.m[13] = -2;
  auto p = NewProgram();
  p->Set(8, m);
  ASSERT_EQ(p->Add(EMU_M4X4, "oPos", "v0", "c8"), 1);
  ASSERT_EQ(p->Add(EMU_M3X3, "r0", "v3", "c8"), 1);
  ASSERT_EQ(p->Add(EMU_DP3, "r1.w", "r0", "r0"), 1);
  ASSERT_EQ(p->Add(EMU_RSQ, "r1", "r1.w", nullptr), 1);
  ASSERT_EQ(p->Add(EMU_MUL, "oD0", "r0", "r1"), 1);
  ASSERT_EQ(p->Exec(n, pos.data(), nor.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0, nullptr,
                    nullptr, 0),
            1);
  int bad = 0;
  for (int i = 0; i < n; ++i) {
    Vec q = Transform({pos[3 * i], pos[3 * i + 1], pos[3 * i + 2], 1}, m, true);
    Vec v = Transform({nor[3 * i], nor[3 * i + 1], nor[3 * i + 2], 0}, m, false);
    double l = sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const double e[6] = {q.x, q.y, q.z, v.x / l, v.y / l, v.z / l};
    const float g[6] = {p->out_position[3 * i], p->out_position[3 * i + 1], p->out_position[3 * i + 2],
                        p->out_diffuse[4 * i], p->out_diffuse[4 * i + 1], p->out_diffuse[4 * i + 2]};
    for (int k = 0; k < 6; ++k) bad += !Near(e[k], g[k], k < 3 ? 100.0 : 1.0);
  }
  EXPECT_EQ(bad, 0);
}

// Many vertices in one run give what one vertex a run gives, registers included, whether
// the program carries values from vertex to vertex or not.
TEST(ShaderEmulator, OneRunAgreesWithVertexByVertex) {
  struct Line {
    int op;
    const char *d, *a, *b;
  };
  const std::vector<std::vector<Line>> programs = {
      // Relative matrices, masked writes, a register with lanes never written.
      {{EMU_MOV, "a0.x", "v2.x", nullptr}, {EMU_M4X4, "r2", "v0", "c[16+a0.x]"}, {EMU_MOV, "oD0.xy", "v3", nullptr},
       {EMU_MOV, "oPos", "r2", nullptr}, {EMU_MOV, "r1.x", "v0.y", nullptr}, {EMU_ADD, "oT0", "r1", "c0"}},
      // Relative vectors, prefixes, functions.
      {{EMU_MOV, "a0.x", "v2.y", nullptr}, {EMU_MOV, "r4", "-c[40+a0.x]", nullptr}, {EMU_SIN, "r5.z", "r4.y", nullptr},
       {EMU_LIT, "oD1", "1 - r5", nullptr}, {EMU_DP3, "oT1", "r4", "v3"}, {EMU_M3X3, "oPos.xz", "v3", "c20"},
       {EMU_MAX, "oD0", "v0", "-v3.z"}},
      // A register read before it is written: it carries the previous vertex's value.
      {{EMU_ADD, "r0", "r0", "v0"}, {EMU_MOV, "oPos", "r0", nullptr}},
      {{EMU_MOV, "oD0", "r3", nullptr}, {EMU_MOV, "r3.y", "v0.x", nullptr}, {EMU_MOV, "oPos", "v3", nullptr}},
  };
  const int n = 70;
  Rng rng{5};
  std::vector<float> pos(3 * n), nor(3 * n), wts(4 * n);
  std::vector<uint8_t> idx(4 * n);
  for (float& v : pos) v = 4 * Unit(&rng);
  for (float& v : nor) v = Unit(&rng);
  for (float& v : wts) v = Unit(&rng);
  for (uint8_t& b : idx) b = static_cast<uint8_t>(rng.Below(12));
  auto make = [&](const std::vector<Line>& lines) {
    auto p = NewProgram();
    p->Set(0, 1, 2, 3, 4);
    for (int k = 0; k < 12; ++k) p->Set(40 + k, 0.5f * k, -1.0f * k, 2, 0.25f);
    for (int k = 0; k < 8; ++k) p->Set(16 + k, Translation(static_cast<float>(k), 1, 0));
    p->Set(20, RotationY(0.4));
    p->oDiffuse = {7, 8, 9, 10};
    p->temporaries[3] = {0.5f, 0.5f, 0.5f, 0.5f};
    for (const Line& l : lines) EXPECT_EQ(p->Add(l.op, l.d, l.a, l.b), 1) << p->error;
    return p;
  };
  for (size_t t = 0; t < programs.size(); ++t) {
    auto whole = make(programs[t]);
    auto single = make(programs[t]);
    ASSERT_EQ(whole->Exec(n, pos.data(), nor.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0,
                          idx.data(), wts.data(), 0xE0),
              1);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(single->Exec(1, &pos[3 * i], &nor[3 * i], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0,
                             &idx[4 * i], &wts[4 * i], 0xE0),
                1);
      EXPECT_EQ(memcmp(&whole->out_position[3 * i], single->out_position, 3 * sizeof(float)), 0) << t << " " << i;
      EXPECT_EQ(memcmp(&whole->out_diffuse[4 * i], single->out_diffuse, 4 * sizeof(float)), 0) << t << " " << i;
      EXPECT_EQ(memcmp(&whole->out_specular[4 * i], single->out_specular, 4 * sizeof(float)), 0) << t << " " << i;
      EXPECT_EQ(memcmp(&whole->out_texcoord0[2 * i], single->out_texcoord0, 2 * sizeof(float)), 0) << t << " " << i;
      EXPECT_EQ(memcmp(&whole->out_texcoord1[2 * i], single->out_texcoord1, 2 * sizeof(float)), 0) << t << " " << i;
    }
    EXPECT_EQ(memcmp(whole->temporaries, single->temporaries, sizeof whole->temporaries), 0) << t;
    EXPECT_EQ(memcmp(&whole->iPos, &single->iPos, sizeof(CVector4) * 18), 0) << t << ": inputs, outputs, a0";
  }
}

// The compiler indexes a matrix array by constant register: PALETTE[i] of four registers a
// matrix becomes c[N+a0.x] with a0.x = i, so a blend index counts registers (4 a bone) and
// the matrix moves by a0.x slots, as a vector operand moves by a0.x registers.
TEST(ShaderEmulator, RunsWhatTheCompilerWritesForAPalette) {
  auto vp = std::make_unique<CVertexProgram>();
  vp->reset();
  vp->target = 2;
  nstrings = 0;
  vp->new_constant("WORLD", 1);  // c0 to c3
  const char* names[] = {"PALETTE0", "PALETTE1", "PALETTE2", "PALETTE3"};
  for (const char* name : names) vp->new_constant(name, 1);  // c4, c8, c12, c16
  vp->setIO(0x4000u);
  auto p = NewProgram();
  vp->emulator = p.get();
  vp->compile_script("oPos=iPos*4PALETTE[iWIndices.x]", &vp->vs_lines[0]);
  vp->emulator = nullptr;
  ASSERT_EQ(vp->syntax_error, 0);
  ASSERT_EQ(p->valid, 1) << p->error;
  const CMatrix bones[4] = {Translation(1, 0, 0), Translation(0, 2, 0), RotationY(0.5), Translation(0, 0, -3)};
  for (int b = 0; b < 4; ++b) p->Set(4 + 4 * b, bones[b]);
  const float pos[] = {1, 2, 3, -1, 0.5f, 4, 2, 2, 2, 0, -1, 1};
  const uint8_t idx[] = {0, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0, 12, 0, 0, 0};
  ASSERT_EQ(p->Exec(4, pos, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0, idx, nullptr, 0), 1);
  for (int i = 0; i < 4; ++i) {
    Vec e = Transform({pos[3 * i], pos[3 * i + 1], pos[3 * i + 2], 1}, bones[i], true);
    EXPECT_TRUE(Near(e.x, p->out_position[3 * i], 4)) << "bone " << i;
    EXPECT_TRUE(Near(e.y, p->out_position[3 * i + 1], 4)) << "bone " << i;
    EXPECT_TRUE(Near(e.z, p->out_position[3 * i + 2], 4)) << "bone " << i;
  }
}
