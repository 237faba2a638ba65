// World-object forms of the tree separation and the prop objects.
#include "modelling/scene/treeseparate.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "modelling/hooks.h"
#include "modelling/scene/boneeditor.h"
#include "tests/support/mesh_helpers.h"
#include "tests/support/scene_tables.h"

namespace {

// World object 1: four separate unit cubes, cube c bound to bone bones[c],
// with a chain of four temporary nodes linked by hand (Prev left null).
class SceneSeparation : public ::testing::Test {
 protected:
  int added = 1;
  void SetUp() override {
    EmptyScene();
    BoneEditor = {};
    BoneEditor.addedMode = &added;
    ModellingMessageText[0] = 0;
    AddWorld(new CObject3D);
    Scene.World[0]->Cube2i(1, 1, 1);
  }
  void Make(const std::vector<int>& bones) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    for (size_t c = 0; c < bones.size(); ++c) {
      Obj cube;
      BuildCubeOutward(cube, 0, 1);
      const int first = (int)p.size();
      for (int v = 0; v < 8; ++v) p.push_back(cube.Vertices[v].Stok + CVector{3.0f * c, 0, 0});
      for (int f = 0; f < cube.nFaces; ++f)
        t.push_back({first + cube.Faces[f].v0, first + cube.Faces[f].v1, first + cube.Faces[f].v2});
    }
    CObject3D* o = new CObject3D;
    Build(*o, p, t);
    for (int v = 0; v < o->nVertices; ++v) SetBoneIndex(o->Vertices[v], 0, (unsigned short)bones[v / 8]);
    AddWorld(o);
    for (int i = 0; i < 4; ++i) {
      Scene.WorldNodes[1][i] = new CNode(nullptr, i);
      for (int k = 0; k < NODE_KEYS; ++k) Scene.WorldNodes[1][i]->KeyTranslate[k].Init(1, 0, 0);
      if (i) Scene.WorldNodes[1][i - 1]->Add(Scene.WorldNodes[1][i]);
    }
    Scene.WorldNodesCount[1] = 4;
  }
  void TearDown() override {
    BoneEditor = {};
    EmptyScene();
  }
};

}  // namespace

