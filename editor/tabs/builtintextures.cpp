// The built-in textures of the editor and its interface font: generated
// pixels uploaded into fixed renderer slots in their texture groups, each with
// the filter (renderer state 7) it is drawn with.
#include "editor/tabs/builtintextures.h"

#include <math.h>    // Required for: sqrtf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>

#include "editor/state/extra_tabs.h"  // Required for: LIGHTCOLOR
#include "editor/tabs/ampoule.h"      // Required for: ampoule_data
#include "editor/tabs/markerpictures.h"  // Required for: marker_data, camera_data
#include "editor/toolkit/fonte.h"     // Required for: InitRfonts()
#include "foundation/random.h"        // Required for: FILE_RAND
#include "image/imagedata.h"          // Required for: IMAGE_DATAS, ImageFree()
#include "image/png.h"                // Required for: READ_PNG_FROM_MEM()
#include "render/api.h"
#include "render/textureslot.h"  // Required for: InitTextureZero()
#include "scene/qel.h"

namespace {

unsigned char Byte(float v) {
  const float b = v * 255.0f;
  return (unsigned char)(b < 0 ? 0 : b > 255 ? 255 : b);
}

unsigned char* Image(int w, int h) { return (unsigned char*)calloc((size_t)w * h, 4); }

void Put(unsigned char* p, int w, int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  unsigned char* q = p + ((size_t)y * w + x) * 4;
  q[0] = r, q[1] = g, q[2] = b, q[3] = a;
}

unsigned char* Plain(int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  unsigned char* p = Image(w, h);
  if (p)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Put(p, w, x, y, r, g, b, a);
  return p;
}

float Distance(int x, int y, float cx, float cy) {
  const float dx = (float)x - cx, dy = (float)y - cy;
  return sqrtf(dx * dx + dy * dy);
}

// A picture decoded from its embedded PNG (RGBA as stored); null when it does
// not decode.
unsigned char* Decoded(const unsigned char* data, int size, int* w, int* h) {
  IMAGE_DATAS image = {};
  READ_PNG_FROM_MEM((const char*)data, size, &image, 1);
  unsigned char* p = nullptr;
  if (image.data && !image.grayscale && image.width > 0 && image.height > 0) {
    const size_t bytes = (size_t)image.width * image.height * 4;
    if ((p = (unsigned char*)malloc(bytes))) {
      memcpy(p, image.data, bytes);
      *w = image.width;
      *h = image.height;
    }
  }
  ImageFree(&image);
  return p;
}

void Upload(int slot, int filter) {
  int w = 0, h = 0;
  unsigned char* p = BuiltinTexturePixels(slot, &w, &h);
  if (!p) return;
  Render.SetParams(7, filter);
  Render.CreateTexture(slot, w, h, (char*)p, w, h, 1);
  free(p);
}

}  // namespace

