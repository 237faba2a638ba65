// The stored-files dialog: its table and browser over the scene's stored-file
// actions.
#include "editor/dialogs/insidedialog.h"

#include <string>
#include <vector>

#include "editor/dialogs/controller.h"
#include "foundation/globals.h"   // Required for: current_path
#include "platform/kit/window.h"  // Required for: CloseWindow()
#include "scene/insideqel.h"

namespace {

int StoredRows(void*, const kit::TableView*) { return InsideQELRows(); }
const char* StoredText(void*, const kit::TableView*, int row) { return InsideQELRowText(row); }

void ReloadTable(kit::TableView* table) {
  if (table) table->ReloadData();
}

std::vector<int> SelectedRows(const kit::TableView* table) {
  if (!table) return {};
  return table->selectedRows;
}

}  // namespace

void AppInsideQEL::awakeFromNib() {
  browsing.Awake(this, BROWSE_LOAD, current_path);
  browsing.fileStep = [](void* owner, const char*) { ReloadTable(((AppInsideQEL*)owner)->table); };
  if (browsing._browser) browsing._browser->multipleSelection = true;
  if (table) {
    table->rowCount = StoredRows;
    table->rowText = StoredText;
    table->multipleSelection = true;
    ReloadTable(table);
  }
}

void AppInsideQEL::_browserDoubleClick() { browsing.BrowserDoubleClick(); }
void AppInsideQEL::_pathControlDoubleClick() { browsing.PathControlDoubleClick(); }

void AppInsideQEL::reload() {
  browsing.reload();
  InsideQELReload();
  ReloadTable(table);
}

void AppInsideQEL::doAdd() {
  const std::vector<std::string> paths = browsing.SelectedPaths();
  std::vector<const char*> names;
  for (const std::string& p : paths) names.push_back(p.c_str());
  InsideQELAdd(names.data(), (int)names.size());
  ReloadTable(table);
}

void AppInsideQEL::doSub() {
  const std::vector<int> rows = SelectedRows(table);
  InsideQELSub(rows.data(), (int)rows.size());
  ReloadTable(table);
}

void AppInsideQEL::doDump() { InsideQELDump(); }

void AppInsideQEL::doUpdate() {
  const std::vector<int> rows = SelectedRows(table);
  InsideQELUpdate(rows.data(), (int)rows.size());
}

void AppInsideQEL::doOk() {
  kit::CloseWindow(browsing.window);
  InsideQELClose();
}

void AppInsideQEL::doForget() { doOk(); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool InsideOutlet(void* p, const char* o, void* object) {
  AppInsideQEL* c = (AppInsideQEL*)p;
  return c->browsing.Connect(o, object) || Connect(o, "table", &c->table, object) ||
         Connect(o, "ok", &c->ok, object) || Connect(o, "forget", &c->forget, object) ||
         Connect(o, "dump", &c->dump, object) || Connect(o, "update", &c->update, object) ||
         Connect(o, "add", &c->add, object) || Connect(o, "sub", &c->sub, object);
}

const NamedAction kInsideActions[] = {
    DIALOG_ACTION(AppInsideQEL, "_browserDoubleClick:", _browserDoubleClick),
    DIALOG_ACTION(AppInsideQEL, "_pathControlDoubleClick:", _pathControlDoubleClick),
    DIALOG_ACTION(AppInsideQEL, "_pathControlDoubleClickS:", _pathControlDoubleClick),
    DIALOG_ACTION(AppInsideQEL, "reload", reload),
    DIALOG_ACTION(AppInsideQEL, "doAdd:", doAdd),
    DIALOG_ACTION(AppInsideQEL, "doSub:", doSub),
    DIALOG_ACTION(AppInsideQEL, "doDump:", doDump),
    DIALOG_ACTION(AppInsideQEL, "doUpdate:", doUpdate),
    DIALOG_ACTION(AppInsideQEL, "doOk:", doOk),
    DIALOG_ACTION(AppInsideQEL, "doForget:", doForget),
};

kit::ActionFunction InsideAction(const char* n) { return dialogs::FindAction(kInsideActions, n); }

}  // namespace

void RegisterInsideDialog() {
  dialogs::Register<AppInsideQEL>("AppInsideQEL", InsideOutlet, InsideAction,
                                  [](void* t) { ((AppInsideQEL*)t)->awakeFromNib(); });
}
