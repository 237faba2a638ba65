// Halving and doubling of grey and RGBA pixel arrays, the pattern-matching 4x
// upscaler of grey images, the plain 2x texture and height-map upscalers built
// on it, and the smoothing 2x doubling of RGBA images. Grey images are one byte
// a pixel, RGBA four (R, G, B, A), rows from the top. Every result is a new
// malloc buffer the caller frees; null when a size is below what the operation
// needs, passes the image size limit, or the allocation fails.
#pragma once

// The 25 reference patterns of the 4x upscaler: 9 x 9 signed offsets from a
// patch's mean, row-major; pattern k starts at 81 k.
enum { CARSPTR_PATTERNS = 25, CARSPTR_VALUES = 81 };
extern const signed char carsptr[CARSPTR_PATTERNS * CARSPTR_VALUES];

// The jitter source of the pattern search: returns a non-negative number each
// call. Null stands for the C library's rand().
typedef int (*UpscaleRandomFunction)(void* state);

// 2 x 2 box average, (w/2) x (h/2); null for a side below 2.
unsigned char* ResizeDown(const unsigned char* grey, int w, int h);
// Per channel (2 TL + TR + BL + BR) / 5, alpha included; null for a side below 2.
unsigned char* ResizeDownColor(const unsigned char* rgba, int w, int h);
// Wrap-around bilinear doubling (the right and lower neighbours of the last
// column and row are the first ones).
unsigned char* ResizeUp(const unsigned char* grey, int w, int h);
unsigned char* ResizeUpColor(const unsigned char* rgba, int w, int h);

// The error of patch (81 bytes) against the candidate (2 P[k1] + P[k2]) / 12 +
// mean; the candidate, saturated to 0..255, goes to tmpcmp (81 bytes). -1 for
// a pattern index outside 0..24.
int compare(const unsigned char* patch, int k1, int k2, int mean, unsigned char* tmpcmp);

// Pattern-matching upscale, 4w x 4h. The search adds random() mod 50 to each
// of its 625 errors, so the result depends on the generator's state.
unsigned char* UpscaleGrayScale4X(const unsigned char* grey, int w, int h, UpscaleRandomFunction random = nullptr,
                                  void* state = nullptr);
// Plain texture doubling, 2w x 2h: the colours scaled by the 4x luminance,
// halved back and given a gamma of 1.2; alpha is carried by the doublings.
unsigned char* UpscaleTextureX2(const unsigned char* rgba, int w, int h, UpscaleRandomFunction random = nullptr,
                                void* state = nullptr);
// Plain height-map doubling, 2w x 2h: the 4x upscale box-averaged back.
unsigned char* UpscaleBumpX2(const unsigned char* grey, int w, int h, UpscaleRandomFunction random = nullptr,
                             void* state = nullptr);

// Smoothing doubling of an RGBA image without wrap-around, every alpha 255.
// Releases src on success; on failure (null) src is kept.
unsigned char* textureupscale(unsigned char* src, int w, int h);
