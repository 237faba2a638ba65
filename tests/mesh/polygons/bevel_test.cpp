// Edge bevel: inset regions, strips across creases, corner fans, the bevel
// distance per region, what the bevel leaves in its source, the result against
// a plain transcription of its steps with linear searches, and the stop request.
#include <gtest/gtest.h>

#include <math.h>    // Required for: fabsf(), lroundf(), sqrtf()
#include <stdlib.h>  // Required for: malloc()
#include <string.h>  // Required for: memcpy()

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/workstop.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "mesh_helpers.h"
#include "test_rng.h"

namespace {


void ExpectNear(const CVector& a, const CVector& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(Bevel, CubeAtFourTenths) {
  Obj cube;
  BuildCubeOutward(cube, -1, 1);
  ASSERT_NEAR(Volume(cube), 8.0, 1e-5);
  CObject3D* r = cube.ApplyBevel2(0.4f);
  ASSERT_NE(r, nullptr);
  // 6 inset squares, 12 strips of two triangles, 8 corner triangles.
  ASSERT_EQ(r->nFaces, 44);
  EXPECT_EQ(r->nVertices, 24 + 12 * 4 + 8 * 3);
  ExpectFacesWellFormed(*r, 0);
  // Every corner moves 0.4 towards the centre of its side: one coordinate at
  // +-1, the other two at +-(1 - 0.4 / sqrt 2).
  const float a = 1.0f - 0.4f / sqrtf(2.0f);
  for (int i = 0; i < r->nVertices; ++i) {
    const CVector& p = r->Vertices[i].Stok;
    int onSide = 0, inset = 0;
    for (float c : {p.x, p.y, p.z}) onSide += fabsf(fabsf(c) - 1.0f) < 1e-5f, inset += fabsf(fabsf(c) - a) < 1e-5f;
    EXPECT_EQ(onSide, 1) << i;
    EXPECT_EQ(inset, 2) << i;
    EXPECT_EQ(r->Vertices[i].tag, 0);
    EXPECT_EQ(r->Vertices[i].tag2, 0);
  }
  // The first 12 faces are the inset squares: all corners on one side.
  for (int i = 0; i < 12; ++i) {
    const CFace& f = r->Faces[i];
    const CVector &p = r->Vertices[f.v0].Stok, &q = r->Vertices[f.v1].Stok, &s = r->Vertices[f.v2].Stok;
    const bool sameSide = (fabsf(p.x) > 0.99f && p.x == q.x && q.x == s.x) || (fabsf(p.y) > 0.99f && p.y == q.y && q.y == s.y) ||
                          (fabsf(p.z) > 0.99f && p.z == q.z && q.z == s.z);
    EXPECT_TRUE(sameSide) << i;
    EXPECT_EQ(r->Vertices[f.v0].Map.x, 0.0f);
    EXPECT_EQ(r->Vertices[f.v0].Map.y, 0.0f);
  }
  ExpectClosedByPosition(*r);
  // Wound the other way round: the enclosed volume is negative and every
  // normal points inwards. The chamfered cube holds 8 - 12 (t^2 / 2)(2a)
  // - 8 (5 t^3 / 6) with t = 0.4 / sqrt 2 (edge prisms and corner blocks less
  // their kept simplex): 7.160677.
  EXPECT_NEAR(Volume(*r), -7.160677, 1e-4);
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& f = r->Faces[i];
    const CVector centre = (r->Vertices[f.v0].Stok + r->Vertices[f.v1].Stok + r->Vertices[f.v2].Stok) / 3.0f;
    EXPECT_LT(f.Norm.dot(centre), 0.0f) << i;
    EXPECT_EQ(f.tag, 0);
    EXPECT_EQ(f.tag2, 0);
  }
  // The source is left planar-split: every side with vertices of its own.
  EXPECT_EQ(cube.nVertices, 24);
  EXPECT_EQ(cube.nFaces, 12);
  DeleteObject(r);
}

TEST(Bevel, SidesWithAnInnerVertex) {
  // Every side of the cube a fan of four triangles around its centre: the
  // centre is not on the outline and stays where it is; the shape is that of
  // the plain cube's bevel.
  Obj cube;
  BuildCubeOutward(cube, -1, 1);
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back(cube.Vertices[i].Stok);
  std::vector<Tri> tris;
  for (int s = 0; s < 6; ++s) {
    const CFace &f = cube.Faces[2 * s], &g = cube.Faces[2 * s + 1];
    const int ring[4] = {f.v0, f.v1, f.v2, g.v2};
    const int c = (int)p.size();
    p.push_back((p[ring[0]] + p[ring[1]] + p[ring[2]] + p[ring[3]]) * 0.25f);
    for (int k = 0; k < 4; ++k) tris.push_back({c, ring[k], ring[(k + 1) % 4]});
  }
  Obj fans;
  Build(fans, p, tris);
  ASSERT_NEAR(Volume(fans), 8.0, 1e-5);
  CObject3D* r = fans.ApplyBevel2(0.4f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nFaces, 24 + 24 + 8);
  ExpectClosedByPosition(*r);
  EXPECT_NEAR(Volume(*r), -7.160677, 1e-4);
  int centres = 0;
  for (int i = 0; i < r->nVertices; ++i) {
    const CVector& q = r->Vertices[i].Stok;
    centres += fabsf(q.x) + fabsf(q.y) + fabsf(q.z) < 1.0f + 1e-5f;
  }
  EXPECT_EQ(centres, 6);
  DeleteObject(r);
}

TEST(Bevel, DistanceHalvedForShortEdges) {
  // One triangle with a 0.5 edge: the distance halves until every edge is at
  // least twice as long.
  struct Case {
    float size, h;
  } cases[] = {{0.4f, 0.2f}, {0.2f, 0.2f}, {0.1f, 0.1f}, {1.0f, 0.25f}, {0.25f, 0.25f}};
  const std::vector<CVector> p = {{0, 0, 0}, {0.5f, 0, 0}, {0, 2, 0}};
  const CVector centre = (p[0] + p[1] + p[2]) / 3.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    Obj o;
    Build(o, p, {{0, 2, 1}});
    o.Vertices[1].Map.Init(0.5f, 0.5f);
    CObject3D* r = o.ApplyBevel2(c.size);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->nVertices, 3);
    ASSERT_EQ(r->nFaces, 1);
    // Inset copies in vertex order, the face reversed.
    for (int i = 0; i < 3; ++i) {
      CVector d = p[i] - centre;
      d.Normalise();
      ExpectNear(r->Vertices[i].Stok, p[i] - d * c.h);
      EXPECT_EQ(r->Vertices[i].Map.x, 0.0f);
    }
    ExpectFace(r->Faces[0], 0, 1, 2);
    EXPECT_LT(r->Faces[0].Norm.z, -0.99f);
    DeleteObject(r);
  }
}

