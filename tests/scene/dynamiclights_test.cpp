// One dynamic light added over a frame, on the recording device: the effect families
// of its lit draws, the entry and end of a pass (the dynamic shadow method, the
// rooms holding the light), what the light reaches and how each object is drawn
// for it (effects, order, states, secondary scenes, bone trees), and the point
// light pass with and without shadows.
#include <gtest/gtest.h>
#include <math.h>    // Required for: NAN
#include <string.h>

#include <algorithm>  // Required for: std::count
#include <memory>
#include <string>
#include <vector>

#include "ambientpass_fixture.h"
#include "draw_fixture.h"
#include "foundation/globals.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "render/texture.h"
#include "scene/addeddraw.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

// Parameters a projected-map script shader can receive.
const char kScriptShader[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX VIEWPROJ;\nMATRIX REFLEC;\nVECTOR MULTI;\nVECTOR Light;\n"
    "VECTOR Color;\nVECTOR Attenuation;\nVECTOR Range;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\n"
    "p = iPos *4 VIEWPROJ;\np = p + MULTI;\np = p + Light;\np = p + Color;\np = p + Attenuation;\n"
    "p = p + Range;\noPos = p *4 REFLEC;\n[RENDER_STATE]\n[END]\n";

// Light 0 at the origin (colour (1, 0.5, 0.25), attenuation 1, range 10), the eye at
// (0, 5, -20); every effect family built, the lit selectors on the BASIC family.
class DynamicLightPass : public AmbientPassTest {
 protected:
  std::vector<std::unique_ptr<QEL>> others;
  std::vector<std::unique_ptr<SecondaryScene>> slots;
  std::vector<CVertexBuffer*> effects;
  CTextureAPIContainer secondaryTextures;

  void SetUp() override {
    AmbientPassTest::SetUp();
    q->full_shaders_init();
    q->SelectVariantSet(QEL::VARIANT_BASIC);
    Light(CVector{0, 0, 0}, 1, 10);
    api->lightCount = 1;
    q->LightDrawThreshold = 100;
    q->dynamicShadowsMethod = 0;
    q->dynamicShadowMethodOverride = -1;
    q->stencilClean = 1;
    q->shadowMapTexture = 0;
    q->fourtyProbeTarget = 0;
    DRAWDYNAMICLIGHTS_NB = DRAWDYNAMICLIGHTSSHADOWS_NB = 0;
  }
  void TearDown() override {
    for (CObject3D* o : q->World)
      if (o) memset(o->PassContexts, 0, sizeof o->PassContexts);
    for (CObject3D* o : q->Added)
      if (o) memset(o->PassContexts, 0, sizeof o->PassContexts);
    q->SecondaryScenes.Free();
    for (auto& s : others) {
      EmptyScene(s.get());
      s->Renderer = nullptr;
    }
    for (CVertexBuffer*& fx : q->ScriptShaders) fx = nullptr;
    for (CVertexBuffer* fx : effects) DELETEVERTEXBUFFER(fx);
    effects.clear();
    q->LoadedAsSecondary = 0;
    q->onlyShadowsActive = 0;
    memset(q->AddedOnlyShadows, 0, sizeof q->AddedOnlyShadows);
    memset(q->WorldOnlyShadows, 0, sizeof q->WorldOnlyShadows);
    for (int i = 0; i < 8; ++i) q->worldAdjacencyCount[i] = 0;
    q->dynamicShadowsMethod = 0;
    q->dynamicShadowMethodOverride = -1;
    q->stencilClean = 0;
    q->LightDrawThreshold = 0;
    q->frameTextures = q->frameLightmaps = nullptr;
    api->lightCount = 0;
    AmbientPassTest::TearDown();
  }

  void Light(CVector p, float attenuation, float range) { api->SetLightPoint(0, p, 1, 0.5f, 0.25f, attenuation, range); }

  // A shown, visible, lit room of side 1 at p (radius r) drawn with its smoothed buffer.
  int Room(const char* name, CVector p, float r = 1) {
    const int n = World(name, p, 1, true);
    q->World[n]->Radius = r;
    q->World[n]->Lit = 1;
    q->World[n]->Status4 = -1;
    return n;
  }
  // A shown, visible, lit added cube of side 1 at p (radius r), in the sorted order.
  int Added(const char* name, CVector p, float r = 1, QEL* s = nullptr) {
    if (!s) s = q;
    CObject3D* o = PlacedCube(name, p, 1);
    o->Radius = r;
    o->Status5 = 1;
    o->Lit = 1;
    o->DrawOrder = 0;
    o->Lights[0].Shadow = 1;
    const int n = s->nbAdded++;
    s->Added[n] = o;
    s->AddedVisible[n] = 1;
    s->AddedGround[n] = o->Status4 = -1;
    s->CreateVertexBufferAdded(n, 0);
    EXPECT_TRUE(s->AddedVB[n]);
    names[s->AddedVB[n]] = name;
    return n;
  }
  // World object n of s given a one-node bone tree (its buffer the skinned format).
  void GiveTree(QEL* s, int n) {
    CTree* t = new CTree;
    t->Root = new CNode;
    t->Root->Id = 0;
    t->GrowMatrices(1);
    t->Matrices[0].Id();
    t->Applied = 1;
    t->FirstProp = 0;
    s->WorldTrees[n] = t;
    const std::string name = names[s->WorldVB[n]];
    DELETEVERTEXBUFFER(s->WorldVB[n]);
    s->WorldVB[n] = api->CreateMultiGroupFrom(s->World[n], 0x808D);
    names[s->WorldVB[n]] = name;
  }
  int Tree(const char* name, CVector p, float r) {
    CObject3D* o = PlacedCube(name, p, 1);
    o->Radius = r;
    o->Status5 = 1;
    o->Lit = 1;
    o->Status4 = -1;
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    names[q->WorldVB[n]] = name;
    GiveTree(q, n);
    return n;
  }

  // A secondary scene registered with q, without effects of its own.
  SecondaryScene* Secondary() {
    return RegisterSecondary(q, api, others, slots);
  }

  CVertexBuffer* ScriptShader(int k) {
    CVertexBuffer* fx = new CVertexBuffer;
    fx->Init(3, 3);
    std::vector<char> text(kScriptShader, kScriptShader + sizeof kScriptShader);
    const char* message = fx->SetVertexProgram(text.data());
    EXPECT_EQ(message, nullptr) << message;
    FreeShaderMessage(message);
    effects.push_back(fx);
    q->ScriptShaders[k] = fx;
    return fx;
  }

  // The effect names of the draws of `name`, in order.
  std::vector<std::string> EffectsOf(const std::string& name) {
    std::vector<std::string> out;
    for (const SeenDraw& d : DrawsOf(name)) out.push_back(EffectName(q, d.effect));
    return out;
  }
  // The draws by object name, without the target switches.
  std::vector<std::string> DrawOrder() {
    std::vector<std::string> out;
    for (const SeenDraw& d : SeenDraws()) out.push_back(Name(d));
    return out;
  }
  static bool StateGiven(int kind, int value) {
    for (const PassState& s : PassStates())
      if (s.kind == kind && s.value == value) return true;
    return false;
  }
  static int Clears() { return DuzodCountCalls("MTLClearStencil"); }
};

// The eleven lit selectors of a scene by effect name ("" empty): BUMP2, BUMPWO plain,
// A, D, their morph twins, the two environment-map effects, the two morph effects.
std::vector<std::string> LitSelectors(QEL* q) {
  CVertexBuffer* const fx[11] = {q->currentBump2Effect(),        q->currentBumpWOEffects(0),
                                 q->currentBumpWOEffects(1),      q->currentBumpWOEffects(2),
                                 q->currentBumpWOMorphEffects(0), q->currentBumpWOMorphEffects(1),
                                 q->currentBumpWOMorphEffects(2), q->currentBumpEnvmapEffects(0),
                                 q->currentBumpEnvmapEffects(1),  q->currentMorphEffects(0),
                                 q->currentMorphEffects(1)};
  std::vector<std::string> out;
  for (CVertexBuffer* e : fx) out.push_back(e ? EffectName(q, e) : "");
  return out;
}

std::vector<std::string> FamilyNames(const char* bump2, const char* wo, const char* woA, const char* woD,
                                     const char* morph, const char* morphA, const char* morphD, const char* env,
                                     const char* envMorph, const char* empty, const char* plain) {
  return {bump2, wo, woA, woD, morph, morphA, morphD, env, envMorph, empty, plain};
}

std::vector<std::string> Family(const std::string& f, bool soft = false) {
  const std::string s = soft ? "_SOFT" : "";
  const std::string x = "_" + f + s;
  const bool spot = f != "BASIC" && f != "FOURTY";
  const std::string d = f == "BASIC" ? "EFFECT_SCRIPT_BUMPWO_D_BASIC" : "";
  const std::string dm = f == "BASIC" ? "EFFECT_SCRIPT_BUMPWO_D_MORPH_BASIC" : "";
  return {"EFFECT_SCRIPT_BUMP2" + x,
          "EFFECT_SCRIPT_BUMPWO" + x,
          spot ? "" : "EFFECT_SCRIPT_BUMPWO_A" + x,
          d,
          "EFFECT_SCRIPT_BUMPWO_MORPH" + x,
          spot ? "" : "EFFECT_SCRIPT_BUMPWO_A_MORPH" + x,
          dm,
          spot ? "" : "EFFECT_SCRIPT_BUMP_ENVMAP" + x,
          spot ? "" : "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH" + x,
          "EFFECT_SCRIPT_MORPH_EMPTY" + x,
          "EFFECT_SCRIPT_MORPH_PLAIN" + x};
}

// Each family's eleven selectors; "empty" and "never built" slots are left empty
// (the D slots of every family but BASIC, the A and environment-map slots of the
// spot and projected-map families).
TEST_F(DynamicLightPass, VariantSetsFillTheElevenSelectors) {
  const struct {
    int set;
    std::vector<std::string> names;
  } rows[] = {
      {QEL::VARIANT_BASIC, Family("BASIC")},
      {QEL::VARIANT_FOURTY, Family("FOURTY")},
      {QEL::VARIANT_FOURTY_SOFT, Family("FOURTY", true)},
      {QEL::VARIANT_SPOT, Family("SPOT")},
      {QEL::VARIANT_SPOT_SOFT, Family("SPOT", true)},
      {QEL::VARIANT_SPM, Family("SPM")},
      {QEL::VARIANT_SPOTM, Family("SPOTM")},
      {QEL::VARIANT_SPOTM_SOFT, Family("SPOTM", true)},
  };
  EXPECT_EQ(rows[0].names, FamilyNames("EFFECT_SCRIPT_BUMP2_BASIC", "EFFECT_SCRIPT_BUMPWO_BASIC",
                                       "EFFECT_SCRIPT_BUMPWO_A_BASIC", "EFFECT_SCRIPT_BUMPWO_D_BASIC",
                                       "EFFECT_SCRIPT_BUMPWO_MORPH_BASIC", "EFFECT_SCRIPT_BUMPWO_A_MORPH_BASIC",
                                       "EFFECT_SCRIPT_BUMPWO_D_MORPH_BASIC", "EFFECT_SCRIPT_BUMP_ENVMAP_BASIC",
                                       "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_BASIC", "EFFECT_SCRIPT_MORPH_EMPTY_BASIC",
                                       "EFFECT_SCRIPT_MORPH_PLAIN_BASIC"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.set);
    q->SelectVariantSet(row.set);
    EXPECT_EQ(LitSelectors(q), row.names);
  }
  // A set that does not exist changes nothing.
  q->SelectVariantSet(QEL::VARIANT_SPOT);
  const std::vector<std::string> before = LitSelectors(q);
  for (int set : {-1, QEL::VARIANT_SPOTM_SOFT + 1}) {
    q->SelectVariantSet(set);
    EXPECT_EQ(LitSelectors(q), before);
  }
}

// A secondary scene's selectors take this scene's effect objects (it has none of
// its own); a scene loaded as a secondary scene touches no other scene.
TEST_F(DynamicLightPass, VariantSetsReachSecondaryScenes) {
  QEL* s = Secondary()->scene;
  CVertexBuffer* const mark = q->SceneEffects[FX_AMBIENT];
  for (int set : {QEL::VARIANT_FOURTY, QEL::VARIANT_SPM}) {
    SCOPED_TRACE(set);
    q->SelectVariantSet(set);
    EXPECT_EQ(s->currentBump2Effect(), q->currentBump2Effect());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s->currentBumpWOEffects(i), q->currentBumpWOEffects(i));
      EXPECT_EQ(s->currentBumpWOMorphEffects(i), q->currentBumpWOMorphEffects(i));
    }
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(s->currentBumpEnvmapEffects(i), q->currentBumpEnvmapEffects(i));
      EXPECT_EQ(s->currentMorphEffects(i), q->currentMorphEffects(i));
    }
    EXPECT_EQ(s->currentBumpWOEffects(0), q->SceneEffects[set == QEL::VARIANT_SPM ? FX_BUMPWO_SPM : FX_BUMPWO_FOURTY]);
  }
  q->LoadedAsSecondary = 1;
  s->currentBumpWOEffects(0) = s->currentBump2Effect() = mark;
  q->SelectVariantSet(QEL::VARIANT_BASIC);
  EXPECT_EQ(q->currentBumpWOEffects(0), q->SceneEffects[FX_BUMPWO_BASIC]);
  EXPECT_EQ(s->currentBumpWOEffects(0), mark);
  EXPECT_EQ(s->currentBump2Effect(), mark);
}

