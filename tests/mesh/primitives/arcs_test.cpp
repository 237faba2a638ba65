// Half-ring generators: Arc, the half-pipe Arc1 and the smooth Arc0.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

// Volume of the bar: n segments of a half annulus, times the depth.
double BarVolume(int n, double a, double b, double d) { return n * 0.5 * std::sin(M_PI / n) * (b * b - a * a) * 2 * d; }

// Every wall, top and bottom face of segment i points away from the middle of
// that segment (the mean of the corners of rings i and i + 1).
void ExpectWallsOutward(const CObject3D& o, int n, int perRing) {
  if (n < 2) return;  // one segment is flat: its top and bottom have no area
  for (int f = 0; f < 8 * n; ++f) {
    const int i = f / 8;
    CVector middle{0, 0, 0};
    for (int q = 0; q < 4; ++q) middle += o.Vertices[perRing * i + q].Stok + o.Vertices[perRing * (i + 1) + q].Stok;
    middle *= 1.0f / 8;
    const CFace& t = o.Faces[f];
    const CVector p = o.Vertices[t.v0].Stok, q = o.Vertices[t.v1].Stok, r = o.Vertices[t.v2].Stok;
    CVector w;
    w.cross(r - p, q - p);
    EXPECT_GT(w.dot((p + q + r) * (1.0f / 3) - middle), 0) << "face " << f;
  }
}

struct Case {
  const char* name;
  std::function<void(CObject3D&, int)> build;
  int perRing;  // 8 for Arc and Arc1, 4 for Arc0
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"Arc", [](CObject3D& o, int n) { o.Arc(1, 0.2f, n); }, 8},
      {"Arc1", [](CObject3D& o, int n) { o.Arc1(0.8f, 1, 2, n); }, 8},
      {"Arc0", [](CObject3D& o, int n) { o.Arc0(1, 0.2f, n); }, 4},
  };
  return cases;
}

TEST(Arcs, CountsAndShape) {
  for (const Case& c : Cases()) {
    for (int n : {1, 2, 5, 16}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
      Obj o;
      c.build(o, n);
      ASSERT_EQ(o.nVertices, c.perRing == 8 ? 8 * n + 16 : 4 * n + 4);
      ASSERT_EQ(o.nFaces, 8 * n + 4);
      EXPECT_STREQ(o.Name, "OBJ");
      EXPECT_EQ(o.Status, 0);
      ExpectFacesWellFormed(o, 0);
      if (c.name == std::string("Arc1")) {
        EXPECT_NEAR(Volume(o), BarVolume(n, 0.8, 1, 2), 1e-5);
      } else {
        EXPECT_NEAR(Volume(o), BarVolume(n, 1, 1.2, 0.2), 1e-5);
      }
      ExpectWallsOutward(o, n, c.perRing);
    }
  }
}

