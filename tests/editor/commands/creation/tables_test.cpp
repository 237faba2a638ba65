// The object table commands: conversions between the tables, merges, index
// changes, links, deletion, and the undo records they leave.
#include <math.h>

#include "creation_fixture.h"
#include "editor/core/undo/undomoves.h"
#include "editor/selection/objecttables.h"
#include "editor/selection/transform.h"  // Required for: InvSelectedWO()
#include "modelling/bones/bonetree.h"

namespace {

class Tables : public CommandTest {
 protected:
  // World objects named by the letters, kind 1, at x = 2 * index.
  static void World(const char* names) {
    for (int i = 0; names[i]; ++i) {
      char n[2] = {names[i], 0};
      CObject3D* o = Box(n, 1, 1);
      o->Coo = CVector{2.0f * i, 0, 0};
      AddWorld(o);
    }
  }
  static void Added(const char* names) {
    for (int i = 0; names[i]; ++i) {
      char n[2] = {names[i], 0};
      CObject3D* o = Box(n, 1, 2);
      o->Coo = CVector{0, 2.0f * i, 0};
      AddAdded(o);
    }
  }
  static std::string Names(CObject3D* const* table, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += table[i] ? table[i]->Name : "?";
    return s;
  }
  static std::string WorldNames() { return Names(Scene.World, Scene.nbWorld); }
  static std::string AddedNames() { return Names(Scene.Added, Scene.nbAdded); }
};

// The first corner pair of face 0 tells whether the winding was reversed.
bool Reversed(const CObject3D* o, const CObject3D& original) {
  return o->Faces[0].v1 == original.Faces[0].v2 && o->Faces[0].v2 == original.Faces[0].v1;
}

TEST_F(Tables, ConversionsTurnFacesOverByKind) {
  const struct {
    const char* name;
    int id;
    int kind;
    bool added;  // starts in the added table
    bool reversed;
  } cases[] = {
      {"plain to added", 261, 1, false, true},
      {"empty to added", 261, 0, false, false},
      {"exterior to first added", 378, 2, false, true},
      {"back to world, dynamic", 277, 0, true, true},
      {"back to world, fixed", 277, 2, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Box("o", 1, c.kind);
    Scratch original;
    original.Cube(1, 1, 1);
    if (c.added) {
      Scene.Focus = AddAdded(o);
      TOGGLE_ADDED = 1;
    } else {
      Scene.Focus = AddWorld(o);
    }
    Run(c.id);
    CObject3D* now = c.added ? Scene.World[0] : Scene.Added[0];
    ASSERT_EQ(now, o);
    EXPECT_EQ(Reversed(now, original), c.reversed);
    EXPECT_EQ(now->Status, c.added ? 2 : 0);
    EXPECT_EQ(TOGGLE_ADDED, c.added ? 0 : 1);
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(Scene.FocusOld, 0);
    const char* line = c.id == 277 ? "CONVERT TO WORLD" : c.id == 378 ? "CONVERT TO ADDED FIRST" : "CONVERT TO ADDED";
    EXPECT_EQ(Log(), std::vector<std::string>{line});
    EXPECT_EQ(Last("tooltip"), line);
    ASSERT_NE(Undo[0].worldMoves, nullptr);  // the table refresh recorded the moves
  }
}

TEST_F(Tables, ToFirstAddedPutsTheObjectInFrontWithTheShapeCodes) {
  Added("ABC");
  Scene.AddedProps[0] = 4, Scene.AddedProps[1] = 5, Scene.AddedProps[2] = 6;
  World("O");
  Scene.Focus = 0;
  Run(378);
  EXPECT_EQ(AddedNames(), "OABC");
  EXPECT_EQ(WorldNames(), "");
  EXPECT_EQ(Scene.Focus, 0);
  const int codes[4] = {Scene.AddedProps[0], Scene.AddedProps[1], Scene.AddedProps[2], Scene.AddedProps[3]};
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 4);
  EXPECT_EQ(codes[2], 5);
  EXPECT_EQ(codes[3], 6);
}

TEST_F(Tables, SelectionConversionLooksAgainAtTheSlotItFilled) {
  World("ABCDE");
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[2] = WorldObjectSelected[4] = 1;  // C and the last one
  Run(261);
  EXPECT_EQ(WorldNames(), "ABD");
  EXPECT_EQ(AddedNames(), "CE");
  EXPECT_EQ(WorldObjectSelected[0] + WorldObjectSelected[1], 2);  // the new added selection
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(Scene.Added[0]->Status, 2);
  EXPECT_EQ(Last("tooltip"), "CONVERT TO ADDED SELECTION");
}

TEST_F(Tables, ConversionsRefuseAFullTable) {
  const struct {
    const char* name;
    int id;
    bool selection;
    const char* message;
  } cases[] = {
      {"to added, single", 261, false, "Number of -Additionnals- is overpassed."},
      {"to added, selection", 378, true, "Number of -Additionnals- is overpassed."},
      {"to world, single", 277, false, "Number of -World Objects- is overpassed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    const bool toWorld = c.id == 277;
    for (int i = 0; i < SCENE_OBJECTS; ++i) {
      if (toWorld)
        AddWorld(new CObject3D);
      else
        AddAdded(new CObject3D);
    }
    if (toWorld) {
      AddAdded(Box("x", 1, 0));
      TOGGLE_ADDED = 1;
    } else {
      AddWorld(Box("x", 1, 1));
    }
    Scene.Focus = 0;
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[0] = 1;
    Run(c.id);
    EXPECT_EQ(Scene.nbWorld + Scene.nbAdded, SCENE_OBJECTS + 1);
    EXPECT_EQ(Last("infos"), c.message);
    EXPECT_EQ(nScriptEdit_Log, 0);
  }
}

// A conversion whose snapshot refused (selection mode, nothing selected)
// leaves the record of the conversion before it as it was: its undo still
// puts that conversion back.
TEST_F(Tables, RefusedSnapshotLeavesTheEarlierRecordAlone) {
  World("ABC");
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  Run(261);
  ASSERT_EQ(AddedNames(), "B");
  const UndoMove* worldMoves = Undo[0].worldMoves;
  const UndoMove* addedMoves = Undo[0].addedMoves;
  TOGGLE_ADDED = 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  Run(261);
  EXPECT_EQ(Last("infos"), "You must select at least one object.");
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].worldMoves, worldMoves);
  EXPECT_EQ(Undo[0].addedMoves, addedMoves);
  UndoStep();
  EXPECT_EQ(WorldNames(), "ABC");
  EXPECT_EQ(AddedNames(), "");
}

