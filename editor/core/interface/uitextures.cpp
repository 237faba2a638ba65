// The interface textures: plain-colour squares in fixed slots, the panel
// background from "panels.png" (an absolute path in the data folder) and its
// dark-mode colour from the window frame.
#include "editor/core/interface/uitextures.h"

#include <stdio.h>   // Required for: fopen(), fclose()
#include <stdlib.h>  // Required for: free()

#include <string>  // Required for: std::string

#include "editor/state/hooks_interface.h"  // Required for: InitTRenderTexturesStartHook
#include "editor/toolkit/fonte.h"          // Required for: InitFonts()
#include "editor/toolkit/panel.h"          // Required for: Panels
#include "foundation/globals.h"            // Required for: ExecutablePath
#include "image/imagedata.h"               // Required for: IMAGE_DATAS
#include "image/png.h"                     // Required for: READ_PNG()
#include "platform/duzod/startup.h"        // Required for: DARK_MODE, windowframe_*
#include "render/api.h"                    // Required for: Render

float prev_windowframe_r = -1, prev_windowframe_g = -1, prev_windowframe_b = -1;

namespace {

// A square of one colour in a slot, replacing what the slot held.
void PlainTexture(int slot, int side, int r, int g, int b) {
  enum { LARGEST = 32 };
  unsigned char pixels[LARGEST * LARGEST * 4];
  if (side > LARGEST) side = LARGEST;
  for (int i = 0; i < side * side; i++) {
    pixels[4 * i] = (unsigned char)r;
    pixels[4 * i + 1] = (unsigned char)g;
    pixels[4 * i + 2] = (unsigned char)b;
    pixels[4 * i + 3] = 255;
  }
  if (Render.IsActiveTexture(slot)) Render.FreeTexture(slot);
  Render.CreateTexture(slot, side, (char*)pixels, side, 0);
}

// A colour channel 0 to 1 as a byte, truncated.
int Channel(float v) { return v >= 1 ? 255 : v > 0 ? (int)(v * 255) : 0; }

// "panels.png" of the data folder into slot 2012 at 512 x 512; false when the
// file cannot be opened or decoded.
bool PanelsPicture() {
  const std::string path = std::string(ExecutablePath) + "/panels.png";
  if (ExecutablePath[0] != '/') return false;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  fclose(f);
  IMAGE_DATAS image = {};
  READ_PNG(path.c_str(), &image, 0);
  if (!image.data || image.width < 1 || image.height < 1) {
    free(image.data);
    return false;
  }
  if (Render.IsActiveTexture(SLOT_UI_PANELS)) Render.FreeTexture(SLOT_UI_PANELS);
  Render.CreateTexture(SLOT_UI_PANELS, 512, 512, (char*)image.data, image.width, image.height, 0);
  free(image.data);
  return true;
}

}  // namespace

void AddTexturePanels() { PlainTexture(SLOT_UI_PANEL_FRAMES, 16, 245, 246, 247); }

void InitRenderUserOptions(int flag) {
  AddTexturePanels();
  if (InitTRenderTexturesStartHook) InitTRenderTexturesStartHook();
  Render.SetParams(7, 80);
  PlainTexture(SLOT_UI_WHITE, 32, 255, 255, 255);
  if (!PanelsPicture()) {
    if (DARK_MODE)
      PlainTexture(SLOT_UI_PANELS, 16, 61, 64, 65);
    else
      PlainTexture(SLOT_UI_PANELS, 16, 37, 37, 38);
  }
  PlainTexture(SLOT_UI_LIGHT, 32, 245, 246, 247);
  Render.SetParams(7, 16);
  InitFonts();
  Render.SetParams(7, 15);
  if (flag)
    for (CElement<WPanel>* e = Panels.First; e; e = e->next) e->data.resetIcons();
}

void ReloadTextureColorRightMenus() {
  if (!DARK_MODE) return;
  const bool same =
      windowframe_r == prev_windowframe_r && windowframe_g == prev_windowframe_g && windowframe_b == prev_windowframe_b;
  prev_windowframe_r = windowframe_r;
  prev_windowframe_g = windowframe_g;
  prev_windowframe_b = windowframe_b;
  if (same) return;
  PlainTexture(SLOT_UI_PANELS, 16, Channel(windowframe_r), Channel(windowframe_g), Channel(windowframe_b));
}
