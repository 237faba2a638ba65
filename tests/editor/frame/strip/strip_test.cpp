// The texture strip: the list of used slots, the thumbnail geometry and the
// drawn strip, the scroll clamp, the hit test, the selection by slot, the press
// and release sequence with its dialog, the Shift and Control presses, and the
// scene's use of a texture.
#include "editor/frame/strip.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/dialogs/bridges.h"
#include "editor/menus/menus.h"
#include "editor/state/extra_viewport.h"
#include "editor/tabs/modules.h"
#include "editor/toolkit/panel.h"
#include "frame_fixture.h"
#include "platform/duzod/startup.h"
#include "render/texture.h"

namespace {

std::string LastTooltip() {
  const char* line = kit::LastLogLine("tooltip");
  return line ? line : "";
}

class Strip : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    TRENDER_POSX = 0;
    SELECTED_TEXTURE = -1;
    RENDER_SELECTED_TEXTURE = 0;
    TEXTURE_SELECTED_PREVIOUS_CLIK = 0;
    DROP_TEXTURE = 0;
    NBRE_TEXTURES_TRENDER = 0;
    DialogCallsClear();
    DialogAnswersClear();
  }
  void TearDown() override {
    TOGGLE_SHOWTEXTURES = 0;
    DARK_MODE = 0;
    FrameTest::TearDown();
  }

  // The strip shown and drawn once, so that the hit ranges are known.
  void Draw() {
    TOGGLE_SHOWTEXTURES = 1;
    RenderTextureMenu();
  }
  // A press (and a release when asked) over the strip at x.
  void Press(int x, int y = 530) {
    xMouse = x, yMouse = y;
    mouseDown = 1;
    InteractTexturesWindow();
  }
  void ReleaseAt(int x, int y = 530) {
    xMouse = x, yMouse = y;
    mouseUp = 1;
    InteractTexturesWindow();
  }
};

TEST_F(Strip, ThumbnailKeepsTheAspectAtNinetySixTimesTheScale) {
  const struct {
    float scale;
    int w, h;
    int width, s, t;
  } cases[] = {
      {1, 256, 128, 192, 8, 4},   // the known answer: 192 s wide, squares repeated (8, 4)
      {2, 256, 128, 384, 8, 4},
      {1.5f, 256, 128, 288, 8, 4},
      {1, 128, 256, 48, 4, 8},
      {1, 64, 64, 96, 4, 4},
      {1, 100, 30, 320, 13, 4},   // 9600 / 30 = 320; 400 / 30 = 13 in integers
      {1, 0, 128, 0, 4, 4},       // an empty record draws nothing and divides by nothing
      {1, 128, 0, 0, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.scale));
    FONT_SCALING_TEMP = c.scale;
    EXPECT_EQ(StripThumbnailWidth(c.w, c.h), c.width);
    int s = 0, t = 0;
    StripCheckerRepeat(c.w, c.h, &s, &t);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(t, c.t);
  }
}

TEST_F(Strip, TheListHoldsThePresentSlotsInAscendingOrder) {
  Texture(300, 16, 16);
  Texture(7, 16, 16);
  Texture(2, 16, 16);
  EXPECT_EQ(TRenderTexturesRebuild(), 3);
  EXPECT_EQ(NBRE_TEXTURES_TRENDER, 3);
  EXPECT_EQ(CORRESPONDACE_TEXTURE[0], 2);
  EXPECT_EQ(CORRESPONDACE_TEXTURE[1], 7);
  EXPECT_EQ(CORRESPONDACE_TEXTURE[2], 300);
  // Through the renderer's forwarder, as the scene calls it once installed.
  InitTRenderTexturesHook = TRenderTexturesRebuild;
  TextureStripShownHook = TextureStripShownSwitch;
  Scene.Textures[7].Present = 0;
  TOGGLE_SHOWTEXTURES = 1;
  EXPECT_EQ(TextureStripShown(), 1);
  EXPECT_EQ(InitTRenderTextures(), 2);
  InitTRenderTexturesHook = nullptr;
  TextureStripShownHook = nullptr;
}

