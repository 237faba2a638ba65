// Voxel affectation: grid sizes, painting, group resolution by own cells, by
// the window and by default, agreement with the rescanning form.
#include "modelling/bones/voxelaffect.h"

#include <gtest/gtest.h>

#include <math.h>

#include <set>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/skinnodes.h"
#include "modelling/hooks.h"
#include "test_rng.h"
#include "voxel_literal.h"

namespace voxelaffect_test {

// Sets nRNT_Nodes for one test.
struct VoxelNodeCount {
  int saved = nRNT_Nodes;
  explicit VoxelNodeCount(int n) { nRNT_Nodes = n; }
  ~VoxelNodeCount() { nRNT_Nodes = saved; }
};

// Face tags as the callers prepare them: 1 without a 6666 corner, else 0.
void VoxelTagBound(CObject3D& o) {
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    o.Faces[i].tag = BoneIndex(o.Vertices[f.v0], 0) != 6666 && BoneIndex(o.Vertices[f.v1], 0) != 6666 &&
                     BoneIndex(o.Vertices[f.v2], 0) != 6666;
  }
}

// Triangles given by corners, each with its own vertices, inside the box
// [0, 96]^3 (two free vertices at its corners): 32 cells an axis, threshold 1,
// cell of a coordinate floor(c * 31 / 96).
struct VoxelTris {
  std::vector<CVector> p{{0, 0, 0}, {96, 96, 96}};
  std::vector<Tri> t;
  std::vector<int> bone{0, 0};
  void Add(CVector a, CVector b, CVector c, int id) {
    const int n = (int)p.size();
    p.push_back(a), p.push_back(b), p.push_back(c);
    bone.insert(bone.end(), 3, id);
    t.push_back({n, n + 1, n + 2});
  }
  void Make(CObject3D& o) {
    Build(o, p, t);
    for (int i = 0; i < o.nVertices; ++i) SetBoneIndex(o.Vertices[i], 0, (unsigned short)bone[i]);
    VoxelTagBound(o);
  }
};

int VoxelCell96(const CVector& q) {
  auto c = [](float v) { return (int)(v * 31.0f / 96.0f); };
  return (c(q.x) * 32 + c(q.y)) * 32 + c(q.z);
}

}  // namespace voxelaffect_test

using namespace voxelaffect_test;

TEST(VoxelGrid, CellsFromTheShortestExtent) {
  const struct {
    V3 lo, hi;
    int n[3];
    float base;
  } cases[] = {
      {{0, 0, 0}, {1, 1, 1}, {32, 32, 32}, 1},
      {{0, 0, 0}, {1, 2, 4}, {32, 64, 128}, 1},
      {{0, 0, 0}, {4, 1, 2}, {128, 32, 64}, 1},
      {{0, 0, 0}, {4, 2, 1}, {128, 64, 32}, 1},
      {{-1, -1, -1}, {1, 1, 3}, {32, 32, 32}, 2},  // no strictly smallest extent
      {{0, 0, 0}, {2, 0, 4}, {32, 1, 64}, 2},      // flat: one cell across
      {{0, 0, 0}, {3, 0, 0}, {32, 1, 1}, 3},
      {{5, 5, 5}, {5, 5, 5}, {1, 1, 1}, 0},
  };
  for (const auto& c : cases) {
    HeapObj o;
    Build(*o.o, {{c.lo.x, c.lo.y, c.lo.z}, {c.hi.x, c.hi.y, c.hi.z}, {c.lo.x, c.lo.y, c.lo.z}}, {{0, 1, 2}});
    const VoxelGridSize g = VoxelGridOf(o.o);
    EXPECT_EQ(g.n[0], c.n[0]) << c.hi.x;
    EXPECT_EQ(g.n[1], c.n[1]) << c.hi.y;
    EXPECT_EQ(g.n[2], c.n[2]) << c.hi.z;
    EXPECT_EQ(g.base, c.base);
    EXPECT_EQ(g.threshold, (c.base / 96) * (c.base / 96));
  }
}

