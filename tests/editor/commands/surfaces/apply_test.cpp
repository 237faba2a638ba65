// The apply and orientation commands: the bakes keep the object in place and
// move its pivot, the group pivots, and the refusals of the orientation and
// fit commands.
#include "editor/core/undo/undokinds.h"  // Required for: UndoKindOf()
#include "scan_patch.h"
#include "surfaces_fixture.h"

namespace {

struct Placed {
  CVector coo, rot;
};

TEST_F(SurfaceCommands, BakesKeepTheObjectInPlace) {
  struct Case {
    const char* name;
    int id;
    bool keyed;
    Placed expected;
    std::vector<std::string> log;
    const char* tooltip;
  };
  // A cube of side 2 at (5, 0, 0) turned 45 degrees about y, or at (3, 4, 5).
  const Case cases[] = {
      {"Apply", 40150, false, {{5, 0, 0}, {0, 0, 0}}, {"APPLY"}, "APPLY"},
      {"Apply on a keyed object folds the rotation only", 40150, true, {{5, 0, 0}, {0, 0, 0}}, {"APPLY"},
       "APPLY"},
      {"Apply Rotation", 16024, false, {{5, 0, 0}, {0, 0, 0}}, {"APPLY ROTATION"}, "APPLY ROTATION"},
      // The largest local y (1) comes to the pivot.
      {"Apply to Ground", 15585, false, {{5, 1, 0}, {0, 45, 0}}, {"GROUND"}, "APPLY TO GROUND"},
      {"Apply to Top", 15586, false, {{5, -1, 0}, {0, 45, 0}}, {"TOP"}, "APPLY TO TOP"},
      {"Apply to Origin", 16484, false, {{0, 0, 0}, {0, 0, 0}}, {}, "APPLY TO ORIGIN"},
  };
  for (const Case& c : cases) {
    for (int added = 0; added < 2; ++added) {
      SCOPED_TRACE(std::string(c.name) + (added ? ", added object" : ""));
      Reset();
      CObject3D* o = Box("cube", 2, 0);
      o->Coo.Init(c.id == 16484 ? 3 : 5, c.id == 16484 ? 4 : 0, c.id == 16484 ? 5 : 0);
      o->Rot.Init(0, 45, 0);
      if (c.keyed) o->nKeys = 1;
      o->Faces[0].tag2 = 1;
      TOGGLE_ADDED = added;
      Scene.Focus = added ? AddAdded(o) : AddWorld(o);
      const std::vector<CVector> world = WorldPositions(o);
      Run(c.id);
      ExpectNear(o->Coo, c.expected.coo);
      ExpectNear(o->Rot, c.expected.rot);
      const std::vector<CVector> now = WorldPositions(o);
      for (size_t i = 0; i < world.size(); ++i) ExpectNear(now[i], world[i]);
      EXPECT_EQ(Log(), c.log);
      EXPECT_EQ(Tooltip(), c.tooltip);
      if (c.id != 16484) EXPECT_EQ(Tagged(o), 0);
      o->nKeys = 0;
    }
  }
}

TEST_F(SurfaceCommands, ApplyTakesTheBoneNodesAlong) {
  CObject3D* o = Box("cube", 2, 0);
  o->Coo.Init(5, 0, 0);
  o->Rot.Init(0, 90, 0);
  Scene.Focus = AddWorld(o);
  CNode* node = new CNode(nullptr, 0);
  node->Pivot.Init(1, 0, 0);
  Scene.WorldNodes[0][0] = node;
  Scene.WorldNodesCount[0] = 1;
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot);
  M.Translation(o->Coo);
  const CVector world = node->Pivot * M;
  Run(40150);
  // The node keeps its place in the world, now relative to the new pivot.
  ExpectNear(node->Pivot + o->Coo, world);
  ExpectNear(o->Rot, CVector{0, 0, 0});
}

