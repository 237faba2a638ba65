// The tab bar in pixels on the OpenGL device (Mesa's 3.3 core profile on a
// surfaceless EGL context): two tabs, theme 0, drawn over a plain view colour
// with the interface font built from the fonts folder; kept as a PNG in
// <artifacts>/tabs/ and probed: the current tab's orange at 0.64, the other
// tab's grey at 0.8, the "+" square's light grey at 0.7 with its black
// separator lines, and grey 0.75 glyph pixels of the file name.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../platform/duzod_gl_fixture.h"
#include "../../../render/interface_fixture.h"  // FreeBuiltins
#include "editor/state/folders.h"
#include "editor/state/interface.h"
#include "editor/tabs/filesbar.h"
#include "editor/tabs/scriptanim.h"
#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "editor/toolkit/fonte.h"
#include "foundation/globals.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

constexpr int kW = 480, kH = 64;
// The view colour under the bar.
const float kView[3] = {0.2f, 0.5f, 0.3f};

void ResourceFonts(char* out, int size) { snprintf(out, (size_t)size, "%s/Fonts", VELMORA_RESOURCES); }

// DuzodGL with a view wide enough for a bar of two named tabs.
class BarShot : public DuzodGL {
 protected:
  void SetUp() override {
    OpenDevice(kW, kH);
    if (HasFatalFailure()) return;
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    Scene.Renderer = &Render;
    Scene.InitVideoWindowed(kW, kH, 1.0f);
    ASSERT_TRUE(Render.videoReady);
    Render.displayScale = 1;
    EditHooks hooks = {};
    hooks.GetDirectoryFonts = ResourceFonts;
    InstallEditHooks(&hooks);
    for (Fonte* f : {&font, &fontz, &fontzg}) f->SetAPI(&Render);
    ASSERT_EQ(InitFonts(), 1);
    InstallEditHooks(nullptr);
    static char white[32 * 32 * 4];
    memset(white, 255, sizeof white);
    Render.CreateTexture(1023, 32, 32, white, 32, 32, 0);
  }
  void TearDown() override {
    // Tab 0 is current: the others are freed as a close frees them.
    for (int k = 1; k < SCN_ONGLETS_SLOTS; ++k) {
      if (!SCN_ONGLETS[k]) continue;
      FreeSO(SCN_ONGLETS[k], 1);
      delete SCN_ONGLETS[k];
      SCN_ONGLETS[k] = nullptr;
    }
    delete SCN_ONGLETS[0];
    SCN_ONGLETS[0] = nullptr;
    NUMBER_OF_FILESBAR = 1;
    NUM_SCN_ONGLETS = NUM_SCN_ONGLETS_ACTIVE = 0;
    QEL_FILENAME[0] = 0;
    KillFonts();
    for (Fonte* f : {&font, &fontz, &fontzg}) f->SetAPI(nullptr);
    Scene.Renderer = nullptr;
    if (Render.videoReady) Render.FreeVideo();
    Render.videoReady = 0;
    FreeBuiltins();
    TheClass3DAPI = previous;
    CloseDevice();
  }

  // The frame's pixels, top row first, kept as <artifacts>/tabs/name.png.
  std::vector<unsigned char> Shot(const char* name) {
    IMAGE_DATAS image = {};
    Render.GetScreenRAW(&image);
    std::vector<unsigned char> p;
    if (!image.data) return p;
    p.assign(image.data, image.data + (size_t)image.width * image.height * 4);
    mkdir(VELMORA_ARTIFACTS, 0755);
    mkdir(VELMORA_ARTIFACTS "/tabs", 0755);
    QUICKSAVE_PNG((std::string(VELMORA_ARTIFACTS "/tabs/") + name + ".png").c_str(), &image, 1);
    free(image.data);
    return p;
  }

  C3DAPI* previous = nullptr;
};

// c x alpha over the view colour, in bytes.
int Over(float c, float alpha, int k) { return (int)lroundf((c * alpha + kView[k] * (1 - alpha)) * 255); }

