// The editor camera: where the camera rules put the eye and the look-at point
// (stored camera, attached added objects, a focused clone, a fixed point,
// tracking), the view matrix with the eye matrix after it, an eye on its target,
// the catch-up step stopped and playing, and one stereo eye.
#include <limits.h>

#include "frame_fixture.h"

namespace {

void ExpectVector(const CVector& got, const CVector& want, const char* what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.z, want.z) << what;
}

class CameraTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    AddAdded(PlacedBox({5, 0, 0}, 1));   // added 0
    AddAdded(PlacedBox({0, 7, 0}, 1));   // added 1
    Scene.Clones[5].Position = CVector{1, 2, 3};
    Scene.Clones[SCENE_CLONES - 1].Position = CVector{4, 4, 4};
    Scene.Camera = CVector{-1, -1, -1};
    Scene.Target = CVector{-2, -2, -2};
  }
};

TEST_F(CameraTest, TheRulesPlaceTheEyeAndTarget) {
  const CVector start = {0, 0, -10}, aim = {0, 0, 10};
  const struct {
    const char* name;
    int mode, eyeOn, targetOn, fixed;
    CVector offset, point;
    CVector camera, target;
  } rows[] = {
      {"free", 0, -1, -1, 0, {0, 0, 0}, {0, 0, 0}, start, aim},
      {"stored camera ignores attachments", 666, 0, 1, 1, {0, 0, -3}, {9, 9, 9}, {-1, -1, -1}, {-2, -2, -2}},
      {"eye on added 0", 0, 0, -1, 0, {0, 0, 0}, {0, 0, 0}, {5, 0, 0}, aim},
      {"eye index at the count", 0, 2, -1, 0, {0, 0, 0}, {0, 0, 0}, start, aim},
      {"target on added 1", 0, -1, 1, 0, {0, 0, 0}, {0, 0, 0}, start, {0, 7, 0}},
      {"target index at the count", 0, -1, 2, 0, {0, 0, 0}, {0, 0, 0}, start, aim},
      {"focused clone moves the eye too", 0, -1, -2 - 5, 0, {0, 0, -4}, {0, 0, 0}, {1, 2, -1}, {1, 2, 3}},
      {"last clone", 0, -1, -2 - (SCENE_CLONES - 1), 0, {0, 1, 0}, {0, 0, 0}, {4, 5, 4}, {4, 4, 4}},
      {"clone 16384 leaves both", 0, -1, -2 - SCENE_CLONES, 0, {0, 0, -4}, {0, 0, 0}, start, aim},
      {"most negative clone number", 0, -1, INT_MIN, 0, {0, 0, -4}, {0, 0, 0}, start, aim},
      {"fixed point replaces an attached target", 0, -1, 1, 1, {0, 0, -1}, {9, 9, 9}, {9, 9, 8}, {9, 9, 9}},
      {"tracking wins over an attached eye", 1, 0, -1, 0, {0, 1, -3}, {0, 0, 0}, {0, 1, 7}, aim},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Camera = start;
    Target = aim;
    TAG_CAMERA = r.mode;
    TAG_ATTACH_CAMERA = r.eyeOn;
    TAG_ATTACH_TARGET = r.targetOn;
    ZOBIOS = r.fixed;
    zobie = r.offset;
    zobie2 = r.point;
    EditorCameraRules(false);
    ExpectVector(Camera, r.camera, "camera");
    ExpectVector(Target, r.target, "target");
    ExpectVector(TMP_Camera, r.camera, "copy of the camera");
    ExpectVector(TMP_Target, r.target, "copy of the target");
  }
}

// Eye at (0, 0, -10) looking at the origin: the view moves the world by (0, 0,
// 10); an eye matrix translating by (1, 0, 0) is applied after it.
TEST_F(CameraTest, TheEyeMatrixFollowsTheView) {
  Camera = CVector{0, 0, -10};
  Target = CVector{0, 0, 0};
  Scene.EyeMatrix.Id();
  Scene.EyeMatrix.Translation(CVector{1, 0, 0});
  EditorCameraRules(false);
  EXPECT_NEAR(MVIEW.m[12], 1, 1e-5);
  EXPECT_NEAR(MVIEW.m[13], 0, 1e-5);
  EXPECT_NEAR(MVIEW.m[14], 10, 1e-5);
}

