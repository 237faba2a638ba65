// The editor's application shell: launch, folders, splash, main window, loop.
#include "platform/duzod/startup.h"

#include <SDL2/SDL.h>  // Required for: SDL_Init()
#include <errno.h>     // Required for: errno
#include <float.h>     // Required for: FLT_MIN
#include <limits.h>    // Required for: PATH_MAX
#include <math.h>      // Required for: sqrtf(), lround()
#include <pthread.h>   // Required for: pthread_create(), pthread_detach()
#include <stdio.h>     // Required for: fprintf(), snprintf()
#include <stdlib.h>    // Required for: exit(), free()
#include <string.h>    // Required for: strlen(), strcmp(), memset()
#include <sys/stat.h>  // Required for: mkdir(), lstat(), chmod()
#include <unistd.h>    // Required for: chdir(), getcwd(), getuid()

#include <atomic>

#include "foundation/hostwindows.h"
#include "foundation/workstop.h"  // Required for: WorkStopHook
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "image/png.h"
#include "platform/duzod/bridge.h"
#include "platform/duzod/delegate.h"
#include "platform/duzod/input.h"
#include "platform/duzod/mtl_family.h"
#include "platform/duzod/renderer.h"
#include "platform/kit/app.h"
#include "platform/kit/drive.h"
#include "platform/kit/log.h"
#include "platform/kit/screen.h"
#include "platform/kit/services.h"
#include "platform/kit/uifile.h"
#include "platform/kit/view.h"
#include "platform/kit/window.h"
#include "render/backend.h"
#include "script/stop.h"

AppMacDelegate* AppDelegate = nullptr;
SDL_Window* AppWnd = nullptr;
AppDUZODView* AppView = nullptr;
unsigned char MainFrame = 0, dialogframe = 0;
char TEMPORARY_DIRECTORY_FOR_SAVING[4096] = "";
char NameOfBackGroundImage[2048] = "", DefaultNameOfBackGroundImage[2048] = "";
char RECENTFILES[RECENT_ENTRIES][MENU_TEXT_SIZE];
char MODULEFILES[MODULE_ENTRIES][MENU_TEXT_SIZE];
char NUMBER[MODULE_ENTRIES][8];
int VELMORA_FULL_ON_RETINA = 1, oldVELMORA_FULL_ON_RETINA = 1;
float retina = 1.0f;
int ValueRetina = 1;
int SIZE_MAINWINDOW_X = 1000, SIZE_MAINWINDOW_Y = 750;
int DISABLE_WEBUPDATE_VELMORA = 0, DIALOGUPDATE = 0, UPDATE_FROM_WEB = 0;
int WX = 1024, WY = 768;
int DARK_MODE = 0;
float Inches = 0, Inches_w = 0, Inches_h = 0, DesktopScale = 1;
int SCREEN_QEL_4K = 0;
float windowframe_r = 61.0f / 255.0f, windowframe_g = 61.0f / 255.0f, windowframe_b = 61.0f / 255.0f;
double prevdt = 0;
float old_dt = 1.0f;
char ns_window_name[1024] = "";
BrowserIcon BrowserIcons[ICON_COUNT];

ShellHooks shellHooks;
void (*ShellStepHook)(const char* step) = nullptr;
void (*ShellExitFunction)(int status) = nullptr;
double (*ShellBackingScaleFunction)() = nullptr;

namespace {

bool killed = false;      // the kill step ran
bool unsplashed = false;  // the editor's initialisation reached UnSplash
// The folder the program started in: relative paths of argv are taken from it.
char startFolder[PATH_MAX] = "";
char pendingOpen[8][1024];
int npendingOpen = 0;

// Pixels per point of the main window's drawable.
double DrawableScale() { return ShellBackingScaleFunction ? ShellBackingScaleFunction() : kit::BackingScale(AppWnd); }

// The update check runs on a thread of its own, so that a silent server holds
// neither the start-up nor a frame; the main loop shows its notice.
enum { CHECK_NONE, CHECK_RUNNING, CHECK_NEWER, CHECK_SAME, CHECK_NOTICE };
std::atomic<int> updateCheck{CHECK_NONE};

void* RunUpdateCheck(void*) {
  updateCheck = shellHooks.newVersion() ? CHECK_NEWER : CHECK_SAME;
  return nullptr;
}

void StartUpdateCheck() {
  if (shellHooks.updateDue && !shellHooks.updateDue()) return;
  updateCheck = CHECK_RUNNING;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, RunUpdateCheck, nullptr) != 0) {
    updateCheck = CHECK_NONE;
    return;
  }
  pthread_detach(thread);
}

