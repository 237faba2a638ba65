// The model export dialogs: the target path and the export options; the
// export itself runs on the next frame.
#include "editor/dialogs/exportdialogs.h"

#include <stdio.h>     // Required for: snprintf()
#include <string.h>    // Required for: strlen()
#include <sys/stat.h>  // Required for: stat()

#include "editor/dialogs/bridges.h"         // Required for: GetExtensionExport()
#include "editor/dialogs/commandbridges.h"  // Required for: OverwriteExportC()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/registry.h"
#include "editor/state/extra_files.h"  // Required for: export_file_format
#include "formats/export.h"          // Required for: EXPORT_TEXTURES_NAMES, EXPORT_DO_NOT_MACHIN
#include "foundation/globals.h"      // Required for: current_path, command_act, command_str
#include "foundation/hostwindows.h"  // Required for: POK_INFO, ViewFocusC
#include "platform/kit/window.h"     // Required for: CloseWindow()

namespace {

enum { ACT_EXPORT = 47 };

// The expected extension is the chosen format's, read anew each time; a
// format without one fills FileName from no file.
void ExpectFormatExtension(FileBrowsing* b) {
  const char* ext = GetExtensionExport();
  b->expected.assign(1, ext ? ext : "");
}

}  // namespace

const char* ExportScopeText(int format) {
  switch (format) {
    case 25: return "STL holds one object: only the selected object is written.";
    case 28: return "glTF is written for one object: only the selected object is written.";
    case 32:
    case 33: return "PLY holds one object: only the selected object is written.";
    default: return "";
  }
}

void ExportBrowser::awake() {
  browsing.Awake(this, BROWSE_SAVE, current_path);
  if (browsing.FileName) browsing.FileName->SetString("");
  if (scope) scope->SetString(ExportScopeText(export_file_format));
}

void ExportBrowser::_browserDoubleClickS() {
  ExpectFormatExtension(&browsing);
  browsing.BrowserDoubleClickS();
}

void ExportBrowser::_pathControlDoubleClickS() { browsing.PathControlDoubleClick(); }

void ExportBrowser::reload() {
  ExpectFormatExtension(&browsing);
  if (scope) scope->SetString(ExportScopeText(export_file_format));
  browsing.reload();
}

void ExportBrowser::doSave() {
  if (!browsing.FileName) return;
  const char* text = browsing.FileName->value;
  if (!text[0]) return;
  if (strlen(text) >= sizeof command_str) {
    POK_INFO("Problem accessing file.");
    return;
  }
  snprintf(command_str, sizeof command_str, "%s", text);
  struct stat st;
  if (stat(command_str, &st) == 0) {
    dialogs::CloseDialog(browsing.window);
    OverwriteExportC();
    return;
  }
  command_act = ACT_EXPORT;
  dialogs::CloseDialog(browsing.window);
}

void ExportBrowser::doForget() { browsing.Cancel(); }

void AppExport::doParam1() { EXPORT_TEXTURES_NAMES = !EXPORT_TEXTURES_NAMES; }
void AppExport::doParam2() { EXPORT_DO_NOT_MACHIN = !EXPORT_DO_NOT_MACHIN; }
void AppExport1::doParam1() { EXPORT_TEXTURES_NAMES = !EXPORT_TEXTURES_NAMES; }

namespace {

using dialogs::NamedAction;

template <class T>
bool ExportOutlet(void* p, const char* o, void* object) {
  return ((T*)p)->browsing.Connect(o, object) || dialogs::Connect(o, "scope", &((T*)p)->scope, object);
}

// The actions the three share; a browser's double click of either style is
// the save style here.
#define EXPORT_COMMON(cls)                                                     \
  DIALOG_ACTION(cls, "_browserDoubleClickS:", _browserDoubleClickS),           \
      DIALOG_ACTION(cls, "_browserDoubleClick:", _browserDoubleClickS),        \
      DIALOG_ACTION(cls, "_pathControlDoubleClickS:", _pathControlDoubleClickS), \
      DIALOG_ACTION(cls, "_pathControlDoubleClick:", _pathControlDoubleClickS),  \
      DIALOG_ACTION(cls, "reload", reload),                                    \
      DIALOG_ACTION(cls, "doSave:", doSave),                                   \
      DIALOG_ACTION(cls, "doForget:", doForget)
const NamedAction kExportActions[] = {
    EXPORT_COMMON(AppExport),
    DIALOG_ACTION(AppExport, "doParam1:", doParam1),
    DIALOG_ACTION(AppExport, "doParam2:", doParam2),
};
const NamedAction kExport1Actions[] = {
    EXPORT_COMMON(AppExport1),
    DIALOG_ACTION(AppExport1, "doParam1:", doParam1),
};
const NamedAction kExport2Actions[] = {EXPORT_COMMON(AppExport2)};
#undef EXPORT_COMMON

kit::ActionFunction ExportAction(const char* n) { return dialogs::FindAction(kExportActions, n); }
kit::ActionFunction Export1Action(const char* n) { return dialogs::FindAction(kExport1Actions, n); }
kit::ActionFunction Export2Action(const char* n) { return dialogs::FindAction(kExport2Actions, n); }

}  // namespace

void RegisterExportDialogs() {
  dialogs::Register<AppExport>("AppExport", ExportOutlet<AppExport>, ExportAction,
                               [](void* t) { ((AppExport*)t)->awakeFromNib(); });
  dialogs::Register<AppExport1>("AppExport1", ExportOutlet<AppExport1>, Export1Action,
                                [](void* t) { ((AppExport1*)t)->awakeFromNib(); });
  dialogs::Register<AppExport2>("AppExport2", ExportOutlet<AppExport2>, Export2Action,
                                [](void* t) { ((AppExport2*)t)->awakeFromNib(); });
}
