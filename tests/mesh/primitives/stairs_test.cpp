// Stairs (Escalier, Escalier2) and tunnel pieces (Tunnel, Tunnel2).
#include <gtest/gtest.h>
#include <string.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

// True when every edge, taken by the positions of its ends, is run once in each
// direction by the faces: a closed surface, consistently wound, without cracks.
bool Watertight(const CObject3D& o) {
  typedef std::tuple<long, long, long> Key;
  auto key = [](const CVector& p) {
    return Key(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
  };
  std::map<std::pair<Key, Key>, int> edges;
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int i = 0; i < 3; ++i) {
      const Key a = key(o.Vertices[c[i]].Stok), b = key(o.Vertices[c[(i + 1) % 3]].Stok);
      if (a != b) ++edges[{a, b}];
    }
  }
  for (const auto& e : edges) {
    auto back = edges.find({e.first.second, e.first.first});
    if (back == edges.end() || back->second != e.second) return false;
  }
  return true;
}

void ExpectWellFormed(const CObject3D& o) {
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int i = 0; i < 3; ++i) {
      ASSERT_GE(c[i], 0) << "face " << f;
      ASSERT_LT(c[i], o.nVertices) << "face " << f;
      EXPECT_EQ(t.v[i], o.Vertices + c[i]);
    }
    EXPECT_EQ(t.tag, 0);
    EXPECT_EQ(t.tag2, 0);
    EXPECT_EQ(t.nT, 0);
    EXPECT_EQ(t.nL, 0);
  }
  for (int v = 0; v < o.nVertices; ++v) EXPECT_EQ(o.Vertices[v].tag, 0);
}

void ExpectAt(const CVector& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, 1e-5);
  EXPECT_NEAR(p.y, y, 1e-5);
  EXPECT_NEAR(p.z, z, 1e-5);
}

// Cross-section of a tunnel: the band under the top edge and the half polygon of
// `segments` sides of the arch.
double TunnelArea(float c, float d, int segments) {
  const double w = c / 2, B = d / 2 - 0.9 * (d - w);
  return 2 * w * (d / 2 - B) + segments * 0.5 * std::sin(M_PI / segments) * w * w;
}

// ---------------------------------------------------------------------------
// Stairs

TEST(Stairs, CountsClosedSolid) {
  // Straight flights of run 4, thickness 1, width 2, rise 0.5 a step: each step a
  // slab whose underside rises with the flight, c e (d - r / 2) in all.
  for (int s : {2, 3, 7}) {
    for (bool shared : {false, true}) {
      SCOPED_TRACE(std::to_string(s) + (shared ? " Escalier2" : " Escalier"));
      Obj o;
      const float f = 0.5f * (s - 1);
      if (shared)
        o.Escalier2(4, 1, 2, f, s, -1, 0);
      else
        o.Escalier(4, 1, 2, f, s, -1, 0);
      ASSERT_EQ(o.nVertices, shared ? 20 * s + 4 : 22 * s + 2);
      ASSERT_EQ(o.nFaces, 12 * s);
      EXPECT_STREQ(o.Name, "OBJ");
      ExpectWellFormed(o);
      EXPECT_TRUE(Watertight(o));
      EXPECT_NEAR(std::fabs(Volume(o)), 4 * 2 * (1 - 0.25), 1e-4);
    }
  }
}

TEST(Stairs, StraightKnownAnswer) {
  Obj o;
  o.Escalier(4, 1, 2, 0.5f, 2, -1, 0);
  ASSERT_EQ(o.nVertices, 46);
  ASSERT_EQ(o.nFaces, 24);
  // First tread from x 0 to c/2 at d/2, the second from c/2 to c at f + d/2.
  ExpectAt(o.Vertices[16].Stok, 0, 0.5f, 1);
  ExpectAt(o.Vertices[18].Stok, 2, 0.5f, -1);
  ExpectAt(o.Vertices[24].Stok, 2, 1, 1);
  ExpectAt(o.Vertices[26].Stok, 4, 1, -1);
  // The end face at x = c from the underside 2f - d/2 up to f + d/2.
  ExpectAt(o.Vertices[42].Stok, 4, 0.5f, 1);
  ExpectAt(o.Vertices[43].Stok, 4, 1, 1);
  ExpectAt(o.Vertices[45].Stok, 4, 0.5f, -1);
  ExpectFace(o.Faces[22], 45, 44, 43);
  ExpectFace(o.Faces[23], 45, 43, 42);
  // Step 1 in full order: underside, tread, inner piece, outer piece, riser.
  ExpectFace(o.Faces[10], 20, 21, 22);
  ExpectFace(o.Faces[14], 28, 29, 31);
  ExpectFace(o.Faces[16], 29, 30, 31);
  ExpectFace(o.Faces[17], 37, 36, 34);
  ExpectFace(o.Faces[21], 41, 39, 38);
  ExpectAt(o.Vertices[29].Stok, 2, 0.5f, -1);  // b + 9: the tread below
  ExpectAt(o.Vertices[20].Stok, 2, 0, 1);      // b: the underside at boundary 1
  EXPECT_EQ(o.Vertices[9].Map.u, 1.0f);
  EXPECT_EQ(o.Vertices[9].Map.v, 1.0f);
  EXPECT_EQ(o.Vertices[33].Map.u, 0.0f);
  EXPECT_EQ(o.Vertices[33].Map.v, 1.0f);
  ExpectFace(o.Faces[0], 1, 3, 2);
}

