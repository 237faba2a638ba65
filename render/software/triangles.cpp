// Scan-line triangles: vertices ordered from the top and snapped to whole pixels, back
// faces dropped, the triangle split at its middle vertex and walked row by row into spans.
#include <emmintrin.h>  // Required for: the four-lane edges
#include <math.h>       // Required for: fabsf()

#include "render/software/spanfill.h"

namespace {

// Beyond this a vertex cannot be snapped to an int safely.
const float kMaxCoord = 16777216.0f;

struct Vtx {
  float x, y, z, u, v;
};

// An edge walked downward: x, depth and texture coordinates with their per-row steps,
// four lanes at once.
struct Edge {
  __m128 q, d;

  void Start(const Vtx& from, const Vtx& to, int fromY, int toY) {
    q = _mm_setr_ps(from.x, from.z, from.u, from.v);
    d = _mm_sub_ps(_mm_setr_ps(to.x, to.z, to.u, to.v), q);
    int dy = toY - fromY;
    if (dy >= 1) d = _mm_div_ps(d, _mm_set1_ps((float)dy));
  }
  void Advance(int rows) { q = _mm_add_ps(q, _mm_mul_ps(_mm_set1_ps((float)rows), d)); }
  void Step() { q = _mm_add_ps(q, d); }
  float X() const { return _mm_cvtss_f32(q); }
};

// Lanes 1 to 3 of a four-lane value.
inline float Z(__m128 q) { return _mm_cvtss_f32(_mm_shuffle_ps(q, q, 1)); }
inline float U(__m128 q) { return _mm_cvtss_f32(_mm_movehl_ps(q, q)); }
inline float V(__m128 q) { return _mm_cvtss_f32(_mm_shuffle_ps(q, q, 3)); }

bool Usable(const Vtx& p) {
  return fabsf(p.x) <= kMaxCoord && fabsf(p.y) <= kMaxCoord && p.z == p.z && fabsf(p.z) <= 3.4e38f;
}

enum Kind { kFlat, kFlatZ, kMapped };

}  // namespace

// The shared skeleton; kind and flags choose what each row's span carries.
template <Kind kind, int flags>
static void DrawTriangle(CSoftwareRenderer& r, Vtx a, Vtx b, Vtx c, int colour) {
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
  const __m128 nearFar = _mm_setr_ps(rNear, rNear, 0.0f, 0.0f);
  const __m128 spans = _mm_set1_ps(span);
  auto drawRow = [&](int row, const Edge& left, const Edge& right) {
    int x0 = (int)left.X();
    int x1 = (int)(right.X() + 0.5f);
    float lz = Z(left.q);
    if (kind == kFlat) {
      softspan::FillSpan(r, row, x0, x1, colour, lz, lz, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
      return;
    }
    float rz = Z(right.q);
    if (kind == kFlatZ && (!(lz > 0.0f) || !(rz > 0.0f))) return;
    // Both ends' depth weights at once.
    __m128 w = _mm_div_ps(_mm_sub_ps(_mm_div_ps(_mm_set1_ps(1.0f), _mm_setr_ps(lz, rz, 1.0f, 1.0f)), nearFar), spans);
    float lw = _mm_cvtss_f32(w), rw = Z(w);
    if (kind == kMapped)
      softspan::FillSpan(r, row, x0, x1, colour, lz, rz, lw, rw, U(left.q), V(left.q), U(right.q), V(right.q), flags);
    else
      softspan::FillSpan(r, row, x0, x1, colour, lz, rz, lw, rw, 0.0f, 0.0f, 0.0f, 0.0f, flags);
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
  {
    // The triangle's rows are far apart in the surface: ask for all of them at once.
    const int ax = (int)A.x, bx = (int)B.x, cx = (int)C.x, last = r.Width - 1;
    int x0 = ax < bx ? ax : bx, x1 = ax > bx ? ax : bx;
    x0 = cx < x0 ? cx : x0, x1 = cx > x1 ? cx : x1;
    x0 = x0 < 0 ? 0 : x0 > last ? last : x0, x1 = x1 < 0 ? 0 : x1 > last ? last : x1;
    const int top = ay > 0 ? ay : 0, end = bottomY < height ? bottomY : height;
    for (int y = top; y < end && r.Width > 0; y++) {
      _mm_prefetch((const char*)(r.Target + (size_t)y * r.Width + x0), _MM_HINT_T0);
      _mm_prefetch((const char*)(r.Target + (size_t)y * r.Width + x1), _MM_HINT_T0);
    }
  }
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
  DrawTriangle<kFlat, 0>(*this, va, vb, vc, colour);
}

void CSoftwareRenderer::PrimitiveFlatZ(CVector& a, CVector& b, CVector& c, int colour) {
  Vtx va = {a.x, a.y, a.z, 0, 0}, vb = {b.x, b.y, b.z, 0, 0}, vc = {c.x, c.y, c.z, 0, 0};
  DrawTriangle<kFlatZ, SR_DEPTH>(*this, va, vb, vc, colour);
}

template <int flags>
static void Mapped(CSoftwareRenderer& r, CVector& a, CVector& b, CVector& c, CVector2& ta, CVector2& tb,
                   CVector2& tc, int colour) {
  Vtx va = {a.x, a.y, a.z, ta.x, ta.y}, vb = {b.x, b.y, b.z, tb.x, tb.y}, vc = {c.x, c.y, c.z, tc.x, tc.y};
  DrawTriangle<kMapped, flags>(r, va, vb, vc, colour);
}

void CSoftwareRenderer::PrimitiveFlatMapping(CVector& a, CVector& b, CVector& c, CVector2& ta, CVector2& tb,
                                             CVector2& tc, int colour) {
  Mapped<SR_MAPPING | SR_DEPTH | SR_ALPHAMASK>(*this, a, b, c, ta, tb, tc, colour);
}

void CSoftwareRenderer::PrimitiveFlatMappingRGB(CVector& a, CVector& b, CVector& c, CVector2& ta, CVector2& tb,
                                                CVector2& tc, int colour) {
  Mapped<SR_MAPPING | SR_DEPTH>(*this, a, b, c, ta, tb, tc, colour);
}

void CSoftwareRenderer::PrimitiveFlatMappingRGBBlend(CVector& a, CVector& b, CVector& c, CVector2& ta,
                                                     CVector2& tb, CVector2& tc, int colour) {
  Mapped<SR_MAPPING | SR_DEPTH | SR_AVERAGE>(*this, a, b, c, ta, tb, tc, colour);
}
