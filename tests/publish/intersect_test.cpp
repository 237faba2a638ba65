// Ray-scene intersection: the nearest hit over world, added and vegetation
// meshes with the pre-tests and the facing rule, worker slots kept apart, the
// referenced mesh, leaves alpha, clone shadows and indices from scene files.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "keyed_trees.h"
#include "mesh/object/object3d.h"
#include "publish/raytrace/intersect.h"
#include "publish/raytrace/prepare.h"
#include "scene/qel.h"
#include "ray_fixture.h"
#include "scene_tables.h"
#include "world/vegetal.h"

namespace {

// Off the faces' diagonals.
const CVector kEye{-0.3f, -0.2f, 0};
const CVector kFar{-0.3f, -0.2f, 100};

class IntersectTest : public RaySceneTest {
 protected:
  static void Prepare() { Tags(&Scene, RayIdentity()); }
};

TEST_F(IntersectTest, NearestFaceOfABoxAhead) {
  AddWorld(RayBox({0, 0, 5}));
  Scene.World[0]->Status = 1;  // plain: outward faces, tested like a boned mesh
  AddAdded(RayBox({0, 0, 5}));
  Prepare();
  RayCast ray(3);
  RayHit hit;
  ASSERT_TRUE(ray.Nearest(&Scene, kEye, kFar, &hit, 0));
  // Outward faces: the added box shows its near face at z 4.5.
  EXPECT_EQ(hit.kind, 1);
  EXPECT_EQ(hit.object, 0);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-5f);
  EXPECT_NEAR(hit.t, 0.045f, 1e-6f);
  const RaySlot s = GetRaySlot(Scene.Added[0], 3);
  EXPECT_EQ(s.face, hit.face);
  EXPECT_NEAR(s.t, 0.045f, 1e-6f);
  EXPECT_NEAR(s.normal.z, -1.0f, 1e-5f);
  // A plain world object is tested on its faces turned away: its far face.
  EXPECT_NEAR(GetRaySlot(Scene.World[0], 3).point.z, 5.5f, 1e-5f);
  // Worker 4's slot is untouched by worker 3.
  RaySlot empty{};
  SetRaySlot(Scene.Added[0], 4, empty);
  ASSERT_TRUE(ray.Nearest(&Scene, kEye, kFar, &hit, 0));
  EXPECT_EQ(memcmp(Scene.Added[0]->RayTable + 32, &empty, sizeof empty), 0);
}

// Faces seen from behind are not hit: a closed box is invisible from inside;
// beyond the segment's 100 units nothing is hit.
TEST_F(IntersectTest, FacingAndReach) {
  AddAdded(RayBox({0, 0, 0}, 4.0f));
  AddAdded(RayBox({0, 0, 150}));
  Prepare();
  Scene.Added[0]->BoxSkip = 1;  // past the box pre-test, to reach the facing rule
  RayCast ray(0);
  RayHit hit;
  EXPECT_FALSE(ray.Nearest(&Scene, kEye, kFar, &hit, 0));
  EXPECT_EQ(hit.face, -1);
}

// Both ends inside the root box: no box face is crossed, so the object is not hit.
TEST_F(IntersectTest, SegmentInsideTheRootBoxMisses) {
  AddAdded(RayTriangle(1.0f));
  AddAdded(RayBox({0, 0, 0}, 10.0f));
  Prepare();
  Scene.Added[0]->BoxSkip = 0;
  RayCast ray(0);
  RayHit hit;
  // The triangle's own root box is flat; a segment through it reaches it.
  EXPECT_TRUE(ray.Nearest(&Scene, kEye, CVector{0, 0, 2}, &hit, 0));
  // The closed box seen from inside never counts; its box rejects inner segments.
  Scene.Added[0]->Coo = CVector{0, 0, 1000};
  Prepare();
  EXPECT_FALSE(ray.Nearest(&Scene, CVector{0, 0, -1}, CVector{0, 0, 1}, &hit, 0));
}

// Ray flag 0 hides from camera rays only: level 1 sees it, and it shadows.
TEST_F(IntersectTest, RayFlagHidesFromCameraRaysOnly) {
  AddAdded(RayBox({0, 0, 5}));
  Prepare();
  Scene.Added[0]->RayFlag = 0;
  RayCast ray(1);
  RayHit hit;
  EXPECT_FALSE(ray.Nearest(&Scene, kEye, kFar, &hit, 0));
  EXPECT_TRUE(ray.Nearest(&Scene, kEye, kFar, &hit, 1));
  EXPECT_TRUE(ray.Blocked(&Scene, kEye, kFar, 0, 0, -1));
  // The shaded surface's own object does not shadow it.
  EXPECT_FALSE(ray.Blocked(&Scene, kEye, kFar, 1, 0, -1));
}

