// The brush's region filters and the stamping depth. Faces whose corners do not
// index the vertex array are left alone.
#include "editor/tools/brushfilters.h"

#include <math.h>  // Required for: fabsf()

#include <cmath>  // Required for: std::isfinite

#include <algorithm>  // Required for: std::stable_sort
#include <utility>
#include <vector>

#include "foundation/matrix.h"         // Required for: CMatrix
#include "mesh/booleans/boxtree.h"     // Required for: CBoxTree
#include "mesh/object/object3d.h"

namespace {

enum { kBuckets = 16 };

bool HasFaces(const CObject3D* o) { return o && o->Faces && o->Vertices && o->nFaces > 0 && o->nVertices > 0; }

bool Valid(const CObject3D* o, const CFace& f) {
  return f.v0 >= 0 && f.v0 < o->nVertices && f.v1 >= 0 && f.v1 < o->nVertices && f.v2 >= 0 && f.v2 < o->nVertices;
}

CVector WorldCentre(const CObject3D* o, const CFace& f) {
  const CVertex* V = o->Vertices;
  return (V[f.v0].Calc + V[f.v1].Calc + V[f.v2].Calc) / 3.0f;
}

CVector LocalCentre(const CObject3D* o, const CFace& f) {
  const CVertex* V = o->Vertices;
  return (V[f.v0].Stok + V[f.v1].Stok + V[f.v2].Stok) / 3.0f;
}

// The segment test of face j on corners taken from its indices (its cached
// corner pointers may be stale).
bool Crosses(CObject3D* o, CVector& a, CVector& b, int j) {
  CFace f = o->Faces[j];
  f.v[0] = &o->Vertices[f.v0];
  f.v[1] = &o->Vertices[f.v1];
  f.v[2] = &o->Vertices[f.v2];
  return o->IntersectFace(a, b, &f);
}

// The box of a face's world corners, grown a little so that a hit the segment
// test accepts at an edge is never outside it.
CBox FaceBox(const CObject3D* o, const CFace& f) {
  const CVertex* V = o->Vertices;
  const CVector* p[3] = {&V[f.v0].Calc, &V[f.v1].Calc, &V[f.v2].Calc};
  CBox b;
  for (int k = 0; k < 3; k++) {
    const float c[3] = {p[0]->x, p[1]->x, p[2]->x};
    const float d[3] = {p[0]->y, p[1]->y, p[2]->y};
    const float e[3] = {p[0]->z, p[1]->z, p[2]->z};
    const float* s = k == 0 ? c : k == 1 ? d : e;
    float lo = std::min(s[0], std::min(s[1], s[2])), hi = std::max(s[0], std::max(s[1], s[2]));
    const float pad = 1e-4f * (hi - lo) + 1e-5f * (1.0f + std::max(fabsf(lo), fabsf(hi)));
    b.lo[k] = lo - pad;
    b.hi[k] = hi + pad;
  }
  return b;
}

bool Finite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Two unit vectors across a direction and the direction itself, in double:
// coordinates across and along a segment direction.
struct Frame {
  double u[3], w[3], a[3], length;
  explicit Frame(const CVector& d) {
    length = sqrt((double)d.x * d.x + (double)d.y * d.y + (double)d.z * d.z);
    a[0] = d.x / length, a[1] = d.y / length, a[2] = d.z / length;
    // The coordinate axis least along a, crossed with it.
    const int k = fabs(a[0]) <= fabs(a[1]) && fabs(a[0]) <= fabs(a[2]) ? 0 : fabs(a[1]) <= fabs(a[2]) ? 1 : 2;
    double e[3] = {0, 0, 0};
    e[k] = 1;
    u[0] = a[1] * e[2] - a[2] * e[1], u[1] = a[2] * e[0] - a[0] * e[2], u[2] = a[0] * e[1] - a[1] * e[0];
    const double n = sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    u[0] /= n, u[1] /= n, u[2] /= n;
    w[0] = a[1] * u[2] - a[2] * u[1], w[1] = a[2] * u[0] - a[0] * u[2], w[2] = a[0] * u[1] - a[1] * u[0];
  }
  void Project(const CVector& p, double out[3]) const {
    out[0] = u[0] * p.x + u[1] * p.y + u[2] * p.z;
    out[1] = w[0] * p.x + w[1] * p.y + w[2] * p.z;
    out[2] = a[0] * p.x + a[1] * p.y + a[2] * p.z;
  }
  // Whether the face's extent, grown a little, meets [lo, hi] in these coordinates.
  bool Meets(const CObject3D* o, const CFace& f, const double lo[3], const double hi[3]) const {
    const CVertex* V = o->Vertices;
    double p[3][3];
    Project(V[f.v0].Calc, p[0]);
    Project(V[f.v1].Calc, p[1]);
    Project(V[f.v2].Calc, p[2]);
    double size = 1.0;
    for (const int v : {f.v0, f.v1, f.v2})
      size = std::max(size, (double)std::max(fabsf(V[v].Calc.x), std::max(fabsf(V[v].Calc.y), fabsf(V[v].Calc.z))));
    const double pad = 1e-4 * size;
    for (int k = 0; k < 3; k++) {
      const double l = std::min(p[0][k], std::min(p[1][k], p[2][k])), h = std::max(p[0][k], std::max(p[1][k], p[2][k]));
      if (!(l - pad <= hi[k] && h + pad >= lo[k])) return false;
    }
    return true;
  }
};

}  // namespace

