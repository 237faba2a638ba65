// Face creation by three clicks: the picks of the current and the second
// object, the winding by the object's kind, the texture, the log line and its
// replay, the right-click reset and the refused picks.
#include <math.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/selection/facecreation.h"
#include "editor/state/extra_faces.h"
#include "editor/state/extra_modes.h"
#include "editor/state/interface.h"
#include "editor/textcommands/textcommands.h"
#include "platform/kit/window.h"
#include "view_fixture.h"

namespace facecreation_test {

// Ten loose vertices on a row, 40 pixels apart from x = 100, and one face (0, 1, 2) of texture 7.
CObject3D* Row(int status, float y = 300, int faces = 1) {
  CObject3D* o = new CObject3D;
  o->Init(10, faces);
  for (int i = 0; i < 10; ++i) o->Vertices[i].Stok = AtPixel(100.0f + 40.0f * (float)i, y);
  for (int f = 0; f < faces; ++f) {
    o->Faces[f].Init(0, 1, 2);
    o->Faces[f].nT = 7;
  }
  o->SetFaces();
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  o->Status = status;
  return o;
}

int PixelOf(int v) { return 100 + 40 * v; }

class FaceCreation : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    EmptyEditorScene();
    ResetUndoAndEditLog();
    Scene.FaceCreationMode = 1;
    Scene.Focus = Scene.FocusOld = 0;
    COMPTEUR_VERTEX = 0;
    SELECTED_TEXTURE = -1;
    SELECTION = ENTERMOVING = PREVIOUS_CLICK = 0;
    Bouton[0] = Bouton[1] = 0;
  }
  void TearDown() override {
    Scene.FaceCreationMode = 0;
    COMPTEUR_VERTEX = 0;
    SELECTED_TEXTURE = -1;
    SELECTION = ENTERMOVING = PREVIOUS_CLICK = 0;
    Bouton[0] = Bouton[1] = 0;
    ResetUndoAndEditLog();
    ViewTest::TearDown();
  }
  // One frame as the dispatcher runs it: the handler, then the pending click dropped once used.
  static void Frame(int x, int y, int left, int right = 0) {
    xMouse = x;
    yMouse = y;
    Bouton[0] = left;
    Bouton[1] = right;
    CreateFace();
    if (!PREVIOUS_CLICK) SELECTION = 0;
  }
  static void Click(int x, int y) {
    Frame(x, y, 1);
    Frame(x, y, 0);
  }
  static void ClickVertex(int v, int y = 300) { Click(PixelOf(v), y); }
  static std::string LastLine() { return nScriptEdit_Log > 0 ? ScriptEdit_Log[nScriptEdit_Log - 1] : ""; }
  static std::vector<int> LastFace(const CObject3D* o) {
    const CFace& f = o->Faces[o->nFaces - 1];
    return {f.v0, f.v1, f.v2};
  }
};

TEST_F(FaceCreation, WindingByKindAndTheLogLine) {
  struct Case {
    int status;
    std::vector<int> face;
  };
  const Case cases[] = {{0, {4, 9, 2}}, {1, {2, 9, 4}}, {2, {2, 9, 4}}};
  for (const Case& c : cases) {
    EmptyEditorScene();
    ScriptEditLogReset();
    Scene.Focus = Scene.FocusOld = 0;
    AddWorld(Row(c.status));
    kit::ShowToolTip("", 0, 0);
    ClickVertex(4);
    ClickVertex(9);
    EXPECT_EQ(COMPTEUR_VERTEX, 2);
    ClickVertex(2);
    CObject3D* o = Scene.World[0];
    EXPECT_EQ(COMPTEUR_VERTEX, 0);
    ASSERT_EQ(o->nFaces, 2);
    EXPECT_EQ(o->nVertices, 10);
    EXPECT_EQ(LastFace(o), c.face) << c.status;
    EXPECT_EQ(o->Faces[1].ref, 0);
    EXPECT_EQ(o->Faces[1].tag, 0);
    EXPECT_EQ(o->Faces[1].nT, 7);  // the face before it
    EXPECT_EQ(o->Faces[1].v[0], &o->Vertices[c.face[0]]);
    EXPECT_EQ(o->Modified, 1);
    EXPECT_EQ(LastLine(), "CREATEFACE 4 9 2");
    EXPECT_STREQ(kit::ToolTipText(), "CREATE A FACE");
  }
}

