// Ball tests against known contacts: the contact distance and the probe's reach
// along the face normal, the box test and texture filter, the last face tried,
// proxies, tags, placed geometry sources and the refusals.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <stdio.h>

#include "collision_fixture.h"
#include "play_harness.h"
#include "scriptapi/physics/collision/collision.h"

namespace collision_test {
namespace {

int Ball(int (*fn)(Variable*), int n, float x, float y, float z, float r) {
  Variable v[5];
  int at = 0;
  if (n != INT_MIN + 1) v[at++].ival = n;
  for (float f : {x, y, z, r}) v[at++].fval = f;
  return fn(v);
}
constexpr int kNoObject = INT_MIN + 1;

class Balls : public SceneCase {};

TEST_F(Balls, AContactIsCloserThanTheRadiusAlongTheFaceNormal) {
  const struct {
    const char* name;
    CVector p;
    float r;
    int hit;
    float y;  // the contact's height
  } cases[] = {
      {"centre on the face", {0, 0, 0}, 0.5f, 1, 0},
      {"tiny radius on the face", {0.1f, 0, 0.1f}, 1e-6f, 1, 0},
      {"zero radius", {0, 0, 0}, 0, 0, 0},
      {"negative radius", {0, -0.5f, 0}, -1, 0, 0},
      {"surface touching: distance equal to r", {0, -1, 0}, 1, 0, 0},
      {"1.5 behind the face, r 2", {0, -1.5f, 0}, 2, 1, 0},
      {"1.5 in front of the face, r 2", {0, 1.5f, 0}, 2, 0, 0},
      {"0.5 in front, r 1: within the probe's start", {0, 0.5f, 0}, 1, 1, 0},
      {"beside the face", {3, -0.5f, 0}, 5, 0, 0},
      {"NaN centre", {NAN, -0.5f, 0}, 1, 0, 0},
      {"NaN radius", {0, -0.5f, 0}, NAN, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    AddWorld(Floors({0}));
    script_vfaceI = 9;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ball(script_ball_world, 0, c.p.x, c.p.y, c.p.z, c.r), c.hit);
    if (c.hit) {
      EXPECT_EQ(script_vfaceI, 0);
      EXPECT_EQ(script_vworldI, 0);
      EXPECT_EQ(script_vaddedI, -1);
      EXPECT_FLOAT_EQ(script_vpointI.x, c.p.x);
      EXPECT_NEAR(script_vpointI.y, c.y, 1e-6);
      EXPECT_FLOAT_EQ(script_vnormalI.y, 1);
      EXPECT_NEAR(script_vtI, (1 - c.p.y) / 101, 1e-6);
    } else {
      EXPECT_EQ(script_vfaceI, 9);  // the record stays
    }
    TearDown();
  }
}

TEST_F(Balls, TheBoxTestAndTheTextureFilterComeFirst) {
  AddWorld(Floors({0}));
  Scene.World[0]->Faces[0].coef = 0;  // a face of no radius: the box is the ball's own
  EXPECT_EQ(Ball(script_ball_world, 0, 0.3f, -0.1f, 0, 0.2f), 0);
  EXPECT_EQ(Ball(script_ball_world, 0, 0.3f, -0.1f, 0, 0.35f), 1);
  Scene.World[0]->Faces[0].coef = 1;
  Scene.World[0]->Faces[0].nT = 5;
  Scene.TextureCollisionTest[5] = 0;
  EXPECT_EQ(Ball(script_ball_world, 0, 0, -0.1f, 0, 1), 0);
  Scene.World[0]->Faces[0].nT = 9000;  // outside the table: tested
  EXPECT_EQ(Ball(script_ball_world, 0, 0, -0.1f, 0, 1), 1);
}

TEST_F(Balls, TheLastFaceTriedIsTheResult) {
  AddWorld(Floors({0, -0.2f}));
  AddWorld(Floors({0.1f}));
  EXPECT_EQ(Ball(script_ball_world, 0, 0, -0.1f, 0, 0.5f), 1);
  EXPECT_EQ(script_vfaceI, 1);
  EXPECT_NEAR(script_vpointI.y, -0.2f, 1e-6);
  Scene.WorldTags[0] = Scene.WorldTags[1] = 1;
  EXPECT_EQ(Ball(script_ball_tagged_world, kNoObject, 0, -0.1f, 0, 0.5f), 1);
  EXPECT_EQ(script_vworldI, 1);
  EXPECT_NEAR(script_vpointI.y, 0.1f, 1e-6);
  Scene.WorldTags[1] = 0;
  EXPECT_EQ(Ball(script_ball_tagged_world, kNoObject, 0, -0.1f, 0, 0.5f), 1);
  EXPECT_EQ(script_vworldI, 0);
  EXPECT_EQ(script_vfaceI, 1);
  Scene.WorldTags[0] = 0;
  EXPECT_EQ(Ball(script_ball_tagged_world, kNoObject, 0, -0.1f, 0, 0.5f), 0);
}

TEST_F(Balls, AnAddedObjectIsTestedThroughAProxyThatNamesAnotherLiveObject) {
  AddAdded(Floors({0}));
  AddAdded(Floors({0}, 10));  // the proxy, far aside
  const struct {
    int link, hitAtOrigin, hitAside;
  } cases[] = {{-1, 1, 0}, {1, 0, 1}, {0, 1, 0} /* itself */, {2, 1, 0} /* past the table */,
               {INT_MIN, 1, 0}};
  for (const auto& c : cases) {
    Scene.Added[0]->NavLink = c.link;
    EXPECT_EQ(Ball(script_ball_added, 0, 0, -0.1f, 0, 0.5f), c.hitAtOrigin) << c.link;
    EXPECT_EQ(Ball(script_ball_added, 0, 10, -0.1f, 0, 0.5f), c.hitAside) << c.link;
    if (c.hitAside) {
      EXPECT_EQ(script_vaddedI, 0);
      EXPECT_EQ(script_vworldI, -1);
      EXPECT_FLOAT_EQ(script_vpointI.x, 10);
    }
  }
  // The proxy has no texture filter and no box test.
  Scene.Added[0]->NavLink = 1;
  Scene.Added[1]->Faces[0].nT = 5;
  Scene.Added[1]->Faces[0].coef = 0;
  Scene.TextureCollisionTest[5] = 0;
  EXPECT_EQ(Ball(script_ball_added, 0, 10.3f, -0.1f, 0, 0.2f), 1);
  EXPECT_EQ(Ball(script_ball_added, 1, 10.3f, -0.1f, 0, 0.2f), 0);
}

TEST_F(Balls, TaggedAddedObjectsSkipNoCollideAndPlaceTheirGeometrySource) {
  AddAdded(Floors({0}));
  AddAdded(Floors({5}));
  CObject3D* placed = new CObject3D;
  placed->Impostor = 0;
  placed->Coo = {20, 1, 0};
  placed->Rot = {180, 0, 0};  // upside down: the source's face at y 1 facing down
  AddAdded(placed);
  for (int i = 0; i < 3; ++i) Scene.AddedTags[i] = 1;
  Scene.Added[1]->NoCollide = 1;
  EXPECT_EQ(Ball(script_ball_tagged_added, kNoObject, 0, 5, 0, 0.5f), 0);
  EXPECT_EQ(Ball(script_ball_tagged_added, kNoObject, 0, -0.1f, 0, 0.5f), 1);
  EXPECT_EQ(script_vaddedI, 0);
  Scene.Added[1]->NoCollide = 0;
  EXPECT_EQ(Ball(script_ball_tagged_added, kNoObject, 0, 5, 0, 0.5f), 1);
  EXPECT_EQ(script_vaddedI, 1);
  // Source 0's face placed at (20, 1, 0), its normal turned to (0, -1, 0): a
  // ball above it reaches it along that normal.
  EXPECT_EQ(Ball(script_ball_tagged_added, kNoObject, 20, 1.3f, 0, 0.5f), 1);
  EXPECT_EQ(script_vaddedI, 2);
  EXPECT_EQ(script_vworldI, -1);
  EXPECT_EQ(script_vfaceI, 0);
  EXPECT_NEAR(script_vpointI.x, 20, 1e-5);
  EXPECT_NEAR(script_vpointI.y, 1, 1e-5);
  EXPECT_NEAR(script_vnormalI.y, -1, 1e-5);
  EXPECT_NEAR(script_vtI, 1.3f / 101, 1e-6);
  EXPECT_EQ(Ball(script_ball_tagged_added, kNoObject, 20, 0.8f, 0, 0.5f), 1);  // 0.2 in front of it
  EXPECT_EQ(Ball(script_ball_tagged_added, kNoObject, 20, -0.1f, 0, 0.5f), 0);  // 1.1 in front
  // The source's own proxy is placed in its stead.
  Scene.Added[0]->NavLink = 1;
  Scene.AddedTags[0] = Scene.AddedTags[1] = 0;
  EXPECT_EQ(Ball(script_ball_tagged_added, kNoObject, 20, -3.8f, 0, 0.5f), 1);  // source 1's face at -4
  EXPECT_EQ(script_vaddedI, 2);
  EXPECT_NEAR(script_vpointI.y, -4, 1e-5);
}

TEST_F(Balls, ABadNumberIsRefusedAndLeavesTheRecord) {
  AddWorld(Floors({0}));
  AddAdded(Floors({0}));
  Scene.World[Scene.nbWorld++] = nullptr;  // an empty entry below the count
  script_vfaceI = 4;
  ExpectRefusals(
      {
        {script_ball_world, -1, "Number of -World Objects- is overpassed.", "ballWorld"},
        {script_ball_world, 2, "Number of -World Objects- is overpassed.", "ballWorld"},
        {script_ball_world, INT_MAX, "Number of -World Objects- is overpassed.", "ballWorld"},
        {script_ball_world, INT_MIN, "Number of -World Objects- is overpassed.", "ballWorld"},
        {script_ball_world, 1, nullptr, nullptr},
        {script_ball_added, 1, "Number of -Additionnals- is overpassed.", "ballAdded"},
        {script_ball_added, -1, "Number of -Additionnals- is overpassed.", "ballAdded"},
      },
      [](int n, Args* a) {
        a->Set({n}, {});
        a->v[4].fval = 1;
      },
      [] { EXPECT_EQ(script_vfaceI, 4); });
  Scene.WorldTags[1] = 1;
  EXPECT_EQ(Ball(script_ball_tagged_world, kNoObject, 3, 0, 0, 1), 0);
}

// Two world floors at x 0 and 10, an added floor at y 2 and its proxy at x 20
// found by name when play starts.
void PlayScene() {
  AddWorld(Floors({0}));
  AddWorld(Floors({0}, 10));
  AddAdded(Floors({2}));
  CObject3D* proxy = Floors({0}, 20);
  snprintf(proxy->Name, sizeof proxy->Name, "NAVADD0");
  AddAdded(proxy);
}

TEST_F(Balls, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/balls.qes", PlayScene);
  ASSERT_TRUE(run.compiled) << run.messages;
  ExpectEmitted(run, 18u,
                {{0, 1}, {1, 0}, {2, 0}, {3, -1}, {6, 0}, {7, 1}, {8, 1}, {9, 0}, {11, 0}, {12, 1}, {13, 1}, {14, 1},
                 {15, 0}, {17, 0}},
                {{4, {0, 0, 0}}, {5, {0, 1, 0}}, {10, {20, 0, 0}}, {16, {20, 0, 0}}});
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(run.phases[1].error_fn, "LOOP");
}

}  // namespace
}  // namespace collision_test
