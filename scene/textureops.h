// The two image operations of the texture slots: reduction to a fixed square or to
// half size, and the glow copy through per-channel lookup tables. Both run on
// decoding workers as well as on the main thread.
#pragma once

struct IMAGE_DATAS;

// A new RGBA buffer (malloc) of the image's size with red, green and blue through
// the glow curve of mode 1 or 2 (precalc_colors tables 1 and 2) or, in mode 3, the
// per-channel gains of colour bits 0-3, 4-7, 8-11; alpha copied. Null for any other
// mode or an empty image. The image must have four bytes a pixel.
unsigned char* OverglowTexture(const IMAGE_DATAS* image, unsigned short colour, int mode);

// Reduces the image in place by flags (0x1000: 128, 0x100: 256, 0x800: 512, each
// doubled when both sides are 2049 or more, the largest that applies; 0x40000:
// halves when both sides are 257 or more) with 2 x 2 averaging. Returns the new
// pixels, or null with the record unchanged when no reduction applies or memory
// runs out.
unsigned char* ReDim(IMAGE_DATAS* image, unsigned int flags);
