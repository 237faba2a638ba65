// The sun's flares on the recording back end (the quads queued, their sizes,
// depths and colours, and the states of the two draws) and the daylight test of
// a point (no world objects or BSP, the shadowing array, the BSP, the vegetals).
#include <gtest/gtest.h>

#include <vector>

#include "platform/duzodkit/duzod_record.h"
#include "render/api.h"
#include "scene/lighting/lightbsp.h"
#include "scene/qel.h"
#include "scene_fixture.h"
#include "world/vegetal.h"

namespace {

// Projected depth of view depth z under the interface's perspective (near 0.1,
// far 3000, depth 0 to 1): far / (far - near) x (1 - near / z), in doubles.
double DepthOf(double z) {
  const double zn = (double)0.1f, zf = 3000.0;
  return zf / (zf - zn) * (1 - zn / z);
}

// One queued quad in target pixels: corner, sides, depth and colour.
struct Queued {
  float x, y, w, h, z;
  float r, g, b, a;
};

class SunFlareTest : public RenderedSceneTest {
 protected:
  int width = 0, height = 0;

  // A target of w x h pixels, focal 1, the eye at the scene's camera looking
  // along dir, a flare texture at 1022, inside a frame.
  void Video(int w, int h, CVector dir = CVector{0, 0, 1}) {
    width = w, height = h;
    ASSERT_EQ(api->InitVideoWindowed(w, h, 0), 1);
    api->SetViewport(0, 0, w, h);
    api->focal = 1;
    api->SetProjection();
    q->Camera = CVector{0, 0, 0};
    Look(dir);
    static char white[4 * 4 * 4];
    memset(white, 255, sizeof white);
    api->CreateTexture(1022, 4, 4, white, 4, 4, 0);
    ASSERT_TRUE(api->BEGIN());
    q->DayLightColor.Init(0.9f, 0.7f, 0.4f);
    q->dayLightScale = 1;
    q->inverseCulling = 0;
    duzod::record::SetLogging(true);
    DuzodClearLog();
    duzod::record::ClearLog();
  }
  // A new interface in place of the one the fixture made.
  void NewInterface() {
    if (api->videoReady) {
      api->END();
      api->FreeVideo();
    }
    delete api;
    FreeBuiltins();
    TheClass3DAPI = nullptr;
    api = new C3DAPI;
    q->Renderer = api;
  }
  void Look(CVector dir) {
    CMatrix v;
    v.View(q->Camera, dir, 0);
    api->LoadViewMatrix(v);
  }
  void TearDown() override {
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->dayLightScale = 1;
    q->inverseCulling = 0;
    RenderedSceneTest::TearDown();
  }

