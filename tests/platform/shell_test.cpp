// The editor's shell headless (SDL's dummy video driver, the recording GPU,
// HOME and XDG_DATA_HOME in a temporary folder): the launch in a child process,
// the user data folders, screen figures, timing, the pump, opened files; and
// the native window bridge over the kit: outlets, information and progress
// windows, tooltips, the cursor count, the clipboard, conversions, menus; and
// a script on the main thread stopped when the user closes the window.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clipboard_letters.h"
#include "editor/core/core.h"
#include "editor/dialogs/dialogs.h"
#include "editor/text/clipboard.h"
#include "editor/text/edit.h"
#include "editor/text/editshd.h"
#include "editor/text/variant.h"
#include "editor/toolkit/dialogs.h"
#include "editor/toolkit/panel.h"
#include "editor/toolkit/toolkit.h"
#include "fixture.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "foundation/workstop.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/bridge.h"
#include "platform/duzod/delegate.h"
#include "platform/duzod/input.h"
#include "platform/duzod/startup.h"
#include "platform/kit/app.h"
#include "platform/kit/keys.h"
#include "platform/kit/log.h"
#include "platform/kit/screen.h"
#include "platform/kit/services.h"
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"
#include "render/api.h"
#include "script/stop.h"

// SDL keeps a D-Bus connection open until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

