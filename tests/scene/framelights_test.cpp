// The lights that added objects carry, on the recording device: which lights a
// frame accepts (view, rooms, distances, the "always" bit, the end of the light
// table), what each light's pass is given and in what order (seen through the
// scene's dynamic hooks, which run around every pass), the fall-off and map radius
// of the soft effects, the script's fall-off, and the reduced passes inside a
// reflection.
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "ambientpass_fixture.h"  // PassStates, RecordPassState
#include "draw_fixture.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/addeddraw.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

// The soft projected-map (A), soft spot (B) and soft four-part (C) effects, and
// the projected-map effects of the plain (R1) and shadowed (R2) passes.
const std::vector<int> kSetA = {FX_BUMP2_SPOTM_SOFT, FX_BUMPWO_SPOTM_SOFT, FX_BUMPWO_MORPH_SPOTM_SOFT,
                                FX_MORPH_EMPTY_SPOTM_SOFT, FX_MORPH_PLAIN_SPOTM_SOFT};
const std::vector<int> kSetB = {FX_BUMP2_SPOT_SOFT, FX_BUMPWO_SPOT_SOFT, FX_BUMPWO_MORPH_SPOT_SOFT,
                                FX_MORPH_EMPTY_SPOT_SOFT, FX_MORPH_PLAIN_SPOT_SOFT};
const std::vector<int> kSetC = {FX_BUMP2_FOURTY_SOFT,       FX_BUMPWO_FOURTY_SOFT,         FX_BUMPWO_MORPH_FOURTY_SOFT,
                                FX_BUMPWO_A_FOURTY_SOFT,    FX_BUMPWO_A_MORPH_FOURTY_SOFT, FX_MORPH_EMPTY_FOURTY_SOFT,
                                FX_MORPH_PLAIN_FOURTY_SOFT};
const std::vector<int> kSetR1 = {FX_BUMP2_SPM, FX_BUMPWO_SPM, FX_BUMPWO_MORPH_SPM, FX_MORPH_EMPTY_SPM,
                                 FX_MORPH_PLAIN_SPM};
const std::vector<int> kSetR2 = {FX_BUMP2_SPOTM, FX_BUMPWO_SPOTM, FX_BUMPWO_MORPH_SPOTM, FX_MORPH_EMPTY_SPOTM,
                                 FX_MORPH_PLAIN_SPOTM};

const float kSentinel = 7.0f;
const float kAbsent = -1.0f;

const Env* Parameter(const CVertexBuffer* vb, const char* name) {
  if (!vb || !vb->effect) return nullptr;
  for (const CElement<Env>* e = vb->effect->parameters.First; e; e = e->next)
    if (strcmp(e->data.name, name) == 0) return &e->data;
  return nullptr;
}
// Component 0 of a vector parameter; kAbsent when never set.
float X(const CVertexBuffer* vb, const char* name) {
  const Env* e = Parameter(vb, name);
  return e ? e->value_vector[0] : kAbsent;
}

// What the scene showed its dynamic hooks: one record per hook run.
struct HookRun {
  bool after;
  int light, shadowing, details, type;
  int lightCount;
  CVector position;
  float color[3];
  float attenuation, range;
  int precision, addedOnly, actualLight, keepStates, methodContext, stencilClean;
  CVector multi;
  std::map<int, float> falloff, radius;  // by effect position, component 0
  std::vector<int> roomMarks;            // the world objects' pvsMark, 0 or 1
};

QEL* hookScene = nullptr;
std::vector<HookRun> runs;
char preIdentity, afterIdentity;  // the two hooks are told apart by their pointers
Fonction* const kPre = reinterpret_cast<Fonction*>(&preIdentity);
Fonction* const kAfter = reinterpret_cast<Fonction*>(&afterIdentity);

void RecordHook(void* f) {
  QEL* q = hookScene;
  C3DAPIBASE* r = q->Renderer;
  HookRun h;
  h.after = f == kAfter;
  h.light = q->preshaderLightValue;
  h.shadowing = q->preshaderShadowing;
  h.details = q->preshaderDetails;
  h.type = q->preshaderType;
  h.lightCount = r->lightCount;
  const CLight3D& l = r->lights[h.light >= 0 && h.light < RENDER_LIGHTS ? h.light : 0];
  h.position = CVector{l.pos[0], l.pos[1], l.pos[2]};
  memcpy(h.color, l.color, sizeof h.color);
  h.attenuation = l.attenuation;
  h.range = l.range;
  h.precision = q->shadowMappingPrecision;
  h.addedOnly = q->shadowVolumeAddedOnly;
  h.actualLight = globalActualLight;
  h.keepStates = r->keepStates;
  h.methodContext = q->shadowMethodContext;
  h.stencilClean = q->stencilClean;
  h.multi = VECTOR_MULTI;
  for (const std::vector<int>* set : {&kSetA, &kSetB, &kSetC, &kSetR1, &kSetR2})
    for (int p : *set) {
      h.falloff[p] = X(q->SceneEffects[p], "FALLOFF");
      h.radius[p] = X(q->SceneEffects[p], "Radius");
    }
  for (int j = 0; j < q->nbWorld; ++j) h.roomMarks.push_back(q->World[j] && q->World[j]->Mark != 0);
  runs.push_back(h);
}

// Only the hooks before the passes: one per pass, in call order.
std::vector<HookRun> Passes() {
  std::vector<HookRun> out;
  for (const HookRun& h : runs)
    if (!h.after) out.push_back(h);
  return out;
}

