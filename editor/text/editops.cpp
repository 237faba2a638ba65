// Script editor editing operations: insertion and deletion, the undo history,
// the ring of saved positions, cut, copy and the three forms of paste.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "editor/text/edit.h"
#include "editor/text/edittextfns.h"
#include "editor/text/variant.h"

void Edit::insertRun(const char* s, int n, bool toFind) {
  if (n <= 0) return;
  if (toFind) {  // into the find text at its caret, which moves past it
    int len = (int)strlen(findText);
    if (findCursor < 0) findCursor = 0;
    if (findCursor > len) findCursor = len;
    if (n > EDIT_FIND_SIZE - 1 - len) n = EDIT_FIND_SIZE - 1 - len;
    if (n <= 0) return;
    memmove(findText + findCursor + n, findText + findCursor, (size_t)(len - findCursor + 1));
    memcpy(findText + findCursor, s, (size_t)n);
    findCursor += n;
    return;
  }
  if (cursorOffset < 0) cursorOffset = 0;
  if (cursorOffset > textLength) cursorOffset = textLength;
  if (n > EDIT_TEXT_SIZE - 1 - textLength) n = EDIT_TEXT_SIZE - 1 - textLength;
  // Room in the line table: the text keeps at most its capacity less one line.
  int room = lineCapacity() - 1 - (lineCount > 0 ? lineCount : 1);
  int k = 0;
  for (; k < n; ++k)
    if (s[k] == '\n' && room-- <= 0) break;
  n = k;
  if (n <= 0) return;
  memmove(text + cursorOffset + n, text + cursorOffset, (size_t)(textLength - cursorOffset + 1));
  memcpy(text + cursorOffset, s, (size_t)n);
  cursorOffset += n;
  textLength += n;
}

void Edit::insertAt(int c) {
  char ch = (char)c;
  insertRun(&ch, 1, false);
}

void Edit::InsertCar(int c, int mode) {
  if (findMode) {
    int len = (int)strlen(findText);
    if (findCursor < 0) findCursor = 0;
    if (findCursor > len) findCursor = len;
    if (mode == 1) {
      char ch = (char)c;
      insertRun(&ch, 1, true);
    } else if (findCursor == len && len + 1 < EDIT_FIND_SIZE) {
      findText[len] = (char)c;  // overwriting at the end appends
      findText[len + 1] = 0;
    } else if (findCursor < len) {
      findText[findCursor] = (char)c;
    }
    return;
  }
  if (cursorOffset < 0) cursorOffset = 0;
  if (mode == 1 || mode == -1) {
    insertAt(c);
  } else if (mode == 2) {
    insertAt('\n');
  } else if (cursorOffset < textLength && c != '\n' && text[cursorOffset] != '\n') {
    text[cursorOffset] = (char)c;
  } else if (cursorOffset >= textLength) {
    insertAt(c);  // overwriting at the end of the text appends
    --cursorOffset;
  } else {
    text[cursorOffset] = (char)c;
  }
  if (mode >= 0) formatText();
}

int Edit::selection() {
  if (selStartLine < 0 || selStartColumn < 0 || selEndLine < 0 || selEndColumn < 0) return 0;
  if (selStartLine == selEndLine && selStartColumn == selEndColumn) return 0;
  auto offset = [&](int line, int column) {
    if (line >= lineCount) return textLength;
    int o = (int)(lineStart[line] - text) + column;
    return o > textLength ? textLength : o;
  };
  int a = offset(selStartLine, selStartColumn), b = offset(selEndLine, selEndColumn);
  selStartOffset = a < b ? a : b;
  selEndOffset = a < b ? b : a;
  return 1;
}

void Edit::DeleteCar(int mode) {
  if (findMode) {
    int len = (int)strlen(findText);
    if (mode == 1) {
      if (findCursor > 0 && findCursor <= len) --findCursor, delcar(findText, len, findCursor);
    } else if (findCursor >= 0 && findCursor < len) {
      delcar(findText, len, findCursor);
    }
    return;
  }
  if (cursorOffset < 0) cursorOffset = 0;
  if (cursorOffset > textLength) cursorOffset = textLength;
  if (selection()) {
    memmove(text + selStartOffset, text + selEndOffset, (size_t)(textLength - selEndOffset + 1));
    textLength -= selEndOffset - selStartOffset;
    cursorOffset = selStartOffset;
    selStartLine = selStartColumn = selEndLine = selEndColumn = -1;
    contextState = 0;
    formatText();
    return;
  }
  if (mode == 1) {
    if (cursorOffset > 0) textLength = delcar(text, textLength, --cursorOffset);
  } else if (mode == 0 && cursorOffset < textLength) {
    textLength = delcar(text, textLength, cursorOffset);
  }
  text[textLength] = 0;
  contextState = 0;
  formatText();
}

void Edit::backupundo() {
  char* copy = (char*)malloc((size_t)textLength + 1);
  if (!copy) return;
  memcpy(copy, text, (size_t)textLength + 1);
  undoTexts[undoSlot()].Add(copy);
  undoOffsets[undoSlot()].Add(cursorOffset);
}

void Edit::undo() {
  const int s = undoSlot();
  if (undoOffsets[s].Count() == 0 || undoTexts[s].Count() == 0) return;
  char* snap = undoTexts[s].Last->data;
  int len = (int)strlen(snap);
  memcpy(text, snap, (size_t)len + 1);
  textLength = len;
  cursorOffset = undoOffsets[s].Last->data;
  if (undoOffsets[s].Count() >= 2) {
    free(snap);
    undoTexts[s].DelEl(undoTexts[s].Last);
    undoOffsets[s].DelEl(undoOffsets[s].Last);
  }
}

