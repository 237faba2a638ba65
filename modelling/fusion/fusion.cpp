// The fusion merge's steps: segment and face crossing, border trimming,
// refinement, overlap measure, border cleaning and ear removal.
#include "modelling/fusion/fusion.h"

#include <math.h>  // Required for: fabs(), sqrt(), isfinite()

#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/booleans/boxtree.h"
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB, CPhysicObject::FreePob()
#include "modelling/weld/weld.h"       // Required for: ConvertLinear()

namespace {

// Counts, arrays and every face corner in range.
bool Usable(const CObject3D* o) { return o && AllFaceCornersValid(*o); }

bool Finite(const CVector& p) { return isfinite(p.x) && isfinite(p.y) && isfinite(p.z); }

float Axis(const CVector& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

// The neighbour across edge e (0: v0-v1, 1: v1-v2, 2: v2-v0), -1 when open or
// out of range.
int Across(const CObject3D* o, const CFace& f, int e) {
  const int n = e == 0 ? f.f01 : e == 1 ? f.f12 : f.f20;
  return n >= 0 && n < o->nFaces ? n : -1;
}

int Corner(const CFace& f, int k) { return k == 0 ? f.v0 : k == 1 ? f.v1 : f.v2; }

void SetCorner(CFace& f, int k, int v) { (k == 0 ? f.v0 : k == 1 ? f.v1 : f.v2) = v; }

// The margin that holds every point MeltIntersectFace can accept for a face
// around the face's box, or a negative value when the face's normal is too
// far from its corners' plane for such a bound (the face is then tested
// against every edge). Along the plane the accepted region is the triangle
// seen along the normal, so a normal within 0.8 degrees of the plane's keeps
// it within 0.0142 of the face's size of the box; slack covers rounding.
float FaceMargin(const CFace& f, const CVector* c, float slack) {
  const CVector &a = c[0], &b = c[1], &d = c[2];
  const double u[3] = {(double)d.x - a.x, (double)d.y - a.y, (double)d.z - a.z};
  const double v[3] = {(double)b.x - a.x, (double)b.y - a.y, (double)b.z - a.z};
  const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double m[3] = {f.NormCalc.x, f.NormCalc.y, f.NormCalc.z};
  const double lw = sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  const double lm = sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  if (!(lw > 0) || !(lm > 0)) return -1;
  const double cosine = fabs(w[0] * m[0] + w[1] * m[1] + w[2] * m[2]) / (lw * lm);
  if (!(cosine >= 0.9999)) return -1;
  double diag = 0;
  for (int k = 0; k < 3; ++k) {
    const double lo = fmin(fmin(Axis(a, k), Axis(b, k)), Axis(d, k));
    const double hi = fmax(fmax(Axis(a, k), Axis(b, k)), Axis(d, k));
    diag += (hi - lo) * (hi - lo);
  }
  return (float)(0.02 * sqrt(diag)) + slack;
}

// The crossing test of every face of x tagged val against every edge of y.
int CrossQuadratic(CObject3D* x, CObject3D* y, int val, int h, const std::vector<int>& faces) {
  int hits = 0;
  for (int i : faces) {
    CFace& F = x->Faces[i];
    for (int g = 0; g < y->nFaces && F.tag == val; ++g) {
      const CFace& G = y->Faces[g];
      const CVector& p0 = y->Vertices[G.v0].Calc;
      const CVector& p1 = y->Vertices[G.v1].Calc;
      const CVector& p2 = y->Vertices[G.v2].Calc;
      if (MeltIntersectFace(p0, p1, &F) || MeltIntersectFace(p1, p2, &F) || MeltIntersectFace(p2, p0, &F)) {
        F.tag = h;
        ++hits;
      }
    }
  }
  return hits;
}

}  // namespace

bool MeltIntersectFace(const CVector& p, const CVector& q, const CFace* face) {
  if (!face || !face->v[0] || !face->v[1] || !face->v[2]) return false;
  const CVector& N = face->NormCalc;
  const CVector* V[3] = {&face->v[0]->Calc, &face->v[1]->Calc, &face->v[2]->Calc};
  const float base = N.dot(*V[0]);
  const float dp = N.dot(p) - base;
  const float dq = N.dot(q) - base;
  // An end on the plane, both ends on one side, or no number: no crossing.
  if (!(dp * dq < 0)) return false;
  const float t = dp / (dp - dq);
  const CVector I = p + (q - p) * t;
  for (int e = 0; e < 3; ++e) {
    const CVector& s = *V[e];
    const CVector& n = *V[(e + 1) % 3];
    CVector c;
    c.cross(I - s, n - s);
    if (!(c.dot(N) >= 0)) return false;
  }
  return true;
}

int MeltCrossFaces(CObject3D* x, CObject3D* y, int val, int h, bool quadratic) {
  if (!Usable(x) || !Usable(y) || h == val) return 0;
  x->SetFaces();
  std::vector<int> faces;
  for (int i = 0; i < x->nFaces; ++i)
    if (x->Faces[i].tag == val) faces.push_back(i);
  if (faces.empty() || y->nFaces <= 0) return 0;

  // The bounds below hold for finite positions only; anything else takes the
  // plain form.
  float extent = 0;
  for (const CObject3D* o : {(const CObject3D*)x, (const CObject3D*)y})
    for (int i = 0; i < o->nVertices && !quadratic; ++i) {
      const CVector& c = o->Vertices[i].Calc;
      if (!Finite(c)) quadratic = true;
      extent = fmaxf(extent, fmaxf(fabsf(c.x), fmaxf(fabsf(c.y), fabsf(c.z))));
    }
  if (quadratic) return CrossQuadratic(x, y, val, h, faces);

  // The computed crossing point lies on its segment and within the accepted
  // region of the face up to a few units of rounding at this scale.
  const float slack = 1e-5f * (extent + 1.0f);
  std::vector<CBox> boxes((size_t)y->nFaces * 3);
  for (int g = 0; g < y->nFaces; ++g) {
    const CFace& G = y->Faces[g];
    const int c[3] = {G.v0, G.v1, G.v2};
    for (int e = 0; e < 3; ++e) {
      const CVector& a = y->Vertices[c[e]].Calc;
      const CVector& b = y->Vertices[c[(e + 1) % 3]].Calc;
      CBox& B = boxes[(size_t)g * 3 + e];
      for (int k = 0; k < 3; ++k) {
        B.lo[k] = fminf(Axis(a, k), Axis(b, k)) - slack;
        B.hi[k] = fmaxf(Axis(a, k), Axis(b, k)) + slack;
      }
    }
  }
  CBoxTree tree;
  tree.Build(boxes);
  std::vector<int> plain;
  int hits = 0;
  for (int i : faces) {
    CFace& F = x->Faces[i];
    const CVector c[3] = {F.v[0]->Calc, F.v[1]->Calc, F.v[2]->Calc};
    const float margin = FaceMargin(F, c, slack);
    if (margin < 0) {
      plain.push_back(i);
      continue;
    }
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      lo[k] = fminf(fminf(Axis(c[0], k), Axis(c[1], k)), Axis(c[2], k)) - margin;
      hi[k] = fmaxf(fmaxf(Axis(c[0], k), Axis(c[1], k)), Axis(c[2], k)) + margin;
    }
    bool hit = false;
    tree.Query(lo, hi, [&](int item) {
      if (hit) return;
      const CFace& G = y->Faces[item / 3];
      const int e = item % 3;
      const int a = Corner(G, e), b = Corner(G, (e + 1) % 3);
      hit = MeltIntersectFace(y->Vertices[a].Calc, y->Vertices[b].Calc, &F);
    });
    if (hit) {
      F.tag = h;
      ++hits;
    }
  }
  return hits + CrossQuadratic(x, y, val, h, plain);
}

