// Shared set-up of the undo tests: the editor scene emptied, the modes, the
// ring and the log reset before and after each test; small objects put into
// the tables; and the selection tools' removals as the undo step reaches them
// (written out here, since the selection tools are not part of this library).
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undocopy.h"
#include "editor/core/undo/undokinds.h"
#include "editor/state/extra_undo.h"
#include "editor/state/hooks_undo.h"
#include "editor/state/modes.h"
#include "editor/text/editinput.h"
#include "mesh/object/object3d.h"
#include "platform/kit/log.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"  // Required for: EmptyScene(), AddWorld()

inline CObject3D* MakeBox(const char* name, float s) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

// Removes slot i of a table of count objects, the later ones moving down.
inline void RemoveSlot(CObject3D** table, int& count, int i) {
  DeleteObject(table[i]);
  for (int k = i; k + 1 < count; ++k) table[k] = table[k + 1];
  table[--count] = nullptr;
}

// The selection tools' removals at the current index: the nearest remaining
// object becomes current.
inline void RemoveCurrentWorld() {
  const int i = Scene.Focus;
  if (i < 0 || i >= Scene.nbWorld) return;
  RemoveSlot(Scene.World, Scene.nbWorld, i);
  Scene.Focus = i < Scene.nbWorld ? i : Scene.nbWorld - 1;
}
inline void RemoveCurrentAdded() {
  const int i = Scene.Focus;
  if (i < 0 || i >= Scene.nbAdded) return;
  RemoveSlot(Scene.Added, Scene.nbAdded, i);
  Scene.Focus = i < Scene.nbAdded ? i : Scene.nbAdded - 1;
}

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    DeleteWorldSelectedHook = RemoveCurrentWorld;
    DeleteAddedSelectedHook = RemoveCurrentAdded;
    kit::ClearLog();
  }
  void TearDown() override {
    Reset();
    DeleteWorldSelectedHook = DeleteAddedSelectedHook = DeleteAmpoulesHook = DeleteVegetalHook = nullptr;
    AddNTHook = nullptr;
  }
  static void Reset() {
    ResetUndoAndEditLog();
    Scene.Renderer = nullptr;
    EmptyScene();
    TOGGLE_ADDED = TOGGLE_SELECTION = TOGGLE_TREEEDIT = TOGGLE_GREEN = 0;
    NB_SELECTED_VERTICES = 0;
    SELECT_VERTICES_COUNT_UNLOAD = 0;
    OldwmId = -666;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    ClearEditInput();
  }
  static int AddAdded(CObject3D* o) {
    o->Status = 2;
    Scene.Added[Scene.nbAdded] = o;
    return Scene.nbAdded++;
  }
  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; ++i) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }
};
