// The selection commands: whole tables, the inverted selection, exterior and
// interior world objects, added objects without a script, the name and script
// searches, impostor referents and relatives, and the script reset.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "commands_fixture.h"
#include "editor/core/interface/toolbar.h"
#include "editor/state/editlog.h"
#include "editor/dialogs/bridges.h"
#include "editor/core/undo/undo.h"
#include "editor/state/banks.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_files.h"
#include "editor/state/modes.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

const char kNothing[] = "There is nothing to do with your selection.";

char* Text(const char* s) { return strdup(s); }

std::vector<int> Flags(int n) { return std::vector<int>(WorldObjectSelected, WorldObjectSelected + n); }

std::vector<int> Changed(CObject3D** table, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; i++) out.push_back(table[i]->Modified);
  return out;
}

class SelectionCommands : public CommandTest {};

TEST_F(SelectionCommands, WholeTables) {
  const struct {
    int id, worlds, addeds;
    const char* line;  // null: refused
    int added;
  } rows[] = {{516, 0, 2, nullptr, 0}, {516, 2, 1, "ALLWORLD", 0}, {515, 2, 0, nullptr, 0}, {515, 1, 3, "ALLADDED", 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EmptyTables();
    for (int i = 0; i < r.worlds; i++) World();
    for (int i = 0; i < r.addeds; i++) Added();
    TOGGLE_ADDED = 1 - r.added;
    TOGGLE_SELECTION = BIDULE_SELECTED = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    const int infos = Infos(), lines = nScriptEdit_Log;
    Run(r.id);
    if (!r.line) {
      EXPECT_EQ(Infos(), infos + 1);
      EXPECT_EQ(LastInfo(), kNothing);
      EXPECT_EQ(nScriptEdit_Log, lines);
      EXPECT_EQ(TOGGLE_SELECTION, 0);
      continue;
    }
    const int n = r.added ? r.addeds : r.worlds;
    EXPECT_EQ(Flags(n), std::vector<int>(n, 1));
    EXPECT_EQ(Changed(Scene.World, r.worlds), std::vector<int>(r.worlds, 1));
    EXPECT_EQ(Changed(Scene.Added, r.addeds), std::vector<int>(r.addeds, 1));
    EXPECT_EQ(Log(lines), std::vector<std::string>{r.line});
    EXPECT_EQ(TOGGLE_ADDED, r.added);
    EXPECT_EQ(TOGGLE_SELECTION, 1);
    EXPECT_EQ(BIDULE_SELECTED, 1);
    EXPECT_EQ(ButtonState(40179) & 2, 2);
  }
}

// 0 becomes 1, any other value 0, in the active table only.
TEST_F(SelectionCommands, InvertSelection) {
  for (int i = 0; i < 4; i++) World();
  Added();
  const int before[] = {2, 0, 1, 0};
  for (int added : {0, 1}) {
    SCOPED_TRACE(added);
    TOGGLE_ADDED = added;
    for (int i = 0; i < 4; i++) WorldObjectSelected[i] = before[i];
    for (int i = 0; i < 4; i++) Scene.World[i]->Modified = 0;
    Scene.Added[0]->Modified = 0;
    const int lines = nScriptEdit_Log;
    Run(628);
    EXPECT_EQ(Flags(4), added ? (std::vector<int>{0, 0, 1, 0}) : (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(Changed(Scene.World, 4), std::vector<int>(4, added ? 0 : 1));
    EXPECT_EQ(Scene.Added[0]->Modified, added);
    EXPECT_EQ(Log(lines), std::vector<std::string>{"INVSELECTION"});
  }
}

// Exterior (kind 2) or interior world objects; with none of the kind every
// flag is 0 and the multiple selection is still on.
TEST_F(SelectionCommands, WorldExteriorAndInterior) {
  for (int i = 0; i < 3; i++) World();
  const struct {
    int id;
    int kinds[3];
    std::vector<int> flags;
    const char* line;
  } rows[] = {{639, {0, 1, 0}, {0, 0, 0}, "SELECTEXTERIOR"},  // ALLEXTERIOR makes them exterior
              {639, {2, 0, 2}, {1, 0, 1}, "SELECTEXTERIOR"},
              {640, {2, 0, 1}, {0, 1, 1}, "ALLINTERIOR"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    for (int i = 0; i < 3; i++) {
      Scene.World[i]->Status = r.kinds[i];
      Scene.World[i]->Modified = 1;
      WorldObjectSelected[i] = 1;
    }
    TOGGLE_SELECTION = BIDULE_SELECTED = 0;
    SetToolbarButtonState(40179, 1);
    const int lines = nScriptEdit_Log;
    Run(r.id);
    EXPECT_EQ(Flags(3), r.flags);
    EXPECT_EQ(Changed(Scene.World, 3), r.flags);
    EXPECT_EQ(TOGGLE_SELECTION, 1);
    EXPECT_EQ(BIDULE_SELECTED, 1);
    EXPECT_EQ(ButtonState(40179) & 2, 2);
    EXPECT_EQ(Log(lines), std::vector<std::string>{r.line});
  }
  EXPECT_EQ(Infos(), 0);
}

TEST_F(SelectionCommands, WorldExteriorRefusesWithoutWorldObjectsInWorldMode) {
  Run(639);
  EXPECT_EQ(LastInfo(), kNothing);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
}

// Every script-less added object is selected; the last of them ends current.
TEST_F(SelectionCommands, AddedWithoutScriptLeavesTheLastCurrent) {
  World();
  for (int i = 0; i < 4; i++) Added();
  Scene.Added[1]->AnimString = Text("INIT : LIGHT");
  Scene.Added[3]->AnimString = Text("DRAWFLAT");
  Scene.Focus = 1;
  const int lines = nScriptEdit_Log;
  Run(646);
  EXPECT_EQ(Flags(4), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(Changed(Scene.Added, 4), std::vector<int>(4, 1));
  EXPECT_EQ(Scene.World[0]->Modified, 1);
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(ButtonState(40179) & 2, 2);
  EXPECT_EQ(ButtonState(40164) & 2, 2);
  EXPECT_EQ(Log(lines), std::vector<std::string>{"SELECTADDEDWITHOUTSCRIPT"});
}

// The searches log the text the dialog opened with, "SEARCH", whatever the
// dialog was answered.
TEST_F(SelectionCommands, SearchesLogTheSearchText) {
  World();
  Added();
  const struct {
    int id;
    const char* dialog;
    const char* line;  // null: none
    bool activates;
  } rows[] = {{470, "SelectNamesC", "SELECTBYNAMES SEARCH", true},
              {602, "addSelectNamesC", "SELECTADDEDBYNAMES SEARCH", true},
              {15578, "addSelectNamesStrictC", nullptr, false},
              {509, "addSelectByScriptC", "SELECTADDEDBYSCRIPT SEARCH", false},
              {641, "addSelectByScriptLessC", "SELECTADDEDBYSCRIPTLESS SEARCH", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    snprintf(SELECTBYNAME_search_name, sizeof SELECTBYNAME_search_name, "old");
    TOGGLE_SELECTION = 0;
    DialogCallsClear();
    ASSERT_TRUE(DialogAnswerPath("Box"));
    const int lines = nScriptEdit_Log;
    Run(r.id);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{r.dialog});
    EXPECT_EQ(DialogAnswersPending(), 0);
    EXPECT_STREQ(SELECTBYNAME_search_name, "SEARCH");
    EXPECT_EQ(Log(lines), r.line ? std::vector<std::string>{r.line} : std::vector<std::string>{});
    EXPECT_EQ(TOGGLE_SELECTION, r.activates ? 1 : 0);
    EXPECT_EQ(ButtonState(40096) & 2, 2);
  }
  EXPECT_EQ(Infos(), 0);
}

// The dialogs that do the selecting or naming from their OK action: what each
// command sets before it opens its dialog, and its refusal.
TEST_F(SelectionCommands, DialogsOpenWithTheirSettings) {
  const struct {
    int id, worlds, addeds, added;
    const char* dialog;  // null: refused
    const char* search;  // the search text after the command, null: not checked
    int texturesOfWorld;
  } rows[] = {{46016, 1, 0, 0, "SelectTextureC", nullptr, 1},   {46018, 0, 1, 0, "addSelectTextureC", nullptr, 0},
              {46016, 0, 0, 0, nullptr, nullptr, -1},            {15011, 0, 0, 0, "SetBaseNameC", nullptr, -1},
              {642, 0, 1, 1, "QuickSetOfScriptC", "", -1},       {644, 0, 1, 1, "addSetNamesC", "GLAK", -1},
              {15004, 0, 1, 1, "addAddScriptC", nullptr, -1},    {642, 1, 1, 0, nullptr, nullptr, -1},
              {644, 1, 0, 1, nullptr, nullptr, -1},              {602, 0, 0, 1, nullptr, nullptr, -1},
              {470, 0, 1, 0, nullptr, nullptr, -1},              {509, 1, 0, 0, nullptr, nullptr, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EmptyTables();
    for (int i = 0; i < r.worlds; i++) World();
    for (int i = 0; i < r.addeds; i++) Added();
    TOGGLE_ADDED = r.added;
    seltex_world = -1;
    snprintf(SELECTBYNAME_search_name, sizeof SELECTBYNAME_search_name, "old");
    DialogCallsClear();
    const int infos = Infos(), lines = nScriptEdit_Log;
    Run(r.id);
    EXPECT_EQ(nScriptEdit_Log, lines);
    if (!r.dialog) {
      EXPECT_EQ(Infos(), infos + 1);
      EXPECT_EQ(LastInfo(), kNothing);
      EXPECT_TRUE(Dialogs().empty());
      continue;
    }
    EXPECT_EQ(Infos(), infos);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{r.dialog});
    if (r.search) EXPECT_STREQ(SELECTBYNAME_search_name, r.search);
    EXPECT_EQ(seltex_world, r.texturesOfWorld);
  }
  seltex_world = 1;
}

// Morphing objects, levels of detail (16050: of impostor bases only) and the
// base of the current impostor.
TEST_F(SelectionCommands, MorphingDetailAndBase) {
  for (int i = 0; i < 4; i++) Added();
  Scene.Added[1]->nKeys = 1;
  Scene.Added[3]->Impostor = 2;
  Scene.Added[1]->Impostor = 0;
  const struct {
    int id;
    std::vector<int> lods;  // objects given a level of detail
    std::vector<int> flags;  // empty: refused
  } rows[] = {{15009, {}, {0, 1, 0, 0}},       {16049, {}, {}},
              {16049, {0, 3}, {1, 0, 0, 1}},  {16050, {3}, {}},
              {16050, {0, 2, 3}, {1, 0, 1, 0}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    for (int i = 0; i < 4; i++) {
      ReleaseUndoObject(Scene.Added[i]->child);
      Scene.Added[i]->child = nullptr;
      WorldObjectSelected[i] = 1;
    }
    for (int i : r.lods) {
      Scene.Added[i]->child = new CObject3D;
      Scene.Added[i]->child->Cube(1, 1, 1);
    }
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    const int infos = Infos();
    Run(r.id);
    if (r.flags.empty()) {
      EXPECT_EQ(Infos(), infos + 1);
      EXPECT_EQ(LastInfo(), kNothing);
      EXPECT_EQ(TOGGLE_SELECTION, 0);
      continue;
    }
    EXPECT_EQ(Flags(4), r.flags);
    EXPECT_EQ(TOGGLE_ADDED, 1);
    EXPECT_EQ(TOGGLE_SELECTION, 1);
    EXPECT_EQ(ButtonState(40179) & 2, 2);
  }
  Scene.Added[1]->nKeys = 0;
  // The base of the current impostor becomes current.
  TOGGLE_ADDED = 1;
  Scene.Focus = 3;
  const int lines = nScriptEdit_Log;
  Run(15579);
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(Log(lines), std::vector<std::string>{"SELECTADDEDBASE"});
  Run(15579);  // a base stands for nothing
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(nScriptEdit_Log, lines + 1);
}

// The bases the impostors stand for (15008: those that morph) are selected.
TEST_F(SelectionCommands, ImpostorReferents) {
  for (int i = 0; i < 5; i++) Added();
  Scene.Added[2]->Impostor = 0;
  Scene.Added[3]->Impostor = 1;
  Scene.Added[4]->Impostor = 4000;  // names no object
  Scene.Added[1]->nKeys = 2;
  const struct {
    int id;
    std::vector<int> flags;
  } rows[] = {{15007, {1, 1, 0, 0, 0}}, {15008, {0, 1, 0, 0, 0}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    for (int i = 0; i < 5; i++) WorldObjectSelected[i] = 1;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    Run(r.id);
    EXPECT_EQ(Flags(5), r.flags);
    EXPECT_EQ(Changed(Scene.Added, 5), std::vector<int>(5, 1));
    EXPECT_EQ(TOGGLE_ADDED, 1);
    EXPECT_EQ(TOGGLE_SELECTION, 1);
  }
  Scene.Added[1]->nKeys = 0;  // the keys were never made
}

// From an impostor: its base becomes current and every impostor of that base
// is selected with it; from a base: its impostors and itself.
TEST_F(SelectionCommands, RelativeImpostors) {
  for (int i = 0; i < 5; i++) Added();
  Scene.Added[1]->Impostor = 0;
  Scene.Added[3]->Impostor = 0;
  Scene.Added[4]->Impostor = 2;
  const struct {
    int current;
    int focus, previous;
    std::vector<int> flags;
  } rows[] = {{3, 0, 3, {1, 1, 0, 1, 0}}, {2, 2, 7, {0, 0, 1, 0, 1}}, {4, 2, 4, {0, 0, 1, 0, 1}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.current);
    Scene.Focus = r.current;
    Scene.FocusOld = 7;
    TOGGLE_ADDED = 1;
    TOGGLE_SELECTION = 0;
    Run(57215);
    EXPECT_EQ(Scene.Focus, r.focus);
    EXPECT_EQ(Scene.FocusOld, r.previous);
    EXPECT_EQ(Flags(5), r.flags);
    EXPECT_EQ(TOGGLE_SELECTION, 1);
  }
}

// With a multiple selection the selected objects' scripts go; otherwise the
// current object's, unless it is named "TAG".
TEST_F(SelectionCommands, ResetScripts) {
  for (int i = 0; i < 3; i++) Added();
  snprintf(Scene.Added[2]->Name, OBJECT_NAME_SIZE, "TAG");
  const struct {
    int selection, current;
    std::vector<bool> kept;
  } rows[] = {{1, 0, {false, true, false}}, {0, 1, {true, false, true}}, {0, 2, {true, true, true}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.current);
    for (int i = 0; i < 3; i++) {
      free(Scene.Added[i]->AnimString);
      Scene.Added[i]->AnimString = Text("DRAWFLAT");
    }
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    WorldObjectSelected[1] = 0;
    TOGGLE_ADDED = 1;
    TOGGLE_SELECTION = r.selection;
    Scene.Focus = r.current;
    Run(513);
    for (int i = 0; i < 3; i++) EXPECT_EQ(Scene.Added[i]->AnimString != nullptr, r.kept[i]) << i;
  }
  TOGGLE_ADDED = 0;
  Run(513);
  EXPECT_EQ(LastInfo(), kNothing);
}

// The replication commands: a bank command takes its bank, refused while the
// bank is empty; a "From Selected" command takes the current object, refused
// without one; fur needs a world object.
TEST_F(SelectionCommands, GenerationCommandsOpenTheirDialogs) {
  CObject3D bank;
  const struct {
    int id;
    bool bankFilled;  // bank 2 holds an object
    int focus;
    const char* dialog;  // null: refused with the message
    const char* message;
    int bankNumber;
  } rows[] = {
      {681, true, 0, "GridC", nullptr, 1},
      {681, false, 0, nullptr, "You must set up BANK objects first.", 1},
      {16343, false, 0, "GridC", nullptr, -1},
      {16343, false, -1, nullptr, kNothing, -1},
      {535, true, 0, "ShapedC", nullptr, 1},
      {16344, false, 0, "ShapedC", nullptr, -1},
      {693, true, 0, "FractalC", nullptr, 1},
      {16346, false, 0, "FractalC", nullptr, -1},
      {57102, true, 0, "PopulatedC", nullptr, 1},
      {16347, false, -1, nullptr, kNothing, -1},
      {57133, false, 0, "PlumeC", nullptr, -1},
      {57133, false, -1, nullptr, kNothing, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EmptyTables();
    World();
    Scene.Focus = r.focus;
    TOGGLE_ADDED = 0;
    BANK_OBJ_NUMBER = -1;
    Bank_Object[1] = r.bankFilled ? &bank : nullptr;
    DialogCallsClear();
    const int infos = Infos();
    Run(r.id);
    Bank_Object[1] = nullptr;
    if (r.dialog) {
      EXPECT_EQ(Dialogs(), std::vector<std::string>{r.dialog});
      EXPECT_EQ(Infos(), infos);
    } else {
      EXPECT_EQ(Dialogs(), std::vector<std::string>{});
      EXPECT_EQ(LastInfo(), std::string(r.message));
    }
    if (r.id != 57133) EXPECT_EQ(BANK_OBJ_NUMBER, r.bankNumber);
  }
  Scene.Focus = 0;
  BANK_OBJ_NUMBER = -1;
}

}  // namespace
