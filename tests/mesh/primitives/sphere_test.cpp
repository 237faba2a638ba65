// Sphere, dome and bone generators, and the reversal of face winding.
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

struct Gen {
  const char* name;
  int least;  // smallest segment count built
  std::function<void(CObject3D&, int)> build;
  std::function<int(int)> vertices;
};

const std::vector<Gen>& Generators() {
  static const std::vector<Gen> gens = {
      {"Sphere", 2, [](CObject3D& o, int n) { o.Sphere(1, n); }, [](int n) { return n * (n - 1) + 2; }},
      {"OpenSphere", 2, [](CObject3D& o, int n) { o.OpenSphere(1, n); }, [](int n) { return (n - 1) * (n + 1) + 2; }},
      {"OpenSphereTri", 2, [](CObject3D& o, int n) { o.OpenSphereTri(1, n); },
       [](int n) { return (n - 1) * (n + 1) + 2; }},
      {"OpenSphere2", 3, [](CObject3D& o, int n) { o.OpenSphere2(1, n); }, [](int n) { return (n - 1) * (n + 1) + 2; }},
      {"OpenSphere2 flag", 3, [](CObject3D& o, int n) { o.OpenSphere2(1, n, 1); },
       [](int n) { return (n - 1) * (n + 1) + 2; }},
      {"OpenSphere3", 2, [](CObject3D& o, int n) { o.OpenSphere3(1, n); }, [](int n) { return n * (n + 1); }},
      {"OpenSphere3 flag", 2, [](CObject3D& o, int n) { o.OpenSphere3(1, n, 1); }, [](int n) { return n * (n + 1); }},
  };
  return gens;
}

TEST(Sphere, CountsAndShape) {
  for (const Gen& g : Generators()) {
    for (int n = g.least; n <= 9; n += 2) {
      SCOPED_TRACE(std::string(g.name) + " " + std::to_string(n));
      Obj o;
      g.build(o, n);
      ASSERT_EQ(o.nVertices, g.vertices(n));
      ASSERT_EQ(o.nFaces, 2 * n * (n - 1));
      EXPECT_STREQ(o.Name, "OBJ");
      EXPECT_EQ(o.Status, 0);
      ExpectFacesWellFormed(o, 0);
      for (int v = 0; v < o.nVertices; ++v) {
        EXPECT_EQ(o.Vertices[v].tag, 0);
        EXPECT_NEAR(o.Vertices[v].Stok.Norme(), 1, 1e-6);
      }
      // Sphere faces out; the domes for skies face in.
      if (n >= 4) {
        if (g.name == std::string("Sphere"))
          EXPECT_GT(Volume(o), 0);
        else
          EXPECT_LT(Volume(o), 0);
      }
    }
  }
}

TEST(Sphere, SphereKnownAnswer) {
  Obj o;
  o.Sphere(2, 4);
  ASSERT_EQ(o.nVertices, 14);
  ASSERT_EQ(o.nFaces, 24);
  const CVertex& v = o.Vertices[2];
  EXPECT_FLOAT_EQ(v.Stok.x, 1.4142135f);
  EXPECT_EQ(v.Stok.y, 0.0f);
  EXPECT_FLOAT_EQ(v.Stok.z, -1.4142135f);
  EXPECT_FLOAT_EQ(v.Map.u, 0.14644662f);
  EXPECT_EQ(v.Map.v, 0.0f);
  EXPECT_FLOAT_EQ(v.Diffuse.r, 0.0031407836f);
  EXPECT_EQ(v.Diffuse.a, 1.0f);
  EXPECT_FLOAT_EQ(o.Vertices[5].Map.v, 0.75f);
  ExpectFace(o.Faces[0], 3, 2, 6);
  ExpectFace(o.Faces[1], 3, 6, 7);
  ExpectFace(o.Faces[16], 0, 2, 3);
  ExpectFace(o.Faces[20], 1, 11, 10);
  // Poles: mapping outside the unit range, black south and white north.
  EXPECT_EQ(o.Vertices[0].Stok.z, -2.0f);
  EXPECT_EQ(o.Vertices[0].Map.u, -1.5f);
  EXPECT_EQ(o.Vertices[0].Diffuse.r, 0.0f);
  EXPECT_EQ(o.Vertices[1].Map.u, 2.5f);
  EXPECT_EQ(o.Vertices[1].Diffuse.g, 1.0f);
}

