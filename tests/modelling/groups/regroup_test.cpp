// The coplanar fill over the neighbour links, the pair lookup, the rebuild by
// texture number and the one-pass split by face tags.
#include "modelling/groups/regroup.h"

#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace regroup_test {

void Grid(CObject3D& o, int side) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t);
  Build(o, p, t);
}

// Two triangles over their own vertices, side by side, then a third sharing
// vertex 1 with the first.
void ThreeTriangles(CObject3D& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}, {2, 0, 0}, {2, 0, 1}},
        {{0, 2, 1}, {3, 5, 4}, {1, 7, 6}});
}

TEST(TagyCoplanarFaces, FillsOneSideOfACubeAndStopsAtTags) {
  Obj o;
  BuildCube02(o);
  o.SetF012();
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0;
  TagyCoplanarFaces(&o, 0, 0, 7);
  int tagged = 0;
  for (int i = 0; i < o.nFaces; ++i) tagged += o.Faces[i].tag == 7;
  EXPECT_EQ(tagged, 2);
  EXPECT_EQ(o.Faces[1].tag, 7);
  TagyCoplanarFaces(&o, 1, 1, 9);  // already tagged: nothing
  EXPECT_EQ(o.Faces[1].tag, 7);
  TagyCoplanarFaces(&o, -1, 0, 9);
  TagyCoplanarFaces(&o, 0, 12, 9);
  // A fill with tag 0 ends, every face still untagged (it went round for ever).
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0;
  TagyCoplanarFaces(&o, 0, 0, 0);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, 0);
}

TEST(TagyCoplanarFaces, ALargeFlatGridIsFilledWithoutRecursion) {
  Obj o;
  Grid(o, 300);  // 180,000 faces
  o.SetF012();
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0;
  o.Faces[5].Norm.Init(0.01f, 0.0f, 0.0f);  // a near-null normal is absorbed
  o.Faces[6].Norm.Init(0.0f, 1.0f, 0.0f);   // a tilted one stops the fill
  TagyCoplanarFaces(&o, 0, 0, 3);
  int tagged = 0;
  for (int i = 0; i < o.nFaces; ++i) tagged += o.Faces[i].tag == 3;
  EXPECT_EQ(tagged, o.nFaces - 1);
  EXPECT_EQ(o.Faces[5].tag, 3);
  EXPECT_EQ(o.Faces[6].tag, 0);
}

TEST(GetnRT, FirstPairWithTheKey) {
  int pairs[] = {4, 0, 7, 1, 4, 2};
  struct Case {
    int key, n, want;
  } cases[] = {{4, 3, 0}, {7, 3, 1}, {7, 1, -1}, {9, 3, -1}, {4, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(getnRT(c.key, pairs, c.n), c.want) << c.key << " " << c.n;
  EXPECT_EQ(getnRT(4, nullptr, 3), -1);
}

TEST(RegroupByTexture, TexturesThreeAndOneRebuildWithTheSeamDoubled) {
  Obj o;
  Grid(o, 2);  // 9 vertices, 8 faces
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].nT = i < 4 ? 3 : 1;
  o.Faces[0].flags = 1;
  RegroupByTexture(&o);
  ASSERT_EQ(o.nFaces, 8);
  // Rows z 0..1 and 1..2 hold 6 vertices each: the z = 1 row is doubled.
  EXPECT_EQ(o.nVertices, 12);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(o.Faces[i].nT, i < 4 ? 1 : 3) << i;
    EXPECT_EQ(o.Faces[i].tag, 1);
    for (const int c : {o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2}) EXPECT_EQ(c < 6, i < 4) << i;
  }
  // The texture-1 group keeps its vertices in source order: 3..8.
  EXPECT_EQ(o.Vertices[0].Stok.z, 1.0f);
  EXPECT_EQ(o.Vertices[6].Stok.z, 0.0f);
  EXPECT_EQ(o.Modified, 1);
  EXPECT_EQ(o.Faces[4].flags, 0);  // a group carries the part fields only
}

TEST(RegroupByTexture, TextureNumbersOutsideTheTableFormTheLastGroup) {
  Obj o;
  ThreeTriangles(o);
  o.Faces[0].nT = -2;
  o.Faces[1].nT = 4095;
  o.Faces[2].nT = 5000;
  RegroupByTexture(&o);
  ASSERT_EQ(o.nFaces, 3);
  EXPECT_EQ(o.Faces[0].nT, 4095);
  EXPECT_EQ(o.Faces[1].nT, -2);
  EXPECT_EQ(o.Faces[2].nT, 5000);
  EXPECT_EQ(o.nVertices, 8);  // vertex 1 stays shared inside the last group
}

