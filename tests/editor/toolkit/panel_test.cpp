// Panels through the recording back end: rows and their codes, icons, heights,
// folding, clicks (repeat, double click, sub-buttons, sliders, switches) and the
// drawn colours of rows and plain texts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../render/interface_fixture.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/builtin_images.h"
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "platform/duzod/recording.h"
#include "render/texture.h"

namespace {

std::vector<EditQuad> Seen;
void Watch(const EditQuad& q) { Seen.push_back(q); }

const float W = 240;   // panel width
const float Y = 100;   // panel y
const float TB = 19;

class PanelTest : public InterfaceTest {
 protected:
  std::unique_ptr<WPanel> p{new WPanel};
  Fonte f;
  void SetUp() override {
    MakeWithVideo();
    ClearEditInput();
    f.SetAPI(api);
    ASSERT_EQ(LoadPanelFont(&f, 2003), 1);
    p->init("Tools", 1, 0, api, &f, &f);
    FONT_SCALING_TEMP = 1;
    FONT_SCALING = 1;
    HEIGHT_PANEL_TITLEBAR = TB;
    DECAL_PANEL_X = DECAL_PANEL_Y = 0;
    MAIN_DISABLE_MOUSE_PANEL = 0;
    EditQuadObserver = Watch;
  }
  void TearDown() override {
    EditQuadObserver = nullptr;
    MAIN_DISABLE_MOUSE_PANEL = 0;
    p->resetIcons();
    f.Free();
    ClearEditInput();
    Drop();
  }
  // Opens the panel and lets the unrolling finish.
  void Open() {
    p->open = true;
    p->foldProgress = -666;
  }
  // Mouse at panel coordinates (x, y), button state b; one manage call.
  int Frame(float x, float y, bool b) {
    xMouse = (int)(api->GetWidth() - W + x);
    yMouse = (int)y;
    Bouton[0] = b;
    return p->manage(W, Y, 0xFFFFFFFFu);
  }
  // A fresh single click at (x, y) (the detector reset first).
  int Click(float x, float y) {
    p->repeatDelay = 0;
    p->pressPhase = 0;
    p->doubleClick = 0;
    return Frame(x, y, true);
  }
  // Middle of row i (rows of plain height).
  float RowY(int i) const { return Y + 0.3f * TB + i * TB + TB + 2 + TB / 2; }
};

TEST_F(PanelTest, AddOverloadsSetCodesValuesAndConditions) {
  EXPECT_EQ(p->add("a", PROP_TEXT), 0);
  p->add("b", PROP_BUTTON, 0x10u);
  p->add("c", PROP_SLIDER, 5, 1, 9, 0);
  p->add("d", PROP_SEPARATOR, 1, 2, 3, 4, 0x20u);
  p->add("e", PROP_CSTEXT, 7, 0x40u);
  struct Row {
    int command, value, first, second, third;
    unsigned condition;
  } want[] = {{512, 0, 0, 0, 0, 0xFFFFFFFFu},
              {1, 0, 0, 0, 0, 0x10u},
              {2, 5, 1, 9, 0, 0xFFFFFFFFu},
              {515, 1, 2, 3, 4, 0x20u},
              {516, 7, 0, 0, 0, 0x40u}};
  for (int i = 0; i < 5; ++i) {
    const WItem& it = p->items[i];
    EXPECT_EQ(it.id, i);
    EXPECT_STREQ(it.panelTitle, "Tools");
    EXPECT_EQ(it.command, want[i].command) << i;
    EXPECT_EQ(it.value, want[i].value) << i;
    EXPECT_EQ(it.first, want[i].first) << i;
    EXPECT_EQ(it.second, want[i].second) << i;
    EXPECT_EQ(it.third, want[i].third) << i;
    EXPECT_EQ(it.condition, want[i].condition) << i;
  }
  p->img(3, "cube.png");
  p->img(-1, "cube.png");
  EXPECT_EQ(p->pendingIcons[0], nullptr);
}

// Icons marked for tinting turn their reddish pixels orange when loaded; the
// others reach the texture as decoded.
TEST_F(PanelTest, MarkedIconsTurnReddishPixelsOrange) {
  struct Case {
    const char* name;
    bool tinted;
  };
  std::vector<Case> cases;
  for (const BuiltinImageFile* f = BUILTIN_IMAGE_FILES; f->path; ++f) {
    if (strncmp(f->path, "Icons1/", 7) != 0) continue;
    const unsigned char* b = nullptr;
    const int n = file_family_manager("Icons1", f->path + 7, &b);
    if ((n < 0 && cases.size() < 2) || (n > 0 && cases.size() == 2)) cases.push_back({f->path + 7, n < 0});
  }
  ASSERT_EQ(cases.size(), 3u);
  int recoloured = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned char* bytes = nullptr;
    const int n = file_family_manager("Icons1", c.name, &bytes);
    IMAGE_DATAS im = {};
    READ_PNG_FROM_MEM((const char*)bytes, n < 0 ? -n : n, &im, 0);
    ASSERT_NE(im.data, nullptr);
    p->img(0, c.name);
    p->add(c.name, PROP_BUTTON);
    Open();
    p->draw(W, Y, 1);
    const int slot = p->getTexture(c.name);
    ASSERT_GE(slot, 0);
    api->SetTextureGroup("ICONS");
    const CTextureAPI* t = api->textureContainer->get(slot);
    api->SetTextureGroup(nullptr);
    ASSERT_NE(t, nullptr);
    int w = 0, h = 0;
    bool mip = false;
    const unsigned char* got = DuzodTexturePixels(t->getApiID(), &w, &h, &mip);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(w, im.width);
    ASSERT_EQ(h, im.height);
    for (long i = 0; i < (long)w * h; ++i) {
      unsigned char want[4];
      memcpy(want, im.data + 4 * i, 4);
      if (c.tinted && want[1] * 3 < want[0]) {
        const int red = (want[0] < 235 ? want[0] : 235) + 20;
        want[0] = (unsigned char)red;
        want[1] = (unsigned char)(red / 2);
        want[2] = 0;
        ++recoloured;
      }
      ASSERT_EQ(memcmp(got + 4 * i, want, 4), 0) << "pixel " << i;
    }
    free(im.data);
  }
  EXPECT_GT(recoloured, 0);
}

