// The shadow stage of the scene pass: the light-use table and the ambient daylight
// marks, which lights get a node in which light list with which world objects, and
// for each node the renderings called (watched through the stage's call table),
// the states and hook values its lit pass sees, and the lists left afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.h"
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
    q->inverseCulling = 0;
    q->LoadedAsSecondary = 0;
    q->PreShaderExterior = q->PreShaderLighting = nullptr;
    q->shadowStageCalls = QEL::ShadowStageCalls{};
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

// ---- The stage, watched through its call table ----

// One call of a rendering or of the lit pass, with what the stage had set up.
struct Call {
  std::string what;  // "part0".."part3", "stencil", "single", "lit"
  int slot = -1, light = 0, target = 0;
  CVector direction = {0, 0, 0};
  bool entryViewGiven = false;  // the view argument was the entry view
  std::vector<int> objects;     // the node's world objects
  int renderTarget = 0;         // state 74 at the call
  bool entryViewLoaded = false;
  QEL::wolight* node = nullptr;
  CVertexBuffer *alias = nullptr, *aliasMorph = nullptr, *aliasTree = nullptr, *secondaryAlias = nullptr;
  CVector multi = {0, 0, 0};
  int pvsMarks = 0;
  int useEntry = 0;
  int colourMode = 0, stencilMode = 0, zbias = 0, variant = 0, depthMode = 0;
};

struct Watch {
  std::vector<Call> calls;
  int partResult[4] = {};
  int singleResult = 1;
  CMatrix entryView;
  QEL* secondary = nullptr;
};
Watch* gWatch = nullptr;

bool SameMatrix(const CMatrix& a, const CMatrix& b) { return memcmp(a.m, b.m, sizeof a.m) == 0; }

Call Note(QEL* q, const std::string& what, int slot, QEL::wolight* node, int light) {
  Call c;
  c.what = what;
  c.slot = slot;
  c.light = light;
  c.node = node;
  for (CElement<int>* e = node->objects.First; e; e = e->next) c.objects.push_back(e->data);
  c.renderTarget = q->Renderer->getState(74);
  c.entryViewLoaded = SameMatrix(q->Renderer->view, gWatch->entryView);
  c.alias = q->currentShadowMapEffect();
  c.aliasMorph = q->currentShadowMapMorphEffect();
  c.aliasTree = q->currentShadowMapTreeEffect();
  if (gWatch->secondary) c.secondaryAlias = gWatch->secondary->currentShadowMapEffect();
  c.multi = VECTOR_MULTI;
  for (int i = 0; i < q->nbWorld; ++i) c.pvsMarks += q->World[i]->Mark != 0;
  c.useEntry = q->lightUseTable[light == kSun ? 0 : 1 + light];
  c.colourMode = q->Renderer->getState(104);
  c.stencilMode = DuzodGetState()->stencil_mode;
  c.zbias = DuzodGetState()->zbias;
  c.variant = q->Renderer->getState(100);
  c.depthMode = DuzodGetState()->depth_mode;
  return c;
}

int WatchPart(QEL* q, int part, int slot, CMatrix& view, QEL::wolight* node, int light, CVector& d, int target) {
  Call c = Note(q, "part" + std::to_string(part), slot, node, light);
  c.direction = d;
  c.target = target;
  c.entryViewGiven = SameMatrix(view, gWatch->entryView);
  gWatch->calls.push_back(c);
  // Like the renderings: into a surface of its own, through a view of its own.
  q->Renderer->SetParams(9, 50047 + part);
  CMatrix other;
  other.Id();
  q->Renderer->LoadViewMatrix(other);
  view = other;
  return gWatch->partResult[part];
}
int WatchStencil(QEL* q, int slot, CMatrix& view, QEL::wolight* node, int light, CVector& d, int target) {
  Call c = Note(q, "stencil", slot, node, light);
  c.direction = d;
  c.target = target;
  c.entryViewGiven = SameMatrix(view, gWatch->entryView);
  gWatch->calls.push_back(c);
  return 0;
}
int WatchSingle(QEL* q, int slot, CMatrix& view, QEL::wolight* node, int light, CVector& d, int target) {
  Call c = Note(q, "single", slot, node, light);
  c.direction = d;
  c.target = target;
  c.entryViewGiven = SameMatrix(view, gWatch->entryView);
  gWatch->calls.push_back(c);
  return gWatch->singleResult;
}
void WatchLit(QEL* q, int slot, QEL::wolight* node, int light) {
  gWatch->calls.push_back(Note(q, "lit", slot, node, light));
}

