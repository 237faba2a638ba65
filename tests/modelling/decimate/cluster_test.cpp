// Vertex clustering: kept and rebuilt faces, repeats, point faces, summed
// colours and counts, the painted patches, the texel rule and bad input.
#include "modelling/decimate/cluster.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace cluster_cases {

// A w x h image whose texel (x, y) is (r, g, b) of the table, alpha 255.
struct Image {
  std::vector<unsigned char> px;
  int w, h;
  Image(int width, int height, const std::vector<std::vector<int>>& colours) : px((size_t)width * height * 4), w(width), h(height) {
    for (int i = 0; i < width * height; ++i)
      for (int c = 0; c < 4; ++c) px[(size_t)i * 4 + c] = (unsigned char)(c < 3 ? colours[(size_t)i][(size_t)c] : 255);
  }
  ClusterImage View() const { return ClusterImage{px.data(), w, h}; }
};

// Owns the texture a clustering made.
struct Made : ClusterTexture {
  Made() : ClusterTexture{nullptr, 0, 0} {}
  ~Made() { free(Pixels); }
  const unsigned char* At(int x, int y) const { return Pixels + 4 * ((size_t)x + (size_t)Side * y); }
};

void Map(CObject3D& o, int v, float u, float w) { o.Vertices[v].Map.x = u, o.Vertices[v].Map.y = w; }

// Corners 0 at the box's low and 1 at its high end (unit box), 2 on the x
// axis, then extra vertices.
std::vector<CVector> UnitBox(const std::vector<CVector>& extra) {
  std::vector<CVector> p = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}};
  p.insert(p.end(), extra.begin(), extra.end());
  return p;
}

TEST(ClusterTexel, RepeatsEveryOneWithATrueModulo) {
  struct Case {
    const char* name;
    float u, v;
    long long offset;  // in a 4 x 2 image
  };
  const Case cases[] = {
      {"inside", 0.25f, 0.5f, 4 * (1 + 4 * 1)},
      {"one past", 1.25f, 0.0f, 4 * 1},
      {"just below zero", -0.1f, 0.0f, 0},  // (int)(-0.4) is 0
      {"below zero", -0.25f, -0.5f, 4 * (3 + 4 * 1)},
      {"below -16", -20.25f, 0.0f, 4 * 3},
      {"past the int range", 1.0e12f, 0.0f, 0},
      {"not a number", NAN, NAN, 0},
      {"infinite", INFINITY, -INFINITY, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ClusterTexelOffset(4, 2, c.u, c.v), c.offset) << c.name;
  EXPECT_EQ(ClusterTexelOffset(0, 2, 0.5f, 0.5f), 0);
  EXPECT_EQ(ClusterTexelOffset(INT_MAX, INT_MAX, 0.5f, 0.5f), 0);
  int r = 0, g = 0, b = 0;
  ClusterSample(ClusterImage{nullptr, 4, 4}, 0.5f, 0.5f, &r, &g, &b);
  EXPECT_EQ(r + g + b, 3 * 255) << "an absent texture samples white";
}

TEST(ClusterKernel, DistinctCellsKeepEveryFace) {
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(3, p, t);  // 16 vertices on a 3 x 3 grid: distinct cells, no y extent
  Build(o, p, t);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].nT = (short)(i % 3);
  Made tex;
  ASSERT_TRUE(Delaunay(&o, nullptr, 0, 7, &tex));
  EXPECT_EQ(tex.Collapsed, 0);
  EXPECT_EQ(tex.Pixels, nullptr) << "no rebuilt face, no texture";
  EXPECT_EQ(tex.Side, 0);
  ASSERT_EQ(o.nVertices, 16);
  ASSERT_EQ(o.nFaces, (int)t.size());
  for (int i = 0; i < o.nFaces; ++i) {
    ExpectFace(o.Faces[i], t[(size_t)i].a, t[(size_t)i].b, t[(size_t)i].c);
    EXPECT_EQ(o.Faces[i].nT, i % 3) << "each keeps its own texture";
  }
  ExpectFacesWellFormed(o, 0);
  EXPECT_EQ(o.Modified, 1);
}

