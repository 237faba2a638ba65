// Removing dangling, degenerate, folded and crossing faces in place.
#include "modelling/weld/artefacts.h"

#include <math.h>    // Required for: fabsf()
#include <stddef.h>  // Required for: size_t

#include <algorithm>
#include <vector>

#include "mesh/booleans/boxtree.h"  // Required for: CBoxTree (crossing border faces)
#include "mesh/object/object3d.h"
#include "modelling/weld/cleanfaces.h"  // Required for: KeepTaggedFaces()

namespace {

bool Usable(const CObject3D* o) {
  return o && o->nFaces > 0 && o->Faces && o->nVertices > 0 && o->Vertices && AllFaceCornersValid(*o);
}

bool InFaces(const CObject3D* o, int f) { return f >= 0 && f < o->nFaces; }

int Neighbour(const CObject3D* o, int n) { return InFaces(o, n) ? n : -1; }

bool HasOpenEdge(const CObject3D* o, const CFace& f) {
  return Neighbour(o, f.f01) < 0 || Neighbour(o, f.f12) < 0 || Neighbour(o, f.f20) < 0;
}

bool IsNeighbour(const CFace& f, int g) { return f.f01 == g || f.f12 == g || f.f20 == g; }

// Faces of each vertex, as one array with offsets.
struct VertexFaces {
  std::vector<int> start, faces;

