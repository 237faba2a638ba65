// The object operations through the command entry: the welds' tolerances,
// re-centring by mode, extract and detach, the copy into the current object,
// the snap of "Close", and their refusals and undo.
#include <functional>

#include "topology_fixture.h"

namespace {

class ObjectOps : public TopologyTest {};

TEST_F(ObjectOps, WeldTolerancesByVariant) {
  // The square's two coincident pairs merge when the mapping gap is below the
  // mapping tolerance: 4 vertices, else 6. The layers (a triangle and its copy
  // 0.5 above, shortest edge 1) merge only with a position tolerance of 0.99.
  struct Case {
    const char* name;
    int id;
    float gap;
    bool layers, multi, shift, command;
    int vertices;
    const char* tooltip;
  };
  const Case cases[] = {
      {"Linear Approx: SMALLF2", 263, 0.005f, false, false, false, false, 6, "LINEAR APPROX"},
      {"Linear Approx, Command: 10 x SMALLF2", 263, 0.005f, false, false, false, true, 4, "LINEAR APPROX"},
      {"Linear Approx, Shift: 0.99 x shortest edge", 263, 0, true, false, true, false, 3, "LINEAR APPROX"},
      {"Linear Approx without Shift", 263, 0, true, false, false, false, 6, "LINEAR APPROX"},
      {"Linear, single world: 0.1 x SMALLF2", 40153, 0.0005f, false, false, false, false, 6, "LINEAR"},
      {"Linear, selection of world objects: 0.001", 40153, 0.0005f, false, true, false, false, 4, "LINEAR"},
      {"Linear Mesh: mapping ignored", 265, 5.0f, false, false, false, false, 4, "LINEAR MESH"},
      {"Linear Mesh, Shift: SMALLF3", 265, 0, true, false, true, false, 6, "LINEAR MESH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(c.layers ? Mesh("layers", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0.5f, 0}, {1, 0.5f, 0}, {0, 0.5f, 1}},
                             {{0, 2, 1}, {3, 5, 4}})
                      : Square("square", c.gap));
    if (c.multi) Select({0});
    TabKeys[KEY_LSHIFT] = c.shift;
    TabKeys[KEY_LCOMMAND] = c.command;
    Run(c.id);
    EXPECT_EQ(World(0)->nVertices, c.vertices);
    EXPECT_EQ(Last("tooltip"), c.tooltip);
    TabKeys[KEY_LSHIFT] = TabKeys[KEY_LCOMMAND] = 0;
  }
}

