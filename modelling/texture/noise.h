// The shipped noise bytes, the alpha key that cuts a texture quarter out of its
// background by colour, and small helpers on pixels and remainders.
#pragma once

enum { NOISE_SIZE = 256, NOISE_BYTES = NOISE_SIZE * NOISE_SIZE, PRIME1 = 41, PRIME2 = 19 };

// The shipped noise bytes, one a texel of the noise texture's red channel.
extern const unsigned char* const noise;

// Writes pixel (x, y) of RGBA pixels `width` wide (byte 4 (x + width y)). The
// third argument is not used. Nothing for null pixels, x outside 0 .. width - 1
// or a negative y; rows below the image are the caller's to keep out.
void pset(unsigned char* pixels, int width, int unused, int x, int y, int red, int green, int blue, int alpha);

// a mod b for a >= 0; for a < 0, |b| + ((a + 1) rem b) - 1 (rem truncating),
// which lies in 0 .. b - 1 for b > 0. 0 for b = 0.
int modulosign(int a, int b);

// Rewrites the alpha of the (W/2) x (H/2) block whose top-left pixel is
// (x0, y0) of a width W, height H texture: alpha 255 - 255 d where the pixel's
// brightness-free colour, averaged over 9 x 9, lies within 7 of the block
// centre's, d being its distance to the centre over 0.33 of the half sizes
// (at most 1); 0 elsewhere. Windows and the block are clipped to the texture;
// colours are not changed. Nothing for null pixels, a size below 2 or an
// origin outside the texture.
void AlphaKeyBlock(unsigned char* rgba, int width, int height, int x0, int y0);
