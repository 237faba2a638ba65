// The baking, replacement, rebuild, alteration, flattening and face creation
// lines on scenes made in the test, the vertex-merge step, the rows that wait
// for later mesh operations, and the replay of a logged flattening.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/core/interface/dialogedits.h"  // Required for: doFlatten()
#include "editor/state/interface.h"            // Required for: SELECTED_TEXTURE
#include "editor/state/extra_drawing.h"  // Required for: SHAPING
#include "editor/textcommands/selectiontransforms.h"
#include "foundation/random.h"
#include "platform/kit/log.h"
#include "scan_patch.h"
#include "scene_tables_text.h"
#include "textcommands_fixture.h"

namespace {

using namespace textcommands_test;

// A closed box of half side h: 8 corners, 12 faces wound alike.
CObject3D* ClosedBox(const char* name, float h) {
  return Mesh(name,
              {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},
              {{0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
               {3, 7, 6}, {3, 6, 2}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}});
}

// A flat square at height y, from -r to r in x and z.
CObject3D* Ground(float y, float r) {
  return Mesh("ground", {{-r, y, -r}, {r, y, -r}, {r, y, r}, {-r, y, r}}, {{0, 2, 1}, {0, 3, 2}});
}

std::vector<CVector> WorldPositions(CObject3D* o) {
  o->Calculate();
  std::vector<CVector> p;
  for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Calc);
  return p;
}

void ExpectNear(const CVector& a, const CVector& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Face (a, b, c) has the corners of f in the same turn (same) or the other.
bool SameTurn(const CFace& f, int a, int b, int c) {
  return (f.v0 == a && f.v1 == b && f.v2 == c) || (f.v0 == b && f.v1 == c && f.v2 == a) ||
         (f.v0 == c && f.v1 == a && f.v2 == b);
}

class RebuildLines : public LinesTest {
 protected:
  void SetUp() override {
    LinesTest::SetUp();
    kit::ClearLog();
    SCALING_FACTOR = 1.0f;
  }
  void TearDown() override {
    SCALING_FACTOR = 1.0f;
    LinesTest::TearDown();
  }
  static void Put(int i, CObject3D* o) {
    Scene.World[i] = o;
    if (Scene.nbWorld <= i) Scene.nbWorld = i + 1;
  }
  static void PutAdded(int i, CObject3D* o) {
    Scene.Added[i] = o;
    if (Scene.nbAdded <= i) Scene.nbAdded = i + 1;
  }
};

TEST_F(RebuildLines, ApplyBakesThePlacementAndNothingMovesOnScreen) {
  const struct {
    const char* line;
    bool keys;
    bool cooToMean;  // else Coo is kept
  } cases[] = {{"APPLY", false, true}, {"APPLY", true, false}, {"APPLY ROTATION", false, false},
               {"APPLY ROTATION", true, false}, {"APPLY XYZ", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.keys ? " with keys" : ""));
    Empty();
    CObject3D* o = ClosedBox("box", 0.5f);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.x += 1;  // mean at (1, 0, 0)
    o->Coo = CVector{5, 0, 0};
    o->Rot = CVector{0, 90, 0};
    if (c.keys) {
      o->nKeys = 1;
      o->Keys[0] = new CShortVertex[o->nVertices]();
    }
    o->Faces[3].tag2 = 1;
    Put(0, o);
    Scene.Focus = 0;
    const std::vector<CVector> before = WorldPositions(o);
    CVector mean{0, 0, 0};
    for (const CVector& p : before) mean = mean + p / 8.0f;

    EXPECT_EQ(Run(c.line), 1);
    ExpectNear(o->Rot, CVector{0, 0, 0});
    ExpectNear(o->Coo, c.cooToMean ? mean : CVector{5, 0, 0});
    const std::vector<CVector> after = WorldPositions(o);
    for (size_t i = 0; i < before.size(); ++i) ExpectNear(after[i], before[i]);
    EXPECT_EQ(o->Faces[3].tag2, 0);  // tags reset
  }
}

// The vertex selection the editor keeps (the first tag) is what FIT SELECTED joins:
// a box and its moved copy, each wholly selected, meet at the same positions.
TEST_F(RebuildLines, FitSelectedJoinsTheSelectedVertices) {
  CObject3D* a = ClosedBox("a", 0.5f);
  CObject3D* b = ClosedBox("b", 0.5f);
  a->Coo = CVector{0.2f, 0.1f, 0};
  for (CObject3D* o : {a, b})
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 1, o->Vertices[i].tag2 = 0;
  b->Vertices[0].tag = 0;  // one corner of b left out: nothing snaps onto it
  Put(0, b);
  Put(1, a);
  Scene.FocusOld = 0;
  Scene.Focus = 1;
  Run("FIT SELECTED");
  const std::vector<CVector> pa = WorldPositions(a), pb = WorldPositions(b);
  for (int i = 0; i < 8; ++i) {
    bool onB = false;
    for (int j = 1; j < 8; ++j) onB = onB || (pa[i] - pb[j]).Norme() < 1e-5f;
    EXPECT_TRUE(onB) << i;
  }
  EXPECT_EQ(a->Vertices[3].tag, 1);  // the selection stays
  EXPECT_EQ(b->Vertices[0].tag, 0);
}

