// The editor's object selection.
#include "editor/state/selection.h"

int WorldObjectSelected[8192];
int TOGGLE_SELECTION;