TEST(Sphere, DomesKnownAnswer) {
  Obj o, t;
  o.OpenSphere(1, 4);
  t.OpenSphereTri(1, 4);
  ASSERT_EQ(o.nVertices, 17);
  ExpectFace(o.Faces[0], 3, 7, 2);
  ExpectFace(o.Faces[16], 0, 3, 2);
  ExpectFace(o.Faces[20], 1, 12, 13);
  // The seam vertex closes the ring's mapping.
  EXPECT_FLOAT_EQ(o.Vertices[6].Map.v, 1);
  EXPECT_NEAR(o.Vertices[6].Stok.x, o.Vertices[2].Stok.x, 1e-6);
  EXPECT_NEAR(o.Vertices[6].Stok.y, o.Vertices[2].Stok.y, 1e-6);
  // The staggered dome: the odd ring turned by half a segment, its bands split
  // the other way; everything else is OpenSphere's.
  ExpectFace(t.Faces[8], 7, 8, 13);
  ExpectFace(t.Faces[9], 7, 13, 12);
  for (int f = 0; f < 24; ++f) {
    if (f >= 8 && f < 16) continue;
    ExpectFace(t.Faces[f], o.Faces[f].v0, o.Faces[f].v1, o.Faces[f].v2);
  }
  const float s = std::sqrt(0.5f);
  EXPECT_NEAR(t.Vertices[7].Stok.x, s, 1e-6);
  EXPECT_NEAR(t.Vertices[7].Stok.y, s, 1e-6);
  EXPECT_NEAR(o.Vertices[7].Stok.x, 1, 1e-6);
  for (int v = 0; v < 17; ++v) {
    if (v >= 7 && v <= 11) continue;
    EXPECT_EQ(t.Vertices[v].Stok.x, o.Vertices[v].Stok.x);
    EXPECT_EQ(t.Vertices[v].Map.u, o.Vertices[v].Map.u);
  }
}

TEST(Sphere, PoleToPoleDomesMapping) {
  Obj a, b;
  a.OpenSphere2(2, 4, 1);
  b.OpenSphere2(2, 4, 0);
  const float there[5] = {0, 0.5f, 1, 0.5f, 0};
  for (int ring = 0; ring < 3; ++ring) {
    for (int j = 0; j <= 4; ++j) {
      const int v = 2 + ring * 5 + j;
      EXPECT_FLOAT_EQ(a.Vertices[v].Map.u, there[j]);
      EXPECT_FLOAT_EQ(b.Vertices[v].Map.u, j * 0.25f);
      EXPECT_NEAR(a.Vertices[v].Map.v, ring * 0.5f, 1e-6);
      EXPECT_EQ(a.Vertices[v].Diffuse.b, 1.0f);
    }
  }
  // First and last ring on the poles; odd vertices a quarter segment on.
  EXPECT_FLOAT_EQ(a.Vertices[2].Stok.z, -2);
  EXPECT_NEAR(a.Vertices[2].Stok.x, 0, 1e-6);
  EXPECT_FLOAT_EQ(a.Vertices[12].Stok.z, 2);
  EXPECT_NEAR(a.Vertices[8].Stok.x, 2 * std::cos(M_PI / 2 + M_PI / 8), 1e-5);
  EXPECT_NEAR(a.Vertices[8].Stok.y, 2 * std::sin(M_PI / 2 + M_PI / 8), 1e-5);
  EXPECT_EQ(a.Vertices[0].Map.u, 0.0f);
  ExpectFace(a.Faces[16], 0, 3, 2);
  ExpectFace(a.Faces[20], 1, 12, 13);

  Obj c;
  c.OpenSphere3(1, 4);
  ASSERT_EQ(c.nVertices, 20);
  ExpectFace(c.Faces[0], 1, 0, 5);
  ExpectFace(c.Faces[1], 1, 5, 6);
  ExpectFace(c.Faces[23], 14, 18, 19);
  EXPECT_FLOAT_EQ(c.Vertices[0].Stok.y, -1);
  EXPECT_FLOAT_EQ(c.Vertices[19].Stok.y, 1);
  EXPECT_FLOAT_EQ(c.Vertices[5].Stok.x, std::sin(M_PI / 3));
  EXPECT_FLOAT_EQ(c.Vertices[5].Stok.y, -0.5f);
  EXPECT_NEAR(c.Vertices[5].Map.v, 1.0 / 3, 1e-6);
  EXPECT_FLOAT_EQ(c.Vertices[0].Map.v, 0);
}

