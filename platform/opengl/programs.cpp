// GLSL effect programs: one program object for each pass of a compiled effect
// (a vertex shader object and, where the pass has fragment code, a fragment one),
// the compile message of a pass that fails, and their release.
#include <GL/gl.h>
#include <GL/glext.h>
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen()

#include "platform/opengl/glinternal.h"
#include "render/vertexbuffer.h"
#include "shader/reader.h"
#include "shader/vertexprogram.h"

namespace gl_backend {

namespace {

constexpr int kLogSize = 8192;

// The message of the last failed compile, until taken.
char* pendingMessage = nullptr;

void SetMessage(char* message) {
  free(pendingMessage);
  pendingMessage = message;
}

// Compiles one shader object; its status.
GLint CompileShader(GLhandleARB shader, const char* text) {
  glShaderSourceARB(shader, 1, &text, nullptr);
  glCompileShaderARB(shader);
  GLint status = 0;
  glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
  return status;
}

void InfoLog(GLhandleARB object, char* log) {
  log[0] = 0;
  if (!object) return;
  GLsizei n = 0;
  glGetInfoLogARB(object, kLogSize, &n, log);
  log[n > 0 && n < kLogSize ? n : (n >= kLogSize ? kLogSize - 1 : 0)] = 0;
}

// The message of a pass that failed: both texts numbered line by line and the
// three logs, in a buffer sized to them.
char* PassMessage(const char* vertex, const char* fragment, GLhandleARB program, GLhandleARB vs, GLhandleARB fs) {
  static char logs[3][kLogSize];
  InfoLog(vs, logs[0]);
  InfoLog(fs, logs[1]);
  InfoLog(program, logs[2]);
  char* v = addlineinfo(vertex ? vertex : "", 1);
  char* f = addlineinfo(fragment ? fragment : "", 1);
  const char* vt = v ? v : "";
  const char* ft = f ? f : "";
  const size_t size = strlen(vt) + strlen(ft) + strlen(logs[0]) + strlen(logs[1]) + strlen(logs[2]) + 128;
  char* message = (char*)malloc(size);
  if (message)
    snprintf(message, size, "Vertex:%c%c%s\n%s\nFragment:%c%c%s\n%s\nProgram:\n%s\n", 13, 10, vt, logs[0], 13, 10, ft,
             logs[1], logs[2]);
  free(v);
  free(f);
  return message;
}

void DeleteObjects(Program* p) {
  // Deleting the program detaches what it holds; a shader that failed was never attached.
  for (int i = 0; i < kMaxPasses; ++i) {
    if (p->program[i] && p->program[i] == S().currentProgram) S().currentProgram = 0;
    if (p->program[i]) glDeleteObjectARB(p->program[i]);
    if (p->vertex[i]) glDeleteObjectARB(p->vertex[i]);
    if (p->fragment[i]) glDeleteObjectARB(p->fragment[i]);
    free(p->vertexText[i]);
    free(p->fragmentText[i]);
  }
  *p = Program{};
}

}  // namespace

Program* ProgramOf(const CVertexProgram* effect) {
  auto it = S().programs.find(effect);
  return it == S().programs.end() ? nullptr : &it->second;
}

int SetProgramVertexBuffer(CVertexBuffer* vb) {
  SetMessage(nullptr);
  if (!vb || !vb->effect) return -1;
  CVertexProgram* vp = vb->effect;
  if (Program* old = ProgramOf(vp)) {
    DeleteObjects(old);
    S().programs.erase(vp);
  }
  // Not a shader program: nothing to make, nothing to draw.
  if (!vp->uses_shaders) return 0;
  Program p;
  for (int i = 0; i < vp->get_pass_count() && i < kMaxPasses; ++i) {
    p.vertexText[i] = vp->get_string_vsh(i);
    p.fragmentText[i] = vp->get_string_psh(i);
    p.program[i] = glCreateProgramObjectARB();
    p.vertex[i] = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    const GLint vs = CompileShader(p.vertex[i], p.vertexText[i] ? p.vertexText[i] : "");
    if (vs) glAttachObjectARB(p.program[i], p.vertex[i]);
    GLint fs = 1;
    if (p.fragmentText[i]) {
      p.fragment[i] = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
      fs = CompileShader(p.fragment[i], p.fragmentText[i]);
      if (fs) glAttachObjectARB(p.program[i], p.fragment[i]);
    }
    glLinkProgramARB(p.program[i]);
    GLint linked = 0;
    glGetObjectParameterivARB(p.program[i], GL_OBJECT_LINK_STATUS_ARB, &linked);
    p.passes = i + 1;
    if (!vs || !fs || !linked) {
      // Reported like a compile failure; the effect is released by the caller, so
      // that the next compile runs and reports again.
      SetMessage(PassMessage(p.vertexText[i], p.fragmentText[i], p.program[i], p.vertex[i], p.fragment[i]));
      DeleteObjects(&p);
      return -1;
    }
    glValidateProgramARB(p.program[i]);
  }
  S().programs[vp] = p;
  return 0;
}

void FreeProgramVertexBuffer(CVertexBuffer* vb) {
  if (!vb || !vb->effect) return;
  if (Program* p = ProgramOf(vb->effect)) {
    DeleteObjects(p);
    S().programs.erase(vb->effect);
  }
}

char* TakeProgramMessage() {
  char* m = pendingMessage;
  pendingMessage = nullptr;
  return m;
}

}  // namespace gl_backend
