// Fuzzes the TIFF reader: the bytes go to a file read with READ_TIFF; a picture
// that reads is written with SAVE_TIFF and must read back the same.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <tiffio.h>

#include "fuzz/harness_limits.h"
#include "image/tiff.h"

namespace {

// Pictures written and read back again; larger ones take the same paths.
constexpr size_t kRoundTripBytes = 64u << 20;

// The size the first directory claims, looked up without the reader; a file
// the library can't open is read all the same.
bool Skipped(const char* name) {
  if (FuzzLargeMode()) return false;
  // The lookup's own messages are not wanted; the reader installs its handlers
  // on first use, which replace these.
  static const bool quiet = [] {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    return true;
  }();
  (void)quiet;
  TIFF* tif = TIFFOpen(name, "r");
  if (tif == nullptr) return false;
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFClose(tif);
  return FuzzSkipsPicture(ImageBytes(width, height, 4));
}

void CheckRecord(const IMAGE_DATAS& im) {
  if ((im.data == nullptr) != (im.width == 0 && im.height == 0)) __builtin_trap();
  if (im.alpha || im.grayscale) __builtin_trap();
  const size_t pixels = (size_t)im.width * (size_t)im.height;
  for (size_t i = 0; im.data != nullptr && i < pixels; i++)
    if (im.data[i * 4 + 3] != 255) __builtin_trap();
}

// Writes the record and reads it back: the same size and bytes.
void CheckRoundTrip(IMAGE_DATAS& im, const char* copy) {
  SAVE_TIFF(copy, &im);
  IMAGE_DATAS back{};
  READ_TIFF(copy, &back, 0);
  if (back.data == nullptr || back.width != im.width || back.height != im.height) __builtin_trap();
  if (memcmp(back.data, im.data, ImageBytes(im.width, im.height, 4)) != 0) __builtin_trap();
  ImageFree(&back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char name[64], copy[64];
  snprintf(name, sizeof name, "/dev/shm/velmora_fuzz_tiff_%d.tif", (int)getpid());
  snprintf(copy, sizeof copy, "/dev/shm/velmora_fuzz_tiff_%d_copy.tif", (int)getpid());
  if (!WriteFile(name, data, size)) return 0;
  if (!Skipped(name)) {
    IMAGE_DATAS im{};
    READ_TIFF(name, &im, 0);
    CheckRecord(im);
    if (im.data != nullptr && ImageBytes(im.width, im.height, 4) <= kRoundTripBytes) CheckRoundTrip(im, copy);
    ImageFree(&im);
  }
  unlink(name);
  unlink(copy);
  return 0;
}
