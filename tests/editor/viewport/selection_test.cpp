// The selection subsystem's real operations: deleting objects, lights and
// vegetals with the tables kept dense; moves, turns and growths by known
// amounts in each mode; the vertex moves; the tool-window stack; the edit-mode
// camera drag and texture drop; the texture refresh mark.
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "editor/selection/deletion.h"
#include "editor/selection/edition.h"
#include "editor/selection/textures.h"
#include "editor/selection/toolwindows.h"
#include "editor/selection/transform.h"
#include "editor/selection/vertexmoves.h"
#include "editor/state/extra_undo.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "modelling/bones/bonetree.h"
#include "view_fixture.h"
#include "world/vegetal.h"

namespace {

const int kLeftShift = 329, kReturn = 13, kSpace = 32;

void ExpectNear(const CVector& got, const CVector& want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

CVertexBuffer* SomeBuffer() {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->Init(3, 3);
  return vb;
}

struct Message {
  int target, message, id, value;
};
std::vector<Message> messages;
void Record(int target, int message, int id, int value) { messages.push_back({target, message, id, value}); }

class Selection : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    messages.clear();
    SendMessageHook = Record;
  }
};

// ---------------------------------------------------------------------------
// Deletion.

TEST_F(Selection, DeletingAWorldObjectMovesTheLastIntoItsSlot) {
  CObject3D* a = PlacedBox({0, 0, 0}, 1);
  CObject3D* b = PlacedBox({5, 0, 0}, 1);
  CObject3D* c = PlacedBox({10, 0, 0}, 1);
  AddWorld(a), AddWorld(b), AddWorld(c);
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  Scene.WorldTrees[2] = tree;
  CNode* node = new CNode(nullptr, 0);
  Scene.WorldNodes[2][0] = node;
  Scene.WorldNodesCount[2] = 1;
  CVertexBuffer* vb = SomeBuffer();
  Scene.WorldVB[2] = vb;
  Scene.WorldAttribute[2] = 9;
  c->Modified = 0;
  Scene.Focus = 0;
  Scene.FocusOld = 2;
  DeleteWorldSelected();
  EXPECT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.World[0], c);
  EXPECT_EQ(Scene.World[1], b);
  EXPECT_EQ(Scene.World[2], nullptr);
  EXPECT_EQ(c->Modified, 1);
  EXPECT_EQ(Scene.WorldTrees[0], tree);
  EXPECT_EQ(Scene.WorldTrees[2], nullptr);
  EXPECT_EQ(Scene.WorldNodes[0][0], node);
  EXPECT_EQ(Scene.WorldNodesCount[0], 1);
  EXPECT_EQ(Scene.WorldNodes[2][0], nullptr);
  EXPECT_EQ(Scene.WorldNodesCount[2], 0);
  EXPECT_EQ(Scene.WorldVB[0], vb);
  EXPECT_EQ(Scene.WorldVB[2], nullptr);
  EXPECT_EQ(Scene.WorldAttribute[0], 9);
  EXPECT_EQ(Scene.Focus, 0);  // the deleted object's own place was the nearest
  EXPECT_EQ(Scene.FocusOld, 1);
}

