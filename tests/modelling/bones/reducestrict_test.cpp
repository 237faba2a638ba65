// Strict tree reduction: side leaves, short straight bones, coincident joints
// and cheapest bones on small skeletons with hand-derived answers, the
// renumbering of the binding, refusals, and the list-array form against the
// literal whole-list parent search on seeded skeletons.
#include "modelling/bones/reducestrict.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/skinnodes.h"
#include "reduce_literal.h"
#include "test_rng.h"

namespace reducestrict_test {

using Slots = std::array<unsigned short, 4>;

struct ReduceBone {
  int parent;  // index of an earlier bone, -1 for the root
  float x, y, z;
};

struct ReduceVertex {
  float x, y, z;
  Slots slots;
};

// Bones get Id = their index; children join in table order.
struct ReduceSkeleton {
  std::vector<CNode*> all;
  CNode* root = nullptr;
  explicit ReduceSkeleton(const std::vector<ReduceBone>& bones) {
    for (size_t i = 0; i < bones.size(); ++i) {
      CNode* n = new CNode(nullptr, (int)i);
      n->SetPivot(bones[i].x, bones[i].y, bones[i].z);
      if (bones[i].parent >= 0) {
        all[bones[i].parent]->Add(n);
        n->Prev = all[bones[i].parent];
      }
      all.push_back(n);
    }
    root = all.empty() ? nullptr : all[0];
  }
  // After a reduction: the bones still under the root.
  void FreeReached() {
    if (!root) return;
    std::vector<CNode*> work{root};
    while (!work.empty()) {
      CNode* n = work.back();
      work.pop_back();
      for (int k = 0; k < n->NbChilds; ++k) work.push_back(n->Childs[k]);
      delete n;
    }
    all.clear();
    root = nullptr;
  }
  // After a refusal: every bone made.
  void FreeAll() {
    for (CNode* n : all) delete n;
    all.clear();
    root = nullptr;
  }
};

void ReduceBind(CObject3D& o, const std::vector<ReduceVertex>& vertices) {
  o.Init((int)vertices.size(), 0);
  for (size_t i = 0; i < vertices.size(); ++i) {
    o.Vertices[i].Stok.Init(vertices[i].x, vertices[i].y, vertices[i].z);
    SetBoneIndices(o.Vertices[i], vertices[i].slots.data());
  }
  o.Modified = 0;
}

Slots ReduceSlotsOf(const CVertex& v) {
  Slots s;
  GetBoneIndices(v, s.data());
  return s;
}

// The list after a reduction: each bone's parent position and pivot.
std::vector<std::array<float, 4>> ReduceShape() {
  std::vector<std::array<float, 4>> shape;
  for (int i = 0; i < REC_NB_NODES; ++i) {
    const CNode* p = PREV_RECNODES(i);
    const CVector& q = REC_NODES[i]->Pivot;
    shape.push_back({p ? (float)p->Id : -1.0f, q.x, q.y, q.z});
  }
  return shape;
}

struct ReduceRow {
  const char* name;
  std::vector<ReduceBone> bones;
  std::vector<ReduceVertex> vertices;
  int target;
  int count;
  std::vector<int> parents;   // parent id of each surviving bone, by new id
  std::vector<Slots> slots;   // every vertex after
};

const Slots kR0{0, 0, 0, 0};

// Bone 1 forks into a leaf, a chain (3 -> 5) and a leaf.
const std::vector<ReduceBone> kForkBones = {
    {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 1, 2, 0}, {1, 0, 2, 0}, {1, -1, 2, 0}, {3, 0, 3, 0}};
const std::vector<ReduceVertex> kForkVertices = {
    {1, 2, 0, {2, 0, 0, 0}}, {-1, 2, 0, {4, 0, 0, 0}}, {0, 3, 0, {5, 0, 0, 0}},
    {0, 2, 0, {3, 0, 0, 0}}, {0, 0, 0, {0, 0, 0, 0}}, {0, 1, 0, {900, 2000, 65535, 6666}}};
const std::vector<Slots> kForkAfter = {{1, 0, 0, 0}, {1, 0, 0, 0}, {3, 0, 0, 0}, {2, 0, 0, 0},
                                       {0, 0, 0, 0}, {0, 0, 65535, 6666}};

// A straight chain of unit bones along y.
const std::vector<ReduceBone> kChainBones = {{-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 0}, {3, 0, 4, 0}};

const std::vector<ReduceRow> kReduceRows = {
    {"fork loses both side leaves, their vertices on the fork", kForkBones, kForkVertices, 100, 4,
     {-1, 0, 1, 2}, kForkAfter},
    {"target -1 after side leaves went: nothing more", kForkBones, kForkVertices, -1, 4, {-1, 0, 1, 2},
     kForkAfter},
    {"target -1 on a chain: one aligned chain bone goes, vertices on its parent", kChainBones,
     {{0, 1, 0, {1, 0, 0, 0}}, {0, 4, 0, {4, 0, 0, 0}}, {1, 4, 0, {4, 0, 0, 0}}}, -1, 4, {-1, 0, 1, 2},
     {{0, 0, 0, 0}, {3, 0, 0, 0}, {3, 0, 0, 0}}},
    {"target -1 on a chain with an empty end leaf: the leaf goes first", kChainBones,
     {{0, 1, 0, {1, 0, 0, 0}}}, -1, 4, {-1, 0, 1, 2}, {{1, 0, 0, 0}}},
    {"coincident joints merge before the cheapest-bone pass",
     {{-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 3, 0}},
     {{0, 1, 0, {2, 0, 0, 0}}, {0, 2, 0, {3, 0, 0, 0}}}, 5, 4, {-1, 0, 1, 2},
     {{1, 0, 0, 0}, {2, 0, 0, 0}}},
    {"a zero-length leaf keeps the chain and leaf rules off: end drop instead",
     {{-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 2, 0}},
     {{0, 2, 0, {3, 0, 0, 0}}, {1, 2, 0, {3, 0, 0, 0}}}, 4, 3, {-1, 0, 1},
     {{2, 0, 0, 0}, {2, 0, 0, 0}}},
    {"a merged joint's other children join its parent",
     {{-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}, {2, 1, 2, 0}, {2, -1, 2, 0}},
     {{0, 1, 0, {2, 0, 0, 0}}, {1, 2, 0, {3, 0, 0, 0}}, {-1, 2, 0, {4, 0, 0, 0}}}, 5, 4, {-1, 0, 1, 1},
     {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}}},
};

