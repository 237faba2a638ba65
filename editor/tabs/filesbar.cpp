// The tab bar: one tab for now, so there is nothing to draw, click or run.
#include "editor/tabs/filesbar.h"

#include "editor/state/interface.h"  // Required for: NUM_SCN_ONGLETS

long RunAllOtherFilesInBar() { return RunAllOtherFilesInBar(NUM_SCN_ONGLETS); }

long RunAllOtherFilesInBar(int) {
  NUM_SCN_ONGLETS_ACTIVE = NUM_SCN_ONGLETS;
  return 0;
}

bool FilesBar() { return false; }

bool FilesBarDraw(int) { return false; }
