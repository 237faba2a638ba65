// The glimpse shell's input translation: SDL key, text, mouse and wheel events
// into the key table and input globals, the per-frame exchange, and the
// UTF-8 / Latin-1 conversions of typed text and the clipboard, and the clipboard
// through the viewer's editor.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

#include "clipboard_letters.h"
#include "editor/text/clipboard.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "platform/opengl/shell.h"

namespace {

SDL_Event Key(bool down, SDL_Keycode sym, int mod = KMOD_NONE) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = (Uint16)mod;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}

SDL_Event Wheel(int y) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  return e;
}

SDL_Event Button(bool down, int button) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = (Uint8)button;
  e.button.x = 30;
  e.button.y = 40;
  return e;
}

void Apply(const SDL_Event& e) { ShellHandleEvent(&e); }

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// Each test starts from clear input: shell record and engine globals.
class GlimpseShell : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void SetUp() override {
    ShellClearInput();
    ClearEditInput();
    KeyUp = 0;
    mouseDown = mouseUp = 0;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
};

}  // namespace

TEST_F(GlimpseShell, KeysWithoutCharacters) {
  struct Case {
    SDL_Keycode sym;
    int index;
    int keyDown;  // the key-down flag after the press
  } cases[] = {
      {SDLK_F1, 260, 0},      {SDLK_F12, 271, 0},     {SDLK_UP, 256, 0},     {SDLK_DOWN, 257, 0},
      {SDLK_LEFT, 258, 0},    {SDLK_RIGHT, 259, 0},   {SDLK_PAGEUP, 300, 0}, {SDLK_PAGEDOWN, 301, 0},
      {SDLK_DELETE, 296, 0},  {SDLK_HOME, 297, 0},    {SDLK_END, 299, 0},    {SDLK_RETURN, 13, 1},
      {SDLK_KP_ENTER, 13, 1}, {SDLK_ESCAPE, 27, 1},   {SDLK_TAB, 9, 1},      {SDLK_BACKSPACE, 127, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ShellClearInput();
    Apply(Key(true, c.sym));
    EXPECT_EQ(MyUI.keys[c.index], 1);
    EXPECT_EQ(MyUI.keyDown, c.keyDown);
    EXPECT_EQ(MyUI.keyDownPass, 1);
    EXPECT_EQ(MyUI.lastKey, c.index);
    MyUI.timelapse[c.index] = 5;
    Apply(Key(false, c.sym));
    EXPECT_EQ(MyUI.keys[c.index], 0);
    EXPECT_EQ(MyUI.timelapse[c.index], 0);
    EXPECT_EQ(MyUI.keyUp, 1);
  }
}

// Ctrl keys are the Command slots, Super keys the Control slots, Alt the Option slots.
TEST_F(GlimpseShell, ModifierSlots) {
  struct Case {
    SDL_Keycode sym;
    int mod;
    int slot, either;
  } cases[] = {
      {SDLK_LSHIFT, KMOD_LSHIFT, 129, 128}, {SDLK_RSHIFT, KMOD_RSHIFT, 130, 128}, {SDLK_LGUI, KMOD_LGUI, 132, 131},
      {SDLK_RGUI, KMOD_RGUI, 133, 131},     {SDLK_LALT, KMOD_LALT, 135, 134},     {SDLK_RALT, KMOD_RALT, 136, 134},
      {SDLK_LCTRL, KMOD_LCTRL, 138, 137},   {SDLK_RCTRL, KMOD_RCTRL, 139, 137},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    ShellClearInput();
    Apply(Key(true, c.sym, c.mod));
    EXPECT_EQ(MyUI.keys[c.slot], 1);
    EXPECT_EQ(MyUI.keys[c.either], 1);
    Apply(Key(false, c.sym, KMOD_NONE));
    EXPECT_EQ(MyUI.keys[c.slot], 0);
    EXPECT_EQ(MyUI.keys[c.either], 0);
  }
  // A key event whose flags lack a held modifier clears its slots.
  ShellClearInput();
  Apply(Key(true, SDLK_LGUI, KMOD_LGUI));
  Apply(Key(true, SDLK_F2, KMOD_NONE));
  EXPECT_EQ(MyUI.keys[132], 0);
  EXPECT_EQ(MyUI.keys[131], 0);
  // Caps Lock follows the lock state.
  Apply(Key(true, SDLK_CAPSLOCK, KMOD_CAPS));
  EXPECT_EQ(MyUI.keys[140], 1);
  EXPECT_EQ(MyUI.capsLock, 1);
  Apply(Key(true, SDLK_CAPSLOCK, KMOD_NONE));
  EXPECT_EQ(MyUI.capsLock, 0);
}

// Pressing or releasing Ctrl (Command) or Alt (Option) clears held editing keys; Shift does not.
TEST_F(GlimpseShell, CommandAndOptionClearEditingKeys) {
  const int editing[] = {127, 256, 257, 258, 259, 296, 300, 301};
  struct Case {
    SDL_Keycode sym;
    int mod;
    bool down;
    bool clears;
  } cases[] = {
      {SDLK_LCTRL, KMOD_LCTRL, true, true}, {SDLK_RCTRL, KMOD_NONE, false, true},
      {SDLK_LALT, KMOD_LALT, true, true},   {SDLK_RALT, KMOD_NONE, false, true},
      {SDLK_LSHIFT, KMOD_LSHIFT, true, false}, {SDLK_LGUI, KMOD_LGUI, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sym);
    ShellClearInput();
    for (int k : editing) MyUI.keys[k] = MyUI.timelapse[k] = 1;
    MyUI.keys['a'] = 1;
    Apply(Key(c.down, c.sym, c.mod));
    for (int k : editing) {
      EXPECT_EQ(MyUI.keys[k], c.clears ? 0 : 1) << k;
      EXPECT_EQ(MyUI.timelapse[k], c.clears ? 0 : 1) << k;
    }
    EXPECT_EQ(MyUI.keys['a'], 1);
  }
}

// Typed characters come from text input in Latin-1; the key's release clears the entry it set.
TEST_F(GlimpseShell, TypedCharacters) {
  struct Case {
    SDL_Keycode sym;
    const char* text;
    int index;  // -1: nothing set
  } cases[] = {
      {SDLK_a, "a", 'a'},          {SDLK_a, "A", 'A'},           {SDLK_5, "(", '('},
      {SDLK_e, "\xC3\xA9", 0xE9},  {SDLK_e, "\xC3\xBF", 0xFF},   {SDLK_e, "\xE2\x82\xAC", -1},
      {SDLK_SPACE, " ", ' '},      {SDLK_e, "\xF0\x9F\x98\x80", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShellClearInput();
    Apply(Key(true, c.sym));
    Apply(Text(c.text));
    int set = 0;
    for (int k = 0; k < SHELL_KEYS; k++) set += MyUI.keys[k];
    if (c.index < 0) {
      EXPECT_EQ(set, 0);
      EXPECT_EQ(MyUI.keyDownPass, 0);
      continue;
    }
    EXPECT_EQ(set, 1);
    EXPECT_EQ(MyUI.keys[c.index], 1);
    EXPECT_EQ(MyUI.lastKey, c.index);
    EXPECT_EQ(MyUI.keyDown, 1);
    Apply(Key(false, c.sym));
    EXPECT_EQ(MyUI.keys[c.index], 0);
  }
}

// With Ctrl held no text comes: the key's letter is used, upper case with
// exactly one of Shift and Caps Lock.
TEST_F(GlimpseShell, CtrlLetters) {
  struct Case {
    int mod;
    bool caps;
    int index;
  } cases[] = {
      {KMOD_LCTRL, false, 'c'},
      {KMOD_LCTRL | KMOD_LSHIFT, false, 'C'},
      {KMOD_LCTRL, true, 'C'},
      {KMOD_LCTRL | KMOD_LSHIFT, true, 'c'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ShellClearInput();
    if (c.caps) Apply(Key(true, SDLK_CAPSLOCK, KMOD_CAPS));
    Apply(Key(true, SDLK_LCTRL, KMOD_LCTRL));
    if (c.mod & KMOD_LSHIFT) Apply(Key(true, SDLK_LSHIFT, c.mod));
    Apply(Key(true, SDLK_c, c.mod));
    EXPECT_EQ(MyUI.keys[c.index], 1);
    EXPECT_EQ(MyUI.keys[137], 1);
    Apply(Key(false, SDLK_c, c.mod));
    EXPECT_EQ(MyUI.keys[c.index], 0);
  }
}

TEST_F(GlimpseShell, MouseButtons) {
  Apply(Button(true, SDL_BUTTON_MIDDLE));
  EXPECT_EQ(MyUI.button[0], 0);
  EXPECT_EQ(MyUI.button[1], 0);
  EXPECT_EQ(MyUI.button[2], 1);
  Apply(Button(true, SDL_BUTTON_LEFT));
  EXPECT_EQ(MyUI.button[0], 1);
  EXPECT_EQ(MyUI.mouseDown, 1);
  EXPECT_EQ(MyUI.mouseUp, 0);
  EXPECT_EQ(MyUI.x, 30);
  EXPECT_EQ(MyUI.y, 40);
  Apply(Button(false, SDL_BUTTON_LEFT));
  EXPECT_EQ(MyUI.button[0], 0);
  EXPECT_EQ(MyUI.mouseDown, 0);
  EXPECT_EQ(MyUI.mouseUp, 1);
  Apply(Button(true, SDL_BUTTON_RIGHT));
  EXPECT_EQ(MyUI.button[1], 1);
}

// Through the exchange: the wheel lasts one ReadEvents, the middle button never
// reaches Bouton, and ReadEvents answers 0 exactly while Escape is held.
TEST_F(GlimpseShell, ReadEventsExchange) {
  Push(Wheel(-1));  // towards the user
  EXPECT_EQ(ReadEvents(), 1);
  EXPECT_EQ(WHEEL_VALUE, 1);
  EXPECT_EQ(WHEEL, 1.0f);
  EXPECT_EQ(ReadEvents(), 1);
  EXPECT_EQ(WHEEL_VALUE, 0);
  Push(Wheel(2));  // away from the user
  ReadEvents();
  EXPECT_EQ(WHEEL_VALUE, -1);

  Push(Button(true, SDL_BUTTON_MIDDLE));
  ReadEvents();
  EXPECT_EQ(Bouton[0], 0);
  EXPECT_EQ(Bouton[1], 0);

  Push(Key(true, SDLK_F1));
  EXPECT_EQ(ReadEvents(), 1);
  EXPECT_EQ(TabKeys[260], 1);
  EXPECT_EQ(KeyDown, 0);
  EXPECT_EQ(KeyDownPass, 1);
  // An entry the engine cleared stays clear until a new press.
  TabKeys[260] = 0;
  ReadEvents();
  EXPECT_EQ(TabKeys[260], 0);

  Push(Key(true, SDLK_ESCAPE));
  EXPECT_EQ(ReadEvents(), 0);
  EXPECT_EQ(ReadEvents(), 0);
  Push(Key(false, SDLK_ESCAPE));
  EXPECT_EQ(ReadEvents(), 1);
  EXPECT_EQ(KeyUp, 1);

  // Pressed and released in one pump: the entry ends clear.
  Push(Key(true, SDLK_F1));
  Push(Key(false, SDLK_F1));
  ReadEvents();
  EXPECT_EQ(TabKeys[260], 0);
}

TEST(GlimpseText, Utf8ToLatin1) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"abc", "abc"},
      {"caf\xC3\xA9", "caf\xE9"},
      {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},
      {"a\xE2\x82\xAC" "b", "ab"},         // above 255: dropped, not cut to its low byte
      {"\xF0\x9F\x98\x80x", "x"},
      {"\xC3", ""},                         // cut short
      {"\xC3z", "z"},
      {"\xC0\xAF", ""},                     // overlong
      {"\x80\xBFq", "q"},                   // stray continuation bytes
      {"", ""},
  };
  for (const Case& c : cases) {
    char out[64];
    const int n = Utf8ToLatin1(c.in, out, sizeof out);
    EXPECT_EQ(std::string(out), c.out) << c.in;
    EXPECT_EQ(n, (int)strlen(c.out));
  }
  char small[3];
  EXPECT_EQ(Utf8ToLatin1("abcdef", small, sizeof small), 2);
  EXPECT_STREQ(small, "ab");
}