  explicit VertexFaces(const CObject3D* o) {
    const int nv = o->nVertices, nf = o->nFaces;
    start.assign((size_t)nv + 1, 0);
    for (int i = 0; i < nf; ++i) {
      const CFace& f = o->Faces[i];
      ++start[f.v0 + 1], ++start[f.v1 + 1], ++start[f.v2 + 1];
    }
    for (int v = 0; v < nv; ++v) start[v + 1] += start[v];
    faces.resize((size_t)start[nv]);
    std::vector<int> at(start.begin(), start.end() - 1);
    for (int i = 0; i < nf; ++i) {
      const CFace& f = o->Faces[i];
      faces[at[f.v0]++] = i;
      faces[at[f.v1]++] = i;
      faces[at[f.v2]++] = i;
    }
  }
};

// Step 3: folds between neighbours whose normals are opposite.
void DropFolds(CObject3D* obj, float opposite) {
  CFace* F = obj->Faces;
  for (int i = 0; i < obj->nFaces; ++i) {
    if (F[i].tag != 1) continue;
    const CVector n = F[i].Norm;
    for (const int e : {F[i].f01, F[i].f12, F[i].f20}) {
      const int N = Neighbour(obj, e);
      if (N < 0 || !(F[N].Norm.dot(n) < opposite)) continue;
      const CVector m = NormNeightboor(obj, i);
      if (n.dot(m) >= 0.0f)
        F[N].tag = 0;
      else
        F[i].tag = 0;
      for (const int k : {F[N].f01, F[N].f12, F[N].f20}) {
        const int M = Neighbour(obj, k);
        if (M >= 0 && M != i && F[M].Norm.dot(n) < opposite) F[M].tag = 0;
      }
    }
  }
}

// Step 5: faces around one vertex turned away from each other that cross.
// The test is symmetric in the two faces, so each pair is tried once.
void DropCrossingAroundVertices(CObject3D* obj, const std::vector<char>& strange) {
  const VertexFaces vf(obj);
  CFace* F = obj->Faces;
  for (int v = 0; v < obj->nVertices; ++v) {
    for (int a = vf.start[v]; a < vf.start[v + 1]; ++a) {
      const int f = vf.faces[a];
      if (strange[f]) continue;
      for (int b = a + 1; b < vf.start[v + 1]; ++b) {
        const int g = vf.faces[b];
        if (g == f || strange[g] || !(F[f].Norm.dot(F[g].Norm) < 0.0f)) continue;
        if (IsNeighbour(F[f], g) || IsNeighbour(F[g], f)) continue;
        const bool openF = HasOpenEdge(obj, F[f]), openG = HasOpenEdge(obj, F[g]);
        // Only faces with an open edge can go: skip pairs that would change nothing.
        if (!(openF && F[f].tag != 0) && !(openG && F[g].tag != 0)) continue;
        if (!StrangeIntersect(obj, f, g)) continue;
        if (openF) F[f].tag = 0;
        if (openG) F[g].tag = 0;
      }
    }
  }
}

// Step 7: open-bordered faces anywhere whose centres lie within the larger
// radius and that cross. Pairs within that distance have meeting boxes of their
// centre spheres, so the box tree finds every one of them.
void DropCrossingBorders(CObject3D* obj, const std::vector<char>& strange) {
  const int nf = obj->nFaces;
  CFace* F = obj->Faces;
  std::vector<CVector> centre((size_t)nf);
  std::vector<float> radius((size_t)nf);
  std::vector<CBox> boxes((size_t)nf);
  for (int i = 0; i < nf; ++i) {
    const CVector& a = obj->Vertices[F[i].v0].Stok;
    const CVector& b = obj->Vertices[F[i].v1].Stok;
    const CVector& c = obj->Vertices[F[i].v2].Stok;
    CVector m;
    m.Init((a.x + b.x + c.x) * 0.33333334f, (a.y + b.y + c.y) * 0.33333334f, (a.z + b.z + c.z) * 0.33333334f);
    const float r = std::max(std::max((a - m).Norme(), (b - m).Norme()), (c - m).Norme());
    centre[i] = m;
    radius[i] = r;
    CBox& box = boxes[i];
    if (strange[i] || !HasOpenEdge(obj, F[i])) {
      box.lo[0] = box.lo[1] = box.lo[2] = 1.0f;
      box.hi[0] = box.hi[1] = box.hi[2] = -1.0f;  // left out of the tree
      continue;
    }
    // A little wider than the sphere, so that rounding never loses a pair.
    const float w = r * 1.0001f + 1e-6f;
    const float p[3] = {m.x, m.y, m.z};
    for (int k = 0; k < 3; ++k) {
      box.lo[k] = p[k] - w - fabsf(p[k]) * 1e-6f;
      box.hi[k] = p[k] + w + fabsf(p[k]) * 1e-6f;
    }
  }
  std::vector<CBox> mine = boxes;
  CBoxTree tree;
  tree.Build(std::move(boxes));
  if (tree.Empty()) return;
  std::vector<int> later;
  for (int i = 0; i < nf; ++i) {
    const CBox& b = mine[i];
    if (!(b.lo[0] <= b.hi[0] && b.lo[1] <= b.hi[1] && b.lo[2] <= b.hi[2])) continue;
    later.clear();
    tree.Query(b.lo, b.hi, [&](int j) {
      if (j > i) later.push_back(j);
    });
    std::sort(later.begin(), later.end());
    for (const int j : later) {
      if (F[i].tag == 0 && F[j].tag == 0) continue;
      if (!((centre[i] - centre[j]).Norme() < std::max(radius[i], radius[j]))) continue;
      if (StrangeIntersect(obj, i, j)) F[i].tag = F[j].tag = 0;
    }
  }
}

}  // namespace

void DeleteDoubleEdgesVoid(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return;
  obj->SetF012Near();
  bool any = false;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    const int open = (Neighbour(obj, f.f01) < 0) + (Neighbour(obj, f.f12) < 0) + (Neighbour(obj, f.f20) < 0);
    f.tag = open >= 2 ? 1 : 0;
    any |= f.tag != 0;
  }
  if (any) KeepTaggedFaces(obj, 0);
  obj->Modified = 1;
}