TEST_F(Strip, WithoutTexturesNothingIsHitAndAPressOnlyClearsTheDrag) {
  Draw();
  EXPECT_EQ(NBRE_TEXTURES_TRENDER, 0);
  for (int x : {-5, 0, 9, 100, 559}) EXPECT_EQ(GetTextureNumPanel(x), -1) << x;
  SELECTED_TEXTURE = 3, RENDER_SELECTED_TEXTURE = 12;
  DROP_TEXTURE = 1, TEXTURE_SELECTED_PREVIOUS_CLIK = 2;
  Press(50);
  EXPECT_EQ(mouseDown, 0);
  EXPECT_EQ(DROP_TEXTURE, 0);
  EXPECT_EQ(TEXTURE_SELECTED_PREVIOUS_CLIK, 0);
  EXPECT_EQ(SELECTED_TEXTURE, 3);
  EXPECT_EQ(RENDER_SELECTED_TEXTURE, 12);
  EXPECT_EQ(DialogCallCount(), 0);
}

TEST_F(Strip, DrawnStripAtScaleOne) {
  Texture(3, 256, 128);
  SELECTED_TEXTURE = 0;
  params_icons_family = 1;
  InitTRenderTexturesStart();
  Quads();
  DuzodClearLog();
  Draw();
  // One device draw per texture and blending run: background, top edge, frame
  // and backing, checkerboard, texture.
  EXPECT_EQ(DuzodCountApplied("MTLDrawPrimitives"), 5);
  EXPECT_EQ(SIZE_TRENDER_Y, 140);
  EXPECT_EQ(H_SIZE_TRENDER_Y, 460);
  EXPECT_EQ(RENDERY, 460);
  EXPECT_EQ(SELECTED_TEXTURE_MODULE, 0);
  const struct {
    float x, y, w, h;
    int texture;
    float r, g, b, a;
  } want[] = {
      {0, 460, 560, 140, 2031, 0.75f, 0.75f, 0.75f, 0.9f},  // background
      {0, 460, 560, 2, 2033, 0, 0, 0, 1},                   // top edge
      {8, 470, 208, 112, 1023, 0.4f, 0.8f, 0, 1},           // selection frame, family 1
      {15, 477, 194, 98, 1023, 1, 1, 1, 1},                 // white backing
      {16, 478, 192, 96, 1025, 1, 1, 1, 1},                 // checkerboard
      {16, 478, 192, 96, 3, 1, 1, 1, 1},                    // the texture
  };
  const std::vector<EditQuad> quads = Quads();
  ASSERT_EQ(quads.size(), sizeof want / sizeof want[0]);
  for (size_t i = 0; i < quads.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(quads[i].x, want[i].x);
    EXPECT_FLOAT_EQ(quads[i].y, want[i].y);
    EXPECT_FLOAT_EQ(quads[i].w, want[i].w);
    EXPECT_FLOAT_EQ(quads[i].h, want[i].h);
    EXPECT_EQ(quads[i].texture, want[i].texture);
    EXPECT_FLOAT_EQ(quads[i].r, want[i].r);
    EXPECT_FLOAT_EQ(quads[i].g, want[i].g);
    EXPECT_FLOAT_EQ(quads[i].b, want[i].b);
    EXPECT_FLOAT_EQ(quads[i].a, want[i].a);
  }
  EXPECT_EQ(offsettextures[0][0], 8);
  EXPECT_EQ(offsettextures[0][1], 200);
  // Depth test back on, blending left on.
  EXPECT_EQ(Render.getState(81), 1);
}

// The checkerboard's repeat as the batch holds it when its quad is handed over:
// the blending switch that follows the checkerboard flushes it.
struct CheckerWatch {
  static float s, t;
  static void See(int kind, int value) {
    if (kind != 6 || value != 1 || Render.textures[0] != 1025 || Render.quadCount < 1) return;
    const float* uv = Render.quads.texcoords0 + 8 * (Render.quadCount - 1);
    s = uv[4], t = uv[5];
  }
};
float CheckerWatch::s = 0, CheckerWatch::t = 0;

