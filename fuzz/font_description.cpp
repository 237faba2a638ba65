// Fuzzes the font description reader: the bytes are a description file, read
// into a generator whose every field must then lie within the reader's bounds,
// whether the description was refused, its font missing or loaded.
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include "editor/toolkit/fontgen.h"
#include "harness_limits.h"

namespace {

bool Channels(const int* rgb) {
  for (int c = 0; c < 3; c++)
    if (rgb[c] < 0 || rgb[c] > 255) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[64];
  snprintf(path, sizeof path, "/tmp/velmora_fuzz_font_%d.txt", int(getpid()));
  if (!WriteFile(path, data, size)) return 0;
  CFont2DGenerator gen;
  gen.init();
  gen.readScript(path);
  unlink(path);
  const bool inBounds =
      gen.size >= 1 && gen.size <= FONT_DESCRIPTION_MAX_SIZE && gen.bold >= 0 && gen.bold <= FONT_DESCRIPTION_MAX_BOLD &&
      gen.outlineWidth >= 0 && gen.outlineWidth <= FONT_DESCRIPTION_MAX_OUTLINE && gen.shadowAlpha >= 0 &&
      gen.shadowAlpha <= 255 && Channels(gen.bodyUp) && Channels(gen.bodyDown) && Channels(gen.outlineUp) &&
      Channels(gen.outlineDown);
  const bool shadowInBounds = !gen.shadowOn || (gen.shadowDx >= 0 && gen.shadowDx <= FONT_DESCRIPTION_MAX_SHADOW &&
                                                gen.shadowDy >= 0 && gen.shadowDy <= FONT_DESCRIPTION_MAX_SHADOW);
  gen.Free();
  if (!inBounds || !shadowInBounds) __builtin_trap();
  return 0;
}
