// The object attribute dialogs of world and added objects, and the general
// view of every object.
#include "editor/dialogs/attributes.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strcmp(), strnlen(), memcpy()

#include "editor/core/interface/toolbar.h"  // Required for: UpdateSelctionToolbar()
#include "editor/state/editlog.h"       // Required for: ADDSCRIPT()
#include "editor/dialogs/bridges.h"         // Required for: BridgeMessageArgument()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/dynlights.h"
#include "editor/dialogs/registry.h"
#include "editor/state/extra_texts.h"  // Required for: AttributesInfosHook
#include "foundation/text.h"  // Required for: str_cmp_match()
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

int table_view_WOADD = -1;
int init_list_box_strings = -1;
int init_list_box_stringsSelectedWO = 0;

namespace {

enum { ROW_TEXT_SIZE = 4096 };
char sstempcnvss[ROW_TEXT_SIZE];

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }
CObject3D* WorldObject(int n) { return n >= 0 && n < Count(Scene.nbWorld) ? Scene.World[n] : nullptr; }
CObject3D* AddedObject(int n) { return n >= 0 && n < Count(Scene.nbAdded) ? Scene.Added[n] : nullptr; }

bool On(const kit::Button* b) { return b && b->state != 0; }
void Empty(kit::TextField* f) {
  if (f) f->SetString("");
}

// A name cut to the field, always terminated.
void CopyName(char (&dst)[OBJECT_NAME_SIZE], const char* src) {
  const size_t n = strnlen(src, OBJECT_NAME_SIZE - 1);
  memcpy(dst, src, n);
  dst[n] = 0;
}

// The information text of the current object, from the selection through its hook.
const char* GetAttributesInfos() {
  const char* text = AttributesInfosHook ? AttributesInfosHook() : nullptr;
  return text ? text : "";
}

void ShowName(kit::TextField* f, const CObject3D* o) {
  if (!f) return;
  char name[OBJECT_NAME_SIZE];
  CopyName(name, o->Name);
  f->SetString(name);
}

// The index of the last of buttons[0..n) that is on (the last one decides);
// -1 when none is.
int LastOn(kit::Button* const* buttons, int n) {
  int k = -1;
  for (int i = 0; i < n; i++)
    if (On(buttons[i])) k = i;
  return k;
}

}  // namespace

// ---- Renaming ----

bool RenameAddedObject(QEL* scene, int n, const char* name) {
  if (!scene || !name || n < 0 || n >= Count(scene->nbAdded) || !scene->Added[n]) return false;
  CObject3D* o = scene->Added[n];
  char fresh[OBJECT_NAME_SIZE], old[OBJECT_NAME_SIZE];
  CopyName(fresh, name);
  CopyName(old, o->Name);
  if (!strcmp(fresh, old)) return true;
  char line[OBJECT_NAME_SIZE + 16];
  snprintf(line, sizeof line, "IMPOSTORNAME \"%s\"", fresh);
  for (int i = 0; i < Count(scene->nbAdded); i++) {
    CObject3D* imp = scene->Added[i];
    if (!imp || i == n || imp->Impostor != n || !imp->AnimString) continue;
    const size_t len = strlen(line);
    char* text = (char*)malloc(len + 1);
    if (text) {
      memcpy(text, line, len + 1);
      free(imp->AnimString);
      imp->AnimString = text;
    }
    char own[OBJECT_NAME_SIZE];
    CopyName(own, imp->Name);
    if (str_cmp_match(own, old)) {
      char renamed[OBJECT_NAME_SIZE + 4];
      snprintf(renamed, sizeof renamed, "%sIMP", fresh);
      CopyName(imp->Name, renamed);
    }
  }
  memcpy(o->Name, fresh, sizeof fresh);
  return true;
}

void PropertySummary(const char* text, char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!text || !text[0]) return;
  int at = 0;
  auto put = [&](const char* s) {
    for (; *s && at < size - 1; s++) out[at++] = *s;
  };
  put(" ( ");
  for (const char* p = text; *p && at < size - 1; p++) {
    if (*p == '\r') continue;
    if (*p == '\n')
      put(" | ");
    else
      out[at++] = *p;
  }
  put(" ) ");
  out[at] = 0;
}

// ---- World objects ----

