// Height-map filters: kernel smoothing with weights renormalised at the
// borders, float fields to bytes, and float field halving.
#include "modelling/texture/bumpsmooth.h"

#include <math.h>    // Required for: truncf()
#include <stdint.h>  // Required for: uint16_t, int64_t
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

const int BUMP_BIG_KERNEL[49] = {
    1, 1, 2, 2, 2, 1, 1,  //
    1, 2, 3, 4, 3, 2, 1,  //
    2, 3, 5, 8, 5, 3, 2,  //
    2, 4, 8, 9, 8, 4, 2,  //
    2, 3, 5, 8, 5, 3, 2,  //
    1, 2, 3, 4, 3, 2, 1,  //
    1, 1, 2, 2, 2, 1, 1,  //
};

namespace bumpsmooth_detail {

const int kSmallKernel[9] = {1, 2, 1, 2, 8, 2, 1, 2, 1};

const int* const kBigKernel = BUMP_BIG_KERNEL;

// One pixel near a border: the kernel positions outside the image leave both
// the sum and the weight.
unsigned char BorderPixel(const unsigned char* src, int w, int h, int x, int y, const int* kernel, int r) {
  const int side = 2 * r + 1;
  int sum = 0, weight = 0;
  for (int dy = -r; dy <= r; ++dy) {
    const int yy = y + dy;
    if (yy < 0 || yy >= h) continue;
    const unsigned char* row = src + (size_t)yy * w;
    const int* k = kernel + (dy + r) * side + r;
    for (int dx = -r; dx <= r; ++dx) {
      const int xx = x + dx;
      if (xx < 0 || xx >= w) continue;
      sum += k[dx] * row[xx];
      weight += k[dx];
    }
  }
  return (unsigned char)(sum / weight);
}

// Every pixel within r of a border of row y (the whole row when y is).
void BorderRow(const unsigned char* src, unsigned char* dst, int w, int h, int y, const int* kernel, int r) {
  unsigned char* out = dst + (size_t)y * w;
  if (y < r || y >= h - r || w <= 2 * r) {
    for (int x = 0; x < w; ++x) out[x] = BorderPixel(src, w, h, x, y, kernel, r);
    return;
  }
  for (int x = 0; x < r; ++x) out[x] = BorderPixel(src, w, h, x, y, kernel, r);
  for (int x = w - r; x < w; ++x) out[x] = BorderPixel(src, w, h, x, y, kernel, r);
}

// Both kernels are symmetric about their middle row and column: the rows at
// +d and -d are summed first, then each column offset's vertical mix is made
// once for the row and paired with its mirror. The largest sum, 145 x 255,
// fits 16 bits.
void SmallInteriorRow(const unsigned char* src, unsigned char* dst, int w, int y, uint16_t* scratch) {
  const unsigned char* a = src + (size_t)(y - 1) * w;
  const unsigned char* b = a + w;
  const unsigned char* c = b + w;
  uint16_t* c0 = scratch;
  uint16_t* c1 = scratch + w;
  for (int x = 0; x < w; ++x) {
    const uint16_t s1 = (uint16_t)(a[x] + c[x]), s0 = b[x];
    c0[x] = (uint16_t)(2 * s1 + 8 * s0);
    c1[x] = (uint16_t)(s1 + 2 * s0);
  }
  unsigned char* out = dst + (size_t)y * w;
  for (int x = 1; x < w - 1; ++x) {
    const uint16_t sum = (uint16_t)(c0[x] + c1[x - 1] + c1[x + 1]);
    out[x] = (unsigned char)(sum / 20u);
  }
}

void BigInteriorRow(const unsigned char* src, unsigned char* dst, int w, int y, uint16_t* scratch) {
  const unsigned char* r[7];
  for (int k = 0; k < 7; ++k) r[k] = src + (size_t)(y - 3 + k) * w;
  uint16_t* c0 = scratch;
  uint16_t* c1 = scratch + w;
  uint16_t* c2 = scratch + 2 * w;
  uint16_t* c3 = scratch + 3 * w;
  for (int x = 0; x < w; ++x) {
    const uint16_t s3 = (uint16_t)(r[0][x] + r[6][x]);
    const uint16_t s2 = (uint16_t)(r[1][x] + r[5][x]);
    const uint16_t s1 = (uint16_t)(r[2][x] + r[4][x]);
    const uint16_t s0 = r[3][x];
    c0[x] = (uint16_t)(2 * s3 + 4 * s2 + 8 * s1 + 9 * s0);
    c1[x] = (uint16_t)(2 * s3 + 3 * s2 + 5 * s1 + 8 * s0);
    c2[x] = (uint16_t)(s3 + 2 * s2 + 3 * s1 + 4 * s0);
    c3[x] = (uint16_t)(s3 + s2 + 2 * s1 + 2 * s0);
  }
  unsigned char* out = dst + (size_t)y * w;
  for (int x = 3; x < w - 3; ++x) {
    const uint16_t sum =
        (uint16_t)(c0[x] + c1[x - 1] + c1[x + 1] + c2[x - 2] + c2[x + 2] + c3[x - 3] + c3[x + 3]);
    out[x] = (unsigned char)(sum / 145u);
  }
}

typedef void (*InteriorRowFunction)(const unsigned char*, unsigned char*, int, int, uint16_t*);

bool SmoothHeights(unsigned char* heights, int w, int h, const int* kernel, int r, int scratchRows,
                   InteriorRowFunction interior) {
  if (!heights || w < 1 || h < 1) return false;
  const size_t n = (size_t)w * (size_t)h;
  unsigned char* src = (unsigned char*)malloc(n);
  uint16_t* scratch = (uint16_t*)malloc((size_t)scratchRows * w * sizeof(uint16_t));
  if (!src || !scratch) {
    free(src);
    free(scratch);
    return false;
  }
  memcpy(src, heights, n);
  for (int y = 0; y < h; ++y) {
    if (y >= r && y < h - r && w > 2 * r) interior(src, heights, w, y, scratch);
    BorderRow(src, heights, w, h, y, kernel, r);
  }
  free(scratch);
  free(src);
  return true;
}

}  // namespace bumpsmooth_detail

