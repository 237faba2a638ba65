// The compositor's pixels under Xvfb in an SDL window with an OpenGL 3.3 core
// context: an information window shows its text, a progress bar at 50 fills
// half its track, the tooltip bubble appears at the pointer, the strips are
// drawn; the frame under them stays; the GL state is put back; with the
// recording GPU nothing is drawn; a browser's icons, names and selection at
// their rows, a radio button's dot, progress fills at 0, 0.5 and 1, a text
// view's lines and selection, a table's several selected rows.
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <stdio.h>

#include <vector>

#include "kit_tree.h"
#include "platform/kit/controls.h"
#include "platform/kit/layout.h"
#include "platform/kit/drive.h"
#include "platform/kit/screen.h"
#include "platform/kit/window.h"

namespace {

constexpr int kW = 400, kH = 300;

bool Near(const unsigned char* p, int r, int g, int b, int within) {
  return abs(p[0] - r) <= within && abs(p[1] - g) <= within && abs(p[2] - b) <= within;
}

// The layer presenting its last frame again: the frame grey, or green.
bool GreyFrame(void*) {
  glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}
bool GreenFrame(void* calls) {
  ++*static_cast<int*>(calls);
  glClearColor(10 / 255.0f, 200 / 255.0f, 30 / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

class KitCompositor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    unsetenv("VELMORA_GPU");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    char error[256];
    ASSERT_TRUE(kit::OpenMainWindow(0, 0, kW, kH, true, error, sizeof error)) << error << ": run under Xvfb";
  }
  void SetUp() override {
    ASSERT_NE(kit::MainGLContext(), nullptr);
    unsetenv("VELMORA_GPU");
    kit::ForgetWindows();
    kit::SetMainMenu(nullptr);
    kit::SetToolbar(nullptr);
    kit::SetFrameSource(GreyFrame, nullptr);
  }
  void TearDown() override {
    kit::ForgetWindows();
    kit::SetFrameSource(nullptr, nullptr);
    kit::ClearDrive();
  }

  // A frame in the frame grey, composed over, and the window read back.
  std::vector<unsigned char> Shot() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kW, kH);
    glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    kit::ComposeWindows(nullptr);  // as the layer presents: the hook, then the swap
    kit::SwapMainWindow();
    int w = 0, h = 0;
    unsigned char* rgba = kit::CaptureWindow(&w, &h);
    std::vector<unsigned char> out;
    if (!rgba) return out;
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    out.assign(rgba, rgba + (size_t)w * h * 4);
    free(rgba);
    return out;
  }
  // The pixel at a view point (y from the bottom).
  static const unsigned char* At(const std::vector<unsigned char>& p, double x, double y) {
    const int row = kH - 1 - (int)y;
    return &p[((size_t)row * kW + (size_t)x) * 4];
  }
};

TEST_F(KitCompositor, InformationWindowShowsItsTextInsideItsField) {
  kit::DialogWindow w;
  w.content = {50, 60, 300, 120};
  kit::CopyText(w.title, sizeof w.title, "Information");
  kit::Label status;
  status.frame = {20, 50, 260, 30};
  status.SetString("Scene saved");
  w.AddView(&status);
  kit::OrderFront(&w);
  const std::vector<unsigned char> p = Shot();
  ASSERT_FALSE(p.empty());
  const kit::Rect r = kit::ControlRectInView(&w, &status);
  int glyph = 0;
  for (int y = (int)r.y; y < (int)(r.y + r.h); y++)
    for (int x = (int)r.x; x < (int)(r.x + r.w); x++) glyph += At(p, x, y)[0] < 100;
  EXPECT_GT(glyph, 40);  // dark text on the light window
  // The window's body is light; the view around it keeps the frame.
  EXPECT_GT(At(p, r.x + r.w - 3, r.y + 2)[0], 200);
  const unsigned char* outside = At(p, 10, 10);
  EXPECT_EQ(outside[0], 64);
  EXPECT_EQ(outside[1], 64);
  EXPECT_EQ(outside[2], 64);
  // Without the window the text is gone.
  kit::CloseWindow(&w);
  const std::vector<unsigned char> q = Shot();
  EXPECT_EQ(At(q, r.x + 5, r.y + r.h / 2)[0], 64);
}

