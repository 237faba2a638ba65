// Shader parameters as scripts set them on their own effects: which value
// reaches which parameter, script matrices transposed, secondary surfaces
// renumbered, the refusals of empty and unknown slots, the effect of the
// batched quads, the public values panel and the shadow-map size name.
#include <string.h>

#include <string>

#include "editor/text/publicvalues.h"
#include "scriptapi/script_anim.h"  // Required for: saREFLECTION
#include "scriptapi/world/shaderparams.h"
#include "scriptapi/world/shaders.h"
#include "world_fixture.h"

namespace {

using world::Args;
using world::Parameter;

const char kParams[] =
    "[DEFINES]\nMATRIX WORLD;\nMATRIX M;\nMATRIX PROJ;\nMATRIX Bones[4];\nVECTOR V;\nVECTOR L[3];\nVECTOR F;\n"
    "TEXTURE Tex;\nTEXTUREVS Height;\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos *4 WORLD;\n[END]\n";

class ShaderParams : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    PUBLIC_VARIABLES = 0;
    nShaderVariables = 0;
    Args a;
    a.I(2);
    Variable* v = a;
    v[1].text = const_cast<char*>(kParams);
    v[1].size = int(sizeof kParams);
    ASSERT_EQ(script_create_shaders_from_str(v), 1);
    fx = Scene.ScriptShaders[2];
  }
  void TearDown() override {
    Render.SetOverClassQuadEffect(nullptr);
    script_free_all_shaders(Args());
    PUBLIC_VARIABLES = 0;
    nShaderVariables = 0;
    Scene.shadowMapSizeVarName[0] = 0;
    WorldTest::TearDown();
  }
  const float* Vector(const char* name) const { return Parameter(fx, name)->value_vector; }
  CVertexBuffer* fx = nullptr;
};

TEST_F(ShaderParams, TexturesNameSecondarySurfacesByTheirNegativeNumbers) {
  const struct {
    int nt, bound;
  } rows[] = {{50038, -1}, {50058, -21}, {50045, -8}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.nt);
    EXPECT_EQ(script_set_shaders_texture(Args().I(2).S("Tex").I(r.nt)), 0);
    EXPECT_EQ(Parameter(fx, "Tex")->texture, r.bound);
    EXPECT_EQ(script_set_shaders_texture_vs(Args().I(2).S("Height").I(r.nt)), 0);
    EXPECT_EQ(Parameter(fx, "Height")->texture, r.bound);
  }
  EXPECT_EQ(ScriptTextureNumber(50059), 50059);
  EXPECT_EQ(ScriptTextureNumber(50037), 50037);
  EXPECT_EQ(ScriptTextureNumber(3), 3);
  const struct {
    int precision, bound;
  } shadow[] = {{0, -9}, {1, -14}, {2, -14}};
  for (const auto& r : shadow) {
    Scene.shadowMappingPrecision = r.precision;
    script_set_shaders_texture_shd(Args().I(2).S("Tex"));
    EXPECT_EQ(Parameter(fx, "Tex")->texture, r.bound) << r.precision;
  }
  Scene.shadowMappingPrecision = 0;
}

