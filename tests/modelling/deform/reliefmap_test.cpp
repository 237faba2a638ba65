// The surface probes, the nearest-vertex height move, the relief raster laid
// out in the reference's mapping space and its stretch to grey levels.
#include "modelling/deform/reliefmap.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace reliefmap_test {

// A raster or an image made by the code under test, freed at the end.
template <class T>
struct Block {
  T* p;
  ~Block() { free(p); }
  T operator[](int i) const { return p[i]; }
};

// Appends the square [x0, x1] x [z0, z1] at height y as two faces, mapped from
// (u0, v0) at (x0, z0) to (u1, v1) at (x1, z1); the faces point down (-y)
// unless up.
void Square(float x0, float x1, float z0, float z1, float y, float u0, float u1, float v0, float v1, bool up,
            std::vector<CVector>& p, std::vector<CVector2>& m, std::vector<Tri>& t) {
  const int a = (int)p.size();
  p.push_back({x0, y, z0});
  p.push_back({x1, y, z0});
  p.push_back({x0, y, z1});
  p.push_back({x1, y, z1});
  m.push_back({{u0}, {v0}});
  m.push_back({{u1}, {v0}});
  m.push_back({{u0}, {v1}});
  m.push_back({{u1}, {v1}});
  if (!up) {
    t.push_back({a, a + 2, a + 1});
    t.push_back({a + 1, a + 2, a + 3});
  } else {
    t.push_back({a, a + 1, a + 2});
    t.push_back({a + 1, a + 3, a + 2});
  }
}

void Make(CObject3D& o, const std::vector<CVector>& p, const std::vector<CVector2>& m, const std::vector<Tri>& t) {
  Build(o, p, t);
  for (size_t i = 0; i < m.size(); ++i) o.Vertices[i].Map = m[i];
}

// The probed sheet: the unit square at y = 0.
void Floor(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<CVector2> m;
  std::vector<Tri> t;
  Square(-1, 2, -1, 2, 0, 0, 1, 0, 1, true, p, m, t);
  Make(o, p, m, t);
}

// A reference square over the unit square at height y, mapped over u0 .. u0
// + 1/16 and v 0 .. 1/16: 64 x 64 texels, every one reached by the samples.
const float kSpan = 1.0f / 16;
void Ceiling(CObject3D& o, float y, float u0, bool up) {
  std::vector<CVector> p;
  std::vector<CVector2> m;
  std::vector<Tri> t;
  Square(0, 1, 0, 1, y, u0, u0 + kSpan, 0, kSpan, up, p, m, t);
  Make(o, p, m, t);
}

float At(const Block<float>& r, int column, int row) { return r[column + RELIEF_SIZE * row]; }

TEST(ReliefTexelTest, CoordinatesWrapOnTheLowTenBits) {
  const struct {
    float u;
    int texel;
  } cases[] = {{0.0f, 0},      {0.25f, 256},  {1.25f, 256}, {1.0f, 0},   {0.9999f, 1023},
               {-0.1f, 922},   {-1.0f, 0},    {NAN, 0},     {INFINITY, 0}, {-INFINITY, 0},
               {3e9f, 0},      {-3e9f, 0}};
  for (const auto& c : cases) EXPECT_EQ(ReliefTexel(c.u), c.texel) << c.u;
  EXPECT_GE(ReliefTexel(1e30f), 0);
  EXPECT_LT(ReliefTexel(1e30f), RELIEF_SIZE);
}

// The floor one unit below a ceiling mapped over the texels 0 .. 63: reached
// texels hold 1, the others 0.
TEST(ReliefDistancesTest, ReachedTexelsHoldTheDistanceAndTheOthersZero) {
  Obj floor, ceiling;
  Floor(floor);
  Ceiling(ceiling, 1, 0, false);
  Block<float> r{ReliefDistances(&floor, &ceiling)};
  ASSERT_NE(r.p, nullptr);
  for (int row = 0; row < 64; ++row)
    for (int column = 0; column < 64; ++column) ASSERT_NEAR(At(r, column, row), 1.0f, 1e-5f) << column << " " << row;
  EXPECT_EQ(At(r, 64, 10), 0.0f);
  EXPECT_EQ(At(r, 10, 64), 0.0f);
  EXPECT_EQ(At(r, 1000, 1000), 0.0f);
}

