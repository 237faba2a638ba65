// The play camera: the eye and target the view resolves from the attachments,
// tracking and the fixed point, the view matrix and its five products, views
// built for off-screen passes, the focal distance and planes; the focus and
// tracking built-ins, the orbit and its update; eyes on their targets, focal
// distances that cannot be kept and clone numbers outside the table.
#include <limits.h>
#include <math.h>
#include <stdio.h>

#include <fstream>
#include <sstream>

#include "platform/duzod/startup.h"  // Required for: WY
#include "scene/savestate.h"         // Required for: TOGGLE_ADDED
#include "scriptapi/script_anim.h"   // Required for: the product matrices, BAKMVIEW
#include "scriptapi/world/camera.h"
#include "temp_dir.h"
#include "world_fixture.h"

namespace {

using world::Args;
using world::ExpectMatrix;
using world::ExpectVector;

class Camera101 : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Added({5, 0, 0});  // added 0
    Added({0, 7, 0});  // added 1
    Scene.Clones[0].Position = CVector{1, 2, 3};
    Scene.Clones[SCENE_CLONES - 1].Position = CVector{4, 4, 4};
    Scene.Focus = -1;
  }
  // The view matrix of an eye and target with a roll, as CMatrix::View gives it.
  static CMatrix ViewOf(CVector eye, CVector target, float roll) {
    CMatrix m;
    m.Id();
    m.View(eye, target - eye, roll);
    return m;
  }
};