unsigned char* BuiltinTexturePixels(int slot, int* width, int* height) {
  int w = 0, h = 0;
  unsigned char* p = nullptr;
  switch (slot) {
    case TEXTURE_ICON_MARKER:
      p = Decoded(marker_data, marker_data_size, &w, &h);
      break;
    case TEXTURE_ICON_CAMERA:
      p = Decoded(camera_data, camera_data_size, &w, &h);
      break;
    case TEXTURE_ICON_LIGHT:
      p = Decoded(ampoule_data, ampoule_data_size, &w, &h);
      break;
    case TEXTURE_WHITE:
      w = h = 32;
      p = Plain(w, h, 255, 255, 255, 255);
      break;
    case TEXTURE_BLACK:
      w = h = 32;
      p = Plain(w, h, 0, 0, 0, 0);
      break;
    case TEXTURE_NOISE:
      w = h = 256;
      if ((p = Image(w, h)))
        for (int i = 0; i < w * h * 4; ++i) p[i] = (unsigned char)(FILE_RAND[i % FILE_RAND_SIZE] & 255);
      break;
    case TEXTURE_RADIAL:
      w = h = 128;
      if ((p = Image(w, h)))
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const float r = Distance(x, y, 64, 64) / 64.0f;
            const float v = 1.0f - (r < 1.0f ? r : 1.0f);
            Put(p, w, x, y, Byte(v), Byte(v), Byte(v), Byte(v * v));
          }
      break;
    case TEXTURE_DISC:
    case TEXTURE_DISC_SOFT:
      w = h = 256;
      if ((p = Image(w, h)))
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const float r = Distance(x, y, 128, 128) / 128.0f;
            const float v = 1.0f - (r < 1.0f ? r : 1.0f);
            const unsigned char c = v > 0.5f ? 255 : 0;
            Put(p, w, x, y, c, c, c, slot == TEXTURE_DISC ? c : Byte(v * v));
          }
      break;
    case TEXTURE_CHECKERBOARD:
      w = h = 128;
      if ((p = Image(w, h)))
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const unsigned char g = ((x / 32) + (y / 32)) % 2 == 0 ? 170 : 100;
            Put(p, w, x, y, g, g, g, 255);
          }
      break;
    case TEXTURE_BANK_CHECKER:
      w = h = 128;
      if ((p = Image(w, h)))
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const unsigned char g = ((x / 16) + (y / 16)) % 2 == 0 ? 220 : 175;
            Put(p, w, x, y, g, g, g, 255);
          }
      break;
    case TEXTURE_VIOLET:
      w = h = 8;
      p = Plain(w, h, 155, 40, 155, 255);
      break;
    case TEXTURE_GREY_128:
      w = h = 8;
      p = Plain(w, h, 128, 128, 128, 128);
      break;
    case TEXTURE_NORMAL_FLAT:
      w = h = 256;
      if ((p = Image(w, h)))
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            CVector n = {128.0f - (float)x, 128.0f - (float)y, 128.0f};
            n.Normalise();
            Put(p, w, x, y, (unsigned char)(n.x * 127.0f + 128.0f), (unsigned char)(n.y * 127.0f + 128.0f),
                (unsigned char)(n.z * 127.0f + 128.0f), 255);
          }
      break;
    default:
      if (slot >= TEXTURE_PLAIN_FIRST && slot <= TEXTURE_PLAIN_FIRST + 5) {
        static const unsigned char kColours[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},     {0, 0, 255, 255},
                                                     {255, 0, 255, 255}, {255, 128, 255, 255}, {255, 255, 255, 255}};
        const unsigned char* c = kColours[slot - TEXTURE_PLAIN_FIRST];
        w = h = 16;
        p = Plain(w, h, c[0], c[1], c[2], c[3]);
      }
      break;
  }
  if (width) *width = p ? w : 0;
  if (height) *height = p ? h : 0;
  return p;
}

void MAIN_INIT_SCENE_TEXTURES() {
  Render.SetTextureGroup("CLIPART");
  Upload(TEXTURE_ICON_MARKER, 15);
  Upload(TEXTURE_ICON_CAMERA, 15);
  Upload(TEXTURE_ICON_LIGHT, 15);

  Render.SetTextureGroup("USEFULL");
  Upload(TEXTURE_WHITE, 15);
  Upload(TEXTURE_NOISE, 16);
  Upload(TEXTURE_BLACK, 16);
  Upload(TEXTURE_RADIAL, 16);
  Upload(TEXTURE_DISC, 8);
  Upload(TEXTURE_DISC_SOFT, 8);
  Render.SetParams(7, 9);
  Upload(TEXTURE_CHECKERBOARD, 9);
  Upload(TEXTURE_VIOLET, 9);
  Upload(TEXTURE_GREY_128, 9);
  Upload(TEXTURE_NORMAL_FLAT, 9);

  Render.SetTextureGroup(nullptr);
  Render.SetParams(7, 9);
  LIGHTCOLOR = {1.0f, 0.85f, 0.3f, 0.0f};
  InitTextureZero(0, 128);
  Scene.SetLowPrecision();

  Render.SetTextureGroup("USEFULL2");
  for (int s = TEXTURE_PLAIN_FIRST; s <= TEXTURE_PLAIN_FIRST + 5; ++s) Upload(s, 9);

  // The font's strip is made with filter 16 and drawn with 15.
  Render.SetParams(7, 16);
  InitRfonts();
  Render.SetParams(7, 15);
  Render.SetTextureGroup(nullptr);
}
