// Fuzzes the readers of a scene's visibility files: the first two bytes split the
// rest into a .pvs and a .shd file beside one scene name; tables that load are
// saved and must load again with the same counts.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "fuzz/anim_files.h"
#include "fuzz/harness_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QEL* q = new QEL;
  if (size < 2) return 0;
  const size_t split = 2 + ((size_t)data[0] | (size_t)data[1] << 8) % (size - 1);
  char name[128], saved[128];
  FuzzAnimPath(name, sizeof name, "pvs");
  FuzzAnimPath(saved, sizeof saved, "pvs_saved");
  const std::string base = name, again = saved;
  if (!WriteFile((base + ".pvs").c_str(), data + 2, split - 2)) return 0;
  if (split < size && !WriteFile((base + ".shd").c_str(), data + split, size - split)) return 0;
  if (split >= size) remove((base + ".shd").c_str());
  if (q->LoadPVS((base + ".qel").c_str()) || q->pvsTable.Data) {
    const int count = q->pvsCount;
    const int cells[3] = {q->shadowingCounts[0], q->shadowingCounts[1], q->shadowingCounts[2]};
    if (q->SavePVS((again + ".qel").c_str())) {
      q->LoadPVS((again + ".qel").c_str());
      if (q->pvsCount != count || memcmp(cells, q->shadowingCounts, sizeof cells) != 0) __builtin_trap();
    }
  }
  q->FreePVS();
  for (const std::string& b : {base, again}) {
    remove((b + ".pvs").c_str());
    remove((b + ".shd").c_str());
  }
  return 0;
}
