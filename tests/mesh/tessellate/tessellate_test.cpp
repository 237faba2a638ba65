// Four-way tessellation and edge splitting: midpoint numbering and sharing, the
// fields of midpoints and pieces, the selected split and the split of flagged edges.
#include <gtest/gtest.h>
#include <string.h>

#include "mesh_helpers.h"

namespace {

void ExpectNear(const CVector& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, 1e-5f);
  EXPECT_NEAR(p.y, y, 1e-5f);
  EXPECT_NEAR(p.z, z, 1e-5f);
}

void ExpectMap(const CVector2& m, float u, float v) {
  EXPECT_FLOAT_EQ(m.x, u);
  EXPECT_FLOAT_EQ(m.y, v);
}

// Triangle (0,0,0), (2,0,0), (0,2,0) with distinct normals, mapping, colours and
// corner mapping, and some object values.
void OneTriangle(Obj& o) {
  Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
  const CVector n[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    CVertex& v = o.Vertices[i];
    v.Norm = n[i];
    v.Map.Init((float)i, 2.0f * i);
    v.Map2.Init(10.0f + i, 20.0f + i);
    v.SetDiffuse(0.1f * i, 0.2f, 0.3f, 1);
    v.tag2 = 1;
  }
  o.Vertices[2].tag2 = 0;
  CFace& f = o.Faces[0];
  f.mp0.Init(0, 0);
  f.mp1.Init(1, 0);
  f.mp2.Init(0, 1);
  f.nT = 7;
  f.tag = 3;
  f.tag2 = 4;
  f.coef = 0.25f;
  strcpy(o.Name, "tri");
  o.Coo.Init(1, 2, 3);
  o.Status = 5;
  o.Layer = 9;
}

TEST(Tesselate, OneTriangleGivesFourFacesAroundThreeMidpoints) {
  Obj o;
  OneTriangle(o);
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[3]();
  CObject3D* r = o.Tesselate2();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 6);
  ASSERT_EQ(r->nFaces, 4);
  const int corners[4][3] = {{0, 3, 5}, {5, 3, 4}, {1, 4, 3}, {2, 5, 4}};
  const float mp[4][3][2] = {{{0, 0}, {0.5f, 0}, {0, 0.5f}},
                             {{0, 0.5f}, {0.5f, 0}, {0.5f, 0.5f}},
                             {{1, 0}, {0.5f, 0.5f}, {0.5f, 0}},
                             {{0, 1}, {0, 0.5f}, {0.5f, 0.5f}}};
  for (int i = 0; i < 4; ++i) {
    const CFace& f = r->Faces[i];
    ExpectFace(f, corners[i][0], corners[i][1], corners[i][2]);
    ExpectMap(f.mp0, mp[i][0][0], mp[i][0][1]);
    ExpectMap(f.mp1, mp[i][1][0], mp[i][1][1]);
    ExpectMap(f.mp2, mp[i][2][0], mp[i][2][1]);
    EXPECT_EQ(f.nT, 7);
    EXPECT_EQ(f.tag2, 0);
    EXPECT_FLOAT_EQ(f.coef, 0.25f);
  }
  ExpectFacesWellFormed(*r, 0);
  // Midpoints of (v0, v1), (v1, v2), (v2, v0): ends averaged, normals summed and
  // normalised, colour and Map2 of the smaller index, tag2 only when both ends have it.
  ExpectNear(r->Vertices[3].Stok, 1, 0, 0);
  ExpectNear(r->Vertices[4].Stok, 1, 1, 0);
  ExpectNear(r->Vertices[5].Stok, 0, 1, 0);
  ExpectNear(r->Vertices[3].Norm, 0.70710678f, 0, 0.70710678f);
  ExpectMap(r->Vertices[4].Map, 1.5f, 3);
  ExpectMap(r->Vertices[4].Map2, 11, 21);
  EXPECT_FLOAT_EQ(r->Vertices[4].Diffuse.r, 0.1f);
  EXPECT_EQ(r->Vertices[3].tag2, 1);
  EXPECT_EQ(r->Vertices[4].tag2, 0);
  EXPECT_STREQ(r->Name, "tri");
  EXPECT_EQ(r->Status, 5);
  EXPECT_EQ(r->Layer, 9);
  EXPECT_FLOAT_EQ(r->Coo.z, 3);
  EXPECT_EQ(r->nKeys, 0);
  DeleteObject(r);
}

