// The registry lines the scene and data built-ins bind (lines.txt): each one
// BUILT, and each one called by name with its parameter count in one of the
// family's play scripts (tests/fixtures/scriptapi/data/*.qes).
#include <gtest/gtest.h>
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/program.h"  // Required for: ScriptArgumentCount()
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

const std::string kFolder = std::string(VELMORA_FIXTURES) + "/scriptapi/data";

std::vector<int> DataLines() {
  std::vector<int> lines;
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/../scriptapi/data/lines.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(std::stoi(line));
  return lines;
}

const Row* Find(int entry) {
  for (const Row& r : kRows)
    if (r.entry == entry) return &r;
  return nullptr;
}

std::string DataScripts() {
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

int DeclaredParameters(const char* signature) {
  const std::string s = signature;
  const size_t open = s.find('('), close = s.rfind(')');
  const std::string params = s.substr(open + 1, close - open - 1);
  if (params == "...") return -1;
  return params.empty() ? 0 : 1 + int(std::count(params.begin(), params.end(), ','));
}

std::set<int> ArgumentCounts(const std::string& text, const std::string& name) {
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

TEST(DataLines, EveryLineIsBuiltAndCalledByAPlayScript) {
  const std::vector<int> lines = DataLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(std::set<int>(lines.begin(), lines.end()).size(), lines.size()) << "a line listed twice";
  const std::string scripts = DataScripts();
  for (int entry : lines) {
    const Row* r = Find(entry);
    ASSERT_NE(r, nullptr) << entry;
    EXPECT_STREQ(r->state, "BUILT") << entry << " " << r->signature;
    char name[256];
    RegistryScriptName(r->signature, name, sizeof name);
    const std::set<int> counts = ArgumentCounts(scripts, name);
    const int n = DeclaredParameters(r->signature);
    EXPECT_TRUE(n < 0 ? !counts.empty() : counts.count(n) > 0)
        << entry << " " << r->signature << " is uncalled with " << n << " arguments";
  }
}

}  // namespace
