// The twist of the scene's current object.
#include "modelling/scene/twist.h"

#include "modelling/deform/twist.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

bool Twist(float first, float second, CVector axis) {
  CObject3D* const* table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  const int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  const int n = Scene.Focus;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS || !table[n]) return false;
  Twist(table[n], first, second, axis);
  return true;
}
