// Colour helpers of the texture tools: the colour of a scene texture at a
// texture coordinate, the blend of two packed colours, and the painting of a
// colour-interpolated triangle into an image in texture space.
#pragma once

#include "foundation/vector.h"  // Required for: CVector2

// Colour of the global scene's texture slot at (u, v), both wrapped into the
// unit range: bytes 0, 1 and 2 of the pixel in bits 0-23 and 0xFF in bits
// 24-31. 0 when the slot is outside the table or its pixels are not in memory
// (empty, only packed, only reduced, or released).
unsigned int ColorMapping2(int slot, CVector2 uv);

// Each of the four 8-bit channels: clamp(int((b - a) t + a), 0, 255),
// truncated toward zero; a NaN factor gives 0 channels.
unsigned int mixcol(unsigned int a, unsigned int b, float t);

// Paints the triangle of texture coordinates a, b, c with the colours ca, cb,
// cc into dst (width x height, four bytes a pixel), each colour combined with
// the src pixel under it: mode non-zero multiplies it by the pixel's
// luminance, mode 0 takes the mean with the pixel. A pixel is written (alpha
// 255) only when its three colour channels are non-zero. Nothing is painted
// for null images, a size of 0 or less, or a corner that is not finite.
void TriMapColor(char* dst, const char* src, int width, int height, const CVector2& a, const CVector2& b,
                 const CVector2& c, unsigned int ca, unsigned int cb, unsigned int cc, int mode);
