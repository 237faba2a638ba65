// The script editor's frame: layout of text, message and completion rows,
// stripes, section bands, margin, coloured text, selection, cursor, scroll bars,
// mouse, wheel and zoom, the section list, the find bar and the flash.
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/edittextfns.h"
#include "editor/text/variant.h"
#include "foundation/globals.h"
#include "foundation/text.h"
#include "render/api.h"
#include "script/rsscript.h"

namespace {

const float CLASS_COLOURS[16][3] = {
    {1, 1, 1},       {0, 1, 1},     {0.8f, 0.3f, 0.8f}, {0, 0.8f, 0},       {0.8f, 0.8f, 0.4f}, {1, 0.7f, 0},
    {0.5f, 0.5f, 0.5f}, {0.6f, 0.7f, 0.7f}, {0.8f, 0.9f, 0.9f}, {1, 0.5f, 0}, {0.8f, 0.3f, 0.8f}, {0.8f, 0.8f, 0.8f},
    {0.4f, 0.6f, 0.9f}, {0.65f, 0.25f, 0.1f}, {0.75f, 1, 1},    {0, 0, 0},
};
const float SECTION_COLOURS[8][3] = {{1, 0.8f, 0}, {1, 0.6f, 0}, {1, 0.4f, 0}, {1, 0.2f, 0},
                                     {0.8f, 0, 0}, {0.6f, 0, 0}, {0.4f, 0, 0}, {0.2f, 0, 0}};

}  // namespace

void EditBox(C3DAPIBASE* api, float x, float y, float w, float h, float r, float g, float b, float a) {
  api->SetTexture(1023);
  api->Quad(x, y, w, h, 0, 0, 1, 1, r, g, b, a);
  NotifyEditQuad(x, y, w, h, 1023, r, g, b, a);
}

namespace {

void Box(C3DAPIBASE* api, float x, float y, float w, float h, float r, float g, float b, float a) {
  EditBox(api, x, y, w, h, r, g, b, a);
}

bool Glimpse() { return EDIT_VARIANT == EDIT_VARIANT_GLIMPSE; }

// Per-frame values of the data model.
struct FrameMetrics {
  float S, gs, R, yOff, usable, C, cw, B, Wwidth;
  int V;
};

}  // namespace

// --- Completion entries of the scene scripts ---------------------------------------
void Edit::rebuildCompletion() {
  CElement<CompletionEntry>* e = functionList.ElementAt(builtinCount - 1);
  if (builtinCount <= 0) e = nullptr;
  CElement<CompletionEntry>* next = e ? e->next : (builtinCount <= 0 ? functionList.First : nullptr);
  while (next) {
    CElement<CompletionEntry>* n = next->next;
    functionList.DelEl(next);
    next = n;
  }
  for (int index = 0; index <= 8192; ++index) {
    const int scene = index < 8192 ? index : -1;
    int count = EDIT_HOOKS.FunctionsSecondaryScene(scene, functionScratch, 65536);
    const char* p = functionScratch;
    const char* end = functionScratch + 65536;
    for (int k = 0; k < count && p < end && *p; ++k) {
      const char* sig = p;
      size_t n = strnlen(sig, (size_t)(end - sig));
      p += n + 1;
      if (n >= 1024) continue;
      bool seen = false;
      int i = 0;
      for (CElement<CompletionEntry>* c = functionList.First; c && !seen; c = c->next, ++i)
        seen = i >= builtinCount && !strcmp(c->data.signature, sig);
      if (seen) continue;
      CompletionEntry* entry = functionList.InsertLast();
      memcpy(entry->signature, sig, n);
      int s = RSScript::rs_str_return_ptr_left_char(sig, '(');
      int m = 0;
      while (sig[s + m] && sig[s + m] != '(' && m < 1023) ++m;
      memcpy(entry->name, sig + s, (size_t)m);
      entry->kind = scene < 0 ? 2 : 1;
    }
  }
}

bool Edit::completionWord(char* word, int size) {
  word[0] = 0;
  if (!contextHelp || completionHidden) return false;
  char line[EDIT_LINE_SIZE];
  strcpy(line, getLine(cursorLine));
  int len = (int)strlen(line);
  unsigned char c = cursorColumn < len ? (unsigned char)line[cursorColumn] : 0;
  if (c && strchr("\"'(),.[]{}", c)) return false;
  char* w = wordstrX(line, 0, cursorColumn);
  if (!w) return false;
  snprintf(word, (size_t)size, "%s", w);
  RSScript::rs_str_clean(word);
  return strlen(word) >= 2 && !numbonly(word);
}

