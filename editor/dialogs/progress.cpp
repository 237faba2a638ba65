// The scene calculation window and its bridges, and the small fixed windows:
// about, debug text, the mesh-script list and the two overwrite
// confirmations.
#include <string.h>  // Required for: strcmp()

#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/controller.h"
#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/registry.h"
#include "editor/state/extra_menus.h"       // Required for: processing_world_illumination
#include "editor/state/extra_scripts.h"     // Required for: array_mesh_scripts, n_array_mesh_scripts
#include "scene/lighting/calculate.h"      // Required for: InitThreadProcessing(), EXITTH
#include "foundation/globals.h"             // Required for: command_act
#include "platform/duzod/startup.h"         // Required for: MainFrame, Poll()
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"
#include "scene/qel.h"                      // Required for: Scene
#include "scriptapi/modelling/meshhost.h"       // Required for: LoadMeshScripts()

float oldpg1 = 0, oldpg2 = 0, oldpg3 = 0;
int CalculateProceeded = 0;
int selectedrendering = 0;

namespace {

const char kVersion[] = "Velmora 3.12.89.2023.Fern hollow";
const char kBackEnd[] = "Duzod";

void ResetBar(kit::ProgressIndicator* bar) {
  if (bar) bar->Reset();
}

AppProgressCalculate* Calculation() {
  return (AppProgressCalculate*)kit::InterfaceController(kit::MainInterfaceFile(), "progresscalculate");
}

// Bar n shows v when it moved by more than 0.05 or passed 0.97.
void ShowProgress(float* last, kit::ProgressIndicator* AppProgressCalculate::*bar, float v) {
  MainFrame = 0;
  if (!(v - *last > 0.05f || v > 0.97f)) return;
  *last = v;
  AppProgressCalculate* c = Calculation();
  if (!c) return;
  if (kit::ProgressIndicator* b = c->*bar) b->value = (double)v * 100.0;
  c->update();
}

}  // namespace

// ---- The calculation window ----

void AppProgressCalculate::awakeFromNib() {
  ResetBar(progressBar1);
  ResetBar(progressBar2);
  ResetBar(progressBar3);
  selectedrendering = 0;
  Choose(0);
}

void AppProgressCalculate::Choose(int method) {
  kit::RadioButton* const buttons[4] = {shdedges, shdmap, fullshdmap, softshdmap};
  for (int i = 0; i < 4; i++)
    if (buttons[i]) buttons[i]->state = i == method ? 1 : 0;
}

void AppProgressCalculate::checkInit() {
  selectedrendering = Scene.shadowsMethod;
  ResetBar(progressBar1);
  ResetBar(progressBar2);
  ResetBar(progressBar3);
  if (selectedrendering >= 0 && selectedrendering <= 3) Choose(selectedrendering);
}

void AppProgressCalculate::doProceed() {
  Scene.UpdateVertexBufferInChangeOfShadowsMethod(selectedrendering);
  if (CalculateProceeded == 0 && processing_world_illumination <= 0) InitThreadProcessing();
  CalculateProceeded = 1;
}

void AppProgressCalculate::doForget() {
  if (processing_world_illumination > 0) {
    EXITTH = 1;
    return;
  }
  processing_world_illumination = 0;
  dialogs::CloseDialog(window);
}

void AppProgressCalculate::checkShdEdges() {
  selectedrendering = 0;
  Choose(0);
}
void AppProgressCalculate::checkShdMap() {
  selectedrendering = 1;
  Choose(1);
}
void AppProgressCalculate::checkFullShdMap() {
  selectedrendering = 2;
  Choose(2);
}
void AppProgressCalculate::checkSoftShdMap() {
  selectedrendering = 3;
  Choose(3);
}

void AppProgressCalculate::update() { Poll(); }

