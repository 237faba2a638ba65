// The cleaning and world-object commands: degenerate faces, epuration, the
// edit names on the clipboard, the scene recentring, the reflection resets,
// the navigation meshes and the dialogs of the menu with their refusals.
#include <string.h>

#include "editor/dialogs/texparams.h"     // Required for: WATER
#include "editor/dialogs/texturetable.h"  // Required for: TAG_ALL, TAG_GROUND, TAG_WHOLE_SCENE
#include "editor/state/extra_files.h"     // Required for: SELECTBYNAME_search_name
#include "editor/state/interface.h"       // Required for: RENDER_SELECTED_TEXTURE
#include "platform/duzod/bridge.h"        // Required for: textforclipboard
#include "scene/navmeshappend.h"         // Required for: SceneInstallHooks()
#include "tags_fixture.h"

namespace {

using CleaningCommands = TagsTest;

// The text waiting for the system clipboard, without the carriage returns
// put before each line feed.
std::string Clipboard() {
  std::string text;
  for (const char* c = textforclipboard ? textforclipboard : ""; *c; ++c)
    if (*c != '\r') text += *c;
  return text;
}

TEST_F(CleaningCommands, DegenerateFacesGoAndTheNameStays) {
  // A sound triangle, one within 0.01 of a point, and a pair sharing an edge
  // with the second folded back over the first (opposite normals).
  CObject3D* o = Mesh("keep me",
                      {CVector{0, 0, 0}, CVector{0, 0, 1}, CVector{1, 0, 0},                    // sound
                       CVector{5, 0, 0}, CVector{5.004f, 0, 0}, CVector{5, 0, 0.004f},           // tiny
                       CVector{10, 0, 0}, CVector{11, 0, 0}, CVector{10, 0, 1}, CVector{10.5f, 0, 0.5f}},  // fold
                      {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {7, 6, 9}});
  o->Coo.Init(1, 2, 3);
  o->Status = 1;
  AddWorld(o);
  ASSERT_LT(o->Faces[2].Norm.y * o->Faces[3].Norm.y, 0) << "the fold's faces face away from each other";
  Run(302);
  const CObject3D* e = Scene.World[0];
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->Name, "keep me");
  EXPECT_EQ(e->nFaces, 1);
  EXPECT_EQ(e->nVertices, 3);
  ExpectNear(e->Coo, CVector{1, 2, 3});
  EXPECT_EQ(e->Status, 1);
  EXPECT_EQ(Log(), std::vector<std::string>{"DEGEN"});
  EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"D.E.F."});
}

TEST_F(CleaningCommands, DegenerateFacesOnAddedSelectionLogsThenRefuses) {
  AddWorld(Box("w"));
  AddAdded(Box("a"));
  CObject3D* a = Scene.Added[0];
  TOGGLE_ADDED = TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = 1;
  Run(302);
  EXPECT_EQ(Log(), std::vector<std::string>{"DEGEN"});
  EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"D.E.F."});
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothing});
  EXPECT_EQ(Scene.Added[0], a);
}

// Two triangles in different planes; corner 3 lies 0.0002 from corner 1.
CObject3D* NearCorners() {
  return Mesh("near", {CVector{0, 0, 0}, CVector{1, 0, 0}, CVector{0, 0, 1}, CVector{1.0002f, 0, 0}, CVector{2, 1, 0},
                       CVector{1, 1, 1}},
              {{0, 2, 1}, {3, 4, 5}});
}

TEST_F(CleaningCommands, EpurationWeldsFartherWithLargerFactors) {
  struct Case {
    int id;
    const char* line;
    int vertices;  // the tolerances reach 7e-5, 15e-5 and 50e-5
  };
  const Case cases[] = {{304, "OEF 7", 6}, {315, "OEF 15", 6}, {316, "OEF 50", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reset();
    CObject3D* o = NearCorners();
    o->Layer = 2;
    o->Coo.Init(4, 0, 0);
    AddWorld(o);
    Run(c.id);
    const CObject3D* n = Scene.World[0];
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->nVertices, c.vertices);
    EXPECT_EQ(n->nFaces, 2);
    EXPECT_STREQ(n->Name, "near");
    EXPECT_EQ(n->Layer, 2);
    ExpectNear(n->Coo, CVector{4, 0, 0});
    EXPECT_EQ(Log(), std::vector<std::string>{c.line});
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"O.E.F."});
  }
}

