// Key-morph drawing on the recording back end: the streams drawn, the object forms'
// exceptions and culling, the light passes with their parameters as drawn, the
// temporary day light and a full light table, the single-light form, the shadow
// volumes and the camera test, the shadow-map draws.
#include <math.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "render/api.h"
#include "scene/effectslots.h"
#include "scene/effectsources.h"
#include "scene_fixture.h"

namespace {

class KeyMorphDraw : public RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->SetProjection();
    q->shadowsMethod = 1;
    q->shaders_init();
    q->Ambient.Init(0.1f, 0.2f, 0.3f);
    q->AmbientSecond.Init(0.4f, 0.5f, 0.6f);
    q->DayLightColor.Init(0.9f, 0.8f, 0.7f);
    q->DayLightVector = CVector{0, -2, 0};
    q->Camera = CVector{0, 0, -20};
    ASSERT_TRUE(api->BEGIN());
  }
  void TearDown() override {
    api->END();
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->shaders_kill();
    q->lightPass = -1;
    q->fixedLighting = 0;
    q->singleLightKind = 0;
    q->inverseCulling = 0;
    q->cameraInShadowTest = 0;
    q->shadowMapMorphDrawn = 0;
    q->nbVisibleLights = 0;
    q->shadowsMethod = 0;
    RenderedSceneTest::TearDown();
  }

  // A cube with `keys` key frames (key k the cube grown k + 1 times) and its morph
  // buffer of key streams, as a world or an added object; with its edge buffer.
  int Morph(int keys, bool added = false) {
    CObject3D* o = MakeCube("morph", 1);
    o->nKeys = keys;
    for (int k = 0; k < keys; ++k) {
      o->Keys[k] = new CShortVertex[static_cast<size_t>(o->nVertices)];
      for (int i = 0; i < o->nVertices; ++i) {
        o->Keys[k][i].Stok = o->Vertices[i].Stok * static_cast<float>(k + 1);
        o->Keys[k][i].Norm = o->Vertices[i].Norm;
      }
    }
    o->Radius = o->CalculateRadius();
    o->Status2 = 2;
    CVertexBuffer* vb = api->CreateMultiGroupFrom(o, 0x128000D);
    CVertexBuffer* edges = new CVertexBuffer;
    edges->CreateDegeneratedEdgesDynamicMerged(o, 0x108300D);
    if (added) {
      const int n = AddAdded(o);
      q->AddedVB[n] = vb;
      q->AddedEdgesVB[n] = edges;
      return n;
    }
    const int n = AddWorld(o);
    q->WorldVB[n] = vb;
    q->WorldEdgesVB[n] = edges;
    return n;
  }
  // A renderer light in the frame's visible lights.
  void Light(int slot, CVector p, float attenuation, float range) {
    api->SetLightPoint(slot, p, 0.5f, 0.25f, 1.0f, attenuation, range);
    q->visibleLights[q->nbVisibleLights] = slot;
    q->visibleLightRecords[q->nbVisibleLights] = CVector4{p.x, p.y, p.z, 1.2f * range * range};
    ++q->nbVisibleLights;
  }
  // Two lights near the origin: the sorted second (slot 0) and third (slot 1).
  void TwoLights() {
    Light(0, CVector{1, 0, 0}, 0.5f, 10);
    Light(1, CVector{0, 2, 0}, 0.25f, 20);
    api->lightCount = 2;
  }
  std::vector<std::string> Names(const std::vector<SeenDraw>& d) {
    std::vector<std::string> out;
    for (const SeenDraw& s : d) out.push_back(EffectName(q, s.effect));
    return out;
  }
  static void ExpectVector(const SeenDraw& d, const char* name, float x, float y, float z) {
    float v[4];
    ASSERT_TRUE(DrawVector(d, name, v)) << name;
    EXPECT_NEAR(v[0], x, 1e-6f) << name;
    EXPECT_NEAR(v[1], y, 1e-6f) << name;
    EXPECT_NEAR(v[2], z, 1e-6f) << name;
  }
  // The light parameters of a draw: "Light", "Color", "Attenuation" 1 / a, "Range".
  static void ExpectLight(const SeenDraw& d, CVector p, CVector colour, float attenuation, float range) {
    ExpectVector(d, "Light", p.x, p.y, p.z);
    ExpectVector(d, "Color", colour.x, colour.y, colour.z);
    float v[4];
    ASSERT_TRUE(DrawVector(d, "Attenuation", v));
    EXPECT_FLOAT_EQ(v[0], 1.0f / attenuation);
    ASSERT_TRUE(DrawVector(d, "Range", v));
    EXPECT_FLOAT_EQ(v[0], range);
    EXPECT_FLOAT_EQ(v[1], 0.7f * range);
    EXPECT_FLOAT_EQ(v[2], 3.3333333f / range);
  }
};

