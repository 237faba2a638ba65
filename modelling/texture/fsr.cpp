// The two FSR 1 stages on the CPU: edge-adaptive upsampling of a whole image to
// twice its size, then contrast-adaptive sharpening, rows shared among workers.
#include "modelling/texture/fsr.h"

#include <math.h>    // Required for: sqrtf(), fabsf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#if defined(__SSE__)
#include <xmmintrin.h>  // Required for: _mm_sqrt_ps()
#endif

#include <atomic>   // Required for: std::atomic<int> row counter
#include <thread>   // Required for: std::thread workers
#include <utility>  // Required for: std::pair
#include <vector>   // Required for: std::vector

#include "foundation/vector.h"  // Required for: CVector2
#include "image/imagedata.h"    // Required for: ImageBytes()

namespace fsr_kernel {

// Four floats in one register: a texel's R, G, B, A, or four taps or quads.
typedef float F4 __attribute__((vector_size(16)));
typedef int I4 __attribute__((vector_size(16)));

// max and min that pass over a NaN operand, as the shading languages' do: a
// channel at 1 all round gives 0 / 0 for its sharpening limit, and the limit
// then comes from the other operand.
inline float Max(float a, float b) { return (a > b || b != b) ? a : b; }
inline float Min(float a, float b) { return (a < b || b != b) ? a : b; }
inline F4 Max4(F4 a, F4 b) { return a > b ? a : b; }  // operands that are numbers
inline F4 Min4(F4 a, F4 b) { return a < b ? a : b; }
inline F4 Splat(float v) { return F4{v, v, v, v}; }
// Clamped to [0, 1]; NaN gives 0.
inline F4 Sat4(F4 a) { return a > Splat(0.0f) ? Min4(a, Splat(1.0f)) : Splat(0.0f); }
inline F4 Abs4(F4 a) { return a < Splat(0.0f) ? -a : a; }

const float BYTE_UNIT = 0.003921569f;     // 1/255
const float HALF_UNIT = 0.0019607844f;    // 0.5/255, red and blue in the luma
const float RCAS_SHARPNESS = 0.9794203f;  // 2^-0.03
const float RCAS_LIMIT = 0.1875f;

// 0.5 R + G + 0.5 B from the integer sum R + 2 G + B: texels of equal luma
// compare equal. Summed channel by channel the roundings would break such ties
// by a few units in the last place, and the length analysis divides by those
// differences, so flat directions would turn into noise.
inline float Luma(const unsigned char* p) { return (float)(p[0] + 2 * p[1] + p[2]) * HALF_UNIT; }

// The texels of one stage's input: bytes read as they are, or the same values
// converted once for a whole pass (identical results).
struct ByteTexels {
  const unsigned char* Image;
  int Width;
  F4 Colour(int col, int row) const {
    const unsigned char* p = Image + ((size_t)row * Width + col) * 4;
    return F4{(float)p[0], (float)p[1], (float)p[2], (float)p[3]} * Splat(BYTE_UNIT);
  }
  float L(int col, int row) const { return Luma(Image + ((size_t)row * Width + col) * 4); }
};

struct PlaneTexels {
  const F4* Colours;
  const float* Lumas;
  int Width;
  F4 Colour(int col, int row) const { return Colours[(size_t)row * Width + col]; }
  float L(int col, int row) const { return Lumas[(size_t)row * Width + col]; }
};

// Index i (at least -1) of a side n: -1 reads 0, beyond the end wraps.
inline int Side(int i, int n) { return i < 0 ? 0 : i < n ? i : i % n; }

// Tap offsets in the order b c i j f e k l h g o n, by groups of four.
alignas(16) const float TAP_X[12] = {0, 1, -1, 0, 0, -1, 1, 2, 2, 1, 1, 0};
alignas(16) const float TAP_Y[12] = {-1, -1, 1, 1, 0, 0, 1, 1, 0, 0, 2, 2};

// What the output pixels of one base texel share: the twelve texels, the
// deringing limits and each quad's luma analysis before its bilinear weight.
struct EasuBase {
  F4 C[12];                                  // b c i j f e k l h g o n
  F4 Low, High;                              // the four nearest texels' limits
  float DirX[4], DirY[4], LenX[4], LenY[4];  // quads (b e f g j), (c f g h k), (f i j k n), (g j k l o)
};

template <class T>
void EasuPrepare(const T& t, int W, int H, int fx, int fy, EasuBase& e) {
  const int cm = Side(fx - 1, W), c0 = Side(fx, W), c1 = Side(fx + 1, W), c2 = Side(fx + 2, W);
  const int rm = Side(fy - 1, H), r0 = Side(fy, H), r1 = Side(fy + 1, H), r2 = Side(fy + 2, H);
  // The twelve texels:   b c
  //                    e f g h
  //                    i j k l
  //                      n o
  F4* C = e.C;
  C[0] = t.Colour(c0, rm), C[1] = t.Colour(c1, rm), C[2] = t.Colour(cm, r1), C[3] = t.Colour(c0, r1);
  C[4] = t.Colour(c0, r0), C[5] = t.Colour(cm, r0), C[6] = t.Colour(c1, r1), C[7] = t.Colour(c2, r1);
  C[8] = t.Colour(c2, r0), C[9] = t.Colour(c1, r0), C[10] = t.Colour(c1, r2), C[11] = t.Colour(c0, r2);
  e.Low = Min4(Min4(C[4], Min4(C[9], C[3])), C[6]);
  e.High = Max4(Max4(C[4], Max4(C[9], C[3])), C[6]);
  const float bL = t.L(c0, rm), cL = t.L(c1, rm);
  const float eL = t.L(cm, r0), fL = t.L(c0, r0), gL = t.L(c1, r0), hL = t.L(c2, r0);
  const float iL = t.L(cm, r1), jL = t.L(c0, r1), kL = t.L(c1, r1), lL = t.L(c2, r1);
  const float nL = t.L(c0, r2), oL = t.L(c1, r2);
  // Each quad as (above, left, centre, right, below), one lane each.
  const F4 lA = {bL, cL, fL, gL}, lB = {eL, fL, iL, jL}, lC = {fL, gL, jL, kL};
  const F4 lD = {gL, hL, kL, lL}, lE = {jL, kL, nL, oL};
  const F4 dirX = lD - lB, dirY = lE - lA;
  const F4 lenX = Sat4(Abs4(dirX) * (Splat(1.0f) / Max4(Abs4(lD - lC), Abs4(lC - lB))));
  const F4 lenY = Sat4(Abs4(dirY) * (Splat(1.0f) / Max4(Abs4(lE - lC), Abs4(lC - lA))));
  for (int q = 0; q < 4; ++q) {
    e.DirX[q] = dirX[q], e.DirY[q] = dirY[q];
    e.LenX[q] = lenX[q] * lenX[q], e.LenY[q] = lenY[q] * lenY[q];
  }
}

inline F4 Sqrt4(F4 v) {
#if defined(__SSE__)
  return (F4)_mm_sqrt_ps((__m128)v);
#else
  return F4{sqrtf(v[0]), sqrtf(v[1]), sqrtf(v[2]), sqrtf(v[3])};
#endif
}

// Up to four output pixels of one base at fractions (ppx, ppy), one lane
// each; channel k of every lane goes to res[k]. Lanes do not meet, so a
// pixel's colour does not depend on the others computed with it.
struct EasuOffsets {
  F4 X[12], Y[12];  // tap t's offset from each lane's sample point
  void Set(F4 ppx, F4 ppy) {
    for (int t = 0; t < 12; ++t) X[t] = Splat(TAP_X[t]) - ppx, Y[t] = Splat(TAP_Y[t]) - ppy;
  }
};

inline void EasuPixels(const EasuBase& e, F4 ppx, F4 ppy, const EasuOffsets& off, F4* res) {
  const F4 one = Splat(1.0f);
  const F4 w[4] = {(one - ppx) * (one - ppy), ppx * (one - ppy), (one - ppx) * ppy, ppx * ppy};
  F4 dirX = Splat(0.0f), dirY = dirX, len = dirX;
  for (int q = 0; q < 4; ++q) {
    dirX += Splat(e.DirX[q]) * w[q];
    dirY += Splat(e.DirY[q]) * w[q];
    len += Splat(e.LenX[q]) * w[q];
    len += Splat(e.LenY[q]) * w[q];
  }
  F4 dirR = dirX * dirX + dirY * dirY;
  const auto zero = dirR < Splat(1.0f / 32768.0f);
  dirR = zero ? one : one / Sqrt4(dirR);
  dirX = zero ? one : dirX;
  dirX *= dirR;
  dirY *= dirR;
  len *= Splat(0.5f);
  len *= len;
  const F4 stretch = (dirX * dirX + dirY * dirY) / Max4(Abs4(dirX), Abs4(dirY));
  const F4 lenX2 = one + (stretch - one) * len, lenY2 = one - Splat(0.5f) * len;
  const F4 lob = Splat(0.5f) + Splat((1.0f / 4.0f - 0.04f) - 0.5f) * len;
  const F4 clp = one / lob;
  // The rotation by the direction and the scaling by the lengths, together.
  const F4 xx = dirX * lenX2, xy = dirY * lenX2, yx = -dirY * lenY2, yy = dirX * lenY2;
  F4 aR, aG, aB, aA, aW;
  // A weight that is not a number counts as 1. One shows in the weight sum, so
  // the taps are taken again with the check only when the sum is not a number.
  for (int checked = 0; checked < 2; ++checked) {
    aR = aG = aB = aA = aW = Splat(0.0f);
    for (int t = 0; t < 12; ++t) {
      const F4 offX = off.X[t], offY = off.Y[t];
      const F4 vx = offX * xx + offY * xy;
      const F4 vy = offX * yx + offY * yy;
      const F4 d2 = Min4(vx * vx + vy * vy, clp);
      F4 wB = Splat(0.4f) * d2 - one;
      F4 wA = lob * d2 - one;
      wB *= wB;
      wA *= wA;
      wB = Splat(1.5625f) * wB - Splat(0.5625f);
      F4 tw = wB * wA;
      if (checked) tw = tw != tw ? one : tw;
      const F4 c = e.C[t];
      aR += Splat(c[0]) * tw, aG += Splat(c[1]) * tw, aB += Splat(c[2]) * tw, aA += Splat(c[3]) * tw;
      aW += tw;
    }
    const I4 nan = aW != aW;
    if (!(nan[0] | nan[1] | nan[2] | nan[3])) break;
  }
  const F4 rcp = one / aW;
  const F4 a[4] = {aR * rcp, aG * rcp, aB * rcp, aA * rcp};
  for (int k = 0; k < 4; ++k) {
    const F4 lo = Splat(e.Low[k]), hi = Splat(e.High[k]);
    res[k] = Sat4(Min4(hi, a[k] > lo ? a[k] : lo));  // a NaN average gives the lower limit
  }
}

// The base texel of output coordinate o and the fraction from it: o / 2 - 1/4,
// truncated toward zero (-0.25 has base 0).
inline int EasuBaseOf(float o, float scale, float offset, float& frac) {
  const float pp = o * scale + offset;
  const int base = (int)pp;
  frac = pp - (float)base;
  return base;
}

template <class T>
F4 Easu(const T& t, int W, int H, const float* con0, float ox, float oy) {
  float ppx, ppy;
  const int fx = EasuBaseOf(ox, con0[0], con0[2], ppx), fy = EasuBaseOf(oy, con0[1], con0[3], ppy);
  EasuBase e;
  EasuPrepare(t, W, H, fx, fy, e);
  F4 res[4];
  EasuOffsets off;
  off.Set(Splat(ppx), Splat(ppy));
  EasuPixels(e, Splat(ppx), Splat(ppy), off, res);
  return F4{res[0][0], res[1][0], res[2][0], res[3][0]};
}

inline F4 NanMax4(F4 a, F4 b) { return ((a > b) | (b != b)) ? a : b; }
inline F4 NanMin4(F4 a, F4 b) { return ((a < b) | (b != b)) ? a : b; }

// Sharpening of up to four pixels, one lane each: b, d, e, f, h are the upper,
// left, centre, right and lower taps, channel k in element k. Lanes do not
// meet.
inline void RcasLanes(const F4* b, const F4* d, const F4* e, const F4* f, const F4* h, float sharpness, F4* out) {
  F4 lobes[3];
  for (int k = 0; k < 3; ++k) {
    const F4 mn4 = Min4(Min4(b[k], Min4(d[k], f[k])), h[k]), mx4 = Max4(Max4(b[k], Max4(d[k], f[k])), h[k]);
    const F4 hitMin = Min4(mn4, e[k]) / (Splat(4.0f) * mx4);
    const F4 hitMax = (Splat(1.0f) - Max4(mx4, e[k])) / (Splat(4.0f) * mn4 - Splat(4.0f));
    lobes[k] = NanMax4(-hitMin, hitMax);
  }
  const F4 lobe = NanMax4(Splat(-RCAS_LIMIT), NanMin4(NanMax4(lobes[0], NanMax4(lobes[1], lobes[2])), Splat(0.0f))) *
                  Splat(sharpness);
  const F4 rcpL = Splat(1.0f) / (Splat(4.0f) * lobe + Splat(1.0f));
  // (lobe (b + d + f + h) + e) / (4 lobe + 1), written around the centre so
  // that a flat neighbourhood gives back the centre exactly.
  for (int k = 0; k < 4; ++k)
    out[k] = Sat4(e[k] + lobe * (((b[k] + d[k]) + (h[k] + f[k])) - Splat(4.0f) * e[k]) * rcpL);
}

template <class T>
F4 Rcas(const T& t, int W, int H, float sharpness, int x, int y) {
  const F4 taps[5] = {t.Colour(x, y > 0 ? y - 1 : 0), t.Colour(x > 0 ? x - 1 : 0, y), t.Colour(x, y),
                      t.Colour(x + 1 < W ? x + 1 : 0, y), t.Colour(x, y + 1 < H ? y + 1 : 0)};
  F4 ch[5][4], out[4];
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 4; ++k) ch[i][k] = Splat(taps[i][k]);
  RcasLanes(ch[0], ch[1], ch[2], ch[3], ch[4], sharpness, out);
  return F4{out[0][0], out[1][0], out[2][0], out[3][0]};
}

