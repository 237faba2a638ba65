// The mapping edition window on a 1920 x 1080 screen: the toolbar's boxes and
// keys, the status line's texel, the title-bar drag and its limits, the close
// box, the lines of a frame, the dashed lines, the drag previews, the icons
// and the strict window test the view asks.
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "editor/selection/mapperedit.h"
#include "editor/selection/mapperwindow.h"
#include "editor/state/extra_input.h"
#include "editor/state/interface.h"
#include "editor/state/windowstate.h"
#include "editor/toolkit/panel.h"
#include "editor/viewport/toolwindows.h"
#include "platform/kit/window.h"
#include "view_fixture.h"

namespace mapperwindow_test {

enum { SCREEN_W = 1920, SCREEN_H = 1080, SLOT = 5, EMPTY_SLOT = 6 };
enum { SHIFT = 329, SUPER = 332, CTRL = 338 };

// The window's mapping area from (100, 100), 864 pixels square; the title bar
// 1.3 x 19 pixels above it.
const float WX = 100, WY = 100, T = 1.3f * 19;

std::vector<int> messages;
void SeeMessage(int target, int message, int id, int value) {
  messages.insert(messages.end(), {target, message, id, value});
}

std::vector<int> creationStates;
void SeeParams(int kind, int value) {
  if (kind == 7) creationStates.push_back(value);
}

class MapperWindow : public ViewTest {
 protected:
  CObject3D* o = nullptr;

  void SetUp() override {
    ViewTest::SetUp();
    Render.FreeVideo();
    Render.videoReady = 0;
    ASSERT_EQ(Render.InitVideoWindowed(SCREEN_W, SCREEN_H, 0), 1);
    Render.SetViewport(0, 0, SCREEN_W, SCREEN_H);
    RENDERX = SCREEN_W;
    RENDERY = SCREEN_H;
    HEIGHT_PANEL_TITLEBAR = 19;
    FONT2_SCALE = 1;
    Reset();
    MAPPEREDIT_MANIA = 1;
    FRONT_WINDOW = 1;
    Place(WX, WY);
    View(0, 0, 1, 1);
    // One selected face over a quarter of the area.
    o = PixelMesh({{100, 100}, {110, 100}, {100, 110}}, {{0, 1, 2}});
    const float maps[3][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}};
    for (int i = 0; i < 3; ++i) o->Vertices[i].Map = CVector2{maps[i][0], maps[i][1]};
    o->Faces[0].tag2 = 1;
    AddWorld(o);
    MapperEditOpen(o);
    kit::ShowToolTip("", 0, 0);
    messages.clear();
    SendMessageHook = SeeMessage;
  }

  void TearDown() override {
    for (int s : {SLOT, EMPTY_SLOT}) {
      free(Scene.Textures[s].Pixels);
      memset(&Scene.Textures[s], 0, sizeof Scene.Textures[s]);
    }
    Render.paramsObserver = nullptr;
    Reset();
    View(0, 0, 1, 1);
    ViewTest::TearDown();
  }

  static void Reset() {
    MAPPEREDIT_MANIA = MAPPEREDIT_MANIA_MOVE_WINDOW = SELECTION_MAPPEREDIT = MOVING_SUBWINDOWS = 0;
    MAPPEREDIT_SCALEMIN = MAPPEREDIT_SCALEMAX = MAPPEREDIT_ROTATEMIN = MAPPEREDIT_ROTATEMAX = 0;
    MOVING_MAPPING_MAPPEREDIT = BIDULE_SELECTED = FRONT_WINDOW = 0;
    TAG_FRONT_WINDOW = -1;
    XM = YM = 0;
    for (int k = 0; k < 2; ++k) MAPPEREDIT_MINBOX[k] = MAPPEREDIT_MAXBOX[k] = 0;
    Place(0, 0);
  }
  static void Place(float x, float y) { mappereditmania[0] = x, mappereditmania[1] = y; }
  static void View(float u1, float v1, float u2, float v2) {
    MAPPEREDIT_XY1[0] = u1, MAPPEREDIT_XY1[1] = v1, MAPPEREDIT_XY2[0] = u2, MAPPEREDIT_XY2[1] = v2;
  }
  static void Frame(int x, int y, int left) {
    xMouse = x, yMouse = y, Bouton[0] = left;
    Window_MapperMania();
  }
  static std::set<int> HeldKeys() {
    std::set<int> s;
    for (int k = 0; k < EDIT_KEYS; ++k)
      if (TabKeys[k]) s.insert(k);
    return s;
  }
  // The 2D lines one call draws, from the device's draws and the waiting batch.
  template <typename F>
  static int Lines(F call) {
    Render.Flush();
    DuzodClearLog();
    call();
    Render.Flush();
    int lines = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strncmp(c->name, "MTLDraw", 7) != 0 || c->int_count < 1 || c->pointer_count < 1) continue;
      if (c->pointers[0] == &Render.lines2D) lines += c->ints[0] / 2;
    }
    return lines;
  }
};

