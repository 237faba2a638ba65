// The editor's input: the 3D view's key and mouse handlers and the game-pad
// callback write the raw input block MyUI while events are drained; once a
// frame ReadEvents exchanges the block with the engine's key tables and mouse
// globals. Also the keyboard layout detection and the pointer warp.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kit {
struct Event;
struct HIDManager;
struct HIDValue;
}  // namespace kit

enum { INPUT_KEYS = 512, GAMEPAD_BUTTONS = 20 };

// Fixed key indexes of the modifier keys.
enum {
  KEY_ANY_SHIFT = 328,
  KEY_LEFT_SHIFT = 329,
  KEY_RIGHT_SHIFT = 330,
  KEY_ANY_CONTROL = 331,
  KEY_LEFT_CONTROL = 332,
  KEY_RIGHT_CONTROL = 333,
  KEY_ANY_OPTION = 334,
  KEY_LEFT_OPTION = 335,
  KEY_RIGHT_OPTION = 336,
  KEY_ANY_COMMAND = 337,
  KEY_LEFT_COMMAND = 338,
  KEY_RIGHT_COMMAND = 339,
  KEY_CAPS = 340
};

// The raw input block.
struct InputBlock {
  int32_t ButtonLeft, ButtonRight, ButtonMiddle;
  int32_t PointerX, PointerY;  // view points from the top-left corner
  int32_t WheelStep;           // 1 wheel turned towards the user, -1 away, 0 none
  uint8_t KeyDownFlag, KeyDownPassFlag, KeyUpFlag;
  int32_t KeyUpCode;
  uint32_t LastKeyCode;
  uint8_t CapsFlag;
  int32_t KeyState[INPUT_KEYS];
  int32_t KeyRepeat[INPUT_KEYS];
  int32_t PlainKeyState[INPUT_KEYS];
  int32_t MouseUpEvent, MouseDownEvent;
  int32_t AccentKeyState;  // 0 none, 1 circumflex pending, 2 diaeresis pending
};
extern InputBlock MyUI;

// Engine globals of the input not kept by the in-view editors.
extern int TabKeysScans[INPUT_KEYS];  // by the character without modifiers, a-z folded
extern int KeyCodeUp;                 // last key released, -666 none
extern unsigned char KeyUp, Capital;
extern int mouseDown, mouseUp;
extern int WarpMousing;      // 0 idle, 1 warped, -1 suspended
extern int KEYBOARD_LAYOUT;  // 2 AZERTY, 1 QWERTZ, 0 other
extern int gamepadbuttons[GAMEPAD_BUTTONS];
extern kit::HIDManager* hidManager;

// Shell state the input reads: frames running, a dialog frame shown, the
// scale from view points to pixels, the view size in pixels (defined with the
// start-up, startup.h).
extern unsigned char MainFrame, dialogframe;
extern float retina;
extern int WX, WY;

// The view's context menu (null: none until the menus exist).
extern void (*ViewContextMenuHook)();

// One input read: copy in, pump, copy out. Returns 1.
int ReadEvents(int mode = 1);
// Drains the pending events into MyUI; mode 1 lets a right click open the
// view's context menu. Returns the block.
InputBlock* PollDeviceC(int mode);
// View size in pixels: the view's points times retina.
void GetWindowSizeC(int* width, int* height);

// Moves the pointer to a view position in pixels / in points.
void WarpMouse(int x, int y);
void SetMousePositionC(int x, int y);

// The key code that types a character on the current keyboard; 0xFFFF none.
unsigned short keyCodeForChar(char c);
// The same in layout data of size bytes; every offset is checked against size.
unsigned short keyCodeForCharWithLayout(char c, const unsigned char* layout, size_t size);
// KEYBOARD_LAYOUT from where 'a' and 'z' lie.
void DetectKeyboardLayout();

// Clears the editing keys (backspace, arrows, forward delete, page keys).
void clearkeys();
// French-layout character of the same key with Shift, or its alternative output.
int convertkeymap(int ch, bool shift, bool alternative);

// Game pads.
void setupGamepad();
void gamepadWasAdded(void* context, int result, void* sender, int device);
void gamepadWasRemoved(void* context, int result, void* sender, int device);
void gamepadAction(void* context, int result, void* sender, const kit::HIDValue& value);

// The 3D view's input handlers, and the dispatch that the view, as first
// responder, gives every event.
namespace AppDUZODViewInput {
void keyDown(const kit::Event& e);
void keyUp(const kit::Event& e);
void flagsChanged(const kit::Event& e);
void mouseMoved(const kit::Event& e);
void mouseDragged(const kit::Event& e);
void rightMouseDragged(const kit::Event& e);
void otherMouseDragged(const kit::Event& e);
void mouseDown(const kit::Event& e);
void mouseUp(const kit::Event& e);
void rightMouseDown(const kit::Event& e);
void rightMouseUp(const kit::Event& e);
void otherMouseDown(const kit::Event& e);
void otherMouseUp(const kit::Event& e);
void scrollWheel(const kit::Event& e);
void handleEvent(const kit::Event& e);
// Forgets which entries the held keys set.
void forgetPresses();
}  // namespace AppDUZODViewInput
