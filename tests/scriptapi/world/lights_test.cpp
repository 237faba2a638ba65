// Lights for scripts: the added objects' two dynamic lights and their world
// positions (against tests/fixtures/scriptapi/world/dynamic_lights.py), the
// scene's colours, the light table and its bounds, the shadow trees, single
// passes in the slot past the last light (none when the table is full), the
// visible-light list and a light handed to a script shader.
#include <string.h>

#include "foundation/runtime.h"  // Required for: NUMBASICLIGHT_RENDER
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scriptapi/world/lights.h"
#include "scriptapi/world/shaders.h"
#include "world_fixture.h"

namespace {

using world::Args;
using world::ExpectVector;
using world::Parameter;

class Lights103 : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Added({1, 2, 3});
    memset(Render.lights, 0, sizeof(CLight3D) * RENDER_LIGHTS);
    Render.lightCount = 0;
  }
  void TearDown() override {
    memset(Render.lights, 0, sizeof(CLight3D) * RENDER_LIGHTS);
    Render.lightCount = 0;
    NUMBASICLIGHT_RENDER = 0;
    WorldTest::TearDown();
  }
};

TEST_F(Lights103, DynamicLightsOfAddedObjects) {
  const struct {
    float att;
    int first, second;
  } rows[] = {{0, 0, 0}, {-1, 0, 0}, {-2, 0, 0}, {0.5f, 1, 1}, {-3, 1, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.att);
    script_set_dynamiclight(Args().I(0).V(1, 0, 0).V(1, 0.5f, 0.25f).F(r.att));
    script_set_dynamiclight2(Args().I(0).V(0, 1, 0).V(0, 0, 1).F(r.att));
    EXPECT_EQ(script_get_type_object(Args().I(0)), r.first);
    EXPECT_EQ(script_get_type_object2(Args().I(0)), r.second);
    EXPECT_FLOAT_EQ(script_get_dynamiclight_att(Args().I(0)), r.att);
    EXPECT_FLOAT_EQ(script_get_dynamiclight_att2(Args().I(0)), r.att);
  }
  Args p, c, p2, c2;
  script_get_dynamiclight_pos(p.I(0).Out(3));
  script_get_dynamiclight_color(c.I(0).Out(3));
  script_get_dynamiclight_pos2(p2.I(0).Out(3));
  script_get_dynamiclight_color2(c2.I(0).Out(3));
  ExpectVector(p.Vec(1), {1, 0, 0}, "first position");
  ExpectVector(c.Vec(1), {1, 0.5f, 0.25f}, "first colour");
  ExpectVector(p2.Vec(1), {0, 1, 0}, "second position");
  ExpectVector(c2.Vec(1), {0, 0, 1}, "second colour");
  // Refused numbers, each under its own name.
  const struct {
    int (*call)(Variable*);
    const char* name;
  } refused[] = {{script_get_type_object, "isDynamicLight"},
                 {script_set_dynamiclight, "setDynamicLight"},
                 {script_get_dynamiclight_pos, "getDynamicLightPosition"},
                 {script_get_dynamiclight_worldpos, "getDynamicLightWorldPosition"},
                 {script_get_dynamiclight_color, "getDynamicLightColor"},
                 {script_get_type_object2, "isSecondDynamicLight"},
                 {script_set_dynamiclight2, "setSecondDynamicLight"},
                 {script_get_dynamiclight_pos2, "getSecondDynamicLightPosition"},
                 {script_get_dynamiclight_worldpos2, "getSecondDynamicLightWorldPosition"},
                 {script_get_dynamiclight_color2, "getSecondDynamicLightColor"}};
  for (const auto& r : refused)
    for (int n : {-1, 1}) {
      Clear();
      EXPECT_EQ(r.call(Args().I(n).V(0, 0, 0).V(0, 0, 0).F(1)), 0);
      EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
      EXPECT_EQ(ErrorFn(), r.name);
    }
  Clear();
  EXPECT_FLOAT_EQ(script_get_dynamiclight_att2(Args().I(3)), 0);
  EXPECT_EQ(ErrorFn(), "getSecondDynamicLightAttenuation");
}

