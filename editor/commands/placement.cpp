// Where a new object goes: the creation point and the generator parameters'
// placement rule.
#include "editor/commands/placement.h"

#include "editor/state/extra_drawing.h"  // Required for: LOCAL_CREATE_OBJECT
#include "editor/state/interface.h"      // Required for: PGEdit
#include "mesh/object/object3d.h"
#include "modelling/ops/meshops.h"       // Required for: BoxCalc
#include "scene/qel.h"                   // Required for: Scene
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED

namespace {

// The offset for reference object o (null: none).
CVector Offset(CObject3D* o) {
  if (!o) return CVector{0, 0, 0};
  CVector lo, hi;
  BoxCalc(o, lo, hi);
  o->Mini = lo;
  o->Maxi = hi;
  const float half = (float)(PGEdit.dy / 2);
  switch (PGEdit.application) {
    case 0: return o->Coo;
    case 1: return CVector{o->Coo.x, hi.y - half, o->Coo.z};
    case 2: return CVector{o->Coo.x, lo.y + half, o->Coo.z};
    default: return CVector{0, 0, 0};
  }
}

// The generator dialog that PGEdit.ask opens first has no bridge yet; creation
// goes on as it does whatever that dialog answers.
CVector At(CObject3D* reference) { return LOCAL_CREATE_OBJECT + Offset(reference); }

}  // namespace

CVector ProcessGenerateParametersWorld() {
  const int n = Scene.Focus;
  const bool valid = TOGGLE_ADDED == 0 && Scene.nbWorld > 0 && n >= 0 && n < Scene.nbWorld && n < SCENE_OBJECTS;
  return At(valid ? Scene.World[n] : nullptr);
}

CVector ProcessGenerateParametersAdded() {
  const int n = Scene.Focus;
  const bool valid = TOGGLE_ADDED == 1 && Scene.nbAdded > 0 && n >= 0 && n < Scene.nbAdded && n < SCENE_OBJECTS;
  return At(valid ? Scene.Added[n] : nullptr);
}

CVector ProcessGenerateParameters() {
  return TOGGLE_ADDED ? ProcessGenerateParametersAdded() : ProcessGenerateParametersWorld();
}