// What a script hook saw: the hook, the light and the four values.
struct HookSeen {
  int hook, actual, light, shadowing, details, type;
};
std::vector<HookSeen>* gHooks = nullptr;
int gHookExterior = 1, gHookLighting = 2;
QEL* gHookScene = nullptr;
void RecordHook(void* f) {
  gHooks->push_back(HookSeen{f == &gHookExterior ? 1 : 2, globalActualLight, gHookScene->preshaderLightValue,
                             gHookScene->preshaderShadowing, gHookScene->preshaderDetails, gHookScene->preshaderType});
}

class ShadowStage : public ShadowLights {
 protected:
  Watch watch;
  std::vector<HookSeen> hooks;
  std::unique_ptr<QEL> second;
  SecondaryScene record;
  CVector savedMulti;
  int savedActual = 0;

  void SetUp() override {
    ShadowLights::SetUp();
    savedMulti = VECTOR_MULTI;
    savedActual = globalActualLight;
    q->shadowsMethod = 1;
    q->shaders_init();
    for (int n = 9; n <= 12; ++n) api->setupRenderTexture(n, 32, 32);  // 50047 to 50050
    CMatrix view;
    view.View(CVector{0, 5, -20}, CVector{0, -5, 20}, 0);
    api->LoadViewMatrix(view);
    watch.entryView = api->view;
    second.reset(new QEL);
    record.scene = second.get();
    *q->SecondaryScenes.InsertLast() = &record;
    watch.secondary = second.get();
    gWatch = &watch;
    gHooks = &hooks;
    gHookScene = q;
    SceneRunFunctionHook = RecordHook;
    Watched();
    ASSERT_TRUE(api->BEGIN());
    DuzodClearLog();
  }
  void TearDown() override {
    api->END();
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    SceneRunFunctionHook = nullptr;
    gWatch = nullptr;
    gHooks = nullptr;
    q->SecondaryScenes.Free();
    q->shaders_kill();
    VECTOR_MULTI = savedMulti;
    globalActualLight = savedActual;
    ShadowLights::TearDown();
  }
  void Watched() {
    q->shadowStageCalls.fourty = WatchPart;
    q->shadowStageCalls.stencil = WatchStencil;
    q->shadowStageCalls.single = WatchSingle;
    q->shadowStageCalls.lit = WatchLit;
  }
  // As the pass runs them: the table made in the ambient stages, then the stage.
  void Stage(int shadowLevel = 0) {
    q->ShadowLightUseTable();
    q->ShadowLightStage(shadowLevel, kWindow, watch.entryView);
  }
  // An empty scene again, with the secondary scene the clean-up let go.
  void Fresh() {
    EmptyScene(q);
    q->Renderer = api;
    *q->SecondaryScenes.InsertLast() = &record;
  }
  std::string Sequence() const {
    std::string out;
    for (const Call& c : watch.calls) out += (out.empty() ? "" : " ") + c.what;
    return out;
  }
  CVertexBuffer* Fx(int position) const { return q->SceneEffects[position]; }
};

