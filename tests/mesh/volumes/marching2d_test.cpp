// Bitmap outlines: the cells and crossings of both builders, the height
// profiles, the smoothing filter against numpy, and the unusable inputs.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <thread>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/volumes/marching2d.h"

namespace {

// A w x h bitmap of 4-byte pixels whose first bytes come from fill(x, y).
template <class F>
std::vector<char> OutlineBitmap(int w, int h, F fill) {
  std::vector<char> px(size_t(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[4 * (size_t(x) + size_t(w) * y)] = char(fill(x, y));
  return px;
}

struct OutlinePixel {
  int x, y;
  bool operator==(const OutlinePixel& o) const { return x == o.x && y == o.y; }
};

// Pixel position of a vertex before the final scaling, read back from its
// texture coordinates (which the centring leaves alone).
OutlinePixel OutlinePixelOf(const CObject3D* o, int v, int w, int h, bool centredOnBitmap) {
  const CVector2 m = o->Vertices[v].Map;
  const float x = m.x * float(w) + (centredOnBitmap ? float(w / 2) : 0.0f);
  const float y = m.y * float(h) + (centredOnBitmap ? float(h / 2) : 0.0f);
  return OutlinePixel{int(lroundf(x)), int(lroundf(y))};
}

std::vector<OutlinePixel> OutlineFaceCorners(const CObject3D* o, int f, int w, int h, bool ccc) {
  const CFace& face = o->Faces[f];
  return {OutlinePixelOf(o, face.v0, w, h, ccc), OutlinePixelOf(o, face.v1, w, h, ccc),
          OutlinePixelOf(o, face.v2, w, h, ccc)};
}

void OutlineRelease(CObject3D* o) {
  if (o) DeleteObject(o);
}

struct OutlineCornerCase {
  const char* name;
  int (*fill)(int x, int y);
  OutlinePixel a, b, c;
};

TEST(BitmapOutlines, OneCellCornerPiecesInBothBuilders) {
  const OutlineCornerCase cases[] = {
      {"quarter filled", [](int x, int y) { return x >= 2 && y >= 2 ? 255 : 0; }, {4, 4}, {2, 4}, {4, 2}},
      {"bottom row from 3, right column from 3",
       [](int x, int y) { return (y == 4 && x >= 3) || (x == 4 && y >= 3) ? 255 : 0; }, {4, 4}, {3, 4}, {4, 3}},
      {"boundary on the corner", [](int x, int y) { return x >= 4 && y >= 4 ? 255 : 0; }, {4, 4}, {4, 4}, {4, 4}},
  };
  for (const OutlineCornerCase& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<char> px = OutlineBitmap(9, 9, k.fill);
    CObject3D* flat = Marching2D(px.data(), 9, 9, 4, 7, 0);
    CObject3D* square = Marching2DCCC(px.data(), 9, 9, 4);
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(square, nullptr);
    ASSERT_EQ(flat->nFaces, 1);
    ASSERT_EQ(square->nFaces, 1);
    const std::vector<OutlinePixel> want{k.a, k.b, k.c};
    EXPECT_EQ(OutlineFaceCorners(flat, 0, 9, 9, false), want);
    EXPECT_EQ(OutlineFaceCorners(square, 0, 9, 9, true), want);
    // the four grid points, then the two crossings of the one piece
    EXPECT_EQ(flat->nVertices, 6);
    EXPECT_EQ(square->nVertices, 6);
    EXPECT_EQ(flat->Faces[0].nT, 7);
    EXPECT_EQ(square->Faces[0].nT, 0);
    for (const CObject3D* o : {flat, square}) {
      EXPECT_EQ(o->Status, 2);
      EXPECT_EQ(o->Status2, 2);
      EXPECT_EQ(o->Modified, 1);
      EXPECT_EQ(o->Faces[0].nT2, 0);
      EXPECT_EQ(o->Faces[0].tag, 0);
      EXPECT_EQ(o->Faces[0].tag2, 0);
    }
    EXPECT_EQ(W_MARCHING, 9);
    EXPECT_EQ(H_MARCHING, 9);
    OutlineRelease(flat);
    OutlineRelease(square);
  }
}

TEST(BitmapOutlines, PlacesTheMeshOnEightUnits) {
  // A full 13 x 13 bitmap, d = 4: a 3 x 3 grid spanning pixels 0 .. 8.
  std::vector<char> px = OutlineBitmap(13, 13, [](int, int) { return 255; });
  CObject3D* flat = Marching2D(px.data(), 13, 13, 4, 0, 0);
  CObject3D* square = Marching2DCCC(px.data(), 13, 13, 4);
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(flat->nFaces, 8);
  EXPECT_EQ(square->nFaces, 8);
  EXPECT_EQ(flat->nVertices, 9);
  // Grid point (c, r) is vertex c + 3 r. The relief builder centres its mesh
  // on the vertex mean, pixel 4: x = 8 (px - 4) / 13.
  for (int v = 0; v < 9; ++v) {
    const int gx = 4 * (v % 3), gz = 4 * (v / 3);
    EXPECT_FLOAT_EQ(flat->Vertices[v].Stok.x, 8.0f * gx / 13.0f - 8.0f * 4 / 13.0f) << v;
    EXPECT_FLOAT_EQ(flat->Vertices[v].Stok.z, 8.0f * gz / 13.0f - 8.0f * 4 / 13.0f) << v;
    EXPECT_EQ(flat->Vertices[v].Stok.y, 0.0f);
    EXPECT_FLOAT_EQ(square->Vertices[v].Stok.x, 8.0f * (gx - 6) / 13.0f) << v;
    EXPECT_FLOAT_EQ(square->Vertices[v].Stok.z, 8.0f * (gz - 6) / 13.0f) << v;
  }
  // Full cells are (TL, TR, BL), (TR, BR, BL).
  EXPECT_EQ(square->Faces[0].v0, 0);
  EXPECT_EQ(square->Faces[0].v1, 1);
  EXPECT_EQ(square->Faces[0].v2, 3);
  EXPECT_EQ(square->Faces[1].v0, 1);
  EXPECT_EQ(square->Faces[1].v1, 4);
  EXPECT_EQ(square->Faces[1].v2, 3);
  OutlineRelease(flat);
  OutlineRelease(square);
}

TEST(BitmapOutlines, HeightProfiles) {
  std::vector<char> px = OutlineBitmap(13, 13, [](int, int) { return 255; });
  struct ProfileCase {
    int profile;
    float centre, corner, topMiddle, leftMiddle;  // heights before centring on the mean
  } cases[] = {
      {0, 0, 0, 0, 0},
      {1, 0.75f, -0.75f, -0.75f, -0.75f},
      {2, 0.75f, -0.75f, 0.75f, -0.75f},
      {3, 0.75f, -0.75f, -0.75f, 0.75f},
      {4, 0.75f, -0.75f, -0.75f, -0.75f},
      {5, 0.75f, -0.75f, 0.75f, -0.75f},
      {6, 0.75f, -0.75f, -0.75f, 0.75f},
      {9, 0, 0, 0, 0},
  };
  for (const ProfileCase& k : cases) {
    SCOPED_TRACE(k.profile);
    CObject3D* o = Marching2D(px.data(), 13, 13, 4, 0, k.profile);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nVertices, 9);
    // vertex 4 is the centre, 0 a corner, 1 the top middle, 3 the left middle
    const float y0 = o->Vertices[0].Stok.y;
    EXPECT_NEAR(o->Vertices[4].Stok.y - y0, k.centre - k.corner, 1e-5f);
    EXPECT_NEAR(o->Vertices[1].Stok.y - y0, k.topMiddle - k.corner, 1e-5f);
    EXPECT_NEAR(o->Vertices[3].Stok.y - y0, k.leftMiddle - k.corner, 1e-5f);
    for (int v : {2, 6, 8}) EXPECT_NEAR(o->Vertices[v].Stok.y, y0, 1e-5f);
    if (k.profile == 0) {
      EXPECT_EQ(o->Vertices[4].Stok.y, 0.0f);
    }
    OutlineRelease(o);
  }
}

TEST(BitmapOutlines, EmptyReliefReadsZero) {
  // Narrower than 16 pixels with no bright pixel: the relief image is empty,
  // every height is -0.75 and the centring brings them all to 0.
  std::vector<char> px = OutlineBitmap(9, 9, [](int x, int y) { return x + y < 9 ? 1 : 0; });
  CObject3D* o = Marching2D(px.data(), 9, 9, 4, 0, 7);
  ASSERT_NE(o, nullptr);
  for (int v = 0; v < o->nVertices; ++v) EXPECT_EQ(o->Vertices[v].Stok.y, 0.0f) << v;
  OutlineRelease(o);

  // A 32 x 32 bitmap, bright on its right half: the relief rises to the right.
  std::vector<char> wide = OutlineBitmap(32, 32, [](int x, int) { return x >= 16 ? 255 : 0; });
  CObject3D* r = Marching2D(wide.data(), 32, 32, 4, 0, 7);
  ASSERT_NE(r, nullptr);
  double left = 0, right = 0;
  int nLeft = 0, nRight = 0;
  for (int v = 0; v < r->nVertices; ++v) {
    const float u = r->Vertices[v].Map.x;
    if (u < 0.3f) left += r->Vertices[v].Stok.y, ++nLeft;
    if (u > 0.7f) right += r->Vertices[v].Stok.y, ++nRight;
  }
  ASSERT_GT(nLeft, 0);
  ASSERT_GT(nRight, 0);
  EXPECT_GT(right / nRight, left / nLeft + 0.1);
  OutlineRelease(r);
}

TEST(BitmapOutlines, UnusableInputsGiveNull) {
  std::vector<char> px = OutlineBitmap(9, 9, [](int, int) { return 255; });
  struct NullCase {
    const char* name;
    int w, h, d;
  } cases[] = {
      {"cell size 0", 9, 9, 0},       {"negative cell size", 9, 9, -4}, {"width 0", 0, 9, 4},
      {"negative width", -9, 9, 4},   {"height 0", 9, 0, 4},            {"negative height", 9, -9, 4},
      {"no cell across", 7, 9, 4},    {"no cell down", 9, 7, 4},        {"past 256 MiB", 8193, 8192, 4},
      {"product overflows", 65536, 65536, 4},
  };
  for (const NullCase& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Marching2D(px.data(), k.w, k.h, k.d, 0, 1), nullptr);
    EXPECT_EQ(Marching2DCCC(px.data(), k.w, k.h, k.d), nullptr);
  }
  EXPECT_EQ(Marching2D(nullptr, 9, 9, 4, 0, 0), nullptr);
  EXPECT_EQ(Marching2DCCC(nullptr, 9, 9, 4), nullptr);
  std::vector<char> empty = OutlineBitmap(9, 9, [](int, int) { return 0; });
  EXPECT_EQ(Marching2D(empty.data(), 9, 9, 4, 0, 0), nullptr);
  EXPECT_EQ(Marching2DCCC(empty.data(), 9, 9, 4), nullptr);
  // values other than 255 are not filled for the square builder
  std::vector<char> grey = OutlineBitmap(9, 9, [](int, int) { return 200; });
  EXPECT_EQ(Marching2DCCC(grey.data(), 9, 9, 4), nullptr);
}

TEST(BitmapOutlines, GrowsPastTheReservedVertices) {
  // Grid points filled on alternate diagonals, every other pixel empty: each of
  // the 9 x 9 cells makes four crossings, 81 x 4 + 100 > 100 x 4.
  std::vector<char> px = OutlineBitmap(41, 41, [](int x, int y) {
    return x % 4 == 0 && y % 4 == 0 && (x / 4 + y / 4) % 2 == 0 ? 255 : 0;
  });
  CObject3D* o = Marching2D(px.data(), 41, 41, 4, 0, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->nVertices, 100 + 81 * 4);
  // one face per one-corner triangle; two per two-corner triangle
  EXPECT_EQ(o->nFaces, 41 * 2 + 40 * 4);
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    for (int v : {face.v0, face.v1, face.v2}) {
      ASSERT_GE(v, 0);
      ASSERT_LT(v, o->nVertices);
    }
  }
  OutlineRelease(o);
}

