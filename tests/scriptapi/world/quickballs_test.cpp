// Quick balls on the recording render: the built-in sprite, the table and its
// settings, the sort of the visible list, the two passes' batches and states,
// and the family's script in the three executors.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <pthread.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/runtime.h"  // Required for: QUICKBALLS_f, QUICKBALLS_a, INIT_QUICKBALLS()
#include "scriptapi/script_anim.h"  // Required for: vbQZ, shaderQZ, basefxblack
#include "scriptapi/world/quickballs.h"
#include "world_fixture.h"

namespace {

std::vector<std::pair<int, int>>* ballStates = nullptr;
void KeepBallState(int kind, int value) {
  if (ballStates) ballStates->push_back({kind, value});
}

// The table empty and the settings at their start values.
void Defaults() {
  nQuickBalls = 0;
  SCALE_QUICKBALLS = 1;
  texture_sprite_quickballs = -1;
  QUICKBALLS_DrawSilhouette = 1;
  ENVIRONMENT_QUICKBALLS = 0;
  QUICKBALLS_f = 0.15f;
  QUICKBALLS_a = 1;
  CST_QUICKBALLS = CVector{0, 0, 0};
  shaderQZ_value = 0;
}

class QuickBallsTest : public world::WorldTest {
 protected:
  std::vector<std::pair<int, int>> states;
  void SetUp() override {
    WorldTest::SetUp();
    world::ThreeSurfaces();
    Render.secondaryCount = 7;
    Render.setupRenderTexture(6, 64, 64);
    Render.view.Id();
    Render.zNear = 1;
    secondary_rendertarget = 13;
    scale_rendertarget = 0;
    Defaults();
    InstallQuickBalls();
    INIT_QUICKBALLS();
    script_reset_quickball(world::Args());
    ballStates = &states;
    Render.paramsObserver = KeepBallState;
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    ballStates = nullptr;
    Defaults();
    WorldTest::TearDown();
  }
  // Draws the table through quickballDraw with alpha a; the composition's draws and triangles.
  static std::pair<int, int> Draw(float a = 1) {
    const int draws = Render.statDraws, triangles = Render.statTriangles;
    EXPECT_EQ(script_draw_quickball(world::Args().I(1023).V(0, 0, 1).F(a)), 0);
    return {Render.statDraws - draws, Render.statTriangles - triangles};
  }
  static void Ball(float x, float y, float z, float r = 1) {
    EXPECT_EQ(script_add_quickball(world::Args().F(x).F(y).F(z).F(r)), 0);
  }
};

TEST_F(QuickBallsTest, TheBuiltInSpriteFallsFromItsCentre) {
  struct Row {
    int i, j, value;
  };
  for (const Row& r : {Row{0, 255, 0}, Row{281, 255, 151}, Row{319, 255, 59}, Row{383, 255, 6}, Row{255, 255, 255},
                       Row{255, 0, 0}, Row{511, 511, 0}})
    EXPECT_EQ(QuickBallSpriteValue(r.i, r.j), r.value) << r.i << ", " << r.j;
  EXPECT_TRUE(Render.IsActiveTexture(QUICKBALLS_SPRITE));
  // The quad buffer's 64 quads.
  ASSERT_EQ(vbQZ.index_capacity, 384);
  for (int q : {0, 1, 63}) {
    const int* t = vbQZ.indices + 6 * q;
    EXPECT_EQ(std::vector<int>(t, t + 6), (std::vector<int>{4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3}))
        << q;
  }
  for (const CVertexBuffer* fx : {&shaderQZ, &shaderQZ2, &shaderQZ3, &basefxblack, &basefxblackmorph})
    EXPECT_NE(fx->effect, nullptr);
  EXPECT_EQ(fxblack, &basefxblack);
  EXPECT_EQ(fxblackmorph, &basefxblackmorph);
}

TEST_F(QuickBallsTest, TheSortOrdersTheDepthsAndKeepsEachBallWithItsDepth) {
  std::vector<float> depths = {5, 1, 3, 3, 9, -2, 3, 0.5f, 7, 1};
  unsigned seed = 7;
  for (int k = 0; k < 500; ++k) {
    seed = seed * 214013 + 2531011;
    depths.push_back(float((seed >> 16) & 63));
  }
  for (size_t k = 0; k < depths.size(); ++k) qbtabz[k] = depths[k], qbtab[k] = int(k);
  QZ_QuickSort(0, int(depths.size()) - 1);
  std::vector<float> want = depths;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(std::vector<float>(qbtabz, qbtabz + depths.size()), want);
  for (size_t k = 0; k < depths.size(); ++k) EXPECT_EQ(depths[size_t(qbtab[k])], qbtabz[k]) << k;
}

void* SortAll(void*) {
  QZ_QuickSort(0, QUICKBALLS_MAX - 1);
  return nullptr;
}

TEST_F(QuickBallsTest, DescendingDepthsSortWithABoundedStack) {
  // The first entry as pivot peels one entry a pass off such a list: sorted on
  // a thread of 256 KB of stack, where a recursion 65,536 deep does not fit.
  for (int k = 0; k < QUICKBALLS_MAX; ++k) qbtabz[k] = float(QUICKBALLS_MAX - k), qbtab[k] = k;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t sorter;
  ASSERT_EQ(pthread_create(&sorter, &attr, SortAll, nullptr), 0);
  pthread_join(sorter, nullptr);
  pthread_attr_destroy(&attr);
  for (int k = 0; k < QUICKBALLS_MAX; ++k) {
    ASSERT_EQ(qbtabz[k], float(k + 1)) << k;
    ASSERT_EQ(qbtab[k], QUICKBALLS_MAX - 1 - k) << k;
  }
}

TEST_F(QuickBallsTest, TheTableAndItsBox) {
  Ball(1, 2, 3, 0.5f);
  Ball(-4, 5, -6);
  float p[3] = {7, -8, 9};
  world::Args v;
  v.V(p[0], p[1], p[2]).F(2);
  EXPECT_EQ(script_addV_quickball(v), 0);
  EXPECT_EQ(nQuickBalls, 3);
  EXPECT_EQ(std::vector<float>(QuickBalls[2], QuickBalls[2] + 4), (std::vector<float>{7, -8, 9, 2}));
  world::ExpectVector(QB_VolumMin, {-4, -8, -6}, "min");
  world::ExpectVector(QB_VolumMax, {7, 5, 9}, "max");
  // Emptied with the box kept, then with it reset.
  EXPECT_EQ(script_resetextra_quickball(world::Args().F(0.5f)), 0);
  EXPECT_EQ(nQuickBalls, 0);
  world::ExpectVector(CST_QUICKBALLS, {0.0075f, 0.35f, 0.5f}, "constants");
  world::ExpectVector(QB_VolumMin, {-4, -8, -6}, "min kept");
  EXPECT_EQ(script_reset_quickball(world::Args()), 0);
  world::ExpectVector(QB_VolumMin, {100000, 100000, 100000}, "min reset");
  world::ExpectVector(QB_VolumMax, {-100000, -100000, -100000}, "max reset");
  world::ExpectVector(CST_QUICKBALLS, {0.0075f, 0.35f, 0}, "constants reset");
}

TEST_F(QuickBallsTest, AFullTableRefusesTheNextBall) {
  nQuickBalls = QUICKBALLS_MAX - 1;
  Ball(1, 1, 1);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(nQuickBalls, QUICKBALLS_MAX);
  const float kept = QuickBalls[0][0];
  for (const char* name : {"quickballAdd", "quickballAddV"}) {
    Clear();
    world::Args args;
    if (name[12] == 'V')
      script_addV_quickball(args.V(2, 2, 2).F(1));
    else
      script_add_quickball(args.F(2).F(2).F(2).F(1));
    EXPECT_EQ(nQuickBalls, QUICKBALLS_MAX) << name;
    EXPECT_EQ(Error(), "Overbounds (" + std::string(name) + " in ) 65536 of [0..65535]") << name;
  }
  EXPECT_EQ(QuickBalls[0][0], kept);
}

TEST_F(QuickBallsTest, SettingsAndTheirRefusals) {
  using world::Args;
  struct Row {
    int onoff;
    unsigned char on;
  };
  for (const Row& r : {Row{1, 1}, Row{2, 0}, Row{0, 0}}) {
    script_draw_quickball_zfight(Args().I(r.onoff));
    script_draw_quickball_set_param(Args().I(r.onoff));
    EXPECT_EQ(ENVIRONMENT_QUICKBALLS, r.on) << r.onoff;
    EXPECT_EQ(QUICKBALLS_DrawSilhouette, r.on) << r.onoff;
  }
  script_setparamsextra_quickball(Args().F(0.01f).F(0.5f).F(2));
  world::ExpectVector(CST_QUICKBALLS, {0.01f, 0.5f, 2}, "setup and more");
  script_setparams_quickball(Args().F(0.02f).F(0.25f));
  world::ExpectVector(CST_QUICKBALLS, {0.02f, 0.25f, 0}, "setup");
  script_draw_quickball_setparams(Args().F(0.3f).F(0.6f));
  EXPECT_EQ(QUICKBALLS_f, 0.3f);
  EXPECT_EQ(QUICKBALLS_a, 0.6f);
  script_setex_quickballs(Args().I(12));
  EXPECT_EQ(texture_sprite_quickballs, 12);
  script_setscale_quickball(Args().F(2));
  EXPECT_EQ(SCALE_QUICKBALLS, 2.0f);
  for (float bad : {0.0f, -1.0f, NAN, INFINITY}) {
    Clear();
    script_setscale_quickball(Args().F(bad));
    EXPECT_EQ(SCALE_QUICKBALLS, 2.0f) << bad;
    EXPECT_EQ(Error(), "Error scale of the quick balls.") << bad;
  }
  // The occluder effects: a slot's own, the built-in one for a negative or empty slot.
  CVertexBuffer own;
  Scene.ScriptShaders[5] = &own;
  struct Shader {
    int slot;
    CVertexBuffer* want;
    const char* error;
  };
  for (const Shader& s : {Shader{5, &own, ""}, Shader{-1, &basefxblack, ""}, Shader{6, &basefxblack, ""},
                          Shader{5, &own, ""}, Shader{64, &own, "Error not a shader."}}) {
    Clear();
    script_draw_quickball_setshader(Args().I(s.slot));
    EXPECT_EQ(fxblack, s.want) << s.slot;
    EXPECT_EQ(Error(), s.error) << s.slot;
  }
  script_draw_quickball_setshaderm(Args().I(5));
  EXPECT_EQ(fxblackmorph, &own);
  script_draw_quickball_setshaderm(Args().I(-3));
  EXPECT_EQ(fxblackmorph, &basefxblackmorph);
  Scene.ScriptShaders[5] = nullptr;
  fxblack = &basefxblack;
}

TEST_F(QuickBallsTest, OwnerDrawNeedsAShaderOfTheTable) {
  using world::Args;
  Ball(0, 0, 10);
  QUICKBALLS_DrawSilhouette = 0;
  struct Row {
    int shader, result;
    const char* error;
  };
  for (const Row& r : {Row{64, -1, "Error not a shader."}, Row{-1, -1, "Error not a shader."}, Row{3, 0, ""}}) {
    Clear();
    const int draws = Render.statDraws;
    EXPECT_EQ(script_draw_quickball_owner(Args().I(1023).V(0, 0, 1).F(1).I(r.shader)), r.result) << r.shader;
    EXPECT_EQ(Render.statDraws, draws) << r.shader;
    EXPECT_EQ(Error(), r.error) << r.shader;
  }
  EXPECT_EQ(shaderQZ_value, 0);
}

TEST_F(QuickBallsTest, BallsAtOrBeforeTheNearDistanceAreNotDrawn) {
  QUICKBALLS_DrawSilhouette = 0;
  Ball(0, 0, 1);   // at the near distance
  Ball(0, 0, -5);  // behind the eye
  Ball(0, 0, 10);
  EXPECT_EQ(Draw(), std::make_pair(1, 2));
}

TEST_F(QuickBallsTest, SixtyFiveBallsTakeTwoBatches) {
  QUICKBALLS_DrawSilhouette = 0;
  for (int k = 0; k < 65; ++k) Ball(0, 0, 10.0f + k);
  EXPECT_EQ(Draw(), std::make_pair(2, 130));
  EXPECT_EQ(shaderQZ_pos, 0);
  EXPECT_EQ(shaderQZ_locked, 0);
  EXPECT_EQ(vbQZ.index_count, 6);  // the last batch: one quad
}

TEST_F(QuickBallsTest, AnEmptyTableStillClearsTheDensityImage) {
  states.clear();
  EXPECT_EQ(Draw(), std::make_pair(0, 0));
  // Into surface 7 and back: the composition states, then blending off and depth on.
  const std::vector<std::pair<int, int>> want = {{9, 50044}, {8, 36}, {1, 1},  {1, 17}, {4, 5}, {6, 18},
                                                 {21, 264},  {21, 257}, {21, 16}, {4, 5},  {9, 13}, {8, 37},
                                                 {1, 1},     {1, 1},    {6, 1},   {6, 0},  {1, 1}};
  size_t k = 0;
  for (const auto& s : states)
    if (k < want.size() && s == want[k]) ++k;
  EXPECT_EQ(k, want.size());
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), std::make_pair(1, 1));
  EXPECT_EQ(Render.quadDecal[0], 0.0f);
}