TEST_F(Selection, WorldDeletionChoosesTheNextCurrentObject) {
  const struct {
    const char* name;
    int objects, added, focus, toggleAdded;
    int wantCount, wantFocus;
  } rows[] = {
      {"the only object leaves -1", 1, 0, 0, 0, 0, -1},
      {"the last object: its index is clamped", 3, 0, 2, 0, 2, 1},
      {"added mode: the nearest added object", 3, 3, 1, 1, 2, 0},
      {"added mode without added objects", 2, 0, 0, 1, 1, -1},
      {"an index past the table does nothing", 2, 0, 2, 0, 2, 2},
      {"a negative index does nothing", 2, 0, -1, 0, 2, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    for (int i = 0; i < r.objects; ++i) AddWorld(PlacedBox({5.0f * i, 0, 0}, 1));
    // Added objects at 4, 9 and 14 on x: the nearest to world object 1 (at 5) is added 0.
    for (int i = 0; i < r.added; ++i) AddAdded(PlacedBox({4.0f + 5.0f * i, 0, 0}, 1));
    TOGGLE_ADDED = r.toggleAdded;
    Scene.Focus = r.focus;
    Scene.FocusOld = -1;
    DeleteWorldSelected();
    EXPECT_EQ(Scene.nbWorld, r.wantCount);
    EXPECT_EQ(Scene.Focus, r.wantFocus);
    EmptyEditorScene();
  }
}

TEST_F(Selection, DeletingTheLastAddedObjectLeavesAddedMode) {
  AddAdded(PlacedBox({0, 0, 0}, 1));
  Scene.AddedPlacements[0][1] = new AddedPlacement();
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  DeleteAddedSelected();
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(Scene.AddedPlacements[0][1], nullptr);
}

TEST_F(Selection, DeletingAnAddedObjectMovesTheLastWithItsTables) {
  CObject3D* a = PlacedBox({0, 0, 0}, 1);
  CObject3D* b = PlacedBox({3, 0, 0}, 1);
  CObject3D* c = PlacedBox({10, 0, 0}, 1);
  CObject3D* d = PlacedBox({20, 0, 0}, 1);
  CObject3D* e = PlacedBox({30, 0, 0}, 1);
  d->Impostor = 0;  // shows the object deleted
  e->Impostor = 4;  // shows the last object, which moves
  AddAdded(a), AddAdded(b), AddAdded(d), AddAdded(e), AddAdded(c);
  AddedPlacement* place = new AddedPlacement();
  Scene.AddedPlacements[4][0] = place;
  CVertexBuffer* vb = SomeBuffer();
  Scene.AddedVB[4] = vb;
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  DeleteAddedSelected();
  EXPECT_EQ(Scene.nbAdded, 4);
  EXPECT_EQ(Scene.Added[0], c);
  EXPECT_EQ(Scene.AddedPlacements[0][0], place);
  EXPECT_EQ(Scene.AddedPlacements[4][0], nullptr);
  EXPECT_EQ(Scene.AddedVB[0], vb);
  EXPECT_EQ(Scene.AddedVB[4], nullptr);
  EXPECT_EQ(d->Impostor, -1);
  EXPECT_EQ(e->Impostor, 0);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(Scene.Focus, 1);  // b, the nearest other added object
  EXPECT_EQ(b->Modified, 1);
}

TEST_F(Selection, DeletingTheSelectedLight) {
  for (int i = 0; i < 3; ++i) Render.SetLightPoint(i, CVector{(float)i, 0, 0}, 1, 1, 1, 10.0f + i, 50);
  Render.lightCount = Scene.nbLights = 3;
  SelectedLight = -1;
  DeleteAmpoules();
  EXPECT_EQ(Render.lightCount, 3);
  SelectedLight = 3;
  DeleteAmpoules();
  EXPECT_EQ(Render.lightCount, 3);
  SelectedLight = 0;
  DeleteAmpoules();
  EXPECT_EQ(Render.lightCount, 2);
  EXPECT_EQ(Scene.nbLights, 2);
  EXPECT_FLOAT_EQ(Render.lights[0].pos[0], 2);  // the last light took its slot
  EXPECT_FLOAT_EQ(Render.lights[0].attenuation, 12);
  EXPECT_FLOAT_EQ(Render.lights[1].pos[0], 1);
}

TEST_F(Selection, DeletingVegetalsDownToNone) {
  for (int i = 0; i < 2; ++i) {
    CVegetal* v = new CVegetal;
    v->params = new CVegetalParams();
    v->position = CVector{10.0f * i, 0, 0};
    Scene.Vegetals[i] = VegetalPair{v, nullptr};
    Scene.VegetalData[i] = static_cast<unsigned char*>(calloc(112, 1));
  }
  Scene.nbVegetals = 2;
  CVegetal* second = Scene.Vegetals[1].Near;
  TOGGLE_GREEN = 1;
  Scene.Focus = 0;
  DeleteVegetal();
  EXPECT_EQ(Scene.nbVegetals, 1);
  EXPECT_EQ(Scene.Vegetals[0].Near, second);
  EXPECT_EQ(Scene.Vegetals[1].Near, nullptr);
  EXPECT_EQ(TOGGLE_GREEN, 1);
  EXPECT_TRUE(messages.empty());
  DeleteVegetal();
  EXPECT_EQ(Scene.nbVegetals, 0);
  EXPECT_EQ(TOGGLE_GREEN, 0);
  EXPECT_EQ(Scene.Focus, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].id, 40204);
  EXPECT_EQ(messages[0].value, 1);
  DeleteVegetal();  // nothing left: nothing happens
  EXPECT_EQ(Scene.nbVegetals, 0);
  EXPECT_EQ(VegetalCloser(CVector{0, 0, 0}), 0);
}

