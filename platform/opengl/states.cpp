// Render states through OpenGL: depth modes and functions, stencil functions and
// operations, blending, colour writes, culling, depth bias, fill mode, the write
// modes of stencil passes and the texture-environment modes of units 0 and 1.
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/opengl/glinternal.h"
#include "render/backend.h"

namespace gl_backend {

namespace {

constexpr GLuint kAllBits = 0xFFFFFFFFu;

void DepthKind(int value) {
  State& s = S();
  switch (value) {
    case 0:
    case 265:
      if (s.depthTest) {
        s.depthTest = s.depthWrite = 0;
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
      }
      return;
    case 1:
    case 264:
      if (!(s.depthTest && s.depthWrite)) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        s.depthTest = s.depthWrite = 1;
      }
      return;
    case 17:
      if (s.depthWrite) {
        glDepthMask(GL_FALSE);
        s.depthWrite = 0;
      }
      return;
    case 256: glDepthFunc(GL_LESS); return;
    case 257: glDepthFunc(GL_GREATER); return;
    case 259:
    case 266: glDepthFunc(GL_LEQUAL); return;
    case 260: glDepthFunc(GL_GEQUAL); return;
    case 261: glDepthFunc(GL_EQUAL); return;
    case 262: glDepthFunc(GL_NOTEQUAL); return;
    default: return;  // 258 ALWAYS, 263 NEVER and the rest: the function in force stays
  }
}

// The depth-fail operation of the writing stencil modes: replace after a pass
// that marks depth failures (kind 9 value 34), else keep.
GLenum DepthFail() { return C3DAPIBASE_ZBUFFER_TEST_STENCIL ? GL_REPLACE : GL_KEEP; }

void StencilKind(int value) {
  if (value >= 1000 && value <= 2000) {
    glStencilFunc(GL_ALWAYS, value - 1000, kAllBits);
    glStencilOp(GL_KEEP, DepthFail(), GL_REPLACE);
    return;
  }
  if (value > 2000) {
    glStencilFunc(GL_EQUAL, value - 2000, kAllBits);
    return;
  }
  switch (value) {
    case 22:
      glStencilFunc(GL_ALWAYS, 1, kAllBits);
      glStencilOp(GL_KEEP, DepthFail(), GL_INCR_WRAP);
      return;
    case 23:
      glStencilFunc(GL_ALWAYS, 1, kAllBits);
      glStencilOp(GL_KEEP, DepthFail(), GL_DECR_WRAP);
      return;
    case 24:
    case 78:
      glStencilFunc(GL_ALWAYS, 1, 1);
      glStencilOp(GL_KEEP, DepthFail(), GL_REPLACE);
      return;
    case 25: glStencilFunc(GL_EQUAL, 0, kAllBits); return;
    case 26: glStencilFunc(GL_EQUAL, 1, kAllBits); return;
    case 28: glStencilFunc(GL_NOTEQUAL, 1, kAllBits); return;
    case 29:
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      glStencilFunc(GL_NOTEQUAL, 0, kAllBits);
      return;
    case 30: glStencilFunc(GL_LEQUAL, 1, kAllBits); return;
    case 31: glStencilFunc(GL_GEQUAL, 1, kAllBits); return;
    case 32:
      glStencilFunc(GL_ALWAYS, 1, kAllBits);
      glStencilOp(GL_KEEP, DepthFail(), GL_INCR);
      return;
    case 33:
      glStencilFunc(GL_ALWAYS, 1, kAllBits);
      glStencilOp(GL_KEEP, DepthFail(), GL_DECR);
      return;
    case 90:
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glStencilFunc(GL_NOTEQUAL, 0, kAllBits);
      return;
    case 91:
      glStencilFunc(GL_EQUAL, 0, kAllBits);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      return;
    case 258: glStencilFunc(GL_ALWAYS, 1, kAllBits); return;
    default: return;
  }
}

// Blending factor codes of the interface.
GLenum Factor(int code) {
  switch (code) {
    case 2: return GL_ONE;
    case 3: return GL_SRC_ALPHA;
    case 4: return GL_ONE_MINUS_SRC_ALPHA;
    case 5: return GL_SRC_COLOR;
    case 6: return GL_ONE_MINUS_SRC_COLOR;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ZERO;
  }
}

}  // namespace

void SetZBufferStencil(int kind, int value) {
  if (kind == 1) {
    ForgetPassStates(PASS_DEPTH);
    DepthKind(value);
  } else if (kind == 12) {
    ForgetPassStates(PASS_STENCIL);
    // 107 and 108: the shadow-volume draw's two-sided set-up.
    if (value == 107 || value == 108) ShadowVolumeStencil();
    else StencilKind(value);
  }
}

