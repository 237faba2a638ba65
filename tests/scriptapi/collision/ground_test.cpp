// Placing on surfaces: objects dropped onto the first floor in face order,
// the ground under an added object about to be placed on a world object, an
// added object placed by the script or a clone's source, and the refusals.
#include <gtest/gtest.h>

#include <limits.h>

#include "collision_fixture.h"
#include "play_harness.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace collision_test {
namespace {

using Fn = int (*)(Variable*);

class Ground : public SceneCase {
 protected:
  void SetUp() override {
    SceneCase::SetUp();
    Scene.resetClones();
  }
  void TearDown() override {
    Scene.resetClones();
    SceneCase::TearDown();
  }
};

TEST_F(Ground, TopAndBottom) {
  CObject3D* o = PutWorld(Floors({2, -1, 0.5f}));
  EXPECT_FLOAT_EQ(haut(o), -1);
  EXPECT_FLOAT_EQ(bas(o), 2);
  CObject3D none;
  EXPECT_FLOAT_EQ(haut(&none), 100000);
  EXPECT_FLOAT_EQ(bas(&none), -100000);
}

TEST_F(Ground, DroppedOntoTheFirstFloorInFaceOrder) {
  const struct {
    const char* name;
    Fn fn;
    std::vector<float> ground;
    float dist;
    int placed;
    float y;
  } cases[] = {
      {"bottom 2 onto 10", script_place_object_on_wo, {10, 5}, 10, 1, 8},
      {"the lower face number, the lower floor", script_place_object_on_wo, {5, 10}, 10, 1, 3},
      {"out of reach", script_place_object_on_wo, {10, 5}, 1, 0, 7},
      {"an added object", script_place_added_on_wo, {10, 5}, 10, 1, 8},
  };
  for (const auto& c : cases) {
    SetUp();
    PutWorld(Floors(c.ground));
    CObject3D* o = Floors({2, -1});
    o->Coo = {0, 7, 0};
    c.fn == script_place_added_on_wo ? PutAdded(o) : PutWorld(o);
    Args a({0, c.fn == script_place_added_on_wo ? 0 : 1});
    a.Float(2, c.dist);
    EXPECT_EQ(c.fn(a.v), c.placed) << c.name;
    EXPECT_FLOAT_EQ(o->Coo.y, c.y) << c.name;
    EXPECT_FLOAT_EQ(o->Coo.x, 0) << c.name;
    TearDown();
  }
}

TEST_F(Ground, UnderAnAddedObjectPlacedOnAWorldObject) {
  const struct {
    const char* name;
    int status;
    float normalY;
    std::vector<float> ground;
    int hit, face;
    float y;
  } cases[] = {
      {"status 1: faces up; the crossing of smallest y", 1, 1, {5, 3}, 1, 1, 3},
      {"the smaller first", 1, 1, {3, 5}, 1, 0, 3},
      {"status 0: faces down", 0, -1, {5, 3}, 1, 1, 3},
      {"status 0, faces up: none", 0, 1, {5, 3}, 0, 9, 0},
      {"status 1, faces down: none", 1, -1, {5, 3}, 0, 9, 0},
      {"a wall: never ground", 1, 0, {5}, 0, 9, 0},
      {"just steep enough", 1, 0.31f, {5}, 1, 0, 5},
  };
  for (const auto& c : cases) {
    SetUp();
    CObject3D* p = PutAdded(Floors({0}));
    p->Radius = 1;
    CObject3D* g = PutWorld(Floors(c.ground));
    g->Status = c.status;
    g->Radius = 50;
    for (int i = 0; i < g->nFaces; ++i) g->Faces[i].NormCalc = {0, c.normalY, 0};
    script_vfaceI = 9;
    script_vpointI = {7, 7, 7};
    Args a({0, 0}, {{0, 20, 0}, kZero});
    EXPECT_EQ(script_added_on_world_place(a.v), c.hit) << c.name;
    EXPECT_EQ(script_vfaceI, c.face) << c.name;
    EXPECT_NEAR(script_vpointI.y, c.hit ? c.y : 1000000, 1e-4) << c.name;
    EXPECT_FLOAT_EQ(script_vpointI.x, c.hit ? 1 : 7) << c.name;  // the foot: vertex 0 of the tied top
    if (c.hit) {
      EXPECT_NEAR(script_vresultI.y, c.y - 20, 1e-4) << c.name;
      EXPECT_NEAR(20 + script_vresultI.y, c.y, 1e-4) << "coo plus the result stands the foot on the ground";
      EXPECT_FLOAT_EQ(script_vnormalI.y, c.normalY) << c.name;
      EXPECT_EQ(script_vworldI, 0);
      EXPECT_EQ(script_vaddedI, -1);
      EXPECT_NEAR(script_vtI, (c.y - (20 - 50)) / 100, 1e-6) << c.name;
    }
    EXPECT_FLOAT_EQ(p->Vertices[0].Calc.y, 0) << "back at its own placement";
    TearDown();
  }
}

TEST_F(Ground, OnAnAddedObjectOrAClonesSource) {
  CObject3D* p = PutAdded(Floors({0}));
  p->Radius = 1;
  CObject3D* g = PutAdded(Floors({0}));
  g->Radius = 50;
  g->Coo = {0, -30, 0};
  // Turned over (faces down) and raised to 4: ground.
  Args turned({0, 1}, {{0, 20, 0}, kZero, {0, 4, 0}, {180, 0, 0}});
  EXPECT_EQ(script_added_on_added_place(turned.v), 1);
  EXPECT_NEAR(script_vpointI.y, 4, 1e-4);
  EXPECT_EQ(script_vaddedI, 1);
  EXPECT_EQ(script_vworldI, -1);
  EXPECT_FLOAT_EQ(g->Vertices[0].Calc.y, -30);  // back at its own placement
  Args upright({0, 1}, {{0, 20, 0}, kZero, {0, 4, 0}, kZero});
  EXPECT_EQ(script_added_on_added_place(upright.v), 0);  // faces up are no ground here
  EXPECT_FLOAT_EQ(script_vpointI.y, 1000000);

  Clone& added = Scene.Clones[3];
  added.CloneKind = 2;
  added.Source = 1;
  added.Position = {0, 6, 0};
  added.Rotation = {180, 0, 0};
  Args clone({0, 3}, {{0, 20, 0}, kZero});
  EXPECT_EQ(script_added_on_clone_place(clone.v), 1);
  EXPECT_NEAR(script_vpointI.y, 6, 1e-4);
  EXPECT_EQ(script_vaddedI, 1);
  Clone& world = Scene.Clones[4];
  world.CloneKind = 1;
  world.Source = 0;
  Args worldClone({0, 4}, {{0, 20, 0}, kZero});
  script_vpointI.y = 7;
  EXPECT_EQ(script_added_on_clone_place(worldClone.v), 0);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  EXPECT_FLOAT_EQ(script_vpointI.y, 7);

  // A placed object without vertices: 0 before anything is touched.
  PutAdded(new CObject3D);
  Args empty({2, 1}, {{0, 20, 0}, kZero, {0, 4, 0}, {180, 0, 0}});
  EXPECT_EQ(script_added_on_added_place(empty.v), 0);
  EXPECT_FLOAT_EQ(script_vpointI.y, 7);
}

TEST_F(Ground, BadNumbersAreRefused) {
  PutWorld(Floors({0}));
  PutAdded(Floors({0}));
  Scene.Clones[0].CloneKind = 2;
  Scene.Clones[0].Source = 5;
  Scene.Clones[1].CloneKind = 2;
  Scene.Clones[1].Source = -1;
  const char* world = "Number of -World Objects- is overpassed.";
  const char* added = "Number of -Additionnals- is overpassed.";
  const struct {
    Fn fn;
    int a, b;
    const char* error;
    const char* name;
  } cases[] = {
      {script_place_object_on_wo, 1, 0, world, "placeObjectOn"},
      {script_place_object_on_wo, 0, -1, world, "placeObjectOn"},
      {script_place_added_on_wo, 0, 1, added, "placeAddedOn"},
      {script_place_added_on_wo, INT_MIN, 0, world, "placeAddedOn"},
      {script_added_on_world_place, 1, 0, added, "addedOnWorldPlacementGround"},
      {script_added_on_world_place, 0, 1, world, "addedOnWorldPlacementGround"},
      {script_added_on_added_place, 0, INT_MAX, added, "addedOnAddedPlacementGround"},
      {script_added_on_clone_place, 0, 0, added, "addedOnClonePlacementGround"},
      {script_added_on_clone_place, 0, 1, added, "addedOnClonePlacementGround"},
      {script_added_on_clone_place, 0, 16384, "Overbounds (addedOnClonePlacementGround in ) 16384 of [0..16384]",
       "addedOnClonePlacementGround"},
      {script_added_on_clone_place, 0, -1, "Overbounds (addedOnClonePlacementGround in ) -1 of [0..16384]",
       "addedOnClonePlacementGround"},
  };
  for (const auto& c : cases) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args a({c.a, c.b}, {kZero, kZero, kZero, kZero});
    EXPECT_EQ(c.fn(a.v), 0) << c.name << " " << c.a << " " << c.b;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error) << c.name << " " << c.a << " " << c.b;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, c.name);
  }
}

TEST_F(Ground, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/ground.qes", [] {
    CObject3D* g = Floors({10});
    g->Status = 1;
    g->Radius = 50;
    AddWorld(g);
    CObject3D* p = Floors({2, -1});
    p->Radius = 1;
    AddAdded(p);
    CObject3D* q = Floors({0});
    q->Radius = 50;
    AddAdded(q);
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Number of -World Objects- is overpassed.");
  const std::vector<std::string> texts = play::EmittedTexts(run);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "1");
  EXPECT_EQ(texts[1], "~8");
}

}  // namespace
}  // namespace collision_test
