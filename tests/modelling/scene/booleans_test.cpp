// The two-object booleans of a scene: the worker table, the placement of the
// results (empty ones removing their operand), the split, the cut by selected
// faces, the ghosts, the keyword forms, and the halves on their two workers.
#include "modelling/scene/booleans.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>  // Required for: std::swap
#include <vector>

#include "boolean_inputs.h"
#include "closed_soup.h"
#include "fixture.h"
#include "mesh/booleans/boolean.h"
#include "mesh/booleans/volumebsp.h"
#include "mesh/booleans/workers.h"  // Required for: SetBooleanWorkers(), BooleanWorkers()
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/ghosts.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"
#include "scene_tables.h"
#include "thread_count.h"

namespace booleans_test {

// The read at start, before any test changes it.
const int kGhostManiaAtStart = GHOST_MANIA;

// The box [lo, hi] placed at its centre, wound outwards, its texture telling
// the pieces of each operand apart.
CObject3D* Box(const char* name, CVector lo, CVector hi, int status, short nT) {
  return PlacedBox(name, lo, hi, status, nT);
}

// A = [0,2]^3 and B, crossing it with no plane in common: each has 5.875 of
// its area inside the other; A's area is 24, B's 32.
const CVector kALo{0, 0, 0}, kAHi{2, 2, 2}, kBLo{1, 0.5f, 0.25f}, kBHi{3, 2.5f, 3.25f};
const double kInside = 5.875, kAreaA = 24, kAreaB = 32;

// Every face of o carries texture nT.
bool AllOf(const CObject3D* o, short nT) {
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].nT != nT) return false;
  return o->nFaces > 0;
}

// The object as bytes: vertex records and face corners and attributes (not
// the cached pointers or the padding), with the object-level values used here.
std::string Bytes(const CObject3D* o) {
  if (!o) return "null";
  std::string s;
  auto put = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  put(&o->nVertices, sizeof(int));
  put(&o->nFaces, sizeof(int));
  put(o->Vertices, sizeof(CVertex) * size_t(o->nVertices));
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const int ints[6] = {f.v0, f.v1, f.v2, f.tag, f.nL, f.tag2};
    const short shorts[2] = {f.nT, f.nT2};
    put(ints, sizeof ints);
    put(shorts, sizeof shorts);
    put(&f.Norm, sizeof f.Norm);
  }
  put(&o->Coo, sizeof o->Coo);
  put(&o->Status, sizeof o->Status);
  put(&o->Layer, sizeof o->Layer);
  put(o->Name, strnlen(o->Name, OBJECT_NAME_SIZE));
  return s;
}

double Area(const CObject3D* o) {
  ClosedSoup s;
  s.Add(const_cast<CObject3D*>(o));
  double a = 0;
  for (size_t i = 0; i < s.p.size(); i += 3) {
    CVector n;
    n.cross(s.p[i + 1] - s.p[i], s.p[i + 2] - s.p[i]);
    a += 0.5 * n.Norme();
  }
  return a;
}

// Positions, placement and face corners: what the booleans must leave alone
// in an object they do not replace.
std::string Shape(const CObject3D* o) {
  if (!o) return "null";
  std::string s;
  auto put = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  put(&o->Coo, sizeof o->Coo);
  for (int i = 0; i < o->nVertices; ++i) put(&o->Vertices[i].Stok, sizeof(CVector));
  for (int i = 0; i < o->nFaces; ++i) {
    const int c[3] = {o->Faces[i].v0, o->Faces[i].v1, o->Faces[i].v2};
    put(c, sizeof c);
  }
  return s + o->Name;
}

// The world table as shapes, slot by slot.
std::vector<std::string> Table() {
  std::vector<std::string> t;
  for (int i = 0; i < Scene.nbWorld; ++i) t.push_back(Shape(Scene.World[i]));
  return t;
}

