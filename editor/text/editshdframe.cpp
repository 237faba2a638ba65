// The shader editor's frame: background, gutter, scroll bars, coloured rows,
// selection, caret and word hint; the wheel, zoom and mouse; and the keys and the
// find field that run inside the same frame.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/editshd.h"
#include "editor/text/edittextfns.h"
#include "editor/toolkit/fonte.h"
#include "render/api.h"

namespace {

enum {
  K_TAB = 9, K_RETURN = 13, K_ESCAPE = 27, K_BACKSPACE = 127,
  K_UP = 256, K_DOWN = 257, K_LEFT = 258, K_RIGHT = 259,
  K_F1 = 260, K_F7 = 266, K_F12 = 271,
  K_INSERT = 295, K_DELETE = 296, K_HOME = 297, K_END = 299, K_PAGEUP = 300, K_PAGEDOWN = 301,
  K_SHIFT = 329, K_CONTROL = 332, K_COMMAND = 338,
};

const float CLASS_COLOURS[10][3] = {{1, 1, 1},       {0, 0.75f, 0.75f}, {1, 1, 0.6f},       {0, 0.5f, 1},
                                    {1, 0.5f, 1},    {1, 0.5f, 0},      {1, 0.25f, 0.25f}, {1, 1, 1},
                                    {1, 1, 1},       {0.5f, 0.5f, 0.5f}};

// Per-frame hit table of the mouse: pen x of each character and each row's end.
float HitPen[EDITSHD_HIT_ROWS][EDITSHD_HIT_COLUMNS + 1];
int HitLength[EDITSHD_HIT_ROWS];
float HitEnd[EDITSHD_HIT_ROWS];
int HitLine[EDITSHD_HIT_ROWS];

void Box(C3DAPIBASE* api, float x, float y, float w, float h, float r, float g, float b, float a) {
  api->SetTexture(1023);
  api->Quad(x, y, w, h, 0, 0, 1, 1, r, g, b, a);
  NotifyEditQuad(x, y, w, h, 1023, r, g, b, a);
}

}  // namespace

unsigned char EditShd::draw(float x2, float y2, float dt, float alpha) { return draw(0, 0, x2, y2, dt, alpha); }

int EditShd::offsetOf(int line, int column) const {
  if (line < 0) return 0;
  if (line >= lineCount) return textLength;
  int o = (int)(lineStart[line] - text) + (column < 0 ? 0 : column);
  return o > textLength ? textLength : o;
}

void EditShd::clearSelection() { selStartLine = selStartColumn = selEndLine = selEndColumn = -1; }

