// The view's background state that scene tabs, scripts and the new scene
// change: the name last loaded, whether the background shows and the script's
// own background slot.
#pragma once

#include "scriptapi/world/program.h"  // Required for: SETBACKGROUND

enum { BACKGROUND_NAME_SIZE = 2048 };

// Path of the picture last loaded into slot 900 (or last accepted); emptied
// by a new scene so that the next frame loads again.
extern char NameOfBackGroundImagePrev[BACKGROUND_NAME_SIZE];
extern int BACKGROUND;     // 1 at start: the background is drawn
// SETBACKGROUND (a script's texture slot shown as background; negative: the
// picture): scriptapi/world/program.h.
extern unsigned char init_back;  // 1 once a picture was loaded
