// The scene pass with direct shadow maps on the recording device: when the day
// light is folded into the ambient image, the selectors at entry and after the
// frame (here and in a secondary scene), the camera matrices of its effects, the
// water effects' parameters, every light list taking its turns without stencil,
// the light-mapped objects under a light's shadow, the water surfaces of the lit
// passes, and an effect table built for a lower method.
#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "directpass_fixture.h"
#include "render/api.h"
#include "scene/addeddraw.h"  // Required for: the objects' own effect contexts
#include "scene/effectslots.h"
#include "scene/effecttable.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

using directfixture::kSun;
using Names = std::vector<std::string>;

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

// Consecutive repeats dropped (a smoothed object draws its opaque and blended
// halves apart).
Names Collapsed(const Names& in) {
  Names out;
  for (const std::string& s : in)
    if (out.empty() || out.back() != s) out.push_back(s);
  return out;
}

class DirectPass : public DirectFrameTest {
 protected:
  SecondaryScene* secondary = nullptr;
  QEL::wolight node;

  void TearDown() override {
    q->SecondaryScenes.Free();
    delete secondary;
    q->LoadedAsSecondary = 0;
    node.objects.Free();
    DirectFrameTest::TearDown();
  }
  // A reflection through y = 2, the value the camera matrices are looked for by.
  static CMatrix Marker(float y) {
    CMatrix m;
    m.Id();
    m.Reflection(0, 1, 0, -y);
    return m;
  }
  // The named effects whose "REFLEC" holds m.
  std::set<std::string> Holding(const CMatrix& m) const {
    std::set<std::string> out;
    for (int k = 0; k < FX_POSITIONS; ++k) {
      const NamedEffect* e = NamedEffectAt(k);
      const Env* r = e ? drawfixture::Parameter(q->SceneEffects[k], "REFLEC") : nullptr;
      if (r && memcmp(r->value_matrix, m.m, sizeof m.m) == 0) out.insert(e->logName);
    }
    return out;
  }
};

// With shadows the day light is folded into the ambient image only when every
// added object casts no shadow (addedKind bit 8); without shadows whenever it is
// on. Exterior objects show it by their ambient effect; dayLightOff is 1 after.
TEST_F(DirectPass, DayLightFoldedIntoTheAmbientImage) {
  const struct {
    const char* name;
    bool shadows;
    int daylight;
    std::vector<int> added;  // the added objects' addedKind
    const char* effect;
  } rows[] = {
      {"shadows, no added object", true, 1, {}, "EFFECT_SCRIPT_AMBIENT"},
      {"shadows, every added object casts none", true, 1, {8, 8 | 2}, "EFFECT_SCRIPT_BUMPWO_D_AMB"},
      {"shadows, one added object casts", true, 1, {8, 0}, "EFFECT_SCRIPT_AMBIENT"},
      {"no shadows", false, 1, {0}, "EFFECT_SCRIPT_BUMPWO_D_AMB"},
      {"no shadows, no day light", false, 0, {8}, "EFFECT_SCRIPT_AMBIENT"},
  };
  World("exterior", CVector{0, 0, 0}, 2, true);
  CObject3D* added[2];
  for (CObject3D*& o : added) {
    const int n = AddAdded(PlacedCube("added", CVector{0, 0, 5}, 1));
    q->AddedVisible[n] = 0;
    q->AddedGround[n] = -1;
    o = q->Added[n];
  }
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->nbAdded = (int)row.added.size();
    for (size_t i = 0; i < row.added.size(); ++i) added[i]->Status2 = row.added[i];
    q->activeDaylight = (unsigned char)row.daylight;
    q->dayLightOff = 5;
    Start();
    Direct(row.shadows);
    int ambient = 0;
    for (const std::string& e : EffectsOf("exterior")) {
      if (e != "EFFECT_SCRIPT_AMBIENT" && e != "EFFECT_SCRIPT_BUMPWO_D_AMB") continue;
      EXPECT_EQ(e, row.effect);
      ++ambient;
    }
    EXPECT_GT(ambient, 0);
    EXPECT_EQ(q->dayLightOff, 1);
    for (QEL::wolightList& l : q->shadowLightLists) l.Free();
  }
  q->nbAdded = 2;
}

