// One vertex-merge step: the first small face inside a closed part of a welded
// copy collapses to its mean, and the copy, with coincident vertices welded,
// becomes the object's content.
#include <stddef.h>  // Required for: size_t
#include <stdint.h>  // Required for: uint64_t

#include <unordered_map>
#include <vector>

#include "editor/textcommands/selectiontransforms.h"
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()

namespace {

// The faces across each edge, as Face_01, Face_12 and Face_20 find them: the
// neighbour across a-b holds the edge b-a in its own winding.
class EdgeNeighbours {
 public:
  explicit EdgeNeighbours(const CObject3D& o) {
    owner_.reserve((size_t)o.nFaces * 3);
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      owner_.emplace(Key(f.v0, f.v1), i);
      owner_.emplace(Key(f.v1, f.v2), i);
      owner_.emplace(Key(f.v2, f.v0), i);
    }
  }
  // Whether face i has a neighbour across each of its three edges.
  bool Closed(const CObject3D& o, int i) const {
    if (i < 0 || i >= o.nFaces) return false;
    const CFace& f = o.Faces[i];
    return Across(i, f.v1, f.v0) >= 0 && Across(i, f.v2, f.v1) >= 0 && Across(i, f.v0, f.v2) >= 0;
  }
  // A face other than i holding the edge from-to, or -1.
  int Across(int i, int from, int to) const {
    const auto range = owner_.equal_range(Key(from, to));
    for (auto it = range.first; it != range.second; ++it)
      if (it->second != i) return it->second;
    return -1;
  }

 private:
  static uint64_t Key(int a, int b) { return ((uint64_t)(uint32_t)a << 32) | (uint32_t)b; }
  std::unordered_multimap<uint64_t, int> owner_;
};

// The faces using each vertex.
std::vector<std::vector<int>> FacesOfVertices(const CObject3D& o) {
  std::vector<std::vector<int>> faces((size_t)o.nVertices);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    for (int v : {f.v0, f.v1, f.v2})
      if (faces[(size_t)v].empty() || faces[(size_t)v].back() != i) faces[(size_t)v].push_back(i);
  }
  return faces;
}

// Face c lies in a closed part of the mesh: it and its three neighbours have
// three neighbours each, and so has every face sharing a vertex with it.
bool InsideObject(const CObject3D& o, const EdgeNeighbours& n, const std::vector<std::vector<int>>& around, int c) {
  if (!n.Closed(o, c)) return false;
  const CFace& f = o.Faces[c];
  for (int g : {n.Across(c, f.v1, f.v0), n.Across(c, f.v2, f.v1), n.Across(c, f.v0, f.v2)})
    if (!n.Closed(o, g)) return false;
  for (int v : {f.v0, f.v1, f.v2})
    for (int g : around[(size_t)v])
      if (!n.Closed(o, g)) return false;
  return true;
}

// Two of the face's three edges are shorter than the threshold.
bool Small(const CObject3D& o, const CFace& f, float threshold) {
  const CVector& a = o.Vertices[f.v0].Stok;
  const CVector& b = o.Vertices[f.v1].Stok;
  const CVector& c = o.Vertices[f.v2].Stok;
  const int shorter = ((b - a).Norme() < threshold) + ((c - b).Norme() < threshold) + ((a - c).Norme() < threshold);
  return shorter >= 2;
}

}  // namespace

int MergeSingle(CObject3D* object, float threshold) {
  if (!object || !AllFaceCornersValid(*object) || object->nFaces <= 0) return -1;
  // The weld reorders what it reads: it works on a copy so that a step that
  // finds nothing leaves the object as it was.
  CObject3D* copy = object->Duplicate2();
  CObject3D* l = copy ? ConvertLinear(copy, SMALLF, SMALLF2) : nullptr;
  DeleteObject(copy);
  if (!l) return -1;
  for (int i = 0; i < l->nVertices; ++i) l->Vertices[i].tag = 0;

  const EdgeNeighbours neighbours(*l);
  const std::vector<std::vector<int>> around = FacesOfVertices(*l);
  int face = -1;
  for (int i = 0; i < l->nFaces && face < 0; ++i)
    if (Small(*l, l->Faces[i], threshold) && InsideObject(*l, neighbours, around, i)) face = i;
  if (face < 0) {
    DeleteObject(l);
    return -1;
  }

  const CFace& f = l->Faces[face];
  l->Vertices[f.v0].tag = l->Vertices[f.v1].tag = l->Vertices[f.v2].tag = 1;
  CVector mean{0, 0, 0};
  int n = 0;
  for (int i = 0; i < l->nVertices; ++i)
    if (l->Vertices[i].tag) mean = mean + l->Vertices[i].Stok, ++n;
  mean = mean / (float)n;
  for (int i = 0; i < l->nVertices; ++i)
    if (l->Vertices[i].tag) l->Vertices[i].Stok = mean;

  CObject3D* r = l->Regroupe2();
  DeleteObject(l);
  if (!r) return -1;
  ReplaceArrays(object, r->Vertices, r->nVertices, r->Faces, r->nFaces);
  r->Vertices = nullptr;
  r->Faces = nullptr;
  r->nVertices = r->nFaces = 0;
  DeleteObject(r);
  // Morph keys follow the new vertex array (each vertex its rest position).
  RemapKeys(object, 0, nullptr);
  object->SetFaces();
  object->CalculateNormals(-1);
  object->Modified = 1;
  return face;
}
