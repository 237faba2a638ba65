// The probe model: the six face box tests at their allowances and centres, the
// segment test on working positions, the side of a plane, the texture filter
// and the result record.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <thread>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"
#include "script/registryvars.h"
#include "scriptapi/physics/collision/model.h"
#include "scriptapi/script_collision.h"

namespace {

// One face of radius 1 about the origin in the y = 0 plane; its world and
// working positions are the local ones moved along x by world and working.
struct Triangle {
  CObject3D o;
  explicit Triangle(float world = 0, float working = 0) {
    Build(o, {{1, 0, 0}, {-0.5f, 0, 0.866f}, {-0.5f, 0, -0.866f}}, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) {
      o.Vertices[i].Calc = o.Vertices[i].Stok + CVector{world, 0, 0};
      o.Vertices[i].Stok0 = o.Vertices[i].Stok + CVector{working, 0, 0};
    }
    o.Faces[0].Center = {0, 0, 0};
    o.Faces[0].coef = 1;
  }
  ~Triangle() { o.Free(); }
  Triangle(const Triangle&) = delete;
  Triangle& operator=(const Triangle&) = delete;
};

using BoxTest = std::function<bool(const CObject3D*, int, const CVector&)>;
struct BoxCase {
  const char* name;
  BoxTest test;
  float allowance;  // radius 1 plus the margin each test adds
  bool readsY;
  float centreX;    // x of the centre it reads when world is 10 and working 20
};

class Model : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMargin = RAYON_MINIMAL_COLLIDE;
    savedUp = INTERSECT_UP;
    savedDown = INTERSECT_DOWN;
    RAYON_MINIMAL_COLLIDE = 3;
    INTERSECT_UP = 1;
    INTERSECT_DOWN = 100;
  }
  void TearDown() override {
    RAYON_MINIMAL_COLLIDE = savedMargin;
    INTERSECT_UP = savedUp;
    INTERSECT_DOWN = savedDown;
  }
  float savedMargin = 0, savedUp = 0, savedDown = 0;

  static std::vector<BoxCase> Cases() {
    return {
        {"BCloseFace", [](const CObject3D* o, int f, const CVector& p) { return BCloseFace(o, f, p, 0.5f); }, 1.5f,
         true, 0},
        {"BCloseFaceGround",
         [](const CObject3D* o, int f, const CVector& p) { return BCloseFaceGround(o, f, p, 0.5f); }, 1.5f, false,
         10},
        {"BCloseFace0", [](const CObject3D* o, int f, const CVector& p) { return BCloseFace0(o, f, p, 0.5f); }, 1.5f,
         true, 20},
        {"CloseFace", [](const CObject3D* o, int f, const CVector& p) { return CloseFace(o, f, p); }, 4, true, 0},
        {"CloseFace0", [](const CObject3D* o, int f, const CVector& p) { return CloseFace0(o, f, p); }, 4, true, 20},
        {"CloseFace0123", [](const CObject3D* o, int f, const CVector& p) { return CloseFace0123(o, f, p); }, 1, false,
         20},
    };
  }
};

TEST_F(Model, EachBoxTestPassesAtItsAllowanceAndFailsJustBeyondOnTheAxesItReads) {
  Triangle t;
  const float nan = NAN;
  for (const BoxCase& c : Cases()) {
    for (int axis = 0; axis < 3; ++axis) {
      const bool read = axis != 1 || c.readsY;
      auto at = [&](float value) {
        CVector p = {0, 0, 0};
        (&p.x)[axis] = value;
        return c.test(&t.o, 0, p);
      };
      SCOPED_TRACE(std::string(c.name) + " axis " + std::to_string(axis));
      if (read) {
        EXPECT_TRUE(at(c.allowance));
        EXPECT_TRUE(at(-c.allowance));
        EXPECT_FALSE(at(c.allowance + 1e-4f));
        EXPECT_FALSE(at(-c.allowance - 1e-4f));
        EXPECT_FALSE(at(nan));
      } else {
        EXPECT_TRUE(at(1000));
      }
    }
  }
}

