// What the scene's OpenGL benchmark pairs share: the duzod OpenGL device with its
// renderer and rendering interface, the scope that puts ours in place, the GL
// state the plain sides change and put back, a shader compile, and the replay of a
// frame's GL work.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "mesa_context.h"
#include "platform/duzod/mtl_family.h"
#include "platform/duzod/renderer.h"
#include "platform/duzodkit/duzod.h"
#include "platform/duzodkit/gl_device.h"
#include "platform/kit/view.h"
#include "render/api.h"
#include "render/backend.h"  // Required for: MTLGetRawScreen()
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
// and an interface of side x side (a new one, or `api`, the editor's global
// interface, which must then open); false, with a message under `bench`, without
// a context. Not run as a child of the cube-frame pair.
inline bool OpenSceneGLDevice(SceneGLDevice* d, int side, const char* bench, C3DAPI* api = nullptr) {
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
  if (api) d->api = api;
  OurRenderer scope(*d);
  if (!api) d->api = new C3DAPI;
  const int opened = d->api->InitVideoWindowed(side, side, 0);
  return !api || opened == 1;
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

// A program of the two shader texts, linked; 0 (after CompileGLShader's message)
// when it does not link.
inline GLuint LinkGLProgram(const char* vertex, const char* fragment, const char* bench) {
  const GLuint vs = CompileGLShader(GL_VERTEX_SHADER, vertex, bench);
  const GLuint fs = CompileGLShader(GL_FRAGMENT_SHADER, fragment, bench);
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &linked);
  if (linked) return p;
  glDeleteProgram(p);
  return 0;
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

// The plain side's frame begun: its framebuffer fbo bound and cleared to grey
// over side x side, with no scissor, depth test, blending, culling or stencil,
// and every channel written.
inline void BeginPeerFrame(GLuint fbo, int side, float grey) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, side, side);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(grey, grey, grey, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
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

// The frames compared straight and with the peer's rows turned over, the closer
// of the two; *flipped tells which.
inline FrameDifference CloserOrientation(const std::vector<unsigned char>& ours,
                                         const std::vector<unsigned char>& peer, int side, long tolerance,
                                         bool* flipped) {
  const FrameDifference straight = CompareFrames(ours, peer, side, 3, tolerance, false);
  const FrameDifference turned = CompareFrames(ours, peer, side, 3, tolerance, true);
  *flipped = turned.over < straight.over;
  return *flipped ? turned : straight;
}

// Pixels of an RGBA frame more than 1 away from the clear grey in a colour channel.
inline long PixelsOffGrey(const std::vector<unsigned char>& frame, float grey) {
  const int g = (int)(grey * 255 + 0.5f);
  long n = 0;
  for (size_t i = 0; i + 3 < frame.size(); i += 4)
    n += std::abs((int)frame[i] - g) > 1 || std::abs((int)frame[i + 1] - g) > 1 || std::abs((int)frame[i + 2] - g) > 1;
  return n;
}

// Our window read back as side x side RGBA; empty when it is another size.
inline std::vector<unsigned char> OurWindowFrame(int side) {
  std::vector<unsigned char> frame;
  unsigned char* p = MTLGetRawScreen();
  if (p && MTL_primary_x == side && MTL_primary_y == side) frame.assign(p, p + (size_t)side * side * 4);
  free(p);
  return frame;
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

// ---- A frame's GL work, recorded once from our device, issued again as raw GL ----
//
// While recording, the family's draw and clear entries are wrapped: after each draw
// the device ran, the GL state it ran with is read back (targets, viewport and
// scissor, program, uniform block bytes and plain uniforms, textures and samplers, vertex arrays,
// depth, stencil, blending, masks, culling, offsets); after each clear, its target
// and values. The replay draws the same programs and buffers into its own copies of
// the render targets (shadow maps included, so a map drawn in the frame is read back
// from the copy), with one framebuffer per target set, one vertex array per layout,
// the uniform blocks written by glBufferSubData when their bytes change, the plain
// uniforms set by glUniform*fv where they differ from the program's last, and the
// states set when they change. The device's GL objects are left as they were, and
// its cached state is invalidated after a replay.

struct ReplayTargets {
  GLuint colour = 0, depth = 0, stencil = 0;
  bool operator<(const ReplayTargets& o) const {
    return std::tie(colour, depth, stencil) < std::tie(o.colour, o.depth, o.stencil);
  }
  bool operator==(const ReplayTargets& o) const {
    return colour == o.colour && depth == o.depth && stencil == o.stencil;
  }
};

struct ReplayStates {
  GLint viewport[4];
  GLfloat depthRange[2];
  GLboolean scissor;
  GLint scissorBox[4];
  GLboolean depthTest, depthMask, depthClamp;
  GLint depthFunc;
  GLboolean stencilTest;
  GLint stencilFunc[2], stencilRef[2], stencilRead[2], stencilOps[2][3], stencilWrite[2];
  GLboolean blend;
  GLint blendEquation[2], blendFunc[4];
  GLboolean colourMask[4];
  GLboolean cull;
  GLint cullMode, frontFace, polygonMode;
  GLboolean offsetFill;
  GLfloat offset[2];
  bool operator==(const ReplayStates& o) const { return memcmp(this, &o, sizeof *this) == 0; }
};

struct ReplayAttribute {
  GLint enabled, size, type, normalized, integer, stride, buffer;
  GLintptr pointer;
};
struct ReplayLayout {
  ReplayAttribute attributes[16];
  GLint elements;
  bool operator==(const ReplayLayout& o) const { return memcmp(this, &o, sizeof *this) == 0; }
};

// One element of a plain (default-block) vec4 or mat4 uniform and its value.
struct ReplayUniform {
  std::string name;  // as GL lists it, "c.WORLD" or "c.A[2]"
  GLint location = -1;
  bool matrix = false;
  std::vector<float> value;  // 4 or 16 floats
};

struct ReplayStep {
  bool clear = false;
  ReplayTargets targets;
  // A clear.
  GLbitfield mask = 0;
  GLfloat colour[4] = {};
  GLdouble depth = 1;
  GLint stencil = 0;
  // A draw.
  int states = -1, layout = -1;
  GLuint program = 0;
  GLenum mode = GL_TRIANGLES;
  bool indexed = true;
  GLsizei count = 0;
  size_t offset = 0;
  std::vector<std::pair<GLuint, std::vector<unsigned char>>> blocks;  // binding point, bytes
  std::vector<std::array<GLuint, 3>> textures;                        // unit, texture, sampler
  std::vector<ReplayUniform> uniforms;                                 // the plain vec4 and mat4 ones
};

class GLFrameReplay {
 public:
  // Records the frame that draw() makes on the device of renderer r.
  template <class Draw>
  void Record(DUZODRenderer* r, Draw draw) {
    steps_.clear();
    states_.clear();
    layouts_.clear();
    Active() = this;
    renderer_ = r;
    family_ = DuzodFamily();
    MTLFunctions wrapped = family_;
    wrapped.DrawPrimitives = [](CVertexBuffer* g, CVertexBuffer* fx) {
      GLFrameReplay* s = Active();
      s->Before();
      s->family_.DrawPrimitives(g, fx);
      s->After(g, fx, GL_TRIANGLES, true, g ? g->index_count : 0, 0);
    };
    wrapped.DrawPrimitivesRangePass = [](int pass, CVertexBuffer* g, int vmin, int vmax, int start, int end,
                                         CVertexBuffer* fx) {
      GLFrameReplay* s = Active();
      s->Before();
      s->family_.DrawPrimitivesRangePass(pass, g, vmin, vmax, start, end, fx);
      s->After(g, fx, GL_TRIANGLES, true, end - start, (size_t)start * 4);
    };
    wrapped.DrawPrimitivesRangePassStrip = [](int pass, CVertexBuffer* g, int vmin, int vmax, int start, int end,
                                              CVertexBuffer* fx) {
      GLFrameReplay* s = Active();
      s->Before();
      s->family_.DrawPrimitivesRangePassStrip(pass, g, vmin, vmax, start, end, fx);
      s->After(g, fx, GL_TRIANGLE_STRIP, true, end - start, (size_t)start * 4);
    };
    wrapped.DrawPrimitivesLines = [](CVertexBuffer* g, CVertexBuffer* fx) {
      GLFrameReplay* s = Active();
      s->Before();
      s->family_.DrawPrimitivesLines(g, fx);
      s->After(g, fx, GL_LINES, false, g ? g->vertex_count : 0, 0);
    };
    wrapped.ClearVideoAndZbuffer = [](float r, float g, float b, float a) {
      Active()->family_.ClearVideoAndZbuffer(r, g, b, a);
      Active()->Cleared(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    };
    wrapped.ClearZBuffer = [] {
      Active()->family_.ClearZBuffer();
      Active()->Cleared(GL_DEPTH_BUFFER_BIT);
    };
    wrapped.ClearStencil = [] {
      Active()->family_.ClearStencil();
      Active()->Cleared(GL_STENCIL_BUFFER_BIT);
    };
    MTLInstall(&wrapped);
    draw();
    MTLInstall(&family_);
    Active() = nullptr;
  }

  size_t Draws() const {
    size_t n = 0;
    for (const ReplayStep& s : steps_) n += !s.clear;
    return n;
  }
  size_t Clears() const { return steps_.size() - Draws(); }
  size_t Programs() const { return UsedPrograms().size(); }
  size_t Framebuffers() const { return fbos_.size(); }
  // The linked programs the recorded draws use, in order of first use.
  std::vector<GLuint> UsedPrograms() const {
    std::vector<GLuint> p;
    for (const ReplayStep& s : steps_)
      if (!s.clear && std::find(p.begin(), p.end(), s.program) == p.end()) p.push_back(s.program);
    return p;
  }
  // Each recorded draw's program replaced by its entry in `programs` (a
  // program the replay linked itself); draws of other programs keep theirs.
  void SwapPrograms(const std::map<GLuint, GLuint>& programs) {
    for (ReplayStep& s : steps_) {
      const auto found = programs.find(s.program);
      if (!s.clear && found != programs.end()) s.program = found->second;
    }
  }
  // The colour target of the first step: the window of a frame that starts by
  // clearing it. (The last draw's may be a shadow map: the direct and soft passes
  // end on a light's maps.)
  GLuint FirstColour() const {
    for (const ReplayStep& s : steps_)
      if (s.targets.colour) return s.targets.colour;
    return 0;
  }
  // Every colour target the frame drew into or cleared, in order of first use.
  std::vector<GLuint> Colours() const {
    std::vector<GLuint> c;
    for (const ReplayStep& s : steps_)
      if (s.targets.colour && std::find(c.begin(), c.end(), s.targets.colour) == c.end())
        c.push_back(s.targets.colour);
    return c;
  }

  // The replay's copies of the targets, framebuffers, vertex arrays and uniform
  // buffers; false when a target cannot be copied or a framebuffer is
  // incomplete.
  bool Prepare() {
    SavedGLState saved;
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    bool ok = true;
    for (const ReplayStep& s : steps_) {
      for (GLuint t : {s.targets.colour, s.targets.depth, s.targets.stencil})
        if (t && !copies_.count(t)) ok = Copy(t) && ok;
      if (!fbos_.count(s.targets)) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        auto copy = [&](GLuint t) { return t ? copies_[t] : 0u; };
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copy(s.targets.colour), 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, copy(s.targets.depth), 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, copy(s.targets.stencil), 0);
        glDrawBuffer(s.targets.colour ? GL_COLOR_ATTACHMENT0 : GL_NONE);
        ok = ok && glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        fbos_[s.targets] = fbo;
      }
      for (const auto& b : s.blocks)
        if (!ubos_.count(b.first)) {
          GLuint name = 0;
          glGenBuffers(1, &name);
          glBindBuffer(GL_UNIFORM_BUFFER, name);
          glBufferData(GL_UNIFORM_BUFFER, 65536, nullptr, GL_DYNAMIC_DRAW);
          ubos_[b.first] = name;
        }
    }
    for (const ReplayLayout& l : layouts_) {
      GLuint vao = 0;
      glGenVertexArrays(1, &vao);
      glBindVertexArray(vao);
      for (GLuint k = 0; k < 16; ++k) {
        const ReplayAttribute& a = l.attributes[k];
        if (!a.enabled) continue;
        glBindBuffer(GL_ARRAY_BUFFER, (GLuint)a.buffer);
        if (a.integer)
          glVertexAttribIPointer(k, a.size, (GLenum)a.type, a.stride, (const void*)a.pointer);
        else
          glVertexAttribPointer(k, a.size, (GLenum)a.type, (GLboolean)a.normalized, a.stride, (const void*)a.pointer);
        glEnableVertexAttribArray(k);
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, (GLuint)l.elements);
      glBindVertexArray(0);
      vaos_.push_back(vao);
    }
    glActiveTexture((GLenum)unit);
    return ok && glGetError() == GL_NO_ERROR;
  }

  // The recorded frame again.
  void Replay() {
    GLuint fbo = 0, program = 0;
    int states = -1, layout = -1;
    std::map<GLuint, const std::vector<unsigned char>*> written;  // binding point -> bytes last written
    std::map<GLuint, std::pair<GLuint, GLuint>> bound;            // unit -> texture, sampler
    std::map<std::pair<GLuint, GLint>, const std::vector<float>*> set;  // program, location -> value
    for (const ReplayStep& s : steps_) {
      const GLuint target = fbos_[s.targets];
      if (target != fbo) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo = target);
      if (s.clear) {
        // A clear ignores the scissor and the write masks: the next draw sets
        // them again.
        glDisable(GL_SCISSOR_TEST);
        if (s.mask & GL_COLOR_BUFFER_BIT) {
          glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
          glClearColor(s.colour[0], s.colour[1], s.colour[2], s.colour[3]);
        }
        if (s.mask & GL_DEPTH_BUFFER_BIT) {
          glDepthMask(GL_TRUE);
          glClearDepth(s.depth);
        }
        if (s.mask & GL_STENCIL_BUFFER_BIT) {
          glStencilMask(~0u);
          glClearStencil(s.stencil);
        }
        glClear(s.mask);
        states = -1;
        continue;
      }
      if (s.states != states) Apply(states_[(size_t)(states = s.states)]);
      if (s.program != program) glUseProgram(program = s.program);
      // Plain uniforms are the program's own: set where they differ from its last.
      for (const ReplayUniform& u : s.uniforms) {
        const std::vector<float>*& last = set[{s.program, u.location}];
        if (last && *last == u.value) continue;
        if (u.matrix) glUniformMatrix4fv(u.location, 1, GL_FALSE, u.value.data());
        else glUniform4fv(u.location, 1, u.value.data());
        last = &u.value;
      }
      for (const auto& b : s.blocks) {
        const std::vector<unsigned char>*& last = written[b.first];
        if (last && *last == b.second) continue;
        glBindBufferBase(GL_UNIFORM_BUFFER, b.first, ubos_[b.first]);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, (GLsizeiptr)b.second.size(), b.second.data());
        last = &b.second;
      }
      for (const auto& t : s.textures) {
        const auto found = copies_.find(t[1]);
        const GLuint texture = found == copies_.end() ? t[1] : found->second;
        std::pair<GLuint, GLuint>& b = bound[t[0]];
        if (b.first == texture && b.second == t[2] && b.first) continue;
        glActiveTexture(GL_TEXTURE0 + t[0]);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(t[0], t[2]);
        b = {texture, t[2]};
      }
      if (s.layout != layout) glBindVertexArray(vaos_[(size_t)(layout = s.layout)]);
      if (s.indexed)
        glDrawElements(s.mode, s.count, GL_UNSIGNED_INT, (const void*)s.offset);
      else
        glDrawArrays(s.mode, 0, s.count);
    }
  }

  // Puts back what the device expects after a replay: its uniform buffers at
  // their binding points, and the rest through its own reset.
  void Release() {
    duzod::gl::GLDevice& d = duzod::gl::Dev();
    for (const auto& u : ubos_) glBindBufferBase(GL_UNIFORM_BUFFER, u.first, d.blockBuffers[u.first % 64]);
    d.Invalidate();
  }

  // The RGBA bytes of level 0 of a texture the device drew into, or of the
  // replay's copy of it.
  static std::vector<unsigned char> Read(GLuint texture, bool depth = false) {
    GLint w = 0, h = 0, saved = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<unsigned char> bytes((size_t)w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (depth)
      glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, bytes.data());
    else
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, (GLuint)saved);
    return bytes;
  }
  // The GL states the device draws with now, and setting them.
  static ReplayStates ReadStates();
  static void Apply(const ReplayStates& s);
  // Each recorded draw: its vertex layout, program, blocks and textures.
  const std::vector<ReplayStep>& Steps() const { return steps_; }
  const ReplayLayout& Layout(int k) const { return layouts_[(size_t)k]; }
  const ReplayStates& States(int k) const { return states_[(size_t)k]; }

  GLuint CopyOf(GLuint texture) const {
    const auto found = copies_.find(texture);
    return found == copies_.end() ? 0 : found->second;
  }
  // The peer's frame: the recorded draws replayed with the GL state saved around
  // them and read back from the copy of window; the replay released after.
  std::vector<unsigned char> ReplayedFrame(GLuint window) {
    std::vector<unsigned char> frame;
    {
      SavedGLState saved;
      Replay();
      glFinish();
      frame = Read(CopyOf(window));
    }
    Release();
    return frame;
  }

 private:
  static GLFrameReplay*& Active() {
    static GLFrameReplay* active = nullptr;
    return active;
  }

  // A draw ran when the device took the geometry and effect as its last ones.
  void Before() { renderer_->vbeffprev = nullptr, renderer_->vbprev = nullptr; }
  void After(CVertexBuffer* g, CVertexBuffer* fx, GLenum mode, bool indexed, int count, size_t offset) {
    if (!g || !fx || renderer_->vbprev != g || renderer_->vbeffprev != fx || count <= 0) return;
    ReplayStep s;
    s.targets = Targets();
    s.mode = mode;
    s.indexed = indexed;
    s.count = count;
    s.offset = offset;
    const ReplayStates st = ReadStates();
    auto found = std::find(states_.begin(), states_.end(), st);
    s.states = (int)(found - states_.begin());
    if (found == states_.end()) states_.push_back(st);
    const ReplayLayout l = ReadLayout();
    auto same = std::find(layouts_.begin(), layouts_.end(), l);
    s.layout = (int)(same - layouts_.begin());
    if (same == layouts_.end()) layouts_.push_back(l);
    GLint program = 0, unit = 0, copyRead = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &copyRead);
    s.program = (GLuint)program;
    GLint blocks = 0;
    glGetProgramiv(s.program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint i = 0; i < blocks; ++i) {
      GLint binding = 0, size = 0, buffer = 0, start = 0;
      glGetActiveUniformBlockiv(s.program, (GLuint)i, GL_UNIFORM_BLOCK_BINDING, &binding);
      glGetActiveUniformBlockiv(s.program, (GLuint)i, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
      glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, (GLuint)binding, &buffer);
      glGetIntegeri_v(GL_UNIFORM_BUFFER_START, (GLuint)binding, &start);
      std::vector<unsigned char> bytes((size_t)size);
      glBindBuffer(GL_COPY_READ_BUFFER, (GLuint)buffer);
      glGetBufferSubData(GL_COPY_READ_BUFFER, start, size, bytes.data());
      s.blocks.push_back({(GLuint)binding, bytes});
    }
    GLint uniforms = 0;
    glGetProgramiv(s.program, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
      char name[256];
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(s.program, (GLuint)i, sizeof name, nullptr, &size, &type, name);
      if (type == GL_FLOAT_VEC4 || type == GL_FLOAT_MAT4) {
        GLint block = -1;
        const GLuint index = (GLuint)i;
        glGetActiveUniformsiv(s.program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
        if (block != -1) continue;
        std::string base = name;
        if (size > 1 && base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0) base.resize(base.size() - 3);
        for (GLint k = 0; k < size; ++k) {
          ReplayUniform u;
          u.name = size > 1 ? base + "[" + std::to_string(k) + "]" : base;
          u.location = glGetUniformLocation(s.program, u.name.c_str());
          u.matrix = type == GL_FLOAT_MAT4;
          u.value.assign(u.matrix ? 16 : 4, 0.0f);
          if (u.location >= 0) glGetUniformfv(s.program, u.location, u.value.data());
          if (u.location >= 0) s.uniforms.push_back(std::move(u));
        }
        continue;
      }
      if (type != GL_SAMPLER_2D && type != GL_SAMPLER_2D_SHADOW) continue;
      GLint u = 0, texture = 0, sampler = 0;
      glGetUniformiv(s.program, glGetUniformLocation(s.program, name), &u);
      glActiveTexture(GL_TEXTURE0 + (GLenum)u);
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
      glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
      s.textures.push_back({(GLuint)u, (GLuint)texture, (GLuint)sampler});
    }
    glActiveTexture((GLenum)unit);
    glBindBuffer(GL_COPY_READ_BUFFER, (GLuint)copyRead);
    steps_.push_back(std::move(s));
  }
  void Cleared(GLbitfield mask) {
    ReplayStep s;
    s.clear = true;
    s.targets = Targets();
    if (!s.targets.colour) mask &= ~(GLbitfield)GL_COLOR_BUFFER_BIT;
    if (!s.targets.depth) mask &= ~(GLbitfield)GL_DEPTH_BUFFER_BIT;
    if (!s.targets.stencil) mask &= ~(GLbitfield)GL_STENCIL_BUFFER_BIT;
    if (!mask) return;
    s.mask = mask;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.colour);
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &s.depth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &s.stencil);
    steps_.push_back(s);
  }
  static ReplayTargets Targets() {
    ReplayTargets t;
    auto at = [](GLenum point) {
      GLint type = 0, name = 0;
      glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
      if (type != GL_TEXTURE) return 0u;
      glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
      return (GLuint)name;
    };
    t.colour = at(GL_COLOR_ATTACHMENT0);
    t.depth = at(GL_DEPTH_ATTACHMENT);
    t.stencil = at(GL_STENCIL_ATTACHMENT);
    return t;
  }
  static ReplayLayout ReadLayout();
  bool Copy(GLuint texture);

  DUZODRenderer* renderer_ = nullptr;
  MTLFunctions family_ = {};
  std::vector<ReplayStep> steps_;
  std::vector<ReplayStates> states_;
  std::vector<ReplayLayout> layouts_;
  std::map<GLuint, GLuint> copies_;
  std::map<ReplayTargets, GLuint> fbos_;
  std::map<GLuint, GLuint> ubos_;
  std::vector<GLuint> vaos_;
};

