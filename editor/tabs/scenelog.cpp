// The scene reports, not written yet.
#include "editor/tabs/scenelog.h"

#include "editor/state/messages.h"  // Required for: POK_NOTHING()

void LogScene(const char*) { POK_NOTHING(); }

void LogSceneIncludes(const char*, int) { POK_NOTHING(); }
