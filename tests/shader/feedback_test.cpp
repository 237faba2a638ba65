// One vertex fixture two ways: compiled to GLSL and drawn on Mesa's llvmpipe with
// transform feedback of gl_Position, and compiled for the emulator and run on the same
// vertices and parameters; the positions agree.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "fixture.h"
#include "mesa_context.h"
#include "shader/emulator.h"
#include "shader/vertexprogram.h"

namespace {

struct FeedbackFunctions {
  PFNGLCREATESHADERPROC CreateShader;
  PFNGLSHADERSOURCEPROC ShaderSource;
  PFNGLCOMPILESHADERPROC CompileShader;
  PFNGLGETSHADERIVPROC GetShaderiv;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
  PFNGLCREATEPROGRAMPROC CreateProgram;
  PFNGLATTACHSHADERPROC AttachShader;
  PFNGLLINKPROGRAMPROC LinkProgram;
  PFNGLGETPROGRAMIVPROC GetProgramiv;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
  PFNGLUSEPROGRAMPROC UseProgram;
  PFNGLDELETESHADERPROC DeleteShader;
  PFNGLDELETEPROGRAMPROC DeleteProgram;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
  PFNGLUNIFORM4FPROC Uniform4f;
  PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv;
  PFNGLGETATTRIBLOCATIONPROC GetAttribLocation;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
  PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray;
  PFNGLGENBUFFERSPROC GenBuffers;
  PFNGLBINDBUFFERPROC BindBuffer;
  PFNGLBUFFERDATAPROC BufferData;
  PFNGLGETBUFFERSUBDATAPROC GetBufferSubData;
  PFNGLDELETEBUFFERSPROC DeleteBuffers;
  PFNGLBINDBUFFERBASEPROC BindBufferBase;
  PFNGLTRANSFORMFEEDBACKVARYINGSPROC TransformFeedbackVaryings;
  PFNGLBEGINTRANSFORMFEEDBACKPROC BeginTransformFeedback;
  PFNGLENDTRANSFORMFEEDBACKPROC EndTransformFeedback;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
};

bool Ready(FeedbackFunctions* f, std::string* why) {
  char reason[256] = "";
  if (!MesaContextMakeCurrent(reason, sizeof reason)) {
    *why = reason;
    return false;
  }
  void** slots = reinterpret_cast<void**>(f);
  const char* const names[] = {
      "glCreateShader",      "glShaderSource",           "glCompileShader",
      "glGetShaderiv",       "glGetShaderInfoLog",       "glCreateProgram",
      "glAttachShader",      "glLinkProgram",            "glGetProgramiv",
      "glGetProgramInfoLog", "glUseProgram",             "glDeleteShader",
      "glDeleteProgram",     "glGetUniformLocation",     "glUniform4f",
      "glUniformMatrix4fv",  "glGetAttribLocation",      "glVertexAttribPointer",
      "glEnableVertexAttribArray", "glDisableVertexAttribArray", "glGenBuffers",
      "glBindBuffer",        "glBufferData",             "glGetBufferSubData",
      "glDeleteBuffers",     "glBindBufferBase",         "glTransformFeedbackVaryings",
      "glBeginTransformFeedback", "glEndTransformFeedback", "glGenFramebuffers",
      "glBindFramebuffer",   "glFramebufferTexture2D",   "glDeleteFramebuffers"};
  static_assert(sizeof(FeedbackFunctions) == sizeof names / sizeof names[0] * sizeof(void*), "one name a slot");
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    slots[i] = MesaProc(names[i]);
    if (!slots[i]) {
      *why = std::string("the driver lacks ") + names[i];
      return false;
    }
  }
  return true;
}

std::string Take(char* text) {
  std::string s = text ? text : "";
  free(text);
  return s;
}

// The vertices and parameters both sides receive.
const int kVertices = 4;
const float kPositions[kVertices * 3] = {0.5f, -1, 2, -2, 0.25f, 1, 1.5f, 2.5f, -0.75f, 0, 0, 0};
const float kPositions2[kVertices * 3] = {1, 0.5f, -1, 0.25f, -2, 3, -1, 1, 1, 2, -0.5f, 0.5f};
const float kNormals[kVertices * 3] = {0, 0, 1, 0.6f, 0.8f, 0, 0, 1, 0, 1, 0, 0};
const float kNormals2[kVertices * 3] = {0, 1, 0, 0, 0, 1, 0.8f, 0, 0.6f, 0, 0, -1};
const float kWorld[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 1, -2, 0.5f, 1};
// A projection with w taken from -z, so that the fourth column counts too.
const float kViewProj[16] = {1.2f, 0, 0, 0, 0, 1.6f, 0, 0, 0.1f, -0.2f, -1.02f, -1, 0, 0, -0.2f, 0};
const float kInterpolant[4] = {0.3f, 0.3f, 0.3f, 0.3f};
const float kLight[4] = {3, -1, 2, 1};

}  // namespace

