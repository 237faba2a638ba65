// A frame under shadow method 1 on the recording device: its entry states and
// effect aliases, the camera matrices of the ambient effects, the order of its
// stages, the early end, the way back to the entry target, the end state, the day
// light folded into the ambient image, the mirrored drawing, and one whole pass.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "ambientpass_fixture.h"
#include "render/api.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

using Names = std::vector<std::string>;
using States = std::vector<std::pair<int, int>>;

// A second scene, registered as a secondary scene by the tests that need one.
QEL* OtherScene() {
  static QEL* scene = new QEL;
  return scene;
}
class OtherSceneRelease : public ::testing::Environment {
 public:
  void TearDown() override { delete OtherScene(); }
};
::testing::Environment* const otherSceneRelease = ::testing::AddGlobalTestEnvironment(new OtherSceneRelease);

class ShadowMapPass : public AmbientPassTest {
 protected:
  SecondaryScene* secondary = nullptr;

  void TearDown() override {
    q->SecondaryScenes.Free();
    delete secondary;
    q->LoadedAsSecondary = 0;
    AmbientPassTest::TearDown();
  }
  void Pass(bool reflections = true, bool shadows = false, bool mirrors = true) {
    q->DrawSHDMAP(q->Camera, q->Target, 64, 48, 0, false, reflections, shadows, mirrors, 0);
  }
  static States Seen() {
    States out;
    for (const PassState& s : PassStates()) out.push_back({s.kind, s.value});
    return out;
  }
  static States Head(size_t n) {
    States s = Seen();
    s.resize(s.size() < n ? s.size() : n);
    return s;
  }
  static States Tail(size_t n) {
    const States s = Seen();
    return States(s.end() - (long)(s.size() < n ? s.size() : n), s.end());
  }
  // The states and draws in order: "k,v" and "name:effect".
  std::string Transcript() const {
    std::string out;
    const std::vector<SeenDraw> draws = SeenDraws();
    const std::vector<PassState>& states = PassStates();
    size_t s = 0, d = 0;
    auto put = [&out](const std::string& t) { out += (out.empty() ? "" : " ") + t; };
    for (int i = 0; i <= DuzodLogCount(); ++i) {
      for (; s < states.size() && states[s].at <= i; ++s)
        put(std::to_string(states[s].kind) + "," + std::to_string(states[s].value));
      if (d < draws.size() && i < DuzodLogCount() && draws[d].call == DuzodLogAt(i)) {
        put(Name(draws[d]) + ":" + EffectName(q, draws[d].effect));
        ++d;
      }
    }
    return out;
  }
};

const States kEntry = {{21, 265}, {11, 0}, {9, 20}, {5, 98}, {14, 98}, {1, 259}, {9, 20}};
const States kEnd = {{9, 20}, {11, 0}, {1, 1}, {18, 65}, {6, 0}};

// The entry: its states in order (colour only inside the mirror's mark while
// mirrored, but over water), the lights switched off, the ambient colour, the
// clear requests and the light slot.
TEST_F(ShadowMapPass, Entry) {
  struct Case {
    const char* name;
    int mirrored, water;
    States states;
  };
  States mirrored = kEntry;
  mirrored.push_back({9, 21});
  mirrored.push_back({12, 26});
  const Case cases[] = {
      {"normal", 0, 0, kEntry},
      {"mirrored", 1, 0, mirrored},
      {"mirrored over water", 1, 1, kEntry},
  };
  q->Ambient.Init(0.25f, 0.5f, 0.75f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q->inverseCulling = c.mirrored;
    q->WaterEffect[0] = (unsigned char)c.water;
    api->lightCount = 2;
    for (int n = 0; n < 3; ++n) api->EnableLight(n);
    for (int& k : q->shadowSurfaceClear) k = 0;
    q->lightPass = 2;
    Start();
    Pass();
    EXPECT_EQ(Head(c.states.size()), c.states);
    EXPECT_EQ(api->lights[0].enabled, 0);
    EXPECT_EQ(api->lights[1].enabled, 0);
    EXPECT_EQ(api->lights[2].enabled, 1);  // beyond the light count
    EXPECT_FLOAT_EQ(api->ambient[0], 0.25f);
    EXPECT_FLOAT_EQ(api->ambient[1], 0.5f);
    EXPECT_FLOAT_EQ(api->ambient[2], 0.75f);
    for (int k : q->shadowSurfaceClear) EXPECT_EQ(k, 1);
    // The glass stage at the end leaves no light slot.
    EXPECT_EQ(q->lightPass, -1);
  }
  api->lightCount = 0;
}

