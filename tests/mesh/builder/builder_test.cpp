// The mesh builder: the append members and their capacity limits, the grouped
// and minimising appends, the face normal, the coplanar fill and the results.
#include "mesh/builder/builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

// A generator released when the test ends.
struct Gen {
  CGenerator* g;
  Gen(int nv, int nf) : g(NewGenerator(nv, nf)) {}
  ~Gen() { DeleteGenerator(g); }
  CGenerator* operator->() const { return g; }
};

void ExpectVec(const CVector& a, const CVector& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Every held face names held vertices.
void ExpectCornersHeld(const CGenerator& g) {
  ASSERT_LE(g.nVertices, g.nVerticesMax);
  ASSERT_LE(g.nFaces, g.nFacesMax);
  for (int i = 0; i < g.nFaces; ++i) {
    const CFace& f = g.Faces[i];
    for (int v : {f.v0, f.v1, f.v2}) {
      EXPECT_GE(v, 0) << "face " << i;
      EXPECT_LT(v, g.nVertices) << "face " << i;
    }
  }
}

// The cube [0, 1]^3 on 8 shared corners (x + 2y + 4z), two faces per side wound
// outwards; each face's mp0..mp2 are the two coordinates across its side, so
// that the faces of a side agree on the mapping of their shared corners.
CVector2 SideMapping(const CVector& p, const CVector& n) {
  CVector2 m;
  if (fabsf(n.x) > 0.5f)
    m.Init(p.y, p.z);
  else if (fabsf(n.y) > 0.5f)
    m.Init(p.x, p.z);
  else
    m.Init(p.x, p.y);
  return m;
}

void BuildCube(CObject3D& o) {
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back(CVector{(float)(i & 1), (float)((i >> 1) & 1), (float)((i >> 2) & 1)});
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  const CVector centre{0.5f, 0.5f, 0.5f};
  std::vector<Tri> tris;
  for (const auto& q : quads) {
    const CVector out = (p[q[0]] + p[q[2]]) * 0.5f - centre;
    for (const Tri t : {Tri{q[0], q[1], q[2]}, Tri{q[0], q[2], q[3]}}) {
      CVector n;
      n.cross(p[t.c] - p[t.a], p[t.b] - p[t.a]);
      tris.push_back(n.dot(out) >= 0 ? t : Tri{t.a, t.c, t.b});
    }
  }
  Build(o, p, tris);
  for (int i = 0; i < o.nFaces; ++i) {
    CFace& f = o.Faces[i];
    f.mp0 = SideMapping(o.Vertices[f.v0].Stok, f.Norm);
    f.mp1 = SideMapping(o.Vertices[f.v1].Stok, f.Norm);
    f.mp2 = SideMapping(o.Vertices[f.v2].Stok, f.Norm);
  }
  o.Calculate();
}

// Four vertices, faces (0, 1, 3) and (0, 1, 2), each record carrying marks.
void BuildPair(CObject3D& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 3}, {0, 1, 2}});
  for (int i = 0; i < 4; ++i) {
    CVertex& v = o.Vertices[i];
    v.Norm = CVector{0, 0, -1};
    v.Map.Init((float)i, 0.5f);
    v.tag = 10 + i;
    v.tag2 = 20 + i;
    v.flags = 5;
    v.Calc = v.Stok + CVector{100, 0, 0};
    v.NormCalc = CVector{0, 1, 0};
  }
  for (int k = 0; k < 2; ++k) {
    CFace& f = o.Faces[k];
    f.tag = 30 + k;
    f.tag2 = (short)(40 + k);
    f.nT = (short)(50 + k);
    f.shadow2 = 7;
    f.mp1.Init(0.25f, 0.75f);
    f.NormCalc = CVector{0, 0, 9};
  }
}

// A generator holding one triangle (3 vertices, 1 face) and room for more.
void HoldOneTriangle(CGenerator* g) {
  CVector a{5, 5, 5}, b{6, 5, 5}, c{5, 6, 5};
  g->AddTri(a, b, c);
}

