// Animated world objects: a vertex at a point of its key frames or of its bone
// tree, a random point on the posed skeleton against the same rand() draws,
// posing, the walk over the nodes, and the refusals.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <string>

#include "collision_fixture.h"
#include "modelling/bones/bonetree.h"
#include "play_harness.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace collision_test {
namespace {

// Vertex i at (i + 1, 0, 0); key k moves it to (k + 1) times that.
CObject3D* KeyedLine(int keys) {
  CObject3D* o = new CObject3D;
  Build(*o, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2}});
  for (int k = 0; k < keys; ++k) {
    o->Keys[k] = new CShortVertex[3];
    for (int i = 0; i < 3; ++i) o->Keys[k][i].Stok = o->Vertices[i].Stok * float(k + 1);
  }
  o->nKeys = keys;
  return o;
}

// A root (id 0, pivot 0) moved by (2, 0, 0) from key 1 to key 2, with one
// child (id 1, pivot (0, 1, 0)).
CTree* TwoNodes() {
  CTree* tree = new CTree;
  CNode* root = new CNode(nullptr, 0);
  CNode* child = new CNode(root, 1);
  child->Pivot = {0, 1, 0};
  root->Add(child);
  tree->Root = root;
  tree->GrowMatrices(2);
  root->KeyTranslate[2] = {2, 0, 0};
  return tree;
}

class Trees : public SceneCase {};

// wo, nv, k1, k2, t, res.
CVector Anim(int wo, int nv, int k1, int k2, float t, int* result) {
  Args a({wo, nv, k1, k2});
  a.Float(4, t);
  float res[3] = {-7, -7, -7};
  a.v[5].size = SCRIPT_VECTOR_BYTES;
  a.v[5].fdata = res;
  *result = script_get_vertices_world_pos(a.v);
  return {res[0], res[1], res[2]};
}

TEST_F(Trees, AVertexOfKeysOrOfABoneTree) {
  PutWorld(KeyedLine(3));
  PutWorld(KeyedLine(0));
  CObject3D* boned = PutWorld(KeyedLine(0));
  SetBoneIndex(boned->Vertices[0], 0, 0);
  SetBoneIndex(boned->Vertices[1], 0, 65535);
  SetBoneIndex(boned->Vertices[2], 0, 9);
  Scene.WorldTrees[2] = TwoNodes();
  const struct {
    const char* name;
    int wo, nv, k1, k2;
    float t;
    CVector want;
  } cases[] = {
      {"key k1 at t 0", 0, 1, 1, 2, 0, {4, 0, 0}},
      {"key k2 at t 1", 0, 1, 1, 2, 1, {6, 0, 0}},
      {"between", 0, 2, 0, 2, 0.5f, {6, 0, 0}},
      {"neither tree nor keys", 1, 0, 0, 1, 0.5f, {0, 0, 0}},
      {"moved by its bone", 2, 0, 1, 2, 0.5f, {2, 0, 0}},
      {"no bone: unposed", 2, 1, 1, 2, 0.5f, {2, 0, 0}},
      {"a bone past the palette: unposed", 2, 2, 1, 2, 0.5f, {3, 0, 0}},
  };
  for (const auto& c : cases) {
    int result = -9;
    const CVector got = Anim(c.wo, c.nv, c.k1, c.k2, c.t, &result);
    EXPECT_EQ(result, 0) << c.name;
    EXPECT_NEAR(got.x, c.want.x, 1e-5) << c.name;
    EXPECT_NEAR(got.y, c.want.y, 1e-5) << c.name;
    EXPECT_NEAR(got.z, c.want.z, 1e-5) << c.name;
  }
  const struct {
    int wo, nv, k1, k2;
    std::string error;
  } bad[] = {{0, 3, 0, 1, "Overbounds (getAnimWorldVertexCoo in ) 3 of [0..3]"},
             {0, -1, 0, 1, "Overbounds (getAnimWorldVertexCoo in ) -1 of [0..3]"},
             {0, 0, 3, 1, "Overbounds (getAnimWorldVertexCoo in ) 3 of [0..3]"},
             {0, 0, 0, INT_MIN, "Overbounds (getAnimWorldVertexCoo in ) -2147483648 of [0..3]"},
             {2, 0, 1024, 1, "Overbounds (getAnimWorldVertexCoo in ) 1024 of [0..1024]"},
             {3, 0, 0, 1, "Number of -World Objects- is overpassed."}};
  for (const auto& b : bad) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    int result = -9;
    const CVector got = Anim(b.wo, b.nv, b.k1, b.k2, 0, &result);
    EXPECT_EQ(result, b.wo == 3 ? 0 : -1) << b.error;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, b.error.c_str());
    EXPECT_FLOAT_EQ(got.x, -7) << b.error;
  }
}

