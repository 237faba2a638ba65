// Scan-line triangles: vertices ordered from the top and snapped to whole pixels, back
// faces dropped, the triangle split at its middle vertex and walked row by row into spans.
#include <math.h>  // Required for: fabsf()

#include "render/software/softraster.h"

namespace {

// Beyond this a vertex cannot be snapped to an int safely.
const float kMaxCoord = 16777216.0f;

struct Vtx {
  float x, y, z, u, v;
};

// An edge walked downward: x, depth and texture coordinates with their per-row steps.
struct Edge {
  float q[4];
  float d[4];

  void Start(const Vtx& from, const Vtx& to, int fromY, int toY) {
    float f[4] = {from.x, from.z, from.u, from.v};
    float t[4] = {to.x, to.z, to.u, to.v};
    int dy = toY - fromY;
    for (int k = 0; k < 4; k++) {
      q[k] = f[k];
      d[k] = t[k] - f[k];
      if (dy >= 1) d[k] = d[k] / (float)dy;
    }
  }
  void Advance(int rows) {
    for (int k = 0; k < 4; k++) q[k] = q[k] + (float)rows * d[k];
  }
  void Step() {
    for (int k = 0; k < 4; k++) q[k] += d[k];
  }
};

bool Usable(const Vtx& p) {
  return fabsf(p.x) <= kMaxCoord && fabsf(p.y) <= kMaxCoord && p.z == p.z && fabsf(p.z) <= 3.4e38f;
}

enum Kind { kFlat, kFlatZ, kMapped };

}  // namespace

// The shared skeleton; kind and flags choose what each row's span carries.
static void DrawTriangle(CSoftwareRenderer& r, Vtx a, Vtx b, Vtx c, Kind kind, int flags, int colour) {
  if (!r.Target) return;
  if (!Usable(a) || !Usable(b) || !Usable(c)) return;

  // Rotate so that the top vertex comes first; rotation keeps the winding.
  Vtx A, B, C;
  if ((a.y < b.y ? a.y : b.y) <= c.y) {
    if (a.y > b.y) A = b, B = c, C = a;
    else A = a, B = b, C = c;
  } else {
    A = c, B = a, C = b;
  }
  int ay = (int)A.y, by = (int)B.y, cy = (int)C.y;
  A.x = (float)(int)A.x, B.x = (float)(int)B.x, C.x = (float)(int)C.x;
  A.y = (float)ay, B.y = (float)by, C.y = (float)cy;

  // Snapped coordinates stay below 2^25, so the products are exact in double.
  double cross = ((double)cy - ay) * ((double)B.x - A.x) - ((double)by - ay) * ((double)C.x - A.x);
  if (!(cross >= 0.0)) return;

  Edge longEdge, upper, lower;
  int my, bottomY;
  bool longOnRight;
  if (by > cy) {
    my = cy, bottomY = by;
    longEdge.Start(A, B, ay, by);
    upper.Start(A, C, ay, cy);
    lower.Start(C, B, cy, by);
    longOnRight = true;
  } else {
    if (cy == ay) return;  // every vertex on one row
    my = by, bottomY = cy;
    longEdge.Start(A, C, ay, cy);
    upper.Start(A, B, ay, by);
    lower.Start(B, C, by, cy);
    longOnRight = false;
  }

  const float rNear = 1.0f / r.ZNear;
  const float span = 1.0f / r.ZFar - rNear;
  CVector2 none;
  none.Init(0.0f, 0.0f);
  auto drawRow = [&](int row, const Edge& left, const Edge& right) {
    int x0 = (int)left.q[0];
    int x1 = (int)(right.q[0] + 0.5f);
    if (kind == kFlat) {
      r.Fill(row, x0, x1, colour, colour, left.q[1], left.q[1], 1.0f, 1.0f, none, none, none, none, none, none,
             0);
      return;
    }
    float lz = left.q[1], rz = right.q[1];
    if (kind == kFlatZ && (!(lz > 0.0f) || !(rz > 0.0f))) return;
    float lw = (1.0f / lz - rNear) / span;
    float rw = (1.0f / rz - rNear) / span;
    CVector2 luv, ruv;
    luv.Init(kind == kMapped ? left.q[2] : 0.0f, kind == kMapped ? left.q[3] : 0.0f);
    ruv.Init(kind == kMapped ? right.q[2] : 0.0f, kind == kMapped ? right.q[3] : 0.0f);
    r.Fill(row, x0, x1, colour, colour, lz, rz, lw, rw, luv, ruv, none, none, none, none, flags);
  };
  auto walk = [&](int row, int count, Edge& shortEdge) {
    for (; count > 0; count--, row++) {
      if (longOnRight) drawRow(row, shortEdge, longEdge);
      else drawRow(row, longEdge, shortEdge);
      shortEdge.Step();
      longEdge.Step();
    }
  };

  const int height = r.Height;
  if (ay < height) {
    if (my <= 0) {
      longEdge.Advance(my - ay);
    } else {
      int first = ay > 0 ? ay : 0;
      int count = my - ay;
      if (ay < 0) {
        upper.Advance(-ay);
        longEdge.Advance(-ay);
        count = my;
      }
      if (count > height - first) count = height - first;
      walk(first, count, upper);
    }
  }
  if (my < height && bottomY > 0) {
    int first = my > 0 ? my : 0;
    int count = bottomY - my;
    if (my < 0) {
      lower.Advance(-my);
      longEdge.Advance(-my);
      count = bottomY;
    }
    if (count > height - first) count = height - first;
    walk(first, count, lower);
  }
}

