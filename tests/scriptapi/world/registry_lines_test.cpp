// The registry lines the world built-ins bind (lines.txt): each one BUILT, and
// each one that a script reaches by name called by one of the family's play
// scripts (tests/fixtures/scriptapi/world/*.qes).
#include <gtest/gtest.h>
#include <dirent.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/registry.h"

namespace {

struct Entry {
  int number;
  const char* text;
  const char* state;
};
const Entry kEntries[] = {
#define REG_FN(entry, slot, signature, function, state, area) {entry, signature, #state},
#include "script/registry_functions.def"
#undef REG_FN
};

// setVertex 2272 shares name and count with 652, which scripts reach first.
const std::set<int> kReachedElsewhere = {2272};

const Entry* Lookup(int number) {
  for (const Entry& e : kEntries)
    if (e.number == number) return &e;
  return nullptr;
}

std::vector<int> Bound() {
  std::vector<int> numbers;
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/../scriptapi/world/lines.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') numbers.push_back(std::stoi(line));
  return numbers;
}

// Every play script of the family, joined.
std::string Scripts() {
  const std::string folder = std::string(VELMORA_FIXTURES) + "/scriptapi/world/";
  std::string joined;
  DIR* d = opendir(folder.c_str());
  for (dirent* e = d ? readdir(d) : nullptr; e; e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= 4 || name.substr(name.size() - 4) != ".qes") continue;
    std::ifstream in(folder + name);
    std::ostringstream text;
    text << in.rdbuf();
    joined += text.str();
  }
  if (d) closedir(d);
  return joined;
}

TEST(WorldLines, EachLineIsBuiltOnce) {
  const std::vector<int> numbers = Bound();
  EXPECT_FALSE(numbers.empty());
  for (int n : numbers) {
    const Entry* e = Lookup(n);
    ASSERT_NE(e, nullptr) << n;
    EXPECT_STREQ(e->state, "BUILT") << n << " " << e->text;
  }
  EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), numbers.size()) << "a number listed twice";
}

TEST(WorldLines, ThePlayScriptsCallEachLineScriptsReach) {
  const std::string scripts = Scripts();
  for (int n : Bound()) {
    if (kReachedElsewhere.count(n)) continue;
    const Entry* e = Lookup(n);
    ASSERT_NE(e, nullptr) << n;
    char name[256];
    RegistryScriptName(e->text, name, sizeof name);
    EXPECT_NE(scripts.find(std::string(name) + "("), std::string::npos) << n << " " << name << " is never called";
  }
}

}  // namespace
