// Shared set-up of the command frame tests: an emptied scene and modes, the
// frame installed as the command entry, bodies registered by the tests put
// back afterwards, and the message log read by kind.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"
#include "editor/core/interface/toolbar.h"
#include "editor/core/undo/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/menus/menus.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_startup.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/state/queues.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"
#include "platform/kit/log.h"
#include "scene/anim.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

inline CObject3D* MakeBox(const char* name, float s) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FindCommand(0);  // the command groups register first, so the tests' bodies win
    memcpy(savedButtons, buttons, sizeof buttons);
    Reset();
    SendMessageHook = EditorSendMessage;
    kit::ClearLog();
  }
  void TearDown() override {
    for (auto& [id, body] : replaced) AddCommand(id, body);
    replaced.clear();
    Reset();
    memcpy(buttons, savedButtons, sizeof buttons);
    SendMessageHook = nullptr;
  }
  static void Reset() {
    ResetUndoAndEditLog();
    Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
    Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
    Scene.Renderer = nullptr;
    Scene.Clean();
    Scene.SuperRendu = 0;
    Scene.Focus = Scene.FocusOld = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = TOGGLE_GREEN = TOGGLE_AMPOULES = TOGGLE_TEMPNOADDED = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    memset(TabKeys, 0, sizeof TabKeys);
    SCENEMODULE = nullptr;
    recurs = 0;
    FUSIONMERGE_OPTION = 0;
    FLAG_NEWOBJECT = 0;
    Anim.nbFrames = 0;
    Decalage = CVector{0, 0, 0};
    LOCAL_CREATE_OBJECT = CVector{0, 0, 0};
    counter_scale_translation_rotation = 0;
    WAIT_TOOLTIP = 0;
    TOGGLE_SHOWTEXTURES_DRAW = 0;
    SELECTION_ALPHA_QUADSELECT = -1;
    memset(ELEMENT_LABELS, 0, sizeof ELEMENT_LABELS);
  }
  // Registers body for id until the test ends.
  void Register(int id, CommandBody body) {
    if (!replaced.count(id)) replaced[id] = FindCommand(id);
    AddCommand(id, body);
  }
  static int AddWorld(CObject3D* o) {
    Scene.World[Scene.nbWorld] = o;
    return Scene.nbWorld++;
  }
  static int AddAdded(CObject3D* o) {
    Scene.Added[Scene.nbAdded] = o;
    return Scene.nbAdded++;
  }
  static void Run(int id) { SendMessage(0, 666, id, 0); }
  // The texts the interface showed of one kind ("infos", "tooltip"), oldest first.
  static std::vector<std::string> Shown(const char* kind) {
    std::vector<std::string> out;
    const std::string prefix = std::string(kind) + " ";
    for (int i = 0; i < kit::LogCount(); i++) {
      const char* line = kit::LogLineAt(i);
      if (line && !strncmp(line, prefix.c_str(), prefix.size())) out.push_back(line + prefix.size());
    }
    return out;
  }
  static std::vector<std::string> EditLog() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; i++) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }

 private:
  int savedButtons[TOOLBAR_BUTTONS][TOOLBAR_COLUMNS];
  std::map<int, CommandBody> replaced;
};
