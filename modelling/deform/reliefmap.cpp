// Surface probes, the nearest-vertex height move, and the relief raster.
#include "modelling/deform/reliefmap.h"

#include <math.h>    // Required for: fmodf()
#include <stdlib.h>  // Required for: malloc(), calloc(), free()

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "modelling/select/exterior.h"  // Required for: BoxCalc()

namespace {

const int kTexels = RELIEF_SIZE * RELIEF_SIZE;

// Face f may go to the member segment tests: corners inside the vertex array,
// corner pointers refreshed.
bool Testable(CObject3D* o, CFace& f) {
  if (!FaceCornersValid(*o, f)) return false;
  f.v[0] = o->Vertices + f.v0;
  f.v[1] = o->Vertices + f.v1;
  f.v[2] = o->Vertices + f.v2;
  return true;
}

bool HasFaces(const CObject3D* o) { return o && o->Faces && o->Vertices && o->nFaces > 0; }

// The nearest vertex to p by Calc among those tag may pick (any when not
// tagOnly), strictly nearer than 10,000,000; -1 none.
int Nearest(const CObject3D* o, const CVector& p, bool tagOnly) {
  float best = 10000000.0f;
  int found = -1;
  if (!o->Vertices) return -1;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    if (tagOnly && v.tag != 0) continue;
    const float d = (v.Calc - p).Norme();
    if (d < best) {
      best = d;
      found = i;
    }
  }
  return found;
}

}  // namespace

float CalcTagCloser(CObject3D* obj, CVector& p, CVector& d, float radius) {
  float best = 10000.0f;
  if (!HasFaces(obj)) return best;
  CVector point = obj->HitPoint;
  CVector a = p - d * 0.01f, b = p + d * 10.0f;
  const float reach = 5.0f * radius;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (!((p - f.Center).Norme() < reach) || !Testable(obj, f)) continue;
    if (obj->IntersectFaceApprox(a, b, &f) && obj->HitRatio < best) {
      best = obj->HitRatio;
      point = obj->HitPoint;
    }
  }
  obj->HitPoint = point;
  return best;
}

bool CalcIntersection(CObject3D* obj, CVector& p, CVector& v) {
  if (!HasFaces(obj)) return false;
  CVector e = v * obj->Radius;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (Testable(obj, f) && obj->IntersectFace(p, e, &f)) return true;
  }
  return false;
}

bool CalcCloser(CObject3D* obj, CVector& p) {
  if (!obj) return false;
  const int i = Nearest(obj, p, false);
  if (i >= 0) {
    obj->HitPoint = obj->Vertices[i].Calc;
    obj->HitNormal = obj->Vertices[i].NormCalc;
  }
  return true;
}

int CalcCloser2(CObject3D* obj, CVector& p) { return obj ? Nearest(obj, p, true) : -1; }

void SubstractDiffy(CObject3D* target, CObject3D* model) {
  if (!target || !model || !target->Vertices || target->nVertices <= 0) return;
  if (!model->Vertices || model->nVertices <= 0) return;
  target->Radius = target->CalculateRadius();
  model->Radius = model->CalculateRadius();
  target->Calculate();
  model->Calculate();
  CVector lo, hi;
  BoxCalc(target, lo, hi);
  const float top = hi.y;
  CMatrix M;
  M.Id();
  M.RotationDegre(target->Rot);
  M.Translation(target->Coo);
  const CMatrix inverse = M.Inverse4x4();
  for (int i = 0; i < target->nVertices; ++i) {
    CVertex& v = target->Vertices[i];
    const CVector w = v.Calc;
    CalcCloser(model, v.Calc);
    const CVector c = model->HitPoint;
    float dy = c.y - w.y;
    if (c.y <= w.y) dy *= 0.25f;
    const CVector moved = CVector{w.x, top + dy, w.z} * inverse;
    // The key frames take the same move.
    const CVector delta = moved - v.Stok;
    for (int k = 0; k < KeyCount(target); ++k)
      if (target->Keys[k]) target->Keys[k][i].Stok += delta;
    v.Stok = moved;
  }
  target->Modified = 1;
}

