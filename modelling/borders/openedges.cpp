// Open-edge and close-vertex selections, and the selection-carrying weld.
#include "modelling/borders/openedges.h"

#include <math.h>    // Required for: sqrtf(), fabsf(), floor(), isfinite()
#include <stdint.h>  // Required for: int64_t

#include <algorithm>  // Required for: std::sort(), std::lower_bound()
#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/object/object3d.h"
#include "modelling/borders/flatten.h"  // Required for: CheckFaceEdge()
#include "modelling/borders/vertexgrid.h"
#include "modelling/weld/weld.h"        // Required for: ConvertLinear()

namespace {

bool Coincide(const CVector& a, const CVector& b) { return (a - b).Norme2() < SMALLF; }

bool Usable(const CObject3D* o) { return o && o->nVertices > 0 && o->nFaces > 0 && AllFaceCornersValid(*o); }

using borders::Finite;

// tag = 1 on the pairs the faces give each selected vertex: a face with a
// corner at the vertex's position gives the two corners of the first
// coinciding corner from the end (c2: v0 v1, c1: v0 v2, c0: v1 v2).
void MarkRing(CObject3D* o) {
  CVertex* V = o->Vertices;
  for (int i = 0; i < o->nVertices; ++i) V[i].tag = 0;
  if (!(SMALLF > 0) || !isfinite(SMALLF)) return;  // nothing can coincide
  // The margin keeps every coinciding pair within reach despite rounding.
  const borders::VertexGrid grid(o, sqrtf(SMALLF) * 1.001f, true);
  for (int k = 0; k < o->nFaces; ++k) {
    const CFace& f = o->Faces[k];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int corner : c)
      grid.Near(V[corner].Stok, [&](int p) {
        const CVector& P = V[p].Stok;
        if (Coincide(P, V[f.v2].Stok)) V[f.v0].tag = V[f.v1].tag = 1;
        else if (Coincide(P, V[f.v1].Stok)) V[f.v0].tag = V[f.v2].tag = 1;
        else if (Coincide(P, V[f.v0].Stok)) V[f.v1].tag = V[f.v2].tag = 1;
      });
  }
}

void KeepEdgeVertices(CObject3D* o, bool near) {
  if (!Usable(o)) return;
  if (near) o->SetF012Near();
  else o->SetF012();
  CVertex* V = o->Vertices;
  for (int i = 0; i < o->nVertices; ++i) V[i].tag = 0;
  for (int k = 0; k < o->nFaces; ++k) {
    const CFace& f = o->Faces[k];
    const int ends[3][2] = {{f.v0, f.v1}, {f.v1, f.v2}, {f.v2, f.v0}};
    const int across[3] = {f.f01, f.f12, f.f20};
    for (int e = 0; e < 3; ++e) {
      CVertex &a = V[ends[e][0]], &b = V[ends[e][1]];
      if (across[e] < 0 && a.tag2 && b.tag2) a.tag = b.tag = 1;
    }
  }
  for (int i = 0; i < o->nVertices; ++i) V[i].tag2 = V[i].tag2 && V[i].tag ? 1 : 0;
}

int IndexTabSup(const CVector& point, const CVector* table, int count, bool z) {
  if (!table || count <= 0) return -1;
  int best = -1;
  float nearest = 1000;
  for (int i = 0; i < count; ++i) {
    const float d = fabsf(z ? table[i].z - point.z : table[i].x - point.x);
    if (d < nearest) nearest = d, best = i;
  }
  return best;
}

}  // namespace

void FlattenEdgesSelect(CObject3D* obj, int mode, int onlySelectedFaces) {
  if (!Usable(obj)) return;
  obj->SetF012Near();
  CVertex* V = obj->Vertices;
  for (int i = 0; i < obj->nVertices; ++i) V[i].tag = V[i].tag2 = 0;
  if (mode != 0 && mode != 1) return;
  for (int k = 0; k < obj->nFaces; ++k) {
    const CFace& f = obj->Faces[k];
    if (onlySelectedFaces == 1 && f.tag2 == 0) continue;
    const int ends[3][2] = {{f.v0, f.v1}, {f.v1, f.v2}, {f.v2, f.v0}};
    const int across[3] = {f.f01, f.f12, f.f20};
    for (int e = 0; e < 3; ++e) {
      if (across[e] >= 0) continue;
      CVertex &a = V[ends[e][0]], &b = V[ends[e][1]];
      if (mode == 0 && !CheckFaceEdge(obj, a.Stok, b.Stok, k)) continue;
      a.tag2 = b.tag2 = 1;
    }
  }
}

void JustCloseEdgesSelect(CObject3D* obj) {
  if (!Usable(obj)) return;
  MarkRing(obj);
  for (int i = 0; i < obj->nVertices; ++i)
    if (obj->Vertices[i].tag) obj->Vertices[i].tag2 = 1;
}

void JustOnlyCloseEdgesSelect(CObject3D* obj) {
  if (!Usable(obj)) return;
  MarkRing(obj);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    v.tag2 = v.tag && !v.tag2 ? 1 : 0;
  }
}

void UnselectNonEdges(CObject3D* obj) { KeepEdgeVertices(obj, false); }

void UnselectNonEdgesNear(CObject3D* obj) { KeepEdgeVertices(obj, true); }

bool IsInFace(CObject3D* obj, int face, int vertex) {
  if (!obj || !obj->Vertices || face < 0 || face >= obj->nFaces || vertex < 0 || vertex >= obj->nVertices) return false;
  const CFace& f = obj->Faces[face];
  if (!FaceCornersValid(*obj, f)) return false;
  const CVector& p = obj->Vertices[vertex].Stok;
  const CVertex* V = obj->Vertices;
  return Coincide(p, V[f.v0].Stok) || Coincide(p, V[f.v1].Stok) || Coincide(p, V[f.v2].Stok);
}

bool NonLinkNonEdgesMergeSingle(CObject3D* obj, int a, int b) {
  if (!obj || a < 0 || b < 0 || a >= obj->nVertices || b >= obj->nVertices || !AllFaceCornersValid(*obj)) return false;
  const CVertex* V = obj->Vertices;
  const CVector &pa = V[a].Stok, &pb = V[b].Stok;
  for (int k = 0; k < obj->nFaces; ++k) {
    const CFace& f = obj->Faces[k];
    const CVector* c[3] = {&V[f.v0].Stok, &V[f.v1].Stok, &V[f.v2].Stok};
    bool hasA = false, hasB = false;
    for (const CVector* p : c) {
      hasA = hasA || Coincide(*p, pa);
      hasB = hasB || Coincide(*p, pb);
    }
    if (hasA && hasB) return false;
  }
  return true;
}

int indexTabSupX(CVector& point, CVector* table, int count) { return IndexTabSup(point, table, count, false); }

int indexTabSupZ(CVector& point, CVector* table, int count) { return IndexTabSup(point, table, count, true); }

CObject3D* ConvertLinearTag2(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].flags = (short)(obj->Vertices[i].tag2 & 0xFFFF);
  CObject3D* r = ConvertLinear(obj, SMALLF, 100.0f, 1);
  if (!r) return nullptr;
  for (int i = 0; i < r->nVertices; ++i) r->Vertices[i].tag2 = r->Vertices[i].flags;
  for (int k = 0; k < r->nFaces && k < obj->nFaces; ++k) obj->Faces[k].tag2 = 0;
  return r;
}
