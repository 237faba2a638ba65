// Moving, turning and scaling the current object, the selected group, a
// skinned object with its bone tree, and the bone nodes of a world object.
#include <math.h>

#include "editor/selection/bonenodes.h"
#include "editor/selection/grouptransforms.h"
#include "editor/selection/transform.h"
#include "editor/state/extra_undo.h"  // CALC_METABALLS
#include "editor/state/messages.h"    // str_Attention
#include "modelling/bones/bonetree.h"
#include "view_fixture.h"

namespace transform_test {

const int kShift = 329, kReturn = 13;

void ExpectNear(const CVector& a, const CVector& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Largest absolute local coordinate on each axis.
CVector Extents(const CObject3D* o) {
  CVector e = {0, 0, 0};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    e = CVector{fmaxf(e.x, fabsf(p.x)), fmaxf(e.y, fabsf(p.y)), fmaxf(e.z, fabsf(p.z))};
  }
  return e;
}

// A box of half sizes (x, y, z) at p.
CObject3D* Brick(CVector p, float x, float y, float z) {
  CObject3D* o = PlacedBox(p, 2);
  const CVector e = Extents(o);
  for (int i = 0; i < o->nVertices; ++i) {
    CVector& v = o->Vertices[i].Stok;
    v = CVector{v.x * x / e.x, v.y * y / e.y, v.z * z / e.z};
  }
  o->CalculateNormals(-1);
  o->Modified = 0;
  return o;
}

// Faces whose second and third corners are swapped against the copy.
int Turned(const CObject3D* o, const std::vector<CFace>& before) {
  int n = 0;
  for (int f = 0; f < o->nFaces; ++f) n += o->Faces[f].v1 == before[f].v2 && o->Faces[f].v2 == before[f].v1;
  return n;
}

std::vector<CFace> FacesOf(const CObject3D* o) { return std::vector<CFace>(o->Faces, o->Faces + o->nFaces); }

// A bone node at p whose key positions all hold k.
CNode* Node(CVector p, CVector k) {
  CNode* n = new CNode(nullptr, 0);
  n->Pivot = p;
  for (CVector& key : n->KeyTranslate) key = k;
  return n;
}

class Transforms : public ViewTest {
 protected:
  void TearDown() override {
    CALC_METABALLS = 0;
    ViewTest::TearDown();
  }

  // An empty scene and the modes of a new test, for each row of a table.
  static void Fresh() {
    EmptyEditorScene();
    ResetModes();
    CALC_METABALLS = 0;
  }

  // Three added objects: parent 0 at the origin, child 1 at (2, 0, 0) linked
  // with the pivot (1, 0, 0), grandchild 2 at (3, 0, 0) linked below 1.
  static void LinkedChain() {
    TOGGLE_ADDED = 1;
    for (float x : {0.0f, 2.0f, 3.0f}) AddAdded(Brick(CVector{x, 0, 0}, 0.5f, 0.5f, 0.5f));
    Scene.setlink(0, 1, CVector{1, 0, 0});
    Scene.setlink(1, 2, CVector{1, 0, 0});
  }

  // World object 0 with nodes at x = -1 and 1 (keys at (0.5, 1, 1)).
  static void NodedObject() {
    AddWorld(PlacedBox(CVector{0, 0, 0}, 1));
    Scene.WorldNodes[0][0] = Node(CVector{-1, 1, 2}, CVector{0.5f, 1, 1});
    Scene.WorldNodes[0][1] = Node(CVector{1, 2, 3}, CVector{0.5f, 1, 1});
    Scene.WorldNodesCount[0] = 2;
  }

