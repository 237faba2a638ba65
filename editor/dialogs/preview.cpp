// The dialogs' previews: the scene thumbnail's blur for the load window, and
// the picture fitted into a square over a background or a checkerboard.
#include "editor/dialogs/preview.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>  // Required for: the checkerboard blend, four channels at once
#endif

#include "platform/duzod/startup.h"  // Required for: DARK_MODE
#include "render/imagefiles.h"  // Required for: FileExtension()

namespace {

enum { PREVIEW_SIDE_MAX = 2048, BLUR_RADIUS = 5 };

bool SideOk(int n) { return n >= 1 && n <= PREVIEW_SIDE_MAX; }

// The blur's samples, one row of the target's places (X from -5 to W + 4) at
// a time: near the source's edges a source pixel, else the bilinear blend of
// four, each row's blend cut to a whole value. Rows just above the source's
// top are extrapolated from its first two (the row is cut toward zero), so a
// sample may fall below 0 or above 255 there.
class BlurSampler {
 public:
  BlurSampler(const unsigned char* source, int sw, int sh, int W, int H, int R)
      : s_(source), sw_(sw), sh_(sh), ay_((float)(sh - 2) / (float)H), GW_(W + 2 * R) {
    const float ax = (float)(sw - 2) / (float)W;
    const int last = sw - 1;
    column_.resize((size_t)GW_);
    edge_.resize((size_t)GW_);
    fx_.resize((size_t)GW_);
    for (int gx = 0; gx < GW_; gx++) {
      const float sx = (float)(gx - R) * ax;
      const bool edge = sx < 0 || sx >= (float)last;
      column_[(size_t)gx] = sx < 0 ? 0 : (sx >= (float)last ? last : (int)sx);
      edge_[(size_t)gx] = edge;
      fx_[(size_t)gx] = edge ? 0 : sx - (float)(int)sx;
    }
    for (int i = 0; i < 2; i++) blended_[i].resize((size_t)GW_ * 3);
  }
  // The samples of target row Y, three floats a place.
  void Row(int Y, float* out) {
    const float sy = (float)Y * ay_;
    const int r = (int)sy;
    if (r < 0 || r >= sh_ - 1) {
      const unsigned char* row = Pixel(r < 0 ? 0 : sh_ - 1, 0);
      for (int gx = 0; gx < GW_; gx++)
        for (int k = 0; k < 3; k++) out[3 * gx + k] = row[(size_t)column_[(size_t)gx] * 4 + (size_t)k];
      return;
    }
    const float fy = sy - (float)r;
    const int* top = Blended(r);
    const int* bottom = Blended(r + 1);
    const unsigned char* row = Pixel(r, 0);
    for (int gx = 0; gx < GW_; gx++) {
      if (edge_[(size_t)gx]) {
        for (int k = 0; k < 3; k++) out[3 * gx + k] = row[(size_t)column_[(size_t)gx] * 4 + (size_t)k];
        continue;
      }
      for (int k = 0; k < 3; k++) {
        const int t = top[3 * gx + k], b = bottom[3 * gx + k];
        out[3 * gx + k] = (float)t + (float)(b - t) * fy;
      }
    }
  }

 private:
  const unsigned char* Pixel(int row, int column) const {
    return s_ + ((size_t)row * (size_t)sw_ + (size_t)column) * 4;
  }
  // Source row r blended across at every inner place, kept for the next rows.
  const int* Blended(int r) {
    for (int i = 0; i < 2; i++)
      if (blendedRow_[i] == r) return blended_[i].data();
    const int i = blendedRow_[0] < blendedRow_[1] ? 0 : 1;
    blendedRow_[i] = r;
    int* b = blended_[i].data();
    for (int gx = 0; gx < GW_; gx++) {
      if (edge_[(size_t)gx]) continue;
      const unsigned char* p = Pixel(r, column_[(size_t)gx]);
      const float fx = fx_[(size_t)gx];
      for (int k = 0; k < 3; k++) b[3 * gx + k] = (int)((float)p[k] + (float)(p[k + 4] - p[k]) * fx);
    }
    return b;
  }

