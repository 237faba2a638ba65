// The reset of the shaping tool after its path was replaced. The tool keeps
// no state beyond the path yet, so there is nothing to reset.
#include "editor/tools/shaping.h"

void ResetShapping() {}
