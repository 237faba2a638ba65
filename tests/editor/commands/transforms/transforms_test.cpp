// The transform commands: flips about the box side the vertices lean to,
// fixed scalings of one object and of a spread group, alignments, pointing,
// the radial scale, the rotation reset and the free rotation.
#include "commands_fixture.h"
#include "editor/selection/grouptransforms.h"
#include "editor/selection/objectselection.h"  // Required for: RotateFree()  // Required for: RotateFree()
#include "editor/state/queues.h"               // Required for: FLAG_NEWOBJECT
#include "editor/state/view.h"                 // Required for: Oldx, Oldy
#include "modelling/bones/bonetree.h"

namespace {

// A tetrahedron whose coordinates on axis a are q; the other two coordinates
// are (0, 0), (1, 0), (0, 1), (1, 1), so that it has volume.
CObject3D* Tetra(int a, const float q[4]) {
  const float u[4] = {0, 1, 0, 1}, w[4] = {0, 0, 1, 1};
  std::vector<CVector> p;
  for (int i = 0; i < 4; ++i) {
    float c[3];
    c[a] = q[i];
    c[(a + 1) % 3] = u[i];
    c[(a + 2) % 3] = w[i];
    p.push_back(CVector{c[0], c[1], c[2]});
  }
  return Mesh("tetra", p, {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}});
}

