// The dialogs' previews: the blurred scene thumbnail and the fitted picture.
#pragma once

#include "image/imagedata.h"  // IMAGE_DATAS

// Blurs an sw x sh RGBA picture (top row first) into a W x H RGBA one, alpha
// 255: each pixel the mean of 11 x 11 samples around its place in the source.
// Target sides must lie in 1..2048 and the source sides be 1 or more;
// otherwise the target is left as it was.
void CalcFlou(const unsigned char* source, int sw, int sh, unsigned char* target, int W, int H);
// A W x H RGBA preview (malloc, the caller frees it) of a decoded picture,
// fitted and centred on the background colour (0xBBGGRR; dark mode's own
// colour when DARK_MODE is 1), pictures with alpha over a checkerboard; null
// when it cannot be made (no pixels, a side below 1, a target side above 2048).
unsigned char* DrawImageVisionnage(const IMAGE_DATAS* image, int W, int H, int background);
// True for the PNG reader's answer to a file it refuses (16 x 16, every byte
// 0), which the dialogs treat as a picture that does not decode.
bool RefusedPng(const char* path, const IMAGE_DATAS* image);
// Replaces a decoded picture's pixels by its 512 x 512 preview on light grey,
// clearing its grey flag; its width and height stay (so they no longer tell
// the buffer's size: read the preview as 512 x 512). False, the picture
// unchanged, when the preview cannot be made.
bool ALPHARESAMPLEIMG(IMAGE_DATAS* image);
