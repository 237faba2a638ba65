// Volume selections through a BSP of the second object, and the viewing
// pyramid of an object with its side-plane test.
#include "modelling/select/volume.h"

#include <math.h>  // Required for: sqrtf()

#include "foundation/matrix.h"
#include "mesh/booleans/volumebsp.h"
#include "mesh/object/object3d.h"

namespace {

bool CornersIn(const CObject3D* o, const CFace& f) {
  const unsigned nv = (unsigned)o->nVertices;
  return (unsigned)f.v0 < nv && (unsigned)f.v1 < nv && (unsigned)f.v2 < nv;
}

// The BSP of vol's welded and merged copy; false when the copy fails.
bool BuildVolume(CObject3D* vol, int sign, CBSPVolumic* bsp) {
  for (int i = 0; i < vol->nFaces; ++i) vol->Faces[i].tag = 0;
  CObject3D* copy = vol->OptimizeMeshBoolean();
  if (!copy) return false;
  // The merge leaves its group numbers in the tags; the build takes only
  // faces tagged 0.
  for (int i = 0; i < copy->nFaces; ++i) copy->Faces[i].tag = 0;
  bsp->Build(copy, (float)sign, 1.0f);
  DeleteObject(copy);
  return true;
}

bool Usable(CObject3D* obj, CObject3D* vol) {
  return obj && vol && obj->Vertices && vol->Faces && vol->nFaces > 0 && vol->Vertices;
}

// The side-plane test on three world positions.
bool InsidePyramid(const CVector& a, const CVector& b, const CVector& c, const CVector P[5]) {
  for (int i = 0; i < 4; ++i) {
    const CVector u = P[1 + i] - P[0], v = P[1 + (i + 1) % 4] - P[0];
    CVector n;
    n.cross(u, v);
    n.Normalise();
    const float d = n.dot(P[0]);
    const int behind = (n.dot(a) - d < 0) + (n.dot(b) - d < 0) + (n.dot(c) - d < 0);
    if (behind == 3) return false;
  }
  return true;
}

}  // namespace

void SelectFacesVolum(CObject3D* obj, CObject3D* vol, int sign, int exterior) {
  if (!Usable(obj, vol)) return;
  obj->Calculate();
  vol->Calculate();
  CBSPVolumic bsp;
  if (!BuildVolume(vol, sign, &bsp)) return;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (f.tag2 != 0 || !CornersIn(obj, f)) continue;
    const int inside = bsp.Inside(obj->Vertices[f.v0].Calc) + bsp.Inside(obj->Vertices[f.v1].Calc) +
                       bsp.Inside(obj->Vertices[f.v2].Calc);
    if (exterior ? inside == 0 : inside == 3) f.tag2 = 1;
  }
  bsp.Free();
}

void SelectVerticesVolum(CObject3D* obj, CObject3D* vol, int sign, int exterior) {
  if (!Usable(obj, vol)) return;
  obj->Calculate();
  vol->Calculate();
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].flags = (short)obj->Vertices[i].tag2;
  CBSPVolumic bsp;
  const bool built = BuildVolume(vol, sign, &bsp);
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag2 = obj->Vertices[i].flags;
  if (!built) return;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (v.tag2 != 0) continue;
    if (bsp.Inside(v.Calc) != (exterior != 0)) v.tag2 = 1;
  }
  bsp.Free();
}

void FrustumOfInterest(CObject3D* obj, CVector points[5], float scale) {
  if (!obj || !points) return;
  obj->Calculate();
  CVertex* V = obj->Vertices;
  for (int i = 0; i < obj->nVertices; ++i) V[i].tag = 0;
  CVector c{0, 0, 0}, N{0, 0, 0};
  int samples = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (!V || !CornersIn(obj, f)) continue;
    for (int k : {f.v0, f.v1, f.v2}) {
      c = c + V[k].Calc;
      N = N + V[k].NormCalc;
      V[k].tag = 1;
    }
    samples += 3;
  }
  if (samples == 0) {
    for (int k = 0; k < 5; ++k) points[k] = obj->Coo;
    return;
  }
  c = c / (float)samples;
  float R2 = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (!CornersIn(obj, f)) continue;
    for (int k : {f.v0, f.v1, f.v2}) {
      const float d = (V[k].Calc - c).Norme2();
      if (d > R2) R2 = d;
    }
  }
  const float R = sqrtf(R2);
  N.Normalise();
  if (obj->Status != 0) N = N * -1.0f;
  const CVector E = c + N * R;
  const CVector back = N * -1.0f;
  CMatrix M0, M;
  M0.Id();
  M0.View(CVector{0, 0, 0}, back, 0);
  const CMatrix M0inv = M0.Inverse4x4();
  M.Id();
  M.View(E, back, 0);
  float x0 = 10000, y0 = 10000, x1 = -10000, y1 = -10000;
  for (int i = 0; i < obj->nVertices; ++i) {
    if (V[i].tag != 1) continue;
    const CVector q = V[i].Calc * M;
    if (q.x < x0) x0 = q.x;
    if (q.y < y0) y0 = q.y;
    if (q.x > x1) x1 = q.x;
    if (q.y > y1) y1 = q.y;
  }
  points[0] = E;
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  for (int k = 0; k < 4; ++k) points[1 + k] = CVector{xs[k] * scale, ys[k] * scale, 0.3f * R} * M0inv + c;
}

bool InsideFrustum(const CFace* face, const CVector points[5]) {
  if (!face || !points || !face->v[0] || !face->v[1] || !face->v[2]) return false;
  return InsidePyramid(face->v[0]->Calc, face->v[1]->Calc, face->v[2]->Calc, points);
}

void TagFacesObjectInside(CObject3D* obj, CObject3D* ref) {
  if (!obj || !ref) return;
  CVector points[5];
  FrustumOfInterest(ref, points, 1.0f);
  obj->Calculate();
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.tag = obj->Vertices && CornersIn(obj, f) &&
            InsidePyramid(obj->Vertices[f.v0].Calc, obj->Vertices[f.v1].Calc, obj->Vertices[f.v2].Calc, points);
  }
}
