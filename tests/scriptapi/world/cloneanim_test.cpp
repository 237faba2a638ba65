// Clone animation, pivots and world-matrix alteration: keys stored and
// clamped, the immediate pose of the shared tree, the pivots checked against
// the table's capacity, a palette that follows its tree's growth, and the
// pre-shader matrices against products computed element by element.
#include <limits.h>
#include <math.h>

#include <string>

#include "modelling/bones/bonetree.h"
#include "scriptapi/world/cloneanim.h"
#include "world_fixture.h"

namespace cloneanim {

using world::Args;
using world::ExpectVector;

// Row-vector product a . b, element by element.
CMatrix Product(const CMatrix& a, const CMatrix& b) {
  CMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[4 * i + k] * b.m[4 * k + j];
      r.m[4 * i + j] = s;
    }
  return r;
}

CMatrix Diagonal(float x, float y, float z) {
  CMatrix m;
  m.Id();
  m.m[0] = x;
  m.m[5] = y;
  m.m[10] = z;
  return m;
}

CMatrix Moved(CVector t) {
  CMatrix m;
  m.Id();
  m.m[12] = t.x;
  m.m[13] = t.y;
  m.m[14] = t.z;
  return m;
}

// A script matrix (the transpose) of m.
void Script(const CMatrix& m, float* s) {
  for (int k = 0; k < 16; ++k) s[k] = m.m[4 * (k % 4) + k / 4];
}

void ExpectScript(const float* got, const CMatrix& want, const std::string& what) {
  float s[16];
  Script(want, s);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(got[k], s[k], 1e-5) << what << " element " << k;
}

class CloneAnim : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Scene.resetClones();
    w_ = World({0, 0, 0});
    Scene.WorldTrees[w_] = Tree();
    Scene.nbClones = 4;
    for (int c = 0; c < SCENE_CLONES; c += 100) {
      Scene.Clones[c].Source = static_cast<short>(w_);
      Scene.Clones[c].CloneKind = 0;
    }
    for (int c = 1; c < 4; ++c) {
      Scene.Clones[c].Source = static_cast<short>(w_);
      Scene.Clones[c].CloneKind = 0;
    }
  }
  void TearDown() override {
    Scene.resetClones();
    Scene.actualCloneIndex = -1;
    WorldTest::TearDown();
  }
  // Two bones: the root at the origin and bone 1 pivoting at (0, 2, 0).
  static CTree* Tree() {
    CTree* t = new CTree;
    CNode* root = new CNode(nullptr, 0);
    CNode* arm = new CNode(root, 1);
    root->Add(arm);
    arm->Pivot = CVector{0, 2, 0};
    for (CNode* n : {root, arm}) n->Scale.Init(1, 1, 1);
    t->Root = root;
    t->NbEntriesCache = -1;
    return t;
  }
  CTree* tree() { return Scene.WorldTrees[w_]; }
  int w_ = 0;
};

TEST_F(CloneAnim, KeysAreStoredClampedAndPosed) {
  struct Case {
    int key1;
    float t;
    int stored;
    float t_stored;
  } cases[] = {{3, 1.5f, 3, 1}, {3, -0.2f, 3, 0}, {70000, 0.25f, 4464, 0.25f}, {-5, 0.5f, -5, 0.5f}, {1, NAN, 1, 0}};
  for (const Case& k : cases) {
    EXPECT_EQ(script_set_clone_anim(Args().I(1).I(k.key1).I(7).F(k.t)), 0);
    EXPECT_EQ(script_get_clone_anim_get_key1(Args().I(1)), k.stored);
    EXPECT_EQ(script_get_clone_anim_get_key2(Args().I(1)), 7);
    EXPECT_FLOAT_EQ(script_get_clone_anim_get_t(Args().I(1)), k.t_stored);
    EXPECT_EQ(tree()->LastKeyA, k.stored);  // the shared tree posed now
    EXPECT_EQ(tree()->LastTwoAnims, 0);
  }
  EXPECT_EQ(script_set_clone_anim_two(Args().I(1).I(2).I(3).F(2).I(4).I(5).F(-1).F(0.5f)), 0);
  const Clone& c = Scene.Clones[1];
  EXPECT_EQ(c.TwoAnimations, 1);
  EXPECT_FLOAT_EQ(c.FirstInterpolation, 1);
  EXPECT_FLOAT_EQ(c.SecondInterpolation, 0);
  EXPECT_EQ(c.SecondKey2, 5);
  EXPECT_EQ(tree()->LastKeyC, 4);
  EXPECT_EQ(tree()->LastTwoAnims, 1);
  EXPECT_EQ(script_set_clone_anim_plus(Args().I(1).I(0).I(0).F(0).I(1).V(0, 0, 30)), 0);
  EXPECT_EQ(c.TwoAnimations, 0);
  CNode* arm = nullptr;
  tree()->GetNodeById(tree()->Root, &arm, 1);
  EXPECT_FLOAT_EQ(arm->Euler.z, 30);
  EXPECT_EQ(Error(), "");

  // An added object's clone stores and poses nothing; a bad world object is refused after the store.
  tree()->LastKeyA = -9;
  Scene.Clones[2].CloneKind = 2;
  EXPECT_EQ(script_set_clone_anim(Args().I(2).I(11).I(12).F(0.5f)), 0);
  EXPECT_EQ(Scene.Clones[2].Key1, 11);
  EXPECT_EQ(tree()->LastKeyA, -9);
  Scene.Clones[3].Source = 5;
  EXPECT_EQ(script_set_clone_anim(Args().I(3).I(13).I(14).F(0.5f)), 0);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(ErrorFn(), "setCloneAnim");
  EXPECT_EQ(Scene.Clones[3].Key1, 13);
  Clear();
  EXPECT_EQ(script_set_clone_anim(Args().I(4).I(0).I(0).F(0)), -1);
  EXPECT_EQ(Error(), "Overbounds (setCloneAnim in ) 4 of [0..4]");
  Clear();
}

