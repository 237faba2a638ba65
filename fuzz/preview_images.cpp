// Fuzzes the dialogs' previews: the scene thumbnail's blur (CalcFlou) and the
// picture fitted into a square (DrawImageVisionnage), over pictures of any
// size from 1 to 2048 a side, grey, with alpha or plain, whose pixels repeat
// the input's bytes. Probe pixels of both are checked against the steps as
// written, one pixel at a time.
//
// Input: byte 0 the kind (low two bits mod 3: plain, alpha, grey; bit 2 dark
// mode), then four little-endian 16-bit sides (source width and height,
// target width and height, each taken mod 2048, plus 1), three bytes of
// background colour, then the pixel bytes.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "editor/dialogs/preview.h"
#include "harness_limits.h"
#include "platform/duzod/startup.h"  // Required for: DARK_MODE

namespace {

enum { HEADER = 12, PROBES = 24 };

int Side(const uint8_t* p) { return (int)((p[0] | (p[1] << 8)) % 2048) + 1; }

// One blur sample as written: edges take a source pixel, inside the bilinear
// blend with each row's blend cut to a whole value.
float Sample(const unsigned char* s, int sw, int sh, float ax, float ay, int X, int Y, int k) {
  const float sy = (float)Y * ay, sx = (float)X * ax;
  const int r = (int)sy;
  if (r < 0 || r >= sh - 1) {
    const int row = r < 0 ? 0 : sh - 1;
    const int col = sx < 0 ? 0 : sx >= (float)(sw - 1) ? sw - 1 : (int)sx;
    return s[((size_t)row * (size_t)sw + (size_t)col) * 4 + (size_t)k];
  }
  if (sx < 0 || sx >= (float)(sw - 1)) return s[((size_t)r * (size_t)sw + (size_t)(sx < 0 ? 0 : sw - 1)) * 4 + (size_t)k];
  const int c = (int)sx;
  const float fx = sx - (float)c, fy = sy - (float)r;
  const unsigned char* a = s + ((size_t)r * (size_t)sw + (size_t)c) * 4 + k;
  const unsigned char* b = a + (size_t)sw * 4;
  const int top = (int)((float)a[0] + (float)(a[4] - a[0]) * fx);
  const int bottom = (int)((float)b[0] + (float)(b[4] - b[0]) * fx);
  return (float)top + (float)(bottom - top) * fy;
}

int BlurAt(const unsigned char* s, int sw, int sh, int W, int H, int x, int y, int k) {
  const float ax = (float)(sw - 2) / (float)W, ay = (float)(sh - 2) / (float)H;
  int sum = 0;
  for (int i = -5; i <= 5; i++)
    for (int j = -5; j <= 5; j++) sum = (int)((double)sum + (double)Sample(s, sw, sh, ax, ay, x + j, y + i, k));
  const int v = (int)((float)sum * 0.008264462f);
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// The fitted preview's pixel as written.
void FitAt(const IMAGE_DATAS& im, int W, int H, int background, int x, int y, unsigned char out[4]) {
  const int Wi = im.width, Hi = im.height;
  const int c = DARK_MODE == 1 ? 0x1F1F1F : background;
  const unsigned char back[4] = {(unsigned char)(c & 255), (unsigned char)((c >> 8) & 255),
                                 (unsigned char)((c >> 16) & 255), 255};
  int column, row;
  if (Hi >= Wi) {
    const float s = (float)(Hi - 1) / (float)H;
    const int ox = (int)(((float)Wi - (float)W * s) / 2.0f);
    const float v = (float)x * s + (float)ox;
    column = v > -1.0f && v < (float)Wi ? (int)v : -1;
    row = (int)((long long)(Hi - 1) * y / H);
  } else {
    const float s = (float)(Wi - 1) / (float)W;
    const int oy = (int)(((float)Hi - (float)H * s) / 2.0f);
    const float v = (float)y * s + (float)oy;
    row = v > -1.0f && v < (float)Hi ? (int)v : -1;
    column = (int)((long long)x * (Wi - 1) / W);
  }
  if (column < 0 || row < 0) {
    memcpy(out, back, 4);
    return;
  }
  if (im.grayscale) {
    out[0] = out[1] = out[2] = im.data[(size_t)row * (size_t)Wi + (size_t)column];
    out[3] = 255;
    return;
  }
  const unsigned char* p = im.data + ((size_t)row * (size_t)Wi + (size_t)column) * 4;
  if (!im.alpha) {
    memcpy(out, p, 4);
    return;
  }
  const float k = (((x / 8) + (y / 8)) & 1) ? 170.0f : 100.0f;
  for (int i = 0; i < 3; i++) out[i] = (unsigned char)(int)(((float)p[i] - k) * ((float)p[3] * (1.0f / 255.0f)) + k);
  out[3] = p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HEADER) return 0;
  const int kind = (data[0] & 3) % 3;
  const int sw = Side(data + 1), sh = Side(data + 3), W = Side(data + 5), H = Side(data + 7);
  const int background = data[9] | (data[10] << 8) | (data[11] << 16);
  const size_t bpp = kind == 2 ? 1 : 4;
  const size_t sourceBytes = (size_t)sw * (size_t)sh * bpp;
  if (FuzzSkipsPicture(sourceBytes) || FuzzSkipsPicture((size_t)W * (size_t)H * 4)) return 0;
  const uint8_t* pixels = data + HEADER;
  const size_t n = size - HEADER;
  std::vector<unsigned char> source(sourceBytes);
  for (size_t i = 0; i < sourceBytes; i++) source[i] = n ? pixels[i % n] : 0;
  DARK_MODE = (data[0] >> 2) & 1;

  IMAGE_DATAS im = {};
  im.data = source.data();
  im.width = sw;
  im.height = sh;
  im.alpha = kind == 1;
  im.grayscale = kind == 2;
  unsigned char* fitted = DrawImageVisionnage(&im, W, H, background);
  if (!fitted) __builtin_trap();
  // The blur takes four bytes a pixel: a grey picture's bytes spread.
  std::vector<unsigned char> rgba;
  if (kind == 2) {
    rgba.resize((size_t)sw * (size_t)sh * 4);
    for (size_t i = 0; i < (size_t)sw * (size_t)sh; i++)
      rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = source[i], rgba[4 * i + 3] = 255;
  }
  const unsigned char* blurSource = kind == 2 ? rgba.data() : source.data();
  std::vector<unsigned char> blurred((size_t)W * (size_t)H * 4);
  CalcFlou(blurSource, sw, sh, blurred.data(), W, H);

  // Probes: the corners and places spread by the input's bytes.
  for (int p = 0; p < PROBES; p++) {
    int x, y;
    if (p < 4) {
      x = p & 1 ? W - 1 : 0;
      y = p & 2 ? H - 1 : 0;
    } else {
      const uint8_t a = n ? pixels[(size_t)p * 7 % n] : 0, b = n ? pixels[(size_t)p * 13 % n] : 0;
      x = (int)(((unsigned)a * 257u + (unsigned)p * 911u) % (unsigned)W);
      y = (int)(((unsigned)b * 263u + (unsigned)p * 577u) % (unsigned)H);
    }
    unsigned char want[4];
    FitAt(im, W, H, background, x, y, want);
    if (memcmp(want, fitted + ((size_t)y * (size_t)W + (size_t)x) * 4, 4) != 0) __builtin_trap();
    const unsigned char* got = blurred.data() + ((size_t)y * (size_t)W + (size_t)x) * 4;
    for (int k = 0; k < 3; k++)
      if (got[k] != BlurAt(blurSource, sw, sh, W, H, x, y, k)) __builtin_trap();
    if (got[3] != 255) __builtin_trap();
  }
  free(fitted);
  DARK_MODE = 0;
  return 0;
}
