// Vertex moves of the vertex-edit mode. The neighbour marks and face normals
// are kept in work arrays of the call, so the vertex records' own work fields
// are left as they were.
#include "editor/selection/vertexmoves.h"

#include <math.h>  // Required for: sqrtf()

#include <algorithm>  // Required for: std::sort(), std::lower_bound()
#include <utility>    // Required for: std::pair
#include <vector>     // Required for: std::vector

#include "editor/text/editinput.h"  // Required for: TabKeys
#include "foundation/vector.h"      // Required for: SMALLF
#include "mesh/object/object3d.h"

namespace {

const int kLeftShift = 329;

struct Frame {
  CVector t, b, n;
};

Frame FrameOf(CVector n) {
  Frame f;
  n.Normalise();
  f.n = n;
  f.t.Base(n, 0);
  f.b.Base(n, 1);
  return f;
}

// d taken along the axes of `from` and rebuilt along those of `to`.
CVector Carried(const CVector& d, const Frame& from, const Frame& to) {
  return to.t * d.dot(from.t) + to.b * d.dot(from.b) + to.n * d.dot(from.n);
}

CVector InFrame(const CVector& m, const Frame& f) { return f.t * m.x + f.n * m.y + f.b * m.z; }

bool Usable(const CObject3D* o) { return o && o->nVertices > 0 && o->Vertices; }

bool AnyTagged(const CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag) return true;
  return false;
}

// The normal pass uses the tags as work marks: the selection is kept across it.
void NormalsKeepingTags(CObject3D* o) {
  std::vector<int> tags(static_cast<size_t>(o->nVertices));
  for (int i = 0; i < o->nVertices; ++i) tags[static_cast<size_t>(i)] = o->Vertices[i].tag;
  o->CalculateNormals(-1);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = tags[static_cast<size_t>(i)];
}

const int kMarked = 777;

// Mean of normal(j) over the vertices j within SMALLF2 of vertex i; only the
// marked ones when `marked`. False when none is found.
template <class Normal>
bool MeanNear(const CObject3D* o, int i, bool marked, Normal normal, CVector* out) {
  const CVector p = o->Vertices[i].Stok;
  CVector sum{0, 0, 0};
  int n = 0;
  for (int j = 0; j < o->nVertices; ++j) {
    const CVertex& v = o->Vertices[j];
    if (marked && v.flags != kMarked) continue;
    if ((v.Stok - p).Norme2() >= SMALLF2 * SMALLF2) continue;
    sum += normal(j);
    ++n;
  }
  if (n == 0) return false;
  *out = sum / static_cast<float>(n);
  return true;
}

bool CornersValid(const CObject3D* o, const CFace& f) {
  return f.v0 >= 0 && f.v0 < o->nVertices && f.v1 >= 0 && f.v1 < o->nVertices && f.v2 >= 0 && f.v2 < o->nVertices;
}

// Marks the object for a rebuild and returns, per vertex, whether it is an
// untagged vertex sharing a face with a tagged one.
std::vector<char> Neighbours(CObject3D* o) {
  o->Modified = 1;
  std::vector<char> near(static_cast<size_t>(o->nVertices), 0);
  for (int i = 0; i < o->nFaces && o->Faces; ++i) {
    const CFace& f = o->Faces[i];
    if (!CornersValid(o, f)) continue;
    const int c[3] = {f.v0, f.v1, f.v2};
    bool any = false;
    for (int k : c) any = any || o->Vertices[k].tag != 0;
    if (!any) continue;
    for (int k : c)
      if (o->Vertices[k].tag == 0) near[static_cast<size_t>(k)] = 1;
  }
  return near;
}

// The keys a move reaches: the current one alone with left Shift held, else all.
void KeyRange(const CObject3D* o, bool shift, int* first, int* end) {
  const int keys = KeyCount(o);
  *first = 0;
  *end = keys;
  if (shift) {
    if (o->CurrentKey >= 0 && o->CurrentKey < keys) *first = o->CurrentKey, *end = o->CurrentKey + 1;
    else *end = 0;
  }
}

}  // namespace