// An image as four planes of channel values (R, G, B, A), w x h each.
struct ChannelPlanes {
  float* P[4];
  int Width;
  F4 Colour(int col, int row) const {
    const size_t i = (size_t)row * Width + col;
    return F4{P[0][i], P[1][i], P[2][i], P[3][i]};
  }
};

inline F4 Load4(const float* p) {
  F4 v;
  memcpy(&v, p, sizeof v);
  return v;
}

// The value a stage's byte output holds, as the next stage reads it:
// trunc(255 v) / 255.
inline F4 Quantise(F4 v) {
  return __builtin_convertvector(__builtin_convertvector(v * Splat(255.0f), I4), F4) * Splat(BYTE_UNIT);
}

// Four pixels' channels (lanes = pixels) as 16 RGBA bytes, each trunc(255 v).
inline void StoreLanes(const F4* c, unsigned char* o) {
  const I4 r = __builtin_convertvector(c[0] * Splat(255.0f), I4), g = __builtin_convertvector(c[1] * Splat(255.0f), I4);
  const I4 b = __builtin_convertvector(c[2] * Splat(255.0f), I4), a = __builtin_convertvector(c[3] * Splat(255.0f), I4);
  for (int l = 0; l < 4; ++l) {
    const uint32_t px = (uint32_t)r[l] | (uint32_t)g[l] << 8 | (uint32_t)b[l] << 16 | (uint32_t)a[l] << 24;
    o[4 * l] = (unsigned char)px, o[4 * l + 1] = (unsigned char)(px >> 8), o[4 * l + 2] = (unsigned char)(px >> 16);
    o[4 * l + 3] = (unsigned char)(px >> 24);
  }
}