// Once the check answers "newer": the notice shown, then kept until answered
// or closed (closing counts as its OK button), and the settings saved.
void UpdateNoticePass() {
  if (updateCheck == CHECK_NEWER) {
    DIALOGUPDATE = 0;
    UPDATE_FROM_WEB = 0;
    AppDelegate->showUpdate();
    updateCheck = CHECK_NOTICE;
    return;
  }
  if (updateCheck != CHECK_NOTICE) return;
  if (!DIALOGUPDATE && AppDelegate->updateShown()) return;
  if (shellHooks.saveConfig) shellHooks.saveConfig();
  AppDelegate->closeUpdate();
  updateCheck = CHECK_SAME;
}

void Step(const char* name) {
  if (ShellStepHook) ShellStepHook(name);
}

// mkdir that leaves an existing folder alone; false when there is no folder
// afterwards.
bool MakeFolder(const char* name, mode_t mode) {
  if (mkdir(name, mode) == 0) return true;
  struct stat st;
  return errno == EEXIST && stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates each missing folder of an absolute path (0700).
bool MakeFolders(const char* path) {
  char p[4096];
  if (snprintf(p, sizeof p, "%s", path) >= (int)sizeof p || p[0] != '/') return false;
  for (char* s = p + 1; *s; s++) {
    if (*s != '/') continue;
    *s = 0;
    if (!MakeFolder(p, 0700)) return false;
    *s = '/';
  }
  return MakeFolder(p, 0700);
}

// The private folder of the swap files: a real folder of the user's, not a
// link, that only the user can enter.
bool PrivateFolder(const char* name) {
  if (!MakeFolder(name, 0700)) return false;
  struct stat st;
  if (lstat(name, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  return (st.st_mode & 0777) == 0700 || chmod(name, 0700) == 0;
}

bool Fail(const char* what, const char* path) {
  fprintf(stderr, "editor: %s %s: %s\n", what, path, strerror(errno));
  return false;
}

void LoadIcon(BrowserIcon* icon, const char* path) {
  free(icon->pixels);
  *icon = BrowserIcon();
  struct stat st;
  if (stat(path, &st) != 0) return;
  IMAGE_DATAS image = {};
  READ_PNG(path, &image, 0);
  if (!image.data || image.grayscale) {
    free(image.data);
    return;
  }
  icon->pixels = image.data;
  icon->width = image.width;
  icon->height = image.height;
}

void FreeIcons() {
  for (BrowserIcon& icon : BrowserIcons) {
    free(icon.pixels);
    icon = BrowserIcon();
  }
}

char captureFolder[PATH_MAX + 32] = "";

// The 3D view's records: its bounds in points, its window and screen.
kit::Window viewWindow;
kit::View viewRecord;
int attachedWidth = 0, attachedHeight = 0;

// The OpenGL device draws unless the recording one is asked for.
bool UseGL() {
  const char* gpu = getenv("VELMORA_GPU");
  return !(gpu && !strcmp(gpu, "record"));
}

void SwapWindow(void*) { kit::SwapMainWindow(); }

// The layer shows in the main window's view: its bottom rows, below the menu
// and toolbar strips (stretched over the whole window it would stand off the
// view by half the strips).
void AttachLayer() {
  if (!AppView || !UseGL()) return;
  int pw = 0, ph = 0;
  kit::MainWindowPixelSize(&pw, &ph);
  double vw = 0, vh = 0;
  kit::ViewSize(&vw, &vh);
  if (vw > 0 && vh > 0) ph = (int)lround(vh * pw / vw);
  if (pw == attachedWidth && ph == attachedHeight) return;
  attachedWidth = pw;
  attachedHeight = ph;
  AppView->_duzodLayer.attachWindow(SwapWindow, nullptr, (duzod::UInteger)pw, (duzod::UInteger)ph);
}

// The 3D view of w x h points on the system's Duzod device, with its renderer.
bool CreateView(int w, int h) {
  if (UseGL()) duzod::RegisterOpenGLDevice(duzod::NewOpenGLDevice);
  const duzod::Device device = duzod::CreateSystemDefaultDevice();
  if (!device) {
    fprintf(stderr, "editor: no Duzod device (an OpenGL 3.3 core context is needed)\n");
    return false;
  }
  viewWindow.screen = kit::MainScreen();
  viewRecord.window = &viewWindow;
  viewRecord.boundsWidth = w;
  viewRecord.boundsHeight = h;
  AppView = new AppDUZODView(&viewRecord, device);
  AppView->_duzodLayer.setPresentHook(kit::ComposeWindows, nullptr);
  DuzodCreateRenderer(AppView);
  DuzodInstallFamily();
  AttachLayer();
  kit::SetFirstResponder(AppDUZODViewInput::handleEvent);
  return true;
}

// While no editor frame runs, the windows are drawn over the last frame.
void UpdateWindowsHook() {
  if (!MainFrame) kit::RedrawWindows();
}

void ShowSplashImage(int x, int y, const char* path) {
  IMAGE_DATAS image = {};
  struct stat st;
  if (stat(path, &st) == 0) READ_PNG(path, &image, 0);
  if (image.data && !image.grayscale) {
    kit::ShowSplash(x, y, 384, 384, image.data, image.width, image.height);
  } else {
    static const unsigned char kGrey[4] = {61, 61, 61, 255};
    kit::ShowSplash(x, y, 384, 384, kGrey, 1, 1);
  }
  free(image.data);
}

// The main window's GL context is the one the device draws with; another
// window's (the splash's) may have taken its place.
void MainContextCurrent() {
  void* context = kit::MainGLContext();
  if (AppWnd && context && SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(AppWnd, (SDL_GLContext)context);
}

// The view follows the window; the drive file's input comes before the pump.
void BeforePass(int pass) {
  MainContextCurrent();
  if (AppView) {
    double vw = 0, vh = 0;
    kit::ViewSize(&vw, &vh);
    if (vw != viewRecord.boundsWidth || vh != viewRecord.boundsHeight) AppView->setFrameSize(vw, vh);
    AttachLayer();
  }
  if (kit::DriveStepCount()) kit::DriveBeforePump(pass, AppWnd);
}

// Captures the drive file asks for after this pass.
void AfterPass(int pass) {
  const char* names[16];
  const int n = kit::DriveCaptures(pass, names, 16);
  for (int i = 0; i < n; i++) {
    int w = 0, h = 0;
    unsigned char* rgba = kit::CaptureWindow(&w, &h);
    char path[PATH_MAX + 300] = "", line[PATH_MAX + 600];
    if (rgba && !kit::SaveCapture(captureFolder, names[i], rgba, w, h, path, sizeof path)) path[0] = 0;
    free(rgba);
    double vw = 0, vh = 0;
    kit::ViewSize(&vw, &vh);
    int pw = 0, ph = 0;
    kit::MainWindowPixelSize(&pw, &ph);
    snprintf(line, sizeof line, "%s pass %d window %dx%d view %dx%d title %s file %s", names[i], pass, pw, ph,
             (int)(vw * retina), (int)(vh * retina), kit::MainWindowTitle(), path[0] ? path : "-");
    kit::LogLine("capture", line);
    printf("capture %s\n", line);
    fflush(stdout);
  }
}

}  // namespace

void ShellFail(const char* message) {
  fprintf(stderr, "editor: %s\n", message);
  if (ShellExitFunction) {
    ShellExitFunction(1);
  } else {
    exit(1);
  }
}

// ---- The application object and the delegate's wake-up ----

void OwnApplication::sendEvent(const kit::Event& event) { kit::ApplicationSendEvent(event); }

void AppMacDelegate::awakeFromNib() {
  AppDelegate = this;
  theMenu = nullptr;
  kit::SetUpdateWindowsHook(UpdateWindowsHook);
  applicationDidFinishLaunching();
}

// ---- Timing ----

double getRealTime() { return kit::ClockSeconds(); }

void TimeInit() { prevdt = getRealTime(); }

// VELMORA_EDITOR_STEPS set (not "0"): every frame lasts a 60th of a second, so
// that a driven run gives the same frames each time.
float TimeGet() {
  static const bool fixedSteps = [] {
    const char* steps = getenv("VELMORA_EDITOR_STEPS");
    return steps && *steps && strcmp(steps, "0") != 0;
  }();
  if (fixedSteps) return old_dt = 1.0f;
  const double now = getRealTime();
  const double dt = (now - prevdt) * 59.999988000002396;
  prevdt = now;
  old_dt = (float)(0.8 * dt + 0.2 * old_dt);
  return old_dt;
}

// ---- Folders ----

bool InitWindowC() {
  char resources[4096], support[4096];
  if (!kit::ResourceFolder(resources, sizeof resources)) {
    fprintf(stderr, "editor: the resource folder share/velmora beside the program's folder cannot be found\n");
    return false;
  }
  if (!kit::ApplicationSupportPath(support, sizeof support)) {
    fprintf(stderr, "editor: no user data folder (set HOME or XDG_DATA_HOME)\n");
    return false;
  }
  // The names formed below must fit the shared path buffers.
  if (strlen(support) + sizeof "/RQT/Velmora/temporary/" > VELMORA_PATH_SIZE) {
    fprintf(stderr, "editor: the user data folder's path is too long: %s\n", support);
    return false;
  }
  if (strlen(resources) + sizeof "/browser_icons/bmp_qelvr.png" > VELMORA_PATH_SIZE) {
    fprintf(stderr, "editor: the resource folder's path is too long: %s\n", resources);
    return false;
  }
  if (!MakeFolders(support)) return Fail("cannot create the user data folder", support);
  snprintf(parentdir, sizeof parentdir, "%s/RQT/Velmora", support);
  if (chdir(support) != 0) return Fail("cannot enter", support);
  if (!MakeFolder("RQT", 0700) || chdir("RQT") != 0) return Fail("cannot create or enter the folder RQT in", support);
  if (!MakeFolder("Velmora", 0700) || chdir("Velmora") != 0)
    return Fail("cannot create or enter the folder Velmora in", support);
  if (!PrivateFolder("temporary")) return Fail("cannot create a private folder temporary in", parentdir);

  snprintf(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, sizeof TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK,
           "%s/RQT/Velmora/temporary/", support);
  snprintf(TEMPORARY_DIRECTORY_FOR_SAVING, sizeof TEMPORARY_DIRECTORY_FOR_SAVING, "%s/", support);
  // Both fit: their lengths were checked above.
  kit::CopyText(resourcedir, sizeof resourcedir, resources);
  kit::CopyText(ExecutablePath, sizeof ExecutablePath, parentdir);

  static const char* const kData[] = {"APK",     "Banks",  "Mixamo",  "Brushes", "Edit",     "GenerateAPK",
                                      "Modules", "Movies", "Classes", "Fonts",   "Tutorials"};
  char from[4300], to[4200];
  snprintf(from, sizeof from, "%s/data/", resources);
  snprintf(to, sizeof to, "%s/", parentdir);
  if (shellHooks.copyDirectory)
    for (const char* name : kData) shellHooks.copyDirectory(from, to, name);
  // The copy may move around; the working folder stays the user data folder.
  if (chdir(parentdir) != 0) return Fail("cannot enter", parentdir);

  snprintf(NameOfBackGroundImage, sizeof NameOfBackGroundImage, "%s/Gfx/background.jp2", resourcedir);
  snprintf(DefaultNameOfBackGroundImage, sizeof DefaultNameOfBackGroundImage, "%s", NameOfBackGroundImage);
  return true;
}

// ---- Splash ----

void SplashOrigin(bool screen, double width, double height, int* x, int* y) {
  *x = screen ? (int)(width / 2 - 192) : -192;
  *y = screen ? (int)(height / 2 - 192) : -192;
}

void Splash() {
  const kit::ScreenInfo s = kit::MainScreenInfo();
  int x, y;
  SplashOrigin(s.present, s.frame.w, s.frame.h, &x, &y);
  char image[4200];
  snprintf(image, sizeof image, "%s/pagetitle.png", resourcedir);
  ShowSplashImage(x, y, image);
}

void UnSplash() {
  unsplashed = true;
  kit::CloseSplash();
  MainContextCurrent();
  kit::OrderFrontMainWindow();
  Poll();
  kit::OrderFrontMainWindow();
  MainFrame = 1;
  Poll();
}

// ---- Main window ----

void ScreenMetrics(double sw, double sh, double dw, double dh, double mw, double mh) {
  // A screen without a physical size: 96 dots per inch.
  Inches_w = mw > 0 ? (float)(dw * 12.7 / mw) : 48.0f;
  Inches_h = mh > 0 ? (float)(dh * 12.7 / mh) : 48.0f;
  const float a = (float)(int)sw / Inches_w, b = (float)(int)sh / Inches_h;
  const float sum = a * a + b * b;
  Inches = sum < FLT_MIN ? 0.0f : 0.5f * sqrtf(sum);
  DesktopScale = (float)((sw > sh ? sw : sh) * 0.00052083336);
}

bool OpenWindowC(int, int, int* width, int* height, bool) {
  if (SetScriptMainMenuHook) SetScriptMainMenuHook();
  if (kit::UserDefaultsString("AppleInterfaceStyle")) DARK_MODE = 1;
  const kit::ScreenInfo s = kit::MainScreenInfo();
  const double sw = s.present ? s.frame.w : 0, sh = s.present ? s.frame.h : 0;
  ScreenMetrics(sw, sh, s.deviceWidth, s.deviceHeight, s.millimetresWidth, s.millimetresHeight);

  int w = *width, h = *height;
  const bool automatic = w == -1 || h == -1;
  if (automatic) {
    w = (int)(0.92 * sw);
    h = (int)(0.85 * sh);
  }
  if (sw > 3072 || sh > 3072) SCREEN_QEL_4K = 1;
  // A stored size is kept between 320 x 240 and the screen.
  if (sw > 0 && w > (int)sw) w = (int)sw;
  if (sh > 0 && h > (int)sh) h = (int)sh;
  if (w < 320) w = 320;
  if (h < 240) h = 240;
  w &= ~1;
  h &= ~1;

  char error[512];
  if (!kit::OpenMainWindow((sw - w) / 2 >= 0 ? (int)((sw - w) / 2) : 0, (sh - h) / 2 >= 0 ? (int)((sh - h) / 2) : 0, w,
                           h, UseGL(), error, sizeof error)) {
    fprintf(stderr, "editor: the main window cannot be opened: %s\n", error);
    return false;
  }
  AppWnd = kit::MainWindow();

  // Full resolution draws at the screen's real scale; the stored size is in
  // pixels of that scale.
  double factor = 1.0;
  if (VELMORA_FULL_ON_RETINA) factor = DrawableScale();
  if (factor < 1.0) factor = 1.0;
  if (!automatic && factor > 1.0) {
    w = ((int)(w / factor)) & ~1;
    h = ((int)(h / factor)) & ~1;
    kit::SetViewSize(w, h);
  }
  kit::MainScreen()->backingScaleFactor = factor;
  if (!CreateView(w, h)) return false;
  MTLActiveRetina((float)factor);
  ValueRetina = VELMORA_FULL_ON_RETINA ? 2 : 1;
  retina = (float)factor;

  memset(MyUI.KeyState, 0, sizeof MyUI.KeyState);
  MyUI.ButtonLeft = MyUI.ButtonRight = MyUI.ButtonMiddle = 0;
  MyUI.CapsFlag = 0;
  MyUI.KeyDownFlag = MyUI.KeyUpFlag = 0;
  MyUI.LastKeyCode = 0;
  MyUI.WheelStep = 0;

  *width = (int)(w * factor);
  *height = (int)(h * factor);
  return true;
}

void GetWindowSizeC(int* width, int* height) {
  *width = (int)((float)(int)kit::EventViewWidth() * retina);
  *height = (int)((float)(int)kit::EventViewHeight() * retina);
}

void SwitchRetinaC(bool on) {
  double factor = on ? DrawableScale() : 1.0;
  if (factor < 1.0) factor = 1.0;
  kit::MainScreen()->backingScaleFactor = factor;
  MTLActiveRetina((float)factor);
  ValueRetina = on ? 2 : 1;
  retina = (float)factor;
}

void WindowNameC(const char* title) {
  if (!title || !strcmp(title, "(null)")) return;
  snprintf(ns_window_name, sizeof ns_window_name, "%s", title);
  kit::SetMainWindowTitle(ns_window_name);
}

void UpdateColorTitleBar() { windowframe_r = windowframe_g = windowframe_b = 64.0f / 255.0f; }

void SwapBufferC() {}
void SwapBuffers() { SwapBufferC(); }
void GLClean() {
  ReadEvents(0);
  SwapBufferC();
  ReadEvents(0);
}

// ---- Events ----

int ShellQuitRequested = 0;

void ShellNoteQuit() {
  SDL_PumpEvents();
  SDL_Event events[32];
  if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) {
    ShellQuitRequested = 1;
    return;
  }
  SDL_Window* main = kit::MainWindow();
  const int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < n; i++)
    if (events[i].window.event == SDL_WINDOWEVENT_CLOSE && main && events[i].window.windowID == SDL_GetWindowID(main))
      ShellQuitRequested = 1;
}

void Poll() {
  if (MainFrame == 0 && ANIM == 0) kit::SleepMilliseconds(5);
  ShellNoteQuit();
  kit::Event e;
  while (kit::NextEvent(&e)) {
    OwnApplication::sendEvent(e);
    kit::UpdateWindows();
  }
}

void ShellViewFocus() {
  kit::OrderFrontMainWindow();
  MainFrame = 1;
}

bool applicationOpenFile(const char* path) {
  if (!path || !path[0]) return false;
  if (strlen(path) > 1023) {
    fprintf(stderr, "editor: the path is longer than 1023 bytes and cannot be opened\n");
    return false;
  }
  snprintf(command_str, sizeof command_str, "%s", path);
  command_act = 41;
  return true;
}

// ---- Launch, loop, end ----

void ShellScriptPoll() {
  SDL_PumpEvents();
  SDL_Event events[32];
  if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) {
    ScriptRequestStop();
    return;
  }
  SDL_Window* main = kit::MainWindow();
  const int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < n; i++)
    if (events[i].window.event == SDL_WINDOWEVENT_CLOSE && main && events[i].window.windowID == SDL_GetWindowID(main))
      ScriptRequestStop();
}

