// Hostile Blender files: small files claiming huge counts are refused within a
// memory budget in a child process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/blend.h"
#include "limited_child.h"

namespace {

constexpr long long kBlendHostileBudget = 64ll << 20;

class BlendHostileChild : public ::testing::TestWithParam<const char*> {};

TEST_P(BlendHostileChild, RefusedWithinBudget) {
  const std::string file = GetParam();
  const ChildOutcome out = RunLimited([&file] {
    const std::vector<unsigned char> b = ReadFixture("formats/blend/" + file);
    BASIC3D model;
    return b.size() < 200 && BLENDER_LoadMemory(b.data(), b.size(), &model, nullptr) == 1 && model.meshes.Count() == 0;
  });
  EXPECT_TRUE(out.Good()) << file << ": " << out.Describe();
  EXPECT_LE(out.PeakAboveBase(), kBlendHostileBudget) << file;
}

INSTANTIATE_TEST_SUITE_P(Table, BlendHostileChild,
                         ::testing::Values("hostile_counts.blend", "hostile_catalogue.blend", "hostile_length.blend"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name = name.substr(8, name.size() - 14);  // between "hostile_" and ".blend"
                           std::string out;
                           bool up = true;
                           for (char c : name) {
                             if (c == '_') {
                               up = true;
                               continue;
                             }
                             out += up ? (char)toupper(c) : c;
                             up = false;
                           }
                           return out;
                         });

}  // namespace
