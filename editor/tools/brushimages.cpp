// The brush image library.
#include "editor/tools/brushimages.h"

brush Brushes[BRUSH_IMAGES];
int nBrushes = 0;
int selectedBrushes = 0;

void brush::load() {}
void LoadBrushes() {}
void SelectBrush(int) {}
float BrushWeight(float, float) { return 1.0f; }