TEST(Stairs, SharedCornersOfEscalier2) {
  Obj o, full;
  o.Escalier2(4, 1, 2, 1, 3, -1, 0);
  full.Escalier(4, 1, 2, 1, 3, -1, 0);
  // Step 1 reuses step 0's end corners; step 2 reuses step 1's.
  ExpectFace(o.Faces[10], 15, 14, 20);
  ExpectFace(o.Faces[14], 7, 6, 29);
  ExpectFace(o.Faces[18], 35, 10, 11);
  ExpectFace(o.Faces[22], 21, 20, 40);
  ExpectFace(o.Faces[26], 30, 29, 49);
  ExpectFace(o.Faces[30], 55, 34, 35);
  // Building a step remaps the corners it shares.
  EXPECT_EQ(o.Vertices[14].Map.u, 1.0f);
  EXPECT_EQ(o.Vertices[14].Map.v, 0.0f);
  EXPECT_EQ(o.Vertices[10].Map.u, 1.0f);
  EXPECT_EQ(o.Vertices[10].Map.v, 1.0f);
  EXPECT_EQ(o.Vertices[11].Map.u, 0.0f);
  EXPECT_EQ(o.Vertices[11].Map.v, 1.0f);
  // The same solid as Escalier: every face at the same place.
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& a = o.Faces[f];
    const CFace& b = full.Faces[f];
    const int ia[3] = {a.v0, a.v1, a.v2}, ib[3] = {b.v0, b.v1, b.v2};
    for (int i = 0; i < 3; ++i) {
      const CVector& p = o.Vertices[ia[i]].Stok;
      const CVector& q = full.Vertices[ib[i]].Stok;
      EXPECT_NEAR(p.x, q.x, 1e-5) << f;
      EXPECT_NEAR(p.y, q.y, 1e-5) << f;
      EXPECT_NEAR(p.z, q.z, 1e-5) << f;
    }
  }
}

TEST(Stairs, TurningStairs) {
  // Radius 3, width 1, 30 degrees a step: the sides run at radii 2.5 and 3.5.
  Obj o;
  o.Escalier(4, 1, 1, 2, 5, 3, 30);
  ASSERT_EQ(o.nVertices, 112);
  EXPECT_TRUE(Watertight(o));
  for (int v = 0; v < o.nVertices; ++v) {
    const CVector& p = o.Vertices[v].Stok;
    const float radius = std::sqrt(p.x * p.x + p.z * p.z);
    EXPECT_TRUE(std::fabs(radius - 2.5f) < 1e-5f || std::fabs(radius - 3.5f) < 1e-5f) << v;
  }
  // The end of the flight at 150 degrees.
  EXPECT_NEAR(o.Vertices[o.nVertices - 4].Stok.x, 3.5 * std::sin(150 * M_PI / 180), 1e-5);
  EXPECT_NEAR(o.Vertices[o.nVertices - 4].Stok.z, 3.5 * std::cos(150 * M_PI / 180), 1e-5);

  // No angle: every boundary in the plane x = 0; with l = 0.75 e the inner side
  // runs at e / 4.
  Obj flat;
  flat.Escalier2(4, 1, 2, 1, 3, 1.5f, 0);
  for (int v = 0; v < flat.nVertices; ++v) EXPECT_EQ(flat.Vertices[v].Stok.x, 0.0f);
  EXPECT_FLOAT_EQ(flat.Vertices[2].Stok.z, 0.5f);
  EXPECT_FLOAT_EQ(flat.Vertices[0].Stok.z, 2.5f);
}

// ---------------------------------------------------------------------------
// Tunnels

