// Editor globals set by the scene tabs, at their start-up values.
#include "editor/state/extra_tabs.h"

LightColourRecord LIGHTCOLOR = {1.0f, 0.85f, 0.3f, 0.0f};
int TOGGLE_GRID = 1;
