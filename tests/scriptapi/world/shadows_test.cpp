// Shadow passes and reflections: a shadowed light skipped as hidden leaves the
// table alone, the daylight's depth scale, the four-part map's views, parts
// and their bounds, the shadow effects' parameters, the reflection matrices
// and the mirror plane.
#include <string.h>

#include "render/vertexbuffer.h"
#include "scriptapi/script_anim.h"  // Required for: saREFLECTION
#include "scriptapi/world/passes.h"
#include "scriptapi/world/shaders.h"
#include "scriptapi/world/shadows.h"
#include "world_fixture.h"

namespace {

using world::Args;
using world::ExpectMatrix;
using world::ExpectVector;

// p as a row vector through m, translation included.
CVector Through(const CMatrix& m, CVector p) {
  const float* e = m.m;
  return CVector{p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12], p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13],
                 p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14]};
}

class Shadows107 : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world::ThreeSurfaces();
    memset(Render.lights, 0, sizeof(CLight3D) * RENDER_LIGHTS);
    Render.lightCount = 0;
    Camera = CVector{0, 0, 0};
    Target = CVector{0, 0, 10};
    MVIEW.Id();
    MVIEW.View(Camera, Target - Camera, 0);
    Render.BEGIN();
  }
  void TearDown() override {
    Render.SetParams(9, 13);
    Render.END();
    memset(Render.lights, 0, sizeof(CLight3D) * RENDER_LIGHTS);
    Render.lightCount = 0;
    Render.reflection.Id();
    saREFLECTION.Id();
    Scene.SetInverseCulling(0);
    force_reflection = 0;
    script_free_all_shaders(Args());
    WorldTest::TearDown();
  }
};

TEST_F(Shadows107, AHiddenLightIsSkippedAndTheTableKept) {
  Render.lightCount = 3;
  std::unique_ptr<CLight3D[]> before(new CLight3D[RENDER_LIGHTS]);
  memcpy(before.get(), Render.lights, sizeof(CLight3D) * RENDER_LIGHTS);
  // Behind the eye at twice the range: hidden.
  EXPECT_EQ(script_rendershadow(Args().V(0, 0, -20).V(1, 1, 1).F(1).F(10).I(0).I(0).I(0)), -1);
  EXPECT_EQ(memcmp(before.get(), Render.lights, sizeof(CLight3D) * RENDER_LIGHTS), 0);
  EXPECT_EQ(Render.lightCount, 3);
  ExpectVector(Scene.Camera, {0, 0, 0}, "the pass's camera");
  ExpectMatrix(Render.view, MVIEW, "view loaded");
  // Behind, but the eye inside its range: no occlusion test, the pass runs.
  EXPECT_NE(script_rendershadow(Args().V(0, 0, -5).V(1, 1, 1).F(1).F(10).I(0).I(0).I(0)), -1);
  EXPECT_EQ(Render.lightCount, 3);
  EXPECT_FLOAT_EQ(Render.lights[3].range, 10);
  // A light of the table behind the eye is skipped too; past the count, nothing.
  Render.SetLightPoint(1, CVector{0, 0, -20}, 1, 1, 1, 1, 10);
  EXPECT_EQ(script_rendershadowbuiltin(Args().I(1).I(0).I(0)), 0);
  EXPECT_EQ(script_rendershadowbuiltin(Args().I(3).I(0).I(0)), 0);
  for (int light : {1024, 5000}) {
    Clear();
    EXPECT_EQ(script_rendershadowbuiltin(Args().I(light).I(0).I(0)), 0);
    EXPECT_EQ(Error(), "Overbounds (drawRenderShadowsBuiltIn in ) " + std::to_string(light) + " of [0..1023]");
  }
  Clear();
}

TEST_F(Shadows107, TheDaylightsDepthScale) {
  const CVector saved = VECTOR_MULTI;
  const float dist = LIGHTDIST;
  script_setlightdist(Args().F(160));
  EXPECT_FLOAT_EQ(script_lightdist(Args()), 160);
  VECTOR_MULTI = CVector{0, 10, 0};
  script_rendershadowbuiltin(Args().I(-1).I(0).I(0));
  EXPECT_NEAR(VECTOR_MULTI.x, 9.375e-5f, 1e-9);
  EXPECT_FLOAT_EQ(VECTOR_MULTI.y, 10);
  EXPECT_NEAR(VECTOR_MULTI.z, 3.6621e-7f, 1e-11);
  ExpectVector(Scene.savedMultiplier, {9.375e-5f, 20480, 3.6621e-7f}, "the scene's MULTI", 1e-4f);
  Target = CVector{1, 2, 3};
  Scene.DayLightVector = CVector{0, -1, 0};
  Args light;
  script_getlightext(light.Out(3));
  ExpectVector(light.Vec(0), {1, 162, 3}, "the exterior light");
  VECTOR_MULTI = saved;
  LIGHTDIST = dist;
}

