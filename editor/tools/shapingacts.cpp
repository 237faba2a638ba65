// The reset of the shaping path's tags after the whole path was replaced.
#include "editor/tools/shaping.h"

void ResetShapping() { tags_shaping.assign(SHAPING_POINTS, 0); }
