// The multi-line text view's record: its text, caret and selection (typed
// keys and the clipboard are in textedit.cpp).
#include "platform/kit/controls.h"

namespace kit {

void TextView::SetString(const char* latin1) {
  text.assign(latin1 ? latin1 : "");
  if (text.size() > limit) text.resize(limit);
  caret = anchor = 0;
  scroll = 0;
}

bool TextView::InsertText(const char* latin1) {
  if (!editable) return false;
  const std::string add(latin1 ? latin1 : "");
  size_t from = (size_t)SelectionStart(), to = (size_t)SelectionEnd();
  if (SelectionStart() < 0 || to > text.size()) from = to = text.size();  // a stale selection
  const size_t kept = text.size() - (to - from);
  const size_t room = limit > kept ? limit - kept : 0;
  text.replace(from, to - from, add.substr(0, room));
  caret = anchor = (int)(from + (add.size() < room ? add.size() : room));
  return true;
}

}  // namespace kit
