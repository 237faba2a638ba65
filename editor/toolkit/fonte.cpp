// Bitmap fonts: glyph runs of a strip, page packing, measuring and drawing through
// the 2D layer; the interface fonts built from the font generator.
#include "editor/toolkit/fonte.h"

#include <math.h>  // Required for: truncf()
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "editor/text/variant.h"
#include "editor/toolkit/builtin_images.h"
#include "editor/toolkit/fontgen.h"
#include "image/png.h"
#include "render/api.h"

Fonte Rfont, Rfont2, font, fontz, fontzg;
void (*EditQuadObserver)(const EditQuad& quad) = nullptr;

int TestColonneVide(int x, const unsigned char* rgba, int width, int height, int r, int g, int b, int a) {
  for (int y = 0; y < height; ++y) {
    const unsigned char* p = rgba + ((long)y * width + x) * 4;
    if (p[0] != r || p[1] != g || p[2] != b || p[3] != a) return 0;
  }
  return 1;
}

int TestColonneVideAlpha(int x, const unsigned char* rgba, int width, int height) {
  for (int y = 0; y < height; ++y)
    if (rgba[((long)y * width + x) * 4 + 3] != 0) return 0;
  return 1;
}

void Fonte::SetBackgroundColor(int r, int g, int b, int a) {
  backgroundColor[0] = r, backgroundColor[1] = g, backgroundColor[2] = b, backgroundColor[3] = a;
}

void Fonte::Empty() {
  charList[0] = 0;
  memset(glyphs, 0, sizeof glyphs);
  memset(charMap, 0, sizeof charMap);
  maxWidth = 0;
  lastPage = -1;
  bitmapWidth = bitmapHeight = 0;
}

int Fonte::Load(const char* path, const char* list, int base) {
  if (list && strlen(list) > FONTE_MAX_GLYPHS) return 0;  // refused before reading: the font is left as it was
  IMAGE_DATAS im;
  memset(&im, 0, sizeof im);
  if (path) READ_PNG(path, &im, 0);
  return LoadPicture(&im, list, base);
}

int Fonte::LoadPicture(IMAGE_DATAS* picture, const char* list, int base) {
  if (list && strlen(list) > FONTE_MAX_GLYPHS) {
    ImageFree(picture);
    return 0;
  }
  IMAGE_DATAS im = *picture;
  memset(picture, 0, sizeof *picture);
  if (!im.data || im.width <= 0 || im.height <= 0) {
    free(im.data);
    textureBase = base;
    Empty();
    return 0;
  }
  unsigned char* rgba = im.data;
  if (im.grayscale) {  // one byte a pixel: widen to opaque RGBA
    const long n = (long)im.width * im.height;
    rgba = (unsigned char*)malloc((size_t)n * 4);
    for (long i = 0; rgba && i < n; ++i) rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = im.data[i], rgba[i * 4 + 3] = 255;
    free(im.data);
  }
  return Build(rgba, im.width, im.height, list, base, im.alpha && !im.grayscale ? RUNS_PNG_ALPHA : RUNS_PNG_BACKGROUND);
}

int Fonte::MemLoad(unsigned char* rgba, int width, int height, const char* list, int base) {
  return Build(rgba, width, height, list, base, RUNS_MEMORY);
}

int Fonte::sMemLoad(unsigned char* rgba, int width, int height, const char* list, int base) {
  return Build(rgba, width, height, list, base, RUNS_SIMPLE);
}

