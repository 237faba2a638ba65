// Off-screen surfaces as the rest of the system names them: their sizes before video
// set-up, the target codes shared with scripts, their texture slots, the reading
// back of a surface's or the window's pixels, and the viewer's window captures.
#include <stdio.h>   // Required for: fopen(), snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memcpy()

#include "image/imagedata.h"  // Required for: IMAGE_DATAS, CFileReplace
#include "image/png.h"        // Required for: QUICKSAVE_PNG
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
  // The code is compared before subtracting: scripts may pass any value.
  const bool surfaceCode = code >= RENDER_TARGET_SURFACE && code < RENDER_TARGET_SURFACE + RENDER_SURFACES;
  const int k = surfaceCode ? code - RENDER_TARGET_SURFACE : -1;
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

// ---- Captures (the viewer's; the editor writes no such files from here) --------

namespace {

// The window's pixels, top row first, 4 bytes a pixel; false when none.
bool ReadWindow(IMAGE_DATAS* image) {
  *image = IMAGE_DATAS{};
  image->data = MTLGetRawScreen();
  if (!image->data) return false;
  image->width = MTL_primary_x;
  image->height = MTL_primary_y;
  if (image->width > 0 && image->height > 0) return true;
  free(image->data);
  image->data = nullptr;
  return false;
}

// The first "<base>NNNN<extension>" (at least four digits) that cannot be opened
// for reading; false when the name does not fit or every number up to the limit is taken.
bool FreeNumberedName(const char* base, const char* extension, char* out, size_t room) {
  for (int n = 0; n < 100000; n++) {
    const int length = snprintf(out, room, "%s%04d%s", base, n, extension);
    if (length < 0 || (size_t)length >= room) return false;
    FILE* f = fopen(out, "rb");
    if (!f) return true;
    fclose(f);
  }
  return false;
}

}  // namespace

void C3DAPIBASE::SaveThumbnailPNG(char* name) {
  if (!RenderOpenGL() || !name) return;
  IMAGE_DATAS window;
  if (!ReadWindow(&window)) return;
  const int side = 256;
  IMAGE_DATAS thumb = {};
  thumb.data = (unsigned char*)calloc((size_t)side * side, 4);
  if (thumb.data) {
    thumb.width = thumb.height = side;
    for (int k = 0; k < side; k++) {
      const size_t row = (size_t)((long long)window.height * k / side);
      for (int i = 0; i < side; i++) {
        const size_t column = (size_t)((long long)window.width * i / side);
        memcpy(thumb.data + ((size_t)k * side + i) * 4, window.data + (row * window.width + column) * 4, 3);
      }
    }
    QUICKSAVE_PNG(name, &thumb, 1);
    free(thumb.data);
  }
  free(window.data);
}

void C3DAPIBASE::SaveScreenPNG(char* base) {
  if (!RenderOpenGL() || !base) return;
  char name[4096];
  IMAGE_DATAS window;
  if (!FreeNumberedName(base, ".png", name, sizeof name) || !ReadWindow(&window)) return;
  QUICKSAVE_PNG(name, &window, 1);
  free(window.data);
}

void C3DAPIBASE::SaveScreenTGA(char* base) {
  if (!RenderOpenGL() || !base) return;
  char name[4096];
  IMAGE_DATAS window;
  if (!FreeNumberedName(base, ".tga", name, sizeof name) || !ReadWindow(&window)) return;
  const int w = window.width, h = window.height;
  if (w <= 0xFFFF && h <= 0xFFFF) {
    // Uncompressed true colour, 24 bits, bottom row first, blue, green, red.
    unsigned char header[18] = {0, 0, 2};
    header[12] = (unsigned char)(w & 0xFF);
    header[13] = (unsigned char)(w >> 8);
    header[14] = (unsigned char)(h & 0xFF);
    header[15] = (unsigned char)(h >> 8);
    header[16] = 24;
    unsigned char* pixels = (unsigned char*)malloc((size_t)w * h * 3);
    CFileReplace file;
    if (pixels && file.Begin(name)) {
      for (int i = 0; i < h; i++) {
        const unsigned char* in = window.data + (size_t)(h - 1 - i) * w * 4;
        unsigned char* out = pixels + (size_t)i * w * 3;
        for (int x = 0; x < w; x++, in += 4, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
      }
      if (fwrite(header, 1, sizeof header, file.File()) == sizeof header &&
          fwrite(pixels, 1, (size_t)w * h * 3, file.File()) == (size_t)w * h * 3)
        file.Commit();
    }
    free(pixels);
  }
  free(window.data);
}