namespace {

// The test's own home: HOME, XDG_DATA_HOME, and a program folder bin/ with the
// resources share/velmora beside it, made once for the whole run.
std::string base;
char startFolder[PATH_MAX];

void MakeTree(const std::string& path) {
  std::string p;
  std::stringstream s(path);
  std::string part;
  while (std::getline(s, part, '/')) {
    if (part.empty()) continue;
    p += "/" + part;
    mkdir(p.c_str(), 0700);
  }
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

int Mode(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 0777) : -1;
}

const char kUi[] =
    "controller AppInfos infos\n"
    "window \"Information\" 0 0 440 160\n"
    "control field status 20 50 400 90 \"\" -\n"
    "controller AppProgress progress\n"
    "window \"Progress\" 0 0 420 110\n"
    "control label status 20 60 380 30 \"\" -\n"
    "control progress progressBar 20 25 380 20 \"\" -\n"
    "controller AppUpdate up\n"
    "window \"Update\" 0 0 420 150\n"
    "control button ok 310 15 90 28 \"OK\" doOk:\n"
    "controller AppProgressLoad progressload\n"
    "window \"Loading\" 0 0 540 640\n"
    "control image Image 14 110 512 512 \"\" -\n"
    "control label status 20 60 500 30 \"\" -\n"
    "control progress progressBar 20 25 500 20 \"\" -\n";

int sleeps = 0;
void CountSleep(int) { sleeps++; }
double clockNow = 0;
double Clock() { return clockNow; }

class Shell : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "/tmp/velmora_shell_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    base = name;
    MakeTree(base + "/home");
    MakeTree(base + "/share/velmora/data/Fonts");
    WriteFile(base + "/share/velmora/data/Fonts/a.ttf", "font");
    MakeTree(base + "/bin");
    WriteFile(base + "/bin/editor", "");
    setenv("HOME", (base + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/home/data").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("VELMORA_GPU", "record", 1);
    unsetenv("GTK_THEME");
    kit::SetExecutablePathForTests((base + "/bin/editor").c_str());
    ASSERT_NE(getcwd(startFolder, sizeof startFolder), nullptr);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    InstallShellClipboard();  // as the editor's start-up does
  }
  static void TearDownTestSuite() {
    InstallClipboard(nullptr, nullptr);
    SDL_Quit();
    const std::string cmd = "rm -rf '" + base + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  void SetUp() override {
    kit::SetSleepFunction(CountSleep);
    kit::SetClockFunction(Clock);
    kit::ClearLog();
    sleeps = 0;
    MainFrame = 1;
    ANIM = 0;
    memset(MyUI.KeyState, 0, sizeof MyUI.KeyState);
  }
  void TearDown() override {
    kit::SetClockFunction(nullptr);
    kit::SetSleepFunction(nullptr);
    // The start-up moves into the user data folder.
    ASSERT_EQ(chdir(startFolder), 0);
  }
};

// The bridge's windows come from an interface file; the delegate is the test's.
class Bridge : public Shell {
 protected:
  kit::InterfaceFile* file = nullptr;
  AppMacDelegate delegate;
  void SetUp() override {
    Shell::SetUp();
    RegisterDialogControllers();
    kit::ControllerClass test;
    test.name = "ShellTestDelegate";
    test.create = []() -> void* { return new int(0); };
    test.destroy = [](void* p) { delete (int*)p; };
    kit::RegisterControllerClass(test);
    const std::string ui = std::string("delegate ShellTestDelegate\n") + kUi;
    char error[256] = "";
    file = kit::LoadInterfaceText(ui.c_str(), (int)ui.size(), error, sizeof error);
    ASSERT_NE(file, nullptr) << error;
    delegate.set_infos((AppInfos*)kit::InterfaceController(file, "infos"));
    delegate.set_progress((AppProgress*)kit::InterfaceController(file, "progress"));
    delegate.set_progressload((AppProgressLoad*)kit::InterfaceController(file, "progressload"));
    AppDelegate = &delegate;
    InitProgressBarCHook = BridgeInitProgressBarC;
    SetProgressBarCHook = BridgeSetProgressBarC;
    CloseProgressBarCHook = BridgeCloseProgressBarC;
  }
  void TearDown() override {
    InitProgressBarCHook = CloseProgressBarCHook = nullptr;
    SetProgressBarCHook = nullptr;
    AppDelegate = nullptr;
    kit::ForgetWindows();
    kit::FreeInterfaceFile(file);
    Shell::TearDown();
  }
  kit::TextField* Status(const char* outlet) {
    return static_cast<kit::TextField*>(kit::InterfaceControl(file, outlet, "status"));
  }
  kit::ProgressIndicator* Bar(const char* outlet) {
    return static_cast<kit::ProgressIndicator*>(kit::InterfaceControl(file, outlet, "progressBar"));
  }
};

// ---- The launch, in a child process ----

std::string steps;
void RecordStep(const char* s) { steps += std::string(s) + " "; }
int plays = 0;
void Init() {
  RecordStep("INIT");
  UnSplash();
}
int Play() {
  RecordStep("PLAY");
  return ++plays == 2 ? 1 : 0;
}
void Kill() { RecordStep("KILL"); }
void Save() { RecordStep("SAVE"); }
void Load() { RecordStep("LOAD"); }
void Copy(const char* from, const char* to, const char* name) { CopyDirectoryIfChanged(from, to, name); }
std::string expectedCommand;

// The child's end: what the launch left, on standard error, then out.
void LaunchEnds(int status) {
  const std::string data = std::string(getenv("XDG_DATA_HOME"));
  char cwd[PATH_MAX] = "";
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  fprintf(stderr, "steps: %s\n", steps.c_str());
  fprintf(stderr, "modes %o %o %o\n", Mode(data + "/RQT"), Mode(data + "/RQT/Velmora"),
          Mode(data + "/RQT/Velmora/temporary"));
  fprintf(stderr, "parentdir %s\n", parentdir == data + "/RQT/Velmora" ? "ok" : parentdir);
  fprintf(stderr, "cwd %s\n", cwd == data + "/RQT/Velmora" ? "ok" : cwd);
  fprintf(stderr, "saving %s\n", TEMPORARY_DIRECTORY_FOR_SAVING == data + "/" ? "ok" : TEMPORARY_DIRECTORY_FOR_SAVING);
  fprintf(stderr, "sleep pack %s\n",
          TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK == data + "/RQT/Velmora/temporary/" ? "ok" : "wrong");
  fprintf(stderr, "copied %s\n", ReadFile(data + "/RQT/Velmora/Fonts/a.ttf") == "font" ? "ok" : "no");
  fprintf(stderr, "view %dx%d title %s layout %d retina %d\n", WX, WY, kit::MainWindowTitle(), KEYBOARD_LAYOUT,
          VELMORA_FULL_ON_RETINA);
  fprintf(stderr, "command %d %s\n", command_act, command_str == expectedCommand ? "ok" : command_str);
  fprintf(stderr, "status %d\n", status);
  fflush(stderr);
  _exit(status);
}

int AzertyKey(int sc) {
  if (sc == SDL_SCANCODE_Q) return 'a';
  if (sc == SDL_SCANCODE_A) return 'q';
  if (sc == SDL_SCANCODE_W) return 'z';
  if (sc == SDL_SCANCODE_Z) return 'w';
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'a' + (sc - SDL_SCANCODE_A);
  return SDL_GetKeyFromScancode((SDL_Scancode)sc);
}

bool newVersion = false, waitingCheck = false;
int storedSize = 1000;
void LoadStored() {
  RecordStep("LOAD");
  SIZE_MAINWINDOW_X = SIZE_MAINWINDOW_Y = storedSize;
}

void RunLaunch(void (*init)(), void (*load)() = Load, int (*play)() = Play) {
  kit::SetExitFunction(LaunchEnds);
  ShellExitFunction = LaunchEnds;
  ShellStepHook = RecordStep;
  kit::SetKeymap(AzertyKey);
  shellHooks.init = init;
  shellHooks.play = play;
  shellHooks.kill = Kill;
  shellHooks.saveConfig = Save;
  shellHooks.loadConfig = load;
  shellHooks.copyDirectory = Copy;
  shellHooks.newVersion = [] {
    while (waitingCheck) usleep(100000);  // a server that never answers
    return newVersion;
  };
  WriteFile(base + "/share/velmora/Velmora.ui",
            std::string("delegate AppMacDelegate\n") + kUi);
  RegisterDialogControllers();
  MainFrame = 0;
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  expectedCommand = std::string(cwd) + "/scenes/a.qel";
  char program[] = "editor", scene[] = "scenes/a.qel";
  char* argv[] = {program, scene, nullptr};
  VelmoraMain(2, argv);
  LaunchEnds(99);  // the launch ends the process itself
}

TEST_F(Shell, LaunchRunsItsStepsInOrder) {
  const std::string data = base + "/home/data-launch";
  setenv("XDG_DATA_HOME", data.c_str(), 1);  // made by the launch
  EXPECT_EXIT(RunLaunch(Init), ::testing::ExitedWithCode(0),
              "steps: keyboard menus InitWindowC firstrun LoadLEVELEDITConfig "
              "LOAD update icons Poll "
              "ENVLoadTexture2 OpenWindowC setupGamepad AppInit INIT front "
              "AppPlay PLAY PLAY KILL terminate "
              "SAVE \n"
              "modes 700 700 700\nparentdir ok\ncwd ok\nsaving ok\nsleep pack "
              "ok\ncopied ok\n"
              "view 1000x750 title Velmora layout 2 retina 0\ncommand 41 "
              "ok\nstatus 0\n");
  setenv("XDG_DATA_HOME", (base + "/home/data").c_str(), 1);
}

// A launch is a run of its own: a kill step that ran before it (an earlier
// run's end in the same process) does not stand for its own.
TEST_F(Shell, ALaunchAfterAnEarlierKillRunsItsOwnKillStep) {
  const std::string data = base + "/home/data-launch";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  EXPECT_EXIT(
      {
        AppKill();  // in the child: this process's later cases keep their own runs
        RunLaunch(Init);
      },
      ::testing::ExitedWithCode(0), "AppPlay PLAY PLAY KILL terminate SAVE \n");
  setenv("XDG_DATA_HOME", (base + "/home/data").c_str(), 1);
}

// The stored window size on SDL's dummy screen (1024 x 768): -1 (a new
// settings file) takes 92 % x 85 % of the screen, even; other sizes stay
// between 320 x 240 and the screen.
TEST_F(Shell, LaunchWindowSizeFromTheSettings) {
  const struct {
    int stored;
    const char* view;
  } cases[] = {{-1, "view 942x652 "}, {0, "view 320x240 "}, {5001, "view 1024x768 "}, {641, "view 640x640 "}};
  for (const auto& c : cases) {
    storedSize = c.stored;
    EXPECT_EXIT(RunLaunch(Init, LoadStored), ::testing::ExitedWithCode(0), c.view) << c.stored;
  }
}

// A newer version: the launch goes on while the check runs; the notice comes
// up in the main loop and stays until answered; closing it counts as OK and
// the settings are saved.
int PlayUntilNoticeClosed() {
  static int passes = 0, closedAt = -1;
  ++passes;
  if (closedAt >= 0) return 1;
  kit::DialogWindow* w = kit::InterfaceWindow(kit::MainInterfaceFile(), "up");
  if (w && w->visible) {
    RecordStep("CLOSED");
    kit::CloseWindow(w);
    closedAt = passes;
    return 0;
  }
  usleep(1000);
  return passes > 20000 ? 1 : 0;
}

TEST_F(Shell, LaunchUpdateNoticeComesUpInTheLoopAndClosedCountsAsOk) {
  newVersion = true;
  EXPECT_EXIT(
      RunLaunch(Init, Load, PlayUntilNoticeClosed),
      ::testing::ExitedWithCode(0), "LOAD update icons Poll .*AppPlay CLOSED SAVE KILL terminate SAVE");
  newVersion = false;
}

// A server that never answers holds neither the start-up nor the frames.
TEST_F(Shell, LaunchGoesOnWhileTheUpdateCheckWaits) {
  EXPECT_EXIT(
      {
        waitingCheck = true;
        RunLaunch(Init);
      },
      ::testing::ExitedWithCode(0), "LOAD update icons Poll .*AppPlay PLAY PLAY KILL terminate SAVE");
}

// The editor's set-up fails: no splash goes, the program ends with status 1.
TEST_F(Shell, EarlyStopOfTheEditorEndsWithStatusOne) {
  EXPECT_EXIT(RunLaunch([] { RecordStep("INIT"); }), ::testing::ExitedWithCode(1), "stopped early");
}

// A screen wider or taller than 3072 points marks the 4K layout.
kit::ScreenInfo FakeScreen(double w, double h) {
  kit::ScreenInfo s;
  s.present = true;
  s.frame.w = s.deviceWidth = w;
  s.frame.h = s.deviceHeight = h;
  return s;
}
void OpenOn(kit::ScreenInfoFunction screen) {
  kit::SetScreenInfoFunction(screen);
  int w = -1, h = -1;
  SCREEN_QEL_4K = 0;
  const bool open = OpenWindowC(0, 0, &w, &h, false);
  fprintf(stderr, "open %d 4k %d view %dx%d\n", open, SCREEN_QEL_4K, w, h);
  fflush(stderr);
  _exit(0);
}

TEST_F(Shell, FourKScreens) {
  EXPECT_EXIT(OpenOn([] { return FakeScreen(3840, 2160); }), ::testing::ExitedWithCode(0),
              "open 1 4k 1 view 3532x1836");
  EXPECT_EXIT(OpenOn([] { return FakeScreen(3072, 1920); }), ::testing::ExitedWithCode(0),
              "open 1 4k 0 view 2826x1632");
}

// Full resolution on a screen of backing scale 2: the stored pixel size opens
// a window of half as many points, the view reports its pixels, retina is the
// real scale; off, one pixel a point.
void OpenAtScale(int on) {
  ShellBackingScaleFunction = [] { return 2.0; };
  kit::SetScreenInfoFunction([] { return FakeScreen(2560, 1600); });
  VELMORA_FULL_ON_RETINA = on;
  int w = 2000, h = 1500;
  const bool open = OpenWindowC(0, 0, &w, &h, false);
  int gw = 0, gh = 0;
  GetWindowSizeC(&gw, &gh);
  fprintf(stderr, "open %d view %dx%d size %dx%d retina %g value %d\n", open, w, h, gw, gh, retina, ValueRetina);
  fflush(stderr);
  _exit(0);
}

TEST_F(Shell, FullResolutionTakesTheRealScale) {
  EXPECT_EXIT(OpenAtScale(1), ::testing::ExitedWithCode(0), "open 1 view 2000x1500 size 2000x1500 retina 2 value 2");
  EXPECT_EXIT(OpenAtScale(0), ::testing::ExitedWithCode(0), "open 1 view 2000x1500 size 2000x1500 retina 1 value 1");
}

// ---- Folders ----

TEST_F(Shell, UserDataFolderMadeOrTheStartRefused) {
  const std::string file = base + "/home/plainfile";
  WriteFile(file, "x");
  const struct {
    std::string data;
    bool ok;
  } cases[] = {
      {base + "/home/deep/er/share", true},  // made when missing
      {file, false},                         // a file where the folder should be
      {file + "/share", false},              // a folder that cannot be made
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    setenv("XDG_DATA_HOME", c.data.c_str(), 1);
    EXPECT_EQ(InitWindowC(), c.ok);
    if (c.ok) {
      EXPECT_EQ(Mode(c.data + "/RQT/Velmora/temporary"), 0700);
      EXPECT_EQ(std::string(ExecutablePath), c.data + "/RQT/Velmora");
      EXPECT_EQ(std::string(NameOfBackGroundImage),
                base + "/share/velmora/Gfx/background.jp2");
    }
  }
  setenv("XDG_DATA_HOME", (base + "/home/data").c_str(), 1);
}

// The swap folder is a real private folder: a link in its place is refused.
TEST_F(Shell, TemporaryFolderMustNotBeALink) {
  const std::string data = base + "/home/linked";
  MakeTree(data + "/RQT/Velmora");
  MakeTree(base + "/home/elsewhere");
  ASSERT_EQ(symlink((base + "/home/elsewhere").c_str(), (data + "/RQT/Velmora/temporary").c_str()), 0);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  EXPECT_FALSE(InitWindowC());
  setenv("XDG_DATA_HOME", (base + "/home/data").c_str(), 1);
}

TEST_F(Shell, CopyDirectoryIfChangedCopiesChangedFilesOnly) {
  const std::string from = base + "/copyfrom", to = base + "/copyto";
  MakeTree(from + "/Banks/sub");
  MakeTree(to);
  WriteFile(from + "/Banks/a.txt", "one");
  WriteFile(from + "/Banks/sub/b.txt", "two");
  ASSERT_EQ(symlink("/etc/passwd", (from + "/Banks/link").c_str()), 0);
  EXPECT_EQ(CopyDirectoryIfChanged((from + "/").c_str(), (to + "/").c_str(), "Banks"), 2);
  EXPECT_EQ(ReadFile(to + "/Banks/sub/b.txt"), "two");
  struct stat st;
  EXPECT_NE(lstat((to + "/Banks/link").c_str(), &st), 0);  // links are left out
  EXPECT_EQ(Mode(to + "/Banks"), 0700);
  // Unchanged: nothing written; a file of another size: written again; a file
  // the user added stays.
  EXPECT_EQ(CopyDirectoryIfChanged(from.c_str(), to.c_str(), "Banks"), 0);
  WriteFile(from + "/Banks/a.txt", "longer");
  WriteFile(to + "/Banks/mine.txt", "user");
  EXPECT_EQ(CopyDirectoryIfChanged(from.c_str(), to.c_str(), "Banks"), 1);
  EXPECT_EQ(ReadFile(to + "/Banks/a.txt"), "longer");
  EXPECT_EQ(ReadFile(to + "/Banks/mine.txt"), "user");
  // Relative or overlong paths and names with a separator are refused.
  const std::string longName(5000, 'a');
  EXPECT_EQ(CopyDirectoryIfChanged("rel/", to.c_str(), "Banks"), -1);
  EXPECT_EQ(CopyDirectoryIfChanged(from.c_str(), to.c_str(), longName.c_str()), -1);
  EXPECT_EQ(CopyDirectoryIfChanged(from.c_str(), to.c_str(), "../x"), -1);
}

// ---- Screens, splash, timing, pump ----

TEST_F(Shell, SplashOrigin) {
  int x = 0, y = 0;
  SplashOrigin(true, 1440, 900, &x, &y);
  EXPECT_EQ(x, 528);
  EXPECT_EQ(y, 258);
  SplashOrigin(false, 0, 0, &x, &y);
  EXPECT_EQ(x, -192);
  EXPECT_EQ(y, -192);
}

// Against tests/fixtures/shell/make_screen_metrics.py.
TEST_F(Shell, ScreenMetricsFromTheScript) {
  std::ifstream f(FixturePath("shell/screen_metrics.txt"));
  ASSERT_TRUE(f.good());
  std::string line;
  int rows = 0;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    double sw, sh, dw, dh, mw, mh, iw, ih, in, scale;
    s >> sw >> sh >> dw >> dh >> mw >> mh >> iw >> ih >> in >> scale;
    SCOPED_TRACE(line);
    ScreenMetrics(sw, sh, dw, dh, mw, mh);
    EXPECT_NEAR(Inches_w, iw, 1e-5 * iw);
    EXPECT_NEAR(Inches_h, ih, 1e-5 * ih);
    EXPECT_NEAR(Inches, in, 1e-5 * in + 1e-9);
    EXPECT_NEAR(DesktopScale, scale, 1e-6 * scale + 1e-9);
    EXPECT_TRUE(std::isfinite(Inches));
    rows++;
  }
  EXPECT_EQ(rows, 5);
}

TEST_F(Shell, TimeGetSmoothsSixtieths) {
  old_dt = 1.0f;
  clockNow = 100.0;
  TimeInit();
  clockNow += 1.0 / 60;
  EXPECT_NEAR(TimeGet(), 1.0f, 1e-6);
  clockNow += 2.0 / 60;
  EXPECT_NEAR(TimeGet(), 1.8f, 1e-6);
}

TEST_F(Shell, PollSleepsOnlyWithoutFramesOrAnimation) {
  const struct {
    unsigned char frame;
    int anim, sleeps;
  } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  for (const auto& c : cases) {
    MainFrame = c.frame;
    ANIM = c.anim;
    sleeps = 0;
    Poll();
    EXPECT_EQ(sleeps, c.sleeps) << (int)c.frame << " " << c.anim;
  }
}

TEST_F(Shell, OpenFilePutsThePathInTheCommand) {
  command_act = -1;
  EXPECT_TRUE(applicationOpenFile("/scenes/one.qel"));
  EXPECT_STREQ(command_str, "/scenes/one.qel");
  EXPECT_EQ(command_act, 41);
  // Too long for the command: refused, the earlier one kept.
  const std::string longPath = "/" + std::string(1023, 'a');
  command_act = -1;
  EXPECT_FALSE(applicationOpenFile(longPath.c_str()));
  EXPECT_EQ(command_act, -1);
  EXPECT_STREQ(command_str, "/scenes/one.qel");
  EXPECT_TRUE(applicationOpenFile(longPath.substr(0, 1023).c_str()));
}

TEST_F(Shell, WindowNameKeepsTheTitleForNull) {
  snprintf(ns_window_name, sizeof ns_window_name, "Velmora");
  WindowNameC(nullptr);
  WindowNameC("(null)");
  EXPECT_STREQ(ns_window_name, "Velmora");
}

// The loop: a changed full-resolution setting applies at the end of the same
// pass, the clipboard is written once a pass, a frame returning 1 ends the
// loop and the kill step runs once, however the program then ends.
int loopPasses = 0, loopKills = 0, valueRetinaSeen = 0;
int LoopPlay() {
  if (++loopPasses == 1) {
    VELMORA_FULL_ON_RETINA = 1;
    SetClipBoard("from the frame");
    return 0;
  }
  valueRetinaSeen = ValueRetina;
  return 1;
}

TEST_F(Shell, MainLoopPasses) {
  shellHooks.play = LoopPlay;
  shellHooks.kill = [] { loopKills++; };
  VELMORA_FULL_ON_RETINA = oldVELMORA_FULL_ON_RETINA = 0;
  ValueRetina = 1;
  windowframe_r = 61.0f / 255.0f;
  MainFrame = 1;
  AppPlay();
  EXPECT_EQ(loopPasses, 2);
  EXPECT_EQ(valueRetinaSeen, 2);
  EXPECT_EQ(oldVELMORA_FULL_ON_RETINA, 1);
  EXPECT_FLOAT_EQ(windowframe_r, 64.0f / 255.0f);
  EXPECT_EQ(textforclipboard, nullptr);
  char* c = GetClipBoard();
  EXPECT_STREQ(c, "from the frame");
  free(c);
  applicationWillTerminate();
  EXPECT_EQ(loopKills, 1);
  shellHooks = ShellHooks();
  VELMORA_FULL_ON_RETINA = oldVELMORA_FULL_ON_RETINA = 0;
  SwitchRetinaC(false);
  // The end asked the scripts and the work to stop: not the later cases'.
  ShellQuitRequested = 0;
  ScriptClearStop();
}

// A script dialog shown as a window: nested levels counted, the dialog frame
// flag only while it is built, and a dialog the script freed goes once its
// loop has ended.
TEST_F(Shell, ScriptDialogFreedByItsScript) {
  bwDialog* d = new bwDialog("Freed", 10, 10, 200, 120);
  windowing_dialogs[5] = d;
  d->native_slot = 5;
  d->close_requested = true;  // freed from its own button handler
  killDialogVar = d;
  offsetid = 0;
  snprintf(current_path, sizeof current_path, "/models");
  CreateDialogC(d);
  EXPECT_EQ(windowing_dialogs[5], nullptr);
  EXPECT_EQ(killDialogVar, nullptr);
  EXPECT_EQ(offsetid, 0);
  EXPECT_EQ(dialogframe, 0);
  EXPECT_STREQ(urlstart, "/models");
  EXPECT_EQ(kit::WindowCount(), 0);
}

// A quit asked while a script dialog's window is open ends its wait: the
// dialog closes as the script's freeDialog would, its events with it.
TEST_F(Shell, AQuitEndsAScriptDialogsWait) {
  bwDialog* d = new bwDialog("Open", 10, 10, 200, 120);
  windowing_dialogs[6] = d;
  d->native_slot = 6;
  killDialogVar = nullptr;
  offsetid = 0;
  nevents = 0;
  ASSERT_EQ(EventAppend(events, &nevents, 6, 5, nullptr), 0);
  ASSERT_EQ(EventAppend(events, &nevents, 2, 5, nullptr), 1);
  ShellQuitRequested = 1;
  CreateDialogC(d);
  EXPECT_EQ(windowing_dialogs[6], nullptr);
  EXPECT_EQ(killDialogVar, nullptr);
  ASSERT_EQ(nevents, 1);
  EXPECT_EQ(events[0].slot, 2);
  EXPECT_EQ(kit::WindowCount(), 0);
  EXPECT_EQ(offsetid, 0);
  ShellQuitRequested = 0;
  nevents = 0;
}

// ---- The bridge ----

TEST_F(Shell, DelegateHasItsEightyOutletsInOrder) {
  AppMacDelegate d;
  const char* const some[][2] = {{"0", "newqel"},        {"5", "progress"}, {"7", "infos"}, {"8", "bar"},
                                 {"65", "progressload"}, {"69", "up"},      {"79", "procs"}};
  for (const auto& s : some) EXPECT_STREQ(AppMacDelegate::OutletName(atoi(s[0])), s[1]);
  EXPECT_EQ(AppMacDelegate::OutletName(80), nullptr);
  int marker[APP_DELEGATE_OUTLET_COUNT];
  for (int i = 0; i < APP_DELEGATE_OUTLET_COUNT; i++) {
    const char* name = AppMacDelegate::OutletName(i);
    ASSERT_NE(name, nullptr);
    for (int j = 0; j < i; j++) ASSERT_STRNE(name, AppMacDelegate::OutletName(j));
    EXPECT_TRUE(d.SetOutlet(name, &marker[i]));
  }
  for (int i = 0; i < APP_DELEGATE_OUTLET_COUNT; i++) EXPECT_EQ(d.Outlet(i), &marker[i]);
  EXPECT_EQ((void*)d.loadqel(), &marker[1]);
  EXPECT_EQ((void*)d.procs(), &marker[79]);
  EXPECT_FALSE(d.SetOutlet("nosuch", &marker[0]));
}

// Every bridge call on a missing controller does nothing.
TEST_F(Shell, BridgeWithoutControllersDoesNothing) {
  AppMacDelegate empty;
  AppDelegate = &empty;
  InitInfosC("nobody");
  BridgeInitProgressBarC();
  BridgeSetProgressBarC("x", 0.5f);
  BridgeCloseProgressBarC();
  InitProgressBarLoadC("/none.qel");
  SetProgressBarFastC("x", 0.2f);
  BridgeCloseProgressBarC();
  UpdateToolbarC();
  AppDelegate = nullptr;
  EXPECT_EQ(single, 1);
}

TEST_F(Bridge, InformationWindowShowsItsText) {
  InitInfosC("Hello there");
  kit::DialogWindow* w = kit::InterfaceWindow(file, "infos");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(w->level, kit::WINDOW_LEVEL_FLOATING);
  EXPECT_STREQ(Status("infos")->value, "Hello there");
  EXPECT_STREQ(kit::LastLogLine("infos"), "infos Hello there");
}

TEST_F(Bridge, ProgressWindows) {
  // The general window: the bar at 50, the status the engine-level text.
  SetNameProgressBar("Saving");
  InitProgressBar();
  EXPECT_EQ(single, 0);
  SetNameProgressBar("Saving");
  SetValueProgressBar(0.5f);
  EXPECT_EQ(Bar("progress")->value, 50);
  EXPECT_EQ(Bar("progress")->maxValue, 100);
  EXPECT_STREQ(Status("progress")->value, "Saving");
  EXPECT_FLOAT_EQ(pg_act, 0.5f);
  EndProgressBar();
  EXPECT_EQ(single, 1);
  EXPECT_TRUE(kit::InterfaceWindow(file, "progress")->closed);

  // The loading window: a one-character text keeps the status; the fast
  // update at 1.0 takes the full path (its pumps sleep twice).
  InitProgressBarQEL("/no/scene.qel");
  EXPECT_STREQ(qelfname, "/no/scene.qel");
  BridgeSetProgressBarC("Textures", 0.3f);
  BridgeSetProgressBarC("x", 0.4f);
  EXPECT_STREQ(Status("progressload")->value, "Textures");
  EXPECT_EQ(Bar("progressload")->value, 40);
  sleeps = 0;
  SetValueProgressBarFast(0.5f);
  EXPECT_EQ(sleeps, 0);
  SetValueProgressBarFast(1.0f);
  EXPECT_EQ(sleeps, 2);
  EXPECT_EQ(Bar("progressload")->value, 100);
  EndProgressBar();
  EXPECT_EQ(Bar("progressload")->value, 100);
  EXPECT_TRUE(kit::InterfaceWindow(file, "progressload")->closed);
}

TEST_F(Bridge, ToolTipsAndTheirEnd) {
  MyUI.KeyState['A'] = 1;
  TOOLTIP = 0;
  ToolTipC("held");
  EXPECT_EQ(TOOLTIP, 0);
  EXPECT_FALSE(kit::ToolTipShown());
  ToolTipC2("shown anyway");
  EXPECT_EQ(TOOLTIP, 1);
  EXPECT_TRUE(kit::ToolTipShown());
  EXPECT_STREQ(kit::ToolTipText(), "shown anyway");
  MyUI.KeyState['A'] = 0;
  ToolTipC("free");
  EXPECT_STREQ(kit::ToolTipText(), "free");
  // The bubble goes and no click is posted.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  KillToolTipC();
  EXPECT_EQ(TOOLTIP, 0);
  EXPECT_FALSE(kit::ToolTipShown());
  kit::Event e;
  EXPECT_FALSE(kit::NextEvent(&e));
}

TEST_F(Shell, MouseCursorCounts) {
  const int before = kit::CursorHideCount();
  SetMouseCursor(0);
  SetMouseCursor(0);
  EXPECT_EQ(kit::CursorHideCount(), before + 2);
  SetMouseCursor(1);
  EXPECT_EQ(kit::CursorHideCount(), before + 1);
  SetMouseCursor(1);
  EXPECT_EQ(kit::CursorHideCount(), before);
}

TEST_F(Shell, Conversions) {
  const struct {
    const char* in;
    const char* out;
    int length;
  } lines[] = {{"abc\r\ndef", "abc", 3}, {"one\ntwo", "one", 3}, {"plain", "plain", 5}, {"\n", "", 0}};
  for (const auto& c : lines) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%s", c.in);
    EXPECT_EQ(str_c(buffer), c.length);
    EXPECT_STREQ(buffer, c.out);
  }
  EXPECT_STREQ(rework("scene.qel"), "QEL");
  EXPECT_STREQ(rework("a.b.Tx"), "B.TX");
  EXPECT_STREQ(rework("none"), "");
  const std::string longText(3000, 'x');
  EXPECT_EQ(strlen(str_nsstring(longText.c_str())), 1023u);
  EXPECT_EQ(strlen(str_nsstring2(longText.c_str())), 3000u);
  // A character is not cut in two: é at bytes 1022-1023 goes whole.
  const std::string accented = std::string(1022, 'y') + "\xC3\xA9";
  EXPECT_EQ(strlen(str_nsstring(accented.c_str())), 1022u);
}

