// The light table: what the setters write, the light reaching a point (range,
// facing, fall-off, directional lights), the ambient sum and bad light indices.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "render/api.h"

namespace {

bool SameLight(const CLight3D& a, const CLight3D& b) {
  return !memcmp(a.pos, b.pos, sizeof a.pos) && !memcmp(a.color, b.color, sizeof a.color) &&
         a.attenuation == b.attenuation && a.range == b.range && a.directional == b.directional &&
         a.enabled == b.enabled && !memcmp(a.diffuse, b.diffuse, sizeof a.diffuse) &&
         !memcmp(a.specular, b.specular, sizeof a.specular) && !memcmp(a.color2, b.color2, sizeof a.color2) &&
         a.shadow == b.shadow;
}

class LightTest : public ::testing::Test {
 protected:
  void SetUp() override { api.reset(new C3DAPI); }
  std::unique_ptr<C3DAPI> api;
};

TEST_F(LightTest, PointLightContribution) {
  struct Case {
    CVector light;
    float attenuation, range;
    CVector p, normal;
    float factor;
    const char* name;
  } cases[] = {
      {{0, 0, 10}, 0.5f, 50, {0, 0, 0}, {0, 0, 1}, 0.2f, "facing: 1 / (10 x 0.5)"},
      {{0, 0, 10}, 0.5f, 50, {0, 0, 0}, {0, 2, 2}, 0.14142136f, "at 45 degrees, normal not unit"},
      {{3, 4, 0}, 1, 5, {0, 0, 0}, {3, 4, 0}, 0.2f, "exactly at the range"},
      {{3, 4, 0}, 1, 4.999f, {0, 0, 0}, {3, 4, 0}, 0, "just beyond the range"},
      {{1, 2, 13}, 0.5f, 50, {1, 2, 3}, {0, 0, -1}, 0, "facing away"},
      {{1, 2, 3}, 0.5f, 50, {1, 2, 3}, {0, 0, 1}, 0, "light at the point"},
      {{0, 0, 10}, 0, 50, {0, 0, 0}, {0, 0, 1}, 0, "attenuation 0"},
      {{0, 0, 10}, 0.5f, 50, {0, 0, 0}, {0, 0, 0}, 0, "zero normal"},
      {{0, 0, 10}, 0.5f, -1, {0, 0, 0}, {0, 0, 1}, 0, "negative range"},
  };
  for (const Case& c : cases) {
    api->SetLightPoint(3, c.light, 1, 0.5f, 0.25f, c.attenuation, c.range);
    float r = 9, g = 9, b = 9;
    api->Light(3, c.p, c.normal, r, g, b);  // enabled or not
    EXPECT_NEAR(r, c.factor, 1e-5f) << c.name;
    EXPECT_NEAR(g, c.factor * 0.5f, 1e-5f) << c.name;
    EXPECT_NEAR(b, c.factor * 0.25f, 1e-5f) << c.name;
  }
}

TEST_F(LightTest, DirectionalLightGivesTheCosineAlone) {
  api->SetLightDirectionnal(0, CVector{0, 0, -2}, 1, 1, 1);  // shining towards -z
  struct Case {
    CVector p, normal;
    float factor;
    const char* name;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, 1, "facing the light"},
      {{500, -70, -9000}, {0, 0, 3}, 1, "far away, normal not unit"},
      {{0, 0, 0}, {0, 1, 1}, 0.70710678f, "at 45 degrees"},
      {{0, 0, 0}, {0, 0, -1}, 0, "facing away"},
      {{0, 0, -1}, {1, 0, 0}, 0, "grazing"},
  };
  for (const Case& c : cases) {
    float r, g, b;
    api->Light(0, c.p, c.normal, r, g, b);
    EXPECT_NEAR(r, c.factor, 1e-5f) << c.name;
  }
}

TEST_F(LightTest, SumStartsFromAmbientAndTakesEnabledLightsInUse) {
  api->SetAmbient(0.1f, 0.2f, 0.3f);
  CVector p = {0, 0, 0}, n = {0, 0, 1};
  float r, g, b;
  api->lightCount = 0;
  api->Light(p, n, r, g, b);
  EXPECT_FLOAT_EQ(r, 0.1f);
  EXPECT_FLOAT_EQ(g, 0.2f);
  EXPECT_FLOAT_EQ(b, 0.3f);

  api->SetLightPoint(0, CVector{0, 0, 10}, 1, 1, 1, 0.5f, 50);  // 0.2 each
  api->SetLightPoint(1, CVector{0, 0, 5}, 1, 0, 0, 0.5f, 50);   // disabled
  api->SetLightPoint(2, CVector{0, 0, 2}, 0, 1, 0, 0.5f, 50);   // beyond lightCount
  api->EnableLight(0);
  api->EnableLight(2);
  api->lightCount = 2;
  api->Light(p, n, r, g, b);
  EXPECT_NEAR(r, 0.3f, 1e-5f);
  EXPECT_NEAR(g, 0.4f, 1e-5f);
  EXPECT_NEAR(b, 0.5f, 1e-5f);

  api->lightCount = 3;
  api->Light(p, n, r, g, b);
  EXPECT_NEAR(g, 1.4f, 1e-4f);

  // A count outside the table reads no further than the table.
  api->lightCount = 100000;
  api->Light(p, n, r, g, b);
  EXPECT_NEAR(g, 1.4f, 1e-4f);
  api->lightCount = -5;
  api->Light(p, n, r, g, b);
  EXPECT_FLOAT_EQ(g, 0.2f);
}

