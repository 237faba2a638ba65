// The in-process editor of the file, selection and view command tests.
#include "commands_fixture.h"

#include <string.h>

#include "editor/commands/dispatcher.h"
#include "editor/core/interface/toolbar.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/dialogs/bridges.h"
#include "editor/frame/deferred.h"
#include "editor/state/modes.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/kit/log.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

int infosAtStart = 0;

int InfoLines() { return static_cast<int>(CommandHelpers::Shown("infos").size()); }

CObject3D* Cube(float x, float y, float z) {
  CObject3D* o = Box("", 1);
  o->Coo = CVector{x, y, z};
  o->Rot = CVector{0, 0, 0};
  o->Modified = 0;
  return o;
}

}  // namespace

void CommandTest::SetUp() {
  EditorRun::SetUp();
  ASSERT_TRUE(Start());
  SendMessageHook = EditorSendMessage;  // as the program's entry installs it
  DialogCallsClear();
  DialogAnswersClear();
  thumbnailoption = 0;  // saved files do not depend on a view capture
  command_act = -1;
  TOGGLE_ADDED = TOGGLE_SELECTION = BIDULE_SELECTED = 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  Scene.Focus = Scene.FocusOld = 0;
  ASSERT_EQ(Scene.nbWorld, 0);
  ASSERT_EQ(Scene.nbAdded, 0);
  infosAtStart = InfoLines();
}

void CommandTest::TearDown() {
  SendMessageHook = nullptr;
  DialogAnswersClear();
  DialogCallsClear();
  FreeUndo();  // the editor's end leaves the undo records to the next start
  EditorRun::TearDown();
}

void CommandTest::Act(int code) {
  command_act = code;
  Frames(1);
  EXPECT_EQ(command_act, -1);
}

CObject3D* CommandTest::World(float x, float y, float z) {
  CObject3D* o = Cube(x, y, z);
  o->Calculate();
  AddWorld(o);
  return o;
}

CObject3D* CommandTest::Added(float x, float y, float z) {
  CObject3D* o = Cube(x, y, z);
  AddAdded(o);
  return o;
}

void CommandTest::EmptyTables() {
  for (int i = 0; i < Scene.nbWorld; i++) {
    ReleaseUndoObject(Scene.World[i]);
    Scene.World[i] = nullptr;
  }
  for (int i = 0; i < Scene.nbAdded; i++) {
    ReleaseUndoObject(Scene.Added[i]);
    Scene.Added[i] = nullptr;
  }
  Scene.nbWorld = Scene.nbAdded = 0;
}

int CommandTest::ButtonState(int id) {
  const int row = getIndexTB(id);
  return row < 0 ? -1 : buttons[row][TB_STATE];
}

int CommandTest::Infos() { return InfoLines() - infosAtStart; }
