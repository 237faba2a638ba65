// A panel drawn through the OpenGL back end (needs a display, Xvfb in CI): body
// and title colours, each row's text inside its row, and the hover fill of a
// button under a scripted mouse move, probed on the read-back frame, which is
// kept as a PNG in <build>/artifacts/toolkit/.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "../../platform/opengl_fixture.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "image/imagedata.h"
#include "image/png.h"

namespace {

const float W = 240, Y = 40, TB = 19;

struct Shot {
  std::vector<unsigned char> rgba;  // top row first
  const unsigned char* At(int x, int y) const { return &rgba[((size_t)y * kWindowWidth + (size_t)x) * 4]; }
};

class PanelScreenshotTest : public OpenGLTest {
 protected:
  // The viewer's set-up and white textures for the untextured quads and the
  // panel's title and body.
  void Prepare() {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    ASSERT_EQ(ViewerSetUp(), 1);
    static char white[16 * 16 * 4];
    memset(white, 255, sizeof white);
    for (int slot : {1023, 2010, 2011}) api->CreateTexture(slot, 16, 16, white, 16, 16, 0);
  }
  Shot Draw(WPanel& p, int mouseX, int mouseY) {
    api->BEGIN();
    api->SetParams(9, 13);
    api->SetViewport(0, 0, kWindowWidth, kWindowHeight);
    api->ClearVideoAndZBuffer(0, 0, 0, 1);
    api->SetParams(4, 5);
    api->SetParams(1, 0);
    DECAL_PANEL_X = kWindowWidth - (int)W;
    DECAL_PANEL_Y = 0;
    xMouse = mouseX;
    yMouse = mouseY;
    Bouton[0] = 0;
    p.manage(W, Y, 0xFFFFFFFFu);
    p.draw(W, Y, 1);
    api->Flush();
    Shot s;
    s.rgba.resize((size_t)kWindowWidth * kWindowHeight * 4);
    std::vector<unsigned char> rows(s.rgba.size());
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (int y = 0; y < kWindowHeight; ++y)
      memcpy(&s.rgba[(size_t)y * kWindowWidth * 4], &rows[(size_t)(kWindowHeight - 1 - y) * kWindowWidth * 4],
             (size_t)kWindowWidth * 4);
    api->END();
    return s;
  }
  static void Keep(const Shot& s, const char* name) {
    const std::string folder = std::string(PANEL_ARTIFACTS);
    mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    IMAGE_DATAS im = {};
    im.data = const_cast<unsigned char*>(s.rgba.data());
    im.width = kWindowWidth;
    im.height = kWindowHeight;
    im.alpha = 1;
    SAVE_PNG((folder + "/" + name).c_str(), &im, 0);
  }
};

bool Near(const unsigned char* p, int r, int g, int b, int tolerance = 3) {
  return abs(p[0] - r) <= tolerance && abs(p[1] - g) <= tolerance && abs(p[2] - b) <= tolerance;
}

TEST_F(PanelScreenshotTest, ButtonRowSwitchAndSliderInThePanelColour) {
  Prepare();
  // White block glyphs: every text pixel shows the queue's grey 0.75 (191).
  const int gw = 223 * 7, gh = 16;
  unsigned char* strip = (unsigned char*)calloc((size_t)gw * gh * 4, 1);
  for (int g = 0; g < 223; ++g)
    for (int x = 1; x < 7; ++x)
      for (int y = 0; y < gh; ++y) memset(strip + ((size_t)y * gw + (size_t)(g * 7 + x)) * 4, 255, 4);
  Fonte f;
  f.SetAPI(api);
  ASSERT_EQ(f.MemLoad(strip, gw, gh, nullptr, 2003), 1);
  f.SetEspace(4);
  std::unique_ptr<WPanel> p(new WPanel);
  p->init("Panel", 1, 0, api, &f, &f);
  p->add("Cone;Prism", PROP_2BUTTONS);
  p->add("Off;On", PROP_SWITCH);
  p->add("Size", PROP_SLIDER, 50, 0, 100, 0);
  p->open = true;
  p->foldProgress = -666;
  FONT_SCALING_TEMP = 1;
  FONT_SCALING = 1;
  HEIGHT_PANEL_TITLEBAR = TB;
  COLOR_PANELS_R = COLOR_PANELS_G = COLOR_PANELS_B = 100;
  const int x0 = kWindowWidth - (int)W;  // the panel's left edge on the window
  auto rowTop = [](int i) { return Y + 0.3f * TB + i * TB + TB + 2; };
  // The mouse over the first sub-button of the button row.
  const Shot s = Draw(*p, x0 + 40, (int)(rowTop(0) + TB / 2));
  Keep(s, "panel.png");

  // Body: two layers of C/510 + 0.5 at alpha 0.3 over black, left of the shadow.
  const float body = 100 / 510.0f + 0.5f;
  const float twice = (0.3f * body) * 0.7f + 0.3f * body;
  EXPECT_TRUE(Near(s.At(x0 + 2, (int)(Y + 1.3f * TB + 10)), (int)(twice * 255 + 0.5f), (int)(twice * 255 + 0.5f),
                   (int)(twice * 255 + 0.5f)));
  // Title band: the white title texture, opaque.
  EXPECT_TRUE(Near(s.At(x0 + (int)W - 30, (int)Y + 3), 255, 255, 255));
  // Hover fill on the first sub-button, idle white on the second.
  bool hovered = false, idle = false;
  for (int x = x0; x < x0 + (int)W; ++x) {
    const unsigned char* px = s.At(x, (int)rowTop(0) + 4);
    if (Near(px, 255, 255, 153, 1)) hovered = hovered || x < x0 + (int)W / 2;
    if (Near(px, 255, 255, 255, 1)) idle = idle || x > x0 + (int)W / 2;
  }
  EXPECT_TRUE(hovered);
  EXPECT_TRUE(idle);
  // Each row's text lies inside its row box, and no text lies below the rows.
  auto textPixel = [](const unsigned char* px) { return Near(px, 191, 191, 191, 2); };
  for (int i = 0; i < 3; ++i) {
    int text = 0;
    for (int y = (int)rowTop(i); y < (int)(rowTop(i) + TB); ++y)
      for (int x = x0; x < x0 + (int)W; ++x) text += textPixel(s.At(x, y));
    EXPECT_GT(text, 0) << "row " << i;
  }
  int below = 0;
  for (int y = (int)(rowTop(2) + TB); y < kWindowHeight; ++y)
    for (int x = x0; x < kWindowWidth; ++x) below += textPixel(s.At(x, y));
  EXPECT_EQ(below, 0);
  f.Free();
}

}  // namespace
