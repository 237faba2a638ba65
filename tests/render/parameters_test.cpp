// Named effect parameters: writes through the first-character table and by name, the
// values each setter stores, arrays, the interface matrices, texture parameters and
// texture roles.
#include <string.h>

#include <string>

#include "backend_double.h"
#include "mesh/object/object3d.h"  // CRGBA
#include "render/api.h"
#include "render/texture.h"

namespace {

const char kEffect[] =
    "[DEFINES]\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "MATRIX Bones[8];\n"
    "VECTOR Lights[4];\n"
    "VECTOR Ambient;\n"
    "VECTOR Colour;\n"
    "VECTOR Camera;\n"
    "TEXTURE Tex;\n"
    "TEXTURE Env;\n"
    "TEXTUREVS Height;\n"
    "[TECHNIQUE]\n[PASS0]\n[SHADER]\nc = sample(0, Tex0);\nOut = c;\n[RENDER_STATE]\nTexture[0] Tex\n";

class ParameterTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    previous = TheClass3DAPI;
    api = new C3DAPI;
    TheClass3DAPI = api;
    char text[sizeof kEffect];
    memcpy(text, kEffect, sizeof kEffect);
    ASSERT_EQ(vb.SetVertexProgram(text), nullptr);
    vb.parameters_changed = 0;
    vb.textures_changed = 0;
  }
  void TearDown() override {
    vb.Release();
    delete api;
    TheClass3DAPI = previous;
    RenderTest::TearDown();
  }

  Env* Find(const char* name) {
    for (CElement<Env>* e = vb.effect->parameters.First; e; e = e->next)
      if (!strcmp(e->data.name, name)) return &e->data;
    return nullptr;
  }
  int Count() { return vb.effect->parameters.Count(); }

  CVertexBuffer vb;
  C3DAPI* api = nullptr;  // the interface whose matrices and containers the buffer reads
  C3DAPI* previous = nullptr;
};

// A slot object with a given back-end id, without going through the back end.
void PutId(CTextureAPIContainer* c, int slot, int id) { c->addRef(slot)->apiID = (unsigned)id; }

CMatrix Translation(float x, float y, float z) {
  CMatrix m;
  m.Id();
  m.Translation(x, y, z);
  return m;
}

TEST_F(ParameterTest, QuickTableWritesWithoutComparingTheName) {
  Env* world = vb.quick_parameters['W'];
  ASSERT_NE(world, nullptr);
  int records = Count();
  vb.setMatrix("WORLD", Translation(1, 2, 3));
  EXPECT_EQ(vb.parameters_changed, 1);
  EXPECT_TRUE(world->changed);
  EXPECT_EQ(world->value_matrix[13], 2.0f);
  vb.setMatrix("Whatever", Translation(4, 5, 6));  // W begins one declared name only
  EXPECT_EQ(world->value_matrix[12], 4.0f);
  vb.setVector("WORLD", CVector{1, 1, 1});  // the record keeps its declared kind
  EXPECT_EQ(world->kind, 1);
  EXPECT_EQ(Count(), records);
}

TEST_F(ParameterTest, UndeclaredNameAppendsOneRecordReusedByName) {
  int records = Count();
  vb.setVector("zeta", CVector{1, 2, 3});
  ASSERT_EQ(Count(), records + 1);
  Env* zeta = Find("zeta");
  ASSERT_NE(zeta, nullptr);
  EXPECT_EQ(zeta->kind, 0);
  EXPECT_EQ(zeta->stage, -1);
  EXPECT_EQ(zeta->vertex_offset, -1);
  vb.setVector("zeta", CVector{4, 5, 6});
  EXPECT_EQ(Count(), records + 1);
  EXPECT_EQ(zeta->value_vector[0], 4.0f);
}

