// The dissociation and arrangement commands through the command entry: the
// grid layout, the scene recentring, the perturbations, the junction's
// refusals, the merge before the dissociation into elements, the quarters and
// the exterior selection.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/state/modes.h"  // Required for: BIDULE_SELECTED
#include "junction_tubes.h"
#include "remodel_fixture.h"
#include "render/api.h"  // Required for: Render

namespace {

class DissociateCommands : public RemodelTest {};

// A flat square of side 2 about (x, 0, z) as two faces.
void Square(std::vector<CVector>& p, std::vector<std::vector<int>>& f, float x, float z) {
  const int b = (int)p.size();
  p.insert(p.end(), {{x - 1, 0, z - 1}, {x + 1, 0, z - 1}, {x + 1, 0, z + 1}, {x - 1, 0, z + 1}});
  f.push_back({b, b + 1, b + 2});
  f.push_back({b, b + 2, b + 3});
}

std::vector<CVector> Positions(const CObject3D* o) {
  std::vector<CVector> p;
  for (int v = 0; v < o->nVertices; ++v) p.push_back(o->Vertices[v].Stok);
  return p;
}

TEST_F(DissociateCommands, GridLaysTheSelectedAddedObjectsOut) {
  // Planar radius 2: the spacing is 3 and a side of 3 objects.
  const struct {
    int n;
    std::vector<CVector> last;  // where the last two go
  } cases[] = {{9, {{3, 0, 0}, {3, 0, 3}}}, {10, {{3, 0, 3}, {6, 0, -3}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    Reset();
    TOGGLE_ADDED = TOGGLE_SELECTION = 1;
    AddAdded(Placed(Box("unselected"), CVector{7, 7, 7}));
    for (int i = 0; i < c.n; ++i) {
      AddAdded(Placed(Mesh("piece", {{2, 5, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 2}}), CVector{9, 9, 9}));
      WorldObjectSelected[1 + i] = 1;
    }
    Run(15641);
    ExpectNear(Added(0)->Coo, CVector{7, 7, 7});
    ExpectNear(Added(1)->Coo, CVector{-3, 0, -3});
    ExpectNear(Added(2)->Coo, CVector{-3, 0, 0});
    ExpectNear(Added(4)->Coo, CVector{0, 0, -3});
    ExpectNear(Added(c.n - 1)->Coo, c.last[0]);
    ExpectNear(Added(c.n)->Coo, c.last[1]);
  }
}

TEST_F(DissociateCommands, GridRefusesOutsideAMultipleSelectionOfAddedObjects) {
  const struct {
    bool added, selection;
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    Reset();
    AddAdded(Placed(Box("a"), CVector{9, 9, 9}));
    WorldObjectSelected[0] = 1;
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.selection;
    Run(15641);
    EXPECT_EQ(Message(), kNothingToDoText);
    ExpectNear(Added(0)->Coo, CVector{9, 9, 9});
  }
}

TEST_F(DissociateCommands, BoundingSceneMovesObjectsStoredPlacesAndLights) {
  // x spans 0 to 10 over both tables; y and z are centred already.
  AddWorld(Placed(Box("w", 2), CVector{1, 0, 0}));
  AddAdded(Placed(Box("a", 2), CVector{9, 0, 0}));
  Scene.AddedPlacements[0][1] = new AddedPlacement{{3, 1, 0}, {0, 0, 0}, {1, 1, 1}};
  const int lights = Render.lightCount;
  const CLight3D light = Render.lights[0];
  Render.lightCount = 1;
  Render.lights[0].pos[0] = 7, Render.lights[0].pos[1] = 2, Render.lights[0].pos[2] = 0;
  Render.lights[0].color[0] = 0.5f, Render.lights[0].color[1] = 0.25f, Render.lights[0].color[2] = 1;
  Run(667);
  const CLight3D moved = Render.lights[0];
  Render.lights[0] = light;
  Render.lightCount = lights;
  ExpectNear(World(0)->Coo, CVector{-4, 0, 0});
  ExpectNear(Added(0)->Coo, CVector{4, 0, 0});
  ExpectNear(Scene.AddedPlacements[0][1]->Position, CVector{-2, 1, 0});
  ExpectNear(CVector{moved.pos[0], moved.pos[1], moved.pos[2]}, CVector{2, 2, 0});
  ExpectNear(CVector{moved.color[0], moved.color[1], moved.color[2]}, CVector{0.5f, 0.25f, 1});
  EXPECT_FLOAT_EQ(moved.attenuation, 0.4f);
  EXPECT_FLOAT_EQ(moved.range, 50);
}

TEST_F(DissociateCommands, PerturbationsRepeatAndLogTheirLine) {
  const struct {
    int id;
    const char* line;
  } cases[] = {{15688, "RANDOMIZE"}, {15689, "RANDOMIZE2"}, {15690, "RANDOMIZE4"}, {15691, "RANDOMIZE05"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<CVector> runs[2];
    for (std::vector<CVector>& run : runs) {
      Reset();
      AddWorld(Box("box", 2));
      Run(c.id);
      run = Positions(World(0));
      EXPECT_EQ(Log(), std::vector<std::string>{c.line});
      EXPECT_EQ(Tooltip(), "RANDOMIZE");
    }
    Reset();
    AddWorld(Box("box", 2));
    const std::vector<CVector> before = Positions(World(0));
    ASSERT_EQ(runs[0].size(), before.size());
    ASSERT_EQ(runs[1].size(), before.size());
    bool moved = false;
    for (size_t v = 0; v < before.size(); ++v) moved = moved || (runs[0][v] - before[v]).Norme() > 1e-4f;
    EXPECT_TRUE(moved);
    for (size_t v = 0; v < runs[0].size(); ++v) ExpectNear(runs[0][v], runs[1][v], 0);
  }
}

TEST_F(DissociateCommands, JunctionRefusals) {
  const struct {
    const char* name;
    int selected;  // world objects selected in multiple selection; -1: vertex mode
    bool vertexMode;
    int focus, previous;
    const char* message;
  } cases[] = {
      {"four selected", 4, false, 0, 1, "Can not apply the junction fucntion with more than 3 selected objects."},
      {"two closed boxes", 2, false, 0, 1, "Can not apply the junction edges function."},
      {"one selected", 1, false, 0, 1, kNothingToDoText},
      {"vertex mode off", -1, false, 0, 1, "You must have vertex selection activated."},
      {"same object twice", -1, true, 1, 1, "You must have vertex selected between two different objects."},
      {"no previous object", -1, true, 1, -1, "You must have vertex selected between two different objects."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (int i = 0; i < 4; ++i) AddWorld(Placed(Box("box"), CVector{3.0f * i, 0, 0}));
    TOGGLE_SELECTION = c.selected >= 0;
    for (int i = 0; i < c.selected; ++i) WorldObjectSelected[i] = 1;
    Scene.VertexTagsMode = c.vertexMode;
    Scene.Focus = c.focus;
    Scene.FocusOld = c.previous;
    Run(15767);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Scene.nbWorld, 4);
    EXPECT_EQ(Tooltip(), "");
  }
}

// Two open tubes one above the other, both selected.
void TwoTubes() {
  for (int i = 0; i < 2; ++i) {
    CObject3D* o = new CObject3D;
    junction_tubes::Tube(*o, 12, 1, {0, 0, 0}, 1.5f * i, 1.5f * i + 1);
    snprintf(o->Name, OBJECT_NAME_SIZE, "tube%d", i);
    o->Status = 1;
    AddWorld(o);
    WorldObjectSelected[i] = 1;
  }
  TOGGLE_SELECTION = 1;
}

TEST_F(DissociateCommands, JunctionAppendsTheJoinCentredOnItsBox) {
  TwoTubes();
  Run(15767);
  ASSERT_EQ(Scene.nbWorld, 3);
  CObject3D* r = World(2);
  EXPECT_GE(r->nFaces, 22);
  EXPECT_NEAR(r->Coo.y, 1.25f, 1e-3);  // the joined ends lie between y 1 and 1.5
  EXPECT_EQ(Tooltip(), "JUNCTION EDGES CLOSE");
  EXPECT_EQ(World(0)->nFaces, 24);  // the joined objects stay
}

TEST_F(DissociateCommands, MergeThenDissociateKeepsEveryFace) {
  // Three separate boxes, one of them empty (kind 0): the merge is of kind 0
  // and the dissociation gives the three boxes back.
  for (int i = 0; i < 3; ++i) {
    AddWorld(Placed(Box("box", 1, i == 1 ? 0 : 2), CVector{3.0f * i, 0, 0}));
    WorldObjectSelected[i] = 1;
  }
  AddWorld(Placed(Box("apart", 1, 1), CVector{0, 9, 0}));
  TOGGLE_SELECTION = 1;
  BIDULE_SELECTED = 1;
  Run(15717);
  ASSERT_EQ(Scene.nbWorld, 4);
  int faces = 0, pieces = 0;
  for (int i = 0; i < 4; ++i) {
    if (strcmp(World(i)->Name, "apart") == 0) continue;
    ++pieces;
    faces += World(i)->nFaces;
    EXPECT_STREQ(World(i)->Name, "ELEMENTS");
    EXPECT_EQ(World(i)->Status, 0);
  }
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(faces, 36);
  EXPECT_EQ(BIDULE_SELECTED, 0);
  EXPECT_EQ(TOGGLE_SELECTION, 1);  // the pieces come selected
  EXPECT_EQ(Tooltip(), "DISSOCIATE ELEMENTS");
}

TEST_F(DissociateCommands, ElementsWithNothingSelectedStillDissociateTheCurrentObject) {
  std::vector<CVector> p;
  std::vector<std::vector<int>> f;
  Square(p, f, -3, 0);
  Square(p, f, 3, 0);
  AddWorld(Mesh("two", p, f));
  TOGGLE_SELECTION = 1;
  Run(15717);
  EXPECT_EQ(Shown("infos").front(), kNothingToDoText);
  EXPECT_EQ(Scene.nbWorld, 2);
  EXPECT_STREQ(World(0)->Name, "ELEMENTS");
}

TEST_F(DissociateCommands, GridOfPartialsSplitsByQuarter) {
  const struct {
    const char* name;
    std::vector<CVector> centres;
    int parts;
  } cases[] = {
      {"four squares apart", {{-3, 0, -3}, {3, 0, -3}, {-3, 0, 3}, {3, 0, 3}}, 4},
      {"one connected sheet", {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Box("kept"));
    std::vector<CVector> p;
    std::vector<std::vector<int>> f;
    if (c.parts == 1) {
      // A 2 x 2 grid of squares sharing their edges.
      for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) p.push_back(CVector{x - 1.0f, 0, z - 1.0f});
      for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x) {
          const int a = z * 3 + x;
          f.push_back({a, a + 1, a + 4});
          f.push_back({a, a + 4, a + 3});
        }
    } else {
      for (const CVector& at : c.centres) Square(p, f, at.x, at.z);
    }
    CObject3D* o = Mesh("sheet", p, f);
    o->Rot = CVector{0, 30, 0};
    AddWorld(Placed(o, CVector{5, 0, 0}));
    Scene.Focus = 1;
    Run(15658);
    ASSERT_EQ(Scene.nbWorld, 1 + c.parts);
    EXPECT_EQ(WorldObjectSelected[0], 0);
    int faces = 0;
    for (int i = 1; i <= c.parts; ++i) {
      EXPECT_EQ(WorldObjectSelected[i], 1) << i;
      ExpectNear(World(i)->Rot, CVector{0, 0, 0});
      faces += World(i)->nFaces;
      if (c.parts == 4) EXPECT_EQ(World(i)->nFaces, 2) << i;
    }
    EXPECT_EQ(faces, 8);
    EXPECT_EQ(TOGGLE_SELECTION, 1);
  }
}

TEST_F(DissociateCommands, SceneDisplaceOpensItsDialog) {
  AddWorld(Box("box"));
  Run(668);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"DisplaceC"});
}

TEST_F(DissociateCommands, ExteriorSwitchesToFaceSelection) {
  AddWorld(Box("box", 2, 1));
  TOGGLE_SELECTION = 1;
  Run(15718);
  EXPECT_EQ(Message(), kNothingToDoText);
  EXPECT_EQ(Scene.FacesMode, 0);
  TOGGLE_SELECTION = 0;
  Scene.VertexTagsMode = 1;
  Run(15718);
  EXPECT_EQ(Scene.FacesMode, 1);
  EXPECT_EQ(Scene.VertexTagsMode, 0);
  EXPECT_EQ(Tooltip(), "GET EXTERIOR");
}

TEST_F(DissociateCommands, JunctionUndoRow) {
  TwoTubes();
  UndoRow(15767);
}

// Two selected squares lying on each other.
void TwoOverlappingSquares() {
  for (int i = 0; i < 2; ++i) {
    std::vector<CVector> p;
    std::vector<std::vector<int>> f;
    Square(p, f, 0.25f * i, 0);
    AddWorld(Mesh(i ? "upper" : "lower", p, f));
    WorldObjectSelected[i] = 1;
  }
  TOGGLE_SELECTION = 1;
}

TEST_F(DissociateCommands, CoplanarsMoveTheLaterObjectApart) {
  TwoOverlappingSquares();
  Run(15682);
  ExpectNear(World(0)->Coo, CVector{0, 0, 0});
  EXPECT_GT(World(1)->Coo.Norme(), 0);
  EXPECT_EQ(Tooltip(), "DISSOCIATE COPLANARS");
  Reset();
  TwoOverlappingSquares();
  TOGGLE_SELECTION = 0;
  Run(15682);
  EXPECT_EQ(Message(), kNothingToDoText);
}

TEST_F(DissociateCommands, CoplanarsUndoRow) {
  TwoOverlappingSquares();
  UndoRow(15682);
}

TEST_F(DissociateCommands, UndoRows) {
  for (const int id : {15689, 15658}) {
    SCOPED_TRACE(id);
    Reset();
    std::vector<CVector> p;
    std::vector<std::vector<int>> f;
    Square(p, f, -3, -3);
    Square(p, f, 3, 3);
    AddWorld(Placed(Box("floor", 2, 1), CVector{0, -2, 0}));
    AddWorld(Placed(Mesh("tiles", p, f), CVector{1, 0, 0}));
    Scene.Focus = 1;
    UndoRow(id);
  }
}

}  // namespace
