// The tool-window stack, the frame the windows share, the Spray Colors window
// with its colour picker and the Action List.
#include "editor/selection/toolwindows.h"

#include <math.h>   // Required for: sqrtf, truncf
#include <stdio.h>  // Required for: snprintf

#include "editor/state/extra_input.h"     // Required for: SPRAY_WIDTH, SPRAY_OPACITY
#include "editor/state/extra_mapper.h"    // Required for: SPRAY_acc
#include "editor/state/extra_modes.h"     // Required for: SPRAY_POS, SPRAY_POSGRADIANTX, ListUpdateTextures
#include "editor/state/extra_viewport.h"  // Required for: Window_tag, TAG_FRONT_WINDOW, FRONT_WINDOW
#include "editor/state/hooks_undo.h"      // Required for: UndoCountThroughHook() ...
#include "editor/state/interface.h"       // Required for: sprayeditmania, undoeditmania
#include "editor/state/modes.h"           // Required for: SPRAY_MANIA, UNDO_MANIA, MOVING_SUBWINDOWS
#include "editor/state/painting.h"        // Required for: SPRAY_COLOR, ColorPicked
#include "editor/state/sprayundo.h"       // Required for: FreeSprayUndo()
#include "editor/state/windowstate.h"
#include "editor/text/editinput.h"        // Required for: TabKeys, Bouton, xMouse, yMouse
#include "editor/toolkit/fonte.h"         // Required for: font, Rfont2
#include "editor/toolkit/panel.h"         // Required for: HEIGHT_PANEL_TITLEBAR
#include "foundation/vector.h"            // Required for: SMALLF
#include "mesh/object/object3d.h"          // Required for: CRGBA
#include "render/api.h"                   // Required for: Render
#include "render/textureslot.h"           // Required for: UpdateTextureAfterPaintingOrPaste()
#include "scene/editorhooks.h"            // Required for: SendMessage

namespace {

enum { kSpace = 32, kLeftShift = 329, kLeftControl = 332 };
enum { kFlat = 1023, kBrushSpot = 1022, kFrame = 2040 };
enum { kSprayButton = 40230, kActionLines = 32 };

bool Known(int tag) { return tag >= 0 && tag < TOOL_WINDOWS; }

bool Held(int key) { return TabKeys[key] != 0; }

// The upper limit first: in a view too small for both, the window keeps to the left and top.
float Clamp(float v, float lo, float hi) { return v > hi ? (hi < lo ? lo : hi) : (v < lo ? lo : v); }

// The view size and the title bar height the windows are laid out by.
struct Screen {
  float W, H, T;
};
Screen Sizes() { return {(float)Render.width, (float)Render.height, 1.3f * HEIGHT_PANEL_TITLEBAR}; }

// The Spray Colors window's controls for its position (X, Y).
struct SprayLayout {
  Screen s;
  float X, Y;
  float left, right, mid;    // the colour area's and the bar's columns
  float top, bottom;         // the colour area
  float barTop, barBottom;
  float barWidth;
};

SprayLayout Spray() {
  SprayLayout l;
  l.s = Sizes();
  const float W = l.s.W, H = l.s.H, T = l.s.T;
  l.X = sprayeditmania[0];
  l.Y = sprayeditmania[1];
  l.left = l.X + 0.01f * W;
  l.right = l.X + 0.192f * W;
  l.mid = l.X + 0.092f * W;
  l.top = l.Y + T + 0.075f * H;
  l.bottom = l.Y + T + 0.275f * H;
  l.barTop = l.Y + T + 0.025f * H;
  l.barBottom = l.Y + T + 0.065f * H;
  l.barWidth = 0.182f * W;
  return l;
}

bool Inside(float x0, float y0, float x1, float y1) {
  const float x = (float)xMouse, y = (float)yMouse;
  return x > x0 && x < x1 && y > y0 && y < y1;
}

// Quads shifted by half a pixel along an odd side of the view while a window
// draws; the previous shift comes back at the end.
class HalfPixel {
 public:
  HalfPixel() : x(Render.quadDecal[0]), y(Render.quadDecal[1]) {
    const Screen s = Sizes();
    Render.SetQuadDecals(x + ((int)s.W % 2 ? 0.5f : 0.0f), y + ((int)s.H % 2 ? 0.5f : 0.0f));
  }
  ~HalfPixel() { Render.SetQuadDecals(x, y); }

