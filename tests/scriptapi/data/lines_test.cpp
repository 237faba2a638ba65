// The registry lines the scene and data built-ins bind (lines.txt): each one
// BUILT, and each one called by name in one of the family's play scripts.
#include <gtest/gtest.h>

#include <string>

#include "registry_lines.h"

namespace {

const std::string kLines = std::string(VELMORA_FIXTURES) + "/../scriptapi/data/lines.txt";

TEST(DataLines, EveryLineIsBuiltAndCalledByAPlayScript) {
  const std::vector<int> lines = registry_lines::Lines(kLines);
  registry_lines::ExpectBuilt(lines);
  registry_lines::ExpectCalled(lines, registry_lines::Scripts(std::string(VELMORA_FIXTURES) + "/scriptapi/data"), {});
}

}  // namespace
