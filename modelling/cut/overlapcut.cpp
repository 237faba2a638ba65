// Overlap trimming of one object by the faces of another.
#include "modelling/cut/overlapcut.h"

#include <limits.h>  // Required for: INT_MAX
#include <string.h>  // Required for: memset()

#include <algorithm>
#include <vector>

#include "mesh/booleans/boxtree.h"
#include "mesh/booleans/volumebsp.h"  // Required for: CalcFacesCollision()
#include "mesh/object/object3d.h"

namespace {

// The working object: growing copies of the vertex and face arrays.
struct OverlapWork {
  std::vector<CVertex> v;
  std::vector<CFace> f;
};

inline float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool CornersIn(const CFace& f, int n) {
  return f.v0 >= 0 && f.v0 < n && f.v1 >= 0 && f.v1 < n && f.v2 >= 0 && f.v2 < n;
}

// The plane of other's face: normal and offset.
bool FacePlane(CObject3D* other, int j, CVector* n, float* d) {
  if (!other || !other->Faces || !other->Vertices || j < 0 || j >= other->nFaces) return false;
  const CFace& g = other->Faces[j];
  if (!CornersIn(g, other->nVertices)) return false;
  *n = g.NormCalc;
  *d = Dot(*n, other->Vertices[g.v0].Calc);
  return true;
}

bool InOut(const OverlapWork& w, int c, const CVector& n, float d, float k) {
  const CFace& f = w.f[(size_t)c];
  const float e = k * SMALLF;
  const int corner[3] = {f.v0, f.v1, f.v2};
  for (int q = 0; q < 3; ++q)
    if (!(Dot(n, w.v[(size_t)corner[q]].Calc) - d > e)) return false;
  return true;
}

CVertex Between(const CVertex& a, const CVertex& b, float t) {
  CVertex r;
  memset(&r, 0, sizeof r);
  r.Stok = a.Stok + (b.Stok - a.Stok) * t;
  r.Calc = a.Calc + (b.Calc - a.Calc) * t;
  r.Map.x = a.Map.x + (b.Map.x - a.Map.x) * t;
  r.Map.y = a.Map.y + (b.Map.y - a.Map.y) * t;
  return r;
}

CFace Piece(const CFace& src, int a, int b, int c) {
  CFace r = src;
  r.Init(a, b, c);
  r.v[0] = r.v[1] = r.v[2] = nullptr;
  r.tag = 1;
  r.f01 = r.f12 = r.f20 = -1;
  r.tag2 = 0;
  r.tag3 = 0;
  r.coef = 0.0f;
  r.Center.Init(0.0f, 0.0f, 0.0f);
  r.mp0.x = r.mp0.y = r.mp1.x = r.mp1.y = r.mp2.x = r.mp2.y = 0.0f;
  return r;
}

// Cuts face c of w along the plane (n, d); false when the arrays cannot grow.
bool Cut(OverlapWork& w, int c, const CVector& n, float d, float k) {
  const int corner[3] = {w.f[(size_t)c].v0, w.f[(size_t)c].v1, w.f[(size_t)c].v2};
  float s[3];
  const float e = k * SMALLF;
  int m = 0;
  for (int q = 0; q < 3; ++q) {
    CVertex& v = w.v[(size_t)corner[q]];
    s[q] = Dot(n, v.Calc) - d;
    v.coef = s[q];
    if (s[q] > e) ++m;
  }
  if (m != 1 && m != 2) return true;
  const float sigma = m == 1 ? 1.0f : -1.0f;
  int p = -1;
  for (int q = 0; q < 3 && p < 0; ++q)
    if (sigma * s[q] >= sigma * e) p = q;
  if (p < 0) return true;
  if (w.v.size() + 2 > (size_t)INT_MAX || w.f.size() + 3 > (size_t)INT_MAX) return false;
  const int q = (p + 1) % 3, r = (p + 2) % 3;
  const float d1 = s[p] - s[q], d2 = s[p] - s[r];
  const float t1 = d1 != 0.0f ? s[p] / d1 : 0.0f;
  const float t2 = d2 != 0.0f ? s[p] / d2 : 0.0f;
  const int P = corner[p], Q = corner[q], S = corner[r];
  const int n1 = (int)w.v.size(), n2 = n1 + 1;
  const CVertex a = w.v[(size_t)P], b = w.v[(size_t)Q], cs = w.v[(size_t)S];
  w.v.push_back(Between(a, b, t1));
  w.v.push_back(Between(a, cs, t2));
  const CFace src = w.f[(size_t)c];
  w.f[(size_t)c].tag = 0;
  w.f.push_back(Piece(src, P, n1, n2));
  w.f.push_back(Piece(src, n2, n1, Q));
  w.f.push_back(Piece(src, n2, Q, S));
  return true;
}

void LoadWork(OverlapWork& w, const CObject3D* o, size_t roomV, size_t roomF) {
  w.v.reserve(roomV);
  w.f.reserve(roomF);
  w.v.assign(o->Vertices, o->Vertices + o->nVertices);
  w.f.assign(o->Faces, o->Faces + o->nFaces);
}

// A new object holding the working arrays, face pointers set.
CObject3D* WorkObject(const OverlapWork& w) {
  CObject3D* o = new CObject3D;
  o->Init2((int)w.v.size(), (int)w.f.size(), 0);
  if (!w.v.empty()) memcpy(o->Vertices, w.v.data(), w.v.size() * sizeof(CVertex));
  if (!w.f.empty()) memcpy(o->Faces, w.f.data(), w.f.size() * sizeof(CFace));
  o->SetFaces();
  return o;
}

bool Usable(const CObject3D* o) {
  return o && o->nVertices >= 0 && o->nFaces >= 0 && (o->nVertices == 0 || o->Vertices) &&
         (o->nFaces == 0 || o->Faces) && AllFaceCornersValid(*o);
}

}  // namespace

