// The landscape generator: the transcription's meshes and colour map for a
// fixed draw sequence, the quadtree's flat and small maps, the stitched sides,
// the winding rule, the brushes' choice and character, the height bands, the
// mapping, the colour map's size and doublecheese.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "sha256.h"
#include "world/scene/landscape.h"

namespace {

// The transcription's sequence: state x 1103515245 + 12345 from 46.
unsigned sequenceState = 46;
int Sequence() {
  sequenceState = sequenceState * 1103515245u + 12345u;
  return (int)((sequenceState >> 16) & 0x7fff);
}
// A queue of draws, then the sequence.
std::vector<int> queued;
size_t queuedAt = 0;
int Queued() { return queuedAt < queued.size() ? queued[queuedAt++] : Sequence(); }

class LandscapeTest : public ::testing::Test {
 protected:
  std::vector<unsigned char> pixels;
  landscape_generator g;
  void SetUp() override {
    sequenceState = 46;
    LandscapeRandom = Sequence;
  }
  void TearDown() override {
    LandscapeRandom = rand;
    ImageFree(&g.colourmap);
  }
  // A W x H map of grey values h(x, y) in the generator's working image.
  template <class F>
  void Map(int w, int h, F height) {
    pixels.assign((size_t)w * h * 4, 255);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned char* p = &pixels[4 * ((size_t)y * w + x)];
        p[0] = p[1] = p[2] = (unsigned char)height(x, y);
      }
    g = landscape_generator{};
    g.image.data = pixels.data();
    g.image.width = w;
    g.image.height = h;
  }
  static int Cone(int n, int x, int y) {
    const double r = hypot((double)(x - n / 2), (double)(y - n / 2));
    const double c = 105.0 * (1.0 - r / (5.0 * n / 16.0));
    return 150 + (int)(c > 0 ? c : 0);
  }
};

// Every face (M, p, q) turns clockwise in grid x, z.
void ExpectWinding(const CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    ASSERT_TRUE(face.v0 >= 0 && face.v0 < o->nVertices && face.v1 >= 0 && face.v1 < o->nVertices &&
                face.v2 >= 0 && face.v2 < o->nVertices);
    const CVector M = o->Vertices[face.v0].Stok, p = o->Vertices[face.v1].Stok, q = o->Vertices[face.v2].Stok;
    EXPECT_LE((p.x - M.x) * (q.z - M.z) - (p.z - M.z) * (q.x - M.x), 0.0f) << "face " << f;
  }
}

