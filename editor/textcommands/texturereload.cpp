// The reload of a scene texture slot from its stored image, with the reflection
// copy that mirrors and water draw in the renderer slot 512 higher.
#include "editor/textcommands/texturereload.h"

#include <stdlib.h>  // Required for: malloc(), free()

#include "image/imagedata.h"
#include "image/jpeg2000.h"  // Required for: READ_JPEG2000()
#include "image/png.h"       // Required for: READ_PNG_FROM_MEM(), PNG_Opacity
#include "render/api.h"
#include "render/textureslot.h"  // Required for: WaitTextureCompression()
#include "scene/qel.h"

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// One channel through the mode's curve, truncate(f(b / 255) x 255) worked out
// in integers so that no rounding loses a step; bright tints saturate at 255
// instead of wrapping.
unsigned char Curve(unsigned char byte, int mode, int component) {
  const long long b = byte;
  long long out = b;
  if (mode == 0) out = b * b * b * b / (255LL * 255 * 255);
  if (mode == 1) out = b * b * b / (255LL * 255);
  if (mode == 2) out = b * b / 255;
  if (mode == 3) out = b * component;
  return (unsigned char)(out > 255 ? 255 : out);
}

// A grey image as four bytes a pixel, opaque; false when memory runs out.
bool Widen(IMAGE_DATAS* image) {
  if (!image->grayscale) return true;
  const size_t n = ImageBytes(image->width, image->height, 4) / 4;
  unsigned char* wide = n ? (unsigned char*)malloc(4 * n) : nullptr;
  if (!wide) return false;
  for (size_t i = 0; i < n; ++i) {
    wide[4 * i] = wide[4 * i + 1] = wide[4 * i + 2] = image->data[i];
    wide[4 * i + 3] = 255;
  }
  free(image->data);
  image->data = wide;
  image->grayscale = 0;
  return true;
}

}  // namespace

unsigned char* ReflectionPixels(const unsigned char* rgba, int width, int height, int mode, int r, int g, int b) {
  const size_t bytes = rgba ? ImageBytes(width, height, 4) : 0;
  unsigned char* out = bytes ? (unsigned char*)malloc(bytes) : nullptr;
  if (!out) return nullptr;
  const int component[3] = {r, g, b};
  for (size_t i = 0; i < bytes; i += 4) {
    for (int k = 0; k < 3; ++k) out[i + k] = Curve(rgba[i + k], mode, component[k]);
    out[i + 3] = rgba[i + 3];
  }
  return out;
}

void GetTextureScene(QEL* scene, int slot, int opacity, int mode, int r, int g, int b) {
  if (!scene || slot < 0 || slot >= SCENE_SLOTS) return;
  opacity = Clamp(opacity, 0, 100);
  mode = Clamp(mode, 0, 255);
  r = Clamp(r, 0, 15), g = Clamp(g, 0, 15), b = Clamp(b, 0, 15);
  PNG_Opacity = opacity * 255 / 100;
  // A compression worker may still be writing the slot's PNG copy.
  WaitTextureCompression(slot);
  TextureSlot& t = scene->Textures[slot];
  IMAGE_DATAS image = {};
  if (t.Packed && t.PackedSize > 0)
    READ_PNG_FROM_MEM((const char*)t.Packed, t.PackedSize, &image, 6);
  else if (t.PackedJ2K && t.PackedJ2KSize > 0)
    READ_JPEG2000(t.PackedJ2K, (size_t)t.PackedJ2KSize, &image, 6);
  if (!image.data || image.width < 1 || image.height < 1 || !Widen(&image)) {
    ImageFree(&image);
    return;
  }
  const size_t pixels = ImageBytes(image.width, image.height, 4) / 4;
  if (!image.alpha)
    for (size_t i = 0; i < pixels; ++i) image.data[4 * i + 3] = (unsigned char)PNG_Opacity;

  // The slot owns its pixels unless the scene keeps them raw elsewhere.
  unsigned char* previous = t.Pixels;
  if (previous && previous != image.data && scene->RawTexturesMode == 0) {
    if (scene->ReducedTextureSource[slot] == previous) scene->ReducedTextureSource[slot] = nullptr;
    free(previous);
  }
  t.Pixels = image.data;
  t.Width = image.width;
  t.Height = image.height;
  t.HasAlpha = image.alpha ? 1 : 0;
  t.Opacity = (unsigned char)opacity;
  t.GlowMode = (unsigned char)mode;
  t.GlowColour = (unsigned short)(r + 16 * g + 256 * b);

  C3DAPIBASE* api = scene->Renderer;
  if (!api) return;
  api->FreeTexture(slot);
  api->CreateTexture(slot, t.Width, t.Height, (char*)t.Pixels, t.Width, t.Height, t.HasAlpha || opacity != 100 ? 1 : 0);
  if (unsigned char* copy = ReflectionPixels(t.Pixels, t.Width, t.Height, mode, r, g, b)) {
    api->FreeTexture(slot + REFLECTION_TEXTURE_OFFSET);
    api->CreateTexture(slot + REFLECTION_TEXTURE_OFFSET, t.Width, t.Height, (char*)copy, t.Width, t.Height, 1);
    free(copy);
  }
}
