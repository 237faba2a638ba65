// Panel drawing: title bar, body and rows as batched quads, with every text of
// a panel queued and drawn over its quads at the end.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), memcpy()

#include "editor/text/editinput.h"
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "render/api.h"

namespace {

struct QueuedText {
  float x, y;
  char* text;
  float space;
};

QueuedText textpanel[PANEL_TEXT_QUEUE];
QueuedText textpanelC[PANEL_CTEXT_QUEUE];

char* Copy(const char* text) {
  const size_t n = strlen(text);
  char* c = (char*)malloc(n + 1);
  if (c) memcpy(c, text, n + 1);
  return c;
}

void Queue(QueuedText* queue, int* count, int capacity, float x, float y, const char* text) {
  if (!text || *count >= capacity) return;
  char* c = Copy(text);
  if (!c) return;
  queue[*count] = QueuedText{x, y, c, font_panels ? font_panels->espace : 0};
  ++*count;
}

}  // namespace

int ntextpanel = 0, ntextpanelC = 0;
char* plaintext_array_str[PANEL_PLAIN_LINES];
int nbplaintext_array_str = 0;
Fonte *font_panels = nullptr, *font_panelsX = nullptr;
C3DAPIBASE* fonte_render = nullptr;

void DrawString(float x, float y, const char* text, float, float, float, float) {
  Queue(textpanel, &ntextpanel, PANEL_TEXT_QUEUE, x + 1, y + 1, text);
}

void DrawStringC(float x, float y, const char* text, float, float, float, float) {
  Queue(textpanelC, &ntextpanelC, PANEL_CTEXT_QUEUE, x + 2, y + 1, text);
}

void DrawTextPanel() {
  const float scale = 0.45f * FONT_SCALING_TEMP;
  for (int i = 0; i < ntextpanel; ++i) {
    if (font_panels) {
      font_panels->SetEspace(textpanel[i].space);
      font_panels->AffString2(textpanel[i].x, textpanel[i].y, textpanel[i].text, 0.75f, 0.75f, 0.75f, scale);
    }
    free(textpanel[i].text);
  }
  for (int i = 0; i < ntextpanelC; ++i) {
    if (font_panels) {
      font_panels->SetEspace(textpanelC[i].space);
      font_panels->AffString_c2(textpanelC[i].x, textpanelC[i].y, textpanelC[i].text, 0.75f, 0.75f, 0.75f, scale);
    }
    free(textpanelC[i].text);
  }
  ntextpanel = ntextpanelC = 0;
}

// Walks the wrapped lines of text; each finished line goes to keep (when set).
static int WrapLines(const char* text, float width, bool keep) {
  if (!text || !font_panels) return 0;
  const float scale = 0.5f * FONT_SCALING_TEMP;
  const float limit = width - font_panels->bitmapHeight;
  char line[1024];
  int n = 0, count = 0;
  auto finish = [&]() {
    line[n] = 0;
    if (keep && nbplaintext_array_str < PANEL_PLAIN_LINES) {
      char* c = Copy(line);
      if (c) plaintext_array_str[nbplaintext_array_str++] = c;
    }
    ++count;
    n = 0;
  };
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      finish();
      continue;
    }
    line[n++] = *p;
    line[n] = 0;
    if (font_panels->LenStrings(line, scale) > limit || n >= (int)sizeof line - 1) {
      finish();
      // The split skips a line break right after a forced wrap; the count does
      // not, so such a row is laid out one line taller than its text.
      if (keep && p[1] == '\n') ++p;
    }
  }
  if (n > 0) finish();
  return count;
}

int DrawPlainTextGet(const char* text, float width) { return WrapLines(text, width, true); }
int DrawPlainTextNbLines(const char* text, float width) { return WrapLines(text, width, false); }

void FreePlainTextNbLines() {
  for (int i = 0; i < nbplaintext_array_str; ++i) free(plaintext_array_str[i]);
  nbplaintext_array_str = 0;
}

