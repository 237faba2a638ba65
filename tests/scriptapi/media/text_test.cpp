// Text drawing and the mouse: the formats' placeholders, percent signs and
// cuts, 32 parameters at most, texts copied at the call; the drawn texts'
// places for each alignment and none for a point behind the eye; the pointer
// hidden from the shader editor, the distance test and the centring; the
// family's play script in the three executors.
#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/text/publicvalues.h"  // Required for: MODE_EDIT_PUBLIC_SHADER_VARIABLES
#include "editor/toolkit/fonte.h"      // Required for: Rfont, EditQuadObserver
#include "media_fixture.h"
#include "render/api.h"
#include "scriptapi/media/mouse.h"
#include "scriptapi/media/text.h"

namespace {

using media::Args;

// Rfont a font of 8-pixel glyphs 16 high with 1 pixel between, on the recording render.
class Text : public media::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    saved_ = Rfont;
    Rfont.SetAPI(&Render);
    Rfont.bitmapHeight = 16;
    for (FonteGlyph& g : Rfont.glyphs) g.width = 8;
    Rfont.espacement = 1;
    Rfont.espace = 4;
    view_ = Render.view, proj_ = Render.proj, screen_ = Render.screen;
    script_reset_text_param(Args());
    TOGGLE_EDIT_SHADERS = 0;
    MODE_EDIT_PUBLIC_SHADER_VARIABLES = 0;
  }
  void TearDown() override {
    Rfont = saved_;
    Render.view = view_, Render.proj = proj_, Render.screen = screen_;
    script_reset_text_param(Args());
    TOGGLE_EDIT_SHADERS = 0;
    MODE_EDIT_PUBLIC_SHADER_VARIABLES = 0;
    WarpMouseHook = nullptr;
    MediaTest::TearDown();
  }
  static std::string Format(const char* format) {
    char out[TEXT_OUT];
    aaaText(format, out);
    return out;
  }
  Fonte saved_;
  CMatrix view_, proj_, screen_;
  media::DrawnQuads drawn_;
  std::vector<EditQuad>& quads_ = drawn_.quads;
};