const CVector kLightColour{0.5f, 0.25f, 1.0f};

// Keys inside the object's range are drawn (streams, "Interpolant"); a key outside
// it keeps the streams of the previous call.
TEST_F(KeyMorphDraw, KeysOutsideTheRangeKeepThePreviousStreams) {
  const int n = Morph(4);
  q->lightPass = 0;
  CVertexBuffer* vb = q->WorldVB[n];
  const struct {
    int key1, key2;
    float t;
    int a, b;
  } rows[] = {{1, 2, 0.25f, 1, 2}, {4, 0, 0.5f, 1, 2}, {0, -1, 0.75f, 1, 2}, {3, 0, 0.5f, 3, 0}, {0, 1000, 0.9f, 3, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key1 * 10000 + r.key2);
    StartRecordingDraws();
    EXPECT_EQ(q->DrawKeyMorphObject(-1, n, -1, CVector{0, 0, 0}, r.key1, r.key2, r.t, 0, q), 1);
    EXPECT_EQ(vb->stream_a, r.a);
    EXPECT_EQ(vb->stream_b, r.b);
    EXPECT_EQ(q->WorldEdgesVB[n]->stream_a, r.a);
    std::vector<SeenDraw> d = SeenDraws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(EffectName(q, d[0].effect), "EFFECT_SCRIPT_MORPH_AMB");
    float v[4];
    ASSERT_TRUE(DrawVector(d[0], "Interpolant", v));
    EXPECT_EQ(v[0], r.t);
    // The device reads the two chosen streams.
    EXPECT_EQ(d[0].record->vertexBuffers[0].buffer != d[0].record->vertexBuffers[1].buffer, r.a != r.b);
  }
}

// An object whose buffer holds no key streams (a plain cube drawn as a morph) has
// nothing to blend: its buffer goes on the fixed path, as the object draws unlit, in
// the ambient step only; the morph effects, which read two streams, never get it.
TEST_F(KeyMorphDraw, ABufferWithoutKeyStreamsDrawsOnTheFixedPath) {
  CObject3D* w = MakeCube("plain", 1);
  w->Status = 2;
  const int n = AddWorld(w);
  q->WorldVB[n] = api->CreateMultiGroupFrom(w, 0x20008D);
  CObject3D* a = MakeCube("plain", 1);
  a->Status2 = 2;
  const int m = AddAdded(a);
  q->AddedVB[m] = api->CreateMultiGroupFrom(a, 0x20008D);
  ASSERT_EQ(q->WorldVB[n]->stream_count, 0);
  ASSERT_EQ(q->AddedVB[m]->stream_count, 0);
  const struct {
    int pass, mode;
    size_t draws;
  } rows[] = {{0, 0, 1}, {-1, 0, 1}, {2, 0, 0}, {-1, -1, 0}};
  api->SetParams(10, 1);  // the fixed path lights these buffers' layout
  for (const bool added : {false, true}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::to_string(added) + " pass " + std::to_string(r.pass) + " mode " + std::to_string(r.mode));
      q->lightPass = r.pass;
      StartRecordingDraws();
      const CVector origin{0, 0, 0};
      EXPECT_EQ(added ? q->DrawKeyMorphObjectAdded(-666, m, -1, origin, 0, 0, 0, r.mode, q)
                      : q->DrawKeyMorphObject(-666, n, -1, origin, 0, 0, 0, r.mode, q),
                1);
      const std::vector<SeenDraw> d = SeenDraws();
      ASSERT_EQ(d.size(), r.draws);
      for (const SeenDraw& s : d) {
        EXPECT_EQ(s.geometry, added ? q->AddedVB[m] : q->WorldVB[n]);
        ASSERT_NE(s.effect, nullptr);
        ASSERT_NE(s.effect->effect, nullptr);
        EXPECT_EQ(s.effect->effect->morphing, 0) << EffectName(q, s.effect);
      }
    }
  }
  api->SetParams(10, 0);
}

