// Edge extrusion and element dissociation of the object being edited.
#include "modelling/scene/elements.h"

#include <string.h>  // Required for: strcpy()

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/groups/regroup.h"  // Required for: SplitElements()
#include "modelling/scene/tableedits.h"
#include "modelling/weld/cleanfaces.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

namespace {

int Clamp(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

CObject3D* Edited() {
  CObject3D* const* table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  const int count = Clamp(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld);
  const int n = Scene.Focus;
  return n >= 0 && n < count ? table[n] : nullptr;
}

struct Edge {
  int a, b;
};

}  // namespace

bool ExtrudeEdges() {
  CObject3D* o = Edited();
  if (!o || o->nVertices < 0 || o->nFaces < 0 || (o->nVertices > 0 && !o->Vertices) || (o->nFaces > 0 && !o->Faces))
    return false;
  CleanFacesDegen(o);
  o->SetMappingFacesFromVertices();
  const int nv = o->nVertices, nf = o->nFaces;
  std::vector<int> source;  // the vertex each new vertex copies
  source.reserve((size_t)nv);
  for (int i = 0; i < nv; ++i) source.push_back(i);
  CVector N{0, 0, 0};
  for (int i = 0; i < nv; ++i)
    if (o->Vertices[i].tag2 != 0) {
      source.push_back(i);
      N += o->Vertices[i].Norm;
    }
  const int m = (int)source.size() - nv;
  if (m < 2) return false;
  N.Normalise();
  const short T = nf > 0 ? o->Faces[0].nT : 0;

  std::vector<int> copyOf((size_t)nv, -1);
  for (int j = 0; j < m; ++j) copyOf[source[nv + j]] = nv + j;
  const CVertex* V = o->Vertices;
  std::vector<Edge> edges;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    if (!FaceCornersValid(*o, f)) continue;
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int e = 0; e < 3; ++e) {
      const int a = c[e], b = c[(e + 1) % 3];
      if (V[a].tag2 != 0 && V[b].tag2 != 0) edges.push_back({a, b});
    }
  }
  const long long E = (long long)edges.size();
  if ((long long)nf + 2 * E > 0x7fffffff) return false;

  CVertex* nvs = new CVertex[nv + m];
  if (nv > 0) memcpy(nvs, V, sizeof(CVertex) * nv);
  for (int j = 0; j < m; ++j) {
    nvs[nv + j] = V[source[nv + j]];
    nvs[nv + j].Norm = N;
  }
  const int total = nf + 2 * (int)E;
  CFace* fs = new CFace[total > 0 ? total : 1]();
  if (nf > 0) memcpy(fs, o->Faces, sizeof(CFace) * nf);
  for (int e = 0; e < (int)E; ++e) {
    const int a = edges[e].a, b = edges[e].b;
    const int a2 = copyOf[a], b2 = copyOf[b];
    const CVector2 ma = V[a].Map, mb = V[b].Map;
    const CVector2 D{mb.x - ma.x, mb.y - ma.y};
    const CVector2 P{-D.y, D.x};  // D turned a quarter
    const CVector2 side{ma.x + P.x, ma.y + P.y};
    CFace& f0 = fs[nf + 2 * e];
    f0.v0 = a, f0.v1 = a2, f0.v2 = b;
    f0.mp0 = ma, f0.mp1 = side, f0.mp2 = mb;
    CFace& f1 = fs[nf + 2 * e + 1];
    f1.v0 = a2, f1.v1 = b2, f1.v2 = b;
    f1.mp0 = side, f1.mp1 = CVector2{side.x + D.x, side.y + D.y}, f1.mp2 = mb;
    for (CFace* f : {&f0, &f1}) {
      f->Norm = N;
      f->nT = T;
    }
  }
  for (int i = 0; i < total; ++i) fs[i].tag2 = 0, fs[i].tag = 0, fs[i].ref = 0;
  for (int i = 0; i < nv + m; ++i) nvs[i].tag2 = i >= nv ? 1 : 0;
  ReplaceArrays(o, nvs, nv + m, fs, total);
  RemapKeys(o, nv, source.data());
  o->SetFaces();
  o->SetMappingVerticesFromFaces();
  o->Modified = 1;
  return true;
}

int DissociateElements() {
  const int added = TOGGLE_ADDED ? 1 : 0;
  CObject3D* o = Edited();
  if (!o) return -1;
  const int status = o->Status, status2 = o->Status2;

  // The pieces are made first, so that a table too full for them is refused
  // before anything is deleted.
  int made = 0;
  CObject3D** pieces = SplitElements(o, &made);
  const int left = Clamp(added ? Scene.nbAdded : Scene.nbWorld) - TableDeleteCount(added);
  if (made < 0 || left + made > SCENE_OBJECTS) {
    for (int j = 0; j < made; ++j) DeleteObject(pieces[j]);
    delete[] pieces;
    return -1;
  }

  TableDelete(added);
  CObject3D** table = added ? Scene.Added : Scene.World;
  int& count = added ? Scene.nbAdded : Scene.nbWorld;
  for (int i = 0; i < Clamp(count); ++i) WorldObjectSelected[i] = 0;
  for (int j = 0; j < made; ++j) {
    CObject3D* p = pieces[j];
    TOGGLE_SELECTION = 1;
    const int k = Clamp(count);
    WorldObjectSelected[k] = 1;
    table[k] = p;
    strcpy(p->Name, "ELEMENTS");
    p->Status2 = status2;
    p->Status = added ? 2 : status;
    p->Layer = Scene.CurrentType;
    p->Modified = 1;
    count = k + 1;
  }
  delete[] pieces;
  return made;
}