// The selectors the frame adds to the BASIC family: the shadowed water effects by
// the bump switch and the D-mix pair of the pass's day light family at entry (the
// frame of a scene with nothing to light stops there); after a frame that reached
// its end, without shadows too, the D-mix pair holds the BASIC D effects. The
// secondary scene gets the same, unless the scene is itself a secondary one.
TEST_F(DirectPass, SelectorsAtEntryAndAfterTheFrame) {
  secondary = new SecondaryScene;
  secondary->scene = OtherScene();
  q->registerSecondaryScene(secondary);
  const struct {
    const char* name;
    bool soft;
    int bump, lights, loadedAsSecondary;
    const char *water, *softWater, *mix, *mixMorph;
  } rows[] = {
      {"direct, entry", false, 0, 0, 0, "EFFECT_SCRIPT_WATER_ONE_BASIC", "null", "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE",
       "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE"},
      {"direct, bump water, entry", false, 1, 0, 0, "EFFECT_SCRIPT_WATER_ONE_BUMP", "null",
       "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE", "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE"},
      {"direct, after", false, 0, 1, 0, "EFFECT_SCRIPT_WATER_ONE_BASIC", "null", "EFFECT_SCRIPT_BUMPWO_D_BASIC",
       "EFFECT_SCRIPT_BUMPWO_D_MORPH_BASIC"},
      {"soft, entry", true, 0, 0, 0, "EFFECT_SCRIPT_WATER_ONE_BASIC", "EFFECT_SCRIPT_WATER_ONE_SOFT_BASIC",
       "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE_SOFT", "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE_SOFT"},
      {"soft, bump water, after", true, 1, 1, 0, "EFFECT_SCRIPT_WATER_ONE_BUMP", "EFFECT_SCRIPT_WATER_ONE_SOFT_BUMP",
       "EFFECT_SCRIPT_BUMPWO_D_BASIC", "EFFECT_SCRIPT_BUMPWO_D_MORPH_BASIC"},
      {"soft, this scene secondary, after", true, 0, 1, 1, "EFFECT_SCRIPT_WATER_ONE_BASIC",
       "EFFECT_SCRIPT_WATER_ONE_SOFT_BASIC", "EFFECT_SCRIPT_BUMPWO_D_BASIC", "EFFECT_SCRIPT_BUMPWO_D_MORPH_BASIC"},
  };
  auto names = [this](QEL* s) {
    auto name = [this](CVertexBuffer* fx) { return fx ? EffectName(q, fx) : std::string("null"); };
    return Names{name(s->currentWaterShadowEffect()), name(s->currentWaterSoftShadowEffect()),
                 name(s->currentBumpWODMixEffect()), name(s->currentBumpWODMixMorphEffect())};
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QEL* other = OtherScene();
    for (CVertexBuffer*& fx : other->SceneEffects) fx = nullptr;
    q->currentWaterSoftShadowEffect() = nullptr;
    q->WaterEffect[1] = (unsigned char)row.bump;
    q->LoadedAsSecondary = (unsigned char)row.loadedAsSecondary;
    q->activeDaylight = q->activeLights = (unsigned char)row.lights;
    if (row.soft) Soft(false);
    else Direct(false);
    const Names expected = {row.water, row.softWater, row.mix, row.mixMorph};
    EXPECT_EQ(names(q), expected);
    EXPECT_EQ(names(other), row.loadedAsSecondary ? Names(4, "null") : expected);
  }
}

