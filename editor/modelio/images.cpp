// Image files for the texture dialogs.
#include "editor/modelio/images.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strchr()

#include "editor/dialogs/bridges.h"       // Required for: InfosRaw_raw
#include "editor/dialogs/imagedialogs.h"  // Required for: bumpload
#include "editor/state/folders.h"         // Required for: current_path_textures
#include "formats/rawheight.h"
#include "foundation/hostwindows.h"       // Required for: POK_INFO()
#include "image/bitmaps.h"                // Required for: READ_PCX(), READ_LBM()
#include "image/jpeg.h"                   // Required for: READ_JPEG()
#include "image/jpeg2000.h"               // Required for: READ_JPEG2000()
#include "image/png.h"                    // Required for: READ_PNG()
#include "image/tga.h"                    // Required for: READ_TGA()
#include "image/tiff.h"                   // Required for: READ_TIFF()
#include "render/imagefiles.h"            // Required for: FileExtension(), RESAMPLEIMG()
#include "render/textureslot.h"           // Required for: LoadTexture() and the other slot loaders
#include "scene/qel.h"                    // Required for: Scene

unsigned char rawload = 0;
int InfosRaw_x = 0, InfosRaw_y = 0;

namespace {

typedef char PathBuffer[VELMORA_PATH_SIZE];

bool Ext(const char* path, const char* ext) { return FileExtension(path, ext) == 1; }

// The path, in current_path_textures when it names no folder; false when it
// does not fit.
bool CompletePath(const char* path, PathBuffer out) {
  if (!path || !*path) return false;
  const bool folder = strchr(path + 1, '/') || strchr(path + 1, '\\');
  const int n = folder ? snprintf(out, sizeof(PathBuffer), "%s", path)
                       : snprintf(out, sizeof(PathBuffer), "%s/%s", current_path_textures, path);
  return n >= 0 && n < (int)sizeof(PathBuffer);
}

// The picture of the file by its extension, or a raw height-field file (grey)
// for any other; false, with the record empty, when nothing usable was read.
bool DecodeHeightSource(char* path, IMAGE_DATAS* image) {
  *image = IMAGE_DATAS{};
  if (Ext(path, "PCX")) {
    READ_PCX(path, image, 0);
  } else if (Ext(path, "LBM")) {
    READ_LBM(path, image, 0);
  } else if (Ext(path, "TIF") || Ext(path, "TIFF")) {
    READ_TIFF(path, image, 0);
  } else if (Ext(path, "JP2") || Ext(path, "J2K")) {
    READ_JPEG2000(path, image, 0);
  } else if (Ext(path, "JPG") || Ext(path, "JPEG")) {
    READ_JPEG(path, image, 0);
  } else if (Ext(path, "TGA")) {
    READ_TGA(path, image, 0);
  } else if (Ext(path, "PNG")) {
    ReadPngFile(path, image, 0);  // a refused file gives no placeholder
  } else {
    RawHeightField field;
    if (RawHeightFieldLoad(path, &field) != RAW_HEIGHTFIELD_OK) return false;
    *image = IMAGE_DATAS{field.pixels, field.width, field.height, 0, 0, 1};
  }
  if (!image->data || image->width < 1 || image->height < 1 || !RESAMPLEIMG(image)) {
    ImageFree(image);
    return false;
  }
  return true;
}

// One byte a pixel, taken from the record (which is left empty): a grey
// picture's own bytes; with alphaOnly, a picture with alpha gives its alpha;
// else 0.3 b0 + 0.6 b1 + 0.1 b2 truncated. Null without memory.
unsigned char* HeightBytes(IMAGE_DATAS* image, bool alphaOnly) {
  unsigned char* heights = nullptr;
  if (image->grayscale) {
    heights = image->data;
    image->data = nullptr;
  } else {
    const size_t n = ImageBytes(image->width, image->height, 1);
    heights = n ? static_cast<unsigned char*>(malloc(n)) : nullptr;
    const unsigned char* p = image->data;
    if (heights && alphaOnly && image->alpha) {
      for (size_t i = 0; i < n; i++) heights[i] = p[4 * i + 3];
    } else if (heights) {
      // In tenths, so that the integer part is exact.
      for (size_t i = 0; i < n; i++, p += 4) heights[i] = (unsigned char)((3 * p[0] + 6 * p[1] + p[2]) / 10);
    }
  }
  ImageFree(image);
  return heights;
}

// The file as a height field: its bytes and size; null when it gives none.
unsigned char* ReadHeightField(char* path, bool alphaOnly, int* width, int* height) {
  IMAGE_DATAS image;
  if (!DecodeHeightSource(path, &image)) return nullptr;
  *width = image.width;
  *height = image.height;
  return HeightBytes(&image, alphaOnly);
}

void StoreRaw(unsigned char* heights, int width, int height) {
  free(InfosRaw_raw);
  InfosRaw_raw = heights;
  InfosRaw_x = width;
  InfosRaw_y = height;
}

// The bump map's pixels and stored copies released.
void ReleaseBumpCopies(int slot) {
  TextureSlot& b = Scene.BumpMaps[slot];
  free(b.Pixels);
  free(b.Reduced);
  free(b.Packed);
  free(b.PackedJ2K);
  b.Pixels = b.Reduced = b.Packed = b.PackedJ2K = nullptr;
  b.PackedSize = b.PackedJ2KSize = 0;
  Scene.ReducedBumpSource[slot] = nullptr;
}

void LoadBumpMap(int slot, char* path) {
  int width = 0, height = 0;
  unsigned char* heights = ReadHeightField(path, false, &width, &height);
  if (!heights) {
    char text[VELMORA_PATH_SIZE + 64];
    snprintf(text, sizeof text, "Bump map not loaded: no height field decodes from %s", path);
    POK_INFO(text);
    return;
  }
  if (rawload) {
    StoreRaw(heights, width, height);
    return;
  }
  TextureSlot& b = Scene.BumpMaps[slot];
  if (b.Present) ReleaseBumpCopies(slot);
  b.Present = 1;
  b.Pixels = heights;
  b.Width = width;
  b.Height = height;
  Scene.TextureUpdates[slot].BumpChanged = 1;
  Scene.CreateBumpMap(slot, reinterpret_cast<char*>(heights), width, height);
}

int LoadTextureByExtension(int slot, const char* path) {
  typedef int (*Loader)(int, const char*, int, int, int, int, int);
  static const struct {
    const char* ext;
    Loader load;
  } kLoaders[] = {{"JP2", LoadTextureJP2}, {"J2K", LoadTextureJP2},  {"DDS", LoadTextureDDS},
                  {"JPG", LoadTextureJPG}, {"JPEG", LoadTextureJPG}, {"PCX", LoadTexturePCX},
                  {"LBM", LoadTextureLBM}, {"TGA", LoadTextureTGA},  {"TIFF", LoadTextureTIF},
                  {"TIF", LoadTextureTIF}, {"GIF", LoadTextureGIF},  {"BMP", LoadTextureBMP}};
  for (const auto& l : kLoaders)
    if (Ext(path, l.ext)) return l.load(slot, path, 100, 0, 0, 0, 0);
  return LoadTexture(slot, path, 100, 0, 0, 0, 0);
}

// The bump map at the texture's size, nearest byte.
void FitBumpMapToTexture(int slot) {
  TextureSlot& b = Scene.BumpMaps[slot];
  const TextureSlot& t = Scene.Textures[slot];
  if (!b.Present || !b.Pixels || (b.Width == t.Width && b.Height == t.Height)) return;
  const int width = t.Width, height = t.Height;
  const size_t n = ImageBytes(width, height, 1);
  unsigned char* heights = n ? static_cast<unsigned char*>(malloc(n)) : nullptr;
  if (!heights || b.Width < 1 || b.Height < 1) {
    free(heights);
    return;
  }
  for (int j = 0; j < height; j++) {
    const unsigned char* row = b.Pixels + (size_t)((long long)j * b.Height / height) * b.Width;
    for (int i = 0; i < width; i++) heights[(size_t)j * width + i] = row[(long long)i * b.Width / width];
  }
  ReleaseBumpCopies(slot);
  b.Pixels = heights;
  b.Width = width;
  b.Height = height;
  Scene.TextureUpdates[slot].BumpChanged = 1;
}

}  // namespace

void LoadTextureFromDialog(int slot, const char* path) {
  PathBuffer name;
  if (slot < 0 || slot >= SCENE_SLOTS || !CompletePath(path, name)) return;
  Scene.SaveBackupTexture(slot);
  if (bumpload) {
    LoadBumpMap(slot, name);
  } else if (LoadTextureByExtension(slot, name)) {
    FitBumpMapToTexture(slot);
  } else {
    // The slot is as it was; the user is told why.
    char text[1300];
    snprintf(text, sizeof text, "Texture not loaded: %s", TextureLoadFailure());
    POK_INFO(text);
  }
}

void LoadRaw(const char* path) {
  PathBuffer name;
  if (!CompletePath(path, name)) return;
  int width = 0, height = 0;
  unsigned char* heights = ReadHeightField(name, true, &width, &height);
  if (heights) StoreRaw(heights, width, height);
}
