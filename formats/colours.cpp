// Colour sampling of the scene's texture slots, packed colour blending and
// triangle painting for the texture combiner.
#include "formats/colours.h"

#include <math.h>  // Required for: trunc(), fmod(), fabs(), isfinite()

#include "modelling/uvwrap.h"  // Required for: UNMOD()
#include "scene/qel.h"         // Required for: Scene, SCENE_SLOTS

namespace {

// Pixel column or row of a wrapped coordinate f over n pixels. f is in
// [0, 1] except past 2^24, where rounding can leave 2; the modulo covers both.
int WrappedTexel(float f, int n) {
  long long x = static_cast<long long>(f * static_cast<float>(n)) % n;
  if (x < 0) x += n;
  return static_cast<int>(x);
}

// One channel of mixcol, clamped in floating point so that no value outside
// the int range is converted.
unsigned int MixChannel(unsigned int a, unsigned int b, float t) {
  const float fa = static_cast<float>(a), fb = static_cast<float>(b);
  const float m = (fb - fa) * t + fa;
  if (!(m > 0.0f)) return 0;
  if (m >= 255.0f) return 255;
  return static_cast<unsigned int>(m);
}

// A truncated coordinate wrapped into 0..n-1, also below zero and past the
// int range.
int WrapPixel(double p, int n) {
  const double t = trunc(p);
  if (fabs(t) < 1e18) {
    long long r = static_cast<long long>(t) % n;
    if (r < 0) r += n;
    return static_cast<int>(r);
  }
  double r = fmod(t, static_cast<double>(n));
  if (r < 0) r += n;
  return static_cast<int>(r);
}

unsigned int Channel(unsigned int c, int k) { return (c >> (8 * k)) & 0xFFu; }

}  // namespace

unsigned int ColorMapping2(int slot, CVector2 uv) {
  if (slot < 0 || slot >= SCENE_SLOTS) return 0;
  const TextureSlot& t = Scene.Textures[slot];
  if (!t.Present || !t.Pixels || t.Width <= 0 || t.Height <= 0) return 0;
  const int x = WrappedTexel(UNMOD(uv.u), t.Width);
  const int y = WrappedTexel(UNMOD(uv.v), t.Height);
  const unsigned char* p = t.Pixels + (static_cast<size_t>(y) * static_cast<size_t>(t.Width) + x) * 4;
  return p[0] | (p[1] << 8) | (p[2] << 16) | 0xFF000000u;
}

unsigned int mixcol(unsigned int a, unsigned int b, float t) {
  unsigned int r = 0;
  for (int k = 0; k < 4; ++k) r |= MixChannel(Channel(a, k), Channel(b, k), t) << (8 * k);
  return r;
}

void TriMapColor(char* dst, const char* src, int width, int height, const CVector2& a, const CVector2& b,
                 const CVector2& c, unsigned int ca, unsigned int cb, unsigned int cc, int mode) {
  if (!dst || !src || width <= 0 || height <= 0) return;
  const CVector2* corner[3] = {&a, &b, &c};
  const unsigned int colour[3] = {ca, cb, cc};
  double px[3], py[3];
  for (int k = 0; k < 3; ++k) {
    px[k] = static_cast<double>(corner[k]->u) * width;
    py[k] = static_cast<double>(corner[k]->v) * height;
    if (!isfinite(px[k]) || !isfinite(py[k])) return;
  }
  // The fan corner has the smallest v, later corners winning ties; the far
  // ends keep their corner order.
  int fan = 0;
  if (py[1] <= py[fan]) fan = 1;
  if (py[2] <= py[fan]) fan = 2;
  const int ea = fan == 0 ? 1 : 0, eb = fan == 2 ? 1 : 2;

  double span = 0;
  for (int e : {ea, eb}) {
    span = fmax(span, fabs(px[e] - px[fan]));
    span = fmax(span, fabs(py[e] - py[fan]));
  }
  // Two samples a pixel of the longest side, but no more than a triangle
  // within the image needs: a far-off corner would never end.
  const long long cap = 4LL * (width > height ? width : height);
  const double wanted = 2.0 * trunc(span);
  const long long I = wanted < static_cast<double>(cap) ? static_cast<long long>(wanted) : cap;

  const unsigned int cf = colour[fan], cA = colour[ea], cB = colour[eb];
  for (long long i = 0; i <= I; ++i) {
    const double L = I ? static_cast<double>(i) / I : 0.0;
    const double ax = px[fan] + (px[ea] - px[fan]) * L, ay = py[fan] + (py[ea] - py[fan]) * L;
    const double bx = px[fan] + (px[eb] - px[fan]) * L, by = py[fan] + (py[eb] - py[fan]) * L;
    const unsigned int edgeA = mixcol(cf, cA, static_cast<float>(L));
    const unsigned int edgeB = mixcol(cf, cB, static_cast<float>(L));
    for (long long j = 0; j <= I; ++j) {
      const double s = I ? static_cast<double>(j) / I : 0.0;
      const int x = WrapPixel(ax + (bx - ax) * s, width);
      const int y = WrapPixel(ay + (by - ay) * s, height);
      const unsigned int mixed = mixcol(edgeA, edgeB, static_cast<float>(s));
      const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
      const unsigned char* under = reinterpret_cast<const unsigned char*>(src) + at;
      unsigned int out[3];
      // Luminance in tenths: 3 r + 6 g + b over 2550, exact in integers.
      const unsigned int luminance = 3u * under[0] + 6u * under[1] + under[2];
      for (int k = 0; k < 3; ++k) {
        const unsigned int ch = Channel(mixed, k);
        out[k] = mode ? ch * luminance / 2550u : (ch + under[k]) / 2u;
      }
      if (!out[0] || !out[1] || !out[2]) continue;
      unsigned char* p = reinterpret_cast<unsigned char*>(dst) + at;
      p[0] = static_cast<unsigned char>(out[0]);
      p[1] = static_cast<unsigned char>(out[1]);
      p[2] = static_cast<unsigned char>(out[2]);
      p[3] = 255;
    }
  }
}
