// The single-box fits in world coordinates and with upward weights, the fit of a
// finely cut copy, the axis-aligned tree and the two Jacobi forms of the box
// generator.
#include <float.h>   // Required for: FLT_MAX
#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: atanf(), cosf(), sinf()

#include <initializer_list>  // Required for: the corner loops

#include "foundation/jacobi.h"
#include "mesh/collision/pobgenerator.h"
#include "mesh/collision/pobgenerator_fit.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"

namespace {

// A tessellation pass at most quadruples the faces.
const int kMostCutFaces = 1 << 22;

CPOB* NewLeaf() {
  CPOB* node = new CPOB;
  *node = CPOB{};
  node->kind = 2;
  node->axis[0] = CVector{1, 0, 0};
  node->axis[1] = CVector{0, 1, 0};
  node->axis[2] = CVector{0, 0, 1};
  return node;
}

float Along(const CVector& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

float CornerAverage(const CObject3D* obj, const CFace& t, int a) {
  return (Along(obj->Vertices[t.v0].Stok, a) + Along(obj->Vertices[t.v1].Stok, a) +
          Along(obj->Vertices[t.v2].Stok, a)) / 3.0f;
}

}  // namespace

CMatrix CPOBGenerator::Jacobi(const CMatrix& A) { return ::Jacobi(A); }

CMatrix CPOBGenerator::JacobiNew(const CMatrix& A) {
  static const int kOff[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
  CMatrix V;
  V.Id();
  CMatrix B = A;
  for (int pass = 0; pass < 500; pass++) {
    int p = -1, q = -1;
    float best = 0.0f;
    for (const auto& e : kOff) {
      const float a = f_abs(B.m[4 * e[0] + e[1]]);
      if (a > best) best = a, p = e[0], q = e[1];
    }
    if (p < 0) return V;  // already diagonal
    const float diff = B.m[4 * q + q] - B.m[4 * p + p];
    float theta = 0.0f;
    if (f_abs(diff) > 1e-8f) theta = 0.5f * atanf(2.0f * B.m[4 * p + q] / diff);
    const float c = cosf(theta), s = sinf(theta);
    CMatrix R;
    R.Id();
    R.m[4 * p + p] = c;
    R.m[4 * q + q] = c;
    R.m[4 * p + q] = s;
    R.m[4 * q + p] = -s;
    const CMatrix Rt = R.Transpose();
    V = Rt * V;
    B = Rt * B * R;
    CMatrix off = B;
    off.m[0] = off.m[5] = off.m[10] = 0.0f;
    if (off.Norme3x3() < 1e-8f) break;
  }
  return V;
}

CPOB* CPOBGenerator::POBFromEvictNT(CObject3D* obj, int nt) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  CPOB* node = new CPOB;
  pobfit::Options fit;
  fit.select = pobfit::Select::OtherTexture;
  fit.form = pobfit::Form::AroundMean;
  fit.world = true;
  fit.bound = 1000.0f;
  int faces = 0;
  pobfit::Fit(obj, nt, node, fit, &faces);
  return node;
}

CPOB* CPOBGenerator::POBFromPoints(CObject3D* obj, int tag) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  CPOB* node = new CPOB;
  pobfit::Options fit;
  fit.upward = true;
  fit.bound = 10.0f;
  int faces = 0;
  pobfit::Fit(obj, tag, node, fit, &faces);
  return node;
}

CPOB* CPOBGenerator::POBFrom(CObject3D* obj, int depth) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const float r = 0.05f * obj->CalculateRadius();
  // The passes mark the faces they read: they work on copies only.
  CObject3D* cut = obj->Duplicate2();
  if (!cut) return nullptr;
  for (int pass = 0; pass < 5 && cut->nFaces <= kMostCutFaces / 4; pass++) {
    CObject3D* next = cut->TesselateLength42(r);
    if (!next) break;
    DeleteObject(cut);
    cut = next;
  }
  for (int f = 0; f < cut->nFaces; f++) cut->Faces[f].tag = 0;
  CPOB* tree = POBFrom2(cut, 0, depth);
  DeleteObject(cut);
  return tree;
}

CPOB* CPOBGenerator::POBFrom1(CObject3D* obj, int tag, int depth) {
  depth = pobfit::Depth(depth);
  if (!obj || !AllFaceCornersValid(*obj) || (depth > 0 && tag > INT_MAX - depth)) return nullptr;
  return AxisTree(obj, tag, depth);
}

CPOB* CPOBGenerator::AxisTree(CObject3D* obj, int tag, int depth) {
  CPOB* node = NewLeaf();
  double sum[3] = {0, 0, 0};
  int count = 0;
  for (int f = 0; f < obj->nFaces; f++) {
    const CFace& t = obj->Faces[f];
    if (t.tag != tag) continue;
    for (int c : {t.v0, t.v1, t.v2}) {
      const CVector& p = obj->Vertices[c].Stok;
      sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
    }
    count++;
  }
  CVector m{0, 0, 0};
  if (count > 0) {
    const double n = 3.0 * count;
    m = CVector{(float)(sum[0] / n), (float)(sum[1] / n), (float)(sum[2] / n)};
    float hi[3] = {-10000, -10000, -10000}, lo[3] = {10000, 10000, 10000};
    for (int f = 0; f < obj->nFaces; f++) {
      const CFace& t = obj->Faces[f];
      if (t.tag != tag) continue;
      for (int c : {t.v0, t.v1, t.v2})
        for (int a = 0; a < 3; a++) {
          const float d = Along(obj->Vertices[c].Stok, a) - Along(m, a);
          if (d > hi[a]) hi[a] = d;
          if (d < lo[a]) lo[a] = d;
        }
    }
    node->centre = m;
    for (int a = 0; a < 3; a++) {
      node->centre += node->axis[a] * ((hi[a] + lo[a]) * 0.5f);
      node->extentMax[a] = (hi[a] - lo[a]) * 0.5f;
      node->extentMin[a] = -node->extentMax[a];
    }
  }
  if (depth <= 0) return node;

  node->kind = 1;
  float ratio[3];
  for (int a = 0; a < 3; a++) {
    int above = 0;
    for (int f = 0; f < obj->nFaces; f++)
      if (obj->Faces[f].tag == tag && CornerAverage(obj, obj->Faces[f], a) > Along(m, a)) above++;
    const int rest = obj->nFaces - above;
    ratio[a] = rest > 0 ? (float)above / rest : (above > 0 ? FLT_MAX : 0.0f);
  }
  int axis = 0;
  if (ratio[1] > ratio[0] && ratio[1] > ratio[2])
    axis = 1;
  else if (ratio[2] > ratio[0] && ratio[2] > ratio[1])
    axis = 2;
  const float split = Along(m, axis);
  for (int side = 0; side < 2; side++) {
    int moved = 0;
    for (int f = 0; f < obj->nFaces; f++) {
      CFace& t = obj->Faces[f];
      if (t.tag != tag) continue;
      const float c = CornerAverage(obj, t, axis);
      if (side == 0 ? c > split : c < split) t.tag = tag + 1, moved++;
    }
    // A child holding every face of its node would split the same way again.
    CPOB* child = AxisTree(obj, tag + 1, moved == count ? 0 : depth - 1);
    (side == 0 ? node->first : node->second) = child;
    for (int f = 0; f < obj->nFaces; f++)
      if (obj->Faces[f].tag == tag + 1) obj->Faces[f].tag = tag;
  }
  return node;
}
