// Grey height maps from a texture's luminance.
#include "modelling/texture/bump.h"

#include <stdint.h>  // Required for: SIZE_MAX
#include <stdlib.h>  // Required for: malloc()

namespace {

struct BumpReliefScale {
  int divisor;
  int offset;
};

const BumpReliefScale kBumpReliefScales[3] = {{10, 0}, {40, 64}, {100, 64}};

}  // namespace

int LuminanceHeight(int red, int green, int blue, int relief) {
  const BumpReliefScale& s = kBumpReliefScales[relief >= 0 && relief < 3 ? relief : 0];
  return (3 * red + 6 * green + blue) / s.divisor + s.offset;
}

unsigned char* LuminanceHeightMap(const unsigned char* rgba, int width, int height, int relief) {
  if (!rgba || width <= 0 || height <= 0 || relief < 0 || relief > 2) return nullptr;
  const size_t count = (size_t)width * (size_t)height;
  if (count > SIZE_MAX / 4) return nullptr;
  unsigned char* heights = (unsigned char*)malloc(count);
  if (!heights) return nullptr;
  const BumpReliefScale& s = kBumpReliefScales[relief];
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = rgba + 4 * i;
    heights[i] = (unsigned char)((3 * p[0] + 6 * p[1] + p[2]) / s.divisor + s.offset);
  }
  return heights;
}
