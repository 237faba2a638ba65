// Face adjacency: the neighbour fields f01, f12, f20 of every face, built from
// shared vertex indices, and the one-face neighbour queries Face_01/12/20.
#include <vector>  // Required for: std::vector (per-vertex face lists)

#include "mesh/booleans/workers.h"  // Required for: RunRanges(), SharedWorkers()
#include "mesh/object/object3d.h"

namespace {

// The faces that use each vertex, in increasing face order, packed one list
// after another: the faces of vertex v are faces[start[v] .. start[v + 1]).
// A face is entered once per corner; corners outside the vertex array are left out.
struct VertexFaces {
  std::vector<int> start;
  std::vector<int> faces;

  explicit VertexFaces(const CObject3D& o) : start((o.nVertices > 0 ? o.nVertices : 0) + 1, 0) {
    const int nv = (int)start.size() - 1;
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      for (int v : {f.v0, f.v1, f.v2})
        if (v >= 0 && v < nv) ++start[v + 1];
    }
    for (int v = 0; v < nv; ++v) start[v + 1] += start[v];
    faces.resize(start[nv]);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      for (int v : {f.v0, f.v1, f.v2})
        if (v >= 0 && v < nv) faces[fill[v]++] = i;
    }
  }

  bool Valid(int v) const { return v >= 0 && v + 1 < (int)start.size(); }

  // Whether face x is in the list of v (the lists are sorted).
  bool Has(int v, int x) const {
    int lo = start[v], hi = start[v + 1];
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (faces[mid] < x)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo < start[v + 1] && faces[lo] == x;
  }
};

// The lowest-numbered face other than i that uses both a and b, or -1.
int SharedFace(const VertexFaces& vf, int i, int a, int b) {
  if (!vf.Valid(a) || !vf.Valid(b)) return -1;
  for (int k = vf.start[a]; k < vf.start[a + 1]; ++k) {
    const int x = vf.faces[k];
    if (x != i && vf.Has(b, x)) return x;
  }
  return -1;
}

// Whether face f holds the directed edge from->to among v0->v1, v1->v2, v2->v0.
bool HasDirectedEdge(const CFace& f, int from, int to) {
  return (f.v0 == from && f.v1 == to) || (f.v1 == from && f.v2 == to) || (f.v2 == from && f.v0 == to);
}

// The lowest-numbered face other than c holding the directed edge from->to.
int ReverseNeighbour(const CObject3D& o, int c, int from, int to) {
  for (int i = 0; i < o.nFaces; ++i)
    if (i != c && HasDirectedEdge(o.Faces[i], from, to)) return i;
  return -1;
}

void LinkByVertices(CObject3D& o) {
  o.F012 = 1;
  const VertexFaces vf(o);
  // Each face writes only its own links: ranges of faces on the call's workers.
  RunRanges(o.nFaces, o.nFaces < 16384 ? 1 : SharedWorkers(), 4096, [&](int, int from, int to) {
    for (int i = from; i < to; ++i) {
      CFace& f = o.Faces[i];
      f.f01 = SharedFace(vf, i, f.v0, f.v1);
      f.f12 = SharedFace(vf, i, f.v1, f.v2);
      f.f20 = SharedFace(vf, i, f.v2, f.v0);
    }
  });
}

}  // namespace

void CObject3D::SetF012() { LinkByVertices(*this); }

// Searching the second vertex's list as well cannot find anything the first
// search missed: the same links as SetF012.
void CObject3D::SetF012Inv() { LinkByVertices(*this); }

void CObject3D::SetF012Cull(float minDot) {
  F012 = 1;
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    if (!Vertices || c[0] < 0 || c[0] >= nVertices || c[1] < 0 || c[1] >= nVertices || c[2] < 0 || c[2] >= nVertices) continue;
    f.Center = (Vertices[c[0]].Stok + Vertices[c[1]].Stok + Vertices[c[2]].Stok) / 3.0f;
  }
  const VertexFaces vf(*this);
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    const int ends[3][2] = {{f.v0, f.v1}, {f.v1, f.v2}, {f.v2, f.v0}};
    int found[3];
    for (int e = 0; e < 3; ++e) {
      const int a = ends[e][0], b = ends[e][1];
      float best = minDot;
      found[e] = -1;
      if (!vf.Valid(a) || !vf.Valid(b)) continue;
      for (int k = vf.start[a]; k < vf.start[a + 1]; ++k) {
        const int x = vf.faces[k];
        if (x == i || !vf.Has(b, x)) continue;
        const float d = f.Norm.dot(Faces[x].Norm);
        if (d > best && HasDirectedEdge(Faces[x], b, a)) {
          found[e] = x;
          best = d;
        }
      }
    }
    f.f01 = found[0];
    f.f12 = found[1];
    f.f20 = found[2];
  }
}

void CObject3D::SetWF012() {
  SetF012();
  for (int i = 0; i < nFaces; ++i) Faces[i].coef = Faces[i].Norm.Norme2();
}

int CObject3D::Face_01(int face) {
  if (face < 0 || face >= nFaces) return -1;
  return ReverseNeighbour(*this, face, Faces[face].v1, Faces[face].v0);
}

int CObject3D::Face_12(int face) {
  if (face < 0 || face >= nFaces) return -1;
  return ReverseNeighbour(*this, face, Faces[face].v2, Faces[face].v1);
}

int CObject3D::Face_20(int face) {
  if (face < 0 || face >= nFaces) return -1;
  return ReverseNeighbour(*this, face, Faces[face].v0, Faces[face].v2);
}
