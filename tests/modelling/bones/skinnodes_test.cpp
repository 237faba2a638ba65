// The shared node lists and the binding operations on them.
#include "modelling/bones/skinnodes.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "tests/support/mesh_helpers.h"

namespace {

// Bones by parent (-1 none, parents first), linked through Add; owned here.
struct SkinChain {
  std::vector<CNode*> bones;
  explicit SkinChain(const std::vector<int>& parents) {
    for (size_t i = 0; i < parents.size(); ++i) {
      CNode* p = parents[i] < 0 ? nullptr : bones[parents[i]];
      bones.push_back(new CNode(p, (int)i));
      if (p) p->Add(bones.back());
    }
  }
  ~SkinChain() {
    for (CNode* b : bones) delete b;
  }
  std::vector<int> Ids(CNode** list, int n) const {
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) ids.push_back(list[i]->Id);
    return ids;
  }
};

}  // namespace

TEST(SkinNodes, ListsInPreorderWithDepth) {
  // 0 -> 1 -> 3, 0 -> 2 -> 4 -> 5
  SkinChain c({-1, 0, 0, 1, 2, 4});
  CTree tree;
  tree.Root = c.bones[0];
  REC_NB_NODES = 0;
  recursSkinNode(&tree, tree.Root);
  EXPECT_EQ(c.Ids(REC_NODES, REC_NB_NODES), (std::vector<int>{0, 1, 3, 2, 4, 5}));
  REC_NB_NODES = 0;
  nodingSkinNode(c.bones[2]);
  EXPECT_EQ(c.Ids(REC_NODES, REC_NB_NODES), (std::vector<int>{2, 4, 5}));
  N_NODENEXTS = NODENEXTS_DEPTH = 0;
  NEXTS(1, c.bones[0]);
  EXPECT_EQ(N_NODENEXTS, 6);
  EXPECT_EQ(NODENEXTS_DEPTH, 4);
  EXPECT_EQ(c.Ids(NODENEXTS, N_NODENEXTS), (std::vector<int>{0, 1, 3, 2, 4, 5}));
  tree.Root = nullptr;  // the chain owns the bones
}

// A cycle of links ends; the walk from Root skips a child equal to Root.
TEST(SkinNodes, CyclesEnd) {
  SkinChain c({-1, 0, 1});
  c.bones[2]->Add(c.bones[0]);
  c.bones[2]->Add(c.bones[1]);
  CTree tree;
  tree.Root = c.bones[0];
  REC_NB_NODES = 0;
  recursSkinNode(&tree, tree.Root);
  EXPECT_EQ(REC_NB_NODES, 3);
  REC_NB_NODES = 0;
  nodingSkinNode(c.bones[1]);
  EXPECT_EQ(REC_NB_NODES, 3);
  N_NODENEXTS = NODENEXTS_DEPTH = 0;
  NEXTS(1, c.bones[0]);
  EXPECT_EQ(N_NODENEXTS, 3);
  EXPECT_EQ(NODENEXTS_DEPTH, 3);
  tree.Root = nullptr;
}

// Appends stop at 1,024 bones, from an empty list and from a nearly full one.
TEST(SkinNodes, AppendsStopAtTheListSize) {
  std::vector<int> parents{-1};
  for (int i = 1; i < 1100; ++i) parents.push_back(i < 128 ? 0 : i / 10);
  SkinChain c(parents);
  CTree tree;
  tree.Root = c.bones[0];
  struct Row {
    int start;
  } rows[] = {{0}, {1000}, {1024}};
  for (const Row& r : rows) {
    REC_NB_NODES = r.start;
    recursSkinNode(&tree, tree.Root);
    EXPECT_EQ(REC_NB_NODES, REC_NODES_MAX);
    REC_NB_NODES = r.start;
    nodingSkinNode(c.bones[0]);
    EXPECT_EQ(REC_NB_NODES, REC_NODES_MAX);
    N_NODENEXTS = r.start;
    NEXTS(1, c.bones[0]);
    EXPECT_EQ(N_NODENEXTS, REC_NODES_MAX);
  }
  tree.Root = nullptr;
}

TEST(SkinNodes, BindingKnownAnswers) {
  Obj o;
  o.Init(4, 0);
  const unsigned short slots[4][4] = {{3, 0, 0, 0}, {5, 3, 0, 0}, {5, 0, 0, 65535}, {7, 0, 0, 0}};
  const CVector at[4] = {{0, 0, 0}, {2, 1, 0}, {-1, 4, 0.5f}, {9, 9, 9}};
  for (int v = 0; v < 4; ++v) SetBoneIndices(o.Vertices[v], slots[v]), o.Vertices[v].Stok = at[v];
  struct Row {
    int id;
    float side;
  } rows[] = {{7, 0}, {3, 2}, {5, 3}, {65535, 0}, {0, 10}, {11, -20000000.0f}};
  for (const Row& r : rows) EXPECT_EQ(SizeIndex(&o, r.id), r.side) << r.id;
  ReplaceIndexC(&o, 5, 65535);
  ReplaceIndexC(&o, -1, 4);  // -1 taken as 16 bits: 65535
  unsigned short got[4];
  GetBoneIndices(o.Vertices[2], got);
  EXPECT_EQ(got[0], 4);
  EXPECT_EQ(got[3], 4);
  EXPECT_EQ(BoneIndex(o.Vertices[1], 0), 4);
  EXPECT_EQ(BoneIndex(o.Vertices[1], 1), 3);
}

TEST(SkinNodes, ParentsBySearch) {
  SkinChain c({-1, 0, 1, 0});
  REC_NB_NODES = 0;
  nodingSkinNode(c.bones[0]);
  struct Row {
    int k, parent;
  } rows[] = {{0, -1}, {1, 0}, {2, 1}, {3, 0}, {4, -1}, {-1, -1}};
  for (const Row& r : rows) {
    CNode* p = PREV_RECNODES(r.k);
    EXPECT_EQ(p ? p->Id : -1, r.parent) << r.k;
  }
}
