// Unattended runs and tests: the drive-file reader shared by the editor and
// glimpse, and the test driver. Input is pushed as SDL events so that the real
// translation runs; the driver finds windows and controls by outlet, sets texts,
// clicks, picks rows and menu items, reads the control tree and captures the
// window as shown.
//
// Drive-file lines, pass 1 being the main loop's first pass:
//   frame N key NAME            F1-F12, Escape, Return, Tab, Backspace, Delete,
//                               Up, Down, Left, Right, PageUp, PageDown, Home,
//                               End, Space, ShiftLeft, CtrlLeft, SuperLeft, or
//                               one character
//   frame N text TEXT           UTF-8 text (the rest of the line)
//   frame N move X Y            pointer to (X, Y) in window points, top-left origin
//   frame N click X Y [right]   press and release there
//   frame N down KEY            a key pressed and held across passes, its
//                               modifier (ShiftLeft ...) with it, until its
//                               up line (the names as for key)
//   frame N up KEY              lets a held key go
//   frame N tap KEY             a key pressed and let go within the pass (the
//                               next pump reads both; several make a burst)
//   frame N press X Y [right]   press there; held across passes (move lines
//                               drag it) until the file's next release line of
//                               that button, else released before the next
//                               pass's input (a button held over one frame)
//   frame N release X Y [right] ends the held press: up at X Y, the pointer
//                               moved there with the button down first
//   frame N wheel S             S steps, 1 towards the user
//   frame N drag X1 Y1 X2 Y2    press at X1 Y1, move, release at X2 Y2
//   frame N capture NAME        the window as shown after the pass (NAME: letters,
//                               digits, '_' and '-')
//   frame N close               the main window's close button
//   frame N field WINDOW CONTROL TEXT
//                               sets an editable field's or text view's text
//                               (the rest of the line, its bytes as they are;
//                               in a text view \n, \t, \" and \\ stand for a
//                               line break, a tab, a quote and a backslash, as
//                               the tree writes them) as if typed and runs its
//                               action
//   frame N press WINDOW CONTROL
//                               clicks the control at its middle through SDL
//                               events (two numbers instead: the form above)
//   frame N row WINDOW CONTROL ROW
//                               selects a table's row (a scroll view: its
//                               table's; a browser: a row of its last column)
//   frame N browse WINDOW PATH  clicks down the window's browser to an absolute
//                               path and double-clicks its last component
//   frame N tree NAME           writes ControlTree to <capture folder>/NAME.txt
//   frame N WORD ...            a kind the program registered (below)
// WINDOW is a controller's outlet (FindWindowByOutlet), CONTROL an outlet of its
// window; a window the kit does not know goes to the windows drawn inside the
// view (DriveViewHooks: in the editor the script dialogs, script<slot> item<n>,
// and the open message box, scriptbox ok). A line whose window or control is
// missing is reported on standard error when it is applied and does nothing.
// A press pairs with the first release line of its button after it (by pass,
// then file order) when no other press of that button comes between; an up,
// or a release, with nothing held is reported when applied and does nothing.
// Keys still held once the file's last pass has run are let go before the
// next pass's input, as a press without a release is; loading or clearing a
// file forgets what is held.
// Blank lines and lines starting with '#' are skipped; a bad line (an unknown
// kind among them) is reported on standard error and left out. A file holds at
// most DRIVE_STEPS steps, lines of fewer than DRIVE_LINE_SIZE bytes, and is read
// up to its first DRIVE_FILE_SIZE bytes.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace kit {

enum DriveKind {
  DRIVE_KEY,
  DRIVE_TEXT,
  DRIVE_MOVE,
  DRIVE_CLICK,
  DRIVE_WHEEL,
  DRIVE_DRAG,
  DRIVE_CAPTURE,
  DRIVE_CLOSE,
  DRIVE_REGISTERED,  // a registered kind: DriveStep::registered says which
  DRIVE_PRESS,
  DRIVE_FIELD,
  DRIVE_PRESS_CONTROL,
  DRIVE_ROW,
  DRIVE_BROWSE,
  DRIVE_TREE,
  DRIVE_KEY_DOWN,
  DRIVE_KEY_UP,
  DRIVE_RELEASE,
  DRIVE_KEY_TAP,
};
enum {
  DRIVE_STEPS = 8192,
  DRIVE_OUTLET_SIZE = 64,
  DRIVE_TEXT_SIZE = 1024,
  DRIVE_LINE_SIZE = 1200,
  DRIVE_FILE_SIZE = 1 << 20,
  DRIVE_KINDS = 16,      // kinds a program may register
  DRIVE_WORD_SIZE = 16,  // a registered kind's word, its terminator included
};

