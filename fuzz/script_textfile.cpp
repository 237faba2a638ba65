// Fuzzes the virtual text file on file bytes: plain texts and "zzz"/"zzw"
// packed texts with any header, then line and word reading and the name
// replacement over what was read.
#include <stdint.h>
#include <string.h>

#include "script/virtualtextfile.h"

namespace {

const size_t kMaxBytes = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxBytes) size = kMaxBytes;
  VirtualTextFile f;
  if (!f.OpenBytes(data, (long long)size)) {
    if (f.kind != VTF_EMPTY || f.text) __builtin_trap();
    return 0;
  }
  if (f.size < 0 || f.text[f.size] != '\n') __builtin_trap();
  char buf[64];
  int rounds = 0;
  while (f.position < f.size && rounds++ < 4096) {
    f.GetS(buf, sizeof buf);
    if (strlen(buf) >= sizeof buf) __builtin_trap();
    f.Scan("%s", buf, sizeof buf);
  }
  f.position = 0;
  f.Replace("N", "value");
  f.position = f.size / 2;
  f.Replace("a", "A.b(");
  if (f.text[f.size] != '\n') __builtin_trap();
  // The text also serves as a source of Mem.
  VirtualTextFile m;
  m.Mem(f.text);
  m.Free();
  f.Free();
  return 0;
}
