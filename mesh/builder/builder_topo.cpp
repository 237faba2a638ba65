// Questions about the faces a mesh builder holds: neighbours across edges,
// present triangles and edges, coplanar flood fills and ordering by distance.
#include <float.h>  // Required for: FLT_MAX
#include <math.h>   // Required for: fabsf()

#include <algorithm>  // Required for: std::sort(), std::lower_bound(), std::swap()
#include <vector>     // Required for: std::vector (fill stack, edge index)

#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edge_index.h"

namespace {

// First face of the presence searches.
int SearchFrom(const CGenerator& g) { return g.SearchStart > 0 ? g.SearchStart : 0; }

int Corner(const CFace& f, int k) { return k == 0 ? f.v0 : (k == 1 ? f.v1 : f.v2); }

// The edge (0 for v0->v1, 1 for v1->v2, 2 for v2->v0) of f that runs x->y, or -1.
int DirectedEdge(const CFace& f, int x, int y) {
  if (f.v0 == x && f.v1 == y) return 0;
  if (f.v1 == x && f.v2 == y) return 1;
  if (f.v2 == x && f.v0 == y) return 2;
  return -1;
}

// The first face other than c and skip holding x->y.
int FindEdge(const CGenerator& g, int c, int x, int y, int skip) {
  for (int i = 0, nf = HeldFaces(g); i < nf; ++i)
    if (i != c && i != skip && DirectedEdge(g.Faces[i], x, y) >= 0) return i;
  return -1;
}

// Neighbours from the fields SetTopo fills; a field naming no held face is none.
struct TopoNeighbours {
  const CGenerator& g;
  void Get(int c, int n[3]) const {
    const int nf = HeldFaces(g);
    const CFace& f = g.Faces[c];
    const int field[3] = {f.f01, f.f12, f.f20};
    for (int e = 0; e < 3; ++e) n[e] = field[e] >= 0 && field[e] < nf ? field[e] : -1;
  }
};

// The order of a fill that enters a face, fills from its 0-1 neighbour, then from
// its 1-2 neighbour, then goes on at its 2-0 neighbour, kept on a heap stack: the
// neighbours are pushed 2-0 first. A value of 0 would mark nothing and never end;
// it is refused, as are start and reference faces that are not held.
template <class Neighbours>
void Fill(CGenerator& g, int c, int ref, int value, bool normalTest, Neighbours& neighbours) {
  const int nf = HeldFaces(g);
  if (c < 0 || c >= nf || value == 0) return;
  if (normalTest && (ref < 0 || ref >= nf)) return;
  const CVector n = normalTest ? g.Faces[ref].Norm : CVector{};
  std::vector<int> stack(1, c);
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    CFace& f = g.Faces[at];
    if (f.tag != 0 || (normalTest && !(n.dot(f.Norm) > 1.0f - SMALLF2))) continue;
    f.tag = value;
    int next[3];
    neighbours.Get(at, next);
    for (int e = 2; e >= 0; --e)
      if (next[e] >= 0) stack.push_back(next[e]);
  }
}

// Faces_01, Faces_12 and Faces_20 for the edge x->y of face n.
int FacesAlong(CGenerator& g, int n, int x, int y, int* list, int* count) {
  int found = 0;
  for (int i = 0, nf = HeldFaces(g); i < nf; ++i) {
    if (i == n) continue;
    const CFace& f = g.Faces[i];
    if (DirectedEdge(f, x, y) >= 0 || g.EdgeConfondue(f.v0, f.v1, x, y) || g.EdgeConfondue(f.v1, f.v2, x, y) ||
        g.EdgeConfondue(f.v2, f.v0, x, y)) {
      if (list) list[found] = i;
      ++found;
    }
  }
  if (count) *count = found;
  return found;
}

// Whether every corner of f indexes a held vertex.
bool CornersHeld(const CFace& f, int nv) {
  return f.v0 >= 0 && f.v0 < nv && f.v1 >= 0 && f.v1 < nv && f.v2 >= 0 && f.v2 < nv;
}

