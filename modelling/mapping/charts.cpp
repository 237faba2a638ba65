// Chart projections: the flat test, the oriented box of a chart, its planar
// and cylindrical projections, the upright planar form and two small helpers.
#include "modelling/mapping/charts.h"

#include <math.h>  // Required for: atanf(), fabsf(), sqrtf()

#include <vector>  // Required for: std::vector

#include "foundation/jacobi.h"  // Required for: Jacobi()
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB

namespace chart_proj {

const float kPi = 3.14159265f;
const float kTwoPi = 6.2831853f;
const float kInvTwoPi = 0.15915494f;
const float kRing = 1.8006326f;  // 4 sqrt(2) / pi
const float kMargin = 0.001f;    // SMALLF2

struct Box {
  CVector centre;
  CVector axis[3];
  float e[3];
};

bool Sound(const CObject3D* obj) { return obj && AllFaceCornersValid(*obj); }

int Corner(const CFace& f, int k) { return k == 0 ? f.v0 : k == 1 ? f.v1 : f.v2; }

CVector2& Pair(CFace& f, int k) { return k == 0 ? f.mp0 : k == 1 ? f.mp1 : f.mp2; }

std::vector<int> ChartList(const CObject3D* obj, int chart) {
  std::vector<int> faces;
  for (int i = 0; i < obj->nFaces; ++i)
    if (obj->Faces[i].tag == chart) faces.push_back(i);
  return faces;
}

// (t - lo + m) / (hi - lo + 2m): the range less a margin on both sides.
float Margined(float t, float lo, float hi) { return (t - lo + kMargin) / (hi - lo + 2 * kMargin); }

// (t - lo) / (hi - lo), the low end 0 when the range is empty.
float Unit(float t, float lo, float hi) { return hi > lo ? (t - lo) / (hi - lo) : 0.0f; }

Box FromPob(const CPOB& p) {
  Box b;
  b.centre = p.centre;
  for (int k = 0; k < 3; ++k) b.axis[k] = p.axis[k], b.e[k] = p.extentMax[k];
  return b;
}

// The oriented box of the listed faces, computed as the box builder does for
// the faces of one tag (principal axes of the corners, symmetric extents).
Box FitList(const CObject3D* obj, const int* faces, int count) {
  Box b;
  b.axis[0] = CVector{1, 0, 0};
  b.axis[1] = CVector{0, 1, 0};
  b.axis[2] = CVector{0, 0, 1};
  b.centre = CVector{0, 0, 0};
  b.e[0] = b.e[1] = b.e[2] = 0;
  if (count <= 0) return b;
  double sum[3] = {0, 0, 0};
  for (int j = 0; j < count; ++j) {
    const CFace& t = obj->Faces[faces[j]];
    for (int k = 0; k < 3; ++k) {
      const CVector& p = obj->Vertices[Corner(t, k)].Stok;
      sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
    }
  }
  const double n = 3.0 * count;
  const CVector m{(float)(sum[0] / n), (float)(sum[1] / n), (float)(sum[2] / n)};
  double cov[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int j = 0; j < count; ++j) {
    const CFace& t = obj->Faces[faces[j]];
    for (int k = 0; k < 3; ++k) {
      const CVector d = obj->Vertices[Corner(t, k)].Stok - m;
      const float p[3] = {d.x, d.y, d.z};
      for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) cov[r][c] += (double)p[c] * p[r];
    }
  }
  CMatrix C;
  C.Id();
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) C.m[4 * r + c] = (float)(cov[r][c] / n);
  const CMatrix V = Jacobi(C);
  for (int k = 0; k < 3; k++) {
    b.axis[k] = V.row(k);
    b.axis[k].Normalise();
  }
  const float bound = 10000.0f;
  float hi[3] = {-bound, -bound, -bound}, lo[3] = {bound, bound, bound};
  for (int j = 0; j < count; ++j) {
    const CFace& t = obj->Faces[faces[j]];
    for (int c = 0; c < 3; ++c) {
      const CVector d = obj->Vertices[Corner(t, c)].Stok - m;
      for (int k = 0; k < 3; k++) {
        const float s = b.axis[k].dot(d);
        if (s > hi[k]) hi[k] = s;
        if (s < lo[k]) lo[k] = s;
      }
    }
  }
  b.centre = m;
  for (int k = 0; k < 3; k++) {
    b.centre += b.axis[k] * ((hi[k] + lo[k]) * 0.5f);
    b.e[k] = (hi[k] - lo[k]) * 0.5f;
  }
  return b;
}

// The box axis of the smallest (largest) extent, the later axis on a tie.
int Smallest(const Box& b) {
  int n = 0;
  for (int k = 1; k < 3; ++k)
    if (b.e[k] <= b.e[n]) n = k;
  return n;
}

int Largest(const Box& b) {
  int n = 0;
  for (int k = 1; k < 3; ++k)
    if (b.e[k] >= b.e[n]) n = k;
  return n;
}