void CSoftwareRenderer::Flat(CVector2& a, CVector2& b, CVector2& c, int colour, float z) {
  // The depth rides in each vertex so that the rows carry it unchanged.
  Vtx va = {a.x, a.y, z, 0, 0}, vb = {b.x, b.y, z, 0, 0}, vc = {c.x, c.y, z, 0, 0};
  DrawTriangle(*this, va, vb, vc, kFlat, 0, colour);
}

void CSoftwareRenderer::PrimitiveFlatZ(CVector& a, CVector& b, CVector& c, int colour) {
  Vtx va = {a.x, a.y, a.z, 0, 0}, vb = {b.x, b.y, b.z, 0, 0}, vc = {c.x, c.y, c.z, 0, 0};
  DrawTriangle(*this, va, vb, vc, kFlatZ, SR_DEPTH, colour);
}

static void Mapped(CSoftwareRenderer& r, CVector& a, CVector& b, CVector& c, CVector2& ta, CVector2& tb,
                   CVector2& tc, int colour, int flags) {
  Vtx va = {a.x, a.y, a.z, ta.x, ta.y}, vb = {b.x, b.y, b.z, tb.x, tb.y}, vc = {c.x, c.y, c.z, tc.x, tc.y};
  DrawTriangle(r, va, vb, vc, kMapped, flags, colour);
}

void CSoftwareRenderer::PrimitiveFlatMapping(CVector& a, CVector& b, CVector& c, CVector2& ta, CVector2& tb,
                                             CVector2& tc, int colour) {
  Mapped(*this, a, b, c, ta, tb, tc, colour, SR_MAPPING | SR_DEPTH | SR_ALPHAMASK);
}

void CSoftwareRenderer::PrimitiveFlatMappingRGB(CVector& a, CVector& b, CVector& c, CVector2& ta, CVector2& tb,
                                                CVector2& tc, int colour) {
  Mapped(*this, a, b, c, ta, tb, tc, colour, SR_MAPPING | SR_DEPTH);
}

void CSoftwareRenderer::PrimitiveFlatMappingRGBBlend(CVector& a, CVector& b, CVector& c, CVector2& ta,
                                                     CVector2& tb, CVector2& tc, int colour) {
  Mapped(*this, a, b, c, ta, tb, tc, colour, SR_MAPPING | SR_DEPTH | SR_AVERAGE);
}
