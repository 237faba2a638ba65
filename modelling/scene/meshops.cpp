// Mesh operations on the objects of the editor's scene.
#include "modelling/scene/meshops.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

void CleanObj(int n) {
  const int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS) return;
  CObject3D* obj = TOGGLE_ADDED ? Scene.Added[n] : Scene.World[n];
  if (!obj) return;
  for (int i = 0; i < obj->nVertices && obj->Vertices; ++i) obj->Vertices[i].tag = obj->Vertices[i].tag2 = 0;
  for (int i = 0; i < obj->nFaces && obj->Faces; ++i) obj->Faces[i].tag = obj->Faces[i].tag2 = 0;
}
