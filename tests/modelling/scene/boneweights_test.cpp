// The weight tools on world objects: the object and its temporary nodes are
// picked by index (or by the selection), the selection modes come from the
// scene, and an index naming no world object does nothing.
#include "modelling/scene/boneweights.h"

#include <gtest/gtest.h>
#include <string.h>

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/autoweights.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/smoothweights.h"
#include "scene/qel.h"

namespace boneweights_test {

// Two triangles a b c and c b d over the unit square, d alone on bone 2.
CObject3D* BwTwoTriangles() {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const CVector p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    o->Vertices[i].Stok = p[i];
    const unsigned short id[4] = {(unsigned short)(i == 3 ? 2 : 1), 5, 0, 0};
    SetBoneIndices(o->Vertices[i], id);
    o->Vertices[i].Diffuse.Init(0.7f, 0.2f, 0, 0);
  }
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(2, 1, 3);
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Modified = 0;
  return o;
}

class SceneBoneWeights : public ::testing::Test {
 protected:
  void SetUp() override { EmptyScene(&Scene); }
  void TearDown() override {
    Scene.FacesMode = Scene.VertexTagsMode = 0;
    Scene.Focus = -1;
    EmptyScene(&Scene);
  }
  // A world object with nodes at the given pivots, node i + 1 under node i.
  static int AddWithNodes(CObject3D* o, std::initializer_list<CVector> pivots) {
    const int n = Scene.nbWorld++;
    Scene.World[n] = o;
    short k = 0;
    for (const CVector& p : pivots) {
      CNode* node = new CNode(nullptr, k);
      node->Pivot = p;
      if (k) Scene.WorldNodes[n][k - 1]->Add(node);
      Scene.WorldNodes[n][k++] = node;
    }
    Scene.WorldNodesCount[n] = k;
    return n;
  }
};

}  // namespace boneweights_test

using namespace boneweights_test;

TEST_F(SceneBoneWeights, IndexFormsPickTheObjectAndItsNodes) {
  const int bare = AddWithNodes(BwTwoTriangles(), {});
  const int n = AddWithNodes(BwTwoTriangles(), {{0, 0, 0}, {0, 0.5f, 0}, {0, 10, 0}});
  Scene.World[n]->Faces[0].tag2 = 1;
  CObject3D* copy = Scene.World[n]->Duplicate2();
  for (int f = 0; f < 2; ++f) copy->Faces[f].tag2 = Scene.World[n]->Faces[f].tag2;
  EXPECT_EQ(CalculateWeightsTree(n), 1);
  EXPECT_EQ(CalculateWeightsTree(copy, Scene.WorldNodes[n], Scene.WorldNodesCount[n]), 1);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(BoneIndex(Scene.World[n]->Vertices[i], k), BoneIndex(copy->Vertices[i], k)) << i;
      EXPECT_EQ(BoneWeight(Scene.World[n]->Vertices[i], k), BoneWeight(copy->Vertices[i], k)) << i;
    }
  DeleteObject(copy);
  // Without temporary nodes, or naming no world object: nothing.
  struct Row {
    const char* name;
    int index;
  } rows[] = {{"no nodes", bare}, {"past the world", 7}, {"negative", -1}};
  for (const Row& r : rows) {
    EXPECT_EQ(CalculateWeightsTree(r.index), 0) << r.name;
    EXPECT_EQ(NodeClose(r.index, CVector{0, 0, 0}), nullptr) << r.name;
  }
  EXPECT_EQ(BoneIndex(Scene.World[bare]->Vertices[0], 1), 5);
  EXPECT_EQ(APPROXBONES(7), 0);
  // The two-nearest binding without nodes, and NodeClose's radius.
  EXPECT_EQ(APPROXBONES(bare), 1);
  EXPECT_EQ(BoneIndex(Scene.World[bare]->Vertices[2], 0), 65535);
  EXPECT_EQ(BoneIndex(Scene.World[bare]->Vertices[2], 1), 65535);
  EXPECT_EQ(BoneWeight(Scene.World[bare]->Vertices[2], 0), 0.9f);
  EXPECT_EQ(BoneWeight(Scene.World[bare]->Vertices[2], 1), 0.1f);
  EXPECT_EQ(NodeClose(n, CVector{0, 160, 0}), nullptr);
  EXPECT_EQ(NodeClose(n, CVector{0, 90, 0}), Scene.WorldNodes[n][2]);
  EXPECT_EQ(APPROXBONES(n), 1);
  EXPECT_EQ(BoneIndex(Scene.World[n]->Vertices[3], 0), 1);
  EXPECT_EQ(BoneIndex(Scene.World[n]->Vertices[3], 1), 0);
}

TEST_F(SceneBoneWeights, SelectionFormsReadTheScene) {
  // The smoothing of the selection under the scene's modes: none leaves the
  // object; the vertex mode gives the kernel's vertex-mode result.
  CObject3D* o = BwTwoTriangles();
  AddWithNodes(o, {});
  o->Vertices[3].tag2 = 1;
  Scene.FacesMode = Scene.VertexTagsMode = 0;
  EXPECT_EQ(SmoothWeightsFromSelected(o), 0);
  EXPECT_EQ(BoneIndex(o->Vertices[1], 1), 5);
  Scene.VertexTagsMode = 1;
  EXPECT_EQ(SmoothWeightsFromSelected(o), 1);
  int changed = 0;
  for (int i = 0; i < o->nVertices; ++i) changed += BoneWeight(o->Vertices[i], 0) == 0.5f;
  EXPECT_EQ(changed, 3);
  // The falloff by the selected object's temporary nodes: node 1 at (0, 1, 0)
  // with its child at (0, 3, 0); vertex c lies on node 1.
  CObject3D* m = BwTwoTriangles();
  const int n = AddWithNodes(m, {{0, 0, 0}, {0, 1, 0}, {0, 3, 0}});
  Scene.Focus = 40;
  EXPECT_EQ(SmoothWeightsNoding(m, 1), 0);
  Scene.Focus = n;
  EXPECT_EQ(SmoothWeightsNoding(m, 1), 1);
  EXPECT_EQ(BoneIndex(m->Vertices[2], 1), 0);
  EXPECT_FLOAT_EQ(BoneWeight(m->Vertices[2], 0), 0.25f);
  EXPECT_FLOAT_EQ(BoneWeight(m->Vertices[2], 1), 0.75f);
  EXPECT_EQ(m->Modified, 1);
}
