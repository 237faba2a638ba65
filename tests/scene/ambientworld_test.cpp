// The world objects' ambient stages on the recording device: which objects each
// pass draws and in what order, their culling, the smoothed objects' effects and
// colours, the water effects' scale and the water surfaces.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "ambientpass_fixture.h"
#include "foundation/globals.h"
#include "render/api.h"
#include "scene/effectslots.h"
#include "scene/qel.h"

namespace {

using Names = std::vector<std::string>;

class AmbientWorld : public AmbientPassTest {
 protected:
  void SetUp() override {
    AmbientPassTest::SetUp();
    q->PassAliasesBasic();
    q->Ambient.Init(0.1f, 0.2f, 0.3f);
    q->AmbientSecond.Init(0.4f, 0.5f, 0.6f);
    q->DayLightColor.Init(0.7f, 0.8f, 0.9f);
    q->DayLightVector = CVector{0.6f, -0.8f, 0};
  }
  // The stages of the ambient image that draw world objects, as the pass runs them.
  void Stages(bool shadows = false) {
    q->AmbientFirstEmpty();
    q->AmbientWaterParameters();
    q->AmbientWorldObjects(shadows);
    q->AmbientWaterSurfaces();
  }
  static void ExpectVector(const SeenDraw& d, const char* name, float x, float y, float z) {
    float v[4] = {};
    ASSERT_TRUE(DrawVector(d, name, v)) << name;
    EXPECT_FLOAT_EQ(v[0], x) << name;
    EXPECT_FLOAT_EQ(v[1], y) << name;
    EXPECT_FLOAT_EQ(v[2], z) << name;
  }
};

// The plain objects: kind empty first and again in the second pass, the others in
// the first pass and in the second while their visible-set depth is 0; kind 55
// never; mirrored, no early draw and no second draw of plain water.
TEST_F(AmbientWorld, PlainObjectsByKindAndPass) {
  struct Case {
    const char* name;
    int forced, mirrored;
    Names sequence;
  };
  const Case cases[] = {
      {"normal", 0, 0, {"empty", "plain", "water", "deep", "empty", "plain", "water"}},
      {"empty objects not first", 1, 0, {"plain", "water", "deep", "empty", "plain", "water"}},
      {"mirrored", 0, 1, {"plain", "water", "deep", "empty", "plain"}},
  };
  World("empty", CVector{-3, 0, 0}, 0, false);
  World("plain", CVector{-1, 0, 0}, 1, false);
  World("never", CVector{0, 0, 2}, 55, false);
  World("never smoothed", CVector{0, 0, 3}, 55, true);
  World("water", CVector{1, 0, 0}, 2, false, 1);
  q->World[World("deep", CVector{3, 0, 0}, 1, false)]->pvsDepth = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q->ShadowPassesForced = c.forced;
    q->inverseCulling = c.mirrored;
    Start();
    Stages();
    EXPECT_EQ(Sequence(), c.sequence);
  }
}

// Culling: plain kind empty counter-clockwise (5), the other kinds clockwise (4),
// smoothed objects counter-clockwise; all reversed while mirrored (when the empty
// object is drawn in the second pass only).
TEST_F(AmbientWorld, CullingByKindAndMirror) {
  World("empty", CVector{-2, 0, 0}, 0, false);
  World("plain", CVector{0, 0, 0}, 1, false);
  World("smoothed", CVector{2, 0, 0}, 1, true);
  for (int mirrored = 0; mirrored < 2; ++mirrored) {
    SCOPED_TRACE(mirrored);
    q->inverseCulling = mirrored;
    Start();
    Stages();
    const struct {
      const char* name;
      int cull;
    } rows[] = {{"empty", 5}, {"plain", 4}, {"smoothed", 5}};
    for (const auto& r : rows) {
      const std::vector<SeenDraw> draws = DrawsOf(r.name);
      EXPECT_EQ(draws.size(), mirrored && r.cull == 5 && strcmp(r.name, "empty") == 0 ? 1u : 2u) << r.name;
      for (const SeenDraw& d : draws) EXPECT_EQ(StateBefore(4, LogIndex(d)), mirrored ? 9 - r.cull : r.cull) << r.name;
    }
  }
}

