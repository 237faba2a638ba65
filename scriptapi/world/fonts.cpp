// Script fonts: made from font files or glyph pictures, drawn and measured.
#include "scriptapi/world/fonts.h"

#include <stdio.h>   // Required for: snprintf(), FILE
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>

#include "editor/toolkit/fontgen.h"
#include "editor/toolkit/fonte.h"
#include "foundation/debuglog.h"
#include "foundation/runtime.h"  // Required for: FONT
#include "image/png.h"           // Required for: READ_PNG_FROM_MEM()
#include "render/api.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/scriptfiles.h"

Fonte fonts[SCRIPT_FONTS];

namespace {

constexpr long long kFontFileBytes = 64LL << 20;
const char kWrongValue[] = "Wrong value.";
char missing[1200];

bool FontNumber(int f, const char* name) {
  if (f >= 0 && f < SCRIPT_FONTS) return true;
  ScriptRefuseOverbounds(name, f, SCRIPT_FONTS - 1);
  return false;
}

// A name the script files may reach: relative, never climbing a folder.
bool Reachable(const char* name) {
  if (!name[0] || name[0] == '/' || name[0] == '\\') return false;
  for (const char* p = name; *p;) {
    const char* end = p + strcspn(p, "/\\");
    if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
    p = *end ? end + 1 : end;
  }
  return true;
}

int RefuseMissing(const char* name, const char* file) {
  if (!SCRIPT_RUNTIME_ERROR) {
    snprintf(missing, sizeof missing, "Error file %.1100s not found.", file);
    ScriptRefuse(name, missing);
  }
  return -1;
}

// The whole file name under root, or null (*size 0).
unsigned char* ReadWhole(const char* name, int root, const char* file, int* size) {
  long long bytes = 0;
  unsigned char* data = ScriptReadFile(name, root, file, kFontFileBytes, &bytes);
  *size = data ? int(bytes) : 0;
  return data;
}

// Font f rebuilt by load, which fills a scratch font; a font whose pages would
// pass its 16 texture slots is left empty, with one log line.
template <typename Load>
void Rebuild(int f, const char* name, Load load) {
  Fonte& font = fonts[f];
  font.Free();
  font = Fonte();
  Fonte trial;  // no renderer: measures the pages without making textures
  if (!load(&trial, true) || trial.lastPage >= SCRIPT_FONT_PAGES) {
    if (trial.lastPage >= SCRIPT_FONT_PAGES) {
      char line[160];
      snprintf(line, sizeof line, "%s: font %d would take %d texture pages of %d", name, f, trial.lastPage + 1,
               int(SCRIPT_FONT_PAGES));
      Logg("script", line);
    }
    return;
  }
  font.SetAPI(&Render);
  load(&font, false);
}

// What drawString and drawStringCenter share: the depth buffer off, a colour
// above 1 drawn additively by its part above 1.
int DrawText(Variable* args, void (Fonte::*draw)(float, float, const char*, float, float, float, float)) {
  float c[3] = {ArgFloat(args, 4), ArgFloat(args, 5), ArgFloat(args, 6)};
  Render.SetParams(1, 0);
  if (c[0] <= 1 && c[1] <= 1 && c[2] <= 1) {
    Render.SetParams(6, 1);
  } else {
    Render.SetParams(6, 104);
    for (float& v : c) v = v - 1 > 0 ? v - 1 : 0;
  }
  (CurrentScriptFont()->*draw)(ArgFloat(args, 0), ArgFloat(args, 1), ArgText(args, 2), c[0], c[1], c[2],
                               ArgFloat(args, 3));
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
  return 0;
}

}  // namespace

Fonte* CurrentScriptFont() { return FONT >= 0 && FONT < SCRIPT_FONTS ? &fonts[FONT] : &Rfont; }

void ScriptFontParameters(CFont2DGenerator* g, int r, int g2, int b, int ro, int go, int bo, int size, int bold,
                          int outline, int force) {
  g->setParams(1, unsigned(r) + 256u * unsigned(g2) + 65536u * unsigned(b));
  g->setParams(8, unsigned(ro) + 256u * unsigned(go) + 65536u * unsigned(bo));
  g->setParams(2, unsigned(size < 64 ? size : 64));
  g->setParams(11, unsigned(bold < 16 ? bold : 16));
  g->setParams(5, unsigned(outline));
  const unsigned v = unsigned(force) * unsigned(size) / 255u;
  g->setParams(6, v + 65536u * v);
  g->setParams(13, unsigned(force));
}

