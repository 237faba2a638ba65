// Stick puppets from temporary nodes and mesh replacement from a bank object.
#include "modelling/bones/sticks.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "tests/support/mesh_helpers.h"

namespace {

// A node table from (pivot, parent slot) rows, -1 for the root.
struct StickNodes {
  std::vector<std::unique_ptr<CNode>> owned;
  std::vector<CNode*> table;
  StickNodes(const std::vector<CVector>& pivots, const std::vector<int>& parents) {
    for (size_t i = 0; i < pivots.size(); ++i) {
      owned.emplace_back(new CNode());
      CNode* n = owned.back().get();
      n->Id = (int)i;
      n->Pivot = pivots[i];
      n->NbChilds = 0;
      table.push_back(n);
      if (parents[i] >= 0) table[(size_t)parents[i]]->Add(n);
    }
  }
};

struct StickList {
  std::vector<CObject3D*> list;
  ~StickList() {
    for (CObject3D* o : list) DeleteObject(o);
  }
};

// Extents of a stick's world vertices along the link (from its start) and
// the largest distance across it.
void StickSpan(const CObject3D* s, const StickLink& l, float* lo, float* hi, float* across) {
  *lo = 1e30f, *hi = -1e30f, *across = 0;
  for (int i = 0; i < s->nVertices; ++i) {
    const CVector p = s->Vertices[i].Stok + s->Coo - l.from;
    const float a = p.dot(l.dir);
    const CVector side = p - a * l.dir;
    if (a < *lo) *lo = a;
    if (a > *hi) *hi = a;
    if (side.Norme() > *across) *across = side.Norme();
  }
}

TEST(SticksTest, OneStickALinkInNodeAndChildOrder) {
  struct Case {
    const char* name;
    std::vector<CVector> pivots;
    std::vector<int> parents;
    int sticks;
  } cases[] = {
      {"chain of three", {{0, 0, 0}, {0, 1, 0}, {0, 3, 0}}, {-1, 0, 1}, 2},
      {"root with four children", {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}}, {-1, 0, 0, 0, 0}, 4},
      {"zero-length link makes none", {{0, 0, 0}, {0, 0, 0}, {0, 2, 0}}, {-1, 0, 0}, 1},
      {"single node", {{0, 0, 0}}, {-1}, 0},
  };
  for (const Case& c : cases) {
    StickNodes nodes(c.pivots, c.parents);
    StickList out;
    EXPECT_EQ(BuildSticks(nodes.table.data(), (int)nodes.table.size(), nullptr, &out.list), STICKS_OK) << c.name;
    EXPECT_EQ((int)out.list.size(), c.sticks) << c.name;
  }
}

TEST(SticksTest, GeneratedSticksSpanTheirPivotsAtThicknessOfTheLongestLink) {
  // Links of length 1 and 2 (Lmax 2): thickness 0.15.
  StickNodes nodes({{0, 0, 0}, {0, 1, 0}, {2, 1, 0}}, {-1, 0, 1});
  std::vector<StickLink> links;
  float lmax = 0;
  StickLinks(nodes.table.data(), 3, &links, &lmax);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_FLOAT_EQ(lmax, 2.0f);
  StickList out;
  ASSERT_EQ(BuildSticks(nodes.table.data(), 3, nullptr, &out.list), STICKS_OK);
  ASSERT_EQ(out.list.size(), 2u);
  const float t = 0.075f * 2.0f;
  for (size_t i = 0; i < 2; ++i) {
    const CObject3D* s = out.list[i];
    float lo, hi, across;
    StickSpan(s, links[i], &lo, &hi, &across);
    EXPECT_NEAR(lo, 0.0f, 1e-5f) << i;
    EXPECT_NEAR(hi, links[i].length, 1e-5f) << i;
    EXPECT_NEAR(across, t * 0.5f * sqrtf(2.0f), 1e-5f) << i;
    // Centred on itself, placed at the middle of the link.
    const CVector mid = (links[i].from + links[i].to) * 0.5f;
    EXPECT_NEAR((s->Coo - mid).Norme(), 0.0f, 1e-5f) << i;
    EXPECT_EQ(s->Status, 0);
  }
}