// Light -666 outside any world object draws nothing for an object that is not
// exterior (world Status, added SecondaryStatus below 2).
TEST_F(KeyMorphDraw, TheDayLightOutsideWorldObjectsNeedsAnExteriorObject) {
  const int w = Morph(2);
  const int a = Morph(2, true);
  q->lightPass = 0;
  const struct {
    bool added;
    int status, tag;
    size_t draws;
  } rows[] = {{false, 0, -1, 0}, {false, 1, -1, 0}, {false, 2, -1, 1}, {false, 1, 0, 1},
              {true, 0, -1, 0},  {true, 1, -1, 0},  {true, 2, -1, 1},  {true, 3, -1, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.status + 10 * r.added + 100 * r.tag);
    StartRecordingDraws();
    int result;
    if (r.added) {
      q->Added[a]->Status2 = r.status;
      result = q->DrawKeyMorphObjectAdded(-666, a, r.tag, CVector{0, 0, 0}, 0, 1, 0.5f, 0, q);
    } else {
      q->World[w]->Status = r.status;
      result = q->DrawKeyMorphObject(-666, w, r.tag, CVector{0, 0, 0}, 0, 1, 0.5f, 0, q);
    }
    EXPECT_EQ(result, r.draws ? 1 : 0);
    EXPECT_EQ(SeenDraws().size(), r.draws);
  }
  // Objects outside the tables draw nothing.
  EXPECT_EQ(q->DrawKeyMorphObject(-1, -1, -1, CVector{0, 0, 0}, 0, 1, 0.5f, 0, q), 0);
  EXPECT_EQ(q->DrawKeyMorphObjectAdded(-1, a + 1, -1, CVector{0, 0, 0}, 0, 1, 0.5f, 0, q), 0);
  EXPECT_EQ(q->DrawKeyMorph(-1, 0, -1, CVector{0, 0, 0}, 0, 1, 0.5f, 0, nullptr, nullptr, q->World[w], q), 0);
}

// The object forms' cull modes and morph effects.
TEST_F(KeyMorphDraw, CullModeAndMorphEffectOfTheObjectForms) {
  const int w = Morph(2);
  const int a = Morph(2, true);
  q->lightPass = 0;
  const struct {
    bool added;
    int inverse, status, method;
    int facing;  // the interface's facing state: 0 for cull mode 4, 1 for 5
    int effect;
  } rows[] = {
      {false, 0, 0, 0, 1, FX_MORPH_EMPTY_BASIC}, {false, 0, 1, 0, 0, FX_MORPH_PLAIN_BASIC},
      {false, 1, 0, 0, 0, FX_MORPH_EMPTY_BASIC}, {false, 1, 2, 0, 1, FX_MORPH_PLAIN_BASIC},
      {false, 0, 1, 1, 0, FX_SEL_MORPH_1},       {false, 0, 0, 1, 1, FX_SEL_MORPH_0},
      {true, 0, 2, 0, 1, FX_MORPH_EMPTY_BASIC},  {true, 1, 2, 1, 0, FX_SEL_MORPH_0},
  };
  // The working slots hold other effects, to tell them from the named ones.
  q->currentMorphEffects(0) = q->SceneEffects[FX_BUMPWO_MORPH_BASIC];
  q->currentMorphEffects(1) = q->SceneEffects[FX_AMBIENT_MORPH];
  for (const auto& r : rows) {
    SCOPED_TRACE(r.status + 10 * r.inverse + 100 * r.method + 1000 * r.added);
    q->inverseCulling = r.inverse;
    q->shadowsMethod = r.method;
    if (r.added) {
      q->Added[a]->Status2 = r.status;
      q->DrawKeyMorphObjectAdded(-1, a, -1, CVector{0, 0, 0}, 0, 1, 0.5f, 0, q);
    } else {
      q->World[w]->Status = r.status;
      q->DrawKeyMorphObject(-1, w, -1, CVector{0, 0, 0}, 0, 1, 0.5f, 0, q);
    }
    EXPECT_EQ(api->getState(80), r.facing);
    const int expected = r.effect == FX_SEL_MORPH_0 ? FX_BUMPWO_MORPH_BASIC
                         : r.effect == FX_SEL_MORPH_1 ? FX_AMBIENT_MORPH
                                                      : r.effect;
    EXPECT_EQ(q->currentKeyMorphEffect(), q->SceneEffects[expected]);
  }
}