void CloseMeltObj(CObject3D* x, CObject3D* y, int val, bool) {
  if (!Usable(x) || !Usable(y)) return;
  x->SetF012();
  x->SetFaces();
  CFace* F = x->Faces;
  CVertex* V = x->Vertices;
  const int nf = x->nFaces, nv = x->nVertices;
  int c = 0;
  for (int i = 0; i < nf; ++i) c += F[i].tag == val;
  // Nothing carries val: the caller reports it.
  if (c == 0) return;
  const int h = (double)nf / c > 1.08 ? 0 : 666;
  MeltCrossFaces(x, y, val, h);

  // Erosion: the faces bordering the rest go, then those whose three corners
  // lie on the border, until none goes.
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < nv; ++i) V[i].tag = V[i].tag2 = 0;
    for (int i = 0; i < nf; ++i) {
      if (F[i].tag != val) continue;
      for (int e = 0; e < 3; ++e) {
        const int n = Across(x, F[i], e);
        if (n >= 0 && F[n].tag != val && F[n].tag != 666) {
          F[i].tag = 666;
          break;
        }
      }
    }
    for (int i = 0; i < nf; ++i) {
      if (F[i].tag != val) continue;
      for (int e = 0; e < 3; ++e) {
        const int n = Across(x, F[i], e);
        if (n >= 0 && F[n].tag != val) V[Corner(F[i], e)].tag2 = V[Corner(F[i], (e + 1) % 3)].tag2 = 1;
      }
    }
    for (int i = 0; i < nf; ++i)
      if (F[i].tag == val && V[F[i].v0].tag2 && V[F[i].v1].tag2 && V[F[i].v2].tag2) {
        F[i].tag = 666;
        changed = true;
      }
  }

  // The border of what keeps val.
  for (int i = 0; i < nv; ++i) V[i].tag = V[i].tag2 = 0;
  for (int i = 0; i < nf; ++i) {
    if (F[i].tag != val) continue;
    for (int e = 0; e < 3; ++e) {
      const int n = Across(x, F[i], e);
      if (n >= 0 && F[n].tag != val) V[Corner(F[i], e)].tag2 = V[Corner(F[i], (e + 1) % 3)].tag2 = 1;
    }
  }
}

