// The scene tabs: the record of each open scene and the bar of tabs along the
// top of the view. The editor keeps one tab for now: its state is the globals,
// and the bar is neither drawn nor clicked.
#pragma once

extern int NUMBER_OF_FILESBAR;      // open tabs
extern int NUM_SCN_ONGLETS_ACTIVE;  // the tab whose scene is in the globals

// The tab record of a slot: the one tab needs none.
void InitSceneOnglet(int row);
// The editor state into the record of a slot: 1 for the current tab (its state
// is the globals), 0 for any other slot.
long SaveSceneOnglet(int row);
void LoadSceneOnglet(int row, int restore);
void BackupFilesBarContext();
// Advances the other playing tabs by one frame: none (returns 0).
long RunAllOtherFilesInBar();
long RunAllOtherFilesInBar(int tab);
// The bar's mouse pass and drawing: nothing, never consumes the click.
bool FilesBar();
bool FilesBarDraw(int button);