// ---------------------------------------------------------------------------
// Moves, turns and growths.

TEST_F(Selection, MovesGoWhereTheModeSays) {
  CObject3D* w = PlacedBox({1, 1, 1}, 2);
  AddWorld(w);
  Render.SetLightPoint(0, CVector{0, 0, 0}, 1, 1, 1, 10, 50);
  Render.lightCount = 1;
  CVegetal* v = new CVegetal;
  Scene.Vegetals[0] = VegetalPair{v, nullptr};
  Scene.nbVegetals = 1;
  Scene.Focus = 0;
  w->Modified = 0;

  MoveSelectedWO(1, 2, 3);
  ExpectNear(w->Coo, {2, 3, 4});
  EXPECT_EQ(w->Modified, 0) << "a move of the placement rebuilds nothing";
  TabKeys[kLeftShift] = 1;
  MoveSelectedWO(1, 2, 3);
  ExpectNear(w->Coo, {2.5f, 4, 5.5f});
  TabKeys[kLeftShift] = 0;

  TOGGLE_AMPOULES = 1;
  SelectedLight = 0;
  MoveSelectedWO(1, 0, 0);
  EXPECT_FLOAT_EQ(Render.lights[0].pos[0], 1);
  ExpectNear(w->Coo, {2.5f, 4, 5.5f});
  TOGGLE_AMPOULES = 0;

  TOGGLE_GREEN = 1;
  MoveSelectedWO(0, 0, 7);
  ExpectNear(v->position, {0, 0, 7});
  TOGGLE_GREEN = 0;

  Scene.Focus = 1;  // outside the table
  MoveSelectedWO(1, 1, 1);
  ExpectNear(w->Coo, {2.5f, 4, 5.5f});
}

TEST_F(Selection, AnAddedObjectCarriesItsLinkedChildren) {
  CObject3D* parent = PlacedBox({0, 0, 0}, 1);
  CObject3D* child = PlacedBox({2, 0, 0}, 1);
  CObject3D* other = PlacedBox({9, 0, 0}, 1);
  AddAdded(parent), AddAdded(child), AddAdded(other);
  ASSERT_EQ(Scene.setlink(0, 1, CVector{2, 0, 0}), 0);
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  MoveSelectedWO(0, 1, 0);
  ExpectNear(parent->Coo, {0, 1, 0});
  ExpectNear(child->Coo, {2, 1, 0});
  ExpectNear(other->Coo, {9, 0, 0});
}

TEST_F(Selection, BoneTreeEditingMovesTheTree) {
  AddWorld(PlacedBox({0, 0, 0}, 1));
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  tree->Root->SetPivot(1, 1, 1);
  Scene.WorldTrees[0] = tree;
  TOGGLE_TREEEDIT = 1;
  Scene.Focus = 0;
  MoveSelectedWO(1, 0, 0);
  ExpectNear(tree->Root->Pivot, {2, 1, 1});
  ExpectNear(Scene.World[0]->Coo, {0, 0, 0});
  RotSelectedWO(0, 10, 0);
  ExpectNear(tree->Rotation, {0, 10, 0});
}

TEST_F(Selection, TurningAWorldObjectAddsItsAngles) {
  CObject3D* w = PlacedBox({0, 0, 0}, 1);
  w->Rot = CVector{10, 0, 0};
  AddWorld(w);
  RotSelectedWO(5, 6, 7);
  ExpectNear(w->Rot, {15, 6, 7});
  EXPECT_EQ(w->Modified, 1);
}