// Smoothed objects, in both smoothed passes: kinds below 2 before exterior ones;
// the effect and colours by kind, separate day light and reflecting planes.
TEST_F(AmbientWorld, SmoothedEffectsAndColours) {
  enum Colour { AMBIENT, INTERIOR };
  struct Case {
    const char* name;
    int kind, planes, dayLightOff;
    bool own;
    const char* effect;
    Colour ambient;
    bool day;
  };
  const Case cases[] = {
      {"interior", 1, 0, 0, false, "EFFECT_SCRIPT_AMBIENT", INTERIOR, false},
      {"empty kind", 0, 0, 0, false, "EFFECT_SCRIPT_AMBIENT", INTERIOR, false},
      {"exterior, day light folded in", 2, 0, 0, false, "EFFECT_SCRIPT_BUMPWO_D_AMB", AMBIENT, true},
      {"exterior, own day-light effect", 2, 0, 0, true, "EFFECT_SCRIPT_BUMPWO_D_AMB_MORPH", AMBIENT, true},
      {"exterior, day light separate", 2, 0, 1, false, "EFFECT_SCRIPT_AMBIENT", AMBIENT, false},
      {"exterior with planes", 2, 1, 0, false, "EFFECT_SCRIPT_AMBIENT", AMBIENT, false},
      {"interior, own ambient effect", 1, 0, 0, true, "EFFECT_SCRIPT_BUMPWO_D_AMB_MORPH", INTERIOR, false},
  };
  const int first = World("first", CVector{-1, 0, 0}, 0, true, 1);
  World("interior", CVector{1, 0, 0}, 1, true);
  CObject3D* o = q->World[first];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    o->Status = c.kind;
    o->nPlanes = c.planes;
    o->PassContexts[0] = o->PassContexts[4] = nullptr;
    if (c.own) o->PassContexts[c.day ? 4 : 0] = q->SceneEffects[FX_BUMPWO_D_AMB_MORPH];
    q->dayLightOff = c.dayLightOff;
    TAG_SMOOTH_WORLDOBJECT = -1;
    Start();
    Stages();
    EXPECT_EQ(Sequence(), c.kind == 2 ? (Names{"interior", "first", "interior", "first"})
                                      : (Names{"first", "interior", "first", "interior"}));
    EXPECT_EQ(TAG_SMOOTH_WORLDOBJECT, c.kind == 2 ? first : -1);
    const CRGBA& a = c.ambient == AMBIENT ? q->Ambient : q->AmbientSecond;
    for (const SeenDraw& d : DrawsOf("first")) {
      EXPECT_EQ(EffectName(q, d.effect), c.effect);
      ExpectVector(d, "Ambient", a.r, a.g, a.b);
      if (!c.day) continue;
      ExpectVector(d, "LightDir", -0.6f, 0.8f, 0);
      ExpectVector(d, "Color", 0.7f, 0.8f, 0.9f);
    }
  }
  o->PassContexts[0] = o->PassContexts[4] = nullptr;
}

// The second smoothed pass is alpha-tested; the passes' states in order.
TEST_F(AmbientWorld, PassStates) {
  World("smoothed", CVector{0, 0, 0}, 1, true);
  Start();
  q->AmbientWorldObjects(true);
  std::vector<std::pair<int, int>> states;
  for (const PassState& s : PassStates()) states.push_back({s.kind, s.value});
  const std::vector<std::pair<int, int>> expected = {
      {10, 0}, {1, 1}, {1, 259}, {9, 20}, {11, 0},            // plain objects
      {18, 66}, {1, 1}, {4, 5},                                // smoothed, ambient
      {18, 67}, {10, 0}, {1, 1},                               // plain objects again (shadows)
      {1, 1}, {21, 264}, {21, 16}, {21, 257}, {18, 67}, {4, 5},  // smoothed, alpha-tested
      {6, 0}, {21, 265}};
  EXPECT_EQ(states, expected);
}

