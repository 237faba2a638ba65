// Fog layers and lightning bolts on the recording back end: the heading that
// scrolls the fog, the layer's quad, the bolt banks and their refusals, the
// midpoint displacement over the random table, and what the bolt drawing sends.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <utility>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
#include "foundation/matrix.h"
#include "foundation/random.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/builtin_effects.h"
#include "render/vertexbuffer.h"
#include "scene/fogbolts.h"
#include "scene/qel.h"
#include "scene_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;

// Render states in the order the interface was given them.
std::vector<std::pair<int, int>> gStates;
void RecordState(int kind, int value) { gStates.push_back({kind, value}); }

float Distance(const CVector& a, const CVector& b) { return (a - b).Norme(); }

class FogBoltsTest : public RenderedSceneTest {
 protected:
  QEL* actual = nullptr;
  CVector camera{}, target{};

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 32;
    api->SetProjection(64, 48);
    static char texels[2][4 * 4 * 4];
    memset(texels[0], 255, sizeof texels[0]);
    memset(texels[1], 90, sizeof texels[1]);
    api->CreateTexture(3, 4, 4, texels[0], 4, 4, 0);
    api->CreateTexture(5, 4, 4, texels[1], 4, 4, 0);
    camera = ::Camera;
    target = ::Target;
    Look(CVector{0, 0, -10}, CVector{0, 0, 0});
    actual = ActualScene;
    ActualScene = q;
    GenereThunderBolt();
    for (ThunderBoltBank& b : BanksOfThunderBolts) b.ResetThunder();
    ThunderBoltsBank = 0;
    Position_random = 0;
    gStates.clear();
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    // The strip's buffer belongs to this back end.
    vbThunderBolt.Release();
    for (ThunderBoltBank& b : BanksOfThunderBolts) b.ResetThunder();
    ThunderBoltsBank = 0;
    FOG_nt = 0;
    ActualScene = actual;
    ::Camera = camera;
    ::Target = target;
    RenderedSceneTest::TearDown();
  }

  void Look(const CVector& from, const CVector& to) {
    ::Camera = from;
    ::Target = to;
    CMatrix view;
    view.View(from, to - from, 0);
    api->LoadViewMatrix(view);
  }
  // Draws of the bolt strip since StartRecordingDraws.
  std::vector<SeenDraw> BoltDraws() {
    std::vector<SeenDraw> out;
    for (const SeenDraw& d : SeenDraws())
      if (d.geometry == &vbThunderBolt) out.push_back(d);
    return out;
  }
  static CVector StripVertex(int k) {
    const float* p = vbThunderBolt.positions + 3 * k;
    return CVector{p[0], p[1], p[2]};
  }
  static std::vector<float> StripPositions() {
    return std::vector<float>(vbThunderBolt.positions, vbThunderBolt.positions + 3 * THUNDERBOLT_VERTICES);
  }
};

// ---------------------------------------------------------------------------
// Fog.

TEST(FogHeading, AngleRotationInTheXZPlane) {
  const CVector o{0, 0, 0};
  const struct {
    const char* name;
    CVector to;
    float angle;
  } rows[] = {
      {"along +x", {1, 0, 0}, 0},
      {"along +z", {0, 0, 1}, kPi / 2},
      {"along -z", {0, 0, -1}, -kPi / 2},
      {"along -x", {-1, 0, 0}, kPi},
      {"between -x and -z", {-1, 0, -1}, -3 * kPi / 4},
      {"height ignored", {3, 7, 3}, kPi / 4},
      {"to the start point", {0, 0, 0}, kPi / 2},
      {"not a number", {NAN, 0, NAN}, kPi / 2},
  };
  for (const auto& row : rows) EXPECT_NEAR(angle_rotation(o, row.to), row.angle, 1e-6f) << row.name;
}

