// Tessellation by edge length: the three- and four-way cuts and their face
// order, shared midpoints, midpoint attributes, key frames and the variants.
#include <gtest/gtest.h>

#include <math.h>    // Required for: sqrtf()
#include <stdint.h>  // Required for: uint16_t
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

void SetWords(CVector2& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  const uint16_t w[4] = {a, b, c, d};
  memcpy(&m, w, sizeof w);
}

void ExpectWords(const CVector2& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  uint16_t w[4];
  memcpy(w, &m, sizeof w);
  EXPECT_EQ(w[0], a);
  EXPECT_EQ(w[1], b);
  EXPECT_EQ(w[2], c);
  EXPECT_EQ(w[3], d);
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

struct Edge {
  int a, b;
};

// One triangle (v0, v1, v2) cut with length L.
struct SingleCase {
  const char* name;
  CVector p[3];
  float L;
  int mark;                   // left in the source face's tag2
  std::vector<Edge> middles;  // endpoints of vertices 3, 4...
  std::vector<Tri> faces;
};

TEST(TesselateLength, SingleTriangleCutsByEdgeLength) {
  const float h5 = sqrtf(1.5f * 1.5f - 0.45f * 0.45f), h9 = sqrtf(0.9f * 0.9f - 0.75f * 0.75f);
  const SingleCase cases[] = {
      {"all edges at most L: copy", {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}}, 1, 0, {}, {{0, 1, 2}}},
      {"every edge exactly L: copy", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, sqrtf(2.0f), 0, {}, {{0, 1, 2}}},
      // m01 = 3, m12 = 4, m20 = 5.
      {"all long: four faces, centre (m20, m01, m12)",
       {{0, 0, 0}, {2, 0, 0}, {1, 1.7f, 0}},
       1,
       2,
       {{0, 1}, {1, 2}, {0, 2}},
       {{0, 3, 5}, {5, 3, 4}, {1, 4, 3}, {2, 5, 4}}},
      {"an edge of exactly L counts as long",
       {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}},
       1,
       2,
       {{0, 1}, {1, 2}, {0, 2}},
       {{0, 3, 5}, {5, 3, 4}, {1, 4, 3}, {2, 5, 4}}},
      // |e01| 0.9, |e12| 1.5, |e20| 1.5: m12 = 3, m20 = 4.
      {"one short edge: three faces",
       {{-0.45f, 0, 0}, {0.45f, 0, 0}, {0, h5, 0}},
       1,
       1,
       {{1, 2}, {0, 2}},
       {{1, 3, 0}, {0, 3, 4}, {4, 3, 2}}},
      // |e01| 0.9, |e12| 0.9, |e20| 1.5: m12 = 3, m20 = 4, m01 = 5; the cut follows e12.
      {"two short edges: all entered, m12 unused",
       {{-0.75f, 0, 0}, {0, h9, 0}, {0.75f, 0, 0}},
       1,
       1,
       {{1, 2}, {0, 2}, {0, 1}},
       {{2, 4, 1}, {1, 4, 5}, {5, 4, 0}}},
  };
  for (const SingleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Obj s;
    Build(s, {c.p[0], c.p[1], c.p[2]}, {{0, 1, 2}});
    s.Faces[0].tag2 = 7;
    const CVector n = Winding(s, s.Faces[0]);
    CObject3D* r = s.TesselateLength2(c.L);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(s.Faces[0].tag2, c.mark);
    ASSERT_EQ(r->nVertices, 3 + (int)c.middles.size());
    ASSERT_EQ(r->nFaces, (int)c.faces.size());
    for (size_t e = 0; e < c.middles.size(); ++e)
      ExpectNear(r->Vertices[3 + e].Stok, (c.p[c.middles[e].a] + c.p[c.middles[e].b]) * 0.5f);
    ExpectFacesWellFormed(*r, 0);
    for (int f = 0; f < r->nFaces; ++f) {
      ExpectFace(r->Faces[f], c.faces[f].a, c.faces[f].b, c.faces[f].c);
      EXPECT_EQ(r->Faces[f].tag2, 0);
      EXPECT_GT(Winding(*r, r->Faces[f]).dot(n), 0.0f) << "face " << f;
    }
    DeleteObject(r);
  }
}