// The two extents across axis n, in the order the scale pair takes them.
void Across(const Box& b, int n, float* a, float* c) {
  if (n == 0)
    *a = b.e[1], *c = b.e[2];
  else if (n == 1)
    *a = b.e[0], *c = b.e[2];
  else
    *a = b.e[1], *c = b.e[0];
}

// The inverse of the frame whose rows are U, N and W across N.
CMatrix FrameInverse(const CVector& N) {
  CVector U, W;
  U.Base(N, 0);
  W.Base(N, 1);
  CMatrix M;
  M.Id();
  const CVector rows[3] = {U, N, W};
  for (int r = 0; r < 3; ++r) M.m[4 * r] = rows[r].x, M.m[4 * r + 1] = rows[r].y, M.m[4 * r + 2] = rows[r].z;
  return M.Inverse4x4();
}

float Angle(float x, float z) {
  if (z > 0) {
    float a = atanf(x / z);
    if (a < 0) a += kTwoPi;
    return a;
  }
  if (z == 0) return x > 0 ? kPi * 0.5f : kPi * 1.5f;
  return kPi - atanf(x / -z);
}

void Cylindrical(CObject3D* obj, const int* faces, int count, const CMatrix& m) {
  float lo = 1000.0f, hi = -1000.0f;
  for (int j = 0; j < count; ++j) {
    CFace& f = obj->Faces[faces[j]];
    float u[3];
    for (int k = 0; k < 3; ++k) {
      const CVector q = obj->Vertices[Corner(f, k)].Stok * m;
      u[k] = Angle(q.x, q.z) * kInvTwoPi;
    }
    if (fabsf(u[0] - u[1]) > 0.9f || fabsf(u[1] - u[2]) > 0.9f || fabsf(u[2] - u[0]) > 0.9f)
      for (int k = 0; k < 3; ++k)
        if (u[k] < 0.15f) u[k] += 1.0f;
    for (int k = 0; k < 3; ++k) {
      Pair(f, k).u = u[k];
      if (u[k] < lo) lo = u[k];
      if (u[k] > hi) hi = u[k];
    }
  }
  for (int j = 0; j < count; ++j) {
    CFace& f = obj->Faces[faces[j]];
    for (int k = 0; k < 3; ++k) Pair(f, k).u = Unit(Pair(f, k).u, lo, hi);
  }
}

// Corner pairs from the coordinates along U (first) and along W or N (second)
// of the chart's positions about the box centre, margined into the unit square.
void Planar(CObject3D* obj, const int* faces, int count, const Box& b, const CMatrix& minv, bool alongN) {
  float smin = 10000.0f, smax = -10000.0f, tmin = 10000.0f, tmax = -10000.0f;
  for (int j = 0; j < count; ++j) {
    const CFace& f = obj->Faces[faces[j]];
    for (int k = 0; k < 3; ++k) {
      const CVector q = (obj->Vertices[Corner(f, k)].Stok - b.centre) * minv;
      const float t = alongN ? q.y : q.z;
      if (q.x < smin) smin = q.x;
      if (q.x > smax) smax = q.x;
      if (t < tmin) tmin = t;
      if (t > tmax) tmax = t;
    }
  }
  for (int j = 0; j < count; ++j) {
    CFace& f = obj->Faces[faces[j]];
    for (int k = 0; k < 3; ++k) {
      const CVector q = (obj->Vertices[Corner(f, k)].Stok - b.centre) * minv;
      Pair(f, k).Init(Margined(q.x, smin, smax), Margined(alongN ? q.y : q.z, tmin, tmax));
    }
  }
}

int Flat(const CObject3D* obj, const int* faces, int count) {
  CVector lo{100000.0f, 100000.0f, 100000.0f}, hi{-100000.0f, -100000.0f, -100000.0f};
  for (int j = 0; j < count; ++j) {
    const CFace& f = obj->Faces[faces[j]];
    const CVector c = (obj->Vertices[f.v0].Stok + obj->Vertices[f.v1].Stok + obj->Vertices[f.v2].Stok) / 3.0f;
    GrowBox(&lo, &hi, c);
  }
  const float thr = 0.05f * obj->Radius;
  return hi.x - lo.x < thr || hi.y - lo.y < thr || hi.z - lo.z < thr ? 1 : 0;
}

void Oriented(CObject3D* obj, const int* faces, int count, const Box& b, bool planar, float* sU, float* sV) {
  const float R = obj->Radius, k = 4 * R;
  int n = Smallest(b);
  float a, c;
  Across(b, n, &a, &c);
  float su, sv;
  if (planar) {
    su = k / a, sv = k / c;
  } else {
    su = kRing * R / sqrtf(a * a + c * c), sv = k / b.e[n];
    bool steep = false;
    for (int j = 0; j < count && !steep; ++j) steep = fabsf(obj->Faces[faces[j]].Norm.dot(b.axis[n])) > 0.8f;
    if (steep) {
      n = Largest(b);
      Across(b, n, &a, &c);
      su = k / b.e[n], sv = kRing * R / sqrtf(a * a + c * c);
    }
  }
  *sU = su, *sV = sv;
  const CVector N = b.axis[n];
  const CMatrix minv = FrameInverse(N);
  if (planar) {
    Planar(obj, faces, count, b, minv, false);
    return;
  }
  float dmin = 10000000.0f, dmax = -10000000.0f;
  for (int j = 0; j < count; ++j) {
    const CFace& f = obj->Faces[faces[j]];
    for (int q = 0; q < 3; ++q) {
      const float d = (obj->Vertices[Corner(f, q)].Stok - b.centre).dot(N);
      if (d < dmin) dmin = d;
      if (d > dmax) dmax = d;
    }
  }
  Cylindrical(obj, faces, count, minv);
  for (int j = 0; j < count; ++j) {
    CFace& f = obj->Faces[faces[j]];
    for (int q = 0; q < 3; ++q) Pair(f, q).v = Unit((obj->Vertices[Corner(f, q)].Stok - b.centre).dot(N), dmin, dmax);
  }
}

