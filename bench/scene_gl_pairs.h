// What the scene's OpenGL benchmark pairs share: the duzod OpenGL device with its
// renderer and rendering interface, the scope that puts ours in place, the GL
// state the plain sides change and put back, and a shader compile.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <stdio.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "mesa_context.h"
#include "platform/duzod/mtl_family.h"
#include "platform/duzod/renderer.h"
#include "platform/duzodkit/duzod.h"
#include "platform/kit/view.h"
#include "render/api.h"
#include "render/shaderhooks.h"
#include "shader/vertexprogram.h"

struct SceneGLDevice {
  kit::View view;
  kit::Window window;
  kit::Screen screen;
  AppDUZODView* app = nullptr;
  DUZODRenderer* renderer = nullptr;
  C3DAPI* api = nullptr;
};

// The program has one renderer global and one interface the effects read their
// camera from; the device's are put in place while a scope lives.
struct OurRenderer {
  DUZODRenderer* saved = kernelDUZODRender;
  C3DAPI* savedApi = TheClass3DAPI;
  explicit OurRenderer(const SceneGLDevice& d) {
    kernelDUZODRender = d.renderer;
    if (d.api) TheClass3DAPI = d.api;
  }
  ~OurRenderer() {
    kernelDUZODRender = saved;
    TheClass3DAPI = savedApi;
  }
};

// A Mesa core context, the duzod OpenGL device on it with its renderer and family,
// and an interface of side x side; false, with a message under `bench`, without a
// context. Not run as a child of the cube-frame pair.
inline bool OpenSceneGLDevice(SceneGLDevice* d, int side, const char* bench) {
  if (getenv("VELMORA_DUZOD_FRAME_SIDE")) return false;
  char why[256] = "";
  if (!MesaCoreContextMakeCurrent(why, sizeof why)) {
    fprintf(stderr, "%s: no core context (%s)\n", bench, why);
    return false;
  }
  duzod::Device device = duzod::NewOpenGLDevice();
  if (!device) return false;
  ShaderInstallCompiler();
  d->view.boundsWidth = side;
  d->view.boundsHeight = side;
  d->window.screen = &d->screen;
  d->view.window = &d->window;
  d->app = new AppDUZODView(&d->view, device);
  {
    DUZODRenderer* saved = kernelDUZODRender;
    d->renderer = DuzodCreateRenderer(d->app);
    kernelDUZODRender = saved;
  }
  DuzodInstallFamily();
  OurRenderer scope(*d);
  d->api = new C3DAPI;
  d->api->InitVideoWindowed(side, side, 0);
  return true;
}

inline GLuint CompileGLShader(GLenum kind, const char* text, const char* bench) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = "";
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    fprintf(stderr, "%s: a shader does not compile:\n%s\n", bench, log);
  }
  return s;
}

