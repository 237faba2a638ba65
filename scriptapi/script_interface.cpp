// The 2D triangle batch and the thick lines and circles drawn with it.
#include "scriptapi/script_interface.h"

#include <math.h>  // Required for: sqrtf(), cosf(), sinf()

#include "render/api.h"              // Required for: Render
#include "render/builtin_effects.h"  // Required for: effect_hll_quads_alphatest
#include "render/vertexbuffer.h"

namespace {

enum { DEPTH = 1, BLEND = 6, WHITE = 1023, BATCH_FORMAT = 67108999, CIRCLE_STEPS = 64 };
const float kCircleStep = 0.09817477f;  // 2 pi / 64

CVertexBuffer& Batch() { return Render.triangleBatch; }

// The angle of circle point k; point 64 is point 0, so the figure closes exactly.
float Angle(int k) { return k == CIRCLE_STEPS ? 0.0f : (float)k * kCircleStep; }

void StatesOn(bool white) {
  Render.SetParams(DEPTH, 0);
  Render.SetParams(BLEND, 1);
  if (white) Render.SetTexture(WHITE);
}
void StatesOff() {
  Render.SetParams(BLEND, 0);
  Render.SetParams(DEPTH, 0);
}

// The corners of a line: A, B at P1 and C, D at P2, left and right of the direction u.
struct LineCorners {
  float ux, uy, ax, ay, bx, by, cx, cy, dx, dy;
};
LineCorners Corners(float x1, float y1, float x2, float y2, float r1, float r2) {
  LineCorners c;
  float ux = x2 - x1, uy = y2 - y1;
  const float length = sqrtf(ux * ux + uy * uy);
  if (length > 0) {
    ux /= length;
    uy /= length;
  } else {
    ux = 1;  // ends that coincide: any direction rounds them alike
    uy = 0;
  }
  const float nx = -uy, ny = ux;
  c.ux = ux, c.uy = uy;
  c.ax = x1 + r1 * nx, c.ay = y1 + r1 * ny, c.bx = x1 - r1 * nx, c.by = y1 - r1 * ny;
  c.cx = x2 + r2 * nx, c.cy = y2 + r2 * ny, c.dx = x2 - r2 * nx, c.dy = y2 - r2 * ny;
  return c;
}

// Texture coordinates of A, B, C, D: along the line, or across it.
const float kAlong[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
const float kAcross[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

void TexturedBody(float x1, float y1, float x2, float y2, float r1, float r2, float r, float g, float b, float a,
                  const float (&t)[4][2]) {
  StatesOn(false);
  if (InitTriMC()) {
    const LineCorners c = Corners(x1, y1, x2, y2, r1, r2);
    TriMC(c.ax, c.ay, c.dx, c.dy, c.cx, c.cy, t[0][0], t[0][1], t[3][0], t[3][1], t[2][0], t[2][1], r, g, b, a);
    TriMC(c.ax, c.ay, c.bx, c.by, c.dx, c.dy, t[0][0], t[0][1], t[1][0], t[1][1], t[3][0], t[3][1], r, g, b, a);
    DoTriMC();
  }
  StatesOff();
}

void TexturedExtended(float x1, float y1, float x2, float y2, float radius, float r, float g, float b, float a,
                      const float (&t)[4][2]) {
  StatesOn(false);
  const LineCorners c = Corners(x1, y1, x2, y2, radius, radius);
  const float ex = radius * c.ux, ey = radius * c.uy;
  const float ax = c.ax - ex, ay = c.ay - ey, bx = c.bx - ex, by = c.by - ey;
  const float cx = c.cx + ex, cy = c.cy + ey, dx = c.dx + ex, dy = c.dy + ey;
  Render.TriMC(ax, ay, dx, dy, cx, cy, t[0][0], t[0][1], t[3][0], t[3][1], t[2][0], t[2][1], r, g, b, a);
  Render.TriMC(ax, ay, bx, by, dx, dy, t[0][0], t[0][1], t[1][0], t[1][1], t[3][0], t[3][1], r, g, b, a);
  StatesOff();
}

}  // namespace

bool InitTriMC() {
  CVertexBuffer& vb = Batch();
  if (vb.positions && vb.indices) return true;
  // The batch belongs to the interface and is made once video set-up made its own buffers.
  if (!Render.immediateQuad.positions) return false;
  vb.format = BATCH_FORMAT;
  vb.Init(3 * TRIMC_MAX_TRIANGLES, 3 * TRIMC_MAX_TRIANGLES);
  if (!vb.positions || !vb.indices) return false;
  vb.LockIndices();
  for (int i = 0; i < TRIMC_MAX_TRIANGLES; ++i) vb.SetIndices(i, 3 * i, 3 * i + 1, 3 * i + 2);
  vb.UnlockIndices();
  vb.LockVertices();
  vb.vertex_count = vb.index_count = 0;
  return true;
}

void TriMC(float x1, float y1, float x2, float y2, float x3, float y3, float s1, float t1, float s2, float t2, float s3,
           float t3, float r, float g, float b, float a) {
  if (!InitTriMC()) return;
  CVertexBuffer& vb = Batch();
  if (vb.vertex_count + 3 > vb.vertex_capacity) DoTriMC();
  const float ox = Render.screen.m[12], oy = Render.screen.m[13];
  const float x[3] = {x1, x2, x3}, y[3] = {y1, y2, y3}, s[3] = {s1, s2, s3}, t[3] = {t1, t2, t3};
  const int v = vb.vertex_count;
  for (int k = 0; k < 3; ++k) {
    vb.SetVertex(v + k, x[k] - ox, y[k] - oy, 0.5f);
    vb.SetColor(v + k, r, g, b, a);
    vb.SetTexCoo(v + k, s[k], t[k]);
  }
  vb.vertex_count += 3;
  vb.index_count += 3;
}

void DoTriMC() {
  CVertexBuffer& vb = Batch();
  if (!vb.positions) return;
  vb.UnlockVertices();
  if (Render.drawOn && vb.vertex_count > 0) {
    const unsigned char keptBatch = Render.drawingBatch;
    Render.drawingBatch = 1;
    CVertexBuffer* keptBuffer = Render.vertexBuffer;
    CVertexBuffer* keptEffect = Render.effect;
    CVertexBuffer* fx = &effect_hll_quads_alphatest;
    fx->setTexture("Tex", Render.textures[0]);
    fx->setFloat("ALPHA", Render.alphaRef);
    fx->setMatrix("PROJ", Render.proj2D);
    Render.SetEffect(fx);
    Render.SetVertexBuffer(&vb);
    Render.DrawVertexBuffer();
    Render.vertexBuffer = keptBuffer;
    Render.effect = keptEffect;
    Render.drawingBatch = keptBatch;
  }
  vb.LockVertices();
  vb.vertex_count = vb.index_count = 0;
}

int StrokeCapSlices(float r1, float r2) {
  const float wide = r1 > r2 ? r1 : r2;
  if (wide != wide) return 4;  // NaN
  const float n = wide * 0.125f + 4;
  // Two body triangles and two caps of n slices fill the batch at 2047.
  if (n >= (float)((TRIMC_MAX_TRIANGLES - 2) / 2)) return (TRIMC_MAX_TRIANGLES - 2) / 2;
  return n > 0 ? (int)n : 0;
}

void Drawlinestuff(float x1, float y1, float x2, float y2, float r1, float r2, float r, float g, float b, float a) {
  StatesOn(true);
  if (InitTriMC()) {
    const LineCorners c = Corners(x1, y1, x2, y2, r1, r2);
    TriMC(c.ax, c.ay, c.dx, c.dy, c.cx, c.cy, 0, 0, 0, 0, 0, 0, r, g, b, a);
    TriMC(c.ax, c.ay, c.bx, c.by, c.dx, c.dy, 0, 0, 0, 0, 0, 0, r, g, b, a);
    const int n = StrokeCapSlices(r1, r2);
    const float step = 3.14159265f / (float)(n > 0 ? n : 1);
    for (int k = 0; k < n; ++k) {
      const float t0 = (float)k * step - 1.5707963f, t1 = (float)(k + 1) * step - 1.5707963f;
      // Rot(theta) u for the two edges of slice k.
      const float px = c.ux * cosf(t0) - c.uy * sinf(t0), py = c.ux * sinf(t0) + c.uy * cosf(t0);
      const float qx = c.ux * cosf(t1) - c.uy * sinf(t1), qy = c.ux * sinf(t1) + c.uy * cosf(t1);
      TriMC(x2, y2, x2 + r2 * px, y2 + r2 * py, x2 + r2 * qx, y2 + r2 * qy, 0, 0, 0, 0, 0, 0, r, g, b, a);
      TriMC(x1, y1, x1 - r1 * px, y1 - r1 * py, x1 - r1 * qx, y1 - r1 * qy, 0, 0, 0, 0, 0, 0, r, g, b, a);
    }
    DoTriMC();
  }
  StatesOff();
}

void Drawlinestufftex(float x1, float y1, float x2, float y2, float r1, float r2, float r, float g, float b, float a) {
  TexturedBody(x1, y1, x2, y2, r1, r2, r, g, b, a, kAlong);
}

void Drawlinestufftex2(float x1, float y1, float x2, float y2, float r1, float r2, float r, float g, float b, float a) {
  TexturedBody(x1, y1, x2, y2, r1, r2, r, g, b, a, kAcross);
}

void DrawlinestufftexR(float x1, float y1, float x2, float y2, float r1, float, float r, float g, float b, float a) {
  TexturedExtended(x1, y1, x2, y2, r1, r, g, b, a, kAlong);
}

void Drawlinestufftex2R(float x1, float y1, float x2, float y2, float r1, float, float r, float g, float b, float a) {
  TexturedExtended(x1, y1, x2, y2, r1, r, g, b, a, kAcross);
}

void DrawCircleOutline(float x, float y, float radius, float r, float g, float b) {
  StatesOn(true);
  for (int k = 0; k < CIRCLE_STEPS; ++k) {
    const float a0 = Angle(k), a1 = Angle(k + 1);
    Render.Line(x + radius * cosf(a0), y + radius * sinf(a0), x + radius * cosf(a1), y + radius * sinf(a1), r, g, b);
  }
  StatesOff();
}

void DrawCircleFilled(float x, float y, float radius, float r, float g, float b, float a) {
  StatesOn(true);
  if (InitTriMC()) {
    for (int k = 0; k < CIRCLE_STEPS; ++k) {
      const float a0 = Angle(k), a1 = Angle(k + 1);
      TriMC(x + radius * cosf(a0), y + radius * sinf(a0), x + radius * cosf(a1), y + radius * sinf(a1), x, y, 0, 0, 0,
            0, 0, 0, r, g, b, a);
    }
    DoTriMC();
  }
  StatesOff();
}