TEST_F(CleaningCommands, EpurationFollowsTheActiveTable) {
  // No world object in world mode: nothing to do.
  AddAdded(NearCorners());
  Run(315);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothing});
  EXPECT_TRUE(Log().empty());
  // In added mode the added objects are worked on; selected ones without a tooltip.
  CObject3D* before = Scene.Added[0];
  TOGGLE_ADDED = TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = 1;
  ClearShown();
  Run(316);
  EXPECT_NE(Scene.Added[0], before);
  EXPECT_EQ(Scene.Added[0]->nVertices, 5);
  EXPECT_EQ(LastLog(), "OEF 50");
  EXPECT_TRUE(Shown("tooltip").empty());
}

TEST_F(CleaningCommands, EditNamesGoToTheClipboard) {
  const char* names[3] = {"A", "B", "C"};
  for (const char* n : names) AddWorld(Box(n));
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  Run(15003);
  EXPECT_EQ(Clipboard(), "\nA\nB");
  TOGGLE_SELECTION = 0;
  Scene.Focus = 2, Scene.FocusOld = 0;
  Run(15003);
  EXPECT_EQ(Clipboard(), "C");
  Scene.FocusOld = 7;  // the previous object outside the table: empty text
  Run(15003);
  EXPECT_EQ(Clipboard(), "");
}

TEST_F(CleaningCommands, EditNamesOfManyLongNamesAreNotCut) {
  std::string expected;
  for (int i = 0; i < 600; ++i) {
    std::string name(OBJECT_NAME_SIZE - 1, (char)('a' + i % 26));
    CObject3D* o = Box("x");
    memcpy(o->Name, name.c_str(), OBJECT_NAME_SIZE);
    WorldObjectSelected[AddWorld(o)] = 1;
    expected += "\n" + name;
  }
  TOGGLE_SELECTION = 1;
  Run(15003);
  const std::string text = Clipboard();
  ASSERT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text == expected);
}

TEST_F(CleaningCommands, RecenterSceneMovesEveryObjectByTheMeanPosition) {
  CObject3D* w = Box("w");
  CObject3D* a = Box("a");
  w->Coo.Init(2, 0, 0);
  a->Coo.Init(4, 0, 0);
  AddWorld(w);
  AddAdded(a);
  const CVector first = w->Vertices[0].Stok;
  Run(57140);
  ExpectNear(w->Coo, CVector{-1, 0, 0});
  ExpectNear(a->Coo, CVector{1, 0, 0});
  ExpectNear(w->Vertices[0].Stok, first);
  EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"RECENTER"});
  // An empty scene: nothing, not even the tooltip.
  Reset();
  Run(57140);
  EXPECT_TRUE(Shown("tooltip").empty());
}