int Fonte::Build(unsigned char* rgba, int width, int height, const char* list, int base, RunRule rule) {
  const int P = FontePageSize();
  if (list && strlen(list) > FONTE_MAX_GLYPHS) {
    free(rgba);
    return 0;  // the glyph records hold 256 characters: the font (and its base) is left as it was
  }
  textureBase = base;
  if (!rgba || width <= 0 || height <= 0 || height > P - 1 || (long)width * height > (1L << 28)) {
    free(rgba);
    Empty();
    return 0;
  }
  if (list) {
    strcpy(charList, list);
  } else {
    for (int c = 33; c <= 255; ++c) charList[c - 33] = (char)c;
    charList[223] = 0;
  }
  pixels = rgba;
  bitmapWidth = width;
  bitmapHeight = height;
  maxWidth = 0;
  const int n = (int)strlen(charList);
  const bool background = rule == RUNS_PNG_BACKGROUND;
  auto empty = [&](int x) {
    return background ? TestColonneVide(x, rgba, width, height, backgroundColor[0], backgroundColor[1],
                                        backgroundColor[2], backgroundColor[3])
                      : TestColonneVideAlpha(x, rgba, width, height);
  };
  // Column emptiness once, then runs from a cursor.
  unsigned char* blank = (unsigned char*)malloc((size_t)width);
  if (!blank) {
    free(rgba);
    pixels = nullptr;
    Empty();
    return 0;
  }
  for (int x = 0; x < width; ++x) blank[x] = (unsigned char)empty(x);
  int cursor = 0;
  auto nextRun = [&](int* start, int* w) {
    while (cursor < width && blank[cursor]) ++cursor;
    if (cursor >= width) return false;
    *start = cursor;
    while (cursor < width && !blank[cursor]) ++cursor;
    *w = cursor - *start;
    return true;
  };
  int runs = 0;
  if (rule == RUNS_PNG_ALPHA || rule == RUNS_MEMORY) {
    int s, w;
    while (nextRun(&s, &w)) ++runs;
    cursor = 0;
  }
  for (int p = 0; p < n; ++p) {
    if ((rule == RUNS_MEMORY && runs < n && p == 128) || (rule == RUNS_SIMPLE && p == 160)) continue;
    FonteGlyph& g = glyphs[p];
    int s, w;
    if (!nextRun(&s, &w)) {
      g.sourceX = width;
      g.width = 0;
      continue;
    }
    if (rule == RUNS_PNG_ALPHA && runs > n && p == 34) {
      int s2, w2;
      if (nextRun(&s2, &w2)) w = s2 + w2 - s;
    }
    g.sourceX = s;
    g.width = w;
    if (w > maxWidth) maxWidth = w;
  }
  free(blank);

  // Page packing: the strip's runs go in rows down pages P wide; each page is
  // as high as its rows (and the empty row below them), so that a font of a
  // few rows does not hold a whole P x P page.
  struct Row {
    int first, span, y, page;
  };
  Row* rows = (Row*)malloc(sizeof(Row) * (size_t)(n + 1));
  if (!rows) {
    free(rgba);
    pixels = nullptr;
    Empty();
    return 0;
  }
  int rowCount = 0, pageCount = 1, row = 0;
  for (int p = 0; p < FONTE_MAX_PAGES; ++p) pageHeights[p] = 0;
  for (int e = 0; e < n;) {
    const int first = glyphs[e].sourceX;
    int k = e, end = first;
    while (k < n && (k == e || glyphs[k].sourceX + glyphs[k].width - first < P)) {
      if (glyphs[k].sourceX + glyphs[k].width > end) end = glyphs[k].sourceX + glyphs[k].width;
      ++k;
    }
    for (int i = e; i < k; ++i) {
      glyphs[i].pageX = glyphs[i].sourceX - first;
      glyphs[i].pageY = row;
      glyphs[i].texture = textureBase + pageCount - 1;
    }
    int span = end - first;
    if (span > P) span = P;
    if (first + span > width) span = width - first;
    rows[rowCount++] = {first, span, row, pageCount - 1};
    const int used = row + height + 1 < P ? row + height + 1 : P;
    if (used > pageHeights[pageCount - 1]) pageHeights[pageCount - 1] = used;
    e = k;
    if (row + 2 * height + 1 < P) {
      row += height + 1;
    } else {
      row = 0;
      ++pageCount;
    }
  }
  // A page the last row filled still follows it, empty.
  if (pageHeights[pageCount - 1] == 0) pageHeights[pageCount - 1] = height + 1 < P ? height + 1 : P;
  if (api) api->SetParams(7, 16);
  for (int p = 0; p < pageCount; ++p) {
    const int H = pageHeights[p];
    unsigned char* page = (unsigned char*)calloc((size_t)P * (size_t)H * 4, 1);
    if (!page) {
      pageCount = p;
      break;
    }
    for (int r = 0; r < rowCount; ++r) {
      if (rows[r].page != p) continue;
      const int first = rows[r].first, span = rows[r].span;
      for (int y = 0; y < height && span > 0; ++y) {
        const unsigned char* src = rgba + ((long)y * width + first) * 4;
        unsigned char* dst = page + ((long)(rows[r].y + y) * P) * 4;
        for (int x = 0; x < span; ++x, src += 4, dst += 4) {
          if (rule == RUNS_PNG_BACKGROUND) {
            if (src[0] == backgroundColor[0] && src[1] == backgroundColor[1] && src[2] == backgroundColor[2])
              dst[0] = dst[1] = dst[2] = dst[3] = 0;
            else
              memcpy(dst, src, 4);
          } else if (rule == RUNS_PNG_ALPHA) {
            memcpy(dst, src, 4);
          } else {
            dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
            dst[3] = (unsigned char)(src[3] * 2 > 255 ? 255 : src[3] * 2);
          }
        }
      }
    }
    if (api) api->CreateTexture(textureBase + p, P, H, (char*)page, P, H, 1);
    free(page);
  }
  free(rows);
  if (pageCount == 0) {
    if (api) api->SetParams(7, 15);
    free(rgba);
    pixels = nullptr;
    Empty();
    return 0;
  }
  if (api) api->SetParams(7, 15);
  lastPage = pageCount - 1;
  free(rgba);
  pixels = nullptr;
  memset(charMap, 0, sizeof charMap);
  for (int p = 0; p < n; ++p) charMap[(unsigned char)charList[p]] = p;
  return 1;
}