  // A skinned world object 0: a tree of a root and one child bone.
  static CTree* SkinnedObject() {
    AddWorld(PlacedBox(CVector{0, 0, 0}, 1));
    CTree* t = new CTree;
    t->Root = new CNode(nullptr, 0);
    CNode* child = new CNode(t->Root, 1);
    t->Root->Add(child);
    t->Root->Pivot = CVector{0, 1, 0};
    child->Pivot = CVector{0, 2, 0};
    child->KeyTranslate[7] = CVector{1, 1, 1};
    Scene.WorldTrees[0] = t;
    return t;
  }
};

TEST_F(Transforms, MoveIsHalvedWithShiftAndCarriesLinkedChildren) {
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "shift" : "plain");
    Fresh();
    LinkedChain();
    Scene.Focus = 1;
    TabKeys[kShift] = shift;
    MoveSelectedWO(2, 0, -4);
    const float s = shift ? 0.5f : 1.0f;
    ExpectNear(Scene.Added[1]->Coo, CVector{2 + 2 * s, 0, -4 * s});
    ExpectNear(Scene.Added[2]->Coo, CVector{3 + 2 * s, 0, -4 * s});
    ExpectNear(Scene.Added[0]->Coo, CVector{0, 0, 0});
    EXPECT_EQ(Scene.Added[1]->Modified, 0);
  }
}

TEST_F(Transforms, LinkedAddedObjectTurnsAboutItsLinkPivot) {
  LinkedChain();
  Scene.Focus = 1;
  RotSelectedWO(0, 90, 0);
  const CVector pivot = {1, 0, 0};
  const CVector c = Scene.Added[1]->Coo - pivot, g = Scene.Added[2]->Coo - pivot;
  // A quarter turn about the vertical through the pivot: (1, 0, 0) from it
  // becomes (0, 0, +-1), and the grandchild follows at twice the distance.
  EXPECT_NEAR(c.x, 0, 1e-4f);
  EXPECT_NEAR(c.y, 0, 1e-4f);
  EXPECT_NEAR(fabsf(c.z), 1, 1e-4f);
  ExpectNear(g, c * 2.0f);
  ExpectNear(Scene.Added[2]->Rot, Scene.Added[1]->Rot, 1e-2f);
  ExpectNear(Scene.Added[0]->Coo, CVector{0, 0, 0});
  EXPECT_EQ(Scene.Added[1]->Modified, 1);
}

TEST_F(Transforms, NodeTurnGoesTheWayOfTheAddedObjectTurn) {
  // A child linked at the origin of its parent turns about the origin, as the nodes do.
  TOGGLE_ADDED = 1;
  AddAdded(PlacedBox(CVector{0, 0, 0}, 0.5f));
  AddAdded(PlacedBox(CVector{1, 0, 0}, 0.5f));
  Scene.setlink(0, 1, CVector{0, 0, 0});
  Scene.Focus = 1;
  RotSelectedWO(0, 90, 0);
  const CVector turned = Scene.Added[1]->Coo;
  TOGGLE_ADDED = 0;
  Scene.Focus = 0;
  AddWorld(PlacedBox(CVector{0, 0, 0}, 1));
  Scene.WorldNodes[0][0] = Node(CVector{1, 0, 0}, CVector{1, 0, 0});
  Scene.WorldNodesCount[0] = 1;
  RotateNoding(0, 90, 0);
  ExpectNear(Scene.WorldNodes[0][0]->Pivot, turned);
  EXPECT_NEAR(fabsf(turned.z), 1, 1e-4f);
  ExpectNear(Scene.WorldNodes[0][0]->KeyTranslate[0], CVector{1, 0, 0});
  RotateNoding(0, 0, 0);
  ExpectNear(Scene.WorldNodes[0][0]->Pivot, turned);
}