void CalculateC() {
  AppProgressCalculate* c = Calculation();
  if (!c || !BridgeWindow("progresscalculate")) {
    DialogClosed("CalculateC", 0, 0, 0);
    return;
  }
  oldpg1 = oldpg2 = oldpg3 = 0;
  CalculateProceeded = 0;
  MainFrame = 0;
  if (c->status) c->status->SetString("");
  c->update();
  BridgeOpening o;
  o.bridge = "CalculateC";
  o.outlet = "progresscalculate";
  o.message = "checkInit";
  OpenBridgeWindow(o);
}

void SetProgressBar1C(float v) { ShowProgress(&oldpg1, &AppProgressCalculate::progressBar1, v); }
void SetProgressBar2C(float v) { ShowProgress(&oldpg2, &AppProgressCalculate::progressBar2, v); }
void SetProgressBar3C(float v) { ShowProgress(&oldpg3, &AppProgressCalculate::progressBar3, v); }

void SetResultInfosC(const char* text) {
  MainFrame = 0;
  AppProgressCalculate* c = Calculation();
  if (!c) return;
  if (c->status) c->status->SetString(text ? text : "");
  c->update();
}

// ---- The small windows ----

void AppAbout::awakeFromNib() {
  if (nfo) nfo->SetString(kBackEnd);
  if (version) version->SetString(kVersion);
}
void AppAbout::doOk() { dialogs::CloseDialog(window); }

void AppDebug::awakeFromNib() {
  if (nfo) nfo->SetString("");
}
void AppDebug::setText(const char* text) {
  if (nfo) nfo->SetString(text ? text : "");
}
void AppDebug::doOk() { dialogs::CloseDialog(window); }

int AppList::numberOfRowsInTableView() const {
  return array_mesh_scripts && n_array_mesh_scripts > 0 ? n_array_mesh_scripts : 0;
}

const char* AppList::tableViewRow(int row) const {
  if (row < 0 || row >= numberOfRowsInTableView()) return nullptr;
  return array_mesh_scripts[row];
}

void AppList::awakeFromNib() { set(); }

void AppList::set() {
  if (!table) return;
  table->dataSource = this;
  table->rowCount = [](void* source, const kit::TableView*) {
    return ((const AppList*)source)->numberOfRowsInTableView();
  };
  table->rowText = [](void* source, const kit::TableView*, int row) {
    return ((const AppList*)source)->tableViewRow(row);
  };
  table->columns = 1;
  table->ReloadData();
}

void AppList::doOk() {
  const int row = table ? table->selectedRow : -1;
  if (const char* name = tableViewRow(row)) LoadMeshScripts(name);
  dialogs::CloseDialog(window);
}
void AppList::doForget() { dialogs::CloseDialog(window); }

void AppOverwrite::doOk() {
  command_act = overwrite_param;
  dialogs::CloseDialog(window);
}
void AppOverwrite::doForget() { dialogs::CloseDialog(window); }

void AppOverwriteSave::doOk() {
  overwrite_result = 1;
  dialogs::CloseDialog(window);
}
void AppOverwriteSave::doForget() {
  overwrite_result = -1;
  dialogs::CloseDialog(window);
}

// ---- Registration ----