TEST(Stairs, TunnelKnownAnswer) {
  Obj o;
  o.Tunnel(2, 3, 4, 2);
  ASSERT_EQ(o.nVertices, 36);
  ASSERT_EQ(o.nFaces, 20);
  EXPECT_STREQ(o.Name, "OBJ");
  ExpectWellFormed(o);
  EXPECT_TRUE(Watertight(o));
  // w = 1, B = 1.5 - 0.9 (3 - 1) = -0.3; the arch at 0, 60, 120 and 180 degrees.
  ExpectAt(o.Vertices[0].Stok, 1, 1.5f, -2);
  ExpectAt(o.Vertices[1].Stok, 1, -0.3f, -2);
  ExpectAt(o.Vertices[2].Stok, 0.5f, -0.3f - 0.8660254f, -2);
  ExpectAt(o.Vertices[3].Stok, -0.5f, -0.3f - 0.8660254f, -2);
  ExpectAt(o.Vertices[4].Stok, -1, -0.3f, -2);
  ExpectAt(o.Vertices[5].Stok, -1, 1.5f, -2);
  ExpectAt(o.Vertices[8].Stok, 0.5f, -0.3f - 0.8660254f, 2);
  // Mapping across the profile: ((x + w) / c, (H + y) / d), H = 0.45 (d - w) + w.
  EXPECT_FLOAT_EQ(o.Vertices[0].Map.u, 1);
  EXPECT_FLOAT_EQ(o.Vertices[0].Map.v, (1.9f + 1.5f) / 3);
  EXPECT_FLOAT_EQ(o.Vertices[10].Map.u, 0);
  // Two caps of two quads each, then a wall for every profile edge.
  ExpectFace(o.Faces[0], 0, 1, 4);
  ExpectFace(o.Faces[1], 0, 4, 5);
  ExpectFace(o.Faces[2], 11, 10, 7);
  ExpectFace(o.Faces[4], 1, 2, 3);
  ExpectFace(o.Faces[7], 10, 8, 7);
  ExpectFace(o.Faces[8], 15, 14, 13);
  ExpectFace(o.Faces[19], 35, 33, 32);
  EXPECT_EQ(o.Faces[1].mp2.v, 1.0f);
  EXPECT_EQ(o.Faces[8].mp1.u, 0.0f);  // walls get no corner mapping
  ExpectAt(o.Vertices[32].Stok, -1, 1.5f, -2);
  ExpectAt(o.Vertices[33].Stok, 1, 1.5f, -2);
  EXPECT_EQ(o.Vertices[33].Map.u, 1.0f);
  EXPECT_EQ(o.Vertices[33].Map.v, 1.0f);
  EXPECT_NEAR(std::fabs(Volume(o)), TunnelArea(2, 3, 3) * 4, 1e-4);
}

TEST(Stairs, TunnelCountsAndForms) {
  for (int n : {0, 1, 2, 5, 9}) {
    SCOPED_TRACE(n);
    Obj o;
    o.Tunnel(2, 3, 4, n);
    ASSERT_EQ(o.nVertices, 12 * n + 12);
    ASSERT_EQ(o.nFaces, 8 * n + 4);
    ExpectWellFormed(o);
    EXPECT_TRUE(Watertight(o));
    if (n > 0) {
      EXPECT_NEAR(std::fabs(Volume(o)), TunnelArea(2, 3, 2 * n - 1) * 4, 1e-4);
    }
  }
  // No segments: a flat double-sided strip along the top edge.
  Obj strip;
  strip.Tunnel(2, 3, 4, 0);
  ExpectAt(strip.Vertices[1].Stok, -1, 1.5f, -2);
  EXPECT_NEAR(Volume(strip), 0, 1e-6);

  for (int n : {3, 4, 5, 11}) {
    SCOPED_TRACE(n);
    Obj o;
    strcpy(o.Name, "kept");
    o.Tunnel2(2, 3, 4, n);
    ASSERT_EQ(o.nVertices, 6 * n + 6);
    ASSERT_EQ(o.nFaces, 4 * n);
    EXPECT_STREQ(o.Name, "kept");
    ExpectWellFormed(o);
    EXPECT_TRUE(Watertight(o));
    EXPECT_NEAR(std::fabs(Volume(o)), TunnelArea(2, 3, n - 2) * 4, 1e-4);
  }
  // Three segments: an arch of two points (w, B) and (-w, B); fan caps.
  Obj t;
  t.Tunnel2(2, 3, 4, 3);
  ExpectAt(t.Vertices[1].Stok, 1, -0.3f, -2);
  ExpectAt(t.Vertices[2].Stok, -1, -0.3f, -2);
  ExpectFace(t.Faces[0], 0, 1, 2);
  ExpectFace(t.Faces[1], 4, 6, 5);
  ExpectFace(t.Faces[3], 4, 7, 6);
  ExpectFace(t.Faces[4], 11, 10, 9);
  EXPECT_EQ(t.Faces[0].mp1.u, 0.0f);
}

