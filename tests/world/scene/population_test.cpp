// Voxel population: the run choice, the unit box of a brick and its scale, the
// cover of a cube by cube bricks cell by cell, the resolution, the copies'
// attributes, cells no slot fits, a full table and bad bricks.
#include <gtest/gtest.h>

#include <math.h>

#include <map>
#include <tuple>
#include <vector>

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"
#include "world/scene/population.h"

namespace {

int drawValue = 0;
int FixedDraw() { return drawValue; }

CObject3D* Solid(float sx, float sy, float sz) {
  CObject3D* o = new CObject3D;
  o->Cube(sx, sy, sz);
  return o;
}

TEST(RunChoiceTest, FullRunsAndTheDraw) {
  std::vector<unsigned char> g(27, 1);  // 3 x 3 x 3, all filled
  auto at = [](int x, int y, int z) { return (x * 3 + y) * 3 + z; };
  const struct {
    const char* name;
    int lx, ly, lz, draw, axis;
  } cases[] = {
      {"all three full, draw 50: y", 2, 2, 2, 50, 2}, {"all three full, draw 51: x", 2, 2, 2, 51, 1},
      {"y and z, draw 0: z", 9, 2, 2, 0, 3},           {"y and z, draw 99: y", 9, 2, 2, 99, 2},
      {"x and z, draw 10: z", 2, 9, 2, 10, 3},         {"only z", 9, 9, 3, 70, 3},
      {"none", 4, -1, 4, 0, 0},                        {"length 0 is full", 0, 9, 9, 80, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(g.begin(), g.end(), 1);
    EXPECT_EQ(CPV_VoxelSize(g.data(), 3, 3, 3, 0, 0, 0, c.lx, c.ly, c.lz, c.draw), c.axis);
    int cleared = 0;
    for (unsigned char v : g) cleared += v == 0;
    const int l = c.axis == 1 ? c.lx : c.axis == 2 ? c.ly : c.axis == 3 ? c.lz : 0;
    EXPECT_EQ(cleared, l);
  }
  // A run past the grid's end is never full.
  std::fill(g.begin(), g.end(), 1);
  EXPECT_EQ(CPV_VoxelSize(g.data(), 3, 3, 3, 2, 2, 2, 2, 2, 2, 0), 0);
  EXPECT_EQ(CPV_Voxel(g.data(), 3, 3, 3, 1, 1, 1, 2, 50), 2);
  EXPECT_EQ(g[at(1, 1, 1)] + g[at(1, 2, 1)], 0);
}

TEST(BrickBoundsTest, UnitBoxAndScale) {
  CObject3D* b = Solid(2, 1, 4);
  for (int i = 0; i < b->nVertices; ++i) b->Vertices[i].Stok.x += 7;
  const CVector s = CPV_Bounds(b);
  EXPECT_FLOAT_EQ(s.x, 2);
  EXPECT_FLOAT_EQ(s.z, 4);
  for (int i = 0; i < b->nVertices; ++i) {
    EXPECT_FLOAT_EQ(fabsf(b->Vertices[i].Stok.x), 0.5f);
    EXPECT_FLOAT_EQ(fabsf(b->Vertices[i].Stok.z), 0.5f);
  }
  CPV_Scale(b, 2, 1, 1);
  EXPECT_EQ(b->Maxi.x, 2.0f);
  EXPECT_EQ(b->Maxi.y, 1.0f);
  EXPECT_FLOAT_EQ(fabsf(b->Vertices[0].Stok.x), 1.0f);
  DeleteObject(b);
  CObject3D empty;
  EXPECT_EQ(CPV_Bounds(&empty).x, -20000000.0f);
}

class PopulationTest : public ::testing::Test {
 protected:
  std::vector<CObject3D*> bricks;
  void SetUp() override {
    Clear();
    PopulateRandom = FixedDraw;
    drawValue = 0;
  }
  void TearDown() override {
    PopulateRandom = rand;
    Clear();
    for (CObject3D* b : bricks) DeleteObject(b);
  }
  static void Clear() {
    EmptyScene();
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    for (int i = 0; i < SCENE_OBJECTS; ++i) WorldObjectSelected[i] = 0;
    Scene.Focus = 0;
  }
  CObject3D* Brick(float sx, float sy, float sz) {
    bricks.push_back(Solid(sx, sy, sz));
    return bricks.back();
  }
  // The cells each copy covers: its position less the grid's corner, over the
  // cell size c, its run of cells along its longest side.
  static std::map<std::tuple<int, int, int>, int> Cover(float c, CVector corner) {
    std::map<std::tuple<int, int, int>, int> cells;
    for (int i = 0; i < Scene.nbAdded; ++i) {
      const CObject3D* o = Scene.Added[i];
      CVector lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
      for (int v = 0; v < o->nVertices; ++v) GrowBox(&lo, &hi, o->Vertices[v].Stok);
      const CVector e = (hi - lo) * (1.0f / (1.4f * c));  // run length in cells per axis
      const int n[3] = {(int)lroundf(e.x), (int)lroundf(e.y), (int)lroundf(e.z)};
      const CVector first = (o->Coo - corner) * (1.0f / c);
      const int x0 = (int)lroundf(first.x - n[0] / 2.0f), y0 = (int)lroundf(first.y - n[1] / 2.0f),
                z0 = (int)lroundf(first.z - n[2] / 2.0f);
      for (int x = 0; x < n[0]; ++x)
        for (int y = 0; y < n[1]; ++y)
          for (int z = 0; z < n[2]; ++z) ++cells[std::make_tuple(x0 + x, y0 + y, z0 + z)];
    }
    return cells;
  }
};

// Four equal cube bricks on a cube of 4: 4 x 4 x 4 cells of 1, the 56 of its
// surface each covered once; resolution 2: 512 cells of 0.5, 296 on the surface.
TEST_F(PopulationTest, EqualCubeBricksCoverEveryFilledCellOnce) {
  for (int resolution : {1, 2}) {
    SCOPED_TRACE(resolution);
    Clear();
    CObject3D* room = Solid(4, 4, 4);
    room->Coo.Init(10, 0, 0);
    room->Status = 0;
    Scene.Focus = AddWorld(room);
    CObject3D* b = Brick(1, 1, 1);
    ASSERT_EQ(CreatePopulateVoxel(b, b, b, b, resolution), POPULATE_MADE);
    const float c = 1.0f / resolution;
    const auto cells = Cover(c, CVector{8, -2, -2});
    const int n = 4 * resolution;
    EXPECT_EQ((int)cells.size(), n * n * n - (n - 2) * (n - 2) * (n - 2));
    for (const auto& e : cells) {
      const int x = std::get<0>(e.first), y = std::get<1>(e.first), z = std::get<2>(e.first);
      EXPECT_EQ(e.second, 1);
      EXPECT_TRUE(x == 0 || y == 0 || z == 0 || x == n - 1 || y == n - 1 || z == n - 1) << x << y << z;
    }
    for (int i = 0; i < Scene.nbAdded; ++i) {
      const CObject3D* o = Scene.Added[i];
      EXPECT_STREQ(o->Name, "VOXELATE");
      EXPECT_EQ(o->Status, 2);
      EXPECT_EQ(o->Status2, 2);
      EXPECT_EQ(WorldObjectSelected[i], 1);
      EXPECT_EQ(fmodf(o->Rot.y, 90.0f), 0.0f);
    }
    EXPECT_EQ(TOGGLE_SELECTION, 1);
    EXPECT_EQ(TOGGLE_ADDED, 1);
    EXPECT_EQ(Scene.nbWorld, 1);
  }
}

// Bricks at least twice the smallest on every axis fit no cell alone: such a
// cell is left bare after one turn of the table (the choice never ended).
TEST_F(PopulationTest, CellsNoSlotFitsAreLeftBare) {
  Scene.Focus = AddWorld(Solid(4, 4, 4));
  CObject3D* big = Brick(2, 2, 2);
  CObject3D* small = Brick(1, 1, 1);
  const long long before = PopulateUncoveredCells;
  EXPECT_EQ(CreatePopulateVoxel(big, big, small, big, 1), POPULATE_MADE);
  EXPECT_GT(PopulateUncoveredCells, before);
}

TEST_F(PopulationTest, ScaledBricksStretchToTheirRuns) {
  Scene.Focus = AddWorld(Solid(4, 4, 4));
  CObject3D* b = Brick(3, 1, 2);  // made a unit cube
  ASSERT_EQ(CreatePopulateVoxelScale(b, nullptr, nullptr, nullptr, 1), POPULATE_MADE);
  ASSERT_GT(Scene.nbAdded, 0);
  // S / s = 4 / 3, 4, 2: 4 cells along each axis of 1, 1 and 1.
  for (int i = 0; i < Scene.nbAdded; ++i) {
    const CObject3D* o = Scene.Added[i];
    CVector lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
    for (int v = 0; v < o->nVertices; ++v) GrowBox(&lo, &hi, o->Vertices[v].Stok);
    const CVector e = hi - lo;
    const float longest = std::max(e.x, std::max(e.y, e.z));
    const float m = fmodf(longest / 1.4f + 1e-4f, 1.0f);
    EXPECT_LT(m, 1e-3f) << longest;
  }
}

TEST_F(PopulationTest, RefusalsAndAFullTable) {
  Scene.Focus = AddWorld(Solid(4, 4, 4));
  CObject3D* b = Brick(1, 1, 1);
  CObject3D* flat = Brick(1, 0, 1);
  CObject3D* none = new CObject3D;
  bricks.push_back(none);
  WorldObjectSelected[0] = 1;
  EXPECT_EQ(CreatePopulateVoxel(b, flat, nullptr, nullptr, 1), POPULATE_REFUSED);
  EXPECT_EQ(CreatePopulateVoxelScale(b, nullptr, none, nullptr, 1), POPULATE_REFUSED);
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(WorldObjectSelected[0], 1);  // refused before anything changed
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  Scene.Focus = 3;
  EXPECT_EQ(CreatePopulateVoxel(b, nullptr, nullptr, nullptr, 1), POPULATE_NONE);
  // A table with room for 5: five copies stay, the run stops.
  Scene.Focus = 0;
  for (int i = 0; i < SCENE_OBJECTS - 5; ++i) AddAdded(new CObject3D);
  EXPECT_EQ(CreatePopulateVoxel(b, nullptr, nullptr, nullptr, 1), POPULATE_FULL);
  EXPECT_EQ(Scene.nbAdded, (int)SCENE_OBJECTS);
  EXPECT_STREQ(Scene.Added[SCENE_OBJECTS - 1]->Name, "VOXELATE");
}

}  // namespace