// The selectors hold the BASIC family (water by the bump switch), in the scene and
// in its secondary scenes (the main scene's effects), unless the scene is itself
// loaded as a secondary one.
TEST_F(ShadowMapPass, AliasesToTheBasicFamily) {
  secondary = new SecondaryScene;
  secondary->scene = OtherScene();
  q->registerSecondaryScene(secondary);
  struct Case {
    const char* name;
    int bump, loadedAsSecondary;
  };
  const Case cases[] = {{"plain water", 0, 0}, {"bump water", 1, 0}, {"this scene secondary", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QEL* other = OtherScene();
    for (CVertexBuffer*& fx : other->SceneEffects) fx = nullptr;
    q->WaterEffect[1] = (unsigned char)c.bump;
    q->LoadedAsSecondary = (unsigned char)c.loadedAsSecondary;
    q->activeDaylight = q->activeLights = 0;  // the ambient image only: no light repoints them
    Pass();
    CVertexBuffer** fx = q->SceneEffects;
    const struct {
      int slot, effect;
    } rows[] = {{FX_SEL_WATER_0, c.bump ? FX_WATER_BUMP : FX_WATER_BASIC},
                {FX_SEL_WATER_1, c.bump ? FX_WATER_BUMP : FX_WATER_BASIC},
                {FX_SEL_WATER_AMB, c.bump ? FX_WATER_AMB_BUMP : FX_WATER_AMB_BASIC},
                {FX_SEL_BUMP2, FX_BUMP2_BASIC},
                {FX_SEL_BUMPWO, FX_BUMPWO_BASIC},
                {FX_SEL_BUMPWO_A, FX_BUMPWO_A_BASIC},
                {FX_SEL_BUMPWO_D, FX_BUMPWO_D_BASIC},
                {FX_SEL_BUMPWO_MORPH, FX_BUMPWO_MORPH_BASIC},
                {FX_SEL_BUMPWO_A_MORPH, FX_BUMPWO_A_MORPH_BASIC},
                {FX_SEL_BUMPWO_D_MORPH, FX_BUMPWO_D_MORPH_BASIC},
                {FX_SEL_BUMP_ENVMAP_0, FX_BUMP_ENVMAP_BASIC},
                {FX_SEL_BUMP_ENVMAP_1, FX_BUMP_ENVMAP_MORPH_BASIC},
                {FX_SEL_MORPH_0, FX_MORPH_EMPTY_BASIC},
                {FX_SEL_MORPH_1, FX_MORPH_PLAIN_BASIC}};
    for (const auto& r : rows) {
      ASSERT_TRUE(fx[r.effect]) << r.effect;
      EXPECT_EQ(fx[r.slot], fx[r.effect]) << r.slot;
      EXPECT_EQ(other->SceneEffects[r.slot], c.loadedAsSecondary ? nullptr : fx[r.effect]) << r.slot;
    }
  }
}

// The fourteen ambient effects take the view-projection and the loaded reflection;
// releasing the mirror planes sets them again.
TEST_F(ShadowMapPass, CameraMatricesOfTheAmbientEffects) {
  q->PassAliasesBasic();
  const int i = World("smoothed", CVector{0, 0, 0}, 1, true);
  CMatrix reflection;
  reflection.Id();
  reflection.Reflection(0, 1, 0, -2);  // y = 2
  const int effects[6] = {FX_AMBIENT,      FX_AMBIENT_MORPH, FX_BUMP_ENVMAP_AMB, FX_BUMP_ENVMAP_MORPH_AMB,
                          FX_BUMPWO_D_AMB, FX_BUMPWO_D_AMB_MORPH};
  std::vector<CVertexBuffer*> fx;
  for (int k : effects) fx.push_back(q->SceneEffects[k]);
  for (int k = 0; k < 2; ++k) fx.push_back(q->currentBumpEnvmapEffects(k));
  for (int k = 0; k < 3; ++k) fx.push_back(q->currentBumpWOEffects(k));
  for (int k = 0; k < 3; ++k) fx.push_back(q->currentBumpWOMorphEffects(k));
  CMatrix identity;
  identity.Id();
  for (int release = 0; release < 2; ++release) {
    SCOPED_TRACE(release ? "release of the mirror planes" : "the pass's camera matrices");
    api->LoadReflectionMatrix(identity);
    q->PassCameraMatrices();
    api->LoadReflectionMatrix(reflection);
    if (release) q->ReleaseMirrorPlanes();
    else q->PassCameraMatrices();
    api->LoadReflectionMatrix(identity);  // the draws show what the effects were given
    Start();
    api->LoadWorldMatrix(q->World[i]->M);
    api->SetVertexBuffer(q->WorldVB[i]);
    api->SetParams(18, 66);
    for (CVertexBuffer* e : fx) {
      ASSERT_TRUE(e);
      api->SetEffect(e);
      api->DrawVertexBuffer();
    }
    api->SetEffect(nullptr);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), fx.size());
    for (const SeenDraw& d : draws) {
      float r[16] = {};
      ASSERT_TRUE(DrawMatrix(d, "REFLEC", r)) << EffectName(q, d.effect);
      for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(r[k], reflection.m[k]) << EffectName(q, d.effect) << " " << k;
    }
  }
}

