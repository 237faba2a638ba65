// Light posing on the clicked face: the light's place off the face, its record
// in the interface's table, the scene's count, the log line and its replay, the
// refusals, and the face flood that comes with it.
#include <set>
#include <string>
#include <vector>

#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/selection/lightplacement.h"
#include "editor/state/extra_tabs.h"
#include "editor/textcommands/textcommands.h"
#include "view_fixture.h"

namespace {

// One triangle facing (0, 1, 0) in the plane y = 0.
CObject3D* Floor(int status) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok = CVector{-1, 0, -1};
  o->Vertices[1].Stok = CVector{0, 0, 1};
  o->Vertices[2].Stok = CVector{1, 0, -1};
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].Norm = CVector{0, 1, 0};
  o->SetFaces();
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->Status = status;
  return o;
}

// The flood as a plain recursion, the reference for the visiting order.
int Reference(CObject3D* o, int c) {
  o->Faces[c].tag = 1;
  if (o->Faces[c].NormCalc.y < -0.2f) return 1;
  const int a = o->Face_01(c);
  int r = 0;
  if (a != -1 && o->Faces[a].tag == 0) r = Reference(o, a);
  if (r != 1) {
    const int b = o->Face_12(c);
    if (b != -1 && o->Faces[b].tag == 0) r = Reference(o, b);
  }
  if (r == 1) return 1;
  const int d = o->Face_20(c);
  if (d == -1 || o->Faces[d].tag != 0) return 0;
  return Reference(o, d);
}

std::set<int> Tagged(const CObject3D* o) {
  std::set<int> s;
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag) s.insert(i);
  return s;
}

class LightPlacement : public ViewTest {
 protected:
  LightColourRecord colour{};
  void SetUp() override {
    ViewTest::SetUp();
    ResetUndoAndEditLog();
    colour = LIGHTCOLOR;
    LIGHTCOLOR = {1, 1, 1, 0};
    Scene.nbLights = 0;
    memset(Render.lights, 0, sizeof Render.lights);
    Pointer = CVector{1, 2, 3};
    FACE = 0;
  }
  void TearDown() override {
    ResetUndoAndEditLog();
    LIGHTCOLOR = colour;
    Scene.nbLights = 0;
    Render.lightCount = 0;
    ViewTest::TearDown();
  }
  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; ++i) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }
  static void Place(bool added) { added ? AddLightAdded() : AddLight(); }
};

TEST_F(LightPlacement, TheLightStandsOffTheFaceByTheObjectKind) {
  struct Case {
    bool added;
    int status;
    float y;
    const char* line;
  } cases[] = {
      {false, 0, 2.25f, "ADDLIGHT 0 POSITION 1.000 2.250 3.000 COLOR 1.000 1.000 1.000 AR 0.400 12.000 FO 0.042"},
      {false, -1, 2.25f, "ADDLIGHT 0 POSITION 1.000 2.250 3.000 COLOR 1.000 1.000 1.000 AR 0.400 12.000 FO 0.042"},
      {false, 1, 1.75f, "ADDLIGHT 0 POSITION 1.000 1.750 3.000 COLOR 1.000 1.000 1.000 AR 0.400 12.000 FO 0.042"},
      {false, 2, 1.75f, "ADDLIGHT 0 POSITION 1.000 1.750 3.000 COLOR 1.000 1.000 1.000 AR 0.400 12.000 FO 0.042"},
      {true, 0, 2.25f, "ADDLIGHT 0 POSITION 1.000 2.250 3.000 COLOR 1.000 1.000 1.000 AR 0.400 12.000 FO 0.042"},
      {true, 2, 2.25f, "ADDLIGHT 0 POSITION 1.000 2.250 3.000 COLOR 1.000 1.000 1.000 AR 0.400 12.000 FO 0.042"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "added " << c.added << " status " << c.status);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    ResetUndoAndEditLog();
    Scene.nbLights = 0;
    Render.lightCount = 0;
    TOGGLE_ADDED = c.added ? 1 : 0;
    c.added ? AddAdded(Floor(c.status)) : AddWorld(Floor(c.status));
    Scene.Focus = 0;
    FACE = 0;
    Place(c.added);
    const CLight3D& l = Render.lights[0];
    EXPECT_FLOAT_EQ(l.pos[0], 1);
    EXPECT_FLOAT_EQ(l.pos[1], c.y);
    EXPECT_FLOAT_EQ(l.pos[2], 3);
    EXPECT_EQ(l.color[0], 1);
    EXPECT_EQ(l.color[1], 1);
    EXPECT_EQ(l.color[2], 1);
    EXPECT_FLOAT_EQ(l.attenuation, 0.4f);
    EXPECT_FLOAT_EQ(l.range, 12);
    EXPECT_EQ(l.enabled, 1);
    EXPECT_EQ(l.directional, 0);
    EXPECT_FLOAT_EQ(Scene.LightPenumbra[0], 0.042f);
    EXPECT_EQ(Scene.nbLights, 1);
    EXPECT_EQ(Render.lightCount, 1);
    EXPECT_EQ(Log(), std::vector<std::string>{c.line});
    EXPECT_EQ(nb_Undo, 1);
  }
}

