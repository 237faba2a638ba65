// The shadow stage of the scene pass: the light-use table and the ambient daylight
// marks, which lights get a node in which light list with which world objects, and
// for each node what its renderings draw into which surface (the maps, the
// receivers' stencil marks, the lit pass), the states and hook values its lit pass
// sees, and the lists left afterwards.
#include <gtest/gtest.h>
#include <math.h>  // Required for: fabsf
#include <string.h>

#include <algorithm>  // Required for: std::find
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHADOWLIGHTS_LSAN 1
#endif
#endif
#if !defined(SHADOWLIGHTS_LSAN) && defined(__SANITIZE_ADDRESS__)
#define SHADOWLIGHTS_LSAN 1
#endif
#ifdef SHADOWLIGHTS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kSun = -666;
constexpr int kWindow = RENDER_TARGET_WINDOW;

// The lists as text: "k: light[objects] ..." per list, "D" for the day light.
std::string Lists(QEL* q) {
  std::string out;
  for (int k = 0; k < 3; ++k) {
    out += (k ? " | " : "") + std::to_string(k) + ":";
    int nodes = 0;
    for (QEL::wolight* n = q->shadowLightLists[k].head; n; n = n->next, ++nodes) {
      out += " " + (n->light == kSun ? std::string("D") : std::to_string(n->light)) + "[";
      for (CElement<int>* e = n->objects.First; e; e = e->next)
        out += (e == n->objects.First ? "" : " ") + std::to_string(e->data);
      out += "]";
    }
    if (nodes != q->shadowLightLists[k].count) out += " (count " + std::to_string(q->shadowLightLists[k].count) + ")";
  }
  return out;
}

class ShadowLights : public RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->SetProjection();
    for (int i = 0; i < 8; ++i) {
      api->SetLightPoint(i, CVector{(float)i, 10, 0}, 1, 1, 1, 1, 50);
      api->lights[i].shadow = 1;
    }
    api->lightCount = 8;
    Defaults();
  }
  void TearDown() override {
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    for (int k = 0; k < 3; ++k) q->FreeShadowLightList(k);
    Defaults();
    RenderedSceneTest::TearDown();
  }
  void Defaults() {
    q->activeDaylight = q->activeLights = 1;
    q->dayLightOff = 0;
    q->exteriorLighting = 0;
    q->noExteriorObject = 0;
    q->nbVisibleLights = 0;
    q->nbClones = 0;
    q->addedSortCount = 0;  // no ambient stage has sorted the added objects
    q->inverseCulling = 0;
    q->LoadedAsSecondary = 0;
    q->PreShaderExterior = q->PreShaderLighting = nullptr;
    for (int i = 0; i < SCENE_OBJECTS; ++i) q->AddedGround[i] = -1, q->WorldTrees[i] = nullptr;
  }

  // A world object lit by l0, l1, l2, casting shadows or not, visible or not.
  int World(int l0, int l1, int l2, bool casts = true, bool visible = true, float radius = 1) {
    CObject3D* o = PlacedCube("world", CVector{0, 0, 0}, 1, 2);
    o->Properties[0] = l0, o->Properties[1] = l1, o->Properties[2] = l2;
    o->Lights[0].Shadow = casts ? 1 : 0;
    o->Status5 = visible;
    o->Radius = radius;
    o->Drawn = 0;
    return AddWorld(o);
  }
  // An added object lit by l0, l1, l2 standing in world object parent (-1 none).
  int Added(int l0, int l1, int l2, int parent = -1, bool visible = true) {
    CObject3D* o = PlacedCube("added", CVector{0, 0, 0}, 1);
    o->Properties[0] = l0, o->Properties[1] = l1, o->Properties[2] = l2;
    o->Status5 = visible;
    o->Status2 = 1;
    const int n = AddAdded(o);
    q->AddedGround[n] = parent;
    return n;
  }
};

// ---- The light-use table and the ambient daylight marks ----

TEST_F(ShadowLights, UseTableAndAmbientDaylightMarks) {
  const struct {
    const char* name;
    int dayLightOff, planes, kind;
    int mark;
  } worlds[] = {
      {"exterior, daylight in the ambient pass", 0, 0, 2, 1},
      {"exterior with reflect planes", 0, 1, 2, 0},
      {"plain", 0, 0, 1, 0},
      {"daylight in a pass of its own", 1, 0, 2, 0},
  };
  for (const auto& row : worlds) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    const int n = World(-1, -1, -1);
    CObject3D* o = q->World[n];
    o->nPlanes = row.planes, o->Status = row.kind;
    q->dayLightOff = row.dayLightOff;
    o->PassMarks[0] = 7, o->PassMarks[1] = o->PassMarks[2] = 1;
    q->lightUseTable[0] = q->lightUseTable[9] = q->lightUseTable[SCENE_OBJECTS - 1] = -1;
    q->ShadowLightUseTable();
    EXPECT_EQ(o->PassMarks[0], row.mark);
    EXPECT_EQ(o->PassMarks[1], 0);
    EXPECT_EQ(o->PassMarks[2], 0);
    EXPECT_EQ(q->lightUseTable[0], 0);
    EXPECT_EQ(q->lightUseTable[9], 0);
    EXPECT_EQ(q->lightUseTable[SCENE_OBJECTS - 1], 0);
  }

  const struct {
    const char* name;
    int dayLightOff;
    int parentKind;  // -1 no parent, 99 a parent index naming no world object
    int addedKind;
    bool env;
    int light;  // the deciding light of an environment-mapped object
    int mark;
  } addeds[] = {
      {"no parent, exterior", 0, -1, 2, false, 0, 1},
      {"no parent, plain", 0, -1, 1, false, 0, 0},
      {"no parent, exterior, separate daylight", 1, -1, 2, false, 0, 0},
      {"in an exterior world object", 0, 2, 1, false, 0, 1},
      {"in a plain world object", 0, 1, 2, false, 0, 0},
      {"a missing parent counts as none", 0, 99, 2, false, 0, 1},
      {"env: empty kind, daylight light", 1, -1, 0, true, kSun, 1},
      {"env: empty kind, a point light", 0, -1, 2, true, 3, 0},
      {"env: kind with bit 2, daylight light", 0, -1, 2, true, kSun, 0},
      {"env: plain kind, the parent's daylight", 0, 1, 1, true, kSun, 1},
      {"env: plain kind, the parent's point light", 0, 2, 1, true, 4, 0},
  };
  for (const auto& row : addeds) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    q->dayLightOff = row.dayLightOff;
    int parent = row.parentKind == 99 ? 5 : -1;
    if (row.parentKind >= 0 && row.parentKind != 99) {
      parent = World(row.light, -1, -1);
      q->World[parent]->Status = row.parentKind;
    }
    const int n = Added(-1, -1, -1, parent);
    CObject3D* o = q->Added[n];
    o->Status2 = row.addedKind;
    o->Env = row.env;
    o->Properties[16] = row.light;  // its own light when it stands in no world object
    o->PassMarks[1] = o->PassMarks[2] = 1;
    q->ShadowLightUseTable();
    EXPECT_EQ(o->PassMarks[0], row.mark);
    EXPECT_EQ(o->PassMarks[1], 0);
    EXPECT_EQ(o->PassMarks[2], 0);
  }
  EXPECT_EQ(api->getState(78), 0);  // blending off
}

