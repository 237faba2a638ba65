// Fixed-resolution baking and the mapping transfer: chart sides at known
// resolutions, the bones carried from the reference, the pairs read back from
// the reference's mapping (and the empty mark where none is), and refusals.
#include "modelling/transfer/bakefixed.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace bakefixed_test {

// A flat rectangle [x0, x1] x [z0, z1] at height y facing +y, mapped
// (x, z) -> ((x - x0) / (x1 - x0), (z - z0) / (z1 - z0)), slot nT.
void Rect(CObject3D& o, float x0, float x1, float z0, float z1, float y, short nT) {
  std::vector<CVector> p = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
  Build(o, p, {{0, 1, 2}, {0, 2, 3}});
  if (o.Faces[0].Norm.y < 0) Build(o, p, {{0, 2, 1}, {0, 3, 2}});
  for (int i = 0; i < o.nVertices; ++i) {
    CVertex& v = o.Vertices[i];
    v.Map.Init((v.Stok.x - x0) / (x1 - x0), (v.Stok.z - z0) / (z1 - z0));
  }
  for (int i = 0; i < o.nFaces; ++i) {
    CFace& f = o.Faces[i];
    f.mp0 = o.Vertices[f.v0].Map, f.mp1 = o.Vertices[f.v1].Map, f.mp2 = o.Vertices[f.v2].Map;
    f.nT = nT;
  }
}

struct Plain {
  std::vector<unsigned char> px = std::vector<unsigned char>(8 * 8 * 4, 200);
  TexturePixels View() { return TexturePixels{px.data(), 8, 8}; }
};

// (int)(ratio^1.17 x resolution + 1), capped (python3 math.exp / math.log).
TEST(BakeFixedResolution, ChartSides) {
  struct Case {
    float ratio;
    int scale, cap, want;
  } cases[] = {{1.0f, 128, 2048, 129}, {0.5f, 1024, 2048, 456}, {1.5f, 2048, 2048, 2048}, {0.0f, 512, 2048, 1}};
  for (const Case& c : cases) EXPECT_EQ(BakeChartSide(c.ratio, c.scale, c.cap), c.want) << c.ratio << " " << c.scale;
}

// With bones: a vertex over no reference face gets bone 0; one over a face
// whose first corner is bound to 300 gets (300, 0, 0, 0) weighted (1, 0, 0, 0).
TEST(BakeFixedResolution, BonesFromTheReference) {
  Plain white;
  TexturePixels slot = white.View();
  Obj t, ref;
  std::vector<CVector> p;
  std::vector<Tri> tris;
  GridMesh(4, p, tris);  // x and z from 0 to 4, facing -y or +y by winding
  Build(t, p, tris);
  if (t.Faces[0].Norm.y < 0)
    for (int i = 0; i < t.nFaces; ++i) std::swap(t.Faces[i].v1, t.Faces[i].v2), t.Faces[i].Norm.y = 1;
  t.SetFaces();
  Rect(ref, -0.5f, 1.5f, -0.5f, 4.5f, 0, 0);
  for (int i = 0; i < ref.nVertices; ++i) SetBoneIndex(ref.Vertices[i], 0, 300);
  for (int i = 0; i < t.nVertices; ++i) {
    const unsigned short none[4] = {7, 7, 7, 7};
    SetBoneIndices(t.Vertices[i], none);
  }
  BakedAtlas a;
  ASSERT_EQ(BakeFixedResolution(&t, &ref, &slot, 1, 64, true, &a), BAKE_OK);
  ASSERT_EQ(a.Charts, 1);
  ApplyBakedAtlas(&t, a, 3, true);
  for (int i = 0; i < t.nVertices; ++i) {
    const CVertex& v = t.Vertices[i];
    unsigned short got[4];
    GetBoneIndices(v, got);
    const unsigned short want0 = v.Stok.x < 1.6f ? 300 : 0;
    EXPECT_EQ(got[0], want0) << "x " << v.Stok.x;
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[2], 0);
    EXPECT_EQ(got[3], 0);
    EXPECT_EQ(v.Diffuse.r, 1.0f);
    EXPECT_EQ(v.Diffuse.g + v.Diffuse.b + v.Diffuse.a, 0.0f);
  }
}

// A square target of side 2: (int)(0.70711^1.17 x 128 + 1) = 86 (python3: 86.34).
TEST(BakeFixedResolution, ChartOfASquare) {
  Plain white;
  TexturePixels slot = white.View();
  Obj t, ref;
  Rect(t, -1, 1, -1, 1, 0, 0);
  Rect(ref, -1, 1, -1, 1, 0, 0);
  BakedAtlas a;
  ASSERT_EQ(BakeFixedResolution(&t, &ref, &slot, 1, 128, false, &a), BAKE_OK);
  ASSERT_EQ(a.Charts, 1);
  EXPECT_EQ(lroundf(a.Placements[0].w * a.Width), 86);
  EXPECT_EQ(lroundf(a.Placements[0].h * a.Height), 86);
  EXPECT_TRUE(a.Bones.empty());
}