TEST(TesselateLength, ClosedMeshStaysClosedWithSharedMidpoints) {
  Obj s;
  BuildCube02(s);
  ASSERT_GT(Volume(s), 0);
  CObject3D* r = s.TesselateLength2(1.0f);
  ASSERT_NE(r, nullptr);
  // 18 edges, each halved once; every face cut into four.
  EXPECT_EQ(r->nVertices, 8 + 18);
  EXPECT_EQ(r->nFaces, 48);
  ExpectFacesWellFormed(*r, 0);
  ExpectClosedByPosition(*r);
  EXPECT_NEAR(Volume(*r), 8.0, 1e-4);
  DeleteObject(r);

  // Long enough for every edge: an equal copy with tag2 cleared.
  for (int i = 0; i < s.nFaces; ++i) s.Faces[i].tag2 = 3, s.Faces[i].tag = i, s.Faces[i].mp1.Init(i, 1);
  r = s.TesselateLength2(3.0f);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 8);
  ASSERT_EQ(r->nFaces, 12);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(memcmp(&r->Vertices[i], &s.Vertices[i], sizeof(CVertex)), 0);
  for (int i = 0; i < 12; ++i) {
    ExpectFace(r->Faces[i], s.Faces[i].v0, s.Faces[i].v1, s.Faces[i].v2);
    EXPECT_EQ(r->Faces[i].tag, i);
    EXPECT_EQ(r->Faces[i].tag2, 0);
    EXPECT_EQ(r->Faces[i].mp1.x, (float)i);
  }
  DeleteObject(r);
}

TEST(TesselateLength, TwoFacesShareTheMidpointOfTheirCommonEdge) {
  Obj s;
  Build(s, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 2, 1}, {0, 3, 2}});
  CObject3D* r = s.TesselateLength2(1.0f);
  ASSERT_NE(r, nullptr);
  // Edges 0-2, 2-1, 1-0 of the first face, then 0-3, 3-2 (0-2 again).
  EXPECT_EQ(r->nVertices, 4 + 5);
  ASSERT_EQ(r->nFaces, 8);
  const int diagonal = 4;  // first edge entered, 0-2
  ExpectNear(r->Vertices[diagonal].Stok, {1, 1, 0});
  int first = 0, second = 0;
  for (int f = 0; f < 8; ++f) {
    const CFace& t = r->Faces[f];
    if (t.v0 == diagonal || t.v1 == diagonal || t.v2 == diagonal) ++(f < 4 ? first : second);
  }
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 3);
  DeleteObject(r);
}

