// Fuzzes the PNG memory reader: arbitrary bytes read as a PNG block of exactly
// their length, under an alpha mode taken from the last byte. A small picture
// that reads is encoded again and must read back to the same pixels.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "image/png.h"

namespace {

// Encodes the record with the encoder that suits it and reads the block back.
void CheckRoundTrip(IMAGE_DATAS* im, uint8_t filter) {
  const int bpp = im->grayscale ? 1 : im->alpha ? 4 : 3;
  const int capacity = PngBlockCapacity(im->width, im->height, bpp);
  if (capacity == 0) __builtin_trap();
  char* block = (char*)malloc((size_t)capacity);
  int length = 0;
  if (im->grayscale) {
    COMPRESS_PNG_GRAYSCALE(im, filter, block, capacity, &length);
  } else if (im->alpha) {
    COMPRESS_PNG_ALPHA(im, filter, block, capacity, &length);
  } else {
    COMPRESS_PNG(im, filter, block, capacity, &length);
  }
  if (length < 57 || length > capacity) __builtin_trap();
  IMAGE_DATAS back{};
  _READ_PNG_FROM_MEM(block, length, &back, 0, 255);
  free(block);
  if (back.width != im->width || back.height != im->height || back.grayscale != im->grayscale) __builtin_trap();
  const size_t pixels = (size_t)im->width * (size_t)im->height;
  for (size_t i = 0; i < pixels; i++) {
    if (im->grayscale) {
      if (back.data[i] != im->data[i]) __builtin_trap();
      continue;
    }
    const unsigned char *a = im->data + i * 4, *b = back.data + i * 4;
    if (memcmp(a, b, 3) != 0 || b[3] != (im->alpha ? a[3] : 255)) __builtin_trap();
  }
  ImageFree(&back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  // The block is copied so that a read past its end is caught even when the
  // fuzzer's own buffer is larger.
  char* block = (char*)malloc(size > 0 ? size : 1);
  if (size > 0) memcpy(block, data, size);
  const uint8_t mode = size > 0 ? data[size - 1] % 9 : 0;
  IMAGE_DATAS im{};
  _READ_PNG_FROM_MEM(block, (int)size, &im, (char)mode, 200);
  const int hasAlpha = ALPHA_READ_PNG_FROM_MEM(block, (int)size, nullptr, 0);
  free(block);
  if (im.data == nullptr || im.width < 1 || im.height < 1) __builtin_trap();
  if (hasAlpha && !im.alpha && !(im.width == 8 && im.height == 8)) __builtin_trap();
  if ((size_t)im.width * (size_t)im.height <= 4096) CheckRoundTrip(&im, (uint8_t)(size % 5));
  ImageFree(&im);
  return 0;
}
