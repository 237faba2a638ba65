// Object calculation: the placement, morph keys and a bone tree making the
// world data, a shared geometry placed at the instance, the placement matrices
// in script order, and the refusals of bad numbers and keys.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <string>

#include "collision_fixture.h"
#include "foundation/matrix.h"
#include "modelling/bones/bonetree.h"
#include "play_harness.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace collision_test {
namespace {

void Near(const CVector& got, const CVector& want, const std::string& what, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Two vertices (1, 0, 0) and (0, 0, 1) of normals (0, 1, 0) and (1, 0, 0), one
// face of normal (0, 0, 1); keys: key k moves vertex i to (k + 1) x its place.
CObject3D* Pair(int keys = 0) {
  CObject3D* o = new CObject3D;
  Build(*o, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 2}});
  o->Vertices[0].Norm = {0, 1, 0};
  o->Vertices[1].Norm = {1, 0, 0};
  o->Vertices[2].Norm = {0, 0, 1};
  o->Faces[0].Norm = {0, 0, 1};
  for (int k = 0; k < keys; ++k) {
    o->Keys[k] = new CShortVertex[3];
    for (int i = 0; i < 3; ++i) {
      o->Keys[k][i].Stok = o->Vertices[i].Stok * float(k + 1);
      o->Keys[k][i].Norm = o->Vertices[i].Norm * float(k + 1);
    }
  }
  o->nKeys = keys;
  for (int i = 0; i < 3; ++i) o->Vertices[i].Calc = o->Vertices[i].NormCalc = {-9, -9, -9};
  return o;
}

class Calculation : public SceneCase {};

TEST_F(Calculation, ThePlacementMakesTheWorldData) {
  // Turned 90 degrees about y, moved to (10, 0, 0): x goes to -z, z to x.
  CObject3D* w = PutWorld(Pair());
  w->Coo = {10, 0, 0};
  w->Rot = {0, 90, 0};
  CMatrix m;
  m.Id();
  m.RotationDegre(0, 90, 0);
  const CVector turnedX = CVector{1, 0, 0} * m, turnedZ = CVector{0, 0, 1} * m;
  Near(turnedX, {0, 0, 1}, "the rotation's convention", 1e-6f);
  Near(turnedZ, {-1, 0, 0}, "the rotation's convention", 1e-6f);
  Args a({0});
  EXPECT_EQ(script_object_calculate(a.v), 0);
  Near(w->Vertices[0].Calc, CVector{10, 0, 0} + turnedX, "position");
  Near(w->Vertices[1].Calc, CVector{10, 0, 0} + turnedZ, "position");
  Near(w->Vertices[1].NormCalc, turnedX, "normal");
  Near(w->Faces[0].NormCalc, turnedZ, "face normal");
  Near(w->Faces[0].Center, (w->Vertices[0].Calc + w->Vertices[1].Calc + w->Vertices[2].Calc) * (1.0f / 3), "centre");

  // Without tree or keys the tree form gives the same world data but no centres.
  CObject3D* twin = PutWorld(Pair());
  twin->Coo = w->Coo;
  twin->Rot = w->Rot;
  twin->Faces[0].Center = {-9, -9, -9};
  Args b({1, 0, 1});
  b.Float(3, 0.5f);
  EXPECT_EQ(script_world_calculate_tree(b.v), 0);
  for (int i = 0; i < 3; ++i) {
    Near(twin->Vertices[i].Calc, w->Vertices[i].Calc, "tree form " + std::to_string(i), 0);
    Near(twin->Vertices[i].NormCalc, w->Vertices[i].NormCalc, "tree form normal", 0);
  }
  Near(twin->Faces[0].NormCalc, w->Faces[0].NormCalc, "tree form face normal", 0);
  Near(twin->Faces[0].Center, {-9, -9, -9}, "no centres", 0);
}

TEST_F(Calculation, MorphKeysBlendedAndPlaced) {
  for (bool world : {true, false}) {
    SetUp();
    CObject3D* o = Pair(3);
    o->Coo = {0, 5, 0};
    world ? PutWorld(o) : PutAdded(o);
    const struct {
      int k1, k2;
      float t;
      float scale;  // of the local positions
    } cases[] = {{1, 2, 0, 2}, {1, 2, 1, 3}, {1, 2, 0.5f, 2.5f}, {0, 2, 1.5f, 4}, {2, 0, 0.25f, 2.5f}};
    for (const auto& c : cases) {
      Args a({0, c.k1, c.k2});
      a.Float(3, c.t);
      EXPECT_EQ((world ? script_world_calculate_tree : script_added_calculate_tree)(a.v), 0);
      const std::string what = std::to_string(c.k1) + "-" + std::to_string(c.k2) + " at " + std::to_string(c.t);
      Near(o->Vertices[0].Calc, {c.scale, 5, 0}, what);
      Near(o->Vertices[1].Calc, {0, 5, c.scale}, what);
      Near(o->Vertices[0].NormCalc, {0, c.scale, 0}, what);  // blended, not renormalised
      // The given placement in place of its own: at the origin, unplaced.
      Args p({0}, {kZero, kZero});
      p.v[3].ival = c.k1, p.v[4].ival = c.k2, p.v[5].fval = c.t;
      EXPECT_EQ((world ? script_world_calculate_tree_m : script_added_calculate_tree_m)(p.v), 0);
      Near(o->Vertices[0].Calc, {c.scale, 0, 0}, what + " unplaced");
    }
    TearDown();
  }
}

