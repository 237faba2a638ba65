// The object selection commands: whole tables, exterior or interior world
// objects, added objects by name, script, texture, morphing, impostor or level
// of detail, the inverted selection, and the added objects' scripts and names.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strcmp()

#include "editor/commands/commands.h"
#include "editor/dialogs/commandbridges.h"  // Required for: the string and texture selection dialogs
#include "editor/state/editlog.h"  // Required for: ADDSCRIPT()
#include "editor/state/extra_files.h"  // Required for: seltex_world, SELECTBYNAME_search_name
#include "editor/state/modes.h"        // Required for: BIDULE_SELECTED
#include "editor/text/publicvalues.h"  // Required for: SET_TOGGLE_SELECTION()
#include "mesh/object/object3d.h"
#include "scene/editorhooks.h"  // Required for: SendMessage()
#include "scene/properties.h"   // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

namespace {

int WorldCount() { return Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? (int)SCENE_OBJECTS : Scene.nbWorld; }
int AddedCount() { return Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? (int)SCENE_OBJECTS : Scene.nbAdded; }

CObject3D* AddedAt(int i) { return i >= 0 && i < AddedCount() ? Scene.Added[i] : nullptr; }

void Press(int id) { SendMessage(1, 12, id, 3); }

void Activate() {
  TOGGLE_SELECTION = 1;
  BIDULE_SELECTED = 1;
}

int Refresh() {
  SET_TOGGLE_SELECTION();
  return COMMON_END;
}

void MarkWorld() {
  for (int i = 0; i < WorldCount(); i++)
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
}
void MarkAdded() {
  for (int i = 0; i < AddedCount(); i++)
    if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
}

// Flag and changed flag of slot i of a table.
void Choose(CObject3D* o, int i, bool chosen) {
  WorldObjectSelected[i] = chosen ? 1 : 0;
  if (o) o->Modified = chosen ? 1 : 0;
}

int AllWorld(int) {
  if (WorldCount() == 0) return NothingToDo();
  MarkAdded();
  for (int i = 0; i < WorldCount(); i++) {
    WorldObjectSelected[i] = 1;
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
  }
  ADDSCRIPT("ALLWORLD");
  TOGGLE_ADDED = 0;
  Activate();
  Press(40179);
  return COMMON_END;
}

int AllAdded(int) {
  if (AddedCount() == 0) return NothingToDo();
  MarkWorld();
  for (int i = 0; i < AddedCount(); i++) {
    WorldObjectSelected[i] = 1;
    if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
  }
  ADDSCRIPT("ALLADDED");
  TOGGLE_ADDED = 1;
  Activate();
  Press(40179);
  return COMMON_END;
}

int InvertSelection(int) {
  const int n = TOGGLE_ADDED ? AddedCount() : WorldCount();
  CObject3D** table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  for (int i = 0; i < n; i++) {
    WorldObjectSelected[i] = WorldObjectSelected[i] == 0 ? 1 : 0;
    if (table[i]) table[i]->Modified = 1;
  }
  ADDSCRIPT("INVSELECTION");
  return COMMON_END;
}

// 639 selects the exterior world objects, 640 the others.
int WorldByKind(int id) {
  if (WorldCount() == 0 && TOGGLE_ADDED == 0) {
    NothingToDo();
    return Refresh();
  }
  const bool exterior = id == 639;
  Press(40179);
  for (int i = 0; i < WorldCount(); i++) {
    CObject3D* o = Scene.World[i];
    Choose(o, i, o && (o->Status == 2) == exterior);
  }
  Activate();
  ADDSCRIPT(exterior ? "SELECTEXTERIOR" : "ALLINTERIOR");
  return Refresh();
}

int AddedWithoutScript(int) {
  if (AddedCount() == 0) {
    NothingToDo();
    return Refresh();
  }
  Press(40179);
  Press(40164);
  MarkWorld();
  for (int i = 0; i < AddedCount(); i++) {
    CObject3D* o = Scene.Added[i];
    const bool chosen = o && !o->AnimString;
    WorldObjectSelected[i] = chosen ? 1 : 0;
    if (o) o->Modified = 1;
    if (!chosen) continue;
    Scene.Focus = i;
    TOGGLE_ADDED = 1;
    Activate();
  }
  ADDSCRIPT("SELECTADDEDWITHOUTSCRIPT");
  return Refresh();
}

int AddedByMorphing(int) {
  if (AddedCount() == 0) return Refresh();
  Press(40179);
  Press(40164);
  MarkWorld();
  for (int i = 0; i < AddedCount(); i++) {
    CObject3D* o = Scene.Added[i];
    const bool chosen = o && o->nKeys > 0;
    WorldObjectSelected[i] = chosen ? 1 : 0;
    if (o) o->Modified = 1;
    if (!chosen) continue;
    TOGGLE_ADDED = 1;
    Activate();
  }
  return Refresh();
}

// The bases the impostors stand for: 15007 every one, 15008 the morphing ones.
int ImpostorReferents(int id) {
  if (AddedCount() == 0) return Refresh();
  for (int i = 0; i < AddedCount(); i++) {
    WorldObjectSelected[i] = 0;
    if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
  }
  for (int i = 0; i < AddedCount(); i++) {
    const CObject3D* o = Scene.Added[i];
    if (!o) continue;
    const CObject3D* base = AddedAt(o->Impostor);
    if (base && (id == 15007 || base->nKeys > 0)) WorldObjectSelected[o->Impostor] = 1;
  }
  TOGGLE_ADDED = 1;
  Activate();
  Press(40179);
  Press(40164);
  return Refresh();
}

int BaseFromImpostor(int) {
  if (AddedCount() == 0 || !TOGGLE_ADDED) return NothingToDo();
  Press(40164);
  const CObject3D* o = AddedAt(Scene.Focus);
  if (o && AddedAt(o->Impostor)) {
    Scene.Focus = o->Impostor;
    ADDSCRIPT("SELECTADDEDBASE");
  }
  return COMMON_END;
}

// The impostors sharing the current object's base (or standing for the
// current object), with the current object.
int RelativeImpostors(int) {
  if (AddedCount() == 0) return Refresh();
  Press(40179);
  Press(40164);
  MarkWorld();
  const int c = Scene.Focus;
  const CObject3D* current = AddedAt(c);
  int base = c;
  if (current && AddedAt(current->Impostor)) {
    base = current->Impostor;
    Scene.FocusOld = c;
    Scene.Focus = base;
  }
  bool any = false;
  for (int i = 0; i < AddedCount(); i++) {
    CObject3D* o = Scene.Added[i];
    const bool chosen = current && o && o->Impostor == base;
    WorldObjectSelected[i] = chosen ? 1 : 0;
    if (o) o->Modified = 1;
    any = any || chosen;
  }
  if (any) {
    TOGGLE_ADDED = 1;
    Activate();
  }
  if (AddedAt(Scene.Focus)) WorldObjectSelected[Scene.Focus] = 1;
  return Refresh();
}

// 16049: the added objects with a level of detail; 16050: those of them that
// impostors stand for.
int WithLevelOfDetail(int id) {
  const int n = AddedCount();
  unsigned char base[SCENE_OBJECTS];
  for (int i = 0; i < n; i++) base[i] = id == 16049;
  if (id == 16050)
    for (int i = 0; i < n; i++)
      if (Scene.Added[i] && AddedAt(Scene.Added[i]->Impostor)) base[Scene.Added[i]->Impostor] = 1;
  bool any = false;
  for (int i = 0; i < n; i++) {
    const CObject3D* o = Scene.Added[i];
    const bool chosen = o && base[i] && o->child;
    WorldObjectSelected[i] = chosen ? 1 : 0;
    any = any || chosen;
  }
  if (!any) return NothingToDo();
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  MarkWorld();
  MarkAdded();
  Press(40179);
  return COMMON_END;
}

// The string dialog's searches; the log line keeps the text the dialog opened
// with, whatever is typed into it.
struct Search {
  int id;
  void (*dialog)();
  const char* keyword;  // null: no line
  bool added;           // searches the added objects
  bool activates;
};
const Search kSearches[] = {
    {470, SelectNamesC, "SELECTBYNAMES", false, true},
    {602, addSelectNamesC, "SELECTADDEDBYNAMES", true, true},
    {15578, addSelectNamesStrictC, nullptr, true, false},
    {509, addSelectByScriptC, "SELECTADDEDBYSCRIPT", true, false},
    {641, addSelectByScriptLessC, "SELECTADDEDBYSCRIPTLESS", true, false},
};

int SearchDialog(int id) {
  const Search* s = nullptr;
  for (const Search& c : kSearches)
    if (c.id == id) s = &c;
  if (!s) return COMMON_END;
  // A name search refuses only when its table is empty and active; a script
  // search whenever there is no added object.
  const bool script = id == 509 || id == 641;
  const bool refused = script ? AddedCount() == 0
                       : s->added ? AddedCount() == 0 && TOGGLE_ADDED == 1
                                  : WorldCount() == 0 && TOGGLE_ADDED == 0;
  if (refused) {
    NothingToDo();
    return Refresh();
  }
  snprintf(SELECTBYNAME_search_name, sizeof SELECTBYNAME_search_name, "SEARCH");
  char opened[SEARCH_NAME_SIZE];
  snprintf(opened, sizeof opened, "%s", SELECTBYNAME_search_name);
  s->dialog();
  Press(40096);
  if (s->activates) Activate();
  if (s->keyword) ADDSCRIPT(s->keyword, opened);
  return Refresh();
}

// 46016 selects world objects by texture, 46018 added objects.
int ByTexture(int id) {
  if (WorldCount() == 0 && AddedCount() == 0) {
    NothingToDo();
    return Refresh();
  }
  seltex_world = id == 46016 ? 1 : 0;
  if (id == 46016)
    SelectTextureC();
  else
    addSelectTextureC();
  return Refresh();
}

int BaseName(int) {
  SetBaseNameC();
  return COMMON_END;
}

// The added objects' script and name dialogs, opened in added mode only.
int AddedDialog(int id) {
  if (!TOGGLE_ADDED || AddedCount() == 0) return NothingToDo();
  switch (id) {
    case 642:
      SELECTBYNAME_search_name[0] = 0;
      QuickSetOfScriptC();
      break;
    case 644:
      snprintf(SELECTBYNAME_search_name, sizeof SELECTBYNAME_search_name, "GLAK");
      addSetNamesC();
      break;
    case 15004: addAddScriptC(); break;
    default: break;
  }
  return COMMON_END;
}

void FreeScript(CObject3D* o) {
  if (!o) return;
  free(o->AnimString);
  o->AnimString = nullptr;
}

int ResetScripts(int) {
  if (AddedCount() == 0 || !TOGGLE_ADDED) return NothingToDo();
  CommandTooltip("RESET SCRIPT");
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < AddedCount(); i++)
      if (WorldObjectSelected[i]) FreeScript(Scene.Added[i]);
  } else {
    CObject3D* o = AddedAt(Scene.Focus);
    if (o && strcmp(o->Name, "TAG") != 0) FreeScript(o);
  }
  for (int i = 0; i < AddedCount(); i++) FSM_Execute(&Scene, i);
  return COMMON_END;
}

}  // namespace

void RegisterSelectionCommands() {
  AddCommand(516, AllWorld);
  AddCommand(515, AllAdded);
  AddCommand(628, InvertSelection);
  AddCommand(639, WorldByKind);
  AddCommand(640, WorldByKind);
  AddCommand(646, AddedWithoutScript);
  AddCommand(15009, AddedByMorphing);
  AddCommand(15007, ImpostorReferents);
  AddCommand(15008, ImpostorReferents);
  AddCommand(15579, BaseFromImpostor);
  AddCommand(57215, RelativeImpostors);
  AddCommand(16049, WithLevelOfDetail);
  AddCommand(16050, WithLevelOfDetail);
  AddCommand(513, ResetScripts);
  for (const Search& s : kSearches) AddCommand(s.id, SearchDialog);
  AddCommand(46016, ByTexture);
  AddCommand(46018, ByTexture);
  AddCommand(15011, BaseName);
  for (int id : {642, 644, 15004}) AddCommand(id, AddedDialog);
}