unsigned char EditShd::draw(float x1, float y1, float x2, float y2, float dt, float alpha) {
  if (!textFont) return 0;
  C3DAPIBASE* api = textFont->api ? textFont->api : &Render;
  int taken = 0;
  const float S = EDIT_INTERFACE_SCALE * zoom;
  const float g = S * 0.5f;
  float h = textFont->bitmapHeight * g;
  if (h < 1) h = 1;
  float c = textFont->LenString("W") * S * 0.375f;
  if (c <= 0) c = 1;
  const float yOff = api->quadDecal[1];
  const float top = y1 + yOff;
  const float mx = (float)xMouse, my = (float)yMouse;
  const bool inside = mx > x1 && mx < x2 && my > y1 && my < y2;

  // 1. Zoom.
  if (inside && !fixed && WHEEL_VALUE != 0 && TabKeys[K_CONTROL]) {
    zoom *= WHEEL_VALUE > 0 ? 1.05f : 0.95f;
    if (zoom < 1.0f) zoom = 1.0f;
    if (zoom > 2.0f) zoom = 2.0f;
    WHEEL = 0, WHEEL_VALUE = 0;
  }
  // 2. Alpha; typed function keys are dropped.
  textFont->SetAlpha(alpha);
  if (KeyDown && LastKeyDown >= K_F1 && LastKeyDown <= K_F12) KeyDown = 0;
  // 3. Viewport, key repeat, caret blink.
  api->Flush();
  api->SetViewport((int)x1, (int)y1, (int)x2, (int)y2);
  for (int k = 0; k < EDIT_KEYS; ++k) {
    if (timelapse[k] == -1) {
      TabKeys[k] = 1;
      taken = 1;
    } else if (timelapse[k] < 0) {
      ++timelapse[k];
    }
  }
  blinkTimer += 3 * dt;
  while (blinkTimer > 50) blinkTimer -= 50;
  if (cursorOffset < 0) cursorOffset = 0;
  visibleLines = (int)((y2 - 20 - top) / h);
  if (visibleLines < 0) visibleLines = 0;
  if (fixed) {
    marginWidth = 0;
    formatText();
  } else {
    marginWidth = (int)textFont->LenStrings("9999i", g);
  }
  const float x0 = x1 + marginWidth + 8 - scrollX;

  // 4. Background and gutter.
  api->SetParams(6, 1);
  api->SetParams(1, 0);
  Box(api, x1, y1, x2 - x1, y2 - y1, 0, 0, 0, (fixed ? 0.8f : 0.7f) * alpha);
  if (!fixed) Box(api, x1, y1, (float)marginWidth, y2 - y1, 1, 1, 1, 0.3f * alpha);

  // 5. Scroll bars.
  const float accR = params_icons_family == 1 ? 0.4f : params_icons_family == 2 ? 0.8f : 1.0f;
  const float accG = params_icons_family == 1 ? 0.8f : 0.4f;
  const float accB = params_icons_family == 1 ? 0.0f : params_icons_family == 2 ? 0.8f : 0.0f;
  const bool vertical = lineCount >= visibleLines;
  if (vertical && lineCount > 0) {
    Box(api, x2 - 20, y1, 20, y2 - 20 - y1, 1, 1, 1, 0.3f * alpha);
    const float H = y2 - 20 - y1;
    const float a = y1 + H * firstLine / lineCount, b = y1 + H * (firstLine + visibleLines) / lineCount;
    Box(api, x2 - 20, a, 20, b - a, accR, accG, accB, 0.6f);
  }
  const float left = x1 + marginWidth;
  const float L = x2 - 20 - left;
  const int columns = (int)((x2 - 20 - x1) / c);
  const float span = c * (longestLine > 0 ? longestLine : 1);
  Box(api, left, y2 - 20, x2 - left, 20, 1, 1, 1, 0.3f * alpha);
  {
    const float a = left + L * scrollX / span;
    float b = left + L * (scrollX + c * columns) / span;
    if (b > x2 - 20) b = x2 - 20;
    Box(api, a, y2 - 20, b - a, 20, accR, accG, accB, 0.6f * alpha);
  }

  // 6. Scroll-bar mouse.
  if (!Bouton[0]) scrollDrag = -1;
  if (Bouton[0] && inside) {
    const float wide = scrollDrag >= 0 ? 40.0f : 20.0f;
    if (mx >= x1 && mx < x2 - 20 && my >= y2 - wide && my <= y2) {
      if (scrollDrag < 0) {
        const float a = left + L * scrollX / span;
        const float b = left + L * (scrollX + c * columns) / span;
        scrollDrag = mx >= a && mx < b ? (int)(mx - a) : 0;
      }
      float v = ((mx - scrollDrag - marginWidth) - x1) * span / (L > 0 ? L : 1);
      int sx = (int)v;
      const int most = (int)(c * (longestLine - columns));
      if (sx > most) sx = most;
      if (sx < 0) sx = 0;
      scrollX = sx;
      taken = 1;
    } else if (mx >= x2 - wide && mx <= x2 && my >= y1 && my < y2 - 20 && lineCount > 0) {
      if (scrollDrag < 0) {
        const float H = y2 - 20 - y1;
        const float a = y1 + H * firstLine / lineCount, b = y1 + H * (firstLine + visibleLines) / lineCount;
        scrollDrag = my >= a && my < b ? (int)(my - a) : 0;
      }
      const float D = y2 - 20 - top;
      int f = (int)((my - (scrollDrag + top)) * lineCount / (D > 0 ? D : 1));
      if (f > lineCount - visibleLines) f = lineCount - visibleLines;
      if (f < 0) f = 0;
      firstLine = f;
      taken = 1;
    }
  }

  // 7. A typed key brings the caret line into view.
  if (KeyDownPass && cursorLine < firstLine) {
    firstLine = cursorLine;
    KeyDownPass = 0;
  }
  // 8, 9. Shift selection, Escape and the navigation keys.
  taken |= shiftKeys();
  taken |= navigationKeys();

  // 10. Wheel.
  if (WHEEL_VALUE != 0 && inside) {
    firstLine += WHEEL_VALUE > 0 ? 1 : -1;
    WHEEL = 0, WHEEL_VALUE = 0;
  }
  const int maxFirst = lineCount - visibleLines > 0 ? lineCount - visibleLines : 0;
  if (firstLine > maxFirst) firstLine = maxFirst;
  if (firstLine < 0) firstLine = 0;

  // 11. Line numbers, in fixed-width cells: measured first, since the script
  // editor (which shares the font) may not have drawn yet.
  if (!fixed) textFont->LenStringW("0");
  if (!fixed)
    for (int r = 0; r < visibleLines && firstLine + r < lineCount; ++r) {
      char number[16];
      snprintf(number, sizeof number, "%d", firstLine + r);
      float w = 0;
      for (const char* q = number; *q; ++q) w += (textFont->cellWidth + 1) * g;
      textFont->AffStringW2(x1 + marginWidth - 2 - w, y1 + h * r, number, 0, 1, 0, g);
    }

  // 12. Rows.
  api->Flush();
  api->SetViewport((int)(fixed ? x1 : left), (int)y1, (int)(vertical ? x2 - 20 : x2), (int)y2);
  const bool hasSel = selStartLine >= 0 && selStartColumn >= 0 && selEndLine >= 0 && selEndColumn >= 0 &&
                      !(selStartLine == selEndLine && selStartColumn == selEndColumn);
  int sL = selStartLine, sC = selStartColumn, eL = selEndLine, eC = selEndColumn;
  if (hasSel && (sL > eL || (sL == eL && sC > eC))) {
    int t = sL; sL = eL; eL = t;
    t = sC; sC = eC; eC = t;
  }
  if (hasSel) taken = 1;
  const bool caretShown = !fixed && blinkTimer < 25;
  const char caretGlyph = insertMode ? '|' : (char)127;
  hitRows = 0;
  for (int r = 0; r < visibleLines && firstLine + r < lineCount && r < EDITSHD_HIT_ROWS; ++r) {
    const int i = firstLine + r;
    const float y = y1 + h * r;
    hitRows = r + 1;
    HitLine[r] = i;
    if (!fixed && (i & 1)) Box(api, x1, y, x2 - x1, h, 1, 1, 1, 0.02f * alpha);
    if (i == errorLine) {
      Box(api, x0, y, x2 - x0, h, 0.5f, 0, 0, 0.5f * alpha);
      float ex = x2 - 5 * c - 20;
      for (const char* q = "ERROR"; *q; ++q) ex += textFont->AffCaractere1(ex, y, *q, 0.7f, 0, 0, g) + textFont->espacement * g;
    }
    const char* line = getLine(i);
    const int len = (int)strlen(line);
    HitLength[r] = len < EDITSHD_HIT_COLUMNS ? len : EDITSHD_HIT_COLUMNS;
    float pen = x0;
    if (len == 0) {
      if (i == cursorLine && caretShown) textFont->AffCaractere1(pen, y, caretGlyph, 1, 1, 1, g);
      if (hasSel && i >= sL && i <= eL) Box(api, pen, y, c / 3, h, 1, 0, 1, 0.5f * alpha);
      HitPen[r][0] = pen;
      HitEnd[r] = pen + c > 35 * c ? pen + c : 35 * c;
      continue;
    }
    bool comment = false, dollar = false, single = false, dbl = false;
    for (int k = 0; k < len; ++k) {
      const char ch = line[k];
      if (k < EDITSHD_HIT_COLUMNS) HitPen[r][k] = pen;
      if (ch == '#') comment = true;
      if (ch == '$') dollar = !dollar;
      if (ch == '\'') single = !single;
      if (ch == '"') dbl = !dbl;
      if (ch == '/' && line[k + 1] == '/' && !single && !dbl) comment = true;
      const bool selected = hasSel && (i > sL || (i == sL && k >= sC)) && (i < eL || (i == eL && k < eC));
      if (selected) Box(api, pen, y, c, h, 1, 0, 1, 0.5f * alpha);
      if (i == cursorLine && k == cursorColumn && caretShown) textFont->AffCaractere1(pen, y, caretGlyph, 1, 1, 1, g);
      if (ch == '\t') {
        pen = x0 + c * (3 * floorf((pen - x0 + 0.5f) / (3 * c)) + 3);
      } else if (ch == ' ') {
        pen += c;
      } else if (ch != '\n' && ch != '\r') {
        const int cls = fixed ? 3 : comment ? 9 : dollar ? 5 : (single || dbl) ? 2 : defshd(line, k);
        const float* col = CLASS_COLOURS[cls];
        const float gw = (float)textFont->glyphs[textFont->RechercheCarac(ch)].width;
        textFont->AffCaractere1(pen + (c - gw) * S / 4, y, ch, col[0], col[1], col[2], g);
        pen += c;
      }
    }
    if (len < EDITSHD_HIT_COLUMNS) HitPen[r][len] = pen;
    if (i == cursorLine && cursorColumn >= len && caretShown) textFont->AffCaractere1(pen, y, caretGlyph, 1, 1, 1, g);
    HitEnd[r] = pen + c > 35 * c ? pen + c : 35 * c;
    if (!fixed && i == cursorLine && cursorColumn >= len && !comment) {
      const char* rest = hint(i);
      for (const char* q = rest; q && *q; ++q)
        pen += *q == ' ' ? c / 2 : textFont->AffCaractere1(pen, y, *q, 0.1f, 0.3f, 0.3f, g);
    }
  }

  // 13. Editing keys.
  taken |= editingKeys();

  // 14. Mouse selection.
  if (!fixed && !TabKeys[K_SHIFT] && inside) {
    const float rowY = my - yOff;
    int hitRow = -1, hitColumn = 0;
    for (int r = 0; r < hitRows && hitRow < 0; ++r) {
      if (rowY < y1 + h * r || rowY >= y1 + h * (r + 1)) continue;
      const int len = HitLength[r];
      if (len == 0) {
        hitRow = r, hitColumn = 0;
      } else if (mx < HitEnd[r] + 16 * c + 50) {
        hitRow = r;
        hitColumn = len;
        for (int k = len - 1; k >= 0; --k)
          if (HitPen[r][k] < mx && mx < HitPen[r][k + 1] + c) {
            hitColumn = k;
            break;
          }
      }
    }
    if (hitRow >= 0) taken = 1;
    if (hitRow >= 0 && mx < x2 - (scrollDrag >= 0 ? 40 : 20) && Bouton[0]) {
      const int line = HitLine[hitRow];
      if (!mouseSelecting) {
        mouseSelecting = 1;
        selStartLine = selEndLine = line;
        selStartColumn = selEndColumn = hitColumn;
      } else {
        selEndLine = line, selEndColumn = hitColumn;
      }
    }
  }
  if (!Bouton[0] && mouseSelecting) {
    mouseSelecting = 0;
    if (selStartLine == selEndLine && selStartColumn == selEndColumn && selStartLine >= 0 &&
        selStartLine < lineCount) {
      int column = selStartColumn < lineLength[selStartLine] ? selStartColumn : lineLength[selStartLine];
      cursorOffset = offsetOf(selStartLine, column);
      formatText();
      cursorLine = selStartLine, cursorColumn = column;
      clearSelection();
    }
  }

  // 15. Find field.
  if (findMode && !fixed) {
    taken = 1;
    findField(x1, y1, x2, S, g, c);
  }

  // 16.
  api->SetParams(6, 0);
  api->SetParams(1, 1);
  api->Flush();
  return taken ? 1 : 0;
}