TEST_F(LightTest, SettersFillTheRecord) {
  api->lights[4].enabled = 1;
  api->lights[4].range = 77;
  api->SetLightPoint(4, CVector{1, 2, 3}, 0.1f, 0.2f, 0.3f, 0.4f, 50);
  const CLight3D& l = api->lights[4];
  EXPECT_EQ(api->lightUsed[4], 1);
  EXPECT_EQ(l.enabled, 1) << "enabled is left as it was";
  EXPECT_EQ(l.directional, 0);
  EXPECT_EQ(l.pos[2], 3.0f);
  EXPECT_EQ(l.attenuation, 0.4f);
  EXPECT_EQ(l.range, 50.0f);
  const float diffuse[4] = {0.1f, 0.2f, 0.3f, 1};
  EXPECT_EQ(memcmp(l.diffuse, diffuse, sizeof diffuse), 0);
  EXPECT_EQ(memcmp(l.specular, diffuse, sizeof diffuse), 0);
  const float white[4] = {1, 1, 1, 1};
  EXPECT_EQ(memcmp(l.color2, white, sizeof white), 0);

  api->SetLightPoint(4, CVector{1, 2, 3}, 0.1f, 0.2f, 0.3f, 0.7f, 0.8f, 0.9f, 0.4f, 50);
  EXPECT_EQ(l.color2[0], 0.7f);
  EXPECT_EQ(l.color2[2], 0.9f);
  EXPECT_EQ(l.color2[3], 1.0f);

  api->SetLightDirectionnal(4, CVector{0, 3, 4}, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(l.directional, 1);
  EXPECT_EQ(l.attenuation, 0.0f);
  EXPECT_EQ(l.range, 50.0f) << "range unchanged";
  EXPECT_NEAR(l.pos[1], 0.6f, 1e-6f);
  EXPECT_NEAR(l.pos[2], 0.8f, 1e-6f);
  EXPECT_EQ(memcmp(l.color2, white, sizeof white), 0);

  // Specular only, then off: the diffuse colour comes back.
  api->EnableLightSpecular(4);
  EXPECT_EQ(l.enabled, 1);
  EXPECT_EQ(l.diffuse[0], 0.0f);
  EXPECT_EQ(l.diffuse[3], 0.0f);
  api->DisableLight(4);
  EXPECT_EQ(l.enabled, 0);
  EXPECT_EQ(l.diffuse[0], 0.5f);
  EXPECT_EQ(l.diffuse[3], 1.0f);

  EXPECT_EQ(l.shadow, 1);
  api->DisableShadowLight(4);
  EXPECT_EQ(l.shadow, 0);
  api->EnableShadowLight(4);
  EXPECT_EQ(l.shadow, 1);
}

TEST_F(LightTest, IndicesOutsideTheTableAreIgnored) {
  api->SetLightPoint(0, CVector{0, 0, 1}, 1, 1, 1, 1, 10);
  api->SetLightPoint(1023, CVector{0, 0, 1}, 1, 1, 1, 1, 10);
  CLight3D first = api->lights[0], last = api->lights[1023];
  for (int n : {-1, 1024, 1 << 30, -(1 << 30)}) {
    api->SetLightPoint(n, CVector{5, 5, 5}, 2, 2, 2, 2, 2);
    api->SetLightPoint(n, CVector{5, 5, 5}, 2, 2, 2, 2, 2, 2, 2, 2);
    api->SetLightDirectionnal(n, CVector{1, 0, 0}, 2, 2, 2);
    api->EnableLight(n);
    api->EnableLightSpecular(n);
    api->DisableLight(n);
    api->EnableShadowLight(n);
    api->DisableShadowLight(n);
    float r = 9, g = 9, b = 9;
    api->Light(n, CVector{0, 0, 0}, CVector{0, 0, 1}, r, g, b);
    EXPECT_EQ(r + g + b, 0.0f) << n;
  }
  EXPECT_TRUE(SameLight(api->lights[0], first));
  EXPECT_TRUE(SameLight(api->lights[1023], last));
}

}  // namespace
