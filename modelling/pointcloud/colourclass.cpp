// The colour class rule and the four overlap taggings.
#include "modelling/pointcloud/colourclass.h"

#include <math.h>

#include "mesh/object/object3d.h"
#include "modelling/select/volume.h"  // Required for: FrustumOfInterest(), InsideFrustum()

int COLOR_SS = 16;
float COLOR_VM = 2.5f;

int Colori(int R, int G, int B) {
  const int S = 3 * R + 6 * G + B;
  const int I = S / 10;
  if (I < COLOR_SS) return 7;
  if (S > 2109) return 0;
  // I >= COLOR_SS: at least 1 while the threshold is positive.
  if (I <= 0) return 7;
  const int r = R * 255 / I, g = G * 255 / I, b = B * 255 / I;
  if (r <= 9 && g <= 9 && b <= 9) return 7;
  const float D = COLOR_VM, fr = (float)r, fg = (float)g, fb = (float)b;
  if (fr > D * fg && fr > D * fb) return 1;
  if (fg > D * fr && fg > D * fb) return 2;
  if (fb > D * fr && fb > D * fg) return 3;
  if (fr > D * fb && fg > D * fb) return 4;
  if (fr > D * fg && fb > D * fg) return 5;
  if (fg > D * fr && fb > D * fr) return 6;
  return 0;
}

namespace {

bool Usable(const CObject3D* o) { return o && o->nVertices >= 0 && (o->nVertices == 0 || o->Vertices); }

void ClearTags(CObject3D* X) {
  for (int i = 0; i < X->nVertices; ++i) X->Vertices[i].tag = X->Vertices[i].tag2 = 0;
}

void TagFace(CObject3D* X, const CFace& f) {
  if (!FaceCornersValid(*X, f)) return;
  X->Vertices[f.v0].tag2 = X->Vertices[f.v1].tag2 = X->Vertices[f.v2].tag2 = 1;
}

template <class Test>
void TagByForm(CObject3D* X, CObject3D* Y, Test keep) {
  if (!Usable(X)) return;
  X->Calculate();
  if (Usable(Y)) Y->Calculate();
  ClearTags(X);
  for (int f = 0; f < X->nFaces; ++f)
    if (keep(fabsf(X->Faces[f].Norm.y))) TagFace(X, X->Faces[f]);
}

}  // namespace

void TagObjectFromFrustum(CObject3D* X, CObject3D* Y, float scale) {
  if (!Usable(X) || !Usable(Y)) return;
  X->Calculate();
  Y->Calculate();
  CVector frustum[5];
  FrustumOfInterest(Y, frustum, scale);
  ClearTags(X);
  for (int f = 0; f < X->nFaces; ++f) {
    const CFace& F = X->Faces[f];
    if (fabsf(F.Norm.y) > 0.7f && InsideFrustum(&F, frustum)) TagFace(X, F);
  }
}

void TagObjectFromForm(CObject3D* X, CObject3D* Y, float) {
  TagByForm(X, Y, [](float ny) { return ny > 0.7f; });
}

void TagObjectFromForm2(CObject3D* X, CObject3D* Y, float) {
  TagByForm(X, Y, [](float ny) { return ny < 0.2f || ny > 0.8f; });
}

void TagObjectFromForm3(CObject3D* X, CObject3D* Y, float) {
  TagByForm(X, Y, [](float ny) { return ny < 0.4f; });
}
