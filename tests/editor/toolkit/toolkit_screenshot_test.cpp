// The toolkit drawn through the OpenGL back end in a real window (Xvfb): a
// script dialog with a button, a check box, a slider and a text field, and a
// menu bar with an open pop-up; pixels probed, captures kept as PNGs in
// <build>/artifacts/toolkit/.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../../platform/opengl_fixture.h"
#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "editor/toolkit/toolkit.h"
#include "image/imagedata.h"
#include "image/png.h"

namespace {

void FontsFolder(char* out, int size) { snprintf(out, (size_t)size, "%s/Fonts", VELMORA_RESOURCES); }

struct Capture {
  std::vector<unsigned char> px;  // top row first
  const unsigned char* At(int x, int y) const { return px.data() + ((size_t)y * kWindowWidth + x) * 4; }
};

class ToolkitScreens : public OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ASSERT_EQ(ViewerSetUp(), 1);
    static char white[16 * 16 * 4];
    memset(white, 255, sizeof white);
    api->CreateTexture(1023, 16, 16, white, 16, 16, 0);
    static const bwGraphicalInterface fresh{};
    GI = fresh;
    EditHooks hooks = {};
    hooks.GetDirectoryFonts = FontsFolder;
    InstallEditHooks(&hooks);
    GI.SetEnv(0);
    GI.Init("tahoma.ttf", 1, 10, 1);  // a large interface: 14-pixel text
    InstallEditHooks(nullptr);
    ASSERT_GE(GI.main_font.lastPage, 0) << "no interface font";
    RENDERX = kWindowWidth;
    RENDERY = kWindowHeight;
    ClearEditInput();
    Bouton[0] = 0;
    xMouse = yMouse = -50;
    INIT_WINDOWING();
    toolbar = bwToolbar();
    CONTEXTUAL = -1;
    EVENT_ID = 0;
  }
  void TearDown() override {
    FREE_WINDOWING();
    GI.Free();
    static const bwGraphicalInterface fresh{};
    GI = fresh;
    ClearEditInput();
    Bouton[0] = 0;
    OpenGLTest::TearDown();
  }
  // One frame of the interface over a black view.
  void Frame() {
    api->BEGIN();
    api->SetParams(9, 13);
    api->SetViewport(0, 0, kWindowWidth, kWindowHeight);
    api->ClearVideoAndZBuffer(0, 0, 0, 1);
    api->SetParams(4, 1);
    api->SetParams(4, 5);
    api->SetParams(1, 0);
    api->SetParams(6, 0);
    api->SetParams(6, 1);  // blending, as the script's drawing built-in leaves it
    PROCESS_WINDOWING(0);
    api->Flush();
  }
  Capture Shoot(const char* name) {
    Capture c;
    c.px.resize((size_t)kWindowWidth * kWindowHeight * 4);
    std::vector<unsigned char> raw(c.px.size());
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    for (int y = 0; y < kWindowHeight; ++y)
      memcpy(&c.px[(size_t)y * kWindowWidth * 4], &raw[(size_t)(kWindowHeight - 1 - y) * kWindowWidth * 4],
             (size_t)kWindowWidth * 4);
    const std::string dir = std::string(VELMORA_ARTIFACTS) + "/toolkit";
    mkdir(VELMORA_ARTIFACTS, 0755);
    mkdir(dir.c_str(), 0755);
    IMAGE_DATAS image = {c.px.data(), kWindowWidth, kWindowHeight, 0, 1, 0};
    SAVE_PNG((dir + "/" + name + ".png").c_str(), &image, 0);
    return c;
  }
  static bool Near(const unsigned char* p, int r, int g, int b, int tol = 6) {
    return abs(p[0] - r) <= tol && abs(p[1] - g) <= tol && abs(p[2] - b) <= tol;
  }
  // Pixels of a rectangle brighter than the given level in every channel.
  static int Bright(const Capture& c, int x0, int y0, int x1, int y1, int level) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned char* p = c.At(x, y);
        n += p[0] > level && p[1] > level && p[2] > level;
      }
    return n;
  }
};

}  // namespace

