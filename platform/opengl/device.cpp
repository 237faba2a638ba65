// The OpenGL device: installing the family, frame brackets, render targets and
// off-screen surfaces as framebuffer objects, viewports, scissors, clears and the
// reading back of the window and of surfaces.
#include "platform/opengl/opengl.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), strlen(), strncmp()

#include "platform/opengl/glinternal.h"
#include "render/api.h"
#include "render/backend.h"
#include "shader/vertexprogram.h"  // Required for: ShaderInstallCompiler()

namespace gl_backend {

State& S() {
  // Never destroyed: static buffers of the interface release through it at exit.
  static State* state = new State();
  return *state;
}

namespace {

const C3DAPIBASE* Api() { return TheClass3DAPI ? static_cast<const C3DAPIBASE*>(TheClass3DAPI) : &Render; }

bool ValidSurface(int i) { return i >= 0 && i < kSurfaces; }

bool StencilAvailable() { return Api()->stencilOn != 0; }

void DepthOn() {
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  S().depthTest = S().depthWrite = 1;
}

}  // namespace

int WindowWidth() { return Api()->width; }
int WindowHeight() { return Api()->height; }

int TargetHeight() {
  const int t = S().target;
  return ValidSurface(t) && S().surfaces[t].framebuffer ? S().surfaces[t].height : WindowHeight();
}

void SelectUnit(int unit) { glActiveTextureARB(GL_TEXTURE0 + unit); }

namespace {

// ---- Frame ----

// The depth state established here is the pass cache's depth pair (TRUE, TRUE).
int Begin() {
  glDepthFunc(GL_LEQUAL);
  DepthOn();
  S().pass.zbuffer = S().pass.zwrite = 508;
  return 1;
}

void FlipDoubleBuffer() {
  if (S().swap) S().swap();
}

void Finish() { glFinish(); }

// ---- Targets and surfaces ----

void CleanRenderToTexture(int i) {
  if (!ValidSurface(i)) return;
  Surface& s = S().surfaces[i];
  if (s.colour) glDeleteTextures(1, &s.colour);
  if (s.depthStencil) glDeleteRenderbuffers(1, &s.depthStencil);
  if (s.framebuffer) glDeleteFramebuffers(1, &s.framebuffer);
  s = Surface{};
  if (S().target == i) S().target = -1;
}

// A colour texture and a depth-and-stencil render buffer; made once for a size
// (a later call with the same size keeps them).
void SetupRenderToTexture(int i, int w, int h) {
  if (!ValidSurface(i)) return;
  Surface& s = S().surfaces[i];
  if (s.framebuffer && s.width == w && s.height == h) return;
  if (s.framebuffer) CleanRenderToTexture(i);
  s.width = w;
  s.height = h;
  s.complete = false;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return;
  GLint kept = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &kept);
  glGenFramebuffers(1, &s.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  glGenTextures(1, &s.colour);
  glBindTexture(GL_TEXTURE_2D, s.colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glGenRenderbuffers(1, &s.depthStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, s.depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depthStencil);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depthStencil);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.colour, 0);
  s.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, (GLuint)kept);
  // Back to the target in use.
  const int t = S().target;
  glBindFramebuffer(GL_FRAMEBUFFER, ValidSurface(t) && t != i ? S().surfaces[t].framebuffer : 0);
  if (t == i) S().target = -1;
}

int SurfaceIncomplete(int i) { return ValidSurface(i) && S().surfaces[i].complete ? 0 : 1; }

