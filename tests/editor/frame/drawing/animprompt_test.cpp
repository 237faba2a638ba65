// The animation update prompt and the replay: a one-frame animation takes the
// new start pose at once, a longer one shows its button until clicked, the
// button's colour under the mouse, and the replay's script restart.
#include <math.h>

#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "editor/frame/animprompt.h"
#include "editor/prog/translate.h"
#include "editor/state/hooks_tabs.h"
#include "editor/tabs/scriptanim.h"

namespace drawing_test {
namespace {

// The glyph quads of the fonts, as drawn.
std::vector<EditQuad> quads;
void RecordQuad(const EditQuad& q) { quads.push_back(q); }

const TranslationVars* FullTable() { return Translate; }

class PromptTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    quads.clear();
    EditQuadObserver = RecordQuad;
  }
  void TearDown() override {
    EditQuadObserver = nullptr;
    TranslateTableHook = nullptr;
    DrawingTest::TearDown();
  }
  // The box of the button: left edge, and the top of its hover band.
  static float Left() { return RENDERX - Rfont.LenString("Update Animation >") * 0.35f - 10; }
  static float Top() { return RENDERY - (float)Rfont.bitmapHeight - 10; }
};

TEST_F(PromptTest, AOneFrameAnimationTakesTheNewStartPoseWithoutAButton) {
  CObject3D* o = MakeCube("W", 1);
  AddWorld(o);
  ANIM_SetNbFrames(1);
  o->Coo = CVector{4, 5, 6};  // a move
  FLAG_NEWOBJECT = 888;
  DrawAnimationPrompt();
  EXPECT_EQ(FLAG_NEWOBJECT, 0);
  EXPECT_EQ(Anim.nbFrames, 1);
  EXPECT_FLOAT_EQ(Anim.startPosition[0].x, 4);
  EXPECT_FLOAT_EQ(Anim.startPosition[0].z, 6);
  EXPECT_EQ(ANIM_Update_Whole, 0);
  EXPECT_TRUE(quads.empty());
}

TEST_F(PromptTest, WithoutAnimationTheRequestIsDropped) {
  FLAG_NEWOBJECT = 999;
  DrawAnimationPrompt();
  EXPECT_EQ(FLAG_NEWOBJECT, 0);
  EXPECT_EQ(ANIM_Update_Whole, 0);
  EXPECT_TRUE(quads.empty());
}

TEST_F(PromptTest, TwentyFiveFramesShowTheButtonUntilItIsClicked) {
  CObject3D* o = MakeCube("W", 1);
  AddWorld(o);
  ANIM_SetNbFrames(25);
  o->Coo = CVector{1, 1, 1};
  FLAG_NEWOBJECT = 999;
  xMouse = yMouse = 0;
  for (int frame = 0; frame < 3; ++frame) {
    quads.clear();
    DrawAnimationPrompt();
    EXPECT_EQ(FLAG_NEWOBJECT, 888);
    EXPECT_EQ(quads.size(), strlen("Update Animation >") - 2);  // the spaces draw no glyph
  }
  EXPECT_EQ(ANIM_Update_Whole, 1);  // kept for the next rebuild
  EXPECT_FLOAT_EQ(Anim.startPosition[0].x, 0);
  WItem* key = GetPanelItem(GetPanelByName("Render Parameters / Animations"), 3);
  ASSERT_NE(key, nullptr);
  key->value = 7;
  xMouse = (int)(Left() + 5);
  yMouse = RENDERY - 5;
  Bouton[0] = 1;
  DrawAnimationPrompt();
  EXPECT_EQ(FLAG_NEWOBJECT, 0);
  EXPECT_EQ(Bouton[0], 0);  // the click is the button's
  EXPECT_EQ(Anim.nbFrames, 25);
  EXPECT_EQ(key->value, 0);
  EXPECT_EQ(key->second, 25);
  EXPECT_FLOAT_EQ(Anim.startPosition[0].x, 1);
  quads.clear();
  DrawAnimationPrompt();
  EXPECT_TRUE(quads.empty());
}

TEST_F(PromptTest, TheButtonIsRedOnlyStrictlyInsideItsBox) {
  ANIM_SetNbFrames(25);
  // The box's edges are not whole pixels: the left one is met by the pixel
  // at or before it, the top one (a whole pixel) by itself.
  const int left = (int)floorf(Left()), top = (int)Top();
  struct Case {
    const char* name;
    int x, y;
    bool red;
  } cases[] = {
      {"inside", left + 2, RENDERY - 1, true},
      {"on the left edge", left, RENDERY - 1, false},
      {"xMouse = RENDERX", RENDERX, RENDERY - 1, false},
      {"xMouse = RENDERX - 1", RENDERX - 1, RENDERY - 1, true},
      {"yMouse = RENDERY", left + 2, RENDERY, false},
      {"on the top edge", left + 2, top, false},
      {"just below the top edge", left + 2, top + 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FLAG_NEWOBJECT = 888;
    SIN_FLAG_NEWOBJECT = 0;
    xMouse = c.x;
    yMouse = c.y;
    quads.clear();
    DrawAnimationPrompt();
    ASSERT_FALSE(quads.empty());
    if (c.red) {
      EXPECT_FLOAT_EQ(quads[0].r, 1);
      EXPECT_FLOAT_EQ(quads[0].g, 0);
    } else {
      EXPECT_FLOAT_EQ(quads[0].r, 0.8f);  // 0.8 + 0.2 sin 0
      EXPECT_FLOAT_EQ(quads[0].g, 0.8f);
    }
  }
}

TEST_F(PromptTest, ReplayRunsCloseThenOpenOnceAndResetsTheStep) {
  TranslateTableHook = FullTable;
  snprintf(Text_script_anim, sizeof Text_script_anim, "%s",
           "void OPEN()\n{\nPARAMETER1 = PARAMETER1 * 10 + 1;\n}\nvoid LOOP()\n{\n}\n"
           "void CLOSE()\n{\nPARAMETER1 = PARAMETER1 * 10 + 2;\n}\n");
  ASSERT_TRUE(AnimScript(1));
  CObject3D* tag = MakeCube("TAG", 1);
  AddAdded(tag);
  AddAdded(MakeCube("CAR", 1));
  TAG_ANIM_EXECUTESCRIPT = 1;
  ANIM = 1;
  StartScriptAnim();
  PARAMETER_1 = 0;
  LEVELEDIT_TIME_DT = 9;
  AddedDriver[1] = 4;
  Replay();
  EXPECT_EQ(PARAMETER_1, 21);  // CLOSE (2), then OPEN (2 x 10 + 1)
  EXPECT_EQ(ANIM, 1);
  EXPECT_FLOAT_EQ(LEVELEDIT_TIME_DT, 1.0f);
  EXPECT_FLOAT_EQ(ANIM_DT, 0);
  EXPECT_EQ(Scene.AddedVisible[0], 0);  // "TAG" stays hidden
  EXPECT_EQ(Scene.AddedVisible[1], 1);
  EXPECT_EQ(AddedDriver[1], -666);
  EXPECT_EQ(FLAG_NEWOBJECT, 0);
  WItem* play = GetPanelItem(GetPanelByName("Render Parameters / Animations"), 15);
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->value, 1);
  StopScriptAnim(1);
  ANIM = 0;
  TAG_ANIM_EXECUTESCRIPT = 0;
  PARAMETER_1 = 0;
  Text_script_anim[0] = 0;
  ReleaseScriptPrograms();
}

}  // namespace
}  // namespace drawing_test
