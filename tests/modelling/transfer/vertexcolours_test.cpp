// Vertex-colour textures: the grid size rule (with room for every face), the
// block layouts of the grid and the packed atlas, the channel bytes, the
// refusals, and the packed atlas read back by PIL.
#include "modelling/transfer/vertexcolours.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "image/imagedata.h"
#include "image/png.h"  // Required for: SAVE_PNG()
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "temp_dir.h"

namespace vcolours_test {

// n separate triangles, corner j of face i coloured from (i, j).
void Soup(CObject3D* o, int n) {
  o->Init(3 * n, n);
  for (int i = 0; i < n; ++i) {
    o->Faces[i].Init(3 * i, 3 * i + 1, 3 * i + 2);
    for (int j = 0; j < 3; ++j) {
      CVertex& v = o->Vertices[3 * i + j];
      v.Stok.Init((float)i, (float)j, 0.0f);
      v.SetDiffuse((float)((i * 7 + j * 50) % 256) / 255.0f, (float)((i / 3 + j * 90) % 256) / 255.0f,
                   (float)((i * 13 + 5) % 256) / 255.0f, 1.0f);
    }
  }
  o->SetFaces();
}

unsigned char Byte(float c) { return (unsigned char)(int)(c * 255.0f); }

const unsigned char* Texel(const unsigned char* pixels, int w, int x, int y) {
  return pixels + ((size_t)y * w + x) * 4;
}

// The texel that a mapping pair points at, by the texel-centre rule.
const unsigned char* At(const unsigned char* pixels, int w, int h, const CVector2& m) {
  return Texel(pixels, w, (int)(m.x * w), (int)(m.y * h));
}

void ExpectColour(const unsigned char* p, const CRGBA& c, const char* what, int face) {
  EXPECT_EQ(p[0], Byte(c.r)) << what << " face " << face;
  EXPECT_EQ(p[1], Byte(c.g)) << what << " face " << face;
  EXPECT_EQ(p[2], Byte(c.b)) << what << " face " << face;
  EXPECT_EQ(p[3], 255) << what << " face " << face;
}

// Each face's three pairs read its corner colours, no two faces share a
// texel, and each vertex's mapping is its corner's pair.
void ExpectCornersHoldColours(const CObject3D& o, const unsigned char* pixels, int w, int h) {
  std::set<std::pair<int, int>> used;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const CVector2* m[3] = {&f.mp0, &f.mp1, &f.mp2};
    const int v[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) {
      ExpectColour(At(pixels, w, h, *m[k]), o.Vertices[v[k]].Diffuse, "corner", i);
      EXPECT_TRUE(used.insert({(int)(m[k]->x * w), (int)(m[k]->y * h)}).second) << "face " << i;
      EXPECT_EQ(o.Vertices[v[k]].Map.x, m[k]->x);
      EXPECT_EQ(o.Vertices[v[k]].Map.y, m[k]->y);
    }
  }
}

TEST(VerticesColorGrid, SizeRuleLeavesABlockForEveryFace) {
  struct Row {
    int faces, k;
  } rows[] = {
      {0, 0},    {1, 1},    {256, 1},  {4096, 4},
      // The rounding rule alone gives 1 and 2 here: too few blocks.
      {257, 2},  {288, 2},  {289, 2},  {1024, 2}, {1025, 3}, {1088, 3}, {1089, 3},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(VerticesColorGridK(r.faces), r.k) << r.faces;
    EXPECT_GE((long long)(16 * r.k) * (16 * r.k), r.faces);
  }
}

