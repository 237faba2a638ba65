// The bone-tree pose of a world object: which bone a weight picks, the blend
// between two bones, the zero-length normal, bones outside the tree, and the rule
// that sends an object without a tree to its plain placement.
#include "editor/viewport/boneframe.h"

#include <gtest/gtest.h>
#include <math.h>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/bonetools.h"
#include "scene/qel.h"

namespace {

// World object 0: placed at (1, 2, 3) turned 30 degrees about x, one face
// (0, 1, 2); its tree: root 0 at rest, bone 1 turned 90 degrees about z about
// the pivot (0, 1, 0), and bone 2 a rest bone scaled by -1.
class BoneFrame : public ::testing::Test {
 protected:
  CObject3D* obj = nullptr;
  CTree* tree = nullptr;

  void SetUp() override {
    obj = new CObject3D;
    obj->Init(4, 1);
    obj->Coo.Init(1, 2, 3);
    obj->Rot.Init(30, 0, 0);
    const CVector p[4] = {{0, 2, 0}, {1, 0, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.5f}};
    for (int k = 0; k < 4; ++k) {
      obj->Vertices[k].Stok = p[k];
      obj->Vertices[k].Norm.Init(0, 1, 0);
      Bind(k, 0, 0, 1.0f);
    }
    obj->Faces[0].Init(0, 1, 2);

    tree = new CTree;
    tree->Root = new CNode(nullptr, 0);
    CNode* turned = new CNode(tree->Root, 1);
    turned->SetPivot(0, 1, 0);
    turned->SetEuler(0, 0, 90);
    CNode* mirrored = new CNode(tree->Root, 2);
    mirrored->SetScale(-1, -1, -1);
    tree->Root->Add(turned);
    tree->Root->Add(mirrored);
    tree->GrowMatrices(3);

    Scene.World[0] = obj;
    Scene.WorldTrees[0] = tree;
    Scene.nbWorld = 1;
  }

  void TearDown() override {
    Scene.World[0] = nullptr;
    Scene.WorldTrees[0] = nullptr;
    Scene.nbWorld = 0;
    obj->Free();
    delete obj;
    tree->Free();
    tree->FreeMatrices();
    delete tree;
  }

