// The generation commands that open a replication dialog: shaped copies, the
// grid, the fractal and the population, each from one of the four banks or
// from the current object, and the oriented fur of the current world object.
#include "editor/commands/commands.h"
#include "editor/dialogs/commandbridges.h"  // Required for: ShapedC(), GridC(), FractalC(), PopulatedC(), PlumeC()
#include "editor/state/banks.h"             // Required for: Bank_Object
#include "editor/state/extra_drawing.h"     // Required for: BANK_OBJ_NUMBER
#include "foundation/random.h"              // Required for: initrandom()
#include "scene/qel.h"
#include "scene/savestate.h"                // Required for: TOGGLE_ADDED

namespace {

// What the dialog of a generation command is opened with.
struct Generation {
  int bank1;         // the id of "From Bank1"; the next three ids are banks 2 to 4
  int selected;      // the id of "From Selected"
  bool restarts;     // the reproducible random sequence restarts first
  void (*dialog)();
};
const Generation kGenerations[] = {
    {534, 16344, false, ShapedC},
    {680, 16343, false, GridC},
    {692, 16346, true, FractalC},
    {57101, 16347, true, PopulatedC},
};

int Generate(int id) {
  for (const Generation& g : kGenerations) {
    if (id == g.selected) {
      BANK_OBJ_NUMBER = -1;
      if (Scene.Focus < 0) return NothingToDo();
    } else if (id >= g.bank1 && id < g.bank1 + BANK_SLOTS) {
      BANK_OBJ_NUMBER = id - g.bank1;
      if (!Bank_Object[BANK_OBJ_NUMBER]) return InformationMessage("You must set up BANK objects first.");
    } else {
      continue;
    }
    if (g.restarts) initrandom();
    g.dialog();
    return COMMON_END;
  }
  return COMMON_END;
}

// Fur grows on a world object only.
int OrientedFur(int) {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED || i < 0 || i >= Scene.nbWorld || i >= SCENE_OBJECTS || !Scene.World[i]) return NothingToDo();
  PlumeC();
  return COMMON_END;
}

}  // namespace

void RegisterGenerationCommands() {
  for (const Generation& g : kGenerations) {
    AddCommands(g.bank1, g.bank1 + BANK_SLOTS - 1, Generate);
    AddCommand(g.selected, Generate);
  }
  AddCommand(57133, OrientedFur);
}