TEST_F(Tables, MergeOfPlainObjectsIsCentredOnItsVertexMean) {
  World("AB");
  Scene.World[0]->Coo = CVector{0, 0, 0};
  Scene.World[1]->Coo = CVector{4, 2, 0};
  Scene.World[1]->Rot = CVector{0, 90, 0};
  Scene.Focus = 1, Scene.FocusOld = 0;
  const int vertices = Scene.World[0]->nVertices + Scene.World[1]->nVertices;
  Run(40119);
  ASSERT_EQ(Scene.nbWorld, 1);
  CObject3D* m = Scene.World[0];
  EXPECT_STREQ(m->Name, "MERGED");
  EXPECT_NEAR(m->Coo.x, 2.0f, 1e-4f);
  EXPECT_NEAR(m->Coo.y, 1.0f, 1e-4f);
  EXPECT_NEAR(m->Coo.z, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(m->Rot.y, 0.0f);
  EXPECT_EQ(m->nVertices, vertices);
  EXPECT_EQ(m->Status, 1);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(Log(), std::vector<std::string>{"MERGE"});
}

// Only A has bone nodes: the result keeps A's placement, kind and nodes, and
// B's vertices land in A's space where they were in the world.
TEST_F(Tables, OneSidedBoneNodeMergeKeepsThatObjectsPlacement) {
  World("AB");
  CObject3D* a = Scene.World[0];
  a->Coo = CVector{1, 0, 0};
  a->Rot = CVector{0, 90, 0};
  a->Status = 2;
  CObject3D* b = Scene.World[1];
  b->Coo = CVector{5, 0, 0};
  CNode* node = new CNode;
  Scene.WorldNodes[0][0] = node;
  Scene.WorldNodesCount[0] = 1;
  b->Calculate();
  const CVector bWorld = b->Vertices[0].Calc;
  Scene.Focus = 1, Scene.FocusOld = 0;
  Run(40119);
  ASSERT_EQ(Scene.nbWorld, 1);
  CObject3D* m = Scene.World[0];
  EXPECT_FLOAT_EQ(m->Coo.x, 1.0f);
  EXPECT_FLOAT_EQ(m->Rot.y, 90.0f);
  EXPECT_EQ(m->Status, 2);
  EXPECT_EQ(Scene.WorldNodesCount[0], 1);
  EXPECT_EQ(Scene.WorldNodes[0][0], node);
  m->Calculate();
  bool found = false;
  for (int v = 0; v < m->nVertices && !found; ++v) {
    const CVector d = m->Vertices[v].Calc - bWorld;
    found = fabsf(d.x) + fabsf(d.y) + fabsf(d.z) < 1e-4f;
  }
  EXPECT_TRUE(found) << "B's vertex is not where it was";
}

TEST_F(Tables, ShiftDeleteFreesOnlyTexturesNoOtherObjectUses) {
  World("AB");
  Scene.Textures[5].Present = Scene.Textures[6].Present = 1;
  for (int f = 0; f < Scene.World[0]->nFaces; ++f) Scene.World[0]->Faces[f].nT = f % 2 ? 5 : 6;
  for (int f = 0; f < Scene.World[1]->nFaces; ++f) Scene.World[1]->Faces[f].nT = 6;
  Scene.Focus = 0;
  TabKeys[329] = 1;
  Run(40110);
  TabKeys[329] = 0;
  EXPECT_EQ(WorldNames(), "B");
  EXPECT_EQ(Scene.Textures[5].Present, 0);
  EXPECT_EQ(Scene.Textures[6].Present, 1);
  EXPECT_EQ(Last("infos"), "The selected object(s) and texture(s) have been deleted.");
  Scene.Textures[6].Present = 0;
}

TEST_F(Tables, DeleteOfTheSelectionEndsMultipleSelection) {
  World("ABCD");
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[3] = 1;
  Scene.Focus = 3, Scene.FocusOld = 2;
  Run(40110);
  EXPECT_EQ(WorldNames(), "CB");
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(WorldObjectSelected[0] + WorldObjectSelected[1], 0);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 1);
  EXPECT_EQ(Log(), std::vector<std::string>{"DELETE"});
}

