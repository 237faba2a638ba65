#include "editor/tools/cloth.h"

#include <cstring>

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "render/api.h"
#include "scene/mapstages.h"
#include "scene/qel.h"

namespace {

bool ValidVertex(const CObject3D* o, int v) { return v >= 0 && v < o->nVertices; }

void SetRest(EdgeL& e, float len) { std::memcpy(&e.data[0], &len, sizeof(float)); }

float Rest(const EdgeL& e) {
  float len;
  std::memcpy(&len, &e.data[0], sizeof(float));
  return len;
}

}  // namespace

float ClothRestLength(const CObject3D* cloth, int i) {
  if (!cloth || !cloth->Edges || i < 0 || i >= cloth->Edges->nList) return 0.0f;
  return Rest(cloth->Edges->List[i]);
}

void PrepareCloth(CObject3D* cloth) {
  if (!cloth || cloth->nVertices <= 0 || !cloth->Vertices) return;
  if (!cloth->Cloth1) cloth->Cloth1 = new CVector[cloth->nVertices]();
  if (!cloth->Cloth2) cloth->Cloth2 = new CVector[cloth->nVertices]();
  if (cloth->Edges) return;
  cloth->Edges = new EdgeList();
  cloth->Edges->Init(cloth->nFaces * 3 + 1);
  for (int f = 0; f < cloth->nFaces; ++f) {
    const int c[3] = {cloth->Faces[f].v0, cloth->Faces[f].v1, cloth->Faces[f].v2};
    for (int k = 0; k < 3; ++k) {
      const int a = c[k], b = c[(k + 1) % 3];
      if (!ValidVertex(cloth, a) || !ValidVertex(cloth, b) || a == b) continue;
      const int i = cloth->Edges->iAddEdge(a, b);
      if (i < 0) continue;
      SetRest(cloth->Edges->List[i], (cloth->Vertices[b].Stok - cloth->Vertices[a].Stok).Norme());
    }
  }
}

float ClothFaceGrey(const CFace& f) {
  if (f.nT == 1) return 0.0f;
  float g = 0.3f * f.Norm.x + 0.5f * f.Norm.y + f.Norm.z;
  if (g < 0.3f) g = 0.3f;
  if (g > 1.0f) g = 1.0f;
  return g;
}

void RelaxCloth(CObject3D* cloth) {
  if (!cloth || !cloth->Edges || !cloth->Cloth1 || !cloth->Cloth2) return;
  CVertex* vs = cloth->Vertices;
  for (int i = 0; i < cloth->Edges->nList; ++i) {
    const EdgeL& e = cloth->Edges->List[i];
    if (!ValidVertex(cloth, e.a) || !ValidVertex(cloth, e.b)) continue;
    const CVector d = vs[e.b].Stok - vs[e.a].Stok;
    const float len = d.Norme();
    const float rest = Rest(e);
    if (len <= SMALLF) continue;
    const float diff = len - rest;
    if (diff <= SMALLF && diff >= -SMALLF) continue;
    const CVector mid = (vs[e.a].Stok + vs[e.b].Stok) * 0.5f;
    const CVector half = d * (0.5f * rest / len);
    const int ends[2] = {e.a, e.b};
    const CVector target[2] = {mid - half, mid + half};
    for (int k = 0; k < 2; ++k) {
      CVertex& v = vs[ends[k]];
      if (v.tag != 0) continue;
      v.Stok = v.Stok + (target[k] - v.Stok) * 0.5f;
      cloth->Cloth1[ends[k]] = cloth->Cloth1[ends[k]] + (v.Stok - cloth->Cloth2[ends[k]]) * 3.0f;
    }
  }
}

namespace {

void Step(CObject3D* cloth) {
  CVertex* vs = cloth->Vertices;
  const int n = cloth->nVertices;
  for (int i = 0; i < n; ++i) cloth->Cloth1[i] = vs[i].tag != 0 ? CVector{0, 0, 0} : CVector{0, CLOTH_FALL, 0};

  bool pinned = false;
  float lowest = 1e8f;
  for (int i = 0; i < n; ++i)
    if (vs[i].tag != 0) {
      pinned = true;
      if (vs[i].Stok.y < lowest) lowest = vs[i].Stok.y;
    }

  for (int i = 0; i < n; ++i) {
    cloth->Cloth2[i] = vs[i].Stok;
    vs[i].Stok = vs[i].Stok + cloth->Cloth1[i];
  }
  for (int r = 0; r < CLOTH_RELAXATIONS; ++r) RelaxCloth(cloth);

  // Nothing pinned: no height to go back to.
  if (!pinned) return;
  float now = 1e8f;
  for (int i = 0; i < n; ++i)
    if (vs[i].tag != 0 && vs[i].Stok.y < now) now = vs[i].Stok.y;
  const float shift = lowest - now;
  for (int i = 0; i < n; ++i) vs[i].Stok.y += shift;
}

void Draw(CObject3D* cloth) {
  CMatrix m;
  m.Id();
  m.Translation(cloth->Coo);
  Render.LoadWorldMatrix(m);
  Render.SetParams(10, 0);
  Render.SetParams(6, 1);
  Render.SetParams(11, 8);
  cloth->CalculateNormals(-1);
  // Faces carry no colour of their own: the grey of ClothFaceGrey is the
  // face's shade once the device takes one.
  for (int f = 0; f < cloth->nFaces; ++f) Render.Tri_MappingStok(&cloth->Faces[f]);
  Render.SetParams(11, 0);
}

}  // namespace

void do_clothing(CObject3D* cloth) {
  if (!cloth || cloth->nVertices <= 0 || !cloth->Vertices || (cloth->nFaces > 0 && !cloth->Faces)) return;
  for (int f = 0; f < cloth->nFaces; ++f) {
    const CFace& fc = cloth->Faces[f];
    if (!ValidVertex(cloth, fc.v0) || !ValidVertex(cloth, fc.v1) || !ValidVertex(cloth, fc.v2)) return;
  }
  PrepareCloth(cloth);
  // The body's depth maps need the software rasteriser; until then the cloth
  // steps freely whatever body it names.
  (void)mapstages::WorldAt(&Scene, cloth->ClothBody);
  for (int p = 0; p < CLOTH_PASSES; ++p) Step(cloth);
  Draw(cloth);
}
