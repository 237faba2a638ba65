// Mesh operations on the objects of the editor's scene.
#include "modelling/scene/meshops.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

void BoxCalc(CObject3D* obj, CVector& min, CVector& max) {
  if (!obj) return;
  obj->Calculate();
  min.Init(1e7f, 1e7f, 1e7f);
  max.Init(-1e7f, -1e7f, -1e7f);
  for (int i = 0; i < obj->nVertices && obj->Vertices; ++i) {
    const CVector& p = obj->Vertices[i].Calc;
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
  }
}

void CleanObj(int n) {
  const int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS) return;
  CObject3D* obj = TOGGLE_ADDED ? Scene.Added[n] : Scene.World[n];
  if (!obj) return;
  for (int i = 0; i < obj->nVertices && obj->Vertices; ++i) obj->Vertices[i].tag = obj->Vertices[i].tag2 = 0;
  for (int i = 0; i < obj->nFaces && obj->Faces; ++i) obj->Faces[i].tag = obj->Faces[i].tag2 = 0;
}