CObject3D* MeltTess(CObject3D* obj) {
  if (!obj) return nullptr;
  CObject3D* r = obj->Tesselate2();
  DeleteObject(obj);
  return r;
}

CObject3D* MeltTess(CObject3D* obj, float length) {
  if (!obj) return nullptr;
  CObject3D* r = obj->TesselateLength2(length);
  DeleteObject(obj);
  return r;
}

float MeltVolum(CObject3D* obj, int val) {
  if (!Usable(obj)) return 0;
  CObject3D* copy = obj->Duplicate2();
  for (int i = 0; i < copy->nFaces; ++i) copy->Faces[i].tag = copy->Faces[i].tag != val ? 1 : 0;
  CPOBGenerator generator;
  CPOB* box = generator.POBFrom2(copy, 1, 0);
  float volume = 0;
  if (box) {
    volume = 8.0f * fabsf(box->extentMax[0]) * fabsf(box->extentMax[1]) * fabsf(box->extentMax[2]);
    copy->Physic.FreePob(box);
  }
  DeleteObject(copy);
  return volume;
}

CObject3D* MeltScies(CObject3D* obj) {
  if (!obj) return nullptr;
  if (!Usable(obj)) {
    DeleteObject(obj);
    return nullptr;
  }
  // The corner split keeps tag2 but not the flags word: the marks are copied
  // after it, to cross the weld in the flags word.
  obj->SetMappingVerticesFromFaces();
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].flags = obj->Vertices[i].tag2 != 0 ? 1 : 0;
  CObject3D* r = Optimize2(obj);
  DeleteObject(obj);
  if (!r) return nullptr;
  r->SetMappingFacesFromVertices();
  const CVertex* V = r->Vertices;
  for (int i = 0; i < r->nFaces; ++i) {
    CFace& f = r->Faces[i];
    f.tag = V[f.v0].tag2 && V[f.v1].tag2 && V[f.v2].tag2 ? 1 : 0;
  }
  CObject3D* kept = r->DuplicateSelected2(0);
  DeleteObject(r);
  return kept;
}

CObject3D* Optimize2(CObject3D* obj) {
  if (!obj) return nullptr;
  CObject3D* L = ConvertLinear(obj);
  if (!L) return nullptr;
  for (int i = 0; i < L->nVertices; ++i) L->Vertices[i].tag2 = L->Vertices[i].flags;
  for (int i = 0; i < L->nFaces; ++i) L->Faces[i].tag2 = 0, L->Faces[i].tag = 0;
  CObject3D* r = L->OptimizeMeshBooleanPreserveTag2();
  if (!r) r = L->Duplicate2();
  DeleteObject(L);
  r->Layer = obj->Layer;
  return r;
}