TEST(MeshBuilder, WholeAppendsSkipWhatDoesNotFitAndDropFacesWithoutCorners) {
  struct Case {
    const char* name;
    int vmax, fmax;
    bool inverse;
    bool badCorner;  // face 0 names vertex 9 of a four-vertex object
    int nv, nf;
    std::vector<Tri> faces;  // faces appended after the held one
  };
  const Case cases[] = {
      {"everything fits", 7, 3, false, false, 7, 3, {{3, 4, 6}, {3, 4, 5}}},
      {"reversed winding", 7, 3, true, false, 7, 3, {{3, 6, 4}, {3, 5, 4}}},
      {"three of four vertices: face 0 dropped", 6, 3, false, false, 6, 2, {{3, 4, 5}}},
      {"one of two faces", 7, 2, false, false, 7, 2, {{3, 4, 6}}},
      {"no room at all", 3, 1, false, false, 3, 1, {}},
      {"corner outside the source", 7, 3, false, true, 7, 2, {{3, 4, 5}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Obj o;
    BuildPair(o);
    if (t.badCorner) o.Faces[0].v2 = 9;
    Gen g(t.vmax, t.fmax);
    HoldOneTriangle(g.g);
    if (t.inverse)
      g->AddInverse(&o);
    else
      g->Add(&o);
    ASSERT_EQ(g->nVertices, t.nv);
    ASSERT_EQ(g->nFaces, t.nf);
    for (size_t k = 0; k < t.faces.size(); ++k) ExpectFace(g->Faces[1 + k], t.faces[k].a, t.faces[k].b, t.faces[k].c);
    ExpectCornersHeld(*g.g);
  }
}

TEST(MeshBuilder, WholeAppendsCopyTheirFields) {
  Obj o;
  BuildPair(o);
  Gen g(20, 10);
  HoldOneTriangle(g.g);
  g->Add(&o);
  const CVertex& v = g->Vertices[3 + 2];
  ExpectVec(v.Stok, CVector{0, 1, 0});
  EXPECT_EQ(v.tag, 12);
  EXPECT_EQ(v.tag2, 22);
  EXPECT_EQ(v.flags, 5);
  EXPECT_FLOAT_EQ(v.Map.x, 2.0f);
  const CFace& f = g->Faces[2];
  EXPECT_EQ(f.tag, 31);
  EXPECT_EQ(f.nT, 51);
  EXPECT_EQ(f.shadow2, 7);
  EXPECT_FLOAT_EQ(f.mp1.y, 0.75f);
  ExpectVec(f.Norm, o.Faces[1].Norm);

  // World coordinates: Calc, NormCalc, the faces' NormCalc and tag2.
  g->AddCalc(&o);
  ExpectVec(g->Vertices[7 + 1].Stok, CVector{101, 0, 0});
  ExpectVec(g->Vertices[7 + 1].Norm, CVector{0, 1, 0});
  ExpectVec(g->Faces[3].Norm, CVector{0, 0, 9});
  EXPECT_EQ(g->Faces[3].tag2, 40);

  // Through a matrix (scale 2, move (1, 2, 3)): normals are not renormalised, face
  // normals come from NormCalc untransformed and the flags are not copied.
  CMatrix M;
  M.Id();
  M.m[0] = M.m[5] = M.m[10] = 2;
  M.m[12] = 1, M.m[13] = 2, M.m[14] = 3;
  g->AddMatrix(&o, M);
  ExpectVec(o.Vertices[1].Calc, CVector{3, 2, 3});
  ExpectVec(g->Vertices[11 + 1].Stok, CVector{3, 2, 3});
  ExpectVec(g->Vertices[11 + 1].Norm, CVector{0, 0, -2});
  EXPECT_EQ(g->Vertices[11 + 1].flags, 0);
  ExpectVec(g->Faces[5].Norm, CVector{0, 0, 9});
  EXPECT_EQ(g->nVertices, 15);
  EXPECT_EQ(g->nFaces, 7);
}

TEST(MeshBuilder, InverseAfterTenVerticesKeepsTheNormal) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  Gen g(13, 1);
  g->nVertices = 10;
  g->AddInverse(&o);
  ExpectFace(g->Faces[0], 10, 12, 11);
  ExpectVec(g->Faces[0].Norm, o.Faces[0].Norm);
}

TEST(MeshBuilder, SelectedFacesBringOnlyTheirVertices) {
  // Faces 1 and 3 carry tag 2 and use vertices 2, 3, 4, 5; vertex 1 is left out.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
        {{0, 1, 3}, {2, 3, 4}, {0, 3, 4}, {4, 3, 5}});
  o.Faces[1].tag = o.Faces[3].tag = 2;
  for (int i = 0; i < 6; ++i) o.Vertices[i].tag = 7;
  struct Case {
    const char* name;
    int vmax, fmax;
    int nv, nf;
  };
  const Case cases[] = {{"room for all", 7, 3, 7, 3}, {"room for two vertices", 5, 3, 5, 1}, {"room for one face", 7, 2, 7, 2}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Gen g(t.vmax, t.fmax);
    HoldOneTriangle(g.g);
    g->AddSelected(&o, 2);
    ASSERT_EQ(g->nVertices, t.nv);
    ASSERT_EQ(g->nFaces, t.nf);
    const int expected[] = {2, 3, 4, 5};
    for (int i = 3; i < t.nv; ++i) {
      ExpectVec(g->Vertices[i].Stok, o.Vertices[expected[i - 3]].Stok);
      EXPECT_EQ(g->Vertices[i].tag, 1);
    }
    if (t.nf >= 2) ExpectFace(g->Faces[1], 3, 4, 5);
    if (t.nf >= 3) ExpectFace(g->Faces[2], 5, 4, 6);
    const int tags[] = {0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(o.Vertices[i].tag, tags[i]) << "vertex " << i;
    ExpectCornersHeld(*g.g);
  }
}

TEST(MeshBuilder, PlanarModMovesMappingByWholeUnits) {
  struct Case {
    float u[3];
    float expected[3];
  };
  const Case cases[] = {
      {{2.7f, 3.1f, 3.5f}, {-0.3f, 0.1f, 0.5f}},
      {{0.2f, 0.5f, 0.9f}, {-0.8f, -0.5f, -0.1f}},
      {{-0.5f, 0.5f, 1.0f}, {-1.5f, -0.5f, 0.0f}},  // trunc goes toward zero
  };
  for (const Case& t : cases) {
    Obj o;
    Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) o.Vertices[i].Map.Init(t.u[i], t.u[i]);
    Gen g(3, 1);
    g->AddPlanarMod(&o);
    ASSERT_EQ(g->nVertices, 3);
    ASSERT_EQ(g->nFaces, 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(g->Vertices[i].Map.x, t.expected[i], 1e-5f) << t.u[i];
      EXPECT_NEAR(g->Vertices[i].Map.y, t.expected[i], 1e-5f) << t.u[i];
    }
  }
}

