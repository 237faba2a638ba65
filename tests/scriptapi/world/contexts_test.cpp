// Shader contexts as scripts fill them: each lighting context of world, added
// and material objects with its kind number, the depth and edge passes with
// their negative clearing, the resets, the parameter vectors, and a script
// effect put in a built-in's place through the scene's reference table.
#include <string>

#include "scriptapi/world/contexts.h"
#include "scriptapi/world/shaders.h"
#include "world_fixture.h"

namespace {

using world::Args;

const char kEffect[] = "[DEFINES]\nMATRIX WORLD;\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos *4 WORLD;\n[END]\n";

class Contexts : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    for (int n : {0, 5}) {
      Args a;
      a.I(n);
      Variable* v = a;
      v[1].text = const_cast<char*>(kEffect);
      v[1].size = int(sizeof kEffect);
      ASSERT_EQ(script_create_shaders_from_str(v), 1);
    }
    wo = World({0, 0, 0});
    ao = Added({1, 0, 0});
  }
  void TearDown() override {
    for (int m : {0, 447}) script_mat_reset_shader(Args().I(m));
    script_free_all_shaders(Args());
    WorldTest::TearDown();
  }
  static CVertexBuffer* Fx(int n) { return Scene.ScriptShaders[n]; }
  int wo = 0, ao = 0;
};

TEST_F(Contexts, EachLightingContextTakesTheEffectAndGivesItsKind) {
  typedef int (*Setter)(Variable*);
  const struct {
    Setter world, added, material;
    int kind;
  } rows[] = {
      {script_world_ambient_shader, script_added_ambient_shader, script_mat_ambient_shader, 1},
      {script_world_light_shader, script_added_light_shader, script_mat_light_shader, 1},
      {script_world_spotm_shader, script_added_spotm_shader, script_mat_spotm_shader, 1},
      {script_world_daylight_shader, script_added_daylight_shader, script_mat_daylight_shader, 1},
      {script_world_lightandamb_shader, script_added_lightandamb_shader, script_mat_lightandamb_shader, 3},
      {script_world_one_shader, script_added_one_shader, script_mat_one_shader, 2},
      {script_world_fourty_shader, script_added_fourty_shader, script_mat_fourty_shader, 1},
      {script_world_spotlight_shader, script_added_spotlight_shader, script_mat_spotlight_shader, 1},
      {script_world_spot_shader, script_added_spot_shader, script_mat_spot_shader, 1},
  };
  EXPECT_EQ(Fx(5)->effectNumber, -666);
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    const auto& r = rows[k];
    EXPECT_EQ(r.world(Args().I(wo).I(5)), 0);
    EXPECT_EQ(Scene.World[wo]->PassContexts[k], Fx(5));
    EXPECT_EQ(Scene.World[wo]->PassValues[k], 5);
    EXPECT_EQ(Fx(5)->effectNumber, r.kind);
    Fx(5)->effectNumber = -666;
    EXPECT_EQ(r.added(Args().I(ao).I(5)), 0);
    EXPECT_EQ(Scene.Added[ao]->PassContexts[k], Fx(5));
    EXPECT_EQ(Fx(5)->effectNumber, r.kind);
    EXPECT_EQ(r.material(Args().I(447).I(5)), 0);
    ASSERT_NE(Scene.MaterialObjects[447], nullptr);
    EXPECT_EQ(Scene.MaterialObjects[447]->PassContexts[k], Fx(5));
    EXPECT_EQ(Scene.MaterialObjects[447]->PassValues[k], 5);
  }
  // The last assignment's kind stands.
  script_world_one_shader(Args().I(wo).I(5));
  script_world_light_shader(Args().I(wo).I(5));
  EXPECT_EQ(Fx(5)->effectNumber, 1);
  EXPECT_EQ(Error(), "");
}

