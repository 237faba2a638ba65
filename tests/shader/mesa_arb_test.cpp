// Programs written by the compiler, run under Mesa (llvmpipe, EGL surfaceless): the
// trigonometric series of the assembly targets give their known values, the ARB forms
// of the built-ins are programs Mesa accepts and compute their values, skinning picks
// the same bones as the emulator, and GLSL lines of the built-ins compute theirs.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "compiler_fixture.h"
#include "mesa_gl.h"
#include "shader/renderstate.h"

namespace {

const char kHeader[] =
    "!!ARBvp1.0\n"
    "TEMP r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11;\n"
    "PARAM trigo_mod = { 3.14159274, 0.15915494, 6.28318548, 4.71238899 };\n"
    "PARAM trigo_cst = { 0.0, 1.57079637, 1.0, 3.14159274 };\n"
    "PARAM trigo_cst2 = { 0.16666667, 0.00833333, 0.00019841, 0.5 };\n"
    "PARAM trigo_cst3 = { 0.33333334, 0.13333334, 0.05396825, 0.1 };\n"
    "PARAM trigo_cst4 = { -0.33333334, 0.2, -0.14285715, 0.25 };\n"
    "PARAM M[4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };\n";

// The vertex program of up to eight statements, each compiled for ARB into r2 with the
// constants x0 to x7 (all four components x[i]) and y, its value carried out in texture
// coordinate i.
std::string VertexProgram(const std::vector<const char*>& statements, const float* x, std::string* compile_error) {
  std::string text = std::string(kHeader) + "PARAM y = { 0.5, -0.25, 0.75, 2.0 };\n";
  for (int i = 0; i < MESA_TARGETS; ++i) {
    char value[128];
    snprintf(value, sizeof value, "PARAM x%d = { %.9g, %.9g, %.9g, %.9g };\n", i, x[i], x[i], x[i], x[i]);
    text += value;
  }
  const std::vector<const char*> names = {"x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "y"};
  auto declare = [](CVertexProgram* vp) {
    vp->new_constant("M", 1);
    for (const char* n : {"trigo_mod", "trigo_cst", "trigo_cst2", "trigo_cst3", "trigo_cst4"}) vp->new_constant(n, 2);
  };
  for (size_t i = 0; i < statements.size(); ++i) {
    text += StatementText(Target::Arb, statements[i], "r2", names, compile_error, declare);
    text += "MOV result.texcoord[" + std::to_string(i) + "], r2;\n";
  }
  text += "MOV result.position, vertex.position;\nEND\n";
  return text;
}
TEST(ShaderMesaArb, TrigonometricSeriesRunAsWritten) {
  MesaGl f;
  std::string why;
  if (!MesaGlReady(&f, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  const float half_pi = 1.57079637f;
  // Statement i reads its argument from x[i].
  const std::vector<const char*> statements = {"sin(x0)", "sin(x1)", "sin(x2)", "sin(x3)",
                                               "cos(x4)", "atan(x5)", "asin(x6)", "acos(x7)"};
  const float x[MESA_TARGETS] = {1.0f, -1.0f, half_pi, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
  const double sine1 = 1.0 - 1.0 / 6 + 1.0 / 120;  // the fifth-degree polynomial at 1
  const double sine_half_pi = 1.0045248555348174;
  const double want[MESA_TARGETS] = {sine1, -sine1, sine_half_pi, 0.0, sine_half_pi, 1.0 - 1.0 / 3 + 1.0 / 5 - 1.0 / 7,
                                1.0 + 1.0 / 6 + 1.0 / 120 + 1.0 / 5040, half_pi};
  const double tolerance[MESA_TARGETS] = {2e-5, 2e-5, 2e-5, 2e-6, 2e-5, 2e-5, 2e-5, 0.0};
  std::string compile_error;
  std::string text = VertexProgram(statements, x, &compile_error);
  EXPECT_EQ(compile_error, "");
  float pixels[MESA_TARGETS][4];
  std::string error;
  ASSERT_TRUE(MesaDrawTargets(f, 0, text, pixels, &error)) << error;
  for (int k = 0; k < MESA_TARGETS; ++k)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(pixels[k][i], want[k], tolerance[k]) << statements[k] << " of " << x[k] << " lane " << i << "\n" << text;
}

// The ARB forms of the built-ins are vertex programs Mesa accepts, and compute what
// the built-in names (x0 = 0.6, y = (0.5, -0.25, 0.75, 2), M the identity); the forms the
// compiler refuses in vertex programs Mesa rejects.
TEST(ShaderMesaArb, BuiltinFormsAreAcceptedAndRun) {
  MesaGl f;
  std::string why;
  if (!MesaGlReady(&f, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  const double x = 0.6, y[4] = {0.5, -0.25, 0.75, 2.0};
  const double len = sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
  const double xy = x * (y[0] + y[1] + y[2]);
  struct Case {
    const char* statement;
    std::function<double(int)> want;
  } cases[] = {
      {"dot(x0,y)", [&](int) { return xy; }},
      {"dot4(x0,y)", [&](int) { return xy + x * y[3]; }},
      {"mul(x0,y)", [&](int i) { return x * y[i]; }},
      {"rcp(y)", [&](int) { return 1 / y[3]; }},
      {"normalize(y)", [&](int i) { return y[i] / len; }},
      {"norm(y)", [&](int) { return len; }},
      {"inv(y)", [&](int) { return 1 / len; }},
      {"normecarree(y)", [&](int) { return len * len; }},
      {"log2(y)", [&](int) { return log2(y[0]); }},
      {"exp2(y.w)", [&](int) { return exp2(y[3]); }},
      {"abs(y)", [&](int i) { return fabs(y[i]); }},
      {"max(x0,y)", [&](int i) { return fmax(x, y[i]); }},
      {"min(x0,y)", [&](int i) { return fmin(x, y[i]); }},
      {"sge(x0,y)", [&](int i) { return x >= y[i] ? 1.0 : 0.0; }},
      {"slt(x0,y)", [&](int i) { return x < y[i] ? 1.0 : 0.0; }},
      {"frc(y)", [&](int i) { return y[i] - floor(y[i]); }},
      {"clamp(y,x0,x0)", [&](int) { return x; }},
      {"lit(y)", [&](int i) { return i == 1 ? y[0] : i == 2 ? 0.0 : 1.0; }},
      {"plane(y,y)", [&](int) { return len * len + y[3]; }},
      {"equation(x0,y)", [&](int) { return -xy; }},
      {"tgt(x0,y)", [&](int i) { return xy * y[i] + x; }},
      {"interpolate_base(x0,y,x0)", [&](int i) { return x + x * (y[i] - x); }},
      {"interpolate(x0,y,x0,M)", [&](int i) { return x + x * (y[i] - x); }},
      {"normal_interpolate(x0,y,x0,M)", [&](int i) { return i < 3 ? x + x * (y[i] - x) : 0.0; }},
      {"normal_interpolation(x0,y,x0,y,M)", [&](int i) { return i < 3 ? x * x + y[i] * y[i] : 0.0; }},
  };
  const float xs[MESA_TARGETS] = {0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f};
  const size_t count = sizeof cases / sizeof cases[0];
  for (size_t first = 0; first < count; first += MESA_TARGETS) {
    std::vector<const char*> statements;
    for (size_t k = first; k < count && k < first + MESA_TARGETS; ++k) statements.push_back(cases[k].statement);
    std::string compile_error;
    std::string text = VertexProgram(statements, xs, &compile_error);
    EXPECT_EQ(compile_error, "");
    float pixels[MESA_TARGETS][4];
    std::string error;
    ASSERT_TRUE(MesaDrawTargets(f, 0, text, pixels, &error)) << error;
    for (size_t k = 0; k < statements.size(); ++k)
      for (int i = 0; i < 4; ++i) {
        double want = cases[first + k].want(i);
        EXPECT_NEAR(pixels[k][i], want, 1e-5 * (1 + fabs(want))) << statements[k] << " lane " << i << "\n" << text;
      }
  }
  // What the compiler refuses in vertex programs Mesa refuses too: a blend, a compare, a
  // saturated instruction and a logarithm of a whole vector.
  for (const char* line : {"LRP r2,x0,y,x0;", "CMP r2,x0,y,x0;", "MUL_SAT r2,x0,y;", "LG2 r2,y;"}) {
    std::string program = std::string(kHeader) + "PARAM x0 = { 1, 1, 1, 1 };\nPARAM y = { 1, 1, 1, 1 };\n" + line +
                          "\nMOV result.position, vertex.position;\nEND\n";
    GLuint id;
    f.GenPrograms(1, &id);
    EXPECT_NE(MesaLoadArb(f, GL_VERTEX_PROGRAM_ARB, id, program), "") << line;
    f.DeletePrograms(1, &id);
  }
}

// Two-bone skinning through a relative matrix index: the program compiled for ARB runs
// under Mesa, the same program compiled for the emulator runs on the processor, and both
// pick the same bone matrices (indices count constant registers, four to a matrix).
TEST(ShaderMesaArb, SkinningPicksTheSameBonesAsTheEmulator) {
  MesaGl f;
  std::string why;
  if (!MesaGlReady(&f, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  // r0: register offsets of the two bones (bone 1, then bone 0); r4: the position;
  // r5: the weights.
  const float offsets[4] = {4, 0, 0, 0}, position[4] = {1, 2, 3, 1}, weights[4] = {0.25f, 0.75f, 0, 0};
  const char* const statements[] = {"r1=r4*4PALETTE[r0.x]", "r2=r4*4PALETTE[r0.y]", "r3=r1*r5.x", "r6=r2*r5.y",
                                    "r3=r3+r6"};
  // Bone 0 moves by (10, 0, 0) and scales by 2, bone 1 moves by (0, 20, 0); row-vector
  // matrices, translation in the last row.
  CMatrix bones[2];
  for (CMatrix& b : bones) b.Id();
  bones[0].m[0] = bones[0].m[5] = bones[0].m[10] = 2, bones[0].m[12] = 10;
  bones[1].m[13] = 20;
  auto compile = [&](Target t, const char* palette, CEmulatedVertexProgram* program, std::string* error) {
    auto vp = MakeProgram(t);
    vp->new_constant(palette, 1, 2);
    vp->semicolons = t == Target::Arb;
    vp->emulator = program;
    vp->current_list = &vp->vs_lines[0];
    for (const char* s : statements) {
      nstrings = 0;
      strings_exhausted = 0;
      vp->compile_script(s, &vp->vs_lines[0]);
    }
    if (vp->syntax_error) *error = vp->error_detail[0] ? vp->error_detail : vp->statement;
    return Lines(vp->vs_lines[0]);
  };
  // Under Mesa: PALETTE holds the matrices as rows of dot products (the columns of the
  // row-vector matrices).
  std::string error;
  std::vector<std::string> lines = compile(Target::Arb, "PALETTE", nullptr, &error);
  EXPECT_EQ(error, "");
  std::string text = "!!ARBvp1.0\nTEMP r0, r1, r2, r3, r4, r5, r6;\nADDRESS A0;\nPARAM PALETTE[8] = { ";
  for (int b = 0; b < 2; ++b)
    for (int j = 0; j < 4; ++j) {
      char row[128];
      snprintf(row, sizeof row, "%s{ %g, %g, %g, %g }", b + j ? ", " : "", bones[b].m[j], bones[b].m[4 + j],
               bones[b].m[8 + j], bones[b].m[12 + j]);
      text += row;
    }
  char inputs[256];
  snprintf(inputs, sizeof inputs, " };\nMOV r0, { %g, %g, 0, 0 };\nMOV r4, { %g, %g, %g, %g };\nMOV r5, { %g, %g, 0, 0 };\n",
           offsets[0], offsets[1], position[0], position[1], position[2], position[3], weights[0], weights[1]);
  text += inputs;
  for (const std::string& l : lines) text += l + "\n";
  text += "MOV result.texcoord[0], r3;\nMOV result.position, vertex.position;\nEND\n";
  float pixels[MESA_TARGETS][4];
  ASSERT_TRUE(MesaDrawTargets(f, 0, text, pixels, &error)) << error;

  // On the emulator: the matrix slots of the palette's registers hold the bones.
  CEmulatedVertexProgram program;
  ASSERT_EQ(program.Init(), 1);
  error.clear();
  compile(Target::Emulator, "PALETTE0", &program, &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(program.valid, 1) << program.error;
  program.Set(0, bones[0]);
  program.Set(4, bones[1]);
  program.temporaries[0] = CVector4{offsets[0], offsets[1], offsets[2], offsets[3]};
  program.temporaries[4] = CVector4{position[0], position[1], position[2], position[3]};
  program.temporaries[5] = CVector4{weights[0], weights[1], weights[2], weights[3]};
  ASSERT_EQ(program.Exec(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0, nullptr,
                         nullptr, 0),
            1);
  const CVector4& e = program.temporaries[3];
  // 0.25 of bone 1 and 0.75 of bone 0: (1, 22, 3) and (12, 4, 6).
  const float want[4] = {0.25f * 1 + 0.75f * 12, 0.25f * 22 + 0.75f * 4, 0.25f * 3 + 0.75f * 6, 1};
  const float emulated[4] = {e.x, e.y, e.z, e.w};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(pixels[0][i], want[i], 1e-5) << "Mesa lane " << i << "\n" << text;
    EXPECT_NEAR(emulated[i], want[i], 1e-5) << "emulator lane " << i;
  }
}

// GLSL lines of the built-ins compute what the built-ins name (a = (-1, 1, 0, 0.5),
// b = (0.25, -2, 3, 0.5), c = (0.5, 0.5, 0.25, 1)).
TEST(ShaderMesaGlsl, BuiltinLinesComputeTheirValues) {
  MesaGl f;
  std::string why;
  if (!MesaGlReady(&f, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  const double a[4] = {-1, 1, 0, 0.5}, b[4] = {0.25, -2, 3, 0.5}, c[4] = {0.5, 0.5, 0.25, 1};
  const double la = sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  struct Case {
    const char* statement;
    std::function<double(int)> want;
  } cases[] = {
      // The clip depth -1 maps to 1 and 1 to 0.
      {"ConvertClipZ(a)", [&](int i) { return 0.5 - 0.5 * a[i]; }},
      {"normalize(a)", [&](int i) { return i < 3 ? a[i] / la : 0.0; }},
      {"sge(a,b)", [&](int i) { return a[i] >= b[i] ? 1.0 : 0.0; }},
      {"cmp(a,b,c)", [&](int i) { return a[i] >= 0 ? b[i] : c[i]; }},
      {"lerp(a,b,c)", [&](int i) { return a[i] + c[i] * (b[i] - a[i]); }},
      {"clamp(b,a,c)", [&](int i) { return fmin(fmax(b[i], a[i]), c[i]); }},
      {"dotbx2(c,c)", [&](int) { return 4 * (0.0 + 0.0 + 0.0625); }},
      {"bx2(c)", [&](int i) { return 2 * (c[i] - 0.5); }},
  };
  std::string fragment = "vec4 a = vec4(-1.0, 1.0, 0.0, 0.5);\nvec4 b = vec4(0.25, -2.0, 3.0, 0.5);\n"
                         "vec4 c = vec4(0.5, 0.5, 0.25, 1.0);\nvoid main()\n{\n";
  for (int i = 0; i <= 11; ++i) fragment += "vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
  int k = 0;
  std::string compile_error;
  for (const Case& cs : cases) {
    fragment += "{\n" + StatementText(Target::Glsl, cs.statement, "r2", {"a", "b", "c"}, &compile_error);
    fragment += "gl_FragData[" + std::to_string(k++) + "] = r2;\n}\n";
  }
  EXPECT_EQ(compile_error, "");
  fragment += "}\n";
  std::string error;
  float pixels[MESA_TARGETS][4];
  ASSERT_TRUE(MesaDrawGlsl(f, fragment, pixels, &error)) << error;
  for (int n = 0; n < k; ++n)
    for (int i = 0; i < 4; ++i) {
      double want = cases[n].want(i);
      EXPECT_NEAR(pixels[n][i], want, 1e-5 * (1 + fabs(want))) << cases[n].statement << " lane " << i << "\n"
                                                                 << fragment;
    }
}

}  // namespace