TEST(BakeFixedResolution, Refusals) {
  Plain white;
  TexturePixels slot = white.View();
  Obj t, ref, bad, none, many;
  Rect(t, -1, 1, -1, 1, 0, 0);
  Rect(ref, -1, 1, -1, 1, 0, 0);
  Rect(bad, -1, 1, -1, 1, 0, 0);
  bad.Faces[0].v1 = -2;
  none.Init(3, 0);
  // 65 separate triangles: at a huge resolution 65 charts of 2048 x 2048, past
  // the 16,384 x 16,384 atlas.
  std::vector<CVector> p;
  std::vector<Tri> tris;
  for (int i = 0; i < 65; ++i) {
    const float x = 3.0f * (float)i;
    p.push_back({x, 0, 0}), p.push_back({x + 1, 0, 0}), p.push_back({x, 0, 1});
    tris.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  }
  Build(many, p, tris);
  struct Case {
    const char* name;
    CObject3D* target;
    CObject3D* reference;
    int resolution;
    BakeResult want;
  } cases[] = {
      {"resolution 0", &t, &ref, 0, BAKE_BAD_RESOLUTION},
      {"negative resolution", &t, &ref, -128, BAKE_BAD_RESOLUTION},
      {"target without faces", &none, &ref, 128, BAKE_NO_CHART},
      {"corner outside", &bad, &ref, 128, BAKE_BAD_OBJECT},
      {"reference corner outside", &t, &bad, 128, BAKE_BAD_OBJECT},
      {"charts past the largest atlas", &many, &ref, 1 << 30, BAKE_ATLAS_TOO_LARGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BakedAtlas a;
    EXPECT_EQ(BakeFixedResolution(c.target, c.reference, &slot, 1, c.resolution, false, &a), c.want);
    EXPECT_EQ(a.Pixels, nullptr);
  }
}

// The transfer reads the reference's own mapping under each corner; with no
// reference face in the chart's box every corner gets (-666, -666) and the
// faces keep their slot.
TEST(TransferMappingFromReference, PairsFromTheReference) {
  Plain white;
  TexturePixels slots[3] = {white.View(), white.View(), white.View()};
  struct Case {
    const char* name;
    float y;  // reference height
    bool covered;
  } cases[] = {{"reference in place", 0.0f, true}, {"reference far away", 50.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj t, ref;
    Rect(t, -1, 1, -1, 1, 0, 1);
    Rect(ref, -2, 2, -2, 2, c.y, 2);
    ASSERT_TRUE(TransferMappingFromReference(&t, &ref, slots, 3));
    for (int i = 0; i < t.nFaces; ++i) {
      const CFace& f = t.Faces[i];
      EXPECT_EQ(f.nT, c.covered ? 2 : 1);
      const int corners[3] = {f.v0, f.v1, f.v2};
      for (int k = 0; k < 3; ++k) {
        const CVertex& v = t.Vertices[corners[k]];
        const float u = c.covered ? (v.Stok.x + 2) / 4 : BAKE_NO_COORD;
        const float w = c.covered ? (v.Stok.z + 2) / 4 : BAKE_NO_COORD;
        // One buffer cell is 2 / 1024 of the chart, 1 / 2048 of the reference's mapping.
        EXPECT_NEAR(v.Map.x, u, 2e-3f);
        EXPECT_NEAR(v.Map.y, w, 2e-3f);
      }
    }
  }
}

// Two charts seen through the same buffer cells one after the other: the
// second, with no reference face near it, still reads (-666, -666).
TEST(TransferMappingFromReference, EachChartStartsFromAClearBuffer) {
  Plain white;
  TexturePixels slots[3] = {white.View(), white.View(), white.View()};
  Obj a, b, t, ref;
  Rect(a, -1, 1, -1, 1, 0, 1);
  Rect(b, 99, 101, -1, 1, 0, 1);
  Build(t, {a.Vertices[0].Stok, a.Vertices[1].Stok, a.Vertices[2].Stok, a.Vertices[3].Stok, b.Vertices[0].Stok,
            b.Vertices[1].Stok, b.Vertices[2].Stok, b.Vertices[3].Stok},
        {{a.Faces[0].v0, a.Faces[0].v1, a.Faces[0].v2}, {a.Faces[1].v0, a.Faces[1].v1, a.Faces[1].v2},
         {4 + b.Faces[0].v0, 4 + b.Faces[0].v1, 4 + b.Faces[0].v2},
         {4 + b.Faces[1].v0, 4 + b.Faces[1].v1, 4 + b.Faces[1].v2}});
  for (int i = 0; i < t.nFaces; ++i) t.Faces[i].nT = 1;
  Rect(ref, -2, 2, -2, 2, 0, 2);
  ASSERT_TRUE(TransferMappingFromReference(&t, &ref, slots, 3));
  for (int i = 0; i < t.nFaces; ++i) {
    const CFace& f = t.Faces[i];
    const bool covered = i < 2;
    EXPECT_EQ(f.nT, covered ? 2 : 1);
    for (int k : {f.v0, f.v1, f.v2}) {
      const CVertex& v = t.Vertices[k];
      EXPECT_NEAR(v.Map.x, covered ? (v.Stok.x + 2) / 4 : BAKE_NO_COORD, 2e-3f) << "face " << i;
      EXPECT_NEAR(v.Map.y, covered ? (v.Stok.z + 2) / 4 : BAKE_NO_COORD, 2e-3f) << "face " << i;
    }
  }
}

TEST(TransferMappingFromReference, Refusals) {
  Plain white;
  TexturePixels slot = white.View();
  Obj t, ref, bad, none;
  Rect(t, -1, 1, -1, 1, 0, 0);
  Rect(ref, -1, 1, -1, 1, 0, 0);
  Rect(bad, -1, 1, -1, 1, 0, 0);
  bad.Faces[1].v2 = 4;
  none.Init(3, 0);
  EXPECT_FALSE(TransferMappingFromReference(&bad, &ref, &slot, 1));
  EXPECT_FALSE(TransferMappingFromReference(&t, &bad, &slot, 1));
  EXPECT_FALSE(TransferMappingFromReference(&none, &ref, &slot, 1));
  EXPECT_FALSE(TransferMappingFromReference(&t, nullptr, &slot, 1));
}

}  // namespace bakefixed_test
