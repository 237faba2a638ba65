// Far distances, level of detail and fog as scripts set them, and the render
// states: each value built-in one state of the renderer after the queued quads
// are drawn, the culling pairs, the alpha test's reference, the clones'
// culling undone by the next scene draw, the switches and the play clock.
#include <limits.h>

#include <vector>

#include "editor/tabs/scriptanim.h"  // Required for: TimeGetPLAY()
#include "foundation/runtime.h"      // Required for: ZFARPARTICLECALC
#include "platform/kit/screen.h"     // Required for: kit::SetClockFunction()
#include "render/vertexbuffer.h"     // Required for: EffectSharing
#include "scene/renderscene.h"       // Required for: FogLayerDistance()
#include "scriptapi/world/distances.h"
#include "scriptapi/world/states.h"
#include "world_fixture.h"

namespace {

using world::Args;

class Distances105 : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    saved = {ZFARGLOW, MUL_ZFAR_REFL, ZFARPARTICLECALC, MAX_DIST_SHADOWMAPPING, DIST_MIN_SHADOWMAPPING_DAYLIGHT};
    fog = {FOG_set, FOG_nt, BROUILLARD_NB, R_FOG, G_FOG, B_FOG};
    fogDistances = {FOG_zfar1, FOG_zfar2};
  }
  void TearDown() override {
    ZFARGLOW = saved[0], MUL_ZFAR_REFL = saved[1], ZFARPARTICLECALC = saved[2];
    MAX_DIST_SHADOWMAPPING = saved[3], DIST_MIN_SHADOWMAPPING_DAYLIGHT = saved[4];
    FOG_set = fog[0], FOG_nt = fog[1], BROUILLARD_NB = fog[2], R_FOG = fog[3], G_FOG = fog[4], B_FOG = fog[5];
    FOG_zfar1 = fogDistances[0], FOG_zfar2 = fogDistances[1];
    WorldTest::TearDown();
  }
  std::vector<float> saved, fogDistances;
  std::vector<int> fog;
};

TEST_F(Distances105, FarDistancesAndLevelOfDetail) {
  script_zfar(Args().F(400));
  EXPECT_FLOAT_EQ(Scene.ZFar, 400);
  EXPECT_FLOAT_EQ(Scene.ZFarShadows, 400);
  EXPECT_FLOAT_EQ(Scene.ZFarParticles, 400);
  EXPECT_FLOAT_EQ(ZFARGLOW, 400);
  EXPECT_FLOAT_EQ(Scene.ZFarLOD, -1);  // zfar alone: no level of detail
  script_zfarLOD(Args().F(0.5f));
  EXPECT_FLOAT_EQ(Scene.ZFarLOD, 200);
  script_zfarLOD(Args().F(-0.1f));
  EXPECT_FLOAT_EQ(Scene.ZFarLOD, -1);
  const struct {
    int (*call)(Variable*);
    const float* value;
  } rows[] = {
      {script_zfar_shd, &Scene.ZFarShadows},       {script_zfarparticles, &Scene.ZFarParticles},
      {script_zfarparticles_calc, &ZFARPARTICLECALC}, {script_zfarglow, &ZFARGLOW},
      {script_zfar_water, &MUL_ZFAR_REFL},         {script_zshmp, &MAX_DIST_SHADOWMAPPING},
      {script_min_dist_daylight, &DIST_MIN_SHADOWMAPPING_DAYLIGHT},
  };
  float v = 11;
  for (const auto& r : rows) {
    EXPECT_EQ(r.call(Args().F(v)), 0);
    EXPECT_FLOAT_EQ(*r.value, v);
    v += 1;
  }
  EXPECT_FLOAT_EQ(Scene.ZFar, 400);
  for (int onoff : {1, 2, 0}) {
    script_shadowsLOD(Args().I(onoff));
    script_shadowsintLOD(Args().I(onoff));
    EXPECT_EQ(Scene.shadowsLOD, onoff == 1);
    EXPECT_EQ(Scene.shadowsInteriorLOD, onoff == 1);
  }
  script_map_shadows_clone(Args().I(7));
  EXPECT_EQ(Scene.cloneShadowsMap, 7);
  Scene.shadowsClone = 200;
  EXPECT_EQ(script_is_shadows_clone(Args()), 200);
  Scene.shadowsClone = 0;
}

TEST_F(Distances105, TheLayeredFog) {
  script_set_fog_noerase(Args().I(3).F(10).F(50));
  EXPECT_EQ(FOG_set, 2);
  script_unset_fog(Args());
  EXPECT_EQ(FOG_set, 0);
  EXPECT_EQ(FOG_nt, 3);
  EXPECT_FLOAT_EQ(FOG_zfar1, 10);
  EXPECT_FLOAT_EQ(FOG_zfar2, 50);
  script_set_fog(Args().I(4).F(10).F(50));
  EXPECT_EQ(FOG_set, 1);
  EXPECT_EQ(FOG_nt, 4);
  script_set_detail_fog(Args().I(4));
  script_set_color_fog(Args().I(10).I(20).I(30));
  EXPECT_EQ(BROUILLARD_NB, 4);
  EXPECT_EQ(R_FOG * 10000 + G_FOG * 100 + B_FOG, 102030);
  // The layers the scene drawing puts after the scene, farthest first.
  const float layers[] = {50, 40, 30, 20};
  for (int k = BROUILLARD_NB; k >= 1; --k) EXPECT_FLOAT_EQ(FogLayerDistance(k), layers[4 - k]) << k;
  script_set_detail_fog(Args().I(0));
  EXPECT_EQ(BROUILLARD_NB, 0);
}

