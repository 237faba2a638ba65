// The environment picture: the start-up decode on its own thread and its upload by
// the frame step, script loads from memory and files, glow copies, block copies,
// and the release at shutdown.
#include "scene/envimages.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), memmove(), memcmp(), strcmp()

#include <mutex>         // Required for: std::mutex, std::lock_guard
#include <system_error>  // Required for: std::system_error
#include <thread>        // Required for: std::thread

#include "foundation/text.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "render/api.h"
#include "render/imagefiles.h"

unsigned char* ptr_enviro = nullptr;
unsigned char* ptr_enviro_glow = nullptr;
IMAGE_DATAS probe = {};
std::atomic<int> env_jp2_active{0};
JP2ENVBLOCK STDATJP2 = {nullptr, nullptr};

namespace {

// The start-up decoding thread. Never destroyed, so that a process that ends
// without ENVRelease does not stop on a thread object still joinable.
std::mutex startupLock;
std::thread& StartupThread() {
  static std::thread* thread = new std::thread;
  return *thread;
}

// What the start-up decode produced. The upload takes its size from here rather
// than from `probe`, which a script load may have given another picture, and
// uploads ptr_enviro only while it still holds these pixels.
unsigned char* startupImage = nullptr;
unsigned char* startupGlow = nullptr;
int startupWidth = 0;
int startupHeight = 0;
int startupAlpha = 0;

// Waits for a start-up decode that is running (or ended and not yet joined).
void JoinStartup() {
  std::lock_guard<std::mutex> hold(startupLock);
  std::thread& t = StartupThread();
  if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
}

void GlowCopy(unsigned char* dst, const unsigned char* src, size_t count) {
  for (size_t i = 0; i < count; i++, src += 4, dst += 4) {
    const unsigned r = src[0], g = src[1], b = src[2];
    dst[0] = (unsigned char)(r * r * r >> 16);
    dst[1] = (unsigned char)(g * g * g >> 16);
    dst[2] = (unsigned char)(b * b * b >> 16);
    dst[3] = 255;
  }
}

// Brings a decoded record to four-byte pixels (grey becomes r = g = b, alpha
// 255). False, with the record freed and emptied, for a record without pixels or
// when memory runs out.
bool ToRgba(IMAGE_DATAS* im) {
  if (!im->data || im->width < 1 || im->height < 1) {
    ImageFree(im);
    return false;
  }
  if (!im->grayscale) return true;
  const size_t count = (size_t)im->width * (size_t)im->height;
  unsigned char* wide = (unsigned char*)malloc(ImageBytes(im->width, im->height, 4));
  if (!wide) {
    ImageFree(im);
    return false;
  }
  for (size_t i = 0; i < count; i++) {
    unsigned char* o = wide + i * 4;
    o[0] = o[1] = o[2] = im->data[i];
    o[3] = 255;
  }
  free(im->data);
  im->data = wide;
  im->grayscale = 0;
  im->alpha = 0;
  return true;
}

// The glow copy of an RGBA record; null when there is none to make or no memory.
unsigned char* MakeGlow(const IMAGE_DATAS& im) {
  if (!im.data) return nullptr;
  const size_t bytes = ImageBytes(im.width, im.height, 4);
  unsigned char* glow = bytes ? (unsigned char*)malloc(bytes) : nullptr;
  if (glow) GlowCopy(glow, im.data, bytes / 4);
  return glow;
}

// The PNG reader gives its refusal placeholder (8 x 8, alpha 1) for bytes it
// refuses: a picture counts only when it has the size and colour type flags that
// the header promises.
bool PngAsPromised(const unsigned char* p, int n, const IMAGE_DATAS& im) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n < 33 || memcmp(p, kSignature, 8) != 0 || memcmp(p + 12, "IHDR", 4) != 0) return false;
  const unsigned colourType = p[25];
  return im.data && (unsigned)im.width == B00(p + 16) && (unsigned)im.height == B00(p + 20) &&
         im.alpha == (colourType == 6 ? 1 : 0) && im.grayscale == (colourType == 0 ? 1 : 0);
}

// Hands a decoded record to the caller: the pixels, a glow copy and `probe` (the
// pixels themselves). Nothing decoded, or no memory for the copy, gives the
// empty result. `probe` is written only after a running start-up decode ended.
void Deliver(IMAGE_DATAS im, unsigned char** image, unsigned char** glow) {
  unsigned char* copy = nullptr;
  if (ToRgba(&im)) {
    copy = MakeGlow(im);
    if (!copy) ImageFree(&im);
  }
  JoinStartup();
  *image = im.data;
  *glow = copy;
  probe = im.data ? IMAGE_DATAS{im.data, im.width, im.height, 0, im.alpha, 0} : IMAGE_DATAS{};
}

enum class Kind { kNone, kJpeg2000, kPng };

Kind KindOf(const char* name) {
  const char* ext = name ? getExt(name) : nullptr;
  if (!ext) return Kind::kNone;
  if (!strcmp(ext, "JP2") || !strcmp(ext, "J2K")) return Kind::kJpeg2000;
  if (!strcmp(ext, "PNG")) return Kind::kPng;
  return Kind::kNone;
}

}  // namespace

void ENVGlow(unsigned char* pixels, size_t count) {
  if (pixels) GlowCopy(pixels, pixels, count);
}