// A point light: its four parts in order, each with its direction; back to the
// entry target and view; the stencil marks only when a part drew; the lit pass
// and the table entry only then.
TEST_F(ShadowStage, PointLightPartsStencilAndLitPass) {
  const struct {
    const char* name;
    int parts[4];
    bool drawn;
  } rows[] = {
      {"four empty renderings", {0, 0, 0, 0}, false},
      {"the third part drew", {0, 0, 1, 0}, true},
      {"every part drew", {1, 1, 1, 1}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    q->activeDaylight = 0;
    const int a = World(3, -1, -1);
    const int b = World(-1, 3, -1, false);
    q->lightUseTable[4] = 0;
    watch.calls.clear();
    for (int f = 0; f < 4; ++f) watch.partResult[f] = row.parts[f];
    for (int i = 0; i < q->nbWorld; ++i) q->World[i]->Mark = 1;
    DuzodClearLog();
    Stage();

    EXPECT_EQ(Sequence(), row.drawn ? "part0 part1 part2 part3 stencil lit" : "part0 part1 part2 part3");
    for (const Call& c : watch.calls) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(c.slot, 0);
      EXPECT_EQ(c.light, 3);
      EXPECT_EQ(c.objects, (std::vector<int>{a, b}));
      EXPECT_EQ(c.node, watch.calls[0].node);
      EXPECT_EQ(c.pvsMarks, 0);
      if (c.what == "lit") continue;
      EXPECT_EQ(c.target, kWindow);
      EXPECT_TRUE(c.entryViewGiven);
      EXPECT_EQ(c.alias, Fx(FX_SHADOWMAPPING4));
      EXPECT_EQ(c.aliasMorph, Fx(FX_SHADOWMAPPING4_MORPH));
      EXPECT_EQ(c.aliasTree, Fx(FX_SHADOWMAPPING4_TREE));
      EXPECT_EQ(c.secondaryAlias, Fx(FX_SHADOWMAPPING4));
      const int part = c.what == "stencil" ? 3 : c.what[4] - '0';
      const CVector d = QEL::FourtyDirection(part);
      EXPECT_EQ(c.direction.x, d.x);
      EXPECT_EQ(c.direction.y, d.y);
      EXPECT_EQ(c.direction.z, d.z);
      if (c.what == "stencil") {
        EXPECT_EQ(c.renderTarget, kWindow);
        EXPECT_TRUE(c.entryViewLoaded);
      }
    }
    if (row.drawn) {
      const Call& lit = watch.calls.back();
      EXPECT_EQ(lit.alias, Fx(FX_SHADOWMAPPING1));
      EXPECT_EQ(lit.aliasMorph, Fx(FX_SHADOWMAPPING1_MORPH));
      EXPECT_EQ(lit.aliasTree, Fx(FX_SHADOWMAPPING1_TREE));
      EXPECT_EQ(lit.secondaryAlias, Fx(FX_SHADOWMAPPING1));
      EXPECT_EQ(lit.useEntry, 1);
    }
    // Not drawn: left at 0 for the lights without shadows.
    EXPECT_EQ(q->lightUseTable[4], row.drawn ? 1 : 0);
    EXPECT_EQ(api->getState(74), kWindow);
    EXPECT_TRUE(SameMatrix(api->view, watch.entryView));
    EXPECT_EQ(q->currentShadowMapEffect(), Fx(FX_SHADOWMAPPING1));
    EXPECT_EQ(second->currentShadowMapEffect(), Fx(FX_SHADOWMAPPING1));
    EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 1);
    EXPECT_EQ(Lists(q), "0: | 1: | 2:");
  }
}

