// The edit-state lines: generator words, tags, the active table, the selection
// mode and flags, the current object and the selected light.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textcommands_fixture.h"

namespace {

using namespace textcommands_test;

class StateLines : public LinesTest {
 protected:
  static std::vector<int> Flags(int n = 8) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(WorldObjectSelected[i]);
    return out;
  }
};

TEST_F(StateLines, GeneratorWords) {
  const struct {
    const char* line;
    int application, style;
  } cases[] = {{"POS2", 1, 0}, {"POS3", 2, 0}, {"STYLE2", 2, 1}, {"POS1", 0, 1}, {"STYLE1", 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.line), 1) << c.line;
    EXPECT_EQ(PGActif.application, c.application) << c.line;
    EXPECT_EQ(PGActif.style, c.style) << c.line;
  }
}

TEST_F(StateLines, Toggles) {
  const struct {
    const char* line;
    int addedBefore, selectionBefore, added, selection;
  } cases[] = {
      {"TOGGLE ADDED", 0, 0, 1, 0},      {"TOGGLE ADDED", 1, 0, 0, 0},   {"TOGGLE ADDED", 2, 0, 1, 0},
      {"TOGGLE ADDED", 3, 1, 0, 1},      {"TOGGLE SELECTION", 0, 0, 0, 1}, {"TOGGLE SELECTION", 0, 1, 0, 0},
      {"TOGGLE SELECTION", 1, 2, 1, 1},  {"TOGGLE OTHER", 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.addedBefore) + std::to_string(c.selectionBefore));
    TOGGLE_ADDED = c.addedBefore;
    TOGGLE_SELECTION = c.selectionBefore;
    WorldObjectSelected[2] = WorldObjectSelected[8191] = 1;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(TOGGLE_ADDED, c.added);
    EXPECT_EQ(TOGGLE_SELECTION, c.selection);
    // Switching the selection mode clears every flag, both ways.
    const bool cleared = std::string(c.line) == "TOGGLE SELECTION";
    EXPECT_EQ(WorldObjectSelected[2], cleared ? 0 : 1);
    EXPECT_EQ(WorldObjectSelected[8191], cleared ? 0 : 1);
  }
}

TEST_F(StateLines, SetSel) {
  MakeScene(3, 3);
  const struct {
    const char* line;
    int added, selection;
  } cases[] = {{"SETSEL WORLD", 0, 0},     {"SETSEL ADDED", 1, 0},     {"SETSEL SELECTION", 1, 1},
               {"SETSEL NOSELECTION", 1, 0}, {"SETSEL ELSE", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Scene.Focus = 2;
    Scene.FocusOld = 1;
    Scene.FacesMode = Scene.VertexTagsMode = 1;
    WorldObjectSelected[1] = 1;
    TOGGLE_ADDED = 1;
    TOGGLE_SELECTION = 1;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(Scene.FocusOld, 0);
    EXPECT_EQ(Scene.FacesMode, 0);
    EXPECT_EQ(Scene.VertexTagsMode, 0);
    EXPECT_EQ(WorldObjectSelected[1], 0);
    EXPECT_EQ(TOGGLE_ADDED, c.added);
    EXPECT_EQ(TOGGLE_SELECTION, c.selection);
  }
}

TEST_F(StateLines, SelectLight) {
  SelectedLight = -1;
  EXPECT_EQ(Run("SELECTLIGHT 3"), 1);
  EXPECT_EQ(SelectedLight, 3);
  EXPECT_EQ(Run("SELECTLIGHT x"), 1);  // not a number: kept
  EXPECT_EQ(SelectedLight, 3);
  SelectedLight = -1;
}

TEST_F(StateLines, ClearTags) {
  MakeScene(1, 0);
  CObject3D* o = Scene.World[0];
  auto tagAll = [o] {
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = 1;
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].tag = 1;
  };
  auto count = [o](bool faces) {
    int n = 0;
    if (faces)
      for (int f = 0; f < o->nFaces; ++f) n += o->Faces[f].tag2 != 0;
    else
      for (int v = 0; v < o->nVertices; ++v) n += o->Vertices[v].tag != 0;
    return n;
  };
  const struct {
    const char* line;
    int selection, focus;
    bool facesCleared, verticesCleared;
  } cases[] = {{"CLEAR TAG FACES", 0, 0, true, false},
               {"CLEAR TAG VERTICES", 0, 0, false, true},
               {"CLEAR TAG FACES", 1, 0, false, false},  // with multiple selection on: nothing
               {"CLEAR TAG VERTICES", 0, -1, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tagAll();
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[0] = 1;
    Scene.Focus = c.focus;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(count(true), c.facesCleared ? 0 : o->nFaces);
    EXPECT_EQ(count(false), c.verticesCleared ? 0 : o->nVertices);
  }
  EXPECT_EQ(Run("CLEAR TAG EDGES"), 0);  // other words go on to later tests
}

TEST_F(StateLines, ShapeSelectionsRunOnTheSelectedObject) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  CObject3D* o = Scene.World[0];
  auto marks = [o](int value) {
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].tag2 = value;
  };
  auto count = [o](int value) {
    int n = 0;
    for (int v = 0; v < o->nVertices; ++v) n += o->Vertices[v].tag2 == value;
    return n;
  };
  // In multiple selection both lines do nothing.
  TOGGLE_SELECTION = 1;
  marks(7);
  for (const char* line : {"SELECT CONTOURS", "VERTICES CLOSE FACES"}) EXPECT_EQ(Run(line), 1) << line;
  EXPECT_EQ(count(7), o->nVertices);
  TOGGLE_SELECTION = 0;

  // The corners of the faces beside the selected face are selected.
  o->Faces[0].tag2 = 1;
  EXPECT_EQ(Run("VERTICES CLOSE FACES"), 1);
  const CFace& f = o->Faces[0];
  for (int v : {f.v0, f.v1, f.v2}) EXPECT_EQ(o->Vertices[v].tag, 1);
  EXPECT_GE(count(1), 3);
  EXPECT_EQ(count(0) + count(1), o->nVertices);

  o->Faces[0].tag2 = 0;
  marks(7);
  EXPECT_EQ(Run("SELECT CONTOURS"), 1);
  EXPECT_EQ(count(0) + count(1), o->nVertices);
}

