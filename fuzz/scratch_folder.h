// A folder of the run's own for the files a harness writes: made on first use,
// removed at exit with everything in it.
#pragma once

#include <stdlib.h>  // Required for: mkdtemp(), atexit()

#include <string>
#include <vector>

#include "tests/support/remove_tree.h"

namespace scratch {

using ::RemoveTree;

// A new folder /tmp/<prefix>XXXXXX, gone at exit; traps when none can be made.
inline std::string MakeFolder(const char* prefix) {
  static std::vector<std::string>* made = [] {
    atexit([] {
      for (const std::string& f : *made) RemoveTree(f);
    });
    return new std::vector<std::string>;
  }();
  std::string name = std::string("/tmp/") + prefix + "XXXXXX";
  if (!mkdtemp(&name[0])) __builtin_trap();
  made->push_back(name);
  return name;
}

}  // namespace scratch
