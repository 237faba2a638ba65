// Nearest-face queries: face spheres, the box tests, the face grid's filling and
// cells, the distance flood fill, segment hits, face boxes, the circumcentre
// (against numpy) and the foot of a perpendicular.
#include "modelling/transfer/grid3d.h"

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>

#include <fstream>
#include <set>
#include <vector>

#include "fixture.h"
#include "mesh_helpers.h"
#include "modelling/mapping/precalc.h"

namespace grid3d_test {

// Restores the box-test margin when a test ends.
struct MarginGuard {
  float saved = RAYON_MINIMAL_COLLIDE_REMODEL;
  ~MarginGuard() { RAYON_MINIMAL_COLLIDE_REMODEL = saved; }
};

TEST(FaceSpheres, CentreAndRadiusFromCalc) {
  Obj o;
  Build(o, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {5, 5, 5}}, {{0, 1, 2}, {3, 3, 3}, {0, 1, 2}});
  o.Faces[2].v2 = 9;
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok + CVector{1, 2, 3};
  PrecalcDistFacesCalc(&o);
  EXPECT_NEAR(o.Faces[0].Center.x, 2.0f, 1e-6);
  EXPECT_NEAR(o.Faces[0].Center.y, 3.0f, 1e-6);
  EXPECT_NEAR(o.Faces[0].Center.z, 3.0f, 1e-6);
  EXPECT_NEAR(o.Faces[0].coef, sqrtf(5.0f), 1e-5);  // corner (3, 0) is sqrt(4 + 1) from (1, 1)
  EXPECT_EQ(o.Faces[1].coef, 0.0f);                  // three equal corners
  EXPECT_EQ(o.Faces[2].coef, -1.0f);                 // corner outside the vertex array
}

