#include "mesh/collisionmesh.h"

#include <math.h>

#include "mesh/object3d.h"

namespace {

void SetCentreAndHalfSize(CFace& f, const CVector& c, const CVector& h) {
  f.mp0.x = c.x, f.mp0.y = c.y, f.mp1.x = c.z;
  f.mp1.y = h.x, f.mp2.x = h.y, f.mp2.y = h.z;
}

float HalfSpan(float a, float b, float c, float centre) {
  float lo = centre, hi = centre;
  for (float v : {a, b, c}) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  return hi - centre > centre - lo ? hi - centre : centre - lo;
}

bool KeysUsable(const CObject3D* o) {
  return o->nKeys >= 1 && o->Key1 >= 0 && o->Key1 < o->nKeys && o->Key2 >= 0 && o->Key2 < o->nKeys &&
         o->Keys[o->Key1] && o->Keys[o->Key2];
}

}  // namespace

CVector CollisionCentre(const CFace& f) { return CVector{f.mp0.x, f.mp0.y, f.mp1.x}; }
CVector CollisionHalfSize(const CFace& f) { return CVector{f.mp1.y, f.mp2.x, f.mp2.y}; }

bool CCollisionMesh::Start(CObject3D* obj, float response, float friction) {
  Tree.Free();
  Object = obj;
  Response = response;
  Friction = friction;
  if (!obj) return false;
  obj->Calculate();
  M.Id();
  M.RotationDegre(obj->Rot);
  M.Translation(obj->Coo);
  return true;
}

void CCollisionMesh::Init(CObject3D* obj, float response, float friction, int depth) {
  if (Start(obj, response, friction)) Tree.Build(depth, obj);
}

void CCollisionMesh::Init2(CObject3D* obj, float response, float friction, int depth) {
  if (Start(obj, response, friction)) Tree.BuildWithFigures(depth, obj);
}

void CCollisionMesh::Init3(CObject3D* obj, float response, float friction, int depth) {
  if (Start(obj, response, friction)) Tree.BuildWithFigures2(depth, obj);
}

void CCollisionMesh::OwnerMatrix(const CMatrix& m) {
  M = m;
  Owner = 1;
}

void CCollisionMesh::Actualise(int) {
  CObject3D* o = Object;
  if (!o) return;
  CMatrix R;
  R.Id();
  if (!Owner) {
    R.RotationDegre(o->Rot);
    M = R;
    M.Translation(o->Coo);
  } else {
    R = M;
    R.m[12] = R.m[13] = R.m[14] = 0.0f;
  }

  // World vertices and normals; a key out of range reads the rest positions.
  if (!KeysUsable(o)) {
    if (Owner)
      o->Calculate(&M, &R);
    else
      o->Calculate();
  } else {
    const CShortVertex* A = o->Keys[o->Key1];
    const CShortVertex* B = o->Keys[o->Key2];
    const float t = o->KeyRatio;
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector P = (B[i].Stok - A[i].Stok) * t + A[i].Stok;
      const CVector N = (B[i].Norm - A[i].Norm) * t + A[i].Norm;
      o->Vertices[i].Calc = P * M;
      o->Vertices[i].NormCalc = CVector{N.x * R.m[0] + N.y * R.m[4] + N.z * R.m[8],
                                        N.x * R.m[1] + N.y * R.m[5] + N.z * R.m[9],
                                        N.x * R.m[2] + N.y * R.m[6] + N.z * R.m[10]};
    }
    for (int f = 0; f < o->nFaces; ++f) {
      CFace& c = o->Faces[f];
      if (!FaceCornersValid(*o, c)) continue;
      CVector n = o->Vertices[c.v0].NormCalc + o->Vertices[c.v1].NormCalc + o->Vertices[c.v2].NormCalc;
      n.Normalise();
      c.NormCalc = n;
    }
  }

  // Extent and radius, in object space about the origin.
  Extent = CVector{-10000000.0f, -10000000.0f, -10000000.0f};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& s = o->Vertices[i].Stok;
    if (fabsf(s.x) > Extent.x) Extent.x = fabsf(s.x);
    if (fabsf(s.y) > Extent.y) Extent.y = fabsf(s.y);
    if (fabsf(s.z) > Extent.z) Extent.z = fabsf(s.z);
  }
  const float r2 = Extent.x * Extent.x + Extent.y * Extent.y + Extent.z * Extent.z;
  Radius = r2 < 1.1754944e-38f ? 0.0f : sqrtf(r2);
  if (Extent.x < SMALLF2) Extent.x = SMALLF2;
  if (Extent.y < SMALLF2) Extent.y = SMALLF2;
  if (Extent.z < SMALLF2) Extent.z = SMALLF2;
  Ready = 1;

  // Face centres, half-sizes and the box.
  bool first = true;
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& c = o->Faces[f];
    if (!FaceCornersValid(*o, c)) continue;
    const CVector& a = o->Vertices[c.v0].Calc;
    const CVector& b = o->Vertices[c.v1].Calc;
    const CVector& d = o->Vertices[c.v2].Calc;
    const CVector centre = (a + b + d) * 0.33333334f;
    SetCentreAndHalfSize(c, centre,
                         CVector{HalfSpan(a.x, b.x, d.x, centre.x), HalfSpan(a.y, b.y, d.y, centre.y),
                                 HalfSpan(a.z, b.z, d.z, centre.z)});
    for (const CVector* p : {&a, &b, &d}) {
      if (first) {
        Mini = Maxi = *p;
        first = false;
        continue;
      }
      if (p->x < Mini.x) Mini.x = p->x;
      if (p->y < Mini.y) Mini.y = p->y;
      if (p->z < Mini.z) Mini.z = p->z;
      if (p->x > Maxi.x) Maxi.x = p->x;
      if (p->y > Maxi.y) Maxi.y = p->y;
      if (p->z > Maxi.z) Maxi.z = p->z;
    }
  }
  if (first) Mini = Maxi = CVector{0, 0, 0};
}