// The camera matrices: at entry on the twenty effects of the pass (the ambient
// effects, the shadow-reading ambient ones, the selectors with the D-mix pair);
// after the reflections on sixteen of them (not the shadow-reading ambient ones).
// Order: EFFECT_SCRIPT_AMBIENT, _MORPH, _ONE, _MORPH_ONE, _FOURTY, _MORPH_FOURTY,
// D_AMB, D_AMB_MORPH, the two environment selectors, ENVMAP_AMB, ENVMAP_MORPH_AMB,
// then BUMPWO plain, morph plain, A, D, D-mix, morph A, morph D, morph D-mix; and
// AMBIENT, BUMPWO plain, the environment selectors, ENVMAP_AMB, ENVMAP_MORPH_AMB,
// morph plain, A, D, D-mix, D_AMB, AMBIENT_MORPH, morph A, morph D, morph D-mix,
// D_AMB_MORPH. The device shows the effects reached, not the order of the calls.
TEST_F(DirectPass, CameraMatricesOfItsEffects) {
  const std::set<std::string> sixteen = {"EFFECT_SCRIPT_AMBIENT",
                                         "EFFECT_SCRIPT_AMBIENT_MORPH",
                                         "EFFECT_SCRIPT_BUMPWO_D_AMB",
                                         "EFFECT_SCRIPT_BUMPWO_D_AMB_MORPH",
                                         "EFFECT_SCRIPT_BUMP_ENVMAP_BASIC",
                                         "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_BASIC",
                                         "EFFECT_SCRIPT_BUMP_ENVMAP_AMB",
                                         "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_AMB",
                                         "EFFECT_SCRIPT_BUMPWO_BASIC",
                                         "EFFECT_SCRIPT_BUMPWO_MORPH_BASIC",
                                         "EFFECT_SCRIPT_BUMPWO_A_BASIC",
                                         "EFFECT_SCRIPT_BUMPWO_D_BASIC",
                                         "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE",
                                         "EFFECT_SCRIPT_BUMPWO_A_MORPH_BASIC",
                                         "EFFECT_SCRIPT_BUMPWO_D_MORPH_BASIC",
                                         "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE"};
  const std::set<std::string> shadowAmbient = {"EFFECT_SCRIPT_AMBIENT_ONE", "EFFECT_SCRIPT_AMBIENT_MORPH_ONE",
                                               "EFFECT_SCRIPT_AMBIENT_FOURTY",
                                               "EFFECT_SCRIPT_AMBIENT_MORPH_FOURTY"};
  std::set<std::string> twenty = sixteen;
  twenty.insert(shadowAmbient.begin(), shadowAmbient.end());
  q->PassAliasesBasic(QEL::LIT_DIRECT);
  const CMatrix entry = Marker(2), after = Marker(3);
  api->LoadReflectionMatrix(entry);
  q->PassCameraMatrices(QEL::LIT_DIRECT);
  EXPECT_EQ(Holding(entry), twenty);
  api->LoadReflectionMatrix(after);
  q->ReleaseMirrorPlanes(QEL::LIT_DIRECT);
  EXPECT_EQ(Holding(after), sixteen);
  EXPECT_EQ(Holding(entry), shadowAmbient);
  CMatrix identity;
  identity.Id();
  api->LoadReflectionMatrix(identity);
}

// A light's turn puts the camera on its family before it looks for casters: a
// point light without any gets no lit pass, but its family (its D and D-mix
// selectors empty) and the shadow-reading ambient effects hold the camera; the
// environment-mapped ones take the view-projection alone.
TEST_F(DirectPass, CameraMatricesOfALightsFamily) {
  // No added object: light 0's maps find no caster.
  q->PassAliasesBasic(QEL::LIT_DIRECT);
  const CMatrix marker = Marker(4);
  CVertexBuffer* env = q->SceneEffects[FX_BUMP_ENVMAP_FOURTY_SOFT];
  env->setMatrix("VIEWPROJ", marker);
  api->LoadReflectionMatrix(marker);
  node.light = 0;
  EXPECT_FALSE(q->DirectLightTurn(1, &node, RENDER_TARGET_WINDOW, api->view, false));
  const std::set<std::string> reached = {"EFFECT_SCRIPT_BUMPWO_FOURTY_SOFT",
                                         "EFFECT_SCRIPT_BUMPWO_MORPH_FOURTY_SOFT",
                                         "EFFECT_SCRIPT_BUMPWO_A_FOURTY_SOFT",
                                         "EFFECT_SCRIPT_BUMPWO_A_MORPH_FOURTY_SOFT",
                                         "EFFECT_SCRIPT_AMBIENT_ONE",
                                         "EFFECT_SCRIPT_AMBIENT_MORPH_ONE",
                                         "EFFECT_SCRIPT_AMBIENT_FOURTY",
                                         "EFFECT_SCRIPT_AMBIENT_MORPH_FOURTY"};
  EXPECT_EQ(Holding(marker), reached);
  EXPECT_EQ(q->currentBumpWODMixEffect(), nullptr);
  const Env* envView = drawfixture::Parameter(env, "VIEWPROJ");
  const Env* litView = drawfixture::Parameter(q->SceneEffects[FX_BUMPWO_FOURTY_SOFT], "VIEWPROJ");
  ASSERT_TRUE(envView && litView);
  EXPECT_NE(memcmp(envView->value_matrix, marker.m, sizeof marker.m), 0);
  EXPECT_EQ(memcmp(envView->value_matrix, litView->value_matrix, sizeof marker.m), 0);
  EXPECT_TRUE(directfixture::TheWatch().runs.empty());
  EXPECT_EQ(q->lightUseTable[1], 0);
  EXPECT_EQ(MapDraws(), Names{});
  CMatrix identity;
  identity.Id();
  api->LoadReflectionMatrix(identity);
}

