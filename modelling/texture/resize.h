// Shrinking and 2 x 2 tiling of pixel arrays: the box shrink that every
// texture and bump-map resize goes through, on RGBA and on grey images.
#pragma once

struct IMAGE_DATAS;

// A new width' x height' image (malloc; null for a size below 1, a source
// without pixels or a failed allocation) of channels bytes a texel: new row i
// reads source row (height - 1) i / (height' - 1), new column j source column
// (width - 1) j / (width' - 1) (row or column 0 for a new side of 1), and each
// byte is the mean, shifted right by 2, of the 2 x 2 block there (the block
// repeats its last row and column at the edges).
unsigned char* BoxShrinkPixels(const unsigned char* pixels, int width, int height, int channels, int newWidth,
                               int newHeight);

// Shrinks an RGBA image in place to at most (targetWidth, targetHeight).
// 1 when it changed; 0, untouched, when both targets are at least its size, a
// target is below 1, it has no pixels or the allocation failed.
int RescaleImage(int targetWidth, int targetHeight, IMAGE_DATAS* image);
// The same on a grey image (one byte a texel).
void RescaleImageGrayscale(int targetWidth, int targetHeight, IMAGE_DATAS* image);
// RescaleImage on channels bytes a texel; the form the two above share.
int RescaleImageBytes(int targetWidth, int targetHeight, IMAGE_DATAS* image, int channels);

// A new 2 width x 2 height image (malloc; null for a size below 1, no pixels or
// a failed allocation) holding the source four times: side by side, or
// mirrored so that the copies meet at their shared edges.
unsigned char* RepeatPixels2X(const unsigned char* pixels, int width, int height, int channels, bool mirrored);

// Half of a side for the halving resizes, never below 1.
inline int HalfSide(int side) { return side > 1 ? (int)((unsigned)side >> 1) : side; }
