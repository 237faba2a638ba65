// The depth raster: rows scanned from the lowest vertex up, spans half-open on
// the right, one float addition per pixel. Integer row and column arithmetic is
// 64-bit on coordinates clamped to +-2^28, so no product can overflow.
#include "modelling/raster/depth.h"

#include <stddef.h>  // Required for: size_t

#include "foundation/vector.h"

namespace {

const long long kLimit = 1LL << 28;
// Pixels left of the buffer are stepped over by repeated addition, as the
// drawn ones are, up to this many; beyond it the depth is taken in one product.
const long long kSteppedLimit = 4096;

struct RasterPoint {
  long long x, y;
  float z;
};

// Truncation toward zero of a clamped coordinate; false for a NaN.
bool ToRaster(float v, long long* out) {
  if (v != v) return false;
  if (v >= (float)kLimit)
    *out = kLimit;
  else if (v <= -(float)kLimit)
    *out = -kLimit;
  else
    *out = (long long)v;
  return true;
}

// The vertex of smallest row first (c, then b, then a on ties), the other two
// in the cyclic order of the arguments. False when a column or row is NaN.
bool Order(const CVector& a, const CVector& b, const CVector& c, RasterPoint* p, RasterPoint* q,
           RasterPoint* r) {
  const CVector *P, *Q, *R;
  if (c.y <= a.y && c.y <= b.y) {
    P = &c, Q = &a, R = &b;
  } else if (b.y <= a.y && b.y <= c.y) {
    P = &b, Q = &c, R = &a;
  } else {
    P = &a, Q = &b, R = &c;
  }
  if (!ToRaster(P->x, &p->x) || !ToRaster(P->y, &p->y) || !ToRaster(Q->x, &q->x) ||
      !ToRaster(Q->y, &q->y) || !ToRaster(R->x, &r->x) || !ToRaster(R->y, &r->y))
    return false;
  p->z = P->z, q->z = Q->z, r->z = R->z;
  return true;
}

long long Cross(const RasterPoint& p, const RasterPoint& q, const RasterPoint& r) {
  return (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
}

bool Culled(const RasterPoint& p, const RasterPoint& q, const RasterPoint& r, float cull) {
  return f_abs(cull) > SMALLF && (float)Cross(p, q, r) * cull > 0.0f;
}

// An edge going up the rows (from.y < to.y).
struct Edge {
  long long x0, y0, dx, dy;
  float z0, dz, inv;

  Edge(const RasterPoint& from, const RasterPoint& to)
      : x0(from.x), y0(from.y), dx(to.x - from.x), dy(to.y - from.y), z0(from.z), dz(to.z - from.z),
        inv(1.0f / (float)(to.y - from.y)) {}
  long long X(long long y) const { return x0 + ((y - y0) * dx) / dy; }
  float Z(long long y) const { return z0 + (float)(y - y0) * dz * inv; }
};

struct Raster {
  float* buffer;
  long long size;
  int mode;
  long long hidden = 0, covered = 0;

  void Span(long long y, long long xa, float za, long long xb, float zb);
  void Part(long long from, long long to, const Edge& e1, const Edge& e2);
};

void Raster::Span(long long y, long long xa, float za, long long xb, float zb) {
  long long xL = xa, xR = xb;
  float zL = za, zR = zb;
  if (xb < xa) xL = xb, xR = xa, zL = zb, zR = za;
  const long long width = xR - xL;
  if (width <= 0) return;
  const float dz = (zR - zL) / (float)width;
  if (xL > size) xL = size;
  if (xR > size) xR = size;
  if (xR <= 0) return;
  float z = zL;
  if (xL < 0) {
    const long long skip = -xL;
    if (skip <= kSteppedLimit) {
      for (long long k = 0; k < skip; ++k) z += dz;
    } else {
      z = zL + dz * (float)skip;
    }
    xL = 0;
  }
  float* row = buffer + (size_t)y * (size_t)size;
  switch (mode) {
    case 0:
      for (long long x = xL; x < xR; ++x, z += dz)
        if (!(z >= row[x])) row[x] = z;
      break;
    case -1:
      for (long long x = xL; x < xR; ++x, z += dz)
        if (z > row[x]) row[x] = z;
      break;
    default:
      for (long long x = xL; x < xR; ++x, z += dz) {
        ++covered;
        if (z > row[x]) ++hidden;
      }
      break;
  }
}

// Rows [from, to) between two edges, those outside the buffer skipped.
void Raster::Part(long long from, long long to, const Edge& e1, const Edge& e2) {
  const long long y0 = from < 0 ? 0 : from;
  const long long y1 = to > size ? size : to;
  for (long long y = y0; y < y1; ++y) Span(y, e1.X(y), e1.Z(y), e2.X(y), e2.Z(y));
}

bool Verdict(int mode, long long hidden, long long covered) {
  switch (mode) {
    case 0:
    case -1:
      return true;
    case -2:
      return (double)hidden > 0.9 * (double)covered;
    case 2:
      return 0.97 * (double)covered >= (double)hidden;
    case 33:
      return hidden != covered;
    default:
      return hidden == covered;
  }
}

}  // namespace

bool TriZ(const CVector& a, const CVector& b, const CVector& c, float* buffer, int size, int mode,
          float cull) {
  RasterPoint p, q, r;
  if (!Order(a, b, c, &p, &q, &r)) return Verdict(mode, 0, 0);
  if (Culled(p, q, r, cull)) return true;
  if (!buffer || size < 1) return Verdict(mode, 0, 0);
  Raster raster{buffer, size, mode};
  if (q.y > r.y) {
    if (r.y > p.y) raster.Part(p.y, r.y, Edge(p, r), Edge(p, q));
    raster.Part(r.y, q.y, Edge(r, q), Edge(p, q));
  } else {
    if (q.y > p.y) raster.Part(p.y, q.y, Edge(p, q), Edge(p, r));
    if (r.y > q.y) raster.Part(q.y, r.y, Edge(q, r), Edge(p, r));
  }
  return Verdict(mode, raster.hidden, raster.covered);
}

bool TriZCull(const CVector& a, const CVector& b, const CVector& c, float cull) {
  RasterPoint p, q, r;
  if (!Order(a, b, c, &p, &q, &r)) return true;
  return !Culled(p, q, r, cull);
}
