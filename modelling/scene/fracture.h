// Breaking scene objects into closed pieces: a world object replaced by the
// pieces of its piece tree (left where they were cut, or scattered over the
// faces of another world object), and the single cut of an added object.
#pragma once

#include "foundation/vector.h"

class QEL;

// Appends the run's edit-log line ("BROKE n iterations", or "BROKEPATCH
// broken patch iterations" in the patch form), then fnSimiliVoronoi.
void SimiliVoronoi(QEL* scene, int n);
void fnSimiliVoronoi(QEL* scene, int n);
// Breaks world object n (SimiliVoronoiPatchBroke in the patch form) into the
// pieces of level SimiliVoronoiIterations + 1, named like it and selected with
// flag 2, appended to the world table after its removal; down lowers the first
// two levels' cuts. Iteration counts above 10 run as 10. False, with nothing
// changed, for an index outside the table or an empty slot, or when the pieces
// would not fit the world table. A patch object outside the table, or with a
// face corner outside its vertex array, gives the normal form.
bool fnSimiliVoronoi(QEL* scene, int n, int down);

// Appends the two halves of added object n cut by the plane through P with
// normal N times s, and returns how many were added (0 to 2); object n stays.
int AddedSimiliVoronoi(QEL* scene, int n, CVector P, CVector N, float s);