TEST_F(Transforms, GroupTurn) {
  const struct {
    const char* name;
    bool selected, bake;
  } cases[] = {{"turn", true, false}, {"Return bakes", true, true}, {"nothing selected", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    AddWorld(Brick(CVector{2, 0, 0}, 1, 0.5f, 0.25f));
    AddWorld(Brick(CVector{-2, 0, 0}, 1, 0.5f, 0.25f));
    Scene.World[0]->Rot = CVector{10, 0, 0};
    WorldObjectSelected[0] = WorldObjectSelected[1] = c.selected;
    TabKeys[kReturn] = c.bake;
    RotSelectedWOs(0, 90, 0);
    const CObject3D* o = Scene.World[1];
    if (!c.selected) {
      ExpectNear(o->Coo, CVector{-2, 0, 0});
      ExpectNear(Scene.World[0]->Rot, CVector{10, 0, 0});
      EXPECT_EQ(o->Modified, 0);
      continue;
    }
    EXPECT_EQ(o->Modified, 1);
    EXPECT_NEAR(o->Coo.x, 0, 1e-4f);
    EXPECT_NEAR(fabsf(o->Coo.z), 2, 1e-4f);
    if (c.bake) {
      ExpectNear(o->Rot, CVector{0, 0, 0});
      ExpectNear(Scene.World[0]->Rot, CVector{0, 0, 0});
      ExpectNear(Extents(o), CVector{0.25f, 0.5f, 1});  // the long side now lies along z
    } else {
      ExpectNear(o->Rot, CVector{0, 90, 0});
      ExpectNear(Scene.World[0]->Rot, CVector{10, 90, 0});
      ExpectNear(Extents(o), CVector{1, 0.5f, 0.25f});
    }
  }
}

TEST_F(Transforms, ScalingsByIncrement) {
  // A flat brick 2 x 0.001 x 1 (half sizes) grown by (1, 1, 1): x by 1.5 and
  // z by 2; the flat axis keeps its size.
  const struct {
    const char* name;
    int kind;  // 0 ScaleSelectedWO, 1 ScaleSelectedWOmulti, 2 ScaleSelectedWOmultiXYZ
    int status;
    bool ret;
    CVector extents, coo;
  } cases[] = {
      {"object", 0, 0, false, {3, 0.001f, 2}, {1, 1, 1}},
      {"about a centre", 1, 0, false, {3, 0.001f, 2}, {1.5f, 1, 2}},
      {"about a centre, Return: position only", 1, 0, true, {2, 0.001f, 1}, {1.5f, 1, 2}},
      {"given extents", 2, 0, false, {4, 0.001f, 1.5f}, {2, 1, 1.5f}},
      {"metaball: one factor from the last axis", 0, 666, false, {4, 0.002f, 2}, {1, 1, 1}},
      {"metaball about a centre stays in place", 1, 667, false, {4, 0.002f, 2}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    AddWorld(Brick(CVector{1, 1, 1}, 2, 0.001f, 1));
    Scene.World[0]->Status = c.status;
    TabKeys[kReturn] = c.ret;
    const CVector centre = {0, 1, 0};
    if (c.kind == 0) ScaleSelectedWO(1, 1, 1);
    if (c.kind == 1) ScaleSelectedWOmulti(1, 1, 1, centre);
    if (c.kind == 2) ScaleSelectedWOmultiXYZ(2, 1, 1, 2, 0.0005f, 2, centre);
    ExpectNear(Extents(Scene.World[0]), c.extents);
    ExpectNear(Scene.World[0]->Coo, c.coo);
    EXPECT_EQ(Scene.World[0]->Modified, 1);
    EXPECT_EQ(CALC_METABALLS, c.status >= 666 ? 1 : 0);
  }
}

TEST_F(Transforms, MetaballWithOnlySmallExtentsKeepsItsSize) {
  AddWorld(Brick(CVector{0, 0, 0}, 0.001f, 0.001f, 0.0005f));
  Scene.World[0]->Status = 666;
  ScaleSelectedWO(1, 1, 1);
  ExpectNear(Extents(Scene.World[0]), CVector{0.001f, 0.001f, 0.0005f}, 1e-6f);
}

// The extent of o's vertices along the unit direction d.
float SpanAlong(const CObject3D* o, const CVector& d) {
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < o->nVertices; ++i) {
    const float t = o->Vertices[i].Stok.x * d.x + o->Vertices[i].Stok.y * d.y + o->Vertices[i].Stok.z * d.z;
    lo = fminf(lo, t), hi = fmaxf(hi, t);
  }
  return hi - lo;
}

// The principal-axis scaling grows a long object along its own axis (here a
// brick 1 x 3 x 1 turned 30 degrees about z) and leaves its width; an object
// without a clearly longest axis is left alone, and no current object says so.
TEST_F(Transforms, PrincipalAxisScalingFollowsTheObjectsOwnAxes) {
  CObject3D* o = Brick(CVector{0, 0, 0}, 1, 3, 1);
  CMatrix turn, id;
  turn.Id();
  turn.RotationDegre(0, 0, 30);
  id.Id();
  o->Apply(turn, turn);
  AddWorld(o);
  Scene.Focus = 0;
  const CVector along = CVector{0, 1, 0} * turn, across = CVector{1, 0, 0} * turn;
  const float length = SpanAlong(o, along), width = SpanAlong(o, across), depth = SpanAlong(o, CVector{0, 0, 1});
  str_Attention[0] = 0;
  ScaleSelectedWOJacobi(0, 1, 0);
  EXPECT_STREQ(str_Attention, "");
  EXPECT_EQ(o->Modified, 1);
  EXPECT_GT(SpanAlong(o, along), length + 0.5f) << "longer along its axis";
  // The axes come from the oriented box of the faces, within a few hundredths.
  EXPECT_NEAR(SpanAlong(o, across), width, 0.1f * width);
  EXPECT_NEAR(SpanAlong(o, CVector{0, 0, 1}), depth, 0.1f * depth);

  // A cube has no longest axis.
  CObject3D* cube = Brick(CVector{0, 0, 0}, 2, 2, 2);
  AddWorld(cube);
  Scene.Focus = 1;
  ScaleSelectedWOJacobi(1, 1, 1);
  ExpectNear(Extents(cube), CVector{2, 2, 2});
  EXPECT_EQ(cube->Modified, 0);
  Scene.Focus = 5;
  ScaleSelectedWOJacobi(1, 1, 1);
  EXPECT_STREQ(str_Attention, "There is nothing to do with your selection.");
}

TEST_F(Transforms, MirrorTurnsTheFacesOverOnlyForAnOddSign) {
  const struct {
    const char* name;
    bool tree;
    CVector s;
    bool turned;
  } cases[] = {
      {"raw mirror", false, {-1, 1, 1}, true},
      {"raw scale turns over too", false, {2, 2, 2}, true},
      {"tree, one negative", true, {-1, 1, 1}, true},
      {"tree, two negatives", true, {-1, -1, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.tree)
      SkinnedObject();
    else
      AddWorld(PlacedBox(CVector{0, 0, 0}, 1));
    const std::vector<CFace> before = FacesOf(Scene.World[0]);
    const CVector v0 = Scene.World[0]->Vertices[0].Stok;
    ScaleSelectedWOraw(c.s.x, c.s.y, c.s.z);
    const CObject3D* o = Scene.World[0];
    EXPECT_EQ(Turned(o, before), c.turned ? o->nFaces : 0);
    ExpectNear(o->Vertices[0].Stok, CVector{v0.x * c.s.x, v0.y * c.s.y, v0.z * c.s.z});
    EXPECT_EQ(o->Modified, 1);
  }
}

TEST_F(Transforms, TreeScalingTakesTheBonesUnlessShiftIsHeld) {
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "shift" : "plain");
    Fresh();
    CTree* t = SkinnedObject();
    TabKeys[kShift] = shift;
    ScaleSelectedWOa(2, 3, 4);
    CNode* child = t->Root->Childs[0];
    const float k = shift ? 1.0f : 3.0f;
    ExpectNear(t->Root->Pivot, CVector{0, k, 0});
    ExpectNear(child->Pivot, CVector{0, 2 * k, 0});
    ExpectNear(child->KeyTranslate[7], shift ? CVector{1, 1, 1} : CVector{2, 3, 4});
    ExpectNear(Extents(Scene.World[0]), CVector{1, 1.5f, 2});
  }
}