TEST(VoxelGrid, AFaceAtTheThresholdPaintsItsCentreALargerOneALattice) {
  // Areas 1 (= T) and 2.5 T: long thin faces along x.
  const struct {
    float length;
    int k;  // lattice divisions, 0 for the centre only
  } cases[] = {{16, 0}, {40, 2}, {48, 3}};
  for (const auto& c : cases) {
    VoxelTris m;
    const CVector a{10, 10, 10}, b{10 + c.length, 10, 10}, cc{10, 10.125f, 10};
    m.Add(a, b, cc, 4);
    HeapObj o;
    m.Make(*o.o);
    const std::vector<int> grid = VoxelBoundGrid(o.o);
    ASSERT_EQ(grid.size(), 32u * 32 * 32);
    std::set<int> want;
    if (c.k == 0) {
      want.insert(VoxelCell96((a + b + cc) * (1.0f / 3.0f)));
    } else {
      for (int i = 0; i <= c.k; ++i)
        for (int j = 0; j <= c.k; ++j) {
          const float si = (float)i / c.k, sj = (float)j / c.k;
          want.insert(VoxelCell96(a + ((b - a) + (cc - b) * sj) * si));
        }
    }
    std::set<int> got;
    for (size_t i = 0; i < grid.size(); ++i)
      if (grid[i]) {
        got.insert((int)i);
        EXPECT_EQ(grid[i], 5);
      }
    EXPECT_EQ(got, want) << c.length;
  }
}

TEST(VoxelGrid, LargeFacesPaintTheCellsOfEverySample) {
  // Seeded faces of up to about a thousand thresholds, some slanted across all
  // three axes, some along one: the grid equals a visit of every sample.
  Rng rng{74};
  auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * (float)rng.Below(1 << 20) / (float)(1 << 20); };
  VoxelTris m;
  for (int f = 0; f < 40; ++f) {
    const CVector a{uniform(12, 60), uniform(12, 60), uniform(12, 60)};
    const float s = uniform(0.5f, 8.0f);
    const CVector b = f % 3 ? a + CVector{s * 3, s, -s} : a + CVector{s * 6, 0, 0};
    const CVector c = f % 3 ? a + CVector{-s, s * 2, s * 2} : a + CVector{0, 0, s * 5};
    m.Add(a, b, c, f % 7);
  }
  HeapObj o;
  m.Make(*o.o);
  const std::vector<int> grid = VoxelBoundGrid(o.o);
  ASSERT_EQ(grid.size(), 32u * 32 * 32);
  EXPECT_EQ(grid, voxel_literal::BoundGridLiteral(o.o));
}

TEST(VoxelAffect, AnUnboundPatchTakesTheBoneOfItsLowestPaintedFace) {
  VoxelNodeCount nodes(8);
  // A flat grid of 8 x 8 quads; vertices left of x = 4 on bone left, right of
  // it on bone right, x = 4 unbound. The group's margin reaches quad 1 first.
  const struct {
    int left, right;
  } cases[] = {{1, 2}, {2, 1}, {5, 3}};
  for (const auto& c : cases) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    for (int z = 0; z <= 8; ++z)
      for (int x = 0; x <= 8; ++x) p.push_back({(float)x, 0, (float)z});
    for (int z = 0; z < 8; ++z)
      for (int x = 0; x < 8; ++x) {
        const int a = z * 9 + x, b = a + 1, cc = a + 9, d = cc + 1;
        t.push_back({a, cc, b});
        t.push_back({b, cc, d});
      }
    HeapObj o;
    Build(*o.o, p, t);
    o->SetF012();
    for (int i = 0; i < o->nVertices; ++i) {
      const int x = i % 9;
      SetBoneIndex(o->Vertices[i], 0, (unsigned short)(x < 4 ? c.left : x > 4 ? c.right : 6666));
      SetBoneWeight(o->Vertices[i], 0, 0.25f);
    }
    VoxelTagBound(*o.o);
    o->Faces[3].tag2 = 1;
    AffectCloseVoxel(o.o);
    for (int i = 0; i < o->nVertices; ++i) {
      const int x = i % 9;
      // The unbound faces' corners (x 3 to 5) and the ring beyond take the
      // left bone; how far the margin reaches past x = 6 follows the flood.
      if (x <= 6) {
        EXPECT_EQ(BoneIndex(o->Vertices[i], 0), c.left) << "vertex " << i;
      } else if (x == 8) {
        EXPECT_EQ(BoneIndex(o->Vertices[i], 0), c.right) << "vertex " << i;
      }
      EXPECT_EQ(BoneWeight(o->Vertices[i], 0), 0.25f);
      EXPECT_EQ(o->Vertices[i].tag, 0);
    }
    for (int i = 0; i < o->nFaces; ++i) {
      EXPECT_EQ(o->Faces[i].tag2, 0);
      EXPECT_TRUE(o->Faces[i].tag == 1 || o->Faces[i].tag == 2) << i;
    }
  }
}

