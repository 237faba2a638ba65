// Where a new object goes: the creation point and the generator parameters'
// placement rule.
#include "editor/commands/placement.h"

#include "editor/commands/commands.h"  // Required for: ChoiceDialog()
#include "editor/dialogs/commandbridges.h"  // Required for: GeneratedC()
#include "editor/state/extra_drawing.h"  // Required for: LOCAL_CREATE_OBJECT
#include "editor/state/interface.h"      // Required for: PGEdit
#include "mesh/object/object3d.h"
#include "scene/qel.h"                   // Required for: Scene
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED

namespace {

// The offset for reference object o (null: none), whose box is up to date.
CVector Offset(CObject3D* o) {
  if (!o) return CVector{0, 0, 0};
  const CVector lo = o->Mini, hi = o->Maxi;
  const float half = (float)(PGEdit.dy / 2);
  switch (PGEdit.application) {
    case 0: return o->Coo;
    case 1: return CVector{o->Coo.x, hi.y - half, o->Coo.z};
    case 2: return CVector{o->Coo.x, lo.y + half, o->Coo.z};
    default: return CVector{0, 0, 0};
  }
}

// With the ask switch on, the generator dialog comes first; creation goes on
// whatever it answers.
CVector At(CObject3D* reference) {
  if (reference) {
    // The box of the world positions, from 10000 / -10000 (kept by an object without vertices).
    reference->Calculate();
    CVector lo{10000, 10000, 10000}, hi{-10000, -10000, -10000};
    for (int i = 0; reference->Vertices && i < reference->nVertices; ++i) {
      const CVector& p = reference->Vertices[i].Calc;
      lo = CVector{p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z};
      hi = CVector{p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z};
    }
    reference->Mini = lo;
    reference->Maxi = hi;
  }
  if (PGEdit.ask) ChoiceDialog("", GeneratedC);
  return LOCAL_CREATE_OBJECT + Offset(reference);
}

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

CVector CreationPoint() { return At(nullptr); }
