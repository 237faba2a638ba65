// Fuzzes the editor's input translation: arbitrary key, text, motion, button and
// wheel events (any scancode, keycode, modifier state and UTF-8 text) pushed into
// SDL's queue and read by ReadEvents into the input block and key tables.
// Every key-table index the read reports (last key, last key released) must lie
// within 0 to 511; overruns of the tables show under ASan.
// Input: records of one kind byte (mod 6: key down, key up, text, motion,
// button, wheel) and its fields; every ninth record, and the end, reads once.
#include <SDL2/SDL.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "platform/duzod/input.h"
#include "platform/kit/app.h"
#include "platform/kit/screen.h"

// SDL keeps a D-Bus connection open until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

namespace {

void NoSleep(int) {}
void NoWarp(int, int) {}

struct Reader {
  const uint8_t* data;
  size_t size, at;
  unsigned Byte() { return at < size ? data[at++] : 0; }
  unsigned Word() { return Byte() | Byte() << 8; }
  unsigned Long() { return Word() | Word() << 16; }
};

void Check() {
  if (LastKeyDown < 0 || LastKeyDown >= INPUT_KEYS) {
    fprintf(stderr, "last key %d outside the key tables\n", LastKeyDown);
    abort();
  }
  if (KeyCodeUp != -666 && (KeyCodeUp < 0 || KeyCodeUp >= INPUT_KEYS)) {
    fprintf(stderr, "released key %d outside the key tables\n", KeyCodeUp);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    if (SDL_Init(SDL_INIT_EVENTS) != 0) abort();
    kit::SetSleepFunction(NoSleep);
    kit::SetWarpFunction(NoWarp);
    kit::SetFirstResponder(AppDUZODViewInput::handleEvent);
    kit::SetEventView(0, 20, 640, 480);
    return true;
  }();
  (void)ready;
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  kit::ResetEvents();
  AppDUZODViewInput::forgetPresses();
  memset(&MyUI, 0, sizeof MyUI);
  ClearEditInput();
  memset(TabKeysScans, 0, sizeof TabKeysScans);
  LastKeyDown = 0;
  KeyCodeUp = -666;
  WarpMousing = 0;
  MainFrame = 1;

  Reader r{data, size, 0};
  int records = 0;
  while (r.at < r.size) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    const unsigned kind = r.Byte() % 6;
    switch (kind) {
      case 0:
      case 1:
        e.type = kind == 0 ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = (SDL_Scancode)(r.Word() % 600);
        e.key.keysym.sym = (SDL_Keycode)r.Long();
        e.key.keysym.mod = (Uint16)r.Word();
        e.key.repeat = (Uint8)(r.Byte() & 1);
        break;
      case 2: {
        e.type = SDL_TEXTINPUT;
        const unsigned n = r.Byte() % SDL_TEXTINPUTEVENT_TEXT_SIZE;
        for (unsigned i = 0; i < n; i++) e.text.text[i] = (char)r.Byte();
        break;
      }
      case 3:
        e.type = SDL_MOUSEMOTION;
        e.motion.x = (int16_t)r.Word();
        e.motion.y = (int16_t)r.Word();
        e.motion.state = r.Byte() & 7;
        break;
      case 4:
        e.type = (r.Byte() & 1) ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = (Uint8)(1 + r.Byte() % 5);
        break;
      default:
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = (int8_t)r.Byte();
        e.wheel.direction = r.Byte() & 1;
        break;
    }
    SDL_PushEvent(&e);
    if (++records % 9 == 0) {
      ReadEvents(records & 1);
      Check();
    }
  }
  ReadEvents(1);
  Check();
  ReadEvents(0);
  Check();
  return 0;
}