TEST(ClusterKernel, RepeatedRepresentativesGiveTheFirstFaceAndPaintBoth) {
  Obj o;
  // 3 and 4 share vertex 0's cell; faces 1 and 2 both cluster onto (0, 1, 2).
  Build(o, UnitBox({{0.001f, 0, 0}, {0, 0.001f, 0}}), {{0, 1, 2}, {3, 1, 2}, {4, 1, 2}});
  for (int i = 0; i < 3; ++i) o.Faces[i].nT = 0;
  const Image img(2, 1, {{10, 20, 30}, {200, 100, 50}});
  const ClusterImage slots[1] = {img.View()};
  Map(o, 1, 0.75f, 0);  // vertex 1 reads texel 1, the others texel 0
  Made tex;
  ASSERT_TRUE(Delaunay(&o, slots, 1, 5, &tex));
  EXPECT_EQ(tex.Collapsed, 2);
  ASSERT_EQ(tex.Side, 32) << "n = (int)(sqrt(2) / 16 + 0.9375) = 1";
  ASSERT_EQ(o.nVertices, 5 + 6);
  ASSERT_EQ(o.nFaces, 2);
  ExpectFace(o.Faces[0], 0, 1, 2);
  const CFace& f = o.Faces[1];
  ExpectFace(f, 5, 6, 7);
  EXPECT_EQ(f.nT, 5);
  EXPECT_EQ(f.tag, 0 + 1 + 2);
  EXPECT_EQ(f.nL, 0);
  EXPECT_EQ(f.nLV, 1);
  // Unset fields are zero.
  EXPECT_EQ(f.tag2, 0);
  EXPECT_EQ(f.flags, 0);
  EXPECT_EQ(f.f01 | f.f12 | f.f20, 0);
  EXPECT_EQ(f.mp1.x, 0.0f);
  EXPECT_EQ(f.ref, 0);
  EXPECT_EQ(f.nT2, 0);
  // The texel centres of cell (0, 0) of a 32-texel side.
  EXPECT_FLOAT_EQ(o.Vertices[5].Map.x, 0.5f / 32);
  EXPECT_FLOAT_EQ(o.Vertices[6].Map.x, 1.5f / 32);
  EXPECT_FLOAT_EQ(o.Vertices[7].Map.y, 1.5f / 32);
  // The dropped face's copies stay, on cell (1, 0); both cells are painted.
  EXPECT_FLOAT_EQ(o.Vertices[8].Map.x, 2.5f / 32);
  for (int cell = 0; cell < 2; ++cell) {
    const int x = 2 * cell;
    EXPECT_EQ(tex.At(x, 0)[0], 10) << cell;
    EXPECT_EQ(tex.At(x + 1, 0)[0], 200) << cell;
    EXPECT_EQ(tex.At(x, 1)[0], 10) << cell;
    EXPECT_EQ(tex.At(x + 1, 1)[0], (200 + 10) >> 1) << cell;
    EXPECT_EQ(tex.At(x + 1, 1)[2], (50 + 30) >> 1) << cell;
    EXPECT_EQ(tex.At(x + 1, 1)[3], 255) << cell;
  }
  EXPECT_EQ(tex.At(4, 0)[0], 255) << "unpainted cells stay white";
  EXPECT_EQ(tex.At(31, 31)[1], 255);
}

