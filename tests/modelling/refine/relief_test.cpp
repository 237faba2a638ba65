// The relief over a mesh: grid snapping, the tile heights, the row crossings,
// the border, the limits and a re-triangulation that keeps the base's area.
#include "modelling/refine/relief.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace relief_test {

// The settings of a test, restored afterwards.
class Relief : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_[0] = pmesh_var_scale, saved_[1] = pmesh_var_grid;
    saved_[2] = pmesh_var_decal, saved_[3] = pmesh_var_keepmapping;
    // One grid line per mapping unit over a unit pattern, no offset, the
    // base's own mapping.
    pmesh_var_grid = 100;
    pmesh_var_decal = 0;
    pmesh_var_keepmapping = 1;
  }
  void TearDown() override {
    pmesh_var_scale = saved_[0], pmesh_var_grid = saved_[1];
    pmesh_var_decal = saved_[2], pmesh_var_keepmapping = saved_[3];
  }
  int saved_[4];
};

// The unit square of x, z at height y = x * tilt: tilt 0 is flat; half keeps
// only the triangle on the side x > z.
void Pattern(CObject3D& o, float tilt, bool half = false) {
  std::vector<Tri> tris = {{0, 2, 1}};
  if (!half) tris.push_back({0, 3, 2});
  Build(o, {{0, 0, 0}, {1, tilt, 0}, {1, tilt, 1}, {0, 0, 1}}, tris);
}

// A flat grid of nx x nz unit quads in the x, z plane, two triangles each,
// mapped by (x * ku, z * kv); extra adds that many loose triangles.
void Grid(CObject3D& o, int nx, int nz, float ku, float kv, int extra = 0) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) p.push_back({(float)i, 0, (float)j});
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
      t.push_back({a, c, b});
      t.push_back({b, c, d});
    }
  for (int e = 0; e < extra; ++e) t.push_back({0, nx + 1, 1});
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(o.Vertices[i].Stok.x * ku, o.Vertices[i].Stok.z * kv);
}

// Area of the faces projected on n, by their winding.
double Area(const CObject3D& o, const CVector& n) {
  double a = 0;
  for (int i = 0; i < o.nFaces; ++i) a += 0.5 * Winding(o, o.Faces[i]).dot(n);
  return a;
}

TEST(ReliefGrid, BlobSnapsHalfAStepTowardZero) {
  const struct {
    float x;
    int want;
  } cases[] = {{2.3f, 1}, {2.7f, 2}, {-2.3f, -1}, {-2.7f, -2}, {0, 0}, {0.4f, 0}, {5.3f, 4}, {5.7f, 5}};
  for (const auto& c : cases) EXPECT_EQ(blob(c.x), c.want) << c.x;
}

TEST(ReliefTileHeight, BandAndMissesGiveTheOffsetAlone) {
  Obj whole, half;
  Pattern(whole, 1);
  Pattern(half, 1, true);
  const struct {
    CObject3D* pattern;
    float u, v, want;
    const char* what;
  } cases[] = {
      {&whole, 0.5f, 0.5f, 1.1f, "inside: depth 0.5 of height 1, times 2, plus 0.1"},
      {&whole, 0.25f, 0.5f, 1.6f, "deeper where the tilted face is lower"},
      {&whole, 1.5f, 0.5f, 1.1f, "one tile further gives the same"},
      {&whole, -0.5f, 0.5f, 1.1f, "negative coordinates wrap"},
      {&whole, 0.01f, 0.5f, 0.1f, "u in the border band"},
      {&whole, 0.5f, 0.98f, 0.1f, "v in the border band"},
      {&whole, 1.01f, 0.5f, 0.1f, "band of the next tile"},
      {&whole, 0, 0, 0.1f, "tile corner"},
      {&half, 0.2f, 0.8f, 0.1f, "no face under the point"},
      {&half, 0.8f, 0.2f, 0.5f, "the face that is there"},
  };
  for (const auto& c : cases) {
    ReliefTile t;
    pm_box(c.pattern, &t);
    t.scale = 2;
    t.offset = 0.1f;
    EXPECT_NEAR(pm_decal(t, c.u, c.v), c.want, 1e-6) << c.what;
  }
}