// One layer: the whole target at the screen depth of z, two texture widths across
// shifted by the heading, a vertical span of z h / (10 focal), the fog colour at
// 0.15; the fog texture bound and the texture offset given back.
TEST_F(FogBoltsTest, FogLayerQuadScrollsWithTheHeading) {
  FOG_nt = 5;
  R_FOG = 50, G_FOG = 25, B_FOG = 100;
  const struct {
    const char* name;
    CVector to;
    float u0, u1;
  } rows[] = {
      {"looking along +x", {1, 0, 0}, -0.5f, 1.5f},
      {"looking along +z", {0, 0, 1}, -0.75f, 1.25f},
      {"looking along -x", {-1, 0, 0}, -1.0f, 1.0f},
  };
  const float z = 20, zn = api->zNear, zf = api->zFar;
  // Left-handed perspective: depth zf / (zf - zn) (1 - zn / z) over a 0..1 viewport.
  const float depth = zf / (zf - zn) * (1 - zn / z);
  const float v = z * 48 / (32 * 10);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Look(CVector{0, 0, 0}, row.to);
    api->SetTextureTranslate(7);
    api->Flush();
    DrawBrouillard(64, 48, z, 0);
    EXPECT_EQ(api->textureTranslate, 7);
    EXPECT_EQ(api->textures[0], 5);
    ASSERT_EQ(api->quadCount, 1);
    const CVertexBuffer& b = api->quads;
    const float us[4] = {row.u0, row.u1, row.u1, row.u0}, vs[4] = {-v, -v, v, v};
    const float xs[4] = {-32, 32, 32, -32}, ys[4] = {-24, -24, 24, 24};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(b.texcoords0[2 * k], us[k], 1e-5f) << k;
      EXPECT_NEAR(b.texcoords0[2 * k + 1], vs[k], 1e-5f) << k;
      EXPECT_FLOAT_EQ(b.positions[3 * k], xs[k]) << k;
      EXPECT_FLOAT_EQ(b.positions[3 * k + 1], ys[k]) << k;
      EXPECT_NEAR(b.positions[3 * k + 2], depth, 1e-5f) << k;
      EXPECT_FLOAT_EQ(b.colours[4 * k], 0.5f);
      EXPECT_FLOAT_EQ(b.colours[4 * k + 1], 0.25f);
      EXPECT_FLOAT_EQ(b.colours[4 * k + 2], 1.0f);
      EXPECT_FLOAT_EQ(b.colours[4 * k + 3], 0.15f);
    }
  }
  api->Flush();
  api->SetTextureTranslate(0);
  R_FOG = G_FOG = B_FOG = 100;
}

// Nothing queued without a scene interface, or at a depth with no screen depth.
TEST_F(FogBoltsTest, FogLayerNeedsASceneInterfaceAndADepth) {
  ActualScene = nullptr;
  DrawBrouillard(64, 48, 20, 0);
  EXPECT_EQ(api->quadCount, 0);
  ActualScene = q;
  DrawBrouillard(64, 48, 0, 0);
  EXPECT_EQ(api->quadCount, 0);
}

TEST(FogGlobals, StartValues) {
  EXPECT_EQ(FOG_set, 0);
  EXPECT_EQ(FOG_nt, 0);
  EXPECT_EQ(R_FOG, 100);
  EXPECT_EQ(G_FOG, 100);
  EXPECT_EQ(B_FOG, 100);
  EXPECT_EQ(FOG_zfar1, 0.0f);
  EXPECT_EQ(FOG_zfar2, 50.0f);
  EXPECT_EQ(BROUILLARD_NB, 20);
}

// ---------------------------------------------------------------------------
// Banks.

TEST_F(FogBoltsTest, BankHoldsFiveHundredTwelve) {
  ThunderBoltBank& bank = BanksOfThunderBolts[0];
  for (int i = 0; i < THUNDERBOLTS; ++i) ASSERT_EQ(AddThunder(CVector{(float)i, 0, 0}, CVector{0, 1, 0}, 3), i);
  EXPECT_EQ(AddThunder(CVector{1, 1, 1}, CVector{2, 2, 2}, 3), -1);
  EXPECT_EQ(bank.AddThunder(CVector{1, 1, 1}, CVector{2, 2, 2}, 3), -1);
  EXPECT_EQ(GetNBThunder(), THUNDERBOLTS);
  EXPECT_EQ(bank.bolts[THUNDERBOLTS - 1].A.x, 511.0f);
}