  const unsigned char* s_;
  int sw_, sh_;
  float ay_;
  int GW_;
  std::vector<int> column_;
  std::vector<unsigned char> edge_;
  std::vector<float> fx_;
  std::vector<int> blended_[2];
  int blendedRow_[2] = {-1, -1};
};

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
  // Each sample depends on its own place alone, and while no sample is
  // negative, cutting the running sum after each addition is adding the
  // samples' whole parts: the 121 of a pixel are an 11 x 11 box over one grid
  // of whole samples, summed by columns, then by rows. Target rows whose box
  // meets a negative sample take the running sum one sample after the other.
  // The grid's last 11 rows are kept, row y + i in slot (y + i) % 11.
  const int R = BLUR_RADIUS, D = 2 * R + 1, GW = W + 2 * R;
  const size_t stride = (size_t)GW * 3;
  std::vector<float> samples(stride * (size_t)D);
  std::vector<int> whole(stride * (size_t)D);
  unsigned char negative[2 * BLUR_RADIUS + 1] = {};
  BlurSampler sampler(source, sw, sh, W, H, R);
  std::vector<int> column(stride, 0);
  std::vector<int> across;  // rows' sums over 11 places, for the rows taken one by one
  auto take = [&](int gy) {
    const size_t slot = (size_t)(gy % D);
    float* f = &samples[stride * slot];
    int* g = &whole[stride * slot];
    sampler.Row(gy - R, f);
    negative[slot] = 0;
    for (size_t i = 0; i < stride; i++) {
      if (f[i] < 0) negative[slot] = 1;
      g[i] = (int)f[i];
      column[i] += g[i];
    }
  };
  for (int gy = 0; gy < D; gy++) take(gy);
  for (int y = 0; y < H; y++) {
    if (y > 0) {
      // Row y - 1 leaves the box and row y + 10 takes its slot.
      const int* gone = &whole[stride * (size_t)((y - 1) % D)];
      for (size_t k = 0; k < stride; k++) column[k] -= gone[k];
      take(y + D - 1);
    }
    unsigned char* out = target + (size_t)y * (size_t)W * 4;
    bool literal = false;
    for (int i = 0; i < D && !literal; i++) literal = negative[i] != 0;
    if (literal && across.empty()) across.resize((size_t)W * 3 * (size_t)D);
    if (literal) {
      // A row without negative samples, met while the sum is not negative,
      // adds its whole parts: the row's sums over 11 places stand for them.
      for (int i = 0; i < D; i++) {
        const size_t slot = (size_t)((y + i) % D);
        if (negative[slot]) continue;
        const int* g = &whole[stride * slot];
        int* h = &across[(size_t)W * 3 * slot];
        for (int k = 0; k < 3; k++) {
          int run = 0;
          for (int j = 0; j < D; j++) run += g[3 * j + k];
          h[k] = run;
          for (int x = 1; x < W; x++) {
            run += g[3 * (x + D - 1) + k] - g[3 * (x - 1) + k];
            h[3 * x + k] = run;
          }
        }
      }
      for (int x = 0; x < W; x++) {
        for (int k = 0; k < 3; k++) {
          int sum = 0;
          for (int i = 0; i < D; i++) {
            const size_t slot = (size_t)((y + i) % D);
            if (!negative[slot] && sum >= 0) {
              sum += across[(size_t)W * 3 * slot + (size_t)x * 3 + (size_t)k];
              continue;
            }
            const float* f = &samples[stride * slot + (size_t)x * 3 + (size_t)k];
            for (int j = 0; j < D; j++) sum = (int)((double)sum + (double)f[3 * j]);
          }
          out[4 * x + k] = BlurMean(sum);
        }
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

bool RefusedPng(const char* path, const IMAGE_DATAS* image) {
  if (!image || !image->data || !FileExtension(path, "PNG") || image->grayscale || image->width != 16 ||
      image->height != 16)
    return false;
  for (int i = 0; i < 16 * 16 * 4; i++)
    if (image->data[i]) return false;
  return true;
}