TEST(Bevel, FlatSquareGivesTheInsetOnly) {
  Obj o;
  Build(o, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 2, 1}, {0, 3, 2}});
  o.Faces[0].nT = o.Faces[1].nT = 4;
  o.Faces[1].ref = 2;
  CObject3D* r = o.ApplyBevel2(0.4f);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 4);
  ASSERT_EQ(r->nFaces, 2);
  const float d = 0.4f / sqrtf(2.0f);
  for (int i = 0; i < 4; ++i) {
    const CVector& q = r->Vertices[i].Stok;
    EXPECT_NEAR(fabsf(q.x - 1.0f), 1.0f - d, 1e-5f);
    EXPECT_NEAR(fabsf(q.y - 1.0f), 1.0f - d, 1e-5f);
  }
  EXPECT_EQ(r->Faces[0].nT, 4);
  EXPECT_EQ(r->Faces[1].ref, 2);
  EXPECT_NEAR(Volume(*r), 0.0, 1e-6);
  for (int i = 0; i < 2; ++i) EXPECT_LT(r->Faces[i].Norm.z, -0.99f);
  DeleteObject(r);
}

TEST(Bevel, SourceKeysFollowThePlanarSplit) {
  Obj cube;
  BuildCubeOutward(cube, -1, 1);
  cube.nKeys = 1;
  cube.Keys[0] = new CShortVertex[8]();
  for (int i = 0; i < 8; ++i) cube.Keys[0][i].Stok = cube.Vertices[i].Stok * 3.0f;
  cube.Coo.Init(4, 5, 6);
  cube.Layer = 2;
  CObject3D* r = cube.ApplyBevel2(0.4f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nKeys, 0);
  EXPECT_EQ(r->Coo.y, 5.0f);
  EXPECT_EQ(r->Layer, 2);
  EXPECT_STREQ(r->Name, "");
  ASSERT_EQ(cube.nVertices, 24);
  ASSERT_EQ(cube.nKeys, 1);
  for (int j = 0; j < 24; ++j) {
    ExpectNear(cube.Keys[0][j].Stok, cube.Vertices[j].Stok * 3.0f);
    EXPECT_EQ(cube.Vertices[j].Map2.x, 0.0f);
    EXPECT_EQ(cube.Vertices[j].Map2.y, 0.0f);
  }
  // The source stays usable: its normals can be recomputed with its keys.
  cube.CalculateNormals(-1);
  DeleteObject(r);

  CObject3D byValue = cube.ApplyBevel(0.4f);
  EXPECT_EQ(byValue.nFaces, 44);
  byValue.Free();
}

