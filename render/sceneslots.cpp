// The scene's texture slots filled from image files, memory and generated pixels:
// their PNG copies (made at once or by background workers, at most 17 at a time)
// and their renderer textures and glow copies in the same slot numbers.
#include <pthread.h>
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free(), rand()
#include <string.h>  // Required for: memcpy(), memset(), strcmp()
#include <unistd.h>  // Required for: usleep()

#include "render/texturestrip.h"  // texture strip
#include "foundation/debuglog.h"
#include "foundation/text.h"  // getExt
#include "image/bitmaps.h"
#include "image/dds.h"
#include "image/gif.h"
#include "image/imagedata.h"
#include "image/jpeg.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "image/tga.h"
#include "image/tiff.h"
#include "render/api.h"
#include "render/imagefiles.h"
#include "render/textureslot.h"

const SceneSlotTables* SceneSlots = nullptr;
int MULTITHREADCOMPRESSTEXTURE = 0;
int RCH = 80, GCH = 33, BCH = 57;
int texture_zero_init = 0;

namespace {

const int kFilterNone = 0;
const int kFilterUp = 2;

// Compression workers by slot; touched by the main thread only.
pthread_t workers[SLOT_COUNT];
bool workerStarted[SLOT_COUNT];

struct CompressJob {
  TextureSlot* slot;
  IMAGE_DATAS image;  // own copy of the pixels
  std::atomic<int>* busy;
};

bool ValidSlot(int slot) { return SceneSlots && slot >= 0 && slot < SLOT_COUNT; }

C3DAPIBASE* Renderer() { return SceneSlots->Renderer ? *SceneSlots->Renderer : nullptr; }

char lastFailure[1200];

void Report(const char* what, int slot, const char* path) {
  snprintf(lastFailure, sizeof lastFailure, "texture slot %d: %s %.1024s", slot, what, path ? path : "");
  Log(lastFailure);
}

// A PNG of the four-byte picture (with or without its alpha) in a malloc block of
// exactly its length; null, *size 0, when it cannot be encoded.
unsigned char* EncodePng(const IMAGE_DATAS* image, bool alpha, int filter, int* size) {
  *size = 0;
  if (!image || !image->data || image->grayscale) return nullptr;
  const int capacity = PngBlockCapacity(image->width, image->height, alpha ? 4 : 3);
  if (capacity <= 0) return nullptr;
  char* block = static_cast<char*>(malloc(capacity));
  if (!block) return nullptr;
  IMAGE_DATAS in = *image;
  int length = 0;
  if (alpha)
    COMPRESS_PNG_ALPHA(&in, filter, block, capacity, &length);
  else
    COMPRESS_PNG(&in, filter, block, capacity, &length);
  unsigned char* out = length > 0 ? static_cast<unsigned char*>(malloc(length)) : nullptr;
  if (out) {
    memcpy(out, block, length);
    *size = length;
  }
  free(block);
  return out;
}

// Frees what the slot held (after its compression worker ended) and marks it present.
void EmptyForLoad(int slot) {
  WaitTextureCompression(slot);
  TextureSlot& t = SceneSlots->Textures[slot];
  free(t.Pixels);
  free(t.PackedJ2K);
  free(t.Packed);
  t.Pixels = t.PackedJ2K = t.Packed = nullptr;
  t.PackedSize = t.PackedJ2KSize = 0;
  t.Present = 1;
}

void SetPackedPng(int slot, unsigned char* png, int size) {
  TextureSlot& t = SceneSlots->Textures[slot];
  free(t.Packed);
  t.Packed = png;
  t.PackedSize = png ? size : 0;
}

// Replaces a grey picture by four bytes a pixel, the grey in all four.
bool WidenGrey(IMAGE_DATAS* image) {
  if (!image->grayscale) return true;
  const size_t bytes = ImageBytes(image->width, image->height, 4);
  unsigned char* wide = bytes ? static_cast<unsigned char*>(malloc(bytes)) : nullptr;
  if (!wide) return false;
  const size_t n = bytes / 4;
  for (size_t i = 0; i < n; ++i) memset(wide + 4 * i, image->data[i], 4);
  free(image->data);
  image->data = wide;
  image->grayscale = 0;
  return true;
}

bool HoldsPicture(const IMAGE_DATAS& image) { return image.data && image.width > 0 && image.height > 0; }

typedef void (*SlotReader)(const char* path, IMAGE_DATAS* image);

// Reads, fits and widens the picture, then puts it into the slot. The slot is
// touched only once the picture is ready.
int LoadFile(int slot, const char* path, SlotReader read, bool pngLoader, bool widenFirst, int opacity,
             int glowMode, int g0, int g1, int g2) {
  lastFailure[0] = 0;
  if (!ValidSlot(slot) || !path) return 0;
  IMAGE_DATAS image = {};
  read(path, &image);
  if (!HoldsPicture(image)) {
    ImageFree(&image);
    Report("no picture decodes from", slot, path);
    return 0;
  }
  const bool grey = image.grayscale != 0;
  bool ready = widenFirst ? WidenGrey(&image) && RESAMPLEIMG(&image) : RESAMPLEIMG(&image) && WidenGrey(&image);
  ready = ready && HoldsPicture(image);
  if (!ready) {
    ImageFree(&image);
    Report("picture too large to fit", slot, path);
    return 0;
  }
  EmptyForLoad(slot);
  if (pngLoader && grey) {
    int size = 0;
    unsigned char* png = EncodePng(&image, false, kFilterUp, &size);
    SetPackedPng(slot, png, size);
    image.alpha = 0;
  } else {
    CompressTextureRAW(slot, &image);
  }
  TextureSlot& t = SceneSlots->Textures[slot];
  t.Pixels = image.data;
  t.Width = image.width;
  t.Height = image.height;
  GetTextureRaw(slot, opacity, glowMode, g0, g1, g2, image.alpha);
  return 1;
}

void SetAlphaBytes(unsigned char* pixels, int width, int height, int value) {
  if (!pixels) return;
  const size_t n = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < n; ++i) pixels[4 * i + 3] = static_cast<unsigned char>(value);
}