void JP2ENV_thread(JP2ENVBLOCK* block) {
  IMAGE_DATAS im = {};
  READ_JPEG2000(FILE_env_jp2, (size_t)SIZE_env_jp2, &im, JPEG2000_ALPHA_OPAQUE);
  unsigned char* glow = nullptr;
  if (ToRgba(&im)) {
    glow = MakeGlow(im);
    if (!glow) ImageFree(&im);
  }
  if (block && block->image && block->glow) {
    *block->image = im.data;
    *block->glow = glow;
  } else {
    free(im.data);
    free(glow);
    im = {};
    glow = nullptr;
  }
  probe = glow ? IMAGE_DATAS{glow, im.width, im.height, 0, im.alpha, 0} : IMAGE_DATAS{};
  startupImage = im.data;
  startupGlow = glow;
  startupWidth = glow ? im.width : 0;
  startupHeight = glow ? im.height : 0;
  startupAlpha = im.alpha;
  // Published last: the frame step reads the results above once it sees 1.
  env_jp2_active.store(1, std::memory_order_release);
}

void ENVLoadTexture2(int, int, unsigned char** image, unsigned char** glow) {
  std::lock_guard<std::mutex> hold(startupLock);
  std::thread& t = StartupThread();
  if (t.joinable()) t.join();
  env_jp2_active.store(0, std::memory_order_relaxed);
  STDATJP2 = {image, glow};
  try {
    t = std::thread(JP2ENV_thread, &STDATJP2);
  } catch (const std::system_error&) {
    JP2ENV_thread(&STDATJP2);  // no thread to be had: decode here
  }
}

void ENVLoadTextureMem(int, const char* name, int, unsigned char** image, unsigned char** glow,
                       const unsigned char* data, int bytes) {
  if (!image || !glow) return;
  IMAGE_DATAS im = {};
  if (data && bytes > 0) {
    switch (KindOf(name)) {
      case Kind::kJpeg2000:
        READ_JPEG2000(data, (size_t)bytes, &im, 0, 255);
        break;
      case Kind::kPng:
        _READ_PNG_FROM_MEM((const char*)data, bytes, &im, 0, 255);
        if (!PngAsPromised(data, bytes, im)) ImageFree(&im);
        break;
      case Kind::kNone:
        break;
    }
  }
  Deliver(im, image, glow);
}

void ENVLoadTexture(int, const char* path, int, unsigned char** image, unsigned char** glow) {
  if (!image || !glow) return;
  IMAGE_DATAS im = {};
  if (path) READ_IMG(path, &im, 0);
  Deliver(im, image, glow);
}

void ENVPatch(unsigned char* dst, int dx, int dy, const unsigned char* src, int sx, int sy, int w, int h,
              int dstRow, int dstHeight, int srcRow, int srcHeight, int mirrorX, int mirrorY) {
  if (!dst || !src || w < 1 || h < 1 || dx < 0 || dy < 0 || sx < 0 || sy < 0) return;
  if ((long long)dx + w > dstRow || (long long)dy + h > dstHeight) return;
  if ((long long)sx + w > srcRow || (long long)sy + h > srcHeight) return;
  for (int r = 0; r < h; r++) {
    const int from = sy + (mirrorY ? h - 1 - r : r);
    unsigned char* out = dst + ((size_t)(dy + r) * (size_t)dstRow + (size_t)dx) * 4;
    const unsigned char* in = src + ((size_t)from * (size_t)srcRow + (size_t)sx) * 4;
    if (!mirrorX) {
      memmove(out, in, (size_t)w * 4);
      continue;
    }
    for (int i = 0; i < w; i++) memcpy(out + (size_t)i * 4, in + (size_t)(w - 1 - i) * 4, 4);
  }
}

void ENVUploadStartup(C3DAPIBASE* api) {
  if (!api || env_jp2_active.load(std::memory_order_acquire) != 1) return;
  const int w = startupWidth, h = startupHeight;
  if (ptr_enviro && ptr_enviro == startupImage && ptr_enviro_glow == startupGlow && w > 0 && h > 0) {
    api->SetTextureGroup("ENVIRO");
    api->CreateTexture(ENV_TEXTURE, w, h, (char*)ptr_enviro, w, h, 0);
    api->CreateTexture(ENV_TEXTURE_GLOW, w, h, (char*)ptr_enviro_glow, w, h, 0);
    api->SetTextureGroup(nullptr);
  }
  env_jp2_active.store(2, std::memory_order_release);
}

void ENVStartupSize(int* width, int* height) {
  JoinStartup();
  *width = startupGlow ? startupWidth : 0;
  *height = startupGlow ? startupHeight : 0;
}

void ENVProbeStartup() {
  JoinStartup();
  probe = startupGlow ? IMAGE_DATAS{startupGlow, startupWidth, startupHeight, 0, startupAlpha, 0} : IMAGE_DATAS{};
}

void ENVRelease() {
  JoinStartup();
  if (probe.data && (probe.data == ptr_enviro || probe.data == ptr_enviro_glow)) probe = {};
  free(ptr_enviro);
  free(ptr_enviro_glow);
  ptr_enviro = ptr_enviro_glow = nullptr;
  startupImage = startupGlow = nullptr;
  startupWidth = startupHeight = startupAlpha = 0;
}
