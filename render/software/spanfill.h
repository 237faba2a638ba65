// Span filling shared by the span and triangle operations, inline so that each
// triangle kind gets its span loop without a call per row: one horizontal run of
// pixels with depth-weighted interpolation, the depth test, texture sampling and the
// five ways a pixel is written.
#pragma once

#include <emmintrin.h>  // Required for: the four-lane interpolants and samples
#include <math.h>       // Required for: fabsf(), fmodf(), isfinite()
#include <stdint.h>     // Required for: uint32_t
#include <string.h>     // Required for: memcpy()

#include "render/software/softraster.h"

namespace softspan {

const float kInv255 = 1.0f / 255.0f;

inline int Wrap(int i, int size) {
  if ((unsigned)i < (unsigned)size) return i;
  int r = i % size;
  return r < 0 ? r + size : r;
}

// Integer part and fraction of a texel position; beyond 2^24 a float is whole already,
// and a position that is not finite samples texel 0.
inline void Split(float f, int size, int& i, float& frac) {
  if (fabsf(f) < 16777216.0f) {
    i = (int)f;
    frac = f - (float)i;
  } else {
    i = isfinite(f) ? (int)fmodf(f, (float)size) : 0;
    frac = 0.0f;
  }
}

// Channel values out of 0..255 (negative fractions of a wrapped coordinate) would
// spill into their neighbours in the packed colour.
inline int Byte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

inline uint32_t Pack(int a, int r, int g, int b) {
  return ((uint32_t)Byte(a) << 24) | ((uint32_t)Byte(r) << 16) | ((uint32_t)Byte(g) << 8) | (uint32_t)Byte(b);
}

inline __m128 Texel(const unsigned char* t) {
  int b;
  memcpy(&b, t, 4);
  const __m128i zero = _mm_setzero_si128();
  __m128i x = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(b), zero), zero);
  return _mm_cvtepi32_ps(x);
}

// Bilinear sample of the four bytes red, green, blue, alpha, each lerp truncated.
inline void Bilinear(const unsigned char* tex, int tw, int th, float u, float v, int s[4]) {
  int iu, iv;
  float fx, fy;
  Split((float)tw * u, tw, iu, fx);
  Split((float)th * v, th, iv, fy);
  int c0 = Wrap(iu, tw), c1 = c0 + 1 == tw ? 0 : c0 + 1;
  int r0 = Wrap(iv, th), r1 = r0 + 1 == th ? 0 : r0 + 1;
  __m128 t00 = Texel(tex + ((size_t)r0 * tw + c0) * 4), t10 = Texel(tex + ((size_t)r0 * tw + c1) * 4);
  __m128 t01 = Texel(tex + ((size_t)r1 * tw + c0) * 4), t11 = Texel(tex + ((size_t)r1 * tw + c1) * 4);
  __m128 vfx = _mm_set1_ps(fx);
  __m128 top = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_add_ps(t00, _mm_mul_ps(_mm_sub_ps(t10, t00), vfx))));
  __m128 bottom = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_add_ps(t01, _mm_mul_ps(_mm_sub_ps(t11, t01), vfx))));
  __m128i val = _mm_cvttps_epi32(_mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), _mm_set1_ps(fy))));
  _mm_storeu_si128((__m128i*)s, val);
}

inline float Lane(__m128 q, int k) {
  switch (k) {
    case 1: return _mm_cvtss_f32(_mm_shuffle_ps(q, q, 1));
    case 2: return _mm_cvtss_f32(_mm_movehl_ps(q, q));
    case 3: return _mm_cvtss_f32(_mm_shuffle_ps(q, q, 3));
    default: return _mm_cvtss_f32(q);
  }
}

// How a span writes its pixels; one choice for the whole span.
enum Rule { kCoo, kMask, kColour, kAverage, kBlend };

struct Span {
  SoftPixel* p;
  CVector2* coo;
  int count, ztest, colour;
  float z0, smallf2;
  const unsigned char* tex;
  int tw, th;
  __m128 q, d;  // weight, weighted depth, weighted u and v at the first column, and their steps
};

inline bool Passes(int ztest, float z, float stored) {
  return ztest == 0 ? z < stored : ztest == 1 ? z > stored : ztest == 2;
}