// Steps shared by every (re)creation once the pixels are in place: the slot's
// settings, the renderer texture, the glow copy and the texture strip.
void CreateRendererTexture(int slot, int opacity, int glowMode, int g0, int g1, int g2, int alpha) {
  TextureSlot& t = SceneSlots->Textures[slot];
  t.HasAlpha = static_cast<unsigned char>(alpha);
  t.Opacity = static_cast<unsigned char>(opacity);
  t.GlowMode = static_cast<unsigned char>(glowMode);
  t.GlowColour = static_cast<unsigned short>(g0 + 16 * g1 + 256 * g2);
  t.StoredFormat = 0;
  C3DAPIBASE* api = Renderer();
  if (api && t.Pixels && t.Width > 0 && t.Height > 0) {
    char* pixels = reinterpret_cast<char*>(t.Pixels);
    api->FreeTexture(slot);
    api->CreateTexture(slot, t.Width, t.Height, pixels, t.Width, t.Height, (opacity != 100 || alpha) ? 1 : 0);
    if (SceneSlots->GlowTextures && *SceneSlots->GlowTextures) {
      IMAGE_DATAS image = {t.Pixels, t.Width, t.Height, 0, alpha, 0};
      unsigned char* glow = SceneSlots->Overglow ? SceneSlots->Overglow(&image, t.GlowColour, t.GlowMode) : nullptr;
      if (glow) {
        api->FreeTexture(slot + SLOT_GLOW_OFFSET);
        api->CreateTexture(slot + SLOT_GLOW_OFFSET, t.Width, t.Height, reinterpret_cast<char*>(glow), t.Width,
                           t.Height, 1);
        free(glow);
      } else {
        api->DuplicateTexture(slot + SLOT_GLOW_OFFSET, slot);
      }
    }
  }
  if (TextureStripShown()) NBRE_TEXTURES_TRENDER = InitTRenderTextures();
}

int CountBusy() {
  int sum = 0;
  for (int s = 0; s < SLOT_COUNT; ++s) sum += SceneSlots->Compressing[s].load(std::memory_order_acquire);
  return sum;
}

}  // namespace

void* COMPRESSPNG_thread(void* arg) {
  CompressJob* job = static_cast<CompressJob*>(arg);
  const bool alpha = job->image.alpha != 0;
  int size = 0;
  unsigned char* png = EncodePng(&job->image, alpha, alpha ? kFilterNone : kFilterUp, &size);
  job->slot->Packed = png;
  job->slot->PackedSize = png ? size : 0;
  free(job->image.data);
  std::atomic<int>* busy = job->busy;
  delete job;
  busy->store(0, std::memory_order_release);
  return nullptr;
}

void WaitTextureCompression(int slot) {
  if (slot < 0) {
    for (int s = 0; s < SLOT_COUNT; ++s) WaitTextureCompression(s);
    return;
  }
  if (slot >= SLOT_COUNT || !workerStarted[slot]) return;
  pthread_join(workers[slot], nullptr);
  workerStarted[slot] = false;
}

