// The CPU rasteriser: surfaces of 8-byte pixels held in memory, span filling with depth
// weights and texture sampling, scan-line triangles, lines and bitmap text. One renderer per thread.
#pragma once

#include <stdint.h>  // Required for: uint32_t

#include "foundation/vector.h"

struct SoftPixel {
  uint32_t Color;  // alpha 24-31, red 16-23, green 8-15, blue 0-7
  float Z;
};

// Span flags, combined with OR.
enum {
  SR_MAPPING = 0x01,    // interpolate texture coordinates and sample Texture
  SR_DEPTH = 0x10,      // interpolate depth with the depth weights
  SR_ALPHAMASK = 0x20,  // Texture is a one-byte alpha mask; white is blended over
  SR_AVERAGE = 0x40,    // a texel is averaged with a pixel already drawn
};

class CSoftwareRenderer {
 public:
  enum { MAX_SURFACES = 16 };
  // The built-in font: FONT_CHARS glyphs, then blank cells; a cell is 9 rows of 7 bytes.
  enum { FONT_CHARS = 95, FONT_CELLS = 108, FONT_CELL_BYTES = 63, FONT_ADVANCE = 8 };
  // Largest surface SetScreen accepts, in pixels.
  static const long long MAX_PIXELS = 64ll * 1024 * 1024;

  SoftPixel* Surfaces[MAX_SURFACES];
  SoftPixel* Target;
  CVector2* Coo;  // allocated by the user with new[], released by Free
  int Width, Height;
  int ZTest;  // 0 less, 1 greater, 2 always
  float ZNear, ZFar;
  const unsigned char* Texture;  // not owned
  int TextureWidth, TextureHeight;

  CSoftwareRenderer();
  ~CSoftwareRenderer() { Free(); }
  CSoftwareRenderer(const CSoftwareRenderer&) = delete;
  CSoftwareRenderer& operator=(const CSoftwareRenderer&) = delete;

  // Surfaces and pixels.
  void SetScreen(int width, int height);
  int AddSurface();  // slot index, or -1 when every slot is taken or memory is short
  void SetRenderTarget(int slot);
  void SetParams(int kind, int value);
  void Clear(int colour, float depth);
  void Free();
  void SetValue(int x, int y, uint32_t colour);
  uint32_t GetValue(int x, int y) const;
  float GetZ(int x, int y) const;
  CVector2 GetCoo(int x, int y) const;
  float GetZaround(int x, int y) const;

  // Spans: columns x0 <= x < x1 of one row.
  void Fill(int row, int x0, int x1, int colour0, int colour1, float z0, float z1, float w0, float w1,
            CVector2& uv0, CVector2& uv1, CVector2&, CVector2&, CVector2&, CVector2&, int flags);
  void Fill(int row, int x0, int x1, int colour, float z);

  // Triangles in surface pixels.
  void Flat(CVector2& a, CVector2& b, CVector2& c, int colour, float z);
  void PrimitiveFlatZ(CVector& a, CVector& b, CVector& c, int colour);
  void PrimitiveFlatMapping(CVector& a, CVector& b, CVector& c, CVector2& ta, CVector2& tb, CVector2& tc,
                            int colour);
  void PrimitiveFlatMappingRGB(CVector& a, CVector& b, CVector& c, CVector2& ta, CVector2& tb, CVector2& tc,
                               int colour);
  void PrimitiveFlatMappingRGBBlend(CVector& a, CVector& b, CVector& c, CVector2& ta, CVector2& tb,
                                    CVector2& tc, int colour);

  // Lines and text: colour only, full alpha, no depth test and no depth write.
  void Line(int x0, int y0, int x1, int y1, int red, int green, int blue);  // end point excluded
  void Print(int x, int y, const char* text, int red, int green, int blue);
  static int schr(char c);  // glyph index; 0, the blank, for characters outside the table

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
};

// The printable characters from space to tilde, in code order; a glyph index is a position here.
extern const char* const charconverttextfont;
const int lencharconverttextfont = CSoftwareRenderer::FONT_CHARS;
// FONT_CELLS cells of FONT_CELL_BYTES bytes, one byte a pixel, 1 for ink.
extern const unsigned char* const softrenderbinaryfont;