TEST_F(Calculation, ABoneTreePosesTheVertices) {
  CObject3D* o = PutWorld(Pair());
  o->Coo = {0, 10, 0};
  SetBoneIndex(o->Vertices[0], 0, 0);
  SetBoneIndex(o->Vertices[1], 0, 65535);  // no bone: unposed
  SetBoneIndex(o->Vertices[2], 0, 7);      // past the palette: unposed
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  tree->GrowMatrices(1);
  tree->Root->KeyTranslate[1] = {0, 0, 0};
  tree->Root->KeyTranslate[2] = {2, 0, 0};
  Scene.WorldTrees[0] = tree;
  Args a({0, 1, 2});
  a.Float(3, 0.5f);
  EXPECT_EQ(script_world_calculate_tree(a.v), 0);
  Near(o->Vertices[0].Calc, {2, 10, 0}, "moved by the bone, then placed");
  Near(o->Vertices[0].NormCalc, {0, 1, 0}, "a normal is turned, never moved");
  Near(o->Vertices[1].Calc, {0, 10, 1}, "no bone");
  Near(o->Vertices[2].Calc, {0, 11, 0}, "a bone past the palette");
  // Tree keys outside the tree's: refused, nothing posed.
  for (int i = 0; i < 3; ++i) o->Vertices[i].Calc = {-9, -9, -9};
  for (int bad : {1024, -1, INT_MIN}) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args b({0, 1, bad});
    EXPECT_EQ(script_world_calculate_tree(b.v), 0);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, ("Overbounds (worldCalculateTreeMorph in ) " + std::to_string(bad) +
                                        " of [0..1024]").c_str());
    Near(o->Vertices[0].Calc, {-9, -9, -9}, "not posed", 0);
  }
}

// A root and a child bone with translation keys pose six vertices, then the
// placement given; numpy's float64 palette then placement (posed.txt).
TEST_F(Calculation, ATwoBoneTreeAgreesWithTheFloat64PaletteAndPlacement) {
  const auto lines = AnswerLines("posed.txt");
  ASSERT_GE(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 7u);
  ASSERT_EQ(lines[1][0], "t");
  const auto num = [](const std::string& w) { return strtof(w.c_str(), nullptr); };
  const auto vec = [&](const std::vector<std::string>& w, size_t at) {
    return CVector{num(w[at]), num(w[at + 1]), num(w[at + 2])};
  };
  int cases = 0;
  for (size_t n = 2; n < lines.size();) {
    ASSERT_EQ(lines[n].size(), 7u);
    ASSERT_EQ(lines[n][0], "case");
    const CVector p = vec(lines[n], 1), r = vec(lines[n], 4);
    ++n;
    std::vector<CVector> local, want;
    std::vector<int> bones;
    for (; n < lines.size() && lines[n][0] == "v"; ++n) {
      ASSERT_EQ(lines[n].size(), 8u);
      bones.push_back(atoi(lines[n][1].c_str()));
      local.push_back(vec(lines[n], 2));
      want.push_back(vec(lines[n], 5));
    }
    ASSERT_EQ(local.size(), 6u);
    SceneCase::TearDown();
    SceneCase::SetUp();
    CObject3D* o = PutWorld(new CObject3D);
    Build(*o, local, {{0, 1, 2}, {3, 4, 5}});
    for (int i = 0; i < 6; ++i) SetBoneIndex(o->Vertices[i], 0, bones[i]);
    CTree* tree = new CTree;
    tree->Root = new CNode(nullptr, 0);
    CNode* child = new CNode(tree->Root, 1);
    child->Pivot = {0, 1, 0};
    tree->Root->Add(child);
    tree->GrowMatrices(2);
    tree->Root->KeyTranslate[2] = vec(lines[0], 1);
    child->KeyTranslate[2] = vec(lines[0], 4);
    Scene.WorldTrees[0] = tree;
    Args a({0}, {p, r});
    a.v[3].ival = 1;
    a.v[4].ival = 2;
    a.Float(5, num(lines[1][1]));
    EXPECT_EQ(script_world_calculate_tree_m(a.v), 0);
    for (int i = 0; i < 6; ++i)
      Near(o->Vertices[i].Calc, want[i], "case " + std::to_string(cases) + " vertex " + std::to_string(i));
    ++cases;
  }
  EXPECT_EQ(cases, 8);
}