std::vector<std::string> MeshLines(const CObject3D* o) {
  std::vector<std::string> out;
  char line[200];
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    snprintf(line, sizeof line, "v %.9g %.9g %.9g %.9g %.9g", v.Stok.x, v.Stok.y, v.Stok.z, v.Map.x, v.Map.y);
    out.push_back(line);
  }
  for (int j = 0; j < o->nFaces; ++j) {
    const CFace& f = o->Faces[j];
    snprintf(line, sizeof line, "f %d %d %d %d", f.v0, f.v1, f.v2, f.nT);
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> FixtureLines(const char* name) {
  const std::vector<unsigned char> bytes = ReadFixture(name);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

TEST_F(LandscapeTest, ConeOnAPlateauGivesTheTranscriptionsMeshesAndColourMap) {
  Map(64, 64, [](int x, int y) { return Cone(64, x, y); });
  CObject3D* plain = g.generate(1, 2, 3, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(MeshLines(plain), FixtureLines("world/landscape64_plain.txt"));
  ExpectWinding(plain);
  DeleteObject(plain);

  Map(64, 64, [](int x, int y) { return Cone(64, x, y); });  // the draws go on
  CObject3D* coloured = g.generate(1, 2, 3, 1);
  ASSERT_NE(coloured, nullptr);
  EXPECT_EQ(MeshLines(coloured), FixtureLines("world/landscape64_colour.txt"));
  ASSERT_EQ(g.colourmap.width, 512);
  ASSERT_EQ(g.colourmap.height, 512);
  EXPECT_EQ(g.colourmap.alpha, 0);
  const std::vector<std::string> digest = FixtureLines("world/landscape64_colour.sha256");
  ASSERT_EQ(digest.size(), 1u);
  EXPECT_EQ(Sha256Hex(g.colourmap.data, 512 * 512 * 4), digest[0]);
  DeleteObject(coloured);
}

TEST_F(LandscapeTest, LargeConeGivesTheTranscriptionsMesh) {
  Map(256, 256, [](int x, int y) { return Cone(256, x, y); });
  CObject3D* o = g.generate(1, 2, 3, 0);
  ASSERT_NE(o, nullptr);
  std::vector<unsigned char> blob;
  auto put = [&blob](const void* p, size_t n) { blob.insert(blob.end(), (const char*)p, (const char*)p + n); };
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    const float f[5] = {v.Stok.x, v.Stok.y, v.Stok.z, v.Map.x, v.Map.y};
    put(f, sizeof f);
  }
  for (int j = 0; j < o->nFaces; ++j) {
    const int f[4] = {o->Faces[j].v0, o->Faces[j].v1, o->Faces[j].v2, o->Faces[j].nT};
    put(f, sizeof f);
  }
  const std::vector<std::string> want = FixtureLines("world/landscape256_plain.txt");
  ASSERT_EQ(want.size(), 1u);
  std::istringstream w(want[0]);
  int nv = 0, nf = 0;
  std::string digest;
  w >> nv >> nf >> digest;
  EXPECT_EQ(o->nVertices, nv);
  EXPECT_EQ(o->nFaces, nf);
  EXPECT_EQ(Sha256Hex(blob.data(), blob.size()), digest);
  ExpectWinding(o);
  EXPECT_EQ(o->Status, 2);
  DeleteObject(o);
}

// A flat map is one cell of four triangles round its centre, however wide
// (passes up to the widest cell: 128 and more wide gave no face).
TEST_F(LandscapeTest, FlatMapsAreOneCellOfFourTriangles) {
  for (int n : {8, 64, 128, 256}) {
    Map(n, n, [](int, int) { return 0; });
    CObject3D* o = g.generate(0, 0, 0, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nVertices, 5) << n;
    ASSERT_EQ(o->nFaces, 4) << n;
    for (int f = 0; f < 4; ++f) EXPECT_EQ(o->Faces[f].v0, 4) << n;  // the centre, made last
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 5; ++i) lo = std::min(lo, o->Vertices[i].Stok.x), hi = std::max(hi, o->Vertices[i].Stok.x);
    EXPECT_EQ(lo, -n / 4.0f);
    EXPECT_EQ(hi, n / 4.0f);
    ExpectWinding(o);
    DeleteObject(o);
  }
}

TEST_F(LandscapeTest, SmallMapsAreNeverSplit) {
  Map(3, 3, [](int x, int y) { return (x + y) % 2 ? 255 : 0; });
  EXPECT_EQ(g.evalue(0, 0, 3, 3), 0.0f);
  CObject3D* o = g.generate(0, 0, 0, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->nFaces, 4);
  DeleteObject(o);
  Map(4, 4, [](int x, int y) { return (x + y) % 2 ? 255 : 0; });
  EXPECT_EQ(g.evalue(0, 0, 4, 4), 666.0f);
  EXPECT_EQ(g.evalue(0, 0, 0, 4), 0.0f);
}

// A side along two neighbours of half the cell's size gets two triangles that
// meet at the neighbours' shared corner; a side on the border one.
TEST_F(LandscapeTest, StitchedSidesCloseTheJunctions) {
  Map(8, 8, [](int, int) { return 0; });
  // The left half one cell, the right half four cells of 4 x 4 minus the
  // upper one, cut in four of 2 x 2.
  const LandscapeCell cells[] = {
      {0, 0, 4, 4, 4, 4, 0}, {0, 4, 4, 8, 4, 4, 0}, {4, 4, 8, 8, 4, 4, 0}, {4, 0, 6, 2, 2, 2, 0},
      {4, 2, 6, 4, 2, 2, 0}, {6, 0, 8, 2, 2, 2, 0}, {6, 2, 8, 4, 2, 2, 0},
  };
  g.cellmap.assign(64, -1);
  for (const LandscapeCell& c : cells) {
    for (int y = c.y0; y < c.y1; ++y)
      for (int x = c.x0; x < c.x1; ++x) g.cellmap[y * 8 + x] = g.cellcount;
    g.cells.push_back(c);
    ++g.cellcount;
  }
  g.createvertexindices();
  g.linkwithadjacents(0, 0, 4);
  ASSERT_EQ(g.facecount, 5);  // right side 2, left, top and bottom 1
  const int m = g.vertexgrid[2 * 9 + 2], middle = g.vertexgrid[2 * 9 + 4];
  int touching = 0;
  for (int f = 0; f < g.facecount; ++f) {
    EXPECT_EQ(g.faces[3 * f], m);
    if (g.faces[3 * f + 1] == middle || g.faces[3 * f + 2] == middle) ++touching;
  }
  EXPECT_EQ(touching, 2);
  EXPECT_EQ(g.cells[0].visited, 1);
  g.linkwithadjacents(1, 1, 4);  // visited already
  EXPECT_EQ(g.facecount, 5);
  g.linkwithadjacents(4, 0, 4);  // a cell of width 2 waits for pass 2
  EXPECT_EQ(g.facecount, 5);
  g.linkwithadjacents(4, 0, 2);
  EXPECT_EQ(g.facecount, 5 + 4);  // its left side meets the larger cell once
}

// A side's walk stops at the side's end: a taller neighbour that starts
// above the cell gave a triangle past the cell, here past the map's last
// row of vertices.
TEST_F(LandscapeTest, SideWalksEndAtTheSidesEnd) {
  Map(3, 3, [](int, int) { return 0; });
  const LandscapeCell cells[] = {{0, 0, 2, 1, 2, 1, 0}, {0, 1, 2, 3, 2, 2, 0}, {2, 0, 3, 3, 1, 3, 0}};
  g.cellmap.assign(9, -1);
  for (const LandscapeCell& c : cells) {
    for (int y = c.y0; y < c.y1; ++y)
      for (int x = c.x0; x < c.x1; ++x) g.cellmap[y * 3 + x] = g.cellcount;
    g.cells.push_back(c);
    ++g.cellcount;
  }
  g.createvertexindices();
  g.linkwithadjacents(0, 1, 2);
  ASSERT_EQ(g.facecount, 4);
  // The right side runs from (2, 1) to (2, 3), no further.
  const int from = g.vertexgrid[1 * 4 + 2], to = g.vertexgrid[3 * 4 + 2];
  int right = 0;
  for (int f = 0; f < g.facecount; ++f) {
    const int k = g.faces[3 * f + 1], l = g.faces[3 * f + 2];
    if ((k == from && l == to) || (k == to && l == from)) ++right;
    for (int c = 0; c < 3; ++c) {
      const CVector& p = g.vertices[g.faces[3 * f + c]];
      EXPECT_TRUE(p.x >= 0 && p.x <= 2 && p.z >= 1 && p.z <= 3) << f << " " << c;
    }
  }
  EXPECT_EQ(right, 1);
}

// The stamp point's value picks the brush: 99 and below the second (a byte /
// 40), above the first (a byte x 19 / 200); the other stamps stay far away.
TEST_F(LandscapeTest, StampPointOf99TakesTheSecondBrushAnd100TheFirst) {
  IMAGE_DATAS b1{}, b2{};
  READ_PNG_FROM_MEM((const char*)DATA_ERODE1_PNG, SIZE_ERODE1_PNG, &b1, 0);
  READ_PNG_FROM_MEM((const char*)DATA_ERODE2_PNG, SIZE_ERODE2_PNG, &b2, 0);
  ASSERT_TRUE(b1.data && b2.data);
  const int core1 = b1.data[128 * 256 + 128], core2 = b2.data[128 * 256 + 128];
  ImageFree(&b1);
  ImageFree(&b2);
  for (int start : {99, 100}) {
    Map(300, 300, [start](int x, int y) { return x == 0 && y == 0 ? start : 0; });
    queued.assign({0, 0});
    for (int k = 1; k < 150; ++k) queued.push_back(299), queued.push_back(299);
    queuedAt = 0;
    LandscapeRandom = Queued;
    CObject3D* o = g.generate(0, 0, 0, 0);
    ASSERT_NE(o, nullptr);
    const int want = start == 99 ? 99 - core2 / 40 : 100 - core1 * 19 / 200;
    bool seen = false;
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].Stok.x == -75.0f && o->Vertices[i].Stok.z == -75.0f) {
        EXPECT_EQ(o->Vertices[i].coef, (float)want) << start;
        EXPECT_EQ(o->Vertices[i].Stok.y, want * -0.25f) << start;
        seen = true;
      }
    EXPECT_TRUE(seen);
    DeleteObject(o);
  }
}