TEST_F(Transforms, TaggedVertexScaleMarksOnlyWithATag) {
  for (bool tag : {false, true}) {
    SCOPED_TRACE(tag ? "one tag" : "no tag");
    Fresh();
    AddWorld(Brick(CVector{0, 0, 0}, 1, 1, 1));
    Scene.VertexTagsMode = 1;
    Scene.World[0]->Vertices[2].tag = tag;
    const CVector p = Scene.World[0]->Vertices[2].Stok;
    ScaleSelectedWOa(3, 3, 3);
    EXPECT_EQ(Scene.World[0]->Modified, tag ? 1 : 0);
    ExpectNear(Scene.World[0]->Vertices[2].Stok, p);  // a lone vertex is its own centre
  }
}

TEST_F(Transforms, BoneTreeTurnNeedsOnlyTheTree) {
  CTree* t = SkinnedObject();
  TOGGLE_TREEEDIT = 1;
  RotSelectedWO(0, 30, 0);
  ExpectNear(t->Rotation, CVector{0, 30, 0});
  MoveSelectedWO(1, 0, 0);
  ExpectNear(t->Root->Pivot, CVector{1, 1, 0});
}

TEST_F(Transforms, LightAndBoneTreeModesScaleTheirOwnThing) {
  // Light: the range grows by the product of the amounts, the rest stays.
  TOGGLE_AMPOULES = 1;
  SelectedLight = 0;
  Render.lightCount = 1;
  Render.SetLightPoint(0, CVector{1, 2, 3}, 0.5f, 0.5f, 1, 4, 9);
  ScaleSelectedWO(2, 1, 3);
  EXPECT_FLOAT_EQ(Render.lights[0].attenuation, 24);
  EXPECT_FLOAT_EQ(Render.lights[0].range, 50);
  ExpectNear(CVector{Render.lights[0].pos[0], Render.lights[0].pos[1], Render.lights[0].pos[2]}, CVector{1, 2, 3});
  TOGGLE_AMPOULES = 0;
  // Bone tree: pivots on the y axis only; the axes of extent 0 keep factor 1.
  CTree* t = SkinnedObject();
  TOGGLE_TREEEDIT = 1;
  ScaleSelectedWOmultiXYZ(5, 2, 5, 1, 1, 1, CVector{0, 0, 0});
  ExpectNear(t->Root->Pivot, CVector{0, 2, 0});
  ExpectNear(t->Root->Childs[0]->Pivot, CVector{0, 4, 0});
  ExpectNear(Extents(Scene.World[0]), CVector{0.5f, 0.5f, 0.5f});
}

