// Panel mouse handling: the click and double-click detector, folding from the
// title bar, and the hover, press and value changes of the rows.
#include <stdio.h>  // Required for: snprintf()

#include "editor/text/editinput.h"
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "render/api.h"

int PanelSubButtons(const WPanel& p, const WItem& it, float width, const char* spaces, char labels[3][PANEL_LABEL_SIZE],
                    float* xs, float* ws);
void PanelSwitchLabel(const WItem& it, const char* spaces, char* out);

namespace {

// State of a push or toggle (sub-)button before the mouse is looked at.
void Settle(int& state, bool push) {
  if (state >= 0)
    state = 0;
  else if (push)
    ++state;
}

void Press(int& state, bool push) {
  if (push)
    state = -10;
  else
    state = state < 0 ? 0 : -10;
}

}  // namespace

int WPanel::manage(float width, float y, unsigned int mask) {
  const bool b = Bouton[0] != 0;
  bool click = false;
  if (repeatDelay > 0) {
    --repeatDelay;
  } else if (b) {
    repeatDelay = 10;
    click = true;
  }
  if (doubleClick < 0) ++doubleClick;
  int& p = pressPhase;
  if (p < 0) {
    ++p;
    if (b && p == 0) p = -4;
    if (!b && p < 0) p = 4;
  } else if (p == 0) {
    if (b) p = -4;
  } else {
    --p;
    if (b) {
      if (p > 0) {
        p = 0;
        doubleClick = 1;
      } else {
        p = -4;
      }
    }
  }
  // A scroll drag of the script editor holds the mouse: no row is clicked.
  if (MAIN_DISABLE_MOUSE_PANEL) return -1;

  const float s = FONT_SCALING_TEMP, r = s / FONT_SCALING, TB = HEIGHT_PANEL_TITLEBAR;
  SetMeasures(3 * s);
  originX = (render ? render->GetWidth() : 0) - (int)width;
  originY = 0;
  const float mx = (float)(xMouse - originX), my = (float)(yMouse - originY);

  if (mx > 0 && mx < width && my > y && my < y + 30 * s && click && foldProgress == -666) {
    foldProgress = open ? 1 : 0;
    open = !open;
    click = false;
  }
  if (!open) return -1;

  static float ay[PANEL_MAX_ITEMS + 1], rh[PANEL_MAX_ITEMS + 1];
  Layout(false, 0, ay, rh);
  const float y0 = y + 0.3f * TB;
  int result = -1;
  for (int i = 0; i < itemCount; ++i) {
    WItem& it = items[i];
    if ((it.condition & mask) == 0) continue;
    const float h = HasIcon(it) ? TB + 36 * r : TB;
    const float R = y0 + ay[i] + h + 2;
    const bool inRow = (int)R < (int)my && my < (int)(R + h - 2);
    const char* text = it.text ? it.text : "";
    switch (it.kind) {
      case PROP_BUTTON:
      case PROP_BUTTON_CHECK: {
        const bool push = it.kind == PROP_BUTTON;
        if (panelFont) panelFont->SetEspace(s * SZ_ESPACE * 1.5f);
        char label[PANEL_LABEL_SIZE];
        snprintf(label, sizeof label, "  %.120s  ", text);
        if (getTexture(it.icons[0]) >= 0) conform_string(label);
        const float lw = LenString(label);
        const float x0 = (width - lw) / 2;
        Settle(it.value, push);
        const bool in = inRow && x0 < mx && mx < x0 + 2 + lw;
        if (in && it.value == 0) it.value = 1;
        if (in && click) {
          Press(it.value, push);
          result = it.command * 256;
          click = false;
        }
        break;
      }
      case PROP_2BUTTONS:
      case PROP_2BUTTONS_CHECK:
      case PROP_3BUTTONS:
      case PROP_3BUTTONS_CHECK: {
        const bool push = it.kind == PROP_2BUTTONS || it.kind == PROP_3BUTTONS;
        char labels[3][PANEL_LABEL_SIZE];
        float xs[3], ws[3];
        const int n = PanelSubButtons(*this, it, width, "  ", labels, xs, ws);
        int* states[3] = {&it.first, &it.second, &it.third};
        for (int k = 0; k < n; ++k) {
          int& st = *states[k];
          Settle(st, push);
          const bool in = inRow && xs[k] < mx && mx < xs[k] + 2 + ws[k];
          if (in && st == 0) st = 1;
          if (in && click) {
            Press(st, push);
            result = it.command * 256 + k + 1;
            click = false;
          }
        }
        break;
      }
      case PROP_SLIDER: {
        it.third = 0;
        const int first = it.first, second = it.second, range = second - first;
        const float track = width - CAC60;
        const float kx = range != 0 ? CAC40 + track * (it.value - first) / range : CAC40;
        const bool row = R < my && my < R + h;
        const bool inTrack = CAC40 < mx && mx < width;
        // Equal bounds: the value stays at the minimum, nothing divides.
        const int mouseValue = range != 0 ? first + (int)((mx - CAC40) * range / track) : first;
        auto clamp = [&](int v) {
          const int lo = first < second ? first : second, hi = first < second ? second : first;
          return v < lo ? lo : v > hi ? hi : v;
        };
        if (doubleClick >= 1 && inTrack && row) {
          doubleClick = -10;
          it.changed = true;
          if (it.value >= first && (it.value >= second - 1 || mouseValue <= (first + second) / 2))
            it.value = first;
          else
            it.value = second < first ? first : second;
          if (it.value > second) it.value = second;
          result = it.command * 256;
          click = false;
        } else if (kx - 8 < mx && mx < kx + 8 && row) {
          it.third = 1;
          if (click) {
            it.changed = true;
            it.value = clamp(it.value + (mx < kx ? -1 : mx > kx ? 1 : 0));
            result = it.command * 256;
            click = false;
          }
        } else if (click && inTrack && row) {
          it.value = clamp(mouseValue);
          it.changed = true;
          result = it.command * 256;
          click = false;
        }
        break;
      }
      case PROP_SWITCH: {
        if (panelFont) panelFont->SetEspace(s * SZ_ESPACE * 1.5f);
        char label[PANEL_LABEL_SIZE];
        PanelSwitchLabel(it, "  ", label);
        const float lw = LenString(label);
        const float x0 = (width - lw) / 2;
        it.first = 0;
        const bool in = inRow && x0 < mx && mx < x0 + lw + 2;
        if (in) it.first = 1;
        if (in && click) {
          it.value = (!it.value) & 1;
          result = it.command * 256;
          click = false;
        }
        break;
      }
      default:
        break;
    }
  }
  return result;
}