TEST_F(LandscapeTest, HeightsOf30And80OpenTheirBands) {
  // Flat bands of 29, 30, 79 and 80, then 0 where the stamps fall.
  const int bands[4] = {29, 30, 79, 80};
  Map(600, 64, [&bands](int x, int) { return x < 400 ? bands[x / 100] : 0; });
  queued.clear();
  for (int k = 0; k < 150; ++k) queued.push_back(599), queued.push_back(63);
  queuedAt = 0;
  LandscapeRandom = Queued;
  CObject3D* o = g.generate(7, 8, 9, 0);
  ASSERT_NE(o, nullptr);
  const int slots[4] = {7, 8, 8, 9};
  bool found[4] = {};
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const float a = o->Vertices[face.v0].coef, b = o->Vertices[face.v1].coef, c = o->Vertices[face.v2].coef;
    for (int k = 0; k < 4; ++k)
      if (a == bands[k] && b == bands[k] && c == bands[k]) {
        EXPECT_EQ(face.nT, slots[k]) << bands[k];
        found[k] = true;
      }
  }
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(found[k]) << bands[k];
  DeleteObject(o);
}

TEST_F(LandscapeTest, MappingRunsTo12WithoutTheColourMapAndTo1WithIt) {
  for (int colour : {0, 1}) {
    Map(32, 32, [](int, int) { return 0; });
    CObject3D* o = g.generate(0, 0, 0, colour);
    ASSERT_NE(o, nullptr);
    float hi = 0, lo = 99;
    for (int i = 0; i < o->nVertices; ++i)
      hi = std::max(hi, o->Vertices[i].Map.x), lo = std::min(lo, o->Vertices[i].Map.y);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, colour ? 1.0f : 12.0f);
    DeleteObject(o);
    ImageFree(&g.colourmap);
  }
  Map(256, 256, [](int, int) { return 0; });
  CObject3D* o = g.generate(0, 0, 0, 1);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(g.colourmap.width, 2048);
  EXPECT_EQ(g.colourmap.height, 2048);
  ASSERT_NE(g.colourmap.data, nullptr);
  EXPECT_EQ(g.colourmap.data[4 * (2048 * 2048 - 1) + 3], 255);
  DeleteObject(o);
}