TEST_F(Lights103, WorldPositionsThroughTheObjectsMatrix) {
  // From dynamic_lights.py.
  const struct {
    CVector rot, pos, light, world;
  } rows[] = {
      {{0, 90, 0}, {1, 2, 3}, {1, 0, 0}, {1.000000f, 2.000000f, 4.000000f}},
      {{30, 45, 60}, {-2, 0.5f, 4}, {0.5f, -1, 2}, {-2.496347f, 1.627647f, 5.931852f}},
      {{-90, 10, 170}, {0, 0, 0}, {3, 3, -3}, {-1.875564f, -3.376992f, 3.475368f}},
  };
  CObject3D* o = Scene.Added[0];
  for (const auto& r : rows) {
    o->Rot = r.rot;
    o->Coo = r.pos;
    o->Flags = 0;
    o->Lights[0].Pos = o->Lights[1].Pos = r.light;
    Args a, b;
    script_get_dynamiclight_worldpos(a.I(0).Out(3));
    script_get_dynamiclight_worldpos2(b.I(0).Out(3));
    ExpectVector(a.Vec(1), r.world, "first", 1e-4f);
    ExpectVector(b.Vec(1), r.world, "second", 1e-4f);
    EXPECT_NEAR(o->M.m[12], r.pos.x, 1e-6);  // the rebuilt matrix is kept
  }
  // Placed by its own matrix: used as it is.
  o->Flags = 512;
  o->M.Id();
  o->M.Translation(10, 0, 0);
  o->Lights[0].Pos = CVector{1, 1, 1};
  Args a;
  script_get_dynamiclight_worldpos(a.I(0).Out(3));
  ExpectVector(a.Vec(1), {11, 1, 1}, "stored matrix");
}

TEST_F(Lights103, SceneColoursAndTheDaylight) {
  const struct {
    int (*set)(Variable*);
    int (*get)(Variable*);
    const float* stored;
  } rows[] = {
      {script_set_ambient, script_get_ambient, &Scene.Ambient.r},
      {script_set_ambient_snd, script_get_ambient_snd, &Scene.AmbientSecond.r},
      {script_set_daylightcolor, script_get_daylightcolor, &Scene.DayLightColor.r},
      {script_set_underwatercolor, script_get_underwatercolor, &Scene.UnderwaterColor.r},
      {script_set_daylightposition, script_get_daylightposition, &Scene.DayLightVector.x},
  };
  float v = 0.1f;
  for (const auto& r : rows) {
    r.set(Args().V(v, v + 1, v + 2));
    Args out;
    r.get(out.Out(3));
    ExpectVector(out.Vec(0), {v, v + 1, v + 2}, "read back");
    EXPECT_FLOAT_EQ(r.stored[2], v + 2);
    v += 0.1f;
  }
  std::unique_ptr<QEL> other(new QEL);
  ActualScene = other.get();
  script_set_prim_ambient(Args().V(0.7f, 0.7f, 0.7f));
  script_set_prim_ambient_snd(Args().V(0.6f, 0.6f, 0.6f));
  ActualScene = &Scene;
  EXPECT_FLOAT_EQ(Scene.Ambient.g, 0.7f);
  EXPECT_FLOAT_EQ(Scene.AmbientSecond.g, 0.6f);
  EXPECT_FLOAT_EQ(other->Ambient.g, 0.1f);
  Args c, p;
  script_get_lightcolor(c.I(-1).Out(3));
  script_get_lightposition(p.I(-1).Out(3));
  ExpectVector(c.Vec(1), {0.3f, 1.3f, 2.3f}, "daylight colour");
  ExpectVector(p.Vec(1), Scene.DayLightVector, "daylight vector");
}