template <Rule kRule, bool kDepth, bool kSample>
inline void Run(const Span& s) {
  SoftPixel* p = s.p;
  __m128 q = s.q;
  const int ztest = s.ztest;
  for (int i = 0; i < s.count; i++, p++, q = _mm_add_ps(q, s.d)) {
    float z = s.z0, u = 0.0f, v = 0.0f;
    if (kDepth || kSample) {
      __m128 rw = _mm_div_ss(_mm_set_ss(1.0f), q);
      __m128 r = _mm_mul_ps(q, _mm_shuffle_ps(rw, rw, 0));
      if (kDepth) z = Lane(r, 1);
      if (kSample) u = Lane(r, 2), v = Lane(r, 3);
    }
    if (!(z > 0.0f)) continue;
    if (!Passes(ztest, z, p->Z)) continue;

    float a = 1.0f;
    int t[4] = {0, 0, 0, 0};
    if (kSample) {
      if (kRule == kMask) {
        int iu, iv;
        float f;
        Split((float)s.tw * u, s.tw, iu, f);
        Split((float)s.th * v, s.th, iv, f);
        a = (float)s.tex[(size_t)Wrap(iv, s.th) * s.tw + Wrap(iu, s.tw)] * kInv255;
      } else if (kRule != kCoo) {
        Bilinear(s.tex, s.tw, s.th, u, v, t);
      }
    }

    const uint32_t c = p->Color;
    const int dr = (c >> 16) & 0xFF, dg = (c >> 8) & 0xFF, db = c & 0xFF;
    if (kRule == kCoo) {
      s.coo[i].Init(u, v);
    } else if (kRule == kMask) {
      if (a <= s.smallf2) continue;
      float ia = 1.0f - a;
      p->Color = Pack(0, (int)(255.0f * (ia * ((float)dr * kInv255) + a)),
                      (int)(255.0f * (ia * ((float)dg * kInv255) + a)),
                      (int)(255.0f * (ia * ((float)db * kInv255) + a)));
    } else if (kRule == kColour) {
      p->Color = (uint32_t)s.colour;
    } else if (kRule == kAverage) {
      if (c > 0xFFFFFFu) {
        p->Color = Pack(t[3], (int)(255.0f * ((float)t[0] * kInv255 + (float)dr * kInv255) * 0.5f),
                        (int)(255.0f * ((float)t[1] * kInv255 + (float)dg * kInv255) * 0.5f),
                        (int)(255.0f * ((float)t[2] * kInv255 + (float)db * kInv255) * 0.5f));
      } else {
        p->Color = Pack(t[3], t[0], t[1], t[2]);
      }
    } else {
      float fa = (float)t[3] * kInv255, ia = 1.0f - fa;
      p->Color = Pack(255, (int)(255.0f * (fa * ((float)t[0] * kInv255) + ia * ((float)dr * kInv255))),
                      (int)(255.0f * (fa * ((float)t[1] * kInv255) + ia * ((float)dg * kInv255))),
                      (int)(255.0f * (fa * ((float)t[2] * kInv255) + ia * ((float)db * kInv255))));
    }
    p->Z = z;
  }
}

template <Rule kRule, bool kSample>
inline void RunDepth(const Span& s, bool depth) {
  if (depth) Run<kRule, true, kSample>(s);
  else Run<kRule, false, kSample>(s);
}

// One colour and one depth along the whole span.
inline void RunConstant(SoftPixel* p, int count, int ztest, uint32_t colour, float z) {
  if (!(z > 0.0f) || (unsigned)ztest > 2) return;
  SoftPixel* end = p + count;
  for (; p < end; p++) {
    const bool pass = ztest == 0 ? z < p->Z : ztest == 1 ? z > p->Z : true;
    if (pass) p->Color = colour, p->Z = z;
  }
}

// Columns x0 <= x < x1 of one row, as CSoftwareRenderer::Fill; flags constant at a
// call site fold the choices away.
__attribute__((always_inline)) inline void FillSpan(CSoftwareRenderer& r, int row, int x0, int x1, int colour0,
                                                    float z0, float z1, float w0, float w1, float u0, float v0,
                                                    float u1, float v1, int flags) {
  SoftPixel* const Target = r.Target;
  const int Width = r.Width, Height = r.Height;
  if (!Target || row < 0 || row >= Height || x0 >= Width || x1 <= 0) return;
  int first = x0 > 0 ? x0 : 0;
  int end = x1 < Width ? x1 : Width;
  if (end <= first) return;

  // A texture counts only for mapped spans and with a usable size.
  const unsigned char* tex =
      ((flags & SR_MAPPING) && r.TextureWidth > 0 && r.TextureHeight > 0) ? r.Texture : nullptr;
  const bool depth = (flags & SR_DEPTH) != 0;
  SoftPixel* p = Target + (size_t)row * Width + first;
  if (!tex && !depth && !(flags & SR_ALPHAMASK)) {
    RunConstant(p, end - first, r.ZTest, (uint32_t)colour0, z0);
    return;
  }

  // Weight, weighted depth and weighted coordinates, linear over the span's own ends.
  const __m128 n = _mm_set1_ps((float)((long long)x1 - x0));
  const __m128 skip = _mm_set1_ps((float)((long long)first - x0));
  const __m128 start = _mm_setr_ps(w0, z0 * w0, u0 * w0, v0 * w0);
  const __m128 stop = _mm_setr_ps(w1, z1 * w1, u1 * w1, v1 * w1);
  Span s;
  s.d = _mm_div_ps(_mm_sub_ps(stop, start), n);
  s.q = _mm_add_ps(start, _mm_mul_ps(skip, s.d));
  s.p = p;
  s.coo = r.Coo ? r.Coo + (size_t)row * Width + first : nullptr;
  s.count = end - first;
  s.ztest = r.ZTest;
  s.colour = colour0;
  s.z0 = z0;
  s.smallf2 = SMALLF2;
  s.tex = tex;
  s.tw = r.TextureWidth;
  s.th = r.TextureHeight;

  if (s.coo && tex) RunDepth<kCoo, true>(s, depth);
  else if (flags & SR_ALPHAMASK) tex ? RunDepth<kMask, true>(s, depth) : RunDepth<kMask, false>(s, depth);
  else if (!tex) RunDepth<kColour, false>(s, depth);
  else if (flags & SR_AVERAGE) RunDepth<kAverage, true>(s, depth);
  else RunDepth<kBlend, true>(s, depth);
}
}  // namespace softspan
