// Kernels behind the texture slot edits: the seamless-tiling blend of an
// image's top and left margins, image equality and brightness pasted as alpha.
#pragma once

// The blend margins of a width x height image: trunc(side / (6 - width / 1000)),
// both from the width, each at most half its side (0 when the side is below 2).
void RaccordMargins(int width, int height, int* mx, int* my);

// Makes an image of channels bytes a texel (1 to 4) tileable: its top rows fade
// into mirrored copies of its bottom rows, its left columns into its right ones
// (the horizontal blend twice). False, the image unchanged, for a null image,
// a size below 1 or a failed allocation.
bool RaccordPixels(unsigned char* pixels, int width, int height, int channels);

// True when two RGBA images have the same size and, for a positive size, the
// same texels; images with texels but no pixels compare unequal.
bool CmpTex(const unsigned char* a, int aw, int ah, const unsigned char* b, int bw, int bh);

// Writes into the alpha byte of every texel of an RGBA target the brightness
// (3 R + 6 G + B) / 10 of the source texel it stretches over (nearest sampling);
// the colour bytes stay. Nothing for a null image or a size below 1.
void PasteAlphaPixels(unsigned char* target, int width, int height, const unsigned char* source, int sourceWidth,
                      int sourceHeight);