inline ReplayStates GLFrameReplay::ReadStates() {
  ReplayStates s;
  memset(&s, 0, sizeof s);
  glGetIntegerv(GL_VIEWPORT, s.viewport);
  glGetFloatv(GL_DEPTH_RANGE, s.depthRange);
  s.scissor = glIsEnabled(GL_SCISSOR_TEST);
  glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
  s.depthTest = glIsEnabled(GL_DEPTH_TEST);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
  s.depthClamp = glIsEnabled(GL_DEPTH_CLAMP);
  glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
  s.stencilTest = glIsEnabled(GL_STENCIL_TEST);
  const GLenum func[2] = {GL_STENCIL_FUNC, GL_STENCIL_BACK_FUNC}, ref[2] = {GL_STENCIL_REF, GL_STENCIL_BACK_REF},
               read[2] = {GL_STENCIL_VALUE_MASK, GL_STENCIL_BACK_VALUE_MASK},
               write[2] = {GL_STENCIL_WRITEMASK, GL_STENCIL_BACK_WRITEMASK},
               ops[2][3] = {{GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS},
                            {GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS}};
  for (int k = 0; k < 2; ++k) {
    glGetIntegerv(func[k], &s.stencilFunc[k]);
    glGetIntegerv(ref[k], &s.stencilRef[k]);
    glGetIntegerv(read[k], &s.stencilRead[k]);
    glGetIntegerv(write[k], &s.stencilWrite[k]);
    for (int o = 0; o < 3; ++o) glGetIntegerv(ops[k][o], &s.stencilOps[k][o]);
  }
  s.blend = glIsEnabled(GL_BLEND);
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEquation[0]);
  glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendEquation[1]);
  glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendFunc[0]);
  glGetIntegerv(GL_BLEND_DST_RGB, &s.blendFunc[1]);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendFunc[2]);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendFunc[3]);
  glGetBooleanv(GL_COLOR_WRITEMASK, s.colourMask);
  s.cull = glIsEnabled(GL_CULL_FACE);
  glGetIntegerv(GL_CULL_FACE_MODE, &s.cullMode);
  glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
  GLint modes[2] = {};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  s.polygonMode = modes[0];
  s.offsetFill = glIsEnabled(GL_POLYGON_OFFSET_FILL);
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.offset[0]);
  glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.offset[1]);
  return s;
}