TEST_F(Calculation, ASharedGeometryIsPlacedAtTheInstance) {
  CObject3D* source = PutAdded(Pair());
  CObject3D* instance = PutAdded(Pair());
  instance->Impostor = 0;
  instance->Coo = {0, 0, 7};
  source->Coo = {100, 0, 0};
  Args a({1});
  EXPECT_EQ(script_object_added_calculate(a.v), 0);
  Near(source->Vertices[0].Calc, {1, 0, 7}, "the source's data, at the instance");
  Near(instance->Vertices[0].Calc, {-9, -9, -9}, "the instance's own untouched", 0);
  Args s({0});
  EXPECT_EQ(script_object_added_calculate(s.v), 0);
  Near(source->Vertices[0].Calc, {101, 0, 0}, "its own placement");
  // A source naming itself or no live object: its own geometry.
  for (int bad : {1, 2, 8192}) {
    instance->Impostor = bad;
    instance->Vertices[0].Calc = {-9, -9, -9};
    EXPECT_EQ(script_object_added_calculate(a.v), 0);
    Near(instance->Vertices[0].Calc, {1, 0, 7}, std::to_string(bad));
  }
}

TEST_F(Calculation, MatricesInScriptOrder) {
  CObject3D* o = PutAdded(Pair());
  o->Coo = {1, 2, 3};
  float m[16];
  Variable args[2];
  args[0].ival = 0;
  args[1].fdata = m;
  args[1].size = SCRIPT_MATRIX_BYTES;
  EXPECT_EQ(script_getmatrix_added(args), 0);
  const float want[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(m[k], want[k]) << k;
  o->Rot = {0, 0, 90};
  EXPECT_EQ(script_getmatrixorientation_added(args), 0);
  CMatrix turn;
  turn.Id();
  turn.RotationDegre(0, 0, 90);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(m[k], turn.m[4 * (k % 4) + k / 4]) << k;
  EXPECT_FLOAT_EQ(m[3], 0);
  EXPECT_FLOAT_EQ(m[7], 0);
  args[1].size = SCRIPT_VECTOR_BYTES;  // too short
  m[0] = -9;
  EXPECT_EQ(script_getmatrix_added(args), 0);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Pointer is invalid.");
  EXPECT_EQ(m[0], -9);
}

TEST_F(Calculation, BadNumbersAndKeysChangeNothing) {
  CObject3D* w = PutWorld(Pair(2));
  PutAdded(Pair(2));
  Scene.Added[Scene.nbAdded++] = nullptr;
  const char* world = "Number of -World Objects- is overpassed.";
  const char* added = "Number of -Additionnals- is overpassed.";
  const struct {
    int (*fn)(Variable*);
    int n;
    const char* error;
    const char* name;
  } cases[] = {
      {script_object_calculate, 1, world, "worldCalculate"},
      {script_object_calculate, -1, world, "worldCalculate"},
      {script_object_added_calculate, 1, nullptr, nullptr},  // an empty entry
      {script_added_calculate_tree, 1, nullptr, nullptr},
      {script_object_added_calculate, INT_MAX, added, "addedCalculate"},
      {script_world_calculate_tree, INT_MIN, world, "worldCalculateTreeMorph"},
      {script_added_calculate_tree, 3, added, "addedCalculateTreeMorph"},
      {script_world_calculate_tree_m, 1, world, "worldCalculateTreeMorphMatrix"},
      {script_added_calculate_tree_m, -1, added, "addedCalculateTreeMorphMatrix"},
      {script_getmatrix_added, 3, added, "addedMatrix"},
      {script_getmatrixorientation_added, -1, added, "addedOrientationMatrix"},
  };
  for (const auto& c : cases) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args a({c.n}, {kZero, kZero});
    EXPECT_EQ(c.fn(a.v), 0) << c.name;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error) << c.n;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, c.name);
  }
  // Morph keys outside the object's two: refused, nothing written.
  for (int bad : {2, -1, 1024, INT_MAX}) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args a({0, 0, bad});
    EXPECT_EQ(script_world_calculate_tree(a.v), 0);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR,
                 ("Overbounds (worldCalculateTreeMorph in ) " + std::to_string(bad) + " of [0..2]").c_str());
    Near(w->Vertices[0].Calc, {-9, -9, -9}, "nothing written", 0);
  }
}

TEST_F(Calculation, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/calculate.qes", [] {
    CObject3D* w = Pair(2);
    w->Coo = {0, 5, 0};
    AddWorld(w);
    CObject3D* a = Pair(2);
    a->Coo = {1, 2, 3};
    AddAdded(a);
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"0", "~1", "~5", "0", "~2", "0", "~2.5", "0", "~1.5", "0", "~0", "0", "~2",
                                      "0", "~1", "~2", "~3", "0", "~1", "0"}));
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Overbounds (addedCalculateTreeMorph in LOOP) 5 of [0..2]");
}

}  // namespace
}  // namespace collision_test
