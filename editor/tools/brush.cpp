// The tessellating brush.
#include "editor/tools/tools.h"

void Brushmania() {}