TEST(SticksTest, BankSticksScaleTheBankAlongEachLink) {
  // A 2 x 4 x 8 bank box; the flat bank has extent 0 on y, which keeps scale 1.
  struct Case {
    const char* name;
    CVector size;
    float across_y;  // the smaller size across the link
  } cases[] = {
      {"box", {2, 4, 8}, 0.3f},
      {"flat on y", {2, 0, 8}, 0.0f},
  };
  for (const Case& c : cases) {
    Obj bank;
    bank.Cube(c.size.x, c.size.y, c.size.z);
    strcpy(bank.Name, "BOX");
    // Link of length 3 along z from (1, 0, 0): w = 0.3.
    StickNodes nodes({{1, 0, 0}, {1, 0, 3}}, {-1, 0});
    StickList out;
    ASSERT_EQ(BuildSticks(nodes.table.data(), 2, &bank, &out.list), STICKS_OK) << c.name;
    ASSERT_EQ(out.list.size(), 1u);
    EXPECT_STREQ(bank.Name, "PUPPET");
    const CObject3D* s = out.list[0];
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < s->nVertices; ++i) {
      const CVector p = s->Vertices[i].Stok + s->Coo;
      const float q[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) lo[k] = fminf(lo[k], q[k]), hi[k] = fmaxf(hi[k], q[k]);
    }
    EXPECT_NEAR(lo[2], 0.0f, 1e-5f) << c.name;
    EXPECT_NEAR(hi[2], 3.0f, 1e-5f) << c.name;
    const float e0 = hi[0] - lo[0], e1 = hi[1] - lo[1];
    // The cross section holds w on the bank's x and the bank's y size scaled.
    const float a = fmaxf(e0, e1), b = fminf(e0, e1);
    EXPECT_NEAR(a, 0.3f, 1e-5f) << c.name;
    EXPECT_NEAR(b, c.across_y, 1e-5f) << c.name;
    EXPECT_EQ(s->Status, 2);
  }
}

TEST(SticksTest, MoreSticksThanTheWorldTableAreRefused) {
  // 33 nodes with 256 children each: 8448 links.
  CNode child;
  child.Pivot.Init(0, 1, 0);
  std::vector<std::unique_ptr<CNode>> owned;
  std::vector<CNode*> table;
  for (int i = 0; i < 33; ++i) {
    owned.emplace_back(new CNode());
    CNode* n = owned.back().get();
    n->Pivot.Init(0, 0, 0);
    for (int c = 0; c < NODE_CHILD_SLOTS; ++c) n->Childs[c] = &child;
    n->NbChilds = NODE_CHILD_SLOTS;
    table.push_back(n);
  }
  Obj bank;
  bank.Cube(1, 1, 1);
  strcpy(bank.Name, "BOX");
  StickList out;
  EXPECT_EQ(BuildSticks(table.data(), 33, &bank, &out.list), STICKS_TOO_MANY);
  EXPECT_TRUE(out.list.empty());
  EXPECT_STREQ(bank.Name, "BOX");
  EXPECT_EQ(BuildSticks(table.data(), 0, &bank, &out.list), STICKS_NO_NODES);
}

TEST(SticksTest, ReplacementTakesTheBindingOfTheNearestVertex) {
  // Old mesh at Coo (1, 0, 0): world (1, 0, 0) on bone 3, (6, 0, 0) on bone 7,
  // (11, 0, 0) on bone 9.
  Obj obj;
  obj.Init(3, 0);
  const unsigned short ids[3] = {3, 7, 9};
  for (int i = 0; i < 3; ++i) {
    obj.Vertices[i].Stok.Init(5.0f * i, 0, 0);
    for (int k = 0; k < 4; ++k) SetBoneIndex(obj.Vertices[i], k, (unsigned short)(ids[i] + k));
    SetBoneWeight(obj.Vertices[i], 0, 0.5f + 0.1f * i);
    SetBoneWeight(obj.Vertices[i], 3, 0.25f);
  }
  obj.Coo.Init(1, 0, 0);
  obj.Rot.Init(0, 0, 0);
  Obj bank;
  bank.Init(3, 0);
  bank.Vertices[0].Stok.Init(4, 0, 0);    // world (5, 0, 0): nearest (6, 0, 0)
  bank.Vertices[1].Stok.Init(2.5f, 0, 0); // world (3.5, 0, 0): a tie, the first wins
  bank.Vertices[2].Stok.Init(40, 0, 0);   // world (41, 0, 0): the last
  strcpy(bank.Name, "BOX");
  CObject3D* r = ReplaceFromBank(&obj, &bank);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->Name, "PUPPET");
  EXPECT_STREQ(bank.Name, "BOX");
  EXPECT_FLOAT_EQ(r->Coo.x, 1.0f);
  const int nearest[3] = {1, 0, 2};
  for (int i = 0; i < 3; ++i) {
    const CVertex& o = obj.Vertices[nearest[i]];
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(BoneIndex(r->Vertices[i], k), BoneIndex(o, k)) << i;
      EXPECT_FLOAT_EQ(BoneWeight(r->Vertices[i], k), BoneWeight(o, k)) << i;
    }
  }
  DeleteObject(r);

  Obj empty;
  EXPECT_EQ(ReplaceFromBank(&empty, &bank), nullptr);
  EXPECT_EQ(ReplaceFromBank(&obj, nullptr), nullptr);
}

}  // namespace
