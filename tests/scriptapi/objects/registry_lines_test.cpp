// The registry lines the object built-ins bind (lines.txt): each one BUILT,
// and each one that a script can reach by name and argument count called so by
// one of the family's play scripts.
#include <gtest/gtest.h>
#include <dirent.h>

#include <ctype.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "play_scene.h"      // Required for: FamilyLines()
#include "script/program.h"  // Required for: ScriptArgumentCount()
#include "script/registry.h"

namespace {

using objects_test::FamilyLines;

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
  const std::vector<int> lines = FamilyLines();
  for (int entry : lines) {
    const Row* r = Find(entry);
    ASSERT_NE(r, nullptr) << entry;
    EXPECT_STREQ(r->state, "BUILT") << entry << " " << r->signature;
  }
  EXPECT_EQ(std::set<int>(lines.begin(), lines.end()).size(), lines.size()) << "a line listed twice";
}

// The parameters a signature declares; -1 for "...".
int Parameters(const char* signature) {
  const std::string s = signature;
  const size_t open = s.find('('), close = s.rfind(')');
  const std::string params = s.substr(open + 1, close - open - 1);
  if (params == "...") return -1;
  return params.empty() ? 0 : 1 + int(std::count(params.begin(), params.end(), ','));
}

// The argument counts of the calls of name in text.
std::set<int> CallCounts(const std::string& text, const std::string& name) {
  std::set<int> counts;
  for (size_t at = text.find(name + "("); at != std::string::npos; at = text.find(name + "(", at + 1)) {
    if (at > 0 && (isalnum((unsigned char)text[at - 1]) || text[at - 1] == '_')) continue;
    const size_t from = at + name.size() + 1;
    size_t end = from;
    for (int depth = 1; end < text.size() && depth > 0; end++)
      depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
    counts.insert(ScriptArgumentCount(text.substr(from, end - 1 - from).c_str()));
  }
  return counts;
}

TEST(ObjectLines, ThePlayScriptsCallEveryLineReachableByNameAndCount) {
  const std::string scripts = PlayScripts();
  for (int entry : FamilyLines()) {
    if (kShadowed.count(entry)) continue;
    const Row* r = Find(entry);
    ASSERT_NE(r, nullptr);
    char name[256];
    RegistryScriptName(r->signature, name, sizeof name);
    const std::set<int> counts = CallCounts(scripts, name);
    const int n = Parameters(r->signature);
    EXPECT_TRUE(n < 0 ? !counts.empty() : counts.count(n) > 0)
        << entry << " " << r->signature << " is uncalled with " << n << " arguments";
  }
}

}  // namespace