// The window (code 13) or a surface (50038 + i): bound with the whole target as
// viewport, the scissor box over the window or off on a surface, and the depth
// test and writing on.
void SetRenderTarget(int code) {
  const int i = code - kFirstSurfaceCode;
  if (ValidSurface(i)) {
    S().target = i;
    const Surface& s = S().surfaces[i];
    if (s.framebuffer) {
      glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
      glViewport(0, 0, s.width, s.height);
    }
    glDisable(GL_SCISSOR_TEST);
  } else {
    if (ValidSurface(S().target) && S().surfaces[S().target].framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    S().target = -1;
    glViewport(0, 0, WindowWidth(), WindowHeight());
    glScissor(0, 0, WindowWidth(), WindowHeight());
  }
  DepthOn();
  ForgetPassStates(PASS_DEPTH);
}

// Rectangles arrive with a top-left origin; OpenGL counts rows from the bottom.
void SetViewport(float x1, float y1, float x2, float y2) {
  const int left = (int)x1, top = (int)y1, right = (int)x2, bottom = (int)y2;
  const int w = right - left;
  const int h = bottom == top ? 1 : bottom - top;
  glViewport(left, TargetHeight() - bottom, w, h);
  glLoadIdentity();
  if (S().target == -1) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, TargetHeight() - bottom, w, h);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

void SetScissor(float x1, float y1, float x2, float y2) {
  if (S().target != -1) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  // As for viewports, equal top and bottom give one row.
  const int top = (int)y1, bottom = (int)y2;
  glEnable(GL_SCISSOR_TEST);
  glScissor((int)x1, TargetHeight() - bottom, (int)x2 - (int)x1, bottom == top ? 1 : bottom - top);
}

int GetScreenX() { return WindowWidth(); }
int GetScreenY() { return WindowHeight(); }

// ---- Clears ----

void ClearVideoAndZbuffer(float r, float g, float b, float a) {
  glClearColor(r, g, b, a);
  GLbitfield bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  if (StencilAvailable()) {
    glClearStencil(0);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(bits);
  if (StencilAvailable()) glStencilMask(0xFFFFFFFFu);
}

void ClearZBuffer() {
  glClearColor(0, 0, 0, 0);
  glClear(GL_DEPTH_BUFFER_BIT);
}

void ClearStencil() {
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
}

// ---- Read-back ----

// The bound framebuffer's W x H pixels (the window's size), one row at a time as
// RGB, into RGBA rows top first; the fourth byte of each pixel is 255.
unsigned char* GetRawScreen() {
  const int w = WindowWidth(), h = WindowHeight();
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
  unsigned char* image = (unsigned char*)malloc((size_t)w * h * 4);
  unsigned char* row = (unsigned char*)malloc((size_t)w * 4);  // RGB rows at pack alignment 4
  if (!image || !row) {
    free(image);
    free(row);
    return nullptr;
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  for (int i = 0; i < h; i++) {
    glReadPixels(0, i, w, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
    unsigned char* out = image + (size_t)(h - 1 - i) * w * 4;
    for (int x = 0; x < w; x++) {
      memcpy(out + x * 4, row + x * 3, 3);
      out[x * 4 + 3] = 255;
    }
  }
  free(row);
  MTL_primary_x = w;
  MTL_primary_y = h;
  return image;
}

// Surface k's colour texture, rows reversed so that the top row comes first.
unsigned char* GetRawSecondary(int k) {
  if (!ValidSurface(k) || !S().surfaces[k].colour) return nullptr;
  const Surface& s = S().surfaces[k];
  const size_t rowBytes = (size_t)s.width * 4;
  unsigned char* texels = (unsigned char*)malloc(rowBytes * s.height);
  unsigned char* out = (unsigned char*)malloc(rowBytes * s.height);
  if (!texels || !out) {
    free(texels);
    free(out);
    return nullptr;
  }
  glBindTexture(GL_TEXTURE_2D, s.colour);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  for (int r = 0; r < s.height; r++) memcpy(out + r * rowBytes, texels + (size_t)(s.height - 1 - r) * rowBytes, rowBytes);
  free(texels);
  return out;
}

MTLFunctions Table() {
  MTLFunctions table = {};
  MTL_SHARED_ENTRIES(MTL_SET_ENTRY)
  table.SurfaceIncomplete = SurfaceIncomplete;
  table.SetWriteMode = SetWriteMode;
  table.SetTextureUnitMode = SetTextureUnitMode;
  table.AddTextureFormat = AddTextureFormat;
  table.TakeProgramMessage = TakeProgramMessage;
  table.SelectPass = SelectPass;
  table.DrawPrimitivesRangePassStrip = DrawPrimitivesRangePass;
  return table;
}

}  // namespace
}  // namespace gl_backend

using namespace gl_backend;

void GLInstall() {
  State& s = S();
  s.depthTest = s.depthWrite = 1;
  s.target = -1;
  s.unitMode[0] = s.unitMode[1] = GL_MODULATE;
  s.unitsInUse = 0;
  s.pass = PassCache{};
  RenderFlavour = RENDER_FLAVOUR_OPENGL;
  // Effects compile to GLSL through the shader compiler.
  ShaderInstallCompiler();
  const MTLFunctions t = Table();
  MTLInstall(&t);
}

void GLUninstall() {
  MTLInstall(nullptr);
  RenderFlavour = RENDER_FLAVOUR_DUZOD;
  State& s = S();
  for (Surface& f : s.surfaces) f = Surface{};
  s.buffers.clear();
  s.target = -1;
}

void GLSetSwapHook(void (*swap)()) { S().swap = swap; }

bool GLSurfaceObjects(int i, unsigned* framebuffer, unsigned* colour, unsigned* depthStencil) {
  if (i < 0 || i >= kSurfaces || !S().surfaces[i].framebuffer) return false;
  const Surface& s = S().surfaces[i];
  if (framebuffer) *framebuffer = s.framebuffer;
  if (colour) *colour = s.colour;
  if (depthStencil) *depthStencil = s.depthStencil;
  return true;
}

int CheckExtension(const char* name, const char* list) {
  if (!name || !list || !*name || !*list) return 0;
  const size_t n = strlen(name);
  const char* p = list;
  while (*p) {
    const char* end = strchr(p, ' ');
    const size_t word = end ? (size_t)(end - p) : strlen(p);
    if (word == n && strncmp(p, name, n) == 0) return 1;
    if (!end) break;
    p = end + 1;
  }
  return 0;
}
