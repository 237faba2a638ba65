// Bitmap fonts: glyphs cut from one horizontal strip of glyph images, packed into
// RGBA page textures (as high as their rows) and drawn as one textured quad each in the 2D layer.
#pragma once

class C3DAPIBASE;
struct IMAGE_DATAS;

struct FonteGlyph {
  int sourceX;  // first column of the glyph's run in the strip (while loading)
  int width;
  int pageX, pageY;  // top-left corner in the page texture
  int texture;       // texture id of the page
};

enum { FONTE_MAX_GLYPHS = 256, FONTE_MAX_PAGES = FONTE_MAX_GLYPHS + 1 };

class Fonte {
 public:
  C3DAPIBASE* api = nullptr;
  unsigned char* pixels = nullptr;  // the strip while a load runs
  int bitmapWidth = 0;
  int bitmapHeight = 0;  // the height of every glyph
  int textureBase = 0;
  int lastPage = -1;  // pages use ids textureBase .. textureBase + lastPage
  float espacement = 1.0f;
  float espace = 4.0f;
  char charList[512] = {};
  FonteGlyph glyphs[FONTE_MAX_GLYPHS] = {};
  int backgroundColor[4] = {};
  float glyphAlpha = 1.0f;
  int maxWidth = 0;
  int charMap[256] = {};
  int cellWidth = -1;
  int pageHeights[FONTE_MAX_PAGES] = {};  // rows of each page texture (FontePageSize() wide)

  void SetAPI(C3DAPIBASE* a) { api = a; }
  void SetBackgroundColor(int r, int g, int b, int a);
  // Loads return 1, or 0 when the list is longer than 256 characters or the strip
  // cannot be used (missing file, no pixels, higher than a page): the font is then
  // empty (no glyph, no page). MemLoad and sMemLoad take the bitmap (malloc'd) and
  // free it in every case. A null list is the default list, codes 33 to 255.
  int Load(const char* path, const char* list, int base);
  int MemLoad(unsigned char* rgba, int width, int height, const char* list, int base);
  // Load's glyphs from a decoded picture (grey or RGBA), whose pixels it takes
  // and frees in every case; the record is left empty.
  int LoadPicture(IMAGE_DATAS* picture, const char* list, int base);
  int sMemLoad(unsigned char* rgba, int width, int height, const char* list, int base);
  int RechercheCarac(char c) const { return charMap[(unsigned char)c]; }
  void SetEspace(float v) { espace = v; }
  void SetEspacement(float v) { espacement = v; }
  float SetAlpha(float a) { return glyphAlpha = a; }
  // The rows of page texture id texture (FontePageSize() when it is not one of the font's).
  int PageHeight(int texture) const;
  // The texture rectangle of w x h pixels at the glyph's corner in its page.
  void GlyphRect(const FonteGlyph& g, float w, float h, float* s1, float* t1, float* s2, float* t2) const;
  // Frees the page textures textureBase .. textureBase + lastPage.
  void Free();

  float LenString(const char* text);
  float LenStrings(const char* text, float scale);
  float LenStringW(const char* text);

  float AffCaractere(float x, float y, char c, float r, float g, float b);
  float AffCaractere1(float x, float y, char c, float r, float g, float b, float scale);
  float AffCaractere1i(float x, float y, char c, float r, float g, float b, float scale);
  float AffCaractere1a(float x, float y, char c, float r, float g, float b, float scale);
  float AffCaractereW(float x, float y, char c, float r, float g, float b);
  float AffCaractereW2(float x, float y, char c, float r, float g, float b, float scale);
  float AffCaractereYY(float x, float y, char c, float r, float g, float b);
  float AffCaractereYY2(float x, float y, char c, float r, float g, float b, float scale);
  float AffCaractere2(float x, float y, int drawn, int limit, char c, float r, float g, float b);

  void AffString(float x, float y, const char* text, float r, float g, float b);
  void AffString2(float x, float y, const char* text, float r, float g, float b, float scale);
  void AffStringW(float x, float y, const char* text, float r, float g, float b);
  void AffStringW2(float x, float y, const char* text, float r, float g, float b, float scale);
  void AffStringYY(float x, float y, const char* text, float r, float g, float b);
  void AffStringYY2(float x, float y, const char* text, float r, float g, float b, float scale);
  void AffString_c(float x, float y, const char* text, float r, float g, float b);
  void AffString_c2(float x, float y, const char* text, float r, float g, float b, float scale);
  void AffString_portion(float x, float y, float fraction, const char* text, float r, float g, float b);
  void AffString_c_portion(float x, float y, float fraction, const char* text, float r, float g, float b);

 private:
  enum RunRule { RUNS_PNG_ALPHA, RUNS_PNG_BACKGROUND, RUNS_MEMORY, RUNS_SIMPLE };
  int Build(unsigned char* rgba, int width, int height, const char* list, int base, RunRule rule);
  void Empty();
  const FonteGlyph& Glyph(char c) const { return glyphs[charMap[(unsigned char)c]]; }
  void HalfPixel(float* x, float* y) const;
};

// 1 when every pixel of column x equals r, g, b, a (all four bytes).
int TestColonneVide(int x, const unsigned char* rgba, int width, int height, int r, int g, int b, int a);
// 1 when every pixel of column x has alpha 0.
int TestColonneVideAlpha(int x, const unsigned char* rgba, int width, int height);

// One quad handed to the 2D layer by the fonts or the editors: kind 0 upright,
// 1 slanted, 2 turned; position and size before the layer's 2D offset.
struct EditQuad {
  float x, y, w, h;
  int texture;
  float r, g, b, a;
  int kind;
};
// Sees every quad the fonts and editors draw (tests and tools watch the drawing
// through it); null by default.
extern void (*EditQuadObserver)(const EditQuad& quad);
inline void NotifyEditQuad(float x, float y, float w, float h, int texture, float r, float g, float b, float a,
                           int kind = 0) {
  if (EditQuadObserver) EditQuadObserver(EditQuad{x, y, w, h, texture, r, g, b, a, kind});
}

// The view's fonts and the interface fonts.
extern Fonte Rfont, Rfont2, font, fontz, fontzg;
// Builds font, fontz and fontzg from "%s/tahoma.ttf" of the fonts folder; returns 1,
// or 0 when the font file cannot be loaded (the three fonts are then empty).
int InitFonts();
// Frees the "MISCFONTS" texture group.
int KillFonts();
// Builds the view fonts in the "RFONTS" group: Rfont from "%s/tahoma.ttf" of the
// fonts folder (generated once; later set-ups load a copy of the kept strip) and
// Rfont2 from the panel glyph strip. Returns 1, or 0 when either is empty.
int InitRfonts();
// Frees the kept strip of Rfont (the next InitRfonts generates it again).
void FreeRfontStrip();
