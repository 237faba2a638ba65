// Mapping-driven refinement and the split of vertices along mapping seams.
#include "modelling/refine/maptess.h"

#include <math.h>    // Required for: sqrtf()
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"

CObject3D* mappingcoo_tesselate(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  CObject3D* cur = obj;
  for (int pass = 0; pass < 3; ++pass) {
    CObject3D* next = cur->TesselateLength2(2.0f);
    if (cur != obj) DeleteObject(cur);
    if (!next) return nullptr;
    cur = next;
  }
  // Every face takes three vertices: the builder is sized from the last pass.
  const long long nv = 3LL * cur->nFaces;
  CGenerator* g = nv <= 0x7fffffff ? NewGenerator((int)nv, cur->nFaces) : nullptr;
  if (!g) {
    DeleteObject(cur);
    return nullptr;
  }
  g->SearchStart = -1;
  g->nVertices = 0;
  g->AddPlanarMod(cur);
  CObject3D* r = g->pResObjet();
  DeleteGenerator(g);
  DeleteObject(cur);
  memcpy(r->Name, obj->Name, OBJECT_NAME_SIZE);
  r->Coo = obj->Coo;
  r->Rot = obj->Rot;
  r->Status = obj->Status;
  r->Layer = obj->Layer;
  return r;
}

CObject3D* ConvertMptoUV(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const int nv = obj->nVertices, nf = obj->nFaces;
  // The vertices grow by one copy per disagreeing corner, so past any fixed
  // number of copies per source vertex.
  std::vector<CVertex> v((size_t)nv);
  for (int i = 0; i < nv; ++i) {
    const CVertex& s = obj->Vertices[i];
    CVertex& d = v[i];
    d = CVertex{};
    d.Stok = s.Stok;
    d.Map2 = s.Map2;
    d.Diffuse = s.Diffuse;
  }
  std::vector<int> corners((size_t)nf * 3);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    const CVector2 m[3] = {f.mp0, f.mp1, f.mp2};
    for (int k = 0; k < 3; ++k) {
      int w = c[k];
      const float du = v[w].Map.x - m[k].x, dv = v[w].Map.y - m[k].y;
      if (v[w].tag > 0 && sqrtf(du * du + dv * dv) > SMALLF) {
        CVertex copy = CVertex{};
        copy.Stok = v[w].Stok;
        copy.Map2 = v[w].Map2;
        copy.Diffuse = v[w].Diffuse;
        w = (int)v.size();
        v.push_back(copy);
      }
      v[w].Map = m[k];
      ++v[w].tag;
      corners[3 * (size_t)i + k] = w;
    }
  }
  if (v.size() > 0x7fffffff) return nullptr;
  CObject3D* r = new CObject3D;
  r->Init((int)v.size(), nf);
  for (size_t i = 0; i < v.size(); ++i) r->Vertices[i] = v[i];
  for (int i = 0; i < nf; ++i) {
    const CFace& s = obj->Faces[i];
    CFace& d = r->Faces[i];
    d.Init(corners[3 * (size_t)i], corners[3 * (size_t)i + 1], corners[3 * (size_t)i + 2]);
    d.mp0 = s.mp0;
    d.mp1 = s.mp1;
    d.mp2 = s.mp2;
    d.ref = s.ref;
    d.nT = s.nT;
    d.nT2 = s.nT2;
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  return r;
}
