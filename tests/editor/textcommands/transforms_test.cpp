// The selection transforms and the lines built on them: the axis-scale steps,
// the keyboard move and turn steps, placement and pivots, and the object-table
// commands of the tail (merge, duplicate, delete); the round trips replay what
// the editor's own step, duplicate, delete and merge commands logged.
#include <gtest/gtest.h>
#include <math.h>

#include <set>
#include <string>
#include <vector>

#include "editor/state/extra_undo.h"  // CALC_METABALLS
#include "editor/text/editinput.h"    // TabKeys
#include "editor/textcommands/selectiontransforms.h"
#include "render/api.h"
#include "scene_tables_text.h"
#include "textcommands_fixture.h"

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

TEST_F(Transforms, TheShapingPathTakesTheStepAlone) {
  CObject3D* o = One(2, CVector{1, 1, 1});
  const std::vector<CVector> before = Positions(o);
  TOGGLE_SELECTSHAPE = 1;
  for (const char* line : {"SPOSX", "TNEGZ", "RPOSY SPACE", "TPOSX SPACE"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Run(line), 1);
    ExpectSamePoints(Positions(o), before);
    ExpectNear(o->Coo, CVector{1, 1, 1});
    ExpectNear(o->Rot, CVector{0, 0, 0});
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
      for (int i = 0; i < o->nVertices; ++i) o->Keys[k][i].Stok = o->Vertices[i].Stok, o->Keys[k][i].Norm = o->Vertices[i].Norm;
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

}  // namespace