// The light passes of a lit draw: the ambient pass with the ambient by light, then
// the lights by the pass, each with its parameters as drawn.
TEST_F(KeyMorphDraw, LightPassesDrawTheirLights) {
  const int n = Morph(2);
  TwoLights();
  q->World[n]->Status = 2;
  const CVector origin{0, 0, 0};
  const std::string amb = "EFFECT_SCRIPT_MORPH_AMB", lit = "EFFECT_SCRIPT_MORPH_PLAIN_BASIC";
  const struct {
    int pass, light;
    std::vector<std::string> effects;
    std::vector<int> lights;  // the slots of the lit draws in order
    CVector ambient;          // the ambient colour, the second one for a light of 0 or more
  } rows[] = {
      {-1, -1, {amb, lit, lit}, {0, 1}, {0.1f, 0.2f, 0.3f}},
      {-1, 1, {amb, lit, lit}, {0, 1}, {0.4f, 0.5f, 0.6f}},
      {0, -1, {amb}, {}, {0.1f, 0.2f, 0.3f}},
      {0, 0, {amb}, {}, {0.4f, 0.5f, 0.6f}},
      {1, 0, {}, {}, {}},
      {2, 0, {lit}, {0}, {}},
      {2, 1, {}, {}, {}},
      {3, 1, {lit}, {1}, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pass * 10 + r.light);
    q->lightPass = r.pass;
    StartRecordingDraws();
    EXPECT_EQ(q->DrawKeyMorphObject(r.light, n, -1, origin, 0, 1, 0.5f, 0, q), 1);
    std::vector<SeenDraw> d = SeenDraws();
    ASSERT_EQ(Names(d), r.effects);
    size_t next = 0;
    for (const SeenDraw& s : d) {
      EXPECT_EQ(s.geometry, q->WorldVB[n]);
      float v[4];
      ASSERT_TRUE(DrawVector(s, "Interpolant", v));
      EXPECT_EQ(v[0], 0.5f);
      if (EffectName(q, s.effect) == amb) {
        ExpectVector(s, "Ambient", r.ambient.x, r.ambient.y, r.ambient.z);
        continue;
      }
      ASSERT_LT(next, r.lights.size());
      const int slot = r.lights[next++];
      if (slot == 0)
        ExpectLight(s, CVector{1, 0, 0}, kLightColour, 0.5f, 10);
      else
        ExpectLight(s, CVector{0, 2, 0}, kLightColour, 0.25f, 20);
    }
  }
  // An object without an ambient pass draws nothing in light pass 0.
  q->World[n]->PassValues[0] = 666;
  q->lightPass = 0;
  StartRecordingDraws();
  q->DrawKeyMorphObject(-1, n, -1, origin, 0, 1, 0.5f, 0, q);
  EXPECT_TRUE(SeenDraws().empty());
  q->lightPass = -1;
  StartRecordingDraws();
  q->DrawKeyMorphObject(-1, n, -1, origin, 0, 1, 0.5f, 0, q);
  EXPECT_EQ(Names(SeenDraws()), (std::vector<std::string>{lit, lit}));
}