// A zero tracking offset puts the eye on the target: the last view stays.
TEST_F(CameraTest, AnEyeOnItsTargetKeepsTheLastView) {
  Camera = CVector{0, 0, -10};
  Target = CVector{0, 0, 0};
  EditorCameraRules(false);
  const CMatrix kept = MVIEW;
  TAG_CAMERA = 1;
  zobie = CVector{0, 0, 0};
  Target = CVector{3, 3, 3};
  EditorCameraRules(false);
  ExpectVector(Camera, Target, "eye on the target");
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(MVIEW.m[k], kept.m[k]) << k;
}

int animationSteps = 0;
void CountStep() { ++animationSteps; }

TEST_F(CameraTest, TheCatchUpStepLoadsTheRendererOnlyWhilePlaying) {
  animationSteps = 0;
  AnimationStepHook = CountStep;
  Camera = CVector{0, 0, -10};
  Target = CVector{0, 0, 0};
  CMatrix marker;
  marker.Id();
  marker.Translation(CVector{7, 7, 7});
  Render.LoadViewMatrix(marker);
  DuzodClearLog();
  Process();
  EXPECT_EQ(animationSteps, 0);
  EXPECT_EQ(ScenePlayMarker, 0);
  EXPECT_EQ(DuzodLogCount(), 0);
  EXPECT_FLOAT_EQ(Render.view.m[12], 7);
  EXPECT_NEAR(MVIEW.m[14], 10, 1e-5);  // the camera globals are still refreshed

  ANIM = 1;
  Process();
  EXPECT_EQ(animationSteps, 1);
  EXPECT_EQ(ScenePlayMarker, 15);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(Render.view.m[k], MVIEW.m[k]) << k;
  EXPECT_FLOAT_EQ(Render.viewport[2], (float)RENDERX);
  EXPECT_FLOAT_EQ(Render.viewport[3], (float)RENDERY);
}

// One stereo eye aims at the current added object and leaves the eye matrix reset.
TEST_F(CameraTest, AStereoEyeAimsAtTheCurrentAddedObject) {
  Scene.Focus = 1;
  Camera = CVector{0, 0, -10};
  Target = CVector{0, 0, 10};
  CMatrix eye;
  eye.Id();
  eye.Translation(CVector{0.5f, 0, 0});
  SingleEyeRender(eye);
  ExpectVector(Target, CVector{0, 7, 0}, "target");
  EXPECT_EQ(TAG_VARIABLE_VR, 0);
  CMatrix id;
  id.Id();
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(Scene.EyeMatrix.m[k], id.m[k]) << k;
  // The eye's offset was in the view it built.
  CMatrix plain;
  plain.Id();
  plain.View(Camera, Target - Camera, 0);
  EXPECT_NEAR(MVIEW.m[12], plain.m[12] + 0.5f, 1e-5);
  // The frame step's rules leave the target where they find it.
  Target = CVector{0, 0, 10};
  EditorCameraRules(false);
  ExpectVector(Target, CVector{0, 0, 10}, "frame step target");
}

// While playing, each eye begins and ends a frame of its own; the window
// drawings count down one per eye.
TEST_F(CameraTest, StereoEyesCountDownTheirWindowDrawings) {
  Render.END();  // each eye begins its own frame
  ANIM = 1;
  STEREO_VR_PROCESS_WINDOWING = 2;
  CMatrix eye;
  eye.Id();
  const int want[] = {1, 0, 0};
  for (int w : want) {
    SingleEyeRender(eye);
    EXPECT_EQ(STEREO_VR_PROCESS_WINDOWING, w);
    EXPECT_FLOAT_EQ(Render.quadDecal[0], 0);
  }
  EXPECT_EQ(ScenePlayMarker, 15);
  EXPECT_EQ(secondary_rendertarget, 13);
  EXPECT_EQ(EYE_TYPE_VR, 0);  // no script draws the eyes
  ASSERT_TRUE(Render.BEGIN());
}

}  // namespace