bool ShellWorkStop() {
  if (!ShellQuitRequested) ShellNoteQuit();
  if (!ShellQuitRequested && !ScriptStopRequested()) return false;
  // The work ends at this answer: one line a stopped work.
  kit::LogLine("info", "Work stopped: the main window was closed");
  return true;
}

void ShellWatchScripts() {
  ScriptSetStopPoll(ShellScriptPoll);
  WorkStopHook = ShellWorkStop;
}

void AppInit() {
  memset(timelapse, 0, sizeof timelapse);
  memset(TabKeys, 0, sizeof TabKeys);
  memset(MyUI.KeyState, 0, sizeof MyUI.KeyState);
  memset(MyUI.KeyRepeat, 0, sizeof MyUI.KeyRepeat);
  ReadEvents(0);
  SwapBufferC();
  ReadEvents(0);
  WindowNameC("Velmora");
  GetWindowSizeC(&WX, &WY);
  // The editor's start-up runs scripts (the panels' OPEN) on this thread.
  ShellWatchScripts();
  if (shellHooks.init) shellHooks.init();
  oldVELMORA_FULL_ON_RETINA = VELMORA_FULL_ON_RETINA;
}

void AppKill() {
  if (killed) return;
  killed = true;
  if (shellHooks.kill) shellHooks.kill();
}