// ---- Which lights get nodes, with which world objects ----

TEST_F(ShadowLights, WorldObjectsOpenAndJoinTheirLightsNodes) {
  struct Obj {
    int l0, l1, l2;
    bool casts, visible;
    float radius;
    int drawn;  // passMark
    bool tree;
  };
  const struct {
    const char* name;
    std::vector<Obj> objects;
    std::string lists;
  } rows[] = {
      {"a non-caster holding the light in another slot joins the node a caster opened, after it",
       {{5, 1, -1, false, true, 1, 0, false},
        {1, -1, -1, true, true, 1, 0, false},
        {1, -1, -1, true, true, 1, 1, false},   // marked: neither opens nor joins
        {-1, 1, 1, false, false, 1, 0, false},  // two slots, joined once
        {1, -1, -1, true, false, 1, 0, false}},  // hidden: joins without opening
       "0: 1[1 0 3 4] D[] | 1: | 2:"},  // the marked object brings the day light to the slots left empty
      {"hidden with a radius above 32 opens; 32 does not",
       {{2, -1, -1, true, false, 40, 0, false}, {3, -1, -1, true, false, 32, 0, false}}, "0: 2[0] | 1: | 2:"},
      {"a bone tree does not open but joins",
       {{1, -1, -1, true, true, 1, 0, true}, {-1, -1, 1, true, true, 1, 0, false}},
       "0: | 1: | 2: 1[1 0]"},
      {"nodes per slot, in the order their openers come",
       {{3, 2, -1, true, true, 1, 0, false}, {2, 3, -1, true, true, 1, 0, false}},
       "0: 3[0 1] 2[1 0] | 1: 2[0 1] 3[1 0] | 2:"},
      {"lights found only in the third slot", {{-1, -1, 6, true, true, 1, 0, false}}, "0: | 1: | 2: 6[0]"},
      {"the day light like any light",
       {{kSun, -1, -1, true, true, 1, 0, false}, {-1, -1, kSun, false, true, 1, 0, false}},
       "0: D[0 1] | 1: | 2:"},
      {"lights outside the light table name nothing",
       {{8, 1023, 4000, true, true, 1, 0, false}, {-2, -1, -1, true, true, 1, 0, false}}, "0: | 1: | 2:"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    q->activeDaylight = 1;
    for (const Obj& d : row.objects) {
      const int n = World(d.l0, d.l1, d.l2, d.casts, d.visible, d.radius);
      q->World[n]->Drawn = static_cast<unsigned char>(d.drawn);
      if (d.tree) q->WorldTrees[n] = reinterpret_cast<CTree*>(q->World[n]);  // never walked here
    }
    q->BuildShadowLightLists();
    for (int i = 0; i < q->nbWorld; ++i) q->WorldTrees[i] = nullptr;
    EXPECT_EQ(Lists(q), row.lists);
    for (int k = 0; k < 3; ++k) q->FreeShadowLightList(k);
  }
}

TEST_F(ShadowLights, SwitchesThatKeepLightsOutOfTheLists) {
  const struct {
    const char* name;
    unsigned char daylight, lights;
    int shadowSwitch;
    std::string lists;
  } rows[] = {
      {"everything on", 1, 1, 1, "0: D[0] 2[1] | 1: | 2:"},
      {"the light's shadow switch off", 1, 1, 0, "0: D[0] | 1: | 2:"},
      {"lights off", 1, 0, 1, "0: D[0] | 1: | 2:"},
      {"day light off", 0, 1, 1, "0: 2[1] | 1: | 2:"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    q->activeDaylight = row.daylight;
    q->activeLights = row.lights;
    api->lights[2].shadow = row.shadowSwitch;
    World(kSun, -1, -1);
    World(2, -1, -1);
    q->BuildShadowLightLists();
    EXPECT_EQ(Lists(q), row.lists);
    for (int k = 0; k < 3; ++k) q->FreeShadowLightList(k);
  }
}

// Added objects open empty nodes; the day light and the lights of a scene without
// world objects come from the later rules.
TEST_F(ShadowLights, AddedObjectsDaylightAndTheSceneWithoutWorldObjects) {
  struct Add {
    int l0, l1, l2;
    int parent;  // -1 none, else that world object
    bool visible;
    int kind;
    int second;  // its second own light
  };
  const struct {
    const char* name;
    int worlds;  // world objects lit by nothing
    int treeDrawn;
    int outdoor;
    std::vector<Add> added;
    int clones;
    std::vector<int> visibleLights;
    std::string lists;
  } rows[] = {
      {"an added object opens its lights' nodes, empty", 1, 0, 0, {{4, 5, -1, -1, false, 1, -1}}, 0, {},
       "0: 4[] | 1: 5[] | 2:"},
      {"one in a world object only when visible", 1, 0, 0,
       {{4, -1, -1, 0, false, 1, -1}, {6, -1, -1, 0, true, 1, -1}}, 0, {}, "0: 6[] | 1: | 2:"},
      {"a slot that found nothing brings the day light while a tree was drawn", 1, 1, 0, {}, 0, {},
       "0: D[] | 1: | 2:"},
      {"the outdoor test brings it and ends the building", 1, 0, 1, {{-1, -1, 3, -1, true, 1, -1}}, 0, {},
       "0: D[] | 1: | 2:"},
      {"without either, nothing", 1, 0, 0, {{-1, -1, 3, -1, true, 1, -1}}, 0, {}, "0: | 1: | 2: 3[]"},
      {"no world object: an exterior added object brings the day light, second own lights go to list 1", 0, 0, 0,
       {{-1, -1, -1, -1, true, 2, 7}, {-1, -1, -1, -1, true, 1, 5}, {-1, -1, -1, -1, true, 1, 7}}, 0, {},
       "0: D[] | 1: 7[] 5[] | 2:"},
      {"added objects and clones only: the visible lights not met get nodes", 0, 0, 0, {}, 1, {2, 5},
       "0: 2[] | 1: 5[] | 2:"},
      {"... in list 1 once list 0 holds one", 0, 0, 0, {{4, -1, -1, -1, true, 1, -1}}, 2, {2, 4, 6},
       "0: 4[] | 1: 2[] 6[] | 2:"},
      {"... none without clones", 0, 0, 0, {}, 0, {2, 5}, "0: | 1: | 2:"},
      {"... none with world objects", 1, 0, 0, {}, 1, {2, 5}, "0: | 1: | 2:"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    Defaults();
    q->Renderer = api;
    for (int i = 0; i < row.worlds; ++i) World(-1, -1, -1, false);
    if (row.treeDrawn) q->World[0]->Drawn = 1;
    q->exteriorLighting = row.outdoor;
    for (const Add& a : row.added) {
      const int n = Added(a.l0, a.l1, a.l2, a.parent, a.visible);
      q->Added[n]->Status2 = a.kind;
      q->Added[n]->Properties[17] = a.second;
    }
    q->nbClones = row.clones;
    q->nbVisibleLights = (int)row.visibleLights.size();
    for (size_t v = 0; v < row.visibleLights.size(); ++v) q->visibleLights[v] = row.visibleLights[v];
    q->BuildShadowLightLists();
    EXPECT_EQ(Lists(q), row.lists);
    for (int k = 0; k < 3; ++k) q->FreeShadowLightList(k);
  }
}

// The stencil pass's lists: an added object in no world object joins under its own
// second triple; one in a world object keeps its first.
TEST_F(ShadowLights, StencilListsTakeALoneAddedObjectsOwnTriple) {
  EmptyScene(q);
  Defaults();
  q->Renderer = api;
  World(-1, -1, -1, false);
  const int lone = Added(4, 5, -1, -1, true);
  q->Added[lone]->Properties[16] = 6, q->Added[lone]->Properties[17] = 7, q->Added[lone]->Properties[18] = -1;
  Added(2, -1, -1, 0, true);
  q->BuildShadowLightLists(true);
  EXPECT_EQ(Lists(q), "0: 6[] 2[] | 1: 7[] | 2:");
  for (int k = 0; k < 3; ++k) q->FreeShadowLightList(k);
  q->BuildShadowLightLists();
  EXPECT_EQ(Lists(q), "0: 4[] 2[] | 1: 5[] | 2:");
  for (int k = 0; k < 3; ++k) q->FreeShadowLightList(k);
}

// List 2 is carried to the next building, which finds its nodes and extends them
// without repeating an object.
TEST_F(ShadowLights, TheThirdListCarriesOver) {
  q->activeDaylight = 0;
  World(-1, -1, 3);
  World(3, -1, -1, false);
  q->BuildShadowLightLists();
  EXPECT_EQ(Lists(q), "0: | 1: | 2: 3[0 1]");
  q->FreeShadowLightList(0);
  q->FreeShadowLightList(1);
  q->FreeShadowLightList(-1);
  q->FreeShadowLightList(3);
  q->BuildShadowLightLists();
  EXPECT_EQ(Lists(q), "0: | 1: | 2: 3[0 1]");
  // A new object of the light, and the second one now marked: the node keeps what it held.
  World(-1, 3, -1, false);
  q->World[1]->Drawn = 1;
  q->BuildShadowLightLists();
  EXPECT_EQ(Lists(q), "0: | 1: | 2: 3[0 1 2]");
  q->FreeShadowLightList(2);
  EXPECT_EQ(Lists(q), "0: | 1: | 2:");
}

// The scene's clean-up frees every list, the third among them; a scene deleted
// with nodes leaves nothing behind (the leak check runs under the sanitizer).
TEST_F(ShadowLights, CleanUpFreesTheLists) {
  World(kSun, -1, 3);
  World(-1, 3, kSun, false);
  q->BuildShadowLightLists();
  EXPECT_EQ(Lists(q), "0: D[0 1] | 1: | 2: 3[0 1]");
  EmptyScene(q);
  EXPECT_EQ(Lists(q), "0: | 1: | 2:");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(q->shadowLightLists[k].tail, nullptr);

  q->Renderer = api;
  World(-1, -1, 3);
  q->BuildShadowLightLists();
  q->ResetWorldObjectsAnd(0);
  EXPECT_EQ(Lists(q), "0: | 1: | 2:");
  api->lightCount = 8;  // the reset empties the light table

  {
    std::unique_ptr<QEL> other(new QEL);
    other->Renderer = api;
    other->activeDaylight = other->activeLights = 1;
    for (int i = 0; i < 3; ++i) {
      CObject3D* o = PlacedCube("w", CVector{0, 0, 0}, 1, 2);
      o->Properties[0] = -1, o->Properties[1] = 3, o->Properties[2] = i == 0 ? kSun : 3;
      o->Lights[0].Shadow = 1;
      o->Status5 = 1;
      other->World[other->nbWorld++] = o;
    }
    other->BuildShadowLightLists();
    EXPECT_EQ(Lists(other.get()), "0: | 1: 3[0 1 2] | 2: D[0] 3[1 0 2]");
    other->Renderer = nullptr;
    for (int i = 0; i < 3; ++i) DeleteObject(other->World[i]);
    other->nbWorld = 0;
  }
#ifdef SHADOWLIGHTS_LSAN
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// ---- The stage on the recording device ----

// What a script hook saw: the hook, the light and the four values, and the stage's
// state as the light's lit pass is about to start.
struct HookSeen {
  int hook, actual, light, shadowing, details, type;
  int useEntry = 0, marks = 0, target = 0;
  bool entryView = false;
  CVertexBuffer *alias = nullptr, *secondaryAlias = nullptr;
  int colourMode = 0, stencilMode = 0, zbias = 0, variant = 0;
};
std::vector<HookSeen>* gHooks = nullptr;
int gHookExterior = 1, gHookLighting = 2;
QEL* gHookScene = nullptr;
QEL* gHookSecondary = nullptr;
CMatrix gEntryView;

bool SameMatrix(const CMatrix& a, const CMatrix& b) { return memcmp(a.m, b.m, sizeof a.m) == 0; }

void RecordHook(void* f) {
  QEL* q = gHookScene;
  C3DAPIBASE* r = q->Renderer;
  HookSeen h{f == &gHookExterior ? 1 : 2, globalActualLight, q->preshaderLightValue,
             q->preshaderShadowing,       q->preshaderDetails, q->preshaderType};
  const int light = q->preshaderLightValue;
  h.useEntry = q->lightUseTable[light == kSun ? 0 : 1 + light];
  for (int i = 0; i < q->nbWorld; ++i) h.marks += q->World[i]->Mark != 0;
  h.target = r->getState(74);
  h.entryView = SameMatrix(r->view, gEntryView);
  h.alias = q->currentShadowMapEffect();
  if (gHookSecondary) h.secondaryAlias = gHookSecondary->currentShadowMapEffect();
  h.colourMode = r->getState(104);
  h.stencilMode = DuzodGetState()->stencil_mode;
  h.zbias = DuzodGetState()->zbias;
  h.variant = r->getState(100);
  gHooks->push_back(h);
}

// The drawing modes and stencil tests given, with the back-end calls logged before.
struct Given {
  int kind, value, at;
};
std::vector<Given> gGiven;
void RecordGiven(int kind, int value) {
  if ((kind == 9 && value >= 19 && value <= 21) || kind == 12 || kind == 1)
    gGiven.push_back({kind, value, DuzodLogCount()});
}

class ShadowStage : public ShadowLights {
 protected:
  std::vector<HookSeen> hooks;
  std::unique_ptr<QEL> second;
  SecondaryScene record;
  std::map<const CVertexBuffer*, std::string> names;
  CVector savedMulti;
  int savedActual = 0;

  void SetUp() override {
    ShadowLights::SetUp();
    savedMulti = VECTOR_MULTI;
    savedActual = globalActualLight;
    q->shadowsMethod = 1;
    q->shaders_init();
    q->PassAliasesBasic();  // the lit selectors as the pass leaves them at entry
    q->ZFarShadows = 500;
    q->shadowMappingPrecision = 0;
    for (int n = 8; n <= 20; ++n) api->setupRenderTexture(n, 32, 32);  // 50046 to 50058
    CMatrix view;
    view.View(CVector{0, 5, -20}, CVector{0, -5, 20}, 0);
    api->LoadViewMatrix(view);
    gEntryView = api->view;
    second.reset(new QEL);
    second->Renderer = api;
    second->LoadedAsSecondary = 1;
    MOVQELSHADERS(second.get(), q);  // secondary scenes draw with the main scene's effects
    record.scene = second.get();
    record.savedMatrix.Id();
    *q->SecondaryScenes.InsertLast() = &record;
    gHooks = &hooks;
    gHookScene = q;
    gHookSecondary = second.get();
    SceneRunFunctionHook = RecordHook;
    ASSERT_TRUE(api->BEGIN());
    api->paramsObserver = RecordGiven;
    Start();
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    SceneRunFunctionHook = nullptr;
    gHooks = nullptr;
    gHookScene = gHookSecondary = nullptr;
    q->SecondaryScenes.Free();
    second->shaders_null();  // they were the main scene's
    EmptyScene(second.get());
    second->Renderer = nullptr;
    q->shaders_kill();
    memset(q->shadowSurfaceClear, 0, sizeof q->shadowSurfaceClear);
    memset(q->WorldVisible, 0, sizeof q->WorldVisible);
    memset(q->AddedVisible, 0, sizeof q->AddedVisible);
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
    q->shadowLevelHigh = 0;
    VECTOR_MULTI = savedMulti;
    globalActualLight = savedActual;
    ShadowLights::TearDown();
  }
  void Start() {
    StartRecordingDraws();
    gGiven.clear();
    hooks.clear();
  }
  // As the pass runs them: the table made in the ambient stages, then the stage.
  void Stage(int shadowLevel = 0) {
    q->ShadowLightUseTable();
    q->ShadowLightStage(shadowLevel, kWindow, gEntryView);
  }
  // An empty scene again, with the secondary scene the clean-up let go.
  void Fresh() {
    EmptyScene(q);
    q->Renderer = api;
    *q->SecondaryScenes.InsertLast() = &record;
    memset(q->shadowSurfaceClear, 0, sizeof q->shadowSurfaceClear);
  }
  // A shown, smoothed plain world object of ShadowLights::World with its buffer,
  // named.
  int Room(const char* name, int l0, int l1, int l2, bool casts = true) {
    const int n = World(l0, l1, l2, casts);
    CObject3D* o = q->World[n];
    o->Status = 1;
    q->WorldVisible[n] = 1;
    q->WorldLightingMode[n] = 1;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x8D);
    EXPECT_TRUE(q->WorldVB[n]);
    // Every part of it lit by all three of its lights.
    for (CIndicesSE* g = q->WorldVB[n]->groups.GetFirst(); g; g = q->WorldVB[n]->groups.GetNext()) g->tag = 7;
    names[q->WorldVB[n]] = name;
    return n;
  }
  // A shown added object of side 1 at p, lit first by l0 (second by l1), named.
  int Caster(const char* name, CVector p, int l0, int l1 = -1) {
    const int n = Added(l0, l1, -1);
    CObject3D* o = q->Added[n];
    o->M.Id();
    o->M.Translation(p);
    o->Lit = 1;
    q->AddedVisible[n] = 1;
    q->CreateVertexBufferAdded(n, 0);
    q->AddedGround[n] = -1;  // the build takes the room at its stored position; it stands in none
    EXPECT_TRUE(q->AddedVB[n]);
    names[q->AddedVB[n]] = name;
    return n;
  }
  // 5 from light l along part p's direction: in that part's view alone.
  CVector InPart(int l, int p) const {
    const float* at = api->lights[l].pos;
    return CVector{at[0], at[1], at[2]} + QEL::FourtyDirection(p) * 5.0f;
  }

  // The device's target switches ("T50047"), clears ("clear", "stencil clear"), the
  // drawing modes ("mode 19" marking, "mode 20", "mode 21" lit), stencil tests
  // ("stencil 29") and draws ("a SHADOWZBUFFER": the buffer's name and the effect's).
  std::vector<std::string> Device() const {
    std::vector<std::string> out;
    const std::vector<SeenDraw> draws = SeenDraws();
    size_t next = 0, given = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      for (; given < gGiven.size() && gGiven[given].at <= i; ++given)
        if (gGiven[given].kind != 1)
          out.push_back((gGiven[given].kind == 9 ? "mode " : "stencil ") + std::to_string(gGiven[given].value));
      const DuzodCall* c = DuzodLogAt(i);
      if (strcmp(c->name, "MTLSetRenderTarget") == 0) out.push_back("T" + std::to_string(c->ints[0]));
      if (strcmp(c->name, "MTLClearVideoAndZbuffer") == 0) out.push_back("clear");
      if (strcmp(c->name, "MTLClearStencil") == 0) out.push_back("stencil clear");
      if (next < draws.size() && draws[next].call == c) {
        const SeenDraw& d = draws[next++];
        auto it = names.find(d.geometry);
        out.push_back((it == names.end() ? std::string("other") : it->second) + " " + EffectName(q, d.effect));
      }
    }
    for (; given < gGiven.size(); ++given)
      if (gGiven[given].kind != 1)
        out.push_back((gGiven[given].kind == 9 ? "mode " : "stencil ") + std::to_string(gGiven[given].value));
    return out;
  }
  std::vector<SeenDraw> DrawsOf(const std::string& name) const {
    std::vector<SeenDraw> out;
    for (const SeenDraw& d : SeenDraws()) {
      auto it = names.find(d.geometry);
      if (it != names.end() && it->second == name) out.push_back(d);
    }
    return out;
  }
  CVertexBuffer* Fx(int position) const { return q->SceneEffects[position]; }
  std::string Named(const SeenDraw& d) const {
    auto it = names.find(d.geometry);
    return (it == names.end() ? std::string("other") : it->second) + " " + EffectName(q, d.effect);
  }
  // The draws while render target `target` was current.
  static std::vector<SeenDraw> DrawsInto(int target) {
    std::vector<SeenDraw> out;
    const std::vector<SeenDraw> draws = SeenDraws();
    size_t next = 0;
    int current = -1;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strcmp(c->name, "MTLSetRenderTarget") == 0) current = c->ints[0];
      if (next < draws.size() && draws[next].call == c && current == target) out.push_back(draws[next]);
      if (next < draws.size() && draws[next].call == c) ++next;
    }
    return out;
  }
  // The draws after the first drawing mode `from` ("mode 19") and before the next
  // `to` ("" the end).
  static std::vector<SeenDraw> DrawsAfter(const std::string& from, const std::string& to) {
    auto mode = [](const std::string& m) { return m.empty() ? -1 : std::stoi(m.substr(5)); };
    int begin = -1, end = DuzodLogCount();
    for (const Given& g : gGiven) {
      if (g.kind != 9) continue;
      if (begin < 0 && g.value == mode(from)) begin = g.at;
      else if (begin >= 0 && g.value == mode(to) && g.at >= begin) {
        end = g.at;
        break;
      }
    }
    std::vector<SeenDraw> out;
    if (begin < 0) return out;
    for (const SeenDraw& d : SeenDraws()) {
      int i = 0;
      while (i < DuzodLogCount() && DuzodLogAt(i) != d.call) ++i;
      if (i >= begin && i < end) out.push_back(d);
    }
    return out;
  }
  // The last state of kind given before draw d; -1 none.
  static int StateBefore(int kind, const SeenDraw& d) {
    int at = 0;
    while (at < DuzodLogCount() && DuzodLogAt(at) != d.call) ++at;
    int v = -1;
    for (const Given& g : gGiven)
      if (g.kind == kind && g.at <= at) v = g.value;
    return v;
  }
  // The stencil test given right after the first drawing mode `mode`; -1 none.
  static int StencilTestAfter(int mode) {
    for (size_t k = 0; k + 1 < gGiven.size(); ++k)
      if (gGiven[k].kind == 9 && gGiven[k].value == mode) {
        for (size_t j = k + 1; j < gGiven.size(); ++j)
          if (gGiven[j].kind == 12) return gGiven[j].value;
        return -1;
      }
    return -1;
  }
  // The view and projection (as the effects get them) of part p of a light at P at
  // the four maps' angle, and the window's with the entry view; the window, its
  // projection and the entry view are current again afterwards.
  CMatrix PartViewProjection(const CVector& P, int part) {
    CVector d = QEL::FourtyDirection(part);
    CMatrix V;
    V.Id();
    V.View(P, d, 0);
    api->SetProjectionFov(ANGLE_FOURTY, 1.0f);
    api->LoadViewMatrix(V);
    CMatrix out;
    api->CalcViewProj(&out);
    q->BackToDrawingSurface(kWindow);
    api->LoadViewMatrix(gEntryView);
    return out;
  }
  CMatrix WindowViewProjection() {
    q->BackToDrawingSurface(kWindow);
    api->LoadViewMatrix(gEntryView);
    CMatrix out;
    api->CalcViewProj(&out);
    return out;
  }
  // A bone tree of the secondary scene placed at the origin, standing in room
  // `zone` of this scene.
  void SecondaryTree(int zone) {
    CObject3D* o = PlacedCube("tree", CVector{0, 0, 0}, 1);
    o->Status5 = 1;
    const int n = second->nbWorld++;
    second->World[n] = o;
    second->WorldVisible[n] = 1;
    CTree* t = new CTree;
    t->Root = new CNode(nullptr, 0);
    t->GrowMatrices(1);
    t->Matrices[0].Id();
    second->WorldTrees[n] = t;
    second->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    EXPECT_TRUE(second->WorldVB[n]);
    names[second->WorldVB[n]] = "tree";
    CMatrix placed;
    placed.Id();
    record.SetPlacedWorldMatrix(n, placed);
    record.worldZones[n] = static_cast<short>(zone);
    record.worldTreeMarks[n] = 1;
  }
};

