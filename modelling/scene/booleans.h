// The booleans between the current and the previous world object of a scene:
// the worker pair, the clean-up of each result, the cut by selected faces, the
// placement of the results in the operands' slots, the split, and the forms
// the edit log replays.
#pragma once

class QEL;

// The keyword forms: add, sub and split on the scene's current and previous
// world objects, fast mode, no undo record.
void BooleanAdd(QEL* scene);
void BooleanSub(QEL* scene);
void WazaBool(QEL* scene);
