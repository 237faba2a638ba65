// The copy of the vertex selection into the face selection of the current object.
#include "editor/tools/tools.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

int DOUBLE_SELECTION = 0;

void DoubleSelection() {
  if (!DOUBLE_SELECTION) return;
  const int n = Scene.Focus;
  const int count = TOGGLE_ADDED == 1 ? Scene.nbAdded : Scene.nbWorld;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS) return;
  CObject3D* o = TOGGLE_ADDED == 1 ? Scene.Added[n] : Scene.World[n];
  if (!o || !o->Faces || !o->Vertices) return;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    if (!FaceCornersValid(*o, f)) continue;
    const bool tagged = o->Vertices[f.v0].tag && o->Vertices[f.v1].tag && o->Vertices[f.v2].tag;
    f.tag2 = tagged ? 1 : 0;
  }
}
