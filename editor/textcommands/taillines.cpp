// The commands found by the index of their first word in script_strings.
#include "editor/selection/objecttables.h"  // Required for: DeleteWorld, DeleteAdded
#include "editor/state/modes.h"             // Required for: TOGGLE_AMPOULES, TOGGLE_GREEN
#include "editor/textcommands/lines.h"
#include "scene/qel.h"        // Required for: Scene
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

enum { DELETE_LINE = 44 };

// The selected objects of the active table, or its current object, go. Lights and
// vegetation are not removed by a line yet; the table functions work on the
// editor's own scene only.
int Delete(QEL* scene) {
  if (scene != &Scene || TOGGLE_AMPOULES || TOGGLE_GREEN) return 1;
  if (TOGGLE_ADDED)
    DeleteAdded();
  else
    DeleteWorld();
  return 1;
}

}  // namespace

int TailLine(int index, const LineWords&, QEL* scene) {
  if (index == DELETE_LINE) return Delete(scene);
  return LINE_GOES_ON;
}