void Fonte::Free() {
  if (!api) return;
  for (int p = 0; p <= lastPage; ++p) api->FreeTexture(textureBase + p);
}

float Fonte::LenString(const char* text) {
  float len = 0;
  for (const char* p = text; *p; ++p) len += *p == ' ' ? espace : Glyph(*p).width + espacement;
  return len;
}

float Fonte::LenStrings(const char* text, float scale) {
  float len = 0;
  for (const char* p = text; *p; ++p) len += *p == ' ' ? espace * scale : Glyph(*p).width * scale + espacement * scale;
  return len;
}

float Fonte::LenStringW(const char* text) {
  if (cellWidth < 0) {
    int widest = -1;
    for (char d = '0'; d <= '9'; ++d)
      if (Glyph(d).width > widest) widest = Glyph(d).width;
    cellWidth = widest;
  }
  float len = 0;
  for (const char* p = text; *p; ++p) len += *p == ' ' ? espace : (float)(cellWidth + 1);
  return len;
}

// Half a pixel on surfaces of odd size keeps texels on pixel centres.
void Fonte::HalfPixel(float* x, float* y) const {
  if (!api) return;
  if (api->width & 1) *x += 0.5f;
  if (api->height & 1) *y += 0.5f;
}

namespace {
struct TexRect {
  float s1, t1, s2, t2;
};
}  // namespace

int Fonte::PageHeight(int texture) const {
  const int p = texture - textureBase;
  return p >= 0 && p <= lastPage && p < FONTE_MAX_PAGES && pageHeights[p] > 0 ? pageHeights[p] : FontePageSize();
}

void Fonte::GlyphRect(const FonteGlyph& g, float w, float h, float* s1, float* t1, float* s2, float* t2) const {
  const float P = (float)FontePageSize(), H = (float)PageHeight(g.texture);
  *s1 = g.pageX / P, *t1 = g.pageY / H, *s2 = (g.pageX + w) / P, *t2 = (g.pageY + h) / H;
}

namespace {
TexRect Rect(const Fonte& f, const FonteGlyph& g, int w, int h) {
  TexRect t;
  f.GlyphRect(g, (float)w, (float)h, &t.s1, &t.t1, &t.s2, &t.t2);
  return t;
}
}  // namespace

