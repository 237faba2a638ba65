// Batched 2D quads and lines: the adders that fill the quad and line batches (drawn
// later by Flush and UpdateLines) and the one-quad draw with two texture coordinates.
#include <math.h>    // Required for: sinf(), cosf()
#include <string.h>  // Required for: memcpy()

#include "render/api.h"
#include "render/backend.h"
#include "render/builtin_effects.h"

namespace {

// Stored depths of the 2D primitives (OpenGL puts plain quads at 0.5).
const float kQuadDepth = 1.0f;
const float kQuadDepthGL = 0.5f;
const float kTaperDepth = 0.5f;
const float kLineDepth = 0.1f;
const float kTwoColourLineDepth = 0.5f;

// Vertices (an even number) a line batch can hold.
int LineRoom(const CVertexBuffer& vb) {
  if (!vb.positions) return 0;
  int n = vb.vertex_capacity < RENDER_LINE_VERTICES ? vb.vertex_capacity : RENDER_LINE_VERTICES;
  return n & ~1;
}

// One vertex written straight into the batch's arrays; the caller checked the room.
inline void PutVertex(CVertexBuffer& vb, int n, float x, float y, float z, const float* rgba, float u, float v) {
  float* p = vb.positions + 3 * n;
  p[0] = x;
  p[1] = y;
  p[2] = z;
  if (vb.colours) {
    float* c = vb.colours + 4 * n;
    c[0] = rgba[0];
    c[1] = rgba[1];
    c[2] = rgba[2];
    c[3] = rgba[3];
  }
  if (vb.texcoords0) {
    float* t = vb.texcoords0 + 2 * n;
    t[0] = u;
    t[1] = v;
  }
}

// Makes room for one quad in `quads` and returns its first vertex, or -1 when
// the quad is dropped (no batch, or a full batch that cannot be drawn now because
// a batch is being drawn). lines: pending lines are drawn first.
int ReserveQuad(C3DAPIBASE* api, bool lines) {
  const int room = QuadRoom(api->quads);
  if (room <= 0) return -1;
  if (api->quadCount2 > 0) api->Flush();
  if (lines) api->UpdateLines();
  if (api->quadsDepth || api->quadCount >= room) api->Flush();
  if (api->quadCount < 0 || api->quadCount >= room) return -1;
  return 4 * api->quadCount;
}

float QuadDepth() { return RenderOpenGL() ? kQuadDepthGL : kQuadDepth; }

// OpenGL surfaces keep their rows bottom-up: a quad drawn into one is mirrored about
// the surface's horizontal centre line, and a quad that samples one reads v flipped.
// Video set-up leaves `surface` at 13 with the window the target: not a surface.
void Orient(C3DAPIBASE* api, float (&y)[4], float* t1, float* t2) {
  if (!RenderOpenGL()) return;
  if (api->GetSurfaceActive() != RENDER_TARGET_WINDOW) {
    const float about = 2 * api->screen.m[5] + 2 * api->quadDecal[1];
    for (float& c : y) c = about - c;
  }
  if (api->textures[0] < 0) {
    *t1 = 1 - *t1;
    *t2 = 1 - *t2;
  }
}

void Commit(C3DAPIBASE* api) {
  api->quadCount++;
  api->quadsDepth = 0;
}

// Writes a quad's four vertices at v: corners (x, y) in target pixels, made
// relative to the viewport centre, one colour each, and the texture rectangle
// s1, t1 to s2, t2 laid as Quad lays it. The caller checked the room.
void PutQuad(C3DAPIBASE* api, int v, const float (&x)[4], const float (&y)[4], float z, const float* const (&rgba)[4],
             float s1, float t1, float s2, float t2) {
  const float sx = api->screen.m[12], sy = api->screen.m[13];
  CVertexBuffer& vb = api->quads;
  float* __restrict p = vb.positions + 3 * v;
  float* __restrict c = vb.colours ? vb.colours + 4 * v : nullptr;
  float* __restrict t = vb.texcoords0 ? vb.texcoords0 + 2 * v : nullptr;
  for (int k = 0; k < 4; ++k) {
    p[3 * k] = x[k] - sx;
    p[3 * k + 1] = y[k] - sy;
    p[3 * k + 2] = z;
  }
  if (c)
    for (int k = 0; k < 4; ++k) memcpy(c + 4 * k, rgba[k], 4 * sizeof(float));
  if (t) {
    const float uv[8] = {s1, t1, s2, t1, s2, t2, s1, t2};
    memcpy(t, uv, sizeof uv);
  }
}

// Appends one line of two vertices (positions as stored) to a line batch.
void AddLine(C3DAPIBASE* api, CVertexBuffer& vb, int& count, const float (*p)[3], const float* c0,
             const float* c1) {
  const int room = LineRoom(vb);
  if (room <= 0) return;
  if (count < 0) count = 0;
  if (count + 2 > room) api->UpdateLines();
  if (count + 2 > room) return;  // a line batch is being drawn: nowhere to put it
  PutVertex(vb, count, p[0][0], p[0][1], p[0][2], c0, 0, 0);
  PutVertex(vb, count + 1, p[1][0], p[1][1], p[1][2], c1, 0, 0);
  count += 2;
  if (count >= room) api->UpdateLines();
}

// A 2D line in target pixels, stored relative to the viewport centre.
void Add2DLine(C3DAPIBASE* api, float x1, float y1, float z1, float x2, float y2, float z2, const float* c0,
               const float* c1) {
  const float sx = api->screen.m[12], sy = api->screen.m[13];
  const float p[2][3] = {{x1 - sx, y1 - sy, z1}, {x2 - sx, y2 - sy, z2}};
  AddLine(api, api->lines2D, api->lines2DCount, p, c0, c1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Quads.

void C3DAPIBASE::Quad(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float r, float g,
                      float b, float a) {
  if (!drawOn) return;
  if (x + w < clipRect[0] || y + h < clipRect[1] || x > clipRect[2] || y > clipRect[3]) return;
  const int v = ReserveQuad(this, true);
  if (v < 0) return;
  const float x0 = x + quadDecal[0], y0 = y + quadDecal[1];
  const float cx[4] = {x0, x0 + w, x0 + w, x0};
  float cy[4] = {y0, y0, y0 + h, y0 + h};
  Orient(this, cy, &t1, &t2);
  const float rgba[4] = {r, g, b, a};
  const float* const colour[4] = {rgba, rgba, rgba, rgba};
  PutQuad(this, v, cx, cy, QuadDepth(), colour, s1, t1, s2, t2);
  Commit(this);
}

void C3DAPIBASE::Quad(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float r, float g,
                      float b) {
  Quad(x, y, w, h, s1, t1, s2, t2, r, g, b, 1.0f);
}

void C3DAPIBASE::QuadGradient(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float r1,
                              float g1, float b1, float a1, float r2, float g2, float b2, float a2, int horizontal) {
  if (!drawOn) return;
  if (x + w < clipRect[0] || y + h < clipRect[1] || x > clipRect[2] || y > clipRect[3]) return;
  const int v = ReserveQuad(this, true);
  if (v < 0) return;
  const float x0 = x + quadDecal[0], y0 = y + quadDecal[1];
  const float cx[4] = {x0, x0 + w, x0 + w, x0};
  float cy[4] = {y0, y0, y0 + h, y0 + h};
  Orient(this, cy, &t1, &t2);
  const float first[4] = {r1, g1, b1, a1};
  const float second[4] = {r2, g2, b2, a2};
  // Left to right: corners 0 and 3 take the first colour; top to bottom: corners 0 and 1.
  const float* const colour[4] = {first, horizontal ? second : first, second, horizontal ? first : second};
  PutQuad(this, v, cx, cy, QuadDepth(), colour, s1, t1, s2, t2);
  Commit(this);
}

void C3DAPIBASE::QuadTaper(float x, float y, float shift, float w, float h, float s1, float t1, float s2, float t2,
                           float r, float g, float b, float a) {
  if (!drawOn) return;
  if (x + w < clipRect[0] + shift || y + h < clipRect[1] || x > clipRect[2] || y > clipRect[3]) return;
  const int v = ReserveQuad(this, false);
  if (v < 0) return;
  const float x0 = x + quadDecal[0], y0 = y + quadDecal[1];
  const float cx[4] = {x0 + shift, x0 + shift + w, x0 + w, x0};
  float cy[4] = {y0, y0, y0 + h, y0 + h};
  Orient(this, cy, &t1, &t2);
  const float rgba[4] = {r, g, b, a};
  const float* const colour[4] = {rgba, rgba, rgba, rgba};
  PutQuad(this, v, cx, cy, kTaperDepth, colour, s1, t1, s2, t2);
  Commit(this);
}

void C3DAPIBASE::QuadRot(float x, float y, float hw, float hh, float angle, float s1, float t1, float s2, float t2,
                         float r, float g, float b, float a) {
  if (!drawOn) return;
  const int v = ReserveQuad(this, false);
  if (v < 0) return;
  const float radians = angle * 0.017453294f;
  const float c = cosf(radians), s = sinf(radians);
  const float x0 = x + quadDecal[0], y0 = y + quadDecal[1];
  const float cx[4] = {x0 - c * hw - s * hh, x0 + c * hw - s * hh, x0 + c * hw + s * hh, x0 - c * hw + s * hh};
  float cy[4] = {y0 + s * hw - c * hh, y0 - s * hw - c * hh, y0 - s * hw + c * hh, y0 + s * hw + c * hh};
  Orient(this, cy, &t1, &t2);
  const float rgba[4] = {r, g, b, a};
  const float* const colour[4] = {rgba, rgba, rgba, rgba};
  PutQuad(this, v, cx, cy, QuadDepth(), colour, s1, t1, s2, t2);
  Commit(this);
}

void C3DAPIBASE::SetQuadDecals(float x, float y) {
  quadDecal[0] = x;
  quadDecal[1] = y;
}

void C3DAPIBASE::Quad2(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float p1, float q1,
                       float p2, float q2, float r, float g, float b, float a) {
  if (!drawOn || quad2.vertex_capacity < 4) return;
  const float x0 = x + quadDecal[0] - screen.m[12], y0 = y + quadDecal[1] - screen.m[13];
  const float corner[4][2] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
  const float u[4] = {s1, s2, s2, s1}, v[4] = {t1, t1, t2, t2};
  const float u2[4] = {p1, p2, p2, p1}, v2[4] = {q1, q1, q2, q2};
  for (int k = 0; k < 4; ++k) {
    quad2.SetVertex(k, corner[k][0], corner[k][1], kTaperDepth);
    quad2.SetColor(k, r, g, b, a);
    quad2.SetTexCoo(k, u[k], v[k]);
    quad2.SetTexCoo2(k, u2[k], v2[k]);
  }
  quad2.UnlockVertices();

  // Drawn at once; the pending quads wait.
  const unsigned char keptBatch = drawingBatch;
  drawingBatch = 1;
  CVertexBuffer* keptBuffer = vertexBuffer;
  CVertexBuffer* keptEffect = effect;
  effect_hll_quad2.setTexture("Tex", textures[0]);
  effect_hll_quad2.setTexture("Tex2", textures[1]);
  effect_hll_quad2.setMatrix("PROJ", proj2D);
  effect = &effect_hll_quad2;
  vertexBuffer = lod && quad2.lod_buffer ? quad2.lod_buffer : &quad2;
  DrawVertexBuffer();
  vertexBuffer = keptBuffer;
  effect = keptEffect;
  drawingBatch = keptBatch;
  quad2.LockVertices();
}

// ---------------------------------------------------------------------------
// Lines.

void C3DAPIBASE::Line(float x1, float y1, float x2, float y2, float r, float g, float b) {
  Line(x1, y1, x2, y2, r, g, b, 1.0f);
}

void C3DAPIBASE::Line(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  if (!drawOn) return;
  const float c[4] = {r, g, b, a};
  Add2DLine(this, x1 + lineDecal[0], y1 + lineDecal[1], kLineDepth, x2 + lineDecal[0], y2 + lineDecal[1],
            kLineDepth, c, c);
}

void C3DAPIBASE::Line(float x1, float y1, float x2, float y2, float r1, float g1, float b1, float r2, float g2,
                      float b2) {
  if (!drawOn) return;
  const float c0[4] = {r1, g1, b1, 1.0f}, c1[4] = {r2, g2, b2, 1.0f};
  Add2DLine(this, x1, y1, kTwoColourLineDepth, x2, y2, kTwoColourLineDepth, c0, c1);
}

void C3DAPIBASE::Line(float x1, float y1, float z1, float, float x2, float y2, float z2, float, float r, float g,
                      float b) {
  if (!drawOn) return;
  const float c[4] = {r, g, b, 1.0f};
  Add2DLine(this, x1, y1, z1, x2, y2, z2, c, c);
}

void C3DAPIBASE::Line2(const CVector& a, const CVector& b, float r, float g, float bl) {
  if (!drawOn) return;
  const CVector p = Project(a), q = Project(b);
  Line(p.x, p.y, q.x, q.y, r, g, bl, r, g, bl);
}

void C3DAPIBASE::Line(const CVector& a, const CVector& b, float r, float g, float bl) {
  Line(a, b, r, g, bl, r, g, bl);
}

void C3DAPIBASE::Line(const CVector& a, const CVector& b, float r1, float g1, float b1, float r2, float g2,
                      float b2) {
  if (!drawOn) return;
  const float p[2][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}};
  const float c0[4] = {r1, g1, b1, 1.0f}, c1[4] = {r2, g2, b2, 1.0f};
  AddLine(this, lines3D, lines3DCount, p, c0, c1);
}
