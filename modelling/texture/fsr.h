// The edge-adaptive 2x upscaler with sharpening: a CPU pass of the two stages
// of FidelityFX Super Resolution 1, edge-adaptive upsampling (EASU) and then
// contrast-adaptive sharpening (RCAS), over RGBA textures and grey height maps.
#pragma once

#include <stdint.h>  // Required for: uint32_t, int32_t

struct CVector2;

// Four channels R, G, B, A in 0..1.
struct FsrColour {
  float r, g, b, a;
};

// The state of one stage: its constants and its RGBA input (four bytes a
// pixel). Filled by the caller before the per-pixel functions run.
struct FSR {
  uint32_t RcasCon[4];  // word 0: the sharpness multiplier as a float
  float Con0[4];
  float Con1[4];
  float Con2[4];
  float Con3[4];
  const unsigned char* Image;
  int32_t Width;
  int32_t Height;

  // The constants of a w x h input doubled to 2w x 2h; Width and Height w, h.
  void Setup(int w, int h);
  // The upsampled colour of output pixel position (column, row) from Image of
  // Width x Height; zero outside the 2 Width x 2 Height output.
  FsrColour FsrEasuF(const CVector2& position) const;
  // The sharpened colour of pixel position (column, row) of Image (the
  // upsampled image: Width and Height are its size); zero outside it.
  FsrColour FsrRcasF(const CVector2& position) const;
};

// Largest doubled side the upscalers produce.
enum { FSR_MAX_SIDE = 16384 };

// A new RGBA (grey) image of 2w x 2h (malloc; the caller frees it); the input
// is kept. Null for a side below 1, a doubled side above FSR_MAX_SIDE or a
// failed allocation. Rows are shared out among workers threads (0: the
// machine's cores, at most 32); the bytes do not depend on their number.
unsigned char* FSRUpscaleRGBA2x(const unsigned char* rgba, int w, int h, int workers = 0);
unsigned char* FSRUpscaleBUMP2x(const unsigned char* grey, int w, int h, int workers = 0);