TEST_F(PanelTest, ItemsPastTheCapacityAreRefused) {
  for (int i = 0; i < PANEL_MAX_ITEMS; ++i) ASSERT_EQ(p->add("x", PROP_TEXT), i);
  EXPECT_EQ(p->add("y", PROP_BUTTON), -1);
  EXPECT_EQ(p->itemCount, PANEL_MAX_ITEMS);
  EXPECT_EQ(p->nextItemId, PANEL_MAX_ITEMS);
}

TEST_F(PanelTest, IconsAreSharedByNameAndAMissingOneDrawsWithout) {
  p->img(0, "cube.png");
  p->add("Cube", PROP_BUTTON);
  p->add("Cube again", PROP_BUTTON);
  p->img(0, "no-such-icon.png");
  p->add("Ghost", PROP_BUTTON);
  p->img(0, nullptr);
  p->add("Plain", PROP_BUTTON);
  Open();
  const int before = start_texture;
  p->draw(W, Y, 1);
  EXPECT_EQ(start_texture, before + 1);
  EXPECT_EQ(p->getTexture("cube.png"), before);
  EXPECT_EQ(p->getTexture("no-such-icon.png"), -1);
  EXPECT_EQ(p->iconCount, 2);
  EXPECT_EQ(p->items[3].icons[0], nullptr);
  // Two icon rows (TB + 36 each), two plain rows.
  EXPECT_FLOAT_EQ(p->height(W), 2 * TB + 2 * (TB + 36) + 2 * TB);
  // A new icon family keeps the slots; a reset forgets every icon.
  params_icons_family = 1;
  p->reloadIcons();
  params_icons_family = 0;
  EXPECT_EQ(p->getTexture("cube.png"), before);
  EXPECT_EQ(start_texture, before + 1);
  p->resetIcons();
  EXPECT_EQ(p->iconCount, 0);
  EXPECT_EQ(p->getTexture("cube.png"), -1);
}

