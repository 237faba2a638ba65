// Coplanar separation, broken-face erasing and placement repair on the scene's
// tables.
#include "modelling/scene/overlaps.h"

#include "mesh/object/object3d.h"
#include "modelling/select/overlaps.h"  // Required for: CoplanarConflictObjects(), NCCO
#include "modelling/weld/buggyfaces.h"  // Required for: EraseBuggyFacesObject()
#include "modelling/weld/weld.h"        // Required for: CleanNaN()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kPasses = 4;

int TableCount(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

void DissociateCoplanars(CObject3D** table, int count) {
  const int n = TableCount(count);
  for (int i = 0; i < n; ++i) {
    if (!table[i]) continue;
    table[i]->Calculate();
    table[i]->Radius = table[i]->CalculateRadius();
  }
  // A move leaves the radius as it was: it is not refreshed between passes.
  for (int pass = 0; pass < kPasses; ++pass)
    for (int i = 0; i < n; ++i) {
      if (!WorldObjectSelected[i] || !table[i]) continue;
      for (int j = i + 1; j < n; ++j) {
        if (!WorldObjectSelected[j] || !table[j]) continue;
        if (!CoplanarConflictObjects(table[i], table[j])) continue;
        table[j]->Coo = table[j]->Coo - NCCO * CONST_REPLACEMENT_CONFLICT_COPLANAR;
        table[j]->Calculate();
      }
    }
}

void EraseIn(CObject3D** slot) {
  if (!*slot) return;
  CObject3D* r = EraseBuggyFacesObject(*slot);
  if (!r) return;
  r->Modified = 1;
  DeleteObject(*slot);
  *slot = r;
}

}  // namespace

void DissociateCoplanarsWorld() { DissociateCoplanars(Scene.World, Scene.nbWorld); }

void DissociateCoplanarsAdded() { DissociateCoplanars(Scene.Added, Scene.nbAdded); }

void EraseBuggyFaces() {
  const bool added = TOGGLE_ADDED != 0;
  CObject3D** table = added ? Scene.Added : Scene.World;
  const int n = TableCount(added ? Scene.nbAdded : Scene.nbWorld);
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < n; ++i)
      if (WorldObjectSelected[i]) EraseIn(&table[i]);
    return;
  }
  if (Scene.Focus >= 0 && Scene.Focus < n) EraseIn(&table[Scene.Focus]);
}

int CleanNaNCoo(CObject3D* obj) {
  if (!obj) return 0;
  bool any = false;
  for (float* c : {&obj->Coo.x, &obj->Coo.y, &obj->Coo.z, &obj->Rot.x, &obj->Rot.y, &obj->Rot.z})
    if (__nanish(*c)) *c = 0, any = true;
  if (!any) return 0;
  CleanNaN(obj);
  obj->Modified = 1;
  return 1;
}
