// The limb pivot commands on the selected world object: the chain under the
// selected temporary node or standing alone, the whole mesh sliced without a
// selection, the face selection as the region, and the refusals.
#include "modelling/scene/bonepanelpivots.h"

#include <gtest/gtest.h>

#include <vector>

#include "bone_panel_scene.h"
#include "mesh_helpers.h"
#include "modelling/bones/limbpivots.h"

namespace bonepanelpivots_test {

const char kPivotsNothing[] = "There is nothing to do with your selection.";

// An upright octagonal tube of radius 0.5 from y 0 to 8, one ring of 8
// vertices a unit (vertex 8 j + k on ring j), every vertex bound to bone 77.
CObject3D* PivotsTube() {
  CObject3D* o = new CObject3D;
  const float r = 0.5f, c = 0.70710678f * r;
  const float ring[4][2] = {{r, 0}, {c, c}, {0, r}, {-c, c}};
  std::vector<CVector> p;
  for (int j = 0; j <= 8; ++j)
    for (int k = 0; k < 8; ++k) {
      const float s = k < 4 ? 1.0f : -1.0f;
      p.push_back({s * ring[k & 3][0], (float)j, s * ring[k & 3][1]});
    }
  std::vector<Tri> t;
  for (int j = 0; j < 8; ++j)
    for (int k = 0; k < 8; ++k) {
      const int a = 8 * j + k, b = 8 * j + (k + 1) % 8;
      t.push_back({a, a + 8, b});
      t.push_back({b, a + 8, b + 8});
    }
  Build(*o, p, t);
  for (int i = 0; i < o->nVertices; ++i) SetBoneIndex(o->Vertices[i], 0, 77);
  o->Modified = 0;
  return o;
}

class BonePanelPivots : public ::testing::Test {
 protected:
  BonePanelEditor e;
  int object = -1;
  void SetUp() override {
    e.Install();
    object = e.AddObject(PivotsTube());
    CNode* root = new CNode(nullptr, 0);
    root->SetPivot(0, 9, 0);
    e.AddTempNode(object, root);
  }
  void TearDown() override { e.Remove(); }
  int Count() const { return Scene.WorldNodesCount[object]; }
  CNode* Node(int k) const { return Scene.WorldNodes[object][k]; }
};

// "Jacobi pivots and Links x2" with node 0 (at y 9) selected: four nodes 1 to
// 4 nearest it first, hanging under it, the whole tube sliced.
TEST_F(BonePanelPivots, ChainUnderTheSelectedNode) {
  e.selectedTempNode = 0;
  EXPECT_TRUE(LimbPivotCommand(LIMB_PIVOTS_LINKS_X2));
  ASSERT_EQ(Count(), 5);
  const float ys[4] = {6.5f, 4.5f, 3.5f, 1.5f};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(Node(k)->Id, k);
    EXPECT_NEAR(Node(k)->Pivot.y, ys[k - 1], 1e-3f) << k;
  }
  ASSERT_EQ(Node(0)->NbChilds, 1);
  EXPECT_EQ(Node(0)->Childs[0], Node(1));
  EXPECT_EQ(e.selectedTempNode, 0);
  EXPECT_EQ(Scene.World[object]->Modified, 1);
  EXPECT_TRUE(e.Message().empty());
  // The slices run towards -y: below 0.95 x 6.5 + 0.05 x 4.5 = 6.4 node 1,
  // below 4.45 node 2, below 3.4 node 3, below 1.5 node 4; rings 7 and 8 keep 77.
  const int expect[9] = {4, 4, 3, 3, 2, 1, 1, 77, 77};
  for (int i = 0; i < Scene.World[object]->nVertices; ++i)
    EXPECT_EQ(BoneIndex(Scene.World[object]->Vertices[i], 0), expect[i / 8]) << "vertex " << i;
}

// Without a selected node the chain stands alone; in face selection mode only
// the selected faces are the limb.
TEST_F(BonePanelPivots, RegionAndNoSelection) {
  EXPECT_TRUE(LimbPivotCommand(LIMB_PIVOTS_LINKS));
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(Node(0)->NbChilds, 0);
  EXPECT_NEAR(Node(1)->Pivot.y, 4, 1e-3f);
  EXPECT_NEAR(Node(2)->Pivot.y, 6.5f, 1e-3f);
  EXPECT_EQ(Node(1)->Childs[0], Node(2));

  CObject3D* o = Scene.World[object];
  for (int i = 0; i < o->nVertices; ++i) SetBoneIndex(o->Vertices[i], 0, 77);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = f >= 64 ? 1 : 0;  // rows from y 4 up
  Scene.FacesMode = 1;
  EXPECT_TRUE(LimbPivotCommand(LIMB_PIVOTS_HIP));
  ASSERT_EQ(Count(), 6);
  for (int k = 3; k < 6; ++k) EXPECT_GT(Node(k)->Pivot.y, 3.9f) << k;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(BoneIndex(o->Vertices[i], 0), 77) << i;
}

// Refusals: a tree, no temporary nodes or no selected world object do
// nothing silently; no face in the region or a full node table show the
// nothing-to-do message. Values outside the group are not taken.
TEST_F(BonePanelPivots, Refusals) {
  const struct {
    const char* name;
    int setup;  // 0 tree, 1 no nodes, 2 no object, 3 no face selected, 4 table full
    const char* message;
  } cases[] = {{"tree", 0, ""},
               {"no nodes", 1, ""},
               {"no object", 2, ""},
               {"no face selected", 3, kPivotsNothing},
               {"table full", 4, kPivotsNothing}};
  for (const auto& c : cases) {
    e.Remove();
    e.Install();
    object = e.AddObject(PivotsTube(), c.setup == 0 ? new CTree : nullptr);
    if (c.setup == 0) Scene.WorldTrees[object]->Root = new CNode(nullptr, 0);
    if (c.setup != 1) e.AddTempNode(object, new CNode(nullptr, 0));
    if (c.setup == 4)
      while (Count() < 254) e.AddTempNode(object, new CNode(nullptr, Count()));
    if (c.setup == 2) Scene.Focus = -1;
    if (c.setup == 3) Scene.FacesMode = 1;
    const int before = Count();
    EXPECT_TRUE(LimbPivotCommand(LIMB_PIVOTS_ARM_LEG)) << c.name;
    EXPECT_EQ(Count(), before) << c.name;
    EXPECT_EQ(e.Message(), c.message) << c.name;
    EXPECT_EQ(Scene.World[object]->Modified, 0) << c.name;
  }
  for (unsigned int code : {0u, 16896u, 16899u, 17151u, 17153u, 17409u}) EXPECT_FALSE(LimbPivotCommand(code)) << code;
}

}  // namespace bonepanelpivots_test
