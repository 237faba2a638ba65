// The registry lines the stroke built-ins bind (lines.txt): each one BUILT,
// and each one called by one of the family's play scripts.
#include <gtest/gtest.h>

#include <string>

#include "registry_lines.h"

namespace {

TEST(StrokeLines, EveryLineIsBuiltAndCalledByAPlayScript) {
  const std::vector<int> lines =
      registry_lines::Lines(std::string(VELMORA_FIXTURES) + "/../scriptapi/strokes/lines.txt");
  ASSERT_EQ(lines.size(), 25u);
  registry_lines::ExpectBuilt(lines);
  registry_lines::ExpectCalled(lines, registry_lines::Scripts(std::string(VELMORA_FIXTURES) + "/scriptapi/strokes"),
                               {});
}

}  // namespace