// Tri and Tric: keys by the given rule, then the exchange sort. A face with a
// corner outside the held vertices takes the largest key.
template <class Key>
void SortFaces(CGenerator& g, Key key) {
  const int nf = HeldFaces(g), nv = HeldVertices(g);
  for (int i = 0; i < nf; ++i) {
    CFace& f = g.Faces[i];
    f.coef = CornersHeld(f, nv) ? key(g.Vertices[f.v0].Stok, g.Vertices[f.v1].Stok, g.Vertices[f.v2].Stok) : FLT_MAX;
  }
  for (int j = 0; j < nf - 1; ++j)
    for (int k = j + 1; k < nf; ++k)
      if (g.Faces[k].coef < g.Faces[j].coef) std::swap(g.Faces[j], g.Faces[k]);
}

}  // namespace

int CGenerator::Face_01(int c) {
  if (c < 0 || c >= HeldFaces(*this)) return -1;
  return FindEdge(*this, c, Faces[c].v1, Faces[c].v0, -1);
}

int CGenerator::Face_12(int c) {
  if (c < 0 || c >= HeldFaces(*this)) return -1;
  return FindEdge(*this, c, Faces[c].v2, Faces[c].v1, -1);
}

int CGenerator::Face_20(int c) {
  if (c < 0 || c >= HeldFaces(*this)) return -1;
  return FindEdge(*this, c, Faces[c].v0, Faces[c].v2, -1);
}

int CGenerator::iFace_01(int c) {
  const int first = Face_01(c);
  return first < 0 ? -1 : FindEdge(*this, c, Faces[c].v1, Faces[c].v0, first);
}

int CGenerator::iFace_12(int c) {
  const int first = Face_12(c);
  return first < 0 ? -1 : FindEdge(*this, c, Faces[c].v2, Faces[c].v1, first);
}

int CGenerator::iFace_20(int c) {
  const int first = Face_20(c);
  return first < 0 ? -1 : FindEdge(*this, c, Faces[c].v0, Faces[c].v2, first);
}

int CGenerator::Faces_01(int n, int* list, int* count) {
  if (n < 0 || n >= HeldFaces(*this)) {
    if (count) *count = 0;
    return 0;
  }
  return FacesAlong(*this, n, Faces[n].v1, Faces[n].v0, list, count);
}

int CGenerator::Faces_12(int n, int* list, int* count) {
  if (n < 0 || n >= HeldFaces(*this)) {
    if (count) *count = 0;
    return 0;
  }
  return FacesAlong(*this, n, Faces[n].v2, Faces[n].v1, list, count);
}

int CGenerator::Faces_20(int n, int* list, int* count) {
  if (n < 0 || n >= HeldFaces(*this)) {
    if (count) *count = 0;
    return 0;
  }
  return FacesAlong(*this, n, Faces[n].v0, Faces[n].v2, list, count);
}

bool CGenerator::EdgeConfondue(int a, int b, int c, int d) {
  const int nv = HeldVertices(*this);
  if (a < 0 || a >= nv || b < 0 || b >= nv || c < 0 || c >= nv || d < 0 || d >= nv) return false;
  const CVector pa = Vertices[a].Stok, pb = Vertices[b].Stok, pc = Vertices[c].Stok, pd = Vertices[d].Stok;
  CVector u = pb - pa, w = pd - pc;
  u.Normalise();
  w.Normalise();
  if (!(fabsf(u.dot(w)) > 1.0f - SMALLF2)) return false;
  const float den = u.dot(pd) - u.dot(pc);
  if (den == 0.0f) return false;
  const float t = (u.dot(pa) - u.dot(pc)) / den;
  const CVector x = pc - pa + t * (pd - pc);
  return x.Norme() < SMALLF3;
}

void CGenerator::SetTopo() {
  const int nf = HeldFaces(*this);
  for (int i = 0; i < nf; ++i) Faces[i].f01 = Faces[i].f12 = Faces[i].f20 = -2;
  DirectedEdgeIndex index;
  index.Build(Faces, nf);
  for (int j = 0; j < nf; ++j)
    for (int e = 0; e < 3; ++e) {
      CFace& f = Faces[j];
      int* field[3] = {&f.f01, &f.f12, &f.f20};
      if (*field[e] != -2) continue;
      int d = -1;
      const int k = index.Find(j, Corner(f, (e + 1) % 3), Corner(f, e), &d);
      *field[e] = k;
      if (k < 0) continue;
      CFace& o = Faces[k];
      int* other[3] = {&o.f01, &o.f12, &o.f20};
      *other[d] = j;
    }
}

