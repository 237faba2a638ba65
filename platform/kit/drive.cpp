// The drive-file reader and the test driver: input pushed as SDL events,
// windows and controls found by outlet, the control tree, captures.
#include "platform/kit/drive.h"

#include <SDL2/SDL.h>  // Required for: SDL_PushEvent(), keymap
#include <errno.h>     // Required for: errno, EEXIST
#include <limits.h>    // Required for: PATH_MAX
#include <math.h>      // Required for: lround()
#include <stdarg.h>    // Required for: va_list
#include <stdio.h>     // Required for: fread(), fgets(), snprintf()
#include <stdlib.h>    // Required for: atoi(), strtol()
#include <string.h>    // Required for: strcmp(), memset()
#include <sys/stat.h>  // Required for: mkdir(), stat()

#include <algorithm>  // Required for: std::stable_sort()
#include <string>     // Required for: the file's text
#include <vector>  // Required for: the steps

#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "image/png.h"
#include "platform/kit/app.h"  // Required for: EventViewLeft(), EventViewTop()
#include "platform/kit/controls.h"
#include "platform/kit/keys.h"
#include "platform/kit/layout.h"
#include "platform/kit/screen.h"
#include "platform/kit/uifile.h"
#include "platform/kit/view.h"  // Required for: MainScreen()
#include "platform/kit/window.h"

namespace kit {

namespace {

std::vector<DriveStep> steps;
// Set once the drive has moved, pressed or turned the mouse itself.
bool drivePointer = false;
int pumpedPass = 0;  // the pass DriveBeforePump last ran for
int pointerX = 0, pointerY = 0;  // where the drive moved the pointer last

struct RegisteredKind {
  char word[DRIVE_WORD_SIZE];
  DriveParseFunction parse;
  DriveApplyFunction apply;
};
RegisteredKind kinds[DRIVE_KINDS];
int kindCount = 0;

const char* const kBuiltinWords[] = {"key",   "text",  "move",  "click",  "press", "wheel", "drag",  "capture",
                                     "close", "field", "row",   "browse", "tree",  "down",  "up",    "release",
                                     "tap"};
char captureFolder[4096] = "";

int FindKind(const char* word) {
  for (int i = 0; i < kindCount; i++)
    if (!strcmp(kinds[i].word, word)) return i;
  return -1;
}

enum { HELD = 64 };
int heldKeys[HELD];  // one-pass keys, released before the next pass
int heldCount = 0;
int heldMod = 0;
int downKeys[HELD];  // keys of down lines, held until their up lines
int downCount = 0;
// The button a one-pass "press" line holds until the next pass, and where (0: none).
int pressedButton = 0, pressedX = 0, pressedY = 0;
// Presses the view's windows asked for a later pass.
struct LaterPress {
  int pass, x, y;
};
std::vector<LaterPress> laterPresses;
DriveViewHooks viewHooks = {};
// Buttons held by paired press lines until their release lines: left, right.
bool buttonDown[2] = {false, false};

int DownMods();

Uint32 WindowId(SDL_Window* window) { return window ? SDL_GetWindowID(window) : 0; }

bool CaptureNameOk(const char* name) {
  if (!name[0]) return false;
  for (const char* p = name; *p; p++)
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_' || *p == '-'))
      return false;
  return true;
}

// Reads whole integers from text; false when there are not exactly n of them.
bool Integers(const char* text, int* out, int n, const char** rest) {
  const char* p = text;
  for (int i = 0; i < n; i++) {
    char* end = nullptr;
    const long v = strtol(p, &end, 10);
    if (end == p || v < -100000 || v > 100000) return false;
    out[i] = (int)v;
    p = end;
  }
  *rest = p;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool Blank(const char* p) {
  for (; *p; p++)
    if (!IsBlank(*p)) return false;
  return true;
}

// An outlet name (letters, digits, '_', '-', '.'; fewer than
// DRIVE_OUTLET_SIZE bytes) after blanks; used: the bytes read.
bool OutletWord(const char* text, char* out, int* used) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  int n = 0;
  while (p[n] && !IsBlank(p[n])) {
    const char c = p[n];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
          c == '.') ||
        n >= DRIVE_OUTLET_SIZE - 1)
      return false;
    out[n] = c;
    n++;
  }
  out[n] = 0;
  *used = (int)(p + n - text);
  return n > 0;
}

