// Face groups and index regrouping: pieces by edges and by shared corners, the
// majority vote of a piece's or a selection's main bone, the subtree test of
// Shared, and the work-list flood against the literal faces-squared flood.
#include "modelling/bones/facegroups.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "reduce_literal.h"
#include "test_rng.h"

namespace facegroups_test {

using Slots = std::array<unsigned short, 4>;

Slots GroupsSlotsOf(const CVertex& v) {
  Slots s;
  GetBoneIndices(v, s.data());
  return s;
}

// Twelve outward triangles of the cube whose corner (x, y, z bits) is c[x + 2y + 4z].
void GroupsCubeFaces(const int c[8], std::vector<Tri>& t) {
  const int quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& q : quads) {
    t.push_back({c[q[0]], c[q[1]], c[q[2]]});
    t.push_back({c[q[0]], c[q[2]], c[q[3]]});
  }
}

// Unit cubes at the origin and at (1, 1, 1) sharing the vertex (1, 1, 1):
// vertices 0 to 7 are the first cube's (7 the shared one), 8 to 14 the
// second's; faces 0 to 11 the first cube, 12 to 23 the second.
void GroupsTwoCubes(CObject3D& o) {
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back({(float)(i & 1), (float)((i >> 1) & 1), (float)((i >> 2) & 1)});
  for (int i = 1; i < 8; ++i) p.push_back({1.0f + (i & 1), 1.0f + ((i >> 1) & 1), 1.0f + ((i >> 2) & 1)});
  const int a[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  const int b[8] = {7, 8, 9, 10, 11, 12, 13, 14};
  std::vector<Tri> t;
  GroupsCubeFaces(a, t);
  GroupsCubeFaces(b, t);
  Build(o, p, t);
}

TEST(FaceGroups, CubesTouchingAtACorner) {
  struct Case {
    int mode, groups;
    unsigned short shared;  // the shared vertex's bone after
  };
  // The first cube is bound to 3, the second to 5 but for the shared vertex
  // (3): by edges the second piece writes last; one piece gives 3 42 votes
  // (36 + the shared corner's 6) against 5's 30.
  const Case cases[] = {{0, 2, 5}, {1, 2, 5}, {2, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    Obj o;
    GroupsTwoCubes(o);
    for (int v = 0; v < o.nVertices; ++v) {
      const Slots s{(unsigned short)(v < 8 ? 3 : 5), 7, 8, 9};
      SetBoneIndices(o.Vertices[v], s.data());
      o.Vertices[v].Diffuse.Init(0.2f, 0.3f, 0.4f, 0.1f);
    }
    EXPECT_EQ(RecalculateIndexAndWeightsGroups(&o, c.mode), c.groups);
    for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, c.groups == 1 || f < 12 ? 1 : 2) << "face " << f;
    for (int v = 0; v < o.nVertices; ++v) {
      const unsigned short want = v == 7 ? c.shared : (c.groups == 1 || v < 8 ? 3 : 5);
      EXPECT_EQ(GroupsSlotsOf(o.Vertices[v]), (Slots{want, 0, 0, 0})) << "vertex " << v;
      EXPECT_EQ(o.Vertices[v].Diffuse.r, 1.0f);
      EXPECT_EQ(o.Vertices[v].Diffuse.g + o.Vertices[v].Diffuse.b + o.Vertices[v].Diffuse.a, 0.0f);
    }
    EXPECT_EQ(o.Modified, 1);
  }
  Obj o;
  GroupsTwoCubes(o);
  EXPECT_EQ(TagGroupCloseToCloseObjectTagFull(&o), 2);
}

// A quad of faces (0, 1, 2) and (0, 2, 3): vertices 0 and 2 vote twice.
TEST(FaceGroups, MajorityOfAPiece) {
  struct Case {
    const char* name;
    Slots bones;
    unsigned short winner;
  };
  const Case cases[] = {
      {"3, 3, 5, 5: equal counts, the lower bone", {3, 3, 5, 5}, 3},
      {"5, 5, 3, 3: equal counts, the lower bone", {5, 5, 3, 3}, 3},
      {"5, 3, 5, 3: four votes to two", {5, 3, 5, 3}, 5},
      {"65535 and 6666 are not counted", {65535, 6666, 7, 65535}, 7},
      {"1024 and above are not counted", {1500, 2, 1500, 9}, 2},
      {"nothing counted: bone 0", {65535, 65535, 6666, 1024}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    Build(o, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 2}, {0, 2, 3}});
    for (int v = 0; v < 4; ++v) SetBoneIndex(o.Vertices[v], 0, c.bones[v]);
    EXPECT_EQ(RecalculateIndexAndWeightsGroups(&o, 0), 1);
    for (int v = 0; v < 4; ++v) EXPECT_EQ(BoneIndex(o.Vertices[v], 0), c.winner);
  }
}