void MeltTopo(CObject3D* obj) {
  if (!Usable(obj) || obj->nFaces <= 0) return;
  CFace* F = obj->Faces;
  const int nf = obj->nFaces;
  // Faces that the neighbour search leaves out keep no stale neighbours.
  for (int i = 0; i < nf; ++i) F[i].f01 = F[i].f12 = F[i].f20 = -1;
  obj->SetF012Near();
  for (int i = 0; i < nf; ++i) F[i].tag = 0;
  auto openEdges = [&](const CFace& f) {
    int n = 0;
    for (int e = 0; e < 3; ++e) n += Across(obj, f, e) < 0;
    return n;
  };
  for (int k = 0; k < nf; ++k) {
    CFace& K = F[k];
    if (K.tag != 0 || openEdges(K) != 1) continue;
    int open = 0;
    while (Across(obj, K, open) >= 0) ++open;
    int t = -1, towards = -1, count = 0;
    for (int e = 0; e < 3; ++e) {
      const int n = Across(obj, K, e);
      if (n < 0 || openEdges(F[n]) != 1) continue;
      ++count;
      t = n, towards = e;
    }
    if (count != 1 || t == k || F[t].tag != 0 || !(K.Norm.dot(F[t].Norm) > 0.9f)) continue;
    // Edges e and e + 1 share corner e + 1.
    const int corner = (towards + 1) % 3 == open ? (towards + 1) % 3 : towards;
    const int shared = Corner(K, corner);
    obj->Vertices[shared].tag2 = 0;
    const int r = MeltOther(obj, t, Corner(K, towards), Corner(K, (towards + 1) % 3));
    if (r < 0 || r == shared) continue;
    SetCorner(K, corner, r);
    F[t].tag = 1;
    K.tag = 666;
  }
  obj->SetFaces();
  for (int i = 0; i < nf; ++i)
    if (F[i].tag == 666) F[i].tag = 0;
  CObject3D* d = obj->DuplicateSelected2(0);
  if (!d) return;
  // The source's vertex tags mark the vertices taken, in order.
  const int oldCount = obj->nVertices;
  std::vector<int> kept;
  kept.reserve((size_t)d->nVertices);
  for (int i = 0; i < oldCount; ++i)
    if (obj->Vertices[i].tag) kept.push_back(i);
  const bool keys = (int)kept.size() == d->nVertices;
  ReplaceArrays(obj, d->Vertices, d->nVertices, d->Faces, d->nFaces);
  d->Vertices = nullptr;
  d->Faces = nullptr;
  d->nVertices = d->nFaces = 0;
  DeleteObject(d);
  if (keys) RemapKeys(obj, oldCount, kept.data());
  else DropKeys(obj);
  obj->SetFaces();
  obj->Modified = 1;
}

int MeltOther(CObject3D* obj, int face, int a, int b) {
  if (!obj || face < 0 || face >= obj->nFaces || !obj->Faces) return -1;
  const CFace& f = obj->Faces[face];
  if (!FaceCornersValid(*obj, f)) return -1;
  const int p = f.v0, q = f.v1, r = f.v2;
  if ((a == p && b == q) || (a == q && b == p)) return r;
  if ((a == q && b == r) || (a == r && b == q)) return p;
  if ((a == r && b == p) || (a == p && b == r)) return q;
  if (a < 0 || a >= obj->nVertices || b < 0 || b >= obj->nVertices) return -1;
  const CVertex* V = obj->Vertices;
  auto at = [&](int u, int v) { return (V[u].Stok - V[v].Stok).Norme() < SMALLF; };
  if (at(a, p) && at(b, q)) return r;
  if (at(a, q) && at(b, p)) return r;
  if (at(a, q) && at(b, r)) return p;
  if (at(a, r) && at(b, q)) return p;
  if (at(a, r) && at(b, p)) return q;
  if (at(a, p) && at(b, r)) return q;
  return -1;
}