// Parses one line into a step; false when it is malformed.
bool ParseLine(const char* line, DriveStep* d) {
  int pass = 0, wordEnd = -1;
  char what[DRIVE_WORD_SIZE] = "";
  if (sscanf(line, "frame %d %15s%n", &pass, what, &wordEnd) < 2 || wordEnd < 0 || pass < 1 || pass > 1000000)
    return false;
  // A longer word is no kind at all, not one cut to 15 letters.
  if (line[wordEnd] && !IsBlank(line[wordEnd])) return false;
  const char* rest = line + wordEnd;
  while (IsBlank(*rest)) rest++;
  *d = DriveStep();
  d->pass = pass;
  const int registered = FindKind(what);
  if (registered >= 0) {
    d->kind = DRIVE_REGISTERED;
    d->registered = registered;
    return kinds[registered].parse(rest, d) && d->kind == DRIVE_REGISTERED && d->registered == registered &&
           d->pass == pass && memchr(d->text, 0, sizeof d->text);
  }
  int v[4];
  const char* after = nullptr;
  if (!strcmp(what, "key") || !strcmp(what, "down") || !strcmp(what, "up") || !strcmp(what, "tap")) {
    char name[32] = "";
    if (sscanf(rest, "%31s", name) != 1) return false;
    d->kind = what[0] == 'k'   ? DRIVE_KEY
              : what[0] == 'd' ? DRIVE_KEY_DOWN
              : what[0] == 't' ? DRIVE_KEY_TAP
                               : DRIVE_KEY_UP;
    d->key = DriveKeyCode(name);
    return d->key != 0 && Blank(rest + strspn(rest, " \t") + strlen(name));
  }
  if (!strcmp(what, "text")) {
    d->kind = DRIVE_TEXT;
    size_t n = strcspn(rest, "\r\n");
    if (!n || n >= sizeof d->text) return false;
    memcpy(d->text, rest, n);
    d->text[n] = 0;
    return true;
  }
  if (!strcmp(what, "press") && !Integers(rest, v, 2, &after)) {
    // press WINDOW CONTROL
    d->kind = DRIVE_PRESS_CONTROL;
    int used = 0, more = 0;
    return OutletWord(rest, d->window, &used) && OutletWord(rest + used, d->control, &more) &&
           Blank(rest + used + more);
  }
  if (!strcmp(what, "field") || !strcmp(what, "row")) {
    d->kind = what[0] == 'f' ? DRIVE_FIELD : DRIVE_ROW;
    int used = 0, more = 0;
    if (!OutletWord(rest, d->window, &used) || !OutletWord(rest + used, d->control, &more)) return false;
    const char* tail = rest + used + more;
    if (d->kind == DRIVE_ROW) return Integers(tail, v, 1, &after) && Blank(after) && v[0] >= 0 && (d->row = v[0], true);
    // The text: the rest of the line after one blank (it may be empty).
    if (*tail == ' ' || *tail == '\t') tail++;
    const size_t n = strcspn(tail, "\r\n");
    if (n >= sizeof d->text) return false;
    memcpy(d->text, tail, n);
    d->text[n] = 0;
    return true;
  }
  if (!strcmp(what, "browse")) {
    d->kind = DRIVE_BROWSE;
    int used = 0;
    if (!OutletWord(rest, d->window, &used)) return false;
    const char* tail = rest + used;
    while (*tail == ' ' || *tail == '\t') tail++;
    size_t n = strcspn(tail, "\r\n");
    while (n && IsBlank(tail[n - 1])) n--;
    if (!n || n >= sizeof d->text || tail[0] != '/') return false;
    memcpy(d->text, tail, n);
    d->text[n] = 0;
    return true;
  }
  if (!strcmp(what, "tree")) {
    char name[64] = "";
    if (sscanf(rest, "%63s", name) != 1 || !CaptureNameOk(name) || !Blank(rest + strspn(rest, " \t") + strlen(name)))
      return false;
    d->kind = DRIVE_TREE;
    memcpy(d->text, name, strlen(name) + 1);
    return true;
  }
  if (!strcmp(what, "move") || !strcmp(what, "click") || !strcmp(what, "press") || !strcmp(what, "release")) {
    if (!Integers(rest, v, 2, &after)) return false;
    d->kind = what[0] == 'm' ? DRIVE_MOVE : what[0] == 'c' ? DRIVE_CLICK : what[0] == 'p' ? DRIVE_PRESS : DRIVE_RELEASE;
    d->x = v[0];
    d->y = v[1];
    while (*after == ' ' || *after == '\t') after++;
    if (d->kind != DRIVE_MOVE && !strncmp(after, "right", 5)) {
      d->right = true;
      after += 5;
    }
    return Blank(after);
  }
  if (!strcmp(what, "wheel")) {
    if (!Integers(rest, v, 1, &after) || !Blank(after) || v[0] == 0 || v[0] < -100 || v[0] > 100) return false;
    d->kind = DRIVE_WHEEL;
    d->wheel = v[0];
    return true;
  }
  if (!strcmp(what, "drag")) {
    if (!Integers(rest, v, 4, &after) || !Blank(after)) return false;
    d->kind = DRIVE_DRAG;
    d->x = v[0], d->y = v[1], d->x2 = v[2], d->y2 = v[3];
    return true;
  }
  if (!strcmp(what, "capture")) {
    char name[64] = "";
    if (sscanf(rest, "%63s", name) != 1 || !CaptureNameOk(name) || !Blank(rest + strspn(rest, " \t") + strlen(name)))
      return false;
    d->kind = DRIVE_CAPTURE;
    memcpy(d->text, name, strlen(name) + 1);
    return true;
  }
  if (!strcmp(what, "close")) {
    d->kind = DRIVE_CLOSE;
    return Blank(rest);
  }
  return false;
}

