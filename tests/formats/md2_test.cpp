// MD2 models and their frame queries, against python-written files whose face
// counts assimp reads back (tests/fixtures/formats/md/assimp_counts.txt).
#include "formats/md2.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "mesh/object/object3d.h"

namespace {

using Md2Bytes = std::vector<unsigned char>;

struct Md2Free {
  void operator()(CObject3D* o) const { DeleteObject(o); }
};
using Md2Object = std::unique_ptr<CObject3D, Md2Free>;

Md2Bytes Md2Fixture(const char* name) {
  Md2Bytes b = ReadFixture(std::string("formats/md/") + name);
  EXPECT_FALSE(b.empty()) << "missing fixture " << name;
  return b;
}

Md2Object Md2Read(const Md2Bytes& b, float scale = 1.0f, const int* skip = nullptr) {
  return Md2Object(MD2_LoadMemory(b.data(), b.size(), scale, skip));
}

void Md2SetInt(Md2Bytes& b, size_t at, int v) { memcpy(&b[at], &v, 4); }

void Md2ExpectAt(const CVector& p, float x, float y, float z) {
  EXPECT_FLOAT_EQ(p.x, x);
  EXPECT_FLOAT_EQ(p.y, y);
  EXPECT_FLOAT_EQ(p.z, z);
}

// quad.md2: four vertices, texture coordinates on a 64 x 32 skin, three
// triangles (the third uses vertex 0 with another coordinate), frames
// "stand01" (scale 1, no translation) and "run01" (scale 2, translation 1).
TEST(Md2Load, SplitsSeamsAndPlacesFrames) {
  const Md2Object o = Md2Read(Md2Fixture("quad.md2"));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->nFaces, 3);  // assimp's face count
  ASSERT_EQ(o->nVertices, 5);
  ASSERT_EQ(o->nKeys, 2);
  // Packed (0, 0, 255), scale 1, translation 0: at (0, -255, 0); the split
  // copy of vertex 0 is at the same place with the third triangle's coordinate.
  Md2ExpectAt(o->Vertices[0].Stok, 0, -255, 0);
  Md2ExpectAt(o->Vertices[4].Stok, 0, -255, 0);
  EXPECT_FLOAT_EQ(o->Vertices[4].Map.x, 0.5f);
  EXPECT_FLOAT_EQ(o->Vertices[4].Map.y, 0.5f);
  EXPECT_FLOAT_EQ(o->Vertices[3].Map.x, 1.0f);
  EXPECT_FLOAT_EQ(o->Vertices[3].Map.y, 1.0f);
  const CFace& f = o->Faces[2];
  EXPECT_EQ(f.v0, 4);
  EXPECT_EQ(f.v1, 2);
  EXPECT_EQ(f.v2, 3);
  EXPECT_FLOAT_EQ(f.mp0.x, 0.5f);
  EXPECT_FLOAT_EQ(f.mp1.y, 1.0f);
  EXPECT_FLOAT_EQ(o->Vertices[0].Diffuse.a, 1.0f);
  // Packed (255, 0, 0) in run01: (255 * 2 + 1, -(0 * 2 + 1), 0 * 2 + 1).
  Md2ExpectAt(o->Keys[1][1].Stok, 511, -1, 1);
  EXPECT_STREQ(o->AnimString, "stand01");
  EXPECT_STREQ(o->AnimString + 8, "run01");
  EXPECT_NEAR(o->Keys[1][1].Norm.Norme(), 1.0f, 1e-5f);
  EXPECT_NEAR(o->Vertices[1].Norm.Norme(), 1.0f, 1e-5f);

  const Md2Object scaled = Md2Read(Md2Fixture("quad.md2"), 0.05f);
  ASSERT_TRUE(scaled);
  Md2ExpectAt(scaled->Vertices[0].Stok, 0, -12.75f, 0);
}

TEST(Md2Load, DropsListedAndOutOfRangeTrianglesAndZeroSkins) {
  const int skip[] = {2, -1};
  const Md2Object left = Md2Read(Md2Fixture("quad.md2"), 1.0f, skip);
  ASSERT_TRUE(left);
  ASSERT_EQ(left->nFaces, 2);
  EXPECT_EQ(left->Faces[1].v0, 1);
  EXPECT_EQ(left->Faces[1].v1, 3);
  EXPECT_EQ(left->Faces[1].v2, 2);

  // Triangle 1 names vertex 9 of 4 and triangle 2 coordinate 77 of 5.
  const Md2Object bad = Md2Read(Md2Fixture("badindex.md2"));
  ASSERT_TRUE(bad);
  ASSERT_EQ(bad->nFaces, 1);
  EXPECT_EQ(bad->Faces[0].v1, 1);

  const Md2Object zero = Md2Read(Md2Fixture("zeroskin.md2"));
  ASSERT_TRUE(zero);
  for (int i = 0; i < zero->nVertices; ++i) EXPECT_EQ(zero->Vertices[i].Map.x + zero->Vertices[i].Map.y, 0.0f);
  EXPECT_EQ(zero->Faces[2].mp0.x, 0.0f);
}

