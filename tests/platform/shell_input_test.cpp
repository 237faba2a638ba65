// The editor's input read: SDL events pushed into SDL's queue go through the
// application's translation (key codes, flags, characters, view positions) and
// the 3D view's handlers into the key tables and mouse globals; game pads
// through SDL's virtual joysticks; the keyboard layout search on layout data
// written by tests/fixtures/shell/make_layouts.py; the pointer warp.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "platform/duzod/input.h"
#include "platform/kit/app.h"
#include "platform/kit/hid.h"
#include "platform/kit/keys.h"
#include "platform/kit/screen.h"
#include "fixture.h"

// SDL keeps a D-Bus connection open until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

namespace {

// Keymaps: US, with the letters of AZERTY or QWERTZ moved.
int UsKey(int sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'a' + (sc - SDL_SCANCODE_A);
  return SDL_GetKeyFromScancode((SDL_Scancode)sc);
}
int AzertyKey(int sc) {
  switch (sc) {
    case SDL_SCANCODE_Q: return 'a';
    case SDL_SCANCODE_A: return 'q';
    case SDL_SCANCODE_W: return 'z';
    case SDL_SCANCODE_Z: return 'w';
    case SDL_SCANCODE_LEFTBRACKET: return '^';  // the dead circumflex key
    default: return UsKey(sc);
  }
}
int QwertzKey(int sc) {
  if (sc == SDL_SCANCODE_Y) return 'z';
  if (sc == SDL_SCANCODE_Z) return 'y';
  return UsKey(sc);
}

int sleeps = 0;
void CountSleep(int) { sleeps++; }
int contextMenus = 0;
void CountContextMenu() { contextMenus++; }
int warpX = 0, warpY = 0, warps = 0;
void RecordWarp(int x, int y) {
  warpX = x;
  warpY = y;
  warps++;
}
double ScreenHeight() { return 900; }
kit::Frame WindowFrame() {
  kit::Frame f;
  f.x = 100;
  f.y = 200;
  f.w = 800;
  f.h = 650;
  return f;
}

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// A key as SDL delivers it on the current keymap: the key event, and for a
// press without Ctrl or Super the text it types (none for a dead key).
void Key(SDL_Scancode sc, bool down, int mod = KMOD_NONE, bool dead = false) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = kit::KeyOfScancode(sc);
  e.key.keysym.mod = (Uint16)mod;
  Push(e);
  const int sym = e.key.keysym.sym;
  if (down && !dead && !(mod & (KMOD_CTRL | KMOD_GUI)) && sym >= 32 && sym < 127 && !kit::SpecialKeyCharacter(sym)) {
    memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    char c = (char)sym;
    if ((mod & KMOD_SHIFT) && c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    e.text.text[0] = c;
    Push(e);
  }
}

void Text(const char* utf8) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  Push(e);
}

void Motion(int x, int y, Uint32 state = 0) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = state;
  Push(e);
}

void Button(int button, bool down) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = (Uint8)button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  Push(e);
}

void Wheel(int y, bool flipped = false) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  Push(e);
}

kit::Event KeyDownEvent(unsigned keyCode, unsigned c, unsigned flags = 0) {
  kit::Event e;
  e.type = kit::EVENT_KEY_DOWN;
  e.keyCode = keyCode;
  e.modifierFlags = flags;
  e.characters[0] = e.charactersIgnoringModifiers[0] = (unsigned short)c;
  e.characterCount = e.ignoringCount = 1;
  return e;
}

class ShellInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_StartTextInput();
  }
  static void TearDownTestSuite() {
    if (hidManager) kit::HIDManagerRelease(hidManager);
    hidManager = nullptr;
    SDL_Quit();
  }
  void SetUp() override {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    kit::SetKeymap(UsKey);
    kit::SetSleepFunction(CountSleep);
    kit::SetWarpFunction(RecordWarp);
    kit::SetScreenSeams(ScreenHeight, WindowFrame);
    kit::SetEventView(0, 0, 800, 600);
    kit::SetFirstResponder(AppDUZODViewInput::handleEvent);
    kit::ResetEvents();
    AppDUZODViewInput::forgetPresses();
    memset(&MyUI, 0, sizeof MyUI);
    ClearEditInput();
    memset(TabKeysScans, 0, sizeof TabKeysScans);
    memset(gamepadbuttons, 0, sizeof gamepadbuttons);
    Bouton[0] = Bouton[1] = 0;
    KeyDown = KeyDownPass = KeyUp = 0;
    mouseDown = mouseUp = 0;
    WarpMousing = 0;
    MainFrame = 1;
    dialogframe = 0;
    ANIM = 0;
    contextmenuvalue = 0;
    retina = 1.0f;
    ViewContextMenuHook = CountContextMenu;
    sleeps = contextMenus = warps = 0;
  }
  // One frame's read: the pushed events, then a read with nothing new.
  static void Read(int mode = 0) { ReadEvents(mode); }
  // Reads as frames take them: each read's typed character (LastKeyDown while
  // KeyDown is set, -1 for none), KeyDown then cleared as a reader that types does.
  static std::vector<int> Typed(int reads) {
    std::vector<int> typed;
    for (int i = 0; i < reads; i++) {
      Read();
      typed.push_back(KeyDown ? LastKeyDown : -1);
      KeyDown = 0;
    }
    return typed;
  }
  // A key pressed and released before the next read.
  static void Tap(SDL_Scancode sc, int mod = KMOD_NONE) {
    Key(sc, true, mod);
    Key(sc, false, mod);
  }
};

}  // namespace

