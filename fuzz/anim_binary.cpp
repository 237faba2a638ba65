// Fuzzes the binary animation reader: the bytes go to a file loaded as the raw
// key-frame record; an animation that loads is saved and must load again into
// the same counts.
#include <stdint.h>
#include <stdio.h>

#include "fuzz/anim_files.h"
#include "fuzz/harness_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QEL* q = FuzzAnimScene();
  char path[128], saved[128];
  FuzzAnimPath(path, sizeof path, "anim_binary");
  FuzzAnimPath(saved, sizeof saved, "anim_binary_saved");
  if (!WriteFile(path, data, size)) return 0;
  q->ImportFlag = size > 4 && (data[4] & 2);  // some inputs read into the spare record
  bool loaded = q->LoadAnimANM(path);
  q->ImportFlag = 0;
  if (loaded) {
    const int last = q->anim->nbFrames;
    if (!q->SaveAnimANM(saved) || !q->LoadAnimANM(saved) || q->anim->nbFrames != last) __builtin_trap();
  }
  remove(path);
  remove(saved);
  return 0;
}
