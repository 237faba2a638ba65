// The editor program itself under a display (Xvfb in CI) drawing through the
// OpenGL device: a drive file captures pass 1 and pass 3 and closes the window
// at pass 5; the captures stay in <build>/artifacts/editor/.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>

#include "image/imagedata.h"
#include "image/png.h"
#include "tests/support/temp_dir.h"

namespace {

struct Capture {
  int pass = 0, windowW = 0, windowH = 0, viewW = 0, viewH = 0;
  std::string title, path;
};

// The program's line for a capture: "capture NAME pass P window WxH view WxH
// title T file PATH".
bool FindCapture(const std::string& log, const std::string& name, Capture* c) {
  const size_t at = log.find("capture " + name + " ");
  if (at == std::string::npos) return false;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  char title[256] = "", path[4096] = "";
  if (sscanf(line.c_str() + name.size() + 9, "pass %d window %dx%d view %dx%d title %255s file %4095s", &c->pass,
             &c->windowW, &c->windowH, &c->viewW, &c->viewH, title, path) != 7)
    return false;
  c->title = title;
  c->path = path;
  return true;
}

int Differing(const IMAGE_DATAS& image, int w, int h, int grey) {
  int n = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const unsigned char* p = image.data + ((size_t)y * image.width + x) * 4;
      n += abs(p[0] - grey) > 1 || abs(p[1] - grey) > 1 || abs(p[2] - grey) > 1;
    }
  return n;
}

}  // namespace