bool BumpMapSmooth(unsigned char* heights, int width, int height) {
  using namespace bumpsmooth_detail;
  return SmoothHeights(heights, width, height, kSmallKernel, 1, 2, SmallInteriorRow);
}

bool BumpMapBigSmooth(unsigned char* heights, int width, int height) {
  using namespace bumpsmooth_detail;
  return SmoothHeights(heights, width, height, kBigKernel, 3, 4, BigInteriorRow);
}

unsigned char* CalcBump(const float* values, int width, int height, float lo, float hi) {
  if (!values || width < 1 || height < 1) return nullptr;
  const size_t n = (size_t)width * (size_t)height;
  unsigned char* out = (unsigned char*)malloc(n);
  if (!out) return nullptr;
  const bool range = hi > lo;
  const float scale = range ? 1.0f / (hi - lo) : 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const float v = values[i];
    float t = 0.0f;
    if (!range || !(v > lo)) {
      t = 0.0f;  // also a value that is not a number
    } else if (v >= hi) {
      t = 255.0f;  // x (1 / x) may round just below 1
    } else {
      t = ((v - lo) * 255.0f) * scale;
      if (!(t >= 0.0f)) t = 0.0f;
      if (t > 255.0f) t = 255.0f;
    }
    out[i] = (unsigned char)(int)t;
  }
  return out;
}

float* RescaleImageFloat(int width, int height, float* values) {
  if (!values || width < 2 || height < 2) {
    free(values);
    return nullptr;
  }
  const int ow = width / 2, oh = height / 2;
  float* out = (float*)malloc((size_t)ow * (size_t)oh * sizeof(float));
  if (!out) {
    free(values);
    return nullptr;
  }
  for (int i = 0; i < oh; ++i) {
    const int f = oh > 1 ? (int)((int64_t)(height - 1) * i / (oh - 1)) : 0;
    const float* row = values + (size_t)f * width;
    float* dst = out + (size_t)i * ow;
    for (int j = 0; j < ow; ++j) {
      const int g = ow > 1 ? (int)((int64_t)(width - 1) * j / (ow - 1)) : 0;
      const int g1 = g < width - 1 ? g + 1 : g;
      if (f < height - 1) {
        const float* next = row + width;
        dst[j] = truncf((row[g] + next[g] + row[g1] + next[g1]) * 0.25f);
      } else {
        dst[j] = truncf((2.0f * row[g1] + 2.0f * row[g]) * 0.25f);
      }
    }
  }
  free(values);
  return out;
}
