// Border fitting of tiles, the snapping of close vertices and the shortest
// face edge.
#include "modelling/borders/fitting.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace fitting_test {

// Points without faces.
void Points(CObject3D& o, const std::vector<CVector>& p) { Build(o, p, {}); }

TEST(BorderFit, FirstPlusXVertexAndItsFourPartnersTakeTheMean) {
  // +x side at x 3: vertex 0 at height 3, the others already at 1; -x side at
  // x 0 and height 0. Two vertices far along z keep the z sides out of the way.
  Obj o;
  Points(o, {{3, 3, 0}, {3, 1, 1}, {3, 1, 2}, {3, 1, 3},
             {0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3},
             {1.5f, 1, -10}, {1.5f, 1, 10}});
  BorderFit(&o);
  // (2 x 3 + 4 x 0) / 6 = 1; after that every border agrees.
  for (int i = 0; i < o.nVertices; ++i) EXPECT_FLOAT_EQ(o.Vertices[i].Stok.y, 1.0f) << "vertex " << i;
  EXPECT_EQ(o.Modified, 1);
}

TEST(BorderFit, MatchingBordersDoNotMove) {
  // A 4 x 4 grid whose four sides are at height 2 and whose inside is raised.
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(4, p, t);
  for (CVector& v : p) v.y = (v.x > 0 && v.x < 4 && v.z > 0 && v.z < 4) ? 5.0f : 2.0f;
  Build(o, p, t);
  BorderFit(&o);
  for (int i = 0; i < o.nVertices; ++i) {
    ExpectEq(o.Vertices[i].Stok, {p[i].x, p[i].y, p[i].z}, "grid vertex");
  }
}

TEST(BorderFit, EquallyNearCandidatesPairWithTheLowerIndex) {
  // The +x vertex at z 2 takes z 2, then 1 and 3, then one of z 0 and z 4,
  // equally near: z 4 comes first in index order.
  Obj o;
  Points(o, {{3, 6, 2}, {0, 0, 4}, {0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {0, 0, 3}, {1.5f, 0, -10}, {1.5f, 0, 10}});
  BorderFit(&o);
  // First pass: vertices 0, 1, 3, 4, 5 at (12 + 0) / 6 = 2. Second pass, the
  // -x vertices in turn with vertex 0 as their only partner: 1 stays at 2,
  // 2 and 0 go to 2/3, then 3, 4 and 5 pull vertex 0 along.
  EXPECT_EQ(o.Vertices[1].Stok.y, 2.0f);
  EXPECT_FLOAT_EQ(o.Vertices[2].Stok.y, 2.0f / 3);
  EXPECT_FLOAT_EQ(o.Vertices[3].Stok.y, 14.0f / 9);
  EXPECT_FLOAT_EQ(o.Vertices[4].Stok.y, 50.0f / 27);
  EXPECT_FLOAT_EQ(o.Vertices[5].Stok.y, 158.0f / 81);
  EXPECT_FLOAT_EQ(o.Vertices[0].Stok.y, 158.0f / 81);
  EXPECT_EQ(o.Vertices[6].Stok.y, 0.0f);
}

TEST(BorderFit, NothingToFit) {
  BorderFit(nullptr);
  Obj o;
  BorderFit(&o);
  EXPECT_EQ(o.Modified, 1);
}

// Two triangles of shortest edge 1; vertex 3 of the second lies gap from
// vertex 0 of the first, every other pair farther than 1 apart.
void Pair(CObject3D& o, float gap) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {-gap, 0, 0}, {-gap - 1, 0, 0}, {-gap - 1, 0, -1}},
        {{0, 2, 1}, {3, 5, 4}});
}

TEST(FitCloseVertices, VerticesCloserThanTheShortestEdgeMeet) {
  struct Case {
    float gap;
    bool meets;
  } cases[] = {{0.5f, true}, {0.93f, true}, {0.94f, false}, {1.5f, false}};
  for (const Case& c : cases) {
    Obj o;
    Pair(o, c.gap);
    FitCloseVertices(&o);
    const float x = c.meets ? 0.0f : -c.gap;
    ExpectEq(o.Vertices[3].Stok, {x, 0, 0}, "the second triangle's near corner");
    ExpectEq(o.Vertices[0].Stok, {0, 0, 0}, "the first triangle's corner");
    ExpectEq(o.Vertices[4].Stok, {-c.gap - 1, 0, 0}, "a far corner");
    EXPECT_EQ(o.Modified, 1);
  }
}

