// The Android package dialog.
#include "editor/dialogs/androiddialog.h"

#include <string.h>  // Required for: strcmp()

#include <set>

#include "editor/dialogs/bridges.h"       // Required for: DialogWaitPass(), ExtBrowser, urlstart
#include "editor/dialogs/controller.h"
#include "editor/dialogs/imagedialogs.h"  // Required for: PickPicture()
#include "editor/dialogs/registry.h"
#include "foundation/globals.h"      // Required for: ExecutablePath, current_path, command_str
#include "foundation/hostwindows.h"  // Required for: POK_INFO(), InitProgressBarC(), tmp_current_path

std::vector<ItemAPK> FilesApk;
std::string qel_start;
int orientation_landscape = 1;

namespace {

const char* const kApkFilter[] = {"qel", "bank", "shd", "ogg", "wav", "mod", "xm", "s3m", "zik", "dat", "txt", "erl",
                                  "gif"};

int ApkRowCount(void*, const kit::TableView*) { return (int)FilesApk.size(); }

const char* ApkRowText(void*, const kit::TableView*, int row) {
  if (row < 0 || row >= (int)FilesApk.size()) return "";
  return FilesApk[row].name.c_str();
}

void ApkFileStep(void* owner, const char*) { ((AppGenerateAPK*)owner)->reloadTable(); }

const char* Text(const kit::TextField* field) { return field ? field->value : ""; }

void SetText(kit::TextField* field, const char* text) {
  if (field) field->SetString(text);
}

void Progress(const char* text, float value) { SetProgressBarC(text, value); }

void Pump() { DialogWaitPass(); }

}  // namespace

void AppGenerateAPK::reloadTable() {
  if (table) table->ReloadData();
}

void AppGenerateAPK::awakeFromNib() {
  browsing.Awake(this, BROWSE_LOAD, current_path);
  browsing.fileStep = ApkFileStep;
  if (browsing._browser) browsing._browser->multipleSelection = true;
  SetUpChosenFilesTable(table, this, ApkRowCount, ApkRowText);
  SetText(vcode, "1");
  SetText(vname, "1.0");
  SetText(start, "");
  SetText(splash, "");
  SetText(fileapk, "");
  SetText(icon, "");
  SetText(apkCN, "VelmoraProds");
  setOrientation(1);
  qel_start.clear();
  reloadTable();
}

void AppGenerateAPK::reload() { browsing.reload(); }

void AppGenerateAPK::_browserDoubleClick() { browsing.BrowserDoubleClick(); }

void AppGenerateAPK::_pathControlDoubleClick() { browsing.PathControlDoubleClick(); }

void AppGenerateAPK::doAdd() {
  qel_start = Text(start);
  ApkAddFiles(FilesApk, browsing.SelectedPaths(), qel_start);
  SetText(start, qel_start.c_str());
  reloadTable();
}

void AppGenerateAPK::doSub() {
  qel_start = Text(start);
  if (table) {
    std::set<int> rows;
    for (int row = 0; row < (int)FilesApk.size(); row++)
      if (table->IsRowSelected(row)) rows.insert(row);
    ApkRemoveRows(FilesApk, rows, qel_start);
    table->selectedRows.clear();
    table->selectedRow = -1;
  }
  SetText(start, qel_start.c_str());
  reloadTable();
}

void AppGenerateAPK::chooseImage(kit::TextField* field) {
  char saved[sizeof tmp_current_path];
  kit::CopyText(saved, sizeof saved, tmp_current_path);
  if (PickPicture()) SetText(field, command_str);
  // The picker changed the browser filter and folder: this dialog's come back.
  nExtBrowser = (int)(sizeof kApkFilter / sizeof kApkFilter[0]);
  for (int i = 0; i < nExtBrowser; i++) kit::CopyText(ExtBrowser[i], EXT_BROWSER_SIZE, kApkFilter[i]);
  kit::CopyText(urlstart, sizeof urlstart, saved);
  kit::CopyText(tmp_current_path, sizeof tmp_current_path, saved);
}