TEST_F(Contexts, RefusalsOfObjectsShadersAndTextureSlots) {
  const struct {
    int (*call)(Variable*);
    int object, shd, result;
    const char* error;
    const char* name;
  } rows[] = {
      {script_world_light_shader, 0, 3, -1, "Error shader not loaded.", "setWorldShaderContextLight"},
      {script_world_light_shader, 1, 0, 0, "Number of -World Objects- is overpassed.", "setWorldShaderContextLight"},
      {script_world_light_shader, 0, -1, -1, "Error not a shader.", "setWorldShaderContextLight"},
      {script_added_ambient_shader, 2, 0, 0, "Number of -Additionnals- is overpassed.", "setAddedShaderContextAmbient"},
      {script_added_ambient_shader, 0, 64, -1, "Error not a shader.", "setAddedShaderContextAmbient"},
      {script_mat_ambient_shader, 448, 0, -1, "Texture out of bounds.", "setMaterialShaderContextAmbient"},
      {script_mat_ambient_shader, -1, 0, -1, "Texture out of bounds.", "setMaterialShaderContextAmbient"},
      {script_mat_ambient_shader, 448, 3, -1, "Error shader not loaded.", "setMaterialShaderContextAmbient"},
      {script_mat_shaderzbuffer, 0, -1, -1, "Error not a shader.", "setMaterialShaderContextZBuffer"},
      {script_world_shaderzbuffer, 0, 3, -1, "Error shader not loaded.", "setWorldShaderContextZBuffer"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.object) + " " + std::to_string(r.shd));
    Clear();
    EXPECT_EQ(r.call(Args().I(r.object).I(r.shd)), r.result);
    EXPECT_EQ(Error(), r.error);
    EXPECT_EQ(ErrorFn(), r.name);
  }
  EXPECT_EQ(Scene.MaterialObjects[448 - 1], nullptr);
  EXPECT_EQ(Scene.World[wo]->PassContexts[1], nullptr);
}

TEST_F(Contexts, DepthAndEdgePassesAndTheirClearing) {
  CObject3D* a = Scene.Added[ao];
  EXPECT_EQ(script_added_shaderzbuffer(Args().I(ao).I(5)), 0);
  EXPECT_EQ(script_added_shaderzbuffermapping(Args().I(ao).I(0)), 0);
  EXPECT_EQ(script_added_shaderedgesdg(Args().I(ao).I(5)), 0);
  EXPECT_EQ(a->PassVB[0], Fx(5));
  EXPECT_EQ(a->PassVB[1], Fx(0));
  EXPECT_EQ(a->EdgeEffect, Fx(5));
  EXPECT_EQ(Fx(5)->effectNumber, -666);  // object passes write no kind
  EXPECT_EQ(script_added_shaderzbuffermapping(Args().I(ao).I(-1)), 0);
  EXPECT_EQ(a->PassVB[1], nullptr);
  EXPECT_EQ(a->PassVB[0], Fx(5));
  EXPECT_EQ(script_added_shaderzbuffer(Args().I(ao).I(-1)), 0);
  EXPECT_EQ(a->PassVB[0], nullptr);
  script_world_shaderzbuffer(Args().I(wo).I(0));
  script_world_shaderzbuffermapping(Args().I(wo).I(5));
  EXPECT_EQ(Scene.World[wo]->PassVB[0], Fx(0));
  EXPECT_EQ(Scene.World[wo]->PassVB[1], Fx(5));
  EXPECT_EQ(Error(), "");
  const struct {
    int (*call)(Variable*);
    int pass;
  } material[] = {{script_mat_shaderzbuffer, 0}, {script_mat_shaderzbuffermapping, 1}, {script_mat_shaderedgesdg, 2}};
  for (const auto& r : material) {
    Fx(0)->effectNumber = -666;
    EXPECT_EQ(r.call(Args().I(0).I(0)), 0);
    CObject3D* m = Scene.MaterialObjects[0];
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(r.pass == 2 ? m->EdgeEffect : m->PassVB[r.pass], Fx(0)) << r.pass;
    EXPECT_EQ(Fx(0)->effectNumber, 77);
  }
}

