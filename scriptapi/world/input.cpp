#include "scriptapi/world/input.h"

#include <string.h>  // Required for: memchr(), memset()

#include "editor/text/editinput.h"  // Required for: TabKeys, KeyDown, LastKeyDown, Bouton, WHEEL_VALUE
#include "editor/text/shaderhost.h"  // Required for: DOUBLECLIC
#include "foundation/globals.h"      // Required for: TOGGLE_EDIT_SHADERS
#include "platform/duzod/bridge.h"   // Required for: SetMouseCursor()
#include "platform/duzod/input.h"    // Required for: TabKeysScans, KEYBOARD_LAYOUT, gamepadbuttons
#include "render/api.h"              // Required for: Render
#include "scriptapi/builtin.h"

int TOGGLE_ONINTERAC = 1;

const unsigned char accentout[18] = {0xE9, 0xE8, 0xE7, 0xF9, 0xE2, 0xEA, 0xFB, 0xEE, 0xF4,
                                     0xEB, 0xFC, 0xEF, 0xF6, 0xF1, 0xBF, 0xC0, 0xC8, 0xC9};
const unsigned char accentin[18] = {0xC8, 0xCB, 0xC1, 0xD8, 0x1A, 0xCD, 0xDA, 0xD3, 0xD9,
                                    0xCE, 0xB8, 0xD4, 0xC6, 0xD2, 0xC0, 0xC1, 0xE8, 0xE9};

namespace {

enum { AZERTY = 2 };

// The TabKeys entry of each pad key number.
const int kPadKeys[] = {258, 259, 256, 257, 32,  13,  329, 330, 49,  50,  51,  52,  53,  54, 55, 56, 57, 48,
                        260, 261, 262, 263, 338, 339, 295, 127, 297, 296, 299, 301, 300, 9,  27, 336};
const int kPads = int(sizeof kPadKeys / sizeof *kPadKeys);

// The bytes a text field takes as they are.
const char kAllowed[] =
    "1234567890_$[](){}AZERTYUIOP=%+-@\"'^#QSDFGHJKLM/*|&<>WXCVBN .,;:\\!?abcdefghijklmnopqrstuvwxyz"
    "\xC3\xA9\xC3\xA0\xC3\xA7\xC3\xA8\xC3\xB9\xC3\xAF\xC3\xBC\xC3\xAA\xC3\xAE\xC3\xB4\xC3\xA2\xC3\xB6\xC3\xA4";

bool Active() { return Render.drawOn != 0; }
bool EditorOpen() { return TOGGLE_EDIT_SHADERS != 0; }

// An index of a table of count entries; refused (Overbounds) outside it.
bool IndexOk(int i, int count, const char* name) {
  if (i >= 0 && i < count) return true;
  ScriptRefuseOverbounds(name, i, count - 1);
  return false;
}

// The pending key press, consumed: its code, or -1 for none.
int TakeKey() {
  if (!KeyDown) return -1;
  KeyDown = 0;
  return LastKeyDown;
}

}  // namespace

int script_bouton(Variable* args) {
  const int n = ArgInt(args, 0);
  if (EditorOpen()) return 0;
  if (n == 0 || n == 1) return Bouton[n];
  return n == -1 ? WHEEL_VALUE : 0;
}

int script_bouton_double(Variable*) { return !EditorOpen() && DOUBLECLIC && Active() ? 1 : 0; }
int script_wheel(Variable*) { return Active() ? WHEEL_VALUE : 0; }

int script_bouton_void(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!IndexOk(n, 2, "mouseOff")) return 0;
  if (Active() && !EditorOpen()) Bouton[n] = 0;
  return 0;
}

int script_mouse_cursor(Variable* args) {
  if (!EditorOpen()) SetMouseCursor(ArgInt(args, 0));
  return 0;
}

int script_key_number(Variable*) {
  if (!Active()) return -1;
  const int key = TakeKey();
  return key < 0 ? -1 : key - 48;
}

int script_key_alpha(Variable*) {
  const int key = TakeKey();
  const bool digit = key >= '0' && key <= '9';
  const bool letter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
  return digit || letter ? key : -1;
}

int script_keydown(Variable*) { return KeyDown && !EditorOpen() && Active() ? 1 : 0; }

int script_keyboardok(Variable*) {
  KeyDown = 0;
  return 0;
}

int script_iskeyboardedit(Variable*) {
  const signed char c = static_cast<signed char>(LastKeyDown & 0xFF);
  const unsigned char u = static_cast<unsigned char>(c);
  if (c < 0)
    if (const void* at = memchr(accentout, u, sizeof accentout))
      return static_cast<signed char>(accentin[static_cast<const unsigned char*>(at) - accentout]);
  return c != 0 && memchr(kAllowed, u, sizeof kAllowed - 1) ? LastKeyDown : 0;
}

int script_key_get(Variable* args) {
  const int key = ArgInt(args, 0);
  if (!IndexOk(key, EDIT_KEYS, "keyboardGet")) return 0;
  return Active() ? TabKeys[key] : 0;
}

int script_key_set(Variable* args) {
  const int key = ArgInt(args, 0);
  if (IndexOk(key, EDIT_KEYS, "keyboardSet") && Active()) TabKeys[key] = ArgInt(args, 1);
  return 0;
}

int script_direct_key(Variable* args) {
  const int key = ArgInt(args, 0);
  return IndexOk(key, EDIT_KEYS, "keyState") ? TabKeys[key] : 0;
}

int script_keyboardreset(Variable*) {
  memset(TabKeys, 0, sizeof TabKeys);
  return 0;
}

int script_key_dir(Variable* args) {
  const int key = ArgInt(args, 0);
  if (!Active() || EditorOpen() || key < 0 || key >= kPads) return 0;
  return TabKeys[kPadKeys[key]] ? 1 : 0;
}

int script_unkey_dir(Variable* args) {
  const int key = ArgInt(args, 0);
  if (Active() && key >= 0 && key < kPads) TabKeys[kPadKeys[key]] = 0;
  return 0;
}

int script_key_game_hard(Variable* args) {
  const int key = ArgInt(args, 0);
  if (key < 0 || key > 3) return 0;
  const char* letters = KEYBOARD_LAYOUT == AZERTY ? "zsqd" : "wsad";
  static const int kPosition[4] = {2, 3, 0, 1};  // left, right, up, down
  return TabKeysScans[static_cast<unsigned char>(letters[kPosition[key]])] ? 1 : 0;
}

int script_gamepad_button(Variable* args) {
  const int btn = ArgInt(args, 0);
  return IndexOk(btn, GAMEPAD_BUTTONS, "joystick") ? gamepadbuttons[btn] : 0;
}

int script_toggle_interaction(Variable* args) {
  TOGGLE_ONINTERAC = ArgInt(args, 0);
  return 0;
}
