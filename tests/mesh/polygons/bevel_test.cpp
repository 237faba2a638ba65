// Edge bevel: inset regions, strips across creases, corner fans, the bevel
// distance per region and what the bevel leaves in its source.
#include <gtest/gtest.h>

#include <math.h>    // Required for: fabsf(), lroundf(), sqrtf()
#include <stdlib.h>  // Required for: malloc()
#include <string.h>  // Required for: memcpy()

#include <map>
#include <utility>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {


void ExpectNear(const CVector& a, const CVector& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(Bevel, CubeAtFourTenths) {
  Obj cube;
  BuildCubeOutward(cube, -1, 1);
  ASSERT_NEAR(Volume(cube), 8.0, 1e-5);
  CObject3D* r = cube.ApplyBevel2(0.4f);
  ASSERT_NE(r, nullptr);
  // 6 inset squares, 12 strips of two triangles, 8 corner triangles.
  ASSERT_EQ(r->nFaces, 44);
  EXPECT_EQ(r->nVertices, 24 + 12 * 4 + 8 * 3);
  ExpectFacesWellFormed(*r, 0);
  // Every corner moves 0.4 towards the centre of its side: one coordinate at
  // +-1, the other two at +-(1 - 0.4 / sqrt 2).
  const float a = 1.0f - 0.4f / sqrtf(2.0f);
  for (int i = 0; i < r->nVertices; ++i) {
    const CVector& p = r->Vertices[i].Stok;
    int onSide = 0, inset = 0;
    for (float c : {p.x, p.y, p.z}) onSide += fabsf(fabsf(c) - 1.0f) < 1e-5f, inset += fabsf(fabsf(c) - a) < 1e-5f;
    EXPECT_EQ(onSide, 1) << i;
    EXPECT_EQ(inset, 2) << i;
    EXPECT_EQ(r->Vertices[i].tag, 0);
    EXPECT_EQ(r->Vertices[i].tag2, 0);
  }
  // The first 12 faces are the inset squares: all corners on one side.
  for (int i = 0; i < 12; ++i) {
    const CFace& f = r->Faces[i];
    const CVector &p = r->Vertices[f.v0].Stok, &q = r->Vertices[f.v1].Stok, &s = r->Vertices[f.v2].Stok;
    const bool sameSide = (fabsf(p.x) > 0.99f && p.x == q.x && q.x == s.x) || (fabsf(p.y) > 0.99f && p.y == q.y && q.y == s.y) ||
                          (fabsf(p.z) > 0.99f && p.z == q.z && q.z == s.z);
    EXPECT_TRUE(sameSide) << i;
    EXPECT_EQ(r->Vertices[f.v0].Map.x, 0.0f);
    EXPECT_EQ(r->Vertices[f.v0].Map.y, 0.0f);
  }
  ExpectClosedByPosition(*r);
  // Wound the other way round: the enclosed volume is negative and every
  // normal points inwards. The chamfered cube holds 8 - 12 (t^2 / 2)(2a)
  // - 8 (5 t^3 / 6) with t = 0.4 / sqrt 2 (edge prisms and corner blocks less
  // their kept simplex): 7.160677.
  EXPECT_NEAR(Volume(*r), -7.160677, 1e-4);
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& f = r->Faces[i];
    const CVector centre = (r->Vertices[f.v0].Stok + r->Vertices[f.v1].Stok + r->Vertices[f.v2].Stok) / 3.0f;
    EXPECT_LT(f.Norm.dot(centre), 0.0f) << i;
    EXPECT_EQ(f.tag, 0);
    EXPECT_EQ(f.tag2, 0);
  }
  // The source is left planar-split: every side with vertices of its own.
  EXPECT_EQ(cube.nVertices, 24);
  EXPECT_EQ(cube.nFaces, 12);
  DeleteObject(r);
}

TEST(Bevel, SidesWithAnInnerVertex) {
  // Every side of the cube a fan of four triangles around its centre: the
  // centre is not on the outline and stays where it is; the shape is that of
  // the plain cube's bevel.
  Obj cube;
  BuildCubeOutward(cube, -1, 1);
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back(cube.Vertices[i].Stok);
  std::vector<Tri> tris;
  for (int s = 0; s < 6; ++s) {
    const CFace &f = cube.Faces[2 * s], &g = cube.Faces[2 * s + 1];
    const int ring[4] = {f.v0, f.v1, f.v2, g.v2};
    const int c = (int)p.size();
    p.push_back((p[ring[0]] + p[ring[1]] + p[ring[2]] + p[ring[3]]) * 0.25f);
    for (int k = 0; k < 4; ++k) tris.push_back({c, ring[k], ring[(k + 1) % 4]});
  }
  Obj fans;
  Build(fans, p, tris);
  ASSERT_NEAR(Volume(fans), 8.0, 1e-5);
  CObject3D* r = fans.ApplyBevel2(0.4f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nFaces, 24 + 24 + 8);
  ExpectClosedByPosition(*r);
  EXPECT_NEAR(Volume(*r), -7.160677, 1e-4);
  int centres = 0;
  for (int i = 0; i < r->nVertices; ++i) {
    const CVector& q = r->Vertices[i].Stok;
    centres += fabsf(q.x) + fabsf(q.y) + fabsf(q.z) < 1.0f + 1e-5f;
  }
  EXPECT_EQ(centres, 6);
  DeleteObject(r);
}

