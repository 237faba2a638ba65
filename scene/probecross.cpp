// The six-face probe cross, the placement of one face into it, the half turn of
// a finished map and the cube face table.
#include <stdint.h>  // Required for: uint32_t
#include <stdlib.h>  // Required for: malloc, free
#include <string.h>  // Required for: memcpy

#include "scene/probes.h"

const ProbeCubeFace ProbeCubeFaces[6] = {
    {{0, 0, 1}, 1, 1, 0, 0},   // +Z
    {{0, 0, -1}, 1, 3, 1, 1},  // -Z
    {{1, 0, 0}, 2, 1, 0, 0},   // +X
    {{-1, 0, 0}, 0, 1, 0, 0},  // -X
    {{0, 1, 0}, 1, 2, 0, 0},   // +Y
    {{0, -1, 0}, 1, 0, 0, 0},  // -Y
};

IMAGE_DATAS probic = {};
int size_probic = 0;

namespace {

// The cross is allocated by whoever sets size_probic; a stale or foreign record
// (another face size, freed pixels) must not be written through.
bool CrossHolds(int s) {
  return s > 0 && probic.data && (long long)probic.width == 3LL * s && (long long)probic.height == 4LL * s;
}

// Pixels move as 32-bit words (copied through memcpy: the buffers are bytes);
// this word has the alpha byte set whatever the byte order.
uint32_t AlphaWord() {
  const unsigned char bytes[4] = {0, 0, 0, 255};
  uint32_t w;
  memcpy(&w, bytes, 4);
  return w;
}

// n pixels from src to dst with alpha 255, in order or reversed.
void CopyOpaque(unsigned char* dst, const unsigned char* src, size_t n, bool reversed) {
  const uint32_t alpha = AlphaWord();
  if (reversed) {
    for (size_t k = 0; k < n; ++k) {
      uint32_t w;
      memcpy(&w, src + 4 * k, 4);
      w |= alpha;
      memcpy(dst + 4 * (n - 1 - k), &w, 4);
    }
  } else {
    for (size_t k = 0; k < n; ++k) {
      uint32_t w;
      memcpy(&w, src + 4 * k, 4);
      w |= alpha;
      memcpy(dst + 4 * k, &w, 4);
    }
  }
}

}  // namespace

bool setDataToProbe(unsigned char* pixels, int x, int y, int mirrorX, int mirrorY) {
  if (!pixels) return false;
  const int s = size_probic;
  if (!CrossHolds(s) || x < 0 || x > 2 || y < 0 || y > 3) {
    free(pixels);
    return false;
  }
  const size_t rowBytes = (size_t)probic.width * 4;
  unsigned char* cell = probic.data + (size_t)y * s * rowBytes + (size_t)x * s * 4;
  for (int i = 0; i < s; ++i) {
    unsigned char* row = cell + (size_t)(mirrorY ? s - 1 - i : i) * rowBytes;
    CopyOpaque(row, pixels + (size_t)i * s * 4, (size_t)s, mirrorX != 0);
  }
  free(pixels);
  return true;
}

unsigned char* flippy(unsigned char* pixels, int n) {
  const size_t bytes = n > 0 ? ImageBytes(n, n, 4) : 0;
  unsigned char* out = bytes && pixels ? static_cast<unsigned char*>(malloc(bytes)) : nullptr;
  if (!out) {
    free(pixels);
    return nullptr;
  }
  // (i, r) to (n - 1 - i, n - 1 - r) is the pixel order reversed.
  CopyOpaque(out, pixels, (size_t)n * n, true);
  free(pixels);
  return out;
}
