// Probes against objects placed by the script: the placement and scale, the
// facing rules, the last and the closest hit, the level-of-detail object, the
// geometry recomputed after, and the refusals.
#include <gtest/gtest.h>

#include <limits.h>

#include "collision_fixture.h"
#include "play_harness.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace collision_test {
namespace {

class Placed : public SceneCase {};

TEST_F(Placed, ThePlacementTheFacingAndTheHitKept) {
  const struct {
    const char* name;
    int (*fn)(Variable*);
    int status;
    CVector p, r, base, dir;
    int hit, face;
    CVector point;
  } cases[] = {
      {"own place, last", script_collide_world_placed, 0, kZero, kZero, {0, 5, 0}, kDown, 1, 1, {0, -2, 0}},
      {"own place, closest", script_collide_world_placed2, 0, kZero, kZero, {0, 5, 0}, kDown, 1, 0, {0, 0, 0}},
      {"own place, status 1", script_collide_world_placed, 1, kZero, kZero, {0, 5, 0}, kDown, 0, 0, {}},
      {"status 1 from below", script_collide_world_placed, 1, kZero, kZero, {0, -5, 0}, kUp, 1, 1, {0, -2, 0}},
      {"moved and turned over", script_collide_world_placed, 0, {10, 0, 0}, {180, 0, 0}, {10, -5, 0}, kUp, 1, 1,
       {10, 2, 0}},
      {"moved and turned over, closest", script_collide_world_placed2, 0, {10, 0, 0}, {180, 0, 0}, {10, -5, 0},
       {0, 3, 0}, 1, 0, {10, 0, 0}},
      {"turned over, seen from above", script_collide_world_placed, 0, {10, 0, 0}, {180, 0, 0}, {10, 5, 0}, kDown, 0,
       0, {}},
      {"its own place is not the placed one", script_collide_world_placed, 0, {10, 0, 0}, kZero, {0, 5, 0}, kDown, 0,
       0, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    CObject3D* o = PutWorld(Floors({0, -2}));
    o->Status = c.status;
    o->Coo = {0, 0, 7};  // its own place, taken back after
    o->Faces[1].nT = 3;
    Scene.TextureCollisionTest[3] = 0;  // no texture filter here
    script_vfaceI = 9;
    Args a({0}, {c.p, c.r, c.base, c.dir});
    EXPECT_EQ(c.fn(a.v), c.hit) << c.name;
    EXPECT_EQ(script_vfaceI, c.hit ? c.face : 9) << c.name;
    if (c.hit) {
      EXPECT_NEAR(script_vpointI.x, c.point.x, 1e-5) << c.name;
      EXPECT_NEAR(script_vpointI.y, c.point.y, 1e-5) << c.name;
      EXPECT_NEAR(script_vpointI.z, c.point.z, 1e-5) << c.name;
      EXPECT_EQ(script_vworldI, 0);
      EXPECT_EQ(script_vaddedI, -1);
    }
    EXPECT_FLOAT_EQ(o->Vertices[0].Calc.z, 7) << c.name;  // recomputed from its own placement
    EXPECT_FLOAT_EQ(o->Faces[0].NormCalc.y, 1) << c.name;
    TearDown();
  }
}

TEST_F(Placed, AddedFormsScaleAndTheLowDetailObject) {
  CObject3D* o = PutAdded(Floors({0, -2}));
  const struct {
    const char* name;
    int (*fn)(Variable*);
    std::vector<CVector> vectors;
    int hit, face;
    float y;
  } cases[] = {
      {"added, last", script_collide_added_placed, {kZero, kZero, {0, 5, 0}, kDown}, 1, 1, -2},
      {"added, closest", script_collide_added_placed2, {kZero, kZero, {0, 5, 0}, kDown}, 1, 0, 0},
      {"added, against only", script_collide_added_placed, {kZero, kZero, {0, -5, 0}, kUp}, 0, 0, 0},
      {"scale 2 in y", script_collide_added_placed_s, {kZero, kZero, {1, 2, 1}, {0, 5, 0}, kDown}, 1, 1, -4},
      {"flattened in y", script_collide_added_placed_s, {kZero, kZero, {1, 0, 1}, {0, 5, 0}, kDown}, 1, 1, 0},
      {"flattened in x: degenerate", script_collide_added_placed_s, {kZero, kZero, {0, 1, 1}, {0, 5, 0}, kDown}, 0, 0,
       0},
      {"no low detail: itself", script_collide_added_placed_lod, {{0, 1, 0}, kZero, {0, 5, 0}, kDown}, 1, 1, -1},
      {"no low detail, scaled", script_collide_added_placed_lod_s, {kZero, kZero, {1, 3, 1}, {0, 9, 0}, kDown}, 1, 1,
       -6},
  };
  for (const auto& c : cases) {
    script_vfaceI = 9;
    Args a({0}, c.vectors);
    EXPECT_EQ(c.fn(a.v), c.hit) << c.name;
    EXPECT_EQ(script_vfaceI, c.hit ? c.face : 9) << c.name;
    if (!c.hit) continue;
    EXPECT_NEAR(script_vpointI.y, c.y, 1e-5) << c.name;
    EXPECT_NEAR(script_vnormalI.y, 1, 1e-5) << c.name;  // normals turned without the scale
    EXPECT_EQ(script_vaddedI, 0);
    EXPECT_EQ(script_vworldI, -1);
  }
  o->child = Floors({5});
  Args lod({0}, {kZero, kZero, {0, 9, 0}, kDown});
  EXPECT_EQ(script_collide_added_placed_lod(lod.v), 1);
  EXPECT_NEAR(script_vpointI.y, 5, 1e-5);
  EXPECT_EQ(script_vfaceI, 0);
  EXPECT_EQ(script_vaddedI, 0);
  EXPECT_EQ(script_collide_added_placed(lod.v), 1);
  EXPECT_NEAR(script_vpointI.y, -2, 1e-5);
}

TEST_F(Placed, BadNumbersAndVectorsAreRefused) {
  AddWorld(Floors({0}));
  AddAdded(Floors({0}));
  Scene.Added[Scene.nbAdded++] = nullptr;
  ExpectRefusals(
      {
        {script_collide_world_placed, 1, "Number of -World Objects- is overpassed.", "collideWorldPlaced"},
        {script_collide_world_placed2, -1, "Number of -World Objects- is overpassed.", "collideWorldPlacedClosest"},
        {script_collide_added_placed, INT_MAX, "Number of -Additionnals- is overpassed.", "collideAddedPlaced"},
        {script_collide_added_placed2, 2, "Number of -Additionnals- is overpassed.", "collideAddedPlacedClosest"},
        {script_collide_added_placed_s, INT_MIN, "Number of -Additionnals- is overpassed.", "collideAddedPlacedScale"},
        {script_collide_added_placed_lod, -1, "Number of -Additionnals- is overpassed.", "collideAddedLODPlaced"},
        {script_collide_added_placed_lod_s, 2, "Number of -Additionnals- is overpassed.",
         "collideAddedLODPlacedScale"},
        {script_collide_added_placed, 1, nullptr, nullptr},  // an empty entry: nothing to hit
      },
      [](int n, Args* a) { a->Set({n}, {kZero, kZero, {1, 1, 1}, {0, 5, 0}, kDown}); });
  SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
  Args literal({0}, {kZero, kZero, {0, 5, 0}, kDown});
  literal.v[4].literal = 1;
  EXPECT_EQ(script_collide_world_placed(literal.v), 0);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Pointer is invalid.");
}

TEST_F(Placed, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/placed.qes", [] {
    AddWorld(Floors({0, -2}));
    AddAdded(Floors({0, -2}));
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"1", "1", "~8", "1", "0", "~10", "1", "0", "-1", "1", "1", "1", "1", "0"}));
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Number of -Additionnals- is overpassed.");
}

}  // namespace
}  // namespace collision_test
