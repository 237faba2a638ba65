// The registry lines a family of built-ins binds (a lines file, one entry
// number a line): each one BUILT, and each one that a script can reach by name
// called by one of the family's play scripts (the .qes files of a folder).
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/registry.h"

namespace registry_lines {

struct Row {
  int entry;
  const char* signature;
  const char* state;
};

inline const Row* Find(int entry) {
  static const Row rows[] = {
#define REG_FN(entry, slot, signature, function, state, area) {entry, signature, #state},
#include "script/registry_functions.def"
#undef REG_FN
  };
  for (const Row& r : rows)
    if (r.entry == entry) return &r;
  return nullptr;
}

inline std::vector<int> Lines(const std::string& path) {
  std::ifstream f(path);
  std::vector<int> lines;
  std::string line;
  while (std::getline(f, line))
    if (!line.empty() && line[0] != '#') lines.push_back(std::stoi(line));
  return lines;
}

// Every script of the folder with that extension, one after the other.
inline std::string Scripts(const std::string& folder, const std::string& extension = ".qes") {
  std::string all;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() <= extension.size() ||
          name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        continue;
      std::ifstream f(folder + "/" + name);
      std::stringstream s;
      s << f.rdbuf();
      all += s.str();
    }
    closedir(d);
  }
  return all;
}

inline void ExpectBuilt(const std::vector<int>& lines) {
  ASSERT_FALSE(lines.empty());
  for (int entry : lines) {
    const Row* r = Find(entry);
    ASSERT_NE(r, nullptr) << entry;
    EXPECT_STREQ(r->state, "BUILT") << entry << " " << r->signature;
  }
  EXPECT_EQ(std::set<int>(lines.begin(), lines.end()).size(), lines.size()) << "a line listed twice";
}

// Lines in shadowed share name and count with an earlier line: their functions
// are tested directly.
inline void ExpectCalled(const std::vector<int>& lines, const std::string& scripts, const std::set<int>& shadowed) {
  for (int entry : lines) {
    if (shadowed.count(entry)) continue;
    const Row* r = Find(entry);
    ASSERT_NE(r, nullptr);
    char name[256];
    RegistryScriptName(r->signature, name, sizeof name);
    EXPECT_NE(scripts.find(std::string(name) + "("), std::string::npos) << entry << " " << name << " is uncalled";
  }
}

}  // namespace registry_lines
