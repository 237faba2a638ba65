// The shaping path. It starts empty, so no point lies under the mouse and
// nothing is drawn or tagged.
#include "editor/tools/shaping.h"

#include <string.h>  // Required for: memset()

int tags_shaping[SHAPING_POINTS] = {};
CVector PointerShaping = {0, 0, 0};

void InitShaping() {
  SHAPING.Free();
  memset(tags_shaping, 0, sizeof tags_shaping);
}

bool IfShaping() { return false; }

void DrawShapingShape(bool) {}

void SelectVerticesShaping(int, int, int, int) {}
