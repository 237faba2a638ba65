// Dropping the faces whose corner indices are negative, or all faces but those
// of one tag, with the vertices that only they used.
#include "modelling/weld/cleanfaces.h"

#include <stddef.h>  // Required for: size_t

#include <vector>

#include "mesh/object/object3d.h"

void CleanFacesDegen(CObject3D* obj) {
  if (!obj || obj->nFaces <= 0 || !obj->Faces || obj->nVertices < 0) return;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.tag = f.v0 < 0 || f.v1 < 0 || f.v2 < 0 ? 1 : 0;
  }
  KeepTaggedFaces(obj, 0);
}

bool KeepTaggedFaces(CObject3D* obj, int tag) {
  if (!obj) return false;
  CObject3D* d = obj->DuplicateSelected2(tag);
  if (!d) return false;
  // DuplicateSelected2 takes the used vertices in order and marks them in tag.
  const int oldCount = obj->nVertices;
  std::vector<int> source;
  source.reserve((size_t)d->nVertices);
  for (int i = 0; i < oldCount; ++i)
    if (obj->Vertices[i].tag == 1) source.push_back(i);
  ReplaceArrays(obj, d->Vertices, d->nVertices, d->Faces, d->nFaces);
  RemapKeys(obj, oldCount, source.data());
  obj->SetFaces();
  d->Vertices = nullptr;
  d->Faces = nullptr;
  d->nVertices = d->nFaces = 0;
  DeleteObject(d);
  return true;
}
