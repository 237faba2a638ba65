// The scene's script shaders on the recording device: which take part in the
// shared parameter updates, the values those updates give (matrices, light,
// shadow-map size, fall-off) here and in registered secondary scenes, the
// objects' depth contexts, the check of upper-case names, the release, and the
// passes' per-group callbacks.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/globals.h"
#include "render/api.h"
#include "render/texture.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene/shadersetup.h"
#include "scene_fixture.h"

namespace {

// An effect that declares the given lines besides the two matrices it uses.
std::string EffectText(const char* defines) {
  return std::string("[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\n") + defines +
         "[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[SHADER]\n"
         "Out = iDiffuse;\n[END]\n";
}

const char kShared[] =
    "MATRIX REFLEC;\nMATRIX REF;\nMATRIX REF1;\nMATRIX REF2;\nMATRIX REF3;\nMATRIX REF4;\nVECTOR MULTI;\n"
    "VECTOR LIGHTPOS;\nVECTOR Light;\nVECTOR Attenuation;\nPSVECTOR Color;\nPSVECTOR Range;\n"
    "PSVECTOR Ambient;\nPSVECTOR FALLOFF;\nPSVECTOR SMSIZE;\n";

const float kSentinel = 7.0f;

const Env* Parameter(CVertexBuffer* vb, const char* name) {
  if (!vb || !vb->effect) return nullptr;
  for (CElement<Env>* e = vb->effect->parameters.First; e; e = e->next)
    if (strcmp(e->data.name, name) == 0) return &e->data;
  return nullptr;
}

std::vector<float> VectorOf(CVertexBuffer* vb, const char* name) {
  const Env* e = Parameter(vb, name);
  if (!e) return {};
  return std::vector<float>(e->value_vector, e->value_vector + 4);
}
std::vector<float> MatrixOf(CVertexBuffer* vb, const char* name) {
  const Env* e = Parameter(vb, name);
  if (!e) return {};
  return std::vector<float>(e->value_matrix, e->value_matrix + 16);
}
std::vector<float> Sentinel4() { return std::vector<float>(4, kSentinel); }
std::vector<float> Sentinel16() { return std::vector<float>(16, kSentinel); }
// The view-projection the effects take from the fixture's view (the translation
// by (1, 2, 3) under the identity projection): the view turned over in y.
std::vector<float> ViewProjection() { return {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 1, -2, 3, 1}; }

// Every name of kShared set to the sentinel, so that a test sees which ones a
// set-up writes.
void Mark(CVertexBuffer* fx) {
  CMatrix s;
  for (float& v : s.m) v = kSentinel;
  for (const char* m : {"VIEWPROJ", "REFLEC", "REF", "REF1", "REF2", "REF3", "REF4"}) fx->setMatrix(m, s);
  for (const char* v : {"MULTI", "LIGHTPOS", "Light", "Attenuation", "Color", "Range", "Ambient", "FALLOFF", "SMSIZE"})
    fx->setVector4(v, CVector4{kSentinel, kSentinel, kSentinel, kSentinel});
}

class ShaderSetupTest : public RenderedSceneTest {
 protected:
  std::vector<CVertexBuffer*> effects;
  std::vector<CObject3D*> materials;
  std::vector<QEL*> secondaries;
  std::vector<SecondaryScene*> slots;
  CVector multi;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    // View-projection: the view alone, a translation by (1, 2, 3).
    CMatrix view;
    view.Id();
    view.Translation(1, 2, 3);
    CMatrix id;
    id.Id();
    api->LoadProjMatrix(id);
    api->LoadViewMatrix(view);
    multi = VECTOR_MULTI;
    VECTOR_MULTI = CVector{0.5f, 2048, 0.25f};
    q->shadowsMethod = 0;
  }
  void TearDown() override {
    for (QEL* s : secondaries) {
      s->clean_shaders();
      delete s;
    }
    q->clean_shaders();
    for (int m = 0; m < SCENE_MATERIALS; ++m) q->MaterialObjects[m] = nullptr;
    for (CObject3D* o : materials) DeleteObject(o);
    for (CVertexBuffer* e : effects) DELETEVERTEXBUFFER(e);
    q->shadowMapSizeVarName[0] = 0;
    q->shadowMapSizeOne = q->shadowMapSizeFourty = 0;
    while (q->SecondaryScenes.First) q->SecondaryScenes.DelEl(q->SecondaryScenes.First);
    for (SecondaryScene* slot : slots) delete slot;
    q->LoadedAsSecondary = 0;
    q->shadowsMethod = 0;
    VECTOR_MULTI = multi;
    RenderedSceneTest::TearDown();
  }

