// Sub-objects by face tag and texture, dropping unused vertices, and the split
// into two smoothing groups.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <utility>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

// Unit cube: vertex i at (i & 1, i >> 1 & 1, i >> 2 & 1); faces 2 and 3 are the
// side x = 1 (vertices 1, 3, 5, 7), every face wound outwards.
void UnitCube(CObject3D& o) {
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back(CVector{(float)(i & 1), (float)(i >> 1 & 1), (float)(i >> 2 & 1)});
  const int sides[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  std::vector<Tri> t;
  for (const auto& s : sides) {
    t.push_back({s[0], s[1], s[2]});
    t.push_back({s[0], s[2], s[3]});
  }
  for (Tri& f : t) {
    const CVector a = p[f.a], b = p[f.b], c = p[f.c];
    CVector n;
    n.cross(c - a, b - a);
    if (n.dot((a + b + c) * (1.0f / 3) - CVector{0.5f, 0.5f, 0.5f}) < 0) std::swap(f.b, f.c);
  }
  Build(o, p, t);
}

// nk key frames: record i of key k lies at Stok + (100 (k + 1), 0, 0).
void AddKeys(CObject3D& o, int nk) {
  o.nKeys = nk;
  for (int k = 0; k < nk; ++k) {
    o.Keys[k] = new CShortVertex[o.nVertices]();
    for (int i = 0; i < o.nVertices; ++i) o.Keys[k][i].Stok = o.Vertices[i].Stok + CVector{100.0f * (k + 1), 0, 0};
  }
}

void ExpectSame(const CVector& a, const CVector& b) {
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.y, b.y);
  EXPECT_FLOAT_EQ(a.z, b.z);
}

// One key record per vertex (read to the last one), each the moved position of
// the source vertex the result vertex came from.
void ExpectKeysFollow(const CObject3D& o, const std::vector<CVector>& sourcePositions) {
  ASSERT_EQ((int)sourcePositions.size(), o.nVertices);
  for (int k = 0; k < o.nKeys; ++k)
    for (int j = 0; j < o.nVertices; ++j)
      ExpectSame(o.Keys[k][j].Stok, sourcePositions[j] + CVector{100.0f * (k + 1), 0, 0});
}

TEST(SubObjects, SideOfCubeByTag) {
  Obj cube;
  UnitCube(cube);
  strcpy(cube.Name, "box");
  cube.Coo.Init(1, 2, 3);
  cube.Status = 5;
  cube.Layer = 7;
  cube.Faces[2].tag = cube.Faces[3].tag = 4;
  CFace& f3 = cube.Faces[3];
  f3.nT = 9, f3.nL = 11, f3.tag2 = 3;
  f3.mp2.Init(0.25f, 0.75f);
  CVertex& v5 = cube.Vertices[5];
  v5.Diffuse.Init(0.1f, 0.2f, 0.3f);
  v5.tag2 = 6;
  v5.Map2.Init(0.5f, 0.125f);
  AddKeys(cube, 2);
  cube.AnimString = static_cast<char*>(calloc(8, 1));
  memcpy(cube.AnimString, "a\0bc", 5);

  CObject3D* r = cube.DuplicateSelected2(4);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 4);
  ASSERT_EQ(r->nFaces, 2);
  const int from[4] = {1, 3, 5, 7};
  for (int j = 0; j < 4; ++j) ExpectSame(r->Vertices[j].Stok, cube.Vertices[from[j]].Stok);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(cube.Vertices[i].tag, i & 1) << i;
  for (int f = 0; f < 2; ++f) {
    const CFace &a = r->Faces[f], &b = cube.Faces[2 + f];
    ExpectSame(r->Vertices[a.v0].Stok, cube.Vertices[b.v0].Stok);
    ExpectSame(r->Vertices[a.v1].Stok, cube.Vertices[b.v1].Stok);
    ExpectSame(r->Vertices[a.v2].Stok, cube.Vertices[b.v2].Stok);
  }
  ExpectFacesWellFormed(*r, 4);
  EXPECT_EQ(r->Faces[1].nT, 9);
  EXPECT_EQ(r->Faces[1].nL, 11);
  EXPECT_EQ(r->Faces[1].tag2, 3);
  EXPECT_EQ(r->Faces[1].mp2.y, 0.75f);
  EXPECT_EQ(r->Vertices[2].Diffuse.g, 0.2f);
  EXPECT_EQ(r->Vertices[2].tag2, 6);
  EXPECT_EQ(r->Vertices[2].Map2.y, 0.125f);
  EXPECT_STREQ(r->Name, "box");
  EXPECT_EQ(r->Coo.z, 3.0f);
  EXPECT_EQ(r->Status, 5);
  EXPECT_EQ(r->Layer, 7);
  ASSERT_EQ(r->nKeys, 2);
  ExpectKeysFollow(*r, {cube.Vertices[1].Stok, cube.Vertices[3].Stok, cube.Vertices[5].Stok, cube.Vertices[7].Stok});
  ASSERT_NE(r->AnimString, nullptr);
  EXPECT_EQ(memcmp(r->AnimString, "a\0bc", 5), 0);
  DeleteObject(r);

  // The by-value form holds the same part.
  CObject3D v = cube.DuplicateSelected(4);
  EXPECT_EQ(v.nVertices, 4);
  EXPECT_EQ(v.nFaces, 2);
  EXPECT_STREQ(v.Name, "box");
  ExpectFacesWellFormed(v, 4);
  v.Free();
}

