// Keys as the desktop frameworks describe them: Mac virtual key codes and
// modifier flags, the characters a key types, keyboard layout data built from
// SDL's keymap, and the UTF-8 / Latin-1 conversions shared by both shells.
#pragma once

#include <stddef.h>

// Decodes UTF-8 text into Latin-1: code points above 255 and broken sequences
// are dropped. Writes at most size - 1 bytes and a terminator; returns the count.
int Utf8ToLatin1(const char* text, char* out, int size);
// Encodes Latin-1 text as UTF-8 into out; returns the bytes written (terminator
// not counted), always terminated when size > 0.
int Latin1ToUtf8(const char* text, char* out, int size);

namespace kit {

// Modifier flags of key and mouse events.
enum : unsigned {
  MOD_CAPS = 0x10000,
  MOD_SHIFT = 0x20000,
  MOD_CONTROL = 0x40000,  // the Super keys
  MOD_OPTION = 0x80000,   // the Alt keys
  MOD_COMMAND = 0x100000  // the Ctrl keys
};

// Virtual key codes that have names in the shells.
enum : unsigned {
  KEY_RIGHT_COMMAND = 54,
  KEY_COMMAND = 55,
  KEY_SHIFT = 56,
  KEY_CAPS_LOCK = 57,
  KEY_OPTION = 58,
  KEY_CONTROL = 59,
  KEY_RIGHT_SHIFT = 60,
  KEY_RIGHT_OPTION = 61,
  KEY_RIGHT_CONTROL = 62,
  KEY_NONE = 0xFFFF  // text typed without a key of its own
};

// Function-key characters (0xF700 and up).
enum : unsigned {
  CHAR_UP = 0xF700,
  CHAR_DOWN = 0xF701,
  CHAR_LEFT = 0xF702,
  CHAR_RIGHT = 0xF703,
  CHAR_F1 = 0xF704,
  CHAR_INSERT = 0xF727,
  CHAR_DELETE = 0xF728,
  CHAR_HOME = 0xF729,
  CHAR_END = 0xF72B,
  CHAR_PAGE_UP = 0xF72C,
  CHAR_PAGE_DOWN = 0xF72D
};

// The character of a key that types no text (Tab, Return, keypad Enter, Escape,
// Backspace, arrows, F1-F12, Insert, Delete, Home, End, page keys), from its
// SDL keycode; 0 for other keys.
unsigned SpecialKeyCharacter(int sdlKeycode);
// The character of a key pressed as a Ctrl chord (SDL gives no text): the key's
// own character, a letter in upper case when upper is set; 0 when it has none.
unsigned ChordCharacter(int sdlKeycode, bool upper);

// The virtual key code of an SDL scancode; KEY_NONE when it has none.
unsigned KeyCodeOfScancode(int scancode);
// The SDL scancode of a virtual key code; 0 (unknown) when it has none.
int ScancodeOfKeyCode(unsigned keyCode);
// The modifier flags of SDL's modifier state.
unsigned ModifierFlags(int sdlMod);

// The keymap: the SDL keycode a scancode types without modifiers. SDL's own
// unless a test replaced it (null puts SDL's back).
typedef int (*KeymapFunction)(int scancode);
void SetKeymap(KeymapFunction keymap);
int KeyOfScancode(int scancode);
// True when there is a keymap to read (SDL's video is up, or a test's keymap).
bool KeymapAvailable();

// Keyboard layout data in the published Unicode layout format (key-to-character
// tables of format 0x4001, an empty state-record index of format 0x5001), one
// keyboard type, one table: what the current keymap types on each key code.
// Returns the byte count written (0 when size is too small; the count needed
// when out is null).
size_t BuildLayoutData(unsigned char* out, size_t size);

// The system clipboard as Latin-1 text: a heap copy the caller frees (empty
// text when the clipboard is empty); code points above 255 are dropped.
char* ClipboardLatin1();
// Puts Latin-1 text on the system clipboard as UTF-8.
void SetClipboardLatin1(const char* text);

}  // namespace kit
