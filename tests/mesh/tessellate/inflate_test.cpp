// Inflating tessellation, sphere derivation and displacement: edge vertices
// moved by edge length, weld representatives, key frames, the tagged form,
// corners pushed by the radius and vertices moved along unit normals.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

void ExpectNear(const CVector& p, float x, float y, float z, float eps = 1e-5f) {
  EXPECT_NEAR(p.x, x, eps);
  EXPECT_NEAR(p.y, y, eps);
  EXPECT_NEAR(p.z, z, eps);
}

// (0,0,0), (2,0,0), (0,2,0), normals (0,0,1).
void Triangle(Obj& o) {
  Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
  for (int i = 0; i < 3; ++i) o.Vertices[i].Norm.Init(0, 0, 1);
}

TEST(TesselateInf, EdgeVerticesMoveByEdgeLengthTimesFactor) {
  const struct {
    float k;
    float z01, zLong;
  } cases[] = {{-0.1f, 0.2f, 0.28284271f}, {0.0f, 0, 0}, {0.1f, -0.2f, -0.28284271f}};
  for (const auto& c : cases) {
    Obj o;
    Triangle(o);
    strcpy(o.Name, "src");
    o.Layer = 4;
    o.Faces[0].mp1.Init(1, 0);
    o.Faces[0].nT = 6;
    o.Faces[0].tag = 2;
    CObject3D* r = o.TesselateInf2(c.k);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->nVertices, 6);
    ASSERT_EQ(r->nFaces, 4);
    ExpectNear(r->Vertices[3].Stok, 1, 0, c.z01);
    ExpectNear(r->Vertices[4].Stok, 1, 1, c.zLong);
    ExpectNear(r->Vertices[5].Stok, 0, 1, c.z01);
    ExpectFace(r->Faces[1], 5, 3, 4);
    EXPECT_FLOAT_EQ(r->Faces[2].mp0.x, 1);
    EXPECT_FLOAT_EQ(r->Faces[2].mp2.x, 0.5f);
    EXPECT_EQ(r->Faces[3].nT, 6);
    ExpectFacesWellFormed(*r, 0);
    EXPECT_STREQ(r->Name, "");  // the name is not carried
    EXPECT_EQ(r->Layer, 4);
    DeleteObject(r);
  }
}

TEST(TesselateInf, NormalsAtRightAnglesShortenTheMove) {
  Obj o;
  Triangle(o);
  o.Vertices[0].Norm.Init(1, 0, 0);
  o.Vertices[1].Norm.Init(0, 0, 1);
  CObject3D* r = o.TesselateInf2(-0.5f);
  ASSERT_NE(r, nullptr);
  // L x k = -1 along (0.5, 0, 0.5), which is not normalised (length 0.707).
  ExpectNear(r->Vertices[3].Norm, 0.5f, 0, 0.5f);
  ExpectNear(r->Vertices[3].Stok, 1.5f, 0, 0.5f);
  DeleteObject(r);
}

// A seam: faces (0, 1, 2) and (3, 4, 5), vertices 3 and 4 at the places of 1 and
// 0 with normals of their own.
void Seam(Obj& o) {
  Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 0, 0}, {0, 0, 0}, {2, -2, 0}}, {{0, 1, 2}, {3, 4, 5}});
  for (int i = 0; i < 6; ++i) o.Vertices[i].Norm.Init(0, 0, 1);
  o.Vertices[3].Norm.Init(0, 1, 0);
  o.Vertices[4].Norm.Init(0, 1, 0);
  o.Faces[0].tag = o.Faces[1].tag = 1;
}

