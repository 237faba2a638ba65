// The orbit camera: the placement and its 0.5 floor, the drag step, the damped
// wheel zoom scaled to the current object, the target of SetFocus in every table,
// and the two maths helpers.
#include "editor/core/view/camera.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "editor/state/banks.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "editor/text/shaderhost.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "world/vegetal.h"

namespace {

class OrbitCamera : public ::testing::Test {
 protected:
  CObject3D world[2], added[2];
  CVegetal vegetal;
  int savedRenderX = 0, savedPanels = 0, savedWidth = 0;

  void SetUp() override {
    // The mouse over the 3D view: no panels, strip or tool windows.
    savedRenderX = RENDERX, savedPanels = TOGGLE_SHOWRIGHTWINDOW, savedWidth = Render.width;
    RENDERX = 640, Render.width = 640, TOGGLE_SHOWRIGHTWINDOW = 0, TOGGLE_SHOWTEXTURES = 0;
    MAPPEREDIT_MANIA = SPRAY_MANIA = UNDO_MANIA = 0;
    Scene.nbWorld = Scene.nbAdded = Scene.nbVegetals = 0;
    Scene.Focus = 0;
    Scene.CamXDep = 512, Scene.CamYDep = -128, Scene.CamZoom = 15;
    velZoom = 0, WHEEL = 0, LEVELEDIT_TIME_DT = 1;
    Decalage.Init(0, 0, 0), Camera.Init(0, 0, 0), Target.Init(0, 0, 0);
    TOGGLE_ADDED = TOGGLE_GREEN = 0;
    edscript = 0, toggle_bank_select = 0, ANIM = 0, TAG_ANIM_CAMERA = 0;
    CameraPosition = 0;
    xMouse = yMouse = axMouse = ayMouse = 10;
    MegaBoutonGaucheReleased = 0, POS_XDEPYDEP = 0;
    for (CObject3D* o : {&world[0], &world[1], &added[0], &added[1]}) o->Radius = 1, o->Impostor = -1;
  }

  void TearDown() override {
    RENDERX = savedRenderX, TOGGLE_SHOWRIGHTWINDOW = savedPanels, Render.width = savedWidth;
    for (int i = 0; i < 2; ++i) Scene.World[i] = Scene.Added[i] = nullptr;
    Scene.Vegetals[0].Near = nullptr;
    Scene.nbWorld = Scene.nbAdded = Scene.nbVegetals = 0;
  }