TEST_F(Shell, ClipboardWaitsForTheLoopAndReadsLatin1) {
  SetClipBoard("first");
  SetClipBoard("second");
  UpdateClipBoard();
  EXPECT_EQ(textforclipboard, nullptr);
  char* c = GetClipBoard();
  EXPECT_STREQ(c, "second");
  free(c);
  // é is one byte; a code point above 255 (U+0141) is dropped, not cut.
  const struct {
    const char* utf8;
    const char* latin1;
  } cases[] = {{"\xC3\xA9", "\xE9"}, {"A\xC5\x81Z", "AZ"}, {"", ""}};
  for (const auto& k : cases) {
    SDL_SetClipboardText(k.utf8);
    char* t = GetClipBoard();
    EXPECT_STREQ(t, k.latin1);
    free(t);
  }
}

// The system clipboard's accented letters reach the script and shader editors
// unchanged, and their copy puts them back there as the same UTF-8.
TEST_F(Shell, AccentedLettersRoundTripThroughBothEditors) {
  SetEditVariant(EDIT_VARIANT_EDITOR);
  std::unique_ptr<Edit> script(new Edit);
  std::unique_ptr<EditShd> shader(new EditShd);
  {
    SCOPED_TRACE("script editor");
    ExpectLettersRoundTrip(script.get(), [] { UpdateClipBoard(); });
  }
  {
    SCOPED_TRACE("shader editor");
    ExpectLettersRoundTrip(shader.get(), [] { UpdateClipBoard(); });
  }
}

