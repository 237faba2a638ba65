// The brush's region filters and the stamping depth. Faces whose corners do not
// index the vertex array are left alone.
#include "editor/tools/brushfilters.h"

#include <math.h>  // Required for: fabsf()

#include <cmath>  // Required for: std::isfinite

#include <algorithm>  // Required for: std::stable_sort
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

}  // namespace

void SingleOccurent(CObject3D* obj, CVector& /*ignored*/, CVector& axis, float /*unused*/) {
  if (!HasFaces(obj)) return;
  CFace* F = obj->Faces;
  const int nf = obj->nFaces;
  const CVector along = axis * 100.0f;
  if (Finite(along)) {
    // The faces untouched at the start in a box tree; those that become
    // untouched on the way are tested one by one after it.
    std::vector<CBox> boxes((size_t)nf);
    for (int j = 0; j < nf; j++) {
      if (F[j].tag != 0 && Valid(obj, F[j])) {
        boxes[(size_t)j] = FaceBox(obj, F[j]);
      } else {
        boxes[(size_t)j] = CBox{{1, 1, 1}, {0, 0, 0}};  // left out of the tree
      }
    }
    CBoxTree tree;
    tree.Build(boxes);
    std::vector<int> later;
    for (int i = 0; i < nf; i++) {
      if (F[i].tag != 0 || !Valid(obj, F[i])) continue;
      CVector c = WorldCentre(obj, F[i]);
      CVector start = c + along;
      int count = 0;
      const double o[3] = {c.x, c.y, c.z}, d[3] = {along.x, along.y, along.z};
      tree.Ray(o, d, [&](int j) {
        if (j != i && Crosses(obj, start, c, j)) count++;
      });
      if (!later.empty()) {
        float lo[3], hi[3];
        for (int k = 0; k < 3; k++) {
          const float s = (&start.x)[k], e = (&c.x)[k];
          lo[k] = std::min(s, e);
          hi[k] = std::max(s, e);
        }
        for (int j : later)
          if (CBoxTree::Meets(boxes[(size_t)j], lo, hi) && Crosses(obj, start, c, j)) count++;
      }
      if (count > 2) {
        F[i].tag = 1;
        boxes[(size_t)i] = FaceBox(obj, F[i]);
        later.push_back(i);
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
      for (int q = std::max(from, 0); q <= to && q < n; q++) {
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
