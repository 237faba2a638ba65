// Colour and frustum fits of scans over the scene's textures.
#include "modelling/scene/pointfits.h"

#include <stdlib.h>

#include <initializer_list>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/pointcloud/colourclass.h"  // Required for: TagObjectFrom*()
#include "modelling/pointcloud/icp.h"
#include "modelling/pointcloud/objectfits.h"   // Required for: MarkFaceVertices(), PlaceFitted()
#include "modelling/scene/pointcolours.h"      // Required for: Colorie(), Intensity()

namespace {

bool Usable(const CObject3D* o) { return o && o->nVertices >= 0 && (o->nVertices == 0 || o->Vertices); }

bool ColourFit(CObject3D* A, CObject3D* B, bool lockRotation) {
  if (!Usable(A) || !Usable(B)) return false;
  Colorie(A);
  Colorie(B);
  for (CObject3D* o : {A, B}) {
    o->Calculate();
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0, o->Vertices[i].tag2 = 1;
  }
  MarkFaceVertices(B, false);
  MarkFaceVertices(A, false);
  std::vector<float> model(3 * (size_t)B->nVertices + 3), records(9 * (size_t)A->nVertices + 9);
  std::vector<int> used;
  int c = 0;
  for (int i = 0; i < B->nVertices; ++i) {
    const CVertex& v = B->Vertices[i];
    if (!v.tag) continue;
    model[3 * c] = v.Stok.x, model[3 * c + 1] = v.Stok.y, model[3 * c + 2] = v.Stok.z;
    used.push_back(i);
    ++c;
  }
  int n = 0;
  for (int i = 0; i < A->nVertices; ++i) {
    const CVertex& v = A->Vertices[i];
    if (!v.tag || v.tag2 != 1) continue;
    float* r = &records[9 * (size_t)n++];
    r[0] = v.Stok.x, r[1] = v.Stok.y, r[2] = v.Stok.z;
    r[3] = v.Norm.x, r[4] = v.Norm.y, r[5] = v.Norm.z;
    r[6] = v.Diffuse.r, r[7] = v.Diffuse.g, r[8] = v.Diffuse.b;
  }
  IcpPointTransformationRGB f(model.data(), c, 3);
  if (f.tree) {
    f.modelNormals = f.computeNormals(-1, 5.0f);
    f.modelColours = (float*)malloc(sizeof(float) * 3 * (size_t)c);
    if (!f.modelNormals || !f.modelColours) return false;
    for (int k = 0; k < c; ++k) {
      const CVertex& v = B->Vertices[used[k]];
      f.modelNormals[3 * k] = v.Norm.x, f.modelNormals[3 * k + 1] = v.Norm.y, f.modelNormals[3 * k + 2] = v.Norm.z;
      f.modelColours[3 * k] = v.Diffuse.r, f.modelColours[3 * k + 1] = v.Diffuse.g;
      f.modelColours[3 * k + 2] = v.Diffuse.b;
    }
  }
  f.lockRotation = lockRotation;
  f.maxIterations = 100;
  Matrix R = Matrix::eye(3), t(3, 1);
  f.fit(records.data(), n, R, t, -1);
  if (f.failed) return false;
  PlaceFitted(A, B, R, t, true);
  return true;
}

}  // namespace

bool ICP_FIT2_COLOR(CObject3D* A, CObject3D* B, float, float, float) { return ColourFit(A, B, false); }

bool ICP_FIT2_COLOR_TR(CObject3D* A, CObject3D* B, float, float, float) { return ColourFit(A, B, true); }

int BestFrustumPass(const float residual[4]) {
  int best = 0;
  for (int e = 1; e < 4; ++e)
    if (residual[e] < residual[best]) best = e;
  return best;
}

float NearHalfCut(CObject3D* B) {
  float lo = 100000, hi = 0;
  for (int i = 0; i < B->nVertices; ++i) {
    if (!B->Vertices[i].tag) continue;
    const float d = B->Vertices[i].Stok.Norme();
    if (d < lo) lo = d;
    if (d > hi) hi = d;
  }
  const float mid = (lo + hi) * 0.5f;
  for (int i = 0; i < B->nVertices; ++i)
    if (B->Vertices[i].tag && B->Vertices[i].Stok.Norme() > mid) B->Vertices[i].tag2 = 0;
  return mid;
}

bool ICP_FIT2_FRUSTUM(CObject3D* A, CObject3D* B, bool allOfB, bool nearHalf) {
  if (!Usable(A) || !Usable(B)) return false;
  Intensity(A);
  Intensity(B);
  std::vector<float> model(3 * (size_t)B->nVertices + 3), sample(3 * (size_t)A->nVertices + 3);
  void (*const tagging[4])(CObject3D*, CObject3D*, float) = {TagObjectFromFrustum, TagObjectFromForm,
                                                             TagObjectFromForm2, TagObjectFromForm3};
  float residual[4];
  Matrix R[4], t[4];
  for (int e = 0; e < 4; ++e) {
    tagging[e](A, B, 1.0f);
    tagging[e](B, A, 1.0f);
    MarkFaceVertices(B, false);
    if (allOfB)
      for (int i = 0; i < B->nVertices; ++i) B->Vertices[i].tag2 = 1;
    if (nearHalf) NearHalfCut(B);
    MarkFaceVertices(A, false);
    const int nb = SampleMarked(B, model.data(), true), na = SampleMarked(A, sample.data(), true);
    IcpPointTranslate f(model.data(), nb, 3);
    f.hasGlobalDir = false;
    R[e] = Matrix::eye(3);
    t[e] = Matrix(3, 1);
    residual[e] = f.fit(sample.data(), na, R[e], t[e], -1);
    if (f.failed) return false;
  }
  const int best = BestFrustumPass(residual);
  PlaceFitted(A, B, R[best], t[best], false);
  return true;
}