TEST(VoxelAffect, ASeparatePieceFromTheWindowOrTheRoot) {
  VoxelNodeCount nodes(300);
  // A bound triangle at x = 30 (cell 9) and an unbound one at x, apart.
  const struct {
    float x;
    int bound, want;
  } cases[] = {
      {40, 3, 3},           // cell 12: three cells away
      {44, 200, 0},         // cell 14: five cells in x, out of reach
      {43, 200, 200},       // cell 13: four
      {60, 3, 0},           // cell 19: nothing within reach
      {40, 65535, 65535},   // a bone outside the nodes travels, the vote skips it
  };
  for (const auto& c : cases) {
    VoxelTris m;
    m.Add({30, 30, 30}, {30.5f, 30, 30}, {30, 30.5f, 30}, c.bound);
    m.Add({c.x, 30, 30}, {c.x + 0.5f, 30, 30}, {c.x, 30.5f, 30}, 6666);
    HeapObj o;
    m.Make(*o.o);
    o->SetF012();
    AffectCloseVoxel(o.o);
    const int want = c.want;
    for (int v = 5; v < 8; ++v) EXPECT_EQ(BoneIndex(o->Vertices[v], 0), want) << c.x;
    for (int v = 2; v < 5; ++v) EXPECT_EQ(BoneIndex(o->Vertices[v], 0), c.bound) << c.x;
  }
}

TEST(VoxelAffect, NothingUnboundOrABadCornerChangesNoBinding) {
  VoxelNodeCount nodes(8);
  VoxelTris m;
  m.Add({10, 10, 10}, {12, 10, 10}, {10, 12, 10}, 2);
  m.Add({50, 10, 10}, {52, 10, 10}, {50, 12, 10}, 1);
  HeapObj o;
  m.Make(*o.o);
  o->SetF012();
  o->Faces[0].tag2 = 3;
  o->Vertices[2].tag = 9;
  AffectCloseVoxel(o.o);
  for (int v = 2; v < 8; ++v) EXPECT_EQ(BoneIndex(o->Vertices[v], 0), v < 5 ? 2 : 1);
  EXPECT_EQ(o->Faces[0].tag2, 0);
  EXPECT_EQ(o->Vertices[2].tag, 0);
  EXPECT_EQ(o->Faces[0].tag, 1);

  HeapObj bad;
  m.bone[5] = m.bone[6] = m.bone[7] = 6666;
  m.Make(*bad.o);
  bad->Faces[1].v2 = 40;
  bad->Faces[0].tag2 = 3;
  AffectCloseVoxel(bad.o);
  EXPECT_EQ(BoneIndex(bad->Vertices[5], 0), 6666);
  EXPECT_EQ(bad->Faces[0].tag2, 3);
  EXPECT_TRUE(VoxelBoundGrid(bad.o).empty());

  // A sheet 100 wide and 1e-4 thick would need 3.2e7 x 32 x 3.2e7 cells: refused.
  HeapObj thin;
  Build(*thin.o, {{0, 0, 0}, {100, 0, 0}, {0, 1e-4f, 100}}, {{0, 1, 2}});
  SetBoneIndex(thin->Vertices[0], 0, 6666);
  thin->Faces[0].tag = 0;
  AffectCloseVoxel(thin.o);
  EXPECT_EQ(BoneIndex(thin->Vertices[0], 0), 6666);
  EXPECT_EQ(thin->Faces[0].tag, 0);
}

namespace voxelaffect_test {

// Seeded patches of grid, each with bound and unbound quads and bones from a
// few ids, some patches entirely unbound, spread in a box.
void VoxelSeededPieces(CObject3D& o, unsigned seed, int pieces, int side, int firstBone) {
  Rng rng{seed};
  std::vector<CVector> p;
  std::vector<Tri> t;
  std::vector<int> bone;
  for (int k = 0; k < pieces; ++k) {
    const int first = (int)p.size();
    GridMesh(side, p, t, 0.3f);
    const CVector at{(float)rng.Below(400) / 10, (float)rng.Below(100) / 10, (float)rng.Below(400) / 10};
    const bool loose = rng.Below(4) == 0;
    const int id = firstBone + (int)rng.Below(6);
    for (size_t i = first; i < p.size(); ++i) {
      p[i] = p[i] + at;
      p[i].y += 0.05f * (float)rng.Below(10);
      bone.push_back(loose || rng.Below(3) == 0 ? 6666 : id + (int)rng.Below(2));
    }
  }
  Build(o, p, t);
  o.SetF012();
  for (int i = 0; i < o.nVertices; ++i) SetBoneIndex(o.Vertices[i], 0, (unsigned short)bone[i]);
  VoxelTagBound(o);
}

}  // namespace voxelaffect_test