// Marks the presses a release line of their button ends (held across passes);
// the others stay one-pass presses.
void PairPresses() {
  std::vector<int> order(steps.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = (int)i;
  std::stable_sort(order.begin(), order.end(), [](int a, int b) { return steps[a].pass < steps[b].pass; });
  int open[2] = {-1, -1};
  for (const int i : order) {
    DriveStep& d = steps[i];
    if (d.kind == DRIVE_PRESS) {
      open[d.right] = i;
    } else if (d.kind == DRIVE_RELEASE && open[d.right] >= 0) {
      steps[open[d.right]].held = true;
      open[d.right] = -1;
    }
  }
}

// Forgets what the drive holds, without events.
void ForgetHeld() {
  pressedButton = 0;
  laterPresses.clear();
  buttonDown[0] = buttonDown[1] = false;
  heldMod &= ~DownMods();
  downCount = 0;
}

void ReadLines(const char* text, size_t length, const char* program) {
  steps.clear();
  drivePointer = false;
  ForgetHeld();
  int number = 0;
  size_t at = 0;
  while (at < length) {
    size_t end = at;
    while (end < length && text[end] != '\n') end++;
    char line[DRIVE_LINE_SIZE];
    const size_t n = end - at < sizeof line - 1 ? end - at : sizeof line - 1;
    const bool tooLong = end - at >= sizeof line - 1;
    memcpy(line, text + at, n);
    line[n] = 0;
    if (n && line[n - 1] == '\r') line[n - 1] = 0;
    at = end + 1;
    number++;
    if (Blank(line) || line[0] == '#') continue;
    DriveStep d;
    if (tooLong || steps.size() >= DRIVE_STEPS || !ParseLine(line, &d)) {
      fprintf(stderr, "%s: drive file line %d left out\n", program ? program : "drive", number);
      continue;
    }
    steps.push_back(d);
  }
  PairPresses();
}

void PushMouseButton(int x, int y, bool down, int button, SDL_Window* window, int clicks = 1) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = WindowId(window);
  e.button.which = DRIVE_MOUSE;
  e.button.button = (Uint8)button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = (Uint8)clicks;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
  drivePointer = true;
}

void PushMotion(int x, int y, Uint32 state, SDL_Window* window) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = WindowId(window);
  e.motion.which = DRIVE_MOUSE;
  pointerX = x;
  pointerY = y;
  e.motion.state = state;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
  drivePointer = true;
}

// Modifier state bits of a modifier key, 0 for other keys.
int ModOfKey(int key) {
  switch (key) {
    case SDLK_LSHIFT:
      return KMOD_LSHIFT;
    case SDLK_RSHIFT:
      return KMOD_RSHIFT;
    case SDLK_LCTRL:
      return KMOD_LCTRL;
    case SDLK_RCTRL:
      return KMOD_RCTRL;
    case SDLK_LGUI:
      return KMOD_LGUI;
    case SDLK_LALT:
      return KMOD_LALT;
    default:
      return 0;
  }
}

// The buttons the drive holds down, as SDL motion state bits.
Uint32 ButtonMask() {
  Uint32 mask = 0;
  if (buttonDown[0] || pressedButton == SDL_BUTTON_LEFT) mask |= SDL_BUTTON_LMASK;
  if (buttonDown[1] || pressedButton == SDL_BUTTON_RIGHT) mask |= SDL_BUTTON_RMASK;
  return mask;
}

int DownMods() {
  int mod = 0;
  for (int i = 0; i < downCount; i++) mod |= ModOfKey(downKeys[i]);
  return mod;
}

void PushKey(int key, bool down, int mod, SDL_Window* window) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.windowID = WindowId(window);
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = (Uint16)mod;
  SDL_PushEvent(&e);
}

}  // namespace

// ---- Registered kinds ----

bool RegisterDriveKind(const char* word, DriveParseFunction parse, DriveApplyFunction apply) {
  if (!word || !parse || !apply || kindCount >= DRIVE_KINDS) return false;
  const size_t n = strlen(word);
  if (n < 1 || n >= DRIVE_WORD_SIZE) return false;
  for (const char* p = word; *p; p++)
    if (*p < 'a' || *p > 'z') return false;
  for (const char* b : kBuiltinWords)
    if (!strcmp(b, word)) return false;
  if (FindKind(word) >= 0) return false;
  RegisteredKind& k = kinds[kindCount++];
  memcpy(k.word, word, n + 1);
  k.parse = parse;
  k.apply = apply;
  return true;
}

void ClearDriveKinds() { kindCount = 0; }

// ---- Drive file ----

bool LoadDriveFile(const char* path, const char* program) {
  FILE* f = OpenRegularFile(path);
  if (!f) {
    fprintf(stderr, "%s: the drive file %s cannot be read\n", program ? program : "drive", path ? path : "");
    steps.clear();
    return false;
  }
  std::string text;
  char block[65536];
  bool more = false;
  for (;;) {
    const size_t room = DRIVE_FILE_SIZE - text.size();
    const size_t n = fread(block, 1, room < sizeof block ? room : sizeof block, f);
    text.append(block, n);
    if (n == 0) break;
    if (text.size() == DRIVE_FILE_SIZE) {
      more = fgetc(f) != EOF;
      break;
    }
  }
  fclose(f);
  if (more)
    fprintf(stderr, "%s: the drive file %s is read up to its first %d bytes\n", program ? program : "drive", path,
            (int)DRIVE_FILE_SIZE);
  ReadLines(text.data(), text.size(), program);
  return true;
}

void LoadDriveText(const char* text, const char* program) { ReadLines(text, text ? strlen(text) : 0, program); }

void ClearDrive() {
  steps.clear();
  drivePointer = false;
  pumpedPass = 0;
  ForgetHeld();
}

bool DriveCaptureDue() {
  for (int i = 0; i < (int)steps.size(); i++)
    if (steps[i].pass == pumpedPass && steps[i].kind == DRIVE_CAPTURE) return true;
  return false;
}
int DriveStepCount() { return (int)steps.size(); }

bool DriveOwnsPointer(const SDL_Event& e) {
  return !steps.empty() && drivePointer && e.type == SDL_MOUSEMOTION && e.motion.which != DRIVE_MOUSE;
}
const DriveStep* DriveStepAt(int index) { return index >= 0 && index < (int)steps.size() ? &steps[index] : nullptr; }

