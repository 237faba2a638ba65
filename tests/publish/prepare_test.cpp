// Scene preparation for a ray-traced frame: placement, radii, flags, the skin
// blend, the spare view-space copy, box trees released when replaced, meshes
// left as they were outside the prepared fields, and the posing helpers.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "keyed_trees.h"
#include "ray_fixture.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "publish/raytrace/prepare.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "world/vegetal.h"

namespace {

class PrepareTest : public RaySceneTest {};

TEST_F(PrepareTest, PlacesMeasuresAndFlagsEveryObject) {
  AddWorld(RayBox({1, 2, 3}, 1.0f, {0, 90, 0}));
  AddWorld(RayBox({0, 0, 0}));
  Scene.World[1]->Status = 1;
  AddAdded(RayBox({-4, 0, 0}, 1.0f, {30, 0, 0}));
  Scene.World[0]->RayFlag = 0;
  Tags(&Scene, RayIdentity());
  for (CObject3D* o : {Scene.World[0], Scene.World[1], Scene.Added[0]}) {
    CMatrix M;
    M.Id();
    M.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
    M.Translation(o->Coo);
    for (int i = 0; i < o->nVertices; ++i) ExpectNearVector(o->Vertices[i].Calc, o->Vertices[i].Stok * M);
    EXPECT_NEAR(o->Radius, sqrtf(0.75f), 1e-5f);
    EXPECT_EQ(o->RayFlag, 1);
    EXPECT_EQ(o->BoneFlag, 0);
    ASSERT_NE(o->Physic.pob, nullptr);
    ASSERT_NE(FrameSides().Of(o), nullptr);
  }
  EXPECT_EQ(Scene.World[0]->BoxSkip, 1);  // empty kind
  EXPECT_EQ(Scene.World[1]->BoxSkip, 0);
  EXPECT_EQ(Scene.Added[0]->BoxSkip, 0);
}

// The spare vector holds (world, 1) x view divided by w.
TEST_F(PrepareTest, SpareVectorIsTheViewSpacePosition) {
  AddWorld(RayBox({0, 0, 5}));
  CMatrix view;
  view.Id();
  view.m[3] = 0.5f;  // w = 0.5 x + 1
  view.m[12] = 2.0f;
  Tags(&Scene, view);
  const CObject3D* o = Scene.World[0];
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& c = o->Vertices[i].Calc;
    const float w = 0.5f * c.x + 1.0f;
    ExpectNearVector(o->Vertices[i].Stok0, CVector{(c.x + 2.0f) / w, c.y / w, c.z / w});
  }
}

// Face centres, corner mappings and vertex tags are the mesh's own: the render
// keeps its edge vectors apart, and a second preparation changes nothing more.
TEST_F(PrepareTest, LeavesUnlistedFieldsAlone) {
  CObject3D* o = RayBox({0, 1, 0}, 1.0f, {10, 20, 30});
  for (int i = 0; i < o->nFaces; ++i) {
    o->Faces[i].Center = CVector{(float)i, 2.0f, 3.0f};
    o->Faces[i].mp0 = CVector2{{0.25f}, {0.5f}};
    o->Faces[i].mp2 = CVector2{{(float)i}, {0.75f}};
  }
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 7 + i;
  AddAdded(o);
  std::vector<CFace> faces(o->Faces, o->Faces + o->nFaces);
  std::vector<int> tags;
  for (int i = 0; i < o->nVertices; ++i) tags.push_back(o->Vertices[i].tag);
  Tags(&Scene, RayIdentity());
  for (int i = 0; i < o->nFaces; ++i) {
    EXPECT_EQ(memcmp(&o->Faces[i].Center, &faces[i].Center, sizeof(CVector)), 0) << i;
    EXPECT_EQ(memcmp(&o->Faces[i].mp0, &faces[i].mp0, 3 * sizeof(CVector2)), 0) << i;
    EXPECT_EQ(o->Faces[i].tag, 0);
  }
  for (int i = 0; i < o->nVertices; ++i) EXPECT_EQ(o->Vertices[i].tag, tags[i]);
  std::vector<CVertex> once(o->Vertices, o->Vertices + o->nVertices);
  Tags(&Scene, RayIdentity());
  EXPECT_EQ(memcmp(once.data(), o->Vertices, once.size() * sizeof(CVertex)), 0);
}