TEST_F(LandscapeTest, DoublecheeseAveragesTowardTheNeighbours) {
  const unsigned char src[4 * 4] = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0};
  unsigned char* d = doublecheese(src, 2, 2);
  ASSERT_NE(d, nullptr);
  const int want[4][4] = {{10, 15, 20, 20}, {20, 25, 30, 20}, {30, 35, 40, 40}, {30, 30, 40, 40}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(d[4 * (y * 4 + x)], want[y][x]) << x << " " << y;
      EXPECT_EQ(d[4 * (y * 4 + x) + 1], 0);
    }
  free(d);
  EXPECT_EQ(doublecheese(nullptr, 2, 2), nullptr);
  EXPECT_EQ(doublecheese(src, 0, 2), nullptr);
}

// Long thin maps make cells of one pixel, whose fans need more vertices and
// faces than the map has pixels: the arrays grow.
TEST_F(LandscapeTest, ThinMapsOutgrowThePixelCount) {
  bool outgrown = false;
  for (int w : {1, 2, 3}) {
    Map(w, 512, [](int x, int y) { return (y * 37 + x * 91) % 7 * 40; });
    CObject3D* o = g.generate(0, 0, 0, 0);
    ASSERT_NE(o, nullptr);
    ExpectWinding(o);
    if (o->nVertices > w * 512 || o->nFaces > w * 512) outgrown = true;
    DeleteObject(o);
  }
  EXPECT_TRUE(outgrown);
}

TEST(LandscapeBrushesTest, TheirCharacter) {
  const struct {
    const unsigned char* png;
    int size;
    int peak;
    double mean, lit;
  } brushes[] = {{DATA_ERODE1_PNG, SIZE_ERODE1_PNG, 255, 11, 0.22}, {DATA_ERODE2_PNG, SIZE_ERODE2_PNG, 162, 18, 0.5}};
  for (const auto& b : brushes) {
    IMAGE_DATAS im{};
    READ_PNG_FROM_MEM((const char*)b.png, b.size, &im, 0);
    ASSERT_EQ(im.width, 256);
    ASSERT_EQ(im.height, 256);
    ASSERT_EQ(im.grayscale, 1);
    long sum = 0;
    int lit = 0, peak = 0, border = 0, centre = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const int v = im.data[y * 256 + x];
        sum += v;
        lit += v > 0;
        peak = std::max(peak, v);
        if (x == 0 || x == 255) border = std::max(border, v);
        if (abs(x - 128) < 8 && abs(y - 128) < 8) centre = std::max(centre, v);
      }
    EXPECT_EQ(peak, b.peak);
    EXPECT_NEAR(sum / 65536.0, b.mean, 0.5);
    EXPECT_NEAR(lit / 65536.0, b.lit, 0.01);
    EXPECT_EQ(border, 0);
    EXPECT_GT(centre, b.peak / 2);
    ImageFree(&im);
  }
}

}  // namespace
