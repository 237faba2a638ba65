// The crossing test and the uniformly normalised working copy.
#include "scriptapi/strokes/segments.h"

CVector RecgLines[RECG_SEGMENTS][2];
int NB = 0;
CVector ptIntersection = {0, 0, 0};

int segintersect(const CVector* a, const CVector* b, const CVector* c, const CVector* d) {
  const float e = SMALLF2;
  const float cdx = d->x - c->x, cdy = d->y - c->y;
  if (!(cdx * cdx + cdy * cdy > 0)) return 0;
  // f: the side of line a-b; g: the side of line c-d.
  const float fa = a->y - b->y, fb = b->x - a->x, f0 = fa * a->x + fb * a->y;
  const float fc = fa * c->x + fb * c->y - f0, fd = fa * d->x + fb * d->y - f0;
  if (!(fc * fd < 0)) return 0;
  const float t = fc / (fc - fd);
  if (t < e || t > 1 - e) return 0;
  const float ga = c->y - d->y, gb = d->x - c->x, g0 = ga * c->x + gb * c->y;
  const float gA = ga * a->x + gb * a->y - g0, gB = ga * b->x + gb * b->y - g0;
  if (!(gA * gB < 0)) return 0;
  const float s = gA / (gA - gB);
  if (s < e || s > 1 - e) return 0;
  ptIntersection.x = a->x + s * (b->x - a->x);
  ptIntersection.y = a->y + s * (b->y - a->y);
  return 1;
}

StrokeBox StrokeExtents(const CVector* starts, const CVector* ends, int n) {
  CVector lo = {10000, 10000, 0}, hi = {-10000, -10000, 0};
  for (int i = 0; i < n; ++i) {
    const CVector* p[2] = {&starts[i], &ends[i]};
    for (const CVector* q : p) {
      if (q->x < lo.x) lo.x = q->x;
      if (q->y < lo.y) lo.y = q->y;
      if (q->x > hi.x) hi.x = q->x;
      if (q->y > hi.y) hi.y = q->y;
    }
  }
  return StrokeBox{lo, CVector{hi.x - lo.x, hi.y - lo.y, 0}};
}

int CopyUniform(const CVector* starts, const CVector* ends, int n, StrokeBox* box, float* m) {
  if (n > RECG_SEGMENTS) n = RECG_SEGMENTS;
  if (n < 0) n = 0;
  *box = StrokeExtents(starts, ends, n);
  float scale = box->extent.x > box->extent.y ? box->extent.x : box->extent.y;
  if (!(scale != 0)) scale = 1;  // an extent of 0 counts as 1
  *m = scale;
  for (int i = 0; i < n; ++i) {
    const CVector* p[2] = {&starts[i], &ends[i]};
    for (int k = 0; k < 2; ++k)
      RecgLines[i][k] = CVector{(p[k]->x - box->smallest.x) / scale, (p[k]->y - box->smallest.y) / scale, p[k]->z};
  }
  return n;
}