TEST_F(Strip, DrawnStripAtScaleTwoDoublesEverySizeAndKeepsTheSquares) {
  Texture(3, 256, 128);
  Texture(9, 64, 64);
  FONT_SCALING_TEMP = 2;
  Render.paramsObserver = CheckerWatch::See;
  CheckerWatch::s = CheckerWatch::t = 0;
  Draw();
  Render.paramsObserver = nullptr;
  EXPECT_FLOAT_EQ(CheckerWatch::s, 4);  // the last entry, 64 x 64: (4, 4)
  EXPECT_FLOAT_EQ(CheckerWatch::t, 4);
  EXPECT_EQ(SIZE_TRENDER_Y, 280);
  EXPECT_EQ(H_SIZE_TRENDER_Y, 320);
  const std::vector<EditQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 8u);  // no selection: no frame
  EXPECT_FLOAT_EQ(quads[2].x, 30);  // backing at p + 15 s
  EXPECT_FLOAT_EQ(quads[2].y, 354);
  EXPECT_FLOAT_EQ(quads[2].w, 388);
  EXPECT_FLOAT_EQ(quads[3].w, 384);  // 192 s
  EXPECT_FLOAT_EQ(quads[3].h, 192);
  // The second entry starts after 384 + 16 s = 416.
  EXPECT_FLOAT_EQ(quads[6].x, 416 + 32);
  EXPECT_FLOAT_EQ(quads[6].w, 192);
  EXPECT_EQ(offsettextures[1][0], 432);
  EXPECT_EQ(offsettextures[1][1], 624);

  Scene.Textures[9].Present = 0;
  Render.paramsObserver = CheckerWatch::See;
  Draw();
  Render.paramsObserver = nullptr;
  EXPECT_FLOAT_EQ(CheckerWatch::s, 8);  // 256 x 128: (8, 4)
  EXPECT_FLOAT_EQ(CheckerWatch::t, 4);
}

TEST_F(Strip, FrameColourFollowsTheIconFamily) {
  Texture(0, 32, 32);
  const struct {
    int family;
    float r, g, b;
  } cases[] = {{0, 1.0f, 0.4f, 0}, {1, 0.4f, 0.8f, 0}, {2, 0.8f, 0.4f, 0.8f}, {3, 0.5f, 0.5f, 0.5f}, {-1, 0.5f, 0.5f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    params_icons_family = c.family;
    SELECTED_TEXTURE = 0;
    Quads();
    Draw();
    const std::vector<EditQuad> quads = Quads();
    ASSERT_GE(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[2].r, c.r);
    EXPECT_FLOAT_EQ(quads[2].g, c.g);
    EXPECT_FLOAT_EQ(quads[2].b, c.b);
  }
}

TEST_F(Strip, AHiddenStripDrawsNothingButStillRebuildsTheList) {
  Texture(4, 32, 32);
  SELECTED_TEXTURE = 0;
  TOGGLE_SHOWTEXTURES = 0;
  RENDERY = 600;
  RenderTextureMenu();
  EXPECT_TRUE(Quads().empty());
  EXPECT_EQ(NBRE_TEXTURES_TRENDER, 1);
  EXPECT_EQ(SELECTED_TEXTURE_MODULE, 0);
  EXPECT_EQ(RENDERY, 600);
}

TEST_F(Strip, HitRangesAreStrictAndFollowTheScroll) {
  Texture(3, 256, 128);  // entry 0: range 8 to 200
  Texture(5, 64, 64);    // entry 1: pen 208, range 216 to 312
  Draw();
  const struct {
    float scroll;
    int x, entry;
  } cases[] = {
      {0, 8, -1},   {0, 9, 0},    {0, 199, 0},  {0, 200, -1}, {0, 205, -1},
      {0, 216, -1}, {0, 217, 1},  {0, 311, 1},  {0, 312, -1},
      // Shifted by -100.5: 8 - 100.5 truncates to -92, 200 - 100.5 to 99, 216 - 100.5 to 115.
      {-100.5f, 98, 0}, {-100.5f, 99, -1}, {-100.5f, 115, -1}, {-100.5f, 116, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scroll) + " " + std::to_string(c.x));
    TRENDER_POSX = c.scroll;
    EXPECT_EQ(GetTextureNumPanel(c.x), c.entry);
  }
}

