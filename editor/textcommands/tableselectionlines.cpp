// Selection by name, script and table: the selection flags of a whole table,
// their inversion and one object's flag.
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int TableSelection(const LineWords& w, QEL* scene) {
  const bool world = w.Is(0, "ALLWORLD"), added = w.Is(0, "ALLADDED");
  if (world || added) {
    TOGGLE_SELECTION = 1;
    TOGGLE_ADDED = added ? 1 : 0;
    for (int i = 0; i < ActiveCount(scene); ++i) {
      if (CObject3D* o = ActiveObject(scene, i)) o->Modified = 1;
      WorldObjectSelected[i] = 1;
    }
    return 1;
  }
  if (w.Is(0, "INVSELECTION")) {
    TOGGLE_SELECTION = 1;
    for (int i = 0; i < ActiveCount(scene); ++i) {
      WorldObjectSelected[i] = (WorldObjectSelected[i] & 1) ? 0 : 1;
      if (CObject3D* o = ActiveObject(scene, i)) o->Modified = 1;
    }
    return 1;
  }
  if (w.Is(0, "WOS")) {
    // Only an object of the active table has a flag to turn.
    int n = -1;
    if (ReadInt(w[1], &n) && n >= 0 && n < ActiveCount(scene)) {
      WorldObjectSelected[n] = (WorldObjectSelected[n] & 1) ? 0 : 1;
      if (CObject3D* o = ActiveObject(scene, n)) o->Modified = 1;
    }
    return 1;
  }
  return LINE_GOES_ON;
}

}  // namespace

const CommandRow kTableSelectionRows[] = {
    {"ALLWORLD", nullptr, TableSelection}, {"ALLADDED", nullptr, TableSelection},
    {"INVSELECTION", nullptr, TableSelection}, {"WOS", nullptr, TableSelection},
    {nullptr, nullptr, nullptr},
};
