// Face groups by mapping and by connection, the removal of hanging faces and
// the face box tests.
#include "modelling/select/facetags.h"

#include <stddef.h>  // Required for: size_t

#include <vector>

#include "mesh/object/object3d.h"

float K_CFCK = 0.0f;

namespace {

bool Usable(const CObject3D* o) {
  return o && o->nFaces >= 0 && o->nVertices >= 0 && (o->nFaces == 0 || o->Faces) && AllFaceCornersValid(*o);
}

struct FaceExtent {
  float lo[3], hi[3];
};

// The box of the face's world positions, scaled about its centre.
FaceExtent FaceBox(const CFace* f, float scale) {
  FaceExtent b;
  for (int k = 0; k < 3; ++k) b.lo[k] = 10000.0f, b.hi[k] = -10000.0f;
  for (int c = 0; c < 3; ++c) {
    const CVector& p = f->v[c]->Calc;
    const float q[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      if (q[k] < b.lo[k]) b.lo[k] = q[k];
      if (q[k] > b.hi[k]) b.hi[k] = q[k];
    }
  }
  for (int k = 0; k < 3; ++k) {
    const float m = (b.lo[k] + b.hi[k]) / 2.0f;
    b.lo[k] = (b.lo[k] - m) * scale + m;
    b.hi[k] = (b.hi[k] - m) * scale + m;
  }
  return b;
}

}  // namespace

void MappingCoordClosed(CObject3D* obj) {
  if (!Usable(obj)) return;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  obj->SetF012Near();
  for (int i = 0; i < obj->nFaces; ++i)
    if (obj->Faces[i].tag2 != 0) obj->TagMappingCoordiantesFaces(i, i, 1);
  for (int i = 0; i < obj->nFaces; ++i)
    if (obj->Faces[i].tag != 0) obj->Faces[i].tag2 = 1;
  obj->Modified = 1;
}

int TagWithNeartoNear(CObject3D* obj) {
  if (!Usable(obj) || obj->nFaces == 0) return -1;
  const int nf = obj->nFaces;
  CFace* F = obj->Faces;
  obj->SetF012();
  for (int i = 0; i < nf; ++i) F[i].tag = 0;
  // Groups are numbered from the earliest unnumbered face; faces only gain
  // numbers, so the search never goes back. Sizes are counted in one pass.
  int g = 1;
  for (int i = 0; i < nf; ++i)
    if (F[i].tag == 0) obj->TagCloseToCloseFaces2(i, i, g++);
  std::vector<int> count((size_t)g, 0);
  for (int i = 0; i < nf; ++i)
    if (F[i].tag > 0 && F[i].tag < g) ++count[F[i].tag];
  int result = -1, best = 0;
  for (int k = 1; k < g; ++k)
    if (count[k] > best) best = count[k], result = k;
  for (int v = 0; v < obj->nVertices; ++v) obj->Vertices[v].tag = 0;
  for (int i = 0; i < nf; ++i) {
    F[i].flags = (short)(F[i].tag & 0xffff);
    if (F[i].tag == result) obj->Vertices[F[i].v0].tag = obj->Vertices[F[i].v1].tag = obj->Vertices[F[i].v2].tag = 1;
  }
  return result;
}

CObject3D* Cleaner(CObject3D* obj) {
  if (!Usable(obj)) return nullptr;
  obj->SetF012();
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.tag = (f.f01 < 0) + (f.f12 < 0) + (f.f20 < 0) >= 2 ? 1 : 0;
  }
  CObject3D* r = obj->DuplicateSelected2(0);
  return r ? r : obj->Duplicate2();
}

bool CalcFacesCollisionK(CFace* a, CFace* b, float scale) {
  if (!a || !b) return false;
  for (int c = 0; c < 3; ++c)
    if (!a->v[c] || !b->v[c]) return false;
  const float k = K_CFCK;
  const FaceExtent A = FaceBox(a, scale), B = FaceBox(b, scale);
  for (int i = 0; i < 3; ++i)
    if (A.hi[i] + k < B.lo[i] - k || A.lo[i] - k > B.hi[i] + k) return false;
  return true;
}

bool _BoxBoxK(CVector& min1, CVector& max1, CVector& min2, CVector& max2) {
  const float lo1[3] = {min1.x, min1.y, min1.z}, hi1[3] = {max1.x, max1.y, max1.z};
  const float lo2[3] = {min2.x, min2.y, min2.z}, hi2[3] = {max2.x, max2.y, max2.z};
  for (int i = 0; i < 3; ++i)
    if ((lo2[i] > hi1[i] && hi1[i] < hi2[i]) || (lo2[i] < lo1[i] && lo1[i] > hi2[i])) return false;
  return true;
}