  // A compiled effect of the shared names, marked with the sentinel.
  static CVertexBuffer* NewEffect(int number = -666) {
    CVertexBuffer* fx = MakeBuffer();
    std::string text = EffectText(kShared);
    const char* message = fx->SetVertexProgram(&text[0]);
    EXPECT_EQ(message, nullptr) << message;
    fx->effectNumber = number;
    Mark(fx);
    return fx;
  }
  // A script shader of scene s in slot k.
  CVertexBuffer* Script(QEL* s, int k, int number = -666) {
    CVertexBuffer* fx = NewEffect(number);
    s->ScriptShaders[k] = fx;
    return fx;
  }
  // A script shader marked in use, as the base set-up or the name check leave it.
  CVertexBuffer* Used(QEL* s, int k) {
    CVertexBuffer* fx = Script(s, k, 1);
    fx->inUse = 1;
    return fx;
  }
  // An effect the test keeps (an object context that is no script shader).
  CVertexBuffer* Owned() {
    effects.push_back(NewEffect());
    return effects.back();
  }
  int AddMaterial(CObject3D* o) {
    materials.push_back(o);
    q->MaterialObjects[materials.size() - 1] = o;
    return (int)materials.size() - 1;
  }
  // A scene registered with q as a secondary scene, without an interface of its
  // own (it reads the one that draws).
  QEL* Secondary() {
    QEL* s = new QEL;
    s->LoadedAsSecondary = 1;
    secondaries.push_back(s);
    q->registerSecondaryScene(Slot(s));
    return s;
  }
  SecondaryScene* Slot(QEL* s) {
    slots.push_back(new SecondaryScene);
    slots.back()->scene = s;
    return slots.back();
  }
  bool Written(CVertexBuffer* fx) { return MatrixOf(fx, "VIEWPROJ") == ViewProjection(); }
};

// ---------------------------------------------------------------------------
// In-use marks.

// The base set-up counts a shader as in use by its effect number (0 or more but
// 77) or by being named in one of the first nine contexts of an added or material
// object; the name check counts attachment only. A world object's contexts and
// the depth contexts name no shader in use.
TEST_F(ShaderSetupTest, InUseByNumberOrByAddedAndMaterialContexts) {
  enum Where { NOWHERE, ADDED_CONTEXT, MATERIAL_CONTEXT, WORLD_CONTEXT, DEPTH_CONTEXT };
  const struct {
    const char* name;
    int number;
    Where where;
    int context;
    bool base, check;
  } rows[] = {
      {"numbered 5, attached nowhere", 5, NOWHERE, 0, true, false},
      {"numbered 0", 0, NOWHERE, 0, true, false},
      {"number 77, attached nowhere", 77, NOWHERE, 0, false, false},
      {"loaded without a number", -666, NOWHERE, 0, false, false},
      {"number 77 on an added object's last lit context", 77, ADDED_CONTEXT, 8, true, true},
      {"on a material object's ambient context", -666, MATERIAL_CONTEXT, 0, true, true},
      {"on a world object only", -666, WORLD_CONTEXT, 0, false, false},
      {"in an added object's depth context only", -666, DEPTH_CONTEXT, 0, false, false},
  };
  int added = AddAdded(MakeCube("added", 1));
  int world = AddWorld(MakeCube("world", 1));
  int material = AddMaterial(MakeCube("material", 1));
  for (size_t r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
    const auto& row = rows[r];
    SCOPED_TRACE(row.name);
    const int k = (int)(r * 7 % SCENE_SCRIPT_SHADERS);  // slots spread over the table
    CVertexBuffer* fx = Script(q, k, row.number);
    if (row.where == ADDED_CONTEXT) q->Added[added]->PassContexts[row.context] = fx;
    if (row.where == MATERIAL_CONTEXT) q->MaterialObjects[material]->PassContexts[row.context] = fx;
    if (row.where == WORLD_CONTEXT) q->World[world]->PassContexts[row.context] = fx;
    if (row.where == DEPTH_CONTEXT) q->Added[added]->PassVB[0] = fx;

    q->SetupBaseEffectsSingle();
    EXPECT_EQ(Written(fx), row.base);
    EXPECT_EQ(fx->inUse != 0, row.base);
    EXPECT_EQ(fx->contextStamp, -1234567);  // every existing shader, in use or not

    EXPECT_EQ(q->CheckIfVariableNameShadersAreOk(), 0);
    EXPECT_EQ(fx->inUse != 0, row.check);

    for (CObject3D* o : {q->Added[added], q->World[world], q->MaterialObjects[material]}) {
      for (void*& c : o->PassContexts) c = nullptr;
      o->PassVB[0] = nullptr;
    }
    q->clean_shaders();
  }
}