// --- Keys ------------------------------------------------------------------------------

int EditShd::shiftKeys() {
  int taken = 0;
  if (TabKeys[K_ESCAPE]) {
    KeyDown = 0;
    if (findMode) {
      findMode = 0;
      TabKeys[K_ESCAPE] = 0;
      timelapse[K_ESCAPE] = 0;
      taken = 1;
    }
  }
  if (fixed) return taken;
  bool typedWithShift = false;
  if (TabKeys[K_SHIFT]) {
    const int others[] = {K_UP, K_DOWN, K_LEFT, K_RIGHT, K_COMMAND, K_DELETE, K_BACKSPACE, K_TAB, K_PAGEUP, K_PAGEDOWN};
    bool any = false;
    for (int k : others) any = any || TabKeys[k];
    if (!any && KeyDown) {
      clearSelection();
      typedWithShift = true;
    } else {
      const bool own = selection() && !shiftSelecting;
      if (!own) {
        if (shiftSelecting == 1) {
          selEndLine = cursorLine, selEndColumn = cursorColumn;
        } else {
          selStartLine = selEndLine = cursorLine;
          selStartColumn = selEndColumn = cursorColumn;
          shiftSelecting = 1;
        }
      }
    }
  }
  if (!TabKeys[K_SHIFT] || typedWithShift) {
    shiftSelecting = 0;
    const int moves[] = {K_UP, K_DOWN, K_LEFT, K_RIGHT, K_PAGEUP, K_PAGEDOWN};
    for (int k : moves)
      if (TabKeys[k] == 1 && timelapse[k] == 0) clearSelection();
  }
  return taken;
}

