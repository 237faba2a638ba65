// The animation panel's key tools on Anim: which keys each tool writes, the
// path placements, the resets, and the key sets the resampling rebuilds, with
// the values worked out by hand from the corner-cutting and arc rules.
#include <math.h>

#include "../tabs_fixture.h"
#include "editor/state/extra_anim.h"
#include "editor/state/queues.h"
#include "editor/tabs/animtools.h"
#include "editor/tools/shaping.h"
#include "foundation/matrix.h"
#include "platform/kit/window.h"

namespace tabs_test {
namespace {

CVector V(float x, float y, float z) {
  CVector v;
  v.Init(x, y, z);
  return v;
}

void ExpectNear(const CVector& a, const CVector& b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

std::string Tip() { return kit::ToolTipText() ? kit::ToolTipText() : ""; }

// One world object (WALL) and one added object (ROCK) with nbFrames keys.
class KeyTools : public TabsTest {
 protected:
  CObject3D* rock = nullptr;
  CObject3D* wall = nullptr;
  void SetUp() override {
    TabsTest::SetUp();
    rock = MakeCube("ROCK", 1);
    AddAdded(rock);
    wall = MakeCube("WALL", 1);
    AddWorld(wall);
    SHAPING.Free();
    AnimShapingPath = &SHAPING;
    POK_INFO_Text[0] = 0;
    Scene.Focus = 0;
    kit::ShowToolTip("", 0, 0);
  }
  void TearDown() override {
    SHAPING.Free();
    AnimShapingPath = nullptr;
    TabsTest::TearDown();
  }
  // Keys 0 .. n, key k of both objects at (100 + k, k, 0).
  void Keys(int n) {
    ANIM_SetNbFrames(n);
    for (int k = 0; k <= n; ++k) {
      Anim.positionKeys[0][k] = V(100.0f + k, (float)k, 0);
      Anim.positionAddedKeys[0][k] = V(100.0f + k, (float)k, 0);
      Anim.cameraKeys[k] = V(100.0f + k, (float)k, 0);
      Anim.targetKeys[k] = V(100.0f + k, (float)k, 0);
      Anim.decalKeys[k] = V(1, 1, 1);
      Anim.zoomKeys[k] = 7;
    }
  }
};

// ---- Interpolation ----

struct InterpolCase {
  int prev, key, added;
};

TEST_F(KeyTools, InterpolRewritesOnlyTheKeysBetween) {
  const InterpolCase cases[] = {{2, 6, 0}, {2, 6, 1}, {2, 3, 0}, {2, 3, 1}, {6, 2, 0}};
  for (const InterpolCase& c : cases) {
    Keys(8);
    TOGGLE_ADDED = c.added;
    CVector* keys = c.added ? Anim.positionAddedKeys[0] : Anim.positionKeys[0];
    keys[2] = V(0, 0, 0);
    keys[6] = V(4, 8, 0);
    keys[3] = V(100, 0, 0);  // key = prev + 1 leaves this marker
    Anim.prev = c.prev;
    Anim.key = c.key;
    ANIM_Interpol();
    EXPECT_EQ(Tip(), "INTERPOLATION");
    ExpectNear(keys[2], V(0, 0, 0), 0, "prev kept");
    ExpectNear(keys[6], V(4, 8, 0), 0, "key kept");
    ExpectNear(keys[7], V(107, 7, 0), 0, "past key");
    ExpectNear(keys[1], V(101, 1, 0), 0, "before prev");
    if (c.key - c.prev == 4) {
      for (int k = 3; k <= 5; ++k) ExpectNear(keys[k], V((float)(k - 2), 2.0f * (k - 2), 0), 1e-5f, "in between");
    } else {
      ExpectNear(keys[3], V(100, 0, 0), 0, "nothing written");
    }
  }
}

TEST_F(KeyTools, InterpolSlerpsTheAddedObjectsQuaternions) {
  Keys(4);
  TOGGLE_ADDED = 1;
  Anim.quaternionKeys[0][0].Id();
  // A half turn about y: the middle key is a quarter turn (s = cos 45°).
  Anim.quaternionKeys[0][4].Init(0, 0, 1, 0);
  Anim.rotationAddedKeys[0][2] = V(5, 5, 5);
  Anim.prev = 0;
  Anim.key = 4;
  ANIM_Interpol();
  const CQuaternion& q = Anim.quaternionKeys[0][2];
  EXPECT_NEAR(fabsf(q.s), 0.70710678f, 1e-4f);
  EXPECT_NEAR(fabsf(q.y), 0.70710678f, 1e-4f);
  ExpectNear(Anim.rotationAddedKeys[0][2], V(0, 0, 0), 0, "extra rotation cleared");
}

TEST_F(KeyTools, InterpolKeepsALinkedObjectAtItsDistanceFromTheParent) {
  CObject3D* arm = MakeCube("ARM", 1);
  AddAdded(arm);
  Keys(2);
  TOGGLE_ADDED = 1;
  // ROCK (0) holds ARM (1) at offset (1, 0, 0); ARM starts 2 beyond it.
  Scene.nbLinks = 1;
  memset(&Scene.Links[0], 0, sizeof Scene.Links[0]);
  Scene.Links[0].Parent = 0;
  Scene.Links[0].Children[0] = 1;
  Scene.Links[0].Offsets[0] = V(1, 0, 0);
  Scene.Links[0].nbChildren = 1;
  Anim.positionAddedKeys[0][0] = V(0, 0, 0);
  Anim.positionAddedKeys[0][2] = V(10, 0, 0);
  Anim.quaternionKeys[0][0].Id();
  Anim.quaternionKeys[0][2].Init(0, 0, 1, 0);  // a half turn about y: a quarter at key 1
  Anim.positionAddedKeys[1][0] = V(3, 0, 0);
  Anim.positionAddedKeys[1][2] = V(13, 0, 0);
  Anim.quaternionKeys[1][0].Id();
  Anim.quaternionKeys[1][2].Id();
  Anim.prev = 0;
  Anim.key = 2;
  ANIM_Interpol();
  ExpectNear(Anim.positionAddedKeys[0][1], V(5, 0, 0), 1e-5f, "parent halfway");
  EXPECT_EQ(arm->LinkDepth, 1);
  // The attachment point at key 1 is the offset turned a quarter about y.
  const CVector arm1 = Anim.positionAddedKeys[1][1];
  const float a = (arm1 - V(5, 0, 1)).Norme(), b = (arm1 - V(5, 0, -1)).Norme();
  EXPECT_NEAR(a < b ? a : b, 2, 1e-4f);
  EXPECT_GT((arm1 - V(8, 0, 0)).Norme(), 0.5f) << "not left at the plain in-between";
  Scene.nbLinks = 0;
}

TEST_F(KeyTools, InterpolCameraAndMorphNumbers) {
  Keys(4);
  Anim.zoomKeys[0] = 0;
  Anim.zoomKeys[4] = 8;
  Anim.morphKeys[0][0] = 0;
  Anim.morphKeys[0][4] = 4;
  Anim.prev = 0;
  Anim.key = 4;
  ANIM_InterpolCamera();
  EXPECT_EQ(Tip(), "CAMERA INTERPOL");
  EXPECT_FLOAT_EQ(Anim.zoomKeys[1], 2);
  EXPECT_FLOAT_EQ(Anim.zoomKeys[3], 6);
  ExpectNear(Anim.cameraKeys[2], V(102, 2, 0), 1e-4f, "camera");
  ANIM_InterpolKeyMorph();
  EXPECT_EQ(Tip(), "INTERPOLATION");
  EXPECT_FLOAT_EQ(Anim.morphKeys[0][1], 1);
  EXPECT_FLOAT_EQ(Anim.morphKeys[0][3], 3);
}

TEST_F(KeyTools, ToolsWithoutKeysOrWithABadSelectionStaySafe) {
  Anim.prev = 0;
  Anim.key = 3;
  ANIM_Interpol();  // no keys at all
  EXPECT_EQ(Tip(), "INTERPOLATION");
  ANIM_Shape();
  ANIM_SmoothAll();
  ANIM_LinearAll();
  ANIM_Repeat();
  EXPECT_EQ(Anim.nbFrames, 0);
  Keys(4);
  Anim.key = 40;  // past the keys
  ANIM_Interpol();
  ANIM_ShapeCamera();
  Anim.key = 3;
  Scene.Focus = 77;  // no such object: skipped, the message still shows
  ANIM_Interpol();
  EXPECT_EQ(Tip(), "INTERPOLATION");
  ANIM_ResetThisKey(-1);
  ANIM_ResetThisKey(99);
  ExpectNear(Anim.positionKeys[0][2], V(102, 2, 0), 0, "unchanged");
}

// ---- Path placement ----

TEST_F(KeyTools, ShapePutsTheKeysOnEveryOtherOfNinePoints) {
  for (int added = 0; added <= 1; ++added) {
    Keys(6);
    TOGGLE_ADDED = added;
    SHAPING.Free();
    for (int p = 0; p < 9; ++p) SHAPING.Add(V((float)p, (float)(p * p), 1));
    Anim.prev = 0;
    Anim.key = 4;
    ANIM_Shape();
    EXPECT_EQ(Tip(), "OBJECT MOVES TO SHAPE");
    const CVector* keys = added ? Anim.positionAddedKeys[0] : Anim.positionKeys[0];
    for (int i = 0; i <= 4; ++i) ExpectNear(keys[i], V(2.0f * i, 4.0f * i * i, 1), 1e-4f, "point 2i");
    ExpectNear(keys[5], V(105, 5, 0), 0, "past the range");
  }
}

TEST_F(KeyTools, ShapeWithAnEmptyRangeSaysThereIsNothingToDo) {
  Keys(4);
  SHAPING.Add(V(9, 9, 9));
  SHAPING.Add(V(8, 8, 8));
  Anim.prev = Anim.key = 2;
  ANIM_Shape();
  EXPECT_STREQ(POK_INFO_Text, "There is nothing to do with your selection.");
  for (int k = 0; k <= 4; ++k) ExpectNear(Anim.positionKeys[0][k], V(100.0f + k, (float)k, 0), 0, "unchanged");
}

TEST_F(KeyTools, ToShapeThenShapeLeavesThePositions) {
  Keys(6);
  for (int k = 0; k <= 6; ++k) Anim.positionKeys[0][k] = V(sinf((float)k), (float)(k * k), -2.0f * k);
  Anim.prev = 1;
  Anim.key = 5;
  ANIM_ToShape();
  EXPECT_EQ(SHAPING.Count(), 5);
  ANIM_Shape();
  for (int k = 0; k <= 6; ++k)
    ExpectNear(Anim.positionKeys[0][k], V(sinf((float)k), (float)(k * k), -2.0f * k), 1e-5f, "same");
}

TEST_F(KeyTools, ShapeOrTakesEveryOtherPointAndFacesTheNextWrapping) {
  struct Case {
    int points, key;
    int used[4];
  };
  // 8 points over keys 0..3: points 0, 2, 4, 6; 4 points: 0..3, the last facing point 0.
  const Case cases[] = {{8, 3, {0, 2, 4, 6}}, {4, 3, {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    Keys(4);
    TOGGLE_ADDED = 1;
    SHAPING.Free();
    std::vector<CVector> pts;
    for (int p = 0; p < c.points; ++p) {
      const float a = 6.2831853f * p / c.points;
      pts.push_back(V(3 * cosf(a), 0, 3 * sinf(a)));
      SHAPING.Add(pts.back());
    }
    Anim.prev = 0;
    Anim.key = c.key;
    ANIM_ShapeOr(0);
    EXPECT_EQ(Tip(), "OBJECT MOVES TO SHAPE");
    for (int i = 0; i <= c.key; ++i) {
      const int e = c.used[i], next = (e + 1) % c.points;
      ExpectNear(Anim.positionAddedKeys[0][i], pts[e], 1e-4f, "point");
      CVector dir = pts[next] - pts[e];
      dir.Normalise();
      CMatrix m;
      m.Id();
      m.Orientation_x(V(0, 0, 0), dir);
      CQuaternion q;
      q.From(m);
      const CQuaternion& got = Anim.quaternionKeys[0][i];
      EXPECT_NEAR(fabsf(got.Dot(q)), 1, 1e-4f) << "faces point " << next;
    }
  }
  // World objects are not shaped this way.
  Keys(4);
  TOGGLE_ADDED = 0;
  SHAPING.Add(V(1, 1, 1));
  Anim.prev = 0;
  Anim.key = 3;
  ANIM_ShapeOr(0);
  EXPECT_STREQ(POK_INFO_Text, "There is nothing to do with your selection.");
}

TEST_F(KeyTools, ShapeTargetZeroesTheZoomAndShapeCameraTheOffsets) {
  Keys(5);
  for (int p = 0; p < 3; ++p) SHAPING.Add(V((float)p, 0, 0));
  Anim.prev = 1;
  Anim.key = 3;
  ANIM_ShapeTarget();
  EXPECT_EQ(Tip(), "TARGET TO SHAPE");
  ANIM_ShapeCamera();
  EXPECT_EQ(Tip(), "CAMERA TO SHAPE");
  for (int k = 0; k <= 5; ++k) {
    const bool in = k >= 1 && k <= 3;
    EXPECT_FLOAT_EQ(Anim.zoomKeys[k], in ? 0 : 7) << k;
    ExpectNear(Anim.decalKeys[k], in ? V(0, 0, 0) : V(1, 1, 1), 0, "offset");
    if (in) {
      ExpectNear(Anim.targetKeys[k], V((float)(k - 1), 0, 0), 1e-5f, "target on path");
      ExpectNear(Anim.cameraKeys[k], V((float)(k - 1), 0, 0), 1e-5f, "camera on path");
    }
  }
}

// ---- Resets ----

TEST_F(KeyTools, ResetObjectWritesThePoseFromTheCurrentKey) {
  Keys(4);
  wall->Coo = V(5, 6, 7);
  wall->Rot = V(0, 90, 0);
  Anim.key = 2;
  ANIM_ResetObject();
  EXPECT_EQ(Tip(), "OBJECT RESETED");
  ExpectNear(Anim.positionKeys[0][1], V(101, 1, 0), 0, "before key");
  for (int k = 2; k <= 4; ++k) {
    ExpectNear(Anim.positionKeys[0][k], V(5, 6, 7), 0, "pose");
    ExpectNear(Anim.rotationKeys[0][k], V(0, 90, 0), 0, "rotation");
  }
  TOGGLE_ADDED = 1;
  rock->Rot = V(0, 90, 0);
  ANIM_ResetObject();
  EXPECT_EQ(Tip(), "ADDITIONNAL RESETED");
  ExpectNear(Anim.rotationAddedKeys[0][3], V(0, 0, 0), 0, "no extra rotation");
  EXPECT_NEAR(fabsf(Anim.quaternionKeys[0][3].s), 0.70710678f, 1e-4f);
}

TEST_F(KeyTools, ResetObjectMessagesByTableAndSelection) {
  struct Case {
    int added, multiple;
    const char* message;
  };
  const Case cases[] = {{1, 1, "ADDITIONNALS RESETED"},
                        {1, 0, "ADDITIONNAL RESETED"},
                        {0, 1, "OBJECTS RESETED"},
                        {0, 0, "OBJECT RESETED"}};
  for (const Case& c : cases) {
    Keys(2);
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.multiple;
    WorldObjectSelected[0] = c.multiple;
    Scene.Focus = c.multiple ? 77 : 0;  // with multiple selection the flags decide
    (c.added ? rock : wall)->Coo = V(9, 9, 9);
    Anim.key = 1;
    ANIM_ResetObject();
    EXPECT_EQ(Tip(), c.message);
    const CVector* keys = c.added ? Anim.positionAddedKeys[0] : Anim.positionKeys[0];
    ExpectNear(keys[0], V(100, 0, 0), 0, c.message);
    ExpectNear(keys[2], V(9, 9, 9), 0, c.message);
  }
}

TEST_F(KeyTools, ResetAllAndStartAndResetTakeThePose) {
  Keys(2);
  wall->Coo = V(4, 4, 4);
  rock->Coo = V(5, 5, 5);
  Anim.key = 1;
  ANIM_ResetAll();
  EXPECT_EQ(Tip(), "RESET ALL KEYS WITH FRAME");
  ExpectNear(Anim.startPosition[0], V(4, 4, 4), 0, "world start");
  ExpectNear(Anim.startPositionAdded[0], V(5, 5, 5), 0, "added start");
  ExpectNear(Anim.positionKeys[0][0], V(100, 0, 0), 0, "before key");
  ExpectNear(Anim.positionKeys[0][1], V(4, 4, 4), 0, "from key");
  // Only the objects from the update marks on get keys.
  Keys(2);
  FLAG_NEWOBJECT = 999;
  INDEX_FLAG_OBJECT = 1;
  INDEX_ADDED_FLAG_OBJECT = 0;
  wall->Coo = V(6, 6, 6);
  rock->Coo = V(7, 7, 7);
  ANIM_StartAndReset();
  EXPECT_EQ(Tip(), "UPDATE ANIMATION");
  EXPECT_EQ(FLAG_NEWOBJECT, 0);
  ExpectNear(Anim.startPosition[0], V(6, 6, 6), 0, "world start");
  ExpectNear(Anim.positionKeys[0][2], V(102, 2, 0), 0, "old world object keeps its keys");
  ExpectNear(Anim.positionAddedKeys[0][2], V(7, 7, 7), 0, "new added object keyed");
  INDEX_FLAG_OBJECT = INDEX_ADDED_FLAG_OBJECT = 0;
}

TEST_F(KeyTools, LinearAllRefusesMoreKeysThanTheTableHolds) {
  Keys(3);
  // Segment 1 moves 10^8 times segment 0: about 10,000 keys inside it.
  const float x[4] = {0, 0.01f, 1000000, 1000001};
  for (int k = 0; k <= 3; ++k) Anim.positionAddedKeys[0][k] = V(x[k], 0, 0);
  ANIM_LinearAll();
  EXPECT_EQ(Anim.nbFrames, 3);
  EXPECT_STREQ(POK_INFO_Text, "There is nothing to do with your selection.");
  EXPECT_FLOAT_EQ(Anim.positionAddedKeys[0][2].x, 1000000);
}

TEST_F(KeyTools, ResetThisKeyPutsTheStartPoseBack) {
  Keys(3);
  Anim.startPosition[0] = V(1, 1, 1);
  Anim.startPositionAdded[0] = V(2, 2, 2);
  Anim.startRotationAdded[0] = V(0, 45, 0);
  ANIM_ResetThisKey(2);
  EXPECT_EQ(Tip(), "RESET THIS KEYS WITH START FRAME");
  ExpectNear(Anim.positionKeys[0][2], V(1, 1, 1), 0, "world key");
  ExpectNear(Anim.positionAddedKeys[0][2], V(2, 2, 2), 0, "added key");
  ExpectNear(Anim.rotationAddedKeys[0][2], V(0, 45, 0), 0, "added rotation");
  ExpectNear(wall->Coo, V(1, 1, 1), 0, "world object at start");
  ExpectNear(rock->Coo, V(2, 2, 2), 0, "added object at start");
}

// ---- Resampling ----

// Object positions P0 = (0, 0, 0), P1 = (4, 0, 0), P2 = (4, 8, 0).
class Resample : public KeyTools {
 protected:
  void SetUp() override {
    KeyTools::SetUp();
    Keys(2);
    const CVector p[3] = {V(0, 0, 0), V(4, 0, 0), V(4, 8, 0)};
    for (int k = 0; k < 3; ++k) {
      Anim.positionAddedKeys[0][k] = p[k];
      Anim.positionKeys[0][k] = p[k];
      Anim.cameraKeys[k] = p[k];
    }
  }
};

TEST_F(Resample, SmoothAllCutsTheCornersIntoFiveKeys) {
  const int frame = Anim.frame;
  ANIM_SmoothAll();
  EXPECT_EQ(Tip(), "SMOOTH ANIMATION");
  EXPECT_EQ(Anim.nbFrames, 4);
  EXPECT_EQ(Anim.frame, frame);
  const CVector want[5] = {V(0, 0, 0), V(1, 0, 0), V(3, 0, 0), V(4, 2, 0), V(4, 6, 0)};
  for (int k = 0; k < 5; ++k) {
    ExpectNear(Anim.positionAddedKeys[0][k], want[k], 1e-5f, "added");
    ExpectNear(Anim.positionKeys[0][k], want[k], 1e-5f, "world");
  }
  // The camera's last pair blends key 1 with key 0.
  ExpectNear(Anim.cameraKeys[3], V(3, 0, 0), 1e-5f, "camera 3");
  ExpectNear(Anim.cameraKeys[4], V(1, 0, 0), 1e-5f, "camera 4");
}

TEST_F(Resample, SmoothAllLoopGivesSixKeysAndClosesTheCamera) {
  ANIM_SmoothAllLoop();
  EXPECT_EQ(Tip(), "SMOOTH ANIMATION LOOP");
  EXPECT_EQ(Anim.nbFrames, 5);
  const CVector want[6] = {V(1, 2, 0), V(1, 0, 0), V(3, 0, 0), V(4, 2, 0), V(4, 6, 0), V(3, 6, 0)};
  for (int k = 0; k < 6; ++k) ExpectNear(Anim.positionAddedKeys[0][k], want[k], 1e-5f, "loop");
  ExpectNear(Anim.cameraKeys[5], Anim.cameraKeys[0], 0, "last camera key copies key 0");
  EXPECT_FLOAT_EQ(Anim.zoomKeys[5], Anim.zoomKeys[0]);
}

TEST_F(KeyTools, RepeatAddsTheWayBackToKeyZero) {
  struct Case {
    int n, frames;
  };
  const Case cases[] = {{5, 6}, {4, 4}, {3, 3}, {2, 2}, {1, 1}};
  for (const Case& c : cases) {
    Keys(c.n);
    ANIM_Repeat();
    EXPECT_EQ(Anim.nbFrames, c.frames) << c.n;
    for (int k = 0; k <= c.n; ++k) ExpectNear(Anim.positionAddedKeys[0][k], V(100.0f + k, (float)k, 0), 0, "kept");
    if (c.n == 5) {
      ExpectNear(Anim.positionAddedKeys[0][6], V(102.5f, 2.5f, 0), 1e-4f, "halfway back");
      ExpectNear(Anim.cameraKeys[6], V(102.5f, 2.5f, 0), 1e-4f, "camera halfway back");
    }
  }
}

TEST(BezierCalc, QuadraticArcPoints) {
  const CVector p0 = V(0, 0, 0), p1 = V(4, 4, 0), p2 = V(8, 0, 4);
  struct Case {
    int steps, k;
    CVector want;
  };
  const Case cases[] = {
      {3, 2, V(4, 2, 1)},        // t = 0.5: 0.25 p0 + 0.5 p1 + 0.25 p2
      {1, 1, V(4, 2, 1)},        // t = 0.5
      {3, 1, V(2, 1.5f, 0.25f)},     // t = 0.25: 0.5625 p0 + 0.375 p1 + 0.0625 p2
      {3, 0, p0},
      {3, 4, p2},
      {0, 1, p2},
      {-2, 1, p2},
  };
  for (const Case& c : cases) ExpectNear(BezierCalc(p0, p1, p2, c.steps, c.k), c.want, 1e-5f, "arc");
  EXPECT_NEAR(BezierCalcFloat(0, 4, 8, 3, 2), 4, 1e-5f);
  EXPECT_FLOAT_EQ(BezierCalcFloat(3, 4, 8, 3, 0), 3);
  EXPECT_FLOAT_EQ(BezierCalcFloat(3, 4, 8, 3, 4), 0);
  EXPECT_FLOAT_EQ(BezierCalcFloat(3, 4, 8, 0, 1), 0);
}

TEST_F(KeyTools, LinearAllEvensTheSpeed) {
  Keys(3);
  for (int k = 0; k <= 3; ++k) {
    Anim.positionAddedKeys[0][k] = V((float)k, 0, 0);
    Anim.cameraKeys[k] = V((float)k, 0, 0);
  }
  const int frame = Anim.frame;
  ANIM_LinearAll();
  EXPECT_EQ(Tip(), "LINEARIZE ANIMATION");
  EXPECT_EQ(Anim.nbFrames, 4);
  EXPECT_EQ(Anim.frame, frame);
  const float want[5] = {0, 0.333f, 0.749f, 1.332f, 1.748f};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(Anim.positionAddedKeys[0][k].x, want[k], 2e-3f) << k;
    // The camera follows the same grouping: every new key has its value.
    EXPECT_NEAR(Anim.cameraKeys[k].x, want[k], 2e-3f) << k;
  }
}

TEST_F(KeyTools, LinearAllGivesAStillSegmentNoKeys) {
  struct Case {
    float x[5];
    int frames;
  };
  // Segment 0 still: K = 0, 1 -> 3; all still: every K 0 -> n - 1.
  const Case cases[] = {{{0, 0, 1, 2, 0}, 3}, {{0, 0, 0, 0, 0}, 2}};
  for (const Case& c : cases) {
    Keys(3);
    for (int k = 0; k <= 3; ++k) Anim.positionAddedKeys[0][k] = V(c.x[k], 0, 0);
    ANIM_LinearAll();
    EXPECT_EQ(Anim.nbFrames, c.frames);
    for (int k = 0; k <= Anim.nbFrames; ++k) EXPECT_TRUE(std::isfinite(Anim.positionAddedKeys[0][k].x)) << k;
  }
}

}  // namespace
}  // namespace tabs_test