TEST_F(PanelTest, HeightsAndDrawnExtents) {
  EXPECT_FLOAT_EQ(p->height(W), 2 * TB);
  p->open = true;
  EXPECT_FLOAT_EQ(p->height(W), 2 * TB);
  for (int i = 0; i < 3; ++i) p->add("row", PROP_TEXT);
  Open();
  EXPECT_FLOAT_EQ(p->height(W), 2 * TB + 3 * TB);
  EXPECT_FLOAT_EQ(p->draw(W, Y, 1), Y + 3 * TB + 2 + 2 * TB);
  p->open = false;
  EXPECT_FLOAT_EQ(p->draw(W, Y, 1), Y + 2 * TB);
  // 20 pixels or narrower: nothing drawn, the same y back.
  Seen.clear();
  p->open = true;
  EXPECT_FLOAT_EQ(p->draw(20, Y, 1), Y);
  EXPECT_TRUE(Seen.empty());
}

TEST_F(PanelTest, UnrollingTakesItemsOverPointFifteenDtFramesAndIgnoresTheTitle) {
  for (int i = 0; i < 6; ++i) p->add("row", PROP_TEXT);
  p->draw(W, Y, 1);  // settles the construction state
  EXPECT_EQ(p->foldProgress, -666);
  EXPECT_EQ(Click(10, Y + 5), -1);
  EXPECT_TRUE(p->open);
  EXPECT_EQ(p->foldProgress, 0);
  // A title click while it unrolls changes nothing.
  Click(10, Y + 5);
  EXPECT_TRUE(p->open);
  const float dt = 2;  // 6 / (0.15 x 2) = 20 frames
  int frames = 0;
  while (p->foldProgress != -666 && frames < 100) {
    p->draw(W, Y, dt);
    ++frames;
  }
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(Click(10, Y + 5), -1);
  EXPECT_FALSE(p->open);
  EXPECT_EQ(p->foldProgress, 1);
}

TEST_F(PanelTest, MultiButtonRowAnswersCommandTimesTwoFiftySixPlusSubButton) {
  p->add("a", PROP_TEXT);
  p->add("b", PROP_TEXT);
  p->add("Cone;Prism;Arc", PROP_3BUTTONS);
  Open();
  std::vector<int> codes;
  for (float x = 1; x < W; x += 1) {
    const int r = Click(x, RowY(2));
    if (r != -1 && (codes.empty() || codes.back() != r)) codes.push_back(r);
  }
  EXPECT_EQ(codes, (std::vector<int>{513, 514, 515}));
}

TEST_F(PanelTest, RowsWithTooFewSemicolonsShowEmptyLabels) {
  p->add("Only", PROP_3BUTTONS);
  p->add("Off", PROP_SWITCH);
  Open();
  p->items[1].value = 1;
  p->draw(W, Y, 1);
  std::set<int> seen;
  for (float x = 1; x < W; x += 1) seen.insert(Click(x, RowY(0)));
  EXPECT_TRUE(seen.count(1)) << "first sub-button";
  EXPECT_TRUE(seen.count(3)) << "third sub-button, label missing";
}

TEST_F(PanelTest, PushButtonRepeatsEveryEleventhFrameAndShowsTenPressedFrames) {
  p->add("Go", PROP_BUTTON);
  Open();
  std::vector<int> clicks;
  for (int frame = 0; frame < 30; ++frame)
    if (Frame(W / 2, RowY(0), true) == 0) clicks.push_back(frame);
  EXPECT_EQ(clicks, (std::vector<int>{0, 11, 22}));
  // Released: the pressed look climbs back over ten frames, then hover.
  Click(W / 2, RowY(0));
  EXPECT_EQ(p->items[0].value, -10);
  int pressed = 0;
  while (Frame(W / 2, RowY(0), false), p->items[0].value < 0) ++pressed;
  EXPECT_EQ(pressed, 9);
  EXPECT_EQ(p->items[0].value, 1);
}

TEST_F(PanelTest, ToggleButtonStaysPressedUntilClickedAgain) {
  p->add("Snap", PROP_BUTTON_CHECK);
  Open();
  Click(W / 2, RowY(0));
  for (int i = 0; i < 20; ++i) Frame(W / 2, RowY(0), false);
  EXPECT_EQ(p->items[0].value, -10);
  Click(W / 2, RowY(0));
  EXPECT_GE(p->items[0].value, 0);
}

