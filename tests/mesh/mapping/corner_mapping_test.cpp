// Mapping between face corners and vertices: corners from vertices, vertices
// split along seams, the agreement tolerance, key frames and the space for splits.
#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

// Triangles (0, 1, 2) and (2, 1, 3) of a unit square.
void Square(Obj& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
}

void SetCornerMaps(CFace& f, float u0, float v0, float u1, float v1, float u2, float v2) {
  f.mp0.Init(u0, v0);
  f.mp1.Init(u1, v1);
  f.mp2.Init(u2, v2);
}

TEST(CornerMapping, FacesFromVerticesThenBackKeepsTheVertices) {
  Obj o;
  Square(o);
  for (int i = 0; i < 4; ++i) o.Vertices[i].Map.Init(0.25f * i, 1.0f - 0.25f * i);
  o.SetMappingFacesFromVertices();
  EXPECT_FLOAT_EQ(o.Faces[1].mp0.x, 0.5f);   // vertex 2
  EXPECT_FLOAT_EQ(o.Faces[1].mp2.y, 0.25f);  // vertex 3
  o.SetMappingVerticesFromFaces();
  ASSERT_EQ(o.nVertices, 4);
  ASSERT_EQ(o.nFaces, 2);
  ExpectFace(o.Faces[1], 2, 1, 3);
  // tag counts the corners that use each vertex.
  const int uses[4] = {1, 2, 2, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(o.Vertices[i].Map.x, 0.25f * i);
    EXPECT_EQ(o.Vertices[i].tag, uses[i]);
    EXPECT_NEAR(o.Vertices[i].Norm.Norme(), 1.0f, 1e-5f);  // recomputed
  }
  EXPECT_EQ(o.Faces[0].v[1], o.Vertices + 1);
}

TEST(CornerMapping, SeamCornersGetVerticesOfTheirOwn) {
  Obj o;
  Square(o);
  o.Vertices[1].tag2 = 7;
  SetCornerMaps(o.Faces[0], 0, 0, 1, 0, 0, 1);
  SetCornerMaps(o.Faces[1], 5, 5, 6, 6, 1, 1);
  o.Faces[1].nT = 3;
  o.Faces[1].f01 = 0;
  o.SetMappingVerticesFromFaces();
  ASSERT_EQ(o.nVertices, 6);
  ExpectFace(o.Faces[0], 0, 1, 2);
  ExpectFace(o.Faces[1], 4, 5, 3);
  EXPECT_EQ(o.Faces[1].nT, 3);
  EXPECT_EQ(o.Faces[1].f01, 0);
  EXPECT_FLOAT_EQ(o.Vertices[4].Map.x, 5);
  EXPECT_FLOAT_EQ(o.Vertices[5].Map.x, 6);
  EXPECT_FLOAT_EQ(o.Vertices[2].Map.y, 1);  // the first coordinates it was given
  EXPECT_FLOAT_EQ(o.Vertices[4].Stok.y, 1);  // a copy of vertex 2
  EXPECT_EQ(o.Vertices[5].tag2, 7);          // of vertex 1
  EXPECT_EQ(o.Vertices[5].tag, 1);
}

// The rebuilt faces keep their corner mapping and light-map values: a second
// call finds the same seams and adds nothing, and no face leaves its tile.
TEST(CornerMapping, RebuiltFacesKeepCornerMappingAndLightMapValues) {
  Obj o;
  Square(o);
  SetCornerMaps(o.Faces[0], 0, 0, 1, 0, 0, 1);
  SetCornerMaps(o.Faces[1], 5, 5, 6, 6, 1, 1);
  o.Faces[0].nL = 2, o.Faces[0].nLV = 9;
  o.Faces[1].nL = 7, o.Faces[1].nLV = -3;
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    o.SetMappingVerticesFromFaces();
    ASSERT_EQ(o.nVertices, 6);
    ExpectFace(o.Faces[1], 4, 5, 3);
    EXPECT_FLOAT_EQ(o.Faces[1].mp0.x, 5);
    EXPECT_FLOAT_EQ(o.Faces[1].mp1.y, 6);
    EXPECT_FLOAT_EQ(o.Vertices[4].Map.x, 5);
    EXPECT_FLOAT_EQ(o.Vertices[5].Map.y, 6);
    EXPECT_FLOAT_EQ(o.Vertices[1].Map.x, 1);
    EXPECT_EQ(o.Faces[0].nL, 2);
    EXPECT_EQ(o.Faces[0].nLV, 9);
    EXPECT_EQ(o.Faces[1].nL, 7);
    EXPECT_EQ(o.Faces[1].nLV, -3);
  }
}

