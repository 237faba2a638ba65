// Oriented box fits and the three split trees over the tagged faces of a mesh.
#include "mesh/collision/pobgenerator.h"

#include <limits.h>  // Required for: INT_MAX

#include "foundation/jacobi.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"

namespace {

const float kBound = 10000.0f;

enum class Extent { Symmetric, FromMean };
enum class Reference { Mean, Bounds };

// Marks the corners of the faces at tag in the vertex tags (all others 0), fits
// the principal axes of their corner cloud and stores the box. A tag without
// faces gives a box at the origin with the world axes and zero extents. The
// scatter is taken about the reference point (the mean of the corners or the
// centre of their bounds), which is returned as the split point.
CVector Fit(CObject3D* obj, int tag, CPOB* node, Extent form, Reference ref) {
  *node = CPOB{};
  node->kind = 2;
  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].tag = 0;

  double sum[3] = {0, 0, 0};
  float low[3] = {kBound, kBound, kBound}, high[3] = {-kBound, -kBound, -kBound};
  int count = 0;
  for (int f = 0; f < obj->nFaces; f++) {
    const CFace& t = obj->Faces[f];
    if (t.tag != tag) continue;
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int k = 0; k < 3; k++) {
      CVertex& v = obj->Vertices[c[k]];
      v.tag = 1;
      sum[0] += v.Stok.x, sum[1] += v.Stok.y, sum[2] += v.Stok.z;
      const float p[3] = {v.Stok.x, v.Stok.y, v.Stok.z};
      for (int i = 0; i < 3; i++) {
        if (p[i] < low[i]) low[i] = p[i];
        if (p[i] > high[i]) high[i] = p[i];
      }
    }
    count++;
  }
  node->axis[0] = CVector{1, 0, 0};
  node->axis[1] = CVector{0, 1, 0};
  node->axis[2] = CVector{0, 0, 1};
  if (count == 0) return CVector{0, 0, 0};

  const double n = 3.0 * count;
  const CVector m = ref == Reference::Mean
                        ? CVector{(float)(sum[0] / n), (float)(sum[1] / n), (float)(sum[2] / n)}
                        : CVector{(low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f};
  double cov[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int f = 0; f < obj->nFaces; f++) {
    const CFace& t = obj->Faces[f];
    if (t.tag != tag) continue;
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int k = 0; k < 3; k++) {
      const CVector d = obj->Vertices[c[k]].Stok - m;
      const float p[3] = {d.x, d.y, d.z};
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) cov[i][j] += (double)p[j] * p[i];
    }
  }
  CMatrix C;
  C.Id();
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) C.m[4 * i + j] = (float)(cov[i][j] / n);
  const CMatrix V = Jacobi(C);
  for (int k = 0; k < 3; k++) {
    node->axis[k] = V.row(k);
    node->axis[k].Normalise();
  }

  float hi[3] = {-kBound, -kBound, -kBound}, lo[3] = {kBound, kBound, kBound};
  for (int i = 0; i < obj->nVertices; i++) {
    if (obj->Vertices[i].tag != 1) continue;
    const CVector d = obj->Vertices[i].Stok - m;
    for (int k = 0; k < 3; k++) {
      const float s = node->axis[k].dot(d);
      if (s > hi[k]) hi[k] = s;
      if (s < lo[k]) lo[k] = s;
    }
  }
  node->centre = m;
  for (int k = 0; k < 3; k++) {
    node->centre += node->axis[k] * ((hi[k] + lo[k]) * 0.5f);
    node->extentMax[k] = form == Extent::Symmetric ? (hi[k] - lo[k]) * 0.5f : hi[k];
    node->extentMin[k] = -node->extentMax[k];
  }
  return m;
}

// Axis 1 or 2 only when strictly the longest; ties go to axis 0.
int SplitAxis(const CPOB& b) {
  const float h0 = b.extentMax[0], h1 = b.extentMax[1], h2 = b.extentMax[2];
  if (h1 > h0 && h1 > h2) return 1;
  if (h2 > h0 && h2 > h1) return 2;
  return 0;
}

