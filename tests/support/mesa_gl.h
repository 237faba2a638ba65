// The OpenGL entry points of the shared Mesa context and the helpers the shader tests
// run their texts with: ARB program loading, GLSL compile and link, and one triangle
// drawn over eight one-pixel float targets and read back.
#pragma once

#include <string>
#include <type_traits>

#include <GL/gl.h>
#include <GL/glext.h>

#include "mesa_context.h"

struct MesaGl {
  PFNGLGENPROGRAMSARBPROC GenPrograms;
  PFNGLBINDPROGRAMARBPROC BindProgram;
  PFNGLPROGRAMSTRINGARBPROC ProgramString;
  PFNGLDELETEPROGRAMSARBPROC DeletePrograms;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
  PFNGLDRAWBUFFERSPROC DrawBuffers;
  PFNGLCREATESHADERPROC CreateShader;
  PFNGLSHADERSOURCEPROC ShaderSource;
  PFNGLCOMPILESHADERPROC CompileShader;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
  PFNGLGETSHADERIVPROC GetShaderiv;
  PFNGLCREATEPROGRAMPROC CreateProgram;
  PFNGLATTACHSHADERPROC AttachShader;
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
  PFNGLLINKPROGRAMPROC LinkProgram;
  PFNGLGETPROGRAMIVPROC GetProgramiv;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
  PFNGLUSEPROGRAMPROC UseProgram;
  PFNGLDELETESHADERPROC DeleteShader;
  PFNGLDELETEPROGRAMPROC DeleteProgram;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
  PFNGLUNIFORM1IPROC Uniform1i;
  PFNGLUNIFORM4FVPROC Uniform4fv;
  PFNGLVERTEXATTRIB4FPROC VertexAttrib4f;
};

// Makes the context current and fetches every entry point; false (and the reason)
// when Mesa cannot run here or lacks one of them.
inline bool MesaGlReady(MesaGl* f, std::string* why) {
  char reason[256] = "";
  if (!MesaContextMakeCurrent(reason, sizeof reason)) {
    *why = reason;
    return false;
  }
  bool all = true;
  auto entry = [&all](auto* slot, const char* name) {
    *slot = reinterpret_cast<std::remove_pointer_t<decltype(slot)>>(MesaProc(name));
    if (!*slot) all = false;
  };
  entry(&f->GenPrograms, "glGenProgramsARB");
  entry(&f->BindProgram, "glBindProgramARB");
  entry(&f->ProgramString, "glProgramStringARB");
  entry(&f->DeletePrograms, "glDeleteProgramsARB");
  entry(&f->GenFramebuffers, "glGenFramebuffers");
  entry(&f->BindFramebuffer, "glBindFramebuffer");
  entry(&f->FramebufferTexture2D, "glFramebufferTexture2D");
  entry(&f->CheckFramebufferStatus, "glCheckFramebufferStatus");
  entry(&f->DeleteFramebuffers, "glDeleteFramebuffers");
  entry(&f->DrawBuffers, "glDrawBuffers");
  entry(&f->CreateShader, "glCreateShader");
  entry(&f->ShaderSource, "glShaderSource");
  entry(&f->CompileShader, "glCompileShader");
  entry(&f->GetShaderInfoLog, "glGetShaderInfoLog");
  entry(&f->GetShaderiv, "glGetShaderiv");
  entry(&f->CreateProgram, "glCreateProgram");
  entry(&f->AttachShader, "glAttachShader");
  entry(&f->BindAttribLocation, "glBindAttribLocation");
  entry(&f->LinkProgram, "glLinkProgram");
  entry(&f->GetProgramiv, "glGetProgramiv");
  entry(&f->GetProgramInfoLog, "glGetProgramInfoLog");
  entry(&f->UseProgram, "glUseProgram");
  entry(&f->DeleteShader, "glDeleteShader");
  entry(&f->DeleteProgram, "glDeleteProgram");
  entry(&f->GetUniformLocation, "glGetUniformLocation");
  entry(&f->Uniform1i, "glUniform1i");
  entry(&f->Uniform4fv, "glUniform4fv");
  entry(&f->VertexAttrib4f, "glVertexAttrib4f");
  if (!all) *why = "the driver lacks ARB programs, framebuffer objects or GLSL";
  return all;
}

// Loads an ARB program text into id; empty, or Mesa's message at the error position
// (followed by the text when with_text), no GL error left pending either way.
inline std::string MesaLoadArb(MesaGl& f, GLenum kind, GLuint id, const std::string& text, bool with_text = true) {
  while (glGetError() != GL_NO_ERROR) {
  }
  f.BindProgram(kind, id);
  f.ProgramString(kind, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.c_str());
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  if (position < 0 && glGetError() == GL_NO_ERROR) return "";
  const char* message = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
  std::string error = std::string(message ? message : "rejected") + " at " + std::to_string(position);
  // The refusal's GL error is answered here: a later caller's check starts clean.
  while (glGetError() != GL_NO_ERROR) {
  }
  return with_text ? error + " in\n" + text : error;
}

