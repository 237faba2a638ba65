// Bone trees: child lists, the walks by id and name, world matrices and the
// pivot edits.
#include <math.h>

#include <gtest/gtest.h>

#include "modelling/bones/bonetree.h"

namespace {

// A tree over bones made with the given ids and pivots; parents[i] is the index
// (in this list) of bone i's parent, -1 for the root.
struct Built {
  CTree* tree;
  CNode* bone[16];
};

Built Make(int count, const int* ids, const int* parents, const CVector* pivots = nullptr) {
  Built b;
  b.tree = new CTree;
  for (int i = 0; i < count; ++i) {
    b.bone[i] = new CNode(parents[i] >= 0 ? b.bone[parents[i]] : nullptr, ids[i]);
    if (pivots) b.bone[i]->Pivot = pivots[i];
    if (parents[i] >= 0)
      b.bone[parents[i]]->Add(b.bone[i]);
    else
      b.tree->Root = b.bone[i];
  }
  return b;
}

void Release(CTree* t) {
  t->Free();
  t->FreeMatrices();
  delete t;
}

void ExpectNear(const CVector& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-5f) << what;
  EXPECT_NEAR(v.y, y, 1e-5f) << what;
  EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

}  // namespace

TEST(BoneTreeModel, ConstructorsGiveTheRestValues) {
  CNode a(nullptr, 12);
  EXPECT_STREQ(a.Name, "node12");
  EXPECT_EQ(a.Id, 12);
  EXPECT_EQ(a.Prop, -1);
  EXPECT_EQ(a.AlterationPeriod, 1);
  EXPECT_EQ(a.KeyScale[1023].x, 1.0f);
  EXPECT_EQ(a.KeyQuaternion[700].s, 1.0f);
  CNode b(&a, 3);
  EXPECT_EQ(b.Prev, &a);
  CNode c;
  EXPECT_EQ(c.Id, 0);
  EXPECT_EQ(c.Name[0], 0);
  EXPECT_EQ(c.Prev, nullptr);
  CTree t;
  EXPECT_EQ(t.Root, nullptr);
  EXPECT_EQ(t.FirstProp, -1);
  EXPECT_EQ(t.NbEntriesCache, -1);
  EXPECT_EQ(t.NbEntries(), 0);
}

TEST(BoneTreeModel, EntryCountAndLookupsById) {
  const int ids[] = {0, 1, 5};
  const int parents[] = {-1, 0, 1};
  Built b = Make(3, ids, parents);
  int count = 0;
  b.tree->GetNbEntries(b.tree->Root, &count);
  EXPECT_EQ(count, 6);
  CNode sentinel;
  CNode* out = &sentinel;
  b.tree->GetNodeById(b.tree->Root, &out, 3);
  EXPECT_EQ(out, &sentinel);  // no bone 3: left as it was
  b.tree->GetNodeById(b.tree->Root, &out, 5);
  EXPECT_EQ(out, b.bone[2]);
  CNode* table[TREE_MAX_IDS];
  EXPECT_EQ(b.tree->Bones(table), 6);
  EXPECT_EQ(table[0], b.bone[0]);
  EXPECT_EQ(table[3], nullptr);
  EXPECT_EQ(table[5], b.bone[2]);
  Release(b.tree);
}

TEST(BoneTreeModel, LookupByNameTakesTheLastExactMatch) {
  const int ids[] = {0, 1, 2, 3};
  const int parents[] = {-1, 0, 0, 2};
  Built b = Make(4, ids, parents);
  strcpy(b.bone[1]->Name, "arm");
  strcpy(b.bone[3]->Name, "arm");
  strcpy(b.bone[2]->Name, "Arm");
  struct {
    const char* name;
    CNode* expected;
  } rows[] = {{"arm", b.bone[3]}, {"Arm", b.bone[2]}, {"ar", nullptr}, {"arms", nullptr}, {"node0", b.bone[0]}};
  for (const auto& r : rows) {
    CNode* out = nullptr;
    b.tree->GetNodeByName(b.tree->Root, &out, r.name);
    EXPECT_EQ(out, r.expected) << r.name;
  }
  Release(b.tree);
}

TEST(BoneTreeModel, ChildListAddAndDel) {
  CNode parent(nullptr, 0);
  CNode* kids[130];
  for (int k = 0; k < 130; ++k) kids[k] = new CNode(&parent, k + 1);
  EXPECT_EQ(parent.Add(kids[0]), 1);
  EXPECT_EQ(parent.Add(kids[0]), 0);  // already a child
  EXPECT_EQ(parent.NbChilds, 1);
  for (int k = 1; k < 128; ++k) EXPECT_EQ(parent.Add(kids[k]), 1);
  EXPECT_EQ(parent.Add(kids[128]), 0);  // the 129th child
  EXPECT_EQ(parent.NbChilds, 128);
  EXPECT_EQ(parent.IndexNode(kids[128]), -1);
  EXPECT_EQ(parent.IndexNode(kids[7]), 7);
  parent.Del(kids[1]);  // the last child takes its slot
  EXPECT_EQ(parent.NbChilds, 127);
  EXPECT_EQ(parent.Childs[1], kids[127]);
  EXPECT_EQ(parent.Childs[127], nullptr);
  parent.Del(kids[129]);  // not a child
  EXPECT_EQ(parent.NbChilds, 127);
  EXPECT_EQ(kids[1]->Prev, &parent);  // Del leaves Prev alone
  for (auto* k : kids) delete k;
}