 private:
  float x, y;
};

// A window's drag by its title bar: a press in the zone starts it, the window
// then follows the mouse within its limits (with `also`, a point moved along),
// and the release ends it.
struct DragZone {
  float x0, y0, x1, y1;          // the title bar's zone
  float minX, minY, maxX, maxY;  // where the window's position may go
};

void Drag(int tag, float* position, int* dragging, const DragZone& z, float* also) {
  if (*dragging) {
    if (!Bouton[0]) {
      *dragging = 0;
      MOVING_SUBWINDOWS = 0;
      return;
    }
    const float x = Clamp(position[0] + (float)(xMouse - XM), z.minX, z.maxX);
    const float y = Clamp(position[1] + (float)(yMouse - YM), z.minY, z.maxY);
    if (also) {
      also[0] += x - position[0];
      also[1] += y - position[1];
    }
    position[0] = x;
    position[1] = y;
    XM = xMouse;
    YM = yMouse;
  } else if (Bouton[0] && !MOVING_SUBWINDOWS && Inside(z.x0, z.y0, z.x1, z.y1)) {
    TAG_FRONT_WINDOW = tag;
    MOVING_SUBWINDOWS = 1;
    *dragging = 1;
    XM = xMouse;
    YM = yMouse;
  }
}

// The spray tool ends from its window: painted slots are recompressed and the
// spray undo forgotten.
void CloseSpray() {
  Bouton[0] = 0;
  SPRAY_MANIA = 0;
  BIDULE_SELECTED = 0;
  SendMessage(1, 12, kSprayButton, 1);
  for (CElement<int>* e = ListUpdateTextures.First; e; e = e->next) UpdateTextureAfterPaintingOrPaste(e->data);
  ListUpdateTextures.Free();
  FreeSprayUndo();
}

void Outline(float x0, float y0, float x1, float y1) {
  Render.Line(x0, y0, x1, y0, 0, 0, 0);
  Render.Line(x1, y0, x1, y1, 0, 0, 0);
  Render.Line(x0, y1, x1, y1, 0, 0, 0);
  Render.Line(x0, y0, x0, y1, 0, 0, 0);
}

CRGBA Rgb(float r, float g, float b) { return CRGBA{r, g, b, 1.0f}; }

void SetSprayColor(float r, float g, float b) { SPRAY_COLOR.Init(r, g, b, 1.0f); }

// The brightness bar's cursor line.
void BarCursor(const SprayLayout& l) {
  const float x = l.left + SPRAY_POSGRADIANTX;
  Render.Line(x, l.barTop, x, l.barBottom, 0, 0, 0);
}

bool Answers() { return FRONT_WINDOW && !MOVING_SUBWINDOWS; }

void ColourMode(const SprayLayout& l) {
  const float H = l.s.H;
  if (!SPRAY_INIT_DONE) {
    SPRAY_INIT_DONE = 1;
    ColorPicked.Init(1, 1, 1, 1);
    SPRAY_POSGRADIANTX = (l.right - l.X) / 2;
    SPRAY_POS[0] = (l.left + l.right) / 2;
    SPRAY_POS[1] = (l.top + l.bottom) / 2;
    CalcSprayColor();
  }
  if (Bouton[0] && Answers() && Inside(l.left, l.top, l.right, l.bottom)) {
    SPRAY_POS[0] = (float)xMouse;
    SPRAY_POS[1] = (float)yMouse;
    SPRAY_POSGRADIANTX = (l.right - l.X) / 2;
    CalcSprayColor();
    Bouton[0] = 0;
  }
  if (Bouton[0] && Answers() && Inside(l.left, l.barTop, l.right, l.barBottom)) {
    SPRAY_POSGRADIANTX = (float)xMouse - l.left;
    CalcSprayColor();
    const float b = SPRAY_POSGRADIANTX / l.barWidth;
    CVector4& c = SPRAY_COLOR;
    if (b >= 0.5f) {
      const float w = 2 * b - 1, k = 2 - 2 * b;
      c.Init(w + c.x * k, w + c.y * k, w + c.z * k, w + c.w * k);
    } else {
      c.Init(c.x * 2 * b, c.y * 2 * b, c.z * 2 * b, c.w * 2 * b);
    }
    Bouton[0] = 0;
  }

  Render.SetTexture(kFlat);
  const CRGBA red = Rgb(1, 0, 0), yellow = Rgb(1, 1, 0), green = Rgb(0, 1, 0), blue = Rgb(0, 0, 1),
              cyan = Rgb(0, 1, 1);
  // Corners in the winding of the other two, which the culling keeps.
  Render.Tri_Gouraud2D(l.left, l.top, l.mid, l.bottom, l.left, l.bottom, red, green, yellow);
  Render.Tri_Gouraud2D(l.left, l.top, l.right, l.top, l.mid, l.bottom, red, blue, green);
  Render.Tri_Gouraud2D(l.right, l.top, l.right, l.bottom, l.mid, l.bottom, blue, cyan, green);
  Render.Line(SPRAY_POS[0] - 5, SPRAY_POS[1], SPRAY_POS[0] + 5, SPRAY_POS[1], 0, 0, 0);
  Render.Line(SPRAY_POS[0], SPRAY_POS[1] - 5, SPRAY_POS[0], SPRAY_POS[1] + 5, 0, 0, 0);
  Outline(l.left, l.top, l.right, l.bottom);

  const CVector4 c = SPRAY_COLOR;
  const float half = l.barWidth / 2, h = l.barBottom - l.barTop;
  Render.QuadGradient(l.left, l.barTop, half, h, 0, 0, 1, 1, 0, 0, 0, 1, c.x, c.y, c.z, 1, 1);
  Render.QuadGradient(l.left + half, l.barTop, half, h, 0, 0, 1, 1, c.x, c.y, c.z, 1, 1, 1, 1, 1, 1);
  Outline(l.left, l.barTop, l.right, l.barBottom);
  BarCursor(l);

  const float x = l.right + 15;
  Render.SetParams(6, 1);
  Render.SetTexture(kBrushSpot);
  Render.Quad(x, l.barTop, 96, 96, 0, 0, 1, 1, SPRAY_OPACITY, SPRAY_OPACITY, SPRAY_OPACITY, 1);
  Render.SetParams(6, 0);

  const float scale = H / 1800, line = (float)font.bitmapHeight * scale;
  float y = l.barTop + 112;
  char text[64];
  snprintf(text, sizeof text, "RGB: %d %d %d", (int)(c.x * 255), (int)(c.y * 255), (int)(c.z * 255));
  font.AffString2(x, y, text, 1, 1, 1, scale);
  y += line;
  snprintf(text, sizeof text, "Size: %d", SPRAY_WIDTH);
  font.AffString2(x, y, text, 1, 1, 1, scale);
  y += line;
  if (Held(kLeftControl))
    snprintf(text, sizeof text, "Opacity Alpha: %3.3f", 2 * SPRAY_OPACITY - 1);
  else
    snprintf(text, sizeof text, "Opacity: %3.3f", SPRAY_OPACITY);
  font.AffString2(x, y, text, 1, 1, 1, scale);
  y += line;
  font.AffString2(x, y, SprayModeLine(), 1, 1, 1, scale);
  y += line;

  const float swatch = y - 8;
  Render.SetTexture(kFlat);
  Render.Quad(x, swatch, 64, 64, 0, 0, 1, 1, c.x, c.y, c.z);
  Render.Quad(l.right + 94, swatch, 64, 64, 0, 0, 1, 1, ColorPicked.x, ColorPicked.y, ColorPicked.z);
  font.AffString_c2(l.right + 47, swatch + 60, "Color", 1, 1, 1, scale);
  font.AffString_c2(l.right + 126, swatch + 60, "Pick", 1, 1, 1, scale);
}

void BumpMode(const SprayLayout& l) {
  if (Bouton[0] && Answers() && Inside(l.left, l.top, l.right, l.bottom)) {
    SPRAY_POS[0] = (float)xMouse;
    SPRAY_POS[1] = (float)yMouse;
    SPRAY_POSGRADIANTX = (l.right - l.X) / 2;
    Bouton[0] = 0;
  }
  if (Bouton[0] && Answers() && Inside(l.left, l.barTop, l.right, l.barBottom)) {
    SPRAY_POSGRADIANTX = (float)xMouse - l.left;
    Bouton[0] = 0;
  }
  const float b = SPRAY_POSGRADIANTX / l.barWidth;
  SetSprayColor(b, b, b);

  Render.SetTexture(kFlat);
  Render.QuadGradient(l.left, l.barTop, l.barWidth, l.barBottom - l.barTop, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1);
  Outline(l.left, l.barTop, l.right, l.barBottom);
  BarCursor(l);

  const float side = (float)SPRAY_WIDTH;
  Render.SetParams(6, 1);
  Render.SetTexture(kBrushSpot);
  Render.Quad(l.right + 15, l.barTop, side, side, 0, 0, 1, 1, SPRAY_OPACITY, SPRAY_OPACITY, SPRAY_OPACITY, 1);
  Render.SetParams(6, 0);
}

}  // namespace