int ReliefTexel(float u) {
  float s = u * (float)RELIEF_SIZE;
  if (__nanish(s)) return 0;
  // Beyond the int range every float is a whole number: its residue is exact.
  if (!(s > -2147483648.0f && s < 2147483648.0f)) s = fmodf(s, (float)RELIEF_SIZE);
  if (__nanish(s)) return 0;  // an infinity
  return (int)s & (RELIEF_SIZE - 1);
}

float* ReliefDistances(CObject3D* probed, CObject3D* reference) {
  if (!probed || !reference) return nullptr;
  float* raster = static_cast<float*>(calloc(kTexels, sizeof(float)));
  unsigned char* visited = static_cast<unsigned char*>(calloc(kTexels, 1));
  CObject3D* work = probed->Status != 0 ? probed->Inverse2() : probed->Duplicate2();
  if (!raster || !visited || !work) {
    free(raster);
    free(visited);
    if (work) DeleteObject(work);
    return nullptr;
  }
  work->Calculate();
  reference->Calculate();
  work->Radius = work->CalculateRadius();

  float L = 0.0f;
  for (int i = 0; work->Vertices && i < work->nFaces; ++i) {
    CFace& f = work->Faces[i];
    if (!FaceCornersValid(*work, f)) continue;
    const CVector& a = work->Vertices[f.v0].Calc;
    const CVector& b = work->Vertices[f.v1].Calc;
    const CVector& c = work->Vertices[f.v2].Calc;
    f.Center = (a + b + c) * 0.33333334f;
    const float e[3] = {(b - a).Norme(), (c - b).Norme(), (a - c).Norme()};
    for (float x : e)
      if (x > L) L = x;
  }

  const float step = 1.0f / (float)RELIEF_SAMPLES;
  for (int i = 0; reference->Vertices && i < reference->nFaces; ++i) {
    const CFace& f = reference->Faces[i];
    if (!FaceCornersValid(*reference, f)) continue;
    CVector n = f.NormCalc;
    if (reference->Status != 0) n = n * -1.0f;
    const CVertex& v0 = reference->Vertices[f.v0];
    const CVertex& v1 = reference->Vertices[f.v1];
    const CVertex& v2 = reference->Vertices[f.v2];
    const CVector e1 = v1.Calc - v0.Calc, e2 = v2.Calc - v0.Calc;
    const CVector2 m1 = v1.Map - v0.Map, m2 = v2.Map - v0.Map;
    for (int a = 0; a < RELIEF_SAMPLES; ++a) {
      const float s = (float)a * step;
      for (int b = 0; b < RELIEF_SAMPLES; ++b) {
        const float t = (float)b * step;
        CVector P = v0.Calc + (e1 * (1 - t) + e2 * t) * s;
        const CVector2 m = v0.Map + (m1 * (1 - t) + m2 * t) * s;
        const int texel = ReliefTexel(m.x) + RELIEF_SIZE * ReliefTexel(m.y);
        if (visited[texel]) continue;
        work->HitPoint = P;
        CalcTagCloser(work, P, n, L);
        raster[texel] = (work->HitPoint - P).Norme();
        visited[texel] = 1;
      }
    }
  }
  free(visited);
  DeleteObject(work);
  return raster;
}

unsigned char* ReliefGrey(const float* raster) {
  if (!raster) return nullptr;
  unsigned char* grey = static_cast<unsigned char*>(calloc(kTexels, 1));
  if (!grey) return nullptr;
  float lo = 10000.0f, hi = -10000.0f;
  for (int i = 0; i < kTexels; ++i) {
    if (raster[i] < lo) lo = raster[i];
    if (raster[i] > hi) hi = raster[i];
  }
  if (!(hi > lo)) return grey;  // one value: nothing to stretch
  const float scale = 1.0f / (hi - lo);
  for (int i = 0; i < kTexels; ++i) {
    const float g = (raster[i] - lo) * scale * 255.0f;
    grey[i] = g > 0.0f ? (g >= 255.0f ? 255 : (unsigned char)(int)g) : 0;
  }
  return grey;
}
