// The clean-up chain run after booleans and cuts: repeated weld and coplanar
// merge, the weld that keeps face groups apart, and defective-face removal.
#include "modelling/weld/postbool.h"

#include <math.h>  // Required for: sqrtf()

#include <algorithm>  // Required for: std::stable_sort()
#include <numeric>    // Required for: std::iota()
#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"

namespace {

void ClearFaceMarks(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
}

void ClearMarks(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 = 0;
  ClearFaceMarks(o);
}

// One axis of a grid key: the coordinate scaled into 0 .. 512, truncated. A
// coordinate that does not scale into the grid (no number) gets a cell of its
// own.
int Cell(float c, float s) {
  const float v = c * s + 256.0f;
  if (!(v > -1.0f && v < 1024.0f)) return -1;
  return (int)v;
}

}  // namespace

CObject3D* OptimizeCP(CObject3D* obj, float weldFactor) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const float dist = SMALLF * weldFactor, mapDist = SMALLF2;
  CObject3D* cur = obj->Duplicate2();
  int best = cur->nFaces;
  for (;;) {
    ClearFaceMarks(cur);
    CObject3D* w = ConvertLinear(cur, dist, mapDist);
    DeleteObject(cur);
    if (!w) return nullptr;
    ClearFaceMarks(w);
    CObject3D* m = w->OptimizeMeshBooleanTag(1, false);
    bool last = false;
    if (m && m->nFaces > best) {
      // A merge that adds faces is refused: the weld stands.
      DeleteObject(m);
      cur = w;
      last = true;
    } else if (m) {
      DeleteObject(w);
      cur = m;
    } else {
      cur = w;
    }
    const int count = cur->nFaces;
    if (last || count >= best) break;
    best = count;
  }
  cur->Layer = obj->Layer;
  return cur;
}

CObject3D* PostBoolCP(CObject3D* obj) {
  CObject3D* o = OptimizeCP(obj);
  if (!o) return nullptr;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag = f.nL;
    f.tag2 = 0;
  }
  CObject3D* r = ConvertLinearTag(o, SMALLF, SMALLF2);
  DeleteObject(o);
  if (r) r->Layer = obj->Layer;
  return r;
}

CObject3D* ConvertLinearTag(CObject3D* obj, float dist, float mapDist) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const int nv = obj->nVertices, nf = obj->nFaces;
  CVertex* V = obj->Vertices;
  for (int i = 0; i < nv; ++i) V[i].tag = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    V[f.v0].tag = V[f.v1].tag = V[f.v2].tag = f.tag;
  }
  // Grid keys: 256 cells on each side of the origin out to the radius. With
  // every vertex at the origin (or no usable radius) the scale is 1.
  float r2 = 0;
  for (int i = 0; i < nv; ++i) {
    const float d = V[i].Stok.Norme2();
    if (d > r2) r2 = d;
  }
  float s = 256.0f / sqrtf(r2);
  if (!(s > 0 && s < 3.0e38f)) s = 1.0f;
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    V[i].tag2 = (Cell(p.z, s) * 512 + Cell(p.y, s)) * 512 + Cell(p.x, s);
  }
  // Only vertices of one key meet: each cell's vertices in index order, each
  // compared with the earlier ones of its cell, as a scan of all earlier
  // vertices that passes over other keys would.
  std::vector<int> order((size_t)nv);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [V](int a, int b) { return V[a].tag2 < V[b].tag2; });
  std::vector<CVector> pos((size_t)nv);
  for (int i = 0; i < nv; ++i) pos[(size_t)i] = V[i].Stok;
  std::vector<int> target((size_t)nv, -1);
  const float d2 = dist * dist, m2 = mapDist * mapDist;
  for (int first = 0; first < nv;) {
    int end = first + 1;
    while (end < nv && V[order[(size_t)end]].tag2 == V[order[(size_t)first]].tag2) ++end;
    for (int b = first + 1; b < end; ++b) {
      const int j = order[(size_t)b];
      const int t = V[j].tag;
      if (t < 0) continue;
      for (int a = first; a < b; ++a) {
        const int k = order[(size_t)a];
        const CVector d = pos[(size_t)j] - pos[(size_t)k];
        const float du = V[j].Map.x - V[k].Map.x, dv = V[j].Map.y - V[k].Map.y;
        if (!(d.x * d.x + d.y * d.y + d.z * d.z < d2 && du * du + dv * dv < m2)) continue;
        V[j].tag = -1;
        if (V[k].tag == t) {
          target[(size_t)j] = k;
          break;
        }
        // Another group: the same place, but a vertex of its own.
        pos[(size_t)j] = pos[(size_t)k];
      }
    }
    first = end;
  }
  // A target was never merged itself: a merged or moved vertex is marked -1
  // and no group tag is negative at its scan.
  std::vector<int> where((size_t)nv);
  int kept = 0;
  for (int i = 0; i < nv; ++i)
    if (target[(size_t)i] < 0) where[(size_t)i] = kept++;
  for (int i = 0; i < nv; ++i)
    if (target[(size_t)i] >= 0) where[(size_t)i] = where[(size_t)target[(size_t)i]];
  int faces = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    const int a = where[(size_t)f.v0], b = where[(size_t)f.v1], c = where[(size_t)f.v2];
    if (a != b && b != c && c != a) ++faces;
  }
  CObject3D* r = new CObject3D;
  r->Init(kept, faces);
  for (int i = 0; i < nv; ++i) {
    if (target[(size_t)i] >= 0) continue;
    const CVertex& v = V[i];
    CVertex& d = r->Vertices[where[(size_t)i]];
    d.Stok = pos[(size_t)i];
    d.Norm = v.Norm;
    d.Map = v.Map;
    d.Diffuse = v.Diffuse;
    d.Map2 = v.Map2;
  }
  for (int i = 0; i < nv; ++i) V[i].tag2 = where[(size_t)i];
  for (int i = 0, e = 0; i < nf; ++i) {
    const CFace& s = obj->Faces[i];
    const int a = where[(size_t)s.v0], b = where[(size_t)s.v1], c = where[(size_t)s.v2];
    if (a == b || b == c || c == a) continue;
    CFace& d = r->Faces[e++];
    d.Init(a, b, c);
    d.Norm = s.Norm;
    d.tag = s.tag;
    d.ref = s.ref;
    d.shadow = s.shadow;
    d.nT = s.nT;
    d.nT2 = s.nT2;
    d.nL = s.nL;
    d.tag2 = 0;
    d.mp0.Init(0, 0);
    d.mp1.Init(0, 0);
    d.mp2.Init(0, 0);
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  naming(r->Name, obj->Name);
  CopyObjectValues(r, obj);
  r->AnimString = obj->AnimString;
  obj->AnimString = nullptr;
  return r;
}

CObject3D* DEF_Function(CObject3D* obj) {
  CObject3D* w = ConvertLinear(obj, SMALLF, SMALLF2);
  if (!w) return nullptr;
  CObject3D* o = w->OptimizeMeshBoolean();
  DeleteObject(w);
  if (!o) return nullptr;
  ClearMarks(o);
  MarkDegenerateFaces(o, SMALLF, SMALLF2);
  CObject3D* keep = o->DuplicateSelected2(0);
  if (keep) {
    DeleteObject(o);
    o = ConvertLinear(keep, SMALLF, SMALLF2);
    DeleteObject(keep);
    if (!o) return nullptr;
  }
  CObject3D* r = o->OptimizeMeshBoolean();
  DeleteObject(o);
  if (!r) return nullptr;
  ClearMarks(r);
  r->Layer = obj->Layer;
  return r;
}