TEST(VerticesColorGrid, OneFaceBlockLayout) {
  Obj o;
  Soup(&o, 1);
  o.Vertices[0].SetDiffuse(1, 0, 0, 1);
  o.Vertices[1].SetDiffuse(0, 1, 0, 1);
  o.Vertices[2].SetDiffuse(0, 0, 1, 1);
  int side = 0;
  unsigned char* px = VerticesColorGridImage(&o, &side);
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(side, 32);
  ASSERT_TRUE(VerticesColorGridMapping(&o, 7));
  const CFace& f = o.Faces[0];
  EXPECT_EQ(f.nT, 7);
  EXPECT_FLOAT_EQ(f.mp0.x, 0.015625f);
  EXPECT_FLOAT_EQ(f.mp0.y, 0.015625f);
  EXPECT_FLOAT_EQ(f.mp1.x, 0.046875f);
  EXPECT_FLOAT_EQ(f.mp1.y, 0.015625f);
  EXPECT_FLOAT_EQ(f.mp2.x, 0.046875f);
  EXPECT_FLOAT_EQ(f.mp2.y, 0.046875f);
  const unsigned char expect[4][2][4] = {
      {{0, 0}, {255, 0, 0, 255}}, {{1, 0}, {0, 255, 0, 255}}, {{1, 1}, {0, 0, 255, 255}}, {{0, 1}, {85, 85, 85, 255}}};
  for (const auto& e : expect)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Texel(px, 32, e[0][0], e[0][1])[c], e[1][c]) << (int)e[0][0] << (int)e[0][1];
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (x > 1 || y > 1)
        for (int c = 0; c < 4; ++c) ASSERT_EQ(Texel(px, 32, x, y)[c], 255) << x << "," << y;
  free(px);
}

TEST(VerticesColorGrid, FacesFillBlocksRowByRow) {
  struct Row {
    int faces, side, last, lastX, lastY;  // the last face's block
  } rows[] = {{256, 32, 255, 15, 15}, {257, 64, 256, 0, 8}, {4096, 128, 4095, 63, 63}};
  for (const Row& r : rows) {
    Obj o;
    Soup(&o, r.faces);
    int side = 0;
    unsigned char* px = VerticesColorGridImage(&o, &side);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(side, r.side) << r.faces;
    ASSERT_TRUE(VerticesColorGridMapping(&o, 0));
    const CFace& f = o.Faces[r.last];
    EXPECT_EQ((int)(f.mp0.x * side), 2 * r.lastX) << r.faces;
    EXPECT_EQ((int)(f.mp0.y * side), 2 * r.lastY) << r.faces;
    ExpectCornersHoldColours(o, px, side, side);
    // The mean lies below corner 0.
    const CRGBA &a = o.Vertices[f.v0].Diffuse, &b = o.Vertices[f.v1].Diffuse, &c = o.Vertices[f.v2].Diffuse;
    const unsigned char* mean = Texel(px, side, 2 * r.lastX, 2 * r.lastY + 1);
    EXPECT_EQ(mean[0], (unsigned char)(int)((a.r + b.r + c.r) * 85.0f));
    EXPECT_EQ(mean[2], (unsigned char)(int)((a.b + b.b + c.b) * 85.0f));
    free(px);
  }
}

TEST(VerticesColorGrid, ChannelBytesKeepTheLowEightBits) {
  struct Row {
    float c;
    unsigned char byte;
  } rows[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {2.0f, 254}, {-1.0f / 255.0f, 255}, {NAN, 0}, {1e30f, 0}};
  for (const Row& r : rows) {
    Obj o;
    Soup(&o, 1);
    o.Vertices[0].SetDiffuse(r.c, 0, 0, 1);
    int side = 0;
    unsigned char* px = VerticesColorGridImage(&o, &side);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px[0], r.byte) << r.c;
    free(px);
  }
}

TEST(VerticesColorGrid, RefusesWithTheObjectUnchanged) {
  Obj empty;
  int side = 5;
  EXPECT_EQ(VerticesColorGridImage(&empty, &side), nullptr);
  EXPECT_EQ(side, 5);
  EXPECT_FALSE(VerticesColorGridMapping(&empty, 0));
  EXPECT_EQ(VerticesColorGridImage(nullptr, &side), nullptr);

  Obj bad;
  Soup(&bad, 2);
  bad.Faces[1].v2 = 99;
  bad.Faces[0].mp0.Init(0.25f, 0.75f);
  bad.Faces[0].nT = 3;
  EXPECT_EQ(VerticesColorGridImage(&bad, &side), nullptr);
  EXPECT_FALSE(VerticesColorGridMapping(&bad, 0));
  EXPECT_EQ(bad.Faces[0].mp0.x, 0.25f);
  EXPECT_EQ(bad.Faces[0].nT, 3);
  EXPECT_EQ(bad.nVertices, 6);
}