TEST_F(StateLines, SelectedLine) {
  MakeScene(6, 2);
  // Indexes outside the active table are refused with the line and why;
  // -1 selects nothing.
  const struct {
    const char* line;
    int added, result, focus, previous;
    const char* said;
  } cases[] = {
      {"SELECTED 5", 0, 1, 5, -1, ""},
      {"SELECTED 2", 0, 1, 2, 5, ""},
      {"SELECTED x", 0, 1, 2, 2, ""},
      {"SELECTED 6", 0, 0, 2, 2, "SELECTED 6: there is no object 6 (the table holds 6)"},
      {"SELECTED -7", 0, 0, 2, 2, "SELECTED -7: there is no object -7 (the table holds 6)"},
      {"SELECTED -1", 0, 1, -1, 2, ""},
      {"SELECTED 2", 1, 0, -1, 2, "SELECTED 2: there is no object 2 (the table holds 2)"},
      {"SELECTED 1", 1, 1, 1, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TOGGLE_ADDED = c.added;
    POK_INFO_Text[0] = 0;
    EXPECT_EQ(Run(c.line), c.result);
    EXPECT_EQ(script_refused(), c.result == 0);
    EXPECT_EQ(Scene.Focus, c.focus);
    EXPECT_EQ(Scene.FocusOld, c.previous);
    EXPECT_STREQ(POK_INFO_Text, c.said);
  }
}

TEST_F(StateLines, WholeTableSelections) {
  MakeScene(3, 2);
  WorldObjectSelected[5] = 1;  // past both tables: kept
  EXPECT_EQ(Run("ALLWORLD"), 1);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 0, 0, 1, 0, 0}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Scene.World[i]->Modified, 1);

  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  TOGGLE_SELECTION = 0;
  EXPECT_EQ(Run("ALLADDED"), 1);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(StateLines, InvertAndToggleFlags) {
  MakeScene(4, 0);
  WorldObjectSelected[1] = 1;
  WorldObjectSelected[2] = 2;  // only bit 0 counts
  EXPECT_EQ(Run("INVSELECTION"), 1);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(Run("INVSELECTION"), 1);
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0}));

  TOGGLE_SELECTION = 0;
  const struct {
    const char* line;
    std::vector<int> flags;
  } cases[] = {{"WOS 0", {1, 1, 0, 0, 0, 0, 0, 0}}, {"WOS 2", {1, 1, 1, 0, 0, 0, 0, 0}},
               {"WOS 1", {1, 0, 1, 0, 0, 0, 0, 0}},  {"WOS 4", {1, 0, 1, 0, 0, 0, 0, 0}},  // past the table
               {"WOS -1", {1, 0, 1, 0, 0, 0, 0, 0}}, {"WOS", {1, 0, 1, 0, 0, 0, 0, 0}},
               {"WOS 99999", {1, 0, 1, 0, 0, 0, 0, 0}}};
  for (const auto& c : cases) {
    ClearChanged();
    EXPECT_EQ(Run(c.line), 1) << c.line;
    EXPECT_EQ(Flags(), c.flags) << c.line;
  }
  EXPECT_EQ(TOGGLE_SELECTION, 0);  // WOS leaves the mode alone
  ClearChanged();
  Run("WOS 3");
  EXPECT_EQ(Scene.World[3]->Modified, 1);
  EXPECT_EQ(Scene.World[2]->Modified, 0);
}

}  // namespace
