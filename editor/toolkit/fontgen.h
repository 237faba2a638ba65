// The font generator: rasterises a FreeType-readable font file into a coloured
// glyph strip (characters 0x21 to 0xFF side by side) for the bitmap fonts.
#pragma once

// FreeType handles, kept opaque here so that users need not include FreeType.
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

// Bounds of the values of a font description: readScript refuses a description
// that passes one (colours too, whose channels are 0 to 255). A strip at all the
// bounds together takes about 130 MB and 2 s to make.
constexpr int FONT_DESCRIPTION_MAX_SIZE = 128;     // SIZE, from 1: pixels an em of the strip
constexpr int FONT_DESCRIPTION_MAX_BOLD = 32;      // BOLD, from 0: hundredths of the em
constexpr int FONT_DESCRIPTION_MAX_OUTLINE = 32;   // OUTLINE SIZE, from 0: outline passes
constexpr int FONT_DESCRIPTION_MAX_SHADOW = 255;   // SHADOW_X (below 0: no shadow), SHADOW_Y; FORCE is 0 to 255

class CFont2DGenerator {
 public:
  FT_Face face = nullptr;
  FT_Library library = nullptr;
  unsigned char libraryFailed = 0;
  int ascent = 0;
  int descent = 0;
  int boldSpread = 0;  // 1/64 pixel
  int yScale = 0;      // 16.16
  int imageWidth = 0, imageHeight = 0;
  int bodyUp[3] = {255, 255, 255};
  int bodyDown[3] = {255, 255, 255};
  int outlineUp[3] = {0, 0, 0};
  int outlineDown[3] = {0, 0, 0};
  int shadowDx = 0;
  int shadowDy = 0;
  bool shadowOn = false;
  int size = 16;
  int outlineWidth = 1;
  const unsigned char* bodyTexture = nullptr;  // RGBA pattern, not owned
  int bodyTextureWidth = 0, bodyTextureHeight = 0;
  int shadowAlpha = 128;
  int bold = 0;

  // Creates the FreeType library unless an earlier attempt failed (in the glimpse
  // variant every call tries again).
  void init();
  // One group of fields; colours are packed red in bits 0-7, green 8-15, blue 16-23.
  void setParams(unsigned int kind, unsigned int value);
  // Opens face 0 of a file, or of bytes that must outlive the face, and sizes it.
  // False when there is no library, a face is already open or FreeType refuses.
  bool load(const char* path);
  bool memload(const unsigned char* bytes, int count);
  // Reads a font description script and loads its NAME (folder: that of the script
  // when the name has no '/'). False when the script cannot be read or the load
  // fails, and, with nothing set, when a value passes its bound.
  bool readScript(const char* path);
  // Grey image (one byte a pixel) of a text; null with a 0 x 0 size when there is
  // no face or the text is empty. The caller frees the result with free().
  unsigned char* string(const char* text);
  // One outline growing pass; returns the image after it (the given buffer, reused).
  static unsigned char* makeOutline(unsigned char* grey, int w, int h);
  // The RGBA strip of the character set, or of a text; null with a 0 x 0 size
  // when nothing can be drawn. The caller frees it with free().
  unsigned char* generate();
  unsigned char* generate(const char* text);
  // The character set with the apostrophe for the double quote, coloured by coverage
  // at the working resolution, without hardening, outline or reduction.
  unsigned char* generate_simple();
  // Releases the face.
  void clean();
  // Releases the face and the FreeType library.
  void Free();

 private:
  bool sizeFace();
};

// Bit (bit mod 8) of byte (bit / 8 + offset), bit 0 the least significant.
int readbit(const unsigned char* bytes, int bit, int offset);
// The strip's character set: 0x21 to 0xFF, each followed by two spaces.
const char* FontCharacterSet();
