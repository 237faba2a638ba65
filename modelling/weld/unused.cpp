// Unused-vertex removal, the key frames following the kept vertices.
#include "modelling/weld/unused.h"

#include <stddef.h>  // Required for: size_t

#include <vector>

#include "mesh/object/object3d.h"

bool CleanVertices(CObject3D* obj) {
  if (!obj) return false;
  obj->awake();
  if (!AllFaceCornersValid(*obj)) return false;
  const int nv = obj->nVertices;
  CVertex* V = obj->Vertices;
  for (int i = 0; i < nv; ++i) V[i].flags = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    V[f.v0].flags = V[f.v1].flags = V[f.v2].flags = 1;
  }
  std::vector<int> source;  // the old index of each kept vertex
  source.reserve((size_t)nv);
  for (int i = 0; i < nv; ++i) {
    V[i].tag = V[i].flags ? (int)source.size() : -1;
    if (V[i].flags) source.push_back(i);
  }
  const int kept = (int)source.size();
  CVertex* fresh = kept > 0 ? new CVertex[kept] : nullptr;
  for (int j = 0; j < kept; ++j) fresh[j] = V[source[j]];
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.v0 = V[f.v0].tag;
    f.v1 = V[f.v1].tag;
    f.v2 = V[f.v2].tag;
  }
  ReplaceArrays(obj, fresh, kept, obj->Faces, obj->nFaces);
  RemapKeys(obj, nv, source.data());
  obj->SetFaces();
  obj->Modified = 1;
  return true;
}
