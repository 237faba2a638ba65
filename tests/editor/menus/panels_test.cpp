// The right-hand panels the editor reads: their rows, the lookups by title, by
// command id, by place and by kind, and the animation panel's key range.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "editor/menus/menus.h"
#include "editor/state/interface.h"
#include "editor/state/modes.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "platform/duzod/startup.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "script/registryvars.h"

namespace {

const char* const ANIMATIONS = "Render Parameters / Animations";

struct RowCase {
  const char* panel;
  int number;
  int kind;
  const char* text;
  unsigned int condition;
  int first, second;
};

const RowCase ROWS[] = {
    {ANIMATIONS, 0, PROP_SWITCH, "3D Grid and Informations;No Grid, no informations", 0xFFFEFFFFu, 0, 0},
    {ANIMATIONS, 1, PROP_SLIDER, "Dist", 0xFFFFFFFFu, 100, 2000},
    {ANIMATIONS, 3, 3, "Key", 0xFFFFFFFFu, 0, 500},
    {ANIMATIONS, 4, PROP_SLIDER, "Prev", 0xFFFFFFFFu, 0, 500},
    {ANIMATIONS, 8, PROP_SLIDER, "Spd", 0xFFFFFFFFu, 10, 500},
    {ANIMATIONS, 10, PROP_SLIDER, "Nb", 0xFFFFFFFFu, 0, 500},
    {ANIMATIONS, 15, PROP_SWITCH, "Play Animation;Stop", 0xFFFFFFFFu, 0, 0},
    {"Options Viewer", 18, 18, "MS", 0xFFFFFFFFu, 0, 32},
    {"Modes", 2, PROP_SWITCH, "Normal Selecting Faces;Only Continuous Selecting Faces", 0xFFFFFFFFu, 0, 0},
    {"Modes", 5, PROP_SLIDER, "NT", 0xFFFFFFFFu, 0, 448},
    {"Mapper/Painting", 3, PROP_SWITCH, "Texture;BumpMap", 0x80, 0, 0},
    {"Mapper/Painting", 60, PROP_BUTTON_CHECK, "Paint Object Texture Alpha Select", 0x10, 0, 0},
    {"Bones Edit", 32, 32, "Key", 0xFFFFFFFFu, 0, 1023},
};

// The number of rows with a text in each panel.
struct CountCase {
  const char* panel;
  int rows;
};
const CountCase COUNTS[] = {{ANIMATIONS, 7}, {"Options Viewer", 1}, {"Modes", 2}, {"Mapper/Painting", 2}, {"Bones Edit", 1}};

WItem* FirstOfKind(WPanel* p, int kind) {
  for (int i = 0; p && i < p->itemCount; i++)
    if (p->items[i].kind == kind) return &p->items[i];
  return nullptr;
}

class Panels_ : public ::testing::Test {
 protected:
  void SetUp() override {
    Render.focal = 768.9f;
    Anim.key = 2;
    Anim.prev = 1;
    Anim.speed = 40;
    Anim.nbFrames = 12;
    KEYFRAMER_KEYNUM = 7;
    LEVEL_HIGHLIGHT = 5;
    Scene.GlowLevel = 6;
    InitUserOptions();
  }
  void TearDown() override { Anim.key = Anim.prev = Anim.speed = Anim.nbFrames = 0; }
};

TEST_F(Panels_, EachRowSitsAtItsNumberWithItsKindTextAndRange) {
  for (const RowCase& c : ROWS) {
    SCOPED_TRACE(std::string(c.panel) + " " + std::to_string(c.number));
    WPanel* p = GetPanelByName(c.panel);
    ASSERT_NE(p, nullptr);
    WItem* it = GetPanelItem(p, c.number);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it, &p->items[c.number]);
    EXPECT_EQ(it->kind, c.kind);
    EXPECT_STREQ(it->text, c.text);
    EXPECT_EQ(it->condition, c.condition);
    EXPECT_EQ(it->first, c.first);
    EXPECT_EQ(it->second, c.second);
  }
}

TEST_F(Panels_, OnlyTheReadRowsHoldTextTheOthersAreBlankAndNeverActive) {
  for (const CountCase& c : COUNTS) {
    SCOPED_TRACE(c.panel);
    WPanel* p = GetPanelByName(c.panel);
    ASSERT_NE(p, nullptr);
    int texts = 0;
    for (int i = 0; i < p->itemCount; i++) {
      const WItem& it = p->items[i];
      if (it.text) {
        texts++;
        continue;
      }
      EXPECT_EQ(it.kind, PROP_SEPARATOR);
      EXPECT_EQ(it.condition, 0u);
      EXPECT_GE(it.command, 512);  // no click code of a blank can equal a row's
    }
    EXPECT_EQ(texts, c.rows);
  }
}

TEST_F(Panels_, TheRowsFoundByKindAreTheNamedOnes) {
  struct KindCase {
    const char* panel;
    int kind;
    const char* text;
  } cases[] = {{"Options Viewer", 18, "MS"}, {"Bones Edit", 32, "Key"}, {ANIMATIONS, 3, "Key"}};
  for (const KindCase& c : cases) {
    WItem* it = FirstOfKind(GetPanelByName(c.panel), c.kind);
    ASSERT_NE(it, nullptr) << c.panel;
    EXPECT_STREQ(it->text, c.text);
    EXPECT_EQ(it->command, c.kind);
  }
}

