// Sculpting on a working plane: points, triangles and polygons from clicks,
// taking faces back, the plane's keys and size, the start on an object, and
// the undo of a sculpt stored into the scene.
#include "editor/tools/sculpt.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "../viewport/view_fixture.h"
#include "editor/core/undo/undo.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_overlays.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/tools/tools.h"
#include "editor/viewport/seleffects.h"
#include "foundation/hostwindows.h"

namespace sculpt_test {

enum {
  K_TAB = 9,
  K_RETURN = 13,
  K_SPACE = 32,
  K_DELETE = 127,
  K_UP = 256,
  K_FORWARD_DELETE = 296,
  K_SHIFT = 329,
  K_COMMAND = 338,
};
const float kDepth = 5;  // the camera stands this far before the plane z = 0
const char kNothing[] = "There is nothing to do with your selection.";

// The point of the plane z = 0 seen at pixel (sx, sy).
CVector OnPlane(float sx, float sy) {
  return CVector{(sx - VIEW_W / 2) * kDepth / (VIEW_W / 2), (sy - VIEW_H / 2) * kDepth / (VIEW_H / 2), 0};
}

float Settled() { return kDepth * 0.06666667f * KS; }

void ExpectNear(const CVector& a, const CVector& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class SculptTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    InitShadersSelection();
    CMatrix view;
    view.Id();
    view.Translation(0, 0, kDepth);
    Render.LoadViewMatrix(view);
    MVIEW = view;
    Camera = CVector{0, 0, -kDepth};
    Target = CVector{0, 0, 0};
    velZoom = 0;
    SELECTED_TEXTURE = -1;
    FreeUndo();
    POK_INFO_Text[0] = str_Attention[0] = 0;
    ASSERT_TRUE(Render.BEGIN());
  }
  void TearDown() override {
    SCULPT_MANIA = 0;
    SELECTED_TEXTURE = -1;
    Render.LoadWorldMatrixId();
    Render.END();
    KillShadersSelection();
    varInitShadersSelection = 0;
    FreeUndo();
    ViewTest::TearDown();
  }

  // The plane facing the camera through the origin, at the size the camera
  // distance gives, so that it stays put while no point is pending.
  static void Settle() {
    SCULPT_OBJECT_ROT = SCULPT_BASE = SCULPT_DECAL = CVector{0, 0, 0};
    KSX = Settled();
  }
  static void StartEmpty() {
    InitSculpt(-1);
    Settle();
  }
  // One frame with the mouse at (sx, sy), the left button pressed when asked.
  static void Frame(float sx, float sy, bool click = false) {
    xMouse = (int)sx, yMouse = (int)sy;
    Bouton[0] = click ? 1 : 0;
    DoSculpt();
  }
  static void Click(float sx, float sy) { Frame(sx, sy, true); }
  // One frame with the keys down (the modifier held through it).
  static void Keys(std::initializer_list<int> keys) {
    for (int k : keys) TabKeys[k] = 1;
    DoSculpt();
    for (int k : keys) TabKeys[k] = 0;
  }
  static void Triangle(float x, float y) {
    Click(x, y);
    Click(x + 120, y);
    Click(x + 60, y + 100);
  }
  static int Face(int f, int corner) {
    const CFace& face = SCULPT_OBJECT->Faces[f];
    return corner == 0 ? face.v0 : corner == 1 ? face.v1 : face.v2;
  }
  // A world object whose vertices stand at the given points, with faces.
  static CObject3D* Source(const std::vector<CVector>& points, const std::vector<std::vector<int>>& faces) {
    CObject3D* o = new CObject3D;
    o->Init((int)points.size(), (int)faces.size());
    for (size_t i = 0; i < points.size(); ++i) o->Vertices[i].Stok = points[i];
    for (size_t f = 0; f < faces.size(); ++f) o->Faces[f].Init(faces[f][0], faces[f][1], faces[f][2]);
    o->Coo = o->Rot = CVector{0, 0, 0};
    o->SetFaces();
    AddWorld(o);
    return o;
  }
};

