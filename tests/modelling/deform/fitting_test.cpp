// Fitting through selected vertices, re-orientation to the selection's
// oriented box and the stretch away from a selected band.
#include "modelling/deform/fitting.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace fitting_test {

// World position of vertex i.
CVector World(CObject3D& o, int i) {
  o.Calculate();
  return o.Vertices[i].Calc;
}

void ExpectNear(const CVector& got, const CVector& want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

void SelectTop(CObject3D& o) {
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag2 = o.Vertices[i].Stok.y > 1 ? 1 : 0;
}

TEST(FitSelectedTest, CurrentRingEndsOnThePreviousRingHalfWay) {
  // Two copies of [0, 2]^3 with their top rings selected; a is turned a
  // quarter about y, so its ring's vertices come in another order.
  Obj a, b;
  BuildCube02(a);
  BuildCube02(b);
  SelectTop(a);
  SelectTop(b);
  a.Coo.Init(10, 0, 4);
  a.Rot.Init(0, 90, 0);
  b.Coo.Init(0, 3, 0);
  std::vector<CVector> aBefore, bBefore;
  for (int i = 0; i < 8; ++i) aBefore.push_back(World(a, i)), bBefore.push_back(World(b, i));
  CVector ca{0, 0, 0}, cb{0, 0, 0};
  for (int i = 0; i < 8; ++i)
    if (a.Vertices[i].tag2) ca += aBefore[i] * 0.25f, cb += bBefore[i] * 0.25f;
  const CVector half = (ca + cb) * 0.5f;

  FitFromSelectedVertices(&a, &b);

  for (int i = 0; i < 8; ++i) {
    const CVector pa = World(a, i), pb = World(b, i);
    if (!a.Vertices[i].tag2) {
      ExpectNear(pa, aBefore[i], 1e-4f, "unselected vertex of a stays");
      ExpectNear(pb, bBefore[i], 1e-4f, "unselected vertex of b stays");
      continue;
    }
    ExpectNear(pb, bBefore[i] + (half - cb), 1e-4f, "b's ring moves half-way");
    // a's vertex lies on one of b's ring vertices.
    float best = 1e9f;
    for (int j = 0; j < 8; ++j)
      if (b.Vertices[j].tag2) best = std::min(best, (World(b, j) - pa).Norme());
    EXPECT_LT(best, 1e-4f) << i;
  }
  EXPECT_EQ(a.Modified, 1);
  EXPECT_EQ(b.Modified, 1);
}

// Vertices only; tag2 as given.
void Points(CObject3D& o, const std::vector<CVector>& p, const std::vector<int>& sel) {
  o.Init((int)p.size(), 0);
  for (size_t i = 0; i < p.size(); ++i) o.Vertices[i].Stok = p[i], o.Vertices[i].tag2 = sel[i];
}

TEST(FitSelectedTest, OnlyVerticesWithin100SnapAfterTheFit) {
  // b has one selected vertex: too few to fit, so the fit is the identity and only
  // the vertices that come within 100 of it snap.
  Obj a, b;
  Points(a, {{-300, 0, 0}, {300, 0, 0}, {0, 0, 0}, {99, 0, 0}, {-101, 0, 0}, {5, 5, 5}}, {1, 1, 1, 1, 1, 0});
  Points(b, {{0, 0, 0.5f}, {7, 7, 7}}, {1, 0});
  const CVector ca = CVector{-2, 0, 0} * 0.2f, cb{0, 0, 0.5f};
  const CVector m = (ca + cb) * 0.5f;
  const CVector target = cb + (m - cb);
  std::vector<CVector> before;
  for (int i = 0; i < a.nVertices; ++i) before.push_back(a.Vertices[i].Stok);
  FitFromSelectedVertices(&a, &b);
  ExpectNear(b.Vertices[0].Stok, target, 1e-4f, "b's vertex half-way");
  for (int i = 0; i < 5; ++i) {
    const CVector fitted = before[i] + (m - ca);
    const bool snaps = (fitted - target).Norme2() < 10000.0f;
    ExpectNear(a.Vertices[i].Stok, snaps ? target : fitted, 1e-4f, "a's vertex");
  }
  ExpectNear(a.Vertices[5].Stok, before[5], 0, "unselected");
}

TEST(FitSelectedTest, TheRigidFitTurnsTheSelectionFirst) {
  // b's selection: six points of an uneven outline; a's: the same turned -35
  // degrees about y and moved. Fitted first, each of a's vertices snaps onto its
  // own counterpart; snapped straight away, several would share one.
  const std::vector<CVector> outline = {{0, 0, 0}, {4, 0, 0}, {5, 0, 3}, {2, 0, 5}, {-1, 0, 3}, {1, 1, 1}};
  CMatrix turn;
  turn.Id();
  turn.RotationDegre(0, -35, 0);
  turn.Translation(20, 0, 0);
  std::vector<CVector> turned;
  for (const CVector& p : outline) turned.push_back(p * turn);
  Obj a, b;
  Points(a, turned, std::vector<int>(6, 1));
  Points(b, outline, std::vector<int>(6, 1));
  FitFromSelectedVertices(&a, &b);
  std::vector<int> hits(6, 0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      if ((a.Vertices[i].Stok - b.Vertices[j].Stok).Norme() < 1e-3f) ++hits[j];
  EXPECT_EQ(hits, std::vector<int>(6, 1));
}

TEST(FitSelectedTest, AnEmptySelectionOnEitherSideMovesNothing) {
  for (int side = 0; side < 2; ++side) {
    Obj a, b;
    Points(a, {{0, 0, 0}, {1, 0, 0}}, {side == 0 ? 0 : 1, 0});
    Points(b, {{5, 0, 0}, {6, 0, 0}}, {side == 1 ? 0 : 1, 0});
    a.Vertices[1].Map.x = NAN;
    a.Modified = 0;
    FitFromSelectedVertices(&a, &b);
    EXPECT_EQ(a.Vertices[0].Stok.x, 0);
    EXPECT_EQ(b.Vertices[0].Stok.x, 5);
    EXPECT_EQ(a.Vertices[1].Map.x, 0) << "cleaned all the same";
    EXPECT_EQ(a.Modified, 0);
  }
  Obj a;
  Points(a, {{0, 0, 0}}, {1});
  a.Modified = 0;
  FitFromSelectedVertices(&a, &a);
  FitFromSelectedVertices(&a, nullptr);
  EXPECT_EQ(a.Modified, 0);
}

// A box of half sizes h about centre c, turned by rot (degrees), appended:
// 8 corners, then 6 side centres, each side a fan of 4 triangles, so every
// corner is used alike and the corner cloud has the box's own axes.
void Box(std::vector<CVector>& p, std::vector<Tri>& t, CVector c, CVector h, CVector rot) {
  CMatrix R;
  R.Id();
  R.RotationDegre(rot);
  const int first = (int)p.size();
  for (int i = 0; i < 8; ++i) {
    const CVector q{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
    p.push_back(q * R + c);
  }
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& q : quads) {
    const int m = (int)p.size();
    p.push_back((p[first + q[0]] + p[first + q[1]] + p[first + q[2]] + p[first + q[3]]) * 0.25f);
    for (int k = 0; k < 4; ++k) t.push_back({m, first + q[k], first + q[(k + 1) % 4]});
  }
}

// Sorted extents of the axis box of vertices first .. first + 7.
std::vector<float> Extents(const CObject3D& o, int first) {
  CVector mn = o.Vertices[first].Stok, mx = mn;
  for (int i = first; i < first + 8; ++i) GrowBox(&mn, &mx, o.Vertices[i].Stok);
  std::vector<float> e = {mx.x - mn.x, mx.y - mn.y, mx.z - mn.z};
  std::sort(e.begin(), e.end());
  return e;
}

TEST(OrientationBaseTest, TheSelectionsBoxBecomesAxisAligned) {
  struct Case {
    const char* name;
    int select;  // 0 nothing, 1 vertices of the first box, 2 its faces
    bool twoBoxes;
  } cases[] = {{"no selection: the whole object", 0, false},
               {"selected vertices", 1, true},
               {"selected faces", 2, true}};
  for (const Case& c : cases) {
    Obj o;
    std::vector<CVector> p;
    std::vector<Tri> t;
    Box(p, t, {1, 2, 3}, {3, 2, 1}, {20, 35, -50});
    if (c.twoBoxes) Box(p, t, {30, 0, 0}, {1, 1, 1}, {0, 10, 0});
    Build(o, p, t);
    if (c.select == 1)
      for (int i = 0; i < 14; ++i) o.Vertices[i].tag2 = 1;
    if (c.select == 2)
      for (int i = 0; i < 24; ++i) o.Faces[i].tag2 = 1;
    UnsetFromOrientedBox(&o);
    const std::vector<float> e = Extents(o, 0);
    EXPECT_NEAR(e[0], 2, 1e-3f) << c.name;
    EXPECT_NEAR(e[1], 4, 1e-3f) << c.name;
    EXPECT_NEAR(e[2], 6, 1e-3f) << c.name;
    // The box turns about its own centre.
    CVector mean{0, 0, 0};
    for (int i = 0; i < 8; ++i) mean += o.Vertices[i].Stok * 0.125f;
    ExpectNear(mean, {1, 2, 3}, 1e-3f, c.name);
    EXPECT_EQ(o.Modified, 1) << c.name;
  }
}

TEST(OrientationBaseTest, BadCornersAndNoFacesAreLeft) {
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  Box(p, t, {0, 0, 0}, {3, 2, 1}, {0, 30, 0});
  Build(o, p, t);
  o.Faces[3].v1 = 99;
  o.Modified = 0;
  const CVector before = o.Vertices[0].Stok;
  UnsetFromOrientedBox(&o);
  EXPECT_EQ(o.Vertices[0].Stok.x, before.x);
  EXPECT_EQ(o.Modified, 0);
  UnsetFromOrientedBox(nullptr);
}

// Heights after passes at the given levels, each scaling beyond it by 1.1.
float AfterPasses(float y, const std::vector<float>& levels, int dir) {
  for (float l : levels)
    if (dir > 0 ? y > l : y < l) y = (y - l) * 1.1f + l;
  return y;
}

TEST(StretchTest, PassesRunAtEvenLevelsFromTheSelectionsMean) {
  std::vector<float> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back(0.05f + i * 99.95f / 16);
  struct Case {
    const char* name;
    int dir;  // 1 StretchDown, -1 StretchUp
    float lo, hi, end;
    std::vector<float> levels;
  } cases[] = {
      {"down: top 4.5, five passes", 1, 0, 1, 4.5f, {0.5f, 1.3f, 2.1f, 2.9f, 3.7f}},
      {"up: bottom -3.5, five passes", -1, 0, 1, -3.5f, {0.5f, -0.3f, -1.1f, -1.9f, -2.7f}},
      {"down: at most 16 passes", 1, 0, 0.1f, 100, sixteen},
  };
  for (const Case& c : cases) {
    const std::vector<float> ys = {c.lo, c.hi, c.end, 0.5f, 1.0f, 3.0f, -2.0f, 0.25f};
    std::vector<CVector> p;
    for (float y : ys) p.push_back({0, y, 0});
    Obj o;
    Points(o, p, {1, 1, 0, 0, 0, 0, 0, 0});
    if (c.dir > 0) StretchDown(&o);
    else StretchUp(&o);
    for (size_t i = 0; i < ys.size(); ++i) {
      EXPECT_NEAR(o.Vertices[i].Stok.y, AfterPasses(ys[i], c.levels, c.dir), 1e-4f) << c.name << " y " << ys[i];
      EXPECT_EQ(o.Vertices[i].tag2, 0) << c.name;
    }
    EXPECT_EQ(o.Modified, 1);
  }
}

TEST(StretchTest, NoSelectionOrOneHeightMovesNothing) {
  struct Case {
    const char* name;
    std::vector<int> sel;
  } cases[] = {{"no selection", {0, 0, 0}}, {"one height", {1, 1, 0}}};
  for (const Case& c : cases)
    for (int dir : {1, -1}) {
      Obj o;
      Points(o, {{0, 1, 0}, {1, 1, 0}, {0, 5, 0}}, c.sel);
      if (dir > 0) StretchDown(&o);
      else StretchUp(&o);
      EXPECT_EQ(o.Vertices[2].Stok.y, 5) << c.name;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(o.Vertices[i].tag2, 0) << c.name;
      EXPECT_EQ(o.Modified, 1) << c.name;
    }
}

}  // namespace fitting_test