// Mapping u from 1 lands where it does from 0; from -1/16 it lands in the
// last columns.
TEST(ReliefDistancesTest, MappingsOutsideTheUnitRangeWrap) {
  Obj floor, plain, shifted, below;
  Floor(floor);
  Ceiling(plain, 1, 0, false);
  Ceiling(shifted, 1, 1, false);
  Ceiling(below, 1, -kSpan, false);
  Block<float> a{ReliefDistances(&floor, &plain)};
  Block<float> b{ReliefDistances(&floor, &shifted)};
  Block<float> c{ReliefDistances(&floor, &below)};
  ASSERT_TRUE(a.p && b.p && c.p);
  for (int i = 0; i < RELIEF_SIZE * RELIEF_SIZE; ++i) ASSERT_EQ(a[i], b[i]) << i;
  EXPECT_NEAR(At(c, 990, 10), 1.0f, 1e-5f);
  EXPECT_EQ(At(c, 10, 10), 0.0f);
}

// Two reference squares on the same mapping, at heights 2 and 1: the one
// earlier in face order owns the texels.
TEST(ReliefDistancesTest, TheFirstFaceOwnsSharedTexels) {
  for (float first : {2.0f, 1.0f}) {
    std::vector<CVector> p;
    std::vector<CVector2> m;
    std::vector<Tri> t;
    Square(0, 1, 0, 1, first, 0, kSpan, 0, kSpan, false, p, m, t);
    Square(0, 1, 0, 1, 3 - first, 0, kSpan, 0, kSpan, false, p, m, t);
    Obj floor, ceiling;
    Floor(floor);
    Make(ceiling, p, m, t);
    Block<float> r{ReliefDistances(&floor, &ceiling)};
    ASSERT_NE(r.p, nullptr);
    EXPECT_NEAR(At(r, 10, 10), first, 1e-5f) << first;
    EXPECT_NEAR(At(r, 50, 40), first, 1e-5f) << first;
  }
}

// The reference's normals point up, away from the floor: the ray misses unless
// the reference's Status turns them; the probed object's Status only reverses
// its copy, the distance is unsigned; the probed object is not changed.
TEST(ReliefDistancesTest, StatusTurnsTheReferenceNormalsAndReversesTheProbedCopy) {
  const struct {
    int probedStatus, referenceStatus;
    float distance;
  } cases[] = {{0, 0, 0.0f}, {0, 1, 1.0f}, {2, 1, 1.0f}, {2, 0, 0.0f}};
  for (const auto& c : cases) {
    Obj floor, ceiling;
    Floor(floor);
    Ceiling(ceiling, 1, 0, true);
    floor.Status = c.probedStatus;
    ceiling.Status = c.referenceStatus;
    const int corner = floor.Faces[0].v1;
    Block<float> r{ReliefDistances(&floor, &ceiling)};
    ASSERT_NE(r.p, nullptr);
    EXPECT_NEAR(At(r, 20, 30), c.distance, 1e-5f) << c.probedStatus << " " << c.referenceStatus;
    EXPECT_EQ(floor.Faces[0].v1, corner);
  }
}

TEST(ReliefDistancesTest, BadInputGivesNoRasterOrSkipsTheFace) {
  Obj floor, ceiling, empty;
  Floor(floor);
  Ceiling(ceiling, 1, 0, false);
  EXPECT_EQ(ReliefDistances(nullptr, &ceiling), nullptr);
  EXPECT_EQ(ReliefDistances(&floor, nullptr), nullptr);
  ceiling.Faces[0].v2 = 99;
  floor.Faces[1].v0 = -4;
  Block<float> r{ReliefDistances(&floor, &ceiling)};
  ASSERT_NE(r.p, nullptr);
  Block<float> e{ReliefDistances(&empty, &empty)};
  ASSERT_NE(e.p, nullptr);
  for (int i = 0; i < RELIEF_SIZE * RELIEF_SIZE; ++i) ASSERT_EQ(e[i], 0.0f);
}

