// The picking and editing modes: the vertex and face selections carried over
// between the modes, the modes the face-creation tool and the exclusive tools
// block, added-object editing, multiple selection, vegetation editing, the
// paste tool and the drawing filters, with their toolbar states and log lines.
#include "modes_fixture.h"
#include "world/vegetal.h"

namespace {

using Strings = std::vector<std::string>;

// Seven vertices, five faces: 0 (0 1 2), 1 (1 3 2), 2 (3 4 5), 3 (2 5 4), 4 (4 5 6).
CObject3D* Strip() {
  return Mesh("strip", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}, {2, 2, 0}},
                            {{0, 1, 2}, {1, 3, 2}, {3, 4, 5}, {2, 5, 4}, {4, 5, 6}});
}

std::vector<int> FaceTags(const CObject3D* o) {
  std::vector<int> t;
  for (int i = 0; i < o->nFaces; ++i) t.push_back(o->Faces[i].tag2);
  return t;
}
std::vector<int> VertexTags(const CObject3D* o) {
  std::vector<int> t;
  for (int i = 0; i < o->nVertices; ++i) t.push_back(o->Vertices[i].tag);
  return t;
}

TEST_F(ModeCommands, FaceModeFromVertexModeTagsEveryFaceTouchingATaggedVertex) {
  CObject3D* o = Strip();
  AddWorld(o);
  for (int v : {0, 1, 2}) o->Vertices[v].tag = 1;
  o->Faces[2].tag2 = o->Faces[4].tag2 = 1;  // an older face selection goes
  Scene.VertexTagsMode = 1;
  TOGGLE_SELECTSHAPE = TOGGLE_SELECTPATHS = 1;
  Run(40096);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 1, 0, 1, 0}));
  EXPECT_EQ(Scene.FacesMode, 1);
  EXPECT_EQ(Scene.VertexTagsMode, 0);
  EXPECT_EQ(TOGGLE_SELECTSHAPE + TOGGLE_SELECTPATHS, 0);
  EXPECT_EQ(LastState(40096), 3);
  EXPECT_EQ(LastState(40202), 1);
  EXPECT_EQ(LastState(40222), 1);
  EXPECT_EQ(SELECTSHAPE, -1);
  EXPECT_EQ(WAIT_TOOLTIP, 50.0f);
  EXPECT_EQ(Log(), Strings{"FACES SELECT"});
  // Again: face mode off, the tags stay.
  Run(40096);
  EXPECT_EQ(Scene.FacesMode, 0);
  EXPECT_EQ(LastState(40096), 1);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 1, 0, 1, 0}));
}