TEST(TesselateLength, MidpointAttributesAndCornerCoordinates) {
  Obj s;
  Build(s, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
  for (int i = 0; i < 3; ++i) {
    CVertex& v = s.Vertices[i];
    SetWords(v.Map2, (uint16_t)(100 + i), (uint16_t)(200 + i), 7, 7);
    v.tag = 10 + i;
    v.Map.Init(10.0f * i, 1);
    v.Diffuse.Init(1, 1, 1, 1);
  }
  s.Vertices[0].Norm = {1, 0, 0};
  s.Vertices[1].Norm = {0, 1, 0};
  CFace& f = s.Faces[0];
  f.mp0.Init(0, 0), f.mp1.Init(1, 0), f.mp2.Init(0, 1);
  f.nT = 5;
  CObject3D* r = s.TesselateLength2(1.0f);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 6);
  const CVertex &m01 = r->Vertices[3], &m20 = r->Vertices[5];
  EXPECT_EQ(m01.Diffuse.r, 0.8f);
  EXPECT_EQ(m01.Diffuse.g, 0.2f);
  EXPECT_EQ(m01.Diffuse.b, 0.0f);
  EXPECT_EQ(m01.Diffuse.a, 0.0f);
  ExpectWords(m01.Map2, 100, 101, 0, 0);
  ExpectWords(m20.Map2, 100, 102, 0, 0);  // lower vertex index first
  EXPECT_EQ(m20.tag, 10);
  ExpectNear(m01.Norm, {0.5f, 0.5f, 0});  // not normalised
  ExpectNear(m01.Map, 5, 1);
  // (v0, m01, m20) and (m20, m01, m12) take the face's own corner coordinates.
  ExpectNear(r->Faces[0].mp0, 0, 0);
  ExpectNear(r->Faces[0].mp1, 0.5f, 0);
  ExpectNear(r->Faces[0].mp2, 0, 0.5f);
  ExpectNear(r->Faces[1].mp2, 0.5f, 0.5f);
  EXPECT_EQ(r->Faces[3].nT, 5);
  DeleteObject(r);

  s.Vertices[0].Map2.Init(0.25f, 0.5f);
  s.Vertices[1].Map2.Init(0.75f, 1.0f);
  r = s.TesselateLength2Map2(1.0f);
  ASSERT_NE(r, nullptr);
  ExpectNear(r->Vertices[3].Map2, 0.5f, 0.75f);
  EXPECT_EQ(r->Vertices[3].Diffuse.r, 0.0f);
  DeleteObject(r);
}

TEST(TesselateLength, EveryResultVertexHasAKeyRecord) {
  Obj s;
  Build(s, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 2, 1}, {0, 3, 2}});
  s.nKeys = 2;
  s.Keys[0] = new CShortVertex[4];
  for (int j = 0; j < 4; ++j) s.Keys[0][j].InitStok(100.0f + j, 0, 0);
  s.Keys[1] = nullptr;  // a missing array: rest positions
  CObject3D* r = s.TesselateLength2(1.0f);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nKeys, 2);
  ASSERT_EQ(r->nVertices, 9);
  const int endpointA[5] = {0, 1, 0, 0, 2};  // edges 0-2, 1-2, 0-1, 0-3, 2-3
  for (int j = 0; j < 9; ++j) {
    const int from = j < 4 ? j : endpointA[j - 4];
    EXPECT_EQ(r->Keys[0][j].Stok.x, 100.0f + from) << j;
    ExpectNear(r->Keys[1][j].Stok, s.Vertices[from].Stok);
  }
  DeleteObject(r);
  // The four-way-only variants carry no key frames.
  r = s.TesselateLength42(1.0f);
  EXPECT_EQ(r->nKeys, 0);
  DeleteObject(r);
}

TEST(TesselateLength, SelectedFacesOnlyAndTheirMarksKept) {
  Obj s;
  Build(s, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 0, 0}, {7, 0, 0}, {5, 2, 0}}, {{0, 1, 2}, {3, 4, 5}});
  s.Faces[0].tag = 4;
  s.Faces[1].tag = 1;
  CObject3D* r = s.TesselateLengthSelected2(1, 1.0f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 9);
  ASSERT_EQ(r->nFaces, 5);
  ExpectFace(r->Faces[0], 0, 1, 2);
  EXPECT_EQ(r->Faces[0].tag2, 0);
  for (int f = 1; f < 5; ++f) EXPECT_EQ(r->Faces[f].tag2, 2) << f;
  ExpectFace(r->Faces[1], 3, 6, 8);
  DeleteObject(r);

  CObject3D v = s.TesselateLengthSelected(4, 1.0f);
  EXPECT_EQ(v.nFaces, 5);
  EXPECT_EQ(v.Faces[0].tag2, 2);
  v.Free();
}

