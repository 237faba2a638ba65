// The on-screen keyboard: a picture of four rows of keys that slides up under a
// focused dialog control. It shows keys only; typing comes from the real keyboard.
#include <math.h>  // Required for: fabsf()

#include "editor/text/editinput.h"
#include "editor/toolkit/toolkit.h"
#include "foundation/vector.h"  // Required for: SMALLF3
#include "render/api.h"

int HAUTEUR_Y_VIRTUAL_KEYBOARD = 0;

// Rows of 18 key codes; codes above 127 are function keys.
static const unsigned char KEY_ROWS[4][18] = {
    {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '_', '$', '[', ']', '(', ')', '{', '}'},
    {'A', 'Z', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '+', '-', '"', '\'', '^', '#', 163, 181},
    {'Q', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 'M', '/', '*', '|', '&', '<', '>', 244, 239},
    {224, 'W', 'X', 'C', 'V', 'B', 'N', ' ', '.', ',', ';', ':', '\\', '!', '?', 233, 249, 232},
};

// A key symbol: a triangle on the key's centre line pointing left, its width
// and half-height taken from the offsets (whole pixels).
static void Triangle(float cx, float cy, float a, float b, float c, float r, float g, float bl) {
  const float ia = (float)(int)a, ib = (float)(int)b, ic = (float)(int)c;
  TkTriangle(cx - ia, cy, cx + ib, cy - ic, cx + ib, cy + ic, r, g, bl, 1);
}

void bwGraphicalInterface::DrawKeyboard(int draw) {
  if (!keyboard_enabled) return;
  const float F = (float)keyboard_height * keyboard_slide;
  const float top = (float)screen_height - F;
  if (!draw) {
    if (!popup_shown) HAUTEUR_Y_VIRTUAL_KEYBOARD = (int)top;
    return;
  }
  HAUTEUR_Y_VIRTUAL_KEYBOARD = (int)top;
  if (!keyboard_open || fabsf(keyboard_slide_speed) < SMALLF3) return;
  const float k = F / 4;
  const float left = ((float)screen_width - 4.5f * F) / 2;
  const float label = F / 384;
  const float m = k - (float)big_font.bitmapHeight * label;
  for (int r = 0; r < 4; ++r)
    for (int i = 0; i < 18; ++i) {
      const float kx = left + (float)i * k, ky = top + (float)r * k;
      const bool over = kx < (float)xMouse && (float)xMouse < kx + k && ky < (float)yMouse && (float)yMouse < ky + k;
      const float g = over ? 1 - 0.5f * keyboard_timer : 1;
      TkTexture(960);
      TkQuad(kx, ky, k, k, 0, 0, 1, 1, g, g, g, 0.5f);
      const unsigned char code = KEY_ROWS[r][i];
      const float cx = kx + k / 2, cy = ky + k / 2;
      if (code < 128) {
        char c = (char)code;
        if (!keyboard_upper) {
          if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
          if (c == '$') c = '=';
        }
        const char text[2] = {c, 0};
        if (c != ' ') big_font.AffString_c2(cx, ky + m / 2, text, 0, 0, 0, label);
        continue;
      }
      TkTexture(1023);
      switch (code) {
        case 181:
          big_font.AffString_c2(cx, ky + F / 12, "Tab", 1, 0, 1, 0.35f * label);
          break;
        case 163:
          Triangle(cx, cy, F / 8, F / 12, F / 16, 1, 0, 0);
          break;
        case 224:
          Triangle(cx, cy, F / 8, F / 12, F / 16, 0, 1, 1);
          break;
        case 239:
          Triangle(cx, cy, F / 8, F / 12, F / 16, 1, 0, 0);
          TkQuad(cx - F / 16, cy - F / 16, F / 8, F / 8, 0, 0, 1, 1, 1, 0, 0, 1);
          break;
        default:
          Triangle(cx, cy, F / 8, F / 12, F / 16, 1, 0, 1);
          break;
      }
    }
}

// A glyph of the big font stretched into a key symbol.
static void Symbol(bwGraphicalInterface* gi, float x, float y, float size, char c, float widen, bool flip, float r,
                   float g, float b) {
  Fonte& f = gi->big_font;
  const FonteGlyph& gl = f.glyphs[f.RechercheCarac(c)];
  const float w = (float)gl.width * widen * size, h = (float)f.bitmapHeight * size;
  float u0, v0, u1, v1;
  f.GlyphRect(gl, (float)gl.width, (float)f.bitmapHeight, &u0, &v0, &u1, &v1);
  TkTexture(gl.texture);
  if (flip)
    TkQuad(x - w / 2, y, w, h, u0, v1, u1, v0, r, g, b, 1);
  else
    TkQuad(x - w / 2, y, w, h, u0, v0, u1, v1, r, g, b, 1);
}

void bwGraphicalInterface::AffBack(float x, float y, float size) {
  Symbol(this, x, y, size, '<', 1.5f, false, 1, 0, 0);
}
void bwGraphicalInterface::AffDel(float x, float y, float size) { Symbol(this, x, y, size, '^', 1.5f, true, 1, 0, 0); }

void bwGraphicalInterface::AffUpDown(float x, float y, float size, int down) {
  Fonte& f = big_font;
  const FonteGlyph& gl = f.glyphs[f.RechercheCarac('<')];
  const float w = (float)gl.width * size * 0.5f, h = (float)f.bitmapHeight * size * 0.5f;
  float u0, v0, u1, v1;
  f.GlyphRect(gl, (float)gl.width, (float)f.bitmapHeight, &u0, &v0, &u1, &v1);
  TkTexture(gl.texture);
  ToolkitApi()->QuadRot(x, y + h / 2, w / 2, h / 2, down ? 270.0f : 90.0f, u0, v0, u1, v1, 1, 0, 1, 1);
}
