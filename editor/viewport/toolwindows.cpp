// The tool windows and vertex boxes as the view sees them until the selection
// tools have them: no mapper window, no vertex box.
#include "editor/viewport/toolwindows.h"

#include "editor/state/hooks_viewport.h"  // Required for: MapperWindowInThroughHook()

bool Window_MapperMania_IN() { return MapperWindowInThroughHook(); }
