// The step actions of the shaping path.
#include "editor/tools/shapingactions.h"

// The path's points are not moved by the steps yet.
void DoACTShaping(int) {}