TEST_F(Contexts, ResetsAndTheAmbientSwitchedOff) {
  CObject3D* w = Scene.World[wo];
  script_world_ambient_shader(Args().I(wo).I(5));
  script_world_shaderzbuffer(Args().I(wo).I(5));
  EXPECT_EQ(script_world_ambient_shader_null(Args().I(wo)), 0);
  EXPECT_EQ(w->PassContexts[0], nullptr);
  EXPECT_EQ(w->PassValues[0], 666);
  EXPECT_EQ(script_world_reset_shaders(Args().I(wo)), 0);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(w->PassValues[k], -1) << k;
  EXPECT_EQ(w->PassVB[0], nullptr);
  script_added_ambient_shader_null(Args().I(ao));
  EXPECT_EQ(Scene.Added[ao]->PassValues[0], 666);
  script_added_reset_shaders(Args().I(ao));
  EXPECT_EQ(Scene.Added[ao]->PassValues[0], -1);
  // The material reset keeps the passes; the other entry destroys the object.
  EXPECT_EQ(script_mat_reset_shaders(Args().I(0)), -1);
  EXPECT_EQ(Error(), "");
  script_mat_light_shader(Args().I(0).I(5));
  script_mat_shaderzbuffer(Args().I(0).I(5));
  EXPECT_EQ(script_mat_reset_shaders(Args().I(0)), 0);
  EXPECT_EQ(Scene.MaterialObjects[0]->PassContexts[1], nullptr);
  EXPECT_EQ(Scene.MaterialObjects[0]->PassValues[1], -1);
  EXPECT_EQ(Scene.MaterialObjects[0]->PassVB[0], Fx(5));
  EXPECT_EQ(script_mat_reset_shader(Args().I(0)), 0);
  EXPECT_EQ(Scene.MaterialObjects[0], nullptr);
  EXPECT_EQ(script_mat_reset_shader(Args().I(0)), 0);
  EXPECT_EQ(script_mat_reset_shader(Args().I(5000)), 0);
  // Parameters of the objects' effects.
  script_world_paramVS(Args().I(wo).F(1).F(2).F(3).F(4));
  script_world_paramPS(Args().I(wo).F(5).F(6).F(7).F(8));
  script_added_paramVS(Args().I(ao).F(-1).F(-2).F(-3).F(-4));
  script_added_paramPS(Args().I(ao).F(-5).F(-6).F(-7).F(-8));
  const CVector4 &a = w->VSParam, &b = w->PSParam, &c = Scene.Added[ao]->VSParam, &d = Scene.Added[ao]->PSParam;
  EXPECT_EQ((std::vector<float>{a.x, a.w, b.x, b.w, c.y, c.z, d.x, d.w}),
            (std::vector<float>{1, 4, 5, 8, -2, -3, -5, -8}));
  EXPECT_EQ(script_added_paramPS(Args().I(9).F(0).F(0).F(0).F(0)), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
}

// A built-in effect's cell registered by hand: the script effect stands in it
// until it is restored; numbers outside the table are refused, cells the
// scene did not register change nothing.
TEST_F(Contexts, TheReferenceTablePutsAScriptEffectInABuiltInsPlace) {
  CVertexBuffer builtIn;
  CVertexBuffer* cell = &builtIn;
  Scene.EffectRegister[7] = &cell;
  Scene.EffectBackup[7] = &builtIn;
  Scene.EffectRegister[100] = nullptr;
  EXPECT_EQ(script_reference_shader(Args().I(7).I(5)), 0);
  EXPECT_EQ(cell, Fx(5));
  EXPECT_EQ(Scene.EffectReference[7], 5);
  EXPECT_EQ(script_restore_reference_shader(Args().I(7)), 0);
  EXPECT_EQ(cell, &builtIn);
  EXPECT_EQ(script_reference_shader(Args().I(100).I(5)), -1);
  EXPECT_EQ(script_restore_reference_shader(Args().I(100)), -1);
  EXPECT_EQ(Error(), "");
  const struct {
    int (*call)(Variable*);
    int ref, shd;
    const char* error;
  } rows[] = {{script_reference_shader, 128, 5, "Overbounds (setShaderReference in ) 128 of [0..127]"},
              {script_reference_shader, -1, 5, "Overbounds (setShaderReference in ) -1 of [0..127]"},
              {script_reference_shader, 7, 3, "Error shader not loaded."},
              {script_restore_reference_shader, 128, 0, "Overbounds (restoreShaderReference in ) 128 of [0..127]"},
              {script_restore_reference_shader, -3, 0, "Overbounds (restoreShaderReference in ) -3 of [0..127]"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.error);
    Clear();
    EXPECT_EQ(r.call(Args().I(r.ref).I(r.shd)), -1);
    EXPECT_EQ(Error(), r.error);
    EXPECT_EQ(cell, &builtIn);
  }
  Scene.EffectRegister[7] = nullptr;
  Scene.EffectBackup[7] = nullptr;
}

}  // namespace