TEST_F(KitCompositor, ProgressBarAtFiftyFillsHalfItsTrack) {
  kit::DialogWindow w;
  w.content = {40, 40, 320, 80};
  kit::ProgressIndicator bar;
  bar.frame = {20, 30, 240, 12};
  bar.value = 50;
  w.AddView(&bar);
  kit::OrderFront(&w);
  const std::vector<unsigned char> p = Shot();
  ASSERT_FALSE(p.empty());
  const kit::Rect r = kit::ControlRectInView(&w, &bar);
  const unsigned char* fill = At(p, r.x + 2, r.y + r.h / 2);
  const unsigned char* track = At(p, r.x + r.w - 2, r.y + r.h / 2);
  ASSERT_NE(fill[2], track[2]);
  int filled = 0;
  for (int x = (int)r.x; x < (int)(r.x + r.w); x++) {
    const unsigned char* c = At(p, x, r.y + r.h / 2);
    filled += c[0] == fill[0] && c[1] == fill[1] && c[2] == fill[2];
  }
  EXPECT_NEAR(filled, r.w / 2, 2);
}

TEST_F(KitCompositor, TooltipBubbleAppearsAtThePointerAndGoes) {
  kit::ShowToolTip("Rotate", 200, 150);
  const std::vector<unsigned char> p = Shot();
  ASSERT_FALSE(p.empty());
  const kit::Rect r = kit::ToolTipRect();
  EXPECT_LT(r.x - 200, 20);
  EXPECT_LT(150 - (r.y + r.h), 20);
  const unsigned char* c = At(p, r.x + 2, r.y + 2);
  EXPECT_GT(c[0], 240);
  EXPECT_GT(c[1], 240);
  EXPECT_LT(c[2], 230);  // the bubble's pale yellow
  kit::HideToolTip();
  const std::vector<unsigned char> q = Shot();
  EXPECT_EQ(At(q, r.x + 2, r.y + 2)[0], 64);
}

// The bubble belongs to the view: a window shown over it hides it.
TEST_F(KitCompositor, WindowsAreDrawnOverTheTooltip) {
  kit::DialogWindow w;
  w.content = {50, 60, 300, 120};
  kit::OrderFront(&w);
  kit::ShowToolTip("CREATE CUBE", 100, 150);
  const kit::Rect tip = kit::ToolTipRect();
  const kit::Rect win = kit::WindowRectInView(&w);
  ASSERT_TRUE(kit::Inside(win, tip.x + 2, tip.y + 2));
  const std::vector<unsigned char> p = Shot();
  ASSERT_FALSE(p.empty());
  EXPECT_TRUE(Near(At(p, tip.x + 2, tip.y + 2), 237, 237, 237, 2)) << "the window's body, not the bubble";
  kit::CloseWindow(&w);
  const std::vector<unsigned char> q = Shot();
  const unsigned char* c = At(q, tip.x + 2, tip.y + 2);
  EXPECT_GT(c[0], 240);
  EXPECT_LT(c[2], 230);  // the bubble again, once the window went
  kit::HideToolTip();
}

// A message longer than its field of several lines wraps from the field's top
// left: its start shows, where one line would have scrolled it away.
TEST_F(KitCompositor, AFieldOfSeveralLinesWrapsItsTextFromTheStart) {
  kit::DialogWindow w;
  w.content = {10, 60, 380, 160};
  kit::TextField status;  // the information window's message
  status.frame = {20, 58, 340, 82};
  status.SetString("damaged scene file: the header runs past the end of the file at byte 360 of 361");
  w.AddView(&status);
  kit::OrderFront(&w);
  kit::MakeFirstResponder(&w, &status);
  const std::vector<unsigned char> p = Shot();
  ASSERT_FALSE(p.empty());
  const kit::Rect in = kit::FieldTextRect(kit::ControlRectInView(&w, &status));
  auto dark = [&](double top, double x0, double x1) {  // glyph pixels in the line whose top is at top
    int n = 0;
    for (int y = (int)(top - kit::TEXT_LINE_HEIGHT) + 1; y < (int)top; y++)
      for (int x = (int)x0; x < (int)x1; x++) n += At(p, x, y)[0] < 100;
    return n;
  };
  const double top = in.y + in.h;
  const double d = kit::TextWidth("d");
  EXPECT_GT(dark(top, in.x, in.x + d), 4) << "the first letter shows at the start of the first line";
  EXPECT_GT(dark(top - kit::TEXT_LINE_HEIGHT, in.x, in.x + in.w), 20) << "the text goes on on a second line";
  EXPECT_EQ(dark(top - 3 * kit::TEXT_LINE_HEIGHT, in.x, in.x + in.w), 0);
}

