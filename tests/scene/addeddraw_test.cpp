// Added objects drawn on the recording back end: the morph streams, the lit
// passes and their lights, environment mapping, glass, the exterior passes, the
// single-light, ambient-only and flat draws, and what every draw leaves behind.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "render/api.h"
#include "scene/addeddraw.h"
#include "scene/effecttexts.h"
#include "scene/qel.h"
#include "scene_fixture.h"

namespace {

struct Light {
  CVector pos;
  float r, g, b, att, range;
};
// Three lights of the renderer's table.
const Light kLights[3] = {
    {{4, 0, 0}, 1.0f, 0.5f, 0.25f, 4.0f, 10.0f},
    {{0, 6, 0}, 0.25f, 1.0f, 0.5f, 2.0f, 20.0f},
    {{0, 0, -8}, 0.5f, 0.25f, 1.0f, 8.0f, 40.0f},
};

class AddedDraw : public RenderedSceneTest {
 protected:
  int n = -1;
  CObject3D* o = nullptr;
  CVertexBuffer* shader = nullptr;  // a script shader for the overrides
  CMatrix world, reflect;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->SetProjection();
    q->Camera = CVector{0, 0, -10};
    CMatrix view;
    view.View(q->Camera, CVector{0, 0, 1}, 0);
    api->LoadViewMatrix(view);
    q->shadowsMethod = 1;
    ResetDrawState();
    q->shaders_init();
    for (int k = 0; k < 3; ++k) {
      const Light& l = kLights[k];
      api->SetLightPoint(k, l.pos, l.r, l.g, l.b, l.att, l.range);
    }
    api->lightCount = 3;
    q->Ambient.Init(0.1f, 0.2f, 0.3f);
    q->AmbientSecond.Init(0.4f, 0.5f, 0.6f);
    q->DayLightColor.Init(0.9f, 0.8f, 0.7f);
    q->DayLightVector = CVector{1, -2, 3};
    o = MakeCube("box", 2);
    n = AddAdded(o);
    q->CreateVertexBufferAdded(n, 0);
    ASSERT_TRUE(q->AddedVB[n]);
    q->AddedGround[n] = -1;
    o->Properties[0] = 0, o->Properties[1] = 1, o->Properties[2] = 2;
    o->VSParam = CVector4{1, 2, 3, 4};
    o->PSParam = CVector4{5, 6, 7, 8};
    world.Id();
    world.Translation(1, 2, 3);
    reflect.Id();
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->ScriptShaders[0] = nullptr;
    delete shader;
    q->shaders_kill();
    ResetDrawState();
    q->addedShadowToggle[n < 0 ? 0 : n] = 0;
    q->AddedVisible[n < 0 ? 0 : n] = 0;
    q->AddedGround[n < 0 ? 0 : n] = 0;
    RenderedSceneTest::TearDown();
  }
  // The scene's drawing state as the cases expect it (a frame drawn before leaves the daylight off).
  void ResetDrawState() {
    q->lightPass = -1;
    q->drawingStage = 0;
    q->fixedLighting = 0;
    q->honourShadowToggles = 1;
    q->lodHighlight = -1;
    q->actualCloneIndex = -1;
    q->exteriorLighting = q->dayLightOff = q->singleLightKind = q->singleLightEnvMapped = 0;
    q->environmentTexture = q->environmentSurfaceTexture = 0;
    q->drawingEnviro = 0;
    q->inverseCulling = 0;
    q->ZFarLOD = 0;
  }

  // A script shader compiled from the added objects' light effect, in slot 0.
  CVertexBuffer* ScriptShader() {
    shader = new CVertexBuffer;
    shader->Init(3, 3);
    FreeShaderMessage(shader->SetVertexProgram(const_cast<char*>(script_bump_wo_added)));
    q->ScriptShaders[0] = shader;
    return shader;
  }

  std::vector<std::string> Names(const std::vector<SeenDraw>& draws) {
    std::vector<std::string> out;
    for (const SeenDraw& d : draws) out.push_back(EffectName(q, d.effect));
    return out;
  }
  // The light a draw was lit by (matched on "Light"), -1 when none matches.
  static int LightOf(const SeenDraw& d) {
    float v[4];
    if (!DrawVector(d, "Light", v)) return -1;
    for (int k = 0; k < 3; ++k)
      if (v[0] == kLights[k].pos.x && v[1] == kLights[k].pos.y && v[2] == kLights[k].pos.z) return k;
    return -1;
  }
  static void ExpectVector(const SeenDraw& d, const char* name, float x, float y, float z) {
    float v[4] = {};
    ASSERT_TRUE(DrawVector(d, name, v)) << name;
    EXPECT_FLOAT_EQ(v[0], x) << name;
    EXPECT_FLOAT_EQ(v[1], y) << name;
    EXPECT_FLOAT_EQ(v[2], z) << name;
  }
  static void ExpectVector4(const SeenDraw& d, const char* name, const CVector4& e) {
    float v[4] = {};
    ASSERT_TRUE(DrawVector(d, name, v)) << name;
    EXPECT_EQ((std::vector<float>{v[0], v[1], v[2], v[3]}), (std::vector<float>{e.x, e.y, e.z, e.w})) << name;
  }
  void ExpectWorld(const SeenDraw& d, const CMatrix& m) {
    float got[16];
    ASSERT_TRUE(DrawMatrix(d, "WORLD", got));
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(got[k], m.m[k]) << "WORLD element " << k;
  }

  int Added(int pass, int excluded = -1, CMatrix* matrices = nullptr) {
    q->lightPass = pass;
    return q->DrawAdded(n, CVector{0, 0, 0}, world, reflect, excluded, -1, 0, 0, matrices, q);
  }
};

// ---------------------------------------------------------------------------
// Keys.

