// Editing in text fields: typed keys, the caret and selection, cut, copy and paste.
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strlen(), memmove()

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

}  // namespace kit