// Elements past 255 are refused; names longer than a record holds (23 characters)
// are cut in the editor and refused in the viewer: no record, nothing written.
TEST_F(ParameterTest, OversizedNamesAndElementsAreRefused) {
  const std::string fits(23, 'q'), longer(24, 'q');
  const struct {
    int flavour;
    const std::string* name;
    int element;
    int added;  // records the setter adds
  } rows[] = {
      {RENDER_FLAVOUR_OPENGL, &fits, 0, 1},   {RENDER_FLAVOUR_OPENGL, &fits, 255, 1},
      {RENDER_FLAVOUR_OPENGL, &longer, 0, 0}, {RENDER_FLAVOUR_OPENGL, &fits, 256, 0},
      {RENDER_FLAVOUR_OPENGL, &fits, -1, 0},  {RENDER_FLAVOUR_DUZOD, &longer, 0, 1},
      {RENDER_FLAVOUR_DUZOD, &fits, 256, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flavour);
    SCOPED_TRACE(row.name->size());
    SCOPED_TRACE(row.element);
    RenderFlavour = row.flavour;
    const int before = Count();
    vb.setVector4ArrayElement(row.name->c_str(), row.element, CVector4{1, 2, 3, 4});
    EXPECT_EQ(Count(), before + row.added);
    if (row.added) {
      Env* e = Find(fits.c_str());
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->vector_array[4 * row.element + 3], 4.0f);
      EXPECT_EQ(e->highest_element, row.element);
    }
    vb.effect->parameters.Free();
    for (Env*& q : vb.quick_parameters) q = nullptr;
  }
  RenderFlavour = RENDER_FLAVOUR_OPENGL;
  vb.setVector(longer.c_str(), CVector{1, 1, 1});
  EXPECT_EQ(vb.setTexture(longer.c_str(), 0), -1);
  vb.setTextureAssociation(longer.c_str(), 3);
  EXPECT_EQ(vb.role_parameters[3], nullptr);
  EXPECT_EQ(Count(), 0);
  RenderFlavour = RENDER_FLAVOUR_DUZOD;
}

TEST_F(ParameterTest, EachSetterStoresItsValue) {
  CRGBA rgba = {0.1f, 0.2f, 0.3f, 0.4f};
  struct Case {
    const char* name;
    void (*set)(CVertexBuffer&, const CRGBA&);
    float want[4];
  } cases[] = {
      {"setVector4", [](CVertexBuffer& b, const CRGBA&) { b.setVector4("q4", CVector4{1, 2, 3, 4}); }, {1, 2, 3, 4}},
      {"setVector", [](CVertexBuffer& b, const CRGBA&) { b.setVector("q4", CVector{1, 2, 3}); }, {1, 2, 3, 0}},
      {"setPoint", [](CVertexBuffer& b, const CRGBA&) { b.setPoint("q4", CVector{1, 2, 3}); }, {1, 2, 3, 1}},
      {"setRGB", [](CVertexBuffer& b, const CRGBA&) { b.setRGB("q4", 0.5f, 0.25f, 1); }, {0.5f, 0.25f, 1, 0}},
      {"setRGB colour", [](CVertexBuffer& b, const CRGBA& c) { b.setRGB("q4", c); }, {0.1f, 0.2f, 0.3f, 0}},
      {"setRGBA", [](CVertexBuffer& b, const CRGBA&) { b.setRGBA("q4", 0.5f, 0.25f, 1, 0.75f); },
       {0.5f, 0.25f, 1, 0.75f}},
      {"setFloat", [](CVertexBuffer& b, const CRGBA&) { b.setFloat("q4", 2.5f); }, {2.5f, 2.5f, 2.5f, 0}},
  };
  for (const Case& c : cases) {
    c.set(vb, rgba);
    Env* e = Find("q4");
    ASSERT_NE(e, nullptr) << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(e->value_vector[i], c.want[i]) << c.name << " component " << i;
  }
}