TEST(Bevel, RefusedAndEmptyInput) {
  // Sizes that would push outlines outwards, make NaN positions or never halve:
  // refused before the source is touched.
  for (float size : {-0.4f, -0.0000001f, NAN, -INFINITY, INFINITY}) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    Obj cube;
    BuildCubeOutward(cube, -1, 1);
    cube.Vertices[3].Map.Init(0.5f, 0.25f);
    CVertex* vertices = cube.Vertices;
    EXPECT_EQ(cube.ApplyBevel2(size), nullptr);
    EXPECT_EQ(cube.Vertices, vertices);
    EXPECT_EQ(cube.nVertices, 8);
    EXPECT_EQ(cube.nFaces, 12);
    EXPECT_EQ(cube.Vertices[3].Map.x, 0.5f);
    CObject3D none = cube.ApplyBevel(size);
    EXPECT_EQ(none.nFaces, 0);
    EXPECT_EQ(cube.nVertices, 8);
  }

  Obj bad;
  Build(bad, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 1}});
  bad.Faces[0].v2 = 3;
  EXPECT_EQ(bad.ApplyBevel2(0.4f), nullptr);
  CObject3D none = bad.ApplyBevel(0.4f);
  EXPECT_EQ(none.nFaces, 0);

  Obj empty;
  CObject3D* r = empty.ApplyBevel2(0.4f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nFaces, 0);
  EXPECT_EQ(r->nVertices, 0);
  DeleteObject(r);
}

// The bevel's steps after the preparation, as written, on a source the
// preparation has left: coplanar fills through the linear neighbour search,
// outlines through the pairing edge table, and every strip and corner partner
// found by a pass over all edges.
struct Bevelled {
  std::vector<CVector> positions;
  std::vector<CVector2> maps;
  std::vector<std::array<int, 5>> faces;  // corners, texture, reflection flag
};

bool NearBy(const CVector& a, const CVector& b) { return (a - b).Norme2() < SMALLF; }

void LinearFill(CObject3D& S, int start, int value) {
  const CVector n = S.Faces[start].Norm;
  std::vector<int> stack{start};
  while (!stack.empty()) {
    const int c = stack.back();
    stack.pop_back();
    CFace& f = S.Faces[c];
    if (f.tag != 0 || !(n.dot(f.Norm) > 1.0f - SMALLF2 || f.Norm.Norme2() < 0.01f)) continue;
    f.tag = value;
    for (int k : {S.Face_20(c), S.Face_12(c), S.Face_01(c)})
      if (k >= 0) stack.push_back(k);
  }
}

