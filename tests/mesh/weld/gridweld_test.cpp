// Welding by grid cells, turning objects inside out, moving vertices onto the
// sphere through the farthest one and that sphere's radius.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

using Tri = std::array<int, 3>;

struct Owned {
  CObject3D* o;
  explicit Owned(CObject3D* p) : o(p) {}
  ~Owned() { DeleteObject(o); }
  CObject3D* operator->() const { return o; }
};

void Make(CObject3D& o, const std::vector<CVector>& p, const std::vector<Tri>& f) {
  o.Init((int)p.size(), (int)f.size());
  for (size_t i = 0; i < p.size(); ++i) o.Vertices[i].Stok = p[i];
  for (size_t i = 0; i < f.size(); ++i) o.Faces[i].Init(f[i][0], f[i][1], f[i][2]);
  o.SetFaces();
}

TEST(GridWeld, CellsOfTheGrid) {
  const struct {
    float a, b, c;  // two vertices at x = a and x = b, tolerance c
    int vertices;
    const char* name;
  } cases[] = {
      {0.0001f, 0.0009f, 0.001f, 1, "same cell"},
      {0.0009f, 0.0011f, 0.001f, 2, "cells 0 and 1"},
      {-0.0009f, 0.0009f, 0.001f, 1, "the cell about 0 spans both signs"},
      {0.0005f, 0.001f, 0.001f, 1, "scale 999 (1 / 0.001 truncated), not 1000"},
      {0.0015f, 0.0025f, 0.001f, 2, "cells 1 and 2"},
      {-3.0f, 7.0f, 2.0f, 1, "tolerance above 1: one cell"},
      {0.0f, 0.0f, 0.0f, 2, "tolerance 0 welds nothing"},
      {1.0f, 1.0f, -1.0f, 2, "negative tolerance welds nothing"},
      {1e30f, 3e30f, 0.001f, 1, "past the int range: clamped to the last cell"},
      {-1e30f, 1e30f, 0.001f, 2, "the two ends of the range"},
      {NAN, 0.0f, 0.001f, 2, "NaN apart from finite cells"},
  };
  for (const auto& c : cases) {
    Obj o;
    Make(o, {{c.a, 0, 0}, {c.b, 0, 0}}, {});
    Owned r(o.Regroupe2(c.c));
    EXPECT_EQ(r->nVertices, c.vertices) << c.name;
    EXPECT_EQ(o.Vertices[1].tag, c.vertices == 1 ? 0 : 1) << c.name;
  }
  Obj o;
  Make(o, {{0.0001f, 0, 0}, {0.0009f, 0, 0}}, {});
  Owned d(o.Regroupe2());
  EXPECT_EQ(d->nVertices, 1);
}

