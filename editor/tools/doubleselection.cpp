// The selection of the current object kept only where a byte mask allows it.
#include "editor/tools/tools.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

int DOUBLE_SELECTION = 0;
unsigned char* tag_faces_selected = nullptr;
int tag_faces_selected_count = 0;

namespace {

bool Kept(int i) { return tag_faces_selected && i < tag_faces_selected_count && tag_faces_selected[i] != 0; }

}  // namespace

void DoubleSelection() {
  if (!DOUBLE_SELECTION) return;
  const int n = Scene.Focus;
  const int count = TOGGLE_ADDED == 1 ? Scene.nbAdded : Scene.nbWorld;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS) return;
  CObject3D* o = TOGGLE_ADDED == 1 ? Scene.Added[n] : Scene.World[n];
  if (!o) return;
  if (Scene.VertexTagsMode)
    for (int i = 0; o->Vertices && i < o->nVertices; ++i)
      if (!Kept(i)) o->Vertices[i].tag = 0;
  if (Scene.FacesMode)
    for (int i = 0; o->Faces && i < o->nFaces; ++i)
      if (!Kept(i)) o->Faces[i].tag2 = 0;
}