// The editor's frame while it runs, else the event pump; then a change of the
// full-resolution setting. True when the editor asks to end.
static bool PlayStep() {
  bool ending = false;
  if (MainFrame) {
    if (shellHooks.play && shellHooks.play() == 1) ending = true;
  } else {
    Poll();
  }
  if (VELMORA_FULL_ON_RETINA != oldVELMORA_FULL_ON_RETINA) {
    oldVELMORA_FULL_ON_RETINA = VELMORA_FULL_ON_RETINA;
    SwitchRetinaC(VELMORA_FULL_ON_RETINA != 0);
  }
  return ending;
}

// Passes of the main loop and of the loops that hold it share the numbers the
// drive file names.
static int playPass = 0;

void AppModalPass() {
  // A drive file's passes go on from the one it last ran.
  playPass = (kit::DriveStepCount() ? kit::DrivePumpedPass() : playPass) + 1;
  BeforePass(playPass);
  kit::SleepMilliseconds(5);  // the user has time: no frames run meanwhile
  Poll();
  kit::RedrawWindows();
  AfterPass(playPass);
}

bool AppPlayPass() {
  if (playPass < kit::DrivePumpedPass()) playPass = kit::DrivePumpedPass();
  const int pass = ++playPass;
  bool ending = false;
  BeforePass(pass);
  GetWindowSizeC(&WX, &WY);
  if (PlayStep()) ending = true;
  UpdateNoticePass();
  UpdateColorTitleBar();
  UpdateClipBoard();
  AfterPass(pass);
  return ending;
}

