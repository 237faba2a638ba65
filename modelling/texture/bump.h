// Grey height maps from a texture's luminance, in three strengths of relief.
#pragma once

enum BumpRelief { BUMP_RELIEF_NORMAL = 0, BUMP_RELIEF_LOW = 1, BUMP_RELIEF_VERY_LOW = 2 };

// The height of one pixel: (3 R + 6 G + B) / d + o, with d, o = 10, 0 for the
// normal relief, 40, 64 for the low one and 100, 64 for the very low one.
int LuminanceHeight(int red, int green, int blue, int relief);

// A new height map (malloc, one byte a pixel) of the width x height RGBA pixels;
// null for null pixels, a size of 0 or less, an unknown relief or a failed
// allocation.
unsigned char* LuminanceHeightMap(const unsigned char* rgba, int width, int height, int relief);
