// Shapes along a path: the sweep's rings, side faces and caps on open and
// closed paths, its mapping, the sections, and the placed copies' turn.
#include "modelling/generate/pathshapes.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace pathshapes_test {

// m points along x, 2 apart; closed: the last point back on the first.
std::vector<CVector> Line(int m) {
  std::vector<CVector> p;
  for (int i = 0; i < m; ++i) p.push_back({2.0f * i, 0, 0});
  return p;
}
std::vector<CVector> Square() { return {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 0.0005f}}; }

int DistinctPositions(const CObject3D& o) {
  std::set<PosKey> s;
  for (int i = 0; i < o.nVertices; ++i) s.insert(Key(o.Vertices[i].Stok));
  return (int)s.size();
}

// Faces whose three corners lie on one ring of n vertices (the caps).
int FacesOnOneRing(const CObject3D& o, const std::vector<CVector>& path, float radius) {
  int count = 0;
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    for (size_t u = 0; u < path.size(); ++u) {
      const CVector c = path[u];
      auto near = [&](int v) { return f_abs(o.Vertices[v].Stok.x - c.x) < 1e-4f && (o.Vertices[v].Stok - c).Norme() < radius; };
      if (near(t.v0) && near(t.v1) && near(t.v2)) {
        ++count;
        break;
      }
    }
  }
  return count;
}

CObject3D* Sweep(const std::vector<CVector>& path, int n, float s = 0.5f) {
  CVector section[16];
  EXPECT_EQ(ShapeSection(n, s, section), n);
  return ShapedObjectFromFig(path.data(), (int)path.size(), section, n);
}

}  // namespace pathshapes_test

using namespace pathshapes_test;

TEST(ShapedObjectFromFig, CountsOfRingsSidesAndCaps) {
  struct Case {
    const char* name;
    std::vector<CVector> path;
    int n, positions, faces, caps;  // caps: faces on one ring, -1 not counted
  } cases[] = {
      {"open path of 5, quad: 4 rings, 3 segments, 2 caps of 2", Line(5), 4, 16, 28, 4},
      {"closed path of 5, quad: 4 rings, 4 segments, no caps", Square(), 4, 16, 32, -1},
      {"open path of 5, line: no caps", Line(5), 2, 8, 12, 0},
      {"two points, triangle: one ring, two caps", Line(2), 3, 3, 2, 2},
      {"open path of 3, circle 16", Line(3), 16, 32, 2 * 16 + 2 * 14, 28},
  };
  for (const Case& c : cases) {
    CObject3D* o = Sweep(c.path, c.n);
    ASSERT_NE(o, nullptr) << c.name;
    EXPECT_EQ(DistinctPositions(*o), c.positions) << c.name;
    EXPECT_EQ(o->nFaces, c.faces) << c.name;
    if (c.caps >= 0) {
      EXPECT_EQ(FacesOnOneRing(*o, c.path, 2.0f), c.caps) << c.name;
    }
    EXPECT_STREQ(o->Name, "SHAPEDFIG");
    ExpectFacesWellFormed(*o, 0);
    for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].tag2, 0);
    DeleteObject(o);
  }
}

TEST(ShapedObjectFromFig, LastPointHasNoRingAndRingsStandAcrossThePath) {
  CObject3D* o = Sweep(Line(5), 4, 0.5f);
  ASSERT_NE(o, nullptr);
  float maxX = -1e9f;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector p = o->Vertices[i].Stok;
    maxX = fmaxf(maxX, p.x);
    // Each quad corner is s root 2 from the path, in the plane across it.
    EXPECT_NEAR(sqrtf(p.y * p.y + p.z * p.z), 0.5f * 1.4142135f, 1e-5f);
    EXPECT_NEAR(fmodf(p.x, 2.0f), 0.0f, 1e-5f);
  }
  EXPECT_NEAR(maxX, 6.0f, 1e-5f);
  DeleteObject(o);
}