TEST_F(PanelTest, SwitchFlipsBetweenItsTwoLabels) {
  p->add("Off;On", PROP_SWITCH);
  Open();
  EXPECT_EQ(Click(W / 2, RowY(0)), 0);
  EXPECT_EQ(p->items[0].value, 1);
  EXPECT_EQ(p->items[0].first, 1);
  Click(W / 2, RowY(0));
  EXPECT_EQ(p->items[0].value, 0);
}

TEST_F(PanelTest, SliderJumpsOnClickThenSnapsOnDoubleClick) {
  p->add("Size", PROP_SLIDER, 0, 0, 100, 0);
  Open();
  const float x75 = CAC40 + 0.75f * (W - 60);
  // Press, release, press: a double click.
  Frame(x75, RowY(0), true);
  EXPECT_EQ(p->items[0].value, 75);
  EXPECT_TRUE(p->items[0].changed);
  Frame(x75, RowY(0), false);
  EXPECT_EQ(Frame(x75, RowY(0), true), 0);
  EXPECT_EQ(p->items[0].value, 100) << "snapped to the nearer end";
  EXPECT_EQ(p->doubleClick, -10);
  // Already at the maximum: the snap goes to the minimum.
  p->doubleClick = 1;
  Frame(x75, RowY(0), false);
  EXPECT_EQ(p->items[0].value, 0);
}

TEST_F(PanelTest, SliderWithEqualBoundsKeepsItsValueAtTheMinimum) {
  p->add("Flat", PROP_SLIDER, 5, 5, 5, 0);
  Open();
  for (float x = 1; x < W; x += 7) Click(x, RowY(0));
  EXPECT_EQ(p->items[0].value, 5);
  p->draw(W, Y, 1);
}

TEST_F(PanelTest, ScriptEditorDragReportsNoCommand) {
  p->add("Go", PROP_BUTTON);
  Open();
  MAIN_DISABLE_MOUSE_PANEL = 1;
  EXPECT_EQ(Click(W / 2, RowY(0)), -1);
  EXPECT_EQ(p->items[0].value, 0);
}

TEST_F(PanelTest, InactiveToggleDrawsIdleGreyAndHoverDrawsYellow) {
  p->add("Snap", PROP_BUTTON_CHECK, -10, 0x2u);
  p->add("Go", PROP_BUTTON);
  Open();
  p->items[1].value = 1;
  Seen.clear();
  p->draw(W, Y, 0x1u, 1);
  int grey = 0, yellow = 0, pink = 0;
  for (const EditQuad& q : Seen) {
    if (q.r == 0.65f && q.g == 0.65f && q.b == 0.65f) ++grey;
    if (q.r == 1 && q.g == 1 && q.b == 0.6f) ++yellow;
    if (q.r == 1 && q.g == 0.6f && q.b == 0.6f) ++pink;
  }
  EXPECT_EQ(grey, 2);
  EXPECT_EQ(yellow, 2);
  EXPECT_EQ(pink, 0);
}

TEST_F(PanelTest, PlainTextDrawsQuotedPartsInDarkerGrey) {
  p->add("ab\"cd\"ef", PROP_PLAINTEXT);
  Open();
  Seen.clear();
  p->draw(W, Y, 1);
  std::string shades;
  for (const EditQuad& q : Seen)
    if (q.texture >= 2003 && q.texture < 2003 + 8 && q.r == q.g && (q.r == 0.6f || q.r == 0.75f) && q.y > Y + TB)
      shades += q.r == 0.6f ? 'q' : 'p';
  EXPECT_EQ(shades, "ppqqqppp");
}

