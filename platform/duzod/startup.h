// The editor's application shell: process entry, the delegate's launch, the
// user data folders, the splash, the main window and 3D view, the main loop,
// the full-resolution switch, frame timing and the end of the process.
#pragma once

#include <stdint.h>

class AppMacDelegate;
class AppDUZODView;
struct SDL_Window;
namespace kit {
struct Event;
}  // namespace kit

// ---- Shell globals ----

extern AppMacDelegate* AppDelegate;
// The main window (SDL's) and the 3D view's drawing side; null until opened.
extern SDL_Window* AppWnd;
extern AppDUZODView* AppView;
extern unsigned char MainFrame, dialogframe;
extern char TEMPORARY_DIRECTORY_FOR_SAVING[4096];
extern char NameOfBackGroundImage[2048], DefaultNameOfBackGroundImage[2048];
enum { RECENT_ENTRIES = 10, MODULE_ENTRIES = 128, MENU_TEXT_SIZE = 1024 };
extern char RECENTFILES[RECENT_ENTRIES][MENU_TEXT_SIZE];
extern char MODULEFILES[MODULE_ENTRIES][MENU_TEXT_SIZE];
extern char NUMBER[MODULE_ENTRIES][8];
extern int VELMORA_FULL_ON_RETINA, oldVELMORA_FULL_ON_RETINA;
extern float retina;
extern int ValueRetina;
extern int SIZE_MAINWINDOW_X, SIZE_MAINWINDOW_Y;
extern int DISABLE_WEBUPDATE_VELMORA, DIALOGUPDATE, UPDATE_FROM_WEB;
extern int WX, WY;
extern int DARK_MODE;
extern float Inches, Inches_w, Inches_h, DesktopScale;
extern int SCREEN_QEL_4K;
extern float windowframe_r, windowframe_g, windowframe_b;
extern double prevdt;
extern float old_dt;
extern char ns_window_name[1024];

// The file browsers' pictures by file kind: RGBA pixels (null when the file
// is missing) read from the resources' browser_icons folder.
struct BrowserIcon {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
};
enum {
  ICON_DIR,
  ICON_TEXT,
  ICON_3D,
  ICON_BANK,
  ICON_QEL,
  ICON_QELVR,
  ICON_OTHER,
  ICON_PIC,
  ICON_SHD,
  ICON_SOUND,
  ICON_VIDEO,
  ICON_FICHIERS,
  ICON_COUNT
};
extern BrowserIcon BrowserIcons[ICON_COUNT];

// ---- Calls into the editor, installed by the program; unset they do nothing
// (the update check answers no, a frame asks to go on). ----

struct ShellHooks {
  void (*init)() = nullptr;  // GAMES_PROGRAMME_PRINCIPAL_INIT
  int (*play)() = nullptr;   // GAMES_PROGRAMME_PRINCIPAL_PLAY: 1 ends the loop
  void (*kill)() = nullptr;  // GAMES_PROGRAMME_PRINCIPAL_KILL
  void (*loadConfig)() = nullptr;
  void (*saveConfig)() = nullptr;
  // The update check: whether today's is due (on the main thread, at the
  // start-up; unset: always), then the request (on a thread of its own).
  bool (*updateDue)() = nullptr;   // UpdateCheckDue
  bool (*newVersion)() = nullptr;  // NewerVelmoraOnline
  void (*copyDirectory)(const char* from, const char* to, const char* name) = nullptr;
  void (*envLoadTexture)(int size, int glowSize) = nullptr;
};
extern ShellHooks shellHooks;

// Each launch step names itself here (tests read the order); null: nothing.
extern void (*ShellStepHook)(const char* step);

// The application object: Command-key editing shortcuts, then the dispatch.
class OwnApplication {
 public:
  static void sendEvent(const kit::Event& event);
};

// Ends the process (tests replace it); null: exit().
extern void (*ShellExitFunction)(int status);
// The main window's pixels per point (tests replace it); null: SDL's.
extern double (*ShellBackingScaleFunction)();

// ---- Entry, launch, loop ----

// The process entry: application object, interface file, launch. Returns the
// exit status (the launch normally ends the process itself).
int VelmoraMain(int argc, char** argv);
// The delegate's launch, steps 1 to 15.
void applicationDidFinishLaunching();
void applicationWillTerminate();
// A path opened from the system; refused (false, with a message) when empty or
// longer than 1023 bytes.
bool applicationOpenFile(const char* path);

// User data folders and the data copy; false (after a message on standard
// error) when a folder cannot be made or entered.
bool InitWindowC();
void Splash();
void UnSplash();
// Main window and view: x, y the view origin; width, height the content size in
// points (-1 automatic), returned as the view size in pixels. False when no
// window can be opened (a message is printed).
bool OpenWindowC(int x, int y, int* width, int* height, bool unused);
void AppInit();
// What a script running on the main thread calls every few milliseconds (from
// the launch on: AppInit installs it): SDL's events pumped, and a quit or a
// close of the main window requests the script's stop. The event stays queued:
// once the script has ended, the loop sees it and ends the program.
void ShellScriptPoll();
// What long work on the main thread (a command's mesh operation) asks every few
// thousand steps: a quit or a close of the main window, looked for in SDL's
// queue (pumped first, some microseconds) or seen by the drain before, stops it
// (each stop logged as "Work stopped: ..."), as does a requested script stop.
bool ShellWorkStop();
// Installs ShellScriptPoll for scripts and ShellWorkStop for long work.
void ShellWatchScripts();
void AppPlay();
// One pass of the main loop; true when the frame asked to end it.
bool AppPlayPass();
// One pass of a loop that holds the frames (a pop-up menu's): the drive
// file's input of the pass after the last one pumped, the events, the windows
// shown again, then the captures due. The main loop goes on after it.
void AppModalPass();
void AppKill();
void AppRun();
void Poll();
// 1 once the application has been asked to quit (a quit event or a close of
// the main window seen while events are drained, or its will-terminate step).
// Every wait for a dialog's answer ends then, taking the cancelled value.
extern int ShellQuitRequested;
// Looks for a quit or a close of the main window in SDL's queue (left there
// for the drain) and sets ShellQuitRequested when one is pending.
void ShellNoteQuit();
// Focus back to the 3D view, frames resume (the editor's ViewFocusC).
void ShellViewFocus();
void GetWindowSizeC(int* width, int* height);
void SwitchRetinaC(bool on);
void WindowNameC(const char* title);
void UpdateColorTitleBar();
double getRealTime();
void TimeInit();
float TimeGet();
void SwapBufferC();
void SwapBuffers();
void GLClean();

// Ends the program with status 1 after a message on standard error (the
// editor's initialisation stopped early, or no window could be made).
void ShellFail(const char* message);

// The screen metrics of OpenWindowC from a frame (points), a device size and a
// physical size (millimetres; 0 assumes 96 dots per inch).
void ScreenMetrics(double frameWidth, double frameHeight, double deviceWidth, double deviceHeight,
                   double millimetresWidth, double millimetresHeight);
// The splash's origin on a screen of this size (no screen: (-192, -192)).
void SplashOrigin(bool screen, double width, double height, int* x, int* y);
