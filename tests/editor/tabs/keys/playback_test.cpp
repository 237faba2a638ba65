// Play of the editor scene's key frames: the play time, its wrap and end, step
// keys, and the camera, world, added, bone-tree and morph placement between keys.
#include <math.h>
#include <string.h>

#include "../tabs_fixture.h"
#include "editor/tabs/animplay.h"
#include "editor/text/editinput.h"
#include "modelling/bones/bonetree.h"

namespace tabs_test {
namespace {

class Playback : public TabsTest {
 protected:
  CObject3D* rock = nullptr;  // added object 0
  CObject3D* wall = nullptr;  // world object 0
  int single = 0;
  void SetUp() override {
    TabsTest::SetUp();
    TAG_ANIM_EXECUTESCRIPT = 0;
    single = TAG_ANIM_SINGLE;
    TAG_ANIM_SINGLE = 0;
    TAG_ANIM_CAMERA = 1;
    LEVELEDIT_TIME_DT = 0;  // the play time stays where a test puts it
    Anim.loops = 0;         // the play counter, which the kill of the keys leaves
    rock = MakeCube("ROCK", 1);
    AddAdded(rock);
    wall = MakeCube("WALL", 1);
    AddWorld(wall);
    Scene.AddedAnimated[0] = 1;
    Scene.WorldAnimated[0] = 1;
  }
  void TearDown() override {
    Scene.AddedEnvironments[0] = -666;
    frozen[0] = 0;
    Scene.animDisabled = 0;
    Scene.AddedAnimated[0] = Scene.WorldAnimated[0] = 0;
    TAG_ANIM_SINGLE = single;
    TAG_ANIM_CAMERA = 0;
    LEVELEDIT_TIME_DT = 1;
    ANIM_DT = 0;
    ActualScene = nullptr;
    TabsTest::TearDown();
  }
  // n + 1 keys; key k puts both objects and the camera at x = 10 k and the zoom at 1 + k.
  void Keys(int n) {
    ANIM_SetNbFrames(n);
    for (int k = 0; k <= n; ++k) {
      const float x = 10.0f * (float)k;
      Anim.positionKeys[0][k].Init(x, 0, 0);
      Anim.positionAddedKeys[0][k].Init(x, 0, 0);
      Anim.cameraKeys[k].Init(x, 0, 0);
      Anim.zoomKeys[k] = 1.0f + (float)k;
    }
  }
  void PlayAt(float t) {
    ANIM = 1;
    ANIM_DT = t;
    ANIM_Play();
  }
};

TEST_F(Playback, ThePlayTimeWrapsPastTheLastKeyAndTheCameraRunsBackToKeyZero) {
  Keys(4);
  struct Case {
    float time;     // play time before the frame (no advance)
    float camera;   // camera x after it
    int shownKey;   // k0
  } cases[] = {
      {0.5f, 5, 0}, {3.25f, 32.5f, 3}, {4.5f, 20, 4},  // key 4 towards key 0
      {5.5f, 5, 0},                                    // past 5: wrapped to 0.5
  };
  for (const Case& c : cases) {
    PlayAt(c.time);
    EXPECT_NEAR(Camera.x, c.camera, 1e-4f) << c.time;
    EXPECT_EQ((int)ANIM_DT % 5, c.shownKey) << c.time;
  }
  EXPECT_EQ(Anim.loops, 1);
  EXPECT_NEAR(ANIM_DT, 0.5f, 1e-5f);
}

TEST_F(Playback, ObjectsMoveOnlyBetweenKeysBelowTheFrameWordWhileTheCameraMovesEverywhere) {
  Keys(4);
  struct Case {
    float time;
    float world, added, camera;
  } cases[] = {
      {0.5f, 5, 5, 5},   {1.5f, 15, 15, 15}, {2.5f, 25, 25, 25},
      {3.5f, 25, 25, 35},  // k1 = 4 is not below frame: objects hold
      {4.5f, 25, 25, 20},  // key 4 back to key 0
  };
  for (const Case& c : cases) {
    PlayAt(c.time);
    EXPECT_NEAR(wall->Coo.x, c.world, 1e-4f) << c.time;
    EXPECT_NEAR(rock->Coo.x, c.added, 1e-4f) << c.time;
    EXPECT_NEAR(Camera.x, c.camera, 1e-4f) << c.time;
  }
  EXPECT_FLOAT_EQ(rock->M.m[12], 25);
  EXPECT_EQ(rock->Flags, 512);
}

TEST_F(Playback, AStepKeyJumpsUnlessTheNextKeyIsTaggedOne) {
  Keys(4);
  LEVELEDIT_TIME_DT = 1;
  Anim.tags[1] = 1;
  PlayAt(1.2f);
  EXPECT_FLOAT_EQ(ANIM_DT, 2);
  // Next key tagged 1: the time advances by 0.001 x speed, positions hold key 1
  // while the zoom and the added orientation move towards key 2.
  Anim.tags[2] = 1;
  Anim.quaternionKeys[0][2].SetEuler(0, 90, 0);
  PlayAt(1.49f);
  EXPECT_NEAR(ANIM_DT, 1.5f, 1e-5f);
  EXPECT_FLOAT_EQ(wall->Coo.x, 10);
  EXPECT_FLOAT_EQ(rock->Coo.x, 10);
  EXPECT_FLOAT_EQ(Camera.x, 10);
  EXPECT_NEAR(Scene.CamZoom, 2.5f, 1e-4f);
  CQuaternion half;
  half.SetEuler(0, 45, 0);
  EXPECT_NEAR(fabsf(rock->M.m[0]), fabsf(half.Transform().m[0]), 1e-4f);
  EXPECT_LT(rock->M.m[0], 0.99f);
  // A tag of any other value on the next key still jumps.
  Anim.tags[2] = 2;
  PlayAt(1.2f);
  EXPECT_FLOAT_EQ(ANIM_DT, 2);
}

TEST_F(Playback, ASinglePlayStopsPastItsEndAndPutsTheObjectsBack) {
  Keys(4);
  ANIM_Start();
  const CVector start = Anim.startPositionAdded[0];
  ASSERT_NE(start.x, 77);
  TAG_ANIM_SINGLE = 1;
  LEVELEDIT_TIME_DT = 10;  // 0.1 key a frame
  PlayAt(4.85f);
  EXPECT_EQ(ANIM, 1);  // 4.95: still playing
  rock->Coo.Init(77, 0, 0);
  PlayAt(4.95f);  // 5.05: past nbFrames + 1
  EXPECT_EQ(ANIM, 0);
  EXPECT_FLOAT_EQ(ANIM_DT, 0);
  EXPECT_EQ(Anim.key, 0);
  EXPECT_FLOAT_EQ(rock->Coo.x, start.x);

  // A running secondary scene stops past nbFrames and keeps its time.
  ActualScene = &Scene;
  ANIM_DT = 3.85f;
  EXPECT_EQ(ANIM_PlayActual(), 0);
  ANIM_DT = 3.95f;
  EXPECT_EQ(ANIM_PlayActual(), 1);
  EXPECT_NEAR(ANIM_DT, 4.05f, 1e-5f);
  TAG_ANIM_SINGLE = 0;
  ANIM_DT = 4.95f;
  EXPECT_EQ(ANIM_PlayActual(), 0);
  EXPECT_NEAR(ANIM_DT, 0.05f, 1e-5f);
}

TEST_F(Playback, WhichObjectsTheKeysDrive) {
  Keys(4);
  struct Case {
    const char* what;
    int animAdded, exclude;
    unsigned char frozenWorld, drivenByPhysics;
    float rockX, rockRotY, wallX;
  } cases[] = {
      {"driven", 1, -666, 0, 0, 5, 45, 5},
      {"position only keeps Rot", 111, -666, 0, 0, 5, 7, 5},
      {"excluded stays", 1, 0, 0, 0, -1, 7, 5},
      {"frozen world object stays", 1, -666, 1, 0, 5, 45, -1},
      {"world object driven by physics stays", 1, -666, 0, 1, 5, 45, -1},
      {"not driven: M from its own pose", 0, -666, 0, 0, -1, 7, 5},
  };
  for (const Case& c : cases) {
    for (int k = 0; k <= 4; ++k) Anim.rotationAddedKeys[0][k].Init(0, 90.0f * (float)k, 0);
    rock->Coo.Init(-1, 0, 0);
    rock->Rot.Init(0, 7, 0);
    wall->Coo.Init(-1, 0, 0);
    Scene.AddedAnimated[0] = (unsigned char)c.animAdded;
    Scene.AddedEnvironments[0] = c.exclude;
    frozen[0] = c.frozenWorld;
    wall->EnvPhysic = c.drivenByPhysics;
    PlayAt(0.5f);
    EXPECT_NEAR(rock->Coo.x, c.rockX, 1e-4f) << c.what;
    EXPECT_NEAR(rock->Rot.y, c.rockRotY, 1e-4f) << c.what;
    EXPECT_NEAR(wall->Coo.x, c.wallX, 1e-4f) << c.what;
  }
  EXPECT_FLOAT_EQ(rock->M.m[12], -1);  // the last case rebuilt M at its own Coo
  // The scene's animation-off flag: nothing moves.
  Scene.AddedAnimated[0] = 1;
  Scene.AddedEnvironments[0] = -666;
  frozen[0] = 0;
  wall->EnvPhysic = 0;
  Scene.animDisabled = 1;
  wall->Coo.Init(-1, 0, 0);
  PlayAt(0.5f);
  EXPECT_FLOAT_EQ(wall->Coo.x, -1);
}

TEST_F(Playback, BoneTreeKeyNumbers) {
  Keys(4);
  CTree* tree = new CTree;
  Scene.WorldTrees[0] = tree;
  struct Case {
    float c0, c1;
    bool shown;
    int a, b;
    float t;
  } cases[] = {
      {3, 7, true, 3, 7, 0},        // far apart: key 3 the whole interval
      {3, 4, true, 3, 4, 0.25f},    // adjacent: a blend at t = 0.25
      {5, 4, true, 4, 5, 0.75f},    // 5 -> 4 at 0.25 is 4.75
      {NAN, 4, false, 0, 0, 0},     // no number: out of range
      {3, NAN, false, 0, 0, 0},
      {-1, 2, false, 0, 0, 0},
      {3, 1024, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Anim.morphKeys[0][1] = c.c0;
    Anim.morphKeys[0][2] = c.c1;
    tree->LastKeyA = tree->LastKeyB = -9;
    tree->LastT = -9;
    PlayAt(1.25f);
    if (c.shown) {
      EXPECT_EQ(tree->LastKeyA, c.a) << c.c0 << " " << c.c1;
      EXPECT_EQ(tree->LastKeyB, c.b) << c.c0 << " " << c.c1;
      EXPECT_NEAR(tree->LastT, c.t, 1e-4f) << c.c0 << " " << c.c1;
    } else {
      EXPECT_EQ(tree->LastKeyA, -9) << c.c0 << " " << c.c1;
    }
  }
  Scene.WorldTrees[0] = nullptr;
  delete tree;
}

TEST_F(Playback, KeysOutsideTheRecordMoveNothing) {
  Keys(4);
  struct Case {
    int k0, k1;
  } cases[] = {{-1, 0}, {0, -1}, {5, 0}, {4, 5}, {8191, 0}, {1 << 30, 1}};
  for (const Case& c : cases) {
    Camera.Init(-5, -5, -5);
    Scene.CamZoom = 99;
    wall->Coo.Init(-5, 0, 0);
    rock->Coo.Init(-5, 0, 0);
    InterpolationAnimationCamera(&Scene, &Anim, c.k0, c.k1, 0.5f);
    InterpolationAnimationWorldObject(&Scene, &Anim, 0, c.k0, c.k1, 0.5f);
    InterpolationAnimationWorldObjectAdded(&Scene, &Anim, 0, c.k0, c.k1, 0.5f);
    EXPECT_FLOAT_EQ(Camera.x, -5) << c.k0 << " " << c.k1;
    EXPECT_FLOAT_EQ(Scene.CamZoom, 99) << c.k0 << " " << c.k1;
    EXPECT_FLOAT_EQ(wall->Coo.x, -5) << c.k0 << " " << c.k1;
    EXPECT_FLOAT_EQ(rock->Coo.x, -5) << c.k0 << " " << c.k1;
  }
  // Object slots past the counts, and no scene or record.
  InterpolationAnimationWorldObject(&Scene, &Anim, 1, 0, 1, 0.5f);
  InterpolationAnimationWorldObjectAdded(&Scene, &Anim, -1, 0, 1, 0.5f);
  InterpolationAnimationCamera(nullptr, &Anim, 0, 1, 0.5f);
  InterpolationAnimationCamera(&Scene, nullptr, 0, 1, 0.5f);
  EXPECT_FLOAT_EQ(Camera.x, -5);
}

TEST_F(Playback, ThePlayTimeNeverReadsATagPastTheTable) {
  ANIM_SetNbFrames(8190);
  Anim.tags[8190] = 1;
  Anim.tags[8191] = 0;
  LEVELEDIT_TIME_DT = 1;
  struct Case {
    float time;
  } cases[] = {{8190.5f}, {1e9f}, {-3}, {NAN}, {INFINITY}};
  for (const Case& c : cases) {
    PlayAt(c.time);
    EXPECT_GE(ANIM_DT, 0) << c.time;
    EXPECT_LE(ANIM_DT, 8191) << c.time;
  }
  // A loaded record whose count passes the table plays within it.
  Anim.nbFrames = 20000;
  PlayAt(8190.9f);
  EXPECT_LE(ANIM_DT, 8191);
}

TEST_F(Playback, SpeedTenAtSixtyFramesASecondPlaysPointSixKeysASecond) {
  Keys(4);
  LEVELEDIT_TIME_DT = 1;  // one sixtieth of a second a frame
  ANIM = 1;
  ANIM_DT = 0;
  for (int f = 0; f < 60; ++f) ANIM_Play();
  EXPECT_NEAR(ANIM_DT, 0.6f, 1e-4f);
  EXPECT_NEAR(Camera.x, 6, 1e-3f);
}

TEST_F(Playback, MorphKeysOfAddedObjectsOutsideTheirRangeAreNotShown) {
  // DoMorphAdded is the scripting side's; only the bounds are seen here: no
  // crash and no change of the pose for NaN or out-of-range morph keys.
  Keys(4);
  rock->nKeys = 3;
  const float bad[] = {NAN, -1, 3, 1e9f};
  for (float c : bad) {
    Anim.morphAddedKeys[0][0] = c;
    PlayAt(0.5f);
    EXPECT_NEAR(rock->Coo.x, 5, 1e-4f) << c;
  }
  rock->nKeys = 0;
}

TEST(PlayCallback, TheFixedContextCallbackAnswers1022) { EXPECT_EQ(envmapping_shadow_misc(0, 1, 2, 3, 4), 1022); }

// An added object's matrix is exactly (to the bit, NaN aside) the rotation in
// degrees, then the slerped orientation, then the position, as the matrix
// builders make it: for turns of every size, signed zeros, a quarter turn that
// leaves exact zeros, the unit quaternion, and angles or keys that are no number.
TEST_F(Playback, AnAddedObjectsMatrixIsItsRotationThenOrientationThenPosition) {
  const float nan = NAN, inf = INFINITY;
  const struct {
    CVector r0, r1;
    float q0[4], q1[4];  // s, x, y, z
    float t;
  } cases[] = {
      {{10, 20, 30}, {50, -70, 390}, {1, 0, 0, 0}, {0.6f, 0.8f, 0, 0}, 0.3f},
      {{0, 90, 0}, {0, 90, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, -0.5f}, 0.75f},
      {{-0.0f, 0, -0.0f}, {-0.0f, 0, -0.0f}, {1, 0, 0, 0}, {1, 0, 0, 0}, 0.5f},
      {{0, 325.467468f, 196.915421f}, {0, 325.467468f, 196.915421f}, {1, 0, 0, 0}, {1, 0, 0, 0}, 0.5f},  // -0 terms
      {{180, -90, 0}, {180, -90, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, 0.1f},
      {{0, nan, 0}, {0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, 0.5f},
      {{0, 0, 0}, {inf, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, 0.5f},
      {{5, 6, 7}, {8, 9, 10}, {1, 0, 0, 0}, {0, inf, 0, 0}, 0.5f},
  };
  Keys(2);
  for (const auto& c : cases) {
    Anim.rotationAddedKeys[0][0] = c.r0;
    Anim.rotationAddedKeys[0][1] = c.r1;
    CQuaternion* q = Anim.quaternionKeys[0];
    q[0].s = c.q0[0], q[0].x = c.q0[1], q[0].y = c.q0[2], q[0].z = c.q0[3];
    q[1].s = c.q1[0], q[1].x = c.q1[1], q[1].y = c.q1[2], q[1].z = c.q1[3];
    PlayAt(c.t);
    CQuaternion slerped;
    slerped.Slerp(&q[0], &q[1], c.t);
    CMatrix expected;
    expected.Id();
    expected.RotationDegre(rock->Rot);
    expected.Mq(slerped);
    expected.Translation(rock->Coo);
    for (int j = 0; j < 16; ++j) {
      const float e = expected.m[j], got = rock->M.m[j];
      if (isnan(e)) {
        EXPECT_TRUE(isnan(got)) << "t " << c.t << ", element " << j;
      } else {
        EXPECT_EQ(memcmp(&e, &got, sizeof e), 0) << "t " << c.t << ", element " << j << ": " << e << " vs " << got;
      }
    }
  }
}

}  // namespace

}  // namespace tabs_test