TEST(ShapedObjectFromFig, LineBandHasEveryQuadTwiceInOppositeWindings) {
  CObject3D* o = Sweep(Line(5), 2);
  ASSERT_NE(o, nullptr);
  // Faces 2j and 2j + 1 make one quad; the second section edge runs back.
  std::map<std::vector<PosKey>, std::vector<CVector>> quads;
  for (int f = 0; f + 1 < o->nFaces; f += 2) {
    const CFace& a = o->Faces[f];
    const CFace& b = o->Faces[f + 1];
    std::set<PosKey> corners;
    for (int v : {a.v0, a.v1, a.v2, b.v0, b.v1, b.v2}) corners.insert(Key(o->Vertices[v].Stok));
    const std::vector<PosKey> k(corners.begin(), corners.end());
    EXPECT_EQ(k.size(), 4u);
    EXPECT_NEAR(WindingNormal(*o, a).dot(WindingNormal(*o, b)), 1.0f, 1e-5f);
    quads[k].push_back(WindingNormal(*o, a));
  }
  EXPECT_EQ(quads.size(), 3u);
  for (const auto& e : quads) {
    EXPECT_EQ(e.second.size(), 2u);
    if (e.second.size() == 2) {
      EXPECT_NEAR(e.second[0].dot(e.second[1]), -1.0f, 1e-5f);
    }
  }
  DeleteObject(o);
}

TEST(ShapedObjectFromFig, TwoCapsOnOneRingFaceOppositeWays) {
  CObject3D* o = Sweep(Line(2), 3);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->nFaces, 2);
  EXPECT_NEAR(WindingNormal(*o, o->Faces[0]).dot(WindingNormal(*o, o->Faces[1])), -1.0f, 1e-5f);
  DeleteObject(o);
}

TEST(ShapedObjectFromFig, SideMappingAlongAndRoundWithTheSeamAtOne) {
  const std::vector<CVector> path = Line(5);
  CObject3D* o = Sweep(path, 4);
  ASSERT_NE(o, nullptr);
  // Face 0: (0, 0), (1/4, 0), (1/4, 1/4); the wrapping edge of ring 0 reaches v = 1.
  EXPECT_FLOAT_EQ(o->Faces[0].mp1.x, 0.25f);
  EXPECT_FLOAT_EQ(o->Faces[0].mp2.y, 0.25f);
  EXPECT_FLOAT_EQ(o->Faces[6].mp2.y, 1.0f);
  EXPECT_FLOAT_EQ(o->Faces[7].mp1.y, 1.0f);
  // Split at the seams: each corner's vertex carries the corner's mapping.
  EXPECT_GT(o->nVertices, 16);
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& t = o->Faces[f];
    EXPECT_EQ(o->Vertices[t.v0].Map.x, t.mp0.x);
    EXPECT_EQ(o->Vertices[t.v2].Map.y, t.mp2.y);
  }
  DeleteObject(o);
}

TEST(ShapedObjectFromFig, SectionWithoutExtentMapsItsCapsToZero) {
  // Three section points on one line: no y extent.
  const CVector flat[3] = {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  const std::vector<CVector> path = Line(3);
  CObject3D* o = ShapedObjectFromFig(path.data(), 3, flat, 3);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->nFaces, 2 * 2 * 3 - 4);
  for (int f = 6; f < o->nFaces; ++f) {
    const CFace& t = o->Faces[f];
    EXPECT_EQ(t.mp0.y, 0.0f);
    EXPECT_EQ(t.mp1.y, 0.0f);
    EXPECT_EQ(t.mp2.y, 0.0f);
    EXPECT_FALSE(__nanish(t.mp0.x) || __nanish(t.mp1.x) || __nanish(t.mp2.x));
  }
  DeleteObject(o);
}