TEST(SubObjects, NothingSelected) {
  Obj cube;
  UnitCube(cube);
  Obj vertsOnly;
  Build(vertsOnly, {{0, 0, 0}, {1, 0, 0}}, {});
  struct Case {
    const char* name;
    CObject3D* obj;
    int tag;
  } cases[] = {{"tag no face carries", &cube, 1}, {"no faces", &vertsOnly, 0}};
  for (const Case& c : cases) {
    for (int i = 0; i < c.obj->nVertices; ++i) c.obj->Vertices[i].tag = 5;
    EXPECT_EQ(c.obj->DuplicateSelected2(c.tag), nullptr) << c.name;
    for (int i = 0; i < c.obj->nVertices; ++i) EXPECT_EQ(c.obj->Vertices[i].tag, 0) << c.name;
    CObject3D v = c.obj->DuplicateSelected(c.tag);
    EXPECT_EQ(v.nVertices, 0) << c.name;
    EXPECT_EQ(v.Vertices, nullptr) << c.name;
  }
}

TEST(SubObjects, NotSelectedEmptyKeepsNameAndKeys) {
  Obj cube;
  UnitCube(cube);
  strcpy(cube.Name, "all");
  AddKeys(cube, 3);
  CObject3D* r = cube.DuplicateSelectedNot2(0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 0);
  EXPECT_EQ(r->nFaces, 0);
  EXPECT_STREQ(r->Name, "all");
  EXPECT_EQ(r->nKeys, 3);
  DeleteObject(r);

  // The reverse of one side: 10 faces over all 8 vertices.
  cube.Faces[2].tag = cube.Faces[3].tag = 1;
  CObject3D v = cube.DuplicateSelectedNot(1);
  EXPECT_EQ(v.nFaces, 10);
  EXPECT_EQ(v.nVertices, 8);
  ExpectFacesWellFormed(v, 0);
  std::vector<CVector> all;
  for (int i = 0; i < 8; ++i) all.push_back(cube.Vertices[i].Stok);
  ExpectKeysFollow(v, all);
  v.Free();
}

TEST(SubObjects, ByTextureIndex) {
  Obj cube;
  UnitCube(cube);
  strcpy(cube.Name, "tex");
  cube.Status = 3;
  cube.Vertices[1].Diffuse.Init(1, 1, 1);
  AddKeys(cube, 1);
  // Side x = 1 has texture 0, side x = 0 (faces 0, 1; vertices 0, 2, 4, 6) texture 2,
  // the rest texture 1.
  for (int f = 0; f < 12; ++f) cube.Faces[f].nT = f < 2 ? 2 : f < 4 ? 0 : 1;
  struct Case {
    int n;
    int faces, vertices;
  } cases[] = {
      {0, 2, 4},   // texture 0 only
      {-1, 10, 8}, // every face but texture 0
      {-3, 10, 8}, // every face but texture 2
      {2, 2, 4},
      {5, 0, 0},   // no such texture: an empty object, not null
  };
  for (const Case& c : cases) {
    CObject3D* r = cube.DuplicateSelected_nT2(c.n);
    ASSERT_NE(r, nullptr) << c.n;
    EXPECT_EQ(r->nFaces, c.faces) << c.n;
    EXPECT_EQ(r->nVertices, c.vertices) << c.n;
    for (int f = 0; f < r->nFaces; ++f) EXPECT_EQ(r->Faces[f].nT == (c.n < 0 ? ~c.n : c.n), c.n >= 0) << c.n;
    ExpectFacesWellFormed(*r, 0);
    // Positions, normals and mapping only: no name, keys, colour or object values.
    EXPECT_STREQ(r->Name, "") << c.n;
    EXPECT_EQ(r->nKeys, 0) << c.n;
    EXPECT_EQ(r->Status, 0) << c.n;
    for (int j = 0; j < r->nVertices; ++j) EXPECT_EQ(r->Vertices[j].Diffuse.r, 0.0f) << c.n;
    DeleteObject(r);
  }
}