TEST_F(Trees, PosingAndTheWalkOverTheNodes) {
  PutWorld(KeyedLine(0));
  PutWorld(KeyedLine(0));  // no tree
  Scene.WorldTrees[0] = TwoNodes();
  Args pose({0, 1, 2});
  pose.Float(3, 0.5f);
  EXPECT_EQ(script_WOtree1(pose.v), 0);
  Args p0({0, 0}, {{-7, -7, -7}});
  EXPECT_EQ(script_WOtree3(p0.v), 1);
  EXPECT_NEAR(p0.Out(0).x, 1, 1e-5);  // the root's pivot moved halfway
  Args p1({0, 1}, {{-7, -7, -7}});
  EXPECT_EQ(script_WOtree3(p1.v), 1);
  EXPECT_NEAR(p1.Out(0).y, 1, 1e-5);
  Args p5({0, 5}, {{-7, -7, -7}});
  EXPECT_EQ(script_WOtree3(p5.v), 0);
  EXPECT_FLOAT_EQ(p5.Out(0).x, 0);  // a node no one carries
  const struct {
    int (*fn)(Variable*);
    std::vector<int> ints;
    int want;
  } cases[] = {{script_WOtree2, {0}, 2},         {script_WOtree2, {1}, 0},        {script_WOtree4, {0, 0}, 1},
               {script_WOtree4, {0, 1}, 0},      {script_WOtree4, {0, 7}, 0},     {script_WOtree4, {1, 0}, 0},
               {script_WOtree5, {0, 0, 0}, 1},   {script_WOtree5, {0, 0, 1}, -1}, {script_WOtree5, {0, 0, -1}, -1},
               {script_WOtree5, {0, 9, 0}, -1},  {script_WOtree5, {1, 0, 0}, -1}};
  for (const auto& c : cases) {
    Args a(c.ints);
    EXPECT_EQ(c.fn(a.v), c.want) << c.ints[0] << " " << (c.ints.size() > 1 ? c.ints[1] : 0);
  }
  Args none({1, 0}, {{-7, -7, -7}});
  EXPECT_EQ(script_WOtree3(none.v), 0);
  EXPECT_FLOAT_EQ(none.Out(0).x, -7);  // no tree: p untouched
  // The two-animation blend; keys outside the tree's refused, nothing posed.
  Args two({0, 1, 2});
  two.Float(3, 1).v[4].ival = 1;
  two.v[5].ival = 2;
  two.Float(6, 1).Float(7, 0.5f);
  EXPECT_EQ(script_WOtree1b(two.v), 0);
  EXPECT_EQ(script_WOtree3(p0.v), 1);
  EXPECT_NEAR(p0.Out(0).x, 2, 1e-5);
  Args far({0, 1, 1024});
  EXPECT_EQ(script_WOtree1(far.v), 0);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Overbounds (setWOTreeInterpolate in ) 1024 of [0..1024]");
  EXPECT_EQ(script_WOtree3(p0.v), 1);
  EXPECT_NEAR(p0.Out(0).x, 2, 1e-5);
  SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
  for (int (*fn)(Variable*) : {script_WOtree1, script_WOtree1b, script_WOtree2, script_WOtree3, script_WOtree4,
                               script_WOtree5, script_get_vertices_world_pos_homogene}) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args a({2, 0, 0}, {kZero, kZero});
    EXPECT_EQ(fn(a.v), 0);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Number of -World Objects- is overpassed.");
  }
}