void SingleOccurent(CObject3D* obj, CVector& /*ignored*/, CVector& axis, float /*unused*/) {
  if (!HasFaces(obj)) return;
  CFace* F = obj->Faces;
  const int nf = obj->nFaces;
  const CVector along = axis * 100.0f;
  std::vector<int> touched;
  for (int i = 0; i < nf; i++)
    if (F[i].tag == 0 && Valid(obj, F[i])) touched.push_back(i);
  if (Finite(along) && !touched.empty()) {
    // Only faces within the prism that the segments sweep can be crossed: the
    // box of the touched centres across the axis, from the lowest centre to
    // 100 past the highest along it. Those of them untouched at the start go
    // into a box tree; faces that become untouched on the way are tested one
    // by one after it.
    Frame frame(along);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300}, reach = 0;
    for (int i : touched) {
      const CVector c = WorldCentre(obj, F[i]);
      if (!Finite(c)) continue;  // its segment crosses nothing
      double p[3];
      frame.Project(c, p);
      for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
      reach = std::max(reach, (double)std::max(fabsf(c.x), std::max(fabsf(c.y), fabsf(c.z))));
    }
    hi[2] += frame.length;
    const double pad = 1e-4 * (1.0 + reach + frame.length);
    for (int k = 0; k < 3; k++) lo[k] -= pad, hi[k] += pad;
    std::vector<int> items;
    std::vector<CBox> boxes;
    for (int j = 0; j < nf; j++) {
      if (F[j].tag == 0 || !Valid(obj, F[j]) || !frame.Meets(obj, F[j], lo, hi)) continue;
      items.push_back(j);
      boxes.push_back(FaceBox(obj, F[j]));
    }
    CBoxTree tree;
    tree.Build(std::move(boxes));
    std::vector<std::pair<int, CBox>> later;
    for (int i : touched) {
      CVector c = WorldCentre(obj, F[i]);
      if (!Finite(c)) continue;
      CVector start = c + along;
      int count = 0;
      const double o[3] = {c.x, c.y, c.z}, d[3] = {along.x, along.y, along.z};
      tree.Ray(o, d, [&](int item) {
        if (Crosses(obj, start, c, items[(size_t)item])) count++;
      });
      if (!later.empty()) {
        float slo[3], shi[3];
        for (int k = 0; k < 3; k++) {
          const float a = (&start.x)[k], b = (&c.x)[k];
          slo[k] = std::min(a, b);
          shi[k] = std::max(a, b);
        }
        for (const std::pair<int, CBox>& h : later)
          if (CBoxTree::Meets(h.second, slo, shi) && Crosses(obj, start, c, h.first)) count++;
      }
      if (count > 2) {
        F[i].tag = 1;
        later.push_back({i, FaceBox(obj, F[i])});
      }
    }
  }
  for (int v = 0; v < obj->nVertices; v++) obj->Vertices[v].tag = 0;
  for (int j = 0; j < nf; j++) {
    if (F[j].tag == 0 || !Valid(obj, F[j])) continue;
    obj->Vertices[F[j].v0].tag = obj->Vertices[F[j].v1].tag = obj->Vertices[F[j].v2].tag = 1;
  }
}

