// The model import dialogs over the import list: the parts of the file read
// last, chosen in a table and imported into the scene or the bank, and the
// several-file OBJ import.
#include "editor/dialogs/importdialogs.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strlen(), strchr()

#include <string>
#include <vector>

#include "editor/dialogs/controller.h"
#include "editor/dialogs/registry.h"
#include "editor/state/hooks_modelio.h"  // Required for: ImportSubClassFileThroughHook(), ImportBankSubClassFileThroughHook()
#include "formats/import.h"
#include "foundation/globals.h"      // Required for: current_path
#include "foundation/hostwindows.h"  // Required for: tmp_current_path, ViewFocusC
#include "platform/kit/window.h"     // Required for: CloseWindow()

namespace {

int PartRows(void*, const kit::TableView*) { return getNumberSub(); }
const char* PartText(void*, const kit::TableView*, int row) { return getSubStringAt(row); }

void ReloadTable(kit::TableView* table) {
  if (table) table->ReloadData();
}

void SetUpTable(kit::TableView* table) {
  if (!table) return;
  table->dataSource = nullptr;
  table->rowCount = PartRows;
  table->rowText = PartText;
  table->multipleSelection = true;
  ReloadTable(table);
}

// A double-clicked model file is read into the import list.
void ReadModel(kit::TableView* table, const char* path) {
  if (strlen(path) >= sizeof filename_import) return;
  snprintf(filename_import, sizeof filename_import, "%s", path);
  PreLoadImport(filename_import);
  ReloadTable(table);
}

// Every part chosen exactly when its row is selected.
void ChooseSelectedParts(const kit::TableView* table) {
  for (int i = 0, n = getNumberSub(); i < n; i++) selectSub(i, table && table->IsRowSelected(i) ? 1 : 0);
}

void SelectAllRows(kit::TableView* table) {
  if (table) table->SelectAll();
}

// Something to import: a path double-clicked and a model file read.
bool HasModel(const FileBrowsing& b) { return !b.FileDoubleClicked.empty() && filename_import[0]; }


}  // namespace

void AppImport::awakeFromNib() {
  browsing.Awake(this, BROWSE_LOAD, current_path);
  browsing.fileStep = [](void* owner, const char* path) { ReadModel(((AppImport*)owner)->table, path); };
  SetUpTable(table);
  if (forms) forms->SetString(kImportForms);
}
void AppImport::_browserDoubleClick() { browsing.BrowserDoubleClick(); }
void AppImport::_pathControlDoubleClick() { browsing.PathControlDoubleClick(); }
void AppImport::reload() { browsing.reload(); }
void AppImport::doAll() { SelectAllRows(table); }
void AppImport::doParam1() { PRESERVE_TEXTURE_INDEX = !PRESERVE_TEXTURE_INDEX; }
void AppImport::doParam2() { IMPORT_TEXTURES = !IMPORT_TEXTURES; }
void AppImport::doParam3() { IMPORT_MERGEALL = !IMPORT_MERGEALL; }
void AppImport::doParam4() { IMPORT_TO_ADDED = !IMPORT_TO_ADDED; }
void AppImport::doParam5() { TRANSLATE_OBJ = !TRANSLATE_OBJ; }

void AppImport::doLoad() {
  if (HasModel(browsing)) {
    ChooseSelectedParts(table);
    ImportSubClassFileThroughHook(filename_import);
    snprintf(current_path, sizeof current_path, "%s", FolderOfPath(filename_import).c_str());
  }
  dialogs::CloseDialog(browsing.window);
}

void AppImport::doForget() { browsing.Cancel(); }

void AppImportBank::awakeFromNib() {
  browsing.Awake(this, BROWSE_LOAD, current_path);
  browsing.fileStep = [](void* owner, const char* path) { ReadModel(((AppImportBank*)owner)->table, path); };
  SetUpTable(table);
  if (forms) forms->SetString(kImportForms);
}
void AppImportBank::_browserDoubleClick() { browsing.BrowserDoubleClick(); }
void AppImportBank::_pathControlDoubleClick() { browsing.PathControlDoubleClick(); }
void AppImportBank::reload() { browsing.reload(); }
void AppImportBank::doAll() { SelectAllRows(table); }

void AppImportBank::doLoad() {
  if (HasModel(browsing)) {
    ChooseSelectedParts(table);
    IMPORT_MERGEALL = 1;
    ImportBankSubClassFileThroughHook(filename_import);
  }
  dialogs::CloseDialog(browsing.window);
}

void AppImportBank::doForget() { browsing.Cancel(); }

void AppImportObjs::awakeFromNib() {
  browsing.Awake(this, BROWSE_LOAD, current_path);
  if (browsing._browser) browsing._browser->multipleSelection = true;
}
void AppImportObjs::_browserDoubleClick() { browsing.BrowserDoubleClick(); }
void AppImportObjs::_pathControlDoubleClick() { browsing.PathControlDoubleClick(); }
void AppImportObjs::reload() { browsing.reload(); }