TEST_F(QuickBallsTest, TheVertexColoursChangeOnlyWithTheAlpha) {
  QUICKBALLS_DrawSilhouette = 0;
  Draw(0.5f);
  EXPECT_EQ(vbQZ.colours[4 * 200 + 3], 0.5f);
  vbQZ.colours[4 * 200 + 3] = 0.9f;
  Draw(0.5f);
  Draw(NAN);
  EXPECT_EQ(vbQZ.colours[4 * 200 + 3], 0.9f);
  Draw(0.25f);
  for (int v : {0, 200, 255}) EXPECT_EQ(vbQZ.colours[4 * v + 3], 0.25f) << v;
}

// A quick-ball scale far below 1 asks for a density image past any surface: it
// is kept to the largest one (32,768 pixels wide), so the composition's density
// coordinates still grow across the quad, 32,768 / 12,800 times as fast as at
// scale 0.05 (640 / 0.05 pixels).
TEST_F(QuickBallsTest, AFarScaleKeepsTheDensityImageBounded) {
  QUICKBALLS_DrawSilhouette = 0;
  RENDERX = 640, RENDERY = 480;
  float rate[2] = {};
  const float scales[2] = {1e-30f, 0.05f};
  for (int k = 0; k < 2; ++k) {
    SCALE_QUICKBALLS = scales[k];
    Ball(0, 0, 10, 2);
    Draw();
    const float* p = vbQZ.positions;
    const float* t = vbQZ.texcoords0;
    ASSERT_GT(p[3] - p[0], 0);
    rate[k] = (t[2] - t[0]) / (p[3] - p[0]);
    script_reset_quickball(world::Args());
  }
  EXPECT_GT(rate[1], 0);
  EXPECT_NEAR(rate[0] / rate[1], 32768.0f / 12800, 1e-4f);
}