// The base set-up: the view-projection, the interface's reflection matrix and,
// from shadow method 2 on, the multi vector; shaders not in use keep theirs.
TEST_F(ShaderSetupTest, BaseParametersOfShadersInUse) {
  CMatrix mirror;
  mirror.Id();
  mirror.Reflection(0, 1, 0, 0);
  api->LoadReflectionMatrix(mirror);
  const std::vector<float> reflection = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int method : {1, 2, 3}) {
    SCOPED_TRACE(method);
    q->shadowsMethod = method;
    CVertexBuffer* used = Script(q, 0, 3);
    CVertexBuffer* unused = Script(q, 63, 77);
    q->SetupBaseEffects();
    EXPECT_EQ(MatrixOf(used, "VIEWPROJ"), ViewProjection());
    EXPECT_EQ(MatrixOf(used, "REFLEC"), reflection);
    if (method >= 2) {
      EXPECT_EQ(VectorOf(used, "MULTI"), (std::vector<float>{0.5f, 2048, 0.25f, 0}));
    } else {
      EXPECT_EQ(VectorOf(used, "MULTI"), Sentinel4());
    }
    EXPECT_EQ(MatrixOf(unused, "VIEWPROJ"), Sentinel16());
    EXPECT_EQ(MatrixOf(unused, "REFLEC"), Sentinel16());
    q->clean_shaders();
  }
}

// "Ambient" goes to every world object's ambient context, to the light-and-ambient
// context of exterior world objects (status exactly 2), to the ambient context of
// added and material objects, and to their light-and-ambient and one-shadow
// contexts when the two low bits of their secondary status are 2. The contexts
// need not be script shaders.
TEST_F(ShaderSetupTest, AmbientOnTheAmbientContextsOfExteriorAndInteriorObjects) {
  q->Ambient.Init(0.2f, 0.3f, 0.4f, 1.0f);
  const std::vector<float> ambient = {0.2f, 0.3f, 0.4f, 1.0f};
  enum Kind { WORLD, ADDED, MATERIAL };
  const struct {
    const char* name;
    Kind kind;
    int status, status2;
    bool lightAndAmbient, shadowOne;
  } rows[] = {
      {"interior world object", WORLD, 1, 2, false, false},
      {"exterior world object", WORLD, 2, 0, true, false},
      {"world object of status 3", WORLD, 3, 2, false, false},
      {"interior added object", ADDED, 2, 1, false, false},
      {"exterior added object", ADDED, 0, 2, true, true},
      {"exterior by the two low bits only", ADDED, 0, 6, true, true},
      {"exterior material object", MATERIAL, 0, 2, true, true},
      {"interior material object", MATERIAL, 2, 3, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CObject3D* o = MakeCube(row.name, 1);
    o->Status = row.status;
    o->Status2 = row.status2;
    if (row.kind == WORLD) AddWorld(o);
    if (row.kind == ADDED) AddAdded(o);
    if (row.kind == MATERIAL) AddMaterial(o);
    CVertexBuffer* contexts[9];
    for (int c = 0; c < 9; ++c) o->PassContexts[c] = contexts[c] = Owned();
    q->SetupBaseEffectsSingle();
    for (int c = 0; c < 9; ++c) {
      SCOPED_TRACE(c);
      const bool expected = c == 0 || (c == 4 && row.lightAndAmbient) || (c == 5 && row.shadowOne);
      EXPECT_EQ(VectorOf(contexts[c], "Ambient"), expected ? ambient : Sentinel4());
    }
  }
}

// ---------------------------------------------------------------------------
// The name check.

TEST_F(ShaderSetupTest, UpperCaseNamesWithoutTheirMixedCaseFormsAreReported) {
  const struct {
    const char* name;
    const char* defines;
    bool attached;
    int result;
  } rows[] = {
      {"AMBIENT and Ambient", "PSVECTOR AMBIENT;\nPSVECTOR Ambient;\n", true, 0},
      {"COLOR alone, in use", "PSVECTOR COLOR;\n", true, 1},
      {"COLOR alone, not in use", "PSVECTOR COLOR;\n", false, 0},
      {"AMBIENT alone as a vertex constant", "VECTOR AMBIENT;\n", true, 1},
      {"COLOR and Color", "VECTOR COLOR;\nPSVECTOR Color;\n", true, 0},
      {"the mixed-case forms only", "PSVECTOR Color;\nPSVECTOR Ambient;\n", true, 0},
  };
  CObject3D* o = MakeCube("added", 1);
  AddAdded(o);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CVertexBuffer* fx = MakeBuffer();
    std::string text = EffectText(row.defines);
    const char* message = fx->SetVertexProgram(&text[0]);
    ASSERT_EQ(message, nullptr) << message;
    q->ScriptShaders[17] = fx;
    o->PassContexts[3] = row.attached ? fx : nullptr;
    EXPECT_EQ(q->CheckIfVariableNameShadersAreOk() != 0, row.result != 0);
    q->clean_shaders();
    EXPECT_EQ(o->PassContexts[3], nullptr);
  }
}