// The coincident-vertex table was sized for the old vertices: the split drops it
// before the normal pass could read past it.
TEST(CornerMapping, SplittingDropsTheCoincidentVertexTable) {
  Obj o;
  Square(o);
  SetCornerMaps(o.Faces[0], 0, 0, 1, 0, 0, 1);
  SetCornerMaps(o.Faces[1], 5, 5, 6, 6, 1, 1);
  o.CreateMCV();
  ASSERT_NE(o.MCV, nullptr);
  o.SetMappingVerticesFromFaces();
  EXPECT_EQ(o.nVertices, 6);
  EXPECT_EQ(o.MCV, nullptr);
}

TEST(CornerMapping, EveryDisagreeingCornerGetsItsOwnVertex) {
  // Three faces around vertex 0 with p, q, q at that corner: two new vertices, both q.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}});
  SetCornerMaps(o.Faces[0], 0, 0, 1, 0, 0, 1);
  SetCornerMaps(o.Faces[1], 9, 9, 0, 1, 2, 2);
  SetCornerMaps(o.Faces[2], 9, 9, 2, 2, 1, 0);
  o.SetMappingVerticesFromFaces();
  ASSERT_EQ(o.nVertices, 6);
  EXPECT_EQ(o.Faces[1].v0, 4);
  EXPECT_EQ(o.Faces[2].v0, 5);
  EXPECT_FLOAT_EQ(o.Vertices[4].Map.x, 9);
  EXPECT_FLOAT_EQ(o.Vertices[5].Map.x, 9);
}

TEST(CornerMapping, AgreementToleranceIsSmallfSquared) {
  const struct {
    float du;
    int vertices;
  } cases[] = {{0.0f, 3}, {0.000001f, 3}, {0.00002f, 4}};
  for (const auto& c : cases) {
    Obj o;
    Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 0}});
    SetCornerMaps(o.Faces[0], 0, 0, 0.5f, 0, 0, 0.5f);
    SetCornerMaps(o.Faces[1], 0, 0.5f, 0.5f, 0, c.du, 0);
    o.SetMappingVerticesFromFaces();
    EXPECT_EQ(o.nVertices, c.vertices + 1) << c.du;  // vertex 3 is unused and stays
  }
}

TEST(CornerMapping, KeyFramesGrowWithTheSplitVertices) {
  Obj o;
  Square(o);
  SetCornerMaps(o.Faces[0], 0, 0, 1, 0, 0, 1);
  SetCornerMaps(o.Faces[1], 5, 5, 6, 6, 1, 1);
  o.nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o.Keys[k] = new CShortVertex[4]();
    for (int i = 0; i < 4; ++i) o.Keys[k][i].InitStok(10.0f * i + k, 0, 0);
  }
  o.SetMappingVerticesFromFaces();
  ASSERT_EQ(o.nVertices, 6);
  for (int k = 0; k < 2; ++k) {
    EXPECT_FLOAT_EQ(o.Keys[k][3].Stok.x, 30.0f + k);
    EXPECT_FLOAT_EQ(o.Keys[k][4].Stok.x, 20.0f + k);  // split from vertex 2
    EXPECT_FLOAT_EQ(o.Keys[k][5].Stok.x, 10.0f + k);  // split from vertex 1
  }
}

TEST(CornerMapping, SplitsBeyondEightTimesTheVertexCountFit) {
  // One vertex used by nine corners with nine different coordinates.
  Obj o;
  Build(o, {{1, 2, 3}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  for (int f = 0; f < 3; ++f) SetCornerMaps(o.Faces[f], 3.0f * f, 0, 3.0f * f + 1, 0, 3.0f * f + 2, 0);
  o.SetMappingVerticesFromFaces();
  ASSERT_EQ(o.nVertices, 9);
  for (int f = 0; f < 3; ++f) {
    const CFace& t = o.Faces[f];
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(o.Vertices[c[k]].Map.x, 3.0f * f + k);
      EXPECT_FLOAT_EQ(o.Vertices[c[k]].Stok.z, 3);
    }
  }
}

TEST(CornerMapping, CornersOutsideTheVertexArrayLeaveTheObjectAlone) {
  Obj o;
  Square(o);
  o.Faces[1].v2 = 4;
  CVertex* before = o.Vertices;
  o.SetMappingVerticesFromFaces();
  o.SetMappingFacesFromVertices();
  EXPECT_EQ(o.Vertices, before);
  EXPECT_EQ(o.nVertices, 4);
}

}  // namespace