TEST(ClusterKernel, RepeatsAreTheTagWithTheFirstTwoAsAPair) {
  Obj o;
  // 3, 4 and 5 stand in the cells of 0, 1 and 2.
  Build(o, UnitBox({{0.001f, 0, 0}, {1, 1, 1}, {1, 0, 0}}), {{3, 1, 2}, {4, 0, 2}, {3, 2, 1}, {5, 1, 3}});
  ASSERT_TRUE(Delaunay(&o, nullptr, 0, 0, nullptr));
  // (0, 1, 2) kept; (1, 0, 2) repeats it; (0, 2, 1) and (2, 1, 0) pair other corners.
  ASSERT_EQ(o.nFaces, 3);
  const int pairs[3][2] = {{0, 1}, {0, 2}, {2, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(o.Faces[i].nL, pairs[i][0]) << i;
    EXPECT_EQ(o.Faces[i].nLV, pairs[i][1]) << i;
    EXPECT_EQ(o.Faces[i].tag, 3) << i;
  }
  ExpectFace(o.Faces[1], 6 + 6, 6 + 7, 6 + 8);
  EXPECT_EQ(o.nVertices, 6 + 12);
}

TEST(ClusterKernel, CopiesCarryTheCellSumCountAndKey) {
  Obj o;
  // Vertex 0's cell holds 0, 3 and 4; face (3, 4, 0) falls in it whole.
  Build(o, UnitBox({{0.001f, 0, 0}, {0, 0, 0.001f}}), {{3, 4, 0}, {0, 2, 1}});
  const Image img(2, 2, {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 1}});
  const ClusterImage slots[1] = {img.View()};
  Map(o, 0, 0.0f, 0.0f);
  Map(o, 3, 0.5f, 0.0f);
  Map(o, 4, 0.5f, 0.5f);
  Made tex;
  ASSERT_TRUE(Delaunay(&o, slots, 1, 1, &tex));
  ASSERT_EQ(o.nFaces, 2);
  ExpectFace(o.Faces[0], 0, 2, 1);  // only representatives: kept as it was
  ExpectFace(o.Faces[1], 5, 6, 7);  // a point face
  for (int j = 5; j < 8; ++j) {
    const CVertex& v = o.Vertices[j];
    EXPECT_EQ(v.Stok.x, 0.0f);
    EXPECT_EQ(v.Stok.z, 0.0f);
    EXPECT_EQ(v.Diffuse.r, 10.0f + 20.0f + 40.0f) << "a sum, not a mean";
    EXPECT_EQ(v.Diffuse.b, 1.0f);
    EXPECT_EQ(v.Diffuse.a, 1.0f);
    EXPECT_EQ(v.flags, 3);
    EXPECT_EQ(v.tag, 0);
    EXPECT_EQ(v.tag2, 0);
  }
  // The source vertices are kept as they were.
  EXPECT_EQ(o.Vertices[3].flags, 0);
  EXPECT_EQ(o.Vertices[0].Diffuse.r, 0.0f);
  EXPECT_EQ(tex.At(0, 0)[0], 20);  // corner 0 is vertex 3
  EXPECT_EQ(tex.At(1, 0)[0], 40);
  EXPECT_EQ(tex.At(0, 1)[0], 10);
}