class SceneBooleans : public ::testing::Test {
 protected:
  void SetUp() override { Rest(); }
  void TearDown() override { Rest(); }
  static void Rest() {
    EmptyScene();
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    Scene.Focus = Scene.FocusOld = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    GHOST_MANIA = 1;
    boolean_full = 0;
    BooleanWorkerStartHook = nullptr;
  }
  // A and B of the crossing boxes in slots 0 and 1, A current.
  static void CrossingBoxes(int statusA = 1, int statusB = 1) {
    AddWorld(Box("A", kALo, kAHi, statusA, 1));
    AddWorld(Box("B", kBLo, kBHi, statusB, 2));
    Scene.Focus = 0;
    Scene.FocusOld = 1;
  }
  // A and a box sharing two of its planes (y = 0 and y = 2), where the cut
  // leaves the seam for the tree, whose full mode then cuts by every plane.
  static void CoplanarBoxes() {
    AddWorld(Box("A", kALo, kAHi, 1, 1));
    AddWorld(Box("B", CVector{1, 0, 0.5f}, CVector{3, 2, 2.5f}, 1, 2));
    Scene.Focus = 0;
    Scene.FocusOld = 1;
  }
  // The table's objects as bytes.
  static std::vector<std::string> Objects() {
    std::vector<std::string> t;
    for (int i = 0; i < Scene.nbWorld; ++i) t.push_back(Bytes(Scene.World[i]));
    return t;
  }
};

TEST_F(SceneBooleans, GhostsAreKeptFromStart) { EXPECT_EQ(kGhostManiaAtStart, 1); }

// The worker table: which operand's pieces each half keeps, inside or
// outside the other, whatever kind each operand was given and whichever way
// its faces are wound: add keeps each outside the other (the union), sub A's
// part outside B and B's part inside A turned over (A less B), the cut A's
// parts inside and outside B. Both results together, each wound as its
// operand was, bound the union (17.375), A less B (5.375) or A (8).
TEST_F(SceneBooleans, WorkerTableOverKindsAndWindings) {
  const double aIn = kInside, aOut = kAreaA - kInside, bIn = kInside, bOut = kAreaB - kInside;
  const struct Row {
    int pair;
    double first, second;  // area of A's pieces, of B's (cut: A's both)
    double volume;
  } rows[] = {
      {BOOLEAN_PAIR_ADD, aOut, bOut, 17.375},
      {BOOLEAN_PAIR_SUB, aOut, bIn, 5.375},
      {BOOLEAN_PAIR_CUT, aIn, aOut, 8},
  };
  for (const Row& r : rows)
    for (int statusA : {0, 1})
      for (int statusB : {0, 1})
        for (int inward = 0; inward < 4; ++inward) {
          SCOPED_TRACE(testing::Message() << "pair " << r.pair << " A " << statusA << " B " << statusB << " inward "
                                          << inward);
          Rest();
          CrossingBoxes(statusA, statusB);
          for (int k = 0; k < 2; ++k)
            if (inward >> k & 1) {
              CObject3D* o = Scene.World[k];
              for (int i = 0; i < o->nFaces; ++i) ReverseCorners(o->Faces[i]);
              o->SetFaces();
              o->CalculateNormals(-1);
            }
          ASSERT_TRUE(BooleanWorkerPair(&Scene, r.pair));
          CObject3D* first = thread_obj1;
          CObject3D* second = thread_obj2;
          ASSERT_TRUE(first && second);
          EXPECT_TRUE(AllOf(first, 1));
          EXPECT_TRUE(AllOf(second, r.pair == BOOLEAN_PAIR_CUT ? 1 : 2));
          EXPECT_NEAR(Area(first), r.first, 1e-4);
          EXPECT_NEAR(Area(second), r.second, 1e-4);
          // Each part wound as its operand: the union of both turned out.
          ClosedSoup soup;
          for (int k = 0; k < 2; ++k) {
            ClosedSoup part;
            part.Add(k ? second : first);
            if ((inward >> (k && r.pair != BOOLEAN_PAIR_CUT ? 1 : 0)) & 1)
              for (size_t i = 0; i < part.p.size(); i += 3) std::swap(part.p[i + 1], part.p[i + 2]);
            soup.p.insert(soup.p.end(), part.p.begin(), part.p.end());
          }
          EXPECT_NEAR(soup.Volume(), r.volume, 1e-4);
          EXPECT_EQ(OpenSoupEdges(soup, SMALLF), 0);
          DeleteObject(first);
          DeleteObject(second);
        }
}

