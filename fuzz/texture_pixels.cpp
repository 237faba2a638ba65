// Fuzzes the pixel kernels of the texture tools: an image of 0 to 256 texels a
// side made from the bytes goes through the shrinks, the tiling, the
// resamplers and upscalers, the smoothing filters, the height-field
// conversions, the checkerboard, the line drawers, the overglow companion and
// the cloud generator, with bounds from the bytes.
// Layout: an operation byte, two bytes of width and two of height (each
// capped at 256), twelve argument bytes, then the pixels (repeated to fill).
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/vector.h"  // Required for: CVector2
#include "image/imagedata.h"
#include "modelling/texture/bumpsmooth.h"
#include "modelling/texture/fsr.h"
#include "modelling/texture/resize.h"
#include "modelling/texture/upscale.h"
#include "modelling/texture/utilities.h"

namespace {

const int kMaxSide = 256;
const int kArgBytes = 12;

struct PixelInput {
  int op = 0;
  int w = 0, h = 0;
  uint8_t a[kArgBytes] = {};
  const uint8_t* pixels = nullptr;
  size_t nbPixels = 0;
};

int Side(uint8_t lo, uint8_t hi) {
  const int s = lo | (hi & 1) << 8;
  return s > kMaxSide ? kMaxSide : s;
}

// Coordinates and bounds as callers pass them: inside, on the edges, just
// outside and far outside an image of side n.
int Coordinate(uint8_t b, int n) {
  static const int odd[8] = {-1, -2, -1000, 100000, 0x7FFFFFFF, -0x7FFFFFFF - 1, 0, 1};
  if (b >= 248) return odd[b - 248];
  if (b >= 232) return n + (b - 232) - 8;  // n - 8 .. n + 7
  return n > 0 ? b * (n + 2) / 232 - 1 : b - 116;
}

// Floats of a height field: spread values and the odd ones.
float Level(uint8_t b) {
  static const float odd[12] = {0.0f, -0.0f, 1e-30f, 1e30f, -1e30f, INFINITY, -INFINITY, NAN,
                                1.0f, 255.0f, -1.0f, 1.17549435e-38f};
  if (b >= 244) return odd[b - 244];
  return (float(b) - 100.0f) / 8.0f;
}

// A fresh malloc'ed buffer of n bytes filled from the input's pixel bytes.
unsigned char* Fill(const PixelInput& in, size_t n) {
  unsigned char* p = (unsigned char*)malloc(n ? n : 1);
  if (!p) return nullptr;
  for (size_t i = 0; i < n; ++i) p[i] = in.nbPixels ? in.pixels[i % in.nbPixels] : (unsigned char)(i * 37 >> 3);
  return p;
}

// Reads every byte of a result so that a short allocation shows.
unsigned Touch(const unsigned char* p, size_t n) {
  unsigned s = 0;
  for (size_t i = 0; i < n; ++i) s += p[i];
  return s;
}

void Smooth(const PixelInput& in) {
  const size_t n = (size_t)in.w * in.h;
  unsigned char* grey = Fill(in, n);
  if (!grey) return;
  const bool ok = in.a[0] & 1 ? BumpMapBigSmooth(grey, in.w, in.h) : BumpMapSmooth(grey, in.w, in.h);
  if (ok != (in.w > 0 && in.h > 0)) __builtin_trap();
  free(grey);
}

void Heights(const PixelInput& in) {
  const size_t n = (size_t)in.w * in.h;
  float* values = (float*)malloc(n ? n * sizeof(float) : 1);
  if (!values) return;
  for (size_t i = 0; i < n; ++i) values[i] = Level(in.nbPixels ? in.pixels[i % in.nbPixels] : (uint8_t)i);
  const float lo = Level(in.a[1]), hi = Level(in.a[2]);
  if (in.a[0] & 2) {
    // The halving frees the field in every case.
    float* half = RescaleImageFloat(in.w, in.h, values);
    if ((half != nullptr) != (in.w >= 2 && in.h >= 2)) __builtin_trap();
    if (!half) return;
    const int hw = in.w / 2, hh = in.h / 2;
    unsigned char* bytes = CalcBump(half, hw, hh, lo, hi);
    if (bytes) Touch(bytes, (size_t)hw * hh);
    free(bytes);
    free(half);
    return;
  }
  unsigned char* bytes = CalcBump(values, in.w, in.h, lo, hi);
  if ((bytes != nullptr) != (in.w > 0 && in.h > 0)) __builtin_trap();
  if (bytes) {
    Touch(bytes, n);
    // Not above lo: all 0.
    if (!(hi > lo))
      for (size_t i = 0; i < n; ++i)
        if (bytes[i]) __builtin_trap();
  }
  free(bytes);
  free(values);
}

void Board(const PixelInput& in) {
  const int r = Coordinate(in.a[1], 255), g = Coordinate(in.a[2], 255), b = Coordinate(in.a[3], 255);
  const int w = in.a[0] & 1 ? Coordinate(in.a[4], in.w) : in.w;
  const int h = in.a[0] & 2 ? Coordinate(in.a[5], in.h) : in.h;
  if (w > 4096 || h > 4096) {
    // Sides the caller would never ask for: refused or made, never overrun.
    if (w > 0 && h > 0 && (long long)w * h > 16LL << 20) return;
  }
  unsigned char* p = checkboard(w, h, r, g, b);
  if (p) {
    if (w < 1 || h < 1) __builtin_trap();
    const size_t n = (size_t)w * h;
    for (size_t i = 0; i < n; ++i)
      if (p[i * 4 + 3] != 255) __builtin_trap();
  } else if (w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide) {
    __builtin_trap();
  }
  free(p);
}

// The two line drawers touch only the colour of the pixels they draw.
void Lines(const PixelInput& in) {
  const size_t n = (size_t)in.w * in.h * 4;
  unsigned char* rgba = Fill(in, n);
  unsigned char* before = Fill(in, n);
  if (!rgba || !before) {
    free(rgba);
    free(before);
    return;
  }
  const int x0 = Coordinate(in.a[1], in.w), y0 = Coordinate(in.a[2], in.h);
  const int x1 = Coordinate(in.a[3], in.w), y1 = Coordinate(in.a[4], in.h);
  if (in.a[0] & 1) {
    drawlinesurf(x0, y0, x1, y1, rgba, in.w, in.h);
    for (size_t i = 0; i < n; i += 4)
      if (memcmp(rgba + i, before + i, 4) != 0 && (rgba[i] | rgba[i + 1] | rgba[i + 2] || rgba[i + 3] != 255))
        __builtin_trap();
  } else {
    BUFLine(rgba, x0, y0, x1, y1, in.w, in.h);
    for (size_t i = 0; i < n; i += 4) {
      if (rgba[i + 3] != before[i + 3]) __builtin_trap();
      if (memcmp(rgba + i, before + i, 3) != 0 && (rgba[i] | rgba[i + 1] | rgba[i + 2])) __builtin_trap();
    }
  }
  free(rgba);
  free(before);
}

void Glow(const PixelInput& in) {
  const size_t n = (size_t)in.w * in.h * 4;
  unsigned char* rgba = in.a[0] & 1 ? nullptr : Fill(in, n);
  const unsigned short factors = (unsigned short)(in.a[2] | in.a[3] << 8);
  unsigned char* glow = OverglowCompanion(rgba, in.w, in.h, in.a[1] % 5, factors);
  if (glow) {
    if (!rgba || in.w < 1 || in.h < 1) __builtin_trap();
    for (size_t i = 3; i < n; i += 4)
      if (glow[i] != rgba[i]) __builtin_trap();
  }
  free(glow);
  free(rgba);
}

// Clouds over a rectangle from the bytes: the buffer holds the rows the
// rectangle names (the caller's part), at most 257 of them.
void Clouds(const PixelInput& in) {
  const int stride = in.a[0] & 1 ? Coordinate(in.a[5], in.w) : in.w;
  if (stride < 1 || stride > kMaxSide + 8) return;
  const int x0 = Coordinate(in.a[1], stride), x1 = Coordinate(in.a[3], stride);
  int y0 = Coordinate(in.a[2], in.h), y1 = Coordinate(in.a[4], in.h);
  if (y1 > kMaxSide) y1 = kMaxSide;
  const int rows = y1 >= 0 ? y1 + 1 : 1;
  const size_t n = (size_t)stride * rows;
  // Zero pixels are the ones it may write; bit 1 leaves the filled picture.
  unsigned char* grey = in.a[0] & 2 ? Fill(in, n) : (unsigned char*)calloc(n, 1);
  unsigned char* before = (unsigned char*)malloc(n);
  if (!grey || !before) {
    free(grey);
    free(before);
    return;
  }
  memcpy(before, grey, n);
  genereclouds(grey, stride, x0, y0, x1, y1);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < stride; ++x) {
      const size_t i = (size_t)y * stride + x;
      if (grey[i] == before[i]) continue;
      // Only zero pixels of the rectangle change. (Its corners keep their 0
      // only while it is about as tall as wide: a flat one's left and right
      // midpoints fall on its top row.)
      const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
      if (!inside || before[i] != 0) __builtin_trap();
    }
  free(grey);
  free(before);
}

