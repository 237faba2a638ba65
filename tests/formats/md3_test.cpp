// MD3 models, against a python-written file of two surfaces whose face counts
// assimp reads back (tests/fixtures/formats/md/assimp_counts.txt).
#include "formats/md3.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "mesh/object/object3d.h"

namespace {

using Md3Bytes = std::vector<unsigned char>;

struct Md3Free {
  void operator()(CObject3D* o) const { DeleteObject(o); }
};
using Md3Object = std::unique_ptr<CObject3D, Md3Free>;

Md3Bytes Md3Fixture() {
  Md3Bytes b = ReadFixture("formats/md/twosurf.md3");
  EXPECT_FALSE(b.empty()) << "missing fixture twosurf.md3";
  return b;
}

Md3Object Md3Read(const Md3Bytes& b) { return Md3Object(MD3_LoadMemory(b.data(), b.size(), 1.0f)); }

void Md3SetInt(Md3Bytes& b, size_t at, int v) { memcpy(&b[at], &v, 4); }

int Md3GetInt(const Md3Bytes& b, size_t at) {
  int v;
  memcpy(&v, &b[at], 4);
  return v;
}

// Frames "idle" and "walk" (walk doubles idle); the first surface holds the
// vertices (64, 0, 0), (0, 0, 64), (0, 64, 0), (0, 0, 0) and two triangles, the
// second one triangle.
TEST(Md3Load, ReadsTheFirstSurfaceAndItsFrames) {
  const Md3Object o = Md3Read(Md3Fixture());
  ASSERT_TRUE(o);
  EXPECT_EQ(o->nFaces, 2);  // assimp's first surface
  ASSERT_EQ(o->nVertices, 4);
  ASSERT_EQ(o->nKeys, 2);
  const struct {
    int vertex;
    float x, y, z;
  } at[] = {{0, 1, 0, 0}, {1, 0, -1, 0}, {2, 0, 0, 1}};
  for (const auto& a : at) {
    const CVector& p = o->Vertices[a.vertex].Stok;
    EXPECT_FLOAT_EQ(p.x, a.x) << a.vertex;
    EXPECT_FLOAT_EQ(p.y, a.y) << a.vertex;
    EXPECT_FLOAT_EQ(p.z, a.z) << a.vertex;
  }
  EXPECT_FLOAT_EQ(o->Vertices[3].Map.x, 0.25f);
  EXPECT_FLOAT_EQ(o->Vertices[3].Map.y, 0.75f);
  EXPECT_EQ(o->Faces[1].v1, 2);
  EXPECT_EQ(o->Faces[1].v2, 3);
  EXPECT_STREQ(o->AnimString, "idle");
  EXPECT_STREQ(o->AnimString + 5, "walk");
  EXPECT_FLOAT_EQ(o->Keys[1][0].Stok.x, 2.0f);

  EXPECT_STREQ(MD3_GetPosName(o.get(), 1), "walk");
  EXPECT_STREQ(MD3_GetPosName(o.get(), 2), "UNKNOWN");
  MD3_GetPos(o.get(), "walk");
  EXPECT_FLOAT_EQ(o->Vertices[1].Stok.y, -2.0f);
  MD3_GetPos(o.get(), 7);
  EXPECT_FLOAT_EQ(o->Vertices[1].Stok.y, -2.0f);
  MD3_GetAnimState(o.get(), "idle", "walk", 0.5f);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.x, 1.5f);
}

TEST(Md3Load, DropsTrianglesOutsideTheSurface) {
  Md3Bytes b = Md3Fixture();
  const int surface = Md3GetInt(b, 100);
  const int tris = surface + Md3GetInt(b, surface + 88);
  Md3SetInt(b, tris + 4, 4);  // triangle 0's second corner: vertex 4 of 4
  const Md3Object o = Md3Read(b);
  ASSERT_TRUE(o);
  ASSERT_EQ(o->nFaces, 1);
  EXPECT_EQ(o->Faces[0].v2, 3);
}

// Frame names of 16 characters without a zero byte keep their 16 characters.
TEST(Md3Load, KeepsSixteenCharacterNames) {
  Md3Bytes b = Md3Fixture();
  const int frames = Md3GetInt(b, 92);
  memcpy(&b[frames + 40], "abcdefghijklmnop", 16);
  memcpy(&b[frames + 56 + 40], "ABCDEFGHIJKLMNOP", 16);
  const Md3Object o = Md3Read(b);
  ASSERT_TRUE(o);
  EXPECT_STREQ(MD3_GetPosName(o.get(), 0), "abcdefghijklmnop");
  EXPECT_STREQ(MD3_GetPosName(o.get(), 1), "ABCDEFGHIJKLMNOP");
}

TEST(Md3Load, RefusesCountsAndOffsetsOutsideTheFile) {
  const Md3Bytes whole = Md3Fixture();
  const int surface = Md3GetInt(whole, 100);
  const struct {
    const char* what;
    size_t at;
    int value;
  } cases[] = {
      {"frames", 76, 40},
      {"no surface", 84, 0},
      {"frame offset", 92, 1 << 30},
      {"surface offset", 100, 600},
      {"vertices", (size_t)surface + 80, 1 << 28},
      {"triangles", (size_t)surface + 84, 1 << 29},
      {"triangle offset", (size_t)surface + 88, -300},
      {"coordinate offset", (size_t)surface + 96, 1 << 30},
      {"vertex offset", (size_t)surface + 100, 400},
  };
  for (const auto& c : cases) {
    Md3Bytes b = whole;
    Md3SetInt(b, c.at, c.value);
    EXPECT_FALSE(Md3Read(b)) << c.what;
  }
  for (size_t n : {0, 50, 107, 200}) EXPECT_FALSE(Md3Read(Md3Bytes(whole.begin(), whole.begin() + n))) << n;
  EXPECT_FALSE(MD3_Load("/nonexistent/model.md3"));
}

}  // namespace