TEST(ShaderFeedback, GlslPositionsMatchTheEmulator) {
  std::vector<unsigned char> bytes = ReadFixture("shaders/morph.txt");
  std::string text(bytes.begin(), bytes.end());
  ASSERT_FALSE(text.empty());

  // The emulator's positions.
  std::unique_ptr<CVertexProgram> emulated(new CVertexProgram());
  emulated->reset(1);
  ASSERT_EQ(emulated->read_shader(text.c_str(), 0x47800), 1);
  CEmulatedVertexProgram* e = emulated->emulated[0];
  ASSERT_NE(e, nullptr);
  auto slot = [&](const char* name) {
    EXPECT_NE(emulated->is_constant(name), nullptr) << name;
    return emulated->found_index;
  };
  CMatrix world, viewproj;
  for (int i = 0; i < 16; ++i) world.m[i] = kWorld[i], viewproj.m[i] = kViewProj[i];
  e->Set(slot("WORLD"), world);
  e->Set(slot("VIEWPROJ"), viewproj);
  e->Set(slot("Interpolant"), kInterpolant[0], kInterpolant[1], kInterpolant[2], kInterpolant[3]);
  e->Set(slot("Light"), kLight[0], kLight[1], kLight[2], kLight[3]);
  ASSERT_EQ(e->Exec(kVertices, kPositions, kNormals, kPositions2, kNormals2, nullptr, nullptr, nullptr, nullptr, 4, 0,
                    nullptr, nullptr, 0),
            1);

  // The same fixture for the viewer, drawn as points with transform feedback.
  std::unique_ptr<CVertexProgram> viewer(new CVertexProgram());
  viewer->reset(1);
  ASSERT_EQ(viewer->read_shader(text.c_str(), 0x43801), 1);
  std::string vertex = Take(viewer->get_string_vsh(0));
  FeedbackFunctions f;
  std::string why;
  if (!Ready(&f, &why)) GTEST_SKIP() << "Mesa: " << why;
  GLuint shader = f.CreateShader(GL_VERTEX_SHADER);
  const char* source = vertex.c_str();
  f.ShaderSource(shader, 1, &source, nullptr);
  f.CompileShader(shader);
  GLint status = 0;
  char log[2048] = "";
  f.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
  f.GetShaderInfoLog(shader, sizeof log, nullptr, log);
  ASSERT_EQ(status, GL_TRUE) << log << "\n" << vertex;
  GLuint program = f.CreateProgram();
  f.AttachShader(program, shader);
  const char* varyings[] = {"gl_Position"};
  f.TransformFeedbackVaryings(program, 1, varyings, GL_INTERLEAVED_ATTRIBS);
  f.LinkProgram(program);
  f.GetProgramiv(program, GL_LINK_STATUS, &status);
  f.GetProgramInfoLog(program, sizeof log, nullptr, log);
  ASSERT_EQ(status, GL_TRUE) << log << "\n" << vertex;
  f.UseProgram(program);
  // Matrices go up as stored: the shader's M * v then sums v_i * m[4i + j], the
  // emulator's product of the row vector by the matrix.
  f.UniformMatrix4fv(f.GetUniformLocation(program, "WORLD"), 1, GL_FALSE, kWorld);
  f.UniformMatrix4fv(f.GetUniformLocation(program, "VIEWPROJ"), 1, GL_FALSE, kViewProj);
  f.Uniform4f(f.GetUniformLocation(program, "Interpolant"), kInterpolant[0], kInterpolant[1], kInterpolant[2],
              kInterpolant[3]);
  f.Uniform4f(f.GetUniformLocation(program, "Light"), kLight[0], kLight[1], kLight[2], kLight[3]);
  const struct {
    const char* name;
    const float* data;
  } attributes[] = {{"VertexPosition", kPositions},
                    {"VertexPosition2", kPositions2},
                    {"VertexNormal", kNormals},
                    {"VertexNormal2", kNormals2}};
  std::vector<GLuint> inputs;
  for (const auto& a : attributes) {
    GLint location = f.GetAttribLocation(program, a.name);
    ASSERT_GE(location, 0) << a.name << "\n" << vertex;
    f.VertexAttribPointer(static_cast<GLuint>(location), 3, GL_FLOAT, GL_FALSE, 0, a.data);
    f.EnableVertexAttribArray(static_cast<GLuint>(location));
    inputs.push_back(static_cast<GLuint>(location));
  }
  GLuint buffer = 0;
  f.GenBuffers(1, &buffer);
  f.BindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffer);
  f.BufferData(GL_TRANSFORM_FEEDBACK_BUFFER, sizeof(float) * 4 * kVertices, nullptr, GL_STATIC_READ);
  f.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer);
  // The context has no window: a one-pixel target makes the framebuffer complete.
  GLuint target = 0, framebuffer = 0;
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  f.GenFramebuffers(1, &framebuffer);
  f.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  f.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glEnable(GL_RASTERIZER_DISCARD);
  f.BeginTransformFeedback(GL_POINTS);
  glDrawArrays(GL_POINTS, 0, kVertices);
  f.EndTransformFeedback();
  glDisable(GL_RASTERIZER_DISCARD);
  float captured[4 * kVertices] = {};
  f.GetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, sizeof captured, captured);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  for (GLuint location : inputs) f.DisableVertexAttribArray(location);
  f.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
  f.BindFramebuffer(GL_FRAMEBUFFER, 0);
  f.DeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &target);
  f.DeleteBuffers(1, &buffer);
  f.UseProgram(0);
  f.DeleteShader(shader);
  f.DeleteProgram(program);

  for (int v = 0; v < kVertices; ++v) {
    for (int j = 0; j < 3; ++j) {
      float want = e->out_position[3 * v + j], got = captured[4 * v + j];
      EXPECT_NEAR(got, want, 1e-5 * (fabs(want) + 1)) << "vertex " << v << " component " << j;
    }
  }
  // Not all zero: the draw did run.
  float sum = 0;
  for (float c : captured) sum += fabsf(c);
  EXPECT_GT(sum, 1.0f);
}