void EditShd::moveLines(int delta) {
  const int target = cursorLine + delta;
  if (target < 0 || target > lineCount) return;
  const int length = target < lineCount ? lineLength[target] : 0;
  const int column = cursorColumn < length ? cursorColumn : length;
  cursorOffset = target < lineCount ? offsetOf(target, column) : textLength;
  formatText();
  cursorLine = target, cursorColumn = column;
  if (delta < 0 && target < firstLine) firstLine = target;
  if (delta > 0 && target > firstLine + visibleLines - 1) firstLine = target - visibleLines + 1;
}

int EditShd::navigationKeys() {
  const int keys[] = {K_HOME, K_END, K_LEFT, K_RIGHT, K_UP, K_DOWN, K_PAGEUP, K_PAGEDOWN};
  bool any = false;
  for (int k : keys) any = any || TabKeys[k];
  if (!any) return 0;
  KeyDown = 0;
  if (fixed || lineCount < 1) return 0;
  const int findLength = (int)strlen(findText);
  // Arrow keys repeat at 15 then every 5 frames; page keys act every frame after 15.
  auto arrow = [](int k) {
    timelapse[k] = timelapse[k] == 0 ? -15 : -5;
    TabKeys[k] = 0;
  };
  auto held = [](int k) {
    if (timelapse[k] == 0) {
      timelapse[k] = -15;
      TabKeys[k] = 0;
    }
  };
  if (TabKeys[K_COMMAND]) {
    if (TabKeys[K_HOME]) {
      if (findMode) findCursor = 0;
      else cursorOffset = 0;
      firstLine = 0;
      TabKeys[K_HOME] = 0;
    }
    if (TabKeys[K_END]) {
      firstLine = lineCount - visibleLines;
      if (findMode) findCursor = findLength;
      else cursorOffset = offsetOf(lineCount - 1, lineLength[lineCount - 1]);
      TabKeys[K_END] = 0;
    }
    TabKeys[K_LEFT] = TabKeys[K_RIGHT] = TabKeys[K_UP] = TabKeys[K_DOWN] = 0;
    TabKeys[K_COMMAND] = 0;
    formatText();
    return 1;
  }
  if (TabKeys[K_HOME]) {
    TabKeys[K_HOME] = 0;
    if (findMode) findCursor = 0;
    else cursorOffset = offsetOf(cursorLine, 0), scrollX = 0;
  }
  if (TabKeys[K_END]) {
    TabKeys[K_END] = 0;
    if (findMode) findCursor = findLength;
    else cursorOffset = offsetOf(cursorLine, cursorLine < lineCount ? lineLength[cursorLine] : 0);
  }
  if (TabKeys[K_RIGHT]) {
    arrow(K_RIGHT);
    if (findMode) {
      if (findCursor < findLength) ++findCursor;
    } else if (cursorOffset < textLength) {
      ++cursorOffset;
    }
  }
  if (TabKeys[K_LEFT]) {
    arrow(K_LEFT);
    if (findMode) {
      if (findCursor > 0) --findCursor;
    } else if (cursorOffset > 0) {
      --cursorOffset;
    }
  }
  formatText();
  if (TabKeys[K_UP]) {
    arrow(K_UP);
    if (!findMode && cursorLine >= 1) moveLines(-1);
  }
  if (TabKeys[K_DOWN]) {
    arrow(K_DOWN);
    if (!findMode && cursorLine < lineCount) moveLines(1);
  }
  if (TabKeys[K_PAGEUP]) {
    held(K_PAGEUP);
    if (!findMode)
      for (int n = 0; n < 16 && cursorLine >= 1; ++n) moveLines(-1);
  }
  if (TabKeys[K_PAGEDOWN]) {
    held(K_PAGEDOWN);
    if (!findMode) {
      for (int n = 0; n < 16 && cursorLine < lineCount; ++n) moveLines(1);
      if (firstLine > lineCount - visibleLines) firstLine = lineCount - visibleLines;
    }
  }
  const int end = offsetOf(lineCount - 1, lineLength[lineCount - 1]);
  if (cursorOffset > end) cursorOffset = end;
  formatText();
  return 1;
}