float Fonte::AffCaractere(float x, float y, char c, float r, float g, float b) {
  const FonteGlyph& gl = Glyph(c);
  if (api) {
    HalfPixel(&x, &y);
    TexRect t = Rect(*this, gl, gl.width, bitmapHeight);
    api->SetTexture(gl.texture);
    api->Quad(x, y, (float)gl.width, (float)bitmapHeight, t.s1, t.t1, t.s2, t.t2, r, g, b, glyphAlpha);
    NotifyEditQuad(x, y, (float)gl.width, (float)bitmapHeight, gl.texture, r, g, b, glyphAlpha);
  }
  return (float)gl.width;
}

float Fonte::AffCaractere1(float x, float y, char c, float r, float g, float b, float scale) {
  const FonteGlyph& gl = Glyph(c);
  if (api) {
    HalfPixel(&x, &y);
    TexRect t = Rect(*this, gl, gl.width, bitmapHeight);
    api->SetTexture(gl.texture);
    api->Quad(x, y, gl.width * scale, bitmapHeight * scale, t.s1, t.t1, t.s2, t.t2, r, g, b, glyphAlpha);
    NotifyEditQuad(x, y, gl.width * scale, bitmapHeight * scale, gl.texture, r, g, b, glyphAlpha);
  }
  return gl.width * scale;
}

float Fonte::AffCaractere1i(float x, float y, char c, float r, float g, float b, float scale) {
  const FonteGlyph& gl = Glyph(c);
  if (api) {
    HalfPixel(&x, &y);
    TexRect t = Rect(*this, gl, gl.width, bitmapHeight);
    api->SetTexture(gl.texture);
    api->QuadTaper(x - 2 * scale, y, 5 * scale, gl.width * scale, bitmapHeight * scale, t.s1, t.t1, t.s2, t.t2, r, g,
                   b, glyphAlpha);
    NotifyEditQuad(x - 2 * scale, y, gl.width * scale, bitmapHeight * scale, gl.texture, r, g, b, glyphAlpha, 1);
  }
  return gl.width * scale;
}

float Fonte::AffCaractere1a(float x, float y, char c, float r, float g, float b, float scale) {
  if (api) api->SetParams(6, 18);
  return (float)(int)AffCaractere1(x, y, c, r, g, b, scale);
}

float Fonte::AffCaractereW(float x, float y, char c, float r, float g, float b) {
  return AffCaractere(x + (float)(cellWidth - Glyph(c).width), y, c, r, g, b);
}

float Fonte::AffCaractereW2(float x, float y, char c, float r, float g, float b, float scale) {
  return AffCaractere1(x + (cellWidth - Glyph(c).width) * scale, y, c, r, g, b, scale);
}

float Fonte::AffCaractereYY(float x, float y, char c, float r, float g, float b) {
  return AffCaractereYY2(x, y, c, r, g, b, 1.0f);
}

float Fonte::AffCaractereYY2(float x, float y, char c, float r, float g, float b, float scale) {
  const FonteGlyph& gl = Glyph(c);
  if (api) {
    api->SetParams(6, 1);
    api->SetParams(1, 0);
    float cx = x + bitmapHeight / 2.0f, cy = y - gl.width / 2.0f;
    HalfPixel(&cx, &cy);
    TexRect t = Rect(*this, gl, gl.width, bitmapHeight);
    api->SetTexture(gl.texture);
    api->QuadRot(cx, cy, gl.width / 2.0f * scale, bitmapHeight / 2.0f * scale, 90.0f, t.s1, t.t1, t.s2, t.t2, r, g,
                 b, 1.0f);
    NotifyEditQuad(cx, cy, gl.width * scale, bitmapHeight * scale, gl.texture, r, g, b, 1.0f, 2);
  }
  return gl.width * scale;
}

