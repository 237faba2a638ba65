// The placement table's rewrites and pastes: the wrap, upright and turned
// records, the first face's rewrite of a shared vertex, repeated rewrites,
// untextured faces, corner pairs, refusals and the transposed paste.
#include "modelling/atlas/texcoo.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh_helpers.h"

namespace texcoo_test {

TEST(Texcoo, WrapIntoUnitRange) {
  struct Row {
    float c, want;
  };
  const Row rows[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {-0.25f, 0.75f}, {1.25f, 0.25f},
                      {0.5f, 0.5f}, {-2.5f, 0.5f}, {NAN, 0.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.c);
    EXPECT_FLOAT_EQ(modulone(r.c), r.want);
    EXPECT_FLOAT_EQ(UNMOD(r.c), r.want);
  }
  CVector2 m;
  m.Init(-0.25f, 1.25f);
  const CVector2 w = modUN(m);
  EXPECT_FLOAT_EQ(w.u, 0.75f);
  EXPECT_FLOAT_EQ(w.v, 0.25f);
}

// Two triangles sharing the edge 1-2: face 0 (0, 1, 2) of texture 3, face 1
// (1, 3, 2) of texture 7.
void TcTwoFaces(CObject3D& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
  o.Faces[0].nT = 3;
  o.Faces[1].nT = 7;
  const float maps[4][2] = {{1.25f, 0.5f}, {0.0f, 0.25f}, {0.5f, -0.25f}, {0.75f, 0.75f}};
  for (int i = 0; i < 4; ++i) o.Vertices[i].Map.Init(maps[i][0], maps[i][1]);
  o.Modified = 0;
}

void TcSetRecords() {
  texcoo[3] = {0.5f, 0.0f, 0.25f, 0.5f, 0};
  texcoo[7] = {0.0f, 0.5f, 0.5f, 0.25f, 1};
}

TEST(Texcoo, RemapWrapsScalesAndTurns) {
  TcSetRecords();
  Obj o;
  TcTwoFaces(o);
  o.Vertices[2].tag = 5;  // tags are cleared first and left at 0
  ASSERT_TRUE(PTTS_remap(&o, 9));
  struct Want {
    float u, v;
  };
  // Vertices 0 to 2 by face 0 (upright at offset 0.5, 0, scale 0.25, 0.5):
  // u 1.25 wraps to 0.25 -> 0.5625, u 0 wraps to 1 -> 0.75. Vertex 3 only by
  // face 1 (turned): u' = wrap(v) x 0.5, v' = wrap(u) x 0.25 + 0.5.
  const Want want[4] = {{0.5625f, 0.25f}, {0.75f, 0.125f}, {0.625f, 0.375f}, {0.375f, 0.6875f}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(o.Vertices[i].Map.u, want[i].u);
    EXPECT_FLOAT_EQ(o.Vertices[i].Map.v, want[i].v);
    EXPECT_EQ(o.Vertices[i].tag, 0);
  }
  EXPECT_EQ(o.Faces[0].nT, 9);
  EXPECT_EQ(o.Faces[1].nT, 9);
  EXPECT_EQ(o.Modified, 1);
}

TEST(Texcoo, RemapTwiceAppliesThePlacementTwice) {
  TcSetRecords();
  texcoo[9] = {0.25f, 0.25f, 0.5f, 0.5f, 0};
  Obj o;
  TcTwoFaces(o);
  ASSERT_TRUE(PTTS_remap(&o, 9));
  ASSERT_TRUE(PTTS_remap(&o, 9));
  // 0.5625 -> 0.5625 x 0.5 + 0.25.
  EXPECT_FLOAT_EQ(o.Vertices[0].Map.u, 0.53125f);
  EXPECT_FLOAT_EQ(o.Vertices[0].Map.v, 0.375f);
}

TEST(Texcoo, RemapWithoutWrapAndOnCornerPairs) {
  TcSetRecords();
  Obj o;
  TcTwoFaces(o);
  ASSERT_TRUE(PTTS_remapNoMod(&o, 2));
  EXPECT_FLOAT_EQ(o.Vertices[0].Map.u, 1.25f * 0.25f + 0.5f);
  EXPECT_FLOAT_EQ(o.Vertices[1].Map.u, 0.5f);
  EXPECT_FLOAT_EQ(o.Vertices[2].Map.v, -0.125f);
  EXPECT_EQ(o.Faces[1].nT, 2);

  // Corner pairs: every face's own, the shared corners rewritten by each face.
  Obj p;
  TcTwoFaces(p);
  p.Faces[0].mp1.Init(0.0f, 0.25f);  // corner 1 in face 0
  p.Faces[1].mp0.Init(0.0f, 0.25f);  // the same vertex in face 1
  p.Faces[1].mp1.Init(1.5f, 0.5f);
  const CVector2 keep = p.Vertices[1].Map;
  ASSERT_TRUE(PTTS_remapMps(&p, 4));
  EXPECT_FLOAT_EQ(p.Faces[0].mp1.u, 0.75f);
  EXPECT_FLOAT_EQ(p.Faces[0].mp1.v, 0.125f);
  EXPECT_FLOAT_EQ(p.Faces[1].mp0.u, 0.125f);
  EXPECT_FLOAT_EQ(p.Faces[1].mp0.v, 0.75f);
  EXPECT_FLOAT_EQ(p.Faces[1].mp1.u, 0.25f);
  EXPECT_FLOAT_EQ(p.Faces[1].mp1.v, 0.625f);
  EXPECT_EQ(p.Vertices[1].Map.u, keep.u);
  EXPECT_EQ(p.Faces[0].nT, 4);
  EXPECT_EQ(p.Modified, 1);
}

TEST(Texcoo, UntexturedFacesAndBadObjects) {
  TcSetRecords();
  // Face 1 without texture: its own vertex 3 keeps its mapping, it keeps -1
  // (a record read at -1 would leave the table).
  for (auto remap : {PTTS_remap, PTTS_remapNoMod, PTTS_remapMps}) {
    Obj p;
    TcTwoFaces(p);
    p.Faces[1].nT = -1;
    p.Faces[1].mp1.Init(0.3f, 0.4f);
    ASSERT_TRUE(remap(&p, 6));
    EXPECT_FLOAT_EQ(p.Vertices[3].Map.u, 0.75f);
    EXPECT_FLOAT_EQ(p.Vertices[3].Map.v, 0.75f);
    EXPECT_FLOAT_EQ(p.Faces[1].mp1.u, 0.3f);
    EXPECT_EQ(p.Faces[1].nT, -1);
    EXPECT_EQ(p.Faces[0].nT, 6);
  }
  // A corner outside the vertex array: refused, nothing changed.
  for (auto remap : {PTTS_remap, PTTS_remapNoMod, PTTS_remapMps}) {
    Obj p;
    TcTwoFaces(p);
    p.Faces[1].v1 = 4;
    EXPECT_FALSE(remap(&p, 6));
    EXPECT_FLOAT_EQ(p.Vertices[0].Map.u, 1.25f);
    EXPECT_EQ(p.Faces[0].nT, 3);
    EXPECT_EQ(p.Modified, 0);
  }
  EXPECT_FALSE(PTTS_remap(nullptr, 0));
}

std::vector<unsigned char> TcImage(int w, int h) {
  std::vector<unsigned char> p((size_t)w * h * 4);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      unsigned char* t = &p[((size_t)r * w + c) * 4];
      t[0] = (unsigned char)c, t[1] = (unsigned char)r, t[2] = (unsigned char)(c + r), t[3] = 200;
    }
  return p;
}

