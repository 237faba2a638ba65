// The font generator: FreeType sizing, text rasterising, hardening, outline,
// shadow, colour gradients and the reduction by two; the description-script reader.
#include "editor/toolkit/fontgen.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "editor/text/variant.h"
#include "foundation/regularfile.h"  // Required for: OpenRegularFile()

namespace {

// Whole pixels from 1/64 pixel, rounded down and up.
int Floor64(long v) { return (int)(v >= 0 ? v / 64 : -((-v + 63) / 64)); }
int Ceil64(long v) { return (int)(v >= 0 ? (v + 63) / 64 : -((-v) / 64)); }

// Size fields and one pass over the bytes of a text: glyph metrics and the step.
struct GlyphStep {
  int left, w, top, h, step;
};

bool LoadStep(FT_Face face, unsigned char c, int boldSpread, int bold, GlyphStep* out) {
  FT_UInt index = FT_Get_Char_Index(face, c);
  if (FT_Load_Glyph(face, index, 0) != 0) return false;
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  out->left = Floor64(m.horiBearingX);
  out->w = Ceil64(m.width);
  out->top = Floor64(m.horiBearingY);
  out->h = Ceil64(m.height);
  int step = (int)((m.horiAdvance + (m.width != 0 ? (long)out->w * 128 + 128 : 384)) / 3);
  step += 320;
  if (c == ' ') step += 640;
  if (bold != 0) step += boldSpread;
  out->step = step;
  return true;
}

constexpr long kStripPixels = 1L << 25;

unsigned char* Zeroed(long bytes) { return (unsigned char*)calloc((size_t)(bytes > 0 ? bytes : 1), 1); }

}  // namespace

const char* FontCharacterSet() {
  static char set[669 + 1];
  if (!set[0]) {
    int n = 0;
    for (int c = 0x21; c <= 0xFF; ++c) {
      set[n++] = (char)c;
      set[n++] = ' ';
      set[n++] = ' ';
    }
    set[n] = 0;
  }
  return set;
}

int readbit(const unsigned char* bytes, int bit, int offset) { return (bytes[bit / 8 + offset] >> (bit % 8)) & 1; }

void CFont2DGenerator::init() {
  if (libraryFailed && EDIT_VARIANT != EDIT_VARIANT_GLIMPSE) return;
  if (library) return;
  if (FT_Init_FreeType(&library) != 0) {
    library = nullptr;
    libraryFailed = 1;
  }
}

void CFont2DGenerator::setParams(unsigned int kind, unsigned int value) {
  int r = (int)(value & 0xFF), g = (int)((value >> 8) & 0xFF), b = (int)((value >> 16) & 0xFF);
  auto set = [&](int* c) { c[0] = r, c[1] = g, c[2] = b; };
  switch (kind) {
    case 1: set(bodyUp), set(bodyDown); break;
    case 2: size = (int)value; break;
    case 3: set(bodyUp); break;
    case 4: set(bodyDown); break;
    case 5: outlineWidth = (int)value; break;
    case 6:
      shadowDx = (int)(value & 0xFFFF);
      shadowDy = (int)(value >> 16);
      shadowOn = true;
      break;
    case 8: set(outlineUp), set(outlineDown); break;
    case 9: set(outlineUp); break;
    case 10: set(outlineDown); break;
    case 11: bold = (int)value; break;
    case 12:
      bodyTextureWidth = (int)(value & 0xFFFF);
      bodyTextureHeight = (int)(value >> 16);
      break;
    case 13: shadowAlpha = (int)value; break;
    default: break;
  }
}

bool CFont2DGenerator::sizeFace() {
  if (FT_Set_Char_Size(face, (FT_F26Dot6)size * 128, 0, 0, 0) != 0) {
    FT_Done_Face(face);
    face = nullptr;
    return false;
  }
  yScale = (int)face->size->metrics.y_scale;
  ascent = Ceil64(FT_MulFix(face->bbox.yMax, yScale));
  descent = Ceil64(FT_MulFix(face->bbox.yMin, yScale));
  boldSpread = (int)((float)face->size->metrics.y_ppem * 0.64000005f * (float)bold);
  return true;
}

