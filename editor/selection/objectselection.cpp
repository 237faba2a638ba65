// Object selection from the view.
#include "editor/selection/objectselection.h"

#include "editor/state/extra_input.h"  // Required for: EDITION_ROTATE_FREE
#include "editor/state/queues.h"       // Required for: FLAG_NEWOBJECT
#include "editor/state/view.h"         // Required for: Oldx, Oldy
#include "editor/text/editinput.h"     // Required for: Bouton, xMouse, yMouse
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

CObject3D* Current() {
  const int n = Scene.Focus;
  if (n < 0) return nullptr;
  if (TOGGLE_ADDED) return n < Scene.nbAdded && n < SCENE_OBJECTS ? Scene.Added[n] : nullptr;
  return n < Scene.nbWorld && n < SCENE_OBJECTS ? Scene.World[n] : nullptr;
}

}  // namespace

void ToggleSelection() {}
void PoseGreenVegetals() {}

void RotateFree() {
  CObject3D* o = Current();
  if (!o) {
    EDITION_ROTATE_FREE = 0;
    return;
  }
  if (Bouton[0] || Bouton[1]) {
    EDITION_ROTATE_FREE = 0;
    FLAG_NEWOBJECT = 888;
  }
  o->Rot.x += 0.25f * (float)(xMouse - Oldx);
  o->Rot.y += 0.25f * (float)(yMouse - Oldy);
  Oldx = xMouse;
  Oldy = yMouse;
}