struct DriveStep {
  int pass = 0;
  DriveKind kind = DRIVE_KEY;
  int registered = -1;              // DRIVE_REGISTERED: the kind's index
  int key = 0;                      // SDL keycode
  char text[DRIVE_TEXT_SIZE] = {};  // text, a path, or the capture's or tree's name
  char window[DRIVE_OUTLET_SIZE] = {};   // the window's and the control's outlets
  char control[DRIVE_OUTLET_SIZE] = {};
  int row = 0;
  int x = 0, y = 0, x2 = 0, y2 = 0;
  bool right = false;
  bool held = false;  // DRIVE_PRESS: kept down until its release line
  int wheel = 0;
};

// ---- Kinds the program adds ----
//
// A registered kind's line is "frame N WORD REST". parse gets REST (what
// follows the word and its blanks, without the line end) and the step, whose
// pass and kind are set; it fills the step's fields it needs (text holds at
// most DRIVE_TEXT_SIZE - 1 bytes) and returns false for a bad line. apply
// runs for each step of that kind in DriveBeforePump, before the pass's own
// events are pushed, in the file's order.
typedef bool (*DriveParseFunction)(const char* rest, DriveStep* step);
typedef void (*DriveApplyFunction)(const DriveStep* step);
// False, nothing registered, when the word is not 1 to 15 lower-case letters,
// names a built-in or registered kind, a function is null or DRIVE_KINDS
// kinds are registered. Lines are parsed when a file is loaded: register first.
bool RegisterDriveKind(const char* word, DriveParseFunction parse, DriveApplyFunction apply);
void ClearDriveKinds();

// Reads a drive file, replacing what was loaded; bad lines are reported as
// "<program>: drive file line L left out". False when it cannot be read.
bool LoadDriveFile(const char* path, const char* program);
// The same from text in memory (tests).
void LoadDriveText(const char* text, const char* program);
void ClearDrive();
int DriveStepCount();
// The mouse id the drive's own pointer events carry.
enum { DRIVE_MOUSE = 0x56444D53 };
// True for a pointer move of the display server once a loaded drive has moved
// the mouse itself: the drive's position holds then (windows of other programs
// on the same display would otherwise move it under the drive's steps).
bool DriveOwnsPointer(const SDL_Event& e);
const DriveStep* DriveStepAt(int index);

// Before pass n's pump: applies pass n's steps of registered kinds, releases
// the keys and the one-pass button of the earlier pass (and, past the last
// pass, what is still held), then pushes pass n's keys, held keys and their
// ups, texts, pointer moves, clicks, presses and releases, wheel steps, drags
// and close as SDL events for the window.
void DriveBeforePump(int pass, SDL_Window* window);
// The names of the captures due after pass n; returns their count (at most max).
int DriveCaptures(int pass, const char** names, int max);
// The last pass the file names (0 when empty).
int DriveLastPass();
// The pass DriveBeforePump last ran for (0: none since the file was loaded).
int DrivePumpedPass();
// True when the pass last pumped has captures due (the compositor then keeps
// that pass's frame for them).
bool DriveCaptureDue();

// The folder the program's captures go to, where "tree" lines write too
// (empty: the tree lines write nothing).
void SetCaptureFolder(const char* folder);
const char* CaptureFolder();
// Writes ControlTree as "<folder>/<name>.txt", making the folder (mode 0700);
// false when it cannot be written.
bool SaveControlTree(const char* folder, const char* name, char* out, int size);

// Writes RGBA pixels (top row first) as "<folder>/<name>.png", making the folder
// (mode 0700); the path written goes to out. False when it cannot be written.
bool SaveCapture(const char* folder, const char* name, const unsigned char* rgba, int width, int height,
                 char* out, int size);

// ---- Scripted input (SDL events for the next pump) ----