namespace {

struct Colour {
  float r, g, b;
};

void PQuad(C3DAPIBASE* api, int texture, float x, float y, float w, float h, Colour c, float a) {
  api->Quad(x, y, w, h, 0, 0, 1, 1, c.r, c.g, c.b, a);
  NotifyEditQuad(x + DECAL_PANEL_X, y + DECAL_PANEL_Y, w, h, texture, c.r, c.g, c.b, a);
}

Colour Panel(float k, float add = 0) {
  return Colour{COLOR_PANELS_R / k + add, COLOR_PANELS_G / k + add, COLOR_PANELS_B / k + add};
}

// Part `index` of text split at semicolons into `out` (empty when missing).
void Part(const char* text, int index, char* out, int size) {
  out[0] = 0;
  if (!text) return;
  for (int k = 0; k < index; ++k) {
    const char* semi = strchr(text, ';');
    if (!semi) return;
    text = semi + 1;
  }
  const char* end = strchr(text, ';');
  int n = end ? (int)(end - text) : (int)strlen(text);
  if (n > size - 1) n = size - 1;
  memcpy(out, text, (size_t)n);
  out[n] = 0;
}

}  // namespace

// Labels of a multi-button row, their sub-button lefts and widths; shared by
// drawing and hit testing (which differ in the spaces around the labels).
int PanelSubButtons(const WPanel& p, const WItem& it, float width, const char* spaces, char labels[3][PANEL_LABEL_SIZE],
                    float* xs, float* ws) {
  const int n = it.kind == PROP_3BUTTONS || it.kind == PROP_3BUTTONS_CHECK ? 3 : 2;
  float lw[3];
  for (int k = 0; k < n; ++k) {
    char part[PANEL_LABEL_SIZE - 8];
    Part(it.text, k, part, sizeof part);
    snprintf(labels[k], PANEL_LABEL_SIZE, "%s%s%s", spaces, part, spaces);
    if (p.getTexture(it.icons[k]) >= 0) p.conform_string(labels[k]);
    lw[k] = p.LenString(labels[k]);
  }
  float e;
  if (n == 3)
    e = (width - (lw[0] + lw[1] + lw[2] + p.buttonPad) - 2 * (p.leftInset + 8 + p.buttonGap)) / 3;
  else
    e = (width - (lw[0] + lw[1] + p.buttonPad + p.buttonGap) - 2 * (p.leftInset + 8)) / 2;
  float widest = 0, sum = 0;
  for (int k = 0; k < n; ++k) {
    ws[k] = lw[k] + e;
    if (ws[k] > widest) widest = ws[k];
    sum += ws[k];
  }
  bool equal = true;
  const float tolerance = (n == 3 ? 0.15f : 0.2f) * widest;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) {
      const float d = lw[a] > lw[b] ? lw[a] - lw[b] : lw[b] - lw[a];
      if (d >= tolerance) equal = false;
    }
  if (equal)
    for (int k = 0; k < n; ++k) ws[k] = sum / n;
  float x = p.leftInset + 8;
  for (int k = 0; k < n; ++k) {
    xs[k] = x;
    x += ws[k] + p.buttonGap;
  }
  return n;
}

// Label shown by a switch for its value ("%s" with spaces for 0 and 1).
void PanelSwitchLabel(const WItem& it, const char* spaces, char* out) {
  char part[PANEL_LABEL_SIZE - 8];
  if (it.value == 1) {
    Part(it.text, 1, part, sizeof part);
    snprintf(out, PANEL_LABEL_SIZE, "%s%s%s", spaces, part, spaces);
  } else if (it.value == 0) {
    Part(it.text, 0, part, sizeof part);
    snprintf(out, PANEL_LABEL_SIZE, "%s%s%s", spaces, part, spaces);
  } else {
    Part(it.text, 0, out, PANEL_LABEL_SIZE);
  }
}

