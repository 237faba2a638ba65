// Face adjacency: neighbour fields by shared vertices, by opposite winding
// and aligned normals, and the one-face neighbour queries.
#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

bool HoldsDirected(const CFace& f, int from, int to) {
  return (f.v0 == from && f.v1 == to) || (f.v1 == from && f.v2 == to) || (f.v2 == from && f.v0 == to);
}

std::vector<int> Fields(const CObject3D& o) {
  std::vector<int> out;
  for (int i = 0; i < o.nFaces; ++i) {
    out.push_back(o.Faces[i].f01);
    out.push_back(o.Faces[i].f12);
    out.push_back(o.Faces[i].f20);
  }
  return out;
}

std::vector<int> Queries(CObject3D& o) {
  std::vector<int> out;
  for (int i = 0; i < o.nFaces; ++i) {
    out.push_back(o.Face_01(i));
    out.push_back(o.Face_12(i));
    out.push_back(o.Face_20(i));
  }
  return out;
}

TEST(MeshAdjacency, ClosedBoxFindsEveryNeighbourWithOppositeWinding) {
  CObject3D o;
  BuildCubeOutward(o, 0, 1);
  for (int i = 0; i < o.nFaces; ++i) {
    const CVector c = (o.Vertices[o.Faces[i].v0].Stok + o.Vertices[o.Faces[i].v1].Stok + o.Vertices[o.Faces[i].v2].Stok) / 3.0f;
    ASSERT_GT(o.Faces[i].Norm.dot(c - CVector{0.5f, 0.5f, 0.5f}), 0.0f) << "face " << i << " not outwards";
  }
  o.SetF012();
  EXPECT_EQ(o.F012, 1);
  const std::vector<int> plain = Fields(o);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int ends[3][2] = {{f.v0, f.v1}, {f.v1, f.v2}, {f.v2, f.v0}};
    for (int e = 0; e < 3; ++e) {
      const int n = plain[3 * i + e];
      ASSERT_GE(n, 0) << "face " << i << " edge " << e;
      ASSERT_NE(n, i);
      EXPECT_TRUE(HoldsDirected(o.Faces[n], ends[e][1], ends[e][0])) << "face " << i << " edge " << e;
      // Each edge of a closed box has exactly two faces: the link goes both ways.
      const CFace& g = o.Faces[n];
      EXPECT_TRUE(g.f01 == i || g.f12 == i || g.f20 == i);
    }
  }
  // With consistent winding and no fold, every other builder and the queries agree.
  o.SetF012Inv();
  EXPECT_EQ(Fields(o), plain);
  o.SetF012Cull(-0.8f);
  EXPECT_EQ(Fields(o), plain);
  EXPECT_EQ(Queries(o), plain);
  // The cull builder stores the face centres.
  EXPECT_NEAR(o.Faces[0].Center.x, (o.Vertices[o.Faces[0].v0].Stok.x + o.Vertices[o.Faces[0].v1].Stok.x +
                                    o.Vertices[o.Faces[0].v2].Stok.x) / 3.0f, 1e-6f);
  o.Free();
}

TEST(MeshAdjacency, BoxWithOneFaceWoundBackwards) {
  CObject3D o;
  BuildCubeOutward(o, 0, 1);
  CFace& f = o.Faces[5];
  f.Init(f.v0, f.v2, f.v1);  // same corners, reversed winding
  o.SetF012();
  const std::vector<int> plain = Fields(o);
  for (int e = 0; e < 3; ++e) EXPECT_GE(plain[15 + e], 0) << "SetF012 ignores orientation";
  o.SetF012Cull(-0.8f);
  EXPECT_EQ(o.Faces[5].f01, -1);
  EXPECT_EQ(o.Faces[5].f12, -1);
  EXPECT_EQ(o.Faces[5].f20, -1);
  // The faces across the three old edges of face 5 lose it too.
  for (int i = 0; i < o.nFaces; ++i) {
    if (i == 5) continue;
    const CFace& g = o.Faces[i];
    EXPECT_TRUE(g.f01 != 5 && g.f12 != 5 && g.f20 != 5) << "face " << i;
    EXPECT_TRUE(o.Face_01(i) != 5 && o.Face_12(i) != 5 && o.Face_20(i) != 5) << "face " << i;
  }
  EXPECT_EQ(o.Face_01(5), -1);
  EXPECT_EQ(o.Face_12(5), -1);
  EXPECT_EQ(o.Face_20(5), -1);
  o.Free();
}

// Small configurations: {name, triangles, normals, SetF012 fields, SetF012Cull(-0.8) fields, queries}.
struct AdjacencyCase {
  const char* name;
  std::vector<Tri> tris;
  std::vector<CVector> normals;
  std::vector<int> plain, cull, query;
};

