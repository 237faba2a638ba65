// Posing world-object bone trees: the random angles against the table's known
// draws, the ranges by id (gaps skipped, other branches included), Euler angles
// set and read, key frames, the quaternions folded into Euler angles keeping
// the pose, the posed position and the chain bent toward a target, with the
// refusals and the order of the checks.
#include <limits.h>

#include <gtest/gtest.h>

#include <vector>

#include "foundation/random.h"
#include "modelling/bones/bonetree.h"
#include "physics_fixture.h"
#include "play_harness.h"
#include "scene_tables.h"
#include "scriptapi/physics/wotrees.h"

namespace physics_test {
namespace {

// Root 0 (pivot 0) with children 1 (pivot (0, 1, 0)) and 3 (pivot (1, 0, 0)),
// 1 with child 4 (pivot (0, 2, 0)): no bone carries id 2.
CTree* Forked() {
  CTree* tree = new CTree;
  CNode* root = new CNode(nullptr, 0);
  CNode* a = new CNode(root, 1);
  CNode* b = new CNode(root, 3);
  CNode* c = new CNode(a, 4);
  a->Pivot = {0, 1, 0};
  b->Pivot = {1, 0, 0};
  c->Pivot = {0, 2, 0};
  root->Add(a);
  root->Add(b);
  a->Add(c);
  tree->Root = root;
  return tree;
}

CNode* Bone(int wo, int id) {
  CTree* tree = Scene.WorldTrees[wo];
  CNode* n = nullptr;
  tree->GetNodeById(tree->Root, &n, id);
  return n;
}

// World object 0 with the forked tree, 1 without a tree.
class WOTrees : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    AddWorld(Cube());
    AddWorld(Cube());
    Scene.WorldTrees[0] = Forked();
    for (int id : {0, 1, 3, 4}) Bone(0, id)->Euler.Init(50, 60, 70);
  }
  CVector Euler(int id) { return Bone(0, id)->Euler; }
  void Clear() {
    ClearErrors();
    function_in_execution = program_.loop;
  }
};

void ExpectEuler(const CVector& got, float x, float y, float z, const char* what) {
  EXPECT_FLOAT_EQ(got.x, x) << what;
  EXPECT_FLOAT_EQ(got.y, y) << what;
  EXPECT_FLOAT_EQ(got.z, z) << what;
}

TEST_F(WOTrees, RandomAnglesComeFromTheTableThreeABone) {
  initrandom();
  const int start = pos_RAND;
  EXPECT_EQ(script_wo_tree_random(Args().I(0).I(0).I(10).get()), 0);
  // The table's first draws 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358,
  // 26962, 24464, 5705, 28145, mod 20 minus 10, in id order (2 skipped).
  ExpectEuler(Euler(0), -9, -3, 4, "id 0");
  ExpectEuler(Euler(1), -10, -1, -6, "id 1");
  ExpectEuler(Euler(3), 8, 8, -8, "id 3");
  ExpectEuler(Euler(4), -6, -5, -5, "id 4");
  EXPECT_EQ(pos_RAND, start + 12);
  // From id 3: the branch of 1 is left, 4 (below 1) is in the range.
  initrandom();
  EXPECT_EQ(script_wo_tree_random(Args().I(0).I(3).I(10).get()), 0);
  ExpectEuler(Euler(1), -10, -1, -6, "id 1 kept");
  ExpectEuler(Euler(3), -9, -3, 4, "id 3");
  ExpectEuler(Euler(4), -10, -1, -6, "id 4");
  EXPECT_EQ(pos_RAND, start + 6);
}

TEST_F(WOTrees, RandomAnglesAtTheEdgesOfAng) {
  const struct {
    int ang;
    float want;  // for the first draw, 41
  } cases[] = {{0, 0}, {1, 0}, {-10, 11}, {INT_MAX, 41.0f - float(INT_MAX)}, {INT_MIN, 41.0f + 2147483648.0f}};
  for (const auto& c : cases) {
    initrandom();
    EXPECT_EQ(script_wo_tree_random(Args().I(0).I(4).I(c.ang).get()), 0) << c.ang;
    EXPECT_FLOAT_EQ(Euler(4).x, c.want) << c.ang;
    EXPECT_EQ(pos_RAND, 3) << "the cursor moves on for ang " << c.ang;
  }
  // The cursor wraps at the table's end.
  pos_RAND = FILE_RAND_SIZE - 1;
  EXPECT_EQ(script_wo_tree_random(Args().I(0).I(4).I(100000).get()), 0);
  EXPECT_FLOAT_EQ(Euler(4).x, float(FILE_RAND[FILE_RAND_SIZE - 1] - 100000));
  EXPECT_FLOAT_EQ(Euler(4).y, float(FILE_RAND[0] - 100000));
  EXPECT_EQ(pos_RAND, 2);
}