void AppPlay() {
  while (!AppPlayPass()) {
  }
  AppKill();
}

void AppRun() {
  AppInit();
  bool ending = false;
  while (!ending) ending = PlayStep();
  AppKill();
}

void applicationWillTerminate() {
  ShellQuitRequested = 1;
  // Scripts still running on other threads end with the program.
  ScriptRequestStop();
  if (shellHooks.saveConfig) shellHooks.saveConfig();
  AppKill();
  FreeIcons();
}

void applicationDidFinishLaunching() {
  Step("keyboard");
  DetectKeyboardLayout();

  Step("menus");
  for (auto& r : RECENTFILES) r[0] = 0;
  for (auto& m : MODULEFILES) m[0] = 0;
  for (int i = 0; i < MODULE_ENTRIES; i++) snprintf(NUMBER[i], sizeof NUMBER[i], "%d", i);

  Step("InitWindowC");
  if (!InitWindowC()) {
    ShellFail("the user data folder cannot be used");
    return;
  }

  Step("firstrun");
  char cfg[4200];
  snprintf(cfg, sizeof cfg, "%s/3d_velmora.cfg", parentdir);
  struct stat st;
  if (stat(cfg, &st) != 0) {
    VELMORA_FULL_ON_RETINA = 0;
    retina = 1.0f;
  }

  Step("LoadLEVELEDITConfig");
  if (shellHooks.loadConfig) shellHooks.loadConfig();
  WX = SIZE_MAINWINDOW_X;
  WY = SIZE_MAINWINDOW_Y;

  Step("update");
  if (!DISABLE_WEBUPDATE_VELMORA && shellHooks.newVersion) StartUpdateCheck();
  Splash();

  Step("icons");
  static const char* const kIcons[ICON_COUNT] = {nullptr,       "bitmap1.png",   "bmp_3d.png",    "bmp_bank.png",
                                                 "bmp_qel.png", "bmp_qelvr.png", "bmp_other.png", "bmp_pic.png",
                                                 "bmp_shd.png", "bmp_sound.png", "video.png",     "fichiers.png"};
  for (int i = 0; i < ICON_COUNT; i++) {
    char path[4200];
    // The folder picture: the resources' own, as the desktop has none to lend.
    snprintf(path, sizeof path, "%s/browser_icons/%s", resourcedir,
             kIcons[i] ? kIcons[i] : "folder.png");
    LoadIcon(&BrowserIcons[i], path);
  }

  Step("Poll");
  Poll();
  snprintf(urlstart, sizeof urlstart, "%s", current_path);
  for (int i = 0; i < npendingOpen; i++) applicationOpenFile(pendingOpen[i]);
  npendingOpen = 0;

  Step("ENVLoadTexture2");
  if (shellHooks.envLoadTexture) shellHooks.envLoadTexture(1024, 128);

  Step("OpenWindowC");
  WX = SIZE_MAINWINDOW_X;
  WY = SIZE_MAINWINDOW_Y;
  if (!OpenWindowC(0, 0, &WX, &WY, false)) {
    ShellFail("the main window cannot be opened");
    return;
  }
  Poll();

  Step("setupGamepad");
  setupGamepad();

  Step("AppInit");
  AppInit();
  if (!unsplashed) {
    ShellFail("the editor's initialisation stopped early");
    return;
  }

  Step("front");
  kit::OrderFrontMainWindow();

  Step("AppPlay");
  AppPlay();

  Step("terminate");
  kit::Terminate();
}

