// The tuning and count built-ins: the texture filter's flags, the probe margin
// and the tables' counts, called directly and from a play script.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>

#include <string>

#include "mesh/object/object3d.h"
#include "play_harness.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "script/expression.h"
#include "script/program.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/script_collision.h"

namespace {

class Tuning : public ::testing::Test {
 protected:
  void SetUp() override {
    savedScene = ActualScene;
    ActualScene = &Scene;
    savedMargin = RAYON_MINIMAL_COLLIDE;
    for (int& f : Scene.TextureCollisionTest) f = 1;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  void TearDown() override {
    for (int& f : Scene.TextureCollisionTest) f = 1;
    RAYON_MINIMAL_COLLIDE = savedMargin;
    ActualScene = savedScene;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  QEL* savedScene = nullptr;
  float savedMargin = 0;
};

int Call(int (*fn)(Variable*), int a, int b) {
  Variable v[2];
  v[0].ival = a;
  v[1].ival = b;
  return fn(v);
}

int Flags0() {
  int zeros = 0;
  for (int f : Scene.TextureCollisionTest) zeros += f == 0;
  return zeros;
}

TEST_F(Tuning, SetTexturesTestSetsOneFlagInTheTableAndRefusesBeyondIt) {
  const struct {
    int nt, on;
    int zeros;            // flags at 0 after the call
    const char* error;    // the pending message, or null
  } cases[] = {
      {5, 0, 1, nullptr},
      {0, 0, 1, nullptr},
      {8191, 0, 1, nullptr},
      {-1, 0, 0, nullptr},
      {INT_MIN, 0, 0, nullptr},
      {8192, 0, 0, "Overbounds (setTexturesTest in ) 8192 of [0..8192]"},
      {INT_MAX, 0, 0, "Overbounds (setTexturesTest in ) 2147483647 of [0..8192]"},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(Call(script_settexturetest, c.nt, c.on), 0) << c.nt;
    EXPECT_EQ(Flags0(), c.zeros) << c.nt;
    if (c.zeros) {
      EXPECT_EQ(Scene.TextureCollisionTest[c.nt], 0) << c.nt;
    }
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error) << c.nt;
    if (c.error) {
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "setTexturesTest");
    }
    TearDown();
  }
  Call(script_settexturetest, 7, 0);
  EXPECT_EQ(Call(script_settexturetest, 7, 2), 0);
  EXPECT_EQ(Scene.TextureCollisionTest[7], 2);  // the value given, as the filter reads nonzero
}

TEST_F(Tuning, MinimalCollideTakesThreeForANegativeMargin) {
  const struct {
    float r, margin;
  } cases[] = {{-1, 3}, {0, 0}, {2.5f, 2.5f}, {-INFINITY, 3}, {INFINITY, INFINITY}, {-0.0f, -0.0f}};
  for (const auto& c : cases) {
    Variable v[1];
    v[0].fval = c.r;
    EXPECT_EQ(script_minimal_collide(v), 0);
    EXPECT_EQ(RAYON_MINIMAL_COLLIDE, c.margin) << c.r;
  }
}

TEST_F(Tuning, TheCountsAreTheActingScenesAndZeroWithoutOne) {
  QEL* other = new QEL;
  other->nbWorld = 12;
  other->nbAdded = 34;
  ActualScene = other;
  EXPECT_EQ(script_nbWO(nullptr), 12);
  EXPECT_EQ(script_nbWOA(nullptr), 34);
  ActualScene = nullptr;
  EXPECT_EQ(script_nbWO(nullptr), 0);
  EXPECT_EQ(script_nbWOA(nullptr), 0);
  EXPECT_EQ(Call(script_settexturetest, 5, 0), 0);
  other->nbWorld = other->nbAdded = 0;
  delete other;
}

void TwoWorldThreeAdded() {
  for (int i = 0; i < 2; ++i) {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    AddWorld(o);
  }
  for (int i = 0; i < 3; ++i) {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    AddAdded(o);
  }
}

TEST_F(Tuning, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/tuning.qes", TwoWorldThreeAdded);
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"2", "3", "0", "0", "0", "0", "0", "0"}));
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "Overbounds (setTexturesTest in LOOP) 8192 of [0..8192]");
  EXPECT_EQ(RAYON_MINIMAL_COLLIDE, 0.5f);  // play keeps the margin a script set
}

}  // namespace
