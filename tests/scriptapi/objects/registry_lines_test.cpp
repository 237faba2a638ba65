// The registry lines the object built-ins bind (lines.txt): each one BUILT,
// and each one that a script can reach by name called by one of the family's
// play scripts.
#include <gtest/gtest.h>

#include <string>

#include "registry_lines.h"

namespace {

const std::string kFolder = std::string(VELMORA_FIXTURES) + "/scriptapi/objects";
const std::string kLines = std::string(VELMORA_FIXTURES) + "/../scriptapi/objects/lines.txt";

TEST(ObjectLines, EveryLineIsBuilt) { registry_lines::ExpectBuilt(registry_lines::Lines(kLines)); }

TEST(ObjectLines, ThePlayScriptsCallEveryLineReachableByName) {
  registry_lines::ExpectCalled(registry_lines::Lines(kLines), registry_lines::Scripts(kFolder), {2113, 2114});
}

}  // namespace
