// The vertex operations through the command entry: the tag tools, the merges,
// duplicates and cuts of tagged vertices, their refusals and undo.
#include <functional>

#include "topology_fixture.h"

namespace {

const char kVertices[] = "You can not apply such operation without select vertices.";

class VertexOps : public TopologyTest {
 protected:
  // A square tube along x of two segments: ring k (x = k, k = 0..2) holds
  // vertices 4k..4k+3 at (y, z) = (0, 0), (1, 0), (1, 1), (0, 1). Rings 0
  // and 2 are its open borders.
  static CObject3D* Tube() {
    const float yz[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<CVector> p;
    std::vector<std::vector<int>> f;
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 4; ++c) p.push_back({(float)k, yz[c][0], yz[c][1]});
    for (int k = 0; k < 2; ++k)
      for (int c = 0; c < 4; ++c) {
        const int a = 4 * k + c, b = 4 * k + (c + 1) % 4;
        f.push_back({a, b, b + 4});
        f.push_back({a, b + 4, a + 4});
      }
    return Mesh("tube", p, f);
  }
  static bool Uses(const CObject3D* o, int face, int lo, int hi) {
    const CFace& f = o->Faces[face];
    for (int v : {f.v0, f.v1, f.v2})
      if (v >= lo && v <= hi) return true;
    return false;
  }
};

TEST_F(VertexOps, RefusalsOutsideVertexMode) {
  struct Case {
    int id;
    const char* message;
  };
  const Case cases[] = {{15694, kVertices}, {40208, kVertices}, {16366, kVertices}, {266, kVertices},
                        {15773, kVertices}, {268, kVertices},   {15685, kNothing},  {15714, kNothing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    CObject3D* o = Tube();
    TagVertices(o, {4, 5});
    AddWorld(o);
    Run(c.id);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(World(0), o);
    EXPECT_EQ(o->nVertices, 12);
  }
}

TEST_F(VertexOps, TagToolsInVertexMode) {
  // Vertex 5 tagged; 2 is within the weld distance of 5, 9 of 2 only.
  std::vector<CVector> p;
  for (int i = 0; i < 10; ++i) p.push_back({10.0f * i, 0, 0});
  p[5] = {5, 0, 0};
  p[2] = {5.002f, 0, 0};
  p[9] = {5.004f, 0, 0};
  CObject3D* o = Mesh("points", p, {});
  TagVertices(o, {5});
  AddWorld(o);
  Scene.VertexTagsMode = 1;
  Run(15694);
  EXPECT_EQ(TaggedVertices(o), (std::vector<int>{2, 5}));

  // Invert Tags looks at the lowest bit: 2 becomes 1, 1 becomes 0, 0 becomes 1.
  o->Vertices[0].tag = 2;
  Run(16025);
  EXPECT_EQ(o->Vertices[0].tag, 1);
  EXPECT_EQ(o->Vertices[5].tag, 0);
  EXPECT_EQ(o->Vertices[1].tag, 1);

  Run(16227);
  EXPECT_TRUE(TaggedVertices(o).empty());
}

TEST_F(VertexOps, SelectionsOfTheMeshOperationsBecomeTheVertexTags) {
  // The open borders of the tube are its rings 0 and 2.
  CObject3D* o = Tube();
  AddWorld(o);
  Run(15768);
  EXPECT_EQ(TaggedVertices(o), (std::vector<int>{0, 1, 2, 3, 8, 9, 10, 11}));
  EXPECT_EQ(Scene.VertexTagsMode, 1);

  // Outside vertex mode the radius is a hundredth of the object's.
  Reset();
  AddWorld(Tube());
  Run(15862);
  EXPECT_EQ(Message(), "Object Radius x 0.01 Select Vertices");

  // The volume tags switch to vertex mode even without two objects.
  Reset();
  AddWorld(Tube());
  Scene.FacesMode = 1;
  Run(16230);
  EXPECT_EQ(Scene.VertexTagsMode, 1);
  EXPECT_EQ(Scene.FacesMode, 0);
}

TEST_F(VertexOps, MergeAndCloseByShift) {
  // Vertices 2 and 3 of the strip (x = 1) meet at (1, 0, 0.5); their
  // mappings (0, 0) and (1, 1).
  struct Case {
    const char* name;
    int id;
    bool shift;
    int vertices;
    float u;  // the mapping u of vertex 2's place afterwards
  };
  const Case cases[] = {
      {"Merge: mapping averaged, welded", 40208, false, 5, 0.5f},
      {"Merge, Shift: mapping kept, not welded", 40208, true, 6, 0},
      {"Close: mapping kept", 16366, false, 6, 0},
      {"Close, Shift: mapping averaged", 16366, true, 6, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Strip("strip", 2);
    o->Vertices[3].Map.Init(1, 1);
    TagVertices(o, {2, 3});
    AddWorld(o);
    Scene.VertexTagsMode = 1;
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    TabKeys[KEY_LSHIFT] = 0;
    CObject3D* r = World(0);
    ASSERT_EQ(r->nVertices, c.vertices);
    int at = -1;
    for (int i = 0; i < r->nVertices; ++i)
      if ((r->Vertices[i].Stok - CVector{1, 0, 0.5f}).Norme() < 1e-6f && at < 0) at = i;
    ASSERT_GE(at, 0);
    EXPECT_NEAR(r->Vertices[at].Map.x, c.u, 1e-6f);
  }

  // Every vertex tagged: the merge refuses, the collapse changes nothing but
  // marks the object changed.
  Reset();
  CObject3D* o = Strip("strip", 1);
  TagVertices(o, {0, 1, 2, 3});
  AddWorld(o);
  Scene.VertexTagsMode = 1;
  Run(40208);
  EXPECT_EQ(Message(), kVertices);
  EXPECT_EQ(World(0), o);
  o->Modified = 0;
  Run(16366);
  ExpectNear(o->Vertices[3].Stok, {1, 0, 1});
  EXPECT_EQ(o->Modified, 1);
}

TEST_F(VertexOps, MergeWithCommandAppendsTheBridge) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full table" : "room");
    Reset();
    CObject3D* o = Tube();
    TagVertices(o, {0, 1, 2, 3, 8, 9, 10, 11});
    AddWorld(o);
    Scene.VertexTagsMode = 1;
    const std::vector<unsigned char> before = Save("before.qel");
    if (full) Scene.nbWorld = SCENE_OBJECTS;
    TabKeys[KEY_LCOMMAND] = 1;
    Run(40208);
    TabKeys[KEY_LCOMMAND] = 0;
    EXPECT_EQ(World(0), o);
    if (full) {
      EXPECT_EQ(Message(), kWorldFull);
      EXPECT_EQ(Scene.Focus, 0);
      Scene.nbWorld = 1;
      EXPECT_EQ(Save("after.qel"), before);
      continue;
    }
    ASSERT_EQ(Scene.nbWorld, 2) << Message();
    EXPECT_EQ(Scene.Focus, 1);
    EXPECT_GT(World(1)->nFaces, 0);
  }
}

TEST_F(VertexOps, DuplicateSplitAndDouble) {
  // Three tagged vertices out of ten: thirteen, the last three tagged and unused.
  CObject3D* o = Mesh("ten", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0},
                              {3, 1, 0}, {4, 1, 0}},
                      {{0, 5, 1}, {1, 6, 2}, {2, 7, 3}, {3, 8, 4}, {5, 6, 1}, {6, 7, 2}, {7, 8, 3}, {8, 9, 4}});
  TagVertices(o, {1, 4, 7});
  AddWorld(o);
  Scene.VertexTagsMode = 1;
  Run(268);
  ASSERT_EQ(o->nVertices, 13);
  EXPECT_EQ(TaggedVertices(o), (std::vector<int>{10, 11, 12}));
  ExpectNear(o->Vertices[11].Stok, {4, 0, 0});
  for (int f = 0; f < o->nFaces; ++f) EXPECT_FALSE(Uses(o, f, 10, 12));

  // Split Edges halves the edge between the two tagged vertices.
  Reset();
  CObject3D* s = Strip("strip", 2);
  TagVertices(s, {2, 3});
  AddWorld(s);
  Scene.VertexTagsMode = 1;
  Run(266);
  EXPECT_EQ(World(0)->nVertices, 7);
  EXPECT_EQ(World(0)->nFaces, 6);

  // Double Vertices along the middle ring: the faces of the first segment
  // take copies 12 to 15, the second keeps 4 to 7; the tube comes apart.
  Reset();
  CObject3D* t = Tube();
  TagVertices(t, {4, 5, 6, 7});
  AddWorld(t);
  Scene.VertexTagsMode = 1;
  Run(15773);
  ASSERT_EQ(t->nVertices, 16);
  EXPECT_EQ(TaggedVertices(t), (std::vector<int>{12, 13, 14, 15}));
  for (int f = 0; f < 8; ++f) {
    EXPECT_FALSE(Uses(t, f, 4, 7)) << f;
    EXPECT_EQ(t->Faces[f].tag2, 1);
  }
  for (int f = 8; f < 16; ++f) {
    EXPECT_FALSE(Uses(t, f, 12, 15)) << f;
    EXPECT_EQ(t->Faces[f].tag2, 0);
  }

  // No face holds two tagged vertices: no plane to cut along.
  Reset();
  CObject3D* apart = Tube();
  TagVertices(apart, {0, 10});
  AddWorld(apart);
  Scene.VertexTagsMode = 1;
  Run(15773);
  EXPECT_EQ(Message(), kNothing);
  EXPECT_EQ(apart->nVertices, 12);
}

