// Screen effects: glow, blur, screen-space bump and specular, each one screen-aligned
// quad drawn with a built-in 2D effect whose textures are usually off-screen surfaces.
#include "render/api.h"
#include "render/backend.h"
#include "render/builtin_effects.h"

namespace {

const unsigned char kStateSurfaceScale = 73;
const float kEffectDepth = 0.5f;

bool IsSurface(int slot) { return slot < 0 && slot >= -RENDER_SURFACES; }

struct Scale {
  float x, y;
};

// Coordinates reach (window / surface) on a surface while the scaling state is on;
// a surface without a size keeps the unit square.
Scale SurfaceScale(const C3DAPIBASE* api, int slot) {
  if (api->getState(kStateSurfaceScale) == 0 || api->getState(kStateSurfaceScale) == RENDER_UNSET || !IsSurface(slot))
    return Scale{1, 1};
  const int k = -1 - slot;
  if (api->secondaryWidth[k] < 1 || api->secondaryHeight[k] < 1) return Scale{1, 1};
  return Scale{(float)api->width / (float)api->secondaryWidth[k], (float)api->height / (float)api->secondaryHeight[k]};
}

// The four corners of the rectangle, relative to the viewport's offset, in one colour.
// mirror: on an OpenGL surface (rows bottom-up) the rectangle is mirrored about the
// surface's horizontal centre line (the target decides: `surface` stays 13 after
// video set-up while the window is the target).
void FillCorners(C3DAPIBASE* api, CVertexBuffer& vb, float x, float y, float w, float h, float r, float g, float b,
                 float a, bool mirror = false) {
  const float x0 = x - api->screen.m[12];
  float y0 = y - api->screen.m[13];
  if (mirror && RenderOpenGL() && api->GetSurfaceActive() != RENDER_TARGET_WINDOW) {
    y0 = 2 * api->screen.m[5] - api->screen.m[13] - y;
    h = -h;
  }
  const float corner[4][2] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
  for (int k = 0; k < 4; ++k) {
    vb.SetVertex(k, corner[k][0], corner[k][1], kEffectDepth);
    vb.SetColor(k, r, g, b, a);
  }
}

// Coordinate set `set` (0 to 3) as the scaled unit square (0, 0), (sx, 0), (sx, sy), (0, sy).
void ScaledSquare(CVertexBuffer& vb, int set, Scale s) {
  const float u[4] = {0, s.x, s.x, 0}, v[4] = {0, 0, s.y, s.y};
  for (int k = 0; k < 4; ++k) {
    switch (set) {
      case 0: vb.SetTexCoo(k, u[k], v[k]); break;
      case 1: vb.SetTexCoo2(k, u[k], v[k]); break;
      case 2: vb.SetTexCoo3(k, u[k], v[k]); break;
      default: vb.SetTexCoo4(k, u[k], v[k]); break;
    }
  }
}

// Draws a filled one-quad buffer with an effect whose textures and matrix are set.
void DrawEffectQuad(C3DAPIBASE* api, CVertexBuffer& vb, CVertexBuffer* fx) {
  vb.UnlockVertices();
  api->drawingBatch = 1;
  CVertexBuffer* keptBuffer = api->vertexBuffer;
  CVertexBuffer* keptEffect = api->effect;
  api->effect = fx;
  if (!api->drawingLines) api->UpdateLines();
  api->vertexBuffer = api->lod && vb.lod_buffer ? vb.lod_buffer : &vb;
  api->DrawVertexBuffer();
  api->vertexBuffer = keptBuffer;
  api->effect = keptEffect;
  api->drawingBatch = 0;
  vb.LockVertices();
}

void GlowWith(C3DAPIBASE* api, CVertexBuffer* fx, float x, float y, float w, float h, float p, int n, float r,
              float s) {
  CVertexBuffer* kept = api->quadEffect;
  api->Flush();
  CVector4 param;
  // n rings: fewer than one is one, so the ring step stays a number.
  param.Init(p, 1.0f / (float)(n < 1 ? 1 : n), r, s);
  fx->setVector4("PARAM", param);
  api->quadEffect = fx;
  api->Quad(x, y, w, h, 0, 0, 1, 1, 1, 1, 1, 1);
  api->Flush();
  api->quadEffect = kept;
}

}  // namespace

// ---- Glow ---------------------------------------------------------------------

void C3DAPIBASE::Glow(float x, float y, float w, float h, float p, int n, float r, float s) {
  GlowWith(this, &effect_hll_quadglow, x, y, w, h, p, n, r, s);
}