void AppGenerateAPK::doSearch() { chooseImage(splash); }

void AppGenerateAPK::doSearchIcon() { chooseImage(icon); }

void AppGenerateAPK::setOrientation(int landscapeOn) {
  orientation_landscape = landscapeOn;
  if (portrait) portrait->state = !landscapeOn;
  if (landscape) landscape->state = landscapeOn;
}

void AppGenerateAPK::doPortrait() { setOrientation(0); }

void AppGenerateAPK::doLandscape() { setOrientation(1); }

void AppGenerateAPK::doForget() { browsing.Cancel(); }

void AppGenerateAPK::doGenerateAPK() {
  ApkSettings s;
  s.name = Text(fileapk);
  s.org = Text(apkCN);
  s.start = Text(start);
  s.splash = Text(splash);
  s.icon = Text(icon);
  s.vcode = Text(vcode);
  s.vname = Text(vname);
  s.landscape = orientation_landscape != 0;
  s.files = FilesApk;
  // A refusal keeps the dialog open: nothing is written and no script runs.
  if (!ApkValidate(s)) {
    POK_INFO(kApkRefused);
    return;
  }
  browsing.Cancel();
  InitProgressBarC();
  ApkBuildHooks hooks;
  hooks.progress = Progress;
  hooks.pump = Pump;
  const char* failure = ApkBuild(ExecutablePath, s, hooks);
  CloseProgressBarC();
  if (failure) POK_INFO(failure);
}

// ---- Registration ----

namespace {

using dialogs::Connect;
using dialogs::FindAction;
using dialogs::NamedAction;

bool ApkOutlet(void* p, const char* o, void* object) {
  AppGenerateAPK* c = (AppGenerateAPK*)p;
  if (!strcmp(o, "window")) {
    c->window = (kit::DialogWindow*)object;
    return c->browsing.Connect(o, object);
  }
  return c->browsing.Connect(o, object) || Connect(o, "table", &c->table, object) ||
         Connect(o, "fileapk", &c->fileapk, object) || Connect(o, "apkCN", &c->apkCN, object) ||
         Connect(o, "start", &c->start, object) || Connect(o, "splash", &c->splash, object) ||
         Connect(o, "icon", &c->icon, object) || Connect(o, "vcode", &c->vcode, object) ||
         Connect(o, "vname", &c->vname, object) || Connect(o, "portrait", &c->portrait, object) ||
         Connect(o, "landscape", &c->landscape, object);
}

#define APK_ACTION(method) [](void* t, kit::Control*) { ((AppGenerateAPK*)t)->method(); }
const NamedAction kApkActions[] = {
    {"reload", APK_ACTION(reload)},
    {"_browserDoubleClick:", APK_ACTION(_browserDoubleClick)},
    {"_pathControlDoubleClick:", APK_ACTION(_pathControlDoubleClick)},
    {"doAdd:", APK_ACTION(doAdd)},
    {"doSub:", APK_ACTION(doSub)},
    {"doSearch:", APK_ACTION(doSearch)},
    {"doSearchIcon:", APK_ACTION(doSearchIcon)},
    {"doPortrait:", APK_ACTION(doPortrait)},
    {"doLandscape:", APK_ACTION(doLandscape)},
    {"doForget:", APK_ACTION(doForget)},
    {"doGenerateAPK:", APK_ACTION(doGenerateAPK)},
};
#undef APK_ACTION

kit::ActionFunction ApkAction(const char* name) { return FindAction(kApkActions, name); }

}  // namespace

void RegisterAndroidDialog() {
  dialogs::Register<AppGenerateAPK>("AppGenerateAPK", ApkOutlet, ApkAction,
                                    [](void* t) { ((AppGenerateAPK*)t)->awakeFromNib(); });
}