TEST_F(RebuildLines, ApplyInMultipleSelectionBakesOnlyTheFlaggedObjects) {
  MakeScene(3, 0);
  for (int i = 0; i < 3; ++i) Scene.World[i]->Rot = CVector{30, 0, 0};
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  EXPECT_EQ(Run("APPLY"), 1);
  ExpectNear(Scene.World[0]->Rot, CVector{0, 0, 0});
  ExpectNear(Scene.World[1]->Rot, CVector{30, 0, 0});
  ExpectNear(Scene.World[2]->Rot, CVector{0, 0, 0});
}

TEST_F(RebuildLines, ReplaceByABankCopyKeepsPlacementKindAndGroup) {
  const struct {
    const char* line;
    bool added;
    int kind;
    bool turned;  // the copy's faces wound the other way
  } cases[] = {{"REPLACE2", false, 2, true}, {"REPLACE2", false, 1, true}, {"REPLACE2", false, 0, false},
               {"REPLACE2", true, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.added ? " added" : " world") + " kind " + std::to_string(c.kind));
    Empty();
    Bank_Object[1] = ClosedBox("bank", 2);
    CObject3D* o = Cube(1);
    o->Coo = CVector{1, 2, 3};
    o->Rot = CVector{0, 45, 0};
    o->Status = c.kind;
    o->Layer = 2;
    TOGGLE_ADDED = c.added;
    if (c.added)
      PutAdded(0, o);
    else
      Put(0, o);
    Scene.Focus = 0;
    EXPECT_EQ(Run(c.line), 1);
    CObject3D* r = c.added ? Scene.Added[0] : Scene.World[0];
    ASSERT_NE(r, o);
    ASSERT_NE(r, Bank_Object[1]);
    ASSERT_EQ(r->nVertices, 8);
    ASSERT_EQ(r->nFaces, 12);
    ExpectNear(r->Coo, CVector{1, 2, 3});
    ExpectNear(r->Rot, CVector{0, 45, 0});
    EXPECT_EQ(r->Status, c.kind);
    EXPECT_EQ(r->Layer, 2);
    for (int f = 0; f < 12; ++f) {
      const CFace& b = Bank_Object[1]->Faces[f];
      EXPECT_TRUE(c.turned ? SameTurn(r->Faces[f], b.v0, b.v2, b.v1) : SameTurn(r->Faces[f], b.v0, b.v1, b.v2)) << f;
    }
  }
}

TEST_F(RebuildLines, ReplaceFromAnEmptyBankSlotChangesNothing) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  CObject3D* o = Scene.World[0];
  EXPECT_EQ(Run("REPLACE3"), 1);
  EXPECT_EQ(Scene.World[0], o);
}

TEST_F(RebuildLines, AddToSelectedPutsThePreviousObjectIntoTheSelectedOnesSpace) {
  const struct {
    bool added;
    int selectedKind, previousKind;
    bool turned;
  } cases[] = {{false, 0, 1, true}, {false, 1, 0, true}, {false, 1, 2, false}, {true, 0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.added ? "added " : "world ") << c.selectedKind << " " << c.previousKind);
    Empty();
    CObject3D* s = ClosedBox("s", 0.5f);
    s->Rot = CVector{0, 90, 0};
    s->Coo = CVector{0, 1, 0};
    s->Status = c.selectedKind;
    CObject3D* p = ClosedBox("p", 0.25f);
    p->Coo = CVector{3, 0, 0};
    p->Rot = CVector{10, 0, 0};
    p->Status = c.previousKind;
    TOGGLE_ADDED = c.added;
    if (c.added)
      PutAdded(0, s), PutAdded(1, p);
    else
      Put(0, s), Put(1, p);
    Scene.Focus = 0;
    Scene.FocusOld = 1;
    const std::vector<CVector> where = WorldPositions(p);
    EXPECT_EQ(Run("ADDTOSELECTED"), 1);
    ASSERT_EQ(s->nVertices, 16);
    ASSERT_EQ(s->nFaces, 24);
    const std::vector<CVector> now = WorldPositions(s);
    for (int i = 0; i < 8; ++i) ExpectNear(now[8 + i], where[i]);
    for (int f = 0; f < 12; ++f) {
      const CFace& b = p->Faces[f];
      EXPECT_TRUE(c.turned ? SameTurn(s->Faces[12 + f], 8 + b.v0, 8 + b.v2, 8 + b.v1)
                           : SameTurn(s->Faces[12 + f], 8 + b.v0, 8 + b.v1, 8 + b.v2))
          << f;
    }
    EXPECT_EQ(p->nFaces, 12);  // the previous object stays
  }
}

