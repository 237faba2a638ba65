// Fuzzes the TGA reader: the bytes go to a file read with the byte-order switch
// at 0 and at 1; a picture that reads is written again and must read back the same.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "fuzz/harness_limits.h"
#include "image/tga.h"

namespace {

// Larger pictures take the same paths, only slower; refused sizes still run.
bool TooLarge(const uint8_t* data, size_t size, int order) {
  if (size < 18) return false;
  const unsigned w = order ? data[12] << 8 | data[13] : data[12] | data[13] << 8;
  const unsigned h = order ? data[14] << 8 | data[15] : data[14] | data[15] << 8;
  return FuzzSkipsPicture(ImageBytes((short)w, (short)h, 4));
}

void CheckRecord(const IMAGE_DATAS& im) {
  if ((im.data == nullptr) != (im.width == 0 && im.height == 0)) __builtin_trap();
  if (im.data == nullptr && (im.alpha || im.grayscale)) __builtin_trap();
}

// Writes the record and reads it back: the same size and colours (alpha 255
// when the record had none, grey written as three equal channels).
void CheckRoundTrip(IMAGE_DATAS& im, char* copy) {
  SAVE_TGA(copy, &im);
  IMAGE_DATAS back{};
  READ_TGA(copy, &back, 0);
  if (back.data == nullptr || back.width != im.width || back.height != im.height) __builtin_trap();
  if (back.alpha != (im.alpha && !im.grayscale) || back.grayscale) __builtin_trap();
  const size_t pixels = (size_t)im.width * im.height;
  for (size_t i = 0; i < pixels; i++) {
    const unsigned char* b = back.data + i * 4;
    if (im.grayscale) {
      const unsigned char v = im.data[i];
      if (b[0] != v || b[1] != v || b[2] != v || b[3] != 255) __builtin_trap();
    } else {
      const unsigned char* p = im.data + i * 4;
      if (memcmp(b, p, 3) != 0 || b[3] != (im.alpha ? p[3] : 255)) __builtin_trap();
    }
  }
  ImageFree(&back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char name[64], copy[64];
  snprintf(name, sizeof name, "/dev/shm/velmora_fuzz_tga_%d.tga", (int)getpid());
  snprintf(copy, sizeof copy, "/dev/shm/velmora_fuzz_tga_%d_copy.tga", (int)getpid());
  if (!WriteFile(name, data, size)) return 0;
  for (int order = 0; order < 2; order++) {
    if (TooLarge(data, size, order)) continue;
    if (order) TGA_SetNonNativeReadWrite();
    else TGA_SetNativeReadWrite();
    IMAGE_DATAS im{};
    READ_TGA(name, &im, (unsigned char)order);
    CheckRecord(im);
    if (im.data != nullptr) CheckRoundTrip(im, copy);
    ImageFree(&im);
  }
  TGA_SetNativeReadWrite();
  unlink(name);
  unlink(copy);
  return 0;
}
