// The scans' vertex colours from the texture slots, and the colour and frustum
// fits: texel wrapping, slots that give white, the dominant class, brightness
// levels, the pass choice, the near half, and moved patches brought back.
#include "modelling/scene/pointfits.h"

#include <gtest/gtest.h>

#include "modelling/pointcloud/objectfits.h"  // Required for: PlacementOf()
#include "modelling/scene/pointcolours.h"
#include "mesh_helpers.h"
#include "scan_patch.h"
#include "scene_tables.h"

namespace pointfits_test {

class PointCloudScene : public SlotSceneTest {};

// A w x 1 texture whose texel x is (x, 255 - x, 7).
void Ramp(int slot, int w) {
  TextureSlot& t = Scene.Textures[slot];
  t = TextureSlot{};
  t.Pixels = (unsigned char*)calloc((size_t)w, 4);
  for (int x = 0; x < w; ++x) t.Pixels[4 * x] = (unsigned char)x, t.Pixels[4 * x + 1] = (unsigned char)(255 - x);
  for (int x = 0; x < w; ++x) t.Pixels[4 * x + 2] = 7, t.Pixels[4 * x + 3] = 255;
  t.Width = w, t.Height = 1, t.Present = 1;
}

TEST_F(PointCloudScene, TexelsWrapAndMissingSlotsAreWhite) {
  Ramp(3, 256);
  struct Case {
    float u;
    int slot;
    float red;  // 1 for white
  };
  const Case cases[] = {
      {-0.25f, 3, 192 / 255.0f}, {1.25f, 3, 64 / 255.0f}, {0.5f, 3, 128 / 255.0f},
      {-1e-9f, 3, 1},  // 1 - 1e-9 rounds to 1: the index reaches the width
      {0.5f, 4, 1},    // no image
      {0.5f, -1, 1},   {0.5f, 448, 1}, {0.5f, 30000, 1},  // outside the table
      {NAN, 3, 1},
  };
  for (const Case& c : cases) {
    CVector2 uv;
    uv.Init(c.u, 0);
    const CRGBA col = Couleur(uv, c.slot);
    EXPECT_FLOAT_EQ(col.r, c.red) << c.u << " slot " << c.slot;
    EXPECT_EQ(col.a, 1.0f);
  }
}

// Two faces on slot 3 or 5 of plain colours, and a vertex of no face.
struct TwoFaces : Obj {
  TwoFaces(short slot0, short slot1) {
    Build(*this, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}, {9, 9, 9}}, {{0, 1, 2}, {3, 4, 5}});
    Faces[0].nT = slot0;
    Faces[1].nT = slot1;
  }
};

void Plain(int slot, unsigned char r, unsigned char g, unsigned char b) {
  TextureSlot& t = Scene.Textures[slot];
  t = TextureSlot{};
  t.Pixels = (unsigned char*)calloc(4, 4);
  for (int i = 0; i < 4; ++i) t.Pixels[4 * i] = r, t.Pixels[4 * i + 1] = g, t.Pixels[4 * i + 2] = b;
  t.Width = t.Height = 2, t.Present = 1;
}

TEST_F(PointCloudScene, ColoriePicksTheDominantClass) {
  Plain(3, 40, 200, 40);  // class 2
  Plain(5, 200, 20, 200);  // class 5
  TwoFaces o(3, 5);
  EXPECT_EQ(Colorie(&o), 5);  // three vertices each: the larger class wins
  EXPECT_EQ(o.Vertices[0].flags, 2);
  EXPECT_EQ(o.Vertices[3].flags, 5);
  EXPECT_EQ(o.Vertices[6].flags, -1);
  EXPECT_EQ(o.Vertices[6].tag, 0);
  EXPECT_EQ(o.Vertices[0].tag, 1);
  Obj empty;
  empty.Init(3, 0);
  EXPECT_EQ(Colorie(&empty), 7);
  // A face whose slot lies outside the table is white: class 0.
  TwoFaces outside(-7, 30000);
  EXPECT_EQ(Colorie(&outside), 0);
  EXPECT_FLOAT_EQ(outside.Vertices[0].Diffuse.g, 1.0f);
}