TEST_F(KitCompositor, AFrameShownWithNothingOverItIsDrawnAgainByItsSource) {
  int calls = 0;
  for (bool source : {false, true}) {
    SCOPED_TRACE(source);
    kit::ForgetWindows();
    kit::SetFrameSource(source ? GreenFrame : nullptr, &calls);
    // Nothing shown: the hook leaves the frame alone (no copy, no drawing).
    glViewport(0, 0, kW, kH);
    glClearColor(10 / 255.0f, 200 / 255.0f, 30 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    kit::ComposeWindows(nullptr);
    kit::SwapMainWindow();
    // A window opens while no frame runs: it is drawn over that frame again.
    kit::DialogWindow w;
    w.content = {0, 0, 100, 60};
    kit::OrderFront(&w);
    SDL_Delay(60);  // frames stopped
    kit::RedrawWindows();
    int cw = 0, ch = 0;
    unsigned char* rgba = kit::CaptureWindow(&cw, &ch);
    if (!source) {
      EXPECT_EQ(rgba, nullptr);
      continue;
    }
    ASSERT_NE(rgba, nullptr);
    const unsigned char* frame = rgba + ((size_t)(kH - 1 - 250) * kW + 350) * 4;
    EXPECT_EQ(frame[0], 10);
    EXPECT_EQ(frame[1], 200);
    EXPECT_EQ(frame[2], 30);
    const kit::Rect r = kit::WindowRectInView(&w);
    const unsigned char* body = rgba + ((size_t)(kH - 1 - (int)(r.y + 5)) * kW + (size_t)(r.x + r.w - 5)) * 4;
    EXPECT_GT(body[0], 200);
    free(rgba);
  }
  EXPECT_EQ(calls, 1);  // asked once; the frame is kept from then on
  kit::SetFrameSource(nullptr, nullptr);
}

TEST_F(KitCompositor, APassWithACaptureDueKeepsItsFrame) {
  kit::SetFrameSource(nullptr, nullptr);
  kit::LoadDriveText("frame 2 capture shot\n", "test");
  for (int pass = 1; pass <= 2; pass++) {
    kit::DriveBeforePump(pass, kit::MainWindow());
    EXPECT_EQ(kit::DriveCaptureDue(), pass == 2);
    glViewport(0, 0, kW, kH);
    glClearColor(pass * 50 / 255.0f, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    kit::ComposeWindows(nullptr);
    kit::SwapMainWindow();
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  int cw = 0, ch = 0;
  unsigned char* rgba = kit::CaptureWindow(&cw, &ch);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba[0], 100);  // pass 2's frame, nothing over it
  free(rgba);
}

TEST_F(KitCompositor, StripsAreDrawnAboveTheView) {
  kit::Menu bar;
  bar.AddItem("File", nullptr, nullptr);
  kit::SetMainMenu(&bar);
  int w = 0, h = 0;
  SDL_GetWindowSize(kit::MainWindow(), &w, &h);
  ASSERT_EQ(h, kH + kit::MENU_STRIP_HEIGHT);
  // The window grew: the shot is read at the new size.
  glViewport(0, 0, w, h);
  glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  kit::ComposeWindows(nullptr);
  int cw = 0, ch = 0;
  unsigned char* rgba = kit::CaptureWindow(&cw, &ch);
  kit::SetMainMenu(nullptr);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(ch, kH + kit::MENU_STRIP_HEIGHT);
  EXPECT_GT(rgba[((size_t)2 * cw + (size_t)(cw - 3)) * 4], 200);                  // the strip, top rows
  EXPECT_EQ(rgba[((size_t)(ch - 3) * cw + 3) * 4], 64);                           // the view below
  free(rgba);
}

TEST_F(KitCompositor, GlStateIsPutBackAndRecordingDrawsNothing) {
  kit::DialogWindow w;
  w.content = {0, 0, 200, 100};
  kit::OrderFront(&w);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glViewport(1, 2, 3, 4);
  glActiveTexture(GL_TEXTURE3);
  while (glGetError() != GL_NO_ERROR) {
  }
  kit::ComposeWindows(nullptr);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLint v[4], active = 0, program = -1;
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[3], 4);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE3);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);

  setenv("VELMORA_GPU", "record", 1);
  int cw = 0, ch = 0;
  EXPECT_EQ(kit::CaptureWindow(&cw, &ch), nullptr);
  glViewport(0, 0, kW, kH);
  glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  kit::ComposeWindows(nullptr);  // the control tree stays, nothing is drawn
  unsigned char px[4];
  glReadPixels(100, 50, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 64);
  EXPECT_EQ(kit::WindowCount(), 1);
  unsetenv("VELMORA_GPU");
}

