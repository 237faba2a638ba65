// Completion of the dark texels of an RGBA image from the painted texels near
// them: four sweeps spread local averages into the dark gaps and each dark
// texel takes, channel by channel, the brightest of the four.
#pragma once

// A texel is dark when R + G + B <= 9 and painted when R + G + B >= 11 (10 is neither).
enum { DARK_TEXEL_MAX = 9, PAINTED_TEXEL_MIN = 11 };

// The mean colour of the painted texels among rows y - 8 .. y + 7 and columns
// x - 8 .. x + 7 (clipped to the image), integer division; (0, 0, 0) for none.
void MakeBlur(const unsigned char* pixels, int width, int height, int x, int y, int* r, int* g, int* b);

// The largest of its four arguments and 0.
int compose(int a, int b, int c, int d);

// Fills the dark texels of the image in place (alpha and every other texel
// stay). progress, when given, receives 0.25, 0.5, 0.75 and 0.95 after the
// sweeps. False, the image unchanged, for a null image, a size below 1 or a
// failed allocation.
bool CompleteShadingPixels(unsigned char* pixels, int width, int height, void (*progress)(float value) = nullptr);