TEST(ReliefGreyTest, ValuesStretchOverTheGreyRange) {
  Block<float> r{static_cast<float*>(calloc(RELIEF_SIZE * RELIEF_SIZE, sizeof(float)))};
  r.p[1] = 2.0f;
  r.p[2] = 1.0f;
  r.p[3] = -2.0f;
  r.p[4] = NAN;
  Block<unsigned char> g{ReliefGrey(r.p)};
  ASSERT_NE(g.p, nullptr);
  EXPECT_EQ(g[0], 127);  // (0 + 2) / 4 x 255
  EXPECT_EQ(g[1], 255);
  EXPECT_EQ(g[2], 191);
  EXPECT_EQ(g[3], 0);
  EXPECT_EQ(g[4], 0);
  EXPECT_EQ(ReliefGrey(nullptr), nullptr);
}

// Every texel 0 (or any one value): nothing to stretch, a black image.
TEST(ReliefGreyTest, OneValueGivesBlack) {
  for (float value : {0.0f, 3.5f}) {
    Block<float> r{static_cast<float*>(malloc(RELIEF_SIZE * RELIEF_SIZE * sizeof(float)))};
    for (int i = 0; i < RELIEF_SIZE * RELIEF_SIZE; ++i) r.p[i] = value;
    Block<unsigned char> g{ReliefGrey(r.p)};
    ASSERT_NE(g.p, nullptr);
    for (int i = 0; i < RELIEF_SIZE * RELIEF_SIZE; ++i) ASSERT_EQ(g[i], 0) << value;
  }
}

// Two stacked squares at y 0 and 2 over the unit square.
void Stack(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<CVector2> m;
  std::vector<Tri> t;
  Square(0, 1, 0, 1, 2, 0, 1, 0, 1, false, p, m, t);
  Square(0, 1, 0, 1, 0, 0, 1, 0, 1, false, p, m, t);
  Make(o, p, m, t);
  o.Calculate();
  o.CalculateFaceCenterCalc();
}

TEST(CalcTagCloserTest, TheNearestCrossingAlongTheDirection) {
  Obj o;
  Stack(o);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    o.Faces[i].Center = (o.Vertices[f.v0].Calc + o.Vertices[f.v1].Calc + o.Vertices[f.v2].Calc) / 3.0f;
  }
  CVector p{0.3f, 1.0f, 0.4f}, up{0, 1, 0}, down{0, -1, 0}, side{1, 0, 0};
  o.HitPoint = {7, 7, 7};
  EXPECT_NEAR(CalcTagCloser(&o, p, up, 1.0f), 1.01f / 10.01f, 1e-4f);  // from 0.99 to 11
  EXPECT_NEAR(o.HitPoint.y, 2.0f, 1e-5f);
  CalcTagCloser(&o, p, down, 1.0f);
  EXPECT_NEAR(o.HitPoint.y, 0.0f, 1e-5f);
  o.HitPoint = {7, 7, 7};
  EXPECT_EQ(CalcTagCloser(&o, p, side, 1.0f), 10000.0f);  // no crossing: the caller's point
  EXPECT_EQ(o.HitPoint.x, 7);
  CalcTagCloser(&o, p, up, 0.01f);  // every centre farther than 5 x radius
  EXPECT_EQ(o.HitPoint.x, 7);
}

TEST(CalcIntersectionTest, TheSegmentEndsAtTheVectorTimesTheRadius) {
  Obj o;
  Stack(o);
  o.Radius = 1.0f;
  CVector p{0.3f, 1.0f, 0.4f}, down{0.3f, -1.0f, 0.4f}, short_down{0.06f, 0.5f, 0.08f};
  EXPECT_TRUE(CalcIntersection(&o, p, down));
  EXPECT_NEAR(o.HitPoint.y, 0.0f, 1e-5f);
  EXPECT_FALSE(CalcIntersection(&o, p, short_down));
  o.Radius = 3.0f;  // ends at y 1.5
  EXPECT_FALSE(CalcIntersection(&o, p, short_down));
  o.Radius = 5.0f;  // ends at y 2.5: crosses the top square
  EXPECT_TRUE(CalcIntersection(&o, p, short_down));
  EXPECT_NEAR(o.HitPoint.y, 2.0f, 1e-5f);
  EXPECT_FALSE(CalcIntersection(nullptr, p, down));
}

