// Prop groups to temporary nodes: the chain order, pivots and binding of the
// linear tree, the exchange order of equal keys, the merge's winding modes,
// the contact tree's root choices and its 32-son limit, the pattern outlines
// and the refusals over 256 props or pattern vertices.
#include "modelling/bones/proptrees.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bone_templates.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/tempnodes.h"

namespace proptrees_test {

struct PtTable {
  CNode* nodes[TEMP_NODES_MAX] = {};
  short count = 0;
  ~PtTable() {
    for (CNode*& n : nodes) delete n, n = nullptr;
  }
  std::string Links() const { return NodeTableLinks(nodes, count); }
};

// Props owned by a test; the merged object too.
struct PtProps {
  std::vector<CObject3D*> list;
  CObject3D* merged = nullptr;
  ~PtProps() {
    for (CObject3D* o : list) DeleteObject(o);
    if (merged) DeleteObject(merged);
  }
  CObject3D* Box(CVector c, float h = 0.25f, int status = 0) {
    list.push_back(PlacedBox("prop", c - CVector{h, h, h}, c + CVector{h, h, h}, status, 0));
    return list.back();
  }
  CObject3D* const* data() { return list.data(); }
  int n() const { return (int)list.size(); }
};

// Objects on the stack release their arrays at the end of a test.
struct PtObjects {
  CObject3D a, b;
  ~PtObjects() {
    a.Free();
    b.Free();
  }
};

void PtExpectNear(const CVector& got, CVector want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// The node (slot 0 index) of the merged vertices of the box of half size 0.25 about p.
std::vector<int> PtIndicesNear(const CObject3D* o, CVector p) {
  std::vector<int> out;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector d = o->Vertices[i].Stok - p;
    if (fabsf(d.x) < 0.26f && fabsf(d.y) < 0.26f && fabsf(d.z) < 0.26f) out.push_back(BoneIndex(o->Vertices[i], 0));
  }
  return out;
}

TEST(PropTrees, LinearChainFollowsTheLongestAxis) {
  PtProps p;
  p.Box({5, 0, 0});
  p.Box({1, 0, 0});
  p.Box({3, 0, 0});
  PtTable t;
  ASSERT_EQ(LinearPropTree(p.data(), p.n(), 7, &p.merged, t.nodes, t.count), PROP_TREE_DONE);
  ASSERT_EQ(t.count, 3);
  EXPECT_EQ(t.Links(), "0:1 1:2 2:");
  PtExpectNear(t.nodes[0]->Pivot, {1, 0, 0});
  PtExpectNear(t.nodes[1]->Pivot, {2, 0, 0});
  PtExpectNear(t.nodes[2]->Pivot, {4, 0, 0});
  EXPECT_EQ(t.nodes[2]->Prev, t.nodes[1]);
  EXPECT_EQ(std::string(p.merged->Name), "MERGED");
  EXPECT_EQ(p.merged->nVertices, 24);
  EXPECT_EQ(p.merged->Status, 2);
  EXPECT_EQ(p.merged->Layer, 7);
  for (int k : PtIndicesNear(p.merged, {5, 0, 0})) EXPECT_EQ(k, 2);
  for (int k : PtIndicesNear(p.merged, {1, 0, 0})) EXPECT_EQ(k, 0);
  EXPECT_EQ(PtIndicesNear(p.merged, {5, 0, 0}).size(), 8u);
}

TEST(PropTrees, LinearAxisTable) {
  struct Row {
    CVector step;
    CVector node2;
  } rows[] = {
      {{0, 0, 2}, {0, 0, 3}},  // z widest
      {{0, 2, 0}, {0, 3, 0}},  // y widest
      {{2, 0, 0}, {3, 0, 0}},  // x widest
  };
  for (const Row& r : rows) {
    PtProps p;
    for (int k = 2; k >= 0; --k) p.Box(r.step * (float)k);
    PtTable t;
    ASSERT_EQ(LinearPropTree(p.data(), p.n(), 0, &p.merged, t.nodes, t.count), PROP_TREE_DONE);
    PtExpectNear(t.nodes[2]->Pivot, r.node2);
  }
}

TEST(PropTrees, EqualKeysKeepTheExchangeOrder) {
  // Keys 2, 1, 1, 0: the exchanges give props 3, 2, 1, 0 (a stable sort: 3, 1, 2, 0).
  PtProps p;
  p.Box({2, 0, 0});
  p.Box({1, 0, 0});
  p.Box({1, 0.6f, 0});
  p.Box({0, 0, 0});
  PtTable t;
  ASSERT_EQ(LinearPropTree(p.data(), p.n(), 0, &p.merged, t.nodes, t.count), PROP_TREE_DONE);
  EXPECT_EQ(PtIndicesNear(p.merged, {1, 0.6f, 0}), std::vector<int>(8, 1));
  EXPECT_EQ(PtIndicesNear(p.merged, {1, 0, 0}), std::vector<int>(8, 2));
  PtExpectNear(t.nodes[1]->Pivot, {0.5f, 0.3f, 0});
  PtExpectNear(t.nodes[2]->Pivot, {1, 0.3f, 0});
  PtExpectNear(t.nodes[3]->Pivot, {1.5f, 0, 0});
}

TEST(PropTrees, WindingModeTable) {
  struct Row {
    std::vector<int> status;
    int mode;
  } rows[] = {{{1, 1}, 1}, {{1, 2}, 2}, {{2, 0}, 0}, {{0, 0}, 0}, {{1, 2, 0}, 0}};
  for (const Row& r : rows) {
    PtProps p;
    for (size_t i = 0; i < r.status.size(); ++i) p.Box({(float)i, 0, 0}, 0.25f, r.status[i]);
    EXPECT_EQ(PropMergeWinding(p.data(), p.n()), r.mode);
  }
}

TEST(PropTrees, MergeWindingFollowsTheSteps) {
  // A prop of Status 1 goes in reversed and comes out of the Inverse2 copy as
  // it was; the last reversal turns every face once: the merge of Status-1
  // props has the corners of the merge of the same props at Status 0.
  for (int status : {0, 1}) {
    PtProps p;
    CObject3D* a = p.Box({0, 0, 0}, 0.25f, status);
    p.Box({2, 0, 0}, 0.25f, status);
    std::vector<CFace> before(a->Faces, a->Faces + a->nFaces);
    p.merged = MergeProps(p.data(), p.n(), "M", 0);
    ASSERT_NE(p.merged, nullptr);
    EXPECT_EQ(p.merged->Status, 2);
    ASSERT_EQ(p.merged->nFaces, 24);
    for (int f = 0; f < 12; ++f) {
      const CFace& m = p.merged->Faces[f];
      EXPECT_EQ(m.v0, before[f].v0);
      EXPECT_EQ(m.v1, before[f].v2);
      EXPECT_EQ(m.v2, before[f].v1);
    }
    // The props were put back as they were.
    for (int f = 0; f < a->nFaces; ++f) EXPECT_EQ(a->Faces[f].v1, before[f].v1);
  }
}

TEST(PropTrees, NodalRootTable) {
  // Three touching boxes along x; the contact points are the shared faces' centres.
  struct Row {
    int selected;
    const char* links;
  } rows[] = {{0, "0:1 1:2 2:"}, {2, "0: 1:0 2:1"}, {-1, "0:1 1:2 2:"}, {9, "0:1 1:2 2:"}};
  for (const Row& r : rows) {
    PtProps p;
    for (int k = 0; k < 3; ++k) p.Box({(float)k, 0, 0}, 0.5f);
    PtTable t;
    ASSERT_EQ(NodalPropTree(p.data(), p.n(), r.selected, false, 0, &p.merged, t.nodes, t.count), PROP_TREE_DONE);
    EXPECT_EQ(t.Links(), r.links) << r.selected;
    EXPECT_EQ(std::string(p.merged->Name), "NODALTREE");
    if (r.selected == 0) {
      PtExpectNear(t.nodes[0]->Pivot, {0, 0, 0});
      PtExpectNear(t.nodes[1]->Pivot, {0.5f, 0, 0});
      PtExpectNear(t.nodes[2]->Pivot, {1.5f, 0, 0});
    }
  }
}

TEST(PropTrees, VerticalBaseTakesTheFirstHighest) {
  // A at y 0 under B at y 1; C at y 1 far away: B and C tie, B comes first.
  PtProps p;
  p.Box({0, 0, 0}, 0.5f);
  p.Box({0, 1, 0}, 0.5f);
  p.Box({9, 1, 0}, 0.5f);
  PtTable t;
  ASSERT_EQ(NodalPropTree(p.data(), p.n(), 2, true, 0, &p.merged, t.nodes, t.count), PROP_TREE_DONE);
  EXPECT_EQ(t.Links(), "0: 1:0 2:");
  PtExpectNear(t.nodes[0]->Pivot, {0, 0.5f, 0});
}

TEST(PropTrees, ThirtyThirdSonStaysUnlinked) {
  // A hub with 33 points, a small triangle placed on each, ten apart.
  PtProps p;
  CObject3D* hub = new CObject3D;
  hub->Init(33, 0);
  for (int i = 0; i < 33; ++i) hub->Vertices[i].Stok.Init(10.0f * i, 0, 0);
  p.list.push_back(hub);
  for (int i = 0; i < 33; ++i) {
    CObject3D* leaf = new CObject3D;
    Build(*leaf, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}});
    leaf->Coo.Init(10.0f * i, 0, 0);
    p.list.push_back(leaf);
  }
  PtTable t;
  ASSERT_EQ(NodalPropTree(p.data(), p.n(), 0, false, 0, &p.merged, t.nodes, t.count), PROP_TREE_DONE);
  ASSERT_EQ(t.count, 34);
  EXPECT_EQ(t.nodes[0]->NbChilds, 32);
  EXPECT_EQ(t.nodes[33]->Prev, nullptr);
  for (int i = 0; i < 34; ++i) EXPECT_LT(t.nodes[i]->IndexNode(t.nodes[33]), 0);
}

