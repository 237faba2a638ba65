// Scene modules: none is loaded, so there is nothing to play or stop; and the
// strip's texture handed to modules.
#include "editor/tabs/modules.h"

#include "editor/state/interface.h"  // Required for: CORRESPONDACE_TEXTURE
#include "editor/tabs/tabsinfo.h"
#include "render/texturestrip.h"  // Required for: NBRE_TEXTURES_TRENDER

int SELECTED_TEXTURE_MODULE = 0;

void LoadQELModule(const char*, const char*, int) { TabsInfo(kNothingToDo); }

void PlayQELModule() {}

void StopQELModule() {}

int TextureFromWindowTexture() {
  const int e = SELECTED_TEXTURE_MODULE;
  if (e < 0 || e >= NBRE_TEXTURES_TRENDER || e >= STRIP_ENTRIES) return 0;
  return CORRESPONDACE_TEXTURE[e];
}
