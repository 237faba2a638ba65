// The bank and replicate commands: the slots filled from the current object,
// the replicate and a level-of-detail object, the replicate history, the
// bounded grid of bank object 1 and the populating of tagged vertices.
#include "banks_fixture.h"
#include "editor/state/extra_modes.h"        // Required for: NTREP, NFACESREP

namespace {

using BankCommands = BankTest;

// True when each face of b runs over the corners of the same face of a in the
// opposite turn.
bool Reversed(const std::vector<std::vector<int>>& a, const std::vector<std::vector<int>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t f = 0; f < a.size(); ++f) {
    const std::vector<int>& p = a[f];
    const std::vector<int>& q = b[f];
    bool match = false;
    for (int s = 0; s < 3; ++s) match |= q[0] == p[s] && q[1] == p[(s + 2) % 3] && q[2] == p[(s + 1) % 3];
    if (!match) return false;
  }
  return true;
}

TEST_F(BankCommands, TakingTheCurrentObjectStoresACleanCopy) {
  struct Case {
    const char* name;
    int id, slot;
    bool added;
    int kind;
    bool reversed;
    int storedKind;
  };
  const Case cases[] = {
      {"inverted world object: reversed, value 0", 254, 0, false, 1, true, 0},
      {"plain world object (kind 0)", 258, 1, false, 0, false, 0},
      {"added object: unchanged, value kept", 259, 2, true, 2, false, 2},
      {"slot 4", 260, 3, false, 2, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Box("stone", 2, c.kind);
    o->Coo.Init(5, 6, 7);
    o->Rot.Init(10, 20, 30);
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.added ? AddAdded(o) : AddWorld(o);
    Bank_Object[c.slot] = Box("old", 1);  // released when the slot is taken
    Run(c.id);
    CObject3D* b = Bank_Object[c.slot];
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b, o);
    EXPECT_EQ(BANK_OBJ_NUMBER, c.slot);
    EXPECT_STREQ(b->Name, "stone");
    EXPECT_EQ(b->Status, c.storedKind);
    EXPECT_EQ(Reversed(Corners(o), Corners(b)), c.reversed);
    if (!c.reversed) {
      EXPECT_EQ(Corners(b), Corners(o));
    }
    EXPECT_EQ(b->Coo.x, 0);
    EXPECT_EQ(b->Coo.y, 0);
    EXPECT_EQ(b->Coo.z, 0);
    EXPECT_EQ(b->Rot.x, 0);
    EXPECT_EQ(b->Rot.y, 0);
    EXPECT_EQ(b->Rot.z, 0);
    // The source stays where it was.
    EXPECT_EQ(o->Coo.x, 5);
    EXPECT_EQ(o->Status, c.kind);
    EXPECT_EQ(LastLog(), "GETBANK " + std::to_string(c.slot));
  }
}

