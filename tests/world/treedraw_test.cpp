// The drawing of a tree on the recording device: the states around the draws,
// which buffers are drawn with which of the four effects, sharing, release of
// the meshes, and the effect texts compiling.
#include <gtest/gtest.h>

#include <vector>

#include "../render/interface_fixture.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "tree_fixture.h"
#include "world/vegetal.h"

namespace {

struct Event {
  int kind, value, draws;
};
std::vector<Event> events;
C3DAPI* watched = nullptr;
void Watch(int kind, int value) { events.push_back({kind, value, watched ? watched->statDraws : -1}); }

// (geometry, effect) of every draw of the log.
struct Drawn {
  const void* geometry;
  const void* effect;
};
std::vector<Drawn> Draws() {
  std::vector<Drawn> out;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (strncmp(c->name, "MTLDrawPrimitives", 17) == 0 && c->applied) out.push_back({c->pointers[0], c->pointers[1]});
  }
  return out;
}

class TreeDrawTest : public InterfaceTest {
 protected:
  CVegetalParams params = DefaultTreeParams();
  void SetUp() override {
    MakeWithVideo();
    ASSERT_TRUE(api->BEGIN());
    watched = api;
    events.clear();
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    watched = nullptr;
    if (api->videoReady) api->END();
    ReleaseVegetalEffects();
    Drop();
  }
  void Gen(CVegetal& v, int mode = 0) {
    v.api = api;
    v.useMetaballs = 0;
    v.setMode(mode);
    v.gen(&params, DefaultTrunk(), 0, 0);
    v.setTex(1, 2, 3, 4, 5);
  }
  void Draw(CVegetal& v) {
    DuzodClearLog();
    events.clear();
    api->statDraws = 0;
    api->paramsObserver = Watch;
    v.draw(CVector{0, -3, -20}, CVector{0, 1, 0});
    api->paramsObserver = nullptr;
  }
  const void* Effect(int kind) { return VegetalEffect(kind); }
};

TEST_F(TreeDrawTest, EffectTextsCompile) {
  CreateVegetalEffects(api);
  for (int k = 0; k < 4; ++k) {
    ASSERT_NE(VegetalEffect(k), nullptr) << k;
    EXPECT_NE(VegetalEffect(k)->effect, nullptr) << k;
  }
}

TEST_F(TreeDrawTest, StatesAroundTheDrawsAndEffectsBySlot) {
  CVegetal v;
  Gen(v);
  Draw(v);
  const std::vector<Drawn> d = Draws();
  ASSERT_EQ(d.size(), 4u);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(d[j].geometry, v.buffers[j]) << j;
    EXPECT_EQ(d[j].effect, Effect(j == 3 ? VEGETAL_EFFECT_LEAVES : VEGETAL_EFFECT_WOOD)) << j;
  }
  bool cull = false, blend = false, alphaOff = false;
  for (const Event& e : events) {
    if (e.kind == 4 && e.value == 5 && e.draws == 0) cull = true;
    if (e.kind == 6 && e.value == 0 && e.draws == 0) blend = true;
    if (e.kind == 21 && e.value == 265 && e.draws == 4) alphaOff = true;
  }
  EXPECT_TRUE(cull);
  EXPECT_TRUE(blend);
  EXPECT_TRUE(alphaOff);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, 21);
  v.clean();
}

TEST_F(TreeDrawTest, LeavesOnlyAndEqualSlots) {
  CVegetal v;
  Gen(v);
  v.leavesOnly = 1;
  Draw(v);
  std::vector<Drawn> d = Draws();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].geometry, v.buffers[3]);
  v.leavesOnly = 0;
  v.setTex(7, 7, 7, 7, 7);
  Draw(v);
  d = Draws();
  ASSERT_EQ(d.size(), 4u);
  for (const Drawn& x : d) EXPECT_EQ(x.effect, Effect(VEGETAL_EFFECT_LEAVES));
  v.clean();
}

TEST_F(TreeDrawTest, SwayModeDrawsWithTheBlendEffects) {
  CVegetal v;
  Gen(v, 1);
  Draw(v);
  const std::vector<Drawn> d = Draws();
  ASSERT_EQ(d.size(), 4u);
  for (int j = 0; j < 4; ++j)
    EXPECT_EQ(d[j].effect, Effect(j == 3 ? VEGETAL_EFFECT_LEAVES_BLEND : VEGETAL_EFFECT_WOOD_BLEND)) << j;
  v.clean();
}

TEST_F(TreeDrawTest, ClonesShareAndReleaseNothing) {
  CVegetalParams waved = params;
  waved.wave = 0.7f;
  EXPECT_TRUE(CVegetal::isClone(&params, 5, &waved, 5));
  EXPECT_FALSE(CVegetal::isClone(&params, 5, &waved, 5.5f));
  CVegetal a, b;
  Gen(a);
  b.api = api;
  b.clone(&waved, &a);
  EXPECT_EQ(b.shared, 1);
  for (int k = 0; k < VEGETAL_LEVELS; ++k) EXPECT_EQ(b.buffers[k], a.buffers[k]);
  Draw(b);
  EXPECT_EQ(Draws().size(), 4u);
  b.clean();
  EXPECT_EQ(b.buffers[0], nullptr);
  Draw(a);
  const std::vector<Drawn> d = Draws();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].geometry, a.buffers[0]);
  a.clean();
}

TEST_F(TreeDrawTest, FreedMeshesStillDrawWithTheirBounds) {
  CVegetal v;
  Gen(v);
  const CVector lo = v.boundsMin, hi = v.boundsMax;
  v.freeUnusefullStuffs();
  for (int k = 0; k < VEGETAL_LEVELS; ++k) EXPECT_EQ(v.objects[k], nullptr);
  EXPECT_EQ(memcmp(&lo, &v.boundsMin, sizeof lo), 0);
  EXPECT_EQ(memcmp(&hi, &v.boundsMax, sizeof hi), 0);
  Draw(v);
  EXPECT_EQ(Draws().size(), 4u);
  v.clean();
}

// A slot outside the table binds no texture instead of reading past it.
TEST_F(TreeDrawTest, SlotsOutsideTheTableDrawWithoutTexture) {
  CVegetal v;
  Gen(v);
  v.setTex(-5, 9999, 3, 4, 5);
  Draw(v);
  EXPECT_EQ(Draws().size(), 4u);
  v.clean();
}

}  // namespace
