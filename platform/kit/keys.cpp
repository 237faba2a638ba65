// Key codes, modifier flags, key characters, layout data and text conversions.
#include "platform/kit/keys.h"

#include <SDL2/SDL.h>  // Required for: scancodes, keycodes, keymap, clipboard
#include <limits.h>    // Required for: INT_MAX
#include <stdint.h>    // Required for: uint16_t, uint32_t
#include <stdlib.h>    // Required for: malloc(), free()
#include <string.h>    // Required for: memcpy(), memset(), strlen()

int Utf8ToLatin1(const char* text, char* out, int size) {
  int n = 0;
  if (size <= 0) return 0;
  const unsigned char* s = (const unsigned char*)(text ? text : "");
  while (*s && n < size - 1) {
    const unsigned c = *s;
    int extra = c < 0x80 ? 0 : (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
    if (extra < 0) {  // a stray continuation or a byte no sequence begins with
      s++;
      continue;
    }
    unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
    int i = 1;
    for (; i <= extra; i++) {
      if ((s[i] & 0xC0) != 0x80) break;
      cp = cp << 6 | (s[i] & 0x3F);
    }
    if (i <= extra) {  // cut short: drop the lead byte, read on from the next
      s++;
      continue;
    }
    s += extra + 1;
    if (cp <= 0xFF) out[n++] = (char)cp;
  }
  out[n] = 0;
  return n;
}

int Latin1ToUtf8(const char* text, char* out, int size) {
  int n = 0;
  if (size <= 0) return 0;
  for (const unsigned char* s = (const unsigned char*)(text ? text : ""); *s; s++) {
    if (*s < 0x80) {
      if (n + 1 > size - 1) break;
      out[n++] = (char)*s;
    } else {
      if (n + 2 > size - 1) break;
      out[n++] = (char)(0xC0 | *s >> 6);
      out[n++] = (char)(0x80 | (*s & 0x3F));
    }
  }
  out[n] = 0;
  return n;
}

namespace kit {

namespace {

// Virtual key code -> SDL scancode (0 where no key sits).
struct KeyPlace {
  unsigned code;
  SDL_Scancode scancode;
};
const KeyPlace kPlaces[] = {
    {0, SDL_SCANCODE_A},        {1, SDL_SCANCODE_S},         {2, SDL_SCANCODE_D},
    {3, SDL_SCANCODE_F},        {4, SDL_SCANCODE_H},         {5, SDL_SCANCODE_G},
    {6, SDL_SCANCODE_Z},        {7, SDL_SCANCODE_X},         {8, SDL_SCANCODE_C},
    {9, SDL_SCANCODE_V},        {10, SDL_SCANCODE_NONUSBACKSLASH}, {11, SDL_SCANCODE_B},
    {12, SDL_SCANCODE_Q},       {13, SDL_SCANCODE_W},        {14, SDL_SCANCODE_E},
    {15, SDL_SCANCODE_R},       {16, SDL_SCANCODE_Y},        {17, SDL_SCANCODE_T},
    {18, SDL_SCANCODE_1},       {19, SDL_SCANCODE_2},        {20, SDL_SCANCODE_3},
    {21, SDL_SCANCODE_4},       {22, SDL_SCANCODE_6},        {23, SDL_SCANCODE_5},
    {24, SDL_SCANCODE_EQUALS},  {25, SDL_SCANCODE_9},        {26, SDL_SCANCODE_7},
    {27, SDL_SCANCODE_MINUS},   {28, SDL_SCANCODE_8},        {29, SDL_SCANCODE_0},
    {30, SDL_SCANCODE_RIGHTBRACKET}, {31, SDL_SCANCODE_O},   {32, SDL_SCANCODE_U},
    {33, SDL_SCANCODE_LEFTBRACKET},  {34, SDL_SCANCODE_I},   {35, SDL_SCANCODE_P},
    {36, SDL_SCANCODE_RETURN},  {37, SDL_SCANCODE_L},        {38, SDL_SCANCODE_J},
    {39, SDL_SCANCODE_APOSTROPHE}, {40, SDL_SCANCODE_K},     {41, SDL_SCANCODE_SEMICOLON},
    {42, SDL_SCANCODE_BACKSLASH}, {43, SDL_SCANCODE_COMMA},  {44, SDL_SCANCODE_SLASH},
    {45, SDL_SCANCODE_N},       {46, SDL_SCANCODE_M},        {47, SDL_SCANCODE_PERIOD},
    {48, SDL_SCANCODE_TAB},     {49, SDL_SCANCODE_SPACE},    {50, SDL_SCANCODE_GRAVE},
    {51, SDL_SCANCODE_BACKSPACE}, {53, SDL_SCANCODE_ESCAPE},
    {54, SDL_SCANCODE_RCTRL},   {55, SDL_SCANCODE_LCTRL},    {56, SDL_SCANCODE_LSHIFT},
    {57, SDL_SCANCODE_CAPSLOCK}, {58, SDL_SCANCODE_LALT},    {59, SDL_SCANCODE_LGUI},
    {60, SDL_SCANCODE_RSHIFT},  {61, SDL_SCANCODE_RALT},     {62, SDL_SCANCODE_RGUI},
    {65, SDL_SCANCODE_KP_PERIOD}, {67, SDL_SCANCODE_KP_MULTIPLY}, {69, SDL_SCANCODE_KP_PLUS},
    {71, SDL_SCANCODE_NUMLOCKCLEAR}, {75, SDL_SCANCODE_KP_DIVIDE}, {76, SDL_SCANCODE_KP_ENTER},
    {78, SDL_SCANCODE_KP_MINUS}, {81, SDL_SCANCODE_KP_EQUALS}, {82, SDL_SCANCODE_KP_0},
    {83, SDL_SCANCODE_KP_1},    {84, SDL_SCANCODE_KP_2},     {85, SDL_SCANCODE_KP_3},
    {86, SDL_SCANCODE_KP_4},    {87, SDL_SCANCODE_KP_5},     {88, SDL_SCANCODE_KP_6},
    {89, SDL_SCANCODE_KP_7},    {91, SDL_SCANCODE_KP_8},     {92, SDL_SCANCODE_KP_9},
    {96, SDL_SCANCODE_F5},      {97, SDL_SCANCODE_F6},       {98, SDL_SCANCODE_F7},
    {99, SDL_SCANCODE_F3},      {100, SDL_SCANCODE_F8},      {101, SDL_SCANCODE_F9},
    {103, SDL_SCANCODE_F11},    {109, SDL_SCANCODE_F10},     {111, SDL_SCANCODE_F12},
    {114, SDL_SCANCODE_INSERT}, {115, SDL_SCANCODE_HOME},    {116, SDL_SCANCODE_PAGEUP},
    {117, SDL_SCANCODE_DELETE}, {118, SDL_SCANCODE_F4},      {119, SDL_SCANCODE_END},
    {120, SDL_SCANCODE_F2},     {121, SDL_SCANCODE_PAGEDOWN}, {122, SDL_SCANCODE_F1},
    {123, SDL_SCANCODE_LEFT},   {124, SDL_SCANCODE_RIGHT},   {125, SDL_SCANCODE_DOWN},
    {126, SDL_SCANCODE_UP},
};
enum { KEY_CODES = 128 };

KeymapFunction keymap = nullptr;

void Put16(unsigned char* p, unsigned v) {
  const uint16_t w = (uint16_t)v;
  memcpy(p, &w, 2);
}
void Put32(unsigned char* p, unsigned v) {
  const uint32_t w = (uint32_t)v;
  memcpy(p, &w, 4);
}

}  // namespace

unsigned SpecialKeyCharacter(int sym) {
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return CHAR_F1 + (unsigned)(sym - SDLK_F1);
  switch (sym) {
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    case SDLK_BACKSPACE: return 127;
    case SDLK_UP: return CHAR_UP;
    case SDLK_DOWN: return CHAR_DOWN;
    case SDLK_LEFT: return CHAR_LEFT;
    case SDLK_RIGHT: return CHAR_RIGHT;
    case SDLK_INSERT: return CHAR_INSERT;
    case SDLK_DELETE: return CHAR_DELETE;
    case SDLK_HOME: return CHAR_HOME;
    case SDLK_END: return CHAR_END;
    case SDLK_PAGEUP: return CHAR_PAGE_UP;
    case SDLK_PAGEDOWN: return CHAR_PAGE_DOWN;
    default: return 0;
  }
}

unsigned ChordCharacter(int sym, bool upper) {
  if (sym < 32 || sym > 255 || sym == 127) return 0;
  if (upper && sym >= 'a' && sym <= 'z') return (unsigned)(sym - 'a' + 'A');
  return (unsigned)sym;
}

namespace {
struct KeyCodes {
  unsigned short code[SDL_NUM_SCANCODES];
  KeyCodes() {
    for (unsigned short& c : code) c = KEY_NONE;
    for (const KeyPlace& p : kPlaces) code[p.scancode] = (unsigned short)p.code;
  }
};
const KeyCodes keyCodes;
}  // namespace

unsigned KeyCodeOfScancode(int scancode) {
  return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? (unsigned)keyCodes.code[scancode] : (unsigned)KEY_NONE;
}

int ScancodeOfKeyCode(unsigned code) {
  for (const KeyPlace& p : kPlaces)
    if (p.code == code) return p.scancode;
  return 0;
}

unsigned ModifierFlags(int mod) {
  unsigned flags = 0;
  if (mod & KMOD_CAPS) flags |= MOD_CAPS;
  if (mod & KMOD_SHIFT) flags |= MOD_SHIFT;
  if (mod & KMOD_GUI) flags |= MOD_CONTROL;
  if (mod & KMOD_ALT) flags |= MOD_OPTION;
  if (mod & KMOD_CTRL) flags |= MOD_COMMAND;
  return flags;
}

void SetKeymap(KeymapFunction f) { keymap = f; }

bool KeymapAvailable() { return keymap || SDL_WasInit(SDL_INIT_VIDEO); }

int KeyOfScancode(int scancode) {
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return keymap ? keymap(scancode) : (int)SDL_GetKeyFromScancode((SDL_Scancode)scancode);
}

size_t BuildLayoutData(unsigned char* out, size_t size) {
  // Header (12), one keyboard type (28), modifier map (8 + 1, padded to 12),
  // table index with one offset (12), the table (2 per key code), the empty
  // state-record index (4, padded to 8).
  const size_t typeAt = 12, modAt = typeAt + 28, indexAt = modAt + 12, tableAt = indexAt + 12;
  const size_t statesAt = tableAt + 2 * KEY_CODES, total = statesAt + 8;
  if (!out) return total;
  if (size < total) return 0;
  memset(out, 0, total);
  Put16(out, 0x1002);
  Put32(out + 8, 1);
  unsigned char* t = out + typeAt;
  Put32(t + 4, 0xFF);  // every keyboard type
  Put32(t + 8, (unsigned)modAt);
  Put32(t + 12, (unsigned)indexAt);
  Put32(t + 16, (unsigned)statesAt);
  Put16(out + modAt, 0x3001);
  Put32(out + modAt + 4, 1);
  Put16(out + indexAt, 0x4001);
  Put16(out + indexAt + 2, KEY_CODES);
  Put32(out + indexAt + 4, 1);
  Put32(out + indexAt + 8, (unsigned)tableAt);
  for (unsigned code = 0; code < KEY_CODES; code++) {
    unsigned output = 0xFFFF;
    const int scancode = ScancodeOfKeyCode(code);
    if (scancode) {
      const int key = KeyOfScancode(scancode);
      const unsigned special = SpecialKeyCharacter(key);
      if (special) output = special;
      else if (key > 0 && key < 0x4000 && !(key & SDLK_SCANCODE_MASK)) output = (unsigned)key;
    }
    Put16(out + tableAt + 2 * code, output);
  }
  Put16(out + statesAt, 0x5001);
  return total;
}

char* ClipboardLatin1() {
  char* utf8 = SDL_HasClipboardText() ? SDL_GetClipboardText() : nullptr;
  size_t n = utf8 ? strlen(utf8) : 0;
  if (n >= (size_t)INT_MAX) n = 0;  // beyond what one text can hold: empty
  char* latin = (char*)malloc(n + 1);
  if (latin) Utf8ToLatin1(n ? utf8 : "", latin, (int)(n + 1));
  SDL_free(utf8);
  return latin;
}

void SetClipboardLatin1(const char* text) {
  const size_t n = text ? strlen(text) : 0;
  if (n >= (size_t)INT_MAX / 2) return;
  char* utf8 = (char*)malloc(2 * n + 1);
  if (!utf8) return;
  Latin1ToUtf8(text, utf8, (int)(2 * n + 1));
  SDL_SetClipboardText(utf8);
  free(utf8);
}

}  // namespace kit
