// Small operations on one object: rebuild, attribute copy, marks from another
// object, v-mapping rescale of one texture and mirror selections.
#include "modelling/weld/smallops.h"

#include <math.h>  // Required for: fmodf(), sqrtf()

#include <algorithm>  // Required for: std::sort, std::lower_bound
#include <vector>

#include "mesh/object/object3d.h"

CObject3D* Rebuild(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  CObject3D* r = obj->DuplicateSelected2(0);
  return r ? r : obj->Duplicate2();
}

void Attribs(CObject3D* dst, CObject3D* src) {
  if (!dst || !src || dst == src) return;
  naming(dst->Name, src->Name);
  CopyObjectValues(dst, src);
}

void CloseTagTagged(CObject3D* a, CObject3D* b) {
  if (!a || !b || a->nVertices <= 0 || !a->Vertices) return;
  a->Calculate();
  if (b != a) b->Calculate();
  for (int i = 0; i < a->nVertices; ++i) a->Vertices[i].tag2 = 0;
  if (b == a || b->nVertices <= 0 || !b->Vertices) return;

  // a's vertices in x order; each marked vertex of b scans the slab of x within reach.
  std::vector<int> order;
  order.reserve((size_t)a->nVertices);
  for (int i = 0; i < a->nVertices; ++i) {
    const CVector& p = a->Vertices[i].Calc;
    if (p.x == p.x && p.y == p.y && p.z == p.z) order.push_back(i);
  }
  const CVertex* V = a->Vertices;
  std::sort(order.begin(), order.end(), [V](int i, int j) { return V[i].Calc.x < V[j].Calc.x; });
  const float limit = SMALLF;
  const float reach = sqrtf(limit > 0 ? limit : 0) * 1.001f;
  for (int k = 0; k < b->nVertices; ++k) {
    const CVertex& q = b->Vertices[k];
    if (q.tag2 == 0) continue;
    const CVector c = q.Calc;
    auto it = std::lower_bound(order.begin(), order.end(), c.x - reach,
                               [V](int i, float x) { return V[i].Calc.x < x; });
    for (; it != order.end() && V[*it].Calc.x <= c.x + reach; ++it) {
      CVertex& t = a->Vertices[*it];
      if (t.tag2 != 0) continue;
      if ((t.Calc - c).Norme2() < limit) t.tag2 = 1;
    }
  }
}

bool ScaleObjectMappingY(CObject3D* obj, int texture, float low, float high) {
  if (!obj || !(high == high) || !(low == low) || high == low || high == 0.0f) return false;
  if (!AllFaceCornersValid(*obj)) return false;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (f.nT != texture) continue;
    obj->Vertices[f.v0].tag = obj->Vertices[f.v1].tag = obj->Vertices[f.v2].tag = 1;
  }
  const float span = high - low;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (v.tag != 1) continue;
    const float m = fmodf(v.Map.y * high, high);
    v.Map.y = ((m > low ? m : low) - low) / span;
  }
  obj->Modified = 1;
  return true;
}

namespace {

void Symetric(CObject3D* obj, int axis) {
  if (!obj || obj->nVertices <= 0 || !obj->Vertices) return;
  const int fullest = obj->ReorderY();
  const float d = SMALLF3 * 0.25f * obj->CalculateRadius();
  const int nv = obj->nVertices;
  CVertex* V = obj->Vertices;
  for (int i = 0; i < nv; ++i) V[i].tag = 0;
  const long long w = 2LL * (nv < 1000 ? nv : fullest);
  for (int k = 0; k < nv; ++k) {
    if (V[k].tag2 == 0) continue;
    CVector m = V[k].Stok;
    if (axis == 0)
      m.x = -m.x;
    else
      m.z = -m.z;
    const long long lo = k - w > 0 ? k - w : 0, hi = k + w < nv ? k + w : nv;
    for (long long t = lo; t < hi; ++t) {
      CVertex& c = V[t];
      if (c.tag != 0 || c.tag2 != 0) continue;
      if ((c.Stok - m).Norme() < d) c.tag = 1;
    }
  }
  for (int i = 0; i < nv; ++i) V[i].tag2 = V[i].tag;
}

}  // namespace

void SymetricX(CObject3D* obj) { Symetric(obj, 0); }
void SymetricZ(CObject3D* obj) { Symetric(obj, 2); }