TEST_F(Shell, MainMenuTablesTakeAtMostThirtyTwoElements) {
  std::vector<std::string> names;
  std::vector<char*> pointers;
  for (int i = 0; i < 40; i++) names.push_back("element" + std::to_string(i));
  for (auto& n : names) pointers.push_back(&n[0]);
  array_elements = pointers.data();
  n_array_elements = 40;
  snprintf(recent_file_1, sizeof recent_file_1, "/a.qel");
  snprintf(recent_file_10, sizeof recent_file_10, "/j.qel");
  nModulesApp = 2;
  snprintf(ModulesApp[1].title, sizeof ModulesApp[1].title, "Terrain");
  int menus = 0;
  static int* counter;
  counter = &menus;
  SetScriptMainMenuHook = [] { ++*counter; };
  UpdateMainMenuC();
  EXPECT_EQ(nNSSTRINGS, 32);
  EXPECT_STREQ(NSSTRINGS[31], "element31");
  EXPECT_STREQ(RECENTFILES[0], "/a.qel");
  EXPECT_STREQ(RECENTFILES[9], "/j.qel");
  EXPECT_STREQ(MODULEFILES[1], "Terrain");
  EXPECT_EQ(menus, 1);
  n_array_elements = 3;
  UpdateMainMenuC();
  EXPECT_EQ(nNSSTRINGS, 3);
  EXPECT_STREQ(NSSTRINGS[3], "");
  SetScriptMainMenuHook = nullptr;
  array_elements = nullptr;
  n_array_elements = 0;
  nModulesApp = 0;
}

