// The new scene: an empty scene with the editor's defaults after a fresh tab,
// the toolbar following the modes, and the path compare of the tab bar.
#include <map>
#include <utility>

#include "onglet_fixture.h"
#include "editor/state/extra_tabs.h"
#include "editor/state/extra_vframe.h"
#include "editor/state/modes.h"
#include "editor/tabs/newscene.h"
#include "editor/tabs/sceneonglet.h"
#include "editor/tools/shaping.h"
#include "foundation/globals.h"
#include "scene/editorhooks.h"

namespace tabs_test {
namespace {

std::map<std::pair<std::string, int>, float> panelValues;
void RecordPanel(const char* panel, int item, float value) { panelValues[{panel, item}] = value; }

std::map<int, int> toolbar;
void RecordToolbar(int target, int message, int id, int value) {
  if (target == 1 && message == 12) toolbar[id] = value;
}

class NewSceneTest : public Onglet {
 protected:
  void SetUp() override {
    Onglet::SetUp();
    panelValues.clear();
    toolbar.clear();
    SetPanelItemHook = RecordPanel;
    SendMessageHook = RecordToolbar;
  }
  void TearDown() override {
    SendMessageHook = nullptr;
    Onglet::TearDown();
  }
};

TEST_F(NewSceneTest, ANewTabStartsFromTheDefaultAnimationAndView) {
  CObject3D* old = MakeCube("OLD", 1);
  AddWorld(old);
  TOGGLE_ADDED = 1;
  GEOMETRY_BLENDING = 2;
  TAG_ANIM_SHOWGRID = 0;
  Anim.speed = 3;
  Scene.CamXDep = 7;
  ScriptEditLogAdd("ROT X 90");

  SHAPING.Free();
  tags_shaping[2] = 1;

  SwitchTo(1, 0);
  NewScene();
  EXPECT_EQ(nScriptEdit_Log, 0);
  EXPECT_EQ(SHAPING.Count(), 37);  // the default shaping path, untagged
  EXPECT_EQ(tags_shaping[2], 0);
  SHAPING.Free();
  EXPECT_EQ(SCN_ONGLETS[0]->scene.World[0], old);  // the other tab keeps its scene
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(GEOMETRY_BLENDING, 0);
  EXPECT_EQ(Scene.Focus, -1);
  EXPECT_EQ(Scene.CamXDep, 512);
  EXPECT_EQ(Scene.CamYDep, -128);
  EXPECT_EQ(Scene.CamZoom, 15);
  EXPECT_EQ(Anim.nbFrames, 0);
  EXPECT_EQ(Anim.speed, 10);
  const char* panel = "Render Parameters / Animations";
  const struct {
    int item;
    float value;
  } shown[] = {{15, 0}, {10, 0}, {3, 0}, {4, 0}, {8, 10}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 0}};
  for (const auto& row : shown) {
    SCOPED_TRACE(row.item);
    auto it = panelValues.find({panel, row.item});
    ASSERT_NE(it, panelValues.end());
    EXPECT_EQ(it->second, row.value);
  }
  for (int s = 0; s < SCENE_SLOTS; ++s) ASSERT_FALSE(Scene.Textures[s].Present);
}

TEST_F(NewSceneTest, TheToolbarPressesTheButtonsOfTheModes) {
  const struct {
    const char* name;
    int blending, taping;
    int pressedBlending, pressedTaping;  // 0: none
  } cases[] = {
      {"none", 0, 0, 0, 0},
      {"blending -2", -2, 0, 40236, 0},
      {"blending 3, taping -1", 3, -1, 40239, 40240},
      {"out of range", 4, 7, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toolbar.clear();
    GEOMETRY_BLENDING = c.blending;
    GEOMETRY_TAPING = c.taping;
    UpdatingToolbar();
    for (int id : {40234, 40236, 40239}) EXPECT_EQ(toolbar[id], id == c.pressedBlending ? 3 : 1) << id;
    for (int id : {40240, 40241, 40242}) EXPECT_EQ(toolbar[id], id == c.pressedTaping ? 3 : 1) << id;
  }
  GEOMETRY_BLENDING = GEOMETRY_TAPING = 0;
  TOGGLE_SELECTION = 1;
  toolbar.clear();
  UpdatingToolbar();
  EXPECT_EQ(toolbar[40179], 3);
  EXPECT_EQ(toolbar[40232], 1);
  EXPECT_EQ(toolbar.size(), 24u);
}

TEST_F(NewSceneTest, TheBonesPanelShowsTheKeyAndTheMiniPlayRange) {
  KEYFRAMER_KEYNUM = 5;
  START_KEY_MINIPLAY = 2;
  END_KEY_MINIPLAY = 9;
  UpdateBonesEdit();
  EXPECT_EQ((panelValues[{"Bones Edit", 32}]), 5);
  EXPECT_EQ((panelValues[{"Bones Edit", 62}]), 2);
  EXPECT_EQ((panelValues[{"Bones Edit", 63}]), 9);
  KEYFRAMER_KEYNUM = START_KEY_MINIPLAY = END_KEY_MINIPLAY = 0;
}

TEST(CheckFileName, SlashesAreOneSeparatorAndTheCaseCounts) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\scenes\\a.qel", "C:/scenes/a.qel", true},
      {"/scenes/a.qel", "/scenes/a.qel", true},
      {"/scenes/a.qel", "/Scenes/a.qel", false},
      {"/scenes/a.qel", "/scenes/a.qe", false},
      {"", "", true},
      {"\\", "/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(checkfilename(c.a, c.b), c.same) << c.a << " / " << c.b;
  char path[] = "a\\b\\\\c/d";
  ConvertSlashs(path);
  EXPECT_STREQ(path, "a/b//c/d");
}

}  // namespace
}  // namespace tabs_test
