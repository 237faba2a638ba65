// Face sampling and region tagging: the weights (against numpy), mapping and
// colour samplers, texel writers, the normal-agreement and group fills, the rim
// list of unfinished regions, the bit set and the growth pass.
#include "modelling/transfer/sampling.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "fixture.h"
#include "image/imagedata.h"
#include "mesh_helpers.h"

namespace sampling_test {

TEST(FaceWeightsTest, AgreeWithNumpy) {
  std::ifstream in(FixturePath("transfer/weights.txt"));
  ASSERT_TRUE(in.good());
  int rows = 0;
  float v[15];
  while (in >> v[0]) {
    for (int k = 1; k < 15; ++k) in >> v[k];
    const CVector c0{v[0], v[1], v[2]}, c1{v[3], v[4], v[5]}, c2{v[6], v[7], v[8]}, p{v[9], v[10], v[11]};
    float w[3];
    EXPECT_TRUE(FaceWeights(c0, c1, c2, p, w));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], v[12 + k], 1e-5) << rows << " " << k;
    ++rows;
  }
  EXPECT_EQ(rows, 24);
}

// One face in the plane z = 1 with corner pairs (0.1, 0.2), (0.9, 0.3), (0.4, 0.8),
// and a second face in a plane through the origin.
void SpFace(CObject3D& o) {
  Build(o, {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {3, 4, 5}});
  const float maps[3][2] = {{0.1f, 0.2f}, {0.9f, 0.3f}, {0.4f, 0.8f}};
  for (int i = 0; i < 6; ++i) {
    o.Vertices[i].Calc = o.Vertices[i].Stok;
    o.Vertices[i].Map.Init(maps[i % 3][0], maps[i % 3][1]);
  }
}

