// One light's shadow-mapping pass on the recording device: the sun's view sized
// from the casters, the light test, what a pass without casters leaves alone, and
// the shadow map cleared again by a second call while the stencil is not.
#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "render/api.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene_fixture.h"

namespace {

constexpr int kSun = -666;

class SingleShadow : public RenderedSceneTest {
 protected:
  CMatrix camera;
  CVector direction = {-1, 0, 0};

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    api->setupRenderTexture(13, 64, 64);  // the shadow map at precision 0
    q->shadowsMethod = 3;
    q->shaders_init();
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 0, 0};
    q->DayLightVector = CVector{0, -1, 0};
    q->ZFarShadows = 500;
    camera.View(q->Camera, q->Target - q->Camera, 0);
    api->LoadViewMatrix(camera);
    api->lightCount = 0;
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->shaders_kill();
    q->shadowMapDirty = 0;
    q->shadowStencilCleared = 0;
    for (int i = 0; i < 4; ++i) q->AddedVisible[i] = 1, q->AddedGround[i] = 0;
    RenderedSceneTest::TearDown();
  }

  // A visible shadow-casting added object of radius r at p.
  int Caster(CVector p, float r) {
    CObject3D* o = PlacedCube("caster", p, r);
    o->Lit = 1;
    const int n = AddAdded(o);
    q->CreateVertexBufferAdded(n, 0);
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = -1;
    return n;
  }
  int DepthDraws(int n) {
    int k = 0;
    for (const SeenDraw& d : SeenDraws())
      k += d.geometry == q->AddedVB[n] && EffectName(q, d.effect) == "SHADOWZBUFFER";
    return k;
  }
};

// The sun's view is at least 32 across: with no caster it is 32 whatever the
// shadow distance (J + 4 = 20 is raised to 32); a pass without casters returns 0,
// leaving the stencil and its cleared mark alone.
TEST_F(SingleShadow, TheSunWithoutCasters) {
  for (float far : {5.0f, 500.0f}) {
    SCOPED_TRACE(far);
    q->ZFarShadows = far;
    StartRecordingDraws();
    EXPECT_EQ(q->SingleShadowMapping(camera, kSun, direction, RENDER_TARGET_WINDOW), 0);
    EXPECT_EQ(q->shadowMapExtent, 32.0f);
    EXPECT_EQ(q->shadowMapRange, 1000.0f);
    EXPECT_EQ(q->shadowStencilCleared, 0);
    EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 0);
    EXPECT_NEAR(q->shadowMapEye.y, 160.0f, 1e-3f);  // LIGHTDIST above the target
  }
}

// A shadow-tagged object neither sizes the sun's view nor casts; an untagged one
// does both, and the mapping pass follows.
TEST_F(SingleShadow, ShadowTaggedObjectsNeitherSizeNorCast) {
  const int far = Caster(CVector{0, 0, 100}, 2);
  q->Added[far]->Status2 |= 8;
  EXPECT_EQ(q->SingleShadowMapping(camera, kSun, direction, RENDER_TARGET_WINDOW), 0);
  EXPECT_EQ(q->shadowMapExtent, 32.0f);
  EXPECT_EQ(DepthDraws(far), 0);

  q->Added[far]->Status2 &= ~8;
  StartRecordingDraws();
  EXPECT_EQ(q->SingleShadowMapping(camera, kSun, direction, RENDER_TARGET_WINDOW), 1);
  EXPECT_GT(q->shadowMapExtent, 32.0f);
  EXPECT_EQ(DepthDraws(far), 1);
  EXPECT_EQ(q->Added[far]->Mark, 1);
  EXPECT_EQ(q->shadowStencilCleared, 1);
  EXPECT_EQ(q->shadowMapDirty, 1);
}

// A light of range 10 reaches an object of radius 2 at distance 9, not at 11.
TEST_F(SingleShadow, TheLightTest) {
  const struct {
    float distance;
    int draws;
  } rows[] = {{9, 1}, {11, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.distance);
    EmptyScene(q);
    q->Renderer = api;
    q->shaders_init();
    const int n = Caster(CVector{0, 0, 0}, 2);
    api->SetLightPoint(0, CVector{row.distance, 0, 0}, 1, 1, 1, 1, 10);
    api->lightCount = 1;
    StartRecordingDraws();
    EXPECT_EQ(q->SingleShadowMapping(camera, 0, direction, RENDER_TARGET_WINDOW), row.draws);
    EXPECT_EQ(DepthDraws(n), row.draws);
    EXPECT_EQ(q->shadowMapExtent, 0.0f);
    EXPECT_EQ(q->shadowMapRange, 10.0f);
  }
}

// A second pass clears the dirty map to white, but the stencil only once.
TEST_F(SingleShadow, ASecondCallClearsTheMapNotTheStencil) {
  Caster(CVector{0, 0, 0}, 2);
  ASSERT_EQ(q->SingleShadowMapping(camera, kSun, direction, RENDER_TARGET_WINDOW), 1);
  EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 1);
  StartRecordingDraws();
  ASSERT_EQ(q->SingleShadowMapping(camera, kSun, direction, RENDER_TARGET_WINDOW), 1);
  EXPECT_EQ(DuzodCountCalls("MTLClearVideoAndZbuffer"), 1);
  const DuzodCall* clear = DuzodFindCall("MTLClearVideoAndZbuffer", 0);
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->floats[0], 1.0f);
  EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 0);
}

}  // namespace