// The day light stands in the slot after the active lights (its values by the
// scene's day light) and the count is restored; with every slot active the object is
// lit without it and nothing is written past the table.
TEST_F(KeyMorphDraw, TheTemporaryDayLightTakesTheNextSlotOnlyWhenThereIsOne) {
  const int n = Morph(2);
  TwoLights();
  q->World[n]->Status = 2;
  q->lightPass = -1;
  api->lightCount = 5;
  const CVector pos{0.5f, 0, 0};
  StartRecordingDraws();
  q->DrawKeyMorphObject(-666, n, -1, pos, 0, 1, 0.5f, 0, q);
  EXPECT_EQ(api->lightCount, 5);
  std::vector<SeenDraw> d = SeenDraws();
  ASSERT_EQ(d.size(), 4u);
  // pos - 100 x the unit day-light vector (0, -1, 0); attenuation 0.0001, range 100.
  ExpectLight(d[1], CVector{0.5f, 100, 0}, CVector{0.9f, 0.8f, 0.7f}, 0.0001f, 100);
  EXPECT_EQ(api->lights[5].pos[1], 100.0f);
  ExpectLight(d[2], CVector{1, 0, 0}, kLightColour, 0.5f, 10);

  // Light pass 1 with the day light draws it alone.
  q->lightPass = 1;
  StartRecordingDraws();
  q->DrawKeyMorphObject(-666, n, -1, pos, 0, 1, 0.5f, 0, q);
  d = SeenDraws();
  ASSERT_EQ(d.size(), 1u);
  ExpectVector(d[0], "Light", 0.5f, 100, 0);

  api->lightCount = RENDER_LIGHTS;
  const CLight3D last = api->lights[RENDER_LIGHTS - 1];
  q->lightPass = -1;
  StartRecordingDraws();
  q->DrawKeyMorphObject(-666, n, -1, pos, 0, 1, 0.5f, 0, q);
  d = SeenDraws();
  ASSERT_EQ(d.size(), 3u) << "the ambient and the two lights";
  ExpectVector(d[1], "Light", 1, 0, 0);
  EXPECT_EQ(api->lightCount, RENDER_LIGHTS);
  EXPECT_EQ(memcmp(&last, &api->lights[RENDER_LIGHTS - 1], sizeof last), 0);
  q->lightPass = 1;
  StartRecordingDraws();
  q->DrawKeyMorphObject(-666, n, -1, pos, 0, 1, 0.5f, 0, q);
  EXPECT_TRUE(SeenDraws().empty());
  api->lightCount = 0;
}

// One light: the world morph light effect, replaced by the object's override by
// the single-light kind; a light outside the table draws nothing.
TEST_F(KeyMorphDraw, SingleLightDrawsTheGivenLight) {
  const int n = Morph(2);
  TwoLights();
  CVertexBuffer* shader = new CVertexBuffer;
  ASSERT_EQ(shader->SetVertexProgram(const_cast<char*>(EffectSourceText("script_morph"))), nullptr);
  q->ScriptShaders[3] = shader;
  CObject3D* o = q->World[n];
  o->PassContexts[2] = shader;  // spot-mapping override
  const struct {
    int kind, light;
    const char* effect;
  } rows[] = {{0, 1, "EFFECT_SCRIPT_BUMPWO_MORPH_BASIC"}, {1, 0, "EFFECT_SCRIPT_BUMPWO_MORPH_BASIC"},
              {2, 1, "script shader 3"},                  {5, 1, "EFFECT_SCRIPT_BUMPWO_MORPH_BASIC"},
              {0, -1, nullptr},                           {0, RENDER_LIGHTS, nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind * 10000 + r.light);
    q->singleLightKind = r.kind;
    StartRecordingDraws();
    q->DrawKeyMorphObject(r.light, n, -1, CVector{0, 0, 0}, 0, 1, 0.25f, -1, q);
    std::vector<SeenDraw> d = SeenDraws();
    if (!r.effect) {
      EXPECT_TRUE(d.empty());
      continue;
    }
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(EffectName(q, d[0].effect), r.effect);
    if (r.light == 1)
      ExpectLight(d[0], CVector{0, 2, 0}, kLightColour, 0.25f, 20);
    else
      ExpectLight(d[0], CVector{1, 0, 0}, kLightColour, 0.5f, 10);
  }
  o->PassContexts[2] = nullptr;
  q->ScriptShaders[3] = nullptr;
  DELETEVERTEXBUFFER(shader);
}