TEST_F(CloneAnim, PivotsAreCheckedAgainstTheCapacity) {
  for (int clone : {20000, -1, INT_MIN, int(SCENE_CLONES)}) {
    Clear();
    EXPECT_EQ(script_set_clone_pivot_eulers(Args().I(clone).I(1).V(0, 0, 90)), -1);
    EXPECT_EQ(Error(), "Overbounds (setClonePivotEulers in ) " + std::to_string(clone) + " of [0..16384]");
  }
  Clear();
  // Slot 100 lies past the count of 4 but inside the table.
  EXPECT_EQ(script_set_clone_pivot_eulers(Args().I(100).I(1).V(0, 0, 90)), 0);
  const Clone& c = Scene.Clones[100];
  EXPECT_EQ(c.PivotsMode, 2);
  ASSERT_NE(c.Pivots, nullptr);
  EXPECT_EQ(Scene.clonePivotsLength[100], 2);
  // The root stays; the arm turns 90 degrees about z round (0, 2, 0): its tip
  // (0, 4, 0) goes to (+-2, 2, 0).
  ExpectVector(CVector{0, 4, 0} * c.Pivots[0], {0, 4, 0}, "root");
  const CVector tip = CVector{0, 4, 0} * c.Pivots[1];
  EXPECT_NEAR(fabsf(tip.x), 2, 1e-5);
  EXPECT_NEAR(tip.y, 2, 1e-5);
  EXPECT_NEAR(tip.z, 0, 1e-5);
  EXPECT_EQ(script_get_clone_nb_pivot(Args().I(100)), 2);
  Args read;
  read.I(100).I(1).Out(3);
  EXPECT_EQ(script_get_clone_pivot_eulers(read), 0);
  ExpectVector(read.Vec(2), {0, 0, 90}, "eulers read");
  EXPECT_EQ(script_add_clone_pivot_trans(Args().I(100).I(1).V(1, 0, 0)), 0);
  EXPECT_EQ(script_add_clone_pivot_trans(Args().I(100).I(1).V(1, 0, 0)), 0);
  EXPECT_EQ(script_set_clone_pivot_trans(Args().I(200).I(0).V(0, 3, 0)), 0);
  Args trans;
  trans.I(100).I(1).Out(3);
  EXPECT_EQ(script_get_clone_pivot_trans(trans), 0);
  ExpectVector(trans.Vec(2), {2, 0, 0}, "added twice");
  EXPECT_EQ(Error(), "");
}

TEST_F(CloneAnim, WhatAPivotCannotReach) {
  // A missing bone sets the palette mode only; the read leaves v.
  EXPECT_EQ(script_add_clone_pivot_eulers(Args().I(1).I(9).V(0, 0, 90)), 0);
  EXPECT_EQ(Scene.Clones[1].PivotsMode, 2);
  EXPECT_EQ(Scene.Clones[1].Pivots, nullptr);
  Args read;
  read.I(1).I(9).V(7, 7, 7);
  EXPECT_EQ(script_get_clone_pivot_eulers(read), 0);
  ExpectVector(read.Vec(2), {7, 7, 7}, "kept");
  // An added object's clone, a world object without a tree, a bad world object.
  Scene.Clones[2].CloneKind = 3;
  EXPECT_EQ(script_set_clone_pivot_eulers(Args().I(2).I(1).V(0, 0, 90)), 0);
  EXPECT_EQ(Scene.Clones[2].PivotsMode, 0);
  EXPECT_EQ(script_get_clone_nb_pivot(Args().I(2)), 0);
  Scene.Clones[3].Source = static_cast<short>(World({0, 0, 0}));
  EXPECT_EQ(script_set_clone_pivot_eulers(Args().I(3).I(1).V(0, 0, 90)), 0);
  EXPECT_EQ(Scene.Clones[3].PivotsMode, 0);
  EXPECT_EQ(script_get_clone_nb_pivot(Args().I(3)), 0);
  EXPECT_EQ(Error(), "");
  Scene.Clones[3].Source = 40;
  EXPECT_EQ(script_get_clone_nb_pivot(Args().I(3)), 0);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_set_clone_pivot_trans(Args().I(3).I(1).V(0, 0, 90)), 0);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(ErrorFn(), "setClonePivotTranslate");
  Clear();
}

