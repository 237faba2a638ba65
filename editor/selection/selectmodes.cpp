// The vertex and face selection modes.
#include "editor/selection/selectmodes.h"

void SelectVertex() {}
void SelectFaces() {}
bool SelectFaces2() { return false; }
