// Vertex-colour grids and dissociated mappings in the scene's slots: the first
// free slot takes the texture and every face, and a full slot table refuses
// with the message and nothing changed.
#include "modelling/scene/vertexcolours.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/hostwindows.h"  // POK_INFO_Text
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/atlas/texcoo.h"
#include "modelling/transfer/vertexcolours.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace vcolourslots_test {

const char kNoFreeSlot[] = "Can not insert a new texture.";

class VertexColourSlots : public SlotSceneTest {
 protected:
  // Slots 0 .. n - 1 in use.
  static void Fill(int n) {
    for (int s = 0; s < n; ++s) PatternTexture(s, 4, 4, 255);
  }
};

// Everything a refusal must leave alone.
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

void ColouredCube(CObject3D* o) {
  o->Cube(1, 1, 1);
  o->CalculateNormals(-1);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].SetDiffuse((i % 3) * 0.5f, (i % 5) * 0.25f, 1.0f, 1.0f);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = 1;
}

TEST_F(VertexColourSlots, GridGoesToTheFirstFreeSlot) {
  Fill(3);
  Obj o;
  ColouredCube(&o);
  int side = 0;
  unsigned char* expect = VerticesColorGridImage(&o, &side);
  ASSERT_NE(expect, nullptr);
  EXPECT_EQ(GenerateTextureFromVerticesColor(&o), 3);
  const TextureSlot& t = Scene.Textures[3];
  ASSERT_NE(t.Pixels, nullptr);
  ASSERT_EQ(t.Width, side);
  ASSERT_EQ(t.Height, side);
  EXPECT_EQ(memcmp(t.Pixels, expect, (size_t)side * side * 4), 0);
  free(expect);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    EXPECT_EQ(f.nT, 3);
    const unsigned char* p = t.Pixels + ((size_t)(int)(f.mp1.y * side) * side + (int)(f.mp1.x * side)) * 4;
    EXPECT_EQ(p[0], (unsigned char)(int)(o.Vertices[f.v1].Diffuse.r * 255.0f)) << i;
    EXPECT_EQ(o.Vertices[f.v1].Map.x, f.mp1.x);
  }
}

TEST_F(VertexColourSlots, DissociatedAtlasGoesToTheFirstFreeSlot) {
  Fill(2);
  Obj o, ref;
  o.Cube(1, 1, 1);
  o.CalculateNormals(-1);
  const float r = o.CalculateRadius();
  ref.Grid(2 * r, 2 * r, 8);
  ref.CalculateNormals(-1);
  ASSERT_EQ(CalculateDissociateMapping(&o, &ref, 1.0f, 1), 2);
  const TextureSlot& t = Scene.Textures[2];
  ASSERT_NE(t.Pixels, nullptr);
  EXPECT_EQ(o.Modified, 1);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    EXPECT_EQ(f.nT, 2);
    const TexCooRecord& rec = texcoo[f.tag - 1];
    for (int v : {f.v0, f.v1, f.v2}) {
      const CVector2& m = o.Vertices[v].Map;
      EXPECT_GE(m.x, rec.x - 1e-6f) << i;
      EXPECT_LE(m.x, rec.x + rec.w + 1e-6f) << i;
      EXPECT_GE(m.y, rec.y - 1e-6f) << i;
      EXPECT_LE(m.y, rec.y + rec.h + 1e-6f) << i;
    }
    // The block's colour is light and opaque.
    const int x = (int)((rec.x + 0.5f * rec.w) * t.Width), y = (int)((rec.y + 0.5f * rec.h) * t.Height);
    const unsigned char* p = t.Pixels + ((size_t)y * t.Width + x) * 4;
    for (int c = 0; c < 3; ++c) EXPECT_GE(p[c], 100);
    EXPECT_EQ(p[3], 255);
  }
}

TEST_F(VertexColourSlots, WithoutAFreeSlotBothRefuseBeforeAnyChange) {
  Fill(SCENE_SLOTS);
  Obj o, ref;
  ColouredCube(&o);
  ref.Grid(4, 4, 8);
  ref.CalculateNormals(-1);
  o.Modified = 0;
  const Snapshot before(o);
  EXPECT_EQ(GenerateTextureFromVerticesColor(&o), -1);
  EXPECT_STREQ(POK_INFO_Text, kNoFreeSlot);
  POK_INFO_Text[0] = 0;
  EXPECT_EQ(CalculateDissociateMapping(&o, &ref, 1.0f, 1), -1);
  EXPECT_STREQ(POK_INFO_Text, kNoFreeSlot);
  EXPECT_EQ(Snapshot(o).values, before.values);
  EXPECT_EQ(o.Modified, 0);
}

TEST_F(VertexColourSlots, BadObjectsUseNoSlot) {
  Obj empty, bad, ref;
  ColouredCube(&bad);
  bad.Faces[4].v1 = 1000;
  const Snapshot before(bad);
  EXPECT_EQ(GenerateTextureFromVerticesColor(&empty), -1);
  EXPECT_EQ(GenerateTextureFromVerticesColor(&bad), -1);
  EXPECT_EQ(CalculateDissociateMapping(&bad, &ref, 1.0f, 1), -1);
  EXPECT_EQ(CalculateDissociateMapping(nullptr, &ref, 1.0f, 1), -1);
  EXPECT_EQ(Snapshot(bad).values, before.values);
  EXPECT_EQ(Scene.Textures[0].Present, 0);
  EXPECT_EQ(POK_INFO_Text[0], 0);
}

}  // namespace vcolourslots_test
