// Starting the sculpt tool. There is no sculpting yet: the tool refuses to
// start, so the sculpt button never stays pressed over work that is not done.
#include "editor/tools/sculpt.h"

#include "editor/state/messages.h"  // Required for: EditorInfos()
#include "editor/tools/tools.h"

void InitSculpt(int) { EditorInfos("There is nothing to do with your selection."); }

void DoSculpt() {}
