// The tab records.
#include "editor/tabs/sceneonglet.h"

#include <string.h>  // Required for: memset

#include "editor/state/interface.h"  // Required for: NUM_SCN_ONGLETS

SceneOnglet* SCN_ONGLETS[SCN_ONGLETS_SLOTS];
int NUMBER_OF_FILESBAR = 1;
int NUM_SCN_ONGLETS_ACTIVE = 0;

SceneOnglet::SceneOnglet() { memset(links, -1, sizeof links); }

SceneOnglet::~SceneOnglet() {}

void InitSceneOnglet(int row) {
  if (row < 0 || row >= SCN_ONGLETS_SLOTS || SCN_ONGLETS[row]) return;
  SCN_ONGLETS[row] = new SceneOnglet;
}

static SceneOnglet* Slot(int row) { return row >= 0 && row < SCN_ONGLETS_SLOTS ? SCN_ONGLETS[row] : nullptr; }

long SaveSceneOnglet(int row) { return Slot(row) ? 1 : 0; }

long LoadSceneOnglet(int row, int) { return Slot(row) ? 1 : 0; }

long LoadSceneOnglet(int row) { return LoadSceneOnglet(row, 1); }

void UpdateSceneFilesBar() { SaveSceneOnglet(NUM_SCN_ONGLETS); }

void FreeSO(SceneOnglet*, int) {}

void SceneOngletCleaner() {}

void ClearDebugBeforeCompile() {}

void ContextFilesbarON() {}

void ContextFilesbarOFF() {}

void BackupFilesBarContext() {}