  void Bind(int k, int first, int second, float w) {
    const unsigned short b[4] = {(unsigned short)first, (unsigned short)second, 0, 0};
    SetBoneIndices(obj->Vertices[k], b);
    obj->Vertices[k].Diffuse.r = w;
  }
};

void ExpectNear(const CVector& got, const CVector& want, float tol = 2e-5f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// Expected values from numpy (float64) with the rotation of the maths unit written
// out from its element formulas: M = R(30 deg, 0, 0)·T(1, 2, 3), bone 1 =
// T(0, -1, 0)·R(0, 0, 90 deg)·T(0, 1, 0)·M, vertex (0, 2, 0), normal (0, 1, 0).
const CVector kOnTurned = {2.0f, 2.8660254f, 2.5f};
const CVector kOnRoot = {1.0f, 3.7320508f, 2.0f};

struct WeightCase {
  const char* name;
  int first, second;
  float weight;
  CVector position;
};

TEST_F(BoneFrame, TheWeightSharesTheVertexBetweenItsBones) {
  const WeightCase cases[] = {
      {"weight 1 takes the first bone alone", 1, 0, 1.0f, kOnTurned},
      {"weight 0 takes the second bone alone", 1, 0, 0.0f, kOnRoot},
      {"weight 0 with the bones swapped", 0, 1, 0.0f, kOnTurned},
      // numpy: 0.25 pa + 0.75 pb
      {"a quarter of the first bone", 1, 0, 0.25f, {1.25f, 3.5155445f, 2.125f}},
      {"equal bones ignore the weight", 1, 1, 0.3f, kOnTurned},
  };
  for (const WeightCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bind(0, c.first, c.second, c.weight);
    ASSERT_EQ(AltDOFrame(0), 1);
    ExpectNear(obj->Vertices[0].Calc, c.position);
  }
}

TEST_F(BoneFrame, TheBlendedNormalIsMadeUnit) {
  Bind(0, 1, 0, 0.25f);
  AltDOFrame(0);
  // numpy: the unit vector of 0.25 (N·A') + 0.75 (N·B').
  ExpectNear(obj->Vertices[0].NormCalc, CVector{0.31622777f, 0.82158384f, -0.47434165f}, 1e-4f);
}

TEST_F(BoneFrame, BonesAtTheObjectMatrixLandWhereTheirPlacementPutsThem) {
  // Every vertex on the rest root twice: both matrices are the object matrix.
  AltDOFrame(0);
  CVector posed[4], normals[4];
  for (int k = 0; k < 4; ++k) posed[k] = obj->Vertices[k].Calc, normals[k] = obj->Vertices[k].NormCalc;
  obj->Calculate();
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(posed[k].x, obj->Vertices[k].Calc.x);
    EXPECT_EQ(posed[k].y, obj->Vertices[k].Calc.y);
    EXPECT_EQ(posed[k].z, obj->Vertices[k].Calc.z);
    CVector n = obj->Vertices[k].NormCalc;
    n.Normalise();
    ExpectNear(normals[k], n, 1e-5f);
  }
}

TEST_F(BoneFrame, FaceNormalsFollowTheSkinnedPositions) {
  // The vertex normals all stay (0, 1, 0) turned; the face normal must come from
  // the moved corners instead.
  Bind(0, 1, 1, 1.0f);
  AltDOFrame(0);
  const CVector a = obj->Vertices[0].Calc, b = obj->Vertices[1].Calc, c = obj->Vertices[2].Calc;
  CVector n;
  n.cross(c - a, b - a);
  n.Normalise();
  ExpectNear(obj->Faces[0].NormCalc, n, 1e-5f);
}

TEST_F(BoneFrame, OpposedBonesKeepTheFirstBonesNormal) {
  // Bone 2 mirrors the normal exactly, so half of each cancels out to zero.
  Bind(0, 0, 2, 0.5f);
  AltDOFrame(0);
  const CVector n = obj->Vertices[0].NormCalc;
  ASSERT_FALSE(isnan(n.x) || isnan(n.y) || isnan(n.z));
  // (0, 1, 0) turned 30 degrees about x by the root, unchanged in length.
  ExpectNear(n, CVector{0.0f, 0.8660254f, -0.5f}, 1e-6f);
}

TEST_F(BoneFrame, ABoneOutsideTheTreeFollowsTheObject) {
  Bind(0, 200, 200, 1.0f);
  Bind(1, 65535, 1, 1.0f);
  AltDOFrame(0);
  const CVector posed0 = obj->Vertices[0].Calc, posed1 = obj->Vertices[1].Calc;
  ExpectNear(posed0, kOnRoot);
  obj->Calculate();
  ExpectNear(posed1, obj->Vertices[1].Calc);
}

TEST_F(BoneFrame, OnlyTheTreesMatricesChangeInTheScene) {
  Bind(0, 1, 0, 1.0f);
  const CVector coo = obj->Coo, rot = obj->Rot, stok = obj->Vertices[0].Stok;
  AltDOFrame(0);
  EXPECT_EQ(obj->Coo.x, coo.x);
  EXPECT_EQ(obj->Rot.x, rot.x);
  EXPECT_EQ(obj->Vertices[0].Stok.y, stok.y);
  // Bone 1's matrix took the pose: the pivot's image is where the vertex (0, 1, 0) lands.
  const CVector pivot = CVector{0, 1, 0} * tree->Matrices[1];
  ExpectNear(pivot, CVector{1.0f, 2.8660254f, 2.5f});
}

TEST_F(BoneFrame, TheRuleChoosesTheTreeOrThePlacement) {
  Bind(0, 1, 1, 1.0f);
  ASSERT_EQ(CalculateWorldObject(0), 1);
  ExpectNear(obj->Vertices[0].Calc, kOnTurned);

  Scene.WorldTrees[0] = nullptr;
  ASSERT_EQ(CalculateWorldObject(0), 1);
  ExpectNear(obj->Vertices[0].Calc, kOnRoot);

  // A tree without a root cannot pose: the plain placement again.
  CTree empty;
  Scene.WorldTrees[0] = &empty;
  obj->Vertices[0].Calc.Init(0, 0, 0);
  ASSERT_EQ(CalculateWorldObject(0), 1);
  ExpectNear(obj->Vertices[0].Calc, kOnRoot);
  EXPECT_EQ(AltDOFrame(0), 0);
  Scene.WorldTrees[0] = tree;
}

TEST_F(BoneFrame, IndicesWithoutAnObjectDoNothing) {
  for (int i : {-1, 1, (int)SCENE_OBJECTS, 1 << 30}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(AltDOFrame(i), 0);
    EXPECT_EQ(CalculateWorldObject(i), 0);
  }
  Scene.World[0] = nullptr;
  EXPECT_EQ(AltDOFrame(0), 0);
  EXPECT_EQ(CalculateWorldObject(0), 0);
  Scene.World[0] = obj;
  EXPECT_EQ(PoseObjectByTree(nullptr, tree), 0);
  EXPECT_EQ(PoseObjectByTree(obj, nullptr), 0);
}

}  // namespace
