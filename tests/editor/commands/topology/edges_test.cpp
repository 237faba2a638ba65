// The edge and border commands through the command entry: levels of detail,
// the linearize tolerances, the removal of hanging faces, their refusals and
// undo.
#include <functional>

#include "topology_fixture.h"

namespace {

class Edges : public TopologyTest {
 protected:
  static CObject3D* Ball() {
    CObject3D* o = new CObject3D;
    o->Sphere(1, 16);
    return o;
  }
  static int DetailFaces() { return Added(0)->child ? Added(0)->child->nFaces : 0; }
};

TEST_F(Edges, LevelsOfDetail) {
  // A ball of 480 faces.
  TOGGLE_ADDED = 1;
  AddAdded(Ball());
  ASSERT_EQ(Added(0)->nFaces, 480);
  Run(16089);
  EXPECT_EQ(DetailFaces(), 240);
  EXPECT_EQ(Last("tooltip"), "CREATE LOD HALF");
  // From the object each time: the same half again.
  Run(16089);
  EXPECT_EQ(DetailFaces(), 240);

  // From the level of detail: a half, then a quarter.
  Reset();
  TOGGLE_ADDED = 1;
  AddAdded(Ball());
  Run(16092);
  EXPECT_EQ(DetailFaces(), 240);
  Run(16092);
  EXPECT_EQ(DetailFaces(), 120);
  EXPECT_EQ(Last("tooltip"), "CREATE REDUCE HALF");

  // With an impostor a depth only drops the level of detail, the halving
  // leaves it.
  CObject3D* detail = Added(0)->child;
  Added(0)->Impostor = 0;
  Run(16092);
  EXPECT_EQ(Added(0)->child, detail);
  Run(16091);
  EXPECT_EQ(Added(0)->child, nullptr);

  // World objects have none.
  Reset();
  AddWorld(Ball());
  Run(16089);
  EXPECT_EQ(Message(), kNothing);
  EXPECT_EQ(World(0)->child, nullptr);
}

TEST_F(Edges, LinearizeTolerances) {
  // The square's coincident pairs merge when the mapping gap is below
  // k x SMALLF3 x 4 (x 40 with Command in object mode).
  // The line carries the two tolerances the weld took, float for float.
  struct Case {
    const char* name;
    int id;
    float gap;
    bool command;
    int vertices;
    const char* line;
  };
  const Case cases[] = {
      {"Approximate: 0.04", 16297, 0.03f, false, 4, "LINEARIZE 9.99999975e-06 0.0399999991"},
      {"Approximate above 0.04", 16297, 0.06f, false, 6, "LINEARIZE 9.99999975e-06 0.0399999991"},
      {"Approximate More: 0.08", 16298, 0.06f, false, 4, "LINEARIZE 9.99999975e-06 0.0799999982"},
      {"Approximate, Command: 0.4", 16297, 0.3f, true, 4, "LINEARIZE 9.99999975e-06 0.399999976"},
      {"Approximate More, Command: 0.8", 16298, 0.9f, true, 6, "LINEARIZE 9.99999975e-06 0.799999952"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Square("square", c.gap));
    TabKeys[KEY_LCOMMAND] = c.command;
    Run(c.id);
    TabKeys[KEY_LCOMMAND] = 0;
    EXPECT_EQ(World(0)->nVertices, c.vertices);
    EXPECT_EQ(Log(), std::vector<std::string>{c.line});
    EXPECT_EQ(Last("tooltip"), "LINEAR APPROX");
  }
}

TEST_F(Edges, HangingFacesAndRefusals) {
  // A strip of three squares: one pass takes its two end faces; until none
  // stops when the next pass would take every face left.
  for (const int id : {16041, 16042}) {
    SCOPED_TRACE(id);
    Reset();
    AddWorld(Strip("strip", 3));
    Run(id);
    EXPECT_EQ(World(0)->nFaces, id == 16041 ? 4 : 2);
  }

  Reset();
  AddWorld(Strip("strip", 2));
  Select({0});
  Run(15843);
  EXPECT_EQ(Message(), kNothing);

  Reset();
  AddWorld(Strip("strip", 2));
  Run(16010);
  EXPECT_EQ(Message(), "You must select a volum of vertices");

  // The flattened border is left as the vertex tags.
  Reset();
  CObject3D* o = Strip("strip", 2);
  AddWorld(o);
  Run(15843);
  EXPECT_EQ(Last("tooltip"), "APPLY FLATTEN");
  EXPECT_EQ(TaggedVertices(World(0)).size(), (size_t)World(0)->nVertices);
}

TEST_F(Edges, UndoGivesBackTheSavedFile) {
  struct Case {
    const char* name;
    int id;
  };
  for (const Case& c : {Case{"Linearize Approximate: copies", 16297}, Case{"Single Iteration: copies", 16041},
                        Case{"Flatten Edges Oriented: copies", 15844}}) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Box("box", 1));
    CObject3D* o = Strip("strip", 3);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.y = 0.1f * (i % 3);
    CObject3D* square = Square("square", 0.01f);
    o->Add(square);
    DeleteObject(square);
    o->Coo.Init(2, 0, 1);
    AddWorld(o);
    Scene.Focus = 1;
    UndoAndAgain(c.id);
  }
}

}  // namespace
