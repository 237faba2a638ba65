// The two FSR 1 stages on the CPU: edge-adaptive upsampling of a whole image to
// twice its size, then contrast-adaptive sharpening, rows shared among workers.
#include "modelling/texture/fsr.h"

#include <math.h>    // Required for: sqrtf(), fabsf(), fmaxf(), fminf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <atomic>  // Required for: std::atomic<int> row counter
#include <thread>  // Required for: std::thread workers
#include <vector>  // Required for: std::vector

#include "foundation/vector.h"  // Required for: CVector2
#include "image/imagedata.h"    // Required for: ImageBytes()

namespace fsr_kernel {

// A NaN operand is passed over, as the shading languages' max and min do: a
// channel at 1 all round gives 0 / 0 for its sharpening limit, and the limit
// then comes from the other operand.
inline float Max(float a, float b) { return fmaxf(a, b); }
inline float Min(float a, float b) { return fminf(a, b); }
inline float Sat(float a) { return Min(Max(a, 0.0f), 1.0f); }

const float BYTE_UNIT = 0.003921569f;   // 1/255
const float HALF_UNIT = 0.0019607844f;  // 0.5/255, red and blue in the luma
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
  void Colour(int col, int row, float* c) const {
    const unsigned char* p = Image + ((size_t)row * Width + col) * 4;
    for (int k = 0; k < 4; ++k) c[k] = p[k] * BYTE_UNIT;
  }
  float L(int col, int row) const { return Luma(Image + ((size_t)row * Width + col) * 4); }
};

struct PlaneTexels {
  const float* Colours;  // four floats a texel
  const float* Lumas;
  int Width;
  void Colour(int col, int row, float* c) const {
    const float* p = Colours + ((size_t)row * Width + col) * 4;
    for (int k = 0; k < 4; ++k) c[k] = p[k];
  }
  float L(int col, int row) const { return Lumas[(size_t)row * Width + col]; }
};

// Index i (at least -1) of a side n: -1 reads 0, beyond the end wraps.
inline int Side(int i, int n) { return i < 0 ? 0 : i % n; }

inline void EasuSet(float& dirX, float& dirY, float& len, float w, float lA, float lB, float lC, float lD, float lE) {
  const float dc = lD - lC, cb = lC - lB;
  float lenX = 1.0f / Max(fabsf(dc), fabsf(cb));
  const float dx = lD - lB;
  dirX += dx * w;
  lenX = Sat(fabsf(dx) * lenX);
  len += lenX * lenX * w;
  const float ec = lE - lC, ca = lC - lA;
  float lenY = 1.0f / Max(fabsf(ec), fabsf(ca));
  const float dy = lE - lA;
  dirY += dy * w;
  lenY = Sat(fabsf(dy) * lenY);
  len += lenY * lenY * w;
}

struct EasuShape {
  float DirX, DirY, LenX, LenY, Lob, Clp;
};

inline void EasuTap(float* aC, float& aW, float offX, float offY, const EasuShape& s, const float* c) {
  float vx = offX * s.DirX + offY * s.DirY;
  float vy = offX * -s.DirY + offY * s.DirX;
  vx *= s.LenX;
  vy *= s.LenY;
  const float d2 = Min(vx * vx + vy * vy, s.Clp);
  float wB = 0.4f * d2 - 1.0f;
  float wA = s.Lob * d2 - 1.0f;
  wB *= wB;
  wA *= wA;
  wB = 1.5625f * wB - 0.5625f;
  float w = wB * wA;
  if (w != w) w = 1.0f;
  for (int k = 0; k < 4; ++k) aC[k] += c[k] * w;
  aW += w;
}