TEST_F(RebuildLines, AddToSelectedNeedsTwoObjects) {
  for (int previous : {0, -1, 5}) {
    Empty();
    Put(0, ClosedBox("a", 1));
    Put(1, ClosedBox("b", 1));
    Scene.Focus = 0;
    Scene.FocusOld = previous;
    EXPECT_EQ(Run("ADDTOSELECTED"), 1);
    EXPECT_EQ(Scene.World[0]->nFaces, 12) << previous;
  }
}

TEST_F(RebuildLines, MergeStep) {
  // One open triangle: nothing lies inside a closed part.
  CObject3D* t = Mesh("t", {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}}, {{0, 1, 2}});
  EXPECT_EQ(MergeSingle(t, 1.0f), -1);
  EXPECT_EQ(t->nVertices, 3);
  EXPECT_EQ(t->nFaces, 1);
  DeleteObject(t);
  // Edges of 2 and more are not below 1: nothing merges, nothing changes.
  CObject3D* big = ClosedBox("big", 1);
  CObject3D* copy = ClosedBox("big", 1);
  EXPECT_EQ(MergeSingle(big, 1.0f), -1);
  ExpectSameMesh(big, copy);
  DeleteObject(big);
  DeleteObject(copy);
  // A small closed box: one face collapses to a point.
  CObject3D* small = ClosedBox("small", 0.25f);
  EXPECT_GE(MergeSingle(small, 1.0f), 0);
  EXPECT_EQ(small->nVertices, 6);
  EXPECT_EQ(small->nFaces, 11);
  DeleteObject(small);
  EXPECT_EQ(MergeSingle(nullptr, 1.0f), -1);
}

TEST_F(RebuildLines, MergeVerticesRepeatsTheStepUntilNothingMerges) {
  Put(0, ClosedBox("big", 1));
  Put(1, ClosedBox("small", 0.25f));
  CObject3D* copy = ClosedBox("big", 1);
  Scene.Focus = 0;
  EXPECT_EQ(Run("MERGEVERTICES"), 1);
  ExpectSameMesh(Scene.World[0], copy);
  DeleteObject(copy);
  Scene.Focus = 1;
  EXPECT_EQ(Run("MERGEVERTICES"), 1);
  EXPECT_LT(Scene.World[1]->nFaces, 11);
  EXPECT_EQ(MergeSingle(Scene.World[1], SCALING_FACTOR), -1);
}

TEST_F(RebuildLines, SetToCalcBakesTheFlaggedObjects) {
  MakeScene(2, 0);
  for (int i = 0; i < 2; ++i) {
    Scene.World[i]->Coo = CVector{1, 2, 3};
    Scene.World[i]->Rot = CVector{0, 90, 0};
  }
  const std::vector<CVector> before = WorldPositions(Scene.World[1]);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  EXPECT_EQ(Run("SET TO CALC"), 1);
  ExpectNear(Scene.World[1]->Coo, CVector{0, 0, 0});
  ExpectNear(Scene.World[1]->Rot, CVector{0, 0, 0});
  for (int i = 0; i < 8; ++i) ExpectNear(Scene.World[1]->Vertices[i].Stok, before[(size_t)i]);
  ExpectNear(Scene.World[0]->Coo, CVector{1, 2, 3});
  // Other second words are no line of this family.
  EXPECT_EQ(Run("SET TO CALCULATE"), 0);
}