TEST(VerticesColorPacked, TilesHoldCornersAndMeanOnBlack) {
  for (int n : {1, 37, 1000}) {
    Obj o;
    Soup(&o, n);
    for (int i = 0; i < n; ++i) o.Faces[i].nT = 9;
    IMAGE_DATAS out = {};
    ASSERT_TRUE(GenerateTextureFromVerticesColorImageDatas(&o, &out)) << n;
    ASSERT_NE(out.data, nullptr);
    EXPECT_EQ(out.alpha, 1);
    EXPECT_EQ(out.grayscale, 0);
    const int W = out.width, H = out.height;
    ExpectCornersHoldColours(o, out.data, W, H);
    std::vector<char> covered((size_t)W * H, 0);
    for (int i = 0; i < n; ++i) {
      const CFace& f = o.Faces[i];
      EXPECT_EQ(f.nT, 0);
      const int x = (int)(f.mp0.x * W), y = (int)(f.mp0.y * H);
      // Corner 2 is below corner 0, the mean beside it.
      EXPECT_EQ((int)(f.mp2.x * W), x);
      EXPECT_EQ((int)(f.mp2.y * H), y + 1);
      const CRGBA &a = o.Vertices[f.v0].Diffuse, &b = o.Vertices[f.v1].Diffuse, &c = o.Vertices[f.v2].Diffuse;
      EXPECT_EQ(Texel(out.data, W, x + 1, y + 1)[1], (unsigned char)(int)((a.g + b.g + c.g) * 85.0f));
      for (int r = 0; r < 2; ++r)
        for (int q = 0; q < 2; ++q) covered[(size_t)(y + r) * W + x + q] = 1;
    }
    for (int t = 0; t < W * H; ++t)
      if (!covered[t]) {
        const unsigned char* p = out.data + 4 * (size_t)t;
        ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255) << t;
      }
    free(out.data);
  }
}

TEST(VerticesColorPacked, WithoutFacesOrWithABadCornerOutIsLeftAlone) {
  unsigned char keep = 1;
  IMAGE_DATAS out = {&keep, 3, 4, 0, 0, 1};
  Obj empty;
  EXPECT_FALSE(GenerateTextureFromVerticesColorImageDatas(&empty, &out));
  Obj bad;
  Soup(&bad, 3);
  bad.Faces[2].v0 = -1;
  bad.Faces[0].nT = 4;
  EXPECT_FALSE(GenerateTextureFromVerticesColorImageDatas(&bad, &out));
  EXPECT_EQ(out.data, &keep);
  EXPECT_EQ(out.width, 3);
  EXPECT_EQ(out.height, 4);
  EXPECT_EQ(out.grayscale, 1);
  EXPECT_EQ(bad.Faces[0].nT, 4);
}

TEST(VerticesColorPacked, AtlasReadBackByPil) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 missing: PIL read-back skipped";
  Obj o;
  Soup(&o, 300);
  IMAGE_DATAS out = {};
  ASSERT_TRUE(GenerateTextureFromVerticesColorImageDatas(&o, &out));
  TempDir dir;
  const std::string png = dir.File("atlas.png"), list = dir.File("corners.txt");
  SAVE_PNG(png.c_str(), &out, 2);
  free(out.data);
  FILE* f = fopen(list.c_str(), "w");
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& t = o.Faces[i];
    const CVector2* m[3] = {&t.mp0, &t.mp1, &t.mp2};
    const int v[3] = {t.v0, t.v1, t.v2};
    for (int k = 0; k < 3; ++k) {
      const CRGBA& c = o.Vertices[v[k]].Diffuse;
      fprintf(f, "%.9g %.9g %d %d %d\n", m[k]->x, m[k]->y, Byte(c.r), Byte(c.g), Byte(c.b));
    }
  }
  fclose(f);
  const std::string command =
      "/usr/bin/python3 " + FixturePath("check_vertex_colour_atlas.py") + " " + png + " " + list;
  const int status = system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "python3-pil missing: PIL read-back skipped";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace vcolours_test
