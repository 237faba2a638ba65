// Smooth regions and contour vertices. The growth of a region reaches the same
// faces as repeated passes in face order would (joining depends only on the
// two faces of an edge), through a work list; the widening is one pass in
// face order, whose result depends on that order. Work marks live in arrays
// of the call, never in the faces.
#include "modelling/select/contours.h"

#include <string.h>  // Required for: memcpy()

#include <algorithm>  // Required for: std::stable_sort()
#include <utility>    // Required for: std::pair
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear

namespace {

int Across(const CObject3D* o, int n) { return n >= 0 && n < o->nFaces ? n : -1; }

// Every face holding label grows, the seed's region and any held before.
void Grow(CObject3D* o, int seed, int label) {
  CFace* F = o->Faces;
  F[seed].tag = label;
  std::vector<int> work;
  for (int i = 0; i < o->nFaces; ++i)
    if (F[i].tag == label) work.push_back(i);
  while (!work.empty()) {
    const CFace& f = F[work.back()];
    work.pop_back();
    for (int e : {f.f01, f.f12, f.f20}) {
      const int n = Across(o, e);
      if (n < 0 || F[n].tag != 0 || !(F[n].Norm.dot(f.Norm) > 0.94f)) continue;
      F[n].tag = label;
      work.push_back(n);
    }
  }
}

void Widen(CObject3D* o, int label) {
  CFace* F = o->Faces;
  for (int i = 0; i < o->nFaces; ++i) {
    if (F[i].tag != label) continue;
    for (int e : {F[i].f01, F[i].f12, F[i].f20}) {
      const int n = Across(o, e);
      if (n >= 0) F[n].tag = label;
    }
  }
}

int LinkOf(const CVertex& v) {
  int link;
  memcpy(&link, &v.coef, sizeof link);
  return link;
}

}  // namespace

void TagFacesNormals(CObject3D* obj, int seed, int label) {
  if (!obj || !obj->Faces || seed < 0 || seed >= obj->nFaces) return;
  // With label 0 the growth would change nothing.
  if (obj->Faces[seed].tag == 0 && label != 0) Grow(obj, seed, label);
  Widen(obj, label);
}

void TagWithNormals(CObject3D* obj) {
  if (!obj || !obj->Faces || obj->nFaces <= 0) {
    if (obj && obj->Faces)
      for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag2 = 0;
    return;
  }
  CFace* F = obj->Faces;
  const int nf = obj->nFaces;
  for (int i = 0; i < nf; ++i) F[i].tag = 0;
  // Widening never clears a tag, so the lowest untagged face only moves up.
  int labels = 0;
  for (int i = 0; i < nf; ++i)
    if (F[i].tag == 0) TagFacesNormals(obj, i, ++labels);
  std::vector<std::pair<long long, int>> count((size_t)labels);  // (faces, label)
  for (int l = 0; l < labels; ++l) count[(size_t)l] = {0, l + 1};
  for (int i = 0; i < nf; ++i)
    if (F[i].tag >= 1 && F[i].tag <= labels) ++count[(size_t)F[i].tag - 1].first;
  // Largest first. The exchange sort of the regions (each position in turn
  // swapped with every later one that is strictly larger) leaves at the first
  // position the lowest label of the largest size; past it only the sizes
  // decide which labels come before the cut, and a stable sort gives both.
  std::stable_sort(count.begin(), count.end(),
                   [](const std::pair<long long, int>& a, const std::pair<long long, int>& b) {
                     return a.first > b.first;
                   });
  int cut = 0;
  for (int p = 1; p < labels; ++p) {
    if (count[(size_t)p].first * 4 < count[(size_t)p - 1].first || count[(size_t)p].first < nf / 16) {
      cut = p;
      break;
    }
  }
  for (int i = 0; i < nf; ++i) F[i].tag2 = 0;
  if (cut == 0) return;
  std::vector<char> body((size_t)labels + 1, 0);
  for (int p = 0; p < cut; ++p) body[(size_t)count[(size_t)p].second] = 1;
  for (int i = 0; i < nf; ++i)
    if (F[i].tag >= 1 && F[i].tag <= labels && body[(size_t)F[i].tag]) F[i].tag2 = 1;
}

void SelectVerticesOnContours(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return;
  CObject3D* copy = obj->Faces && obj->nFaces > 0 ? ConvertLinear(obj, SMALLF, 100.0f, 1) : nullptr;
  CVertex* V = obj->Vertices;
  if (!copy) {
    for (int i = 0; i < obj->nVertices; ++i) V[i].tag2 = 0;
    return;
  }
  copy->SetF012();
  TagWithNormals(copy);
  CVertex* W = copy->Vertices;
  for (int j = 0; j < copy->nVertices; ++j) W[j].tag = 0;
  for (int i = 0; i < copy->nFaces; ++i) {
    const CFace& f = copy->Faces[i];
    if (f.tag2 == 0) W[f.v0].tag = W[f.v1].tag = W[f.v2].tag = 1;
  }
  // The weld leaves each vertex's index in the copy in tag2 and, in coef, the
  // vertex it merged into (-1 for the vertex a copy vertex was made from).
  for (int i = 0; i < obj->nVertices; ++i) {
    const int j = V[i].tag2;
    V[i].tag2 = LinkOf(V[i]) == -1 && j >= 0 && j < copy->nVertices ? W[j].tag : 0;
    V[i].coef = 0.0f;
  }
  DeleteObject(copy);
}