// Rows from firstLine: messages above line 0, text lines, their first message, and
// the completion rows under the cursor line.
void Edit::layoutRows(int maxRows) {
  if (maxRows > EDIT_HIT_ROWS) maxRows = EDIT_HIT_ROWS;
  rowCount = 0;
  char text1[EDIT_LINE_SIZE], text2[EDIT_LINE_SIZE];
  for (CElement<ScriptMessage>* m = messages.First; m; m = m->next) {
    ScriptMessage& msg = m->data;
    msg.shown = 0;
    if (msg.number >= 1 && !msg.line[0])
      for (int l = msg.number - 1; l <= msg.number + 1; ++l)
        if (l >= 0 && l < lineCount) {
          snprintf(msg.line, sizeof msg.line, "%s", getLine(l));
          break;
        }
    for (int l = msg.number - 1; l <= msg.number + 1 && !msg.shown; ++l)
      if (l >= 0 && l < firstLine && l < lineCount && !strcmp(getLine(l), msg.line)) msg.shown = 1;
  }
  if (firstLine == 0)
    for (CElement<ScriptMessage>* m = messages.First; m && rowCount < maxRows; m = m->next)
      if (m->data.number == 0) rows[rowCount++] = {0, -1, &m->data, nullptr};
  char word[1024];
  const bool completing = completionWord(word, sizeof word);
  for (int line = firstLine; line < lineCount && rowCount < maxRows; ++line) {
    rows[rowCount++] = {1, line, nullptr, nullptr};
    strcpy(text1, getLine(line));
    for (CElement<ScriptMessage>* m = messages.First; m && rowCount < maxRows; m = m->next) {
      ScriptMessage& msg = m->data;
      if (msg.shown || msg.number == 0) continue;
      bool belongs = msg.exact ? msg.number == line : (!strcmp(text1, msg.line) && abs(line - msg.number) <= 1);
      if (belongs) {
        msg.shown = 1;
        rows[rowCount++] = {2, line, &msg, nullptr};
        break;
      }
    }
    if (line == cursorLine && completing) {
      int skip = completionFirst;
      for (CElement<CompletionEntry>* e = functionList.First; e && rowCount < maxRows; e = e->next) {
        const CompletionEntry& c = e->data;
        bool match = str_match_secondz(word, c.name) || ((c.kind == 1 || c.kind == 2) && str_match_second(word, c.name));
        if (!match) continue;
        if (skip > 0) {
          --skip;
          continue;
        }
        rows[rowCount++] = {3, line, nullptr, &e->data};
        if (!strcmp(word, c.name) && c.description[0] && rowCount < maxRows)
          rows[rowCount++] = {4, line, nullptr, &e->data};
      }
    }
  }
  (void)text2;
}

void Edit::moveVertical(int delta) {
  int target = cursorLine + delta;
  if (target < 0 || target >= lineCount) return;
  int column = cursorColumn < lineLength[target] ? cursorColumn : lineLength[target];
  cursorOffset = (int)(lineStart[target] - text) + column;
  formatText();
  if (cursorLine < firstLine) firstLine = cursorLine;
  if (cursorLine >= firstLine + visibleLines) firstLine = cursorLine - visibleLines + 1;
}

// --- The section list ----------------------------------------------------------------
void Edit::sectionList(float width, float height, float S, float B, bool jumpOnly) {
  C3DAPIBASE* api = editorFont.api ? editorFont.api : &Render;
  const float yOff = api->quadDecal[1], usable = height - yOff, gs = S * 0.5f;
  const float savedSpace = editorFont.espace;
  editorFont.espace = S * 12;
  float M = 0;
  for (int i = 0; i < sectionCount; ++i) {
    float w = editorFont.LenStrings(sectionLabels[i], gs);
    if (w > M) M = w;
  }
  const float rowH = S * 25;
  int n = sectionCount;
  while (n > 0 && n * rowH > 0.95f * height) --n;
  if (sectionListFirst > sectionCount - n) sectionListFirst = sectionCount - n;
  if (sectionListFirst < 0) sectionListFirst = 0;
  const float top = usable - B - n * rowH;
  const float mx = (float)xMouse, my = (float)yMouse - yOff;
  for (int k = 0; k < n; ++k) {
    const int entry = sectionListFirst + k;
    const bool dots = (k == 0 && sectionListFirst >= 1) || (k == n - 1 && entry < sectionCount - 1);
    const float y = top + k * rowH;
    const bool under = mx > width - B - 10 - M && mx < width - B && my >= y && my < y + rowH;
    if (jumpOnly) {
      if (under && !dots && (Bouton[0] || Bouton[1])) {
        cursorColumn = 0;
        cursorLine = firstLine = sectionLines[entry];
        Bouton[0] = Bouton[1] = 0;
        sectionListOpen = 0;
        localize();
        break;
      }
      continue;
    }
    if (k == 0) Box(api, width - B - 15 - M, top, M + 15, n * rowH, 0, 0.4f, 0.5f, 0.2f);
    if (dots) {
      editorFont.AffString_c2(width - B - 5 - M / 2, y, "...", 0, 1, 1, gs);
      continue;
    }
    const char* label = sectionLabels[entry];
    float r, g, b;
    if (Glimpse()) {
      r = under ? 1 : 0, g = under ? 0.85f : 1, b = under ? 0.2f : 1;
    } else if (label[0] == '[') {
      r = under ? 1 : 0.75f, g = under ? 0.85f : 0.75f, b = under ? 0.4f : 0.75f;
    } else {
      float d = 1 - 0.125f * sectionDepths[entry];
      r = under ? 1 : 0, g = under ? 0.85f : d, b = under ? 0.2f : d;
    }
    editorFont.AffString2(width - B - 5 - M, y, label, r, g, b, gs);
  }
  if (!jumpOnly && n < sectionCount && WHEEL_VALUE != 0) {
    sectionListFirst += (WHEEL_VALUE > 0 ? 1 : -1) * (TabKeys[KeyLeftShift()] ? 5 : 1);
    if (sectionListFirst > sectionCount - n) sectionListFirst = sectionCount - n;
    if (sectionListFirst < 0) sectionListFirst = 0;
    WHEEL = 0, WHEEL_VALUE = 0;
  }
  editorFont.espace = savedSpace;
}

