// Seam and group atlases in the scene's slots: the first free slot takes the
// atlas, every corner lands in its chart's rectangle, two runs make two
// colourings, a full slot table refuses with nothing changed, the upright
// form makes no texture, and the repeat reads face 0's texture.
#include "modelling/scene/seamatlas.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/atlas/texcoo.h"
#include "modelling/hooks.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace seamatlas_test {

class SeamSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    bound_ = SceneSlotsBound(&Scene);
    SceneSlotsBind(&Scene);
    ModellingMessageText[0] = 0;
  }
  void TearDown() override {
    FreeTextureSlots();
    if (!bound_) SceneSlotsBind(nullptr);
  }
  // Slots 0 .. n - 1 marked present with a 256 x 64 texture.
  void Fill(int n) {
    for (int s = 0; s < n; ++s) {
      TextureSlot& t = Scene.Textures[s];
      t.Present = 1;
      t.Width = 256, t.Height = 64;
      t.Pixels = (unsigned char*)calloc(256 * 64, 4);
    }
  }
  bool bound_ = false;
};

struct Snapshot {
  std::vector<float> maps;
  std::vector<int> nt;
  int nv;
};

Snapshot Take(const CObject3D& o) {
  Snapshot s{{}, {}, o.nVertices};
  for (int i = 0; i < o.nVertices; ++i) s.maps.push_back(o.Vertices[i].Map.u), s.maps.push_back(o.Vertices[i].Map.v);
  for (int i = 0; i < o.nFaces; ++i) s.nt.push_back(o.Faces[i].nT);
  return s;
}

// Every corner of every face lies in the rectangle of its chart's record.
void ExpectInRecords(const CObject3D& o) {
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const TexCooRecord& r = texcoo[f.tag - 1];
    for (int k : {f.v0, f.v1, f.v2}) {
      const CVector2& m = o.Vertices[k].Map;
      EXPECT_GE(m.u, r.x - 1e-6f) << i;
      EXPECT_LE(m.u, r.x + r.w + 1e-6f) << i;
      EXPECT_GE(m.v, r.y - 1e-6f) << i;
      EXPECT_LE(m.v, r.y + r.h + 1e-6f) << i;
    }
  }
}

TEST_F(SeamSlots, SeamAtlasGoesToFirstFreeSlotAndCornersToTheirTiles) {
  Fill(3);
  for (bool near : {false, true}) {
    Obj o;
    o.Cylindre(4, 2, 12);
    o.CalculateNormals(-1);
    const int slot = Scene.GetIndexTextureNotUsed();
    EXPECT_EQ(MappingCoordsSeams(&o, 0.7f, near), 0.0f);
    const TextureSlot& t = Scene.Textures[slot];
    ASSERT_TRUE(t.Present);
    ASSERT_NE(t.Pixels, nullptr);
    EXPECT_EQ(t.HasAlpha, 1);
    for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].nT, slot);
    ExpectInRecords(o);
    EXPECT_EQ(o.Modified, 1);
  }
  EXPECT_EQ(Scene.GetIndexTextureNotUsed(), 5);
}

TEST_F(SeamSlots, TwoRunsTwoSlotsTwoColourings) {
  // Two equal cubes, one after the other: the same atlas layout in new colours.
  // Welded corners whose pairs agree by chance across two sides still go to
  // each side's own tile.
  Obj o, first;
  BuildCube02(o);
  BuildCube02(first);
  srand(11);
  MappingCoordsSeams(&first, 0.5f, false);
  MappingCoordsSeams(&o, 0.5f, false);
  const TextureSlot &a = Scene.Textures[0], &b = Scene.Textures[1];
  ASSERT_TRUE(a.Present && b.Present);
  ASSERT_EQ(a.Width, b.Width);
  ASSERT_EQ(a.Height, b.Height);
  EXPECT_NE(memcmp(a.Pixels, b.Pixels, (size_t)a.Width * a.Height * 4), 0);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].nT, 1);
  ExpectInRecords(o);
}