void AppAttrWO::awakeFromNib() {
  Empty(name);
  Empty(infos);
  for (kit::Button* b : {swb1, swb2, swb3, swb4, swb5}) SetButtonState(b, false);
}

void AppAttrWO::set(int n) {
  nobj = n;
  if (infos) infos->SetString(GetAttributesInfos());
  for (kit::Button* b : {swb1, swb2, swb3, swb4, swb5}) SetButtonState(b, false);
  const CObject3D* o = WorldObject(n);
  if (!o) {
    Empty(name);
    return;
  }
  ShowName(name, o);
  SetButtonState(swb1, o->Status == 0);
  SetButtonState(swb2, o->Status == 1);
  SetButtonState(swb3, o->Status == 2);
  SetButtonState(swb4, o->Status == 55);
  SetButtonState(swb5, Scene.WorldAttribute[n] == 1);
}

void AppAttrWO::swbfn(int k) {
  kit::Button* group[] = {swb1, swb2, swb3, swb4};
  for (int i = 0; i < 4; i++) SetButtonState(group[i], i == k - 1);
}

void AppAttrWO::doOk() {
  if (CObject3D* o = WorldObject(nobj)) {
    if (name) CopyName(o->Name, name->value);
    static const int kKinds[] = {0, 1, 2, 55};
    kit::Button* group[] = {swb1, swb2, swb3, swb4};
    const int k = LastOn(group, 4);
    if (k >= 0) o->Status = kKinds[k];
    Scene.WorldAttribute[nobj] = On(swb5) ? 1 : 0;
    // The lines replay on the current object.
    const int cur = WorldObject(Scene.Focus) ? Scene.Focus : nobj;
    static const char* const kWords[] = {"SETEMPTY", "SETPLAIN", "SETEXTERIOR"};
    const int kind = Scene.World[cur]->Status;
    if (kind >= 0 && kind <= 2) ADDSCRIPT(kWords[kind]);
    ADDSCRIPT("SMOOTHING", Scene.WorldAttribute[cur] == 1 ? 1 : 0);
  }
  dialogs::CloseDialog(window);
}

void AppAttrWO::doForget() { dialogs::CloseDialog(window); }

// ---- Added objects ----

void AppAttrADD::awakeFromNib() {
  Empty(name);
  Empty(infos);
  if (script) script->SetString("");
  for (kit::Button* b : {swb1, swb2, swb3, swb4, swb5, swb6, swb7, prop1, prop2, prop3, prop4, prop5, prop6, prop7})
    SetButtonState(b, false);
}

void AppAttrADD::set(int n) {
  nobj = n;
  if (infos) infos->SetString(GetAttributesInfos());
  for (kit::Button* b : {swb1, swb2, swb3, swb4, swb5, swb6, swb7, prop1, prop2, prop3, prop4, prop5, prop6, prop7})
    SetButtonState(b, false);
  const CObject3D* o = AddedObject(n);
  if (!o) {
    Empty(name);
    if (script) script->SetString("");
    return;
  }
  if (script) script->SetString(o->AnimString ? o->AnimString : "");
  ShowName(name, o);
  if (o->Status & 4) {
    SetButtonState(swb4, true);
  } else {
    SetButtonState(swb1, o->Status == 0);
    SetButtonState(swb2, o->Status == 1);
    SetButtonState(swb3, o->Status == 2);
  }
  SetButtonState(swb5, o->Env != 0);
  SetButtonState(swb6, (o->Status2 & 8) != 0);
  SetButtonState(swb7, (o->Status2 & 16) != 0);
  kit::Button* shapes[] = {prop1, prop2, prop3, prop4, prop5, prop6, prop7};
  const int shape = Scene.AddedProps[n];
  if (shape <= 6) SetButtonState(shapes[shape], true);
}

void AppAttrADD::swbfn(int k) {
  kit::Button* group[] = {swb1, swb2, swb3, swb4};
  for (int i = 0; i < 4; i++) SetButtonState(group[i], i == k - 1);
  if (k == 4) {
    SetButtonState(swb5, false);
    SetButtonState(swb6, false);
  }
}

void AppAttrADD::propfn(int k) {
  kit::Button* group[] = {prop1, prop2, prop3, prop4, prop5, prop6, prop7};
  for (int i = 0; i < 7; i++) SetButtonState(group[i], i == k - 1);
}