// FIT AFFINE fits the current object onto the previous one of the active table
// by iterative closest points; in multiple selection, or without the previous
// object, nothing changes.
TEST_F(RebuildLines, FitAffineFitsTheCurrentObjectOntoThePrevious) {
  struct Case {
    const char* name;
    bool multiple;
    int previous;
    bool moves;
  };
  const Case cases[] = {
      {"fitted", false, 0, true},
      {"multiple selection", true, 0, false},
      {"no previous object", false, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Empty();
    for (int k = 0; k < 2; ++k) {
      CObject3D* o = new CObject3D;
      CMatrix shift;
      shift.Id();
      shift.Translation(k ? 0.1f : 0.0f, 0, k ? 0.05f : 0.0f);
      ScanPatch(*o, 12, 0.4f, &shift);
      Scene.World[Scene.nbWorld++] = o;
    }
    Scene.World[0]->Coo.Init(1, 0, 2);
    Scene.Focus = 1;
    Scene.FocusOld = c.previous;
    TOGGLE_SELECTION = c.multiple;
    const std::string tables = SceneTablesText(Scene);
    EXPECT_EQ(Run("FIT AFFINE"), 1);
    TOGGLE_SELECTION = 0;
    if (!c.moves) {
      EXPECT_EQ(SceneTablesText(Scene), tables);
      continue;
    }
    const std::vector<CVector> a = WorldPositions(Scene.World[1]), b = WorldPositions(Scene.World[0]);
    for (size_t i = 0; i < a.size(); i += 17) ExpectNear(a[i], b[i], 0.02f);
  }
}

// The rows whose operations are in the modelling libraries run them: each
// changes the selected object (or the scene) as the operation called on a
// copy of the same scene does.
TEST_F(RebuildLines, BoundRowsRunTheirOperations) {
  const struct {
    const char* line;
    bool changes;  // false: the object already is what the operation makes
  } cases[] = {
      {"OEF 2", true},         {"GROUND", true},         {"TOP", true},          {"CLOSE MERGE", false},
      {"SET TO CALC", false},  {"REDUCE", true},         {"REDUCE XYZ", true},   {"REDUCE 30", true},
      {"REDUCE MORE", true},   {"REDUCE AGGRESSIVE", true}, {"REDUCE EDGES", true}, {"REDUCE EDGES MORE", true},
      {"COMPLETE X", true},    {"ORIENTATION PLANE", true}, {"BORDER FIT", false}, {"BORDER SMOOTH", false},
      {"ALTER Y OBJECT", true}, {"ALTER SCALE MUL", true}, {"NURBS", true},       {"NURBSLOW", true},
      {"OPTIMIZE", true},      {"TESSELATECOOMAP", true}, {"CENTERED", true},    {"RANDOMIZE", true},
      {"RANDOMIZE05", true},   {"ORIENTATION VERTICAL", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    CObject3D* o = new CObject3D;
    o->Escalier(8, 4, 4, 2, 8, -1, 0);
    o->Coo = CVector{1, 2, 3};
    Put(0, o);
    Scene.Focus = 0;
    const std::string before = SceneTablesText(Scene);
    kit::ClearLog();
    POK_INFO_Text[0] = 0;
    Run(c.line);
    const char* shown = kit::LastLogLine("command");
    EXPECT_EQ(shown, nullptr) << shown;
    EXPECT_STREQ(POK_INFO_Text, "");
    if (c.changes) EXPECT_NE(SceneTablesText(Scene), before);
    // Replayed on the same scene, the same result: the draws are rewound.
    const std::string after = SceneTablesText(Scene);
    Empty();
    o = new CObject3D;
    o->Escalier(8, 4, 4, 2, 8, -1, 0);
    o->Coo = CVector{1, 2, 3};
    Put(0, o);
    Scene.Focus = 0;
    pos_RAND = 77;
    Run(c.line);
    EXPECT_EQ(SceneTablesText(Scene), after);
  }
}

// WARP bends the current world object along the shaping path by the axis its
// first character names; another axis does nothing. The line goes on.
TEST_F(RebuildLines, WarpBendsTheCurrentObjectAlongThePath) {
  const struct {
    const char* line;
    bool bends;
  } cases[] = {{"WARP X", true}, {"WARP Y", true}, {"WARP ZX", true}, {"WARP W", false}, {"WARP", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    MakeScene(2, 0);
    Scene.Focus = 1;
    SHAPING.Free();
    SHAPING.Add(CVector{0, 0, 0});
    SHAPING.Add(CVector{3, 1, -2});
    SHAPING.Add(CVector{6, 0, 0});
    CObject3D* o = Scene.World[1];
    std::vector<CVector> before;
    for (int v = 0; v < o->nVertices; ++v) before.push_back(o->Vertices[v].Stok);
    const CVector other = Scene.World[0]->Vertices[0].Stok;
    kit::ClearLog();
    EXPECT_EQ(Run(c.line), 0);
    EXPECT_EQ(kit::LastLogLine("command"), nullptr) << "no line waits for its operation";
    bool moved = false;
    for (int v = 0; v < o->nVertices; ++v) moved = moved || (o->Vertices[v].Stok - before[(size_t)v]).Norme() > 1e-3f;
    EXPECT_EQ(moved, c.bends);
    EXPECT_EQ((Scene.World[0]->Vertices[0].Stok - other).Norme(), 0.0f) << "only the current object";
  }
  SHAPING.Free();
}

TEST_F(RebuildLines, DegenRemovesObjectsLeftWithoutFaces) {
  CObject3D* repeated = Mesh("repeated", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 2, 2}});
  CObject3D* line = Mesh("line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}, {0, 0, 1}});
  Put(0, repeated);
  Put(1, ClosedBox("a", 1));
  Put(2, line);
  CObject3D* b = ClosedBox("b", 1);
  b->Coo = CVector{5, 0, 0};
  b->Layer = 3;
  Put(3, b);
  TOGGLE_ADDED = 1;  // the world table whatever the mode
  EXPECT_EQ(Run("DEGEN"), 1);
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_STREQ(Scene.World[0]->Name, "b");
  EXPECT_STREQ(Scene.World[1]->Name, "a");
  ExpectNear(Scene.World[0]->Coo, CVector{5, 0, 0});
  EXPECT_EQ(Scene.World[0]->Layer, 3);
  EXPECT_EQ(Scene.World[2], nullptr);
  EXPECT_EQ(Scene.World[3], nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(Scene.World[i]->nFaces, 0);
    for (int f = 0; f < Scene.World[i]->nFaces; ++f) EXPECT_EQ(Scene.World[i]->Faces[f].tag, 0);
  }
}

// A closed box with further corners (numbered from 8) and faces.
CObject3D* BoxWith(const std::vector<CVector>& points, const std::vector<std::vector<int>>& faces) {
  CObject3D* box = ClosedBox("box", 1);
  CObject3D* o = new CObject3D;
  snprintf(o->Name, OBJECT_NAME_SIZE, "grown");
  o->Init(8 + (int)points.size(), 12 + (int)faces.size());
  for (int i = 0; i < 8; ++i) o->Vertices[i].Stok = box->Vertices[i].Stok;
  for (size_t i = 0; i < points.size(); ++i) o->Vertices[8 + i].Stok = points[i];
  for (int f = 0; f < 12; ++f) o->Faces[f] = box->Faces[f];
  for (size_t f = 0; f < faces.size(); ++f) o->Faces[12 + f].Init(faces[f][0], faces[f][1], faces[f][2]);
  o->SetFaces();
  o->CalculateNormals(-1);
  DeleteObject(box);
  return o;
}

TEST_F(RebuildLines, DegenDropsDegenerateFaces) {
  const struct {
    const char* name;
    std::vector<CVector> points;
    std::vector<std::vector<int>> faces;
  } cases[] = {
      {"repeated corner", {}, {{3, 3, 7}}},
      {"corners on one line", {{10, 0, 0}, {11, 0, 0}, {12, 0, 0}}, {{8, 9, 10}}},
      // Two faces folded onto each other: each is turned against the other.
      {"folded pair", {{11, 0, 0}, {10, 0, 0}, {10, 0, 1}, {11, 0.2f, 0}}, {{8, 9, 10}, {10, 9, 11}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Empty();
    Put(0, ClosedBox("plain", 1));
    Put(1, BoxWith(c.points, c.faces));
    EXPECT_EQ(Run("DEGEN"), 1);
    ASSERT_EQ(Scene.nbWorld, 2);
    EXPECT_GT(Scene.World[0]->nFaces, 0);
    EXPECT_EQ(Scene.World[1]->nFaces, Scene.World[0]->nFaces);
    CVector lo, hi;
    Box(Scene.World[1], lo, hi);
    ExpectNear(lo, CVector{-1, -1, -1});
    ExpectNear(hi, CVector{1, 1, 1});
  }
}

// Two triangles side by side whose shared corners are separate vertices, their
// mapping apart by d: they become one vertex when d is below the line's mapping
// tolerance (100, 0.001, 0.0001). The second face is selected: its corners may
// merge away.
TEST_F(RebuildLines, WeldTolerances) {
  const struct {
    const char* line;
    float d;
    int vertices;
  } cases[] = {{"LINEARMESH", 0.5f, 4},      {"LINEARAPPROX", 0.5f, 6},    {"LINEAR", 0.5f, 6},
               {"LINEARAPPROX", 0.0005f, 4}, {"LINEAR", 0.0005f, 6},       {"LINEAR", 0.00005f, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.line << " " << c.d);
    Empty();
    CObject3D* o = Mesh("pair", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                        {{0, 2, 1}, {3, 5, 4}});
    o->Vertices[3].Map.x = o->Vertices[5].Map.x = c.d;
    o->Coo = CVector{1, 2, 3};
    o->Faces[1].tag2 = 1;
    Put(0, o);
    Scene.Focus = 0;
    EXPECT_EQ(Run(c.line), 1);
    CObject3D* r = Scene.World[0];
    EXPECT_EQ(r->nVertices, c.vertices);
    EXPECT_EQ(r->nFaces, 2);
    EXPECT_STREQ(r->Name, "pair");
    ExpectNear(r->Coo, CVector{1, 2, 3});
    EXPECT_EQ(r->Faces[0].tag2 + r->Faces[1].tag2, 0);
  }
}

TEST_F(RebuildLines, WeldsInMultipleSelectionReplaceOnlyTheFlaggedObjects) {
  MakeScene(3, 0);
  CObject3D* kept = Scene.World[1];
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  CObject3D* first = Scene.World[0];
  EXPECT_EQ(Run("LINEARAPPROX"), 1);
  EXPECT_NE(Scene.World[0], first);
  EXPECT_EQ(Scene.World[1], kept);
  ExpectNear(Scene.World[2]->Coo, CVector{2, 0, 0});
}

TEST_F(RebuildLines, RemeshKeepsNameAndPlacementAndClearsTheFaceTags) {
  for (int multiple = 0; multiple < 2; ++multiple) {
    SCOPED_TRACE(multiple ? "multiple selection" : "single");
    Empty();
    Put(0, ClosedBox("other", 1));
    CObject3D* o = ClosedBox("remeshed", 1);
    o->Coo = CVector{1, 2, 3};
    for (int f = 0; f < 12; ++f) o->Faces[f].tag2 = o->Faces[f].tag = 1;
    Put(1, o);
    CObject3D* other = Scene.World[0];
    Scene.Focus = 1;
    TOGGLE_SELECTION = multiple;
    WorldObjectSelected[0] = 1;  // only the current object is remeshed
    EXPECT_EQ(Run("REMESH"), 1);
    CObject3D* r = Scene.World[1];
    ASSERT_NE(r, o);
    EXPECT_EQ(Scene.World[0], other);
    EXPECT_STREQ(r->Name, "remeshed");
    ExpectNear(r->Coo, CVector{1, 2, 3});
    EXPECT_GT(r->nFaces, 0);
    for (int f = 0; f < r->nFaces; ++f) EXPECT_EQ(r->Faces[f].tag + r->Faces[f].tag2, 0) << f;
  }
}

TEST_F(RebuildLines, ExtrusionReplacesTheSelectedObjectAndKeepsTheCapTagged) {
  Put(0, ClosedBox("extruded", 1));
  CObject3D* o = Scene.World[0];
  o->Coo = CVector{1, 2, 3};
  Scene.Focus = 0;
  TOGGLE_SELECTION = 0;
  EXPECT_EQ(Run("EXTRUSION"), 1);
  EXPECT_EQ(Scene.World[0], o) << "no selected face: nothing changes";
  o->Faces[2].tag2 = o->Faces[3].tag2 = 1;  // one side, two faces
  EXPECT_EQ(Run("EXTRUSION"), 1);
  CObject3D* r = Scene.World[0];
  ASSERT_NE(r, o);
  EXPECT_STREQ(r->Name, "extruded");
  ExpectNear(r->Coo, CVector{1, 2, 3});
  EXPECT_EQ(r->nFaces, 12 + 2 * 4);
  EXPECT_EQ(r->nVertices, 8 + 4 + 4 * 4);
  int tagged = 0;
  for (int i = 0; i < r->nVertices; ++i) tagged += r->Vertices[i].tag != 0;
  EXPECT_EQ(tagged, 4 + 2 * 4) << "the cap and the sides' cap edge";
}

TEST_F(RebuildLines, SmoothNormalsOnTheTargets) {
  for (int multiple = 0; multiple < 2; ++multiple) {
    SCOPED_TRACE(multiple ? "multiple selection" : "single");
    Empty();
    for (int i = 0; i < 3; ++i) {
      Put(i, ClosedBox("box", 1));
      for (int k = 0; k < 8; ++k) Scene.World[i]->Vertices[k].Norm = CVector{0, 0, 0};
    }
    Scene.Focus = 1;
    TOGGLE_SELECTION = multiple;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    EXPECT_EQ(Run("SMOOTHNORMALS"), 1);
    for (int i = 0; i < 3; ++i) {
      const bool target = multiple ? i != 1 : i == 1;
      EXPECT_NEAR(Scene.World[i]->Vertices[0].Norm.Norme(), target ? 1 : 0, 1e-4) << i;
    }
  }
}

TEST_F(RebuildLines, CreateFace) {
  CObject3D* a = ClosedBox("a", 1);
  for (int f = 0; f < 12; ++f) a->Faces[f].nT = 3;
  a->Faces[11].nT = 7;
  a->Coo = CVector{2, 0, 0};
  a->Rot = CVector{0, 30, 0};
  a->Status = 2;
  CObject3D* b = ClosedBox("b", 0.5f);
  b->Coo = CVector{-4, 1, 0};
  b->Rot = CVector{45, 0, 0};
  Put(0, a);
  Put(1, b);
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  TOGGLE_ADDED = 1;  // the world table whatever the mode
  SELECTED_TEXTURE = -1;
  EXPECT_EQ(Run("CREATEFACE 0 1 2"), 1);
  CObject3D* n = Scene.World[0];
  ASSERT_EQ(n, a);  // edited in place: every other field kept
  EXPECT_EQ(n->nVertices, 8);
  ASSERT_EQ(n->nFaces, 13);
  EXPECT_TRUE(SameTurn(n->Faces[12], 2, 1, 0));  // turned over: the attribute is not 0
  EXPECT_EQ(n->Faces[12].nT, 7);
  EXPECT_EQ(n->Status, 2);
  ExpectNear(n->Coo, CVector{2, 0, 0});
  EXPECT_STREQ(n->Name, "a");

  EXPECT_EQ(Run("CREATEFACE 0 1 -1"), 1);
  CObject3D* m = Scene.World[0];
  ASSERT_EQ(m->nVertices, 9);
  ASSERT_EQ(m->nFaces, 14);
  EXPECT_TRUE(SameTurn(m->Faces[13], 8, 1, 0));
  const std::vector<CVector> from = WorldPositions(b);
  ExpectNear(WorldPositions(m)[8], from[0]);
  EXPECT_EQ(Scene.World[1], b);
}

TEST_F(RebuildLines, CreateFaceRefusals) {
  const struct {
    const char* line;
    int focus, previous;
  } cases[] = {
      {"CREATEFACE 0 1 2", -1, 1},     // no selected world object, even with a previous one
      {"CREATEFACE 0 1 -1", 0, -1},    // a corner of the previous object without one
      {"CREATEFACE 0 1 8", 0, 1},      // past the selected object's vertices
      {"CREATEFACE 0 1 -9", 0, 1},     // past the previous object's vertices
      {"CREATEFACE 0 1", 0, 1},        // a corner missing
      {"CREATEFACE 0 1 x", 0, 1},      // not a number
      {"CREATEFACE 0 1 -2147483648", 0, 1},
      {"CREATEFACE 0 1 2147483647", 0, 1},
      {"CREATEFACE 0 1 2", 2, 1},      // past the world table
  };
  Put(0, ClosedBox("a", 1));
  Put(1, ClosedBox("b", 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Scene.Focus = c.focus;
    Scene.FocusOld = c.previous;
    const std::string tables = SceneTablesText(Scene);
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(SceneTablesText(Scene), tables);
  }
}

TEST_F(RebuildLines, CreateFaceOnAnObjectWithoutFacesUsesSlotZero) {
  CObject3D* a = Mesh("a", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});
  Put(0, a);
  Scene.Focus = 0;
  EXPECT_EQ(Run("CREATEFACE 0 2 1"), 1);
  ASSERT_EQ(Scene.World[0]->nFaces, 1);
  EXPECT_EQ(Scene.World[0]->Faces[0].nT, 0);
  EXPECT_TRUE(SameTurn(Scene.World[0]->Faces[0], 0, 2, 1));
}

TEST_F(RebuildLines, AlterScaleFixesTheAxisByTheFirstObject) {
  // First flagged object 1 x 3 x 2: x (dx <= dy and dz not below both).
  CObject3D* first = new CObject3D;
  first->Cube2i(1, 3, 2);
  CObject3D* second = new CObject3D;
  second->Cube2i(4, 2, 3);
  Put(0, Cube(1));
  Put(1, first);
  Put(2, second);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = WorldObjectSelected[2] = 1;
  EXPECT_EQ(Run("ALTER SCALE MUL"), 1);
  const struct {
    int object;
    float x, y, z;
  } sizes[] = {{0, 1, 1, 1}, {1, 1 * 1.005f, 3, 2}, {2, 4 * 1.01f, 2, 3}};
  for (const auto& s : sizes) {
    CVector lo, hi;
    Box(Scene.World[s.object], lo, hi);
    EXPECT_NEAR(hi.x - lo.x, s.x, 1e-5) << s.object;
    EXPECT_NEAR(hi.y - lo.y, s.y, 1e-5) << s.object;
    EXPECT_NEAR(hi.z - lo.z, s.z, 1e-5) << s.object;
  }
}

TEST_F(RebuildLines, AlterMovesByStepsOfTheRandomTable) {
  const struct {
    const char* line;
    int axis;
    float q;
  } cases[] = {{"ALTER X 2", 0, 2}, {"ALTER Y DIV", 1, 0.01f}, {"ALTER Z OBJECT", 2, 0.025f},
               {"ALTER Z MUL", 2, 0.05f}, {"ALTER X half", 0, 1},
               {"ALTER XYZ 1", 0, 1}};  // equal sides: the automatic axis is x
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    for (int i = 0; i < 3; ++i) Put(i, Cube(2));
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    pos_RAND = 100;  // the line rewinds the table: a replay draws what the edit drew
    const int r0 = FILE_RAND[0], r2 = FILE_RAND[1];
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(pos_RAND, 2);  // one draw per flagged object
    const float m = 2;
    const float step[3] = {(float)((r0 % 20) - 10) * m * c.q, 0, (float)((r2 % 20) - 10) * m * c.q};
    for (int i = 0; i < 3; ++i) {
      const CVector& p = Scene.World[i]->Coo;
      EXPECT_NEAR(c.axis == 0 ? p.x : c.axis == 1 ? p.y : p.z, step[i], 1e-5) << i;
      EXPECT_EQ((c.axis == 0 ? 0 : p.x) + (c.axis == 1 ? 0 : p.y) + (c.axis == 2 ? 0 : p.z), 0) << i;
    }
  }
}

TEST_F(RebuildLines, FlattenDropsTheVerticesOntoTheGround) {
  const struct {
    const char* line;
    float ground;  // height of the ground square under the unit box (y -0.5 .. 0.5)
    float radius;  // half side of the square
    float top, bottom;
  } cases[] = {
      {"FLATTEN 5", -1, 5, -1, -1},           // all above: onto the ground
      {"FLATTEN 5", 0, 5, 0, -0.005f},        // the lower ones end just under it
      {"FLATTEN", 0, 5, 0, 0},                // no depth
      {"FLATTEN 5", 0, 0.2f, 0.5f, -0.5f},    // over no face: the vertices stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.line << " ground " << c.ground << " radius " << c.radius);
    for (int added = 0; added < 2; ++added) {
      Empty();
      CObject3D* t = ClosedBox("t", 0.5f);
      t->Coo = CVector{0.1f, 0, 0.2f};
      t->Rot = CVector{0, 20, 0};
      Put(0, Ground(c.ground, c.radius));
      Put(1, t);
      if (added) {
        TOGGLE_ADDED = 1;  // still the world objects
        PutAdded(0, Cube(1));
      }
      Scene.Focus = 1;
      Scene.FocusOld = 0;
      EXPECT_EQ(Run(c.line), 1);
      const std::vector<CVector> after = WorldPositions(t);
      for (int i = 0; i < 8; ++i) EXPECT_NEAR(after[(size_t)i].y, i == 2 || i == 3 || i == 6 || i == 7 ? c.top : c.bottom, 1e-4) << i;
    }
  }
}

TEST_F(RebuildLines, FlattenNeedsTwoWorldObjects) {
  Put(0, Ground(0, 5));
  Put(1, ClosedBox("t", 0.5f));
  for (int previous : {-1, 2, 100000}) {
    Scene.Focus = 1;
    Scene.FocusOld = previous;
    const std::string tables = SceneTablesText(Scene);
    EXPECT_EQ(Run("FLATTEN 5"), 1);
    EXPECT_EQ(SceneTablesText(Scene), tables) << previous;
  }
}

// The flattening of the dialog, logged and replayed into the emptied scene.
class RebuildRoundTrip : public CommandFixture {
 protected:
  // The replayed ADD lines leave the weld's vertex marks (1) where the menu's
  // creation leaves 0; the marks are no part of what a flattening makes.
  static std::string Tables() {
    for (int i = 0; i < Scene.nbWorld; ++i)
      for (int k = 0; k < Scene.World[i]->nVertices; ++k) Scene.World[i]->Vertices[k].tag = 0;
    return SceneTablesText(Scene);
  }
};

TEST_F(RebuildRoundTrip, FlattenReplays) {
  const ParamGen saved = PGActif;
  PGActif = ParamGen{8, 4, 4, 3, 8, 0, 0, 0, 2};
  Run(40069);  // ADD CUBE 4 4 3
  PGActif = ParamGen{8, 1, 1, 1, 8, 0, 0, 0, 2};
  Run(40069);  // ADD CUBE 1 1 1, at the first one's place
  PGActif = saved;
  ASSERT_EQ(Scene.nbWorld, 2);
  ASSERT_EQ(Scene.Focus, 1);
  ASSERT_EQ(Scene.FocusOld, 0);
  doFlatten(0);
  EXPECT_EQ(LastLog().rfind("FLATTEN", 0), 0u) << LastLog();
  const std::string made = Tables();
  // The small cube lies on the bottom of the big one.
  float bottom = 1e9f;
  for (const CVector& p : WorldPositions(Scene.World[0])) bottom = fminf(bottom, p.y);
  EXPECT_LT(bottom, -1);
  for (const CVector& p : WorldPositions(Scene.World[1])) EXPECT_NEAR(p.y, bottom, 1e-4);
  Run(40213);
  EXPECT_EQ(Tables(), made);
}

}  // namespace