TEST(MeshAdjacency, SmallConfigurations) {
  const CVector up{0, 0, 1};
  const AdjacencyCase cases[] = {
      {"single triangle", {{0, 1, 2}}, {up}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}},
      {"shared edge, opposite directions", {{0, 1, 2}, {2, 1, 3}}, {up, up},
       {-1, 1, -1, 0, -1, -1}, {-1, 1, -1, 0, -1, -1}, {-1, 1, -1, 0, -1, -1}},
      {"shared edge, same direction", {{0, 1, 2}, {1, 2, 3}}, {up, up},
       {-1, 1, -1, 0, -1, -1}, {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}},
      // Edge 0-1 held by four faces, 0 and 3 running 0->1, 1 and 2 running 1->0.
      // Face 1 is folded back on face 0 (dot -0.9), so face 0 takes face 2 (0.6);
      // faces 1 and 2 take face 3 (0.44 and 0.8 against 0.6 for face 0).
      {"four faces on one edge", {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}, {0, 1, 5}},
       {up, CVector{0, 0.43589f, -0.9f}, CVector{0, 0.8f, 0.6f}, CVector{0, 1, 0}},
       {1, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1},
       {2, -1, -1, 3, -1, -1, 3, -1, -1, 2, -1, -1},
       {1, -1, -1, 0, -1, -1, 0, -1, -1, 1, -1, -1}},
      // On equal products the first candidate found stays.
      {"equal products keep the first", {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}}, {up, up, up},
       {1, -1, -1, 0, -1, -1, 0, -1, -1}, {1, -1, -1, 0, -1, -1, 0, -1, -1}, {1, -1, -1, 0, -1, -1, 0, -1, -1}},
  };
  for (const AdjacencyCase& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D o;
    std::vector<CVector> points(6, CVector{0, 0, 0});
    Build(o, points, c.tris);
    for (int i = 0; i < o.nFaces; ++i) o.Faces[i].Norm = c.normals[i];
    o.SetF012();
    EXPECT_EQ(Fields(o), c.plain);
    o.SetF012Inv();
    EXPECT_EQ(Fields(o), c.plain);
    o.SetF012Cull(-0.8f);
    EXPECT_EQ(Fields(o), c.cull);
    EXPECT_EQ(Queries(o), c.query);
    o.Free();
  }
}

TEST(MeshAdjacency, SplitCubeLinksOnlyTheTwoHalvesOfEachSide) {
  // Six separate squares: each side's two triangles share only their diagonal.
  std::vector<CVector> p;
  std::vector<Tri> tris;
  for (int s = 0; s < 6; ++s) {
    const int base = (int)p.size();
    for (int k = 0; k < 4; ++k) p.push_back(CVector{(float)s, (float)(k & 1), (float)(k >> 1)});
    tris.push_back({base, base + 1, base + 3});
    tris.push_back({base, base + 3, base + 2});
  }
  CObject3D o;
  Build(o, p, tris);
  o.SetF012();
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int partner = i ^ 1;
    EXPECT_EQ((f.f01 == partner) + (f.f12 == partner) + (f.f20 == partner), 1) << "face " << i;
    EXPECT_EQ((f.f01 == -1) + (f.f12 == -1) + (f.f20 == -1), 2) << "face " << i;
  }
  o.Free();
}

TEST(MeshAdjacency, SetWF012StoresSquaredNormalLength) {
  CObject3D o;
  Build(o, std::vector<CVector>(4, CVector{0, 0, 0}), {{0, 1, 2}, {2, 1, 3}, {0, 2, 3}});
  o.Faces[0].Norm = CVector{0, 1, 0};
  o.Faces[1].Norm = CVector{0, 0, 0};
  o.Faces[2].Norm = CVector{2, 0, 0};
  o.SetWF012();
  EXPECT_EQ(o.F012, 1);
  EXPECT_EQ(o.Faces[0].coef, 1.0f);
  EXPECT_EQ(o.Faces[1].coef, 0.0f);
  EXPECT_EQ(o.Faces[2].coef, 4.0f);
  EXPECT_EQ(o.Faces[0].f12, 1);
  o.Free();
}

TEST(MeshAdjacency, OutOfRangeArgumentsAndIndicesAreRefused) {
  CObject3D o;
  Build(o, std::vector<CVector>(4, CVector{0, 0, 0}), {{0, 1, 2}, {2, 1, 3}});
  for (int bad : {-1, 2, 1 << 30, -2147483647 - 1}) {
    EXPECT_EQ(o.Face_01(bad), -1) << bad;
    EXPECT_EQ(o.Face_12(bad), -1) << bad;
    EXPECT_EQ(o.Face_20(bad), -1) << bad;
  }
  // A corner outside the vertex array links nothing through it.
  o.Faces[1].Init(2, 1, 99);
  o.SetF012();
  EXPECT_EQ(Fields(o), (std::vector<int>{-1, 1, -1, 0, -1, -1}));
  o.Faces[1].Init(2, -5, 3);
  o.SetF012Cull(-0.8f);
  EXPECT_EQ(Fields(o), (std::vector<int>{-1, -1, -1, -1, -1, -1}));
  o.Free();
  // An empty object.
  CObject3D e;
  e.Init(0, 0);
  e.SetF012();
  e.SetF012Cull(-0.8f);
  e.SetWF012();
  EXPECT_EQ(e.Face_01(0), -1);
  EXPECT_EQ(e.F012, 1);
  e.Free();
}

}  // namespace