void TBoxObj(CFace* f, CVector* min, CVector* max) {
  min->Init(10000.0f, 10000.0f, 10000.0f);
  max->Init(-10000.0f, -10000.0f, -10000.0f);
  for (int q = 0; q < 3; ++q) {
    if (!f->v[q]) continue;
    const CVector& p = f->v[q]->Calc;
    if (p.x < min->x) min->x = p.x;
    if (p.y < min->y) min->y = p.y;
    if (p.z < min->z) min->z = p.z;
    if (p.x > max->x) max->x = p.x;
    if (p.y > max->y) max->y = p.y;
    if (p.z > max->z) max->z = p.z;
  }
}

bool TBoxBox(CVector& aMin, CVector& aMax, CVector& bMin, CVector& bMax) {
  if (bMin.x > aMax.x || bMax.x < aMin.x) return false;
  if (bMin.y > aMax.y || bMax.y < aMin.y) return false;
  if (bMin.z > aMax.z || bMax.z < aMin.z) return false;
  return true;
}

int NbCountFacesTag(CObject3D* obj, int tag) {
  if (!obj || !obj->Faces) return 0;
  int n = 0;
  for (int i = 0; i < obj->nFaces; ++i)
    if (obj->Faces[i].tag == tag) ++n;
  return n;
}

bool InOutFaceObject(CObject3D* w, int face, CObject3D* other, int otherFace, float k) {
  CVector n;
  float d;
  if (!w || !w->Faces || !w->Vertices || face < 0 || face >= w->nFaces) return false;
  if (!CornersIn(w->Faces[face], w->nVertices) || !FacePlane(other, otherFace, &n, &d)) return false;
  const CFace& f = w->Faces[face];
  const float e = k * SMALLF;
  const int corner[3] = {f.v0, f.v1, f.v2};
  for (int q = 0; q < 3; ++q)
    if (!(Dot(n, w->Vertices[corner[q]].Calc) - d > e)) return false;
  return true;
}

void CutFaceObject(CObject3D* w, int face, CObject3D* other, int otherFace, float k) {
  CVector n;
  float d;
  if (!w || !w->Faces || !w->Vertices || face < 0 || face >= w->nFaces) return;
  if (!CornersIn(w->Faces[face], w->nVertices) || !FacePlane(other, otherFace, &n, &d)) return;
  OverlapWork work;
  LoadWork(work, w, (size_t)w->nVertices + 2, (size_t)w->nFaces + 3);
  const size_t nf = work.f.size();
  if (!Cut(work, face, n, d, k)) return;
  if (work.f.size() == nf) {
    // No piece: only the corners' distances change.
    for (int q = 0; q < 3; ++q) {
      const int c = q == 0 ? w->Faces[face].v0 : q == 1 ? w->Faces[face].v1 : w->Faces[face].v2;
      w->Vertices[c].coef = work.v[(size_t)c].coef;
    }
    return;
  }
  CVertex* v = new CVertex[work.v.size()]();
  CFace* f = new CFace[work.f.size()]();
  memcpy(v, work.v.data(), work.v.size() * sizeof(CVertex));
  memcpy(f, work.f.data(), work.f.size() * sizeof(CFace));
  ReplaceArrays(w, v, (int)work.v.size(), f, (int)work.f.size());
  w->SetFaces();
}