// ---------------------------------------------------------------------------
// Light, shadow-map size, references and fall-off.

// Light n of the interface: position, colour, 1 / attenuation and (range, 0.7
// range, 10 / (3 range)); the view-projection, reflection and multi vector come
// with them whatever the method. The plain form reaches the secondary scenes.
TEST_F(ShaderSetupTest, DynamicLightParametersHereAndInSecondaryScenes) {
  api->SetLightPoint(5, CVector{1, 2, 3}, 0.5f, 0.25f, 1.0f, 4.0f, 10.0f);
  QEL* s = Secondary();
  CVertexBuffer* here = Used(q, 2);
  CVertexBuffer* there = Used(s, 9);
  CVertexBuffer* unused = Script(q, 3);
  q->SetupDynamicLightEffects(5);
  for (CVertexBuffer* fx : {here, there}) {
    EXPECT_EQ(VectorOf(fx, "Light"), (std::vector<float>{1, 2, 3, 1}));
    EXPECT_EQ(VectorOf(fx, "Color"), (std::vector<float>{0.5f, 0.25f, 1.0f, 0}));
    EXPECT_FLOAT_EQ(VectorOf(fx, "Attenuation")[0], 0.25f);
    const std::vector<float> range = VectorOf(fx, "Range");
    EXPECT_FLOAT_EQ(range[0], 10.0f);
    EXPECT_FLOAT_EQ(range[1], 7.0f);
    EXPECT_FLOAT_EQ(range[2], 0.33333333f);
    EXPECT_EQ(VectorOf(fx, "MULTI"), (std::vector<float>{0.5f, 2048, 0.25f, 0}));
    EXPECT_TRUE(Written(fx));
  }
  EXPECT_EQ(VectorOf(unused, "Light"), Sentinel4());
}

// A slot outside the table sets nothing; a light without attenuation or range
// gets 0 for their reciprocals, never an infinity.
TEST_F(ShaderSetupTest, LightOutsideTheTableOrWithoutRange) {
  CVertexBuffer* fx = Used(q, 0);
  for (int n : {-1, (int)RENDER_LIGHTS, -666}) {
    SCOPED_TRACE(n);
    q->SetupDynamicLightEffectsSingle(n);
    EXPECT_EQ(VectorOf(fx, "Light"), Sentinel4());
    EXPECT_FALSE(Written(fx));
  }
  api->SetLightPoint(0, CVector{0, 0, 0}, 1, 1, 1, 0.0f, 0.0f);
  q->SetupDynamicLightEffectsSingle(0);
  EXPECT_EQ(VectorOf(fx, "Attenuation")[0], 0.0f);
  EXPECT_EQ(VectorOf(fx, "Range"), (std::vector<float>{0, 0, 0, 0}));
}