TEST(PropTrees, MoreThan256PropsAreRefused) {
  PtProps p;
  for (int i = 0; i < 257; ++i) p.Box({(float)i, 0, 0}, 0.1f);
  for (int i = 0; i < p.list[0]->nVertices; ++i) SetBoneIndex(p.list[0]->Vertices[i], 0, 9);
  PtTable t;
  EXPECT_EQ(LinearPropTree(p.data(), p.n(), 0, &p.merged, t.nodes, t.count), PROP_TREE_REFUSED);
  EXPECT_EQ(NodalPropTree(p.data(), p.n(), 0, false, 0, &p.merged, t.nodes, t.count), PROP_TREE_REFUSED);
  EXPECT_EQ(p.merged, nullptr);
  EXPECT_EQ(t.count, 0);
  PtExpectNear(p.list[3]->Coo, {3, 0, 0});
  EXPECT_EQ(BoneIndex(p.list[0]->Vertices[0], 0), 9);
  EXPECT_EQ(LinearPropTree(p.data(), 0, 0, &p.merged, t.nodes, t.count), PROP_TREE_NONE);
}

// A two-triangle square in the plane y = 0, side s.
void PtSquare(CObject3D& o, float s) {
  Build(o, {{0, 0, 0}, {s, 0, 0}, {s, 0, s}, {0, 0, s}}, {{0, 2, 1}, {0, 3, 2}});
  o.CalculateNormals(-1);
}

