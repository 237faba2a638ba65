// The "Volumes" menu's boolean commands through the command entry: the
// refusals, the tooltips and undo records, the marks of what became of each
// operand, the edit-log lines and their replay.
#include "editor/commands/booleans.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>  // Required for: std::swap
#include <vector>

#include "boolean_inputs.h"
#include "closed_soup.h"
#include "command_fixture.h"
#include "editor/core/undo/undo.h"
#include "editor/state/editlog.h"
#include "editor/state/interface.h"  // Required for: PGActif, PGEdit
#include "fixture.h"
#include "editor/textcommands/textcommands.h"  // Required for: script_command()
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/scene/booleans.h"
#include "scene/ghosts.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "thread_count.h"

namespace {

const char kBad[] = "Bad selection for boolean operation.";

// The box [lo, hi] placed at its centre, faces wound outwards with texture
// nT; exterior (Status 1).
CObject3D* BoxAt(const char* name, CVector lo, CVector hi, short nT) { return PlacedBox(name, lo, hi, 1, nT); }

// A = [0,2]^3 (current, slot 0) and B (previous, slot 1) crossing it.
void CrossingBoxes() {
  AddWorld(BoxAt("A", CVector{0, 0, 0}, CVector{2, 2, 2}, 1));
  AddWorld(BoxAt("B", CVector{1, 0.5f, 0.25f}, CVector{3, 2.5f, 3.25f}, 2));
  Scene.Focus = 0;
  Scene.FocusOld = 1;
}

// Positions, placement, face corners and textures, and the name.
std::string Shape(const CObject3D* o) {
  if (!o) return "null";
  std::string s;
  auto put = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  put(&o->Coo, sizeof o->Coo);
  for (int i = 0; i < o->nVertices; ++i) put(&o->Vertices[i].Stok, sizeof(CVector));
  for (int i = 0; i < o->nFaces; ++i) {
    const int c[4] = {o->Faces[i].v0, o->Faces[i].v1, o->Faces[i].v2, o->Faces[i].nT};
    put(c, sizeof c);
  }
  return s + o->Name;
}

std::vector<std::string> Table() {
  std::vector<std::string> t;
  for (int i = 0; i < Scene.nbWorld; ++i) t.push_back(Shape(Scene.World[i]));
  return t;
}

class BooleanCommands : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    boolean_full = 0;
    GHOST_MANIA = 1;
  }
  void TearDown() override {
    CommandFixture::TearDown();
    boolean_full = 0;
    GHOST_MANIA = 1;
  }
};

const int kIds[] = {40034, 40035, 324, 16242, 16358, 16359, 16360, 16361, 15806};