TEST_F(SeamSlots, FullTableAndTooManyChartsRefuse) {
  Fill(SCENE_SLOTS);
  Obj o;
  BuildCube02(o);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0.1f * i, 0.2f);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].nT = 2;
  const Snapshot before = Take(o);
  MappingCoordsSeams(&o, 0.5f, false);
  EXPECT_STREQ(ModellingMessageText, "Can not insert a new texture.");
  ModellingMessageText[0] = 0;
  UnwarpGroupTexture(&o);
  EXPECT_STREQ(ModellingMessageText, "Can not insert a new texture.");
  const Snapshot after = Take(o);
  EXPECT_EQ(after.maps, before.maps);
  EXPECT_EQ(after.nt, before.nt);
  EXPECT_EQ(after.nv, before.nv);

  // 32,768 separate triangles: one chart each, more than a texture number holds.
  TearDown();
  SetUp();
  Obj many;
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < 32768; ++i) {
    const float x = 3.0f * (i % 256), z = 3.0f * (i / 256);
    p.push_back({x, 0, z}), p.push_back({x, 0, z + 1}), p.push_back({x + 1, 0, z});
    t.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  }
  Build(many, p, t);
  const Snapshot big = Take(many);
  MappingCoordsSeams(&many, 0.5f, false);
  UnwarpGroupTexture(&many);
  EXPECT_FALSE(Scene.Textures[0].Present);
  EXPECT_EQ(Take(many).nt, big.nt);
  EXPECT_EQ(Take(many).maps, big.maps);
}

TEST_F(SeamSlots, GroupAtlasKeepsEachPartsMappingInsideItsTile) {
  Obj o, a;
  BuildCube02(o);
  BuildCube02(a);
  for (int i = 0; i < a.nVertices; ++i) a.Vertices[i].Stok.z += 4;
  o.Add(&a);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init((i % 4) / 3.0f, (i % 3) / 2.0f);
  UnwarpGroupTexture(&o);
  ASSERT_TRUE(Scene.Textures[0].Present);
  for (int i = 0; i < o.nFaces; ++i) {
    EXPECT_EQ(o.Faces[i].tag, i < 12 ? 1 : 2);
    EXPECT_EQ(o.Faces[i].nT, 0);
  }
  ExpectInRecords(o);
}

TEST_F(SeamSlots, UprightFormMakesNoTexture) {
  Obj o;
  BuildCube02(o);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].nT = 6;
  MappingCoordsSeamsBase(&o, 0.5f, false);
  EXPECT_EQ(Scene.GetIndexTextureNotUsed(), 0);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].nT, 6);
  EXPECT_GT(o.nVertices, 8);  // split where the charts meet
}

TEST_F(SeamSlots, RewarpReadsTheTextureOfFaceZero) {
  Fill(2);
  const struct {
    int nt, c;
    float u;  // u 0.5 afterwards
  } rows[] = {
      {1, 32, 0.0f},    // 256 wide: 0.5 x 8 = 4 wraps to 0
      {1, 64, 0.0f},    // x 4 = 2
      {1, 0, 0.5f},     // no repeat
      {2, 32, 0.5f},    // empty slot
      {-1, 32, 0.5f},   // outside the slots
      {448, 32, 0.5f},
  };
  for (const auto& r : rows) {
    Obj o;
    BuildCube02(o);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0.5f, 0.0f);
    for (int i = 0; i < o.nFaces; ++i) o.Faces[i].nT = (short)r.nt;
    o.Modified = 0;
    RewarpGroupTexture(&o, r.c);
    EXPECT_EQ(o.Vertices[3].Map.u, r.u) << r.nt << " " << r.c;
    if (r.u == 0.0f) EXPECT_EQ(o.Vertices[3].Map.v, 1.0f);  // 0 becomes 1
    EXPECT_EQ(o.Modified, 1);
  }
}

}  // namespace seamatlas_test
