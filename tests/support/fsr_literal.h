// A float64 transcription of the edge-adaptive 2x upscale and its sharpening,
// step by step as written (gathers at normalised points, truncating indices,
// division forms), for the tests to hold the float upscaler against.
#pragma once

#include <math.h>
#include <stdlib.h>

#include <vector>

namespace fsr_literal {

// NaN operands passed over, as the shading languages do.
inline double Max(double a, double b) { return fmax(a, b); }
inline double Min(double a, double b) { return fmin(a, b); }
inline double Sat(double a) { return Min(Max(a, 0.0), 1.0); }

struct Image {
  std::vector<unsigned char> px;  // RGBA
  int W, H;
  double C(int col, int row, int k) const { return px[((size_t)row * W + col) * 4 + k] * 0.003921569; }
  // 0.5 R + G + 0.5 B taken from the integer R + 2 G + B, so that equal lumas
  // are equal (the length analysis divides by luma differences).
  double L(int col, int row) const {
    const unsigned char* p = &px[((size_t)row * W + col) * 4];
    return (p[0] + 2 * p[1] + p[2]) * 0.0019607844;
  }
};

// The 2 x 2 gather at normalised (x, y): channel k (4: the luma) of (cx0, cy1),
// (cx1, cy1), (cx1, cy0), (cx0, cy0).
inline void Gather(const Image& im, double x, double y, int k, double* out) {
  const int W = im.W, H = im.H;
  const int cx0 = (W + (int)trunc(x * W - 0.5)) % W, cx1 = (W + (int)trunc(x * W + 0.5)) % W;
  const int cy0 = (H + (int)trunc(y * H - 0.5)) % H, cy1 = (H + (int)trunc(y * H + 0.5)) % H;
  if (k == 4) {
    out[0] = im.L(cx0, cy1), out[1] = im.L(cx1, cy1), out[2] = im.L(cx1, cy0), out[3] = im.L(cx0, cy0);
    return;
  }
  out[0] = im.C(cx0, cy1, k), out[1] = im.C(cx1, cy1, k), out[2] = im.C(cx1, cy0, k), out[3] = im.C(cx0, cy0, k);
}

inline void Set(double& dx, double& dy, double& len, double w, double lA, double lB, double lC, double lD, double lE) {
  double lenX = 1.0 / Max(fabs(lD - lC), fabs(lC - lB));
  const double dirX = lD - lB;
  dx += dirX * w;
  lenX = Sat(fabs(dirX) * lenX);
  len += lenX * lenX * w;
  double lenY = 1.0 / Max(fabs(lE - lC), fabs(lC - lA));
  const double dirY = lE - lA;
  dy += dirY * w;
  lenY = Sat(fabs(dirY) * lenY);
  len += lenY * lenY * w;
}

inline void Easu(const Image& im, int ox, int oy, double* pix) {
  const double W = im.W, H = im.H;
  const double con0[4] = {0.5, 0.5, -0.25, -0.25};
  const double con1[4] = {1 / W, 1 / H, 1 / W, -1 / H};
  const double con2[4] = {-1 / W, 2 / H, 1 / W, 2 / H};
  const double con3[2] = {0, 4 / H};
  double ppx = ox * con0[0] + con0[2], ppy = oy * con0[1] + con0[3];
  const double fx = trunc(ppx), fy = trunc(ppy);
  ppx -= fx, ppy -= fy;
  const double p0x = fx * con1[0] + con1[2], p0y = fy * con1[1] + con1[3];
  const double px[4] = {p0x, p0x + con2[0], p0x + con2[2], p0x + con3[0]};
  const double py[4] = {p0y, p0y + con2[1], p0y + con2[3], p0y + con3[1]};
  double g[4][5][4];  // gather q, channel k (4: luma), element
  for (int q = 0; q < 4; ++q)
    for (int k = 0; k < 5; ++k) Gather(im, px[q], py[q], k, g[q][k]);
  auto L = [&](int q, int e) { return g[q][4][e]; };
  const double bL = L(0, 0), cL = L(0, 1), iL = L(1, 0), jL = L(1, 1), fL = L(1, 2), eL = L(1, 3);
  const double kL = L(2, 0), lL = L(2, 1), hL = L(2, 2), gL = L(2, 3), oL = L(3, 2), nL = L(3, 3);
  double dx = 0, dy = 0, len = 0;
  Set(dx, dy, len, (1 - ppx) * (1 - ppy), bL, eL, fL, gL, jL);
  Set(dx, dy, len, ppx * (1 - ppy), cL, fL, gL, hL, kL);
  Set(dx, dy, len, (1 - ppx) * ppy, fL, iL, jL, kL, nL);
  Set(dx, dy, len, ppx * ppy, gL, jL, kL, lL, oL);
  double dirR = dx * dx + dy * dy;
  const bool zro = dirR < 1.0 / 32768.0;
  dirR = zro ? 1.0 : 1.0 / sqrt(dirR);
  if (zro) dx = 1.0;
  dx *= dirR, dy *= dirR;
  len = len * 0.5;
  len *= len;
  const double stretch = (dx * dx + dy * dy) / Max(fabs(dx), fabs(dy));
  const double len2x = 1.0 + (stretch - 1.0) * len, len2y = 1.0 - 0.5 * len;
  const double lob = 0.5 + ((1.0 / 4.0 - 0.04) - 0.5) * len;
  const double clp = 1.0 / lob;
  // Tap offsets and their (gather, element): b c i j f e k l h g o n.
  const double ox_[12] = {0, 1, -1, 0, 0, -1, 1, 2, 2, 1, 1, 0};
  const double oy_[12] = {-1, -1, 1, 1, 0, 0, 1, 1, 0, 0, 2, 2};
  const int gq[12] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3};
  const int ge[12] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 2, 3};
  double aC[4] = {0, 0, 0, 0}, aW = 0;
  for (int t = 0; t < 12; ++t) {
    const double offx = ox_[t] - ppx, offy = oy_[t] - ppy;
    double vx = offx * dx + offy * dy, vy = offx * -dy + offy * dx;
    vx *= len2x, vy *= len2y;
    const double d2 = Min(vx * vx + vy * vy, clp);
    double wB = 2.0 / 5.0 * d2 - 1.0, wA = lob * d2 - 1.0;
    wB *= wB, wA *= wA;
    wB = 25.0 / 16.0 * wB - (25.0 / 16.0 - 1.0);
    double w = wB * wA;
    if (w != w) w = 1;
    for (int k = 0; k < 4; ++k) aC[k] += g[gq[t]][k][ge[t]] * w;
    aW += w;
  }
  for (int k = 0; k < 4; ++k) {
    // f, g, j, k
    const double a = g[1][k][2], b = g[2][k][3], c = g[1][k][1], d = g[2][k][0];
    const double mn = Min(Min(a, Min(b, c)), d), mx = Max(Max(a, Max(b, c)), d);
    pix[k] = Sat(Min(mx, Max(mn, aC[k] / aW)));
  }
}