TEST(BitmapOutlines, SaddleCellsGiveTwoSeparateCornerPieces) {
  struct SaddleCase {
    const char* name;
    int (*fill)(int x, int y);
    std::vector<OutlinePixel> first, second;
  } cases[] = {
      {"TL and BR", [](int x, int y) { return (x <= 1 && y <= 1) || (x >= 3 && y >= 3) ? 255 : 0; },
       {{0, 0}, {2, 0}, {0, 2}}, {{4, 4}, {3, 4}, {4, 3}}},
      {"TR and BL", [](int x, int y) { return (x >= 3 && y <= 1) || (x <= 1 && y >= 3) ? 255 : 0; },
       {{4, 0}, {4, 2}, {3, 0}}, {{0, 4}, {0, 3}, {2, 4}}},
  };
  for (const SaddleCase& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<char> px = OutlineBitmap(9, 9, k.fill);
    CObject3D* o = Marching2DCCC(px.data(), 9, 9, 4);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nFaces, 2);
    EXPECT_EQ(OutlineFaceCorners(o, 0, 9, 9, true), k.first);
    EXPECT_EQ(OutlineFaceCorners(o, 1, 9, 9, true), k.second);
    const CFace& a = o->Faces[0];
    const CFace& b = o->Faces[1];
    for (int va : {a.v0, a.v1, a.v2})
      for (int vb : {b.v0, b.v1, b.v2}) {
        EXPECT_NE(va, vb);
        EXPECT_FALSE(o->Vertices[va].Stok.x == o->Vertices[vb].Stok.x &&
                     o->Vertices[va].Stok.z == o->Vertices[vb].Stok.z);
      }
    OutlineRelease(o);
  }
}