// A tree that gains a bone after the palette was made: the palette grows.
TEST_F(CloneAnim, APaletteFollowsItsTreesGrowth) {
  EXPECT_EQ(script_set_clone_pivot_eulers(Args().I(1).I(1).V(0, 0, 90)), 0);
  EXPECT_EQ(Scene.clonePivotsLength[1], 2);
  CNode* arm = nullptr;
  tree()->GetNodeById(tree()->Root, &arm, 1);
  CNode* hand = new CNode(arm, 2);
  arm->Add(hand);
  hand->Pivot = CVector{0, 4, 0};
  hand->Scale.Init(1, 1, 1);
  tree()->NbEntriesCache = -1;
  EXPECT_EQ(script_set_clone_pivot_eulers(Args().I(1).I(2).V(0, 0, 45)), 0);
  EXPECT_EQ(Scene.clonePivotsLength[1], 3);
  EXPECT_EQ(script_get_clone_nb_pivot(Args().I(1)), 3);
  const CVector tip = CVector{0, 4, 0} * Scene.Clones[1].Pivots[2];  // the hand's pivot rides the arm
  EXPECT_NEAR(fabsf(tip.x), 2, 1e-5);
  EXPECT_NEAR(tip.y, 2, 1e-5);
}

TEST_F(CloneAnim, TheMatricesOfThePreShader) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int actual : {-1, 4, 100}) {
    Clear();
    Scene.actualCloneIndex = actual;
    EXPECT_EQ(script_alter_world_matrix(Args().M(identity).Out()), -1);
    EXPECT_EQ(Error(), "Overbounds (alterCloneWorldMatrix in ) " + std::to_string(actual) + " of [0..4]");
  }
  Clear();
  Scene.actualCloneIndex = 2;
  Clone& c = Scene.Clones[2];
  c.Scale = CVector{2, 2, 2};
  c.Rotation = CVector{0, 30, 0};
  c.Position = CVector{1, 2, 3};
  CMatrix R;
  R.Id();
  R.RotationDegre(c.Rotation);
  CMatrix turn;  // 90 degrees about x, row vectors: y goes to z
  turn.Id();
  turn.m[5] = 0;
  turn.m[6] = 1;
  turn.m[9] = -1;
  turn.m[10] = 0;
  float mul[16];
  Script(turn, mul);
  Args a;
  a.M(mul).Out();
  EXPECT_EQ(script_alter_world_matrix(a), 0);
  ExpectScript(a.D(1), Product(Product(Product(Diagonal(2, 2, 2), R), turn), Moved(c.Position)), "S.R.mul.T");
  Args b;
  b.M(identity).Out();
  EXPECT_EQ(script_alter_world_matrix(b), 0);
  ExpectScript(b.D(1), Product(Product(Diagonal(2, 2, 2), R), Moved(c.Position)), "the clone's own");
  // Into the clone's frame: F^-1 . mul . F with F the translation to (1, 2, 3).
  Args p;
  p.M(mul).Out();
  EXPECT_EQ(script_alter_world_matrix_palette(p), 0);
  ExpectScript(p.D(1), Product(Product(Moved({-1, -2, -3}), turn), Moved(c.Position)), "palette");
  struct Interpolated {
    CMatrix mul;
    float t;
    CMatrix want;
  } cases[] = {{turn, 0, Diagonal(1, 1, 1)},
               {Moved({5, 6, 7}), 0.5f, Diagonal(1, 1, 1)},
               {turn, 1, Product(Product(Moved({-1, -2, -3}), turn), Moved(c.Position))}};
  for (const Interpolated& k : cases) {
    float m[16];
    Script(k.mul, m);
    Args q;
    q.M(m).Out().F(k.t);
    EXPECT_EQ(script_alter_world_matrix_palette2(q), 0);
    ExpectScript(q.D(1), k.want, "interpolated at " + std::to_string(k.t));
  }
  Args id;
  id.M(identity).Out();
  EXPECT_EQ(script_alter_world_matrix_palette(id), 0);
  ExpectScript(id.D(1), Diagonal(1, 1, 1), "identity");
  EXPECT_EQ(Error(), "");
}

}  // namespace cloneanim
