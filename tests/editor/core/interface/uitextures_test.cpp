// The interface textures on the recording device: the plain colours of their
// slots, the panel picture from the data folder (an absolute path), the texture
// option states around them, and slot 2012 following the window frame's colour
// in dark mode.
#include "editor/core/interface/uitextures.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "../../../render/interface_fixture.h"  // FreeBuiltins
#include "editor/state/hooks_interface.h"
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/panel.h"
#include "fixture.h"
#include "foundation/globals.h"
#include "platform/duzod/recording.h"
#include "platform/duzod/startup.h"
#include "render/api.h"
#include "render/texture.h"
#include "temp_dir.h"

namespace {

std::vector<int> g_params;  // kind-7 values in order
int g_stripMade = 0;

struct Texels {
  int width = 0, height = 0;
  const unsigned char* p = nullptr;
  std::vector<int> At(int x, int y) const {
    const unsigned char* q = p + ((size_t)y * width + x) * 4;
    return {q[0], q[1], q[2], q[3]};
  }
  // True when every texel is this colour.
  bool All(int r, int g, int b, int a) const {
    for (int i = 0; i < width * height; i++)
      if (p[4 * i] != r || p[4 * i + 1] != g || p[4 * i + 2] != b || p[4 * i + 3] != a) return false;
    return true;
  }
};

// The editor's rendering interface on the recording device, an empty data
// folder, light mode.
class InterfaceTexturesTest : public ::testing::Test {
 protected:
  TempDir data;
  char keptPath[VELMORA_PATH_SIZE];
  int keptDark = 0;
  float keptFrame[3] = {};

  void SetUp() override {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    FreeBuiltins();
    ASSERT_EQ(Render.InitVideoWindowed(640, 480, 0), 1);
    memcpy(keptPath, ExecutablePath, sizeof keptPath);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", data.path.c_str());
    keptDark = DARK_MODE;
    keptFrame[0] = windowframe_r, keptFrame[1] = windowframe_g, keptFrame[2] = windowframe_b;
    DARK_MODE = 0;
    prev_windowframe_r = prev_windowframe_g = prev_windowframe_b = -1;
    g_params.clear();
    g_stripMade = 0;
    Render.paramsObserver = [](int kind, int value) {
      if (kind == 7) g_params.push_back(value);
    };
    InitTRenderTexturesStartHook = [] { g_stripMade++; };
  }
  void TearDown() override {
    InitTRenderTexturesStartHook = nullptr;
    Render.paramsObserver = nullptr;
    for (int slot : {SLOT_UI_WHITE, SLOT_UI_LIGHT, SLOT_UI_PANELS, SLOT_UI_PANEL_FRAMES}) Render.FreeTexture(slot);
    KillFonts();
    Render.FreeVideo();
    FreeBuiltins();
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
    memcpy(ExecutablePath, keptPath, sizeof keptPath);
    DARK_MODE = keptDark;
    windowframe_r = keptFrame[0], windowframe_g = keptFrame[1], windowframe_b = keptFrame[2];
    unlink(data.File("panels.png").c_str());
  }
  static Texels Slot(int slot) {
    Texels t;
    CTextureAPI* texture = Render.textureContainer ? Render.textureContainer->get(slot) : nullptr;
    if (!texture || texture->getApiID() < 0) return t;
    bool mipmapped = false;
    t.p = DuzodTexturePixels(texture->getApiID(), &t.width, &t.height, &mipmapped);
    return t;
  }
};

TEST_F(InterfaceTexturesTest, PlainColoursInTheirSlots) {
  const struct {
    int dark;
    int panel[3];
  } modes[] = {{0, {37, 37, 38}}, {1, {61, 64, 65}}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.dark ? "dark" : "light");
    DARK_MODE = m.dark;
    g_params.clear();
    InitRenderUserOptions(0);
    const struct {
      int slot, side, r, g, b;
    } rows[] = {
        {SLOT_UI_WHITE, 32, 255, 255, 255},
        {SLOT_UI_LIGHT, 32, 245, 246, 247},
        {SLOT_UI_PANEL_FRAMES, 16, 245, 246, 247},
        {SLOT_UI_PANELS, 16, m.panel[0], m.panel[1], m.panel[2]},
    };
    for (const auto& r : rows) {
      const Texels t = Slot(r.slot);
      ASSERT_NE(t.p, nullptr) << r.slot;
      EXPECT_EQ(t.width, r.side) << r.slot;
      EXPECT_EQ(t.height, r.side) << r.slot;
      EXPECT_TRUE(t.All(r.r, r.g, r.b, 255)) << r.slot;
    }
    // 80 before the textures, 16 around the fonts (which set it again), 15 last.
    ASSERT_GE(g_params.size(), 3u);
    EXPECT_EQ(g_params[0], 80);
    EXPECT_EQ(g_params[1], 16);
    EXPECT_EQ(g_params.back(), 15);
  }
  EXPECT_EQ(g_stripMade, 2);
}

