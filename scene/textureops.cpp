// Texture reduction and glow copies.
#include "scene/textureops.h"

#include <stdlib.h>

#include "image/imagedata.h"
#include "scene/qel.h"  // Required for: precalc_colors

unsigned char* OverglowTexture(const IMAGE_DATAS* image, unsigned short colour, int mode) {
  if (mode < 1 || mode > 3 || !image || !image->data) return nullptr;
  const size_t bytes = ImageBytes(image->width, image->height, 4);
  if (bytes == 0) return nullptr;
  unsigned char* out = static_cast<unsigned char*>(malloc(bytes));
  if (!out) return nullptr;
  // The mode-3 tables belong to this call: two workers may glow with different colours.
  int gains[3][256];
  const int* table[3];
  if (mode == 3) {
    const int k[3] = {colour & 15, (colour >> 4) & 15, (colour >> 8) & 15};
    for (int c = 0; c < 3; ++c) {
      for (int v = 0; v < 256; ++v) gains[c][v] = v * k[c] >= 1024 ? 255 : (v * k[c]) / 4;
      table[c] = gains[c];
    }
  } else {
    table[0] = table[1] = table[2] = precalc_colors[mode];
  }
  const unsigned char* in = image->data;
  for (size_t i = 0; i < bytes; i += 4) {
    out[i] = static_cast<unsigned char>(table[0][in[i]]);
    out[i + 1] = static_cast<unsigned char>(table[1][in[i + 1]]);
    out[i + 2] = static_cast<unsigned char>(table[2][in[i + 2]]);
    out[i + 3] = in[i + 3];
  }
  return out;
}

unsigned char* ReDim(IMAGE_DATAS* image, unsigned int flags) {
  if (!image || !image->data || image->width < 1 || image->height < 1) return nullptr;
  const int W = image->width, H = image->height;
  const int m = (W >= 2049 && H >= 2049) ? 2 : 1;
  int T = 0;
  bool changed = false;
  if (flags & 0x1000) {
    T = 128 * m;
    changed = W > T && H > T;
  }
  if ((flags & 0x100) && W > 256 * m && H > 256 * m) T = 256 * m, changed = true;
  if ((flags & 0x800) && W > 512 * m && H > 512 * m) T = 512 * m, changed = true;
  int w2 = T, h2 = T;
  if ((flags & 0x40000) && W >= 257 && H >= 257) {
    w2 = W / 2;
    h2 = H / 2;
  } else if (!changed) {
    return nullptr;
  }
  const int bpp = image->grayscale ? 1 : 4;
  const size_t bytes = ImageBytes(w2, h2, bpp);
  unsigned char* out = bytes ? static_cast<unsigned char*>(malloc(bytes)) : nullptr;
  if (!out) return nullptr;
  const unsigned char* in = image->data;
  const size_t row = static_cast<size_t>(W) * bpp;
  for (int y = 0; y < h2; ++y) {
    const int sy = h2 > 1 ? static_cast<int>(static_cast<long long>(y) * (H - 1) / (h2 - 1)) : 0;
    const bool lastRow = sy >= H - 1;
    const unsigned char* r0 = in + sy * row;
    const unsigned char* r1 = lastRow ? r0 : r0 + row;
    unsigned char* o = out + static_cast<size_t>(y) * w2 * bpp;
    for (int x = 0; x < w2; ++x) {
      const int sx = w2 > 1 ? static_cast<int>(static_cast<long long>(x) * (W - 1) / (w2 - 1)) : 0;
      const int next = sx < W - 1 ? bpp : 0;  // the last column repeats itself
      const size_t at = static_cast<size_t>(sx) * bpp;
      for (int k = 0; k < bpp; ++k) {
        const int a = r0[at + k], b = r0[at + next + k];
        if (lastRow) {
          *o++ = static_cast<unsigned char>((a + b) / 2);
        } else {
          const int c = r1[at + k], d = r1[at + next + k];
          *o++ = static_cast<unsigned char>((a + b + c + d) / 4);
        }
      }
    }
  }
  free(image->data);
  image->data = out;
  image->width = w2;
  image->height = h2;
  return out;
}
