// The drawn frame through the recording device: the order of the layers and
// targets, the glow passes, a module frame, a frame a script ended, a frame
// without a drawable, the panel column's slide and the next time step.
#include <math.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "editor/frame/animprompt.h"
#include "editor/menus/menus.h"  // Required for: ValidateAnim(), GetPanelByName(), GetPanelItem()
#include "editor/state/extra_vguides.h"  // Required for: BACKGROUND
#include "editor/viewport/overlaytexts.h"  // Required for: TAG_ANIM_SHOWINFOS
#include "render/backend.h"
#include "render/texture.h"
#include "scene/secondaryscene.h"

namespace drawing_test {
namespace {

// Play as the animation panel's switch sets it: the panel's frame routine
// follows the switch.
void Play(int on) {
  ANIM = on;
  if (WItem* play = GetPanelItem(GetPanelByName("Render Parameters / Animations"), 15)) play->value = on;
}

// What the device saw, one word per event: "target N", "clear", "end", "flip"
// and draws named by their geometry ("grid", "quads" for the 2D batch, "world
// i", "added i", "other"). Repeats of a draw word are kept.
std::vector<std::string> Events() {
  std::vector<std::string> out;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    const std::string name = c->name;
    if (name == "MTLSetRenderTarget") {
      out.push_back("target " + std::to_string(c->ints[0]));
    } else if (name == "MTLClearVideoAndZbuffer") {
      out.push_back("clear");
    } else if (name == "MTLEnd") {
      out.push_back("end");
    } else if (name == "MTLFlipDoubleBuffer") {
      out.push_back("flip");
    } else if (c->applied && name.compare(0, 7, "MTLDraw") == 0) {
      const void* g = c->pointer_count > 0 ? c->pointers[0] : nullptr;
      std::string word = "other";
      if (g == &Render.quads) word = "quads";
      if (g && g == triflatvb) word = "grid";
      for (int k = 0; k < Scene.nbWorld; ++k)
        if (g && g == Scene.WorldVB[k]) word = "world " + std::to_string(k);
      for (int k = 0; k < Scene.nbAdded; ++k)
        if (g && g == Scene.AddedVB[k]) word = "added " + std::to_string(k);
      out.push_back(word);
    }
  }
  return out;
}

// True when `want` appears in `seen` in that order (other events may lie between).
bool InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& want, std::string* why) {
  size_t k = 0;
  for (const std::string& e : seen)
    if (k < want.size() && e == want[k]) ++k;
  if (k == want.size()) return true;
  std::string all;
  for (const std::string& e : seen) all += e + ", ";
  *why = "missing \"" + want[k] + "\" (step " + std::to_string(k) + ") in: " + all;
  return false;
}

int Count(const std::vector<std::string>& seen, const std::string& word) {
  int n = 0;
  for (const std::string& e : seen) n += e == word;
  return n;
}

// Render states set during the frame, in order.
std::vector<std::pair<int, int>> states;
void RecordState(int kind, int value) { states.push_back({kind, value}); }

class FrameDrawTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    TOGGLE_GRID = 1;
    FILTER_FULL = FILTER_VOID = 1;  // as the editor's start-up sets them
    for (int& m : Scene.GroupMasks) m = 15;
    states.clear();
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    Glow(0);  // the panels live for the whole run
    DrawingTest::TearDown();
  }
  // The glow level the frame draws with: the animation panel's "HL" slider
  // drives it every frame.
  static void Glow(int level) {
    Scene.GlowLevel = level;
    if (WItem* hl = GetPanelItem(GetPanelByName("Render Parameters / Animations"), 34)) hl->value = level;
  }
  // One cube in the world table, current, with its buffer built by a frame.
  void OneCube() {
    Scene.Focus = AddWorld(MakeCube("BOX", 2));
    Frame();
    DuzodClearLog();
    sleeps = slept_ms = 0;
  }
};

