// Bone-tree poses, morphs and diffuse point buffers for script drawing, called
// directly: keys and bones posing a tree target and its palette loaded into the
// chosen shader, the refusals of keys, bones and pivots, the morph of the
// selected added object, the texel a mapping reads and the point buffers.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>

#include <string>

#include "modelling/bones/bonetree.h"
#include "scene_tables.h"
#include "scriptapi/script_anim.h"  // Required for: DA_mat
#include "scriptapi/world/drawcallbacks.h"
#include "scriptapi/world/shaders.h"
#include "scriptapi/world/treeposes.h"
#include "world_fixture.h"

namespace treeposes {

using world::Args;
using world::ExpectVector;

const char kPalette[] =
    "[DEFINES]\nMATRIX WORLD;\nMATRIX PALETTE[4];\nMATRIX BONES[4];\n[TECHNIQUE]\n[PASS0]\n[POSITION]\n"
    "oPos = iPos *4 WORLD;\n[END]\n";

// The root and bone 1 pivoting at (0, 2, 0); bone 1's key 0 turns it 10 degrees
// about z, key 3 40 and key 5 80.
CTree* ArmTree() {
  CTree* t = new CTree;
  CNode* root = new CNode(nullptr, 0);
  CNode* arm = new CNode(root, 1);
  root->Add(arm);
  for (CNode* n : {root, arm}) n->Scale.Init(1, 1, 1);
  arm->Pivot = CVector{0, 2, 0};
  arm->KeyEuler[0] = CVector{0, 0, 10};
  arm->KeyEuler[3] = CVector{0, 0, 40};
  arm->KeyEuler[5] = CVector{0, 0, 80};
  for (CNode* n : {root, arm})
    for (int k : {0, 3, 5}) n->KeyScale[k] = CVector{1, 1, 1};
  t->Root = root;
  t->NbEntriesCache = -1;
  return t;
}

class TreePoses : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    DA_mat.Id();
    Args a;
    a.I(0);
    Variable* v = a;
    v[1].text = const_cast<char*>(kPalette);
    v[1].size = int(sizeof kPalette);
    ASSERT_EQ(script_create_shaders_from_str(v), 1);
    fx = Scene.ScriptShaders[0];
    w_ = World({0, 0, 0});
    Scene.WorldTrees[w_] = ArmTree();
    Select();
  }
  void TearDown() override {
    script_free_all_shaders(Args());
    DA_TreeWO = 0;
    DA_wo = 0;
    DA_ns = 0;
    DA_mat.Id();
    WorldTest::TearDown();
  }
  void Select() {
    ASSERT_EQ(script_draw_added_setwo_tree(Args().I(w_)), 0);
    DA_ns = 0;
  }
  CNode* arm() { return Scene.WorldTrees[w_]->Root->Childs[0]; }
  CTree* tree() { return Scene.WorldTrees[w_]; }
  CMatrix Loaded(const char* array, int i) const {
    CMatrix m;
    memcpy(m.m, world::Parameter(fx, array)->matrix_array + 16 * i, sizeof m.m);
    return m;
  }
  CVertexBuffer* fx = nullptr;
  int w_ = 0;
};

