// Face sorting from the selection: keys per face, one descending sort, the
// face array rebuilt in the sorted order.
#include "modelling/select/sorting.h"

#include <math.h>  // Required for: sinf()

#include <algorithm>  // Required for: std::sort()
#include <utility>    // Required for: std::swap()
#include <vector>

#include "mesh/object/object3d.h"

void QuickSort(sort_value_hi* a, int lo, int hi) {
  while (lo < hi) {
    const float p = a[lo].key;
    int i = lo - 1, j = hi + 1;
    for (;;) {
      do --j;
      while (a[j].key < p);
      do ++i;
      while (a[i].key > p);
      if (i >= j) break;
      std::swap(a[i], a[j]);
    }
    // The parts are sorted apart, so either may go first: the smaller one by
    // recursion keeps the depth logarithmic.
    if (j - lo < hi - j) {
      QuickSort(a, lo, j);
      lo = j + 1;
    } else {
      QuickSort(a, j + 1, hi);
      hi = j;
    }
  }
}

namespace {

// Every face's Center from its corners; false (nothing written) when a corner
// lies outside the vertex array.
bool FaceCentres(CObject3D* o) {
  if (!o || !o->Faces || o->nFaces <= 0 || !o->Vertices) return false;
  const unsigned nv = (unsigned)o->nVertices;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if ((unsigned)f.v0 >= nv || (unsigned)f.v1 >= nv || (unsigned)f.v2 >= nv) return false;
  }
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    const CVector &a = o->Vertices[f.v0].Stok, &b = o->Vertices[f.v1].Stok, &c = o->Vertices[f.v2].Stok;
    f.Center = (a + b + c) / 3.0f;
  }
  return true;
}

bool AnySelected(const CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag2) return true;
  return false;
}

// Mean centre of the selected faces and the largest squared distance of any
// face centre from it.
void SelectionCentre(const CObject3D* o, CVector& m, float& e) {
  m = CVector{0, 0, 0};
  int n = 0;
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag2) m = m + o->Faces[i].Center, ++n;
  m = m / (float)n;
  e = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CVector d = o->Faces[i].Center - m;
    const float s = d.x * d.x + d.y * d.y + d.z * d.z;
    if (s > e) e = s;
  }
}

float Square(const CVector& d) { return d.x * d.x + d.y * d.y + d.z * d.z; }

// Sorts by descending key and installs the faces in that order.
void Rebuild(CObject3D* o, std::vector<sort_value_hi>& records) {
  const int nf = o->nFaces;
  QuickSort(records.data(), 0, nf - 1);
  CFace* faces = new CFace[nf];
  for (int k = 0; k < nf; ++k) faces[k] = o->Faces[records[k].index];
  ReplaceArrays(o, o->Vertices, o->nVertices, faces, nf);
  o->Modified = 1;
}

}  // namespace

void SortByDepth(CObject3D* obj) {
  if (!obj || !FaceCentres(obj) || !AnySelected(obj)) return;
  CVector m;
  float e;
  SelectionCentre(obj, m, e);
  std::vector<sort_value_hi> records(obj->nFaces);
  for (int i = 0; i < obj->nFaces; ++i) records[i] = {e - Square(obj->Faces[i].Center - m), i};
  Rebuild(obj, records);
}

void SortByDepthAlea(CObject3D* obj) {
  if (!obj || !FaceCentres(obj) || !AnySelected(obj)) return;
  CVector m;
  float t;
  SelectionCentre(obj, m, t);
  CVector mn, mx;
  Box(obj, mn, mx);
  const float wx = mx.x - mn.x, wz = mx.z - mn.z;
  // A box flat in x or z gives the sine no argument: the bands are dropped.
  const bool bands = wx > 0 && wz > 0;
  std::vector<sort_value_hi> records(obj->nFaces);
  for (int i = 0; i < obj->nFaces; ++i) {
    const CVector& c = obj->Faces[i].Center;
    float key = t - Square(c - m);
    if (bands) key += 0.2f * t * sinf((c.x - mn.x) * 9.424778f / wx + (c.z - mn.z) * 9.424778f / wz);
    records[i] = {key, i};
  }
  Rebuild(obj, records);
}

void SortByCloseClose(CObject3D* obj) {
  if (!obj || !FaceCentres(obj) || !AnySelected(obj)) return;
  obj->SetF012Near();
  const int nf = obj->nFaces;
  CFace* F = obj->Faces;
  // Faces by their starting level, for the passes at those levels.
  std::vector<std::pair<int, int>> start;
  for (int i = 0; i < nf; ++i) {
    F[i].tag = F[i].tag2;
    if (F[i].tag > 0) start.push_back({F[i].tag, i});
  }
  std::sort(start.begin(), start.end());
  // Each pass gives the untagged neighbours of the level's faces the next
  // level; the passes end with the first that tags nothing.
  std::vector<int> level, next;
  size_t s = 0;
  int L = 1;
  for (;; ++L) {
    while (s < start.size() && start[s].first < L) ++s;
    while (s < start.size() && start[s].first == L) level.push_back(start[s++].second);
    next.clear();
    for (int f : level) {
      const int n[3] = {F[f].f01, F[f].f12, F[f].f20};
      for (int g : n)
        if (g >= 0 && g < nf && F[g].tag == 0) {
          F[g].tag = L + 1;
          next.push_back(g);
        }
    }
    if (next.empty()) break;
    level.swap(next);
  }
  std::vector<sort_value_hi> records(nf);
  for (int i = 0; i < nf; ++i) records[i] = {(float)F[i].tag / (float)(L + 2), i};
  Rebuild(obj, records);
}