// A new bolt is opaque and starts its shapes where the table now stands, which
// adding does not move; deleting copies the last bolt over the one deleted.
TEST_F(FogBoltsTest, AddSetAndDeleteBolts) {
  Position_random = 77;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(AddThunder(CVector{(float)i, 0, 0}, CVector{(float)i, 5, 0}, 10 + i), i);
  EXPECT_EQ(Position_random, 77);
  const CThunderBolt& first = BanksOfThunderBolts[0].bolts[0];
  EXPECT_EQ(first.alpha, 1.0f);
  EXPECT_EQ(first.random_position, 77);
  EXPECT_EQ(first.reserved, 0);
  EXPECT_EQ(first.nt, 10);

  ASSERT_EQ(DelThunder(0), 0);
  EXPECT_EQ(GetNBThunder(), 2);
  CVector a{}, b{};
  ASSERT_EQ(GetThunderA(0, &a), 0);
  ASSERT_EQ(GetThunderB(0, &b), 0);
  EXPECT_EQ(a.x, 2.0f);
  EXPECT_EQ(b.y, 5.0f);
  EXPECT_EQ(BanksOfThunderBolts[0].bolts[0].nt, 12);
  ASSERT_EQ(GetThunderA(1, &a), 0);
  EXPECT_EQ(a.x, 1.0f);

  float alpha = 0;
  ASSERT_EQ(AlphaThunder(1, 0.25f), 0);
  ASSERT_EQ(GetAlphaThunder(1, &alpha), 0);
  EXPECT_EQ(alpha, 0.25f);
  // Set gives full opacity again, and may write past the count without raising it.
  ASSERT_EQ(SetThunder(1, CVector{9, 9, 9}, CVector{8, 8, 8}, 4), 0);
  ASSERT_EQ(GetAlphaThunder(1, &alpha), 0);
  EXPECT_EQ(alpha, 1.0f);
  ASSERT_EQ(SetThunder(300, CVector{9, 9, 9}, CVector{8, 8, 8}, 4), 0);
  EXPECT_EQ(GetNBThunder(), 2);
  EXPECT_EQ(ResetThunder(), 0);
  EXPECT_EQ(GetNBThunder(), 0);
}