bool StrangeFace(CObject3D* obj, int face) {
  if (!obj || !obj->Faces || !InFaces(obj, face) || !FaceCornersValid(*obj, obj->Faces[face])) return false;
  const CFace& f = obj->Faces[face];
  const CVector& a = obj->Vertices[f.v0].Stok;
  const CVector& b = obj->Vertices[f.v1].Stok;
  const CVector& c = obj->Vertices[f.v2].Stok;
  CVector e1 = a - b, e2 = b - c, e3 = c - a;
  if (e1.Norme() < SMALLF || e2.Norme() < SMALLF || e3.Norme() < SMALLF) return true;
  e1.Normalise();
  e2.Normalise();
  e3.Normalise();
  const float limit = 1.0f - SMALLF2;
  return fabsf(e1.dot(e2)) > limit || fabsf(e3.dot(e1)) > limit || fabsf(e2.dot(e3)) > limit;
}

CVector NormNeightboor(CObject3D* obj, int face) {
  CVector s;
  s.Init(0, 0, 0);
  if (!obj || !obj->Faces || !InFaces(obj, face)) return s;
  const CFace& f = obj->Faces[face];
  s = f.Norm;
  for (const int e : {f.f01, f.f12, f.f20}) {
    const int n = Neighbour(obj, e);
    if (n >= 0) s = s + obj->Faces[n].Norm;
  }
  s.Normalise();
  return s;
}

bool IntersectMerge(CObject3D* obj, CVector& a, CVector& b, CFace* face) {
  if (!obj || !face || !FaceCornersValid(*obj, *face)) return false;
  for (const int v : {face->v0, face->v1, face->v2}) {
    const CVector& p = obj->Vertices[v].Stok;
    if ((a - p).Norme() < SMALLF || (b - p).Norme() < SMALLF) return false;
  }
  if (!face->v[0] || !face->v[1] || !face->v[2]) return false;
  return obj->IntersectFaceApprox(a, b, face);
}

bool StrangeIntersect(CObject3D* obj, int i, int j) {
  if (!obj || !obj->Faces || !InFaces(obj, i) || !InFaces(obj, j)) return false;
  CFace* F = obj->Faces;
  if (!FaceCornersValid(*obj, F[i]) || !FaceCornersValid(*obj, F[j])) return false;
  for (const int pass : {0, 1}) {
    const CFace& f = F[pass == 0 ? i : j];
    CFace* other = &F[pass == 0 ? j : i];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int e = 0; e < 3; ++e) {
      CVector a = obj->Vertices[c[e]].Stok, b = obj->Vertices[c[(e + 1) % 3]].Stok;
      if (IntersectMerge(obj, a, b, other)) return true;
    }
  }
  return false;
}

void DeleteDegenNormals(CObject3D* obj) {
  if (!Usable(obj)) return;
  const int nf = obj->nFaces, nv = obj->nVertices;
  obj->SetFaces();
  obj->SetF012Near();
  CFace* F = obj->Faces;
  CVertex* V = obj->Vertices;
  for (int i = 0; i < nf; ++i) {
    CFace& f = F[i];
    const CVector &a = V[f.v0].Stok, &b = V[f.v1].Stok, &c = V[f.v2].Stok;
    f.tag = (a - b).Norme() < SMALLF || (b - c).Norme() < SMALLF || (c - a).Norme() < SMALLF ? 0 : 1;
  }
  std::vector<char> strange((size_t)nf);
  for (int i = 0; i < nf; ++i) strange[i] = StrangeFace(obj, i) ? 1 : 0;

  DropFolds(obj, SMALLF2 - 1.0f);

  // The face test reads Calc: it holds the local positions for the crossing
  // tests and gets its own values back afterwards.
  std::vector<CVector> calc((size_t)nv);
  for (int v = 0; v < nv; ++v) {
    calc[v] = V[v].Calc;
    V[v].Calc = V[v].Stok;
  }
  DropCrossingAroundVertices(obj, strange);
  DropCrossingBorders(obj, strange);
  for (int v = 0; v < nv; ++v) V[v].Calc = calc[v];

  if (KeepTaggedFaces(obj, 1)) obj->Modified = 1;
}
