// The temporary-node reduction tools: eating ends, grouping crowded forks,
// subdividing chains, merging coincident bones, dropping an extra root,
// straightening a short bone, and the renumbering that ends most of them.
#include "modelling/bones/nodereduce.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/tempnodes.h"

namespace nodereduce_test {

// Node i linked under parents[i], at pivots[i] or (i, 0, 0).
struct NrTable {
  CNode* nodes[TEMP_NODES_MAX] = {};
  short count = 0;
  explicit NrTable(const std::vector<int>& parents, const std::vector<CVector>& pivots = {}) {
    for (size_t i = 0; i < parents.size(); ++i) {
      nodes[i] = new CNode(nullptr, static_cast<int>(i));
      nodes[i]->Pivot = i < pivots.size() ? pivots[i] : CVector{static_cast<float>(i), 0, 0};
    }
    for (size_t i = 0; i < parents.size(); ++i)
      if (parents[i] >= 0) nodes[parents[i]]->Add(nodes[i]);
    count = static_cast<short>(parents.size());
  }
  ~NrTable() {
    for (CNode*& n : nodes) delete n, n = nullptr;
  }
  // Every slot as "id:children"; Ids must equal slots.
  std::string Links() const {
    std::string s;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(nodes[i]->Id, i);
      s += (i ? " " : "") + std::to_string(nodes[i]->Id) + ":";
      for (int k = 0; k < nodes[i]->NbChilds; ++k) s += (k ? "," : "") + std::to_string(nodes[i]->Childs[k]->Id);
    }
    return s;
  }
};

// Vertex i at (0, y[i], 0) bound to values[i] in all four slots.
void NrBind(CObject3D& o, const std::vector<int>& values, const std::vector<float>& y = {}) {
  o.Init(static_cast<int>(values.size()), 0);
  for (size_t i = 0; i < values.size(); ++i) {
    o.Vertices[i].Stok.Init(0, i < y.size() ? y[i] : 0.0f, 0);
    for (int k = 0; k < 4; ++k) SetBoneIndex(o.Vertices[i], k, static_cast<unsigned short>(values[i]));
  }
}

std::string NrSlot(const CObject3D& o, int slot) {
  std::string s;
  for (int i = 0; i < o.nVertices; ++i) s += (i ? " " : "") + std::to_string(BoneIndex(o.Vertices[i], slot));
  return s;
}

TEST(NodeReduce, EndingsRemoveOneLayerACall) {
  NrTable t({-1, 0, 1, 2, 3});  // a chain of five
  Obj o;
  NrBind(o, {0, 1, 2, 3, 4, 65535});
  ReduceTreeEnding(&o, t.nodes, t.count, 0, 0);
  EXPECT_EQ(t.Links(), "0:1 1:2 2:3 3:");
  EXPECT_EQ(NrSlot(o, 0), "0 1 2 3 3 65535");
  EXPECT_EQ(o.Modified, 1);
  ReduceTreeEnding(&o, t.nodes, t.count, 0, 0);
  EXPECT_EQ(t.Links(), "0:1 1:2 2:");
  EXPECT_EQ(NrSlot(o, 3), "0 1 2 2 2 65535");
  // A fork: 1 eats both its leaves, nearer first; 4 is the root's own leaf.
  NrTable f({-1, 0, 1, 1, 0});
  Obj g;
  NrBind(g, {2, 3, 4});
  ReduceTreeEnding(&g, f.nodes, f.count, 0, 0);
  EXPECT_EQ(f.Links(), "0:1,2 1: 2:");
  EXPECT_EQ(NrSlot(g, 0), "1 1 2");
}