TEST_F(Model, EachBoxTestReadsItsOwnCentre) {
  Triangle t(10, 20);  // stored centre at 0, world centre at 10, working centre at 20
  for (const BoxCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (float x : {0.0f, 10.0f, 20.0f}) EXPECT_EQ(c.test(&t.o, 0, {x, 0, 0}), x == c.centreX) << x;
  }
}

TEST_F(Model, TheLastBoxTestTakesTheSumTimesSixThrees) {
  // Working corners summing to x = 3: the centre is 0.999999, not 1, so a point
  // 5e-7 left of the origin lies within the radius of it.
  Triangle t(0, 1);
  EXPECT_TRUE(CloseFace0123(&t.o, 0, {-5e-7f, 0, 0}));
  EXPECT_FALSE(CloseFace0123(&t.o, 0, {-3e-6f, 0, 0}));
  EXPECT_TRUE(CloseFace0(&t.o, 0, {-3e-6f, 0, 0}));
}

TEST_F(Model, AFaceThatCannotBeReadFailsEveryTest) {
  Triangle t;
  const CVector origin = {0, 0, 0};
  const CVector a = {0, -1, 0}, b = {0, 1, 0}, n = {0, 1, 0};
  for (const BoxCase& c : Cases()) {
    EXPECT_FALSE(c.test(&t.o, -1, origin)) << c.name;
    EXPECT_FALSE(c.test(&t.o, 1, origin)) << c.name;
    EXPECT_FALSE(c.test(nullptr, 0, origin)) << c.name;
  }
  t.o.Faces[0].v2 = 3;  // a corner past the vertex array
  for (const BoxCase& c : Cases()) EXPECT_FALSE(c.test(&t.o, 0, origin)) << c.name;
  EXPECT_FALSE(IntersectFaceMatrix(&t.o, a, b, &t.o.Faces[0], n));
  t.o.Faces[0].v2 = -1;
  EXPECT_FALSE(IntersectFaceMatrix(&t.o, a, b, &t.o.Faces[0], n));
}

TEST_F(Model, TheSegmentTestOnWorkingPositions) {
  struct Case {
    const char* name;
    CVector a, b;
    bool hit;
    float ratio;
    CVector point;
  };
  CVector probeA, probeB;
  ProbeSegment({0, 0, 0}, {0, 5, 0}, &probeA, &probeB);  // origin on the face, direction not unit
  EXPECT_FLOAT_EQ(probeA.y, -1);
  EXPECT_FLOAT_EQ(probeB.y, 100);
  const Case cases[] = {
      {"origin on the face", probeA, probeB, true, 1.0f / 101.0f, {0, 0, 0}},
      {"ends on the face", {0.2f, -100, 0.1f}, {0.2f, 0, 0.1f}, true, 1, {0.2f, 0, 0.1f}},
      {"ends just before it", {0, -100, 0}, {0, -0.001f, 0}, false, 0, {}},
      {"from the other side", {0, 1, 0}, {0, -1, 0}, true, 0.5f, {0, 0, 0}},
      {"slanted", {-0.5f, 2, 0}, {0.5f, -2, 0}, true, 0.5f, {0, 0, 0}},
      {"edge-on, in the face's plane", {-2, 0, 0}, {2, 0, 0}, false, 0, {}},
      {"beside the face", {2, -1, 0}, {2, 1, 0}, false, 0, {}},
      {"zero length", {0, 0, 0}, {0, 0, 0}, false, 0, {}},
  };
  const CVector n = {7, 8, 9};
  for (const Case& c : cases) {
    Triangle t(10, 0);  // world positions elsewhere: only the working ones count
    t.o.KeyRatio = 123;
    t.o.HitRatio = -1;
    SCOPED_TRACE(c.name);
    ASSERT_EQ(IntersectFaceMatrix(&t.o, c.a, c.b, &t.o.Faces[0], n), c.hit);
    EXPECT_EQ(t.o.KeyRatio, 123);  // no distance kept
    if (!c.hit) {
      EXPECT_EQ(t.o.HitRatio, -1);
      continue;
    }
    EXPECT_NEAR(t.o.HitRatio, c.ratio, 1e-7);
    EXPECT_NEAR(t.o.HitPoint.x, c.point.x, 1e-5);
    EXPECT_NEAR(t.o.HitPoint.y, c.point.y, 1e-5);
    EXPECT_NEAR(t.o.HitPoint.z, c.point.z, 1e-5);
    EXPECT_EQ(t.o.HitNormal.x, 7);
    EXPECT_EQ(t.o.HitNormal.z, 9);
  }
}