TEST(FitCloseVertices, WithoutFacesTheReachIs9400) {
  Obj o;
  Points(o, {{0, 0, 0}, {5000, 0, 0}, {20000, 0, 0}});
  FitCloseVertices(&o);
  ExpectEq(o.Vertices[1].Stok, {0, 0, 0}, "within 9400");
  ExpectEq(o.Vertices[2].Stok, {20000, 0, 0}, "beyond 9400");
}

// The plain scan of every vertex's window after the same reorder.
void PlainFit(CObject3D* o) {
  const long long w = o->ReorderY();
  const int nv = o->nVertices;
  float s = 10000;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const CVector &a = o->Vertices[f.v0].Stok, &b = o->Vertices[f.v1].Stok, &c = o->Vertices[f.v2].Stok;
    for (const CVector& e : {b - a, c - b, a - c})
      if (e.Norme() > SMALLF3 && e.Norme() < s) s = e.Norme();
  }
  const float d = 0.94f * s, d2 = d * d;
  for (long long j = 0; j < nv; ++j)
    for (long long k = j - 2 * w < 0 ? 0 : j - 2 * w; k < nv && k < j + 2 * w; ++k)
      if (k != j && (o->Vertices[j].Stok - o->Vertices[k].Stok).Norme2() < d2)
        o->Vertices[k].Stok = o->Vertices[j].Stok;
}

TEST(FitCloseVertices, SameAsTheWindowScanOnALargeCrackedMesh) {
  // 30 x 30 quads of their own four corners, each moved up to 0.3: corners
  // of neighbouring quads lie close, some in chains.
  std::vector<CVector> p;
  std::vector<Tri> t;
  srand(7);
  auto jitter = [] { return (rand() % 1000) * 0.0003f - 0.15f; };
  for (int z = 0; z < 30; ++z)
    for (int x = 0; x < 30; ++x) {
      const int a = (int)p.size();
      for (int c = 0; c < 4; ++c) p.push_back({x + (c & 1) + jitter(), jitter(), z + (c >> 1) + jitter()});
      t.push_back({a, a + 2, a + 1});
      t.push_back({a + 1, a + 2, a + 3});
    }
  p.push_back({7.5f, 0.01f, 3});  // a vertex without faces
  Obj ours, plain;
  Build(ours, p, t);
  Build(plain, p, t);
  FitCloseVertices(&ours);
  PlainFit(&plain);
  int moved = 0;
  for (int i = 0; i < ours.nVertices; ++i) {
    const CVector &a = ours.Vertices[i].Stok, &b = plain.Vertices[i].Stok;
    ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "vertex " << i;
    moved += !(a.x == p[i].x && a.y == p[i].y && a.z == p[i].z);
  }
  EXPECT_GT(moved, 100);
}

TEST(FitCloseVertices, RefusesBrokenFaces) {
  FitCloseVertices(nullptr);
  Obj o;
  Pair(o, 0.5f);
  o.Faces[1].v2 = 17;
  FitCloseVertices(&o);
  ExpectEq(o.Vertices[3].Stok, {-0.5f, 0, 0}, "untouched");
  EXPECT_EQ(minDistanceVerticesFaces(&o), 100000.0f);
}

TEST(MinDistanceVerticesFaces, ShortestEdgeAboveSmallf) {
  struct Case {
    std::vector<CVector> p;
    std::vector<Tri> t;
    float want;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}}, {}, 100000.0f},                                    // no face
      {{{0, 0, 0}, {2, 0, 0}, {0, 0, 1}}, {{0, 2, 1}}, 1.0f},                     // plain triangle
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0.5f}}, {{0, 2, 1}}, 0.5f},                  // a collapsed edge is ignored
      {{{0, 0, 0}, {0.005f, 0, 0}, {0, 0, 1}}, {{0, 2, 1}}, 0.005f},              // short but above SMALLF
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 2, 1}}, 100000.0f},                // a point face
  };
  for (const Case& c : cases) {
    Obj o;
    Build(o, c.p, c.t);
    EXPECT_FLOAT_EQ(minDistanceVerticesFaces(&o), c.want);
  }
  EXPECT_EQ(minDistanceVerticesFaces(nullptr), 100000.0f);
}

}  // namespace fitting_test