void Upright(CObject3D* obj, const int* faces, int count, const Box& b, bool apply) {
  if (!apply) return;
  const CVector N = b.axis[Largest(b)];
  const CMatrix minv = FrameInverse(N);
  Planar(obj, faces, count, b, minv, true);
  double g[3] = {0, 0, 0};
  for (int j = 0; j < count; ++j) {
    const CFace& f = obj->Faces[faces[j]];
    for (int k = 0; k < 3; ++k) {
      const CVector& p = obj->Vertices[Corner(f, k)].Stok;
      g[0] += p.x, g[1] += p.y, g[2] += p.z;
    }
  }
  const double n = count > 0 ? 3.0 * count : 1.0;
  const CVector G{(float)(g[0] / n), (float)(g[1] / n), (float)(g[2] / n)};
  int c = 0;
  for (int i = 0; i < 4; ++i) {
    CMatrix r;
    r.Id();
    r.RotationAngleVecteurDegre(N, 90.0f * i);
    bool pass = true;
    for (int j = 0; j < count && pass; ++j) {
      CFace& f = obj->Faces[faces[j]];
      for (int k = 0; k < 3 && pass; ++k)
        if (Pair(f, k).v > 0.8f) pass = ((obj->Vertices[Corner(f, k)].Stok - G) * r).y >= 0;
    }
    if (pass) c = i;
  }
  for (int j = 0; j < count; ++j) {
    CFace& f = obj->Faces[faces[j]];
    for (int k = 0; k < 3; ++k) rotateMap(Pair(f, k), c);
  }
}

// The chart's box from the builder (which marks the chart's corners in the
// vertex tags); false when it gives none.
bool TagBox(CObject3D* obj, int chart, Box* b) {
  CPOBGenerator generator;
  CPOB* p = generator.POBFrom2(obj, chart, 0);
  if (!p) return false;
  *b = FromPob(*p);
  obj->Physic.FreePob(p);
  return true;
}

}  // namespace chart_proj

int IsPlanarTag(CObject3D* obj, int chart) {
  if (!chart_proj::Sound(obj)) return 0;
  const std::vector<int> faces = chart_proj::ChartList(obj, chart);
  return chart_proj::Flat(obj, faces.data(), (int)faces.size());
}

void CylindricalMapping(CObject3D* obj, int chart, CMatrix m) {
  if (!chart_proj::Sound(obj)) return;
  const std::vector<int> faces = chart_proj::ChartList(obj, chart);
  chart_proj::Cylindrical(obj, faces.data(), (int)faces.size(), m);
}

void OrientedMappingTag(CObject3D* obj, int chart, bool planar, float* sU, float* sV) {
  *sU = *sV = 0.0f;
  chart_proj::Box b;
  if (!chart_proj::Sound(obj) || !chart_proj::TagBox(obj, chart, &b)) return;
  const std::vector<int> faces = chart_proj::ChartList(obj, chart);
  chart_proj::Oriented(obj, faces.data(), (int)faces.size(), b, planar, sU, sV);
}

void OrientedMappingTagUp(CObject3D* obj, int chart, bool apply) {
  chart_proj::Box b;
  if (!chart_proj::Sound(obj) || !chart_proj::TagBox(obj, chart, &b)) return;
  const std::vector<int> faces = chart_proj::ChartList(obj, chart);
  chart_proj::Upright(obj, faces.data(), (int)faces.size(), b, apply);
}

int IsPlanarFaces(CObject3D* obj, const int* faces, int count) { return chart_proj::Flat(obj, faces, count); }

void OrientedMappingFaces(CObject3D* obj, const int* faces, int count, bool planar, float* sU, float* sV) {
  chart_proj::Oriented(obj, faces, count, chart_proj::FitList(obj, faces, count), planar, sU, sV);
}

void OrientedMappingUpFaces(CObject3D* obj, const int* faces, int count, bool apply) {
  if (!apply) return;
  chart_proj::Upright(obj, faces, count, chart_proj::FitList(obj, faces, count), apply);
}

CVector Upie(CVector& v) { return v.y <= 0 ? v : -v; }

CVector2 rotateMap(CVector2& uv, int c) {
  for (long long i = 0; i <= c; ++i) uv.Init(1.0f - uv.v, uv.u);  // 64 bits: c may be INT_MAX
  return uv;
}