void SetAlphaBlending(bool on, int source, int destination) {
  ForgetPassStates(PASS_BLEND);
  if (!on) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  glBlendFunc(Factor(source), Factor(destination));
}

void ColorMask(bool red, bool green, bool blue, bool alpha) { glColorMask(red, green, blue, alpha); }

// 0 culling off, 1 on; 4 clockwise and 5 counter-clockwise faces are the front.
void SetCull(int mode) {
  ForgetPassStates(PASS_CULL);
  switch (mode) {
    case 0: glDisable(GL_CULL_FACE); return;
    case 1: glEnable(GL_CULL_FACE); return;
    case 4: glFrontFace(GL_CW); return;
    case 5: glFrontFace(GL_CCW); return;
    default: return;
  }
}

void ZBias(int level) {
  ForgetPassStates(PASS_ZBIAS);
  if (level == 0) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    return;
  }
  glEnable(GL_POLYGON_OFFSET_FILL);
  const float offset = (float)level * -0.2f;
  glPolygonOffset(offset, offset);
}

void FillMode(int mode) {
  if (mode == 333) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  else if (mode == 334) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// The depth flags are left alone: a later depth kind may skip a change that
// they show as made.
void SetWriteMode(int mode, int stencil) {
  ForgetPassStates(PASS_DEPTH | PASS_STENCIL | (mode == 20 ? (unsigned)PASS_BLEND : 0u));
  switch (mode) {
    case 19:
      if (!stencil) return;
      glStencilMask(kAllBits);
      glEnable(GL_DEPTH_TEST);
      glColorMask(0, 0, 0, 0);
      glDepthMask(GL_FALSE);
      glEnable(GL_STENCIL_TEST);
      glShadeModel(GL_FLAT);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glStencilFunc(GL_ALWAYS, 1, kAllBits);
      return;
    case 20:
      glDisable(GL_BLEND);
      glColorMask(1, 1, 1, 1);
      glDisable(GL_STENCIL_TEST);
      glShadeModel(GL_SMOOTH);
      glEnable(GL_DEPTH_TEST);
      if (stencil) glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      glDepthMask(GL_TRUE);
      return;
    case 21:
    case 70:
      if (!stencil) {
        glColorMask(0, 0, 0, 0);
        return;
      }
      glColorMask(1, 1, 1, 1);
      glEnable(GL_STENCIL_TEST);
      glShadeModel(GL_SMOOTH);
      glStencilOp(GL_KEEP, GL_KEEP, mode == 21 ? GL_KEEP : GL_REPLACE);
      glEnable(GL_DEPTH_TEST);
      glDepthMask(mode == 21 ? GL_FALSE : GL_TRUE);
      return;
    case 34:
      if (!stencil) return;
      glDepthMask(GL_FALSE);
      glColorMask(0, 0, 0, 0);
      glEnable(GL_STENCIL_TEST);
      glShadeModel(GL_FLAT);
      glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
      glStencilFunc(GL_ALWAYS, 1, 1);
      return;
    case 35:
      glColorMask(0, 0, 0, 0);
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_TRUE);
      if (stencil) glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      return;
    default: return;
  }
}

// Values 0 (units off), 1 (unit on), 6 (modulate), 7 (blend with the blend
// colour, unit 0 only) and 96 (add).
void SetTextureUnitMode(int unit, int value) {
  State& s = S();
  if (unit != 0 && unit != 1) return;
  switch (value) {
    case 0:
      SelectUnit(unit);
      glDisable(GL_TEXTURE_2D);
      if (unit == 0) {
        SelectUnit(1);
        glDisable(GL_TEXTURE_2D);
        for (int k = 2; k < s.unitsInUse; k++) {
          SelectUnit(k);
          glDisable(GL_TEXTURE_2D);
        }
        s.unitsInUse = 0;
      }
      return;
    case 1:
      SelectUnit(unit);
      glEnable(GL_TEXTURE_2D);
      return;
    case 6:
    case 96: {
      ForgetPassStates(PASS_BLEND);
      const GLenum mode = value == 6 ? GL_MODULATE : GL_ADD;
      s.unitMode[unit] = mode;
      glDisable(GL_BLEND);
      SelectUnit(unit);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLint)mode);
      return;
    }
    case 7:
      if (unit != 0) return;
      ForgetPassStates(PASS_BLEND);
      glEnable(GL_BLEND);
      SelectUnit(0);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, s.blendColour);
      return;
    default: return;
  }
}

}  // namespace gl_backend