float Fonte::AffCaractere2(float x, float y, int drawn, int limit, char c, float r, float g, float b) {
  const FonteGlyph& gl = Glyph(c);
  if (api && drawn < limit) {
    int w = gl.width < limit - drawn ? gl.width : limit - drawn;
    HalfPixel(&x, &y);
    TexRect t = Rect(*this, gl, w, bitmapHeight);
    api->SetTexture(gl.texture);
    api->Quad(x, y, (float)w, (float)bitmapHeight, t.s1, t.t1, t.s2, t.t2, r, g, b, glyphAlpha);
    NotifyEditQuad(x, y, (float)w, (float)bitmapHeight, gl.texture, r, g, b, glyphAlpha);
  }
  return (float)gl.width;
}

void Fonte::AffString(float x, float y, const char* text, float r, float g, float b) {
  for (const char* p = text; *p; ++p) x += *p == ' ' ? espace : AffCaractere(x, y, *p, r, g, b) + espacement;
}

void Fonte::AffString2(float x, float y, const char* text, float r, float g, float b, float scale) {
  for (const char* p = text; *p; ++p)
    x += *p == ' ' ? espace * scale : espacement * scale + AffCaractere1(x, y, *p, r, g, b, scale);
}

void Fonte::AffStringW(float x, float y, const char* text, float r, float g, float b) {
  for (const char* p = text; *p; ++p) {
    if (*p == ' ') {
      x += espace;
    } else {
      AffCaractereW(x, y, *p, r, g, b);
      x += (float)(cellWidth + 1);
    }
  }
}

void Fonte::AffStringW2(float x, float y, const char* text, float r, float g, float b, float scale) {
  for (const char* p = text; *p; ++p) {
    if (*p == ' ') {
      x += espace * scale;
    } else {
      AffCaractereW2(x, y, *p, r, g, b, scale);
      x += (cellWidth + 1) * scale;
    }
  }
}

void Fonte::AffStringYY(float x, float y, const char* text, float r, float g, float b) {
  for (const char* p = text; *p; ++p) y -= *p == ' ' ? espace + 2 : AffCaractereYY(x, y, *p, r, g, b) + espacement;
}

void Fonte::AffStringYY2(float x, float y, const char* text, float r, float g, float b, float scale) {
  for (const char* p = text; *p; ++p)
    y -= *p == ' ' ? (espace + 2) * scale : espacement * scale + AffCaractereYY2(x, y, *p, r, g, b, scale);
}

void Fonte::AffString_c(float x, float y, const char* text, float r, float g, float b) {
  AffString(x - LenString(text) / 2, y, text, r, g, b);
}

void Fonte::AffString_c2(float x, float y, const char* text, float r, float g, float b, float scale) {
  const float left = x - LenStrings(text, scale) / 2;
  if (!isfinite(left)) return;  // on no pixel
  AffString2(truncf(left), y, text, r, g, b, scale);  // no int: x may be far
}

void Fonte::AffString_portion(float x, float y, float fraction, const char* text, float r, float g, float b) {
  const int limit = (int)(LenString(text) * fraction);
  int pen = (int)x, drawn = 0;
  for (const char* p = text; *p; ++p) {
    int step = *p == ' ' ? (int)espace : (int)(Glyph(*p).width + espacement);
    if (*p != ' ') AffCaractere2((float)pen, y, drawn, limit, *p, r, g, b);
    pen += step;
    drawn += step;
  }
}

void Fonte::AffString_c_portion(float x, float y, float fraction, const char* text, float r, float g, float b) {
  AffString_portion(x - LenString(text) / 2, y, fraction, text, r, g, b);
}

// --- Interface fonts -----------------------------------------------------------
namespace {
unsigned char* Copy(const unsigned char* src, long bytes) {
  unsigned char* out = (unsigned char*)malloc((size_t)bytes);
  if (out) memcpy(out, src, (size_t)bytes);
  return out;
}
}  // namespace