// Bank numbers and indexes outside what is held are refused with -1, and nothing
// is written: not the bank, not the caller's vector or alpha.
TEST_F(FogBoltsTest, RefusalsWriteNothing) {
  ASSERT_EQ(AddThunder(CVector{1, 2, 3}, CVector{4, 5, 6}, 3), 0);
  ASSERT_EQ(AddThunder(CVector{7, 8, 9}, CVector{1, 1, 1}, 3), 1);
  const ThunderBoltBank before = BanksOfThunderBolts[0];
  const CVector untouched{-7, -7, -7};
  CVector v = untouched;
  float alpha = -3;
  const struct {
    const char* name;
    int bank;
    int (*call)(CVector*, float*);
  } rows[] = {
      {"add, bank -1", -1, [](CVector*, float*) { return AddThunder(CVector{}, CVector{}, 0); }},
      {"add, bank 16", 16, [](CVector*, float*) { return AddThunder(CVector{}, CVector{}, 0); }},
      {"set, bank 16", 16, [](CVector*, float*) { return SetThunder(0, CVector{}, CVector{}, 0); }},
      {"count, bank 16", 16, [](CVector*, float*) { return GetNBThunder(); }},
      {"reset, bank -1", -1, [](CVector*, float*) { return ResetThunder(); }},
      {"A, bank 16", 16, [](CVector* out, float*) { return GetThunderA(0, out); }},
      {"B, bank -1", -1, [](CVector* out, float*) { return GetThunderB(0, out); }},
      {"alpha, bank 16", 16, [](CVector*, float* out) { return GetAlphaThunder(0, out); }},
      {"set alpha, bank 16", 16, [](CVector*, float*) { return AlphaThunder(0, 0.5f); }},
      {"delete, bank 16", 16, [](CVector*, float*) { return DelThunder(0); }},
      {"set 512", 0, [](CVector*, float*) { return SetThunder(512, CVector{}, CVector{}, 0); }},
      {"set -1", 0, [](CVector*, float*) { return SetThunder(-1, CVector{}, CVector{}, 0); }},
      {"A of bolt 2 of two", 0, [](CVector* out, float*) { return GetThunderA(2, out); }},
      {"B of bolt -1", 0, [](CVector* out, float*) { return GetThunderB(-1, out); }},
      {"A into nothing", 0, [](CVector*, float*) { return GetThunderA(0, nullptr); }},
      {"alpha of bolt 2", 0, [](CVector*, float* out) { return GetAlphaThunder(2, out); }},
      {"alpha into nothing", 0, [](CVector*, float*) { return GetAlphaThunder(0, nullptr); }},
      {"set alpha of bolt 2", 0, [](CVector*, float*) { return AlphaThunder(2, 0.5f); }},
      {"delete bolt 2", 0, [](CVector*, float*) { return DelThunder(2); }},
      {"delete bolt -1", 0, [](CVector*, float*) { return DelThunder(-1); }},
  };
  for (const auto& row : rows) {
    ThunderBoltsBank = row.bank;
    EXPECT_EQ(row.call(&v, &alpha), -1) << row.name;
    ThunderBoltsBank = 0;
    EXPECT_EQ(memcmp(&BanksOfThunderBolts[0], &before, sizeof before), 0) << row.name;
    EXPECT_EQ(memcmp(&v, &untouched, sizeof v), 0) << row.name;
    EXPECT_EQ(alpha, -3.0f) << row.name;
  }
  for (int b = 1; b < THUNDERBOLT_BANKS; ++b) EXPECT_EQ(BanksOfThunderBolts[b].count, 0);

  // An empty bank has no bolt to delete.
  ThunderBoltsBank = 4;
  EXPECT_EQ(DelThunder(0), -1);
  EXPECT_EQ(GetNBThunder(), 0);
}

// ---------------------------------------------------------------------------
// Shapes.

// The classic C-library generator (seed 1, 214013, 2531011, bits 16 to 30), in
// python: 41, 18467, 6334, 26500 ... 17902, 29873; the 1024 values sum to 16796994.
TEST_F(FogBoltsTest, RandomTableIsTheStartOfTheReproducibleSource) {
  EXPECT_EQ(Random_values[0], 41);
  EXPECT_EQ(Random_values[1], 18467);
  EXPECT_EQ(Random_values[2], 6334);
  EXPECT_EQ(Random_values[3], 26500);
  EXPECT_EQ(Random_values[1022], 17902);
  EXPECT_EQ(Random_values[1023], 29873);
  long sum = 0;
  for (int i = 0; i < THUNDERBOLT_RANDOM; ++i) {
    sum += Random_values[i];
    ASSERT_EQ(Random_values[i], FILE_RAND[i]) << i;
  }
  EXPECT_EQ(sum, 16796994);

  Position_random = 1023;
  EXPECT_EQ(rand2(), 29873);
  EXPECT_EQ(Position_random, 0);
  EXPECT_EQ(rand2(), 41);
  EXPECT_EQ(Position_random, 1);
}