TEST(GridWeld, FacesAndAttributesOfTheWeld) {
  // Two triangles sharing an edge through duplicated vertices, a face whose
  // corners all weld and one with two welded corners.
  Obj o;
  Make(o,
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0.0002f}, {1, 0, 0.0002f}, {1, 1, 0},
        {5, 5, 5}, {5, 5, 5.0001f}, {5.0001f, 5, 5}},
       {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 1, 4}});
  strcpy(o.Name, "pair");
  o.Status2 = 77;
  o.Layer = 3;
  o.Coo.Init(1, 2, 3);
  for (int i = 0; i < o.nVertices; ++i) {
    o.Vertices[i].Map.Init((float)i, 0);
    o.Vertices[i].Norm.Init(0, 0, 1);
    o.Vertices[i].Map2.Init((float)i, 1);
    o.Vertices[i].Diffuse.Init(1, 0, 0);
  }
  o.Faces[1].tag = 5;
  o.Faces[1].nT = 7;
  o.Faces[1].nT2 = 8;
  o.Faces[1].ref = 2;
  o.Faces[1].mp2.Init(0.25f, 0.75f);
  o.Faces[1].Norm.Init(0, 0, -1);
  o.Faces[1].nL = 9;  // not carried

  Owned r(o.Regroupe2());
  ASSERT_EQ(r->nVertices, 5);
  ASSERT_EQ(r->nFaces, 3);
  ExpectFace(r->Faces[0], 0, 1, 2);
  ExpectFace(r->Faces[1], 2, 1, 3);
  ExpectFace(r->Faces[2], 0, 1, 1);  // two welded corners: kept with a repeated index
  EXPECT_EQ(r->Faces[0].tag2, 0);
  EXPECT_EQ(r->Faces[1].tag2, 1);
  EXPECT_EQ(r->Faces[2].tag2, 3);  // its source face index
  EXPECT_EQ(r->Faces[1].tag, 5);
  EXPECT_EQ(r->Faces[1].nT, 7);
  EXPECT_EQ(r->Faces[1].nT2, 8);
  EXPECT_EQ(r->Faces[1].ref, 2);
  EXPECT_EQ(r->Faces[1].mp2.y, 0.75f);
  EXPECT_EQ(r->Faces[1].Norm.z, -1.0f);
  EXPECT_EQ(r->Faces[1].nL, 0);
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(r->Faces[f].v[c], r->Vertices + (&r->Faces[f].v0)[c]);
  // The first vertex of a cell survives with its own attributes.
  EXPECT_EQ(r->Vertices[3].Map.x, 5.0f);
  EXPECT_EQ(r->Vertices[4].Map.x, 6.0f);
  EXPECT_EQ(r->Vertices[4].Map2.x, 6.0f);
  EXPECT_EQ(r->Vertices[4].Diffuse.r, 1.0f);
  // Source scratch: tag 1 on survivors, tag2 the result index.
  const int tags[9] = {1, 1, 1, 0, 0, 1, 1, 0, 0};
  const int index[9] = {0, 1, 2, 2, 1, 3, 4, 4, 4};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(o.Vertices[i].tag, tags[i]) << i;
    EXPECT_EQ(o.Vertices[i].tag2, index[i]) << i;
  }
  EXPECT_STREQ(r->Name, "pair");
  EXPECT_EQ(r->Status2, 2);  // not carried
  EXPECT_EQ(r->Layer, 3);
  EXPECT_EQ(r->Coo.y, 2.0f);

  // Tolerance 2: one vertex and no face; tolerance 0: every vertex and face stays.
  Owned one(o.Regroupe2(2.0f));
  EXPECT_EQ(one->nVertices, 1);
  EXPECT_EQ(one->nFaces, 0);
  EXPECT_EQ(one->Vertices[0].Stok.x, 0.0f);
  Owned all(o.Regroupe2(0.0f));
  EXPECT_EQ(all->nVertices, 9);
  EXPECT_EQ(all->nFaces, 4);

  // The by-value form.
  CObject3D v = o.Regroupe();
  EXPECT_EQ(v.nVertices, 5);
  EXPECT_EQ(v.nFaces, 3);
  v.Free();
}

TEST(GridWeld, KeyFramesFollowTheSurvivors) {
  Obj o;
  Make(o, {{0, 0, 0}, {0, 0, 0.0001f}, {1, 0, 0}, {1, 0.0001f, 0}, {0, 1, 0}}, {{0, 2, 4}, {1, 3, 4}});
  o.nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o.Keys[k] = new CShortVertex[5]();
    for (int i = 0; i < 5; ++i) o.Keys[k][i].InitStok((float)(10 * k + i), 0, 0);
  }
  Owned r(o.Regroupe2());
  ASSERT_EQ(r->nVertices, 3);
  ASSERT_EQ(r->nKeys, 2);
  const int kept[3] = {0, 2, 4};
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(r->Keys[k][j].Stok.x, (float)(10 * k + kept[j])) << k << " " << j;
  EXPECT_EQ(r->AnimString, nullptr);
}

