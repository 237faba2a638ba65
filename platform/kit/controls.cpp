// Control records of the native dialog windows.
#include "platform/kit/controls.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

namespace kit {

void CopyText(char* out, int size, const char* text) {
  if (size <= 0) return;
  int n = 0;
  for (; text && text[n] && n < size - 1; ++n) out[n] = text[n];
  out[n] = 0;
}

void TextField::SetString(const char* text) { CopyText(value, sizeof value, text); }

ImageView::~ImageView() { free(pixels); }

bool ImageView::SetImage(const unsigned char* rgba, int w, int h) {
  if (!rgba || w <= 0 || h <= 0 || (long long)w * h > (1LL << 26)) return false;
  const size_t n = (size_t)w * (size_t)h * 4;
  unsigned char* copy = (unsigned char*)malloc(n);
  if (!copy) return false;
  memcpy(copy, rgba, n);
  free(pixels);
  pixels = copy;
  width = w, height = h;
  return true;
}

}  // namespace kit
