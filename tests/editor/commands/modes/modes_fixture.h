// Shared set-up of the mode, tool and physics-link command tests: the editor
// scene emptied and every mode off before and after each test, small meshes
// put into the tables, and commands run through the editor's command entry
// with every message it gets recorded.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"
#include "editor/core/interface/toolbar.h"
#include "editor/core/undo/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/dialogs/bridges.h"
#include "editor/menus/menus.h"
#include "editor/selection/deletion.h"
#include "editor/state/banks.h"
#include "editor/state/extra_modes.h"
#include "editor/state/messages.h"
#include "editor/state/hooks_undo.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

// A mesh of the given vertex positions and faces, named `name`.
inline CObject3D* Mesh(const char* name, const std::vector<CVector>& at, const std::vector<std::vector<int>>& faces) {
  CObject3D* o = new CObject3D;
  o->Init((int)at.size(), (int)faces.size());
  for (size_t i = 0; i < at.size(); ++i) o->Vertices[i].Stok = at[i];
  for (size_t i = 0; i < faces.size(); ++i) o->Faces[i].Init(faces[i][0], faces[i][1], faces[i][2]);
  o->SetFaces();
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}
inline CObject3D* Box(const char* name) {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

struct ToolbarMessage {
  int target, message, id, value;
};

class ModeCommands : public ::testing::Test {
 protected:
  static std::vector<ToolbarMessage>& Sent() {
    static std::vector<ToolbarMessage> sent;
    return sent;
  }
  // Every message is recorded, then handled by the editor's command entry.
  static void Record(int target, int message, int id, int value) {
    Sent().push_back({target, message, id, value});
    EditorSendMessage(target, message, id, value);
  }

  static void SetUpTestSuite() { InitUserOptions(); }

  void SetUp() override {
    Reset();
    SendMessageHook = Record;
    // The undo step's removals, as the program installs them.
    DeleteWorldSelectedHook = DeleteWorldSelected;
    DeleteAddedSelectedHook = DeleteAddedSelected;
  }
  void TearDown() override {
    SendMessageHook = nullptr;
    DeleteWorldSelectedHook = DeleteAddedSelectedHook = nullptr;
    Reset();
  }

  static void Reset() {
    ResetUndoAndEditLog();
    Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
    Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
    Scene.Renderer = nullptr;
    Scene.Clean();
    Scene.Focus = Scene.FocusOld = 0;
    Scene.FacesMode = Scene.VertexTagsMode = Scene.FaceCreationMode = Scene.LightsMode = 0;
    Scene.SuperRendu = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = TOGGLE_GREEN = TOGGLE_AMPOULES = 0;
    TOGGLE_SELECTSHAPE = TOGGLE_SELECTPATHS = TOGGLE_POZADDED = TOGGLE_POZGREEN = TOGGLE_TEMPNOADDED = 0;
    BIDULE_SELECTED = 0;
    VEGETAL_SELECTED = -1;
    GEOMETRY_BLENDING = GEOMETRY_TAPING = BENDTAP = 0;
    SPRAY_MANIA = MAPPEREDIT_MANIA = BRUSH_MANIA = SCULPT_MANIA = 0;
    ANIM = 0;
    toggle_bank_select = 0;
    FILTER_VOID = FILTER_FULL = FILTER_CULLING = 0;
    if (SCULPT_OBJECT) DeleteObject(SCULPT_OBJECT);
    SCULPT_OBJECT = nullptr;
    SCULPT_OBJECT_WO = -1;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    ClearEditInput();
    str_Attention[0] = 0;
    DialogCallsClear();
    DialogAnswersClear();
    Sent().clear();
    recurs = 0;
  }

  static int AddWorld(CObject3D* o) {
    Scene.World[Scene.nbWorld] = o;
    return Scene.nbWorld++;
  }
  static int AddAdded(CObject3D* o) {
    Scene.Added[Scene.nbAdded] = o;
    return Scene.nbAdded++;
  }
  // A command run as the menus and the toolbar run it.
  static void Run(int id) {
    SendMessage(0, 666, id, 0);
    ASSERT_EQ(recurs, 0) << id;
  }

  // The state the last toolbar message gave the button of id, -1 when none did.
  static int LastState(int id) {
    for (size_t i = Sent().size(); i-- > 0;)
      if (Sent()[i].target == 1 && Sent()[i].message == 12 && Sent()[i].id == id) return Sent()[i].value;
    return -1;
  }
  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; ++i) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }
  static std::vector<std::string> Dialogs() {
    std::vector<std::string> names;
    for (int i = 0; i < DialogCallsKept(); ++i) names.push_back(DialogCallAt(i)->bridge);
    return names;
  }
};
