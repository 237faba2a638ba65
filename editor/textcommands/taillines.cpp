// The commands found by the index of their first word in script_strings.
#include "editor/selection/objecttables.h"  // Required for: DeleteWorld, DeleteAdded
#include "editor/state/modes.h"             // Required for: TOGGLE_AMPOULES, TOGGLE_GREEN
#include "editor/textcommands/lines.h"
#include "editor/textcommands/textcommands.h"  // Required for: SCRIPT_STRINGS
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

int DeleteLine(int, const LineWords&, QEL* scene, const TailModifiers&) { return Delete(scene); }

}  // namespace

const TailRow kMergeTailRows[] = {
    {DELETE_LINE, DeleteLine},
    {0, nullptr},
};

namespace {

// The handler of each index of script_strings, built once.
struct TailTable {
  TailHandler run[SCRIPT_STRINGS] = {};
  TailTable() {
    for (const TailRow* t : {kMergeTailRows, kStepTailRows, kRenderFlagTailRows, kSubdivisionTailRows})
      for (const TailRow* r = t; r->run; ++r)
        if (r->index >= 0 && r->index < SCRIPT_STRINGS) run[r->index] = r->run;
  }
};

}  // namespace

int TailLine(int index, const LineWords& w, QEL* scene) {
  static const TailTable table;
  if (index < 0 || index >= SCRIPT_STRINGS || !table.run[index]) return 0;
  TailModifiers m;
  m.large = w.Is(1, "++") || w.Is(1, "SPACE");
  m.step = m.large ? 10 : 1;
  m.control = w.Is(1, "CTRL") || w.Is(2, "CTRL");
  const int r = table.run[index](index, w, scene, m);
  return r == LINE_GOES_ON ? 0 : r;
}
