// The plane cut (kept side, crossing faces, flat faces, bad corners, a cube cut
// through its centre) and the square portion of a grid.
#include <gtest/gtest.h>

#include <math.h>  // Required for: fabs()

#include <utility>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/polygons/planecut.h"
#include "mesh_helpers.h"

namespace {

// Takes over a result returned by value and releases it at the end of the test.
struct Held : CObject3D {
  explicit Held(CObject3D&& o) : CObject3D(std::move(o)) {}
  ~Held() { Free(); }
};

void ExpectPos(const CVector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_NEAR(v.z, z, 1e-6f);
}

// The triangle (-1, 0, 0), (1, 0, 0), (1, 1, 0) with corner mapping (0, 0),
// (1, 0), (0, 1), vertex 0 marked and coloured, and face values 3, 4, 5.
void Wedge(CObject3D& o) {
  Build(o, {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
  CFace& f = o.Faces[0];
  f.mp0.Init(0, 0);
  f.mp1.Init(1, 0);
  f.mp2.Init(0, 1);
  f.nT = 3;
  f.tag = 4;
  f.tag2 = 5;
  o.Vertices[0].tag = 7;
  o.Vertices[0].tag2 = 8;
  o.Vertices[0].flags = 9;
  o.Vertices[0].Norm.Init(0, 0, 1);
  o.Vertices[1].Norm.Init(1, 0, 0);
  o.Vertices[2].Norm.Init(1, 0, 0);
  o.Vertices[0].SetDiffuse(1, 0, 0, 1);
  o.Vertices[1].SetDiffuse(0, 1, 0, 0);
  o.Vertices[2].SetDiffuse(0, 1, 0, 0);
}

void ExpectFaceValues(const CFace& f) {
  EXPECT_EQ(f.nT, 3);
  EXPECT_EQ(f.tag, 4);
  EXPECT_EQ(f.tag2, 5);
}

TEST(PlaneCutTest, LoneCornerKept) {
  // D = x: (-1, 1, 1) at the corners.
  Obj o;
  Wedge(o);
  Held r(CutPlane(o, 1, 0, 0, 0));
  ASSERT_EQ(r.nVertices, 3);
  ASSERT_EQ(r.nFaces, 1);
  ExpectFace(r.Faces[0], 0, 1, 2);
  ExpectFaceValues(r.Faces[0]);
  ExpectFacesWellFormed(r, 4);
  ExpectPos(r.Vertices[0].Stok, -1, 0, 0);
  ExpectPos(r.Vertices[1].Stok, 0, 0, 0);    // X1, middle of 0-1
  ExpectPos(r.Vertices[2].Stok, 0, 0.5f, 0);  // X2, middle of 0-2
  EXPECT_NEAR(r.Faces[0].mp1.x, 0.5f, 1e-6f);
  EXPECT_NEAR(r.Faces[0].mp1.y, 0.0f, 1e-6f);
  EXPECT_NEAR(r.Faces[0].mp2.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.Faces[0].mp2.y, 0.5f, 1e-6f);
  // New vertices: normal and colour half way, marks of the lone corner.
  const float h = sqrtf(0.5f);
  ExpectPos(r.Vertices[1].Norm, h, 0, h);
  EXPECT_NEAR(r.Vertices[1].Diffuse.r, 0.5f, 1e-6f);
  EXPECT_NEAR(r.Vertices[1].Diffuse.g, 0.5f, 1e-6f);
  EXPECT_NEAR(r.Vertices[1].Diffuse.a, 0.5f, 1e-6f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.Vertices[i].tag, 7);
    EXPECT_EQ(r.Vertices[i].tag2, 8);
    EXPECT_EQ(r.Vertices[i].flags, 9);
  }
  // The source is unchanged.
  EXPECT_EQ(o.nVertices, 3);
  ExpectPos(o.Vertices[0].Stok, -1, 0, 0);
}

TEST(PlaneCutTest, LoneCornerDropped) {
  // D = -x: (1, -1, -1). Kept v1, v2 become 0, 1; X1 = 2, X2 = 3.
  Obj o;
  Wedge(o);
  Held r(CutPlane(o, -1, 0, 0, 0));
  ASSERT_EQ(r.nVertices, 4);
  ASSERT_EQ(r.nFaces, 2);
  ExpectFace(r.Faces[0], 1, 3, 0);  // (v2, X2, v1)
  ExpectFace(r.Faces[1], 0, 3, 2);  // (v1, X2, X1)
  ExpectFaceValues(r.Faces[0]);
  ExpectFaceValues(r.Faces[1]);
  ExpectPos(r.Vertices[0].Stok, 1, 0, 0);
  ExpectPos(r.Vertices[1].Stok, 1, 1, 0);
  ExpectPos(r.Vertices[2].Stok, 0, 0, 0);
  ExpectPos(r.Vertices[3].Stok, 0, 0.5f, 0);
  EXPECT_NEAR(r.Faces[0].mp0.y, 1.0f, 1e-6f);  // m_B
  EXPECT_NEAR(r.Faces[0].mp1.y, 0.5f, 1e-6f);  // m(X2)
  EXPECT_NEAR(r.Faces[1].mp2.x, 0.5f, 1e-6f);  // m(X1)
  // Both halves keep the source winding.
  for (int i = 0; i < 2; ++i) EXPECT_LT(Winding(r, r.Faces[i]).z, 0.0f);
}

TEST(PlaneCutTest, CountsOfSpecialPlanes) {
  struct Case {
    const char* name;
    std::vector<CVector> points;
    float a, b, c, d;
    int vertices, faces;
  };
  const std::vector<CVector> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const Case cases[] = {
      {"no normal, d > 0: all above", flat, 0, 0, 0, 1, 0, 0},
      {"no normal, d = 0: all kept", flat, 0, 0, 0, 0, 3, 1},
      {"no normal, d < 0: all kept", flat, 0, 0, 0, -1, 3, 1},
      {"face in the plane", flat, 0, 0, 1, 0, 3, 1},
      {"wholly above", flat, 0, 0, 1, 0.5f, 0, 0},
      {"wholly below", flat, 0, 0, 1, -0.5f, 3, 1},
      {"flat on the kept side", {{-1, 0, 0}, {0.000001f, 0, 0}, {0.000002f, 1, 0}}, 1, 0, 0, 0, 3, 0},
      {"flat on the dropped side", {{1, 0, 0}, {-0.000001f, 0, 0}, {-0.000002f, 1, 0}}, 1, 0, 0, 0, 3, 0},
      {"lone kept corner on the plane", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    Build(o, c.points, {{0, 1, 2}});
    Held r(CutPlane(o, c.a, c.b, c.c, c.d));
    EXPECT_EQ(r.nVertices, c.vertices);
    EXPECT_EQ(r.nFaces, c.faces);
  }
}

TEST(PlaneCutTest, NeighboursMakeTheirOwnCrossingVertex) {
  // The square 0..2 split along its diagonal; x = 1 crosses the diagonal at (1, 1).
  Obj o;
  Build(o, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2}, {0, 2, 3}});
  Held r(CutPlane(o, 1, 0, 0, -1));
  EXPECT_EQ(r.nVertices, 6);
  EXPECT_EQ(r.nFaces, 3);
  int atCrossing = 0;
  for (int i = 0; i < r.nVertices; ++i)
    if (fabs(r.Vertices[i].Stok.x - 1) < 1e-6 && fabs(r.Vertices[i].Stok.y - 1) < 1e-6) ++atCrossing;
  EXPECT_EQ(atCrossing, 2);
}

TEST(PlaneCutTest, BadInputGivesADefinedResult) {
  Obj o;
  Build(o, {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  o.Faces[0].v1 = 40;  // outside the vertex array: dropped
  Held r(CutPlane(o, 1, 0, 0, 0));
  // Only the second face (x: -1, 1, -1) is cut: v0, v3 and two new vertices.
  EXPECT_EQ(r.nVertices, 4);
  EXPECT_EQ(r.nFaces, 2);
  ExpectFacesWellFormed(r, 0);

  o.Faces[1].v2 = -1;
  Held none(CutPlane(o, 1, 0, 0, 0));
  EXPECT_EQ(none.nVertices, 0);
  EXPECT_EQ(none.nFaces, 0);

  Obj empty;
  Held e(CutPlane(empty, 1, 0, 0, 0));
  ExpectNoGeometry(e);
}

// The cube [-1, 1]^3, wound outwards.
void Cube(CObject3D& o) {
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<Tri> t;
  for (const auto& q : quads) {
    t.push_back({q[0], q[2], q[1]});
    t.push_back({q[0], q[3], q[2]});
  }
  Build(o, p, t);
}

TEST(PlaneCutTest, CubeCutThroughItsCentreHalvesItsVolume) {
  // The cut plane passes through the origin, so the open cut side adds nothing
  // to the volume summed from the origin: each half of the (centrally
  // symmetric) cube encloses 4.
  Obj cube;
  Cube(cube);
  ASSERT_NEAR(Volume(cube), 8.0, 1e-9);
  const float planes[][3] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {1, 2, 0.5f}, {-0.3f, 0.7f, 2}};
  for (const auto& n : planes) {
    SCOPED_TRACE(testing::Message() << n[0] << " " << n[1] << " " << n[2]);
    Held below(CutPlane(cube, n[0], n[1], n[2], 0));
    Held above(CutPlane(cube, -n[0], -n[1], -n[2], 0));
    EXPECT_NEAR(Volume(below), 4.0, 1e-5);
    EXPECT_NEAR(Volume(above), 4.0, 1e-5);
    for (int i = 0; i < below.nVertices; ++i)
      EXPECT_LE(n[0] * below.Vertices[i].Stok.x + n[1] * below.Vertices[i].Stok.y + n[2] * below.Vertices[i].Stok.z,
                1e-5f);
  }
}

TEST(PlaneCutTest, PortionCarreeKeepsTheQuarter) {
  // A 3 x 3 grid over [0, 2]^2 (the cuts at 1 cross its middle cells), corner
  // mapping = position / 2.
  const int n = 3;
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) p.push_back({2.0f * i / n, 2.0f * j / n, 0.25f * i});
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      t.push_back({a, b, c});
      t.push_back({a, c, d});
    }
  }
  Obj grid;
  Build(grid, p, t);
  for (int f = 0; f < grid.nFaces; ++f) {
    CFace& face = grid.Faces[f];
    CVector2* mp[3] = {&face.mp0, &face.mp1, &face.mp2};
    const int c[3] = {face.v0, face.v1, face.v2};
    for (int k = 0; k < 3; ++k) mp[k]->Init(grid.Vertices[c[k]].Stok.x / 2, grid.Vertices[c[k]].Stok.y / 2);
  }

  Held r(grid.PortionCarree(0, 0, 1, 1, 12, 0.25f, 0.5f));
  ASSERT_GT(r.nFaces, 0);
  double area = 0;
  for (int f = 0; f < r.nFaces; ++f) {
    const CFace& face = r.Faces[f];
    EXPECT_EQ(face.nT, 12);
    const CVector2 mp[3] = {face.mp0, face.mp1, face.mp2};
    const int c[3] = {face.v0, face.v1, face.v2};
    for (int k = 0; k < 3; ++k) {
      const CVector& s = r.Vertices[c[k]].Stok;
      EXPECT_GE(s.x, -1e-6f);
      EXPECT_LE(s.x, 1 + 1e-6f);
      EXPECT_GE(s.y, -1e-6f);
      EXPECT_LE(s.y, 1 + 1e-6f);
      EXPECT_NEAR(mp[k].x, s.x / 2 - 0.25f, 1e-5f);
      EXPECT_NEAR(mp[k].y, s.y / 2 - 0.5f, 1e-5f);
    }
    const CVector w = Winding(r, face);
    area += fabs(w.z) / 2;  // area of the face's shadow on z = 0
  }
  EXPECT_NEAR(area, 1.0, 1e-5);
  EXPECT_EQ(grid.nFaces, 2 * n * n);  // the source stays whole
}

}  // namespace