TEST_F(Shadows107, TheFourPartMap) {
  script_setfourty(Args().F(60));
  EXPECT_FLOAT_EQ(ANGLE_FOURTY, 60);
  script_setfourty(Args().F(-1));
  EXPECT_FLOAT_EQ(ANGLE_FOURTY, 135);
  const CVector views[4] = {{-0.468165f, -0.351123f, 0.810885f},
                            {-0.468165f, -0.351123f, -0.810885f},
                            {0.936329f, -0.351123f, 0},
                            {0, 1, 0}};
  for (int k = 0; k < 4; ++k) {
    Args d, o;
    script_getviewvector_fourty(d.I(k).Out(3));
    script_getcentervector_fourty(o.I(k).Out(3));
    ExpectVector(d.Vec(1), views[k], "view " + std::to_string(k));
    ExpectVector(o.Vec(1), {0, 0.125f, 0}, "centre");
  }
  // Parts outside 0 to 3 are refused and write nothing.
  const struct {
    int (*call)(Variable*);
    const char* name;
    bool partFirst;
  } refused[] = {{script_getviewvector_fourty, "getRenderTargetFourty", true},
                 {script_setsurfshdmap, "setSecondaryFourty", true},
                 {script_settexshdmap_sqn, "setTextureFourty", false},
                 {script_settexshdmap, "setTextureShadowMap", false}};
  for (const auto& r : refused)
    for (int ns : {4, -1}) {
      Clear();
      Args a;
      if (r.partFirst) a.I(ns).V(7, 7, 7).I(0);
      else a.I(0).I(ns).I(2);
      const int surface = Render.surface, texture = Render.textures[0];
      EXPECT_EQ(r.call(a), 0);
      EXPECT_EQ(Error(), "Overbounds (" + std::string(r.name) + " in ) " + std::to_string(ns) + " of [0..3]");
      EXPECT_EQ(Render.surface, surface);
      EXPECT_EQ(Render.textures[0], texture);
      if (r.partFirst) ExpectVector(a.Vec(1), {7, 7, 7}, "dir kept");
    }
  Clear();
  // Textures of the parts: -10 - NS, -14 - NS and -18 - NS.
  const struct {
    int quality, texture;
  } textures[] = {{2, -13}, {1, -17}, {0, -21}};
  for (const auto& t : textures) {
    script_settexshdmap_sqn(Args().I(2).I(3).I(t.quality));
    EXPECT_EQ(Render.textures[2], t.texture);
  }
  Scene.shadowMapTexture = -10;
  script_settexshdmap(Args().I(1).I(2));
  EXPECT_EQ(Render.textures[1], -12);
  Scene.shadowMapTexture = 0;
  script_settexreflect(Args().I(4));
  EXPECT_EQ(Render.textures[4], Scene.reflectionTexture);
  script_settexreflect(Args().I(8));  // no stage 8
}

TEST_F(Shadows107, ThePartsSurface) {
  // Quality 0: surfaces 18 to 21; the test renderer has three, so part 0 of
  // quality 2 (surface 10) is drawn through the table's own bookkeeping only.
  script_setsurfshdmap(Args().I(1).I(2).I(1));
  EXPECT_EQ(secondary_rendertarget, 50048);
  EXPECT_EQ(scale_rendertarget, 1);
  script_setsurfshdmap(Args().I(3).I(0).I(0));
  EXPECT_EQ(secondary_rendertarget, 50058);
  EXPECT_EQ(scale_rendertarget, 0);
  script_setsurfshdmap(Args().I(0).I(1).I(5));
  EXPECT_EQ(secondary_rendertarget, 50051);
  EXPECT_EQ(scale_rendertarget, 5);
  secondary_rendertarget = 13;
  scale_rendertarget = 0;
}

