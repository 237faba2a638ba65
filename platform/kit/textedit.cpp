// Editing in text fields and text views: typed keys, the caret and selection,
// cut, copy and paste.
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strlen(), memmove()

#include <algorithm>  // Required for: std::min()
#include <string>

#include "platform/kit/app.h"
#include "platform/kit/controls.h"

namespace kit {

namespace {

// Removes the selection, or the byte before (forward: after) the caret.
void Erase(TextField* f, bool forward) {
  const int length = (int)strlen(f->value);
  int start = f->SelectionStart(), end = f->SelectionEnd();
  if (end > length) start = end = length;
  if (start == end) {
    if (forward && end < length)
      end++;
    else if (!forward && start > 0)
      start--;
  }
  memmove(f->value + start, f->value + end, (size_t)(length - end + 1));
  f->caret = f->anchor = start;
}

}  // namespace

bool TextField::Perform(StandardAction what) {
  const int start = SelectionStart(), end = SelectionEnd();
  switch (what) {
    case ACTION_SELECT_ALL:
      if (!selectable && !editable) return false;
      SelectAll();
      return true;
    case ACTION_COPY:
    case ACTION_CUT: {
      if (start == end || (!selectable && !editable)) return false;
      if (what == ACTION_CUT && !editable) return false;
      char text[sizeof value];
      memcpy(text, value + start, (size_t)(end - start));
      text[end - start] = 0;
      SetClipboardLatin1(text);
      if (what == ACTION_CUT) Erase(this, false);
      return true;
    }
    case ACTION_PASTE: {
      if (!editable) return false;
      char* text = ClipboardLatin1();
      if (!text) return false;
      // One line: line breaks become spaces.
      for (char* p = text; *p; p++)
        if (*p == '\n' || *p == '\r' || *p == '\t') *p = ' ';
      InsertText(text);
      free(text);
      return true;
    }
  }
  return false;
}

bool TextField::KeyDown(const Event& e) {
  if (e.type != EVENT_KEY_DOWN || !enabled) return false;
  if (e.modifierFlags & (MOD_COMMAND | MOD_CONTROL)) return false;  // chords are actions
  const bool extend = (e.modifierFlags & MOD_SHIFT) != 0;
  const int length = (int)strlen(value);
  bool used = false;
  for (int i = 0; i < e.characterCount; i++) {
    const unsigned c = e.characters[i];
    int to = -1;
    switch (c) {
      case CHAR_LEFT:
        to = SelectionStart() != SelectionEnd() && !extend ? SelectionStart() : caret - 1;
        break;
      case CHAR_RIGHT:
        to = SelectionStart() != SelectionEnd() && !extend ? SelectionEnd() : caret + 1;
        break;
      case CHAR_UP:
      case CHAR_HOME:
        to = 0;
        break;
      case CHAR_DOWN:
      case CHAR_END:
        to = length;
        break;
      case 127:
      case 8:
        if (!editable) return used;
        Erase(this, false);
        used = true;
        continue;
      case CHAR_DELETE:
        if (!editable) return used;
        Erase(this, true);
        used = true;
        continue;
      case 13:
      case 3:
        SendAction();
        return true;
      default:
        if (c < 32 || c > 255 || !editable) return used;
        {
          const char one[2] = {(char)c, 0};
          InsertText(one);
        }
        used = true;
        continue;
    }
    if (to < 0) to = 0;
    if (to > length) to = length;
    caret = to;
    if (!extend) anchor = to;
    used = true;
  }
  return used;
}

namespace {

// Start and end of the line (between line breaks) holding a byte offset.
size_t LineStart(const std::string& t, size_t at) {
  while (at > 0 && t[at - 1] != '\n') at--;
  return at;
}
size_t LineEnd(const std::string& t, size_t at) {
  while (at < t.size() && t[at] != '\n') at++;
  return at;
}

}  // namespace

bool TextView::Perform(StandardAction what) {
  // A caret or anchor left past the text is put back in it first.
  if (caret < 0 || caret > (int)text.size()) caret = (int)text.size();
  if (anchor < 0 || anchor > (int)text.size()) anchor = caret;
  const int start = SelectionStart(), end = SelectionEnd();
  switch (what) {
    case ACTION_SELECT_ALL:
      anchor = 0;
      caret = (int)text.size();
      return true;
    case ACTION_COPY:
    case ACTION_CUT:
      if (start == end || (what == ACTION_CUT && !editable)) return false;
      SetClipboardLatin1(text.substr((size_t)start, (size_t)(end - start)).c_str());
      if (what == ACTION_CUT) InsertText("");
      return true;
    case ACTION_PASTE: {
      if (!editable) return false;
      char* pasted = ClipboardLatin1();
      if (!pasted) return false;
      InsertText(pasted);
      free(pasted);
      return true;
    }
  }
  return false;
}

bool TextView::KeyDown(const Event& e) {
  if (e.type != EVENT_KEY_DOWN || !enabled) return false;
  if (e.modifierFlags & (MOD_COMMAND | MOD_CONTROL)) return false;  // chords are actions
  const bool extend = (e.modifierFlags & MOD_SHIFT) != 0;
  if (caret < 0 || caret > (int)text.size()) caret = (int)text.size();
  if (anchor < 0 || anchor > (int)text.size()) anchor = caret;
  bool used = false;
  for (int i = 0; i < e.characterCount; i++) {
    const unsigned c = e.characters[i];
    const size_t at = (size_t)caret;
    long to = -1;
    switch (c) {
      case CHAR_LEFT:
        to = SelectionStart() != SelectionEnd() && !extend ? SelectionStart() : caret - 1;
        break;
      case CHAR_RIGHT:
        to = SelectionStart() != SelectionEnd() && !extend ? SelectionEnd() : caret + 1;
        break;
      case CHAR_UP:
      case CHAR_DOWN: {
        // The same column of the line above or below, as far as it reaches.
        const size_t start = LineStart(text, at), column = at - start;
        if (c == CHAR_UP) {
          if (start == 0) {
            to = 0;
            break;
          }
          const size_t above = LineStart(text, start - 1);
          to = (long)(above + std::min(column, start - 1 - above));
        } else {
          const size_t end = LineEnd(text, at);
          if (end >= text.size()) {
            to = (long)text.size();
            break;
          }
          const size_t below = end + 1;
          to = (long)(below + std::min(column, LineEnd(text, below) - below));
        }
        break;
      }
      case CHAR_HOME:
        to = (long)LineStart(text, at);
        break;
      case CHAR_END:
        to = (long)LineEnd(text, at);
        break;
      case 127:
      case 8:
      case CHAR_DELETE:
        if (!editable) return used;
        if (SelectionStart() == SelectionEnd()) {
          if (c == CHAR_DELETE && at < text.size()) anchor = caret + 1;
          else if (c != CHAR_DELETE && at > 0) anchor = caret - 1;
        }
        InsertText("");
        used = true;
        continue;
      case 13:
      case 3:
      case 9:
        if (!editable) return used;
        InsertText(c == 9 ? "\t" : "\n");
        used = true;
        continue;
      default:
        if (c < 32 || c > 255 || !editable) return used;
        {
          const char one[2] = {(char)c, 0};
          InsertText(one);
        }
        used = true;
        continue;
    }
    if (to < 0) to = 0;
    if (to > (long)text.size()) to = (long)text.size();
    caret = (int)to;
    if (!extend) anchor = caret;
    used = true;
  }
  return used;
}

}  // namespace kit
