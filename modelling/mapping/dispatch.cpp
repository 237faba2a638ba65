// Random mapping shifts of selected face groups, the pull towards each
// group's mean mapping, small-group selection and the one-time vertex push.
#include "modelling/mapping/dispatch.h"

#include <stddef.h>  // Required for: size_t

#include <vector>

#include "foundation/random.h"  // Required for: staticrandom()
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"

namespace {

enum class Shift { Both, OneWay };

bool Usable(const CObject3D* obj) { return obj && AllFaceCornersValid(*obj); }

CObject3D* Dispatch(CObject3D* obj, int c, Shift how) {
  if (!Usable(obj)) return nullptr;
  // Any non-zero selection mark counts, so that no face falls out of both parts.
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = obj->Faces[i].tag2 != 0 ? 1 : 0;
  CObject3D* S = obj->DuplicateSelected2(1);
  CObject3D* R = obj->DuplicateSelected2(0);
  if (!S) {
    if (R) DeleteObject(R);
    return obj->Duplicate2();
  }

  const int n = S->TagSelectingFacesClose();
  float umax = 0.0f;
  for (int i = 0; i < S->nVertices; ++i) {
    S->Vertices[i].tag = 0;
    if (S->Vertices[i].Map.u > umax) umax = S->Vertices[i].Map.u;
  }
  const bool alongU = umax < 1.1f;
  std::vector<unsigned char> su((size_t)n + 1, 0), sv((size_t)n + 1, 0);
  for (int g = 1; g < n; ++g) {
    const bool a = c < staticrandom() % 1000;
    const bool b = c < staticrandom() % 1000;
    su[g] = a && (how == Shift::Both || alongU);
    sv[g] = b && (how == Shift::Both || !alongU);
  }
  for (int i = 0; i < S->nFaces; ++i) {
    const CFace& f = S->Faces[i];
    const int g = f.tag >= 1 && f.tag < n ? f.tag : 0;
    const int corner[3] = {f.v0, f.v1, f.v2};
    for (const int k : corner) {
      CVertex& v = S->Vertices[k];
      if (v.tag != 0) continue;
      v.tag = 1;
      v.Map.u += su[g];
      v.Map.v += sv[g];
    }
  }

  CObject3D* result = S;
  if (R) {
    R->Add(S);
    DeleteObject(S);
    result = R;
  }
  for (int i = 0; i < result->nVertices; ++i) result->Vertices[i].tag = result->Vertices[i].tag2 = 0;
  for (int i = 0; i < result->nFaces; ++i) result->Faces[i].tag2 = 0, result->Faces[i].tag = 0;
  result->Modified = 1;
  return result;
}

}  // namespace

CObject3D* DispatchMapCoord(CObject3D* obj, int c) { return Dispatch(obj, c, Shift::Both); }

CObject3D* DispatchMapCoord1(CObject3D* obj, int c) { return Dispatch(obj, c, Shift::OneWay); }

bool AdaptToClamp2(CObject3D* obj) {
  if (!Usable(obj)) return false;
  const int n = obj->TagSelectingFacesClose();
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    obj->Vertices[f.v0].tag = obj->Vertices[f.v1].tag = obj->Vertices[f.v2].tag = f.tag;
  }
  std::vector<double> su((size_t)n + 1, 0.0), sv((size_t)n + 1, 0.0);
  std::vector<int> count((size_t)n + 1, 0);
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVertex& v = obj->Vertices[i];
    if (v.tag < 1 || v.tag >= n) continue;
    su[v.tag] += v.Map.u;
    sv[v.tag] += v.Map.v;
    ++count[v.tag];
  }
  const float k = 1.0f - SMALLF2;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (v.tag < 1 || v.tag >= n) continue;
    const float mu = (float)(su[v.tag] / count[v.tag]), mv = (float)(sv[v.tag] / count[v.tag]);
    v.Map.Init(mu + (v.Map.u - mu) * k, mv + (v.Map.v - mv) * k);
  }
  obj->Modified = 1;
  return true;
}

bool Isolated(CObject3D* obj, int maxFaces) {
  if (!Usable(obj)) return false;
  const int n = obj->TagSelectingFacesCloseNear();
  std::vector<int> count((size_t)(n > 0 ? n : 1), 0);
  for (int i = 0; i < obj->nFaces; ++i) {
    const int t = obj->Faces[i].tag;
    ++count[t >= 0 && t < n ? t : 0];
  }
  for (int i = 0; i < obj->nFaces; ++i) {
    const int t = obj->Faces[i].tag;
    obj->Faces[i].tag2 = count[t >= 0 && t < n ? t : 0] <= maxFaces ? 1 : 0;
  }
  return true;
}

void Decalouze(CObject3D* obj, const CVector& point, const CVector& direction, float amount, int mark) {
  if (!obj || obj->nVertices <= 0 || !obj->Vertices) return;
  const CVector move = direction * amount;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (v.tag2 != mark || v.tag != 0) continue;
    if ((v.Stok - point).Norme2() < SMALLF) {
      v.Stok += move;
      v.tag = 1;
    }
  }
}
