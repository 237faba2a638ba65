// View and shape tests: boxes against the side planes of a hand-built view
// and against the plane facing it, points on the planes, the distance to a
// world object, points in boxes, cylinders and spheres, and cached radii.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>

#include "collision_fixture.h"
#include "foundation/globals.h"  // Required for: Camera
#include "render/api.h"
#include "play_harness.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace collision_test {
namespace {

// The eye at the origin looking down +z, the view rectangle one unit ahead
// from (-1, -1, 1) to (1, 1, 1).
class Shapes : public SceneCase {
 protected:
  void SetUp() override {
    SceneCase::SetUp();
    camera = Camera;
    sceneCamera = Scene.Camera;
    view = Render.view;
    projCopy = Render.projCopy;
    Render.view.Id();
    Render.projCopy.Id();
    Camera = {0, 0, 0};
    Scene.Camera = {0, 0, 0};
  }
  void TearDown() override {
    Camera = camera;
    Scene.Camera = sceneCamera;
    Render.view = view;
    Render.projCopy = projCopy;
    SceneCase::TearDown();
  }
  CVector camera{}, sceneCamera{};
  CMatrix view{}, projCopy{};
};

TEST_F(Shapes, BoxesAgainstTheView) {
  const struct {
    const char* name;
    CVector lo, hi;
    int box, plane;
  } cases[] = {
      {"holding the camera", {-1, -1, -1}, {1, 1, 1}, 1, 1},
      {"straight ahead", {-1, -1, 5}, {1, 1, 6}, 1, 1},
      {"wholly left", {-20, -1, 5}, {-10, 1, 6}, 0, 1},
      {"wholly above", {-1, 10, 5}, {1, 20, 6}, 0, 1},
      {"straddling the left plane", {-20, -1, 5}, {0, 1, 6}, 1, 1},
      {"large, behind the eye", {-100, -100, -50}, {100, 100, -10}, 1, 0},
      {"on the bottom plane", {0, -5, 5}, {0, -5, 5}, 0, 1},
      {"on the camera plane", {-1, -1, 0}, {1, 1, 0}, 1, 0},
      {"corners swapped", {1, 1, 6}, {-1, -1, 5}, 1, 1},
  };
  for (const auto& c : cases) {
    Args box({}, {c.lo, c.hi});
    EXPECT_EQ(script_view_box(box.v), c.box) << c.name;
    EXPECT_EQ(script_view_plane(box.v), c.plane) << c.name;
    Args placed({}, {{3, 4, 5}, c.lo - CVector{3, 4, 5}, c.hi - CVector{3, 4, 5}});
    EXPECT_EQ(script_view_box2(placed.v), c.box) << c.name;
  }
  // The side planes one by one: a point on a plane lies beyond it.
  float* frustum = Render.GetFrustum();
  const struct {
    int side;
    CVector p;
    int beyond;
  } sides[] = {{0, {0, -5, 5}, 1}, {0, {0, -4.9f, 5}, 0}, {1, {5, 0, 5}, 1}, {2, {0, 6, 5}, 1},
               {3, {-5, 0, 5}, 1}, {3, {-4.9f, 0, 5}, 0}, {2, {0, 0, 5}, 0}};
  for (const auto& s : sides) EXPECT_EQ(SidePlane(s.side, s.p, frustum), s.beyond) << s.side << " " << s.p.y;
  delete[] frustum;
}

TEST_F(Shapes, PointsInBoxesCylindersAndSpheres) {
  const float nan = NAN;
  const CVector O = {1, 2, 3};
  const struct {
    CVector p;
    float lx, ly, lz;
    int want;
  } cubes[] = {{{3, 2, 3}, 2, 1, 1, 1},  {{3.001f, 2, 3}, 2, 1, 1, 0}, {{-1, 3, 4}, 2, 1, 1, 1},
               {{1, 3.5f, 3}, 2, 1, 1, 0}, {{1, 2, 3}, 0, 0, 0, 1},    {{nan, 2, 3}, 2, 1, 1, 0}};
  for (const auto& c : cubes) {
    Args a({}, {c.p, O});
    a.Float(2, c.lx).Float(3, c.ly).Float(4, c.lz);
    EXPECT_EQ(script_test_cube(a.v), c.want) << c.p.x << " " << c.p.y;
  }
  const struct {
    int (*fn)(Variable*);
    CVector p;
    float r;
    int want;
  } rounds[] = {{script_test_sphere, {1, 2, 5}, 2, 0},     {script_test_sphere, {1, 2, 4.9f}, 2, 1},
                {script_test_sphere, {1, 2, 3}, 0, 0},     {script_test_cylinder, {1, 1002, 4.9f}, 2, 1},
                {script_test_cylinder, {1, 2, 5}, 2, 0},   {script_test_cylinder, {2.5f, -7, 3}, 2, 1},
                {script_test_sphere, {nan, 2, 3}, 2, 0}};
  for (const auto& r : rounds) {
    Args a({}, {r.p, O});
    a.Float(2, r.r);
    EXPECT_EQ(r.fn(a.v), r.want) << r.p.x << " " << r.p.y << " " << r.p.z;
  }
  // Along the axis only: O - p projected on the axis below R.
  const struct {
    CVector p, axe;
    float r;
    int want;
  } axes[] = {{{1, 0, 3}, {0, 1, 0}, 2.5f, 1}, {{1, 0, 3}, {0, 5, 0}, 2, 0},  {{100, 0, 3}, {0, 1, 0}, 2.5f, 1},
              {{1, 0, 3}, {0, -1, 0}, -1, 1},  {{1, 0, 3}, {0, 0, 0}, 100, 0}, {{1, 0, 3}, {nan, 0, 0}, 100, 0}};
  for (const auto& x : axes) {
    Args a({}, {x.p, O, x.axe});
    a.Float(3, x.r);
    EXPECT_EQ(script_test_cylinder_axe(a.v), x.want) << x.p.x << " " << x.axe.y;
  }
}

TEST_F(Shapes, TheDistanceToAWorldObject) {
  PutWorld(Floors({0, -2}));  // two floors: the first in face order is met
  const struct {
    CVector a, d;
    float want;
  } cases[] = {{{0, 5, 0}, {0, -10, 0}, 5},  {{0, -5, 0}, {0, 10, 0}, 5},  {{0, 0, 0}, {0, -10, 0}, 2},
               {{0, 5, 0}, {0, -3, 0}, -1}, {{5, 5, 0}, {0, -10, 0}, -1}};
  for (const auto& c : cases) {
    Args a({0});
    for (int k = 0; k < 3; ++k) a.v[1 + k].fval = (&c.a.x)[k], a.v[4 + k].fval = (&c.d.x)[k];
    EXPECT_NEAR(script_distance_to_wo(a.v), c.want, 1e-5) << c.a.y << " " << c.d.y;
  }
}

TEST_F(Shapes, RadiiCachedUntilAskedAnew) {
  for (bool world : {true, false}) {
    SetUp();
    CObject3D* o = Floors({0});
    world ? PutWorld(o) : PutAdded(o);
    Args a({0});
    float (*cached)(Variable*) = world ? script_radius_wo : script_radius_added;
    float (*anew)(Variable*) = world ? script_radius_wo_calc : script_radius_added_calc;
    ASSERT_LT(o->Radius, 0.0f);
    EXPECT_NEAR(cached(a.v), 1, 1e-3);  // the corners lie 1 from the origin
    EXPECT_NEAR(o->Radius, 1, 1e-3);
    o->Vertices[0].Stok = {5, 0, 0};
    EXPECT_NEAR(cached(a.v), 1, 1e-3);
    EXPECT_NEAR(anew(a.v), 5, 1e-3);
    EXPECT_NEAR(cached(a.v), 5, 1e-3);
    TearDown();
  }
  PutWorld(Floors({0}));
  PutAdded(Floors({0}));
  const char* world = "Number of -World Objects- is overpassed.";
  const char* added = "Number of -Additionnals- is overpassed.";
  const struct {
    float (*fn)(Variable*);
    int n;
    const char* error;
    const char* name;
  } bad[] = {{script_radius_wo, 1, world, "radius"},
             {script_radius_added, -1, added, "radiusAdded"},
             {script_radius_wo_calc, INT_MIN, world, "radiusCalc"},
             {script_radius_added_calc, INT_MAX, added, "radiusAddedCalc"},
             {script_distance_to_wo, 1, world, "distanceTo"}};
  for (const auto& b : bad) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args a({b.n});
    EXPECT_EQ(b.fn(a.v), 0.0f) << b.name;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, b.error);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, b.name);
  }
}

TEST_F(Shapes, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/shapes.qes", [] {
    AddWorld(Floors({0}));
    AddAdded(Floors({0}));
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Number of -World Objects- is overpassed.");
  const std::vector<std::string> texts = play::EmittedTexts(run);
  const std::vector<std::string> head(texts.begin(), texts.begin() + 5);
  EXPECT_EQ(head, (std::vector<std::string>{"1", "0", "1", "0", "~5"}));
}

}  // namespace
}  // namespace collision_test
