// The scene-wide commands: names by index, the exterior switch, tags and
// colours cleared, the merge and the grid of the selected world objects, the
// switches and openers, and the replay of the edit log.
#include <math.h>

#include "editor/core/interface/settings.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/state/extra_files.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_scripts.h"
#include "scripts_fixture.h"

namespace scripts_test {
namespace {

using SceneWide = CommandTest;

TEST_F(SceneWide, NamesFollowTheIndices) {
  AddWorld(Box("a", 1));
  AddWorld(Box("b", 1));
  AddAdded(Box("c", 1));
  Run(233);
  EXPECT_STREQ(Scene.World[0]->Name, "WO 0");
  EXPECT_STREQ(Scene.World[1]->Name, "WO 1");
  EXPECT_STREQ(Scene.Added[0]->Name, "WOA 0");
  EXPECT_TRUE(Log().empty());
}

TEST_F(SceneWide, AllExteriorTurnsAnEmptyObjectInsideOutOnce) {
  CObject3D* o = Box("a", 1);
  const CFace first = o->Faces[0];
  AddWorld(o);
  AddAdded(Box("b", 1));
  Run(303);
  EXPECT_EQ(o->Status, 2);
  EXPECT_EQ(o->Faces[0].v0, first.v0);
  EXPECT_EQ(o->Faces[0].v1, first.v2);  // turned the other way
  EXPECT_EQ(o->Faces[0].v2, first.v1);
  EXPECT_EQ(Scene.Added[0]->Status, 0);
  Run(303);
  EXPECT_EQ(o->Faces[0].v1, first.v2);  // not again
  EXPECT_EQ(Log(), (std::vector<std::string>{"ALLEXTERIOR", "ALLEXTERIOR"}));
}

TEST_F(SceneWide, ClearTagsAndResetColours) {
  CObject3D* o = Box("a", 1);
  o->Faces[0].tag = o->Faces[0].tag2 = 1;
  o->Faces[0].ref = 3;
  o->Vertices[0].tag = 1;
  o->Vertices[0].Diffuse.Init(0, 0, 0, 0);
  o->FaceSelection = o->Drawable = 1;
  AddWorld(o);
  Run(359);
  EXPECT_EQ(o->Faces[0].tag + o->Faces[0].tag2 + o->Vertices[0].tag + o->FaceSelection + o->Drawable, 0);
  EXPECT_EQ(o->Faces[0].ref, 3);  // references are 234's
  Scene.Focus = 0;
  Run(234);
  EXPECT_EQ(o->Faces[0].ref, 0);
  EXPECT_EQ(o->Vertices[0].Diffuse.r + o->Vertices[0].Diffuse.a, 2.0f);
}

TEST_F(SceneWide, GridOfTheSelectedObjects) {
  struct Case {
    int count;
    std::vector<CVector> places;
  };
  const Case cases[] = {
      {5, {{-3, 0, -3}, {-3, 0, 0}, {0, 0, -3}, {0, 0, 0}, {3, 0, -3}}},
      {1, {{0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Reset();
    AddWorld(Box("unselected", 8));
    for (int i = 0; i < c.count; i++) {
      CObject3D* o = Box("o", 2 * sqrtf(2.0f));  // corners 2 from the axis
      o->Coo.Init(10, 10, 10);
      WorldObjectSelected[AddWorld(o)] = 1;
    }
    TOGGLE_SELECTION = 1;
    Run(15640);
    for (int i = 0; i < c.count; i++) {
      const CVector& p = Scene.World[i + 1]->Coo;
      EXPECT_NEAR(p.x, c.places[i].x, 1e-4f) << i;
      EXPECT_EQ(p.y, 0.0f) << i;
      EXPECT_NEAR(p.z, c.places[i].z, 1e-4f) << i;
    }
    EXPECT_EQ(Scene.World[0]->Coo.x, 0.0f);
  }
}

TEST_F(SceneWide, MergeMakesOneCentredObjectOfTheSelection) {
  const float places[3][3] = {{0, 0, 0}, {4, 0, 0}, {0, 2, 6}};
  for (int i = 0; i < 3; i++) {
    CObject3D* o = Box("o", 2);
    o->Coo.Init(places[i][0], places[i][1], places[i][2]);
    for (int f = 0; f < o->nFaces; f++) o->Faces[f].nT = 5;
    if (i == 1) o->Status = 1;
    WorldObjectSelected[AddWorld(o)] = 1;
  }
  AddWorld(Box("kept", 1));
  TOGGLE_SELECTION = 1;
  Scene.Focus = 3;
  Run(514);
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_STREQ(Scene.World[0]->Name, "kept");
  CObject3D* m = Scene.World[1];
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(m->Status, 0);
  EXPECT_EQ(m->nFaces, 36);
  EXPECT_EQ(m->nVertices, 3 * Scene.World[0]->nVertices);
  // The world box of the three: x -1 to 5, y -1 to 3, z -1 to 7.
  EXPECT_NEAR(m->Coo.x, 2.0f, 1e-5f);
  EXPECT_NEAR(m->Coo.y, 1.0f, 1e-5f);
  EXPECT_NEAR(m->Coo.z, 3.0f, 1e-5f);
  EXPECT_NEAR(m->BoundingCenter().x, 0.0f, 1e-5f);
  for (int f = 0; f < m->nFaces; f++) ASSERT_EQ(m->Faces[f].nT, 0);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(Scene.CamZoom, 10.0f);
  for (int i = 0; i < 3; i++) EXPECT_EQ(WorldObjectSelected[i], 0);
}

TEST_F(SceneWide, MergeOfALargeSelectionKeepsEveryFace) {
  // Two spheres of 40,000 faces each pass the former fixed room of 50,000.
  for (int i = 0; i < 2; i++) {
    CObject3D* o = new CObject3D;
    o->Sphere(1.0f, 141);
    WorldObjectSelected[AddWorld(o)] = 1;
  }
  const int faces = Scene.World[0]->nFaces + Scene.World[1]->nFaces;
  const int vertices = Scene.World[0]->nVertices + Scene.World[1]->nVertices;
  ASSERT_GT(faces, 50000);
  TOGGLE_SELECTION = 1;
  Run(514);
  ASSERT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.World[0]->nFaces, faces);
  EXPECT_EQ(Scene.World[0]->nVertices, vertices);
}

TEST_F(SceneWide, RefusalsWithTheNothingToDoMessage) {
  struct Case {
    const char* what;
    int id;
    int objects, added, selection, shift;
  };
  const Case cases[] = {
      {"reset of an empty current slot", 234, 0, 0, 0, 0},
      {"reset of an empty table", 235, 0, 0, 0, 0},
      {"mirror of an empty table", 57172, 0, 0, 0, 0},
      {"mirror with Shift (own vertices for the faces)", 57172, 1, 0, 0, 1},
      {"texture parts in multiple selection", 15840, 1, 0, 1, 0},
      {"texture parts of an object", 15840, 1, 0, 0, 0},
      {"grid outside multiple selection", 15640, 1, 0, 0, 0},
      {"grid of added objects", 15640, 1, 1, 1, 0},
      {"movie format of an empty scene", 581, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    for (int i = 0; i < c.objects; i++) AddWorld(Box("o", 1));
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.selection;
    TabKeys[329] = c.shift;
    Scene.Focus = 0;
    Run(c.id);
    EXPECT_EQ(Message(), kNothing);
  }
}

TEST_F(SceneWide, MirrorOfTheCurrentObjectsVMapping) {
  CObject3D* o = Box("o", 1);
  o->Vertices[0].Map.y = 0.25f;
  AddWorld(o);
  Scene.Focus = 0;
  Run(57172);
  EXPECT_NE(o->Vertices[0].Map.y, 0.25f);
  EXPECT_EQ(Message(), "");
}

TEST_F(SceneWide, SwitchesSettingsAndOpeners) {
  GHOST_MANIA = 1;  // as at start
  Run(40209);
  EXPECT_EQ(GHOST_MANIA, 0);
  Run(40209);
  EXPECT_EQ(GHOST_MANIA, 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"GHOST", "GHOST"}));
  LEVELEDIT_MORE_ADVISES = -1;
  Run(555);
  EXPECT_EQ(LEVELEDIT_MORE_ADVISES, 0);
  AddAdded(Box("o", 1));
  Run(581);
  EXPECT_EQ(export_file_format, 15);
  for (int id : {340, 595, 635}) {
    command_act = -1;
    Run(id);
    EXPECT_EQ(command_act, id == 340 ? 44 : id == 595 ? 37 : 35) << id;
  }
  command_act = -1;
  for (int bank = 0; bank < 4; bank++) {
    Run(40172 + bank);
    EXPECT_EQ(BANK_OBJ_NUMBER, bank);
  }
  Run(663);
  Scene.SuperRendu = 1;
  Run(650);
  EXPECT_EQ(Message(), "You can not import meshes in this render mode.");
  Scene.SuperRendu = 0;
  InsertUndo();
  Run(346);
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"ImporterBankC", "ImporterBankC", "ImporterBankC",
                                                 "ImporterBankC", "ImporterC", "MetaC"}));
}

