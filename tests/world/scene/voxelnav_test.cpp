// Voxel navigation meshes: the grid sizes, the voxel box, the sampling of a
// face, the inner walls of touching voxels, flat floors, the grid's turn, the
// face bounds and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_fixture.h"
#include "scene_tables.h"
#include "world/scene/voxelnav.h"

namespace {

TEST(VoxelGridTest, SizesOfTheRule) {
  const struct {
    const char* name;
    CVector e;
    int r, shift;
    bool horizontal;
    int nx, ny, nz;
    float v;
  } cases[] = {
      {"y smallest, horizontal", {10, 2, 10}, 4, 0, true, 20, 4, 20, 0.5f},
      {"equal extents", {3, 3, 3}, 4, 0, false, 4, 4, 4, 0.75f},
      {"equal extents, shift, plain", {3, 3, 3}, 4, 1, false, 6, 6, 6, 0.5f},
      {"equal extents, shift, horizontal", {3, 3, 3}, 4, 1, true, 4, 4, 4, 0.75f},
      {"two equal smallest", {2, 2, 8}, 8, 0, true, 8, 8, 8, 0.25f},
      {"a flat floor", {10, 0, 10}, 4, 0, true, 4, 3, 4, 2.5f},
      {"a flat wall", {10, 5, 0}, 4, 0, true, 8, 4, 3, 1.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VoxelGrid g;
    ASSERT_TRUE(VoxelGridSize(c.e, c.r, c.shift, c.horizontal, &g));
    EXPECT_EQ(g.n[0], c.nx);
    EXPECT_EQ(g.n[1], c.ny);
    EXPECT_EQ(g.n[2], c.nz);
    EXPECT_FLOAT_EQ(g.v, c.v);
  }
  VoxelGrid g;
  EXPECT_FALSE(VoxelGridSize(CVector{10, 0, 0}, 4, 0, true, &g));
  EXPECT_FALSE(VoxelGridSize(CVector{0, 0, 0}, 4, 0, false, &g));
}

TEST(VoxelBoxTest, VerticesAndFacesInTheirOrder) {
  CObject3D* c = Cube(2, 4, 6);
  ASSERT_EQ(c->nVertices, 8);
  ASSERT_EQ(c->nFaces, 12);
  const float p[8][3] = {{-1, 2, 3},  {1, 2, 3},  {1, -2, 3},  {-1, -2, 3},
                         {-1, 2, -3}, {1, 2, -3}, {1, -2, -3}, {-1, -2, -3}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(c->Vertices[i].Stok.x, p[i][0]);
    EXPECT_EQ(c->Vertices[i].Stok.y, p[i][1]);
    EXPECT_EQ(c->Vertices[i].Stok.z, p[i][2]);
  }
  EXPECT_EQ(c->Faces[0].v0, 6);
  EXPECT_EQ(c->Faces[11].v2, 6);
  DeleteObject(c);
}

TEST(VoxelSampleTest, SmallFacesMarkTheirCentroidOnly) {
  VoxelIndex index{{0, 0, 0}, {4, 4, 4}, {5, 5, 5}};  // cells of 1 from 0 to 4
  std::vector<unsigned char> grid(125, 0);
  // A sliver from cell x 0 to cell x 2: below t, only the centroid's cell.
  SampleFace(index, {0.1f, 0.5f, 0.5f}, {2.5f, 0.5f, 0.5f}, {2.5f, 0.501f, 0.5f}, 0.001f, 0.01f, grid.data());
  EXPECT_EQ(std::count(grid.begin(), grid.end(), 1), 1);
  EXPECT_EQ(grid[index.At({1.7f, 0.5f, 0.5f})], 1);
  // Above t every cell the triangle crosses.
  std::fill(grid.begin(), grid.end(), 0);
  SampleFace(index, {0.5f, 0.5f, 0.5f}, {3.5f, 0.5f, 0.5f}, {0.5f, 3.5f, 0.5f}, 4.5f, 0.05f, grid.data());
  for (int ix = 0; ix < 4; ++ix)
    for (int iy = 0; iy + ix < 4; ++iy) EXPECT_EQ(grid[(size_t)0 + 5 * (iy + 5 * ix)], 1) << ix << " " << iy;
  EXPECT_EQ(grid[(size_t)0 + 5 * (3 + 5 * 3)], 0);
}

// Every sample visited one by one, as the rule reads: the cells marked must be
// those the row-by-row search marks, over faces of every slant and size, on
// grids of thin and wide cells, faces crossing the box's edges included.
TEST(VoxelSampleTest, MarksTheCellsOfEverySample) {
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (float)((seed >> 8) & 0xFFFF) / 65535.0f;
  };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const VoxelIndex index{{-1.0f, -0.5f, 0.25f},
                           {2.0f + 3 * next(), 1.0f + 2 * next(), 0.5f + 4 * next()},
                           {2 + (int)(next() * 30), 1 + (int)(next() * 20), 3 + (int)(next() * 40)}};
    CVector p[3];
    for (CVector& v : p)  // a little past the box now and then
      v = {index.lo.x - 0.1f + (index.e.x + 0.2f) * next(), index.lo.y - 0.1f + (index.e.y + 0.2f) * next(),
           index.lo.z - 0.1f + (index.e.z + 0.2f) * next()};
    if (round % 7 == 0) p[2] = p[1] + (p[1] - p[0]) * 0.5f;  // a flat face: three points on a line
    const float t = 0.0005f + 0.01f * next(), area = 0.02f + 0.6f * next();
    const size_t cells = (size_t)index.n[0] * index.n[1] * index.n[2];
    std::vector<unsigned char> want(cells, 0), got(cells, 0);
    const int k = (int)(area / t);
    for (int i = 0; i <= k; ++i)
      for (int j = 0; j <= k; ++j) {
        const float s = (float)i / (float)k, u = (float)j / (float)k;
        want[index.At(p[0] + (p[1] - p[0]) * s + (p[2] - p[1]) * (u * s))] = 1;
      }
    SampleFace(index, p[0], p[1], p[2], area, t, got.data());
    EXPECT_EQ(got, want);
  }
}

