// The rough codes of a stroke and its principal axes.
#include "scriptapi/strokes/rough.h"

#include <math.h>

#include <vector>

#include "foundation/jacobi.h"
#include "scriptapi/strokes/segments.h"

namespace {

// The dot product of the unit directions of segments i and k of the working
// copy; NaN when either has no length, so that no comparison holds.
float Cosine(int i, int k) {
  const float ax = RecgLines[i][1].x - RecgLines[i][0].x, ay = RecgLines[i][1].y - RecgLines[i][0].y;
  const float bx = RecgLines[k][1].x - RecgLines[k][0].x, by = RecgLines[k][1].y - RecgLines[k][0].y;
  const float la = sqrtf(ax * ax + ay * ay), lb = sqrtf(bx * bx + by * by);
  if (!(la > 0) || !(lb > 0)) return NAN;
  return (ax / la) * (bx / lb) + (ay / la) * (by / lb);
}

float Distance2(const CVector& p, const CVector& q) {
  const float dx = p.x - q.x, dy = p.y - q.y;
  return dx * dx + dy * dy;
}

// The extremity bits of a point of the normalised stroke, w x h.
int PointBits(const CVector& p, float w, float h) {
  int bits = 0;
  if (p.y > 0.83f * h && p.x < 0.17f * w) bits |= 1;
  if (p.y < 0.17f * h && p.x < 0.17f * w) bits |= 2;
  if (p.y < 0.17f * h && p.x > 0.83f * w) bits |= 4;
  if (p.y > 0.83f * h && p.x > 0.83f * w) bits |= 8;
  if (p.x > 0.83f * w && p.y > 0.35f * h && p.y < 0.65f * h) bits |= 16;
  return bits;
}

// Segments crossing the probe a-b.
int ProbeCrossings(int n, const CVector& a, const CVector& b) {
  int count = 0;
  for (int i = 0; i < n; ++i) count += segintersect(&a, &b, &RecgLines[i][0], &RecgLines[i][1]);
  return count;
}

}  // namespace

void processpatternGrossomodo(const CVector* starts, const CVector* ends, int n, int* rough, int* probeCrossing,
                              int* extremity, int* turn) {
  *rough = *probeCrossing = *extremity = *turn = 0;
  if (n <= 0 || !starts || !ends) return;
  StrokeBox box;
  float m;
  n = CopyUniform(starts, ends, n, &box, &m);
  const float w = box.extent.x / m, h = box.extent.y / m;

  // Probe crossings.
  const int horizontal = ProbeCrossings(n, CVector{0, 0.8f * h, 0}, CVector{w, 0.8f * h, 0});
  const int vertical = ProbeCrossings(n, CVector{0.4f * w, 0, 0}, CVector{0.4f * w, h, 0});
  *probeCrossing = horizontal + 32 * vertical;

  // Turn-backs within a small region, and the heights they reach.
  bool flags[RECG_SEGMENTS] = {};
  int turnBacks = 0, high = 0, low = 0;
  for (int i = 1; i < n; ++i) {
    float x0 = fminf(RecgLines[i][0].x, RecgLines[i][1].x), x1 = fmaxf(RecgLines[i][0].x, RecgLines[i][1].x);
    float y0 = fminf(RecgLines[i][0].y, RecgLines[i][1].y), y1 = fmaxf(RecgLines[i][0].y, RecgLines[i][1].y);
    for (int k = i - 1; k >= 0; --k) {
      if (flags[k] || !(Distance2(RecgLines[k][1], RecgLines[k + 1][0]) < 0.3f)) break;
      for (int e = 0; e < 2; ++e) {
        x0 = fminf(x0, RecgLines[k][e].x), x1 = fmaxf(x1, RecgLines[k][e].x);
        y0 = fminf(y0, RecgLines[k][e].y), y1 = fmaxf(y1, RecgLines[k][e].y);
      }
      const float bw = x1 - x0, bh = y1 - y0;
      if ((bw > 0.05f || bh > 0.05f) && bw < 0.75f && bh < 0.75f && Cosine(i, k) < -0.7f) {
        for (int j = 0; j < i; ++j) flags[j] = true;
        for (int j = k; j < i; ++j)
          for (int e = 0; e < 2; ++e) {
            if (RecgLines[j][e].y > 0.7f * h) high = 1;
            if (RecgLines[j][e].y < 0.3f * h) low = 1;
          }
        ++turnBacks;
        break;
      }
    }
  }

  // Self-crossings at more than about 46 degrees, points closer than 0.05 counted once.
  std::vector<CVector> points;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      if (!segintersect(&RecgLines[i][0], &RecgLines[i][1], &RecgLines[j][0], &RecgLines[j][1])) continue;
      if (!(fabsf(Cosine(i, j)) < 0.7f)) continue;
      bool seen = false;
      for (const CVector& p : points) seen = seen || Distance2(p, ptIntersection) < 0.05f * 0.05f;
      if (!seen) points.push_back(ptIntersection);
    }
  *turn = 16 * turnBacks + (int)points.size();

  // Pen lifts and the extremity bits.
  int gaps = 0, bits = PointBits(RecgLines[0][0], w, h) | PointBits(RecgLines[n - 1][1], w, h);
  for (int s = 0; s + 1 < n; ++s)
    if (Distance2(RecgLines[s][1], RecgLines[s + 1][0]) > 0.05f * 0.05f) {
      ++gaps;
      bits |= PointBits(RecgLines[s + 1][0], w, h);
    }
  if (box.extent.x < 0.75f * box.extent.y) bits |= 32;
  *extremity = bits;
  *rough = 256 * low + 16 * high + gaps;
}

void Orientation2D(const CVector* starts, const CVector* ends, int n, CVector* axis1, CVector* axis2) {
  if (n < 1 || !starts || !ends) {
    *axis1 = CVector{1, 0, 0};
    *axis2 = CVector{0, 1, 0};
    return;
  }
  double c[3] = {0, 0, 0}, cov[3][3] = {};
  const double count = 2.0 * n;
  for (int i = 0; i < n; ++i) {
    const CVector* p[2] = {&starts[i], &ends[i]};
    for (const CVector* q : p) c[0] += q->x, c[1] += q->y, c[2] += q->z;
  }
  for (double& v : c) v /= count;
  for (int i = 0; i < n; ++i) {
    const CVector* p[2] = {&starts[i], &ends[i]};
    for (const CVector* q : p) {
      const double d[3] = {q->x - c[0], q->y - c[1], q->z - c[2]};
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) cov[r][k] += d[k] * d[r];
    }
  }
  CMatrix M;
  M.Id();
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) M.m[4 * r + k] = (float)(cov[r][k] / count);
  const CMatrix V = Jacobi(M);
  *axis1 = V.row(0);
  *axis2 = V.row(1);
  axis1->Normalise();
  axis2->Normalise();
}