bool AppAttrADD::doCommandBySelector(const char* selector) {
  if (!selector || !script) return false;
  if (!strcmp(selector, "insertNewline:")) return script->InsertText("\n"), true;
  if (!strcmp(selector, "insertTab:")) return script->InsertText("\t"), true;
  return false;
}

void AppAttrADD::bone() { LightButtonOne(nobj, script); }
void AppAttrADD::btwo() { LightButtonTwo(nobj, script); }
void AppAttrADD::bnouv() { LightButtonNew(nobj, script); }

void AppAttrADD::doOk() {
  CObject3D* o = AddedObject(nobj);
  if (!o) {
    dialogs::CloseDialog(window);
    return;
  }
  if (name) RenameAddedObject(&Scene, nobj, name->value);
  // The property texts are read again by the next frame (UpdateStuffs).
  const char* text = script ? script->String() : "";
  if (text[0]) {
    const size_t n = strlen(text);
    if (char* copy = (char*)malloc(n + 1)) {
      memcpy(copy, text, n + 1);
      free(o->AnimString);
      o->AnimString = copy;
    }
  } else {
    free(o->AnimString);
    o->AnimString = nullptr;
  }
  static const int kKinds[] = {0, 1, 2, 4};
  kit::Button* kinds[] = {swb1, swb2, swb3, swb4};
  const int k = LastOn(kinds, 4);
  if (k >= 0) o->Status = kKinds[k];
  o->Env = On(swb5) ? 1 : 0;
  kit::Button* shapes[] = {prop1, prop2, prop3, prop4, prop5, prop6, prop7};
  const int shape = LastOn(shapes, 7);
  if (shape >= 0) Scene.AddedProps[nobj] = (unsigned char)shape;
  const int before = o->Status2;
  o->Status2 = On(swb6) ? o->Status2 | 8 : o->Status2 & ~8;
  o->Status2 = On(swb7) ? o->Status2 | 16 : o->Status2 & ~16;
  if ((before ^ o->Status2) & 16) o->Modified = 1;
  // The lines replay on the current object.
  const int cur = AddedObject(Scene.Focus) ? Scene.Focus : nobj;
  switch (Scene.AddedProps[cur]) {
    case 0: ADDSCRIPT("SETBOX"); break;
    case 4: ADDSCRIPT("SETSPHERE"); break;
    case 5: ADDSCRIPT("SETMESH"); break;
    case 6: ADDSCRIPT("SETFULLMESH"); break;
    default: break;
  }
  ADDSCRIPT("ENVMAPPING", Scene.Added[cur]->Env ? 1 : 0);
  dialogs::CloseDialog(window);
}

void AppAttrADD::doForget() { dialogs::CloseDialog(window); }

// ---- The general view ----

namespace {

int RowCount(void* source, const kit::TableView* table) {
  return ((const AppProps*)source)->numberOfRowsInTableView(table);
}
const char* RowText(void* source, const kit::TableView* table, int row) {
  return ((AppProps*)source)->tableViewRow(table, row);
}

void SetUp(kit::TableView* table, AppProps* props) {
  if (!table) return;
  table->dataSource = props;
  table->rowCount = RowCount;
  table->rowText = RowText;
  table->columns = 1;
  table->multipleSelection = true;
  table->columnEditable = false;
  table->ReloadData();
}

void Reload(kit::TableView* table) {
  if (table) table->ReloadData();
}

}  // namespace

void AppProps::awakeFromNib() {
  SetUp(tableWO, this);
  SetUp(tableADD, this);
  table_view_WOADD = -1;
}

int AppProps::numberOfRowsInTableView(const kit::TableView* table) const {
  if (table && table == tableWO) return Count(Scene.nbWorld);
  if (table && table == tableADD) return Count(Scene.nbAdded);
  return 0;
}