// The vertex shader that passes the position through.
constexpr const char kMesaPassThrough[] = "void main()\n{\ngl_Position = gl_Vertex;\n}\n";

// The linked GLSL program of the vertex and fragment texts, the attributes named (when
// given) bound to locations 0 and 1; 0, with the compiler's log added to error, on failure.
inline GLuint MesaGlslProgram(MesaGl& f, const char* vertex, const std::string& fragment, std::string* error,
                              const char* attribute0 = nullptr, const char* attribute1 = nullptr) {
  std::string failed;
  GLuint shaders[2] = {f.CreateShader(GL_VERTEX_SHADER), f.CreateShader(GL_FRAGMENT_SHADER)};
  const char* texts[2] = {vertex, fragment.c_str()};
  GLuint program = f.CreateProgram();
  for (int i = 0; i < 2; ++i) {
    f.ShaderSource(shaders[i], 1, &texts[i], nullptr);
    f.CompileShader(shaders[i]);
    GLint ok = 0;
    f.GetShaderiv(shaders[i], GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048] = "";
      f.GetShaderInfoLog(shaders[i], sizeof log, nullptr, log);
      failed += std::string(log) + "\n" + texts[i];
    }
    f.AttachShader(program, shaders[i]);
  }
  if (attribute0) f.BindAttribLocation(program, 0, attribute0);
  if (attribute1) f.BindAttribLocation(program, 1, attribute1);
  f.LinkProgram(program);
  GLint linked = 0;
  f.GetProgramiv(program, GL_LINK_STATUS, &linked);
  f.DeleteShader(shaders[0]);
  f.DeleteShader(shaders[1]);
  if (!linked && failed.empty()) failed = "link failed\n" + fragment;
  if (failed.empty()) return program;
  *error += failed;
  f.DeleteProgram(program);
  return 0;
}

enum { MESA_TARGETS = 8 };  // float colour targets of one MesaDrawTargets draw

// One triangle over eight one-pixel float targets, drawn with the GLSL program, or with
// the ARB vertex text and a fragment program moving texture coordinate i into target i;
// the pixels read back. An error already set (or one met here) skips the draw.
inline bool MesaDrawTargets(MesaGl& f, GLuint glsl, const std::string& arb_vertex,
                            float pixels[MESA_TARGETS][4], std::string* error) {
  GLuint programs[2] = {};
  if (!glsl) {
    f.GenPrograms(2, programs);
    std::string fragment = "!!ARBfp1.0\nOPTION ARB_draw_buffers;\n";
    for (int i = 0; i < MESA_TARGETS; ++i)
      fragment += "MOV result.color[" + std::to_string(i) + "], fragment.texcoord[" + std::to_string(i) + "];\n";
    fragment += "END\n";
    *error = MesaLoadArb(f, GL_VERTEX_PROGRAM_ARB, programs[0], arb_vertex);
    if (error->empty()) *error = MesaLoadArb(f, GL_FRAGMENT_PROGRAM_ARB, programs[1], fragment);
  }
  GLuint textures[MESA_TARGETS], framebuffer = 0;
  GLenum buffers[MESA_TARGETS];
  glGenTextures(MESA_TARGETS, textures);
  f.GenFramebuffers(1, &framebuffer);
  f.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  for (int i = 0; i < MESA_TARGETS; ++i) {
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    buffers[i] = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
    f.FramebufferTexture2D(GL_FRAMEBUFFER, buffers[i], GL_TEXTURE_2D, textures[i], 0);
  }
  f.DrawBuffers(MESA_TARGETS, buffers);
  if (error->empty() && f.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    *error = "the float targets are incomplete";
  if (error->empty()) {
    glViewport(0, 0, 1, 1);
    if (glsl) {
      f.UseProgram(glsl);
    } else {
      glEnable(GL_VERTEX_PROGRAM_ARB);
      glEnable(GL_FRAGMENT_PROGRAM_ARB);
    }
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(3, -1);
    glVertex2f(-1, 3);
    glEnd();
    for (int i = 0; i < MESA_TARGETS; ++i) {
      glReadBuffer(buffers[i]);
      glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixels[i]);
    }
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    f.UseProgram(0);
  }
  f.BindFramebuffer(GL_FRAMEBUFFER, 0);
  f.DeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(MESA_TARGETS, textures);
  if (!glsl) f.DeletePrograms(2, programs);
  return error->empty();
}

// The fragment text linked with the pass-through vertex shader and drawn over the eight
// targets; false, with the log or the reason in error, when either step fails.
inline bool MesaDrawGlsl(MesaGl& f, const std::string& fragment, float pixels[MESA_TARGETS][4], std::string* error) {
  GLuint program = MesaGlslProgram(f, kMesaPassThrough, fragment, error);
  if (!program) return false;
  bool drawn = MesaDrawTargets(f, program, "", pixels, error);
  f.DeleteProgram(program);
  return drawn;
}
