// The shaping path's tags and pointed point, at program load.
#include "editor/state/shapingpath.h"

std::vector<int> tags_shaping(SHAPING_POINTS, 0);
CVector PointerShaping = {0, 0, 0};
