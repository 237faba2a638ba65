// The script editor's keys: section-list keys, navigation and selection, the
// editing keys and Command shortcuts, compiling, completion insertion, and the
// find bar with its match count and search.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/edittextfns.h"
#include "editor/text/variant.h"
#include "foundation/globals.h"
#include "render/api.h"

namespace {

enum {
  K_TAB = 9, K_RETURN = 13, K_ESCAPE = 27, K_BACKSPACE = 127, K_UP = 256, K_DOWN = 257, K_LEFT = 258, K_RIGHT = 259,
  K_F7 = 266, K_F8 = 267, K_F9 = 268, K_INSERT = 295, K_DELETE = 296, K_HOME = 297, K_END = 299, K_PAGEUP = 300,
  K_PAGEDOWN = 301,
};

bool Glimpse() { return EDIT_VARIANT == EDIT_VARIANT_GLIMPSE; }

// After acting: cursor keys repeat after 14 frames, then every 4.
void RepeatCursor(int key) {
  TabKeys[key] = 0;
  timelapse[key] = timelapse[key] == 0 ? -15 : -5;
}
// Page keys, Return, Backspace, Delete: once the first delay has run out the key
// stays set and acts in every frame while it is held.
void RepeatHeld(int key) {
  if (timelapse[key] == 0) {
    timelapse[key] = -15;
    TabKeys[key] = 0;
  }
}

bool Letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool WordChar(int c) { return isalnum(c) || c == '_'; }
bool Either(int letter) { return TabKeys[letter] || TabKeys[letter - 32]; }
void ClearEither(int letter) { TabKeys[letter] = TabKeys[letter - 32] = 0; }

bool MatchNoCase(const char* text, const char* find, int n) {
  for (int i = 0; i < n; ++i)
    if (tolower((unsigned char)text[i]) != tolower((unsigned char)find[i])) return false;
  return true;
}

}  // namespace

// Section-list keys at the start of the frame.
int Edit::keysBefore(float) {
  int taken = 0;
  if (TabKeys[K_PAGEDOWN]) sectionListFirst = sectionCount, TabKeys[K_PAGEDOWN] = 0, taken = 1;
  if (TabKeys[K_PAGEUP]) sectionListFirst = 0, TabKeys[K_PAGEUP] = 0, taken = 1;
  if (KeyDown) {
    KeyDown = 0;
    taken = 1;
    int c = LastKeyDown & 255;
    if (Letter(c)) {
      for (int i = sectionListFirst + 2; i < sectionCount; ++i) {
        const char* l = sectionLabels[i];
        while (*l && !Letter((unsigned char)*l)) ++l;
        if (*l && tolower((unsigned char)*l) == tolower(c)) {
          sectionListFirst = i - 1;
          break;
        }
      }
    }
  }
  if (sectionListFirst < 0) sectionListFirst = 0;
  return taken;
}