TEST(SubObjects, SharedAndUnsharedVertices) {
  // Faces 0 (tag 1) and 1 (tag 0) share vertices 1 and 2; vertex 3 is only in face 1.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 2, 1}, {1, 2, 3}});
  o.Faces[0].tag = 1;
  CObject3D* r = o.DuplicateSelected2(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 3);
  ExpectSame(r->Vertices[2].Stok, o.Vertices[2].Stok);
  DeleteObject(r);
}

TEST(SubObjects, FaceWithCornerOutsideIsSkipped) {
  Obj cube;
  UnitCube(cube);
  cube.Faces[2].tag = cube.Faces[3].tag = cube.Faces[4].tag = 4;
  cube.Faces[4].v1 = 99;
  cube.Faces[4].v2 = -1;
  CObject3D* r = cube.DuplicateSelected2(4);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nFaces, 2);
  EXPECT_EQ(r->nVertices, 4);
  ExpectFacesWellFormed(*r, 4);
  DeleteObject(r);
}

TEST(SubObjects, MinimalDropsUnusedVertexAndKeepsItsKeys) {
  // Vertex 2 is used by no face.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {5, 5, 5}, {0, 1, 0}, {1, 1, 0}}, {{0, 3, 1}, {1, 3, 4}});
  o.Faces[0].tag = 2;
  o.Faces[1].tag = 7;
  AddKeys(o, 2);
  o.Modified = 0;
  const std::vector<CVector> kept = {o.Vertices[0].Stok, o.Vertices[1].Stok, o.Vertices[3].Stok, o.Vertices[4].Stok};
  o.Minimal();
  ASSERT_EQ(o.nVertices, 4);
  ASSERT_EQ(o.nFaces, 2);
  for (int j = 0; j < 4; ++j) ExpectSame(o.Vertices[j].Stok, kept[j]);
  ExpectFace(o.Faces[0], 0, 2, 1);
  ExpectFace(o.Faces[1], 1, 2, 3);
  ExpectFacesWellFormed(o, 0);
  EXPECT_EQ(o.Modified, 1);
  ExpectKeysFollow(o, kept);
}

TEST(SubObjects, SmoothingGroupsShareNoVertex) {
  // Two triangles over the edge 1-2, wound alike (normal +z).
  const std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  struct Case {
    const char* name;
    int tag0, tag1;
    int vertices;
    short tag2[2];
  } cases[] = {
      {"one face in each group", 0, 1, 6, {0, 1}},
      {"every face in group 1", 1, 1, 4, {1, 1}},
  };
  for (const Case& c : cases) {
    Obj o;
    Build(o, p, {{0, 2, 1}, {1, 2, 3}});
    o.Faces[0].tag = c.tag0;
    o.Faces[1].tag = c.tag1;
    o.Faces[1].nT = 4;
    o.Status = 9;
    AddKeys(o, 1);
    o.SmoothingGroupFaces();
    ASSERT_EQ(o.nVertices, c.vertices) << c.name;
    ASSERT_EQ(o.nFaces, 2) << c.name;
    ExpectFacesWellFormed(o, 0);
    EXPECT_EQ(o.Faces[1].nT, 4) << c.name;
    for (int f = 0; f < 2; ++f) EXPECT_EQ(o.Faces[f].tag2, c.tag2[f]) << c.name;
    for (int j = 0; j < o.nVertices; ++j) EXPECT_NEAR(o.Vertices[j].Norm.z, 1.0f, 1e-5f) << c.name;
    EXPECT_EQ(o.Status, 9) << c.name;
    EXPECT_EQ(o.Modified, 1) << c.name;
    // Group 0's vertices come first, then group 1's; keys follow both copies.
    std::vector<CVector> from;
    for (int j = 0; j < o.nVertices; ++j) from.push_back(o.Vertices[j].Stok);
    if (c.vertices == 6) {
      const int src[6] = {0, 1, 2, 1, 2, 3};
      for (int j = 0; j < 6; ++j) ExpectSame(from[j], p[src[j]]);
      EXPECT_NE(o.Faces[0].v1, o.Faces[1].v1);
    }
    ExpectKeysFollow(o, from);
  }
}

TEST(SubObjects, SmoothingGroupsDropOtherTags) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 2, 1}, {1, 2, 3}});
  o.Faces[0].tag = 3;
  o.Faces[1].tag = 0;
  o.SmoothingGroupFaces();
  EXPECT_EQ(o.nFaces, 1);
  EXPECT_EQ(o.nVertices, 3);
  EXPECT_EQ(o.Faces[0].tag2, 0);
}

}  // namespace