// --- One frame -------------------------------------------------------------------------
unsigned char Edit::draw(float width, float height, float dt, float alpha) {
  C3DAPIBASE* api = editorFont.api ? editorFont.api : &Render;
  int taken = 0;
  FrameMetrics m;
  m.S = EDIT_INTERFACE_SCALE * zoom;
  m.gs = m.S * 0.5f;
  m.R = editorFont.bitmapHeight * m.gs;
  if (m.R < 1) m.R = 1;
  m.yOff = api->quadDecal[1];
  m.usable = height - m.yOff;
  m.Wwidth = editorFont.LenString("W");
  m.C = m.Wwidth * 0.75f;
  if (m.C <= 0) m.C = 1;
  m.cw = m.C * m.gs;
  m.B = (float)(api->height / 60);
  m.V = (int)((width - m.B) / m.C);

  if (rebuildFunctions) {
    rebuildCompletion();
    rebuildFunctions = 0;
  }
  if (sectionListOpen) taken |= keysBefore(width);
  if (!Glimpse() && TabKeys[KeyLeftControl()] && !TabKeys[KeyRightOption()])
    for (int k = 0; k < 4; ++k)
      if (TabKeys['1' + k]) {
        TabKeys['1' + k] = 0;
        KeyDown = 0;
        EDIT_HOOKS.ChangePanelScriptOptions(k);
        taken = 1;
      }
  api->SetViewport(0, 0, (int)width, (int)height);
  marginWidth = (int)editorFont.LenStrings("9999i", m.gs);
  const float mx = (float)xMouse, my = (float)yMouse;
  if (mx >= 1 && mx < width && my >= 1 && my < height && WHEEL_VALUE != 0 && TabKeys[KeyLeftControl()]) {
    zoom *= WHEEL_VALUE > 0 ? 1.05f : 0.95f;
    if (zoom < 1.0f) zoom = 1.0f;
    if (zoom > 2.0f) zoom = 2.0f;
    WHEEL = 0, WHEEL_VALUE = 0;
  }
  visibleLines = (int)(m.usable / m.R);

  // Double click.
  if (clickTimer > 0) --clickTimer;
  else if (clickTimer < 0) ++clickTimer;
  if (!Bouton[0]) {
    pressInside = 0;
    doubleClicked = 0;
    if (clickTimer > 0) clickTimer = -15;
  } else {
    if (my >= m.yOff) pressInside = 1;
    doubleClicked = 0;
    if (clickTimer == 0) {
      clickTimer = 15;
    } else if (clickTimer < 0) {
      clickTimer = 0;
      doubleClicked = 1;
      Bouton[0] = 0;
    }
  }
  if (abs(contextState) == 1 || abs(contextState) == 2) contextState = abs(contextState);
  else contextState = 0;

  // Key repeat: entries below -1 count up; at -1 the key acts again.
  for (int k = 0; k < EDIT_KEYS; ++k) {
    if (timelapse[k] < -1) ++timelapse[k];
    if (timelapse[k] == -1) {
      TabKeys[k] = 1;
      taken = 1;
    }
  }
  blinkTimer += 4 * dt;
  pulseTimer += dt;
  while (blinkTimer > 50) blinkTimer -= 50;
  while (pulseTimer > 50) pulseTimer -= 50;
  if (cursorOffset < 0) cursorOffset = 0;

  api->SetParams(6, 1);
  api->SetParams(1, 0);
  Box(api, 0, 0, width, m.usable, 0, 0, 0, 0.7f * alpha);
  Box(api, 0, 0, (float)marginWidth, m.usable, 1, 1, 1, 0.3f * alpha);

  completionTop = (int)height;
  completionBottom = 0;
  layoutRows(visibleLines);
  const int rowsUsed = rowCount;

  // Scroll bars.
  const float thumbR = params_icons_family == 1 ? 0.4f : params_icons_family == 2 ? 0.8f : 1.0f;
  const float thumbG = params_icons_family == 1 ? 0.8f : 0.4f;
  const float thumbB = params_icons_family == 1 ? 0.0f : params_icons_family == 2 ? 0.8f : 0.0f;
  const float B = m.B;
  if (rowsUsed >= visibleLines && lineCount > 0) {
    float L = m.usable - B;
    float y0 = firstLine * L / lineCount, y1 = (firstLine + visibleLines) * L / lineCount;
    Box(api, width - B, 0, B, m.usable, 1, 1, 1, 0.3f * alpha);
    Box(api, width - B, y0, B, y1 - y0, thumbR, thumbG, thumbB, 0.6f * alpha);
  }
  {
    float W = width - B - marginWidth;
    float span = m.C * (longestLine > 0 ? longestLine : 1);
    float x0 = marginWidth + W * scrollX / span, x1 = marginWidth + W * (scrollX + m.C * m.V) / span;
    if (x0 < marginWidth) x0 = (float)marginWidth;
    if (x1 > width - B) x1 = width - B;
    Box(api, (float)marginWidth, m.usable - B, width - marginWidth, B, 1, 1, 1, 0.3f * alpha);
    Box(api, x0, m.usable - B, x1 - x0, B, thumbR, thumbG, thumbB, 0.6f * alpha);
    if (Bouton[0]) {
      const bool horizontalZone = mx >= 1 && mx < width - B && my > (scrollDrag >= 0 ? height - 40 : height - B) && my < height;
      const bool verticalZone = mx > (scrollDrag >= 0 ? width - 40 : width - B) && mx < width && my >= 1 && my < height - B;
      static int dragKind = 0;  // 1 horizontal, 2 vertical
      if (scrollDrag < 0) {
        if (horizontalZone) dragKind = 1, scrollDrag = (mx >= x0 && mx < x1) ? (int)(mx - x0) : 0;
        else if (verticalZone && lineCount > 0) {
          float L = m.usable - B, y0 = firstLine * L / lineCount, y1 = (firstLine + visibleLines) * L / lineCount;
          dragKind = 2, scrollDrag = (my - m.yOff >= y0 && my - m.yOff < y1) ? (int)(my - m.yOff - y0) : 0;
        }
      }
      if (scrollDrag >= 0 && dragKind == 1 && W > 0) {
        scrollX = (int)((mx - marginWidth - scrollDrag) * longestLine * m.C / W);
        int maxX = (int)(m.C * (longestLine - m.V));
        if (scrollX > maxX) scrollX = maxX;
        if (scrollX < 0) scrollX = 0;
        taken = 1;
      } else if (scrollDrag >= 0 && dragKind == 2 && height - B - m.yOff > 0) {
        firstLine = (int)((my - scrollDrag - m.yOff) * lineCount / (height - B - m.yOff));
        if (firstLine > lineCount - visibleLines) firstLine = lineCount - visibleLines;
        if (firstLine < 0) firstLine = 0;
        taken = 1;
      }
    } else {
      scrollDrag = -1;
    }
  }
  if (cursorColumn * m.C > width) scrollX = (int)((cursorColumn - m.V) * m.C - 0.3f * width);
  if (KeyDownPass && cursorLine < firstLine) {
    firstLine = cursorLine;
    KeyDownPass = 0;
  }
  taken |= keysNavigate();
  if (lineCount > 0) {
    int last = (int)(lineStart[lineCount - 1] - text) + lineLength[lineCount - 1];
    if (cursorOffset > last) cursorOffset = last;
  }
  // Wheel scrolling.
  if (!sectionListOpen && !findMode && WHEEL_VALUE != 0 && mx < width && my < height) {
    localize();
    const int step = WHEEL_VALUE > 0 ? 1 : -1;
    if (contextHelp && !completionHidden && my > completionTop && my < completionBottom) {
      if (completionBottom <= height - m.R) {
        if (completionFirst == 0) firstLine += step;
        else if (step < 0 && completionFirst >= 1) --completionFirst;
      } else {
        if (step > 0) ++completionFirst;
        else if (completionFirst >= 1) --completionFirst;
      }
    } else {
      firstLine += step;
    }
    WHEEL = 0, WHEEL_VALUE = 0;
  }
  {
    int maxFirst = lineCount + extraRows - visibleLines;
    if (firstLine > maxFirst) firstLine = maxFirst;
    if (firstLine < 0) firstLine = 0;
    if (scrollX > cursorColumn * m.C) scrollX = (int)((cursorColumn - 1) * m.C);
    if (scrollX < 0) scrollX = 0;
  }
  editorFont.SetAlpha(alpha);
  if (sectionListOpen) sectionList(width, height, m.S, B, true);

  // Stripes on even lines, section bands.
  for (int k = 0; k <= visibleLines; ++k)
    if ((firstLine + k) % 2 == 0) Box(api, (float)marginWidth, k * m.R, width - B - marginWidth, m.R, 0, 0, 0, 0.05f * alpha);
  {
    int depth = 0;
    if (!Glimpse()) strcpy(NAME_OF_THE_SCRIPT, "...");
    const int lastVisible = firstLine + visibleLines;
    for (int line = 0; line <= lastVisible && line < lineCount; ++line) {
      const char* l = getLine(line);
      bool opens = strstr(l, "#section") != nullptr;
      if (opens) ++depth;
      if (!Glimpse() && strstr(l, "#name ") && (int)strlen(l) > 6) snprintf(NAME_OF_THE_SCRIPT, sizeof NAME_OF_THE_SCRIPT, "%s", l + 6);
      if (depth >= 1 && line >= firstLine) {
        const float* c = SECTION_COLOURS[(depth - 1) < 8 ? depth - 1 : 7];
        Box(api, (float)marginWidth, (line - firstLine) * m.R, width - B - marginWidth, m.R, c[0], c[1], c[2],
            (opens ? 0.3f : 0.15f) * alpha);
      }
      if (strstr(getLine(line), "#end") && depth >= 1) --depth;
    }
  }
  // Margin: line numbers, message marks, the run-time error line; extra rows.
  int inserted = 0, messageRows = 0;
  for (int k = 0; k < rowCount; ++k) inserted += rows[k].kind != 1, messageRows += rows[k].kind == 0 || rows[k].kind == 2;
  extraRows = inserted + messageRows;
  editorFont.LenStringW("0");
  const float p = 0.5f + 0.5f * sinf(pulseTimer * 0.12566371f);
  for (int k = 0; k < rowCount; ++k) {
    const float y = k * m.R;
    const EditRow& row = rows[k];
    if (row.kind == 1) {
      char number[16];
      snprintf(number, sizeof number, "%d", row.line);
      float w = 0;
      for (const char* q = number; *q; ++q) w += (editorFont.cellWidth + 1) * m.gs;
      editorFont.AffStringW2(marginWidth - 2 - w, y, number, 0, 1, 0, m.gs);
      if (row.line == SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS - 1)
        Box(api, (float)marginWidth, y, width - marginWidth - B, m.R, 1, 0, 0, p);
    } else if (row.kind == 0 || row.kind == 2) {
      Box(api, 0, y, (float)marginWidth, m.R, 1, 0, 0, p);
      editorFont.AffStringW2(2, y, "ERROR", 1, 0, 0, m.gs);
    }
  }

  // Text rows.
  // The margin's quads belong to the whole-frame viewport: draw them before it changes.
  api->Flush();
  api->SetViewport(marginWidth, 0, (int)(width - B), (int)(height - 25));
  int selected = selection();
  const float x0 = marginWidth - scrollX + 8;
  char line[EDIT_LINE_SIZE];
  unsigned char classes[EDIT_LINE_SIZE], called[EDIT_LINE_SIZE];
  beginColouring();
  for (int k = 0; k < rowCount && k < EDIT_HIT_ROWS; ++k) {
    const float y = k * m.R;
    const EditRow& row = rows[k];
    hitCount[k] = 0;
    hitEnd[k] = 0;
    if (row.kind == 0 || row.kind == 2) {
      float w = lineCount >= visibleLines ? width - B - 2 : width - 2;
      Box(api, 0, y, row.kind == 0 ? width : w, m.R, 1, 0, 0, 0.3f);
      float x = marginWidth + B;
      for (const char* q = row.message->text; *q; ++q)
        x += *q == ' ' ? m.Wwidth * 0.375f * m.gs : editorFont.AffCaractere1(x, y, *q, 1, 0.1f, 0.1f, m.gs) + editorFont.espacement * m.gs;
      continue;
    }
    if (row.kind == 3 || row.kind == 4) {
      const CompletionEntry& c = *row.entry;
      if (y + m.yOff < completionTop) completionTop = (int)(y + m.yOff);
      if (y + m.yOff + m.R > completionBottom) completionBottom = (int)(y + m.yOff + m.R);
      const bool under = my - m.yOff >= y && my - m.yOff < y + m.R;
      float w = lineCount >= visibleLines ? width - B - 2 : width - 2;
      float r = 0, g = 1, b = 1;
      if (row.kind == 4) r = 1, g = 0.85f, b = 0.1f;
      else if (c.kind == 1) r = 1, g = 0.5f, b = 1;
      else if (c.kind == 2) r = 0, g = 0.7f, b = 0;
      Box(api, 0, y, w, m.R, r, g, b, under ? 0.5f : 0.3f);
      const char* s = row.kind == 4 ? c.description : c.signature;
      float len = 0;
      for (const char* q = s; *q; ++q)
        len += *q == ' ' ? m.Wwidth * 0.375f * m.gs : (editorFont.glyphs[editorFont.charMap[(unsigned char)*q]].width + editorFont.espacement) * m.gs;
      float x = (lineCount >= visibleLines ? width - 2 * B : width - B) - len;
      for (const char* q = s; *q; ++q)
        x += *q == ' ' ? m.Wwidth * 0.375f * m.gs
                       : editorFont.AffCaractere1(x, y, *q, row.kind == 4 ? 1 : 0.1f, row.kind == 4 ? 0.85f : 1,
                                                  row.kind == 4 ? 0.1f : 1, m.gs) + editorFont.espacement * m.gs;
      if (under && (Bouton[0] || Bouton[1])) {
        char word[1024];
        if (completionWord(word, sizeof word) && strcmp(c.name, word) != 0) {
          chosenWordLength = (int)strlen(word);
          snprintf(chosenName, sizeof chosenName, "%s", c.name);
          Bouton[0] = Bouton[1] = 0;
        }
        completionFirst = 0;
      }
      continue;
    }
    // A text line.
    const int ln = row.line;
    strcpy(line, getLine(ln));
    const int len = (int)strlen(line);
    colourLine(line, classes, called);
    const int lineOffset = (int)(lineStart[ln] - text);
    const char* sectionAt = strstr(line, "#section");
    int titleStart = sectionAt ? (int)(sectionAt - line) + 8 : len;
    float titleX = (width - B) - 30 - (len - titleStart) * m.cw;
    bool dq = false, sq = false, lineComment = false, block = lineInComment[ln] != 0, hash = false, dollar = false,
         afterClass = false;
    int escape = 0;
    int cell = 0;
    float cursorX = x0;
    lastFunctionName[0] = 0;
    for (int i = 0; i < len; ++i) {
      const unsigned char ch = (unsigned char)line[i];
      const float x = i >= titleStart ? titleX + (i - titleStart) * m.cw : x0 + cell * m.cw;
      if (k < EDIT_HIT_ROWS && i < EDIT_HIT_COLUMNS) hitX[k][i] = x, hitCount[k] = i + 1;
      if (ln == cursorLine && i == cursorColumn) cursorX = x;
      int cls;
      const bool quoted = dq || sq;
      if (!quoted && !lineComment && !block && !hash) {
        if (ch == '/' && line[i + 1] == '/') lineComment = true;
        else if (ch == '/' && line[i + 1] == '*') block = true;
        else if (ch == '#') {
          hash = true;
          if (!strncmp(line + i, "#class", 6)) afterClass = true;
        }
      }
      if (afterClass) {
        cls = 12;
      } else if (lineComment || block || hash) {
        cls = 6;
        if (block && ch == '/' && i > 1 && line[i - 1] == '*') block = false;
      } else if (ch == '$' && !quoted) {
        dollar = !dollar;
        cls = 12;
      } else if (dollar) {
        cls = 12;
      } else if (quoted || ch == '"' || (ch == '\'' && !dq)) {
        cls = 9;
        if (escape > 0) {
          cls = 13;
          escape = 0;
        } else if (quoted && ch == '\\' && (line[i + 1] == 'n' || line[i + 1] == 't')) {
          cls = 13;
          escape = 1;
        }
        if (ch == '"' && !sq && (i == 0 || line[i - 1] != '\\')) dq = !dq;
        else if (ch == '\'' && !dq && (i == 0 || line[i - 1] != '\\')) sq = !sq;
      } else {
        cls = classes[i];
        if ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
          // A word naming a function of a scene; lastFunctionName takes it at its first character.
          if (called[i]) {
            cls = 14;
            if (!lastFunctionName[0] || i == 0 || !(isalnum((unsigned char)line[i - 1]) || line[i - 1] == '_'))
              snprintf(lastFunctionName, sizeof lastFunctionName, "%s", wordstr2b(line, i));
          }
        } else {
          lastFunctionName[0] = 0;
        }
      }
      const bool isSelected = selected && lineOffset + i >= selStartOffset && lineOffset + i < selEndOffset;
      float advance = m.cw;
      if (ch == '\t') {
        int next = (cell / 3 + 1) * 3;
        advance = (next - cell) * m.cw;
        cell = next;
      } else {
        ++cell;
        if (ch != ' ') {
          const float* c = i >= titleStart ? CLASS_COLOURS[0] : CLASS_COLOURS[cls];
          // The text is Latin-1 like the font's glyphs: each byte is its own glyph.
          const int gw = editorFont.glyphs[editorFont.charMap[ch]].width;
          const float gx = x + (m.C - gw) * m.S * 0.25f;
          if (cls == 6 || cls == 9 || cls == 10 || cls == 12)
            editorFont.AffCaractere1i(gx, y, (char)ch, c[0], c[1], c[2], m.gs);
          else
            editorFont.AffCaractere1(gx, y, (char)ch, c[0], c[1], c[2], m.gs);
        }
      }
      if (isSelected) Box(api, x, y, advance, m.R, 1, 0, 1, 0.5f);
    }
    const float endX = len > 0 ? (len - 1 < EDIT_HIT_COLUMNS && hitCount[k] == len ? hitX[k][len - 1] : x0 + (cell - 1) * m.cw) + m.cw : x0;
    if (ln == cursorLine && cursorColumn >= len) cursorX = endX;
    if (selected && ln > 0 && lineOffset + len >= selStartOffset && lineOffset + len < selEndOffset)
      Box(api, endX, y, m.cw, m.R, 1, 0, 1, 0.5f);  // the selected newline
    hitEnd[k] = endX + m.C > 26.25f * m.Wwidth ? endX + m.C : 26.25f * m.Wwidth;
    if (ln == cursorLine && blinkTimer < 25)
      editorFont.AffCaractere1(cursorX, y, insertMode ? (char)124 : (char)127, 1, 1, 1, m.gs);
    // Double-click pick on the row under the mouse.
    if (doubleClicked && my - m.yOff >= y && my - m.yOff < y + m.R && mx >= marginWidth && mx < width && ln == cursorLine) {
      int s, e;
      char* w = wordstrXpos(line, 0, cursorColumn + 1, &s, &e);
      if (w && s >= 0 && e >= 0) {
        while (e < len && (isalnum((unsigned char)line[e]) || line[e] == '_')) ++e;
        selStartLine = selEndLine = ln;
        selStartColumn = s, selEndColumn = e;
        snprintf(pickedWord, sizeof pickedWord, "%.*s", e - s, line + s);
        char after = line[e];
        if (after == '$') contextState = 1;
        else if (after == '(' && Okish(pickedWord)) contextState = 1;
        else if (after == '"' && !strcmp(getExt(pickedWord), "SHD")) contextState = 2;
      }
    }
    (void)escape;
  }
  // Grey completion hint.
  if (!Glimpse()) {
    char word[1024];
    const char* l = getLine(cursorLine);
    if (completionWord(word, sizeof word) && cursorColumn == (int)strlen(l)) {
      char* rest = CompletionFunc(word);
      char* params = CompletionFuncParams(word);
      for (int k = 0; k < rowCount && rest; ++k)
        if (rows[k].kind == 1 && rows[k].line == cursorLine) {
          float x = x0 + (int)strlen(l) * m.cw;
          float saved = editorFont.glyphAlpha;
          editorFont.SetAlpha(0.6f);
          char hint[2100];
          snprintf(hint, sizeof hint, "%s%s", rest + strlen(word), params ? params : "");
          for (const char* q = hint; *q; ++q)
            x += *q == ' ' ? m.Wwidth * 0.375f * m.gs : editorFont.AffCaractere1(x, k * m.R, *q, 0.5f, 0.5f, 0.5f, m.gs) + editorFont.espacement * m.gs;
          editorFont.SetAlpha(saved);
        }
    }
  }
  api->Flush();
  api->SetViewport(0, 0, (int)width, (int)height);
  taken |= keysAfter();

  // Mouse click and drag in the text.
  if (!TabKeys[KeyLeftShift()]) {
    int row = my >= m.yOff ? (int)((my - m.yOff) / m.R) : -1;
    bool hit = false;
    int hitLine = 0, hitColumn = 0;
    if (row >= 0 && row < rowCount && row < EDIT_HIT_ROWS && rows[row].kind == 1 && mx > marginWidth && mx < width - B &&
        scrollDrag < 0) {
      const int ln = rows[row].line;
      int column = -1;
      for (int i = 0; i < hitCount[row]; ++i)
        if (hitX[row][i] <= mx && mx - hitX[row][i] < m.cw) column = i;
      if (column < 0 && lineLength[ln] == 0) column = 0;
      if (column < 0 && mx < hitEnd[row]) column = lineLength[ln];
      if (column >= 0) hit = true, hitLine = ln, hitColumn = column;
    }
    if (hit) {
      taken = 1;
      if (mouseSelecting && Bouton[0]) {
        selEndLine = hitLine, selEndColumn = hitColumn;
        contextState = 0;
      } else if (!mouseSelecting) {
        mouseSelecting = 1;
        if (Bouton[0] && scrollDrag < 0) {
          selStartLine = selEndLine = hitLine;
          selStartColumn = selEndColumn = hitColumn;
          contextState = 0;
          completionFirst = 0;
        }
      }
    }
    if (!Bouton[0] && mouseSelecting) {
      mouseSelecting = 0;
      if (selStartLine == selEndLine && selStartColumn == selEndColumn && selStartColumn >= 0 && selStartLine >= 0 &&
          selStartLine < lineCount) {
        cursorLine = selStartLine;
        cursorColumn = selStartColumn;
        cursorOffset = (int)(lineStart[cursorLine] - text) + cursorColumn;
        selStartLine = selStartColumn = selEndLine = selEndColumn = -1;
        contextState = 0;
        formatText();
      }
    }
  }
  // Section list button and list.
  if (sectionCount > 0) {
    const bool inSquare = mx >= width - B && mx < width && my >= height - B && my < height;
    if (inSquare || sectionListOpen) Box(api, width - B, m.usable - B, B, B, 1, 1, 1, 0.3f);
    if (inSquare && Bouton[0]) {
      Bouton[0] = 0;
      sectionListOpen = !sectionListOpen;
      if (sectionListOpen) {
        savePosition();
        int last = -1;
        for (int i = 0; i < sectionCount; ++i)
          if (sectionLines[i] < cursorLine) last = i;
        sectionListFirst = last - 1 > 0 ? last - 1 : 0;
      }
    }
    if (sectionListOpen) sectionList(width, height, m.S, B, false);
  }
  doubleClicked = 0;
  if (selection()) {
    contextState = contextState == 1 ? -1 : contextState == 2 ? -2 : -666;
    taken = 1;
  } else if (copied) {
    contextState = -555;
  }
  if (findMode) {
    findBar(width, m.S, B);
    taken = 1;
  } else if (!sectionListOpen && !Glimpse() && currentFunction[0]) {
    float saved = editorFont.espace;
    editorFont.espace = 20;
    float w = editorFont.LenStrings(currentFunction, m.S * 0.4f);
    editorFont.AffString2(width + 3 - 40 * m.S - w, m.usable - 24 * m.S, currentFunction, 0.6f, 0.7f, 0.7f, m.S * 0.4f);
    editorFont.espace = saved;
  }
  editorFont.SetAlpha(1);
  if (flashAlpha > 0.01f) {
    api->SetParams(4, 1);
    api->SetParams(4, 5);
    api->SetParams(1, 0);
    api->SetParams(6, 18);
    Box(api, 0, 0, width, height, 0.3f, 0.3f, 0.3f, flashAlpha);
    flashAlpha -= 0.1f;
  } else {
    flashAlpha = 0;
  }
  api->SetParams(6, 0);
  api->SetParams(1, 1);
  api->Flush();
  for (int k = 0; k < rowCount; ++k)
    if (rows[k].kind == 1 && my - m.yOff >= k * m.R && my - m.yOff < (k + 1) * m.R) taken = 1;
  if (my < m.yOff && !pressInside) return 0;
  return (unsigned char)(taken ? 1 : 0);
}

void DrawScriptEditor(float alpha) {
  C3DAPIBASE* api = TextEditor.editorFont.api ? TextEditor.editorFont.api : &Render;
  api->Flush();
  // The interface's own textures while the editor draws; the scene tab's after.
  api->SetTextureContainer(api->ownTextures);
  api->SetLightmapContainer(api->ownLightmaps);
  api->SetQuadDecals(0, (float)(SIZE_FILEBAR_H_TMP + SIZE_FILEBAR_H_BASE));
  float width = RENDERX - (FORCE_DRAW_RIGHT_WINDOW ? saveSIZE_RIGHT_WINDOW : 0);
  float height = (float)(RENDERY - SIZE_TRENDER_Y * TOGGLE_SHOWTEXTURES);
  MAINSEL = TextEditor.draw(width, height, LEVELEDIT_TIME_DT, alpha);
  api->SetQuadDecals(0, 0);
  api->Flush();
  EDIT_HOOKS.SelectSceneContainers();
}