void DissociateFacesSpheres(CObject3D* obj, int face, float /*unused*/) {
  if (!HasFaces(obj) || face < 0 || face >= obj->nFaces || !Valid(obj, obj->Faces[face])) return;
  CFace* F = obj->Faces;
  const int nf = obj->nFaces;
  const CVector given = LocalCentre(obj, F[face]);

  struct Sphere {
    CVector c;
    float r, e;
    int face;
  };
  std::vector<Sphere> s;
  for (int j = 0; j < nf; j++) {
    if (F[j].tag != 0 || !Valid(obj, F[j])) continue;
    const CVector c = LocalCentre(obj, F[j]);
    s.push_back(Sphere{c, (c - obj->Vertices[F[j].v0].Stok).Norme(), (c - given).Norme2(), j});
  }
  // By height; a centre that is not a number goes last.
  std::stable_sort(s.begin(), s.end(), [](const Sphere& a, const Sphere& b) {
    const bool na = !(a.c.y == a.c.y), nb = !(b.c.y == b.c.y);
    if (na || nb) return !na && nb;
    return a.c.y < b.c.y;
  });
  const int n = (int)s.size();
  int numbered = n;
  while (numbered > 0 && !(s[(size_t)numbered - 1].c.y == s[(size_t)numbered - 1].c.y)) numbered--;
  const float low = numbered ? s[0].c.y : 0.0f, high = numbered ? s[(size_t)numbered - 1].c.y : 0.0f;
  const float span = high - low + 2.0f * SMALLF2;
  auto bucket = [&](float y) {
    const float b = (y - low + SMALLF2) * kBuckets / span;
    if (!(b >= 0.0f)) return 0;
    return b > kBuckets - 1 ? kBuckets - 1 : (int)b;
  };
  int first[kBuckets], last[kBuckets];
  for (int b = 0; b < kBuckets; b++) first[b] = 100000, last[b] = -100000;
  for (int p = 0; p < n; p++) {
    const int b = bucket(s[(size_t)p].c.y);
    first[b] = std::min(first[b], p);
    last[b] = std::max(last[b], p);
  }

  // Flood: 1 reached, 2 reached in this pass. A face reached in an earlier pass
  // finds nothing new in a later one, so each pass starts from the faces the
  // pass before reached.
  std::vector<float> ys((size_t)numbered);
  float largest = 0.0f;
  for (int p = 0; p < numbered; p++) {
    ys[(size_t)p] = s[(size_t)p].c.y;
    if (s[(size_t)p].r > largest) largest = s[(size_t)p].r;
  }
  std::vector<unsigned char> mark((size_t)nf, 0);
  mark[(size_t)face] = 1;
  std::vector<int> front, next;
  for (int p = 0; p < n; p++)
    if (s[(size_t)p].face == face) front.push_back(p);
  while (!front.empty()) {
    next.clear();
    for (int p : front) {
      const Sphere& j = s[(size_t)p];
      const int b = bucket(j.c.y);
      const float kw = j.e * 32.0f / span + 1.0f;
      const int k = kw < 64.0f ? (int)kw : 64;  // past every bucket, also for what is not a number
      const int from = b - k < 0 ? 0 : first[b - k];
      const int to = b + k > kBuckets - 1 ? n - 1 : last[b + k];
      if (from > to || !(j.c.y == j.c.y)) continue;
      // Spheres farther apart in height than both radii cannot overlap: the
      // window is narrowed to the heights within reach.
      const float reach = (j.r + largest) * 1.0001f + fabsf(j.c.y) * 1e-6f + 1e-30f;
      const int below = (int)(std::lower_bound(ys.begin(), ys.end(), j.c.y - reach) - ys.begin());
      const int above = (int)(std::upper_bound(ys.begin(), ys.end(), j.c.y + reach) - ys.begin()) - 1;
      for (int q = std::max(std::max(from, 0), below); q <= to && q <= above && q < n; q++) {
        const Sphere& c = s[(size_t)q];
        if (mark[(size_t)c.face] != 0 || !(c.e > j.e) || !((j.c - c.c).Norme() < j.r + c.r)) continue;
        mark[(size_t)c.face] = 2;
        next.push_back(q);
      }
    }
    for (int q : next) mark[(size_t)s[(size_t)q].face] = 1;
    std::sort(next.begin(), next.end());
    front.swap(next);
  }

  std::vector<unsigned char> keep((size_t)obj->nVertices, 0);
  for (int j = 0; j < nf; j++) {
    if (!Valid(obj, F[j])) continue;
    if (F[j].tag != 0 || mark[(size_t)j] != 0) {
      keep[(size_t)F[j].v0] = keep[(size_t)F[j].v1] = keep[(size_t)F[j].v2] = 1;
    } else {
      F[j].tag = 1;
    }
  }
  for (int v = 0; v < obj->nVertices; v++)
    if (!keep[(size_t)v]) obj->Vertices[v].tag = 1;
}