TEST_F(KitCompositor, BrowserRowsShowTheirIconNameAndSelection) {
  TreeNode root;
  SampleTree(&root);  // sub (blue icon), a.qel and b.qel (red icons), r00...
  kit::DialogWindow w;
  w.content = {20, 20, 360, 240};
  kit::Browser browser;
  browser.frame = {10, 10, 340, 200};
  browser.minColumnWidth = 170;
  browser.textColor = 0xD01010;
  ServeTree(&browser, &root);
  w.AddView(&browser);
  kit::OrderFront(&w);
  browser.ClickRow(0, 1);  // a.qel
  const std::vector<unsigned char> p = Shot();
  ASSERT_FALSE(p.empty());
  const kit::Rect r = kit::ControlRectInView(&w, &browser);
  const struct {
    int row, r, g, b;
  } icons[] = {{0, 0x20, 0x50, 0xE0}, {1, 0xE0, 0x20, 0x20}, {2, 0xE0, 0x20, 0x20}, {3, 0x80, 0x80, 0x80}};
  for (const auto& icon : icons) {
    SCOPED_TRACE(icon.row);
    const kit::Rect row = kit::BrowserRowRect(browser, r, 0, icon.row);
    // The icon at x + 4 and y + trunc(h / 2 - 8), 16 x 16: inside it, and not left of it.
    for (double dx : {1.0, 8.0, 15.0})
      for (double dy : {1.0, 8.0, 15.0}) EXPECT_TRUE(Near(At(p, row.x + 4 + dx, row.y + 2 + dy), icon.r, icon.g, icon.b, 2));
    EXPECT_FALSE(Near(At(p, row.x + 2, row.y + 10), icon.r, icon.g, icon.b, 30));
    // The name from x + 22, in the text colour.
    int ink = 0;
    for (int y = (int)row.y + 2; y < (int)(row.y + row.h - 2); y++)
      for (int x = (int)row.x + 22; x < (int)row.x + 60; x++) {
        const unsigned char* c = At(p, x, y);
        ink += c[0] > c[1] + 60 && c[0] > c[2] + 60;
      }
    EXPECT_GT(ink, 10);
    int before = 0;  // nothing of the name left of x + 22
    for (int y = (int)row.y + 2; y < (int)(row.y + row.h - 2); y++) {
      const unsigned char* c = At(p, row.x + 20.5, y);
      before += c[0] > c[1] + 60 && c[0] > c[2] + 60;
    }
    EXPECT_EQ(before, 0);
  }
  // The selected row is highlighted to its end; the one below is not.
  const kit::Rect chosen = kit::BrowserRowRect(browser, r, 0, 1);
  const unsigned char* lit = At(p, chosen.x + chosen.w - 30, chosen.y + 10);
  const unsigned char* plain = At(p, chosen.x + chosen.w - 30, chosen.y - 10);
  EXPECT_TRUE(Near(plain, 255, 255, 255, 2));
  EXPECT_FALSE(Near(lit, 255, 255, 255, 10));
}

TEST_F(KitCompositor, ARadioButtonShowsItsDotOnlyWhenOn) {
  kit::DialogWindow w;
  w.content = {40, 40, 300, 100};
  kit::RadioButton on, off;
  on.frame = {20, 60, 120, 20};
  off.frame = {20, 20, 120, 20};
  on.state = 1;
  w.AddView(&on);
  w.AddView(&off);
  kit::OrderFront(&w);
  const std::vector<unsigned char> p = Shot();
  ASSERT_FALSE(p.empty());
  const kit::Rect a = kit::ControlRectInView(&w, &on), b = kit::ControlRectInView(&w, &off);
  const unsigned char* dot = At(p, a.x + 7, a.y + a.h / 2);
  EXPECT_LT(dot[0], 120);  // the accent blue
  EXPECT_GT(dot[2], 180);
  EXPECT_TRUE(Near(At(p, b.x + 7, b.y + b.h / 2), 255, 255, 255, 2));  // an empty ring
  // Round: the ring's corner box is the window's, its edge the border's.
  EXPECT_TRUE(Near(At(p, a.x + 0.5, a.y + a.h / 2 + 6.5), 237, 237, 237, 3));
  EXPECT_LT(At(p, a.x + 0.5, a.y + a.h / 2)[0], 200);
}