TEST_F(Shadows107, TheShadowEffectsParameters) {
  CVertexBuffer* fx = new CVertexBuffer;
  char text[] =
      "[VERTEXFORMAT]\nXYZ\n[DEFINES]\nVECTOR M;\nVECTOR E;\nVECTOR L;\nMATRIX R;\n[TECHNIQUE]\n[PASS0]\n"
      "[POSITION]\noPos = iPos *4 R;\n";
  ASSERT_EQ(fx->SetVertexProgram(text), nullptr);
  Scene.ScriptShaders[9] = fx;
  const CVector saved = VECTOR_MULTI;
  VECTOR_MULTI = CVector{1, 2, 3};
  Scene.savedMultiplier = CVector{4, 5, 6};
  Scene.shadowLightVector = CVector{7, 8, 9};
  Scene.shadowRefMatrix.Id();
  Scene.shadowRefMatrix.Translation(1, 0, 0);
  for (int k = 0; k < 4; ++k) {
    Scene.shadowRefMatrices[k].Id();
    Scene.shadowRefMatrices[k].Translation(0, float(k + 2), 0);
  }
  EXPECT_EQ(script_setmulti(Args().I(9).S("M")), 0);
  EXPECT_EQ(script_setmulti_ext(Args().I(9).S("E")), 0);
  EXPECT_EQ(script_setlight(Args().I(9).S("L")), 0);
  auto vec = [fx](const char* name) {
    const Env* e = world::Parameter(fx, name);
    return e ? CVector{e->value_vector[0], e->value_vector[1], e->value_vector[2]} : CVector{-1, -1, -1};
  };
  auto mat = [fx]() {
    const Env* e = world::Parameter(fx, "R");
    return e ? e->value_matrix[12] + e->value_matrix[13] * 10 : -1.0f;
  };
  ExpectVector(vec("M"), {1, 2, 3}, "VECTOR_MULTI");
  ExpectVector(vec("E"), {4, 5, 6}, "the scene's MULTI");
  ExpectVector(vec("L"), {7, 8, 9}, "the shadow light");
  EXPECT_EQ(script_setref(Args().I(9).I(-1).S("R")), 0);
  EXPECT_FLOAT_EQ(mat(), 1);
  EXPECT_EQ(script_setref(Args().I(9).I(3).S("R")), 0);
  EXPECT_FLOAT_EQ(mat(), 50);
  EXPECT_EQ(script_setref(Args().I(9).I(4).S("R")), 0);
  EXPECT_FLOAT_EQ(mat(), 50);  // n = 4: unchanged
  const struct {
    int (*call)(Variable*);
    const char* name;
  } rows[] = {{script_setmulti, "drawRenderSetMulti"},
              {script_setmulti_ext, "drawRenderSetExteriorMulti"},
              {script_setlight, "drawRenderSetLight"},
              {script_setref, "drawRenderSetRef"}};
  for (const auto& r : rows) {
    Clear();
    EXPECT_EQ(r.call(Args().I(64).I(0).S("M")), -1);
    EXPECT_EQ(Error(), "Error not a shader.");
    EXPECT_EQ(ErrorFn(), r.name);
    Clear();
    EXPECT_EQ(r.call(Args().I(10).I(0).S("M")), -1);
    EXPECT_EQ(Error(), "Error shader not loaded.");
  }
  Clear();
  VECTOR_MULTI = saved;
}

TEST_F(Shadows107, ReflectionMatricesAndTheMirrorPlane) {
  script_resetreflectionplane(Args());  // a mirror plane an earlier frame left on
  script_renderscene_reflection(Args().V(0, 2, 0).V(0, 1, 0));
  ExpectVector(Through(saREFLECTION, {1, 5, 3}), {1, -1, 3}, "about y = 2");
  script_renderscene_reflection_abcd(Args().F(1).F(0).F(0).F(-1));
  ExpectVector(Through(saREFLECTION, {3, 0, 0}), {-1, 0, 0}, "about x = 1");
  // A plane given with a longer normal is the same plane.
  script_renderscene_reflection_abcd(Args().F(3).F(0).F(0).F(-3));
  ExpectVector(Through(saREFLECTION, {3, 0, 0}), {-1, 0, 0}, "about 3 x - 3 = 0");
  script_renderscene_noreflection(Args());
  CMatrix id;
  id.Id();
  ExpectMatrix(saREFLECTION, id, "reset");
  script_renderscene_reflection_builtin(Args().V(0, 2, 0).V(0, 1, 0));
  ExpectVector(Through(Render.reflection, {1, 5, 3}), {1, -1, 3}, "the renderer's");
  script_renderscene_reflection_builtin_abcd(Args().F(0).F(0).F(1).F(0));
  ExpectVector(Through(Render.reflection, {1, 1, 4}), {1, 1, -4}, "the renderer's about z = 0");
  script_renderscene_noreflection_builtin(Args());
  ExpectMatrix(Render.reflection, id, "the renderer's reset");
  // Without culling: the matrix and the unit plane, culling left normal.
  script_setreflectionplane(Args().F(0).F(2).F(0).F(0).I(0));
  ExpectVector(Through(Render.reflection, {1, 5, 3}), {1, -5, 3}, "the plane's mirror");
  EXPECT_FLOAT_EQ(Scene.mirrorPlane.b, 1);
  EXPECT_EQ(Scene.inverseCulling, 0);
  EXPECT_EQ(force_reflection, 0);
  EXPECT_EQ(Scene.reflectionPlaneOn, 0);
  script_setreflectionplane(Args().F(0).F(1).F(0).F(0).I(1));
  EXPECT_EQ(Scene.inverseCulling, 1);
  EXPECT_EQ(force_reflection, 1);
  EXPECT_EQ(Scene.reflectionPlaneOn, 1);
  EXPECT_FLOAT_EQ(Scene.reflectionBoxMax.x, 100000);
  script_resetreflectionplane(Args());
  ExpectMatrix(Render.reflection, id, "reset plane");
  EXPECT_EQ(Scene.inverseCulling, 0);
  EXPECT_EQ(force_reflection, 0);
  EXPECT_EQ(Scene.reflectionPlaneOn, 0);
}

TEST_F(Shadows107, ShadowMethods) {
  script_toggle_shadow_method(Args().I(1));
  EXPECT_EQ(Scene.shadowsMethod, 1);
  script_toggle_shadow_method_int(Args().I(2));
  EXPECT_EQ(Scene.interiorShadowsMethod, 2);
  script_toggle_shadow_method_dyn(Args().I(0));
  EXPECT_EQ(Scene.dynamicShadowsMethod, 0);
  script_toggle_shadow_method(Args().I(0));
  script_toggle_shadow_method_int(Args().I(0));
}

}  // namespace