TEST_F(SceneSeparation, SeparationKnownAnswers) {
  struct Row {
    const char* what;
    std::vector<int> bones;
    int id;
    int result, worlds;
    int keptNodes, keptFaces;
    const char* message;
  } rows[] = {
      {"a leaf moving a quarter", {0, 1, 2, 3}, 3, 1, 3, 3, 36, ""},
      {"the whole mesh", {1, 1, 2, 3}, 1, 0, 2, 3, 48, ""},
      {"the root", {0, 1, 2, 3}, 0, 0, 2, 4, 48, "Root node can not be separated."},
      {"a slot outside the nodes", {0, 1, 2, 3}, 4, 0, 2, 4, 48, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TearDown();
    SetUp();
    Make(r.bones);
    EXPECT_EQ(SeparateTree(1, r.id), r.result);
    EXPECT_STREQ(ModellingMessageText, r.message);
    ASSERT_EQ(Scene.nbWorld, r.worlds);
    EXPECT_EQ(Scene.WorldNodesCount[1], r.keptNodes);
    EXPECT_EQ(Scene.World[1]->nFaces, r.keptFaces);
    if (r.result != 1) continue;
    const CObject3D* b = Scene.World[2];
    EXPECT_STREQ(b->Name, "SEPARATE");
    EXPECT_EQ(b->nFaces, 12);
    ASSERT_EQ(Scene.WorldNodesCount[2], 1);
    EXPECT_EQ(Scene.WorldNodes[2][0]->Id, 0);
    EXPECT_EQ(Scene.WorldNodes[2][0]->KeyTranslate[100].x, 4.0f) << "three ancestors' translations added";
    EXPECT_EQ(Scene.WorldTrees[2], nullptr);
  }
}

// A full world table refuses the separation and both props before any change.
TEST_F(SceneSeparation, AFullWorldTableRefusesBeforeAnyChange) {
  Make({0, 1, 2, 3});
  const int saved = Scene.nbWorld;
  Scene.nbWorld = SCENE_OBJECTS;
  Scene.Focus = 1;
  CPOB box{};
  EXPECT_EQ(SeparateTree(1, 3), 0);
  EXPECT_EQ(AddCube(&box), -1);
  EXPECT_EQ(AddSphereWO(CVector{0, 0, 0}, 1), -1);
  Scene.nbWorld = saved;
  EXPECT_EQ(Scene.WorldNodesCount[1], 4);
  EXPECT_EQ(Scene.WorldNodes[1][3]->KeyTranslate[0].x, 1.0f);
  EXPECT_EQ(Scene.World[1]->nFaces, 48);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(added, 1);
}

TEST_F(SceneSeparation, PropObjects) {
  Scene.Focus = 0;
  Scene.CurrentType = 2;
  CPOB box{};
  box.centre.Init(1, 2, 3);
  box.axis[0].Init(0, 1, 0);
  box.axis[1].Init(-1, 0, 0);
  box.axis[2].Init(0, 0, 1);
  box.extentMax[0] = 1, box.extentMax[1] = 2, box.extentMax[2] = 4;
  const int c = AddCube(&box);
  ASSERT_EQ(c, 1);
  const CObject3D* o = Scene.World[c];
  EXPECT_STREQ(o->Name, "POB");
  EXPECT_EQ(o->nFaces, 12);
  ExpectEq(o->Coo, {1, 2, 3}, "centre");
  EXPECT_EQ(o->Status, 0);
  EXPECT_EQ(o->Layer, 2);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(added, 0) << "world objects active";
  // Its placement turns the local axes onto the box's axes.
  CMatrix R;
  R.Id();
  R.RotationDegre(o->Rot);
  for (int a = 0; a < 3; ++a) {
    const CVector row = R.row(a);
    EXPECT_NEAR(row.x, box.axis[a].x, 1e-5f) << a;
    EXPECT_NEAR(row.y, box.axis[a].y, 1e-5f) << a;
    EXPECT_NEAR(row.z, box.axis[a].z, 1e-5f) << a;
  }
  float lo = 0, hi = 0;
  for (int v = 0; v < o->nVertices; ++v) lo = fminf(lo, o->Vertices[v].Stok.z), hi = fmaxf(hi, o->Vertices[v].Stok.z);
  EXPECT_FLOAT_EQ(hi - lo, 4.0f) << "sizes from the box";

  const int s = AddSphereWO(CVector{5, 0, 0}, 2);
  ASSERT_EQ(s, 2);
  const CObject3D* sphere = Scene.World[s];
  EXPECT_STREQ(sphere->Name, "BONES");
  ExpectEq(sphere->Coo, {5, 0, 0}, "centre");
  EXPECT_EQ(sphere->Status, 1);
  EXPECT_EQ(sphere->Layer, 2);
  EXPECT_GT(sphere->nFaces, 0);
  EXPECT_EQ(Scene.Focus, 1) << "the selection stays";
  EXPECT_EQ(AddCube(nullptr), -1);
}

TEST_F(SceneSeparation, TagsTheSubtreeAndItsFaces) {
  Make({0, 1, 2, 3});
  RecursNodingTag(1, 2);
  const CObject3D* o = Scene.World[1];
  int tagged = 0;
  for (int f = 0; f < o->nFaces; ++f) tagged += o->Faces[f].tag;
  EXPECT_EQ(tagged, 24);
  EXPECT_EQ(o->Faces[0].tag, 0);
  EXPECT_EQ(o->Faces[47].tag, 1);
  EXPECT_EQ(o->Vertices[16].tag, 1);
  EXPECT_EQ(Scene.WorldNodes[1][1]->Tag, 0);
  EXPECT_EQ(Scene.WorldNodes[1][3]->Tag, 1);
}