TEST_F(ObjectOps, WeldsLeaveKeyedAndCollapsingObjects) {
  // Keyed objects in a selection: nothing welded, the tooltip all the same.
  CObject3D* keyed = Square("keyed");
  Key(keyed);
  AddWorld(keyed);
  Select({0});
  Run(40153);
  EXPECT_EQ(World(0), keyed);
  EXPECT_EQ(keyed->nVertices, 6);
  EXPECT_EQ(Last("tooltip"), "LINEAR");

  // A triangle whose corners coincide welds to nothing: the object stays.
  Reset();
  CObject3D* point = Mesh("point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}});
  AddWorld(point);
  Run(263);
  ASSERT_EQ(World(0), point);
  EXPECT_EQ(point->nFaces, 1);
}

TEST_F(ObjectOps, LinearWeldsTheLevelOfDetailOfAnAddedObject) {
  TOGGLE_ADDED = 1;
  CObject3D* o = Square("added", 0.00005f);
  o->child = Square("detail", 0.00005f);
  AddAdded(o);
  Run(40153);
  ASSERT_NE(Added(0), o);
  EXPECT_EQ(Added(0)->nVertices, 4);
  ASSERT_NE(Added(0)->child, nullptr);
  EXPECT_EQ(Added(0)->child->nVertices, 4);
}

TEST_F(ObjectOps, RecentringByMode) {
  // A box of side 2 whose vertices sit about (1, 2, 3), at position (10, 0, 0).
  struct Case {
    const char* name;
    int id;
    int mode;  // 0 object, 1 vertex, 2 face
    std::vector<int> tags;
    CVector position;
  };
  const Case cases[] = {
      {"Center", 40089, 0, {}, {11, 2, 3}},
      {"Bound", 486, 0, {}, {11, 2, 3}},
      {"Bound Horizontal", 16017, 0, {}, {11, 0, 3}},
      {"Center on the tagged vertices", 40089, 1, {0, 1}, {11, 3, 4}},
      {"Bound without a tagged vertex: centre (0, 0, 0)", 486, 1, {}, {10, 0, 0}},
      {"Bound on the tagged vertices", 486, 1, {0, 6}, {11, 2, 3}},
      {"Bound Horizontal on the tagged vertices", 16017, 1, {0, 6}, {11, 0, 3}},
      {"Bound Horizontal on the tagged faces", 16017, 2, {0}, {11, 0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Box("box", 2);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok += CVector{1, 2, 3};
    o->Coo.Init(10, 0, 0);
    AddWorld(o);
    const CVector world0 = o->Vertices[0].Stok + o->Coo;
    Scene.VertexTagsMode = c.mode == 1;
    Scene.FacesMode = c.mode == 2;
    if (c.mode == 1) TagVertices(o, c.tags);
    if (c.mode == 2) TagFaces(o, c.tags);
    Run(c.id);
    ExpectNear(o->Coo, c.position);
    ExpectNear(o->Vertices[0].Stok + o->Coo, world0);  // the object does not move
    EXPECT_EQ(LastLog(), c.id == 40089 ? "CENTERED" : c.id == 486 ? "BOUNDING CENTER" : "BOUNDING CENTER HORIZONTAL");
  }
}

TEST_F(ObjectOps, CenterInVertexModeBakesTheRotation) {
  CObject3D* o = Box("box", 2);
  o->Rot.Init(0, 90, 0);
  AddWorld(o);
  Scene.VertexTagsMode = 1;
  CMatrix M;
  M.Id();
  M.RotationDegre(0, 90, 0);
  const CVector turned = o->Vertices[1].Stok * M;
  Run(40089);
  ExpectNear(o->Rot, {0, 0, 0});
  ExpectNear(o->Coo, {0, 0, 0});
  ExpectNear(o->Vertices[1].Stok, turned);
}

TEST_F(ObjectOps, ExtractAndDetach) {
  struct Case {
    const char* name;
    int id;
    std::vector<int> tagged;
    int count, focus, currentFaces, restFaces;
    const char* line;
  };
  const Case cases[] = {
      {"Extract of every face: a full copy", 687, {0, 1, 2, 3}, 2, 1, 4, 4, "EXTRACT"},
      {"Extract of one face", 687, {1}, 2, 1, 1, 4, "EXTRACT"},
      {"Detach of every face: nothing", 264, {0, 1, 2, 3}, 1, 0, 4, 4, ""},
      {"Detach of one face", 264, {1}, 2, 1, 1, 3, "DETACH"},
      {"Extract without a tagged face", 687, {}, 1, 0, 4, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Strip("strip", 2);
    o->Status = 1;
    TagFaces(o, c.tagged);
    AddWorld(o);
    Run(c.id);
    ASSERT_EQ(Scene.nbWorld, c.count);
    EXPECT_EQ(Scene.Focus, c.focus);
    EXPECT_EQ(World(c.focus)->nFaces, c.currentFaces);
    EXPECT_EQ(World(0)->nFaces, c.restFaces);
    EXPECT_EQ(TaggedFaces(World(c.focus)), c.count == 2 ? 0 : (int)c.tagged.size());
    if (c.count == 2) {
      EXPECT_EQ(Scene.FocusOld, 0);
      EXPECT_EQ(World(1)->Status, 1);
    }
    const std::vector<std::string> log = Log();
    EXPECT_EQ(log.empty() ? "" : log.back(), c.line);
  }
}

TEST_F(ObjectOps, AppendsRefusedWhenTheTableIsFull) {
  for (const int id : {687, 264}) {
    for (const bool added : {false, true}) {
      SCOPED_TRACE(id);
      Reset();
      TOGGLE_ADDED = added;
      CObject3D* o = Strip("strip", 2);
      TagFaces(o, {0});
      added ? AddAdded(o) : AddWorld(o);
      const std::vector<unsigned char> before = Save("before.qel");
      (added ? Scene.nbAdded : Scene.nbWorld) = SCENE_OBJECTS;
      Run(id);
      EXPECT_EQ(Message(), added ? kAddedFull : kWorldFull);
      EXPECT_EQ(added ? Added(0) : World(0), o);
      EXPECT_EQ(Scene.Focus, 0);
      (added ? Scene.nbAdded : Scene.nbWorld) = 1;
      EXPECT_EQ(Save("after.qel"), before);
    }
  }
}

TEST_F(ObjectOps, AddToSelectedCopiesThePreviousObjectInPlace) {
  // Exactly one of the two has a non-zero attribute value: the copy is turned over.
  CObject3D* c = Mesh("current", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 2}});
  c->Coo.Init(1, 0, 0);
  c->Status = 1;
  CObject3D* p = Mesh("previous", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 2}});
  p->Coo.Init(5, 2, 0);
  AddWorld(c);
  AddWorld(p);
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  Run(285);
  ASSERT_EQ(c->nVertices, 6);
  ASSERT_EQ(c->nFaces, 2);
  ExpectNear(c->Vertices[5].Stok + c->Coo, p->Vertices[2].Stok + p->Coo);
  EXPECT_NEAR(c->Faces[1].Norm.dot(p->Faces[0].Norm), -1, 1e-5f);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(LastLog(), "ADDTOSELECTED");
}