bool CFont2DGenerator::load(const char* path) {
  if (!library || face || !path) return false;
  FT_Face f = nullptr;
  if (FT_New_Face(library, path, 0, &f) != 0) return false;
  face = f;
  return sizeFace();
}

bool CFont2DGenerator::memload(const unsigned char* bytes, int count) {
  if (!library || face || !bytes || count <= 0) return false;
  FT_Face f = nullptr;
  if (FT_New_Memory_Face(library, bytes, count, 0, &f) != 0) return false;
  face = f;
  return sizeFace();
}

void CFont2DGenerator::clean() {
  if (face) FT_Done_Face(face);
  face = nullptr;
}

void CFont2DGenerator::Free() {
  clean();
  if (library) FT_Done_FreeType(library);
  library = nullptr;
}

unsigned char* CFont2DGenerator::string(const char* text) {
  imageWidth = imageHeight = 0;
  if (!face || !text || !text[0]) return nullptr;
  const unsigned char* t = (const unsigned char*)text;
  long pen = 1280;
  int minLeft = 2024, minBottom = 2024, maxRight = -2024, maxTop = -2024;
  // Metrics of each character code, loaded once.
  GlyphStep steps[256];
  signed char known[256] = {};
  GlyphStep g;
  for (int i = 0; t[i]; ++i) {
    if (!known[t[i]]) known[t[i]] = LoadStep(face, t[i], boldSpread, bold, &steps[t[i]]) ? 1 : -1;
    if (known[t[i]] < 0) continue;
    g = steps[t[i]];
    int x = (int)(pen / 64) + g.left;
    if (x < minLeft) minLeft = x;
    if (g.top - g.h < minBottom) minBottom = g.top - g.h;
    if (x + g.w > maxRight) maxRight = x + g.w;
    if (ascent > maxTop) maxTop = ascent;
    pen += g.step;
  }
  if (maxTop == -2024) return nullptr;  // not one glyph could be loaded
  long W = (pen / 64 > maxRight ? pen / 64 : maxRight) - minLeft + 2;
  long H = (long)maxTop - minBottom + 1;
  if (shadowOn) W += shadowDx, H += shadowDy;
  if (W & 1) ++W;
  if (H & 1) ++H;
  // A strip of every character at size 64 is a few million pixels: a font whose
  // boxes or steps ask for far more (a damaged or hostile file) gives none.
  if (W <= 0 || H <= 0 || W > 1 << 20 || H > 1 << 14 || W * H > kStripPixels) return nullptr;
  unsigned char* image = Zeroed(W * H);
  if (!image) return nullptr;
  pen = 1280 - 64L * minLeft;
  for (int i = 0; t[i]; ++i) {
    if (known[t[i]] < 0) continue;
    g = steps[t[i]];
    // A glyph without outline pixels (the space) draws nothing: only its step counts.
    const bool blank = g.w == 0 && g.h == 0;
    if (!blank && FT_Load_Glyph(face, FT_Get_Char_Index(face, t[i]), 0) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = face->glyph->bitmap;
      long x0 = pen / 64 + minLeft + 1, y0 = (long)ascent - g.top;
      // The columns of the bitmap that fall inside the image, the same on every row.
      const long c0 = x0 < 0 ? -x0 : 0;
      const long c1 = x0 + (long)bm.width > W ? W - x0 : (long)bm.width;
      for (unsigned int row = 0; row < bm.rows && c1 > c0; ++row) {
        long y = y0 + row;
        if (y < 0 || y >= H) continue;
        const unsigned char* src = bm.buffer + (long)row * bm.pitch;
        memcpy(image + y * W + x0 + c0, src + c0, (size_t)(c1 - c0));
      }
    }
    pen += g.step;
  }
  if (bold != 0 && boldSpread >= 64) {
    // Each pixel adds its left neighbour as it was before the pass (a row copy
    // keeps the old values).
    unsigned char* old = (unsigned char*)malloc((size_t)W);
    for (int rep = 0; old && rep < boldSpread / 64; ++rep)
      for (long y = 0; y < H; ++y) {
        unsigned char* row = image + y * W;
        memcpy(old, row, (size_t)W);
        for (long x = 1; x < W; ++x) {
          int v = old[x] + old[x - 1];
          row[x] = (unsigned char)(v > 255 ? 255 : v);
        }
      }
    free(old);
  }
  imageWidth = (int)W;
  imageHeight = (int)H;
  return image;
}

