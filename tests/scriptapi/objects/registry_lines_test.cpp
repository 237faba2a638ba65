// The registry lines the object built-ins bind (lines.txt): each one BUILT,
// and each one that a script can reach by name called by one of the family's
// play scripts.
#include <gtest/gtest.h>
#include <dirent.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/registry.h"

namespace {

struct Row {
  int entry;
  const char* signature;
  const char* state;
};
const Row kRows[] = {
#define REG_FN(entry, slot, signature, function, state, area) {entry, signature, #state},
#include "script/registry_functions.def"
#undef REG_FN
};

// Later entries that share name and count with an earlier one: their
// functions are tested directly.
const std::set<int> kShadowed = {2113, 2114};

const std::string kFolder = std::string(VELMORA_FIXTURES) + "/scriptapi/objects";

std::vector<int> Lines() {
  std::ifstream f(std::string(VELMORA_FIXTURES) + "/../scriptapi/objects/lines.txt");
  std::vector<int> lines;
  std::string line;
  while (std::getline(f, line))
    if (!line.empty() && line[0] != '#') lines.push_back(std::stoi(line));
  return lines;
}

const Row* Find(int entry) {
  for (const Row& r : kRows)
    if (r.entry == entry) return &r;
  return nullptr;
}

std::string PlayScripts() {
  std::string all;
  if (DIR* d = opendir(kFolder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() < 5 || name.compare(name.size() - 4, 4, ".qes") != 0) continue;
      std::ifstream f(kFolder + "/" + name);
      std::stringstream s;
      s << f.rdbuf();
      all += s.str();
    }
    closedir(d);
  }
  return all;
}

TEST(ObjectLines, EveryLineIsBuilt) {
  const std::vector<int> lines = Lines();
  for (int entry : lines) {
    const Row* r = Find(entry);
    ASSERT_NE(r, nullptr) << entry;
    EXPECT_STREQ(r->state, "BUILT") << entry << " " << r->signature;
  }
  EXPECT_EQ(std::set<int>(lines.begin(), lines.end()).size(), lines.size()) << "a line listed twice";
}

TEST(ObjectLines, ThePlayScriptsCallEveryLineReachableByName) {
  const std::string scripts = PlayScripts();
  for (int entry : Lines()) {
    if (kShadowed.count(entry)) continue;
    const Row* r = Find(entry);
    ASSERT_NE(r, nullptr);
    char name[256];
    RegistryScriptName(r->signature, name, sizeof name);
    EXPECT_NE(scripts.find(std::string(name) + "("), std::string::npos) << entry << " " << name << " is uncalled";
  }
}

}  // namespace