TEST_F(Tables, DeletingTheLastAddedObjectSwitchesToWorldObjects) {
  World("A");
  Added("X");
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  Run(40110);
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(TOGGLE_ADDED, 0);
}

// Our own row: the object that filled the slot goes back to the end.
TEST_F(Tables, DeletingTheLastWorldObjectAndUndoingPutsItBackAtTheEnd) {
  World("ABC");
  const struct {
    int index;
    const char* after;
  } cases[] = {{2, "AB"}, {0, "CB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Scene.Focus = c.index;
    Run(40110);
    EXPECT_EQ(WorldNames(), c.after);
    UndoStep();
    EXPECT_EQ(WorldNames(), "ABC");
  }
}

TEST_F(Tables, IndexChanges) {
  const struct {
    const char* name;
    int id;
    int focus;
    bool added;
    const char* after;
    const char* tooltip;
  } cases[] = {
      {"to first at 0 does nothing", 382, 0, false, "ABC", ""},
      {"to first", 382, 2, false, "CAB", "CHANGE WORLD OBJECT INDEX"},
      {"to last", 383, 0, false, "BCA", "CHANGE WORLD OBJECT INDEX"},
      {"to last at the end does nothing", 383, 2, false, "ABC", ""},
      {"refused for added objects", 382, 2, true, "ABC", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    World("ABC");
    Scene.Focus = c.focus;
    TOGGLE_ADDED = c.added;
    Run(c.id);
    EXPECT_EQ(WorldNames(), c.after);
    EXPECT_EQ(Last("tooltip"), c.tooltip);
    EXPECT_EQ(Last("infos"), c.added ? "There is nothing to do with your selection." : "");
  }
}

TEST_F(Tables, ExchangeSwapsTheTwoObjectsAndLogs) {
  World("ABC");
  Scene.Focus = 0, Scene.FocusOld = 2;
  Run(57278);
  EXPECT_EQ(WorldNames(), "CBA");
  EXPECT_EQ(Log(), std::vector<std::string>{"XCHG"});
  TOGGLE_SELECTION = 1;
  Run(57278);
  EXPECT_EQ(WorldNames(), "CBA");
  EXPECT_EQ(Last("infos"), "Can not be applied to selection.");
}

TEST_F(Tables, LinksBetweenTheCurrentAndThePreviousAddedObject) {
  Added("PQRSTC");
  TOGGLE_ADDED = 1;
  Scene.Focus = 5, Scene.FocusOld = 2;
  CObject3D* child = Scene.Added[5];
  child->Coo = CVector{1, 2, 3};
  // Without vertex-selection mode, then with it but nothing tagged.
  Run(45100);
  EXPECT_EQ(Last("infos"), "You can not link/unlink those objects, you must select vertices.");
  Scene.VertexTagsMode = 1;
  kit::ClearLog();
  Run(45100);
  EXPECT_EQ(Last("infos"), "You can not link/unlink those objects, you must select vertices.");
  // Vertices 0 and 1 tagged: the pivot is their world mean less the parent's position.
  child->Vertices[0].tag = child->Vertices[1].tag = 1;
  child->Calculate();
  const CVector mean = (child->Vertices[0].Calc + child->Vertices[1].Calc) * 0.5f - Scene.Added[2]->Coo;
  Run(45100);
  char expected[128];
  snprintf(expected, sizeof expected, "LINK OBJS 2 5 VECTOR %.3f %.3f %.3f", (double)mean.x, (double)mean.y,
           (double)mean.z);
  EXPECT_EQ(LastLog(), expected);
  kit::ClearLog();
  Run(45100);  // already the parent
  EXPECT_EQ(Last("infos"), "You can not link/unlink those objects.");
  Run(45101);
  EXPECT_EQ(LastLog(), "UNLINK OBJS 2 5");
}

TEST_F(Tables, LinkRefusals) {
  const struct {
    const char* name;
    int focus, previous, added;
  } cases[] = {{"same object", 1, 1, 1}, {"outside", 1, 7, 1}, {"world mode", 1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Added("AB");
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus, Scene.FocusOld = c.previous;
    Run(45101);
    EXPECT_EQ(Last("infos"), "You can not link/unlink those objects.");
    EXPECT_EQ(nScriptEdit_Log, 0);
  }
}

TEST_F(Tables, InvSelectedWOTurnsTheTaggedFacesOrAll) {
  const struct {
    const char* name;
    bool tagOne;
    int turned;
  } cases[] = {{"none tagged: all", false, 12}, {"one tagged", true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    World("A");
    Scene.Focus = 0;
    Scratch original;
    original.Cube(1, 1, 1);
    if (c.tagOne) Scene.World[0]->Faces[3].tag2 = 1;
    InvSelectedWO();
    int turned = 0;
    for (int f = 0; f < 12; ++f)
      turned += Scene.World[0]->Faces[f].v1 == original.Faces[f].v2 && Scene.World[0]->Faces[f].v2 == original.Faces[f].v1;
    EXPECT_EQ(turned, c.turned);
  }
}

TEST_F(Tables, DeleteByNumberMovesTheLastObjectWithItsFlag) {
  World("ABCD");
  WorldObjectSelected[3] = 1;
  Scene.Focus = 3, Scene.FocusOld = 1;
  DeleteWorldbyNum(1);
  EXPECT_EQ(WorldNames(), "ADC");
  EXPECT_EQ(WorldObjectSelected[1], 1);
  EXPECT_EQ(WorldObjectSelected[3], 0);
  EXPECT_EQ(Scene.Focus, 1);  // it named the last object, which now stands in slot 1
  EXPECT_EQ(Scene.FocusOld, 1);
  DeleteWorldbyNum(7);
  DeleteWorldbyNum(-1);
  EXPECT_EQ(WorldNames(), "ADC");
}

}  // namespace
