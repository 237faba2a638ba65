// Height-map filters: the two smoothing kernels applied in place to a bump
// map's heights, float height fields turned into bytes, and their halving.
#pragma once

// Smooths a grey image (one height byte a pixel, rows from the top) in place:
// each pixel becomes the weighted sum of the pixels under the kernel divided,
// with integer division, by the weights of the kernel positions inside the
// image (no wrap, no edge clamp). BumpMapSmooth takes the 3 x 3 kernel
// 1 2 1 / 2 8 2 / 1 2 1, BumpMapBigSmooth the 7 x 7 one of weight 145. Every
// sum reads the heights as they were before the call. False, with the image
// untouched, for null heights, a side below 1 or a failed allocation.
bool BumpMapSmooth(unsigned char* heights, int width, int height);
bool BumpMapBigSmooth(unsigned char* heights, int width, int height);
// BumpMapBigSmooth's kernel, row by row.
extern const int BUMP_BIG_KERNEL[49];

// A new grey image (malloc) of the width x height float field: each byte is
// trunc((clamp(v, lo, hi) - lo) 255 (1 / (hi - lo))), 0 at lo and 255 at hi.
// When hi is not above lo, or a value is not a number, the byte is 0. Null for
// null values, a side below 1 or a failed allocation.
unsigned char* CalcBump(const float* values, int width, int height, float lo, float hi);

// A new (width / 2) x (height / 2) float field (malloc) of the malloc'ed
// values, which it frees in every case: output row i samples source row
// (height - 1) i / (height / 2 - 1), column j source column
// (width - 1) j / (width / 2 - 1) (integer divisions; position 0 for an output
// side of 1), each the truncated mean of the 2 x 2 block there (the last source
// row counts its own two texels twice, the last column repeats itself). Null
// for null values, a side below 2 or a failed allocation.
float* RescaleImageFloat(int width, int height, float* values);