// The toolbar row starts 23 pixels above the area's bottom, 1 pixel in.
const int X0 = (int)WX + 1, Y0 = (int)WY + 864 - 23;

TEST_F(MapperWindow, ButtonsAre25By22And25ApartAtFullHeight) {
  EXPECT_FLOAT_EQ(MapperEditSide(), 864);
  struct Case {
    int dx, dy, left;
    bool hit;
  };
  // Offsets from button n's top-left corner; the box is open on every side.
  const Case cases[] = {
      {12, 11, 1, true}, {1, 1, 1, true},   {24, 21, 1, true},  {0, 11, 1, false},
      {25, 11, 1, false}, {12, 0, 1, false}, {12, 22, 1, false}, {12, 11, 0, false},
  };
  for (int n : {0, 7, 14})
    for (const Case& c : cases) {
      xMouse = X0 + 25 * n + c.dx, yMouse = Y0 + c.dy, Bouton[0] = c.left;
      EXPECT_EQ(TB_ButtonSelect((float)X0, (float)Y0, n), c.hit) << "button " << n << " at +" << c.dx << ",+" << c.dy;
    }
}

TEST_F(MapperWindow, ButtonsPressTheirKeysAndShowTheirTooltips) {
  struct Case {
    int n;
    std::set<int> keys;
    bool released;
    const char* tooltip;
  };
  const Case cases[] = {
      {0, {122, 301}, false, ""},
      {1, {122, 300}, false, ""},
      {2, {122, 256}, false, ""},
      {3, {122, 257}, false, ""},
      {4, {122, 258}, false, ""},
      {5, {122, 259}, false, ""},
      {6, {'d'}, true, "DETACH VERTICES"},
      {7, {'p'}, true, "APPLY PLANAR"},
      {8, {'o'}, true, "APPLY MAPPING"},
      {9, {'1'}, true, "ALIGN 4 PIXELS"},
      {10, {'2'}, true, "ALIGN 8 PIXELS"},
      {11, {'3'}, true, "ALIGN 16 PIXELS"},
      {12, {'4'}, true, "ALIGN 32 PIXELS"},
      {13, {'5'}, true, "SQUARE /2"},
      {14, {'6'}, true, "SQUARE /4"},
  };
  for (const Case& c : cases) {
    memset(TabKeys, 0, sizeof TabKeys);
    kit::ShowToolTip("", 0, 0);
    Frame(X0 + 25 * c.n + 12, Y0 + 11, 1);
    EXPECT_EQ(HeldKeys(), c.keys) << "button " << c.n;
    EXPECT_EQ(Bouton[0], c.released ? 0 : 1) << "button " << c.n;
    EXPECT_STREQ(kit::ToolTipText(), c.tooltip) << "button " << c.n;
  }
  // A window behind another answers no click.
  memset(TabKeys, 0, sizeof TabKeys);
  FRONT_WINDOW = 0;
  Frame(X0 + 25 * 9 + 12, Y0 + 11, 1);
  EXPECT_TRUE(HeldKeys().empty());
  EXPECT_EQ(Bouton[0], 1);
}

TEST_F(MapperWindow, ZPressedByAButtonIsLetGoWithIt) {
  const int zoom[2] = {X0 + 12, Y0 + 11};
  memset(TabKeys, 0, sizeof TabKeys);
  Frame(zoom[0], zoom[1], 1);
  EXPECT_EQ(HeldKeys(), (std::set<int>{122, 301}));
  TabKeys[301] = 0;  // the keyboard handler zooms and lets the page key go
  Frame(zoom[0], zoom[1], 1);
  EXPECT_EQ(HeldKeys(), (std::set<int>{122, 301}));
  TabKeys[301] = 0;
  Frame(zoom[0], zoom[1], 0);
  EXPECT_TRUE(HeldKeys().empty());
  // A Z the keyboard holds stays.
  TabKeys[122] = 1;
  Frame(zoom[0], zoom[1], 0);
  EXPECT_EQ(HeldKeys(), (std::set<int>{122}));
}

