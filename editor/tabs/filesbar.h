// The bar of scene tabs along the top of the view: drawing, clicks (switch,
// new tab, close), the other tabs' play and the upkeep of lent tabs.
#pragma once

#include "editor/tabs/sceneonglet.h"

class Fonte;

extern int SIZE_FILEBAR_H_TMP_ACTIVE;  // height of the bar's clickable band
extern float DrawAlpha;                // 0 to 1: how far the bar is shown while playing
extern float tfiles;                   // the bar's animation clock
enum { FILESBAR_NAME_SIZE = 1024 };
extern char temp_str_filename[FILESBAR_NAME_SIZE];  // the last shortened name

// The bar's height in pixels, from the font scaling and the interface scale.
int FilesBarHeight();

// Advances the other playing tabs by one frame (tab: the one taken as the
// current one); returns how many ran.
long RunAllOtherFilesInBar();
long RunAllOtherFilesInBar(int tab);
// The bar's mouse pass with the upkeep of lent tabs: true when the click was
// the bar's.
bool FilesBar();
// Draws the bar; button: the left button as the frame began.
void FilesBarDraw(int button);
// path when it is narrower than maxWidth, else its first component, "..."
// and the shortest tail from a separator that fits, else "..." and the
// shortest fitting end; "..." alone when nothing fits. The result lives in
// temp_str_filename unless it is path itself.
char* tempStringFromChar(char* path, float maxWidth, Fonte* font, float scale);
// The first open tab whose file is exactly path, else -1.
int getNumSceneInEditor(const char* path);
// True when the current tab has lent tab as a secondary scene.
bool isUsedAsSecondaryForAnim(int tab);
