// Moves with collision.
#include "editor/selection/collision.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"

// No collision volume of the world is built for this move yet.
void MoveSelectedADDPhi(float x, float y, float z) {
  const int n = Scene.Focus;
  if (n < 0 || n >= Scene.nbAdded || n >= SCENE_OBJECTS || !Scene.Added[n]) return;
  Scene.Added[n]->Coo += CVector{x, y, z};
}