// Empty results remove their operands, the table's last object taking the
// freed slot; with the operands in the last two slots, in both orders, the
// first removal must not leave the second working on a moved object.
TEST_F(SceneBooleans, EmptyResultsRemoveTheirOperandsFromAnySlots) {
  // Inside B with no face meeting it: both results empty. Inside B against
  // its plane x = 0: A keeps nothing outside B, B keeps all of itself.
  const CVector apartLo{0.5f, 0.5f, 0.5f}, apartHi{1, 1, 1}, touchLo{0, 0.5f, 0.5f}, touchHi{1, 1.5f, 1.5f};
  const struct Case {
    const char* name;
    bool touching;
    int a, b;                     // slots of A and B among three
    int count;                    // objects left
    std::vector<std::string> names;  // by slot
    int first, second;            // marks
  } cases[] = {
      {"both empty, A B last", false, 1, 2, 1, {"C"}, 0, 0},
      {"both empty, B A last", false, 2, 1, 1, {"C"}, 0, 0},
      {"both empty, A B first", false, 0, 1, 1, {"C"}, 0, 0},
      {"both empty, B A first", false, 1, 0, 1, {"C"}, 0, 0},
      {"first empty, A B last", true, 1, 2, 2, {"C", "B"}, 0, 1},
      {"first empty, B A last", true, 2, 1, 2, {"C", "B"}, 0, 1},
      {"first empty, A B first", true, 0, 1, 2, {"C", "B"}, 0, 1},
      {"first empty, B first", true, 1, 0, 2, {"B", "C"}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rest();
    CObject3D* slots[3] = {nullptr, nullptr, nullptr};
    slots[c.a] = Box("A", c.touching ? touchLo : apartLo, c.touching ? touchHi : apartHi, 1, 1);
    slots[c.b] = Box("B", kALo, kAHi, 1, 2);
    for (CObject3D*& o : slots)
      if (!o) o = Box("C", CVector{10, 10, 10}, CVector{11, 11, 11}, 1, 3);
    for (CObject3D* o : slots) AddWorld(o);
    Scene.Focus = c.a;
    Scene.FocusOld = c.b;
    BooleanMarks marks;
    ASSERT_TRUE(BooleanAddSub(&Scene, false, &marks));
    EXPECT_EQ(marks.first, c.first);
    EXPECT_EQ(marks.second, c.second);
    ASSERT_EQ(Scene.nbWorld, c.count);
    for (int i = 0; i < 3; ++i) {
      if (i >= c.count) {
        EXPECT_EQ(Scene.World[i], nullptr) << i;
        continue;
      }
      ASSERT_NE(Scene.World[i], nullptr) << i;
      EXPECT_EQ(Scene.World[i]->Name, c.names[size_t(i)]) << i;
    }
    for (int i = 0; i < c.count; ++i) {
      const CObject3D* o = Scene.World[i];
      if (c.names[size_t(i)] == "C") {
        EXPECT_NEAR(Volume(*o), 1, 1e-5);  // untouched
      } else {
        EXPECT_NEAR(Area(o), kAreaA, 1e-4);  // B's result: all of B
        EXPECT_TRUE(AllOf(o, 2));
      }
    }
    EXPECT_LT(Scene.Focus, Scene.nbWorld);
    EXPECT_LT(Scene.FocusOld, Scene.nbWorld);
  }
}

TEST_F(SceneBooleans, SplitKeepsTheInsideInPlaceAndAppendsTheOutside) {
  CrossingBoxes();
  Scene.World[0]->Layer = 7;
  Scene.World[1]->Layer = 3;
  AddWorld(Box("C", CVector{10, 10, 10}, CVector{11, 11, 11}, 1, 3));
  for (int i = 0; i < Scene.World[1]->nFaces; ++i) Scene.World[1]->Faces[i].nL = 5;  // a light map
  const std::string b = Bytes(Scene.World[1]), c = Shape(Scene.World[2]);
  ASSERT_TRUE(BooleanSplit(&Scene));
  ASSERT_EQ(Scene.nbWorld, 4);
  const CObject3D* first = Scene.World[0];
  const CObject3D* second = Scene.World[3];
  EXPECT_NEAR(Area(first), kInside, 1e-4);
  EXPECT_NEAR(Area(second), kAreaA - kInside, 1e-4);
  for (const CObject3D* part : {first, second}) {
    EXPECT_STREQ(part->Name, "A");
    EXPECT_EQ(part->Layer, 7);
    EXPECT_TRUE(AllOf(part, 1));
  }
  EXPECT_EQ(Bytes(Scene.World[1]), b);  // the cutter, its light maps too
  EXPECT_EQ(Shape(Scene.World[2]), c);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(Scene.FocusOld, 1);
}

TEST_F(SceneBooleans, SplitWithoutPiecesRemovesTheFirstObject) {
  // Inside B, no face meeting it: neither part has a piece.
  AddWorld(Box("A", CVector{0.5f, 0.5f, 0.5f}, CVector{1, 1, 1}, 1, 1));
  AddWorld(Box("B", kALo, kAHi, 1, 2));
  AddWorld(Box("C", CVector{10, 10, 10}, CVector{11, 11, 11}, 1, 3));
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  const std::vector<std::string> before = Table();
  ASSERT_TRUE(BooleanSplit(&Scene));
  EXPECT_EQ(Table(), (std::vector<std::string>{before[2], before[1]}));
}

// A full world table has no slot for the second part: nothing is done,
// whatever the pieces would have been.
TEST_F(SceneBooleans, SplitIntoAFullTableIsRefused) {
  CrossingBoxes();
  const std::vector<std::string> before = Table();
  Scene.nbWorld = SCENE_OBJECTS;  // slots 2 on stay empty
  EXPECT_FALSE(BooleanSplitFits(&Scene));
  EXPECT_FALSE(BooleanSplit(&Scene));
  WazaBool(&Scene);
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS);
  Scene.nbWorld = 2;
  EXPECT_EQ(Table(), before);
  Scene.nbWorld = SCENE_OBJECTS - 1;
  EXPECT_TRUE(BooleanSplitFits(&Scene));
  Scene.nbWorld = 2;
}

