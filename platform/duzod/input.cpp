// The editor's keyboard, mouse and game-pad input.
#include "platform/duzod/input.h"

#include <math.h>    // Required for: lround()
#include <stdio.h>   // Required for: fputs()
#include <string.h>  // Required for: memcpy()

#include <deque>  // Required for: the events held back for a later read

#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "platform/duzod/startup.h"
#include "platform/kit/app.h"
#include "platform/kit/hid.h"
#include "platform/kit/keys.h"
#include "platform/kit/screen.h"

InputBlock MyUI;
int TabKeysScans[INPUT_KEYS];
int KeyCodeUp = -666;
unsigned char KeyUp = 0, Capital = 0;
int mouseDown = 0, mouseUp = 0;
int WarpMousing = 0;
int KEYBOARD_LAYOUT = 0;
int gamepadbuttons[GAMEPAD_BUTTONS];
kit::HIDManager* hidManager = nullptr;
void (*ViewContextMenuHook)() = nullptr;

static_assert((int)INPUT_KEYS == (int)EDIT_KEYS, "the key tables are exchanged whole");

namespace {

// Index of a character in the key tables; -1 for characters that have none.
int KeyIndex(unsigned c) {
  if (c < 256) return (int)c;
  if (c >= 0xF700 && c <= 0xF7FF) return (int)(c - 0xF600);
  return -1;
}

// A count of a key event's characters, bounded by the arrays that hold them.
int Characters(int count) { return count < 0 ? 0 : count > kit::EVENT_CHARACTERS ? (int)kit::EVENT_CHARACTERS : count; }

int FoldLetter(int index) { return index >= 'A' && index <= 'Z' ? index - 'A' + 'a' : index; }

// Entries each held key set on its press, by key code (128 for text without a
// key, 129 for the rest), so that its release clears them.
enum { PRESS_SLOTS = 130, PRESS_ENTRIES = kit::EVENT_CHARACTERS };
struct PressRecord {
  int count;
  int index[PRESS_ENTRIES];
};
PressRecord presses[PRESS_SLOTS];

PressRecord& PressOf(unsigned keyCode) {
  if (keyCode < 128) return presses[keyCode];
  return presses[keyCode == kit::KEY_NONE ? 128 : 129];
}

void Refresh(unsigned flags) {
  int* k = MyUI.KeyState;
  if (!(flags & kit::MOD_SHIFT)) k[KEY_LEFT_SHIFT] = k[KEY_RIGHT_SHIFT] = 0;
  if (!(flags & kit::MOD_CONTROL)) k[KEY_LEFT_CONTROL] = k[KEY_RIGHT_CONTROL] = 0;
  if (!(flags & kit::MOD_OPTION)) k[KEY_LEFT_OPTION] = k[KEY_RIGHT_OPTION] = 0;
  if (!(flags & kit::MOD_COMMAND)) k[KEY_LEFT_COMMAND] = k[KEY_RIGHT_COMMAND] = 0;
  k[KEY_ANY_SHIFT] = k[KEY_LEFT_SHIFT] || k[KEY_RIGHT_SHIFT] ? 1 : 0;
  k[KEY_ANY_CONTROL] = k[KEY_LEFT_CONTROL] || k[KEY_RIGHT_CONTROL] ? 1 : 0;
  k[KEY_ANY_OPTION] = k[KEY_LEFT_OPTION] || k[KEY_RIGHT_OPTION] ? 1 : 0;
  k[KEY_ANY_COMMAND] = (flags & kit::MOD_COMMAND) && (k[KEY_LEFT_COMMAND] || k[KEY_RIGHT_COMMAND]) ? 1 : 0;
}

unsigned Accented(unsigned c, int state) {
  static const char kPlain[] = "eauioEAUIO";
  static const unsigned char kCircumflex[] = {0xEA, 0xE2, 0xFB, 0xEE, 0xF4, 0xCA, 0xC2, 0xDB, 0xCE, 0xD4};
  static const unsigned char kDiaeresis[] = {0xEB, 0xE4, 0xFC, 0xEF, 0xF6, 0xCB, 0xC4, 0xDC, 0xCF, 0xD6};
  for (int i = 0; i < 10; i++)
    if (c == (unsigned char)kPlain[i]) return state == 1 ? kCircumflex[i] : kDiaeresis[i];
  return c;
}

unsigned Read16(const unsigned char* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}
size_t Read32(const unsigned char* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

// True when [offset, offset + bytes) lies inside size bytes.
bool Inside(size_t offset, size_t bytes, size_t size) { return offset <= size && bytes <= size - offset; }

// ---- Events held back for a later read ----
//
// The frame sees the key tables as a read leaves them, so a read shows it each
// key's press before its release, one typed character (LastKeyDown holds one),
// one released key (KeyCodeUp) and one change of each modifier, and no change of
// a modifier after a press. An event that would hide one the read has applied
// waits, with every event after it, for the next read.

struct Held {
  kit::Event event;
  bool more;  // a further character of a press already made
};
std::deque<Held> waiting;
enum { WAITING_MAX = 4096 };

// What the read under way has applied.
struct ReadMarks {
  bool reading, typed, pressed, released;
  bool slots[PRESS_SLOTS];  // press slots of the keys pressed
  bool flags[128];          // modifier key codes changed
};
ReadMarks marks;

bool Types(const kit::Event& e) {
  for (int i = 0; i < Characters(e.characterCount); i++)
    if (KeyIndex(e.characters[i]) > 0) return true;
  return false;
}

bool SetsEntries(const kit::Event& e) {
  if (Types(e)) return true;
  for (int i = 0; i < Characters(e.ignoringCount); i++)
    if (KeyIndex(e.charactersIgnoringModifiers[i]) > 0) return true;
  return false;
}

int SlotOf(unsigned keyCode) { return (int)(&PressOf(keyCode) - presses); }

bool Fits(const Held& h) {
  const kit::Event& e = h.event;
  switch (e.type) {
    case kit::EVENT_KEY_DOWN: return !marks.typed || !Types(e);
    case kit::EVENT_KEY_UP: return !marks.released && !marks.slots[SlotOf(e.keyCode)];
    case kit::EVENT_FLAGS_CHANGED: return !marks.pressed && !marks.flags[e.keyCode & 127];
    default: return true;
  }
}

}  // namespace

// ---- View handlers ----

namespace AppDUZODViewInput {

void forgetPresses() {
  memset(presses, 0, sizeof presses);
  waiting.clear();
  memset(&marks, 0, sizeof marks);
}

namespace {

// A key-down; first is clear for a further character of a press already made.
void KeyDownPart(const kit::Event& e, bool first) {
  Refresh(e.modifierFlags);
  if (first && e.keyCode == 33) {
    if (MyUI.AccentKeyState) {
      MyUI.AccentKeyState = 0;
      MyUI.KeyDownFlag = MyUI.KeyDownPassFlag = 1;
      MyUI.LastKeyCode = 94;
    } else {
      MyUI.AccentKeyState = MyUI.KeyState[KEY_ANY_SHIFT] ? 2 : 1;
    }
  }
  const int plain = Characters(e.ignoringCount), typed = Characters(e.characterCount);
  for (int i = 0; i < plain; i++) {
    const int index = KeyIndex(e.charactersIgnoringModifiers[i]);
    if (index > 0) MyUI.PlainKeyState[FoldLetter(index)] = 1;
  }
  PressRecord& press = PressOf(e.keyCode);
  if (first && !e.isARepeat) press.count = 0;
  for (int i = 0; i < typed; i++) {
    unsigned c = e.characters[i];
    if (KeyIndex(c) <= 0) continue;
    if (MyUI.AccentKeyState) {
      c = Accented(c, MyUI.AccentKeyState);
      MyUI.AccentKeyState = 0;
    }
    const int index = KeyIndex(c);
    MyUI.KeyState[index] = 1;
    MyUI.KeyDownFlag = MyUI.KeyDownPassFlag = 1;
    MyUI.LastKeyCode = (uint32_t)index;
    // Function keys (arrows, F1-F12, insert, delete, home, end, page keys) type no character.
    if (index >= 256) MyUI.KeyDownFlag = 0;
    if (press.count < PRESS_ENTRIES) press.index[press.count++] = index;
  }
}

}  // namespace

void keyDown(const kit::Event& e) { KeyDownPart(e, true); }

void keyUp(const kit::Event& e) {
  Refresh(e.modifierFlags);
  const int plain = Characters(e.ignoringCount), typed = Characters(e.characterCount);
  for (int i = 0; i < plain; i++) {
    const int index = KeyIndex(e.charactersIgnoringModifiers[i]);
    if (index >= 0) MyUI.PlainKeyState[FoldLetter(index)] = 0;
  }
  for (int i = 0; i < typed; i++) {
    const int index = KeyIndex(e.characters[i]);
    if (index < 0) continue;
    MyUI.KeyState[index] = MyUI.KeyRepeat[index] = 0;
    MyUI.KeyUpFlag = 1;
    MyUI.KeyUpCode = index;
  }
  // What the press set, though the modifiers or an accent changed it since.
  PressRecord& press = PressOf(e.keyCode);
  for (int i = 0; i < press.count; i++) MyUI.KeyState[press.index[i]] = MyUI.KeyRepeat[press.index[i]] = 0;
  press.count = 0;
}

void flagsChanged(const kit::Event& e) {
  int* k = MyUI.KeyState;
  switch (e.keyCode) {
    case 54: k[KEY_RIGHT_COMMAND] ^= 1; break;
    case 55: k[KEY_LEFT_COMMAND] ^= 1; break;
    case 56: k[KEY_LEFT_SHIFT] ^= 1; break;
    case 57:
      k[KEY_CAPS] ^= 1;
      MyUI.CapsFlag = (uint8_t)k[KEY_CAPS];
      break;
    case 58: k[KEY_LEFT_OPTION] ^= 1; break;
    case 59: k[KEY_LEFT_CONTROL] ^= 1; break;
    case 60: k[KEY_RIGHT_SHIFT] ^= 1; break;
    case 61: k[KEY_RIGHT_OPTION] ^= 1; break;
    case 62: k[KEY_RIGHT_CONTROL] ^= 1; break;
    default: break;
  }
  if (e.keyCode == 54 || e.keyCode == 55 || e.keyCode == 58 || e.keyCode == 61) clearkeys();
  Refresh(e.modifierFlags);
}

void mouseMoved(const kit::Event& e) {
  MyUI.PointerX = (int)e.x;
  MyUI.PointerY = (int)((kit::EventViewHeight() - 1) - (int)e.y);
}
void mouseDragged(const kit::Event& e) { mouseMoved(e); }
void rightMouseDragged(const kit::Event& e) { mouseMoved(e); }
void otherMouseDragged(const kit::Event& e) { mouseMoved(e); }

// A left press in this read, though its release may come in the same read.
bool leftPressed = false;
void mouseDown(const kit::Event&) {
  MyUI.ButtonLeft = 1;
  leftPressed = true;
  MyUI.MouseDownEvent = 1;
  MyUI.MouseUpEvent = 0;
}
void mouseUp(const kit::Event&) {
  MyUI.ButtonLeft = 0;
  MyUI.MouseUpEvent = 1;
  MyUI.MouseDownEvent = 0;
}
// A press and its release in one read still open the view's context menu.
bool rightPressed = false;
void rightMouseDown(const kit::Event&) {
  MyUI.ButtonRight = 1;
  rightPressed = true;
}
void rightMouseUp(const kit::Event&) { MyUI.ButtonRight = 0; }
void otherMouseDown(const kit::Event&) { MyUI.ButtonMiddle = 1; }
void otherMouseUp(const kit::Event&) { MyUI.ButtonMiddle = 0; }

void scrollWheel(const kit::Event& e) {
  if (e.deltaY < 0) MyUI.WheelStep = 1;
  if (e.deltaY > 0) MyUI.WheelStep = -1;
}

namespace {

void Dispatch(const kit::Event& e) {
  switch (e.type) {
    case kit::EVENT_KEY_DOWN: keyDown(e); break;
    case kit::EVENT_KEY_UP: keyUp(e); break;
    case kit::EVENT_FLAGS_CHANGED: flagsChanged(e); break;
    case kit::EVENT_MOUSE_MOVED: mouseMoved(e); break;
    case kit::EVENT_LEFT_DRAGGED: mouseDragged(e); break;
    case kit::EVENT_RIGHT_DRAGGED: rightMouseDragged(e); break;
    case kit::EVENT_OTHER_DRAGGED: otherMouseDragged(e); break;
    case kit::EVENT_LEFT_DOWN: mouseDown(e); break;
    case kit::EVENT_LEFT_UP: mouseUp(e); break;
    case kit::EVENT_RIGHT_DOWN: rightMouseDown(e); break;
    case kit::EVENT_RIGHT_UP: rightMouseUp(e); break;
    case kit::EVENT_OTHER_DOWN: otherMouseDown(e); break;
    case kit::EVENT_OTHER_UP: otherMouseUp(e); break;
    case kit::EVENT_SCROLL_WHEEL: scrollWheel(e); break;
    default: break;
  }
}

void Apply(const Held& h) {
  const kit::Event& e = h.event;
  if (e.type == kit::EVENT_KEY_DOWN) {
    KeyDownPart(e, !h.more);
    if (Types(e)) marks.typed = true;
    if (SetsEntries(e)) {
      marks.pressed = true;
      marks.slots[SlotOf(e.keyCode)] = true;
    }
    return;
  }
  Dispatch(e);
  if (e.type == kit::EVENT_KEY_UP) marks.released = true;
  if (e.type == kit::EVENT_FLAGS_CHANGED) marks.flags[e.keyCode & 127] = true;
}

bool Moves(const kit::Event& e) {
  return e.type == kit::EVENT_MOUSE_MOVED || e.type == kit::EVENT_LEFT_DRAGGED || e.type == kit::EVENT_RIGHT_DRAGGED ||
         e.type == kit::EVENT_OTHER_DRAGGED;
}

void Wait(const Held& h) {
  const kit::Event& e = h.event;
  // A repeat that cannot go now is dropped: repeats must not pile up behind a slow frame.
  if (e.type == kit::EVENT_KEY_DOWN && e.isARepeat && !h.more) return;
  if (Moves(e) && !waiting.empty() && waiting.back().event.type == e.type) {
    waiting.back() = h;  // only the last position of a move counts
    return;
  }
  if (waiting.size() >= WAITING_MAX) {
    Apply(h);
    return;
  }
  waiting.push_back(h);
}

void Offer(const Held& h) {
  if (waiting.empty() && (!marks.reading || Fits(h)))
    Apply(h);
  else
    Wait(h);
}

}  // namespace

// A key-down of several characters types them one at a time; text without a
// key of its own (a key without a key code is taken as such) lets each
// character go before the next goes down, so the application's release of
// such text is not needed.
void handleEvent(const kit::Event& e) {
  const bool keyless = e.keyCode == kit::KEY_NONE;
  if (e.type == kit::EVENT_KEY_UP && keyless) return;
  const int typed = Characters(e.characterCount);
  if (e.type != kit::EVENT_KEY_DOWN || (typed <= 1 && !keyless)) {
    Offer(Held{e, false});
    return;
  }
  const int plain = Characters(e.ignoringCount);
  for (int i = 0; i < typed; i++) {
    Held part{e, i > 0 && !keyless};
    kit::Event& p = part.event;
    p.characters[0] = e.characters[i];
    p.characterCount = 1;
    if (plain == typed) {
      p.charactersIgnoringModifiers[0] = e.charactersIgnoringModifiers[i];
      p.ignoringCount = 1;
    } else if (i > 0) {
      p.ignoringCount = 0;
    }
    Offer(part);
    if (!keyless) continue;
    p.type = kit::EVENT_KEY_UP;
    Offer(part);
  }
}

}  // namespace AppDUZODViewInput

// ---- The read ----

void clearkeys() {
  static const int kEditing[] = {127, 256, 257, 258, 259, 296, 300, 301};
  for (int k : kEditing) MyUI.KeyState[k] = MyUI.KeyRepeat[k] = 0;
}

InputBlock* PollDeviceC(int mode) {
  if ((dialogframe || MainFrame == 0) && ANIM == 0) kit::SleepMilliseconds(5);
  MyUI.WheelStep = 0;
  AppDUZODViewInput::rightPressed = false;
  AppDUZODViewInput::leftPressed = false;
  ShellNoteQuit();
  // What earlier reads held back goes first, as far as this read can show it.
  memset(&marks, 0, sizeof marks);
  marks.reading = true;
  while (!waiting.empty() && Fits(waiting.front())) {
    const Held h = waiting.front();
    waiting.pop_front();
    AppDUZODViewInput::Apply(h);
  }
  kit::Event e;
  while (kit::NextEvent(&e)) {
    OwnApplication::sendEvent(e);
    kit::UpdateWindows();
  }
  marks.reading = false;
  const int* k = MyUI.KeyState;
  const bool command = k[KEY_LEFT_COMMAND] && !k[KEY_LEFT_CONTROL] && !k[KEY_LEFT_OPTION] && !k[32];
  if (command) AppDUZODViewInput::leftPressed = false;  // a Command-click is the right button's
  if (command && MyUI.ButtonLeft) {
    MyUI.ButtonLeft = 0;
    MyUI.ButtonRight = 1;
    MyUI.KeyState[KEY_LEFT_COMMAND] = 0;
  }
  if ((MyUI.ButtonRight == 1 || AppDUZODViewInput::rightPressed) && mode == 1) {
    MyUI.ButtonRight = 0;
    if (ViewContextMenuHook) ViewContextMenuHook();
  }
  if ((MyUI.ButtonRight == 1 || AppDUZODViewInput::rightPressed) && contextmenuvalue == 666666) {
    MyUI.ButtonRight = 0;
    if (ViewContextMenuHook) ViewContextMenuHook();
  }
  return &MyUI;
}

int ReadEvents(int mode) {
  memcpy(MyUI.KeyState, TabKeys, sizeof MyUI.KeyState);
  memcpy(MyUI.PlainKeyState, TabKeysScans, sizeof MyUI.PlainKeyState);
  memcpy(MyUI.KeyRepeat, timelapse, sizeof MyUI.KeyRepeat);
  MyUI.ButtonLeft = Bouton[0];
  MyUI.ButtonRight = Bouton[1];
  MyUI.KeyDownFlag = KeyDown;
  MyUI.KeyDownPassFlag = KeyDownPass;
  MyUI.KeyUpFlag = KeyUp;
  MyUI.WheelStep = 0;
  MyUI.MouseDownEvent = mouseDown;
  MyUI.MouseUpEvent = mouseUp;
  MyUI.KeyUpCode = -666;
  MyUI.LastKeyCode = (uint32_t)LastKeyDown;

  PollDeviceC(mode);

  BoutonQuick = 0;
  if (WarpMousing == -1) {
    if (MyUI.KeyDownFlag || MyUI.MouseDownEvent) WarpMousing = 0;
  } else {
    if (WarpMousing == 1 && MyUI.KeyState[KEY_LEFT_COMMAND]) WarpMousing = -1;
    xMouse = (int)((float)MyUI.PointerX * retina);
    yMouse = (int)((float)MyUI.PointerY * retina);
    Bouton[0] = MyUI.ButtonLeft;
    Bouton[1] = MyUI.ButtonRight;
    BoutonQuick = AppDUZODViewInput::leftPressed && !MyUI.ButtonLeft ? 1 : 0;
    WHEEL = (float)MyUI.WheelStep;
    WHEEL_VALUE = MyUI.WheelStep;
    mouseDown = MyUI.MouseDownEvent;
    mouseUp = MyUI.MouseUpEvent;
  }
  GetWindowSizeC(&WX, &WY);

  memcpy(TabKeys, MyUI.KeyState, sizeof MyUI.KeyState);
  memcpy(TabKeysScans, MyUI.PlainKeyState, sizeof MyUI.PlainKeyState);
  memcpy(timelapse, MyUI.KeyRepeat, sizeof MyUI.KeyRepeat);
  Capital = MyUI.CapsFlag;
  LastKeyDown = (int)MyUI.LastKeyCode;
  KeyDown = MyUI.KeyDownFlag;
  KeyDownPass = MyUI.KeyDownPassFlag;
  KeyUp = MyUI.KeyUpFlag;
  KeyCodeUp = MyUI.KeyUpCode;
  return 1;
}

// ---- Pointer ----

void SetMousePositionC(int x, int y) {
  const kit::Frame w = kit::MainWindowFrame();
  const double screenHeight = kit::MainScreenHeight();
  const double viewHeight = kit::EventViewHeight();
  MyUI.PointerX = x;
  MyUI.PointerY = y;
  kit::WarpPointer((int)lround(w.x + x), (int)lround(screenHeight - w.y - viewHeight + y));
}

void WarpMouse(int x, int y) {
  if (WarpMousing == -1) return;
  SetMousePositionC((int)((float)x * (1.0f / retina)), (int)((float)y * (1.0f / retina)));
  xMouse = (int)((float)MyUI.PointerX * retina);
  yMouse = (int)((float)MyUI.PointerY * retina);
  WarpMousing = 1;
}

// ---- Keyboard layout ----

unsigned short keyCodeForCharWithLayout(char ch, const unsigned char* data, size_t size) {
  const unsigned c = (unsigned char)ch;
  if (!data || size < 12) return 0xFFFF;
  const size_t types = Read32(data + 8);
  for (size_t t = 0; t < types && Inside(12 + 28 * t, 28, size); t++) {
    const unsigned char* type = data + 12 + 28 * t;
    const size_t charIndex = Read32(type + 12), stateIndex = Read32(type + 16);
    if (!charIndex || !Inside(charIndex, 8, size) || Read16(data + charIndex) != 0x4001) continue;
    const size_t tableSize = Read16(data + charIndex + 2), tableCount = Read32(data + charIndex + 4);
    size_t records = 0;
    if (stateIndex && Inside(stateIndex, 4, size) && Read16(data + stateIndex) == 0x5001) {
      records = Read16(data + stateIndex + 2);
      // Only the record offsets that lie inside the data count.
      if (!Inside(stateIndex + 4, 4 * records, size)) records = (size - stateIndex - 4) / 4;
    }
    for (size_t i = 0; i < tableCount && Inside(charIndex + 8 + 4 * i, 4, size); i++) {
      const size_t table = Read32(data + charIndex + 8 + 4 * i);
      if (!Inside(table, 2 * tableSize, size)) continue;
      for (size_t key = 0; key < tableSize; key++) {
        const unsigned output = Read16(data + table + 2 * key);
        if ((output & 0xC000) == 0x8000) continue;  // a sequence
        if ((output & 0xC000) == 0x4000 && (output & 0x3FFF) < records) {
          const size_t record = Read32(data + stateIndex + 4 + 4 * (output & 0x3FFF));
          if (Inside(record, 2, size) && Read16(data + record) == c) return (unsigned short)key;
          continue;
        }
        if (output == 0xFFFE || output == 0xFFFF) continue;
        if (output == c) return (unsigned short)key;
      }
    }
  }
  return 0xFFFF;
}

unsigned short keyCodeForChar(char c) {
  if (!kit::KeymapAvailable()) {
    fputs("Could not find keyboard layout\n", stderr);
    return 0xFFFF;
  }
  unsigned char layout[512];
  const size_t size = kit::BuildLayoutData(layout, sizeof layout);
  if (!size) {
    fputs("Could not find layout data\n", stderr);
    return 0xFFFF;
  }
  return keyCodeForCharWithLayout(c, layout, size);
}

void DetectKeyboardLayout() {
  if (keyCodeForChar('a') == 12)
    KEYBOARD_LAYOUT = 2;
  else if (keyCodeForChar('z') == 16)
    KEYBOARD_LAYOUT = 1;
  else
    KEYBOARD_LAYOUT = 0;
}

int convertkeymap(int ch, bool shift, bool alternative) {
  static const struct {
    int ch, shifted, plain, alt, altShift;
  } kTable[] = {
      {'!', '8', '!', 32, 32},    {34, '3', 34, 32, 32},      {'&', '1', '&', 32, 32},    {'\'', '4', '\'', 32, 32},
      {'(', '5', '(', '{', '['},  {')', 32, ')', '}', ']'},   {',', '?', ',', 32, 32},    {'-', '_', '-', 32, 32},
      {':', '/', ':', 32, '\\'},  {';', '.', ';', 32, 32},    {'<', '>', '<', 32, 32},    {'=', '+', '=', 32, 32},
      {64, '#', 64, 32, 32},      {167, '6', 32, 32, 32},     {224, '0', 224, 32, 191},   {231, '9', 231, 32, 199},
      {232, '7', 232, 32, 200},   {233, '2', 233, 32, 201},   {249, '%', 249, 32, 217},
  };
  for (const auto& r : kTable)
    if (r.ch == ch) return alternative ? (shift ? r.altShift : r.alt) : (shift ? r.shifted : r.plain);
  return ch;
}

// ---- Game pads ----

void gamepadWasAdded(void*, int, void*, int) {}
void gamepadWasRemoved(void*, int, void*, int) {}

void gamepadAction(void*, int, void*, const kit::HIDValue& value) {
  const int v = value.integerValue;
  int* k = MyUI.KeyState;
  if (value.elementType == kit::HID_ELEMENT_BUTTON) {
    static const struct {
      int usage, key, slot;
    } kButtons[] = {{1, 32, 0}, {2, 13, 1}, {4, KEY_RIGHT_SHIFT, 4}, {5, KEY_LEFT_SHIFT, 5}, {6, 32, -1},
                    {7, KEY_LEFT_COMMAND, 7}, {8, KEY_RIGHT_COMMAND, 8}, {11, 9, 11}, {12, 27, 12}};
    for (const auto& b : kButtons) {
      if (b.usage != value.usage) continue;
      k[b.key] = v;
      if (b.slot >= 0) gamepadbuttons[b.slot] = v;
    }
  } else if (value.elementType == kit::HID_ELEMENT_MISC) {
    if (value.usage == kit::HID_USAGE_X || value.usage == kit::HID_USAGE_Y) {
      const int low = value.usage == kit::HID_USAGE_X ? 258 : 256;  // left / up
      k[low] = v <= 63 ? 1 : 0;
      k[low + 1] = v >= 192 ? 1 : 0;
    } else if (value.usage == kit::HID_USAGE_HAT && ((v >= 0 && v <= 7) || v == 15)) {
      // up, down, left, right for each direction 0 (up) to 7 (up and left)
      static const int kArrows[8][4] = {{1, 0, 0, 0}, {1, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 1},
                                        {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}};
      for (int i = 0; i < 4; i++) k[256 + i] = v == 15 ? 0 : kArrows[v][i];
    }
  }
}

void setupGamepad() {
  if (hidManager) kit::HIDManagerRelease(hidManager);
  hidManager = kit::HIDManagerCreate();
  kit::HIDMatch matches[2];
  matches[0].usagePage = matches[1].usagePage = kit::HID_PAGE_GENERIC_DESKTOP;
  matches[0].usage = kit::HID_USAGE_GAME_PAD;
  matches[1].usage = kit::HID_USAGE_JOYSTICK;
  kit::HIDManagerSetDeviceMatchingMultiple(hidManager, matches, 2);
  kit::HIDManagerRegisterDeviceMatchingCallback(hidManager, gamepadWasAdded, nullptr);
  kit::HIDManagerRegisterDeviceRemovalCallback(hidManager, gamepadWasRemoved, nullptr);
  kit::HIDManagerScheduleWithRunLoop(hidManager);
  kit::HIDManagerOpen(hidManager);
  kit::HIDManagerRegisterInputValueCallback(hidManager, gamepadAction, nullptr);
}