Bevelled BevelAsWritten(CObject3D& S, float size) {
  const int nf = S.nFaces, nv = S.nVertices;
  CVertex* V = S.Vertices;
  CFace* F = S.Faces;
  Bevelled R;
  auto addVertex = [&R](const CVector& p, CVector2 map) {
    R.positions.push_back(p);
    R.maps.push_back(map);
    return (int)R.positions.size() - 1;
  };
  const short T = nf > 0 ? F[0].nT : 0;
  for (int i = 0; i < nf; ++i) F[i].tag = 0;
  for (int i = 0; i < nv; ++i) V[i].tag2 = -1;
  EdgeListD B;
  B.Init(3 * nf);
  for (int v = 1;; ++v) {
    int first = 0;
    while (first < nf && F[first].tag != 0) ++first;
    if (first >= nf) break;
    LinearFill(S, first, v);
    if (F[first].tag == 0) F[first].tag = v;
    float h = size;
    for (int i = 0; i < nf; ++i) {
      if (F[i].tag != v) continue;
      const CVector &a = V[F[i].v0].Stok, &b = V[F[i].v1].Stok, &c = V[F[i].v2].Stok;
      const float l0 = (b - a).Norme(), l1 = (c - b).Norme(), l2 = (a - c).Norme();
      while (l0 < 2 * h || l1 < 2 * h || l2 < 2 * h) h *= 0.5f;
    }
    for (int i = 0; i < nv; ++i) V[i].flags = 0, V[i].tag = 0;
    EdgeListD outline;
    outline.Init(3 * nf);
    for (int i = 0; i < nf; ++i) {
      if (F[i].tag != v) continue;
      outline.AddEdge(F[i].v0, F[i].v1);
      outline.AddEdge(F[i].v1, F[i].v2);
      outline.AddEdge(F[i].v2, F[i].v0);
      V[F[i].v0].flags = V[F[i].v1].flags = V[F[i].v2].flags = 1;
    }
    for (int e = 0; e < outline.nOpen; ++e) {
      B.AddEdge0(outline.Open[e].a, outline.Open[e].b, 0);
      V[outline.Open[e].a].tag = V[outline.Open[e].b].tag = 1;
    }
    CVector C{0, 0, 0};
    int count = 0;
    for (int i = 0; i < nv; ++i)
      if (V[i].tag == 1) C += V[i].Stok, ++count;
    if (count > 0) C /= (float)count;
    for (int i = 0; i < nv; ++i) {
      if (V[i].flags != 1) continue;
      CVector p = V[i].Stok;
      if (V[i].tag == 1) {
        CVector dir = p - C;
        dir.Normalise();
        p -= dir * h;
      }
      V[i].tag2 = addVertex(p, V[i].Map);
    }
    for (int i = 0; i < nf; ++i)
      if (F[i].tag == v) R.faces.push_back({V[F[i].v0].tag2, V[F[i].v2].tag2, V[F[i].v1].tag2, F[i].nT, F[i].ref});
  }
  EdgeListD K;
  K.Init(B.nOpen);
  for (int d = 0; d < B.nOpen; ++d) {
    if (B.Open[d].mark) continue;
    B.Open[d].mark = 1;
    const int a = B.Open[d].a, b = B.Open[d].b;
    int partner = -1;
    for (int e = 0; e < B.nOpen; ++e)
      if (!B.Open[e].mark && NearBy(V[B.Open[e].a].Stok, V[b].Stok) && NearBy(V[B.Open[e].b].Stok, V[a].Stok))
        partner = e;
    if (partner < 0) continue;
    B.Open[partner].mark = 1;
    const int n = (int)R.positions.size();
    for (int k : {a, b, B.Open[partner].a, B.Open[partner].b}) addVertex(R.positions[V[k].tag2], CVector2{0, 0});
    R.faces.push_back({n, n + 1, n + 2, T, 0});
    R.faces.push_back({n, n + 2, n + 3, T, 0});
    K.AddEdge(n + 1, n + 2);
    K.AddEdge(n + 3, n);
  }
  for (int e = 0; e < K.nOpen; ++e) {
    if (K.Open[e].mark) continue;
    K.Open[e].mark = 1;
    const int s = K.Open[e].a;
    std::vector<int> chain{K.Open[e].b};
    bool closed = NearBy(R.positions[chain.back()], R.positions[s]);
    while (!closed) {
      int next = -1;
      for (int x = 0; x < K.nOpen && next < 0; ++x)
        if (!K.Open[x].mark && NearBy(R.positions[K.Open[x].a], R.positions[chain.back()])) next = x;
      if (next < 0) break;
      K.Open[next].mark = 1;
      chain.push_back(K.Open[next].b);
      closed = NearBy(R.positions[chain.back()], R.positions[s]);
    }
    if (chain.size() < 3) continue;
    const size_t m = closed ? chain.size() - 1 : chain.size();
    for (size_t i = 0; i + 1 < m; ++i) {
      const int n = (int)R.positions.size();
      for (int k : {s, chain[i], chain[i + 1]}) addVertex(R.positions[k], CVector2{0, 0});
      R.faces.push_back({n, n + 2, n + 1, T, 0});
    }
  }
  return R;
}

