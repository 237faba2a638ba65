// The active scene rendered whole on the recording device: the reduced glow
// render, the script reflection plane, an exterior reflection with the sun drawn
// inside it, the light flares and draw flags when not playing, the fog layers.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/renderscene.h"
#include "scene_fixture.h"

namespace {

// The plane y = 0 with its normal down: the camera above lies on its negative side,
// where a mirror prepares its reflection.
const float kDown[4] = {0, -1, 0, 0};

class RenderSceneTest : public RenderedSceneTest {
 protected:
  std::vector<QEL::DrawPassNote> notes;
  QEL* actual = nullptr;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection(64, 48);
    static char white[4 * 4 * 4];
    memset(white, 255, sizeof white);
    api->CreateTexture(1022, 4, 4, white, 4, 4, 0);
    q->shadowsMethod = 1;
    q->drawMethodStatic = -1;  // no method forced by a script
    q->shaders_init();
    q->SuperRendu = 1;
    q->Ambient.Init(0.2f, 0.4f, 0.6f);
    q->ZFar = 500;
    q->DayLightVector = CVector{0, -1, 0.2f};
    ::Camera = CVector{0, 5, -10};
    ::Target = CVector{0, 0, 0};
    MVIEW.View(::Camera, ::Target - ::Camera, 0);
    q->drawPassLog = &notes;
    actual = ActualScene;
    ActualScene = q;
    api->lightCount = 0;
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    ActualScene = actual;
    q->drawPassLog = nullptr;
    q->shaders_kill();
    q->SuperRendu = 0;
    q->inverseCulling = 0;
    q->DayLightSpot = 0;
    q->mirrorObject = -1;
    q->reflectionPlaneOn = 0;
    ANIM = 0;
    force_reflection = 0;
    STENCILSHADOW_MANIA = 0;
    BROUILLARD_NB = 20;
    FOG_zfar1 = 0;
    FOG_zfar2 = 50;
    memset(q->AddedGround, 0xff, sizeof(int) * 8);
    RenderedSceneTest::TearDown();
  }

  // A cube world object of side s at p; with a plane, an exterior mirror.
  int World(CVector p, float s, int status, const float* plane = nullptr) {
    CObject3D* o = PlacedCube("w", p, s, status);
    if (plane) {
      memcpy(o->Params, plane, 4 * sizeof(float));
      o->nPlanes = 1;
    }
    const int w = AddWorld(o);
    q->WorldVB[w] = api->CreateMultiGroupFrom(o, 0x900D);
    return w;
  }
  int Added(CVector p) {
    CObject3D* o = PlacedCube("a", p, 1);
    const int n = AddAdded(o);
    q->AddedGround[n] = -1;
    return n;
  }
  std::string Passes() const {
    std::string out;
    for (const auto& n : notes) out += std::string(out.empty() ? "" : " ") + n.pass;
    return out;
  }
  // Draws of the renderer's batched quads (the flares) with texture 1022 bound.
  int QuadDraws() const {
    int n = 0;
    for (const SeenDraw& d : SeenDraws()) n += d.geometry == &api->quads;
    return n;
  }
};

// The glow render: half the ambient and the glow far distance for the frame, no
// shadows, and both given back exactly.
TEST_F(RenderSceneTest, ReducedRenderPutsAmbientAndFarBack) {
  World(CVector{0, 0, 0}, 4, 0);
  const CRGBA ambient = q->Ambient;
  ANIM = 1;
  q->ZFar = 321.5f;
  RenderScene(false);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].shadow, -1);
  EXPECT_EQ(q->Ambient.r, ambient.r);
  EXPECT_EQ(q->Ambient.g, ambient.g);
  EXPECT_EQ(q->Ambient.b, ambient.b);
  EXPECT_EQ(q->ZFar, 321.5f);
  EXPECT_EQ(q->clonesEnabled, 1);
}

// A script reflection plane: one frame, drawn mirrored, no exterior reflection
// tried, and the mirroring still on afterwards.
TEST_F(RenderSceneTest, ScriptReflectionPlaneDrawsOnceMirrored) {
  World(CVector{0, 0, 0}, 4, 2, kDown);
  force_reflection = 1;
  STENCILSHADOW_MANIA = 2;
  q->reflectionBoxMin = CVector{7, 7, 7};
  RenderScene(true);
  EXPECT_EQ(Passes(), "DrawSHDMAP");
  EXPECT_EQ(notes[0].shadow, 2);
  EXPECT_EQ(q->inverseCulling, 1);
  EXPECT_EQ(q->reflectionBoxMin.x, 7.0f);  // IsExteriorReflection never ran
}

// A visible exterior mirror: the mirrored scene, then the scene; the sun flare only
// inside the reflection and only when switched on.
TEST_F(RenderSceneTest, ExteriorReflectionAndTheSunInsideIt) {
  api->stencilOn = 0;  // the reflection without stencil marks or surface
  for (int on = 0; on < 2; ++on) {
    SCOPED_TRACE(on);
    EmptyScene(q);
    q->Renderer = api;
    q->shaders_init();
    q->SuperRendu = 1;
    World(CVector{0, -1, 0}, 4, 2, kDown);
    ANIM = 1;  // no light flares: the only quads are the sun's
    q->DayLightSpot = (unsigned char)on;
    notes.clear();
    StartRecordingDraws();
    RenderScene(true);
    EXPECT_EQ(Passes(), "DrawSHDMAP DrawSHDMAP");
    EXPECT_EQ(q->inverseCulling, 0);
    EXPECT_EQ(QuadDraws() > 0, on == 1);
  }
}

// Not playing: every world and added object's draw flag ends at 1, and every light
// slot gets a flare.
TEST_F(RenderSceneTest, NotPlayingFlaresEveryLightAndDrawsEverything) {
  const int w = World(CVector{0, 0, 0}, 4, 1);
  const int n = Added(CVector{0, 0, 0});
  q->World[w]->Drawable = 0;
  q->Added[n]->Drawable = 0;
  for (int k = 0; k < 3; ++k) api->SetLightPoint(k, CVector{-2.0f + 2 * k, 0, 0}, 1, 1, 1, 1, 10);
  api->lightCount = 3;
  RenderScene(true);
  EXPECT_EQ(q->World[w]->Drawable, 1);
  EXPECT_EQ(q->Added[n]->Drawable, 1);
  EXPECT_EQ(q->ZFar, 10000.0f);
  EXPECT_EQ(q->ZFarShadows, 10000.0f);
  int flares = 0;
  for (const SeenDraw& d : SeenDraws())
    if (d.geometry == &api->quads) flares += (int)d.call->ints[0] / 6;
  EXPECT_EQ(flares, 3);
}

// Three fog layers: at the far distance, then two thirds and one third of the way
// from the near one.
TEST(FogLayers, FromFarToNear) {
  BROUILLARD_NB = 3;
  FOG_zfar1 = 10;
  FOG_zfar2 = 40;
  EXPECT_FLOAT_EQ(FogLayerDistance(3), 40);
  EXPECT_FLOAT_EQ(FogLayerDistance(2), 30);
  EXPECT_FLOAT_EQ(FogLayerDistance(1), 20);
  BROUILLARD_NB = 20;
  FOG_zfar1 = 0;
  FOG_zfar2 = 50;
}

}  // namespace