TEST(ShapedObjectFromFig, RefusesShortPathsSectionsAndEmptySweeps) {
  CVector section[4];
  ShapeSection(4, 1.0f, section);
  const std::vector<CVector> two = Line(2);
  EXPECT_EQ(ShapedObjectFromFig(two.data(), 1, section, 4), nullptr);
  EXPECT_EQ(ShapedObjectFromFig(two.data(), 0, section, 4), nullptr);
  EXPECT_EQ(ShapedObjectFromFig(nullptr, 2, section, 4), nullptr);
  EXPECT_EQ(ShapedObjectFromFig(two.data(), 2, section, 1), nullptr);
  EXPECT_EQ(ShapedObjectFromFig(two.data(), 2, nullptr, 4), nullptr);
  // A line along two points has no face.
  EXPECT_EQ(ShapedObjectFromFig(two.data(), 2, section, 2), nullptr);
}

TEST(ShapeSection, PointsOfEachSection) {
  struct Case {
    int n;
    CVector second;
  } cases[] = {
      {2, {0, 1, 0}}, {3, {2, 1, 0}}, {4, {1, -1, 0}}, {8, {0.70710677f, 0.70710677f, 0}}, {16, {0.9238795f, 0.38268343f, 0}},
  };
  for (const Case& c : cases) {
    CVector p[16];
    ASSERT_EQ(ShapeSection(c.n, 1.0f, p), c.n);
    EXPECT_NEAR(p[1].x, c.second.x, 1e-6f) << c.n;
    EXPECT_NEAR(p[1].y, c.second.y, 1e-6f) << c.n;
    EXPECT_EQ(p[1].z, 0.0f);
  }
  CVector p[8];
  EXPECT_EQ(ShapeSection(5, 1.0f, p), 0);
  EXPECT_EQ(ShapeSection(4, 1.0f, nullptr), 0);
}

TEST(ShapedSampleRotation, TurnsTheYAxisAcrossTheSegment) {
  const CVector dirs[] = {{1, 0, 0}, {0, 0, 1}, {1, 1, 0}, {-2, 0.5f, 3}, {0, 1, 0}};
  for (const CVector& d : dirs) {
    const CVector rot = ShapedSampleRotation(CVector{1, 2, 3}, CVector{1, 2, 3} + d);
    CMatrix M;
    M.Id();
    M.RotationDegre(rot.x, rot.y, rot.z);
    const CVector y = CVector{0, 1, 0} * M;
    CVector want;
    want.Base(d, 0);
    EXPECT_NEAR(y.x, want.x, 1e-4f) << d.x << " " << d.y << " " << d.z;
    EXPECT_NEAR(y.y, want.y, 1e-4f);
    EXPECT_NEAR(y.z, want.z, 1e-4f);
    EXPECT_NEAR(y.dot(d), 0.0f, 1e-4f);
  }
}

TEST(ShapedSampleCopy, PlacedNamedAndReversedOnRequest) {
  Obj model;
  model.Cube(1, 1, 1);
  model.CalculateNormals(-1);
  for (bool reversed : {false, true}) {
    CObject3D* c = ShapedSampleCopy(&model, reversed, CVector{1, 2, 3}, CVector{3, 2, 3}, 12);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->Name, "SMAPLE12");
    EXPECT_EQ(c->Coo.x, 1.0f);
    EXPECT_EQ(c->Coo.z, 3.0f);
    EXPECT_NEAR(WindingNormal(*c, c->Faces[0]).dot(WindingNormal(model, model.Faces[0])), reversed ? -1.0f : 1.0f, 1e-5f);
    DeleteObject(c);
  }
  model.Faces[0].v1 = 100;
  EXPECT_EQ(ShapedSampleCopy(&model, false, CVector{0, 0, 0}, CVector{1, 0, 0}, 0), nullptr);
  EXPECT_EQ(ShapedSampleCopy(nullptr, false, CVector{0, 0, 0}, CVector{1, 0, 0}, 0), nullptr);
}
