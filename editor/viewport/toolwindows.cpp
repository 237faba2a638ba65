// The tool windows and vertex boxes as the view sees them until the selection
// tools have them: no mapper window, no vertex box.
#include "editor/viewport/toolwindows.h"

bool Window_MapperMania_IN() { return false; }