// One outline pass over a w x h image in place: three saved rows hold the values
// before the pass.
static void OutlineInPlace(unsigned char* image, int w, int h) {
  if (w < 3 || h < 3) {
    memset(image, 0, (size_t)w * h);
    return;
  }
  unsigned char* saved = (unsigned char*)malloc((size_t)w * 3);
  if (!saved) {
    memset(image, 0, (size_t)w * h);
    return;
  }
  unsigned char *above = saved, *here = saved + w, *below = saved + 2 * w;
  memcpy(above, image, (size_t)w);
  memcpy(here, image + w, (size_t)w);
  memset(image, 0, (size_t)w);
  for (int y = 1; y < h - 1; ++y) {
    memcpy(below, image + (long)(y + 1) * w, (size_t)w);
    unsigned char* out = image + (long)y * w;
    for (int x = 1; x < w - 1; ++x) {
      const unsigned char near = (unsigned char)(here[x - 1] | here[x + 1] | above[x] | below[x]);
      out[x] = here[x] == 255 ? 255 : near ? 128 : 0;
    }
    out[0] = out[w - 1] = 0;
    unsigned char* t = above;
    above = here, here = below, below = t;
  }
  memset(image + (long)(h - 1) * w, 0, (size_t)w);
  free(saved);
}

unsigned char* CFont2DGenerator::makeOutline(unsigned char* grey, int w, int h) {
  if (grey) OutlineInPlace(grey, w, h);
  return grey;
}

unsigned char* CFont2DGenerator::generate() { return generate(FontCharacterSet()); }

unsigned char* CFont2DGenerator::generate(const char* text) {
  unsigned char* mask = string(text);
  if (!mask) return nullptr;
  const int W = imageWidth, H = imageHeight;
  const long n = (long)W * H;
  for (long i = 0; i < n; ++i) mask[i] = mask[i] > 120 ? 255 : 0;
  for (int k = 0; k < outlineWidth; ++k) OutlineInPlace(mask, W, H);
  // Colour rows made two at a time (shadow, then outline and body colours) and
  // reduced by two at once: result pixel (i, j) averages each byte of the 2 x 2
  // pixels it covers.
  const int w2 = W / 2, h2 = H / 2;
  unsigned char* result = Zeroed((long)w2 * h2 * 4);
  unsigned char* rows = (unsigned char*)calloc((size_t)W * 8, 1);  // two colour rows, kept clear
  if (!result || !rows) {
    free(mask), free(result), free(rows);
    imageWidth = imageHeight = 0;
    return nullptr;
  }
  const bool textured = bodyTexture && bodyTextureWidth > 0 && bodyTextureHeight > 0;
  const bool shadow = shadowOn && shadowDx >= 0 && shadowDy >= 0 && shadowDx < W && shadowDy < H;
  for (int j = 0; j < h2; ++j) {
    int lo = W, hi = -1;  // columns written in this pair of rows
    for (int r = 0; r < 2; ++r) {
      const int y = 2 * j + r;
      unsigned char* row = rows + (size_t)r * W * 4;
      if (shadow && y >= shadowDy) {
        const unsigned char* m = mask + (long)(y - shadowDy) * W;
        for (int x = shadowDx; x < W; ++x)
          if (m[x - shadowDx]) {
            row[x * 4 + 3] = (unsigned char)shadowAlpha;
            if (x < lo) lo = x;
            if (x > hi) hi = x;
          }
      }
      int body[3], line[3];
      for (int c = 0; c < 3; ++c) {
        body[c] = bodyUp[c] + (bodyDown[c] - bodyUp[c]) * y / H;
        line[c] = outlineUp[c] + (outlineDown[c] - outlineUp[c]) * y / H;
      }
      const unsigned char* m = mask + (long)y * W;
      for (int x = 0; x < W; ++x) {
        if (!m[x]) continue;
        if (x < lo) lo = x;
        if (x > hi) hi = x;
        unsigned char* p = row + x * 4;
        const int* rgb = m[x] == 128 ? line : body;
        if (m[x] == 255 && textured) {
          const unsigned char* t =
              bodyTexture + ((long)(y % bodyTextureHeight) * bodyTextureWidth + x % bodyTextureWidth) * 4;
          p[0] = t[0], p[1] = t[1], p[2] = t[2];
        } else {
          p[0] = (unsigned char)rgb[0], p[1] = (unsigned char)rgb[1], p[2] = (unsigned char)rgb[2];
        }
        p[3] = 255;
      }
    }
    if (hi < 0) continue;  // nothing in these rows: the result stays clear
    const int i0 = lo / 2, i1 = hi / 2 < w2 ? hi / 2 : w2 - 1;
    const unsigned char* a = rows;
    const unsigned char* b = rows + (size_t)W * 4;
    unsigned char* out = result + (long)j * w2 * 4;
    for (int i = i0; i <= i1; ++i)
      for (int c = 0; c < 4; ++c) {
        const int k = i * 8 + c;
        out[i * 4 + c] = (unsigned char)((a[k] + a[k + 4] + b[k] + b[k + 4]) / 4);
      }
    memset(rows + (size_t)lo * 4, 0, (size_t)(hi - lo + 1) * 4);
    memset(rows + (size_t)W * 4 + (size_t)lo * 4, 0, (size_t)(hi - lo + 1) * 4);
  }
  free(rows);
  free(mask);
  imageWidth = w2;
  imageHeight = h2;
  return result;
}