int DrivePumpedPass() { return pumpedPass; }

int DriveLastPass() {
  int last = 0;
  for (int i = 0; i < (int)steps.size(); i++)
    if (steps[i].pass > last) last = steps[i].pass;
  return last;
}

namespace {

void Refuse(const DriveStep& d, const char* what) {
  fprintf(stderr, "drive: frame %d: %s\n", d.pass, what);
}

Control* FirstOfKind(DialogWindow* w, int kind) {
  for (int i = 0; w && i < w->viewCount; i++)
    if (w->views[i]->kind == kind) return w->views[i];
  return nullptr;
}

// A text view's line: \n a line break, \t a tab, \" a quote and \\ a
// backslash, as the control tree writes them; any other byte as it is.
std::string Unescaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; p++) {
    if (*p == '\\' && (p[1] == 'n' || p[1] == 't' || p[1] == '"' || p[1] == '\\')) {
      out += p[1] == 'n' ? '\n' : p[1] == 't' ? '\t' : p[1];
      p++;
    } else {
      out += *p;
    }
  }
  return out;
}

// The lines that act on windows and controls by outlet.
void ApplyControlStep(const DriveStep& d, SDL_Window* window) {
  if (d.kind == DRIVE_TREE) {
    char path[4200];
    if (!SaveControlTree(captureFolder, d.text, path, sizeof path)) Refuse(d, "the control tree cannot be written");
    return;
  }
  DialogWindow* w = FindWindowByOutlet(d.window);
  if (!w && d.kind != DRIVE_BROWSE && viewHooks.apply) {
    switch (viewHooks.apply(&d, window)) {
      case DRIVE_VIEW_DONE:
        return;
      case DRIVE_VIEW_NO_CONTROL:
        Refuse(d, "no such control");
        return;
      case DRIVE_VIEW_REFUSED:
        Refuse(d, "the control does not take it");
        return;
      case DRIVE_VIEW_NO_WINDOW:
        break;
    }
  }
  if (!w) {
    Refuse(d, "no such window");
    return;
  }
  if (d.kind == DRIVE_BROWSE) {
    Browser* b = static_cast<Browser*>(FirstOfKind(w, KIND_BROWSER));
    if (!b || !DriverBrowse(w, b, d.text)) Refuse(d, "the path cannot be browsed to");
    return;
  }
  Control* c = FindControlByOutlet(d.window, d.control);
  if (!c) {
    Refuse(d, "no such control");
    return;
  }
  bool done = false;
  switch (d.kind) {
    case DRIVE_FIELD:
      done = DriverSetText(c, c->kind == KIND_TEXT_VIEW ? Unescaped(d.text).c_str() : d.text);
      break;
    case DRIVE_PRESS_CONTROL:
      done = DriverClickControl(w, c);
      break;
    case DRIVE_ROW:
      if (c->kind == KIND_TABLE) done = DriverPickRow(static_cast<TableView*>(c), d.row);
      if (c->kind == KIND_SCROLL) done = DriverPickRow(&static_cast<ScrollView*>(c)->table, d.row);
      if (c->kind == KIND_BROWSER) {
        Browser* b = static_cast<Browser*>(c);
        done = b->ClickRow(b->columnCount - 1, d.row);
      }
      break;
    default:
      break;
  }
  if (!done) Refuse(d, "the control does not take it");
}

void PressKey(int key, SDL_Window* window);

void HoldKey(const DriveStep& d, SDL_Window* window) {
  for (int i = 0; i < downCount; i++)
    if (downKeys[i] == d.key) {
      Refuse(d, "the key is held already");
      return;
    }
  if (downCount >= HELD) {
    Refuse(d, "too many keys held");
    return;
  }
  downKeys[downCount++] = d.key;
  PressKey(d.key, window);
}

// Down and up within the pass, before the next pump.
void TapKey(const DriveStep& d, SDL_Window* window) {
  PressKey(d.key, window);
  heldMod &= ~ModOfKey(d.key);
  heldMod |= DownMods();
  PushKey(d.key, false, heldMod, window);
}

void LetKeyGo(const DriveStep& d, SDL_Window* window) {
  int at = 0;
  while (at < downCount && downKeys[at] != d.key) at++;
  if (at == downCount) {
    Refuse(d, "the key is not held");
    return;
  }
  for (int i = at + 1; i < downCount; i++) downKeys[i - 1] = downKeys[i];
  downCount--;
  heldMod &= ~ModOfKey(d.key);
  PushKey(d.key, false, heldMod, window);
}

// What down and press lines still hold: up, keys last held first, buttons
// where the pointer is (a paired press has its release, so none normally).
void LetHeldGo(SDL_Window* window) {
  for (int i = downCount - 1; i >= 0; i--) {
    heldMod &= ~ModOfKey(downKeys[i]);
    PushKey(downKeys[i], false, heldMod, window);
  }
  downCount = 0;
  for (int b = 0; b < 2; b++)
    if (buttonDown[b]) {
      buttonDown[b] = false;
      PushMouseButton(pointerX, pointerY, false, b ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT, window);
    }
}

}  // namespace