// The cut by selected faces: the orientation comes from the object cut; a
// cutter whose selection sums to nothing removes the object; a selection that
// takes no face (values other than 1) leaves a plain copy.
TEST_F(SceneBooleans, CutBySelectedFaces) {
  const double aIn = kInside, aOut = kAreaA - kInside;
  const struct Row {
    const char* name;
    int statusA, statusB;
    short selA, selB;  // on every face
    int count;
    double first, second;  // areas in slots 0 and 1
    int marksFirst, marksSecond;
  } rows[] = {
      {"both exterior", 1, 1, 1, 1, 2, aIn, kInside, 1, 1},
      {"A interior", 0, 1, 1, 1, 2, aOut, kInside, 1, 1},
      {"B's selection sums below 1", 1, 1, 1, -1, 1, kInside, 0, 0, 1},
      {"B's selection takes no face", 1, 1, 1, 2, 2, kAreaA, kInside, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rest();
    CrossingBoxes(r.statusA, r.statusB);
    for (int i = 0; i < 12; ++i) Scene.World[0]->Faces[i].tag2 = r.selA, Scene.World[1]->Faces[i].tag2 = r.selB;
    BooleanMarks marks;
    ASSERT_TRUE(BooleanCutSelected(&Scene, &marks));
    EXPECT_EQ(marks.first, r.marksFirst);
    EXPECT_EQ(marks.second, r.marksSecond);
    ASSERT_EQ(Scene.nbWorld, r.count);
    EXPECT_NEAR(Area(Scene.World[0]), r.first, 1e-4);
    if (r.count > 1) {
      EXPECT_NEAR(Area(Scene.World[1]), r.second, 1e-4);
    }
    for (int i = 0; i < Scene.nbWorld; ++i)
      for (int f = 0; f < Scene.World[i]->nFaces; ++f) EXPECT_EQ(Scene.World[i]->Faces[f].tag2, 0);
  }
  // Only one of the two with selected faces: nothing to do.
  Rest();
  CrossingBoxes();
  Scene.World[0]->Faces[3].tag2 = 1;
  const std::vector<std::string> before = Objects();
  EXPECT_FALSE(BooleanSelectedFaces(&Scene));
  EXPECT_FALSE(BooleanCutSelected(&Scene, nullptr));
  EXPECT_EQ(Objects(), before);
}

// With ghosts on, each result of an add keeps the shape its object had before
// its first add, however many adds follow; sub keeps none.
TEST_F(SceneBooleans, AddKeepsTheShapeBeforeTheFirstAddAsGhost) {
  CrossingBoxes();
  AddWorld(Box("C", CVector{-0.6f, -0.7f, -0.8f}, CVector{0.4f, 0.3f, 0.2f}, 1, 3));
  ASSERT_TRUE(BooleanAddSub(&Scene, false, nullptr));
  ASSERT_EQ(Scene.nbWorld, 3);
  ASSERT_TRUE(Scene.World[0]->child1 && Scene.World[1]->child1);
  EXPECT_NEAR(Volume(*Scene.World[0]->child1), 8, 1e-4);
  EXPECT_NEAR(Volume(*Scene.World[1]->child1), 12, 1e-4);
  Scene.FocusOld = 2;
  ASSERT_TRUE(BooleanAddSub(&Scene, false, nullptr));
  ASSERT_EQ(Scene.nbWorld, 3);
  const CObject3D* a = Scene.World[0];
  EXPECT_NEAR(Area(a), kAreaA - kInside - 0.26, 1e-4);  // C took 0.4 x 0.3 x 0.2 of its corner
  ASSERT_NE(a->child1, nullptr);
  EXPECT_NEAR(Volume(*a->child1), 8, 1e-4);
  EXPECT_NEAR(Area(a->child1), kAreaA, 1e-4);
  ASSERT_NE(Scene.World[2]->child1, nullptr);
  EXPECT_NEAR(Volume(*Scene.World[2]->child1), 1, 1e-4);

  for (bool sub : {false, true}) {
    Rest();
    GHOST_MANIA = sub ? 1 : 0;
    CrossingBoxes();
    ASSERT_TRUE(BooleanAddSub(&Scene, sub, nullptr));
    EXPECT_EQ(Scene.World[0]->child1, nullptr);
    EXPECT_EQ(Scene.World[1]->child1, nullptr);
  }
}

// The keyword forms refuse what the commands refuse (but the sphere test),
// the split not minding the added table; nothing changes then.
TEST_F(SceneBooleans, KeywordFormsRefuseBadOperands) {
  const struct Row {
    const char* name;
    int focus, focusOld;
    int selection, added;
    int emptySlot;  // -1: none
    bool badCorner;
    bool splitRuns;
  } rows[] = {
      {"multiple selection", 0, 1, 1, 0, -1, false, false},
      {"added table", 0, 1, 0, 1, -1, false, true},
      {"same object", 1, 1, 0, 0, -1, false, false},
      {"current past the table", 2, 1, 0, 0, -1, false, false},
      {"previous below it", 0, -1, 0, 0, -1, false, false},
      {"current far out", 8192, 1, 0, 0, -1, false, false},
      {"previous far out", 0, -100000, 0, 0, -1, false, false},
      {"empty slot", 0, 1, 0, 0, 1, false, false},
      {"face corner outside the vertices", 0, 1, 0, 0, -1, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    for (int form = 0; form < 3; ++form) {
      Rest();
      CrossingBoxes();
      if (r.emptySlot >= 0) {
        DeleteObject(Scene.World[r.emptySlot]);
        Scene.World[r.emptySlot] = nullptr;
      }
      if (r.badCorner) Scene.World[1]->Faces[5].v2 = 8;
      Scene.Focus = r.focus;
      Scene.FocusOld = r.focusOld;
      TOGGLE_SELECTION = r.selection;
      TOGGLE_ADDED = r.added;
      const std::vector<std::string> before = Table();
      if (form == 0) BooleanAdd(&Scene);
      if (form == 1) BooleanSub(&Scene);
      if (form == 2) WazaBool(&Scene);
      const bool ran = form == 2 && r.splitRuns;
      EXPECT_EQ(Scene.nbWorld, ran ? 3 : 2) << form;
      if (!ran) {
        EXPECT_EQ(Table(), before) << form;
      }
      EXPECT_EQ(Scene.Focus, r.focus);
      EXPECT_EQ(Scene.FocusOld, r.focusOld);
    }
  }
  Rest();
  CrossingBoxes();
  EXPECT_FALSE(BooleanWorkerPair(&Scene, 3));
  EXPECT_FALSE(BooleanWorkerPair(&Scene, -1));
  EXPECT_EQ(BoolSelected(&Scene, 0, 2), nullptr);
  EXPECT_EQ(BoolSelected(&Scene, -1, 1), nullptr);
}

// The full mode sets FullCut on the workers' own trees only: the split's first
// part, on the global tree, is the fast one. The keyword forms run fast
// whatever boolean_full holds.
TEST_F(SceneBooleans, FullModeReachesTheWorkersOwnTrees) {
  std::vector<std::string> fast[3], full[3];  // add, sub, split
  for (int mode = 0; mode < 2; ++mode)
    for (int op = 0; op < 3; ++op) {
      Rest();
      CoplanarBoxes();
      boolean_full = (unsigned char)mode;
      if (op < 2)
        ASSERT_TRUE(BooleanAddSub(&Scene, op == 1, nullptr));
      else
        ASSERT_TRUE(BooleanSplit(&Scene));
      EXPECT_EQ(boolean_full, 0);
      (mode ? full : fast)[op] = Objects();
    }
  ASSERT_EQ(fast[2].size(), 3u);
  ASSERT_EQ(full[2].size(), 3u);
  EXPECT_EQ(full[2][0], fast[2][0]);
  EXPECT_NE(full[2][2], fast[2][2]);
  EXPECT_NEAR(Area(Scene.World[2]), Area(nullptr) + 19, 1e-4);  // the same pieces, cut finer

  void (*const forms[3])(QEL*) = {BooleanAdd, BooleanSub, WazaBool};
  for (int op = 0; op < 3; ++op) {
    Rest();
    CoplanarBoxes();
    boolean_full = 1;
    forms[op](&Scene);
    EXPECT_EQ(Objects(), fast[op]) << op;
  }
}

// Union and difference of the comparison tables' pairs (both operands
// exterior) beside CGAL: add keeps each object's part outside the other, sub
// A's part outside B and B's part inside A; cleaned, and welded together by
// position, both close edge for edge (no T-junction left where the clean-up
// of one part took a seam point out or moved it). The full add is the fast
// one there. At 20,000 faces a side, the two noisy
// spheres only (the clean-up of the others takes seconds here).
TEST_F(SceneBooleans, AddAndSubAgreeWithCgal) {
  int rows = 0;
  for (const char* table : {"booleans/peer_32.txt", "booleans/peer_100.txt"}) {
    const std::vector<unsigned char> bytes = ReadFixture(table);
    ASSERT_FALSE(bytes.empty()) << table;
    const std::string text(bytes.begin(), bytes.end());
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      char name[64];
      int n;
      unsigned checksum;
      double peer[5];
      if (sscanf(line.c_str(), "%63s %d %x %lf %lf %lf %lf %lf", name, &n, &checksum, &peer[0], &peer[1], &peer[2],
                 &peer[3], &peer[4]) != 8)
        continue;
      int which = 0;
      while (which < 4 && strcmp(BooleanPairName(which), name) != 0) which++;
      if (which == 4 || (n > 32 && which != 0)) continue;
      SCOPED_TRACE(testing::Message() << name << " " << n);
      const double tolerance = 1e-4 * std::max(peer[0], peer[1]);
      std::string fastAdd;
      for (int op = 0; op < (n > 32 ? 2 : 3); ++op) {  // add, sub, full add
        Rest();
        CObject3D* a = new CObject3D;
        CObject3D* b = new CObject3D;
        BooleanPair(which, n, a, b);
        const std::vector<CVector> none;
        ASSERT_EQ(BooleanChecksum(a, none) ^ (BooleanChecksum(b, none) * 16777619u), checksum);
        a->Status = b->Status = 1;
        AddWorld(a);
        AddWorld(b);
        Scene.Focus = 0;
        Scene.FocusOld = 1;
        boolean_full = op == 2;
        ASSERT_TRUE(BooleanAddSub(&Scene, op == 1, nullptr));
        ClosedSoup soup;
        for (int i = 0; i < Scene.nbWorld; ++i) soup.Add(Scene.World[i]);
        EXPECT_NEAR(soup.Volume(), peer[op == 1 ? 4 : 2], tolerance) << op;
        EXPECT_EQ(OpenWeldedEdges(soup, SMALLF), 0) << op;
        if (op == 0) fastAdd = Objects()[0] + Objects()[1];
        if (op == 2) {
          EXPECT_EQ(Objects()[0] + Objects()[1], fastAdd);
        }
      }
      rows++;
    }
  }
  EXPECT_EQ(rows, 5);
}

// The pairs on their two workers: exactly two started and both joined; their
// results byte for byte those of the halves run one after the other on the
// calling thread (every start refused), with one worker for each boolean's own
// work and with the default; a refused start leaves its half to the caller.
class SceneBooleanThreads : public SceneBooleans {
 protected:
  static std::vector<int> starts;
  static int refuse;  // bit w - 1: worker w cannot start
  static bool Starting(int worker) {
    starts.push_back(worker);
    return !(refuse >> (worker - 1) & 1);
  }
  void SetUp() override {
    SceneBooleans::SetUp();
    workers = BooleanWorkers();
  }
  void TearDown() override {
    SetBooleanWorkers(workers);
    SceneBooleans::TearDown();
  }
  // Both halves of a pair on noisy spheres of about 4,600 faces each (enough
  // for the booleans' own threads), as bytes.
  static std::string Pair(int pair) {
    CObject3D a, b;
    BooleanPair(0, 48, &a, &b);
    a.Status = b.Status = 1;
    AddWorld(a.Duplicate2());
    AddWorld(b.Duplicate2());
    a.Free();
    b.Free();
    Scene.Focus = 0;
    Scene.FocusOld = 1;
    starts.clear();
    BooleanWorkerStartHook = Starting;
    EXPECT_TRUE(BooleanWorkerPair(&Scene, pair));
    BooleanWorkerStartHook = nullptr;
    const std::string bytes = Bytes(thread_obj1) + "|" + Bytes(thread_obj2);
    DeleteObject(thread_obj1);
    DeleteObject(thread_obj2);
    thread_obj1 = thread_obj2 = nullptr;
    EmptyScene();
    return bytes;
  }
  int workers = 1;
};
std::vector<int> SceneBooleanThreads::starts;
int SceneBooleanThreads::refuse = 0;

TEST_F(SceneBooleanThreads, TwoWorkersStartAndJoin) {
  const int threads = SettledThreadCount();
  for (int pair : {BOOLEAN_PAIR_ADD, BOOLEAN_PAIR_SUB, BOOLEAN_PAIR_CUT}) {
    SCOPED_TRACE(pair);
    refuse = 0;
    Pair(pair);
    EXPECT_EQ(starts, (std::vector<int>{1, 2}));
  }
  EXPECT_EQ(SettledThreadCount(), threads);
}

TEST_F(SceneBooleanThreads, WorkersGiveTheHalvesInSequence) {
  const int threads = SettledThreadCount();
  for (int own : {1, workers})
    for (int pair : {BOOLEAN_PAIR_ADD, BOOLEAN_PAIR_SUB, BOOLEAN_PAIR_CUT}) {
      SCOPED_TRACE(testing::Message() << "pair " << pair << ", boolean workers " << own);
      SetBooleanWorkers(own);
      refuse = 3;
      const std::string sequence = Pair(pair);
      EXPECT_EQ(sequence.find("null"), std::string::npos);
      for (int r : {0, 1, 2}) {
        if (r != 0 && (own == 1 || pair != BOOLEAN_PAIR_ADD)) continue;
        refuse = r;
        EXPECT_EQ(Pair(pair), sequence) << "refused " << r;
      }
    }
  EXPECT_EQ(SettledThreadCount(), threads);
}

// The clean-up on a pool (its first merge beside the steps after a refusal)
// gives the bytes of the clean-up on one thread: parts whose first merge is
// refused (the spheres) and taken (the box's flat sides), outside and inside.
TEST_F(SceneBooleanThreads, CleanUpOnAPoolGivesOneThreadsBytes) {
  for (int which : {0, 2})
    for (int mode : {1, 2}) {
      SCOPED_TRACE(testing::Message() << BooleanPairName(which) << ", mode " << mode);
      CObject3D a, b;
      BooleanPair(which, 80, &a, &b);
      CBSPVolumic bsp;
      bsp.SplitBias = 1.0f;
      CObject3D* part = Boolean(&bsp, &a, &b, mode, -1.0f, -1.0f);
      ASSERT_TRUE(part);
      ASSERT_GE(part->nFaces, 2048);
      SetBooleanWorkers(1);
      CObject3D* copy = part->Duplicate2();
      CObject3D* alone = PostBool(copy);
      DeleteObject(copy);
      SetBooleanWorkers(4);
      CObject3D* pooled;
      {
        CWorkerScope pool(4);
        copy = part->Duplicate2();
        pooled = PostBool(copy);
        DeleteObject(copy);
      }
      ASSERT_TRUE(alone && pooled);
      EXPECT_EQ(Bytes(pooled), Bytes(alone));
      DeleteObject(alone);
      DeleteObject(pooled);
      DeleteObject(part);
      a.Free();
      b.Free();
    }
}

}  // namespace booleans_test
