// Tree merging, tree props, placed garments and objects added at a node: the
// merged links and shifted binding, world places kept through the placements,
// the nearest-vertex binding with and without normals, and the refusals.
#include "modelling/bones/treemerge.h"

#include <gtest/gtest.h>

#include <vector>

#include "bone_templates.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/bonetree.h"

namespace treemerge_test {

// A chain of n bones (0 the root), pivots (i, 0, 0); the tree is new.
CTree* TmChain(int n) {
  CTree* t = new CTree;
  std::vector<CNode*> b(n);
  for (int i = 0; i < n; ++i) {
    b[i] = new CNode(i ? b[i - 1] : nullptr, i);
    b[i]->SetPivot((float)i, 0, 0);
    if (i) b[i - 1]->Add(b[i]);
  }
  t->Root = b[0];
  t->GrowMatrices(n);
  return t;
}

struct TmScene {
  CObject3D* sel = new CObject3D;
  CObject3D* prev = new CObject3D;
  CTree* selTree = nullptr;
  CTree* prevTree = nullptr;
  ~TmScene() {
    DeleteObject(sel);
    DeleteObject(prev);
    BoneTemplateRelease(selTree);
    BoneTemplateRelease(prevTree);
  }
};

void TmTriangle(CObject3D* o, CVector at) {
  Build(*o, {at, at + CVector{1, 0, 0}, at + CVector{0, 0, 1}}, {{0, 2, 1}});
  o->CalculateNormals(-1);
}

void TmBind(CVertex& v, int a, int b, int c, int d) {
  const int id[4] = {a, b, c, d};
  for (int k = 0; k < 4; ++k) SetBoneIndex(v, k, (unsigned short)id[k]), SetBoneWeight(v, k, 0.25f * (k + 1));
}

CMatrix TmM(const CObject3D* o) {
  CMatrix m;
  TreeMergePlacement(o, &m);
  return m;
}

void TmExpectNear(const CVector& got, CVector want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST(TreeMerge, ThreeAndTwoAtBoneOne) {
  TmScene s;
  TmTriangle(s.sel, {0, 0, 0});
  TmTriangle(s.prev, {0, 0, 0});
  TmBind(s.prev->Vertices[0], 1, 0, 7, 8);
  s.selTree = TmChain(3);
  s.prevTree = TmChain(2);
  BoneTemplateNode(s.prevTree, 1)->KeyEuler[7].Init(1, 2, 3);
  snprintf(BoneTemplateNode(s.prevTree, 1)->Name, 128, "tail");
  ASSERT_EQ(MergeBoneTrees(s.sel, s.selTree, s.prev, s.prevTree, 1), TREE_MERGE_DONE);
  EXPECT_EQ(s.selTree->NbEntries(), 5);
  EXPECT_EQ(s.selTree->MatrixCount, 5);
  CNode* b1 = BoneTemplateNode(s.selTree, 1);
  CNode* b3 = BoneTemplateNode(s.selTree, 3);
  CNode* b4 = BoneTemplateNode(s.selTree, 4);
  ASSERT_TRUE(b1 && b3 && b4);
  ASSERT_EQ(b1->NbChilds, 2);
  EXPECT_EQ(b1->Childs[0]->Id, 2);
  EXPECT_EQ(b1->Childs[1], b3);
  EXPECT_EQ(b3->Prev, b1);
  EXPECT_EQ(b4->Prev, b3);
  TmExpectNear(b4->KeyEuler[7], {1, 2, 3});
  EXPECT_STREQ(b4->Name, "tail");
  ASSERT_EQ(s.sel->nVertices, 6);
  const CVertex& v = s.sel->Vertices[3];
  EXPECT_EQ(BoneIndex(v, 0), 4);
  EXPECT_EQ(BoneIndex(v, 1), 3);
  EXPECT_EQ(BoneIndex(v, 2), 7);
  EXPECT_EQ(BoneIndex(v, 3), 8);
  EXPECT_EQ(s.sel->Modified, 1);
}

TEST(TreeMerge, PreviousPivotsTravelWithItsVertices) {
  TmScene s;
  TmTriangle(s.sel, {0, 0, 0});
  TmTriangle(s.prev, {1, 2, 3});
  s.sel->Coo.Init(0, 0, 2);
  s.sel->Rot.Init(30, 0, 0);
  s.prev->Coo.Init(10, 0, 0);
  s.prev->Rot.Init(0, 90, 0);
  s.selTree = TmChain(2);
  s.prevTree = TmChain(2);
  const CVector worldVertex = s.prev->Vertices[1].Stok * TmM(s.prev);
  const CVector worldPivot = BoneTemplateNode(s.prevTree, 1)->Pivot * TmM(s.prev);
  ASSERT_EQ(MergeBoneTrees(s.sel, s.selTree, s.prev, s.prevTree, 0), TREE_MERGE_DONE);
  TmExpectNear(s.sel->Vertices[4].Stok * TmM(s.sel), worldVertex);
  TmExpectNear(BoneTemplateNode(s.selTree, 3)->Pivot * TmM(s.sel), worldPivot);
  TmExpectNear(BoneTemplateNode(s.selTree, 1)->Pivot, {1, 0, 0});
}

// A root 0 whose only child has id 2: no bone of id 1.
CTree* TmGapped() {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  CNode* c = new CNode(t->Root, 2);
  t->Root->Add(c);
  return t;
}

TEST(TreeMerge, RefusalsChangeNothing) {
  struct Row {
    int selBones, prevBones;
    bool gapped;
    int pivot;
    int result;
  } rows[] = {
      {1000, 25, false, 0, TREE_MERGE_REFUSED},  // 1,025 bones
      {3, 2, false, 3, TREE_MERGE_NONE},         // no bone 3
      {3, 2, false, -1, TREE_MERGE_NONE},
      {3, 0, true, 0, TREE_MERGE_NONE},          // an id without a bone
  };
  for (const Row& r : rows) {
    TmScene s;
    TmTriangle(s.sel, {0, 0, 0});
    TmTriangle(s.prev, {0, 0, 0});
    s.selTree = TmChain(r.selBones);
    s.prevTree = r.gapped ? TmGapped() : TmChain(r.prevBones);
    EXPECT_EQ(MergeBoneTrees(s.sel, s.selTree, s.prev, s.prevTree, r.pivot), r.result);
    EXPECT_EQ(s.selTree->NbEntries(), r.selBones);
    EXPECT_EQ(s.sel->nVertices, 3);
    TmExpectNear(s.prev->Vertices[1].Stok, {1, 0, 0});
  }
  TmScene s;
  TmTriangle(s.sel, {0, 0, 0});
  EXPECT_EQ(MergeBoneTrees(s.sel, nullptr, s.prev, nullptr, 0), TREE_MERGE_NONE);
}

TEST(TreeMerge, TreePropWithoutATreeKeepsWorldPlaces) {
  TmScene s;
  TmTriangle(s.sel, {1, 0, 0});
  TmBind(s.sel->Vertices[0], 5, 6, 7, 8);
  s.sel->Coo.Init(5, 0, 0);
  s.prev->Coo.Init(0, 10, 0);
  s.prevTree = TmChain(2);
  CNode* bone = BoneTemplateNode(s.prevTree, 1);
  bone->SetPivot(1, 2, 3);
  ASSERT_EQ(CreateTreeProp(s.sel, &s.selTree, s.prev, bone), TREE_MERGE_DONE);
  TmExpectNear(s.sel->Coo, {1, 12, 3});
  TmExpectNear(s.sel->Vertices[0].Stok + s.sel->Coo, {6, 0, 0});
  TmExpectNear(s.sel->Vertices[2].Stok + s.sel->Coo, {6, 0, 1});
  EXPECT_EQ(BoneIndex(s.sel->Vertices[0], 0), 0);
  EXPECT_EQ(BoneIndex(s.sel->Vertices[0], 1), 0);
  EXPECT_EQ(BoneWeight(s.sel->Vertices[0], 0), 1.0f);
  EXPECT_EQ(BoneWeight(s.sel->Vertices[0], 3), 0.0f);
  ASSERT_NE(s.selTree, nullptr);
  EXPECT_EQ(s.selTree->NbEntries(), 1);
  EXPECT_EQ(s.selTree->MatrixCount, 1);
  EXPECT_EQ(s.selTree->Applied, 1);
  TmExpectNear(s.selTree->Position, {1, 12, 3});
  TmExpectNear(s.selTree->Root->Pivot, {0, 0, 0});
  TmExpectNear(s.selTree->Root->KeyScale[1023], {1, 1, 1});
}

TEST(TreeMerge, TreePropTurnsThePivotsOfARotatedObject) {
  TmScene s;
  TmTriangle(s.sel, {1, 0, 0});
  TmBind(s.sel->Vertices[0], 1, 0, 0, 0);
  s.sel->Coo.Init(2, 0, 0);
  s.sel->Rot.Init(0, 90, 0);
  s.selTree = TmChain(2);
  s.prevTree = TmChain(2);
  const CMatrix M = TmM(s.sel);
  const CVector vertexWorld = s.sel->Vertices[1].Stok * M;
  const CVector pivotWorld = BoneTemplateNode(s.selTree, 1)->Pivot * M;
  ASSERT_EQ(CreateTreeProp(s.sel, &s.selTree, s.prev, BoneTemplateNode(s.prevTree, 1)), TREE_MERGE_DONE);
  TmExpectNear(s.sel->Coo, {1, 0, 0});
  TmExpectNear(s.sel->Rot, {0, 0, 0});
  TmExpectNear(s.sel->Vertices[1].Stok + s.sel->Coo, vertexWorld);
  TmExpectNear(BoneTemplateNode(s.selTree, 1)->Pivot + s.sel->Coo, pivotWorld);
  EXPECT_EQ(BoneIndex(s.sel->Vertices[0], 0), 1);
  TmExpectNear(s.selTree->Position, {1, 0, 0});
}

TEST(TreeMerge, PlacedGarmentBindingTable) {
  // Body vertices w0 (0, 0, 0) on bone 5 and w1 (0, 0, 2) on bone 6; garment
  // vertices g0 (0, 0, 1) and g1 (0, 0, -1), both with normal +z, bound to 9.
  struct Row {
    bool normals;
    int status;
    bool shift;
    int g0, g1;  // slot 0 after; 0 with weight 1 for no body vertex
  } rows[] = {
      {true, 0, false, 5, 0},   // g0: only w0 lies behind it; g1: none
      {true, 1, false, 6, 5},   // Status 1: the other side
      {false, 0, false, 5, 5},  // nearest, the first of equals
      {false, 0, true, 9, 9},   // Shift keeps the binding
  };
  for (const Row& r : rows) {
    TmScene s;
    Build(*s.prev, {{0, 0, 0}, {0, 0, 2}, {1, 0, 0}}, {{0, 1, 2}});
    TmBind(s.prev->Vertices[0], 5, 1, 0, 0);
    TmBind(s.prev->Vertices[1], 6, 1, 0, 0);
    TmBind(s.prev->Vertices[2], 7, 1, 0, 0);
    s.prev->Vertices[2].Stok.Init(50, 0, 0);
    Build(*s.sel, {{0, 0, 1}, {0, 0, -1}, {0, 1, 1}}, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) s.sel->Vertices[i].Norm.Init(0, 0, 1), TmBind(s.sel->Vertices[i], 9, 9, 9, 9);
    s.sel->Status = r.status;
    s.prevTree = TmChain(3);
    ASSERT_EQ(PlaceGarment(s.sel, &s.selTree, s.prev, s.prevTree, r.normals, r.shift), TREE_MERGE_DONE);
    EXPECT_EQ(BoneIndex(s.sel->Vertices[0], 0), r.g0);
    EXPECT_EQ(BoneIndex(s.sel->Vertices[1], 0), r.g1);
    if (r.g1 == 0) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(BoneIndex(s.sel->Vertices[1], k), 0);
        EXPECT_EQ(BoneWeight(s.sel->Vertices[1], k), k == 0 ? 1.0f : 0.0f);
      }
    } else {
      EXPECT_EQ(BoneWeight(s.sel->Vertices[1], 1), 0.5f);
    }
    ASSERT_NE(s.selTree, nullptr);
    EXPECT_EQ(s.selTree->NbEntries(), 3);
    EXPECT_EQ(s.selTree->MatrixCount, 3);
  }
}

