// Marching mesh post-processing: the box mean, the relief read through the
// mapping, piece numbering with coincident vertices, the random turns and the
// iterative piece flood.
#include "modelling/generate/marching.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace marching_cases {

// w x h pixels of four bytes whose first byte is grey[i].
std::vector<char> Pixels(const std::vector<int>& grey) {
  std::vector<char> px(grey.size() * 4, 0);
  for (size_t i = 0; i < grey.size(); ++i) px[i * 4] = (char)(unsigned char)grey[i];
  return px;
}

// Two triangles meeting along an edge through coincident, separate vertices
// (one piece), a triangle far away and one touching it at a single point.
void Pieces(CObject3D& o) {
  Build(o,
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
         {10, 0, 0}, {11, 0, 0}, {10, 1, 0}, {11, 0, 0}, {12, 0, 0}, {12, 1, 0}},
        {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}});
}

TEST(MarchingSmooth, BoxMeanOverTheWindowInsideTheImage) {
  struct Case {
    const char* name;
    int x, y, value;
  };
  // 20 x 20, one white pixel at (0, 0).
  std::vector<int> grey(400, 0);
  grey[0] = 255;
  std::vector<char> img(grey.begin(), grey.end());
  DiscreteSmooth(img.data(), 20, 20);
  const Case cases[] = {
      {"corner: 6 x 6 pixels", 0, 0, 255 / 36},
      {"edge: 11 x 6 pixels", 5, 0, 255 / 66},
      {"inside: 11 x 11 pixels", 5, 5, 255 / 121},
      {"out of reach", 6, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ((unsigned char)img[(size_t)c.y * 20 + c.x], c.value) << c.name;

  std::vector<char> flat(13 * 7, (char)200);
  DiscreteSmooth(flat.data(), 13, 7);
  for (char g : flat) ASSERT_EQ((unsigned char)g, 200) << "a flat image stays";
  char one = (char)77;
  DiscreteSmooth(&one, 1, 1);
  EXPECT_EQ((unsigned char)one, 77);
}

TEST(MarchingRelief, RaisesByTheSmoothedGreyUnderTheMapping) {
  struct Case {
    const char* name;
    int w;
    std::vector<int> grey;  // one row
    float u;
    int g;  // grey value read
  };
  std::vector<int> row13(13, 0), row12(12, 0);
  row13[0] = row12[0] = 255;
  const Case cases[] = {
      {"1 x 1: no pass, pixel 0", 1, {200}, 0.7f, 200},
      {"u below 0 clamps to column 0", 2, {0, 255}, -3.0f, 0},
      {"u past 1 clamps to the last column", 2, {0, 255}, 5.0f, 255},
      {"u truncates", 2, {0, 255}, 0.6f, 0},
      {"12 wide: no pass", 12, row12, 0.0f, 255},
      {"13 wide: one pass of six pixels", 13, row13, 0.0f, 255 / 6},
  };
  for (const Case& c : cases) {
    Obj o;
    Build(o, {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}}, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) o.Vertices[i].Map.x = c.u, o.Vertices[i].Map.y = -2.0f;
    std::vector<char> px = Pixels(c.grey);
    PostProcessMarching(&o, px.data(), c.w, 1, 1);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(o.Vertices[i].Stok.y, 1.0f + c.g * 0.003921569f) << c.name;
    EXPECT_EQ(o.Modified, 1) << c.name;
  }
}

TEST(MarchingPieces, NumbersPiecesThroughCoincidentVertices) {
  for (int type : {0, -1, 4}) {
    Obj o;
    Pieces(o);
    PostProcessMarching(&o, nullptr, 0, 0, type);
    const int tags[] = {1, 1, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o.Faces[i].tag, tags[i]) << "type " << type << " face " << i;
    EXPECT_EQ(o.Vertices[4].Stok.x, 1.0f) << "numbering moves nothing";
    EXPECT_EQ(o.Modified, 1);
  }
}

TEST(MarchingPieces, TurnsEachPieceAboutItsCentre) {
  Obj o, src;
  Pieces(o);
  Pieces(src);
  srand(11);
  float angles[3][2];
  for (auto& a : angles) a[0] = (float)(rand() % 360), a[1] = (float)(rand() % 360);
  srand(11);
  PostProcessMarching(&o, nullptr, 0, 0, 2);
  const std::vector<std::vector<int>> members = {{0, 1, 2, 3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
  for (int k = 0; k < 3; ++k) {
    CVector c{0, 0, 0};
    for (int v : members[(size_t)k]) c = c + src.Vertices[v].Stok;
    c = c * (1.0f / members[(size_t)k].size());
    CMatrix R;
    R.Id();
    R.RotationDegre(angles[k][0], 0, angles[k][1]);
    for (int v : members[(size_t)k]) {
      const CVector e = (src.Vertices[v].Stok - c) * R + c;
      EXPECT_NEAR(o.Vertices[v].Stok.x, e.x, 1e-4) << k << " " << v;
      EXPECT_NEAR(o.Vertices[v].Stok.y, e.y, 1e-4) << k << " " << v;
      EXPECT_NEAR(o.Vertices[v].Stok.z, e.z, 1e-4) << k << " " << v;
      EXPECT_EQ(o.Vertices[v].tag, k + 1);
    }
  }
}

TEST(MarchingPieces, TurnsEachPieceAboutTheAxisThroughTheOrigin) {
  Obj o, src;
  Pieces(o);
  Pieces(src);
  srand(5);
  float angles[3];
  for (float& a : angles) a = (float)(rand() % 360);
  srand(5);
  PostProcessMarching(&o, nullptr, 0, 0, 3);
  const int piece[12] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2};
  for (int v = 1; v < 12; ++v) {
    const CVector a = src.Vertices[v].Stok, b = o.Vertices[v].Stok;
    EXPECT_NEAR(b.z, a.z, 1e-5);
    const float la = sqrtf(a.x * a.x + a.y * a.y), lb = sqrtf(b.x * b.x + b.y * b.y);
    EXPECT_NEAR(lb, la, 1e-4) << v;
    const float cosine = (a.x * b.x + a.y * b.y) / (la * lb);
    EXPECT_NEAR(cosine, cosf(angles[piece[v]] * 3.14159265f / 180), 1e-4) << v;
  }
}

TEST(MarchingPieces, FloodIsIterativeAndStopsAtTaggedFaces) {
  // A chain of 300,000 faces linked by f01 / f12: deeper than any stack.
  const int n = 300000;
  Obj o;
  o.Init(3, n);
  for (int i = 0; i < n; ++i) {
    CFace& f = o.Faces[i];
    f.f01 = i + 1 < n ? i + 1 : -1;
    f.f12 = i - 1;
    f.f20 = n + 5;  // outside the object: ignored
  }
  TagCloseToCloseFacesX(&o, n / 2, 4);
  EXPECT_EQ(o.Faces[0].tag, 4);
  EXPECT_EQ(o.Faces[n - 1].tag, 4);
  // Faces already tagged bound the flood, for both forms.
  for (auto flood : {TagCloseToCloseFacesX, TagCloseToCloseFacesA}) {
    for (int i = 0; i < 10; ++i) o.Faces[i].tag = i == 5 ? 9 : 0;
    o.nFaces = 10;
    o.Faces[9].f01 = -1;
    flood(&o, 0, 2);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(o.Faces[i].tag, i < 5 ? 2 : i == 5 ? 9 : 0) << i;
  }
  o.nFaces = n;
  TagCloseToCloseFacesX(&o, n, 1);  // outside: nothing
  TagCloseToCloseFacesX(nullptr, 0, 1);
}

TEST(MarchingPieces, BadObjectChangesNothing) {
  Obj o;
  Pieces(o);
  o.Faces[3].v1 = 40;
  o.Modified = 0;
  for (int type : {1, 2, 3}) {
    std::vector<char> px = Pixels({255});
    PostProcessMarching(&o, px.data(), 1, 1, type);
    EXPECT_EQ(o.Modified, 0);
    EXPECT_EQ(o.Faces[0].tag, 0);
  }
  Obj p;
  Pieces(p);
  p.Modified = 0;
  PostProcessMarching(&p, nullptr, 1, 1, 1);  // no image
  PostProcessMarching(&p, (char*)"abcd", 0, 1, 1);
  EXPECT_EQ(p.Modified, 0);
  PostProcessMarching(nullptr, nullptr, 0, 0, 2);
}

}  // namespace marching_cases