void AddWindow(int tag) {
  if (!Known(tag)) return;
  for (int w : Window_tag)
    if (w == tag) return;
  Window_tag[2] = Window_tag[1];
  Window_tag[1] = Window_tag[0];
  Window_tag[0] = tag;
}

void DeleteWindow(int tag) {
  if (!Known(tag)) return;
  if (Window_tag[0] == tag) {
    Window_tag[0] = Window_tag[1];
    Window_tag[1] = Window_tag[2];
  } else if (Window_tag[1] == tag) {
    Window_tag[1] = Window_tag[2];
  } else if (Window_tag[2] != tag) {
    return;
  }
  Window_tag[2] = -1;
}

void FrontWindow(int tag) { TAG_FRONT_WINDOW = tag; }

void ProceedFrontWindow() {
  if (TAG_FRONT_WINDOW >= 0) {
    for (int place = 1; place < TOOL_WINDOWS; ++place) {
      if (Window_tag[place] != TAG_FRONT_WINDOW) continue;
      Window_tag[place] = Window_tag[0];
      Window_tag[0] = TAG_FRONT_WINDOW;
      break;
    }
  }
  TAG_FRONT_WINDOW = -1;
}

void DrawToolWindowFrame(float x, float top, float width, float barBottom, float bottom) {
  const Screen s = Sizes();
  const float dx = 0.0075f * s.W, dy = 0.0075f * s.H, height = bottom - top;
  Render.SetParams(6, 1);
  Render.SetTexture(kFlat);
  for (int k = 0; k < 10; ++k) {
    const float in = 5.0f * (float)k / 9;
    Render.Quad(x + dx + in, top + dy + in, width - 2 * in, height - 2 * in, 0, 0, 1, 1, 0, 0, 0, 0.1f);
  }
  Render.SetParams(6, 0);
  Render.SetTexture(kFrame);
  Render.Quad(x - 1, top - 1, width + 2, height + 2, 0, 0, 1, 1, 0, 0, 0);
  Render.Quad(x, barBottom, width, bottom - barBottom, 0, 0, 1, 1, 1, 1, 1);
  Render.Quad(x, top, width, barBottom - top, 0, 0, 1, 1, 1, 1, 1);
}