class CarriedLights : public RenderedSceneTest {
 protected:
  CVector savedMulti;
  std::vector<QEL*> others;
  std::vector<SecondaryScene*> slots;
  bool effects = false;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 0, 0};
    CMatrix view;
    view.View(q->Camera, q->Target - q->Camera, 0);
    api->LoadViewMatrix(view);
    q->ViewMatrix = view;
    q->ZFar = 100;
    q->ZFarShadows = 50;
    q->DynamicLightingData = 1;
    savedMulti = VECTOR_MULTI;
    VECTOR_MULTI = CVector{kSentinel, kSentinel, kSentinel};
    hookScene = q;
    runs.clear();
    SceneRunFunctionHook = RecordHook;
    q->PreShaderDynamic = kPre;
    q->aftershaderDynamic = kAfter;
    DRAWDYNAMICLIGHTS_NB = DRAWDYNAMICLIGHTSSHADOWS_NB = 0;  // the passes' counts start at none
    ASSERT_TRUE(api->BEGIN());
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    SceneRunFunctionHook = nullptr;
    q->PreShaderDynamic = nullptr;
    q->aftershaderDynamic = nullptr;
    hookScene = nullptr;
    while (q->SecondaryScenes.First) q->SecondaryScenes.DelEl(q->SecondaryScenes.First);
    for (SecondaryScene* s : slots) delete s;
    slots.clear();
    for (QEL* o : others) {
      EmptyScene(o);
      delete o;
    }
    others.clear();
    if (effects) q->shaders_kill();
    for (CVertexBuffer*& fx : q->ScriptShaders) {
      if (fx) DELETEVERTEXBUFFER(fx);
      fx = nullptr;
    }
    q->fullDrawDynamicLight = 0;
    q->dynamicShadowsMethod = 0;
    q->dynamicShadowMethodOverride = -1;
    q->shadowsMethod = 0;
    q->shadowMappingPrecision = 0;
    q->stencilClean = 0;
    q->onlyShadowsActive = 0;
    q->spotCloneDrawing = 0;
    q->LoadedAsSecondary = 0;
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
    VECTOR_MULTI = savedMulti;
    DRAWDYNAMICLIGHTS_NB = DRAWDYNAMICLIGHTSSHADOWS_NB = 0;
    globalActualLight = 0;
    RenderedSceneTest::TearDown();
  }

  // An empty scene bound again, its hooks back (emptying drops them).
  void Reset() {
    EmptyScene(q);
    q->Renderer = api;
    q->PreShaderDynamic = kPre;
    runs.clear();
  }
  // The effect table with every soft family, each named parameter of the sets
  // marked with the sentinel.
  void Effects() {
    q->shadowsMethod = 3;
    q->shaders_init();
    effects = true;
    for (const std::vector<int>* set : {&kSetA, &kSetB, &kSetC, &kSetR1, &kSetR2})
      for (int p : *set) {
        ASSERT_TRUE(q->SceneEffects[p]) << p;
        q->SceneEffects[p]->setVector("FALLOFF", CVector{kSentinel, kSentinel, kSentinel});
        q->SceneEffects[p]->setVector("Radius", CVector{kSentinel, kSentinel, kSentinel});
      }
  }

  // A shown, visible added object of side 1 at `at`, lit by dynamic lights,
  // standing in `zone`, without lights.
  int Carrier(CVector at, int zone = -1) {
    CObject3D* o = PlacedCube("carrier", at, 1);
    o->Status5 = 1;
    o->Lit = 1;
    o->Lights[0].Att = o->Lights[1].Att = -1;
    const int n = AddAdded(o);
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = o->Status4 = zone;
    return n;
  }
  // Light `slot` of object o at `offset` from it: a point light that lights every
  // object and casts shadows, as the editor makes one, with the given range and
  // precision byte.
  static CObjectLight& Give(CObject3D* o, int slot, CVector offset = {0, 0, 0}, float range = 2,
                            unsigned char quality = 1) {
    CObjectLight& l = o->Lights[slot];
    l.Pos = offset;
    l.Color.Init(1, 0.85f, 0.3f);
    l.Att = 0.5f;
    l.Range = range;
    l.Type = 0;
    l.World = 1;
    l.Quality = quality;
    l.Falloff = 0.042f;
    l.Rad = 1;
    l.Shadow = 1;
    return l;
  }
  CObjectLight& Give(int n, int slot, CVector offset = {0, 0, 0}, float range = 2, unsigned char quality = 1) {
    return Give(q->Added[n], slot, offset, range, quality);
  }
  // A room (world object of side s) at `at`.
  int Room(CVector at, float s, int kind = 0) {
    CObject3D* o = PlacedCube("room", at, s, kind);
    o->Status5 = 1;
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    return n;
  }
  // A scene registered as a secondary scene with its lights on.
  QEL* Secondary(SecondaryScene** slot) {
    QEL* s = new QEL;
    s->LoadedAsSecondary = 1;
    others.push_back(s);
    slots.push_back(new SecondaryScene);
    slots.back()->scene = s;
    slots.back()->lightsOn = 1;
    q->registerSecondaryScene(slots.back());
    *slot = slots.back();
    return s;
  }
  // Fills entries from..to-1 of the light table with a mark.
  void MarkTable(int from, int to) {
    for (int k = from; k < to; ++k) api->SetLightPoint(k, CVector{-9, -9, -9}, 0, 0, 0, 9, 9);
  }
};

// ---------------------------------------------------------------------------
// Which lights a frame accepts.