// The states and values the lit pass and the script hooks see, light by light
// in list order; the multiplier given back after each list.
TEST_F(ShadowStage, LitPassStatesAndHookValues) {
  World(kSun, 2, -1);
  World(kSun, 5, -1);
  for (int f = 0; f < 4; ++f) watch.partResult[f] = f == 1;
  q->PreShaderExterior = reinterpret_cast<Fonction*>(&gHookExterior);
  q->PreShaderLighting = reinterpret_cast<Fonction*>(&gHookLighting);
  q->savedMultiplier = CVector{0.5f, 0.25f, 0.125f};
  const CVector entry = {3, 4, 5};
  VECTOR_MULTI = entry;
  q->DayLightVector = CVector{0.25f, -1, 0.5f};
  for (int i = 0; i < q->nbWorld; ++i) q->World[i]->Mark = 1;
  Stage();

  EXPECT_EQ(Sequence(), "single lit part0 part1 part2 part3 stencil lit part0 part1 part2 part3 stencil lit");
  const Call& single = watch.calls[0];
  EXPECT_EQ(single.light, kSun);
  EXPECT_EQ(single.slot, 0);
  EXPECT_EQ(single.target, kWindow);
  EXPECT_TRUE(single.entryViewGiven);
  EXPECT_EQ(single.direction.x, 0.25f);
  EXPECT_EQ(single.direction.y, -1.0f);
  EXPECT_EQ(single.direction.z, 0.5f);
  EXPECT_EQ(single.alias, Fx(FX_SHADOWMAPPING1));
  EXPECT_EQ(single.secondaryAlias, Fx(FX_SHADOWMAPPING1));
  // The day light draws with the multiplier kept for it.
  EXPECT_EQ(single.multi.x, 0.5f);
  EXPECT_EQ(single.multi.y, 0.25f);
  EXPECT_EQ(single.multi.z, 0.125f);

  const int lights[] = {kSun, 2, 5};
  int n = 0;
  for (const Call& c : watch.calls) {
    if (c.what != "lit") continue;
    SCOPED_TRACE(n);
    EXPECT_EQ(c.light, lights[n]);
    EXPECT_EQ(c.slot, n == 0 ? 0 : 1);
    EXPECT_EQ(c.colourMode, 21);   // colour under a stencil test
    EXPECT_EQ(c.stencilMode, 29);  // where the stencil is not zero
    EXPECT_EQ(c.zbias, 0);
    EXPECT_EQ(c.variant, 1);
    EXPECT_EQ(c.depthMode, 1);  // test without writing
    EXPECT_EQ(c.useEntry, 1);
    EXPECT_EQ(c.pvsMarks, 0);
    ++n;
  }
  EXPECT_EQ(n, 3);
  // List 1 starts from the multiplier given back after list 0 (the point lights set
  // its x and z only).
  const Call& part = watch.calls[2];
  ASSERT_EQ(part.what, "part0");
  EXPECT_EQ(part.multi.y, entry.y);

  ASSERT_EQ(hooks.size(), 3u);
  const HookSeen want[] = {{1, kSun, kSun, 1, 0, 0}, {2, 1, 2, 1, 0, 1}, {2, 1, 5, 1, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(hooks[k].hook, want[k].hook);
    EXPECT_EQ(hooks[k].actual, want[k].actual);
    EXPECT_EQ(hooks[k].light, want[k].light);
    EXPECT_EQ(hooks[k].shadowing, want[k].shadowing);
    EXPECT_EQ(hooks[k].details, want[k].details);
    EXPECT_EQ(hooks[k].type, want[k].type);
  }
  EXPECT_EQ(q->lightUseTable[0], 1);
  EXPECT_EQ(q->lightUseTable[3], 1);
  EXPECT_EQ(q->lightUseTable[6], 1);
  EXPECT_EQ(VECTOR_MULTI.x, entry.x);
  EXPECT_EQ(VECTOR_MULTI.y, entry.y);
  EXPECT_EQ(VECTOR_MULTI.z, entry.z);
  EXPECT_EQ(api->getState(104), 20);  // normal drawing after list 1
  EXPECT_EQ(DuzodGetState()->stencil_mode, 265);
}

// The day light's map: none without exterior objects, none drawn with an empty
// map; either way the lit pass is left to the lights without shadows.
TEST_F(ShadowStage, DaylightMap) {
  const struct {
    const char* name;
    int noExterior, result;
    const char* sequence;
  } rows[] = {
      {"no exterior object", 1, 1, ""},
      {"an empty map", 0, 0, "single"},
      {"a map", 0, 1, "single lit"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    World(kSun, -1, -1);
    q->noExteriorObject = row.noExterior;
    watch.singleResult = row.result;
    watch.calls.clear();
    hooks.clear();
    Stage();
    EXPECT_EQ(Sequence(), row.sequence);
    EXPECT_EQ(q->lightUseTable[0], row.result && !row.noExterior ? 1 : 0);
  }
}

// Lights of the third slot get nothing drawn and keep their node; the stage does
// nothing while mirrored; the shadow level sets the stored-slots flag.
TEST_F(ShadowStage, ThirdSlotMirroredAndShadowLevel) {
  World(-1, -1, 6);
  watch.partResult[0] = 1;
  Stage();
  EXPECT_EQ(Sequence(), "");
  EXPECT_EQ(q->lightUseTable[7], 0);
  EXPECT_EQ(Lists(q), "0: | 1: | 2: 6[0]");
  EXPECT_EQ(q->stencilClean, 1);
  EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 1);

  World(1, -1, -1);
  q->inverseCulling = 1;
  q->stencilClean = 0;
  DuzodClearLog();
  Stage(2);
  EXPECT_EQ(Sequence(), "");
  EXPECT_EQ(Lists(q), "0: | 1: | 2: 6[0]");
  EXPECT_EQ(q->stencilClean, 0);
  EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 0);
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
