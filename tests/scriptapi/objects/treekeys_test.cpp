// Bone-tree keys for scripts: whole keys through the built-ins, the copy of a
// key run between trees of different sizes, one bone's slots, the structure,
// the motion set-up against the generator itself, and the refusals (past the
// table, no tree, keys outside 0..1023).
#include "modelling/bones/bonetree.h"
#include "modelling/bones/walk.h"  // Required for: DoFrameWalkRunJump()
#include "objects_fixture.h"
#include "play_harness.h"
#include "play_scene.h"
#include "script/refuse.h"
#include "scriptapi/objects/bonekeys.h"

namespace objects_test {
namespace {

// A tree of n bones: 0 the root, 1 and 2 its children (the elbows), 3 and 4
// theirs (the knees), the others a chain under 4; key k of bone i holds the
// translation (i, k, 0).
CTree* Tree(int n) {
  CTree* t = new CTree;
  std::vector<CNode*> b(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    CNode* parent = i == 0 ? nullptr : i <= 2 ? b[0] : i <= 4 ? b[size_t(i - 2)] : b[size_t(i - 1)];
    b[size_t(i)] = new CNode(parent, i);
    if (parent) parent->Add(b[size_t(i)]);
    b[size_t(i)]->Pivot.Init(i % 2 ? 1.0f : -1.0f, -float(i), 0);
    for (int k = 0; k < NODE_KEYS; ++k) {
      b[size_t(i)]->KeyQuaternion[k].Id();
      b[size_t(i)]->KeyEuler[k].Init(0, 0, 0);
      b[size_t(i)]->KeyTranslate[k].Init(float(i), float(k), 0);
      b[size_t(i)]->KeyScale[k].Init(1, 1, 1);
    }
  }
  t->Root = b[0];
  t->NbEntriesCache = -1;
  return t;
}

CNode* Bone(CTree* t, int id) {
  CNode* out = nullptr;
  t->GetNodeById(t->Root, &out, id);
  return out;
}

class TreeKeys : public ObjectsTest {
 protected:
  // World object i with a tree of the given size (0: none).
  static int WithTree(int bones) {
    const int wo = AddWorld(Cube());
    Scene.WorldTrees[wo] = bones ? Tree(bones) : nullptr;
    return wo;
  }
};

TEST_F(TreeKeys, WholeKeysAndTheirRuns) {
  const int a = WithTree(5), big = WithTree(15), small = WithTree(10);
  CTree* t = Scene.WorldTrees[a];
  Bone(t, 1)->KeyQuaternion[5].Init(cosf(15 * 3.14159265f / 180), 0, 0, sinf(15 * 3.14159265f / 180));
  Bone(t, 1)->KeyEuler[5].Init(1, 2, 3);
  EXPECT_EQ(script_add_key_tree(Args().I(a).I(5).I(5).get()), 0);
  EXPECT_NEAR(Bone(t, 1)->KeyQuaternion[5].s, 0.8660254f, 1e-6f);
  EXPECT_NEAR(Bone(t, 1)->KeyQuaternion[5].z, 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(Bone(t, 1)->KeyEuler[5].z, 6);
  EXPECT_FLOAT_EQ(Bone(t, 1)->KeyTranslate[5].y, 10);
  EXPECT_EQ(script_copy_key_tree(Args().I(a).I(9).I(5).get()), 0);
  EXPECT_FLOAT_EQ(Bone(t, 1)->KeyEuler[9].z, 6);
  EXPECT_FLOAT_EQ(Bone(t, 3)->KeyTranslate[9].y, 10);  // key 5's, doubled
  script_reset_key_tree(Args().I(a).I(9).get());
  EXPECT_FLOAT_EQ(Bone(t, 3)->KeyTranslate[9].y, 0);
  script_quats_key_tree(Args().I(a).I(5).get());
  EXPECT_FLOAT_EQ(Bone(t, 1)->KeyEuler[5].z, 0);
  script_eulers_key_tree(Args().I(a).I(5).get());
  EXPECT_FLOAT_EQ(Bone(t, 1)->KeyQuaternion[5].s, 1);
  // nb -1 from 0 into 100: keys 0 to 923 into 100 to 1023; only the smaller tree's ids.
  EXPECT_EQ(script_copy_keylist_tree(Args().I(small).I(100).I(big).I(0).I(-1).get()), 0);
  CTree* s = Scene.WorldTrees[small];
  EXPECT_FLOAT_EQ(Bone(s, 9)->KeyTranslate[1023].y, 923);
  EXPECT_FLOAT_EQ(Bone(s, 9)->KeyTranslate[100].y, 0);
  EXPECT_FLOAT_EQ(Bone(s, 9)->KeyTranslate[99].y, 99);
  EXPECT_EQ(script_copy_keylist_tree(Args().I(big).I(0).I(small).I(1000).I(50).get()), 0);  // cut at 1023
  CTree* b = Scene.WorldTrees[big];
  EXPECT_FLOAT_EQ(Bone(b, 9)->KeyTranslate[23].y, 923);  // the small tree's key 1023, copied before
  EXPECT_FLOAT_EQ(Bone(b, 9)->KeyTranslate[24].y, 24);
  EXPECT_FLOAT_EQ(Bone(b, 12)->KeyTranslate[0].y, 0);  // no bone 12 in the source
  EXPECT_EQ(script_get_nb_node_tree(Args().I(big).get()), 15);
  EXPECT_EQ(Error(), "");
}

TEST_F(TreeKeys, OneBonesSlotsAndTheStructure) {
  const int a = WithTree(6);
  CTree* t = Scene.WorldTrees[a];
  Args set;
  set.I(a).I(3).I(4).Vec(7, 8, 9);
  script_set_n_key_tree(set.get());
  EXPECT_FLOAT_EQ(Bone(t, 4)->KeyEuler[3].y, 8);
  Args get;
  get.I(a).I(3).I(4).Vec();
  script_get_n_pos_key_tree(get.get());
  EXPECT_EQ(Floats3(get.Floats(3)), (std::vector<float>{4, 3, 0}));
  script_set_n_pos_key_tree(set.get());
  script_reset_n_key_tree(Args().I(a).I(3).I(4).get());
  EXPECT_FLOAT_EQ(Bone(t, 4)->KeyEuler[3].y, 0);
  EXPECT_FLOAT_EQ(Bone(t, 4)->KeyTranslate[3].y, 0);
  EXPECT_FLOAT_EQ(Bone(t, 4)->KeyScale[3].y, 1);
  // A node the tree does not hold: nothing, 0.
  Args missing;
  missing.I(a).I(3).I(40).Vec(1, 1, 1);
  EXPECT_EQ(script_get_n_key_tree(missing.get()), 0);
  EXPECT_EQ(Floats3(missing.Floats(3)), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(script_get_depth_node_tree(Args().I(a).I(0).get()), 0);
  EXPECT_EQ(script_get_depth_node_tree(Args().I(a).I(3).get()), 2);
  EXPECT_EQ(script_get_depth_node_tree(Args().I(a).I(5).get()), 3);  // 5, 4, 2, 0
  EXPECT_EQ(script_get_depth_node_tree(Args().I(a).I(99).get()), -1);
  EXPECT_EQ(Error(), "");
}

TEST_F(TreeKeys, TheMotionSetUpIsTheGeneratorsOwn) {
  const int a = WithTree(5);
  CTree* mine = Tree(5);
  EXPECT_EQ(script_set_anim_biped_walk(Args().I(a).I(10).I(1).I(2).I(3).I(4).I(1).F(1).F(0.5f).F(0.1f).get()), 0);
  ASSERT_EQ(DoFrameWalkRunJump(mine, 0, 10, 2, 1, 2, 1, 0.5f, 0.1f, 3, 4), 1);
  CTree* t = Scene.WorldTrees[a];
  for (int id = 0; id < 5; ++id)
    for (int k = 10; k < 14; ++k) {
      ASSERT_EQ(memcmp(&Bone(t, id)->KeyEuler[k], &Bone(mine, id)->KeyEuler[k], sizeof(CVector)), 0) << id << " " << k;
      ASSERT_EQ(memcmp(&Bone(t, id)->KeyTranslate[k], &Bone(mine, id)->KeyTranslate[k], sizeof(CVector)), 0);
      ASSERT_EQ(memcmp(&Bone(t, id)->KeyQuaternion[k], &Bone(mine, id)->KeyQuaternion[k], sizeof(CQuaternion)), 0);
    }
  mine->Free();
  mine->FreeMatrices();
  delete mine;
}

TEST_F(TreeKeys, Refusals) {
  const int a = WithTree(5), bare = WithTree(0);
  CTree* t = Scene.WorldTrees[a];
  const struct {
    int (*call)(Variable*);
    const char* name;
  } rows[] = {{script_reset_key_tree, "resetKeyBonesTree"},   {script_copy_key_tree, "copyKeyBonesTree"},
              {script_add_key_tree, "addKeyBonesTree"},       {script_quats_key_tree, "quatsKeyBonesTree"},
              {script_eulers_key_tree, "eulersKeyBonesTree"}, {script_reset_n_key_tree, "resetNodeKeyBonesTree"},
              {script_set_n_key_tree, "setEulersKeyBonesTree"}, {script_get_n_pos_key_tree, "getPivotsKeyBonesTree"},
              {script_set_anim_biped_walk, "setupWalkBiped"},  {script_set_anim_biped_jump, "setupJumpBiped"},
              {script_set_anim_quadriped_run, "setupRunQuadriped"}};
  for (const auto& r : rows) {
    // Past the table: its message, 0; no tree: -1.
    ClearErrors();
    EXPECT_EQ(r.call(Args().I(2).I(0).I(0).Vec().I(0).I(0).I(0).F(1).F(1).F(1).get()), 0) << r.name;
    EXPECT_EQ(Error(), kScriptWorldOverpassed) << r.name;
    ClearErrors();
    EXPECT_EQ(r.call(Args().I(bare).I(0).I(0).Vec().I(0).I(0).I(0).F(1).F(1).F(1).get()), -1) << r.name;
    EXPECT_EQ(Error(), kScriptNotBonesTree) << r.name;
    EXPECT_EQ(ErrorFn(), r.name);
    // A key outside 0..1023: Overbounds, nothing changed.
    for (int k : {1024, -1}) {
      ClearErrors();
      const CVector before = Bone(t, 1)->KeyTranslate[0];
      r.call(Args().I(a).I(k).I(0).Vec(9, 9, 9).I(0).I(0).I(0).F(1).F(1).F(1).get());
      EXPECT_NE(Error().find("Overbounds"), std::string::npos) << r.name << " " << k;
      EXPECT_EQ(ErrorFn(), r.name);
      EXPECT_FLOAT_EQ(Bone(t, 1)->KeyTranslate[0].x, before.x);
    }
  }
  for (int from : {1024, -5}) {
    ClearErrors();
    script_add_key_tree(Args().I(a).I(0).I(from).get());
    EXPECT_NE(Error().find("Overbounds"), std::string::npos) << from;
    ClearErrors();
    script_copy_keylist_tree(Args().I(a).I(0).I(a).I(from).I(3).get());
    EXPECT_NE(Error().find("Overbounds"), std::string::npos) << from;
  }
  ClearErrors();
  EXPECT_EQ(script_copy_keylist_tree(Args().I(a).I(0).I(bare).I(0).I(3).get()), -1);  // the source checked too
  EXPECT_EQ(Error(), kScriptNotBonesTree);
}

// The family's play script on the play scene (world object 0: three bones).
TEST(TreeKeysPlay, TheFamilyScript) {
  std::string differences;
  const play::Run run = play::RunAllModes(PlayScript("bonekeys.qes"), BuildPlayScene, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"3", "2", "0", "-1", "1", "1", "-1", "~0.5,~0,~0", "~1,~2,~3",
                                                  "~0,~0,~0", "0", "0", "0", "0", "0"}));
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, kScriptNotBonesTree);
  EXPECT_EQ(run.phases[2].error_fn, "resetKeyBonesTree");
}

// The children of bone 0 (1 and 2) into int arrays of room 4 and 1, and into
// a float array, in a played script.
TEST(TreeKeysPlay, ChildrenIntoTheNamedArray) {
  const std::string script = play::Script(
      "emit(getChildsNodeBonesTree(0, 0, \"four\"));\nemit(four[0]);\nemit(four[1]);\n"
      "emit(getChildsNodeBonesTree(0, 0, \"fl\"));\none[0] = 9;\ng = getChildsNodeBonesTree(0, 0, \"one\");",
      "", "", "int four[4];\nint one[1];\nfloat fl[4];\nint g;");
  std::string differences;
  const play::Run run = play::RunAllModes(script, [] {
    AddWorld(Cube());
    Scene.WorldTrees[0] = Tree(5);
  }, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"2", "1", "2", "-1"}));
  EXPECT_NE(run.phases[0].error.find("Overbounds"), std::string::npos);  // room for one of two
  EXPECT_EQ(run.phases[0].error_fn, "getChildsNodeBonesTree");
}

}  // namespace
}  // namespace objects_test
