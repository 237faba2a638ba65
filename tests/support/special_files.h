// Names of files that are not regular files, for the readers that must refuse
// them at once: a character device that never ends, a pipe without a writer and
// a folder. The pipe and the folder live in a fresh folder under /tmp, removed
// at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

struct SpecialFiles {
  std::string root, fifo, folder;
  SpecialFiles() {
    char name[] = "/tmp/velmora_special_XXXXXX";
    EXPECT_NE(mkdtemp(name), nullptr);
    root = name;
    fifo = root + "/pipe.qel";
    folder = root + "/folder.qel";
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
  }
  ~SpecialFiles() {
    unlink(fifo.c_str());
    rmdir(folder.c_str());
    rmdir(root.c_str());
  }
  SpecialFiles(const SpecialFiles&) = delete;
  SpecialFiles& operator=(const SpecialFiles&) = delete;
  // The three names, each with what it is.
  struct Named {
    const char* what;
    std::string path;
  };
  std::vector<Named> All() const { return {{"/dev/zero", "/dev/zero"}, {"a pipe", fifo}, {"a folder", folder}}; }
};