// The stages in order, told by their draws and target switches: the kind-empty
// mirror first, the reflection through the reflection surface (its mirrored
// scene, then the composite quad), the plain, smoothed, plain and alpha-tested
// passes, the water surface last.
TEST_F(ShadowMapPass, StageOrder) {
  q->WaterEffect[0] = 1;
  World("mirror", CVector{-2, -0.5f, 0}, 0, false, 1);
  World("plain", CVector{0, 2, 0}, 1, false);
  World("smoothed", CVector{2, 2, 0}, 1, true);
  World("water", CVector{4, 2, 0}, 2, true, 1);
  Start();
  Pass();
  // The mirror's mark draws nothing of it: an opaque plain object in draw variant 2.
  EXPECT_EQ(Sequence(), (Names{"mirror", "target 50045", "plain", "smoothed", "target 13", "other", "plain",
                               "smoothed", "water", "mirror", "plain", "smoothed", "water"}));
  EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 1);
}

// Neither day light nor lights: the pass ends after the ambient image, on the
// target it began with; otherwise it goes back to that target and view and ends
// on the end state (decal base 0, dayLightOff 1).
TEST_F(ShadowMapPass, EarlyEndAndEntryTarget) {
  struct Case {
    const char* name;
    int daylight, lights;
    bool end;
  };
  const Case cases[] = {
      {"nothing to light", 0, 0, false},
      {"day light only", 1, 0, true},
      {"lights only", 0, 1, true},
  };
  api->setupRenderTexture(2, 32, 24);  // 50040
  World("empty", CVector{0, 0, 0}, 0, false);
  for (const Case& c : cases) {
    for (int target : {(int)RENDER_TARGET_WINDOW, 50040}) {
      SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(target));
      q->activeDaylight = (unsigned char)c.daylight;
      q->activeLights = (unsigned char)c.lights;
      api->SetParams(9, target);
      CMatrix view;
      view.View(CVector{1, 6, -20}, CVector{0, -0.2f, 1}, 0);
      api->LoadViewMatrix(view);
      q->decalTextureBase = 7;
      Start();
      Pass(false, true);
      q->decalTextureBase = 0;
      EXPECT_EQ(api->getState(74), target);
      for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(api->view.m[k], view.m[k]);
      EXPECT_EQ(api->textureTranslate, c.end ? 0 : 7);
      EXPECT_EQ(Tail(kEnd.size()) == kEnd, c.end);
      EXPECT_EQ(q->dayLightOff, 1);
    }
  }
  // A target never chosen is the window: the pass comes back to it.
  q->activeDaylight = 1;
  api->SetParams(9, 50040);
  api->states[74].active = 0;
  Pass(false, true);
  EXPECT_EQ(api->getState(74), RENDER_TARGET_WINDOW);
  api->SetParams(9, RENDER_TARGET_WINDOW);
}

