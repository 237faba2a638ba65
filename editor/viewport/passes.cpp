// The frame's passes that draw nothing yet: the temporary bone nodes.
#include "editor/viewport/passes.h"

void SelectionTempNode() {}