TEST(ReduceStrict, KnownAnswers) {
  for (const ReduceRow& row : kReduceRows) {
    SCOPED_TRACE(row.name);
    ReduceSkeleton sk(row.bones);
    Obj o;
    ReduceBind(o, row.vertices);
    EXPECT_EQ(ReduceTreeStrict(&o, sk.root, row.target), row.count);
    ASSERT_EQ(REC_NB_NODES, row.count);
    ASSERT_EQ(REC_NODES[0], sk.root);
    for (int i = 0; i < REC_NB_NODES; ++i) {
      EXPECT_EQ(REC_NODES[i]->Id, i);
      const CNode* p = PREV_RECNODES(i);
      EXPECT_EQ(p ? p->Id : -1, row.parents[i]) << "bone " << i;
    }
    for (int v = 0; v < o.nVertices; ++v) EXPECT_EQ(ReduceSlotsOf(o.Vertices[v]), row.slots[v]) << "vertex " << v;
    EXPECT_EQ(o.Modified, 0);
    sk.FreeReached();
  }
}

TEST(ReduceStrict, RootWithoutChildrenIsLeftAlone) {
  ReduceSkeleton sk({{-1, 1, 2, 3}});
  sk.root->Id = 3;
  Obj o;
  ReduceBind(o, {{0, 0, 0, {3, 9, 0, 0}}});
  EXPECT_EQ(ReduceTreeStrict(&o, sk.root, 52), 1);
  EXPECT_EQ(sk.root->Id, 3);
  EXPECT_EQ(ReduceSlotsOf(o.Vertices[0]), (Slots{3, 9, 0, 0}));
  EXPECT_EQ(ReduceTreeStrict(&o, nullptr, 52), 0);
  sk.FreeAll();
}

