// GLSL lines of the high-level-only built-ins run under Mesa (llvmpipe, EGL surfaceless):
// the packing writers drawn into an 8-bit RGBA target and their readers run on that
// texture give the value back within one step of the channels; the quarter
// interpolations give the grid rows at the grid points and the bilinear value between
// them; Quarter picks its component; RelativeToNormal keeps its frame; the shadow-map
// test reads a depth packed into a texture.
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

// The GLSL lines of one statement compiled into r2 (or a component of it) with the
// given vector names; the compiler's marks are reported in error.
std::string Statement(const char* statement, const std::vector<const char*>& names, std::string* error,
                      const char* destination = "r2") {
  return StatementText(Target::Glsl, statement, destination, names, error, [](CVertexProgram*) {
    RS_Reset(&RS);
    RS.textures[0] = strdup("colours");  // stage 0 samples the pass's input
  });
}

// One draw per pixel of a width x 1 target: the fragment program sets the vec4
// uniforms of its pixel, may read the texture "colours" at its own pixel as c, and runs
// body with the registers r0 to r11; the target's colour is r2.
struct Pass {
  std::vector<const char*> uniforms;
  std::vector<std::vector<float>> values;  // per pixel, four floats per uniform
  std::string body;
  GLuint input = 0;
  GLenum format = GL_RGBA32F;
};

GLuint Program(MesaGl& g, const Pass& pass, int width, std::string* error) {
  std::string fragment;
  for (const char* u : pass.uniforms) fragment += std::string("uniform vec4 ") + u + ";\n";
  if (pass.input) fragment += "uniform sampler2D colours;\n";
  fragment += "void main()\n{\n";
  for (int i = 0; i <= 11; ++i) fragment += "vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
  if (pass.input)
    fragment += "vec4 c = texture2D(colours, vec2(gl_FragCoord.x / " + std::to_string(width) + ".0, 0.5));\n";
  fragment += pass.body + "gl_FragColor = r2;\n}\n";
  GLuint program = MesaGlslProgram(g, kMesaPassThrough, fragment, error);
  if (program && !error->empty()) {  // a statement the compiler marked fails the pass
    g.DeleteProgram(program);
    return 0;
  }
  return program;
}

// Draws the pass; its target texture is left in *target (the caller deletes it) and its
// pixels read back as floats.
bool Draw(MesaGl& g, const Pass& pass, std::vector<float>* pixels, GLuint* target, std::string* error) {
  int width = static_cast<int>(pass.values.size());
  GLuint program = Program(g, pass, width, error);
  if (!program) return false;
  glGenTextures(1, target);
  glBindTexture(GL_TEXTURE_2D, *target);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(pass.format), width, 1, 0, GL_RGBA,
               pass.format == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  GLuint framebuffer = 0;
  g.GenFramebuffers(1, &framebuffer);
  g.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  g.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *target, 0);
  bool complete = g.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete) *error = "the target is incomplete";
  if (complete) {
    g.UseProgram(program);
    if (pass.input) {
      glBindTexture(GL_TEXTURE_2D, pass.input);
      g.Uniform1i(g.GetUniformLocation(program, "colours"), 0);
    }
    for (int x = 0; x < width; ++x) {
      for (size_t u = 0; u < pass.uniforms.size(); ++u)
        g.Uniform4fv(g.GetUniformLocation(program, pass.uniforms[u]), 1, &pass.values[x][4 * u]);
      glViewport(x, 0, 1, 1);
      glBegin(GL_TRIANGLES);
      glVertex2f(-1, -1);
      glVertex2f(3, -1);
      glVertex2f(-1, 3);
      glEnd();
    }
    pixels->assign(static_cast<size_t>(4 * width), 0.0f);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, width, 1, GL_RGBA, GL_FLOAT, pixels->data());
    g.UseProgram(0);
  }
  g.BindFramebuffer(GL_FRAMEBUFFER, 0);
  g.DeleteFramebuffers(1, &framebuffer);
  g.DeleteProgram(program);
  if (glGetError() != GL_NO_ERROR && error->empty()) *error = "a GL call failed";
  return error->empty();
}