// Half a turn about y takes the child from (2, 0, 0) about its link pivot (1, 0, 0) to (0, 0, 0).
TEST_F(Selection, AnAddedObjectTurnsAboutItsLinkPivot) {
  CObject3D* parent = PlacedBox({0, 0, 0}, 1);
  CObject3D* child = PlacedBox({2, 0, 0}, 1);
  AddAdded(parent), AddAdded(child);
  ASSERT_EQ(Scene.setlink(0, 1, CVector{1, 0, 0}), 0);
  TOGGLE_ADDED = 1;
  Scene.Focus = 1;
  RotSelectedWO(0, 180, 0);
  ExpectNear(child->Coo, {0, 0, 0}, 1e-3f);
  ExpectNear(parent->Coo, {0, 0, 0});
  // A quarter turn of an unlinked added object stays in place with that angle.
  Scene.Focus = 0;
  RotSelectedWO(0, 90, 0);
  ExpectNear(parent->Coo, {0, 0, 0});
  EXPECT_NEAR(fabsf(parent->Rot.y), 90, 1e-2f);
}

TEST_F(Selection, InVertexModeTheTaggedVerticesTurnAboutTheirCentre) {
  CObject3D* w = PlacedBox({0, 0, 0}, 2);
  AddWorld(w);
  std::vector<CVector> before;
  for (int i = 0; i < w->nVertices; ++i) {
    w->Vertices[i].tag = w->Vertices[i].Stok.x > 0 ? 1 : 0;
    before.push_back(w->Vertices[i].Stok);
  }
  Scene.VertexTagsMode = 1;
  RotSelectedWO(180, 0, 0);  // about (1, 0, 0): y and z change sign
  for (int i = 0; i < w->nVertices; ++i) {
    SCOPED_TRACE(i);
    const CVector& b = before[(size_t)i];
    if (w->Vertices[i].tag)
      ExpectNear(w->Vertices[i].Stok, {b.x, -b.y, -b.z}, 1e-4f);
    else
      ExpectNear(w->Vertices[i].Stok, b, 0);
  }
  ExpectNear(w->Rot, {0, 0, 0}, 0);
}

TEST_F(Selection, TheSelectionTurnsAsOneGroupAboutItsBoxCentre) {
  CObject3D* a = PlacedBox({-2, 0, 0}, 2);
  CObject3D* b = PlacedBox({2, 0, 0}, 2);
  CObject3D* c = PlacedBox({0, 5, 0}, 2);
  AddWorld(a), AddWorld(b), AddWorld(c);
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  RotSelectedWOs2(0, 180, 0);
  ExpectNear(a->Coo, {2, 0, 0}, 1e-4f);
  ExpectNear(b->Coo, {-2, 0, 0}, 1e-4f);
  ExpectNear(a->Rot, {0, 180, 0});
  ExpectNear(c->Coo, {0, 5, 0}, 0);
  ExpectNear(c->Rot, {0, 0, 0}, 0);
  EXPECT_EQ(a->Modified, 1);
  // Nothing selected: nothing moves.
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  RotSelectedWOs2(0, 90, 0);
  ExpectNear(a->Coo, {2, 0, 0}, 1e-4f);
}

float LargestX(const CObject3D* o) {
  float m = 0;
  for (int i = 0; i < o->nVertices; ++i) m = fmaxf(m, fabsf(o->Vertices[i].Stok.x));
  return m;
}

TEST_F(Selection, GrowthIsRelativeToTheLargestCoordinate) {
  CObject3D* w = PlacedBox({0, 0, 0}, 2);  // extents 1 on each axis
  AddWorld(w);
  CNode* node = new CNode(nullptr, 0);
  node->SetPivot(1, 1, 1);
  Scene.WorldNodes[0][0] = node;
  Scene.WorldNodesCount[0] = 1;
  ScaleSelectedWO(1, 0, 0);  // (1 + 1) / 1 on x
  EXPECT_FLOAT_EQ(LargestX(w), 2);
  EXPECT_EQ(w->Modified, 1);
  ExpectNear(node->Pivot, {2, 1, 1});

  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  Scene.WorldTrees[0] = tree;
  ScaleSelectedWO(1, 0, 0);  // refused: the object has a bone tree, tree editing is off
  EXPECT_FLOAT_EQ(LargestX(w), 2);
}

