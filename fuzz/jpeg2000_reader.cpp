// Fuzzes the JPEG 2000 memory reader: arbitrary bytes read under an alpha mode
// taken from the last byte. A small picture that reads is encoded losslessly and
// must read back to the same pixels.
#include <stdint.h>  // Required for: SIZE_MAX
#include <stdlib.h>
#include <string.h>

#include "fuzz/harness_limits.h"
#include "image/jpeg2000.h"

namespace {

// Pictures encoded and read back again; larger ones take the same paths, slowly.
constexpr size_t kRoundTripPixels = 64u << 10;

unsigned Big32(const uint8_t* p) { return (unsigned)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The size and component count of the first image and tile size segment; the
// library's samples are four bytes each. Data without one is read all the same.
bool Skipped(const uint8_t* data, size_t size) {
  static const uint8_t kStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
  const uint8_t* p = size >= 4 ? (const uint8_t*)memmem(data, size, kStart, 4) : nullptr;
  if (p == nullptr || (size_t)(data + size - p) < 42) return false;
  const uint32_t x1 = Big32(p + 8), y1 = Big32(p + 12), x0 = Big32(p + 16), y0 = Big32(p + 20);
  if (x1 <= x0 || y1 <= y0) return false;
  const unsigned components = p[40] << 8 | p[41];
  const unsigned long long samples = (unsigned long long)(x1 - x0) * (y1 - y0) * (components ? components : 1);
  return FuzzSkipsPicture(samples > (1ull << 40) ? SIZE_MAX : (size_t)(samples * 4));
}

// A failed read leaves null data and size 0; a picture has the flags of its components.
void CheckRecord(const IMAGE_DATAS& im) {
  if ((im.data == nullptr) != (im.width == 0 && im.height == 0)) __builtin_trap();
  if (im.data != nullptr && im.alpha && im.grayscale) __builtin_trap();
}

// Encodes the record at quality 100 (lossless) and reads it back in mode 0:
// the same size, flags and colours (three components come back opaque).
void CheckRoundTrip(IMAGE_DATAS& im) {
  unsigned char* encoded = nullptr;
  const int length = SAVETOMEM_JPEG2000(&im, 100, &encoded);
  if (length <= 0 || encoded == nullptr) __builtin_trap();
  IMAGE_DATAS back{};
  READ_JPEG2000(encoded, (size_t)length, &back, 0);
  free(encoded);
  if (back.data == nullptr || back.width != im.width || back.height != im.height) __builtin_trap();
  if (back.alpha != im.alpha || back.grayscale != im.grayscale) __builtin_trap();
  const size_t pixels = (size_t)im.width * (size_t)im.height;
  for (size_t i = 0; i < pixels; i++) {
    if (im.grayscale) {
      if (back.data[i] != im.data[i]) __builtin_trap();
      continue;
    }
    const unsigned char *a = im.data + i * 4, *b = back.data + i * 4;
    if (memcmp(a, b, 3) != 0 || b[3] != (im.alpha ? a[3] : 255)) __builtin_trap();
  }
  ImageFree(&back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Skipped(data, size)) return 0;
  // The bytes are copied so that a read past their end is caught even when the
  // fuzzer's own buffer is larger.
  unsigned char* copy = (unsigned char*)malloc(size > 0 ? size : 1);
  if (size > 0) memcpy(copy, data, size);
  const int mode = size > 0 ? data[size - 1] % 9 : 0;
  IMAGE_DATAS im{};
  READ_JPEG2000(copy, size, &im, mode);
  free(copy);
  CheckRecord(im);
  if (im.data != nullptr && (size_t)im.width * (size_t)im.height <= kRoundTripPixels) CheckRoundTrip(im);
  ImageFree(&im);
  return 0;
}