void Shrinks(const PixelInput& in) {
  const int channels = 1 + in.a[1] % 4;
  const size_t n = (size_t)in.w * in.h * channels;
  unsigned char* src = Fill(in, n);
  if (!src) return;
  const int nw = Coordinate(in.a[2], in.w), nh = Coordinate(in.a[3], in.h);
  switch (in.a[0] % 4) {
    case 0: {
      if (nw > 4 * kMaxSide || nh > 4 * kMaxSide) break;
      unsigned char* out = BoxShrinkPixels(in.a[4] & 1 ? nullptr : src, in.w, in.h, channels, nw, nh);
      if (out) Touch(out, (size_t)nw * nh * channels);
      free(out);
      break;
    }
    case 1: {
      unsigned char* out = RepeatPixels2X(src, in.w, in.h, channels, in.a[2] & 1);
      if (out) Touch(out, (size_t)in.w * in.h * channels * 4);
      if ((out != nullptr) != (in.w > 0 && in.h > 0)) __builtin_trap();
      free(out);
      break;
    }
    default: {
      IMAGE_DATAS image = {};
      if (in.w > 0 && in.h > 0) {
        image.data = src;
        src = nullptr;
      }
      image.width = in.w;
      image.height = in.h;
      const bool grey = in.a[0] % 4 == 3;
      if (grey) {
        image.grayscale = 1;
        RescaleImageGrayscale(nw, nh, &image);
      } else {
        RescaleImageBytes(nw, nh, &image, channels);
      }
      if (image.data) {
        if (image.width < 1 || image.height < 1 || image.width > in.w || image.height > in.h) __builtin_trap();
        Touch(image.data, (size_t)image.width * image.height * (grey ? 1 : channels));
      }
      free(image.data);
      break;
    }
  }
  free(src);
}

