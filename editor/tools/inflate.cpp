// The inflate tool.
#include "editor/tools/inflate.h"

void DrawInflate() {}
