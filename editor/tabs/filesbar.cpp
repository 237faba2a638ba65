// One scene tab: the globals are its state, so records, the bar and the other
// tabs' play have nothing to do.
#include "editor/tabs/filesbar.h"

#include "editor/state/interface.h"  // Required for: NUM_SCN_ONGLETS

int NUMBER_OF_FILESBAR = 1;
int NUM_SCN_ONGLETS_ACTIVE = 0;

void InitSceneOnglet(int) {}

long SaveSceneOnglet(int row) { return row == NUM_SCN_ONGLETS ? 1 : 0; }

void LoadSceneOnglet(int, int) {}

void BackupFilesBarContext() {}

long RunAllOtherFilesInBar() { return RunAllOtherFilesInBar(NUM_SCN_ONGLETS); }

long RunAllOtherFilesInBar(int) {
  NUM_SCN_ONGLETS_ACTIVE = NUM_SCN_ONGLETS;
  return 0;
}

bool FilesBar() { return false; }

bool FilesBarDraw(int) { return false; }