// (s, 1 / s, 0) under the scene's parameter name, s the four-part size for a
// which of 0 or more, else the single size; nothing without a name or a size.
TEST_F(ShaderSetupTest, ShadowMapSizeValue) {
  const struct {
    const char* name;
    const char* var;
    int which, one, fourty;
    std::vector<float> expected;
  } rows[] = {
      {"single map of 1024", "SMSIZE", -1, 1024, 0, {1024, 0.0009765625f, 0, 0}},
      {"four-part map of 512", "SMSIZE", 0, 1024, 512, {512, 0.001953125f, 0, 0}},
      {"single map of size 0", "SMSIZE", -1, 0, 512, Sentinel4()},
      {"negative size", "SMSIZE", 3, 1024, -8, Sentinel4()},
      {"no name", "", -1, 1024, 512, Sentinel4()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CVertexBuffer* fx = Used(q, 40);
    snprintf(q->shadowMapSizeVarName, sizeof q->shadowMapSizeVarName, "%s", row.var);
    q->shadowMapSizeOne = row.one;
    q->shadowMapSizeFourty = row.fourty;
    q->SetupSecondarySceneSizeValue(row.which);
    EXPECT_EQ(VectorOf(fx, "SMSIZE"), row.expected);
    q->clean_shaders();
  }
}

// The plain form copies the name (up to its 127 characters) and both sizes into
// every secondary scene before setting them there; with an empty name it leaves
// the secondary scenes' own settings alone.
TEST_F(ShaderSetupTest, ShadowMapSizeValueReachesSecondaryScenes) {
  QEL* a = Secondary();
  QEL* b = Secondary();
  CVertexBuffer* fa = Used(a, 0);
  CVertexBuffer* fb = Used(b, 63);
  snprintf(b->shadowMapSizeVarName, sizeof b->shadowMapSizeVarName, "OTHER");
  b->shadowMapSizeOne = 64;

  q->SetupSecondarySceneSizeValue(-1);  // no name: nothing at all
  EXPECT_STREQ(b->shadowMapSizeVarName, "OTHER");
  EXPECT_EQ(b->shadowMapSizeOne, 64);

  snprintf(q->shadowMapSizeVarName, sizeof q->shadowMapSizeVarName, "SMSIZE");
  q->shadowMapSizeOne = 256;
  q->shadowMapSizeFourty = 2048;
  q->SetupSecondarySceneSizeValue(-1);
  for (QEL* s : {a, b}) {
    EXPECT_STREQ(s->shadowMapSizeVarName, "SMSIZE");
    EXPECT_EQ(s->shadowMapSizeOne, 256);
    EXPECT_EQ(s->shadowMapSizeFourty, 2048);
  }
  for (CVertexBuffer* fx : {fa, fb}) EXPECT_EQ(VectorOf(fx, "SMSIZE"), (std::vector<float>{256, 0.00390625f, 0, 0}));

  const std::string longest(127, 'N');
  memcpy(q->shadowMapSizeVarName, longest.c_str(), 128);
  q->SetupSecondarySceneSizeValue(0);
  EXPECT_EQ(std::string(a->shadowMapSizeVarName), longest);
}

// A secondary scene's plain forms stay in that scene.
TEST_F(ShaderSetupTest, SecondarySceneKeepsItsUpdatesToItself) {
  QEL* s = Secondary();
  CVertexBuffer* main = Used(q, 0);
  CVertexBuffer* own = Used(s, 0);
  // s registered with itself and with q: a secondary scene walks no list.
  s->registerSecondaryScene(Slot(q));
  s->registerSecondaryScene(Slot(s));
  s->SetupShadersFalloff(CVector{1, 2, 3});
  s->SetupBaseEffects();
  EXPECT_EQ(VectorOf(own, "FALLOFF"), (std::vector<float>{1, 2, 3, 0}));
  EXPECT_TRUE(Written(own));
  EXPECT_EQ(VectorOf(main, "FALLOFF"), Sentinel4());
  EXPECT_FALSE(Written(main));
  while (s->SecondaryScenes.First) s->SecondaryScenes.DelEl(s->SecondaryScenes.First);
}

TEST_F(ShaderSetupTest, ReferencesAndFallOff) {
  QEL* s = Secondary();
  CVertexBuffer* fx = Used(q, 11);
  CVertexBuffer* there = Used(s, 11);
  CVertexBuffer* unused = Script(q, 12);
  q->SetupShadersRefsSingle("REF3", CVector{4, 5, 6});
  EXPECT_EQ(MatrixOf(fx, "REF3"), ViewProjection());
  EXPECT_EQ(VectorOf(fx, "LIGHTPOS"), (std::vector<float>{4, 5, 6, 1}));
  EXPECT_EQ(VectorOf(fx, "MULTI"), (std::vector<float>{0.5f, 2048, 0.25f, 0}));
  EXPECT_EQ(MatrixOf(fx, "VIEWPROJ"), Sentinel16());
  EXPECT_EQ(MatrixOf(there, "REF3"), Sentinel16());  // the single form only

  q->SetupShadersFalloff(CVector{0.042f, 0.5f, 1});
  for (CVertexBuffer* f : {fx, there}) EXPECT_EQ(VectorOf(f, "FALLOFF"), (std::vector<float>{0.042f, 0.5f, 1, 0}));
  EXPECT_EQ(MatrixOf(unused, "REF3"), Sentinel16());
  EXPECT_EQ(VectorOf(unused, "LIGHTPOS"), Sentinel4());
  EXPECT_EQ(VectorOf(unused, "FALLOFF"), Sentinel4());
}

// ---------------------------------------------------------------------------
// Depth contexts.

// The depth context of every material, world and added object gets the
// view-projection, the light position and the multi vector; the depth-mapping
// context the multi vector, the light position and the view-projection under the
// kind's name, none for a kind outside -1 to 3 but 666.
TEST_F(ShaderSetupTest, DepthContextsTakeTheViewUnderTheKindsName) {
  const struct {
    int kind;
    const char* reference;
  } rows[] = {{-1, "REF"}, {-40, "REF"}, {0, "REF1"}, {1, "REF2"}, {2, "REF3"},
              {3, "REF4"}, {666, "REF"}, {5, nullptr},  {4, nullptr},   {665, nullptr}};
  CObject3D* objects[3] = {MakeCube("world", 1), MakeCube("added", 1), MakeCube("material", 1)};
  AddWorld(objects[0]);
  AddAdded(objects[1]);
  AddMaterial(objects[2]);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    for (CObject3D* o : objects) {
      SCOPED_TRACE(o->Name);
      o->PassVB[0] = Owned();
      o->PassVB[1] = Owned();
    }
    q->SetupVBZsSingle(row.kind, CVector{-1, 0, 9});
    for (CObject3D* o : objects) {
      SCOPED_TRACE(o->Name);
      CVertexBuffer* z = o->PassVB[0];
      CVertexBuffer* m = o->PassVB[1];
      EXPECT_EQ(MatrixOf(z, "VIEWPROJ"), ViewProjection());
      EXPECT_EQ(VectorOf(z, "LIGHTPOS"), (std::vector<float>{-1, 0, 9, 1}));
      EXPECT_EQ(VectorOf(z, "MULTI"), (std::vector<float>{0.5f, 2048, 0.25f, 0}));
      EXPECT_EQ(VectorOf(m, "LIGHTPOS"), (std::vector<float>{-1, 0, 9, 1}));
      EXPECT_EQ(VectorOf(m, "MULTI"), (std::vector<float>{0.5f, 2048, 0.25f, 0}));
      EXPECT_EQ(MatrixOf(m, "VIEWPROJ"), Sentinel16());
      for (const char* name : {"REF", "REF1", "REF2", "REF3", "REF4"}) {
        SCOPED_TRACE(name);
        const bool set = row.reference && strcmp(row.reference, name) == 0;
        EXPECT_EQ(MatrixOf(m, name), set ? ViewProjection() : Sentinel16());
      }
    }
  }
  for (CObject3D* o : objects) o->PassVB[0] = o->PassVB[1] = nullptr;
}

