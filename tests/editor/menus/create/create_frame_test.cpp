// The "Cube" button in the running editor: the button queues the command and
// the next frame step makes the cube through the real dispatcher.
#include <gtest/gtest.h>

#include "../../frame/startup/startup_fixture.h"
#include "editor/commands/dispatcher.h"  // Required for: EditorSendMessage()
#include "editor/menus/panelrows.h"
#include "editor/state/queues.h"
#include "mesh/object/object3d.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"

namespace {

class CreateFrame : public EditorRun {
 protected:
  void TearDown() override {
    EditorRun::TearDown();
    SendMessageHook = nullptr;
  }
};

TEST_F(CreateFrame, CubeIsMadeByTheNextFrame) {
  SendMessageHook = EditorSendMessage;
  ASSERT_TRUE(Start());
  Frames(1);
  const int before = Scene.nbWorld;
  command_create(257);
  EXPECT_EQ(COMMAND_CREATE_FUNCTION, 40069);
  EXPECT_EQ(Scene.nbWorld, before);
  Frames(1);
  EXPECT_EQ(COMMAND_CREATE_FUNCTION, -1);
  ASSERT_EQ(Scene.nbWorld, before + 1);
  ASSERT_NE(Scene.World[before], nullptr);
  // Six square sides of two triangles each.
  EXPECT_EQ(Scene.World[before]->nFaces, 12);
  Frames(1);
  EXPECT_EQ(Scene.nbWorld, before + 1);
}

}  // namespace