TEST_F(Text, Placeholders) {
  EXPECT_EQ(script_set_i_text_param(Args().I(12)), 1);
  EXPECT_EQ(Format("n=%d"), "n=12");
  script_reset_text_param(Args());
  EXPECT_EQ(Format("%d"), "12");  // entry 0 still holds it
  EXPECT_EQ(script_set_f_text_param(Args().F(2.5f)), 1);
  EXPECT_EQ(script_set_i_text_param(Args().I(0x141)), 2);
  EXPECT_EQ(script_set_s_text_param(Args().S("abc")), 3);
  const struct {
    const char* format;
    const char* text;
  } cases[] = {{"%f", "2.500000"}, {"%f %c %s", "2.500000 A abc"}, {"100%%", "100%%"}, {"50%", "50%"},
               {"%x%d", "%x12"},   {"%s%s", ""},                  {"%c", "\f"},       {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Format(c.format), c.text) << c.format;
  // A text entry set by number is empty as a text.
  script_reset_text_param(Args());
  script_set_i_text_param(Args().I(7));
  EXPECT_EQ(Format("[%s]"), "[]");
}

TEST_F(Text, TextsAreCopiedAtTheCallAndOutputsCut) {
  char source[16] = "kept";
  Variable v[1];
  v[0].owns = 0;
  v[0].text = source;
  v[0].size = sizeof source;
  EXPECT_EQ(script_set_s_text_param(v), 1);
  strcpy(source, "changed");
  EXPECT_EQ(Format("%s"), "kept");
  const std::string big(3000, 'x');
  EXPECT_EQ(Format(big.c_str()).size(), (size_t)TEXT_OUT - 1);
  script_reset_text_param(Args());
  EXPECT_EQ(script_set_s_text_param(Args().S(big.c_str())), 1);
  EXPECT_EQ(Format("ab%s").size(), (size_t)TEXT_OUT - 1);
}

TEST_F(Text, ThirtyTwoParametersAtMost) {
  for (int i = 0; i < TEXT_PARAMS; ++i) ASSERT_EQ(script_set_i_text_param(Args().I(i)), i + 1);
  const struct {
    int (*fn)(Variable*);
    const char* name;
  } cases[] = {{script_set_i_text_param, "setiTextParam"},
               {script_set_f_text_param, "setfTextParam"},
               {script_set_s_text_param, "setsTextParam"}};
  for (const auto& c : cases) {
    ClearError();
    EXPECT_EQ(c.fn(Args().I(99)), -1);
    EXPECT_EQ(Error(), std::string("Overbounds (") + c.name + " in ) 32 of [0..32]");
  }
  std::string format;
  for (int i = 0; i < 40; ++i) format += "%d,";
  std::string want;
  for (int i = 0; i < 32; ++i) want += std::to_string(i) + ",";
  want += std::string(8, ',');  // past the entries, nothing is read
  EXPECT_EQ(Format(format.c_str()), want);
}

TEST_F(Text, TextsAreDrawnAtTheirPlaces) {
  const float W = (float)Render.GetWidth(), H = (float)Render.GetHeight();
  script_set_i_text_param(Args().I(12));
  const struct {
    int (*fn)(Variable*);
    float x, y;
    float left;  // of the first glyph
  } cases[] = {{script_draw_text_param, 0.25f, 0.5f, 0.25f * W},
               {script_draw_right_text_param, 1.0f, 0.5f, W - 2 * 18},
               {script_draw_centered_text_param, 0.5f, 0.5f, 0.5f * W - 18}};
  for (const auto& c : cases) {
    quads_.clear();
    EXPECT_EQ(c.fn(Args().S("%d").F(c.x).F(c.y).F(1).F(0).F(0).F(2)), 0);
    ASSERT_EQ(quads_.size(), 2u);
    EXPECT_FLOAT_EQ(quads_[0].x, c.left);
    EXPECT_FLOAT_EQ(quads_[0].y, c.y * H);
    EXPECT_FLOAT_EQ(quads_[0].r, 1);
    EXPECT_FLOAT_EQ(quads_[0].g, 0);
    EXPECT_FLOAT_EQ(quads_[0].w, 16);  // 8 pixels at scale 2
  }
  // Right-aligned at x = 1: the text's extent ends at the target's right edge.
  quads_.clear();
  script_draw_right_text_param(Args().S("%d").F(1).F(0).F(1).F(1).F(1).F(1));
  ASSERT_EQ(quads_.size(), 2u);
  EXPECT_FLOAT_EQ(quads_[1].x + quads_[1].w + 1, W);
}

TEST_F(Text, A3DTextBehindTheEyeIsNotDrawn) {
  script_set_i_text_param(Args().I(3));
  // w := z: a point in front has z > 0.
  Render.view.Id();
  Render.proj.Id();
  Render.proj.m[11] = 1;
  Render.proj.m[15] = 0;
  Render.screen.Id();
  const struct {
    float z;
    size_t quads;
    float x, y;
  } cases[] = {{2, 1, 5 - 4.5f, 10}, {-2, 0, 0, 0}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    quads_.clear();
    EXPECT_EQ(script_draw_text3d_param(Args().S("%d").F(10).F(20).F(c.z).F(1).F(1).F(1).F(1)), 0);
    ASSERT_EQ(quads_.size(), c.quads) << c.z;
    if (c.quads) {
      EXPECT_FLOAT_EQ(quads_[0].x, truncf(c.x)) << c.z;
      EXPECT_FLOAT_EQ(quads_[0].y, c.y);
    }
  }
}

TEST_F(Text, ThePointerAsScriptsSeeIt) {
  xMouse = 100, yMouse = 50;
  EXPECT_EQ(script_x_mouse(Args()), 100);
  EXPECT_EQ(script_y_mouse(Args()), 50);
  TOGGLE_EDIT_SHADERS = 1;
  xMouse = 300, yMouse = 200;
  EXPECT_EQ(script_x_mouse(Args()), 100);  // the last value before the editor opened
  EXPECT_EQ(script_y_mouse(Args()), 50);
  TOGGLE_EDIT_SHADERS = 0;
  MODE_EDIT_PUBLIC_SHADER_VARIABLES = 1;
  EXPECT_EQ(script_x_mouse(Args()), RENDERX / 2);
  EXPECT_EQ(script_y_mouse(Args()), RENDERY / 2);
  static std::vector<std::pair<int, int>> warps;
  warps.clear();
  WarpMouseHook = [](int x, int y) { warps.emplace_back(x, y); };
  EXPECT_EQ(script_mouse_center(Args()), 0);
  EXPECT_TRUE(warps.empty());  // the mode keeps the pointer
  MODE_EDIT_PUBLIC_SHADER_VARIABLES = 0;
  TOGGLE_EDIT_SHADERS = 1;
  EXPECT_EQ(script_mouse_center(Args()), 0);
  EXPECT_TRUE(warps.empty());
  TOGGLE_EDIT_SHADERS = 0;
  RENDERX = 641;
  EXPECT_EQ(script_mouse_center(Args()), 0);
  MouseCenter();
  const std::pair<int, int> middle = {320, Render.GetHeight() / 2};
  EXPECT_EQ(warps, (std::vector<std::pair<int, int>>{middle, middle}));
  WarpMouseHook = nullptr;
  MouseCenter();  // no warp installed: nothing
  EXPECT_EQ(warps.size(), 2u);
}

TEST_F(Text, TheDistanceTest) {
  xMouse = 100, yMouse = 50;
  const struct {
    int x, y, r, in;
  } cases[] = {{100, 50, 0, 0}, {100, 50, 1, 1}, {103, 54, 5, 0}, {103, 54, 6, 1}, {0, 0, 2000000000, 1},
               {100, 50, -1, 0}};
  for (const auto& c : cases) EXPECT_EQ(script_test_mouse(Args().I(c.x).I(c.y).I(c.r)), c.in) << c.x << " " << c.r;
  EXPECT_EQ(script_fix_mouse(Args().I(1).I(2)), 0);
  EXPECT_EQ(xMouse, 100);
}

// Points an int's width away from the pointer are far, not wrapped round to near.
TEST_F(Text, TheDistanceTestOfFarPoints) {
  xMouse = 0, yMouse = 0;
  const struct {
    int x, y, r, in;
  } cases[] = {{INT_MIN, 0, INT_MAX, 0}, {INT_MAX, INT_MIN, INT_MAX, 0}, {0, INT_MIN, INT_MAX, 0},
               {-1000, 0, INT_MAX, 1}};
  for (const auto& c : cases) EXPECT_EQ(script_test_mouse(Args().I(c.x).I(c.y).I(c.r)), c.in) << c.x << " " << c.y;
  xMouse = INT_MAX, yMouse = INT_MIN;
  EXPECT_EQ(script_test_mouse(Args().I(INT_MIN).I(INT_MAX).I(INT_MAX)), 0);
}

TEST_F(Text, ThePlayScript) {
  const auto build = [this] {
    Reset();
    quads_.clear();
    xMouse = 100, yMouse = 50;
  };
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/media/textmouse.qes"), build, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> want = {"0", "1", "2", "3", "4", "0", "0", "0", "0", "0", "0", "0", "100", "50",
                                         std::to_string(Render.GetWidth()), std::to_string(Render.GetHeight()),
                                         "1", "0", "0", "1", "0", "0"};
  EXPECT_EQ(play::EmittedTexts(run), want);
  // The first text's glyphs from (0.25 W, 0.5 H) in red: "12 A 2.500000 abc 100%%" without its spaces.
  ASSERT_GE(quads_.size(), 19u);
  EXPECT_FLOAT_EQ(quads_[0].x, 0.25f * (float)Render.GetWidth());
  EXPECT_FLOAT_EQ(quads_[0].y, 0.5f * (float)Render.GetHeight());
  EXPECT_FLOAT_EQ(quads_[0].g, 0);
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
}

}  // namespace
