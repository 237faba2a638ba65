// Temporary nodes: deleting a slot, parent links over cycles, the vertex
// re-pointing below a node, key copies, and the straightening of a
// single-child chain with its key combination.
#include "modelling/bones/tempnodes.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/hooks.h"
#include "bone_templates.h"

namespace tempnodes_test {

// A table whose node i has pivot (i, 0, 0); links are given as parent per node.
struct TnTable {
  CNode* nodes[TEMP_NODES_MAX] = {};
  short count = 0;
  explicit TnTable(const std::vector<int>& parents) {
    for (size_t i = 0; i < parents.size(); ++i) {
      nodes[i] = new CNode(nullptr, static_cast<int>(i));
      nodes[i]->SetPivot(static_cast<float>(i), 0, 0);
      nodes[i]->Prev = nullptr;
    }
    for (size_t i = 0; i < parents.size(); ++i)
      if (parents[i] >= 0) nodes[parents[i]]->Add(nodes[i]);
    count = static_cast<short>(parents.size());
  }
  ~TnTable() {
    for (CNode*& n : nodes) delete n, n = nullptr;
  }
  // "id:child,child" for every slot, e.g. "0:1,2 1: 2:".
  std::string Links() const {
    return NodeTableLinks(nodes, count);
  }
};

// One vertex per entry, bound to (slot 0, slot 1) with weights 2 and 3 set.
void TnBind(CObject3D& o, const std::vector<std::pair<int, int>>& binding) {
  o.Init(static_cast<int>(binding.size()), 0);
  for (size_t i = 0; i < binding.size(); ++i) {
    const unsigned short b[4] = {static_cast<unsigned short>(binding[i].first),
                                 static_cast<unsigned short>(binding[i].second), 7, 8};
    SetBoneIndices(o.Vertices[i], b);
    for (int k = 0; k < 4; ++k) SetBoneWeight(o.Vertices[i], k, 0.25f);
  }
}

std::string TnSlots(const CObject3D& o, int slot) {
  std::string s;
  for (int i = 0; i < o.nVertices; ++i) s += (i ? " " : "") + std::to_string(BoneIndex(o.Vertices[i], slot));
  return s;
}

TEST(TempNodes, DeleteNodeKeepsTheTableDense) {
  const struct {
    const char* name;
    int slot;  // -1: a node outside the table
    int result, count;
    const char* links;
    const char* slot0;  // vertices bound to 0, 1, 2, 3, 4
  } cases[] = {
      {"last slot: the others untouched", 4, 1, 4, "0:1,2 1:3 2: 3:", "0 1 2 3 4"},
      {"slot 2 of 5: node 4 moves in, its vertices follow", 2, 1, 4, "0:1 1:3 2: 3:", "0 1 2 3 2"},
      {"a node outside the table: no change", -1, 0, 5, "0:1,2 1:3 2:4 3: 4:", "0 1 2 3 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TnTable t({-1, 0, 0, 1, 2});
    Obj o;
    TnBind(o, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    CNode outside;
    EXPECT_EQ(deleteNode(&o, t.nodes, t.count, c.slot < 0 ? &outside : t.nodes[c.slot]), c.result);
    EXPECT_EQ(t.count, c.count);
    EXPECT_EQ(t.Links(), c.links);
    EXPECT_EQ(TnSlots(o, 0), c.slot0);
    for (int i = 0; i < t.count; ++i) EXPECT_EQ(t.nodes[i]->Id, i);
    EXPECT_EQ(t.nodes[t.count], nullptr);
  }
  short none = 0;
  CNode* empty[TEMP_NODES_MAX] = {};
  CNode lone;
  EXPECT_EQ(deleteNode(nullptr, empty, none, &lone), 0);
  EXPECT_EQ(none, 0);
}

TEST(TempNodes, SetPrevStopsAtCyclesAndSelfLinks) {
  TnTable t({-1, 0, 1, 1});
  t.nodes[2]->Add(t.nodes[1]);  // 1 and 2 children of each other
  t.nodes[3]->Add(t.nodes[3]);  // a self-link
  t.nodes[3]->Add(t.nodes[0]);  // back to the root
  SetPrev(t.nodes[0]);
  EXPECT_EQ(t.nodes[0]->Prev, nullptr);
  EXPECT_EQ(t.nodes[1]->Prev, t.nodes[0]);
  EXPECT_EQ(t.nodes[2]->Prev, t.nodes[1]);
  EXPECT_EQ(t.nodes[3]->Prev, t.nodes[1]);
  recursPivotsTag(t.nodes[2]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.nodes[i]->Tag, 1) << i;  // 2 reaches 1, 3 and 0
}

TEST(TempNodes, RecursReplaceNodingNodeMarksTheSubtree) {
  TnTable t({-1, 0, 1, 2, 0});
  t.nodes[3]->Add(t.nodes[1]);  // a cycle below 1
  Obj o;
  TnBind(o, {{1, 2}, {2, 3}, {3, 4}, {4, 0}});
  RecursReplaceNodingNode(&o, 0, t.nodes[1]);
  EXPECT_EQ(TnSlots(o, 0), "0 0 0 4");
  EXPECT_EQ(TnSlots(o, 1), "0 0 4 0");
  EXPECT_EQ(TnSlots(o, 2), "7 7 7 7");
  const int ids[5] = {0, 1, -1, -1, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.nodes[i]->Id, ids[i]) << i;
  ReplaceNodingIndex(&o, 4, 9);
  EXPECT_EQ(TnSlots(o, 0), "0 0 0 9");
  FormatIndicesAndWeights(&o);
  EXPECT_EQ(TnSlots(o, 2) + " " + TnSlots(o, 3), "0 0 0 0 0 0 0 0");
  EXPECT_EQ(BoneWeight(o.Vertices[0], 1), 0.25f);
  EXPECT_EQ(BoneWeight(o.Vertices[0], 2) + BoneWeight(o.Vertices[0], 3), 0.0f);
}

TEST(TempNodes, CopyDataNodeCopiesPoseAndKeysOnly) {
  CNode src(nullptr, 5), dst(nullptr, 2);
  src.SetPivot(1, 2, 3);
  src.SetEuler(10, 0, 0);
  src.SetTranslate(0, 4, 0);
  src.KeyQuaternion[1023].Init(0, 1, 0, 0);
  src.KeyTranslate[700].Init(1, 1, 1);
  src.KeyScale[3].Init(2, 2, 2);
  strcpy(src.Name, "arm");
  src.Add(&dst);
  CopyDataNode(&dst, &src);
  EXPECT_EQ(dst.Pivot.y, 2.0f);
  EXPECT_EQ(dst.Euler.x, 10.0f);
  EXPECT_EQ(dst.Translate.y, 4.0f);
  EXPECT_EQ(dst.KeyQuaternion[1023].x, 1.0f);
  EXPECT_EQ(dst.KeyTranslate[700].z, 1.0f);
  EXPECT_EQ(dst.KeyScale[3].x, 2.0f);
  EXPECT_EQ(dst.Id, 2);
  EXPECT_STREQ(dst.Name, "node2");
  EXPECT_EQ(dst.NbChilds, 0);
}

// A, X, B: the upper node, the one between, the lower node (slots).
TEST(TempNodes, OptimizeNodeStraightensASingleChildChain) {
  const struct {
    const char* name;
    std::vector<int> parents;
    int a, x, b;
    int result;
    const char* links;
    const char* slot0;  // vertices bound to 0, 1, 2, 3
    bool combined;
  } cases[] = {
      {"A, X, B: A links B, X deleted, its vertices on A", {-1, 0, 1, 2}, 1, 2, 3, 1, "0:1 1:2 2:", "0 1 1 2", true},
      {"the root as A: keys left alone", {-1, 0, 1}, 0, 1, 2, 1, "0:1 1:", "0 0 1 3", false},
      {"X with two children: no change", {-1, 0, 1, 2, 2}, 1, 2, 3, 0, "0:1 1:2 2:3,4 3: 4:", "0 1 2 3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TnTable t(c.parents);
    Obj o;
    TnBind(o, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    CNode* A = t.nodes[c.a];
    CNode* X = t.nodes[c.x];
    A->KeyQuaternion[5].Init(0, 1, 0, 0);  // i
    X->KeyQuaternion[5].Init(0, 0, 1, 0);  // j: i j = k
    A->KeyTranslate[5].Init(1, 0, 0);
    X->KeyTranslate[5].Init(0, 2, 0);
    X->KeyTranslate[256].Init(0, 2, 0);
    EXPECT_EQ(OptimizeNode(&o, t.nodes, t.count, A, t.nodes[c.b]), c.result);
    EXPECT_EQ(t.Links(), c.links);
    EXPECT_EQ(TnSlots(o, 0), c.slot0);
    const CQuaternion& q = A->KeyQuaternion[5];
    if (c.combined) {
      EXPECT_EQ(q.s, 0.0f);
      EXPECT_EQ(q.x, 0.0f);
      EXPECT_EQ(q.y, 0.0f);
      EXPECT_EQ(q.z, 1.0f);
      EXPECT_EQ(A->KeyTranslate[5].y, 2.0f);
      EXPECT_EQ(A->KeyTranslate[256].y, 0.0f);  // only the first 256 keys
    } else {
      EXPECT_EQ(q.x, 1.0f);
      EXPECT_EQ(A->KeyTranslate[5].y, 0.0f);
    }
    if (c.result) {
      EXPECT_EQ(TnSlots(o, 2), "0 0 0 0");
      EXPECT_EQ(BoneWeight(o.Vertices[0], 3), 0.0f);
    } else {
      EXPECT_EQ(TnSlots(o, 2), "7 7 7 7");
    }
  }
}

TEST(TempNodes, OptimizeNodeRefusals) {
  const struct {
    const char* name;
    int extra;  // -1 none; else node 4 also lists B
    bool badCorner;
    const char* message;
  } cases[] = {
      {"two lists name the lower node", 4, false, "There is nothing to do with your selection."},
      {"a face corner outside the vertices", -1, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TnTable t({-1, 0, 1, 2, 0});
    if (c.extra >= 0) t.nodes[c.extra]->Add(t.nodes[3]);
    Obj o;
    TnBind(o, {{2, 0}});
    if (c.badCorner) {
      o.Free();
      o.Init(1, 1);
      o.Faces[0].Init(0, 0, 5);
      SetBoneIndex(o.Vertices[0], 0, 2);
    }
    ModellingMessageText[0] = 0;
    EXPECT_EQ(OptimizeNode(&o, t.nodes, t.count, t.nodes[1], t.nodes[3]), 0);
    EXPECT_STREQ(ModellingMessageText, c.message);
    EXPECT_EQ(t.count, 5);
    EXPECT_EQ(BoneIndex(o.Vertices[0], 0), 2);
  }
}

}  // namespace tempnodes_test
