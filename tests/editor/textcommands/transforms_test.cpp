// The selection transforms and the lines built on them: the axis-scale steps,
// the keyboard move and turn steps, placement and pivots, and the object-table
// commands of the tail (merge, duplicate, delete); the round trips replay what
// the editor's own step, axis-scale and delete commands logged.
#include <gtest/gtest.h>
#include <math.h>

#include <set>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/state/extra_undo.h"  // CALC_METABALLS
#include "editor/text/editinput.h"    // TabKeys
#include "editor/textcommands/selectiontransforms.h"
#include "modelling/bones/bonetree.h"
#include "platform/kit/log.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene_tables_text.h"
#include "textcommands_fixture.h"
#include "world/vegetal.h"

namespace {

using namespace textcommands_test;

class Transforms : public LinesTest {
 protected:
  void TearDown() override {
    TOGGLE_SELECTSHAPE = TOGGLE_SELECTPATHS = 0;
    SelectedLight = -1;
    Render.lightCount = 0;
    memset(TabKeys, 0, sizeof TabKeys);
    LinesTest::TearDown();
  }
  // One world (or added) cube of side `side` at p, current.
  static CObject3D* One(float side, CVector p = CVector{0, 0, 0}, int added = 0) {
    CObject3D* o = Cube(side);
    o->Coo = p;
    if (added)
      Scene.Added[Scene.nbAdded++] = o;
    else
      Scene.World[Scene.nbWorld++] = o;
    TOGGLE_ADDED = added;
    Scene.Focus = (added ? Scene.nbAdded : Scene.nbWorld) - 1;
    return o;
  }
};

void ExpectNear(const CVector& v, const CVector& e, float tol = 1e-4f) {
  EXPECT_NEAR(v.x, e.x, tol);
  EXPECT_NEAR(v.y, e.y, tol);
  EXPECT_NEAR(v.z, e.z, tol);
}

std::vector<CVector> Positions(const CObject3D* o) {
  std::vector<CVector> p;
  for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Stok);
  return p;
}

std::vector<CVector> WorldPositions(CObject3D* o) {
  o->Calculate();
  std::vector<CVector> p;
  for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Calc);
  return p;
}

void ExpectSamePoints(const std::vector<CVector>& a, const std::vector<CVector>& b, float tol = 1e-4f) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectNear(a[i], b[i], tol);
  }
}

// ---- Axis-scale steps ----

// A cube of side 4 (largest coordinate 2 on each axis) grown by the step d
// gets (d + 2) / 2 on that axis.
TEST_F(Transforms, AxisScaleStepsGrowTheCurrentObjectsExtent) {
  const struct {
    const char* line;
    float fx, fy, fz;
  } cases[] = {
      {"SPOSX", 1.05f, 1, 1},       // code 5: (0.1, 0, 0)
      {"SNEGX", 0.95f, 1, 1},       {"SPOSY SPACE", 1, 1.5f, 1},     {"SNEGY SPACE", 1, 0.5f, 1},
      {"SPOSZ ++", 1, 1, 1.5f},     // large; the spread alone is for a multiple selection
      {"SNEGZ SPACE CTRL", 1, 1, 0.5f}, {"SPOSX RETURN", 1.05f, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    CObject3D* o = One(4, CVector{1, 2, 3});
    const std::vector<CVector> before = Positions(o);
    EXPECT_EQ(Run(c.line), 1);
    for (size_t i = 0; i < before.size(); ++i)
      ExpectNear(o->Vertices[i].Stok, CVector{before[i].x * c.fx, before[i].y * c.fy, before[i].z * c.fz});
    ExpectNear(o->Coo, CVector{1, 2, 3});
  }
}

TEST_F(Transforms, AnAxisWithoutExtentKeepsItsSize) {
  CObject3D* o = One(2);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.z = 0;  // flat
  const std::vector<CVector> before = Positions(o);
  script_ScaleSelectedWO(&Scene, 0, 0, 1);
  ExpectSamePoints(Positions(o), before);
  EXPECT_EQ(Run("SPOSZ SPACE"), 1);
  ExpectSamePoints(Positions(o), before);
}

// Cubes of side 1 at x = 0 and x = 4: centre 2, extent 0.5, SPOSX SPACE gives
// the factor (1 + 0.5) / 0.5 = 3 along x.
TEST_F(Transforms, AxisScaleOfAMultipleSelectionSpreadsAboutTheGroupCentre) {
  const struct {
    const char* line;
    bool scaled;
  } cases[] = {{"SPOSX SPACE", true}, {"SPOSX SPACE RETURN", false}, {"SPOSX ++", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    MakeScene(3, 0);
    Scene.World[2]->Coo = CVector{4, 0, 0};
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    Scene.Focus = 1;
    EXPECT_EQ(Run(c.line), 1);
    ExpectNear(Scene.World[0]->Coo, CVector{-4, 0, 0});
    ExpectNear(Scene.World[2]->Coo, CVector{8, 0, 0});
    ExpectNear(Scene.World[1]->Coo, CVector{1, 0, 0});  // not flagged
    EXPECT_EQ(Scene.Focus, 1);
    const float x = Scene.World[0]->Vertices[0].Stok.x;
    EXPECT_FLOAT_EQ(fabsf(x), c.scaled ? 1.5f : 0.5f);
    EXPECT_FLOAT_EQ(fabsf(Scene.World[1]->Vertices[0].Stok.x), 0.5f);
  }
}

TEST_F(Transforms, AMetaballOfTheSelectionScalesUniformlyInPlace) {
  MakeScene(2, 0);
  Scene.World[1]->Coo = CVector{4, 0, 0};
  Scene.World[0]->Status = 666;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  CALC_METABALLS = 0;
  EXPECT_EQ(Run("SPOSX SPACE"), 1);
  ExpectNear(Scene.World[0]->Coo, CVector{0, 0, 0});
  for (int i = 0; i < Scene.World[0]->nVertices; ++i) {
    const CVector& p = Scene.World[0]->Vertices[i].Stok;
    EXPECT_FLOAT_EQ(fabsf(p.x), 1.5f);
    EXPECT_FLOAT_EQ(fabsf(p.y), 1.5f);
    EXPECT_FLOAT_EQ(fabsf(p.z), 1.5f);
  }
  EXPECT_EQ(CALC_METABALLS, 1);
  CALC_METABALLS = 0;
}

// The range grows by the sum of the steps (a product would be 0 for any
// one-axis step) and never drops below 0.1.
TEST_F(Transforms, LightsModeGrowsTheSelectedLightsRange) {
  const struct {
    const char* line;
    float range, expected;
  } cases[] = {{"SPOSX", 5, 5.1f}, {"SNEGY SPACE", 5, 4}, {"SNEGZ SPACE", 0.5f, 0.1f}, {"SPOSZ SPACE", 0.1f, 1.1f}};
  MakeScene(1, 0);
  Scene.Focus = 0;
  TOGGLE_AMPOULES = 1;
  Render.lightCount = 2;
  SelectedLight = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Render.lights[0].range = 7;
    Render.lights[1].range = c.range;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_NEAR(Render.lights[1].range, c.expected, 1e-5f);
    EXPECT_FLOAT_EQ(Render.lights[0].range, 7);
  }
  // No valid light: nothing.
  SelectedLight = 2;
  EXPECT_EQ(Run("SPOSX SPACE"), 1);
  EXPECT_NEAR(Render.lights[1].range, 1.1f, 1e-5f);
  EXPECT_FLOAT_EQ(fabsf(Scene.World[0]->Vertices[0].Stok.x), 0.5f);
}

TEST_F(Transforms, ThePathsTakeTheStepAlone) {
  CObject3D* o = One(2, CVector{1, 1, 1});
  const std::vector<CVector> before = Positions(o);
  for (const char* line : {"SPOSX", "TNEGZ", "RPOSY SPACE", "TPOSX SPACE"}) {
    for (int shape = 0; shape < 2; ++shape) {
      SCOPED_TRACE(std::string(line) + (shape ? " shaping path" : " animation paths"));
      TOGGLE_SELECTSHAPE = shape;
      TOGGLE_SELECTPATHS = !shape;
      EXPECT_EQ(Run(line), 1);
      ExpectSamePoints(Positions(o), before);
      ExpectNear(o->Coo, CVector{1, 1, 1});
      ExpectNear(o->Rot, CVector{0, 0, 0});
    }
  }
}

// Tagged vertices x > 0 of a cube of side 2 (radius sqrt 3): SPOSX in vertex
// mode stretches them along x about their mean (x = 1), which leaves them in
// place: the side has no extent along x. SPOSY stretches the side in y.
TEST_F(Transforms, AxisScaleInVertexModeStretchesTheTaggedVertices) {
  CObject3D* o = One(2);
  Scene.VertexTagsMode = 1;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].Stok.x > 0;
  const std::vector<CVector> before = Positions(o);
  EXPECT_EQ(Run("SPOSX"), 1);
  ExpectSamePoints(Positions(o), before);
  EXPECT_EQ(Run("SPOSY SPACE"), 1);
  const float r = sqrtf(3.0f), f = (1 + r) / r;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& b = before[i];
    ExpectNear(o->Vertices[i].Stok, CVector{b.x, b.x > 0 ? b.y * f : b.y, b.z});
    EXPECT_EQ(o->Vertices[i].tag, b.x > 0 ? 1 : 0);  // the selection survives the normals
  }
}