// The renderings the device saw, in order: "part0".."part3" (a switch to a
// four-part surface), "single" (to the single map's surface), "marks" (the
// receivers' stencil marking state) and "lit" (colour under the stencil test),
// each once per run of the same.
std::string Renderings(const std::vector<std::string>& device) {
  std::string out, last;
  for (const std::string& e : device) {
    std::string r;
    if (e == "T50046") r = "single";
    for (int p = 0; p < 4; ++p)
      if (e == "T" + std::to_string(50047 + p)) r = "part" + std::to_string(p);
    if (e == "mode 19") r = "marks";
    if (e == "mode 21") r = "lit";
    if (r.empty() || r == last) continue;
    out += (out.empty() ? "" : " ") + r;
    last = r;
  }
  return out;
}

// A point light: its four parts in order into their surfaces (each through the
// light's view along its direction at the four maps' angle), each casting object
// only into the part that looks at it and the node's world objects after a caster;
// back to the entry target and view; the receivers' stencil marks with the four
// maps' receivers (a secondary scene's too) only when a part drew; then the hook
// and the lit pass under the stencil test with the single map's receivers back,
// and the table entry set; the lists left empty.
TEST_F(ShadowStage, PointLightPartsStencilAndLitPass) {
  const struct {
    const char* name;
    std::vector<int> parts;  // the parts a caster stands in
    bool secondaryTree;      // a secondary scene's bone tree in a's zone
  } rows[] = {
      {"no caster", {}, false},
      {"a caster in the third part", {2}, false},
      {"a caster in every part", {0, 1, 2, 3}, false},
      {"a secondary scene's bone tree standing in a room of the light", {}, true},
  };
  const float* at = api->lights[3].pos;
  const CVector light = {at[0], at[1], at[2]};
  CMatrix parts[4];
  for (int p = 0; p < 4; ++p) parts[p] = PartViewProjection(light, p);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    q->activeDaylight = 0;
    q->PreShaderLighting = reinterpret_cast<Fonction*>(&gHookLighting);
    const int a = Room("a", 3, -1, -1);
    const int b = Room("b", -1, 3, -1, false);
    for (int p : row.parts) Caster(("caster " + std::to_string(p)).c_str(), InPart(3, p), 3);
    if (row.secondaryTree) SecondaryTree(a);
    const bool drawn = !row.parts.empty() || row.secondaryTree;
    q->lightUseTable[4] = 0;
    for (int i = 0; i < q->nbWorld; ++i) q->World[i]->Mark = 1;
    Start();
    Stage();
    EXPECT_EQ(Renderings(Device()), drawn ? "part0 part1 part2 part3 marks lit" : "part0 part1 part2 part3");

    // Per part, the casters standing in it and then the node's world objects,
    // through the part's view.
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(p);
      std::vector<std::string> want, got;
      const bool casts = std::find(row.parts.begin(), row.parts.end(), p) != row.parts.end();
      if (casts) want.push_back("caster " + std::to_string(p) + " SHADOWZBUFFER");
      if (row.secondaryTree) want.push_back("tree SHADOWZBUFFER_TREE");
      if (casts || row.secondaryTree) want.insert(want.end(), {"a SHADOWZBUFFER", "b SHADOWZBUFFER"});
      for (const SeenDraw& d : DrawsInto(50047 + p)) {
        got.push_back(Named(d));
        float vp[16];
        if (!DrawMatrix(d, "VIEWPROJ", vp)) continue;
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(vp[k], parts[p].m[k], 1e-4f) << k;
      }
      EXPECT_EQ(got, want);
    }
    EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), drawn ? 2 : 1);  // the stage's, then the marks'
    EXPECT_EQ(q->lightUseTable[4], drawn ? 1 : 0);  // not drawn: left to the lights without shadows
    EXPECT_EQ(api->getState(74), kWindow);
    EXPECT_TRUE(SameMatrix(api->view, gEntryView));
    EXPECT_TRUE(SameMatrix(q->shadowCameraView, gEntryView));
    for (QEL* s : {q, second.get()}) {
      EXPECT_EQ(s->currentShadowMapEffect(), Fx(FX_SHADOWMAPPING1));
      EXPECT_EQ(s->currentShadowMapMorphEffect(), Fx(FX_SHADOWMAPPING1_MORPH));
      EXPECT_EQ(s->currentShadowMapTreeEffect(), Fx(FX_SHADOWMAPPING1_TREE));
    }
    EXPECT_EQ(Lists(q), "0: | 1: | 2:");
    if (!drawn) {
      EXPECT_TRUE(hooks.empty());
      EXPECT_EQ(q->World[a]->Mark, 0);
      EXPECT_EQ(q->World[b]->Mark, 0);
      continue;
    }
    // The marks, in the window through the entry view, with the four maps' receivers.
    const CMatrix window = WindowViewProjection();
    std::vector<std::string> marks;
    for (const SeenDraw& d : DrawsAfter("mode 19", "mode 21")) {
      marks.push_back(Named(d));
      float vp[16];
      if (!DrawMatrix(d, "VIEWPROJ", vp)) continue;
      for (int k = 0; k < 16; ++k) EXPECT_NEAR(vp[k], window.m[k], 1e-4f) << k;
    }
    std::vector<std::string> wantMarks = {"a SHADOWMAPPING4", "b SHADOWMAPPING4"};
    for (int p : row.parts) wantMarks.push_back("caster " + std::to_string(p) + " SHADOWMAPPING4");
    if (row.secondaryTree) wantMarks.push_back("tree SHADOWMAPPING4_TREE");
    EXPECT_EQ(marks, wantMarks);
    EXPECT_EQ(StencilTestAfter(19), 24);  // marks where the receivers pass the depth test
    EXPECT_EQ(StencilTestAfter(21), 29);  // the stage's test before the lit pass
    ASSERT_EQ(hooks.size(), 1u);
    const HookSeen& h = hooks[0];
    EXPECT_EQ(h.light, 3);
    EXPECT_EQ(h.useEntry, 1);
    EXPECT_EQ(h.marks, 0);  // cleared at the light's start
    EXPECT_EQ(h.target, kWindow);
    EXPECT_TRUE(h.entryView);
    EXPECT_EQ(h.alias, Fx(FX_SHADOWMAPPING1));
    EXPECT_EQ(h.secondaryAlias, Fx(FX_SHADOWMAPPING1));
    // The lit pass: the node's world objects.
    std::vector<std::string> lit;
    for (const SeenDraw& d : DrawsAfter("mode 21", "")) lit.push_back(Named(d));
    ASSERT_GE(lit.size(), 2u);
    EXPECT_EQ(lit[0], "a EFFECT_SCRIPT_BUMPWO_BASIC");
    EXPECT_EQ(lit[1], "b EFFECT_SCRIPT_BUMPWO_BASIC");
    EXPECT_EQ(q->World[a]->Mark, 1);
    EXPECT_EQ(q->World[b]->Mark, 1);
  }
}