TEST(Tesselate, NeighboursShareTheMidpointOfTheirEdge) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
  CObject3D* r = o.Tesselate2();
  ASSERT_NE(r, nullptr);
  // Five distinct edges; edge 1-2 is the second entered, so its midpoint is vertex 5.
  ASSERT_EQ(r->nVertices, 9);
  ASSERT_EQ(r->nFaces, 8);
  ExpectNear(r->Vertices[5].Stok, 0.5f, 0.5f, 0);
  EXPECT_EQ(r->Faces[1].v2, 5);  // the centre of the first face, across v1-v2
  EXPECT_EQ(r->Faces[5].v1, 5);  // the centre of the second face, across v0-v1
  DeleteObject(r);
}

TEST(Tesselate, RepeatedCornerGivesAMidpointOnThatVertex) {
  Obj o;
  Build(o, {{0, 0, 0}, {4, 0, 0}}, {{0, 0, 1}});
  CObject3D* r = o.Tesselate2();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 4);  // edges 0-0 and 0-1
  ExpectNear(r->Vertices[2].Stok, 0, 0, 0);
  ExpectNear(r->Vertices[3].Stok, 2, 0, 0);
  DeleteObject(r);
}

TEST(Tesselate, CornersOutsideTheVertexArrayAreRefused) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  o.Faces[0].v2 = 3;
  EXPECT_EQ(o.Tesselate2(), nullptr);
  EXPECT_EQ(o.TesselateSelected2(0), nullptr);
  EXPECT_EQ(o.SplitEdges2(), nullptr);
  CObject3D v = o.Tesselate();
  EXPECT_EQ(v.nVertices, 0);
  EXPECT_EQ(v.Vertices, nullptr);
  o.Faces[0].v2 = -1;
  EXPECT_EQ(o.Tesselate2(), nullptr);
}

TEST(Tesselate, ByValueFormsMatchTheNewObjects) {
  Obj o;
  OneTriangle(o);
  o.Vertices[0].tag = o.Vertices[1].tag = 1;
  struct Case {
    const char* name;
    CObject3D* (*made)(Obj&);
    CObject3D (*value)(Obj&);
  } cases[] = {
      {"Tesselate", [](Obj& x) { return x.Tesselate2(); }, [](Obj& x) { return x.Tesselate(); }},
      {"TesselateSelected", [](Obj& x) { return x.TesselateSelected2(3); }, [](Obj& x) { return x.TesselateSelected(3); }},
      {"SplitEdges", [](Obj& x) { return x.SplitEdges2(); }, [](Obj& x) { return x.SplitEdges(); }},
  };
  for (const Case& c : cases) {
    CObject3D* a = c.made(o);
    CObject3D b = c.value(o);
    ASSERT_EQ(a->nVertices, b.nVertices) << c.name;
    ASSERT_EQ(a->nFaces, b.nFaces) << c.name;
    for (int i = 0; i < a->nVertices; ++i) ExpectNear(b.Vertices[i].Stok, a->Vertices[i].Stok.x, a->Vertices[i].Stok.y, a->Vertices[i].Stok.z);
    for (int i = 0; i < a->nFaces; ++i) ExpectFace(b.Faces[i], a->Faces[i].v0, a->Faces[i].v1, a->Faces[i].v2);
    EXPECT_EQ(b.Faces[0].v[0], b.Vertices + b.Faces[0].v0) << c.name;
    DeleteObject(a);
    b.Free();
  }
}

TEST(TesselateSelected, SplitsOnlyTheTaggedFaces) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
  for (int i = 0; i < 4; ++i) o.Vertices[i].Stok0 = o.Vertices[i].Stok * 2.0f;
  o.Faces[0].tag = 5;
  o.Faces[0].tag2 = 1;
  o.Faces[1].tag = 2;
  o.Faces[1].nL = 8;
  o.Faces[1].flags = 1;

  CObject3D* none = o.TesselateSelected2(9);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->nVertices, 4);
  ASSERT_EQ(none->nFaces, 2);
  ExpectFace(none->Faces[1], 2, 1, 3);
  EXPECT_EQ(none->Faces[1].tag, 2);
  EXPECT_EQ(none->Faces[1].nL, 8);
  EXPECT_EQ(none->Faces[1].flags, 1);
  DeleteObject(none);

  CObject3D* r = o.TesselateSelected2(5);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 7);
  ASSERT_EQ(r->nFaces, 5);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r->Faces[i].tag, 5);
    EXPECT_EQ(r->Faces[i].tag2, 1);
  }
  ExpectFace(r->Faces[1], 6, 4, 5);
  ExpectFace(r->Faces[4], 2, 1, 3);
  EXPECT_EQ(r->Faces[4].tag, 2);
  // The midpoint of the shared edge lies on the unsplit face's edge, which does not use it.
  ExpectNear(r->Vertices[5].Stok, 0.5f, 0.5f, 0);
  ExpectNear(r->Vertices[5].Stok0, 1, 1, 0);
  EXPECT_EQ(r->Vertices[5].tag2, 1);
  EXPECT_EQ(r->Faces[4].v[2], r->Vertices + 3);
  DeleteObject(r);
}