// The vertex positions of two objects are the same.
bool SameVertices(const CObject3D* a, const CObject3D* b) {
  if (a->nVertices != b->nVertices || a->nFaces != b->nFaces) return false;
  for (int i = 0; i < a->nVertices; i++) {
    const CVector &p = a->Vertices[i].Stok, &q = b->Vertices[i].Stok;
    if (p.x != q.x || p.y != q.y || p.z != q.z) return false;
  }
  return true;
}

TEST_F(SceneWide, ReplayRebuildsTheLoggedAdditionsInAnEmptiedScene) {
  AddWorld(Box("before", 9));
  AddAdded(Box("before", 9));
  Scene.FacesMode = 1;
  for (const char* line : {"ADD CUBE 1.000 2.000 3.000", "ROT X 90", "UNDO", "ADD SPHERE 2.000 8", "SELECTED 0",
                           "ADD CUBE 4.000 4.000 4.000"})
    ASSERT_TRUE(ScriptEditLogAdd(line) || !strcmp(line, "UNDO"));
  const std::vector<std::string> log = Log();
  Run(40213);
  EXPECT_EQ(Message(), "");
  ASSERT_EQ(Scene.nbWorld, 3);
  EXPECT_EQ(Scene.nbAdded, 0);
  CObject3D cube, sphere, big;
  cube.Cube2i(1, 2, 3);
  sphere.OpenSphere(2, 8);
  big.Cube2i(4, 4, 4);
  EXPECT_TRUE(SameVertices(Scene.World[0], &cube));
  EXPECT_TRUE(SameVertices(Scene.World[1], &sphere));
  EXPECT_TRUE(SameVertices(Scene.World[2], &big));
  EXPECT_EQ(Scene.World[1]->Status, 1);
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(Scene.FacesMode, 0);
  // The log keeps its lines: the replay logs nothing of its own.
  EXPECT_EQ(Log(), log);
  // Replayed again, the same scene.
  Run(40213);
  ASSERT_EQ(Scene.nbWorld, 3);
  EXPECT_TRUE(SameVertices(Scene.World[2], &big));
  cube.Free();
  sphere.Free();
  big.Free();
}

