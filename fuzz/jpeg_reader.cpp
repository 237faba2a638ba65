// Fuzzes the JPEG reader: the bytes go to a file read with READ_JPEG; a picture
// that reads is written with SAVE_JPEG and must read back at the same size.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "fuzz/harness_limits.h"
#include "image/jpeg.h"

namespace {

// Pictures written and read back again; larger ones take the same paths.
constexpr size_t kRoundTripBytes = 4u << 20;

// The size the first frame header claims, found by walking the segments before
// it; a file without one is read all the same.
bool Skipped(const uint8_t* data, size_t size) {
  size_t p = 2;
  while (p + 9 <= size && data[p] == 0xFF) {
    const unsigned marker = data[p + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      const unsigned height = data[p + 5] << 8 | data[p + 6], width = data[p + 7] << 8 | data[p + 8];
      return FuzzSkipsPicture(ImageBytes(width, height, 4));
    }
    p += 2 + (data[p + 2] << 8 | data[p + 3]);
  }
  return false;
}

// A refused file leaves the empty record empty (the placeholder of a 0 x 0
// record). Rows after a fatal error are zero, so the fourth bytes are not checked.
void CheckRecord(const IMAGE_DATAS& im) {
  if ((im.data == nullptr) != (im.width == 0 && im.height == 0)) __builtin_trap();
  if (im.alpha || (im.data == nullptr && im.grayscale)) __builtin_trap();
}

// Writes the record and reads it back: the same size and kind (the pixels are
// lossy, so they are not compared).
void CheckRoundTrip(IMAGE_DATAS& im, const char* copy) {
  SAVE_JPEG(copy, &im);
  IMAGE_DATAS back{};
  READ_JPEG(copy, &back, 0);
  if (back.data == nullptr || back.width != im.width || back.height != im.height) __builtin_trap();
  if (back.grayscale != im.grayscale || back.alpha) __builtin_trap();
  ImageFree(&back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Skipped(data, size)) return 0;
  char name[64], copy[64];
  snprintf(name, sizeof name, "/dev/shm/velmora_fuzz_jpeg_%d.jpg", (int)getpid());
  snprintf(copy, sizeof copy, "/dev/shm/velmora_fuzz_jpeg_%d_copy.jpg", (int)getpid());
  if (!WriteFile(name, data, size)) return 0;
  IMAGE_DATAS im{};
  READ_JPEG(name, &im, 0);
  CheckRecord(im);
  if (im.data != nullptr && ImageBytes(im.width, im.height, 4) <= kRoundTripBytes) CheckRoundTrip(im, copy);
  ImageFree(&im);
  unlink(name);
  unlink(copy);
  return 0;
}