unsigned char* CFont2DGenerator::generate_simple() {
  if (EDIT_VARIANT == EDIT_VARIANT_GLIMPSE) return nullptr;
  char text[669 + 1];
  memcpy(text, FontCharacterSet(), sizeof text);
  for (char* p = text; *p; ++p)
    if (*p == '"') *p = '\'';
  unsigned char* grey = string(text);
  if (!grey) return nullptr;
  const int W = imageWidth, H = imageHeight;
  unsigned char* out = Zeroed((long)W * H * 4);
  if (out) {
    const bool textured = bodyTexture && bodyTextureWidth > 0 && bodyTextureHeight > 0;
    for (int y = 0; y < H; ++y) {
      int body[3];
      for (int c = 0; c < 3; ++c) body[c] = bodyUp[c] + (bodyDown[c] - bodyUp[c]) * y / H;
      for (int x = 0; x < W; ++x) {
        unsigned char* p = out + ((long)y * W + x) * 4;
        if (textured) {
          const unsigned char* t = bodyTexture + ((long)(y % bodyTextureHeight) * bodyTextureWidth + x % bodyTextureWidth) * 4;
          p[0] = t[0], p[1] = t[1], p[2] = t[2];
        } else {
          p[0] = (unsigned char)body[0], p[1] = (unsigned char)body[1], p[2] = (unsigned char)body[2];
        }
        p[3] = grey[(long)y * W + x];
      }
    }
  } else {
    imageWidth = imageHeight = 0;
  }
  free(grey);
  return out;
}