// The log's objects use the scene's texture slots, which no line brings back:
// the replay keeps them, and the lights and the added objects' shapes too.
TEST_F(SceneWide, ReplayKeepsTheTexturesTheLightsAndTheShapes) {
  unsigned char rgba[8 * 8 * 4];
  for (size_t i = 0; i < sizeof rgba; i++) rgba[i] = (unsigned char)(i * 7);
  Scene.InitTexture(0, (char*)rgba, 8, 8);
  Scene.InitTexture(5, (char*)rgba, 8, 8);
  Scene.nbLights = 2;
  Scene.AddedProps[3] = 2;
  ASSERT_TRUE(Scene.Textures[5].Present && Scene.Textures[5].Pixels);
  const std::vector<unsigned char> pixels(Scene.Textures[5].Pixels, Scene.Textures[5].Pixels + sizeof rgba);
  ASSERT_TRUE(ScriptEditLogAdd("ADD CUBE 1.000 1.000 1.000"));
  Run(40213);
  ASSERT_EQ(Scene.nbWorld, 1);
  for (int slot : {0, 5}) {
    ASSERT_TRUE(Scene.Textures[slot].Present && Scene.Textures[slot].Pixels) << slot;
    ASSERT_EQ(Scene.Textures[slot].Width, 8);
    EXPECT_EQ(std::vector<unsigned char>(Scene.Textures[slot].Pixels, Scene.Textures[slot].Pixels + sizeof rgba),
              pixels)
        << slot;
  }
  EXPECT_EQ(Scene.nbLights, 2);
  EXPECT_EQ(Scene.AddedProps[3], 2);
  Scene.FreeTexture(0);
  Scene.FreeTexture(5);
  Scene.nbLights = 0;
}

TEST_F(SceneWide, ReplayStartsFromANewScenesModes) {
  // Logged from a new scene: a cube, then a step of the current object.
  for (const char* line : {"ADD CUBE 1.000 1.000 1.000", "TPOSX SPACE"}) ASSERT_TRUE(ScriptEditLogAdd(line));
  // The user is in the added table with multiple selection when replaying.
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = 1;
  Run(40213);
  ASSERT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.World[0]->Coo.x, -1.0f);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
}

TEST_F(SceneWide, ReplayOfAnEmptyLogLeavesTheSceneAlone) {
  AddWorld(Box("o", 1));
  Run(40213);
  EXPECT_EQ(Message(), kNothing);
  EXPECT_EQ(Scene.nbWorld, 1);
}

}  // namespace
}  // namespace scripts_test