TEST(MeshBuilder, CubeByPlanesHasFourVerticesPerSide) {
  // Faces of one side share their corners; sides do not.
  const auto checkSides = [](const CGenerator& g) {
    ASSERT_EQ(g.nVertices, 24);
    ASSERT_EQ(g.nFaces, 12);
    ExpectCornersHeld(g);
    std::vector<int> uses(24, 0);
    for (int i = 0; i < 12; ++i)
      for (int v : {g.Faces[i].v0, g.Faces[i].v1, g.Faces[i].v2}) ++uses[v];
    for (int v = 0; v < 24; ++v) EXPECT_GE(uses[v], 1) << v;
  };
  {
    Obj o;
    BuildCube(o);
    Gen g(24, 12);
    g->AddPlanar(&o);
    checkSides(*g.g);
    for (int i = 0; i < 12; ++i) {
      const CFace& f = g->Faces[i];
      CVector n;
      n.cross(g->Vertices[f.v2].Stok - g->Vertices[f.v0].Stok, g->Vertices[f.v1].Stok - g->Vertices[f.v0].Stok);
      ExpectVec(n, f.Norm);
    }
  }
  {
    Obj o;
    BuildCube(o);
    Gen g(24, 12);
    g->AddConvertingFaceMappingToPerVertexMapping(&o);
    checkSides(*g.g);
    for (int i = 0; i < 12; ++i) {
      const CFace& f = g->Faces[i];
      for (const CVector2& m : {f.mp0, f.mp1, f.mp2}) EXPECT_TRUE(m.x == 0 && m.y == 0);
      for (int v : {f.v0, f.v1, f.v2}) {
        const CVector2 m = SideMapping(g->Vertices[v].Stok, f.Norm);
        EXPECT_FLOAT_EQ(g->Vertices[v].Map.x, m.x) << "face " << i;
        EXPECT_FLOAT_EQ(g->Vertices[v].Map.y, m.y) << "face " << i;
      }
    }
  }
}