const char* SprayModeLine() {
  if (Held(kSpace)) return "Flood Coplanars";
  if (Held(kLeftControl)) return "Only Alpha Channel";
  if (Held(kLeftShift)) return "Only Coplanars";
  return "";
}

void Window_SprayMania() {
  if (!Bouton[0]) SPRAY_acc = -1.0f;
  const Screen s = Sizes();
  const float W = s.W, H = s.H, T = s.T;
  {
    const float X = sprayeditmania[0], Y = sprayeditmania[1];
    const DragZone zone = {X, Y, X + 0.19f * W, Y + T, 5, 5, W - 0.29f * W - 5, H - 0.3f * H - T - 5};
    Drag(2, sprayeditmania, &SPRAYEDIT_MANIA_MOVE_WINDOW, zone, SPRAY_POS);
  }
  const SprayLayout l = Spray();
  const float X = l.X, Y = l.Y, width = 0.29f * W;
  HalfPixel shift;
  DrawToolWindowFrame(X, Y, width, Y + T, Y + T + 0.3f * H);

  const float scale = FONT2_SCALE * H / 1920, titleY = truncf(Y) + H / 432;
  font.AffString2(X + 5, titleY, "Spray Colors", 0.75f, 0.75f, 0.75f, scale);
  const bool overClose =
      Inside(X + width - 0.02315f * H, Y, X + width, Y + FONT2_SCALE * H / 864 * (float)font.bitmapHeight);
  const float closeGrey = overClose ? 0.0f : 0.75f;
  font.AffString2(truncf(X + width) - H / 54, titleY, "<", closeGrey, closeGrey, closeGrey, scale);
  if (overClose && Bouton[0] && Answers()) {
    CloseSpray();
    return;
  }
  // Over the view's scene: no depth test.
  Render.SetParams(1, 0);
  if (TAG_BUMP_TEXTURE == 1)
    BumpMode(l);
  else
    ColourMode(l);
  Render.SetParams(1, 1);
}

