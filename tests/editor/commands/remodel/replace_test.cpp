// The replacement commands through the command entry: whole objects replaced
// by a bank object or the replicate, duplication, the selected faces replaced,
// their refusals, the table capacity and the undo rows.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER
#include "editor/state/queues.h"         // Required for: FLAG_NEWOBJECT
#include "mesh_helpers.h"                // Required for: Volume()
#include "modelling/bones/bonetree.h"
#include "remodel_fixture.h"
#include "scene/anim.h"  // Required for: Anim

namespace {

class ReplaceCommands : public RemodelTest {};

int SelectedFaces(const CObject3D* o) {
  int n = 0;
  for (int f = 0; f < o->nFaces; ++f) n += o->Faces[f].tag2 != 0;
  return n;
}

TEST_F(ReplaceCommands, ReplacedObjectKeepsItsPlaceAndReversesBankCopiesForInteriorWorldObjects) {
  const struct {
    bool added;
    int kind;
    bool reversed;  // the copy's faces wound against the bank's
  } cases[] = {{false, 2, true}, {false, 1, true}, {false, 0, false}, {true, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.added ? "added" : "world") + " kind " + std::to_string(c.kind));
    Reset();
    DeleteObject(Bank_Object[1]);
    Bank_Object[1] = Box("bank*name", 2);
    CObject3D* o = Placed(Box("wall", 1, c.kind), CVector{1, 2, 3});
    o->Rot = CVector{0, 45, 10};
    o->Layer = 2;
    TOGGLE_ADDED = c.added;
    c.added ? AddAdded(o) : AddWorld(o);
    AddWorld(Box("other"));
    Run(308);
    CObject3D* r = c.added ? Added(0) : World(0);
    ASSERT_NE(r, Bank_Object[1]);
    EXPECT_STREQ(r->Name, "wall");
    ExpectNear(r->Coo, CVector{1, 2, 3});
    ExpectNear(r->Rot, CVector{0, 45, 10});
    EXPECT_EQ(r->Status, c.kind);
    EXPECT_EQ(r->Layer, 2);
    EXPECT_EQ(r->nFaces, 12);
    EXPECT_NEAR(Volume(*r), c.reversed ? -Volume(*Bank_Object[1]) : Volume(*Bank_Object[1]), 1e-4);
    EXPECT_NEAR(fabs(Volume(*r)), 8.0, 1e-4);  // the bank's geometry, not the old cube's
    EXPECT_EQ(SelectedFaces(r), 0);
    EXPECT_STREQ(Bank_Object[1]->Name, c.added ? "ADDED" : "WORLD");  // the bank's name corrected
    EXPECT_EQ(Log(), std::vector<std::string>{"REPLACE2"});
    EXPECT_EQ(Tooltip(), "REPLACE WITH BANK 2");
  }
}