const char* AppProps::tableViewRow(const kit::TableView* table, int row) {
  const bool added = table && table == tableADD;
  if (row < 0 || row >= numberOfRowsInTableView(table)) return nullptr;
  const CObject3D* o = added ? Scene.Added[row] : Scene.World[row];
  if (!o) return nullptr;
  if (init_list_box_strings < 0) {
    init_list_box_strings = TOGGLE_ADDED;
    init_list_box_stringsSelectedWO = Scene.Focus;
  }
  bool marked = false;
  if ((init_list_box_strings == 1) == added && (init_list_box_strings == 0 || init_list_box_strings == 1))
    marked = TOGGLE_SELECTION ? WorldObjectSelected[row] != 0 : row == init_list_box_stringsSelectedWO;
  char summary[ROW_TEXT_SIZE];
  PropertySummary(added ? o->AnimString : nullptr, summary, sizeof summary);
  char name[OBJECT_NAME_SIZE];
  CopyName(name, o->Name);
  snprintf(sstempcnvss, sizeof sstempcnvss, marked ? "[*%d] %s (v:%d,f:%d) %s" : "[%d] %s (v:%d,f:%d) %s", row, name,
           o->nVertices, o->nFaces, summary);
  return sstempcnvss;
}

void AppProps::tableViewSelectionDidChange(kit::TableView* table) {
  if (!table || (table != tableWO && table != tableADD)) return;
  const int row = table->selectedRow;
  if (row < 0) return;
  const int which = table == tableADD ? 1 : 0;
  TOGGLE_ADDED = which;
  Scene.Focus = row;
  if (which != table_view_WOADD) {
    // The table used before loses its marks.
    if (table_view_WOADD == 0) Reload(tableWO);
    if (table_view_WOADD == 1) Reload(tableADD);
    table_view_WOADD = TOGGLE_ADDED;
  }
}

void AppProps::doOk() {
  kit::TableView* table = TOGGLE_ADDED ? tableADD : tableWO;
  const int n = Count(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld);
  int chosen = 0;
  for (int i = 0; i < n; i++) {
    const bool on = table && table->IsRowSelected(i);
    WorldObjectSelected[i] = on ? 1 : 0;
    if (on) {
      Scene.Focus = i;
      chosen++;
    }
  }
  TOGGLE_SELECTION = chosen >= 2 ? 1 : 0;
  UpdateSelctionToolbar();
  dialogs::CloseDialog(window);
  table_view_WOADD = -1;
  init_list_box_strings = -1;
}

// Closing without a choice forgets the marks' first row as OK does.
void AppProps::doForget() {
  dialogs::CloseDialog(window);
  table_view_WOADD = -1;
  init_list_box_strings = -1;
}

// ---- Registration ----

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

template <class T, void (T::*M)()>
void Call(void* t, kit::Control*) {
  (((T*)t)->*M)();
}
template <class T, void (T::*M)(int), int K>
void CallK(void* t, kit::Control*) {
  (((T*)t)->*M)(K);
}
template <class T>
void SetFromBridge(void* t, kit::Control*) {
  ((T*)t)->set(BridgeMessageArgument().number);
}

bool AttrWOOutlet(void* p, const char* o, void* object) {
  AppAttrWO* c = (AppAttrWO*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "name", &c->name, object) ||
         Connect(o, "infos", &c->infos, object) || Connect(o, "swb1", &c->swb1, object) ||
         Connect(o, "swb2", &c->swb2, object) || Connect(o, "swb3", &c->swb3, object) ||
         Connect(o, "swb4", &c->swb4, object) || Connect(o, "swb5", &c->swb5, object);
}
const NamedAction kAttrWOActions[] = {
    {"set:", SetFromBridge<AppAttrWO>},
    {"swbfn1:", CallK<AppAttrWO, &AppAttrWO::swbfn, 1>},
    {"swbfn2:", CallK<AppAttrWO, &AppAttrWO::swbfn, 2>},
    {"swbfn3:", CallK<AppAttrWO, &AppAttrWO::swbfn, 3>},
    {"swbfn4:", CallK<AppAttrWO, &AppAttrWO::swbfn, 4>},
    {"swbfn5:", [](void*, kit::Control*) {}},
    {"doOk:", Call<AppAttrWO, &AppAttrWO::doOk>},
    {"doForget:", Call<AppAttrWO, &AppAttrWO::doForget>},
};