CObject3D* TreatmentFacesOverlap(CObject3D* a, CObject3D* b) {
  if (!Usable(a) || !Usable(b)) return nullptr;
  a->Calculate();
  b->Calculate();
  const int nA = a->nFaces;
  OverlapWork w;
  LoadWork(w, a, (size_t)a->nVertices * 2 + 64, (size_t)a->nFaces * 2 + 64);

  b->SetFaces();
  b->SetF012();
  const int nB = b->nFaces;
  std::vector<CVector> bMin((size_t)nB), bMax((size_t)nB);
  std::vector<CVector> bN((size_t)nB);
  std::vector<float> bD((size_t)nB);
  std::vector<char> cuts((size_t)nB);
  for (int j = 0; j < nB; ++j) {
    CFace& g = b->Faces[j];
    TBoxObj(&g, &bMin[(size_t)j], &bMax[(size_t)j]);
    bN[(size_t)j] = g.NormCalc;
    bD[(size_t)j] = Dot(g.NormCalc, b->Vertices[g.v0].Calc);
    cuts[(size_t)j] = g.f01 != -1 && g.f12 != -1 && g.f20 != -1;
  }
  // The cutting faces by their boxes; the border faces are left out.
  std::vector<CBox> boxes((size_t)nB);
  for (int j = 0; j < nB; ++j) {
    CBox& x = boxes[(size_t)j];
    const CVector& lo = bMin[(size_t)j];
    const CVector& hi = bMax[(size_t)j];
    x.lo[0] = lo.x, x.lo[1] = lo.y, x.lo[2] = lo.z;
    x.hi[0] = hi.x, x.hi[1] = hi.y, x.hi[2] = hi.z;
    if (!cuts[(size_t)j]) x.lo[0] = 1.0f, x.hi[0] = -1.0f;
  }
  CBoxTree tree;
  tree.Build(std::move(boxes));

  std::vector<int> cand;
  bool room = true;
  for (int i = 0; i < nA && room; ++i) {
    CFace& fi = w.f[(size_t)i];
    fi.tag = 1;
    fi.v[0] = &w.v[(size_t)fi.v0];
    fi.v[1] = &w.v[(size_t)fi.v1];
    fi.v[2] = &w.v[(size_t)fi.v2];
    CVector mn, mx;
    TBoxObj(&fi, &mn, &mx);
    cand.clear();
    const float lo[3] = {mn.x, mn.y, mn.z}, hi[3] = {mx.x, mx.y, mx.z};
    tree.Query(lo, hi, [&](int j) {
      if (CalcFacesCollision(&w.f[(size_t)i], &b->Faces[j])) cand.push_back(j);
    });
    if (cand.empty()) continue;
    std::sort(cand.begin(), cand.end());  // in face order
    const int first = (int)w.f.size();
    for (const int j : cand) {
      const CVector& n = bN[(size_t)j];
      const float d = bD[(size_t)j];
      if (w.f[(size_t)i].tag != 0 && !(room = Cut(w, i, n, d, -1.0f))) break;
      const int end = (int)w.f.size();
      for (int k = first; k < end && room; ++k)
        if (w.f[(size_t)k].tag != 0) room = Cut(w, k, n, d, -1.0f);
      if (!room) break;
    }
    for (int k = first, end = (int)w.f.size(); k < end; ++k) {
      if (w.f[(size_t)k].tag == 0) continue;
      bool front = false;
      for (size_t c = 0; c < cand.size() && !front; ++c)
        front = InOut(w, k, bN[(size_t)cand[c]], bD[(size_t)cand[c]], -1.0f);
      w.f[(size_t)k].tag = front ? 1 : 0;
    }
  }

  CObject3D* work = WorkObject(w);
  CObject3D* result = work->DuplicateSelected2(1);
  if (!result) return work;
  DeleteObject(work);
  result->SetFaces();
  result->CalculateNormals(-1);
  result->Modified = 1;
  CopyObjectValues(result, a);
  return result;
}