// ---- Vertex stretch, axes of the cloud, moves with morph keys ----

TEST_F(Transforms, StretchCarriesTheMorphKeys) {
  const struct {
    const char* name;
    int shift;
    bool key0, key1;
  } cases[] = {{"every key", 0, true, true}, {"only the current key with Shift", 1, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* o = Cube(2);
    o->nKeys = 2;
    o->CurrentKey = 1;
    for (int k = 0; k < 2; ++k) {
      o->Keys[k] = new CShortVertex[o->nVertices];
      for (int i = 0; i < o->nVertices; ++i)
        o->Keys[k][i].Stok = o->Vertices[i].Stok, o->Keys[k][i].Norm = o->Vertices[i].Norm;
    }
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].Stok.x > 0;
    TabKeys[329] = c.shift;
    script_ScaleVertices(o, CVector{0, 1, 0}, 1);
    const float r = sqrtf(3.0f), f = (1 + r) / r;
    for (int i = 0; i < o->nVertices; ++i) {
      const bool tagged = o->Vertices[i].Stok.x > 0;
      const float y = o->Vertices[i].Stok.y;
      EXPECT_NEAR(fabsf(y), tagged ? f : 1, 1e-5f);
      EXPECT_NEAR(o->Keys[0][i].Stok.y, c.key0 ? y : (y > 0 ? 1 : -1), 1e-5f) << i;
      EXPECT_NEAR(o->Keys[1][i].Stok.y, c.key1 ? y : (y > 0 ? 1 : -1), 1e-5f) << i;
    }
    TabKeys[329] = 0;
    DeleteObject(o);
  }
}

TEST_F(Transforms, StretchOfANanMeanChangesNothing) {
  CObject3D* o = Cube(2);
  o->Vertices[0].tag = 1;
  o->Vertices[0].Stok.x = NAN;
  o->Vertices[1].tag = 1;
  const CVector b = o->Vertices[1].Stok;
  script_ScaleVertices(o, CVector{1, 0, 0}, 1);
  EXPECT_STREQ(POK_INFO_Text, "Nan found in vertices, can not proceed. Clean the mesh.");
  ExpectNear(o->Vertices[1].Stok, b);
  DeleteObject(o);
}

TEST_F(Transforms, AxesOfAVertexCloud) {
  CObject3D* o = Cube(2);
  // Tagged: three points on the line through (1, 1, 0) and a small offset in z.
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
  const CVector pts[4] = {{-2, -2, 0}, {0, 0, 0.1f}, {2, 2, 0}, {0, 0, -0.1f}};
  for (int i = 0; i < 4; ++i) o->Vertices[i].Stok = pts[i], o->Vertices[i].tag = 1;
  AxisX = AxisY = AxisZ = CVector{0, 0, 0};
  CalculateAxisVertexCloud(o);
  const CVector axes[3] = {AxisX, AxisY, AxisZ};
  int along = 0, across = 0;
  for (const CVector& a : axes) {
    EXPECT_NEAR(a.Norme(), 1, 1e-4f);
    if (fabsf(fabsf(a.x) - 0.7071f) < 1e-3f && fabsf(fabsf(a.y) - 0.7071f) < 1e-3f && fabsf(a.z) < 1e-3f &&
        a.x * a.y > 0)
      ++along;
    if (fabsf(fabsf(a.z) - 1) < 1e-3f) ++across;
  }
  EXPECT_EQ(along, 1);
  EXPECT_EQ(across, 1);
  // No tagged vertex: the axes stay.
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
  AxisX = CVector{9, 9, 9};
  CalculateAxisVertexCloud(o);
  ExpectNear(AxisX, CVector{9, 9, 9});
  DeleteObject(o);
}

TEST_F(Transforms, MoveOfTaggedVerticesCarriesTheKeys) {
  CObject3D* o = Cube(2);
  o->nKeys = 1;
  o->Keys[0] = new CShortVertex[o->nVertices];
  for (int i = 0; i < o->nVertices; ++i) {
    o->Keys[0][i].Stok = o->Vertices[i].Stok + CVector{0, 5, 0};
    o->Keys[0][i].Norm = o->Vertices[i].Norm;
    o->Vertices[i].tag = i == 0;
  }
  const std::vector<CVector> before = Positions(o);
  const CVector key0 = o->Keys[0][0].Stok;
  script_MoveVertices(o, CVector{4, -8, 2});
  ExpectNear(o->Vertices[0].Stok, before[0] + CVector{1, -2, 0.5f});
  // The key vertex has the same normal: the same move.
  ExpectNear(o->Keys[0][0].Stok, key0 + CVector{1, -2, 0.5f});
  for (int i = 1; i < o->nVertices; ++i) ExpectNear(o->Vertices[i].Stok, before[i]);
  DeleteObject(o);
}

