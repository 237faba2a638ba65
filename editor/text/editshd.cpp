// The shader editor's text model: line table, caret and selection, insertion and
// deletion, undo snapshots, cut, copy and paste.
#include "editor/text/editshd.h"

#include <stdlib.h>
#include <string.h>

#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/edittextfns.h"
#include "editor/toolkit/fonte.h"

EditShd ShaderEditor, DebugEditor;

EditShd::EditShd() {
  text = (char*)calloc(EDITSHD_TEXT_SIZE, 1);
  loadedText = (char*)calloc(EDITSHD_TEXT_SIZE, 1);
  clipText = (char*)calloc(EDITSHD_TEXT_SIZE, 1);
  lineStart = (char**)calloc(EDITSHD_MAX_LINES, sizeof(char*));
  lineLength = (int*)calloc(EDITSHD_MAX_LINES, sizeof(int));
  memset(timelapse, 0, sizeof timelapse);
}

EditShd::~EditShd() {
  clearUndo();
  free(text);
  free(loadedText);
  free(clipText);
  free(lineStart);
  free(lineLength);
}

void EditShd::Init(Fonte* font) {
  textFont = font;
  marginWidth = font ? (int)font->LenString("9999") : 0;
}

void EditShd::zero() {
  selStartLine = selStartColumn = selEndLine = selEndColumn = -1;
  cursorOffset = firstLine = cursorLine = cursorColumn = 0;
}

void EditShd::clearUndo() {
  for (CElement<char*>* e = undoTexts.First; e; e = e->next) free(e->data);
  undoTexts.Free();
  undoOffsets.Free();
}

void EditShd::setText(const char* t) {
  scrollX = 0;
  int n = 0, lines = 0;
  for (const char* p = t ? t : ""; *p && n < EDITSHD_TEXT_SIZE - 1; ++p) {
    if (*p == '\r') continue;
    if (*p == '\n' && ++lines >= EDITSHD_MAX_LINES - 1) break;  // the last line kept ends here
    text[n++] = *p;
  }
  text[n] = 0;
  memcpy(loadedText, text, (size_t)n + 1);
  textLength = n;
  if (undoOffsets.Count() == 0) backupundo();
  cursorLine = cursorColumn = 0;
  formatText();
}

void EditShd::backupundo() {
  char* copy = (char*)malloc((size_t)textLength + 1);
  if (!copy) return;
  memcpy(copy, text, (size_t)textLength + 1);
  undoTexts.Add(copy);
  undoOffsets.Add(cursorOffset);
}

void EditShd::undo() {
  if (undoTexts.Count() == 0 || undoOffsets.Count() == 0) return;
  char* snap = undoTexts.Last->data;
  textLength = (int)strlen(snap);
  memcpy(text, snap, (size_t)textLength + 1);
  cursorOffset = undoOffsets.Last->data;
  if (undoTexts.Count() >= 2) {
    free(snap);
    undoTexts.DelEl(undoTexts.Last);
    undoOffsets.DelEl(undoOffsets.Last);
  }
  formatText();
}

void EditShd::formatText() {
  textLength = (int)strlen(text);
  lineCount = 0;
  int longest = 0;
  for (int pos = 0; pos < textLength && lineCount < EDITSHD_MAX_LINES - 1;) {
    int len = 0;
    while (pos + len < textLength && text[pos + len] != '\n') ++len;
    lineStart[lineCount] = text + pos;
    lineLength[lineCount] = len;
    if (len > longest) longest = len;
    if (cursorOffset >= pos && cursorOffset <= pos + len) {
      cursorLine = lineCount;
      cursorColumn = cursorOffset - pos;
    }
    ++lineCount;
    pos += len + 1;  // a final newline opens no line
  }
  longestLine = longest + 16;
  lineStart[lineCount] = text + (textLength > 0 ? textLength - 1 : 0);
  lineLength[lineCount] = 0;
  if (cursorLine >= firstLine + visibleLines) firstLine = cursorLine - visibleLines + 1;
  if (firstLine < 0) firstLine = 0;
}

int EditShd::selection() {
  if (selStartLine < 0 || selStartColumn < 0 || selEndLine < 0 || selEndColumn < 0) return 0;
  if (selStartLine == selEndLine && selStartColumn == selEndColumn) return 0;
  auto offset = [&](int line, int column) {
    if (line >= lineCount) return textLength;
    int o = (int)(lineStart[line] - text) + column;
    return o > textLength ? textLength : o;
  };
  const bool startFirst = selStartLine < selEndLine || (selStartLine == selEndLine && selStartColumn < selEndColumn);
  selStartOffset = startFirst ? offset(selStartLine, selStartColumn) : offset(selEndLine, selEndColumn);
  selEndOffset = startFirst ? offset(selEndLine, selEndColumn) : offset(selStartLine, selStartColumn);
  return selEndOffset > selStartOffset;
}

