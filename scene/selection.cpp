// The editor's object selection.
#include "scene/selection.h"

int WorldObjectSelected[8192];
int TOGGLE_SELECTION;