TEST(FaceGroups, PiecesAlreadyBoundKeepTheirBone) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}}, {{0, 2, 1}, {3, 5, 4}});
  const unsigned short bones[6] = {4, 4, 4, 9, 9, 9};
  for (int v = 0; v < 6; ++v) {
    const Slots s{bones[v], 1, 2, 3};
    SetBoneIndices(o.Vertices[v], s.data());
  }
  for (int mode = 0; mode < 3; ++mode) {
    EXPECT_EQ(RecalculateIndexAndWeightsGroups(&o, mode), 2);
    for (int v = 0; v < 6; ++v) EXPECT_EQ(GroupsSlotsOf(o.Vertices[v]), (Slots{bones[v], 0, 0, 0}));
  }
}

TEST(FaceGroups, MoreBindsTheSelectionToItsMainBone) {
  struct Case {
    const char* name;
    int fromFaces;
    std::vector<int> faces, vertices;  // selected (seltag 1)
    std::vector<unsigned short> after;
  };
  const std::vector<unsigned short> before = {1, 1, 2, 2, 2, 7};
  const Case cases[] = {
      {"nothing selected, faces", 1, {}, {}, before},
      {"nothing selected, vertices", 0, {}, {}, before},
      {"face 1: 2, 2, 7", 1, {1}, {}, {1, 1, 2, 2, 2, 2}},
      {"vertices 0, 1, 5: 1, 1, 7", 0, {}, {0, 1, 5}, {1, 1, 2, 2, 2, 1}},
      {"both faces: 2 by three to two", 1, {0, 1}, {}, {2, 2, 2, 2, 2, 2}},
      {"face marks ignored when vertices are asked", 0, {0, 1}, {3}, {1, 1, 2, 2, 2, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}}, {{0, 2, 1}, {3, 5, 4}});
    for (int v = 0; v < 6; ++v) {
      const Slots s{before[v], 4, 5, 6};
      SetBoneIndices(o.Vertices[v], s.data());
      o.Vertices[v].Diffuse.Init(0.5f, 0.5f, 0, 0);
    }
    for (int f : c.faces) o.Faces[f].tag2 = 1;
    for (int v : c.vertices) o.Vertices[v].tag2 = 1;
    RecalculateIndexAndWeightsMore(&o, c.fromFaces);
    for (int v = 0; v < 6; ++v) {
      EXPECT_EQ(GroupsSlotsOf(o.Vertices[v]), (Slots{c.after[v], 0, 0, 0})) << "vertex " << v;
      EXPECT_EQ(o.Vertices[v].Diffuse.r, 1.0f);
      EXPECT_EQ(o.Vertices[v].Diffuse.g, 0.0f);
    }
    EXPECT_EQ(o.Modified, 1);
  }
}