TEST(TreeMerge, PlacedGarmentTakesTheBodyFrameAndACopyOfItsTree) {
  TmScene s;
  TmTriangle(s.prev, {0, 0, 0});
  s.prev->Coo.Init(3, 0, 0);
  s.prev->Rot.Init(0, 0, 90);
  TmTriangle(s.sel, {3, 0, 1});
  s.prevTree = TmChain(2);
  CNode* tail = BoneTemplateNode(s.prevTree, 1);
  tail->KeyTranslate[500].Init(4, 5, 6);
  const CVector world = s.sel->Vertices[1].Stok;
  ASSERT_EQ(PlaceGarment(s.sel, &s.selTree, s.prev, s.prevTree, false, false), TREE_MERGE_DONE);
  TmExpectNear(s.sel->Coo, {3, 0, 0});
  TmExpectNear(s.sel->Rot, {0, 0, 90});
  TmExpectNear(s.sel->Vertices[1].Stok * TmM(s.sel), world);
  CNode* copy = BoneTemplateNode(s.selTree, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, tail);
  TmExpectNear(copy->KeyTranslate[500], {4, 5, 6});
  TmExpectNear(copy->Pivot, {1, 0, 0});
  EXPECT_EQ(copy->Prev, s.selTree->Root);
  TmExpectNear(s.selTree->Position, {3, 0, 0});
  // A garment with a tree is left alone.
  EXPECT_EQ(PlaceGarment(s.sel, &s.selTree, s.prev, s.prevTree, false, false), TREE_MERGE_NONE);
}