TEST_F(Shell, SetWritesOnlyWhileLogging) {
  testing::internal::CaptureStdout();
  LOGING = 0;
  SET("hidden");
  LOGING = 1;
  SET("shown");
  LOGING = 0;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown\n");
}

// Command+C in a field of a shown window copies through the application's
// sendEvent; Command+Shift+C is not taken as the copy.
TEST_F(Bridge, CommandCCopiesFromTheFocusedField) {
  InitInfosC("copy me");
  kit::DialogWindow* w = kit::InterfaceWindow(file, "infos");
  kit::TextField* field = Status("infos");
  kit::MakeFirstResponder(w, field);
  field->SelectAll();
  SDL_SetClipboardText("before");
  kit::Event e;
  e.type = kit::EVENT_KEY_DOWN;
  e.keyCode = 8;
  e.modifierFlags = kit::MOD_COMMAND | kit::MOD_SHIFT;
  e.characters[0] = 'C';
  e.charactersIgnoringModifiers[0] = 'c';
  e.characterCount = e.ignoringCount = 1;
  OwnApplication::sendEvent(e);
  char* c = GetClipBoard();
  EXPECT_STREQ(c, "before");
  free(c);
  e.modifierFlags = kit::MOD_COMMAND;
  e.characters[0] = 'c';
  OwnApplication::sendEvent(e);
  c = GetClipBoard();
  EXPECT_STREQ(c, "copy me");
  free(c);
}