TEST(BoneTreeModel, WalksSkipALinkBackToRootAndRepeatedIds) {
  // 0 -> 1 -> 2, bone 2 lists the root again, and a second bone with id 1
  // hangs below bone 2.
  const int ids[] = {0, 1, 2, 1};
  const int parents[] = {-1, 0, 1, 2};
  const CVector pivots[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
  Built b = Make(4, ids, parents, pivots);
  b.bone[2]->Add(b.tree->Root);
  b.tree->Scale(2, 2, 2);
  ExpectNear(b.bone[0]->Pivot, 2, 2, 2, "root scaled once");
  ExpectNear(b.bone[2]->Pivot, 6, 6, 6, "bone 2 scaled once");
  ExpectNear(b.bone[3]->Pivot, 4, 4, 4, "the second id 1 is not visited");
  b.tree->MatrixPalette();
  EXPECT_EQ(b.tree->NbEntries(), 3);
  b.bone[2]->Del(b.bone[3]);
  delete b.bone[3];  // not owned by the tree: its id belongs to bone 1
  Release(b.tree);
}

TEST(BoneTreeModel, WorldMatricesTurnAboutThePivot) {
  struct Row {
    const char* what;
    CVector euler, alteration, scale, translate;
    CQuaternion q;
    CVector point, expected;
  };
  CQuaternion id;
  id.Id();
  // Euler (0, 0, 90) takes x to -y for row vectors, so the origin, at -x from
  // the pivot (1, 0, 0), goes to (1, 1, 0).
  CQuaternion quarter;  // the same turn as Euler (0, 0, 90)
  quarter.SetEuler(0, 0, 90);
  const Row rows[] = {
      {"pivot stays", {0, 0, 90}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, id, {1, 0, 0}, {1, 0, 0}},
      {"origin turns about the pivot", {0, 0, 90}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, id, {0, 0, 0}, {1, 1, 0}},
      {"alteration turns like Euler", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {0, 0, 0}, id, {0, 0, 0}, {1, 1, 0}},
      {"quaternion turns like Euler", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, quarter, {0, 0, 0}, {1, 1, 0}},
      {"scale about the pivot", {0, 0, 0}, {0, 0, 0}, {2, 3, 1}, {0, 0, 0}, id, {2, 1, 0}, {3, 3, 0}},
      {"translation after the turn", {0, 0, 90}, {0, 0, 0}, {1, 1, 1}, {0, 0, 5}, id, {0, 0, 0}, {1, 1, 5}},
      {"scale before the turn", {0, 0, 90}, {0, 0, 0}, {2, 1, 1}, {0, 0, 0}, id, {0, 0, 0}, {1, 2, 0}},
  };
  for (const Row& r : rows) {
    CTree t;
    t.Root = new CNode(nullptr, 0);
    t.Root->Pivot.Init(1, 0, 0);
    t.Root->Euler = r.euler;
    t.Root->Alteration = r.alteration;
    t.Root->Scale = r.scale;
    t.Root->Translate = r.translate;
    t.Root->Quaternion = r.q;
    t.MatrixPalette();
    ASSERT_EQ(t.MatrixCount, 1);
    ExpectNear(r.point * t.Matrices[0], r.expected.x, r.expected.y, r.expected.z, r.what);
    t.Free();
    t.FreeMatrices();
  }
}

TEST(BoneTreeModel, ChildrenFollowTheirParentAndFixBakesThePose) {
  const int ids[] = {0, 1, 2};
  const int parents[] = {-1, 0, 1};
  const CVector pivots[] = {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  Built b = Make(3, ids, parents, pivots);
  b.bone[0]->Euler.Init(0, 0, 90);
  b.bone[1]->Translate.Init(0, 0, 1);
  b.bone[1]->Scale.Init(2, 2, 2);
  b.tree->MatrixPalette();
  ASSERT_EQ(b.tree->MatrixCount, 3);
  // Bone 2's pivot: bone 1 scales it about (2, 0, 0) to (4, 0, 0), lifts it by
  // 1, then the root turns it a quarter about the origin.
  ExpectNear(b.bone[2]->Pivot * b.tree->Matrices[2], 0, -4, 1, "grandchild");
  ExpectNear(b.bone[1]->Pivot * b.tree->Matrices[1], 0, -2, 1, "child");
  b.tree->Fix(b.tree->Root);
  ExpectNear(b.bone[2]->Pivot, 0, -4, 1, "fixed pivot");
  ExpectNear(b.bone[0]->Euler, 0, 0, 0, "Euler cleared");
  ExpectNear(b.bone[1]->Scale, 2, 2, 2, "scale kept");
  ExpectNear(b.bone[1]->Translate, 0, 0, 1, "translation kept");
  Release(b.tree);
}

TEST(BoneTreeModel, PivotEditsAndExtents) {
  const int ids[] = {0, 1, 2, 3};
  const int parents[] = {-1, 0, 1, 0};
  const CVector pivots[] = {{-3, 0, 1}, {2, 1, -2}, {0.5f, 4, 0}, {1, -1, 7}};
  Built b = Make(4, ids, parents, pivots);
  struct {
    void (CTree::*fold)(CNode*, float*);
    float preset, expected;
    const char* what;
  } rows[] = {
      {&CTree::GetScale_x, 0, 3, "largest |x|"},   {&CTree::GetScale_y, 0, 4, "largest |y|"},
      {&CTree::GetScale_z, 10, 10, "preset kept"}, {&CTree::GetMin_x, 0, -3, "min x"},
      {&CTree::GetMin_y, 0, -1, "min y"},          {&CTree::GetMin_z, 0, -2, "min z"},
      {&CTree::GetMax_x, 0, 2, "max x"},           {&CTree::GetMax_y, 0, 4, "max y"},
      {&CTree::GetMax_z, 0, 7, "max z"},
  };
  for (const auto& r : rows) {
    float v = r.preset;
    (b.tree->*r.fold)(b.tree->Root, &v);
    EXPECT_EQ(v, r.expected) << r.what;
  }
  b.tree->ScaleY(10, 10, 10, 2, 2, 2);  // y above 0 takes the second factors
  ExpectNear(b.bone[0]->Pivot, -30, 0, 10, "y = 0 below");
  ExpectNear(b.bone[1]->Pivot, 4, 2, -4, "y > 0");
  ExpectNear(b.bone[3]->Pivot, 10, -10, 70, "y < 0");
  b.tree->Translate(1, 0, 0);
  ExpectNear(b.bone[2]->Pivot, 2, 8, 0, "translated");
  CMatrix m;
  m.Id();
  m.Translation(0, 0, 1);
  b.tree->Apply(m, b.tree->Root);
  ExpectNear(b.bone[2]->Pivot, 2, 8, 1, "applied");
  b.tree->Reset(b.tree->Root);
  Release(b.tree);
}

TEST(BoneTreeModel, LengthenAfterABoneWithOneChild) {
  const int ids[] = {0, 1, 2, 3};
  const int parents[] = {-1, 0, 1, 0};
  const CVector pivots[] = {{0, 0, 0}, {0, 2, 0}, {0, 3, 0}, {5, 0, 0}};
  Built b = Make(4, ids, parents, pivots);
  int count = 0;
  b.tree->GetNbEntries(b.tree->Root, &count);  // leaves the visited flags set
  b.tree->AddLengthBonesAfterNode(b.bone[2], 1);  // no child: nothing moves
  ExpectNear(b.bone[2]->Pivot, 0, 3, 0, "leaf has no child");
  b.tree->AddLengthBonesAfterNode(b.bone[0], 1);  // two children: nothing moves
  ExpectNear(b.bone[1]->Pivot, 0, 2, 0, "two children");
  b.bone[0]->Del(b.bone[3]);
  b.tree->AddLengthBonesAfterNode(b.bone[0], 1.5f);
  ExpectNear(b.bone[1]->Pivot, 0, 3.5f, 0, "child moved along the bone");
  ExpectNear(b.bone[2]->Pivot, 0, 4.5f, 0, "its subtree too");
  ExpectNear(b.bone[0]->Pivot, 0, 0, 0, "bone itself stays");
  delete b.bone[3];
  Release(b.tree);
}

TEST(BoneTreeModel, EmptyTreeOperationsDoNothing) {
  CTree t;
  t.MatrixPalette();
  t.Scale(2, 2, 2);
  t.Translate(1, 1, 1);
  t.ScaleY(1, 1, 1, 2, 2, 2);
  t.Free();
  EXPECT_EQ(t.Matrices, nullptr);
  EXPECT_EQ(t.NbEntries(), 0);
}

TEST(BoneTreeModel, PaletteGrowsTheArraysAndKeepsReferences) {
  const int ids[] = {0, 1};
  const int parents[] = {-1, 0};
  Built b = Make(2, ids, parents);
  ASSERT_TRUE(b.tree->GrowMatrices(2));
  b.tree->Reference[1].m[3] = 7;
  CNode* late = new CNode(b.bone[1], 9);
  b.bone[1]->Add(late);
  b.tree->MatrixPalette();
  EXPECT_EQ(b.tree->MatrixCount, 10);
  EXPECT_EQ(b.tree->Reference[1].m[3], 7);
  EXPECT_EQ(b.tree->Reference[9].m[0], 1);
  EXPECT_FALSE(b.tree->GrowMatrices(TREE_MAX_IDS + 1));
  Release(b.tree);  // the leak checker sees any bone left
}