void Edit::savePosition() {
  if (positionIndex == 0) {
    memmove(positionRing[1], positionRing[0], sizeof(positionRing[0]) * (EDIT_RING - 1));
  } else if (positionIndex > 0 && positionIndex < EDIT_RING - 1) {
    memmove(positionRing[0], positionRing[positionIndex], sizeof(positionRing[0]) * (EDIT_RING - positionIndex));
  }
  positionRing[0][0] = cursorOffset;
  positionRing[0][1] = firstLine;
  positionRing[0][2] = cursorColumn;
  positionRing[0][3] = cursorLine;
  positionIndex = 0;
}

void Edit::loadPosition(int direction) {
  int entry;
  if (direction == 1) {
    if (positionIndex == 0) savePosition();
    entry = positionIndex + 1;
    if (entry >= EDIT_RING) return;
    positionIndex += 2;
    if (positionIndex > EDIT_RING - 1) positionIndex = EDIT_RING - 1;
  } else {
    if (positionIndex <= 0) return;
    entry = --positionIndex;
  }
  cursorOffset = positionRing[entry][0];
  firstLine = positionRing[entry][1];
  cursorColumn = positionRing[entry][2];
  cursorLine = positionRing[entry][3];
  if (cursorOffset > textLength) cursorOffset = textLength;
  if (cursorOffset < 0) cursorOffset = 0;
}

void Edit::Cut() {
  if (selection()) {
    backupundo();
    clipLength = selEndOffset - selStartOffset;
    memcpy(clipText, text + selStartOffset, (size_t)clipLength);
    clipText[clipLength] = 0;
    DeleteCar(1);
    formatText();
  }
  SetClip(clipText, clipLength);
  copied = 1;
}

void Edit::Copy() {
  if (selection()) {
    clipLength = selEndOffset - selStartOffset;
    memcpy(clipText, text + selStartOffset, (size_t)clipLength);
    clipText[clipLength] = 0;
  }
  SetClip(clipText, clipLength);
  copied = 1;
}

// Step 1 of every paste: the selection goes with an undo step, or a step is taken.
static void PasteStart(Edit* e) {
  e->backupundo();
  if (e->selection()) e->DeleteCar(1);
}

void Edit::pasteText(const char* s, int n) {
  insertRun(s, n, findMode != 0);
  formatText();
}

void Edit::Paste() {
  PasteStart(this);
  int n = GetClip(clipText, EDIT_TEXT_SIZE);
  if (n <= 0) return;
  clipLength = n;
  pasteText(clipText, n);
}

void Edit::Paste(const char* t) {
  PasteStart(this);
  if (!t || !t[0]) return;
  clipLength = (int)strlen(t);
  pasteText(t, clipLength);
}

void Edit::Paste(const char* const* parts) { Paste(parts, nullptr); }

namespace {
// Offset of the "}" closing the first "{" after the first occurrence of the
// marker, or -1.
int ClosingBrace(const char* text, int length, const char* marker) {
  const char* m = strstr(text, marker);
  if (!m) return -1;
  return offsetaccolade(text, (int)(m - text), length);
}
}  // namespace

void Edit::Paste(const char* const* parts, const char* name) {
  PasteStart(this);
  if (!parts) return;
  auto present = [&](int k) { return parts[k] && parts[k][0]; };
  auto put = [&](int at, const char* a, const char* b, const char* c) {
    if (at < 0) return;
    cursorOffset = at > textLength ? textLength : at;
    const bool toFind = findMode != 0;
    for (const char* s : {a, b, c})
      if (s) insertRun(s, (int)strlen(s), toFind);
    formatText();
  };
  char header[1200];
  if (present(0)) {
    if (name) {
      snprintf(header, sizeof header, "\n#section %s\n", name);
      put(cursorOffset, header, parts[0], "#end\n");
    } else {
      put(cursorOffset, parts[0], nullptr, nullptr);
    }
  }
  static const char* const MARKERS[3] = {"OPEN()", "LOOP()", "CLOSE()"};
  for (int k = 1; k <= 3; ++k)
    if (present(k)) put(ClosingBrace(text, textLength, MARKERS[k - 1]), parts[k], nullptr, nullptr);
  if (present(4)) {
    int close = ClosingBrace(text, textLength, "OPEN()");
    if (close >= 0) {
      if (name) {
        snprintf(header, sizeof header, "\n#section %s FUNCS\n\n", name);
        put(close + 2, header, parts[4], "#end\n");
      } else {
        put(close + 2, "\n", parts[4], nullptr);
      }
    }
  }
  if (present(5)) {
    const char* open = strstr(text, "OPEN()");
    int at = -1;
    for (int i = open ? (int)(open - text) - 4 : -1; i >= 0; --i)
      if (strncmp(text + i, "void", 4) == 0) {
        at = i > 0 ? i - 1 : 0;
        break;
      }
    if (at >= 0) {
      if (name) {
        snprintf(header, sizeof header, present(0) ? "\n#section %s INIT\n" : "\n#section %s\n", name);
        put(at, header, parts[5], "#end\n");
      } else {
        put(at, parts[5], nullptr, nullptr);
      }
    }
  }
}