// Without an accepted light the frame's marks and counters are rewritten, and
// nothing else: VECTOR_MULTI, the effects' fall-off, the light table and its
// count stay; no hook runs. With the dynamic lights off nothing happens at all.
TEST_F(CarriedLights, NoAcceptedLightLeavesTheTableAndEffects) {
  Effects();  // with the soft method, whose effect refresh would set fall-off and radius
  q->stencilClean = 1;
  const int none = Carrier(CVector{0, 0, 0});                   // carries nothing
  Give(Carrier(CVector{0, 5, -40}), 0);                         // behind the camera
  Give(Carrier(CVector{0, 0, 300}), 1);                         // beyond the far distance
  const int hidden = Carrier(CVector{2, 0, 0});
  q->AddedVisible[hidden] = 2;  // shown only as 1 counts
  q->Added[none]->Status5 = 0;
  q->Added[hidden]->Lit = 0;
  api->lightCount = 3;
  MarkTable(0, 8);

  q->DynamicLightingData = 0;
  DRAWDYNAMICLIGHTS_NB = DRAWDYNAMICLIGHTSSHADOWS_NB = 5;
  q->DrawDynamicLighting(true);
  EXPECT_EQ(DRAWDYNAMICLIGHTS_NB, 5);
  EXPECT_EQ(q->Added[none]->Lit, 1);

  q->DynamicLightingData = 1;
  for (int& f : q->dynamicShadowMapFlags) f = 0;
  q->DrawDynamicLighting(true);
  EXPECT_EQ(DRAWDYNAMICLIGHTS_NB, 0);
  EXPECT_EQ(DRAWDYNAMICLIGHTSSHADOWS_NB, 0);
  for (int f : q->dynamicShadowMapFlags) EXPECT_EQ(f, 1);
  EXPECT_EQ(q->Added[none]->Lit, 0);    // its visibility
  EXPECT_EQ(q->Added[hidden]->Lit, 0);  // untouched
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(api->lightCount, 3);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(api->lights[k].pos[0], -9.0f) << k;
  EXPECT_EQ(VECTOR_MULTI.x, kSentinel);
  EXPECT_EQ(VECTOR_MULTI.z, kSentinel);
  for (const std::vector<int>* set : {&kSetA, &kSetB, &kSetC})
    for (int p : *set) EXPECT_EQ(X(q->SceneEffects[p], "FALLOFF"), kSentinel) << p;
  for (int p : kSetR1) EXPECT_EQ(X(q->SceneEffects[p], "Radius"), kSentinel) << p;
  EXPECT_EQ(api->keepStates, 0);
  EXPECT_EQ(q->stencilClean, 1);
}

