// The glimpse viewer's shell on Linux: SDL2 window and legacy OpenGL context,
// key and mouse translation into the input globals, the event exchange, frame
// presentation, clipboard, user folders and the drive file of unattended runs.
#include "platform/opengl/shell.h"

#include <GL/gl.h>       // Required for: glClearColor(), glClear()
#include <SDL2/SDL.h>    // Required for: windows, contexts, events, clipboard
#include <errno.h>       // Required for: errno, EEXIST
#include <limits.h>      // Required for: PATH_MAX
#include <pwd.h>         // Required for: getpwuid()
#include <stdio.h>       // Required for: fopen(), fgets(), snprintf()
#include <stdlib.h>      // Required for: getenv(), malloc(), free()
#include <string.h>      // Required for: memset(), memcpy(), strlen(), strcmp()
#include <sys/stat.h>    // Required for: mkdir(), stat()
#include <unistd.h>      // Required for: usleep(), readlink(), access()

#include "editor/text/clipboard.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "foundation/globals.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "platform/kit/drive.h"
#include "platform/kit/services.h"  // Required for: ResourceFolder()
#include "platform/opengl/opengl.h"
#include "platform/opengl/viewer.h"
#include "render/backend.h"

char loadqel_fname[SHELL_PATH_SIZE] = "";
char ShaderName[SHELL_PATH_SIZE] = "";
int WX = 0, WY = 0;
int TAG_RESIZE = 0;
unsigned char KeyUp = 0, Capital = 0;
int mouseDown = 0, mouseUp = 0;
ShellInput MyUI;

static_assert((int)SHELL_KEYS == (int)EDIT_KEYS, "the shell's key table is exchanged whole with the editor's");

namespace {

SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
int quitRequested = 0;

// The key index each held physical key set (plus one; 0 none), so that its
// release clears exactly that entry.
int pressedBy[SDL_NUM_SCANCODES];
// The key waiting for its typed character (SDL sends the text after the key).
int pendingScancode = -1;
// Characters typed without a key of their own (input methods): cleared at the next pump.
int orphans[32];
int orphanCount = 0;

// ---- Key translation ----

bool IsEditingKey(int k) { return k == 127 || (k >= 256 && k <= 259) || k == 296 || k == 300 || k == 301; }

void ClearEditingKeys() {
  for (int k = 0; k < SHELL_KEYS; k++)
    if (IsEditingKey(k)) MyUI.keys[k] = MyUI.timelapse[k] = 0;
}

// Brings the modifier slots in line with the event's modifier flags.
void Reconcile(int mod) {
  int* k = MyUI.keys;
  if (!(mod & KMOD_SHIFT)) k[129] = k[130] = 0;
  if (!(mod & KMOD_GUI)) k[132] = k[133] = 0;
  if (!(mod & KMOD_ALT)) k[135] = k[136] = 0;
  if (!(mod & KMOD_CTRL)) k[138] = k[139] = 0;
  k[128] = (k[129] || k[130]) ? 1 : 0;
  k[131] = (k[132] || k[133]) ? 1 : 0;
  k[134] = (k[135] || k[136]) ? 1 : 0;
  k[137] = ((k[138] || k[139]) && (mod & KMOD_CTRL)) ? 1 : 0;
}

int OwnFlag(int slot) {
  switch (slot) {
    case 129: return KMOD_LSHIFT;
    case 130: return KMOD_RSHIFT;
    case 132: return KMOD_LGUI;
    case 133: return KMOD_RGUI;
    case 135: return KMOD_LALT;
    case 136: return KMOD_RALT;
    case 138: return KMOD_LCTRL;
    case 139: return KMOD_RCTRL;
    default: return 0;
  }
}

void Press(int index, int scancode) {
  if (index < 0 || index >= SHELL_KEYS) return;
  MyUI.keys[index] = 1;
  MyUI.keyDown = MyUI.keyDownPass = 1;
  MyUI.lastKey = index;
  // Function keys (arrows, F1-F12, insert, delete, home, end, page keys) type no character.
  if (index >= 256) MyUI.keyDown = 0;
  if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) {
    pressedBy[scancode] = index + 1;
  } else if (orphanCount < (int)(sizeof orphans / sizeof orphans[0])) {
    orphans[orphanCount++] = index;
  }
}

