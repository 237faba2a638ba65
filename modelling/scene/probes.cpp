// Vertical settling and the flat-drawing toggle on the scene's objects.
#include "modelling/scene/probes.h"

#include "mesh/object/object3d.h"
#include "modelling/deform/vertical.h"
#include "modelling/scene/drawflat.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

CObject3D** Table() { return TOGGLE_ADDED ? Scene.Added : Scene.World; }

int Count() {
  const int n = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n;
}

CObject3D* Current() {
  const int i = Scene.Focus;
  return i >= 0 && i < Count() ? Table()[i] : nullptr;
}

}  // namespace

bool FlattenVerticalCurrent() {
  CObject3D* o = Current();
  if (!o) return false;
  FlattenVerticalPose(o);
  return true;
}

int ToggleDrawFlatCurrent() {
  if (!TOGGLE_SELECTION) {
    CObject3D* o = Current();
    return o && ToggleDrawFlat(o) ? 1 : 0;
  }
  int toggled = 0;
  const int n = Count();
  const int marks = (int)(sizeof WorldObjectSelected / sizeof WorldObjectSelected[0]);
  for (int i = 0; i < n && i < marks; ++i)
    if (Table()[i] && WorldObjectSelected[i] && ToggleDrawFlat(Table()[i])) ++toggled;
  return toggled;
}
