// The render-state record of an effect pass applied through OpenGL: depth, depth
// bias, blending, culling, the write mode and the stencil, each skipped while it
// equals what the last pass applied, except the write mode, applied every time.
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/opengl/glinternal.h"
#include "platform/opengl/opengl.h"
#include "render/api.h"
#include "shader/renderstate.h"

namespace gl_backend {

namespace {

// Value codes of pass records.
enum {
  V_TRUE = 508, V_FALSE = 509, V_NONE = 514, V_CW = 515, V_CCW = 516,
  V_ZERO = 517, V_ONE, V_SRCALPHA, V_INVSRCALPHA, V_SRCCOLOR, V_INVSRCCOLOR, V_DSTALPHA, V_INVDSTALPHA,
  V_DSTCOLOR, V_INVDSTCOLOR,
  V_STENCIL = 530, V_RENDER, V_BOTH, V_STENCIL_NOZTEST, V_ZBUFFER, V_INCREMENT, V_DECREMENT, V_SET_ONE,
  V_EQUAL_ZERO, V_EQUAL_ONE, V_ALWAYS, V_NOT_ONE, V_NOT_ZERO, V_LEQUAL_ONE, V_GEQUAL_ONE,
  V_OFFSET_0 = 549, V_OFFSET_7 = 556, V_BOTHZ = 573, V_TWOSIDED = 666,
};

constexpr GLuint kAllBits = 0xFFFFFFFFu;

GLenum PassFactor(int code) {
  switch (code) {
    case V_ONE: return GL_ONE;
    case V_SRCALPHA: return GL_SRC_ALPHA;
    case V_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case V_SRCCOLOR: return GL_SRC_COLOR;
    case V_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case V_DSTALPHA: return GL_DST_ALPHA;
    case V_INVDSTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case V_DSTCOLOR: return GL_DST_COLOR;
    case V_INVDSTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ZERO;
  }
}

void Lines(C3DAPIBASE* api) {
  if (!api->drawingLines) api->UpdateLines();
}

void Flush(C3DAPIBASE* api) {
  Lines(api);
  api->Flush();
}

// Entry 85 as the stencil steps read it: marked set, its value kept.
bool DepthFailMarked(C3DAPIBASE* api) {
  api->add(85);
  return api->states[85].value != 0;
}

void Cull(C3DAPIBASE* api, int code) {
  Flush(api);
  if (code == V_NONE) {
    glDisable(GL_CULL_FACE);
    api->add(80);
    api->set(80, -1);
    return;
  }
  glEnable(GL_CULL_FACE);
  api->add(80);
  api->set(80, -1);
  Flush(api);
  // Culled faces stay the back ones: the front is the other winding.
  api->set(80, code == V_CW ? 0 : 1);
  glFrontFace(code == V_CW ? GL_CCW : GL_CW);
}

void TwoSided(C3DAPIBASE* api) {
  State& s = S();
  api->SetParams(9, 19);
  Flush(api);
  api->add(81);
  api->set(81, 1);
  if (!(s.depthTest && s.depthWrite)) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    s.depthTest = s.depthWrite = 1;
  }
  Flush(api);
  api->set(81, 17);
  if (s.depthWrite) {
    glDepthMask(GL_FALSE);
    s.depthWrite = 0;
  }
  Flush(api);
  glDisable(GL_CULL_FACE);
  api->add(80);
  api->set(80, -1);
  ShadowVolumeStencil();
}

void RenderTarget(C3DAPIBASE* api, int code) {
  switch (code) {
    case V_STENCIL: api->SetParams(9, 19); return;
    case V_RENDER: api->SetParams(9, 20); return;
    case V_BOTH: api->SetParams(9, 21); return;
    case V_BOTHZ: api->SetParams(9, 70); return;
    case V_ZBUFFER:
      Flush(api);
      api->add(104);
      api->set(104, 35);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_TRUE);
      if (api->stencilOn) glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      return;
    case V_TWOSIDED: TwoSided(api); return;
    default: return;
  }
}

void Stencil(C3DAPIBASE* api, int code) {
  switch (code) {
    case V_INCREMENT:
    case V_DECREMENT: {
      glStencilFunc(GL_ALWAYS, 1, kAllBits);
      const GLenum d = DepthFailMarked(api) ? GL_REPLACE : GL_KEEP;
      glStencilOp(GL_KEEP, d, code == V_INCREMENT ? GL_INCR_WRAP : GL_DECR_WRAP);
      return;
    }
    case V_SET_ONE: {
      glStencilFunc(GL_ALWAYS, 1, 1);
      const GLenum d = DepthFailMarked(api) ? GL_REPLACE : GL_KEEP;
      glStencilOp(GL_KEEP, d, GL_REPLACE);
      return;
    }
    case V_EQUAL_ZERO: glStencilFunc(GL_EQUAL, 0, kAllBits); return;
    case V_EQUAL_ONE: glStencilFunc(GL_EQUAL, 1, kAllBits); return;
    case V_ALWAYS: glStencilFunc(GL_ALWAYS, 1, kAllBits); return;
    case V_NOT_ONE: glStencilFunc(GL_NOTEQUAL, 1, kAllBits); return;
    case V_NOT_ZERO:
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      glStencilFunc(GL_NOTEQUAL, 0, kAllBits);
      return;
    case V_LEQUAL_ONE: glStencilFunc(GL_LEQUAL, 1, kAllBits); return;
    case V_GEQUAL_ONE: glStencilFunc(GL_GEQUAL, 1, kAllBits); return;
    default: return;
  }
}

}  // namespace