int InitFonts() {
  C3DAPIBASE* api = font.api ? font.api : (C3DAPIBASE*)&Render;
  api->SetTextureGroup("MISCFONTS");
  api->SetParams(7, 16);
  char folder[1024], path[1100];
  EDIT_HOOKS.GetDirectoryFonts(folder, sizeof folder);
  snprintf(path, sizeof path, "%s/tahoma.ttf", folder);
  CFont2DGenerator gen;
  gen.init();
  gen.setParams(1, 0xFFFFFF);
  gen.setParams(8, 0xB4B4B4);
  gen.setParams(2, 25);
  gen.setParams(11, 0);
  gen.setParams(5, 0);
  gen.setParams(6, 0x30003);
  gen.setParams(13, 110);
  int ok = 0;
  unsigned char* strip = gen.load(path) ? gen.generate() : nullptr;
  if (strip) {
    const int w = gen.imageWidth, h = gen.imageHeight;
    const long n = (long)w * h;
    unsigned char* a = Copy(strip, n * 4);
    unsigned char* b = Copy(strip, n * 4);
    unsigned char* c = Copy(strip, n * 4);
    for (long i = 0; a && b && c && i < n; ++i) {
      const unsigned char* s = strip + i * 4;
      a[i * 4] = (unsigned char)(255 - s[2]), a[i * 4 + 1] = (unsigned char)(255 - s[1]),
      a[i * 4 + 2] = (unsigned char)(255 - s[0]);
      b[i * 4] = s[2], b[i * 4 + 2] = s[0];
      int v = (s[0] + 6 * s[1] + 3 * s[2]) / 10;
      unsigned char grey = (unsigned char)(v * v * 55 / 65536 + 100);
      c[i * 4] = c[i * 4 + 1] = c[i * 4 + 2] = grey;
    }
    ok = a && b && c;
    if (ok) {
      font.MemLoad(a, w, h, nullptr, 2013);
      fontz.MemLoad(b, w, h, nullptr, 2023);
      fontzg.MemLoad(c, w, h, nullptr, 2003);
    } else {
      free(a), free(b), free(c);
    }
    free(strip);
  }
  font.SetEspace(5), font.SetEspacement(0.7f);
  fontz.SetEspace(5), fontz.SetEspacement(0.7f);
  fontzg.SetEspace(8), fontzg.SetEspacement(0.7f);
  gen.Free();
  api->SetParams(7, 15);
  api->SetTextureGroup(nullptr);
  return ok;
}

namespace {
// The view font's generated strip, kept for later set-ups.
unsigned char* RfontStrip = nullptr;
int RfontWidth = 0, RfontHeight = 0;
}  // namespace

int InitRfonts() {
  C3DAPIBASE* api = Rfont.api ? Rfont.api : (C3DAPIBASE*)&Render;
  api->SetTextureGroup("RFONTS");
  if (!RfontStrip) {
    char folder[1024], path[1100];
    EDIT_HOOKS.GetDirectoryFonts(folder, sizeof folder);
    snprintf(path, sizeof path, "%s/tahoma.ttf", folder);
    CFont2DGenerator gen;
    gen.init();
    gen.setParams(1, 0xFFFFFF);
    gen.setParams(8, 0);
    gen.setParams(2, 48);
    gen.setParams(11, 12);
    gen.setParams(5, 0);
    gen.setParams(6, 0xA000A);
    gen.setParams(13, 150);
    RfontStrip = gen.load(path) ? gen.generate() : nullptr;
    RfontWidth = RfontStrip ? gen.imageWidth : 0;
    RfontHeight = RfontStrip ? gen.imageHeight : 0;
    gen.Free();
  }
  int ok = 0;
  if (RfontStrip) {
    unsigned char* copy = Copy(RfontStrip, (long)RfontWidth * RfontHeight * 4);
    ok = copy ? Rfont.sMemLoad(copy, RfontWidth, RfontHeight, nullptr, 1014) : 0;
  }
  Rfont.SetEspace(12);
  Rfont.SetEspacement(5);
  const int panel = LoadPanelFont(&Rfont2, 1010);
  api->SetTextureGroup(nullptr);
  return ok && panel;
}

void FreeRfontStrip() {
  free(RfontStrip);
  RfontStrip = nullptr;
  RfontWidth = RfontHeight = 0;
}

int KillFonts() {
  C3DAPIBASE* api = font.api ? font.api : (C3DAPIBASE*)&Render;
  api->SetTextureGroup("MISCFONTS");
  api->FreeAllTextures();
  api->SetTextureGroup(nullptr);
  return 1;
}
