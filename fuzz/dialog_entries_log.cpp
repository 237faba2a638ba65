// The edit-log text window's Load fed arbitrary text: the log then holds
// exactly the text's lines (split at line feeds, any length, "UNDO" left out)
// and the script text is the window's text.
#include <stdlib.h>  // Required for: abort()
#include <string.h>  // Required for: strnlen(), strcmp()

#include <string>
#include <vector>

#include "dialog_entries.h"
#include "editor/state/editlog.h"
#include "editor/dialogs/scriptedit.h"
#include "editor/state/extra_scripts.h"  // Required for: Text_script

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line != "UNDO") lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

}  // namespace

void FuzzEditLogText(const uint8_t* data, size_t size) {
  // A text view holds its text up to the first zero byte.
  const std::string typed((const char*)data, strnlen((const char*)data, size));
  kit::TextView view;
  view.SetString(typed.c_str());
  AppScriptEdit edit;
  edit.text = &view;
  edit.doLoad();
  const std::string shown = view.String();
  Check(Text_script && shown == Text_script);
  const std::vector<std::string> lines = Lines(shown);
  Check(nScriptEdit_Log == (int)lines.size());
  for (int i = 0; i < nScriptEdit_Log; i++) Check(ScriptEdit_Log[i] && lines[i] == ScriptEdit_Log[i]);
  ScriptEditLogReset();
}
