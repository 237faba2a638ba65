// The water, reflection and noise settings on a scene of their own: the water
// switches, surfaces and animation values with their start values, the blur of
// mirror planes refused outside the object's six, the noise image shaken, reset
// and read inside its 256 x 256 texels only, and the added objects' lists of
// dynamically detailed textures.
#include <memory>
#include <string.h>

#include "modelling/scene/texturetools.h"  // Required for: ptr_rand, perm, RandomTexture()
#include "foundation/random.h"             // Required for: pos_RAND
#include "scriptapi/world/water.h"
#include "world_fixture.h"

namespace {

using world::Args;

class WaterSettings : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    own.reset(new QEL);
    own->Renderer = &Render;
    ActualScene = own.get();
  }
  void TearDown() override {
    ActualScene = &Scene;
    own->CleanWorld = own->QELFields::CleanAdded = 1;
    own->Clean();
    own.reset();
    WorldTest::TearDown();
  }
  QEL& q() { return *own; }
  std::unique_ptr<QEL> own;
};

TEST_F(WaterSettings, TheSwitchesSetTheSceneFlags) {
  const struct {
    int onoff;
    int water, second;
  } rows[] = {{2, 1, 1}, {1, 1, 0}, {0, 0, 0}, {3, 0, 0}, {-1, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.onoff);
    q().WaterEffect[0] = q().WaterEffect[1] = 1;
    EXPECT_EQ(script_set_water_effect(Args().I(r.onoff)), 0);
    EXPECT_EQ(q().WaterEffect[0], r.water);
    EXPECT_EQ(q().WaterEffect[1], r.second);
  }
  script_set_daylight_spot(Args().I(1));
  EXPECT_EQ(q().DayLightSpot, 1);
  script_set_daylight_spot(Args().I(2));
  EXPECT_EQ(q().DayLightSpot, 0);
  script_set_water_effect_lod(Args().I(1));
  EXPECT_EQ(q().reflectionLod, 1);
  script_set_water_effect_lod(Args().I(2));
  EXPECT_EQ(q().reflectionLod, 0);
}

TEST_F(WaterSettings, TheSurfacesAndReflectionModes) {
  const struct {
    int level, texture, target;
  } water[] = {{0, -8, 50045}, {1, -6, 50043}, {2, -8, 50045}, {-1, -8, 50045}};
  for (const auto& r : water) {
    SCOPED_TRACE(r.level);
    script_set_water_effect_details(Args().I(r.level));
    EXPECT_EQ(q().waterTexture, r.texture);
    EXPECT_EQ(q().waterTarget, r.target);
  }
  // 5 changes nothing: the marks 7, 77, 777 stay.
  const struct {
    int param, mode, texture, target;
  } reflection[] = {{0, 0, 77, 777},   {1, 1, -6, 50043},  {2, 1, -8, 50045},
                    {-1, 2, -6, 50043}, {-2, 2, -8, 50045}, {5, 7, 77, 777}};
  for (const auto& r : reflection) {
    SCOPED_TRACE(r.param);
    q().reflectionDetail = 7, q().reflectionTexture = 77, q().reflectionTarget = 777;
    script_set_reflec_effect_details(Args().I(r.param));
    EXPECT_EQ(q().reflectionDetail, r.mode);
    EXPECT_EQ(q().reflectionTexture, r.texture);
    EXPECT_EQ(q().reflectionTarget, r.target);
  }
  // A script starts on surface 6 with mode 1; its stop leaves the water's surface.
  q().waterTexture = -8, q().waterTarget = 50045, q().reflectionDetail = 0;
  WaterPlayValues(&q(), 1);
  EXPECT_EQ(q().waterTexture, -6);
  EXPECT_EQ(q().waterTarget, 50043);
  EXPECT_EQ(q().reflectionDetail, 1);
  EXPECT_EQ(q().reflectionTarget, 50043);
  q().waterTexture = -8, q().reflectionTexture = -8, q().reflectionDetail = 0;
  WaterPlayValues(&q(), 0);
  EXPECT_EQ(q().waterTexture, -8);
  EXPECT_EQ(q().reflectionTexture, -6);
  EXPECT_EQ(q().reflectionDetail, 1);
}