// The first light passes when seen or "always", and in zone and near or
// "always"; the second only when seen, in zone and near.
TEST_F(CarriedLights, FirstAndSecondLightAcceptance) {
  const struct {
    const char* name;
    CVector at;
    int slot;
    unsigned char quality;
    bool accepted;
  } rows[] = {
      {"first, in view", {0, 0, 0}, 0, 1, true},
      {"first, behind the camera", {0, 5, -40}, 0, 1, false},
      {"first, behind the camera, always", {0, 5, -40}, 0, 8 | 1, true},
      {"first, beyond the far distance", {0, 5, 200}, 0, 1, false},
      {"first, beyond the far distance, always", {0, 5, 200}, 0, 8, true},
      {"second, in view", {0, 0, 0}, 1, 1, true},
      {"second, behind the camera, its byte 8", {0, 5, -40}, 1, 8, false},
      {"second, beyond the far distance, its byte 8", {0, 5, 200}, 1, 8, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    api->lightCount = 2;
    Give(Carrier(row.at), row.slot, {0, 0, 0}, 1, row.quality);
    q->DrawDynamicLighting(false);
    const std::vector<HookRun> passes = Passes();
    ASSERT_EQ(passes.size(), row.accepted ? 1u : 0u);
    if (row.accepted) {
      EXPECT_EQ(passes[0].light, 2);
      EXPECT_EQ(passes[0].details, row.slot == 0 ? row.quality & 3 : row.quality);
    }
    EXPECT_EQ(api->lightCount, 2);
  }
}

// Rooms: with the camera and the target in rooms, their rooms, the rooms they
// reach and the rooms overlapping a marked one (in index order) may hold lights;
// a light in any other room is left out. The camera outside every room, or the
// target in an exterior room, lets every room hold lights; so does the script's
// full drawing, which leaves the marks alone. The marks are read as the first
// light's hook sees them: each light's pass marks the rooms around itself.
TEST_F(CarriedLights, RoomsThatMayHoldLights) {
  enum { CAMERA, TARGET, LATE, CHAINED, BEYOND_LATE, APART, ROOMS };
  auto build = [&](bool cameraInside, int targetKind) {
    Reset();
    api->lightCount = 0;
    // Boxes along x (side 10): the target's room spans -5 to 5, CHAINED 3 to 13
    // (overlapping it), LATE 11 to 21 (overlapping only CHAINED, but walked before
    // CHAINED is marked), BEYOND_LATE 19 to 29 (overlapping only LATE), APART far off.
    Room(cameraInside ? q->Camera : CVector{0, 5, -100}, 10);
    Room(q->Target, 10, targetKind);
    Room(CVector{16, 0, 0}, 10);
    Room(CVector{8, 0, 0}, 10);
    Room(CVector{24, 0, 0}, 10);
    Room(CVector{-60, 0, 0}, 10);
    for (int room = 0; room < ROOMS; ++room) Give(Carrier(CVector{0, 0, 0}, room), 0, {0, 0, 0}, 1);
  };
  auto marks = [&]() {
    const std::vector<HookRun> passes = Passes();
    return passes.empty() ? std::vector<int>() : passes[0].roomMarks;
  };
  auto lit = [&]() {
    std::vector<int> out(ROOMS, 0);
    for (const HookRun& h : Passes()) out[h.light] = 1;  // carrier k stands in room k
    return out;
  };

  build(true, 0);
  q->DrawDynamicLighting(false);
  EXPECT_EQ(marks(), (std::vector<int>{1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(lit(), marks());

  build(false, 0);
  q->DrawDynamicLighting(false);
  EXPECT_EQ(marks(), (std::vector<int>(ROOMS, 1)));
  EXPECT_EQ(lit(), (std::vector<int>(ROOMS, 1)));

  build(true, 2);
  q->DrawDynamicLighting(false);
  EXPECT_EQ(marks(), (std::vector<int>(ROOMS, 1)));
  EXPECT_EQ(lit(), (std::vector<int>(ROOMS, 1)));

  build(true, 0);
  q->fullDrawDynamicLight = 1;
  for (int j = 0; j < ROOMS; ++j) q->World[j]->Mark = 0;
  q->DrawDynamicLighting(false);
  EXPECT_EQ(marks(), (std::vector<int>(ROOMS, 0)));
  EXPECT_EQ(lit(), (std::vector<int>(ROOMS, 1)));
}

// The table holds 1024 lights: carried lights are accepted only into free
// entries, nothing is written past the last, and the count is put back.
TEST_F(CarriedLights, LightTableEnd) {
  for (int i = 0; i < 3; ++i) Give(Carrier(CVector{(float)i, 0, 0}), 0, {0, 0, 0}, 1);
  for (int base : {1022, 1024}) {
    SCOPED_TRACE(base);
    runs.clear();
    api->lightCount = base;
    q->DrawDynamicLighting(false);
    std::vector<int> lights;
    for (const HookRun& h : Passes()) lights.push_back(h.light);
    EXPECT_EQ(lights, base == 1022 ? (std::vector<int>{1022, 1023}) : std::vector<int>{});
    EXPECT_EQ(api->lightCount, base);
  }
  // Inside a reflection the same end holds.
  api->focal = 768;
  api->lightCount = 1022;
  for (int i = 0; i < 3; ++i) q->AddedGround[i] = -1;
  for (int i = 0; i < 3; ++i) q->Added[i]->Lights[0].Quality = 8;
  EXPECT_EQ(q->DrawQuickDynamicLighting(0, 0, 64, 48), 1024);
  EXPECT_EQ(api->lightCount, 1022);
}

// ---------------------------------------------------------------------------
// What each light's pass is given.

// Owner and shadows: a light of its own object alone casts from that object only;
// one of every object whose carrier casts no shadow never casts; at the shadow
// distance or beyond no light casts; the frame may forbid shadows.
TEST_F(CarriedLights, OwnerAndShadows) {
  const struct {
    const char* name;
    bool ownOnly, noCast;
    float z;  // the light at (0, 5, z): d = z + 20 from the camera
    bool shadows;
    int owner, given, addedOnly;
  } rows[] = {
      {"every object", false, false, 10, true, -1, 1, -1},
      {"its own object", true, false, 10, true, 1, 1, 1},
      {"its own object, no shadows asked", true, false, 10, false, 1, 0, -1},
      {"every object, carrier casts no shadow", false, true, 10, true, -666, 0, -1},
      {"its own object, carrier casts no shadow", true, true, 10, true, 1, 1, 1},
      {"just inside the shadow distance", false, false, 29, true, -1, 1, -1},
      {"at the shadow distance", false, false, 30, true, -1, 0, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    api->lightCount = 0;
    Carrier(CVector{0, 0, 0});
    const int n = Carrier(CVector{0, 5, row.z});
    CObjectLight& l = Give(n, 0, {0, 0, 0}, 1);
    l.World = row.ownOnly ? 0 : 1;
    if (row.noCast) q->Added[n]->Status2 = 8;
    q->DrawDynamicLighting(row.shadows);
    const std::vector<HookRun> passes = Passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].shadowing, row.owner);
    EXPECT_EQ(q->carriedLights[0].owner, row.owner);
    EXPECT_EQ(q->CarriedLightShadows(0, row.shadows), row.given);
    // The casting object is named for the pass (seen by the hook after it).
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].addedOnly, -1);
    EXPECT_EQ(runs[1].addedOnly, row.addedOnly);
    EXPECT_EQ(q->shadowVolumeAddedOnly, -1);
  }
}

// Each light gets its pass in entry order, with the hooks around it: the light
// written at its entry (position in the world, colour, attenuation, range), its
// precision in force only during its pass, the frame's switches set for the
// passes and put back after them; the kind of pass and the spot's axis (+y, -y,
// turned by the carrier); the map's texture.
TEST_F(CarriedLights, PassesInOrder) {
  api->lightCount = 1;
  q->shadowMappingPrecision = 2;
  q->stencilClean = 1;
  const int point = Carrier(CVector{0, 0, 0});
  CObjectLight& a = Give(point, 0, {0, 1, 0}, 3, 0);
  a.Color.Init(0.25f, 0.5f, 0.75f);
  Give(point, 1, {1, 0, 0}, 2, 1);
  // A spot aiming down, on a carrier turned so that its +y is world +z.
  const int spot = Carrier(CVector{0, 0, 1});
  CObject3D* turned = q->Added[spot];
  const float rows[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 1, 1};
  memcpy(turned->M.m, rows, sizeof rows);
  Give(spot, 0, {0, 0, 0}, 2, 8).Type = -1;
  const int map = Carrier(CVector{1, 0, 0});
  CObjectLight& m = Give(map, 1, {0, 0, 0}, 2, 2);
  m.Type = 666;
  q->Added[map]->LightNT[1] = 37;

  q->DrawDynamicLighting(false);
  ASSERT_EQ(runs.size(), 8u);
  const int lights[4] = {1, 2, 3, 4};
  const int types[4] = {2, 2, 3, 4};
  const int details[4] = {0, 1, 0, 2};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const HookRun& before = runs[2 * k];
    const HookRun& after = runs[2 * k + 1];
    EXPECT_FALSE(before.after);
    EXPECT_TRUE(after.after);
    EXPECT_EQ(before.light, lights[k]);
    EXPECT_EQ(after.light, lights[k]);
    EXPECT_EQ(before.type, types[k]);
    EXPECT_EQ(before.details, details[k]);
    EXPECT_EQ(after.details, details[k]);
    EXPECT_EQ(after.precision, 2);  // the light's own only while its pass runs
    EXPECT_EQ(before.actualLight, -1);
    EXPECT_EQ(before.keepStates, 1);
    EXPECT_EQ(before.methodContext, 1);
    if (k == 0) {
      EXPECT_EQ(before.stencilClean, 0);  // later lights find what the passes before left
    }
    EXPECT_EQ(before.lightCount, 1);
    EXPECT_FLOAT_EQ(before.multi.x, SHADOW_DEPTH_SCALE);
    EXPECT_FLOAT_EQ(before.multi.z, SHADOW_DEPTH_BIAS);
  }
  EXPECT_EQ(runs[0].position.y, 1.0f);
  EXPECT_EQ(runs[0].range, 3.0f);
  EXPECT_EQ(runs[0].attenuation, 0.5f);
  EXPECT_EQ(runs[0].color[2], 0.75f);
  EXPECT_EQ(runs[2].position.x, 1.0f);
  EXPECT_EQ(runs[4].position.z, 1.0f);  // the turned carrier's translation
  EXPECT_EQ(q->carriedLights[4].mapTexture, 37);
  EXPECT_EQ(q->carriedLights[4].map, 1);
  EXPECT_EQ(q->carriedLights[3].spot, -(spot + 1));
  EXPECT_EQ(q->carriedLights[4].spot, map + 1);

  const CVector down = q->CarriedLightAxis(3);  // -y turned: -z
  EXPECT_EQ(down.x, 0.0f);
  EXPECT_EQ(down.y, 0.0f);
  EXPECT_EQ(down.z, -1.0f);

  EXPECT_EQ(api->lightCount, 1);
  EXPECT_EQ(api->keepStates, 0);
  EXPECT_EQ(q->shadowMethodContext, 0);
  EXPECT_EQ(q->shadowVolumeAddedOnly, -1);
  EXPECT_EQ(q->shadowMappingPrecision, 2);
  EXPECT_EQ(VECTOR_MULTI.x, kSentinel);
  EXPECT_EQ(VECTOR_MULTI.z, kSentinel);
}