inline FsrColour Colour(F4 c) { return FsrColour{c[0], c[1], c[2], c[3]}; }

// Runs rows(first, last) over row blocks shared out among workers threads.
template <class F>
void ForRows(int rows, int workers, const F& rowsFn) {
  if (workers <= 0) {
    workers = (int)std::thread::hardware_concurrency();
    if (workers < 1) workers = 1;
  }
  if (workers > 32) workers = 32;
  const int block = 16;
  const int blocks = (rows + block - 1) / block;
  if (workers > blocks) workers = blocks;
  std::atomic<int> next{0};
  auto run = [&]() {
    for (int k; (k = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
      const int first = k * block;
      rowsFn(first, first + block < rows ? first + block : rows);
    }
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < workers; ++i) pool.emplace_back(run);
  run();
  for (std::thread& th : pool) th.join();
}

// The colour and luma planes of an RGBA image, as the stages read them.
void Planes(const unsigned char* img, size_t n, F4* colours, float* lumas) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* p = img + i * 4;
    colours[i] = F4{(float)p[0], (float)p[1], (float)p[2], (float)p[3]} * Splat(BYTE_UNIT);
    if (lumas) lumas[i] = Luma(p);
  }
}

unsigned char* Upscale(const unsigned char* rgba, int w, int h, int workers) {
  if (!rgba || w < 1 || h < 1 || w > FSR_MAX_SIDE / 2 || h > FSR_MAX_SIDE / 2) return nullptr;
  const int W = 2 * w, H = 2 * h;
  const size_t n = (size_t)w * h, N = (size_t)W * H;
  const size_t bytes = ImageBytes(W, H, 4);
  if (!bytes) return nullptr;
  unsigned char* S = (unsigned char*)malloc(bytes);
  F4* colours = (F4*)malloc(n * sizeof(F4));
  float* lumas = (float*)malloc(n * sizeof(float));
  float* planes = (float*)malloc(N * 4 * sizeof(float));  // the upsampled image, channel by channel
  if (!S || !colours || !lumas || !planes) {
    free(S), free(colours), free(lumas), free(planes);
    return nullptr;
  }
  const ChannelPlanes mid{{planes, planes + N, planes + 2 * N, planes + 3 * N}, W};
  FSR fsr;
  fsr.Setup(w, h);
  Planes(rgba, n, colours, lumas);
  const PlaneTexels in{colours, lumas, w};
  // Output column (row) o has base o / 2 - 1/4 truncated: base 0 serves 0, 1
  // and 2, base k the pair 2k + 1 and 2k + 2 (within the image). The outputs
  // of one base share its texels and luma analysis.
  std::vector<int> firstOf((size_t)(w > h ? w : h) + 1);
  for (int k = 0; k <= (w > h ? w : h); ++k) firstOf[(size_t)k] = k == 0 ? 0 : 2 * k + 1;
  auto span = [&](int k, int side) {
    const int a = firstOf[(size_t)k], b = k + 1 < side ? firstOf[(size_t)k + 1] : 2 * side;
    return std::pair<int, int>(a, b);
  };
  // The fractions of outputs (3, 3), (4, 3), (3, 4), (4, 4) from base (1, 1),
  // which every base with four outputs shares.
  struct {
    F4 X, Y;
  } inner;
  for (int l = 0; l < 4; ++l) {
    // Through plain floats: a reference cannot bind to a vector lane in clang.
    float fx, fy;
    EasuBaseOf((float)(3 + (l & 1)), fsr.Con0[0], fsr.Con0[2], fx);
    EasuBaseOf((float)(3 + (l >> 1)), fsr.Con0[1], fsr.Con0[3], fy);
    inner.X[l] = fx, inner.Y[l] = fy;
  }
  EasuOffsets innerOffsets;
  innerOffsets.Set(inner.X, inner.Y);
  ForRows(h, workers, [&](int first, int last) {
    EasuBase e;
    F4 res[4];
    int px[9], py[9];
    float fxs[9], fys[9];
    for (int fy = first; fy < last; ++fy) {
      const std::pair<int, int> ys = span(fy, h);
      for (int fx = 0; fx < w; ++fx) {
        const std::pair<int, int> xs = span(fx, w);
        EasuPrepare(in, w, h, fx, fy, e);
        if (ys.second - ys.first == 2 && xs.second - xs.first == 2) {
          // Inside the image: the 2 x 2 outputs at fractions 1/4 and 3/4.
          EasuPixels(e, inner.X, inner.Y, innerOffsets, res);
          const size_t at = (size_t)ys.first * W + xs.first;
          for (int k = 0; k < 4; ++k) {
            const F4 q = Quantise(res[k]);
            mid.P[k][at] = q[0], mid.P[k][at + 1] = q[1], mid.P[k][at + W] = q[2], mid.P[k][at + W + 1] = q[3];
          }
          continue;
        }
        // The base's outputs (up to 3 x 3), four lanes at a time.
        int count = 0;
        for (int y = ys.first; y < ys.second; ++y)
          for (int x = xs.first; x < xs.second; ++x, ++count) {
            px[count] = x, py[count] = y;
            EasuBaseOf((float)x, fsr.Con0[0], fsr.Con0[2], fxs[count]);
            EasuBaseOf((float)y, fsr.Con0[1], fsr.Con0[3], fys[count]);
          }
        for (int i = 0; i < count; i += 4) {
          F4 fx4, fy4;
          for (int l = 0; l < 4; ++l) fx4[l] = fxs[i + l < count ? i + l : i], fy4[l] = fys[i + l < count ? i + l : i];
          EasuOffsets off;
          off.Set(fx4, fy4);
          EasuPixels(e, fx4, fy4, off, res);
          for (int k = 0; k < 4; ++k) {
            const F4 q = Quantise(res[k]);
            for (int l = 0; l < 4 && i + l < count; ++l) mid.P[k][(size_t)py[i + l] * W + px[i + l]] = q[l];
          }
        }
      }
    }
  });
  free(lumas);
  free(colours);
  float sharpness;
  memcpy(&sharpness, &fsr.RcasCon[0], sizeof sharpness);
  ForRows(H, workers, [&](int first, int last) {
    F4 taps[5][4], out[4];
    for (int y = first; y < last; ++y) {
      const size_t up = (size_t)(y > 0 ? y - 1 : 0) * W, row = (size_t)y * W,
                   down = (size_t)(y + 1 < H ? y + 1 : 0) * W;
      unsigned char* o = S + row * 4;
      auto single = [&](int x) {
        const F4 c = Rcas(mid, W, H, sharpness, x, y);
        for (int k = 0; k < 4; ++k) o[x * 4 + k] = (unsigned char)(int)(c[k] * 255.0f);
      };
      single(0);
      // Four pixels at a time where the left and right taps are plain neighbours.
      int x = 1;
      for (; x + 4 <= W - 1; x += 4) {
        for (int k = 0; k < 4; ++k) {
          const float* p = mid.P[k];
          taps[0][k] = Load4(p + up + x), taps[1][k] = Load4(p + row + x - 1), taps[2][k] = Load4(p + row + x);
          taps[3][k] = Load4(p + row + x + 1), taps[4][k] = Load4(p + down + x);
        }
        RcasLanes(taps[0], taps[1], taps[2], taps[3], taps[4], sharpness, out);
        StoreLanes(out, o + x * 4);
      }
      for (; x < W; ++x) single(x);
    }
  });
  free(planes);
  return S;
}

}  // namespace fsr_kernel

