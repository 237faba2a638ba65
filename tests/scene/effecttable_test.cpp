// The scene's effect table on the recording device: what shaders_init builds for
// each shadow method and in what order, the numbers, stages and multi-light
// parameters, register, backup and restore, sharing with other scenes, and the
// release of only what a scene built.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../render/interface_fixture.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/effecttable.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "shader/vertexprogram.h"

namespace {

// A small effect that compiles, for the tests that read parameters back.
const char kSmallEffect[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\n"
    "VECTOR MULTI;\nPSVECTOR Radius;\nPSVECTOR FALLOFF;\n[TECHNIQUE]\nModel3\n[PASS0]\n"
    "[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[SHADER]\nOut = Radius + FALLOFF;\n[END]\n";

bool EndsWith(const std::string& s, const char* tail) {
  size_t t = strlen(tail);
  return s.size() >= t && s.compare(s.size() - t, t, tail) == 0;
}

class EffectTable : public InterfaceTest {
 protected:
  std::vector<QEL*> scenes;

  unsigned char sharing = 0;

  void SetUp() override {
    MakeWithVideo();
    sharing = EffectSharing;
    EffectSharing = 0;  // each slot its own compiled effect
  }
  void TearDown() override {
    for (QEL* s : scenes) {
      s->FreeTetra();
      s->shaders_kill();
      delete s;
    }
    EffectSharing = sharing;
    Drop();
  }
  static CVertexBuffer* MakeBuffer() {
    CVertexBuffer* vb = new CVertexBuffer;
    vb->Init(3, 3);
    return vb;
  }
  QEL* NewScene(int method) {
    QEL* s = new QEL;
    s->Renderer = api;
    s->shadowsMethod = method;
    scenes.push_back(s);
    return s;
  }
  static int Built(QEL* s) {
    int n = 0;
    for (int k = 0; k < FX_POSITIONS; ++k) n += NamedEffectAt(k) && s->SceneEffects[k];
    return n;
  }
  static std::set<std::string> BuiltNames(QEL* s) {
    std::set<std::string> out;
    for (int k = 0; k < FX_POSITIONS; ++k)
      if (NamedEffectAt(k) && s->SceneEffects[k]) out.insert(NamedEffectAt(k)->logName);
    return out;
  }
  // Compiles the small effect into every built named slot, in place of what it had.
  static void CompileSmall(QEL* s) {
    for (int k = 0; k < FX_POSITIONS; ++k)
      if (NamedEffectAt(k) && s->SceneEffects[k]) {
        std::string text = kSmallEffect;
        s->SceneEffects[k]->FreeVertexProgram();
        const char* message = s->SceneEffects[k]->SetVertexProgram(&text[0]);
        ASSERT_EQ(message, nullptr) << message;
      }
  }
  static const Env* Parameter(CVertexBuffer* vb, const char* name) {
    if (!vb || !vb->effect) return nullptr;
    for (Env* e = vb->effect->parameters.GetFirst(); e; e = vb->effect->parameters.GetNext())
      if (strcmp(e->name, name) == 0) return e;
    return nullptr;
  }
};

TEST(EffectPositions, BlockLayoutAndNames) {
  EXPECT_EQ(FX_POSITIONS, (int)SCENE_EFFECTS);
  EXPECT_EQ(FX_LIGHTMAPS, 0);
  EXPECT_EQ(FX_SEL_KEY_MORPH, 7);
  EXPECT_EQ(FX_SEL_WATER_1, 40);  // the second water selector, which the scene copies keep
  EXPECT_EQ(FX_RESERVED_160, 160);
  EXPECT_EQ(FX_BUMP_ENVMAP_AMB, 111);
  EXPECT_EQ(FX_BUMP_ENVMAP_MORPH_AMB, 112);
  EXPECT_EQ(FX_FLAT, 166);
  EXPECT_EQ(FX_FLAT_MORPH, 167);
  EXPECT_EQ(FX_SHADER_DOF, 168);
  int named = 0, selectors = 0, others = 0;
  for (int k = 0; k < FX_POSITIONS; ++k) {
    const char* name = EffectPositionName(k);
    ASSERT_TRUE(name) << k;
    if (NamedEffectAt(k)) {
      ++named;
      EXPECT_EQ(NamedEffectAt(k)->position, k);
    } else if (strncmp(name, "current", 7) == 0) {
      ++selectors;
    } else {
      ++others;
      EXPECT_TRUE(strncmp(name, k < 20 ? "spare " : "reserved ", k < 20 ? 6 : 9) == 0) << name;
    }
  }
  EXPECT_EQ(named, 124);
  EXPECT_EQ(selectors, 22);
  EXPECT_EQ(others, 23);
  EXPECT_STREQ(EffectPositionName(FX_SEL_BUMPWO_D_MIX), "currentBumpWODMixEffect");
  EXPECT_EQ(EffectPositionName(-1), nullptr);
  EXPECT_EQ(EffectPositionName(FX_POSITIONS), nullptr);
}

TEST(EffectPositions, TablesAAndB) {
  const struct {
    int position, number;
    const char *log, *source, *stages;
    EffectCondition condition;
  } rows[] = {
      {FX_MORPH_EMPTY_BASIC, 15, "EFFECT_SCRIPT_MORPH_EMPTY_BASIC", "script_morph", "Tex 1, Bump B",
       FX_UNLESS_COMPLETE},
      {FX_BUMPWO_MORPH_SPOTM_SOFT, 111, "EFFECT_SCRIPT_BUMPWO_MORPH_SPOTM_SOFT", "script_bump_wo_morph_spotm_soft",
       "Tex 1, Bump B, Shd 6, Spot 7", FX_METHOD_3},
      {FX_BUMPWO_A_FOURTY_SOFT, 79, "EFFECT_SCRIPT_BUMPWO_A_FOURTY_SOFT", "script_bump_wo_added_sm4_soft",
       "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_3},
      {FX_BUMPWO_D_AMB, 31, "EFFECT_SCRIPT_BUMPWO_D_AMB", "script_bump_wo_d_amb", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
      {FX_BUMP2_AMB, 20, "EFFECT_SCRIPT_BUMP2_AMB", "script_bump2_ambient", "Tex 1, Bump B, Env 2",
       FX_UNLESS_COMPLETE},
      {FX_BUMP2_BASIC, 19, "EFFECT_SCRIPT_BUMP2_BASIC", "script_bump2", "Tex 1, Env 2, Bump B", FX_UNLESS_COMPLETE},
      {FX_BUMP2_SPM, 114, "EFFECT_SCRIPT_BUMP2_SPM", "script_bump2_spm", "Tex 1, Bump B, Env 2, Spot 7",
       FX_UNLESS_COMPLETE},
      {FX_BUMP_ENVMAP_MORPH_ONE_SOFT, 70, "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_ONE_SOFT",
       "script_envmap_bump_morph_sm1_soft", "Tex 1, Bump B, Env 2, Shd 6", FX_METHOD_3},
      {FX_BUMPWO_D_MIX_MORPH_ONE, 61, "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE", "script_bump_wo_d_mix_morph_sm1",
       "Tex 1, Bump B, Shd 6", FX_METHOD_2},
      {FX_AMBIENT_MORPH_FOURTY, 88, "EFFECT_SCRIPT_AMBIENT_MORPH_FOURTY", "script_ambient_morph_sm4",
       "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
      {FX_SHADER_DOF, -1, "EFFECT_SCRIPT_SHADER_DOF", "script_dof", "", FX_ALWAYS},
      {FX_FLAT, 121, "EFFECT_SCRIPT_FLAT", "script_flat", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
      {FX_SHADOWMAPPING4, 1, "SHADOWMAPPING4", "script_shadowmapping4", "Tex 1, Shd1 6, Shd2 7, Shd3 8, Shd4 9",
       FX_METHOD_1},
      {FX_SHADOWMAPPINGS_TREE, 91, "SHADOWMAPPINGS_TREE", "script_shadowmappingspot_tree", "Tex 1, Shd 6",
       FX_METHOD_1},
      {FX_SHADOWZBUFFER_MORPH, 5, "SHADOWZBUFFER_MORPH", "script_shadowzbuffer_morph", "Tex 1", FX_METHOD_1},
      {FX_WATER_ONE_SOFT_BUMP, 120, "EFFECT_SCRIPT_WATER_ONE_SOFT_BUMP", "script_water_sm1_soft_bump",
       "Tex 1, Bump B, Env 6, Shd 7", FX_METHOD_3},
      {FX_WATER_AMB_BASIC, 12, "EFFECT_SCRIPT_WATER_AMB_BASIC", "script_water_amb", "Tex 1, Bump B, Env 6",
       FX_UNLESS_COMPLETE},
      {FX_LIGHTMAPS, 30, "EFFECT_SCRIPT_LIGHTMAPS", "script_light_maps", "LightTex 1", FX_UNLESS_COMPLETE},
      {FX_SHADOWOBJTREE, 35, "EFFECT_SCRIPT_SHADOWOBJTREE", "script_shadow_treeobj", "", FX_UNLESS_COMPLETE},
      {FX_SHADOW_MORPH, 17, "EFFECT_SCRIPT_SHADOW_MORPH", "script_morph_shadow", "", FX_UNLESS_COMPLETE},
  };
  for (const auto& r : rows) {
    const NamedEffect* e = NamedEffectAt(r.position);
    ASSERT_TRUE(e) << r.log;
    EXPECT_EQ(e->number, r.number) << r.log;
    EXPECT_STREQ(e->logName, r.log);
    EXPECT_STREQ(e->source, r.source) << r.log;
    EXPECT_STREQ(e->stages, r.stages) << r.log;
    EXPECT_EQ(e->condition, r.condition) << r.log;
  }
  // Every number from 0 to 122 once, names and sources each once.
  std::set<int> numbers;
  std::set<std::string> logs, sources;
  for (int i = 0; i < NAMED_EFFECTS; ++i) {
    const NamedEffect& e = NamedEffects()[i];
    if (e.number >= 0) {
      EXPECT_TRUE(numbers.insert(e.number).second) << e.number;
    }
    EXPECT_TRUE(logs.insert(e.logName).second) << e.logName;
    EXPECT_TRUE(sources.insert(e.source).second) << e.source;
  }
  EXPECT_EQ(numbers.size(), 123u);
  EXPECT_EQ(*numbers.begin(), 0);
  EXPECT_EQ(*numbers.rbegin(), 122);
}

TEST_F(EffectTable, FirstBuildsByMethod) {
  const struct {
    int method, built;
    bool complete;
  } rows[] = {{0, 40, false}, {1, 52, false}, {2, 90, false}, {3, 124, true}};
  for (const auto& r : rows) {
    QEL* s = NewScene(r.method);
    s->shaders_init();
    EXPECT_EQ(Built(s), r.built) << "method " << r.method;
    EXPECT_EQ(s->EffectsComplete != 0, r.complete) << "method " << r.method;
    EXPECT_EQ(s->shadowsMethod, r.method);
    // Every built numbered slot carries its number and is registered.
    int registered = 0;
    for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n) registered += s->EffectRegister[n] != nullptr;
    EXPECT_EQ(registered, r.built - 1) << "all but the depth of field";
    for (int i = 0; i < NAMED_EFFECTS; ++i) {
      const NamedEffect& e = NamedEffects()[i];
      CVertexBuffer* vb = s->SceneEffects[e.position];
      if (!vb) continue;
      EXPECT_EQ(vb->effectNumber, e.number < 0 ? -666 : e.number) << e.logName;
      if (e.number >= 0) {
        EXPECT_EQ(s->EffectRegister[e.number], &s->SceneEffects[e.position]) << e.logName;
      }
    }
    for (int k = 0; k < FX_POSITIONS; ++k) {
      if (strncmp(EffectPositionName(k), "spare", 5) == 0 || strncmp(EffectPositionName(k), "reserved", 8) == 0) {
        EXPECT_EQ(s->SceneEffects[k], nullptr) << k;
      }
    }
  }
  CVertexBuffer fresh;
  EXPECT_EQ(fresh.effectNumber, -666);
}

TEST_F(EffectTable, RaisingTheMethodAddsOnlyItsEffects) {
  QEL* s = NewScene(2);
  s->shaders_init();
  std::set<std::string> before = BuiltNames(s);
  s->shadowsMethod = 3;
  s->shaders_init();
  std::set<std::string> after = BuiltNames(s);
  std::vector<std::string> added;
  for (const std::string& n : after)
    if (!before.count(n)) added.push_back(n);
  EXPECT_EQ(added.size(), 34u);
  for (const std::string& n : added) EXPECT_NE(n.find("SOFT"), std::string::npos) << n;
  EXPECT_TRUE(s->EffectsComplete);
  s->shadowsMethod = 0;
  s->shaders_init();
  EXPECT_EQ(Built(s), 124);

  // A complete table with the depth of field cleared by hand rebuilds that slot
  // alone and still runs the tail (the selectors come back).
  CVertexBuffer* flat = s->SceneEffects[FX_FLAT];
  s->SceneEffects[FX_SHADER_DOF] = nullptr;
  s->SceneEffects[FX_FLAT] = nullptr;
  s->currentBumpWOEffects(0) = nullptr;
  LOGING = 1;
  testing::internal::CaptureStdout();
  s->shaders_init();
  std::string log = testing::internal::GetCapturedStdout();
  LOGING = 0;
  EXPECT_NE(log.find("EFFECT_SCRIPT_SHADER_DOF"), std::string::npos) << log;
  EXPECT_EQ(log.find("EFFECT_SCRIPT_FLAT"), std::string::npos) << log;
  EXPECT_TRUE(s->SceneEffects[FX_SHADER_DOF]);
  EXPECT_EQ(s->SceneEffects[FX_FLAT], nullptr);
  EXPECT_EQ(s->currentBumpWOEffects(0), s->SceneEffects[FX_BUMPWO_BASIC]);
  s->SceneEffects[FX_FLAT] = flat;
}

TEST_F(EffectTable, BuildOrderAsLogged) {
  QEL* s = NewScene(3);
  LOGING = 1;
  testing::internal::CaptureStdout();
  s->shaders_init();
  std::string log = testing::internal::GetCapturedStdout();
  LOGING = 0;
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
    if (log.compare(at, 6, "EFFECT") == 0 || log.compare(at, 6, "SHADOW") == 0)
      lines.push_back(log.substr(at, end - at));
  ASSERT_EQ(lines.size(), 124u) << log;
  auto at = [&](const char* name) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == name) return (int)i;
    return -1;
  };
  // The first and last effects of each step.
  const struct {
    const char* name;
    int index;
  } steps[] = {
      {"EFFECT_SCRIPT_SHADER_DOF", 0},
      {"EFFECT_SCRIPT_FLAT", 1},
      {"EFFECT_SCRIPT_FLAT_MORPH", 2},
      {"SHADOWMAPPING1", 3},
      {"SHADOWZBUFFER_TREE", 14},
      {"EFFECT_SCRIPT_SHADOWVEGETALS", 15},
      {"EFFECT_SCRIPT_BUMPWO_MORPH_SPM", 51},
      {"EFFECT_SCRIPT_WATER_ONE_BASIC", 52},
      {"EFFECT_SCRIPT_BUMPWO_MORPH_SPOTM", 85},
      {"EFFECT_SCRIPT_WATER_ONE_SOFT_BASIC", 86},
      {"EFFECT_SCRIPT_BUMPWO_MORPH_SPOTM_SOFT", 119},
      {"EFFECT_SCRIPT_AMBIENT_ONE", 120},
      {"EFFECT_SCRIPT_AMBIENT_MORPH_FOURTY", 123},
  };
  for (const auto& r : steps) EXPECT_EQ(at(r.name), r.index) << r.name;
}

TEST_F(EffectTable, SelectorsTakeTheirDefaults) {
  QEL* s = NewScene(3);
  CVertexBuffer* mark = MakeBuffer();
  for (int k : {FX_SEL_WATER_1, FX_SEL_KEY_MORPH, FX_SEL_SHADOWMAP, FX_SEL_SHADOWMAP_MORPH, FX_SEL_SHADOWMAP_TREE})
    s->SceneEffects[k] = mark;
  s->shaders_init();
  const struct {
    CVertexBuffer* selector;
    int effect;
  } rows[] = {
      {s->currentBumpWOEffects(0), FX_BUMPWO_BASIC},
      {s->currentBumpWOEffects(1), FX_BUMPWO_A_BASIC},
      {s->currentBumpWOEffects(2), FX_BUMPWO_D_BASIC},
      {s->currentBumpWODMixEffect(), FX_BUMPWO_D_BASIC},
      {s->currentBumpWOMorphEffects(0), FX_BUMPWO_MORPH_BASIC},
      {s->currentBumpWOMorphEffects(1), FX_BUMPWO_A_MORPH_BASIC},
      {s->currentBumpWOMorphEffects(2), FX_BUMPWO_D_MORPH_BASIC},
      {s->currentBumpWODMixMorphEffect(), FX_BUMPWO_D_MORPH_BASIC},
      {s->currentMorphEffects(0), FX_MORPH_EMPTY_BASIC},
      {s->currentMorphEffects(1), FX_MORPH_PLAIN_BASIC},
      {s->currentBump2Effect(), FX_BUMP2_BASIC},
      {s->currentBumpEnvmapEffects(0), FX_BUMP_ENVMAP_BASIC},
      {s->currentBumpEnvmapEffects(1), FX_BUMP_ENVMAP_MORPH_BASIC},
      {s->currentWaterEffect(0), FX_WATER_BASIC},
      {s->currentWaterShadowEffect(), FX_WATER_ONE_BASIC},
      {s->currentWaterAmbientEffect(), FX_WATER_AMB_BASIC},
      {s->currentWaterSoftShadowEffect(), FX_WATER_ONE_SOFT_BASIC},
  };
  for (const auto& r : rows) {
    EXPECT_TRUE(r.selector) << EffectPositionName(r.effect);
    EXPECT_EQ(r.selector, s->SceneEffects[r.effect]) << EffectPositionName(r.effect);
  }
  // The five that the drawing passes alone set are left as they were.
  EXPECT_EQ(s->currentWaterEffect(1), mark);
  EXPECT_EQ(s->currentKeyMorphEffect(), mark);
  EXPECT_EQ(s->currentShadowMapEffect(), mark);
  EXPECT_EQ(s->currentShadowMapMorphEffect(), mark);
  EXPECT_EQ(s->currentShadowMapTreeEffect(), mark);
  for (int k : {FX_SEL_WATER_1, FX_SEL_KEY_MORPH, FX_SEL_SHADOWMAP, FX_SEL_SHADOWMAP_MORPH, FX_SEL_SHADOWMAP_TREE})
    s->SceneEffects[k] = nullptr;
  mark->Release();
  delete mark;
}

TEST_F(EffectTable, TextureStagesFollowTheBumpStage) {
  QEL* s = NewScene(3);
  s->shaders_init();
  CompileSmall(s);
  for (int normalMaps : {1, 0}) {
    s->TextureNTplusONEorBump(normalMaps);
    for (int i = 0; i < NAMED_EFFECTS; ++i) {
      const NamedEffect& e = NamedEffects()[i];
      CVertexBuffer* vb = s->SceneEffects[e.position];
      ASSERT_TRUE(vb);
      std::string stages = e.stages;
      if (stages.empty()) {
        for (int r = 0; r < 16; ++r) EXPECT_EQ(vb->role_names[r], nullptr) << e.logName;
        continue;
      }
      int bump = normalMaps ? 14 : 5;
      bool hasBump = stages.find("Bump") != std::string::npos;
      EXPECT_EQ(hasBump, vb->role_names[bump] && strcmp(vb->role_names[bump], "Bump") == 0) << e.logName;
      EXPECT_EQ(vb->role_names[normalMaps ? 5 : 14], nullptr) << e.logName;
      EXPECT_STREQ(vb->role_names[1], strncmp(e.logName, "EFFECT_SCRIPT_LIGHTMAPS", 23) == 0 ? "LightTex" : "Tex")
          << e.logName;
    }
  }
  // BUMP2_BASIC binds Tex, Env, Bump in that order: the order of its texture records.
  std::vector<std::string> order;
  CVertexBuffer* bump2 = s->SceneEffects[FX_BUMP2_BASIC];
  for (Env* e = bump2->effect->parameters.GetFirst(); e; e = bump2->effect->parameters.GetNext())
    if (e->kind == 4) order.push_back(e->name);
  EXPECT_EQ(order, (std::vector<std::string>{"Tex", "Env", "Bump"}));
}

TEST_F(EffectTable, MultiLightParametersByMethod) {
  VECTOR_MULTI.Init(0.00125f, 10.0f, 0.00025f);
  for (int method : {1, 2, 3}) {
    QEL* s = NewScene(3);
    s->shaders_init();
    CompileSmall(s);
    s->shadowsMethod = method;
    s->MultiShaders();
    int multi = 0, radius = 0, falloff = 0;
    for (int i = 0; i < NAMED_EFFECTS; ++i) {
      const NamedEffect& e = NamedEffects()[i];
      std::string name = e.logName;
      CVertexBuffer* vb = s->SceneEffects[e.position];
      const Env* m = Parameter(vb, "MULTI");
      const Env* r = Parameter(vb, "Radius");
      const Env* f = Parameter(vb, "FALLOFF");
      bool soft = name.find("SOFT") != std::string::npos;
      bool shadowed = e.condition == FX_METHOD_2 || e.condition == FX_METHOD_3;
      bool wantMulti = shadowed && (soft ? method >= 3 : method >= 2);
      bool spm = EndsWith(name, "_SPM"), spotm = EndsWith(name, "_SPOTM"), spotmSoft = EndsWith(name, "_SPOTM_SOFT");
      bool wantRadius = spm || (spotm && method >= 2) || (spotmSoft && method >= 3);
      bool wantFalloff = method >= 3 && (EndsWith(name, "FOURTY_SOFT") || EndsWith(name, "SPOT_SOFT") || spotmSoft);
      // A name that was never set has no record, or one that keeps zeros.
      bool gotMulti = m && m->value_vector[1] == 10.0f;
      EXPECT_EQ(gotMulti, wantMulti) << name << " method " << method;
      if (wantMulti) {
        EXPECT_FLOAT_EQ(m->value_vector[0], 0.00125f);
      }
      EXPECT_EQ(r && r->value_vector[0] == 0.5f && r->value_vector[1] == -0.5f, wantRadius)
          << name << " method " << method;
      EXPECT_EQ(f && f->value_vector[0] == 0.042f, wantFalloff) << name << " method " << method;
      multi += wantMulti;
      radius += wantRadius;
      falloff += wantFalloff;
    }
    EXPECT_EQ(multi, method == 3 ? 72 : method == 2 ? 38 : 0);
    EXPECT_EQ(radius, method == 3 ? 15 : method == 2 ? 10 : 5);
    EXPECT_EQ(falloff, method == 3 ? 19 : 0);
  }
  VECTOR_MULTI.Init(0.0f, 10.0f, 0.0f);
}

TEST_F(EffectTable, SwapsAreRestoredAndBadReferencesRefused) {
  QEL* s = NewScene(1);
  s->shaders_init();
  CVertexBuffer* builtIn = s->SceneEffects[FX_BUMPWO_BASIC];
  CVertexBuffer* loaded = MakeBuffer();
  s->ScriptShaders[3] = loaded;
  EXPECT_EQ(s->SetShaderReference(23, 3), 0);
  EXPECT_EQ(s->SceneEffects[FX_BUMPWO_BASIC], loaded);
  EXPECT_EQ(s->EffectReference[23], 3);
  // Refused, nothing written: references outside 0 to 122 or unregistered, empty
  // or out-of-range shader slots.
  const int refused[][2] = {{-1, 3}, {123, 3}, {127, 3}, {24, 4}, {24, 64}, {24, -1}};
  for (const auto& r : refused) EXPECT_EQ(s->SetShaderReference(r[0], r[1]), -1) << r[0] << " " << r[1];
  EXPECT_EQ(s->SceneEffects[FX_BUMPWO_MORPH_BASIC], s->EffectBackup[24]);
  EXPECT_EQ(s->EffectReference[24], -1);
  EXPECT_EQ(s->RestoreShaderReference(-1), -1);
  EXPECT_EQ(s->RestoreShaderReference(123), -1);
  s->RestoreShaders();
  EXPECT_EQ(s->SceneEffects[FX_BUMPWO_BASIC], builtIn);
  EXPECT_EQ(s->EffectReference[23], -1);
  EXPECT_EQ(s->SetShaderReference(23, 3), 0);
  EXPECT_EQ(s->RestoreShaderReference(23), 0);
  EXPECT_EQ(s->SceneEffects[FX_BUMPWO_BASIC], builtIn);

  // A block copied from another scene is not registered until RegisterShaders.
  QEL* copy = NewScene(1);
  MOVQELSHADERS(copy, s);
  copy->ScriptShaders[3] = loaded;
  EXPECT_EQ(copy->SetShaderReference(23, 3), -1);
  EXPECT_EQ(copy->SceneEffects[FX_BUMPWO_BASIC], builtIn);
  copy->EffectReference[5] = 7;
  copy->RestoreShaders();  // an empty register: only the references change
  EXPECT_EQ(copy->EffectReference[5], -1);
  EXPECT_EQ(copy->SceneEffects[FX_BUMPWO_BASIC], builtIn);
  copy->RegisterShaders();
  EXPECT_EQ(copy->EffectRegister[23], &copy->SceneEffects[FX_BUMPWO_BASIC]);
  EXPECT_EQ(copy->EffectBackup[23], builtIn);
  EXPECT_EQ(copy->SetShaderReference(23, 3), 0);
  EXPECT_EQ(copy->SceneEffects[FX_BUMPWO_BASIC], loaded);
  EXPECT_EQ(s->SceneEffects[FX_BUMPWO_BASIC], builtIn);
  copy->RestoreShaders();
  s->ScriptShaders[3] = copy->ScriptShaders[3] = nullptr;
  loaded->Release();
  delete loaded;
}

TEST_F(EffectTable, FullBuildSharesWithTheSecondaryScenes) {
  QEL* s = NewScene(1);
  QEL* other = NewScene(0);
  QEL* detached = NewScene(0);
  SecondaryScene record;
  record.scene = other;
  *s->SecondaryScenes.InsertLast() = &record;
  s->full_shaders_init();
  EXPECT_EQ(Built(s), 124);
  EXPECT_EQ(s->shadowsMethod, 1);
  for (int k = 0; k < FX_POSITIONS; ++k) {
    bool kept = k == 40 || k == 111 || k == 112 || k == 166 || k == 167;
    EXPECT_EQ(other->SceneEffects[k], kept ? nullptr : s->SceneEffects[k]) << EffectPositionName(k);
  }
  for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n) EXPECT_EQ(other->EffectRegister[n], nullptr);

  // A scene loaded as a detached secondary scene shares nothing.
  SecondaryScene second;
  second.scene = detached;
  *other->SecondaryScenes.InsertLast() = &second;
  other->LoadedAsSecondary = 1;
  other->full_shaders_init();
  EXPECT_EQ(Built(detached), 0);
  other->SecondaryScenes.Free();
  s->SecondaryScenes.Free();
}

// Killing scenes that hold copies of another scene's effects, before and after it,
// releases each effect once (AddressSanitizer reports a second release).
TEST_F(EffectTable, KillReleasesOnlyWhatTheSceneBuilt) {
  for (bool moduleFirst : {true, false}) {
    QEL* main = new QEL;
    QEL* module = new QEL;
    main->Renderer = module->Renderer = api;
    main->shadowsMethod = 3;
    main->shaders_init();
    MOVQELSHADERS(module, main);
    module->RegisterShaders();
    module->shaders_init();  // builds nothing: the copied slots are set
    EXPECT_EQ(Built(module), 124);
    QEL* first = moduleFirst ? module : main;
    QEL* second = moduleFirst ? main : module;
    first->FreeTetra();
    first->shaders_kill();
    second->FreeTetra();
    second->shaders_kill();
    for (QEL* q : {main, module}) {
      for (int k = 0; k < FX_POSITIONS; ++k) EXPECT_EQ(q->SceneEffects[k], nullptr);
      EXPECT_FALSE(q->EffectsComplete);
      for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n) {
        EXPECT_EQ(q->EffectRegister[n], nullptr);
        EXPECT_EQ(q->EffectBackup[n], nullptr);
        EXPECT_EQ(q->EffectReference[n], -1);
      }
    }
    delete main;
    delete module;
  }
}

}  // namespace