int Edit::keysNavigate() {
  int taken = 0;
  const int shift = KeyLeftShift(), command = KeyLeftCommand(), option = KeyLeftOption();
  // Next message.
  if (messages.Count() && TabKeys[command] && TabKeys[K_DOWN]) {
    int target = firstLine;
    for (CElement<ScriptMessage>* m = messages.First; m; m = m->next)
      if (m->data.number > firstLine) {
        target = m->data.number;
        break;
      }
    if (target == firstLine && SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS - 1 > target) target = SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS - 1;
    cursorLine = firstLine = target;
    cursorColumn = 0;
    TabKeys[K_DOWN] = TabKeys[command] = 0;
    taken = 1;
  }
  const bool navigation = TabKeys[command] || TabKeys[K_TAB] || TabKeys[K_BACKSPACE] || TabKeys[K_DELETE] ||
                          TabKeys[K_UP] || TabKeys[K_DOWN] || TabKeys[K_LEFT] || TabKeys[K_RIGHT] ||
                          TabKeys[K_PAGEUP] || TabKeys[K_PAGEDOWN];
  if (TabKeys[shift] && KeyDown && !navigation) {
    selStartLine = selStartColumn = selEndLine = selEndColumn = -1;
    contextState = 0;
  } else if (TabKeys[shift] && !sectionListOpen) {
    const bool hasSelection = selStartLine >= 0 && selEndLine >= 0 &&
                              (selStartLine != selEndLine || selStartColumn != selEndColumn);
    if (!(hasSelection && !shiftSelecting)) {
      if (!shiftSelecting) {
        selStartLine = cursorLine, selStartColumn = cursorColumn;
        shiftSelecting = 1;
      }
      selEndLine = cursorLine, selEndColumn = cursorColumn;
    }
  } else if (!TabKeys[shift]) {
    shiftSelecting = 0;
    if (!TabKeys[command] && !doubleClicked &&
        (TabKeys[K_RIGHT] || TabKeys[K_LEFT] || TabKeys[K_UP] || TabKeys[K_DOWN] || TabKeys[K_PAGEDOWN] || TabKeys[K_PAGEUP])) {
      selStartLine = selStartColumn = selEndLine = selEndColumn = -1;
      contextState = 0;
    }
  }
  localize();
  if (TabKeys[K_ESCAPE]) {
    TabKeys[K_ESCAPE] = 0;
    taken = 1;
    if (sectionListOpen) sectionListOpen = 0;
    localize();
    if (findMode) findMode = 0;
    else completionHidden = 1;
  }
  const int navKeys[] = {K_HOME, K_END, K_PAGEUP, K_PAGEDOWN, K_UP, K_DOWN, K_LEFT, K_RIGHT};
  if (TabKeys[option] && TabKeys[command]) {
    for (int k : navKeys) TabKeys[k] = 0;
    TabKeys[option] = TabKeys[command] = 0;
    return taken;
  }
  const int findLength = (int)strlen(findText);
  if (TabKeys[command]) {
    if (TabKeys[K_HOME]) {
      TabKeys[K_HOME] = 0, taken = 1;
      if (findMode) findCursor = 0;
      else cursorOffset = firstLine = 0, formatText();
    }
    if (TabKeys[K_END]) {
      TabKeys[K_END] = 0, taken = 1;
      if (findMode) {
        findCursor = findLength;
      } else {
        firstLine = lineCount - visibleLines > 0 ? lineCount - visibleLines : 0;
        cursorOffset = textLength;
        formatText();
      }
    }
    if (TabKeys[K_LEFT]) {
      TabKeys[K_LEFT] = 0, taken = 1;
      if (findMode) findCursor = 0;
      else cursorOffset = (int)(lineStart[cursorLine] - text), scrollX = 0, formatText();
    }
    if (TabKeys[K_RIGHT]) {
      TabKeys[K_RIGHT] = 0, taken = 1;
      if (findMode) findCursor = findLength;
      else cursorOffset = (int)(lineStart[cursorLine] - text) + lineLength[cursorLine], formatText();
    }
    if (TabKeys[K_UP]) TabKeys[K_UP] = 0, taken = 1, moveVertical(-1);
    if (TabKeys[K_DOWN]) TabKeys[K_DOWN] = 0, taken = 1, moveVertical(1);
    if (TabKeys[K_PAGEUP]) TabKeys[K_PAGEUP] = 0, taken = 1, loadPosition(1);
    if (TabKeys[K_PAGEDOWN]) TabKeys[K_PAGEDOWN] = 0, taken = 1, loadPosition(-1);
    return taken;
  }
  if (TabKeys[K_HOME]) {
    TabKeys[K_HOME] = 0, taken = 1;
    if (findMode) findCursor = 0;
    else cursorOffset = (int)(lineStart[cursorLine] - text), scrollX = 0, formatText();
  }
  if (TabKeys[K_END]) {
    TabKeys[K_END] = 0, taken = 1;
    if (findMode) findCursor = findLength;
    else cursorOffset = (int)(lineStart[cursorLine] - text) + lineLength[cursorLine], formatText();
  }
  if (TabKeys[K_RIGHT]) {
    taken = 1;
    if (findMode) {
      if (findCursor < findLength) ++findCursor;
    } else if (cursorOffset < textLength) {
      ++cursorOffset;
      formatText();
    }
    RepeatCursor(K_RIGHT);
  }
  if (TabKeys[K_LEFT]) {
    taken = 1;
    if (findMode) {
      if (findCursor > 0) --findCursor;
    } else if (cursorOffset > 0) {
      --cursorOffset;
      formatText();
    }
    RepeatCursor(K_LEFT);
  }
  if (TabKeys[K_UP]) {
    taken = 1;
    if (!findMode) moveVertical(-1);
    RepeatCursor(K_UP);
  }
  if (TabKeys[K_DOWN]) {
    taken = 1;
    if (!findMode) moveVertical(1);
    RepeatCursor(K_DOWN);
  }
  if (TabKeys[K_PAGEUP]) {
    taken = 1;
    if (!findMode)
      for (int k = 0; k < 16; ++k) moveVertical(-1);
    RepeatHeld(K_PAGEUP);
  }
  if (TabKeys[K_PAGEDOWN]) {
    taken = 1;
    if (!findMode) {
      for (int k = 0; k < 16; ++k) moveVertical(1);
      if (firstLine > lineCount - visibleLines) firstLine = lineCount - visibleLines > 0 ? lineCount - visibleLines : 0;
      formatText();
    }
    RepeatHeld(K_PAGEDOWN);
  }
  return taken;
}

