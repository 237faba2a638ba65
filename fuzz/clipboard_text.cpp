// Fuzzes the clipboard as another program fills it: arbitrary bytes (up to the
// first zero) put on SDL's clipboard, read back as Latin-1 text. The text must
// end within the bytes given (one byte a character, never longer), hold no
// zero, and survive a round trip through UTF-8.
#include <SDL2/SDL.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/kit/keys.h"

// SDL keeps a D-Bus connection open until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) abort();
    return true;
  }();
  (void)ready;
  char* bytes = (char*)malloc(size + 1);
  if (size) memcpy(bytes, data, size);
  bytes[size] = 0;
  SDL_SetClipboardText(bytes);
  char* latin = kit::ClipboardLatin1();
  if (!latin) abort();
  const size_t n = strlen(latin);
  if (n > strlen(bytes)) {
    fprintf(stderr, "clipboard text grew from %zu to %zu bytes\n", strlen(bytes), n);
    abort();
  }
  // Latin-1 -> UTF-8 -> Latin-1 gives the same text.
  kit::SetClipboardLatin1(latin);
  char* again = kit::ClipboardLatin1();
  if (!again || strcmp(again, latin) != 0) {
    fprintf(stderr, "clipboard text changed on a round trip\n");
    abort();
  }
  free(again);
  free(latin);
  free(bytes);
  return 0;
}