TEST_F(ShaderParams, ValuesReachTheirParameters) {
  script_set_shaders_float(Args().I(2).S("F").F(0.5f));
  EXPECT_EQ((std::vector<float>(Vector("F"), Vector("F") + 4)), (std::vector<float>{0.5f, 0.5f, 0.5f, 0}));
  script_set_shaders_vector(Args().I(2).S("V").V(1, 2, 3));
  EXPECT_EQ((std::vector<float>(Vector("V"), Vector("V") + 3)), (std::vector<float>{1, 2, 3}));
  script_set_shaders_vectorxyz(Args().I(2).S("V").F(4).F(5).F(6));
  EXPECT_EQ((std::vector<float>(Vector("V"), Vector("V") + 3)), (std::vector<float>{4, 5, 6}));
  script_set_shaders_vectorxyzw(Args().I(2).S("V").F(7).F(8).F(9).F(10));
  EXPECT_EQ((std::vector<float>(Vector("V"), Vector("V") + 4)), (std::vector<float>{7, 8, 9, 10}));
  // A script matrix holds the translation in elements 3, 7 and 11.
  float script[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
  EXPECT_EQ(script_set_shaders_matrix(Args().I(2).S("M").M(script)), 0);
  const float* m = Parameter(fx, "M")->value_matrix;
  EXPECT_EQ((std::vector<float>{m[12], m[13], m[14], m[3], m[7], m[11]}), (std::vector<float>{5, 6, 7, 0, 0, 0}));
  EXPECT_EQ(script_set_shaders_matrix_array(Args().I(2).S("Bones").I(3).M(script)), 0);
  const float* bone = Parameter(fx, "Bones")->matrix_array + 16 * 3;
  EXPECT_EQ((std::vector<float>{bone[12], bone[13], bone[14]}), (std::vector<float>{5, 6, 7}));
  EXPECT_EQ(script_set_shaders_vector_array(Args().I(2).S("L").I(2).V(1, 2, 3)), 0);
  const float* l = Parameter(fx, "L")->vector_array + 4 * 2;
  EXPECT_EQ((std::vector<float>(l, l + 3)), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(Error(), "");
}

TEST_F(ShaderParams, ArrayIndicesOutsideTheEffectsTablesAreRefused) {
  const float script[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const struct {
    int index;
    bool matrix;
    const char* error;
  } rows[] = {{256, false, "Overbounds (setArrayVector in ) 256 of [0..255]"},
              {-1, false, "Overbounds (setArrayVector in ) -1 of [0..255]"},
              {256, true, "Overbounds (setArrayMatrix in ) 256 of [0..255]"},
              {-5, true, "Overbounds (setArrayMatrix in ) -5 of [0..255]"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.error);
    Clear();
    const int got = r.matrix ? script_set_shaders_matrix_array(Args().I(2).S("Bones").I(r.index).M(script))
                             : script_set_shaders_vector_array(Args().I(2).S("L").I(r.index).V(1, 2, 3));
    EXPECT_EQ(got, -1);
    EXPECT_EQ(Error(), r.error);
  }
  // A four-float record is too short for a matrix: nothing past it is read.
  Clear();
  EXPECT_EQ(script_set_shaders_matrix_array(Args().I(2).S("Bones").I(0).V(1, 2, 3)), -1);
  EXPECT_EQ(Error(), "Pointer is invalid.");
}

TEST_F(ShaderParams, SlotsOutsideTheTableOrEmptyAreRefused) {
  const struct {
    const char* what;
    int (*call)(Variable*);
    const char* name;
  } calls[] = {{"setFloatPublic", script_set_shaders_float_public, "setFloat"},
               {"setVectorPublic", script_set_shaders_vector_public, "setVector"},
               {"setVectorXYZPublic", script_set_shaders_vectorxyz_public, "setVectorXYZ"},
               {"setVectorXYZWPublic", script_set_shaders_vectorxyzw_public, "setVectorXYZW"},
               {"setMatrix", script_set_shaders_matrix, "setMatrix"},
               {"setWorld", script_set_shaders_matrix_world, "setWorld"},
               {"setViewport", script_set_shaders_matrix_viewport, "setViewport"},
               {"setQuadShader", script_overclass_by_shader, "setQuadShader"},
               {"setShaderTexture", script_set_shaders_texture, "setShaderTexture"}};
  const struct {
    int slot;
    const char* error;
  } slots[] = {{5, "Error shader not loaded."}, {64, "Error not a shader."}, {-1, "Error not a shader."}};
  for (const auto& c : calls)
    for (const auto& s : slots) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(s.slot));
      Clear();
      EXPECT_EQ(c.call(Args().I(s.slot).S("V").V(1, 2, 3).F(0).F(0).F(0)), -1);
      EXPECT_EQ(Error(), s.error);
      EXPECT_EQ(ErrorFn(), c.name);
    }
  EXPECT_EQ(nShaderVariables, 0);
}

TEST_F(ShaderParams, RendererMatricesReachTheEffect) {
  CMatrix view;
  view.Id();
  view.m[0] = 2, view.m[12] = 3, view.m[13] = -4, view.m[14] = 5;
  Render.view = view;
  saREFLECTION.Id();
  saREFLECTION.m[13] = -2;
  Render.screen.Id();
  Render.screen.m[12] = 320;
  const struct {
    int (*call)(Variable*);
    CMatrix want;
  } rows[] = {{script_set_shaders_matrix_view, view},
              {script_set_shaders_matrix_viewport, Render.screen},
              {script_set_shaders_matrix_proj2d, Render.proj2D},
              {script_set_shaders_matrix_reflection, saREFLECTION},
              {script_load_shaders_matrix_reflection, Render.reflection},
              {script_set_shaders_matrix_invviewproj, (Render.view * Render.proj).Inverse4x4()}};
  for (const auto& r : rows) {
    EXPECT_EQ(r.call(Args().I(2).S("M")), 0);
    CMatrix got;
    memcpy(got.m, Parameter(fx, "M")->value_matrix, sizeof got.m);
    world::ExpectMatrix(got, r.want, "row");
  }
  script_set_shaders_matrix_invview(Args().I(2).S("M"));
  CMatrix inverse;
  memcpy(inverse.m, Parameter(fx, "M")->value_matrix, sizeof inverse.m);
  CMatrix id;
  id.Id();
  world::ExpectMatrix(inverse * view, id, "inverse view times view", 1e-5f);
  saREFLECTION.Id();
  Render.view.Id();
  Render.screen.Id();
}

TEST_F(ShaderParams, TheAspectSetsTheWaterBeforeItsRefusal) {
  TIME_WATER = 1.5f;
  RENDERX = 1024;
  RENDERY = 768;
  const CVector surface = {float(Render.GetWidth()), float(Render.GetHeight()), 0};
  const CVector aspect = {1024 / surface.x, 768 / surface.y, 1.5f};
  Scene.waterScale = CVector{0, 0, 0};
  EXPECT_EQ(script_set_shaders_vector_aspect(Args().I(64).S("V")), -1);
  EXPECT_EQ(Error(), "Error not a shader.");
  world::ExpectVector(Scene.waterScale, aspect, "water aspect");
  Clear();
  EXPECT_EQ(script_set_shaders_vector_aspect(Args().I(2).S("V")), 0);
  EXPECT_EQ((std::vector<float>(Vector("V"), Vector("V") + 3)),
            (std::vector<float>{aspect.x * 0.5f, aspect.y * -0.5f, 1.5f}));
  TIME_WATER = 0;
}

TEST_F(ShaderParams, TheQuadEffectDrawsQuadsQueuedBeforeIt) {
  Render.SetViewport(0, 0, 640, 480);  // the quad inside the clip, whatever an earlier case left
  Render.Quad(0, 0, 10, 10, 0, 0, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(script_overclass_by_shader(Args().I(2)), 0);
  EXPECT_EQ(Render.quadEffect, fx);
  EXPECT_EQ(script_overclass_by_shader_null(Args()), 0);
  EXPECT_EQ(Render.quadEffect, nullptr);
  // The flush gave the queued quad's projection to the script effect.
  CMatrix proj;
  memcpy(proj.m, Parameter(fx, "PROJ")->value_matrix, sizeof proj.m);
  world::ExpectMatrix(proj, Render.proj2D, "PROJ");
}

TEST_F(ShaderParams, PublishedValuesKeepOneEntryPerSlotAndName) {
  script_set_shaders_float(Args().I(2).S("F").F(0.5f));
  EXPECT_EQ(nShaderVariables, 0);
  script_set_shaders_float_public(Args().I(2).S("F").F(0.5f));
  script_set_shaders_float_public(Args().I(2).S("F").F(0.75f));
  ASSERT_EQ(nShaderVariables, 1);
  EXPECT_EQ(ShaderVariables[0].slot, 2);
  EXPECT_FLOAT_EQ(ShaderVariables[0].value[0], 0.5f);
  script_set_shaders_public(Args().I(1));
  script_set_shaders_vectorxyzw(Args().I(2).S("V").F(1).F(2).F(3).F(4));
  ASSERT_EQ(nShaderVariables, 2);
  EXPECT_EQ((std::vector<float>(ShaderVariables[1].value, ShaderVariables[1].value + 4)),
            (std::vector<float>{1, 2, 3, 4}));
  // The panel writes a value back while the slot holds its effect, and not after.
  EXPECT_STREQ(ScriptPublicEffectName(2), "ShaderString2");
  const float tuned[4] = {9, 8, 7, 6};
  ScriptPublicEffectSetVector(2, "V", tuned);
  EXPECT_EQ((std::vector<float>(Vector("V"), Vector("V") + 4)), (std::vector<float>{9, 8, 7, 6}));
  script_free_shaders(Args().I(2));
  EXPECT_EQ(ScriptPublicEffectName(2), nullptr);
  ScriptPublicEffectSetVector(2, "V", tuned);  // nothing to write into
  EXPECT_EQ(ScriptPublicEffectName(64), nullptr);
  EXPECT_EQ(ScriptPublicEffectName(-1), nullptr);
}

TEST_F(ShaderParams, TheShadowMapSizeNameFitsItsText) {
  EXPECT_EQ(script_shdmap_setvarname(Args().S("SMSIZE")), 0);
  EXPECT_STREQ(Scene.shadowMapSizeVarName, "SMSIZE");
  const std::string fits(127, 'a'), over(128, 'b');
  script_shdmap_setvarname(Args().S(fits.c_str()));
  EXPECT_EQ(std::string(Scene.shadowMapSizeVarName), fits);
  EXPECT_EQ(Error(), "");
  script_shdmap_setvarname(Args().S(over.c_str()));
  EXPECT_EQ(Error(), "Overbounds (setShadowMapSizeVarName in ) 128 of [0..127]");
  EXPECT_EQ(std::string(Scene.shadowMapSizeVarName), fits);
  Scene.shadowMapSizeOne = 1024, Scene.shadowMapSizeFourty = 2048;
  EXPECT_EQ(script_shdmap_getsize1(Args()), 1024);
  EXPECT_EQ(script_shdmap_getsize4(Args()), 2048);
  Scene.shadowMapSizeOne = Scene.shadowMapSizeFourty = 0;
}

}  // namespace
