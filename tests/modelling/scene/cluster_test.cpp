// Vertex clustering over the scene's texture slots: the new slot, the slot
// table full or not needed, and the texel read and write of a slot.
#include "modelling/scene/cluster.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"

namespace cluster_scene_cases {

// Restores the scene's slot table when a test ends.
class ClusterSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int s = 0; s < SCENE_SLOTS; ++s) saved_.push_back(Scene.Textures[s]);
    for (int s = 0; s < SCENE_SLOTS; ++s) Scene.Textures[s] = TextureSlot{};
  }
  void TearDown() override {
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      free(Scene.Textures[s].Pixels);
      Scene.Textures[s] = saved_[(size_t)s];
    }
  }
  // A 2 x 1 texture in slot s: texel 0 (10, 20, 30), texel 1 (200, 100, 50).
  void Fill(int s) {
    TextureSlot& t = Scene.Textures[s];
    t.Pixels = (unsigned char*)malloc(8);
    const unsigned char px[8] = {10, 20, 30, 255, 200, 100, 50, 255};
    for (int i = 0; i < 8; ++i) t.Pixels[i] = px[i];
    t.Width = 2, t.Height = 1, t.Present = 1;
  }

 private:
  std::vector<TextureSlot> saved_;
};

// Vertex 3 shares vertex 0's cell: face 1 is rebuilt.
void Clustered(CObject3D& o, int nt) {
  Build(o, {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0.001f, 0, 0}}, {{0, 1, 2}, {3, 1, 2}});
  o.Faces[0].nT = o.Faces[1].nT = (short)nt;
  o.Vertices[1].Map.x = 0.75f;
}

using ClusterSceneTest = ClusterSlots;

TEST_F(ClusterSceneTest, RebuiltFacesTakeTheFirstFreeSlot) {
  Fill(0);
  Scene.Textures[1].Present = 1;  // in use without pixels
  Obj o;
  Clustered(o, 0);
  Delaunay(&o);
  ASSERT_EQ(o.nFaces, 2);
  EXPECT_EQ(o.Faces[0].nT, 0);
  EXPECT_EQ(o.Faces[1].nT, 2);
  const TextureSlot& t = Scene.Textures[2];
  ASSERT_EQ(t.Present, 1);
  ASSERT_EQ(t.Width, 32);
  ASSERT_EQ(t.Height, 32);
  ASSERT_NE(t.Pixels, nullptr);
  EXPECT_EQ(t.Pixels[0], 10);
  EXPECT_EQ(t.Pixels[4], 200);
  EXPECT_EQ(t.Pixels[4 * 33 + 1], (100 + 20) >> 1);
  EXPECT_EQ(t.Pixels[4 * 2], 255);
  const CVertex& copy = o.Vertices[o.Faces[1].v0];
  EXPECT_EQ(copy.Diffuse.r, 20.0f) << "the cell's two samples summed";
  EXPECT_EQ(copy.flags, 2);
}

TEST_F(ClusterSceneTest, AFullTableChangesNothing) {
  for (int s = 0; s < SCENE_SLOTS; ++s) Scene.Textures[s].Present = 1;
  Obj o;
  Clustered(o, 0);
  o.Modified = 0;
  Delaunay(&o);
  EXPECT_EQ(o.nVertices, 4);
  EXPECT_EQ(o.nFaces, 2);
  ExpectFace(o.Faces[1], 3, 1, 2);
  EXPECT_EQ(o.Modified, 0);
}

TEST_F(ClusterSceneTest, NoRebuiltFaceTakesNoSlot) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  Delaunay(&o);
  EXPECT_EQ(o.Modified, 1);
  EXPECT_EQ(Scene.Textures[0].Present, 0);
  Delaunay(nullptr);
}

TEST_F(ClusterSceneTest, AnAbsentFaceTextureSamplesWhite) {
  Obj o;
  Clustered(o, 40);  // slot 40 holds nothing
  Delaunay(&o);
  const TextureSlot& t = Scene.Textures[0];
  ASSERT_NE(t.Pixels, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.Pixels[i], 255);
  EXPECT_EQ(o.Vertices[o.Faces[1].v0].Diffuse.g, 2 * 255.0f);
}

TEST_F(ClusterSceneTest, TexelReadAndWriteUnderAMapping) {
  Fill(3);
  struct Case {
    const char* name;
    int slot;
    float u;
    int r;
  };
  const Case cases[] = {
      {"texel 0", 3, 0.25f, 10},
      {"texel 1", 3, 0.75f, 200},
      {"repeats", 3, 1.75f, 200},
      {"below -16", 3, -40.75f, 200},
      {"no texture", 4, 0.25f, 255},
      {"outside the table", SCENE_SLOTS, 0.25f, 255},
      {"negative slot", -1, 0.25f, 255},
  };
  for (const Case& c : cases) {
    int r = -1, g = -1, b = -1;
    ColorTex(c.slot, c.u, 0, &r, &g, &b);
    EXPECT_EQ(r, c.r) << c.name;
  }
  CVertex v{};
  v.Map.x = -0.75f;  // texel 1: (int)(-1.5) mod 2
  SetTex(3, 1, 2, 3, &v);
  int r = 0, g = 0, b = 0;
  ColorTex(3, 0.75f, 0, &r, &g, &b);
  EXPECT_EQ(r * 10000 + g * 100 + b, 10203);
  EXPECT_EQ(Scene.Textures[3].Pixels[7], 255);
  SetTex(4, 1, 2, 3, &v);  // nothing to write
  SetTex(3, 1, 2, 3, nullptr);
}

}  // namespace cluster_scene_cases