TEST(TesselateLength, BudgetDecidesBetweenCopyAndFourWayCut) {
  Obj s;
  // |e01| 0.9 short, the others long: the budget variant cuts it four ways.
  const float h = sqrtf(1.5f * 1.5f - 0.45f * 0.45f);
  Build(s, {{-0.45f, 0, 0}, {0.45f, 0, 0}, {0, h, 0}, {5, 0, 0}, {5.5f, 0, 0}, {5, 0.5f, 0}}, {{0, 1, 2}, {3, 4, 5}});
  s.Faces[0].tag = s.Faces[1].tag = 9;
  s.nKeys = 1;
  s.Keys[0] = new CShortVertex[6]();
  struct Row {
    int budget, vertices, faces;
  };
  const Row rows[] = {{1, 6, 2}, {2, 9, 5}, {-1, 6, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.budget);
    CObject3D* r = s.TesselateLengthNb2(1.0f, row.budget);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nVertices, row.vertices);
    ASSERT_EQ(r->nFaces, row.faces);
    EXPECT_EQ(r->nKeys, 0);
    ExpectFacesWellFormed(*r, 0);
    for (int f = 0; f < r->nFaces; ++f) EXPECT_EQ(r->Faces[f].tag2, 0);
    CObject3D v = s.TesselateLengthNb(1.0f, row.budget);
    ASSERT_EQ(v.nVertices, r->nVertices);
    ASSERT_EQ(v.nFaces, r->nFaces);
    for (int i = 0; i < v.nVertices; ++i) ExpectNear(v.Vertices[i].Stok, r->Vertices[i].Stok);
    for (int f = 0; f < v.nFaces; ++f) ExpectFace(v.Faces[f], r->Faces[f].v0, r->Faces[f].v1, r->Faces[f].v2);
    v.Free();
    DeleteObject(r);
  }
}

TEST(TesselateLength, SquaredRuleMarksTheSourceTag) {
  Obj s;
  const float h = sqrtf(1.5f * 1.5f - 0.45f * 0.45f);
  Build(s, {{-0.45f, 0, 0}, {0.45f, 0, 0}, {0, h, 0}, {5, 0, 0}, {5.5f, 0, 0}, {5, 0.5f, 0}}, {{0, 1, 2}, {3, 4, 5}});
  s.Faces[0].tag = s.Faces[1].tag = 9;
  s.Faces[0].nL = 33;
  CObject3D* r = s.TesselateLength42(1.0f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(s.Faces[0].tag, 1);
  EXPECT_EQ(s.Faces[1].tag, 0);
  EXPECT_EQ(r->nVertices, 9);
  ASSERT_EQ(r->nFaces, 5);
  ExpectFacesWellFormed(*r, 0);
  ExpectFace(r->Faces[1], 8, 6, 7);  // centre (m20, m01, m12)
  EXPECT_EQ(r->Faces[0].nL, 0);      // fields beyond the listed ones are not carried
  CObject3D v = s.TesselateLength4(1.0f);
  EXPECT_EQ(v.nFaces, 5);
  v.Free();
  DeleteObject(r);
}

TEST(TesselateLength, FaceCornerOutsideTheVertexArrayIsRefused) {
  Obj s;
  Build(s, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}, {0, 2, 1}});
  s.Faces[1].v2 = 3;
  EXPECT_EQ(s.TesselateLength2(1.0f), nullptr);
  EXPECT_EQ(s.TesselateLength2Map2(1.0f), nullptr);
  EXPECT_EQ(s.TesselateLengthSelected2(0, 1.0f), nullptr);
  EXPECT_EQ(s.TesselateLengthNb2(1.0f, 100), nullptr);
  EXPECT_EQ(s.TesselateLength42(1.0f), nullptr);
  CObject3D v = s.TesselateLength(1.0f);
  EXPECT_EQ(v.nVertices, 0);
  EXPECT_EQ(v.nFaces, 0);
  EXPECT_EQ(v.Vertices, nullptr);
}

}  // namespace