template <class T>
FsrColour Easu(const T& t, int W, int H, const float* con0, float ox, float oy) {
  float ppx = ox * con0[0] + con0[2], ppy = oy * con0[1] + con0[3];
  const int fx = (int)ppx, fy = (int)ppy;  // toward zero: -0.25 has base 0
  ppx -= (float)fx;
  ppy -= (float)fy;
  const int cm = Side(fx - 1, W), c0 = Side(fx, W), c1 = Side(fx + 1, W), c2 = Side(fx + 2, W);
  const int rm = Side(fy - 1, H), r0 = Side(fy, H), r1 = Side(fy + 1, H), r2 = Side(fy + 2, H);
  // The twelve texels:   b c
  //                    e f g h
  //                    i j k l
  //                      n o
  float C[12][4];
  static const int TAP_X[12] = {0, 1, -1, 0, 0, -1, 1, 2, 2, 1, 1, 0};  // b c i j f e k l h g o n
  static const int TAP_Y[12] = {-1, -1, 1, 1, 0, 0, 1, 1, 0, 0, 2, 2};
  const int cols[4] = {cm, c0, c1, c2}, rows[4] = {rm, r0, r1, r2};
  for (int k = 0; k < 12; ++k) t.Colour(cols[TAP_X[k] + 1], rows[TAP_Y[k] + 1], C[k]);
  const float bL = t.L(c0, rm), cL = t.L(c1, rm);
  const float eL = t.L(cm, r0), fL = t.L(c0, r0), gL = t.L(c1, r0), hL = t.L(c2, r0);
  const float iL = t.L(cm, r1), jL = t.L(c0, r1), kL = t.L(c1, r1), lL = t.L(c2, r1);
  const float nL = t.L(c0, r2), oL = t.L(c1, r2);
  float dirX = 0, dirY = 0, len = 0;
  EasuSet(dirX, dirY, len, (1.0f - ppx) * (1.0f - ppy), bL, eL, fL, gL, jL);
  EasuSet(dirX, dirY, len, ppx * (1.0f - ppy), cL, fL, gL, hL, kL);
  EasuSet(dirX, dirY, len, (1.0f - ppx) * ppy, fL, iL, jL, kL, nL);
  EasuSet(dirX, dirY, len, ppx * ppy, gL, jL, kL, lL, oL);
  float dirR = dirX * dirX + dirY * dirY;
  const bool zero = dirR < 1.0f / 32768.0f;
  dirR = zero ? 1.0f : 1.0f / sqrtf(dirR);
  if (zero) dirX = 1.0f;
  dirX *= dirR;
  dirY *= dirR;
  len *= 0.5f;
  len *= len;
  const float stretch = (dirX * dirX + dirY * dirY) / Max(fabsf(dirX), fabsf(dirY));
  EasuShape s;
  s.DirX = dirX, s.DirY = dirY;
  s.LenX = 1.0f + (stretch - 1.0f) * len;
  s.LenY = 1.0f - 0.5f * len;
  s.Lob = 0.5f + ((1.0f / 4.0f - 0.04f) - 0.5f) * len;
  s.Clp = 1.0f / s.Lob;
  float aC[4] = {0, 0, 0, 0}, aW = 0;
  for (int k = 0; k < 12; ++k) EasuTap(aC, aW, TAP_X[k] - ppx, TAP_Y[k] - ppy, s, C[k]);
  const float rcp = 1.0f / aW;
  float out[4];
  for (int k = 0; k < 4; ++k) {
    // Deringing limits: the four nearest texels f, g, j, k.
    const float mn = Min(Min(C[4][k], Min(C[9][k], C[3][k])), C[6][k]);
    const float mx = Max(Max(C[4][k], Max(C[9][k], C[3][k])), C[6][k]);
    out[k] = Sat(Min(mx, Max(mn, aC[k] * rcp)));
  }
  return FsrColour{out[0], out[1], out[2], out[3]};
}

