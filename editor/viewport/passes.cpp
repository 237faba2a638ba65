// The frame's passes are defined by the drawings they stand for; the
// temporary-node click is modellingscene's SelectionTempNode.
#include "editor/viewport/passes.h"