// Sources with flat regions of one and of many faces, shared and split
// corners, partners found within the tolerance only, edges met by three
// regions, and faces without a normal.
void Sphere(CObject3D& o, int n) { o.OpenSphere(1.0f, n); }

void JitteredTerrain(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(8, p, t, 0.5f);
  Rng rng{11};
  for (CVector& q : p)
    if (rng.Below(3) == 0) q.y = 0.05f * (float)rng.Below(5);
  Build(o, p, t);
}

// A cube whose sides have corners of their own, each moved by less than the
// partners' tolerance: the strips pair them by position.
void LooseCube(CObject3D& o) {
  Obj cube;
  BuildCubeOutward(cube, -1, 1);
  std::vector<CVector> p;
  std::vector<Tri> t;
  Rng rng{3};
  for (int f = 0; f < cube.nFaces; ++f) {
    const CFace& c = cube.Faces[f];
    for (int v : {c.v0, c.v1, c.v2}) {
      CVector q = cube.Vertices[v].Stok;
      q.x += 0.0004f * (float)rng.Below(3);
      q.z -= 0.0004f * (float)rng.Below(3);
      p.push_back(q);
    }
    t.push_back({3 * f, 3 * f + 1, 3 * f + 2});
  }
  Build(o, p, t);
}

// Three fins on one edge: every outline edge along it has two candidate partners.
void Fins(CObject3D& o) {
  const std::vector<CVector> p = {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {2, 2, 0}, {-1, 0, 1.7f}, {-1, 2, 1.7f},
                                  {-1, 0, -1.7f}, {-1, 2, -1.7f}};
  Build(o, p, {{0, 1, 3}, {0, 3, 2}, {1, 0, 4}, {1, 4, 5}, {0, 1, 7}, {0, 7, 6}});
}

// A box with a face of no area (its normal is not a number): it stands alone.
void BoxWithASliver(CObject3D& o) {
  Obj cube;
  BuildCubeOutward(cube, 0, 3);
  o.Init(cube.nVertices, cube.nFaces + 1);
  for (int i = 0; i < cube.nVertices; ++i) o.Vertices[i].Stok = cube.Vertices[i].Stok;
  for (int f = 0; f < cube.nFaces; ++f) o.Faces[f] = cube.Faces[f];
  o.Faces[cube.nFaces].Init(0, 0, 7);
  o.Faces[cube.nFaces].Norm.Init(NAN, NAN, NAN);
  o.SetFaces();
}