void DriveBeforePump(int pass, SDL_Window* window) {
  pumpedPass = pass;
  for (int i = 0; i < (int)steps.size(); i++) {
    const DriveStep& d = steps[i];
    // A kind cleared since the file was read is applied no more.
    if (d.pass == pass && d.kind == DRIVE_REGISTERED && d.registered >= 0 && d.registered < kindCount)
      kinds[d.registered].apply(&d);
  }
  ReleaseDriverKeys(window);
  if (pressedButton) {
    PushMouseButton(pressedX, pressedY, false, pressedButton, window);
    pressedButton = 0;
  }
  if (pass > DriveLastPass()) LetHeldGo(window);
  for (size_t i = 0; i < laterPresses.size();) {
    if (laterPresses[i].pass != pass) {
      i++;
      continue;
    }
    const LaterPress p = laterPresses[i];
    laterPresses.erase(laterPresses.begin() + (long)i);
    DriverPressAt(p.x, p.y, 0, window);
  }
  for (int i = 0; i < (int)steps.size(); i++) {
    const DriveStep& d = steps[i];
    if (d.pass != pass) continue;
    switch (d.kind) {
      case DRIVE_KEY:
        DriverKey(d.key, window);
        break;
      case DRIVE_TEXT:
        DriverText(d.text, window);
        break;
      case DRIVE_MOVE:
        DriverMove(d.x, d.y, window);
        break;
      case DRIVE_CLICK:
        DriverClick(d.x, d.y, d.right, window);
        break;
      case DRIVE_KEY_DOWN:
        HoldKey(d, window);
        break;
      case DRIVE_KEY_UP:
        LetKeyGo(d, window);
        break;
      case DRIVE_KEY_TAP:
        TapKey(d, window);
        break;
      case DRIVE_PRESS: {
        // One one-pass button at a time: a later press in the pass lets it go.
        if (pressedButton) {
          PushMouseButton(pressedX, pressedY, false, pressedButton, window);
          pressedButton = 0;
        }
        const int button = d.right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        PushMotion(d.x, d.y, ButtonMask(), window);
        PushMouseButton(d.x, d.y, true, button, window);
        if (d.held) {
          buttonDown[d.right] = true;
        } else {
          pressedButton = button;
          pressedX = d.x;
          pressedY = d.y;
        }
        break;
      }
      case DRIVE_RELEASE:
        if (!buttonDown[d.right]) {
          Refuse(d, "the button is not held");
          break;
        }
        if (d.x != pointerX || d.y != pointerY) PushMotion(d.x, d.y, ButtonMask(), window);
        buttonDown[d.right] = false;
        PushMouseButton(d.x, d.y, false, d.right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT, window);
        break;
      case DRIVE_WHEEL:
        DriverWheel(d.wheel, window);
        break;
      case DRIVE_DRAG:
        DriverDrag(d.x, d.y, d.x2, d.y2, window);
        break;
      case DRIVE_CLOSE:
        DriverClose(window);
        break;
      case DRIVE_FIELD:
      case DRIVE_PRESS_CONTROL:
      case DRIVE_ROW:
      case DRIVE_BROWSE:
      case DRIVE_TREE:
        ApplyControlStep(d, window);
        break;
      case DRIVE_CAPTURE:
      case DRIVE_REGISTERED:
        break;
    }
  }
}

int DriveCaptures(int pass, const char** names, int max) {
  int n = 0;
  for (int i = 0; i < (int)steps.size() && n < max; i++)
    if (steps[i].pass == pass && steps[i].kind == DRIVE_CAPTURE) names[n++] = steps[i].text;
  return n;
}