TEST_F(CleaningCommands, ReflectionResets) {
  struct Case {
    const char* name;
    int id;
    bool added, selection;
    int planes;  // of the current (world 1 or added 0) object after the command
    const char* info;
  };
  const Case cases[] = {
      {"planes of the current world object", 40166, false, false, 0, nullptr},
      {"planes, added mode: still the world index", 40166, true, false, 0, nullptr},
      {"planes, added selection", 40166, true, true, 3, kNothing},
      {"face flags only", 40156, false, false, 3, nullptr},
      {"face flags, selected world objects", 40156, false, true, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (int i = 0; i < 2; ++i) {
      CObject3D* o = Box("r");
      o->nPlanes = 3;
      for (int f = 0; f < o->nFaces; ++f) o->Faces[f].ref = 2;
      o->Modified = 0;
      AddWorld(o);
    }
    CObject3D* added = Box("added");
    added->nPlanes = 3;
    added->Faces[0].ref = 2;
    AddAdded(added);
    Scene.Focus = 1;
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[1] = 1;
    Run(c.id);
    const CObject3D* o = Scene.World[1];
    EXPECT_EQ(Shown("infos"), c.info ? std::vector<std::string>{c.info} : std::vector<std::string>{});
    EXPECT_EQ(o->nPlanes, c.planes);
    EXPECT_EQ(o->Faces[0].ref, c.info ? 2 : 0);
    EXPECT_EQ(Scene.World[0]->Faces[0].ref, 2);  // never current nor selected
    EXPECT_EQ(Scene.World[0]->Modified, c.info ? 0 : 1);
  }
}

TEST_F(CleaningCommands, DialogsOfTheMenuAndTheirRefusals) {
  struct Case {
    const char* name;
    int id;
    bool added, selection, world;
    const char* dialog;  // null: the nothing-to-do message instead
  };
  const Case cases[] = {
      {"Set Names", 301, false, false, true, "SetNamesC"},
      {"Set Names in added mode", 301, true, false, true, nullptr},
      {"Set Names without world objects", 301, false, false, false, nullptr},
      {"Set Texture", 441, false, false, true, "TEXModifierC"},
      {"Set Texture in added mode", 441, true, false, true, nullptr},
      {"Set Texture Transparency", 46012, false, false, false, "TextureREFC"},
      {"Create Equation Surfaces", 700, false, false, false, "EquationC"},
      {"Warp Object With Shaper", 57132, false, false, true, "WarpC"},
      {"Warp in added mode", 57132, true, false, true, nullptr},
      {"Cutting", 15400, false, false, true, "Cutting3X3C"},
      {"Cutting in multiple selection", 15400, false, true, true, nullptr},
      {"Set Plane Objects to Reflection", 543, false, false, true, "ReflectC"},
      {"Reflection without world objects", 543, false, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.world) AddWorld(Box("w"));
    AddAdded(Box("a"));
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.selection;
    SELECTBYNAME_search_name[0] = 0;
    Run(c.id);
    if (c.dialog) {
      EXPECT_EQ(Dialogs(), std::vector<std::string>{c.dialog});
      EXPECT_TRUE(Shown("infos").empty());
    } else {
      EXPECT_TRUE(Dialogs().empty());
      EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothing});
    }
  }
  // What the dialogs open with.
  Reset();
  AddWorld(Box("w"));
  Run(301);
  EXPECT_STREQ(SELECTBYNAME_search_name, "GLAK");
  Run(441);
  EXPECT_EQ(TAG_ALL, 1);
  EXPECT_EQ(TAG_GROUND, 0);
  EXPECT_EQ(TAG_WHOLE_SCENE, 1);
  EXPECT_EQ(RENDER_SELECTED_TEXTURE, -1);
  Run(543);
  EXPECT_EQ(WATER, 0);
}

TEST_F(CleaningCommands, AutomaticMapper) {
  Run(40088);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothing});
  AddWorld(Box("w"));
  Run(40088);
  EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"WORLD MAPPER"});
  EXPECT_EQ(LastLog(), "MAPPER ALL");
}

TEST_F(CleaningCommands, NavigationMeshesSkipImpostorsAndVertexMode) {
  struct Case {
    const char* name;
    bool vertexMode;
    int impostor;
    int added;  // navigation meshes appended to the added objects
  };
  const Case cases[] = {
      {"low on the current object", false, -1, 1},
      {"an impostor's object", false, 0, 0},
      {"vertex-selection mode", true, -1, 0},
  };
  SceneInstallHooks();  // the navigation meshes join the scene's added objects
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Box("w", 2);
    o->Impostor = c.impostor;
    AddWorld(o);
    Scene.VertexTagsMode = c.vertexMode;
    Run(15819);
    ASSERT_EQ(Scene.nbAdded, c.added);
    if (c.added) EXPECT_STREQ(Scene.Added[0]->Name, "NAV0");
    EXPECT_EQ(Shown("infos"), c.vertexMode ? std::vector<std::string>{kNothing} : std::vector<std::string>{});
  }
}

}  // namespace