TEST(BitmapOutlines, DiskMaskCoversTheDiskArea) {
  std::vector<char> px =
      OutlineBitmap(128, 128, [](int x, int y) { return (x - 64) * (x - 64) + (y - 64) * (y - 64) <= 1600 ? 255 : 0; });
  CObject3D* o = Marching2DCCC(px.data(), 128, 128, 4);
  ASSERT_NE(o, nullptr);
  double area = 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const CVector& p0 = o->Vertices[o->Faces[f].v0].Stok;
    const CVector& p1 = o->Vertices[o->Faces[f].v1].Stok;
    const CVector& p2 = o->Vertices[o->Faces[f].v2].Stok;
    area += 0.5 * fabs(double(p1.x - p0.x) * (p2.z - p0.z) - double(p1.z - p0.z) * (p2.x - p0.x));
  }
  const double disk = M_PI * 40.0 * 40.0 * (8.0 / 128.0) * (8.0 / 128.0);
  EXPECT_NEAR(area, disk, 0.03 * disk);
  OutlineRelease(o);
}

TEST(BitmapOutlines, SmoothingKnownAnswers) {
  // A single 83 spreads the weights, mirrored.
  static const int kWeights[6][6] = {
      {0, 1, 1, 2, 1, 1}, {2, 1, 1, 0, 1, 2}, {0, 1, 2, 3, 5, 3},
      {3, 5, 3, 2, 1, 1}, {2, 1, 1, 3, 5, 6}, {3, 5, 6, 5, 3, 1},
  };
  std::vector<char> src(144, 0), dst(144, 9);
  src[5 + 12 * 5] = 83;
  tex_smooth(src.data(), dst.data(), 12, 12);
  std::vector<int> want(144, 0);
  for (int dy = -3; dy <= 2; ++dy)
    for (int dx = -3; dx <= 2; ++dx) want[(5 - dx) + 12 * (5 - dy)] = kWeights[dy + 3][dx + 3];
  for (int i = 0; i < 144; ++i) EXPECT_EQ(int(static_cast<unsigned char>(dst[i])), want[i]) << i;

  // The corner keeps only the taps inside: 255 x 2 / 27.
  std::vector<char> corner(144, 0), out(144, 0);
  corner[0] = char(255);
  tex_smooth(corner.data(), out.data(), 12, 12);
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 18);

  // A uniform image maps to itself; an empty size writes nothing.
  std::vector<char> flat(35, char(201)), same(35, 0);
  tex_smooth(flat.data(), same.data(), 7, 5);
  EXPECT_EQ(same, flat);
  std::vector<char> untouched(4, 3);
  tex_smooth(flat.data(), untouched.data(), 0, 5);
  tex_smooth(flat.data(), untouched.data(), 2, -1);
  EXPECT_EQ(untouched, std::vector<char>(4, 3));
}