TEST_F(ParameterTest, ArrayElementsRaiseTheHighestElement) {
  Env* bones = vb.quick_parameters['B'];
  ASSERT_NE(bones, nullptr);
  EXPECT_EQ(bones->kind, 2);
  vb.setMatrixArrayElement("Bones", 0, Translation(1, 0, 0));
  vb.setMatrixArrayElement("Bones", 5, Translation(5, 0, 0));
  vb.setMatrixArrayElement("Bones", 2, Translation(2, 0, 0));
  EXPECT_EQ(bones->highest_element, 5);
  EXPECT_EQ(bones->matrix_array[5 * 16 + 12], 5.0f);
  EXPECT_EQ(bones->matrix_array[2 * 16 + 12], 2.0f);

  Env* lights = vb.quick_parameters['L'];
  ASSERT_NE(lights, nullptr);
  EXPECT_EQ(lights->kind, 3);
  vb.setVectorArrayElement("Lights", 3, CVector{1, 2, 3});
  vb.setVector4ArrayElement("Lights", 1, CVector4{4, 5, 6, 7});
  EXPECT_EQ(lights->highest_element, 3);
  EXPECT_EQ(lights->vector_array[14], 3.0f);
  EXPECT_EQ(lights->vector_array[15], 0.0f);
  EXPECT_EQ(lights->vector_array[7], 7.0f);

  // The arrays hold 256 elements: others are ignored.
  vb.setMatrixArrayElement("Bones", 256, Translation(9, 9, 9));
  vb.setMatrixArrayElement("Bones", -1, Translation(9, 9, 9));
  vb.setVector4ArrayElement("Lights", 1000, CVector4{9, 9, 9, 9});
  vb.setVectorArrayElement("Lights", -2, CVector{9, 9, 9});
  EXPECT_EQ(bones->highest_element, 5);
  EXPECT_EQ(lights->highest_element, 3);
  vb.setMatrixArrayElement("Bones", 255, Translation(8, 0, 0));
  EXPECT_EQ(bones->highest_element, 255);
  EXPECT_EQ(bones->matrix_array[255 * 16 + 12], 8.0f);
}

TEST_F(ParameterTest, InterfaceMatricesMultiplyViewFirst) {
  // A point goes through the world, then the view (a translation), then the
  // projection (a scaling by 2): the translations come out doubled. The view goes
  // in turned over in y (its second column negated, as CalcViewProj gives it), so
  // y comes out negated: world +y points down the screen, as Project puts it.
  api->world = Translation(10, 0, 0);
  api->view = Translation(1, 2, 3);
  api->proj.Id();
  api->proj.m[0] = api->proj.m[5] = api->proj.m[10] = 2;
  struct Case {
    const char* name;
    void (*set)(CVertexBuffer&);
    float m0, m5, m12, m13, m14;
    bool kept;
  } cases[] = {
      {"world", [](CVertexBuffer& b) { b.setMatrixWorld("xform"); }, 1, 1, 10, 0, 0, false},
      {"view x projection", [](CVertexBuffer& b) { b.setMatrixViewProj("xform"); }, 2, -2, 2, -4, 6, true},
      {"view x projection (texture)", [](CVertexBuffer& b) { b.setMatrixViewProjTex("xform"); }, 2, -2, 2, -4, 6,
       false},
      {"world x view x projection", [](CVertexBuffer& b) { b.setMatrixWorldViewProj("xform"); }, 2, -2, 22, -4, 6,
       false},
  };
  for (const Case& c : cases) {
    vb.matrix.Id();
    c.set(vb);
    Env* e = Find("xform");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, 1);
    EXPECT_FLOAT_EQ(e->value_matrix[0], c.m0) << c.name;
    EXPECT_FLOAT_EQ(e->value_matrix[5], c.m5) << c.name;
    EXPECT_FLOAT_EQ(e->value_matrix[12], c.m12) << c.name;
    EXPECT_FLOAT_EQ(e->value_matrix[13], c.m13) << c.name;
    EXPECT_FLOAT_EQ(e->value_matrix[14], c.m14) << c.name;
    EXPECT_FLOAT_EQ(vb.matrix.m[12], c.kept ? c.m12 : 0.0f) << c.name << ": product kept in the buffer";
  }
  TheClass3DAPI = nullptr;
  vb.setMatrixWorldViewProj("xform");
  EXPECT_FLOAT_EQ(Find("xform")->value_matrix[0], 1.0f) << "no interface: identity";
  EXPECT_FLOAT_EQ(Find("xform")->value_matrix[12], 0.0f) << "no interface: identity";
}