// The lights in list order (the daylight's one map, then the point lights of list
// 1), each map taking the casters of its node's slot under the stored slots (light
// 2's in its second slot, not one holding it in its third), drawn with the depth
// scale of its light (the daylight's kept for it; list 1 from the one given back
// after list 0), the daylight's map looking along the daylight; the states and
// values the lit pass and the script hooks see; the table entries, and the
// multiplier given back after each list.
TEST_F(ShadowStage, LitPassStatesAndHookValues) {
  q->Camera = CVector{0, 5, -20};
  q->Target = CVector{0, 0, 0};
  q->DayLightVector = CVector{0.25f, -1, 0.5f};
  Room("r2", kSun, 2, -1);
  Room("r5", kSun, 5, -1);
  Caster("sun caster", CVector{0, 1, 0}, kSun);
  Caster("caster 2", InPart(2, 1), -1, 2);
  Caster("caster 5", InPart(5, 1), -1, 5);
  const int third = Caster("third slot", InPart(2, 1), -1, -1);
  q->Added[third]->Properties[2] = 2;
  q->PreShaderExterior = reinterpret_cast<Fonction*>(&gHookExterior);
  q->PreShaderLighting = reinterpret_cast<Fonction*>(&gHookLighting);
  q->savedMultiplier = CVector{0.5f, 0.25f, 0.125f};
  const CVector entry = {3, 4, 5};
  VECTOR_MULTI = entry;
  for (int i = 0; i < q->nbWorld; ++i) q->World[i]->Mark = 1;
  Start();
  Stage(2);
  EXPECT_EQ(Renderings(Device()), "single marks lit part0 part1 part2 part3 marks lit part0 part1 part2 part3 marks lit");
  EXPECT_EQ(q->shadowLevelHigh, 1);

  ASSERT_EQ(hooks.size(), 3u);
  const HookSeen want[] = {{1, kSun, kSun, 1, 0, 0}, {2, 1, 2, 1, 0, 1}, {2, 1, 5, 1, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const HookSeen& h = hooks[k];
    EXPECT_EQ(h.hook, want[k].hook);
    EXPECT_EQ(h.actual, want[k].actual);
    EXPECT_EQ(h.light, want[k].light);
    EXPECT_EQ(h.shadowing, want[k].shadowing);
    EXPECT_EQ(h.details, want[k].details);
    EXPECT_EQ(h.type, want[k].type);
    EXPECT_EQ(h.colourMode, 21);   // colour under a stencil test
    EXPECT_EQ(h.stencilMode, 29);  // where the stencil is not zero
    EXPECT_EQ(h.zbias, 0);
    EXPECT_EQ(h.variant, 1);
    EXPECT_EQ(h.useEntry, 1);
    EXPECT_EQ(h.marks, 0);
    EXPECT_EQ(h.alias, Fx(FX_SHADOWMAPPING1));
  }

  // The daylight's casters: in its map, with the multiplier kept for it, along it.
  const std::vector<SeenDraw> sun = DrawsInto(50046);
  ASSERT_FALSE(sun.empty());
  EXPECT_EQ(Named(sun[0]), "sun caster SHADOWZBUFFER");
  float multi[4], vp[16];
  ASSERT_TRUE(DrawVector(sun[0], "MULTI", multi));
  EXPECT_EQ(multi[0], 0.5f);
  EXPECT_EQ(multi[1], 0.25f);
  EXPECT_EQ(multi[2], 0.125f);
  ASSERT_TRUE(DrawMatrix(sun[0], "VIEWPROJ", vp));
  CMatrix m;
  memcpy(m.m, vp, sizeof vp);
  const CVector4 a = CVector4{0, 0, 0, 1} * m, b = CVector4{2.5f, -10, 5, 1} * m, c = CVector4{10, 0, 0, 1} * m;
  EXPECT_NEAR(a.x / a.w, b.x / b.w, 1e-4f);
  EXPECT_NEAR(a.y / a.w, b.y / b.w, 1e-4f);
  EXPECT_GT(fabsf(a.x / a.w - c.x / c.w), 0.1f);
  // List 1's casters, from the multiplier given back after list 0 (the point lights
  // set its x and z only); the third-slot holder in none.
  for (const char* name : {"caster 2 SHADOWZBUFFER", "caster 5 SHADOWZBUFFER"}) {
    SCOPED_TRACE(name);
    const std::vector<SeenDraw> part1 = DrawsInto(50048);
    bool seen = false;
    for (const SeenDraw& d : part1) {
      if (Named(d) != name) continue;
      seen = true;
      ASSERT_TRUE(DrawVector(d, "MULTI", multi));
      EXPECT_EQ(multi[1], entry.y);
    }
    EXPECT_TRUE(seen);
  }
  for (const SeenDraw& d : SeenDraws()) EXPECT_NE(Named(d), "third slot SHADOWZBUFFER");
  // The lit draws test depth without writing it.
  for (const SeenDraw& d : DrawsAfter("mode 21", "mode 20")) EXPECT_EQ(StateBefore(1, d), 17) << Named(d);

  EXPECT_EQ(q->lightUseTable[0], 1);
  EXPECT_EQ(q->lightUseTable[3], 1);
  EXPECT_EQ(q->lightUseTable[6], 1);
  EXPECT_EQ(VECTOR_MULTI.x, entry.x);
  EXPECT_EQ(VECTOR_MULTI.y, entry.y);
  EXPECT_EQ(VECTOR_MULTI.z, entry.z);
  EXPECT_EQ(api->getState(104), 20);  // normal drawing after list 1
}

// The daylight's map: none without exterior objects, nothing more drawn with an
// empty map; either way the lit pass is left to the lights without shadows. A map
// with a caster marks its receivers and lights its world objects.
TEST_F(ShadowStage, DaylightMap) {
  const struct {
    const char* name;
    int noExterior;
    bool caster;
    const char* renderings;
  } rows[] = {
      {"no exterior object", 1, true, ""},
      {"an empty map", 0, false, "single"},
      {"a map", 0, true, "single marks lit"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 0, 0};
    q->DayLightVector = CVector{0, -1, 0};
    Room("room", kSun, -1, -1);
    if (row.caster) Caster("caster", CVector{0, 1, 0}, kSun);
    q->noExteriorObject = row.noExterior;
    Start();
    Stage();
    EXPECT_EQ(Renderings(Device()), row.renderings);
    const bool drawn = row.caster && !row.noExterior;
    std::vector<std::string> map;
    for (const SeenDraw& d : DrawsInto(50046)) map.push_back(Named(d));
    EXPECT_EQ(map, drawn ? (std::vector<std::string>{"caster SHADOWZBUFFER", "room SHADOWZBUFFER"})
                         : std::vector<std::string>{});
    EXPECT_EQ(q->lightUseTable[0], drawn ? 1 : 0);
  }
}

// Lights of the third slot get nothing drawn, even with a caster, and keep their
// node; the stage does nothing while mirrored; the shadow level sets the
// stored-slots flag.
TEST_F(ShadowStage, ThirdSlotMirroredAndShadowLevel) {
  Room("room", -1, -1, 6);
  const int caster = Caster("caster", InPart(6, 0), -1);
  q->Added[caster]->Properties[2] = 6;
  Stage();
  EXPECT_EQ(Renderings(Device()), "");
  EXPECT_TRUE(SeenDraws().empty());
  EXPECT_EQ(q->lightUseTable[7], 0);
  EXPECT_EQ(Lists(q), "0: | 1: | 2: 6[0]");
  EXPECT_EQ(q->stencilClean, 1);
  EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 1);

  Room("other", 1, -1, -1);
  Caster("caster of 1", InPart(1, 0), 1);
  q->inverseCulling = 1;
  q->stencilClean = 0;
  Start();
  Stage(2);
  EXPECT_EQ(Device(), std::vector<std::string>{});
  EXPECT_EQ(Lists(q), "0: | 1: | 2: 6[0]");
  EXPECT_EQ(q->stencilClean, 0);
  q->inverseCulling = 0;

  const struct {
    int lights, level, high;
  } levels[] = {{8, 2, 1}, {8, 3, 1}, {8, 1, 0}, {0, 2, 0}};
  for (const auto& row : levels) {
    SCOPED_TRACE(row.level);
    api->lightCount = row.lights;
    q->shadowLevelHigh = 7;
    Stage(row.level);
    EXPECT_EQ(q->shadowLevelHigh, row.high);
  }
  api->lightCount = 8;
}

}  // namespace
