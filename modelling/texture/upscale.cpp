// The resamplers and the pattern upscalers over grey and RGBA pixel arrays.
#include "modelling/texture/upscale.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: powf()
#include <stdlib.h>  // Required for: malloc(), free(), rand(), abs(), llabs()
#include <string.h>  // Required for: memcpy(), memset()

#if defined(__SSE2__)
#include <emmintrin.h>  // Required for: the eight-wide 16-bit pattern errors
#endif

#include "image/imagedata.h"  // Required for: ImageBytes()

const signed char carsptr[CARSPTR_PATTERNS * CARSPTR_VALUES] = {
#include "modelling/texture/carsptr.inc"
};

namespace upscale_kernel {

unsigned char* NewImage(long long w, long long h, int channels) {
  const size_t bytes = ImageBytes(w, h, channels);
  return bytes ? (unsigned char*)malloc(bytes) : nullptr;
}

inline unsigned char Saturate(int v) { return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v); }

inline int Wrap(int v, int n) {
  const int m = v % n;
  return m < 0 ? m + n : m;
}

template <int C>
unsigned char* Up(const unsigned char* src, int w, int h) {
  if (!src || w < 1 || h < 1) return nullptr;
  unsigned char* out = NewImage(2LL * w, 2LL * h, C);
  if (!out) return nullptr;
  const size_t ow = (size_t)w * 2;
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = src + (size_t)y * w * C;
    const unsigned char* below = src + (size_t)((y + 1) % h) * w * C;
    unsigned char* o0 = out + (size_t)(2 * y) * ow * C;
    unsigned char* o1 = o0 + ow * C;
    for (int x = 0; x < w; ++x) {
      const int xr = x + 1 < w ? x + 1 : 0;
      for (int c = 0; c < C; ++c) {
        const int p = row[x * C + c], r = row[xr * C + c], b = below[x * C + c], d = below[xr * C + c];
        o0[(2 * x) * C + c] = (unsigned char)p;
        o0[(2 * x + 1) * C + c] = (unsigned char)((p + r) >> 1);
        o1[(2 * x) * C + c] = (unsigned char)((p + b) >> 1);
        o1[(2 * x + 1) * C + c] = (unsigned char)((p + r + b + d) >> 2);
      }
    }
  }
  return out;
}

// The pattern pairs' offsets (2 P[k1] + P[k2]) / 12, laid out for the search:
// groups of eight pairs (pair p = 25 k1 + k2), value n of a group's pairs
// side by side. The last group is padded with pairs of zero offsets.
enum { PAIRS = CARSPTR_PATTERNS * CARSPTR_PATTERNS, LANES = 8, GROUPS = (PAIRS + LANES - 1) / LANES };
struct PairTable {
  alignas(16) short Offsets[GROUPS][CARSPTR_VALUES][LANES];
  PairTable() {
    memset(Offsets, 0, sizeof Offsets);
    for (int p = 0; p < PAIRS; ++p) {
      const signed char* a = carsptr + (p / CARSPTR_PATTERNS) * CARSPTR_VALUES;
      const signed char* b = carsptr + (p % CARSPTR_PATTERNS) * CARSPTR_VALUES;
      for (int n = 0; n < CARSPTR_VALUES; ++n) Offsets[p / LANES][n][p % LANES] = (short)((2 * a[n] + b[n]) / 12);
    }
  }
};

const PairTable& Pairs() {
  static const PairTable table;
  return table;
}

// errors[p] = sum over n of |offset_p[n] - d[n]| for every pair p. Each term is
// at most 32 + 255 and 81 of them stay below 32768.
void PairErrors(const short* d, int* errors) {
  const PairTable& t = Pairs();
  for (int g = 0; g < GROUPS; ++g) {
    short acc[LANES];
#if defined(__SSE2__)
    __m128i sum = _mm_setzero_si128();
    for (int n = 0; n < CARSPTR_VALUES; ++n) {
      const __m128i q = _mm_load_si128((const __m128i*)t.Offsets[g][n]);
      const __m128i v = _mm_set1_epi16(d[n]);
      sum = _mm_add_epi16(sum, _mm_max_epi16(_mm_sub_epi16(q, v), _mm_sub_epi16(v, q)));
    }
    _mm_storeu_si128((__m128i*)acc, sum);
#else
    for (int l = 0; l < LANES; ++l) acc[l] = 0;
    for (int n = 0; n < CARSPTR_VALUES; ++n)
      for (int l = 0; l < LANES; ++l) acc[l] = (short)(acc[l] + abs(t.Offsets[g][n][l] - d[n]));
#endif
    for (int l = 0; l < LANES && g * LANES + l < PAIRS; ++l) errors[g * LANES + l] = acc[l];
  }
}