// A closed tetrahedron: every face is inside. Without its last face every
// other face has an open edge or a corner on the hole.
CObject3D* Tetrahedron(int faces) {
  CObject3D* o = new CObject3D;
  o->Init(4, 4);
  const CVector p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i) o->Vertices[i].Stok = p[i];
  const int f[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
  for (int i = 0; i < 4; ++i) o->Faces[i].Init(f[i][0], f[i][1], f[i][2]);
  o->nFaces = faces;
  return o;
}

TEST_F(Transforms, FacesInAClosedPartAndTagsBeforeApply) {
  CObject3D* closed = Tetrahedron(4);
  CObject3D* open = Tetrahedron(3);
  for (int f = 0; f < 4; ++f) EXPECT_TRUE(insideobject(closed, f)) << f;
  for (int f = 0; f < 3; ++f) EXPECT_FALSE(insideobject(open, f)) << f;
  for (int f : {-1, 4, 1000}) EXPECT_FALSE(insideobject(closed, f)) << f;
  EXPECT_FALSE(insideobject(nullptr, 0));
  open->nFaces = 4;

  closed->Faces[1].tag2 = 3;
  closed->Faces[2].tag2 = 1;
  closed->Faces[3].tag = 9;
  EXPECT_EQ(setTagsBeforeApply(closed), 2);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(closed->Faces[f].tag, f == 1 ? 3 : f == 2 ? 1 : 0) << f;
  DeleteObject(closed);
  DeleteObject(open);
}

// ---- Keyboard steps ----

TEST_F(Transforms, MoveAndTurnStepsOfTheCurrentObject) {
  const struct {
    const char* line;
    CVector move, turn;
  } cases[] = {
      {"TPOSX", {-0.05f, 0, 0}, {0, 0, 0}},      {"TPOSX SPACE", {-1, 0, 0}, {0, 0, 0}},
      {"TNEGY SPACE", {0, 1, 0}, {0, 0, 0}},     {"TNEGX ++", {1, 0, 0}, {0, 0, 0}},
      {"TPOSZ CTRL", {0, 0, -0.05f}, {0, 0, 0}}, {"TNEGZ SPACE CTRL", {0, 0, 1}, {0, 0, 0}},
      {"RPOSY", {0, 0, 0}, {0, -1, 0}},          {"RPOSY SPACE", {0, 0, 0}, {0, -10, 0}},
      {"RNEGX", {0, 0, 0}, {1, 0, 0}},           {"RNEGZ SPACE", {0, 0, 0}, {0, 0, 10}},
  };
  for (const auto& c : cases)
    for (int added = 0; added < 2; ++added) {
      SCOPED_TRACE(std::string(c.line) + (added ? " added" : " world"));
      Empty();
      CObject3D* o = One(1, CVector{1, 2, 3}, added);
      EXPECT_EQ(Run(c.line), 1);
      ExpectNear(o->Coo, CVector{1, 2, 3} + c.move, 1e-6f);
      ExpectNear(o->Rot, c.turn, 1e-6f);
    }
  // Without a current object nothing moves.
  Empty();
  CObject3D* o = One(1);
  Scene.Focus = -1;
  EXPECT_EQ(Run("TPOSX SPACE"), 1);
  EXPECT_EQ(Run("RPOSX SPACE"), 1);
  ExpectNear(o->Coo, CVector{0, 0, 0});
  ExpectNear(o->Rot, CVector{0, 0, 0});
}

// The move goes to the current thing of the editor's mode: the vegetal, the
// selected light, the world object's bone tree, else the object.
TEST_F(Transforms, MoveStepsActOnTheThingOfTheMode) {
  CObject3D* o = One(1, CVector{1, 1, 1});
  CTree* tree = new CTree;
  tree->Position = CVector{2, 2, 2};
  Scene.WorldTrees[0] = tree;
  CVegetal* vegetal = new CVegetal;
  vegetal->position = CVector{3, 3, 3};
  Scene.Vegetals[0] = VegetalPair{vegetal, nullptr};
  Scene.nbVegetals = 1;
  Render.lightCount = 1;
  Render.lights[0].pos[0] = 4;
  SelectedLight = 0;
  const struct {
    const char* name;
    int green, lights, tree;
    CVector object, treePosition, vegetalPosition;
    float lightX;
  } cases[] = {
      {"vegetation", 1, 1, 1, {1, 1, 1}, {2, 2, 2}, {2, 3, 3}, 4},
      {"lights", 0, 1, 1, {1, 1, 1}, {2, 2, 2}, {2, 3, 3}, 3},
      {"bone tree", 0, 0, 1, {1, 1, 1}, {1, 2, 2}, {2, 3, 3}, 3},
      {"object", 0, 0, 0, {0, 1, 1}, {1, 2, 2}, {2, 3, 3}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TOGGLE_GREEN = c.green;
    TOGGLE_AMPOULES = c.lights;
    TOGGLE_TREEEDIT = c.tree;
    EXPECT_EQ(Run("TPOSX SPACE"), 1);
    ExpectNear(o->Coo, c.object);
    ExpectNear(tree->Position, c.treePosition);
    ExpectNear(vegetal->position, c.vegetalPosition);
    EXPECT_FLOAT_EQ(Render.lights[0].pos[0], c.lightX);
  }
  // A vegetal index outside the vegetation: nothing.
  TOGGLE_GREEN = 1;
  Scene.Focus = 1;
  EXPECT_EQ(Run("TPOSX SPACE"), 1);
  ExpectNear(vegetal->position, CVector{2, 3, 3});
  TOGGLE_GREEN = 0;
  Scene.Vegetals[0] = VegetalPair{nullptr, nullptr};
  Scene.nbVegetals = 0;
  delete vegetal;
  Scene.WorldTrees[0] = nullptr;
  delete tree;
}

// In bone-tree mode the scale step grows the tree's extent (its largest pivot
// coordinate) by the step.
TEST_F(Transforms, AxisScaleStepGrowsTheBoneTree) {
  CObject3D* o = One(1);
  CTree* tree = new CTree;
  tree->Root = new CNode;
  tree->Root->Pivot = CVector{2, -4, 0};
  Scene.WorldTrees[0] = tree;
  TOGGLE_TREEEDIT = 1;
  EXPECT_EQ(Run("SPOSX SPACE"), 1);
  EXPECT_EQ(Run("SNEGY SPACE"), 1);
  EXPECT_EQ(Run("SPOSZ SPACE"), 1);  // no extent along z: nothing
  ExpectNear(tree->Root->Pivot, CVector{3, -3, 0});
  EXPECT_FLOAT_EQ(fabsf(o->Vertices[0].Stok.x), 0.5f);
  Scene.WorldTrees[0] = nullptr;
  delete tree->Root;
  tree->Root = nullptr;
  delete tree;
}

TEST_F(Transforms, MoveStepOfAMultipleSelectionKeepsTheCurrentIndex) {
  MakeScene(3, 0);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  Scene.Focus = 1;
  EXPECT_EQ(Run("TPOSY SPACE"), 1);
  EXPECT_EQ(Scene.Focus, 1);
  for (int i = 0; i < 3; ++i) ExpectNear(Scene.World[i]->Coo, CVector{(float)i, i == 1 ? 0.0f : -1.0f, 0});
}

// RNEGX SPACE turns the selection as a group by (10, 0, 0): one cube at
// (1, 2, 3) ends where Rot (10, 0, 0) would have put it, with Rot zero.
TEST_F(Transforms, TurnStepOfAMultipleSelectionTurnsTheGroup) {
  CObject3D* o = One(2, CVector{1, 2, 3});
  CObject3D* reference = Cube(2);
  reference->Coo = CVector{1, 2, 3};
  reference->Rot = CVector{10, 0, 0};
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = 1;
  EXPECT_EQ(Run("RNEGX SPACE"), 1);
  ExpectNear(o->Rot, CVector{0, 0, 0});
  ExpectNear(o->Coo, CVector{1, 2, 3});
  ExpectSamePoints(WorldPositions(o), WorldPositions(reference));
  DeleteObject(reference);

  // Two cubes turned half a turn about y: they swap places.
  Empty();
  MakeScene(2, 0);
  Scene.World[1]->Coo = CVector{4, 0, 0};
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  script_RotSelectedWOm(&Scene, 0, 180, 0);
  ExpectNear(Scene.World[0]->Coo, CVector{4, 0, 0});
  ExpectNear(Scene.World[1]->Coo, CVector{0, 0, 0});
}

// The step d = (-0.05, 0, 0) is taken in the object's own axes: whatever its
// rotation, the tagged vertices move by d / 4 in the world.
TEST_F(Transforms, MoveStepInVertexModeMovesTheTaggedVerticesInTheWorld) {
  CObject3D* o = One(2, CVector{1, 0, 0});
  o->Rot = CVector{0, 90, 0};
  Scene.VertexTagsMode = 1;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].Stok.y > 0;
  const std::vector<CVector> before = WorldPositions(o);
  EXPECT_EQ(Run("TPOSX"), 1);
  const std::vector<CVector> after = WorldPositions(o);
  for (int i = 0; i < o->nVertices; ++i)
    ExpectNear(after[i], before[i] + (o->Vertices[i].tag ? CVector{-0.0125f, 0, 0} : CVector{0, 0, 0}));
  ExpectNear(o->Coo, CVector{1, 0, 0});

  // With CTRL each vertex moves a quarter step in its own surface frame.
  const std::vector<CVector> local = Positions(o);
  EXPECT_EQ(Run("TPOSZ SPACE CTRL"), 1);
  for (int i = 0; i < o->nVertices; ++i)
    EXPECT_NEAR((o->Vertices[i].Stok - local[i]).Norme(), o->Vertices[i].tag ? 0.25f : 0.0f, 1e-4f) << i;
}