TEST_F(PointCloudScene, IntensityLevels) {
  Plain(3, 255, 255, 255);
  Plain(5, 0, 0, 0);
  TwoFaces o(3, 5);
  EXPECT_EQ(Intensity(&o), 0);
  EXPECT_EQ(o.Vertices[0].flags, 3);
  EXPECT_EQ(o.Vertices[3].flags, 0);
  EXPECT_EQ(o.Vertices[6].flags, -1);
}

TEST_F(PointCloudScene, FrustumPassesAndTheNearHalf) {
  const float residuals[4] = {0.3f, 0.1f, 0.1f, 0.2f};
  EXPECT_EQ(BestFrustumPass(residuals), 1);
  Obj b;
  b.Init(9, 0);
  for (int i = 0; i < 9; ++i) {
    b.Vertices[i].Stok.Init((float)(i + 1), 0, 0);
    b.Vertices[i].tag = 1;
    b.Vertices[i].tag2 = 1;
  }
  EXPECT_FLOAT_EQ(NearHalfCut(&b), 5.0f);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(b.Vertices[i].tag2, i + 1 <= 5 ? 1 : 0) << i;
}

TEST_F(PointCloudScene, ColourAndFrustumFitsBringAMovedPatchBack) {
  PatternTexture(2, 64, 64, 255);
  struct Case {
    const char* name;
    int kind;  // 0 colour, 1 colour with the rotation held, 2 frustum
    CVector rot, shift;
  };
  const Case cases[] = {
      {"ICP_FIT2_COLOR", 0, {0, 3, 0}, {0.08f, 0.04f, -0.06f}},
      {"ICP_FIT2_COLOR_TR", 1, {0, 0, 0}, {0.08f, 0.04f, -0.06f}},
      {"ICP_FIT2_FRUSTUM", 2, {0, 0, 0}, {0.1f, 0.03f, 0.08f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj a, b;
    const CMatrix moved = Move(c.rot, c.shift);
    // Steep enough for every tagging to find faces: a pass without points would win.
    const float relief = c.kind == 2 ? 6.0f : 1.0f;
    ScanPatch(a, 16, 0.4f, &moved, relief);
    ScanPatch(b, 16, 0.4f, nullptr, relief);
    for (int f = 0; f < a.nFaces; ++f) a.Faces[f].nT = b.Faces[f].nT = 2;
    b.Coo.Init(1, 0, 2);
    b.Rot.Init(0, 20, 0);
    // A translation keeps a's rotation: it starts with b's.
    a.Rot = c.kind == 2 ? b.Rot : CVector{5, 5, 5};
    bool ok = c.kind == 0 ? ICP_FIT2_COLOR(&a, &b, 0, 0, 0)
              : c.kind == 1 ? ICP_FIT2_COLOR_TR(&a, &b, 0, 0, 0)
                            : ICP_FIT2_FRUSTUM(&a, &b, true, false);
    ASSERT_TRUE(ok);
    EXPECT_LT(WorstGap(a, b), 0.03f);
    if (c.kind == 1) {
      float x, y, z;
      PlacementOf(&b).EulersDegrees(&x, &y, &z);
      EXPECT_NEAR(a.Rot.y, y, 1e-3f);
    }
  }
}

TEST_F(PointCloudScene, FitsOfTooFewPointsTakeBsPlacement) {
  Obj a, b;
  Build(a, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  Build(b, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  b.Coo.Init(3, 4, 5);
  ASSERT_TRUE(ICP_FIT2_COLOR_TR(&a, &b, 0, 0, 0));
  EXPECT_NEAR(a.Coo.x, 3, 1e-5f);
  a.Coo.Init(0, 0, 0);
  ASSERT_TRUE(ICP_FIT2_FRUSTUM(&a, &b, true, false));
  EXPECT_NEAR(a.Coo.z, 5, 1e-5f);
}

}  // namespace pointfits_test