// ---------------------------------------------------------------------------
// Release.

// Each shader is released once (a shader in two slots too), the effect positions
// it replaced get their built-in effect back and no object context keeps it.
TEST_F(ShaderSetupTest, ReleaseLeavesNothingNamingAReleasedShader) {
  q->full_shaders_init();
  CVertexBuffer* builtin = q->SceneEffects[FX_SHADOWVEGETALS];
  ASSERT_NE(builtin, nullptr);
  int number = -1;
  for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n)
    if (q->EffectRegister[n] == &q->SceneEffects[FX_SHADOWVEGETALS]) number = n;
  ASSERT_GE(number, 0);
  CVertexBuffer* fx = Script(q, 5, 1);
  q->ScriptShaders[6] = fx;
  ASSERT_EQ(q->SetShaderReference(number, 6), 0);
  ASSERT_EQ(q->SceneEffects[FX_SHADOWVEGETALS], fx);
  CObject3D* w = MakeCube("world", 1);
  AddWorld(w);
  w->PassContexts[2] = fx;
  w->PassVB[1] = fx;
  w->EdgeEffect = fx;
  q->nbScriptShaders = 2;
  q->clean_shaders();
  for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k) EXPECT_EQ(q->ScriptShaders[k], nullptr);
  EXPECT_EQ(q->nbScriptShaders, 0);
  EXPECT_EQ(q->SceneEffects[FX_SHADOWVEGETALS], builtin);
  EXPECT_EQ(q->EffectReference[number], -1);
  EXPECT_EQ(w->PassContexts[2], nullptr);
  EXPECT_EQ(w->PassVB[1], nullptr);
  EXPECT_EQ(w->EdgeEffect, nullptr);
  q->shaders_kill();
}