// --- Font description scripts ------------------------------------------------
namespace {

// Index of c outside double and single quotes (a backslash before a quote keeps
// it from toggling), or -1.
int CharOutsideQuotes(const char* s, char c) {
  bool dq = false, sq = false;
  for (int i = 0; s[i]; ++i) {
    if (s[i] == '\\' && (s[i + 1] == '"' || s[i + 1] == '\'')) {
      ++i;
      continue;
    }
    if (s[i] == '"' && !sq)
      dq = !dq;
    else if (s[i] == '\'' && !dq)
      sq = !sq;
    else if (s[i] == c && !dq && !sq)
      return i;
  }
  return -1;
}

struct ScriptValues {
  bool refused = false;  // a value past its bounds: nothing is set
  int color[3], up[3], down[3];
  bool hasColor = false, hasUp = false, hasDown = false;
  int size = 0, bold = 0, shadowX = -1, shadowY = 0, force = 128;
  bool hasSize = false, hasBold = false, hasShadowX = false, hasShadowY = false;
  char name[1024] = "";
  bool hasName = false;
  int ocolor[3], oup[3], odown[3];
  bool hasOColor = false, hasOUp = false, hasODown = false;
  int osize = 0;
  bool hasOSize = false;
};

// A colour "(r,g,b,a)"; false when the line sets nothing (no colour, or a first
// number below 0). Red, green or blue outside 0..255 refuses the description.
bool ReadColour(const char* value, int* rgb, ScriptValues* v) {
  float c[4];
  if (sscanf(value, "(%f,%f,%f,%f)", &c[0], &c[1], &c[2], &c[3]) != 4) return false;
  if (c[0] < 0) return false;
  for (int k = 0; k < 3; ++k) {
    if (!(c[k] >= 0 && c[k] < 256)) {
      v->refused = true;
      return false;
    }
    rgb[k] = (int)c[k];
  }
  return true;
}

// An integer read as atoi reads it, but without overflow; outside lo..hi it
// refuses the description.
int ReadInteger(const char* value, int lo, int hi, ScriptValues* v) {
  const long long n = strtoll(value, nullptr, 10);
  if (n < lo || n > hi) {
    v->refused = true;
    return lo;
  }
  return (int)n;
}

void ReadKeyword(char* line, bool body, ScriptValues* v) {
  char* hash = strchr(line, '#');
  if (hash) *hash = 0;
  char packed[1024];
  int n = 0;
  for (const char* p = line; *p && n < 1023; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') packed[n++] = *p;
  packed[n] = 0;
  const char* eq = strchr(line, '=');
  if (!eq) return;
  const char* value = eq + 1;
  static const char* const BODY[] = {"SHADOW_X", "SHADOW_Y", "BITMAP", "SHADOW", "COLOR", "FORCE",
                                     "SIZE",     "BOLD",     "NAME",   "DOWN",   "UP",    nullptr};
  static const char* const OUTLINE[] = {"COLOR", "DOWN", "SIZE", "UP", nullptr};
  const char* const* keys = body ? BODY : OUTLINE;
  const char* key = nullptr;
  for (int k = 0; keys[k]; ++k)
    if (strncmp(packed, keys[k], strlen(keys[k])) == 0) {
      key = keys[k];
      break;
    }
  if (!key) return;
  int rgb[3];
  if (!body) {
    if (!strcmp(key, "COLOR") && ReadColour(value, rgb, v)) memcpy(v->ocolor, rgb, sizeof rgb), v->hasOColor = true;
    if (!strcmp(key, "UP") && ReadColour(value, rgb, v)) memcpy(v->oup, rgb, sizeof rgb), v->hasOUp = true;
    if (!strcmp(key, "DOWN") && ReadColour(value, rgb, v)) memcpy(v->odown, rgb, sizeof rgb), v->hasODown = true;
    if (!strcmp(key, "SIZE")) v->osize = ReadInteger(value, 0, FONT_DESCRIPTION_MAX_OUTLINE, v), v->hasOSize = true;
    return;
  }
  if (!strcmp(key, "COLOR") && ReadColour(value, rgb, v)) memcpy(v->color, rgb, sizeof rgb), v->hasColor = true;
  if (!strcmp(key, "UP") && ReadColour(value, rgb, v)) memcpy(v->up, rgb, sizeof rgb), v->hasUp = true;
  if (!strcmp(key, "DOWN") && ReadColour(value, rgb, v)) memcpy(v->down, rgb, sizeof rgb), v->hasDown = true;
  if (!strcmp(key, "SIZE")) v->size = ReadInteger(value, 1, FONT_DESCRIPTION_MAX_SIZE, v), v->hasSize = true;
  if (!strcmp(key, "BOLD")) v->bold = ReadInteger(value, 0, FONT_DESCRIPTION_MAX_BOLD, v), v->hasBold = true;
  if (!strcmp(key, "SHADOW_X") || !strcmp(key, "SHADOW")) {
    // Any value below 0 turns the shadow off.
    v->shadowX = strtoll(value, nullptr, 10) < 0 ? -1 : ReadInteger(value, 0, FONT_DESCRIPTION_MAX_SHADOW, v);
    v->hasShadowX = true;
  }
  if (!strcmp(key, "SHADOW_Y")) {
    v->shadowY = ReadInteger(value, 0, FONT_DESCRIPTION_MAX_SHADOW, v);
    v->hasShadowY = true;
  }
  if (!strcmp(key, "FORCE")) v->force = ReadInteger(value, 0, 255, v);
  if (!strcmp(key, "NAME")) {
    const char* q1 = strchr(line, '"');
    const char* q2 = q1 ? strchr(q1 + 1, '"') : nullptr;
    if (q2 && q2 - q1 - 1 < (long)sizeof v->name) {
      memcpy(v->name, q1 + 1, (size_t)(q2 - q1 - 1));
      v->name[q2 - q1 - 1] = 0;
      v->hasName = true;
    }
  }
}

// Position just after the first word that holds "DATA", or -1; a word holding
// '#' ends the line.
int AfterDataWord(const char* line) {
  int i = 0;
  while (line[i]) {
    while (line[i] == ' ' || line[i] == '\t') ++i;
    int s = i;
    while (line[i] && line[i] != ' ' && line[i] != '\t') ++i;
    if (i == s) break;
    char word[1024];
    int n = i - s < 1023 ? i - s : 1023;
    memcpy(word, line + s, (size_t)n);
    word[n] = 0;
    if (strchr(word, '#')) return -1;
    if (strstr(word, "DATA")) return i;
  }
  return -1;
}

}  // namespace

bool CFont2DGenerator::readScript(const char* path) {
  FILE* f = OpenRegularFile(path);
  if (!f) return false;
  ScriptValues v;
  enum { AT_SEEK_DATA, AT_SEEK_GROUP, AT_GROUP, AT_SEEK_SECTION, AT_SECTION } state = AT_SEEK_DATA;
  bool body = false;
  char line[1024];
  while (fgets(line, sizeof line, f)) {
    line[strcspn(line, "\r\n")] = 0;
    char* l = line;
    if (state == AT_SEEK_DATA) {
      int after = AfterDataWord(l);
      if (after < 0) continue;
      l += after;
      state = AT_SEEK_GROUP;
    }
    switch (state) {
      case AT_SEEK_GROUP:
        if (CharOutsideQuotes(l, '{') >= 0) state = AT_GROUP;
        break;
      case AT_GROUP:
        if (CharOutsideQuotes(l, '}') >= 0)
          state = AT_SEEK_DATA;
        else if (strstr(l, "OUTLINE"))
          state = AT_SEEK_SECTION, body = false;
        else if (strstr(l, "BODY"))
          state = AT_SEEK_SECTION, body = true;
        break;
      case AT_SEEK_SECTION:
        if (CharOutsideQuotes(l, '{') >= 0) state = AT_SECTION;
        break;
      case AT_SECTION:
        if (CharOutsideQuotes(l, '}') >= 0)
          state = AT_GROUP;
        else
          ReadKeyword(l, body, &v);
        break;
      default: break;
    }
  }
  fclose(f);
  if (v.refused) return false;
  if (v.hasColor) memcpy(bodyUp, v.color, sizeof bodyUp), memcpy(bodyDown, v.color, sizeof bodyDown);
  if (v.hasUp) memcpy(bodyUp, v.up, sizeof bodyUp);
  if (v.hasDown) memcpy(bodyDown, v.down, sizeof bodyDown);
  if (v.hasOColor) memcpy(outlineUp, v.ocolor, sizeof outlineUp), memcpy(outlineDown, v.ocolor, sizeof outlineDown);
  if (v.hasOUp) memcpy(outlineUp, v.oup, sizeof outlineUp);
  if (v.hasODown) memcpy(outlineDown, v.odown, sizeof outlineDown);
  if (v.hasSize) size = v.size;
  if (v.hasBold) bold = v.bold;
  if (v.hasOSize) outlineWidth = v.osize;
  if (v.hasShadowX && v.shadowX >= 0) {
    shadowOn = true;
    shadowAlpha = v.force;
    shadowDy = v.shadowX;
    shadowDx = v.hasShadowY ? v.shadowY : v.shadowX;
  }
  if (!v.hasName) return false;
  char full[2048];
  const char* slash = strrchr(path, '/');
  if (!strchr(v.name, '/') && slash)
    snprintf(full, sizeof full, "%.*s/%s", (int)(slash - path), path, v.name);
  else
    snprintf(full, sizeof full, "%s", v.name);
  return load(full);
}