// The edge vectors of a face are on its inner side's opposite: a point of the
// plane inside the triangle passes, one outside any edge fails.
TEST_F(PrepareTest, SidesTellInsideFromOutside) {
  AddWorld(RayBox({0, 0, 0}, 1.0f, {0, 45, 0}));
  Tags(&Scene, RayIdentity());
  const CObject3D* o = Scene.World[0];
  const CVector* s = FrameSides().Of(o);
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const CVector& a = o->Vertices[f.v0].Calc;
    const CVector& b = o->Vertices[f.v1].Calc;
    const CVector& c = o->Vertices[f.v2].Calc;
    EXPECT_TRUE(InsideSides((a + b + c) * (1.0f / 3), a, b, c, s + 3 * i)) << i;
    EXPECT_FALSE(InsideSides(a + (a - (b + c) * 0.5f), a, b, c, s + 3 * i)) << i;
  }
}

// Bone values are palette index x 4; weights 0.92 and 0.08, then the object's
// rotation. Two equal values place the vertex by that one matrix.
TEST_F(PrepareTest, SkinBlendsTwoBones) {
  KeyedTree kt({-1, 0});
  CObject3D* o = RayBox({9, 9, 9}, 1.0f, {0, 0, 90});
  const int k = AddWorld(o);
  Scene.WorldTrees[k] = &kt.tree;
  kt.tree.MatrixPalette();
  ASSERT_GE(kt.tree.MatrixCount, 2);
  // Bone 1 moves by (0, 10, 0); the root stays.
  kt.bones[1]->Translate.Init(0, 10, 0);
  for (int i = 0; i < o->nVertices; ++i) {
    SetBoneIndex(o->Vertices[i], 0, 0);
    SetBoneIndex(o->Vertices[i], 1, (unsigned short)(i % 2 ? 4 : 0));
  }
  Tags(&Scene, RayIdentity());
  EXPECT_EQ(o->BoneFlag, 1);
  const CMatrix* P = kt.tree.Matrices;
  CMatrix R;
  R.Id();
  R.RotationDegre(0, 0, 90);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector p = o->Vertices[i].Stok;
    const CVector second = i % 2 ? p * P[1] : p * P[0];
    const CVector want = (0.92f * (p * P[0]) + 0.08f * second) * R;
    ExpectNearVector(o->Vertices[i].Calc, want);
  }
  // The palette's translation differs between the two matrices, so the odd
  // vertices really moved by 0.08 of it.
  const CVector d = CVector{P[1].m[12] - P[0].m[12], P[1].m[13] - P[0].m[13], P[1].m[14] - P[0].m[14]};
  ASSERT_GT(d.Norme(), 1.0f);
  ExpectNearVector(o->Vertices[1].Calc - (o->Vertices[1].Stok * P[0]) * R, (0.08f * d) * R);
  ExpectNearVector(o->Vertices[0].Calc, (o->Vertices[0].Stok * P[0]) * R);
}

// A vegetal whose count is negative is not touched; one of count 1 has both its
// meshes placed, measured and built in the local side table.
TEST_F(PrepareTest, VegetalsByCount) {
  CVegetalParams params{};
  CVegetal g;
  CObject3D trunk, leaves;
  trunk.Cube(1, 1, 1);
  leaves.Cube(2, 2, 2);
  g.params = &params;
  g.objects[0] = &trunk;
  g.objects[1] = &leaves;
  Scene.Vegetals[0].Near = &g;
  Scene.nbVegetals = 1;
  params.levels = -1;
  Tags(&Scene, RayIdentity());
  EXPECT_EQ(trunk.Radius, -1.0f);
  EXPECT_EQ(FrameSides().Of(&trunk), nullptr);
  params.levels = 1;
  Tags(&Scene, RayIdentity());
  for (CObject3D* o : {&trunk, &leaves}) {
    EXPECT_GT(o->Radius, 0.0f);
    EXPECT_EQ(o->BoxSkip, 1);
    EXPECT_NE(FrameSides().Of(o), nullptr);
  }
  Scene.nbVegetals = 0;
  g.objects[0] = g.objects[1] = nullptr;
  g.params = nullptr;
  trunk.Free();
  leaves.Free();
}

