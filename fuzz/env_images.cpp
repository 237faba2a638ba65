// Fuzzes the environment loads from memory, as scripts make them from files stored
// in a scene: arbitrary bytes decoded under the names .jp2, .j2k and .png. A
// load gives either nothing at all or a picture whose glow copy has its size and
// follows the glow rule, with `probe` holding the picture.
#include <stdint.h>  // Required for: SIZE_MAX
#include <stdlib.h>
#include <string.h>

#include <initializer_list>  // Required for: the range-for over the names

#include "fuzz/harness_limits.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "scene/envimages.h"

namespace {

// Pictures past the harness limit are skipped, as the readers' own harnesses do.
bool Skipped(const uint8_t* data, size_t size) {
  int w = 0, h = 0, components = 0;
  unsigned long long work = 0;
  if (JPEG2000DecodeSize(data, size, &w, &h, &components, &work) &&
      FuzzSkipsPicture(work > SIZE_MAX / 2 ? SIZE_MAX : (size_t)work))
    return true;
  if (size >= 24 && memcmp(data + 12, "IHDR", 4) == 0) {
    const unsigned long long pw = B00(data + 16), ph = B00(data + 20);
    if (pw * ph > (1ull << 40) || FuzzSkipsPicture((size_t)(pw * ph * 4))) return true;
  }
  return false;
}

void Check(const unsigned char* image, const unsigned char* glow) {
  if (image == nullptr) {
    if (glow != nullptr || probe.data != nullptr || probe.width != 0 || probe.height != 0) __builtin_trap();
    return;
  }
  if (glow == nullptr || probe.data != image || probe.width < 1 || probe.height < 1 || probe.grayscale)
    __builtin_trap();
  const size_t count = (size_t)probe.width * (size_t)probe.height;
  // Every byte of both buffers is read: a buffer smaller than the size shows under ASan.
  for (size_t i = 0; i < count; i++) {
    const unsigned char *p = image + i * 4, *g = glow + i * 4;
    for (int k = 0; k < 3; k++)
      if (g[k] != (unsigned)p[k] * p[k] * p[k] / 65536) __builtin_trap();
    if (g[3] != 255) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF || Skipped(data, size)) return 0;
  // A copy of exactly the input's length, so that a read past its end is caught.
  unsigned char* copy = (unsigned char*)malloc(size > 0 ? size : 1);
  if (size > 0) memcpy(copy, data, size);
  for (const char* name : {"stored.jp2", "stored.j2k", "stored.png"}) {
    unsigned char *image = nullptr, *glow = nullptr;
    ENVLoadTextureMem(1024, name, 128, &image, &glow, copy, (int)size);
    Check(image, glow);
    free(image);
    free(glow);
    probe = IMAGE_DATAS{};
  }
  free(copy);
  return 0;
}