TEST_F(FogBoltsTest, RecursTBConsumptionAndEnds) {
  const CVector p{1, 2, 3}, q{4, -5, 6}, marker{99, 99, 99};
  for (CVector& t : TB) t = marker;
  // Equal indexes: nothing written, nothing taken.
  Position_random = 10;
  RecursTB(4, 4, p, q);
  EXPECT_EQ(Position_random, 10);
  for (const CVector& t : TB) EXPECT_EQ(memcmp(&t, &marker, sizeof t), 0);
  // Indexes 4 and 5: the two points, two values taken.
  RecursTB(4, 5, p, q);
  EXPECT_EQ(Position_random, 12);
  EXPECT_EQ(memcmp(&TB[4], &p, sizeof p), 0);
  EXPECT_EQ(memcmp(&TB[5], &q, sizeof q), 0);
  EXPECT_EQ(memcmp(&TB[3], &marker, sizeof q), 0);
  EXPECT_EQ(memcmp(&TB[6], &marker, sizeof q), 0);
  // Indexes outside the 14 points are refused.
  RecursTB(0, 14, p, q);
  RecursTB(-1, 3, p, q);
  EXPECT_EQ(Position_random, 12);
  EXPECT_EQ(memcmp(&TB[0], &marker, sizeof q), 0);
  // 0 to 13: 25 calls of two values each, counted round the end of the table.
  Position_random = 1000;
  RecursTB(0, 13, p, q);
  EXPECT_EQ(Position_random, (1000 + 50) % 1024);
  EXPECT_EQ(memcmp(&TB[0], &p, sizeof p), 0);
  EXPECT_EQ(memcmp(&TB[13], &q, sizeof q), 0);
  for (const CVector& t : TB) EXPECT_NE(memcmp(&t, &marker, sizeof t), 0);
}

// From (0, 0, 0) to (14, 0, 0) at table position 0 the first midpoint, point 6,
// moves by (41 % 100 - 50) x 0.0025 x 14 = -0.315 along (0, -1, 0) and by
// (18467 % 100 - 50) x 0.0025 x 14 = 0.595 along (0, 0, -1), the two unit vectors
// across +x.
TEST_F(FogBoltsTest, RecursTBFirstMidpoint) {
  Position_random = 0;
  RecursTB(0, 13, CVector{0, 0, 0}, CVector{14, 0, 0});
  EXPECT_NEAR(TB[6].x, 7.0f, 1e-5f);
  EXPECT_NEAR(TB[6].y, 0.315f, 1e-5f);
  EXPECT_NEAR(TB[6].z, -0.595f, 1e-5f);
  // A bolt of no length stays on its point.
  RecursTB(0, 13, CVector{2, 2, 2}, CVector{2, 2, 2});
  for (const CVector& t : TB) EXPECT_EQ(Distance(t, CVector{2, 2, 2}), 0.0f);
}

// The strip: 28 vertices and 52 triangles, each segment two triangles facing one
// way and two the other; vertex pairs |B - A| / 70 either side of every point, the
// first pair around A and the last around B.
TEST_F(FogBoltsTest, StripRunsFromAToBAtItsWidth) {
  ASSERT_EQ(ThunderBolt.nVertices, 28);
  ASSERT_EQ(ThunderBolt.nFaces, 52);
  ASSERT_EQ(vbThunderBolt.vertex_capacity, 28);
  ASSERT_EQ(vbThunderBolt.index_capacity, 156);
  for (int i = 0; i < 28; ++i) {
    EXPECT_EQ(ThunderBolt.Vertices[i].Map.x, (float)(i & 1));
    EXPECT_FLOAT_EQ(ThunderBolt.Vertices[i].Map.y, 1.0f / 3);
  }

  // Upright, as the strip's width lies across the view and level.
  const CVector a{0.5f, -4, 0.25f}, b{-0.5f, 3, 0};
  Position_random = 500;
  ThunderBoltAnim(a, b, 0.5f);
  EXPECT_EQ(Position_random, 550);
  const float w = Distance(b, a) / 70;
  for (int i = 0; i < THUNDERBOLT_POINTS; ++i) {
    const CVector l = ThunderBolt.Vertices[2 * i].Stok, r = ThunderBolt.Vertices[2 * i + 1].Stok;
    EXPECT_NEAR(Distance(l, r) / 2, w, 1e-5f) << i;
    EXPECT_NEAR(Distance((l + r) / 2, TB[i]), 0, 1e-5f) << i;
    // Across the view and level.
    EXPECT_NEAR((r - l).dot(::Camera - ::Target), 0, 1e-4f) << i;
    EXPECT_NEAR(r.y - l.y, 0, 1e-5f) << i;
  }
  const CVector first = (ThunderBolt.Vertices[0].Stok + ThunderBolt.Vertices[1].Stok) / 2;
  const CVector last = (ThunderBolt.Vertices[26].Stok + ThunderBolt.Vertices[27].Stok) / 2;
  EXPECT_NEAR(Distance(first, a), 0, 1e-5f);
  EXPECT_NEAR(Distance(last, b), 0, 1e-5f);
  for (int i = 0; i < 28; ++i) EXPECT_EQ(ThunderBolt.Vertices[i].Diffuse.a, 0.5f);

  // Faces 4i, 4i + 1 share one facing, 4i + 2, 4i + 3 the other.
  for (int s = 0; s < 13; ++s) {
    float facing[4];
    for (int k = 0; k < 4; ++k) {
      const CFace& f = ThunderBolt.Faces[4 * s + k];
      for (int c : {f.v0, f.v1, f.v2}) EXPECT_TRUE(c >= 2 * s && c <= 2 * s + 3) << s;
      CVector n;
      n.cross(ThunderBolt.Vertices[f.v1].Stok - ThunderBolt.Vertices[f.v0].Stok,
              ThunderBolt.Vertices[f.v2].Stok - ThunderBolt.Vertices[f.v0].Stok);
      facing[k] = n.dot(::Camera - ::Target);
    }
    EXPECT_GT(facing[0] * facing[1], 0) << s;
    EXPECT_GT(facing[2] * facing[3], 0) << s;
    EXPECT_LT(facing[0] * facing[2], 0) << s;
  }
}