// Frames past 1,024 are left out, and names of 16 characters without their
// zero byte keep their 16 characters (17 bytes each in the names).
TEST(Md2Load, CapsFramesAndCutsNames) {
  Md2Bytes b = Md2Fixture("quad.md2");
  int ofsFrames, frameBytes;
  memcpy(&ofsFrames, &b[56], 4);
  memcpy(&frameBytes, &b[16], 4);
  Md2Bytes frame(b.begin() + ofsFrames, b.begin() + ofsFrames + frameBytes);
  memcpy(&frame[24], "abcdefghijklmnop", 16);
  b.resize((size_t)ofsFrames);
  for (int k = 0; k < 1100; ++k) b.insert(b.end(), frame.begin(), frame.end());
  memcpy(&b[ofsFrames + frameBytes + 24], "run01", 6);
  Md2SetInt(b, 40, 1100);
  const Md2Object o = Md2Read(b);
  ASSERT_TRUE(o);
  ASSERT_EQ(o->nKeys, MD2_MAX_FRAMES);
  EXPECT_STREQ(o->AnimString, "abcdefghijklmnop");
  EXPECT_STREQ(MD2_GetPosName(o.get(), 1), "run01");
  EXPECT_STREQ(MD2_GetPosName(o.get(), 1023), "abcdefghijklmnop");
}

// Header fields that claim more than the file holds: each is refused.
TEST(Md2Load, RefusesCountsAndOffsetsOutsideTheFile) {
  const struct {
    const char* what;
    size_t at;
    int value;
  } cases[] = {
      {"vertices", 24, 1 << 28},   {"texture coordinates", 28, 1000}, {"triangles", 32, 1 << 30},
      {"frames", 40, 3},           {"coordinate offset", 48, 230},    {"triangle offset", 52, -4},
      {"frame offset", 56, 1 << 30}, {"negative vertices", 24, -1},
  };
  for (const auto& c : cases) {
    Md2Bytes b = Md2Fixture("quad.md2");
    Md2SetInt(b, c.at, c.value);
    EXPECT_FALSE(Md2Read(b)) << c.what;
  }
  const Md2Bytes whole = Md2Fixture("quad.md2");
  for (size_t n : {0, 20, 67, 100, 200}) EXPECT_FALSE(Md2Read(Md2Bytes(whole.begin(), whole.begin() + n))) << n;
  EXPECT_FALSE(MD2_Load("/nonexistent/model.md2"));
}

TEST(Md2Seams, OneVertexPerTextureCoordinate) {
  // A cube's corner whose three faces share one coordinate keeps its vertex;
  // used with two coordinates it becomes two vertices of one source.
  MD2Triangle same[] = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
  int nv = 4;
  std::vector<MD2Seam> s = ConvertFaceMappingToPerVertexMapping(&nv, same, 2);
  EXPECT_EQ(nv, 4);
  EXPECT_EQ(s[3].tex, 3);
  MD2Triangle two[] = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {5, 2, 3}}};
  nv = 4;
  s = ConvertFaceMappingToPerVertexMapping(&nv, two, 2);
  ASSERT_EQ(nv, 5);
  EXPECT_EQ(two[1].v[0], 4);
  EXPECT_EQ(s[4].source, 0);
  EXPECT_EQ(s[4].tex, 5);
  EXPECT_EQ(s[0].tex, 0);
}

TEST(Md2Frames, QueriesByNameAndNumber) {
  const Md2Object o = Md2Read(Md2Fixture("quad.md2"));
  ASSERT_TRUE(o);
  EXPECT_STREQ(MD2_GetPosName(o.get(), 0), "stand01");
  EXPECT_STREQ(MD2_GetPosName(o.get(), 1), "run01");
  EXPECT_STREQ(MD2_GetPosName(o.get(), 2), "UNKNOWN");
  EXPECT_STREQ(MD2_GetPosName(o.get(), 1), "run01");
  EXPECT_STREQ(MD2_GetPosName(o.get(), -1), "run01");  // unchanged buffer

  MD2_GetPos(o.get(), "run01");
  Md2ExpectAt(o->Vertices[1].Stok, 511, -1, 1);
  // Numbers outside the frames and unknown names leave the pose alone.
  for (int n : {-1, 2, 5000}) {
    MD2_GetPos(o.get(), n);
    Md2ExpectAt(o->Vertices[1].Stok, 511, -1, 1);
  }
  MD2_GetPos(o.get(), "run0");
  Md2ExpectAt(o->Vertices[1].Stok, 511, -1, 1);
  MD2_GetPos(o.get(), 0);
  Md2ExpectAt(o->Vertices[1].Stok, 255, 0, 0);

  MD2_GetAnimState(o.get(), "stand01", "run01", 0.5f);
  Md2ExpectAt(o->Vertices[1].Stok, 383, -0.5f, 0.5f);
  for (int i = 0; i < o->nVertices; ++i) EXPECT_NEAR(o->Vertices[i].Norm.Norme(), 1.0f, 1e-5f) << i;
  MD2_GetAnimState(o.get(), "walk", "run01", 1.0f);
  Md2ExpectAt(o->Vertices[1].Stok, 383, -0.5f, 0.5f);
  MD2_GetAnimState(o.get(), "stand01", "run01", 1.0f);
  Md2ExpectAt(o->Vertices[1].Stok, 511, -1, 1);
}

}  // namespace