void CGenerator::TagCoplanarFaces(int c, int ref, int value) {
  LazyNeighbours<CGenerator> n(*this, HeldFaces(*this));
  Fill(*this, c, ref, value, true, n);
}

void CGenerator::TagCoplanarFacesTopo(int c, int ref, int value) {
  TopoNeighbours n{*this};
  Fill(*this, c, ref, value, true, n);
}

void CGenerator::TagALLRecCoplanarFaces(int c, int ref, int value, int) { TagCoplanarFaces(c, ref, value); }

void CGenerator::TagRecursNearToNear(int c, int, int value) {
  LazyNeighbours<CGenerator> n(*this, HeldFaces(*this));
  Fill(*this, c, -1, value, false, n);
}

void CGenerator::TagAllCoplanarFaces(int c, int value, int max) {
  const int nf = HeldFaces(*this), nv = HeldVertices(*this);
  if (c < 0 || c >= nf) return;
  const CFace& fc = Faces[c];
  if (max >= 1 && fc.v0 >= 0 && fc.v0 < nv) {
    const CVector N = fc.Norm;
    const float s = N.dot(Vertices[fc.v0].Stok);
    int tagged = 0;
    for (int k = 0; k < nf && tagged < max; ++k) {
      CFace& f = Faces[k];
      if (k == c || f.tag != 0 || f.v0 < 0 || f.v0 >= nv) continue;
      const float sk = f.Norm.dot(Vertices[f.v0].Stok);
      const float h = f.Norm.dot(N);
      if ((h > 1.0f - SMALLF2 && fabsf(s - sk) < SMALLF2) || (h < SMALLF2 - 1.0f && fabsf(s + sk) < SMALLF2)) {
        f.tag = value;
        ++tagged;
      }
    }
  }
  Faces[c].tag = value;
}

int CGenerator::FacePresent(int a, int b, int c) {
  for (int i = SearchFrom(*this), nf = HeldFaces(*this); i < nf; ++i) {
    const CFace& f = Faces[i];
    if ((f.v0 == a && f.v1 == b && f.v2 == c) || (f.v0 == b && f.v1 == c && f.v2 == a) ||
        (f.v0 == c && f.v1 == a && f.v2 == b))
      return 1;
  }
  return 0;
}

int CGenerator::FaceWithEdges(int a, int b) {
  for (int i = SearchFrom(*this), nf = HeldFaces(*this); i < nf; ++i)
    if (DirectedEdge(Faces[i], a, b) >= 0) return i;
  return -1;
}

int CGenerator::FaceWithEdges(int a, int b, int skip) {
  for (int i = SearchFrom(*this), nf = HeldFaces(*this); i < nf; ++i)
    if (i != skip && DirectedEdge(Faces[i], a, b) >= 0) return i;
  return -1;
}

int CGenerator::nbFaceWithEdges(int a, int b) {
  int n = 0;
  for (int i = SearchFrom(*this), nf = HeldFaces(*this); i < nf; ++i) {
    const CFace& f = Faces[i];
    if (f.tag != 1) continue;
    n += (f.v0 == a && f.v1 == b) + (f.v1 == a && f.v2 == b) + (f.v2 == a && f.v0 == b);
  }
  return n;
}

void CGenerator::Tri(CVector p) {
  SortFaces(*this, [p](const CVector& a, const CVector& b, const CVector& c) {
    const float da = (a - p).Norme(), db = (b - p).Norme(), dc = (c - p).Norme();
    return std::max(da, std::max(db, dc));
  });
}

void CGenerator::Tric(CVector p) {
  SortFaces(*this, [p](const CVector& a, const CVector& b, const CVector& c) {
    return (((a + b) + c) * 0.33333334f - p).Norme();
  });
}