TEST_F(Transforms, NodingSelected) {
  const struct {
    const char* name;
    int added, shift, nodes;
    bool expected;
  } cases[] = {
      {"shift with nodes", 0, 1, 2, true},
      {"added objects active", 1, 1, 2, false},
      {"no shift", 0, 0, 2, false},
      {"no nodes", 0, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    NodedObject();
    AddAdded(PlacedBox(CVector{0, 0, 0}, 1));
    Scene.WorldNodesCount[0] = (short)c.nodes;
    TOGGLE_ADDED = c.added;
    TabKeys[kShift] = c.shift;
    EXPECT_EQ(NodingSelected(), c.expected);
    Scene.WorldNodesCount[0] = 2;
  }
}

TEST_F(Transforms, NodeMovesAndScales) {
  NodedObject();
  MoveNoding(1, 0, 0);
  ExpectNear(Scene.WorldNodes[0][0]->Pivot, CVector{0, 1, 2});
  ExpectNear(Scene.WorldNodes[0][1]->Pivot, CVector{2, 2, 3});
  ExpectNear(Scene.WorldNodes[0][1]->KeyTranslate[1023], CVector{0.5f, 1, 1});
  // Pivots span 2 on x (0 to 2): +2 doubles x about the origin, keys included.
  ScaleNoding(2, 0, 0);
  ExpectNear(Scene.WorldNodes[0][0]->Pivot, CVector{0, 1, 2});
  ExpectNear(Scene.WorldNodes[0][1]->Pivot, CVector{4, 2, 3});
  ExpectNear(Scene.WorldNodes[0][1]->KeyTranslate[1023], CVector{1, 1, 1});
  // Level on y: that axis keeps factor 1 whatever the increment.
  Scene.WorldNodes[0][1]->Pivot.y = 1;
  ScaleNoding(0, 5, 0);
  ExpectNear(Scene.WorldNodes[0][1]->Pivot, CVector{4, 1, 3});
  ExpectNear(Scene.WorldNodes[0][0]->KeyTranslate[0], CVector{1, 1, 1});
}

TEST_F(Transforms, Modulo) {
  const float kTwoPi = 6.2831855f;
  const struct {
    float a, base;
  } cases[] = {{1, 0}, {7, kTwoPi}, {-7, -kTwoPi}, {13, 2 * kTwoPi}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(basemodulo(c.a), c.base) << c.a;
    EXPECT_FLOAT_EQ(modulo(c.a), c.a - c.base) << c.a;
  }
}

}  // namespace transform_test
