// Chart bakings in the scene's slots: the atlas goes to the first free slot
// (with its bump map when asked for) and every face takes it; a full slot
// table or a bad call refuses with nothing changed.
#include "modelling/scene/texturebake.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "foundation/hostwindows.h"  // POK_INFO_Text
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/scene/normalmaps.h"  // CalculateBumpMapColorRef
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace texturebake_test {

const char kNoFreeSlot[] = "Can not insert a new texture.";

class TextureBakeSlots : public SlotSceneTest {
 protected:
  void SetUp() override {
    SlotSceneTest::SetUp();
    saved_ = CalculateBumpMapColorRef;
  }
  void TearDown() override {
    CalculateBumpMapColorRef = saved_;
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      TextureSlot& b = Scene.BumpMaps[s];
      free(b.Pixels), free(b.Packed), free(b.NormalMap);
      b = TextureSlot{};
    }
    SlotSceneTest::TearDown();
  }
  int saved_ = 1;
};

// A square of side 2 facing +y, mapped over its slot.
void Square(CObject3D& o, short nT) {
  std::vector<CVector> p = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  Build(o, p, {{0, 1, 2}, {0, 2, 3}});
  if (o.Faces[0].Norm.y < 0) Build(o, p, {{0, 2, 1}, {0, 3, 2}});
  for (int i = 0; i < o.nFaces; ++i) {
    CFace& f = o.Faces[i];
    f.mp0.Init((p[f.v0].x + 1) / 2, (p[f.v0].z + 1) / 2);
    f.mp1.Init((p[f.v1].x + 1) / 2, (p[f.v1].z + 1) / 2);
    f.mp2.Init((p[f.v2].x + 1) / 2, (p[f.v2].z + 1) / 2);
    f.nT = nT;
  }
  o.SetMappingVerticesFromFaces();
}

struct Snapshot {
  std::vector<float> values;
  explicit Snapshot(const CObject3D& o) {
    values.push_back((float)o.nVertices);
    for (int i = 0; i < o.nVertices; ++i) values.push_back(o.Vertices[i].Map.x), values.push_back(o.Vertices[i].Map.y);
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      for (float v : {f.mp0.x, f.mp0.y, f.mp1.x, f.mp1.y, f.mp2.x, f.mp2.y, (float)f.nT}) values.push_back(v);
    }
  }
};

TEST_F(TextureBakeSlots, BakingsGoToTheFirstFreeSlot) {
  PatternTexture(0, 16, 16, 255);
  struct Case {
    const char* name;
    int kind;  // 0 reference baking, 1 fixed resolution
    int bump;
  } cases[] = {{"reference, no bump", 0, 0}, {"reference with bump", 0, 1}, {"fixed resolution", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj t, ref;
    Square(t, 0);
    Square(ref, 0);
    CalculateBumpMapColorRef = c.bump;
    int slot = -1;
    if (c.kind == 0) {
      ASSERT_TRUE(GenerateTextureFromVerticesColorRef(&t, &ref, 2));
      slot = 1;
    } else {
      slot = GenerateTextureFromVerticesColorRefTotal(&t, &ref, 64);
      ASSERT_EQ(slot, 1);
    }
    const TextureSlot& tex = Scene.Textures[slot];
    EXPECT_TRUE(tex.Pixels && tex.Width > 0 && tex.Height > 0);
    const TextureSlot& b = Scene.BumpMaps[slot];
    const bool heights = c.kind == 0 && c.bump;
    EXPECT_EQ(b.Present != 0, heights);
    if (heights) EXPECT_TRUE(b.Pixels && b.Width == tex.Width && b.Height == tex.Height);
    for (int i = 0; i < t.nFaces; ++i) EXPECT_EQ(t.Faces[i].nT, slot);
    EXPECT_EQ(t.Modified, 1);
    free(Scene.BumpMaps[slot].Pixels);
    Scene.BumpMaps[slot] = TextureSlot{};
    free(Scene.Textures[slot].Pixels), free(Scene.Textures[slot].Packed), free(Scene.Textures[slot].PackedJ2K);
    Scene.Textures[slot] = TextureSlot{};
  }
}

TEST_F(TextureBakeSlots, RefusalsChangeNothing) {
  Obj t, ref, none;
  Square(t, 0);
  Square(ref, 0);
  none.Init(3, 0);
  const Snapshot before(t);
  for (int s = 0; s < SCENE_SLOTS; ++s) PatternTexture(s, 2, 2, 255);
  EXPECT_FALSE(GenerateTextureFromVerticesColorRef(&t, &ref));
  EXPECT_STREQ(POK_INFO_Text, kNoFreeSlot);
  POK_INFO_Text[0] = 0;
  EXPECT_EQ(GenerateTextureFromVerticesColorRefTotal(&t, &ref, 128), -1);
  EXPECT_STREQ(POK_INFO_Text, kNoFreeSlot);
  EXPECT_EQ(Snapshot(t).values, before.values);
  free(Scene.Textures[5].Pixels);
  Scene.Textures[5] = TextureSlot{};
  EXPECT_EQ(GenerateTextureFromVerticesColorRefTotal(&t, &ref, 0), -1);
  EXPECT_EQ(GenerateTextureFromVerticesColorRefTotal(&none, &ref, 128), -1);
  EXPECT_FALSE(GenerateTextureFromVerticesColorRef(&none, &ref));
  EXPECT_FALSE(GenerateTextureFromVerticesColorRef(&t, nullptr));
  EXPECT_EQ(GenerateTextureFromVerticesColorRefMapCoo(&none, &ref), 0);
  EXPECT_EQ(Snapshot(t).values, before.values);
  EXPECT_EQ(Scene.Textures[5].Pixels, nullptr);
}

// The transfer uses the reference's slot and needs none of its own.
TEST_F(TextureBakeSlots, TransferTakesTheReferenceSlot) {
  PatternTexture(3, 8, 8, 255);
  Obj t, ref;
  Square(t, 0);
  Square(ref, 3);
  EXPECT_EQ(GenerateTextureFromVerticesColorRefMapCoo(&t, &ref), 1);
  for (int i = 0; i < t.nFaces; ++i) EXPECT_EQ(t.Faces[i].nT, 3);
  EXPECT_EQ(Scene.Textures[0].Pixels, nullptr);
}

}  // namespace texturebake_test
