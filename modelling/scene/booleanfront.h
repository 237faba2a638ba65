// The boolean commands as the editor runs them: which ids are booleans, and
// the run of one on the current and previous world objects.
#pragma once

// True exactly for the boolean command ids 324, 15806, 16242, 16358 to 16361,
// 40034 and 40035.
bool IfBooleanFunctions(int id, int unused);
// Runs boolean command `id`; false when the selection does not suit it. The
// boolean operations are not built yet: every selection is refused, so no
// boolean is recorded or logged that did not run.
bool BooleanFunctions(int id, int unused);