TEST_F(WOTrees, ResetsCoverTheIdsFromTheNodeOn) {
  for (int id : {0, 1, 3, 4}) Bone(0, id)->Quaternion.AxisAngle({1, 0, 0}, 0.5f);
  EXPECT_EQ(script_wo_tree_zero(Args().I(0).I(4).get()), 0);  // a leaf: itself only
  ExpectEuler(Euler(4), 0, 0, 0, "leaf");
  EXPECT_FLOAT_EQ(Bone(0, 4)->Quaternion.s, 1);
  ExpectEuler(Euler(3), 50, 60, 70, "lower id kept");
  EXPECT_NE(Bone(0, 3)->Quaternion.s, 1);
  EXPECT_EQ(script_wo_tree_zero_eulers(Args().I(0).I(1).get()), 0);
  for (int id : {1, 3}) {
    ExpectEuler(Euler(id), 0, 0, 0, "eulers only");
    EXPECT_NE(Bone(0, id)->Quaternion.s, 1) << "the quaternion stays";
  }
  ExpectEuler(Euler(0), 50, 60, 70, "root kept");
  EXPECT_EQ(script_wo_tree_zero(Args().I(0).I(0).get()), 0);
  for (int id : {0, 1, 3, 4}) {
    ExpectEuler(Euler(id), 0, 0, 0, "all");
    EXPECT_FLOAT_EQ(Bone(0, id)->Quaternion.s, 1);
  }
}

TEST_F(WOTrees, EulerAnglesSetAndRead) {
  EXPECT_EQ(script_wo_tree_node(Args().I(0).I(3).F(1).F(2).F(3).get()), 0);
  ExpectEuler(Euler(3), 1, 2, 3, "set");
  EXPECT_EQ(script_wo_tree_node_set(Args().I(0).I(4).Vec(4, 5, 6).get()), 0);
  ExpectEuler(Euler(4), 4, 5, 6, "set from a vector");
  Args get;
  get.I(0).I(3).Vec(-7, -7, -7);
  EXPECT_EQ(script_wo_tree_node_get(get.get()), 0);
  EXPECT_EQ(std::vector<float>(get.Floats(2), get.Floats(2) + 3), (std::vector<float>{1, 2, 3}));
  ExpectEuler(Euler(1), 50, 60, 70, "others kept");
}

TEST_F(WOTrees, KeyFramesStoredAndRead) {
  EXPECT_EQ(script_wo_tree_store(Args().I(0).I(1023).get()), 0);
  EXPECT_EQ(script_wo_tree_zero(Args().I(0).I(0).get()), 0);
  EXPECT_EQ(script_wo_tree_read(Args().I(0).I(1023).get()), 0);
  for (int id : {0, 1, 3, 4}) ExpectEuler(Euler(id), 50, 60, 70, "read back");
  for (int k : {-1, 1024, INT_MIN}) {
    for (int (*fn)(Variable*) : {script_wo_tree_store, script_wo_tree_read}) {
      Clear();
      Bone(0, 1)->KeyEuler[0].Init(9, 9, 9);
      EXPECT_EQ(fn(Args().I(0).I(k).get()), -1) << k;
      EXPECT_EQ(Error(), "Overbounds (" + ErrorFn() + " in LOOP) " + std::to_string(k) + " of [0..1024]");
      EXPECT_EQ(ErrorFn(), fn == script_wo_tree_store ? "setWOTreeStoreKey" : "setWOTreeReadKey");
      EXPECT_FLOAT_EQ(Euler(1).x, 50) << "nothing read";
      EXPECT_FLOAT_EQ(Bone(0, 1)->KeyEuler[0].x, 9) << "nothing stored";
    }
  }
}