// An environment-mapped object: exterior and without a light, the morph environment
// effect with the day light; otherwise the light effect with the first light.
TEST_F(KeyMorphDraw, EnvironmentMappedMorphs) {
  const int n = Morph(2);
  TwoLights();
  CObject3D* o = q->World[n];
  o->Env = 1;
  o->Status = 2;
  StartRecordingDraws();
  q->DrawKeyMorph(-1, n, -1, CVector{0, 0, 0}, 0, 1, 0.5f, 0, q->WorldVB[n], nullptr, o, q);
  std::vector<SeenDraw> d = SeenDraws();
  ASSERT_EQ(Names(d), (std::vector<std::string>{"EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_BASIC"}));
  ExpectVector(d[0], "VECLIGHT", 0, 2, 0);
  ExpectVector(d[0], "Color", 0.9f, 0.8f, 0.7f);
  ExpectVector(d[0], "Ambient", 0.1f, 0.2f, 0.3f);
  ExpectVector(d[0], "CAMERA", 0, 0, -20);

  // Not exterior: the morph light effect lit by the first light, here the day light.
  o->Status2 = 0;
  q->currentKeyMorphEffect() = q->SceneEffects[FX_MORPH_EMPTY_BASIC];
  StartRecordingDraws();
  q->DrawKeyMorph(-666, n, -1, CVector{0, 0, 0}, 0, 1, 0.5f, 0, q->WorldVB[n], nullptr, o, q);
  d = SeenDraws();
  ASSERT_EQ(Names(d), (std::vector<std::string>{"EFFECT_SCRIPT_MORPH_EMPTY_BASIC"}));
  ExpectVector(d[0], "Light", 0, 100, 0);
}

// The light effect's override follows the variant the morph slot holds: the
// one-light and four-light overrides for those variants, else the light one (the
// day-light one for the day light).
TEST_F(KeyMorphDraw, OverrideByTheMorphVariant) {
  q->full_shaders_init();
  const int n = Morph(2);
  TwoLights();
  CObject3D* o = q->World[n];
  CVertexBuffer* shaders[4];
  const int contexts[4] = {1, 3, 5, 6};  // light, day light, one light, four lights
  for (int k = 0; k < 4; ++k) {
    shaders[k] = new CVertexBuffer;
    ASSERT_EQ(shaders[k]->SetVertexProgram(const_cast<char*>(EffectSourceText("script_morph"))), nullptr);
    q->ScriptShaders[contexts[k]] = shaders[k];
    o->PassContexts[contexts[k]] = shaders[k];
  }
  const struct {
    int variant, light, pass;
    const char* effect;
  } rows[] = {{FX_MORPH_EMPTY_ONE, 0, 2, "script shader 5"},      {FX_MORPH_PLAIN_ONE_SOFT, 0, 2, "script shader 5"},
              {FX_MORPH_PLAIN_FOURTY, 0, 2, "script shader 6"},   {FX_MORPH_EMPTY_FOURTY_SOFT, 0, 2, "script shader 6"},
              {FX_MORPH_EMPTY_BASIC, 0, 2, "script shader 1"},    {FX_MORPH_EMPTY_BASIC, -666, 1, "script shader 3"},
              {FX_MORPH_EMPTY_ONE, -666, 1, "script shader 5"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.variant * 10000 + r.light);
    q->currentKeyMorphEffect() = q->SceneEffects[r.variant];
    ASSERT_TRUE(q->currentKeyMorphEffect());
    q->lightPass = r.pass;
    StartRecordingDraws();
    q->DrawKeyMorph(r.light, n, -1, CVector{0, 0, 0}, 0, 1, 0.5f, 0, q->WorldVB[n], nullptr, o, q);
    EXPECT_EQ(Names(SeenDraws()), (std::vector<std::string>{r.effect}));
  }
  for (int k = 0; k < 4; ++k) {
    o->PassContexts[contexts[k]] = nullptr;
    q->ScriptShaders[contexts[k]] = nullptr;
    DELETEVERTEXBUFFER(shaders[k]);
  }
}

// The vectors of a clone reach the draws in place of the object's.
TEST_F(KeyMorphDraw, TheDrawnClonesVectors) {
  const int n = Morph(2);
  q->lightPass = 0;
  q->World[n]->VSParam = CVector4{1, 2, 3, 4};
  q->World[n]->PSParam = CVector4{5, 6, 7, 8};
  q->actualCloneVSParams = CVector4{9, 10, 11, 12};
  q->actualClonePSParams = CVector4{13, 14, 15, 16};
  for (int clone : {-1, 4}) {
    q->actualCloneIndex = clone;
    StartRecordingDraws();
    q->DrawKeyMorphObject(-1, n, -1, CVector{0, 0, 0}, 0, 1, 0.5f, 0, q);
    std::vector<SeenDraw> d = SeenDraws();
    ASSERT_EQ(d.size(), 1u);
    float v[4];
    ASSERT_TRUE(DrawVector(d[0], "VSParams", v));
    EXPECT_EQ(v[3], clone < 0 ? 4.0f : 12.0f);
    ASSERT_TRUE(DrawVector(d[0], "PSParams", v));
    EXPECT_EQ(v[0], clone < 0 ? 5.0f : 13.0f);
  }
  q->actualCloneIndex = -1;
}