TEST(TesselateInf, CoincidentVerticesTakeTheEarlierNormal) {
  Obj o;
  Seam(o);
  CObject3D* r = o.TesselateInf2(-0.1f);
  ASSERT_NE(r, nullptr);
  const int tags[6] = {1, 1, 1, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(o.Vertices[i].tag, tags[i]) << i;
  // Edge 0-1 is vertex 6, edge 3-4 vertex 9: both sides of the seam meet.
  ExpectNear(r->Vertices[6].Stok, 1, 0, 0.2f);
  ExpectNear(r->Vertices[9].Stok, 1, 0, 0.2f);
  EXPECT_EQ(r->Vertices[9].tag, 0);  // the tag of its smaller end, vertex 3
  DeleteObject(r);

  r = o.TesselateInfSelected2(-0.1f);
  ASSERT_NE(r, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(o.Vertices[i].tag, 1) << i;
  ExpectNear(r->Vertices[9].Norm, 0, 1, 0);  // its own ends' normals
  DeleteObject(r);
}

TEST(TesselateInf, RepresentativeIsTheHighestEarlierOneWithinReach) {
  // Vertex i has normal (i, 0, 0); the last vertex F is far away with a zero
  // normal, and the faces (i, F, F) make edge i-F, whose normal is N(R(i)) / 2.
  const float xs[] = {0, 0.0008f, 0.0016f, 0.0009f, 0.0024f, 0.0031f, 5, 0.0015f, 0.0005f};
  const int expected[] = {0, 0, 2, 2, 2, 5, 6, 2, 0};
  const int n = (int)(sizeof xs / sizeof xs[0]);
  Obj o;
  std::vector<CVector> points;
  std::vector<Tri> tris;
  for (int i = 0; i < n; ++i) points.push_back(CVector{xs[i], 0.0002f * (i % 2), 0});
  points.push_back(CVector{100, 100, 100});
  for (int i = 0; i < n; ++i) tris.push_back(Tri{i, n, n});
  Build(o, points, tris);
  for (int i = 0; i < n; ++i) o.Vertices[i].Norm.Init((float)i, 0, 0);
  CObject3D* r = o.TesselateInf2(0);
  ASSERT_NE(r, nullptr);
  for (int i = 0; i < n; ++i) {
    // Edge i-F is entered by face i: number 0 for the first face (F-F is 1), else i + 1.
    const CVertex& e = r->Vertices[n + 1 + (i == 0 ? 0 : i + 1)];
    EXPECT_FLOAT_EQ(e.Norm.x * 2, (float)expected[i]) << i;
    EXPECT_EQ(o.Vertices[i].tag, expected[i] == i ? 1 : 0) << i;
  }
  DeleteObject(r);
}

TEST(TesselateInf, KeyFramesGainEdgeVerticesMeasuredOnTheRestShape) {
  Obj o;
  Triangle(o);
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[3]();
  for (int i = 0; i < 3; ++i) {
    o.Keys[0][i].Stok = o.Vertices[i].Stok * 2.0f;
    o.Keys[0][i].InitNorm(0, 1, 0);
  }
  CObject3D* r = o.TesselateInf2(-0.1f);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nKeys, 1);
  ExpectNear(r->Keys[0][1].Stok, 4, 0, 0);
  // Key midpoint (2, 0, 0) moved by 2 x 0.1 (the rest length) along the key normal.
  ExpectNear(r->Keys[0][3].Stok, 2, 0.2f, 0);
  ExpectNear(r->Keys[0][3].Norm, 0, 1, 0);
  DeleteObject(r);
}

TEST(TesselateInfSelected, SplitsTaggedFacesAndKeepsBorderEdgesStraight) {
  Obj o;
  Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {4, 0, 0}},
        {{0, 1, 2}, {2, 1, 3}, {1, 4, 3}});
  for (int i = 0; i < 5; ++i) o.Vertices[i].Norm.Init(0, 0, 1);
  o.Faces[0].tag = o.Faces[1].tag = 1;
  o.Faces[2].nT = 5;
  CObject3D* none = nullptr;
  {
    Obj u;
    Build(u, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
    u.Faces[0].tag2 = 3;
    none = u.TesselateInfSelected2(-0.1f);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->nVertices, 3);
    ASSERT_EQ(none->nFaces, 1);
    ExpectFace(none->Faces[0], 0, 1, 2);
    EXPECT_EQ(none->Faces[0].tag2, 0);
    DeleteObject(none);
  }
  CObject3D* r = o.TesselateInfSelected2(-0.1f);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 10);
  ASSERT_EQ(r->nFaces, 9);
  // Edges: 0-1, 1-2 (shared), 0-2, 1-3, 2-3.
  ExpectNear(r->Vertices[5].Stok, 1, 0, 0);
  ExpectNear(r->Vertices[6].Stok, 1, 1, 0.28284271f);
  ExpectNear(r->Vertices[8].Stok, 2, 1, 0);
  ExpectFace(r->Faces[8], 1, 4, 3);
  EXPECT_EQ(r->Faces[8].nT, 5);
  ExpectFacesWellFormed(*r, 0);
  DeleteObject(r);
}

TEST(SphereDerivate, TetrahedronCornersMoveOutByTheRadius) {
  Obj o;
  Build(o, {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}});
  for (int i = 0; i < 4; ++i) {
    o.Vertices[i].Norm = o.Vertices[i].Stok * (1.0f / sqrtf(3.0f));
    o.Vertices[i].Map.Init((float)i, 0);
  }
  o.Vertices[3].Norm = o.Vertices[3].Norm * 2.0f;  // twice as long: twice as far
  strcpy(o.Name, "tet");
  o.Status = 3;
  CObject3D* r = o.SphereDerivate2();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 10);
  ASSERT_EQ(r->nFaces, 16);
  const float s = 2.0f;  // 1 + radius sqrt(3) / sqrt(3)
  ExpectNear(r->Vertices[0].Stok, s, s, s);
  ExpectNear(r->Vertices[3].Stok, -3, -3, 3);
  // Edge vertices stay at the source edges' midpoints; 0-1 is the first edge.
  ExpectNear(r->Vertices[4].Stok, 1, 0, 0);
  EXPECT_FLOAT_EQ(r->Vertices[4].Map.x, 0.5f);
  ExpectFacesWellFormed(*r, 0);
  EXPECT_STREQ(r->Name, "");
  EXPECT_EQ(r->Status, 0);
  DeleteObject(r);

  Obj empty;
  r = empty.SphereDerivate2();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 0);
  EXPECT_EQ(r->nFaces, 0);
  DeleteObject(r);
}

TEST(Displace, MovesAlongTheUnitNormal) {
  const struct {
    CVector n, expected;
  } cases[] = {{{2, 0, 0}, {1.5f, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, -3, 0}, {1, -0.5f, 0}}};
  Obj o;
  o.Init(3, 0);
  for (int i = 0; i < 3; ++i) o.Vertices[i].Stok.Init(1, 0, 0), o.Vertices[i].Norm = cases[i].n;
  o.Displace(0.5f);
  for (int i = 0; i < 3; ++i) ExpectNear(o.Vertices[i].Stok, cases[i].expected.x, cases[i].expected.y, cases[i].expected.z);
}

TEST(TesselateInf, CornersOutsideTheVertexArrayAreRefused) {
  Obj o;
  Triangle(o);
  o.Faces[0].v0 = 7;
  EXPECT_EQ(o.TesselateInf2(-0.1f), nullptr);
  EXPECT_EQ(o.TesselateInfSelected2(-0.1f), nullptr);
  EXPECT_EQ(o.SphereDerivate2(), nullptr);
  CObject3D v = o.TesselateInf(-0.1f);
  EXPECT_EQ(v.nVertices, 0);
  CObject3D w = o.SphereDerivate();
  EXPECT_EQ(w.nFaces, 0);
}

}  // namespace