// A seeded skeleton of n bones (each parent earlier, at most four children)
// at distinct places, or with one bone in `joints` on its parent's pivot or
// straight in line with its parent's bone, and vertices naming its bones, the
// two special values and foreign values in their slots.
void ReduceSeeded(unsigned seed, int n, int joints, std::vector<ReduceBone>& bones,
                  std::vector<ReduceVertex>& vertices) {
  Rng rng{seed};
  std::vector<int> children(n, 0);
  bones.push_back({-1, 0, 0, 0});
  for (int i = 1; i < n; ++i) {
    int p = (int)rng.Below((unsigned)i);
    while (children[p] >= 4) p = (p + 1) % i;
    ++children[p];
    const ReduceBone q = bones[p];
    const unsigned special = joints ? rng.Below((unsigned)joints) : 1;
    if (special == 0 && rng.Below(2) == 0) {
      bones.push_back({p, q.x, q.y, q.z});
    } else if (special == 0 && q.parent >= 0) {
      const ReduceBone& g = bones[q.parent];
      bones.push_back({p, q.x + 0.1f * (q.x - g.x), q.y + 0.1f * (q.y - g.y), q.z + 0.1f * (q.z - g.z)});
    } else {
      bones.push_back({p, q.x + (int)rng.Below(200) * 0.01f - 1.0f, q.y + 0.2f + (int)rng.Below(100) * 0.01f,
                       q.z + (int)rng.Below(200) * 0.01f - 1.0f});
    }
  }
  for (int v = 0; v < 8 * n; ++v) {
    const ReduceBone& b = bones[rng.Below((unsigned)n)];
    Slots s;
    for (int k = 0; k < 4; ++k) {
      const unsigned r = rng.Below(40);
      s[k] = r == 0 ? 65535 : r == 1 ? 6666 : r == 2 ? (unsigned short)rng.Below(65536) : (unsigned short)rng.Below(n);
    }
    vertices.push_back({b.x + (int)rng.Below(100) * 0.005f, b.y, b.z - (int)rng.Below(100) * 0.005f, s});
  }
}

TEST(ReduceStrict, MatchesTheWholeListParentSearch) {
  struct Case {
    unsigned seed;
    int bones, joints, target;
  };
  const Case cases[] = {{1, 60, 0, 52}, {2, 60, 0, 52}, {3, 60, 0, -1}, {4, 60, 0, -1}, {5, 120, 4, 10},
                        {6, 40, 0, 255}, {7, 200, 3, 30}, {8, 80, 2, 60}, {9, 80, 5, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + " target " + std::to_string(c.target));
    std::vector<ReduceBone> bones;
    std::vector<ReduceVertex> vertices;
    ReduceSeeded(c.seed, c.bones, c.joints, bones, vertices);
    ReduceSkeleton fast(bones), literal(bones);
    Obj a, b;
    ReduceBind(a, vertices);
    ReduceBind(b, vertices);
    const int want = reduce_literal::ReduceTreeStrict(&b, literal.root, c.target);
    const auto wantShape = ReduceShape();
    const int got = ReduceTreeStrict(&a, fast.root, c.target);
    EXPECT_EQ(got, want);
    EXPECT_EQ(ReduceShape(), wantShape);
    // Distinct places keep a rule applying to the end; a zero-length leaf can
    // stop the reduction above the target.
    if (c.target > 0 && c.joints == 0) {
      EXPECT_LT(got, c.target);
    }
    for (int i = 0; i < REC_NB_NODES; ++i) EXPECT_EQ(REC_NODES[i]->Id, i);
    for (int v = 0; v < a.nVertices; ++v) {
      const Slots s = ReduceSlotsOf(a.Vertices[v]);
      EXPECT_EQ(s, ReduceSlotsOf(b.Vertices[v])) << "vertex " << v;
      for (unsigned short id : s) EXPECT_TRUE(id < got || id == 65535 || id == 6666) << id;
    }
    fast.FreeReached();
    literal.FreeReached();
  }
}