TEST_F(Lights103, TheLightTableAndItsBounds) {
  script_set_light(Args().I(2).V(1, 2, 3).V(0.5f, 0.25f, 1).F(0.75f));
  EXPECT_FLOAT_EQ(Render.lights[2].range, 100);
  EXPECT_FLOAT_EQ(script_get_lightatt(Args().I(2)), 0.75f);
  EXPECT_FLOAT_EQ(script_get_lightrange(Args().I(2)), 100);
  script_set_lightcolor(Args().I(1023).V(1, 0, 1));
  script_set_lightposition(Args().I(1023).V(4, 5, 6));
  script_set_lightatt(Args().I(1023).F(2));
  script_set_lightrange(Args().I(1023).F(30));
  Args c, p;
  script_get_lightcolor(c.I(1023).Out(3));
  script_get_lightposition(p.I(1023).Out(3));
  ExpectVector(c.Vec(1), {1, 0, 1}, "colour");
  ExpectVector(p.Vec(1), {4, 5, 6}, "position");
  EXPECT_FLOAT_EQ(Render.lights[1023].attenuation, 2);
  EXPECT_FLOAT_EQ(Render.lights[1023].range, 30);
  const struct {
    int (*call)(Variable*);
    float (*value)(Variable*);
    const char* name;
    int nl;
  } refused[] = {
      {script_get_lightcolor, nullptr, "getLightColor", 1024},
      {script_get_lightposition, nullptr, "getLightPosition", 1024},
      {nullptr, script_get_lightatt, "getLightAttenuation", 1024},
      {nullptr, script_get_lightrange, "getLightRange", -1},
      {script_set_lightcolor, nullptr, "setLightColor", 5000},
      {script_set_lightposition, nullptr, "setLightPosition", 1024},
      {script_set_lightatt, nullptr, "setLightAttenuation", -2},
      {script_set_lightrange, nullptr, "setLightRange", 1024},
      {script_set_light, nullptr, "setLight", 1024},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    Clear();
    Args a;
    a.I(r.nl).V(1, 1, 1).V(1, 1, 1).F(1);
    if (r.call) EXPECT_EQ(r.call(a), 0);
    else EXPECT_FLOAT_EQ(r.value(a), 0);
    EXPECT_EQ(Error(), "Overbounds (" + std::string(r.name) + " in ) " + std::to_string(r.nl) + " of [0..1023]");
  }
  Clear();
  NUMBASICLIGHT_RENDER = 7;
  EXPECT_EQ(script_get_numlights(Args()), 7);
  // The nearest switched-on lights among the first 64.
  EXPECT_EQ(script_get_lightcloser(Args().V(0, 0, 0)), -1);
  Render.SetLightPoint(3, CVector{1, 0, 0}, 1, 1, 1, 1, 10);
  Render.SetLightPoint(5, CVector{2, 0, 0}, 1, 1, 1, 1, 10);
  Render.EnableLight(3);
  Render.EnableLight(5);
  EXPECT_EQ(script_get_lightcloser(Args().V(0, 0, 0)), 3);
  EXPECT_EQ(script_get_sndlightcloser(Args().V(0, 0, 0)), 5);
  EXPECT_EQ(script_get_sndlightcloser(Args().V(3, 0, 0)), 3);
}

TEST_F(Lights103, ShadowTreesAndWorldObjects) {
  Render.lightCount = 2;
  EXPECT_EQ(script_test_bsplight(Args().I(2).V(0, 0, 0)), -1);  // the light count
  EXPECT_EQ(script_test_bsplight(Args().I(-1).V(0, 0, 0)), -1);
  EXPECT_EQ(script_test_bsplight(Args().I(1).V(0, 0, 0)), 0);  // no tree
  EXPECT_EQ(script_test_bspdaylight(Args().V(0, 0, 0)), 0);
  const int w = World({0, 0, 0});
  Scene.World[w]->Status = 2;
  EXPECT_EQ(script_get_wo_status(Args().I(w)), 2);
  EXPECT_EQ(script_get_wo_status(Args().I(w + 1)), -1);
  EXPECT_EQ(script_get_wo_status(Args().I(-1)), -1);
  EXPECT_EQ(script_get_wo_insider(Args().V(1e6f, 0, 0)), -1);
}