// Slot 2040 made again replaces the texture it held.
TEST_F(InterfaceTexturesTest, PanelFramesReplaceTheirTexture) {
  static char red[4 * 4 * 4];
  for (int i = 0; i < 16; i++) red[4 * i] = (char)255, red[4 * i + 3] = (char)255;
  Render.CreateTexture(SLOT_UI_PANEL_FRAMES, 4, red, 4, 0);
  ASSERT_EQ(Slot(SLOT_UI_PANEL_FRAMES).width, 4);
  AddTexturePanels();
  const Texels t = Slot(SLOT_UI_PANEL_FRAMES);
  EXPECT_EQ(t.width, 16);
  EXPECT_TRUE(t.All(245, 246, 247, 255));
}

// "panels.png" of the data folder fills slot 2012 at 512 x 512 and stays there
// outside dark mode; a damaged one gives the plain colour.
TEST_F(InterfaceTexturesTest, PanelPictureFromTheDataFolder) {
  WriteBytes(data.File("panels.png"), ReadFixture("interface/panels.png"));
  InitRenderUserOptions(0);
  Texels t = Slot(SLOT_UI_PANELS);
  ASSERT_NE(t.p, nullptr);
  EXPECT_EQ(t.width, 512);
  EXPECT_EQ(t.height, 512);
  EXPECT_EQ(t.At(10, 10), (std::vector<int>{200, 10, 10, 255}));
  EXPECT_EQ(t.At(500, 500), (std::vector<int>{10, 10, 200, 255}));
  windowframe_r = 0.5f;
  ReloadTextureColorRightMenus();
  EXPECT_EQ(Slot(SLOT_UI_PANELS).width, 512);

  WriteBytes(data.File("panels.png"), {0x89, 'P', 'N', 'G', 1, 2, 3});
  InitRenderUserOptions(0);
  t = Slot(SLOT_UI_PANELS);
  EXPECT_EQ(t.width, 512);  // the reader's placeholder picture, never an overrun
  // A data folder that is not absolute is not searched.
  snprintf(ExecutablePath, sizeof ExecutablePath, "relative");
  InitRenderUserOptions(0);
  t = Slot(SLOT_UI_PANELS);
  EXPECT_EQ(t.width, 16);
  EXPECT_TRUE(t.All(37, 37, 38, 255));
}

// In dark mode the first frame always rebuilds slot 2012 (the previous colour
// starts at -1), later frames only when the frame colour changed; leaving dark
// mode keeps the slot as it last was.
TEST_F(InterfaceTexturesTest, DarkModeFollowsTheFrameColour) {
  WriteBytes(data.File("panels.png"), ReadFixture("interface/panels.png"));
  DARK_MODE = 1;
  InitRenderUserOptions(0);
  ASSERT_EQ(Slot(SLOT_UI_PANELS).width, 512);
  windowframe_r = 0.5f, windowframe_g = 0.25f, windowframe_b = 1.0f;
  ReloadTextureColorRightMenus();
  Texels t = Slot(SLOT_UI_PANELS);
  EXPECT_EQ(t.width, 16);
  EXPECT_TRUE(t.All(127, 63, 255, 255));  // 127.5 and 63.75 truncated
  EXPECT_EQ(prev_windowframe_r, 0.5f);

  const int creations = DuzodCountCalls("MTLAddTexture") + DuzodCountCalls("MTLAddTextureFormat");
  ReloadTextureColorRightMenus();
  EXPECT_EQ(DuzodCountCalls("MTLAddTexture") + DuzodCountCalls("MTLAddTextureFormat"), creations);

  windowframe_g = 0;
  ReloadTextureColorRightMenus();
  EXPECT_TRUE(Slot(SLOT_UI_PANELS).All(127, 0, 255, 255));

  DARK_MODE = 0;
  windowframe_r = windowframe_g = windowframe_b = 0.9f;
  ReloadTextureColorRightMenus();
  EXPECT_TRUE(Slot(SLOT_UI_PANELS).All(127, 0, 255, 255));

  // A colour outside 0 to 1 is held to it.
  DARK_MODE = 1;
  windowframe_r = 7, windowframe_g = -3;
  ReloadTextureColorRightMenus();
  EXPECT_TRUE(Slot(SLOT_UI_PANELS).All(255, 0, 229, 255));
}

// A non-zero flag also drops the icons of every panel (they load again).
TEST_F(InterfaceTexturesTest, FlagResetsThePanelIcons) {
  WPanel* panel = new WPanel;
  panel->iconCount = 3;
  panel->iconNames[0] = "a";
  Panels.Add(*panel);
  Panels.Add(*panel);
  delete panel;
  InitRenderUserOptions(0);
  EXPECT_EQ(Panels.First->data.iconCount, 3);
  InitRenderUserOptions(1);
  for (CElement<WPanel>* e = Panels.First; e; e = e->next) {
    EXPECT_EQ(e->data.iconCount, 0);
    EXPECT_EQ(e->data.iconNames[0], nullptr);
  }
  Panels.Free();
}

}  // namespace
