// Deleting temporary nodes: leaves and refusals, the clean-up of unused
// leaves, the bones below a node, one node taken out of the slots, and the
// chain queries.
#include "modelling/bones/nodedelete.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/tempnodes.h"
#include "modelling/hooks.h"
#include "bone_templates.h"

namespace nodedelete_test {

// Node i at `pivots[i]` (x only when the others are 0), linked under parents[i].
struct NdTable {
  CNode* nodes[TEMP_NODES_MAX] = {};
  short count = 0;
  explicit NdTable(const std::vector<int>& parents, const std::vector<CVector>& pivots = {}) {
    for (size_t i = 0; i < parents.size(); ++i) {
      nodes[i] = new CNode(nullptr, static_cast<int>(i));
      nodes[i]->Pivot = i < pivots.size() ? pivots[i] : CVector{static_cast<float>(i), 0, 0};
    }
    for (size_t i = 0; i < parents.size(); ++i)
      if (parents[i] >= 0) nodes[parents[i]]->Add(nodes[i]);
    count = static_cast<short>(parents.size());
  }
  ~NdTable() {
    for (CNode*& n : nodes) delete n, n = nullptr;
  }
  std::string Links() const {
    return NodeTableLinks(nodes, count);
  }
};

// One vertex per value, all four slots holding it.
void NdBind(CObject3D& o, const std::vector<int>& values) {
  o.Init(static_cast<int>(values.size()), 0);
  for (size_t i = 0; i < values.size(); ++i)
    for (int k = 0; k < 4; ++k) SetBoneIndex(o.Vertices[i], k, static_cast<unsigned short>(values[i]));
}

std::string NdSlot(const CObject3D& o, int slot) {
  std::string s;
  for (int i = 0; i < o.nVertices; ++i) s += (i ? " " : "") + std::to_string(BoneIndex(o.Vertices[i], slot));
  return s;
}

TEST(NodeDelete, DeleteNodeRows) {
  const struct {
    const char* name;
    std::vector<int> parents;
    int id, result;
    bool badCorner;
    const char* links;
    const char* slot0;  // vertices bound to 0, 1, 2, 3
  } cases[] = {
      {"a leaf: its vertices name its parent", {-1, 0, 1, 0}, 2, 0, false, "0:1,2 1: 2:", "0 1 1 2"},
      {"a bone with children: refused", {-1, 0, 1, 0}, 1, 1, false, "0:1,3 1:2 2: 3:", "0 1 2 3"},
      {"a node the root does not reach: deleted", {-1, 0, -1, 0}, 2, 0, false, "0:1,2 1: 2:", "0 1 2 2"},
      {"an id outside the table", {-1, 0, 1, 0}, 4, 0, false, "0:1,3 1:2 2: 3:", "0 1 2 3"},
      {"a face corner outside the vertices", {-1, 0, 1, 0}, 2, 0, true, "0:1,3 1:2 2: 3:", "0 1 2 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NdTable t(c.parents);
    Obj o;
    NdBind(o, {0, 1, 2, 3});
    if (c.badCorner) {
      o.Faces = new CFace[1]();
      o.nFaces = 1;
      o.Faces[0].Init(0, 1, 9);
    }
    EXPECT_EQ(DeleteNode(&o, t.nodes, t.count, c.id), c.result);
    EXPECT_EQ(t.Links(), c.links);
    EXPECT_EQ(NdSlot(o, 0), c.slot0);
  }
}

TEST(NodeDelete, ALeafWithThirtyVerticesGivesThemToItsParent) {
  NdTable t({-1, 0, 1});
  Obj o;
  NdBind(o, std::vector<int>(30, 2));
  EXPECT_EQ(DeleteNode(&o, t.nodes, t.count, 2), 0);
  EXPECT_EQ(t.count, 2);
  EXPECT_EQ(NdSlot(o, 0), NdSlot(o, 1));
  for (int i = 0; i < 30; ++i) EXPECT_EQ(BoneIndex(o.Vertices[i], 0), 1) << i;
}

TEST(NodeDelete, SanitizerDeletesEachUnusedLeafOnce) {
  // 0 -> 1 -> 3 and 0 -> 2; only the root carries vertices.
  NdTable t({-1, 0, 0, 1});
  Obj o;
  NdBind(o, {0, 0});
  SanitizerAndCleaning(&o, t.nodes, t.count);
  EXPECT_EQ(t.Links(), "0:1 1:");  // 1 became a leaf in this call and stays
  EXPECT_EQ(o.Modified, 1);
  SanitizerAndCleaning(&o, t.nodes, t.count);
  EXPECT_EQ(t.Links(), "0:");
}

TEST(NodeDelete, DeleteWOPivotsAfterKeepsSlotsNamingNoNode) {
  const struct {
    const char* name;
    int id;
    const char* links;
    const char* slot0;  // vertices bound to 0, 1, 2, 3, 65535, 6666, 4
  } cases[] = {
      {"the root: only the root left", 0, "0:", "0 0 0 0 65535 6666 4"},
      {"node 1: its subtree goes", 1, "0:1,2 1: 2:", "0 1 1 2 65535 6666 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NdTable t({-1, 0, 1, 0});  // 0 -> 1 -> 2, 0 -> 3
    Obj o;
    NdBind(o, {0, 1, 2, 3, 65535, 6666, 4});
    DeleteWOPivotsAfter(&o, t.nodes, t.count, c.id);
    EXPECT_EQ(t.Links(), c.links);
    EXPECT_EQ(NdSlot(o, 0), c.slot0);
    EXPECT_EQ(NdSlot(o, 1), c.slot0);
    EXPECT_EQ(NdSlot(o, 2), "0 1 2 3 65535 6666 4");  // slots 2 and 3 are not changed
  }
}

TEST(NodeDelete, DeletePivotAndReplaceRenumbersInOrder) {
  NdTable t({-1, 0, 1, 0});  // 0 -> 1 -> 2, 0 -> 3
  Obj o;
  NdBind(o, {0, 1, 2, 3, 65535});
  EXPECT_EQ(DeletePivotAndReplace(&o, t.nodes, t.count, 0), 0);  // the root has no parent
  EXPECT_EQ(t.count, 4);
  EXPECT_EQ(DeletePivotAndReplace(&o, t.nodes, t.count, 1), 1);
  EXPECT_EQ(t.count, 3);
  // The root's entry that held 1 names the root until the caller fills it.
  EXPECT_EQ(t.Links(), "0:0,2 1: 2:");
  EXPECT_EQ(t.nodes[0]->Pivot.x, 0.0f);
  EXPECT_EQ(t.nodes[1]->Pivot.x, 2.0f);
  EXPECT_EQ(t.nodes[2]->Pivot.x, 3.0f);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(NdSlot(o, k), "0 0 1 2 65535") << k;
}

TEST(NodeDelete, MergePrevNextNeedsOneChildAndAParent) {
  const struct {
    const char* name;
    int s, result;
    const char* links;
    const char* slot0;  // vertices bound to 0, 1, 2, 3
    const char* message;
  } cases[] = {
      {"a chain bone: its child takes its place", 1, 1, "0:1,2 1: 2:", "0 0 1 2", ""},
      {"the root", 0, 0, "0:1,3 1:2 2: 3:", "0 1 2 3", "Not attached to a Node."},
      {"a leaf", 2, 0, "0:1,3 1:2 2: 3:", "0 1 2 3", "Not attached to a Node."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NdTable t({-1, 0, 1, 0});  // 0 -> 1 -> 2, 0 -> 3
    Obj o;
    NdBind(o, {0, 1, 2, 3});
    o.Modified = 0;
    ModellingMessageText[0] = 0;
    EXPECT_EQ(MergePrevNext(&o, t.nodes, t.count, c.s), c.result);
    EXPECT_EQ(t.Links(), c.links);
    EXPECT_EQ(NdSlot(o, 0), c.slot0);
    EXPECT_STREQ(ModellingMessageText, c.message);
    EXPECT_EQ(o.Modified, c.result);
    if (c.result) EXPECT_EQ(t.nodes[1]->Prev, t.nodes[0]);
  }
}

TEST(NodeDelete, ChainQueries) {
  NdTable chain({-1, 0, 1, 2});  // a straight chain of 4
  chain.nodes[3]->Pivot.y = 7;
  EXPECT_EQ(CountNextNode(chain.nodes[0]), 3);
  EXPECT_EQ(CountNextNode(chain.nodes[3]), 0);
  EXPECT_EQ(HauteurNextNode(chain.nodes[0]), 7.0f);
  chain.nodes[3]->Add(chain.nodes[0]);  // a cycle ends the walk
  EXPECT_EQ(CountNextNode(chain.nodes[0]), 3);
  EXPECT_FLOAT_EQ(DistanceNextNode(chain.nodes[0]), 2.0f + sqrtf(50.0f));  // 1 + 1 + |(1, 7)|
  // Root, A at distance 2 with a child 1 further, B a leaf at distance 3.
  const struct {
    const char* name;
    std::vector<int> parents;
    float want;
  } cases[] = {
      {"A first", {-1, 0, 1, 0}, 3.0f},
      {"B first", {-1, 0, 1, 0}, 4.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NdTable t(c.parents, {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 3, 0}});
    if (c.want == 4.0f) std::swap(t.nodes[0]->Childs[0], t.nodes[0]->Childs[1]);
    EXPECT_EQ(DistanceNextNode(t.nodes[0]), c.want);
  }
}

}  // namespace nodedelete_test

namespace nodedelete_test {

// Hand links that loop back to the root, name a node twice or name the node
// itself: each deletion ends with Ids equal to slots and no vertex naming a
// node past the count.
TEST(NodeDelete, LinkCyclesEndInASoundTable) {
  using Tool = void (*)(CObject3D*, CNode**, short&);
  const struct {
    const char* name;
    Tool tool;
  } tools[] = {
      {"leaf 4", [](CObject3D* o, CNode** n, short& c) { DeleteNode(o, n, c, 4); }},
      {"node 3", [](CObject3D* o, CNode** n, short& c) { DeleteNode(o, n, c, 3); }},
      {"clean-up", SanitizerAndCleaning},
      {"below 2", [](CObject3D* o, CNode** n, short& c) { DeleteWOPivotsAfter(o, n, c, 2); }},
      {"below the root", [](CObject3D* o, CNode** n, short& c) { DeleteWOPivotsAfter(o, n, c, 0); }},
      {"out of the slots", [](CObject3D* o, CNode** n, short& c) { DeletePivotAndReplace(o, n, c, 2); }},
  };
  for (const auto& t : tools) {
    SCOPED_TRACE(t.name);
    NdTable n({-1, 0, 1, 2, 2});  // then 3 -> 0, 1 -> 1, 2 -> 4 twice
    n.nodes[3]->Add(n.nodes[0]);
    n.nodes[1]->Childs[n.nodes[1]->NbChilds++] = n.nodes[1];
    n.nodes[2]->Childs[n.nodes[2]->NbChilds++] = n.nodes[4];
    Obj o;
    NdBind(o, {1, 2, 3, 4});
    t.tool(&o, n.nodes, n.count);
    ASSERT_GE(n.count, 1);
    for (int i = 0; i < n.count; ++i) EXPECT_EQ(n.nodes[i]->Id, i);
    for (int v = 0; v < 4; ++v) EXPECT_LT(BoneIndex(o.Vertices[v], 0), n.count) << v;
  }
}

}  // namespace nodedelete_test