TEST_F(Relief, RowsAreThoseTheSnappingVisits) {
  // Both half-edges from v 2.3 up to the top corner cross the rows that the
  // snapping visits and the segment holds; a row within half a step of the
  // top end is never visited.
  const struct {
    float top;
    std::vector<float> rows;
  } cases[] = {{5.3f, {3, 4}}, {5.7f, {3, 4, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.top);
    Obj base, pattern;
    Build(base, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
    base.Vertices[0].Map.Init(0, 2.3f);
    base.Vertices[1].Map.Init(0, 2.3f);
    base.Vertices[2].Map.Init(0, c.top);
    Pattern(pattern, 0);
    CObject3D* r = ProceduralMesh(&base, &pattern);
    ASSERT_TRUE(r);
    const int n = (int)c.rows.size();
    ASSERT_GE(r->nVertices, 3 + 2 * n);
    // The crossings follow the base vertices, half-edge by half-edge: the two
    // rising ones first, the flat one crosses nothing.
    for (int e = 0; e < 2; ++e)
      for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(r->Vertices[3 + e * n + i].Map.v, c.rows[i]) << e << " " << i;
    DeleteObject(r);
  }
}

TEST_F(Relief, LimitsOnFacesAndGrid) {
  Obj pattern;
  Pattern(pattern, 1);
  {
    Obj base;
    Grid(base, 50, 20, 0.5f, 0.5f, 1);
    ASSERT_EQ(base.nFaces, 2001);
    EXPECT_EQ(ProceduralMesh(&base, &pattern), nullptr);
  }
  {
    Obj base;
    Grid(base, 50, 20, 0.7f, 0.7f);
    ASSERT_EQ(base.nFaces, 2000);
    CObject3D* r = ProceduralMesh(&base, &pattern);
    ASSERT_TRUE(r);
    EXPECT_GT(r->nFaces, 2000);
    DeleteObject(r);
  }
  {
    // Grid 0 would make the frequency infinite: refused, the base untouched.
    Obj base;
    Grid(base, 2, 2, 1, 1);
    pmesh_var_grid = 0;
    pmesh_var_keepmapping = 0;
    const CVector2 m = base.Vertices[4].Map;
    EXPECT_EQ(ProceduralMesh(&base, &pattern), nullptr);
    EXPECT_EQ(base.Vertices[4].Map.u, m.u);
    EXPECT_EQ(base.Vertices[4].Map.v, m.v);
  }
}

TEST_F(Relief, KeepMappingDecidesWhoseCoordinatesMakeTheGrid) {
  // Mapped five units across: kept, the grid has five lines each way; remapped
  // into one unit, far fewer.
  int vertices[2];
  for (int keep : {1, 0}) {
    SCOPED_TRACE(keep);
    Obj base, pattern;
    Grid(base, 1, 1, 5, 5);
    Pattern(pattern, 1);
    pmesh_var_keepmapping = keep;
    CObject3D* r = ProceduralMesh(&base, &pattern);
    ASSERT_TRUE(r);
    float most = 0;
    for (int i = 0; i < base.nVertices; ++i) most = fmaxf(most, fmaxf(base.Vertices[i].Map.u, base.Vertices[i].Map.v));
    EXPECT_EQ(most > 1.5f, keep == 1);
    vertices[keep] = r->nVertices;
    DeleteObject(r);
  }
  EXPECT_GT(vertices[1], 2 * vertices[0]);
}

TEST_F(Relief, BadInputGivesNull) {
  Obj pattern, base;
  Pattern(pattern, 1);
  Grid(base, 2, 2, 1, 1);
  EXPECT_EQ(ProceduralMesh(nullptr, &pattern), nullptr);
  EXPECT_EQ(ProceduralMesh(&base, nullptr), nullptr);
  base.Faces[3].v2 = base.nVertices;
  EXPECT_EQ(ProceduralMesh(&base, &pattern), nullptr);
  {
    // A span of more than 1000 grid steps.
    Obj tall;
    Grid(tall, 1, 1, 1, 1);
    tall.Vertices[3].Map.Init(1, 1500);
    EXPECT_EQ(ProceduralMesh(&tall, &pattern), nullptr);
  }
}

TEST_F(Relief, FaceOfOneVMakesNothing) {
  Obj base, pattern;
  Build(base, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  base.Vertices[0].Map.Init(0, 0.5f);
  base.Vertices[1].Map.Init(3, 0.5f);
  base.Vertices[2].Map.Init(1, 0.5f);
  Pattern(pattern, 1);
  CObject3D* r = ProceduralMesh(&base, &pattern);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nFaces, 0);
  DeleteObject(r);
}

TEST_F(Relief, BorderCrossingsStayOnTheBaseAndTheRestIsPushed) {
  // Two triangles over [0, 2] x [0, 2]; a flat pattern with offset 1 pushes
  // every displaced vertex along the face normal, a crossing by one unit (a
  // vertex of a split row is pushed from its displaced end and so further).
  Obj base, pattern;
  Grid(base, 1, 1, 1, 1);
  for (int i = 0; i < base.nVertices; ++i) base.Vertices[i].Stok *= 2;
  for (int i = 0; i < base.nVertices; ++i) base.Vertices[i].Map.Init(base.Vertices[i].Stok.x, base.Vertices[i].Stok.z);
  Pattern(pattern, 0);
  pmesh_var_decal = 500;
  CObject3D* r = ProceduralMesh(&base, &pattern);
  ASSERT_TRUE(r);
  auto onOutline = [](const CVector& p) { return p.x == 0 || p.x == 2 || p.z == 0 || p.z == 2; };
  int borderCrossings = 0, innerCrossings = 0;
  for (int i = 0; i < r->nVertices; ++i) {
    const CVector p = r->Vertices[i].Stok;
    const bool corner = (p.x == 0 || p.x == 2) && (p.z == 0 || p.z == 2);
    if (p.y == 0) {
      EXPECT_TRUE(onOutline(p)) << i << ": an inner vertex left on the base";
      if (!corner) ++borderCrossings;
    } else {
      EXPECT_GE(fabsf(p.y), 1 - 1e-6f) << i;
      if (fabsf(p.x + p.z - 2) < 1e-5f && !corner) {
        EXPECT_FLOAT_EQ(fabsf(p.y), 1) << i;
        ++innerCrossings;
      }
    }
  }
  EXPECT_GT(borderCrossings, 0);
  EXPECT_GT(innerCrossings, 0);
  DeleteObject(r);
}

TEST_F(Relief, ResultCoversTheBaseOnceTurnedItsWayAndPlacedLikeIt) {
  // A flat base has no relief (its box has no volume) and no offset here:
  // the result is a finer triangulation of the base, so it keeps its area
  // with every face wound the base's way. Past 512 rows a part and 150,000
  // vertices, nothing may be dropped.
  const struct {
    int nx, nz;
    float ku, kv, size;
    int moreVerticesThan;
  } cases[] = {{1, 1, 3.7f, 3.7f, 1, 0},
               {4, 3, 2.35f, 1.6f, 1, 0},
               {1, 1, 1.5f, 999.0f, 10, 2000},
               {50, 20, 10.0f, 10.0f, 1, 150000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kv);
    Obj base, pattern;
    Grid(base, c.nx, c.nz, c.ku, c.kv);
    for (int i = 0; i < base.nVertices; ++i) base.Vertices[i].Stok *= c.size;
    Pattern(pattern, 1);
    base.Coo.Init(1, 2, 3);
    base.Rot.Init(10, 20, 30);
    CObject3D* r = ProceduralMesh(&base, &pattern);
    ASSERT_TRUE(r);
    const CVector up{0, -1, 0};
    const float n = base.Faces[0].Norm.dot(up) > 0 ? 1.0f : -1.0f;
    const double area = c.nx * c.nz * c.size * c.size;
    EXPECT_NEAR(Area(*r, up * n), area, 1e-4 * area);
    for (int i = 0; i < r->nFaces; ++i) {
      ASSERT_GE(Winding(*r, r->Faces[i]).dot(up * n), 0) << "face " << i;
      // Slivers too thin for a normal keep a zero one.
      if (r->Faces[i].Norm.Norme2() > 0) {
        EXPECT_GT(r->Faces[i].Norm.dot(up * n), 0.99f) << "face " << i;
      }
    }
    EXPECT_GT(r->nVertices, c.moreVerticesThan);
    EXPECT_EQ(r->Coo.x, 1);
    EXPECT_EQ(r->Coo.z, 3);
    EXPECT_EQ(r->Rot.y, 20);
    DeleteObject(r);
  }
}

}  // namespace relief_test