TEST(VoxelAffect, SameBindingAndTagsAsTheRescanningForm) {
  // Bones from 0, and from 200 under 210 nodes (every id below the count votes).
  const struct {
    unsigned seed;
    int pieces, side, firstBone, nodes;
  } cases[] = {{1, 12, 4, 0, 7}, {2, 40, 3, 0, 7}, {3, 6, 10, 0, 7}, {4, 80, 2, 0, 7}, {5, 40, 3, 200, 210}};
  for (const auto& c : cases) {
    VoxelNodeCount nodes(c.nodes);
    HeapObj fast, slow;
    VoxelSeededPieces(*fast.o, c.seed, c.pieces, c.side, c.firstBone);
    VoxelSeededPieces(*slow.o, c.seed, c.pieces, c.side, c.firstBone);
    start_percent = 0.6f, length_percent = 0.2f;
    AffectCloseVoxel(fast.o);
    EXPECT_EQ(ModellingProgressValue, 1.0f);
    voxel_literal::AffectCloseVoxelLiteral(slow.o);
    int unbound = 0;
    for (int v = 0; v < fast->nVertices; ++v) {
      ASSERT_EQ(BoneIndex(fast->Vertices[v], 0), BoneIndex(slow->Vertices[v], 0)) << c.seed << " vertex " << v;
      unbound += BoneIndex(fast->Vertices[v], 0) == 6666;
    }
    for (int f = 0; f < fast->nFaces; ++f) ASSERT_EQ(fast->Faces[f].tag, slow->Faces[f].tag) << c.seed << " " << f;
    EXPECT_EQ(unbound, 0);
    int root = 0;
    for (int v = 0; v < fast->nVertices; ++v) root += BoneIndex(fast->Vertices[v], 0) == 0;
    if (c.firstBone) {
      EXPECT_GT(root, 0);  // loose pieces out of every painted cell's reach
    }
  }
}

TEST(VoxelAffect, ALongUnboundStripIsOneGroup) {
  VoxelNodeCount nodes(8);
  const int n = 100000;
  std::vector<CVector> p;
  std::vector<Tri> t;
  // Wound on a helix so that the grid stays small.
  for (int i = 0; i <= n; ++i) {
    const float a = (float)i * 0.01f, h = (float)i * 0.0001f;
    p.push_back({10 * cosf(a), h, 10 * sinf(a)});
    p.push_back({10.3f * cosf(a), h + 0.3f, 10.3f * sinf(a)});
  }
  for (int i = 0; i < n; ++i) t.push_back({2 * i, 2 * i + 1, 2 * i + 2}), t.push_back({2 * i + 2, 2 * i + 1, 2 * i + 3});
  HeapObj o;
  Build(*o.o, p, t);
  o->SetF012();
  for (int v = 0; v < o->nVertices; ++v) SetBoneIndex(o->Vertices[v], 0, v < 4 ? 5 : 6666);
  VoxelTagBound(*o.o);
  AffectCloseVoxel(o.o);
  int five = 0;
  for (int v = 0; v < o->nVertices; ++v) five += BoneIndex(o->Vertices[v], 0) == 5;
  EXPECT_EQ(five, o->nVertices);
  EXPECT_EQ(o->Faces[o->nFaces - 1].tag, 2);
}

TEST(VoxelFlood, TheStampCoversTwoVertexRingsAndNeedsTheLists) {
  HeapObj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(6, p, t);
  Build(*o.o, p, t);
  o->SetF012();
  const int centre = 3 * 7 + 3;  // vertex (3, 3)
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = i % 3;
  closiecorres.Release();
  FillIt(o.o, centre, 9);
  TagClosieToClosie(o.o, 0, 9);
  for (int i = 0; i < o->nFaces; ++i) EXPECT_EQ(o->Faces[i].tag, i % 3);
  // Faces of the vertex, then faces touching any of their corners.
  auto uses = [&](const CFace& f, int v) { return f.v0 == v || f.v1 == v || f.v2 == v; };
  std::set<int> ring;
  for (int i = 0; i < o->nFaces; ++i)
    if (uses(o->Faces[i], centre)) ring.insert(o->Faces[i].v0), ring.insert(o->Faces[i].v1), ring.insert(o->Faces[i].v2);
  closiecorres.Build(o.o);
  FillIt(o.o, centre, 9);
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const bool near = ring.count(f.v0) || ring.count(f.v1) || ring.count(f.v2);
    EXPECT_EQ(f.tag, near ? 9 : i % 3) << i;
  }
  closiecorres.Release();
}