TEST_F(AddedDraw, MorphStreamsAreTheClampedKeysOfTheKeySource) {
  CObject3D* source = MakeCube("keys", 1);
  const int s = AddAdded(source);
  const struct {
    const char* name;
    int ownKeys, sourceKeys, keySource, key1, key2;
    int keys, streamA, streamB;  // -9: the buffers keep their streams
  } rows[] = {
      {"own 5 keys, 7 and -2", 5, 0, -1, 7, -2, 5, 4, 0},
      {"own keys in range", 5, 0, -1, 3, 1, 5, 3, 1},
      {"no keys: nothing written", 0, 0, -1, 7, -2, 0, -9, -9},
      {"the key source's 4 keys", 0, 4, s, 9, 2, 4, 3, 2},
      {"a key source outside the table: own keys", 3, 4, 9999, 9, -1, 3, 2, 0},
      {"a key source past the added count: own keys", 3, 4, s + 1, 9, -1, 3, 2, 0},
  };
  CVertexBuffer edges;
  q->AddedEdgesVB[n] = &edges;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    o->nKeys = row.ownKeys;
    source->nKeys = row.sourceKeys;
    o->Impostor = row.keySource;
    o->Key1 = row.key1, o->Key2 = row.key2;
    o->KeyRatio = 0.25f;
    for (CVertexBuffer* vb : {q->AddedVB[n], &edges}) vb->stream_a = vb->stream_b = -9, vb->interpolant = -1;
    EXPECT_EQ(q->HasKeys(n), row.keys);
    q->SetMorph(n);
    for (CVertexBuffer* vb : {q->AddedVB[n], &edges}) {
      EXPECT_EQ(vb->stream_a, row.streamA);
      EXPECT_EQ(vb->stream_b, row.streamB);
      EXPECT_FLOAT_EQ(vb->interpolant, row.streamA == -9 ? -1.0f : 0.25f);
    }
    EXPECT_EQ(o->Key1, row.key1);
    EXPECT_EQ(o->Key2, row.key2);
  }
  q->AddedEdgesVB[n] = nullptr;
  source->nKeys = o->nKeys = 0;
  EXPECT_EQ(q->HasKeys(-1), 0);
  EXPECT_EQ(q->HasKeys(SCENE_OBJECTS), 0);
}

// ---------------------------------------------------------------------------
// The lit passes.

TEST_F(AddedDraw, LightPassesDrawTheAmbientAndTheChosenLights) {
  const struct {
    const char* name;
    int pass, excluded;
    int l1, l2, l3;
    std::vector<std::string> effects;
    std::vector<int> lights;  // of the light draws, in order
  } rows[] = {
      {"all in one call", -1, -1, 0, 1, 2,
       {"EFFECT_SCRIPT_AMBIENT", "EFFECT_SCRIPT_BUMPWO_A_BASIC", "EFFECT_SCRIPT_BUMPWO_A_BASIC",
        "EFFECT_SCRIPT_BUMPWO_A_BASIC"},
       {0, 1, 2}},
      {"the excluded light skipped", -1, 1, 0, 1, 2,
       {"EFFECT_SCRIPT_AMBIENT", "EFFECT_SCRIPT_BUMPWO_A_BASIC", "EFFECT_SCRIPT_BUMPWO_A_BASIC"}, {0, 2}},
      {"negative lights skipped", -1, -1, -1, 2, -666,
       {"EFFECT_SCRIPT_AMBIENT", "EFFECT_SCRIPT_BUMPWO_A_BASIC"}, {2}},
      {"lights outside the table skipped", -1, -1, 3, 1024, 5000, {"EFFECT_SCRIPT_AMBIENT"}, {}},
      {"ambient only", 0, -1, 0, 1, 2, {"EFFECT_SCRIPT_AMBIENT"}, {}},
      {"first light", 1, -1, 0, 1, 2, {"EFFECT_SCRIPT_BUMPWO_A_BASIC"}, {0}},
      {"second light", 2, -1, 0, 1, 2, {"EFFECT_SCRIPT_BUMPWO_A_BASIC"}, {1}},
      {"third light", 3, -1, 0, 1, 2, {"EFFECT_SCRIPT_BUMPWO_A_BASIC"}, {2}},
      {"second light excluded", 2, 1, 0, 1, 2, {}, {}},
      {"second light negative", 2, -1, 0, -1, 2, {}, {}},
      {"a pass above 3 draws nothing", 4, -1, 0, 1, 2, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    o->Properties[0] = row.l1, o->Properties[1] = row.l2, o->Properties[2] = row.l3;
    q->fixedLighting = 1;  // the object's own three, as stored
    StartRecordingDraws();
    EXPECT_EQ(Added(row.pass, row.excluded), 1);
    const std::vector<SeenDraw> draws = SeenDraws();
    EXPECT_EQ(Names(draws), row.effects);
    std::vector<int> lit;
    for (const SeenDraw& d : draws)
      if (EffectName(q, d.effect) != "EFFECT_SCRIPT_AMBIENT") lit.push_back(LightOf(d));
    EXPECT_EQ(lit, row.lights);
  }
}

// Every parameter of the ambient and light draws as drawn.
TEST_F(AddedDraw, PointLightDrawCarriesTheLightRecord) {
  reflect.Id();
  reflect.Translation(0, 0, 0.5f);
  EXPECT_EQ(Added(-1), 1);
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 4u);
  ExpectVector(draws[0], "Ambient", 0.4f, 0.5f, 0.6f);
  ExpectWorld(draws[0], world);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    ExpectVector4(draws[k], "VSParams", o->VSParam);
    ExpectVector4(draws[k], "PSParams", o->PSParam);
    EXPECT_EQ(draws[k].geometry, q->AddedVB[n]);
  }
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const SeenDraw& d = draws[k + 1];
    const Light& l = kLights[k];
    ExpectVector(d, "Light", l.pos.x, l.pos.y, l.pos.z);
    ExpectVector(d, "Color", l.r, l.g, l.b);
    ExpectVector(d, "Attenuation", 1 / l.att, 1 / l.att, 1 / l.att);
    ExpectVector(d, "Range", l.range, 0.7f * l.range, 3.3333333f / l.range);
    ExpectWorld(d, world);
    float m[16];
    ASSERT_TRUE(DrawMatrix(d, "REFLEC", m));
    EXPECT_FLOAT_EQ(m[14], 0.5f);
  }
}

