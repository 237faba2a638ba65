// The scene pass with soft shadow maps on the recording device: each point light's
// penumbra on the soft four-map effects during its lit pass and the multiplier's
// value back after its list, the day light lit through the soft family, and mirror
// records that hold unit planes.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "directpass_fixture.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/effecttexts.h"
#include "scene/qel.h"

namespace {

using directfixture::kSun;

class SoftPass : public DirectFrameTest {
 protected:
  CVertexBuffer* script = nullptr;

  void SetUp() override {
    DirectFrameTest::SetUp();
    q->shadowsMethod = 3;
  }
  void TearDown() override {
    if (script) {
      q->ScriptShaders[0] = nullptr;
      DELETEVERTEXBUFFER(script);
      script = nullptr;
    }
    DirectFrameTest::TearDown();
  }
  // A script shader in use, which takes the point lights' penumbras too.
  CVertexBuffer* ScriptShader() {
    script = MakeBuffer();
    FreeShaderMessage(script->SetVertexProgram(const_cast<char*>(script_bump_wo_added)));
    script->effectNumber = 0;  // a numbered shader is in use
    q->ScriptShaders[0] = script;
    return script;
  }
  static float Falloff(CVertexBuffer* fx) {
    const Env* e = drawfixture::Parameter(fx, "FALLOFF");
    return e ? e->value_vector[0] : -1;
  }
};

// The soft four-map effects that widen their filter with a light's penumbra.
const int kFalloffFamily[] = {FX_BUMP2_FOURTY_SOFT,          FX_BUMPWO_FOURTY_SOFT,
                              FX_BUMPWO_MORPH_FOURTY_SOFT,   FX_BUMPWO_A_FOURTY_SOFT,
                              FX_BUMPWO_A_MORPH_FOURTY_SOFT, FX_BUMP_ENVMAP_FOURTY_SOFT,
                              FX_BUMP_ENVMAP_MORPH_FOURTY_SOFT, FX_MORPH_EMPTY_FOURTY_SOFT,
                              FX_MORPH_PLAIN_FOURTY_SOFT};

// Two point lights with casters in one list, penumbras 0.1 and 0.3: each lit pass
// runs with its light's "FALLOFF" (the soft family's, whichever family lights it);
// after the list the family holds the multiplier's 0.042 again, the script
// shaders the last light's 0.3.
TEST_F(SoftPass, EachPointLightsPenumbra) {
  const int a = World("a", CVector{-1, 0, 0}, 1, false);
  const int b = World("b", CVector{1, 0, 0}, 1, false);
  Lights(a, 0, -1, -1);
  Lights(b, 1, -1, -1);
  Caster("caster 0", 0, InPart(0, 0));
  Caster("caster 1", 1, InPart(1, 0));
  q->LightPenumbra[0] = 0.1f;
  q->LightPenumbra[1] = 0.3f;
  q->activeDaylight = 0;
  CVertexBuffer* shader = ScriptShader();
  directfixture::TheWatch().falloffOf = q->SceneEffects[FX_BUMPWO_FOURTY_SOFT];
  for (int interior : {0, 2}) {
    SCOPED_TRACE(interior);
    q->interiorShadowsMethod = interior;
    directfixture::TheWatch().runs.clear();
    Soft();
    const std::vector<directfixture::HookRun>& runs = directfixture::TheWatch().runs;
    ASSERT_EQ(runs.size(), 2u);
    const float expected[2] = {0.1f, 0.3f};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(runs[i].light, i);
      ASSERT_EQ(runs[i].seen.size(), 1u);
      EXPECT_FLOAT_EQ(runs[i].seen[0], expected[i]);
      EXPECT_EQ(EffectName(q, runs[i].lit),
                interior == 2 ? "EFFECT_SCRIPT_BUMPWO_FOURTY" : "EFFECT_SCRIPT_BUMPWO_FOURTY_SOFT");
    }
    for (int k : kFalloffFamily) EXPECT_FLOAT_EQ(Falloff(q->SceneEffects[k]), 0.042f) << EffectPositionName(k);
    EXPECT_FLOAT_EQ(Falloff(shader), 0.3f);
    memset(q->lightUseTable, 0, sizeof q->lightUseTable);
  }
}

// The day light's shadowed lit pass reads its map through the soft family, the
// water through the soft shadowed water effect of the bump switch; the D-mix
// selectors end the frame on the BASIC D pair.
TEST_F(SoftPass, DayLightThroughTheSoftFamily) {
  const int a = World("a", CVector{0, 0, 0}, 1, false);
  Lights(a, kSun, -1, -1);
  Caster("sun caster", kSun, CVector{0, 1, 0});
  q->activeLights = 0;
  for (int bump : {0, 1}) {
    SCOPED_TRACE(bump);
    q->WaterEffect[1] = (unsigned char)bump;
    directfixture::TheWatch().runs.clear();
    Soft();
    const std::vector<directfixture::HookRun>& runs = directfixture::TheWatch().runs;
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].light, kSun);
    EXPECT_EQ(EffectName(q, runs[0].lit), "EFFECT_SCRIPT_BUMPWO_ONE_SOFT");
    EXPECT_EQ(EffectName(q, runs[0].water),
              bump ? "EFFECT_SCRIPT_WATER_ONE_SOFT_BUMP" : "EFFECT_SCRIPT_WATER_ONE_SOFT_BASIC");
    EXPECT_EQ(EffectName(q, q->currentBumpWODMixEffect()), "EFFECT_SCRIPT_BUMPWO_D_BASIC");
    memset(q->lightUseTable, 0, sizeof q->lightUseTable);
  }
}

// A mirror plane whose normal is not of unit length: the soft pass's record holds
// it made unit, the object's plane keeps its length, and a later face on the same
// plane written in unit form joins the record. The shadow-map pass keeps the face
// plane in its record (the unit face opens a record of its own) and makes the
// mirror's first plane unit in place before its reflection.
TEST_F(SoftPass, MirrorRecordsHoldUnitPlanes) {
  const int long_ = World("long mirror", CVector{-2, -0.5f, 0}, 0, false, 1);
  const int unit = World("unit mirror", CVector{2, -0.5f, 0}, 0, false, 1);
  const float longPlane[4] = {0, 2, 0, 1}, unitPlane[4] = {0, 1, 0, 0.5f};
  q->activeDaylight = q->activeLights = 0;
  for (bool soft : {true, false}) {
    SCOPED_TRACE(soft ? "soft" : "shadow maps");
    memcpy(q->World[long_]->Params, longPlane, sizeof longPlane);
    memcpy(q->World[unit]->Params, unitPlane, sizeof unitPlane);
    if (soft) Soft(false, true);
    else q->DrawSHDMAP(q->Camera, q->Target, 64, 48, 0, false, true, false, true, 0);
    ASSERT_EQ(q->reflCount, soft ? 1 : 2);
    const CPlane& p = q->reflTable[0].plane;
    const float* expected = soft ? unitPlane : longPlane;
    EXPECT_FLOAT_EQ(p.b, expected[1]);
    EXPECT_FLOAT_EQ(p.d, expected[3]);
    const float* kept = q->World[long_]->Params;
    EXPECT_FLOAT_EQ(kept[1], soft ? 2.0f : 1.0f);
    EXPECT_FLOAT_EQ(kept[3], soft ? 1.0f : 0.5f);
  }
}

}  // namespace
