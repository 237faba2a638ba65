// The scene-group tabs: the sizes and labels, the slide, the drawn tabs, the
// mask check boxes, the switch of the current group with its remembered object
// and mode, and the group defaults of a new scene.
#include "editor/frame/grouptabs.h"

#include <gtest/gtest.h>

#include <string>

#include "frame_fixture.h"
#include "scene/savefront.h"

namespace {

class GroupTabs : public FrameTest {
 protected:
  float savedScroll = 0;
  void SetUp() override {
    FrameTest::SetUp();
    savedScroll = scrollonglet;
    scrollonglet = 0;  // shown
    SIZE_FILEBAR_H_TMP = 20;
    Scene.CurrentGroup = 0;
    for (int k = 0; k < 4; ++k) Scene.GroupMasks[k] = 15, Scene.TabObjects[k] = 0, Scene.TabModes[k] = 0;
  }
  void TearDown() override {
    scrollonglet = savedScroll;
    Scene.CurrentGroup = 0;
    for (int k = 0; k < 4; ++k) Scene.GroupMasks[k] = 15, Scene.TabObjects[k] = 0, Scene.TabModes[k] = 0;
    FrameTest::TearDown();
  }
  // A press at (x, y) for one frame of the tabs.
  void Click(int x, int y) {
    xMouse = x, yMouse = y;
    Bouton[0] = 1;
    Onglets();
  }
};

TEST_F(GroupTabs, SizesFollowTheViewTheStripAndTheScales) {
  const struct {
    const char* name;
    float r, s;
    int rendery, strip, filebar, current;
    int T, S, currentHeight, otherHeight;
    int top[4];
    float labelScale;
    bool shortLabels;
  } cases[] = {
      {"strip hidden", 1, 1, 600, 0, 20, 0, 32, 580, 181, 132, {24, 205, 337, 469}, 0.5f, false},
      {"strip shown on a short view", 1, 1, 600, 1, 20, 0, 32, 440, 137, 100, {24, 161, 261, 361}, 0.5f, true},
      {"strip shown on a tall view", 1, 1, 1200, 1, 20, 2, 32, 1040, 326, 237, {24, 261, 498, 824}, 0.5555556f,
       false},
      {"retina and a larger text", 2, 1.5f, 600, 0, 0, 0, 56, 600, 188, 137, {42, 230, 367, 504}, 0.8333333f, false},
      {"label scale at its ceiling", 2, 2, 1080, 0, 0, 0, 64, 1080, 338, 247, {48, 386, 633, 880}, 1.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Render.displayScale = c.r;
    FONT_SCALING_TEMP = c.s;
    RENDERY = c.rendery;
    TOGGLE_SHOWTEXTURES = c.strip;
    SIZE_FILEBAR_H_TMP = c.filebar;
    Scene.CurrentGroup = c.current;
    const OngletsLayout l = OngletsMeasure();
    EXPECT_EQ(l.T, c.T);
    EXPECT_EQ(l.S, c.S);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(l.height[i], i == c.current ? c.currentHeight : c.otherHeight) << i;
      EXPECT_EQ(l.top[i], c.top[i]) << i;
    }
    EXPECT_NEAR(l.labelScale, c.labelScale, 1e-6f);
    EXPECT_EQ(l.shortLabels, c.shortLabels);
  }
  TOGGLE_SHOWTEXTURES = 0;
  EXPECT_STREQ(OngletLabel(0, false), "First Group");
  EXPECT_STREQ(OngletLabel(3, false), "Fourth Group");
  EXPECT_STREQ(OngletLabel(1, true), "Second");
  EXPECT_STREQ(OngletLabel(4, true), "");
}

TEST_F(GroupTabs, TheTabsSlideInByTwoAndOutByOnePixelAFrame) {
  scrollonglet = -32;
  xMouse = 10, yMouse = 300;
  for (int frame = 1; frame <= 16; ++frame) {
    Onglets();
    EXPECT_FLOAT_EQ(scrollonglet, -32 + 2 * frame) << frame;
  }
  Onglets();
  EXPECT_FLOAT_EQ(scrollonglet, 0);
  xMouse = 300;
  for (int frame = 1; frame <= 32; ++frame) {
    Onglets();
    EXPECT_FLOAT_EQ(scrollonglet, -frame) << frame;
  }
  Onglets();
  EXPECT_FLOAT_EQ(scrollonglet, -32);
}

TEST_F(GroupTabs, OutsideTheViewTheTabsKeepTheirOffset) {
  const struct {
    const char* name;
    int x, y;
  } cases[] = {{"over the right-hand panels", 700, 300}, {"over the file bar", 10, 15}, {"over the strip", 10, 500}};
  TOGGLE_SHOWTEXTURES = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scrollonglet = -12;
    xMouse = c.x, yMouse = c.y;
    Onglets();
    EXPECT_FLOAT_EQ(scrollonglet, -12);
  }
  TOGGLE_SHOWTEXTURES = 0;
}