// A spot or projected map aims along its carrier's +y, or -y for a negative type,
// turned with the carrier (its translation aside).
TEST_F(CarriedLights, SpotAxes) {
  const float turned[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 5, 6, 7, 1};
  const struct {
    int type;
    bool turn;
    CVector axis;
  } rows[] = {
      {1, false, {0, 1, 0}},
      {-1, false, {0, -1, 0}},
      {1, true, {0, 0, 1}},
      {-1, true, {0, 0, -1}},
      {-666, true, {0, 0, -1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    Reset();
    api->lightCount = 0;
    const int n = Carrier(CVector{0, 0, 0});
    if (row.turn) memcpy(q->Added[n]->M.m, turned, sizeof turned);
    Give(n, 0, {0, 0, 0}, 20).Type = row.type;
    q->DrawDynamicLighting(false);
    ASSERT_EQ(Passes().size(), 1u);
    const CVector axis = q->CarriedLightAxis(0);
    EXPECT_EQ(axis.x, row.axis.x);
    EXPECT_EQ(axis.y, row.axis.y);
    EXPECT_EQ(axis.z, row.axis.z);
  }
  EXPECT_EQ(q->CarriedLightAxis(-1).y, 1.0f);
  EXPECT_EQ(q->CarriedLightAxis(QEL::CARRIED_LIGHTS).y, 1.0f);
}

// Secondary scenes with their lights on add their carried lights after this
// scene's, in zone wherever they stand, shown ones only unless forced; they get
// this scene's shadow direction and their placement. Their lights of one object
// are drawn without shadows (that object is not one of this scene's).
TEST_F(CarriedLights, SecondaryScenesLights) {
  api->lightCount = 0;
  q->shadowLightVector = CVector{0, -1, 0};
  Give(Carrier(CVector{0, 0, 0}), 0, {0, 0, 0}, 1);
  Room(CVector{-60, 0, 0}, 10);  // this scene has rooms; the secondary objects stand in none of them
  SecondaryScene* slot = nullptr;
  QEL* other = Secondary(&slot);
  slot->savedTranslation = CVector{3, 0, 0};
  for (int j = 0; j < 2; ++j) {
    CObject3D* o = PlacedCube("theirs", CVector{(float)j, 0, 0}, 1);
    o->Lights[0].Att = o->Lights[1].Att = -1;
    Give(o, 0, {0, 0, 0}, 1).World = j == 0 ? 0 : 1;
    other->Added[j] = o;
    other->AddedVisible[j] = j == 0;
  }
  other->nbAdded = 2;
  other->AddedGround[0] = other->AddedGround[1] = 50;

  q->DrawDynamicLighting(true);
  std::vector<HookRun> passes = Passes();
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].actualLight, -1);
  EXPECT_EQ(passes[1].actualLight, 3);
  EXPECT_EQ(passes[1].shadowing, 0);
  EXPECT_EQ(runs[3].addedOnly, -1);
  EXPECT_EQ(q->CarriedLightShadows(1, true), 0);
  EXPECT_EQ(q->CarriedLightShadows(0, true), 1);
  EXPECT_EQ(other->shadowLightVector.y, -1.0f);
  EXPECT_EQ(other->placementTranslation.x, 3.0f);

  runs.clear();
  slot->forceDynamicLights = 1;
  q->DrawDynamicLighting(true);
  EXPECT_EQ(Passes().size(), 3u);

  runs.clear();
  slot->lightsOn = 0;
  q->DrawDynamicLighting(true);
  EXPECT_EQ(Passes().size(), 1u);

  runs.clear();
  slot->lightsOn = 1;
  q->LoadedAsSecondary = 1;
  q->DrawDynamicLighting(true);
  EXPECT_EQ(Passes().size(), 1u);
}