// RPOSZ in vertex mode turns the tagged vertices one degree about their mean
// (the turn of the objects goes the other way); RNEGZ turns them back.
TEST_F(Transforms, TurnStepInVertexModeTurnsTheTaggedVerticesAboutTheirMean) {
  CObject3D* o = One(2);
  Scene.VertexTagsMode = 1;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].Stok.x > 0;
  const std::vector<CVector> before = Positions(o);
  const CVector c{1, 0, 0};
  EXPECT_EQ(Run("RPOSZ"), 1);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    if (!o->Vertices[i].tag) {
      ExpectNear(p, before[i]);
      continue;
    }
    const CVector a = before[i] - c, b = p - c;
    EXPECT_NEAR(b.z, a.z, 1e-6f);
    const float angle = atan2f(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * 57.29578f;
    EXPECT_NEAR(fabsf(angle), 1.0f, 1e-3f) << i;
  }
  EXPECT_EQ(Run("RNEGZ"), 1);
  ExpectSamePoints(Positions(o), before);
  ExpectNear(o->Rot, CVector{0, 0, 0});

  // No tagged vertex: no centre, nothing turns.
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
  EXPECT_EQ(Run("RPOSX SPACE"), 1);
  ExpectSamePoints(Positions(o), before);
}

// ---- Placement and pivots ----