TEST(TreeMerge, AddAtPivotTable) {
  struct Row {
    bool local;
    CVector want;  // the copy of prev's vertex (1, 0, 0)
  } rows[] = {
      {true, {1, 5, 0}},    // on the node's pivot (0, 5, 0)
      {false, {2, 0, -2}},  // its world place (2, 0, 0) in sel's frame (Coo (0, 0, 2))
  };
  for (const Row& r : rows) {
    TmScene s;
    TmTriangle(s.sel, {0, 0, 0});
    TmBind(s.sel->Vertices[0], 3, 3, 3, 3);
    s.sel->Coo.Init(0, 0, 2);
    Build(*s.prev, {{1, 0, 0}, {2, 0, 0}, {1, 0, 1}}, {{0, 1, 2}});
    s.prev->Coo.Init(1, 0, 0);
    s.prev->Vertices[0].tag = 4;
    CNode node(nullptr, 2);
    node.SetPivot(0, 5, 0);
    CObject3D* out = AddObjectAtPivot(s.sel, s.prev, &node, 2, r.local);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->nVertices, 6);
    ASSERT_EQ(out->nFaces, 2);
    TmExpectNear(out->Vertices[3].Stok, r.want);
    EXPECT_EQ(BoneIndex(out->Vertices[3], 0), 2);
    EXPECT_EQ(BoneIndex(out->Vertices[3], 1), 2);
    EXPECT_EQ(BoneWeight(out->Vertices[3], 0), 1.0f);
    EXPECT_EQ(BoneWeight(out->Vertices[3], 1), 0.0f);
    EXPECT_EQ(BoneIndex(out->Vertices[0], 0), 3);
    EXPECT_EQ(out->Vertices[3].tag, 0);
    TmExpectNear(s.prev->Vertices[0].Stok, {1, 0, 0});
    DeleteObject(out);
  }
  TmScene s;
  EXPECT_EQ(AddObjectAtPivot(s.sel, s.prev, nullptr, 2, true), nullptr);
}

}  // namespace treemerge_test