int Edit::keysAfter() {
  int taken = 0;
  const int shift = KeyLeftShift(), command = KeyLeftCommand();
  if (TabKeys[K_INSERT]) TabKeys[K_INSERT] = 0, insertMode = !insertMode, taken = 1;
  if (TabKeys[K_TAB]) {
    TabKeys[K_TAB] = 0;
    KeyDown = 0;
    taken = 1;
    backupundo();
    if (!(selEndLine > selStartLine || (selEndLine == selStartLine && selEndColumn >= selStartColumn))) {
      int l = selStartLine, c = selStartColumn;
      selStartLine = selEndLine, selStartColumn = selEndColumn;
      selEndLine = l, selEndColumn = c;
    }
    if (!selection() || selStartLine < 0) {
      if (findMode) {
        const char t = '\t';
        insertRun(&t, 1, true);
      } else {
        InsertCar('\t', 1);
      }
    } else {
      int first = selStartLine, last = selEndColumn == 0 ? selEndLine - 1 : selEndLine;
      if (last >= lineCount) last = lineCount - 1;
      const bool remove = TabKeys[shift] != 0;
      for (int l = first; l <= last; ++l) {
        formatText();
        int at = (int)(lineStart[l] - text);
        if (remove) {
          if (text[at] == '\t') textLength = delcar(text, textLength, at);
        } else {
          cursorOffset = at;
          insertAt('\t');
        }
      }
      if (selEndLine >= selStartLine) {
        if (!remove && selEndColumn >= 1) ++selEndColumn;
        if (remove && selEndColumn >= 1) --selEndColumn;
      } else {
        selStartColumn += remove ? -1 : 1;
      }
      formatText();
      int endLine = last < lineCount ? last : lineCount - 1;
      cursorOffset = endLine >= 0 ? (int)(lineStart[endLine] - text) + lineLength[endLine] : 0;
      formatText();
    }
  }
  auto compile = [&](bool debug) {
    rebuildFunctions = 1;
    taken = 1;
    if (ANIM == 1) {
      EDIT_HOOKS.POK_INFO("You can not compile the script while playing animation.");
      return;
    }
    if (debug) {
      if (!SCRIPT_PROG_USE_BYTECODE) EDIT_HOOKS.ClearSecondaryScenes();
      SCRIPT_PROG_USE_BYTECODE = 1;
      SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG = 1;
    } else {
      SCRIPT_PROG_USE_BYTECODE = 0;
    }
    EDIT_HOOKS.ClearDebugBeforeCompile();
    if (onCompile) onCompile();
  };
  if (!Glimpse() && TabKeys[K_F7]) {
    TabKeys[K_F7] = 0;
    SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG = 0;
    compile(false);
  }
  if (TabKeys[K_F9]) {
    TabKeys[K_F9] = 0;
    messages.Free();
    contextHelp = !contextHelp;
    taken = 1;
  }
  if (!Glimpse() && TabKeys[K_F8]) {
    TabKeys[K_F8] = 0;
    compile(true);
  }
  if (!TabKeys[command]) {
    if (TabKeys[K_RETURN]) {
      taken = 1;
      KeyDown = 0;
      if (findMode) {
        cursorOffset += (int)strlen(findText);
        if (cursorOffset > textLength) cursorOffset = textLength;
      } else {
        backupundo();
        completionHidden = 0;
        InsertCar('\n', 2);
      }
      RepeatHeld(K_RETURN);
    }
    if (TabKeys[K_BACKSPACE]) {
      taken = 1;
      KeyDown = 0;
      if (!findMode) backupundo();
      DeleteCar(1);
      selStartLine = selStartColumn = selEndLine = selEndColumn = -1;
      contextState = 0;
      RepeatHeld(K_BACKSPACE);
    }
    if (TabKeys[K_DELETE]) {
      taken = 1;
      if (findMode) {
        if (findCursor < (int)strlen(findText)) DeleteCar(0);
      } else if (cursorOffset < textLength || selection()) {
        backupundo();
        DeleteCar(0);
      }
      selStartLine = selStartColumn = selEndLine = selEndColumn = -1;
      contextState = 0;
      RepeatHeld(K_DELETE);
    }
    if (KeyDown) {
      KeyDown = 0;
      taken = 1;
      // The shell hands Latin-1, the text's own encoding: the byte goes in as it is.
      int c = LastKeyDown & 255;
      if (c >= 32 || c == '\t') {
        if (!findMode && (c == ' ' || undoOffsets[undoSlot()].Count() == 0)) backupundo();
        if (insertMode) {
          completionHidden = 0;
          InsertCar(c, 1);
        } else {
          completionHidden = 0;
          InsertCar(c, 0);
        }
        completionFirst = 0;
      }
    }
  } else {
    if (Either('f')) {
      ClearEither('f');
      KeyDown = 0;
      taken = 1;
      savePosition();
      if (findMode) {
        findMode = 0;
      } else {
        const char* l = getLine(cursorLine);
        int len = (int)strlen(l);
        if (cursorColumn < len && WordChar((unsigned char)l[cursorColumn])) {
          int s = cursorColumn, e = cursorColumn;
          while (s > 0 && WordChar((unsigned char)l[s - 1])) --s;
          while (e < len && WordChar((unsigned char)l[e])) ++e;
          if (e - s >= 2) {
            int n = e - s < EDIT_FIND_SIZE - 1 ? e - s : EDIT_FIND_SIZE - 1;
            memcpy(findText, l + s, (size_t)n);
            findText[n] = 0;
            findCursor = n;
          }
        }
        findMode = 1;
      }
    }
    if (Either('c')) ClearEither('c'), KeyDown = 0, taken = 1, Copy();
    if (Either('x')) ClearEither('x'), KeyDown = 0, taken = 1, Cut();
    if (Either('v')) ClearEither('v'), KeyDown = 0, taken = 1, Paste();
    if (Either('z')) {
      ClearEither('z'), KeyDown = 0, taken = 1;
      undo();
      formatText();
    }
    if (Either('a')) {
      ClearEither('a'), KeyDown = 0, taken = 1;
      selStartLine = selStartColumn = 0;
      selEndLine = lineCount - 1;
      selEndColumn = lineLength[lineCount - 1];
    }
    KeyDown = 0;
  }
  if (chosenWordLength >= 0) {
    taken = 1;
    backupundo();
    while (cursorOffset < textLength && isalnum((unsigned char)text[cursorOffset])) ++cursorOffset;
    formatText();
    for (int k = 0; k < chosenWordLength; ++k) DeleteCar(1);
    for (const char* q = chosenName; *q; ++q) InsertCar((unsigned char)*q, insertMode ? 1 : 0);
    if (!insertMode) {
      cursorOffset += (int)strlen(chosenName);
      if (cursorOffset > textLength) cursorOffset = textLength;
      formatText();
    }
    chosenWordLength = -1;
  }
  return taken;
}