TEST_F(ModeCommands, VertexModeFromFaceModeTagsExactlyTheSelectedFacesCorners) {
  const struct {
    const char* name;
    int shift;
    std::vector<int> tags;
  } cases[] = {
      {"without Shift: the corners of faces 1 and 4 alone", 0, {0, 1, 1, 1, 1, 1, 1}},
      {"with left Shift: the old vertex tags stay", 1, {1, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Strip();
    AddWorld(o);
    o->Vertices[0].tag = 1;
    o->Faces[1].tag2 = o->Faces[4].tag2 = 1;
    Scene.FacesMode = 1;
    TabKeys[329] = c.shift;
    SELECT_VERTICES_COUNT_UNLOAD = 5;
    Run(40202);
    EXPECT_EQ(VertexTags(o), c.tags);
    EXPECT_EQ(Scene.VertexTagsMode, 1);
    EXPECT_EQ(Scene.FacesMode, 0);
    EXPECT_EQ(SELECT_VERTICES_COUNT_UNLOAD, 0);
    EXPECT_EQ(LastState(40202), 3);
    EXPECT_EQ(LastState(40096), 1);
    EXPECT_EQ(Log(), Strings{"VERTICES SELECT"});
  }
}

TEST_F(ModeCommands, BlockedPickingCommandsChangeOnlyTheButtons) {
  const struct {
    const char* name;
    int id;
    int creation, faces, selection, bidule;
  } cases[] = {
      {"face creation on: face mode stays off", 40096, 1, 0, 0, 0},
      {"face creation on: vertex mode stays off", 40202, 1, 0, 0, 0},
      {"another tool holds the mouse: face mode stays on", 40096, 0, 1, 0, 1},
      {"multiple selection: vertex mode stays off", 40202, 0, 1, 1, 0},
      {"multiple selection: face creation stays off", 40222, 0, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Strip();
    AddWorld(o);
    o->Vertices[0].tag = 1;
    o->Faces[3].tag2 = 1;
    o->Faces[3].tag = 7;
    Scene.FaceCreationMode = c.creation, Scene.FacesMode = c.faces;
    TOGGLE_SELECTION = c.selection, BIDULE_SELECTED = c.bidule;
    Run(c.id);
    EXPECT_EQ(Scene.FaceCreationMode, c.creation);
    EXPECT_EQ(Scene.FacesMode, c.faces);
    EXPECT_EQ(Scene.VertexTagsMode, 0);
    EXPECT_EQ(VertexTags(o), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(FaceTags(o), (std::vector<int>{0, 0, 0, 1, 0}));
    EXPECT_EQ(o->Faces[3].tag, 7);
    EXPECT_EQ(LastState(40222), c.creation ? 3 : 1);
    EXPECT_EQ(LastState(40096), c.faces ? 3 : 1);
    EXPECT_EQ(LastState(40202), 1);
  }
}

TEST_F(ModeCommands, FaceCreationOffClearsFaceTagsAndGroupValues) {
  CObject3D* o = Strip();
  AddWorld(o);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = 1, o->Faces[f].tag = f + 3;
  Scene.FaceCreationMode = 1;
  TMP_SELECTED_VERTICES_TO_CREATE_FACE = 2;
  Run(40222);
  EXPECT_EQ(Scene.FaceCreationMode, 0);
  EXPECT_EQ(TMP_SELECTED_VERTICES_TO_CREATE_FACE, 0);
  for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].tag2 + o->Faces[f].tag, 0) << f;
  EXPECT_EQ(LastState(40222), 1);
  // On again only while neither selection mode is on.
  Run(40222);
  EXPECT_EQ(Scene.FaceCreationMode, 1);
  EXPECT_EQ(LastState(40222), 3);
  Run(40222);
  Scene.VertexTagsMode = 1;
  Run(40222);
  EXPECT_EQ(Scene.FaceCreationMode, 0);
}

TEST_F(ModeCommands, ShapeAndPathPickingSwitchThePickingModesOff) {
  Scene.FacesMode = 1;
  BIDULE_SELECTED = 1;
  Scene.Focus = 4;
  Run(45000);
  EXPECT_EQ(Scene.FacesMode + Scene.VertexTagsMode + Scene.FaceCreationMode, 0);
  EXPECT_EQ(TOGGLE_SELECTSHAPE, 1);
  EXPECT_EQ(SELECTSHAPE, 1);
  EXPECT_EQ(BIDULE_SELECTED, 0);
  EXPECT_EQ(LastState(45000), 3);
  EXPECT_EQ(LastState(40096), 1);
  Scene.VertexTagsMode = 1;
  Run(45001);
  EXPECT_EQ(Scene.VertexTagsMode, 0);
  EXPECT_EQ(TOGGLE_SELECTSHAPE, 0);
  EXPECT_EQ(TOGGLE_SELECTPATHS, 1);
  EXPECT_EQ(TOGGLE_SELECTPATHS_OBJECT, 4);
  EXPECT_EQ(SELECTSHAPE, -1);
  EXPECT_EQ(LastState(45000), 1);
  EXPECT_EQ(LastState(45001), 3);
  // Multiple selection leaves the path tool as it is.
  TOGGLE_SELECTION = 1;
  Run(45001);
  EXPECT_EQ(TOGGLE_SELECTPATHS, 1);
}

TEST_F(ModeCommands, LightEditingHoldsTheMouseWithItsFlag) {
  Run(40154);
  EXPECT_EQ(TOGGLE_AMPOULES, 1);
  EXPECT_EQ(BIDULE_SELECTED, 1);
  EXPECT_EQ(Scene.LightsMode, 1);
  EXPECT_EQ(LastState(40154), 3);
  Run(40154);
  EXPECT_EQ(TOGGLE_AMPOULES + BIDULE_SELECTED + Scene.LightsMode, 0);
  EXPECT_EQ(LastState(40154), 1);
  EXPECT_EQ(Log(), (Strings{"LIGHT EDIT", "LIGHT EDIT"}));
}

TEST_F(ModeCommands, AddedEditingWithoutAddedObjectsStaysOnWorldObjectsButLogs) {
  AddWorld(Box("W"));
  Run(40164);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(Log(), (Strings{"ADDED EDIT", "TOGGLE ADDED"}));
}

TEST_F(ModeCommands, AddedEditingGoesToTheNearestOtherAddedObjectAndBack) {
  for (float x : {0.0f, 10.0f, 2.0f}) {
    CObject3D* a = Box("A");
    a->Coo.Init(x, 0, 0);
    AddAdded(a);
  }
  const struct {
    const char* name;
    int focus, previous;
    int addedFocus;  // both indexes in added mode
  } cases[] = {
      {"current index 0 valid: the added object nearest added object 0", 0, 1, 2},
      {"current index 1: nearest to x = 10 is x = 2", 1, 0, 2},
      {"current index past the added table: both 0", 5, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetUndoAndEditLog();
    TOGGLE_TEMPNOADDED = 0;
    Scene.Focus = c.focus, Scene.FocusOld = c.previous;
    Run(40164);
    EXPECT_EQ(TOGGLE_ADDED, 1);
    EXPECT_EQ(Scene.Focus, c.addedFocus);
    EXPECT_EQ(Scene.FocusOld, c.addedFocus);
    Run(40164);
    EXPECT_EQ(TOGGLE_ADDED, 0);
    EXPECT_EQ(TOGGLE_TEMPNOADDED, 1);
    EXPECT_EQ(Scene.Focus, c.focus);
    EXPECT_EQ(Scene.FocusOld, c.previous);
    EXPECT_EQ(Log(), (Strings{"ADDED EDIT", "TOGGLE ADDED", "ADDED EDIT", "TOGGLE ADDED"}));
  }
  // Another tool holding the mouse keeps world objects active, without the line.
  ResetUndoAndEditLog();
  BIDULE_SELECTED = 1;
  Run(40164);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(Log(), Strings{"ADDED EDIT"});
}

TEST_F(ModeCommands, MultipleSelectionOffMarksTheSelectedObjectsAndClearsTheSelection) {
  for (int i = 0; i < 3; ++i) AddWorld(Box("W"));
  WorldObjectSelected[100] = 1;
  Run(40179);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(BIDULE_SELECTED, 1);
  EXPECT_EQ(WorldObjectSelected[100], 0);
  EXPECT_EQ(LastState(40179), 3);
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  for (int i = 0; i < 3; ++i) Scene.World[i]->Modified = 0;
  SELECTION = PREVIOUS_CLICK = SELECT_OBJECT = 1;
  Run(40179);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(BIDULE_SELECTED, 0);
  EXPECT_EQ(Scene.World[0]->Modified, 1);
  EXPECT_EQ(Scene.World[1]->Modified, 0);
  EXPECT_EQ(Scene.World[2]->Modified, 1);
  EXPECT_EQ(WorldObjectSelected[0] + WorldObjectSelected[2], 0);
  EXPECT_EQ(SELECTION + PREVIOUS_CLICK + SELECT_OBJECT, 0);
  EXPECT_EQ(LastState(40179), 1);
  EXPECT_EQ(Log(), (Strings{"TOGGLE SELECTION", "TOGGLE SELECTION"}));
  // Another tool holding the mouse: only the button.
  ResetUndoAndEditLog();
  BIDULE_SELECTED = 1;
  Run(40179);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(LastState(40179), 1);
  EXPECT_EQ(Log(), Strings{});
}

TEST_F(ModeCommands, VegetationEditingWithoutVegetalsOnlyRefreshesItsButton) {
  AddWorld(Box("W"));
  for (int green : {0, 1}) {
    SCOPED_TRACE(green);
    TOGGLE_GREEN = green;
    BIDULE_SELECTED = green;
    TOGGLE_ADDED = 0;
    Scene.Focus = 0;
    Scene.World[0]->Modified = 0;
    Run(40204);
    EXPECT_EQ(TOGGLE_GREEN, green);
    EXPECT_EQ(BIDULE_SELECTED, green);
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(Scene.World[0]->Modified, 0);
    EXPECT_EQ(LastState(40204), green ? 3 : 1);
  }
}

TEST_F(ModeCommands, VegetationEditingPicksTheVegetalNearestTheTarget) {
  for (float x : {0.0f, 5.0f}) {
    CVegetal* v = new CVegetal;
    v->position = CVector{x, 0, 0};
    Scene.Vegetals[Scene.nbVegetals++].Near = v;
  }
  AddWorld(Box("W0"));
  AddWorld(Box("W1"));
  Scene.Focus = 0, Scene.FocusOld = 1;
  for (int i = 0; i < 2; ++i) Scene.World[i]->Modified = 0;
  const CVector target = Target;
  Target = CVector{4, 0, 0};
  Run(40204);
  Target = target;
  EXPECT_EQ(TOGGLE_GREEN, 1);
  EXPECT_EQ(BIDULE_SELECTED, 1);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.World[0]->Modified + Scene.World[1]->Modified, 2);
  EXPECT_EQ(LastState(40204), 3);
  TOGGLE_ADDED = 1;
  Run(40204);
  EXPECT_EQ(TOGGLE_GREEN + BIDULE_SELECTED + TOGGLE_ADDED + Scene.Focus, 0);
  EXPECT_EQ(LastState(40204), 1);
}

TEST_F(ModeCommands, PasteToolTwiceWithoutASourceLeavesNoSourceAndNoPreview) {
  SPOUZE_OBJECT_REWORKED = Box("preview");
  POZADDED_SINGLE_START = 3;  // names no added object
  RADIUS_IMPOSTORS_PATCH = 5;
  for (int pressed : {1, 0}) {
    SCOPED_TRACE(pressed);
    Run(40305);
    EXPECT_EQ(TOGGLE_POZADDED, pressed);
    EXPECT_EQ(POZADDED_SINGLE_START, -666);
    EXPECT_EQ(SPOUZE_OBJECT_REWORKED, nullptr);
    EXPECT_EQ(RADIUS_IMPOSTORS_PATCH, 1.0f);
    EXPECT_EQ(LastState(40305), pressed ? 3 : 1);
  }
  WPanel* modes = GetPanelByName("Modes");
  ASSERT_NE(modes, nullptr);
  EXPECT_TRUE(modes->open);
}

// The world position of every vertex of o.
std::vector<CVector> WorldPositions(CObject3D* o) {
  o->Calculate();
  std::vector<CVector> p;
  for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Calc);
  return p;
}

TEST_F(ModeCommands, PasteToolOffRebasesItsSourceOntoTheCurrentObjectInPlace) {
  CObject3D* current = Box("current");
  current->Coo.Init(1, 2, 3);
  AddAdded(current);
  CObject3D* source = Mesh("source", {{4, 0, 0}, {6, 0, 0}, {4, 2, 1}}, {{0, 1, 2}});
  source->Coo.Init(-5, 1, 0);
  source->Rot.Init(0, 90, 30);
  AddAdded(source);
  const std::vector<CVector> before = WorldPositions(source);
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  TOGGLE_POZADDED = 1;
  POZADDED_SINGLE_START = 1;
  Run(40305);
  EXPECT_EQ(TOGGLE_POZADDED, 0);
  EXPECT_EQ(source->Rot.x + source->Rot.y + source->Rot.z, 0.0f);
  EXPECT_EQ(source->Coo.x, 1.0f);
  EXPECT_EQ(source->Coo.y, 2.0f);
  EXPECT_EQ(source->Coo.z, 3.0f);
  const std::vector<CVector> after = WorldPositions(source);
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(after[i].x, before[i].x, 1e-4f);
    EXPECT_NEAR(after[i].y, before[i].y, 1e-4f);
    EXPECT_NEAR(after[i].z, before[i].z, 1e-4f);
  }
}

TEST_F(ModeCommands, DrawingFiltersFlipWithTheirButtons) {
  const struct {
    int id;
    int* flag;
  } cases[] = {{40094, &FILTER_VOID}, {40095, &FILTER_FULL}, {40233, &FILTER_CULLING}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    *c.flag = 0;
    Run(c.id);
    EXPECT_EQ(*c.flag, 1);
    EXPECT_EQ(LastState(c.id), 3);
    Run(c.id);
    EXPECT_EQ(*c.flag, 0);
    EXPECT_EQ(LastState(c.id), 1);
  }
}

}  // namespace
