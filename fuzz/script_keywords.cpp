// Fuzzes the keyword-group reader: the bytes are a keyword-group file (plain or
// packed), read through a table of groups, sub-groups and every kind of key
// into storage whose bounds are checked with guard values.
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include "harness_limits.h"
#include "script/keywordgroups.h"

namespace {

const size_t kMaxBytes = 65536;
const int kGuard = 0x5A5A5A5A;

struct Storage {
  char* name[2];
  int size[4];
  int bold[4];
  int list[4 * LONGUEUR_DE_LISTE_MAX];
  ElsArea area[4];
  ElsVec4 color[4];
  int guard;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxBytes) size = kMaxBytes;
  char path[64];
  snprintf(path, sizeof path, "/tmp/velmora_fuzz_keywords_%d.txt", int(getpid()));
  if (!WriteFile(path, data, size)) return 0;
  static Storage s;
  s = Storage();
  s.guard = kGuard;
  const els table[] = {
      {ELS_GROUP, "DATA", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_TEXT, "NAME", s.name, nullptr, nullptr, nullptr, 2},
      {ELS_INT, "SIZE", nullptr, s.size, nullptr, nullptr, 4},
      {ELS_AREA, "REGION", nullptr, nullptr, s.area, nullptr, 4},
      {ELS_SUBGROUP, "BODY", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_VEC4, "COLOR", nullptr, nullptr, nullptr, s.color, 4},
      {ELS_INT, "BOLD", nullptr, s.bold, nullptr, nullptr, 4},
      {ELS_INT_LIST, "LIST", nullptr, s.list, nullptr, nullptr, 4},
      {ELS_AREA4, "FOUR", nullptr, nullptr, s.area, nullptr, 4},
      {ELS_SUBGROUP_END, "", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_GROUP_END, "", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_GROUP, "OUTLINE", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_INT, "SIZE", nullptr, s.size + 3, nullptr, nullptr, 1},
      {ELS_GROUP_END, "", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_END, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
  };
  ReadScript(table, path);
  unlink(path);
  if (s.guard != kGuard || nlist_chaine_readscript > READSCRIPT_TEXTS) __builtin_trap();
  FreeScript();
  return 0;
}
