// The mesh builder's own topology: neighbours across edges, presence searches,
// coplanar fills (also over regions far too large for one call level per face)
// and ordering by distance.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

struct Gen {
  CGenerator* g;
  Gen(int nv, int nf) : g(NewGenerator(nv, nf)) {}
  ~Gen() { DeleteGenerator(g); }
  CGenerator* operator->() const { return g; }
};

// Fills a generator with the given positions and triangles (normals by winding).
void Fill(CGenerator* g, const std::vector<CVector>& p, const std::vector<Tri>& tris) {
  g->nVertices = (int)p.size();
  g->nFaces = (int)tris.size();
  for (size_t i = 0; i < p.size(); ++i) g->Vertices[i].Stok = p[i];
  for (size_t i = 0; i < tris.size(); ++i) {
    CFace& f = g->Faces[i];
    f.Init(tris[i].a, tris[i].b, tris[i].c);
    f.Norm.cross(p[f.v2] - p[f.v0], p[f.v1] - p[f.v0]);
    f.Norm.Normalise();
  }
  g->SetFaces();
}

// (0, 1, 2) and (2, 1, 3) share the edge 1-2; a third face (2, 1, 4) holds the
// same directed edge as the second.
const std::vector<CVector> kPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}};

TEST(MeshBuilderTopo, NeighboursAcrossEdges) {
  Gen g(5, 3);
  Fill(g.g, kPoints, {{0, 1, 2}, {2, 1, 3}});
  EXPECT_EQ(g->Face_12(0), 1);
  EXPECT_EQ(g->Face_01(1), 0);
  EXPECT_EQ(g->Face_01(0), -1);
  EXPECT_EQ(g->Face_20(0), -1);
  EXPECT_EQ(g->Face_12(5), -1);
  g->SetTopo();
  const int fields[2][3] = {{-1, 1, -1}, {0, -1, -1}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(g->Faces[i].f01, fields[i][0]) << i;
    EXPECT_EQ(g->Faces[i].f12, fields[i][1]) << i;
    EXPECT_EQ(g->Faces[i].f20, fields[i][2]) << i;
  }

  Fill(g.g, kPoints, {{0, 1, 2}, {2, 1, 3}, {2, 1, 4}});
  EXPECT_EQ(g->Face_12(0), 1);
  EXPECT_EQ(g->iFace_12(0), 2);
  EXPECT_EQ(g->iFace_01(0), -1);
  // Face 2 finds face 0 across 2->1 and takes face 0's field from face 1.
  g->SetTopo();
  EXPECT_EQ(g->Faces[0].f12, 2);
  EXPECT_EQ(g->Faces[1].f01, 0);
  EXPECT_EQ(g->Faces[2].f01, 0);
}

TEST(MeshBuilderTopo, PresenceSearchesFollowSearchStart) {
  Gen g(5, 3);
  Fill(g.g, kPoints, {{0, 1, 2}, {2, 1, 3}, {2, 1, 4}});
  g->Faces[0].tag = g->Faces[1].tag = 1;
  struct Case {
    int start;
    int present120, present021, withEdge21, withEdge21skip1, count21;
  };
  const Case cases[] = {
      {-1, 1, 0, 1, 2, 1},
      {0, 1, 0, 1, 2, 1},
      {2, 0, 0, 2, 2, 0},
      {3, 0, 0, -1, -1, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.start);
    g->SearchStart = t.start;
    EXPECT_EQ(g->FacePresent(1, 2, 0), t.present120);
    EXPECT_EQ(g->FacePresent(0, 2, 1), t.present021);
    EXPECT_EQ(g->FaceWithEdges(2, 1), t.withEdge21);
    EXPECT_EQ(g->FaceWithEdges(2, 1, 1), t.withEdge21skip1);
    EXPECT_EQ(g->nbFaceWithEdges(2, 1), t.count21);
  }
}

TEST(MeshBuilderTopo, FacesAlongAnEdgeLine) {
  // Face 1 holds 1->0 reversed; face 2 has an edge on the line y = 0 beyond the
  // segment; face 3 is elsewhere.
  Gen g(9, 4);
  Fill(g.g, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {5, 5, 0}, {6, 5, 0}},
       {{0, 1, 2}, {1, 0, 3}, {4, 5, 6}, {7, 8, 2}});
  std::vector<int> list(4, -1);
  int count = -1;
  g->Faces_01(0, list.data(), &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 2);
  EXPECT_TRUE(g->EdgeConfondue(4, 5, 0, 1));
  EXPECT_FALSE(g->EdgeConfondue(7, 8, 0, 1));  // parallel, another line
  EXPECT_FALSE(g->EdgeConfondue(0, 2, 0, 1));  // across
  g->Faces_20(3, list.data(), &count);
  EXPECT_EQ(count, 0);
}