// The face lists of the stairs and tunnels wind them the other way round from the
// boxes: by the winding rule their normals point into the solid.
TEST(Stairs, WoundInwards) {
  Obj a, b, c, d;
  a.Escalier(4, 1, 2, 0.5f, 3, -1, 0);
  b.Escalier2(4, 1, 2, 0.5f, 3, 2, 20);
  c.Tunnel(2, 3, 4, 3);
  d.Tunnel2(2, 3, 4, 6);
  EXPECT_NEAR(Volume(a), -7, 1e-4);
  EXPECT_LT(Volume(b), 0);
  EXPECT_NEAR(Volume(c), -TunnelArea(2, 3, 5) * 4, 1e-4);
  EXPECT_NEAR(Volume(d), -TunnelArea(2, 3, 4) * 4, 1e-4);
}

// ---------------------------------------------------------------------------
// Counts from outside and sizes that are not finite

TEST(Stairs, CountsOutOfRangeAndSizesNotFinite) {
  struct Case {
    const char* name;
    std::function<void(CObject3D&, int)> build;
    std::vector<int> refused;
  };
  const std::vector<Case> cases = {
      {"Escalier", [](CObject3D& o, int n) { o.Escalier(4, 1, 2, 1, n, -1, 0); }, {1, 0, -3, INT_MIN}},
      {"Escalier2", [](CObject3D& o, int n) { o.Escalier2(4, 1, 2, 1, n, 2, 10); }, {1, 0, -3, INT_MIN}},
      {"Tunnel", [](CObject3D& o, int n) { o.Tunnel(2, 3, 4, n); }, {-1, INT_MIN}},
      {"Tunnel2", [](CObject3D& o, int n) { o.Tunnel2(2, 3, 4, n); }, {2, 1, 0, -1, INT_MIN}},
  };
  for (const Case& c : cases) {
    for (int n : c.refused) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
      Obj o;
      c.build(o, 4);
      c.build(o, n);
      ExpectNoGeometry(o);
    }
  }
  Obj big;
  big.Escalier(4, 1, 2, 1, INT_MAX, -1, 0);
  EXPECT_EQ(big.nVertices, 22 * 4096 + 2);
  Obj big2;
  big2.Escalier2(4, 1, 2, 1, 1 << 24, -1, 0);
  EXPECT_EQ(big2.nVertices, 20 * 4096 + 4);
  Obj tunnel;
  tunnel.Tunnel(2, 3, 4, INT_MAX);
  EXPECT_EQ(tunnel.nFaces, 8 * 4096 + 4);
  Obj tunnel2;
  tunnel2.Tunnel2(2, 3, 4, INT_MAX);
  EXPECT_EQ(tunnel2.nFaces, 4 * 4096);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<const char*, std::function<void(CObject3D&)>>> sizes = {
      {"Escalier run", [&](CObject3D& o) { o.Escalier(nan, 1, 2, 1, 3, -1, 0); }},
      {"Escalier rise", [&](CObject3D& o) { o.Escalier(4, 1, 2, inf, 3, -1, 0); }},
      {"Escalier angle", [&](CObject3D& o) { o.Escalier(4, 1, 2, 1, 3, 2, nan); }},
      {"Escalier2 width", [&](CObject3D& o) { o.Escalier2(4, 1, nan, 1, 3, -1, 0); }},
      {"Tunnel", [&](CObject3D& o) { o.Tunnel(nan, 3, 4, 2); }},
      {"Tunnel depth", [&](CObject3D& o) { o.Tunnel(2, 3, inf, 2); }},
      {"Tunnel2", [&](CObject3D& o) { o.Tunnel2(2, nan, 4, 5); }},
  };
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.first);
    Obj o;
    c.second(o);
    EXPECT_EQ(o.nVertices, 0);
    EXPECT_EQ(o.nFaces, 0);
  }
  // A radius that is not a number is not above 0: a straight flight.
  Obj straight;
  straight.Escalier(4, 1, 2, 1, 2, nan, 30);
  EXPECT_EQ(straight.nVertices, 46);
  EXPECT_EQ(straight.Vertices[17].Stok.x, 2.0f);
}

}  // namespace