TEST_F(ToolkitScreens, ScriptDialog) {
  bwDialog* d = new bwDialog("Settings", 200, 100, 400, 260);
  windowing_dialogs[0] = d;
  // The field first: while it has the focus it reports every frame, and a later
  // element's report wins.
  const int text = DialogAddEdit(d, 104, "", 0, 20, 130, 300, 30);
  DialogAddButton(d, 101, "Apply", 20, 200, 120, 36);
  const int check = DialogAddCheck(d, 102, "Shadows", 20, 20, 200, 24);
  const int slider = DialogAddSlider(d, 103, 0, 0, 99, 20, 70, 300, 24);
  DialogAddStaticBox(d, "Options", 8, 8, 384, 110);
  DialogAddStaticText(d, "Name of the scene, wrapped in its box", 250, 190, 140, 50);
  for (int id = 101; id <= 104; ++id) EventAppend(events, &nevents, 0, id, nullptr);
  const float T = (float)GI.main_font.bitmapHeight * GI.line_scale;
  const int cx = 200, cy = (int)(100 + T);

  Frame();
  const Capture before = Shoot("dialog_before");
  // Title band: highlight (1, 0.13, 0.13) at 0.65 over black; body (0.13) at 0.9.
  EXPECT_TRUE(Near(before.At(210, 100 + 3), 166, 22, 22)) << (int)before.At(210, 103)[0];
  EXPECT_TRUE(Near(before.At(590, cy + 250), 30, 30, 30)) << (int)before.At(590, cy + 250)[0];

  // Drag the slider's knob to the right end.
  xMouse = cx + 20 + 280, yMouse = cy + 82;
  Bouton[0] = 1;
  Frame();
  EXPECT_GT(DialogElement(d, slider)->value, 80);
  EXPECT_EQ(EVENT_ID, 103);
  Bouton[0] = 0;
  Frame();
  // Check the box, press the button.
  xMouse = cx + 30, yMouse = cy + 32;
  Bouton[0] = 1;
  Frame();
  EXPECT_EQ(DialogElement(d, check)->value, 1);
  EXPECT_EQ(EVENT_ID, 102);
  Bouton[0] = 0;
  Frame();
  xMouse = cx + 80, yMouse = cy + 218;
  Bouton[0] = 1;
  Frame();
  EXPECT_EQ(EVENT_ID, 101);
  Bouton[0] = 0;
  Frame();
  // Type into the text field: a press focuses it.
  xMouse = cx + 60, yMouse = cy + 145;
  Bouton[0] = 1;
  Frame();
  EXPECT_EQ(EVENT_ID, 104);
  Bouton[0] = 0;
  for (const char* p = "Hello"; *p; ++p) {
    KeyDown = 1;
    LastKeyDown = *p;
    Frame();
  }
  EXPECT_STREQ(((bwTextCtrl*)DialogElement(d, text))->buffer, "Hello");
  xMouse = yMouse = -50;
  Frame();
  const Capture after = Shoot("dialog_after");
  // The typed text shows as light pixels in the field.
  EXPECT_EQ(Bright(before, cx + 24, cy + 132, cx + 300, cy + 158, 200), 0);
  EXPECT_GT(Bright(after, cx + 24, cy + 132, cx + 300, cy + 158, 200), 20);
  // The knob (green at 0.5) moved from the left end to the right end.
  auto green = [](const Capture& c, int x0, int x1, int y) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += c.At(x, y)[1] > c.At(x, y)[0] + 60;
    return n;
  };
  EXPECT_GT(green(before, cx + 20, cx + 40, cy + 82), 0);
  EXPECT_EQ(green(after, cx + 20, cx + 40, cy + 82), 0);
  EXPECT_GT(green(after, cx + 300, cx + 320, cy + 82), 0);
  // The checked square's red mark.
  const unsigned char* mark = after.At(cx + 29, cy + 32);
  EXPECT_GT(mark[0], mark[1] + 60);
}

TEST_F(ToolkitScreens, MenuBarWithOpenPopup) {
  bwMenu* bar = new bwMenu;
  bar->kind = 1;
  windowing_menubars[0] = bar;
  bwMenu* file = new bwMenu;
  windowing_menus[0] = file;
  file->Append(1, "New scene", true);
  file->Append(2, "Export", false);
  file->Append(3, "Quit", true);
  bar->AppendSubMenu(file, "File");
  bar->Append(4, "Help", true);
  Frame();
  const float h = (float)GI.main_font.bitmapHeight * GI.text_scale;
  xMouse = bar->items[0].item_x + 5, yMouse = (int)(h / 2);
  Bouton[0] = 1;
  Frame();
  Bouton[0] = 0;
  ASSERT_TRUE(file->shown);
  xMouse = yMouse = -50;
  Frame();
  const Capture c = Shoot("menu_open");
  // Bar fill: menu colour 0.13 at 0.75 over black, the rest of the bar too.
  EXPECT_TRUE(Near(c.At(700, (int)(h / 2)), 25, 25, 25)) << (int)c.At(700, (int)(h / 2))[0];
  // Three rows under the title; the greyed one ends in a line of underscores that
  // reaches near the menu's right edge.
  const int pitch = 4 + (int)h, width = GI.WidthMenu(file);
  EXPECT_EQ(file->items[2].item_y, (int)h + 2 * pitch);
  const int grey_row = file->items[1].item_y;
  int line = 0;
  for (int y = grey_row; y < grey_row + pitch; ++y)
    for (int x = width / 2; x < width - 20; ++x) line += c.At(x, y)[0] > 40;
  EXPECT_GT(line, width / 4);
  // The enabled rows show light text; the greyed row only dim text.
  EXPECT_GT(Bright(c, 4, file->items[0].item_y, width / 2, file->items[0].item_y + pitch, 180), 10);
  EXPECT_EQ(Bright(c, 4, grey_row, width, grey_row + pitch, 180), 0);
}
