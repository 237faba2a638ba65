// Doubling selected faces into two-sided ones, giving them vertices of their
// own, and the mapping extent around the selected vertices.
#include "modelling/mapping/doubling.h"

#include <gtest/gtest.h>
#include <string.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/mapping/distance.h"

namespace doubling_test {

void AddKey(CObject3D& o) {
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[o.nVertices]();
  for (int i = 0; i < o.nVertices; ++i) o.Keys[0][i].Stok.Init(100.0f + i, 0, 0);
}

TEST(DoubleSelectedFaces, OneTriangleOfABoxGetsAReversedSelectedCopy) {
  Obj o;
  BuildCube02(o);
  o.CalculateNormals(-1);
  o.Faces[4].tag2 = 1;
  o.Faces[4].mp1.Init(0.25f, 0.5f);
  HeapObj r;
  DeleteObject(r.o);
  r.o = DoubleSelectedFaces(&o);
  ASSERT_NE(r.o, nullptr);
  ASSERT_EQ(r->nVertices, 11);
  ASSERT_EQ(r->nFaces, 13);
  const CFace& src = o.Faces[4];
  const CFace& back = r->Faces[12];
  EXPECT_EQ(back.tag2, 1);
  EXPECT_EQ(r->Faces[4].tag2, 0);  // the source face is no longer selected
  // Copies in vertex order: the face's corners sorted give 8, 9, 10.
  for (const int c : {back.v0, back.v1, back.v2}) EXPECT_GE(c, 8);
  EXPECT_EQ(r->Vertices[back.v0].Stok.x, o.Vertices[src.v0].Stok.x);
  EXPECT_EQ(r->Vertices[back.v1].Stok.y, o.Vertices[src.v2].Stok.y);
  EXPECT_EQ(r->Vertices[back.v2].Stok.z, o.Vertices[src.v1].Stok.z);
  EXPECT_EQ(back.mp2.x, 0.25f);  // the mapping stays with its corner
  EXPECT_NEAR(back.Norm.dot(src.Norm), -1.0f, 1e-5f);
  for (int i = 0; i < r->nVertices; ++i) EXPECT_EQ(r->Vertices[i].tag2, i >= 8 ? 1 : 0) << i;
  EXPECT_EQ(r->Modified, 1);
}

TEST(DoubleSelectedFaces, SharedEdgesShareCopiesAndKeysFollow) {
  Obj o;
  BuildCube02(o);
  o.Faces[0].tag2 = o.Faces[1].tag2 = 1;  // one side: four corners
  AddKey(o);
  strcpy(o.Name, "BOX");
  o.Status = 7;
  HeapObj r;
  DeleteObject(r.o);
  r.o = DoubleSelectedFaces(&o);
  ASSERT_NE(r.o, nullptr);
  EXPECT_EQ(r->nVertices, 12);
  EXPECT_EQ(r->nFaces, 14);
  EXPECT_STREQ(r->Name, "BOX");
  EXPECT_EQ(r->Status, 7);
  ASSERT_EQ(r->nKeys, 1);
  // Side {0, 2, 3, 1}: copies 8..11 of vertices 0, 1, 2, 3.
  const int sources[4] = {0, 1, 2, 3};
  for (int m = 0; m < 4; ++m) EXPECT_EQ(r->Keys[0][8 + m].Stok.x, 100.0f + sources[m]);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(r->Vertices[i].tag2, i >= 8 ? 1 : 0) << i;
  DropKeys(&o);
}

TEST(DoubleSelectedFaces, NoSelectionIsACopyAndBadInputNull) {
  Obj o;
  BuildCube02(o);
  HeapObj r;
  DeleteObject(r.o);
  r.o = DoubleSelectedFaces(&o);
  ASSERT_NE(r.o, nullptr);
  EXPECT_EQ(r->nFaces, 12);
  EXPECT_EQ(DoubleSelectedFaces(nullptr), nullptr);
  o.Faces[3].v1 = 99;
  o.Faces[3].tag2 = 1;
  EXPECT_EQ(DoubleSelectedFaces(&o), nullptr);
}

TEST(DissociateVerticesMappingSelected, NoneOrAllSelectedChangesNothing) {
  for (const int selected : {0, 1}) {
    SCOPED_TRACE(selected);
    Obj o;
    BuildCube02(o);
    for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag2 = (short)selected;
    o.Modified = 0;
    CVertex* before = o.Vertices;
    DissociateVerticesMappingSelected(&o);
    EXPECT_EQ(o.Vertices, before);
    EXPECT_EQ(o.nVertices, 8);
    EXPECT_EQ(o.Modified, 0);
  }
}

TEST(DissociateVerticesMappingSelected, AMiddleSelectionDoublesItsBorderSelectedSideLast) {
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(3, p, t);  // 16 vertices, 18 faces
  Build(o, p, t);
  // The centre quad: faces 8 and 9 over vertices 5, 6, 9, 10.
  o.Faces[8].tag2 = o.Faces[9].tag2 = 1;
  o.Faces[2].flags = 5;
  o.Faces[2].tag3 = 6;
  AddKey(o);
  DissociateVerticesMappingSelected(&o);
  // The outer ring keeps all 16 vertices; the centre quad has 4 of its own.
  ASSERT_EQ(o.nVertices, 20);
  ASSERT_EQ(o.nFaces, 18);
  EXPECT_EQ(o.Modified, 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(o.Faces[i].tag2, 0) << i;
  for (int i = 16; i < 18; ++i) {
    EXPECT_EQ(o.Faces[i].tag2, 1);
    for (const int c : {o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2}) EXPECT_GE(c, 16);
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(o.Vertices[i].tag2, i >= 16 ? 1 : 0) << i;
  for (int i = 0; i < 18; ++i) EXPECT_EQ(o.Faces[i].flags | o.Faces[i].tag3 | o.Faces[i].tag, 0) << i;
  // Key frames follow: the copy of vertex 5 (the first of the quad) keeps its key.
  ASSERT_EQ(o.nKeys, 1);
  EXPECT_EQ(o.Keys[0][16].Stok.x, 105.0f);
  DropKeys(&o);
}

TEST(DistanceMapping, LargestDifferencesAroundSelectedCorners) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}}, {{0, 2, 1}, {3, 5, 4}});
  const float maps[6][2] = {{0, 0}, {0.5f, 0.1f}, {0.2f, -0.3f}, {0, 0}, {0.9f, 0.9f}, {0.9f, 0.9f}};
  for (int i = 0; i < 6; ++i) o.Vertices[i].Map.Init(maps[i][0], maps[i][1]);
  CVector2 d = DistanceMapping(&o);
  EXPECT_EQ(d.x, 0.0f);
  EXPECT_EQ(d.y, 0.0f);
  o.Vertices[2].tag2 = 1;  // only the first face counts
  d = DistanceMapping(&o);
  EXPECT_FLOAT_EQ(d.x, 0.5f);
  EXPECT_FLOAT_EQ(d.y, 0.4f);
  o.Faces[0].v1 = -4;  // a broken face is left out
  d = DistanceMapping(&o);
  EXPECT_EQ(d.x, 0.0f);
}

}  // namespace doubling_test