TEST_F(Strip, AHitShowsTheSlotInTheModesPanel) {
  InitUserOptions();
  WPanel* modes = GetPanelByName("Modes");
  ASSERT_NE(modes, nullptr);
  ASSERT_GT(modes->itemCount, 5);
  modes->items[5].value = -7;
  Texture(3, 256, 128);
  Texture(5, 64, 64);
  Draw();
  EXPECT_EQ(GetTextureNumPanel(250), 1);
  EXPECT_EQ(modes->items[5].value, 5);
  EXPECT_EQ(GetTextureNumPanel(205), -1);
  EXPECT_EQ(modes->items[5].value, 5);
}

TEST_F(Strip, AStripScrolledPastItsEndGoesBackToItsStart) {
  Texture(3, 256, 128);
  Texture(5, 64, 64);  // total 208 + 112 = 320
  TRenderTexturesRebuild();
  const struct {
    float scroll, after;
  } cases[] = {{-320, -320}, {-320.5f, 0}, {-1000, 0}, {-10, -10}, {0, 0}};
  for (const auto& c : cases) {
    TRENDER_POSX = c.scroll;
    MargeTexturePanel(2);
    EXPECT_FLOAT_EQ(TRENDER_POSX, c.after) << c.scroll;
  }
  // Only the first n entries count.
  TRENDER_POSX = -250;
  MargeTexturePanel(1);
  EXPECT_FLOAT_EQ(TRENDER_POSX, 0);
  // The drawing does not clamp; the next rebuild does.
  TRENDER_POSX = -1000;
  Draw();
  EXPECT_FLOAT_EQ(TRENDER_POSX, -1000);
  EXPECT_EQ(TRenderTexturesRebuild(), 2);
  EXPECT_FLOAT_EQ(TRENDER_POSX, 0);
}

TEST_F(Strip, SelectionBySlotScrollsTheEntryToAThirdOfTheView) {
  for (int slot : {1, 2, 3, 4, 5}) Texture(slot, 256, 128);  // entries 208 apart
  Draw();
  RENDERX = 600;  // a third is 200
  SetTextureNumPanel(4);
  EXPECT_EQ(SELECTED_TEXTURE, 3);
  EXPECT_EQ(RENDER_SELECTED_TEXTURE, 4);
  EXPECT_FLOAT_EQ(TRENDER_POSX, 200 - (3 * 208 + 8));
  SetTextureNumPanel(1);  // already in view: the scroll goes back to 0 at most
  EXPECT_EQ(SELECTED_TEXTURE, 0);
  EXPECT_FLOAT_EQ(TRENDER_POSX, 0);
}