// Keys outside 0 to 1023 pose key 0; the two-animation and named forms refuse
// them and pose nothing.
TEST_F(TreePoses, KeysPoseTheTreeAndLoadItsPalette) {
  struct Case {
    int k1, k2;
    float t, z;
  };
  const Case cases[] = {{3, 5, 0.5f, 60}, {-1, 5, 0.5f, 10}, {3, 1024, 0.7f, 10}, {INT_MIN, INT_MAX, 1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k1);
    EXPECT_EQ(script_draw_treeset(Args().I(c.k1).I(c.k2).F(c.t)), 0);
    EXPECT_NEAR(arm()->Euler.z, c.z, 1e-3f);
    world::ExpectMatrix(Loaded("PALETTE", 1), tree()->Matrices[1], "loaded");
  }
  EXPECT_EQ(Error(), "");
  arm()->Euler = CVector{0, 0, 7};
  EXPECT_EQ(script_draw_treesettwo(Args().I(3).I(5).F(0.5f).I(0).I(1024).F(0).F(0.5f)), -1);
  EXPECT_EQ(Error(), "Overbounds (drawTreeInterpolateTwoKeys in ) 1024 of [0..1024]");
  Clear();
  EXPECT_EQ(script_draw_treeset_name(Args().S("BONES").I(-1).I(3).F(0.5f)), -1);
  EXPECT_EQ(Error(), "Overbounds (drawTreeInterpolateKeysName in ) -1 of [0..1024]");
  EXPECT_NEAR(arm()->Euler.z, 7, 1e-6f);
  Clear();
  // The named form loads its own array.
  DA_mat.Id();
  DA_mat.Translation(0, 0, 5);
  EXPECT_EQ(script_draw_treeset_name(Args().S("BONES").I(3).I(3).F(0)), 0);
  world::ExpectMatrix(Loaded("BONES", 1), tree()->Matrices[1] * DA_mat, "named array, times the draw matrix");
  EXPECT_EQ(script_draw_treesettwo(Args().I(3).I(3).F(0).I(5).I(5).F(0).F(1)), 0);
  EXPECT_EQ(Error(), "");
}

// A clone of the skinned object drawn by hand: its tree posed between the
// clone's keys and each palette matrix loaded times the draw matrix.
TEST_F(TreePoses, ACloneTargetLoadsItsPosedPalette) {
  Scene.resetClones();
  Scene.nbClones = 1;
  Clone& c = Scene.Clones[0];
  c.Source = static_cast<short>(w_);
  c.CloneKind = 0;
  c.Key1 = 3;
  c.Key2 = 5;
  c.Interpolation = 0.5f;
  ASSERT_EQ(script_draw_added_setclone(Args().I(0)), 0);
  DA_ns = 0;
  DA_mat.Id();
  DA_mat.Translation(0, 0, 5);
  EXPECT_EQ(script_draw_added_draw(Args()), 0);
  EXPECT_NEAR(arm()->Euler.z, 60, 1e-3f);
  for (int i = 0; i < 2; ++i) world::ExpectMatrix(Loaded("PALETTE", i), tree()->Matrices[i] * DA_mat, "bone");
  EXPECT_EQ(Error(), "");
  Scene.resetClones();
}

