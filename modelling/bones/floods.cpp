// Small mesh utilities beside the face floods: face area, distance from an
// axis, box overlap, the tag-1-first rebuild and the welded face adjacency.
#include "modelling/bones/floods.h"

#include <float.h>  // Required for: FLT_MIN
#include <math.h>   // Required for: fabsf()

#include "foundation/rsqrt.h"
#include "mesh/object/object3d.h"

float SArea(CFace* face) {
  if (!face || !face->v[0] || !face->v[1] || !face->v[2]) return 0;
  const CVector a = face->v[0]->Stok, b = face->v[1]->Stok, c = face->v[2]->Stok;
  CVector n;
  n.cross(b - a, c - a);
  const float len2 = n.Norme2();
  if (!(len2 >= FLT_MIN)) return 0;
  const float r0 = RsqrtEstimate(len2);
  const float r1 = r0 * (1.5f - 0.5f * len2 * r0 * r0);
  return 0.5f * (len2 * r1);
}

float DistancePlan(CVector& a, CVector& b, CVector& n) {
  const float nn = n.dot(n);
  if (nn == 0) return 0;
  const CVector d = a - b;
  const float s = d.dot(n) / nn;
  if (!(s > -1.0f && s < 1.0f)) return 0;
  return (d - n * s).Norme();
}

bool MarkerBoxBox(CVector& min, CVector& max, CVector& p, CVector& q) {
  if (p.x > max.x && q.x > max.x) return false;
  if (p.y > max.y && q.y > max.y) return false;
  if (p.z > max.z && q.z > max.z) return false;
  if (p.x < min.x && q.x < min.x) return false;
  if (p.y < min.y && q.y < min.y) return false;
  if (p.z < min.z && q.z < min.z) return false;
  return true;
}

void ReorderTag10(CObject3D* obj) {
  // Key-frame arrays follow the old vertex array: such an object is left alone.
  if (!obj || !AllFaceCornersValid(*obj) || KeyCount(obj) > 0) return;
  CObject3D* a = obj->DuplicateSelected2(1);
  CObject3D* b = obj->DuplicateSelected2(0);
  if (!a || !b) {
    if (a) DeleteObject(a);
    if (b) DeleteObject(b);
    return;
  }
  a->Add(b);
  DeleteObject(b);
  ReplaceArrays(obj, a->Vertices, a->nVertices, a->Faces, a->nFaces);
  obj->SetFaces();
  a->Vertices = nullptr;
  a->Faces = nullptr;
  a->nVertices = a->nFaces = 0;
  DeleteObject(a);
}

void SetF012Near(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj) || obj->nFaces <= 0) return;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  CObject3D* d = obj->Duplicate2();
  // The source index travels with each face through the welded copy.
  for (int i = 0; i < d->nFaces; ++i) d->Faces[i].nL = i;
  CObject3D* w = d->ConvertLinearFull(SMALLF * SMALLF, 0.1f);
  if (w) {
    w->SetF012();
    for (int j = 0; j < w->nFaces; ++j) {
      const CFace& wf = w->Faces[j];
      const int o = wf.nL;
      if (o < 0 || o >= obj->nFaces) continue;
      int* out[3] = {&obj->Faces[o].f01, &obj->Faces[o].f12, &obj->Faces[o].f20};
      const int across[3] = {wf.f01, wf.f12, wf.f20};
      for (int e = 0; e < 3; ++e) *out[e] = across[e] < 0 || across[e] >= w->nFaces ? -1 : w->Faces[across[e]].nL;
    }
    DeleteObject(w);
  }
  DeleteObject(d);
}