namespace {

// Makes a folder and those above it (mode 0700) and writes the path of
// "<folder>/<name><ending>" (the folder made absolute) to path.
bool FolderFile(const char* folder, const char* name, const char* ending, char* path, size_t size) {
  if (!folder || !folder[0] || !name || !CaptureNameOk(name)) return false;
  char p[PATH_MAX];
  if ((size_t)snprintf(p, sizeof p, "%s", folder) >= sizeof p) return false;
  for (char* s = p + 1; *s; s++) {
    if (*s != '/') continue;
    *s = 0;
    if (mkdir(p, 0700) != 0 && errno != EEXIST) return false;
    *s = '/';
  }
  if (mkdir(p, 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (stat(p, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  char full[PATH_MAX];
  if (!realpath(p, full)) return false;
  return (size_t)snprintf(path, size, "%s/%s%s", full, name, ending) < size;
}

}  // namespace

void SetCaptureFolder(const char* folder) { CopyText(captureFolder, sizeof captureFolder, folder ? folder : ""); }
const char* CaptureFolder() { return captureFolder; }

bool SaveControlTree(const char* folder, const char* name, char* out, int size) {
  if (out && size > 0) out[0] = 0;
  char path[PATH_MAX + 80];
  if (!FolderFile(folder, name, ".txt", path, sizeof path)) return false;
  std::vector<char> tree(1 << 20);
  const int n = ControlTree(tree.data(), (int)tree.size());
  if (n < 0 || n >= (int)tree.size() - 1) return false;  // cut: not the whole tree
  // Written beside, then renamed over: a failed write leaves no half file.
  const std::string part = std::string(path) + ".part";
  FILE* f = fopen(part.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(tree.data(), 1, (size_t)n, f) == (size_t)n;
  if (fclose(f) != 0 || !ok || rename(part.c_str(), path) != 0) {
    remove(part.c_str());
    return false;
  }
  if (out && size > 0) snprintf(out, (size_t)size, "%s", path);
  return true;
}

bool SaveCapture(const char* folder, const char* name, const unsigned char* rgba, int width, int height, char* out,
                 int size) {
  if (out && size > 0) out[0] = 0;
  if (!rgba || width <= 0 || height <= 0) return false;
  char path[PATH_MAX + 80];
  if (!FolderFile(folder, name, ".png", path, sizeof path)) return false;
  struct stat st;
  IMAGE_DATAS image = {const_cast<unsigned char*>(rgba), width, height, 0, 0, 0};
  SAVE_PNG(path, &image, 0);
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return false;
  if (out && size > 0) snprintf(out, (size_t)size, "%s", path);
  return true;
}

// ---- Scripted input ----

int DriveKeyCode(const char* name) {
  static const struct {
    const char* name;
    int key;
  } kKeys[] = {
      {"SuperLeft", SDLK_LGUI}, {"CtrlLeft", SDLK_LCTRL},    {"ShiftLeft", SDLK_LSHIFT},    {"Escape", SDLK_ESCAPE},
      {"Return", SDLK_RETURN},  {"Tab", SDLK_TAB},           {"Backspace", SDLK_BACKSPACE}, {"Delete", SDLK_DELETE},
      {"Up", SDLK_UP},          {"Down", SDLK_DOWN},         {"Left", SDLK_LEFT},           {"Right", SDLK_RIGHT},
      {"PageUp", SDLK_PAGEUP},  {"PageDown", SDLK_PAGEDOWN}, {"Home", SDLK_HOME},           {"End", SDLK_END},
      {"Space", SDLK_SPACE}};
  if (!name) return 0;
  for (const auto& k : kKeys)
    if (!strcmp(name, k.name)) return k.key;
  if (name[0] == 'F' && name[1] >= '1' && name[1] <= '9' &&
      (!name[2] || (name[2] >= '0' && name[2] <= '9' && !name[3]))) {
    const int n = atoi(name + 1);
    if (n >= 1 && n <= 12) return SDLK_F1 + n - 1;
  }
  if (name[0] > 32 && name[0] < 127 && name[1] == 0) {
    const char c = name[0] >= 'A' && name[0] <= 'Z' ? (char)(name[0] - 'A' + 'a') : name[0];
    return c;
  }
  return 0;
}

void DriverKey(int key, SDL_Window* window) {
  if (heldCount < HELD) heldKeys[heldCount++] = key;
  PressKey(key, window);
}

namespace {

// Key down with the modifiers held, then the text SDL would send for it.
void PressKey(int key, SDL_Window* window) {
  const int mod = ModOfKey(key);
  heldMod |= mod;
  PushKey(key, true, heldMod, window);
  // The text SDL would send: the key's character on the current keymap, none
  // for Ctrl chords and keys without text.
  if (mod || (heldMod & (KMOD_CTRL | KMOD_GUI)) || key < 32 || key >= 127) return;
  const SDL_Scancode sc = SDL_GetScancodeFromKey(key);
  int typed = KeymapAvailable() && sc ? KeyOfScancode(sc) : key;
  if (typed < 32 || typed > 255) typed = key;
  if ((heldMod & KMOD_SHIFT) && typed >= 'a' && typed <= 'z') typed -= 32;
  const char latin[2] = {(char)typed, 0};
  char utf8[8];
  Latin1ToUtf8(latin, utf8, sizeof utf8);
  DriverText(utf8, window);
}

}  // namespace

void ReleaseDriverKeys(SDL_Window* window) {
  for (int i = heldCount - 1; i >= 0; i--) {
    heldMod &= ~ModOfKey(heldKeys[i]);
    heldMod |= DownMods();
    PushKey(heldKeys[i], false, heldMod, window);
  }
  heldCount = 0;
  heldMod = DownMods();
}

void DriverHoldModifiers(int mod) { heldMod = mod; }

void DriverText(const char* utf8, SDL_Window* window) {
  if (!utf8) return;
  // SDL's text events hold at most 31 bytes; longer texts go in pieces, split
  // between characters.
  const size_t n = strlen(utf8);
  size_t at = 0;
  while (at < n) {
    size_t piece = n - at < 31 ? n - at : 31;
    while (piece > 0 && at + piece < n && ((unsigned char)utf8[at + piece] & 0xC0) == 0x80) piece--;
    if (!piece) break;
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId(window);
    memcpy(e.text.text, utf8 + at, piece);
    SDL_PushEvent(&e);
    at += piece;
  }
}

void DriverMove(int x, int y, SDL_Window* window) { PushMotion(x, y, ButtonMask(), window); }

void DriverClick(int x, int y, bool right, SDL_Window* window) {
  const int button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
  PushMotion(x, y, 0, window);
  PushMouseButton(x, y, true, button, window);
  PushMouseButton(x, y, false, button, window);
}

void DriverDoubleClick(int x, int y, SDL_Window* window) {
  PushMotion(x, y, 0, window);
  for (int clicks = 1; clicks <= 2; clicks++) {
    PushMouseButton(x, y, true, SDL_BUTTON_LEFT, window, clicks);
    PushMouseButton(x, y, false, SDL_BUTTON_LEFT, window, clicks);
  }
}

void DriverDrag(int x1, int y1, int x2, int y2, SDL_Window* window) {
  PushMotion(x1, y1, 0, window);
  PushMouseButton(x1, y1, true, SDL_BUTTON_LEFT, window);
  PushMotion((x1 + x2) / 2, (y1 + y2) / 2, SDL_BUTTON_LMASK, window);
  PushMotion(x2, y2, SDL_BUTTON_LMASK, window);
  PushMouseButton(x2, y2, false, SDL_BUTTON_LEFT, window);
}

void DriverWheel(int steps, SDL_Window* window) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = WindowId(window);
  e.wheel.which = DRIVE_MOUSE;
  e.wheel.y = -steps;  // a step towards the user
  e.wheel.preciseY = (float)-steps;
  e.wheel.mouseX = pointerX;  // where the drive's pointer is
  e.wheel.mouseY = pointerY;
  SDL_PushEvent(&e);
  drivePointer = true;
}

void DriverClose(SDL_Window* window) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = WindowId(window);
  SDL_PushEvent(&e);
}

void DriverPadButton(int instance, int button, bool down) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = instance;
  e.cbutton.button = (Uint8)button;
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

// ---- Windows and controls ----

DialogWindow* FindWindowByOutlet(const char* outlet) {
  if (!outlet) return nullptr;
  for (int i = WindowCount() - 1; i >= 0; i--)
    if (!strcmp(WindowAt(i)->outlet, outlet)) return WindowAt(i);
  return InterfaceWindow(MainInterfaceFile(), outlet);
}

Control* FindControlByOutlet(const char* windowOutlet, const char* controlOutlet) {
  DialogWindow* w = FindWindowByOutlet(windowOutlet);
  if (!w || !controlOutlet) return nullptr;
  for (int i = 0; i < w->viewCount; i++)
    if (!strcmp(w->views[i]->outlet, controlOutlet)) return w->views[i];
  return nullptr;
}

bool DriverSetText(Control* c, const char* latin1) {
  if (!c || !latin1) return false;
  if (c->kind == KIND_TEXT_FIELD && static_cast<TextField*>(c)->editable) {
    static_cast<TextField*>(c)->SetString(latin1);
  } else if (c->kind == KIND_TEXT_VIEW && static_cast<TextView*>(c)->editable) {
    TextView* v = static_cast<TextView*>(c);
    v->SetString(latin1);
    v->caret = v->anchor = (int)v->text.size();  // typed: the caret after the text
  } else {
    return false;
  }
  c->SendAction();
  return true;
}

bool DriverClickInWindow(DialogWindow* w, double cx, double cy, bool twice) {
  if (!w || !w->visible) return false;
  const Rect in = WindowRectInView(w);
  const Rect view = ViewRectInWindow();
  // View points (y up) to window points (y down).
  const int x = (int)(in.x + cx);
  const int y = (int)(view.y + view.h - (in.y + cy));
  if (twice)
    DriverDoubleClick(x, y, MainWindow());
  else
    DriverClick(x, y, false, MainWindow());
  return true;
}

bool DriverClickControl(DialogWindow* w, Control* c) {
  if (!w || !c || !w->visible) return false;
  return DriverClickInWindow(w, c->frame.x + c->frame.w / 2, c->frame.y + c->frame.h / 2, false);
}

bool DriverPickRow(TableView* table, int row) { return table && table->SelectRow(row); }

bool DriverPickMenuItem(Menu* menu, const char* itemTitle) {
  if (!menu || !itemTitle) return false;
  for (int i = 0; i < menu->count; i++)
    if (!menu->items[i].separator && !strcmp(menu->items[i].title, itemTitle)) return PickMenuItem(menu, i);
  return false;
}

namespace {

const char* KindName(int kind) {
  static const char* const kNames[] = {"control", "label", "field",   "button", "check", "slider",
                                       "progress", "box",  "image",   "table",  "scroll", "browser",
                                       "path",     "radio", "textview"};
  return kind >= 0 && kind <= KIND_TEXT_VIEW ? kNames[kind] : "control";
}

void Append(char* out, int size, int* at, const char* format, ...) __attribute__((format(printf, 4, 5)));
void Append(char* out, int size, int* at, const char* format, ...) {
  if (*at >= size - 1) return;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(out + *at, (size_t)(size - *at), format, args);
  va_end(args);
  if (n > 0) *at = *at + n < size - 1 ? *at + n : size - 1;
}

// A text in double quotes, its first limit bytes, breaks and quotes escaped.
void AppendQuoted(char* out, int size, int* at, const char* text, size_t limit) {
  std::string q = "\"";
  for (size_t i = 0; text && text[i] && i < limit; i++) {
    const char c = text[i];
    if (c == '\n') q += "\\n";
    else if (c == '\t') q += "\\t";
    else if (c == '"' || c == '\\') q += '\\', q += c;
    else q += c;
  }
  q += '"';
  Append(out, size, at, "%s", q.c_str());
}

void AppendRows(char* out, int size, int* at, const std::vector<int>& rows) {
  Append(out, size, at, " rows ");
  if (rows.empty()) Append(out, size, at, "-");
  for (size_t i = 0; i < rows.size(); i++) Append(out, size, at, i ? ",%d" : "%d", rows[i]);
}

}  // namespace

void SetDriveViewHooks(const DriveViewHooks* hooks) { viewHooks = hooks ? *hooks : DriveViewHooks{}; }

void ViewPointToWindow(double x, double y, int* wx, int* wy) {
  const Screen* screen = MainScreen();
  const double scale = screen && screen->backingScaleFactor > 0 ? screen->backingScaleFactor : 1;
  *wx = (int)lround(EventViewLeft() + x / scale);
  *wy = (int)lround(EventViewTop() + y / scale);
}

void DriverPressAt(int x, int y, int later, SDL_Window* window) {
  if (later > 0) {
    laterPresses.push_back({pumpedPass + later, x, y});
    return;
  }
  // One one-pass button at a time, as press lines.
  if (pressedButton) PushMouseButton(pressedX, pressedY, false, pressedButton, window);
  PushMotion(x, y, ButtonMask(), window);
  PushMouseButton(x, y, true, SDL_BUTTON_LEFT, window);
  pressedButton = SDL_BUTTON_LEFT;
  pressedX = x;
  pressedY = y;
}

int ControlTree(char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  int at = 0;
  for (int i = 0; i < WindowCount(); i++) {
    const DialogWindow* w = WindowAt(i);
    const Rect r = WindowRectInView(w);
    Append(out, size, &at, "window %s ", w->outlet[0] ? w->outlet : "-");
    AppendQuoted(out, size, &at, w->title, sizeof w->title);
    Append(out, size, &at, " %g %g %g %g%s\n", r.x, r.y, r.w, r.h, w == KeyWindow() ? " key" : "");
    for (int k = 0; k < w->viewCount; k++) {
      const Control* c = w->views[k];
      const char* text = "";
      size_t limit = 4096;
      switch (c->kind) {
        case KIND_LABEL:
        case KIND_TEXT_FIELD:
          text = static_cast<const TextField*>(c)->value;
          break;
        case KIND_BUTTON:
        case KIND_CHECK_BOX:
        case KIND_RADIO:
          text = static_cast<const Button*>(c)->title;
          break;
        case KIND_BOX:
          text = static_cast<const Box*>(c)->title;
          break;
        case KIND_PATH:
          text = static_cast<const PathControl*>(c)->url;
          break;
        case KIND_TEXT_VIEW:
          text = static_cast<const TextView*>(c)->String();
          limit = 60;
          break;
        default:
          break;
      }
      Append(out, size, &at, "  %s %s ", KindName(c->kind), c->outlet[0] ? c->outlet : "-");
      AppendQuoted(out, size, &at, text, limit);
      Append(out, size, &at, " %g %g %g %g", c->frame.x, c->frame.y, c->frame.w, c->frame.h);
      if (c->kind == KIND_SLIDER) Append(out, size, &at, " %g", static_cast<const Slider*>(c)->value);
      if (c->kind == KIND_PROGRESS) Append(out, size, &at, " %g", static_cast<const ProgressIndicator*>(c)->value);
      if (c->kind == KIND_CHECK_BOX || c->kind == KIND_BUTTON || c->kind == KIND_RADIO)
        Append(out, size, &at, " %d", static_cast<const Button*>(c)->state);
      if (c->kind == KIND_TABLE) {
        const TableView* t = static_cast<const TableView*>(c);
        Append(out, size, &at, " %d", t->selectedRow);
        if (t->multipleSelection) AppendRows(out, size, &at, t->selectedRows);
      }
      const Browser* b = c->kind == KIND_BROWSER ? static_cast<const Browser*>(c) : nullptr;
      if (b) {
        Append(out, size, &at, " columns %d selected %d", b->columnCount, b->selectedColumn);
        AppendRows(out, size, &at, b->selectedRows);
      }
      if (c->hidden) Append(out, size, &at, " hidden");
      if (!c->enabled) Append(out, size, &at, " disabled");
      Append(out, size, &at, "\n");
      for (int col = 0; b && col < b->columnCount && col < BROWSER_COLUMNS; col++) {
        Append(out, size, &at, "    column %d", col);
        if (b->selected[col] >= 0) Append(out, size, &at, " selected %d", b->selected[col]);
        for (int row = 0, rows = b->RowCount(col); row < rows && at < size - 1; row++) {
          void* item = b->ItemAt(col, row);
          Append(out, size, &at, " ");
          AppendQuoted(out, size, &at, item && b->delegate.name ? b->delegate.name(b->context, item) : "", 4096);
        }
        Append(out, size, &at, "\n");
      }
    }
  }
  if (viewHooks.tree && at < size - 1) {
    const int n = viewHooks.tree(out + at, size - at);
    if (n > 0) at += n < size - at ? n : size - at - 1;
  }
  return at;
}

bool DriverBrowse(DialogWindow* window, Browser* browser, const char* path) {
  if (!window || !browser || !path || path[0] != '/' || !browser->delegate.path) return false;
  size_t n = strlen(path);
  while (n > 1 && path[n - 1] == '/') n--;  // "/a/b/" is "/a/b"
  for (int column = 0; column < BROWSER_COLUMNS; column++) {
    int found = -1;
    bool whole = false;
    for (int row = 0, rows = browser->RowCount(column); row < rows && found < 0; row++) {
      const char* p = browser->delegate.path(browser->context, browser->ItemAt(column, row));
      size_t k = p ? strlen(p) : 0;
      while (k > 1 && p[k - 1] == '/') k--;
      if (!k || k > n || strncmp(p, path, k)) continue;
      if (k == n) {
        found = row;
        whole = true;
      } else if (path[k] == '/') {
        found = row;
      }
    }
    if (found < 0) return false;
    if (whole) return browser->DoubleClickRow(column, found);
    if (!browser->ClickRow(column, found)) return false;
  }
  return false;
}

bool DriverPressDefault(DialogWindow* window) {
  return window && window->visible && window->defaultButton && DriverClickControl(window, window->defaultButton);
}

bool DriverPressCancel(DialogWindow* window) {
  return window && window->visible && window->cancelButton && DriverClickControl(window, window->cancelButton);
}

}  // namespace kit