void EditShd::blockIndent(bool outdent) {
  int sL = selStartLine, sC = selStartColumn, eL = selEndLine, eC = selEndColumn;
  if (sL > eL || (sL == eL && sC > eC)) {
    int t = sL; sL = eL; eL = t;
    t = sC; sC = eC; eC = t;
    selStartLine = sL, selStartColumn = sC, selEndLine = eL, selEndColumn = eC;
  }
  int from = offsetOf(sL, 0);
  if (from < textLength && text[from] == '\n') ++from;
  int to = offsetOf(eL, eC);
  if (eC == 0 && to > 0) --to;
  for (int p = from; p <= to && p <= textLength; ++p) {
    if (p != 0 && text[p - 1] != '\n') continue;
    if (outdent) {
      if (p < textLength && text[p] == '\t') {
        textLength = delcar(text, textLength, p);
        --to;
      }
    } else {
      if (textLength >= EDITSHD_TEXT_SIZE - 1) break;
      memmove(text + p + 1, text + p, (size_t)(textLength - p + 1));
      text[p] = '\t';
      ++textLength;
      ++to, ++p;
    }
  }
  text[textLength] = 0;
  cursorOffset = to < 0 ? 0 : to > textLength ? textLength : to;
  formatText();
  if (eC > 0) selEndColumn = eC + (outdent ? -1 : 1);
}