bool ActionListLine(int line, char* text, int size) {
  if (!text || size < 1) return false;
  text[0] = 0;
  int count = UndoCountThroughHook();
  if (count > kActionLines) count = kActionLines;
  if (line < 0 || line >= count) return false;
  const int kind = UndoKindThroughHook(line);
  const char* label = UndoLabelThroughHook(kind);
  if (label)
    snprintf(text, (size_t)size, "%s(%d)", label, kind);
  else
    snprintf(text, (size_t)size, "OUZACALOMNITOUTATON(%d)", kind);
  return true;
}

void Window_UndoMania() {
  const Screen s = Sizes();
  const float W = s.W, H = s.H, T = s.T;
  {
    const float X = undoeditmania[0], Y = undoeditmania[1];
    const DragZone zone = {X, Y - T, X + 0.19f * W, Y, 5, T + 5, W - 5 - 0.19f * W, H - 277};
    Drag(1, undoeditmania, &UNDOEDIT_MANIA_MOVE_WINDOW, zone, nullptr);
  }
  const float X = undoeditmania[0], Y = undoeditmania[1], width = 0.19f * W;
  HalfPixel shift;
  DrawToolWindowFrame(X, Y - T, width, Y, Y + 273);

  const float titleY = (float)(int)(Y - T) + 2;
  Rfont2.AffString2(X + 5, titleY, "Action List", 0.75f, 0.75f, 0.75f, FONT2_SCALE);
  const bool overClose = Inside(X + width - 16, Y - T, X + width, Y - T + 24);
  const float closeGrey = overClose ? 0.0f : 0.75f;
  Rfont2.AffString2((float)(int)(X + width) - 16, titleY, "<", closeGrey, closeGrey, closeGrey, FONT2_SCALE);
  if (overClose && Bouton[0]) {
    Bouton[0] = 0;
    UNDO_MANIA = 0;
    MOVING_SUBWINDOWS = 0;
    UNDOEDIT_MANIA_MOVE_WINDOW = 0;
    return;
  }
  char text[96];
  for (int i = 0; ActionListLine(i, text, sizeof text); ++i)
    Rfont2.AffString2((float)(int)X + 5, (float)((int)(Y - T) + 24 + 8 * i), text, 0.75f, 0.75f, 0.75f,
                      0.8f * FONT2_SCALE);
}

void CalcSprayColor() {
  const SprayLayout l = Spray();
  const float x = SPRAY_POS[0];
  const float u = (SPRAY_POS[1] - l.top) / (0.2f * l.s.H), v = 1 - u;
  // Rows above or below the area lie in no triangle.
  if (!(u >= 0 && u <= 1)) return;
  float g = 0;
  auto along = [x, &g](float a, float b) {
    if (!(b - a > 0)) return false;
    g = (x - a) / (b - a);
    return g > 0 && g < 1;
  };
  if (along(l.left + (l.mid - l.left) * u, l.right + (l.mid - l.right) * u)) {
    SetSprayColor(v + g * (0 - v), u, g * v);
  } else if (along(l.left, l.left + (l.mid - l.left) * u)) {
    const float r = v + u;  // red v + yellow u, then toward (v, u, 0)
    SetSprayColor(r + g * (v - r), u, 0);
  } else if (along(l.right + (l.mid - l.right) * u, l.right)) {
    const float b = u + v;  // toward cyan u + blue v
    SetSprayColor(0, u, v + g * (b - v));
  }
}

void PickColorRGB(int red, int green, int blue) {
  auto byte = [](int c) { return c < 0 ? 0 : c > 255 ? 255 : c; };
  red = byte(red), green = byte(green), blue = byte(blue);
  const float r = (float)red / 255, g = (float)green / 255, b = (float)blue / 255;
  SPRAY_COLOR.Init(r, g, b, 1);
  ColorPicked = SPRAY_COLOR;
  const SprayLayout l = Spray();
  const float B = sqrtf(r * r + g * g + b * b);
  const float centre = (l.left + l.right) / 2;
  auto place = [&](float k) {
    SPRAY_POS[0] = centre + (b / k - r / k) * l.barWidth / 2;
    SPRAY_POS[1] = l.top + g / k * 0.2f * l.s.H;
  };
  if (B > 0.5f && B < 1.41421f) {
    SPRAY_POSGRADIANTX = 0.5f * l.barWidth;
    place(1);
    return;
  }
  const float f = B < 1 ? 0.5f * B : 0.683013f * B - 0.183013f;
  SPRAY_POSGRADIANTX = f * l.barWidth;
  if (B > SMALLF) place(B);
}
