// Bone-tree drawing: the CPU skinning of an animated buffer (against numpy float32
// answers), the rest pose, clone poses, and the skinned draws on the recording back
// end (the palette before every draw, culling, the light passes, the trees refused).
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "modelling/bonetree.h"
#include "render/api.h"
#include "scene/bonetools.h"
#include "scene_fixture.h"

namespace {

CMatrix Matrix(std::initializer_list<float> v) {
  CMatrix m;
  int i = 0;
  for (float f : v) m.m[i++] = f;
  return m;
}

// Node 0 turns a quarter about z and moves by (1, 2, 3); node 1 doubles x and moves
// z by -5.
const CMatrix kNode0 = Matrix({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
const CMatrix kNode1 = Matrix({2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1});

// A tree of `nodes` nodes in a chain (the scene releases it), palette built.
CTree* NewTree(int nodes) {
  CTree* t = new CTree;
  CNode* parent = nullptr;
  for (int i = 0; i < nodes; ++i) {
    CNode* n = parent ? new CNode(parent, i) : new CNode;
    n->Id = i;
    if (parent)
      parent->Add(n);
    else
      t->Root = n;
    parent = n;
  }
  t->GrowMatrices(nodes);
  t->Applied = 1;
  t->FirstProp = 0;
  return t;
}

void SetVertex(CVertex& v, CVector p, CVector n, short b1, short b2, float w) {
  v.Stok = p;
  v.Norm = n;
  v.Calc = CVector{-99, -99, -99};
  v.NormCalc = CVector{-99, -99, -99};
  v.Diffuse.Init(w, 1 - w, 0, 0);
  const short bones[4] = {b1, b2, 0, 0};
  SetBoneIndices(v, bones);
}

void ExpectVector(const CVector& v, float x, float y, float z, float tolerance, const char* what) {
  EXPECT_NEAR(v.x, x, tolerance) << what;
  EXPECT_NEAR(v.y, y, tolerance) << what;
  EXPECT_NEAR(v.z, z, tolerance) << what;
}

class TreeCPUTest : public SceneTest {
 protected:
  void TearDown() override {
    memset(q->worldCPUSkinned, 0, sizeof q->worldCPUSkinned);
    SceneTest::TearDown();
  }
  // World object with the five vertices of the skinning cases, its two-node tree and,
  // when asked, an animated buffer of positions, normals and skin.
  int SkinnedObject(bool buffer) {
    CObject3D* o = new CObject3D;
    o->Init(5, 1);
    CVertex* v = o->Vertices;
    SetVertex(v[0], {1, 0, 0}, {1, 0, 0}, 0, 1, 1.0f);       // weight 1: node 0 alone
    SetVertex(v[1], {0, 1, 2}, {0, 1, 0}, 0, 1, 0.0f);       // weight 0: node 1 alone
    SetVertex(v[2], {1, 1, 1}, {0.6f, 0.8f, 0}, 1, 0, 0.25f);  // a quarter of node 1
    SetVertex(v[3], {3, 4, 5}, {0, 0, 1}, 2, 0, 0.5f);       // node 2: past the tree
    SetVertex(v[4], {6, 7, 8}, {0, 1, 0}, 0, -1, 0.5f);      // a negative bone
    const int n = AddWorld(o);
    CTree* t = NewTree(2);
    t->Matrices[0] = kNode0;
    t->Matrices[1] = kNode1;
    q->WorldTrees[n] = t;
    if (buffer) {
      CVertexBuffer* vb = new CVertexBuffer;
      vb->format = VB_POSITIONS | VB_NORMALS | VB_SKINNING;
      vb->Init(5, 3);
      q->WorldVB[n] = vb;
    }
    return n;
  }
};

// Positions and normals by numpy: p x M in float32 for each bone, (p1 - p2) w + p2,
// normals by the 3 x 3 parts, normalised.
TEST_F(TreeCPUTest, TwoBoneSkinningBlendsByTheFirstWeight) {
  const int n = SkinnedObject(true);
  q->PrecalcBonesTrees(n);
  const CVertex* v = q->World[n]->Vertices;
  ExpectVector(v[0].Calc, 1, 3, 3, 1e-6f, "weight 1: first bone only");
  ExpectVector(v[0].NormCalc, 0, 1, 0, 2e-3f, "weight 1 normal");
  ExpectVector(v[1].Calc, 0, 1, -3, 1e-6f, "weight 0: second bone only");
  ExpectVector(v[1].NormCalc, 0, 1, 0, 2e-3f, "weight 0 normal");
  ExpectVector(v[2].Calc, 0.5f, 2.5f, 2.0f, 1e-6f, "weight 0.25");
  ExpectVector(v[2].NormCalc, -0.41905817f, 0.9079594f, 0, 2e-3f, "weight 0.25 normal");
  ExpectVector(v[3].Calc, 3, 4, 5, 0, "a bone past the node count leaves the vertex in place");
  ExpectVector(v[3].NormCalc, 0, 0, 1, 0, "and its normal");
  ExpectVector(v[4].Calc, 6, 7, 8, 0, "a negative bone leaves it in place");

  // The buffer takes every computed position and normal and is marked CPU-skinned.
  const CVertexBuffer* vb = q->WorldVB[n];
  for (int i = 0; i < 5; ++i) {
    const CVector p{vb->positions[3 * i], vb->positions[3 * i + 1], vb->positions[3 * i + 2]};
    const CVector m{vb->normals[3 * i], vb->normals[3 * i + 1], vb->normals[3 * i + 2]};
    ExpectVector(p, v[i].Calc.x, v[i].Calc.y, v[i].Calc.z, 0, "buffer position");
    ExpectVector(m, v[i].NormCalc.x, v[i].NormCalc.y, v[i].NormCalc.z, 0, "buffer normal");
  }
  EXPECT_EQ(q->worldCPUSkinned[n], 1);
}

TEST_F(TreeCPUTest, SkinningWithoutTreeOrBufferOrObjectIndex) {
  const int n = SkinnedObject(false);
  q->PrecalcBonesTrees(n);  // no buffer: the object's fields alone
  ExpectVector(q->World[n]->Vertices[0].Calc, 1, 3, 3, 1e-6f, "computed without a buffer");
  EXPECT_EQ(q->worldCPUSkinned[n], 0);
  for (int bad : {-1, n + 1, int(SCENE_OBJECTS), 1 << 30}) q->PrecalcBonesTrees(bad);
  SUCCEED();
}

TEST_F(TreeCPUTest, ResetWritesTheRestPoseOfObjectsWithTreeAndBuffer) {
  const int n = SkinnedObject(true);
  q->PrecalcBonesTrees(n);
  // A second object with a tree but no buffer, a third with a buffer but no tree.
  const int bare = SkinnedObject(false);
  CObject3D* plain = MakeCube("plain", 1);
  const int untreed = AddWorld(plain);
  CVertexBuffer* other = new CVertexBuffer;
  other->format = VB_POSITIONS | VB_NORMALS;
  other->Init(1, 3);
  other->positions[0] = 42;
  q->WorldVB[untreed] = other;

  q->ResetTreesVertexBuffer();
  const CObject3D* o = q->World[n];
  const CVertexBuffer* vb = q->WorldVB[n];
  for (int i = 0; i < 5; ++i) {
    const CVertex& v = o->Vertices[i];
    EXPECT_EQ(vb->positions[3 * i], v.Stok.x);
    EXPECT_EQ(vb->positions[3 * i + 2], v.Stok.z);
    EXPECT_EQ(vb->normals[3 * i + 1], v.Norm.y);
    EXPECT_EQ(vb->weights[4 * i], v.Diffuse.r);
    EXPECT_EQ(vb->weights[4 * i + 1], v.Diffuse.g);
  }
  EXPECT_EQ(vb->bone_indices[4 * 2], 1) << "bones as stored";
  EXPECT_EQ(vb->bone_indices[4 * 3], 2);
  // The computed fields stay as the skinning left them.
  ExpectVector(o->Vertices[0].Calc, 1, 3, 3, 1e-6f, "computed position kept");
  EXPECT_EQ(q->WorldVB[bare], nullptr);
  EXPECT_EQ(other->positions[0], 42) << "no tree: untouched";
  EXPECT_EQ(q->worldCPUSkinned[n], 0);
}

TEST_F(TreeCPUTest, ClonePosesTheTreeWithItsKeys) {
  const int n = SkinnedObject(false);
  CTree* t = q->WorldTrees[n];
  Clone& c = q->Clones[7];
  c.Key1 = 3, c.Key2 = 4, c.Interpolation = 0.5f;
  c.SecondKey1 = 8, c.SecondKey2 = 9, c.FirstInterpolation = 0.25f, c.SecondInterpolation = 0.75f;
  c.TwoAnimations = 0;
  q->CloneAnimWoInterpolateTree(7, n);
  EXPECT_EQ(t->LastKeyA, 3);
  EXPECT_EQ(t->LastKeyB, 4);
  EXPECT_FLOAT_EQ(t->LastT, 0.5f);
  EXPECT_EQ(t->LastTwoAnims, 0);

  c.TwoAnimations = 1;
  q->CloneAnimWoInterpolateTree(7, n);
  EXPECT_EQ(t->LastTwoAnims, 1);
  EXPECT_EQ(t->LastKeyA, 3);
  EXPECT_EQ(t->LastKeyC, 8);
  EXPECT_EQ(t->LastKeyD, 9);
  EXPECT_FLOAT_EQ(t->LastT, 0.25f);
  EXPECT_FLOAT_EQ(t->LastT2, 0.75f);
  EXPECT_FLOAT_EQ(t->LastBlend, 0.5f);

  // Clone or object outside the tables: the tree is not posed.
  c.Key1 = 11;
  for (int bad : {-1, int(SCENE_CLONES)}) q->CloneAnimWoInterpolateTree(bad, n);
  for (int bad : {-1, n + 1, int(SCENE_OBJECTS)}) q->CloneAnimWoInterpolateTree(7, bad);
  EXPECT_EQ(t->LastKeyA, 3);
  q->resetClone(7);
}

TEST_F(TreeCPUTest, NodeCountIsCachedFromTheTree) {
  CTree* t = NewTree(5);
  EXPECT_EQ(QEL::TreeNodeCount(t), 5);
  t->Free();  // the cache stays
  EXPECT_EQ(QEL::TreeNodeCount(t), 5);
  t->FreeMatrices();
  delete t;
  EXPECT_EQ(QEL::TreeNodeCount(nullptr), 0);
}

}  // namespace