TEST_F(SculptTest, ThreeClicksMakeATriangleAndANearClickReusesAVertex) {
  StartEmpty();
  EXPECT_EQ(SCULPT_MANIA, 1);
  Triangle(400, 300);
  EXPECT_FLOAT_EQ(SMALLFSC, 10.24f);
  ASSERT_EQ(SCULPT_OBJECT->nFaces, 1);
  EXPECT_EQ(SCULPT_OBJECT->nVertices, 3);
  EXPECT_EQ(SCULPT_NUMPOINTS, 0);
  EXPECT_EQ(SculptUndoMark(0), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Face(0, k), k);
  ExpectNear(SCULPT_OBJECT->Vertices[1].Stok, OnPlane(520, 300));
  // The last click lands 5.8 pixels from vertex 1: that vertex is taken.
  Click(650, 450);
  Click(700, 250);
  Click(525, 303);
  ASSERT_EQ(SCULPT_OBJECT->nFaces, 2);
  EXPECT_EQ(SCULPT_OBJECT->nVertices, 5);
  EXPECT_EQ(Face(1, 2), 1);
  EXPECT_EQ(SculptUndoMark(1), 3);
  EXPECT_EQ(SCULPT_OBJECT->Faces[1].nT, SCULPT_NT);
}

TEST_F(SculptTest, ClicksOutsideTheSquareCountOnlyOnAVertex) {
  Source({{4, 0, 0}, {4, 1, 0}, {4.5f, 0, 0}}, {{0, 1, 2}});
  Scene.Focus = 0;
  InitSculpt(0);
  Settle();
  const struct {
    const char* name;
    float x, y;
    int pending, button;
  } cases[] = {
      {"nothing there", 100, 100, 0, 1},
      {"on vertex 0 (921.6, 384)", 921, 385, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SCULPT_NUMPOINTS = 0;
    Click(c.x, c.y);
    EXPECT_EQ(SCULPT_NUMPOINTS, c.pending);
    EXPECT_EQ(Bouton[0], c.button);
  }
  ExpectNear(SCULPT_POINTS[0], CVector{4, 0, 0}, 0);
  EXPECT_EQ(SCULPT_OBJECT->Vertices[0].tag, 1);
}

TEST_F(SculptTest, ShiftPolygonIsTriangulatedAndTakenBackWhole) {
  for (float turn : {1.0f, -1.0f}) {  // clicked either way round
    SCOPED_TRACE(turn);
    StartEmpty();
    Triangle(300, 200);
    TabKeys[K_SHIFT] = 1;
    for (int k = 0; k < 5; ++k) {
      const float a = turn * 2 * (float)M_PI * (float)k / 5;
      Click(560 + 120 * cosf(a), 400 + 120 * sinf(a));
    }
    EXPECT_EQ(SCULPT_NUMPOINTS, 5);
    EXPECT_EQ(SCULPT_OBJECT->nFaces, 1);
    TabKeys[K_SHIFT] = 0;
    Frame(560, 400);
    ASSERT_EQ(SCULPT_OBJECT->nFaces, 4);
    EXPECT_EQ(SCULPT_OBJECT->nVertices, 8);
    EXPECT_EQ(SCULPT_NUMPOINTS, 0);
    for (int f = 1; f < 4; ++f) EXPECT_EQ(SculptUndoMark(f), 3) << f;
    // One undo takes the whole polygon: no face is left pointing past the vertices.
    Keys({K_COMMAND, 'z'});
    EXPECT_EQ(SCULPT_OBJECT->nFaces, 1);
    EXPECT_EQ(SCULPT_OBJECT->nVertices, 3);
    EXPECT_TRUE(AllFaceCornersValid(*SCULPT_OBJECT));
    EXPECT_EQ(TabKeys['z'], 0);
  }
}

TEST_F(SculptTest, UndoKeysTakeTheLastTriangleBack) {
  for (int key : {(int)'z', (int)'Z', (int)K_FORWARD_DELETE}) {
    SCOPED_TRACE(key);
    StartEmpty();
    Triangle(300, 200);
    Triangle(500, 300);
    Click(600, 500);  // pending, dropped by the undo
    Keys({K_COMMAND, key});
    EXPECT_EQ(SCULPT_OBJECT->nFaces, 1);
    EXPECT_EQ(SCULPT_OBJECT->nVertices, 3);
    EXPECT_EQ(SCULPT_NUMPOINTS, 0);
  }
  // Faces made wholly of vertices already there share the vertex count of
  // their mark, yet go back one at a time.
  StartEmpty();
  for (int k = 0; k < 3; ++k) Triangle(300, 200);
  ASSERT_EQ(SCULPT_OBJECT->nFaces, 3);
  EXPECT_EQ(SculptUndoMark(1), SculptUndoMark(2));
  for (int faces : {2, 1, 0}) {
    Keys({K_FORWARD_DELETE});
    EXPECT_EQ(SCULPT_OBJECT->nFaces, faces);
    EXPECT_EQ(SCULPT_OBJECT->nVertices, faces ? 3 : 0);
  }
  // Without the command key z aligns the plane instead.
  Triangle(300, 200);
  SCULPT_OBJECT_ROT = CVector{10, 10, 10};
  Keys({'z'});
  EXPECT_EQ(SCULPT_OBJECT->nFaces, 1);
  ExpectNear(SCULPT_OBJECT_ROT, CVector{0, 0, 0}, 0);
}

TEST_F(SculptTest, SpaceTurnsTheLastFaceOverAndBack) {
  StartEmpty();
  Triangle(300, 200);
  const CVector n = SCULPT_OBJECT->Faces[0].Norm;
  Keys({K_SPACE});
  EXPECT_EQ(Face(0, 1), 2);
  EXPECT_EQ(Face(0, 2), 1);
  EXPECT_NEAR(SCULPT_OBJECT->Faces[0].Norm.dot(n), -1, 1e-5);
  Keys({K_SPACE});
  EXPECT_EQ(Face(0, 1), 1);
  EXPECT_EQ(Face(0, 2), 2);
  EXPECT_EQ(TabKeys[K_SPACE], 0);
}

TEST_F(SculptTest, PlaneKeepsItsSizeWhileTheZoomMovesFast) {
  const struct {
    float zoom, size;
  } cases[] = {{0.2f, 5}, {-0.2f, 5}, {0.1f, 5 + (Settled() - 5) * 0.05f}, {0, 5 + (Settled() - 5) * 0.05f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    InitSculpt(-1);
    EXPECT_EQ(KSX, 5);
    velZoom = c.zoom;
    Frame(0, 0);
    EXPECT_FLOAT_EQ(KSX, c.size);
  }
}

TEST_F(SculptTest, KeysTurnAlignAndMoveThePlane) {
  StartEmpty();
  SCULPT_OBJECT_ROT = CVector{0, -30, 0};
  TabKeys[K_UP] = 1;  // held: one step a frame, left for the next
  DoSculpt();
  DoSculpt();
  EXPECT_EQ(TabKeys[K_UP], 1);
  ExpectNear(SCULPT_OBJECT_ROT, CVector{16, -30, 0}, 0);
  // With Shift held and points pending the plane does not turn.
  TabKeys[K_SHIFT] = 1;
  Click(512, 384);
  DoSculpt();
  ExpectNear(SCULPT_OBJECT_ROT, CVector{16, -30, 0}, 0);
  TabKeys[K_SHIFT] = TabKeys[K_UP] = 0;
  Keys({K_DELETE});
  EXPECT_EQ(SCULPT_NUMPOINTS, 0);

  const struct {
    int key;
    CVector rotation;
  } aligns[] = {{'x', {0, -90, 0}}, {'Y', {-90, 0, 0}}, {'z', {0, 0, 0}}};
  for (const auto& a : aligns) {
    Keys({a.key});
    ExpectNear(SCULPT_OBJECT_ROT, a.rotation, 0);
  }

  // Offsets: world axes, or with Shift the plane's own axes (z-facing: U, N, V).
  CVector U, V, N = {0, 0, 1};
  U.Base(N, 0);
  V.Base(N, 1);
  const struct {
    int key, shift;
    CVector moved;
  } moves[] = {{'u', 0, {-0.5f, 0, 0}}, {'I', 0, {0.5f, 0, 0}},  {'o', 0, {0, -0.5f, 0}},
               {'p', 0, {0, 0.5f, 0}},  {'l', 0, {0, 0, -0.5f}}, {'m', 0, {0, 0, 0.5f}},
               {'i', 1, U * 0.5f},      {'p', 1, N * 0.5f},      {'l', 1, V * -0.5f}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.key);
    SCULPT_DECAL = CVector{0, 0, 0};
    SCULPT_OBJECT_ROT = CVector{0, 0, 0};
    if (m.shift)
      Keys({m.key, K_SHIFT});
    else
      Keys({m.key});
    ExpectNear(SCULPT_DECAL, m.moved, 1e-5f);
  }

  // Tab shows the strip's texture only when one is selected.
  Keys({K_TAB});
  EXPECT_EQ(DOSCULPT_TEXTURE, 0);
  SELECTED_TEXTURE = 0;
  Keys({K_TAB});
  EXPECT_EQ(DOSCULPT_TEXTURE, 1);
  Keys({K_TAB});
  EXPECT_EQ(DOSCULPT_TEXTURE, 0);
}

TEST_F(SculptTest, PendingPointsAreNotCapped) {
  StartEmpty();
  TabKeys[K_SHIFT] = 1;
  for (int k = 0; k < 520; ++k) Click(512, 384);
  EXPECT_EQ(SCULPT_NUMPOINTS, 520);
  ExpectNear(SCULPT_POINTS[519], OnPlane(512, 384));
  // Delete drops them before Shift goes up, so nothing is triangulated.
  Keys({K_DELETE});
  EXPECT_EQ(SCULPT_NUMPOINTS, 0);
  TabKeys[K_SHIFT] = 0;
  DoSculpt();
  EXPECT_EQ(SCULPT_OBJECT->nFaces, 0);
}

// Return cuts the mesh by the working plane: a box started from the scene,
// the plane made horizontal through its middle, keeps one closed half; the
// plane faces z again at the half's centre.
TEST_F(SculptTest, ReturnCutsTheMeshByThePlane) {
  CObject3D* o = Source({{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                        {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                         {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}});
  o->Status = 1;
  Scene.Focus = 0;
  InitSculpt(0);
  SCULPT_BASE = CVector{0, 0.25f, 0};
  Keys({'y'});  // the plane horizontal
  SCULPT_BASE = CVector{0, 0.25f, 0};
  str_Attention[0] = 0;
  POK_INFO_Text[0] = 0;
  Keys({K_RETURN});
  EXPECT_EQ(TabKeys[K_RETURN], 0);
  EXPECT_STREQ(POK_INFO_Text, "");
  ASSERT_GT(SCULPT_OBJECT->nFaces, 0);
  float lo = 1e9f, hi = -1e9f;
  for (int v = 0; v < SCULPT_OBJECT->nVertices; ++v) {
    lo = fminf(lo, SCULPT_OBJECT->Vertices[v].Stok.y);
    hi = fmaxf(hi, SCULPT_OBJECT->Vertices[v].Stok.y);
  }
  const bool below = hi < 0.25f + 0.05f && lo < -0.9f, above = lo > 0.25f - 0.05f && hi > 0.9f;
  EXPECT_TRUE(below || above) << lo << " " << hi << ": one side of y = 0.25";
  ExpectNear(SCULPT_OBJECT_ROT, CVector{0, 0, 0}, 0);
  EXPECT_NEAR(SCULPT_BASE_COO.y, below ? -0.375f : 0.625f, 0.3f);
}

TEST_F(SculptTest, StartsOnAWorldObjectInWorldCoordinates) {
  CObject3D* o = Source({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  o->Coo = CVector{1, 2, 3};
  o->Status = 2;
  o->Faces[0].nT = 7;
  Scene.Focus = 0;
  InitSculpt(0);
  EXPECT_EQ(SCULPT_MANIA, 1);
  EXPECT_EQ(SCULPT_OBJECT_WO, 0);
  EXPECT_EQ(SCULPT_ST, 2);
  EXPECT_EQ(SCULPT_NT, 7);
  ExpectNear(SCULPT_BASE_COO, CVector{1, 2, 3}, 0);
  ExpectNear(SCULPT_OBJECT_ROT, CVector{0, -30, 0}, 0);
  ASSERT_EQ(SCULPT_OBJECT->nVertices, 3);
  ASSERT_EQ(SCULPT_OBJECT->nFaces, 1);
  ExpectNear(SCULPT_OBJECT->Vertices[1].Stok, CVector{2, 2, 3});
  EXPECT_EQ(SculptUndoMark(0), -1);
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].kind, 40150);
  // A face taken over cannot be taken back.
  Keys({K_FORWARD_DELETE});
  EXPECT_EQ(SCULPT_OBJECT->nFaces, 1);

  // Empty again: nothing of the object is kept.
  InitSculpt(-1);
  EXPECT_EQ(SCULPT_OBJECT_WO, -1);
  EXPECT_EQ(SCULPT_ST, 0);
  EXPECT_EQ(SCULPT_OBJECT->nFaces, 0);
  EXPECT_EQ(SCULPT_OBJECT->nVertices, 0);
  // An index naming no world object starts nothing.
  SCULPT_MANIA = 0;
  for (int index : {1, (int)SCENE_OBJECTS}) InitSculpt(index);
  EXPECT_EQ(SCULPT_MANIA, 0);
  EXPECT_EQ(nb_Undo, 1);
}

TEST_F(SculptTest, LargeSourcesRefuseOrGrowTheMesh) {
  // Two sources: one face too many, and at the limit with more vertices than the first room.
  for (int faces : {20001, 20000}) {
    SCOPED_TRACE(faces);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    FreeUndo();
    SCULPT_MANIA = 0;
    POK_INFO_Text[0] = 0;
    CObject3D* o = new CObject3D;
    o->Init(70000, faces);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = CVector{1000, 1000, -10};  // behind the eye
    for (int f = 0; f < faces; ++f) o->Faces[f].Init(0, 1, 2);
    o->Coo = o->Rot = CVector{0, 0, 0};
    o->SetFaces();
    AddWorld(o);
    Scene.Focus = 0;
    InitSculpt(0);
    if (faces > 20000) {
      EXPECT_STREQ(POK_INFO_Text, "Object contains too much faces");
      EXPECT_EQ(SCULPT_MANIA, 0);
      EXPECT_EQ(nb_Undo, 0);
      continue;
    }
    EXPECT_EQ(SCULPT_MANIA, 1);
    ASSERT_EQ(SCULPT_OBJECT->nVertices, 70000);
    Settle();
    Triangle(300, 200);
    EXPECT_EQ(SCULPT_OBJECT->nFaces, 20001);
    EXPECT_EQ(SCULPT_OBJECT->nVertices, 70003);
    EXPECT_EQ(Face(20000, 0), 70000);
    EXPECT_TRUE(AllFaceCornersValid(*SCULPT_OBJECT));
  }
}

TEST_F(SculptTest, SculptStoredInItsSourceSlotUndoesToTheSavedScene) {
  CObject3D* w = new CObject3D;
  w->Cube(1, 1, 1);
  w->Coo = CVector{0.5f, 0, 0};
  w->Status = 1;
  w->Rot = CVector{0, 0, 0};
  AddWorld(w);
  Scene.Focus = Scene.FocusOld = 0;
  TempDir dir;
  const std::vector<unsigned char> s0 = SavedScene(dir, "s0.qel");
  InitSculpt(0);
  Settle();
  Triangle(300, 200);
  ASSERT_EQ(SCULPT_OBJECT->nFaces, 13);
  // Leaving the tool: the source is released and a centred copy takes its slot.
  SCULPT_MANIA = 0;
  DeleteObject(Scene.World[SCULPT_OBJECT_WO]);
  CObject3D* copy = SCULPT_OBJECT->Duplicate2();
  copy->Coo = copy->Centered();
  copy->Status = SCULPT_ST;
  copy->Modified = 1;
  Scene.World[SCULPT_OBJECT_WO] = copy;
  EXPECT_NE(SavedScene(dir, "s1.qel"), s0);
  ASSERT_EQ(nb_Undo, 1);
  execute_undo();
  marvelous_undo();
  EXPECT_EQ(SavedScene(dir, "s2.qel"), s0);
}

}  // namespace sculpt_test