// The viewer's shaders take OpenGL's forms: W x R, G (the view with columns 1 and 2
// negated) and its projection P, or P' (rows 0 to 2 of column 1 negated) for textures.
TEST_F(ParameterTest, ViewerMatricesAreOpenGLsForms) {
  RenderFlavour = RENDER_FLAVOUR_OPENGL;
  CMatrix mirror;
  mirror.Id();
  mirror.m[0] = -1;
  api->LoadReflectionMatrix(mirror);
  api->LoadWorldMatrix(Translation(10, 0, 0));
  api->LoadViewMatrix(Translation(1, 2, 3));
  api->apiProj.Id();
  api->apiProj.m[0] = api->apiProj.m[5] = api->apiProj.m[10] = 2;
  api->apiProj.m[9] = 0.5f;
  const struct {
    const char* name;
    void (*set)(CVertexBuffer&);
    float m0, m12, m13, m14;
  } cases[] = {
      {"world", [](CVertexBuffer& b) { b.setMatrixWorld("xform"); }, -1, -10, 0, 0},
      {"view x projection", [](CVertexBuffer& b) { b.setMatrixViewProj("xform"); }, 2, 2, -5.5f, -6},
      {"view x projection (texture)", [](CVertexBuffer& b) { b.setMatrixViewProjTex("xform"); }, 2, 2, 5.5f, -6},
      {"world x view x projection", [](CVertexBuffer& b) { b.setMatrixWorldViewProj("xform"); }, -2, -18, -5.5f, -6},
  };
  for (const auto& c : cases) {
    c.set(vb);
    const Env* e = Find("xform");
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->value_matrix[0], c.m0) << c.name;
    EXPECT_FLOAT_EQ(e->value_matrix[12], c.m12) << c.name;
    EXPECT_FLOAT_EQ(e->value_matrix[13], c.m13) << c.name;
    EXPECT_FLOAT_EQ(e->value_matrix[14], c.m14) << c.name;
  }
  EXPECT_FLOAT_EQ(vb.matrix.m[13], -5.5f) << "the product kept in the buffer";
  RenderFlavour = RENDER_FLAVOUR_DUZOD;
}

TEST_F(ParameterTest, SetDwordChangesNothing) {
  int records = Count();
  vb.setDword("Dw", 7);
  EXPECT_EQ(vb.parameters_changed, 0);
  EXPECT_EQ(Count(), records);
}

TEST_F(ParameterTest, TextureParametersFindTheirStage) {
  PutId(api->textureContainer, 7, 107);
  PutId(api->textureContainer, 2, 102);
  PutId(api->lightmapContainer, 3, 503);
  EXPECT_EQ(vb.setTexture("Env", -3), 1);
  EXPECT_EQ(vb.textures_changed, 1);
  Env* env = Find("Env");
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->kind, 4);
  EXPECT_EQ(env->texture, ~2) << "off-screen surface 2";
  EXPECT_EQ(env->stage, 1);

  EXPECT_EQ(vb.setTexture("Env", 7), 0);
  EXPECT_EQ(env->texture, 107);

  vb.setTexture("Unknown", 1);
  EXPECT_EQ(Find("Unknown")->stage, -1);

  vb.setTextureVS("Height", 2);
  Env* height = Find("Height");
  ASSERT_NE(height, nullptr);
  EXPECT_EQ(height->kind, 5);
  EXPECT_EQ(height->stage, 0);
  EXPECT_EQ(height->texture, 102);

  vb.setLightmap("Tex", 3);
  Env* tex = Find("Tex");
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->stage, 0);
  EXPECT_EQ(tex->texture, 503);

  vb.setTexture("Tex", 4);
  EXPECT_EQ(tex->texture, 0) << "empty slot: id 0";
  TheClass3DAPI = nullptr;
  vb.setTexture("Tex", 7);
  EXPECT_EQ(tex->texture, 0) << "no interface: id 0";
  EXPECT_EQ(vb.parameters_changed, 0);
}