TEST_F(BarShot, TwoTabsThemeZero) {
  InitSceneOnglet(0);
  SaveSceneOnglet(0);
  InitSceneOnglet(1);
  snprintf(SCN_ONGLETS[1]->QEL_FILENAME, sizeof SCN_ONGLETS[1]->QEL_FILENAME, "/scenes/other.qel");
  snprintf(QEL_FILENAME, sizeof QEL_FILENAME, "/scenes/MMMMMMMM.qel");
  NUMBER_OF_FILESBAR = 2;
  NUM_SCN_ONGLETS = 0;
  RENDERX = kW;
  RENDERY = kH;
  FONT_SCALING_TEMP = 1;
  FORCE_DRAW_RIGHT_WINDOW = 0;
  params_icons_family = 0;
  DEFERRED_PROCESSING = 0;
  ANIM = 0;
  xMouse = yMouse = 1000;  // the pointer away from the bar
  const int h = FilesBarHeight();
  ASSERT_EQ(h, 24);
  const int w = (kW - h - 3) / 2;  // 226

  ASSERT_TRUE(Render.BEGIN());
  Render.SetParams(9, 13);
  Render.SetViewport(0, 0, kW, kH);
  Render.ClearVideoAndZBuffer(kView[0], kView[1], kView[2], 1);
  FilesBarDraw(0);
  Render.Flush();
  const std::vector<unsigned char> p = Shot("bar_two_tabs_theme0");
  Render.END();
  ASSERT_EQ(p.size(), (size_t)kW * kH * 4);
  auto px = [&](int x, int y) { return PixelAt(p, kW, x, y); };

  // Probe points clear of text, the close X and the lines.
  const struct {
    const char* what;
    int x, y;
    float r, g, b, a;
  } quads[] = {
      {"current tab", w - 10, 20, 1.0f, 0.4f, 0.0f, 0.64f},
      {"other tab", 2 * w - 10, 20, 0.4f, 0.4f, 0.4f, 0.8f},
      {"plus square", 2 * w + 3, 5, 0.9f, 0.9f, 0.9f, 0.7f},
  };
  for (const auto& q : quads) {
    const std::vector<int> c = px(q.x, q.y);
    const float want[3] = {q.r, q.g, q.b};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], Over(want[k], q.a, k), 3) << q.what << " channel " << k;
  }
  // Below the bar the view is untouched.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(px(w / 2, h + 10)[k], (int)lroundf(kView[k] * 255), 1) << k;
  // Black lines over the quads: across the bar at y 1, 2 and h, at the tab
  // boundaries and the right end, and the plus sign.
  const struct {
    const char* what;
    int x, y;
    bool across;
  } lines[] = {{"first line", 100, 1, true},     {"second line", 300, 2, true}, {"bottom line", 300, h, true},
               {"boundary 1", w, 12, false},      {"boundary 2", 2 * w, 12, false},
               {"plus right end", 2 * w + h, 12, false}, {"plus sign", 2 * w + h / 2 + 1, 8, false}};
  // A line at a whole coordinate v lights the pixel on one side of it: the
  // darker of v - 1 and v is the line's.
  for (const auto& l : lines) {
    const std::vector<int> a = px(l.across ? l.x : l.x - 1, l.across ? l.y - 1 : l.y), b = px(l.x, l.y);
    const int dark = std::min(a[0] + a[1] + a[2], b[0] + b[1] + b[2]);
    EXPECT_LE(dark, 12) << l.what;
  }
  // The file name's glyphs in grey 0.75 inside the current tab: pixels as
  // light as the grey where the text is drawn, and grey (r = g = b).
  int glyph = 0;
  for (int y = 2; y < h - 2; ++y)
    for (int x = h + 4; x < w - 4; ++x) {
      const std::vector<int> c = px(x, y);
      if (abs(c[0] - 191) <= 12 && abs(c[1] - 191) <= 12 && abs(c[2] - 191) <= 12) ++glyph;
    }
  EXPECT_GT(glyph, 20);
  // The other tab's name is drawn too.
  int other = 0;
  for (int y = 2; y < h - 2; ++y)
    for (int x = w + h + 4; x < 2 * w - 4; ++x) {
      const std::vector<int> c = px(x, y);
      if (abs(c[0] - 191) <= 12 && abs(c[1] - 191) <= 12 && abs(c[2] - 191) <= 12) ++other;
    }
  EXPECT_GT(other, 20);
}

}  // namespace