TEST_F(FrameDrawTest, LayersAndTargetsInTheirOrder) {
  OneCube();
  ANIM_SetNbFrames(25);
  ValidateAnim();  // the panel's "Nb" shows the new count
  FLAG_NEWOBJECT = 888;  // the prompt: interface quads after the scene
  Glow(2);  // the editor glow pass after the prompt
  Frame();
  std::string why;
  EXPECT_TRUE(InOrder(Events(),
                      {"clear", "grid", "world 0", "quads", "target 50039", "clear", "world 0", "quads",
                       "target 50040", "quads", "target 13", "quads", "end", "flip"},
                      &why))
      << why;
  EXPECT_EQ(secondary_rendertarget, 13);
  EXPECT_EQ(scale_rendertarget, 0);
  EXPECT_EQ(RendringInProgress, 0);
}

TEST_F(FrameDrawTest, TheViewTakesTheStatesOfItsLayers) {
  OneCube();
  Render.paramsObserver = RecordState;
  Glow(2);
  Frame();
  // The screen, depth on to clear, off for the background, on for the scene;
  // the glow surface with the view's aspect; the blur into SECONDARY3 with the
  // surface's aspect; the composite back on the screen with BLEND_HIGH.
  const std::vector<std::pair<int, int>> want = {{9, 13},    {1, 1},  {1, 0},  {1, 1},     {9, 50039}, {8, 36},
                                                 {1, 1},     {4, 5},  {21, 265}, {1, 0},   {6, 1},     {1, 1},
                                                 {9, 50040}, {8, 37}, {6, 0},  {21, 265},  {1, 0},     {6, 0},
                                                 {9, 13},    {6, 18}, {1, 0},  {6, 0},     {1, 1}};
  size_t k = 0;
  for (const auto& s : states)
    if (k < want.size() && s == want[k]) ++k;
  EXPECT_EQ(k, want.size()) << "state " << k << " (" << want[k].first << ", " << want[k].second << ") not seen";
}

// Whether each font quad was drawn with the interface's own textures bound.
std::vector<bool> ownBindings;
void RecordBinding(const EditQuad&) { ownBindings.push_back(Render.textureContainer == Render.ownTextures); }

TEST_F(FrameDrawTest, InterfaceLayersDrawWithTheInterfacesOwnTextures) {
  OneCube();
  ANIM_SetNbFrames(25);
  FLAG_NEWOBJECT = 888;
  // Containers a secondary scene's drawing may leave in force.
  CTextureAPIContainer other;
  other.init(&Render);
  Render.SetTextureContainer(&other);
  ownBindings.clear();
  EditQuadObserver = RecordBinding;
  Frame();
  EditQuadObserver = nullptr;
  ASSERT_FALSE(ownBindings.empty());  // the prompt's glyphs
  for (bool own : ownBindings) EXPECT_TRUE(own);
  EXPECT_EQ(Render.textureContainer, Render.ownTextures);
  Render.SetTextureContainer(Render.ownTextures);
}

TEST_F(FrameDrawTest, TheMapperDrawsTheViewIntoItsSurfaceThenOntoTheScreen) {
  OneCube();
  MAPPEREDIT_MANIA = 1;
  Frame();
  std::string why;
  EXPECT_TRUE(InOrder(Events(), {"target 50044", "clear", "grid", "world 0", "target 13", "quads", "end"}, &why))
      << why;
  EXPECT_EQ(RENDERX, 400);  // back from the surface's width
  EXPECT_EQ(PRIMARY_RENDER, 13);
  EXPECT_EQ(Window_tag[0], 0);  // the mapper window comes to the front
  MAPPEREDIT_MANIA = 0;
  Frame();
  EXPECT_NE(Window_tag[0], 0);
}

TEST_F(FrameDrawTest, GlowPassesTouchSurfacesOnlyWhenTheyRun) {
  struct Case {
    const char* name;
    int glow, superRender;
    bool scriptFunction;
    bool touched;
  } cases[] = {
      {"glow 0 touches no surface", 0, 0, false, false},
      {"glow 0 with super-rendering", 0, 1, false, false},
      {"the editor pass", 3, 0, false, true},
      {"a script function without super-rendering: no pass", 3, 0, true, false},
  };
  OneCube();
  static int sentinel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Glow(c.glow);
    Scene.SuperRendu = c.superRender;
    // Never run: with it set only the script pass may run, and only while super-rendering.
    function_glow_draw = c.scriptFunction ? &sentinel : nullptr;
    DuzodClearLog();
    Frame();
    const std::vector<std::string> seen = Events();
    const bool touched = Count(seen, "target 50039") + Count(seen, "target 50040") > 0;
    EXPECT_EQ(touched, c.touched);
    EXPECT_EQ(secondary_rendertarget, 13);
  }
  function_glow_draw = nullptr;
}