// The water effects' parameters by pass: the shadow-map pass's four, the direct
// pass's six (its day light's shadowed water too) and the soft pass's eight; the
// shadowed water effects take the ambient colour.
TEST_F(DirectPass, WaterParametersByPass) {
  const int water[8] = {FX_WATER_AMB_BASIC, FX_WATER_BASIC, FX_WATER_ONE_BASIC, FX_WATER_ONE_SOFT_BASIC,
                        FX_WATER_AMB_BUMP,  FX_WATER_BUMP,  FX_WATER_ONE_BUMP,  FX_WATER_ONE_SOFT_BUMP};
  const struct {
    const char* name;
    int variant;
    std::vector<bool> params, ambient;  // per effect above
  } rows[] = {
      {"shadow maps", QEL::LIT_SHADOWMAPS, {1, 1, 0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"direct", QEL::LIT_DIRECT, {1, 1, 1, 0, 1, 1, 1, 0}, {0, 0, 1, 0, 0, 0, 1, 0}},
      {"soft", QEL::LIT_SOFT, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 1, 1, 0, 0, 1, 1}},
  };
  q->WaterEffect[0] = 1;
  q->waterParams.Init(0.5f, 0.25f, 0.125f, 2);
  const CVector4 unset = {-1, -1, -1, -1};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (int k : water) {
      ASSERT_TRUE(q->SceneEffects[k]);
      q->SceneEffects[k]->setVector4("PARAMS", unset);
      q->SceneEffects[k]->setVector4("Ambient", unset);
    }
    q->AmbientWaterParameters(row.variant);
    for (int i = 0; i < 8; ++i) {
      const Env* params = drawfixture::Parameter(q->SceneEffects[water[i]], "PARAMS");
      const Env* ambient = drawfixture::Parameter(q->SceneEffects[water[i]], "Ambient");
      ASSERT_TRUE(params && ambient);
      EXPECT_EQ(params->value_vector[3] == 2.0f, row.params[i]) << EffectPositionName(water[i]);
      EXPECT_EQ(ambient->value_vector[2] == 0.375f, row.ambient[i]) << EffectPositionName(water[i]);
    }
  }
}

