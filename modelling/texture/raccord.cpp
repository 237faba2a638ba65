// Seamless margins, image equality and brightness as alpha over pixel arrays.
#include "modelling/texture/raccord.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), memcmp()

#include <vector>  // Required for: std::vector

namespace raccord_kernel {

// Weight 255 at the outer edge of a margin, fading to 0 at its inner edge; a
// one-texel margin is all edge.
int RampWeight(int i, int margin) { return margin > 1 ? (margin - 1 - i) * 255 / (margin - 1) : 255; }

int CappedMargin(float k, int side) {
  const int half = side / 2;
  // Past 6,000 texels the divisor is no longer positive: the margin is as wide as it may be.
  if (!(k > 0.0f)) return half;
  const float m = (float)side * k;
  if (!(m < (float)half)) return half;
  return (int)m;
}

}  // namespace raccord_kernel

void RaccordMargins(int width, int height, int* mx, int* my) {
  const float k = 1.0f / (6.0f - 0.001f * (float)width);
  const int x = width > 0 ? raccord_kernel::CappedMargin(k, width) : 0;
  const int y = height > 0 ? raccord_kernel::CappedMargin(k, height) : 0;
  if (mx) *mx = x;
  if (my) *my = y;
}

bool RaccordPixels(unsigned char* pixels, int width, int height, int channels) {
  using raccord_kernel::RampWeight;
  if (!pixels || width < 1 || height < 1 || channels < 1 || channels > 4) return false;
  const size_t row = (size_t)width * channels;
  const size_t bytes = row * (size_t)height;
  unsigned char* source = (unsigned char*)malloc(bytes);
  if (!source) return false;
  memcpy(source, pixels, bytes);
  int mx = 0, my = 0;
  RaccordMargins(width, height, &mx, &my);
  // The weights depend on the row alone (vertical) or the column alone
  // (horizontal); a texel outside both margins keeps weight 0.
  std::vector<int> vWeight((size_t)height, 0), mirrorRow((size_t)height, 0);
  std::vector<int> hWeight((size_t)width, 0), mirrorCol((size_t)width, 0);
  for (int i = 0; i < my; ++i) {
    vWeight[(size_t)i] = RampWeight(i, my);
    mirrorRow[(size_t)i] = height - 1 - i;
    mirrorRow[(size_t)(height - 1 - i)] = i;
  }
  for (int i = 0; i < mx; ++i) {
    hWeight[(size_t)i] = RampWeight(i, mx);
    mirrorCol[(size_t)i] = width - 1 - i;
    mirrorCol[(size_t)(width - 1 - i)] = i;
  }
  // First pass: vertical blend, then horizontal against the original right edge.
  for (int i = 0; i < height; ++i) {
    const int wv = vWeight[(size_t)i];
    const unsigned char* p = source + (size_t)i * row;
    const unsigned char* a = source + (size_t)mirrorRow[(size_t)i] * row;
    unsigned char* t = pixels + (size_t)i * row;
    for (int j = 0; j < width; ++j) {
      const int wh = hWeight[(size_t)j];
      const size_t at = (size_t)j * channels, mirror = (size_t)mirrorCol[(size_t)j] * channels;
      for (int c = 0; c < channels; ++c) {
        const int pv = p[at + c];
        const int v = pv + (a[at + c] - pv) * wv / 255;
        const int b = p[mirror + c];
        t[at + c] = (unsigned char)(v + (b - v) * wh / 255);
      }
    }
  }
  memcpy(source, pixels, bytes);
  // Second pass: the horizontal blend again, against the first pass's right edge.
  for (int i = 0; i < height; ++i) {
    const unsigned char* s = source + (size_t)i * row;
    unsigned char* t = pixels + (size_t)i * row;
    for (int j = 0; j < mx; ++j) {
      const int wh = hWeight[(size_t)j];
      const size_t at = (size_t)j * channels, mirror = (size_t)mirrorCol[(size_t)j] * channels;
      for (int c = 0; c < channels; ++c) {
        const int sv = s[at + c];
        t[at + c] = (unsigned char)(sv + (s[mirror + c] - sv) * wh / 255);
      }
    }
  }
  free(source);
  return true;
}

bool CmpTex(const unsigned char* a, int aw, int ah, const unsigned char* b, int bw, int bh) {
  if (aw != bw || ah != bh) return false;
  if (aw <= 0 || ah <= 0) return true;
  if (!a || !b) return false;
  return memcmp(a, b, (size_t)aw * (size_t)ah * 4) == 0;
}

void PasteAlphaPixels(unsigned char* target, int width, int height, const unsigned char* source, int sourceWidth,
                      int sourceHeight) {
  if (!target || !source || width < 1 || height < 1 || sourceWidth < 1 || sourceHeight < 1) return;
  std::vector<size_t> column((size_t)width);
  for (int j = 0; j < width; ++j) column[(size_t)j] = (size_t)((long long)(sourceWidth - 1) * j / width);
  for (int i = 0; i < height; ++i) {
    const size_t r = (size_t)((long long)(sourceHeight - 1) * i / height);
    const unsigned char* s = source + r * (size_t)sourceWidth * 4;
    unsigned char* t = target + (size_t)i * (size_t)width * 4;
    for (int j = 0; j < width; ++j) {
      const unsigned char* p = s + column[(size_t)j] * 4;
      t[4 * (size_t)j + 3] = (unsigned char)((3 * p[0] + 6 * p[1] + p[2]) / 10);
    }
  }
}