// The frame draws a full-view quad per fog layer: a count past 1,024 is refused
// and the count kept; a count of 0 or below draws none.
TEST_F(Distances105, AFogLayerCountPastTheBoundIsRefused) {
  const struct {
    int nb, result, stored;
  } rows[] = {{1024, 0, 1024}, {-3, 0, -3}, {1025, -1, 20}, {INT_MAX, -1, 20}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.nb);
    BROUILLARD_NB = 20;
    Clear();
    EXPECT_EQ(script_set_detail_fog(Args().I(r.nb)), r.result);
    EXPECT_EQ(BROUILLARD_NB, r.stored);
    EXPECT_EQ(Error(), r.result ? "Overbounds (setDetailFog in ) " + std::to_string(r.nb) + " of [0..1025]" : "");
  }
  BROUILLARD_NB = 20;
}

class States112 : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world::WindowView();
    seen.clear();
    Render.paramsObserver = [](int kind, int value) { seen.push_back({kind, value, Render.quadCount}); };
    savedMachine = MACHINE_STATE;
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    MACHINE_STATE = savedMachine;
    NO_FULL_GPU_SHADOWS = 0;
    EffectSharing = 0;
    Render.SetParams(21, 265);
    Render.SetParams(4, 0);
    Render.SetParams(6, 0);
    Render.SetParams(1, 1);
    Render.SetParams(9, 13);
    WorldTest::TearDown();
  }
  struct Seen {
    int kind, value, quadsQueued;
  };
  static std::vector<Seen> seen;
  int savedMachine = 1;
};
std::vector<States112::Seen> States112::seen;

TEST_F(States112, TheValueBuiltinsDrawTheQueuedQuadsFirst) {
  const struct {
    int (*call)(Variable*);
    int kind, value;
  } rows[] = {{script_set_alpha_blending, 6, 104}, {script_set_alpha_test, 21, 128}, {script_zbuffer, 1, 17},
              {script_render, 9, 13},              {script_stencil, 12, 258}};
  Render.BEGIN();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    Render.Quad(10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1, 1);
    ASSERT_GT(Render.quadCount, 0);
    seen.clear();
    EXPECT_EQ(r.call(Args().I(r.value)), 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().kind, r.kind);
    EXPECT_EQ(seen.back().value, r.value);
    EXPECT_EQ(seen.back().quadsQueued, 0);
  }
  Render.Quad(10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1, 1);
  ASSERT_GT(Render.quadCount, 0);
  script_machine_flush(Args());
  EXPECT_EQ(Render.quadCount, 0);
  Render.END();
}

TEST_F(States112, CullingAndTheAlphaTest) {
  script_culloff(Args());
  script_cullcw(Args());
  script_cullccw(Args());
  ASSERT_EQ(seen.size(), 5u);
  const int want[5][2] = {{4, 0}, {4, 1}, {4, 4}, {4, 1}, {4, 5}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(seen[k].kind, want[k][0]) << k;
    EXPECT_EQ(seen[k].value, want[k][1]) << k;
  }
  Render.SetParams(21, 265);
  script_set_alpha_test(Args().I(128));
  EXPECT_FLOAT_EQ(Render.alphaRef, 128 / 255.0f);
  EXPECT_EQ(Render.alphaTest, 0);  // the switch is left
  script_set_alpha_test(Args().I(264));
  EXPECT_NE(Render.alphaTest, 0);
  script_set_alpha_test(Args().I(257));
  EXPECT_NE(Render.alphaTest, 0);
  EXPECT_FLOAT_EQ(Render.alphaRef, 128 / 255.0f);
}

TEST_F(States112, TheClonesCullingLastsUntilTheNextSceneDraw) {
  const struct {
    int (*call)(Variable*);
    int mode;
  } rows[] = {{script_clone_culloff, 3}, {script_clone_cullccw, 2}, {script_clone_cullcw, 1}};
  for (const auto& r : rows) {
    r.call(Args());
    EXPECT_EQ(Scene.cloneCulling, r.mode);
  }
  script_clone_culloff(Args());
  Render.BEGIN();
  Scene.Draw(CVector{0, 0, -10}, CVector{0, 0, 0}, 640, 480, 0, false, true, false, true, 0, false);
  Render.END();
  EXPECT_EQ(Scene.cloneCulling, 0);
}

TEST_F(States112, SwitchesAndThePlayClock) {
  for (int onoff : {2, 1, 0}) {
    script_machine_state(Args().I(onoff));
    EXPECT_EQ(MACHINE_STATE, onoff == 1);
    script_machine_stencil_shadows(Args().I(onoff));
    EXPECT_EQ(NO_FULL_GPU_SHADOWS, onoff == 1);
    script_auto_clone_shaders(Args().I(onoff));
    EXPECT_EQ(EffectSharing, onoff == 1);
  }
  EXPECT_FLOAT_EQ(script_get_ticks(Args()), 0);  // no clock installed
  static double now;
  now = 100;
  kit::SetClockFunction([] { return now; });
  SCRIPT_WORLD_HOOKS.TimeGetPlay = TimeGetPLAY;
  TimeGetPLAY();
  now += 2.0;  // a frame's work
  EXPECT_NEAR(script_get_ticks(Args()), 2000, 1e-3);
  now += 0.001;
  EXPECT_NEAR(script_get_ticks(Args()), 1, 1e-3);  // the interval restarted at the first call
  kit::SetClockFunction(nullptr);
}

}  // namespace