TEST_F(LightPlacement, TwoPlacementsAreNumberedInTurnAndUndoTakesTheLastWithItsLine) {
  TempDir dir;
  AddWorld(Floor(0));
  LIGHTCOLOR = {0.5f, 0.25f, 1, 0};
  AddLight();
  const std::vector<unsigned char> one = SavedScene(dir, "s0.qel");
  Pointer = CVector{-2, 0, 0.5f};
  AddLight();
  EXPECT_NE(SavedScene(dir, "s1.qel"), one);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "ADDLIGHT 0 POSITION 1.000 2.250 3.000 COLOR 0.500 0.250 1.000 AR 0.400 12.000 FO 0.042",
                       "ADDLIGHT 1 POSITION -2.000 0.250 0.500 COLOR 0.500 0.250 1.000 AR 0.400 12.000 FO 0.042"}));
  EXPECT_EQ(Scene.nbLights, 2);
  EXPECT_EQ(Render.lightCount, 2);
  EXPECT_EQ(nb_Undo, 2);
  const std::string first = Log()[0];
  execute_undo();
  marvelous_undo();
  EXPECT_EQ(Log(), std::vector<std::string>{first});
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(SavedScene(dir, "s2.qel"), one);
}

TEST_F(LightPlacement, RefusalsMakeNoLightAndNoLine) {
  struct Case {
    const char* name;
    int face, focus, lights;
  } cases[] = {
      {"no face", -1, 0, 0},
      {"face past the object", 1, 0, 0},
      {"no such object", 0, 1, 0},
      {"full table", 0, 0, RENDER_LIGHTS},
      {"negative count", 0, 0, -1},
  };
  AddWorld(Floor(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FACE = c.face;
    Scene.Focus = c.focus;
    Scene.nbLights = c.lights;
    Render.lightCount = c.lights < 0 ? 0 : c.lights;
    AddLight();
    TOGGLE_ADDED = 1;
    AddLightAdded();
    TOGGLE_ADDED = 0;
    EXPECT_EQ(nScriptEdit_Log, 0);
    EXPECT_EQ(Scene.nbLights, c.lights);
    EXPECT_EQ(nb_Undo, 0);
    EXPECT_EQ(Render.lights[0].enabled, 0);
  }
}

TEST_F(LightPlacement, TheLoggedLineReplaysToTheSameRecord) {
  AddWorld(Floor(1));
  LIGHTCOLOR = {0.75f, 0.5f, 0.125f, 0};
  Pointer = CVector{4.5f, -1, 2};
  AddLight();
  ASSERT_EQ(nScriptEdit_Log, 1);
  const std::string line = ScriptEdit_Log[0];
  const CLight3D placed = Render.lights[0];
  memset(Render.lights, 0, sizeof Render.lights);
  Scene.LightPenumbra[0] = 0;
  script_command(line.c_str(), &Scene);
  const CLight3D& l = Render.lights[0];
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(l.pos[i], placed.pos[i]);
    EXPECT_FLOAT_EQ(l.color[i], placed.color[i]);
  }
  EXPECT_FLOAT_EQ(l.attenuation, placed.attenuation);
  EXPECT_FLOAT_EQ(l.range, placed.range);
  EXPECT_FLOAT_EQ(Scene.LightPenumbra[0], 0.042f);
}

TEST_F(LightPlacement, TheFloodVisitsInOrderAndStopsAtAFaceLookingDown) {
  CObject3D* cube = PlacedBox({0, 0, 0}, 2);
  AddWorld(cube);
  cube->Calculate();
  ASSERT_GT(cube->nFaces, 0);
  int down = 0;
  for (int start = 0; start < cube->nFaces; ++start) {
    SCOPED_TRACE(start);
    for (int i = 0; i < cube->nFaces; ++i) cube->Faces[i].tag = 0;
    const int expected = Reference(cube, start);
    const std::set<int> reached = Tagged(cube);
    for (int i = 0; i < cube->nFaces; ++i) cube->Faces[i].tag = 0;
    EXPECT_EQ(RecursPositionLight(cube, start), expected);
    EXPECT_EQ(Tagged(cube), reached);
    if (cube->Faces[start].NormCalc.y < -0.2f) {
      EXPECT_EQ(expected, 1);
      EXPECT_EQ(reached, std::set<int>{start});
      ++down;
    }
  }
  EXPECT_GT(down, 0);
  EXPECT_LT(down, cube->nFaces);
  // The placement floods from the face under the mouse, and the faces keep
  // the tags they had.
  for (int start = 0; start < cube->nFaces; ++start) {
    for (int i = 0; i < cube->nFaces; ++i) cube->Faces[i].tag = i % 3;
    FACE = start;
    AddLight();
    for (int i = 0; i < cube->nFaces; ++i) EXPECT_EQ(cube->Faces[i].tag, i % 3) << start;
  }
  EXPECT_EQ(Scene.nbLights, cube->nFaces);
  // With no face looking down the flood covers the closed mesh.
  for (int i = 0; i < cube->nFaces; ++i) {
    cube->Faces[i].NormCalc = CVector{0, 1, 0};
    cube->Faces[i].tag = 0;
  }
  EXPECT_EQ(RecursPositionLight(cube, 3), 0);
  EXPECT_EQ((int)Tagged(cube).size(), cube->nFaces);
  EXPECT_EQ(RecursPositionLight(cube, -1), 0);
  EXPECT_EQ(RecursPositionLight(cube, cube->nFaces), 0);
}

TEST_F(LightPlacement, ALongStripIsFloodedToItsEnd) {
  // 4,000 triangles in a row, each sharing its 0-1 edge with the next.
  const int n = 4000;
  CObject3D* o = new CObject3D;
  o->Init(n + 2, n);
  for (int i = 0; i < n + 2; ++i) o->Vertices[i].Stok = CVector{(float)(i / 2), 0, (float)(i % 2)};
  for (int i = 0; i < n; ++i) {
    if (i % 2 == 0)
      o->Faces[i].Init(i + 2, i + 1, i);
    else
      o->Faces[i].Init(i + 1, i + 2, i);
    o->Faces[i].NormCalc = CVector{0, 1, 0};
  }
  AddWorld(o);
  EXPECT_EQ(RecursPositionLight(o, 0), 0);
  EXPECT_EQ((int)Tagged(o).size(), n);
}

}  // namespace