TEST_F(PanelTest, ConformStringPadsToSixtyFourPixelsWithinItsRoom) {
  char text[PANEL_LABEL_SIZE] = "ab";
  p->conform_string(text);
  EXPECT_GE(p->LenString(text), 64);
  EXPECT_EQ(text[strlen(text) - 1], ' ');
  EXPECT_EQ(text[0], ' ');
  // A font with no width never reaches 64: the padding stops at 127.
  f.SetEspace(0);
  char empty[PANEL_LABEL_SIZE] = "";
  p->conform_string(empty);
  EXPECT_EQ(strlen(empty), (size_t)PANEL_LABEL_SIZE - 1);
}

TEST_F(PanelTest, SliderShowsItsValueBubbleOnlyUnderTheMouse) {
  p->add("Size", PROP_SLIDER, 50, 0, 100, 0);
  Open();
  auto bubbles = [&]() {
    int n = 0;
    for (const EditQuad& q : Seen) n += q.r == 1 && q.g == 0.8f && q.b == 0;
    return n;
  };
  xMouse = (int)(CAC40 + 20);
  yMouse = (int)RowY(0);
  Seen.clear();
  p->draw(W, Y, 1);
  EXPECT_EQ(bubbles(), 1);
  yMouse = (int)RowY(3);
  Seen.clear();
  p->draw(W, Y, 1);
  EXPECT_EQ(bubbles(), 0);
}

TEST_F(PanelTest, PlainTextRowsCountTheirWrappedLines) {
  font_panels = &f;
  // The shortest run of a that the wrap cuts, then a line break and a b.
  const float limit = W - 10 - f.bitmapHeight;
  std::string run;
  while (f.LenStrings(run.c_str(), 0.5f) <= limit) run += 'a';
  const std::string text = run + "\nb";
  EXPECT_EQ(DrawPlainTextGet(text.c_str(), W - 10), 2);
  EXPECT_STREQ(plaintext_array_str[0], run.c_str());
  EXPECT_STREQ(plaintext_array_str[1], "b");
  FreePlainTextNbLines();
  EXPECT_EQ(DrawPlainTextNbLines(text.c_str(), W - 10), 3);
  EXPECT_EQ(DrawPlainTextNbLines("one\ntwo\nthree", W - 10), 3);
  p->add("one\ntwo\nthree", PROP_PLAINTEXT);
  p->add("row", PROP_TEXT);
  Open();
  EXPECT_FLOAT_EQ(p->height(W), 2 * TB + 3 * TB + TB);
  EXPECT_FLOAT_EQ(p->draw(W, Y, 1), Y + 4 * TB + 2 + 2 * TB);
  font_panels = nullptr;
}

TEST_F(PanelTest, FullTextQueueDropsTheRest) {
  font_panels = &f;
  for (int i = 0; i < PANEL_TEXT_QUEUE + 5; ++i) DrawString(0, 0, "", 1, 1, 1, 1);
  for (int i = 0; i < PANEL_CTEXT_QUEUE + 5; ++i) DrawStringC(0, 0, "", 1, 1, 1, 1);
  EXPECT_EQ(ntextpanel, PANEL_TEXT_QUEUE);
  EXPECT_EQ(ntextpanelC, PANEL_CTEXT_QUEUE);
  DrawTextPanel();
  EXPECT_EQ(ntextpanel + ntextpanelC, 0);
  // Plain texts keep at most PANEL_PLAIN_LINES lines.
  const std::string lines(3000, '\n');
  EXPECT_EQ(DrawPlainTextGet(lines.c_str(), W), 3000);
  EXPECT_EQ(nbplaintext_array_str, PANEL_PLAIN_LINES);
  FreePlainTextNbLines();
  font_panels = nullptr;
}

TEST_F(PanelTest, NextJumpsToTheAnchorRowAndInsideFindsTheMouse) {
  p->add("a", PROP_TEXT);
  p->add("b", PROP_TEXT, (unsigned)PANEL_ANCHOR);
  float y = 100;
  EXPECT_FALSE(p->next(y, PANEL_ANCHOR));
  Open();
  EXPECT_TRUE(p->next(y, PANEL_ANCHOR));
  EXPECT_FLOAT_EQ(y, 30 - TB);
  y = 100;
  EXPECT_TRUE(p->inside(y, W, 110));
  EXPECT_FLOAT_EQ(y, 30);
  y = 100;
  EXPECT_FALSE(p->inside(y, W, 300));
}

}  // namespace
