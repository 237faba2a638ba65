// The fonts of scene scripts: 16 bitmap fonts made from font files or from
// pictures of glyphs, the current one (FONT, foundation/runtime.h; the view's
// default font Rfont while it is negative), and the text and character drawing
// and measures with it.
#pragma once

class CFont2DGenerator;
class Fonte;
struct Variable;

enum { SCRIPT_FONTS = 16, SCRIPT_FONT_TEXTURES = 1600, SCRIPT_FONT_PAGES = 16 };

extern Fonte fonts[SCRIPT_FONTS];

// The font drawing and measuring use: script font FONT, or Rfont.
Fonte* CurrentScriptFont();

// The generator's parameters of createFont: text and outline colours, size
// and bold capped at 64 and 16, outline, the shadow offset force x size / 255
// on both axes and its alpha force.
void ScriptFontParameters(CFont2DGenerator* g, int r, int g2, int b, int ro, int go, int bo, int size, int bold,
                          int outline, int force);

int script_loadfonte(Variable* args);
int script_texturefonte(Variable* args);
int script_freefonte(Variable* args);
int script_setfonte(Variable* args);
float script_len_text(Variable* args);
float script_h_text(Variable* args);
float script_draw_car(Variable* args);
int script_draw_text(Variable* args);
int script_draw_textc(Variable* args);
int script_font_alpha(Variable* args);
