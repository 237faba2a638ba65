// The scene's visibility tests on the recording device's interface: boxes of world
// objects, cubes of added objects, spheres, the shadow-map view, the clipped size
// of a sphere, the quick sphere test and the shadow cylinder of the sun. Views
// and expected answers were worked out with numpy from the box, sphere and
// cylinder rules.
#include <gtest/gtest.h>
#include <string.h>

#include "foundation/globals.h"
#include "scene_fixture.h"

namespace {

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

struct Box {
  CVector lo, hi;
};

class VisibilityTest : public RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    api->LoadViewMatrix(Identity());  // eye at the origin looking down +z
    api->LoadProjMatrix(UnitPerspective());
    q->Camera = CVector{0, 0, 0};
    q->Target = CVector{0, 0, 1};
    q->ZFar = 100;
    q->ZFarShadows = 40;
    q->Clipping = 1;
    q->exteriorReflectionOcclusion = 1;
  }
  void TearDown() override {
    SC_VR_SCALINGFACTOR = 1;
    q->Clipping = 1;
    q->exteriorReflectionOcclusion = 1;
    q->shadowMapExtent = 0;
    q->shadowMapEye = q->shadowMapDirection = CVector{0, 0, 0};
    RenderedSceneTest::TearDown();
  }
  int AddWorldBox(const Box& b) {
    CObject3D* o = MakeCube("box", 1);
    const float bounds[6] = {b.lo.x, b.hi.x, b.lo.y, b.hi.y, b.lo.z, b.hi.z};
    memcpy(o->Bounds, bounds, sizeof bounds);
    return AddWorld(o);
  }
  // An added object whose cube of half side r is centred on centre, through its
  // position or, with placed, through its matrix (the position then far behind).
  int AddAddedCube(const CVector& centre, float r, bool placed) {
    CObject3D* o = MakeCube("added", 1);
    o->BoxCenter = CVector{0.5f, 0, 0};
    o->BoxRadius = r;
    const CVector position = centre - o->BoxCenter;
    o->Flags = placed ? 512 : 0;
    o->Coo = placed ? CVector{0, 0, -500} : position;
    o->M.Id();
    o->M.Translation(placed ? position : CVector{0, 0, -500});
    return AddAdded(o);
  }
};