TEST(Bevel, SameAsItsStepsWithLinearSearches) {
  struct Case {
    const char* what;
    void (*make)(CObject3D&);
    float size;
  } cases[] = {
      {"cube", [](CObject3D& o) { BuildCubeOutward(o, -1, 1); }, 0.4f},
      {"sphere of 6", [](CObject3D& o) { Sphere(o, 6); }, 0.4f},
      {"sphere of 13", [](CObject3D& o) { Sphere(o, 13); }, 0.05f},
      {"terrain", JitteredTerrain, 0.1f},
      {"flat grid", [](CObject3D& o) {
         std::vector<CVector> p;
         std::vector<Tri> t;
         GridMesh(5, p, t);
         Build(o, p, t);
       }, 0.4f},
      {"cube of loose sides", LooseCube, 0.4f},
      {"fins", Fins, 0.3f},
      {"box with a sliver", BoxWithASliver, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Obj source;
    c.make(source);
    CObject3D* r = source.ApplyBevel2(c.size);
    ASSERT_NE(r, nullptr);
    // The source holds what the preparation made of it.
    const Bevelled want = BevelAsWritten(source, c.size);
    ASSERT_GT(want.faces.size(), 0u);
    ASSERT_EQ(r->nVertices, (int)want.positions.size());
    ASSERT_EQ(r->nFaces, (int)want.faces.size());
    int wrongVertices = 0, wrongFaces = 0;
    for (int i = 0; i < r->nVertices; ++i)
      wrongVertices += memcmp(&r->Vertices[i].Stok, &want.positions[i], sizeof(CVector)) != 0 ||
                       r->Vertices[i].Map.x != want.maps[i].x || r->Vertices[i].Map.y != want.maps[i].y;
    for (int i = 0; i < r->nFaces; ++i) {
      const CFace& f = r->Faces[i];
      const std::array<int, 5> got = {f.v0, f.v1, f.v2, f.nT, f.ref};
      wrongFaces += got != want.faces[i];
    }
    EXPECT_EQ(wrongVertices, 0);
    EXPECT_EQ(wrongFaces, 0);
    DeleteObject(r);
  }
}

// A stop request installed for the test: answers the calls it counts, true
// from call `from` on.
struct StopAfter {
  static int calls, from;
  static bool Ask() { return ++calls >= from; }
  explicit StopAfter(int first) {
    calls = 0;
    from = first;
    WorkStopHook = Ask;
  }
  ~StopAfter() { WorkStopHook = nullptr; }
};
int StopAfter::calls = 0, StopAfter::from = 0;

TEST(Bevel, StopsWhenAStopIsRequested) {
  // A sphere of 4,900 faces: its regions, its strips and its corners each look
  // at the request once at least.
  Obj plain;
  plain.OpenSphere(1.0f, 50);
  std::unique_ptr<CObject3D, void (*)(CObject3D*)> whole(plain.ApplyBevel2(0.4f), DeleteObject);
  ASSERT_NE(whole, nullptr);
  int looks = 0;
  {
    StopAfter never(1 << 30);
    Obj o;
    o.OpenSphere(1.0f, 50);
    std::unique_ptr<CObject3D, void (*)(CObject3D*)> r(o.ApplyBevel2(0.4f), DeleteObject);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nFaces, whole->nFaces);
    EXPECT_EQ(r->nVertices, whole->nVertices);
    looks = StopAfter::calls;
  }
  ASSERT_GE(looks, 3);
  // A stop at any look, the first before the bevel starts and the last in the
  // corners, ends the bevel there without a result; at the first the source
  // is left as it was.
  for (int at = 1; at <= looks; ++at) {
    SCOPED_TRACE(at);
    StopAfter stop(at);
    Obj o;
    o.OpenSphere(1.0f, 50);
    const int vertices = o.nVertices;
    o.Vertices[7].Map.Init(0.25f, 0.5f);
    EXPECT_EQ(o.ApplyBevel2(0.4f), nullptr);
    EXPECT_EQ(StopAfter::calls, at);
    if (at == 1) {
      EXPECT_EQ(o.nVertices, vertices);
      EXPECT_EQ(o.Vertices[7].Map.y, 0.5f);
    }
  }
}

}  // namespace
