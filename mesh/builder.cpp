// The mesh builder: creation, the append members and the result objects.
#include "mesh/builder.h"

#include <new>  // Required for: std::nothrow

#include "mesh/object3d.h"

CGenerator* NewGenerator(int nVerticesMax, int nFacesMax) {
  if (nVerticesMax < 0 || nFacesMax < 0) return nullptr;
  CGenerator* g = new (std::nothrow) CGenerator{};
  if (!g) return nullptr;
  g->Vertices = new (std::nothrow) CVertex[nVerticesMax > 0 ? nVerticesMax : 1]();
  g->Faces = new (std::nothrow) CFace[nFacesMax > 0 ? nFacesMax : 1]();
  if (!g->Vertices || !g->Faces) {
    DeleteGenerator(g);
    return nullptr;
  }
  g->nVerticesMax = nVerticesMax;
  g->nFacesMax = nFacesMax;
  g->SearchStart = -1;
  return g;
}

void DeleteGenerator(CGenerator* g) {
  if (!g) return;
  delete[] g->Vertices;
  delete[] g->Faces;
  delete g;
}

void CGenerator::Add(CObject3D* obj) {
  if (!obj) return;
  const int V = nVertices, F = nFaces;
  for (int i = 0; i < obj->nVertices && V + i < nVerticesMax; ++i) {
    const CVertex& s = obj->Vertices[i];
    CVertex& d = Vertices[V + i];
    d.Stok = s.Stok;
    d.Norm = s.Norm;
    d.Map = s.Map;
    d.Diffuse = s.Diffuse;
    d.Map2 = s.Map2;
    d.tag = s.tag;
    d.tag2 = s.tag2;
    d.flags = s.flags;
  }
  for (int k = 0; k < obj->nFaces && F + k < nFacesMax; ++k) {
    const CFace& s = obj->Faces[k];
    CFace& d = Faces[F + k];
    d.v0 = s.v0 + V;
    d.v1 = s.v1 + V;
    d.v2 = s.v2 + V;
    d.Norm = s.Norm;
    d.tag = s.tag;
    d.nT = s.nT;
    d.nT2 = s.nT2;
    d.ref = s.ref;
    d.nL = s.nL;
    d.nLV = s.nLV;
    d.mp0 = s.mp0;
    d.mp1 = s.mp1;
    d.mp2 = s.mp2;
    d.shadow2 = s.shadow2;
  }
  nFaces = F + obj->nFaces < nFacesMax ? F + obj->nFaces : nFacesMax;
  nVertices = V + obj->nVertices < nVerticesMax ? V + obj->nVertices : nVerticesMax;
}