TEST_F(FaceCreation, AddedObjectKeepsClickOrder) {
  TOGGLE_ADDED = 1;
  AddAdded(Row(1));
  ClickVertex(4);
  ClickVertex(9);
  ClickVertex(2);
  EXPECT_EQ(LastFace(Scene.Added[0]), (std::vector<int>{4, 9, 2}));
  TOGGLE_ADDED = 0;
}

TEST_F(FaceCreation, SecondObjectVertexIsCopiedIntoTheCurrentObject) {
  AddWorld(Row(0));
  AddWorld(Row(0, 500));  // the second object's vertices sit on another row of pixels
  Scene.FocusOld = 1;
  ClickVertex(1);
  ClickVertex(0, 500);
  EXPECT_EQ(SELECTED_VERTICES_TO_CREATE_FACE[1], -1);
  ClickVertex(3, 500);
  EXPECT_EQ(LastLine(), "CREATEFACE 1 -1 -4");
  ASSERT_EQ(Scene.World[0]->nVertices, 12);
  EXPECT_EQ(LastFace(Scene.World[0]), (std::vector<int>{1, 10, 11}));
  EXPECT_EQ(Scene.World[1]->nVertices, 10);

  // A placed current object: the copies land on the same world points.
  CObject3D* o = Scene.World[0];
  o->Coo = CVector{0.5f, -0.25f, 1};
  o->Rot = CVector{10, 30, 0};
  Scene.World[1]->Calculate();
  const CVector w[2] = {Scene.World[1]->Vertices[5].Calc, Scene.World[1]->Vertices[7].Calc};
  const int picks[3] = {-6, 2, -8};
  ASSERT_TRUE(CreateFaceFromPicks(picks));
  o = Scene.World[0];
  ASSERT_EQ(o->nVertices, 14);
  EXPECT_EQ(LastFace(o), (std::vector<int>{12, 2, 13}));
  o->Calculate();
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(o->Vertices[12 + k].Calc.x, w[k].x, 1e-4);
    EXPECT_NEAR(o->Vertices[12 + k].Calc.y, w[k].y, 1e-4);
    EXPECT_NEAR(o->Vertices[12 + k].Calc.z, w[k].z, 1e-4);
  }
}

TEST_F(FaceCreation, PicksUnderTheMouse) {
  struct Case {
    std::vector<std::pair<float, float>> current, second;
    int x, y;
    int pick;
  };
  const Case cases[] = {
      {{{300, 300}, {104, 100}, {97, 100}}, {}, 100, 100, 2},           // the nearest
      {{{300, 300}, {103, 100}, {97, 100}}, {}, 100, 100, 1},           // equals: the first
      {{{108, 100}}, {{100, 100}}, 100, 100, 0},                        // the current object wins
      {{{300, 300}}, {{400, 400}, {101, 100}}, 100, 100, ~1},           // the second object's
      {{{111, 100}, {100, 89}}, {}, 100, 100, -1},                      // outside the square
  };
  for (const Case& c : cases) {
    EmptyEditorScene();
    Scene.Focus = 0;
    Scene.FocusOld = c.second.empty() ? 0 : 1;
    for (const auto* pixels : {&c.current, &c.second}) {
      if (pixels->empty()) continue;
      CObject3D* o = new CObject3D;
      o->Init((int)pixels->size(), 0);
      for (size_t i = 0; i < pixels->size(); ++i) o->Vertices[i].Stok = AtPixel((*pixels)[i].first, (*pixels)[i].second);
      o->Coo = o->Rot = CVector{0, 0, 0};
      o->Impostor = -1;
      AddWorld(o);
    }
    EXPECT_EQ(CreateFacePick(c.x, c.y), c.pick) << c.current[1 % c.current.size()].first;
  }
}