// ---------------------------------------------------------------------------
// Per-group callbacks.

// "Tex" is the group's texture + TAG_SMOOTH_DECALNT, "Bump" the texture + 448;
// the lit forms bind and draw only for their light's bit.
TEST_F(ShaderSetupTest, ContextFunctionsBindAndChooseGroups) {
  static char pixels[4 * 4 * 4];
  const int decal = TAG_SMOOTH_DECALNT;
  TAG_SMOOTH_DECALNT = 100;
  api->CreateTexture(105, 4, 4, pixels, 4, 4, 0);
  api->CreateTexture(453, 4, 4, pixels, 4, 4, 0);
  const int texId = api->textureContainer->get(105)->getApiID();
  const int bumpId = api->textureContainer->get(453)->getApiID();
  ASSERT_GT(texId, 0);
  ASSERT_GT(bumpId, 0);
  typedef bool (*Function)(CVertexBuffer*, int, int, int);
  const struct {
    const char* name;
    Function f;
    int lights;
    bool drawn, bump;
  } rows[] = {
      {"set00", smoothing_set00, 0, true, true},
      {"settex", smoothing_settex, 7, true, false},
      {"set_ambient", smoothing_set_ambient, 0, true, true},
      {"set1 lit by light 1", smoothing_set1, 1, true, true},
      {"set1 lit by lights 2 and 3", smoothing_set1, 6, false, false},
      {"set2 lit by lights 1 and 2", smoothing_set2, 3, true, true},
      {"set2 lit by light 1", smoothing_set2, 1, false, false},
      {"set4 lit by light 3", smoothing_set4, 4, true, true},
      {"set4 lit by lights 1 and 2", smoothing_set4, 3, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CVertexBuffer* fx = Owned();
    fx->setTexture("Tex", -2);
    fx->setTexture("Bump", -2);
    EXPECT_EQ(row.f(fx, 5, 9, row.lights), row.drawn);
    EXPECT_EQ(Parameter(fx, "Tex")->texture, row.drawn ? texId : -2);
    EXPECT_EQ(Parameter(fx, "Bump")->texture, row.bump ? bumpId : -2);
    EXPECT_EQ(row.f(nullptr, 5, 9, row.lights), row.drawn);  // no effect: nothing bound
  }
  TAG_SMOOTH_DECALNT = decal;
}

// The light map of a group without one of its lights: P = (-1, 0, 2, 3, 4, 5, 6,
// 7) indexed by the light bits, the map of lights l without b P[l] - P[l - b]
// places before; worked by hand from the rules.
TEST(LightMapSelectors, MapWithoutALight) {
  typedef int (*Selector)(int, int, int, int, int);
  const struct {
    const char* name;
    Selector f;
    int lightmap, lights, expected;
  } rows[] = {
      {"0: lights 3", worldpart_without_light_0, 10, 3, 9},
      {"0: lights 2 lack light 1", worldpart_without_light_0, 10, 2, 10},
      {"0: light 1 alone", worldpart_without_light_0, 10, 1, 0},
      {"0: map 0", worldpart_without_light_0, 0, 7, 0},
      {"0: lights 7", worldpart_without_light_0, 20, 7, 19},
      {"1: lights 3", worldpart_without_light_1, 10, 3, 7},
      {"1: lights 6", worldpart_without_light_1, 10, 6, 8},
      {"1: lights 5 lack light 2", worldpart_without_light_1, 10, 5, 10},
      {"2: lights 7", worldpart_without_light_2, 20, 7, 16},
      {"2: light 3 alone", worldpart_without_light_2, 20, 4, 0},
      {"01: lights 7", worldpart_without_light_01, 20, 7, 17},
      {"01: lights 3 (light 2 left alone)", worldpart_without_light_01, 10, 3, 0},
      {"01: light 1 alone", worldpart_without_light_01, 10, 1, 0},
      {"01: lights 6", worldpart_without_light_01, 10, 6, 8},
      {"0a: light 1 alone", worldpart_without_light_0a, 10, 1, 3},
      {"0a: map 0", worldpart_without_light_0a, 0, 2, 3},
      {"0a: map 3", worldpart_without_light_0a, 3, 6, 3},
      {"0a: a result of 0 stays", worldpart_without_light_0a, 1, 3, 0},
      {"0a: lights 3", worldpart_without_light_0a, 10, 3, 9},
      {"1a: light 2 alone", worldpart_without_light_1a, 10, 2, 3},
      {"1a: a result of 0 becomes 3", worldpart_without_light_1a, 2, 6, 3},
      {"1a: lights 6", worldpart_without_light_1a, 10, 6, 8},
      {"2a: lights 5", worldpart_without_light_2a, 10, 5, 5},
      {"2a: a result of 0 becomes 3", worldpart_without_light_2a, 5, 5, 3},
      {"01a: map 3", worldpart_without_light_01a, 3, 7, 3},
      {"01a: light 1 alone", worldpart_without_light_01a, 10, 1, 3},
      {"01a: lights 3", worldpart_without_light_01a, 10, 3, 3},
      {"01a: lights 7", worldpart_without_light_01a, 20, 7, 17},
      {"01a: light 2 alone", worldpart_without_light_01a, 10, 2, 3},
      {"01a: light 3 alone", worldpart_without_light_01a, 10, 4, 10},
      {"01a: map 0", worldpart_without_light_01a, 0, 4, 3},
      {"01a: step 1 gives 3", worldpart_without_light_01a, 4, 7, 3},
      {"01a: step 2 gives 0", worldpart_without_light_01a, 2, 6, 3},
      {"0: lights beyond the three bits keep the map", worldpart_without_light_0, 10, 9, 10},
      {"01a: negative lights keep the map", worldpart_without_light_01a, 10, -1, 10},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.f(1, 2, row.lightmap, 4, row.lights), row.expected);
  }
}

TEST(LightMapSelectors, EnvironmentAndDrawTests) {
  for (int lights = 0; lights < 8; ++lights) {
    SCOPED_TRACE(lights);
    EXPECT_EQ(envmapping_shadow(1, 2, 3, 4, lights), 1024);
    EXPECT_EQ(worldpart_test_draw0(1, 2, 3, 4, lights), lights & 1);
    EXPECT_EQ(worldpart_test_draw1(1, 2, 3, 4, lights), lights >> 1 & 1);
    EXPECT_EQ(worldpart_test_draw2(1, 2, 3, 4, lights), lights >> 2 & 1);
  }
  EXPECT_EQ(worldpart_test_draw0(0, 0, 0, 0, 5), 1);
  EXPECT_EQ(worldpart_test_draw1(0, 0, 0, 0, 5), 0);
  EXPECT_EQ(worldpart_test_draw2(0, 0, 0, 0, 5), 1);
}

}  // namespace