inline ReplayLayout GLFrameReplay::ReadLayout() {
  ReplayLayout l;
  memset(&l, 0, sizeof l);
  for (GLuint k = 0; k < 16; ++k) {
    ReplayAttribute& a = l.attributes[k];
    glGetVertexAttribiv(k, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
    if (!a.enabled) continue;
    glGetVertexAttribiv(k, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
    glGetVertexAttribiv(k, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
    glGetVertexAttribiv(k, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
    glGetVertexAttribiv(k, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &a.integer);
    glGetVertexAttribiv(k, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
    glGetVertexAttribiv(k, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
    void* p = nullptr;
    glGetVertexAttribPointerv(k, GL_VERTEX_ATTRIB_ARRAY_POINTER, &p);
    a.pointer = (GLintptr)p;
  }
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &l.elements);
  return l;
}

inline void GLFrameReplay::Apply(const ReplayStates& s) {
  auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
  glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
  glDepthRange(s.depthRange[0], s.depthRange[1]);
  set(GL_SCISSOR_TEST, s.scissor);
  glScissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
  set(GL_DEPTH_TEST, s.depthTest);
  glDepthMask(s.depthMask);
  set(GL_DEPTH_CLAMP, s.depthClamp);
  glDepthFunc((GLenum)s.depthFunc);
  set(GL_STENCIL_TEST, s.stencilTest);
  const GLenum faces[2] = {GL_FRONT, GL_BACK};
  for (int k = 0; k < 2; ++k) {
    glStencilFuncSeparate(faces[k], (GLenum)s.stencilFunc[k], s.stencilRef[k], (GLuint)s.stencilRead[k]);
    glStencilOpSeparate(faces[k], (GLenum)s.stencilOps[k][0], (GLenum)s.stencilOps[k][1], (GLenum)s.stencilOps[k][2]);
    glStencilMaskSeparate(faces[k], (GLuint)s.stencilWrite[k]);
  }
  set(GL_BLEND, s.blend);
  glBlendEquationSeparate((GLenum)s.blendEquation[0], (GLenum)s.blendEquation[1]);
  glBlendFuncSeparate((GLenum)s.blendFunc[0], (GLenum)s.blendFunc[1], (GLenum)s.blendFunc[2], (GLenum)s.blendFunc[3]);
  glColorMask(s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
  set(GL_CULL_FACE, s.cull);
  glCullFace((GLenum)s.cullMode);
  glFrontFace((GLenum)s.frontFace);
  glPolygonMode(GL_FRONT_AND_BACK, (GLenum)s.polygonMode);
  set(GL_POLYGON_OFFSET_FILL, s.offsetFill);
  glPolygonOffset(s.offset[0], s.offset[1]);
}

// A texture of the same size and format as a target the device drew into.
inline bool GLFrameReplay::Copy(GLuint texture) {
  GLint w = 0, h = 0, internal = 0, levels = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &levels);
  const bool depth = internal == GL_DEPTH32F_STENCIL8;
  if (w < 1 || h < 1 || (!depth && internal != GL_RGBA8)) return false;
  GLuint copy = 0;
  glGenTextures(1, &copy);
  glBindTexture(GL_TEXTURE_2D, copy);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, depth ? GL_DEPTH_STENCIL : GL_RGBA,
               depth ? GL_FLOAT_32_UNSIGNED_INT_24_8_REV : GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  copies_[texture] = copy;
  return levels == 0;
}