TEST(EditorProgram, EmptySceneShowsTheGroundGrid) {
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  char home[] = "/tmp/editor_runXXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  const std::string h = home;
  const std::string drive = h + "/test.drive", log = h + "/log.txt";
  FILE* f = fopen(drive.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(
      "frame 1 capture shell_pass1\nframe 3 capture shell_pass3\nframe 5 "
      "close\n",
      f);
  fclose(f);
  // A settings file asking for a 1000 x 750 window (its other lines take their defaults).
  const std::string data = h + "/data/RQT/Velmora";
  ASSERT_EQ(system(("mkdir -p '" + data + "' && chmod 700 '" + data + "'").c_str()), 0);
  f = fopen((data + "/3d_velmora.cfg").c_str(), "w");
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 22; i++) fputs("\n", f);
  fputs("size_window_x = [1000]\nsize_window_y = [750]\n", f);
  fclose(f);
  // use_tls=0: the leak check scans no thread-local storage. Scanning it walks the
  // GL driver's dynamic TLS records, which LeakSanitizer at times reads as garbage
  // and crashes on; unscanned, memory held only from there would count as lost.
  const std::string cmd = "env -u SDL_VIDEODRIVER HOME=" + h + " XDG_DATA_HOME=" + h +
                          "/data VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 VELMORA_EDITOR_DRIVE=" + drive +
                          " LSAN_OPTIONS=use_tls=0:suppressions=" + EDITOR_LSAN_SUPPRESSIONS + " " + EDITOR_PROGRAM + " >" + log +
                          " 2>&1";
  const int status = system(cmd.c_str());
  const std::string out = ReadText(log);
  struct stat st;
  const bool folder = stat((h + "/data/RQT/Velmora").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  const std::string settings = ReadText(data + "/3d_velmora.cfg");
  ASSERT_EQ(system(("rm -rf " + h).c_str()), 0);

  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_TRUE(folder);
  // The end saved the settings: 35 lines with the window's size.
  EXPECT_EQ(std::count(settings.begin(), settings.end(), '\n'), 35) << settings;
  EXPECT_NE(settings.find("\nsize_window_x = [1000]\nsize_window_y = [750]\n"), std::string::npos) << settings;
  Capture first, third;
  ASSERT_TRUE(FindCapture(out, "shell_pass1", &first)) << out;
  ASSERT_TRUE(FindCapture(out, "shell_pass3", &third)) << out;
  EXPECT_EQ(third.pass, 3);
  EXPECT_EQ(third.title, "Velmora");
  EXPECT_EQ(third.viewW, 1000);
  EXPECT_EQ(third.viewH, 750);
  EXPECT_NE(third.path.find("/artifacts/editor/shell_pass3.png"), std::string::npos) << third.path;
  printf("capture: %s\n", third.path.c_str());

  // The view (no strips without menus or toolbar items) of the empty scene: the
  // ground grid over the editor's clear colour (black), so a good part of the
  // view is not black.
  IMAGE_DATAS image = {};
  READ_PNG(third.path.c_str(), &image, 0);
  ASSERT_EQ(image.width, third.windowW);
  ASSERT_EQ(image.height, third.windowH);
  ASSERT_GE(image.height, 750);
  const int top = image.height - 750;  // the view lies below the strips
  IMAGE_DATAS view = image;
  view.data = image.data + (size_t)top * image.width * 4;
  EXPECT_GT(Differing(view, 1000, 750, 0), 1000 * 750 / 10);
  ImageFree(&image);
}

// ---- In-process under the display: the bridge's windows as drawn ----

#include <SDL2/SDL.h>
#include <string.h>

#include "editor/frame/framestep.h"
#include "editor/frame/startup.h"
#include "editor/dialogs/dialogs.h"
#include "editor/toolkit/dialogs.h"
#include "platform/duzod/bridge.h"
#include "platform/duzod/delegate.h"
#include "platform/duzod/input.h"
#include "platform/duzod/startup.h"
#include "platform/kit/screen.h"
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"

namespace {

const char kProbeUi[] =
    "delegate ShellProbeDelegate\n"
    "controller AppInfos infos\n"
    "window \"Information\" 0 0 440 160\n"
    "control field status 20 50 400 90 \"\" -\n"
    "controller AppProgress progress\n"
    "window \"Progress\" 0 0 420 110\n"
    "control label status 20 60 380 30 \"\" -\n"
    "control progress progressBar 20 25 380 20 \"\" -\n";

// The window as shown, top row first.
struct Picture {
  unsigned char* rgba = nullptr;
  int w = 0, h = 0;
  ~Picture() { free(rgba); }
  const unsigned char* At(int x, int y) const { return rgba + ((size_t)y * w + x) * 4; }
};

class ShellWindows : public ::testing::Test {
 protected:
  static bool up;
  static kit::InterfaceFile* file;
  static AppMacDelegate delegate;
  static void SetUpTestSuite() {
    if (!getenv("DISPLAY")) return;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("VELMORA_GPU");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    RegisterDialogControllers();
    kit::ControllerClass probe;
    probe.name = "ShellProbeDelegate";
    probe.create = []() -> void* { return new int(0); };
    probe.destroy = [](void* p) { delete (int*)p; };
    kit::RegisterControllerClass(probe);
    char error[256];
    file = kit::LoadInterfaceText(kProbeUi, (int)strlen(kProbeUi), error, sizeof error);
    if (!file) return;
    delegate.set_infos((AppInfos*)kit::InterfaceController(file, "infos"));
    delegate.set_progress((AppProgress*)kit::InterfaceController(file, "progress"));
    AppDelegate = &delegate;
    kit::SetSleepFunction([](int) {});
    VELMORA_FULL_ON_RETINA = 0;
    int w = 640, h = 480;
    up = OpenWindowC(0, 0, &w, &h, false);
    if (!up) return;
    WX = w;
    WY = h;
    GAMES_PROGRAMME_PRINCIPAL_INIT();
    up = MainFrame == 1;
    MainFrame = 0;
  }
  static void TearDownTestSuite() {
    AppDelegate = nullptr;
    kit::ForgetWindows();
    if (file) kit::FreeInterfaceFile(file);
    file = nullptr;
  }
  void SetUp() override {
    if (!up) GTEST_SKIP() << "no display or no OpenGL 3.3 core context (run under xvfb-run)";
    kit::ForgetWindows();
  }
  // One editor frame, kept with the windows over it.
  static void ShowFrame() {
    MainFrame = 1;
    GAMES_PROGRAMME_PRINCIPAL_PLAY();
    MainFrame = 0;
  }
  static void Capture(Picture* p) {
    ShowFrame();
    p->rgba = kit::CaptureWindow(&p->w, &p->h);
    ASSERT_NE(p->rgba, nullptr);
  }
  // A rectangle of the view (points, y from the bottom) as picture rows.
  static void Rows(const Picture& p, const kit::Rect& r, int* x0, int* y0, int* x1, int* y1) {
    double vw = 0, vh = 0;
    kit::ViewSize(&vw, &vh);
    const int top = p.h - (int)vh;  // the strips above the view
    *x0 = (int)r.x;
    *x1 = (int)(r.x + r.w);
    *y0 = top + (int)(vh - (r.y + r.h));
    *y1 = top + (int)(vh - r.y);
  }
};
bool ShellWindows::up = false;
kit::InterfaceFile* ShellWindows::file = nullptr;
AppMacDelegate ShellWindows::delegate;

int Luma(const unsigned char* p) { return (p[0] * 3 + p[1] * 6 + p[2]) / 10; }

}  // namespace

TEST_F(ShellWindows, InformationWindowShowsGlyphs) {
  InitInfosC("Hello there");
  kit::DialogWindow* w = kit::InterfaceWindow(file, "infos");
  Picture p;
  Capture(&p);
  int x0, y0, x1, y1;
  Rows(p, kit::ControlRectInView(w, kit::InterfaceControl(file, "infos", "status")), &x0, &y0, &x1, &y1);
  ASSERT_GT(x1 - x0, 100);
  const int field = Luma(p.At(x1 - 4, y1 - 4));
  int glyph = 0;
  for (int y = y0 + 2; y < y1 - 2; y++)
    for (int x = x0 + 2; x < x1 - 2; x++) glyph += abs(Luma(p.At(x, y)) - field) > 60;
  EXPECT_GT(glyph, 30);
}

TEST_F(ShellWindows, ProgressBarAtHalfFillsHalfItsTrack) {
  BridgeInitProgressBarC();
  BridgeSetProgressBarC("Half", 0.5f);
  kit::DialogWindow* w = kit::InterfaceWindow(file, "progress");
  Picture p;
  Capture(&p);
  int x0, y0, x1, y1;
  Rows(p, kit::ControlRectInView(w, kit::InterfaceControl(file, "progress", "progressBar")), &x0, &y0, &x1, &y1);
  const int y = (y0 + y1) / 2;
  const unsigned char* fill = p.At(x0 + 3, y);
  const unsigned char* track = p.At(x1 - 3, y);
  ASSERT_GT(abs(Luma(fill) - Luma(track)), 20);
  int edge = x0 + 3;
  while (edge < x1 && abs(Luma(p.At(edge, y)) - Luma(fill)) < 10) edge++;
  EXPECT_NEAR(edge, x0 + (x1 - x0) / 2, 2);
  BridgeCloseProgressBarC();
}

TEST_F(ShellWindows, TooltipAtThePointerAndGone) {
  InitInfosC("Kept");  // a window over the frames keeps them
  // The frame without the tip, to compare with.
  Picture before;
  Capture(&before);
  // Set after the frame: its events move the pointer to wherever the server's is.
  MyUI.PointerX = 20;
  MyUI.PointerY = 20;
  ToolTipC2("A tip");
  const kit::Rect r = kit::ToolTipRect();
  Picture shown;
  Capture(&shown);
  int x0, y0, x1, y1;
  Rows(shown, r, &x0, &y0, &x1, &y1);
  EXPECT_NEAR(x0, 20, 24);
  int changed = 0;
  for (int y = y0 + 1; y < y1 - 1; y++)
    for (int x = x0 + 1; x < x1 - 1; x++) changed += abs(Luma(shown.At(x, y)) - Luma(before.At(x, y))) > 20;
  EXPECT_GT(changed, (x1 - x0) * (y1 - y0) / 2);
  KillToolTipC();
  Picture gone;
  Capture(&gone);
  int left = 0;
  for (int y = y0 + 1; y < y1 - 1; y++)
    for (int x = x0 + 1; x < x1 - 1; x++) left += abs(Luma(gone.At(x, y)) - Luma(before.At(x, y))) > 20;
  EXPECT_EQ(left, 0);
}

namespace {
bwDialog* shownDialog = nullptr;
int buttonPixels = -1, sliderPixels = -1;
// Inside the dialog's modal loop: the window as shown, then the dialog ends.
void LookAtTheDialog(int) {
  if (!shownDialog || shownDialog->close_requested) return;
  kit::DialogWindow* w = kit::KeyWindow();
  unsigned char* rgba = nullptr;
  int pw = 0, ph = 0;
  if (w) rgba = kit::CaptureWindow(&pw, &ph);
  if (rgba) {
    double vw = 0, vh = 0;
    kit::ViewSize(&vw, &vh);
    buttonPixels = sliderPixels = 0;
    for (int i = 0; i < w->viewCount; i++) {
      const kit::Control* c = w->views[i];
      const kit::Rect r = kit::ControlRectInView(w, c);
      const int top = ph - (int)vh;
      int n = 0;
      for (int y = top + (int)(vh - r.y - r.h) + 1; y < top + (int)(vh - r.y) - 1; y++)
        for (int x = (int)r.x + 1; x < (int)(r.x + r.w) - 1; x++)
          n += abs(Luma(rgba + ((size_t)y * pw + x) * 4) - 64) > 20;
      if (c->kind == kit::KIND_BUTTON) buttonPixels = n;
      if (c->kind == kit::KIND_SLIDER) sliderPixels = n;
    }
    free(rgba);
  }
  shownDialog->close_requested = true;
}
}  // namespace

TEST_F(ShellWindows, ScriptDialogShowsItsButtonAndSlider) {
  bwDialog* d = new bwDialog("Script", 40, 40, 300, 160);
  DialogAddButton(d, 1, "Press", 20, 20, 100, 30);
  DialogAddSlider(d, 2, 5, 0, 10, 20, 80, 200, 24);
  shownDialog = d;
  InitInfosC("Kept");
  ShowFrame();
  kit::SetSleepFunction(LookAtTheDialog);
  CreateDialogC(d);
  kit::SetSleepFunction([](int) {});
  shownDialog = nullptr;
  EXPECT_GT(buttonPixels, 50);
  EXPECT_GT(sliderPixels, 20);
  delete d;
}
