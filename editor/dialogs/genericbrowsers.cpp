// The plain load and save browsers: the chosen path in filename_load or
// filename_save and the answer in finish_loadsave for the waiting caller.
#include "editor/dialogs/genericbrowsers.h"

#include <stdio.h>     // Required for: snprintf()
#include <string.h>    // Required for: strlen()
#include <sys/stat.h>  // Required for: stat()

#include "editor/dialogs/bridges.h"         // Required for: finish_loadsave, overwrite_result, DialogWaitPass()
#include "editor/dialogs/commandbridges.h"  // Required for: OverwriteSaveC()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/insidedialog.h"
#include "editor/dialogs/registry.h"
#include "foundation/globals.h"      // Required for: current_path, VELMORA_PATH_SIZE
#include "foundation/hostwindows.h"  // Required for: POK_INFO, ViewFocusC
#include "platform/kit/window.h"     // Required for: CloseWindow()

void AppLoad::awakeFromNib() {
  browsing.Awake(this, BROWSE_LOAD, current_path);
  browsing.fileStep = [](void*, const char* path) { snprintf(filename_load, sizeof filename_load, "%s", path); };
}

void AppLoad::_browserDoubleClick() { browsing.BrowserDoubleClick(); }
void AppLoad::_pathControlDoubleClick() { browsing.PathControlDoubleClick(); }
void AppLoad::reload() { browsing.reload(); }

void AppLoad::doLoad() {
  dialogs::CloseDialog(browsing.window);
  // A folder double-clicked alone chose no file: nothing to hand over.
  finish_loadsave = !browsing.FileDoubleClicked.empty() && filename_load[0] ? 1 : -1;
}

void AppLoad::doForget() {
  browsing.Cancel();
  finish_loadsave = -1;
}

namespace {

// Every time the save browser acts, the extension its bridge expects now
// (an empty one matches no file).
void ExpectSaveExtension(FileBrowsing* b) {
  b->expected.assign(1, str_extension_save);
}

}  // namespace

void AppSave::awakeFromNib() {
  browsing.Awake(this, BROWSE_SAVE, current_path);
  if (browsing.FileName) browsing.FileName->SetString("");
}

void AppSave::_browserDoubleClickS() {
  ExpectSaveExtension(&browsing);
  browsing.BrowserDoubleClickS();
}

void AppSave::_pathControlDoubleClickS() { browsing.PathControlDoubleClick(); }

void AppSave::reload() {
  ExpectSaveExtension(&browsing);
  browsing.reload();
}

void AppSave::doSave() {
  if (saving_ || !browsing.FileName) return;
  const char* text = browsing.FileName->value;
  if (!text[0]) return;
  if (strlen(text) >= VELMORA_PATH_SIZE) {
    POK_INFO("Problem accessing file.");
    return;
  }
  snprintf(filename_save, sizeof filename_save, "%s", text);
  // A folder counts as existing: saving onto it is confirmed first.
  struct stat st;
  if (stat(filename_save, &st) == 0) {
    saving_ = true;
    overwrite_result = 0;
    OverwriteSaveC();
    // A quit, or the question's window gone without an answer, ends the wait
    // unconfirmed.
    kit::DialogWindow* question = BridgeWindow("overwritesave");
    while (overwrite_result == 0 && question && question->visible && DialogWaitPass()) {
    }
    saving_ = false;
    // Cancelled in the meantime, the browser stays cancelled.
    if (finish_loadsave < 0) return;
    dialogs::CloseDialog(browsing.window);
    finish_loadsave = overwrite_result > 0 ? 1 : -1;
    return;
  }
  dialogs::CloseDialog(browsing.window);
  finish_loadsave = 1;
}

void AppSave::doForget() {
  browsing.Cancel();
  finish_loadsave = -1;
}

namespace {

using dialogs::NamedAction;

bool LoadOutlet(void* p, const char* o, void* object) { return ((AppLoad*)p)->browsing.Connect(o, object); }
bool SaveOutlet(void* p, const char* o, void* object) { return ((AppSave*)p)->browsing.Connect(o, object); }

const NamedAction kLoadActions[] = {
    {"_browserDoubleClick:", [](void* t, kit::Control*) { ((AppLoad*)t)->_browserDoubleClick(); }},
    {"_pathControlDoubleClick:", [](void* t, kit::Control*) { ((AppLoad*)t)->_pathControlDoubleClick(); }},
    {"_pathControlDoubleClickS:", [](void* t, kit::Control*) { ((AppLoad*)t)->_pathControlDoubleClick(); }},
    {"reload", [](void* t, kit::Control*) { ((AppLoad*)t)->reload(); }},
    {"doLoad:", [](void* t, kit::Control*) { ((AppLoad*)t)->doLoad(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppLoad*)t)->doForget(); }},
};
const NamedAction kSaveActions[] = {
    {"_browserDoubleClickS:", [](void* t, kit::Control*) { ((AppSave*)t)->_browserDoubleClickS(); }},
    {"_pathControlDoubleClick:", [](void* t, kit::Control*) { ((AppSave*)t)->_pathControlDoubleClickS(); }},
    {"_pathControlDoubleClickS:", [](void* t, kit::Control*) { ((AppSave*)t)->_pathControlDoubleClickS(); }},
    {"reload", [](void* t, kit::Control*) { ((AppSave*)t)->reload(); }},
    {"doSave:", [](void* t, kit::Control*) { ((AppSave*)t)->doSave(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppSave*)t)->doForget(); }},
};

kit::ActionFunction LoadAction(const char* name) { return dialogs::FindAction(kLoadActions, name); }
kit::ActionFunction SaveAction(const char* name) { return dialogs::FindAction(kSaveActions, name); }

}  // namespace

void RegisterGenericBrowsers() {
  dialogs::Register<AppLoad>("AppLoad", LoadOutlet, LoadAction, [](void* t) { ((AppLoad*)t)->awakeFromNib(); });
  dialogs::Register<AppSave>("AppSave", SaveOutlet, SaveAction, [](void* t) { ((AppSave*)t)->awakeFromNib(); });
  RegisterInsideDialog();
}
