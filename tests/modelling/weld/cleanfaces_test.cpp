// Dropping the faces with a negative corner and the vertices only they used.
#include "modelling/weld/cleanfaces.h"

#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace cleanfaces_test {

// Two separate triangles over vertices 0-2 and 3-5, then a face of vertex 6
// with a broken corner.
void TwoTrianglesAndABrokenOne(CObject3D& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}, {9, 9, 9}},
        {{0, 2, 1}, {3, 5, 4}, {6, 6, 6}});
}

TEST(CleanFacesDegen, DropsBrokenFacesAndTheVerticesOnlyTheyUsed) {
  Obj o;
  TwoTrianglesAndABrokenOne(o);
  o.Faces[0].v1 = -1;
  o.Faces[2].v2 = -3;
  CleanFacesDegen(&o);
  ASSERT_EQ(o.nFaces, 1);
  ASSERT_EQ(o.nVertices, 3);
  ExpectFace(o.Faces[0], 0, 2, 1);
  ExpectEq(o.Vertices[0].Stok, {5, 0, 0}, "first kept vertex");
  EXPECT_EQ(o.Faces[0].v[0], o.Vertices);
}

TEST(CleanFacesDegen, KeyFramesFollowTheKeptVertices) {
  Obj o;
  TwoTrianglesAndABrokenOne(o);
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[7]();
  for (int i = 0; i < 7; ++i) o.Keys[0][i].Stok.Init((float)i, 0, 0);
  o.Faces[0].v0 = -1;
  CleanFacesDegen(&o);
  ASSERT_EQ(o.nVertices, 4);  // 3, 4, 5 and 6
  for (int j = 0; j < 4; ++j) EXPECT_EQ(o.Keys[0][j].Stok.x, 3.0f + j);
  DropKeys(&o);
}

TEST(CleanFacesDegen, AnObjectWithoutAValidFaceIsLeftAsItIs) {
  Obj o;
  TwoTrianglesAndABrokenOne(o);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].v2 = -1;
  CVertex* before = o.Vertices;
  CleanFacesDegen(&o);
  EXPECT_EQ(o.Vertices, before);
  EXPECT_EQ(o.nFaces, 3);
  EXPECT_EQ(o.nVertices, 7);
  CleanFacesDegen(nullptr);
}

TEST(CleanFacesDegen, AValidObjectLosesOnlyItsUnusedVertices) {
  Obj o;
  TwoTrianglesAndABrokenOne(o);  // vertex 6 is used by the whole face 6-6-6
  o.Faces[2].Init(0, 1, 2);
  CleanFacesDegen(&o);
  EXPECT_EQ(o.nFaces, 3);
  EXPECT_EQ(o.nVertices, 6);
}

}  // namespace cleanfaces_test