// The animation frame hides the added objects the export marks hidden and invisible world objects,
// and keeps their earlier box trees; the shown ones get new trees.
TEST_F(PrepareTest, AnimationFrameKeepsHiddenTrees) {
  AddWorld(RayBox({0, 0, 0}));
  AddWorld(RayBox({3, 0, 0}));
  AddAdded(RayBox({6, 0, 0}));
  Tags(&Scene, RayIdentity());
  CPOB* hiddenWorld = Scene.World[1]->Physic.pob;
  CPOB* hiddenAdded = Scene.Added[0]->Physic.pob;
  Scene.WorldVisible[0] = 1;
  Scene.WorldVisible[1] = 0;
  Scene.AddedVisible[0] = 0;  // as the video export marks an object named "TAG"
  Scene.Added[0]->Coo = CVector{7, 0, 0};
  TagsAnim(&Scene, RayIdentity());
  EXPECT_EQ(Scene.World[0]->RayFlag, 1);
  EXPECT_EQ(Scene.World[1]->RayFlag, 0);
  EXPECT_EQ(Scene.Added[0]->RayFlag, 0);
  EXPECT_EQ(Scene.World[1]->Physic.pob, hiddenWorld);
  EXPECT_EQ(Scene.Added[0]->Physic.pob, hiddenAdded);
  Scene.AddedVisible[0] = 1;
  TagsAnim(&Scene, RayIdentity());
  EXPECT_EQ(Scene.Added[0]->RayFlag, 1);
  // Placed again all the same.
  ExpectNearVector(Scene.Added[0]->Vertices[0].Calc, Scene.Added[0]->Vertices[0].Stok + CVector{7, 0, 0});
}

// Morph posing blends two keys, normalises the normal and places by M, in the
// caller's storage; the mesh keeps its world coordinates.
TEST_F(PrepareTest, MorphPoseGoesToCallerStorage) {
  CObject3D* o = RayBox({0, 0, 0});
  const int k = AddWorld(o);
  Tags(&Scene, RayIdentity());
  o->nKeys = 2;
  for (int key = 0; key < 2; ++key) {
    o->Keys[key] = new CShortVertex[o->nVertices];
    for (int i = 0; i < o->nVertices; ++i) {
      o->Keys[key][i].Stok = o->Vertices[i].Stok + CVector{key * 4.0f, 0, 0};
      o->Keys[key][i].Norm = key ? CVector{0, 1, 0} : CVector{1, 0, 0};
    }
  }
  std::vector<CVertex> before(o->Vertices, o->Vertices + o->nVertices);
  CMatrix M;
  M.Id();
  M.RotationDegre(0, 90, 0);
  M.Translation(CVector{0, 5, 0});
  PosedMesh posed;
  ASSERT_TRUE(SetMorphObject(&Scene, k, 0, 1, 0.25f, M, &posed));
  const float h = 1.0f / sqrtf(0.75f * 0.75f + 0.25f * 0.25f);
  for (int i = 0; i < o->nVertices; ++i) {
    ExpectNearVector(posed.pos[i], (o->Vertices[i].Stok + CVector{1, 0, 0}) * M);
    CMatrix R = M;
    R.m[12] = R.m[13] = R.m[14] = 0;
    ExpectNearVector(posed.norm[i], CVector{0.75f * h, 0.25f * h, 0} * R);
  }
  EXPECT_EQ((int)posed.face.size(), o->nFaces);
  EXPECT_EQ(memcmp(before.data(), o->Vertices, before.size() * sizeof(CVertex)), 0);
  EXPECT_FALSE(SetMorphObject(&Scene, k, 0, 2, 0.5f, M, &posed));
  EXPECT_FALSE(SetMorphObject(&Scene, 5, 0, 1, 0.5f, M, &posed));
}

// The bone palette of a pose between keys leaves the tree's own pose as it was.
TEST_F(PrepareTest, BonePaletteKeepsTheTreePose) {
  KeyedTree kt({-1, 0});
  const int k = AddWorld(RayBox({0, 0, 0}));
  Scene.WorldTrees[k] = &kt.tree;
  kt.bones[1]->KeyTranslate[3].Init(0, 8, 0);
  kt.tree.MatrixPalette();
  const std::vector<CMatrix> rest(kt.tree.Matrices, kt.tree.Matrices + kt.tree.MatrixCount);
  std::vector<CMatrix> pal;
  ASSERT_TRUE(BonePalette(&Scene, k, 0, 3, 0.5f, &pal));
  ASSERT_EQ(pal.size(), rest.size());
  EXPECT_NE(memcmp(pal.data(), rest.data(), rest.size() * sizeof(CMatrix)), 0);
  EXPECT_EQ(memcmp(kt.tree.Matrices, rest.data(), rest.size() * sizeof(CMatrix)), 0);
  PosedMesh posed;
  EXPECT_TRUE(SetBonesObject(&Scene, k, pal, RayIdentity(), &posed));
  EXPECT_FALSE(SetBonesObject(&Scene, k + 1, pal, RayIdentity(), &posed));
  EXPECT_FALSE(BonePalette(&Scene, k + 1, 0, 3, 0.5f, &pal));
}

}  // namespace