// Signed distances of the three corners of f to the plane through P across n.
void Sides(const CObject3D* obj, const CFace& f, const CVector& n, float np, float d[3]) {
  d[0] = n.dot(obj->Vertices[f.v0].Stok) - np;
  d[1] = n.dot(obj->Vertices[f.v1].Stok) - np;
  d[2] = n.dot(obj->Vertices[f.v2].Stok) - np;
}

void Restore(CObject3D* obj, int tag) {
  for (int f = 0; f < obj->nFaces; f++)
    if (obj->Faces[f].tag == tag + 1) obj->Faces[f].tag = tag;
}

bool Usable(const CObject3D* obj, int tag, int depth) {
  if (!obj) return false;
  if (depth > 0 && tag > INT_MAX - depth) return false;
  return AllFaceCornersValid(*obj);
}

}  // namespace

CPOB* CPOBGenerator::Tree(CObject3D* obj, int tag, int depth, Split split) {
  const bool zero = split == Split::Centre, full = split == Split::Full;
  if (tag == 0 && !full) leafCounter = 0;
  CPOB* node = new CPOB;
  const CVector point = Fit(obj, tag, node, Extent::Symmetric, full ? Reference::Bounds : Reference::Mean);
  if (depth < 1) {
    if (full) {
      node->leafCount = leafCounter;
      stopDepth = depth;
    }
    leafCounter++;
  } else {
    node->kind = 1;
    const CVector n = node->axis[SplitAxis(*node)];
    const float np = n.dot(zero ? node->centre : point);
    float d[3];
    int left = 0;
    for (int f = 0; f < obj->nFaces; f++) {
      CFace& t = obj->Faces[f];
      if (t.tag != tag) continue;
      Sides(obj, t, n, np, d);
      const bool move = zero ? (d[0] > 0 && d[1] > 0 && d[2] > 0) : (d[0] <= 0 || d[1] <= 0 || d[2] <= 0);
      if (move)
        t.tag = tag + 1;
      else
        left++;
    }
    if (full || left >= 8) {
      CPOB* built = Tree(obj, tag + 1, depth - 1, split);
      if (zero)
        node->second = built;
      else
        node->first = built;
      Restore(obj, tag);
      for (int f = 0; f < obj->nFaces; f++) {
        CFace& t = obj->Faces[f];
        if (t.tag != tag) continue;
        Sides(obj, t, n, np, d);
        if (zero ? (d[0] < 0 && d[1] < 0 && d[2] < 0) : (d[0] >= 0 || d[1] >= 0 || d[2] >= 0)) t.tag = tag + 1;
      }
      built = Tree(obj, tag + 1, depth - 1, split);
      if (zero)
        node->first = built;
      else
        node->second = built;
      Restore(obj, tag);
    } else {
      Restore(obj, tag);
      node->kind = 2;
      leafCounter++;
      stopDepth = depth;
    }
  }
  if (tag == 0 && !full) node->leafCount = leafCounter;
  return node;
}

CPOB* CPOBGenerator::POBFrom2(CObject3D* obj, int tag, int depth) {
  if (!Usable(obj, tag, depth)) return nullptr;
  return Tree(obj, tag, depth, Split::Mean);
}

CPOB* CPOBGenerator::POBFrom2zero(CObject3D* obj, int tag, int depth) {
  if (!Usable(obj, tag, depth)) return nullptr;
  return Tree(obj, tag, depth, Split::Centre);
}

CPOB* CPOBGenerator::POBFrom2F(CObject3D* obj, int tag, int depth) {
  if (!Usable(obj, tag, depth)) return nullptr;
  return Tree(obj, tag, depth, Split::Full);
}

CPOB* CPOBGenerator::POBFrom2Topo(CObject3D* obj, int tag) {
  if (!Usable(obj, tag, 0)) return nullptr;
  if (tag == 0) leafCounter = 0;
  CPOB* node = new CPOB;
  Fit(obj, tag, node, Extent::FromMean, Reference::Mean);
  return node;
}