char* EditShd::getLine(int line) {
  line_str[0] = 0;
  if (line < 0 || line >= lineCount) return line_str;
  int n = lineLength[line] < EDIT_LINE_SIZE - 1 ? lineLength[line] : EDIT_LINE_SIZE - 1;
  memcpy(line_str, lineStart[line], (size_t)n);
  line_str[n] = 0;
  return line_str;
}

// Room for one more character (a newline also needs a line).
bool EditShd::roomFor(char c) const {
  return textLength < EDITSHD_TEXT_SIZE - 1 && (c != '\n' || lineCount < EDITSHD_MAX_LINES - 2);
}

void EditShd::InsertCar(char c, int mode) {
  if (findMode) {
    int len = (int)strlen(findText);
    if (findCursor < 0) findCursor = 0;
    if (findCursor > len) findCursor = len;
    if (mode == 1) {
      if (len >= (int)sizeof findText - 1) return;
      memmove(findText + findCursor + 1, findText + findCursor, (size_t)(len - findCursor + 1));
      findText[findCursor++] = c;
    } else if (findCursor < len) {
      findText[findCursor] = c;
    } else if (len + 1 < (int)sizeof findText) {
      findText[len] = c, findText[len + 1] = 0;
    }
    return;
  }
  if (cursorOffset < 0) cursorOffset = 0;
  if (cursorOffset > textLength) cursorOffset = textLength;
  if (mode == 1 || mode == -1 || mode == 2 || cursorOffset >= textLength) {
    const char ch = mode == 2 ? '\n' : c;
    if (!roomFor(ch)) return;
    memmove(text + cursorOffset + 1, text + cursorOffset, (size_t)(textLength - cursorOffset + 1));
    text[cursorOffset] = ch;
    ++textLength;
    if (mode == 1 || mode == -1 || mode == 2) ++cursorOffset;  // overwriting at the end appends in place
  } else {
    if (c == '\n' && !roomFor(c)) return;
    text[cursorOffset] = c;
  }
  if (mode >= 0) formatText();
}

void EditShd::DeleteCar(int backwards) {
  if (findMode) {
    int len = (int)strlen(findText);
    if (backwards == 1) {
      if (findCursor > 0 && findCursor <= len) delcar(findText, len, --findCursor);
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
  } else if (backwards == 1) {
    if (cursorOffset > 0) textLength = delcar(text, textLength, --cursorOffset);
  } else if (cursorOffset < textLength) {
    textLength = delcar(text, textLength, cursorOffset);
  }
  text[textLength] = 0;
  formatText();
}

void EditShd::Copy() {
  if (selection()) {
    clipLength = selEndOffset - selStartOffset;
    memcpy(clipText, text + selStartOffset, (size_t)clipLength);
    clipText[clipLength] = 0;
  }
  SetClip(clipText, clipLength);
}

void EditShd::Cut() {
  if (selection()) {
    backupundo();
    clipLength = selEndOffset - selStartOffset;
    memcpy(clipText, text + selStartOffset, (size_t)clipLength);
    clipText[clipLength] = 0;
    DeleteCar(1);
  }
  SetClip(clipText, clipLength);
}

namespace {

// Inserts at the caret as much of the run as the buffer and the line table hold:
// the run is cut before the first character that would open a line past the
// table (lines counted as formatText counts them).
void PasteRun(EditShd* ed, const char* s, int n) {
  char* text = ed->text;
  const int length = ed->textLength;
  int at = ed->cursorOffset < 0 ? 0 : ed->cursorOffset > length ? length : ed->cursorOffset;
  if (n > EDITSHD_TEXT_SIZE - 1 - length) n = EDITSHD_TEXT_SIZE - 1 - length;
  int newlines = 0;
  for (int i = 0; i < length; ++i) newlines += text[i] == '\n';
  const bool tail = at < length;
  int k = 0;
  for (; k < n; ++k) {
    if (s[k] == '\n') ++newlines;
    // A final newline opens no line.
    const bool endsInNewline = tail ? text[length - 1] == '\n' : s[k] == '\n';
    if (1 + newlines - (endsInNewline ? 1 : 0) > EDITSHD_MAX_LINES - 1) break;
  }
  ed->cursorOffset = at;
  if (k <= 0) return;
  memmove(text + at + k, text + at, (size_t)(length - at + 1));
  memcpy(text + at, s, (size_t)k);
  ed->cursorOffset = at + k;
  ed->textLength = length + k;
}

}  // namespace

void EditShd::Paste() {
  backupundo();
  if (selection()) DeleteCar(1);
  int n = GetClip(clipText, EDITSHD_TEXT_SIZE);
  if (n <= 0) return;
  clipLength = n;
  if (findMode) {
    // Into the find field at its caret, which moves past each character.
    for (int i = 0; i < n; ++i) InsertCar(clipText[i], 1);
  } else {
    PasteRun(this, clipText, n);
  }
  formatText();
}

int ed_str_return_ptr_left_char(const char* text, char c) {
  const char* last = strrchr(text, c);
  if (!last || !c) return 0;
  for (long i = (long)(last - text) - 1; i >= 0; --i)
    if (text[i] == ' ' || text[i] == '*' || text[i] == '=') return (int)i + 1;
  return 0;
}