TEST(MeshBuilderTopo, CoplanarFillsCompareWithTheReference) {
  // A strip whose normals turn 1 degree per face: faces 0 .. 2 lie within
  // acos(1 - 0.001) of face 0.
  const int n = 8;
  std::vector<CVector> p;
  std::vector<Tri> tris;
  for (int i = 0; i <= n; ++i) p.push_back(CVector{(float)i, 0, 0}), p.push_back(CVector{(float)i, 1, 0});
  for (int i = 0; i < n; ++i) tris.push_back({2 * i, 2 * i + 2, 2 * i + 1}), tris.push_back({2 * i + 1, 2 * i + 2, 2 * i + 3});
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    Gen g((int)p.size(), (int)tris.size());
    Fill(g.g, p, tris);
    for (int i = 0; i < g->nFaces; ++i) {
      const float a = (float)i * 0.017453294f;
      g->Faces[i].Norm = CVector{sinf(a), 0, cosf(a)};
    }
    g->SetTopo();
    const auto fill = [&](int c, int ref, int value) {
      if (mode == 0) g->TagCoplanarFaces(c, ref, value);
      if (mode == 1) g->TagCoplanarFacesTopo(c, ref, value);
      if (mode == 2) g->TagALLRecCoplanarFaces(c, ref, value, 99);
      if (mode == 3) g->TagRecursNearToNear(c, ref, value);
    };
    g->Faces[5].tag = 9;  // a marked face stops every fill
    fill(1, 0, 4);
    for (int i = 0; i < g->nFaces; ++i) {
      const int expected = i == 5 ? 9 : (mode == 3 ? (i < 5 ? 4 : 0) : (i <= 2 ? 4 : 0));
      EXPECT_EQ(g->Faces[i].tag, expected) << "face " << i;
    }
    fill(1, 1, 7);  // started on a marked face: nothing
    EXPECT_EQ(g->Faces[1].tag, 4);
    fill(7, 7, 0);  // 0 would mark nothing
    EXPECT_EQ(g->Faces[7].tag, 0);
  }
}

TEST(MeshBuilderTopo, AllCoplanarFacesIgnoreConnection) {
  // Faces 0 and 1 in z = 0 apart from each other, face 2 in z = 0 facing the other
  // way, face 3 in z = 1.
  Gen g(12, 4);
  Fill(g.g,
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {9, 0, 0}, {9, 1, 0}, {10, 0, 0},
        {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
       {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}});
  struct Case {
    int max;
    int tags[4];
  };
  const Case cases[] = {{100, {5, 5, 5, 0}}, {1, {5, 5, 0, 0}}, {0, {5, 0, 0, 0}}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.max);
    for (int i = 0; i < 4; ++i) g->Faces[i].tag = 0;
    g->TagAllCoplanarFaces(0, 5, t.max);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g->Faces[i].tag, t.tags[i]) << "face " << i;
  }
}

TEST(MeshBuilderTopo, TriOrdersByDistance) {
  // Face k lies at distance keys[k] from the origin along x.
  struct Case {
    bool centre;
    float at[3];
  };
  const Case cases[] = {{false, {3, 1, 2}}, {true, {3, 1, 2}}};
  for (const Case& t : cases) {
    Gen g(9, 3);
    std::vector<CVector> p;
    for (float x : t.at)
      if (t.centre)
        p.push_back(CVector{x, -1, 0}), p.push_back(CVector{x, 1, 1}), p.push_back(CVector{x, 0, -1});
      else
        p.push_back(CVector{x, 0, 0}), p.push_back(CVector{x * 0.5f, 0, 0}), p.push_back(CVector{0, 0, 0});
    Fill(g.g, p, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
    if (t.centre)
      g->Tric(CVector{0, 0, 0});
    else
      g->Tri(CVector{0, 0, 0});
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(g->Faces[i].coef, (float)(i + 1));
      EXPECT_EQ(g->Faces[i].v[0], g->Vertices + g->Faces[i].v0);
    }
    ExpectFace(g->Faces[0], 3, 4, 5);
  }
}

// An n by n grid of quads, two faces each, every normal (0, 1, 0).
void FillGrid(CGenerator* g, int n) {
  g->nVertices = (n + 1) * (n + 1);
  g->nFaces = 2 * n * n;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) g->Vertices[j * (n + 1) + i].Stok = CVector{(float)i, 0, (float)j};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, f = 2 * (j * n + i);
      g->Faces[f].Init(a, a + 1, a + n + 2);
      g->Faces[f + 1].Init(a, a + n + 2, a + n + 1);
      g->Faces[f].Norm = g->Faces[f + 1].Norm = CVector{0, 1, 0};
    }
}

TEST(MeshBuilderTopo, FillsCoverALargeGrid) {
  const int n = 300;
  Gen g((n + 1) * (n + 1), 2 * n * n);
  FillGrid(g.g, n);
  g->SetTopo();
  const int centre = 2 * ((n / 2) * n + n / 2);
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    for (int i = 0; i < g->nFaces; ++i) g->Faces[i].tag = 0;
    if (mode == 0) g->TagCoplanarFaces(centre, centre, 2);
    if (mode == 1) g->TagCoplanarFacesTopo(centre, centre, 2);
    if (mode == 2) g->TagRecursNearToNear(centre, 0, 2);
    int tagged = 0;
    for (int i = 0; i < g->nFaces; ++i) tagged += g->Faces[i].tag == 2;
    EXPECT_EQ(tagged, g->nFaces);
  }
}

}  // namespace