// ---------------------------------------------------------------------------
// Drawing.

// Depth tested without writes, added onto the target, the world at identity;
// each bolt one draw of 52 triangles with the diffuse effect, its texture and the
// view x projection; then blending off, depth writes back and the world up at
// (0, -1, 0).
TEST_F(FogBoltsTest, DrawStatesAndParameters) {
  ASSERT_EQ(AddThunder(CVector{-2, 0, 0}, CVector{2, 0, 0}, 3), 0);
  ASSERT_EQ(AddThunder(CVector{-2, 1, 0}, CVector{2, 1, 0}, 5), 1);
  ASSERT_EQ(AddThunder(CVector{-2, -1, 0}, CVector{2, -1, 0}, 3), 2);
  ASSERT_EQ(AlphaThunder(1, 0.25f), 0);
  CMatrix shifted;
  shifted.Id();
  shifted.Translation(CVector{5, 5, 5});
  api->LoadWorldMatrix(shifted);
  api->paramsObserver = RecordState;
  AffThunderBolts();
  api->paramsObserver = nullptr;

  ASSERT_GE(gStates.size(), 5u);
  EXPECT_EQ(gStates[0], std::make_pair(1, 1));
  EXPECT_EQ(gStates[1], std::make_pair(1, 17));
  EXPECT_EQ(gStates[2], std::make_pair(6, 18));
  EXPECT_EQ(gStates[gStates.size() - 2], std::make_pair(6, 0));
  EXPECT_EQ(gStates.back(), std::make_pair(1, 1));
  EXPECT_FLOAT_EQ(up.x, 0);
  EXPECT_FLOAT_EQ(up.y, -1);
  EXPECT_FLOAT_EQ(up.z, 0);

  const std::vector<SeenDraw> draws = BoltDraws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(SeenDraws().size(), 3u);
  // The view reaches the effects turned over in y, as CalcViewProj gives it.
  CMatrix viewProj;
  api->CalcViewProj(&viewProj);
  for (const SeenDraw& d : draws) {
    EXPECT_EQ(d.effect, &effect_hll_diffuse);
    EXPECT_TRUE(d.record->indexed);
    EXPECT_EQ(d.record->count, 156u);
    EXPECT_TRUE(d.record->pipeline.colour[0].blendingEnabled);
    EXPECT_EQ(d.record->pipeline.colour[0].sourceRGBBlendFactor, (duzod::UInteger)duzod::BlendFactorSourceAlpha);
    EXPECT_EQ(d.record->pipeline.colour[0].destinationRGBBlendFactor, (duzod::UInteger)duzod::BlendFactorOne);
    EXPECT_FALSE(d.record->depthStencil.depthWriteEnabled);
    EXPECT_NE(d.record->depthStencil.depthCompareFunction, (duzod::UInteger)duzod::CompareFunctionAlways);
    float world[16], vp[16];
    ASSERT_TRUE(DrawMatrix(d, "WORLD", world));
    ASSERT_TRUE(DrawMatrix(d, "VIEWPROJ", vp));
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(world[k], k % 5 == 0 ? 1.0f : 0.0f) << k;
      EXPECT_NEAR(vp[k], viewProj.m[k], 1e-5f) << k;
    }
  }
  // Bolts 0 and 2 share slot 3, bolt 1 draws with slot 5.
  EXPECT_NE(draws[0].record->fragmentTextures[0], 0u);
  EXPECT_EQ(draws[0].record->fragmentTextures[0], draws[2].record->fragmentTextures[0]);
  EXPECT_NE(draws[0].record->fragmentTextures[0], draws[1].record->fragmentTextures[0]);
  // The last bolt's strip is what the buffer holds: opaque white.
  for (int k = 0; k < 28; ++k)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(vbThunderBolt.colours[4 * k + c], 1.0f);
}