TEST_F(FrameDrawTest, AModuleFrameDrawsOnlyTheModuleThePanelsAndTheStrip) {
  OneCube();
  static SecondaryScene module;  // a slot without a scene: nothing of it to play
  SCENEMODULE = &module;
  snprintf(module_name, sizeof module_name, "%s", "Water");
  present = 0;
  LEVELEDIT_TIME_DT = 4.0f;
  Frame();
  std::vector<std::string> seen = Events();
  EXPECT_EQ(Count(seen, "world 0"), 0);
  EXPECT_EQ(Count(seen, "grid"), 0);
  std::string why;
  EXPECT_TRUE(InOrder(seen, {"clear", "quads", "end", "flip"}, &why)) << why;
  EXPECT_FLOAT_EQ(present, 0.1f);                  // 4 x 0.025
  EXPECT_FLOAT_EQ(LEVELEDIT_TIME_DT, 4.0f);        // no time measure on this way
  EXPECT_EQ(RendringInProgress, 0);
  // The guard is down: the next frame runs, the strip rises to its cap.
  DuzodClearLog();
  LEVELEDIT_TIME_DT = 100;
  Frame();
  EXPECT_EQ(Count(Events(), "flip"), 1);
  EXPECT_FLOAT_EQ(present, 1.0f);
  SCENEMODULE = nullptr;
}

TEST_F(FrameDrawTest, AFrameTheScriptEndedIsNotOverdrawn) {
  OneCube();
  Play(1);
  TAG_ANIM_EXECUTESCRIPT = 0;
  LEVELEDIT_TIME_DT = 3.0f;
  TABCOMMAND = 1;  // the command line would draw after the view
  RenderingClosed = 1;  // what a script's render end leaves for the frame
  BACKGROUND = 0;       // the picture behind the scene is not an overlay,
  TAG_ANIM_SHOWINFOS = 0;  // nor the play word the view draws in its own passes
  WItem* infos = GetPanelItem(GetPanelByName("Render Parameters / Animations"), 18);
  if (infos) infos->value = 0;  // the panel's switch sets it every frame
  Frame();
  BACKGROUND = 1;
  TAG_ANIM_SHOWINFOS = 1;
  if (infos) infos->value = 1;
  const std::vector<std::string> seen = Events();
  EXPECT_EQ(Count(seen, "end"), 0);
  EXPECT_EQ(Count(seen, "flip"), 0);
  EXPECT_EQ(Count(seen, "quads"), 0);  // no editor, panel, strip or tab bar over it
  EXPECT_EQ(RenderingClosed, 0);
  EXPECT_EQ(RendringInProgress, 0);
  EXPECT_FLOAT_EQ(LEVELEDIT_TIME_DT, 3.0f);
  EXPECT_EQ(sleeps, 0);
  EXPECT_EQ(ScenePlayMarker, 15);
  // The next frame is a whole one again.
  DuzodClearLog();
  Frame();
  EXPECT_EQ(Count(Events(), "flip"), 1);
}

// A back end whose frames never open: no drawable.
int begins = 0, ends = 0, flips = 0, draws = 0;
int NoFrame() {
  ++begins;
  return 0;
}
void CountEnd() { ++ends; }
void CountFlip() { ++flips; }
void CountDraw(CVertexBuffer*, CVertexBuffer*) { ++draws; }

