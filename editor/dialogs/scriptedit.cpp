// The edit-log text window and the animation inversion dialog.
#include "editor/dialogs/scriptedit.h"

#include <stdio.h>   // Required for: snprintf(), fwrite()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), strchr(), memcpy()

#include <string>

#include "editor/state/editlog.h"   // Required for: ScriptEditLogReset(), ScriptEditLogAdd()
#include "editor/dialogs/bridges.h"     // Required for: getIntFromTextField()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/registry.h"
#include "editor/state/extra_scripts.h"  // Required for: Text_script
#include "editor/state/messages.h"       // Required for: POK_NOTHING()
#include "foundation/globals.h"          // Required for: parentdir
#include "foundation/hostwindows.h"      // Required for: POK_INFO()
#include "image/imagedata.h"             // Required for: CFileReplace

bool SetScriptText(const char* text) {
  const size_t n = text ? strlen(text) : 0;
  char* copy = (char*)malloc(n + 1);
  if (!copy) return false;
  if (n) memcpy(copy, text, n);
  copy[n] = 0;
  free(Text_script);
  Text_script = copy;
  return true;
}

void AppScriptEdit::awakeFromNib() {
  if (text) text->SetString("");
}

void AppScriptEdit::set(const char* value) {
  if (text) text->SetString(value ? value : "");
}

void AppScriptEdit::doLoad() {
  if (!text || !SetScriptText(text->String())) return;
  ScriptEditLogReset();
  // Lines of any length; the log never holds the line "UNDO", and a line it
  // cannot take (memory) ends the load.
  std::string line;
  for (const char* p = Text_script; *p;) {
    const char* end = strchr(p, '\n');
    const size_t n = end ? (size_t)(end - p) : strlen(p);
    line.assign(p, n);
    p += end ? n + 1 : n;
    if (line != "UNDO" && !ScriptEditLogAdd(line.c_str())) break;
  }
}

void AppScriptEdit::doSave() {
  if (!text || !SetScriptText(text->String())) return;
  const std::string path = std::string(parentdir) + "/script.txt";
  CFileReplace out;
  const size_t n = strlen(Text_script) + 1;  // the terminating zero too
  if (!out.Begin(path.c_str()) || fwrite(Text_script, 1, n, out.File()) != n || !out.Commit())
    POK_INFO("Problem accessing file.");
}

void AppScriptEdit::doOk() { dialogs::CloseDialog(window); }

void AppAnim::awakeFromNib() {
  if (start) start->SetString("0");
  if (end) end->SetString("255");
}

// The bone keys' inversion belongs to the skeleton tools, which have not
// landed: the fields are read, nothing changes.
void AppAnim::doInvert() {
  int from = 0, to = 255;
  getIntFromTextField(start, &from);
  getIntFromTextField(end, &to);
  POK_NOTHING();
  dialogs::CloseDialog(window);
}

void AppAnim::doForget() { dialogs::CloseDialog(window); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool ScriptEditOutlet(void* p, const char* o, void* object) {
  AppScriptEdit* c = (AppScriptEdit*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "text", &c->text, object);
}
const NamedAction kScriptEditActions[] = {
    {"set:", [](void* t, kit::Control*) { ((AppScriptEdit*)t)->set(BridgeMessageArgument().text); }},
    {"doLoad:", [](void* t, kit::Control*) { ((AppScriptEdit*)t)->doLoad(); }},
    {"doSave:", [](void* t, kit::Control*) { ((AppScriptEdit*)t)->doSave(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppScriptEdit*)t)->doOk(); }},
};

bool AnimOutlet(void* p, const char* o, void* object) {
  AppAnim* c = (AppAnim*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "start", &c->start, object) ||
         Connect(o, "end", &c->end, object);
}
const NamedAction kAnimActions[] = {
    {"doInvert:", [](void* t, kit::Control*) { ((AppAnim*)t)->doInvert(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppAnim*)t)->doForget(); }},
};

}  // namespace

void RegisterScriptEditDialogs() {
  dialogs::Register<AppScriptEdit>(
      "AppScriptEdit", ScriptEditOutlet, [](const char* n) { return dialogs::FindAction(kScriptEditActions, n); },
      [](void* t) { ((AppScriptEdit*)t)->awakeFromNib(); });
  dialogs::Register<AppAnim>(
      "AppAnim", AnimOutlet, [](const char* n) { return dialogs::FindAction(kAnimActions, n); },
      [](void* t) { ((AppAnim*)t)->awakeFromNib(); });
}