int DefaultRandom(void*) { return rand(); }

}  // namespace upscale_kernel

unsigned char* ResizeDown(const unsigned char* grey, int w, int h) {
  if (!grey || w < 2 || h < 2) return nullptr;
  const int nw = w / 2, nh = h / 2;
  unsigned char* out = upscale_kernel::NewImage(nw, nh, 1);
  if (!out) return nullptr;
  for (int y = 0; y < nh; ++y) {
    const unsigned char* a = grey + (size_t)(2 * y) * w;
    const unsigned char* b = a + w;
    unsigned char* o = out + (size_t)y * nw;
    for (int x = 0; x < nw; ++x) o[x] = (unsigned char)((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
  }
  return out;
}

unsigned char* ResizeDownColor(const unsigned char* rgba, int w, int h) {
  if (!rgba || w < 2 || h < 2) return nullptr;
  const int nw = w / 2, nh = h / 2;
  unsigned char* out = upscale_kernel::NewImage(nw, nh, 4);
  if (!out) return nullptr;
  for (int y = 0; y < nh; ++y) {
    const unsigned char* a = rgba + (size_t)(2 * y) * w * 4;
    const unsigned char* b = a + (size_t)w * 4;
    unsigned char* o = out + (size_t)y * nw * 4;
    for (int x = 0; x < nw * 4; ++x) {
      const int i = (x >> 2) * 8 + (x & 3);
      o[x] = (unsigned char)((2 * a[i] + a[i + 4] + b[i] + b[i + 4]) / 5);
    }
  }
  return out;
}

unsigned char* ResizeUp(const unsigned char* grey, int w, int h) { return upscale_kernel::Up<1>(grey, w, h); }

unsigned char* ResizeUpColor(const unsigned char* rgba, int w, int h) { return upscale_kernel::Up<4>(rgba, w, h); }

int compare(const unsigned char* patch, int k1, int k2, int mean, unsigned char* tmpcmp) {
  if (!patch || !tmpcmp || k1 < 0 || k1 >= CARSPTR_PATTERNS || k2 < 0 || k2 >= CARSPTR_PATTERNS) return -1;
  const signed char* a = carsptr + k1 * CARSPTR_VALUES;
  const signed char* b = carsptr + k2 * CARSPTR_VALUES;
  // In 64 bits: a mean near the ends of an int overflows neither the candidate
  // nor the sum; the error saturates at INT_MAX.
  long long error = 0;
  for (int n = 0; n < CARSPTR_VALUES; ++n) {
    const long long c = (2 * a[n] + b[n]) / 12 + (long long)mean;
    tmpcmp[n] = (unsigned char)(c < 0 ? 0 : c > 255 ? 255 : c);
    error += llabs(c - patch[n]);
  }
  return error > INT_MAX ? INT_MAX : (int)error;
}

unsigned char* UpscaleGrayScale4X(const unsigned char* grey, int w, int h, UpscaleRandomFunction random, void* state) {
  using namespace upscale_kernel;
  if (!grey || w < 1 || h < 1 || !ImageBytes(4LL * w, 4LL * h, 4)) return nullptr;
  if (!random) random = DefaultRandom;
  unsigned char* half = ResizeUp(grey, w, h);
  unsigned char* U = half ? ResizeUp(half, 2 * w, 2 * h) : nullptr;
  free(half);
  const int W4 = 4 * w, H4 = 4 * h;
  unsigned char* K = U ? NewImage(W4, H4, 1) : nullptr;
  if (!K) {
    free(U);
    return nullptr;
  }
  memcpy(K, U, (size_t)W4 * H4);
  unsigned char patch[CARSPTR_VALUES];
  unsigned char candidate[CARSPTR_VALUES];
  short d[CARSPTR_VALUES];
  int errors[PAIRS];
  int cols[9], rows[9];
  for (int y = 0; y < h; ++y) {
    for (int r = 0; r < 9; ++r) rows[r] = Wrap(4 * y - 4 + r, H4);
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 9; ++c) cols[c] = Wrap(4 * x - 4 + c, W4);
      int sum = 0;
      for (int r = 0; r < 9; ++r) {
        const unsigned char* row = U + (size_t)rows[r] * W4;
        for (int c = 0; c < 9; ++c) sum += patch[r * 9 + c] = row[cols[c]];
      }
      const int mean = sum / CARSPTR_VALUES;
      for (int n = 0; n < CARSPTR_VALUES; ++n) d[n] = (short)(patch[n] - mean);
      PairErrors(d, errors);
      int best = 1000000, chosen = 0;
      for (int p = 0; p < PAIRS; ++p) {
        const int e = errors[p] + random(state) % 50;
        if (e < best) best = e, chosen = p;
      }
      compare(patch, chosen / CARSPTR_PATTERNS, chosen % CARSPTR_PATTERNS, mean, candidate);
      for (int dy = -2; dy <= 2; ++dy) {
        unsigned char* row = K + (size_t)Wrap(4 * y + dy, H4) * W4;
        for (int dx = -2; dx <= 2; ++dx) {
          unsigned char& k = row[Wrap(4 * x + dx, W4)];
          const int c = candidate[(dy + 4) * 9 + (dx + 4)];
          k = (unsigned char)(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 ? c : (c + 2 * k) / 3);
        }
      }
    }
  }
  const size_t n = (size_t)W4 * H4;
  for (size_t i = 0; i < n; ++i) U[i] = Saturate((int)((1.6f * K[i] + U[i]) * 0.3846154f));
  free(K);
  return U;
}