// The composition quad of one ball: its side from the focal and the depth, its
// density-image coordinates and the light in view space.
TEST_F(QuickBallsTest, TheCompositionQuadOfOneBall) {
  QUICKBALLS_DrawSilhouette = 0;
  RENDERX = 640, RENDERY = 480;
  Ball(0, 0, 10, 2);
  Draw();
  const float hw = 2 * Render.focal * (640 * 7.0f / 1920) / 10, hh = 2 * Render.focal * (480 * 7.0f / 1080) / 10;
  const float* p = vbQZ.positions;
  EXPECT_NEAR(p[3] - p[0], 2 * hw, 1e-2f);
  EXPECT_NEAR(p[3 * 2 + 1] - p[1], 2 * hh, 1e-2f);
  const Env* light = world::Parameter(&shaderQZ, "PARAM");
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->value_vector[2], 1.0f);
}

TEST(QuickBallsPlay, TheFamilyScript) {
  play::Open();
  InstallQuickBalls();
  Defaults();
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/world/quickballs.qes"), [] {
    world::ThreeSurfaces();
  }, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>(17, "0")));
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Error not a shader.");
  EXPECT_EQ(run.phases[2].error_fn, "quickballOwnerDraw");
  Defaults();
}

}  // namespace

// The texture shift is added to texture numbers only while the sum stays an
// int: the largest number is drawn as given (no such texture).
TEST_F(QuickBallsTest, TheLargestTextureNumberTakesNoShift) {
  QUICKBALLS_DrawSilhouette = 0;
  Ball(0, 0, 10);
  const int translate = Render.textureTranslate;
  Render.SetTextureTranslate(2048);
  const int draws = Render.statDraws;
  EXPECT_EQ(script_draw_quickball(world::Args().I(INT_MAX).V(0, 0, 1).F(1)), 0);
  EXPECT_EQ(Render.statDraws - draws, 1);
  Render.SetTextureTranslate(translate);
}