// "FALLOFF" and the map's "Radius" (1/r, -1/r, 0) by the dynamic shadow method
// and the kind of light, as each pass sees them; an empty slot of a set is skipped.
TEST_F(CarriedLights, FalloffAndRadiusOfEachLight) {
  Effects();
  q->shadowsMethod = 0;  // the frame's own effect refresh touches no fall-off
  const CVector4 unset = {kSentinel, kSentinel, kSentinel, kSentinel};
  const struct {
    const char* name;
    int method, type;
    std::vector<const std::vector<int>*> falloff, radius;
  } rows[] = {
      {"soft, projected map", 3, 666, {&kSetA}, {&kSetR1, &kSetR2, &kSetA}},
      {"soft, spot", 3, 1, {&kSetB}, {}},
      {"soft, point", 3, 0, {&kSetC}, {}},
      {"shadow maps in the effects, projected map", 2, -666, {&kSetC}, {&kSetR1, &kSetR2}},
      {"shadow maps in the effects, spot", 2, -1, {&kSetC}, {}},
      {"stencil, projected map", 0, 666, {&kSetC}, {&kSetR1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    api->lightCount = 0;
    for (const std::vector<int>* set : {&kSetA, &kSetB, &kSetC, &kSetR1, &kSetR2})
      for (int p : *set) {
        q->SceneEffects[p]->setVector4("FALLOFF", unset);
        q->SceneEffects[p]->setVector4("Radius", unset);
      }
    q->dynamicShadowsMethod = row.method;
    CObjectLight& l = Give(Carrier(CVector{0, 0, 0}), 0, {0, 0, 0}, 1);
    l.Type = row.type;
    l.Falloff = 0.3f;
    l.Rad = 4;
    q->DrawDynamicLighting(false);
    const std::vector<HookRun> passes = Passes();
    ASSERT_EQ(passes.size(), 1u);
    for (const std::vector<int>* set : {&kSetA, &kSetB, &kSetC}) {
      bool fed = false;
      for (const std::vector<int>* s : row.falloff) fed |= s == set;
      for (int p : *set) EXPECT_EQ(passes[0].falloff.at(p), fed ? 0.3f : kSentinel) << p;
    }
    for (const std::vector<int>* set : {&kSetA, &kSetR1, &kSetR2}) {
      bool fed = false;
      for (const std::vector<int>* s : row.radius) fed |= s == set;
      for (int p : *set) EXPECT_EQ(passes[0].radius.at(p) == 0.25f, fed) << p;
    }
  }

  // An empty slot in the set is passed over.
  runs.clear();
  CVertexBuffer* const kept = q->SceneEffects[FX_BUMPWO_SPOTM_SOFT];
  q->SceneEffects[FX_BUMPWO_SPOTM_SOFT] = nullptr;
  q->dynamicShadowsMethod = 3;
  q->Added[0]->Lights[0].Type = 666;
  q->DrawDynamicLighting(false);
  q->SceneEffects[FX_BUMPWO_SPOTM_SOFT] = kept;
  ASSERT_EQ(Passes().size(), 1u);
  EXPECT_EQ(Passes()[0].falloff.at(FX_MORPH_PLAIN_SPOTM_SOFT), 0.3f);
  EXPECT_EQ(Passes()[0].falloff.at(FX_BUMPWO_SPOTM_SOFT), kAbsent);
}

// The script's fall-off reaches the soft effects (projected map, spot, four-part)
// and the scene's script shaders in use, only under the soft dynamic method.
TEST_F(CarriedLights, ScriptFalloffOnlyWithSoftDynamicShadows) {
  Effects();
  CVertexBuffer* script = MakeBuffer();
  std::string text =
      "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nPSVECTOR FALLOFF;\n"
      "[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[SHADER]\n"
      "Out = FALLOFF;\n[END]\n";
  const char* message = script->SetVertexProgram(&text[0]);
  ASSERT_EQ(message, nullptr) << message;
  script->inUse = 1;
  q->ScriptShaders[0] = script;
  for (int method : {0, 1, 2, 3}) {
    SCOPED_TRACE(method);
    q->dynamicShadowsMethod = method;
    q->SetFallOff(0.5f + (float)method);
    const float want = method == 3 ? 3.5f : kSentinel;
    for (const std::vector<int>* set : {&kSetA, &kSetB, &kSetC})
      for (int p : *set) EXPECT_EQ(X(q->SceneEffects[p], "FALLOFF"), want) << p;
    EXPECT_EQ(X(script, "FALLOFF"), method == 3 ? 3.5f : kAbsent);
  }
}

// ---------------------------------------------------------------------------
// Inside a reflection.

class ReflectedLights : public CarriedLights {
 protected:
  void SetUp() override {
    CarriedLights::SetUp();
    api->focal = 768;  // lights of objects within 25.6 of the camera
  }
};

// The reflection takes lights of objects near the camera, in marked rooms (never
// outside every room, but for the first light's "always" bit), within the shadow
// distance; the second light needs its carrier lit. The count returned covers the
// accepted lights; the table's count stays. A map light takes the projected-map
// pass (which counts itself), the others the point pass (which does not).
TEST_F(ReflectedLights, AcceptanceAndPassKind) {
  const struct {
    const char* name;
    CVector at;
    int zone;  // 0: the marked room, 1 an unmarked one, -1 none
    int slot;
    unsigned char quality;
    int lit;
    int type;
    bool accepted;
  } rows[] = {
      {"in a marked room", {0, 0, 0}, 0, 0, 1, 1, 0, true},
      {"in an unmarked room", {0, 0, 0}, 1, 0, 1, 1, 0, false},
      {"in no room", {0, 0, 0}, -1, 0, 1, 1, 0, false},
      {"in no room, always", {0, 0, 0}, -1, 0, 8, 1, 0, true},
      {"second, in no room, its byte 8", {0, 0, 0}, -1, 1, 8, 1, 0, false},
      {"second, carrier not lit", {0, 0, 0}, 0, 1, 1, 0, 0, false},
      {"second, in a marked room", {0, 0, 0}, 0, 1, 1, 1, 0, true},
      {"carrier too far from the camera, always", {0, 0, 10}, 0, 0, 8, 1, 0, false},
      {"beyond the shadow distance", {0, 5, 24}, 0, 0, 1, 1, 0, false},
      {"spot: the point pass", {0, 0, 0}, 0, 0, 1, 1, -1, true},
      {"projected map", {0, 0, 0}, 0, 0, 1, 1, 666, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    q->ZFarShadows = row.at.z > 20 ? 40 : 50;
    Room(CVector{-60, 0, 0}, 10);
    Room(CVector{60, 0, 0}, 10);
    q->World[0]->Mark = 1;
    q->World[1]->Mark = 0;
    api->lightCount = 4;
    DRAWDYNAMICLIGHTS_NB = 0;
    const int n = Carrier(row.at, row.zone);
    q->Added[n]->Lit = row.lit;
    Give(n, row.slot, {0, 0, 0}, 1, row.quality).Type = row.type;
    EXPECT_EQ(q->DrawQuickDynamicLighting(0, 0, 64, 48), row.accepted ? 5 : 4);
    EXPECT_EQ(api->lightCount, 4);
    EXPECT_EQ(DRAWDYNAMICLIGHTS_NB, row.accepted && row.type == 666 ? 1 : 0);
  }
  // No added object: the table's count.
  EmptyScene(q);
  q->Renderer = api;
  api->lightCount = 6;
  EXPECT_EQ(q->DrawQuickDynamicLighting(1, 1, 0, 0), 6);
}

// The point pass in a reflection: its states, the light on the bump effects with
// the reflection matrix, the world objects the frame marked and the added objects
// in reach drawn with the culling reversed (not glass, not beyond reach), and the
// dynamic method override undone after it.
TEST_F(ReflectedLights, PointPassDraws) {
  Effects();
  q->shadowsMethod = 0;
  q->dynamicShadowsMethod = 1;
  q->dynamicShadowMethodOverride = 2;
  const CVector light = {0, 0, 0};
  api->SetLightPoint(0, light, 1, 0.5f, 0.25f, 0.5f, 6);
  api->lightCount = 1;
  CMatrix mirror;
  mirror.Id();
  mirror.m[5] = -1;
  api->LoadReflectionMatrix(mirror);
  // Without a variant set in force the plain effects are selected by hand.
  q->currentBumpWOEffects(0) = q->SceneEffects[FX_BUMPWO_BASIC];
  q->currentBumpWOEffects(1) = q->SceneEffects[FX_BUMPWO_A_BASIC];
  q->currentBumpWOEffects(2) = q->SceneEffects[FX_BUMPWO_D_BASIC];
  q->currentBumpWOMorphEffects(0) = q->SceneEffects[FX_BUMPWO_MORPH_BASIC];

  const int room = Room(CVector{0, -2, 0}, 2);
  q->World[room]->Mark = 1;
  q->WorldLightingMode[room] = 1;
  q->WorldVB[room] = api->CreateMultiGroupFrom(q->World[room], 0x8D);
  const int unmarked = Room(CVector{2, -2, 0}, 2);
  q->World[unmarked]->Mark = 0;
  q->WorldLightingMode[unmarked] = 1;
  q->WorldVB[unmarked] = api->CreateMultiGroupFrom(q->World[unmarked], 0x8D);
  auto added = [&](CVector at, int status) {
    const int n = Carrier(at);
    q->Added[n]->Status = status;
    q->CreateVertexBufferAdded(n, 0);
    return n;
  };
  const int near = added(CVector{1, 0, 0}, 0);
  const int glass = added(CVector{-1, 0, 0}, 4);
  const int far = added(CVector{0, 0, 8}, 0);  // beyond range + radius

  api->keepStates = 1;
  api->paramsObserver = RecordPassState;
  PassStates().clear();
  StartRecordingDraws();
  q->DrawQuickDynamicLight(0, 0, 0);

  std::vector<std::pair<int, int>> first;
  for (size_t k = 0; k < 12 && k < PassStates().size(); ++k)
    first.push_back({PassStates()[k].kind, PassStates()[k].value});
  EXPECT_EQ(first, (std::vector<std::pair<int, int>>{
                       {4, 1}, {4, 5}, {1, 1}, {1, 17}, {14, 0}, {1, 1}, {1, 259}, {4, 5}, {4, 5}, {1, 1}, {18, 66},
                       {11, 4}}));
  EXPECT_EQ(q->Added[near]->Mark, 1);
  EXPECT_EQ(q->Added[glass]->Mark, 1);
  EXPECT_EQ(q->Added[far]->Mark, 0);

  std::vector<const CVertexBuffer*> drawn;
  for (const SeenDraw& d : SeenDraws()) {
    drawn.push_back(d.geometry);
    EXPECT_EQ(d.record->cull, static_cast<decltype(d.record->cull)>(duzod::CullModeFront)) << EffectName(q, d.effect);
    float r[16];
    ASSERT_TRUE(DrawMatrix(d, "REFLEC", r)) << EffectName(q, d.effect);
    EXPECT_EQ(r[5], -1.0f);
  }
  EXPECT_EQ(drawn, (std::vector<const CVertexBuffer*>{q->WorldVB[room], q->AddedVB[near]}));
  const Env* at = Parameter(q->SceneEffects[FX_BUMPWO_BASIC], "Range");
  ASSERT_TRUE(at);
  EXPECT_EQ(at->value_vector[0], 6.0f);
  EXPECT_FLOAT_EQ(X(q->SceneEffects[FX_BUMPWO_BASIC], "Attenuation"), 2.0f);
  EXPECT_EQ(q->dynamicShadowsMethod, 1);
  EXPECT_EQ(DRAWDYNAMICLIGHTS_NB, 0);
}

// The projected-map pass in a reflection: counted, the projector bound, the map on
// texture stage 1, the objects' projecting effects, the script effects that some
// object projects with given the light (and no other), and its end states.
TEST_F(ReflectedLights, ProjectedMapPass) {
  Effects();
  q->shadowsMethod = 1;
  const CVector light = {0.5f, 0, 0};
  api->SetLightPoint(0, light, 1, 1, 1, 0.5f, 6);
  api->lightCount = 1;
  q->currentBumpWOEffects(0) = q->SceneEffects[FX_BUMPWO_SPM];
  q->currentBumpWOMorphEffects(0) = q->SceneEffects[FX_BUMPWO_MORPH_SPM];
  const int near = Carrier(CVector{1, 0, 0});
  q->Added[near]->Lit = 1;
  q->CreateVertexBufferAdded(near, 0);
  const int hidden = Carrier(CVector{-1, 0, 0});
  q->Added[hidden]->Status5 = 0;
  // Script shaders 2 (projected with by the near object) and 3 (by nobody).
  for (int k : {2, 3}) {
    CVertexBuffer* fx = MakeBuffer();
    std::string text =
        "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR MULTI;\n"
        "VECTOR Light;\nPSVECTOR Range;\n[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\n"
        "oPos = p *4 VIEWPROJ;\n[SHADER]\nOut = Range;\n[END]\n";
    const char* message = fx->SetVertexProgram(&text[0]);
    ASSERT_EQ(message, nullptr) << message;
    for (const char* name : {"MULTI", "Light", "Range"})
      fx->setVector4(name, CVector4{kSentinel, kSentinel, kSentinel, kSentinel});
    q->ScriptShaders[k] = fx;
  }
  q->Added[near]->PassContexts[CTX_LIGHT_SPOT_MAPPING] = q->ScriptShaders[2];

  api->paramsObserver = RecordPassState;
  PassStates().clear();
  StartRecordingDraws();
  q->DrawQuickSpotLightMap(0, CVector{0, -1, 0}, 5, 0, 0);

  EXPECT_EQ(DRAWDYNAMICLIGHTS_NB, 1);
  EXPECT_EQ(q->Added[near]->Mark, 1);
  EXPECT_EQ(q->Added[hidden]->Mark, 0);
  EXPECT_EQ(X(q->ScriptShaders[2], "Range"), 6.0f);
  EXPECT_EQ(X(q->ScriptShaders[2], "Light"), 0.5f);
  EXPECT_EQ(X(q->ScriptShaders[2], "MULTI"), VECTOR_MULTI.x);
  for (const char* name : {"MULTI", "Light", "Range"}) EXPECT_EQ(X(q->ScriptShaders[3], name), kSentinel) << name;
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].effect, q->ScriptShaders[2]);
  EXPECT_EQ(api->textures[1], 5);
  EXPECT_TRUE(Parameter(q->SceneEffects[FX_BUMPWO_SPM], "LIGHTPOS") ||
              Parameter(q->SceneEffects[FX_BUMPWO_SPM], "REF"));
  std::vector<std::pair<int, int>> last;
  const std::vector<PassState>& seen = PassStates();
  for (size_t k = seen.size() >= 7 ? seen.size() - 7 : 0; k < seen.size(); ++k)
    last.push_back({seen[k].kind, seen[k].value});
  EXPECT_EQ(last, (std::vector<std::pair<int, int>>{{11, 0}, {9, 20}, {4, 1}, {4, 5}, {14, 0}, {1, 1}, {1, 259}}));
  EXPECT_EQ(q->spotCloneDrawing, 0);
}

}  // namespace
