// Fuzzes the BMP, PCX and LBM readers: the data's magic ("BM", 0x0A, "FORM")
// picks the reader, else the first byte does; the bytes go to a file.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "fuzz/harness_limits.h"
#include "image/bitmaps.h"

namespace {

// Larger pictures take the same paths, only slower; refused sizes still run.

unsigned Le16(const uint8_t* p) { return p[0] | p[1] << 8; }

bool TooLarge(int kind, const uint8_t* data, size_t size) {
  long long w = 0, h = 0;
  if (kind == 0 && size >= 26) {
    w = (int32_t)(Le16(data + 18) | (uint32_t)Le16(data + 20) << 16);
    h = (int32_t)(Le16(data + 22) | (uint32_t)Le16(data + 24) << 16);
    if (h < 0) h = -h;
  } else if (kind == 1 && size >= 12) {
    w = (long long)Le16(data + 8) - Le16(data + 4) + 1;
    h = (long long)Le16(data + 10) - Le16(data + 6) + 1;
  } else if (kind == 2) {
    const void* at = memmem(data, size, "BMHD", 4);
    const size_t k = at ? (const uint8_t*)at - data + 8 : size;
    if (k + 4 <= size) w = data[k] << 8 | data[k + 1], h = data[k + 2] << 8 | data[k + 3];
  }
  return FuzzSkipsPicture(ImageBytes(w, h, 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int kind = data[0] % 3;  // 0 BMP, 1 PCX, 2 LBM
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') kind = 0;
  else if (data[0] == 0x0A) kind = 1;
  else if (size >= 4 && memcmp(data, "FORM", 4) == 0) kind = 2;
  if (TooLarge(kind, data, size)) return 0;
  char name[64];
  snprintf(name, sizeof name, "/dev/shm/velmora_fuzz_bitmap_%d", (int)getpid());
  if (!WriteFile(name, data, size)) return 0;
  IMAGE_DATAS im{};
  if (kind == 0) READ_BMP(name, &im, 0);
  else if (kind == 1) READ_PCX(name, &im, 0);
  else READ_LBM(name, &im, 0);
  if ((im.data == nullptr) != (im.width == 0 && im.height == 0)) __builtin_trap();
  if (im.data != nullptr && im.grayscale) __builtin_trap();
  ImageFree(&im);
  unlink(name);
  return 0;
}