std::vector<char> OutlineHex(const std::string& s) {
  std::vector<char> out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(char(std::stoi(s.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(BitmapOutlines, SmoothingMatchesNumpy) {
  // tests/fixtures/outlines/make_outlines.py
  FILE* f = fopen(VELMORA_FIXTURES "/outlines/smooth.txt", "r");
  ASSERT_NE(f, nullptr);
  char head[64];
  static char line[2][4096];
  int cases = 0;
  while (fgets(head, sizeof head, f)) {
    int w = 0, h = 0;
    ASSERT_EQ(sscanf(head, "case %d %d", &w, &h), 2);
    ASSERT_NE(fgets(line[0], sizeof line[0], f), nullptr);
    ASSERT_NE(fgets(line[1], sizeof line[1], f), nullptr);
    std::vector<char> src = OutlineHex(line[0]), want = OutlineHex(line[1]);
    ASSERT_EQ(src.size(), size_t(w) * h);
    std::vector<char> dst(src.size(), 0);
    tex_smooth(src.data(), dst.data(), w, h);
    EXPECT_EQ(dst, want) << w << " x " << h;
    ++cases;
  }
  fclose(f);
  EXPECT_EQ(cases, 4);
}

std::vector<float> OutlineDump(CObject3D* o) {
  std::vector<float> out;
  if (!o) return out;
  for (int v = 0; v < o->nVertices; ++v) {
    const CVertex& p = o->Vertices[v];
    out.insert(out.end(), {p.Stok.x, p.Stok.y, p.Stok.z, p.Map.x, p.Map.y});
  }
  for (int f = 0; f < o->nFaces; ++f)
    out.insert(out.end(), {float(o->Faces[f].v0), float(o->Faces[f].v1), float(o->Faces[f].v2)});
  OutlineRelease(o);
  return out;
}

TEST(BitmapOutlines, ThreadsTwoOutlinesAtOnceGiveTheirOwnResults) {
  std::vector<char> a = OutlineBitmap(96, 64, [](int x, int y) { return (x * 7 + y * 3) % 11 < 6 ? 255 : 0; });
  std::vector<char> b = OutlineBitmap(50, 90, [](int x, int y) { return (x - 25) * (x - 25) + (y - 40) * (y - 40) < 400 ? 255 : 0; });
  const std::vector<float> aloneA = OutlineDump(Marching2D(a.data(), 96, 64, 3, 0, 7));
  const std::vector<float> aloneB = OutlineDump(Marching2DCCC(b.data(), 50, 90, 2));
  ASSERT_FALSE(aloneA.empty());
  ASSERT_FALSE(aloneB.empty());
  for (int round = 0; round < 10; ++round) {
    std::vector<float> gotA, gotB;
    std::thread ta([&] { gotA = OutlineDump(Marching2D(a.data(), 96, 64, 3, 0, 7)); });
    std::thread tb([&] { gotB = OutlineDump(Marching2DCCC(b.data(), 50, 90, 2)); });
    ta.join();
    tb.join();
    EXPECT_EQ(gotA, aloneA);
    EXPECT_EQ(gotB, aloneB);
  }
}

TEST(BitmapOutlines, PointWalksOnTheLastBitmapSize) {
  std::vector<char> px = OutlineBitmap(9, 9, [](int x, int y) { return x >= 5 && y >= 3 ? 255 : 0; });
  CObject3D* o = Marching2DCCC(px.data(), 9, 9, 4);  // sets the size the walks use
  OutlineRelease(o);
  EXPECT_EQ(Point(px.data(), 0, 4, 1, 0), 5.0f);
  EXPECT_EQ(Point(px.data(), 6, 0, 0, 0), 3.0f);
  EXPECT_EQ(Point(px.data(), 0, 0, 1, 0), 9.0f);  // an empty row
  EXPECT_EQ(Point(px.data(), 6, 4, 1, 0), 9.0f);  // none differs: the width
  EXPECT_EQ(Point(px.data(), 20, 4, 1, 0), 20.0f);
  float ox = -1, oy = -1;
  PointD(px.data(), 0, 0, 1, 1, &ox, &oy);
  EXPECT_EQ(ox, 5.0f);
  EXPECT_EQ(oy, 5.0f);
  PointD(px.data(), 0, 4, 2, 0, &ox, &oy);
  EXPECT_EQ(ox, 5.0f);  // pixel 6, less one half step
  EXPECT_EQ(oy, 4.0f);
  ox = oy = -1;
  PointD(px.data(), 0, 0, 0, 0, &ox, &oy);
  PointD(px.data(), 0, 0, -1, 0, &ox, &oy);
  EXPECT_EQ(ox, -1.0f);
  EXPECT_EQ(oy, -1.0f);
}

}  // namespace