TEST_F(SurfaceCommands, BoneTreesStayWhereTheyWere) {
  struct Case {
    const char* name;
    int id;
    bool multiple;
    CVector pivot;  // the bone's pivot afterwards
  };
  // A cube of side 2 at (5, 0, 0) with one bone at (5, 3, 0).
  const Case cases[] = {
      // The pivot rises by 1 (the largest local y): the bone moves down by 1 in its frame.
      {"Apply to Ground", 15585, false, {5, 2, 0}},
      {"Apply to Top", 15586, false, {5, 4, 0}},
      // In multiple selection the tree is not looked at.
      {"Apply to Ground on a selection", 15585, true, {5, 3, 0}},
      // A world object with a tree is left unchanged.
      {"Apply to Origin", 16484, false, {5, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Box("cube", 2, 0);
    o->Coo.Init(5, 0, 0);
    Scene.Focus = AddWorld(o);
    CTree* tree = new CTree;
    tree->Root = new CNode(nullptr, 0);
    tree->Root->Pivot.Init(5, 3, 0);
    Scene.WorldTrees[0] = tree;
    TOGGLE_SELECTION = WorldObjectSelected[0] = c.multiple;
    Run(c.id);
    ExpectNear(tree->Root->Pivot, c.pivot);
    if (c.id == 16484) ExpectNear(o->Coo, CVector{5, 0, 0});
  }
}

TEST_F(SurfaceCommands, GroupPivots) {
  struct Case {
    int id;
    CVector pivot;
    const char* tooltip;
  };
  // Cubes of side 2 at (0, 0, 0) and (4, 2, 0): the joint box runs from
  // (-1, -1, -1) to (5, 3, 1).
  const Case cases[] = {
      {16003, {2, 1, 0}, "CENTER SIMILI"},
      {16004, {2, 1, 0}, "BOUND CENTER SIMILI"},
      {16005, {2, 3, 0}, "GROUND SIMILI"},
      {16006, {2, -1, 0}, "UPPER SIMILI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    AddWorld(Box("a", 2, 0));
    AddWorld(Box("b", 2, 0));
    Scene.World[1]->Coo.Init(4, 2, 0);
    Scene.Focus = 0;
    Run(c.id);
    EXPECT_EQ(Message(), kNothing);
    TOGGLE_SELECTION = WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
    Run(c.id);
    for (int i = 0; i < 2; ++i) ExpectNear(Scene.World[i]->Coo, c.pivot);
    EXPECT_EQ(Tooltip(), c.tooltip);
  }
}

TEST_F(SurfaceCommands, OrientationAndFitRefusals) {
  const char* limitation = "You can not apply this without overpassing face and vertex limitation.";
  struct Case {
    const char* name;
    int id;
    bool multiple, vertexMode, sameObject;
    const char* message;
    const char* tooltip;
  };
  const Case cases[] = {
      {"Back to Orientation Base, multiple selection", 15842, true, false, false, kNothing, ""},
      {"Back to Orientation Base, no current object: the tooltip still", 15842, false, false, true, "",
       "APPLY INVERSE ORIENTATION"},
      {"Inside Orientation Vertical", 16363, false, false, true, "", "INSIDE VERTICAL ORIENTATION"},
      {"Fit to Zuradaz Orientation, one object twice", 16243, false, false, true, limitation, ""},
      {"Fit to Zuradaz Translation, multiple selection", 16292, true, false, false, kNothing, ""},
      {"Fit to Zuradaz Orientation: a copy takes the placement of its original", 16243, false, false, false, "",
       "APPLY ICP ORIENTATION"},
      {"Fit Selected outside vertex mode", 16342, false, false, false, kNothing, ""},
      {"Fit Selected, multiple selection", 16342, true, true, false, kNothing, ""},
      {"Fit Selected, one object twice: silent", 16342, false, true, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Box("a", 2, 0));
    AddWorld(Box("b", 2, 0));
    Scene.Focus = c.sameObject && c.id < 16000 ? 7 : 0;
    Scene.FocusOld = c.sameObject ? Scene.Focus : 1;
    TOGGLE_SELECTION = c.multiple;
    Scene.VertexTagsMode = c.vertexMode;
    Run(c.id);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Tooltip(), c.tooltip);
  }
}

// Two offset copies of a scanned-looking patch: each fit command moves the
// current one (A) onto the previous one (B), the first two on the selected faces
// alone in face mode; no undo record is kept for them.
TEST_F(SurfaceCommands, FitCommandsMoveAOntoB) {
  struct Case {
    const char* name;
    int id;
    bool faceMode, turned;
    const char* tooltip;
  };
  const Case cases[] = {
      {"Orientation", 16243, false, true, "APPLY ICP ORIENTATION"},
      {"Orientation on the selected faces", 16243, true, true, "APPLY ICP ORIENTATION"},
      {"Translation", 16292, false, false, "APPLY ICP TRANSLATION"},
      {"Translation on the selected faces", 16292, true, false, "APPLY ICP TRANSLATION"},
      {"Transformation with Colors", 16295, false, true, "APPLY ICP TRANSLATION COLOR"},
      {"Translation only Frustum", 16296, false, false, "APPLY ICP TRANSLATION FRUSTUM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CMatrix move;
    move.Id();
    if (c.turned) move.RotationDegre(0, 3, 0);
    move.Translation(0.1f, 0.04f, 0.08f);
    CObject3D* a = new CObject3D;
    CObject3D* b = new CObject3D;
    // Steep relief: each of the frustum fit's four taggings finds faces.
    ScanPatch(*a, 14, 0.4f, &move, 5.0f);
    ScanPatch(*b, 14, 0.4f, nullptr, 5.0f);
    for (int f = 0; f < a->nFaces; ++f) a->Faces[f].tag2 = b->Faces[f].tag2 = f % 2;
    b->Coo.Init(2, 1, 0);
    a->Coo = b->Coo;
    AddWorld(b);
    Scene.Focus = AddWorld(a);
    Scene.FocusOld = 0;
    Scene.FacesMode = c.faceMode;
    Run(c.id);
    EXPECT_EQ(Tooltip(), c.tooltip);
    EXPECT_EQ(Message(), "");
    EXPECT_LT(WorstGap(*a, *b), 0.03f);
    EXPECT_EQ(UndoKindOf(c.id), KIND_NONE);
  }
}

TEST_F(SurfaceCommands, AFitThatCannotBeMadeLeavesTheObject) {
  // A's points too far from B's for any squared distance: the fit fails, A stays.
  CMatrix far;
  far.Id();
  far.Translation(3e19f, 0, 0);
  CObject3D* a = new CObject3D;
  CObject3D* b = new CObject3D;
  ScanPatch(*a, 6, 0.5f, &far);
  ScanPatch(*b, 6, 0.5f);
  a->Coo.Init(1, 2, 3);
  AddWorld(b);
  Scene.Focus = AddWorld(a);
  Scene.FocusOld = 0;
  for (int id : {16243, 16292, 16295, 16296}) {
    Run(id);
    EXPECT_EQ(Message(), kNothing) << id;
    ExpectNear(a->Coo, CVector{1, 2, 3});
  }
}

TEST_F(SurfaceCommands, FitSelectedJoinsTheTaggedVertices) {
  AddWorld(Box("a", 2, 0));
  AddWorld(Box("b", 2, 0));
  Scene.World[1]->Coo.Init(2.5f, 0, 0);
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  Scene.VertexTagsMode = 1;
  // The right side of a and the left side of b.
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < Scene.World[k]->nVertices; ++i) {
      CVertex& v = Scene.World[k]->Vertices[i];
      v.tag = v.tag2 = (k == 0 ? v.Stok.x > 0 : v.Stok.x < 0) ? 1 : 0;
    }
  Run(16342);
  EXPECT_EQ(Tooltip(), "FIT SELECTED");
  // The gap of 0.5 closes: a's right side meets b's left side.
  const std::vector<CVector> a = WorldPositions(Scene.World[0]), b = WorldPositions(Scene.World[1]);
  float right = -1e9f, left = 1e9f;
  for (const CVector& p : a) right = fmaxf(right, p.x);
  for (const CVector& p : b) left = fminf(left, p.x);
  EXPECT_NEAR(right, left, 1e-4f);
}

}  // namespace
