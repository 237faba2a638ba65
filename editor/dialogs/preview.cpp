// The dialogs' previews: the scene thumbnail's blur for the load window, and
// the picture fitted into a square over a background or a checkerboard.
#include "editor/dialogs/preview.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memset()

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>  // Required for: the checkerboard blend, four channels at once
#endif

#include "platform/duzod/startup.h"  // Required for: DARK_MODE

namespace {

enum { PREVIEW_SIDE_MAX = 2048, BLUR_RADIUS = 5 };

bool SideOk(int n) { return n >= 1 && n <= PREVIEW_SIDE_MAX; }

// One blur sample at the target's (X, Y), which may lie up to the radius
// outside the target: a source pixel near the edges, else the bilinear blend
// of four, each row's blend cut to a whole value. Rows just above the source's
// top are extrapolated from its first two (r is cut toward zero), so a sample
// may fall below 0 or above 255 there.
inline void BlurSample(const unsigned char* s, int sw, int sh, float ax, float ay, int X, int Y, float out[3]) {
  const float sy = (float)Y * ay, sx = (float)X * ax;
  const int r = (int)sy;
  const int lastColumn = sw - 1, lastRow = sh - 1;
  if (r < 0 || r >= lastRow) {
    const int row = r < 0 ? 0 : lastRow;
    const int column = sx < 0 ? 0 : (sx >= (float)lastColumn ? lastColumn : (int)sx);
    const unsigned char* p = s + ((size_t)row * (size_t)sw + (size_t)column) * 4;
    for (int k = 0; k < 3; k++) out[k] = p[k];
    return;
  }
  if (sx < 0 || sx >= (float)lastColumn) {
    const int column = sx < 0 ? 0 : lastColumn;
    const unsigned char* p = s + ((size_t)r * (size_t)sw + (size_t)column) * 4;
    for (int k = 0; k < 3; k++) out[k] = p[k];
    return;
  }
  const int c = (int)sx;
  const float fx = sx - (float)c, fy = sy - (float)r;
  const unsigned char* p0 = s + ((size_t)r * (size_t)sw + (size_t)c) * 4;
  const unsigned char* p1 = p0 + (size_t)sw * 4;
  for (int k = 0; k < 3; k++) {
    const int top = (int)((float)p0[k] + (float)(p0[k + 4] - p0[k]) * fx);
    const int bottom = (int)((float)p1[k] + (float)(p1[k + 4] - p1[k]) * fx);
    out[k] = (float)top + (float)(bottom - top) * fy;
  }
}

// A channel's sum of 121 samples as a mean, kept within a byte.
inline unsigned char BlurMean(int sum) {
  const int v = (int)((float)sum * 0.008264462f);
  return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// trunc((v - k) * (a / 255) + k) for the checkerboard's two greys, every
// value and alpha: the same single-precision steps, looked up.
struct Checker {
  unsigned char value[2][256][256];  // [grey 100 or 170][alpha][value]
  Checker() {
    const int greys[2] = {100, 170};
    for (int g = 0; g < 2; g++)
      for (int a = 0; a < 256; a++)
        for (int v = 0; v < 256; v++) {
          const float k = (float)greys[g];
          value[g][a][v] = (unsigned char)(int)(((float)v - k) * ((float)a * (1.0f / 255.0f)) + k);
        }
  }
};

const Checker& CheckerTable() {
  static const Checker* table = new Checker();
  return *table;
}

}  // namespace

void CalcFlou(const unsigned char* source, int sw, int sh, unsigned char* target, int W, int H) {
  if (!source || !target || !SideOk(W) || !SideOk(H) || sw < 1 || sh < 1 || !ImageBytes(sw, sh, 4)) return;
  const float ax = (float)(sw - 2) / (float)W, ay = (float)(sh - 2) / (float)H;
  // Each sample depends on its own place alone, and while no sample is
  // negative, cutting the running sum after each addition is adding the
  // samples' whole parts: the 121 of a pixel are an 11 x 11 box over one grid
  // of whole samples, summed by columns, then by rows. Target rows whose box
  // meets a negative sample take the running sum one sample after the other.
  const int R = BLUR_RADIUS, D = 2 * R + 1, GW = W + 2 * R, GH = H + 2 * R;
  std::vector<int> grid((size_t)GW * (size_t)GH * 3);
  std::vector<unsigned char> negative((size_t)GH, 0);
  for (int gy = 0; gy < GH; gy++)
    for (int gx = 0; gx < GW; gx++) {
      float v[3];
      BlurSample(source, sw, sh, ax, ay, gx - R, gy - R, v);
      int* g = &grid[((size_t)gy * (size_t)GW + (size_t)gx) * 3];
      for (int k = 0; k < 3; k++) {
        if (v[k] < 0) negative[(size_t)gy] = 1;
        g[k] = (int)v[k];
      }
    }
  auto at = [&](int gy, int gx, int k) { return grid[((size_t)gy * (size_t)GW + (size_t)gx) * 3 + (size_t)k]; };
  std::vector<int> column((size_t)GW * 3, 0);
  for (int gx = 0; gx < GW; gx++)
    for (int k = 0; k < 3; k++)
      for (int i = 0; i < D; i++) column[(size_t)gx * 3 + (size_t)k] += at(i, gx, k);
  for (int y = 0; y < H; y++) {
    if (y > 0)
      for (int gx = 0; gx < GW; gx++)
        for (int k = 0; k < 3; k++) column[(size_t)gx * 3 + (size_t)k] += at(y + D - 1, gx, k) - at(y - 1, gx, k);
    unsigned char* out = target + (size_t)y * (size_t)W * 4;
    bool literal = false;
    for (int i = 0; i < D && !literal; i++) literal = negative[(size_t)(y + i)] != 0;
    if (literal) {
      for (int x = 0; x < W; x++) {
        int sum[3] = {0, 0, 0};
        for (int i = -R; i <= R; i++)
          for (int j = -R; j <= R; j++) {
            float v[3];
            BlurSample(source, sw, sh, ax, ay, x + j, y + i, v);
            for (int k = 0; k < 3; k++) sum[k] = (int)((double)sum[k] + (double)v[k]);
          }
        for (int k = 0; k < 3; k++) out[4 * x + k] = BlurMean(sum[k]);
        out[4 * x + 3] = 255;
      }
      continue;
    }
    int sum[3] = {0, 0, 0};
    for (int j = 0; j < D; j++)
      for (int k = 0; k < 3; k++) sum[k] += column[(size_t)j * 3 + (size_t)k];
    for (int x = 0; x < W; x++) {
      if (x > 0)
        for (int k = 0; k < 3; k++)
          sum[k] += column[(size_t)(x + D - 1) * 3 + (size_t)k] - column[(size_t)(x - 1) * 3 + (size_t)k];
      for (int k = 0; k < 3; k++) out[4 * x + k] = BlurMean(sum[k]);
      out[4 * x + 3] = 255;
    }
  }
}

unsigned char* DrawImageVisionnage(const IMAGE_DATAS* image, int W, int H, int background) {
  if (!image || !image->data || !SideOk(W) || !SideOk(H) || image->width < 1 || image->height < 1) return nullptr;
  const int Wi = image->width, Hi = image->height;
  const bool grey = image->grayscale != 0;
  if (!ImageBytes(Wi, Hi, grey ? 1 : 4)) return nullptr;
  // Every pixel is written below (background, picture or checkerboard).
  unsigned char* out = (unsigned char*)malloc((size_t)W * (size_t)H * 4);
  if (!out) return nullptr;
  const int c = DARK_MODE == 1 ? 0x1F1F1F : background;
  const unsigned char back[4] = {(unsigned char)(c & 255), (unsigned char)((c >> 8) & 255),
                                 (unsigned char)((c >> 16) & 255), 255};
  // The source column of each target column (-1: background), and the source
  // row of each target row (-1: background).
  std::vector<int> columns((size_t)W), rows((size_t)H);
  if (Hi >= Wi) {
    const float s = (float)(Hi - 1) / (float)H;
    const int ox = (int)(((float)Wi - (float)W * s) / 2.0f);
    for (int x = 0; x < W; x++) {
      const float v = (float)x * s + (float)ox;
      columns[(size_t)x] = v > -1.0f && v < (float)Wi ? (int)v : -1;
    }
    for (int y = 0; y < H; y++) rows[(size_t)y] = (int)((long long)(Hi - 1) * y / H);
  } else {
    const float s = (float)(Wi - 1) / (float)W;
    const int oy = (int)(((float)Hi - (float)H * s) / 2.0f);
    for (int y = 0; y < H; y++) {
      const float v = (float)y * s + (float)oy;
      rows[(size_t)y] = v > -1.0f && v < (float)Hi ? (int)v : -1;
    }
    for (int x = 0; x < W; x++) columns[(size_t)x] = (int)((long long)x * (Wi - 1) / W);
  }
  const int* column = columns.data();
  const bool alpha = !grey && image->alpha != 0;
  const Checker* checker = alpha ? &CheckerTable() : nullptr;
  for (int y = 0; y < H; y++) {
    unsigned char* o = out + (size_t)y * (size_t)W * 4;
    const int row = rows[(size_t)y];
    if (row < 0) {
      for (int x = 0; x < W; x++) memcpy(o + 4 * x, back, 4);
      continue;
    }
    if (grey) {
      const unsigned char* src = image->data + (size_t)row * (size_t)Wi;
      for (int x = 0; x < W; x++) {
        if (column[x] < 0) {
          memcpy(o + 4 * x, back, 4);
          continue;
        }
        o[4 * x] = o[4 * x + 1] = o[4 * x + 2] = src[column[x]];
        o[4 * x + 3] = 255;
      }
      continue;
    }
    const unsigned char* src = image->data + (size_t)row * (size_t)Wi * 4;
    if (!checker) {
      for (int x = 0; x < W; x++) memcpy(o + 4 * x, column[x] < 0 ? back : src + (size_t)column[x] * 4, 4);
      continue;
    }
    // The next row's pixels are fetched while this one is made: a large
    // picture's rows lie far apart.
    const int next = y + 1 < H ? rows[(size_t)y + 1] : -1;
    const unsigned char* ahead = next >= 0 ? image->data + (size_t)next * (size_t)Wi * 4 : nullptr;
    // Runs of 8 columns share a square of the checkerboard.
    for (int x0 = 0; x0 < W; x0 += 8) {
      if (ahead)
        for (int x = x0; x < x0 + 8 && x < W; x += 2)
          if (column[x] >= 0) __builtin_prefetch(ahead + (size_t)column[x] * 4);
      const int odd = ((x0 >> 3) + (y >> 3)) & 1;
      const int x1 = x0 + 8 < W ? x0 + 8 : W;
      int x = x0;
#if defined(__SSE2__)
      // Four pixels at a time, the same single-precision steps as below,
      // lane by lane.
      const __m128 k = _mm_set1_ps(odd ? 170.0f : 100.0f);
      const __m128 inverse = _mm_set1_ps(1.0f / 255.0f);
      const __m128i byte = _mm_set1_epi32(255);
      for (; x + 4 <= x1 && column[x] >= 0 && column[x + 3] >= 0; x += 4) {
        int w[4];
        for (int i = 0; i < 4; i++) memcpy(&w[i], src + (size_t)column[x + i] * 4, 4);
        const __m128i words = _mm_set_epi32(w[3], w[2], w[1], w[0]);
        const __m128i a = _mm_srli_epi32(words, 24);
        const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(a), inverse);
        __m128i result = _mm_slli_epi32(a, 24);
        for (int shift = 0; shift < 24; shift += 8) {
          const __m128 v = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(words, shift), byte));
          const __m128i blended = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(v, k), f), k));
          result = _mm_or_si128(result, _mm_slli_epi32(blended, shift));
        }
        _mm_storeu_si128((__m128i*)(o + 4 * x), result);
      }
#endif
      const auto& plane = checker->value[odd];
      for (; x < x1; x++) {
        if (column[x] < 0) {
          memcpy(o + 4 * x, back, 4);
          continue;
        }
        const unsigned char* p = src + (size_t)column[x] * 4;
        const auto& table = plane[p[3]];
        o[4 * x] = table[p[0]];
        o[4 * x + 1] = table[p[1]];
        o[4 * x + 2] = table[p[2]];
        o[4 * x + 3] = p[3];
      }
    }
  }
  return out;
}

bool ALPHARESAMPLEIMG(IMAGE_DATAS* image) {
  unsigned char* preview = DrawImageVisionnage(image, 512, 512, 0xC8C8C8);
  if (!preview) return false;
  free(image->data);
  image->data = preview;
  image->grayscale = 0;
  return true;
}