TEST_F(Selection, AFlatAxisAndMetaballsKeepTheirRules) {
  CObject3D* flat = new CObject3D;
  flat->Init(3, 1);
  flat->Vertices[0].Stok = CVector{1, 0, 0};
  flat->Vertices[1].Stok = CVector{0, 0, 1};
  flat->Vertices[2].Stok = CVector{-1, 0, -1};
  flat->Faces[0].Init(0, 1, 2);
  flat->SetFaces();
  AddAdded(flat);
  CObject3D* ball = PlacedBox({0, 0, 0}, 2);
  ball->Status = 666;
  AddAdded(ball);
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  ScaleSelectedWO(0, 5, 1);  // y has no extent: factor 1; z (1 + 1) / 1
  EXPECT_FLOAT_EQ(flat->Vertices[0].Stok.y, 0);
  EXPECT_FLOAT_EQ(flat->Vertices[1].Stok.z, 2);
  CALC_METABALLS = 0;
  Scene.Focus = 1;
  ScaleSelectedWO(1, 0, 3);  // one factor, from the last axis with an extent: (3 + 1) / 1
  EXPECT_FLOAT_EQ(LargestX(ball), 4);
  EXPECT_EQ(CALC_METABALLS, 1);
}

TEST_F(Selection, MultipleGrowthSpreadsThePositionsAboutTheCentre) {
  CObject3D* w = PlacedBox({1, 0, 0}, 2);
  AddWorld(w);
  ScaleSelectedWOmultiXYZ(2, 0, 0, 2, 1, 1, CVector{0, 0, 0});  // x factor (2 + 2) / 2
  ExpectNear(w->Coo, {2, 0, 0});
  EXPECT_FLOAT_EQ(LargestX(w), 2);
  TabKeys[kReturn] = 1;  // positions only
  ScaleSelectedWOmultiXYZ(2, 0, 0, 2, 1, 1, CVector{0, 0, 0});
  ExpectNear(w->Coo, {4, 0, 0});
  EXPECT_FLOAT_EQ(LargestX(w), 2);
}

TEST_F(Selection, LightGrowthScalesItsReach) {
  Render.SetLightPoint(0, CVector{1, 2, 3}, 0.5f, 0.25f, 1, 10, 99);
  Render.lightCount = 1;
  TOGGLE_AMPOULES = 1;
  SelectedLight = 0;
  ScaleSelectedWO(2, 1.5f, 1);
  EXPECT_FLOAT_EQ(Render.lights[0].attenuation, 30);
  EXPECT_FLOAT_EQ(Render.lights[0].range, 50);
  EXPECT_FLOAT_EQ(Render.lights[0].pos[1], 2);
  EXPECT_FLOAT_EQ(Render.lights[0].color[1], 0.25f);
}

// ---------------------------------------------------------------------------
// Vertex moves.

// A flat square of two faces in the plane y = 0 seen from above.
CObject3D* Square() {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const CVector p[4] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
  for (int i = 0; i < 4; ++i) o->Vertices[i].Stok = p[i];
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 2, 3);
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

TEST_F(Selection, VertexMovesTakeAQuarterOfTheDrag) {
  CObject3D* o = Square();
  o->Vertices[2].tag = 1;
  MoveVertices(o, CVector{4, 0, 0});
  ExpectNear(o->Vertices[2].Stok, {2, 0, 1});
  ExpectNear(o->Vertices[0].Stok, {0, 0, 0}, 0);
  EXPECT_EQ(o->Vertices[2].tag, 1) << "the selection survives the normal pass";
  EXPECT_EQ(o->Vertices[0].tag, 0);
  EXPECT_EQ(o->Modified, 1);
  // With left Shift the untagged neighbours follow at 0.125 of the drag.
  TabKeys[kLeftShift] = 1;
  MoveVertices(o, CVector{4, 0, 0});
  ExpectNear(o->Vertices[2].Stok, {3, 0, 1});
  ExpectNear(o->Vertices[0].Stok, {0.5f, 0, 0});
  ExpectNear(o->Vertices[1].Stok, {0.5f, 0, 1});
  DeleteObject(o);
}