TEST_F(Lights103, SinglePassesUseTheSlotPastTheLastLight) {
  Render.lightCount = 2;
  Render.BEGIN();
  script_draw_lighting(Args().V(0, 5, 0).V(1, 0, 0).F(1).I(0));
  EXPECT_EQ(Render.lightCount, 2);
  EXPECT_FLOAT_EQ(Render.lights[2].range, 12);
  script_draw_lighting_range(Args().V(0, 5, 0).V(1, 0, 0).F(1).F(30).I(0));
  EXPECT_FLOAT_EQ(Render.lights[2].range, 30);
  script_draw_spot_lighting(Args().V(0, 5, 0).V(1, 0, 0).F(1).V(0, -1, 0).I(0));
  EXPECT_FLOAT_EQ(Render.lights[2].range, 12);
  script_draw_spot_lighting_range(Args().V(0, 5, 0).V(1, 0, 0).F(1).F(20).V(0, -1, 0).I(0));
  EXPECT_FLOAT_EQ(Render.lights[2].range, 20);
  // The spot-map effects in use take the radius of the range.
  CVertexBuffer* spot = new CVertexBuffer;
  char text[] = "[VERTEXFORMAT]\nXYZ\n[DEFINES]\nVECTOR Radius;\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos;\n";
  ASSERT_EQ(spot->SetVertexProgram(text), nullptr);
  Scene.SceneEffects[FX_BUMP2_SPM] = spot;
  script_draw_spot_map(Args().V(0, 5, 0).V(1, 0, 0).F(1).V(0, -1, 0).I(0).I(0));
  const Env* radius = Parameter(spot, "Radius");
  ASSERT_NE(radius, nullptr);
  EXPECT_FLOAT_EQ(radius->value_vector[0], 1.0f / 12);
  EXPECT_FLOAT_EQ(radius->value_vector[1], -1.0f / 12);
  EXPECT_FLOAT_EQ(radius->value_vector[2], 0);
  script_draw_spot_map_range(Args().V(0, 5, 0).V(1, 0, 0).F(1).F(4).V(0, -1, 0).I(0).I(0));
  EXPECT_FLOAT_EQ(radius->value_vector[0], 0.25f);
  EXPECT_EQ(Render.lightCount, 2);
  // A full table has no slot past its last light: nothing is drawn or written.
  Render.lightCount = RENDER_LIGHTS;
  const CLight3D last = Render.lights[RENDER_LIGHTS - 1];
  EXPECT_EQ(script_draw_lighting(Args().V(0, 5, 0).V(1, 0, 0).F(1).I(0)), 0);
  EXPECT_EQ(script_draw_spot_map(Args().V(0, 5, 0).V(1, 0, 0).F(1).V(0, -1, 0).I(0).I(0)), 0);
  EXPECT_EQ(memcmp(&last, &Render.lights[RENDER_LIGHTS - 1], sizeof last), 0);
  EXPECT_EQ(Render.lightCount, RENDER_LIGHTS);
  Render.END();
  Scene.SceneEffects[FX_BUMP2_SPM] = nullptr;
  ReleaseVertexBuffer(spot);
}