void Edit::findBar(float width, float S, float B) {
  C3DAPIBASE* api = editorFont.api ? editorFont.api : &Render;
  const float M = (float)marginWidth, gs = S * 0.5f;
  const float Wwidth = editorFont.LenString("W");
  const float left = M + 0.4f * (width - M);
  const bool glimpse = Glimpse();
  EditBox(api, left, 0, 0.6f * (width - M) - B, S * 25, 0, glimpse ? 0 : 0.4f, 0.5f, glimpse ? 1 : 0.5f);
  const char* label = glimpse ? "FIND" : "FIND>";
  const float labelW = (float)(int)editorFont.LenStrings(label, gs);
  EditBox(api, left - (B * S + labelW), 0, B * S + labelW, S * 25, glimpse ? 0 : 0.1f, 0.5f, glimpse ? 0.7f : 0.6f, 1);
  if (glimpse)
    editorFont.AffString2(left - 12 * S + 3 - labelW, -2, label, 0, 0, 0.6f, gs);
  else
    editorFont.AffString2(left - 12 * S + 3 - labelW, -2, label, 0.2f, 0.84f, 1, gs);
  float x = left + 5 * S;
  float caretX = x;
  const int len = (int)strlen(findText);
  for (int i = 0; i < len; ++i) {
    if (i == findCursor) caretX = x;
    float adv = findText[i] == ' ' ? Wwidth * 0.375f * gs
                                   : (editorFont.glyphs[editorFont.charMap[(unsigned char)findText[i]]].width + editorFont.espacement) * gs;
    if (x + adv > width - M) break;
    if (findText[i] != ' ') editorFont.AffCaractere1(x, -1, findText[i], 0, 1, 1, gs);
    x += adv;
  }
  if (findCursor >= len) caretX = x;
  if (blinkTimer < 25) editorFont.AffCaractere1(caretX, -1, (char)124, 0, 1, 1, gs);
  if (len >= 2) {
    char* rest = CompletionFunc(findText);
    if (rest) {
      char* params = CompletionFuncParams(findText);
      float saved = editorFont.glyphAlpha;
      editorFont.SetAlpha(0.4f);
      char hint[2100];
      snprintf(hint, sizeof hint, "%s%s", rest + len, params ? params : "");
      editorFont.AffString2(x, -1, hint, 0, 1, 1, gs);
      editorFont.SetAlpha(saved);
    }
  }
  if (!len) return;
  if (!glimpse) {
    if (strcmp(findText, lastFind) != 0) {
      findCount = 0;
      for (int i = 0; i + len <= textLength; ++i)
        if (MatchNoCase(text + i, findText, len)) ++findCount;
      snprintf(lastFind, sizeof lastFind, "%s", findText);
    }
    char count[32];
    snprintf(count, sizeof count, "x%u", findCount);
    float w = editorFont.LenStrings(count, S * 0.25f);
    editorFont.AffString2(width - 10 * S - w, 0, count, 0, 1, 1, S * 0.25f);
  }
  int from = cursorOffset - len > 0 ? cursorOffset - len : 0;
  int found = -1;
  for (int i = from; i + len <= textLength && found < 0; ++i)
    if (MatchNoCase(text + i, findText, len)) found = i;
  bool wrapped = false;
  if (found < 0) {
    for (int i = 0; i < cursorOffset + len && i + len <= textLength && found < 0; ++i)
      if (MatchNoCase(text + i, findText, len)) found = i;
    wrapped = true;
  }
  if (found < 0) return;
  cursorOffset = found;
  formatText();
  firstLine = wrapped ? cursorLine : (cursorLine - 2 > 0 ? cursorLine - 2 : 0);
  selStartLine = selEndLine = cursorLine;
  selStartColumn = cursorColumn;
  selEndColumn = cursorColumn + len;
  cursorOffset = found + len;
  formatText();
}