TEST_F(MapperWindow, StatusLineNamesTheTexelUnderTheMouse) {
  TextureSlot& t = Scene.Textures[SLOT];
  t.Width = t.Height = 256;
  t.Present = 1;
  t.Pixels = (unsigned char*)malloc(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      unsigned char* p = t.Pixels + 4 * (y * 256 + x);
      p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = 0x5A, p[3] = 0xC3;
    }
  Scene.Textures[EMPTY_SLOT].Width = Scene.Textures[EMPTY_SLOT].Height = 64;
  struct Case {
    float u1, u2;  // the view rectangle, square on both axes
    int x, y, slot;
    std::vector<int> keys;
    const char* text;  // null: no status line
  };
  // 432 pixels a unit over (-1, -1) to (1, 1).
  const Case cases[] = {
      {-1, 1, 424, 748, SLOT, {}, "(-0.250,0.500) (192,128) [C0805AC3] "},
      {-1, 1, 424, 748, SLOT, {SHIFT}, "(-0.250,0.500) (192,128) [C0805AC3] -Y"},
      {-1, 1, 424, 748, SLOT, {SUPER}, "(-0.250,0.500) (192,128) [C0805AC3] -X"},
      {-1, 1, 424, 748, SLOT, {SUPER, SHIFT}, "(-0.250,0.500) (192,128) [C0805AC3] -X"},
      {-1, 1, 424, 748, SLOT, {CTRL}, "(-0.250,0.500) (192,128) [C0805AC3] "},
      {-1, 1, 532, 100 + 864, SLOT, {}, nullptr},  // on the bottom edge: outside
      {-1, 1, 100 + 216, 100 + 108, SLOT, {}, "(-0.500,-0.750) (128,64) [80405AC3] "},
      // Mapping far off the texture keeps the texel in the image.
      {3e9f, 3e9f + 1024, 532, 532, SLOT, {}, "(3000000512.000,3000000512.000) (0,0) [00005AC3] "},
      {-1, 1, 424, 748, EMPTY_SLOT, {}, nullptr},
      {-1, 1, 424, 748, SCENE_SLOTS, {}, nullptr},
      {-1, 1, 424, 748, -1, {}, nullptr},
      {-1, 1, 99, 748, SLOT, {}, nullptr},
  };
  for (const Case& c : cases) {
    memset(TabKeys, 0, sizeof TabKeys);
    for (int k : c.keys) TabKeys[k] = 1;
    View(c.u1, c.u1, c.u2, c.u2);
    xMouse = c.x, yMouse = c.y;
    char text[160] = "x";
    const bool shown = MapperWindowStatus(c.slot, text, (int)sizeof text);
    EXPECT_EQ(shown, c.text != nullptr) << c.x << "," << c.y << " slot " << c.slot;
    EXPECT_STREQ(text, c.text ? c.text : "") << c.x << "," << c.y << " slot " << c.slot;
  }
}

TEST_F(MapperWindow, DraggedWindowStaysOnTheScreen) {
  struct Case {
    float wx, wy;
    int press[2], to[2];
    float x, y;
  };
  const float right = SCREEN_W - 5 - (T + 864), bottom = SCREEN_H - 5 - (T + 864);
  const Case cases[] = {
      {100, 100, {150, 90}, {180, 110}, 130, 120},
      {10, 40, {20, 30}, {12, 10}, 5, T + 5},                // past the left and top
      {1000, 150, {1010, 140}, {1100, 400}, right, bottom},  // past the right and bottom
  };
  for (const Case& c : cases) {
    Place(c.wx, c.wy);
    MAPPEREDIT_MANIA_MOVE_WINDOW = MOVING_SUBWINDOWS = 0;
    SELECTION_MAPPEREDIT = 1;
    TAG_FRONT_WINDOW = -1;
    Frame(c.press[0], c.press[1], 1);
    EXPECT_EQ(MAPPEREDIT_MANIA_MOVE_WINDOW, 1);
    EXPECT_EQ(MOVING_SUBWINDOWS, 1);
    EXPECT_EQ(TAG_FRONT_WINDOW, 0);
    EXPECT_EQ(SELECTION_MAPPEREDIT, 0);
    EXPECT_FLOAT_EQ(mappereditmania[0], c.wx);  // the press only takes the mouse
    Frame(c.to[0], c.to[1], 1);
    EXPECT_NEAR(mappereditmania[0], c.x, 1e-3) << c.wx;
    EXPECT_NEAR(mappereditmania[1], c.y, 1e-3) << c.wy;
    Frame(c.to[0], c.to[1], 0);
    EXPECT_EQ(MAPPEREDIT_MANIA_MOVE_WINDOW, 0);
    EXPECT_EQ(MOVING_SUBWINDOWS, 0);
  }
  // Another window's drag leaves this one.
  Place(WX, WY);
  MOVING_SUBWINDOWS = 1;
  Frame(150, 90, 1);
  EXPECT_EQ(MAPPEREDIT_MANIA_MOVE_WINDOW, 0);
}