// The GL state the plain side changes, put back afterwards (the device caches it).
struct SavedGLState {
  GLint program = 0, vertexArray = 0, arrayBuffer = 0, uniformBuffer = 0, drawFbo = 0, readFbo = 0;
  GLint activeTexture = 0, textures[8] = {}, samplers[8] = {}, viewport[4] = {}, depthFunc = 0;
  GLint blocks[4] = {}, blendFunc[4] = {}, cullFace = 0, frontFace = 0;
  GLboolean blend = 0, depthTest = 0, cull = 0, scissor = 0, stencil = 0, depthMask = 0, colourMask[4] = {};
  GLfloat clear[4] = {};
  SavedGLState() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &uniformBuffer);
    for (int i = 0; i < 4; ++i) glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, (GLuint)i, &blocks[i]);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    for (int i = 0; i < 8; ++i) {
      glActiveTexture(GL_TEXTURE0 + i);
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures[i]);
      glGetIntegerv(GL_SAMPLER_BINDING, &samplers[i]);
    }
    glActiveTexture((GLenum)activeTexture);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendFunc[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendFunc[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendFunc[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendFunc[3]);
    blend = glIsEnabled(GL_BLEND);
    depthTest = glIsEnabled(GL_DEPTH_TEST);
    cull = glIsEnabled(GL_CULL_FACE);
    scissor = glIsEnabled(GL_SCISSOR_TEST);
    stencil = glIsEnabled(GL_STENCIL_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  }
  ~SavedGLState() {
    glUseProgram((GLuint)program);
    glBindVertexArray((GLuint)vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)arrayBuffer);
    for (int i = 0; i < 4; ++i) glBindBufferBase(GL_UNIFORM_BUFFER, (GLuint)i, (GLuint)blocks[i]);
    glBindBuffer(GL_UNIFORM_BUFFER, (GLuint)uniformBuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)drawFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)readFbo);
    for (int i = 0; i < 8; ++i) {
      glActiveTexture(GL_TEXTURE0 + i);
      glBindTexture(GL_TEXTURE_2D, (GLuint)textures[i]);
      glBindSampler((GLuint)i, (GLuint)samplers[i]);
    }
    glActiveTexture((GLenum)activeTexture);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glDepthFunc((GLenum)depthFunc);
    glCullFace((GLenum)cullFace);
    glFrontFace((GLenum)frontFace);
    glBlendFuncSeparate((GLenum)blendFunc[0], (GLenum)blendFunc[1], (GLenum)blendFunc[2], (GLenum)blendFunc[3]);
    auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    set(GL_BLEND, blend);
    set(GL_DEPTH_TEST, depthTest);
    set(GL_CULL_FACE, cull);
    set(GL_SCISSOR_TEST, scissor);
    set(GL_STENCIL_TEST, stencil);
    glDepthMask(depthMask);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
  }
};

// The peer's frame: drawn by draw() into its framebuffer fbo and read back as
// side x side RGBA, the GL state put back afterwards.
template <class Draw>
std::vector<unsigned char> ReadPeerFrame(GLuint fbo, int side, Draw draw) {
  std::vector<unsigned char> peer((size_t)side * side * 4);
  SavedGLState saved;
  draw();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, peer.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return peer;
}

// Two side x side RGBA frames compared over their first `channels` channels:
// pixels more than `tolerance` apart, pixels not equal, the largest difference, and
// our lit pixels (r + g + b above 30). flipPeer: the peer's rows run bottom to top.
struct FrameDifference {
  long over = 0, inexact = 0, worst = 0, lit = 0;
};
inline FrameDifference CompareFrames(const std::vector<unsigned char>& ours, const std::vector<unsigned char>& peer,
                                     int side, int channels, long tolerance, bool flipPeer) {
  FrameDifference f;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const unsigned char* a = &ours[((size_t)j * side + i) * 4];
      const unsigned char* b = &peer[((size_t)(flipPeer ? side - 1 - j : j) * side + i) * 4];
      bool off = false, differ = false;
      for (int k = 0; k < channels; ++k) {
        const long d = std::labs((long)a[k] - (long)b[k]);
        f.worst = std::max(f.worst, d);
        off |= d > tolerance;
        differ |= d != 0;
      }
      f.over += off;
      f.inexact += differ;
      f.lit += a[0] + a[1] + a[2] > 30;
    }
  return f;
}

// The plain side's target: an RGBA8 colour texture and a depth-stencil buffer of
// side x side, like the view's drawable, bound as the framebuffer; false when the
// framebuffer is incomplete.
inline bool MakePeerTarget(int side, GLuint* colour, GLuint* depth, GLuint* fbo) {
  glGenTextures(1, colour);
  glBindTexture(GL_TEXTURE_2D, *colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenRenderbuffers(1, depth);
  glBindRenderbuffer(GL_RENDERBUFFER, *depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH32F_STENCIL8, side, side);
  glGenFramebuffers(1, fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *depth);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}