int EditShd::editingKeys() {
  if (fixed) return 0;
  int taken = 0;
  if (TabKeys[K_INSERT]) {
    TabKeys[K_INSERT] = 0, KeyDown = 0;
    insertMode = !insertMode;
    taken = 1;
  }
  if (TabKeys[K_TAB]) {
    TabKeys[K_TAB] = 0, KeyDown = 0;
    backupundo();
    if (selection()) blockIndent(TabKeys[K_SHIFT] != 0);
    else InsertCar('\t', 1);
    taken = 1;
  }
  if (TabKeys[K_F7]) {
    TabKeys[K_F7] = 0, KeyDown = 0;
    if (onCompile) onCompile();
    taken = 1;
  }
  auto held = [](int k) {
    if (timelapse[k] == 0) {
      timelapse[k] = -15;
      TabKeys[k] = 0;
    }
  };
  if (!TabKeys[K_COMMAND]) {
    if (TabKeys[K_RETURN]) {
      held(K_RETURN);
      KeyDown = 0;
      if (findMode) {
        cursorOffset += (int)strlen(findText);
        if (cursorOffset > textLength) cursorOffset = textLength;
      } else {
        backupundo();
        InsertCar('\n', 1);
      }
      taken = 1;
    } else if (TabKeys[K_BACKSPACE]) {
      held(K_BACKSPACE);
      KeyDown = 0;
      if (!findMode) backupundo();
      DeleteCar(1);
      clearSelection();
      taken = 1;
    } else if (TabKeys[K_DELETE]) {
      held(K_DELETE);
      KeyDown = 0;
      if (findMode) {
        if (findCursor < (int)strlen(findText)) DeleteCar(0);
      } else if (cursorOffset < textLength) {
        backupundo();
        DeleteCar(0);
      }
      clearSelection();
      taken = 1;
    } else if (KeyDown) {
      KeyDown = 0;
      const char ch = (char)LastKeyDown;
      if (ch == ' ' || undoTexts.Count() == 0) backupundo();
      InsertCar(ch, insertMode ? 1 : 0);
      taken = 1;
    }
    return taken;
  }
  auto press = [](int lower) {
    const int upper = lower - 'a' + 'A';
    if (!TabKeys[lower] && !TabKeys[upper]) return false;
    TabKeys[lower] = TabKeys[upper] = 0;
    KeyDown = 0;
    return true;
  };
  if (press('f')) {
    findMode = !findMode;
    if (findMode) {
      snprintf(findText, sizeof findText, "%s", wordstr2(getLine(cursorLine), cursorColumn));
      findCursor = (int)strlen(findText);
    }
    taken = 1;
  } else if (press('c')) {
    Copy(), taken = 1;
  } else if (press('x')) {
    Cut(), taken = 1;
  } else if (press('v')) {
    Paste(), taken = 1;
  } else if (press('z')) {
    undo();
    formatText();
    taken = 1;
  } else if (press('a')) {
    if (lineCount > 0) {
      selStartLine = 0, selStartColumn = 0;
      selEndLine = lineCount - 1, selEndColumn = lineLength[lineCount - 1];
    }
    taken = 1;
  }
  return taken;
}