// Without shadows the ambient image takes the day light (dayLightOff 0 during
// the pass), and dayLightOff is 1 again after a pass that reached its end.
TEST_F(ShadowMapPass, DayLightFoldedIntoTheAmbientImage) {
  struct Case {
    const char* name;
    bool shadows;
    int daylight, lights;
    const char* effect;
  };
  const Case cases[] = {
      {"no shadows", false, 1, 1, "EFFECT_SCRIPT_BUMPWO_D_AMB"},
      {"no shadows, day light alone", false, 1, 0, "EFFECT_SCRIPT_BUMPWO_D_AMB"},
      {"shadows", true, 1, 1, "EFFECT_SCRIPT_AMBIENT"},
      {"no day light", false, 0, 1, "EFFECT_SCRIPT_AMBIENT"},
  };
  World("exterior", CVector{0, 0, 0}, 2, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q->activeDaylight = (unsigned char)c.daylight;
    q->activeLights = (unsigned char)c.lights;
    q->dayLightOff = 5;
    Start();
    Pass(true, c.shadows);
    const std::vector<SeenDraw> draws = DrawsOf("exterior");
    ASSERT_EQ(draws.size(), 2u);
    for (const SeenDraw& d : draws) EXPECT_EQ(EffectName(q, d.effect), c.effect);
    EXPECT_EQ(q->dayLightOff, 1);
  }
}

// Mirrored (inside a reflection): no reflection, culling reversed, and colour only
// on the mirror's stencil mark, but over water.
TEST_F(ShadowMapPass, Mirrored) {
  World("mirror", CVector{-2, -0.5f, 0}, 0, false, 1);
  World("plain", CVector{0, 2, 0}, 1, false);
  for (int water = 0; water < 2; ++water) {
    SCOPED_TRACE(water ? "over water" : "no water");
    q->inverseCulling = 1;
    q->WaterEffect[0] = (unsigned char)water;
    Start();
    Pass();
    EXPECT_EQ(Sequence(), (Names{"plain", "mirror", "plain"}));  // the mirror not first
    EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 0);
    for (const SeenDraw& d : SeenDraws()) {
      EXPECT_EQ(StateBefore(4, LogIndex(d)), Name(d) == "plain" ? 5 : 4) << Name(d);
      const duzod::StencilDescriptor& s = d.record->depthStencil.front;
      EXPECT_EQ(s.stencilCompareFunction, water ? duzod::CompareFunctionAlways : duzod::CompareFunctionEqual);
      if (!water) {
        EXPECT_EQ(d.record->stencilReference, 1u);
      }
    }
  }
}

// One whole pass on a fixed small scene (a plain kind-empty object and a smoothed
// exterior one, no lights, no mirrors): every state and draw in order. A change
// detector: any change to the pass's calls shows here.
TEST_F(ShadowMapPass, WholePassTranscript) {
  World("empty", CVector{-1, 0, 0}, 0, false);
  World("exterior", CVector{1, 0, 0}, 2, true);
  q->ShadowPasses = 1;
  Start();
  Pass(false, false, false);
  const std::string expected =
      "21,265 11,0 9,20 5,98 14,98 1,259 9,20 "                          // entry
      "6,0 11,0 18,66 4,1 4,5 10,0 1,1 1,259 empty:? "                   // kind empty first
      "10,0 1,1 1,259 9,20 11,0 "                                        // plain objects
      "18,66 1,1 4,5 exterior:EFFECT_SCRIPT_BUMPWO_D_AMB "                // smoothed
      "18,65 10,0 1,1 4,5 empty:? "                                      // plain again
      "1,1 21,264 21,16 21,257 18,67 4,5 exterior:EFFECT_SCRIPT_BUMPWO_D_AMB 6,0 21,265 "  // alpha-tested
      "6,0 21,265 "                                                      // light-use table
      "6,0 18,65 4,5 11,0 4,5 18,66 18,67 18,65 "                        // added objects
      "4,5 9,20 4,5 "                                                    // water surfaces
      "11,0 11,0 "                                                       // clones and trees
      "9,13 9,20 11,0 18,67 "                                            // back to the target
      "11,0 18,67 4,5 18,65 4,5 11,0 4,5 11,0 4,5 "                      // the day light unshadowed
      "4,5 18,65 "                                                       // glass
      "9,20 11,0 1,1 18,65 6,0";                                         // end
  EXPECT_EQ(Transcript(), expected);
}

}  // namespace
