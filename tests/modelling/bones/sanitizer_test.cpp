// Bone index repair: nearest bones and their ties, neighbours in the height
// order, repairs over several passes, untouched objects, null inputs, and a
// large tree over many vertices within a small memory budget.
#include "modelling/bones/sanitizer.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "limited_child.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/bonetree.h"

namespace sanitizer_test {

struct SanitizerBone {
  int id;
  CVector pivot;
};

// A tree of the given bones, the first the root and the others its children.
struct SanitizerTree {
  CTree tree;
  explicit SanitizerTree(const std::vector<SanitizerBone>& bones) {
    for (size_t i = 0; i < bones.size(); ++i) {
      CNode* n = new CNode(nullptr, bones[i].id);
      n->Pivot = bones[i].pivot;
      if (i == 0) {
        tree.Root = n;
      } else {
        n->Prev = tree.Root;
        tree.Root->Add(n);
      }
    }
  }
  ~SanitizerTree() { tree.Free(); }
};

struct SanitizerVertex {
  CVector at;
  unsigned short bones[4];
};

void SanitizerFill(CObject3D& o, const std::vector<SanitizerVertex>& vs) {
  o.Init(static_cast<int>(vs.size()), 0);
  for (size_t i = 0; i < vs.size(); ++i) {
    o.Vertices[i].Stok = vs[i].at;
    SetBoneIndices(o.Vertices[i], vs[i].bones);
  }
}

// "a b c d | a b c d | ..." per vertex.
std::string SanitizerBones(const CObject3D& o) {
  std::string s;
  for (int i = 0; i < o.nVertices; ++i) {
    unsigned short b[4];
    GetBoneIndices(o.Vertices[i], b);
    if (i) s += " | ";
    for (int k = 0; k < 4; ++k) s += (k ? " " : "") + std::to_string(b[k]);
  }
  return s;
}

const unsigned short kSanitizerNone = 65535;

TEST(Sanitizer, RepairRows) {
  const float nan = NAN;
  const struct {
    const char* name;
    std::vector<SanitizerBone> bones;
    std::vector<SanitizerVertex> vertices;
    const char* expected;
  } cases[] = {
      {"a valid first bone is kept and copied into the invalid others",
       {{0, {0, 0, 0}}, {1, {10, 0, 0}}},
       {{{0, 0, 0}, {1, 7, 0, kSanitizerNone}}},
       "1 1 0 1"},
      {"an invalid first bone takes the nearest bone",
       {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {2, {0, 50, 0}}},
       {{{9, 1, 0}, {kSanitizerNone, kSanitizerNone, 2, 3}}},
       "1 1 2 1"},
      {"two bones at the same squared distance: the lower number wins",
       {{0, {100, 0, 0}}, {2, {0, 1, 0}}, {1, {0, -1, 0}}},
       {{{0, 0, 0}, {3, 3, 3, 3}}},
       "1 1 1 1"},
      {"a neighbour at exactly the bone's squared distance does not replace it",
       {{0, {0, 0, 0}}, {1, {10, 0, 0}}},
       {{{0, 0, 0}, {1, 1, 1, 1}}, {{3, 0, 0}, {kSanitizerNone, kSanitizerNone, kSanitizerNone, kSanitizerNone}}},
       "1 1 1 1 | 0 0 0 0"},
      {"a neighbour closer than the nearest bone gives its first bone",
       {{0, {0, 0, 0}}, {1, {10, 0, 0}}},
       {{{1, 0, 0}, {1, 0, 0, 0}}, {{3, 0, 0}, {kSanitizerNone, kSanitizerNone, kSanitizerNone, kSanitizerNone}}},
       "1 0 0 0 | 1 1 1 1"},
      {"the closest of the closer neighbours wins",
       {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {2, {20, 0, 0}}},
       {{{5, 0, 0}, {1, 1, 1, 1}}, {{6, 0, 0}, {9, 9, 9, 9}}, {{6.5f, 0, 0}, {2, 2, 2, 2}}},
       "1 1 1 1 | 2 2 2 2 | 2 2 2 2"},
      {"far from every bone: inherits a neighbour's bone over later passes",
       {{0, {-20000, 0, 0}}, {1, {0, 0, 0}}},
       {{{8000, 0, 0}, {kSanitizerNone, kSanitizerNone, kSanitizerNone, kSanitizerNone}},
        {{5000, 0, 0}, {kSanitizerNone, kSanitizerNone, kSanitizerNone, kSanitizerNone}},
        {{3000, 0, 0}, {kSanitizerNone, kSanitizerNone, kSanitizerNone, kSanitizerNone}}},
       "1 1 1 1 | 1 1 1 1 | 1 1 1 1"},
      {"a vertex that nothing reaches keeps all its indices",
       {{0, {0, 0, 0}}},
       {{{100000, 0, 0}, {9, 9, 0, 9}}, {{1, 0, 0}, {kSanitizerNone, 5, kSanitizerNone, 0}}},
       "9 9 0 9 | 0 0 0 0"},
      {"an id without a bone is no candidate",
       {{0, {100, 0, 0}}, {2, {5, 0, 0}}},
       {{{0, 0, 0}, {3, 3, 3, 3}}},
       "2 2 2 2"},
      {"a vertex at no position keeps its indices",
       {{0, {0, 0, 0}}},
       {{{nan, 0, 0}, {4, 4, 4, 4}}},
       "4 4 4 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SanitizerTree t(c.bones);
    Obj o;
    SanitizerFill(o, c.vertices);
    Sanitizer(&o, &t.tree);
    EXPECT_EQ(SanitizerBones(o), c.expected);
  }
}

// 300 vertices from top to bottom in a strip of faces, bones 0 to 2.
void SanitizerStrip(CObject3D& o) {
  const int n = 300;
  o.Init(n, n - 2);
  for (int i = 0; i < n; ++i) {
    o.Vertices[i].Stok.Init(static_cast<float>(i % 2), 300.0f - i, 0.0f);
    const unsigned short b = static_cast<unsigned short>(i % 3);
    const unsigned short bones[4] = {b, static_cast<unsigned short>((i + 1) % 3), 0, 2};
    SetBoneIndices(o.Vertices[i], bones);
  }
  for (int i = 0; i < n - 2; ++i) o.Faces[i].Init(i, i + 1, i + 2);
  o.SetFaces();
}

TEST(Sanitizer, ValidObjectOnlyReordered) {
  SanitizerTree t(std::vector<SanitizerBone>{{0, {0, 0, 0}}, {1, {0, 100, 0}}, {2, {0, 200, 0}}});
  Obj o, expected;
  SanitizerStrip(o);
  SanitizerStrip(expected);
  expected.ReorderY();
  ASSERT_NE(expected.Vertices[0].Stok.y, 300.0f) << "the strip must be reordered";
  Sanitizer(&o, &t.tree);
  ASSERT_EQ(o.nVertices, expected.nVertices);
  ASSERT_EQ(o.nFaces, expected.nFaces);
  EXPECT_EQ(memcmp(o.Vertices, expected.Vertices, sizeof(CVertex) * o.nVertices), 0);
  for (int i = 0; i < o.nFaces; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(o.Faces[i].v0, expected.Faces[i].v0);
    EXPECT_EQ(o.Faces[i].v1, expected.Faces[i].v1);
    EXPECT_EQ(o.Faces[i].v2, expected.Faces[i].v2);
  }
}

// 300 vertices 40 apart in height, one to a slice of the height order, bound
// to bone 0 except: vertex 97 to bone 1, vertex 101 (2,500 aside) to bone 2,
// vertices 98 and 99 unbound and 4,000 away, vertex 100 unbound. Every bone
// lies far away. Vertex 100 may only look at vertices 98 to 101.
void SanitizerWindowed(CObject3D& o) {
  const int n = 300;
  o.Init(n, n - 2);
  for (int i = 0; i < n; ++i) {
    CVertex& v = o.Vertices[i];
    v.Stok.Init(0.0f, 40.0f * i, 0.0f);
    unsigned short b = i == 97 ? 1 : i == 101 ? 2 : i >= 98 && i <= 100 ? kSanitizerNone : 0;
    if (i == 98) v.Stok.z = 4000.0f;
    if (i == 99) v.Stok.z = -4000.0f;
    if (i == 101) v.Stok.x = 2500.0f;
    const unsigned short bones[4] = {b, b, b, b};
    SetBoneIndices(v, bones);
  }
  for (int i = 0; i < n - 2; ++i) o.Faces[i].Init(i, i + 1, i + 2);
  o.SetFaces();
}

TEST(Sanitizer, NeighboursWithinTheWindow) {
  SanitizerTree t(std::vector<SanitizerBone>{{0, {0, -100000, 0}}, {1, {0, 0, 100000}}, {2, {100000, 0, 0}}});
  Obj probe, o;
  SanitizerWindowed(probe);
  ASSERT_EQ(probe.ReorderY(), 1) << "one vertex a slice";
  SanitizerWindowed(o);
  Sanitizer(&o, &t.tree);
  const struct {
    float y;
    int bone;
  } cases[] = {{97 * 40.0f, 1}, {98 * 40.0f, kSanitizerNone}, {99 * 40.0f, kSanitizerNone}, {100 * 40.0f, 2}, {101 * 40.0f, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    int at = -1;
    for (int i = 0; i < o.nVertices; ++i)
      if (o.Vertices[i].Stok.y == c.y) at = i;
    ASSERT_GE(at, 0);
    EXPECT_EQ(BoneIndex(o.Vertices[at], 0), c.bone);
  }
}

TEST(Sanitizer, NothingToWorkOn) {
  SanitizerTree bones(std::vector<SanitizerBone>{{0, {0, 0, 0}}});
  SanitizerTree empty(std::vector<SanitizerBone>{});
  const std::vector<SanitizerVertex> vs = {{{1, 0, 0}, {kSanitizerNone, 3, kSanitizerNone, 0}}};
  const struct {
    const char* name;
    bool object, tree;
    CTree* which;
  } cases[] = {
      {"no object", false, true, &bones.tree},
      {"no tree", true, false, nullptr},
      {"a tree without bones", true, true, &empty.tree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    SanitizerFill(o, vs);
    Sanitizer(c.object ? &o : nullptr, c.tree ? c.which : nullptr);
    EXPECT_EQ(SanitizerBones(o), "65535 3 65535 0");
  }
  Obj none;
  Sanitizer(&none, &bones.tree);
  EXPECT_EQ(none.nVertices, 0);
}

// A tree of 4,096 ids over 20,000 unbound vertices: a table of every bone's
// distance to every vertex would take 328 MB in one block.
TEST(Sanitizer, LargeTreeWithinMemory) {
  ChildLimits limits;
  limits.memoryBytes = 768ull << 20;
  limits.largestAllocationBytes = 64ull << 20;
  const ChildOutcome out = RunLimited(
      [] {
        SanitizerTree t(std::vector<SanitizerBone>{{0, {0, 0, 0}}, {TREE_MAX_IDS - 1, {1, 0, 0}}});
        Obj o;
        const int n = 20000;
        o.Init(n, 0);
        const unsigned short none[4] = {kSanitizerNone, kSanitizerNone, kSanitizerNone, kSanitizerNone};
        for (int i = 0; i < n; ++i) {
          o.Vertices[i].Stok.Init(0, 0.01f * i, 0);
          SetBoneIndices(o.Vertices[i], none);
        }
        Sanitizer(&o, &t.tree);
        for (int i = 0; i < n; ++i)
          if (BoneIndex(o.Vertices[i], 0) != 0 || BoneIndex(o.Vertices[i], 3) != 0) return false;
        return true;
      },
      limits);
  EXPECT_TRUE(out.Good()) << out.Describe();
}

}  // namespace sanitizer_test