void CompressTextureRAW(int slot, const IMAGE_DATAS* image) {
  if (!ValidSlot(slot) || !image) return;
  WaitTextureCompression(slot);
  TextureSlot& t = SceneSlots->Textures[slot];
  if (!MULTITHREADCOMPRESSTEXTURE) {
    int size = 0;
    unsigned char* png = EncodePng(image, image->alpha != 0, kFilterUp, &size);
    SetPackedPng(slot, png, size);
    return;
  }
  SetPackedPng(slot, nullptr, 0);
  if (!HoldsPicture(*image) || image->grayscale) return;
  const size_t bytes = ImageBytes(image->width, image->height, 4);
  CompressJob* job = new CompressJob{&t, *image, &SceneSlots->Compressing[slot]};
  job->image.data = bytes ? static_cast<unsigned char*>(malloc(bytes)) : nullptr;
  if (!job->image.data) {
    delete job;
    return;
  }
  memcpy(job->image.data, image->data, bytes);
  while (CountBusy() >= SLOT_COMPRESS_WORKERS) usleep(1000);
  job->busy->store(1, std::memory_order_relaxed);
  if (pthread_create(&workers[slot], nullptr, COMPRESSPNG_thread, job) == 0) {
    workerStarted[slot] = true;
  } else {
    COMPRESSPNG_thread(job);  // no thread to be had: encode here
  }
}

void SetCompressTexture(int on) { MULTITHREADCOMPRESSTEXTURE = on; }

const char* TextureLoadFailure() { return lastFailure; }

int LoadTexture(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2) {
  // The strict readers: a file they refuse gives no placeholder picture.
  return LoadFile(slot, path, [](const char* p, IMAGE_DATAS* im) { ReadPngFile(p, im, 0); }, true, false, opacity,
                  glowMode, g0, g1, g2);
}

int LoadTextureJP2(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2) {
  return LoadFile(slot, path, [](const char* p, IMAGE_DATAS* im) { READ_JPEG2000(p, im, 0); }, false, false,
                  opacity, glowMode, g0, g1, g2);
}

int LoadTextureBMP(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2) {
  return LoadFile(slot, path, [](const char* p, IMAGE_DATAS* im) { READ_BMP(const_cast<char*>(p), im, 0); }, false,
                  false, opacity, glowMode, g0, g1, g2);
}

int LoadTextureTIF(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2) {
  return LoadFile(slot, path, [](const char* p, IMAGE_DATAS* im) { READ_TIFF(p, im, 0); }, false, false, opacity,
                  glowMode, g0, g1, g2);
}

int LoadTextureDDS(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2) {
  return LoadFile(slot, path, [](const char* p, IMAGE_DATAS* im) { ReadDdsFile(p, im); }, false, false, opacity,
                  glowMode, g0, g1, g2);
}

int LoadTextureJPG(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2) {
  return LoadFile(slot, path, [](const char* p, IMAGE_DATAS* im) { READ_JPEG(p, im, 0); }, false, false, opacity,
                  glowMode, g0, g1, g2);
}

int LoadTextureLBM(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2) {
  return LoadFile(slot, path, [](const char* p, IMAGE_DATAS* im) { READ_LBM(const_cast<char*>(p), im, 0); }, false,
                  false, opacity, glowMode, g0, g1, g2);
}

int LoadTexturePCX(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2) {
  return LoadFile(slot, path, [](const char* p, IMAGE_DATAS* im) { READ_PCX(const_cast<char*>(p), im, 0); }, false,
                  false, opacity, glowMode, g0, g1, g2);
}

int LoadTextureGIF(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2) {
  return LoadFile(slot, path, [](const char* p, IMAGE_DATAS* im) { READ_GIF(const_cast<char*>(p), im, 0); }, false,
                  false, opacity, glowMode, g0, g1, g2);
}

int LoadTextureTGA(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2) {
  return LoadFile(slot, path, [](const char* p, IMAGE_DATAS* im) { READ_TGA(const_cast<char*>(p), im, 0); }, false,
                  true, opacity, glowMode, g0, g1, g2);
}

int LoadTextureIM(int slot, const IMAGE_DATAS* image, int opacity, int glowMode, int g0, int g1, int g2) {
  if (!ValidSlot(slot) || !image || !HoldsPicture(*image) || image->grayscale) return 0;
  const size_t bytes = ImageBytes(image->width, image->height, 4);
  unsigned char* copy = bytes ? static_cast<unsigned char*>(malloc(bytes)) : nullptr;
  if (!copy) return 0;
  memcpy(copy, image->data, bytes);
  EmptyForLoad(slot);
  CompressTextureRAW(slot, image);
  TextureSlot& t = SceneSlots->Textures[slot];
  t.Pixels = copy;
  t.Width = image->width;
  t.Height = image->height;
  GetTextureRaw(slot, opacity, glowMode, g0, g1, g2, image->alpha);
  return 1;
}