  void World(int n) {
    for (int i = 0; i < n; ++i) Scene.World[i] = &world[i];
    Scene.nbWorld = n;
  }
  void Added(int n) {
    for (int i = 0; i < n; ++i) Scene.Added[i] = &added[i];
    Scene.nbAdded = n;
  }
};

void ExpectNear(const CVector& got, const CVector& want, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(OrbitCamera, PlacementRaisesAShortDistanceToHalf) {
  const struct {
    float zoom, after;
  } cases[] = {{0.2f, 0.5f}, {-3.0f, 0.5f}, {NAN, 0.5f}, {0.5f, 0.5f}, {0.7f, 0.7f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    Scene.CamZoom = c.zoom;
    CameraPlacement();
    EXPECT_EQ(Scene.CamZoom, c.after);
  }
}

TEST_F(OrbitCamera, PlacementPutsTheEyeOnTheSphere) {
  // numpy: (sin a cos b d, sin b d, cos a cos b d) with a = 512, b = -128 units, d = 15.
  CameraPlacement();
  ExpectNear(Camera, CVector{10.402799f, -2.9263548f, 10.402799f}, 1e-4f);
  // A quarter turn about the vertical axis looks along x.
  Scene.CamXDep = 1024, Scene.CamYDep = 0, Scene.CamZoom = 2;
  CameraPlacement();
  ExpectNear(Camera, CVector{2, 0, 0});
}

TEST_F(OrbitCamera, AFixedCameraUsesItsOwnDistanceUnclamped) {
  CameraPosition = 1;
  XCameraPosition = 0, YCameraPosition = 1024, ZoomCameraPosition = 0.2f;
  Scene.CamZoom = 0.2f;
  CameraPlacement();
  ExpectNear(Camera, CVector{0, 0.2f, 0});
  EXPECT_EQ(Scene.CamZoom, 0.5f);
}

TEST_F(OrbitCamera, ADragTurnsFourUnitsAPixel) {
  Scene.CamXDep = 4090, Scene.CamYDep = 0;
  axMouse = ayMouse = 0;
  xMouse = 10, yMouse = -3;
  EXPECT_TRUE(CameraDragStep(14));
  EXPECT_EQ(Scene.CamXDep, 4130);  // no wrap at 4096
  EXPECT_EQ(Scene.CamYDep, -12);
  EXPECT_EQ(MegaBoutonGaucheReleased, -20);
  EXPECT_EQ(POS_XDEPYDEP, 14);
  // 40 units of 360 / 4096 degrees.
  EXPECT_DOUBLE_EQ(40 * 360.0 / 4096, 3.515625);
}

TEST_F(OrbitCamera, OnlyTheSelectionToolsMarkADragWithoutMovement) {
  const struct {
    int code;
    int mark;
  } cases[] = {{1, 1}, {5, 5}, {2, 0}, {13, 0}, {19, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    POS_XDEPYDEP = 0, MegaBoutonGaucheReleased = 0;
    EXPECT_FALSE(CameraDragStep(c.code));
    EXPECT_EQ(POS_XDEPYDEP, c.mark);
    EXPECT_EQ(MegaBoutonGaucheReleased, c.mark ? -20 : 0);
    EXPECT_EQ(Scene.CamXDep, 512);
  }
}

TEST_F(OrbitCamera, AnExtremeDragDoesNotOverflow) {
  Scene.CamXDep = 2147483600;
  xMouse = 1000;
  CameraDragStep(14);
  EXPECT_LT(Scene.CamXDep, 0);  // wraps as unsigned arithmetic, no undefined behaviour
}

// Radius moves of three frames after one wheel step from rest, dt = 1.
struct ZoomCase {
  const char* name;
  int objects;       // world objects; 0: none
  float distance;    // orbit radius, the eye's distance from the object
  float steps[3];
};

TEST_F(OrbitCamera, TheWheelMovesTheRadiusByADampedStepScaledToTheObject) {
  const ZoomCase cases[] = {
      {"near a unit object", 1, 3.0f, {0.005f, 0.0032f, 0.002048f}},
      {"far from it", 1, 10.0f, {0.05f, 0.032f, 0.02048f}},
      {"five radii away is far", 1, 5.0f, {0.05f, 0.032f, 0.02048f}},
      {"no object", 0, 3.0f, {0.04f, 0.0256f, 0.016384f}},
  };
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    World(c.objects);
    Scene.Focus = 0;
    // Looking along z, so that the eye is exactly `distance` from the object.
    Scene.CamXDep = Scene.CamYDep = 0;
    Scene.CamZoom = c.distance;
    velZoom = 0;
    WHEEL = 1;
    for (float step : c.steps) {
      const float before = Scene.CamZoom;
      CameraPlacement();
      SetFocus();
      EXPECT_NEAR(Scene.CamZoom - before, step, 2e-6f);
      EXPECT_EQ(WHEEL, 0);
    }
  }
}

TEST_F(OrbitCamera, ALinkedAddedObjectIsMeasuredThroughItsStandIn) {
  Added(2);
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  added[0].Impostor = 1;
  added[1].Radius = 10;  // the eye at 3 is near it: half of 10
  Scene.CamZoom = 3;
  WHEEL = 1;
  CameraPlacement();
  SetFocus();
  EXPECT_NEAR(Scene.CamZoom, 3.05f, 1e-6f);
}

TEST_F(OrbitCamera, AnUnmeasuredObjectIsMeasuredOnTheSpot) {
  // Radius -1 (never computed): the farthest vertex, 1, stands for it.
  world[0].Init(2, 0);
  world[0].Vertices[0].Stok.Init(1, 0, 0);
  world[0].Vertices[1].Stok.Init(0, 0.5f, 0);
  world[0].Radius = -1;
  World(1);
  Scene.CamZoom = 3;
  WHEEL = 1;
  CameraPlacement();
  SetFocus();
  EXPECT_NEAR(Scene.CamZoom, 3.005f, 1e-6f);
  EXPECT_EQ(world[0].Radius, -1);
  world[0].Free();
}

TEST_F(OrbitCamera, OutsideTheViewTheSpeedOnlyDecays) {
  World(1);
  velZoom = 1;
  WHEEL = 1;
  const struct {
    const char* name;
    int x, panels, script, bank;
  } cases[] = {{"at the left edge", 0, 0, 0, 0},
               {"over the panels", 500, 1, 0, 0},  // the column starts at 640 - 240
               {"script editor open", 10, 0, 1, 0},
               {"bank browser", 10, 0, 0, 1}};
  SIZE_RIGHT_WINDOW = 240;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    xMouse = c.x, TOGGLE_SHOWRIGHTWINDOW = c.panels, edscript = c.script, toggle_bank_select = c.bank;
    velZoom = 1;
    Scene.CamZoom = 3;
    CameraPlacement();
    SetFocus();
    EXPECT_EQ(Scene.CamZoom, 3.0f);
    EXPECT_NEAR(velZoom, 0.8f, 1e-6f);
  }
  // A short time step leaves the speed alone.
  xMouse = 0, TOGGLE_SHOWRIGHTWINDOW = 0, edscript = 0, toggle_bank_select = 0;
  LEVELEDIT_TIME_DT = 0.5f;
  velZoom = 1;
  SetFocus();
  EXPECT_EQ(velZoom, 1.0f);
}

TEST_F(OrbitCamera, TheTargetFollowsTheCurrentObject) {
  world[0].Coo.Init(1, 0, 0), world[1].Coo.Init(2, 0, 0);
  added[0].Coo.Init(0, 3, 0), added[1].Coo.Init(0, 4, 0);
  vegetal.position.Init(0, 0, 5);
  const CVector kept = {7, 7, 7};
  const struct {
    const char* name;
    int worlds, addeds, vegetals, addedMode, green, focus;
    CVector target;
    int focusAfter;
  } cases[] = {
      {"world object 1", 2, 0, 0, 0, 0, 1, {2, 0, 0}, 1},
      {"-1 in world mode makes object 0 current", 2, 0, 0, 0, 0, -1, {1, 0, 0}, 0},
      {"past the world count", 2, 0, 0, 0, 0, 2, {1, 0, 0}, 0},
      {"added object 1", 1, 2, 0, 1, 0, 1, {0, 4, 0}, 1},
      {"added index at the count", 1, 2, 0, 1, 0, 2, {0, 0, 0}, 2},
      {"added index past the count", 1, 2, 0, 1, 0, 3, {1, 0, 0}, 0},
      {"added index -1 without world objects", 0, 2, 0, 1, 0, -1, {0, 0, 0}, 0},
      {"no world object falls to the added table", 0, 2, 0, 0, 0, 1, {0, 4, 0}, 1},
      {"no object at all", 0, 0, 0, 0, 0, -1, kept, -1},
      {"a vegetation item", 1, 1, 1, 0, 1, 0, {0, 0, 5}, 0},
      {"past the vegetation", 1, 1, 1, 0, 1, 1, kept, 1},
  };
  Scene.Vegetals[0].Near = &vegetal;
  Decalage.Init(0.5f, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World(c.worlds);
    Added(c.addeds);
    Scene.nbVegetals = c.vegetals;
    TOGGLE_ADDED = c.addedMode, TOGGLE_GREEN = c.green;
    Scene.Focus = c.focus;
    Target = kept;
    Camera.Init(0, 0, 10);
    SetFocus();
    EXPECT_EQ(Scene.Focus, c.focusAfter);
    const CVector want = c.target + Decalage;
    ExpectNear(Target, want);
    ExpectNear(Camera, want + CVector{0, 0, 10});
  }
}

TEST_F(OrbitCamera, PlayWithCameraKeysLeavesTheEyeAlone) {
  World(1);
  ANIM = 1, TAG_ANIM_CAMERA = 1;
  Camera.Init(1, 2, 3), Target.Init(4, 5, 6);
  Scene.Focus = -1;
  SetFocus();
  ExpectNear(Camera, CVector{1, 2, 3});
  ExpectNear(Target, CVector{4, 5, 6});
  EXPECT_EQ(Scene.Focus, -1);
}

unsigned Bits(float f) {
  unsigned u;
  memcpy(&u, &f, 4);
  return u;
}
float FromBits(unsigned u) {
  float f;
  memcpy(&f, &u, 4);
  return f;
}

TEST(Nanishouille, TrueForEveryNaNOnly) {
  const struct {
    unsigned bits;
    bool nan;
  } cases[] = {
      {Bits(NAN), true},   {0x7F800001u, true}, {0xFFC00000u, true}, {0x7FFFFFFFu, true},
      {Bits(INFINITY), false}, {Bits(-INFINITY), false}, {0, false}, {0x7F7FFFFFu, false}, {1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(nanishouille(FromBits(c.bits)), c.nan);
  }
}

void ExpectQuaternion(const CQuaternion& q, float s, float x, float y, float z) {
  EXPECT_NEAR(q.s, s, 1e-6f);
  EXPECT_NEAR(q.x, x, 1e-6f);
  EXPECT_NEAR(q.y, y, 1e-6f);
  EXPECT_NEAR(q.z, z, 1e-6f);
}

TEST(EulerQuaternion, KnownRotations) {
  ExpectQuaternion(Euler(0, 0, 0), 1, 0, 0, 0);
  // (cos x/2, sin x/2, 0, 0), values from numpy.
  ExpectQuaternion(Euler(0.5f, 0, 0), 0.96891242f, 0.24740396f, 0, 0);
  ExpectQuaternion(Euler(1.0f, 0, 0), 0.87758256f, 0.47942554f, 0, 0);
  ExpectQuaternion(Euler(-2.0f, 0, 0), 0.54030231f, -0.84147098f, 0, 0);
  // numpy: Hamilton product identity · Rx(0.3) · Ry(-0.7) · Rz(1.1).
  ExpectQuaternion(Euler(0.3f, -0.7f, 1.1f), 0.81862927f, -0.05753999f, -0.36242009f, 0.44179967f);
}

}  // namespace