// Ctrl is Command, Super is Control, Alt is Option: each modifier key toggles
// its own entry and the "any" entry follows; releasing clears both.
TEST_F(ShellInput, ModifierKeysToggleTheirEntries) {
  struct Case {
    SDL_Scancode sc;
    int mod;
    unsigned keyCode;
    int entry, any;
  } cases[] = {
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 56, 329, 328}, {SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, 60, 330, 328},
      {SDL_SCANCODE_LGUI, KMOD_LGUI, 59, 332, 331},     {SDL_SCANCODE_RGUI, KMOD_RGUI, 62, 333, 331},
      {SDL_SCANCODE_LALT, KMOD_LALT, 58, 335, 334},     {SDL_SCANCODE_RALT, KMOD_RALT, 61, 336, 334},
      {SDL_SCANCODE_LCTRL, KMOD_LCTRL, 55, 338, 337},   {SDL_SCANCODE_RCTRL, KMOD_RCTRL, 54, 339, 337},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(kit::KeyCodeOfScancode(c.sc), c.keyCode);
    TabKeys[256] = TabKeys[127] = 1;  // editing keys: cleared by Command and Option
    Key(c.sc, true, c.mod);
    Read();
    EXPECT_EQ(TabKeys[c.entry], 1);
    EXPECT_EQ(TabKeys[c.any], 1);
    const bool clears = c.any == 334 || c.any == 337;
    EXPECT_EQ(TabKeys[256], clears ? 0 : 1);
    EXPECT_EQ(TabKeys[127], clears ? 0 : 1);
    Key(c.sc, false, KMOD_NONE);
    Read();
    EXPECT_EQ(TabKeys[c.entry], 0);
    EXPECT_EQ(TabKeys[c.any], 0);
  }
  // The refresh: a key event whose flags lack Shift clears a Shift entry left set.
  TabKeys[329] = TabKeys[328] = 1;
  Key(SDL_SCANCODE_B, true);
  Read();
  EXPECT_EQ(TabKeys[329], 0);
  EXPECT_EQ(TabKeys[328], 0);
  // Any Command needs the flag as well as an entry.
  AppDUZODViewInput::forgetPresses();
  MyUI.KeyState[338] = 1;
  kit::Event e = KeyDownEvent(11, 'b', kit::MOD_SHIFT);
  AppDUZODViewInput::keyDown(e);
  EXPECT_EQ(MyUI.KeyState[338], 0);
  EXPECT_EQ(MyUI.KeyState[337], 0);
}

// Caps lock: key code 57 once per change of SDL's caps state.
TEST_F(ShellInput, CapsLockTogglesOncePerChange) {
  Key(SDL_SCANCODE_CAPSLOCK, true, KMOD_CAPS);
  Key(SDL_SCANCODE_CAPSLOCK, false, KMOD_CAPS);
  Read();
  EXPECT_EQ(TabKeys[340], 1);
  EXPECT_EQ(Capital, 1);
  Key(SDL_SCANCODE_CAPSLOCK, true, KMOD_NONE);
  Key(SDL_SCANCODE_CAPSLOCK, false, KMOD_NONE);
  Read();
  EXPECT_EQ(TabKeys[340], 0);
  EXPECT_EQ(Capital, 0);
}

TEST_F(ShellInput, ClearKeysClearsTheEditingKeysOnly) {
  for (int i = 0; i < INPUT_KEYS; i++) MyUI.KeyState[i] = MyUI.KeyRepeat[i] = 1;
  clearkeys();
  const std::vector<int> editing = {127, 256, 257, 258, 259, 296, 300, 301};
  for (int i = 0; i < INPUT_KEYS; i++) {
    const bool cleared = std::find(editing.begin(), editing.end(), i) != editing.end();
    EXPECT_EQ(MyUI.KeyState[i], cleared ? 0 : 1) << i;
    EXPECT_EQ(MyUI.KeyRepeat[i], cleared ? 0 : 1) << i;
  }
}