void C3DAPIBASE::GlowPow2(float x, float y, float w, float h, float p, int n, float r, float s) {
  GlowWith(this, &effect_hll_quadglow2, x, y, w, h, p, n, r, s);
}

// ---- Blur -------------------------------------------------------------------------

// Queued only: the four shifted quads are drawn at the next Flush with the current
// quad effect and blending.
void C3DAPIBASE::BlurTmp(float x, float y, float w, float h, float du, float dv, float red, float green, float blue,
                         float alpha) {
  Quad(x, y, w, h, du, dv, 1, 1, red, green, blue, alpha);
  Quad(x, y, w, h, 0, dv, 1 - du, 1, red, green, blue, alpha);
  Quad(x, y, w, h, du, 0, 1, 1 - dv, red, green, blue, alpha);
  Quad(x, y, w, h, 0, 0, 1 - du, 1 - dv, red, green, blue, alpha);
}

void C3DAPIBASE::Blur(float x, float y, float w, float h, float d, float red, float green, float blue, float alpha) {
  Blur(x, y, w, h, d, d, red, green, blue, alpha);
}

void C3DAPIBASE::Blur(float x, float y, float w, float h, float du, float dv, float red, float green, float blue,
                      float alpha) {
  CVertexBuffer& vb = effectQuad;
  if (vb.vertex_capacity < 4) return;
  FillCorners(this, vb, x, y, w, h, red, green, blue, alpha, true);
  // Each set a copy of the unit square shifted by (du, dv) towards one corner; a
  // surface's rows run the other way, so its v is mirrored.
  const float sets[4][4][2] = {
      {{du, dv}, {1, dv}, {1, 1}, {du, 1}},
      {{0, dv}, {1 - du, dv}, {1 - du, 1}, {0, 1}},
      {{du, 0}, {1, 0}, {1, 1 - dv}, {du, 1 - dv}},
      {{0, 0}, {1 - du, 0}, {1 - du, 1 - dv}, {0, 1 - dv}},
  };
  const bool mirrored = IsSurface(textures[0]);
  for (int k = 0; k < 4; ++k) {
    float v[4];
    for (int set = 0; set < 4; ++set) v[set] = mirrored ? 1 - sets[set][k][1] : sets[set][k][1];
    vb.SetTexCoo(k, sets[0][k][0], v[0]);
    vb.SetTexCoo2(k, sets[1][k][0], v[1]);
    vb.SetTexCoo3(k, sets[2][k][0], v[2]);
    vb.SetTexCoo4(k, sets[3][k][0], v[3]);
  }
  CVertexBuffer* fx = &effect_hll_quadblur;
  fx->setTexture("Tex", textures[0]);
  fx->setMatrix("PROJ", proj2D);
  DrawEffectQuad(this, vb, fx);
}

// ---- Bump and specular ---------------------------------------------------------------

void C3DAPIBASE::DoBump(float x, float y, float w, float h, int tex, int colors, int bump, int vectors, float red,
                        float green, float blue, float alpha) {
  CVertexBuffer& vb = effectQuad;
  if (vb.vertex_capacity < 4) return;
  FillCorners(this, vb, x, y, w, h, red, green, blue, alpha);
  ScaledSquare(vb, 0, SurfaceScale(this, colors));
  ScaledSquare(vb, 1, SurfaceScale(this, bump));
  ScaledSquare(vb, 2, SurfaceScale(this, vectors));
  ScaledSquare(vb, 3, SurfaceScale(this, tex));
  CVertexBuffer* fx = &effect_hll_quadbump;
  fx->setTexture("Colors", colors);
  fx->setTexture("Bump", bump);
  fx->setTexture("Vectors", vectors);
  fx->setTexture("Tex", tex);
  fx->setMatrix("PROJ", proj2D);
  DrawEffectQuad(this, vb, fx);
}

void C3DAPIBASE::DoSpecular(float x, float y, float w, float h, int bump, int vectors, float red, float green,
                            float blue, float alpha) {
  CVertexBuffer& vb = quad2;
  if (vb.vertex_capacity < 4) return;
  FillCorners(this, vb, x, y, w, h, red, green, blue, alpha);
  ScaledSquare(vb, 0, SurfaceScale(this, bump));
  ScaledSquare(vb, 1, SurfaceScale(this, vectors));
  CVertexBuffer* fx = &effect_hll_quadspec;
  fx->setTexture("Bump", bump);
  fx->setTexture("Vectors", vectors);
  fx->setMatrix("PROJ", proj2D);
  DrawEffectQuad(this, vb, fx);
}