TEST_F(WaterSettings, AnimationValuesStartAndReset) {
  world::ExpectVector(q().waterScale, {1, 1, 1}, "aspect");
  EXPECT_FLOAT_EQ(q().dayLightScale, 1);
  const struct {
    const char* what;
    const CVector4* v;
    CVector4 start;
  } starts[] = {{"move and wave", &q().waterParams, {0.05f, 0.01f, 0.03f, 0.015f}},
                {"speed and hypnosis", &q().waterParams2, {8, 1, 5, 5}},
                {"second speed and hypnosis", &q().waterParams3, {3, 2, 1, 10}}};
  for (const auto& s : starts) {
    EXPECT_FLOAT_EQ(s.v->x, s.start.x) << s.what;
    EXPECT_FLOAT_EQ(s.v->y, s.start.y) << s.what;
    EXPECT_FLOAT_EQ(s.v->z, s.start.z) << s.what;
    EXPECT_FLOAT_EQ(s.v->w, s.start.w) << s.what;
  }
  script_set_water_effect_params_move(Args().F(1).F(2));
  script_set_water_effect_params_wave(Args().F(3).F(4));
  script_set_water_effect_params_speed(Args().F(5).F(6).F(7));
  script_set_water_effect_params_hypnosis(Args().F(8));
  script_set_water_effect_params_speed2(Args().F(9).F(10).F(11));
  script_set_water_effect_params_hypnosis2(Args().F(12));
  const CVector4& a = q().waterParams;
  const CVector4& b = q().waterParams2;
  const CVector4& c = q().waterParams3;
  EXPECT_EQ((std::vector<float>{a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w, c.x, c.y, c.z, c.w}),
            (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  script_set_water_effect_params_reset(Args());
  EXPECT_EQ((std::vector<float>{a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w, c.x, c.y, c.z, c.w}),
            (std::vector<float>{0.05f, 0.01f, 0.03f, 0.015f, 8, 1, 5, 5, 9, 10, 11, 12}));
  TIME_WATER = 2.5f;
  script_set_water_effect_aspect(Args().F(0.5f).F(0.25f));
  world::ExpectVector(q().waterScale, {0.5f, 0.25f, 2.5f}, "aspect");
  TIME_WATER = 0;
  script_set_water_effect_seuil(Args().F(12));
  EXPECT_FLOAT_EQ(q().WaterLevel, 12);
  script_set_daylight_scale(Args().F(3));
  EXPECT_FLOAT_EQ(q().dayLightScale, 3);
  script_set_dynamiclights_draw_refl(Args().I(5));
  script_set_secondaries_draw_refl(Args().I(6));
  script_set_clones_draw_refl(Args().I(7));
  EXPECT_EQ((std::vector<int>{q().reflDynamicLightsOn, q().reflSecondaries, q().reflClones}),
            (std::vector<int>{5, 6, 7}));
}

TEST_F(WaterSettings, MirrorPlanesBlurInsideTheObjectsSix) {
  const int wo = q().nbWorld++;
  q().World[wo] = Placed({0, 0, 0}, {0, 0, 0});
  CObject3D* o = q().World[wo];
  o->nPlanes = 0;
  for (int p = 0; p < 6; ++p) o->ReflectionNb[p] = -1, o->ReflectionStep[p] = -1;
  EXPECT_EQ(script_blur_reflect_all(Args().I(wo).I(4).F(0.5f)), 0);
  for (int p = 0; p < 6; ++p) EXPECT_EQ(o->ReflectionNb[p], -1) << p;
  o->nPlanes = 2;
  script_blur_reflect_all(Args().I(wo).I(4).F(0.5f));
  EXPECT_EQ((std::vector<int>(o->ReflectionNb, o->ReflectionNb + 3)), (std::vector<int>{4, 4, -1}));
  EXPECT_FLOAT_EQ(o->ReflectionStep[1], 0.5f);
  script_blur_reflect(Args().I(wo).I(5).I(9).F(0.25f));
  EXPECT_EQ(o->ReflectionNb[5], 9);
  EXPECT_FLOAT_EQ(o->ReflectionStep[5], 0.25f);
  EXPECT_EQ(Error(), "");
  const struct {
    int wo, p;
    const char* error;
  } refused[] = {{wo, 6, "Overbounds (setReflectionParameter in ) 6 of [0..5]"},
                 {wo, -1, "Overbounds (setReflectionParameter in ) -1 of [0..5]"},
                 {wo + 1, 0, "Number of -World Objects- is overpassed."}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.error);
    Clear();
    const int kept = o->ReflectionNb[0];
    EXPECT_EQ(script_blur_reflect(Args().I(r.wo).I(r.p).I(33).F(3)), 0);
    EXPECT_EQ(Error(), r.error);
    EXPECT_EQ(o->ReflectionNb[0], kept);
  }
  Clear();
  script_blur_reflect_all(Args().I(wo + 1).I(1).F(1));
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(ErrorFn(), "setReflectionParameterAll");
}

TEST_F(WaterSettings, TheNoiseImageShakesResetsAndReadsInside) {
  RandomTexture();
  EXPECT_EQ((std::vector<int>(perm, perm + 6)), (std::vector<int>{151, 160, 137, 91, 90, 15}));
  int seen[256] = {};
  for (unsigned char v : perm) ++seen[v];
  for (int v = 0; v < 256; ++v) ASSERT_EQ(seen[v], 1) << v;
  const std::vector<unsigned char> filled(ptr_rand, ptr_rand + sizeof ptr_rand);
  // Green is red moved by 41 columns and 19 rows.
  const int points[][2] = {{0, 0}, {40, 18}, {41, 19}, {255, 255}, {100, 3}};
  for (const auto& p : points) {
    const int x = p[0], y = p[1];
    EXPECT_EQ(script_get_prime_rand_texture2(Args().I(x).I(y)),
              script_get_prime_rand_texture1(Args().I((x - 41 + 256) % 256).I((y - 19 + 256) % 256)))
        << x << "," << y;
  }
  ptr_rand[0] = 0;
  script_shake_rand(Args().I(1));
  EXPECT_EQ(script_get_prime_rand_texture1(Args().I(0).I(0)), 151);
  EXPECT_EQ(script_get_prime_rand_texture2(Args().I(41).I(19)), 151);
  EXPECT_EQ(ptr_rand[4 * 1], perm[filled[4 * 1]]);
  script_reset_rand(Args());
  EXPECT_EQ(memcmp(ptr_rand, filled.data(), filled.size()), 0);
  // The permutation's power by hand: n shakes move every red byte n steps along perm.
  for (int n : {2, 3, 1000}) {
    script_reset_rand(Args());
    script_shake_rand(Args().I(n));
    for (int k : {0, 1, 777, 65535}) {
      int want = filled[4 * k];
      for (int i = 0; i < n; ++i) want = perm[want];
      EXPECT_EQ(ptr_rand[4 * k], want) << n << " " << k;
    }
  }
  // A huge count takes the permutation's power, not two billion passes.
  script_reset_rand(Args());
  script_shake_rand(Args().I(INT_MAX));
  script_reset_rand(Args());
  EXPECT_EQ(Error(), "");
  const struct {
    int x, y;
    const char* error;
  } outside[] = {{256, 0, "Overbounds (randomTexture1 in ) 256 of [0..255]"},
                 {0, -1, "Overbounds (randomTexture1 in ) -1 of [0..255]"}};
  for (const auto& r : outside) {
    Clear();
    EXPECT_EQ(script_get_prime_rand_texture1(Args().I(r.x).I(r.y)), 0);
    EXPECT_EQ(Error(), r.error);
  }
  Clear();
  EXPECT_EQ(script_get_prime_rand_texture2(Args().I(0).I(70000)), 0);
  EXPECT_EQ(Error(), "Overbounds (randomTexture2 in ) 70000 of [0..255]");
  pos_RAND = 12;
  EXPECT_EQ(script_ofs_rand(Args()), 12);
  script_raz_rand(Args());
  EXPECT_EQ(pos_RAND, 0);
  script_texture_rand(Args());
  EXPECT_TRUE(Render.IsActiveTexture(999));
  EXPECT_EQ(Render.GetWidthTexture(999), 256);
  Render.FreeTexture(999);
}

TEST_F(WaterSettings, AddedObjectsListTheirDynamicallyDetailedTextures) {
  const int slots[] = {3, 7, 3, 500};
  CObject3D* o = Placed({0, 0, 0}, {0, 0, 0});
  o->Init(3, 4);
  for (int f = 0; f < 4; ++f) o->Faces[f].nT = short(slots[f]);
  q().Added[q().nbAdded++] = o;
  q().Textures[7].Details = 1;
  q().Textures[3].Details = 2;
  for (auto& table : q().TextureDetails)
    for (short& e : table) e = 5;
  script_reset_added_textures_low(Args());
  EXPECT_EQ(o->nTexList, 1);
  EXPECT_EQ(o->TexList[0], 7);
  for (auto& table : q().TextureDetails)
    for (short e : table) ASSERT_EQ(e, 0);
  // 300 flagged slots in use: the list keeps the first 256.
  CObject3D* many = Placed({0, 0, 0}, {0, 0, 0});
  many->Init(3, 300);
  for (int f = 0; f < 300; ++f) {
    many->Faces[f].nT = short(299 - f);
    q().Textures[f].Details = 1;
  }
  q().Added[q().nbAdded++] = many;
  script_reset_added_textures_low(Args());
  ASSERT_EQ(many->nTexList, 256);
  for (int k = 0; k < 256; ++k) ASSERT_EQ(many->TexList[k], k);
}

}  // namespace