// Which three lights: the stored ones (interior objects their interior ones), the
// linked world object's, the sorted choice, or the fixed ones.
TEST_F(AddedDraw, LightTripleFollowsTheLinksAndTheLightPass) {
  CObject3D* ground = MakeCube("ground", 4);
  const int w = AddWorld(ground);
  api->SetLightPoint(3, CVector{0, 0, 2}, 1, 1, 1, 1, 5);
  api->lightCount = 4;
  const struct {
    const char* name;
    int pass, fixed, linked, status2;  // linked: 0 none, 1 the world object, 2 an index outside
    int own[3], interior[3], wo[3];
    std::vector<int> lights;
  } rows[] = {
      {"unlinked: own lights", -1, 0, 0, 2, {0, 1, 2}, {3, 3, 3}, {-1, -1, -1}, {0, 1, 2}},
      {"interior object: interior lights", -1, 0, 0, 0, {0, 1, 2}, {3, -1, 1}, {-1, -1, -1}, {3, 1}},
      {"linked: the world object's three", -1, 0, 1, 2, {0, -1, -1}, {-1, -1, -1}, {3, 2, 1}, {3, 2, 1}},
      {"linked, no own light: its second and third", -1, 0, 1, 2, {0, 1, 2}, {-1, -1, -1}, {-666, 3, -1},
       {3, 1, 2}},
      {"linked, negative: the object's own fill in", -1, 0, 1, 2, {1, 0, 2}, {-1, -1, -1}, {-1, -1, 3},
       {1, 0, 3}},
      {"linked outside the world table: as unlinked", -1, 0, 2, 2, {0, 1, 2}, {-1, -1, -1}, {3, 3, 3}, {0, 1, 2}},
      {"fixed lighting: the linked object's", 1, 1, 1, 2, {0, 1, 2}, {-1, -1, -1}, {3, 2, 1}, {3}},
      {"fixed lighting unlinked: the object's", 1, 1, 0, 2, {2, 1, 0}, {-1, -1, -1}, {3, 2, 1}, {2}},
      {"sorted: the object's own first", 1, 0, 0, 2, {1, 2, 0}, {-1, -1, -1}, {-1, -1, -1}, {1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (int k = 0; k < 3; ++k) {
      o->Properties[k] = row.own[k];
      o->Properties[16 + k] = row.interior[k];
      ground->Properties[k] = row.wo[k];
    }
    o->Status2 = row.status2;
    q->AddedGround[n] = row.linked == 0 ? -1 : (row.linked == 1 ? w : 99999);
    q->fixedLighting = row.fixed;
    StartRecordingDraws();
    Added(row.pass);
    std::vector<int> lit;
    for (const SeenDraw& d : SeenDraws())
      if (EffectName(q, d.effect) != "EFFECT_SCRIPT_AMBIENT") {
        float v[4];
        ASSERT_TRUE(DrawVector(d, "Light", v));
        int found = -1;
        for (int k = 0; k < 4; ++k)
          if (v[0] == api->lights[k].pos[0] && v[1] == api->lights[k].pos[1] && v[2] == api->lights[k].pos[2])
            found = k;
        lit.push_back(found);
      }
    EXPECT_EQ(lit, row.lights);
  }
}

TEST_F(AddedDraw, OverridesOfTheObjectReplaceTheSceneEffects) {
  CVertexBuffer* s = ScriptShader();
  const struct {
    const char* name;
    int context;
    int pass;
    std::vector<std::string> effects;
  } rows[] = {
      {"light context on the basic slot", CTX_LIGHT, 1, {"script shader 0"}},
      {"the fourty context not on the basic slot", CTX_SHADOW_FOURTY, 1, {"EFFECT_SCRIPT_BUMPWO_A_BASIC"}},
      {"ambient context", CTX_AMBIENT, 0, {"script shader 0"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (void*& c : o->PassContexts) c = nullptr;
    o->PassContexts[row.context] = s;
    StartRecordingDraws();
    Added(row.pass);
    EXPECT_EQ(Names(SeenDraws()), row.effects);
  }
  // The slot no longer holding its basic variant: the fourty context applies.
  for (void*& c : o->PassContexts) c = nullptr;
  o->PassContexts[CTX_SHADOW_FOURTY] = s;
  q->currentBumpWOEffects(1) = q->SceneEffects[FX_BUMPWO_BASIC];  // not its basic variant
  ASSERT_TRUE(q->currentBumpWOEffects(1));
  StartRecordingDraws();
  Added(1);
  EXPECT_EQ(Names(SeenDraws()), std::vector<std::string>{"script shader 0"});
  q->currentBumpWOEffects(1) = q->SceneEffects[FX_BUMPWO_A_BASIC];
  for (void*& c : o->PassContexts) c = nullptr;
  // An ambient context index of 666 skips the ambient pass.
  o->PassValues[0] = 666;
  StartRecordingDraws();
  Added(-1);
  EXPECT_EQ(Names(SeenDraws()), std::vector<std::string>(3, "EFFECT_SCRIPT_BUMPWO_A_BASIC"));
  o->PassValues[0] = 0;
}

// The morph effects, with "Interpolant", whenever the key source has keys.
TEST_F(AddedDraw, KeySourceWithKeysGivesTheMorphEffects) {
  CObject3D* source = MakeCube("keys", 1);
  const int s = AddAdded(source);
  const std::vector<std::string> morph = {"EFFECT_SCRIPT_AMBIENT_MORPH", "EFFECT_SCRIPT_BUMPWO_A_MORPH_BASIC",
                                          "EFFECT_SCRIPT_BUMPWO_A_MORPH_BASIC",
                                          "EFFECT_SCRIPT_BUMPWO_A_MORPH_BASIC"};
  const std::vector<std::string> plain = {"EFFECT_SCRIPT_AMBIENT", "EFFECT_SCRIPT_BUMPWO_A_BASIC",
                                          "EFFECT_SCRIPT_BUMPWO_A_BASIC", "EFFECT_SCRIPT_BUMPWO_A_BASIC"};
  const struct {
    const char* name;
    int ownKeys, sourceKeys, keySource;
    bool morphs;
  } rows[] = {
      {"the key source's keys, none of its own", 0, 3, s, true},
      {"its own keys", 2, 0, -1, true},
      {"a key source without keys", 2, 0, s, false},
      {"no keys", 0, 3, -1, false},
  };
  q->AddedVB[n]->interpolant = 0.375f;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    o->nKeys = row.ownKeys;
    source->nKeys = row.sourceKeys;
    o->Impostor = row.keySource;
    StartRecordingDraws();
    EXPECT_EQ(Added(-1), 1);
    const std::vector<SeenDraw> draws = SeenDraws();
    EXPECT_EQ(Names(draws), row.morphs ? morph : plain);
    if (row.morphs)
      for (const SeenDraw& d : draws) ExpectVector(d, "Interpolant", 0.375f, 0.375f, 0.375f);
  }
  o->nKeys = source->nKeys = 0;
  o->Impostor = -1;
}

// Point lights are suppressed by a matrix pointer; the ambient pass stays.
TEST_F(AddedDraw, MatrixPointerSuppressesThePointLights) {
  CMatrix palette;
  palette.Id();
  EXPECT_EQ(Added(-1, -1, &palette), 1);
  EXPECT_EQ(Names(SeenDraws()), std::vector<std::string>{"EFFECT_SCRIPT_AMBIENT"});
}

// ---------------------------------------------------------------------------
// Environment mapping.

TEST_F(AddedDraw, EnvironmentMappedObjectsDrawByStage) {
  o->Env = 1;
  q->fixedLighting = 1;
  const struct {
    const char* name;
    int stage, pass, status2;
    int l1;
    std::string effect;
    bool ambient;
    float ar, ag, ab;
    CVector light;  // unit vector from pos (0, 0, 0)
  } rows[] = {
      {"stage 0, exterior", 0, 0, 2, 0, "EFFECT_SCRIPT_BUMP_ENVMAP_AMB", true, 0.1f, 0.2f, 0.3f, {1, 0, 0}},
      {"stage 0, interior", 0, 0, 0, 0, "EFFECT_SCRIPT_BUMP_ENVMAP_AMB", true, 0.4f, 0.5f, 0.6f, {1, 0, 0}},
      {"stage 2", 2, 0, 2, 1, "EFFECT_SCRIPT_BUMP_ENVMAP_BASIC", false, 0, 0, 0, {0, 1, 0}},
      {"stage 1", 1, 1, 2, 2, "EFFECT_SCRIPT_BUMP_ENVMAP_BASIC", false, 0, 0, 0, {0, 0, -1}},
      {"a negative light: no direction", 1, 1, 2, -1, "EFFECT_SCRIPT_BUMP_ENVMAP_BASIC", false, 0, 0, 0, {0, 0, 0}},
      {"a light outside the table: no direction", 0, 0, 2, 77, "EFFECT_SCRIPT_BUMP_ENVMAP_AMB", true, 0.1f, 0.2f,
       0.3f, {0, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->drawingStage = row.stage;
    o->Status2 = row.status2;
    o->Properties[0] = row.l1;
    StartRecordingDraws();
    EXPECT_EQ(Added(row.pass), 0);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(EffectName(q, draws[0].effect), row.effect);
    ExpectVector(draws[0], "VECLIGHT", row.light.x, row.light.y, row.light.z);
    ExpectVector(draws[0], "CAMERA", 0, 0, -10);
    if (row.ambient) ExpectVector(draws[0], "Ambient", row.ar, row.ag, row.ab);
    ExpectWorld(draws[0], world);
  }
  // Stages 1 and 2 take the light of passes 2 and 3.
  o->Properties[0] = 0, o->Properties[1] = 1, o->Properties[2] = 2;
  q->drawingStage = 2;
  StartRecordingDraws();
  Added(3);
  std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 1u);
  ExpectVector(draws[0], "VECLIGHT", 0, 0, -1);
  o->Env = 0;
}

// ---------------------------------------------------------------------------
// Glass.

TEST_F(AddedDraw, GlassDrawsBackFacesThenFrontFacesWithItsOwnEffect) {
  o->Status = 4;
  CVertexBuffer* vb = q->AddedVB[n];
  vb->FreeVertexProgram();  // the test's effect, not the one the build gave it
  FreeShaderMessage(vb->SetVertexProgram(const_cast<char*>(script_bump_wo_added)));
  static char white[4 * 4 * 4];
  memset(white, 255, sizeof white);
  api->CreateTexture(9, 4, 4, white, 4, 4, 0);
  api->setupRenderTexture(0, 32, 32);
  q->environmentTexture = 9;
  const struct {
    const char* name;
    int surfaceTexture, environment, drawingEnviro;
    bool view;
  } rows[] = {
      {"no environment view: another surface texture", 8, 0, 1, false},
      {"no environment view: not allowed", 9, -1, 1, false},
      {"the environment view drawn first", 9, 0, 1, true},
      {"the view's states without drawing it", 9, 0, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->environmentSurfaceTexture = row.surfaceTexture;
    q->drawingEnviro = (unsigned char)row.drawingEnviro;
    api->SetParams(9, RENDER_TARGET_WINDOW);
    StartRecordingDraws();
    EXPECT_EQ(q->DrawAdded(n, CVector{0, 0, 0}, world, reflect, -1, -1, 0, row.environment, nullptr, q), 0);
    // The glass's own two draws, after whatever the view drew into its surface.
    const std::vector<SeenDraw> all = SeenDraws();
    std::vector<SeenDraw> draws;
    for (const SeenDraw& d : all)
      if (d.geometry == vb) draws.push_back(d);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(all.size() > 2, row.view);
    if (row.view) {
      EXPECT_NE(all[0].record->colourTarget, draws[0].record->colourTarget);
      EXPECT_EQ(all[all.size() - 2].geometry, vb);
    }
    EXPECT_FALSE(draws[0].record->depthStencil.depthWriteEnabled);
    EXPECT_TRUE(draws[1].record->depthStencil.depthWriteEnabled);
    EXPECT_NE(draws[0].record->cull, draws[1].record->cull);
    EXPECT_NE(draws[0].record->cull, (unsigned long)duzod::CullModeNone);
    for (const SeenDraw& d : draws) {
      EXPECT_EQ(d.effect, vb);
      ExpectVector4(d, "VSParams", o->VSParam);
    }
    EXPECT_EQ(api->textures[0], 9);
    EXPECT_EQ(api->alphaTest, 0);
    // The view: into the environment surface, cleared, and back to the window.
    const DuzodCall* into = DuzodFindCall("MTLSetRenderTarget", 0);
    const DuzodCall* back = DuzodFindCall("MTLSetRenderTarget", 1);
    if (row.view) {
      ASSERT_TRUE(into && back);
      EXPECT_EQ(into->ints[0], q->EnviroSurface);
      EXPECT_EQ(back->ints[0], RENDER_TARGET_WINDOW);
      EXPECT_EQ(api->getState(74), RENDER_TARGET_WINDOW);
    } else {
      EXPECT_EQ(into, nullptr);
    }
  }
  o->Status = 0;
}

// ---------------------------------------------------------------------------
// The exterior passes.

TEST_F(AddedDraw, ExteriorPassesDrawTheDayLightAndOneLight) {
  o->Properties[16 + 1] = 2;  // Lo without a linked world object
  const struct {
    const char* name;
    int pass, dayLight, excluded, dayOff;
    std::vector<std::string> effects;
  } rows[] = {
      {"day ambient then Lo", -1, 3, -1, 0, {"EFFECT_SCRIPT_BUMPWO_D_AMB", "EFFECT_SCRIPT_BUMPWO_A_BASIC"}},
      {"day light not allowed: the ambient pass", -1, -1, -1, 0,
       {"EFFECT_SCRIPT_AMBIENT", "EFFECT_SCRIPT_BUMPWO_A_BASIC"}},
      {"day light excluded", -1, 3, 3, 0, {"EFFECT_SCRIPT_AMBIENT", "EFFECT_SCRIPT_BUMPWO_A_BASIC"}},
      {"day light off: the day light alone", -1, 3, -1, 1,
       {"EFFECT_SCRIPT_BUMPWO_D_BASIC", "EFFECT_SCRIPT_BUMPWO_A_BASIC"}},
      {"Lo excluded", -1, 3, 2, 0, {"EFFECT_SCRIPT_BUMPWO_D_AMB"}},
      {"pass 0", 0, 3, -1, 0, {"EFFECT_SCRIPT_BUMPWO_D_AMB"}},
      {"pass 0, day light off", 0, 3, -1, 1, {"EFFECT_SCRIPT_AMBIENT"}},
      {"pass 1", 1, 3, -1, 0, {"EFFECT_SCRIPT_BUMPWO_D_BASIC"}},
      {"pass 2", 2, 3, -1, 0, {"EFFECT_SCRIPT_BUMPWO_A_BASIC"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->lightPass = row.pass;
    q->dayLightOff = row.dayOff;
    StartRecordingDraws();
    EXPECT_EQ(q->DrawAddedExt(n, row.dayLight, CVector{0, 0, 0}, world, reflect, row.excluded, 0, 0, q), 1);
    const std::vector<SeenDraw> draws = SeenDraws();
    EXPECT_EQ(Names(draws), row.effects);
    for (const SeenDraw& d : draws) {
      const std::string name = EffectName(q, d.effect);
      if (name == "EFFECT_SCRIPT_BUMPWO_A_BASIC") {
        EXPECT_EQ(LightOf(d), 2);
      }
      if (name == "EFFECT_SCRIPT_BUMPWO_D_AMB" || name == "EFFECT_SCRIPT_BUMPWO_D_BASIC") {
        ExpectVector(d, "LightDir", -1, 2, 3);
        ExpectVector(d, "Color", 0.9f, 0.8f, 0.7f);
      }
      if (name == "EFFECT_SCRIPT_BUMPWO_D_AMB" || name == "EFFECT_SCRIPT_AMBIENT")
        ExpectVector(d, "Ambient", 0.1f, 0.2f, 0.3f);
    }
  }
}

// An environment-mapped exterior object: environment mapping lit from Lo.
TEST_F(AddedDraw, ExteriorEnvironmentMappingTakesLo) {
  o->Env = 1;
  o->Properties[16 + 1] = 1;
  q->lightPass = 0;
  q->drawingStage = 0;
  EXPECT_EQ(q->DrawAddedExt(n, 3, CVector{0, 0, 0}, world, reflect, -1, 0, 0, q), 0);
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(EffectName(q, draws[0].effect), "EFFECT_SCRIPT_BUMP_ENVMAP_AMB");
  ExpectVector(draws[0], "VECLIGHT", 0, 1, 0);
  o->Env = 0;
}

// Lo: the linked world object's first light, its second when the first is -666.
TEST_F(AddedDraw, ExteriorLightComesFromTheLinkedWorldObject) {
  CObject3D* ground = MakeCube("ground", 4);
  const int w = AddWorld(ground);
  q->AddedGround[n] = w;
  o->Properties[16 + 1] = 2;
  const struct {
    int first, second, light;
  } rows[] = {{1, 0, 1}, {-666, 0, 0}, {-1, 0, -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    ground->Properties[0] = row.first, ground->Properties[1] = row.second;
    q->lightPass = 2;
    StartRecordingDraws();
    q->DrawAddedExt(n, 3, CVector{0, 0, 0}, world, reflect, -1, 0, 0, q);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), row.light < 0 ? 0u : 1u);
    if (row.light >= 0) {
      EXPECT_EQ(LightOf(draws[0]), row.light);
    }
  }
}

// DrawAddedNormal: exterior objects in daylight take the exterior passes.
TEST_F(AddedDraw, NormalDrawingChoosesTheExteriorPassesInDaylight) {
  o->Properties[16 + 1] = 2;
  q->fixedLighting = 1;
  q->lightPass = 0;
  const struct {
    const char* name;
    int exterior, status2, method, env;
    std::string effect;  // "" nothing drawn
    int drawn;
  } rows[] = {
      {"lit exterior object", 1, 2, 1, 0, "EFFECT_SCRIPT_BUMPWO_D_AMB", 1},
      {"interior object", 1, 0, 1, 0, "EFFECT_SCRIPT_AMBIENT", 0},
      {"no exterior lighting", 0, 2, 1, 0, "EFFECT_SCRIPT_AMBIENT", 0},
      {"shadow maps, environment-mapped: marked, not drawn", 1, 2, 2, 1, "", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->exteriorLighting = row.exterior;
    o->Status2 = row.status2;
    q->shadowsMethod = row.method;
    o->Env = (unsigned char)row.env;
    o->Drawn = 0;
    StartRecordingDraws();
    q->DrawAddedNormal(n, q);
    const std::vector<SeenDraw> draws = SeenDraws();
    EXPECT_EQ(Names(draws), row.effect.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.effect});
    EXPECT_EQ(o->Drawn, row.drawn);
  }
  q->shadowsMethod = 1;
  o->Env = 0;
}

// ---------------------------------------------------------------------------
// Single light, ambient only, flat.

TEST_F(AddedDraw, SingleLightDrawsOneLightOnEveryMaterial) {
  const struct {
    const char* name;
    int status, env, envAllowed, light;
    size_t draws;
  } rows[] = {
      {"plain object", 0, 0, 0, 1, 1},
      {"glass", 4, 0, 0, 1, 0},
      {"environment-mapped", 0, 1, 0, 1, 0},
      {"environment-mapped, allowed", 0, 1, 1, 1, 1},
      {"negative light", 0, 0, 0, -1, 0},
      {"light past the count", 0, 0, 0, 3, 0},
      {"light past the table", 0, 0, 0, 1 << 20, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    o->Status = row.status;
    o->Env = (unsigned char)row.env;
    q->singleLightEnvMapped = row.envAllowed;
    StartRecordingDraws();
    q->DrawAddedSingleLight(n, CVector{0, 0, 0}, world, row.light);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), row.draws);
    if (row.draws) {
      EXPECT_EQ(EffectName(q, draws[0].effect), "EFFECT_SCRIPT_BUMPWO_BASIC");
      EXPECT_EQ(LightOf(draws[0]), row.light);
      EXPECT_FALSE(draws[0].record->depthStencil.depthWriteEnabled);
      float m[16];
      ASSERT_TRUE(DrawMatrix(draws[0], "REFLEC", m));
      EXPECT_FLOAT_EQ(m[0], 1);
      EXPECT_FLOAT_EQ(m[14], 0);
    }
  }
  o->Status = 0, o->Env = 0;
  // Overrides by kind: 2 on the basic slot takes the spot-mapping context.
  CVertexBuffer* s = ScriptShader();
  o->PassContexts[CTX_LIGHT_SPOT_MAPPING] = s;
  q->singleLightKind = 2;
  StartRecordingDraws();
  q->DrawAddedSingleLight(n, CVector{0, 0, 0}, world, 0);
  EXPECT_EQ(Names(SeenDraws()), std::vector<std::string>{"script shader 0"});
  q->singleLightKind = 5;  // no override
  StartRecordingDraws();
  q->DrawAddedSingleLight(n, CVector{0, 0, 0}, world, 0);
  EXPECT_EQ(Names(SeenDraws()), std::vector<std::string>{"EFFECT_SCRIPT_BUMPWO_BASIC"});
  o->PassContexts[CTX_LIGHT_SPOT_MAPPING] = nullptr;
}

TEST_F(AddedDraw, AmbientDrawingTakesTheAmbientByTheLightArgument) {
  CVertexBuffer* fx = q->SceneEffects[FX_AMBIENT];
  ASSERT_TRUE(fx);
  const struct {
    const char* name;
    int light;
    float r, g, b;
  } rows[] = {
      {"a light: the second ambient", 0, 0.4f, 0.5f, 0.6f},
      {"the day light: the ambient", -666, 0.1f, 0.2f, 0.3f},
      {"any other negative: as the effect holds it", -1, 0.7f, 0.7f, 0.7f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fx->setRGB("Ambient", 0.7f, 0.7f, 0.7f);
    StartRecordingDraws();
    q->DrawAddedAmbient(n, CVector{0, 0, 0}, world, row.light);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(EffectName(q, draws[0].effect), "EFFECT_SCRIPT_AMBIENT");
    ExpectVector(draws[0], "Ambient", row.r, row.g, row.b);
    ExpectWorld(draws[0], world);
  }
  o->Status = 4;
  StartRecordingDraws();
  q->DrawAddedAmbient(n, CVector{0, 0, 0}, world, 0);
  EXPECT_TRUE(SeenDraws().empty());
  o->Status = 0;
}

TEST_F(AddedDraw, FlatDrawingTakesTheVisibleObjectsOfItsGroup) {
  o->M.Id();
  o->Coo = CVector{0, 0, 0};
  o->Radius = 2;
  const struct {
    const char* name;
    int visible, drawOrder, flags;
    bool atEnd;
    CVector coo;
    size_t draws;
  } rows[] = {
      {"visible, first group", 1, 0, 0, false, {0, 0, 0}, 1},
      {"visible, end group", 1, 1, 0, true, {0, 0, 0}, 1},
      {"end-group object in the first call", 1, 1, 0, false, {0, 0, 0}, 0},
      {"first-group object in the end call", 1, 0, 0, true, {0, 0, 0}, 0},
      {"not visible this frame", 0, 0, 0, false, {0, 0, 0}, 0},
      {"behind the camera", 1, 0, 0, false, {0, 0, -30}, 0},
      {"placed through its matrix: the matrix position", 1, 0, 512, false, {0, 0, -30}, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->AddedVisible[n] = (unsigned char)row.visible;
    o->DrawOrder = (short)row.drawOrder;
    o->Flags = row.flags;
    o->Coo = row.coo;
    StartRecordingDraws();
    EXPECT_EQ(q->DrawAddedFlat(n, row.atEnd, q), 0);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), row.draws);
    if (row.draws) {
      EXPECT_EQ(EffectName(q, draws[0].effect), "EFFECT_SCRIPT_FLAT");
      ExpectWorld(draws[0], o->M);
    }
  }
  o->Flags = 0, o->DrawOrder = 0;
}

// ---------------------------------------------------------------------------
// What every draw shares.

// A clone's two vectors reach every pass of every draw.
TEST_F(AddedDraw, CloneVectorsReachEveryPass) {
  q->actualCloneIndex = 0;
  q->actualCloneVSParams = CVector4{-1, -2, -3, -4};
  q->actualClonePSParams = CVector4{-5, -6, -7, -8};
  o->Properties[16 + 1] = 2;
  q->AddedVisible[n] = 1;
  o->M.Id();
  o->Radius = 2;
  StartRecordingDraws();
  Added(-1);
  q->lightPass = -1;
  q->DrawAddedExt(n, 3, CVector{0, 0, 0}, world, reflect, -1, 0, 0, q);
  q->DrawAddedSingleLight(n, CVector{0, 0, 0}, world, 0);
  q->DrawAddedAmbient(n, CVector{0, 0, 0}, world, 0);
  q->DrawAddedFlat(n, false, q);
  o->Env = 1;
  Added(0);
  o->Env = 0;
  const std::vector<SeenDraw> draws = SeenDraws();
  EXPECT_EQ(draws.size(), 4u + 2u + 1u + 1u + 1u + 1u);
  for (const SeenDraw& d : draws) {
    SCOPED_TRACE(EffectName(q, d.effect));
    ExpectVector4(d, "VSParams", q->actualCloneVSParams);
    ExpectVector4(d, "PSParams", q->actualClonePSParams);
  }
}

// The shadow toggle keeps the object from drawing while toggles are honoured;
// the renderer's low-detail flag, texture translate and alpha test come back.
TEST_F(AddedDraw, ToggleAndRestoredRendererValues) {
  for (int outside : {-1, (int)SCENE_OBJECTS, n + 1}) {
    SCOPED_TRACE(outside);
    q->lightPass = -1;
    EXPECT_EQ(q->DrawAdded(outside, CVector{0, 0, 0}, world, reflect, -1, -1, 0, 0, nullptr, q), 0);
    q->DrawAddedNormal(outside, q);
    q->DrawAddedSingleLight(outside, CVector{0, 0, 0}, world, 0);
    q->DrawAddedAmbient(outside, CVector{0, 0, 0}, world, 0);
    EXPECT_EQ(q->DrawAddedFlat(outside, false, q), 0);
    q->SetMorph(outside);
  }
  CVertexBuffer* vb = q->AddedVB[n];
  q->AddedVB[n] = nullptr;  // no drawing buffer
  EXPECT_EQ(Added(-1), 0);
  q->AddedVB[n] = vb;
  EXPECT_TRUE(SeenDraws().empty());
  q->addedShadowToggle[n] = 1;
  EXPECT_EQ(Added(-1), 0);
  EXPECT_TRUE(SeenDraws().empty());
  q->honourShadowToggles = 0;
  StartRecordingDraws();
  EXPECT_EQ(Added(-1), 1);
  EXPECT_EQ(SeenDraws().size(), 4u);

  api->SetTextureTranslate(5);
  o->Status = 7;  // texture translate off while drawn
  q->lodHighlight = n + 1;
  api->SetLOD(false);
  Added(-1);
  EXPECT_EQ(api->textureTranslate, 5);
  EXPECT_EQ(api->lod, 0);
  EXPECT_EQ(api->alphaTest, 0);
  EXPECT_EQ(api->effect, nullptr);
  EXPECT_EQ(api->effectContext, nullptr);
  EXPECT_EQ(api->flag, -1);
  o->Status = 0;
}

// Low detail beyond the distance: the exterior and ambient draws switch to the
// low-detail buffer (the lit draw does not), the flag restored after.
TEST_F(AddedDraw, LowDetailBeyondTheDistance) {
  CVertexBuffer* low = MakeBuffer();
  q->AddedVB[n]->lod_buffer = low;
  q->ZFarLOD = 5;
  o->NoLodDraw = -1;
  o->Lod = 1;
  world.Id();  // 10 from the camera
  const struct {
    const char* name;
    int which;  // 0 lit, 1 exterior, 2 ambient
    float scale;
    bool low;
  } rows[] = {
      {"lit: no distance test", 0, 1, false},
      {"exterior, 10 > 5", 1, 1, true},
      {"exterior scaled to 4", 1, 0.4f, false},
      {"ambient", 2, 1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    o->Lod = row.scale;
    q->lightPass = 0;
    StartRecordingDraws();
    if (row.which == 0) q->DrawAdded(n, CVector{0, 0, 0}, world, reflect, -1, -1, 0, 0, nullptr, q);
    if (row.which == 1) q->DrawAddedExt(n, 3, CVector{0, 0, 0}, world, reflect, -1, 0, 0, q);
    if (row.which == 2) q->DrawAddedAmbient(n, CVector{0, 0, 0}, world, 0);
    EXPECT_EQ(api->vertexBuffer, row.low ? low : q->AddedVB[n]);
    EXPECT_EQ(api->lod, 0);
  }
  q->AddedVB[n]->lod_buffer = nullptr;
  DELETEVERTEXBUFFER(low);
}

// Material slots: slot 0 draws the groups without a material object (flag -1),
// slot 1 those of the material object, with its own overrides.
TEST_F(AddedDraw, MaterialSlotsDrawTheirGroupsWithTheirOverrides) {
  for (int f = 6; f < o->nFaces; ++f) o->Faces[f].nT = 1;
  q->CreateVertexBufferAdded(n, 0);
  CVertexBuffer* vb = q->AddedVB[n];
  ASSERT_TRUE(vb);
  ASSERT_EQ(vb->groups.Count(), 2);
  int firstEnd = 0;
  for (CElement<CIndicesSE>* e = vb->groups.First; e; e = e->next) {
    e->data.id = e->data.nT == 1 ? 1 : -1;
    if (e->data.nT == 0) firstEnd = e->data.IndexEnd;
  }
  vb->material_grouped = 1;
  vb->material_groups.Add(CMaterialGroup{0, -1});
  vb->material_groups.Add(CMaterialGroup{1, -1});
  CObject3D* material = MakeCube("material", 1);
  q->MaterialObjects[1] = material;
  material->PassContexts[CTX_AMBIENT] = ScriptShader();
  EXPECT_EQ(Added(0), 1);
  const std::vector<SeenDraw> draws = SeenDraws();
  EXPECT_EQ(Names(draws), (std::vector<std::string>{"EFFECT_SCRIPT_AMBIENT", "script shader 0"}));
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].call->ints[3], 0);
  EXPECT_EQ(draws[1].call->ints[3], firstEnd);
  for (CMaterialGroup* g = vb->material_groups.GetFirst(); g; g = vb->material_groups.GetNext())
    EXPECT_EQ(g->slot, -1);
}

// ---------------------------------------------------------------------------
// The environment-mapping parameters.

// An effect declaring the four (no name alone on its first character).
const char kEnvironmentText[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR VECLIGHT;\n"
    "VECTOR CAMERA;\nVECTOR Ambient;\nVECTOR Color;\n[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\n"
    "p = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[DIFFUSE]\nc = Ambient + Color * VECLIGHT.x;\n"
    "c = c + CAMERA;\noDiffuse = c;\n[SHADER]\nOut = Diffuse;\n[RENDER_STATE]\n[END]\n";

TEST_F(AddedDraw, BasicShaderEnvSetsTheFourParameters) {
  CVertexBuffer fx;
  fx.Init(3, 3);
  const char* message = fx.SetVertexProgram(const_cast<char*>(kEnvironmentText));
  ASSERT_EQ(message, nullptr) << message;
  api->SetAmbient(0.25f, 0.5f, 0.75f);
  auto value = [&](const char* name) {
    const Env* e = drawfixture::Parameter(&fx, name);
    return e ? std::vector<float>(e->value_vector, e->value_vector + 3) : std::vector<float>{};
  };
  for (int shadowed = 0; shadowed < 2; ++shadowed) {
    SCOPED_TRACE(shadowed);
    if (shadowed) BasicShaderEnvShd(&fx, api, CVector{0, 3, 4});
    else BasicShaderEnv(&fx, api, CVector{0, 3, 4});
    const std::vector<float> light = value("VECLIGHT"), camera = value("CAMERA");
    ASSERT_EQ(light.size(), 3u);
    EXPECT_FLOAT_EQ(light[0], 0);
    EXPECT_FLOAT_EQ(light[1], shadowed ? 0 : 0.6f);
    EXPECT_FLOAT_EQ(light[2], shadowed ? 0 : 0.8f);
    ASSERT_EQ(camera.size(), 3u);
    EXPECT_NEAR(camera[0], 0, 1e-5);
    EXPECT_NEAR(camera[1], 0, 1e-5);
    EXPECT_NEAR(camera[2], -10, 1e-5);
    EXPECT_EQ(value("Ambient"), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(value("Color"), (std::vector<float>{1, 1, 1}));
  }
  BasicShaderEnv(nullptr, api, CVector{1, 0, 0});  // nothing to set
  fx.Release();
}

}  // namespace
