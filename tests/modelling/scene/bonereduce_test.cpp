// The world-object forms of the strict tree reduction and of the index
// regrouping: the temporary-node table rewritten from the survivors, and the
// selection mode choosing vertex or face marks.
#include "modelling/scene/bonereduce.h"

#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/skinnodes.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace bonereduce_test {

class SceneBoneReduce : public ::testing::Test {
 protected:
  void SetUp() override { EmptyScene(); }
  void TearDown() override {
    Scene.VertexTagsMode = 0;
    EmptyScene();
  }
};

// A fork (bone 1: leaf 2, chain 3 -> 5, leaf 4) in table slots 0 to 5, and a
// node in slot 6 that no link reaches; one vertex on each bone.
int BoneReduceWorldFork() {
  const float pivots[7][3] = {{0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {0, 2, 0}, {-1, 2, 0}, {0, 3, 0}, {5, 5, 5}};
  const int parents[7] = {-1, 0, 1, 1, 1, 3, -1};
  CNode** nodes = Scene.WorldNodes[0];
  for (int i = 0; i < 7; ++i) {
    nodes[i] = new CNode(nullptr, i);
    nodes[i]->SetPivot(pivots[i][0], pivots[i][1], pivots[i][2]);
    if (parents[i] >= 0) nodes[parents[i]]->Add(nodes[i]);
  }
  Scene.WorldNodesCount[0] = 7;
  CObject3D* o = new CObject3D;
  o->Init(7, 0);
  for (int i = 0; i < 7; ++i) {
    o->Vertices[i].Stok = nodes[i]->Pivot;
    SetBoneIndex(o->Vertices[i], 0, (unsigned short)i);
  }
  o->Modified = 0;
  return AddWorld(o);
}

TEST_F(SceneBoneReduce, TableHoldsTheSurvivorsInListOrder) {
  const int index = BoneReduceWorldFork();
  CNode* kept[4] = {Scene.WorldNodes[0][0], Scene.WorldNodes[0][1], Scene.WorldNodes[0][3], Scene.WorldNodes[0][5]};
  EXPECT_EQ(ReduceTreeStrict(index, 100), 4);
  EXPECT_EQ(Scene.WorldNodesCount[0], 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Scene.WorldNodes[0][k], kept[k]);
    EXPECT_EQ(kept[k]->Id, k);
  }
  for (int k = 4; k < SCENE_NODES; ++k) EXPECT_EQ(Scene.WorldNodes[0][k], nullptr);
  // Leaves 2 and 4 on the fork (1), the chain 3 and 5 on 2 and 3, the
  // unreached node's vertex on the root.
  const unsigned short want[7] = {0, 1, 1, 2, 1, 3, 0};
  CObject3D* o = Scene.World[index];
  for (int v = 0; v < 7; ++v) EXPECT_EQ(BoneIndex(o->Vertices[v], 0), want[v]) << "vertex " << v;
  EXPECT_EQ(o->Modified, 1);
}

TEST_F(SceneBoneReduce, NothingWithoutAnObjectOrANodeZero) {
  EXPECT_EQ(ReduceTreeStrict(0, 52), -1);
  EXPECT_EQ(ReduceTreeStrict(-3, 52), -1);
  CObject3D* o = new CObject3D;
  o->Init(1, 0);
  o->Modified = 0;
  const int index = AddWorld(o);
  EXPECT_EQ(ReduceTreeStrict(index, 52), -1);
  EXPECT_EQ(o->Modified, 0);
  EXPECT_EQ(RecalculateIndexAndWeightsGroups(index + 1, 0), -1);
  EXPECT_EQ(RecalculateIndexAndWeightsMore(index + 1), -1);
}

TEST_F(SceneBoneReduce, RegroupingPicksTheSelectedMarks) {
  struct Case {
    int vertexMode;
    unsigned short after[6];
  };
  // Face 0 (vertices 0, 1, 2) selected, vertex 5 tagged: bones 1, 1, 2 | 2, 2, 7.
  const Case cases[] = {{0, {1, 1, 1, 2, 2, 7}}, {1, {1, 1, 2, 2, 2, 7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertexMode);
    EmptyScene();
    CObject3D* o = new CObject3D;
    Build(*o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}}, {{0, 2, 1}, {3, 5, 4}});
    const unsigned short bones[6] = {1, 1, 2, 2, 2, 7};
    for (int v = 0; v < 6; ++v) SetBoneIndex(o->Vertices[v], 0, bones[v]);
    o->Faces[0].tag2 = 1;
    o->Vertices[5].tag2 = 1;
    const int index = AddWorld(o);
    Scene.VertexTagsMode = c.vertexMode;
    EXPECT_EQ(RecalculateIndexAndWeightsMore(index), c.vertexMode ? 7 : 1);
    for (int v = 0; v < 6; ++v) EXPECT_EQ(BoneIndex(o->Vertices[v], 0), c.after[v]) << "vertex " << v;
    EXPECT_EQ(RecalculateIndexAndWeightsGroups(index, 0), 2);
    EXPECT_EQ(BoneIndex(o->Vertices[5], 0), 2);
  }
}

}  // namespace bonereduce_test
