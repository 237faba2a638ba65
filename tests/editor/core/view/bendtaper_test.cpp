// Bend and taper: the axis weights the mode commands prepare, the weight curves,
// the taper and bend from the rest copy as the mouse sets them, the tagged-vertex
// mode, the space bar, the camera drag and the end of the modes on an empty scene.
#include "editor/core/view/bendtaper.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

struct Message {
  int target, message, id, value;
};
std::vector<Message> sent;
void Record(int target, int message, int id, int value) { sent.push_back({target, message, id, value}); }

enum { LEFT_SHIFT = 329, LEFT_CONTROL = 332 };

// World object 0: five vertices at x = -1, 0, 1, 2, 3 with y = z = 1, prepared
// for the x axis (weights 0, 8000, 16000, 24000, 32000). The view is 200 x 100.
class BendTaper : public ::testing::Test {
 protected:
  CObject3D obj;
  int savedWidth = 0, savedHeight = 0, savedRenderX = 0, savedPanels = 0;

  void SetUp() override {
    // The 3D view under the whole 200 x 100 surface, no panels, strip or tool windows.
    savedRenderX = RENDERX, savedPanels = TOGGLE_SHOWRIGHTWINDOW;
    RENDERX = 1000, TOGGLE_SHOWRIGHTWINDOW = 0, TOGGLE_SHOWTEXTURES = 0;
    MAPPEREDIT_MANIA = SPRAY_MANIA = UNDO_MANIA = 0;
    SendMessageHook = Record;
    sent.clear();
    savedWidth = Render.width, savedHeight = Render.height;
    Render.width = 200, Render.height = 100;
    for (int& k : TabKeys) k = 0;
    Bouton[0] = Bouton[1] = 0;
    xMouse = yMouse = axMouse = ayMouse = 0;
    GEOMETRY_BLENDING = GEOMETRY_TAPING = 0;
    BENDTAP = 0;
    TOGGLE_ADDED = 0;
    MAINSEL = 0, MOVING_SUBWINDOWS = 0, PREVIOUS_CLICK = 0, POS_XDEPYDEP = 0;
    Scene.VertexTagsMode = 0;
    Scene.CamXDep = 0, Scene.CamYDep = 0;

    obj.Init(5, 0);
    for (int k = 0; k < 5; ++k) obj.Vertices[k].Stok.Init((float)k - 1, 1, 1);
    Scene.World[0] = &obj;
    Scene.nbWorld = 1, Scene.nbAdded = 0;
    Scene.Focus = 0;
    PrepareBendTaper(&obj, 1, 0);
    obj.Modified = 0;
  }

  void TearDown() override {
    SendMessageHook = nullptr;
    Render.width = savedWidth, Render.height = savedHeight;
    RENDERX = savedRenderX, TOGGLE_SHOWRIGHTWINDOW = savedPanels;
    Scene.World[0] = nullptr;
    Scene.nbWorld = 0;
    Scene.VertexTagsMode = 0;
    GEOMETRY_BLENDING = GEOMETRY_TAPING = 0;
    for (int& k : TabKeys) k = 0;
    obj.Free();
  }

  // One right-button frame with the mouse at (x, y).
  void Drag(int x, int y) {
    xMouse = axMouse = x, yMouse = ayMouse = y;
    Bouton[1] = 1;
    BlendingandTaping(0);
  }

  const CVector& At(int k) { return obj.Vertices[k].Stok; }
};

void ExpectNear(const CVector& got, const CVector& want, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(BendTaper, TheCommandKeepsARestCopyAndWeighsEveryVertex) {
  PrepareBendTaper(&obj, 1, 0);
  EXPECT_EQ(obj.Modified, 1);
  const short weights[5] = {0, 8000, 16000, 24000, 32000};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(obj.Vertices[k].flags, weights[k]);
    ExpectNear(obj.Vertices[k].Stok0, obj.Vertices[k].Stok, 0);
  }
  // Along y every vertex is at the same height: no extent, weight 0.
  PrepareBendTaper(&obj, 2, 0);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(obj.Vertices[k].flags, 0);
}

TEST_F(BendTaper, TaggedModeWeighsTheTaggedVerticesAlone) {
  obj.Vertices[1].tag = obj.Vertices[3].tag = 1;  // x = 0 and x = 2
  obj.Vertices[2].tag2 = 1;                        // a work int, not the selection
  PrepareBendTaper(&obj, 1, 1);
  const short weights[5] = {0, 0, 0, 32000, 0};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(obj.Vertices[k].flags, weights[k]) << k;
  // One tagged vertex (min = max) or none: no extent, every weight 0.
  obj.Vertices[1].tag = 0;
  for (int tagged : {1, 0}) {
    for (int k = 0; k < 5; ++k) obj.Vertices[k].flags = 7;
    obj.Vertices[3].tag = tagged;
    PrepareBendTaper(&obj, 1, 1);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(obj.Vertices[k].flags, 0) << tagged << " tagged, vertex " << k;
  }
}

