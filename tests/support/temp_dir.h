// A folder (under TMPDIR, else /tmp) for the files a test writes, removed with all
// in it at the end, and whole-file reads and writes for tests.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "remove_tree.h"

// A new folder <prefix>XXXXXX under TMPDIR when it is set, else under /tmp; empty
// when it cannot be made.
inline std::string MakeTempFolder(const char* prefix) {
  const char* base = getenv("TMPDIR");
  std::string name = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  return mkdtemp(&name[0]) ? name : std::string();
}

struct TempDir {
  std::string path;
  TempDir() : path(MakeTempFolder("velmora_test_")) { EXPECT_FALSE(path.empty()); }
  ~TempDir() { RemoveTree(path); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }
};

inline void WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
  FILE* f = fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// The file's bytes; empty when it cannot be read.
inline std::vector<unsigned char> ReadBytes(const std::string& name) {
  std::vector<unsigned char> bytes;
  if (FILE* f = fopen(name.c_str(), "rb")) {
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back((unsigned char)c);
    fclose(f);
  }
  return bytes;
}

// The file's text; empty when it cannot be read.
inline std::string ReadText(const std::string& name) {
  std::string s;
  if (FILE* f = fopen(name.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
  }
  return s;
}

// Runs write with the process's file size limited to limit bytes: writes past it
// fail with an error instead of raising SIGXFSZ. The limit is restored after.
template <class Write>
void WithFileSizeLimit(rlim_t limit, Write write) {
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &small);
  write();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, handler);
}
