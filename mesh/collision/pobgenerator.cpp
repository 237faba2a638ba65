// Oriented box fits and the three split trees over the tagged faces of a mesh.
#include "mesh/collision/pobgenerator.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: isfinite()

#include "foundation/jacobi.h"
#include "foundation/matrix.h"
#include "mesh/collision/pobgenerator_fit.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"

namespace pobfit {

namespace {

bool Chosen(const CFace& t, int key, Select select) {
  return select == Select::Tag ? t.tag == key : t.nT != key;
}

const CVector& Corner(const CVertex& v, bool world) { return world ? v.Calc : v.Stok; }

}  // namespace

CVector Fit(CObject3D* obj, int key, CPOB* node, const Options& o, int* faces) {
  *node = CPOB{};
  node->kind = 2;
  node->axis[0] = CVector{1, 0, 0};
  node->axis[1] = CVector{0, 1, 0};
  node->axis[2] = CVector{0, 0, 1};
  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].tag = 0;

  double sum[3] = {0, 0, 0};
  float low[3] = {o.bound, o.bound, o.bound}, high[3] = {-o.bound, -o.bound, -o.bound};
  int count = 0;
  for (int f = 0; f < obj->nFaces; f++) {
    const CFace& t = obj->Faces[f];
    if (!Chosen(t, key, o.select)) continue;
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int k = 0; k < 3; k++) {
      CVertex& v = obj->Vertices[c[k]];
      v.tag = 1;
      const CVector& q = Corner(v, o.world);
      sum[0] += q.x, sum[1] += q.y, sum[2] += q.z;
      const float p[3] = {q.x, q.y, q.z};
      for (int i = 0; i < 3; i++) {
        if (p[i] < low[i]) low[i] = p[i];
        if (p[i] > high[i]) high[i] = p[i];
      }
    }
    count++;
  }
  *faces = count;
  if (count == 0) return CVector{0, 0, 0};

  const double n = 3.0 * count;
  const CVector m = o.reference == Reference::Mean
                        ? CVector{(float)(sum[0] / n), (float)(sum[1] / n), (float)(sum[2] / n)}
                        : CVector{(low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f};
  // Each face's scatter, and the weighted sum beside the plain one: a weight
  // total of 0 falls back on the plain scatter.
  double cov[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, weighted[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  double weights = 0;
  for (int f = 0; f < obj->nFaces; f++) {
    const CFace& t = obj->Faces[f];
    if (!Chosen(t, key, o.select)) continue;
    const double w = o.upward ? 0.5 * t.Norm.y + 0.5 : 1.0;
    weights += w;
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int k = 0; k < 3; k++) {
      const CVector d = Corner(obj->Vertices[c[k]], o.world) - m;
      const float p[3] = {d.x, d.y, d.z};
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
          const double s = (double)p[j] * p[i];
          cov[i][j] += s;
          weighted[i][j] += w * s;
        }
    }
  }
  const bool useWeights = o.upward && weights != 0;
  CMatrix C;
  C.Id();
  bool finite = true;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      const float e = (float)(useWeights ? weighted[i][j] / (weights * n) : cov[i][j] / n);
      C.m[4 * i + j] = e;
      finite = finite && isfinite(e);
    }
  if (finite) {
    const CMatrix V = Jacobi(C);
    for (int k = 0; k < 3; k++) {
      node->axis[k] = V.row(k);
      node->axis[k].Normalise();
    }
  }

  float hi[3] = {-o.bound, -o.bound, -o.bound}, lo[3] = {o.bound, o.bound, o.bound};
  for (int i = 0; i < obj->nVertices; i++) {
    if (obj->Vertices[i].tag != 1) continue;
    const CVector d = Corner(obj->Vertices[i], o.world) - m;
    for (int k = 0; k < 3; k++) {
      const float s = node->axis[k].dot(d);
      if (s > hi[k]) hi[k] = s;
      if (s < lo[k]) lo[k] = s;
    }
  }
  node->centre = m;
  for (int k = 0; k < 3; k++) {
    if (o.form == Form::AroundMean) {
      node->extentMax[k] = hi[k];
      node->extentMin[k] = lo[k];
      continue;
    }
    node->centre += node->axis[k] * ((hi[k] + lo[k]) * 0.5f);
    node->extentMax[k] = o.form == Form::Symmetric ? (hi[k] - lo[k]) * 0.5f : hi[k];
    node->extentMin[k] = -node->extentMax[k];
  }
  return m;
}

}  // namespace pobfit

namespace {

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
  pobfit::Options fit;
  fit.reference = full ? pobfit::Reference::Bounds : pobfit::Reference::Mean;
  int faces = 0;
  const CVector point = pobfit::Fit(obj, tag, node, fit, &faces);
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
    int left = 0, moved = 0;
    for (int f = 0; f < obj->nFaces; f++) {
      CFace& t = obj->Faces[f];
      if (t.tag != tag) continue;
      Sides(obj, t, n, np, d);
      const bool move = zero ? (d[0] > 0 && d[1] > 0 && d[2] > 0) : (d[0] <= 0 || d[1] <= 0 || d[2] <= 0);
      if (move)
        t.tag = tag + 1, moved++;
      else
        left++;
    }
    if (full || left >= 8) {
      // A child that holds every face of its node would split the same way
      // again: it stays a leaf.
      CPOB* built = Tree(obj, tag + 1, moved == faces ? 0 : depth - 1, split);
      if (zero)
        node->second = built;
      else
        node->first = built;
      Restore(obj, tag);
      moved = 0;
      for (int f = 0; f < obj->nFaces; f++) {
        CFace& t = obj->Faces[f];
        if (t.tag != tag) continue;
        Sides(obj, t, n, np, d);
        if (zero ? (d[0] < 0 && d[1] < 0 && d[2] < 0) : (d[0] >= 0 || d[1] >= 0 || d[2] >= 0)) t.tag = tag + 1, moved++;
      }
      built = Tree(obj, tag + 1, moved == faces ? 0 : depth - 1, split);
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
  depth = pobfit::Depth(depth);
  if (!Usable(obj, tag, depth)) return nullptr;
  return Tree(obj, tag, depth, Split::Mean);
}

CPOB* CPOBGenerator::POBFrom2zero(CObject3D* obj, int tag, int depth) {
  depth = pobfit::Depth(depth);
  if (!Usable(obj, tag, depth)) return nullptr;
  return Tree(obj, tag, depth, Split::Centre);
}

CPOB* CPOBGenerator::POBFrom2F(CObject3D* obj, int tag, int depth) {
  depth = pobfit::Depth(depth);
  if (!Usable(obj, tag, depth)) return nullptr;
  return Tree(obj, tag, depth, Split::Full);
}

CPOB* CPOBGenerator::POBFrom2Topo(CObject3D* obj, int tag) {
  if (!Usable(obj, tag, 0)) return nullptr;
  if (tag == 0) leafCounter = 0;
  CPOB* node = new CPOB;
  pobfit::Options fit;
  fit.form = pobfit::Form::FromMean;
  int faces = 0;
  pobfit::Fit(obj, tag, node, fit, &faces);
  return node;
}