// The characters of key-downs and their table entries.
TEST_F(ShellInput, KeyPressesSetTheirEntries) {
  struct Case {
    SDL_Scancode sc;
    int mod;
    int entry, plain;  // TabKeys and TabKeysScans entries
    int keyDown;
  } cases[] = {
      {SDL_SCANCODE_F1, 0, 260, 260, 0},          {SDL_SCANCODE_F12, 0, 271, 271, 0},
      {SDL_SCANCODE_UP, 0, 256, 256, 0},          {SDL_SCANCODE_DOWN, 0, 257, 257, 0},
      {SDL_SCANCODE_LEFT, 0, 258, 258, 0},        {SDL_SCANCODE_RIGHT, 0, 259, 259, 0},
      {SDL_SCANCODE_PAGEUP, 0, 300, 300, 0},      {SDL_SCANCODE_PAGEDOWN, 0, 301, 301, 0},
      // Forward delete, Home, End and Insert type no character either.
      {SDL_SCANCODE_DELETE, 0, 296, 296, 0},      {SDL_SCANCODE_HOME, 0, 297, 297, 0},
      {SDL_SCANCODE_END, 0, 299, 299, 0},         {SDL_SCANCODE_INSERT, 0, 295, 295, 0},
      {SDL_SCANCODE_RETURN, 0, 13, 13, 1},        {SDL_SCANCODE_KP_ENTER, 0, 13, 13, 1},
      {SDL_SCANCODE_ESCAPE, 0, 27, 27, 1},        {SDL_SCANCODE_TAB, 0, 9, 9, 1},
      {SDL_SCANCODE_BACKSPACE, 0, 127, 127, 1},   {SDL_SCANCODE_A, 0, 'a', 'a', 1},
      {SDL_SCANCODE_A, KMOD_LSHIFT, 'A', 'a', 1}, {SDL_SCANCODE_C, KMOD_LCTRL, 'c', 'c', 1},
      {SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT, 'C', 'c', 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ClearEditInput();
    memset(TabKeysScans, 0, sizeof TabKeysScans);
    Key(c.sc, true, c.mod);
    Read();
    EXPECT_EQ(TabKeys[c.entry], 1);
    EXPECT_EQ(TabKeysScans[c.plain], 1);
    EXPECT_EQ(KeyDown, c.keyDown);
    EXPECT_EQ(KeyDownPass, 1);
    EXPECT_EQ(LastKeyDown, c.entry);
    timelapse[c.entry] = 7;
    Key(c.sc, false, c.mod);
    Read();
    EXPECT_EQ(TabKeys[c.entry], 0);
    EXPECT_EQ(TabKeysScans[c.plain], 0);
    EXPECT_EQ(timelapse[c.entry], 0);
    EXPECT_EQ(KeyUp, 1);
    EXPECT_EQ(KeyCodeUp, c.entry);
  }
}

// A release clears what its press set, whichever modifier went up first.
TEST_F(ShellInput, ReleaseClearsWhatThePressSet) {
  Key(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
  Key(SDL_SCANCODE_A, true, KMOD_LSHIFT);
  Read();
  EXPECT_EQ(TabKeys['A'], 1);
  EXPECT_EQ(TabKeysScans['a'], 1);
  Key(SDL_SCANCODE_LSHIFT, false, KMOD_NONE);
  Key(SDL_SCANCODE_A, false, KMOD_NONE);
  Read();
  EXPECT_EQ(TabKeys['A'], 0);
  EXPECT_EQ(TabKeys['a'], 0);
  EXPECT_EQ(TabKeysScans['a'], 0);
  EXPECT_EQ(TabKeys[329], 0);
  EXPECT_EQ(KeyCodeUp, 'A');
  // Releasing a while Shift is still held (the release comes with the next read).
  Key(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
  Key(SDL_SCANCODE_A, true, KMOD_LSHIFT);
  Key(SDL_SCANCODE_A, false, KMOD_LSHIFT);
  Read();
  EXPECT_EQ(TabKeys['A'], 1);
  Read();
  EXPECT_EQ(TabKeys['A'], 0);
  EXPECT_EQ(TabKeysScans['a'], 0);
  EXPECT_EQ(TabKeys[329], 1);
}

// An event whose counts pass its character arrays: only the characters the
// arrays hold are read, and a negative count reads none.
TEST_F(ShellInput, CharacterCountsBeyondTheEventAreBounded) {
  kit::Event e = KeyDownEvent(0, 'a');
  for (int i = 0; i < kit::EVENT_CHARACTERS; i++)
    e.characters[i] = e.charactersIgnoringModifiers[i] = (unsigned short)('a' + i % 26);
  e.characterCount = e.ignoringCount = 100000;
  AppDUZODViewInput::keyDown(e);
  for (int i = 0; i < 26; i++) {
    EXPECT_EQ(MyUI.KeyState['a' + i], 1) << (char)('a' + i);
    EXPECT_EQ(MyUI.PlainKeyState['a' + i], 1) << (char)('a' + i);
  }
  EXPECT_EQ(MyUI.LastKeyCode, (uint32_t)('a' + (kit::EVENT_CHARACTERS - 1) % 26));
  e.type = kit::EVENT_KEY_UP;
  AppDUZODViewInput::keyUp(e);
  for (int i = 0; i < 26; i++) EXPECT_EQ(MyUI.KeyState['a' + i], 0) << (char)('a' + i);

  memset(&MyUI, 0, sizeof MyUI);
  e.type = kit::EVENT_KEY_DOWN;
  e.characterCount = e.ignoringCount = -5;
  AppDUZODViewInput::keyDown(e);
  EXPECT_EQ(MyUI.KeyDownPassFlag, 0);
  for (int i = 0; i < 26; i++) EXPECT_EQ(MyUI.KeyState['a' + i], 0) << (char)('a' + i);
}

// The accent key (key code 33) on AZERTY: ^ then e types ê; its release clears
// the accented entry and the plain vowel's; a second ^ gives LastKeyDown 94.
TEST_F(ShellInput, AccentKeyComposesAndReleases) {
  kit::SetKeymap(AzertyKey);
  EXPECT_EQ(kit::KeyCodeOfScancode(SDL_SCANCODE_LEFTBRACKET), 33u);
  Key(SDL_SCANCODE_LEFTBRACKET, true, KMOD_NONE, true);
  Key(SDL_SCANCODE_LEFTBRACKET, false);
  Key(SDL_SCANCODE_E, true);
  Read();  // the accent key's press; its release and e come with the next read
  EXPECT_EQ(MyUI.AccentKeyState, 1);
  Read();
  EXPECT_EQ(TabKeys[0xEA], 1);
  EXPECT_EQ(TabKeys['e'], 0);
  EXPECT_EQ(TabKeysScans['e'], 1);
  EXPECT_EQ(MyUI.AccentKeyState, 0);
  TabKeys['e'] = 1;  // the plain vowel's entry goes too
  Key(SDL_SCANCODE_E, false);
  Read();
  EXPECT_EQ(TabKeys[0xEA], 0);
  EXPECT_EQ(TabKeys['e'], 0);

  Key(SDL_SCANCODE_LEFTBRACKET, true, KMOD_NONE, true);
  Key(SDL_SCANCODE_LEFTBRACKET, false);
  Key(SDL_SCANCODE_LEFTBRACKET, true, KMOD_NONE, true);
  Read();
  Read();
  EXPECT_EQ(KeyDown, 1);
  EXPECT_EQ(LastKeyDown, 94);
  EXPECT_EQ(MyUI.AccentKeyState, 0);
}

TEST_F(ShellInput, AccentMap) {
  const char plain[] = "eauioEAUIO";
  const int circumflex[] = {0xEA, 0xE2, 0xFB, 0xEE, 0xF4, 0xCA, 0xC2, 0xDB, 0xCE, 0xD4};
  const int diaeresis[] = {0xEB, 0xE4, 0xFC, 0xEF, 0xF6, 0xCB, 0xC4, 0xDC, 0xCF, 0xD6};
  for (int state = 1; state <= 2; state++)
    for (int i = 0; i < 10; i++) {
      memset(&MyUI, 0, sizeof MyUI);
      MyUI.AccentKeyState = state;
      AppDUZODViewInput::keyDown(KeyDownEvent(14, (unsigned char)plain[i]));
      const int want = state == 1 ? circumflex[i] : diaeresis[i];
      EXPECT_EQ(MyUI.KeyState[want], 1) << plain[i] << state;
      EXPECT_EQ(MyUI.LastKeyCode, (uint32_t)want);
      EXPECT_EQ(MyUI.AccentKeyState, 0);
    }
  // Another character passes unchanged and ends the pending accent; with any
  // Shift held the accent key starts a diaeresis.
  MyUI.AccentKeyState = 1;
  AppDUZODViewInput::keyDown(KeyDownEvent(7, 'x'));
  EXPECT_EQ(MyUI.KeyState['x'], 1);
  EXPECT_EQ(MyUI.AccentKeyState, 0);
  MyUI.KeyState[329] = 1;
  AppDUZODViewInput::keyDown(KeyDownEvent(33, 0, kit::MOD_SHIFT));
  EXPECT_EQ(MyUI.AccentKeyState, 2);
}

// Text without a key of its own (an input method): Latin-1 entries, one
// character a read, code points above 255 dropped.
TEST_F(ShellInput, TextWithoutAKey) {
  Text("\xC3\xA9t\xC5\x81");  // "étŁ"
  Read();
  EXPECT_EQ(TabKeys[0xE9], 1);
  EXPECT_EQ(TabKeys['t'], 0);
  EXPECT_EQ(TabKeys[0x41], 0);
  Read();
  EXPECT_EQ(TabKeys[0xE9], 0);
  EXPECT_EQ(TabKeys['t'], 1);
  Read();
  EXPECT_EQ(TabKeys['t'], 0);
}

// A key pressed and released within one read is down for that read, and its
// release comes with the next.
TEST_F(ShellInput, AKeyTappedWithinOneReadIsSeenByThatRead) {
  struct Case {
    SDL_Scancode sc;
    int entry, keyDown;
  } cases[] = {{SDL_SCANCODE_RETURN, 13, 1},  {SDL_SCANCODE_A, 'a', 1},    {SDL_SCANCODE_SPACE, 32, 1},
               {SDL_SCANCODE_BACKSPACE, 127, 1}, {SDL_SCANCODE_UP, 256, 0}, {SDL_SCANCODE_F3, 262, 0},
               {SDL_SCANCODE_END, 299, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ClearEditInput();
    KeyUp = 0;
    Tap(c.sc);
    Read();
    EXPECT_EQ(TabKeys[c.entry], 1);
    EXPECT_EQ(KeyDownPass, 1);
    EXPECT_EQ(KeyDown, c.keyDown);
    EXPECT_EQ(LastKeyDown, c.entry);
    EXPECT_EQ(KeyUp, 0);
    Read();
    EXPECT_EQ(TabKeys[c.entry], 0);
    EXPECT_EQ(KeyUp, 1);
    EXPECT_EQ(KeyCodeUp, c.entry);
  }
}

// Keys typed faster than the reads come one typed character a read, in order;
// presses that type nothing go along with one that does.
TEST_F(ShellInput, ABurstOfKeysWithinOneReadComesInOrder) {
  Tap(SDL_SCANCODE_A);
  Tap(SDL_SCANCODE_D);
  Tap(SDL_SCANCODE_D);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(Typed(6), (std::vector<int>{'a', 'd', 'd', 13, -1, -1}));
  EXPECT_EQ(TabKeys['a'], 0);
  EXPECT_EQ(TabKeys['d'], 0);
  EXPECT_EQ(TabKeys[13], 0);
  // Overlapping presses: b goes down before a comes up.
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_B, true);
  Key(SDL_SCANCODE_A, false);
  Key(SDL_SCANCODE_B, false);
  Read();
  EXPECT_EQ(LastKeyDown, 'a');
  EXPECT_EQ(TabKeys['a'], 1);
  EXPECT_EQ(TabKeys['b'], 0);
  Read();
  EXPECT_EQ(LastKeyDown, 'b');
  EXPECT_EQ(TabKeys['a'], 0);
  EXPECT_EQ(TabKeys['b'], 1);
  Read();
  EXPECT_EQ(TabKeys['b'], 0);
  // Two releases in one read: each is the read's released key in turn.
  Key(SDL_SCANCODE_X, true);
  Key(SDL_SCANCODE_SPACE, true);
  Typed(2);
  Key(SDL_SCANCODE_SPACE, false);
  Key(SDL_SCANCODE_X, false);
  Read();
  EXPECT_EQ(KeyCodeUp, 32);
  Read();
  EXPECT_EQ(KeyCodeUp, 'x');
  Read();
  EXPECT_EQ(KeyCodeUp, -666);
}

// A chord pressed and let go within one read: the read sees the key with its
// modifier, also when the modifier was held before and goes up first.
TEST_F(ShellInput, AChordTappedWithinOneReadKeepsItsModifier) {
  Key(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
  Tap(SDL_SCANCODE_C, KMOD_LCTRL);
  Key(SDL_SCANCODE_LCTRL, false, KMOD_NONE);
  Read();
  EXPECT_EQ(TabKeys[338], 1);
  EXPECT_EQ(TabKeys['c'], 1);
  Read();
  EXPECT_EQ(TabKeys[338], 0);
  EXPECT_EQ(TabKeys['c'], 0);

  Key(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
  Read();
  Key(SDL_SCANCODE_C, true, KMOD_LCTRL);
  Key(SDL_SCANCODE_LCTRL, false, KMOD_NONE);
  Key(SDL_SCANCODE_C, false, KMOD_NONE);
  Read();
  EXPECT_EQ(TabKeys[338], 1);
  EXPECT_EQ(TabKeys['c'], 1);
  Read();
  Read();
  EXPECT_EQ(TabKeys[338], 0);
  EXPECT_EQ(TabKeys['c'], 0);
}

// Every character of a text event is typed, one a read; a text without a key
// releases each character before the next goes down.
TEST_F(ShellInput, EveryCharacterOfATextIsTyped) {
  Text("ADD 2");
  std::vector<int> held;
  const std::vector<int> typed = [&] {
    std::vector<int> t;
    for (int i = 0; i < 7; i++) {
      Read();
      t.push_back(KeyDown ? LastKeyDown : -1);
      KeyDown = 0;
      int n = 0;
      for (int c : {'A', 'D', ' ', '2'}) n += TabKeys[c];
      held.push_back(n);
    }
    return t;
  }();
  EXPECT_EQ(typed, (std::vector<int>{'A', 'D', 'D', ' ', '2', -1, -1}));
  EXPECT_EQ(held, (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
  // A key whose text holds several characters: each typed while it is held.
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_E;
  e.key.keysym.sym = 'e';
  Push(e);
  Text("xyz");
  Key(SDL_SCANCODE_E, false);
  EXPECT_EQ(Typed(4), (std::vector<int>{'x', 'y', 'z', -1}));
  EXPECT_EQ(TabKeys['x'] + TabKeys['y'] + TabKeys['z'], 0);
}

// Repeats of a held key that find the read's typed character taken are
// dropped, so that a slow frame does not pile them up.
TEST_F(ShellInput, RepeatsThatFindTheReadTakenAreDropped) {
  Key(SDL_SCANCODE_A, true);
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  e.key.keysym.sym = 'a';
  e.key.repeat = 1;
  for (int i = 0; i < 5; i++) {
    Push(e);
    Text("a");
  }
  EXPECT_EQ(Typed(3), (std::vector<int>{'a', -1, -1}));
  Push(e);
  Text("a");
  EXPECT_EQ(Typed(1), (std::vector<int>{'a'}));
  Key(SDL_SCANCODE_A, false);
  Read();
  EXPECT_EQ(TabKeys['a'], 0);
}

// Pointer events behind held-back keys keep their order.
TEST_F(ShellInput, PointerEventsWaitBehindHeldBackKeys) {
  Tap(SDL_SCANCODE_A);
  Tap(SDL_SCANCODE_B);
  Motion(10, 20);
  Button(SDL_BUTTON_LEFT, true);
  Read();
  EXPECT_EQ(LastKeyDown, 'a');
  EXPECT_EQ(Bouton[0], 0);
  Read();
  EXPECT_EQ(LastKeyDown, 'b');
  EXPECT_EQ(Bouton[0], 0);
  Read();  // the release of b, then the pointer
  EXPECT_EQ(TabKeys['b'], 0);
  EXPECT_EQ(Bouton[0], 1);
  EXPECT_EQ(xMouse, 10);
  EXPECT_EQ(yMouse, 20);
  Button(SDL_BUTTON_LEFT, false);
  Read();
  Read();
  EXPECT_EQ(Bouton[0], 0);
}

TEST_F(ShellInput, MouseWheelAndButtons) {
  kit::SetEventView(0, 50, 800, 600);  // strips above the view
  Motion(30, 90);
  Read();
  EXPECT_EQ(xMouse, 30);
  EXPECT_EQ(yMouse, 40);
  retina = 2.0f;
  Motion(31, 50 + 599, SDL_BUTTON_LMASK);  // dragged, bottom row
  Read();
  EXPECT_EQ(xMouse, 62);
  EXPECT_EQ(yMouse, 2 * 599);
  EXPECT_EQ(WX, 1600);
  EXPECT_EQ(WY, 1200);
  retina = 1.0f;

  struct WheelCase {
    int y;
    bool flipped;
    int step;
  } wheels[] = {{1, false, -1}, {-1, false, 1}, {1, true, 1}, {-3, true, -1}};
  for (const WheelCase& w : wheels) {
    Wheel(w.y, w.flipped);
    Read();
    EXPECT_EQ(WHEEL, (float)w.step) << w.y;
    EXPECT_EQ(WHEEL_VALUE, w.step) << w.y;
    Read();
    EXPECT_EQ(WHEEL_VALUE, 0);
  }

  Button(SDL_BUTTON_LEFT, true);
  Read();
  EXPECT_EQ(Bouton[0], 1);
  EXPECT_EQ(mouseDown, 1);
  EXPECT_EQ(mouseUp, 0);
  Button(SDL_BUTTON_LEFT, false);
  Button(SDL_BUTTON_MIDDLE, true);
  Read();
  EXPECT_EQ(Bouton[0], 0);
  EXPECT_EQ(mouseDown, 0);
  EXPECT_EQ(mouseUp, 1);
  EXPECT_EQ(MyUI.ButtonMiddle, 1);
}

// A left press released before the read ends leaves the button up and BoutonQuick set for that read only;
// a held press, its release alone, and a Command-click (the right button's) leave it clear.
TEST_F(ShellInput, ALeftClickWithinOneReadIsKeptForThatRead) {
  const struct {
    const char* name;
    std::vector<bool> buttons;  // left downs (true) and ups in one read
    bool command;
    int left, quick;
  } cases[] = {{"click", {true, false}, false, 0, 1},    {"double click", {true, false, true, false}, false, 0, 1},
               {"held", {true}, false, 1, 0},            {"release alone", {false}, false, 0, 0},
               {"up, then down", {false, true}, false, 1, 0}, {"command click", {true, false}, true, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEditInput();
    Bouton[0] = c.buttons[0] ? 0 : 1;
    if (c.command) Key(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
    for (const bool down : c.buttons) Button(SDL_BUTTON_LEFT, down);
    Read();
    EXPECT_EQ(Bouton[0], c.left);
    EXPECT_EQ(BoutonQuick, c.quick);
    if (c.command) Key(SDL_SCANCODE_LCTRL, false, KMOD_NONE);
    Button(SDL_BUTTON_LEFT, false);
    Read();
    EXPECT_EQ(Bouton[0], 0);
    EXPECT_EQ(BoutonQuick, 0);
    EXPECT_EQ(Bouton[1], 0);
  }
}

// Command-click, and the right click that opens the context menu.
TEST_F(ShellInput, CommandClickAndContextMenu) {
  struct Case {
    SDL_Scancode held;
    int mod;
    bool right;
  } cases[] = {{SDL_SCANCODE_LCTRL, KMOD_LCTRL, true},
               {SDL_SCANCODE_LGUI, KMOD_LGUI, false},
               {SDL_SCANCODE_LALT, KMOD_LALT, false},
               {SDL_SCANCODE_SPACE, KMOD_NONE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    ClearEditInput();
    Bouton[0] = Bouton[1] = 0;
    if (c.held != SDL_SCANCODE_LCTRL) Key(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL | c.mod);
    Key(c.held, true, KMOD_LCTRL | c.mod);
    Button(SDL_BUTTON_LEFT, true);
    Read(0);
    EXPECT_EQ(Bouton[1], c.right ? 1 : 0);
    EXPECT_EQ(Bouton[0], c.right ? 0 : 1);
    EXPECT_EQ(TabKeys[338], c.right ? 0 : 1);
    Button(SDL_BUTTON_LEFT, false);
    if (c.held != SDL_SCANCODE_LCTRL) Key(c.held, false, KMOD_LCTRL);
    Key(SDL_SCANCODE_LCTRL, false, KMOD_NONE);
    Read(0);
  }
  EXPECT_EQ(contextMenus, 0);

  Bouton[0] = Bouton[1] = 0;
  Button(SDL_BUTTON_RIGHT, true);
  Read(1);
  EXPECT_EQ(contextMenus, 1);
  EXPECT_EQ(Bouton[1], 0);
  // Mode 0: the editor sees the button, unless a scene module prepared a menu.
  Read(0);
  EXPECT_EQ(Bouton[1], 0);
  Button(SDL_BUTTON_RIGHT, true);
  Read(0);
  EXPECT_EQ(Bouton[1], 1);
  EXPECT_EQ(contextMenus, 1);
  contextmenuvalue = 666666;
  Read(0);
  EXPECT_EQ(Bouton[1], 0);
  EXPECT_EQ(contextMenus, 2);
  // A click whose release comes in the same read still opens the menu, once.
  contextmenuvalue = 0;
  Button(SDL_BUTTON_RIGHT, true);
  Button(SDL_BUTTON_RIGHT, false);
  Read(1);
  EXPECT_EQ(contextMenus, 3);
  EXPECT_EQ(Bouton[1], 0);
  Read(1);
  EXPECT_EQ(contextMenus, 3);
}

TEST_F(ShellInput, PollSleepsOnlyWithoutFramesOrAnimation) {
  struct Case {
    unsigned char mainFrame, dialog;
    int anim, sleeps;
  } cases[] = {{1, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 0}};
  for (const Case& c : cases) {
    MainFrame = c.mainFrame;
    dialogframe = c.dialog;
    ANIM = c.anim;
    sleeps = 0;
    PollDeviceC(0);
    EXPECT_EQ(sleeps, c.sleeps) << (int)c.mainFrame << (int)c.dialog << c.anim;
  }
}

// The warp lands at (W.x + x, H - W.y - h + y) and its own motion is swallowed;
// left Command held at a read suspends warping until a key or button press.
TEST_F(ShellInput, PointerWarp) {
  SetMousePositionC(10, 20);
  EXPECT_EQ(warps, 1);
  EXPECT_EQ(warpX, 100 + 10);
  EXPECT_EQ(warpY, 900 - 200 - 600 + 20);
  Motion(warpX, warpY);
  Read();
  EXPECT_EQ(xMouse, 10);
  EXPECT_EQ(yMouse, 20);

  retina = 2.0f;
  WarpMouse(400, 300);
  EXPECT_EQ(warpX, 100 + 200);
  EXPECT_EQ(warpY, 900 - 200 - 600 + 150);
  EXPECT_EQ(xMouse, 400);
  EXPECT_EQ(yMouse, 300);
  EXPECT_EQ(WarpMousing, 1);
  retina = 1.0f;

  Key(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
  Motion(warpX, warpY);  // the warp's own motion
  Read();
  EXPECT_EQ(WarpMousing, -1);
  Motion(5, 5);
  Read();
  EXPECT_EQ(xMouse, 200);
  EXPECT_EQ(yMouse, 150);
  WarpMouse(0, 0);
  EXPECT_EQ(warps, 2);  // nothing while suspended
  Key(SDL_SCANCODE_B, true, KMOD_LCTRL);
  Read();
  EXPECT_EQ(WarpMousing, 0);
  Motion(7, 8);
  Read();
  EXPECT_EQ(xMouse, 7);
  EXPECT_EQ(yMouse, 8);
}

TEST_F(ShellInput, GamepadCallbackTables) {
  struct Button {
    int usage, key, slot;
  } buttons[] = {{1, 32, 0}, {2, 13, 1}, {4, 330, 4}, {5, 329, 5}, {6, 32, -1},
                 {7, 338, 7}, {8, 339, 8}, {11, 9, 11}, {12, 27, 12}, {3, -1, -1}, {9, -1, -1}};
  for (const Button& b : buttons) {
    memset(&MyUI, 0, sizeof MyUI);
    memset(gamepadbuttons, 0, sizeof gamepadbuttons);
    kit::HIDValue v;
    v.elementType = kit::HID_ELEMENT_BUTTON;
    v.usage = b.usage;
    v.integerValue = 1;
    gamepadAction(nullptr, 0, nullptr, v);
    int set = 0, slots = 0;
    for (int i = 0; i < INPUT_KEYS; i++) set += MyUI.KeyState[i];
    for (int i = 0; i < GAMEPAD_BUTTONS; i++) slots += gamepadbuttons[i];
    EXPECT_EQ(set, b.key >= 0 ? 1 : 0) << b.usage;
    if (b.key >= 0) {
      EXPECT_EQ(MyUI.KeyState[b.key], 1) << b.usage;
    }
    EXPECT_EQ(slots, b.slot >= 0 ? 1 : 0) << b.usage;
    if (b.slot >= 0) {
      EXPECT_EQ(gamepadbuttons[b.slot], 1) << b.usage;
    }
  }

  struct Axis {
    int usage, value, low, high;  // arrows: left/right for x, up/down for y
  } axes[] = {{0x30, 0, 1, 0},   {0x30, 63, 1, 0},  {0x30, 64, 0, 0},  {0x30, 191, 0, 0},
              {0x30, 192, 0, 1}, {0x31, 63, 1, 0},  {0x31, 128, 0, 0}, {0x31, 255, 0, 1}};
  for (const Axis& a : axes) {
    memset(&MyUI, 0, sizeof MyUI);
    kit::HIDValue v;
    v.elementType = kit::HID_ELEMENT_MISC;
    v.usage = a.usage;
    v.integerValue = a.value;
    gamepadAction(nullptr, 0, nullptr, v);
    const int low = a.usage == 0x30 ? 258 : 256;
    EXPECT_EQ(MyUI.KeyState[low], a.low) << a.usage << " " << a.value;
    EXPECT_EQ(MyUI.KeyState[low + 1], a.high) << a.usage << " " << a.value;
  }

  // Hat: up, down, left, right entries (256 to 259) for each value; 8 and 20
  // change nothing.
  const int hats[][5] = {{0, 1, 0, 0, 0}, {1, 1, 0, 0, 1}, {2, 0, 0, 0, 1}, {3, 0, 1, 0, 1}, {4, 0, 1, 0, 0},
                         {5, 0, 1, 1, 0}, {6, 0, 0, 1, 0}, {7, 1, 0, 1, 0}, {15, 0, 0, 0, 0}};
  for (const auto& h : hats) {
    for (int i = 0; i < 4; i++) MyUI.KeyState[256 + i] = 1 - h[1 + i];
    kit::HIDValue v;
    v.elementType = kit::HID_ELEMENT_MISC;
    v.usage = 0x39;
    v.integerValue = h[0];
    gamepadAction(nullptr, 0, nullptr, v);
    for (int i = 0; i < 4; i++) EXPECT_EQ(MyUI.KeyState[256 + i], h[1 + i]) << h[0] << " " << i;
  }
  for (int value : {8, 14, 20, -1}) {
    for (int i = 0; i < 4; i++) MyUI.KeyState[256 + i] = i & 1;
    kit::HIDValue v;
    v.elementType = kit::HID_ELEMENT_MISC;
    v.usage = 0x39;
    v.integerValue = value;
    gamepadAction(nullptr, 0, nullptr, v);
    for (int i = 0; i < 4; i++) EXPECT_EQ(MyUI.KeyState[256 + i], i & 1) << value;
  }
}

// Game pads through SDL's virtual devices: a mapped controller and a plain
// joystick, their controls drained by ReadEvents into the key tables.
TEST_F(ShellInput, GamepadsThroughSdl) {
  setupGamepad();
  const int pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(pad, 0) << SDL_GetError();
  Read();
  ASSERT_EQ(kit::HIDManagerDeviceCount(hidManager), 1);
  ASSERT_TRUE(SDL_IsGameController(pad));
  SDL_Joystick* js = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad));
  ASSERT_NE(js, nullptr);

  struct Press {
    int button, key, slot;
  } presses[] = {{SDL_CONTROLLER_BUTTON_A, 32, 0},
                 {SDL_CONTROLLER_BUTTON_B, 13, 1},
                 {SDL_CONTROLLER_BUTTON_Y, 330, 4},
                 {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 329, 5},
                 {SDL_CONTROLLER_BUTTON_BACK, 9, 11},
                 {SDL_CONTROLLER_BUTTON_START, 27, 12}};
  for (const Press& p : presses) {
    SCOPED_TRACE(p.button);
    SDL_JoystickSetVirtualButton(js, p.button, 1);
    Read();
    EXPECT_EQ(TabKeys[p.key], 1);
    EXPECT_EQ(gamepadbuttons[p.slot], 1);
    SDL_JoystickSetVirtualButton(js, p.button, 0);
    Read();
    EXPECT_EQ(TabKeys[p.key], 0);
    EXPECT_EQ(gamepadbuttons[p.slot], 0);
  }
  // Triggers press beyond half way; the left stick is the arrows.
  // (SDL maps a virtual trigger's full axis range onto 0 to 32767.)
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -16000);
  Read();
  EXPECT_EQ(TabKeys[338], 0);
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16000);
  Read();
  EXPECT_EQ(TabKeys[338], 1);
  EXPECT_EQ(gamepadbuttons[7], 1);
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  Read();
  EXPECT_EQ(TabKeys[258], 1);
  EXPECT_EQ(TabKeys[257], 1);
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, -16000);  // 65: inside the dead zone
  Read();
  EXPECT_EQ(TabKeys[258], 0);
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  Read();
  EXPECT_EQ(TabKeys[256], 1);
  EXPECT_EQ(TabKeys[259], 1);
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
  Read();
  EXPECT_EQ(TabKeys[256], 0);
  EXPECT_EQ(TabKeys[259], 0);
  SDL_JoystickDetachVirtual(pad);
  Read();
  EXPECT_EQ(kit::HIDManagerDeviceCount(hidManager), 0);

  // A joystick SDL has no mapping for: buttons 0 to 11 are usages 1 to 12, hat 0.
  const int stick = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 12, 1);
  ASSERT_GE(stick, 0) << SDL_GetError();
  Read();
  ASSERT_EQ(kit::HIDManagerDeviceCount(hidManager), 1);
  SDL_Joystick* fs = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(stick));
  ASSERT_NE(fs, nullptr);
  SDL_JoystickSetVirtualButton(fs, 3, 1);  // usage 4: right shift
  SDL_JoystickSetVirtualButton(fs, 11, 1);  // usage 12: escape
  SDL_JoystickSetVirtualAxis(fs, 0, 32767);
  Read();
  EXPECT_EQ(TabKeys[330], 1);
  EXPECT_EQ(TabKeys[27], 1);
  EXPECT_EQ(TabKeys[259], 1);
  EXPECT_EQ(gamepadbuttons[12], 1);
  SDL_JoystickSetVirtualHat(fs, 0, SDL_HAT_LEFTDOWN);  // 5: all four arrows written
  Read();
  EXPECT_EQ(TabKeys[256] + TabKeys[259], 0);
  EXPECT_EQ(TabKeys[257] + TabKeys[258], 2);
  SDL_JoystickSetVirtualHat(fs, 0, SDL_HAT_CENTERED);
  Read();
  EXPECT_EQ(TabKeys[257] + TabKeys[258], 0);
  SDL_JoystickDetachVirtual(stick);
  Read();
}

// Layout data written by make_layouts.py.
TEST_F(ShellInput, KeyCodeForCharWithLayout) {
  struct Case {
    const char* file;
    char c;
    unsigned short code;
  } cases[] = {
      {"layout.bin", 'a', 5},      {"layout.bin", 'q', 2},      {"layout.bin", 'r', 3},
      {"layout.bin", 'b', 0},      {"layout.bin", 'm', 9},      {"layout.bin", 'k', 0xFFFF},
      {"layout.bin", 'z', 0xFFFF}, {"layout.bin", 'x', 4},      {"truncated.bin", 'a', 5},
      {"truncated.bin", 'q', 2},   {"truncated.bin", 'b', 0xFFFF}, {"truncated.bin", 'r', 0xFFFF},
      {"truncated.bin", 'm', 0xFFFF}, {"hostile.bin", 'a', 3},  {"hostile.bin", 'z', 0xFFFF},
  };
  for (const Case& c : cases) {
    const std::vector<unsigned char> bytes = ReadFixture(std::string("shell/") + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    EXPECT_EQ(keyCodeForCharWithLayout(c.c, bytes.data(), bytes.size()), c.code) << c.file << " " << c.c;
    // Every shorter cut of the data is read only inside it (a heap copy of
    // exactly that size, so that an overrun shows under ASan).
    for (size_t n = 0; n < bytes.size(); n += 3) {
      std::vector<unsigned char> head(bytes.begin(), bytes.begin() + n);
      keyCodeForCharWithLayout(c.c, head.data(), head.size());
    }
  }
  EXPECT_EQ(keyCodeForCharWithLayout('a', nullptr, 0), 0xFFFF);
}

// The layout data built from the keymap, and KEYBOARD_LAYOUT from it.
TEST_F(ShellInput, KeyboardLayoutFromTheKeymap) {
  struct Case {
    kit::KeymapFunction keymap;
    int layout;
    unsigned short a, z;
  } cases[] = {{UsKey, 0, 0, 6}, {AzertyKey, 2, 12, 13}, {QwertzKey, 1, 0, 16}};
  for (const Case& c : cases) {
    kit::SetKeymap(c.keymap);
    EXPECT_EQ(keyCodeForChar('a'), c.a);
    EXPECT_EQ(keyCodeForChar('z'), c.z);
    KEYBOARD_LAYOUT = -1;
    DetectKeyboardLayout();
    EXPECT_EQ(KEYBOARD_LAYOUT, c.layout);
  }
  kit::SetKeymap(UsKey);
  EXPECT_EQ(keyCodeForChar('\t'), 48);
  EXPECT_EQ(keyCodeForChar(13), 36);
  EXPECT_EQ(keyCodeForChar('1'), 18);
}

TEST_F(ShellInput, ConvertKeymap) {
  struct Case {
    int ch, shifted, plain, alt, altShift;
  } cases[] = {
      {'!', '8', '!', 32, 32},    {34, '3', 34, 32, 32},    {'&', '1', '&', 32, 32},   {'\'', '4', '\'', 32, 32},
      {'(', '5', '(', '{', '['},  {')', 32, ')', '}', ']'}, {',', '?', ',', 32, 32},   {'-', '_', '-', 32, 32},
      {':', '/', ':', 32, '\\'},  {';', '.', ';', 32, 32},  {'<', '>', '<', 32, 32},   {'=', '+', '=', 32, 32},
      {64, '#', 64, 32, 32},      {167, '6', 32, 32, 32},   {224, '0', 224, 32, 191},  {231, '9', 231, 32, 199},
      {232, '7', 232, 32, 200},   {233, '2', 233, 32, 201}, {249, '%', 249, 32, 217},  {'a', 'a', 'a', 'a', 'a'},
      {'7', '7', '7', '7', '7'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convertkeymap(c.ch, true, false), c.shifted) << c.ch;
    EXPECT_EQ(convertkeymap(c.ch, false, false), c.plain) << c.ch;
    EXPECT_EQ(convertkeymap(c.ch, false, true), c.alt) << c.ch;
    EXPECT_EQ(convertkeymap(c.ch, true, true), c.altShift) << c.ch;
  }
}

namespace {
int exits = 0, exitStatus = -1, willTerminate = 0;
std::string opened;
void RecordExit(int status) {
  exits++;
  exitStatus = status;
}
void RecordWillTerminate() { willTerminate++; }
void RecordOpen(const char* path) { opened = path; }
}  // namespace

// Quitting runs the will-terminate hook, then ends the process; a dropped file
// is an open-file event.
TEST_F(ShellInput, QuitAndDroppedFile) {
  exits = willTerminate = 0;
  exitStatus = -1;
  opened.clear();
  kit::SetExitFunction(RecordExit);
  kit::SetWillTerminateHook(RecordWillTerminate);
  kit::SetOpenFileHook(RecordOpen);
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_DROPFILE;
  e.drop.file = SDL_strdup("/tmp/scene one.qel");
  Push(e);
  memset(&e, 0, sizeof e);
  e.type = SDL_QUIT;
  Push(e);
  Read();
  EXPECT_EQ(opened, "/tmp/scene one.qel");
  EXPECT_EQ(willTerminate, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(exitStatus, 0);
  kit::SetExitFunction(nullptr);
  kit::SetWillTerminateHook(nullptr);
  kit::SetOpenFileHook(nullptr);
}

namespace {
kit::ScreenInfo Screen1440() {
  kit::ScreenInfo s;
  s.present = true;
  s.frame.w = s.deviceWidth = 1440;
  s.frame.h = s.deviceHeight = 900;
  return s;
}
}  // namespace

// The screen over SDL's dummy display (1024 x 768, no dots per inch), a
// replaced screen, the backing scale and the cursor's hide count.
TEST_F(ShellInput, ScreensAndCursor) {
  kit::SetScreenSeams(nullptr, nullptr);
  const kit::ScreenInfo dummy = kit::MainScreenInfo();
  EXPECT_TRUE(dummy.present);
  EXPECT_EQ(dummy.frame.w, 1024);
  EXPECT_EQ(dummy.frame.h, 768);
  EXPECT_EQ(kit::MainScreenHeight(), 768);
  kit::SetScreenInfoFunction(Screen1440);
  EXPECT_EQ(kit::MainScreenHeight(), 900);
  kit::SetScreenInfoFunction(nullptr);

  SDL_Window* w = SDL_CreateWindow("scale", 0, 0, 320, 240, 0);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  EXPECT_EQ(kit::BackingScale(w), 1.0);
  EXPECT_EQ(kit::BackingScale(nullptr), 1.0);
  SDL_DestroyWindow(w);

  kit::HideCursor();
  kit::HideCursor();
  kit::UnhideCursor();
  EXPECT_EQ(kit::CursorHideCount(), 1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  kit::UnhideCursor();
  EXPECT_EQ(kit::CursorHideCount(), 0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// Without a keymap (no video, no test keymap) the search says so and the
// layout is "other".
TEST_F(ShellInput, NoKeyboardLayout) {
  kit::SetKeymap(nullptr);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  testing::internal::CaptureStderr();
  EXPECT_EQ(keyCodeForChar('a'), 0xFFFF);
  KEYBOARD_LAYOUT = 2;
  DetectKeyboardLayout();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(KEYBOARD_LAYOUT, 0);
  EXPECT_NE(said.find("Could not find keyboard layout\n"), std::string::npos);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
}