TEST(MeshBuilder, GroupFillsEndOnFacesWithoutANormal) {
  // Face 1 is collinear: its normal is zero and matches no face, itself included.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}}, {{0, 1, 2}, {0, 1, 3}});
  Gen g(6, 2);
  g->AddWithOptimization(&o);
  EXPECT_NE(o.Faces[0].tag2, 0);
  EXPECT_NE(o.Faces[1].tag2, 0);
  EXPECT_NE(o.Faces[0].tag2, o.Faces[1].tag2);
  EXPECT_EQ(g->nVertices, 0);
  g->AddConvertingFaceMappingToPerVertexMapping(&o);
  EXPECT_EQ(g->nFaces, 2);
  EXPECT_NE(o.Faces[0].tag, o.Faces[1].tag);
}

TEST(MeshBuilder, CubeSidesNumberedByAddWithOptimization) {
  Obj o;
  BuildCube(o);
  Gen g(1, 1);
  g->AddWithOptimization(&o);
  std::set<int> groups;
  for (int s = 0; s < 6; ++s) {
    EXPECT_EQ(o.Faces[2 * s].tag2, o.Faces[2 * s + 1].tag2);
    groups.insert(o.Faces[2 * s].tag2);
  }
  EXPECT_EQ(groups.size(), 6u);
  EXPECT_EQ(groups.count(0), 0u);
}

TEST(MeshBuilder, EveryAppendStaysInsideATooSmallGenerator) {
  // Room for 2 more vertices and 2 more faces; a cube needs far more.
  using Append = std::function<void(CGenerator*, CObject3D*)>;
  const std::pair<const char*, Append> members[] = {
      {"Add", [](CGenerator* g, CObject3D* o) { g->Add(o); }},
      {"AddCalc", [](CGenerator* g, CObject3D* o) { g->AddCalc(o); }},
      {"AddMatrix", [](CGenerator* g, CObject3D* o) { CMatrix M; M.Id(); g->AddMatrix(o, M); }},
      {"AddInverse", [](CGenerator* g, CObject3D* o) { g->AddInverse(o); }},
      {"AddSelected", [](CGenerator* g, CObject3D* o) { g->AddSelected(o, 0); }},
      {"AddSelectedCalc", [](CGenerator* g, CObject3D* o) { g->AddSelectedCalc(o, 0); }},
      {"AddPlanar", [](CGenerator* g, CObject3D* o) { g->AddPlanar(o); }},
      {"AddPlanarMod", [](CGenerator* g, CObject3D* o) { g->AddPlanarMod(o); }},
      {"AddConverting", [](CGenerator* g, CObject3D* o) { g->AddConvertingFaceMappingToPerVertexMapping(o); }},
      {"AddMinimized", [](CGenerator* g, CObject3D* o) { g->AddMinimized(o); }},
      {"AddMinimizedVerticesIndexing", [](CGenerator* g, CObject3D* o) { g->AddMinimizedVerticesIndexing(o, 0.001f); }},
      {"AddTri", [](CGenerator* g, CObject3D* o) { g->AddTri(o->Vertices[0].Stok, o->Vertices[1].Stok, o->Vertices[2].Stok); }},
  };
  for (const auto& m : members) {
    SCOPED_TRACE(m.first);
    Obj o;
    BuildCube(o);
    o.Faces[5].v1 = 99;  // a corner outside the vertex array
    Gen g(5, 3);
    HoldOneTriangle(g.g);
    m.second(g.g, &o);
    EXPECT_GE(g->nVertices, 3);
    EXPECT_GE(g->nFaces, 1);
    ExpectCornersHeld(*g.g);
  }
}