// Runs in a child process: the back end is swapped for one without frames,
// which the rest of the program could not draw through again.
int FramesWithoutADrawable() {
  MTLFunctions none = {};
  none.Begin = NoFrame;
  none.End = CountEnd;
  none.FlipDoubleBuffer = CountFlip;
  none.DrawPrimitives = CountDraw;
  MTLInstall(&none);
  for (int i = 0; i < 3; ++i) AddWorld(MakeCube("W", 1));
  Scene.Focus = 0;
  load_position = 1;  // served inside the view section only
  WItem* ms = GetPanelItem(GetPanelByName("Options Viewer"), 18);
  ms->value = 2;
  TabKeys['i'] = 1;
  for (int frame = 0; frame < 3; ++frame) {
    TabKeys[9] = 1;
    lib3d_prevdt = getLIB3DTime() - 10.0;  // a slow frame: no idle sleep, only the delay
    DrawingTest::Frame();
  }
  int failed = 0;
  auto check = [&failed](bool ok, const char* what) {
    if (!ok) fprintf(stderr, "not so: %s\n", what);
    failed |= !ok;
  };
  check(begins == 3 && ends == 3 && flips == 3, "every frame ends and is presented");
  check(draws == 0, "nothing of the view is drawn");
  check(load_position == 1, "the view section is skipped");
  check(Scene.Focus == 0 && TabKeys[9] == 0, "Tab cycles on each frame (0, 1, 2, 0)");
  check(toggle_list == 1, "the list key is served");
  check(slept_ms == 6, "the delay is slept after each frame");
  check(fabsf(LEVELEDIT_TIME_DT - 1.0f) < 1e-3f, "the time step is measured");
  check(RendringInProgress == 0, "the guard is down");
  return failed;
}

TEST_F(FrameDrawTest, WithoutADrawableTheStepsAfterTheViewStillRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(FramesWithoutADrawable()), ::testing::ExitedWithCode(0), "");
}

TEST_F(FrameDrawTest, TheColumnSlidesShutWhilePlayingAndComesBackAtItsWidth) {
  Frame();  // not playing: the column takes its width at text scale 1 and keeps it aside
  EXPECT_FLOAT_EQ(SIZE_RIGHT_WINDOW, 290);
  Play(1);
  std::vector<float> widths;
  for (int k = 0; k < 11; ++k) {
    Frame();
    widths.push_back(SIZE_RIGHT_WINDOW);
    EXPECT_EQ(RENDERX, 640);  // the view takes the whole width while playing
  }
  const std::vector<float> want = {259, 228, 197, 166, 135, 104, 73, 42, 11, 0, 0};
  EXPECT_EQ(widths, want);
  Play(0);
  Frame();
  EXPECT_FLOAT_EQ(SIZE_RIGHT_WINDOW, 290);
  EXPECT_EQ(FORCE_DRAW_RIGHT_WINDOW, 0);
  EXPECT_FLOAT_EQ(Render.primaryMargin, 0);  // the panels draw without the margin
}

TEST_F(FrameDrawTest, ATimeReadingAbove100GivesTheNextFrameOneStep) {
  struct Case {
    float reading, next;
  } cases[] = {{150, 1.0f}, {100, 100}, {2.5f, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reading);
    // TimeGet smooths: a steady reading gives itself.
    old_dt = c.reading;
    now += c.reading / 59.999988000002396;
    Rendu();
    EXPECT_NEAR(LEVELEDIT_TIME_DT, c.next, 1e-3);
  }
}

TEST_F(FrameDrawTest, TheMSDelayIsSleptAfterEveryFrame) {
  // The presentation measures the rate; ten seconds since the last one make a
  // slow frame, which takes no idle sleep of its own.
  struct Case {
    const char* name;
    int ms;
    bool playing;
    int want;
  } cases[] = {
      {"idle and slow: nothing", 0, false, 0},
      {"idle and slow with 3 ms", 3, false, 3},
      {"playing with 3 ms", 3, true, 3},
  };
  WItem* ms = GetPanelItem(GetPanelByName("Options Viewer"), 18);
  ASSERT_NE(ms, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ANIM = c.playing;
    ms->value = c.ms;
    lib3d_prevdt = getLIB3DTime() - 10.0;
    slept_ms = 0;
    Frame();
    EXPECT_LT(Render.fps, 15);
    EXPECT_EQ(slept_ms, c.want);
  }
  // Left Shift with F11 switches the delay between 10 and 0.
  ANIM = 0;
  for (int want : {10, 0, 10}) {
    TabKeys[329] = TabKeys[270] = 1;
    Frame();
    EXPECT_EQ(ms->value, want);
    EXPECT_EQ(TabKeys[270], 0);
  }
  ms->value = 0;
}

}  // namespace
}  // namespace drawing_test