// Bones posed one by one; a missing bone changes nothing, even without a
// shader; without a shader the tree is posed and the palette not loaded.
TEST_F(TreePoses, SingleBonesAndTheShaderCheck) {
  struct Case {
    int (*call)(Variable*);
    const char* name;
    CVector CNode::*field;
    bool add;
  };
  const Case cases[] = {{script_draw_treeset_pivot_eulers, "drawTreeSetEulers", &CNode::Euler, false},
                        {script_draw_treeadd_pivot_eulers, "drawTreeAddEulers", &CNode::Euler, true},
                        {script_draw_treeset_pivot_trans, "drawTreeSetTranslate", &CNode::Translate, false},
                        {script_draw_treeadd_pivot_trans, "drawTreeAddTranslate", &CNode::Translate, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arm()->*c.field = CVector{1, 1, 1};
    DA_ns = -1;
    EXPECT_EQ(c.call(Args().I(9).V(0, 0, 90)), 0);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(c.call(Args().I(1).V(0, 0, 90)), -1);
    EXPECT_EQ(Error(), "Shader not initialized.");
    EXPECT_EQ(ErrorFn(), c.name);
    ExpectVector(arm()->*c.field, c.add ? CVector{1, 1, 91} : CVector{0, 0, 90}, "posed");
    Clear();
    DA_ns = 0;
    EXPECT_EQ(c.call(Args().I(1).V(0, 0, 0)), 0);
    world::ExpectMatrix(Loaded("PALETTE", 1), tree()->Matrices[1], "loaded");
  }
  arm()->Euler = CVector{1, 2, 3};
  arm()->Translate = CVector{4, 5, 6};
  Args e, t;
  e.I(1).Out(3);
  t.I(1).Out(3);
  DA_ns = -1;
  EXPECT_EQ(script_draw_treeget_pivot_eulers(e), 0);
  EXPECT_EQ(script_draw_treeget_pivot_trans(t), 0);
  ExpectVector(e.Vec(1), {1, 2, 3}, "eulers");
  ExpectVector(t.Vec(1), {4, 5, 6}, "translation");
  EXPECT_EQ(Error(), "");
  // Without a tree target nothing is posed or read.
  DA_TreeWO = 0;
  EXPECT_EQ(script_draw_treeset_pivot_eulers(Args().I(1).V(9, 9, 9)), 0);
  ExpectVector(arm()->Euler, {1, 2, 3}, "no target");
}

TEST_F(TreePoses, RotationAndPositionOfAPivot) {
  script_draw_treeset(Args().I(0).I(0).F(0));
  // A palette matrix turned by a quarter turn about x reads 90 degrees.
  tree()->Matrices[1].Id();
  tree()->Matrices[1].Rotation(1.5707964f, 0, 0);
  Args r;
  r.I(1).Out(3);
  EXPECT_EQ(script_drawtree_orientation_eulers_bones(r), 0);
  EXPECT_NEAR(r.D(1)[0], 90, 1e-3f);
  EXPECT_NEAR(r.D(1)[1], 0, 1e-3f);
  EXPECT_NEAR(r.D(1)[2], 0, 1e-3f);
  // Bone 1 at rest lies at its pivot; the draw matrix moves it by (0, 0, 5).
  arm()->Euler = CVector{0, 0, 0};
  DA_mat.Id();
  DA_mat.Translation(0, 0, 5);
  Args p;
  p.I(1).Out(3);
  EXPECT_EQ(script_drawtree_get_xyz_pivot(p), 0);
  ExpectVector(p.Vec(1), {0, 2, 5}, "pivot");
  EXPECT_EQ(Error(), "");
  const struct {
    int (*call)(Variable*);
    int pivot;
    const char* error;
  } refused[] = {
      {script_drawtree_orientation_eulers_bones, 2, "Overbounds (drawTreeGetRotationPivotBone in ) 2 of [0..2]"},
      {script_drawtree_orientation_eulers_bones, -1, "Overbounds (drawTreeGetRotationPivotBone in ) -1 of [0..2]"},
      {script_drawtree_get_xyz_pivot, 7, "Overbounds (drawTreeGetPositionPivotBone in ) 7 of [0..2]"},
  };
  for (const auto& c : refused) {
    Args q;
    q.I(c.pivot).V(8, 8, 8);
    EXPECT_EQ(c.call(q), -1);
    EXPECT_EQ(Error(), c.error);
    ExpectVector(q.Vec(1), {8, 8, 8}, "left alone");
    Clear();
  }
  // A target whose world object went away is refused by its table.
  DA_wo = 5;
  EXPECT_EQ(script_drawtree_get_xyz_pivot(p), 0);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
}

// Texel (3, 1) of a 4 x 4 picture is red; mappings wrap into it, and one that is
// not a number or runs past the int range reads texel (0, 0).
TEST_F(TreePoses, TheTexelAMappingReads) {
  PatternTexture(3, 4, 4, 255);
  unsigned char* px = Scene.Textures[3].Pixels;
  for (int k = 0; k < 64; ++k) px[k] = 0;
  px[4 * (1 * 4 + 3) + 0] = 255;
  px[4 * (1 * 4 + 3) + 3] = 255;
  px[0 + 1] = 255;  // texel (0, 0) green
  struct Case {
    float u, v;
    float r, g;
  };
  const Case cases[] = {{0.75f, 0.25f, 1, 0}, {-0.25f, 1.25f, 1, 0}, {1.75f, -0.75f, 1, 0}, {NAN, 0.25f, 0, 1},
                        {3e9f, 0, 0, 1},      {-INFINITY, 0, 0, 1}, {0, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    const CRGBA got = GetColorTexture(3, CVector2{{c.u}, {c.v}});
    EXPECT_FLOAT_EQ(got.r, c.r);
    EXPECT_FLOAT_EQ(got.g, c.g);
  }
  for (int slot : {-1, 448, 4, INT_MAX}) {
    const CRGBA none = GetColorTexture(slot, CVector2{{0.75f}, {0.25f}});
    EXPECT_EQ(none.r + none.g + none.b + none.a, 0.0f) << slot;
  }
  FreeTextureSlots();
}

// One triangle of sides 4, 10 and 10: step 1 halves its three edges (half the
// average length, 4), step -1 the two long ones only (half the largest, 5).
TEST_F(TreePoses, DiffusePointBuffers) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok = CVector{0, 0, 0};
  o->Vertices[1].Stok = CVector{4, 0, 0};
  o->Vertices[2].Stok = CVector{2, sqrtf(96.0f), 0};
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].nT = 0;
  const int a = AddAdded(o);
  const struct {
    int step, vertices;
  } cases[] = {{0, 12}, {1, 24}, {-1, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(script_create_vb_diffuse(Args().I(a).I(c.step)), 0);
    ASSERT_NE(Scene.AddedDiffuseVB[a], nullptr);
    EXPECT_EQ(Scene.AddedDiffuseVB[a]->vertex_count, c.vertices);
    EXPECT_EQ(Scene.AddedDiffuseVB[a]->index_count, 6 * c.vertices / 4);
  }
  EXPECT_EQ(Error(), "");
  for (int step : {9, -9, INT_MIN, INT_MAX}) {
    EXPECT_EQ(script_create_vb_diffuse(Args().I(a).I(step)), 0);
    EXPECT_EQ(Error(), "Overbounds (drawCreateVertexBufferDiffuse in ) " + std::to_string(step) + " of [0..8]");
    Clear();
  }
  EXPECT_EQ(script_free_vb_diffuse(Args().I(a)), 0);
  EXPECT_EQ(Scene.AddedDiffuseVB[a], nullptr);
  EXPECT_EQ(script_create_vb_diffuse(Args().I(a + 1).I(0)), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(ErrorFn(), "drawCreateVertexBufferDiffuse");
  Clear();
  EXPECT_EQ(script_free_vb_diffuse(Args().I(-1)), 0);
  EXPECT_EQ(ErrorFn(), "drawFreeVertexBufferDiffuse");
}

// The selected added object between its two morph keys: greyed up to 1.0 and
// clamped keys; with the super-render flag only the buffer's keys are stored.
TEST_F(TreePoses, TheMorphOfTheSelectedObject) {
  CObject3D* o = new CObject3D;
  o->Init(1, 0);
  o->Vertices[0].NormCalc = CVector{1, 1, 0};
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[1]();
    o->Keys[k][0].Stok = CVector{0, 2.0f * k, 0};
    o->Keys[k][0].Norm = k ? CVector{1, 0, 0} : CVector{0, 1, 0};
  }
  o->Impostor = -1;
  const int a = AddAdded(o);
  ASSERT_EQ(script_draw_added_setwo(Args().I(a)), 0);
  EXPECT_EQ(script_draw_morphset(Args().I(-3).I(7).F(0.25f)), 0);
  ExpectVector(o->Vertices[0].Stok, {0, 0.5f, 0}, "blended");
  EXPECT_FLOAT_EQ(o->Vertices[0].Diffuse.r, 1.0f);
  CVertexBuffer* vb = new CVertexBuffer;
  Scene.AddedVB[a] = vb;
  Scene.SuperRendu = 1;
  EXPECT_EQ(script_draw_morphset(Args().I(-3).I(7).F(0.75f)), 0);
  EXPECT_EQ(vb->stream_a, 0);
  EXPECT_EQ(vb->stream_b, 1);
  EXPECT_FLOAT_EQ(vb->interpolant, 0.75f);
  ExpectVector(o->Vertices[0].Stok, {0, 0.5f, 0}, "unmoved");
  Scene.SuperRendu = 0;
  Scene.AddedVB[a] = nullptr;
  delete vb;
  // A stale selection changes nothing.
  DA_wo = a + 1;
  EXPECT_EQ(script_draw_morphset(Args().I(0).I(1).F(1)), 0);
  EXPECT_EQ(Error(), "");
}

}  // namespace treeposes