TEST_F(ObjectOps, CloseSnapsTheLastTaggedVertexToTheLowestOfEquallyNear) {
  CObject3D* a = Mesh("a", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  TagVertices(a, {0, 2});  // the last tagged one, (0, 0, 1), is taken
  CObject3D* b = Mesh("b", {{9, 9, 9}, {3, 1, 1}, {3, -1, 1}}, {{0, 2, 1}});
  AddWorld(a);
  AddWorld(b);
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  Run(325);
  ExpectNear(a->Coo, {3, 1, 0});
}

TEST_F(ObjectOps, RefusalsAndSmallBodies) {
  // Detach All Close refuses a multiple selection.
  AddWorld(Strip("strip", 2));
  Select({0});
  Run(15656);
  EXPECT_EQ(Message(), kNothing);

  // Smooth Normals marks the current object changed.
  Reset();
  CObject3D* o = Strip("strip", 2);
  AddWorld(o);
  o->Modified = 0;
  Run(250);
  EXPECT_EQ(o->Modified, 1);
  EXPECT_EQ(Last("tooltip"), "SMOOTH NORMALS");
  EXPECT_EQ(LastLog(), "SMOOTHNORMALS");

  // Detach All Close: one object per connected group, selected.
  Reset();
  CObject3D* two = Strip("two", 1);
  CObject3D* other = Strip("other", 1);
  for (int i = 0; i < other->nVertices; ++i) other->Vertices[i].Stok.y += 5;
  two->Add(other);
  DeleteObject(other);
  AddWorld(two);
  Run(15656);
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(World(0)->nFaces + World(1)->nFaces, 4);
  EXPECT_TRUE(WorldObjectSelected[0] && WorldObjectSelected[1]);
}

TEST_F(ObjectOps, UndoGivesBackTheSavedFile) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Linear: copies", 40153, [] {}, {"LINEAR"}},
      {"Detach: the split", 264, [] { TagFaces(World(1), {0}); }, {"DETACH"}},
      {"Extract: the appended copy", 687, [] { TagFaces(World(1), {0, 1}); }, {"EXTRACT"}},
      {"Add to selected: both objects", 285, [] {}, {"ADDTOSELECTED"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Strip("first", 2));
    AddWorld(Square("second"));
    World(1)->Coo.Init(2, 0, 1);
    Scene.Focus = 1;
    Scene.FocusOld = 0;
    c.state();
    EXPECT_EQ(UndoAndAgain(c.id), c.lines);
  }
}

}  // namespace
