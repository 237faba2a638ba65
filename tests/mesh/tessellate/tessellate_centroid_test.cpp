// Centroid tessellation (every face, by tag, by edge length) and the shortest
// and longest face edge.
#include <gtest/gtest.h>

#include <math.h>    // Required for: sqrtf()
#include <stdint.h>  // Required for: uint16_t
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

// A large triangle (0, 1, 2) and a small one (3, 4, 5).
void BuildPair(CObject3D& o) {
  Build(o, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {5, 0, 0}, {5.5f, 0, 0}, {5, 0.5f, 0}}, {{0, 1, 2}, {3, 4, 5}});
  for (int f = 0; f < 2; ++f) {
    CFace& t = o.Faces[f];
    t.mp0.Init(0, 0), t.mp1.Init(0.9f, 0), t.mp2.Init(0, 0.6f);
    t.tag = 5 + f;
    t.tag2 = 3;
    t.nT = (short)(2 + f);
    t.nL = 40;
  }
}

void ExpectNear(const CVector& a, const CVector& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

void ExpectNear(const CVector2& a, float u, float v) {
  EXPECT_NEAR(a.x, u, 1e-6f);
  EXPECT_NEAR(a.y, v, 1e-6f);
}

TEST(Tesselate3, CubeBecomes36FacesAround20Vertices) {
  Obj s;
  BuildCube02(s);
  const uint16_t words[4] = {321, 9, 9, 9};
  memcpy(&s.Vertices[0].Map2, words, sizeof words);
  s.Vertices[0].Map.Init(0.3f, 0);
  s.Faces[0].mp0.Init(0, 0), s.Faces[0].mp1.Init(1, 0), s.Faces[0].mp2.Init(0, 1);
  s.Faces[0].nL = 7, s.Faces[0].flags = 1, s.Faces[0].tag = 4, s.Faces[0].tag2 = 4;
  CObject3D* r = s.Tesselate3();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 20);
  ASSERT_EQ(r->nFaces, 36);
  ExpectFacesWellFormed(*r, 0);
  ExpectClosedByPosition(*r);
  EXPECT_NEAR(Volume(*r), 8.0, 1e-4);
  // Face 0 is (0, 3, 2); its centroid is vertex 8.
  ExpectFace(r->Faces[0], 0, 3, 8);
  ExpectFace(r->Faces[1], 3, 2, 8);
  ExpectFace(r->Faces[2], 2, 0, 8);
  const CVertex& c = r->Vertices[8];
  ExpectNear(c.Stok, {2.0f / 3, 4.0f / 3, 0});
  EXPECT_EQ(c.Diffuse.r, 1.0f);
  EXPECT_EQ(c.Diffuse.g, 0.0f);
  EXPECT_EQ(c.Diffuse.a, 0.0f);
  uint16_t got[4];
  memcpy(got, &c.Map2, sizeof got);
  EXPECT_EQ(got[0], 321);
  EXPECT_EQ(got[1], 0);
  EXPECT_EQ(got[3], 0);
  ExpectNear(c.Map, 0.1f, 0);
  ExpectNear(r->Faces[1].mp0, 1, 0);
  ExpectNear(r->Faces[1].mp1, 0, 1);
  ExpectNear(r->Faces[1].mp2, 1.0f / 3, 1.0f / 3);
  EXPECT_EQ(r->Faces[2].nL, 7);
  EXPECT_EQ(r->Faces[2].flags, 1);
  EXPECT_EQ(r->Faces[2].tag2, 0);
  EXPECT_EQ(r->nKeys, 0);
  DeleteObject(r);
}

TEST(Tesselate3, ByLengthAndByTagCutOnlyTheirFaces) {
  struct Row {
    const char* name;
    float L;  // < 0: by tag 5
    int cutTag;
    int vertices, faces;
  };
  const Row rows[] = {
      {"length above every edge: equal copy", 5, 0, 6, 2},
      {"length between the two triangles", 1, 1, 7, 4},
      {"by tag", -1, 5, 7, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Obj s;
    BuildPair(s);
    CObject3D* r = row.L < 0 ? s.TesselateSelected3(5) : s.TesselateLength32(row.L);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->nVertices, row.vertices);
    ASSERT_EQ(r->nFaces, row.faces);
    ExpectFacesWellFormed(*r, 0);
    if (row.L >= 0) {
      EXPECT_EQ(s.Faces[0].tag, row.cutTag);
      EXPECT_EQ(s.Faces[1].tag, 0);
    }
    // The small triangle stays whole, last, with its coordinates.
    const CFace& whole = r->Faces[r->nFaces - 1];
    ExpectFace(whole, 3, 4, 5);
    ExpectNear(whole.mp1, 0.9f, 0);
    EXPECT_EQ(whole.nT, 3);
    EXPECT_EQ(whole.tag2, 0);
    EXPECT_EQ(whole.nL, 0);  // not carried by these two
    if (row.vertices == 7) {
      ExpectNear(r->Vertices[6].Stok, {1, 1, 0});
      ExpectFace(r->Faces[2], 2, 0, 6);
      if (row.L < 0) {
        EXPECT_EQ(r->Faces[2].mp0.u, -1.0f);
      } else {
        ExpectNear(r->Faces[2].mp0, 0, 0.6f);
        ExpectNear(r->Faces[2].mp2, 0.3f, 0.2f);
      }
    }
    DeleteObject(r);
  }
  Obj s;
  BuildPair(s);
  CObject3D v = s.TesselateLength3(1);
  EXPECT_EQ(v.nVertices, 7);
  EXPECT_EQ(v.nFaces, 4);
  v.Free();
}

TEST(Tesselate3, FaceCornerOutsideTheVertexArrayIsRefused) {
  Obj s;
  BuildPair(s);
  s.Faces[1].v0 = -1;
  EXPECT_EQ(s.Tesselate3(), nullptr);
  EXPECT_EQ(s.TesselateSelected3(5), nullptr);
  EXPECT_EQ(s.TesselateLength32(1), nullptr);
  CObject3D v = s.TesselateLength3(1);
  EXPECT_EQ(v.nFaces, 0);
  EXPECT_EQ(v.Vertices, nullptr);
}

TEST(EdgeMeasures, ShortestAndLongestFaceEdge) {
  struct Row {
    const char* name;
    std::vector<CVector> points;
    std::vector<Tri> tris;
    float shortest, longest;
  };
  const Row rows[] = {
      {"3-4-5", {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, {{0, 1, 2}}, 3, 5},
      {"shortest 500: capped at sqrt(100000)", {{0, 0, 0}, {500, 0, 0}, {0, 1200, 0}}, {{0, 1, 2}}, 316.22777f, 1300},
      {"no faces", {{0, 0, 0}}, {}, 316.22777f, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Obj s;
    Build(s, row.points, row.tris);
    EXPECT_NEAR(s.MinimalDistance(), row.shortest, 1e-3f);
    EXPECT_NEAR(s.MaximalDistance(), row.longest, 1e-3f);
  }
  // A face with a corner outside the vertex array is left out.
  Obj s;
  Build(s, {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, {{0, 1, 2}, {0, 1, 2}});
  s.Faces[1].v2 = 3;
  EXPECT_NEAR(s.MinimalDistance(), 3, 1e-5f);
  EXPECT_NEAR(s.MaximalDistance(), 5, 1e-5f);
}

}  // namespace