// Every list takes its turns, list 2 too, each light's maps given the list it is
// in (its world objects drawn into them after its caster); each light with casters
// gets its shadowed lit pass (its hook, its light-use entry); the lists are empty
// after. Nothing touches the stencil.
TEST_F(DirectPass, EveryListTakesItsTurnsWithoutStencil) {
  // a opens the day light (list 0), light 0 (list 1) and light 1 (list 2); b light 0
  // in list 0, which a joins.
  const int a = World("a", CVector{-1, 0, 0}, 1, false);
  const int b = World("b", CVector{1, 0, 0}, 1, false);
  Lights(a, kSun, 0, 1);
  Lights(b, 0, -1, -1);
  // Their buffers as the maps draw them; a caster in part 0 of each light.
  Unsmoothed(a, "a");
  Unsmoothed(b, "b");
  Caster("sun caster", kSun, CVector{0, 1, 0});
  Caster("caster 0", 0, InPart(0, 0));
  Caster("caster 1", 1, InPart(1, 0), 2);
  q->activeDaylight = q->activeLights = 1;
  Start();
  Direct();
  // Each turn from its first map surface (the single map, a point light's part 0):
  // the surface and what was drawn into the maps until the next turn.
  const std::vector<int> targets = Targets();
  const std::vector<SeenDraw> draws = SeenDraws();
  Names turns;
  size_t next = 0;
  int previous = -1;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const int t = targets[i];
    if (t != previous && (t == directfixture::kFirstMap || t == directfixture::kFirstMap + 1))
      turns.push_back(t == directfixture::kFirstMap ? "single:" : "parts:");
    previous = t;
    if (next < draws.size() && draws[next].call == DuzodLogAt(i)) {
      if (directfixture::MapTarget(t) && !turns.empty()) {
        const std::string name = Name(draws[next]);
        if (turns.back().find(" " + name) == std::string::npos) turns.back() += " " + name;
      }
      ++next;
    }
  }
  EXPECT_EQ(turns, (Names{"single: sun caster a", "parts: caster 0 b a", "parts: caster 0 a b", "parts: caster 1 a"}));
  EXPECT_EQ(HookLights(), (Names{"day", "0", "0", "1"}));
  for (const directfixture::HookRun& r : directfixture::TheWatch().runs) {
    EXPECT_EQ(r.shadowing, 1);
    EXPECT_EQ(r.type, r.light == kSun ? 0 : 1);
    EXPECT_EQ(r.actual, r.light == kSun ? kSun : 1);
  }
  EXPECT_EQ(q->lightUseTable[0], 1);
  EXPECT_EQ(q->lightUseTable[1], 1);
  EXPECT_EQ(q->lightUseTable[2], 1);
  for (const QEL::wolightList& l : q->shadowLightLists) {
    EXPECT_EQ(l.head, nullptr);
    EXPECT_EQ(l.count, 0);
  }
  EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 0);
  for (const PassState& s : PassStates()) {
    EXPECT_NE(s.kind, 12) << s.value;
    EXPECT_FALSE(s.kind == 9 && s.value == 21);
  }
  EXPECT_EQ(q->stencilClean, 0);
}

// An object's own lit effects: the one that reads the four maps for a point light
// with casters, its plain one for the same light left without shadows.
TEST_F(DirectPass, AnObjectsOwnEffectsWithAndWithoutShadows) {
  const int n = World("own", CVector{0, 0, 0}, 1, true);
  Lights(n, 0, -1, -1);
  CObject3D* o = q->World[n];
  o->PassContexts[CTX_SHADOW_FOURTY] = q->SceneEffects[FX_BUMPWO_A_FOURTY_SOFT];
  o->PassContexts[CTX_LIGHT] = q->SceneEffects[FX_BUMPWO_A_BASIC];
  q->activeDaylight = 0;
  const struct {
    const char* name;
    int caster;  // 0 none, 1 one of light 0, 2 one tagged to cast nothing
    const char* effect;
  } rows[] = {{"no caster", 0, "EFFECT_SCRIPT_BUMPWO_A_BASIC"},
              {"a caster", 1, "EFFECT_SCRIPT_BUMPWO_A_FOURTY_SOFT"},
              {"a caster tagged to cast nothing", 2, "EFFECT_SCRIPT_BUMPWO_A_BASIC"}};
  int caster = -1;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.caster && caster < 0) caster = Caster("caster", 0, InPart(0, 0));
    if (caster >= 0) q->Added[caster]->Status2 = row.caster == 2 ? 1 | 8 : 1;
    Start();
    Direct();
    Names lit;
    for (const std::string& e : EffectsOf("own"))
      if (e != "EFFECT_SCRIPT_AMBIENT") lit.push_back(e);
    EXPECT_EQ(Collapsed(lit), Names{row.effect});
    EXPECT_EQ(MapDraws().empty(), row.caster != 1);
  }
  o->PassContexts[CTX_SHADOW_FOURTY] = o->PassContexts[CTX_LIGHT] = nullptr;
}

