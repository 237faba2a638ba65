// The script image slots.
#include "scriptapi/script_images.h"

#include <stdlib.h>  // Required for: free()

#include "foundation/runtime.h"  // Required for: INIT_IMAGESHook, FREE_IMAGESHook

IMAGE_DATAS images[SCRIPT_IMAGES];

void ScriptInitImages() {
  for (IMAGE_DATAS& im : images) im = IMAGE_DATAS{};
}

void ScriptFreeImages() {
  for (IMAGE_DATAS& im : images) {
    free(im.data);
    im = IMAGE_DATAS{};
  }
}

void ScriptInstallImageHooks() {
  INIT_IMAGESHook = ScriptInitImages;
  FREE_IMAGESHook = ScriptFreeImages;
}