TEST(Bevel, DistanceHalvedForShortEdges) {
  // One triangle with a 0.5 edge: the distance halves until every edge is at
  // least twice as long.
  struct Case {
    float size, h;
  } cases[] = {{0.4f, 0.2f}, {0.2f, 0.2f}, {0.1f, 0.1f}, {1.0f, 0.25f}, {0.25f, 0.25f}};
  const std::vector<CVector> p = {{0, 0, 0}, {0.5f, 0, 0}, {0, 2, 0}};
  const CVector centre = (p[0] + p[1] + p[2]) / 3.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    Obj o;
    Build(o, p, {{0, 2, 1}});
    o.Vertices[1].Map.Init(0.5f, 0.5f);
    CObject3D* r = o.ApplyBevel2(c.size);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->nVertices, 3);
    ASSERT_EQ(r->nFaces, 1);
    // Inset copies in vertex order, the face reversed.
    for (int i = 0; i < 3; ++i) {
      CVector d = p[i] - centre;
      d.Normalise();
      ExpectNear(r->Vertices[i].Stok, p[i] - d * c.h);
      EXPECT_EQ(r->Vertices[i].Map.x, 0.0f);
    }
    ExpectFace(r->Faces[0], 0, 1, 2);
    EXPECT_LT(r->Faces[0].Norm.z, -0.99f);
    DeleteObject(r);
  }
}

TEST(Bevel, FlatSquareGivesTheInsetOnly) {
  Obj o;
  Build(o, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 2, 1}, {0, 3, 2}});
  o.Faces[0].nT = o.Faces[1].nT = 4;
  o.Faces[1].ref = 2;
  CObject3D* r = o.ApplyBevel2(0.4f);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 4);
  ASSERT_EQ(r->nFaces, 2);
  const float d = 0.4f / sqrtf(2.0f);
  for (int i = 0; i < 4; ++i) {
    const CVector& q = r->Vertices[i].Stok;
    EXPECT_NEAR(fabsf(q.x - 1.0f), 1.0f - d, 1e-5f);
    EXPECT_NEAR(fabsf(q.y - 1.0f), 1.0f - d, 1e-5f);
  }
  EXPECT_EQ(r->Faces[0].nT, 4);
  EXPECT_EQ(r->Faces[1].ref, 2);
  EXPECT_NEAR(Volume(*r), 0.0, 1e-6);
  for (int i = 0; i < 2; ++i) EXPECT_LT(r->Faces[i].Norm.z, -0.99f);
  DeleteObject(r);
}

TEST(Bevel, SourceKeysFollowThePlanarSplit) {
  Obj cube;
  BuildCubeOutward(cube, -1, 1);
  cube.nKeys = 1;
  cube.Keys[0] = new CShortVertex[8]();
  for (int i = 0; i < 8; ++i) cube.Keys[0][i].Stok = cube.Vertices[i].Stok * 3.0f;
  cube.Coo.Init(4, 5, 6);
  cube.Layer = 2;
  CObject3D* r = cube.ApplyBevel2(0.4f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nKeys, 0);
  EXPECT_EQ(r->Coo.y, 5.0f);
  EXPECT_EQ(r->Layer, 2);
  EXPECT_STREQ(r->Name, "");
  ASSERT_EQ(cube.nVertices, 24);
  ASSERT_EQ(cube.nKeys, 1);
  for (int j = 0; j < 24; ++j) {
    ExpectNear(cube.Keys[0][j].Stok, cube.Vertices[j].Stok * 3.0f);
    EXPECT_EQ(cube.Vertices[j].Map2.x, 0.0f);
    EXPECT_EQ(cube.Vertices[j].Map2.y, 0.0f);
  }
  // The source stays usable: its normals can be recomputed with its keys.
  cube.CalculateNormals(-1);
  DeleteObject(r);

  CObject3D byValue = cube.ApplyBevel(0.4f);
  EXPECT_EQ(byValue.nFaces, 44);
  byValue.Free();
}

TEST(Bevel, RefusedAndEmptyInput) {
  // Sizes that would push outlines outwards, make NaN positions or never halve:
  // refused before the source is touched.
  for (float size : {-0.4f, -0.0000001f, NAN, -INFINITY, INFINITY}) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    Obj cube;
    BuildCubeOutward(cube, -1, 1);
    cube.Vertices[3].Map.Init(0.5f, 0.25f);
    CVertex* vertices = cube.Vertices;
    EXPECT_EQ(cube.ApplyBevel2(size), nullptr);
    EXPECT_EQ(cube.Vertices, vertices);
    EXPECT_EQ(cube.nVertices, 8);
    EXPECT_EQ(cube.nFaces, 12);
    EXPECT_EQ(cube.Vertices[3].Map.x, 0.5f);
    CObject3D none = cube.ApplyBevel(size);
    EXPECT_EQ(none.nFaces, 0);
    EXPECT_EQ(cube.nVertices, 8);
  }

  Obj bad;
  Build(bad, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 1}});
  bad.Faces[0].v2 = 3;
  EXPECT_EQ(bad.ApplyBevel2(0.4f), nullptr);
  CObject3D none = bad.ApplyBevel(0.4f);
  EXPECT_EQ(none.nFaces, 0);

  Obj empty;
  CObject3D* r = empty.ApplyBevel2(0.4f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nFaces, 0);
  EXPECT_EQ(r->nVertices, 0);
  DeleteObject(r);
}

}  // namespace