// A light-mapped object of a light's list under its shadow: in list 0 drawn once
// more, without per-part smoothing, with the ambient of the light's shadow (the
// interior ambient, depth bias 2); a morph at its own buffer's key blend, whatever
// an earlier draw left in the effect; in lists 1 and 2 not drawn at all.
TEST_F(DirectPass, LightMappedObjectsUnderALightsShadow) {
  const int still = World("still", CVector{-1, 0, 0}, 1, false);
  const int morph = World("morph", CVector{1, 0, 0}, 1, false);
  q->World[morph]->nKeys = 2;
  Unsmoothed(still, "still");
  Unsmoothed(morph, "morph")->interpolant = 0.375f;
  q->PassAliasesBasic(QEL::LIT_DIRECT);
  const struct {
    int list, light, object;
    const char* effect;  // "" none
  } rows[] = {
      {0, kSun, still, "EFFECT_SCRIPT_AMBIENT_ONE"},
      {0, 0, still, "EFFECT_SCRIPT_AMBIENT_FOURTY"},
      {0, kSun, morph, "EFFECT_SCRIPT_AMBIENT_MORPH_ONE"},
      {0, 1, morph, "EFFECT_SCRIPT_AMBIENT_MORPH_FOURTY"},
      {1, kSun, still, ""},
      {2, 0, morph, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.list) + " " + std::to_string(row.light) + " " + std::to_string(row.object));
    const std::string name = row.object == still ? "still" : "morph";
    q->SceneEffects[FX_AMBIENT_MORPH_ONE]->setFloat("Interpolant", 0.8f);
    q->SceneEffects[FX_AMBIENT_MORPH_FOURTY]->setFloat("Interpolant", 0.8f);
    node.objects.Free();
    node.objects.Add(row.object);
    Start();
    q->LitPassShadowed(row.list, &node, row.light, QEL::LIT_DIRECT);
    std::vector<SeenDraw> draws = DrawsOf(name);
    if (!*row.effect) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_FALSE(draws.empty());
    for (const SeenDraw& d : draws) {
      EXPECT_EQ(EffectName(q, d.effect), row.effect);
      float v[4];
      ASSERT_TRUE(DrawVector(d, "Ambient", v));
      EXPECT_FLOAT_EQ(v[2], 0.1875f);
      EXPECT_EQ(StateBefore(11, LogIndex(d)), 2);
      if (row.object == morph) {
        ASSERT_TRUE(DrawVector(d, "Interpolant", v));
        EXPECT_FLOAT_EQ(v[0], 0.375f);
      }
    }
  }
}

// The water surfaces are left out of the ambient image and drawn at the end of
// each shadowed light's lit pass through the second water selector: the day
// light's shadowed water effect, a point light's plain one, both coloured by the
// day light.
TEST_F(DirectPass, WaterInTheShadowedLitPasses) {
  q->WaterEffect[0] = 1;
  const int w = World("water", CVector{4, 2, 0}, 2, true, 1);
  Lights(w, kSun, 0, -1);
  Caster("sun caster", kSun, CVector{0, 1, 0});
  Caster("caster 0", 0, InPart(0, 0), 1);
  Start();
  Direct();
  EXPECT_EQ(Collapsed(EffectsOf("water")),
            (Names{"EFFECT_SCRIPT_AMBIENT", "EFFECT_SCRIPT_WATER_ONE_BASIC", "EFFECT_SCRIPT_WATER_BASIC"}));
  for (const SeenDraw& d : ScreenDraws()) {
    if (Name(d) != "water" || EffectName(q, d.effect) == "EFFECT_SCRIPT_AMBIENT") continue;
    float v[4];
    ASSERT_TRUE(DrawVector(d, "Color", v));
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    EXPECT_FLOAT_EQ(v[2], 0.125f);
  }
}

