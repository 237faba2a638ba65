// The inner-group commands on the editor's scene: whole selected objects, or
// the groups inside the current object through the kernels of the groups
// folder.
#include "modelling/scene/innergroups.h"

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/groups/innergroups.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

namespace {

enum class Whole { Scale, ScaleVertical, Turn };

// The active table and its count, clamped to the table's size.
CObject3D** Table(int* count) {
  *count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (*count < 0) *count = 0;
  if (*count > SCENE_OBJECTS) *count = SCENE_OBJECTS;
  return TOGGLE_ADDED ? Scene.Added : Scene.World;
}

// Every selected object re-centred in place, then scaled or turned by its
// factor (s, or one draw of InsideRandomFactor(s) after the re-centring).
bool EachSelected(Whole what, float s, bool random, int mode) {
  int count = 0;
  CObject3D** table = Table(&count);
  bool any = false;
  for (int i = 0; i < count; ++i) {
    CObject3D* o = table[i];
    if (!o || !WorldObjectSelected[i]) continue;
    o->Coo += what == Whole::ScaleVertical ? o->CenteredVertical(mode == 1) : o->Centered();
    const float f = random ? InsideRandomFactor(s) : s;
    CMatrix m, id;
    m.Id();
    id.Id();
    if (what == Whole::Turn)
      m.RotationDegre(0, f, 0);
    else
      m.Scaling(f, f, f);
    o->Apply(m, id);
    o->CalculateNormals(-1);
    o->Modified = 1;
    any = true;
  }
  return any;
}

}  // namespace

CObject3D* CurrentInsideObject() {
  int count = 0;
  CObject3D** table = Table(&count);
  const int i = Scene.Focus;
  return i >= 0 && i < count ? table[i] : nullptr;
}

bool BasicScaleInsideObjects(float s, int mode) {
  if (TOGGLE_SELECTION == 1) return EachSelected(Whole::Scale, s, false, mode);
  return ScaleInsideGroups(CurrentInsideObject(), s, mode, false);
}

bool BasicScaleInsideObjectsRandom(float a, int mode) {
  if (TOGGLE_SELECTION == 1) return EachSelected(Whole::Scale, a, true, mode);
  return ScaleInsideGroups(CurrentInsideObject(), a, mode, true);
}

bool BasicScaleInsideObjectsVertical(float s, int mode) {
  if (TOGGLE_SELECTION == 1) return EachSelected(Whole::ScaleVertical, s, false, mode);
  return ScaleInsideGroupsVertical(CurrentInsideObject(), s, mode, false);
}

bool BasicScaleInsideObjectsRandomVertical(float a, int mode) {
  if (TOGGLE_SELECTION == 1) return EachSelected(Whole::ScaleVertical, a, true, mode);
  return ScaleInsideGroupsVertical(CurrentInsideObject(), a, mode, true);
}

bool BasicRotationInsideObjectsRandom(float a, int flag) {
  if (TOGGLE_SELECTION == 1) return EachSelected(Whole::Turn, a, true, 0);
  return RotateInsideGroups(CurrentInsideObject(), a, flag);
}