void AppImportObjs::doOk() {
  const std::vector<std::string> paths = browsing.SelectedPaths();
  for (const std::string& path : paths) {
    if (!strchr(path.c_str(), '.') || path.size() >= sizeof filename_import) continue;
    IMPORT_TEXTURES = 1;
    snprintf(filename_import, sizeof filename_import, "%s", path.c_str());
    PreLoadImport(filename_import);
    for (int i = 0, n = getNumberSub(); i < n; i++) selectSub(i, 1);
    ImportSubClassFileThroughHook(filename_import);
  }
  snprintf(current_path, sizeof current_path, "%s", tmp_current_path);
  dialogs::CloseDialog(browsing.window);
}

void AppImportObjs::doForget() { browsing.Cancel(); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool ImportOutlet(void* p, const char* o, void* object) {
  AppImport* c = (AppImport*)p;
  return c->browsing.Connect(o, object) || Connect(o, "table", &c->table, object) ||
         Connect(o, "forms", &c->forms, object);
}
bool ImportBankOutlet(void* p, const char* o, void* object) {
  AppImportBank* c = (AppImportBank*)p;
  return c->browsing.Connect(o, object) || Connect(o, "table", &c->table, object) ||
         Connect(o, "forms", &c->forms, object);
}
bool ImportObjsOutlet(void* p, const char* o, void* object) {
  AppImportObjs* c = (AppImportObjs*)p;
  return c->browsing.Connect(o, object) || Connect(o, "ok", &c->ok, object) ||
         Connect(o, "forget", &c->forget, object);
}

const NamedAction kImportActions[] = {
    DIALOG_ACTION(AppImport, "_browserDoubleClick:", _browserDoubleClick),
    DIALOG_ACTION(AppImport, "_pathControlDoubleClick:", _pathControlDoubleClick),
    DIALOG_ACTION(AppImport, "_pathControlDoubleClickS:", _pathControlDoubleClick),
    DIALOG_ACTION(AppImport, "reload", reload),
    DIALOG_ACTION(AppImport, "doAll:", doAll),
    DIALOG_ACTION(AppImport, "doParam1:", doParam1),
    DIALOG_ACTION(AppImport, "doParam2:", doParam2),
    DIALOG_ACTION(AppImport, "doParam3:", doParam3),
    DIALOG_ACTION(AppImport, "doParam4:", doParam4),
    DIALOG_ACTION(AppImport, "doParam5:", doParam5),
    DIALOG_ACTION(AppImport, "doLoad:", doLoad),
    DIALOG_ACTION(AppImport, "doForget:", doForget),
};
const NamedAction kImportBankActions[] = {
    DIALOG_ACTION(AppImportBank, "_browserDoubleClick:", _browserDoubleClick),
    DIALOG_ACTION(AppImportBank, "_pathControlDoubleClick:", _pathControlDoubleClick),
    DIALOG_ACTION(AppImportBank, "_pathControlDoubleClickS:", _pathControlDoubleClick),
    DIALOG_ACTION(AppImportBank, "reload", reload),
    DIALOG_ACTION(AppImportBank, "doAll:", doAll),
    DIALOG_ACTION(AppImportBank, "doLoad:", doLoad),
    DIALOG_ACTION(AppImportBank, "doForget:", doForget),
};
const NamedAction kImportObjsActions[] = {
    DIALOG_ACTION(AppImportObjs, "_browserDoubleClick:", _browserDoubleClick),
    DIALOG_ACTION(AppImportObjs, "_pathControlDoubleClick:", _pathControlDoubleClick),
    DIALOG_ACTION(AppImportObjs, "_pathControlDoubleClickS:", _pathControlDoubleClick),
    DIALOG_ACTION(AppImportObjs, "reload", reload),
    DIALOG_ACTION(AppImportObjs, "doOk:", doOk),
    DIALOG_ACTION(AppImportObjs, "doForget:", doForget),
};

kit::ActionFunction ImportAction(const char* n) { return dialogs::FindAction(kImportActions, n); }
kit::ActionFunction ImportBankAction(const char* n) { return dialogs::FindAction(kImportBankActions, n); }
kit::ActionFunction ImportObjsAction(const char* n) { return dialogs::FindAction(kImportObjsActions, n); }

}  // namespace

void RegisterImportDialogs() {
  dialogs::Register<AppImport>("AppImport", ImportOutlet, ImportAction,
                               [](void* t) { ((AppImport*)t)->awakeFromNib(); });
  dialogs::Register<AppImportBank>("AppImportBank", ImportBankOutlet, ImportBankAction,
                                   [](void* t) { ((AppImportBank*)t)->awakeFromNib(); });
  dialogs::Register<AppImportObjs>("AppImportObjs", ImportObjsOutlet, ImportObjsAction,
                                   [](void* t) { ((AppImportObjs*)t)->awakeFromNib(); });
}