bool AttrADDOutlet(void* p, const char* o, void* object) {
  AppAttrADD* c = (AppAttrADD*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "name", &c->name, object) ||
         Connect(o, "infos", &c->infos, object) || Connect(o, "script", &c->script, object) ||
         Connect(o, "swb1", &c->swb1, object) || Connect(o, "swb2", &c->swb2, object) ||
         Connect(o, "swb3", &c->swb3, object) || Connect(o, "swb4", &c->swb4, object) ||
         Connect(o, "swb5", &c->swb5, object) || Connect(o, "swb6", &c->swb6, object) ||
         Connect(o, "swb7", &c->swb7, object) || Connect(o, "prop1", &c->prop1, object) ||
         Connect(o, "prop2", &c->prop2, object) || Connect(o, "prop3", &c->prop3, object) ||
         Connect(o, "prop4", &c->prop4, object) || Connect(o, "prop5", &c->prop5, object) ||
         Connect(o, "prop6", &c->prop6, object) || Connect(o, "prop7", &c->prop7, object) ||
         Connect(o, "one", &c->one, object) || Connect(o, "two", &c->two, object) ||
         Connect(o, "nouv", &c->nouv, object);
}
const NamedAction kAttrADDActions[] = {
    {"set:", SetFromBridge<AppAttrADD>},
    {"swbfn1:", CallK<AppAttrADD, &AppAttrADD::swbfn, 1>},
    {"swbfn2:", CallK<AppAttrADD, &AppAttrADD::swbfn, 2>},
    {"swbfn3:", CallK<AppAttrADD, &AppAttrADD::swbfn, 3>},
    {"swbfn4:", CallK<AppAttrADD, &AppAttrADD::swbfn, 4>},
    {"swbfn5:", [](void*, kit::Control*) {}},
    {"swbfn6:", [](void*, kit::Control*) {}},
    {"swbfn7:", [](void*, kit::Control*) {}},
    {"propfn1:", CallK<AppAttrADD, &AppAttrADD::propfn, 1>},
    {"propfn2:", CallK<AppAttrADD, &AppAttrADD::propfn, 2>},
    {"propfn3:", CallK<AppAttrADD, &AppAttrADD::propfn, 3>},
    {"propfn4:", CallK<AppAttrADD, &AppAttrADD::propfn, 4>},
    {"propfn5:", CallK<AppAttrADD, &AppAttrADD::propfn, 5>},
    {"propfn6:", CallK<AppAttrADD, &AppAttrADD::propfn, 6>},
    {"propfn7:", CallK<AppAttrADD, &AppAttrADD::propfn, 7>},
    {"bone:", Call<AppAttrADD, &AppAttrADD::bone>},
    {"btwo:", Call<AppAttrADD, &AppAttrADD::btwo>},
    {"bnouv:", Call<AppAttrADD, &AppAttrADD::bnouv>},
    {"doOk:", Call<AppAttrADD, &AppAttrADD::doOk>},
    {"doForget:", Call<AppAttrADD, &AppAttrADD::doForget>},
};

bool PropsOutlet(void* p, const char* o, void* object) {
  AppProps* c = (AppProps*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "tableWO", &c->tableWO, object) ||
         Connect(o, "tableADD", &c->tableADD, object);
}
const NamedAction kPropsActions[] = {
    {"reloadData",
     [](void* t, kit::Control*) {
       Reload(((AppProps*)t)->tableWO);
       Reload(((AppProps*)t)->tableADD);
     }},
    {"tableViewSelectionDidChange:",
     [](void* t, kit::Control* sender) {
       ((AppProps*)t)->tableViewSelectionDidChange(
           sender && sender->kind == kit::KIND_TABLE ? static_cast<kit::TableView*>(sender) : nullptr);
     }},
    {"doOk:", Call<AppProps, &AppProps::doOk>},
    {"doForget:", Call<AppProps, &AppProps::doForget>},
};

}  // namespace

void RegisterAttributeDialogs() {
  dialogs::Register<AppAttrWO>(
      "AppAttrWO", AttrWOOutlet, [](const char* n) { return dialogs::FindAction(kAttrWOActions, n); },
      [](void* t) { ((AppAttrWO*)t)->awakeFromNib(); });
  dialogs::Register<AppAttrADD>(
      "AppAttrADD", AttrADDOutlet, [](const char* n) { return dialogs::FindAction(kAttrADDActions, n); },
      [](void* t) { ((AppAttrADD*)t)->awakeFromNib(); });
  dialogs::Register<AppProps>(
      "AppProps", PropsOutlet, [](const char* n) { return dialogs::FindAction(kPropsActions, n); },
      [](void* t) { ((AppProps*)t)->awakeFromNib(); });
  RegisterDynLightDialog();
}