// The day light without casters is lit without shadows: its water surfaces (each
// of them) come after its other draws, blended over the ambient image, coloured by
// the ambient and the day light together.
TEST_F(DirectPass, WaterLastInTheDayLightsUnshadowedPass) {
  // No added object: the day light's map finds no caster.
  q->WaterEffect[0] = 1;
  const int w1 = World("water 1", CVector{-4, 2, 0}, 2, true, 1);
  const int e = World("exterior", CVector{0, 2, 0}, 2, true);
  const int w2 = World("water 2", CVector{4, 2, 0}, 2, true, 1);
  for (int i : {w1, e, w2}) Lights(i, kSun, -1, -1);
  Start();
  Direct();
  Names lit;
  for (const SeenDraw& d : ScreenDraws()) {
    const std::string fx = EffectName(q, d.effect);
    if (fx == "EFFECT_SCRIPT_BUMPWO_D_BASIC" || fx == "EFFECT_SCRIPT_WATER_BASIC") lit.push_back(Name(d) + ":" + fx);
    if (fx != "EFFECT_SCRIPT_WATER_BASIC") continue;
    EXPECT_EQ(StateBefore(6, LogIndex(d)), 1);
    float v[4];
    ASSERT_TRUE(DrawVector(d, "Color", v));
    const float expected[4] = {0.625f, 0.5f, 0.5f, 1.5f};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(v[k], expected[k]) << k;
  }
  EXPECT_EQ(Collapsed(lit), (Names{"exterior:EFFECT_SCRIPT_BUMPWO_D_BASIC", "water 1:EFFECT_SCRIPT_WATER_BASIC",
                                   "water 2:EFFECT_SCRIPT_WATER_BASIC"}));
  EXPECT_EQ(q->lightUseTable[0], 0);
  EXPECT_EQ(MapDraws(), Names{});
}

// A table built for method 1 lacks the direct and soft families: both frames draw
// what exists (the ambient image, the lights lit without shadows through the BASIC
// family) and skip every empty selector and effect.
class DirectPassLowerTable : public DirectPass {
 protected:
  DirectPassLowerTable() { tableMethod = 1; }
};

TEST_F(DirectPassLowerTable, DrawsWhatExists) {
  ASSERT_EQ(q->SceneEffects[FX_BUMPWO_ONE], nullptr);
  ASSERT_EQ(q->SceneEffects[FX_AMBIENT_ONE], nullptr);
  q->WaterEffect[0] = 1;
  const int m = World("mirror", CVector{-2, -0.5f, 0}, 0, false, 1);
  const int w = World("water", CVector{4, 2, 0}, 2, true, 1);
  const int a = World("light-mapped", CVector{-1, 0, 0}, 1, false);
  const int s = World("smoothed", CVector{1, 0, 0}, 1, true);
  const int x = World("exterior", CVector{0, 2, 0}, 2, true);
  Unsmoothed(a, "light-mapped, unsmoothed");
  Lights(m, kSun, 0, 1);
  Lights(w, kSun, 0, -1);
  Lights(a, kSun, 0, 1);
  Lights(s, 1, 0, -1);
  Lights(x, kSun, 1, -1);
  // Casters for the day light and light 0; light 1 has none and is lit without
  // shadows.
  Caster("sun caster", kSun, CVector{0, 1, 0});
  Caster("caster 0", 0, InPart(0, 0), 1);
  for (bool soft : {false, true}) {
    SCOPED_TRACE(soft ? "soft" : "direct");
    Start();
    if (soft) Soft(true, true);
    else Direct(true, true);
    std::set<std::string> effects;
    for (const SeenDraw& d : ScreenDraws()) effects.insert(EffectName(q, d.effect));
    EXPECT_TRUE(effects.count("EFFECT_SCRIPT_AMBIENT"));
    EXPECT_TRUE(effects.count("EFFECT_SCRIPT_BUMPWO_BASIC"));  // light 1 on the smoothed object
    // Its shadowed ambient effects are missing: the maps alone draw that buffer.
    for (const SeenDraw& d : ScreenDraws()) EXPECT_NE(Name(d), "light-mapped, unsmoothed");
    EXPECT_EQ(q->dayLightOff, 1);
    for (const QEL::wolightList& l : q->shadowLightLists) EXPECT_EQ(l.head, nullptr);
    memset(q->lightUseTable, 0, sizeof q->lightUseTable);
  }
}

}  // namespace
