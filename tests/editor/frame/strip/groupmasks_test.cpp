// The mask the tabs' check boxes leave: with the current group's mask at 1 the
// view draws and the pick finds only the first group's objects, while another
// group keeps its own mask.
#include <gtest/gtest.h>

#include <vector>

#include "../../viewport/view_fixture.h"
#include "editor/frame/grouptabs.h"
#include "editor/selection/picking.h"
#include "editor/viewport/viewport.h"

namespace {

// The vertex format of the editor's object buffers (colours and mapping).
const unsigned kEditorFormat = 144703623;

class GroupMasks : public ViewTest {
 protected:
  CVertexBuffer* behind = nullptr;  // group 0
  CVertexBuffer* before = nullptr;  // group 1, nearer the camera
  void SetUp() override {
    ViewTest::SetUp();
    FONT_SCALING_TEMP = 1;
    Render.displayScale = 1;
    SIZE_FILEBAR_H_TMP = 0;
    TOGGLE_SHOWTEXTURES = 0;
    scrollonglet = 0;
    CObject3D* back = PlacedBox({0, 0, 20}, 2, 0);
    CObject3D* front = PlacedBox({0, 0, 10}, 2, 1);
    behind = Render.CreateMultiGroupFrom(back, kEditorFormat);
    before = Render.CreateMultiGroupFrom(front, kEditorFormat);
    ASSERT_NE(behind, nullptr);
    ASSERT_NE(before, nullptr);
    Scene.WorldVB[AddWorld(back)] = behind;
    Scene.WorldVB[AddWorld(front)] = before;
    ASSERT_TRUE(Render.BEGIN());
  }
  void TearDown() override {
    Render.END();
    ViewTest::TearDown();
  }
  // A press on the current tab's box k (tab 0 at the top: boxes at 3 or 17
  // across, 28 or 42 down, 12 wide).
  static void PressBox(int k) {
    xMouse = (k & 1) ? 23 : 9;
    yMouse = (k & 2) ? 48 : 34;
    Bouton[0] = 1;
    Onglets();
  }
  std::vector<const CVertexBuffer*> Drawn() {
    Scene.Focus = -1;  // nothing under edit: no axes or box over the objects
    StartRecordingDraws();
    UpdateFrame(true);
    std::vector<const CVertexBuffer*> out;
    for (const SeenDraw& d : SeenDraws()) out.push_back(d.geometry);
    return out;
  }
  static int Pick() {
    xMouse = VIEW_W / 2, yMouse = VIEW_H / 2;
    return GetObjectMouseCloser(1);
  }
};

TEST_F(GroupMasks, MaskOneDrawsAndPicksOnlyTheFirstGroup) {
  EXPECT_EQ(Drawn(), (std::vector<const CVertexBuffer*>{behind, before}));
  EXPECT_EQ(Pick(), 1);
  for (int k : {1, 2, 3}) PressBox(k);
  ASSERT_EQ(Scene.GroupMasks[0], 1);
  EXPECT_EQ(Drawn(), (std::vector<const CVertexBuffer*>{behind}));
  EXPECT_EQ(Pick(), 0);
  // The second group (its tab below the current tab's 240 pixels) keeps its own mask.
  xMouse = 10, yMouse = 24 + 240 + 60;
  Bouton[0] = 1;
  Onglets();
  ASSERT_EQ(Scene.CurrentGroup, 1);
  EXPECT_EQ(Scene.GroupMasks[1], 15);
  EXPECT_EQ(Drawn(), (std::vector<const CVertexBuffer*>{behind, before}));
  EXPECT_EQ(Pick(), 1);
}

}  // namespace