TEST(Sphere, BoneKnownAnswer) {
  Obj o;
  o.Bone(2);
  ASSERT_EQ(o.nVertices, 6);
  ASSERT_EQ(o.nFaces, 8);
  EXPECT_EQ(o.Vertices[2].Stok.x, -1.0f);
  EXPECT_EQ(o.Vertices[2].Stok.y, -1.0f);
  EXPECT_EQ(o.Vertices[2].Stok.z, 0.0f);
  EXPECT_EQ(o.Vertices[1].Stok.z, 2.0f);
  ExpectFace(o.Faces[5], 1, 3, 2);
  EXPECT_NEAR(Volume(o), 16.0 / 3, 1e-5);
}

TEST(Sphere, InverseOrientation) {
  Obj o;
  o.Cube(1, 1, 1);
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].Norm.Init(1, 2, (float)f);
  for (int v = 0; v < o.nVertices; ++v) o.Vertices[v].Norm.Init(3, (float)v, -4);
  o.Faces[0].v[1] = nullptr;

  o.InverseOrientation(0);
  ExpectFace(o.Faces[0], 0, 2, 1);
  ExpectFace(o.Faces[11], 4, 5, 6);
  EXPECT_EQ(o.Faces[0].v[1], o.Vertices + 2);
  EXPECT_EQ(o.Faces[0].v[2], o.Vertices + 1);
  EXPECT_EQ(o.Faces[0].mp1.u, 1.0f);  // corner mappings stay in place
  EXPECT_EQ(o.Faces[0].mp2.v, 1.0f);
  EXPECT_EQ(o.Faces[3].Norm.z, 3.0f);
  EXPECT_LT(Volume(o), 0);

  o.InverseOrientation(1);
  ExpectFace(o.Faces[0], 0, 1, 2);
  EXPECT_GT(Volume(o), 0);
  EXPECT_EQ(o.Faces[3].Norm.x, -1.0f);
  EXPECT_EQ(o.Faces[3].Norm.z, -3.0f);
  EXPECT_EQ(o.Vertices[5].Norm.y, -5.0f);
  EXPECT_EQ(o.Vertices[5].Norm.z, 4.0f);

  o.InverseOrientation();
  ExpectFace(o.Faces[0], 0, 2, 1);
  EXPECT_EQ(o.Faces[3].Norm.z, 3.0f);
  EXPECT_EQ(o.Vertices[5].Norm.x, 3.0f);

  Obj empty;
  empty.InverseOrientation();
  EXPECT_EQ(empty.nFaces, 0);
}

TEST(Sphere, CountsOutOfRangeAndSizesNotFinite) {
  for (const Gen& g : Generators()) {
    for (int n : {g.least - 1, 0, -7, INT_MIN}) {
      SCOPED_TRACE(std::string(g.name) + " " + std::to_string(n));
      Obj o;
      g.build(o, 6);
      g.build(o, n);
      ExpectNoGeometry(o);
    }
  }
  Obj big;
  big.OpenSphere3(1, INT_MAX);
  EXPECT_EQ(big.nVertices, 1024 * 1025);
  EXPECT_EQ(big.nFaces, 2 * 1024 * 1023);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<const char*, std::function<void(CObject3D&)>>> cases = {
      {"Sphere", [&](CObject3D& o) { o.Sphere(nan, 6); }},
      {"OpenSphere", [&](CObject3D& o) { o.OpenSphere(inf, 6); }},
      {"OpenSphereTri", [&](CObject3D& o) { o.OpenSphereTri(nan, 6); }},
      {"OpenSphere2", [&](CObject3D& o) { o.OpenSphere2(nan, 6, 1); }},
      {"OpenSphere3", [&](CObject3D& o) { o.OpenSphere3(-inf, 6, 0); }},
      {"Bone", [&](CObject3D& o) { o.Bone(nan); }},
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