TEST(CalcCloserTest, NearestVertexAndTheUntaggedSearch) {
  Obj o;
  Build(o, {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {5, 0, 0}}, {});
  for (int i = 0; i < 4; ++i) {
    o.Vertices[i].Calc = o.Vertices[i].Stok;
    o.Vertices[i].NormCalc.Init(0, (float)i, 0);
  }
  CVector p{2.2f, 0, 0};
  EXPECT_TRUE(CalcCloser(&o, p));
  EXPECT_EQ(o.HitPoint.x, 2);
  EXPECT_EQ(o.HitNormal.y, 1);  // the first of equals
  EXPECT_EQ(CalcCloser2(&o, p), 1);
  o.Vertices[1].tag = 1;
  EXPECT_EQ(CalcCloser2(&o, p), 2);
  for (int i = 0; i < 4; ++i) o.Vertices[i].tag = 1;
  EXPECT_EQ(CalcCloser2(&o, p), -1);
  CVector far{3e7f, 0, 0};
  o.HitPoint = {9, 9, 9};
  EXPECT_TRUE(CalcCloser(&o, far));
  EXPECT_EQ(o.HitPoint.x, 9);  // nothing nearer than 10,000,000
  EXPECT_EQ(CalcCloser2(nullptr, p), -1);
}

// Target vertices at heights 2 (above a model vertex at 1) and 0 (below one at
// 3): top is 2; the first goes to 2 - 0.25 x 1, the second to 2 + 3.
TEST(SubstractDiffyTest, HeightsFromTheNearestModelVertex) {
  const CVector places[] = {{0, 0, 0}, {3, -1, 2}};
  const CVector rotations[] = {{0, 0, 0}, {0, 90, 0}};
  for (const CVector& coo : places)
    for (const CVector& rot : rotations) {
      Obj target, model;
      Build(target, {{0, 2, 0}, {10, 0, 0}}, {});
      Build(model, {{0, 1, 0}, {10, 3, 0}}, {});
      target.Coo = coo;
      target.Rot = rot;
      model.Coo = coo;
      model.Rot = rot;
      model.Calculate();
      target.Calculate();
      const CVector w0 = target.Vertices[0].Calc, w1 = target.Vertices[1].Calc;
      const float top = (w0.y > w1.y ? w0.y : w1.y);
      target.nKeys = 1;  // a key frame 5 to the side follows the move
      target.Keys[0] = new CShortVertex[2]();
      for (int i = 0; i < 2; ++i) target.Keys[0][i].Stok = target.Vertices[i].Stok + CVector{5, 0, 0};
      SubstractDiffy(&target, &model);
      for (int i = 0; i < 2; ++i) {
        const CVector d = target.Keys[0][i].Stok - target.Vertices[i].Stok;
        EXPECT_NEAR(d.x, 5, 1e-4f);
        EXPECT_NEAR(d.y, 0, 1e-4f);
        EXPECT_NEAR(d.z, 0, 1e-4f);
      }
      EXPECT_EQ(target.Modified, 1);
      EXPECT_GT(target.Radius, 0);
      target.Calculate();
      const CVector n0 = target.Vertices[0].Calc, n1 = target.Vertices[1].Calc;
      EXPECT_NEAR(n0.y, top - 0.25f, 1e-4f);
      EXPECT_NEAR(n1.y, top + 3.0f, 1e-4f);
      EXPECT_NEAR(n0.x, w0.x, 1e-4f);
      EXPECT_NEAR(n1.z, w1.z, 1e-4f);
    }
}

TEST(SubstractDiffyTest, AModelWithoutVerticesChangesNothing) {
  Obj target, model;
  Build(target, {{0, 2, 0}}, {});
  SubstractDiffy(&target, &model);
  EXPECT_EQ(target.Vertices[0].Stok.y, 2);
  SubstractDiffy(nullptr, &model);
  SubstractDiffy(&target, nullptr);
}

}  // namespace reliefmap_test
