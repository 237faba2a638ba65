// The compositor's pixels under Xvfb in an SDL window with an OpenGL 3.3 core
// context: an information window shows its text, a progress bar at 50 fills
// half its track, the tooltip bubble appears at the pointer, the strips are
// drawn; the frame under them stays; the GL state is put back; with the
// recording GPU nothing is drawn.
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "platform/kit/controls.h"
#include "platform/kit/drive.h"
#include "platform/kit/screen.h"
#include "platform/kit/window.h"

namespace {

constexpr int kW = 400, kH = 300;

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

}  // namespace