TEST(NodeReduce, EndingsKeepKeysAndTarget) {
  NrTable t({-1, 0, 1});
  t.nodes[2]->KeyQuaternion[0].Init(0, 1, 0, 0);
  t.nodes[2]->KeyEuler[1023].Init(5, 6, 7);
  t.nodes[2]->KeyScale[512].Init(2, 2, 2);
  Obj o;
  NrBind(o, {2});
  ReduceTreeEnding(&o, t.nodes, t.count, 1, 0);
  ASSERT_EQ(t.count, 2);
  EXPECT_EQ(t.nodes[1]->KeyQuaternion[0].x, 1.0f);
  EXPECT_EQ(t.nodes[1]->KeyEuler[1023].z, 7.0f);
  EXPECT_EQ(t.nodes[1]->KeyScale[512].y, 2.0f);
  // 52 bones with a target of 52: nothing eaten, but renumbered in preorder.
  std::vector<int> parents(52, 0);
  parents[0] = -1;
  parents[1] = 51;  // 1 hangs below the last slot
  NrTable big(parents);
  Obj b;
  NrBind(b, {1, 51, 2});
  ReduceTreeEnding(&b, big.nodes, big.count, 0, 52);
  EXPECT_EQ(big.count, 52);
  EXPECT_EQ(big.nodes[50]->Pivot.x, 51.0f);  // the root's children 2..51, then 1 below 51
  EXPECT_EQ(big.nodes[51]->Pivot.x, 1.0f);
  EXPECT_EQ(NrSlot(b, 0), "51 50 1");
  big.Links();
}

TEST(NodeReduce, ReduceTreeSonsGroupsByStepsOfSixteen) {
  std::vector<int> parents(41, 0);
  parents[0] = -1;
  NrTable t(parents, {{0, 5, 0}});
  Obj o;
  NrBind(o, {40});
  ReduceTreeSons(&o, t.nodes, t.count);
  ASSERT_EQ(t.count, 43);
  const CNode* root = t.nodes[0];
  ASSERT_EQ(root->NbChilds, 10);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(root->Childs[k]->Pivot.x, 33.0f + k) << k;
  for (int k = 8; k < 10; ++k) {
    const CNode* g = root->Childs[k];
    EXPECT_EQ(g->NbChilds, 16);
    EXPECT_EQ(g->Pivot.y, 5.0f);
    EXPECT_EQ(g->Childs[0]->Pivot.x, k == 8 ? 1.0f : 17.0f);
  }
  EXPECT_EQ(NrSlot(o, 0), "8");  // the old child 40 is the root's eighth child
  // 47 children: the third group takes the last 15, the root only the groups.
  std::vector<int> wide(48, 0);
  wide[0] = -1;
  NrTable w(wide);
  Obj ow;
  ReduceTreeSons(&ow, w.nodes, w.count);
  ASSERT_EQ(w.count, 51);
  ASSERT_EQ(w.nodes[0]->NbChilds, 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(w.nodes[0]->Childs[k]->NbChilds, k < 2 ? 16 : 15) << k;
  w.Links();
  // Full table: groups stop at 256 nodes.
  std::vector<int> crowd(251, 0);
  crowd[0] = -1;
  NrTable full(crowd);
  full.nodes[0]->NbChilds = 0;
  for (int i = 1; i < 251; ++i) full.nodes[0]->Childs[full.nodes[0]->NbChilds++] = full.nodes[i];
  Obj e;
  ReduceTreeSons(&e, full.nodes, full.count);
  EXPECT_EQ(full.count, 256);
  EXPECT_EQ(full.nodes[0]->NbChilds, 250 - 5 * 16 + 5);
}

TEST(NodeReduce, SubdiviseCutsCornersOnTheLine) {
  NrTable t({-1, 0, 1, 2}, {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 0, 0}});
  Obj o;
  NrBind(o, {1, 2});
  EXPECT_EQ(SUBDIVISEBONES(&o, t.nodes, t.count), 2);
  ASSERT_EQ(t.count, 6);
  EXPECT_EQ(t.Links(), "0:4 1:5 2:3 3: 4:1 5:2");
  const float want[6] = {0, 4, 7, 9, 2, 16.0f / 3.0f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(t.nodes[i]->Pivot.x, want[i]) << i;
    EXPECT_EQ(t.nodes[i]->Pivot.y, 0.0f);
  }
  EXPECT_EQ(t.nodes[4]->Prev, nullptr);
  EXPECT_EQ(NrSlot(o, 0), "1 2");
  // A full table adds nothing; one free slot takes one new node.
  for (int size : {256, 255}) {
    std::vector<int> chain(size);
    for (int i = 0; i < size; ++i) chain[i] = i - 1;
    NrTable c(chain);
    EXPECT_EQ(SUBDIVISEBONES(&o, c.nodes, c.count), 256 - size) << size;
    EXPECT_EQ(c.count, 256);
  }
}