  // Runs draw with no flush able to run, and returns every quad it queued.
  template <class Draw>
  std::vector<Queued> QueuedBy(Draw draw) {
    api->drawingBatch = 1;
    draw();
    api->drawingBatch = 0;
    std::vector<Queued> out;
    for (int k = 0; k < api->quadCount; ++k) {
      const Vertex a = At(api->quads, 4 * k), c = At(api->quads, 4 * k + 2);
      out.push_back(Queued{a.x + width / 2.0f, a.y + height / 2.0f, c.x - a.x, c.y - a.y, a.z, a.r, a.g, a.b, a.a});
    }
    api->quadCount = 0;
    return out;
  }
};

void ExpectQuad(const Queued& got, float x, float y, float side, double depth, float r, float g, float b,
                float a) {
  EXPECT_NEAR(got.x, x, 1e-3f);
  EXPECT_NEAR(got.y, y, 1e-3f);
  EXPECT_NEAR(got.w, side, 1e-4f);
  EXPECT_NEAR(got.h, side, 1e-4f);
  EXPECT_NEAR(got.z, depth, 1e-6);
  EXPECT_FLOAT_EQ(got.r, r);
  EXPECT_FLOAT_EQ(got.g, g);
  EXPECT_FLOAT_EQ(got.b, b);
  EXPECT_NEAR(got.a, a, 1e-6f);
}

// ---------------------------------------------------------------------------
// The disc and its glare.

// Looking straight at the sun, the disc point at view depth 100 and the glare
// point at 5: half-size 64 / (100 x width / 1920), the glare's five times it.
TEST_F(SunFlareTest, DiscAndGlareSizesFollowTheTargetWidth) {
  const struct {
    const char* name;
    int width, height;
    int inverse;
    float disc;  // half-size
  } rows[] = {
      {"1920 pixels", 1920, 1080, 0, 0.64f},
      {"960 pixels: doubled", 960, 540, 0, 1.28f},
      {"mirrored: white halo twice, no glare", 1920, 1080, 1, 0.64f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NewInterface();
    Video(row.width, row.height);
    q->DayLightVector = CVector{0, 0, -1};
    q->inverseCulling = row.inverse;
    const std::vector<Queued> quads = QueuedBy([&] { q->DrawDayLight(); });
    const float cx = row.width / 2.0f, cy = row.height / 2.0f, s = row.disc;
    ASSERT_EQ(quads.size(), row.inverse ? 3u : 2u);
    ExpectQuad(quads[0], cx - s, cy - s, 2 * s, DepthOf(99.6), 0.9f, 0.7f, 0.4f, 1);
    if (row.inverse) {
      for (int k = 1; k < 3; ++k) ExpectQuad(quads[k], cx - 2 * s, cy - 2 * s, 4 * s, DepthOf(99.6), 1, 1, 1, 1);
    } else {
      ExpectQuad(quads[1], cx - 5 * s, cy - 5 * s, 10 * s, DepthOf(5), 0.9f, 0.7f, 0.4f, 1);
    }
  }
}

// Alpha is the cosine between the view and the sun, 0 from a right angle on;
// inside a mirror the sun behind the camera is still drawn, with alpha 0.
TEST_F(SunFlareTest, AlphaIsHowMuchTheCameraFacesTheSun) {
  Video(1920, 1080);
  const float c60 = 0.5f, s60 = 0.8660254f;
  const struct {
    const char* name;
    CVector toSun;
    CVector eye, dir;
    bool mirror;  // the scene drawn mirrored about y = 0
    float alpha;
  } rows[] = {
      {"straight at it", {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, false, 1},
      {"60 degrees off", {s60, 0, c60}, {0, 0, 0}, {0, 0, 1}, false, 0.5f},
      {"looking down at its mirror image", {0, 1, 0}, {0, 10, 0}, {0, -1, 0}, true, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->Camera = row.eye;
    Look(row.dir);
    CMatrix m;
    m.Id();
    if (row.mirror) m.Reflection(0, 1, 0, 0);
    api->LoadReflectionMatrix(m);
    q->DayLightVector = -row.toSun;
    const std::vector<Queued> quads = QueuedBy([&] { q->DrawDayLight(); });
    ASSERT_EQ(quads.size(), 2u);
    for (const Queued& quad : quads) EXPECT_NEAR(quad.a, row.alpha, 1e-6f);
  }
}

// The disc is tested against depth without writing, the glare drawn over
// everything; both add (source alpha, one) with the flare texture, and depth
// writes are on again after. Behind the eye nothing is drawn, but the states
// are set all the same.
TEST_F(SunFlareTest, DrawsAndStates) {
  using namespace duzod;
  Video(800, 600);
  q->DayLightVector = CVector{0, 0, -1};
  api->SetParams(21, 264);
  q->DrawDayLight();
  ASSERT_EQ(DuzodCountApplied("MTLDrawPrimitives"), 2);
  ASSERT_EQ(record::Draws().size(), 2u);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", k)->pointers[0], &api->quads);
    EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", k)->ints[0], 6);
    const record::DrawRecord& d = record::Draws()[(size_t)k];
    EXPECT_FALSE(d.depthStencil.depthWriteEnabled);
    EXPECT_TRUE(d.pipeline.colour[0].blendingEnabled);
    EXPECT_EQ(d.pipeline.colour[0].sourceRGBBlendFactor, (UInteger)BlendFactorSourceAlpha);
    EXPECT_EQ(d.pipeline.colour[0].destinationRGBBlendFactor, (UInteger)BlendFactorOne);
  }
  EXPECT_NE(record::Draws()[0].depthStencil.depthCompareFunction, (UInteger)CompareFunctionAlways);
  EXPECT_EQ(record::Draws()[1].depthStencil.depthCompareFunction, (UInteger)CompareFunctionAlways);
  EXPECT_EQ(api->textures[0], 1022);
  EXPECT_EQ(api->alphaTest, 0);
  EXPECT_EQ(DuzodGetState()->depth_mode, 3);

  // Mirrored: the disc and its two halo quads in one draw.
  DuzodClearLog();
  q->inverseCulling = 1;
  q->DrawDayLight();
  ASSERT_EQ(DuzodCountApplied("MTLDrawPrimitives"), 1);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->ints[0], 18);

  // The sun behind the camera.
  DuzodClearLog();
  q->inverseCulling = 0;
  q->DayLightVector = CVector{0, 0, 1};
  api->SetParams(21, 264);
  api->SetParams(1, 0);
  q->DrawDayLight();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
  EXPECT_EQ(api->alphaTest, 0);
  EXPECT_EQ(DuzodGetState()->depth_mode, 3);
}

// ---------------------------------------------------------------------------
// The flare towards a point.

// Half-size 64 x scale x focal / depth whatever the width, corner (sx - s,
// sy - s) and side s; mirrored, two white quads of side 4 s from the same
// corner. The alpha test is left as it was.
TEST_F(SunFlareTest, LightVectorQuarterFlare) {
  const struct {
    const char* name;
    int width, height;
    int inverse;
  } rows[] = {
      {"1920 pixels", 1920, 1080, 0},
      {"960 pixels: the same size", 960, 540, 0},
      {"mirrored", 1920, 1080, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NewInterface();
    Video(row.width, row.height);
    q->dayLightScale = 10;
    q->inverseCulling = row.inverse;
    api->SetParams(21, 264);
    const std::vector<Queued> quads = QueuedBy([&] { q->DrawLightVector(CVector{0, 0, 300}); });
    EXPECT_EQ(api->alphaTest, 1);
    const float cx = row.width / 2.0f, cy = row.height / 2.0f, s = 6.4f;
    ASSERT_EQ(quads.size(), row.inverse ? 3u : 1u);
    ExpectQuad(quads[0], cx - s, cy - s, s, DepthOf(99.6), 0.9f, 0.7f, 0.4f, 1);
    for (size_t k = 1; k < quads.size(); ++k) ExpectQuad(quads[k], cx - s, cy - s, 4 * s, DepthOf(99.6), 1, 1, 1, 1);
  }
}

// ---------------------------------------------------------------------------
// The daylight test.

class SunFlareDaylightTest : public SceneTest {
 protected:
  CBSPLight* bsp = nullptr;
  std::vector<CVegetal*> vegetals;
  unsigned char* cells = nullptr;

  void TearDown() override {
    Reset();
    SceneTest::TearDown();
  }
  // Takes away the BSP, the vegetals and the array these tests gave the scene.
  void Reset() {
    q->BSPDayLight = nullptr;
    delete bsp;
    bsp = nullptr;
    for (int v = 0; v < q->nbVegetals; ++v) q->Vegetals[v] = VegetalPair{nullptr, nullptr};
    q->nbVegetals = 0;
    for (CVegetal* v : vegetals) delete v;
    vegetals.clear();
    q->shadowingArray.Data = nullptr;
    free(cells);
    cells = nullptr;
    for (int a = 0; a < 3; ++a) q->shadowingCounts[a] = -1;
  }
  // A daylight BSP that lights y >= 0 and shadows what lies below.
  void Bsp() {
    bsp = new CBSPLight;
    CBSPLightNode* lit = new CBSPLightNode{1, 0, 0, {nullptr, nullptr}, 0, 0, 0, 0};
    CBSPLightNode* dark = new CBSPLightNode{0, 0, 0, {nullptr, nullptr}, 0, 0, 0, 0};
    bsp->Roots.Add(new CBSPLightNode{255, 0, 0, {lit, dark}, 0, 1, 0, 0});
    q->BSPDayLight = bsp;
  }
  void EmptyBsp() {
    bsp = new CBSPLight;
    q->BSPDayLight = bsp;
  }
  // A 2 x 2 x 2 array over (0, 0, 0) to (20, 8, 20), cells of 10 x 4 x 10; nx 0
  // gives it no cells.
  void Array(int nx = 2) {
    static const unsigned char bits[8] = {1, 0, 0, 1, 1, 0, 1, 0};  // at (k ny + j) nx + i
    cells = (unsigned char*)malloc(sizeof bits);
    memcpy(cells, bits, sizeof bits);
    q->shadowingArray.Data = cells;
    q->shadowingCounts[0] = nx, q->shadowingCounts[1] = 2, q->shadowingCounts[2] = 2;
    q->shadowingMin = CVector{0, 0, 0};
    q->shadowingScale = CVector{0.1f, 0.25f, 0.1f};
  }
  void Vegetal(CVector position) {
    CVegetal* v = new CVegetal;
    v->position = position;
    vegetals.push_back(v);
    q->Vegetals[q->nbVegetals++] = VegetalPair{v, v};
  }
};

TEST_F(SunFlareDaylightTest, WhatAnswersForAPoint) {
  const CVector below{5, -1, 5}, above{5, 1, 5};
  const struct {
    const char* name;
    bool world, bsp, emptyBsp, array, zeroCells, vegetal;
    CVector p;
    bool lit;
  } rows[] = {
      {"no world objects", false, true, false, true, false, false, below, true},
      {"no daylight BSP", true, false, false, true, false, false, {15, 1, 5}, true},
      {"lit cell (0, 0, 0), BSP in shadow", true, true, false, true, false, false, below, true},
      {"dark cell (1, 0, 0), BSP lit", true, true, false, true, false, false, {15, 1, 5}, false},
      {"dark cell (0, 1, 0)", true, true, false, true, false, false, {5, 5, 5}, false},
      {"lit cell (1, 1, 0)", true, true, false, true, false, false, {15, 5, 5}, true},
      {"before every side: cell (0, 0, 0)", true, true, false, true, false, false, {-5, -9, -7}, true},
      {"beyond x, before z: cell (1, 0, 0)", true, true, false, true, false, false, {50, 1, -7}, false},
      {"before x, beyond z: cell (0, 0, 1)", true, true, false, true, false, false, {-3, -1, 99}, true},
      {"beyond every side: cell (1, 1, 1)", true, true, false, true, false, false, {50, 50, 50}, false},
      {"array of zero cells: the BSP answers", true, true, false, true, true, false, below, false},
      {"BSP alone, lit", true, true, false, false, false, false, above, true},
      {"BSP alone, in shadow", true, true, false, false, false, false, below, false},
      {"vegetals, empty BSP", true, false, true, false, false, true, below, true},
      {"vegetals, BSP in shadow", true, true, false, false, false, true, below, false},
      {"vegetals, BSP lit, vegetal near", true, true, false, false, false, true, above, true},
  };
  AddWorld(MakeCube("ground", 1));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->nbWorld = row.world ? 1 : 0;
    if (row.bsp) Bsp();
    if (row.emptyBsp) EmptyBsp();
    if (row.array) Array(row.zeroCells ? 0 : 2);
    if (row.vegetal) Vegetal(row.p + CVector{1, 0, 0});
    EXPECT_EQ(q->ExteriorLighted(row.p), row.lit);
    Reset();
  }
  q->nbWorld = 1;
}

// Vegetals within 20 units of the point are tested, distance by the estimated
// square root: exactly 20 is out.
TEST_F(SunFlareDaylightTest, VegetalsWithinTwentyAreTested) {
  const CVector p{3, 4, 5};
  const struct {
    const char* name;
    CVector offset;
    bool tested;
  } rows[] = {
      {"at the point", {0, 0, 0}, true},
      {"19.999 away", {0, 19.999f, 0}, true},
      {"exactly 20 away", {12, 16, 0}, false},
      {"20.01 away", {0, 0, -20.01f}, false},
  };
  for (const auto& row : rows) Vegetal(p + row.offset);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(q->VegetalShadowTested(v, p), rows[v].tested) << rows[v].name;
  EXPECT_FALSE(q->VegetalShadowTested(4, p)) << "past the table";
  EXPECT_FALSE(q->VegetalShadowTested(-1, p));
  q->Vegetals[0].Near = nullptr;
  EXPECT_FALSE(q->VegetalShadowTested(0, p)) << "no vegetal in the slot";
  q->Vegetals[0].Near = vegetals[0];
}

}  // namespace