TEST_F(MapperWindow, CloseBoxEndsTheModeFromTheFrontOnly) {
  struct Case {
    int front, x, y;
    bool closes;
  };
  // The close box lies right of the title bar's drag zone, which ends at 964.
  const Case cases[] = {
      {1, 968, 90, true},
      {0, 968, 90, false},
      {1, 968, 101, false},  // below the title bar
      {1, 940, 90, false},   // the drag zone
  };
  for (const Case& c : cases) {
    MAPPEREDIT_MANIA = BIDULE_SELECTED = 1;
    MAPPEREDIT_MANIA_MOVE_WINDOW = MOVING_SUBWINDOWS = 0;
    FRONT_WINDOW = c.front;
    messages.clear();
    Frame(c.x, c.y, 1);
    EXPECT_EQ(MAPPEREDIT_MANIA, c.closes ? 0 : 1) << c.x << "," << c.y << " front " << c.front;
    EXPECT_EQ(BIDULE_SELECTED, c.closes ? 0 : 1);
    EXPECT_EQ(messages, c.closes ? (std::vector<int>{1, 12, 40232, 1}) : std::vector<int>{});
    if (c.closes) {
      EXPECT_EQ(Bouton[0], 0);
    }
  }
}

TEST_F(MapperWindow, WithoutCurrentObjectNothingIsDrawnOrMoved) {
  Scene.Focus = 3;
  xMouse = 150, yMouse = 90, Bouton[0] = 1;
  EXPECT_EQ(Lines([] { Window_MapperMania(); }), 0);
  EXPECT_EQ(MAPPEREDIT_MANIA_MOVE_WINDOW, 0);
  EXPECT_FLOAT_EQ(mappereditmania[0], WX);
  EXPECT_FLOAT_EQ(mappereditmania[1], WY);
}

TEST_F(MapperWindow, FrameLinesAndSelectionBox) {
  struct Case {
    float view;     // the view rectangle (0, 0) to (view, view)
    bool tagged;    // the face's vertices stay tagged
    bool picked;    // the face lies under the mouse in the 3D view
    int lines;
  };
  // The grid's lines strictly inside the area, the face's three edges, red
  // again when picked; a tagged vertex adds a cross of two, and their box
  // (314, 314) to (750, 750) 18 dashes a side.
  const Case cases[] = {
      {1, false, false, 6 + 3},
      {1, false, true, 6 + 3 + 3},
      {2, false, false, 14 + 3},
      {1, true, false, 6 + 3 + 6 + 4 * 18},
  };
  for (const Case& c : cases) {
    View(0, 0, c.view, c.view);
    for (int i = 0; i < 3; ++i) o->Vertices[i].tag = c.tagged;
    o->Faces[0].tag3 = c.picked;
    for (int k = 0; k < 2; ++k) MAPPEREDIT_MINBOX[k] = 7, MAPPEREDIT_MAXBOX[k] = 9;
    xMouse = 5, yMouse = 5, Bouton[0] = 0;
    EXPECT_EQ(Lines([] { Window_MapperMania(); }), c.lines) << c.view << " " << c.tagged << " " << c.picked;
    const float lo = c.tagged ? 314 : 7, hi = c.tagged ? 750 : 9;
    EXPECT_FLOAT_EQ(MAPPEREDIT_MINBOX[0], lo);
    EXPECT_FLOAT_EQ(MAPPEREDIT_MINBOX[1], lo);
    EXPECT_FLOAT_EQ(MAPPEREDIT_MAXBOX[0], hi);
    EXPECT_FLOAT_EQ(MAPPEREDIT_MAXBOX[1], hi);
  }
}