// Equal parameters go to the first tested: world, then added, then vegetation.
TEST_F(IntersectTest, TiesGoToTheFirstTested) {
  AddWorld(RayTriangle(5.0f));
  AddWorld(RayTriangle(5.0f));
  AddAdded(RayTriangle(5.0f));
  Prepare();
  RayCast ray(0);
  RayHit hit;
  ASSERT_TRUE(ray.Nearest(&Scene, kEye, kFar, &hit, 0));
  EXPECT_EQ(hit.kind, 0);
  EXPECT_EQ(hit.object, 0);
  Scene.World[0]->RayFlag = Scene.World[1]->RayFlag = 0;
  ASSERT_TRUE(ray.Nearest(&Scene, kEye, kFar, &hit, 0));
  EXPECT_EQ(hit.kind, 1);
}

// The referencing object shows the added mesh at its own place; the mesh keeps
// its placement. Indices outside the table, or the object itself, show nothing.
// A ray along the edge two faces share finds one of them: the diagonal of a
// quad, directly and as the mesh another object shows.
TEST_F(IntersectTest, RayAlongASharedEdgeHits) {
  CObject3D* quad = new CObject3D;
  quad->Init(4, 2);
  const float c[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int i = 0; i < 4; ++i) quad->Vertices[i].Stok.Init(c[i][0], c[i][1], 6);
  quad->Faces[0].Init(0, 2, 1);
  quad->Faces[1].Init(0, 3, 2);
  quad->SetFaces();
  quad->CalculateFaceNormals();
  AddAdded(quad);
  CObject3D* user = RayBox({50, 50, 50});
  user->Coo = CVector{10, 0, 0};
  user->RayReference = 0;
  AddAdded(user);
  Prepare();
  RayCast ray(1);
  RayHit hit;
  struct Case {
    float x, y;
    int object;
  };
  for (const Case k : {Case{0.25f, 0.25f, 0}, Case{-0.5f, -0.5f, 0}, Case{10.25f, 0.25f, 1}, Case{9.5f, -0.5f, 1}}) {
    ASSERT_TRUE(ray.Nearest(&Scene, CVector{k.x, k.y, 0}, CVector{k.x, k.y, 100}, &hit, 0)) << k.x << "," << k.y;
    EXPECT_EQ(hit.object, k.object);
    EXPECT_NEAR(hit.point.z, 6.0f, 1e-5f);
  }
}

TEST_F(IntersectTest, ReferencedMesh) {
  AddAdded(RayBox({30, 0, 0}));
  CObject3D* r = RayBox({50, 50, 50});
  r->Coo = CVector{0, 0, 8};
  r->Rot = CVector{0, 45, 0};
  AddAdded(r);
  Prepare();
  const std::vector<CVertex> before(Scene.Added[0]->Vertices, Scene.Added[0]->Vertices + 8);
  RayCast ray(2);
  RayHit hit;
  for (int ref : {0, 1, 2, -5, 99}) {
    r->RayReference = ref;
    const bool shown = ray.Nearest(&Scene, kEye, kFar, &hit, 0);
    if (ref == 0) {
      ASSERT_TRUE(shown);
      EXPECT_EQ(hit.object, 1);
      // A unit cube turned 45 degrees: its edge at 8 - sqrt(0.5), x 0.3 off it.
      EXPECT_NEAR(hit.point.z, 8.0f - sqrtf(0.5f) + 0.3f, 1e-4f);
      EXPECT_NEAR(GetRaySlot(r, 2).point.z, hit.point.z, 1e-6f);
    } else if (ref < 0) {
      EXPECT_TRUE(shown) << ref;  // its own mesh
      EXPECT_EQ(hit.object, 1);
    } else {
      EXPECT_FALSE(shown) << ref;
    }
  }
  EXPECT_EQ(memcmp(before.data(), Scene.Added[0]->Vertices, before.size() * sizeof(CVertex)), 0);
}