TEST(MappingSampler, CornersCentreAndCentralProjection) {
  Obj o;
  SpFace(o);
  struct Row {
    const char* name;
    CVector p;
    float u, v, wmax;
  };
  const Row rows[] = {
      {"corner 0", {0, 0, 1}, 0.1f, 0.2f, 1},
      {"corner 1", {2, 0, 1}, 0.9f, 0.3f, 1},
      {"corner 2", {0, 2, 1}, 0.4f, 0.8f, 1},
      {"centre", {2.0f / 3, 2.0f / 3, 1}, 1.4f / 3, 1.3f / 3, 1.0f / 3},
      {"beyond the plane: the centre's projection", {4.0f / 3, 4.0f / 3, 2}, 1.4f / 3, 1.3f / 3, 1.0f / 3},
      {"outside the triangle: extrapolated", {-2, 0, 1}, -0.7f, 0.1f, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CVector p = r.p;
    float wmax = 0;
    const CVector2 m = FaceMapCoordRemap(&o, 0, p, &wmax);
    EXPECT_NEAR(m.x, r.u, 1e-6);
    EXPECT_NEAR(m.y, r.v, 1e-6);
    EXPECT_NEAR(wmax, r.wmax, 1e-6);
    const CVector2 n = FaceMapCoord(&o, 0, p);
    EXPECT_EQ(n.x, m.x);
    EXPECT_EQ(n.y, m.y);
  }
  CVector p{0.2f, 0.2f, 0};
  EXPECT_TRUE(isnan(FaceMapCoord(&o, 1, p).x));  // plane through the origin: singular
  EXPECT_TRUE(isnan(FaceMapCoord(&o, 2, p).x));
  o.Faces[0].v1 = 77;
  EXPECT_TRUE(isnan(FaceMapCoord(&o, 0, p).x));
}

// A 256 x 256 texture whose texel (x, y) holds (x, y, 7).
std::vector<unsigned char> SpCoordinateTexture() {
  std::vector<unsigned char> px(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      unsigned char* t = &px[4 * (y * 256 + x)];
      t[0] = (unsigned char)x, t[1] = (unsigned char)y, t[2] = 7, t[3] = 255;
    }
  return px;
}

TEST(ColourSampler, WrappedTexelsAndWhiteFallbacks) {
  std::vector<unsigned char> px = SpCoordinateTexture();
  TexturePixels slots[3] = {{nullptr, 0, 0}, {px.data(), 256, 256}, {px.data(), 0, 256}};
  Obj o;
  SpFace(o);
  CVector c0 = o.Vertices[0].Calc;
  struct Row {
    const char* name;
    float u, v;
    short nT;
    int colour;
  };
  const Row rows[] = {
      {"(1.25, 0.5): column 64, row 128", 1.25f, 0.5f, 1, (64 << 16) | (128 << 8) | 7},
      {"(-0.25, 0.5): column 192", -0.25f, 0.5f, 1, (192 << 16) | (128 << 8) | 7},
      {"(-3, 2.75): column 0, row 192", -3.0f, 2.75f, 1, (0 << 16) | (192 << 8) | 7},
      {"empty slot", 0.5f, 0.5f, 0, 0xFFFFFF},
      {"slot without width", 0.5f, 0.5f, 2, 0xFFFFFF},
      {"slot past the table", 0.5f, 0.5f, 3, 0xFFFFFF},
      {"negative slot", 0.5f, 0.5f, -1, 0xFFFFFF},
      {"non-finite mapping", NAN, 0.5f, 1, 0xFFFFFF},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    o.Vertices[0].Map.Init(r.u, r.v);
    o.Faces[0].nT = r.nT;
    EXPECT_EQ(FaceColorie(&o, 0, c0, slots, 3), r.colour);
  }
  // The Stok form reads the local positions: Calc moved away does not matter.
  o.Vertices[0].Map.Init(1.25f, 0.5f);
  o.Faces[0].nT = 1;
  for (int i = 0; i < 3; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok * 3.0f + CVector{1, 1, 1};
  int r = 0, g = 0, b = 0;
  FaceColorieStok(&o, 0, o.Vertices[0].Stok, slots, 3, r, g, b);
  EXPECT_EQ(r, 64);
  EXPECT_EQ(g, 128);
  EXPECT_EQ(b, 7);
  FaceColorieStok(&o, 1, o.Vertices[3].Stok, slots, 3, r, g, b);  // singular face
  EXPECT_EQ(r + g + b, 3 * 255);
  EXPECT_EQ(FaceColorie(&o, 0, c0, nullptr, 0), 0xFFFFFF);
}

TEST(TexelWriter, WrapsTruncatesAndWritesOneTexel) {
  struct Row {
    const char* name;
    float u, v;
    int x, y;  // -1: nothing written
  };
  const Row rows[] = {
      {"(-0.5, 0) on 100 wide: column 50", -0.5f, 0.0f, 50, 0},
      {"inside", 0.25f, 0.55f, 25, 5},
      {"past 1 wraps", 1.999f, 1.0f, 99, 0},
      {"exactly -16 widths", -16.0f, 0.0f, 0, 0},
      {"below -16 wraps by floor", -16.505f, -20.05f, 49, 9},
      {"far above the int range", 67108864.0f, 0.0f, 0, 0},
      {"non-finite", INFINITY, 0.0f, -1, -1},
      {"NaN", 0.5f, NAN, -1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<unsigned char> px(100 * 10 * 4, 9);
    TexturePixels tex{px.data(), 100, 10};
    CRGBA c;
    c.Init(1.0f, 0.5f, 0.0f, 0.0f);
    CVector2 m;
    m.Init(r.u, r.v);
    SetTex(tex, c, m);
    for (int i = 0; i < 1000; ++i) {
      const bool here = i == r.x + 100 * r.y;
      EXPECT_EQ(px[4 * i], here ? 255 : 9) << i;
      EXPECT_EQ(px[4 * i + 1], here ? 127 : 9) << i;
      EXPECT_EQ(px[4 * i + 2], here ? 0 : 9) << i;
      EXPECT_EQ(px[4 * i + 3], here ? 255 : 9) << i;
    }
  }
  // The record and image forms, the low 8 bits of a channel above 1, and pixel writes.
  std::vector<unsigned char> px(4 * 4 * 4, 0);
  IMAGE_DATAS im{px.data(), 4, 4, 0, 1, 0};
  CRGBA c;
  c.Init(2.0f, -0.5f, 0.25f);
  CVector2 m;
  m.Init(0.5f, 0.25f);
  SetTex(&im, c, m);
  EXPECT_EQ(px[4 * 6], (510 & 0xFF));
  EXPECT_EQ(px[4 * 6 + 1], (-127 & 0xFF));
  EXPECT_EQ(px[4 * 6 + 2], 63);
  TexturePixels tex{px.data(), 4, 4};
  UCVector2 um{0.75f, 0.75f};
  SetTex(tex, c, um);
  EXPECT_EQ(px[4 * 15 + 2], 63);
  SetCol((char*)px.data(), 16, 1, c);
  EXPECT_EQ(px[4 * 1 + 3], 255);
  SetCol((char*)px.data(), 16, 16, c);  // past the end: nothing
  SetCol((char*)px.data(), 16, -1, c);
  TexturePixels none{nullptr, 4, 4};
  SetTex(none, c, m);
}

// Two cubes of twelve faces in one object (faces 0 to 11 and 12 to 23).
void SpTwoCubes(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < 8; ++i) p.push_back({2.0f * (i & 1) + 5.0f * c, 2.0f * (i >> 1 & 1), 2.0f * (i >> 2 & 1)});
    for (const auto& q : quads) {
      t.push_back({8 * c + q[0], 8 * c + q[2], 8 * c + q[1]});
      t.push_back({8 * c + q[0], 8 * c + q[3], 8 * c + q[2]});
    }
  }
  Build(o, p, t);
  o.SetF012();
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0;
}

TEST(NormalFill, AdjacentNormalsDecide) {
  struct Row {
    const char* name;
    float cosLimit;
    int tagged;
  };
  const Row rows[] = {{"cos 2: the seed alone", 2.0f, 1},
                      {"cos 0.5: the seed's square", 0.5f, 2},
                      {"cos -2: the whole cube", -2.0f, 12}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Obj o;
    SpTwoCubes(o);
    TagCloseToCloseFacesN(&o, 0, 5, r.cosLimit);
    int tagged = 0;
    for (int i = 0; i < o.nFaces; ++i) tagged += o.Faces[i].tag == 5;
    EXPECT_EQ(tagged, r.tagged);
    EXPECT_EQ(o.Faces[0].tag, 5);
    EXPECT_EQ(o.Faces[0].Norm.dot(o.Faces[1].Norm) > 0.5f, true);
    for (int i = 12; i < 24; ++i) EXPECT_EQ(o.Faces[i].tag, 0);
  }
  // A tagged face stops the fill; a tagged seed and tag 0 do nothing.
  Obj o;
  SpTwoCubes(o);
  o.Faces[1].tag = 9;
  TagCloseToCloseFacesN(&o, 0, 5, 0.5f);
  EXPECT_EQ(o.Faces[0].tag, 5);
  EXPECT_EQ(o.Faces[1].tag, 9);
  TagCloseToCloseFacesN(&o, 1, 6, -2.0f);
  EXPECT_EQ(o.Faces[2].tag, 0);
  TagCloseToCloseFacesN(&o, 12, 0, -2.0f);
  EXPECT_EQ(o.Faces[13].tag, 0);
  TagCloseToCloseFacesN(&o, 24, 3, -2.0f);
}

TEST(RegionTags, GroupsAndMeanNormal) {
  Obj o;
  SpTwoCubes(o);
  o.Faces[7].tag = 4;  // cleared first
  EXPECT_EQ(TagSelectingFacesCloseNear(&o), 3);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(o.Faces[i].tag, i < 12 ? 1 : 2) << i;
  // Two squares of the first cube with normals n0 and n1: (n0 + n1) / sqrt 2.
  for (int i = 0; i < 24; ++i) o.Faces[i].tag = (i == 0 || i == 1 || i == 4 || i == 5) ? 3 : 0;
  const CVector n0 = o.Faces[0].Norm, n1 = o.Faces[4].Norm;
  ASSERT_NEAR(n0.dot(n1), 0.0f, 1e-6);
  const CVector n = NormalPlane(&o, 3), n2 = NormalPlane2(&o, 3);
  const float k = 1.0f / sqrtf(2.0f);
  EXPECT_NEAR(n.x, (n0.x + n1.x) * k, 1e-6);
  EXPECT_NEAR(n.y, (n0.y + n1.y) * k, 1e-6);
  EXPECT_NEAR(n.z, (n0.z + n1.z) * k, 1e-6);
  EXPECT_EQ(n2.x, n.x);
  const CVector none = NormalPlane(&o, 8);
  EXPECT_EQ(none.Norme2(), 0.0f);
  Obj empty;
  EXPECT_EQ(TagSelectingFacesCloseNear(&empty), 1);
}

TEST(RimList, FinishedFacesAroundTheRegion) {
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(3, p, t);
  Build(o, p, t);
  o.SetF012();
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0, o.Faces[i].tag3 = 0;
  const int done = 7;
  o.Faces[done].tag3 = 1;
  int neighbours = 0;
  for (int n : {o.Faces[done].f01, o.Faces[done].f12, o.Faces[done].f20}) neighbours += n >= 0;
  ASSERT_GE(neighbours, 2);
  nbMapCoordFaces = 0;
  TagCloseFaceMapCoord(&o, 0);
  // The finished face once for every neighbour that reaches it; every other face tagged.
  EXPECT_EQ(nbMapCoordFaces, neighbours);
  for (int i = 0; i < nbMapCoordFaces; ++i) EXPECT_EQ(MapCoordFaces[i], done);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, 1) << i;
  // The side-array form: the seed itself finished is listed alone.
  std::vector<short> remapped(o.nFaces, 0);
  remapped[0] = 1;
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0;
  nbMapCoordFaces = 0;
  TagCloseFaceMapCoord(&o, 0, remapped.data());
  EXPECT_EQ(nbMapCoordFaces, 1);
  EXPECT_EQ(o.Faces[1].tag, 0);
  FreeMapCoordFaces();
}