void FSR::Setup(int w, int h) {
  const float W = (float)w, H = (float)h, OW = 2.0f * W, OH = 2.0f * H;
  Con0[0] = W / OW, Con0[1] = H / OH, Con0[2] = 0.5f * W / OW - 0.5f, Con0[3] = 0.5f * H / OH - 0.5f;
  Con1[0] = 1.0f / W, Con1[1] = 1.0f / H, Con1[2] = 1.0f / W, Con1[3] = -1.0f / H;
  Con2[0] = -1.0f / W, Con2[1] = 2.0f / H, Con2[2] = 1.0f / W, Con2[3] = 2.0f / H;
  Con3[0] = 0, Con3[1] = 4.0f / H, Con3[2] = 0, Con3[3] = 0;
  const float sharpness = fsr_kernel::RCAS_SHARPNESS;
  memcpy(&RcasCon[0], &sharpness, sizeof sharpness);
  RcasCon[1] = RcasCon[2] = RcasCon[3] = 0;
  Width = w, Height = h;
}

FsrColour FSR::FsrEasuF(const CVector2& position) const {
  if (!Image || Width < 1 || Height < 1 || Width > FSR_MAX_SIDE / 2 || Height > FSR_MAX_SIDE / 2)
    return FsrColour{0, 0, 0, 0};
  // Output pixels only (this also keeps a NaN position out).
  if (!(position.x >= 0 && position.x < 2.0f * Width && position.y >= 0 && position.y < 2.0f * Height))
    return FsrColour{0, 0, 0, 0};
  return fsr_kernel::Colour(
      fsr_kernel::Easu(fsr_kernel::ByteTexels{Image, Width}, Width, Height, Con0, position.x, position.y));
}