TEST_F(Lights103, SwitchesAndTheVisibleLights) {
  script_light_discrim(Args().F(2.5f));
  EXPECT_FLOAT_EQ(Scene.LightDrawThreshold, 2.5f);
  script_draw_light_vars(Args().I(1).F(5).F(6));
  EXPECT_EQ(Scene.lightVariables, 1);
  script_draw_light_vars(Args().I(0).F(7).F(8));
  EXPECT_EQ(Scene.lightVariables, 0);
  EXPECT_FLOAT_EQ(Scene.lightVariablesX, 5);
  EXPECT_FLOAT_EQ(Scene.lightVariablesZ, 6);
  script_draw_lighting_envmap(Args().I(3));
  EXPECT_EQ(Scene.DrawEnvMappingInLight, 1);
  script_draw_lighting_envmap(Args().I(0));
  EXPECT_EQ(Scene.DrawEnvMappingInLight, 0);
  script_draw_light_falloff(Args().F(0.5f));
  Scene.nbVisibleLights = 2;
  Scene.visibleLights[0] = 4;
  Scene.visibleLights[1] = 9;
  EXPECT_EQ(script_vislight_getnb(Args()), 2);
  EXPECT_EQ(script_vislight_getindex(Args().I(1)), 9);
  for (int n : {2, -1}) {
    Clear();
    EXPECT_EQ(script_vislight_getindex(Args().I(n)), -1);
    EXPECT_EQ(Error(), "Overbounds (visibleLightsGetIndex in ) " + std::to_string(n) + " of [0..1]");
  }
  Clear();
  script_vislight_reset(Args());
  EXPECT_EQ(script_vislight_getnb(Args()), 0);
  EXPECT_EQ(script_vislight_calc(Args()), 0);  // no lights
}

TEST_F(Lights103, ALightHandedToAScriptShader) {
  CVertexBuffer* fx = new CVertexBuffer;
  char text[] =
      "[VERTEXFORMAT]\nXYZ\n[DEFINES]\nVECTOR Light;\nVECTOR Color;\nVECTOR Attenuation;\nVECTOR Range;\n"
      "VECTOR L2;\nVECTOR C2;\nVECTOR A2;\nVECTOR R2;\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos;\n";
  ASSERT_EQ(fx->SetVertexProgram(text), nullptr);
  Scene.ScriptShaders[5] = fx;
  EXPECT_EQ(script_shader_setdynamiclight(Args().I(5).V(1, 2, 3).V(0.5f, 0.25f, 1).F(4).F(10)), 0);
  const float want[4][3] = {{1, 2, 3}, {0.5f, 0.25f, 1}, {0.25f, 0.25f, 0.25f}, {10, 7, 0.33333333f}};
  const char* names[4] = {"Light", "Color", "Attenuation", "Range"};
  for (int k = 0; k < 4; ++k) {
    const Env* e = Parameter(fx, names[k]);
    ASSERT_NE(e, nullptr) << names[k];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e->value_vector[i], want[k][i], 1e-6) << names[k] << " " << i;
  }
  Args named;
  named.I(5).S("L2").V(1, 2, 3).S("C2").V(0.5f, 0.25f, 1).S("A2").F(4).S("R2").F(10);
  EXPECT_EQ(script_shader_setdynamiclight_s(named), 0);
  EXPECT_NEAR(Parameter(fx, "R2")->value_vector[1], 7, 1e-6);
  EXPECT_NEAR(Parameter(fx, "A2")->value_vector[0], 0.25f, 1e-6);
  const struct {
    int ns;
    const char* message;
  } refused[] = {{64, "Error not a shader."}, {-1, "Error not a shader."}, {6, "Error shader not loaded."}};
  for (const auto& r : refused) {
    Clear();
    EXPECT_EQ(script_shader_setdynamiclight(Args().I(r.ns).V(1, 2, 3).V(1, 1, 1).F(4).F(10)), -1);
    EXPECT_EQ(Error(), r.message);
    EXPECT_EQ(ErrorFn(), "setDynamicLightParams");
    Clear();
    Args n2;
    n2.I(r.ns).S("L2").V(1, 2, 3).S("C2").V(1, 1, 1).S("A2").F(4).S("R2").F(10);
    EXPECT_EQ(script_shader_setdynamiclight_s(n2), -1);
    EXPECT_EQ(ErrorFn(), "setDynamicLightParamsNames");
  }
  script_free_all_shaders(Args());
}

}  // namespace