// The walls two touching voxels share go: 24 faces less their 2 x 2.
TEST(VoxelWallsTest, TouchingVoxelsLoseTheirSharedSides) {
  CGenerator* g = NewGenerator(16, 24);
  CObject3D* box = Cube(1, 1, 1);
  box->InverseOrientation();
  for (float x : {0.0f, 1.0f}) {
    box->Coo.Init(x, 0, 0);
    box->Calculate();
    g->AddCalc(box);
  }
  DeleteObject(box);
  CObject3D* K = g->pResObjet();
  DeleteGenerator(g);
  CObject3D* W = ConvertLinear(K, SMALLF2, 100, 1);
  DeleteObject(K);
  ASSERT_NE(W, nullptr);
  EXPECT_EQ(TagInnerWalls(W), 4);
  CObject3D* L = W->DuplicateSelected2(0);
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->nFaces, 20);
  DeleteObject(L);
  DeleteObject(W);
}

// The hash finds the pairs the pairwise rule finds: equal sums of the three
// corners, then exactly three equal of the nine corner pairs (which also pairs
// a face of one repeated corner x with a face x, y, z where y + z = 2x).
TEST(VoxelWallsTest, HashMatchesThePairwiseRule) {
  CObject3D o;
  const int faces[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 3}, {3, 4, 5}, {5, 3, 4}, {4, 3, 5}, {0, 0, 1},
                          {0, 1, 0}, {6, 7, 8}, {0, 2, 1}, {7, 8, 9}, {1, 1, 1}, {1, 1, 1}};
  const int n = sizeof faces / sizeof faces[0];
  o.Init(10, n);
  for (int f = 0; f < n; ++f) o.Faces[f].Init(faces[f][0], faces[f][1], faces[f][2]);
  TagInnerWalls(&o);
  for (int a = 0; a < n; ++a) {
    bool paired = false;
    for (int b = 0; b < n; ++b) {
      if (a == b || faces[a][0] + faces[a][1] + faces[a][2] != faces[b][0] + faces[b][1] + faces[b][2]) continue;
      int equal = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) equal += faces[a][i] == faces[b][j];
      paired = paired || equal == 3;
    }
    EXPECT_EQ(o.Faces[a].tag, paired ? 1 : 0) << a;
  }
  o.Free();
}

TEST(VoxelBoundsTest, FaceBoundsInTheirMappingPairs) {
  CObject3D o;
  o.Init(3, 1);
  o.Faces[0].mp0 = CVector2{-1, -2};  // minimum x, minimum z
  o.Faces[0].mp1 = CVector2{1, 2};    // maximum x, maximum z
  o.Faces[0].mp2 = CVector2{5, 6};    // minimum y, maximum y
  const struct {
    CVector p;
    int xz, xy, yz;
  } cases[] = {{{0, 5.5f, 0}, 1, 1, 1}, {{1, 6, 2}, 1, 1, 1}, {{1.01f, 5, 0}, 0, 0, 1}, {{0, 4, -2}, 1, 0, 0},
               {{0, 5, 2.5f}, 0, 1, 0}};
  for (auto c : cases) {
    EXPECT_EQ(BoundFaceXZ(&o, 0, c.p), c.xz);
    EXPECT_EQ(BoundFaceXY(&o, 0, c.p), c.xy);
    EXPECT_EQ(BoundFaceYZ(&o, 0, c.p), c.yz);
  }
  CVector p = {0, 5.5f, 0};
  EXPECT_EQ(BoundFaceXZ(&o, 1, p), 0);
  o.Free();
}