TEST(MeshBuilder, MinimizedDropsFlippedAndCollapsedFaces) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}, {0, 0, 3}, {2, 1, 3}});
  o.Calculate();
  o.Faces[1].NormCalc = -o.Faces[1].NormCalc;  // points against its winding
  Gen g(4, 4);
  g->AddMinimized(&o);
  EXPECT_EQ(g->nVertices, 4);
  ASSERT_EQ(g->nFaces, 2);
  ExpectFace(g->Faces[0], 0, 1, 2);
  ExpectFace(g->Faces[1], 2, 1, 3);
  ExpectVec(g->Faces[1].Norm, o.Faces[3].NormCalc);
}

TEST(MeshBuilder, VertexIndexingReusesTheLastCloseHeldVertex) {
  // Held vertices 0 .. 7 along x, 3 and 7 both at (3, 0, 0).
  Obj held;
  held.Init(8, 0);
  for (int i = 0; i < 8; ++i) held.Vertices[i].Stok = CVector{(float)i, 0, 0};
  held.Vertices[7].Stok = CVector{3, 0, 0};
  Gen g(20, 4);
  g->Add(&held);
  ASSERT_EQ(g->nVertices, 8);

  // 0.0005 from 3 and 7; 0.002 from vertex 5; far from everything.
  const CVector close{3.0005f, 0, 0}, near5{5, 0.002f, 0}, far{3, 4, 0};
  Obj o;
  Build(o, {close, near5, far}, {{0, 1, 2}});
  g->AddMinimizedVerticesIndexing(&o, 0.001f);
  ASSERT_EQ(g->nVertices, 10);
  ASSERT_EQ(g->nFaces, 1);
  const CFace& f = g->Faces[0];
  const std::set<int> corners{f.v0, f.v1, f.v2};
  EXPECT_EQ(corners, (std::set<int>{7, 8, 9}));
  const std::set<PosKey> appended{Key(g->Vertices[8].Stok), Key(g->Vertices[9].Stok)};
  EXPECT_EQ(appended.count(Key(near5)), 1u);
  EXPECT_EQ(appended.count(Key(far)), 1u);
  ExpectVec(f.Norm, o.Faces[0].Norm);

  // Two corners 0.0018 apart (not welded together) both reuse vertex 7: the
  // face collapses, the third corner is appended.
  Obj twice;
  Build(twice, {{3.0009f, 0, 0}, {8, 8, 0}, {2.9991f, 0, 0}}, {{0, 1, 2}});
  g->AddMinimizedVerticesIndexing(&twice, 0.001f);
  EXPECT_EQ(g->nFaces, 1);
  EXPECT_EQ(g->nVertices, 11);
}

TEST(MeshBuilder, VertexIndexingIntoAnEmptyGeneratorAppendsTheWeldedObject) {
  Obj o;
  BuildCube(o);
  // Key frames are dropped and released (the leak check sees any left behind).
  o.nKeys = 2;
  for (int k = 0; k < 2; ++k) o.Keys[k] = new CShortVertex[o.nVertices]();
  Gen g(8, 12);
  g->AddMinimizedVerticesIndexing(&o, 0.001f);
  EXPECT_EQ(g->nVertices, 8);
  EXPECT_EQ(g->nFaces, 12);
  ExpectCornersHeld(*g.g);
  EXPECT_EQ(o.nKeys, 0);
  EXPECT_EQ(o.Keys[0], nullptr);
}