namespace {

using dialogs::Connect;
using dialogs::FindAction;
using dialogs::NamedAction;
using dialogs::Register;

template <class T, void (T::*M)()>
void Call(void* t, kit::Control*) {
  (((T*)t)->*M)();
}
template <class T>
void Awake(void* t) {
  ((T*)t)->awakeFromNib();
}

bool CalculateOutlet(void* p, const char* o, void* object) {
  AppProgressCalculate* c = (AppProgressCalculate*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "status", &c->status, object) ||
         Connect(o, "progressBar1", &c->progressBar1, object) || Connect(o, "progressBar2", &c->progressBar2, object) ||
         Connect(o, "progressBar3", &c->progressBar3, object) || Connect(o, "shdedges", &c->shdedges, object) ||
         Connect(o, "shdmap", &c->shdmap, object) || Connect(o, "fullshdmap", &c->fullshdmap, object) ||
         Connect(o, "softshdmap", &c->softshdmap, object);
}
using PC = AppProgressCalculate;
const NamedAction kCalculateActions[] = {
    {"checkInit", Call<PC, &PC::checkInit>},
    {"doProceed:", Call<PC, &PC::doProceed>},
    {"doForget:", Call<PC, &PC::doForget>},
    {"checkShdEdges:", Call<PC, &PC::checkShdEdges>},
    {"checkShdMap:", Call<PC, &PC::checkShdMap>},
    {"checkFullShdMap:", Call<PC, &PC::checkFullShdMap>},
    {"checkSoftShdMap:", Call<PC, &PC::checkSoftShdMap>},
    {"update", Call<PC, &PC::update>},
};
kit::ActionFunction CalculateAction(const char* name) { return FindAction(kCalculateActions, name); }

bool AboutOutlet(void* p, const char* o, void* object) {
  AppAbout* c = (AppAbout*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "nfo", &c->nfo, object) ||
         Connect(o, "version", &c->version, object);
}
const NamedAction kAboutActions[] = {{"doOk:", Call<AppAbout, &AppAbout::doOk>}};
kit::ActionFunction AboutAction(const char* name) { return FindAction(kAboutActions, name); }

bool DebugOutlet(void* p, const char* o, void* object) {
  AppDebug* c = (AppDebug*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "nfo", &c->nfo, object);
}
// setText: takes the bridge's text argument.
void DebugSetText(void* t, kit::Control*) { ((AppDebug*)t)->setText(BridgeMessageArgument().text); }
const NamedAction kDebugActions[] = {{"setText:", DebugSetText}, {"doOk:", Call<AppDebug, &AppDebug::doOk>}};
kit::ActionFunction DebugAction(const char* name) { return FindAction(kDebugActions, name); }

bool ListOutlet(void* p, const char* o, void* object) {
  AppList* c = (AppList*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "table", &c->table, object);
}
const NamedAction kListActions[] = {{"set", Call<AppList, &AppList::set>},
                                    {"doOk:", Call<AppList, &AppList::doOk>},
                                    {"doForget:", Call<AppList, &AppList::doForget>}};
kit::ActionFunction ListAction(const char* name) { return FindAction(kListActions, name); }

template <class T>
bool WindowOutlet(void* p, const char* o, void* object) {
  return Connect(o, "window", &((T*)p)->window, object);
}
const NamedAction kOverwriteActions[] = {{"doOk:", Call<AppOverwrite, &AppOverwrite::doOk>},
                                         {"doForget:", Call<AppOverwrite, &AppOverwrite::doForget>}};
kit::ActionFunction OverwriteAction(const char* name) { return FindAction(kOverwriteActions, name); }
const NamedAction kOverwriteSaveActions[] = {{"doOk:", Call<AppOverwriteSave, &AppOverwriteSave::doOk>},
                                             {"doForget:", Call<AppOverwriteSave, &AppOverwriteSave::doForget>}};
kit::ActionFunction OverwriteSaveAction(const char* name) { return FindAction(kOverwriteSaveActions, name); }

}  // namespace

void RegisterProgressDialogs() {
  Register<AppProgressCalculate>("AppProgressCalculate", CalculateOutlet, CalculateAction,
                                 Awake<AppProgressCalculate>);
  Register<AppAbout>("AppAbout", AboutOutlet, AboutAction, Awake<AppAbout>);
  Register<AppDebug>("AppDebug", DebugOutlet, DebugAction, Awake<AppDebug>);
  Register<AppList>("AppList", ListOutlet, ListAction, Awake<AppList>);
  Register<AppOverwrite>("AppOverwrite", WindowOutlet<AppOverwrite>, OverwriteAction);
  Register<AppOverwriteSave>("AppOverwriteSave", WindowOutlet<AppOverwriteSave>, OverwriteSaveAction);
}