TEST_F(KitCompositor, ProgressBarsFillTheirFractionOfTheTrack) {
  kit::DialogWindow w;
  w.content = {20, 20, 340, 140};
  kit::ProgressIndicator bars[3];
  const double fractions[3] = {0, 0.5, 1};
  for (int i = 0; i < 3; i++) {
    bars[i].frame = {20, 20 + 40.0 * i, 300, 12};
    bars[i].value = fractions[i] * 100;
    w.AddView(&bars[i]);
  }
  kit::OrderFront(&w);
  const std::vector<unsigned char> p = Shot();
  ASSERT_FALSE(p.empty());
  const unsigned char* full = At(p, kit::ControlRectInView(&w, &bars[2]).x + 150, kit::ControlRectInView(&w, &bars[2]).y + 6);
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(fractions[i]);
    const kit::Rect r = kit::ControlRectInView(&w, &bars[i]);
    int filled = 0;
    for (int x = (int)r.x; x < (int)(r.x + r.w); x++) filled += Near(At(p, x, r.y + r.h / 2), full[0], full[1], full[2], 2);
    EXPECT_NEAR(filled, r.w * fractions[i], 2);
  }
}

TEST_F(KitCompositor, ATextViewShowsItsLinesAndSelectionAndATableItsSelectedRows) {
  kit::DialogWindow w;
  w.content = {20, 20, 360, 240};
  kit::TextView text;
  text.frame = {10, 120, 200, 100};
  text.SetString("first line\n\nthird");
  text.anchor = 0;
  text.caret = 5;  // "first" selected
  kit::TableView table;
  table.frame = {220, 20, 120, 200};
  table.headerView = false;
  table.multipleSelection = true;
  table.rowCount = [](void*, const kit::TableView*) { return 6; };
  table.SelectRow(0);
  table.ExtendSelection(2, false);
  w.AddView(&text);
  w.AddView(&table);
  kit::OrderFront(&w);
  kit::MakeFirstResponder(&w, &text);
  const std::vector<unsigned char> p = Shot();
  ASSERT_FALSE(p.empty());
  const kit::Rect r = kit::ControlRectInView(&w, &text);
  const kit::Rect in = kit::TextViewTextRect(r);
  auto dark = [&](double top) {  // glyph pixels in the line whose top is at top
    int n = 0;
    for (int y = (int)(top - kit::TEXT_LINE_HEIGHT); y < (int)top; y++)
      for (int x = (int)in.x; x < (int)(in.x + 60); x++) n += At(p, x, y)[0] < 100;
    return n;
  };
  const double top = in.y + in.h;
  EXPECT_GT(dark(top), 10);
  EXPECT_EQ(dark(top - kit::TEXT_LINE_HEIGHT), 0);  // the empty line
  EXPECT_GT(dark(top - 2 * kit::TEXT_LINE_HEIGHT), 10);
  // The selection lies behind "first", not behind " line".
  const double selEnd = in.x + kit::TextWidthN("first", 5);
  EXPECT_FALSE(Near(At(p, in.x + 1, top - 2), 255, 255, 255, 10));
  EXPECT_TRUE(Near(At(p, selEnd + kit::TextWidth(" line") + 8, top - 2), 255, 255, 255, 2));

  const kit::Rect t = kit::ControlRectInView(&w, &table);
  for (int row = 0; row < 4; row++) {
    SCOPED_TRACE(row);
    const kit::Rect rr = kit::TableRowRect(table, t, row);
    const bool lit = row == 0 || row == 2;
    EXPECT_EQ(Near(At(p, rr.x + rr.w - 20, rr.y + rr.h / 2), 255, 255, 255, 2), !lit);
  }
}

}  // namespace