void MoveVertices(CObject3D* obj, CVector m) {
  if (!Usable(obj)) return;
  if (!AnyTagged(obj)) return NormalsKeepingTags(obj);
  const bool shift = TabKeys[kLeftShift] != 0;
  const std::vector<char> near = Neighbours(obj);
  const CVector d = m * 0.25f;
  int first = 0, end = 0;
  KeyRange(obj, shift, &first, &end);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (!v.tag) continue;
    v.Stok += d;
    if (end <= first) continue;
    const Frame own = FrameOf(v.Norm);
    for (int k = first; k < end; ++k) {
      if (!obj->Keys[k]) continue;
      CShortVertex& key = obj->Keys[k][i];
      key.Stok += Carried(d, own, FrameOf(key.Norm));
    }
  }
  if (shift && KeyCount(obj) == 0)
    for (int i = 0; i < obj->nVertices; ++i)
      if (near[static_cast<size_t>(i)]) obj->Vertices[i].Stok += m * 0.125f;
  NormalsKeepingTags(obj);
}

void MoveVerticesN(CObject3D* obj, CVector m) {
  if (!Usable(obj)) return;
  if (!AnyTagged(obj)) return NormalsKeepingTags(obj);
  const bool shift = TabKeys[kLeftShift] != 0;
  const std::vector<char> near = Neighbours(obj);
  const size_t n = static_cast<size_t>(obj->nVertices);
  std::vector<CVector> faceNormal(n, CVector{0, 0, 0});
  std::vector<char> fromFace(n, 0);

  bool faces = false;
  for (int i = 0; i < obj->nFaces && obj->Faces; ++i) {
    const CFace& f = obj->Faces[i];
    if (!f.tag2 || !CornersValid(obj, f)) continue;
    faces = true;
    for (int k : {f.v0, f.v1, f.v2}) faceNormal[static_cast<size_t>(k)] = f.Norm, fromFace[static_cast<size_t>(k)] = 1;
  }
  if (faces) {
    // A tagged vertex off the selected faces takes the normal of a coincident
    // one on them; candidates are looked up by x in a sorted list.
    std::vector<std::pair<float, int>> onFaces;
    for (int j = 0; j < obj->nVertices; ++j)
      if (fromFace[static_cast<size_t>(j)]) onFaces.push_back({obj->Vertices[j].Stok.x, j});
    std::sort(onFaces.begin(), onFaces.end());
    const float reach = sqrtf(SMALLF);
    for (int i = 0; i < obj->nVertices; ++i) {
      if (!obj->Vertices[i].tag || fromFace[static_cast<size_t>(i)]) continue;
      const CVector& p = obj->Vertices[i].Stok;
      auto it = std::lower_bound(onFaces.begin(), onFaces.end(), std::make_pair(p.x - reach, -1));
      for (; it != onFaces.end() && it->first <= p.x + reach; ++it) {
        if ((obj->Vertices[it->second].Stok - p).Norme2() < SMALLF) {
          faceNormal[static_cast<size_t>(i)] = faceNormal[static_cast<size_t>(it->second)];
          break;
        }
      }
    }
  }
  auto frameOf = [&](int i) { return FrameOf(faces ? faceNormal[static_cast<size_t>(i)] : obj->Vertices[i].Norm); };

  const CVector q = m * 0.25f;
  int first = 0, end = 0;
  KeyRange(obj, shift, &first, &end);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (!v.tag) continue;
    const Frame own = frameOf(i);
    v.Stok += InFrame(q, own);
    for (int k = first; k < end; ++k) {
      if (!obj->Keys[k]) continue;
      CShortVertex& key = obj->Keys[k][i];
      key.Stok += InFrame(q, faces ? own : FrameOf(key.Norm));
    }
  }
  if (shift && KeyCount(obj) == 0)
    for (int i = 0; i < obj->nVertices; ++i)
      if (near[static_cast<size_t>(i)]) obj->Vertices[i].Stok += InFrame(q * 0.5f, frameOf(i));
  NormalsKeepingTags(obj);
}

CVector NormalTemp777(CObject3D* obj, int i) {
  CVector r{0, 0, 0};
  if (!Usable(obj) || i < 0 || i >= obj->nVertices) return r;
  auto normal = [obj](int j) { return obj->Vertices[j].Norm; };
  if (!MeanNear(obj, i, true, normal, &r)) MeanNear(obj, i, false, normal, &r);
  return r;
}

CVector NormalTemp777K(CObject3D* obj, int key, int i) {
  CVector r{0, 0, 0};
  if (!Usable(obj) || i < 0 || i >= obj->nVertices || key < 0 || key >= KeyCount(obj) || !obj->Keys[key]) return r;
  const CShortVertex* k = obj->Keys[key];
  MeanNear(obj, i, true, [k](int j) { return k[j].Norm; }, &r);
  return r;
}
