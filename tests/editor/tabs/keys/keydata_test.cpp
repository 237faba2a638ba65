// The editor scene's key frames on Anim: the start pose and its return, the
// key arrays as the frame count changes, keys recorded and read into the
// scene, and the resets.
#include <math.h>

#include "../tabs_fixture.h"
#include "editor/state/view.h"
#include "editor/tabs/camerasetup.h"
#include "modelling/bones/bonetree.h"

namespace tabs_test {
namespace {

class AnimKeys : public TabsTest {
 protected:
  CObject3D* rock = nullptr;
  CObject3D* wall = nullptr;
  void SetUp() override {
    TabsTest::SetUp();
    rock = MakeCube("ROCK", 1);
    rock->Coo.Init(1, 2, 3);
    rock->Rot.Init(0, 90, 0);
    AddAdded(rock);
    wall = MakeCube("WALL", 1);
    wall->Coo.Init(-4, 0, 0);
    AddWorld(wall);
  }
};

TEST_F(AnimKeys, TheStartPoseComesBackWithKeyMinusOne) {
  ANIM_SetNbFrames(2);
  rock->Coo.Init(7, 7, 7);
  wall->Coo.Init(5, 5, 5);
  ANIM_Start();
  rock->Coo.Init(0, 0, 0);
  rock->Rot.Init(0, 0, 0);
  wall->Coo.Init(0, 0, 0);
  ANIM_GetKey(-1);
  EXPECT_FLOAT_EQ(rock->Coo.x, 7);
  EXPECT_FLOAT_EQ(rock->Rot.y, 90);
  EXPECT_FLOAT_EQ(wall->Coo.y, 5);
  // The camera is left alone.
  Camera.Init(3, 3, 3);
  ANIM_GetKey(-1);
  EXPECT_FLOAT_EQ(Camera.x, 3);
}

TEST_F(AnimKeys, KeyMinusOneDoesNothingWhilePlayingOrWithoutKeys) {
  ANIM_SetNbFrames(1);
  ANIM_Start();
  rock->Coo.Init(9, 9, 9);
  ANIM = 1;
  ANIM_GetKey(-1);
  EXPECT_FLOAT_EQ(rock->Coo.x, 9);
  ANIM = 0;
  ANIM_SetNbFrames(0);
  EXPECT_EQ(Anim.allocated, 0);
  ANIM_GetKey(-1);
  EXPECT_FLOAT_EQ(rock->Coo.x, 9);
  // The start pose was kept with the release.
  EXPECT_FLOAT_EQ(Anim.startPositionAdded[0].x, 1);
}

TEST_F(AnimKeys, FiveFramesGiveSixKeysOfTheCurrentPose) {
  ANIM_SetNbFrames(5);
  EXPECT_EQ(Anim.allocated, 1);
  EXPECT_EQ(Anim.nbFrames, 5);
  EXPECT_EQ(Anim.frame, 5);
  for (int k = 0; k <= 5; ++k) {
    EXPECT_FLOAT_EQ(Anim.positionAddedKeys[0][k].y, 2) << k;
    EXPECT_FLOAT_EQ(Anim.rotationAddedKeys[0][k].y, 90) << k;
    EXPECT_FLOAT_EQ(Anim.quaternionKeys[0][k].s, 1) << k;
    EXPECT_FLOAT_EQ(Anim.positionKeys[0][k].x, -4) << k;
    EXPECT_FLOAT_EQ(Anim.morphKeys[0][k], 0) << k;
    EXPECT_FLOAT_EQ(Anim.zoomKeys[k], Scene.CamZoom) << k;
  }
}

TEST_F(AnimKeys, GrowingCopiesTheLastButOneKeyAndShrinkingKeepsTheFirst) {
  ANIM_SetNbFrames(5);
  for (int k = 0; k <= 5; ++k) Anim.positionAddedKeys[0][k].x = (float)(10 * k);
  ANIM_SetNbFrames(8);
  EXPECT_EQ(Anim.nbFrames, 8);
  const float grown[] = {0, 10, 20, 30, 40, 50, 40, 40, 40};
  for (int k = 0; k <= 8; ++k) EXPECT_FLOAT_EQ(Anim.positionAddedKeys[0][k].x, grown[k]) << k;
  ANIM_SetNbFrames(3);
  EXPECT_EQ(Anim.frame, 3);
  for (int k = 0; k <= 3; ++k) EXPECT_FLOAT_EQ(Anim.positionAddedKeys[0][k].x, grown[k]) << k;
}

TEST_F(AnimKeys, AFrameWordPastTheKeysIsReadAsTheLastKey) {
  // A loaded record may carry any frame word; its arrays hold nbFrames + 1 keys.
  ANIM_SetNbFrames(2);
  for (int k = 0; k <= 2; ++k) Anim.positionAddedKeys[0][k].x = (float)k;
  Anim.frame = 1000000;
  ANIM_SetNbFrames(4);
  const float grown[] = {0, 1, 2, 1, 1};
  for (int k = 0; k <= 4; ++k) EXPECT_FLOAT_EQ(Anim.positionAddedKeys[0][k].x, grown[k]) << k;
  Anim.frame = -3;
  ANIM_SetNbFrames(5);
  EXPECT_EQ(Anim.nbFrames, 5);
  EXPECT_FLOAT_EQ(Anim.positionAddedKeys[0][0].x, 0);
}

TEST_F(AnimKeys, AKeyPutsObjectsAndWithTheCameraSwitchTheCameraAtIt) {
  ANIM_SetNbFrames(2);
  Anim.positionAddedKeys[0][1].Init(5, 6, 7);
  Anim.quaternionKeys[0][1].SetEuler(0, 0, 0);
  Anim.positionKeys[0][1].Init(8, 0, 0);
  Anim.rotationKeys[0][1].Init(0, 0, 45);
  Anim.cameraKeys[1].Init(1, 1, 1);
  TAG_ANIM_CAMERA = 0;
  Camera.Init(2, 2, 2);
  ANIM_GetKey(1);
  EXPECT_FLOAT_EQ(rock->Coo.z, 7);
  EXPECT_NEAR(rock->Rot.y, 0, 1e-4f);
  EXPECT_EQ(rock->Flags, 512);
  EXPECT_FLOAT_EQ(rock->M.m[12], 5);
  EXPECT_FLOAT_EQ(wall->Coo.x, 8);
  EXPECT_FLOAT_EQ(wall->Rot.z, 45);
  EXPECT_FLOAT_EQ(Camera.x, 2);
  TAG_ANIM_CAMERA = 1;
  ANIM_GetKey(1);
  EXPECT_FLOAT_EQ(Camera.x, 1);
  TAG_ANIM_CAMERA = 0;
  // A key past the last does nothing.
  wall->Coo.Init(0, 0, 0);
  ANIM_GetKey(3);
  EXPECT_FLOAT_EQ(wall->Coo.x, 0);
}

TEST_F(AnimKeys, AKeyShowsTheSelectedTreeKeyOnlyForAKeyNumberInRange) {
  ANIM_SetNbFrames(1);
  CTree* tree = new CTree;
  Scene.WorldTrees[0] = tree;
  Scene.Focus = 0;
  struct Case {
    float number;
    int shown;
  } cases[] = {{3.7f, 3}, {0, 0}, {NAN, -5}, {-1, -5}, {1024, -5}, {1e30f, -5}};
  for (const Case& c : cases) {
    Anim.morphKeys[0][1] = c.number;
    KEYFRAMER_KEYNUM = -5;
    ANIM_GetKey(1);
    EXPECT_EQ(KEYFRAMER_KEYNUM, c.shown) << c.number;
  }
  Scene.WorldTrees[0] = nullptr;
  delete tree;
  KEYFRAMER_KEYNUM = 0;
}

TEST_F(AnimKeys, TheKeyCountStaysWithinTheTagTable) {
  // Play reads the tag after the current key: 8,190 is the last key count.
  struct Case {
    int asked, kept;
  } cases[] = {{-3, 0}, {1, 1}, {8190, 8190}, {8191, 8190}, {1000000, 8190}};
  for (const Case& c : cases) {
    ANIM_SetNbFrames(0);
    ANIM_SetNbFrames(c.asked);
    EXPECT_EQ(Anim.nbFrames, c.kept) << c.asked;
    EXPECT_EQ(Anim.frame, c.kept) << c.asked;
    EXPECT_EQ(Anim.allocated, c.kept > 0 ? 1 : 0) << c.asked;
  }
}

TEST_F(AnimKeys, ARecordedKeyHoldsNoExtraRotationAndReadsRotBackFromTheOrientation) {
  ANIM_SetNbFrames(3);
  rock->Coo.Init(4, 5, 6);
  rock->Rot.Init(30, 0, 0);
  wall->Coo.Init(9, 0, 0);
  ANIM_SetKey(2);
  EXPECT_FLOAT_EQ(Anim.positionAddedKeys[0][2].z, 6);
  EXPECT_FLOAT_EQ(Anim.rotationAddedKeys[0][2].x, 0);
  EXPECT_FLOAT_EQ(Anim.rotationAddedKeys[0][2].y, 0);
  EXPECT_FLOAT_EQ(Anim.positionKeys[0][2].x, 9);
  // Other keys are untouched.
  EXPECT_FLOAT_EQ(Anim.positionAddedKeys[0][1].z, 3);
  rock->Rot.Init(0, 0, 0);
  rock->Coo.Init(0, 0, 0);
  ANIM_GetKey(2);
  EXPECT_NEAR(rock->Rot.x, 30, 1e-3f);
  EXPECT_NEAR(rock->Rot.y, 0, 1e-3f);
  EXPECT_FLOAT_EQ(rock->Coo.y, 5);
  // Keys outside 0 .. nbFrames and recording during play change nothing.
  rock->Coo.Init(-7, -7, -7);
  ANIM_SetKey(4);
  ANIM_SetKey(-1);
  ANIM = 1;
  ANIM_SetKey(1);
  ANIM = 0;
  EXPECT_FLOAT_EQ(Anim.positionAddedKeys[0][1].x, 1);
}

TEST_F(AnimKeys, TheCameraAndSelectionKeysWriteTheirOwnFields) {
  ANIM_SetNbFrames(2);
  Camera.Init(1, 2, 3);
  Target.Init(4, 5, 6);
  Decalage.Init(7, 8, 9);
  Scene.CamZoom = 11;
  ANIM_SetCameraKey(1);
  EXPECT_FLOAT_EQ(Anim.cameraKeys[1].z, 3);
  EXPECT_FLOAT_EQ(Anim.targetKeys[1].x, 4);
  EXPECT_FLOAT_EQ(Anim.decalKeys[1].y, 8);
  EXPECT_FLOAT_EQ(Anim.zoomKeys[1], 11);
  Camera.Init(0, 0, 0);
  Target.Init(-1, -1, -1);
  Scene.CamZoom = 12;
  ANIM_SetTargetKey(2);
  EXPECT_FLOAT_EQ(Anim.targetKeys[2].x, -1);
  EXPECT_FLOAT_EQ(Anim.zoomKeys[2], 12);
  EXPECT_FLOAT_EQ(Anim.cameraKeys[2].z, Anim.startCamera.z);
  ANIM_ResetCamera();
  EXPECT_FLOAT_EQ(Anim.cameraKeys[1].z, Anim.startCamera.z);
  EXPECT_FLOAT_EQ(Anim.zoomKeys[2], Anim.startZoom);

  // Bone-tree key: without a selected world object nothing changes.
  KEYFRAMER_KEYNUM = 6;
  Scene.Focus = -1;
  ANIM_SetKeyKey(1);
  Scene.Focus = 5;
  ANIM_SetKeyKey(1);
  EXPECT_FLOAT_EQ(Anim.morphKeys[0][1], 0);
  Scene.Focus = 0;
  ANIM_SetKeyKey(1);
  EXPECT_FLOAT_EQ(Anim.morphKeys[0][1], 6);
  rock->CurrentKey = 2;
  ANIM_SetMorphKey(1);
  EXPECT_FLOAT_EQ(Anim.morphAddedKeys[0][1], 2);
  KEYFRAMER_KEYNUM = 0;
}

TEST_F(AnimKeys, TheCameraKeepsAZoomOfAtLeastOneHalf) {
  struct Case {
    float zoom, kept;
  } cases[] = {{0.2f, 0.5f}, {-4, 0.5f}, {0.5f, 0.5f}, {3, 3}};
  Scene.CamXDep = 1024;  // a quarter turn: Camera = (d cos b, sin b d, 0)
  Scene.CamYDep = 0;
  for (const Case& c : cases) {
    Scene.CamZoom = c.zoom;
    SetCamera();
    EXPECT_FLOAT_EQ(Scene.CamZoom, c.kept) << c.zoom;
    EXPECT_NEAR(Camera.x, c.kept, 1e-5f) << c.zoom;
  }
}

TEST_F(AnimKeys, ResetMakesEveryKeyTheCurrentPose) {
  ANIM_SetNbFrames(3);
  Anim.tags[1] = 1;
  rock->Coo.Init(-1, -1, -1);
  ANIM_Reset();
  for (int k = 0; k <= 3; ++k) EXPECT_FLOAT_EQ(Anim.positionAddedKeys[0][k].x, -1) << k;
  EXPECT_EQ(Anim.tags[1], 0);
  EXPECT_FLOAT_EQ(Anim.startPositionAdded[0].x, -1);
}

TEST_F(AnimKeys, TheResetsLeaveSpeedTenAndTheDefaultCamera) {
  ANIM_SetNbFrames(2);
  Anim.speed = 40;
  Scene.CamXDep = 0;
  Scene.CamZoom = 3;
  rock->Coo.Init(50, 0, 0);
  ANIM_KillReset();
  EXPECT_EQ(Anim.speed, 10);
  EXPECT_EQ(Anim.allocated, 0);
  EXPECT_EQ(Anim.nbFrames, 0);
  EXPECT_EQ(Anim.positionAddedKeys[0], nullptr);
  EXPECT_EQ(Scene.CamXDep, 512);
  EXPECT_EQ(Scene.CamYDep, -128);
  EXPECT_FLOAT_EQ(Scene.CamZoom, 15);
  // Camera = (sin a cos b, sin b, cos a cos b) x 15 with a = 512, b = -128 in 1/4096 turns.
  EXPECT_NEAR(Camera.x, 15 * sinf(512 * 0.0015339808f) * cosf(-128 * 0.0015339808f), 1e-4f);
  EXPECT_NEAR(Camera.y, 15 * sinf(-128 * 0.0015339808f), 1e-4f);
  EXPECT_FLOAT_EQ(rock->Coo.x, 50);
  // ANIM_Kill also puts the objects back at the start pose.
  ANIM_Kill();
  EXPECT_FLOAT_EQ(rock->Coo.x, 1);
}

}  // namespace
}  // namespace tabs_test
