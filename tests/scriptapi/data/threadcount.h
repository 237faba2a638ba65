// The process's thread count, for the checks that play leaves no thread behind.
#pragma once

#include <stdio.h>

namespace data_test {

// The count /proc/self/status gives; -1 when it cannot be read.
inline int ProcessThreads() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  int n = -1;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "Threads: %d", &n) == 1) break;
  fclose(f);
  return n;
}

}  // namespace data_test