template <class T>
FsrColour Rcas(const T& t, int W, int H, float sharpness, int x, int y) {
  float b[4], d[4], e[4], f[4], h[4];
  t.Colour(x, y > 0 ? y - 1 : 0, b);
  t.Colour(x > 0 ? x - 1 : 0, y, d);
  t.Colour(x, y, e);
  t.Colour(x + 1 < W ? x + 1 : 0, y, f);
  t.Colour(x, y + 1 < H ? y + 1 : 0, h);
  float lobes[3];
  for (int k = 0; k < 3; ++k) {
    const float mn4 = Min(Min(b[k], Min(d[k], f[k])), h[k]);
    const float mx4 = Max(Max(b[k], Max(d[k], f[k])), h[k]);
    const float hitMin = Min(mn4, e[k]) / (4.0f * mx4);
    const float hitMax = (1.0f - Max(mx4, e[k])) / (4.0f * mn4 - 4.0f);
    lobes[k] = Max(-hitMin, hitMax);
  }
  const float lobe = Max(-RCAS_LIMIT, Min(Max(lobes[0], Max(lobes[1], lobes[2])), 0.0f)) * sharpness;
  const float rcpL = 1.0f / (4.0f * lobe + 1.0f);
  float out[4];
  // (lobe (b + d + f + h) + e) / (4 lobe + 1), written around the centre so
  // that a flat neighbourhood gives back the centre exactly.
  for (int k = 0; k < 4; ++k) out[k] = Sat(e[k] + lobe * ((b[k] + d[k] + h[k] + f[k]) - 4.0f * e[k]) * rcpL);
  return FsrColour{out[0], out[1], out[2], out[3]};
}

inline unsigned char ToByte(float v) { return (unsigned char)(int)(v * 255.0f); }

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
void Planes(const unsigned char* img, size_t n, float* colours, float* lumas) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* p = img + i * 4;
    for (int k = 0; k < 4; ++k) colours[i * 4 + k] = p[k] * BYTE_UNIT;
    if (lumas) lumas[i] = Luma(p);
  }
}

unsigned char* Upscale(const unsigned char* rgba, int w, int h, int workers) {
  if (!rgba || w < 1 || h < 1 || w > FSR_MAX_SIDE / 2 || h > FSR_MAX_SIDE / 2) return nullptr;
  const int W = 2 * w, H = 2 * h;
  const size_t n = (size_t)w * h, N = (size_t)W * H;
  const size_t bytes = ImageBytes(W, H, 4);
  if (!bytes) return nullptr;
  unsigned char* E = (unsigned char*)calloc(bytes, 1);
  unsigned char* S = (unsigned char*)malloc(bytes);
  float* colours = (float*)malloc(N * 4 * sizeof(float));
  float* lumas = (float*)malloc(n * sizeof(float));
  if (!E || !S || !colours || !lumas) {
    free(E), free(S), free(colours), free(lumas);
    return nullptr;
  }
  FSR fsr;
  fsr.Setup(w, h);
  Planes(rgba, n, colours, lumas);
  const PlaneTexels in{colours, lumas, w};
  ForRows(H, workers, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      unsigned char* o = E + (size_t)y * W * 4;
      for (int x = 0; x < W; ++x, o += 4) {
        const FsrColour c = Easu(in, w, h, fsr.Con0, (float)x, (float)y);
        o[0] = ToByte(c.r), o[1] = ToByte(c.g), o[2] = ToByte(c.b), o[3] = ToByte(c.a);
      }
    }
  });
  Planes(E, N, colours, nullptr);
  free(lumas);
  free(E);
  float sharpness;
  memcpy(&sharpness, &fsr.RcasCon[0], sizeof sharpness);
  const PlaneTexels mid{colours, nullptr, W};
  ForRows(H, workers, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      unsigned char* o = S + (size_t)y * W * 4;
      for (int x = 0; x < W; ++x, o += 4) {
        const FsrColour c = Rcas(mid, W, H, sharpness, x, y);
        o[0] = ToByte(c.r), o[1] = ToByte(c.g), o[2] = ToByte(c.b), o[3] = ToByte(c.a);
      }
    }
  });
  free(colours);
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
  if (!Image || Width < 1 || Height < 1) return FsrColour{0, 0, 0, 0};
  return fsr_kernel::Easu(fsr_kernel::ByteTexels{Image, Width}, Width, Height, Con0, position.x, position.y);
}

FsrColour FSR::FsrRcasF(const CVector2& position) const {
  if (!Image || Width < 1 || Height < 1) return FsrColour{0, 0, 0, 0};
  const int x = (int)position.x, y = (int)position.y;
  if (x < 0 || y < 0 || x >= Width || y >= Height) return FsrColour{0, 0, 0, 0};
  float sharpness;
  memcpy(&sharpness, &RcasCon[0], sizeof sharpness);
  return fsr_kernel::Rcas(fsr_kernel::ByteTexels{Image, Width}, Width, Height, sharpness, x, y);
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
