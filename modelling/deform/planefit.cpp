// Plane fitting by the normal equations, levelling on the plane and the square
// laid on it.
#include "modelling/deform/planefit.h"

#include <math.h>  // Required for: fabsf(), isfinite()

#include "foundation/matrix_mxn.h"
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: CleanNaN()

void PlaneFitSelection(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return;
  CVertex* V = obj->Vertices;
  CFace* F = obj->Faces;
  bool anyVertex = false, anyFace = false;
  for (int i = 0; i < obj->nVertices && !anyVertex; ++i) anyVertex = V[i].tag2 != 0;
  for (int i = 0; i < obj->nFaces && !anyFace; ++i) anyFace = F[i].tag2 != 0;
  // The clean-up before the fit tags every vertex and face it keeps, so the old
  // tags mean nothing here: what is not chosen is cleared.
  if (anyVertex) {
    for (int i = 0; i < obj->nVertices; ++i) V[i].tag = V[i].tag2;
    for (int i = 0; i < obj->nFaces; ++i) F[i].tag = V[F[i].v0].tag || V[F[i].v1].tag || V[F[i].v2].tag ? 1 : 0;
  } else if (anyFace) {
    for (int i = 0; i < obj->nVertices; ++i) V[i].tag = 0;
    for (int i = 0; i < obj->nFaces; ++i) {
      F[i].tag = F[i].tag2;
      if (F[i].tag) V[F[i].v0].tag = V[F[i].v1].tag = V[F[i].v2].tag = 1;
    }
  } else {
    for (int i = 0; i < obj->nVertices; ++i) V[i].tag = 1;
    for (int i = 0; i < obj->nFaces; ++i) F[i].tag = 1;
  }
}

bool FitPlane(const CObject3D* obj, FittedPlane* fit) {
  if (!obj || !fit || obj->nVertices <= 0 || !obj->Vertices) return false;
  const CVertex* V = obj->Vertices;
  int n = 0;
  double mx = 0.0, my = 0.0;
  for (int i = 0; i < obj->nVertices; ++i)
    if (V[i].tag) ++n, mx += V[i].Stok.x, my += V[i].Stok.y;
  if (n < 3) return false;
  mx /= n;
  my /= n;
  // Rows (x, y, 1) taken about the mean of x and y: the same a and b, and normal
  // equations that rounding cannot make singular for points far from the origin.
  CMatrix_MxN X, Z, XtX, inv, XtZ, c;
  if (!X.Init(n, 3) || !Z.Init(n, 1)) return false;
  for (int i = 0, r = 0; i < obj->nVertices; ++i) {
    if (!V[i].tag) continue;
    X.m[3 * r + 0] = (float)(V[i].Stok.x - mx);
    X.m[3 * r + 1] = (float)(V[i].Stok.y - my);
    X.m[3 * r + 2] = 1.0f;
    Z.m[r++] = V[i].Stok.z;
  }
  CMatrix_MxN* Xt = X.Transpose();
  const bool solved = Xt->m && XtX.Mul(Xt, &X) && inv.Inverse(&XtX) && XtZ.Mul(Xt, &Z) && c.Mul(&inv, &XtZ);
  delete Xt;
  if (!solved) return false;
  const float a = c.m[0], b = c.m[1];
  const float e = (float)(c.m[2] - a * mx - b * my);
  CVector normal{a, b, -1.0f};
  normal.Normalise();
  if (!isfinite(a) || !isfinite(b) || !isfinite(e) || normal.nanish()) return false;
  fit->a = a;
  fit->b = b;
  fit->e = e;
  fit->n = normal;
  return true;
}

CMatrix PlaneOrientation(const CVector& n) {
  CMatrix M;
  M.Id();
  CVector rows[3];
  rows[0].Base(n, 1);
  rows[1] = n;
  rows[2].Base(n, 0);
  for (int r = 0; r < 3; ++r) {
    M.m[4 * r + 0] = rows[r].x;
    M.m[4 * r + 1] = rows[r].y;
    M.m[4 * r + 2] = rows[r].z;
  }
  return M;
}

bool FitObjectPlane(CObject3D* obj, FittedPlane* fit) {
  if (!obj || !fit) return false;
  obj->awake();
  if (!AllFaceCornersValid(*obj)) return false;
  CleanNaN(obj);
  PlaneFitSelection(obj);
  return FitPlane(obj, fit);
}

namespace {

CVector LevellingAngles(const FittedPlane& fit) {
  const CMatrix inv = PlaneOrientation(fit.n).Inverse4x4();
  CVector r;
  inv.EulersDegrees(&r.x, &r.y, &r.z);
  return r;
}

}  // namespace

bool OrientationPlane(CObject3D* obj) {
  FittedPlane fit;
  if (!FitObjectPlane(obj, &fit)) return false;
  obj->Rot = LevellingAngles(fit);
  obj->Modified = 1;
  return true;
}

CObject3D* FittedPlaneQuad(CObject3D* obj) {
  FittedPlane fit;
  if (!FitObjectPlane(obj, &fit)) return nullptr;
  const float r = obj->CalculateRadius();
  CVector lo, hi;
  Box(obj, lo, hi);
  const float cx = 0.5f * (lo.x + hi.x), cy = 0.5f * (lo.y + hi.y), cz = 0.5f * (lo.z + hi.z);
  float y0 = cy;
  if (fabsf(fit.b) > 1e-6f * (1.0f + fabsf(fit.a))) {
    const float y = (cz - fit.a * cx - fit.e) / fit.b;
    if (isfinite(y)) y0 = y;
  }

  CObject3D* quad = new CObject3D;
  quad->Quad(CVector{-r, 0, -r}, CVector{r, 0, -r}, CVector{r, 0, r}, CVector{-r, 0, r});
  naming(quad->Name, "PLANE");
  quad->SetRefTexture();
  for (int i = 0; i < quad->nVertices; ++i) quad->Vertices[i].tag = quad->Vertices[i].tag2 = 0;
  quad->Rot = LevellingAngles(fit);
  quad->Coo = CVector{cx, y0, cz} + obj->Coo;
  quad->Status = 2;
  quad->Modified = 1;
  return quad;
}