TEST_F(Panels_, ValuesComeFromTheViewTheAnimationAndTheBoneKey) {
  WPanel* anim = GetPanelByName(ANIMATIONS);
  EXPECT_EQ(GetPanelItem(anim, 1)->value, 768);  // the view distance, truncated
  EXPECT_EQ(GetPanelItem(anim, 3)->value, 2);
  EXPECT_EQ(GetPanelItem(anim, 4)->value, 1);
  EXPECT_EQ(GetPanelItem(anim, 8)->value, 40);
  EXPECT_EQ(GetPanelItem(anim, 10)->value, 12);
  EXPECT_EQ(GetPanelItem(anim, 0)->value, 0);
  EXPECT_EQ(GetPanelItem(anim, 15)->value, 0);
  EXPECT_EQ(GetPanelItem(GetPanelByName("Bones Edit"), 32)->value, 7);
  EXPECT_EQ(GetPanelItem(GetPanelByName("Modes"), 2)->value, 0);
  EXPECT_EQ(LEVEL_HIGHLIGHT, 0);
  EXPECT_EQ(Scene.GlowLevel, 0);
}

TEST_F(Panels_, AViewDistanceThatIsNotANumberShowsZero) {
  Render.focal = NAN;
  InitUserOptions();
  EXPECT_EQ(GetPanelItem(GetPanelByName(ANIMATIONS), 1)->value, 0);
  Render.focal = 1e30f;
  InitUserOptions();
  EXPECT_EQ(GetPanelItem(GetPanelByName(ANIMATIONS), 1)->value, 2147483647);
  Render.focal = 768;
}

TEST_F(Panels_, BuildingAgainReplacesThePanelsInPlace) {
  WPanel* modes = GetPanelByName("Modes");
  const int panels = Panels.Count();
  GetPanelItem(modes, 5)->value = 300;
  InitUserOptions();
  EXPECT_EQ(Panels.Count(), panels);
  EXPECT_EQ(GetPanelByName("Modes"), modes);
  EXPECT_EQ(GetPanelItem(modes, 5)->value, 0);
  EXPECT_EQ(modes->itemCount, 6);
}

TEST_F(Panels_, TitlesAreMatchedExactlyAndScriptPanelsAreSkipped) {
  EXPECT_EQ(GetPanelByName(nullptr), nullptr);
  EXPECT_EQ(GetPanelByName("Informations"), nullptr);
  EXPECT_EQ(GetPanelByName("modes"), nullptr);
  EXPECT_EQ(GetPanelByName("Modes "), nullptr);
  WPanel* builtIn = GetPanelByName("Modes");
  WPanel* script = newPanel();
  script->init("Modes", 1, 0, nullptr, nullptr, nullptr);
  script->scriptPanel = 1;
  EXPECT_EQ(GetPanelByName("Modes"), builtIn);
  Panels.DelEl(Panels.Last);
}

TEST_F(Panels_, AMissingPanelOrIdFindsNothing) {
  EXPECT_EQ(GetPanelItem(nullptr, 3), nullptr);
  EXPECT_EQ(GetPanelItem(GetPanelByName("Modes"), 6), nullptr);
  EXPECT_EQ(GetPanelItem(GetPanelByName("Modes"), -1), nullptr);
}

TEST_F(Panels_, ValidateAnimSetsTheKeyRangeToTheFrameCount) {
  WPanel* anim = GetPanelByName(ANIMATIONS);
  Anim.nbFrames = 25;
  ValidateAnim();
  for (int id : {3, 4}) {
    EXPECT_EQ(GetPanelItem(anim, id)->second, 25) << id;
    EXPECT_EQ(GetPanelItem(anim, id)->first, 0) << id;
    EXPECT_EQ(GetPanelItem(anim, id)->value, 0) << id;
  }
  EXPECT_EQ(GetPanelItem(anim, 10)->value, 25);
  EXPECT_EQ(GetPanelItem(anim, 10)->second, 500);  // "Nb" keeps its range
  EXPECT_EQ(GetPanelItem(anim, 8)->value, 40);     // the speed is left alone
}

// Column metrics: (300 s - 290) * (s - 1)^(1/4) + 290 with s the display scale
// times the text scale; 1.5 gives 160 * 0.5^0.25 + 290 (python: 424.54338...).
TEST(ColumnMetrics, FollowTheTextScaleAndTheDisplayScale) {
  struct Case {
    float retina, scale, width, titlebar;
  } cases[] = {{1, 1, 290, 19}, {1, 2, 600, 38}, {2, 1, 600, 38}, {1, 1.5f, 424.543396f, 28.5f}};
  for (const Case& c : cases) {
    retina = c.retina;
    FONT_SCALING = c.scale;
    RESIZERMENU();
    EXPECT_NEAR(SIZE_RIGHT_WINDOW, c.width, 1e-3) << c.retina << " " << c.scale;
    EXPECT_EQ(saveSIZE_RIGHT_WINDOW, SIZE_RIGHT_WINDOW);
    EXPECT_FLOAT_EQ(HEIGHT_PANEL_TITLEBAR, c.titlebar);
    EXPECT_FLOAT_EQ(FONT_SCALING_TEMP, c.retina * c.scale);
  }
  retina = 1;
  FONT_SCALING = 1;
}

}  // namespace
