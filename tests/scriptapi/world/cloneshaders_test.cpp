// Clone shaders and draw-time hooks called directly: the shader refusals and
// the pending-error rule, references below and past the program, the
// parameter runs stopping at the table's end, the hook resets, the pass
// queries, and the scenes' hooks forgotten.
#include <limits.h>

#include <string>

#include "scene/secondaryscene.h"
#include "scriptapi/world/cloneshaders.h"
#include "world_fixture.h"

namespace cloneshaders {

using world::Args;

class CloneShaders : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Scene.resetClones();
    Scene.nbClones = 8;
    Scene.ScriptShaders[0] = &fx_;
    ForgetSceneHooks(&Scene);
  }
  void TearDown() override {
    Scene.ScriptShaders[0] = nullptr;
    Scene.resetClones();
    ForgetSceneHooks(&Scene);
    globalActualLight = 0;
    WorldTest::TearDown();
  }
  CVertexBuffer fx_;
  // Stand-ins for script functions: only compared, never run.
  Fonction* const f1_ = reinterpret_cast<Fonction*>(&fx_);
};

TEST_F(CloneShaders, ShaderRefusals) {
  struct Case {
    int ns;
    const char* error;
  } cases[] = {{64, "Error not a shader."},
               {-1, "Error not a shader."},
               {INT_MIN, "Error not a shader."},
               {10, "Error shader not loaded."},
               {0, "Function not referenced."}};  // no program runs: no function bears the name
  for (const Case& k : cases) {
    Clear();
    EXPECT_EQ(script_set_clone_shader(Args().I(2).I(k.ns).S("params")), -1) << k.ns;
    EXPECT_EQ(Error(), k.error) << k.ns;
    EXPECT_EQ(ErrorFn(), "setCloneShader");
    // With an error pending the refusal gives 0 and keeps it.
    EXPECT_EQ(script_set_clone_shader_shadowed(Args().I(2).I(k.ns).S("params")), 0) << k.ns;
    EXPECT_EQ(ErrorFn(), "setCloneShader");
    EXPECT_EQ(Scene.Clones[2].ShaderIndex, -1);
    EXPECT_EQ(Scene.Clones[2].ShadowShaderIndex, -1);
  }
  Clear();
}

// References below 65,536 and at or past the program's function count name no
// function: refused where a reference is required, ignored by the param form.
TEST_F(CloneShaders, ReferencesThatNameNoFunction) {
  Scene.Clones[1].PreShader = f1_;
  for (int reference : {INT_MIN, -2, 5, 65535, 65536, 65536 + 1000, INT_MAX}) {
    struct Call {
      int (*call)(Variable*);
      const char* name;
      bool shader;
    } calls[] = {{script_set_clone_shader_p, "setCloneShaderPtr", true},
                 {script_set_clone_shader_shadowed_p, "setCloneShaderShadowedPtr", true},
                 {script_set_clone_shader2_p, "setClonePollingPtr", false},
                 {script_set_clone_preshader_p, "setClonePreShaderPtr", false},
                 {script_set_clone_preshader_shd_p, "setClonePreShaderShadowsPtr", false}};
    for (const Call& c : calls) {
      Clear();
      Args a;
      a.I(1);
      if (c.shader) a.I(0);
      a.I(reference);
      EXPECT_EQ(c.call(a), -1) << c.name << " " << reference;
      EXPECT_EQ(Error(), "Function not referenced.") << c.name;
      EXPECT_EQ(ErrorFn(), c.name);
    }
    Clear();
    EXPECT_EQ(script_set_clone_preshader_pP(Args().I(1).I(reference).I(reference)), 0);
    EXPECT_EQ(Scene.Clones[1].Param, reference);
    EXPECT_EQ(Error(), "");
  }
  EXPECT_EQ(Scene.Clones[1].PreShader, f1_);
  EXPECT_EQ(Scene.Clones[1].ShaderIndex, -1);
  EXPECT_EQ(Scene.Clones[1].ShaderFunction, nullptr);
  EXPECT_EQ(Scene.Clones[1].PreShaderShadows, nullptr);
  // -1 takes polling off; the generation function keeps on a name of none.
  Scene.Clones[1].ShaderIndex = -666;
  Scene.Clones[1].ShaderFunction = f1_;
  Scene.Clones[1].GenerateFunction = f1_;
  EXPECT_EQ(script_set_clone_shader2_p(Args().I(1).I(-1)), 0);
  EXPECT_EQ(Scene.Clones[1].ShaderIndex, -1);
  EXPECT_EQ(Scene.Clones[1].ShaderFunction, nullptr);
  EXPECT_EQ(script_set_clone_gen(Args().I(1).S("nosuch")), 0);
  EXPECT_EQ(Scene.Clones[1].GenerateFunction, f1_);
  EXPECT_EQ(Error(), "");
}