TEST(GlimpseText, Latin1ToUtf8) {
  char out[16];
  EXPECT_EQ(Latin1ToUtf8("a\xE9\xFF", out, sizeof out), 5);
  EXPECT_STREQ(out, "a\xC3\xA9\xC3\xBF");
  char back[16];
  Utf8ToLatin1(out, back, sizeof back);
  EXPECT_STREQ(back, "a\xE9\xFF");
  char small[3];
  EXPECT_EQ(Latin1ToUtf8("\xE9\xE9", small, sizeof small), 2);  // no half character
  EXPECT_STREQ(small, "\xC3\xA9");
}

// The system clipboard (needs a display): Latin-1 in, Latin-1 out; characters
// above 255 put there by others are dropped.
TEST(GlimpseClipboard, RoundTripThroughTheSystemClipboard) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << "no display: run under Xvfb (" << SDL_GetError() << ")";
  InstallShellClipboard();  // as glimpse's start-up does
  SetClipBoard("caf\xE9 \xFF");
  char* text = GetClipBoard();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "caf\xE9 \xFF");
  free(text);
  SDL_SetClipboardText("x\xE2\x82\xACy");
  text = GetClipBoard();
  EXPECT_STREQ(text, "xy");
  free(text);
}

// Every accented Latin-1 letter pasted from the system clipboard into the
// viewer's editor arrives unchanged, and its copy puts back the same UTF-8.
TEST(GlimpseClipboard, AccentedLettersRoundTripThroughTheEditor) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << "no display: run under Xvfb (" << SDL_GetError() << ")";
  InstallShellClipboard();
  const int variant = EDIT_VARIANT;
  SetEditVariant(EDIT_VARIANT_GLIMPSE);
  std::unique_ptr<Edit> ed(new Edit);
  ExpectLettersRoundTrip(ed.get(), [] {});
  SetEditVariant(variant);
}
