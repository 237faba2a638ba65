// Fuzzes the text animation reader: the bytes go to a file loaded whole, then
// pasted as one added object's track; an animation that loads is saved and
// must load again, whole and as a track.
#include <stdint.h>
#include <stdio.h>

#include "fuzz/anim_files.h"
#include "fuzz/harness_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QEL* q = FuzzAnimScene();
  char path[128], saved[128];
  FuzzAnimPath(path, sizeof path, "anim_text");
  FuzzAnimPath(saved, sizeof saved, "anim_text_saved");
  if (!WriteFile(path, data, size)) return 0;
  q->ImportFlag = size > 0 && (data[0] & 1);  // odd first bytes read into the spare record
  bool loaded = q->LoadAnim(path);
  q->ImportFlag = 0;
  q->SingleObject = 1;
  q->LoadAnimSingle(path);
  if (loaded) {
    q->SingleObject = 0;
    if (!q->SaveAnim(saved) || !q->LoadAnim(saved)) __builtin_trap();
    q->SingleObject = 1;
    if (!q->SaveAnim(saved) || !q->LoadAnim(saved)) __builtin_trap();
  }
  remove(path);
  remove(saved);
  return 0;
}
