// The edge-adaptive 2x upscaler with sharpening, held against a float64
// transcription and the properties of its two stages.
#include "modelling/texture/fsr.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "foundation/vector.h"
#include "fsr_literal.h"
#include "test_rng.h"

namespace fsr_cases {

std::vector<unsigned char> Take(unsigned char* p, size_t n) {
  std::vector<unsigned char> v;
  if (p) v.assign(p, p + n);
  free(p);
  return v;
}

// A photo-like RGBA image: smooth gradients, a few hard edges and noise.
std::vector<unsigned char> PhotoLike(int w, int h, unsigned seed) {
  Rng rng{seed};
  std::vector<unsigned char> v((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        int s = (x * (3 + c) + y * (5 - c)) % 200 + (int)rng.Below(40);
        if ((x + 2 * y) % 11 < 3) s = 255 - s / 2;  // diagonal stripes
        v[((size_t)y * w + x) * 4 + c] = (unsigned char)(s > 255 ? 255 : s);
      }
  return v;
}

CVector2 At(int x, int y) {
  CVector2 p;
  p.Init((float)x, (float)y);
  return p;
}

TEST(FsrTest, UniformImagesStayUniform) {
  struct Row {
    int w, h;
    unsigned char c[4];
  } rows[] = {
      {1, 1, {0, 0, 0, 0}}, {1, 1, {200, 13, 77, 128}}, {5, 3, {255, 255, 255, 255}}, {4, 6, {161, 174, 199, 3}}};
  for (const Row& r : rows) {
    std::vector<unsigned char> img;
    for (int i = 0; i < r.w * r.h; ++i) img.insert(img.end(), r.c, r.c + 4);
    const std::vector<unsigned char> out = Take(FSRUpscaleRGBA2x(img.data(), r.w, r.h, 1), img.size() * 4);
    ASSERT_EQ(out.size(), img.size() * 4);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], r.c[i % 4]) << r.w << "x" << r.h << " byte " << i;
  }
  // A grey map of w x h gives a grey map of 2w x 2h.
  std::vector<unsigned char> grey(7 * 3, 91);
  EXPECT_EQ(Take(FSRUpscaleBUMP2x(grey.data(), 7, 3, 1), 84), std::vector<unsigned char>(84, 91));
}

TEST(FsrTest, EasuStaysWithinItsFourNearestTexels) {
  const int w = 13, h = 9;
  const std::vector<unsigned char> img = PhotoLike(w, h, 3);
  FSR fsr;
  fsr.Setup(w, h);
  fsr.Image = img.data();
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < 2 * w; ++x) {
      const FsrColour c = fsr.FsrEasuF(At(x, y));
      const float v[4] = {c.r, c.g, c.b, c.a};
      // The base texel truncates x / 2 - 1/4 toward zero; the right and lower
      // neighbours wrap.
      const int fx = (int)(x * 0.5f - 0.25f), fy = (int)(y * 0.5f - 0.25f);
      const int cols[2] = {fx, (fx + 1) % w}, rows[2] = {fy, (fy + 1) % h};
      for (int k = 0; k < 4; ++k) {
        float lo = 1, hi = 0;
        for (int a = 0; a < 2; ++a)
          for (int b = 0; b < 2; ++b) {
            const float t = img[((size_t)rows[a] * w + cols[b]) * 4 + k] * 0.003921569f;
            lo = t < lo ? t : lo, hi = t > hi ? t : hi;
          }
        ASSERT_GE(v[k], lo) << x << "," << y << " channel " << k;
        ASSERT_LE(v[k], hi) << x << "," << y << " channel " << k;
      }
    }
}

TEST(FsrTest, FirstPixelReadsTheFirstColumnAndRowAndTheLastOnesWrap) {
  const int w = 4, h = 4;
  std::vector<unsigned char> img = PhotoLike(w, h, 9);
  FSR fsr;
  fsr.Setup(w, h);
  fsr.Image = img.data();
  const FsrColour first = fsr.FsrEasuF(At(0, 0));
  const FsrColour last = fsr.FsrEasuF(At(2 * w - 1, 2 * h - 1));
  // Column 3 and row 3 would be the taps left of and above (0, 0) if the
  // addressing wrapped there: changing them leaves output (0, 0) alone.
  std::vector<unsigned char> edited = img;
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k)
      edited[((size_t)i * w + 3) * 4 + k] ^= 0x80, edited[((size_t)3 * w + i) * 4 + k] ^= 0x80;
  }
  fsr.Image = edited.data();
  const FsrColour again = fsr.FsrEasuF(At(0, 0));
  EXPECT_EQ(again.r, first.r);
  EXPECT_EQ(again.a, first.a);
  // The last output pixel's taps right of and below the image read column and
  // row 0: changing column 0 moves it.
  std::vector<unsigned char> left = img;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) left[((size_t)i * w) * 4 + k] ^= 0x80;
  fsr.Image = left.data();
  const FsrColour moved = fsr.FsrEasuF(At(2 * w - 1, 2 * h - 1));
  EXPECT_TRUE(moved.r != last.r || moved.g != last.g || moved.b != last.b || moved.a != last.a);
  // The set-up of a 4 x 4 input: offsets -0.25 and the reciprocal sizes.
  EXPECT_FLOAT_EQ(fsr.Con0[2], -0.25f);
  EXPECT_FLOAT_EQ(fsr.Con1[3], -0.25f);
  EXPECT_FLOAT_EQ(fsr.Con3[1], 1.0f);
}

