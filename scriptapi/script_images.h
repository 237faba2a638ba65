// The script image slots: 64 pictures that scripts decode and read, each with
// its pixels (owned, malloc), size, alpha flag and grey flag (one byte a pixel
// when set, RGBA otherwise). Only the storage and its start and stop lives here.
#pragma once

#include "image/imagedata.h"  // Required for: IMAGE_DATAS

enum { SCRIPT_IMAGES = 64 };

extern IMAGE_DATAS images[SCRIPT_IMAGES];

// At play start and when a scene module loads: the pointers cleared, the
// pixels left to whoever kept them (the scene tab).
void ScriptInitImages();
// At play stop: every slot's pixels freed and cleared.
void ScriptFreeImages();
// Installs the two above in the start-up hooks of the runtime.
void ScriptInstallImageHooks();