TEST_F(BendTaper, BadPreparationsChangeNothing) {
  obj.Vertices[2].flags = 123;
  PrepareBendTaper(&obj, 0, 0);
  PrepareBendTaper(&obj, 4, 0);
  PrepareBendTaper(nullptr, 1, 0);
  EXPECT_EQ(obj.Vertices[2].flags, 123);
  EXPECT_EQ(obj.Modified, 0);
  Scene.Focus = 7;
  PrepareBendTaperCurrent(1);
  EXPECT_EQ(obj.Vertices[2].flags, 123);
}

TEST(BendTaperCurves, FactorsOfTheThreeCurves) {
  // Square and fourth roots from numpy: 0.25 -> 0.5, 0.70710678; 0.5 -> 0.70710678, 0.84089642.
  const struct {
    int weight, sign, curve;
    float factor;
  } cases[] = {
      {8000, 1, 0, 0.25f},    {8000, -1, 0, 0.25f},       {8000, 1, 1, 0.5f},        {8000, -1, 1, 0.0625f},
      {8000, 1, 2, 0.70710678f}, {8000, -1, 2, 0.015625f}, {16000, 1, 1, 0.70710678f}, {16000, 1, 2, 0.84089642f},
      {16000, -1, 2, 0.125f}, {32000, 1, 2, 1.0f},       {32000, -1, 2, 1.0f},      {0, 1, 1, 0.0f},
      {0, 1, 2, 0.0f},        {-5, 1, 1, 0.0f},          {40000, 1, 0, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.weight << " sign " << c.sign << " curve " << c.curve);
    EXPECT_NEAR(BendTaperFactor(c.weight, c.sign, c.curve), c.factor, 1e-6f);
  }
}

struct TaperCase {
  const char* name;
  int mode;
  int x, y;
  int shift, control;
  CVector low, middle, high;  // the vertices at x = -1, 1 and 3
};

TEST_F(BendTaper, TaperScalesOneEndAcrossTheAxis) {
  const float s = SMALLF;
  const TaperCase cases[] = {
      {"right edge: the smallest end scales fivefold", 1, 200, 100, 0, 0, {-1, 5, 5}, {1, 3, 3}, {3, 1, 1}},
      {"negative mode: the largest end scales", -1, 200, 100, 0, 0, {-1, 1, 1}, {1, 3, 3}, {3, 5, 5}},
      {"centre: the end collapses to SMALLF", 1, 100, 50, 0, 0, {-1, s, s}, {1, 0.5f + 0.5f * s, 0.5f + 0.5f * s},
       {3, 1, 1}},
      {"left of the centre is raised to SMALLF too", 1, 1, 1, 0, 0, {-1, s, s}, {1, 0.5f + 0.5f * s, 0.5f + 0.5f * s},
       {3, 1, 1}},
      {"left Control keeps the first scale at 1", 1, 200, 100, 0, 1, {-1, 1, 5}, {1, 1, 3}, {3, 1, 1}},
      {"left Shift keeps the second scale at 1", 1, 200, 100, 1, 0, {-1, 5, 1}, {1, 3, 1}, {3, 1, 1}},
  };
  for (const TaperCase& c : cases) {
    SCOPED_TRACE(c.name);
    GEOMETRY_TAPING = c.mode;
    TabKeys[LEFT_SHIFT] = c.shift, TabKeys[LEFT_CONTROL] = c.control;
    obj.Modified = 0;
    Drag(c.x, c.y);
    EXPECT_EQ(obj.Modified, 1);
    // Tight enough to tell SMALLF from 0.
    ExpectNear(At(0), c.low, 1e-6f);
    ExpectNear(At(2), c.middle, 1e-6f);
    ExpectNear(At(4), c.high, 1e-6f);
  }
}

TEST_F(BendTaper, TaperAlongTheOtherAxes) {
  // The same object weighed along z: every vertex at z = 1, so no extent and f = 0:
  // the whole object is scaled by (sx, sy, 1).
  PrepareBendTaper(&obj, 3, 0);
  GEOMETRY_TAPING = 3;
  Drag(200, 50);  // sx = 5, sy = SMALLF
  ExpectNear(At(0), CVector{-5, SMALLF, 1});
  // The command takes the rest copy from the positions as they are.
  for (int k = 0; k < 5; ++k) obj.Vertices[k].Stok.Init((float)k - 1, 1, 1);
  PrepareBendTaper(&obj, 2, 0);
  GEOMETRY_TAPING = 2;
  Drag(200, 100);  // (sx, 1, sy) = (5, 1, 5)
  ExpectNear(At(4), CVector{15, 1, 5});
}