TEST_F(Transforms, DirectPlacement) {
  const struct {
    const char* line;
    int selection;
    CVector coo, rot;
  } cases[] = {
      {"MOVETO 1 2 3", 0, {1, 2, 3}, {0, 0, 0}},   {"EULERS 10 20 30", 0, {5, 5, 5}, {10, 20, 30}},
      {"MOVETO 1 x 3", 0, {1, 5, 3}, {0, 0, 0}},   {"MOVETO", 0, {5, 5, 5}, {0, 0, 0}},
      {"MOVETO 1 2 3", 1, {5, 5, 5}, {0, 0, 0}},   {"EULERS 10 20 30", 1, {5, 5, 5}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    CObject3D* o = One(1, CVector{5, 5, 5});
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[0] = 1;
    EXPECT_EQ(Run(c.line), 1);
    ExpectNear(o->Coo, c.coo);
    ExpectNear(o->Rot, c.rot);
  }
  // An index outside the table: nothing, still 1.
  Empty();
  CObject3D* o = One(1, CVector{5, 5, 5});
  Scene.Focus = 3;
  EXPECT_EQ(Run("MOVETO 1 2 3"), 1);
  ExpectNear(o->Coo, CVector{5, 5, 5});
}

TEST_F(Transforms, SelectedKeepsThePreviousIndex) {
  MakeScene(6, 0);
  EXPECT_EQ(Run("SELECTED 5"), 1);
  EXPECT_EQ(Run("SELECTED 2"), 1);
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(Scene.FocusOld, 5);
}

// A box of side 2 centred at (2, 3, 4) of its own space, turned a quarter
// about y at (1, 0, 0).
CObject3D* TurnedOffCentre() {
  CObject3D* o = Cube(2);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = o->Vertices[i].Stok + CVector{2, 3, 4};
  o->Coo = CVector{1, 0, 0};
  o->Rot = CVector{0, 90, 0};
  return o;
}

CVector WorldMean(CObject3D* o) {
  CVector c{0, 0, 0};
  for (const CVector& p : WorldPositions(o)) c = c + p;
  return c / (float)o->nVertices;
}

TEST_F(Transforms, BoundingCenterBakesTheTurnAndCentresThePivot) {
  for (int selection = 0; selection < 2; ++selection) {
    SCOPED_TRACE(selection);
    Empty();
    Scene.World[0] = TurnedOffCentre();
    Scene.World[1] = TurnedOffCentre();
    Scene.nbWorld = 2;
    Scene.Focus = 0;
    TOGGLE_SELECTION = selection;
    WorldObjectSelected[1] = 1;
    CObject3D* target = Scene.World[selection];
    CObject3D* other = Scene.World[1 - selection];
    const std::vector<CVector> before = WorldPositions(target);
    const CVector centre = WorldMean(target);  // the box is symmetric: its centre is the mean
    EXPECT_EQ(Run("BOUNDING CENTER"), 1);
    ExpectNear(target->Rot, CVector{0, 0, 0});
    ExpectNear(target->Coo, centre);
    ExpectSamePoints(WorldPositions(target), before);
    ExpectNear(other->Rot, CVector{0, 90, 0});
  }
  EXPECT_EQ(Run("BOUNDING BOX"), 0);  // not this row's line
  Scene.Focus = 7;
  TOGGLE_SELECTION = 0;
  EXPECT_EQ(Run("BOUNDING CENTER"), 1);  // no current object: nothing
}

// Cubes of side 2 at (0, 0, 0), turned 30 degrees about y, and at (4, 0, 0),
// flagged; one at (8, 0, 0) not. Their vertex mean is (2, 0, 0); their box runs
// in x from -(cos 30 + sin 30) to 5.
TEST_F(Transforms, CommonPivotOfTheFlaggedObjects) {
  const float reach = cosf(30 * 0.017453293f) + sinf(30 * 0.017453293f);
  const struct {
    const char* line;
    CVector pivot;
  } cases[] = {{"CENTERSIMILI", {2, 0, 0}}, {"BOUNDCENTERSIMILI", {(5 - reach) / 2, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    for (int i = 0; i < 3; ++i) One(2, CVector{4.0f * i, 0, 0});
    Scene.World[0]->Rot = CVector{0, 30, 0};
    WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
    const std::vector<CVector> before[2] = {WorldPositions(Scene.World[0]), WorldPositions(Scene.World[1])};
    EXPECT_EQ(Run(c.line), 1);
    for (int i = 0; i < 2; ++i) {
      ExpectNear(Scene.World[i]->Coo, c.pivot);
      ExpectNear(Scene.World[i]->Rot, CVector{0, 0, 0});
      ExpectSamePoints(WorldPositions(Scene.World[i]), before[i]);
    }
    ExpectNear(Scene.World[2]->Coo, CVector{8, 0, 0});
  }
  // Nothing flagged: nothing changes.
  Empty();
  One(2, CVector{3, 0, 0});
  for (const char* line : {"CENTERSIMILI", "BOUNDCENTERSIMILI"}) {
    EXPECT_EQ(Run(line), 1);
    ExpectNear(Scene.World[0]->Coo, CVector{3, 0, 0});
  }
}

TEST_F(Transforms, RecentreOnTheTaggedVertices) {
  const struct {
    const char* line;
    int selection, vertexMode, tagged, result;
    bool acts;
  } cases[] = {
      {"RECENTERVERTICES", 0, 1, 1, 1, true},       // acted: the command line keeps it
      {"RECENTERVERTICESCLOSE", 0, 1, 1, 1, true},
      {"RECENTERVERTICES", 0, 1, 0, 0, false},      // no tagged vertex
      {"RECENTERVERTICES", 0, 0, 1, 0, false},      // not in vertex mode
      {"RECENTERVERTICESCLOSE", 1, 1, 1, 0, false}, // only without multiple selection
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.selection) + std::to_string(c.vertexMode) +
                 std::to_string(c.tagged));
    Empty();
    CObject3D* o = One(2, CVector{1, 0, 0});
    o->Rot = CVector{0, 90, 0};
    Scene.VertexTagsMode = c.vertexMode;
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[0] = 1;
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = c.tagged && o->Vertices[i].Stok.x > 0;
    const std::vector<CVector> local = Positions(o), world = WorldPositions(o);
    EXPECT_EQ(Run(c.line), c.result);
    const bool close = strcmp(c.line, "RECENTERVERTICESCLOSE") == 0;
    for (int i = 0; i < o->nVertices; ++i)
      ExpectNear(o->Vertices[i].Stok, local[i] - (c.acts ? CVector{1, 0, 0} : CVector{0, 0, 0}));
    if (c.acts && close) ExpectSamePoints(WorldPositions(o), world);  // the object stays in place
    if (c.acts && !close) ExpectNear(o->Coo, CVector{1, 0, 0});
  }
}

TEST_F(Transforms, CloseCloseSnapsTheLastTaggedVertexOntoTheNearestVertex) {
  const struct {
    const char* name;
    int added, previous, tagged;
    CVector coo;
  } cases[] = {
      // A of side 2 at (0, 0, 0), its tagged corner (1, 1, 1); B of side 2 at (5, 0, 0):
      // B's nearest vertex is (4, 1, 1).
      {"snapped", 0, 1, 1, {3, 0, 0}},
      {"previous index on an empty slot", 0, 2, 1, {0, 0, 0}},
      {"previous index outside the table", 0, 9, 1, {0, 0, 0}},
      {"no tagged vertex", 0, 1, 0, {0, 0, 0}},
      {"added mode", 1, 1, 1, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Empty();
    One(2);
    One(2, CVector{5, 0, 0});
    Scene.World[2] = nullptr;
    Scene.nbWorld = 3;
    CObject3D* a = Scene.World[0];
    for (int i = 0; i < a->nVertices; ++i) {
      const CVector& p = a->Vertices[i].Stok;
      a->Vertices[i].tag = c.tagged && p.x > 0 && p.y > 0 && p.z > 0;
    }
    TOGGLE_ADDED = c.added;
    Scene.Focus = 0;
    Scene.FocusOld = c.previous;
    EXPECT_EQ(Run("CLOSECLOSE"), 1);
    ExpectNear(a->Coo, c.coo);
    ExpectNear(Scene.World[1]->Coo, CVector{5, 0, 0});
  }
}

// CENTER repairs the changed objects' non-numbers; CENTERED moves the pivot
// onto the vertex mean, the object staying in place.
TEST_F(Transforms, CenterRepairsAndCenteredMovesThePivot) {
  One(1);
  CObject3D* o = Scene.World[0];
  o->Vertices[0].Stok.x = nanf("");
  o->Modified = 1;
  kit::ClearLog();
  EXPECT_EQ(Run("CENTER"), 1);
  EXPECT_EQ(kit::LastLogLine("command"), nullptr);
  for (int i = 0; i < o->nVertices; ++i) EXPECT_FALSE(isnan(o->Vertices[i].Stok.x)) << i;
  Empty();
  One(1);
  o = Scene.World[0];
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok += CVector{2, 0, 0};
  o->Calculate();
  const CVector first = o->Vertices[0].Calc;
  EXPECT_EQ(Run("CENTERED"), 1);
  ExpectNear(o->Coo, CVector{2, 0, 0});
  o->Calculate();
  ExpectNear(o->Vertices[0].Calc, first);
}

// ---- Merge, duplicate, delete ----

std::string Names(CObject3D* const* table, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(table[i] ? table[i]->Name : "-") + (i + 1 < n ? "," : "");
  return s;
}

void Name(CObject3D* o, int i) { snprintf(o->Name, sizeof o->Name, "%d", i); }

TEST_F(Transforms, MergeOfTheFlaggedWorldObjects) {
  MakeScene(9, 0);
  for (int i = 0; i < 9; ++i) Name(Scene.World[i], i);
  int vertices = 0;
  CVector sum{0, 0, 0};
  for (int i : {2, 5, 7}) {
    WorldObjectSelected[i] = 1;
    vertices += Scene.World[i]->nVertices;
    for (const CVector& p : WorldPositions(Scene.World[i])) sum = sum + p;
  }
  Scene.World[5]->Rot = CVector{0, 0, 90};  // a symmetric cube turned: the same mean
  TOGGLE_SELECTION = 1;
  EXPECT_EQ(Run("MERGE"), 1);
  ASSERT_EQ(Scene.nbWorld, 7);
  EXPECT_EQ(Names(Scene.World, 7), "0,1,8,3,4,6,MERGED");
  CObject3D* m = Scene.World[6];
  EXPECT_EQ(m->nVertices, vertices);
  ExpectNear(m->Coo, sum / (float)vertices);
  ExpectNear(m->Rot, CVector{0, 0, 0});
  EXPECT_EQ(m->Status, 0);  // empty, as its operands are (the editor's merge)
  EXPECT_EQ(Scene.Focus, 6);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(Scene.World[7], nullptr);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(WorldObjectSelected[i], 0) << i;
  // The merged vertices sit where the cubes were: x from 1.5 to 7.5.
  float lo = 100, hi = -100;
  for (const CVector& p : WorldPositions(m)) lo = fminf(lo, p.x), hi = fmaxf(hi, p.x);
  EXPECT_NEAR(lo, 1.5f, 1e-4f);
  EXPECT_NEAR(hi, 7.5f, 1e-4f);
}

// Objects of other kinds than 0 join turned over; the merged object takes the
// kind the editor's merge gives (empty when an operand is, else exterior when
// one is, else plain), turned over unless it is empty; the face marks are
// cleared.
TEST_F(Transforms, MergeTurnsOverTheFacesOfPlainObjects) {
  MakeScene(2, 0);
  Scene.World[1]->Status = 1;
  Scene.World[0]->Faces[0].tag2 = 1;
  Scene.World[1]->Faces[0].tag = 5;
  Scene.Focus = 1;
  Scene.FocusOld = 0;
  CObject3D* cube = Cube(1);
  EXPECT_EQ(Run("MERGE"), 1);
  ASSERT_EQ(Scene.nbWorld, 1);
  const CObject3D* m = Scene.World[0];
  ASSERT_EQ(m->nFaces, 2 * cube->nFaces);
  for (int f = 0; f < m->nFaces; ++f) {
    SCOPED_TRACE(f);
    const CFace& a = m->Faces[f];
    const int part = f / cube->nFaces, shift = part * cube->nVertices;
    const CFace& b = cube->Faces[f % cube->nFaces];
    EXPECT_EQ(a.v0, b.v0 + shift);
    EXPECT_EQ(a.v1, (part == 0 ? b.v1 : b.v2) + shift);
    EXPECT_EQ(a.v2, (part == 0 ? b.v2 : b.v1) + shift);
    EXPECT_EQ(a.tag, 0);
    EXPECT_EQ(a.tag2, 0);
  }
  EXPECT_EQ(m->Status, 0);
  // Plain and exterior operands: an exterior object, turned over.
  Empty();
  MakeScene(2, 0);
  Scene.World[0]->Status = 1;
  Scene.World[1]->Status = 2;
  Scene.Focus = 1;
  Scene.FocusOld = 0;
  EXPECT_EQ(Run("MERGE"), 1);
  ASSERT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.World[0]->Status, 2);
  EXPECT_EQ(Scene.World[0]->Faces[0].v1, cube->Faces[0].v1);
  DeleteObject(cube);
}

TEST_F(Transforms, MergeOfTheCurrentAndPreviousObjects) {
  const struct {
    const char* name;
    int focus, previous, worldLeft;
  } cases[] = {{"two objects", 3, 1, 4}, {"equal indices", 2, 2, 5}, {"previous outside", 2, 5, 5}, {"none", -1, 0, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Empty();
    MakeScene(5, 0);
    for (int i = 0; i < 5; ++i) Name(Scene.World[i], i);
    WorldObjectSelected[4] = 1;  // cleared by the single form
    Scene.Focus = c.focus;
    Scene.FocusOld = c.previous;
    EXPECT_EQ(Run("MERGE"), 1);
    EXPECT_EQ(Scene.nbWorld, c.worldLeft);
    if (c.worldLeft == 4) {
      EXPECT_EQ(Names(Scene.World, 4), "0,4,2,MERGED");
      EXPECT_EQ(Scene.Focus, 3);
      EXPECT_EQ(Scene.FocusOld, 1);
    } else {
      EXPECT_EQ(Names(Scene.World, 5), "0,1,2,3,4");
    }
  }
}

// Added 0 holds the mesh; added 1 shows it at (5, 0, 0) turned; added 2 names a
// mesh outside the table and so shows its own.
TEST_F(Transforms, MergeOfAddedInstancesPlacesEachCopy) {
  MakeScene(1, 3);
  Scene.Added[1]->Impostor = 0;
  Scene.Added[1]->Coo = CVector{5, 0, 0};
  Scene.Added[1]->Rot = CVector{0, 45, 0};
  Scene.Added[2]->Impostor = 99;
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  CObject3D* placed = Cube(1);
  placed->Coo = CVector{5, 0, 0};
  placed->Rot = CVector{0, 45, 0};
  std::vector<CVector> expected = WorldPositions(Scene.Added[0]);
  for (const CVector& p : WorldPositions(placed)) expected.push_back(p);
  DeleteObject(placed);
  EXPECT_EQ(Run("MERGEADDED"), 1);
  ASSERT_EQ(Scene.nbAdded, 2);
  CObject3D* m = Scene.Added[1];
  EXPECT_STREQ(m->Name, "MERGED");
  EXPECT_EQ(m->Status, 2);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  ExpectSamePoints(WorldPositions(m), expected);
  EXPECT_EQ(Scene.Added[0]->Impostor, 99);  // the object left, moved to slot 0
  EXPECT_EQ(Scene.nbWorld, 1);

  // Nothing to merge: 0, nothing changed.
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  TOGGLE_SELECTION = 1;
  EXPECT_EQ(Run("MERGEADDED"), 0);
  TOGGLE_SELECTION = 0;
  Scene.FocusOld = Scene.Focus;
  EXPECT_EQ(Run("MERGEADDED"), 0);
  EXPECT_EQ(Scene.nbAdded, 2);
}

TEST_F(Transforms, DuplicateOfTheCurrentObject) {
  const struct {
    const char* line;
    int added;
    CVector at;
  } cases[] = {{"DUPLICATE", 0, {1, 3, 3}}, {"DUPLICATE STAY", 0, {1, 2, 3}}, {"DUPLICATE", 1, {1, 3, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.added ? " added" : ""));
    Empty();
    MakeScene(2, 2);
    TOGGLE_ADDED = c.added;
    CObject3D** table = c.added ? Scene.Added : Scene.World;
    table[1]->Coo = CVector{1, 2, 3};
    Scene.Focus = 1;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(c.added ? Scene.nbAdded : Scene.nbWorld, 3);
    EXPECT_EQ(c.added ? Scene.nbWorld : Scene.nbAdded, 2);
    ExpectNear(table[2]->Coo, c.at);
    ExpectNear(table[1]->Coo, CVector{1, 2, 3});
    ExpectSameMesh(table[2], table[1]);
    EXPECT_EQ(Scene.Focus, 2);
    EXPECT_EQ(Scene.FocusOld, 1);
  }
  // Without world objects nothing is copied, also in added mode.
  Empty();
  MakeScene(0, 1);
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  EXPECT_EQ(Run("DUPLICATE"), 1);
  EXPECT_EQ(Scene.nbAdded, 1);
}

TEST_F(Transforms, DuplicateOfTheFlaggedObjects) {
  MakeScene(1, 4);
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  for (int i : {0, 2, 3}) WorldObjectSelected[i] = 1;
  Scene.Focus = 1;
  EXPECT_EQ(Run("DUPLICATE"), 1);
  ASSERT_EQ(Scene.nbAdded, 7);
  const int sources[3] = {0, 2, 3};
  for (int k = 0; k < 3; ++k) ExpectNear(Scene.Added[4 + k]->Coo, Scene.Added[sources[k]]->Coo);
  EXPECT_EQ(Scene.Focus, 1);
  for (int i = 4; i < 7; ++i) EXPECT_EQ(WorldObjectSelected[i], 0);
}

// A full table refuses the copy with the capacity message; a loop keeps what it
// made before the table filled.
TEST_F(Transforms, DuplicateStopsAtAFullTable) {
  MakeScene(2, 0);
  Scene.nbWorld = SCENE_OBJECTS;  // the slots between stay empty
  Scene.Focus = 0;
  EXPECT_EQ(Run("DUPLICATE"), 1);
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS);
  EXPECT_STREQ(POK_INFO_Text, "Number of -World Objects- is overpassed.");
  EXPECT_EQ(Scene.Focus, 0);

  POK_INFO_Text[0] = 0;
  Scene.nbWorld = SCENE_OBJECTS - 1;
  Scene.World[SCENE_OBJECTS - 2] = Cube(1);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  EXPECT_EQ(Run("DUPLICATE"), 1);
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS);
  ASSERT_NE(Scene.World[SCENE_OBJECTS - 1], nullptr);
  ExpectNear(Scene.World[SCENE_OBJECTS - 1]->Coo, Scene.World[0]->Coo);
  EXPECT_STREQ(POK_INFO_Text, "Number of -World Objects- is overpassed.");
}