// Every refusal of the common checks: nothing changes, nothing is logged, no
// undo record, the information window's message. The indices are checked
// before any object is read (a slot far out of the table is never touched).
TEST_F(BooleanCommands, RefusalsChangeNothing) {
  const struct Row {
    const char* name;
    int focus, focusOld;
    int selection, added;
    bool emptySlot;
    float distance;  // of B's centre from A's along x; radii 1 + 1
    bool splitRuns;
  } rows[] = {
      {"multiple selection", 0, 1, 1, 0, false, 1, false},
      {"the same object twice", 1, 1, 0, 0, false, 1, false},
      {"current past the table", 2, 1, 0, 0, false, 1, false},
      {"current far out", 1 << 30, 1, 0, 0, false, 1, false},
      {"previous below the table", 0, -5, 0, 0, false, 1, false},
      {"an empty slot", 0, 1, 0, 0, true, 1, false},
      {"bounding spheres touching", 0, 1, 0, 0, false, 2, false},
      {"bounding spheres apart", 0, 1, 0, 0, false, 3, false},
      {"the added table", 0, 1, 0, 1, false, 1, true},
  };
  for (const Row& r : rows)
    for (int id : kIds) {
      SCOPED_TRACE(testing::Message() << r.name << ", command " << id);
      Reset();
      // Two octahedra of radius 1 (a vertex at distance 1 on each axis).
      const std::vector<CVector> points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
      const std::vector<std::vector<int>> faces = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                                   {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
      for (const char* name : {"A", "B"}) {
        CObject3D* o = Mesh(name, points, faces);
        o->Status = 1;
        AddWorld(o);
      }
      Scene.World[1]->Coo = CVector{r.distance, 0, 0};
      if (r.emptySlot) {
        DeleteObject(Scene.World[1]);
        Scene.World[1] = nullptr;
      }
      Scene.Focus = r.focus;
      Scene.FocusOld = r.focusOld;
      TOGGLE_SELECTION = r.selection;
      TOGGLE_ADDED = r.added;
      boolean_full = 1;  // as if a full command had been left running
      const std::vector<std::string> before = Table();
      Run(id);
      if (r.splitRuns && (id == 324 || id == 16360)) {
        EXPECT_EQ(Scene.nbWorld, 3);
        EXPECT_EQ(nb_Undo, 0);  // the snapshot keeps no two-object record in the added table
        EXPECT_EQ(Log(), std::vector<std::string>(id == 324 ? 1 : 0, "WAZABOOL"));
        EXPECT_EQ(boolean_full, 0);
        continue;
      }
      EXPECT_EQ(Table(), before);
      EXPECT_EQ(Scene.Focus, r.focus);
      EXPECT_EQ(Scene.FocusOld, r.focusOld);
      EXPECT_TRUE(Log().empty());
      EXPECT_EQ(nb_Undo, 0);
      EXPECT_EQ(Shown("infos"), std::vector<std::string>{kBad});
      EXPECT_TRUE(Shown("tooltip").empty());
      EXPECT_EQ(boolean_full, id == 15806 ? 1 : 0);
    }
}

// Each command's tooltip, wait cursors, undo record and line; the marks say
// both operands were replaced. The full commands run in full mode and end it.
TEST_F(BooleanCommands, CommandsRecordAndLog) {
  const struct Row {
    int id;
    const char* tooltip;
    int undo;
    const char* line;  // null: none
    int count;         // objects after
  } rows[] = {
      {40034, "ADD BOOLEAN", 111666, "BOOLEAN ADD", 2},    {40035, "SUB BOOLEAN", 111555, "BOOLEAN SUB", 2},
      {324, "SPLIT/CUT BOOLEAN", 111444, "WAZABOOL", 3},    {16242, "SELECTED BOOLEAN", 111888, nullptr, 2},
      {16358, "ADD BOOLEAN", 111666, nullptr, 2},          {16359, "SUB BOOLEAN", 111555, nullptr, 2},
      {16360, "SPLIT/CUT BOOLEAN", 111444, nullptr, 3},    {16361, "SELECTED BOOLEAN", 111888, nullptr, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    Reset();
    CrossingBoxes();
    for (int i = 0; i < 2; ++i)
      for (int f = 0; f < 12; ++f) Scene.World[i]->Faces[f].tag2 = 1;
    const std::vector<std::string> before = Table();
    Run(r.id);
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{r.tooltip});
    const bool selected = r.id == 16242 || r.id == 16361;
    const std::vector<std::string> waits(selected ? 1 : 2, "wait");
    EXPECT_EQ(Shown("cursor"), waits);
    EXPECT_TRUE(Shown("infos").empty());
    EXPECT_EQ(Log(), std::vector<std::string>(r.line ? 1 : 0, r.line ? r.line : ""));
    ASSERT_EQ(nb_Undo, 1);
    EXPECT_EQ(Undo[0].kind, r.undo);
    EXPECT_EQ(Undo[0].kept, 1);
    EXPECT_EQ(Undo[0].kept2, 1);
    EXPECT_EQ(boolean_full, 0);
    ASSERT_EQ(Scene.nbWorld, r.count);
    EXPECT_NE(Shape(Scene.World[0]), before[0]);
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(Scene.FocusOld, 1);
    // The undo gives the two objects back.
    UndoStep();
    EXPECT_EQ(Table(), before);
  }
}

// Empty results remove their operands (the table's last object takes the
// slot) and say so in the marks; the undo reads them and puts both back, with
// the operands in the last two slots in either order.
TEST_F(BooleanCommands, MarksOfRemovedOperands) {
  const struct Row {
    const char* name;
    bool touching;  // A against B's plane x = 0: A keeps nothing, B all of itself
    int a, b;
    int count, first, second;
  } rows[] = {
      {"no face meets, A B last", false, 1, 2, 1, 0, 0},
      {"no face meets, B A last", false, 2, 1, 1, 0, 0},
      {"no face meets, A B first", false, 0, 1, 1, 0, 0},
      {"A empty, A B last", true, 1, 2, 2, 0, 1},
      {"A empty, B A last", true, 2, 1, 2, 0, 1},
      {"A empty, A first", true, 0, 2, 2, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Reset();
    CObject3D* slots[3] = {nullptr, nullptr, nullptr};
    slots[r.a] = r.touching ? BoxAt("A", CVector{0, 0.5f, 0.5f}, CVector{1, 1.5f, 1.5f}, 1)
                            : BoxAt("A", CVector{0.5f, 0.5f, 0.5f}, CVector{1, 1, 1}, 1);
    slots[r.b] = BoxAt("B", CVector{0, 0, 0}, CVector{2, 2, 2}, 2);
    for (CObject3D*& o : slots)
      if (!o) o = BoxAt("C", CVector{5, 5, 5}, CVector{6, 6, 6}, 3);
    for (CObject3D* o : slots) AddWorld(o);
    Scene.Focus = r.a;
    Scene.FocusOld = r.b;
    const std::vector<std::string> before = Table();
    Run(40034);
    ASSERT_EQ(nb_Undo, 1);
    EXPECT_EQ(Undo[0].kept, r.first);
    EXPECT_EQ(Undo[0].kept2, r.second);
    ASSERT_EQ(Scene.nbWorld, r.count);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Scene.World[i] != nullptr, i < r.count) << i;
    EXPECT_LT(Scene.Focus, Scene.nbWorld);
    EXPECT_LT(Scene.FocusOld, Scene.nbWorld);
    UndoStep();
    EXPECT_EQ(Table(), before);
  }
}

TEST_F(BooleanCommands, RefusalsAfterTheCommonChecks) {
  // Cut selected with selected faces on one object only: the tooltip, then
  // nothing.
  for (int id : {16242, 16361}) {
    SCOPED_TRACE(id);
    Reset();
    CrossingBoxes();
    Scene.World[1]->Faces[4].tag2 = 1;
    const std::vector<std::string> before = Table();
    Run(id);
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"SELECTED BOOLEAN"});
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{kBad});
    EXPECT_EQ(nb_Undo, 0);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(boolean_full, 0);
  }
  // A split into a full world table.
  for (int id : {324, 16360}) {
    SCOPED_TRACE(id);
    Reset();
    CrossingBoxes();
    const std::vector<std::string> before = Table();
    Scene.nbWorld = SCENE_OBJECTS;
    Run(id);
    EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS);
    Scene.nbWorld = 2;
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(nb_Undo, 0);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{kBad});
  }
}