TEST(Arcs, ArcKnownAnswer) {
  Obj o;
  o.Arc(1, 0.2f, 2);
  ASSERT_EQ(o.nVertices, 32);
  ASSERT_EQ(o.nFaces, 20);
  // Ring 1, inner top: straight below the centre, lifted by (2R + W) / 2.
  EXPECT_NEAR(o.Vertices[9].Stok.x, 0, 1e-6);
  EXPECT_FLOAT_EQ(o.Vertices[9].Stok.y, 0.1f);
  EXPECT_FLOAT_EQ(o.Vertices[9].Stok.z, 0.2f);
  EXPECT_FLOAT_EQ(o.Vertices[17].Stok.x, 1);
  EXPECT_FLOAT_EQ(o.Vertices[17].Stok.y, 1.1f);
  EXPECT_FLOAT_EQ(o.Vertices[17].Stok.z, 0.2f);
  EXPECT_FLOAT_EQ(o.Vertices[11].Stok.y, 1.1f - 1.2f);
  const float v[8] = {0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 1};
  for (int q = 0; q < 8; ++q) {
    EXPECT_FLOAT_EQ(o.Vertices[8 + q].Map.u, 0.5f);
    EXPECT_FLOAT_EQ(o.Vertices[8 + q].Map.v, v[q]);
  }
  // End caps: the start at -pi with the single-precision sine, the end on y = shift.
  EXPECT_EQ(o.Vertices[24].Stok.x, -1.0f);
  EXPECT_FLOAT_EQ(o.Vertices[24].Stok.y, 1.1f + 8.742278e-8f);
  EXPECT_EQ(o.Vertices[24].Stok.z, -0.2f);
  EXPECT_EQ(o.Vertices[31].Stok.x, 1.2f);
  EXPECT_FLOAT_EQ(o.Vertices[31].Stok.y, 1.1f);
  ExpectFace(o.Faces[0], 0, 8, 9);
  ExpectFace(o.Faces[1], 0, 9, 1);
  ExpectFace(o.Faces[12], 13, 21, 23);
  ExpectFace(o.Faces[16], 24, 25, 27);
  ExpectFace(o.Faces[19], 30, 29, 28);
  EXPECT_EQ(o.Faces[19].mp2.u, 0.0f);
  EXPECT_EQ(o.Faces[19].mp2.v, 1.0f);
}

TEST(Arcs, Arc0AndArc1KnownAnswers) {
  Obj s;
  s.Arc0(1, 0.2f, 2);
  ASSERT_EQ(s.nVertices, 12);
  ExpectFace(s.Faces[16], 0, 1, 3);
  ExpectFace(s.Faces[17], 0, 3, 2);
  ExpectFace(s.Faces[18], 10, 11, 9);
  ExpectFace(s.Faces[4], 1, 5, 7);
  EXPECT_FLOAT_EQ(s.Vertices[9].Stok.y, 1.1f);
  EXPECT_FLOAT_EQ(s.Vertices[9].Stok.z, 0.2f);
  EXPECT_FLOAT_EQ(s.Vertices[7].Map.v, 1);

  // The half-pipe is lifted by (2 R1 + H) / 2 = 1.8: the middle of its bottom
  // wall (radius 0.9) ends at 0.9.
  Obj p;
  p.Arc1(0.8f, 1, 2, 2);
  EXPECT_FLOAT_EQ(p.Vertices[8].Stok.y, 1.0f);
  EXPECT_FLOAT_EQ(p.Vertices[10].Stok.y, 0.8f);
  EXPECT_FLOAT_EQ(p.Vertices[9].Stok.z, 2);
  EXPECT_FLOAT_EQ(p.Vertices[28].Stok.x, 0.8f);
  EXPECT_FLOAT_EQ(p.Vertices[28].Stok.y, 1.8f);
}

TEST(Arcs, CountsOutOfRangeAndSizesNotFinite) {
  for (const Case& c : Cases()) {
    for (int n : {0, -1, INT_MIN}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
      Obj o;
      c.build(o, 3);
      c.build(o, n);
      ExpectNoGeometry(o);
    }
    Obj big;
    c.build(big, INT_MAX);
    EXPECT_EQ(big.nFaces, 8 * 4096 + 4) << c.name;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<const char*, std::function<void(CObject3D&)>>> cases = {
      {"Arc radius", [&](CObject3D& o) { o.Arc(nan, 0.2f, 4); }},
      {"Arc width", [&](CObject3D& o) { o.Arc(1, inf, 4); }},
      {"Arc overflow", [&](CObject3D& o) { o.Arc(3e38f, 3e38f, 4); }},
      {"Arc1", [&](CObject3D& o) { o.Arc1(1, nan, 1, 4); }},
      {"Arc1 depth", [&](CObject3D& o) { o.Arc1(1, 2, -inf, 4); }},
      {"Arc0", [&](CObject3D& o) { o.Arc0(nan, nan, 4); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Obj o;
    c.second(o);
    EXPECT_EQ(o.nVertices, 0);
    EXPECT_EQ(o.nFaces, 0);
  }
}

}  // namespace