unsigned char* UpscaleTextureX2(const unsigned char* rgba, int w, int h, UpscaleRandomFunction random, void* state) {
  using namespace upscale_kernel;
  if (!rgba || w < 1 || h < 1 || !ImageBytes(4LL * w, 4LL * h, 4)) return nullptr;
  const size_t n = (size_t)w * h;
  unsigned char* L = NewImage(w, h, 1);
  if (!L) return nullptr;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* p = rgba + i * 4;
    L[i] = (unsigned char)((3 * p[0] + 6 * p[1] + p[2]) / 10);
  }
  unsigned char* L4 = UpscaleGrayScale4X(L, w, h, random, state);
  free(L);
  unsigned char* C2 = L4 ? ResizeUpColor(rgba, w, h) : nullptr;
  unsigned char* C4 = C2 ? ResizeUpColor(C2, 2 * w, 2 * h) : nullptr;
  free(C2);
  if (!C4) {
    free(L4);
    return nullptr;
  }
  const size_t n4 = n * 16;
  for (size_t i = 0; i < n4; ++i) {
    unsigned char* p = C4 + i * 4;
    const int f = 3 * p[0] + 6 * p[1] + p[2];
    if (f <= 9) continue;
    const int l = L4[i], f10 = f / 10;
    for (int c = 0; c < 3; ++c) p[c] = Saturate(p[c] * l / f10);
  }
  free(L4);
  unsigned char* R2 = ResizeDownColor(C4, 4 * w, 4 * h);
  free(C4);
  if (!R2) return nullptr;
  unsigned char gamma[256];
  for (int c = 0; c < 256; ++c) gamma[c] = Saturate((int)(powf(c * 0.003921569f, 1.2f) * 255));
  for (size_t i = 0; i < n * 4; ++i) {
    unsigned char* p = R2 + i * 4;
    p[0] = gamma[p[0]], p[1] = gamma[p[1]], p[2] = gamma[p[2]];
  }
  return R2;
}

unsigned char* UpscaleBumpX2(const unsigned char* grey, int w, int h, UpscaleRandomFunction random, void* state) {
  unsigned char* L4 = UpscaleGrayScale4X(grey, w, h, random, state);
  if (!L4) return nullptr;
  unsigned char* out = ResizeDown(L4, 4 * w, 4 * h);
  free(L4);
  return out;
}

unsigned char* textureupscale(unsigned char* src, int w, int h) {
  if (!src || w < 1 || h < 1) return nullptr;
  unsigned char* out = upscale_kernel::NewImage(2LL * w, 2LL * h, 4);
  if (!out) return nullptr;
  const size_t ow = (size_t)w * 2;
  memset(out, 255, ow * 2 * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = src + ((size_t)y * w + x) * 4;
      unsigned char* o0 = out + ((size_t)(2 * y) * ow + 2 * x) * 4;
      unsigned char* o1 = o0 + ow * 4;
      for (int c = 0; c < 3; ++c) {
        int v = p[c];
        o0[c] = (unsigned char)v;
        if (x + 1 < w) v = (p[c] + p[4 + c]) >> 1;
        o0[4 + c] = (unsigned char)v;
        if (y + 1 < h) v = (p[c] + p[(size_t)w * 4 + c]) >> 1;
        o1[c] = (unsigned char)v;
        if (x + 1 < w && y + 1 < h) v = (p[c] + p[(size_t)w * 4 + 4 + c]) >> 1;
        o1[4 + c] = (unsigned char)v;
      }
    }
  free(src);
  return out;
}
