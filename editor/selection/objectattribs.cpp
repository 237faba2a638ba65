// Attribute and environment-mapping edits of the selected object.
#include "editor/selection/objectattribs.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

CObject3D* Selected() {
  const int i = Scene.Focus;
  const int n = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (i < 0 || i >= n || i >= SCENE_OBJECTS) return nullptr;
  return TOGGLE_ADDED ? Scene.Added[i] : Scene.World[i];
}

}  // namespace

void ModifySelectedWOAttributes(int value) {
  if (CObject3D* o = Selected()) {
    o->Status = value;
    o->Modified = 1;
  }
}

void ModifySelectedWOEnv(bool on) {
  if (CObject3D* o = Selected()) {
    o->Env = on ? 1 : 0;
    o->Modified = 1;
  }
}
