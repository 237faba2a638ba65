// Placement of objects about their boxes: horizontal bounding centres, the
// rotation baked in, and an object's origin moved to a world point.
#include "modelling/groups/placement.h"

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"

namespace {

bool HasVertices(const CObject3D* o) { return o && o->nVertices > 0 && o->Vertices; }

}  // namespace

CVector BoundingCenterH(CObject3D* object) {
  CVector c{0.0f, 0.0f, 0.0f};
  if (!HasVertices(object)) return c;
  CVector mn = object->Vertices[0].Stok, mx = mn;
  for (int i = 1; i < object->nVertices; ++i) GrowBox(&mn, &mx, object->Vertices[i].Stok);
  c.x = (mn.x + mx.x) * 0.5f;
  c.z = (mn.z + mx.z) * 0.5f;
  return c;
}

void BoundingCenteredH(CObject3D* object) {
  if (!object) return;
  const CVector c = BoundingCenterH(object);
  const int nv = HasVertices(object) ? object->nVertices : 0;
  for (int i = 0; i < nv; ++i) object->Vertices[i].Stok -= c;
  for (int k = 0; k < KeyCount(object); ++k) {
    CShortVertex* key = object->Keys[k];
    if (!key) continue;
    for (int i = 0; i < nv; ++i) key[i].Stok -= c;
  }
  object->Modified = 1;
}

void BoundHorizontal(CObject3D* object) {
  if (!object) return;
  CMatrix M;
  M.Id();
  M.RotationDegre(object->Rot.x, object->Rot.y, object->Rot.z);
  CMatrix R = M;
  object->Apply(M, R);
  object->Rot.Init(0.0f, 0.0f, 0.0f);
  const CVector c = BoundingCenterH(object);
  BoundingCenteredH(object);
  object->Coo += c;
  resetobjecttags(object);
}

void SetWorldOrigin(CObject3D* object, const CVector& p) {
  if (!object) return;
  CMatrix M, R;
  M.Id();
  M.RotationDegre(object->Rot.x, object->Rot.y, object->Rot.z);
  R = M;
  M.Translation(object->Coo);
  object->Calculate(&M, &R);
  const int nv = HasVertices(object) ? object->nVertices : 0;
  for (int i = 0; i < nv; ++i) {
    CVertex& v = object->Vertices[i];
    v.Stok = v.Calc - p;
    v.Norm = v.NormCalc;
  }
  for (int i = 0; i < object->nFaces && object->Faces; ++i) object->Faces[i].Norm = object->Faces[i].NormCalc;
  for (int k = 0; k < KeyCount(object); ++k) {
    CShortVertex* key = object->Keys[k];
    if (!key) continue;
    for (int i = 0; i < nv; ++i) {
      key[i].Stok = key[i].Stok * M - p;
      key[i].Norm = key[i].Norm * R;
    }
  }
  object->Coo = p;
  object->Rot.Init(0.0f, 0.0f, 0.0f);
  object->Modified = 1;
}