// The buffer's colours carry the bolt's alpha.
TEST_F(FogBoltsTest, DrawColoursCarryTheAlpha) {
  ASSERT_EQ(AddThunder(CVector{-2, 0, 0}, CVector{2, 0, 0}, 3), 0);
  ASSERT_EQ(AlphaThunder(0, 0.375f), 0);
  AffThunderBolts();
  ASSERT_EQ(BoltDraws().size(), 1u);
  for (int k = 0; k < 28; ++k) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(vbThunderBolt.colours[4 * k + c], 1.0f);
    EXPECT_EQ(vbThunderBolt.colours[4 * k + 3], 0.375f);
  }
}

// The same bolt drawn in two frames takes two shapes, its table position 50 on each
// time, and always ends at B.
TEST_F(FogBoltsTest, SameBoltTwoFramesTwoShapes) {
  const CVector a{-3, 0, 0}, b{3, 1, 0};
  Position_random = 1000;
  ASSERT_EQ(AddThunder(a, b, 3), 0);
  AffThunderBolts();
  EXPECT_EQ(BanksOfThunderBolts[0].bolts[0].random_position, (1000 + 50) % 1024);
  const std::vector<float> once = StripPositions();
  AffThunderBolts();
  EXPECT_EQ(BanksOfThunderBolts[0].bolts[0].random_position, (1000 + 100) % 1024);
  const std::vector<float> twice = StripPositions();
  EXPECT_NE(once, twice);
  EXPECT_EQ(BoltDraws().size(), 2u);
  EXPECT_NEAR(Distance((StripVertex(26) + StripVertex(27)) / 2, b), 0, 1e-5f);
  EXPECT_NEAR(Distance((StripVertex(0) + StripVertex(1)) / 2, a), 0, 1e-5f);
  EXPECT_NEAR(Distance(StripVertex(26), StripVertex(27)) / 2, Distance(b, a) / 70, 1e-5f);
}

// Nothing is drawn and no state is set: for a current bank outside the table, with
// neither a scene interface nor the program's own with video, or before the strip
// is built.
TEST_F(FogBoltsTest, DrawsNothingWithoutBankInterfaceOrStrip) {
  for (int bank : {0, 16, -1}) {
    ThunderBoltsBank = bank;
    AddThunder(CVector{-2, 0, 0}, CVector{2, 0, 0}, 3);
  }
  ThunderBoltsBank = 0;
  const int position = BanksOfThunderBolts[0].bolts[0].random_position;
  api->paramsObserver = RecordState;
  for (int bank : {16, -1, 1000}) {
    ThunderBoltsBank = bank;
    AffThunderBolts();
  }
  ThunderBoltsBank = 0;
  ActualScene = nullptr;
  AffThunderBolts();
  ActualScene = q;
  vbThunderBolt.Release();
  AffThunderBolts();
  api->paramsObserver = nullptr;
  EXPECT_TRUE(gStates.empty());
  EXPECT_TRUE(SeenDraws().empty());
  EXPECT_EQ(BanksOfThunderBolts[0].bolts[0].random_position, position);
}

}  // namespace