TEST(RegroupByTexture, KeysFollowAndBadObjectsAreLeft) {
  Obj o;
  ThreeTriangles(o);
  o.Faces[0].nT = 2;
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[8]();
  for (int i = 0; i < 8; ++i) o.Keys[0][i].Stok.Init((float)i, 0, 0);
  RegroupByTexture(&o);
  // Texture 0 first: faces 1 and 2 with vertices 1, 3, 4, 5, 6, 7; then 0, 1, 2.
  const float want[] = {1, 3, 4, 5, 6, 7, 0, 1, 2};
  ASSERT_EQ(o.nVertices, 9);
  for (int j = 0; j < 9; ++j) EXPECT_EQ(o.Keys[0][j].Stok.x, want[j]) << j;
  DropKeys(&o);

  Obj empty;
  RegroupByTexture(&empty);
  EXPECT_EQ(empty.nFaces, 0);
  Obj broken;
  ThreeTriangles(broken);
  broken.Faces[1].v2 = 8;
  CVertex* before = broken.Vertices;
  RegroupByTexture(&broken);
  EXPECT_EQ(broken.Vertices, before);
  RegroupByTexture(nullptr);
}

TEST(SplitByFaceTags, EachPartIsWhatDuplicateSelected2Makes) {
  Obj o;
  Grid(o, 3);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = i % 3 == 0 ? 2 : (i % 3 == 1 ? 1 : 0);
  o.Faces[4].tag = 5;  // outside the tags asked for
  CObject3D* parts[3] = {};
  EXPECT_EQ(SplitByFaceTags(&o, 4, parts), 2);
  EXPECT_EQ(parts[2], nullptr);
  for (int j = 1; j <= 2; ++j) {
    SCOPED_TRACE(j);
    CObject3D* want = o.DuplicateSelected2(j);
    CObject3D* got = parts[j - 1];
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->nVertices, want->nVertices);
    ASSERT_EQ(got->nFaces, want->nFaces);
    for (int i = 0; i < got->nFaces; ++i) {
      ExpectFace(got->Faces[i], want->Faces[i].v0, want->Faces[i].v1, want->Faces[i].v2);
      EXPECT_EQ(got->Faces[i].tag, want->Faces[i].tag);
    }
    for (int i = 0; i < got->nVertices; ++i) EXPECT_EQ(got->Vertices[i].Stok.x, want->Vertices[i].Stok.x);
    DeleteObject(want);
    DeleteObject(got);
  }
  EXPECT_EQ(SplitByFaceTags(&o, 1, parts), 0);
  EXPECT_EQ(SplitByFaceTags(nullptr, 4, parts), 0);
}

TEST(SplitElements, OneWeldedObjectPerElementInFaceOrder) {
  // Two unwelded copies of a cube's corners and one lone triangle: the weld
  // joins each cube, the triangle stays apart.
  Obj o;
  BuildCube02(o);
  CObject3D tri;
  Build(tri, {{5, 0, 0}, {6, 0, 0}, {5, 0, 1}}, {{0, 2, 1}});
  Obj cube2;
  BuildCube02(cube2);
  for (int i = 0; i < cube2.nVertices; ++i) cube2.Vertices[i].Stok.x += 10;
  o.Add(&tri);
  o.Add(&cube2);
  tri.Free();
  o.Faces[0].tag2 = 1;
  int n = 0;
  CObject3D** parts = SplitElements(&o, &n);
  ASSERT_EQ(n, 3);
  const int faces[3] = {12, 1, 12};
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(parts[j]->nFaces, faces[j]);
    for (int i = 0; i < parts[j]->nFaces; ++i) EXPECT_EQ(parts[j]->Faces[i].tag2, 0);
    DeleteObject(parts[j]);
  }
  EXPECT_EQ(o.nFaces, 25);  // the source is left as it was
  delete[] parts;

  Obj empty;
  EXPECT_EQ(SplitElements(&empty, &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(SplitElements(nullptr, &n), nullptr);
  EXPECT_EQ(n, -1);
}

}  // namespace regroup_test