TEST_F(MapperWindow, DashesOfTwelvePixelsInsideTheViewport) {
  struct Case {
    float x0, y0, x1, y1;
    std::vector<std::vector<float>> dashes;  // x0, x1 of each dash on y = 50
  };
  const Case cases[] = {
      {0, 50, 11.9f, 50, {}},
      {0, 50, 12, 50, {{0, 12}}},
      {0, 50, 36, 50, {{0, 12}, {24, 36}}},
      {36, 50, 0, 50, {{36, 24}, {12, 0}}},
      {-100, 50, -10, 50, {}},      // wholly outside
      {-100, 50, 30, 50, {{0, 15}}},  // cut at the left edge, 30 pixels left
      {5, 50, 5, 50, {}},
  };
  for (const Case& c : cases) {
    Render.UpdateLines();
    DrawLinePointilles(c.x0, c.y0, c.x1, c.y1, 1, 0, 0);
    ASSERT_EQ(Render.lines2DCount, 2 * (int)c.dashes.size()) << c.x0 << " to " << c.x1;
    for (size_t k = 0; k < c.dashes.size(); ++k) {
      const float* p = Render.lines2D.positions + 6 * k;
      EXPECT_NEAR(p[0] + Render.screen.m[12], c.dashes[k][0], 1e-3);
      EXPECT_NEAR(p[3] + Render.screen.m[12], c.dashes[k][1], 1e-3);
      EXPECT_NEAR(p[1] + Render.screen.m[13], 50, 1e-3);
    }
  }
  Render.UpdateLines();
  drawredcircle(100, 100, 10);
  EXPECT_EQ(Render.lines2DCount, 2 * 8);
}

TEST_F(MapperWindow, ShiftSquaresTheScalePreviewOnTheDraggedCorner) {
  struct Case {
    int* flag;
    float s1[2], s2[2], e1[2], e2[2];
  };
  const Case cases[] = {
      {&MAPPEREDIT_SCALEMAX, {300, 300}, {400, 350}, {300, 300}, {350, 350}},
      {&MAPPEREDIT_SCALEMIN, {300, 320}, {400, 400}, {320, 320}, {400, 400}},
  };
  for (const Case& c : cases) {
    for (bool shift : {false, true}) {
      MAPPEREDIT_SCALEMIN = MAPPEREDIT_SCALEMAX = 0;
      *c.flag = 1;
      TabKeys[SHIFT] = shift;
      for (int k = 0; k < 2; ++k) MAPPEREDIT_SCALE1[k] = c.s1[k], MAPPEREDIT_SCALE2[k] = c.s2[k];
      Frame(5, 5, 1);
      for (int k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(MAPPEREDIT_SCALE1[k], shift ? c.e1[k] : c.s1[k]);
        EXPECT_FLOAT_EQ(MAPPEREDIT_SCALE2[k], shift ? c.e2[k] : c.s2[k]);
      }
    }
  }
}

TEST_F(MapperWindow, IconsAreMadeOnce) {
  const int kept = loadgfxmappermania_tag;
  loadgfxmappermania_tag = 0;
  creationStates.clear();
  Render.paramsObserver = SeeParams;
  LoadGfxMapperMania();
  EXPECT_EQ(creationStates, (std::vector<int>{16, 15}));
  for (int slot : {1096, 1097, 1098, 1099, 1102, 1103, 1104, 1105, 1106})
    EXPECT_EQ(Render.IsActiveTexture(slot), 1) << slot;
  for (int slot : {1100, 1101}) EXPECT_EQ(Render.IsActiveTexture(slot), 0) << slot;
  Render.FreeTexture(1096);
  LoadGfxMapperMania();
  EXPECT_EQ(Render.IsActiveTexture(1096), 0);
  EXPECT_EQ(loadgfxmappermania_tag, 1);
  loadgfxmappermania_tag = kept;
}

TEST_F(MapperWindow, ViewAsksTheStrictAreaTest) {
  struct Case {
    int mode, x, y;
    bool in;
  };
  const Case cases[] = {
      {1, 101, 101, true}, {1, 963, 963, true}, {1, 100, 500, false}, {1, 500, 964, false}, {0, 500, 500, false},
  };
  for (const Case& c : cases) {
    MAPPEREDIT_MANIA = c.mode;
    xMouse = c.x, yMouse = c.y;
    EXPECT_EQ(Window_MapperMania_IN(), c.in) << c.x << "," << c.y;
  }
}

}  // namespace mapperwindow_test