TEST_F(ReplaceCommands, ReplicateFitsLowestOrHighestPoint) {
  // The old object spans y 3 to 7; the replicate's own y runs from -1 to 1.
  const struct {
    int id;
    float y;
  } cases[] = {{15580, 5}, {15715, 4}, {15716, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    DeleteObject(ReplicateAdded);
    ReplicateAdded = Box("replicate", 2);
    AddWorld(Placed(Box("tower", 4, 1), CVector{0, 5, 0}));
    Run(c.id);
    EXPECT_NEAR(World(0)->Coo.y, c.y, 1e-5);
    EXPECT_EQ(World(0)->nFaces, 12);
    EXPECT_NEAR(Volume(*World(0)), Volume(*ReplicateAdded), 1e-4);  // never reversed
    EXPECT_EQ(Tooltip(), "REPLACE WITH REPLICATE");
  }
}

TEST_F(ReplaceCommands, ReplacementInMultipleSelectionTakesTheFlaggedObjects) {
  Bank_Object[2] = Box("bank", 3);
  for (int i = 0; i < 3; ++i) AddWorld(Placed(Box("box"), CVector{(float)i, 0, 0}));
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  Run(309);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(fabs(Volume(*World(i))), i == 1 ? 1.0 : 27.0, 1e-4) << i;
  EXPECT_NEAR(World(2)->Coo.x, 2, 1e-6);
}

TEST_F(ReplaceCommands, EmptySourceRefusesButTheBankEntryStillLogs) {
  const struct {
    int id;
    const char* line;
  } cases[] = {{307, "REPLACE1"}, {310, "REPLACE4"}, {15580, nullptr}, {15716, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    CObject3D* o = Box("box");
    AddWorld(o);
    Run(c.id);
    EXPECT_EQ(World(0), o);
    EXPECT_EQ(Message(), kNothingToDoText);
    EXPECT_EQ(Log(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
}

TEST_F(ReplaceCommands, DuplicateRaisesTheCopyAndMakesItCurrent) {
  for (const bool added : {false, true}) {
    SCOPED_TRACE(added ? "added" : "world");
    Reset();
    TOGGLE_ADDED = added;
    for (int i = 0; i < 2; ++i) {
      CObject3D* o = Placed(Box(i ? "b" : "a"), CVector{2, 3, 4});
      o->Faces[0].tag2 = 1;
      added ? AddAdded(o) : AddWorld(o);
    }
    Anim.nbFrames = 1;
    Scene.WorldVisible[0] = Scene.AddedVisible[0] = 0;
    Scene.Focus = 0;
    Scene.FocusOld = 1;
    Run(40165);
    CObject3D** table = added ? Scene.Added : Scene.World;
    ASSERT_EQ(added ? Scene.nbAdded : Scene.nbWorld, 3);
    EXPECT_STREQ(table[2]->Name, "a");
    ExpectNear(table[2]->Coo, CVector{2, 4, 4});
    ExpectNear(table[0]->Coo, CVector{2, 3, 4});
    EXPECT_EQ(SelectedFaces(table[2]), 0);
    EXPECT_EQ(SelectedFaces(table[0]), 1);
    EXPECT_EQ(Scene.Focus, 2);
    EXPECT_EQ(Scene.FocusOld, 0);
    EXPECT_EQ(added ? Scene.AddedVisible[0] : Scene.WorldVisible[0], 1);
    EXPECT_EQ(FLAG_NEWOBJECT, 888);
    EXPECT_EQ(Log(), std::vector<std::string>{"DUPLICATE"});
    EXPECT_EQ(Tooltip(), "DUPLICATE");
  }
}

TEST_F(ReplaceCommands, DuplicateInMultipleSelectionCopiesTheFlaggedObjectsInPlace) {
  for (int i = 0; i < 4; ++i) AddWorld(Placed(Box("box", 1.0f + i), CVector{(float)i, 0, 0}));
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = WorldObjectSelected[3] = 1;
  Run(40165);
  ASSERT_EQ(Scene.nbWorld, 6);
  ExpectNear(World(4)->Coo, CVector{1, 0, 0});
  ExpectNear(World(5)->Coo, CVector{3, 0, 0});
  EXPECT_NEAR(fabs(Volume(*World(5))), 64.0, 1e-3);
  EXPECT_EQ(WorldObjectSelected[4] + WorldObjectSelected[5], 0);  // the copies are not duplicated again
}

TEST_F(ReplaceCommands, DuplicateRenumbersOnlyTheCopysBoneTree) {
  // Bones 0 and 5: the copy's tree becomes 0 and 1, its vertices follow.
  CObject3D* o = Box("skinned");
  for (int v = 0; v < o->nVertices; ++v) {
    SetBoneIndex(o->Vertices[v], 0, v % 2 ? 5 : 0);
    for (int k = 1; k < 4; ++k) SetBoneIndex(o->Vertices[v], k, 65535);
  }
  AddWorld(o);
  CTree* tree = new CTree();
  tree->Root = new CNode(nullptr, 0);
  tree->Root->Add(new CNode(tree->Root, 5));
  Scene.WorldTrees[0] = tree;
  Run(40165);
  ASSERT_EQ(Scene.nbWorld, 2);
  ASSERT_NE(Scene.WorldTrees[1], nullptr);
  ASSERT_NE(Scene.WorldTrees[1], tree);
  EXPECT_EQ(Scene.WorldTrees[1]->NbEntries(), 2);
  EXPECT_EQ(tree->NbEntries(), 6);  // the source's tree as it was
  for (int v = 0; v < o->nVertices; ++v) {
    EXPECT_EQ(BoneIndex(World(0)->Vertices[v], 0), v % 2 ? 5 : 0) << v;
    EXPECT_EQ(BoneIndex(World(1)->Vertices[v], 0), v % 2 ? 1 : 0) << v;
    EXPECT_EQ(BoneIndex(World(1)->Vertices[v], 1), 65535) << v;
  }
}

TEST_F(ReplaceCommands, DuplicateIntoAFullTableIsRefused) {
  const struct {
    bool selection;
    int count;  // slots in use; slot 0 and 1 hold objects, the rest are empty
  } cases[] = {{false, SCENE_OBJECTS}, {true, SCENE_OBJECTS - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection ? "selection" : "current");
    Reset();
    AddWorld(Box("a"));
    AddWorld(Box("b"));
    Scene.nbWorld = c.count;
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
    Run(40165);
    EXPECT_EQ(Scene.nbWorld, c.count);
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(Message(), "Number of -World Objects- is overpassed.");
    Scene.nbWorld = 2;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  }
}

TEST_F(ReplaceCommands, FaceReplacementRebuildsTheObjectWithTheCopyOnItsUnselectedFaces) {
  Bank_Object[0] = Box("bank", 0.5f);
  CObject3D* o = Placed(Box("wall", 2, 1), CVector{1, 0, 0});
  o->Faces[0].tag2 = o->Faces[1].tag2 = 1;
  AddWorld(o);
  Run(15696);
  CObject3D* r = World(0);
  ASSERT_NE(r, o);
  EXPECT_EQ(BANK_OBJ_NUMBER, 0);
  ASSERT_EQ(r->nFaces, 10 + 12);
  ExpectNear(r->Coo, CVector{1, 0, 0});
  EXPECT_EQ(r->Status, 1);
  EXPECT_EQ(SelectedFaces(r), 12);  // the inserted faces come in selected
  for (int f = 10; f < 22; ++f) EXPECT_NE(r->Faces[f].tag2, 0) << f;
  EXPECT_EQ(Tooltip(), "REPLACE FACE(S)");
}

TEST_F(ReplaceCommands, FaceReplacementOnASkinnedWorldObjectKeepsItsSlot) {
  DeleteObject(ReplicateAdded);
  ReplicateAdded = Box("replicate", 0.5f);
  CObject3D* o = Box("skinned", 2, 1);
  o->Faces[3].tag2 = 1;
  AddWorld(o);
  Scene.WorldNodesCount[0] = 1;
  Run(16200);
  Scene.WorldNodesCount[0] = 0;
  ASSERT_EQ(World(0), o);
  EXPECT_EQ(o->nFaces, 11 + 12);
}

TEST_F(ReplaceCommands, FaceReplacementRefusals) {
  const struct {
    int id;
    bool source;
    int selected;  // faces selected of twelve
    const char* message;
  } cases[] = {
      {15697, false, 2, "You must insert a valid Bank Object."},
      {16200, false, 2, "You must insert a valid Replicate."},
      {15697, true, 0, "You must select faces before applying such an operations."},
      {15697, true, 12, "Too much faces selected."},
      {16200, true, 12, "Too much faces selected."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Reset();
    DeleteObject(Bank_Object[1]);
    DeleteObject(ReplicateAdded);
    Bank_Object[1] = c.source ? Box("bank") : nullptr;
    ReplicateAdded = c.source ? Box("replicate") : nullptr;
    CObject3D* o = Box("wall", 2);
    for (int f = 0; f < c.selected; ++f) o->Faces[f].tag2 = 1;
    AddWorld(o);
    Run(c.id);
    EXPECT_EQ(Message(), c.message);
    ASSERT_EQ(World(0), o);
    EXPECT_EQ(o->nFaces, 12);
    EXPECT_EQ(SelectedFaces(o), c.selected);
  }
}

TEST_F(ReplaceCommands, InsidingAndQuadRefusals) {
  const struct {
    int id;
    bool selection;
    const char* message;
  } cases[] = {
      {16201, false, "Your bank object is not valid."}, {16209, false, "Your bank object is not valid."},
      {16205, true, kNothingToDoText},                  {16250, false, kNothingToDoText},
      {16254, false, kNothingToDoText},                 {16388, true, kNothingToDoText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    CObject3D* o = Box("wall", 2);
    AddWorld(o);
    TOGGLE_SELECTION = c.selection;
    Run(c.id);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(World(0), o);
    EXPECT_EQ(o->nFaces, 12);
  }
}

TEST_F(ReplaceCommands, InsidingWithABankFillsTheSelectedGroups) {
  Bank_Object[0] = Box("bank", 0.5f);
  CObject3D* o = Box("wall", 2);
  o->Faces[0].tag2 = o->Faces[1].tag2 = 1;
  AddWorld(o);
  Run(16201);
  EXPECT_EQ(BANK_OBJ_NUMBER, 0);
  EXPECT_GT(World(0)->nFaces, 12);
  EXPECT_EQ(Bank_Object[0]->nFaces, 12);  // the bank object itself is not used up
}

// Four separate unit quads of two faces each, mapped over the unit tile, the
// first quad's faces selected.
CObject3D* Quads() {
  std::vector<CVector> p;
  std::vector<std::vector<int>> f;
  for (int q = 0; q < 4; ++q) {
    const float x = 2.0f * (q % 2), z = 2.0f * (q / 2);
    const int a = (int)p.size();
    p.insert(p.end(), {{x, 0, z}, {x, 0, z + 1}, {x + 1, 0, z + 1}, {x + 1, 0, z}});
    f.push_back({a, a + 1, a + 2});
    f.push_back({a, a + 2, a + 3});
  }
  CObject3D* o = Mesh("quads", p, f);
  const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 1, 0};
  for (int k = 0; k < 16; ++k) o->Vertices[k].Map.Init(u[k % 4], v[k % 4]);
  o->Faces[0].tag2 = o->Faces[1].tag2 = 1;
  return o;
}

// Positions and face corners.
std::string Geometry(const CObject3D* o) {
  std::string g;
  for (int v = 0; v < o->nVertices; ++v) g.append((const char*)&o->Vertices[v].Stok, sizeof(CVector));
  for (int f = 0; f < o->nFaces; ++f) {
    const int c[3] = {o->Faces[f].v0, o->Faces[f].v1, o->Faces[f].v2};
    g.append((const char*)c, sizeof c);
  }
  return g;
}

TEST_F(ReplaceCommands, FillingCommandsChangeTheCurrentObject) {
  // Each on the quads with a small cube in bank 1 and as the replicate.
  const struct {
    int id;
    bool shift;
  } cases[] = {{16201, false}, {16201, true}, {16205, false}, {16250, false}, {16250, true}, {16254, true},
               {16388, false}, {16389, false}, {16390, false}, {16391, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.shift ? " Shift" : ""));
    Reset();
    DeleteObject(Bank_Object[0]);
    DeleteObject(ReplicateAdded);
    Bank_Object[0] = Box("bank", 0.25f);
    ReplicateAdded = Box("replicate", 0.25f);
    CObject3D* o = Quads();
    AddWorld(o);
    const std::string before = Geometry(o);
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    TabKeys[KEY_LSHIFT] = 0;
    ASSERT_EQ(World(0), o);  // changed in place
    EXPECT_NE(Geometry(o), before);
    EXPECT_EQ(Bank_Object[0]->nFaces, 12);
    EXPECT_EQ(ReplicateAdded->nFaces, 12);
    EXPECT_EQ(Message(), "");
  }
}

TEST_F(ReplaceCommands, UndoRows) {
  const struct {
    int id;
    bool selection;
  } rows[] = {{307, false}, {307, true}, {40165, false}, {15696, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    Reset();
    DeleteObject(Bank_Object[0]);
    Bank_Object[0] = Box("bank", 0.5f);
    for (int i = 0; i < 3; ++i) {
      CObject3D* o = Placed(Box(i == 1 ? "wall" : "floor", 1.0f + i, 1), CVector{2.0f * i, 0.5f, 0});
      o->Faces[2].tag2 = 1;
      AddWorld(o);
    }
    Scene.Focus = 1;
    TOGGLE_SELECTION = r.selection;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    UndoRow(r.id);
  }
}

}  // namespace