// SetViewMatrix's resolution: each row sets the attachment state, the eye and
// target start at (0, 0, -10) and (0, 0, 10).
TEST_F(Camera101, TheViewResolvesTheAttachments) {
  const CVector start = {0, 0, -10}, aim = {0, 0, 10};
  const struct {
    const char* name;
    int mode, eyeOn, targetOn, fixed, focus;
    CVector offset, point, camera, target;
  } rows[] = {
      {"free", 0, -1, -1, 0, -1, {0, 0, 0}, {0, 0, 0}, start, aim},
      {"666 takes the stored pair", 666, 0, -2, 1, 1, {0, 1, 0}, {9, 9, 9}, {-1, -1, -1}, {-2, -2, -2}},
      {"eye on added 0", 0, 0, -1, 0, -1, {0, 0, 0}, {0, 0, 0}, {5, 0, 0}, aim},
      {"eye at the added count is ignored", 0, 2, -1, 0, -1, {0, 0, 0}, {0, 0, 0}, start, aim},
      {"focus read as an added object", 0, -1, -1, 0, 1, {0, 0, 0}, {0, 0, 0}, start, {0, 7, 0}},
      {"focus at the count is ignored", 0, -1, -1, 0, 2, {0, 0, 0}, {0, 0, 0}, start, aim},
      {"target on added 1", 0, -1, 1, 0, -1, {0, 0, 0}, {0, 0, 0}, start, {0, 7, 0}},
      {"target at the added count is ignored", 0, -1, 2, 0, -1, {0, 0, 0}, {0, 0, 0}, start, aim},
      {"clone 0 carries the target, the eye follows in mode 0", 0, -1, -2, 0, -1, {0, 5, -10}, {0, 0, 0},
       {1, 7, -7}, {1, 2, 3}},
      {"the last clone", 0, -1, -2 - (SCENE_CLONES - 1), 0, -1, {0, 1, 0}, {0, 0, 0}, {4, 5, 4}, {4, 4, 4}},
      {"no clone record 16384", 0, -1, -2 - SCENE_CLONES, 0, -1, {0, 5, 0}, {0, 0, 0}, start, aim},
      {"no clone record at INT_MIN", 0, -1, INT_MIN, 0, -1, {0, 5, 0}, {0, 0, 0}, start, aim},
      {"the fixed point wins over an attached target", 0, -1, 1, 1, -1, {0, 0, -1}, {9, 9, 9}, {9, 9, 8},
       {9, 9, 9}},
      {"tracking puts the eye behind the target", 1, 0, 1, 0, -1, {0, 1, -3}, {0, 0, 0}, {0, 8, -3}, {0, 7, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Camera = start;
    Target = aim;
    Scene.Camera = CVector{-1, -1, -1};
    Scene.Target = CVector{-2, -2, -2};
    TAG_CAMERA = r.mode;
    TAG_ATTACH_CAMERA = r.eyeOn;
    TAG_ATTACH_TARGET = r.targetOn;
    ZOBIOS = r.fixed;
    Scene.Focus = r.focus;
    zobie = r.offset;
    zobie2 = r.point;
    SetViewMatrix();
    ExpectVector(Camera, r.camera, "eye");
    ExpectVector(Target, r.target, "target");
    ExpectVector(TMP_Camera, r.camera, "kept eye");
    ExpectVector(Scene.Camera, r.camera, "stored eye");
    ExpectVector(Scene.Target, r.target, "stored target");
    ExpectMatrix(MVIEW, ViewOf(r.camera, r.target, 0), "view");
    ExpectMatrix(Render.view, MVIEW, "loaded view");
  }
}

TEST_F(Camera101, TheViewRunsTheEditorCameraFirstAndGivesTheFiveProducts) {
  static int calls;
  calls = 0;
  SCRIPT_VIEW_HOOKS.OrbitEye = [] {
    calls = calls * 10 + 1;
    Camera = CVector{0, -3, -9};
  };
  SCRIPT_VIEW_HOOKS.FocusObject = [] {
    calls = calls * 10 + 2;
    Target = CVector{1, 0, 0};
  };
  Render.SetViewport(0, 0, 640, 480);
  Render.SetProjection(640, 480);
  CMatrix w;
  w.Id();
  w.RotationDegre(10, 20, 30);
  w.Translation(1, 2, 3);
  Render.LoadWorldMatrix(w);
  ROLL = 15;
  Scene.EyeMatrix.Id();
  Scene.EyeMatrix.Translation(CVector{0.5f, 0, 0});
  SetViewMatrix();
  EXPECT_EQ(calls, 12);
  CMatrix v = ViewOf({0, -3, -9}, {1, 0, 0}, 15) * Scene.EyeMatrix;
  ExpectMatrix(MVIEW, v, "view with the roll and the eye matrix");
  const CMatrix W = Render.world, V = Render.view, P = Render.proj, VP = Render.screen;
  ExpectMatrix(WORLD_VIEW, W * V, "W V");
  ExpectMatrix(WORLD_VIEW_PROJ, W * V * P, "W V P");
  ExpectMatrix(WORLD_VIEW_PROJ_VIEWPORT, W * V * P * VP, "W V P VP", 1e-2f);
  ExpectMatrix(VIEW_PROJ, V * P, "V P");
  ExpectMatrix(VIEW_PROJ_VIEWPORT, V * P * VP, "V P VP", 1e-2f);
  Render.LoadWorldMatrixId();
}

TEST_F(Camera101, StoredAndBasicPairsAndTheRoll) {
  Scene.Camera = CVector{1, 1, 1};
  Scene.Target = CVector{2, 2, 2};
  Target = CVector{0, 0, 10};
  script_setcamera(Args().F(0).F(-2).F(-8));
  Args stored, basic;
  script_get_camera(stored.Out(3));
  script_get_camera_gen(basic.Out(3));
  ExpectVector(stored.Vec(0), {1, 1, 1}, "getCamera keeps the stored eye");
  ExpectVector(basic.Vec(0), {0, -2, -8}, "getCameraBasic");
  ExpectMatrix(Render.view, ViewOf({0, -2, -8}, {0, 0, 10}, 0), "setCamera loads the view");
  const CMatrix before = MVIEW;
  script_set_roll(Args().F(30));
  ExpectMatrix(MVIEW, before, "setRoll alone");
  EXPECT_FLOAT_EQ(ROLL, 30);
  script_settarget(Args().F(0).F(0).F(11));
  ExpectMatrix(MVIEW, ViewOf({0, -2, -8}, {0, 0, 11}, 30), "the next rebuild takes the roll");
  Args t;
  script_get_target_gen(t.Out(3));
  ExpectVector(t.Vec(0), {0, 0, 11}, "getTargetBasic");
}

TEST_F(Camera101, The666PairAndTheTwoRetrieves) {
  Camera = CVector{0, 0, -5};
  Target = CVector{0, 0, 5};
  TAG_ATTACH_CAMERA = 0;
  TAG_ATTACH_TARGET = -2;
  ZOBIOS = 1;
  zobie = CVector{3, 3, 3};
  script_set_value_camera(Args().V(1, 2, 3));
  script_set_value_target(Args().V(4, 5, 6));
  EXPECT_EQ(TAG_CAMERA, 666);
  ExpectVector(TMP_Camera666, {0, 0, -5}, "the eye replaced");
  ExpectVector(TMP_Target666, {0, 0, 5}, "the target replaced");
  SetViewMatrix();
  ExpectVector(Camera, {1, 2, 3}, "setCameraV's eye exactly");
  ExpectVector(Target, {4, 5, 6}, "setTargetV's target exactly");
  script_retrieve2(Args());
  EXPECT_EQ(TAG_CAMERA, 0);
  ExpectVector(Camera, {0, 0, -5}, "retrieveCameraTarget2");
  ExpectVector(Scene.Camera, {1, 2, 3}, "the stored pair is not written");
  TMP_Camera = CVector{7, 0, 0};
  TMP_Target = CVector{7, 0, 1};
  script_retrieve(Args());
  ExpectVector(Scene.Camera, {7, 0, 0}, "retrieveCameraTarget stores the pair");
  ExpectMatrix(Render.view, ViewOf({7, 0, 0}, {7, 0, 1}, 0), "and loads its view");
}

TEST_F(Camera101, OwnViewsAndViewsForRendering) {
  Camera = CVector{0, 0, -4};
  Target = CVector{0, 0, 4};
  Scene.EyeMatrix.Id();
  Scene.EyeMatrix.Translation(CVector{0, 1, 0});
  script_setCT(Args().V(1, 0, 0).V(1, 0, 9).F(20));
  ExpectVector(TMP_Camera, {0, 0, -4}, "the view replaced");
  ExpectVector(Scene.Camera, {1, 0, 0}, "the scene's pair");
  EXPECT_FLOAT_EQ(ROLL, 0);
  ExpectMatrix(Render.view, ViewOf({1, 0, 0}, {1, 0, 9}, 20) * Scene.EyeMatrix, "own view");
  const CMatrix loaded = Render.view;
  script_set_view_for_rendering(Args().V(0, 5, 0).V(0, 5, 1).F(10));
  ExpectMatrix(MVIEW, ViewOf({0, 5, 0}, {0, 5, 1}, 10), "no eye matrix");
  ExpectMatrix(Render.view, loaded, "not loaded");
  ExpectVector(Scene.Target, {0, 5, 1}, "stored target");
  Camera_old = CVector{2, 0, 0};
  Target_old = CVector{2, 0, 3};
  ROLL = 5;
  script_restore_rendering(Args());
  ExpectVector(Camera, {2, 0, 0}, "the tab's eye");
  ExpectVector(Scene.Target, {2, 0, 3}, "the tab's target");
  ExpectMatrix(MVIEW, ViewOf({2, 0, 0}, {2, 0, 3}, 5), "restored view, unloaded");
  ExpectMatrix(Render.view, loaded, "still not loaded");
  float script[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  script_set_matrix_view_for_rendering(Args().M(script));
  EXPECT_FLOAT_EQ(MVIEW.m[12], 5);
}

// No operation fills the backup: the reset puts the eye, the target and the
// stored pair at the origin and the view at the identity (a writer found later
// changes this test knowingly).
TEST_F(Camera101, ResetViewForRenderingGoesToTheUnfilledBackup) {
  Camera = CVector{1, 2, 3};
  Scene.Camera = CVector{4, 5, 6};
  MVIEW.Translation(1, 1, 1);
  script_reset_view_for_rendering(Args());
  ExpectVector(Camera, {0, 0, 0}, "eye");
  ExpectVector(Target, {0, 0, 0}, "target");
  ExpectVector(Scene.Camera, {0, 0, 0}, "stored eye");
  CMatrix id;
  id.Id();
  ExpectMatrix(MVIEW, id, "view");
  ExpectMatrix(BAKMVIEW, id, "backup view");
}

TEST_F(Camera101, ResetCameraTargetViewResolvesWithoutTheEditorCameraOrTheStoredPair) {
  SCRIPT_VIEW_HOOKS.OrbitEye = [] { Camera = CVector{99, 99, 99}; };
  Camera = CVector{0, 0, -3};
  Scene.Camera = CVector{8, 8, 8};
  TAG_ATTACH_TARGET = 1;
  script_setcameratarget(Args());
  ExpectVector(TMP_Target, {0, 7, 0}, "resolved target");
  ExpectVector(TMP_Camera, {0, 0, -3}, "no orbit eye");
  ExpectVector(Scene.Camera, {8, 8, 8}, "stored pair unwritten");
  ExpectMatrix(Render.view, ViewOf({0, 0, -3}, {0, 7, 0}, 0), "loaded");
}

// An eye on its target has no view direction: every rebuild keeps the view it
// had and loads nothing.
TEST_F(Camera101, AnEyeOnItsTargetKeepsTheView) {
  const struct {
    const char* name;
    void (*call)();
  } rows[] = {
      {"SetViewMatrix", [] { SetViewMatrix(); }},
      {"setCamera", [] { script_setcamera(Args().F(1).F(1).F(1)); }},
      {"setTarget", [] { script_settarget(Args().F(1).F(1).F(1)); }},
      {"setOwnView", [] { script_setCT(Args().V(3, 3, 3).V(3, 3, 3).F(0)); }},
      {"retrieveCameraTarget", [] { script_retrieve(Args()); }},
      {"retrieveCameraTarget2", [] { script_retrieve2(Args()); }},
      {"resetCameraTargetVIEW", [] { script_setcameratarget(Args()); }},
      {"setViewForRendering", [] { script_set_view_for_rendering(Args().V(2, 2, 2).V(2, 2, 2).F(0)); }},
      {"restoreViewForRendering", [] { script_restore_rendering(Args()); }},
      {"cameraViewUpdate", [] { script_view_update(Args()); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Camera = Target = CVector{1, 1, 1};
    TMP_Camera = TMP_Target = TMP_Camera666 = TMP_Target666 = CVector{1, 1, 1};
    Camera_old = Target_old = CVector{1, 1, 1};
    TAG_CAMERA = 666;
    Scene.Camera = Scene.Target = CVector{1, 1, 1};
    const CMatrix kept = ViewOf({0, 0, -10}, {0, 0, 0}, 0);
    MVIEW = kept;
    Render.LoadViewMatrix(kept);
    r.call();
    TAG_CAMERA = 0;
    ExpectMatrix(MVIEW, kept, "view kept");
    ExpectMatrix(Render.view, kept, "nothing loaded");
    for (float e : MVIEW.m) EXPECT_TRUE(isfinite(e));
  }
}

TEST_F(Camera101, FocalDistancesAndPlanes) {
  WY = 1080;
  Render.focal = 1;
  script_setfov(Args().F(90));
  EXPECT_NEAR(Render.focal, 240, 1e-3);  // RENDERY 480: half of it
  RENDERY = 768;
  script_setfov(Args().F(90));
  EXPECT_NEAR(Render.focal, 384, 1e-3);
  EXPECT_NEAR(script_getdistance(Args()), 384, 1e-3);
  script_set_distance(Args().F(-1));
  EXPECT_NEAR(Render.focal, 768, 1e-3);
  script_set_distance(Args().F(540));
  EXPECT_NEAR(Render.focal, 540, 1e-3);
  WY = 540;
  script_set_distance(Args().F(-5));
  EXPECT_NEAR(Render.focal, 384, 1e-3);
  script_setdistance(Args().F(500));
  EXPECT_FLOAT_EQ(Render.focal, 500);
  const int surface = Render.surface;
  Render.surface = -1;
  script_setfovbase(Args().F(90));
  EXPECT_NEAR(Render.focal, 384, 1e-3);
  Render.surface = surface;
  script_setnearfar(Args().F(0.5f).F(900));
  EXPECT_FLOAT_EQ(Render.zNear, 0.5f);
  EXPECT_FLOAT_EQ(Render.zFar, 900);
  script_set_frontback(Args().F(0.2f).F(800));
  EXPECT_FLOAT_EQ(FRONT, 0.2f);
  EXPECT_FLOAT_EQ(BACK, 800);
  EXPECT_FLOAT_EQ(Render.zNear, 0.2f);
  EXPECT_FLOAT_EQ(Render.zFar, 800);
  Render.proj.m[8] = -0.0123f;
  EXPECT_EQ(script_get_stereodecals(Args()), 22);
  Render.proj.m[8] = 0;
  EYE_TYPE_VR = 1;
  EXPECT_EQ(script_get_eye(Args()), 1);
  EYE_TYPE_VR = 0;
  EXPECT_EQ(script_render_vr_x(Args()), 0);
  EXPECT_EQ(script_render_vr_y(Args()), 0);
  Render.focal = 768;
  Render.zNear = 0.1f;
  Render.zFar = 3000;
}

// A zero, negative or infinite focal would stay with the renderer after play:
// it is not kept, and one log line says so.
TEST_F(Camera101, AFocalThatCannotProjectIsNotKept) {
  TempDir dir;
  char saved[sizeof ExecutablePath];
  memcpy(saved, ExecutablePath, sizeof saved);
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
  const struct {
    const char* name;
    void (*call)();
  } rows[] = {
      {"setFov(0)", [] { script_setfov(Args().F(0)); }},
      {"setFov(180)", [] { script_setfov(Args().F(180)); }},
      {"setFovBase(0)", [] { script_setfovbase(Args().F(0)); }},
      {"setDistanceToScreen(0)", [] { script_setdistance(Args().F(0)); }},
      {"setDistanceToScreen(-3)", [] { script_setdistance(Args().F(-3)); }},
      {"setDistanceToScreen(inf)", [] { script_setdistance(Args().F(INFINITY)); }},
      {"setDistanceToScreen(nan)", [] { script_setdistance(Args().F(NAN)); }},
      {"setDistancePerspective(0)", [] { script_set_distance(Args().F(0)); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Render.focal = 700;
    r.call();
    EXPECT_FLOAT_EQ(Render.focal, 700);
  }
  std::ifstream log(dir.File("log.txt"));
  std::stringstream text;
  text << log.rdbuf();
  int lines = 0;
  for (std::string line; std::getline(text, line);)
    if (line.find("focal distance") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 8) << text.str();
  memcpy(ExecutablePath, saved, sizeof saved);
  Render.focal = 768;
}

TEST_F(Camera101, IntrinsicsAndNamedFunctions) {
  Scene.Camera = CVector{0, 0, 0};
  Scene.Target = CVector{0, 0, 5};
  for (int axe : {0, 1, 7}) {
    Args a;
    script_get_camera_intrinsics(a.I(axe).Out(3));
    CVector want, d = {0, 0, 1};
    want.Base(d, axe);
    ExpectVector(a.Vec(1), want, "camera base " + std::to_string(axe));
    Args b;
    script_get_vector_intrinsics(b.I(axe).V(0, 0, 9).Out(3));
    ExpectVector(b.Vec(2), want, "vector base " + std::to_string(axe));
  }
  function_singleeye_draw = reinterpret_cast<Fonction*>(1);
  executeqelfunc = reinterpret_cast<Fonction*>(1);
  script_set_draw_singleeye(Args().S("nothing"));
  script_set_execute_qel(Args().S("nothing"));
  EXPECT_EQ(function_singleeye_draw, nullptr);
  EXPECT_EQ(executeqelfunc, nullptr);
}

class Focus151 : public Camera101 {};

TEST_F(Focus151, FocusBuiltinsSetTheAttachments) {
  World({0, 0, 0});
  Added({0, 0, 0}, {0, 90, 0});  // added 2, turned a quarter about y
  script_camera_focus(Args().I(0));
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(Scene.Focus, 0);
  TAG_ATTACH_CAMERA = TAG_ATTACH_TARGET = 4;
  ZOBIOS = TAG_CAMERA = 1;
  script_camera_focus_added(Args().I(1));
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(TAG_ATTACH_CAMERA, -1);
  EXPECT_EQ(TAG_ATTACH_TARGET, -1);
  EXPECT_EQ(ZOBIOS + TAG_CAMERA, 0);
  script_camera_focus_clone(Args().I(3));
  EXPECT_EQ(TAG_ATTACH_TARGET, -5);
  script_camera_focus_xyz(Args().F(1).F(2).F(3));
  EXPECT_EQ(ZOBIOS, 1);
  EXPECT_EQ(TAG_ATTACH_TARGET, -1);
  ExpectVector(zobie2, {1, 2, 3}, "fixed point");
  script_camera_follow_clone(Args().F(0).F(5).F(-10));
  ExpectVector(zobie, {0, 5, -10}, "offset");
  script_camera_added(Args().I(1));
  script_target_added(Args().I(0));
  EXPECT_EQ(TAG_ATTACH_CAMERA, 1);
  EXPECT_EQ(TAG_ATTACH_TARGET, 0);
  EXPECT_EQ(ZOBIOS, 0);
  script_camera_track(Args().F(0).F(0).F(-2));
  EXPECT_EQ(TAG_CAMERA, 1);
  script_no_camera_tack(Args());
  EXPECT_EQ(TAG_CAMERA, 0);
  // camerAddedZ on an unrotated object, then axes of the turned one.
  script_camera_track_added_z(Args().I(0));
  ExpectVector(zobie, {0, 0, -1}, "one unit behind along z");
  EXPECT_EQ(TAG_CAMERA, 1);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(TAG_ATTACH_CAMERA, -1);
  CMatrix r;
  r.Id();
  r.RotationDegre(0, 90, 0);
  const struct {
    int (*track)(Variable*);
    int (*axis)(Variable*);
    int k;
  } axes[] = {{script_camera_track_added_x, script_camera_track_camera_x, 0},
              {script_camera_track_added_y, script_camera_track_camera_y, 1},
              {script_camera_track_added_z, script_camera_track_camera_z, 2}};
  for (const auto& a : axes) {
    const CVector row = {r.m[4 * a.k], r.m[4 * a.k + 1], r.m[4 * a.k + 2]};
    a.track(Args().I(2));
    ExpectVector(zobie, -row, "tracking axis " + std::to_string(a.k));
    Args d;
    a.axis(d.I(2).Out(3));
    ExpectVector(d.Vec(1), row, "object axis " + std::to_string(a.k));
  }
}

TEST_F(Focus151, RefusedNumbersChangeNothing) {
  World({0, 0, 0});
  const struct {
    const char* name;
    int (*call)(Variable*);
    int n;
    const char* message;
  } rows[] = {
      {"focus", script_camera_focus, 1, "Number of -World Objects- is overpassed."},
      {"focus", script_camera_focus, -1, "Number of -World Objects- is overpassed."},
      {"focusAdded", script_camera_focus_added, 2, "Number of -Additionnals- is overpassed."},
      {"cameraAdded", script_camera_added, 2, "Number of -Additionnals- is overpassed."},
      {"targetAdded", script_target_added, -1, "Number of -Additionnals- is overpassed."},
      {"camerAddedX", script_camera_track_added_x, 2, "Number of -Additionnals- is overpassed."},
      {"camerAddedY", script_camera_track_added_y, 2, "Number of -Additionnals- is overpassed."},
      {"camerAddedZ", script_camera_track_added_z, 2, "Number of -Additionnals- is overpassed."},
      {"cameraObjectX", script_camera_track_camera_x, 2, "Number of -Additionnals- is overpassed."},
      {"cameraObjectY", script_camera_track_camera_y, 2, "Number of -Additionnals- is overpassed."},
      {"cameraObjectZ", script_camera_track_camera_z, 2, "Number of -Additionnals- is overpassed."},
      {"focusClone", script_camera_focus_clone, SCENE_CLONES, "Overbounds (focusClone in ) 16384 of [0..16383]"},
      {"focusClone", script_camera_focus_clone, -1, "Overbounds (focusClone in ) -1 of [0..16383]"},
      {"focusClone", script_camera_focus_clone, -2, "Overbounds (focusClone in ) -2 of [0..16383]"},
      {"focusClone", script_camera_focus_clone, INT_MIN,
       "Overbounds (focusClone in ) -2147483648 of [0..16383]"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.n));
    Clear();
    TAG_CAMERA = 0;
    TAG_ATTACH_CAMERA = TAG_ATTACH_TARGET = -1;
    ZOBIOS = 1;
    zobie = CVector{1, 1, 1};
    Scene.Focus = 0;
    TOGGLE_ADDED = 0;
    Args a;
    EXPECT_EQ(r.call(a.I(r.n).Out(3)), 0);
    EXPECT_EQ(Error(), r.message);
    EXPECT_EQ(ErrorFn(), r.name);
    EXPECT_EQ(TAG_CAMERA, 0);
    EXPECT_EQ(TAG_ATTACH_CAMERA + TAG_ATTACH_TARGET, -2);
    EXPECT_EQ(ZOBIOS, 1);
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(TOGGLE_ADDED, 0);
    ExpectVector(zobie, {1, 1, 1}, "offset");
  }
  Clear();
}

TEST_F(Focus151, OrbitValues) {
  script_camera_xy(Args().I(512).I(-320));
  script_camera_zoom(Args().F(20));
  EXPECT_EQ(script_camera_getx(Args()), 512);
  EXPECT_EQ(script_camera_gety(Args()), -320);
  EXPECT_FLOAT_EQ(script_camera_getzoom(Args()), 20);
  script_camera_rotation(Args().I(1).I(2).I(3));
  EXPECT_EQ(Scene.CamXDep + Scene.CamYDep, 3);
  EXPECT_FLOAT_EQ(Scene.CamZoom, 3);
  script_camera_rotation2(Args().F(90).F(45).F(10).F(7));
  EXPECT_EQ(CameraPosition, 1);
  EXPECT_FLOAT_EQ(XCameraPosition, 1024);
  EXPECT_NEAR(YCameraPosition, 512, 1e-3);
  EXPECT_FLOAT_EQ(ZoomCameraPosition, 10);
  EXPECT_FLOAT_EQ(ROLL, 7);
  script_camera_normal(Args());
  EXPECT_EQ(CameraPosition, 0);
}

TEST_F(Focus151, TheViewUpdateOrbitsAndAttaches) {
  World({0, 0, 0});
  Added({2, 0, 0});  // added 2
  Added({0, 0, 0});  // added 3
  const float k = 0.0015339808f;
  const struct {
    const char* name;
    int fixedOrbit, mode, eyeOn, targetOn, fixed, focus;
    float zoom;
    CVector offset, camera, target;
  } rows[] = {
      {"cameraPosition 90 0 10 about added 3 at the origin", 1, 0, -1, -1, 0, 3, 5, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}},
      {"the same about added 2 at (2, 0, 0)", 1, 0, -1, -1, 0, 2, 5, {0, 0, 0}, {12, 0, 0}, {2, 0, 0}},
      {"the scene's orbit", 0, 0, -1, -1, 0, 2, 5, {0, 0, 0},
       {2 + sinf(512 * k) * cosf(-320 * k) * 5, sinf(-320 * k) * 5, cosf(512 * k) * cosf(-320 * k) * 5},
       {2, 0, 0}},
      {"a zoom of 0.2 is raised to 0.5", 0, 0, -1, -1, 0, 2, 0.2f, {0, 0, 0},
       {2 + sinf(512 * k) * cosf(-320 * k) * 0.5f, sinf(-320 * k) * 0.5f, cosf(512 * k) * cosf(-320 * k) * 0.5f},
       {2, 0, 0}},
      {"666 ignores the orbit", 1, 666, 0, 1, 1, 2, 5, {0, 0, 0}, {-1, -1, -1}, {-2, -2, -2}},
      {"eye on added 1 then the target added to it", 1, 0, 1, -1, 0, 0, 5, {0, 0, 0}, {5, 7, 0}, {5, 0, 0}},
      {"clone 0 and the offset", 1, 0, -1, -2, 0, 0, 5, {0, 1, 0}, {1, 3, 3}, {1, 2, 3}},
      {"no clone record leaves the target", 1, 0, -1, -2 - SCENE_CLONES, 0, 0, 5, {0, 1, 0}, {10, 0, 0}, {0, 0, 9}},
      {"target on added 1", 1, 0, -1, 1, 0, 0, 5, {0, 0, 0}, {10, 0, 0}, {0, 7, 0}},
      {"target at the count is passed over", 1, 0, -1, 4, 0, 0, 5, {0, 0, 0}, {10, 0, 0}, {0, 0, 9}},
      {"focus outside the added objects", 1, 0, -1, -1, 0, 4, 5, {0, 0, 0}, {10, 0, 9}, {0, 0, 9}},
      {"the fixed point", 1, 0, -1, 1, 1, 0, 5, {1, 0, 0}, {10, 9, 9}, {9, 9, 9}},
      {"tracking", 1, 1, -1, 1, 0, 0, 5, {0, 0, -2}, {0, 7, -2}, {0, 7, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Target = CVector{0, 0, 9};
    Scene.Camera = CVector{-1, -1, -1};
    Scene.Target = CVector{-2, -2, -2};
    Scene.CamXDep = 512;
    Scene.CamYDep = -320;
    Scene.CamZoom = r.zoom;
    CameraPosition = char(r.fixedOrbit);
    XCameraPosition = 1024;
    YCameraPosition = 0;
    ZoomCameraPosition = 10;
    TAG_CAMERA = r.mode;
    TAG_ATTACH_CAMERA = r.eyeOn;
    TAG_ATTACH_TARGET = r.targetOn;
    ZOBIOS = r.fixed;
    zobie = r.offset;
    zobie2 = CVector{9, 9, 9};
    Scene.Focus = r.focus;
    script_view_update(Args());
    ExpectVector(Camera, r.camera, "eye", 1e-4f);
    ExpectVector(Target, r.target, "target");
    ExpectVector(TMP_Camera, r.camera, "kept eye", 1e-4f);
    if (r.zoom < 0.5f) {
      EXPECT_FLOAT_EQ(Scene.CamZoom, 0.5f);
    }
    ExpectMatrix(Render.view, ViewOf(r.camera, r.target, 0), "loaded view");
  }
  CameraPosition = 0;
}

}  // namespace