class VoxelNavTest : public WorldSceneTest {
 protected:
  // Every face normal along a world axis.
  static bool AxisAligned(const CObject3D* o) {
    for (int f = 0; f < o->nFaces; ++f) {
      const CVector& n = o->Faces[f].Norm;
      const float m = std::max(fabsf(n.x), std::max(fabsf(n.y), fabsf(n.z)));
      if (m < 0.999f) return false;
    }
    return true;
  }
};

// A flat 10 x 10 floor at 4: a 4 x 3 x 4 grid, the floor's 16 voxels in its
// middle layer, so the shell is one voxel (2.5) thick about y = 0 and 4
// voxels of 10 / 3 wide (a flat axis divided by zero before).
TEST_F(VoxelNavTest, FlatFloorIsASlabInTheMiddleLayer) {
  CObject3D* floor = new CObject3D;
  floor->Plane(5);
  Scene.Focus = AddWorld(floor);
  ASSERT_EQ(CreateHorizontalVoxelNavMesh(4, 0), VOXELNAV_MADE);
  ASSERT_EQ(Scene.nbWorld, 2);
  const CObject3D* slab = Scene.World[1];
  CVector lo, hi;
  Extent(slab, lo, hi);
  EXPECT_NEAR(lo.y, -1.25f, 1e-4f);
  EXPECT_NEAR(hi.y, 1.25f, 1e-4f);
  EXPECT_NEAR(hi.x - lo.x, 4 * 10 / 3.0f, 1e-3f);
  EXPECT_NEAR(hi.z - lo.z, 4 * 10 / 3.0f, 1e-3f);
  EXPECT_TRUE(AxisAligned(slab));
  EXPECT_EQ(slab->Modified, 1);
}

// The plain grid follows a single object's axes; in multiple selection, and
// always in the horizontal variant, it stays on the scene's.
TEST_F(VoxelNavTest, TheGridTurnsOnlyForOnePlainObject) {
  const struct {
    const char* name;
    bool horizontal, selection, aligned;
  } cases[] = {
      {"plain, one object", false, false, false},
      {"plain, multiple selection", false, true, true},
      {"horizontal", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    CObject3D* block = new CObject3D;
    block->Cube(4, 1, 2);
    block->Rot.Init(0, 30, 0);
    Scene.Focus = AddWorld(block);
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[0] = 1;
    const VoxelNavResult r = c.horizontal ? CreateHorizontalVoxelNavMesh(4, 0) : CreateVoxelNavMesh(4, 0);
    ASSERT_EQ(r, VOXELNAV_MADE);
    ASSERT_EQ(Scene.nbWorld, 2);
    EXPECT_EQ(AxisAligned(Scene.World[1]), c.aligned);
  }
}

TEST_F(VoxelNavTest, Refusals) {
  // Nothing current, an empty selection, a mesh flat on two axes.
  EXPECT_EQ(CreateVoxelNavMesh(4, 0), VOXELNAV_NOTHING);
  TOGGLE_SELECTION = 1;
  AddWorld(new CObject3D);
  EXPECT_EQ(CreateVoxelNavMesh(4, 0), VOXELNAV_NOTHING);
  TOGGLE_SELECTION = 0;
  CObject3D* line = new CObject3D;
  line->Init(3, 1);
  line->Vertices[1].Stok.Init(1, 0, 0);
  line->Vertices[2].Stok.Init(2, 0, 0);
  line->Faces[0].Init(0, 1, 2);
  line->SetFaces();
  Scene.Focus = AddWorld(line);
  EXPECT_EQ(CreateHorizontalVoxelNavMesh(4, 0), VOXELNAV_NOTHING);
  EXPECT_EQ(Scene.nbWorld, 2);
  // A full table: refused before any work, nothing appended.
  CObject3D* box = new CObject3D;
  box->Cube(1, 1, 1);
  Scene.Focus = AddWorld(box);
  const int n = Scene.nbWorld;
  Scene.nbWorld = SCENE_OBJECTS;
  EXPECT_EQ(CreateVoxelNavMesh(4, 0), VOXELNAV_FULL);
  Scene.nbWorld = n;
  EXPECT_EQ(Scene.World[n], nullptr);
  TOGGLE_ADDED = 1;
  Scene.Focus = AddAdded(new CObject3D);
  Scene.Added[0]->Cube(1, 1, 1);
  const int m = Scene.nbAdded;
  Scene.nbAdded = SCENE_OBJECTS;
  EXPECT_EQ(CreateVoxelNavMesh(4, 0), VOXELNAV_FULL);
  Scene.nbAdded = m;
  // Into the added table when added objects are edited.
  EXPECT_EQ(CreateVoxelNavMesh(4, 0), VOXELNAV_MADE);
  EXPECT_EQ(Scene.nbAdded, 2);
}

}  // namespace
