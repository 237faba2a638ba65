// Editing temporary nodes by hand: pivots from the selection, deleting a node,
// the row-to-tree conversions, the base node, mirrored nodes, the translation
// step and the selection steps.
#include "modelling/bones/tempedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bone_templates.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/tempnodes.h"

namespace tempedit_test {

// Node i at (i, 0, 0) linked under parents[i].
struct TeRow {
  CNode* nodes[TEMP_NODES_MAX] = {};
  short count = 0;
  explicit TeRow(const std::vector<int>& parents) {
    for (size_t i = 0; i < parents.size(); ++i) {
      nodes[i] = new CNode(nullptr, static_cast<int>(i));
      nodes[i]->Pivot = CVector{static_cast<float>(i), 0, 0};
    }
    for (size_t i = 0; i < parents.size(); ++i)
      if (parents[i] >= 0) nodes[parents[i]]->Add(nodes[i]);
    count = static_cast<short>(parents.size());
  }
  ~TeRow() { TempEditDeleteNodes(nodes, count); }
  std::string Links() const { return NodeTableLinks(nodes, count); }
};

// One vertex per value, slot k holding value + 100 k (slot 0 the value).
void TeBind(CObject3D& o, const std::vector<int>& values, bool same = false) {
  o.Init(static_cast<int>(values.size()), 0);
  for (size_t i = 0; i < values.size(); ++i)
    for (int k = 0; k < 4; ++k)
      SetBoneIndex(o.Vertices[i], k, static_cast<unsigned short>(values[i] + (same || k == 0 ? 0 : 100 * k)));
}

std::string TeSlot(const CObject3D& o, int slot) {
  std::string s;
  for (int i = 0; i < o.nVertices; ++i) s += (i ? " " : "") + std::to_string(BoneIndex(o.Vertices[i], slot));
  return s;
}

TEST(TempEdit, SelectionCentre) {
  // Two tagged faces of three: centroids (1, 0, 0) and (3, 3, 0), mean (2, 1.5, 0).
  Obj o;
  Build(o, {{0, 0, 0}, {3, 0, 0}, {0, 0, 0}, {3, 3, 0}, {6, 3, 0}, {0, 3, 0}, {9, 9, 9}},
        {{0, 1, 2}, {3, 4, 5}, {6, 6, 6}});
  o.Faces[0].tag2 = o.Faces[1].tag2 = 1;
  o.Vertices[6].tag2 = 1;
  const struct {
    const char* name;
    int faceMode, vertexMode, n;
    CVector p;
  } cases[] = {
      {"face mode: the mean of the tagged faces' centroids", 1, 0, 2, {2, 1.5f, 0}},
      {"face mode wins over vertex mode", 1, 1, 2, {2, 1.5f, 0}},
      {"vertex mode: the tagged vertices", 0, 1, 1, {9, 9, 9}},
      {"no mode: no selection", 0, 0, 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CVector p{7, 7, 7};
    EXPECT_EQ(TempEditSelectionCentre(&o, c.faceMode, c.vertexMode, &p), c.n);
    EXPECT_NEAR(p.x, c.p.x, 1e-5);
    EXPECT_NEAR(p.y, c.p.y, 1e-5);
    EXPECT_NEAR(p.z, c.p.z, 1e-5);
  }
  o.Faces[1].v2 = 99;  // a corner outside the vertices: the face is left out
  CVector p;
  EXPECT_EQ(TempEditSelectionCentre(&o, 1, 0, &p), 1);
  EXPECT_NEAR(p.x, 1, 1e-5);
}

TEST(TempEdit, NewAndReplacePivot) {
  Obj o;
  Build(o, {{0, 0, 0}, {3, 0, 0}, {0, 0, 0}, {3, 3, 0}, {6, 3, 0}, {0, 3, 0}}, {{0, 1, 2}, {3, 4, 5}});
  o.Faces[0].tag2 = o.Faces[1].tag2 = 1;
  TeRow row({-1, 0, 1});
  EXPECT_EQ(TempEditNewPivot(&o, row.nodes, row.count, 1, 0), TEMP_EDIT_DONE);
  ASSERT_EQ(row.count, 4);
  EXPECT_EQ(row.nodes[3]->Id, 3);
  EXPECT_NEAR(row.nodes[3]->Pivot.x, 2, 1e-5);
  EXPECT_NEAR(row.nodes[3]->Pivot.y, 1.5f, 1e-5);
  EXPECT_EQ(row.nodes[3]->NbChilds, 0);
  EXPECT_EQ(row.Links(), "0:1 1:2 2: 3:");
  EXPECT_EQ(o.Faces[0].tag2, 1);  // the selection stays

  EXPECT_EQ(TempEditNewPivot(&o, row.nodes, row.count, 0, 0), TEMP_EDIT_NO_SELECTION);
  EXPECT_EQ(TempEditReplacePivot(&o, row.nodes, row.count, -1, 1, 0), TEMP_EDIT_NO_NODE);
  EXPECT_EQ(TempEditReplacePivot(&o, row.nodes, row.count, 4, 1, 0), TEMP_EDIT_NO_NODE);
  EXPECT_EQ(TempEditReplacePivot(&o, row.nodes, row.count, 1, 0, 0), TEMP_EDIT_NO_SELECTION);
  EXPECT_EQ(row.nodes[1]->Pivot.x, 1);
  EXPECT_EQ(TempEditReplacePivot(&o, row.nodes, row.count, 1, 1, 0), TEMP_EDIT_DONE);
  EXPECT_NEAR(row.nodes[1]->Pivot.y, 1.5f, 1e-5);
  EXPECT_EQ(row.count, 4);
}

TEST(TempEdit, FullRowRefuses) {
  std::vector<int> parents(TEMP_NODES_MAX, -1);
  TeRow row(parents);
  Obj o;
  TeBind(o, {0});
  o.Vertices[0].tag2 = 1;
  EXPECT_EQ(TempEditNewPivot(&o, row.nodes, row.count, 0, 1), TEMP_EDIT_FULL);
  EXPECT_EQ(TempEditSymmetry(row.nodes, row.count, 3, 0), TEMP_EDIT_FULL);
  EXPECT_EQ(row.count, TEMP_NODES_MAX);

  // A tree of more than 256 entries does not fit the row.
  CTree* tree = new CTree();
  tree->Root = new CNode(nullptr, 0);
  CNode* last = new CNode(nullptr, 300);
  tree->Root->Add(last);
  TeRow empty({});
  EXPECT_EQ(TempEditTreeToNodes(tree, empty.nodes, empty.count, -1, nullptr), TEMP_EDIT_FULL);
  EXPECT_NE(tree, nullptr);
  EXPECT_EQ(empty.count, 0);
  BoneTemplateRelease(tree);
}

TEST(TempEdit, DeletePivotRows) {
  const struct {
    const char* name;
    std::vector<int> parents;
    int selected;
    const char* links;
    const char* bound;  // slots 0 and 1 of the vertices bound to 0, 1, 2, ...
  } cases[] = {
      {"the middle of a chain: its child goes to the parent, its vertices too", {-1, 0, 1}, 1, "0:1 1:", "0 0 1"},
      {"the root with one child: the child takes its vertices, all move down", {-1, 0, 1, 1}, 0, "0:1,2 1: 2:",
       "0 0 1 2"},
      {"a leaf", {-1, 0, 0}, 2, "0:1 1:", "0 1 0"},
      {"a node nobody lists: its vertices go to node 0", {-1, 0, -1, 2}, 2, "0:1 1: 2:", "0 1 0 2"},
      {"the children the parent holds already stay once", {-1, 0, 0, 1}, 1, "0:2,1 1: 2:", "0 0 1 2"},
      {"a slot outside the row: nothing", {-1, 0, 1}, 3, "0:1 1:2 2:", "0 1 2"},
      {"no selection: nothing", {-1, 0, 1}, -1, "0:1 1:2 2:", "0 1 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TeRow row(c.parents);
    if (std::string(c.name).find("already") != std::string::npos) row.nodes[0]->Add(row.nodes[3]);
    Obj o;
    std::vector<int> values;
    for (size_t i = 0; i < c.parents.size(); ++i) values.push_back(static_cast<int>(i));
    TeBind(o, values, true);
    const std::string before = TeSlot(o, 2);
    TempEditDeletePivot(&o, row.nodes, row.count, c.selected);
    EXPECT_EQ(row.Links(), c.links);
    EXPECT_EQ(TeSlot(o, 0), c.bound);
    EXPECT_EQ(TeSlot(o, 1), c.bound);
    EXPECT_EQ(TeSlot(o, 2), before);  // slots 2 and 3 are not translated
    EXPECT_EQ(TeSlot(o, 3), before);
  }
}

TEST(TempEdit, DeletePivotRootWithForkGoesThroughDeleteFirstNode) {
  // The root's leaf children are detached, the root keeps its other child.
  TeRow row({-1, 0, 0, 2});
  Obj o;
  TeBind(o, {0, 1, 2, 3});
  EXPECT_EQ(TempEditDeletePivot(&o, row.nodes, row.count, 0), TEMP_EDIT_DONE);
  EXPECT_LT(row.count, 4);
}

TEST(TempEdit, DeleteNodesKeepsBinding) {
  TeRow row({-1, 0, 1});
  row.nodes[2]->Add(row.nodes[0]);  // a cycle
  Obj o;
  TeBind(o, {0, 1, 2, 65535});
  TempEditDeleteNodes(row.nodes, row.count);
  EXPECT_EQ(row.count, 0);
  EXPECT_EQ(row.nodes[0], nullptr);
  EXPECT_EQ(TeSlot(o, 0), "0 1 2 65535");
  EXPECT_EQ(TeSlot(o, 3), "300 301 302 299");
}

TEST(TempEdit, TreeToNodesAndBack) {
  CTree* tree = BoneTemplateBiped();
  for (int id = 0; id < 17; ++id) {
    CNode* b = BoneTemplateNode(tree, id);
    b->KeyEuler[7].Init(id, 2.0f * id, 0);
    b->KeyTranslate[1023].Init(0, id, 1);
    b->Scale.Init(1, 2, 3);
  }
  TeRow row({});
  int slot = -1;
  ASSERT_EQ(TempEditTreeToNodes(tree, row.nodes, row.count, 12, &slot), TEMP_EDIT_DONE);
  EXPECT_EQ(tree, nullptr);
  ASSERT_EQ(row.count, 17);
  EXPECT_EQ(slot, 12);
  EXPECT_EQ(row.Links(), "0:9,12,16 1:2,5,15 2:3 3:4 4: 5:6 6:7 7: 8:1 9:10 10:11 11: 12:13 13:14 14: 15: 16:8");
  EXPECT_STREQ(row.nodes[3]->Name, "L_elbow");
  EXPECT_EQ(row.nodes[3]->Pivot.x, 8);
  EXPECT_EQ(row.nodes[5]->KeyEuler[7].y, 10);

  Obj o;
  o.Coo.Init(1, 2, 3);
  CTree* back = TempEditNodesToTree(&o, row.nodes, row.count);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(row.count, 0);
  EXPECT_EQ(back->NbEntries(), 17);
  EXPECT_EQ(back->Root->Id, 0);
  EXPECT_EQ(back->Root->Prev, nullptr);
  EXPECT_EQ(back->Position.z, 3);
  EXPECT_EQ(back->MatrixCount, 17);
  CTree* ref = BoneTemplateBiped();
  for (int id = 0; id < 17; ++id) {
    SCOPED_TRACE(id);
    CNode* a = BoneTemplateNode(back, id);
    CNode* r = BoneTemplateNode(ref, id);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->Name, r->Name);
    EXPECT_EQ(a->Pivot.x, r->Pivot.x);
    EXPECT_EQ(a->Pivot.y, r->Pivot.y);
    EXPECT_EQ(a->NbChilds, r->NbChilds);
    for (int k = 0; k < a->NbChilds; ++k) {
      EXPECT_EQ(a->Childs[k]->Id, r->Childs[k]->Id);
      EXPECT_EQ(a->Childs[k]->Prev, a);
    }
    EXPECT_EQ(a->KeyEuler[7].y, 2.0f * id);
    EXPECT_EQ(a->KeyTranslate[1023].y, id);
    EXPECT_EQ(a->Scale.z, 3);
  }
  BoneTemplateRelease(ref);
  BoneTemplateRelease(back);
}

TEST(TempEdit, NodesToTreeDropsBackLinks) {
  // 0 -> 1 -> 2 -> 3; 2 also lists 1, whose first child is 2 (a back link);
  // 1 lists itself and a node outside the row (Id 40), 2 a node of its own
  // Id; 4 is linked nowhere.
  TeRow row({-1, 0, 1, 2, -1});
  row.nodes[2]->Add(row.nodes[1]);
  CNode alias(nullptr, 2);
  row.nodes[2]->Add(&alias);
  row.nodes[1]->Add(row.nodes[1]);
  CNode outside(nullptr, 40);
  row.nodes[1]->Add(&outside);
  CTree* t = TempEditNodesToTree(nullptr, row.nodes, row.count);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(row.count, 0);
  EXPECT_EQ(t->NbEntries(), 4);
  CNode* b[4];
  for (int id = 0; id < 4; ++id) ASSERT_NE(b[id] = BoneTemplateNode(t, id), nullptr);
  const int childs[4] = {1, 1, 1, 0};
  for (int id = 0; id < 4; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(b[id]->NbChilds, childs[id]);
    if (id < 3) {
      EXPECT_EQ(b[id]->Childs[0], b[id + 1]);
    }
    EXPECT_EQ(b[id]->Prev, id ? b[id - 1] : nullptr);
  }
  BoneTemplateRelease(t);
  short zero = 0;
  EXPECT_EQ(TempEditNodesToTree(nullptr, row.nodes, zero), nullptr);
}

TEST(TempEdit, BasePivotSwapsZeroAndS) {
  TeRow row({-1, 0, 1, 2, 3, 4, 5, 6});
  Obj o;
  TeBind(o, {0, 5, 3, 65535}, true);
  SetBoneIndex(o.Vertices[2], 3, 5);
  SetBoneIndex(o.Vertices[1], 2, 0);
  CNode* five = row.nodes[5];
  CNode* zero = row.nodes[0];
  EXPECT_EQ(TempEditBasePivot(&o, row.nodes, row.count, 5), TEMP_EDIT_DONE);
  EXPECT_EQ(row.nodes[0], five);
  EXPECT_EQ(row.nodes[5], zero);
  EXPECT_EQ(five->Id, 0);
  EXPECT_EQ(zero->Id, 5);
  const char* want[4] = {"5 0 3 65535", "5 0 3 65535", "5 5 3 65535", "5 0 0 65535"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(TeSlot(o, k), want[k]) << "slot " << k;
  EXPECT_EQ(TempEditBasePivot(&o, row.nodes, row.count, 8), TEMP_EDIT_NOTHING);
}

TEST(TempEdit, BaseUnder) {
  // Rotation about y keeps heights: the highest other node is 4 + Coo.y in
  // world space, and the point straight under Coo is local (0, 4, 0).
  const struct {
    const char* name;
    CVector rot;
    std::vector<CVector> pivots;
    CVector want;
  } cases[] = {
      {"no rotation", {0, 0, 0}, {{1, 4, 0}, {0, 0, 0}, {2, -3, 1}}, {0, 4, 0}},
      {"a quarter turn about y", {0, 90, 0}, {{1, 4, 0}, {0, 0, 0}, {2, -3, 1}}, {0, 4, 0}},
      {"alone: -100000", {0, 0, 0}, {{0, 0, 0}}, {0, -100000 - 10, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TeRow row(std::vector<int>(c.pivots.size(), -1));
    for (size_t i = 0; i < c.pivots.size(); ++i) row.nodes[i]->Pivot = c.pivots[i];
    Obj o;
    o.Coo.Init(5, 10, -2);
    o.Rot = c.rot;
    const int s = static_cast<int>(c.pivots.size()) - 1;
    EXPECT_EQ(TempEditBaseUnder(&o, row.nodes, row.count, s), TEMP_EDIT_DONE);
    EXPECT_NEAR(row.nodes[s]->Pivot.x, c.want.x, 1e-3);
    EXPECT_NEAR(row.nodes[s]->Pivot.y, c.want.y, 1e-2);
    EXPECT_NEAR(row.nodes[s]->Pivot.z, c.want.z, 1e-3);
  }
}

TEST(TempEdit, SymmetryAppendsMirroredNode) {
  const struct {
    int axis;
    CVector want;
  } cases[] = {{0, {-2, 1, 3}}, {2, {2, 1, -3}}};
  for (const auto& c : cases) {
    TeRow row({-1, 0});
    row.nodes[1]->Pivot.Init(2, 1, 3);
    EXPECT_EQ(TempEditSymmetry(row.nodes, row.count, 1, c.axis), TEMP_EDIT_DONE);
    ASSERT_EQ(row.count, 3);
    EXPECT_EQ(row.nodes[2]->Id, 2);
    EXPECT_EQ(row.nodes[2]->Pivot.x, c.want.x);
    EXPECT_EQ(row.nodes[2]->Pivot.y, c.want.y);
    EXPECT_EQ(row.nodes[2]->Pivot.z, c.want.z);
    EXPECT_EQ(row.Links(), "0:1 1: 2:");
  }
}

TEST(TempEdit, TranslationSteps) {
  const struct {
    unsigned int code;
    bool option, space, known;
    CVector step;
  } cases[] = {
      {257, false, false, true, {0.0125f, 0, 0}}, {258, false, true, true, {0, 0.25f, 0}},
      {259, true, true, true, {0, 0, 1}},         {513, true, false, true, {-1, 0, 0}},
      {514, false, false, true, {0, -0.0125f, 0}}, {515, false, true, true, {0, 0, -0.25f}},
      {256, false, false, false, {}},             {260, false, false, false, {}},
      {769, false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    CVector s{9, 9, 9};
    EXPECT_EQ(TempEditTranslation(c.code, c.option, c.space, &s), c.known);
    if (!c.known) continue;
    EXPECT_EQ(s.x, c.step.x);
    EXPECT_EQ(s.y, c.step.y);
    EXPECT_EQ(s.z, c.step.z);
  }
}

TEST(TempEdit, SelectionSteps) {
  const struct {
    int selected, n, next, prev, nextBone, prevBone;
  } cases[] = {
      {4, 5, 0, 3, 0, 3},    // the last wraps to 0
      {0, 5, 1, 4, 1, 4},    // 0 steps back to the last
      {-1, 5, 0, 4, 0, 4},   // no selection
      {7, 5, 0, 0, 0, 0},    // past the end
      {5, 5, 0, 4, 0, 4},    // at n
      {-3, 5, 4, 4, 4, 4},   // far below
      {-2, 5, 4, 4, -1, 4},  // the bone step keeps -1
      {2147483647, 5, 0, 0, 0, 0},    // the largest selection
      {-2147483647 - 1, 5, 4, 4, 4, 4},  // the smallest
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    EXPECT_EQ(TempEditNextSlot(c.selected, c.n), c.next);
    EXPECT_EQ(TempEditPrevSlot(c.selected, c.n), c.prev);
    EXPECT_EQ(TempEditNextBone(c.selected, c.n), c.nextBone);
    EXPECT_EQ(TempEditPrevBone(c.selected, c.n), c.prevBone);
  }
}

TEST(TempEdit, SingleNextAndParent) {
  // Node 0's children 1, 2, 3 have 2, 3 and 3 children: the second is taken.
  TeRow row({-1, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3});
  EXPECT_EQ(TempEditSingleNext(row.nodes[0]), row.nodes[2]);
  EXPECT_EQ(TempEditSingleNext(row.nodes[4]), nullptr);
  EXPECT_EQ(TempEditParentSlot(row.nodes, row.count, 7), 2);
  EXPECT_EQ(TempEditParentSlot(row.nodes, row.count, 0), -1);
  row.nodes[5]->Add(row.nodes[7]);  // the last lister wins
  EXPECT_EQ(TempEditParentSlot(row.nodes, row.count, 7), 5);
  row.nodes[0]->Add(row.nodes[0]);  // a self link is no parent
  EXPECT_EQ(TempEditParentSlot(row.nodes, row.count, 0), -1);
  EXPECT_EQ(TempEditParentSlot(row.nodes, row.count, 40), -1);
}

TEST(TempEdit, BadLinksAreSafe) {
  // Cycles, self links and a child count outside the slots.
  TeRow row({-1, 0, 1});
  row.nodes[2]->Add(row.nodes[0]);
  row.nodes[1]->Add(row.nodes[1]);
  row.nodes[0]->NbChilds = 5000;
  EXPECT_EQ(TempEditParentSlot(row.nodes, row.count, 1), 0);
  EXPECT_EQ(TempEditSingleNext(row.nodes[0]), row.nodes[1]);
  row.nodes[0]->NbChilds = 1;
  Obj o;
  TeBind(o, {0, 1, 2, 65535});
  EXPECT_EQ(TempEditDeletePivot(&o, row.nodes, row.count, 1), TEMP_EDIT_DONE);
  EXPECT_EQ(row.count, 2);
  EXPECT_EQ(TeSlot(o, 0), "0 0 1 65535");
  row.nodes[1]->NbChilds = -4;
  CTree* t = TempEditNodesToTree(&o, row.nodes, row.count);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->NbEntries(), 2);
  BoneTemplateRelease(t);
}

}  // namespace tempedit_test