TEST(NodeReduce, StrictCloseMergesCoincidentBones) {
  const CVector at{1, 0.5f, 0}, near{1.0005f, 0.5f, 0};
  const struct {
    const char* name;
    std::vector<int> parents;
    std::vector<CVector> pivots;
    const char* links;
    const char* slot0;  // vertices bound to 0, 1, 2, 3, 4
  } cases[] = {
      {"a child on its parent", {-1, 0, 1, 2, 2}, {{0, 0, 0}, at, near, {2, 0, 0}, {3, 0, 0}},
       "0:1 1:2,3 2: 3:", "0 1 1 2 3"},
      {"coincident siblings: the later absorbs the earlier", {-1, 0, 1, 1, 2}, {{0, 0, 0}, {0, 1, 0}, at, near, {3, 0, 0}},
       "0:1 1:2 2:3 3:", "0 1 2 2 3"},
      {"a leaf on a sibling: the sibling pass takes it first", {-1, 0, 1, 1, 3}, {{0, 0, 0}, {0, 1, 0}, at, near, {3, 0, 0}}, "0:1 1:2 2:3 3:",
       "0 1 2 2 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NrTable t(c.parents, c.pivots);
    Obj o;
    NrBind(o, {0, 1, 2, 3, 4}, {0, 1, 1, 1, 1});
    ReduceTreeStrictClose(&o, t.nodes, t.count);
    EXPECT_EQ(t.Links(), c.links);
    EXPECT_EQ(NrSlot(o, 0), c.slot0);
  }
}

TEST(NodeReduce, AnExtraRootAboveTheMeshGoes) {
  const struct {
    const char* name;
    float rootY;
    const char* links;
    const char* slot0;  // vertices bound to 0, 1, 2, 3, 4, 65535, 6666
  } cases[] = {
      {"5 % above the top: leaves and root go", 1.05f, "0:1 1:", "0 0 0 0 1 65535 6666"},
      {"1 % above: kept", 1.01f, "0:1,2,3 1: 2: 3:4 4:", "0 1 2 3 4 65535 6666"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Root with leaves 1, 2 and the chain 3 -> 4; the mesh spans y 0 to 1.
    NrTable t({-1, 0, 0, 0, 3}, {{0, c.rootY, 0}, {5, 0, 0}, {6, 0, 0}, {0, 0.5f, 0}, {0, 0, 0}});
    Obj o;
    NrBind(o, {0, 1, 2, 3, 4, 65535, 6666}, {0, 1});
    ReduceTreeStrictClose(&o, t.nodes, t.count);
    EXPECT_EQ(t.Links(), c.links);
    EXPECT_EQ(NrSlot(o, 0), c.slot0);
    EXPECT_EQ(NrSlot(o, 3), c.slot0);
  }
  NrTable d({-1, 0, 0, 0, 3});
  Obj o;
  NrBind(o, {0, 1, 4});
  DeleteFirstNode(&o, d.nodes, d.count);
  EXPECT_EQ(d.Links(), "0:1 1:");
  EXPECT_EQ(NrSlot(o, 0), "0 0 1");
  EXPECT_EQ(o.Modified, 1);
}

TEST(NodeReduce, MergeAndSelectedEndings) {
  NrTable t({-1, 0, 1, 1, 0});
  Obj o;
  NrBind(o, {1, 2, 3, 4});
  o.Modified = 0;
  MergeNode(&o, t.nodes, t.count, t.nodes[0], t.nodes[1]);
  EXPECT_EQ(t.Links(), "0:1,2,3 1: 2: 3:");  // 4, then 1's children 2 and 3
  EXPECT_EQ(NrSlot(o, 0), "0 2 3 1");
  EXPECT_EQ(o.Modified, 0);
  MergeNode(&o, t.nodes, t.count, t.nodes[1], t.nodes[2]);  // not a child: only renumbers
  EXPECT_EQ(t.count, 4);

  // 0 -> 1 -> 2 -> 3 and 0 -> 4 -> 5: only bones below 1 are examined.
  NrTable s({-1, 0, 1, 2, 0, 4});
  Obj v;
  NrBind(v, {3, 5});
  ReduceTreeEndingFromSelected(&v, s.nodes, s.count, 0, 0, 1);
  EXPECT_EQ(s.Links(), "0:1,3 1:2 2: 3:4 4:");
  EXPECT_EQ(NrSlot(v, 0), "2 4");
  NrTable l({-1, 0, 1, 2, 0, 4});
  Obj w;
  NrBind(w, {3, 5});
  ReduceTreeEndingFromSelectedLast(&w, l.nodes, l.count, 0, 0, 1);
  EXPECT_EQ(l.Links(), "0:1,3 1:2 2: 3:4 4:");
  EXPECT_EQ(NrSlot(w, 0), "2 4");
}

TEST(NodeReduce, OptimizeBonesRemovesTheStraightShortBone) {
  const struct {
    const char* name;
    bool more;
    std::vector<CVector> pivots;
    int result;
    const char* links;  // no renumbering: the last node fills the freed slot
  } cases[] = {
      {"short and straight", false, {{0, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}}, 1, "0:2 1: 2:1"},
      {"bent", false, {{0, 0, 0}, {1, 0, 0}, {1, 0.5f, 0}, {3, 0, 0}}, 0, "0:1 1:2 2:3 3:"},
      {"too long for the plain form", false, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6, 0, 0}}, 0, "0:1 1:2 2:3 3:"},
      {"long enough for the stronger form", true, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6, 0, 0}}, 1, "0:2 1: 2:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NrTable t({-1, 0, 1, 2}, c.pivots);
    Obj o;
    NrBind(o, {1});
    o.Vertices[0].Stok.Init(10, 0, 0);  // radius 10
    EXPECT_EQ(c.more ? OPTIMIZEBONESMORE(&o, t.nodes, t.count) : OPTIMIZEBONES(&o, t.nodes, t.count), c.result);
    EXPECT_EQ(t.Links(), c.links);
    EXPECT_EQ(BoneIndex(o.Vertices[0], 0), c.result ? 0 : 1);
  }
}