TEST_F(FaceCreation, HoverDragRightClickAndEmptySpace) {
  AddWorld(Row(0));
  Frame(PixelOf(3), 300, 0);
  EXPECT_EQ(TMP_SELECTED_VERTICES_TO_CREATE_FACE, 3);
  Frame(PixelOf(3), 200, 0);
  EXPECT_EQ(TMP_SELECTED_VERTICES_TO_CREATE_FACE, -1);
  Click(PixelOf(3), 200);  // empty space
  EXPECT_EQ(COMPTEUR_VERTEX, 0);
  // A press dragged over ten frames turns the camera and picks nothing.
  const int camX = Scene.CamXDep;
  Frame(PixelOf(3), 300, 1);
  for (int k = 1; k <= 10; ++k) Frame(PixelOf(3) + k, 300, 1);
  Frame(PixelOf(3) + 10, 300, 0);
  EXPECT_EQ(Scene.CamXDep, camX + 40);
  EXPECT_EQ(COMPTEUR_VERTEX, 0);
  ClickVertex(1);
  ClickVertex(1);  // the same vertex twice is accepted
  EXPECT_EQ(COMPTEUR_VERTEX, 2);
  Frame(0, 0, 0, 1);
  EXPECT_EQ(COMPTEUR_VERTEX, 0);
  ClickVertex(5);
  ClickVertex(5);
  ClickVertex(6);
  EXPECT_EQ(LastFace(Scene.World[0]), (std::vector<int>{5, 5, 6}));  // degenerate
  EXPECT_EQ(LastLine(), "CREATEFACE 5 5 6");
  // Out of the mode nothing happens.
  Scene.FaceCreationMode = 0;
  ClickVertex(1);
  EXPECT_EQ(COMPTEUR_VERTEX, 0);
}

TEST_F(FaceCreation, TextureOfTheNewFace) {
  struct Case {
    int selected, faces, texture;
  };
  const Case cases[] = {{-1, 1, 7}, {3, 1, 55}, {-1, 0, 0}};
  for (const Case& c : cases) {
    EmptyEditorScene();
    Scene.Focus = Scene.FocusOld = 0;
    AddWorld(Row(0, 300, c.faces));
    SELECTED_TEXTURE = c.selected;
    CORRESPONDACE_TEXTURE[3] = 55;
    const int picks[3] = {0, 1, 2};
    ASSERT_TRUE(CreateFaceFromPicks(picks));
    EXPECT_EQ(Scene.World[0]->Faces[c.faces].nT, c.texture) << c.selected << " " << c.faces;
  }
  CORRESPONDACE_TEXTURE[3] = 0;
}

TEST_F(FaceCreation, RefusedPicksChangeNothing) {
  const int outside[3] = {0, 1, 10}, noSecond[3] = {0, 1, -1}, pastSecond[3] = {0, -11, 1};
  EXPECT_FALSE(CreateFaceFromPicks(outside));  // no current object
  AddWorld(Row(0));
  EXPECT_FALSE(CreateFaceFromPicks(outside));
  EXPECT_FALSE(CreateFaceFromPicks(noSecond));  // the second object is the current one
  AddWorld(Row(0, 500));
  Scene.FocusOld = 1;
  EXPECT_FALSE(CreateFaceFromPicks(pastSecond));
  Scene.World[0]->Faces[0].v2 = 10;  // a face of the object outside its vertices
  const int good[3] = {0, 1, 2};
  EXPECT_FALSE(CreateFaceFromPicks(good));
  Scene.World[0]->Faces[0].v2 = 2;
  EXPECT_EQ(Scene.World[0]->nFaces, 1);
  EXPECT_EQ(nScriptEdit_Log, 0);
  // With no current object a click on the second object's vertex counts nothing.
  Scene.Focus = 5;
  ClickVertex(2, 500);
  EXPECT_EQ(COMPTEUR_VERTEX, 0);
}

