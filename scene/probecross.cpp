// The six-face probe cross, the placement of one face into it, the half turn of
// a finished map, the polar map of the cross and the cube face table.
#include <math.h>    // Required for: cosf, sinf, fabsf
#include <stdint.h>  // Required for: uint32_t
#include <stdlib.h>  // Required for: malloc, free
#include <string.h>  // Required for: memcpy

#include <vector>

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

namespace {

// The cell column and row, the two face coordinates and their signs of the
// direction d in the polar map.
struct EnvMapCell {
  int column, row;
  float fu, fv;
  float mu, mv;
};

EnvMapCell EnvMapCellOf(float x, float y, float z) {
  const float a = fabsf(x), b = fabsf(y), c = fabsf(z);
  if (a > b && a > c) {
    const float r = 1.0f / a;
    return x >= 0 ? EnvMapCell{1, 1, y * r, z * r, -1, -1} : EnvMapCell{1, 3, y * r, z * r, -1, 1};
  }
  if (b > a && b > c) {
    const float r = 1.0f / b;
    return y >= 0 ? EnvMapCell{0, 1, x * r, z * r, 1, -1} : EnvMapCell{2, 1, x * r, z * r, -1, -1};
  }
  const float r = 1.0f / c;  // c is the largest left; never 0 for a unit direction
  return z >= 0 ? EnvMapCell{1, 0, y * r, x * r, -1, 1} : EnvMapCell{1, 2, y * r, x * r, -1, -1};
}

// The whole part of t x P clamped to 0 .. P - 1 (a NaN gives 0).
int EnvMapPixel(float t, int P) {
  const float v = t * (float)P;
  if (!(v >= 0)) return 0;
  if (v >= (float)(P - 1)) return P - 1;
  return (int)v;
}

}  // namespace

unsigned char* CalculateEnvMapFromProbe(int n) {
  const int W = probic.width, H = probic.height;
  if (n < 1 || !probic.data || W < 3 || H < 4) return nullptr;
  const size_t bytes = ImageBytes(n, n, 4);
  unsigned char* map = bytes ? static_cast<unsigned char*>(malloc(bytes)) : nullptr;
  if (!map) return nullptr;
  const int P = W / 3;
  const double kPi = 3.14159265358979323846;
  // Every row takes the same longitudes.
  std::vector<float> cosLon((size_t)n), sinLon((size_t)n);
  for (int k = 0; k < n; ++k) {
    const float lon = n > 1 ? (float)(k * 2 * kPi / (n - 1)) : 0.0f;
    cosLon[k] = cosf(lon);
    sinLon[k] = sinf(lon);
  }
  unsigned char* out = map;
  for (int i = 0; i < n; ++i) {
    const float lat = (float)(kPi / 2 - i * kPi / n);
    const float cl = cosf(lat), sl = sinf(lat);
    for (int k = 0; k < n; ++k, out += 4) {
      const EnvMapCell e = EnvMapCellOf(cosLon[k] * cl, sl, sinLon[k] * cl);
      const int px = EnvMapPixel(e.fu * e.mu * 0.5f + 0.5f, P);
      const int py = EnvMapPixel(e.fv * e.mv * 0.5f + 0.5f, P);
      long long col = px + (long long)e.column * 256 * W / 768;
      long long row = py + (long long)e.row * 256 * H / 1024;
      if (col > W - 1) col = W - 1;
      if (row > H - 1) row = H - 1;
      const unsigned char* s = probic.data + ((size_t)row * (size_t)W + (size_t)col) * 4;
      out[0] = s[0], out[1] = s[1], out[2] = s[2], out[3] = 255;
    }
  }
  return map;
}