// The program's interface file: the delegate's five controllers with their
// windows and the controls the bridge reaches.
TEST_F(Bridge, ProgramInterfaceFileConnectsItsControllers) {
  std::string text = ReadFile(VELMORA_UI);
  const size_t at = text.find("delegate AppMacDelegate");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, strlen("delegate AppMacDelegate"), "delegate ShellTestDelegate");
  char error[256] = "";
  kit::InterfaceFile* ui = kit::LoadInterfaceText(text.c_str(), (int)text.size(), error, sizeof error);
  ASSERT_NE(ui, nullptr) << error;
  EXPECT_STREQ(kit::InterfaceWarnings(ui), "");
  for (const char* outlet : {"up", "infos", "progress", "progressload", "bar"})
    EXPECT_NE(kit::InterfaceController(ui, outlet), nullptr) << outlet;
  const char* const controls[][2] = {{"infos", "status"},
                                     {"progress", "status"},
                                     {"progress", "progressBar"},
                                     {"progressload", "status"},
                                     {"progressload", "progressBar"},
                                     {"progressload", "Image"},
                                     {"up", "disable"}};
  for (const auto& c : controls) EXPECT_NE(kit::InterfaceControl(ui, c[0], c[1]), nullptr) << c[0] << " " << c[1];
  AppUpdate* update = (AppUpdate*)kit::InterfaceController(ui, "up");
  ASSERT_NE(update, nullptr);
  EXPECT_NE(update->window, nullptr);
  EXPECT_NE(update->disable, nullptr);
  kit::FreeInterfaceFile(ui);
}