TEST_F(GroupTabs, DrawnTabsWithTheLastReachingTheBottom) {
  Scene.CurrentGroup = 2;
  params_icons_family = 2;
  xMouse = 10, yMouse = 200;  // over tab 1 (156 to 288), directly above the current tab
  Onglets();
  const std::vector<EditQuad> q = Quads();
  // Tabs 0 and 1: four quads each; tab 2: four and its boxes (white, black, red);
  // tab 3: four.
  ASSERT_EQ(q.size(), 4u + 4u + 4u + 12u + 4u);
  const float narrow = 0.7f * 32;
  // Tab 1 (top 156, height 132), hovered, above the current tab: its face one
  // pixel shorter for each.
  EXPECT_FLOAT_EQ(q[6].h, 133);
  EXPECT_FLOAT_EQ(q[7].x, 1);
  EXPECT_FLOAT_EQ(q[7].y, 157);
  EXPECT_FLOAT_EQ(q[7].w, narrow - 2);
  EXPECT_FLOAT_EQ(q[7].h, 130);
  EXPECT_FLOAT_EQ(q[7].r, 0.8f);
  EXPECT_FLOAT_EQ(q[7].g, 0.4f);
  EXPECT_FLOAT_EQ(q[7].b, 0.8f);
  // Tab 0 is not hovered.
  EXPECT_FLOAT_EQ(q[3].r, 0.15f);
  // The current tab: shadows, frame in light grey, face (181 high).
  EXPECT_FLOAT_EQ(q[8].x, -2);
  EXPECT_FLOAT_EQ(q[8].y, 286);
  EXPECT_FLOAT_EQ(q[8].w, 32);
  EXPECT_FLOAT_EQ(q[8].a, 0.1f);
  EXPECT_FLOAT_EQ(q[10].r, 0.7f);
  EXPECT_FLOAT_EQ(q[10].h, 181);
  EXPECT_FLOAT_EQ(q[11].h, 179);
  // Its first box at (3u, Y0 + 3u) with Y0 = 288 - 0.5 + 2 truncated.
  EXPECT_FLOAT_EQ(q[12].x, 3);
  EXPECT_FLOAT_EQ(q[12].y, 292);
  EXPECT_FLOAT_EQ(q[12].w, 12);
  EXPECT_FLOAT_EQ(q[14].w, 6);
  EXPECT_FLOAT_EQ(q[14].r, 1);
  EXPECT_FLOAT_EQ(q[14].g, 0);
  // Tab 3 (top 469): its frame reaches the bottom 600.
  EXPECT_FLOAT_EQ(q[26].y, 469);
  EXPECT_FLOAT_EQ(q[26].h, 600 - 469 + 1);
  EXPECT_FLOAT_EQ(q[27].h, 131);
  for (const EditQuad& e : q) EXPECT_EQ(e.texture, 1023);
}

TEST_F(GroupTabs, APressStrictlyInsideABoxFlipsItsBit) {
  // Current tab 0: top 24, boxes at Y0 = 25 plus 3 or 17, x 3 or 17, side 12.
  const struct {
    int x, y, mask;
  } cases[] = {
      {9, 34, 14}, {23, 34, 13}, {9, 48, 11}, {23, 48, 7},
      {3, 34, 15}, {15, 34, 15}, {9, 28, 15}, {9, 40, 15},  // on an edge: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Scene.GroupMasks[0] = 15;
    Click(c.x, c.y);
    EXPECT_EQ(Scene.GroupMasks[0], c.mask);
    EXPECT_EQ(Scene.CurrentGroup, 0);
    EXPECT_EQ(Bouton[0], 0);  // taken by the hovered tab
  }
  // Only set bits draw their red square.
  Scene.GroupMasks[0] = 5;
  xMouse = 300, yMouse = 300;
  Quads();
  Onglets();
  int red = 0;
  for (const EditQuad& e : Quads()) red += e.r == 1 && e.g == 0 && e.b == 0;
  EXPECT_EQ(red, 2);
}