TEST(FaceSpheres, BoxTestsByAxis) {
  MarginGuard guard;
  RAYON_MINIMAL_COLLIDE_REMODEL = 0.25f;
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  o.Faces[0].Center.Init(0, 0, 0);
  o.Faces[0].coef = 0.5f;  // e = 0.75
  struct Row {
    const char* name;
    CVector p;
    bool xy, x, y, xyz;  // ClosieFace (and Z), ClosieFaceX, ClosieFaceY, ClosieFaceXYZ
  };
  const Row rows[] = {
      {"inside", {0.1f, -0.2f, 0.3f}, true, true, true, true},
      {"exactly e on every axis", {0.75f, -0.75f, 0.75f}, true, true, true, true},
      {"just past e on x", {0.76f, 0, 0}, false, true, false, false},
      {"far on x", {1000, 0.5f, -0.5f}, false, true, false, false},
      {"far on y", {0.5f, 1000, 0.5f}, false, false, true, false},
      {"far on z", {0.5f, 0.5f, -1000}, true, false, false, false},
      {"NaN on y", {0, NAN, 0}, false, false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CVector p = r.p;
    EXPECT_EQ(ClosieFace(&o, 0, p), r.xy);
    EXPECT_EQ(ClosieFaceZ(&o, 0, p), r.xy);
    EXPECT_EQ(ClosieFaceX(&o, 0, p), r.x);
    EXPECT_EQ(ClosieFaceY(&o, 0, p), r.y);
    EXPECT_EQ(ClosieFaceXYZ(&o, 0, p), r.xyz);
  }
  CVector p{0, 0, 0};
  EXPECT_FALSE(ClosieFaceXYZ(&o, 1, p));
  EXPECT_FALSE(ClosieFaceXYZ(&o, -1, p));
  EXPECT_FALSE(ClosieFaceXYZ(nullptr, 0, p));
}

// n faces whose centres are set directly: the given ones first, the rest at fill.
void GdCentres(CObject3D& o, int n, const std::vector<CVector>& centres, CVector fill) {
  o.Init(3, n);
  for (int i = 0; i < n; ++i) {
    o.Faces[i].Init(0, 1, 2);
    o.Faces[i].Center = i < (int)centres.size() ? centres[i] : fill;
  }
}

int GdCell(int x, int y, int z) { return x + 12 * y + 144 * z; }

// The cells that list face i.
std::set<int> GdCellsOf(Grid3D& g, int face) {
  std::set<int> cells;
  for (int k = 0; k < GRID3D_CELLS; ++k)
    for (CElement<int>* e = g.Cells[k].First; e; e = e->next)
      if (e->data == face) cells.insert(k);
  return cells;
}

// Below 1,024 faces every point's cell lists every face in order, and the grid
// keeps them once, not once per cell.
TEST(Grid3D, BelowThousandTwentyFourFacesEveryCellHoldsEveryFace) {
  const CVector probes[] = {{4.5f, 4.5f, 4.5f}, {0, 0, 0}, {9, 9, 9}, {-100, 4.5f, 1e30f}, {2, 7, 1}};
  for (int n : {1, 591, 1023}) {
    SCOPED_TRACE(n);
    Obj o;
    GdCentres(o, n, {{0, 0, 0}, {9, 9, 9}}, {4.5f, 4.5f, 4.5f});
    Grid3D* g = new Grid3D;
    g->Affect(&o);
    EXPECT_EQ(g->Stored(), n);
    for (const CVector& p : probes) {
      CList<int>* cell = g->Cell(p);
      ASSERT_EQ(cell->Count(), n);
      int order = 0;
      for (CElement<int>* e = cell->First; e; e = e->next) EXPECT_EQ(e->data, order++);
    }
    g->Affect(&o);  // a refill keeps one list
    EXPECT_EQ(g->Stored(), n);
    delete g;
  }
}

TEST(Grid3D, FacesLandInTheirCellAndFaceAdjacentOnes) {
  // Centres from 0 to 9 on y and z: Min -1, Size 11, so a centre c falls at grid
  // coordinate c + 1. On x the extremes are 0 and 99 (Size 101).
  Obj o;
  const std::vector<CVector> centres = {
      {0, 0, 0},             // the lower extreme
      {99, 9, 9},            // the upper extreme
      {0, 4.5f, 4.5f},       // 2: x cell 0 at fraction 0.109, nothing below
      {99, 4.5f, 4.5f},      // 3: x at 100 x 11 / 101 = 10.89: cells 10 and 11
      {21.0f, 3.5f, 4.8f},   // 4: x 2.396, y 4.5, z 5.8: z + 1 only
      {18.36f, 3.5f, 4.8f},  // 5: x 19.36 x 11 / 101 = 2.1085: x - 1 and z + 1
  };
  GdCentres(o, 1024, centres, {49, 4.5f, 4.5f});
  Grid3D* g = new Grid3D;
  g->Affect(&o);
  EXPECT_FLOAT_EQ(g->Min.x, -1);
  EXPECT_FLOAT_EQ(g->Max.x, 100);
  EXPECT_FLOAT_EQ(g->Size.y, 11);
  EXPECT_EQ(GdCellsOf(*g, 2), (std::set<int>{GdCell(0, 5, 5)}));
  EXPECT_EQ(GdCellsOf(*g, 3), (std::set<int>{GdCell(10, 5, 5), GdCell(11, 5, 5)}));
  EXPECT_EQ(GdCellsOf(*g, 4), (std::set<int>{GdCell(2, 4, 5), GdCell(2, 4, 6)}));
  // Fraction 0.2 on x and 0.8 on z: also x - 1 and z + 1, not the diagonal.
  EXPECT_EQ(GdCellsOf(*g, 5), (std::set<int>{GdCell(2, 4, 5), GdCell(1, 4, 5), GdCell(2, 4, 6)}));
  EXPECT_LE(g->Stored(), 4 * 1024);
  // Every face in one to four cells, no cell listing a face twice.
  std::vector<int> seen(1024, 0);
  for (int k = 0; k < GRID3D_CELLS; ++k)
    for (CElement<int>* e = g->Cells[k].First; e; e = e->next) ++seen[e->data];
  for (int i = 0; i < 1024; ++i) {
    EXPECT_GE(seen[i], 1);
    EXPECT_LE(seen[i], 4);
  }
  delete g;
}

TEST(Grid3D, QueryCellsClampToTheBorder) {
  Obj o;
  GdCentres(o, 4, {{0, 0, 0}, {9, 9, 9}}, {4.5f, 4.5f, 4.5f});
  Grid3D g;
  g.Affect(&o);
  struct Row {
    CVector p;
    int cell;
  };
  const Row rows[] = {
      {{4.5f, 4.5f, 4.5f}, GdCell(5, 5, 5)},
      {{10, 10, 10}, GdCell(11, 11, 11)},  // the far corner of the box
      {{-100, 4.5f, 1e30f}, GdCell(0, 5, 11)},
      {{NAN, -INFINITY, INFINITY}, GdCell(0, 0, 11)},
  };
  for (const Row& r : rows) EXPECT_EQ(g.CellIndex(r.p), r.cell);
  g.Affect(&o);  // refilling starts from empty cells
  EXPECT_EQ(g.Cell({4.5f, 4.5f, 4.5f})->Count(), 4);
  g.Free();
  EXPECT_EQ(g.Cells[0].Count(), 0);
}

// A strip of n faces along x, each face's neighbour across edge 1-2 the next one.
void DfStrip(CObject3D& o, int n) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i <= n / 2 + 1; ++i) {
    p.push_back({(float)i, 0, 0});
    p.push_back({(float)i, 0, 1});
  }
  for (int i = 0; i < n; ++i) {
    const int a = i / 2 * 2;
    if (i % 2 == 0) t.push_back({a, a + 1, a + 2});
    else t.push_back({a + 2, a + 1, a + 3});
  }
  Build(o, p, t);
  o.SetF012();
  PrecalcDistFaces(&o);
}