TEST(FaceGroups, SharedTestsBothMainSlotsAgainstTheSubtree) {
  // root 0 -> 1 -> 2, root -> 3; root -> 300; 3 -> 255.
  CNode root(nullptr, 0), a(nullptr, 1), b(nullptr, 2), c(nullptr, 3), big(nullptr, 300), last(nullptr, 255);
  root.Add(&a), a.Add(&b), root.Add(&c), root.Add(&big), c.Add(&last);
  struct Case {
    const char* name;
    CNode* bone;
    short group;
    unsigned short s0, s1;
    bool tagged;
  };
  const Case cases[] = {
      {"both in the subtree", &a, 4, 1, 2, true},
      {"a foreign bone in slot 1", &a, 4, 1, 3, false},
      {"a foreign bone in slot 0", &a, 4, 0, 2, false},
      {"another group", &a, 5, 1, 2, false},
      {"65535 is taken as 255, not below 1", &a, 4, 2, 65535, false},
      {"65535 is taken as 255, below 3", &c, 4, 3, 65535, true},
      {"an id of 256 and more is not marked", &big, 4, 300, 300, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Obj o;
    o.Init(2, 0);
    o.Vertices[0].Group = k.group;
    SetBoneIndex(o.Vertices[0], 0, k.s0);
    SetBoneIndex(o.Vertices[0], 1, k.s1);
    o.Vertices[1].Group = 4;
    o.Vertices[1].tag = 1;  // set before: stays
    SetBoneIndex(o.Vertices[1], 0, 999);
    EXPECT_EQ(Shared(&o, k.bone, 4), k.tagged);
    EXPECT_EQ(o.Vertices[0].tag, k.tagged ? 1 : 0);
    EXPECT_EQ(o.Vertices[1].tag, 1);
  }
  int marks[256] = {0};
  recursTreeObject(nullptr, &root, marks);
  int marked = 0;
  for (int m : marks) marked += m;
  EXPECT_EQ(marked, 5);  // 0, 1, 2, 3, 255; not 300
  EXPECT_EQ(marks[255], 1);
}

// Seeded triangle soups over a small vertex pool: the same tags as the
// literal flood, by edges and by corners.
TEST(FaceGroups, FullFloodMatchesComparingEveryFace) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng{seed};
    const int nv = 30 + 10 * (int)seed, nf = 40;
    std::vector<CVector> p;
    for (int i = 0; i < nv; ++i) p.push_back({(float)rng.Below(10), (float)rng.Below(10), (float)rng.Below(10)});
    std::vector<Tri> t;
    for (int i = 0; i < nf; ++i) {
      const int a = (int)rng.Below(nv);
      t.push_back({a, (a + 1 + (int)rng.Below(3)) % nv, (a + 5 + (int)rng.Below(4)) % nv});
    }
    Obj o, q;
    Build(o, p, t);
    Build(q, p, t);
    o.SetF012();
    q.SetF012();
    EXPECT_EQ(TagGroupCloseToCloseObjectTagFull(&o), reduce_literal::FullGroups(&q));
    for (int f = 0; f < nf; ++f) EXPECT_EQ(o.Faces[f].tag, q.Faces[f].tag) << "face " << f;
    // One flood from a middle face into a partly tagged mesh.
    for (int f = 0; f < nf; ++f) o.Faces[f].tag = q.Faces[f].tag = f % 3 == 0 ? 9 : 0;
    TagCloseToCloseFacesFull(&o, 1, 0, 4);
    reduce_literal::FullFlood(&q, 1, 4);
    for (int f = 0; f < nf; ++f) EXPECT_EQ(o.Faces[f].tag, q.Faces[f].tag) << "face " << f;
  }
}

TEST(FaceGroups, FloodsAreNotBoundByTheMachineStack) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(220, p, t);
  Obj o;
  Build(o, p, t);
  for (int mode : {0, 2}) {
    EXPECT_EQ(RecalculateIndexAndWeightsGroups(&o, mode), 1);
    std::set<int> tags;
    for (int f = 0; f < o.nFaces; ++f) tags.insert(o.Faces[f].tag);
    EXPECT_EQ(tags, std::set<int>{1});
  }
}

TEST(FaceGroups, RefusesCornersOutsideTheVertices) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  o.Faces[0].v2 = 3;
  o.Faces[0].tag = 7;
  o.Modified = 0;
  o.Vertices[0].tag2 = 1;
  SetBoneIndex(o.Vertices[0], 1, 8);
  EXPECT_EQ(RecalculateIndexAndWeightsGroups(&o, 2), -1);
  EXPECT_EQ(RecalculateIndexAndWeightsMore(&o, 0), -1);
  EXPECT_EQ(TagGroupCloseToCloseObjectTagFull(&o), 0);
  TagCloseToCloseFacesFull(&o, 0, 0, 3);
  CNode root(nullptr, 0);
  EXPECT_FALSE(Shared(&o, &root, 0));
  EXPECT_EQ(o.Faces[0].tag, 7);
  EXPECT_EQ(o.Vertices[0].tag, 0);
  EXPECT_EQ(BoneIndex(o.Vertices[0], 1), 8);
  EXPECT_EQ(o.Modified, 0);
  o.Faces[0].v2 = 2;
  TagCloseToCloseFacesFull(&o, 0, 0, 3);  // the start face is tagged: nothing
  EXPECT_EQ(o.Faces[0].tag, 7);
  o.Faces[0].tag = 0;
  TagCloseToCloseFacesFull(&o, 0, 0, 0);  // group 0: nothing
  EXPECT_EQ(o.Faces[0].tag, 0);
}

}  // namespace facegroups_test