// A generator the harness seeds from the bytes.
int SeededJitter(void* state) {
  unsigned* s = (unsigned*)state;
  *s = *s * 1103515245u + 12345u;
  return (int)(*s >> 1 & 0x7FFFFFFF);
}

// The halvings, the wrapped doublings, the pattern comparison and the
// pattern and smoothing upscalers. The pattern search costs 625 comparisons
// a texel: its images keep to 16 a side.
void Resamplers(const PixelInput& in) {
  const int op = in.a[0] % 8;
  const bool pattern = op >= 5;
  const int w = pattern ? in.w % 17 : in.w, h = pattern ? in.h % 17 : in.h;
  const bool colour = in.a[1] & 1;
  const size_t n = (size_t)w * h * (colour ? 4 : 1);
  unsigned char* src = Fill(in, n);
  if (!src) return;
  unsigned state = in.a[2] | in.a[3] << 8;
  unsigned char* out = nullptr;
  size_t bytes = 0;
  switch (op) {
    case 0:
      out = colour ? ResizeDownColor(src, w, h) : ResizeDown(src, w, h);
      if ((out != nullptr) != (w >= 2 && h >= 2)) __builtin_trap();
      bytes = (size_t)(w / 2) * (h / 2) * (colour ? 4 : 1);
      break;
    case 1:
      out = colour ? ResizeUpColor(src, w, h) : ResizeUp(src, w, h);
      bytes = (size_t)w * h * 4 * (colour ? 4 : 1);
      break;
    case 2: {
      // Patches of 81 bytes from the pixels, pattern indices past either end.
      unsigned char patch[81], tmp[81];
      for (int i = 0; i < 81; ++i) patch[i] = n ? src[i % n] : (unsigned char)i;
      const int k1 = Coordinate(in.a[4], CARSPTR_PATTERNS), k2 = Coordinate(in.a[5], CARSPTR_PATTERNS);
      const int e = compare(patch, k1, k2, Coordinate(in.a[6], 255), tmp);
      const bool valid = k1 >= 0 && k1 < CARSPTR_PATTERNS && k2 >= 0 && k2 < CARSPTR_PATTERNS;
      if (!valid && e != -1) __builtin_trap();
      break;
    }
    case 3:
    case 4: {
      // The smoothing doubling releases its source when it succeeds.
      unsigned char* rgba = Fill(in, (size_t)w * h * 4);
      if (!rgba) break;
      out = textureupscale(rgba, w, h);
      if (!out) free(rgba);
      bytes = (size_t)w * h * 16;
      if (out)
        for (size_t i = 3; i < bytes; i += 4)
          if (out[i] != 255) __builtin_trap();
      break;
    }
    case 5:
      out = UpscaleGrayScale4X(src, w, h, in.a[4] & 1 ? nullptr : SeededJitter, &state);
      bytes = (size_t)w * h * 16;
      break;
    case 6:
      out = UpscaleTextureX2(colour ? src : nullptr, w, h, SeededJitter, &state);
      if (!colour) {
        free(out);
        unsigned char* rgba = Fill(in, (size_t)w * h * 4);
        out = rgba ? UpscaleTextureX2(rgba, w, h, SeededJitter, &state) : nullptr;
        free(rgba);
      }
      bytes = (size_t)w * h * 16;
      break;
    default:
      out = UpscaleBumpX2(src, w, h, SeededJitter, &state);
      bytes = (size_t)w * h * 4;
      break;
  }
  if (out) Touch(out, bytes);
  free(out);
  free(src);
}