// "SCALE" of the four water effects: the horizontal scale widened by the margins
// on the primary surface only.
TEST_F(AmbientWorld, WaterScale) {
  struct Case {
    const char* name;
    int target;
    float margin, x;
  };
  const Case cases[] = {
      {"primary, no margin", RENDER_TARGET_WINDOW, 0, 1.0f},
      {"primary, margins 8", RENDER_TARGET_WINDOW, 8, 1.0f * (64 + 16) / 64},
      {"secondary target", 50045, 8, 1.0f},
  };
  q->WaterEffect[0] = 1;
  q->waterScale = CVector{2, 3, 4};
  World("water", CVector{0, 0, 0}, 2, true, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int bump = 0; bump < 2; ++bump) {
      q->WaterEffect[1] = (unsigned char)bump;
      q->PassAliasesBasic();
      api->primaryMargin = c.margin;
      api->SetParams(9, c.target);
      Start();
      Stages();
      const std::vector<SeenDraw> draws = DrawsOf("water");
      ASSERT_EQ(draws.size(), 2u);  // the smoothed ambient pass, then the water surface
      const SeenDraw& d = draws[1];
      EXPECT_EQ(EffectName(q, d.effect), bump ? "EFFECT_SCRIPT_WATER_AMB_BUMP" : "EFFECT_SCRIPT_WATER_AMB_BASIC");
      ExpectVector(d, "SCALE", c.x, -1.5f, 4);
      ExpectVector(d, "PARAMS", q->waterParams.x, q->waterParams.y, q->waterParams.z);
      ExpectVector(d, "Color", 0.1f, 0.2f, 0.3f);
    }
  }
  api->primaryMargin = 0;
  api->SetParams(9, RENDER_TARGET_WINDOW);
}

// An exterior smoothed object with planes: without water like any exterior
// object; with water, no alpha-tested draw but a water surface (not mirrored).
TEST_F(AmbientWorld, WaterSurfaces) {
  struct Case {
    const char* name;
    int water, mirrored;
    std::vector<std::string> effects;
  };
  const Case cases[] = {
      {"no water", 0, 0, {"EFFECT_SCRIPT_AMBIENT", "EFFECT_SCRIPT_AMBIENT"}},
      {"water", 1, 0, {"EFFECT_SCRIPT_AMBIENT", "EFFECT_SCRIPT_WATER_AMB_BASIC"}},
      {"water, mirrored", 1, 1, {"EFFECT_SCRIPT_AMBIENT"}},
  };
  World("water", CVector{0, 0, 0}, 2, true, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q->WaterEffect[0] = (unsigned char)c.water;
    q->inverseCulling = c.mirrored;
    Start();
    Stages();
    std::vector<std::string> effects;
    for (const SeenDraw& d : DrawsOf("water")) effects.push_back(EffectName(q, d.effect));
    EXPECT_EQ(effects, c.effects);
    // The stage ends on the colour state and the mirror's culling.
    const std::vector<PassState>& s = PassStates();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s.back().kind, 4);
    EXPECT_EQ(s.back().value, c.mirrored ? 4 : 5);
  }
}

// Without a renderer, or with a world object's buffer missing, nothing breaks.
TEST_F(AmbientWorld, MissingPieces) {
  const int i = World("plain", CVector{0, 0, 0}, 0, false);
  World("smoothed", CVector{1, 0, 0}, 2, true, 1);
  CVertexBuffer* vb = q->WorldVB[i];
  q->WorldVB[i] = nullptr;
  q->WaterEffect[0] = 1;
  Start();
  Stages();
  EXPECT_EQ(DrawsOf("plain").size(), 0u);
  EXPECT_EQ(DrawsOf("smoothed").size(), 2u);
  q->WorldVB[i] = vb;  // released with the scene
  q->Renderer = nullptr;
  Stages();
  q->Renderer = api;
}

}  // namespace
