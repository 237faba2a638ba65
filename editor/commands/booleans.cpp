// The "Volumes" menu's boolean commands: the refusals, the wait cursor and
// tooltip, the undo record with the two marks of what became of each operand,
// and the run on the editor's scene.
#include "editor/commands/booleans.h"

#include "editor/commands/dispatcher.h"  // Required for: FUSIONMERGE_OPTION
#include "editor/core/undo/undo.h"       // Required for: backup_undo(), ForgetUndo(), Undo, nb_Undo
#include "editor/state/messages.h"       // Required for: POK_WAIT(), TooltipMessage()
#include "mesh/object/object3d.h"
#include "modelling/scene/booleans.h"
#include "modelling/scene/fusionmerge.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

enum Operation { ADD, SUB, SPLIT, SELECTED, MELT };

const struct Command {
  int id;
  Operation operation;
  bool full;
  int undo;
  const char* tooltip;
} kCommands[] = {
    {40034, ADD, false, 111666, "ADD BOOLEAN"},
    {40035, SUB, false, 111555, "SUB BOOLEAN"},
    {324, SPLIT, false, 111444, "SPLIT/CUT BOOLEAN"},
    {16242, SELECTED, false, 111888, "SELECTED BOOLEAN"},
    {16358, ADD, true, 111666, "ADD BOOLEAN"},
    {16359, SUB, true, 111555, "SUB BOOLEAN"},
    {16360, SPLIT, true, 111444, "SPLIT/CUT BOOLEAN"},
    {16361, SELECTED, true, 111888, "SELECTED BOOLEAN"},
    {15806, MELT, false, 111777, "MELT ADD"},
};

const Command* Find(int id) {
  for (const Command& c : kCommands)
    if (c.id == id) return &c;
  return nullptr;
}

// The selection does not suit the command: multiple selection, indices that
// are not two different filled world slots (checked before any object is
// read), the added table (but for the split), or bounding spheres that do not
// overlap.
bool Refused(const Command& c) {
  if (!BooleanOperands(&Scene)) return true;
  if (TOGGLE_ADDED && c.operation != SPLIT) return true;
  CObject3D* A = Scene.World[Scene.Focus];
  CObject3D* B = Scene.World[Scene.FocusOld];
  return (A->Coo - B->Coo).Norme() >= A->CalculateRadius() + B->CalculateRadius();
}

// The record the command opened, if backup_undo opened one.
Modification* OwnRecord(const Command& c) { return nb_Undo > 0 && Undo[0].kind == c.undo ? &Undo[0] : nullptr; }

// The scene stayed as it was after the record was opened: the record goes.
bool Abandon(const Command& c) {
  if (OwnRecord(c)) ForgetUndo();
  boolean_full = 0;
  return false;
}

void Start(const Command& c) {
  POK_WAIT();
  TooltipMessage(c.tooltip);
  backup_undo(c.undo, 0);
  POK_WAIT();
}

bool Run(const Command& c) {
  if (c.operation == MELT) {
    Start(c);
    return FusionMerge(&Scene, FUSIONMERGE_OPTION);
  }
  if (c.operation == SPLIT && !BooleanSplitFits(&Scene)) return false;
  boolean_full = c.full ? 1 : 0;
  BooleanMarks marks;
  bool done;
  if (c.operation == SELECTED) {
    POK_WAIT();
    TooltipMessage(c.tooltip);
    if (!BooleanSelectedFaces(&Scene)) {
      boolean_full = 0;
      return false;
    }
    backup_undo(c.undo, 0);
    done = BooleanCutSelected(&Scene, &marks);
  } else {
    Start(c);
    done = c.operation == SPLIT ? BooleanSplit(&Scene) : BooleanAddSub(&Scene, c.operation == SUB, &marks);
  }
  if (!done) return Abandon(c);
  Modification* r = OwnRecord(c);
  if (r && c.operation != SPLIT) {
    r->kept = marks.first;
    r->kept2 = marks.second;
  }
  boolean_full = 0;
  return true;
}

}  // namespace

bool IfBooleanFunctions(int id, int) { return Find(id) != nullptr; }

bool BooleanFunctions(int id, int) {
  const Command* c = Find(id);
  if (!c) return false;
  if (Refused(*c)) {
    if (c->operation != MELT) boolean_full = 0;
    return false;
  }
  return Run(*c);
}