TEST_F(ParameterTest, TextureRolesKeepACopyOfTheName) {
  char name[] = "Tex";
  vb.setTextureAssociation(name, CVertexBuffer::TEXTURE_NT);
  name[0] = 'X';
  ASSERT_NE(vb.role_names[CVertexBuffer::TEXTURE_NT], nullptr);
  EXPECT_STREQ(vb.role_names[CVertexBuffer::TEXTURE_NT], "Tex");
  Env* tex = vb.role_parameters[CVertexBuffer::TEXTURE_NT];
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->kind, 4);
  EXPECT_EQ(tex->texture, 0);
  EXPECT_EQ(tex->stage, 0);
  vb.setTexture("Tex", -1);
  EXPECT_EQ(tex->texture, -1) << "the role's record is the texture parameter's";

  vb.setTextureAssociation("Env", CVertexBuffer::TEXTURE_NT);  // replaces the copy
  EXPECT_STREQ(vb.role_names[CVertexBuffer::TEXTURE_NT], "Env");
  vb.setTextureAssociation("Tex", 0);
  vb.setTextureAssociation(nullptr, CVertexBuffer::TEXTURE_BUMP);
  vb.setTextureAssociation("Tex", 16);
  vb.setTextureAssociation("Tex", -1);
  EXPECT_EQ(vb.role_names[CVertexBuffer::TEXTURE_BUMP], nullptr);

  vb.resetAssignation();
  EXPECT_EQ(vb.role_names[CVertexBuffer::TEXTURE_NT], nullptr);
  EXPECT_STREQ(vb.role_names[0], "Tex") << "role 0 is left";
  EXPECT_NE(vb.role_parameters[CVertexBuffer::TEXTURE_NT], nullptr) << "role records are left";
}

TEST_F(ParameterTest, SettersWithoutAnEffectDoNothing) {
  CVertexBuffer bare;
  bare.setMatrix("WORLD", Translation(1, 1, 1));
  bare.setVector("V", CVector{1, 1, 1});
  bare.setMatrixArrayElement("Bones", 1, Translation(1, 1, 1));
  EXPECT_EQ(bare.setTexture("Tex", 1), -1);
  bare.setLightmap("Tex", 1);
  bare.setTextureAssociation("Tex", CVertexBuffer::TEXTURE_NT);
  EXPECT_EQ(bare.role_parameters[CVertexBuffer::TEXTURE_NT], nullptr);
  bare.ResetVariablesVertexProgram();
  bare.Release();
  vb.setMatrix(nullptr, Translation(1, 1, 1));
  EXPECT_EQ(vb.setTexture(nullptr, 1), -1);
}

TEST_F(ParameterTest, FreeingTheEffectClearsTheTables) {
  vb.setTextureAssociation("Tex", CVertexBuffer::TEXTURE_NT);
  vb.FreeVertexProgram();
  EXPECT_EQ(vb.quick_parameters['W'], nullptr);
  EXPECT_EQ(vb.role_parameters[CVertexBuffer::TEXTURE_NT], nullptr);
  vb.setMatrix("WORLD", Translation(1, 1, 1));  // no effect: nothing to write
  EXPECT_EQ(vb.effect, nullptr);
}

}  // namespace
