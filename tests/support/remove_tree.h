// Removal of a folder with everything under it, for tests and fuzz replays.
#pragma once

#include <ftw.h>    // Required for: nftw()
#include <stdio.h>  // Required for: remove()

#include <string>

inline int RemoveTreeEntry(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

// Removes path and everything under it; links are removed, not followed.
inline void RemoveTree(const std::string& path) { nftw(path.c_str(), RemoveTreeEntry, 16, FTW_DEPTH | FTW_PHYS); }