class LeavesTest : public IntersectTest {
 protected:
  CVegetalParams params{};
  CVegetal g;
  CObject3D* trunk = nullptr;
  CObject3D* leaves = nullptr;
  void SetUp() override {
    IntersectTest::SetUp();
    trunk = RayTriangle(3.0f, 0.25f);
    leaves = RayTriangle(4.0f);
    params.levels = 1;
    g.params = &params;
    g.objects[0] = trunk;
    g.objects[1] = leaves;
    g.tex[0] = 0;
    g.tex[1] = 5;
    g.position = CVector{0, 0, 1};
    Scene.Vegetals[0].Near = &g;
    Scene.nbVegetals = 1;
  }
  void TearDown() override {
    g.objects[0] = g.objects[1] = nullptr;
    g.params = nullptr;
    for (CObject3D* o : {trunk, leaves}) {
      o->Free();
      delete o;
    }
    IntersectTest::TearDown();
  }
};

// A texel of alpha 150 does not count and 151 does; the trunk is hit where it
// is; the leaves at the vegetal's position.
TEST_F(LeavesTest, AlphaAboveTheThresholdCounts) {
  RayCast ray(0);
  RayHit hit;
  for (int alpha : {150, 151}) {
    FreeTextureSlots();
    PatternTexture(5, 4, 4, (unsigned char)alpha);
    Prepare();
    const bool found = ray.Nearest(&Scene, CVector{-1, -0.5f, 0}, CVector{-1, -0.5f, 100}, &hit, 0);
    EXPECT_EQ(found, alpha > 150) << alpha;
    if (found) {
      EXPECT_EQ(hit.part, 1);
      EXPECT_EQ(hit.object, 0);
      EXPECT_NEAR(hit.point.z, 5.0f, 1e-5f);
    }
    EXPECT_EQ(ray.Blocked(&Scene, CVector{-1, -0.5f, 0}, CVector{-1, -0.5f, 100}, 0, 3, -1), alpha > 150);
  }
  ASSERT_TRUE(ray.Nearest(&Scene, CVector{-0.1f, -0.1f, 0}, CVector{-0.1f, -0.1f, 100}, &hit, 0));
  EXPECT_EQ(hit.part, 0);
  EXPECT_NEAR(hit.point.z, 4.0f, 1e-5f);
  // A texture number outside the slots, or a count beyond the meshes, shows no leaves.
  g.tex[1] = SCENE_SLOTS;
  EXPECT_FALSE(ray.Nearest(&Scene, CVector{-1, -0.5f, 0}, CVector{-1, -0.5f, 100}, &hit, 0));
  g.tex[1] = 5;
  params.levels = VEGETAL_LEVELS;
  EXPECT_FALSE(ray.Nearest(&Scene, CVector{-0.1f, -0.1f, 0}, CVector{-0.1f, -0.1f, 100}, &hit, 0));
}

// A face in a plane through the origin has no barycentric weights: alpha 0.
TEST_F(LeavesTest, FaceThroughTheOriginNeverCounts) {
  PatternTexture(5, 4, 4, 255);
  g.position = CVector{0, 0, -4};  // the leaves now lie in z = 0
  Prepare();
  RayCast ray(0);
  EXPECT_EQ(ray.TexelAlpha(&Scene, leaves, 0, 5, CVector{-1, -0.5f, 0}, g.position), 0);
  g.position = CVector{0, 0, 0};
  EXPECT_EQ(ray.TexelAlpha(&Scene, leaves, 0, 5, CVector{-1, -0.5f, 4}, g.position), 255);
}

// Clones shadow, never show; entry 1024 casts no shadow; a clone of the shaded
// object ignores it; bad kinds and sources are skipped.
TEST_F(IntersectTest, CloneShadows) {
  AddAdded(RayBox({0, 40, 0}));
  Prepare();
  RayCast ray(0);
  RayHit hit;
  struct Case {
    int entry, kind, source;
    bool blocks;
  };
  const Case cases[] = {{0, 2, 0, true},      {1023, 2, 0, true}, {1024, 2, 0, false},
                        {5, 3, 0, false},     {5, 2, 1, false},   {5, 2, 8191, false}};
  for (const Case& c : cases) {
    for (int i = 0; i < SCENE_CLONES; ++i) Scene.Clones[i].Source = -1;
    Clone& k = Scene.Clones[c.entry];
    k.Source = (short)c.source;
    k.CloneKind = (unsigned char)c.kind;
    k.Position = CVector{0, 0, 5};
    k.Rotation = CVector{0, 30, 0};
    EXPECT_EQ(ray.Blocked(&Scene, kEye, kFar, 0, 0, 0), c.blocks) << c.entry << " " << c.kind;
    EXPECT_FALSE(ray.Nearest(&Scene, kEye, kFar, &hit, 1));
  }
  Scene.Clones[0].Source = 0, Scene.Clones[0].CloneKind = 2, Scene.Clones[0].Position = CVector{0, 0, 5};
  EXPECT_FALSE(ray.Blocked(&Scene, kEye, kFar, 1, 0, -1));
}