// The loading window shows the scene's thumbnail blurred into 512 x 512; a
// scene without one (or no scene) shows the flat grey placeholder blurred.
TEST_F(Bridge, LoadingWindowShowsThePreview) {
  kit::ImageView* preview = static_cast<kit::ImageView*>(kit::InterfaceControl(file, "progressload", "Image"));
  ASSERT_NE(preview, nullptr);
  auto near = [](const unsigned char* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 1 && std::abs(p[1] - g) <= 1 && std::abs(p[2] - b) <= 1 && p[3] == 255;
  };
  InitProgressBarLoadC("/no/such/scene.qel");
  ASSERT_NE(preview->pixels, nullptr);
  EXPECT_EQ(preview->width, 512);
  EXPECT_EQ(preview->height, 512);
  EXPECT_TRUE(near(preview->pixels + (256 * 512 + 256) * 4, 64, 64, 64));
  BridgeCloseProgressBarC();
  // tests/fixtures/shell/make_preview_scene.py: 40 x 30, red left, blue right.
  InitProgressBarLoadC(FixturePath("shell/preview.qel").c_str());
  ASSERT_NE(preview->pixels, nullptr);
  EXPECT_EQ(preview->width, 512);
  EXPECT_EQ(preview->height, 512);
  EXPECT_TRUE(near(preview->pixels + (256 * 512 + 64) * 4, 200, 30, 30));
  EXPECT_TRUE(near(preview->pixels + (256 * 512 + 448) * 4, 30, 30, 200));
  EXPECT_EQ(preview->imageScaling, 1);
  BridgeCloseProgressBarC();
}

