// Surface thickness on an object of the editor's scene.
#include "modelling/scene/thickness.h"

#include "mesh/object/object3d.h"
#include "modelling/thickness/thickness.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

bool AddThicknessToObject(int n, float factor) {
  const bool added = TOGGLE_ADDED == 1;
  const int count = added ? Scene.nbAdded : Scene.nbWorld;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS) return false;
  CObject3D*& slot = added ? Scene.Added[n] : Scene.World[n];
  if (!slot) return false;
  CObject3D* shell = added ? MakeThickNessRaw(slot, factor) : MakeThickNess(slot, factor);
  if (!shell) return false;
  shell->Layer = Scene.CurrentType;
  shell->Status = 2;
  shell->Status2 = 2;
  DeleteObject(slot);
  slot = shell;
  return true;
}