// The camera-in-volume test, against the geometry of a sphere of radius 1 ten units
// from the light along x, extruded by 5 (numpy: the tangent cone's radius is
// a / sqrt(99) at distance a along the axis).
TEST(CameraInShadowVolume, ConservativeCapsuleAlongTheLightsCone) {
  const CVector light{0, 0, 0}, centre{10, 0, 0};
  const struct {
    CVector camera;
    bool inside;
  } rows[] = {
      {{12, 0, 0}, true},      // on the axis behind the sphere
      {{-5, 0, 0}, false},     // behind the light
      {{-0.5f, 0, 0}, true},   // within the radius of the light: the capsule's end
      {{10, 3, 0}, false},     // beside the sphere
      {{10, 1.2f, 0}, false},  // 1.2 off the axis at the centre, where the cone is 1.005 wide
      {{14, 1.35f, 0}, true},  // in the widened shadow beyond the sphere, 1.35 off the axis
      {{18, 0, 0}, false},     // past the far end (16) by more than the radius there (1.608)
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.camera.x * 100 + r.camera.y);
    EXPECT_EQ(QEL::CameraMayBeInShadowVolume(r.camera, light, centre, 1, 5), r.inside);
  }
  // A light inside the sphere, or a radius not computed: the camera may be anywhere.
  EXPECT_TRUE(QEL::CameraMayBeInShadowVolume(CVector{100, 100, 100}, CVector{10, 0, 0.5f}, centre, 1, 5));
  EXPECT_TRUE(QEL::CameraMayBeInShadowVolume(CVector{100, 100, 100}, light, centre, -1, 5));
}

// Shadow volumes: the volume modes never draw the lit object, the lit modes never
// the edge buffer; a mode-1 volume only for the object's sorted light (the second
// and third with fixed lighting).
TEST_F(KeyMorphDraw, VolumeModesAndLitModesKeepApart) {
  const int n = Morph(2);
  TwoLights();
  q->World[n]->Status = 2;
  for (int mode : {-1, 0, 1, 2})
    for (int light : {-666, 0, 1}) {
      SCOPED_TRACE(mode * 10000 + light);
      StartRecordingDraws();
      q->DrawKeyMorphObject(light, n, -1, CVector{0, 0, 0}, 0, 1, 0.5f, mode, q);
      for (const SeenDraw& s : SeenDraws())
        EXPECT_EQ(s.geometry, mode >= 1 ? q->WorldEdgesVB[n] : q->WorldVB[n]);
    }
  // Which lights cast a volume: mode 1 the day light when it is the sorted first, the
  // second and third only with fixed lighting; mode 2 the given light.
  const struct {
    int mode, light, fixed;
    size_t volumes;
  } rows[] = {{1, -666, 0, 1}, {1, 0, 0, 0}, {1, 0, 1, 1}, {1, 1, 1, 1},
              {1, 5, 1, 0},    {2, 1, 0, 1}, {2, -1, 0, 0}, {2, RENDER_LIGHTS, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode * 100000 + r.light * 10 + r.fixed);
    q->fixedLighting = r.fixed;
    StartRecordingDraws();
    q->DrawKeyMorphObject(r.light, n, -1, CVector{0, 0, 0}, 0, 1, 0.5f, r.mode, q);
    std::vector<SeenDraw> d = SeenDraws();
    ASSERT_EQ(d.size(), r.volumes);
    if (r.volumes) {
      EXPECT_EQ(d[0].geometry, q->WorldEdgesVB[n]);
      float v[4];
      ASSERT_TRUE(DrawVector(d[0], "Interpolant", v));
      EXPECT_EQ(v[0], 0.5f);
    }
  }
  q->fixedLighting = 0;

  // A null edge buffer draws no volume.
  CVertexBuffer* edges = q->WorldEdgesVB[n];
  q->WorldEdgesVB[n] = nullptr;
  StartRecordingDraws();
  q->DrawKeyMorphObject(0, n, -1, CVector{0, 0, 0}, 0, 1, 0.5f, 2, q);
  EXPECT_TRUE(SeenDraws().empty());
  q->WorldEdgesVB[n] = edges;
}

