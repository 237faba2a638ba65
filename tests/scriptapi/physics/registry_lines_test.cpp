// The registry lines the physics built-ins bind (lines.txt): each one BUILT,
// and each one that a script reaches by name called by one of the family's
// play scripts.
#include <gtest/gtest.h>

#include <string>

#include "registry_lines.h"

namespace {

const std::string kLines = std::string(VELMORA_FIXTURES) + "/../scriptapi/physics/lines.txt";

TEST(PhysicsLines, EveryLineIsBuiltAndCalledByAPlayScript) {
  const std::vector<int> lines = registry_lines::Lines(kLines);
  registry_lines::ExpectBuilt(lines);
  registry_lines::ExpectCalled(lines, registry_lines::Scripts(std::string(VELMORA_FIXTURES) + "/scriptapi/physics"),
                               {});
}

}  // namespace