TEST(ClusterKernel, CellKeysAndFlatAxes) {
  struct Case {
    const char* name;
    CVector corner;  // the box is 0 .. corner; vertex 3 sits at corner and merges with 4
    int key;
  };
  const Case cases[] = {
      {"full box", {1, 1, 1}, 255 + 256 * 255 + 65536 * 255},
      {"no y extent", {1, 0, 1}, 255 + 65536 * 255},
      {"no extent", {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    Obj o;
    Build(o, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, c.corner, c.corner}, {{4, 0, 1}});
    ASSERT_TRUE(Delaunay(&o, nullptr, 0, 0, nullptr)) << c.name;
    ASSERT_EQ(o.nFaces, 1) << c.name;
    const CFace& f = o.Faces[0];
    EXPECT_EQ(o.Vertices[f.v0].tag, c.key) << c.name;
    EXPECT_EQ(o.Vertices[f.v1].tag, 0) << c.name;
    EXPECT_EQ(f.nL, c.key == 0 ? 0 : 3) << c.name;
    EXPECT_EQ(o.Vertices[f.v0].Diffuse.g, c.key == 0 ? 255.0f * 5 : 255.0f * 2) << c.name << ": white samples";
  }
}

TEST(ClusterKernel, TheVertexArrayGrowsPastEightTimes) {
  Obj o;
  std::vector<Tri> t(20, Tri{3, 4, 2});
  Build(o, UnitBox({{0.001f, 0, 0}, {0.002f, 0, 0}}), t);
  ASSERT_TRUE(Delaunay(&o, nullptr, 0, 0, nullptr));
  EXPECT_EQ(o.nVertices, 5 + 3 * 20) << "beyond 8 x 5";
  ASSERT_EQ(o.nFaces, 1) << "the repeats are dropped";
  ExpectFace(o.Faces[0], 5, 6, 7);
  ExpectFacesWellFormed(o, 0 + 0 + 2);
}

// Just above a square of 16 n cells the side's rounding falls one short: the
// side grows, so the last cells are painted inside the texture.
TEST(ClusterKernel, EveryCellFitsTheTexture) {
  const struct {
    int faces, side;
  } cases[] = {{256, 32}, {257, 64}, {1024, 64}, {1025, 96}, {2305, 128}};
  for (const auto& c : cases) {
    Obj o;
    std::vector<Tri> t((size_t)c.faces, Tri{3, 1, 2});
    Build(o, UnitBox({{0.001f, 0, 0}}), t);
    Made tex;
    ASSERT_TRUE(Delaunay(&o, nullptr, 0, 0, &tex)) << c.faces;
    EXPECT_EQ(tex.Collapsed, c.faces);
    EXPECT_EQ(tex.Side, c.side) << c.faces;
    for (int i = 0; i < o.nVertices; ++i) {
      EXPECT_LT(o.Vertices[i].Map.x, 1.0f) << c.faces << " vertex " << i;
      EXPECT_LT(o.Vertices[i].Map.y, 1.0f) << c.faces << " vertex " << i;
    }
  }
}

TEST(ClusterKernel, KeyFramesFollowTheCopies) {
  Obj o;
  Build(o, UnitBox({{0.001f, 0, 0}}), {{3, 2, 1}});
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[4]();
  for (int i = 0; i < 4; ++i) o.Keys[0][i].Stok = CVector{(float)i, 10, 0};
  ASSERT_TRUE(Delaunay(&o, nullptr, 0, 0, nullptr));
  ASSERT_EQ(o.nVertices, 7);
  EXPECT_EQ(o.Keys[0][2].Stok.x, 2.0f);
  EXPECT_EQ(o.Keys[0][4].Stok.x, 0.0f) << "vertex 3's copy stands for 0";
  EXPECT_EQ(o.Keys[0][5].Stok.x, 2.0f);
  EXPECT_EQ(o.Keys[0][6].Stok.x, 1.0f);
}

TEST(ClusterKernel, BadInputChangesNothing) {
  Obj o;
  Build(o, UnitBox({{0.001f, 0, 0}}), {{3, 2, 1}});
  Made tex;
  EXPECT_FALSE(Delaunay(nullptr, nullptr, 0, 0, &tex));
  EXPECT_FALSE(Delaunay(&o, nullptr, 0, -1, &tex)) << "no free slot";
  o.Faces[0].v2 = 4;
  EXPECT_FALSE(Delaunay(&o, nullptr, 0, 0, &tex)) << "a corner outside";
  EXPECT_EQ(o.nVertices, 4);
  EXPECT_EQ(o.nFaces, 1);
  EXPECT_EQ(tex.Pixels, nullptr);
  Obj empty;
  EXPECT_FALSE(Delaunay(&empty, nullptr, 0, 0, &tex));
}

}  // namespace cluster_cases