int VelmoraMain(int argc, char** argv) {
  // A launch is a run of its own: its kill step runs once, whatever ran before it.
  killed = unsplashed = false;
  if (!getcwd(startFolder, sizeof startFolder)) startFolder[0] = 0;
  // Paths given to the program open as files once the launch reaches its
  // first pump; relative ones are taken from the folder it started in.
  for (int i = 1; i < argc && npendingOpen < 8; i++) {
    const char* a = argv[i];
    if (!a[0] || a[0] == '-') continue;
    char* out = pendingOpen[npendingOpen];
    const int n = a[0] == '/' ? snprintf(out, 1024, "%s", a) : snprintf(out, 1024, "%s/%s", startFolder, a);
    if (n < 0 || n > 1023) {
      fprintf(stderr,
              "editor: the path is longer than 1023 bytes and cannot be "
              "opened: %.64s...\n",
              a);
      continue;
    }
    npendingOpen++;
  }
  // The application object: SDL's video, on a real display unless a driver
  // was asked for.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "editor: no display: %s\n", SDL_GetError());
    ShellFail("no display (set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run)");
    return 1;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = getenv("SDL_VIDEODRIVER");
  if (!(asked && asked[0]) && !(driver && (!strcmp(driver, "x11") || !strcmp(driver, "wayland")))) {
    ShellFail("no display (set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run)");
    return 1;
  }
  SDL_StartTextInput();
  kit::SetWillTerminateHook(applicationWillTerminate);
  kit::SetOpenFileHook([](const char* path) { applicationOpenFile(path); });
  if (const char* drive = getenv("VELMORA_EDITOR_DRIVE")) kit::LoadDriveFile(drive, "editor");
  // Unattended runs keep what the editor showed (messages, tooltips, titles,
  // captures) in a log file of their choice.
  if (const char* log = getenv("VELMORA_EDITOR_LOG"))
    if (!kit::SetLogFile(log)) fprintf(stderr, "editor: cannot write the log %s\n", log);
  if (const char* folder = getenv("VELMORA_EDITOR_CAPTURES")) {
    snprintf(captureFolder, sizeof captureFolder, "%s", folder);
  } else {
    char programFolder[PATH_MAX];
    if (kit::ExecutableFolder(programFolder, sizeof programFolder))
      snprintf(captureFolder, sizeof captureFolder, "%s/../artifacts/editor", programFolder);
  }
  kit::SetCaptureFolder(captureFolder);
  RegisterAppMacDelegate();
  // The main interface file: loading it wakes the delegate, which runs the
  // launch and the editor's whole life.
  char resources[4096], path[4200], error[512];
  if (!kit::ResourceFolder(resources, sizeof resources)) {
    ShellFail("the resource folder share/velmora is missing beside the program's folder");
    return 1;
  }
  snprintf(path, sizeof path, "%s/Velmora.ui", resources);
  kit::InterfaceFile* file = kit::LoadInterfaceFile(path, error, sizeof error);
  if (!file) {
    fprintf(stderr, "editor: %s\n", error);
    ShellFail("the interface file Velmora cannot be loaded");
    return 1;
  }
  return 0;
}