TEST(ReduceStrict, TargetMinusOneWithoutSideLeavesRemovesOneBone) {
  // A bent chain without side leaves: one bone goes (the empty end leaf).
  ReduceSkeleton sk({{-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 1, 2, 0}, {2, 1, 3, 0}, {3, 3, 3, 0}, {4, 3, 5, 0}});
  Obj o;
  ReduceBind(o, {{0, 0, 0, kR0}});
  EXPECT_EQ(ReduceTreeStrict(&o, sk.root, -1), 5);
  sk.FreeReached();
}

// Each refused skeleton and object is left as it was.
TEST(ReduceStrict, RefusesBadLinksAndObjects) {
  struct Case {
    const char* name;
    int links;  // 0 none, 1 child names the root, 2 shared child, 3 null child, 4 child count 300
    bool badCorner;
  };
  const Case cases[] = {{"a cycle", 1, false},        {"a child of two bones", 2, false},
                        {"a null child", 3, false},    {"a child count past the slots", 4, false},
                        {"a corner outside", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReduceSkeleton sk(kForkBones);
    CNode** all = sk.all.data();
    if (c.links == 1) all[5]->Add(all[0]);
    if (c.links == 2) all[2]->Add(all[5]);
    if (c.links == 3) all[3]->Childs[all[3]->NbChilds++] = nullptr;
    if (c.links == 4) all[2]->NbChilds = 300;
    Obj o;
    ReduceBind(o, kForkVertices);
    if (c.badCorner) {
      o.Faces = new CFace[1]();
      o.nFaces = 1;
      o.Faces[0].Init(0, 1, 99);
    }
    std::vector<std::vector<CNode*>> links;
    for (CNode* n : sk.all)
      links.emplace_back(n->Childs, n->Childs + (n->NbChilds > 0 && n->NbChilds < 256 ? n->NbChilds : 0));
    EXPECT_EQ(ReduceTreeStrict(&o, sk.root, 2), -1);
    for (size_t i = 0; i < sk.all.size(); ++i) {
      EXPECT_EQ(sk.all[i]->Id, (int)i);
      EXPECT_EQ(std::vector<CNode*>(sk.all[i]->Childs, sk.all[i]->Childs + links[i].size()), links[i]);
    }
    for (int v = 0; v < o.nVertices; ++v) EXPECT_EQ(ReduceSlotsOf(o.Vertices[v]), kForkVertices[v].slots);
    if (c.links == 4) all[2]->NbChilds = 0;
    sk.FreeAll();
  }
  ReduceSkeleton sk(kForkBones);
  EXPECT_EQ(ReduceTreeStrict(nullptr, sk.root, 2), -1);
  sk.FreeReached();
}

TEST(ReduceStrict, RefusesASubtreeOverTheListSize) {
  std::vector<ReduceBone> chain;
  for (int i = 0; i <= REC_NODES_MAX; ++i) chain.push_back({i - 1, 0, (float)i, 0});
  ReduceSkeleton sk(chain);
  Obj o;
  ReduceBind(o, {{0, 5, 0, {5, 0, 0, 0}}});
  EXPECT_EQ(ReduceTreeStrict(&o, sk.root, 255), -1);
  EXPECT_EQ(sk.all[1024]->Id, 1024);
  EXPECT_EQ(sk.all[1023]->NbChilds, 1);
  EXPECT_EQ(BoneIndex(o.Vertices[0], 0), 5);
  sk.FreeReached();
}

}  // namespace reducestrict_test