int LoadTexturePTR(int slot, const char* rgba, int width, int height, int opacity, int glowMode, int g0, int g1,
                   int g2) {
  if (!ValidSlot(slot) || !rgba) return 0;
  IMAGE_DATAS image = {};
  if (!ImageAllocate(&image, width, height, 4)) return 0;
  memcpy(image.data, rgba, ImageBytes(width, height, 4));
  image.alpha = 1;
  if (!RESAMPLEIMG(&image) || !HoldsPicture(image)) {
    ImageFree(&image);
    return 0;
  }
  EmptyForLoad(slot);
  CompressTextureRAW(slot, &image);
  TextureSlot& t = SceneSlots->Textures[slot];
  t.Pixels = image.data;
  t.Width = image.width;
  t.Height = image.height;
  GetTextureRaw(slot, opacity, glowMode, g0, g1, g2, 1);
  return 1;
}

namespace {

// 1 red, 2 green, 3 blue when that channel is strictly above both others, else 0.
int Dominant(int r, int g, int b) {
  if (r > g && r > b) return 1;
  if (g > r && g > b) return 2;
  if (b > r && b > g) return 3;
  return 0;
}

}  // namespace

int LoadCheckBoardTexture(int slot, const char* /*name*/, int opacity, int glowMode, int g0, int g1, int g2) {
  if (!ValidSlot(slot)) return 0;
  IMAGE_DATAS image = {};
  if (!ImageAllocate(&image, 256, 256, 4)) return 0;
  const int r = RCH, g = GCH, b = BCH;
  const int r2 = (r / 3 + g + 37) % 85;
  const int g2n = (r2 + b + 7) % 85;
  const int b2 = rand() % 85;
  if (Dominant(r2, g2n, b2) == Dominant(r, g, b)) {
    RCH = g2n, GCH = b2, BCH = r2;
  } else {
    RCH = r2, GCH = g2n, BCH = b2;
  }
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int c = 2 + ((x / 32 + y / 32) % 2);
      unsigned char* p = image.data + 4 * (y * 256 + x);
      p[0] = static_cast<unsigned char>(c * r);
      p[1] = static_cast<unsigned char>(c * g);
      p[2] = static_cast<unsigned char>(c * b);
      p[3] = 255;
    }
  EmptyForLoad(slot);
  int size = 0;
  unsigned char* png = EncodePng(&image, false, kFilterUp, &size);
  ImageFree(&image);
  SetPackedPng(slot, png, size);
  return GetTexture(slot, opacity, glowMode, g0, g1, g2, false);
}

int InitTextureZero(int slot, int size) {
  if (!ValidSlot(slot)) return 0;
  IMAGE_DATAS image = {};
  if (!ImageAllocate(&image, size, size, 4)) return 0;
  memset(image.data, 255, ImageBytes(size, size, 4));
  int bytes = 0;
  unsigned char* png = EncodePng(&image, false, kFilterUp, &bytes);
  ImageFree(&image);
  if (!png) return 0;
  EmptyForLoad(slot);
  SetPackedPng(slot, png, bytes);
  TextureSlot& t = SceneSlots->Textures[slot];
  t.Width = t.Height = size;
  t.IsTextureZero = 1;
  const int done = GetTexture(slot, 100, 0, 0, 0, 0, false);
  if (slot == 0) texture_zero_init = 1;
  return done;
}

void UpdateTextureAfterPaintingOrPaste(int slot) {
  if (!ValidSlot(slot)) return;
  TextureSlot& t = SceneSlots->Textures[slot];
  if (t.Present && t.Pixels) {
    WaitTextureCompression(slot);
    IMAGE_DATAS image = {t.Pixels, t.Width, t.Height, 0, 1, 0};
    int size = 0;
    unsigned char* png = EncodePng(&image, true, kFilterUp, &size);
    SetPackedPng(slot, png, size);
    GetTextureRaw(slot, 100, 0, 0, 0, 0, 1);
  }
  TextureSlot& b = SceneSlots->BumpMaps[slot];
  if (b.Present) {
    if (SceneSlots->CreateBumpMap)
      SceneSlots->CreateBumpMap(SceneSlots->Owner, slot, reinterpret_cast<char*>(b.Pixels), b.Width, b.Height);
    free(b.Packed);
    b.Packed = nullptr;
    b.PackedSize = 0;
  }
}