// Writer into an 8-bit RGBA target, then reader on that texture into a float target.
bool RoundTrip(MesaGl& g, const char* writer, const char* reader, const std::vector<std::vector<float>>& values,
               std::vector<float>* out, std::string* error) {
  Pass write;
  write.uniforms = {"v"};
  write.values = values;
  write.body = Statement(writer, {"v"}, error);
  write.format = GL_RGBA8;
  Pass read;
  read.body = Statement(reader, {"c"}, error);
  read.values.assign(values.size(), std::vector<float>());
  if (!error->empty()) return false;
  std::vector<float> packed;
  GLuint texture = 0;
  bool ok = Draw(g, write, &packed, &texture, error);
  GLuint result = 0;
  if (ok) {
    read.input = texture;
    ok = Draw(g, read, out, &result, error);
  }
  glDeleteTextures(1, &texture);
  glDeleteTextures(1, &result);
  return ok;
}

const double kStep16 = 1.0 / 65025.0;  // one step of the fine channel: 1/255 of 1/255
const double kStep32 = 1.0 / 255.0;    // one step of the coarsest channel

TEST(ShaderMesaHighLevel, PackedValuesReadBackWithinOneStep) {
  MesaGl g;
  std::string why;
  if (!MesaGlReady(&g, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  const double unsigned_values[] = {0.0, 0.1, 0.25, 1.0 / 3.0, 0.5, 0.7, 0.9, 0.999, 1.0};
  const double signed_values[] = {-1.0, -0.6, -0.25, 0.0, 0.2, 0.5, 0.77, 0.999, 1.0};
  // The value read back from t, and the tolerance in the reader's unit.
  struct Pair {
    const char* writer;
    const char* reader;
    bool is_signed;
    double step;  // in the unit of t (a signed value spans twice as much)
    std::function<double(double)> back;
  } pairs[] = {
      {"Value16ToRGB(v)", "RGBToValue16(c)", false, kStep16, [](double t) { return t; }},
      {"Value16ToRGB.zw(v.x)", "RGBToValue16.zw(c)", false, kStep16, [](double t) { return t; }},
      {"SignedValue16ToRGB(v)", "RGBToSignedValue16(c)", true, kStep16, [](double v) { return v; }},
      // The 32-bit forms keep values below 1: t = 1 packs to zeros and reads back 0 (-1).
      {"ValueToRGB(v)", "RGBToValue(c)", false, kStep32, [](double t) { return t == 1.0 ? 0.0 : t; }},
      {"SignedValueToRGB(v.x)", "RGBToSignedValue(c)", true, kStep32, [](double v) { return v == 1.0 ? -1.0 : v; }},
  };
  for (const Pair& p : pairs) {
    const double* values = p.is_signed ? signed_values : unsigned_values;
    std::vector<std::vector<float>> uniforms;
    for (int i = 0; i < 9; ++i) {
      float f = static_cast<float>(values[i]);
      uniforms.push_back({f, f, f, f});
    }
    std::vector<float> out;
    std::string error;
    ASSERT_TRUE(RoundTrip(g, p.writer, p.reader, uniforms, &out, &error)) << p.writer << "\n" << error;
    for (int i = 0; i < 9; ++i) {
      double want = p.back(values[i]);
      double tolerance = (p.is_signed ? 2 : 1) * p.step;
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(out[4 * i + k], want, tolerance) << p.writer << " of " << values[i] << " lane " << k;
    }
  }
}

// Two values in one colour: a and b in [-1, 1] through the two 16-bit layouts.
TEST(ShaderMesaHighLevel, TwoPackedValuesReadBackWithinOneStep) {
  MesaGl g;
  std::string why;
  if (!MesaGlReady(&g, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  const double a[] = {-1.0, -0.3, 0.0, 0.45, 0.999, 1.0};
  const double b[] = {0.8, 1.0, -1.0, -0.55, 0.123, 0.0};
  std::vector<std::vector<float>> uniforms;
  for (int i = 0; i < 6; ++i) uniforms.push_back({static_cast<float>(a[i]), static_cast<float>(b[i]), 0, 0});
  std::vector<float> out;
  std::string error;
  ASSERT_TRUE(RoundTrip(g, "TwoValue16ToRGB(v.x,v.y)", "RGBToTwoValue16(c)", uniforms, &out, &error)) << error;
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(out[4 * i], a[i], 2 * kStep16) << "a of " << i;
    EXPECT_NEAR(out[4 * i + 1], b[i], 2 * kStep16) << "b of " << i;
    EXPECT_EQ(out[4 * i + 2], 0.0f);
    EXPECT_EQ(out[4 * i + 3], 0.0f);
  }
  // halfValue16ToRGB keeps the second value in y and z, read back by the masked reader.
  out.clear();
  ASSERT_TRUE(RoundTrip(g, "halfValue16ToRGB(v.x,v.y)", "RGBToValue16.yz(c)", uniforms, &out, &error)) << error;
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[4 * i], 0.5 + 0.5 * b[i], kStep16) << "b of " << i;
}

// In a float target the channels keep what fract made of a value above 1: the 32-bit
// pair wraps it, the 16-bit pair's coarse part leaves [0, 1] and gives it back.
TEST(ShaderMesaHighLevel, PackingDoesNotClamp) {
  MesaGl g;
  std::string why;
  if (!MesaGlReady(&g, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  struct Case {
    const char* writer;
    const char* reader;
    double want;
  } cases[] = {{"ValueToRGB(v)", "RGBToValue(r3)", 0.25}, {"Value16ToRGB(v)", "RGBToValue16(r3)", 1.25},
               {"SignedValueToRGB(v)", "RGBToSignedValue(r3)", -0.75}};
  for (const Case& cs : cases) {
    Pass pass;
    pass.uniforms = {"v"};
    pass.values = {{1.25f, 1.25f, 1.25f, 1.25f}};
    std::string error;
    std::string writer = Statement(cs.writer, {"v"}, &error);
    std::string reader = Statement(cs.reader, {"v"}, &error);
    // The writer's colour moves to r3 for the reader.
    pass.body = writer + "r3 = r2;\nr2 = vec4(0.0);\n" + reader;
    ASSERT_EQ(error, "");
    std::vector<float> out;
    GLuint target = 0;
    ASSERT_TRUE(Draw(g, pass, &out, &target, &error)) << error;
    glDeleteTextures(1, &target);
    EXPECT_NEAR(out[0], cs.want, 1e-5) << cs.writer;
  }
}

// The grid: row r holds 0.1 (4r + column) + its own offset, so each value is distinct.
double Grid(int row, int column) { return 0.1 * (4 * row + column) + 0.013 * row * column; }

// Bilinear inside the cell that u and v select, as the built-in defines it; with bend,
// each local parameter t becomes t - k sin(2 pi t).
double Quarter(double u, double v, double k, bool bend) {
  auto segment = [](double p, double* local) {
    if (p < 0.333) {
      *local = p / 0.333;
      return 0;
    }
    if (p < 0.666) {
      *local = (p - 0.333) / 0.333;
      return 1;
    }
    *local = (p - 0.666) / 0.334;
    return 2;
  };
  double lu, lv;
  int j = segment(u, &lu);
  int i = segment(v, &lv);
  if (bend) {
    lu -= k * sin(lu * 6.2831853);
    lv -= k * sin(lv * 6.2831853);
  }
  double z = Grid(i, j) + lv * (Grid(i + 1, j) - Grid(i, j));
  double w = Grid(i, j + 1) + lv * (Grid(i + 1, j + 1) - Grid(i, j + 1));
  return z + lu * (w - z);
}

TEST(ShaderMesaHighLevel, QuarterInterpolationGivesTheGridAndTheCells) {
  MesaGl g;
  std::string why;
  if (!MesaGlReady(&g, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  const float grid_points[4] = {0.0f, 0.333f, 0.666f, 1.0f};
  struct Point {
    float u, v;
    int row, column;  // -1 between grid points
  };
  std::vector<Point> points;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) points.push_back({grid_points[j], grid_points[i], i, j});
  const Point inside[] = {{0.2f, 0.5f, -1, -1}, {0.9f, 0.1f, -1, -1}, {0.5f, 0.95f, -1, -1}, {0.41f, 0.7f, -1, -1}};
  for (const Point& p : inside) points.push_back(p);
  const float k = 0.1f;
  for (bool bend : {false, true}) {
    Pass pass;
    pass.uniforms = {"uv", "V0", "V1", "V2", "V3"};
    for (const Point& p : points) {
      std::vector<float> values = {p.u, p.v, k, 0};
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) values.push_back(static_cast<float>(Grid(r, c)));
      pass.values.push_back(values);
    }
    std::string error;
    pass.body = Statement(bend ? "QuarterInterpolateSin(uv.x,uv.y,uv.z,V0,V1,V2,V3)" : "QuarterInterpolate(uv.x,uv.y,V0,V1,V2,V3)",
                          {"uv", "V0", "V1", "V2", "V3"}, &error, "r2.x");
    ASSERT_EQ(error, "");
    std::vector<float> out;
    GLuint target = 0;
    ASSERT_TRUE(Draw(g, pass, &out, &target, &error)) << error;
    glDeleteTextures(1, &target);
    for (size_t n = 0; n < points.size(); ++n) {
      const Point& p = points[n];
      double want = p.row >= 0 ? Grid(p.row, p.column) : Quarter(p.u, p.v, k, bend);
      EXPECT_NEAR(out[4 * n], want, 1e-5) << (bend ? "bent " : "") << "u " << p.u << " v " << p.v;
    }
  }
}

TEST(ShaderMesaHighLevel, QuarterPicksAComponentAndRelativeToNormalKeepsItsFrame) {
  MesaGl g;
  std::string why;
  if (!MesaGlReady(&g, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  // Quarter: v selects the vector, u its component; below 0 is the first quarter.
  const float selectors[][2] = {{0.1f, 0.1f}, {0.3f, 0.6f}, {0.74f, 0.25f}, {0.75f, 0.9f}, {-0.5f, 1.5f}, {0.5f, 0.49f}};
  const int want_row[] = {0, 2, 1, 3, 3, 1};
  const int want_column[] = {0, 1, 2, 3, 0, 2};
  Pass pass;
  pass.uniforms = {"uv", "V0", "V1", "V2", "V3"};
  for (const auto& s : selectors) {
    std::vector<float> values = {s[0], s[1], 0, 0};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) values.push_back(static_cast<float>(Grid(r, c)));
    pass.values.push_back(values);
  }
  std::string error;
  pass.body = Statement("Quarter(uv.x,uv.y,V0,V1,V2,V3)", {"uv", "V0", "V1", "V2", "V3"}, &error, "r2.x");
  ASSERT_EQ(error, "");
  std::vector<float> out;
  GLuint target = 0;
  ASSERT_TRUE(Draw(g, pass, &out, &target, &error)) << error;
  glDeleteTextures(1, &target);
  for (size_t n = 0; n < 6; ++n)
    EXPECT_NEAR(out[4 * n], Grid(want_row[n], want_column[n]), 1e-6) << "selectors " << selectors[n][0] << ", "
                                                                     << selectors[n][1];

  // RelativeToNormal: (v.t, v.(n x t), v.n, 0) with t the normalised longer candidate.
  const float v[4] = {0.3f, 0.5f, 0.7f, 0.0f};
  struct Frame {
    float n[4];
    double t[3];
  } frames[] = {
      {{0, 0, 1, 0}, {1, 0, 0}},   // the first candidate (1, 0, 0)
      {{0, 1, 0, 0}, {1, 0, 0}},   // the second, the first being zero
      {{1, 0, 0, 0}, {0, 0, -1}},  // equal lengths: the first stays
      {{0.6f, 0, 0.8f, 0}, {0.8, 0, -0.6}},
  };
  Pass frame;
  frame.uniforms = {"v", "n"};
  for (const Frame& f : frames) frame.values.push_back({v[0], v[1], v[2], v[3], f.n[0], f.n[1], f.n[2], f.n[3]});
  frame.body = Statement("RelativeToNormal(v,n)", {"v", "n"}, &error);
  ASSERT_EQ(error, "");
  ASSERT_TRUE(Draw(g, frame, &out, &target, &error)) << error;
  glDeleteTextures(1, &target);
  for (size_t i = 0; i < 4; ++i) {
    const Frame& f = frames[i];
    const double n[3] = {f.n[0], f.n[1], f.n[2]};
    const double* t = f.t;
    const double b[3] = {n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0]};
    const double want[4] = {v[0] * t[0] + v[1] * t[1] + v[2] * t[2], v[0] * b[0] + v[1] * b[1] + v[2] * b[2],
                            v[0] * n[0] + v[1] * n[1] + v[2] * n[2], 0};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[4 * i + k], want[k], 1e-5) << "frame " << i << " lane " << k;
  }
}

// A depth packed by ValueToRGB into an 8-bit texture, compared by the two shadow-map
// built-ins with the fragment's depth: CalculateShadowMapping gives 1 in shadow (the
// fragment at or behind the stored depth) and 0 where lit or outside the usable map;
// the Integrate form the opposite, 1 outside.
TEST(ShaderMesaHighLevel, ShadowMapsCompareWithThePackedDepth) {
  MesaGl g;
  std::string why;
  if (!MesaGlReady(&g, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  const int n = 7;
  struct Texel {
    float stored, depth;
    float x, y, z;  // the map coordinates; x and y of -1 address the texel itself
    float shadowed;
  } texels[n] = {
      {0.2f, 0.1f, -1, -1, 0.5f, 0},   {0.5f, 0.6f, -1, -1, 0.5f, 1},     {0.75f, 0.76f, -1, -1, 0.5f, 1},
      {0.9f, 0.3f, -1, -1, 0.5f, 0},   {0.1f, 0.9f, 0.0005f, 0.5f, 0.5f, 0}, {0.1f, 0.9f, -1, 0.9995f, 0.5f, 0},
      {0.1f, 0.9f, -1, -1, 0.0f, 0},
  };
  Pass write;
  write.uniforms = {"v"};
  Pass read;
  read.uniforms = {"p", "f"};
  for (int i = 0; i < n; ++i) {
    const Texel& t = texels[i];
    write.values.push_back({t.stored, t.stored, t.stored, t.stored});
    float x = t.x < 0 ? (i + 0.5f) / n : t.x;
    float y = t.y < 0 ? 0.5f : t.y;
    read.values.push_back({x, y, t.z, 1, t.depth, 0, 0, 0});
  }
  std::string error;
  write.body = Statement("ValueToRGB(v)", {"v"}, &error);
  write.format = GL_RGBA8;
  read.body = Statement("CalculateShadowMapping(p,f.x,0)", {"p", "f"}, &error, "r2.x") +
              Statement("CalculateShadowMappingIntegrate(p,f.x,0)", {"p", "f"}, &error, "r2.y");
  ASSERT_EQ(error, "");
  std::vector<float> packed, out;
  GLuint texture = 0, result = 0;
  ASSERT_TRUE(Draw(g, write, &packed, &texture, &error)) << error;
  read.input = texture;
  EXPECT_TRUE(Draw(g, read, &out, &result, &error)) << error << read.body;
  glDeleteTextures(1, &texture);
  glDeleteTextures(1, &result);
  if (out.size() != 4u * n) return;
  for (int i = 0; i < n; ++i) {
    bool outside = i >= 4;
    EXPECT_EQ(out[4 * i], texels[i].shadowed) << "texel " << i;
    EXPECT_EQ(out[4 * i + 1], outside ? 1.0f : 1.0f - texels[i].shadowed) << "texel " << i;
  }
}

}  // namespace