TEST(RimList, GrowsPastEightThousandOneHundredNinetyTwo) {
  // A chain of n unfinished faces, each with a finished face of its own.
  const int n = 9000;
  Obj o;
  o.Init(3, 2 * n);
  for (int i = 0; i < 2 * n; ++i) {
    CFace& f = o.Faces[i];
    f.Init(0, 1, 2);
    f.tag = 0;
    f.tag3 = i >= n;
    f.f01 = i < n ? i - 1 : -1;
    f.f12 = i < n - 1 ? i + 1 : -1;
    f.f20 = i < n ? n + i : 5 * n;  // out of range on the finished ones: skipped
  }
  nbMapCoordFaces = 0;
  TagCloseFaceMapCoord(&o, 0);
  ASSERT_EQ(nbMapCoordFaces, n);
  std::vector<int> got(MapCoordFaces, MapCoordFaces + n);
  std::sort(got.begin(), got.end());
  for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], n + i);
  FreeMapCoordFaces();
  EXPECT_EQ(MapCoordFaces, nullptr);
}

TEST(BitSet, IndexRulesAndBounds) {
  unsigned char two[1] = {1 << 3};  // n = 2: bit 3 is (1, 1), or (3, 0) in the next row
  EXPECT_EQ(HASHGET(two, 3, 0, 2), 1);
  EXPECT_EQ(HASHGET(two, 1, 1, 2), 1);
  EXPECT_EQ(HASHGET(two, 0, 0, 2), 0);
  EXPECT_EQ(HASHGET(two, -1, 0, 2), 0);
  EXPECT_EQ(HASHGET(two, 0, -1, 2), 0);
  EXPECT_EQ(HASHGET(two, 1, 2, 2), 666);  // i = 5 > 4
  unsigned char three[2] = {0, 0};  // n = 3: n n / 8 + 1 = 2 bytes
  HASHSET(three, 0, 3, 3);          // i = n n = 9: byte 1, bit 1
  EXPECT_EQ(three[1], 2);
  EXPECT_EQ(HASHGET(three, 0, 3, 3), 1);
  HASHSET(three, 1, 3, 3);  // i = 10: nothing
  HASHSET(three, -1, 0, 3);
  HASHSET(three, 0, 0, -3);
  HASHSET(three, 2, 0, 3);
  HASHSET(three, 2, 0, 3);  // a set bit stays set
  EXPECT_EQ(three[0], 4);
  EXPECT_EQ(three[1], 2);
  EXPECT_EQ(HASHGET(three, 2, 0, 3), 1);
  EXPECT_EQ(HASHGET(three, 2, 2, 3), 0);
}

TEST(GrowthPass, FillsNeighboursInPlace) {
  const CVector2 empty = {{-666}, {-666}}, val = {{0.5f}, {0.25f}};
  // 3 x 3, centre filled: the four edge centres, not the corners.
  std::vector<CVector2> g(9, empty);
  g[4] = val;
  Propagation(g.data(), 3, 3);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(g[i].x, (i % 2 == 1 || i == 4) ? 0.5f : -666.0f) << i;
  EXPECT_EQ(g[1].y, 0.25f);
  // 5 x 3, (1, 1) filled: the value travels right along row 1 within the pass.
  std::vector<CVector2> h(15, empty);
  h[5 + 1] = val;
  Propagation(h.data(), 5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool corner = (x == 0 || x == 4) && y != 1;
      EXPECT_EQ(h[y * 5 + x].x, corner ? -666.0f : 0.5f) << x << "," << y;
    }
  // Grids of side 2 or less are not touched.
  std::vector<CVector2> s(6, empty);
  s[0] = val;
  Propagation(s.data(), 2, 3);
  EXPECT_EQ(s[1].x, -666.0f);
}

}  // namespace sampling_test
