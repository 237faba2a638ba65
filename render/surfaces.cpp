// Off-screen surfaces as the rest of the system names them: their sizes before video
// set-up, the target codes shared with scripts, their texture slots, and the reading
// back of a surface's or the window's pixels.
#include <stdlib.h>  // Required for: free()

#include "image/imagedata.h"  // Required for: IMAGE_DATAS
#include "render/api.h"
#include "render/backend.h"

namespace {

const unsigned char kStateTarget = 74;

bool ValidSurface(int k) { return k >= 0 && k < RENDER_SURFACES; }

}  // namespace

// ---- Sizes ------------------------------------------------------------------

void C3DAPIBASE::SetTileSecondary(int size) {
  secondaryRequested[0] = secondaryWidth[0] = secondaryHeight[0] = size / 2;
  for (int k = 1; k < RENDER_SURFACES; k++) secondaryRequested[k] = secondaryWidth[k] = secondaryHeight[k] = size;
  secondarySize = size;
  secondarySizesSet = 1;
}

void C3DAPIBASE::SetTileSecondary(int k, int size) {
  if (!ValidSurface(k)) return;
  secondaryRequested[k] = secondaryWidth[k] = secondaryHeight[k] = size;
  secondarySizesSet = 1;
}

void C3DAPIBASE::SetTileSecondary(int k, int w, int h) {
  if (!ValidSurface(k)) return;
  secondaryRequested[k] = secondaryWidth[k] = w;
  secondaryHeight[k] = h;
  secondarySizesSet = 1;
}

void C3DAPIBASE::SetSecondaryAsTemporary(int value) { secondaryTemporary = value; }

// ---- Codes --------------------------------------------------------------------

// Video set-up leaves `surface` at 13 while the target is the window, so the target
// state decides between the window and a surface.
int C3DAPIBASE::GetSurfaceActive() {
  if (!ValidSurface(surface) || getState(kStateTarget) == RENDER_TARGET_WINDOW) return RENDER_TARGET_WINDOW;
  return RENDER_TARGET_SURFACE + surface;
}

int SecondaryTextureFromSurface(int code) {
  if (code >= RENDER_TARGET_SURFACE && code < RENDER_TARGET_SURFACE + RENDER_SURFACES)
    return RENDER_TARGET_SURFACE - 1 - code;
  return -1;
}

// ---- Read-back ------------------------------------------------------------------

void C3DAPIBASE::GetDataSecondary(int code, unsigned char** pixels, int* w, int* h) {
  const int k = code - RENDER_TARGET_SURFACE;
  unsigned char* data = ValidSurface(k) ? MTLGetRawSecondary(k) : nullptr;
  if (pixels) *pixels = data;
  else free(data);  // nobody to hand it to
  if (w) *w = data ? secondaryWidth[k] : 0;
  if (h) *h = data ? secondaryHeight[k] : 0;
}

void C3DAPIBASE::GetScreenRAW(IMAGE_DATAS* image) {
  if (!image) return;
  image->data = MTLGetRawScreen();
  image->width = image->data ? MTL_primary_x : 0;
  image->height = image->data ? MTL_primary_y : 0;
}

// The editor writes no screen or thumbnail files from here.
void C3DAPIBASE::SaveThumbnailPNG(char*) {}
void C3DAPIBASE::SaveScreenPNG(char*) {}
void C3DAPIBASE::SaveScreenTGA(char*) {}