float On(const CVector& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

using TransformCommands = CommandTest;

TEST_F(TransformCommands, FlipsMirrorAcrossTheSideTheVerticesLeanTo) {
  struct Case {
    const char* name;
    int id;
    bool shift;
    int axis;
    float q[4], expected[4];
    bool twiceRestores;
  };
  const Case cases[] = {
      // Mean 1 below the box middle 2: the minimum side 0 stays.
      {"Flip /x, vertices near the minimum", 246, false, 0, {0, 0, 0, 4}, {0, 0, 0, -4}, true},
      // Mean 3 above the middle 2: the maximum side 4 stays.
      {"Flip /y, vertices near the maximum", 247, false, 1, {0, 4, 4, 4}, {8, 4, 4, 4}, true},
      // Mean on the middle: the minimum side -1 stays (and a second flip moves on).
      {"Flip /z, a tie takes the minimum", 248, false, 2, {-1, 1, -1, 1}, {-1, -3, -1, -3}, false},
      {"Flip /x with Shift, across local x = 0", 246, true, 0, {1, 1, 1, 5}, {-1, -1, -1, -5}, true},
      {"Flip Basic /x, across local x = 0", 16266, false, 0, {0, 0, 0, 4}, {0, 0, 0, -4}, true},
      {"Flip Basic /y ignores Shift", 16267, true, 1, {2, 2, 2, 6}, {-2, -2, -2, -6}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Tetra(c.axis, c.q);
    o->Coo.Init(7, 8, 9);
    Scene.Focus = AddWorld(o);
    const std::vector<CVector> before = Positions(o);
    const double volume = Volume(*o);
    TabKeys[KEY_LSHIFT] = c.shift ? 1 : 0;
    o->Modified = 0;
    Run(c.id);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(On(o->Vertices[i].Stok, c.axis), c.expected[i]) << "vertex " << i;
      // The other coordinates stay.
      EXPECT_FLOAT_EQ(On(o->Vertices[i].Stok, (c.axis + 1) % 3), On(before[i], (c.axis + 1) % 3));
    }
    // The faces still face outwards (the winding turned with the mirror).
    EXPECT_NEAR(Volume(*o), volume, 1e-5);
    EXPECT_EQ(o->Modified, 1);
    ExpectNear(o->Coo, CVector{7, 8, 9});
    EXPECT_TRUE(Shown("infos").empty());
    if (!c.twiceRestores) continue;
    Run(c.id);
    for (int i = 0; i < 4; ++i) ExpectNear(o->Vertices[i].Stok, before[i]);
    ExpectFace(o->Faces[1], 0, 3, 1);
  }
}

// A world object with a bone tree is mirrored through the origin with its
// bones; Shift mirrors the mesh and leaves the tree.
TEST_F(TransformCommands, FlipsMirrorABoneTreeUnlessShiftIsHeld) {
  struct Case {
    int id;
    bool shift;
    int axis;
  };
  const Case cases[] = {{246, false, 0}, {16267, false, 1}, {248, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    ClearShown();
    const float q[4] = {1, 1, 1, 5};
    CObject3D* o = Tetra(c.axis, q);
    Scene.Focus = AddWorld(o);
    CTree tree;
    CNode* root = new CNode(nullptr, 0);
    root->Pivot.Init(1, 2, 3);
    tree.Root = root;
    Scene.WorldTrees[0] = &tree;
    TabKeys[KEY_LSHIFT] = c.shift ? 1 : 0;
    const double volume = Volume(*o);
    Run(c.id);
    Scene.WorldTrees[0] = nullptr;
    TabKeys[KEY_LSHIFT] = 0;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(On(o->Vertices[i].Stok, c.axis), -q[i]) << "vertex " << i;
    EXPECT_NEAR(Volume(*o), volume, 1e-5);
    const float pivot = c.shift ? On(CVector{1, 2, 3}, c.axis) : -On(CVector{1, 2, 3}, c.axis);
    EXPECT_FLOAT_EQ(On(root->Pivot, c.axis), pivot);
    EXPECT_TRUE(Shown("infos").empty());
    tree.Free();
  }
}

TEST_F(TransformCommands, FlipsRefuseOrEndWithoutAnObject) {
  struct Case {
    const char* name;
    int id;
    int selection, vertexMode, tree;
    bool message;
  };
  const Case cases[] = {
      {"multiple selection", 246, 1, 0, 0, true},
      {"vertex-selection mode", 16268, 0, 1, 0, true},
      {"vertex-selection mode with a bone tree", 247, 0, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    ClearShown();
    CObject3D* o = Box("box", 2);
    Scene.Focus = AddWorld(o);
    const float q[4] = {0, 0, 0, 4};
    AddWorld(Tetra(0, q));
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[0] = 1;
    Scene.VertexTagsMode = c.vertexMode;
    CTree tree;
    if (c.tree) Scene.WorldTrees[0] = &tree;
    const std::vector<CVector> before = Positions(o);
    Run(c.id);
    Scene.WorldTrees[0] = nullptr;
    ASSERT_EQ(Shown("infos").size(), 1u);
    EXPECT_EQ(Shown("infos")[0], kNothingToDo);
    for (int i = 0; i < o->nVertices; ++i) ExpectNear(o->Vertices[i].Stok, before[i]);
  }
  // No current object: a silent end.
  Reset();
  ClearShown();
  Scene.Focus = 3;
  Run(246);
  EXPECT_TRUE(Shown("infos").empty());
}

TEST_F(TransformCommands, FixedScalingsOfOneObject) {
  struct Case {
    int id;
    int option;
    float x;  // the vertex at local x = 1 afterwards
    const char* line;
    bool refused;
  };
  const Case cases[] = {
      {661, 0, 0.5f, "SCALE MUL 0.5", false},
      {40168, 0, 0.75f, "SCALE MUL 0.75", false},
      // The factors without a keyword row log the SCALE line of their factor.
      {16002, 0, 0.33333334f, "SCALE MUL 0.333333343", false},
      {40125, 0, 100.0f, "SCALE MUL 100.0", false},
      {15112, 0, 10.0f, "SCALE MUL 10", false},
      // Left Option: the inner-group scaling is not there yet (and has no
      // line), except for the two scalings that have no such form.
      {661, 1, 1.0f, nullptr, true},
      {40124, 1, 0.01f, "SCALE MUL 0.01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    ClearShown();
    CObject3D* o = Box("box", 2);
    o->Coo.Init(3, 0, 0);
    Scene.Focus = AddWorld(o);
    TabKeys[KEY_LOPTION] = c.option;
    Run(c.id);
    float largest = -1e9f;
    for (int i = 0; i < o->nVertices; ++i) largest = fmaxf(largest, o->Vertices[i].Stok.x);
    EXPECT_FLOAT_EQ(largest, c.x);
    ExpectNear(o->Coo, CVector{3, 0, 0});
    EXPECT_EQ(Log(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    EXPECT_EQ(Shown("infos"), c.refused ? std::vector<std::string>{kNothingToDo} : std::vector<std::string>{});
  }
}

TEST_F(TransformCommands, ScalingASelectionSpreadsItUnlessShiftIsHeld) {
  struct Case {
    const char* name;
    int added, shift;
    CVector positions[3];
  };
  // Mean position (1, 2, 0); Scale /2 halves each offset from it.
  const Case cases[] = {
      {"world objects", 0, 0, {{0.5f, 1, 0}, {2, 1, 0}, {0.5f, 4, 0}}},
      {"added objects", 1, 0, {{0.5f, 1, 0}, {2, 1, 0}, {0.5f, 4, 0}}},
      {"Shift keeps the places", 0, 1, {{0, 0, 0}, {3, 0, 0}, {0, 6, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    const CVector at[4] = {{0, 0, 0}, {3, 0, 0}, {9, 9, 9}, {0, 6, 0}};
    for (int i = 0; i < 4; ++i) {
      CObject3D* o = Box("box", 2);
      o->Coo = at[i];
      if (c.added)
        AddAdded(o);
      else
        AddWorld(o);
    }
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = WorldObjectSelected[1] = WorldObjectSelected[3] = 1;
    Scene.Focus = 2;
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(661);
    CObject3D* const* table = c.added ? Scene.Added : Scene.World;
    const int selected[3] = {0, 1, 3};
    for (int k = 0; k < 3; ++k) {
      CObject3D* o = table[selected[k]];
      ExpectNear(o->Coo, c.positions[k]);
      EXPECT_FLOAT_EQ(o->Vertices[0].Stok.x, -0.5f);
      EXPECT_EQ(o->Modified, 1);
    }
    // The unselected object keeps its size and place.
    ExpectNear(table[2]->Coo, CVector{9, 9, 9});
    EXPECT_FLOAT_EQ(table[2]->Vertices[0].Stok.x, -1.0f);
    // The current index is left at the last object scaled.
    EXPECT_EQ(Scene.Focus, 3);
  }
}

TEST_F(TransformCommands, AlignmentsMoveThePreviousObjectsVertices) {
  struct Case {
    const char* name;
    int id;
    int previous;
    bool emptyCurrent;
    float shift;  // added to the previous object's local x
  };
  // Current: a box of side 2 at x = 1 (world x from 0 to 2). Previous: a box of
  // side 4 at x = 5 (world x from 3 to 7).
  const Case cases[] = {
      {"Axis X: smallest on smallest", 40225, 1, false, -3},
      {"Axis - X: largest on largest", 347, 1, false, -5},
      {"the previous object is the current one", 40225, 0, false, 0},
      // An object without vertices gives no side: nothing moves.
      {"a current object without vertices", 347, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* current = c.emptyCurrent ? new CObject3D : Box("current", 2);
    current->Coo.Init(1, 0, 0);
    CObject3D* previous = Box("previous", 4);
    previous->Coo.Init(5, 0, 0);
    AddWorld(current);
    AddWorld(previous);
    Scene.Focus = 0;
    Scene.FocusOld = c.previous;
    CObject3D* moved = Scene.World[c.previous];
    const std::vector<CVector> before = Positions(moved);
    Run(c.id);
    for (int i = 0; i < moved->nVertices; ++i) {
      EXPECT_FLOAT_EQ(moved->Vertices[i].Stok.x, before[i].x + c.shift);
      EXPECT_FLOAT_EQ(moved->Vertices[i].Stok.y, before[i].y);
    }
    ExpectNear(previous->Coo, CVector{5, 0, 0});
    EXPECT_TRUE(Shown("infos").empty());
  }
  // Multiple selection, and Axis X on a current object with a bone tree, refuse.
  const char limitation[] = "You can not apply this without overpassing face and vertex limitation.";
  Reset();
  AddWorld(Box("a", 2));
  AddWorld(Box("b", 2));
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  CTree tree;
  Scene.WorldTrees[0] = &tree;
  Run(40226);
  Run(349);  // the largest-side alignments take an object with a tree
  Scene.WorldTrees[0] = nullptr;
  TOGGLE_SELECTION = 1;
  Run(348);
  EXPECT_EQ(Shown("infos"), (std::vector<std::string>{limitation, limitation}));
}

TEST_F(TransformCommands, PointToTurnsALocalAxisToThePreviousObject) {
  struct Case {
    int id;
    CVector previous;
    CVector axis, expected;
  };
  const Case cases[] = {
      {15319, {0, 5, 0}, {0, 0, 1}, {0, 1, 0}},  // straight above: local z up
      {15317, {3, 0, 4}, {1, 0, 0}, {0.6f, 0, 0.8f}},
      {15318, {-2, -2, 1}, {0, 1, 0}, {-2.0f / 3, -2.0f / 3, 1.0f / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    CObject3D* o = Box("current", 1);
    o->Coo.Init(1, 1, 1);
    AddWorld(o);
    CObject3D* p = Box("previous", 1);
    p->Coo = o->Coo + c.previous;
    AddWorld(p);
    Scene.Focus = 0;
    Scene.FocusOld = 1;
    const std::vector<CVector> before = Positions(o);
    o->Modified = 0;
    Run(c.id);
    CMatrix R;
    R.Id();
    R.RotationDegre(o->Rot);
    ExpectNear(c.axis * R, c.expected, 1e-4f);
    ExpectNear(o->Coo, CVector{1, 1, 1});
    EXPECT_EQ(Positions(o).size(), before.size());
    ExpectNear(o->Vertices[0].Stok, before[0]);
    EXPECT_EQ(o->Modified, 0);
  }
  // Refusals: the same object twice, and two objects at one place (no
  // direction; the rotation is kept rather than made a non-number).
  for (int previous : {0, 1}) {
    SCOPED_TRACE(previous);
    Reset();
    ClearShown();
    CObject3D* o = Box("current", 1);
    o->Rot.Init(10, 20, 30);
    AddWorld(o);
    AddWorld(Box("previous", 1));
    Scene.Focus = 0;
    Scene.FocusOld = previous;
    Run(15317);
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothingToDo});
    ExpectNear(o->Rot, CVector{10, 20, 30});
  }
}

TEST_F(TransformCommands, RadialScaleMakesAConeOfAFlatDisc) {
  std::vector<CVector> p = {{0, 0, 0}};
  std::vector<std::vector<int>> f;
  for (int k = 0; k < 8; ++k) {
    const float a = 0.7853982f * k;
    p.push_back(CVector{2 * cosf(a), 0, 2 * sinf(a)});
    f.push_back({0, 1 + k, 1 + (k + 1) % 8});
  }
  CObject3D* o = Mesh("disc", p, f);
  Scene.Focus = AddWorld(o);
  o->Modified = 0;
  Run(448);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.y, 0);
  for (int k = 1; k <= 8; ++k) EXPECT_NEAR(o->Vertices[k].Stok.y, 2.0f, 1e-6f) << k;
  EXPECT_EQ(o->Modified, 1);
}

TEST_F(TransformCommands, FixedTurnsOfOneObjectAndOfAGroup) {
  CObject3D* a = Box("a", 2);
  CObject3D* b = Box("b", 2);
  b->Coo.Init(4, 0, 0);
  AddWorld(a);
  AddWorld(b);
  Scene.Focus = 0;
  Run(40195);  // -90 about x
  ExpectNear(a->Rot, CVector{-90, 0, 0});
  ExpectNear(b->Rot, CVector{0, 0, 0});
  // The group turns about the centre (2, 0, 0) of its box.
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  Run(40026);  // 180 about y
  ExpectNear(a->Coo, CVector{4, 0, 0}, 1e-4f);
  ExpectNear(b->Coo, CVector{0, 0, 0}, 1e-4f);
  ExpectNear(b->Rot, CVector{0, 180, 0});
  // The reset in multiple selection.
  Run(293);
  ExpectNear(a->Rot, CVector{0, 0, 0});
  ExpectNear(b->Rot, CVector{0, 0, 0});
  EXPECT_TRUE(Shown("infos").empty());
}

TEST_F(TransformCommands, GroupTurnWithReturnGoesIntoTheVertices) {
  // A long wedge over world x -4 to 2 and a cube over 4 to 6: group centre (1, 0, 0).
  CObject3D* a = Mesh("a", {{-3, -1, 0}, {3, -1, 0}, {3, 1, 0}, {-3, 1, 1}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}});
  CObject3D* b = Box("b", 2);
  a->Coo.Init(-1, 0, 0);
  b->Coo.Init(5, 0, 0);
  AddWorld(a);
  AddWorld(b);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  TabKeys[13] = 1;  // Return
  Run(40022);       // 90 about z
  for (CObject3D* o : {a, b}) ExpectNear(o->Rot, CVector{0, 0, 0});
  // The positions turn a quarter about the centre (either sense)...
  EXPECT_NEAR(a->Coo.x, 1, 1e-4f);
  EXPECT_NEAR(fabsf(a->Coo.y), 2, 1e-4f);
  EXPECT_NEAR(b->Coo.x, 1, 1e-4f);
  EXPECT_NEAR(b->Coo.y, -2 * a->Coo.y, 1e-4f);
  // ... and the vertices take the turn: the wedge now lies along y.
  EXPECT_NEAR(fabsf(a->Vertices[0].Stok.x), 1, 1e-4f);
  EXPECT_NEAR(fabsf(a->Vertices[0].Stok.y), 3, 1e-4f);
  EXPECT_EQ(a->Modified, 1);
}

TEST_F(TransformCommands, RotationReset) {
  // Multiple selection over an empty table: nothing, no message.
  TOGGLE_SELECTION = 1;
  Run(293);
  EXPECT_TRUE(Shown("infos").empty());
  // No current object: the nothing-to-do message.
  TOGGLE_SELECTION = 0;
  Run(293);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothingToDo});
  CObject3D* o = Box("a", 1);
  o->Rot.Init(1, 2, 3);
  Scene.Focus = AddWorld(o);
  o->Modified = 0;
  Run(293);
  ExpectNear(o->Rot, CVector{0, 0, 0});
  EXPECT_EQ(o->Modified, 0);
}

TEST_F(TransformCommands, FreeRotationFollowsTheMouseUntilAButton) {
  CObject3D* o = Box("a", 1);
  Scene.Focus = AddWorld(o);
  xMouse = 100;
  yMouse = 50;
  Run(292);
  EXPECT_EQ(EDITION_ROTATE_FREE, 1);
  EXPECT_EQ(Oldx, 100);
  EXPECT_EQ(Oldy, 50);
  ExpectNear(o->Rot, CVector{0, 0, 0});
  xMouse = 104;
  yMouse = 42;
  RotateFree();
  ExpectNear(o->Rot, CVector{1, -2, 0});
  EXPECT_EQ(Oldx, 104);
  FLAG_NEWOBJECT = 0;
  Bouton[0] = 1;
  RotateFree();
  Bouton[0] = 0;
  EXPECT_EQ(EDITION_ROTATE_FREE, 0);
  EXPECT_EQ(FLAG_NEWOBJECT, 888);
  // A current object that went away ends the mode.
  EDITION_ROTATE_FREE = 1;
  Scene.Focus = 5;
  RotateFree();
  EXPECT_EQ(EDITION_ROTATE_FREE, 0);
}

TEST_F(TransformCommands, EveryIdHasABody) {
  const int ids[] = {40024, 40020, 40022, 40112, 40092, 40093, 40195, 40196, 40197, 40198, 40199, 40200, 16067,
                     40026, 16068, 292,   293,   246,   247,   248,   16266, 16267, 16268, 661,   40038, 16001,
                     15113, 15112, 16000, 40168, 16002, 15114, 40123, 40124, 40125, 448,   347,   348,   349,
                     40225, 40226, 40227, 15317, 15318, 15319};
  for (int id : ids) EXPECT_NE(FindCommand(id), nullptr) << id;
}

}  // namespace