// The pivot of each node and the pivot of its single child, as distances.
void PtExpectRing(const PtTable& t, float side) {
  for (int i = 0; i < t.count; ++i) {
    ASSERT_EQ(t.nodes[i]->NbChilds, 1) << i;
    EXPECT_NEAR((t.nodes[i]->Childs[0]->Pivot - t.nodes[i]->Pivot).Norme(), side, 1e-5f);
  }
}

TEST(PropTrees, NoScaleSquareGivesFourNodesRoundItsOutline) {
  PtObjects objects;
  CObject3D &pattern = objects.a, &obj = objects.b;
  PtSquare(pattern, 1);
  Build(obj, {{0.9f, 0, 0.9f}, {0.1f, 0, 0.1f}, {0.1f, 0, 0.9f}}, {{0, 1, 2}});
  PtTable t;
  ASSERT_EQ(ReplicatePropTree(&obj, t.nodes, t.count, &pattern, false), PROP_TREE_DONE);
  ASSERT_EQ(t.count, 4);
  PtExpectRing(t, 1);
  // Nearest node binding: the vertex at (0.9, 0, 0.9) on the node at (1, 0, 1).
  const CNode* n = t.nodes[BoneIndex(obj.Vertices[0], 0)];
  PtExpectNear(n->Pivot, {1, 0, 1});
  EXPECT_EQ(BoneWeight(obj.Vertices[0], 0), 1.0f);
  EXPECT_EQ(pattern.nVertices, 4);
  PtExpectNear(pattern.Vertices[1].Stok, {1, 0, 0});
}

