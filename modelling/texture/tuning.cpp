// Texture colours multiplied by a light colour, with a floor.
#include "modelling/texture/tuning.h"

#include <math.h>    // Required for: truncf()
#include <stddef.h>  // Required for: size_t

#include "mesh/object/object3d.h"  // CRGBA

int FinetuneChannel(int c, float floor, float factor) {
  const float p = truncf((float)c * factor);
  const float f = truncf(floor);
  const float v = floor > p ? f : p;
  // A product above 255 saturates: its low eight bits would turn the brightest
  // texels dark. NaN factors give 0.
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255 : (int)v;
}

void FinetunePixels(unsigned char* rgba, int width, int height, const CRGBA& floor, const CRGBA& factor) {
  if (!rgba || width <= 0 || height <= 0) return;
  // The byte each channel value becomes, worked out once.
  unsigned char table[3][256];
  const float floors[3] = {floor.r, floor.g, floor.b};
  const float factors[3] = {factor.r, factor.g, factor.b};
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 256; ++c) table[k][c] = (unsigned char)FinetuneChannel(c, floors[k], factors[k]);
  const size_t count = (size_t)width * (size_t)height;
  for (size_t i = 0; i < count; ++i) {
    unsigned char* p = rgba + 4 * i;
    p[0] = table[0][p[0]];
    p[1] = table[1][p[1]];
    p[2] = table[2][p[2]];
  }
}