TEST_F(Selection, NormalMovesPushAlongTheNormal) {
  CObject3D* o = Square();
  o->Vertices[1].tag = 1;
  const CVector n = o->Vertices[1].Norm;
  ASSERT_NEAR(n.Norme(), 1, 1e-4f);
  MoveVerticesN(o, CVector{0, 4, 0});
  ExpectNear(o->Vertices[1].Stok, CVector{0, 0, 1} + n);
  ExpectNear(o->Vertices[0].Stok, {0, 0, 0}, 0);
  // With a selected face its normal is used.
  o->Vertices[1].Stok = CVector{0, 0, 1};
  o->CalculateNormals(-1);
  o->Faces[0].tag2 = 1;
  const CVector fn = o->Faces[0].Norm;
  MoveVerticesN(o, CVector{0, 8, 0});
  ExpectNear(o->Vertices[1].Stok, CVector{0, 0, 1} + fn * 2);
  DeleteObject(o);
}

TEST_F(Selection, KeyFramesFollowTheVertexMove) {
  CObject3D* o = Square();
  o->Vertices[3].tag = 1;
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[4];
    for (int i = 0; i < 4; ++i) o->Keys[k][i].Stok = o->Vertices[i].Stok, o->Keys[k][i].Norm = o->Vertices[i].Norm;
  }
  MoveVertices(o, CVector{0, 0, 4});
  for (int k = 0; k < 2; ++k) ExpectNear(o->Keys[k][3].Stok, {1, 0, 1});
  ExpectNear(o->Keys[0][0].Stok, {0, 0, 0}, 0);
  DeleteObject(o);
}

TEST_F(Selection, MovesOfNothingAreSafe) {
  MoveVertices(nullptr, CVector{1, 1, 1});
  MoveVerticesN(nullptr, CVector{1, 1, 1});
  CObject3D empty;
  MoveVertices(&empty, CVector{1, 1, 1});
  MoveVerticesN(&empty, CVector{1, 1, 1});
}

// ---------------------------------------------------------------------------
// The tool-window stack, front first.

