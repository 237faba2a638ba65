// Floor, truncation, rounding, angle conversion, roots, mod and atan2 as the compiler
// writes them, run under Mesa (llvmpipe, EGL surfaceless) into float targets and compared
// with double-precision values: the GLSL lines in a fragment program, whole effects read
// with read_shader, floor's ARB forms (whole and masked destinations in vertex programs,
// FLR in fragment programs), and the vertex-texture reads accepted by Mesa's GLSL 1.10
// vertex compiler.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "compiler_fixture.h"
#include "shader/vertexprogram.h"
#include "mesa_gl.h"
#include "shader/renderstate.h"

namespace {

// A compiled shader of the kind; 0 and the log when Mesa refuses it.
GLuint Shader(MesaGl& f, GLenum kind, const std::string& text, std::string* error) {
  GLuint s = f.CreateShader(kind);
  const char* source = text.c_str();
  f.ShaderSource(s, 1, &source, nullptr);
  f.CompileShader(s);
  GLint ok = 0;
  f.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[1024] = "";
  f.GetShaderInfoLog(s, sizeof log, nullptr, log);
  *error = std::string(log) + "\n" + text;
  f.DeleteShader(s);
  return 0;
}

// GLSL lines of floor, trunc, round, degrees, radians, sqrt, rsqrt, rsq, mod and atan2,
// against double precision (round takes halves away from zero, as the C library does;
// mod is x - y floor(x/y) as GLSL defines it).
TEST(ShaderMesaGlslMore, RootsRoundingAndAnglesComputeTheirValues) {
  MesaGl f;
  std::string why;
  if (!MesaGlReady(&f, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  const double a[4] = {-1.5, -0.5, 0.5, 2.5}, b[4] = {0.3, 2.0, 9.0, 0.01}, c[4] = {1.0, -2.5, 180.0, -45.0};
  const double y[4] = {1.0, 1.0, -1.0, -1.0}, x[4] = {1.0, -1.0, -1.0, 1.0}, m[4] = {1.25, 1.25, -0.75, 0.75};
  struct Case {
    const char* statement;
    std::function<double(int)> want;
  } cases[] = {
      {"floor(a)", [&](int i) { return floor(a[i]); }},
      {"trunc(a)", [&](int i) { return trunc(a[i]); }},
      {"round(a)", [&](int i) { return round(a[i]); }},
      {"degrees(c)", [&](int i) { return c[i] * 180.0 / M_PI; }},
      {"radians(c)", [&](int i) { return c[i] * M_PI / 180.0; }},
      {"sqrt(b)", [&](int i) { return sqrt(b[i]); }},
      {"rsqrt(b)", [&](int i) { return 1 / sqrt(b[i]); }},
      {"rsq(b)", [&](int i) { return 1 / sqrt(b[i]); }},
      {"mod(a,m)", [&](int i) { return a[i] - m[i] * floor(a[i] / m[i]); }},
      {"atan2(y,x)", [&](int i) { return atan2(y[i], x[i]); }},
      {"round(c*a)", [&](int i) { return round(c[i] * a[i]); }},
      {"trunc(c*a)", [&](int i) { return trunc(c[i] * a[i]); }},
  };
  auto vec = [](const char* name, const double* v) {
    char text[160];
    snprintf(text, sizeof text, "vec4 %s = vec4(%.17g, %.17g, %.17g, %.17g);\n", name, v[0], v[1], v[2], v[3]);
    return std::string(text);
  };
  const std::string head = vec("a", a) + vec("b", b) + vec("c", c) + vec("y", y) + vec("x", x) + vec("m", m);
  const size_t count = sizeof cases / sizeof cases[0];
  for (size_t first = 0; first < count; first += MESA_TARGETS) {
    std::string fragment = head + "void main()\n{\n";
    for (int i = 0; i <= 4; ++i) fragment += "vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
    std::string compile_error;
    size_t n = 0;
    for (size_t k = first; k < count && k < first + MESA_TARGETS; ++k, ++n) {
      fragment += "{\n" + StatementText(Target::Glsl, cases[k].statement, "r2", {"a", "b", "c", "y", "x", "m"},
                                          &compile_error);
      fragment += "gl_FragData[" + std::to_string(n) + "] = r2;\n}\n";
    }
    fragment += "}\n";
    EXPECT_EQ(compile_error, "");
    std::string error;
    float pixels[MESA_TARGETS][4];
    ASSERT_TRUE(MesaDrawGlsl(f, fragment, pixels, &error)) << error;
    for (size_t k = 0; k < n; ++k)
      for (int i = 0; i < 4; ++i) {
        double want = cases[first + k].want(i);
        EXPECT_NEAR(pixels[k][i], want, 2e-6 * (1 + fabs(want)))
            << cases[first + k].statement << " lane " << "xyzw"[i] << "\n" << fragment;
      }
  }
}

// Whole effects through read_shader with the viewer's word: the fragment text of a pass
// whose [SHADER] is one built-in of the pixel vectors X and Y, linked with a pass-through
// vertex shader, X and Y set as uniforms, drawn into a float target.
TEST(ShaderMesaGlslMore, EffectsReadWholeComputeTheirValues) {
  MesaGl f;
  std::string why;
  if (!MesaGlReady(&f, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  const float X[4] = {-1.5f, -0.5f, 0.5f, 2.5f}, Y[4] = {0.75f, 2.0f, 9.0f, -1.25f};
  struct Case {
    const char* statement;
    std::function<double(int)> want;
  } cases[] = {
      {"floor(X)", [&](int i) { return floor(X[i]); }},
      {"trunc(X)", [&](int i) { return trunc(X[i]); }},
      {"round(X)", [&](int i) { return round(X[i]); }},
      {"degrees(X)", [&](int i) { return X[i] * 180.0 / M_PI; }},
      {"radians(Y)", [&](int i) { return Y[i] * M_PI / 180.0; }},
      {"sqrt(Y.xyz)", [&](int i) { return i < 3 ? sqrt(Y[i]) : 0.0; }},
      {"rsqrt(Y.xyz)", [&](int i) { return i < 3 ? 1 / sqrt(Y[i]) : 0.0; }},
      {"rsq(Y.xyz)", [&](int i) { return i < 3 ? 1 / sqrt(Y[i]) : 0.0; }},
      {"mod(X,Y)", [&](int i) { return X[i] - Y[i] * floor(X[i] / Y[i]); }},
      {"atan2(X,Y)", [&](int i) { return atan2(X[i], Y[i]); }},
  };
  for (const Case& c : cases) {
    std::string effect = std::string(
                             "[VERTEXFORMAT]\nXYZ\n[DEFINES]\nMATRIX PROJ;\nPSVECTOR X;\nPSVECTOR Y;\n"
                             "[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\noPos = iPos *4 PROJ;\n[SHADER]\n") +
                         "v = vec4(0.0, 0.0, 0.0, 0.0);\nv" + (strchr(c.statement, '.') ? ".xyz" : "") + " = " +
                         c.statement + ";\nOut = v + Y * 0.0;\n[END]\n";
    std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
    vp->reset(-1);
    ASSERT_EQ(vp->read_shader(effect.c_str(), 0x43801u), 1) << c.statement << ": " << vp->error_detail;
    char* text = vp->get_string_psh(0);
    ASSERT_NE(text, nullptr);
    std::string fragment = text;
    free(text);
    vp->Free();
    std::string error;
    GLuint program = MesaGlslProgram(f, kMesaPassThrough, fragment, &error);
    ASSERT_NE(program, 0u) << c.statement << "\n" << error;
    f.UseProgram(program);
    f.Uniform4fv(f.GetUniformLocation(program, "X"), 1, X);
    f.Uniform4fv(f.GetUniformLocation(program, "Y"), 1, Y);
    float pixels[MESA_TARGETS][4];
    EXPECT_TRUE(MesaDrawTargets(f, program, "", pixels, &error)) << error;
    f.DeleteProgram(program);
    for (int i = 0; i < 4; ++i) {
      double want = c.want(i);
      EXPECT_NEAR(pixels[0][i], want, 2e-6 * (1 + fabs(want))) << c.statement << " lane " << "xyzw"[i] << "\n"
                                                                << fragment;
    }
  }
}

// floor's ARB form through the fraction of EXP: whole and masked destinations, and
// swizzled operands read by position in the mask.
TEST(ShaderMesaGlslMore, FloorInVertexProgramsWritesTheMaskedComponents) {
  MesaGl f;
  std::string why;
  if (!MesaGlReady(&f, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  struct Case {
    const char* statement;
    const char* destination;
    double want[4];  // NAN where the lane keeps r2's earlier value
  } cases[] = {
      {"floor(y)", "r2", {-2, -1, 2, -3}},
      {"floor(y.zw)", "r2.xy", {2, -3, NAN, NAN}},
      {"floor(y.x)", "r2.w", {NAN, NAN, NAN, -2}},
      {"floor(y.yx)", "r2.zw", {NAN, NAN, -1, -2}},
      {"floor(y.wzyx)", "r2", {-3, 2, -1, -2}},
  };
  std::string text =
      "!!ARBvp1.0\nTEMP r0, r1, r2, r3, r4, r5;\nPARAM y = { -1.5, -0.25, 2.75, -3.0 };\n";
  std::string compile_error;
  int k = 0;
  for (const Case& c : cases) {
    text += "MOV r2, { 7, 7, 7, 7 };\n" + StatementText(Target::Arb, c.statement, c.destination, {"y"}, &compile_error);
    text += "MOV result.texcoord[" + std::to_string(k++) + "], r2;\n";
  }
  text += "MOV result.position, vertex.position;\nEND\n";
  EXPECT_EQ(compile_error, "");
  float pixels[MESA_TARGETS][4];
  std::string error;
  ASSERT_TRUE(MesaDrawTargets(f, 0, text, pixels, &error)) << error;
  for (int n = 0; n < k; ++n)
    for (int i = 0; i < 4; ++i) {
      double want = isnan(cases[n].want[i]) ? 7.0 : cases[n].want[i];
      EXPECT_NEAR(pixels[n][i], want, 1e-6) << cases[n].statement << " -> " << cases[n].destination << " lane "
                                            << "xyzw"[i] << "\n" << text;
    }
}

// In fragment programs floor is FLR, which Mesa accepts; EXP, the vertex programs' way,
// it refuses there.
TEST(ShaderMesaGlslMore, FloorInFragmentProgramsIsFlr) {
  MesaGl f;
  std::string why;
  if (!MesaGlReady(&f, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  auto vp = MakeProgram(Target::Arb);
  vp->count_texld = 1;
  vp->semicolons = 1;
  nstrings = 0;
  vp->var("r2", 1);
  char dest[STRING_SLOT_SIZE] = "r2.xy";
  vp->compile("floor(r1.zw)", dest, &vp->vs_lines[0]);
  EXPECT_EQ(vp->syntax_error + vp->statement_error, 0) << vp->error_detail;
  std::string body;
  for (const std::string& l : Lines(vp->vs_lines[0])) body += l + "\n";
  RS_Reset(&RS);
  const std::string head = "!!ARBfp1.0\nTEMP r0, r1, r2, r3;\nMOV r1, fragment.texcoord[0];\nMOV r2, r1;\n";
  const std::string tail = "MOV result.color, r2;\nEND\n";
  GLuint ids[2];
  f.GenPrograms(2, ids);
  EXPECT_EQ(MesaLoadArb(f, GL_FRAGMENT_PROGRAM_ARB, ids[0], head + body + tail), "");
  EXPECT_NE(MesaLoadArb(f, GL_FRAGMENT_PROGRAM_ARB, ids[1], head + "EXP r0.y,r1.z;\n" + tail), "");
  f.DeletePrograms(2, ids);
}

// The vertex-texture reads are lines Mesa's GLSL 1.10 vertex compiler accepts as they
// stand (no extension line).
TEST(ShaderMesaGlslMore, VertexTextureReadsCompileInVertexShaders) {
  MesaGl f;
  std::string why;
  if (!MesaGlReady(&f, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  std::string text = "uniform sampler2D H;\nuniform vec4 a, b;\nvoid main()\n{\nvec4 r0 = vec4(0.0), r1 = r0, r2 = r0;\n";
  std::string compile_error;
  for (const char* s : {"sampleVS(0,a.xy)", "samplesecondaryVShalf16(0,a)", "sampleVSOffsetClamp(0,a.xy,b.zw)",
                        "sampleVShalf.xy(0,a.zw)"}) {
    auto vp = MakeProgram(Target::Glsl);
    vp->new_constant("a", 2);
    vp->new_constant("b", 2);
    RS_Reset(&RS);
    RS.textures[16] = strdup("H");
    vp->semicolons = 1;
    nstrings = 0;
    vp->var("r2", 1);
    char dest[STRING_SLOT_SIZE] = "r2";
    vp->compile(s, dest, &vp->vs_lines[0]);
    if (vp->syntax_error || vp->statement_error) compile_error += std::string(s) + "\n";
    text += "{\n";
    for (const std::string& l : Lines(vp->vs_lines[0])) text += l + "\n";
    text += "}\n";
    RS_Reset(&RS);
  }
  text += "gl_Position = r2;\n}\n";
  EXPECT_EQ(compile_error, "");
  std::string error;
  GLuint s = Shader(f, GL_VERTEX_SHADER, text, &error);
  EXPECT_NE(s, 0u) << error;
  if (s) f.DeleteShader(s);
}

}  // namespace