TEST_F(GroupTabs, TheRememberedObjectAndModeComeBack) {
  for (int i = 0; i < 6; ++i) AddWorld(Cube(CVector{0, 0, 0}, 0, 2));  // radius 1.732
  AddAdded(Cube(CVector{0, 0, 0}, 0));
  AddAdded(Cube(CVector{0, 0, 0}, 0, 4));
  Scene.Focus = 5, Scene.FocusOld = 3;
  TOGGLE_ADDED = 0;
  Scene.TabObjects[2] = 1, Scene.TabModes[2] = 1;
  // To group 2 (tab 2 at 337, 132 high).
  Click(10, 400);
  EXPECT_EQ(Scene.CurrentGroup, 2);
  EXPECT_EQ(Scene.TabObjects[0], 5);
  EXPECT_EQ(Scene.TabModes[0], 0);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 1);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_NEAR(Scene.CamZoom, 2 * 3.4641016f, 1e-4f);
  EXPECT_EQ(Bouton[0], 0);
  // And back to group 0 (now 132 high at the top).
  Click(10, 100);
  EXPECT_EQ(Scene.CurrentGroup, 0);
  EXPECT_EQ(Scene.TabObjects[2], 1);
  EXPECT_EQ(Scene.TabModes[2], 1);
  EXPECT_EQ(Scene.Focus, 5);
  EXPECT_EQ(Scene.FocusOld, 5);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_NEAR(Scene.CamZoom, 2 * 1.7320508f, 1e-4f);
}

TEST_F(GroupTabs, AnInvalidRememberedObjectLeavesTheCameraDistance) {
  AddWorld(Cube(CVector{0, 0, 0}, 0, 2));
  AddWorld(nullptr);
  AddWorld(Cube(CVector{0, 0, 0}, 0, 0.1f));  // radius 0.087: too small to frame
  const struct {
    const char* name;
    int object, mode;
  } cases[] = {{"none", -1, 0},        {"beyond the world table", 3, 0}, {"an empty slot", 1, 0},
               {"an added index without added objects", 0, 1}, {"a tiny object", 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene.CurrentGroup = 0;
    Scene.TabObjects[3] = c.object, Scene.TabModes[3] = (unsigned char)c.mode;
    Scene.CamZoom = 15;
    Click(10, 500);  // tab 3 at 469
    EXPECT_EQ(Scene.CurrentGroup, 3);
    EXPECT_EQ(Scene.Focus, c.object);
    EXPECT_FLOAT_EQ(Scene.CamZoom, 15);
  }
}

TEST_F(GroupTabs, AGroupOutOfRangeIsTakenAsTheFirst) {
  for (int group : {4, 7, -3}) {
    Scene.CurrentGroup = group;
    xMouse = 300, yMouse = 300;
    Onglets();
    EXPECT_EQ(Scene.CurrentGroup, 0) << group;
  }
}

TEST_F(GroupTabs, NothingWhileTheAnimationPlays) {
  ANIM = 1;
  scrollonglet = -10;
  Click(10, 400);
  EXPECT_TRUE(Quads().empty());
  EXPECT_EQ(Scene.CurrentGroup, 0);
  EXPECT_EQ(Bouton[0], 1);
  EXPECT_FLOAT_EQ(scrollonglet, -10);
  ANIM = 0;
}

TEST_F(GroupTabs, ANewSceneShowsEveryGroupInEveryGroup) {
  Scene.CurrentGroup = 3;
  for (int k = 0; k < 4; ++k) Scene.GroupMasks[k] = 1, Scene.TabObjects[k] = 9, Scene.TabModes[k] = 1;
  doNewQEL();
  EXPECT_EQ(Scene.CurrentGroup, 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Scene.GroupMasks[k], 15) << k;
    EXPECT_EQ(Scene.TabObjects[k], 0) << k;
    EXPECT_EQ(Scene.TabModes[k], 0) << k;
  }
}

}  // namespace
