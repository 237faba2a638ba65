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
    return b.size() < 200 && BLENDER_LoadMemory(b.data(), b.size(), &model, false) == 1 && model.meshes.Count() == 0;
  });
  EXPECT_TRUE(out.Good()) << file << ": " << out.Describe();
  EXPECT_LE(out.PeakAboveBase(), kBlendHostileBudget) << file;
}

INSTANTIATE_TEST_SUITE_P(Table, BlendHostileChild,
                         ::testing::Values("hostile_counts.blend", "hostile_catalogue.blend", "hostile_length.blend"),
                         HostileFixtureName);

}  // namespace
