// A benchmark program's temporary files and folders, removed when it exits
// normally (forked children leave with _exit and remove nothing).
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

inline void RemoveAtExit(const std::string& path) {
  static struct Paths {
    std::vector<std::string> list;
    ~Paths() {
      std::error_code ignored;
      for (const std::string& p : list) std::filesystem::remove_all(p, ignored);
    }
  } paths;
  paths.list.push_back(path);
}