TEST_F(BendTaper, RepeatedDragsStartFromTheRestCopy) {
  GEOMETRY_TAPING = 1;
  Drag(200, 100);
  Drag(200, 100);
  ExpectNear(At(0), CVector{-1, 5, 5});
  Drag(125, 75);  // (25 / 100) x 5 = 1.25 and (25 / 50) x 5 = 2.5
  ExpectNear(At(0), CVector{-1, 1.25f, 2.5f});
}

TEST_F(BendTaper, WithoutTheRightButtonOnlyTheFactorsChange) {
  GEOMETRY_TAPING = 1;
  BENDTAP = 1;
  xMouse = 200, yMouse = 100;
  BlendingandTaping(0);
  ExpectNear(At(0), CVector{-1, 1, 1}, 0);
  EXPECT_EQ(obj.Modified, 0);
  EXPECT_NEAR(obj.Vertices[1].coef, 0.5f, 1e-6f);  // sqrt of 0.25
  // Forced (the "x" key's new curve), it deforms at once.
  BlendingandTaping(1);
  // f = 0.5 at x = 0: 0.5 x 1 + 0.5 x 5.
  ExpectNear(At(1), CVector{0, 3, 3});
}

TEST_F(BendTaper, TaggedModeKeepsUntaggedVerticesAtRest) {
  obj.Vertices[3].tag = obj.Vertices[4].tag = 1;
  PrepareBendTaper(&obj, 1, 1);
  Scene.VertexTagsMode = 1;
  for (int k = 0; k < 5; ++k) obj.Vertices[k].Stok.Init(9, 9, 9);  // left by an earlier drag
  GEOMETRY_TAPING = 1;
  Drag(200, 100);
  for (int k = 0; k < 3; ++k) ExpectNear(At(k), CVector{(float)k - 1, 1, 1}, 0);
  ExpectNear(At(3), CVector{2, 5, 5});  // the low tagged end
  ExpectNear(At(4), CVector{3, 1, 1});
  GEOMETRY_TAPING = 0;
  GEOMETRY_BLENDING = 1;
  Drag(150, 50);
  for (int k = 0; k < 3; ++k) ExpectNear(At(k), CVector{(float)k - 1, 1, 1}, 0);
}

struct BendCase {
  const char* name;
  int mode;
  int twist;
  int vertex;
  CVector position;
};

TEST_F(BendTaper, BendTurnsOneEndByTheMouseAngles) {
  // xMouse 150 of 200 gives 1 radian, yMouse at the centre 0. Expected positions
  // from numpy with the rotation written out from the maths unit's element formulas:
  // (-1, 1, 1)·R(0, 1, 0), (-1, 1, 1)·R(1, 0, 0), (3, 1, 1)·R(0, -1, 0), and the
  // half-way vertex 0.5 (1, 1, 1) + 0.5 (1, 1, 1)·R(0, 1, 0).
  const BendCase cases[] = {
      {"low end turns about y", 1, 0, 0, {-1.3817733f, 1, -0.30116868f}},
      {"high end stays", 1, 0, 4, {3, 1, 1}},
      {"half-way vertex", 1, 0, 2, {0.34941566f, 1, 1.1908867f}},
      {"\"x\" held twists about x", 1, 1, 0, {-1, 1.3817733f, -0.30116868f}},
      {"negative mode turns the high end the other way", -1, 0, 4, {2.4623779f, 1, -1.9841107f}},
      {"negative mode keeps the low end", -1, 0, 0, {-1, 1, 1}},
  };
  for (const BendCase& c : cases) {
    SCOPED_TRACE(c.name);
    GEOMETRY_BLENDING = c.mode;
    TabKeys['x'] = c.twist;
    Drag(150, 50);
    ExpectNear(At(c.vertex), c.position, 2e-5f);
  }
}

TEST_F(BendTaper, ModifierKeysZeroTheBendAngles) {
  GEOMETRY_BLENDING = 1;
  TabKeys[LEFT_CONTROL] = 1;
  Drag(150, 50);  // ax held at 0, ay 0 at the centre: no turn
  ExpectNear(At(0), CVector{-1, 1, 1});
}