TEST(PropTrees, ScaledPatternFillsTheObjectBox) {
  // The pattern's flat y maps to the middle of the object's box.
  PtObjects objects;
  CObject3D &pattern = objects.a, &obj = objects.b;
  PtSquare(pattern, 1);
  Build(obj, {{0, 0, 0}, {10, 2, 0}, {10, 0, 10}}, {{0, 1, 2}});
  PtTable t;
  ASSERT_EQ(ReplicatePropTree(&obj, t.nodes, t.count, &pattern, true), PROP_TREE_DONE);
  PtExpectRing(t, 10);
  bool corner = false;
  for (int i = 0; i < t.count; ++i) corner = corner || (t.nodes[i]->Pivot - CVector{10, 1, 10}).Norme() < 1e-5f;
  EXPECT_TRUE(corner);
}

TEST(PropTrees, FoldedPatternWarnsOfASecondParent) {
  // Two triangles on a fold: two groups, the shared edge in both outlines.
  PtObjects objects;
  CObject3D &pattern = objects.a, &obj = objects.b;
  Build(pattern, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 2, 1}, {0, 1, 3}});
  pattern.CalculateNormals(-1);
  Build(obj, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  PtTable t;
  EXPECT_EQ(ReplicatePropTree(&obj, t.nodes, t.count, &pattern, false), PROP_TREE_WARNING);
  EXPECT_EQ(t.count, 4);
}

TEST(PropTrees, PatternsOver256VerticesAndMissingOnesAreRefused) {
  std::vector<CVector> pts;
  std::vector<Tri> tris;
  GridMesh(16, pts, tris);  // 17 x 17 vertices
  PtObjects objects;
  CObject3D &pattern = objects.a, &obj = objects.b;
  Build(pattern, pts, tris);
  Build(obj, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  PtTable t;
  t.nodes[0] = new CNode(nullptr, 0);
  t.count = 1;
  EXPECT_EQ(ReplicatePropTree(&obj, t.nodes, t.count, &pattern, false), PROP_TREE_REFUSED);
  EXPECT_EQ(t.count, 1);
  EXPECT_NE(t.nodes[0], nullptr);
  EXPECT_EQ(ReplicatePropTree(&obj, t.nodes, t.count, nullptr, false), PROP_TREE_NONE);
  obj.Faces[0].v2 = 7;  // a corner outside the vertex array
  EXPECT_EQ(ReplicatePropTree(&obj, t.nodes, t.count, &pattern, false), PROP_TREE_NONE);
  obj.Faces[0].v2 = 2;
}

}  // namespace proptrees_test
