// The registry lines the interface built-ins bind (lines.txt): each one BUILT,
// and each one called by one of the family's play scripts.
#include <gtest/gtest.h>

#include <string>

#include "registry_lines.h"

namespace {

TEST(MediaLines, EveryLineIsBuiltAndCalledByAPlayScript) {
  const std::vector<int> lines =
      registry_lines::Lines(std::string(VELMORA_FIXTURES) + "/../scriptapi/media/lines.txt");
  registry_lines::ExpectBuilt(lines);
  registry_lines::ExpectCalled(lines, registry_lines::Scripts(std::string(VELMORA_FIXTURES) + "/scriptapi/media"),
                               {});
}

}  // namespace
