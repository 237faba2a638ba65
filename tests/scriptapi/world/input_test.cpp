// Input as scripts read it: silent while a background tab runs (output flag
// clear) or the in-view editor is open, the key presses some readers consume,
// the pad keys, the layouts' movement letters, the accented characters of a
// text field, and tables indexed only inside their bounds.
#include <string.h>

#include <string>

#include "editor/text/shaderhost.h"  // Required for: DOUBLECLIC
#include "platform/duzod/input.h"    // Required for: TabKeysScans, KEYBOARD_LAYOUT, gamepadbuttons
#include "scriptapi/world/input.h"
#include "world_fixture.h"

namespace {

using world::Args;

class Input : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Blank();
    Render.drawOn = 1;
  }
  void TearDown() override {
    Blank();
    Render.drawOn = 1;  // as at start-up
    WorldTest::TearDown();
  }
  static void Blank() {
    memset(TabKeys, 0, sizeof TabKeys);
    memset(TabKeysScans, 0, sizeof TabKeysScans);
    memset(gamepadbuttons, 0, sizeof gamepadbuttons);
    KeyDown = 0;
    LastKeyDown = 0;
    Bouton[0] = Bouton[1] = 0;
    WHEEL_VALUE = 0;
    DOUBLECLIC = 0;
    TOGGLE_EDIT_SHADERS = 0;
    KEYBOARD_LAYOUT = 0;
    TOGGLE_ONINTERAC = 1;
  }
  static void Press(int key) {
    KeyDown = 1;
    LastKeyDown = key;
  }
};

TEST_F(Input, KeyPressesAreConsumed) {
  Press('7');
  EXPECT_EQ(script_key_number(Args()), 7);
  EXPECT_EQ(script_key_number(Args()), -1);
  Press('A');
  EXPECT_EQ(script_key_number(Args()), 17);
  Press('7');
  EXPECT_EQ(script_key_alpha(Args()), 55);
  Press(' ');
  EXPECT_EQ(script_key_alpha(Args()), -1);
  EXPECT_EQ(KeyDown, 0);
  Press('q');
  EXPECT_EQ(script_keydown(Args()), 1);
  EXPECT_EQ(KeyDown, 1);  // not consumed
  TOGGLE_EDIT_SHADERS = 1;
  EXPECT_EQ(script_keydown(Args()), 0);
  TOGGLE_EDIT_SHADERS = 0;
  script_keyboardok(Args());
  EXPECT_EQ(KeyDown, 0);
  // A background tab reads no number and leaves the press.
  Press('3');
  Render.drawOn = 0;
  EXPECT_EQ(script_key_number(Args()), -1);
  EXPECT_EQ(script_keydown(Args()), 0);
  EXPECT_EQ(KeyDown, 1);
  EXPECT_EQ(script_key_alpha(Args()), '3');  // which tests no flag
}

TEST_F(Input, PadsAndTheRawKeys) {
  const struct {
    int key, entry;
  } pads[] = {{0, 258}, {1, 259}, {2, 256}, {3, 257}, {4, 32}, {5, 13}, {8, 49}, {16, 57}, {17, 48},
              {18, 260}, {21, 263}, {22, 338}, {25, 127}, {29, 301}, {30, 300}, {31, 9}, {32, 27}, {33, 336}};
  for (const auto& p : pads) {
    SCOPED_TRACE(p.key);
    EXPECT_EQ(script_key_dir(Args().I(p.key)), 0);
    TabKeys[p.entry] = 1;
    EXPECT_EQ(script_key_dir(Args().I(p.key)), 1);
    TabKeys[p.entry] = 0;
  }
  EXPECT_EQ(script_key_dir(Args().I(34)), 0);
  EXPECT_EQ(script_key_dir(Args().I(-1)), 0);
  TabKeys[258] = 1;
  TOGGLE_EDIT_SHADERS = 1;
  EXPECT_EQ(script_key_dir(Args().I(0)), 0);
  EXPECT_EQ(script_direct_key(Args().I(258)), 1);
  TOGGLE_EDIT_SHADERS = 0;
  TabKeys[32] = 1;
  script_unkey_dir(Args().I(4));
  EXPECT_EQ(TabKeys[32], 0);
  EXPECT_EQ(script_key_dir(Args().I(4)), 0);
  TabKeys[65] = 4;
  EXPECT_EQ(script_key_get(Args().I(65)), 4);
  script_key_set(Args().I(66).I(9));
  EXPECT_EQ(TabKeys[66], 9);
  Render.drawOn = 0;
  EXPECT_EQ(script_key_get(Args().I(65)), 0);
  script_key_set(Args().I(66).I(1));
  EXPECT_EQ(TabKeys[66], 9);
  EXPECT_EQ(script_key_dir(Args().I(0)), 0);
  EXPECT_EQ(script_direct_key(Args().I(65)), 4);
  script_keyboardreset(Args());
  EXPECT_EQ(TabKeys[65], 0);
  EXPECT_EQ(TabKeys[258], 0);
}