TEST_F(Transforms, DeleteOfObjects) {
  const struct {
    const char* name;
    int added, selection, focus, previous;
    std::vector<int> flags;
    const char* left;
    int focusAfter, previousAfter, toggleAdded;
    const char* moved;  // the object that took a freed slot, marked changed
  } cases[] = {
      {"flags 1 and 4 of five", 0, 1, 4, 1, {1, 4}, "0,3,2", 2, 1, 0, "3"},
      {"the current world object", 0, 0, 1, 4, {}, "0,4,2,3", 1, 3, 0, "4"},
      {"the last world object", 0, 0, 4, 0, {}, "0,1,2,3", 3, 0, 0, ""},
      {"an index outside the table", 0, 0, 7, 0, {}, "0,1,2,3,4", 7, 0, 0, ""},
      {"the current added object", 1, 0, 0, 0, {}, "4,1,2,3", 0, 0, 1, "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Empty();
    MakeScene(5, 5);
    for (int i = 0; i < 5; ++i) Name(Scene.World[i], i), Name(Scene.Added[i], i);
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = c.focus;
    Scene.FocusOld = c.previous;
    for (int f : c.flags) WorldObjectSelected[f] = 1;
    Scene.AddedProps[4] = 6;
    ClearChanged();
    EXPECT_EQ(Run("DELETE"), 1);
    CObject3D** table = c.added ? Scene.Added : Scene.World;
    const int count = c.added ? Scene.nbAdded : Scene.nbWorld;
    EXPECT_EQ(Names(table, count), c.left);
    EXPECT_EQ(c.added ? Scene.nbWorld : Scene.nbAdded, 5);
    EXPECT_EQ(Scene.Focus, c.focusAfter);
    EXPECT_EQ(Scene.FocusOld, c.previousAfter);
    EXPECT_EQ(TOGGLE_ADDED, c.toggleAdded);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(table[i]->Modified, std::string(table[i]->Name) == c.moved ? 1 : 0) << i;
    if (c.added) {
      EXPECT_EQ(Scene.AddedProps[0], 6);  // the collision code moved with its object
    }
    for (int i = 0; i < count; ++i) EXPECT_EQ(WorldObjectSelected[i], 0) << i;
  }
  // The only added object: back to world objects.
  Empty();
  MakeScene(1, 1);
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  EXPECT_EQ(Run("DELETE"), 1);
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(Scene.nbWorld, 1);
}

// The links of the removed object go; those of the object that takes its slot
// follow it there.
TEST_F(Transforms, DeleteKeepsTheLinksWithTheirObjects) {
  MakeScene(5, 0);
  auto link = [](int r, int parent, int child) {
    LinkRecord& l = Scene.Links[r];
    l = LinkRecord{};
    l.Parent = (short)parent;
    l.Children[0] = (short)child;
    l.nbChildren = 1;
    l.IsWorld = 1;
  };
  link(0, 4, 2);
  link(1, 1, 3);
  link(2, 0, 1);
  Scene.nbLinks = 3;
  Scene.Focus = 1;
  EXPECT_EQ(Run("DELETE"), 1);
  ASSERT_EQ(Scene.nbLinks, 2);
  EXPECT_EQ(Scene.Links[0].Parent, 1);  // 4 is now in slot 1
  EXPECT_EQ(Scene.Links[0].Children[0], 2);
  EXPECT_EQ(Scene.Links[1].Parent, 0);
  EXPECT_EQ(Scene.Links[1].nbChildren, 0);  // its child was removed
  Scene.nbLinks = 0;
}

// The key-frame track of the object that takes the freed slot goes with it.
TEST_F(Transforms, DeleteMovesTheAnimationTrack) {
  anim_class* kept = Scene.anim;
  anim_class* a = new anim_class{};
  ASSERT_TRUE(AnimCarveKeys(a, 3));
  a->allocated = 1;
  a->nbFrames = 2;
  Scene.anim = a;
  MakeScene(5, 2);
  a->startPosition[4] = CVector{1, 2, 3};
  a->positionKeys[4][2] = CVector{9, 9, 9};
  a->rotationAddedKeys[1][1] = CVector{0, 45, 0};
  Scene.Focus = 1;
  EXPECT_EQ(Run("DELETE"), 1);
  ExpectNear(a->startPosition[1], CVector{1, 2, 3});
  ExpectNear(a->positionKeys[1][2], CVector{9, 9, 9});
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  EXPECT_EQ(Run("DELETE"), 1);
  ExpectNear(a->rotationAddedKeys[0][1], CVector{0, 45, 0});
  Scene.anim = kept;
  AnimReleaseKeys(a);
  delete a;
}

TEST_F(Transforms, DeleteOfTheSelectedLight) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  TOGGLE_AMPOULES = 1;
  Render.lightCount = 3;
  for (int i = 0; i < 3; ++i) Render.lights[i].range = (float)(i + 1);
  const struct {
    int selected, count;
    float first;
  } cases[] = {{0, 2, 3}, {5, 2, 3}, {-1, 2, 3}, {1, 1, 3}, {0, 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    SelectedLight = c.selected;
    EXPECT_EQ(Run("DELETE"), 1);
    EXPECT_EQ(Render.lightCount, c.count);
    EXPECT_EQ(Scene.nbLights, c.count);
    EXPECT_FLOAT_EQ(Render.lights[0].range, c.first);
  }
  EXPECT_EQ(Scene.nbWorld, 1);
}

TEST_F(Transforms, DeleteOfTheCurrentVegetal) {
  MakeScene(1, 0);
  CVegetal* a = new CVegetal;
  CVegetal* b = new CVegetal;
  b->position = CVector{7, 0, 0};
  Scene.Vegetals[0] = VegetalPair{a, nullptr};
  Scene.Vegetals[1] = VegetalPair{b, nullptr};
  Scene.nbVegetals = 2;
  TOGGLE_GREEN = 1;
  Scene.Focus = 0;
  EXPECT_EQ(Run("DELETE"), 1);
  ASSERT_EQ(Scene.nbVegetals, 1);
  EXPECT_EQ(Scene.Vegetals[0].Near, b);
  EXPECT_EQ(Scene.Vegetals[1].Near, nullptr);
  EXPECT_EQ(TOGGLE_GREEN, 1);
  EXPECT_EQ(Run("DELETE"), 1);
  EXPECT_EQ(Scene.nbVegetals, 0);
  EXPECT_EQ(Scene.Vegetals[0].Near, nullptr);
  EXPECT_EQ(TOGGLE_GREEN, 0);  // the last one: back to objects
  EXPECT_EQ(Scene.nbWorld, 1);
}

// The lines act on the scene they are given, not on the editor's.
TEST_F(Transforms, TailLinesActOnTheSceneGiven) {
  QEL* other = new QEL;
  for (int i = 0; i < 3; ++i) other->World[i] = Cube(1), Name(other->World[i], i);
  other->nbWorld = 3;
  other->Focus = 0;
  other->FocusOld = 2;
  MakeScene(2, 0);
  Scene.Focus = 1;
  Scene.FocusOld = 0;
  char line[32];
  for (const char* text : {"DUPLICATE", "DELETE", "MERGE", "TPOSX SPACE"}) {
    snprintf(line, sizeof line, "%s", text);
    EXPECT_EQ(script_command(line, other), 1) << text;
  }
  // DUPLICATE gives 0,1,2,0' with 3 current; DELETE takes 3 (current 2); MERGE
  // joins 2 and 0; TPOSX SPACE moves the merged object.
  EXPECT_EQ(Scene.nbWorld, 2);
  ExpectNear(Scene.World[0]->Coo, CVector{0, 0, 0});
  ExpectNear(Scene.World[1]->Coo, CVector{1, 0, 0});
  EXPECT_EQ(Names(other->World, other->nbWorld), "1,MERGED");
  EXPECT_EQ(other->Focus, 1);
  ExpectNear(other->World[1]->Coo, CVector{-1, 0, 0});
  for (int i = 0; i < other->nbWorld; ++i) DeleteObject(other->World[i]), other->World[i] = nullptr;
  other->nbWorld = 0;
  delete other;
}

}  // namespace