// A morph clone is posed between its keys (edge 1, then 3) in the worker's storage.
TEST_F(IntersectTest, MorphCloneShadowsWhereItsKeysPutIt) {
  CObject3D* o = RayBox({0, 40, 0});
  o->nKeys = 2;
  for (int key = 0; key < 2; ++key) {
    o->Keys[key] = new CShortVertex[o->nVertices];
    for (int i = 0; i < o->nVertices; ++i) {
      o->Keys[key][i].Stok = o->Vertices[i].Stok * (key ? 3.0f : 1.0f);
      o->Keys[key][i].Norm = o->Vertices[i].Norm;
    }
  }
  AddWorld(o);
  Prepare();
  Clone& c = Scene.Clones[7];
  c.Source = 0, c.CloneKind = 1, c.Key1 = 0, c.Key2 = 1, c.Position = CVector{0, 0, 5};
  RayCast ray(6);
  for (float t : {0.0f, 0.5f}) {
    c.Interpolation = t;
    EXPECT_TRUE(ray.Blocked(&Scene, kEye, kFar, 1, 3, -1));
    EXPECT_EQ(ray.Blocked(&Scene, CVector{0.8f, -0.2f, 0}, CVector{0.8f, -0.2f, 100}, 1, 3, -1), t == 0.5f);
  }
}

TEST(RaySphereTest, LineNotSegment) {
  EXPECT_TRUE(RaySphere(CVector{0, 0, 0}, CVector{0, 0, 1}, CVector{0, 0.9f, 50}, 1.0f));
  EXPECT_FALSE(RaySphere(CVector{0, 0, 0}, CVector{0, 0, 1}, CVector{0, 1.1f, 50}, 1.0f));
  EXPECT_TRUE(RaySphere(CVector{0, 0, 0}, CVector{0, 0, 1}, CVector{0, 0, -50}, 1.0f));
}

}  // namespace

namespace {

// A clone posed by bone keys casts its shadow where the keys put its source,
// posed in the worker's storage; the source keeps its own pose.
TEST_F(IntersectTest, BoneCloneShadowsAtItsPose) {
  KeyedTree kt({-1, 0});
  for (int k = 0; k < NODE_KEYS; ++k) kt.bones[1]->KeyTranslate[k].Init(0, 0, 0);
  kt.bones[1]->KeyTranslate[1].Init(3, 0, 0);
  CObject3D* o = RayBox({0, 40, 0});
  for (int i = 0; i < o->nVertices; ++i) SetBoneIndex(o->Vertices[i], 0, 4), SetBoneIndex(o->Vertices[i], 1, 4);
  o->Radius = 10.0f;
  const int k = AddWorld(o);
  Scene.WorldTrees[k] = &kt.tree;
  Clone& c = Scene.Clones[3];
  c.Source = (short)k, c.CloneKind = 0, c.Key1 = 0, c.Key2 = 1, c.Interpolation = 1.0f;
  c.Position = CVector{0, 0, 5};
  Prepare();
  o->Radius = 10.0f;  // the pre-test sphere covers the pose
  std::vector<CMatrix> pal;
  ASSERT_TRUE(BonePalette(&Scene, k, 0, 1, 1.0f, &pal));
  ASSERT_GE(pal.size(), 2u);
  const CVector shift = CVector{0, 0, 0} * pal[1];
  ASSERT_GT(fabsf(shift.x), 1.0f);
  const std::vector<CVertex> before(o->Vertices, o->Vertices + o->nVertices);
  RayCast ray(9);
  // Where the posed box lies, and where the unposed one would.
  const CVector at = CVector{-0.2f, -0.1f, 0} + CVector{shift.x, shift.y, 0};
  EXPECT_TRUE(ray.Blocked(&Scene, at, at + CVector{0, 0, 100}, 1, 7, -1));
  EXPECT_FALSE(ray.Blocked(&Scene, kEye, kFar, 1, 7, -1));
  // The shaded object's own clones are ignored.
  EXPECT_FALSE(ray.Blocked(&Scene, at, at + CVector{0, 0, 100}, 0, k, -1));
  EXPECT_EQ(memcmp(before.data(), o->Vertices, before.size() * sizeof(CVertex)), 0);
  Scene.WorldTrees[k] = nullptr;
}

}  // namespace