// The SDL keycode of a drive key name; 0 when unknown.
int DriveKeyCode(const char* name);
// Presses a key (with the text event SDL would send for it on the current
// keymap, shifted when Shift is held by the driver); it is released by
// ReleaseDriverKeys, which leaves the keys of down lines held.
void DriverKey(int sdlKeycode, SDL_Window* window);
void ReleaseDriverKeys(SDL_Window* window);
// Modifiers held by the driver for the following keys (SDL KMOD_* bits).
void DriverHoldModifiers(int sdlMod);
void DriverText(const char* utf8, SDL_Window* window);
void DriverMove(int x, int y, SDL_Window* window);
void DriverClick(int x, int y, bool right, SDL_Window* window);
// Two left clicks there, the second with SDL's click count 2.
void DriverDoubleClick(int x, int y, SDL_Window* window);
void DriverDrag(int x1, int y1, int x2, int y2, SDL_Window* window);
void DriverWheel(int steps, SDL_Window* window);  // 1 towards the user
void DriverClose(SDL_Window* window);
// A game-pad button of a controller instance (SDL_CONTROLLER_BUTTON_*).
void DriverPadButton(int instance, int button, bool down);

// ---- Windows drawn inside the view ----
//
// The library that draws windows of its own inside the main window's view (the
// in-view toolkit's script dialogs) installs these; unset, such windows are
// unknown. apply gets a press, field or row line whose window the kit does not
// know, with the main window; it pushes what a user does at the control's place
// as drawn this frame (DriverPressAt ...) and answers DRIVE_VIEW_DONE, or says
// what is missing. tree appends those windows to ControlTree, in its form and
// with rectangles in window points; it returns the bytes written (cut to size).
enum DriveViewAnswer { DRIVE_VIEW_DONE, DRIVE_VIEW_NO_WINDOW, DRIVE_VIEW_NO_CONTROL, DRIVE_VIEW_REFUSED };
struct DriveViewHooks {
  DriveViewAnswer (*apply)(const DriveStep* step, SDL_Window* window);
  int (*tree)(char* out, int size);
};
void SetDriveViewHooks(const DriveViewHooks* hooks);  // null: none
// A point of the view in its pixels from its top-left corner (the main
// screen's backing scale factor of them a point) in window points from the
// window's top-left corner, rounded.
void ViewPointToWindow(double x, double y, int* wx, int* wy);
// A left press at (X, Y) in window points pushed before the pump `later` passes
// from the one being applied (0: this one), released before the next pass's
// input, as a press line's button; loading or clearing a file forgets those due.
void DriverPressAt(int x, int y, int later, SDL_Window* window);

// ---- Windows and controls ----

struct DialogWindow;
struct Control;
struct TableView;
struct Menu;

// A shown window, else a window of the main interface file, by outlet.
DialogWindow* FindWindowByOutlet(const char* outlet);
// A control of that window by its outlet.
Control* FindControlByOutlet(const char* windowOutlet, const char* controlOutlet);
// Sets an editable field's or text view's text as if typed (the caret after
// it), then runs its action; false when it is neither.
bool DriverSetText(Control* field, const char* latin1);
// Clicks a control through SDL events at its middle (the window must be shown);
// the caller pumps.
bool DriverClickControl(DialogWindow* window, Control* control);
// The same at a point of a shown window's content (window points from its
// bottom left); double: a double click.
bool DriverClickInWindow(DialogWindow* window, double x, double y, bool twice);
// Selects a row as a click would; false when out of range.
bool DriverPickRow(TableView* table, int row);
struct Browser;
// Selects a browser's rows column by column down to an absolute path (each
// row's delegate path compared with the path's prefix) and double-clicks the
// last one; false when a component is missing.
bool DriverBrowse(DialogWindow* window, Browser* browser, const char* path);
// Clicks a window's default or cancel button (caller pumps); false when it
// has none or is not shown.
bool DriverPressDefault(DialogWindow* window);
bool DriverPressCancel(DialogWindow* window);
// Picks the item of a menu by title (as shown); false when missing or greyed.
bool DriverPickMenuItem(Menu* menu, const char* title);
// The shown windows and their controls as text, one line each: "window OUTLET
// "TITLE" x y w h [key]", then "  KIND OUTLET "TEXT" x y w h [value]" where
// the value is a slider's or progress bar's value, a button's, check box's or
// radio button's state, a table's selected row (and "rows R,R..." with
// multipleSelection), a browser's "columns N selected C rows R,R...", then
// "[hidden]" "[disabled]". A text view's text is cut to 60 bytes; line breaks,
// tabs, quotes and backslashes in texts are written \n \t \" \\. Each
// browser column follows as "    column C [selected R] "NAME" ...". The bytes
// written (cut to size). The view's windows (DriveViewHooks) follow.
int ControlTree(char* out, int size);

}  // namespace kit
