// The Delaunay re-meshing of scans: the grid sizes, the surface grown over an
// icosphere, the modes' finishing steps and the welded copy when nothing grows.
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/hostwindows.h"  // POK_INFO_Text
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/scene/remodelize.h"
#include "modelling/scene/remodelshared.h"
#include "modelling/transfer/grid3d.h"  // RAYON_MINIMAL_COLLIDE_REMODEL
#include "scene/qel.h"
#include "scene_tables.h"

namespace delaunayremesh_test {

TEST(DelaunayGrid, TheSmallestExtentDecidesAndTheOthersScale) {
  const struct {
    const char* name;
    CVector size;
    float avg;
    int resolution;
    int n[3];
  } cases[] = {
      {"y smallest, by the faces", {4, 1, 2}, 0.25f, 20, {20, 5, 10}},    // int(1 / 0.25 + 1) = 5
      {"y smallest, by the resolution", {4, 1, 2}, 0.01f, 20, {80, 20, 40}},
      {"x smallest", {1, 3, 2.5f}, 0.1f, 8, {8, 24, 20}},
      {"tie of x and y goes to z", {1, 1, 3}, 0.1f, 6, {2, 2, 6}},       // n = 6 on z, 6 / 3 on x and y
      {"cube", {2, 2, 2}, 0.5f, 50, {5, 5, 5}},
      {"no cell below one", {0.01f, 5, 5}, 1.0f, 10, {1, 500, 500}},
      {"the slab tables bound x", {100, 1, 1}, 0.0001f, 5000, {4000, 40, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int n[3];
    DelaunayGridSize(c.size, c.avg, c.resolution, n);
    EXPECT_EQ(n[0], c.n[0]);
    EXPECT_EQ(n[1], c.n[1]);
    EXPECT_EQ(n[2], c.n[2]);
  }
}

// An icosphere of radius 1: the icosahedron cut four times (5,120 faces),
// wound outwards by the house rule.
void Icosphere(CObject3D& o, int cuts) {
  const float t = (1.0f + sqrtf(5.0f)) / 2;
  std::vector<CVector> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<Tri> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                        {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (CVector& v : p) v.Normalise();
  for (int k = 0; k < cuts; ++k) {
    std::map<std::pair<int, int>, int> mid;
    auto at = [&](int a, int b) {
      const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      CVector m = (p[(size_t)a] + p[(size_t)b]) * 0.5f;
      m.Normalise();
      p.push_back(m);
      return mid[key] = (int)p.size() - 1;
    };
    std::vector<Tri> next;
    for (const Tri& q : f) {
      const int ab = at(q.a, q.b), bc = at(q.b, q.c), ca = at(q.c, q.a);
      next.insert(next.end(), {{q.a, ab, ca}, {q.b, bc, ab}, {q.c, ca, bc}, {ab, bc, ca}});
    }
    f.swap(next);
  }
  Build(o, p, f);
  if (Volume(o) < 0) {
    for (int i = 0; i < o.nFaces; ++i) ReverseCorners(o.Faces[i]);
    o.SetFaces();
    for (int i = 0; i < o.nFaces; ++i) o.Faces[i].Norm = WindingNormal(o, o.Faces[i]);
  }
  o.CalculateNormals(-1);
}

// No edge in more than two faces and none used twice in one direction.
void ExpectManifoldAndConsistent(const CObject3D& o) {
  std::map<std::pair<int, int>, int> directed, undirected;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int e = 0; e < 3; ++e) {
      const int a = c[e], b = c[(e + 1) % 3];
      ++directed[{a, b}];
      ++undirected[{std::min(a, b), std::max(a, b)}];
    }
  }
  int twice = 0, over = 0;
  for (const auto& d : directed) twice += d.second > 1;
  for (const auto& u : undirected) over += u.second > 2;
  EXPECT_EQ(twice, 0);
  EXPECT_EQ(over, 0);
}

class DelaunayRemesh : public SlotSceneTest {
 protected:
  void SetUp() override {
    SlotSceneTest::SetUp();
    kept = RAYON_MINIMAL_COLLIDE_REMODEL;
  }
  void TearDown() override {
    RAYON_MINIMAL_COLLIDE_REMODEL = kept;
    SlotSceneTest::TearDown();
  }
  float kept = 0;
};

TEST_F(DelaunayRemesh, IcosphereGrowsAConsistentSurfaceOnTheSphere) {
  Obj ball;
  Icosphere(ball, 4);
  ASSERT_EQ(ball.nFaces, 5120);
  snprintf(ball.Name, OBJECT_NAME_SIZE, "ball");
  ball.Coo = CVector{1, 2, 3};
  ball.Status = 2;
  for (int i = 0; i < ball.nFaces; ++i) ball.Faces[i].nT = 3;
  CObject3D* r = ReModelizeObjectTriangulate(&ball, 20, 0, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_GT(r->nFaces, 1000);
  // Half a cell: the box is the sphere's widened by 0.1 on every side, 20 cells across.
  const float half = 0.5f * 2.2f / 20;
  for (int i = 0; i < r->nVertices; ++i) ASSERT_NEAR(r->Vertices[i].Stok.Norme(), 1.0f, half) << i;
  ExpectManifoldAndConsistent(*r);
  EXPECT_STREQ(r->Name, "ball");
  EXPECT_EQ(r->Coo.y, 2.0f);
  EXPECT_EQ(r->Status, 2);
  for (int i = 0; i < r->nFaces; ++i) ASSERT_EQ(r->Faces[i].nT, 3);
  // The faces turn as the source's do.
  EXPECT_GT(Volume(*r), 0);
  DeleteObject(r);
}

TEST_F(DelaunayRemesh, TheCellVerticesAreWhatTheSurfaceIsGrownOver) {
  Obj ball;
  Icosphere(ball, 3);
  std::vector<CVector> means;
  ASSERT_TRUE(DelaunayCellVertices(&ball, 12, means));
  CObject3D* r = ReModelizeObjectTriangulate(&ball, 12, 0, 0);
  ASSERT_NE(r, nullptr);
  ASSERT_GT(r->nFaces, 0);
  EXPECT_LE(r->nVertices, (int)means.size());
  std::set<std::tuple<float, float, float>> cells;
  for (const CVector& p : means) cells.insert({p.x, p.y, p.z});
  EXPECT_EQ(cells.size(), means.size());
  for (int i = 0; i < r->nVertices; ++i) {
    const CVector& p = r->Vertices[i].Stok;
    ASSERT_TRUE(cells.count({p.x, p.y, p.z})) << i;
  }
  DeleteObject(r);
  Obj empty;
  empty.Init(3, 0);
  EXPECT_FALSE(DelaunayCellVertices(&empty, 12, means));
  EXPECT_TRUE(means.empty());
}

TEST_F(DelaunayRemesh, ModesFinishWithAMappingOrABakedSlot) {
  for (int s = 0; s < 2; ++s) PatternTexture(s, 8, 8, 255);
  for (const int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    POK_INFO_Text[0] = 0;
    Obj ball;
    Icosphere(ball, 3);
    for (int i = 0; i < ball.nVertices; ++i) {
      CVertex& v = ball.Vertices[i];
      v.Map.Init(0.5f + 0.5f * v.Stok.x, 0.5f + 0.5f * v.Stok.y);
    }
    ball.SetMappingFacesFromVertices();
    for (int i = 0; i < ball.nFaces; ++i) ball.Faces[i].nT = 1;
    CObject3D* r = ReModelizeObjectTriangulate(&ball, 10, mode, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->nFaces, 50);
    EXPECT_STREQ(POK_INFO_Text, "");
    // Modes 2 and 3 bake into the first free slot.
    EXPECT_EQ(r->Faces[0].nT, mode >= 2 ? 2 : 1);
    if (mode <= 1) {
      // The mean mapping (0) or the projected one (1): near 0.5 + 0.5 x of the place.
      int near = 0;
      for (int i = 0; i < r->nVertices; ++i) {
        const CVertex& v = r->Vertices[i];
        near += fabsf(v.Map.x - (0.5f + 0.5f * v.Stok.x)) < 0.08f;
      }
      EXPECT_GT(near, r->nVertices * 9 / 10);
    }
    DeleteObject(r);
    FreeTextureSlots();
    for (int s = 0; s < 2; ++s) PatternTexture(s, 8, 8, 255);
  }
}

TEST_F(DelaunayRemesh, NothingGrownGivesTheWeldedCopy) {
  Obj tri;
  Build(tri, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}, {{0, 2, 1}});
  snprintf(tri.Name, OBJECT_NAME_SIZE, "one");
  CObject3D* r = ReModelizeObjectTriangulate(&tri, 1, 0, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r, &tri);
  EXPECT_EQ(r->nVertices, 3);  // the unused doubled corner is gone
  EXPECT_EQ(r->nFaces, 1);
  EXPECT_STREQ(r->Name, "one");
  DeleteObject(r);
  Obj empty;
  EXPECT_EQ(ReModelizeObjectTriangulate(&empty, 20, 0, 0), nullptr);
  EXPECT_EQ(ReModelizeObjectTriangulate(&tri, 20, 4, 0), nullptr);
}

TEST_F(DelaunayRemesh, DoubledLayersLoseTheOneTheirNormalsFace) {
  // Two 200 x 200 sheets 10 apart: the grid puts them in cells 2 and 3 of six
  // along y (the sums of weighted normals are large at this scale).
  for (const bool down : {true, false}) {
    SCOPED_TRACE(down ? "normals down" : "normals up");
    Obj sheets;
    std::vector<CVector> p;
    std::vector<Tri> t;
    for (const float y : {0.0f, 10.0f}) {
      const size_t first = p.size(), faces = t.size();
      GridMesh(20, p, t, 10.0f);
      for (size_t i = first; i < p.size(); ++i) p[i] = p[i] + CVector{-100, y, -100};
      if (!down)
        for (size_t i = faces; i < t.size(); ++i) std::swap(t[i].b, t[i].c);
    }
    Build(sheets, p, t);
    ASSERT_LT(sheets.Faces[0].Norm.y * (down ? 1 : -1), -0.99f);
    CObject3D* r = ReModelizeObjectTriangulate(&sheets, 20, 0, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->nFaces, 100);
    for (int i = 0; i < r->nVertices; ++i) ASSERT_NEAR(r->Vertices[i].Stok.y, down ? 0.0f : 10.0f, 1e-3f) << i;
    DeleteObject(r);
  }
}

TEST(DelaunayHoles, AThreeEdgeHoleIsClosed) {
  // A tetrahedron without one face: its three border edges close it.
  Obj open;
  Build(open, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}});
  CloseSmallHoles(&open);
  ASSERT_EQ(open.nFaces, 4);
  ExpectManifoldAndConsistent(open);
  const CFace& f = open.Faces[3];
  EXPECT_EQ(std::vector<int>({f.v0, f.v1, f.v2}).size(), 3u);
  int used[4] = {0, 0, 0, 0};
  for (int c : {f.v0, f.v1, f.v2}) ++used[c];
  EXPECT_EQ(used[0] + used[2] + used[3], 3);  // the missing face 0, 2, 3
}