TEST_F(Input, TheMouse) {
  Bouton[0] = 1, Bouton[1] = 2, WHEEL_VALUE = -3;
  const struct {
    int n, want;
  } rows[] = {{0, 1}, {1, 2}, {-1, -3}, {2, 0}, {-2, 0}};
  for (const auto& r : rows) EXPECT_EQ(script_bouton(Args().I(r.n)), r.want) << r.n;
  EXPECT_EQ(script_wheel(Args()), -3);
  DOUBLECLIC = 1;
  EXPECT_EQ(script_bouton_double(Args()), 1);
  script_bouton_void(Args().I(1));
  EXPECT_EQ(Bouton[1], 0);
  Render.drawOn = 0;
  EXPECT_EQ(script_wheel(Args()), 0);
  EXPECT_EQ(script_bouton_double(Args()), 0);
  script_bouton_void(Args().I(0));
  EXPECT_EQ(Bouton[0], 1);
  Render.drawOn = 1;
  TOGGLE_EDIT_SHADERS = 1;
  EXPECT_EQ(script_bouton(Args().I(0)), 0);
  script_bouton_void(Args().I(0));
  EXPECT_EQ(Bouton[0], 1);
  script_toggle_interaction(Args().I(0));
  EXPECT_EQ(TOGGLE_ONINTERAC, 0);
}

TEST_F(Input, TheLayoutsMovementLetters) {
  const struct {
    int layout, key;
    char letter;
  } rows[] = {{0, 2, 'w'}, {1, 2, 'w'}, {2, 2, 'z'}, {0, 0, 'a'}, {2, 0, 'q'},
              {0, 1, 'd'}, {2, 3, 's'}, {0, 3, 's'}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.layout) + " " + std::to_string(r.key));
    KEYBOARD_LAYOUT = r.layout;
    EXPECT_EQ(script_key_game_hard(Args().I(r.key)), 0);
    TabKeysScans[(unsigned char)r.letter] = 1;
    EXPECT_EQ(script_key_game_hard(Args().I(r.key)), 1);
    TabKeysScans[(unsigned char)r.letter] = 0;
  }
  // Neither the output flag nor the editor silences it.
  TabKeysScans['w'] = 1;
  KEYBOARD_LAYOUT = 0;
  Render.drawOn = 0;
  TOGGLE_EDIT_SHADERS = 1;
  EXPECT_EQ(script_key_game_hard(Args().I(2)), 1);
  EXPECT_EQ(script_key_game_hard(Args().I(4)), 0);
  gamepadbuttons[19] = 5;
  EXPECT_EQ(script_gamepad_button(Args().I(19)), 5);
}

TEST_F(Input, TextFieldCharacters) {
  const struct {
    int last, want;
  } rows[] = {{0xE9, -56}, {0xF9, -40}, {0xE2, 26}, {'~', 0}, {'a', 'a'}, {'Q', 'Q'}, {'E', 'E'},
              {'7', '7'},  {' ', ' '},  {'?', '?'}, {'`', 0}, {0xC3, 0xC3}, {0xB1, 0}};
  for (const auto& r : rows) {
    LastKeyDown = r.last;
    KeyDown = 1;
    EXPECT_EQ(script_iskeyboardedit(Args()), r.want) << r.last;
    EXPECT_EQ(KeyDown, 1);
  }
}

TEST_F(Input, TablesAreIndexedInsideTheirBounds) {
  const struct {
    int (*call)(Variable*);
    int index;
    const char* error;
  } rows[] = {{script_key_get, 512, "Overbounds (keyboardGet in ) 512 of [0..511]"},
              {script_key_get, -1, "Overbounds (keyboardGet in ) -1 of [0..511]"},
              {script_key_set, 512, "Overbounds (keyboardSet in ) 512 of [0..511]"},
              {script_key_set, -7, "Overbounds (keyboardSet in ) -7 of [0..511]"},
              {script_direct_key, 600, "Overbounds (keyState in ) 600 of [0..511]"},
              {script_bouton_void, 2, "Overbounds (mouseOff in ) 2 of [0..1]"},
              {script_bouton_void, -1, "Overbounds (mouseOff in ) -1 of [0..1]"},
              {script_gamepad_button, 20, "Overbounds (joystick in ) 20 of [0..19]"},
              {script_gamepad_button, -1, "Overbounds (joystick in ) -1 of [0..19]"}};
  int before[512];
  memcpy(before, TabKeys, sizeof before);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.error);
    Clear();
    EXPECT_EQ(r.call(Args().I(r.index).I(1)), 0);
    EXPECT_EQ(Error(), r.error);
  }
  EXPECT_EQ(memcmp(before, TabKeys, sizeof before), 0);
}

}  // namespace
