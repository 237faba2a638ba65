// The bar of scene tabs along the top of the view: drawing, clicks (switch,
// new tab, close), the other tabs' play and the upkeep of lent tabs.
#pragma once

#include "editor/tabs/sceneonglet.h"

// Advances the other playing tabs by one frame; returns how many ran.
long RunAllOtherFilesInBar();
long RunAllOtherFilesInBar(int tab);
// The bar's mouse pass and drawing: true when the click was the bar's.
bool FilesBar();
bool FilesBarDraw(int button);