TEST_F(Selection, ToolWindowStackOrder) {
  const struct {
    const char* step;
    void (*act)(int);
    int tag;
    int want[3];
  } rows[] = {
      {"add 0", AddWindow, 0, {0, -1, -1}},
      {"add 1", AddWindow, 1, {1, 0, -1}},
      {"add 2", AddWindow, 2, {2, 1, 0}},
      {"add 1 again", AddWindow, 1, {2, 1, 0}},
      {"front 0", FrontWindow, 0, {2, 1, 0}},
      {"delete 1", DeleteWindow, 1, {2, 0, -1}},
      {"delete 1 again", DeleteWindow, 1, {2, 0, -1}},
      {"delete the front", DeleteWindow, 2, {0, -1, -1}},
      {"add 1", AddWindow, 1, {1, 0, -1}},
      {"an unknown tag", AddWindow, 7, {1, 0, -1}},
      {"delete 0 at the back", DeleteWindow, 0, {1, -1, -1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.step);
    r.act(r.tag);
    EXPECT_EQ(Window_tag[0], r.want[0]);
    EXPECT_EQ(Window_tag[1], r.want[1]);
    EXPECT_EQ(Window_tag[2], r.want[2]);
  }
}

TEST_F(Selection, TheWindowAskedForComesToTheFront) {
  AddWindow(0), AddWindow(1), AddWindow(2);  // 2, 1, 0
  FrontWindow(0);
  ProceedFrontWindow();
  EXPECT_EQ(Window_tag[0], 0);
  EXPECT_EQ(Window_tag[1], 1);
  EXPECT_EQ(Window_tag[2], 2);
  EXPECT_EQ(TAG_FRONT_WINDOW, -1);
  FrontWindow(0);  // already in front: nothing changes
  ProceedFrontWindow();
  EXPECT_EQ(Window_tag[0], 0);
  EXPECT_EQ(Window_tag[2], 2);
  FrontWindow(1);
  ProceedFrontWindow();
  EXPECT_EQ(Window_tag[0], 1);
  EXPECT_EQ(Window_tag[1], 0);
}

// ---------------------------------------------------------------------------
// The edit-mode handler.

TEST_F(Selection, ALeftDragTurnsTheCamera) {
  Scene.CamXDep = 512;
  Scene.CamYDep = -128;
  xMouse = 100, yMouse = 100;
  Bouton[0] = 1;
  Edition();  // the press
  EXPECT_EQ(ENTERMOVING, 1);
  EXPECT_EQ(SELECTION, 0);
  EXPECT_EQ(PREVIOUS_CLICK, 10);
  EXPECT_EQ(axMouse, 100);
  xMouse = 105, yMouse = 97;
  Edition();  // one moved frame
  EXPECT_EQ(Scene.CamXDep, 512 + 20);
  EXPECT_EQ(Scene.CamYDep, -128 - 12);
  EXPECT_EQ(POS_XDEPYDEP, 14);
  EXPECT_EQ(MegaBoutonGaucheReleased, -20);
  EXPECT_EQ(PREVIOUS_CLICK, 9);
  EXPECT_EQ(axMouse, 105);
  Edition();  // a still frame changes nothing
  EXPECT_EQ(Scene.CamXDep, 532);
  EXPECT_EQ(PREVIOUS_CLICK, 9);
  Bouton[0] = 0;
  Edition();  // the release
  EXPECT_EQ(ENTERMOVING, 0);
  EXPECT_EQ(SELECTION, 1);
}

TEST_F(Selection, NoDragWithSpaceAGizmoOrAMovingWindow) {
  Scene.CamXDep = 0;
  Bouton[0] = 1;
  TabKeys[kSpace] = 1;
  Edition();
  EXPECT_EQ(ENTERMOVING, 0);
  TabKeys[kSpace] = 0;
  MOVING_SUBWINDOWS = 1;
  Edition();
  EXPECT_EQ(ENTERMOVING, 0);
  MOVING_SUBWINDOWS = 0;
  Edition();
  ASSERT_EQ(ENTERMOVING, 1);
  ACTIVATE_TRANSFORM = 1;  // the gizmo holds the mouse
  xMouse += 10;
  Edition();
  EXPECT_EQ(Scene.CamXDep, 0);
}

// The drop gives the texture to the face under the mouse and its coplanar,
// connected neighbour: the front side of the box (two faces).
TEST_F(Selection, ADroppedTextureCoversTheCoplanarRegion) {
  CObject3D* box = PlacedBox({0, 0, 10}, 2);
  AddWorld(box);
  RENDER_SELECTED_TEXTURE = 7;
  DROP_TEXTURE = 1;
  xMouse = 0;  // over no zone: the drop waits
  Edition();
  EXPECT_EQ(DROP_TEXTURE, 1);
  xMouse = VIEW_W / 2;
  ASSERT_EQ(WhereIsItTheMouse(), ZONE_VIEW);
  Edition();
  EXPECT_EQ(DROP_TEXTURE, 0);
  int given = 0;
  for (int i = 0; i < box->nFaces; ++i) {
    const CFace& f = box->Faces[i];
    if (f.nT == 7) {
      ++given;
      EXPECT_NEAR(f.NormCalc.z, -1, 1e-5f);
    }
    EXPECT_EQ(f.tag2, 0);
  }
  EXPECT_EQ(given, 2);
  EXPECT_EQ(box->Modified, 1);
}

TEST_F(Selection, ADropOnAnAddedObjectChangesNoFace) {
  CObject3D* box = PlacedBox({0, 0, 10}, 2);
  AddAdded(box);
  RENDER_SELECTED_TEXTURE = 7;
  DROP_TEXTURE = 1;
  Edition();
  EXPECT_EQ(DROP_TEXTURE, 0);
  for (int i = 0; i < box->nFaces; ++i) EXPECT_NE(box->Faces[i].nT, 7);
}

TEST_F(Selection, TextureRefreshMarks) {
  Scene.CleanUpdates();
  AddNT(5);
  EXPECT_EQ(Scene.TextureUpdates[5].TextureChanged, 1);
  EXPECT_EQ(Scene.TextureUpdates[5].BumpChanged, 0);
  TAG_BUMP_TEXTURE = 1;
  AddNT(6);
  EXPECT_EQ(Scene.TextureUpdates[6].BumpChanged, 1);
  EXPECT_EQ(Scene.TextureUpdates[6].TextureChanged, 0);
  AddNT(-1);
  AddNT(SCENE_SLOTS);
  Scene.CleanUpdates();
}

}  // namespace