// ---- Round trips: the editor's own commands log the lines, the replay of the
// log rebuilds the same tables ----

namespace {

using textcommands_test::SceneTablesText;

class RoundTrips : public CommandFixture {};

// The tables without the vertex tags: the replayed primitive lines leave them
// set where the creation commands clear them, which the primitive lines' own
// round trips answer for.
std::string WithoutVertexTags(const std::string& tables) {
  std::string out;
  size_t at = 0;
  while (at < tables.size()) {
    size_t end = tables.find('\n', at);
    if (end == std::string::npos) end = tables.size();
    std::string line = tables.substr(at, end - at);
    const size_t tag = line.rfind(" tag ");
    if (line.compare(0, 6, "    v ") == 0 && tag != std::string::npos) line.erase(tag);
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

struct Step {
  int id;
  int space;  // key 32 held
};

TEST_F(RoundTrips, StepsScalesAndDeletionsReplayAsTheyWereMade) {
  const int kCube = 40069, kDelete = 40110;
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> lines;  // what the log holds after the creations
  } cases[] = {
      {"moves and turns",
       {{kCube, 0}, {40045, 0}, {40048, 1}, {40050, 0}, {40064, 0}, {40063, 1}, {40066, 1}},
       {"TPOSX", "TNEGY SPACE", "TNEGZ", "RPOSY", "RNEGX SPACE", "RPOSZ SPACE"}},
      {"axis scales", {{kCube, 0}, {40075, 0}, {40078, 1}}, {"SPOSX", "SNEGY SPACE"}},
      {"moves of the second cube", {{kCube, 0}, {kCube, 0}, {40045, 1}, {40049, 0}}, {"TPOSX SPACE", "TPOSZ"}},
      // 516 selects every world object.
      {"selection moves",
       {{kCube, 0}, {kCube, 0}, {40045, 1}, {516, 0}, {40047, 1}},
       {"TPOSX SPACE", "ALLWORLD", "TPOSY SPACE"}},
      {"selection scale",
       {{kCube, 0}, {kCube, 0}, {40045, 1}, {516, 0}, {40075, 1}},
       {"TPOSX SPACE", "ALLWORLD", "SPOSX SPACE"}},
      {"selection deletion", {{kCube, 0}, {kCube, 0}, {kCube, 0}, {516, 0}, {kDelete, 0}}, {"ALLWORLD", "DELETE"}},
      {"deletion", {{kCube, 0}, {kCube, 0}, {kCube, 0}, {kDelete, 0}}, {"DELETE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (const Step& s : c.steps) {
      TabKeys[32] = s.space;
      Run(s.id);
      TabKeys[32] = 0;
    }
    std::vector<std::string> edits;
    for (const std::string& line : Log())
      if (line.compare(0, 4, "ADD ") != 0) edits.push_back(line);
    EXPECT_EQ(edits, c.lines);
    const std::string made = WithoutVertexTags(SceneTablesText(Scene));
    // The log began in single selection: the replay starts from there.
    TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    Run(40213);
    EXPECT_EQ(WithoutVertexTags(SceneTablesText(Scene)), made);
  }
}

// The group turn of the replay bakes the turn into the vertices where the
// menu's turns each object's rotation: the tables differ, the world does not.
TEST_F(RoundTrips, GroupTurnReplaysTheSameWorldGeometry) {
  for (int id : {40069, 40069, 40045}) {
    TabKeys[32] = 1;
    Run(id);
  }
  TabKeys[32] = 0;
  Run(40049);  // TPOSZ: the second cube off the x axis
  Run(516);    // ALLWORLD
  TabKeys[32] = 1;
  Run(40062);  // RPOSX SPACE
  TabKeys[32] = 0;
  EXPECT_EQ(Log().back(), "RPOSX SPACE");
  std::vector<std::vector<CVector>> made;
  for (int i = 0; i < Scene.nbWorld; ++i) made.push_back(WorldPositions(Scene.World[i]));
  TOGGLE_SELECTION = 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  Run(40213);
  ASSERT_EQ(Scene.nbWorld, (int)made.size());
  for (int i = 0; i < Scene.nbWorld; ++i) {
    SCOPED_TRACE(i);
    ExpectSamePoints(WorldPositions(Scene.World[i]), made[i], 1e-3f);
  }
}

}  // namespace