void Release(int scancode) {
  if (scancode >= 0 && scancode < SDL_NUM_SCANCODES && pressedBy[scancode]) {
    const int index = pressedBy[scancode] - 1;
    MyUI.keys[index] = MyUI.timelapse[index] = 0;
    pressedBy[scancode] = 0;
  }
  MyUI.keyUp = 1;
}

// A character key pressed with Ctrl types nothing: its letter, folded to upper
// case when exactly one of Shift and Caps Lock is on.
int FoldedCharacter(int sym) {
  const bool upper = (MyUI.keys[128] != 0) != (MyUI.capsLock != 0);
  return (int)kit::ChordCharacter(sym, upper);
}

void KeyEvent(const SDL_KeyboardEvent& e) {
  const int sym = e.keysym.sym, scancode = e.keysym.scancode;
  const int down = e.type == SDL_KEYDOWN;
  const int index = ShellKeyIndex(sym);
  if (index == 140) {
    if (down) MyUI.keys[140] = MyUI.capsLock = (e.keysym.mod & KMOD_CAPS) ? 1 : 0;
    return;
  }
  if (index >= 128 && index <= 139) {
    MyUI.keys[index] = down;
    if (index == 135 || index == 136 || index == 138 || index == 139) ClearEditingKeys();
    Reconcile(down ? (e.keysym.mod | OwnFlag(index)) : (e.keysym.mod & ~OwnFlag(index)));
    return;
  }
  Reconcile(e.keysym.mod);
  if (!down) {
    Release(scancode);
    return;
  }
  if (index >= 0) {
    Press(index, scancode);
  } else if (sym >= 32 && sym <= 255) {
    if (e.keysym.mod & KMOD_CTRL)
      Press(FoldedCharacter(sym), scancode);
    else
      pendingScancode = scancode;  // the character comes as text input
  }
}