FsrColour FSR::FsrRcasF(const CVector2& position) const {
  if (!Image || Width < 1 || Height < 1) return FsrColour{0, 0, 0, 0};
  if (!(position.x >= 0 && position.x < (float)Width && position.y >= 0 && position.y < (float)Height))
    return FsrColour{0, 0, 0, 0};
  const int x = (int)position.x, y = (int)position.y;
  float sharpness;
  memcpy(&sharpness, &RcasCon[0], sizeof sharpness);
  return fsr_kernel::Colour(fsr_kernel::Rcas(fsr_kernel::ByteTexels{Image, Width}, Width, Height, sharpness, x, y));
}

unsigned char* FSRUpscaleRGBA2x(const unsigned char* rgba, int w, int h, int workers) {
  return fsr_kernel::Upscale(rgba, w, h, workers);
}

unsigned char* FSRUpscaleBUMP2x(const unsigned char* grey, int w, int h, int workers) {
  if (!grey || w < 1 || h < 1 || w > FSR_MAX_SIDE / 2 || h > FSR_MAX_SIDE / 2) return nullptr;
  const size_t n = (size_t)w * h;
  unsigned char* rgba = (unsigned char*)malloc(n * 4);
  if (!rgba) return nullptr;
  for (size_t i = 0; i < n; ++i) memset(rgba + i * 4, grey[i], 4);
  unsigned char* S = fsr_kernel::Upscale(rgba, w, h, workers);
  free(rgba);
  if (!S) return nullptr;
  const size_t N = n * 4;
  unsigned char* out = (unsigned char*)malloc(N);
  if (out)
    for (size_t i = 0; i < N; ++i) out[i] = S[i * 4];
  free(S);
  return out;
}