int script_loadfonte(Variable* args) {
  const char* name = "createFont";
  const int f = ArgInt(args, 0);
  const char* file = ArgText(args, 1);
  const int size = ArgInt(args, 8), bold = ArgInt(args, 9), outline = ArgInt(args, 10), force = ArgInt(args, 11);
  if (!FontNumber(f, name)) return -1;
  if (size < 1 || bold < 0 || outline < 0 || force < 0 || force > 255) {
    ScriptRefuse(name, kWrongValue);
    return -1;
  }
  QELFile* stored = ActualScene ? ActualScene->LoadingInsideFile(file) : nullptr;
  if (!stored && !Reachable(file)) return RefuseMissing(name, file);
  int bytes = 0;
  unsigned char* data = nullptr;
  if (!stored) {
    char relative[1100];
    snprintf(relative, sizeof relative, "Fonts/%s", file);
    data = ReadWhole(name, SCRIPT_ROOT_USER, relative, &bytes);
    if (!data) data = ReadWhole(name, SCRIPT_ROOT_SCENE, file, &bytes);
  }
  Render.SetParams(7, 16);
  CFont2DGenerator gen;
  gen.init();
  ScriptFontParameters(&gen, ArgInt(args, 2), ArgInt(args, 3), ArgInt(args, 4), ArgInt(args, 5), ArgInt(args, 6),
                       ArgInt(args, 7), size, bold, outline, force);
  const bool loaded = stored ? gen.memload(stored->data, stored->size) : data && gen.memload(data, bytes);
  unsigned char* strip = loaded ? gen.generate() : nullptr;
  const int w = gen.imageWidth, h = gen.imageHeight;
  Rebuild(f, name, [&](Fonte* font, bool trial) {
    if (!strip) return false;
    unsigned char* copy = static_cast<unsigned char*>(malloc(size_t(w) * size_t(h) * 4));
    if (!copy) return false;
    memcpy(copy, strip, size_t(w) * size_t(h) * 4);
    const int ok = font->MemLoad(copy, w, h, nullptr, SCRIPT_FONT_TEXTURES + SCRIPT_FONT_PAGES * f);
    if (!trial) {
      font->SetEspace(float(size / 2));
      font->SetEspacement(float(size / 10));
    }
    return ok == 1;
  });
  free(strip);
  gen.Free();  // the face and the generator's own library
  free(data);
  Render.SetParams(7, 15);
  return 0;
}

int script_texturefonte(Variable* args) {
  const char* name = "createFontFromImage";
  const int f = ArgInt(args, 0);
  const char* file = ArgText(args, 1);
  const char* corres = ArgText(args, 2);
  if (!FontNumber(f, name)) return -1;
  IMAGE_DATAS picture;
  memset(&picture, 0, sizeof picture);
  if (QELFile* stored = ActualScene ? ActualScene->LoadingInsideFile(file) : nullptr) {
    READ_PNG_FROM_MEM(reinterpret_cast<const char*>(stored->data), stored->size, &picture, 0);
  } else {
    if (!Reachable(file)) return RefuseMissing(name, file);
    int bytes = 0;
    unsigned char* data = ReadWhole(name, SCRIPT_ROOT_SCENE, file, &bytes);
    if (!data) return RefuseMissing(name, file);
    READ_PNG_FROM_MEM(reinterpret_cast<const char*>(data), bytes, &picture, 0);
    free(data);
  }
  const int w = picture.width;
  const size_t texel = picture.grayscale ? 1 : 4;
  Rebuild(f, name, [&](Fonte* font, bool trial) {
    IMAGE_DATAS copy = picture;
    if (!picture.data || picture.width <= 0 || picture.height <= 0) return false;
    if (trial) {
      const size_t n = size_t(picture.width) * size_t(picture.height) * texel;
      if (!(copy.data = static_cast<unsigned char*>(malloc(n)))) return false;
      memcpy(copy.data, picture.data, n);
    } else {
      picture.data = nullptr;  // the load takes the pixels
    }
    return font->LoadPicture(&copy, corres, SCRIPT_FONT_TEXTURES + SCRIPT_FONT_PAGES * f) == 1;
  });
  ImageFree(&picture);
  const int c = int(strlen(corres));
  if (c > 0 && fonts[f].lastPage >= 0) {
    fonts[f].SetEspace(0.4f * float(w) / float(c));
    fonts[f].SetEspacement(0.08f * float(w) / float(c));
  }
  Render.SetParams(7, 15);
  return 0;
}

int script_freefonte(Variable* args) {
  const int f = ArgInt(args, 0);
  if (!FontNumber(f, "freeFont")) return -1;
  fonts[f].Free();
  fonts[f] = Fonte();
  return 0;
}

int script_setfonte(Variable* args) {
  const int f = ArgInt(args, 0);
  if (f >= SCRIPT_FONTS) {
    ScriptRefuseOverbounds("setFont", f, SCRIPT_FONTS - 1);
    return -1;
  }
  FONT = f;
  return 0;
}

float script_len_text(Variable* args) { return CurrentScriptFont()->LenStrings(ArgText(args, 0), ArgFloat(args, 1)); }

float script_h_text(Variable* args) { return float(CurrentScriptFont()->bitmapHeight) * ArgFloat(args, 0); }

float script_draw_car(Variable* args) {
  Fonte* font = CurrentScriptFont();
  const float scale = ArgFloat(args, 3);
  const int ch = ArgInt(args, 2);
  if (ch == 32) return scale * font->espace;
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
  const float advance = font->AffCaractere1(ArgFloat(args, 0), ArgFloat(args, 1), char(ch & 255), ArgFloat(args, 4),
                                            ArgFloat(args, 5), ArgFloat(args, 6), scale);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
  return advance + scale * font->espacement;
}

int script_draw_text(Variable* args) { return DrawText(args, &Fonte::AffString2); }
int script_draw_textc(Variable* args) { return DrawText(args, &Fonte::AffString_c2); }

int script_font_alpha(Variable* args) {
  CurrentScriptFont()->SetAlpha(ArgFloat(args, 0));
  return 0;
}
