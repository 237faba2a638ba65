// Hostile 3DS files: each is refused by the chunk walk before lib3ds sees it, so
// lib3ds never gives up part-way (it leaks then, and a long run of such files
// used to abort the process). Every cut and every damaged byte of assimp's cube
// is refused or read into sound objects; files claiming huge counts stay within
// a memory budget in a child process.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/ds3.h"
#include "formats/ds3chunks.h"
#include "limited_child.h"
#include "mesh/object/object3d.h"

namespace {

using Ds3Bytes = std::vector<unsigned char>;

Ds3Bytes Ds3HostileFixture(const std::string& name) {
  Ds3Bytes b = ReadFixture("ds3/" + name);
  EXPECT_FALSE(b.empty()) << "missing fixture ds3/" << name << " (run make_ds3.py in tests/fixtures/ds3)";
  return b;
}

// Objects of an accepted read: corners within the vertices, finite positions.
bool Ds3ObjectsSound() {
  for (int i = 0; i < READ3DS_nObjects; ++i) {
    const CObject3D& o = READ3DS_Objects[i];
    for (int f = 0; f < o.nFaces; ++f) {
      const CFace& face = o.Faces[f];
      if (face.v0 < 0 || face.v1 < 0 || face.v2 < 0) return false;
      if (face.v0 >= o.nVertices || face.v1 >= o.nVertices || face.v2 >= o.nVertices) return false;
      if (face.nT < -1 || face.nT >= nMaterials) return false;
    }
  }
  return nMaterials >= 0 && nMaterials <= READ3DS_MATERIALS;
}

bool Ds3TablesEmpty() { return READ3DS_nObjects == 0 && READ3DS_Objects == nullptr && nMaterials == 0; }

struct Ds3HostileRow {
  const char* file;
  const char* reason;  // part of the walk's refusal
};

const Ds3HostileRow kDs3HostileRows[] = {
    {"hostile_truncated.3ds", "outside its parent"},
    {"hostile_top_long.3ds", "outside its parent"},
    {"hostile_child_long.3ds", "outside its parent"},
    {"hostile_points_count.3ds", "count beyond its chunk"},
    {"hostile_texel_count.3ds", "count beyond its chunk"},
    {"hostile_huge_counts.3ds", "count beyond its chunk"},
    {"hostile_face_index.3ds", "face corner beyond the points"},
    {"hostile_group_index.3ds", "material group face out of range"},
    {"hostile_long_name.3ds", "name too long"},
    {"hostile_long_texture.3ds", "name too long"},
    {"hostile_unended_name.3ds", "name not ended"},
    {"hostile_node_self.3ds", "parent not read before it"},
    {"hostile_node_cycle.3ds", "parent not read before it"},
    {"hostile_node_headless.3ds", "node without a header"},
    {"hostile_node_deep.3ds", "nested too deep"},
    {"hostile_track_keys.3ds", "count beyond its chunk"},
    {"hostile_many_materials.3ds", "too many materials"},
    {"hostile_many_meshes.3ds", "too many meshes"},
};

TEST(Ds3Hostile, EachRefusedWithItsReasonAndEmptyTables) {
  const Ds3Bytes good = Ds3HostileFixture("materials.3ds");
  for (const Ds3HostileRow& row : kDs3HostileRows) {
    const Ds3Bytes b = Ds3HostileFixture(row.file);
    ASSERT_FALSE(b.empty()) << row.file;
    DS3_ChunkReport report;
    EXPECT_FALSE(DS3_CheckChunks(b.data(), b.size(), &report)) << row.file;
    ASSERT_NE(report.error, nullptr) << row.file;
    EXPECT_NE(strstr(report.error, row.reason), nullptr) << row.file << ": " << report.error;
    ASSERT_TRUE(Read3DSMemory(good.data(), good.size())) << row.file;
    EXPECT_FALSE(Read3DSMemory(b.data(), b.size())) << row.file;
    EXPECT_TRUE(Ds3TablesEmpty()) << row.file;
  }
}

// Files lib3ds would give up on part-way, read many times in one process, and a
// good file after them.
TEST(Ds3Hostile, LongRunOfRefusedFilesThenAGoodOne) {
  const Ds3Bytes names = Ds3HostileFixture("hostile_long_name.3ds");
  const Ds3Bytes texture = Ds3HostileFixture("hostile_long_texture.3ds");
  const Ds3Bytes unended = Ds3HostileFixture("hostile_unended_name.3ds");
  const Ds3Bytes* bad[3] = {&names, &texture, &unended};
  for (int i = 0; i < 300; ++i) ASSERT_FALSE(Read3DSMemory(bad[i % 3]->data(), bad[i % 3]->size())) << i;
  const Ds3Bytes good = Ds3HostileFixture("materials.3ds");
  ASSERT_TRUE(Read3DSMemory(good.data(), good.size()));
  EXPECT_EQ(READ3DS_nObjects, 1);
  EXPECT_EQ(nMaterials, 2);
  Release3DSObjects();
}

// Every cut of the cube is refused; every byte set to 0xFF or 0x00 in turn
// gives a refusal or sound objects.
TEST(Ds3Hostile, CutsAndDamagedBytesOfAssimpsCube) {
  const Ds3Bytes cube = Ds3HostileFixture("cube.3ds");
  ASSERT_FALSE(cube.empty());
  const int refusals = Read3DSLibraryRefusals();
  for (size_t n = 0; n < cube.size(); ++n) {
    EXPECT_FALSE(Read3DSMemory(cube.data(), n)) << n;
    EXPECT_TRUE(Ds3TablesEmpty()) << n;
  }
  int accepted = 0;
  for (size_t at = 0; at < cube.size(); ++at)
    for (unsigned char value : {0xFF, 0x00}) {
      Ds3Bytes b = cube;
      b[at] = value;
      if (Read3DSMemory(b.data(), b.size())) {
        ++accepted;
        EXPECT_TRUE(Ds3ObjectsSound()) << at;
      } else {
        EXPECT_TRUE(Ds3TablesEmpty()) << at;
      }
    }
  EXPECT_GT(accepted, 0);
  EXPECT_EQ(Read3DSLibraryRefusals(), refusals) << "lib3ds refused a file the chunk walk passed";
  Release3DSObjects();
}

constexpr long long kDs3HostileBudget = 64ll << 20;

class Ds3HostileChild : public ::testing::TestWithParam<const char*> {};

TEST_P(Ds3HostileChild, RefusedWithinBudget) {
  const std::string file = GetParam();
  const ChildOutcome out = RunLimited([&file] {
    const Ds3Bytes b = ReadFixture("ds3/" + file);
    return !b.empty() && !Read3DSMemory(b.data(), b.size());
  });
  EXPECT_TRUE(out.Good()) << file << ": " << out.Describe();
  EXPECT_LE(out.PeakAboveBase(), kDs3HostileBudget) << file;
}

INSTANTIATE_TEST_SUITE_P(Table, Ds3HostileChild,
                         ::testing::Values("hostile_huge_counts.3ds", "hostile_track_keys.3ds",
                                           "hostile_many_materials.3ds", "hostile_many_meshes.3ds"),
                         HostileFixtureName);

}  // namespace