CVector Posed(int id) {
  Args a;
  a.I(0).I(id).Vec(-7, -7, -7);
  EXPECT_EQ(script_wo_tree_getpos(a.get()), 0);
  return {a.Floats(2)[0], a.Floats(2)[1], a.Floats(2)[2]};
}

void ExpectNear(const CVector& got, const CVector& want, float tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST_F(WOTrees, ThePosedPositionOfABone) {
  script_wo_tree_zero(Args().I(0).I(0).get());
  Bone(0, 0)->Euler.Init(180, 0, 0);  // a half turn about x at the origin
  ExpectNear(Posed(0), {0, 0, 0}, 1e-5f, "root");
  ExpectNear(Posed(1), {0, -1, 0}, 1e-5f, "child");
  ExpectNear(Posed(4), {0, -2, 0}, 1e-5f, "grandchild");
  ExpectNear(Posed(3), {1, 0, 0}, 1e-5f, "on the axis");
  Args missing;
  missing.I(0).I(2).Vec(-7, -7, -7);
  EXPECT_EQ(script_wo_tree_getpos(missing.get()), 0);
  EXPECT_FLOAT_EQ(missing.Floats(2)[0], -7) << "no bone: pos unchanged";
}

TEST_F(WOTrees, QuaternionsFoldIntoEulerAnglesKeepingThePose) {
  script_wo_tree_zero(Args().I(0).I(0).get());
  Bone(0, 0)->Euler.Init(30, 0, 10);
  Bone(0, 0)->Quaternion.AxisAngle({0, 1, 0}, 0.5f);
  Bone(0, 1)->Quaternion.AxisAngle({0, 0, 1}, -0.7f);
  const CVector before4 = Posed(4), before3 = Posed(3);
  EXPECT_EQ(script_wo_tree_cnv(Args().I(0).get()), 0);
  for (int id : {0, 1}) {
    EXPECT_FLOAT_EQ(Bone(0, id)->Quaternion.s, 1) << id;
    EXPECT_FLOAT_EQ(Bone(0, id)->Quaternion.y + Bone(0, id)->Quaternion.z, 0) << id;
  }
  EXPECT_GT(Euler(1).z * Euler(1).z, 100.0f) << "the turn moved into the angles";
  ExpectNear(Posed(4), before4, 1e-4f, "same pose");
  ExpectNear(Posed(3), before3, 1e-4f, "same pose");
  EXPECT_GT((before4 - CVector{0, 3, 0}).Norme(), 0.5f) << "the pose is not the rest one";
}

TEST_F(WOTrees, TheChainBendsTowardTheTarget) {
  script_wo_tree_zero(Args().I(0).I(0).get());
  // Bone 4 at (0, 2, 0) turning about bone 1 at (0, 1, 0): (0.8, 1.6, 0) is
  // one bone length from it, 8 x (0.1, -0.4, 0) away from bone 4.
  EXPECT_EQ(script_wo_tree_invcine(Args().I(0).I(4).F(0.1f).F(-0.05f).F(0).get()), 0);
  ExpectNear(Posed(4), {0.8f, 1.6f, 0}, 2e-3f, "reached");
  ExpectNear(Posed(1), {0, 1, 0}, 1e-5f, "the turning bone stays");
  EXPECT_EQ(script_wo_tree_invcine(Args().I(0).I(2).F(1).F(1).F(1).get()), 0);
  ExpectNear(Posed(4), {0.8f, 1.6f, 0}, 2e-3f, "a missing bone moves nothing");
}

// Each built-in's answers to a bad object, a negative node (before the tree is
// looked at), a missing tree and a missing node.
TEST_F(WOTrees, TheChecksInTheirOrder) {
  const struct {
    int (*fn)(Variable*);
    const char* name;
    bool node;
    int noTree, noNode;
  } cases[] = {
      {script_wo_tree_random, "setWOTreeRandom", true, -1, -1},
      {script_wo_tree_zero, "setWOTreeReset", true, -1, -1},
      {script_wo_tree_zero_eulers, "setWOTreeResetEulersOnly", true, -1, -1},
      {script_wo_tree_getpos, "setWOTreeGetNodePosition", true, -1, 0},
      {script_wo_tree_invcine, "setWOTreeInverseCinematic", true, -1, 0},
      {script_wo_tree_cnv, "setWOTreeConvertToEulers", false, 0, 0},
      {script_wo_tree_node, "setWOTreeNodeEulers", true, -1, -1},
      {script_wo_tree_node_set, "setWOTreeNodeEulersV", true, -1, -1},
      {script_wo_tree_node_get, "getWOTreeNodeEulersV", true, -1, -1},
      {script_wo_tree_store, "setWOTreeStoreKey", false, -1, 0},
      {script_wo_tree_read, "setWOTreeReadKey", false, -1, 0},
  };
  // wo, node, then the floats and a vector where the signature has them.
  const auto call = [](int (*fn)(Variable*), int wo, int node) {
    Args a;
    a.I(wo).I(node);
    if (fn == script_wo_tree_random) a.I(5);
    if (fn == script_wo_tree_node || fn == script_wo_tree_invcine) a.F(1).F(2).F(3);
    if (fn == script_wo_tree_getpos || fn == script_wo_tree_node_set || fn == script_wo_tree_node_get) a.Vec(1, 2, 3);
    return fn(a.get());
  };
  for (const auto& c : cases) {
    const int pos = pos_RAND;
    for (int wo : {2, -1, INT_MIN}) {
      Clear();
      EXPECT_EQ(call(c.fn, wo, 0), 0) << c.name << " " << wo;
      EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.") << c.name;
      EXPECT_EQ(ErrorFn(), c.name);
    }
    Clear();
    if (c.node) {
      EXPECT_EQ(call(c.fn, 1, -1), 0) << c.name << ": a negative node before the tree";
      EXPECT_EQ(call(c.fn, 0, INT_MIN), 0) << c.name;
      ExpectEuler(Euler(0), 50, 60, 70, c.name);
      EXPECT_EQ(call(c.fn, 0, 2), c.noNode) << c.name << ": id 2 has no bone";
      EXPECT_EQ(call(c.fn, 0, 99), c.noNode) << c.name;
      ExpectEuler(Euler(3), 50, 60, 70, c.name);
    }
    EXPECT_EQ(call(c.fn, 1, 0), c.noTree) << c.name << ": no tree";
    EXPECT_EQ(Error(), "") << c.name;
    EXPECT_EQ(pos_RAND, pos) << c.name;
  }
  // A vector record without room is refused, nothing written.
  Clear();
  Args shortVector;
  shortVector.I(0).I(1).V({1, 2}, 8);
  EXPECT_EQ(script_wo_tree_node_set(shortVector.get()), -1);
  EXPECT_EQ(Error(), "Pointer is invalid.");
  ExpectEuler(Euler(1), 50, 60, 70, "kept");
}

// World object 0 with the forked tree, 1 without; the table's cursor at its start.
void PosingScene() {
  AddWorld(Cube());
  AddWorld(Cube());
  Scene.WorldTrees[0] = Forked();
  initrandom();
}

TEST(WOTreesPlay, ThePosingScript) {
  const PhysicsSettings settings;
  const play::Run run = play::PlayFixture("scriptapi/physics/wotrees.qes", PosingScene);
  std::vector<std::string> texts = play::EmittedTexts(run);
  const std::vector<play::Emitted> all = run.All();
  ASSERT_EQ(all.size(), 30u) << ::testing::PrintToString(texts);
  // The posed positions, within float rounding and the solver's reach.
  const struct {
    size_t at;
    CVector want;
    float tolerance;
  } positions[] = {{17, {0, -2, 0}, 1e-5f}, {21, {0.8f, 1.6f, 0}, 2e-3f}, {24, {0.8f, 1.6f, 0}, 2e-3f}};
  for (const auto& p : positions) {
    ASSERT_EQ(all[p.at].f.size(), 3u) << p.at;
    ExpectNear({all[p.at].f[0], all[p.at].f[1], all[p.at].f[2]}, p.want, p.tolerance, "emitted");
    texts[p.at] = "pos";
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "0", "~-10,~-1,~-6", "0", "0", "0", "~1,~2,~3", "0", "0", "0",
                                             "~0,~0,~0", "0", "0", "~4,~5,~6",
                                             // LOOP
                                             "0", "0", "0", "pos", "0", "0", "0", "pos", "0", "0", "pos", "-1",
                                             "-1", "0",
                                             // CLOSE
                                             "0", "-1"}));
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Overbounds (setWOTreeReadKey in CLOSE) 1024 of [0..1024]");
  settings.Restore();
}

}  // namespace
}  // namespace physics_test