// The entry stores the renderer's containers and the depth bias, counts the pass and
// puts an override in place for one pass (also in the secondary scenes); the end
// puts this scene's own method back everywhere. A secondary scene's own method is
// overwritten with this scene's at the end, override or not.
TEST_F(DynamicLightPass, EntryAndEndKeepTheDynamicShadowMethod) {
  QEL* s = Secondary()->scene;
  const struct {
    const char* name;
    int override_;
    unsigned char loadedAsSecondary;
    int during, secondaryDuring, secondaryAfter;
  } rows[] = {
      {"no override", -1, 0, 1, 3, 1},
      {"override 0", 0, 0, 0, 0, 1},
      {"override 2", 2, 0, 2, 2, 1},
      {"override 3 in a scene loaded as secondary", 3, 1, 3, 3, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->dynamicShadowsMethod = 1;
    s->dynamicShadowsMethod = 3;
    q->dynamicShadowMethodOverride = row.override_;
    q->LoadedAsSecondary = row.loadedAsSecondary;
    q->frameTextures = nullptr;
    DRAWDYNAMICLIGHTS_NB = 0;
    for (int method : {0, 2}) {
      q->shadowsMethod = method;
      const int remembered = q->DynamicLightEntry();
      EXPECT_EQ(remembered, 1);
      EXPECT_EQ(dyn_zbias_value, 4);  // the bias of method 0 under every method
      EXPECT_EQ(q->frameTextures, api->textureContainer);
      EXPECT_EQ(q->dynamicShadowsMethod, row.during);
      EXPECT_EQ(s->dynamicShadowsMethod, row.secondaryDuring);
      q->DynamicLightEnd(remembered);
      EXPECT_EQ(q->dynamicShadowsMethod, 1);
      EXPECT_EQ(s->dynamicShadowsMethod, row.secondaryAfter);
      EXPECT_EQ(q->dynamicShadowMethodOverride, row.override_);
      s->dynamicShadowsMethod = 3;
    }
    EXPECT_EQ(DRAWDYNAMICLIGHTS_NB, 2);
  }
  q->shadowsMethod = 1;
}

// The override decides the family of the whole pass: method 2 lights with the four
// maps' effects, and the scene's own method 0 is back after it.
TEST_F(DynamicLightPass, OverrideLastsOnePass) {
  Room("room", CVector{1, 0, 0});
  q->dynamicShadowsMethod = 0;
  const struct {
    int override_;
    const char* effect;
  } rows[] = {{2, "EFFECT_SCRIPT_BUMPWO_FOURTY"}, {-1, "EFFECT_SCRIPT_BUMPWO_BASIC"},
              {3, "EFFECT_SCRIPT_BUMPWO_FOURTY_SOFT"}, {0, "EFFECT_SCRIPT_BUMPWO_BASIC"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.override_);
    q->dynamicShadowMethodOverride = row.override_;
    Start();
    q->DrawDynamicLight(0, 1);
    EXPECT_EQ(EffectsOf("room"), std::vector<std::string>{row.effect});
    EXPECT_EQ(q->dynamicShadowsMethod, 0);
  }
}

// The rooms holding the light: strictly inside in x and z and below the ceiling
// (the floor is not asked), visible and shown, without a bone tree; then the rooms
// linked to it that are visible and shown, unless it is exterior. Every other mark
// is cleared.
TEST_F(DynamicLightPass, RoomsHoldingTheLight) {
  const struct {
    const char* name;
    CVector light;
    int visible, shown, kind;
    bool tree;
    bool marked, linksMarked;
  } rows[] = {
      {"inside", {0, 0, 0}, 1, 1, 1, false, true, true},
      {"on the minX face", {-2, 0, 0}, 1, 1, 1, false, false, false},
      {"on the maxX face", {2, 0, 0}, 1, 1, 1, false, false, false},
      {"on the minZ face", {0, 0, -2}, 1, 1, 1, false, false, false},
      {"on the maxZ face", {0, 0, 2}, 1, 1, 1, false, false, false},
      {"on the ceiling", {0, 2, 0}, 1, 1, 1, false, false, false},
      {"above", {0, 3, 0}, 1, 1, 1, false, false, false},
      {"below the floor", {0, -10, 0}, 1, 1, 1, false, true, true},
      {"not visible", {0, 0, 0}, 0, 1, 1, false, false, false},
      {"not shown", {0, 0, 0}, 1, 0, 1, false, false, false},
      {"with a bone tree", {0, 0, 0}, 1, 1, 1, true, false, false},
      {"exterior: its links keep their marks off", {0, 0, 0}, 1, 1, 2, false, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    // Room 0 (box -2 .. 2) links rooms 1 (visible, shown), 2 (hidden), 3 (not shown),
    // a link past the table and room 4 (not linked, marked before).
    const int room = World("room", CVector{0, 0, 0}, row.kind, true);
    CObject3D* o = q->World[room];
    const float box[6] = {-2, 2, -2, 2, -2, 2};
    memcpy(o->Bounds, box, sizeof box);
    o->Status5 = row.visible;
    q->WorldVisible[room] = static_cast<unsigned char>(row.shown);
    if (row.tree) GiveTree(q, room);
    int linked[4];
    for (int k = 0; k < 4; ++k) linked[k] = World("far", CVector{100.0f + 10 * k, 0, 0}, 1, true);
    q->World[linked[1]]->Status5 = 0;
    q->WorldVisible[linked[2]] = 0;
    q->World[linked[3]]->Mark = 1;
    const short links[4] = {(short)linked[0], (short)linked[1], (short)linked[2], 500};
    memcpy(q->worldAdjacency[room], links, sizeof links);
    q->worldAdjacencyCount[room] = 4;
    Light(row.light, 1, 10);
    q->DynamicLightRooms(0);
    EXPECT_EQ(o->Mark, row.marked ? 1 : 0);
    EXPECT_EQ(q->World[linked[0]]->Mark, row.linksMarked ? 1 : 0);
    EXPECT_EQ(q->World[linked[1]]->Mark, 0);
    EXPECT_EQ(q->World[linked[2]]->Mark, 0);
    EXPECT_EQ(q->World[linked[3]]->Mark, 0);
  }
}

// What the light reaches (marked) and draws: a world object within half the range
// plus its radius (not a water surface while water is on), an added object within
// 0.8 x range plus its radius, drawn within its radius plus the smaller of the
// draw threshold over the attenuation and the range (the range alone for the
// projected map and without attenuation). Radius 1, range 10.
TEST_F(DynamicLightPass, WhatTheLightReaches) {
  const struct {
    const char* name;
    bool world;
    float d;
    int kind;
    float threshold, attenuation;
    bool water;
    bool marked, drawn;
  } rows[] = {
      {"world, inside half the range", true, 5.9f, QEL::DYN_POINT, 100, 1, false, true, true},
      {"world, beyond half the range", true, 6.1f, QEL::DYN_POINT, 100, 1, false, false, false},
      {"world water surface", true, 1, QEL::DYN_POINT, 100, 1, true, false, false},
      {"added, inside 0.8 x range", false, 8.9f, QEL::DYN_POINT, 100, 1, false, true, true},
      {"added, beyond 0.8 x range", false, 9.1f, QEL::DYN_POINT, 100, 1, false, false, false},
      {"added, inside the threshold", false, 4.9f, QEL::DYN_POINT, 4, 1, false, true, true},
      {"added, beyond the threshold", false, 5.1f, QEL::DYN_POINT, 4, 1, false, true, false},
      {"added, threshold over attenuation 2", false, 5.1f, QEL::DYN_POINT, 8, 2, false, true, false},
      {"added, threshold over attenuation 2, inside", false, 4.9f, QEL::DYN_POINT, 8, 2, false, true, true},
      {"added, spot light: the threshold too", false, 5.1f, QEL::DYN_SPOT, 4, 1, false, true, false},
      {"added, projected map: the range alone", false, 8.9f, QEL::DYN_SPOTMAP, 1, 1, false, true, true},
      {"added, no attenuation: the range alone", false, 8.9f, QEL::DYN_POINT, 1, 0, false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    q->LightDrawThreshold = row.threshold;
    q->WaterEffect[0] = row.water ? 1 : 0;
    Light(CVector{0, 0, 0}, row.attenuation, 10);
    const CVector p = {row.d, 0, 0};
    CObject3D* o = row.world ? q->World[Room("object", p)] : q->Added[Added("object", p)];
    if (row.water) o->nPlanes = 1;
    o->Mark = 7;
    Start();
    q->DynamicLightDraws(0, row.kind, false, 5);
    EXPECT_EQ(o->Mark, row.marked ? 1 : 0);
    EXPECT_EQ(DrawsOf("object").size(), row.drawn ? 1u : 0u);
  }
}

// Added objects that are reached but never drawn by the lit draws.
TEST_F(DynamicLightPass, AddedObjectsNeverDrawn) {
  const struct {
    const char* name;
    int env, order, status, lit, shown, visible, onlyActive, onlyShadow;
    bool buffer, drawn;
  } rows[] = {
      {"plain", 0, 0, 0, 1, 1, 1, 0, 0, true, true},
      {"environment mapped 2", 2, 0, 0, 1, 1, 1, 0, 0, true, false},
      {"environment mapped 3", 3, 0, 0, 1, 1, 1, 0, 0, true, false},
      {"draw order 2", 0, 2, 0, 1, 1, 1, 0, 0, true, false},
      {"draw order -2", 0, -2, 0, 1, 1, 1, 0, 0, true, false},
      {"glass", 0, 0, 4, 1, 1, 1, 0, 0, true, false},
      {"not lit by the dynamic lights", 0, 0, 0, 0, 1, 1, 0, 0, true, false},
      {"shown, but not as 1", 0, 0, 0, 1, 2, 1, 0, 0, true, false},
      {"not visible", 0, 0, 0, 1, 1, 0, 0, 0, true, false},
      {"shadow only while active", 0, 0, 0, 1, 1, 1, 1, 1, true, false},
      {"shadow only while not active", 0, 0, 0, 1, 1, 1, 0, 1, true, true},
      {"no vertex buffer", 0, 0, 0, 1, 1, 1, 0, 0, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    const int n = Added("object", CVector{0, 0, 2});
    CObject3D* o = q->Added[n];
    o->Env = static_cast<unsigned char>(row.env);
    o->DrawOrder = static_cast<short>(row.order);
    o->Status = row.status;
    o->Lit = row.lit;
    o->Status5 = row.visible;
    q->AddedVisible[n] = static_cast<unsigned char>(row.shown);
    q->onlyShadowsActive = row.onlyActive;
    q->AddedOnlyShadows[n] = static_cast<unsigned char>(row.onlyShadow);
    if (!row.buffer) {
      names.erase(q->AddedVB[n]);
      DELETEVERTEXBUFFER(q->AddedVB[n]);
      q->AddedVB[n] = nullptr;
    }
    Start();
    q->DynamicLightDraws(0, QEL::DYN_POINT, false, 0);
    EXPECT_EQ(DrawsOf("object").size(), row.drawn ? 1u : 0u);
    if (!row.buffer) {
      EXPECT_TRUE(SeenDraws().empty());
    }
  }
}

// The order of the added objects: those drawn before, then the sorted ones farthest
// from the camera first, then those drawn after, class by class (environment-mapped
// ones in a later sweep, after every class-0 object).
TEST_F(DynamicLightPass, AddedObjectsOrder) {
  const struct {
    const char* name;
    CVector p;  // the camera stands at (0, 5, -20)
    int order, env;
  } objects[] = {
      {"after", {1, 0, 0}, 1, 0},       {"env before", {0, 1, 0}, -1, 1}, {"near", {0, 0, -3}, 0, 0},
      {"before", {0, 0, 1}, -1, 0},     {"far", {0, 0, 3}, 0, 0},         {"middle", {0, -1, 0}, 0, 0},
      {"before 2", {0, 0, 2}, -1, 0},   {"keyed", {0, 0, -1}, 0, 0},
  };
  for (const auto& o : objects) {
    const int n = Added(o.name, o.p);
    q->Added[n]->DrawOrder = static_cast<short>(o.order);
    q->Added[n]->Env = static_cast<unsigned char>(o.env);
  }
  // Keyed: class 1, drawn with the plain morph effect and its interpolant.
  CObject3D* keyed = q->Added[7];
  keyed->nKeys = 2;
  keyed->KeyRatio = 0.25f;
  Start();
  q->DynamicLightDraws(0, QEL::DYN_POINT, false, 0);
  const std::vector<std::string> expected = {"before", "before 2", "far", "middle", "near", "after", "keyed",
                                             "env before"};
  EXPECT_EQ(DrawOrder(), expected);
  EXPECT_EQ(q->addedSortCount, 8);
  EXPECT_EQ(EffectsOf("keyed"), std::vector<std::string>{"EFFECT_SCRIPT_BUMPWO_MORPH_BASIC"});
  EXPECT_EQ(EffectsOf("near"), std::vector<std::string>{"EFFECT_SCRIPT_BUMPWO_BASIC"});
  float interpolant[4] = {};
  ASSERT_TRUE(DrawVector(DrawsOf("keyed")[0], "Interpolant", interpolant));
  EXPECT_EQ(interpolant[0], 0.25f);
}

// The states of the lit draws: normal drawing without shadows; shadowed under
// methods 0 and 1, colour drawing under the stencil test that passes where it is
// zero; under methods 2 and 3 the stencil is not consulted. A shadowed pass is
// counted and leaves the stencil marked dirty. The dynamic lights' depth bias
// throughout.
TEST_F(DynamicLightPass, LitDrawStates) {
  const int room = Room("room", CVector{1, 0, 0});
  const int box = Added("box", CVector{0, 0, 2});
  (void)room, (void)box;
  const struct {
    int method;
    bool shadowed;
    int target, stencil;  // -1: none given
  } rows[] = {
      {0, false, 20, -1}, {1, false, 20, -1}, {0, true, 21, 25},
      {1, true, 21, 25},  {2, true, 20, -1},  {3, true, 20, -1},
  };
  // The projected map's reach stage sets culling again before this scene's objects.
  for (int kind : {(int)QEL::DYN_POINT, (int)QEL::DYN_SPOTMAP}) {
    Start();
    q->DynamicLightDraws(0, kind, false, 0);
    ASSERT_GE(PassStates().size(), 2u);
    const bool map = kind == QEL::DYN_SPOTMAP;
    EXPECT_EQ(PassStates()[0].kind, 4);
    EXPECT_EQ(PassStates()[0].value, map ? 1 : 5);
    EXPECT_EQ(PassStates()[1].value, map ? 5 : 1);
  }
  dyn_zbias_value = 4;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method * 10 + row.shadowed);
    q->dynamicShadowsMethod = row.method;
    q->stencilClean = 1;
    DRAWDYNAMICLIGHTSSHADOWS_NB = 0;
    Start();
    q->DynamicLightDraws(0, QEL::DYN_POINT, row.shadowed, 0);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 2u);
    for (const SeenDraw& d : draws) {
      const int at = LogIndex(d);
      EXPECT_EQ(StateBefore(9, at), row.target);
      EXPECT_EQ(StateBefore(12, at), row.stencil);
      EXPECT_EQ(StateBefore(11, at), 4);
      EXPECT_EQ(StateBefore(18, at), 65);
    }
    EXPECT_EQ(DRAWDYNAMICLIGHTSSHADOWS_NB, row.shadowed ? 1 : 0);
    EXPECT_EQ(q->stencilClean, row.shadowed ? 0 : 1);
  }
  dyn_zbias_value = 0;
}

// The effect an object is drawn with: its own field for the pass kind (the first
// when the plain selector holds the family without shadows, BASIC or SPM, else the
// second), else the plain selector. The projected map goes on texture stage 1.
TEST_F(DynamicLightPass, OwnEffectsByPassKind) {
  const int room = Room("room", CVector{1, 0, 0});
  const int plainRoom = Room("plain room", CVector{-1, 0, 0});
  const int box = Added("box", CVector{0, 0, 2});
  struct Field {
    AddedContext field;
    int effect;
  };
  const Field fields[] = {{CTX_LIGHT, FX_BUMPWO_A_BASIC},
                          {CTX_LIGHT_SPOT_MAPPING, FX_BUMPWO_D_BASIC},
                          {CTX_SHADOW_FOURTY, FX_BUMPWO_A_FOURTY},
                          {CTX_SHADOW_SPOTLIGHT, FX_BUMPWO_SPOT_SOFT},
                          {CTX_SHADOW_SPOT, FX_BUMPWO_SPOTM}};
  for (CObject3D* o : {q->World[room], q->Added[box]})
    for (const Field& f : fields) o->PassContexts[f.field] = q->SceneEffects[f.effect];
  const struct {
    const char* name;
    int kind, set;
    const char* own;
    const char* fallback;
  } rows[] = {
      {"point, without shadows", QEL::DYN_POINT, QEL::VARIANT_BASIC, "EFFECT_SCRIPT_BUMPWO_A_BASIC",
       "EFFECT_SCRIPT_BUMPWO_BASIC"},
      {"point, four maps", QEL::DYN_POINT, QEL::VARIANT_FOURTY, "EFFECT_SCRIPT_BUMPWO_A_FOURTY",
       "EFFECT_SCRIPT_BUMPWO_FOURTY"},
      {"spot, without shadows", QEL::DYN_SPOT, QEL::VARIANT_BASIC, "EFFECT_SCRIPT_BUMPWO_A_BASIC",
       "EFFECT_SCRIPT_BUMPWO_BASIC"},
      {"spot, spot map", QEL::DYN_SPOT, QEL::VARIANT_SPOT, "EFFECT_SCRIPT_BUMPWO_SPOT_SOFT",
       "EFFECT_SCRIPT_BUMPWO_SPOT"},
      {"projected map", QEL::DYN_SPOTMAP, QEL::VARIANT_SPM, "EFFECT_SCRIPT_BUMPWO_D_BASIC",
       "EFFECT_SCRIPT_BUMPWO_SPM"},
      {"projected map with a spot map", QEL::DYN_SPOTMAP, QEL::VARIANT_SPOTM, "EFFECT_SCRIPT_BUMPWO_SPOTM",
       "EFFECT_SCRIPT_BUMPWO_SPOTM"},
      {"projected map, BASIC family: not the unshadowed one", QEL::DYN_SPOTMAP, QEL::VARIANT_BASIC,
       "EFFECT_SCRIPT_BUMPWO_SPOTM", "EFFECT_SCRIPT_BUMPWO_BASIC"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->SelectVariantSet(row.set);
    api->SetTexture2(1023);
    Start();
    q->DynamicLightDraws(0, row.kind, false, 7);
    EXPECT_EQ(EffectsOf("room"), std::vector<std::string>{row.own});
    EXPECT_EQ(EffectsOf("box"), std::vector<std::string>{row.own});
    EXPECT_EQ(EffectsOf("plain room"), std::vector<std::string>{row.fallback});
    EXPECT_EQ(api->textures[1], row.kind == QEL::DYN_SPOTMAP ? 7 : 1023);
  }
  (void)plainRoom;
  q->SelectVariantSet(QEL::VARIANT_BASIC);
}

// The light's view, colour, attenuation and range on the plain lit effects; the
// projected map also gives them, with "MULTI", to the script shaders that some
// object of the scene names as a projected-map effect, reached or not; a shader
// nobody names keeps what it had.
TEST_F(DynamicLightPass, LightOnTheEffectsAndTheProjectedMapsShaders) {
  Light(CVector{1, 2, 3}, 4, 10);
  const int room = Room("room", CVector{1, 0, 0});
  const int far = Added("far", CVector{0, 0, 500});
  CVertexBuffer* named = ScriptShader(3);
  CVertexBuffer* unused = ScriptShader(5);
  CVertexBuffer* shadowed = ScriptShader(7);
  q->World[room]->PassContexts[CTX_LIGHT_SPOT_MAPPING] = named;
  q->Added[far]->PassContexts[CTX_SHADOW_SPOT] = shadowed;
  const float sentinel[4] = {-9, -9, -9, -9};
  auto value = [](CVertexBuffer* fx, const char* name) {
    const Env* e = drawfixture::Parameter(fx, name);
    // A parameter the effect does not hold reads as NaN: equal to nothing.
    return e ? std::vector<float>(e->value_vector, e->value_vector + 3) : std::vector<float>(3, NAN);
  };
  const std::vector<float> light = {1, 2, 3}, color = {1, 0.5f, 0.25f}, range = {10, 7, 0.33333333f};
  // The renderer's reflection is not the lit draws': they see the scene unmirrored.
  CMatrix identity;
  identity.Id();
  api->reflection.Id();
  api->reflection.Translation(5, 6, 7);
  const CVector multi = VECTOR_MULTI;
  VECTOR_MULTI = CVector{0.5f, 0.25f, 0.125f};
  for (int kind : {QEL::DYN_POINT, QEL::DYN_SPOTMAP}) {
    SCOPED_TRACE(kind);
    for (CVertexBuffer* fx : {named, unused, shadowed})
      for (const char* p : {"MULTI", "Light", "Color", "Attenuation", "Range"})
        fx->setVector4(p, CVector4{sentinel[0], sentinel[1], sentinel[2], sentinel[3]});
    CVertexBuffer* const viewed[5] = {q->currentBumpWOEffects(0), q->currentBumpWOMorphEffects(0),
                                      q->currentBumpWOEffects(2), q->currentBumpWOMorphEffects(2),
                                      q->currentBumpWOEffects(1)};
    for (CVertexBuffer* fx : viewed) fx->setMatrix("REFLEC", api->reflection);
    Start();
    q->DynamicLightDraws(0, kind, false, 0);
    const bool map = kind == QEL::DYN_SPOTMAP;
    for (CVertexBuffer* fx : {named, shadowed}) {
      EXPECT_EQ(value(fx, "Light"), map ? light : std::vector<float>(3, -9));
      EXPECT_EQ(value(fx, "Color"), map ? color : std::vector<float>(3, -9));
      EXPECT_EQ(value(fx, "Attenuation")[0], map ? 0.25f : -9);
      const std::vector<float> multiGiven = {0.5f, 0.25f, 0.125f};
      EXPECT_EQ(value(fx, "MULTI"), map ? multiGiven : std::vector<float>(3, -9));
      const std::vector<float> r = value(fx, "Range");
      EXPECT_NEAR(r[0], map ? 10 : -9, 1e-5f);
      EXPECT_NEAR(r[1], map ? 7 : -9, 1e-5f);
      EXPECT_NEAR(r[2], map ? 0.33333333f : -9, 1e-5f);
    }
    for (const char* p : {"MULTI", "Light", "Color", "Attenuation", "Range"})
      EXPECT_EQ(value(unused, p), std::vector<float>(3, -9)) << p;
    // The point light's family also has "A" effects; the spot families do not.
    for (int k = 0; k < 5; ++k) {
      const Env* reflection = drawfixture::Parameter(viewed[k], "REFLEC");
      ASSERT_TRUE(reflection);
      const bool given = k < 4 || !map;
      EXPECT_EQ(memcmp(reflection->value_matrix, identity.m, sizeof identity.m) == 0, given) << k;
    }
    for (CVertexBuffer* fx : {q->currentBumpWOEffects(0), q->currentBumpWOMorphEffects(0)}) {
      EXPECT_EQ(value(fx, "Light"), light);
      EXPECT_EQ(value(fx, "Color"), color);
      EXPECT_EQ(value(fx, "Attenuation")[0], 0.25f);
      const std::vector<float> r = value(fx, "Range");
      ASSERT_EQ(r.size(), 3u);
      EXPECT_NEAR(r[2], range[2], 1e-6f);
    }
  }
  VECTOR_MULTI = multi;
  api->reflection.Id();
}

// A bone tree is drawn lit within its radius plus 4, or within the range, whatever
// half the range says; not when the room it stands in is unlit, it is shadow only,
// or not shown. Its draw is the tree's own (not the world objects' lit draw).
TEST_F(DynamicLightPass, BoneTreesWithinTheirReach) {
  const struct {
    const char* name;
    float d, range;
    int zoneLit, shown, onlyShadow;
    bool drawn;
  } rows[] = {
      {"3.9 beyond its radius at range 2", 4.9f, 2, -1, 1, 0, true},
      {"4.1 beyond its radius at range 2", 5.1f, 2, -1, 1, 0, false},
      {"within the range", 8, 10, -1, 1, 0, true},
      {"in a lit room", 1, 10, 1, 1, 0, true},
      {"in an unlit room", 1, 10, 0, 1, 0, false},
      {"not shown", 1, 10, -1, 0, 0, false},
      {"shadow only", 1, 10, -1, 1, 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    const int room = Room("room", CVector{0, 100, 0});
    q->World[room]->Lit = row.zoneLit > 0;
    const int n = Tree("tree", CVector{row.d, 0, 0}, 1);
    q->World[n]->Status4 = row.zoneLit >= 0 ? room : -1;
    q->WorldVisible[n] = static_cast<unsigned char>(row.shown);
    q->onlyShadowsActive = 1;
    q->WorldOnlyShadows[n] = static_cast<unsigned char>(row.onlyShadow);
    Light(CVector{0, 0, 0}, 1, row.range);
    Start();
    q->DynamicLightDraws(0, QEL::DYN_POINT, false, 0);
    EXPECT_EQ(EffectsOf("tree"), row.drawn ? std::vector<std::string>{"EFFECT_SCRIPT_BUMP2_BASIC"}
                                           : std::vector<std::string>{});
  }
}

// A bone tree's own effect follows the pass kind while it is drawn lit; the
// scene's single-light kind is back afterwards.
TEST_F(DynamicLightPass, BoneTreesTakeThePassKindsEffects) {
  const int n = Tree("tree", CVector{1, 0, 0}, 1);
  CObject3D* o = q->World[n];
  o->PassContexts[CTX_SHADOW_FOURTY] = q->SceneEffects[FX_BUMP2_FOURTY];
  o->PassContexts[CTX_SHADOW_SPOTLIGHT] = q->SceneEffects[FX_BUMP2_SPOT_SOFT];
  o->PassContexts[CTX_SHADOW_SPOT] = q->SceneEffects[FX_BUMP2_SPOTM_SOFT];
  const struct {
    int kind, set;
    const char* effect;
  } rows[] = {{QEL::DYN_POINT, QEL::VARIANT_FOURTY, "EFFECT_SCRIPT_BUMP2_FOURTY"},
              {QEL::DYN_SPOT, QEL::VARIANT_SPOT, "EFFECT_SCRIPT_BUMP2_SPOT_SOFT"},
              {QEL::DYN_SPOTMAP, QEL::VARIANT_SPOTM, "EFFECT_SCRIPT_BUMP2_SPOTM_SOFT"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    q->SelectVariantSet(row.set);
    q->singleLightKind = 9;
    Start();
    q->DynamicLightDraws(0, row.kind, false, 0);
    EXPECT_EQ(EffectsOf("tree"), std::vector<std::string>{row.effect});
    EXPECT_EQ(q->singleLightKind, 9);
  }
  q->singleLightKind = 0;
  q->SelectVariantSet(QEL::VARIANT_BASIC);
}

// The secondary scenes' added objects: reached when they cast shadows and are shown,
// drawn only when shown as exactly 1 (the shadow-only rule does not apply there),
// in their placement; their bone trees stand in this scene's rooms. The frame's
// containers are back after them.
TEST_F(DynamicLightPass, SecondaryScenesObjects) {
  SecondaryScene* slot = Secondary();
  QEL* s = slot->scene;
  slot->textures = &secondaryTextures;
  q->SelectVariantSet(QEL::VARIANT_BASIC);
  const int lit = Room("lit room", CVector{0, 100, 0});
  const int dark = Room("dark room", CVector{0, 100, 10});
  q->World[dark]->Lit = 0;
  // Reached from where its matrix stands before the placement: radius 1 plus the
  // range 10, or the range.
  const struct {
    const char* name;
    int shown, shadow;
    float x;
    bool drawn;
  } rows[] = {{"placed", 1, 1, 3, true},
              {"shown as 2", 2, 1, 3, false},
              {"casts no shadow", 1, 0, 3, false},
              {"shadow only", 1, 1, 3, true},
              {"beyond the range, within it and the radius", 1, 1, 10.5f, true},
              {"beyond the range and the radius", 1, 1, 11.5f, false}};
  const int count = sizeof rows / sizeof rows[0];
  q->onlyShadowsActive = 1;
  CMatrix placed;
  placed.Id();
  placed.Translation(2, 0, 0);
  for (int i = 0; i < count; ++i) {
    const int n = Added(rows[i].name, CVector{50, 0, 0}, 1, s);
    CObject3D* o = s->Added[n];
    // Its own location is near the light; its matrix within reach, but not yet the
    // placement it is drawn with.
    o->Coo = CVector{1, 0, 0};
    o->M.Id();
    o->M.Translation(rows[i].x, 0, 0);
    s->AddedVisible[n] = static_cast<unsigned char>(rows[i].shown);
    o->Lights[0].Shadow = rows[i].shadow;
    s->AddedOnlyShadows[n] = 1;
    slot->addedZones[n] = static_cast<short>(lit);
    slot->SetPlacedAddedMatrix(n, placed);
  }
  // Two bone trees: one in this scene's lit room, one in its unlit room (the
  // secondary scene's own world objects of those numbers say the opposite).
  for (int k = 0; k < 2; ++k) {
    CObject3D* o = PlacedCube(k == 0 ? "tree in the lit room" : "tree in the dark room", CVector{50, 0, 0}, 1);
    o->Status5 = 1;
    o->Lit = k == 0 ? 0 : 1;
    const int n = s->nbWorld++;
    s->World[n] = o;
    s->WorldVisible[n] = 1;
    s->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    names[s->WorldVB[n]] = o->Name;
    GiveTree(s, n);
    slot->worldZones[n] = static_cast<short>(k == 0 ? lit : dark);
    slot->SetPlacedWorldMatrix(n, placed);
  }
  CTextureAPIContainer* frame = api->textureContainer;
  Start();
  q->DrawDynamicLight(0, 0);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(rows[i].name);
    const std::vector<SeenDraw> draws = DrawsOf(rows[i].name);
    ASSERT_EQ(draws.size(), rows[i].drawn ? 1u : 0u);
    if (!rows[i].drawn) continue;
    EXPECT_EQ(s->Added[i]->Status4, lit);
    EXPECT_EQ(s->AddedGround[i], lit);
    EXPECT_EQ(s->Added[i]->M.Translation().x, 2);
    float world[16] = {};
    ASSERT_TRUE(DrawMatrix(draws[0], "WORLD", world));
    EXPECT_EQ(world[12], 2);
  }
  EXPECT_EQ(DrawsOf("tree in the lit room").size(), 1u);
  EXPECT_TRUE(DrawsOf("tree in the dark room").empty());
  EXPECT_EQ(s->World[0]->Status4, lit);
  EXPECT_EQ(s->World[0]->M.Translation().x, 2);
  EXPECT_EQ(api->textureContainer, frame);
}

// Without shadows under method 0 a stencil left marked is cleaned once and the
// pass ends with it clean; no other method cleans it without shadows. The lit draws
// run in normal drawing mode, and the selectors end on the BASIC family.
TEST_F(DynamicLightPass, WithoutShadows) {
  Room("room", CVector{1, 0, 0});
  const struct {
    int method, clean;
    int clears, cleanAfter;
  } rows[] = {{0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 1, 0, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method * 10 + row.clean);
    q->dynamicShadowsMethod = row.method;
    q->stencilClean = row.clean;
    Start();
    q->DrawDynamicLight(0, 0);
    EXPECT_EQ(Clears(), row.clears);
    EXPECT_EQ(q->stencilClean, row.cleanAfter);
    const std::vector<SeenDraw> draws = DrawsOf("room");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(EffectName(q, draws[0].effect), "EFFECT_SCRIPT_BUMPWO_BASIC");
    EXPECT_EQ(StateBefore(9, LogIndex(draws[0])), 20);
    EXPECT_FALSE(StateGiven(12, 25));
    EXPECT_EQ(LitSelectors(q), Family("BASIC"));
  }
}

// With shadows, when no part of the four maps (nor any volume) draws a caster: not
// shadowed, no stencil mask, normal drawing; method 1 still cleans a marked stencil
// once; methods 2 and 3 light with the four maps' family, and every method ends on
// the BASIC family, the single map's receivers (also in the secondary scenes) and
// the four maps' usual view.
TEST_F(DynamicLightPass, ShadowsWithoutCasters) {
  QEL* s = Secondary()->scene;
  q->SelectVariantSet(QEL::VARIANT_BASIC);
  // Lit, but set to cast no shadows: the four maps do not read castsShadow, only
  // this tag, and level geometry in reach always casts.
  const int lit = Added("room", CVector{1, 0, 0});
  q->Added[lit]->Status2 |= 8;
  const struct {
    int method;
    const char* effect;
    int clears;
  } rows[] = {{0, "EFFECT_SCRIPT_BUMPWO_BASIC", 1},  // the volume stage cleans a marked stencil
              {1, "EFFECT_SCRIPT_BUMPWO_BASIC", 1},
              {2, "EFFECT_SCRIPT_BUMPWO_FOURTY", 0},
              {3, "EFFECT_SCRIPT_BUMPWO_FOURTY_SOFT", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    q->dynamicShadowsMethod = row.method;
    q->stencilClean = 0;
    q->currentShadowMapEffect() = s->currentShadowMapEffect() = nullptr;
    q->fourtyFov = 1;
    q->fourtyAspect = 2;
    DRAWDYNAMICLIGHTSSHADOWS_NB = 0;
    Start();
    q->DrawDynamicLight(0, 1);
    const std::vector<SeenDraw> draws = DrawsOf("room");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(EffectName(q, draws[0].effect), row.effect);
    EXPECT_EQ(StateBefore(9, LogIndex(draws[0])), 20);
    EXPECT_FALSE(StateGiven(12, 25));
    EXPECT_EQ(Clears(), row.clears);
    EXPECT_EQ(DRAWDYNAMICLIGHTSSHADOWS_NB, 0);
    EXPECT_EQ(LitSelectors(q), Family("BASIC"));
    EXPECT_EQ(s->currentBumpWOEffects(0), q->SceneEffects[FX_BUMPWO_BASIC]);
    if (row.method == 0) continue;
    EXPECT_EQ(q->currentShadowMapEffect(), q->SceneEffects[FX_SHADOWMAPPING1]);
    EXPECT_EQ(q->currentShadowMapTreeEffect(), q->SceneEffects[FX_SHADOWMAPPING1_TREE]);
    EXPECT_EQ(s->currentShadowMapEffect(), q->SceneEffects[FX_SHADOWMAPPING1]);
    EXPECT_EQ(s->currentShadowMapMorphEffect(), q->SceneEffects[FX_SHADOWMAPPING1_MORPH]);
    EXPECT_EQ(q->fourtyFov, ANGLE_FOURTY);
    EXPECT_EQ(q->fourtyAspect, 1.0f);
    EXPECT_EQ(q->stencilClean, row.method == 1 ? 1 : 0);
  }
}

// The four maps of the surface set in use (precision 0: textures -10 to -13) on
// texture stages 0 to 3 for the effects that read them (methods 2 and 3, whether a
// part drew a caster or not), or the probe target's copy alone on stage 0. Method 1
// reads them through the stencil: the pass binds nothing itself, the receivers'
// marking binds the four maps once a part drew a caster (the room), and a probe
// target changes nothing there.
TEST_F(DynamicLightPass, FourMapsOnTheTextureStages) {
  const int room = Room("room", CVector{1, 0, 0});
  const struct {
    int method, probe;
    bool caster;
    int stages[4];
    bool probeCopy;
  } rows[] = {
      {1, 0, false, {1023, 1023, 1023, 1023}, false},  {1, 0, true, {-10, -11, -12, -13}, false},
      {1, 50040, true, {-10, -11, -12, -13}, false},   {2, 0, false, {-10, -11, -12, -13}, false},
      {2, 0, true, {-10, -11, -12, -13}, false},       {3, 0, true, {-10, -11, -12, -13}, false},
      {2, 50040, true, {-3, 1023, 1023, 1023}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method * 1000000 + row.probe * 10 + row.caster);
    q->dynamicShadowsMethod = row.method;
    q->fourtyProbeTarget = row.probe;
    q->WorldVisible[room] = row.caster;
    for (int stage = 0; stage < 4; ++stage) api->SetTexture(stage, 1023);
    DRAWDYNAMICLIGHTSSHADOWS_NB = 0;
    Start();
    q->DrawDynamicLight(0, 1);
    EXPECT_EQ(DRAWDYNAMICLIGHTSSHADOWS_NB, row.caster ? 1 : 0);
    for (int stage = 0; stage < 4; ++stage) EXPECT_EQ(api->textures[stage], row.stages[stage]) << stage;
    const std::vector<std::string> sequence = Sequence();
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "target 50040") > 0, row.probeCopy);
  }
  q->fourtyProbeTarget = 0;
}

// A light outside the table, a pass kind that does not exist, or no renderer: nothing
// is drawn and nothing changes.
TEST_F(DynamicLightPass, RefusedInput) {
  Room("room", CVector{1, 0, 0});
  q->dynamicShadowMethodOverride = 2;
  q->dynamicShadowsMethod = 1;
  for (int light : {-1, (int)RENDER_LIGHTS}) {
    SCOPED_TRACE(light);
    Start();
    q->DrawDynamicLight(light, 1);
    q->DynamicLightDraws(light, QEL::DYN_POINT, false, 0);
    q->DynamicLightRooms(light);
    EXPECT_TRUE(SeenDraws().empty());
    EXPECT_TRUE(PassStates().empty());
    EXPECT_EQ(q->dynamicShadowsMethod, 1);
    EXPECT_EQ(DRAWDYNAMICLIGHTS_NB, 0);
  }
  for (int kind : {-1, (int)QEL::DYN_SPOTMAP + 1}) {
    Start();
    q->DynamicLightDraws(0, kind, true, 0);
    EXPECT_TRUE(SeenDraws().empty());
    EXPECT_EQ(DRAWDYNAMICLIGHTSSHADOWS_NB, 0);
  }
  q->Renderer = nullptr;
  EXPECT_EQ(q->DynamicLightEntry(), 1);
  EXPECT_EQ(q->dynamicShadowsMethod, 1);
  q->DrawDynamicLight(0, 1);
  q->DynamicLightDraws(0, QEL::DYN_POINT, false, 0);
  q->DynamicLightEnd(3);
  EXPECT_EQ(q->dynamicShadowsMethod, 1);
  q->Renderer = api;
}

}  // namespace