TEST(SplitEdges, CutsOnlyEdgesBetweenFlaggedVertices) {
  Obj o;
  OneTriangle(o);
  o.Vertices[0].Map2.Init(0, 0);
  o.Vertices[1].Map2.Init(0, 0);
  const unsigned short w0 = 0x1234, w1 = 0x5678;
  memcpy(&o.Vertices[0].Map2, &w0, 2);
  memcpy(&o.Vertices[1].Map2, &w1, 2);

  // No flagged vertex: the same faces, tags cleared, coef kept.
  CObject3D* same = o.SplitEdges2();
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->nVertices, 3);
  ASSERT_EQ(same->nFaces, 1);
  ExpectFace(same->Faces[0], 0, 1, 2);
  EXPECT_EQ(same->Faces[0].tag, 0);
  EXPECT_FLOAT_EQ(same->Faces[0].coef, 0.25f);
  DeleteObject(same);

  // v0 and v1 flagged: one cut, faces (v0, m, v2) and (v1, v2, m).
  o.Vertices[0].tag = o.Vertices[1].tag = 1;
  CObject3D* r = o.SplitEdges2();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 4);
  ASSERT_EQ(r->nFaces, 2);
  ExpectFace(r->Faces[0], 0, 3, 2);
  ExpectFace(r->Faces[1], 1, 2, 3);
  ExpectMap(r->Faces[0].mp0, 0, 0);
  ExpectMap(r->Faces[0].mp1, 0.5f, 0);
  ExpectMap(r->Faces[0].mp2, 0, 1);
  ExpectMap(r->Faces[1].mp0, 1, 0);
  ExpectMap(r->Faces[1].mp1, 0, 1);
  ExpectMap(r->Faces[1].mp2, 0.5f, 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(r->Faces[i].coef, -1.0f);
    EXPECT_EQ(r->Faces[i].tag, 0);
    EXPECT_EQ(r->Faces[i].tag2, 4);
  }
  const CVertex& m = r->Vertices[3];
  ExpectNear(m.Stok, 1, 0, 0);
  ExpectNear(m.Norm, 0.5f, 0, 0.5f);  // averaged, not normalised
  EXPECT_FLOAT_EQ(m.Diffuse.r, 0.8f);
  EXPECT_FLOAT_EQ(m.Diffuse.g, 0.2f);
  EXPECT_FLOAT_EQ(m.Diffuse.b, 0);
  EXPECT_FLOAT_EQ(m.Diffuse.a, 0);
  unsigned short words[4];
  memcpy(words, &m.Map2, 8);
  EXPECT_EQ(words[0], w0);
  EXPECT_EQ(words[1], w1);
  EXPECT_EQ(words[2], 0);
  EXPECT_EQ(words[3], 0);
  DeleteObject(r);

  // All three flagged: the four faces of the whole split.
  o.Vertices[2].tag = 1;
  r = o.SplitEdges2();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nFaces, 4);
  ExpectFace(r->Faces[1], 5, 3, 4);
  DeleteObject(r);
}

TEST(SplitEdges, NeighboursAcrossACutEdgeShareItsMidpoint) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
  o.Vertices[1].tag = o.Vertices[2].tag = 1;
  CObject3D* r = o.SplitEdges2();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 5);
  ASSERT_EQ(r->nFaces, 4);
  // First face cut on v1-v2: (v1, m, v0), (v2, v0, m); second on v0-v1: (v0, m, v2), (v1, v2, m).
  ExpectFace(r->Faces[0], 1, 4, 0);
  ExpectFace(r->Faces[1], 2, 0, 4);
  ExpectFace(r->Faces[2], 2, 4, 3);
  ExpectFace(r->Faces[3], 1, 3, 4);
  DeleteObject(r);
}

}  // namespace