void EditShd::findField(float x1, float y1, float x2, float S, float g, float c) {
  C3DAPIBASE* api = textFont->api ? textFont->api : &Render;
  const float bx = x1 + marginWidth + (x2 - marginWidth) * 0.4f;
  Box(api, bx, y1, (x2 - marginWidth) * 0.6f - 20, S * 20, 0, 0, 0.5f, textFont->glyphAlpha);
  const float limit = 0.6f * (x2 - marginWidth);
  float pen = bx;
  const int n = (int)strlen(findText);
  const bool blink = blinkTimer < 25;
  int k = 0;
  for (; k < n; ++k) {
    if (pen + c >= limit) break;
    if (k == findCursor && blink) textFont->AffCaractere1(pen, y1, '|', 0, 1, 1, g);
    pen += findText[k] == ' ' ? c / 2 : textFont->AffCaractere1(pen, y1, findText[k], 0, 1, 1, g);
  }
  if (findCursor >= n && k == n && blink) textFont->AffCaractere1(pen, y1, '|', 0, 1, 1, g);
  if (n < 1 || n > textLength) return;
  auto search = [&](int from) {
    for (int j = from; j + n <= textLength; ++j)
      if (!memcmp(text + j, findText, (size_t)n)) return j;
    return -1;
  };
  int j = search(cursorOffset - n > 0 ? cursorOffset - n : 0);
  if (j < 0) j = search(0);
  if (j < 0) return;
  cursorOffset = j;
  formatText();
  firstLine = cursorLine;
  selStartLine = selEndLine = cursorLine;
  selStartColumn = cursorColumn;
  selEndColumn = cursorColumn + n;
  cursorOffset = j + n;
  formatText();
}