TEST_F(Trees, ARandomPointOnTheSkeleton) {
  PutWorld(KeyedLine(0));
  PutWorld(KeyedLine(0));  // no tree
  Scene.WorldTrees[0] = TwoNodes();
  const auto draw = [](int wo) {
    Args a({wo, 1, 2}, {});
    a.Float(3, 0.5f);
    float res[3] = {-7, -7, -7};
    a.v[4].size = SCRIPT_VECTOR_BYTES;
    a.v[4].fdata = res;
    EXPECT_EQ(script_get_vertices_world_pos_homogene(a.v), 0);
    return CVector{res[0], res[1], res[2]};
  };
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    srand(seed);
    const CVector got = draw(0);
    srand(seed);
    const int node = rand() % 2;
    CVector want = {1, 1, 0};  // the child's pivot, posed by its own matrix (the root's move)
    if (node == 0) {
      (void)(rand() % 1);
      want = {1, float(rand() % 1000) * 0.001f, 0};  // along the bone from the root toward the child
    }
    EXPECT_NEAR(got.x, want.x, 1e-5) << seed;
    EXPECT_NEAR(got.y, want.y, 1e-5) << seed;
  }
  const CVector none = draw(1);
  EXPECT_FLOAT_EQ(none.x, 0);
  EXPECT_FLOAT_EQ(none.y, 0);
}

// The tree of skeleton.txt and, for 40 seeds, the point make_answers.py found
// with glibc's own draws after srand(seed).
TEST_F(Trees, ARandomPointAgreesWithTheDrawsOfThePythonWalk) {
  const auto lines = AnswerLines("skeleton.txt");
  std::vector<CNode*> nodes;
  CTree* tree = new CTree;
  size_t n = 0;
  for (; n < lines.size() && lines[n][0] == "node"; ++n) {
    const auto& w = lines[n];
    ASSERT_EQ(w.size(), 9u);
    const int parent = atoi(w[2].c_str());
    ASSERT_LT(parent, (int)nodes.size());
    CNode* node = new CNode(parent < 0 ? nullptr : nodes[parent], atoi(w[1].c_str()));
    node->Pivot = {strtof(w[3].c_str(), nullptr), strtof(w[4].c_str(), nullptr), strtof(w[5].c_str(), nullptr)};
    node->KeyTranslate[2] = {strtof(w[6].c_str(), nullptr), strtof(w[7].c_str(), nullptr),
                             strtof(w[8].c_str(), nullptr)};
    if (parent < 0)
      tree->Root = node;
    else
      nodes[parent]->Add(node);
    nodes.push_back(node);
  }
  tree->GrowMatrices((int)nodes.size());
  ASSERT_EQ(nodes.size(), 6u);
  ASSERT_EQ(lines[n][0], "t");
  const float t = strtof(lines[n][1].c_str(), nullptr);
  PutWorld(KeyedLine(0));
  Scene.WorldTrees[0] = tree;
  ASSERT_EQ(lines.size() - n - 1, 40u);
  for (++n; n < lines.size(); ++n) {
    const auto& w = lines[n];
    ASSERT_EQ(w.size(), 4u);
    Args a({0, 1, 2});
    a.Float(3, t);
    float res[3] = {-7, -7, -7};
    a.v[4].size = SCRIPT_VECTOR_BYTES;
    a.v[4].fdata = res;
    srand((unsigned)atoi(w[0].c_str()));
    EXPECT_EQ(script_get_vertices_world_pos_homogene(a.v), 0);
    const CVector got = {res[0], res[1], res[2]};
    EXPECT_NEAR(got.x, strtof(w[1].c_str(), nullptr), 1e-5) << "seed " << w[0];
    EXPECT_NEAR(got.y, strtof(w[2].c_str(), nullptr), 1e-5) << "seed " << w[0];
    EXPECT_NEAR(got.z, strtof(w[3].c_str(), nullptr), 1e-5) << "seed " << w[0];
  }
}

TEST_F(Trees, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/trees.qes", [] {
    AddWorld(KeyedLine(3));
    Scene.WorldTrees[0] = nullptr;
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Overbounds (getAnimWorldVertexCoo in LOOP) 3 of [0..3]");
  const std::vector<std::string> texts = play::EmittedTexts(run);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "0");
}

}  // namespace
}  // namespace collision_test
