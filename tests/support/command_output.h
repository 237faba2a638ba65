// What a shell command prints on its standard output, for tests that read
// their fixtures back with outside tools.
#pragma once

#include <stdio.h>   // Required for: popen(), fread(), pclose()
#include <stdlib.h>  // Required for: strtol()
#include <string.h>  // Required for: strlen()

#include <string>
#include <vector>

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

// The command's output as lines, without their line breaks.
inline std::vector<std::string> CommandLines(const std::string& command) {
  std::vector<std::string> lines;
  const std::string out = CommandOutput(command);
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    lines.push_back(out.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// True when the assimp command is installed.
inline bool HaveAssimp() { return CommandOutput("command -v assimp").find("assimp") != std::string::npos; }

// The number after "label:" in `assimp info`'s summary, -1 when absent.
inline long AssimpCount(const std::string& info, const char* label) {
  const size_t at = info.find(std::string("\n") + label + ":");
  if (at == std::string::npos) return -1;
  return strtol(info.c_str() + at + strlen(label) + 2, nullptr, 10);
}