TEST(FsrTest, VerticalStepEdgeStaysMonotonic) {
  const int w = 16, h = 6;
  std::vector<unsigned char> img((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) img[((size_t)y * w + x) * 4 + k] = x < w / 2 ? 0 : 255;
  const std::vector<unsigned char> out = Take(FSRUpscaleRGBA2x(img.data(), w, h, 1), img.size() * 4);
  ASSERT_EQ(out.size(), img.size() * 4);
  // Up to the columns whose taps wrap back to the dark first column.
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 1; x <= 2 * w - 4; ++x)
      for (int k = 0; k < 4; ++k)
        ASSERT_LE(out[((size_t)y * 2 * w + x - 1) * 4 + k], out[((size_t)y * 2 * w + x) * 4 + k]) << x << "," << y;
}

TEST(FsrTest, WithinOneLevelOfTheFloat64Transcription) {
  struct Row {
    int w, h;
    unsigned seed;
  } rows[] = {{1, 1, 1}, {2, 3, 2}, {17, 11, 3}, {32, 24, 4}};
  for (const Row& r : rows) {
    const std::vector<unsigned char> img = PhotoLike(r.w, r.h, r.seed);
    const std::vector<unsigned char> ours = Take(FSRUpscaleRGBA2x(img.data(), r.w, r.h, 2), img.size() * 4);
    const std::vector<unsigned char> ref = fsr_literal::Upscale(img.data(), r.w, r.h);
    ASSERT_EQ(ours.size(), ref.size());
    for (size_t i = 0; i < ref.size(); ++i) ASSERT_LE(abs(ours[i] - ref[i]), 1) << r.w << "x" << r.h << " byte " << i;
  }
}

TEST(FsrTest, WorkerCountDoesNotChangeTheBytes) {
  const int w = 70, h = 45;
  const std::vector<unsigned char> img = PhotoLike(w, h, 11);
  const std::vector<unsigned char> one = Take(FSRUpscaleRGBA2x(img.data(), w, h, 1), img.size() * 4);
  EXPECT_EQ(Take(FSRUpscaleRGBA2x(img.data(), w, h, 8), img.size() * 4), one);
  std::vector<unsigned char> grey((size_t)w * h);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = img[i * 4 + 1];
  const std::vector<unsigned char> g1 = Take(FSRUpscaleBUMP2x(grey.data(), w, h, 1), grey.size() * 4);
  EXPECT_EQ(Take(FSRUpscaleBUMP2x(grey.data(), w, h, 8), grey.size() * 4), g1);
}

TEST(FsrTest, RefusedSizes) {
  const unsigned char px[16] = {};
  EXPECT_EQ(FSRUpscaleRGBA2x(nullptr, 1, 1), nullptr);
  EXPECT_EQ(FSRUpscaleRGBA2x(px, 0, 1), nullptr);
  EXPECT_EQ(FSRUpscaleRGBA2x(px, 1, 0), nullptr);
  EXPECT_EQ(FSRUpscaleRGBA2x(px, FSR_MAX_SIDE / 2 + 1, 1), nullptr);  // a doubled side above 16,384
  EXPECT_EQ(FSRUpscaleBUMP2x(px, 1, FSR_MAX_SIDE / 2 + 1), nullptr);
  EXPECT_EQ(FSRUpscaleBUMP2x(px, -2, 2), nullptr);
  // The per-pixel stages answer zero outside their output instead of reading
  // outside the image.
  std::vector<unsigned char> img(2 * 2 * 4, 200);
  FSR fsr;
  fsr.Setup(2, 2);
  fsr.Image = img.data();
  const CVector2 outside[] = {At(4, 0), At(0, 4), At(-1, 0), At(0, -5000)};
  for (const CVector2& p : outside) {
    EXPECT_EQ(fsr.FsrEasuF(p).r, 0.0f) << p.x << "," << p.y;
    EXPECT_EQ(fsr.FsrRcasF(p).a, 0.0f) << p.x << "," << p.y;
  }
  CVector2 nan;
  nan.Init(NAN, 0);
  EXPECT_EQ(fsr.FsrEasuF(nan).g, 0.0f);
  EXPECT_EQ(fsr.FsrRcasF(nan).b, 0.0f);
  EXPECT_GT(fsr.FsrEasuF(At(3, 3)).r, 0.0f);
}

}  // namespace fsr_cases