// Boxes against the identity view, far 100: every box test of the same box and
// bounds agrees, and only the far-less one keeps a box beyond far.
TEST_F(VisibilityTest, BoxesOnTheView) {
  struct Case {
    const char* name;
    Box box;
    float clipping;
    bool visible, noFar;
  } cases[] = {
      {"wholly behind", {{-1, -1, -11}, {1, 1, -9}}, 1, false, false},
      {"four corners behind, the rest left", {{-20, -1, -1}, {-10, 1, 10}}, 1, true, true},
      {"every corner beyond far", {{-1, -1, 150}, {1, 1, 160}}, 1, false, true},
      {"just left of the screen", {{-16, -1, 9}, {-14, 1, 11}}, 1, false, false},
      {"just left, clipping 2", {{-16, -1, 9}, {-14, 1, 11}}, 2, true, true},
      {"right half of the screen", {{6, -1, 9}, {8, 1, 11}}, 1, true, true},
      {"right half, clipping 0.5", {{6, -1, 9}, {8, 1, 11}}, 0.5f, false, false},
      {"below the screen", {{-1, -16, 9}, {1, -14, 11}}, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q->Clipping = c.clipping;
    const int n = AddWorldBox(c.box);
    EXPECT_EQ(q->Occlusion(c.box.lo, c.box.hi), c.visible);
    EXPECT_EQ(q->OcclusionWO(n, 1), c.visible);
    EXPECT_EQ(q->OcclusionNoZFAR(c.box.lo, c.box.hi), c.noFar);
  }
}

TEST_F(VisibilityTest, OneCornerBehindTheRestLeftIsVisible) {
  // Eye (1.7, 1.8, 1.8) turned 295 degrees about y and -8 about x: corner (1, 1, 0)
  // of the unit box lies at depth -0.0137, the other seven left of x = -1.
  CMatrix v;
  const float m[16] = {0.42261826f, -0.12613367f, -0.89748766f, 0, 0, 0.99026807f, -0.13917310f, 0,
                       0.90630779f, 0.05881709f,  0.41850537f,  0, -2.34980506f, -1.67392606f, 1.02293094f, 1};
  memcpy(v.m, m, sizeof m);
  api->LoadViewMatrix(v);
  q->Camera = CVector{1.7f, 1.8f, 1.8f};
  q->Target = CVector{-5, 1, 1};
  const Box unit = {{0, 0, 0}, {1, 1, 1}};
  EXPECT_TRUE(q->Occlusion(unit.lo, unit.hi));
  EXPECT_TRUE(q->OcclusionWO(AddWorldBox(unit), 1));
  // Cut at z = 0.1 the box lies wholly in front, every corner left of x = -1.
  const Box cut = {{0, 0, 0.1f}, {1, 1, 1}};
  EXPECT_FALSE(q->Occlusion(cut.lo, cut.hi));
}

TEST_F(VisibilityTest, CameraOrTargetInsideTheBoxSeesIt) {
  // The box lies wholly behind the view; only the scene's camera or target in it
  // (strictly) keeps it visible.
  const Box box = {{-1, -1, -11}, {1, 1, -9}};
  const int n = AddWorldBox(box);
  struct Case {
    const char* name;
    CVector camera, target;
    bool visible;
  } cases[] = {
      {"camera inside", {0, 0, -10}, {0, 0, 5}, true},
      {"target inside", {0, 0, 5}, {0.5f, 0.5f, -10.5f}, true},
      {"camera on a face", {0, 0, -9}, {0, 0, 5}, false},
      {"neither", {0, 0, 0}, {0, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q->Camera = c.camera;
    q->Target = c.target;
    EXPECT_EQ(q->Occlusion(box.lo, box.hi), c.visible);
    EXPECT_EQ(q->OcclusionNoZFAR(box.lo, box.hi), c.visible);
    EXPECT_EQ(q->OcclusionWO(n, 1), c.visible);
    EXPECT_EQ(q->OcclusionShd(CVector{0, 0, -10}, 1), c.visible);
  }
}

TEST_F(VisibilityTest, FarScalesWithTheWorldScale) {
  const Box beyond = {{-1, -1, 150}, {1, 1, 160}};
  SC_VR_SCALINGFACTOR = 2;  // far 200
  EXPECT_TRUE(q->Occlusion(beyond.lo, beyond.hi));
  SC_VR_SCALINGFACTOR = 1.5f;  // far 150: the nearest corners are not beyond it
  EXPECT_TRUE(q->Occlusion(beyond.lo, beyond.hi));
  SC_VR_SCALINGFACTOR = 1.4f;
  EXPECT_FALSE(q->Occlusion(beyond.lo, beyond.hi));
}

TEST_F(VisibilityTest, ExteriorReflectionModeHasItsOwnBound) {
  const int n = AddWorldBox({{-16, -1, 9}, {-14, 1, 11}});
  q->exteriorReflectionOcclusion = 2;
  EXPECT_TRUE(q->OcclusionWO(n, 666));
  EXPECT_FALSE(q->OcclusionWO(n, 1));
  EXPECT_FALSE(q->OcclusionWO(n, 0));
  q->Clipping = 2;
  q->exteriorReflectionOcclusion = 1;
  EXPECT_FALSE(q->OcclusionWO(n, 666));
  EXPECT_TRUE(q->OcclusionWO(n, 1));
}

// Added objects: the horizontal bound is the projection's width over height (at
// least 1), the vertical bound 1, whatever the clipping.
TEST_F(VisibilityTest, AddedObjectsUseTheProjectionAspect) {
  struct Case {
    const char* name;
    int w, h;
    CVector centre;
    bool visible;
  } cases[] = {
      {"left of the screen within x = -2 on 2:1", 200, 100, {-15, 0, 10}, true},
      {"the same without a projection size", -1, -1, {-15, 0, 10}, false},
      {"the same on 1:2", 100, 200, {-15, 0, 10}, false},
      {"beyond x = -2 on 2:1", 200, 100, {-25, 0, 10}, false},
      {"below the screen on 2:1", 200, 100, {0, -15, 10}, false},
  };
  q->Clipping = 3;  // not read for added objects
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.w > 0) {
      api->SetProjection(c.w, c.h);
      ASSERT_EQ(api->projSize[0], c.w);
      ASSERT_EQ(api->projSize[1], c.h);
      api->LoadProjMatrix(UnitPerspective());
    } else {
      api->projSize[0] = api->projSize[1] = -1;
    }
    EXPECT_EQ(q->OcclusionADDED(AddAddedCube(c.centre, 1, false), 1), c.visible);
    EXPECT_EQ(q->OcclusionADDED(AddAddedCube(c.centre, 1, true), 1), c.visible);
  }
}

TEST_F(VisibilityTest, ObjectByPointerUsesItsMatrixAndTheClipping) {
  const int n = AddAddedCube(CVector{-15, 0, 10}, 1, true);
  CObject3D* o = q->Added[n];
  o->Flags = 0;  // the matrix is read whatever the placement mode
  EXPECT_FALSE(q->OcclusionM(o, 1));
  q->Clipping = 2;
  EXPECT_TRUE(q->OcclusionM(o, 1));
}

TEST_F(VisibilityTest, UnknownObjectsAreNotVisibleAndNoRendererHidesNothing) {
  const int w = AddWorldBox({{-1, -1, 9}, {1, 1, 11}});
  const int a = AddAddedCube(CVector{0, 0, 10}, 1, false);
  AddWorld(nullptr);
  const int emptyAdded = AddAdded(nullptr);
  for (int n : {-1, q->nbWorld - 1, q->nbWorld, int{SCENE_OBJECTS}}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(q->OcclusionWO(n, 1));
  }
  for (int n : {-1, emptyAdded, q->nbAdded, int{SCENE_OBJECTS}}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(q->OcclusionADDED(n, 1));
  }
  EXPECT_FALSE(q->OcclusionM(nullptr, 1));

  q->Renderer = nullptr;
  const CVector lo{-1, -1, -11}, hi{1, 1, -9}, behind{0, 0, -10};
  EXPECT_TRUE(q->OcclusionWO(w, 1));
  EXPECT_TRUE(q->OcclusionADDED(a, 1));
  EXPECT_TRUE(q->Occlusion(lo, hi));
  EXPECT_TRUE(q->OcclusionFr(behind, 1));
  EXPECT_TRUE(q->OcclusionSimple(behind, 1));
  EXPECT_FLOAT_EQ(q->DistanceFromView(behind, 2), 2);
  q->Renderer = api;
}

// Cubes of half side r around p (with the sphere pre-test where there is one).
TEST_F(VisibilityTest, CubesAndSpheres) {
  api->focal = 1;
  struct Case {
    const char* name;
    CVector p;
    float r, R;
    CVector camera, target;
    bool noFar, fr, spe, speNoFar, shd;
  } cases[] = {
      {"ahead at 50", {0, 0, 50}, 1, 1, {0, 0, 0}, {0, 0, 1}, true, true, true, true, false},
      {"ahead at 20", {0, 0, 20}, 1, 1, {0, 0, 0}, {0, 0, 1}, true, true, true, true, true},
      {"beyond far", {0, 0, 150}, 1, 1, {0, 0, 0}, {0, 0, 1}, true, false, false, true, false},
      {"behind", {0, 0, -5}, 1, 1, {0, 0, 0}, {0, 0, 1}, false, false, false, false, false},
      {"behind, camera within R", {0, 0, -5}, 1, 10, {0, 0, 0}, {0, 0, 1}, false, false, true, true, false},
      {"behind, target inside", {0, 0, -5}, 1, 0.5f, {0, 0, 0}, {0, 0.5f, -5.5f}, true, true, true, true, true},
      {"left of the screen", {-30, 0, 10}, 1, 1, {0, 0, 0}, {0, 0, 1}, false, false, false, false, false},
      {"across the eye plane", {0, 0, 0.5f}, 1, 1, {50, 50, -50}, {50, 50, -49}, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q->Camera = c.camera;
    q->Target = c.target;
    EXPECT_EQ(q->OcclusionNoZFAR(c.p, c.r), c.noFar);
    EXPECT_EQ(q->OcclusionFr(c.p, c.r), c.fr);
    EXPECT_EQ(q->OcclusionSpe(c.p, c.r, c.R), c.spe);
    EXPECT_EQ(q->OcclusionSpeNoZFAR(c.p, c.r, c.R), c.speNoFar);
    EXPECT_EQ(q->OcclusionShd(c.p, c.r), c.shd);
  }
}

TEST_F(VisibilityTest, ShadowCastersWithinTheShadowFar) {
  CMatrix view = Identity();
  view.m[14] = 5;  // depth = z + 5
  EXPECT_TRUE(q->OcclusionShadows(CVector{0, 0, 35}, view));
  EXPECT_FALSE(q->OcclusionShadows(CVector{0, 0, 35.5f}, view));
  EXPECT_TRUE(q->OcclusionShadows(CVector{1000, -1000, -500}, view));  // behind: still kept
  SC_VR_SCALINGFACTOR = 2;
  EXPECT_TRUE(q->OcclusionShadows(CVector{0, 0, 75}, view));
}

TEST_F(VisibilityTest, SpheresInTheShadowMapView) {
  struct Case {
    const char* name;
    CVector eye, direction, p;
    float r;
    bool visible;
  } cases[] = {
      {"straddling the eye plane", {0, 0, -3}, {0, 0, 1}, {0, 0, -0.5f}, 1, true},
      {"wholly behind the view", {0, 0, -3}, {0, 0, 1}, {0, 0, -2}, 1, false},
      {"behind the map's eye plane", {0, 0, 0}, {0, 0, -1}, {0, 0, 5}, 1, false},
      {"touching x = 1.5", {0, 0, -3}, {0, 0, 1}, {4, 0, 2}, 1, true},
      {"right of x = 1.5", {0, 0, -3}, {0, 0, 1}, {4.1f, 0, 2}, 1, false},
      {"below y = -1.5", {0, 0, -3}, {0, 0, 1}, {0, -4.1f, 2}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q->shadowMapEye = c.eye;
    q->shadowMapDirection = c.direction;
    EXPECT_EQ(q->OcclusionShadowMap(c.p, c.r), c.visible);
  }
}

TEST_F(VisibilityTest, SphereSizeOnTheView) {
  struct Case {
    const char* name;
    float focal;
    CVector p;
    float r, size;
  } cases[] = {
      {"fully on screen", 1, {0, 0, 100}, 1, 1},
      {"fully on screen off centre", 1, {1, 1, 10}, 3, 3},
      {"over the upper edges", 1, {1, 1, 2}, 2, 1},
      {"over the lower edges", 1, {-1, -1, 2}, 2, 1},
      {"over both edges: the upper wins", 1, {0.5f, 0.5f, 2}, 4, 1.5f},
      {"off screen", 1, {10, 0, 2}, 1, 0},
      {"focal 768 at depth 100", 768, {0, 0, 100}, 1, 0.130208333f},
      {"straddling the eye plane", 1, {0, 0, -0.5f}, 1, 1},
      {"wholly behind", 1, {0, 0, -2}, 1, 0},
      {"no radius", 1, {0, 0, 10}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api->focal = c.focal;
    EXPECT_NEAR(q->DistanceFromView(c.p, c.r), c.size, 1e-6f);
  }
}

TEST_F(VisibilityTest, QuickSphereTest) {
  struct Case {
    const char* name;
    int w, h;
    float scale;
    CVector p;
    float r;
    bool visible;
  } cases[] = {
      {"across the eye plane", 200, 100, 1, {0, 0, 0.5f}, 1, true},
      {"wholly behind", 200, 100, 1, {0, 0, -2}, 1, false},
      {"left within x = -2 on 2:1", 200, 100, 1, {-15, 0, 10}, 1, true},
      {"the same without a projection size", -1, -1, 1, {-15, 0, 10}, 1, false},
      {"left beyond x = -2", 200, 100, 1, {-25, 0, 10}, 1, false},
      {"below y = -1", 200, 100, 1, {0, -11.5f, 10}, 1, false},
      {"below y = -1, radius doubled by the scale", 200, 100, 2, {0, -11.5f, 10}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api->projSize[0] = c.w;
    api->projSize[1] = c.h;
    SC_VR_SCALINGFACTOR = c.scale;
    EXPECT_EQ(q->OcclusionSimple(c.p, c.r), c.visible);
  }
}

// The view volume from the origin to the far corners (+-10, +-10, 20); the sun
// straight down makes the shadow a vertical cylinder (tangent planes across x
// and z).
TEST_F(VisibilityTest, SunShadowCylinderAgainstTheViewVolume) {
  const CVector pyramid[5] = {{0, 0, 0}, {-10, -10, 20}, {10, -10, 20}, {10, 10, 20}, {-10, 10, 20}};
  memcpy(q->viewPyramid, pyramid, sizeof pyramid);
  const CVector down{0, -1, 0};
  struct Case {
    const char* name;
    CVector centre;
    float r;
    bool visible;
  } cases[] = {
      {"above the view", {0, 50, 10}, 1, true},
      {"far beside it in x", {30, 50, 10}, 1, false},
      {"overlapping the x = 10 side", {11, 50, 10}, 2, true},
      {"touching x = 10: not strictly beyond", {11, 50, 10}, 1, true},
      {"just beside x = 10", {11, 50, 10}, 0.5f, false},
      {"behind the eye in z", {0, 50, -5}, 1, false},
      {"beyond the far corners in z", {0, 50, 25}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(q->BallShadowVisible(down, c.centre, c.r), c.visible);
  }
  // Sunlight along x: the same sphere beside the view in x now casts across it.
  EXPECT_TRUE(q->BallShadowVisible(CVector{-1, 0, 0}, CVector{30, 0, 10}, 1));
}

}  // namespace