TEST(DelaunayQueries, SharedCornersOfTheBuilderFaces) {
  CGenerator* g = NewGenerator(16, 8);
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(SommetCommunDisjoint(g, 0, 1, 2));
  EXPECT_FALSE(SommetCommun(g, 0, 1, 2));
  const int faces[3][3] = {{0, 1, 2}, {2, 3, 4}, {4, 5, 6}};
  for (const auto& f : faces) g->Faces[g->nFaces++].Init(f[0], f[1], f[2]);
  const struct {
    int a, b, c, skip;
    bool common;
  } common[] = {{7, 8, 9, -1, false}, {7, 8, 0, -1, true}, {0, 1, 7, 0, false}, {2, 8, 9, 0, true}};
  for (const auto& c : common) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
    EXPECT_EQ(c.skip < 0 ? SommetCommun(g, c.a, c.b, c.c) : SommetCommun(g, c.a, c.b, c.c, c.skip), c.common);
  }
  const struct {
    int a, b, c;
    bool disjoint;
  } disjoint[] = {
      {0, 3, 5, true},   // faces 0, 1, 2
      {4, 2, 0, true},   // 2, then 1, then 0
      {1, 0, 7, false},  // 0, none, none
      {0, 7, 5, true},   // 0, none, 2
      {6, 5, 4, true},   // 2, none (face 2 taken), 1
      {2, 1, 3, true},   // 1, 0, none
      {2, 3, 7, false},
  };
  for (const auto& d : disjoint) {
    SCOPED_TRACE(std::to_string(d.a) + " " + std::to_string(d.b) + " " + std::to_string(d.c));
    EXPECT_EQ(SommetCommunDisjoint(g, d.a, d.b, d.c), d.disjoint);
  }
  DeleteGenerator(g);
}

}  // namespace delaunayremesh_test