TEST_F(CloneShaders, ParameterRuns) {
  Scene.nbClones = 5;
  EXPECT_EQ(script_set_clone_VSParamQNB(Args().I(4).I(3).V(1, 2, 3).F(4)), 0);
  for (int c : {4, 5, 6}) EXPECT_FLOAT_EQ(Scene.Clones[c].VSParam.w, 4) << c;
  EXPECT_FLOAT_EQ(Scene.Clones[7].VSParam.w, 0);
  EXPECT_FLOAT_EQ(Scene.Clones[3].VSParam.w, 0);
  for (int nb : {0, -3}) EXPECT_EQ(script_set_clone_PSParamQNB(Args().I(4).I(nb).V(1, 2, 3).F(9)), 0);
  EXPECT_FLOAT_EQ(Scene.Clones[4].PSParam.w, 0);
  // A run past the last record stops at the table's end.
  Scene.nbClones = SCENE_CLONES;
  EXPECT_EQ(script_set_clone_PSParamQNB(Args().I(SCENE_CLONES - 2).I(INT_MAX).V(1, 2, 3).F(9)), 0);
  EXPECT_FLOAT_EQ(Scene.Clones[SCENE_CLONES - 1].PSParam.w, 9);
  EXPECT_FLOAT_EQ(Scene.Clones[SCENE_CLONES - 2].PSParam.x, 1);
  // Components 0 to 3; others read 0.
  Scene.Clones[0].VSParam = CVector4{1, 2, 3, 4};
  const float want[] = {0, 1, 2, 3, 4, 0};
  for (int p = -1; p <= 4; ++p) EXPECT_FLOAT_EQ(script_get_clone_VSParam(Args().I(0).I(p)), want[p + 1]) << p;
  Clear();
  EXPECT_EQ(script_set_clone_VSParamQNB(Args().I(SCENE_CLONES).I(1).V(1, 2, 3).F(9)), -1);
  EXPECT_EQ(Error(), "Overbounds (setCloneVSParamVNB in ) 16384 of [0..16384]");
  Clear();
}

TEST_F(CloneShaders, HookResetsAndPassQueries) {
  Fonction* QEL::*hooks[] = {&QEL::PreShaderExterior, &QEL::PreShaderLighting, &QEL::PreShaderDynamic,
                             &QEL::aftershaderExterior, &QEL::aftershaderLight, &QEL::aftershaderDynamic,
                             &QEL::preshaderTime,      &QEL::preshaderClones};
  for (auto h : hooks) Scene.*h = f1_;
  EXPECT_EQ(script_reset_preshader(Args()), 0);
  for (auto h : hooks) EXPECT_EQ(Scene.*h, h == &QEL::aftershaderDynamic ? f1_ : nullptr);
  EXPECT_EQ(script_reset_aftershader(Args()), 0);
  for (auto h : hooks) EXPECT_EQ(Scene.*h, nullptr);
  // A name no function bears leaves a hook.
  Scene.PreShaderLighting = f1_;
  EXPECT_EQ(script_set_preshader_light(Args().S("nosuch")), 0);
  EXPECT_EQ(Scene.PreShaderLighting, f1_);

  int (*queries[])(Variable*) = {script_is_while_drawing_amb,       script_is_while_drawing_exterior,
                                 script_is_while_drawing_light,     script_is_while_drawing_dyn,
                                 script_is_while_drawing_spot,      script_is_while_drawing_spotmap,
                                 script_is_while_drawing_lightextern, script_is_while_drawing_dyn_snd};
  const int lights[] = {0, -666, 1, -1, -2, -3, 2, 3};
  for (int k = 0; k < 8; ++k) {
    globalActualLight = lights[k];
    for (int q = 0; q < 8; ++q) EXPECT_EQ(queries[q](Args()), q == k ? 1 : 0) << lights[k] << " " << q;
  }
  globalActualLight = 4;
  for (auto q : queries) EXPECT_EQ(q(Args()), 0);
  Scene.SetInverseCulling(1);
  EXPECT_NE(script_is_while_draw_refl(Args()), 0);
  Scene.SetInverseCulling(0);
  EXPECT_EQ(script_is_while_draw_refl(Args()), 0);
  Scene.preshaderLightValue = 3;
  Scene.preshaderShadowing = 1;
  Scene.preshaderDetails = 2;
  Scene.preshaderType = 4;
  EXPECT_EQ(script_get_preshader_light(Args()) * 1000 + script_get_preshader_shadowing(Args()) * 100 +
                script_get_preshader_details(Args()) * 10 + script_get_preshader_type(Args()),
            3124);
  Scene.actualCloneDraw = 1;
  EXPECT_EQ(script_set_clone_donotdraw(Args()), 0);
  EXPECT_EQ(Scene.actualCloneDraw, 0);
  EXPECT_EQ(script_set_temp_wo_clone(Args().I(3)), 0);
  EXPECT_EQ(Scene.actualCloneSource, 3);
  Scene.actualCloneDraw = 1;
  Scene.actualCloneSource = -1;
}

TEST_F(CloneShaders, EveryScenesHooksAreForgotten) {
  QEL* other = new QEL;
  SecondaryScene* slot = new SecondaryScene;
  slot->scene = other;
  SCENES[5] = slot;
  for (QEL* q : {&Scene, other}) {
    q->PreShaderExterior = q->PreShaderLighting = q->PreShaderDynamic = f1_;
    q->aftershaderExterior = q->aftershaderLight = q->aftershaderDynamic = f1_;
    q->preshaderTime = q->preshaderClones = q->reflectionHook = f1_;
  }
  ForgetAllSceneHooks();
  for (QEL* q : {&Scene, other}) {
    for (Fonction* f : {q->PreShaderExterior, q->PreShaderLighting, q->PreShaderDynamic, q->aftershaderExterior,
                        q->aftershaderLight, q->aftershaderDynamic, q->preshaderTime, q->preshaderClones,
                        q->reflectionHook})
      EXPECT_EQ(f, nullptr);
  }
  SCENES[5] = nullptr;
  slot->scene = nullptr;
  delete slot;
  delete other;
}

}  // namespace cloneshaders