// The edge-adaptive doubling of RGBA and grey images (up to 128 a side, one
// or two workers), and its two per-pixel stages at positions from the bytes.
void EdgeAdaptive(const PixelInput& in) {
  const int w = in.a[0] & 4 ? in.w : in.w % 129, h = in.a[0] & 4 ? in.h : in.h % 129;
  const bool grey = in.a[0] & 1;
  const size_t n = (size_t)w * h * 4;
  unsigned char* src = Fill(in, n);
  if (!src) return;
  const int workers = 1 + (in.a[0] >> 1 & 1);
  if (in.a[0] & 8) {
    FSR f;
    f.Setup(w, h);
    f.Image = w > 0 && h > 0 ? src : nullptr;
    for (int k = 0; k < 4 && f.Image; ++k) {
      CVector2 p;
      p.Init((float)Coordinate(in.a[1 + 2 * k], 2 * w) + (in.a[9] & 3) * 0.25f,
             (float)Coordinate(in.a[2 + 2 * k], 2 * h) - (in.a[10] & 3) * 0.25f);
      const FsrColour c = f.FsrEasuF(p);
      f.Width = w, f.Height = h;
      const FsrColour d = f.FsrRcasF(p);
      (void)c;
      (void)d;
    }
  } else {
    unsigned char* out = grey ? FSRUpscaleBUMP2x(src, w, h, workers) : FSRUpscaleRGBA2x(src, w, h, workers);
    if ((out != nullptr) != (w >= 1 && h >= 1)) __builtin_trap();
    if (out) Touch(out, (size_t)w * h * 4 * (grey ? 1 : 4));
    free(out);
  }
  free(src);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PixelInput in;
  const size_t head = 5 + kArgBytes;
  in.op = size > 0 ? data[0] : 0;
  in.w = Side(size > 1 ? data[1] : 0, size > 2 ? data[2] : 0);
  in.h = Side(size > 3 ? data[3] : 0, size > 4 ? data[4] : 0);
  for (int i = 0; i < kArgBytes && 5 + (size_t)i < size; ++i) in.a[i] = data[5 + i];
  if (size > head) {
    in.pixels = data + head;
    in.nbPixels = size - head;
  }
  srand(in.a[kArgBytes - 1]);
  switch (in.op % 9) {
    case 0: Smooth(in); break;
    case 1: Heights(in); break;
    case 2: Board(in); break;
    case 3: Lines(in); break;
    case 4: Glow(in); break;
    case 5: Clouds(in); break;
    case 6: Shrinks(in); break;
    case 7: Resamplers(in); break;
    default: EdgeAdaptive(in); break;
  }
  return 0;
}