// A program that is not there opens the information window naming it.
TEST_F(Bridge, MissingProgramIsNamed) {
  RunAppC("velmora-no-such-program");
  EXPECT_NE(strstr(Status("infos")->value, "velmora-no-such-program"), nullptr);
  snprintf(parentdir, sizeof parentdir, "%s", base.c_str());
  ExecuteSHADERSC("/tmp/x.shd");
  EXPECT_NE(strstr(Status("infos")->value, "Ruvodur.app"), nullptr);
}

// A script that never ends on the main thread, as a panel's OPEN() at the
// start-up: the shell's poll sees the user close the window (SDL's quit, sent
// here from a second thread), the script stops, and the quit stays queued for
// the loop, whose next events end the program.
int exitStatus = -1;
TEST_F(Shell, ClosingTheWindowStopsAScriptOnTheMainThread) {
  snprintf(resourcedir, sizeof resourcedir, "%s", FixturePath("panels/looping").c_str());
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ShellWatchScripts();
  std::thread user([] {
    usleep(100000);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadPanel("loop.panel"), 1);
  const std::string log = testing::internal::GetCapturedStdout();
  user.join();
  EXPECT_TRUE(ScriptStopRequested());
  EXPECT_NE(log.find("Panel script loop.panel stopped in OPEN: Script stopped."), std::string::npos) << log;
  exitStatus = -1;
  kit::SetExitFunction([](int status) { exitStatus = status; });
  kit::Event event;
  while (kit::NextEvent(&event)) {
  }
  EXPECT_EQ(exitStatus, 0);
  kit::SetExitFunction(nullptr);
  ScriptSetStopPoll(nullptr);
  ScriptClearStop();
  FreeGenericPanels();
  Panels.Free();
  resourcedir[0] = 0;
}

// A long command on the main thread, as the command line's BEVEL of a large
// sphere: the user's close (SDL's quit, queued before) stops the bevel at its
// first look, and the quit stays queued for the loop.
TEST_F(Shell, ClosingTheWindowStopsLongWorkOnTheMainThread) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ShellQuitRequested = 0;
  ShellWatchScripts();
  // Without a close the bevel runs to its end.
  CObject3D sphere, copy;
  sphere.OpenSphere(1.0f, 60);
  copy.OpenSphere(1.0f, 60);
  CObject3D* whole = copy.ApplyBevel2(0.4f);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(ShellQuitRequested, 0);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(sphere.ApplyBevel2(0.4f), nullptr);
  EXPECT_EQ(ShellQuitRequested, 1);
  EXPECT_STREQ(kit::LastLogLine("info"), "info Work stopped: the main window was closed");
  EXPECT_EQ(SDL_PeepEvents(&quit, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ShellQuitRequested = 0;
  WorkStopHook = nullptr;
  ScriptSetStopPoll(nullptr);
  DeleteObject(whole);
  sphere.Free();
  copy.Free();
}

}  // namespace