TEST_F(Strip, SelectionByAnUnseenSlotLeavesTheScroll) {
  Texture(1, 256, 128);
  Texture(2, 256, 128);
  Draw();
  const struct {
    int selected, after;
  } cases[] = {{1, 1}, {-1, -1}, {5, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    SELECTED_TEXTURE = c.selected;
    RENDER_SELECTED_TEXTURE = 77;
    TRENDER_POSX = -37;
    SetTextureNumPanel(9);
    EXPECT_EQ(SELECTED_TEXTURE, c.after);
    EXPECT_EQ(RENDER_SELECTED_TEXTURE, 77);
    EXPECT_FLOAT_EQ(TRENDER_POSX, -37);
  }
}

TEST_F(Strip, ClickThenSecondClickOnTheSameEntryOpensTheDialog) {
  Texture(3, 256, 128);
  Texture(5, 64, 64);
  Draw();
  // Press on entry 1 arms a drag; a release over the strip completes the click.
  Press(250);
  EXPECT_EQ(SELECTED_TEXTURE, 1);
  EXPECT_EQ(RENDER_SELECTED_TEXTURE, 5);
  EXPECT_EQ(DROP_TEXTURE, 1);
  ReleaseAt(250);
  EXPECT_EQ(mouseUp, 0);
  EXPECT_EQ(DROP_TEXTURE, 0);
  EXPECT_EQ(TEXTURE_SELECTED_PREVIOUS_CLIK, 2);
  // The same entry again: the texture dialog opens, nothing is armed.
  Press(260);
  EXPECT_EQ(DROP_TEXTURE, 0);
  EXPECT_EQ(TEXTURE_SELECTED_PREVIOUS_CLIK, 0);
  ASSERT_EQ(DialogCallCount(), 1);
  EXPECT_STREQ(DialogCallAt(0)->bridge, "TEXModifierC");
  EXPECT_EQ(DialogCallAt(0)->args[0], 0);
  // The press after that arms a drag again.
  Press(260);
  EXPECT_EQ(DROP_TEXTURE, 1);
  EXPECT_EQ(DialogCallCount(), 1);
}

TEST_F(Strip, AnotherEntryAfterACompletedClickIsOnlySelected) {
  Texture(3, 256, 128);
  Texture(5, 64, 64);
  Draw();
  Press(100);
  ReleaseAt(100);
  Press(250);
  EXPECT_EQ(SELECTED_TEXTURE, 1);
  EXPECT_EQ(RENDER_SELECTED_TEXTURE, 5);
  EXPECT_EQ(DROP_TEXTURE, 0);
  EXPECT_EQ(TEXTURE_SELECTED_PREVIOUS_CLIK, 0);
  EXPECT_EQ(DialogCallCount(), 0);
  // Two clicks on the empty space open nothing either.
  Press(400);
  ReleaseAt(400);
  Press(400);
  EXPECT_EQ(SELECTED_TEXTURE, -1);
  EXPECT_EQ(RENDER_SELECTED_TEXTURE, 5);
  EXPECT_EQ(DialogCallCount(), 0);
}

TEST_F(Strip, PressesAndReleasesElsewhereResetTheDrag) {
  Texture(3, 256, 128);
  Draw();
  const struct {
    const char* name;
    int pressX, pressY, releaseX, releaseY;
    int drop, clik;
  } cases[] = {
      {"released over the view: the view's edit handler takes the drop", 100, 530, 100, 200, 0, 0},
      {"released over the panels", 100, 530, 700, 530, 0, 0},
      {"pressed over the view", 100, 200, 100, 530, 0, 0},
      {"pressed over the strip, released over it", 100, 530, 150, 530, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEXTURE_SELECTED_PREVIOUS_CLIK = 0;
    DROP_TEXTURE = 0;
    Press(c.pressX, c.pressY);
    ReleaseAt(c.releaseX, c.releaseY);
    EXPECT_EQ(DROP_TEXTURE, c.drop);
    EXPECT_EQ(TEXTURE_SELECTED_PREVIOUS_CLIK, c.clik);
  }
}

TEST_F(Strip, ShiftPressTellsTheSizesTheBumpMapAndTheUse) {
  Texture(3, 256, 128);
  Draw();
  const struct {
    bool bump, used;
    const char* text;
  } cases[] = {
      {true, true, "TEXTURE 3:(256,128)\nBUMP:(64,32)\nUSED"},
      {true, false, "TEXTURE 3:(256,128)\nBUMP:(64,32)"},
      {false, true, "TEXTURE 3:(256,128)\nUSED"},
      {false, false, "TEXTURE 3:(256,128)"},
  };
  TabKeys[329] = MyUI.KeyState[329] = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scene.BumpMaps[3].Present = c.bump;
    Scene.BumpMaps[3].Width = 64, Scene.BumpMaps[3].Height = 32;
    Scene.nbWorld = 0;
    if (c.used) AddWorld(Cube(CVector{0, 0, 0}, 3));
    WAIT_TOOLTIP = 0;
    Press(100);
    std::string shown = std::string("tooltip ") + c.text;  // the log keeps one line
    for (char& ch : shown)
      if (ch == '\n') ch = ' ';
    EXPECT_EQ(LastTooltip(), shown);
    EXPECT_FLOAT_EQ(WAIT_TOOLTIP, 50);
    EXPECT_EQ(DROP_TEXTURE, 0);
  }
}

TEST_F(Strip, ShiftPressOnTheEmptySpaceReportsTheSlotSelectedBefore) {
  Texture(3, 256, 128);
  Texture(5, 64, 64);
  Draw();
  Press(250);
  TabKeys[329] = MyUI.KeyState[329] = 1;
  Press(500);
  EXPECT_EQ(SELECTED_TEXTURE, -1);
  EXPECT_EQ(LastTooltip(), "tooltip TEXTURE 5:(64,64)");
}

TEST_F(Strip, ControlPressSelectsTheUserNearestTheTarget) {
  Texture(3, 256, 128);
  Texture(5, 64, 64);
  Draw();
  AddWorld(Cube(CVector{10, 0, 0}, 3));
  AddWorld(Cube(CVector{0, 0, 0}, 5));
  AddAdded(Cube(CVector{4, 0, 0}, 3));
  AddAdded(Cube(CVector{-6, 0, 0}, 3));
  Target.Init(-1, 0, 0);
  Scene.Focus = 1;
  TabKeys[332] = MyUI.KeyState[332] = 1;  // left Control, held as the press comes
  Press(100);
  EXPECT_EQ(Scene.Focus, 0);  // added object 0, 5 away; world 0 is 11 away and added 1 is 5 away, not nearer
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(LastTooltip(), "tooltip SELECT FROM TEXTURE");
  EXPECT_EQ(DROP_TEXTURE, 0);
}

TEST_F(Strip, ControlPressWithAnUnusedTextureKeepsTheCurrentObject) {
  Texture(3, 256, 128);
  Draw();
  AddWorld(Cube(CVector{0, 0, 0}, 8));
  Scene.Focus = 0;
  TOGGLE_ADDED = 0;
  TabKeys[332] = MyUI.KeyState[332] = 1;
  Press(100);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(LastTooltip(), "tooltip SELECT FROM TEXTURE");
}

TEST_F(Strip, ATextureIsUsedByFaceTexturesAndByAddedEnvironmentMaps) {
  const struct {
    const char* name;
    bool added;
    int env;
    int texture, environment;
    bool used;
  } cases[] = {
      {"world face texture", false, 0, 6, -1, true},
      {"world environment map only", false, 1, 2, 6, false},
      {"added face texture", true, 0, 6, -1, true},
      {"added environment map", true, 1, 2, 6, true},
      {"added environment slot without the flag", true, 0, 2, 6, false},
      {"nobody", false, 1, 2, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene.nbWorld = Scene.nbAdded = 0;
    CObject3D* o = Cube(CVector{0, 0, 0}, c.texture);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT2 = (short)c.environment;
    o->Env = (unsigned char)c.env;
    if (c.added)
      AddAdded(o);
    else
      AddWorld(o);
    EXPECT_EQ(SceneTextureUsed(6), c.used);
  }
}

TEST_F(Strip, TheStripsOwnTexturesFollowTheDarkMode) {
  Texture(3, 16, 16);
  const struct {
    int dark;
    unsigned char back[4];
  } cases[] = {{0, {37, 37, 38, 255}}, {1, {41, 44, 45, 255}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dark);
    DARK_MODE = c.dark;
    EXPECT_EQ(InitTRenderTexturesStart(), 1);
    static const unsigned char kRed[4] = {255, 0, 0, 255}, kWhite[4] = {255, 255, 255, 255};
    const struct {
      int slot;
      const unsigned char* rgba;
    } slots[] = {{2031, c.back}, {2032, kRed}, {2033, kWhite}};
    for (const auto& s : slots) {
      const CTextureAPI* t = Render.textureContainer->get(s.slot);
      ASSERT_NE(t, nullptr) << s.slot;
      int w = 0, h = 0;
      bool mip = false;
      const unsigned char* p = DuzodTexturePixels(t->getApiID(), &w, &h, &mip);
      ASSERT_NE(p, nullptr) << s.slot;
      EXPECT_EQ(w, 16);
      EXPECT_EQ(h, 16);
      for (int i : {0, 255})
        for (int k = 0; k < 4; ++k) EXPECT_EQ(p[4 * i + k], s.rgba[k]) << s.slot << " pixel " << i;
    }
  }
}

}  // namespace