TEST_F(VertexOps, UndoGivesBackTheSavedFile) {
  struct Case {
    const char* name;
    int id;
    bool command;
    std::vector<int> tags;
    std::vector<std::string> lines;
    int undos;  // the Command form records the append after the copies
    bool added = false;
  };
  const Case cases[] = {
      {"Duplicate: copies", 268, false, {4, 5}, {"VERTICES DUPLICATE"}, 1},
      {"Merge to Single: copies", 40208, false, {4, 5}, {"VERTICES MERGE SINGLE"}, 1},
      {"Merge to Single, Command: the appended object", 40208, true, {0, 1, 2, 3, 8, 9, 10, 11},
       {"VERTICES MERGE SINGLE"}, 2},
      {"Split Edges: copies", 266, false, {4, 5}, {"VERTICES SPLIT"}, 1},
      {"Merge to Single, Command, added objects: the appended object", 40208, true, {0, 1, 2, 3, 8, 9, 10, 11},
       {"VERTICES MERGE SINGLE"}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    TOGGLE_ADDED = c.added;
    (c.added ? AddAdded : AddWorld)(Box("box", 1));
    CObject3D* o = Tube();
    o->Coo.Init(2, 0, 1);
    TagVertices(o, c.tags);
    (c.added ? AddAdded : AddWorld)(o);
    Scene.Focus = 1;
    Scene.VertexTagsMode = 1;
    TabKeys[KEY_LCOMMAND] = c.command;
    const std::vector<unsigned char> before = Save("before.qel");
    Run(c.id);
    const std::vector<unsigned char> after = Save("after.qel");
    EXPECT_NE(after, before);
    EXPECT_EQ(Log(), c.lines);
    for (int k = 0; k < c.undos; ++k) {
      UndoStep();
      EXPECT_EQ(Save("undone.qel"), before);
    }
    EXPECT_TRUE(Log().empty());
    Run(c.id);
    EXPECT_EQ(Save("again.qel"), after);
    TabKeys[KEY_LCOMMAND] = 0;
  }
}

}  // namespace
