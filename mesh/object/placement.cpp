// Placement of a mesh object: its matrix from position and rotation, world copies
// of positions and normals, baking transforms into the geometry and key frames,
// the vertex mean, the visibility sphere, in-place scaling and rotation, the box.
#include "mesh/object/placement.h"

#include <math.h>  // Required for: sqrtf()

namespace {

// The object's matrix: rotation by Rot (degrees, x first), then the move by Coo.
// R receives the rotation alone.
void PlacementMatrix(const CObject3D* obj, CMatrix* M, CMatrix* R) {
  M->Id();
  M->RotationDegre(obj->Rot.x, obj->Rot.y, obj->Rot.z);
  *R = *M;
  M->Translation(obj->Coo);
}

void BakeInto(CObject3D* obj, const CMatrix& M, const CMatrix& R) {
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    v.Stok = PlacedPoint(v.Stok, M);
    v.Norm = PlacedDirection(v.Norm, R);
  }
  const int keys = KeyCount(obj);
  for (int k = 0; k < keys; ++k) {
    CShortVertex* key = obj->Keys[k];
    if (!key) continue;
    for (int i = 0; i < obj->nVertices; ++i) {
      key[i].Stok = PlacedPoint(key[i].Stok, M);
      key[i].Norm = PlacedDirection(key[i].Norm, R);
    }
  }
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].Norm = PlacedDirection(obj->Faces[i].Norm, R);
}

// Mean of the vertex positions; (0, 0, 0) for an object without vertices.
CVector VertexMean(const CObject3D* obj) {
  CVector s{0.0f, 0.0f, 0.0f};
  if (obj->nVertices <= 0) return s;
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVector& p = obj->Vertices[i].Stok;
    s.x += p.x;
    s.y += p.y;
    s.z += p.z;
  }
  const float k = 1.0f / (float)obj->nVertices;
  return CVector{s.x * k, s.y * k, s.z * k};
}

}  // namespace

void CObject3D::Calculate() {
  CMatrix M, R;
  PlacementMatrix(this, &M, &R);
  Calculate(&M, &R);
}

void CObject3D::Calculate(CMatrix* m, CMatrix* r) {
  if (!m || !r) return;
  const CMatrix& M = *m;
  const CMatrix& R = *r;
  for (int i = 0; i < nVertices; ++i) {
    CVertex& v = Vertices[i];
    v.Calc = PlacedPoint(v.Stok, M);
    v.NormCalc = PlacedDirection(v.Norm, R);
  }
  for (int i = 0; i < nFaces; ++i) Faces[i].NormCalc = PlacedDirection(Faces[i].Norm, R);
}

void CObject3D::Apply(CMatrix& m, CMatrix& r) {
  BakeInto(this, m, r);
  Modified = 1;
}

void CObject3D::Set() {
  Modified = 1;
  // Only a NaN position stops the bake; infinite coordinates go through.
  if (is_nan(Coo.x) || is_nan(Coo.y) || is_nan(Coo.z)) return;
  CMatrix M, R;
  PlacementMatrix(this, &M, &R);
  BakeInto(this, M, R);
}

void BakePlacement(CObject3D* obj) {
  if (!obj) return;
  obj->Set();
  obj->Coo.Init(0.0f, 0.0f, 0.0f);
  obj->Rot.Init(0.0f, 0.0f, 0.0f);
}

CVector CObject3D::Center() { return VertexMean(this); }

void CObject3D::OptimizedOcc() {
  const CVector c = VertexMean(this);
  OccCenter = c;
  float q = 0.0f;
  for (int i = 0; i < nVertices; ++i) {
    const CVector d = Vertices[i].Stok - c;
    const float l = d.z * d.z + (d.x * d.x + d.y * d.y);
    if (l > q) q = l;
  }
  OccRadius = q < 1.1754944e-38f ? 0.0f : sqrtf(q);
}

void CObject3D::Scaling(float s) { Scaling(s, s, s); }

void CObject3D::Scaling(float sx, float sy, float sz) {
  for (int i = 0; i < nVertices; ++i) {
    CVector& p = Vertices[i].Stok;
    p.x *= sx;
    p.y *= sy;
    p.z *= sz;
  }
}

void CObject3D::Rotation(float rx, float ry, float rz) {
  CMatrix M;
  M.Id();
  M.RotationDegre(rx, ry, rz);
  for (int i = 0; i < nVertices; ++i) Vertices[i].Stok = PlacedPoint(Vertices[i].Stok, M);
}

void ConvertMatrixToEulers(CMatrix m, CObject3D* obj) {
  if (!obj) return;
  m.EulersDegrees(&obj->Rot.x, &obj->Rot.y, &obj->Rot.z);
}

void Box(CObject3D* obj, CVector& min, CVector& max) {
  if (obj) obj->awake();
  max.Init(-10000000.0f, -10000000.0f, -10000000.0f);
  min.Init(10000000.0f, 10000000.0f, 10000000.0f);
  // An object that could not be woken has no vertex array to read.
  if (!obj || !obj->Vertices) return;
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVector& p = obj->Vertices[i].Stok;
    if (p.x > max.x) max.x = p.x;
    if (p.x < min.x) min.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.y < min.y) min.y = p.y;
    if (p.z > max.z) max.z = p.z;
    if (p.z < min.z) min.z = p.z;
  }
}