void TextEvent(const char* utf8) {
  char latin[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  const int n = Utf8ToLatin1(utf8, latin, sizeof latin);
  for (int i = 0; i < n; i++) {
    int c = (unsigned char)latin[i];
    if (c == 3) c = 13;
    if (c == 25) c = 9;
    Press(c, pendingScancode);
    pendingScancode = -1;
  }
}

// ---- Drive file (unattended runs) ----

int frame = 0;
int framesOn = 0;
char captureFolder[PATH_MAX] = "";

// Before this frame's pump: the last frame's drive keys go up, this frame's
// input goes in as SDL events.
void DriveBeforePump() { kit::DriveBeforePump(frame, window); }

bool MakeFolders(const char* path) {
  char p[PATH_MAX];
  if ((size_t)snprintf(p, sizeof p, "%s", path) >= sizeof p) return false;
  for (char* s = p + 1; *s; s++) {
    if (*s != '/') continue;
    *s = 0;
    if (mkdir(p, 0700) != 0 && errno != EEXIST) return false;
    *s = '/';
  }
  if (mkdir(p, 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  return stat(p, &st) == 0 && S_ISDIR(st.st_mode);
}

// After the frame is drawn and before it is shown: the window read back into
// <capture folder>/NAME.png.
void DriveCaptures() {
  const char* names[16];
  const int n = kit::DriveCaptures(frame, names, 16);
  for (int i = 0; i < n; i++) {
    if (!captureFolder[0] || !MakeFolders(captureFolder)) {
      fprintf(stderr, "glimpse: no folder for captures\n");
      return;
    }
    unsigned char* rgba = MTLGetRawScreen();
    if (!rgba) {
      fprintf(stderr, "glimpse: frame %d cannot be read back\n", frame);
      continue;
    }
    char name[PATH_MAX + 80];
    const bool saved = kit::SaveCapture(captureFolder, names[i], rgba, MTL_primary_x, MTL_primary_y, name, sizeof name);
    free(rgba);
    if (!saved) {
      fprintf(stderr, "glimpse: capture %s cannot be written\n", names[i]);
      continue;
    }
    printf("glimpse: capture frame %d, window %d x %d, title \"%s\": %s\n", frame, MTL_primary_x, MTL_primary_y,
           window ? SDL_GetWindowTitle(window) : "", name);
    fflush(stdout);
  }
}

// ---- Folders ----

// The folder of the running program; empty when unknown.
void ProgramFolder(char* out, size_t size) {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  out[0] = 0;
  if (n <= 0) return;
  exe[n] = 0;
  char* slash = strrchr(exe, '/');
  if (!slash) return;
  *slash = 0;
  snprintf(out, size, "%s", exe);
}

bool Exists(const char* path) { return access(path, F_OK) == 0; }

bool CopyFile(const char* from, const char* to) {
  size_t size = 0;
  unsigned char* bytes = ReadWholeFile(from, &size);
  if (!bytes) return false;
  CFileReplace out;
  bool ok = out.Begin(to) && fwrite(bytes, 1, size, out.File()) == size;
  ok = ok ? out.Commit() : (out.Abort(), false);
  free(bytes);
  return ok;
}

// ---- Window ----

int OpenWindowC(int* width, int* height) {
  SDL_Rect screen = {0, 0, 0, 0};
  if (SDL_GetDisplayBounds(0, &screen) != 0) screen.w = screen.h = 0;
  const int h = (int)(screen.h * 0.7407407407407408);
  const int w = (int)((float)h * 1.5f);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  window = SDL_CreateWindow("Velmora Glimpse", screen.x + (int)((screen.w - w) * 0.5),
                            screen.y + (int)((screen.h - h) * 0.5), w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!window) {
    fprintf(stderr, "glimpse: no window: %s\n", SDL_GetError());
    return 0;
  }
  context = SDL_GL_CreateContext(window);
  if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
    fprintf(stderr, "glimpse: no OpenGL context: %s\n", SDL_GetError());
    return 0;
  }
  SDL_GL_SetSwapInterval(1);  // where the driver supports it
  SDL_RaiseWindow(window);
  GetWindowSizeC(width, height);
  ShellClearInput();
  if (kit::DriveStepCount()) {
    printf("glimpse: screen %d x %d, window %d x %d\n", screen.w, screen.h, *width, *height);
    fflush(stdout);
  }
  return 1;
}

// The grey waiting screen until a scene file is named, then the main program.
int AppRun() {
  ClearEditInput();
  ReadEvents();
  glClearColor(0.82f, 0.82f, 0.82f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SwapBufferC();
  while (!ShaderName[0]) {
    ReadEvents();
    if (quitRequested) return 0;
    usleep(1000);
  }
  return GAMES_PROGRAMME_PRINCIPAL();
}

// Copies a path of the open-file event; a path that does not fit is refused.
bool SetSceneName(const char* path) {
  if (!path || !path[0] || strlen(path) >= SHELL_PATH_SIZE) return false;
  snprintf(loadqel_fname, sizeof loadqel_fname, "%s", path);
  snprintf(ShaderName, sizeof ShaderName, "%s", loadqel_fname);
  return true;
}

}  // namespace

// ---- Keys and events ----

int ShellKeyIndex(int sym) {
  switch (sym) {
    case SDLK_LSHIFT: return 129;
    case SDLK_RSHIFT: return 130;
    case SDLK_LGUI: return 132;
    case SDLK_RGUI: return 133;
    case SDLK_LALT: return 135;
    case SDLK_RALT: return 136;
    case SDLK_LCTRL: return 138;
    case SDLK_RCTRL: return 139;
    case SDLK_CAPSLOCK: return 140;
    default: break;
  }
  const unsigned c = kit::SpecialKeyCharacter(sym);
  if (!c) return -1;
  return c < 256 ? (int)c : (int)(c - 0xF600);
}

void ShellClearInput() {
  memset(&MyUI, 0, sizeof MyUI);
  MyUI.lastKey = -1;
  memset(pressedBy, 0, sizeof pressedBy);
  pendingScancode = -1;
  orphanCount = 0;
}

int ShellQuitRequested() { return quitRequested; }

void ShellHandleEvent(const SDL_Event* event) {
  const SDL_Event& e = *event;
  switch (e.type) {
    case SDL_QUIT:
      quitRequested = 1;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quitRequested = 1;
      break;
    case SDL_DROPFILE:
      SetSceneName(e.drop.file);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      KeyEvent(e.key);
      break;
    case SDL_TEXTINPUT:
      TextEvent(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      MyUI.x = e.motion.x;
      MyUI.y = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int down = e.type == SDL_MOUSEBUTTONDOWN;
      MyUI.x = e.button.x;
      MyUI.y = e.button.y;
      if (e.button.button == SDL_BUTTON_LEFT) {
        MyUI.button[0] = down;
        MyUI.mouseDown = down;
        MyUI.mouseUp = !down;
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        MyUI.button[1] = down;
      } else if (e.button.button == SDL_BUTTON_MIDDLE) {
        MyUI.button[2] = down;
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      // Away from the user (y > 0) is step -1, towards the user step 1.
      int y = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y > 0) MyUI.wheel = -1;
      if (y < 0) MyUI.wheel = 1;
      break;
    }
    default:
      break;
  }
}

ShellInput* PollDeviceC() {
  MyUI.wheel = 0;
  for (int i = 0; i < orphanCount; i++) MyUI.keys[orphans[i]] = MyUI.timelapse[orphans[i]] = 0;
  orphanCount = 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (kit::DriveOwnsPointer(e)) continue;
    ShellHandleEvent(&e);
    if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
  }
  return &MyUI;
}

void GetWindowSizeC(int* width, int* height) {
  *width = *height = 0;
  if (window) SDL_GL_GetDrawableSize(window, width, height);
}

int ReadEvents() {
  if (framesOn) {
    frame++;
    DriveBeforePump();
  }
  const int oldW = WX, oldH = WY;
  memcpy(MyUI.keys, TabKeys, sizeof MyUI.keys);
  memcpy(MyUI.timelapse, timelapse, sizeof MyUI.timelapse);
  MyUI.button[0] = Bouton[0];
  MyUI.button[1] = Bouton[1];
  MyUI.keyDown = KeyDown;
  MyUI.keyDownPass = KeyDownPass;
  MyUI.keyUp = KeyUp;
  MyUI.wheel = 0;
  MyUI.mouseDown = mouseDown;
  MyUI.mouseUp = mouseUp;
  PollDeviceC();
  GetWindowSizeC(&WX, &WY);
  if (WX != oldW || WY != oldH) TAG_RESIZE = 1;
  xMouse = MyUI.x;
  yMouse = MyUI.y;
  memcpy(TabKeys, MyUI.keys, sizeof MyUI.keys);
  memcpy(timelapse, MyUI.timelapse, sizeof MyUI.timelapse);
  Capital = MyUI.capsLock;
  LastKeyDown = MyUI.lastKey;
  KeyDown = MyUI.keyDown;
  KeyDownPass = MyUI.keyDownPass;
  KeyUp = MyUI.keyUp;
  WHEEL = (float)MyUI.wheel;
  WHEEL_VALUE = MyUI.wheel;
  mouseDown = MyUI.mouseDown;
  mouseUp = MyUI.mouseUp;
  Bouton[0] = MyUI.button[0];
  Bouton[1] = MyUI.button[1];
  return TabKeys[27] == 0 && !quitRequested;
}

void SwapBufferC() {
  if (framesOn) DriveCaptures();
  if (window) SDL_GL_SwapWindow(window);
  usleep(27000);
}

void WindowNameC(const char* text) {
  if (!text || !strcmp(text, "(null)") || !window) return;
  char utf8[4 * SHELL_PATH_SIZE];
  Latin1ToUtf8(text, utf8, sizeof utf8);
  SDL_SetWindowTitle(window, utf8);
}

void SetMousePositionC(int x, int y) {
  if (window) SDL_WarpMouseInWindow(window, x, y);
  SDL_ShowCursor(SDL_DISABLE);
}

void WarpMouse(int x, int y) {
  SetMousePositionC(x, y);
  MyUI.x = x;
  MyUI.y = y;
}

void ShellStartFrames() {
  frame = 0;
  framesOn = 1;
}

void InstallShellClipboard() { InstallClipboard(kit::ClipboardLatin1, kit::SetClipboardLatin1); }

int ShellUserFolder() {
  const char* data = getenv("XDG_DATA_HOME");
  char base[PATH_MAX];
  if (data && data[0] == '/') {
    snprintf(base, sizeof base, "%s", data);
  } else {
    const char* home = getenv("HOME");
    if (!home || !home[0]) {
      const passwd* pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !home[0]) return 0;
    if ((size_t)snprintf(base, sizeof base, "%s/.local/share", home) >= sizeof base) return 0;
  }
  char folder[VELMORA_PARENTDIR_SIZE];
  if ((size_t)snprintf(folder, sizeof folder, "%s/RQT/Velmora", base) >= sizeof folder) return 0;
  // The settings file name must fit the program's 1024-byte paths.
  if (strlen(folder) + 32 >= VELMORA_PATH_SIZE || !MakeFolders(folder)) return 0;
  snprintf(parentdir, sizeof parentdir, "%s", folder);
  return 1;
}

int ShellMirrorResources(const char* root) {
  static const char* const kFiles[][2] = {{"Edit", "consola.ttf"}, {"Tutorials", "tutorial9.html"}};
  int ok = 1;
  for (const auto& f : kFiles) {
    char folder[VELMORA_PARENTDIR_SIZE + 32], to[VELMORA_PARENTDIR_SIZE + 64], from[PATH_MAX + 64];
    snprintf(folder, sizeof folder, "%s/%s", parentdir, f[0]);
    snprintf(to, sizeof to, "%s/%s", folder, f[1]);
    if (Exists(to)) continue;
    snprintf(from, sizeof from, "%s/%s/%s", root ? root : "", f[0], f[1]);
    if (!MakeFolders(folder) || !CopyFile(from, to)) ok = 0;
  }
  return ok;
}

int GlimpseMain(int argc, char** argv) {
  if (const char* path = getenv("VELMORA_GLIMPSE_DRIVE")) kit::LoadDriveFile(path, "glimpse");
  char programFolder[PATH_MAX];
  ProgramFolder(programFolder, sizeof programFolder);
  if (const char* folder = getenv("VELMORA_GLIMPSE_CAPTURES"))
    snprintf(captureFolder, sizeof captureFolder, "%s", folder);
  else if (programFolder[0])
    snprintf(captureFolder, sizeof captureFolder, "%s/../artifacts/glimpse", programFolder);
  kit::SetCaptureFolder(captureFolder);
  InstallShellClipboard();

  if (argc > 1 && !SetSceneName(argv[1])) {
    fprintf(stderr, "glimpse: the scene path is empty or longer than %d bytes\n", SHELL_PATH_SIZE - 1);
    return 1;
  }
  if (!ShellUserFolder()) {
    fprintf(stderr, "glimpse: no user data folder can be made (set HOME or XDG_DATA_HOME)\n");
    return 1;
  }
  // The data folders of the resources found from the program's folder.
  char resources[PATH_MAX], root[PATH_MAX + 32] = "";
  if (kit::ResourceFolder(resources, sizeof resources)) {
    snprintf(root, sizeof root, "%s/data", resources);
  } else {
    fprintf(stderr, "glimpse: the resource folder share/velmora beside the program's folder cannot be found\n");
  }
  ShellMirrorResources(root);

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "glimpse: no display: %s\n", SDL_GetError());
    return 1;
  }
  // Without a window system SDL may fall back to drawing nowhere; unless a
  // driver was asked for, that counts as no display.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = getenv("SDL_VIDEODRIVER");
  if (!(asked && asked[0]) && !(driver && (!strcmp(driver, "x11") || !strcmp(driver, "wayland")))) {
    fprintf(stderr, "glimpse: no display (set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run)\n");
    return 1;
  }
  if (!OpenWindowC(&WX, &WY)) return 1;
  GLInstall();
  GLSetSwapHook(SwapBufferC);
  SetEditVariant(EDIT_VARIANT_GLIMPSE);
  SDL_StartTextInput();

  const int status = AppRun();
  SaveCFG();
  GLSetSwapHook(nullptr);
  // The context, window and GL driver stay until the process ends: an unloaded
  // driver leaves leak reports that no suppression can name.
  return status;
}
