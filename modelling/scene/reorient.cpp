// The box re-orientation of the chosen or selected objects of the active table.
#include "modelling/scene/reorient.h"

#include "modelling/deform/reorient.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

int OrientationObjects(int chosen) {
  CObject3D* const* table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (count < 0) count = 0;
  if (count > SCENE_OBJECTS) count = SCENE_OBJECTS;
  int done = 0;
  for (int i = 0; i < count; ++i) {
    const bool picked = TOGGLE_SELECTION ? WorldObjectSelected[i] != 0 : i == chosen;
    if (!picked || !table[i]) continue;
    OrientationHighVertical(table[i]);
    ++done;
  }
  return done;
}