TEST_F(BankCommands, RefusalsOfTheSlotCommands) {
  struct Case {
    const char* name;
    int id;
    void (*state)();
    const char* message;
  };
  const Case cases[] = {
      {"Get from Selected with an empty table", 254, [] {}, kNothingToDo},
      {"Get from Selected past the table", 259, [] { Scene.Focus = AddWorld(Box("a")) + 1; }, kNothingToDo},
      {"Get from Replicate without a replicate", 15600, [] {}, kNothingToDo},
      {"Get from L.O.D. in world mode", 15878, [] { Scene.Focus = AddWorld(Box("a")); }, kNothingToDo},
      {"Get from L.O.D. without an added object", 15879, [] { TOGGLE_ADDED = 1; }, kNothingToDo},
      {"Get from L.O.D. of an added object without one", 15880,
       [] {
         TOGGLE_ADDED = 1;
         Scene.Focus = AddAdded(Box("a"));
       },
       "This Additionnal does not have L.O.D."},
      {"Set to Replicate from an empty slot", 15612, [] {}, kNothingToDo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.state();
    Run(c.id);
    EXPECT_EQ(Message(), c.message);
    for (CObject3D* b : Bank_Object) EXPECT_EQ(b, nullptr);
    EXPECT_EQ(ReplicateAdded, nullptr);
    EXPECT_TRUE(Log().empty());
  }
}

TEST_F(BankCommands, SlotsFromTheReplicateAndFromALevelOfDetail) {
  ReplicateAdded = Box("replicate", 1, 2);
  ReplicateAdded->Coo.Init(1, 2, 3);
  Run(15602);
  ASSERT_NE(Bank_Object[2], nullptr);
  EXPECT_EQ(BANK_OBJ_NUMBER, 2);
  EXPECT_STREQ(Bank_Object[2]->Name, "replicate");
  EXPECT_EQ(Bank_Object[2]->Status, 0);
  EXPECT_EQ(Bank_Object[2]->Coo.y, 0);
  EXPECT_TRUE(Log().empty());

  // The level-of-detail copy keeps its placement; only its value goes to 0.
  CObject3D* owner = Box("tree", 2, 1);
  owner->child = Box("tree lod", 1, 2);
  owner->child->Coo.Init(4, 5, 6);
  TOGGLE_ADDED = 1;
  Scene.Focus = AddAdded(owner);
  Run(15881);
  ASSERT_NE(Bank_Object[3], nullptr);
  EXPECT_NE(Bank_Object[3], owner->child);
  EXPECT_EQ(BANK_OBJ_NUMBER, 3);
  EXPECT_STREQ(Bank_Object[3]->Name, "tree lod");
  EXPECT_EQ(Bank_Object[3]->Status, 0);
  EXPECT_EQ(Bank_Object[3]->Coo.x, 4);
  EXPECT_EQ(Bank_Object[3]->Coo.z, 6);
  EXPECT_EQ(LastLog(), "GETBANKLOD 3");
}

TEST_F(BankCommands, PushesMoveTheReplicateHistoryDown) {
  const char* names[4] = {"one", "two", "three", "four"};
  for (int n = 0; n < 4; ++n) {
    Bank_Object[n] = Box(names[n], 1.0f + n, 1);
    Bank_Object[n]->Coo.Init(1, 1, 1);
  }
  // Four pushes fill the history, the fifth releases the oldest (the sanitizer
  // sees a leak otherwise).
  const int pushes[5] = {15610, 15611, 15612, 15613, 15610};
  for (int id : pushes) {
    NTREP = NFACESREP = 7;
    Run(id);
    EXPECT_EQ(NTREP, -1);
    EXPECT_EQ(NFACESREP, -1);
  }
  CObject3D* history[4] = {ReplicateAdded, ReplicateAdded2, ReplicateAdded3, ReplicateAdded4};
  const char* expected[4] = {"one", "four", "three", "two"};
  for (int k = 0; k < 4; ++k) {
    ASSERT_NE(history[k], nullptr);
    EXPECT_STREQ(history[k]->Name, expected[k]) << "entry " << k;
  }
  EXPECT_NE(ReplicateAdded, Bank_Object[0]);
  EXPECT_EQ(ReplicateAdded->Status, 2);
  EXPECT_EQ(ReplicateAdded->Coo.x, 0);
  EXPECT_EQ(Bank_Object[0]->Coo.x, 1);  // the bank keeps its own
}

TEST_F(BankCommands, ViewersOpenFromTheNextFrame) {
  Run(15845);
  EXPECT_EQ(VIEW_REPLICATE_ADDED, 1);
  EXPECT_EQ(VIEW_BANK_OBJECTS, 0);
  Run(15846);
  EXPECT_EQ(VIEW_BANK_OBJECTS, 1);
}

// Bank object 1 of width 1 over an object 4 wide in x and 1 in z at
// (10, 2, -4): nx = 2, nz = 0, five copies one width apart around it.
TEST_F(BankCommands, BoundedGridTilesTheFootprint) {
  Scene.CurrentGroup = 2;
  Bank_Object[0] = Box("brick", 1);
  AddWorld(Box("keep", 1));
  CObject3D* w = Slab("ground", 4, 0.5f, 1);
  w->Coo.Init(10, 2, -4);
  Scene.Focus = AddWorld(w);
  WorldObjectSelected[0] = 1;
  Run(549);
  ASSERT_EQ(Scene.nbWorld, 6);
  EXPECT_STREQ(Scene.World[0]->Name, "keep");
  EXPECT_EQ(WorldObjectSelected[0], 0);
  for (int i = 1; i < 6; ++i) {
    SCOPED_TRACE(i);
    const CObject3D* g = Scene.World[i];
    EXPECT_STREQ(g->Name, "GRID");
    EXPECT_FLOAT_EQ(g->Coo.x, 10.0f + (i - 3));
    EXPECT_FLOAT_EQ(g->Coo.y, 2);
    EXPECT_FLOAT_EQ(g->Coo.z, -4);
    EXPECT_EQ(g->Layer, 2);
    EXPECT_EQ(WorldObjectSelected[i], 1);
  }
  EXPECT_EQ(Scene.Focus, 5);
  EXPECT_EQ(Scene.FocusOld, 4);
  EXPECT_EQ(BANK_OBJ_NUMBER, 0);
  EXPECT_NE(Bank_Object[0], nullptr);
}

TEST_F(BankCommands, RefusedGridsChangeNothingAndLeaveNoUndoStep) {
  struct Case {
    const char* name;
    CObject3D* (*bank)();
    float width;  // of the current object in x
    int others;   // world objects before it
    void (*state)();
    const char* message;
  };
  const char kLimit[] = "You can not apply this without overpassing face and vertex limitation.";
  const Case cases[] = {
      {"multiple selection", [] { return Box("b"); }, 4, 0, [] { TOGGLE_SELECTION = 1; }, kNothingToDo},
      {"added-object mode", [] { return Box("b"); }, 4, 0, [] { TOGGLE_ADDED = 1; }, kNothingToDo},
      {"current index past the table", [] { return Box("b"); }, 4, 0, [] { Scene.Focus = 5; }, kNothingToDo},
      {"empty bank 1", [] { return (CObject3D*)nullptr; }, 4, 0, [] {}, "You must set up BANK objects first."},
      // 41 x 1 copies and 2007 objects reach 2048; 2006 would not.
      {"grid reaching 2048 world objects", [] { return Box("b"); }, 40, 2006, [] {}, kLimit},
      {"huge grid", [] { return Slab("b", 1e-6f, 1, 1); }, 4e6f, 0, [] {}, kLimit},
      {"bank without vertices", [] { return new CObject3D; }, 4, 0, [] {}, kNothingToDo},
      {"bank flat in x", [] { return Slab("b", 0, 1, 1); }, 4, 0, [] {}, kNothingToDo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Bank_Object[0] = c.bank();
    for (int i = 0; i < c.others; ++i) AddWorld(Box("filler", 0.1f));
    Scene.Focus = AddWorld(Slab("ground", c.width, 1, 1));
    c.state();
    const int before = Scene.nbWorld;
    Run(549);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Scene.nbWorld, before);
    EXPECT_STREQ(Scene.World[before - 1]->Name, "ground");
    // The undo step the frame took is gone: undo has nothing to give back.
    UndoStep();
    EXPECT_EQ(Scene.nbWorld, before);
  }
  // One object fewer and the same grid is made.
  Reset();
  Bank_Object[0] = Box("b");
  for (int i = 0; i < 2005; ++i) AddWorld(Box("filler", 0.1f));
  Scene.Focus = AddWorld(Slab("ground", 40, 1, 1));
  Run(549);
  EXPECT_EQ(Scene.nbWorld, 2005 + 41);
}

TEST_F(BankCommands, PopulatingTaggedVertices) {
  // Object mode refuses even with a replicate.
  ReplicateAdded = Box("leaf", 0.5f);
  Scene.Focus = AddWorld(Box("trunk", 4, 1));
  Run(15807);
  EXPECT_EQ(Message(), "You can not apply such operation without select vertices.");
  EXPECT_EQ(Scene.nbAdded, 0);

  // 80 % of the 121 tagged vertices of a 10 x 10 grid is 96, and
  // 0.0025 x 10 x 96 / max(0.1 x 10, 0.5) = 2.4: two copies, apart.
  DeleteObject(Scene.World[0]);
  Scene.World[0] = Grid(10, 10);
  Scene.VertexTagsMode = 1;
  for (int command : {40164, 40179}) SetToolbarButtonState(command, 1);
  SetToolbarButtonState(40202, 3);
  Run(15810);
  EXPECT_EQ(Scene.nbAdded, 2);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(Scene.VertexTagsMode, 0);
  EXPECT_STREQ(Scene.Added[0]->Name, "IMPOSTOR");
  EXPECT_TRUE(ButtonPressed(40164));
  EXPECT_TRUE(ButtonPressed(40179));
  EXPECT_FALSE(ButtonPressed(40202));

  // A world object with bone nodes takes the copies into itself: the
  // horizontal form, two copies of 8 vertices.
  Reset();
  ReplicateAdded = Box("leaf", 0.5f);
  Scene.Focus = AddWorld(Grid(10, 10));
  Scene.WorldNodesCount[0] = 1;
  Scene.VertexTagsMode = 1;
  SetToolbarButtonState(40202, 3);
  Run(16396);
  Scene.WorldNodesCount[0] = 0;
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(Scene.World[0]->nVertices, 121 + 2 * 8);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(Scene.VertexTagsMode, 0);
  EXPECT_FALSE(ButtonPressed(40202));

  // A full added table: the capacity message and nothing changed.
  Reset();
  ReplicateAdded = Box("leaf", 0.5f);
  Scene.Focus = AddWorld(Grid(10, 10));
  for (int i = 0; i < SCENE_OBJECTS; ++i) AddAdded(Box("full", 0.1f));
  Scene.VertexTagsMode = 1;
  Run(16396);
  EXPECT_EQ(Message(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(Scene.nbAdded, (int)SCENE_OBJECTS);
  EXPECT_EQ(Scene.VertexTagsMode, 1);
  EXPECT_EQ(TOGGLE_ADDED, 0);

  // Without a replicate the command ends silently.
  Reset();
  Scene.Focus = AddWorld(Box("trunk", 4, 1));
  Scene.VertexTagsMode = 1;
  Run(15888);
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(Scene.VertexTagsMode, 1);
}

// The voxel fills: the room rebuilt of its replicate as "VOXELATE" bricks,
// selected; one undo takes every brick away. Refused in multiple selection and
// without a replicate.
TEST_F(BankCommands, VoxelFills) {
  for (int id = 15670; id <= 15675; ++id) {
    SCOPED_TRACE(id);
    Reset();
    ReplicateAdded = Box("r");
    Scene.Focus = AddWorld(Box("room", 4, 1));
    Run(id);
    ASSERT_GT(Scene.nbAdded, 0);
    for (int i = 0; i < Scene.nbAdded; ++i) {
      EXPECT_STREQ(Scene.Added[i]->Name, "VOXELATE");
      EXPECT_EQ(WorldObjectSelected[i], 1);
    }
    EXPECT_EQ(TOGGLE_SELECTION, 1);
    EXPECT_EQ(TOGGLE_ADDED, 1);
    UndoStep();
    EXPECT_EQ(Scene.nbAdded, 0);
    EXPECT_EQ(Scene.nbWorld, 1);
  }
  Reset();
  ReplicateAdded = Box("r");
  Scene.Focus = AddWorld(Box("room", 4, 1));
  TOGGLE_SELECTION = 1;
  Run(15670);
  EXPECT_EQ(Message(), kNothingToDo);
  TOGGLE_SELECTION = 0;
  DeleteObject(ReplicateAdded);
  ReplicateAdded = nullptr;
  ClearShown();
  Run(15673);
  EXPECT_EQ(Message(), kNothingToDo);
  EXPECT_EQ(Scene.nbAdded, 0);
}

}  // namespace
