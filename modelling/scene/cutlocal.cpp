// Overlap trimming of objects of the scene's tables.
#include "modelling/scene/cutlocal.h"

#include "mesh/object/object3d.h"
#include "modelling/cut/overlapcut.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

}  // namespace

bool CutLocal(int second, int twice) {
  if (TOGGLE_SELECTION) return false;
  CObject3D** table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  const int count = Count(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld);
  const int first = Scene.Focus;
  if (first < 0 || first >= count || second < 0 || second >= count || first == second) return false;
  CObject3D* a = table[first];
  CObject3D* b = table[second];
  if (!a || !b) return false;
  CObject3D* ra = TreatmentFacesOverlap(a, b);
  if (!ra) return false;
  CObject3D* rb = nullptr;
  if (twice) {
    rb = TreatmentFacesOverlap(b, a);
    if (!rb) {
      DeleteObject(ra);
      return false;
    }
  }
  DeleteObject(a);
  table[first] = ra;
  if (rb) {
    DeleteObject(b);
    table[second] = rb;
  }
  return true;
}