inline void Rcas(const Image& im, int x, int y, double* pix) {
  const int W = im.W, H = im.H;
  auto at = [&](double cx, double cy, int k) { return im.C((W + (int)trunc(cx)) % W, (H + (int)trunc(cy)) % H, k); };
  double b[4], d[4], e[4], f[4], h[4];
  for (int k = 0; k < 4; ++k) {
    b[k] = at(x + 0.5, y - 0.5, k), d[k] = at(x - 0.5, y + 0.5, k), e[k] = at(x + 0.5, y + 0.5, k);
    f[k] = at(x + 1.5, y + 0.5, k), h[k] = at(x + 0.5, y + 1.5, k);
  }
  double lobe[3];
  for (int k = 0; k < 3; ++k) {
    const double mn4 = Min(Min(b[k], Min(d[k], f[k])), h[k]), mx4 = Max(Max(b[k], Max(d[k], f[k])), h[k]);
    const double hitMin = Min(mn4, e[k]) / (4.0 * mx4);
    const double hitMax = (1.0 - Max(mx4, e[k])) / (4.0 * mn4 - 4.0);
    lobe[k] = Max(-hitMin, hitMax);
  }
  const double l = Max(-0.1875, Min(Max(lobe[0], Max(lobe[1], lobe[2])), 0.0)) * 0.9794203;
  const double rcp = 1.0 / (4.0 * l + 1.0);
  for (int k = 0; k < 4; ++k) pix[k] = Sat((l * b[k] + l * d[k] + l * h[k] + l * f[k] + e[k]) * rcp);
}

// The whole 2x upscale of an RGBA w x h image.
inline std::vector<unsigned char> Upscale(const unsigned char* rgba, int w, int h) {
  Image in{std::vector<unsigned char>(rgba, rgba + (size_t)w * h * 4), w, h};
  Image mid{std::vector<unsigned char>((size_t)w * h * 16), 2 * w, 2 * h};
  double p[4];
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < 2 * w; ++x) {
      Easu(in, x, y, p);
      for (int k = 0; k < 4; ++k) mid.px[((size_t)y * 2 * w + x) * 4 + k] = (unsigned char)trunc(255 * p[k]);
    }
  std::vector<unsigned char> out(mid.px.size());
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < 2 * w; ++x) {
      Rcas(mid, x, y, p);
      for (int k = 0; k < 4; ++k) out[((size_t)y * 2 * w + x) * 4 + k] = (unsigned char)trunc(255 * p[k]);
    }
  return out;
}

}  // namespace fsr_literal
