// Surface thickness: the sheet, its offset copy and the side band.
#include "modelling/thickness/thickness.h"

#include <math.h>    // Required for: sqrtf()
#include <stdint.h>  // Required for: int64_t
#include <string.h>  // Required for: memcpy()

#include "foundation/vector.h"  // Required for: SMALLF, SMALLF3
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()

namespace {

// A face copy with new corners, every other field kept.
void PutFace(CFace* faces, int& at, const CFace& from, int a, int b, int c) {
  CFace& f = faces[at++];
  memcpy(static_cast<void*>(&f), &from, sizeof(CFace));
  f.Init(a, b, c);
}

}  // namespace

CObject3D* MakeThickNessRaw(CObject3D* source, float factor) {
  if (!source || source->nFaces <= 0 || source->nVertices <= 0 || !AllFaceCornersValid(*source)) return nullptr;
  source->SetMappingFacesFromVertices();
  CObject3D* w = ConvertLinear(source, SMALLF, 100.0f, 1);
  if (!w) return nullptr;
  if (w->nFaces <= 0 || w->nVertices <= 0 || !AllFaceCornersValid(*w)) {
    DeleteObject(w);
    return nullptr;
  }
  w->SetF012();
  const int n = w->nVertices, f = w->nFaces;
  CVertex* V = w->Vertices;
  CFace* F = w->Faces;

  // Shortest real edge and the open edges.
  float d0 = 10000000.0f;
  int64_t open = 0;
  for (int k = 0; k < f; ++k) {
    const CFace& t = F[k];
    const int c[3] = {t.v0, t.v1, t.v2};
    const int nb[3] = {t.f01, t.f12, t.f20};
    for (int e = 0; e < 3; ++e) {
      const float l2 = (V[c[(e + 1) % 3]].Stok - V[c[e]].Stok).Norme2();
      const float l = l2 < 1.1754944e-38f ? 0.0f : sqrtf(l2);
      if (l > SMALLF3 && l < d0) d0 = l;
      if (nb[e] < 0) ++open;
    }
  }
  const float d = d0 * factor;
  const int64_t nv = 4 * (int64_t)n, nf = 2 * ((int64_t)f + open);
  if (nv > 0x7fffffff || nf > 0x7fffffff) {
    DeleteObject(w);
    return nullptr;
  }

  CObject3D* r = new CObject3D;
  r->Init((int)nv, (int)nf);
  CVertex* R = r->Vertices;
  for (int v = 0; v < n; ++v) {
    memcpy(static_cast<void*>(&R[v]), &V[v], sizeof(CVertex));
    memcpy(static_cast<void*>(&R[n + v]), &V[v], sizeof(CVertex));
    R[n + v].Stok = V[v].Stok + V[v].Norm * d;
    memcpy(static_cast<void*>(&R[2 * n + v]), &R[v], sizeof(CVertex));
    memcpy(static_cast<void*>(&R[3 * n + v]), &R[n + v], sizeof(CVertex));
  }
  CFace* Q = r->Faces;
  int side = 2 * f;
  for (int k = 0; k < f; ++k) {
    const CFace& t = F[k];
    const int a = t.v0, b = t.v1, c = t.v2;
    int at = k;
    PutFace(Q, at, t, a, b, c);
    at = f + k;
    PutFace(Q, at, t, n + a, n + c, n + b);
    const CVector2 m = Q[f + k].mp1;
    Q[f + k].mp1 = Q[f + k].mp2;
    Q[f + k].mp2 = m;
    const int i2 = 2 * n, o3 = 3 * n;
    if (t.f01 < 0) {
      PutFace(Q, side, t, i2 + b, i2 + a, o3 + a);
      PutFace(Q, side, t, i2 + b, o3 + a, o3 + b);
    }
    if (t.f12 < 0) {
      PutFace(Q, side, t, i2 + c, i2 + b, o3 + b);
      PutFace(Q, side, t, i2 + c, o3 + b, o3 + c);
    }
    if (t.f20 < 0) {
      PutFace(Q, side, t, i2 + a, i2 + c, o3 + c);
      PutFace(Q, side, t, i2 + a, o3 + c, o3 + a);
    }
  }
  // The corner pointers and normals come from SetMappingVerticesFromFaces,
  // which rebuilds both arrays and recomputes them from scratch.
  for (int v = 0; v < r->nVertices; ++v) R[v].tag = R[v].tag2 = 0;
  for (int k = 0; k < r->nFaces; ++k) {
    Q[k].tag = 0;
    Q[k].tag2 = (short)(k >= f && k < 2 * f ? 1 : 0);
  }
  r->SetMappingVerticesFromFaces();
  CopyObjectValues(r, source);
  memcpy(r->Name, source->Name, sizeof r->Name);
  r->Name[sizeof r->Name - 1] = 0;
  DeleteObject(w);
  return r;
}

CObject3D* MakeThickNess(CObject3D* source, float factor) {
  if (!source) return nullptr;
  if (source->Status == 0 && AllFaceCornersValid(*source)) source->InverseOrientation();
  return MakeThickNessRaw(source, factor);
}