// The full split cuts its second part in full mode only: on boxes sharing two
// planes, where the tree's full mode cuts by every plane, the first part is
// the fast one and the second is not.
TEST_F(BooleanCommands, FullSplitCutsTheSecondPartInFull) {
  std::vector<std::string> parts[2];
  for (int k = 0; k < 2; ++k) {
    Reset();
    AddWorld(BoxAt("A", CVector{0, 0, 0}, CVector{2, 2, 2}, 1));
    AddWorld(BoxAt("B", CVector{1, 0, 0.5f}, CVector{3, 2, 2.5f}, 2));
    Scene.Focus = 0;
    Scene.FocusOld = 1;
    Run(k ? 16360 : 324);
    parts[k] = Table();
    EXPECT_EQ(boolean_full, 0);
  }
  ASSERT_EQ(parts[0].size(), 3u);
  ASSERT_EQ(parts[1].size(), 3u);
  EXPECT_EQ(parts[1][0], parts[0][0]);
  EXPECT_EQ(parts[1][1], parts[0][1]);
  EXPECT_NE(parts[1][2], parts[0][2]);
}

// The fusion merge: its tooltip and record; it leaves boolean_full and the
// record's marks alone.
TEST_F(BooleanCommands, FusionMergeTakesItsRecord) {
  CrossingBoxes();
  boolean_full = 1;
  Run(15806);
  const std::vector<std::string> tips = Shown("tooltip");
  ASSERT_FALSE(tips.empty());
  EXPECT_EQ(tips[0], "MELT ADD");
  int found = 0;
  for (int i = 0; i < nb_Undo && i < UNDO_RECORDS; ++i)
    if (Undo[i].kind == 111777) {
      found++;
      EXPECT_EQ(Undo[i].kept, 1);
      EXPECT_EQ(Undo[i].kept2, 1);
    }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(boolean_full, 1);
}