// With the camera test on, a camera surely outside the volume draws its sides
// alone (three indices per side triangle); one that may be inside draws the caps
// too; the buffer keeps its full count.
TEST_F(KeyMorphDraw, CamerasOutsideTheVolumeDrawItsSidesAlone) {
  const int n = Morph(2);
  TwoLights();  // slot 0 at (1, 0, 0), beside the cube of radius 0.866 at the origin
  CVertexBuffer* edges = q->WorldEdgesVB[n];
  const int full = edges->index_count;
  const int sides = 3 * edges->edge_triangle_count;
  ASSERT_GT(sides, 0);
  ASSERT_LT(sides, full);
  const struct {
    int test;
    CVector camera;
    int drawn;
  } rows[] = {{1, {0, 0, -20}, sides}, {1, {-3, 0, 0}, full}, {0, {0, 0, -20}, full},
              {1, {2, 0, 0}, sides}, {1, {0.5f, 0.5f, 0}, full}};  // behind the light; at the object
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.test << " " << r.camera.x << " " << r.camera.y);
    q->cameraInShadowTest = r.test;
    q->Camera = r.camera;
    StartRecordingDraws();
    q->DrawKeyMorphObject(0, n, -1, CVector{0, 0, 0}, 0, 1, 0.5f, 2, q);
    std::vector<SeenDraw> d = SeenDraws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].call->ints[0], r.drawn);
    EXPECT_EQ(edges->index_count, full);
  }
}

// The shadow-map draws: the depth effect (the object's own when set) with the
// interpolation, the buffer's streams, and the mark of the first form only.
TEST_F(KeyMorphDraw, ShadowMapDrawsOfAMorph) {
  const int n = Morph(3);
  CObject3D* o = q->World[n];
  CVertexBuffer* vb = q->WorldVB[n];
  q->currentShadowMapMorphEffect() = q->SceneEffects[FX_SHADOWMAPPING1_MORPH];
  StartRecordingDraws();
  EXPECT_EQ(q->DrawKeyMorphShadowMapping(vb, o, CVector{0, 0, 0}, 2, 1, 0, 0, 0, 0.75f), 1);
  EXPECT_EQ(vb->stream_a, 2);
  EXPECT_EQ(vb->stream_b, 1);
  EXPECT_EQ(q->shadowMapMorphDrawn, 1);
  q->shadowMapMorphDrawn = 0;
  EXPECT_EQ(q->DrawKeyMorphShadowMappingStencil(vb, o, CVector{0, 0, 0}, 7, 1, 0, 0, 0, 0.25f), 1);
  EXPECT_EQ(vb->stream_a, 2) << "key 7 of 3 keeps the streams";
  EXPECT_EQ(q->shadowMapMorphDrawn, 0);
  std::vector<SeenDraw> d = SeenDraws();
  ASSERT_EQ(Names(d), (std::vector<std::string>{"SHADOWZBUFFER_MORPH", "SHADOWMAPPING1_MORPH"}));
  float v[4];
  ASSERT_TRUE(DrawVector(d[0], "Interpolant", v));
  EXPECT_EQ(v[0], 0.75f);
  ASSERT_TRUE(DrawVector(d[1], "Interpolant", v));
  EXPECT_EQ(v[0], 0.25f);

  // The object's own depth effect.
  o->PassVB[0] = q->SceneEffects[FX_SHADOWMAPPING4_MORPH];
  StartRecordingDraws();
  q->DrawKeyMorphShadowMapping(vb, o, CVector{0, 0, 0}, 0, 1, 0, 0, 0, 0.5f);
  EXPECT_EQ(Names(SeenDraws()), (std::vector<std::string>{"SHADOWMAPPING4_MORPH"}));
  o->PassVB[0] = nullptr;
  EXPECT_EQ(q->DrawKeyMorphShadowMapping(nullptr, o, CVector{0, 0, 0}, 0, 1, 0, 0, 0, 0.5f), 0);
}

}  // namespace
