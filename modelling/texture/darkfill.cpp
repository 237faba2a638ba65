// Dark-texel completion: the window average and the four sweeps.
#include "modelling/texture/darkfill.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

namespace darkfill_kernel {

inline int Sum(const unsigned char* p) { return p[0] + p[1] + p[2]; }

// A sweep's step: a dark texel takes the window average of the buffer as it is now.
inline void FillIfDark(unsigned char* buffer, int width, int height, int x, int y) {
  unsigned char* p = buffer + ((size_t)y * (size_t)width + (size_t)x) * 4;
  if (Sum(p) > DARK_TEXEL_MAX) return;
  int r, g, b;
  MakeBlur(buffer, width, height, x, y, &r, &g, &b);
  p[0] = (unsigned char)r, p[1] = (unsigned char)g, p[2] = (unsigned char)b;
}

}  // namespace darkfill_kernel

void MakeBlur(const unsigned char* pixels, int width, int height, int x, int y, int* r, int* g, int* b) {
  int sr = 0, sg = 0, sb = 0, count = 0;
  if (pixels) {
    const int x0 = x - 8 < 0 ? 0 : x - 8, x1 = x + 7 >= width ? width - 1 : x + 7;
    const int y0 = y - 8 < 0 ? 0 : y - 8, y1 = y + 7 >= height ? height - 1 : y + 7;
    for (int yy = y0; yy <= y1; ++yy) {
      const unsigned char* p = pixels + ((size_t)yy * (size_t)width + (size_t)x0) * 4;
      for (int xx = x0; xx <= x1; ++xx, p += 4) {
        if (darkfill_kernel::Sum(p) < PAINTED_TEXEL_MIN) continue;
        sr += p[0], sg += p[1], sb += p[2];
        ++count;
      }
    }
  }
  *r = count ? sr / count : 0;
  *g = count ? sg / count : 0;
  *b = count ? sb / count : 0;
}

int compose(int a, int b, int c, int d) {
  int m = 0;
  if (a > m) m = a;
  if (b > m) m = b;
  if (c > m) m = c;
  if (d > m) m = d;
  return m;
}

bool CompleteShadingPixels(unsigned char* pixels, int width, int height, void (*progress)(float value)) {
  using darkfill_kernel::FillIfDark;
  if (!pixels || width < 1 || height < 1) return false;
  const size_t bytes = (size_t)width * (size_t)height * 4;
  unsigned char* sweeps[4] = {};
  for (unsigned char*& s : sweeps) {
    s = (unsigned char*)malloc(bytes);
    if (!s) {
      for (unsigned char* t : sweeps) free(t);
      return false;
    }
    memcpy(s, pixels, bytes);
  }
  // Columns left to right, each top to bottom.
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) FillIfDark(sweeps[0], width, height, x, y);
  if (progress) progress(0.25f);
  // Columns left to right, each bottom to top, row 0 left out.
  if (height >= 2)
    for (int x = 0; x < width; ++x)
      for (int y = height - 1; y >= 1; --y) FillIfDark(sweeps[1], width, height, x, y);
  if (progress) progress(0.5f);
  // Rows top to bottom, each right to left, column 0 left out.
  if (width >= 2)
    for (int y = 0; y < height; ++y)
      for (int x = width - 1; x >= 1; --x) FillIfDark(sweeps[2], width, height, x, y);
  if (progress) progress(0.75f);
  // Rows bottom to top, each right to left, row 0 and column 0 left out.
  if (width >= 2 && height >= 2)
    for (int y = height - 1; y >= 1; --y)
      for (int x = width - 1; x >= 1; --x) FillIfDark(sweeps[3], width, height, x, y);
  if (progress) progress(0.95f);
  const size_t texels = (size_t)width * (size_t)height;
  for (size_t i = 0; i < texels; ++i) {
    unsigned char* p = pixels + 4 * i;
    if (darkfill_kernel::Sum(p) > DARK_TEXEL_MAX) continue;
    for (int c = 0; c < 3; ++c)
      p[c] = (unsigned char)compose(sweeps[0][4 * i + c], sweeps[1][4 * i + c], sweeps[2][4 * i + c],
                                    sweeps[3][4 * i + c]);
  }
  for (unsigned char* s : sweeps) free(s);
  return true;
}
