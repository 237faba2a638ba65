// The registry lines the modelling built-ins bind (lines.txt): each one BUILT,
// and each one called by one of the family's play scripts.
#include <gtest/gtest.h>

#include <string>

#include "registry_lines.h"

namespace {

const std::string kLines = std::string(VELMORA_FIXTURES) + "/../scriptapi/modelling/lines.txt";

TEST(ModellingLines, EveryLineIsBuiltAndCalledByAPlayScript) {
  const std::vector<int> lines = registry_lines::Lines(kLines);
  registry_lines::ExpectBuilt(lines);
  registry_lines::ExpectCalled(lines, registry_lines::Scripts(std::string(VELMORA_FIXTURES) + "/scriptapi/modelling"),
                               {});
}

}  // namespace