TEST(MeshBuilder, FaceNormalTriesEachCorner) {
  struct Case {
    const char* name;
    CVector p[3];
    int result;
    CVector norm;  // expected Norm (unchanged (7, 7, 7) when 0)
  };
  const Case cases[] = {
      {"unit triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, {0, 0, -1}},
      {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, {7, 7, 7}},
      {"all edges short", {{0, 0, 0}, {0.0005f, 0, 0}, {0, 0.0005f, 0}}, 0, {7, 7, 7}},
      {"one short edge", {{0, 0, 0}, {0.0005f, 0, 0}, {0, 1, 0}}, 1, {0, 0, -1}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    CVertex v[3] = {};
    for (int i = 0; i < 3; ++i) v[i].Stok = t.p[i];
    CFace f = {};
    f.Init(0, 1, 2);
    f.Norm = CVector{7, 7, 7};
    EXPECT_EQ(FaceNormal(&f, v), t.result);
    ExpectVec(f.Norm, t.norm);
  }
}

TEST(MeshBuilder, ResultsCopyTheContent) {
  {
    Gen g(0, 0);
    CObject3D* r = g->pResObjet();
    EXPECT_EQ(r->nVertices, 0);
    EXPECT_EQ(r->nFaces, 0);
    ExpectVec(r->Coo, CVector{0, 0, 0});
    ExpectVec(r->Rot, CVector{0, 0, 0});
    DeleteObject(r);
  }
  Obj o;
  BuildPair(o);
  Gen g(4, 2);
  g->Add(&o);
  g->Faces[1].tag2 = 3;
  for (CObject3D* r : {g->pResObjet(), g->pResObjetMap2()}) {
    ASSERT_EQ(r->nVertices, 4);
    ASSERT_EQ(r->nFaces, 2);
    ExpectFace(r->Faces[0], 0, 1, 3);
    EXPECT_EQ(r->Faces[1].v[2], r->Vertices + 2);
    EXPECT_EQ(r->Faces[1].tag2, 3);
    EXPECT_EQ(r->Faces[1].nT, 51);
    EXPECT_EQ(r->Vertices[3].tag2, 23);
    DeleteObject(r);
  }
  CObject3D r = g->ResObjet();
  ASSERT_EQ(r.nFaces, 2);
  ExpectFace(r.Faces[0], 0, 1, 3);
  EXPECT_EQ(r.Faces[1].v[1], r.Vertices + 1);
  EXPECT_EQ(r.Faces[1].tag, 31);
  EXPECT_EQ(r.Vertices[3].tag2, 0);  // not part of the lighter copy
  r.Free();

  g->SetFaces();
  EXPECT_EQ(g->Faces[0].v[2], g->Vertices + 3);
}

TEST(MeshBuilder, ObjectCoplanarFillComparesWithTheReferenceOnly) {
  // A strip of faces whose normals turn 1 degree per face: only faces within
  // acos(0.999) (about 2.56 degrees) of the start are reached.
  const int n = 8;
  std::vector<CVector> p;
  std::vector<Tri> tris;
  for (int i = 0; i <= n; ++i) {
    p.push_back(CVector{(float)i, 0, 0});
    p.push_back(CVector{(float)i, 1, 0});
  }
  for (int i = 0; i < n; ++i) tris.push_back({2 * i, 2 * i + 2, 2 * i + 1}), tris.push_back({2 * i + 1, 2 * i + 2, 2 * i + 3});
  Obj o;
  Build(o, p, tris);
  for (int i = 0; i < o.nFaces; ++i) {
    const float a = (float)i * 0.017453294f;
    o.Faces[i].Norm = CVector{sinf(a), 0, cosf(a)};
  }
  Gen g(1, 1);
  g->TagObjetCoplanarFaces(&o, 0, 0, 4);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, i <= 2 ? 4 : 0) << "face " << i;
  g->TagObjetCoplanarFaces(&o, 3, 3, 0);  // a fill with 0 marks nothing
  EXPECT_EQ(o.Faces[3].tag, 0);
  g->TagObjetCoplanarFaces(&o, 0, 0, 6);  // already marked: nothing
  EXPECT_EQ(o.Faces[0].tag, 4);
}

TEST(MeshBuilder, ObjectCoplanarFillCoversALargeGrid) {
  const int n = 300;
  Obj o;
  o.Init((n + 1) * (n + 1), 2 * n * n);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) o.Vertices[j * (n + 1) + i].Stok = CVector{(float)i, 0, (float)j};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, f = 2 * (j * n + i);
      o.Faces[f].Init(a, a + 1, a + n + 2);
      o.Faces[f + 1].Init(a, a + n + 2, a + n + 1);
      o.Faces[f].Norm = o.Faces[f + 1].Norm = CVector{0, 1, 0};
    }
  const int centre = 2 * ((n / 2) * n + n / 2);
  Gen g(1, 1);
  g->TagObjetCoplanarFaces(&o, centre, centre, 3);
  int tagged = 0;
  for (int i = 0; i < o.nFaces; ++i) tagged += o.Faces[i].tag == 3;
  EXPECT_EQ(tagged, o.nFaces);
}

}  // namespace