TEST(GridWeld, InverseTurnsInsideOutAndBack) {
  Obj o;
  Make(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
  o.CalculateNormals(-1);
  for (int f = 0; f < 4; ++f) o.Faces[f].mp1.Init(1, 0), o.Faces[f].mp2.Init(0, 1);
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[4]();
  o.Keys[0][2].InitNorm(0, 0, 1);
  o.AnimString = static_cast<char*>(calloc(4, 1));
  memcpy(o.AnimString, "run", 4);
  o.Status2 = 16;

  Owned a(o.Inverse2());
  EXPECT_NEAR(Volume(*a.o), -Volume(o), 1e-6);
  ExpectFace(a->Faces[0], 0, 1, 2);
  EXPECT_EQ(a->Faces[0].mp1.y, 1.0f);  // each corner keeps its coordinates
  EXPECT_EQ(a->Faces[0].mp2.x, 1.0f);
  EXPECT_EQ(a->Faces[0].Norm.z, -o.Faces[0].Norm.z);
  EXPECT_EQ(a->Vertices[3].Norm.z, -o.Vertices[3].Norm.z);
  EXPECT_EQ(a->Keys[0][2].Norm.z, 1.0f);  // key normals unchanged
  ASSERT_NE(a->AnimString, nullptr);
  EXPECT_STREQ(a->AnimString, "run");
  EXPECT_EQ(a->Status2, 16);
  ExpectFacesWellFormed(*a.o, 0);

  Owned b(a->Inverse2());
  for (int f = 0; f < 4; ++f) {
    ExpectFace(b->Faces[f], o.Faces[f].v0, o.Faces[f].v1, o.Faces[f].v2);
    EXPECT_EQ(b->Faces[f].Norm.x, o.Faces[f].Norm.x);
    EXPECT_EQ(b->Faces[f].mp1.x, o.Faces[f].mp1.x);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b->Vertices[i].Norm.y, o.Vertices[i].Norm.y);

  CObject3D v = o.Inverse();
  EXPECT_EQ(v.nFaces, 4);
  v.Free();
}

TEST(GridWeld, NormalizeAndRadius) {
  const struct {
    std::vector<CVector> in, out;
    float radius;
    const char* name;
  } cases[] = {
      {{{1, 1, 1}, {-1, 1, -1}, {1, -1, -1}}, {{1, 1, 1}, {-1, 1, -1}, {1, -1, -1}}, sqrtf(3), "cube corners stay"},
      {{{1, 0, 0}, {0, 3, 0}}, {{3, 0, 0}, {0, 3, 0}}, 3, "onto the farthest sphere"},
      {{{0, 0, 0}, {0, 0, 2}}, {{0, 0, 0}, {0, 0, 2}}, 2, "a vertex at the origin stays"},
      {{{0, 0, 0}}, {{0, 0, 0}}, 0, "all at the origin"},
      {{}, {}, 0, "no vertex"},
  };
  for (const auto& c : cases) {
    Obj o;
    Make(o, c.in, {});
    EXPECT_FLOAT_EQ(o.CalculateRadius(), c.radius) << c.name;
    Owned r(o.Normalize2());
    ASSERT_EQ(r->nVertices, (int)c.out.size()) << c.name;
    for (size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_NEAR(r->Vertices[i].Stok.x, c.out[i].x, 1e-6) << c.name;
      EXPECT_NEAR(r->Vertices[i].Stok.y, c.out[i].y, 1e-6) << c.name;
      EXPECT_NEAR(r->Vertices[i].Stok.z, c.out[i].z, 1e-6) << c.name;
    }
  }
  // Faces and key frames: faces copied with their pointers, no key frames.
  Obj o;
  Make(o, {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}});
  o.Faces[0].nT = 4;
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[3]();
  Owned r(o.Normalize2());
  ExpectFace(r->Faces[0], 0, 1, 2);
  EXPECT_EQ(r->Faces[0].nT, 4);
  EXPECT_EQ(r->Faces[0].v[1], r->Vertices + 1);
  EXPECT_EQ(r->nKeys, 0);
  EXPECT_FLOAT_EQ(r->Vertices[1].Stok.y, 2.0f);
}

}  // namespace