// The editor's own primitives, made by their creation commands and moved
// apart, through add, sub and the fusion merge: the union, A less B and
// about the union, as CGAL computes them for the solids they bound
// (tests/fixtures/booleans/primitives.txt), whatever kind the creation gave
// each. Every result is wound as its operand was: turned to look out of its
// operand's solid, the results together close. The fusion merge joins the
// parts with a band of its own, a little off the union.
TEST_F(BooleanCommands, ThePrimitivesGiveWhatTheCommandsSay) {
  const std::vector<unsigned char> bytes = ReadFixture("booleans/primitives.txt");
  ASSERT_FALSE(bytes.empty());
  const std::string text(bytes.begin(), bytes.end());
  const ParamGen actif = PGActif, edit = PGEdit;
  int rows = 0;
  for (const BooleanPrimitivePair& pair : BooleanPrimitivePairs()) {
    SCOPED_TRACE(pair.name);
    const size_t at = text.find(std::string(pair.name) + " ");
    ASSERT_NE(at, std::string::npos);
    unsigned checksum;
    double peer[5];
    ASSERT_EQ(sscanf(text.c_str() + at + strlen(pair.name), "%x %lf %lf %lf %lf %lf", &checksum, &peer[0], &peer[1],
                     &peer[2], &peer[3], &peer[4]),
              6);
    for (int id : {40034, 40035, 15806}) {
      if (id == 15806 && !pair.fusion) continue;
      SCOPED_TRACE(id);
      Reset();
      PGActif = ParamGen{BOOLEAN_PRIMITIVE_SEGMENTS, BOOLEAN_PRIMITIVE_SIZE, BOOLEAN_PRIMITIVE_SIZE,
                         BOOLEAN_PRIMITIVE_SIZE, 8, 0, 0, 0, 2};
      PGEdit = PGActif;
      Run(BooleanPrimitiveCommand(pair.a));
      Run(BooleanPrimitiveCommand(pair.b));
      ASSERT_EQ(Scene.nbWorld, 2);
      CObject3D* a = Scene.World[0];
      CObject3D* b = Scene.World[1];
      a->Coo = CVector{0, 0, 0};
      b->Coo = pair.at;
      a->Calculate();
      b->Calculate();
      const std::vector<CVector> none;
      ASSERT_EQ(BooleanChecksum(a, none) ^ (BooleanChecksum(b, none) * 16777619u), checksum);
      // Each operand's faces look out of its solid (+1) or into it (-1).
      float turn[2];
      for (int k = 0; k < 2; ++k) {
        ClosedSoup operand;
        operand.Add(k ? b : a);
        turn[k] = operand.Volume() > 0 ? 1.0f : -1.0f;
      }
      Scene.Focus = 0;
      Scene.FocusOld = 1;
      Run(id);
      EXPECT_EQ(Message(), "");
      ASSERT_EQ(Scene.nbWorld, id == 15806 ? 3 : 2);
      ClosedSoup soup;
      for (int i = 0; i < Scene.nbWorld; ++i) {
        ClosedSoup part;
        part.Add(Scene.World[i]);
        // The band looks the way A's part does.
        if (turn[i == 1 ? 1 : 0] < 0)
          for (size_t k = 0; k < part.p.size(); k += 3) std::swap(part.p[k + 1], part.p[k + 2]);
        soup.p.insert(soup.p.end(), part.p.begin(), part.p.end());
      }
      const double expected = id == 40035 ? peer[4] : peer[2];
      EXPECT_NEAR(soup.Volume(), expected, (id == 15806 ? 0.06 : 1e-4) * expected);
      EXPECT_EQ(OpenWeldedEdges(soup, SMALLF), 0);
      rows++;
    }
  }
  PGActif = actif;
  PGEdit = edit;
  EXPECT_EQ(rows, 13);
}

// The edit log's lines replayed on the scene as it was give the objects the
// command gave, ghosts included; no thread is left behind.
TEST_F(BooleanCommands, ThreadsReplayGivesTheLiveObjects) {
  auto bytes = [](const CObject3D* o) {
    std::string s = Shape(o);
    if (o && o->child1) s += "ghost" + Shape(o->child1);
    return s;
  };
  auto objects = [&bytes] {
    std::vector<std::string> t;
    for (int i = 0; i < Scene.nbWorld; ++i) t.push_back(bytes(Scene.World[i]));
    return t;
  };
  auto stage = [] {
    CObject3D* a = new CObject3D;
    CObject3D* b = new CObject3D;
    BooleanPair(0, 32, a, b);
    a->Status = b->Status = 1;
    snprintf(a->Name, OBJECT_NAME_SIZE, "A");
    snprintf(b->Name, OBJECT_NAME_SIZE, "B");
    AddWorld(a);
    AddWorld(b);
    Scene.Focus = 0;
    Scene.FocusOld = 1;
  };
  const int threads = SettledThreadCount();
  for (int id : {40034, 40035, 324}) {
    SCOPED_TRACE(id);
    Reset();
    stage();
    Run(id);
    const std::vector<std::string> live = objects(), log = Log();
    ASSERT_EQ(log.size(), 1u);
    Reset();
    stage();
    script_command(log[0].c_str(), &Scene);
    EXPECT_EQ(objects(), live);
    EXPECT_EQ(nb_Undo, 0);
  }
  EXPECT_EQ(SettledThreadCount(), threads);
}

}  // namespace
