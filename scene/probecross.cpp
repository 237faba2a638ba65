// The six-face probe cross, the placement of one face into it, the half turn of
// a finished map and the cube face table.
#include <stdlib.h>  // Required for: malloc, free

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
  const unsigned char* src = pixels;
  for (int i = 0; i < s; ++i) {
    unsigned char* row = cell + (size_t)(mirrorY ? s - 1 - i : i) * rowBytes;
    if (mirrorX) {
      unsigned char* d = row + (size_t)(s - 1) * 4;
      for (int k = 0; k < s; ++k, src += 4, d -= 4) d[0] = src[0], d[1] = src[1], d[2] = src[2], d[3] = 255;
    } else {
      unsigned char* d = row;
      for (int k = 0; k < s; ++k, src += 4, d += 4) d[0] = src[0], d[1] = src[1], d[2] = src[2], d[3] = 255;
    }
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
  const size_t count = (size_t)n * n;
  const unsigned char* src = pixels;
  unsigned char* d = out + (count - 1) * 4;
  for (size_t p = 0; p < count; ++p, src += 4, d -= 4) d[0] = src[0], d[1] = src[1], d[2] = src[2], d[3] = 255;
  free(pixels);
  return out;
}
