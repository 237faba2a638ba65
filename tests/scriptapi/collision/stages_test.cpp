// Stage probes: every crossing collected, the storey holding the origin chosen
// by the sorted crossings, the wall forms, the bent forms, the reach, and the
// refusals.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>

#include "collision_fixture.h"
#include "play_harness.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/tiles.h"
#include "scriptapi/script_anim.h"

namespace collision_test {
namespace {

using Fn = int (*)(Variable*);

// Face winding reversed: the working normal turns up.
CObject3D* Flipped(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    const int v1 = f.v1;
    f.v1 = f.v2;
    f.v2 = v1;
    CVertex* p1 = f.v[1];
    f.v[1] = f.v[2];
    f.v[2] = p1;
  }
  return o;
}

class Stages : public SceneCase {
 protected:
  void SetUp() override {
    SceneCase::SetUp();
    for (int r = 0; r < 4; ++r) saved[r] = *rows[r];
    for (CVector4* r : rows) *r = CVector4{2, 2, 2, 2};
  }
  void TearDown() override {
    for (int r = 0; r < 4; ++r) *rows[r] = saved[r];
    SceneCase::TearDown();
  }
  CVector4* rows[4] = {&quarter_raw0, &quarter_raw1, &quarter_raw2, &quarter_raw3};
  CVector4 saved[4] = {};
};

TEST_F(Stages, TheStoreyHoldingTheOrigin) {
  const struct {
    const char* name;
    std::vector<float> ys;
    bool up;  // working normals (0, 1, 0), else (0, -1, 0)
    float o;
    int hit, face;
    float y, normal;
  } cases[] = {
      {"floors facing down", {4.5f, 10}, false, 5, 1, 1, 10, -1},
      {"the other face order", {10, 4.5f}, false, 5, 1, 1, 10, -1},
      {"floors facing up: the last hit", {4.5f, 10}, true, 5, 1, 1, 10, 1},
      {"facing up, the other order", {10, 4.5f}, true, 5, 1, 1, 4.5f, 1},
      {"one crossing", {10}, false, 5, 1, 0, 10, -1},
      {"none: behind the probe", {3}, false, 5, 0, 0, 0, 0},
      {"three storeys, the middle one", {0, 4, 8}, false, 4.5f, 1, 2, 8, -1},
  };
  const Fn forms[2] = {script_collide_added_stage, script_collide_world_stage};
  for (const auto& c : cases)
    for (Fn fn : forms) {
      SetUp();
      const bool world = fn == script_collide_world_stage;
      CObject3D* o = Floors(c.ys);
      if (c.up) Flipped(o);
      o->Radius = 1;
      world ? PutWorld(o) : PutAdded(o);
      script_vfaceI = 9;
      script_vpointI = {5, 5, 5};
      Args a({0}, {{0, c.o, 0}, kUp, kZero, kZero});
      EXPECT_EQ(fn(a.v), c.hit) << c.name;
      EXPECT_EQ(script_vfaceI, c.hit ? c.face : 9) << c.name;
      if (c.hit) {
        EXPECT_NEAR(script_vpointI.y, c.y, 1e-5) << c.name;
        EXPECT_NEAR(script_vnormalI.y, c.normal, 1e-6) << c.name;
        EXPECT_EQ(script_vworldI, world ? 0 : -1) << c.name;
        EXPECT_EQ(script_vaddedI, world ? -1 : 0) << c.name;
      } else {
        EXPECT_FLOAT_EQ(script_vpointI.y, 5) << c.name;
      }
      TearDown();
    }
}

TEST_F(Stages, PlacementReachAndTheHitList) {
  CObject3D* o = PutAdded(Floors({0}));
  o->Radius = 1;
  // Placed by rot then coo: turned over, then moved up to y 7.
  Args moved({0}, {{10, 9, 0}, kDown, {10, 7, 0}, {180, 0, 0}});
  EXPECT_EQ(script_collide_added_stage(moved.v), 1);
  EXPECT_NEAR(script_vpointI.x, 10, 1e-5);
  EXPECT_NEAR(script_vpointI.y, 7, 1e-5);
  // The origin beyond the radius from coo: nothing placed, the record kept.
  for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok0 = {7, 7, 7};
  script_vfaceI = 9;
  for (const CVector& origin : {CVector{1.5f, -5, 0}, CVector{0, -5, -1.01f}, CVector{NAN, -5, 0}}) {
    Args far({0}, {origin, kUp, kZero, kZero});
    EXPECT_EQ(script_collide_added_stage(far.v), 0);
    EXPECT_EQ(script_vfaceI, 9);
    EXPECT_FLOAT_EQ(o->Vertices[0].Stok0.x, 7);
  }
  // A tall stack: 150 crossings, the list holding 128 of them; the record's
  // face is the last found, its point the storey above the origin.
  std::vector<float> ys;
  for (int i = 0; i < 150; ++i) ys.push_back(float(i));
  CObject3D* stack = PutAdded(Floors(ys));
  stack->Radius = 1;
  INTERSECT_DOWN = 200;
  Args up({1}, {{0, 0.5f, 0}, kUp, kZero, kZero});
  EXPECT_EQ(script_collide_added_stage(up.v), 1);
  EXPECT_EQ(script_vfaceI, 149);
  EXPECT_NEAR(script_vpointI.y, 1, 1e-5);
  // The texture filter.
  o->Faces[0].nT = 3;
  Scene.TextureCollisionTest[3] = 0;
  Args filtered({0}, {{0, -5, 0}, kUp, kZero, kZero});
  EXPECT_EQ(script_collide_added_stage(filtered.v), 0);
}

TEST_F(Stages, WallFormsKeepOnlySteepFaces) {
  const struct {
    CVector unit;
    bool wall;
  } normals[] = {{{0.9539392f, 0.3f, 0}, false}, {{0.9539392f, -0.3f, 0}, false}, {{0.9577056f, 0.29f, 0}, true},
                 {{0, -0.29f, 0.9577056f}, true},  {{1, 0, 0}, true},                {{0, 1, 0}, false},
                 {{NAN, NAN, NAN}, false}};
  for (const auto& n : normals) EXPECT_EQ(WallNormal(n.unit), n.wall) << n.unit.y;

  // A wall in the plane x = 0 (added 0) and a floor at y 0 (world 0).
  CObject3D* wall = new CObject3D;
  Build(*wall, {{0, -1, 0}, {0, 1, 1}, {0, 1, -1}}, {{0, 1, 2}});
  wall->Faces[0].coef = 1;
  wall->Radius = 2;
  PutAdded(wall);
  PutWorld(Floors({0}))->Radius = 2;
  const struct {
    const char* name;
    Fn fn;
    int n;
    CVector o, dir;
    int hit;
  } cases[] = {
      {"added wall, wall form", script_collide_added_wall_stage, 0, {-0.5f, 0, 0}, {1, 0, 0}, 1},
      {"added wall, plain form", script_collide_added_stage, 0, {-0.5f, 0, 0}, {1, 0, 0}, 1},
      {"world floor, wall form", script_collide_world_wall_stage, 0, {0, -5, 0}, kUp, 0},
      {"world floor, plain form", script_collide_world_stage, 0, {0, -5, 0}, kUp, 1},
  };
  for (const auto& c : cases) {
    Args a({c.n}, {c.o, c.dir, kZero, kZero});
    EXPECT_EQ(c.fn(a.v), c.hit) << c.name;
    if (c.hit && c.fn == script_collide_added_wall_stage) {
      EXPECT_NEAR(script_vpointI.x, 0, 1e-6);
      EXPECT_NEAR(fabsf(script_vnormalI.x), 1, 1e-6);
    }
  }
}

TEST_F(Stages, BentFormsReachHalfTheBound) {
  // Floors at 0 and 6 bent up by 2: crossings at 2 and 8.
  CObject3D* o = PutAdded(Floors({0, 6}));
  o->Radius = 0;  // not the reach of the bent forms
  const auto bent = [](Args* a, const CVector& origin) {
    a->Set({0}, {origin, kUp, {0, 1, 0}, {-1, 0, -1}, {NAN, NAN, NAN}, {2, 0, 2}, kZero, kZero});
  };
  Args a;
  bent(&a, {0, 2.5f, 0});
  EXPECT_EQ(script_collide_added_quarter_stage(a.v), 1);
  EXPECT_NEAR(script_vpointI.y, 8, 1e-5);
  EXPECT_NEAR(script_vnormalI.y, -1, 1e-6);
  EXPECT_EQ(script_vfaceI, 1);
  EXPECT_EQ(script_collide_added_quarter_wall_stage(a.v), 0);  // floors only
  bent(&a, {1.5f, 2.5f, 0});  // beyond half the bound's length
  script_vfaceI = 9;
  EXPECT_EQ(script_collide_added_quarter_stage(a.v), 0);
  EXPECT_EQ(script_vfaceI, 9);
  bent(&a, {0, 2.5f, 0});
  a.v[5].fdata = nullptr;  // maxi is not read
  EXPECT_EQ(script_collide_added_quarter_stage(a.v), 1);
}

TEST_F(Stages, BadNumbersAndVectorsAreRefused) {
  AddWorld(Floors({0}));
  AddAdded(Floors({0}));
  Scene.Added[Scene.nbAdded++] = nullptr;
  const auto fill = [](int n, Args* a) {
    a->Set({n}, {{0, -5, 0}, kUp, {0, 1, 0}, {-1, 0, -1}, kZero, {2, 0, 2}, kZero, kZero});
  };
  ExpectRefusals(
      {
        {script_collide_added_stage, 2, "Number of -Additionnals- is overpassed.", "collideAddedStage"},
        {script_collide_added_wall_stage, -1, "Number of -Additionnals- is overpassed.", "collideAddedWallStage"},
        {script_collide_world_stage, 1, "Number of -World Objects- is overpassed.", "collideWorldStage"},
        {script_collide_world_wall_stage, INT_MIN, "Number of -World Objects- is overpassed.",
         "collideWorldWallStage"},
        {script_collide_added_quarter_stage, INT_MAX, "Number of -Additionnals- is overpassed.",
         "collideAddedQuarterStage"},
        {script_collide_added_quarter_wall_stage, 2, "Number of -Additionnals- is overpassed.",
         "collideAddedQuarterWallStage"},
        {script_collide_added_stage, 1, nullptr, nullptr},  // an empty entry: nothing to hit
        {script_collide_added_quarter_stage, 1, nullptr, nullptr},
      },
      fill);
  SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
  Args literal;
  fill(0, &literal);
  literal.v[2].literal = 1;
  EXPECT_EQ(script_collide_world_stage(literal.v), 0);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Pointer is invalid.");
}

TEST_F(Stages, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/stages.qes", [] {
    for (CVector4* r : {&quarter_raw0, &quarter_raw1, &quarter_raw2, &quarter_raw3}) *r = CVector4{0, 0, 0, 0};
    CObject3D* w = Floors({4.5f, 10});
    w->Radius = 1;
    AddWorld(w);
    CObject3D* a = Floors({4.5f, 10});
    a->Radius = 1;
    AddAdded(a);
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"1", "~10", "1", "1", "0", "0", "1", "~10", "0", "0"}));
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Number of -World Objects- is overpassed.");
}

}  // namespace
}  // namespace collision_test