TEST(NodeReduce, RenumberingMovesDetachedBonesToTheRoot) {
  NrTable t({-1, 3, 0, 0, -1});  // 4 is unlinked; 1 below 3
  Obj o;
  NrBind(o, {0, 1, 2, 3, 4, 65535, 6666, 300});
  RenumberNoding(&o, t.nodes, t.count, t.nodes[0], true);
  EXPECT_EQ(t.Links(), "0:1,2 1: 2:3 3:");
  EXPECT_EQ(NrSlot(o, 0), "0 3 1 2 0 65535 6666 300");
  EXPECT_EQ(t.nodes[4], nullptr);
}

}  // namespace nodereduce_test

namespace nodereduce_test {

// Hand links may loop back, name a node twice or name the node itself; the
// bindings may hold any 16-bit value. Every tool ends with a sound table: Ids
// equal slots, children are table nodes, no slot names a node past the count
// except the values that named none before.
TEST(NodeReduce, LinkCyclesAndForeignBindingsEndInASoundTable) {
  using Tool = void (*)(CObject3D*, CNode**, short&);
  const struct {
    const char* name;
    Tool tool;
  } tools[] = {
      {"strict close", ReduceTreeStrictClose},
      {"endings", [](CObject3D* o, CNode** n, short& c) { ReduceTreeEnding(o, n, c, 1, 0); }},
      {"endings below 1", [](CObject3D* o, CNode** n, short& c) { ReduceTreeEndingFromSelected(o, n, c, 0, 0, 1); }},
      {"last below 1", [](CObject3D* o, CNode** n, short& c) { ReduceTreeEndingFromSelectedLast(o, n, c, 0, 0, 1); }},
      {"sons", ReduceTreeSons},
      {"first node", DeleteFirstNode},
      {"merge 1 into 0", [](CObject3D* o, CNode** n, short& c) { MergeNode(o, n, c, n[0], n[1]); }},
      {"merge the root into 3", [](CObject3D* o, CNode** n, short& c) { MergeNode(o, n, c, n[3], n[0]); }},
      {"optimize", [](CObject3D* o, CNode** n, short& c) { OPTIMIZEBONESMORE(o, n, c); }},
      {"subdivise", [](CObject3D* o, CNode** n, short& c) { SUBDIVISEBONES(o, n, c); }},
  };
  for (const auto& t : tools) {
    SCOPED_TRACE(t.name);
    // 0 -> 1 -> 2 -> 3 -> 0, 1 -> 1, 2 -> 4 twice, 3 -> 4; 2 and 4 coincide.
    NrTable n({-1, 0, 1, 2, 2}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 0, 0}});
    n.nodes[3]->Add(n.nodes[0]);
    n.nodes[1]->Childs[n.nodes[1]->NbChilds++] = n.nodes[1];
    n.nodes[2]->Childs[n.nodes[2]->NbChilds++] = n.nodes[4];
    n.nodes[3]->Add(n.nodes[4]);
    Obj o;
    NrBind(o, {0, 1, 2, 3, 4, 5, 255, 6666, 65535}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    t.tool(&o, n.nodes, n.count);
    ASSERT_GE(n.count, 1);
    ASSERT_LE(n.count, TEMP_NODES_MAX);
    for (int i = 0; i < n.count; ++i) {
      ASSERT_NE(n.nodes[i], nullptr);
      EXPECT_EQ(n.nodes[i]->Id, i);
      for (int k = 0; k < n.nodes[i]->NbChilds; ++k) {
        bool listed = false;
        for (int j = 0; j < n.count; ++j) listed = listed || n.nodes[j] == n.nodes[i]->Childs[k];
        EXPECT_TRUE(listed) << i << " " << k;
      }
    }
    for (int v = 0; v < 5; ++v) EXPECT_LT(BoneIndex(o.Vertices[v], 0), n.count) << v;
    const int kept[3] = {255, 6666, 65535};
    for (int v = 6; v < 9; ++v) EXPECT_EQ(BoneIndex(o.Vertices[v], 0), kept[v - 6]) << v;
  }
}

TEST(NodeReduce, AFaceCornerOutsideTheVerticesIsRefused) {
  NrTable t({-1, 0, 1});
  Obj o;
  NrBind(o, {2});
  o.Faces = new CFace[1]();
  o.nFaces = 1;
  o.Faces[0].Init(0, 0, 3);
  ReduceTreeEnding(&o, t.nodes, t.count, 0, 0);
  ReduceTreeSons(&o, t.nodes, t.count);
  EXPECT_EQ(SUBDIVISEBONES(&o, t.nodes, t.count), 0);
  EXPECT_EQ(t.count, 3);
  EXPECT_EQ(BoneIndex(o.Vertices[0], 0), 2);
}

}  // namespace nodereduce_test