namespace {

// Frame and fill of one button at x, w wide (frame width without the 2 extra).
void ButtonQuads(C3DAPIBASE* api, int tex, float x, float R, float w, float h, int state, bool active) {
  const Colour frameHi = Panel(355), frame = Panel(255);
  Colour f = frame, fill{1, 1, 1};
  if (!active) {
    fill = Colour{0.65f, 0.65f, 0.65f};
  } else if (state != 0) {
    f = frameHi;
    fill = state > 0 ? Colour{1, 1, 0.6f} : Colour{1, 0.6f, 0.6f};
  }
  api->SetTexture(tex);
  PQuad(api, tex, x + 1, R, w, h - 2, f, 1);
  PQuad(api, tex, x, R + 1, w + 2, h - 4, f, 1);
  PQuad(api, tex, x + 2, R + 1, w - 2, h - 4, fill, 1);
  PQuad(api, tex, x + 1, R + 2, w, h - 6, fill, 1);
}

void Icon(C3DAPIBASE* api, int slot, float cx, float R, float r) {
  const float side = 32 * r;
  api->SetTexture(slot);
  PQuad(api, slot, cx - side / 2, R + 2, side, side, Colour{1, 1, 1}, 1);
}

}  // namespace

float WPanel::draw(float W, float Y, unsigned int mask, float dt) {
  const float s = FONT_SCALING_TEMP, r = s / FONT_SCALING, TB = HEIGHT_PANEL_TITLEBAR, T = 1.3f * TB;
  SetMeasures(s);
  if (!render || W <= 20) {
    DrawTextPanel();
    if (render) {
      render->SetQuadDecals(0, 0);
      render->SetParams(6, 0);
    }
    return Y;
  }
  C3DAPIBASE* api = render;
  api->SetQuadDecals((float)DECAL_PANEL_X, (float)DECAL_PANEL_Y);
  fonte_render = api;
  font_panels = panelFont;
  font_panelsX = altFont;
  api->SetParams(6, 0);
  api->SetParams(21, 265);
  if (!TAG_RELOAD_ICONS)
    for (int i = 0; i < itemCount; ++i)
      for (int k = 0; k < 3; ++k) addIcon(items[i].icons[k]);
  static float ay[PANEL_MAX_ITEMS + 1], rh[PANEL_MAX_ITEMS + 1];
  const float H = Layout(true, W - 10, ay, rh);
  api->SetParams(6, 1);
  if (panelFont) {
    panelFont->SetAlpha(1);
    panelFont->SetEspace(s * SZ_ESPACE);
  }
  if (altFont) altFont->SetAlpha(1);

  if (foldProgress >= 0) {
    const float step = 0.15f * dt / (itemCount > 0 ? itemCount : 1);
    foldProgress += open ? step : -step;
    if (foldProgress < 0 || foldProgress > 1) foldProgress = -666;
  }
  const bool running = foldProgress >= 0;
  const float Hv = running ? foldProgress * H : H;

  api->SetTexture(bodyTexture);
  PQuad(api, bodyTexture, leftInset + 3, Y + 3, W - 6 - rightInset, T + 2, Panel(306), 0.3f);
  api->SetTexture(titleTexture);
  PQuad(api, titleTexture, leftInset, Y, W - rightInset, T + 2, Colour{1, 1, 1}, 1);
  DrawString((float)(int)(10 * s), (float)(int)(Y + 0.2f * TB), title, 1, 1, 1, 1);

  if (!open && !running) {
    DrawTextPanel();
    api->SetQuadDecals(0, 0);
    return Y + 2 * TB;
  }

  api->SetTexture(bodyTexture);
  PQuad(api, bodyTexture, leftInset + 3, Y + T + 5, W - 6 - rightInset, Hv + 2, Panel(306), 0.3f);
  PQuad(api, bodyTexture, leftInset, Y + T + 2, W - rightInset, Hv + 2, Panel(510, 0.5f), 0.3f);
  PQuad(api, bodyTexture, leftInset + 1, Y + T + 2, W - 2 - rightInset, Hv + 1, Panel(510, 0.5f), 0.3f);

  const float mx = (float)(xMouse - DECAL_PANEL_X), my = (float)(yMouse - DECAL_PANEL_Y);
  for (int i = 0; i < itemCount; ++i) {
    const float prev = i > 0 ? rh[i - 1] : 0;
    if (running && ay[i] + prev >= Hv) break;
    WItem& it = items[i];
    if (panelFont) panelFont->SetEspace(s * SZ_ESPACE);
    const bool icon = HasIcon(it);
    const float h = icon ? TB + 36 * r : TB;
    const float R = Y + 0.3f * TB + ay[i] + h + 2;
    const bool active = (it.condition & mask) != 0;
    const char* text = it.text ? it.text : "";
    switch (it.kind) {
      case PROP_TEXT:
        DrawString(10, (float)(int)R, text, 1, 1, 1, 1);
        break;
      case PROP_SEPARATOR: {
        api->Flush();
        const Colour a = Panel(255), b = Panel(1300, 0.5885f);
        api->Line(20, R + 8, W - 20, R + 8, a.r, a.g, a.b);
        api->Line(20, R + 9, W - 20, R + 9, b.r, b.g, b.b);
        break;
      }
      case PROP_CTEXT:
        DrawStringC((float)(int)(0.5f * W), (float)(int)R, text, 1, 1, 1, 1);
        break;
      case PROP_CSTEXT: {
        DrawStringC((float)(int)(0.5f * W), (float)(int)R, text, 1, 1, 1, 1);
        api->Flush();
        const Colour a = Panel(255), b = Panel(1020, 0.75f);
        const float ly = R + h - 2 - 3 * s;
        api->Line(50, ly, W - 50, ly, a.r, a.g, a.b);
        api->Line(50, ly + 1, W - 50, ly + 1, b.r, b.g, b.b);
        break;
      }
      case PROP_BUTTON:
      case PROP_BUTTON_CHECK:
      case PROP_SWITCH: {
        if (panelFont) panelFont->SetEspace(s * SZ_ESPACE * 1.5f);
        char label[PANEL_LABEL_SIZE];
        int state;
        int iconSlot;
        if (it.kind == PROP_SWITCH) {
          PanelSwitchLabel(it, " ", label);
          state = it.first;
          iconSlot = getTexture(it.icons[0]);
        } else {
          snprintf(label, sizeof label, " %.120s ", text);
          state = it.value;
          iconSlot = getTexture(it.icons[0]);
        }
        if (iconSlot >= 0) conform_string(label);
        const float lw = LenString(label);
        const float bx = (W - buttonPad - lw) / 2;
        ButtonQuads(api, bodyTexture, bx, R, buttonPad + lw, h, state, active);
        if (iconSlot >= 0) {
          Icon(api, iconSlot, bx + (buttonPad + lw) / 2, R, r);
          DrawString(bx + labelShift, R + 32 * r + 2, label, 1, 1, 1, 1);
        } else {
          DrawString(bx + labelShift, R, label, 1, 1, 1, 1);
        }
        break;
      }
      case PROP_2BUTTONS:
      case PROP_2BUTTONS_CHECK:
      case PROP_3BUTTONS:
      case PROP_3BUTTONS_CHECK: {
        char labels[3][PANEL_LABEL_SIZE];
        float xs[3], ws[3];
        const int n = PanelSubButtons(*this, it, W, " ", labels, xs, ws);
        const int states[3] = {it.first, it.second, it.third};
        for (int k = 0; k < n; ++k) {
          ButtonQuads(api, bodyTexture, xs[k], R, ws[k], h, states[k], active);
          const int slot = getTexture(it.icons[k]);
          const float cx = xs[k] + ws[k] / 2;
          if (slot >= 0) {
            Icon(api, slot, cx, R, r);
            DrawStringC(cx - 2, R + 32 * r + 2, labels[k], 1, 1, 1, 1);
          } else {
            DrawStringC(cx - 2, R, labels[k], 1, 1, 1, 1);
          }
        }
        break;
      }
      case PROP_SLIDER: {
        const int tex = bodyTexture;
        api->SetTexture(tex);
        const Colour edge{170 / 255.0f, 180 / 255.0f, 200 / 255.0f};
        PQuad(api, tex, CAC40 - 3, R + 2, W + 9 - CAC60, h - 4, edge, 1);
        PQuad(api, tex, CAC40 - 2, R + 3, W + 7 - CAC60, h - 6, Panel(1020, 0.75f), 1);
        PQuad(api, tex, CAC40 + 5, R - 1 + 8 * s, W + 3 - CAC70, 2, edge, 1);
        PQuad(api, tex, CAC40 + 5, R + 8 * s, W + 3 - CAC70, 1, Colour{1, 1, 1}, 1);
        const int range = it.second - it.first;
        const float kx = range != 0 ? CAC40 + (float)(it.value - it.first) * (W - CAC60) / range : CAC40;
        const Colour back{140 / 255.0f, 150 / 255.0f, 170 / 255.0f};
        const Colour green = it.third == 1 ? Colour{0, 130 / 255.0f, 30 / 255.0f} : Colour{0, 160 / 255.0f, 30 / 255.0f};
        PQuad(api, tex, kx - 3, R + 4, 6, h - 8, back, 1);
        PQuad(api, tex, kx - 2, R + 3, 4, h - 6, back, 1);
        PQuad(api, tex, kx - 3, R + 4, 6, h - 8, green, 1);
        PQuad(api, tex, kx - 2, R + 3, 4, h - 6, green, 1);
        PQuad(api, tex, kx - 1.5f, R + h / 2 - 1.5f, 3, 3, Colour{1, 1, 1}, 1);
        const bool inRow = my > R && my < R + h;
        bool preview = false;
        int pv = 0;
        if (inRow && mx > kx - 8 && mx < kx + 8) {
          preview = true;
          pv = mx < kx ? it.value - 1 : mx > kx ? it.value + 1 : it.value;
        } else if (inRow && mx > CAC40 && mx < W - 40 + CAC40) {
          preview = true;
          pv = range != 0 ? it.first + (int)((mx - CAC40) * range / (W - CAC60)) : it.first;
        }
        const int lo = it.first < it.second ? it.first : it.second;
        const int hi = it.first < it.second ? it.second : it.first;
        if (pv < lo) pv = lo;
        if (pv > hi) pv = hi;
        if (preview && panelFont && altFont) {
          panelFont->AffString2(11, R, text, 0.4f, 0.4f, 0.4f, 0.5f * s);
          char number[32];
          snprintf(number, sizeof number, "%d", pv);
          const float th = (float)(int)(0.45f * s * (altFont->bitmapHeight + 2) + 0.5f);
          const float bw = (0.45f * altFont->LenString(number) + 2.7f) * s;
          const float bx = mx - bw / 2, by = my - th - 6;
          api->SetTexture(1023);
          PQuad(api, 1023, bx + 2, by + 2, bw + 2, th + 2, Colour{0, 0, 0}, 0.2f);
          PQuad(api, 1023, bx - 1, by - 1, bw + 2, th + 2, Colour{1, 1, 1}, 1);
          PQuad(api, 1023, bx, by, bw, th, Colour{1, 0.8f, 0}, 1);
          altFont->AffString_c2(mx, by, number, 1, 1, 1, 0.45f * s);
        } else {
          DrawString(10, R - 1, text, 1, 1, 1, 1);
        }
        break;
      }
      case PROP_PLAINTEXT: {
        if (!panelFont) break;
        const int lines = DrawPlainTextGet(it.text, W - 10);
        (void)lines;
        const float scale = 0.5f * s;
        bool quoted = false;
        for (int j = 1; j <= nbplaintext_array_str; ++j) {
          const float ly = j * TB + Y + 0.3f * TB + 2 + ay[i];
          float x = 15;
          for (const char* c = plaintext_array_str[j - 1]; *c; ++c) {
            if (*c == '"') quoted = !quoted;
            const bool grey = quoted;
            if (*c == ' ') {
              x += panelFont->espace * scale;
              continue;
            }
            const float g = grey ? 0.6f : 0.75f;
            x += panelFont->AffCaractere1(x, ly, *c, g, g, g, scale) + panelFont->espacement * scale;
          }
        }
        FreePlainTextNbLines();
        break;
      }
      default:
        break;
    }
  }
  DrawTextPanel();
  api->SetQuadDecals(0, 0);
  api->SetParams(6, 0);
  return Y + Hv + 2 + 2 * TB;
}
