// What a shell command prints on its standard output, for tests that read
// their fixtures back with outside tools.
#pragma once

#include <stdio.h>  // Required for: popen(), fread(), pclose()

#include <string>

// The command's output, empty when it did not run.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}