void aaDissociateFacesSpheres(CObject3D* obj, int face, float radius) {
  if (!HasFaces(obj) || face < 0 || face >= obj->nFaces || !Valid(obj, obj->Faces[face])) return;
  CFace* F = obj->Faces;
  const CVertex* V = obj->Vertices;
  const int nf = obj->nFaces;
  for (int j = 0; j < nf; j++)
    if (Valid(obj, F[j])) F[j].Center = LocalCentre(obj, F[j]);
  const CVector given = F[face].Center;
  CVector n{0, 0, 0};
  for (int j = 0; j < nf; j++) {
    const CFace& f = F[j];
    if (!Valid(obj, f) || V[f.v0].tag != 0 || V[f.v1].tag != 0 || V[f.v2].tag != 0) continue;
    if ((f.Center - given).Norme() < 0.6f * radius) n += f.Norm;
  }
  n.Normalise();
  // The first face in ascending order of its normal along n (the earliest of equals).
  int lowest = -1;
  float least = 0.0f;
  for (int j = 0; j < nf; j++) {
    if (!Valid(obj, F[j])) continue;
    const float d = F[j].Norm.dot(n);
    if (lowest < 0 || d < least) lowest = j, least = d;
  }
  if (lowest < 0) return;
  const float q = F[lowest].Center.dot(n);
  for (int v = 0; v < obj->nVertices; v++)
    if (obj->Vertices[v].Stok.dot(n) - q > 0.0f) obj->Vertices[v].tag = 0;
}

float GetDistanceReplicateMax(CVector point, CObject3D* replicate, CVector position, CVector direction,
                              CVector rotation, CVector scaling) {
  if (!HasFaces(replicate)) return 0.0f;
  CMatrix M, R;
  M.Id();
  M.Scaling(scaling);
  M.RotationDegre(rotation);
  M.Translation(position);
  R.Id();
  R.RotationDegre(rotation);
  for (int v = 0; v < replicate->nVertices; v++) {
    CVertex& p = replicate->Vertices[v];
    p.Calc = p.Stok * M;
    p.NormCalc = p.Norm * R;
  }
  for (int j = 0; j < replicate->nFaces; j++) replicate->Faces[j].NormCalc = replicate->Faces[j].Norm * R;
  CVector a = point - direction * 100.0f, b = point + direction * 100.0f;
  float farthest = -10000.0f;
  bool hit = false;
  for (int j = 0; j < replicate->nFaces; j++) {
    if (!Valid(replicate, replicate->Faces[j]) || !Crosses(replicate, a, b, j)) continue;
    const float d = (replicate->HitPoint - a).Norme();
    if (d > farthest) farthest = d;
    hit = true;
  }
  return hit ? farthest : 0.0f;
}