TEST_F(FaceCreation, ObjectFieldsStayAndUndoGivesTheOldMesh) {
  CObject3D* o = Row(0);
  strcpy(o->Name, "ROW");
  o->Layer = 3;
  o->Env = 2;
  o->Cloth1 = new CVector[10]();  // state sized to the old vertices
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[10]();
    for (int i = 0; i < 10; ++i) o->Keys[k][i].Stok = CVector{(float)k, (float)i, 5};
  }
  AddWorld(o);
  AddWorld(Row(0, 500));
  Scene.FocusOld = 1;
  TempDir dir;
  const std::vector<unsigned char> before = SavedScene(dir, "s0.qel");
  const int picks[3] = {3, 4, -6};
  ASSERT_TRUE(CreateFaceFromPicks(picks));
  EXPECT_NE(SavedScene(dir, "s1.qel"), before);
  ASSERT_EQ(Scene.World[0]->nKeys, 2);
  for (int k = 0; k < 2; ++k) {  // the old records stay, the new vertex is at rest
    EXPECT_EQ(Scene.World[0]->Keys[k][4].Stok.y, 4.0f);
    EXPECT_EQ(Scene.World[0]->Keys[k][10].Stok.x, Scene.World[0]->Vertices[10].Stok.x);
    EXPECT_EQ(Scene.World[0]->Keys[k][10].Stok.z, Scene.World[0]->Vertices[10].Stok.z);
  }
  EXPECT_STREQ(Scene.World[0]->Name, "ROW");
  EXPECT_EQ(Scene.World[0]->Layer, 3);
  EXPECT_EQ(Scene.World[0]->Env, 2);
  EXPECT_EQ(Scene.World[0]->Cloth1, nullptr);
  EXPECT_EQ(Scene.World[0]->nFaces, 2);
  execute_undo();
  marvelous_undo();
  ASSERT_EQ(Scene.World[0]->nFaces, 1);
  EXPECT_EQ(Scene.World[0]->nVertices, 10);
  EXPECT_EQ(Scene.World[0]->nKeys, 2);
  EXPECT_STREQ(Scene.World[0]->Name, "ROW");
  EXPECT_EQ(SavedScene(dir, "s2.qel"), before);
}

TEST_F(FaceCreation, ReplayOfTheLoggedLineMakesTheSameFace) {
  for (int status : {0, 2}) {  // click order, and turned over on a plain object
    SCOPED_TRACE(status);
    EmptyEditorScene();
    AddWorld(Row(status));
    AddWorld(Row(0, 500));
    Scene.Focus = 0;
    Scene.FocusOld = 1;
    ClickVertex(4);
    ClickVertex(3, 500);
    ClickVertex(2);
    const std::string line = LastLine();
    EXPECT_EQ(line, "CREATEFACE 4 -4 2");
    const CObject3D* made = Scene.World[0];
    std::vector<float> clicked;
    for (int i = 0; i < made->nVertices; ++i)
      clicked.insert(clicked.end(), {made->Vertices[i].Stok.x, made->Vertices[i].Stok.y, made->Vertices[i].Stok.z});
    const std::vector<int> face = LastFace(made);

    EmptyEditorScene();
    AddWorld(Row(status));
    AddWorld(Row(0, 500));
    Scene.Focus = 0;
    Scene.FocusOld = 1;
    script_command(line.c_str(), &Scene);
    const CObject3D* replayed = Scene.World[0];
    ASSERT_EQ(replayed->nFaces, 2);
    EXPECT_EQ(LastFace(replayed), face);
    std::vector<float> again;
    for (int i = 0; i < replayed->nVertices; ++i)
      again.insert(again.end(), {replayed->Vertices[i].Stok.x, replayed->Vertices[i].Stok.y, replayed->Vertices[i].Stok.z});
    EXPECT_EQ(again, clicked);
  }
}

}  // namespace facecreation_test