TEST_F(BendTaper, WithBothModesTheBendWins) {
  GEOMETRY_TAPING = 1;
  GEOMETRY_BLENDING = 1;
  Drag(150, 50);
  // The taper alone would give (-1, 2.5, SMALLF); the bend's result stays.
  ExpectNear(At(0), CVector{-1.3817733f, 1, -0.30116868f}, 2e-5f);
}

TEST_F(BendTaper, SpaceFlipsTheModesOnce) {
  GEOMETRY_TAPING = 2;
  GEOMETRY_BLENDING = 0;
  TabKeys[' '] = 1;
  xMouse = 12, yMouse = 34;
  BlendingandTaping(0);
  EXPECT_EQ(GEOMETRY_TAPING, -2);
  EXPECT_EQ(GEOMETRY_BLENDING, 0);
  EXPECT_EQ(TabKeys[' '], 0);
  EXPECT_EQ(Oldx, 12);
  EXPECT_EQ(Oldy, 34);
}

TEST_F(BendTaper, ALeftDragTurnsTheCamera) {
  GEOMETRY_BLENDING = 1;
  const struct {
    const char* name;
    int mainsel, moving;
    int turned;
  } cases[] = {{"free", 0, 0, 40}, {"MAINSEL", 1, 0, 0}, {"moving a window", 0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene.CamXDep = 0;
    MAINSEL = (unsigned char)c.mainsel, MOVING_SUBWINDOWS = c.moving;
    PREVIOUS_CLICK = 3;
    activated = 1;
    axMouse = 100, ayMouse = 50;
    xMouse = 110, yMouse = 50;
    Bouton[0] = 1;
    BlendingandTaping(0);
    EXPECT_EQ(Scene.CamXDep, c.turned);
    EXPECT_EQ(PREVIOUS_CLICK, c.turned ? 2 : 3);
    EXPECT_EQ(axMouse, 110);
    EXPECT_EQ(activated, 0);
  }
}

TEST_F(BendTaper, OutsideTheViewOrWithoutACurrentObjectNothingDeforms) {
  GEOMETRY_TAPING = 1;
  // Over the panel column, from x = 150 on.
  TOGGLE_SHOWRIGHTWINDOW = 1;
  SIZE_RIGHT_WINDOW = 50;
  Drag(200, 100);
  ExpectNear(At(0), CVector{-1, 1, 1}, 0);
  TOGGLE_SHOWRIGHTWINDOW = 0;
  for (int focus : {-1, 1, 8192}) {
    Scene.Focus = focus;
    Drag(200, 100);
    ExpectNear(At(0), CVector{-1, 1, 1}, 0);
  }
  Scene.Focus = 0;
  TOGGLE_ADDED = 1;  // the added table is empty
  Drag(200, 100);
  ExpectNear(At(0), CVector{-1, 1, 1}, 0);
  EXPECT_TRUE(sent.empty());
}

TEST_F(BendTaper, WithoutASurfaceTheMouseScalesAndTurnsNothing) {
  Render.width = 1, Render.height = 0;
  GEOMETRY_TAPING = 1;
  Drag(200, 100);
  ExpectNear(At(0), CVector{-1, 1, 1}, 0);
  GEOMETRY_TAPING = 0;
  GEOMETRY_BLENDING = 3;
  Drag(200, 100);
  ExpectNear(At(0), CVector{-1, 1, 1}, 0);
}

TEST_F(BendTaper, NaNCoordinatesGetNoWeight) {
  obj.Vertices[2].Stok.x = NAN;
  PrepareBendTaper(&obj, 1, 0);
  EXPECT_EQ(obj.Vertices[2].flags, 0);
  EXPECT_EQ(obj.Vertices[4].flags, 32000);
}

TEST_F(BendTaper, AnEmptySceneEndsBothModesAndReleasesTheButtons) {
  Scene.World[0] = nullptr;
  Scene.nbWorld = 0;
  GEOMETRY_BLENDING = 2;
  GEOMETRY_TAPING = -1;
  xMouse = yMouse = 0;  // outside the view: this part runs wherever the mouse is
  BlendingandTaping(0);
  EXPECT_EQ(GEOMETRY_BLENDING, 0);
  EXPECT_EQ(GEOMETRY_TAPING, 0);
  const int ids[6] = {40240, 40241, 40242, 40234, 40236, 40239};
  ASSERT_EQ(sent.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(sent[k].target, 1);
    EXPECT_EQ(sent[k].message, 12);
    EXPECT_EQ(sent[k].id, ids[k]);
    EXPECT_EQ(sent[k].value, 1);
  }
  // Off already: nothing more is sent.
  BlendingandTaping(0);
  EXPECT_EQ(sent.size(), 6u);
}

}  // namespace