TEST(Texcoo, PastesStraightAndTransposed) {
  const int AW = 256, AH = 128;
  // A 64 x 128 texture turned: 128 x 64 texels at (100, 20); its texel of row
  // 10, column 3 lands at (110, 23).
  const std::vector<unsigned char> src = TcImage(64, 128);
  std::vector<unsigned char> atlas((size_t)AW * AH * 4, 0);
  ASSERT_TRUE(PTTS_PasteTexture90(src.data(), 64, 128, atlas.data(), AW, AH, 100, 20, 128, 64));
  const unsigned char* t = &atlas[((size_t)23 * AW + 110) * 4];
  EXPECT_EQ(t[0], 3);
  EXPECT_EQ(t[1], 10);
  EXPECT_EQ(t[3], 200);
  // The corner texel of the turned block is the source's last row, last column.
  const unsigned char* c = &atlas[((size_t)(20 + 63) * AW + 100 + 127) * 4];
  EXPECT_EQ(c[0], 63);
  EXPECT_EQ(c[1], 127);
  EXPECT_EQ(atlas[((size_t)20 * AW + 99) * 4 + 3], 0);  // left of the block
  // Upright: column j, row i to (x + j, y + i).
  ASSERT_TRUE(PTTS_PasteTexture(src.data(), 64, 128, atlas.data(), AW, AH, 0, 0, 64, 100));
  const unsigned char* u = &atlas[((size_t)99 * AW + 5) * 4];
  EXPECT_EQ(u[0], 5);
  EXPECT_EQ(u[1], 99);
  EXPECT_EQ(atlas[((size_t)100 * AW + 5) * 4 + 3], 0);  // below the copied rows
}

TEST(Texcoo, PasteRefusesRectanglesOutside) {
  const std::vector<unsigned char> src = TcImage(16, 8);
  struct Row {
    int x, y, w, h;
    bool turned;
  };
  const Row rows[] = {
      {60, 0, 16, 8, false},  // past the atlas's right edge
      {0, 60, 16, 8, false},  // past its bottom
      {-1, 0, 16, 8, false},  // left of it
      {0, 0, 17, 8, false},   // wider than the source
      {0, 0, 8, 16, false},   // taller than the source
      {0, 0, 16, 8, true},    // turned: the source is only 8 high
  };
  for (const Row& r : rows) {
    std::vector<unsigned char> atlas(64 * 64 * 4, 0);
    const bool ok = r.turned ? PTTS_PasteTexture90(src.data(), 16, 8, atlas.data(), 64, 64, r.x, r.y, r.w, r.h)
                             : PTTS_PasteTexture(src.data(), 16, 8, atlas.data(), 64, 64, r.x, r.y, r.w, r.h);
    EXPECT_FALSE(ok);
    EXPECT_EQ(std::vector<unsigned char>(64 * 64 * 4, 0), atlas);
  }
}

}  // namespace texcoo_test
