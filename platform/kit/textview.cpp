// The multi-line text view's record: its text, caret and selection.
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
  const size_t from = (size_t)SelectionStart(), to = (size_t)SelectionEnd();
  const size_t room = limit - (text.size() - (to - from));
  text.replace(from, to - from, add.substr(0, room));
  caret = anchor = (int)(from + (add.size() < room ? add.size() : room));
  return true;
}

bool TextView::Perform(StandardAction) { return false; }

bool TextView::KeyDown(const Event&) { return false; }

}  // namespace kit