int AddTexture(const char* path, int opacity, int glowMode, int g0, int g1, int g2) {
  if (!SceneSlots || !path || !SceneSlots->FreeSlot) return -1;
  const int slot = SceneSlots->FreeSlot(SceneSlots->Owner);
  if (!ValidSlot(slot)) return -1;
  int done = 0;
  if (strcmp(path, "BLENDER") == 0) {
    done = LoadCheckBoardTexture(slot, path, opacity, glowMode, g0, g1, g2);
  } else {
    struct Choice {
      const char* ext;
      int (*load)(int, const char*, int, int, int, int, int);
    };
    static const Choice kChoices[] = {
        {"TGA", LoadTextureTGA}, {"JP2", LoadTextureJP2}, {"J2K", LoadTextureJP2}, {"TIFF", LoadTextureTIF},
        {"TIF", LoadTextureTIF}, {"JPG", LoadTextureJPG}, {"JPEG", LoadTextureJPG}, {"PCX", LoadTexturePCX},
        {"LBM", LoadTextureLBM}, {"DDS", LoadTextureDDS}, {"BMP", LoadTextureBMP}, {"GIF", LoadTextureGIF},
    };
    char ext[16] = "";
    // A name without a dot has no extension (getExt would give the whole name).
    if (strrchr(path, '.')) snprintf(ext, sizeof ext, "%s", getExt(path));
    int (*load)(int, const char*, int, int, int, int, int) = LoadTexture;
    for (const Choice& c : kChoices)
      if (strcmp(ext, c.ext) == 0) load = c.load;
    done = load(slot, path, opacity, glowMode, g0, g1, g2);
  }
  return done ? slot : -1;
}

void GetTextureRaw(int slot, int opacity, int glowMode, int g0, int g1, int g2, int alpha) {
  if (!ValidSlot(slot)) return;
  PNG_Opacity = opacity * 255 / 100;
  TextureSlot& t = SceneSlots->Textures[slot];
  if (!alpha) SetAlphaBytes(t.Pixels, t.Width, t.Height, PNG_Opacity);
  CreateRendererTexture(slot, opacity, glowMode, g0, g1, g2, alpha);
}

int GetTexture(int slot, int opacity, int glowMode, int g0, int g1, int g2, bool forceAlpha) {
  if (!ValidSlot(slot)) return 0;
  PNG_Opacity = opacity * 255 / 100;
  WaitTextureCompression(slot);
  TextureSlot& t = SceneSlots->Textures[slot];
  IMAGE_DATAS image = {};
  if (t.Packed && t.PackedSize > 0) {
    _READ_PNG_FROM_MEM(reinterpret_cast<const char*>(t.Packed), t.PackedSize, &image, 6, PNG_Opacity);
  } else if (t.PackedJ2K && t.PackedJ2KSize > 0) {
    READ_JPEG2000(t.PackedJ2K, static_cast<size_t>(t.PackedJ2KSize), &image, 6, PNG_Opacity);
  }
  if (HoldsPicture(image) && !WidenGrey(&image)) ImageFree(&image);
  if (HoldsPicture(image)) {
    free(t.Pixels);
    t.Pixels = image.data;
    t.Width = image.width;
    t.Height = image.height;
  } else {
    ImageFree(&image);
    if (!t.Pixels) return 0;
    image = {t.Pixels, t.Width, t.Height, 0, 1, 0};
  }
  if (!image.alpha || forceAlpha) SetAlphaBytes(t.Pixels, t.Width, t.Height, PNG_Opacity);
  CreateRendererTexture(slot, opacity, glowMode, g0, g1, g2, image.alpha);
  return 1;
}

int GetTexture(int slot, int opacity, int glowMode, int g0, int g1, int g2) {
  return GetTexture(slot, opacity, glowMode, g0, g1, g2, false);
}

int GetTextureAlpha(int slot, int opacity, int glowMode, int g0, int g1, int g2) {
  return GetTexture(slot, opacity, glowMode, g0, g1, g2, true);
}

int GetNumTexture() {
  if (!SceneSlots) return -1;
  for (int s = 0; s < 256; ++s)
    if (!SceneSlots->Textures[s].Present) return s;
  return -1;
}

int GetTextureNT(int n) { return (n >= 50038 && n <= 50058) ? 50037 - n : n; }

void SetTextureQuad(int n) {
  C3DAPIBASE* api = SceneSlots ? Renderer() : nullptr;
  if (api) api->SetTexture(0, GetTextureNT(n));
}