TEST(DistanceFill, TagsTheRegionAndMarksItsRim) {
  struct Row {
    const char* name;
    int faces, seed;
    float limit2;
    int ones, minusOnes;  // counts of faces tagged 1 and -1
  };
  const Row rows[] = {
      {"limit 0: the seed and its neighbours", 20, 10, 0.0f, 1, 2},
      {"radius 2.1 about the seed's centre", 40, 20, 2.1f * 2.1f, 9, 2},
      {"depth stops at 256 steps", 300, 0, 1e12f, 256, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Obj o;
    DfStrip(o, r.faces);
    for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0;
    int seed = r.seed;
    CVector c = o.Faces[seed].Center;
    float limit2 = r.limit2;
    TagCloseFaceDistance(0, o, seed, c, limit2);
    int ones = 0, minus = 0;
    for (int i = 0; i < o.nFaces; ++i) {
      ones += o.Faces[i].tag == 1;
      minus += o.Faces[i].tag == -1;
      if (o.Faces[i].tag == 1) {
        EXPECT_LT((o.Faces[i].Center - c).Norme2(), limit2 > 0 ? limit2 : 1e-9f);
      }
    }
    EXPECT_EQ(o.Faces[seed].tag, 1);
    EXPECT_EQ(ones, r.ones);
    EXPECT_EQ(minus, r.minusOnes);
  }
  // The record form and a seed outside the object.
  Obj o;
  DfStrip(o, 6);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0;
  UCVector u{o.Faces[0].Center.x, o.Faces[0].Center.y, o.Faces[0].Center.z};
  int seed = 0, bad = 99;
  float limit2 = 0.0f;
  TagCloseFaceDistance(0, o, seed, u, limit2);
  EXPECT_EQ(o.Faces[0].tag, 1);
  EXPECT_EQ(o.Faces[1].tag, -1);
  TagCloseFaceDistance(0, o, bad, u, limit2);
}

TEST(SegmentHits, FirstFaceHitAndMisses) {
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(2, p, t);  // y = 0, x and z from 0 to 2
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok;
  o.CalculateFaceNormalsCalc();
  CVector a{1.7f, 1, 0.2f}, b{1.7f, -1, 0.2f};
  ASSERT_TRUE(IntersectObjet(&o, a, b));
  const CFace& f = o.Faces[o.HitFace];
  CVector lo, hi;
  CFace hit = f;
  FaceBox(&hit, &lo, &hi);
  EXPECT_TRUE(lo.x <= 1.7f && hi.x >= 1.7f && lo.z <= 0.2f && hi.z >= 0.2f);
  EXPECT_NEAR(o.HitPoint.y, 0.0f, 1e-6);
  CVector c{5, 1, 5}, d{5, -1, 5};
  EXPECT_FALSE(IntersectObjet(&o, c, d));
  o.Faces[o.HitFace].v2 = 1000;  // a hostile corner: skipped, never read
  EXPECT_FALSE(IntersectObjet(&o, a, b));
  Obj empty;
  EXPECT_FALSE(IntersectObjet(&empty, a, b));
}

TEST(FaceBoxes, CornersAndMissingPointers) {
  Obj o;
  Build(o, {{1, -2, 3}, {-4, 5, 0}, {2, 2, -6}}, {{0, 1, 2}});
  for (int i = 0; i < 3; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok;
  CVector lo, hi;
  FaceBox(&o.Faces[0], &lo, &hi);
  EXPECT_EQ(lo.x, -4);
  EXPECT_EQ(lo.y, -2);
  EXPECT_EQ(lo.z, -6);
  EXPECT_EQ(hi.x, 2);
  EXPECT_EQ(hi.y, 5);
  EXPECT_EQ(hi.z, 3);
  o.Faces[0].v[1] = nullptr;
  FaceBox(&o.Faces[0], &lo, &hi);
  EXPECT_EQ(lo.x, 10000);
  EXPECT_EQ(hi.x, -10000);
}

TEST(Circumcentre, AgreesWithNumpy) {
  std::ifstream in(FixturePath("transfer/circumcentres.txt"));
  ASSERT_TRUE(in.good());
  int rows = 0;
  float v[13];
  while (in >> v[0]) {
    for (int k = 1; k < 13; ++k) in >> v[k];
    CVector a{v[0], v[1], v[2]}, b{v[3], v[4], v[5]}, c{v[6], v[7], v[8]}, centre;
    float r2 = 0;
    circumCenter(a, b, c, centre, r2);
    EXPECT_NEAR(centre.x, v[9], 1e-5) << rows;
    EXPECT_NEAR(centre.y, v[10], 1e-5) << rows;
    EXPECT_NEAR(centre.z, v[11], 1e-5) << rows;
    EXPECT_NEAR(r2, v[12], 1e-5 * v[12]) << rows;
    ++rows;
  }
  EXPECT_EQ(rows, 24);
}

TEST(Circumcentre, CollinearCornersGiveTheMean) {
  const CVector rows[][3] = {{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
                             {{0, 0, 0}, {0, 0, 0}, {0, 3, 0}}};
  for (const auto& r : rows) {
    CVector a = r[0], b = r[1], c = r[2], centre;
    float r2 = 0;
    circumCenter(a, b, c, centre, r2);
    const CVector mean = (r[0] + r[1] + r[2]) / 3.0f;
    EXPECT_NEAR(centre.x, mean.x, 1e-6);
    EXPECT_NEAR(centre.y, mean.y, 1e-6);
    EXPECT_NEAR(centre.z, mean.z, 1e-6);
    EXPECT_EQ(r2, FLT_MAX);
  }
  // A right triangle: the centre is the hypotenuse's middle.
  CVector a{0, 0, 0}, b{4, 0, 0}, c{0, 2, 0}, centre;
  float r2 = 0;
  circumCenter(a, b, c, centre, r2);
  EXPECT_NEAR(centre.x, 2, 1e-6);
  EXPECT_NEAR(centre.y, 1, 1e-6);
  EXPECT_NEAR(r2, 5, 1e-5);
}

TEST(Perpendicular, FootOnTheLine) {
  CVector p{1, 1, 0}, a{0, 0, 0}, b{2, 0, 0};
  CVector f = Intersection(p, a, b);
  EXPECT_NEAR(f.x, 1, 1e-6);
  EXPECT_NEAR(f.y, 0, 1e-6);
  CVector q{-3, 2, 5}, c{1, 1, 1}, d{1, 1, 4};
  f = Intersection(q, c, d);
  EXPECT_NEAR(f.x, 1, 1e-6);
  EXPECT_NEAR(f.y, 1, 1e-6);
  EXPECT_NEAR(f.z, 5, 1e-5);
  f = Intersection(q, c, c);
  EXPECT_EQ(f.x, 1);
  EXPECT_EQ(f.z, 1);
}

}  // namespace grid3d_test