TEST_F(Model, PlanieTellsTheSideTheNormalPointsTo) {
  const CVector b = {1, 1, 1}, n = {0, 2, 0};
  EXPECT_TRUE(planie({5, 1.5f, -3}, b, n));
  EXPECT_FALSE(planie({5, 1, -3}, b, n));  // on the plane
  EXPECT_FALSE(planie({0, 0.5f, 0}, b, n));
  EXPECT_FALSE(planie({0, NAN, 0}, b, n));
}

TEST_F(Model, TheTextureFilterReadsTheFlagOfANumberInTheTable) {
  int saved[3] = {Scene.TextureCollisionTest[0], Scene.TextureCollisionTest[5], Scene.TextureCollisionTest[8191]};
  Scene.TextureCollisionTest[0] = 1;
  Scene.TextureCollisionTest[5] = 0;
  Scene.TextureCollisionTest[8191] = 0;
  const struct {
    int nt;
    bool tested;
  } cases[] = {{0, true}, {5, false}, {8191, false}, {8192, true}, {32767, true}, {-1, true}, {-32768, true}};
  for (const auto& c : cases) EXPECT_EQ(TextureTested(&Scene, c.nt), c.tested) << c.nt;
  EXPECT_TRUE(TextureTested(nullptr, 5));
  Scene.TextureCollisionTest[0] = saved[0];
  Scene.TextureCollisionTest[5] = saved[1];
  Scene.TextureCollisionTest[8191] = saved[2];
}

TEST_F(Model, AHitFillsTheRecordAndEachThreadKeepsItsOwn) {
  Triangle t;
  t.o.HitPoint = {1, 2, 3};
  t.o.HitNormal = {0, 1, 0};
  t.o.HitRatio = 0.25f;
  script_vresultI = {4, 5, 6};
  ScriptRecordHit(t.o, 7, -1, 9);
  EXPECT_EQ(script_vpointI.y, 2);
  EXPECT_EQ(script_vnormalI.y, 1);
  EXPECT_EQ(script_vfaceI, 7);
  EXPECT_EQ(script_vworldI, -1);
  EXPECT_EQ(script_vaddedI, 9);
  EXPECT_EQ(script_vtI, 0.25f);
  EXPECT_EQ(script_vresultI.x, 0);
  EXPECT_EQ(script_vresultI.z, 0);
  int otherFace = 0;
  float otherY = 0;
  std::thread([&] {
    otherFace = script_vfaceI;  // a new thread starts from the record's first values
    otherY = script_vpointI.y;
    t.o.HitPoint = {0, 50, 0};
    ScriptRecordHit(t.o, 3, 2, -1);
  }).join();
  EXPECT_EQ(otherFace, -1);
  EXPECT_EQ(otherY, 0);
  EXPECT_EQ(script_vfaceI, 7);
  EXPECT_EQ(script_vpointI.y, 2);
  script_vpointI = script_vnormalI = script_vresultI = {0, 0, 0};
  script_vfaceI = script_vworldI = script_vaddedI = -1;
  script_vtI = 0;
}

TEST_F(Model, WakingRestoresASleepingObjectOnce) {
  Triangle t;
  ScriptWakeObject(nullptr);
  ScriptWakeObject(&t.o);  // awake already: nothing changes
  ASSERT_EQ(t.o.nFaces, 1);
  t.o.sleep();
  ASSERT_EQ(t.o.Asleep, 1);
  ScriptWakeObject(&t.o);
  EXPECT_EQ(t.o.Asleep, 0);
  ASSERT_EQ(t.o.nFaces, 1);
  ASSERT_EQ(t.o.nVertices, 3);
  EXPECT_EQ(t.o.Faces[0].v2, 2);
  EXPECT_EQ(t.o.Vertices[1].Stok.z, 0.866f);
  ScriptWakeObject(&t.o);
  EXPECT_EQ(t.o.nVertices, 3);
}

}  // namespace