void TwoSidedOps(C3DAPIBASE* api, GLenum* front, GLenum* back) {
  const GLenum r = api->states[85].active && api->states[85].value == 0 ? GL_KEEP : GL_REPLACE;
  const bool depthFail = api->getState(70) == 1;
  front[0] = back[0] = GL_KEEP;
  front[1] = depthFail ? GL_INCR_WRAP : r;
  back[1] = depthFail ? GL_DECR_WRAP : r;
  front[2] = depthFail ? r : GL_INCR_WRAP;
  back[2] = depthFail ? r : GL_DECR_WRAP;
}

void ShadowVolumeStencil() {
  glStencilMaskSeparate(GL_FRONT_AND_BACK, 0xFF);
  glStencilFuncSeparate(GL_FRONT_AND_BACK, GL_ALWAYS, 1, 0xFF);
  if (!TheClass3DAPI) return;
  GLenum front[3], back[3];
  TwoSidedOps(TheClass3DAPI, front, back);
  glStencilOpSeparate(GL_FRONT, front[0], front[1], front[2]);
  glStencilOpSeparate(GL_BACK, back[0], back[1], back[2]);
}

void ForgetPassStates(unsigned what) {
  PassCache& c = S().pass;
  if (c.applying) return;
  if (what & PASS_BLEND) c.blend = c.source = c.destination = RS_UNDEFINED;
  if (what & PASS_DEPTH) c.zbuffer = c.zwrite = RS_UNDEFINED;
  if (what & PASS_ZBIAS) c.zbias = RS_UNDEFINED;
  if (what & PASS_CULL) c.cull = RS_UNDEFINED;
  if (what & PASS_STENCIL) c.stencil = RS_UNDEFINED;
}

}  // namespace gl_backend

using namespace gl_backend;

void GLSetRenderState(const vpRenderState* rs, C3DAPIBASE* api) {
  if (!rs || !api) return;
  State& s = S();
  PassCache& c = s.pass;
  c.applying = true;

  if (rs->zbuffer != c.zbuffer || rs->zbuffer_write != c.zwrite) {
    c.zbuffer = rs->zbuffer;
    c.zwrite = rs->zbuffer_write;
    if (rs->zbuffer_write == V_FALSE) {
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
    } else if (rs->zbuffer == V_FALSE) {
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
    } else if (rs->zbuffer == V_TRUE) {
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_TRUE);
    }
  }

  if (rs->zbias != c.zbias) {
    c.zbias = rs->zbias;
    const int level = rs->zbias > V_OFFSET_0 && rs->zbias <= V_OFFSET_7 ? rs->zbias - V_OFFSET_0 : 0;
    Lines(api);
    if (level != api->zBias) {
      api->zBias = level;
      ZBias(level);
    }
  }

  // Blending on in both records but with other factors: the factors change too.
  const bool factors = rs->src_blend != c.source || rs->dst_blend != c.destination;
  c.source = rs->src_blend;
  c.destination = rs->dst_blend;
  if (rs->alpha_blend != c.blend || (factors && rs->alpha_blend == V_TRUE)) {
    c.blend = rs->alpha_blend;
    if (rs->alpha_blend == V_FALSE) {
      glDisable(GL_BLEND);
    } else if (rs->alpha_blend == V_TRUE) {
      glEnable(GL_BLEND);
      glBlendFunc(PassFactor(rs->src_blend), PassFactor(rs->dst_blend));
    }
  }

  if (rs->cull != c.cull) {
    c.cull = rs->cull;
    if (rs->cull == V_NONE || rs->cull == V_CW || rs->cull == V_CCW) Cull(api, rs->cull);
  }

  if (rs->render_target != RS_UNDEFINED) RenderTarget(api, rs->render_target);

  if (rs->stencil != c.stencil) {
    c.stencil = rs->stencil;
    Lines(api);
    if (api->stencilOn) Stencil(api, rs->stencil);
  }
  c.applying = false;
}

void GLSetPassDepthPair(int zbuffer, int zwrite) {
  S().pass.zbuffer = zbuffer;
  S().pass.zwrite = zwrite;
}
