// The lit passes of the scene's lights on the recording device: each light slot
// lit once a frame in the shadowed passes, light-mapped geometry redrawn inside
// the shadow marks without the light, the lights left without shadows, the glass
// added objects last, the secondary scenes' order, and the passes' hooks.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "draw_fixture.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "render/texture.h"
#include "scene/drawhelpers.h"
#include "scene/effectslots.h"
#include "scene/effecttexts.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

constexpr int kDay = -666;
const CVector kLights[3] = {{4, 0, 0}, {0, 6, 0}, {0, 0, -8}};

// Script functions stand for themselves; the hook notes each run with the light
// values the passes expose and where in the device log it ran.
char exteriorHook, lightHook, clonesHook, timeHook, afterExterior, afterLight, clonePreShader;
Fonction* Script(char& marker) { return reinterpret_cast<Fonction*>(&marker); }

struct HookRun {
  const void* function;
  int at;  // device log entries before it
  int value, shadowing, details, type, actual;
};
std::vector<HookRun> runs;
QEL* hooked = nullptr;
void RecordRun(void* f) {
  runs.push_back({f, DuzodLogCount(), hooked->preshaderLightValue, hooked->preshaderShadowing,
                  hooked->preshaderDetails, hooked->preshaderType, globalActualLight});
}
std::string HookName(const void* f) {
  const std::pair<const char*, const void*> names[] = {
      {"exterior hook", &exteriorHook}, {"light hook", &lightHook},     {"clones hook", &clonesHook},
      {"time hook", &timeHook},         {"after exterior", &afterExterior}, {"after light", &afterLight},
      {"clone", &clonePreShader}};
  for (const auto& n : names)
    if (n.second == f) return n.first;
  return "?";
}

int LogIndex(const DuzodCall* c) {
  for (int i = 0; i < DuzodLogCount(); ++i)
    if (DuzodLogAt(i) == c) return i;
  return -1;
}

class LitPasses : public RenderedSceneTest {
 protected:
  QEL::wolight node;

  // A 64 x 48 target with a stencil buffer, the BASIC effects, three point lights
  // and the day light.
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->stencilOn = 1;
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 0, 0};
    CMatrix view;
    view.View(q->Camera, q->Target - q->Camera, 0);
    api->LoadViewMatrix(view);
    q->ViewMatrix = view;
    Effects();
    for (int k = 0; k < 3; ++k) api->SetLightPoint(k, kLights[k], 1, 0.5f, 0.25f, 2, 10);
    api->lightCount = 3;
    q->DayLightColor.Init(0.9f, 0.8f, 0.7f);
    q->DayLightVector = CVector{1, -2, 3};
    q->addedSortCount = 0;  // the tests append their added objects to the sorted list
    ASSERT_TRUE(api->BEGIN());
    hooked = q;
    runs.clear();
    SceneRunFunctionHook = RecordRun;
  }
  void TearDown() override {
    SceneRunFunctionHook = nullptr;
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    node.objects.Free();
    q->shaders_kill();
    q->PreShaderExterior = q->PreShaderLighting = nullptr;
    q->preshaderTime = q->preshaderClones = q->aftershaderExterior = q->aftershaderLight = nullptr;
    q->activeDaylight = q->activeLights = 1;
    memset(q->lightUseTable, 0, sizeof q->lightUseTable);
    q->shadowLevelHigh = 0;
    q->WaterEffect[0] = 0;
    q->lightPass = -1;
    q->drawingStage = 0;
    q->ShadowPasses = 1;  // as a new scene has it
    q->inverseCulling = 0;
    q->exteriorLit = 0;
    q->addedSortCount = 0;
    q->stencilClean = 0;
    for (int i = 0; i < 16; ++i) {
      q->WorldLightingMode[i] = q->WorldVisible[i] = q->AddedVisible[i] = 0;
      q->AddedGround[i] = 0;
      q->addedLightLink[i] = 0;
    }
    globalActualLight = 0;
    RenderedSceneTest::TearDown();
  }
  void Effects() {
    q->shadowsMethod = 1;
    q->shaders_init();
    q->currentWaterEffect(0) = q->SceneEffects[FX_WATER_BASIC];
  }
  // Empties the scene between the rows of a table.
  void NextRow() {
    EmptyScene(q);
    q->Renderer = api;
    Effects();
    q->addedSortCount = 0;
    node.objects.Free();
    runs.clear();
  }

  // A visible world object of that kind, smoothed or light-mapped, with its three
  // lights; every part of its buffer lit by all three.
  int World(int kind, bool smoothed, int a, int b, int c) {
    CObject3D* o = PlacedCube("world", CVector{0, 0, 0}, 2, kind);
    o->Properties[0] = a, o->Properties[1] = b, o->Properties[2] = c;
    o->Status5 = 1;
    o->Status4 = -1;
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    q->WorldLightingMode[n] = smoothed ? 1 : 0;
    // Light-mapped geometry: positions, texture and light-map coordinates.
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, smoothed ? 0x8D : 0x285);
    EXPECT_TRUE(q->WorldVB[n]);
    for (CIndicesSE* g = q->WorldVB[n]->groups.GetFirst(); g; g = q->WorldVB[n]->groups.GetNext()) g->tag = 7;
    return n;
  }
  // A shown, visible added object standing in no world object, with its three
  // lights, in the draw order.
  int Added(int a, int b, int c, int status = 0, int status2 = 0) {
    CObject3D* o = PlacedCube("added", CVector{0, 0, 0}, 1, status);
    o->Properties[0] = a, o->Properties[1] = b, o->Properties[2] = c;
    o->Status2 = status2;
    o->Status5 = 1;
    o->Status4 = -1;
    const int n = AddAdded(o);
    q->CreateVertexBufferAdded(n, 0);
    EXPECT_TRUE(q->AddedVB[n]);
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = -1;
    q->addedSortList[q->addedSortCount].key = 0;
    q->addedSortList[q->addedSortCount++].index = n;
    return n;
  }
  int Glass() {
    const int n = Added(0, 0, 0, 4);
    FreeShaderMessage(q->AddedVB[n]->SetVertexProgram(const_cast<char*>(script_bump_wo_added)));
    return n;
  }

  static std::vector<SeenDraw> DrawsOf(const CVertexBuffer* vb) {
    std::vector<SeenDraw> out;
    for (const SeenDraw& d : SeenDraws())
      if (d.geometry == vb) out.push_back(d);
    return out;
  }
  // The point light a draw was lit by (its "Light"), "day" for a "LightDir" of minus
  // the day light's vector, "?" otherwise.
  std::string LitBy(const SeenDraw& d) const {
    float v[4] = {};
    if (DrawVector(d, "Light", v)) {
      for (int k = 0; k < 3; ++k)
        if (v[0] == kLights[k].x && v[1] == kLights[k].y && v[2] == kLights[k].z) return std::to_string(k);
    } else if (DrawVector(d, "LightDir", v)) {
      const CVector& l = q->DayLightVector;
      if (v[0] == -l.x && v[1] == -l.y) return "day";
    }
    return "?";
  }
  // The stencil test last set before the draw (kind 12), -1 none.
  static int StencilAt(const SeenDraw& d) {
    for (int i = LogIndex(d.call); i >= 0; --i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strcmp(c->name, "MTLSetZBufferStencil") == 0 && c->ints[0] == 12) return c->ints[1];
    }
    return -1;
  }
  // The hooks and the draws of the labelled buffers, in the order they ran.
  static std::vector<std::string> Order(const std::vector<std::pair<const CVertexBuffer*, std::string>>& labels) {
    const std::vector<SeenDraw> draws = SeenDraws();
    std::vector<std::string> out;
    size_t hook = 0;
    for (int i = 0; i <= DuzodLogCount(); ++i) {
      for (; hook < runs.size() && runs[hook].at == i; ++hook) out.push_back(HookName(runs[hook].function));
      if (i == DuzodLogCount()) break;
      for (const SeenDraw& d : draws) {
        if (d.call != DuzodLogAt(i)) continue;
        for (const auto& l : labels)
          if (l.first == d.geometry && (out.empty() || out.back() != l.second)) out.push_back(l.second);
      }
    }
    return out;
  }
};

// ---------------------------------------------------------------------------
// The shadowed pass of one light.

// Passes of the same light (one per list that holds it) light each slot at most
// once a frame: a world object all its slots of the light in the first pass, an
// added object one slot per pass.
TEST_F(LitPasses, ShadowedPassesLightEachSlotOnce) {
  const struct {
    const char* name;
    bool added;
    int kind, lights[3], presetFirstMark, light;
    std::vector<int> draws;  // per pass, of the object's buffer
    int marks[3];
    const char* litBy;
  } rows[] = {
      {"world, three slots of light 0", false, 1, {0, 0, 0}, 0, 0, {3, 0, 0, 0}, {1, 1, 1}, "0"},
      {"world, only the second slot", false, 0, {1, 0, 2}, 0, 0, {1, 0, 0, 0}, {0, 1, 0}, "0"},
      {"exterior world: no point light in the first slot", false, 2, {0, 0, 0}, 0, 0, {2, 0, 0, 0}, {0, 1, 1}, "0"},
      {"exterior world, the day light", false, 2, {kDay, 1, 1}, 0, kDay, {1, 0, 0, 0}, {1, 0, 0}, "day"},
      {"exterior world lit by day in the ambient pass", false, 2, {kDay, 1, 1}, 1, kDay, {0, 0, 0, 0}, {1, 0, 0},
       ""},
      {"added, three slots of light 1", true, 0, {1, 1, 1}, 0, 1, {1, 1, 1, 0}, {1, 1, 1}, "1"},
      {"added, the day light in the first slot", true, 0, {kDay, 2, 2}, 0, kDay, {1, 0, 0, 0}, {1, 0, 0}, ""},
      {"added, its slots of another light", true, 0, {0, 0, 2}, 0, 1, {0, 0, 0, 0}, {0, 0, 0}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NextRow();
    q->shadowLevelHigh = 1;  // the stored triples
    const int* l = row.lights;
    CObject3D* o = nullptr;
    CVertexBuffer* vb = nullptr;
    if (row.added) {
      const int n = Added(l[0], l[1], l[2], 0, row.light == kDay ? 2 : 0);
      o = q->Added[n], vb = q->AddedVB[n];
    } else {
      const int n = World(row.kind, true, l[0], l[1], l[2]);
      o = q->World[n], vb = q->WorldVB[n];
    }
    o->PassMarks[0] = row.presetFirstMark;
    node.objects.Add(0);
    for (size_t pass = 0; pass < row.draws.size(); ++pass) {
      StartRecordingDraws();
      q->LitPassShadowed((int)pass % 2, &node, row.light);
      const std::vector<SeenDraw> draws = DrawsOf(vb);
      EXPECT_EQ(draws.size(), (size_t)row.draws[pass]) << "pass " << pass;
      for (const SeenDraw& d : draws) {
        if (*row.litBy) {
          EXPECT_EQ(LitBy(d), row.litBy);
        }
        EXPECT_EQ(StencilAt(d), 25);  // outside the shadow marks
      }
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(o->PassMarks[k], row.marks[k]) << k;
    EXPECT_EQ(q->stencilClean, 0);
  }
}

// Light-mapped geometry of the light's list is drawn again only inside the marks,
// through the light map that lacks the list's light: a part lit by the first and
// second light (maps 2 and 3 past the unlit one, page 3 with both) takes page 2
// without the first and page 0 without the second.
TEST_F(LitPasses, LightMappedGeometryInTheShadowLosesTheLight) {
  api->BeginLightmaps();
  for (int p = 0; p < 4; ++p) api->CreateTextureLightmap(p);
  const struct {
    const char* name;
    int list, kind, drawn, visible;
    int page;  // -1: not drawn
  } rows[] = {
      {"first list", 0, 1, 0, 1, 2},
      {"second list", 1, 0, 0, 1, 0},
      {"a bone tree drawn this frame", 0, 1, 1, 1, -1},
      {"not visible", 0, 1, 0, 0, -1},
      {"never drawn in colour", 0, 55, 0, 1, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NextRow();
    const int n = World(row.kind, false, 0, 1, -1);
    q->World[n]->Drawn = (unsigned char)row.drawn;
    q->World[n]->Status5 = row.visible;
    CVertexBuffer* vb = q->WorldVB[n];
    for (CIndicesSE* g = vb->groups.GetFirst(); g; g = vb->groups.GetNext()) g->tag = 3, g->nL = 3;
    node.objects.Add(n);
    StartRecordingDraws();
    q->LitPassShadowed(row.list, &node, row.list);
    const std::vector<SeenDraw> draws = DrawsOf(q->WorldVB[n]);
    EXPECT_EQ(q->World[n]->Mark, 1);
    EXPECT_EQ(api->contextFunctions[1], nullptr);  // the selector is taken off again
    if (row.page < 0) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(EffectName(q, draws[0].effect), "?");  // no effect of the scene: the fixed path
    EXPECT_EQ(StencilAt(draws[0]), 29);   // inside the marks
    int bound = -1;
    for (int i = LogIndex(draws[0].call) + 1; i < DuzodLogCount() && bound < 0; ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strcmp(c->name, "TextureBind") == 0 && c->ints[0] == 0) bound = c->ints[1];
    }
    EXPECT_EQ(bound, api->lightmapContainer->get(row.page)->getApiID());
  }
  api->ReleaseLightmaps();
}

// The stencil pass's variant: light-mapped geometry keeps its maps for the lights
// of the third list, and an exterior added object standing in daylight counts the
// day light as its first light (with the stored triples).
TEST_F(LitPasses, StencilVariantOfTheShadowedPass) {
  api->BeginLightmaps();
  for (int p = 0; p < 4; ++p) api->CreateTextureLightmap(p);
  for (int variant : {(int)QEL::LIT_SHADOWMAPS, (int)QEL::LIT_STENCIL}) {
    SCOPED_TRACE(variant);
    NextRow();
    const int n = World(1, false, 0, 1, 2);
    node.objects.Add(n);
    StartRecordingDraws();
    q->LitPassShadowed(2, &node, 2, variant);
    EXPECT_EQ(DrawsOf(q->WorldVB[n]).size(), variant == QEL::LIT_STENCIL ? 0u : 1u);

    NextRow();
    q->shadowLevelHigh = 1;
    const int a = Added(1, 2, 2, 0, 2);  // exterior, first light 1
    q->Added[a]->Drawn = 1;              // stands in daylight
    StartRecordingDraws();
    q->LitPassShadowed(0, &node, kDay, variant);
    EXPECT_EQ(DrawsOf(q->AddedVB[a]).empty(), variant != QEL::LIT_STENCIL);
    EXPECT_EQ(q->Added[a]->PassMarks[0], variant == QEL::LIT_STENCIL ? 1 : 0);
  }
  api->ReleaseLightmaps();
}

// Water surfaces of the day light's list get the day light's colour, added on
// top, outside the marks; they are not lit as smoothed objects.
TEST_F(LitPasses, WaterSurfacesTakeTheDayLightColour) {
  q->WaterEffect[0] = 1;
  const int n = World(2, true, kDay, 0, 0);
  q->World[n]->nPlanes = 1;
  node.objects.Add(n);
  StartRecordingDraws();
  q->LitPassShadowed(0, &node, kDay);
  const std::vector<SeenDraw> draws = DrawsOf(q->WorldVB[n]);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(EffectName(q, draws[0].effect), "EFFECT_SCRIPT_WATER_BASIC");
  EXPECT_EQ(StencilAt(draws[0]), 25);
  float c[4] = {};
  ASSERT_TRUE(DrawVector(draws[0], "Color", c));
  EXPECT_FLOAT_EQ(c[0], 0.9f);
  EXPECT_FLOAT_EQ(c[2], 0.7f);
  EXPECT_EQ(q->World[n]->PassMarks[0], 1);
  EXPECT_EQ(api->getState(78), 1);  // alpha blending after it
  // Once a frame: a later list that holds it passes it by.
  StartRecordingDraws();
  q->LitPassShadowed(0, &node, 0);
  EXPECT_TRUE(DrawsOf(q->WorldVB[n]).empty());
}

// The hooks of a shadowed pass in their order, with the light values they read;
// a light the pass cannot draw, a missing node or a list outside 0 to 2 draw
// nothing and run no hook.
TEST_F(LitPasses, ShadowedPassHooksAndRefusedLights) {
  q->preshaderClones = Script(clonesHook);
  q->preshaderTime = Script(timeHook);
  q->aftershaderExterior = Script(afterExterior);
  q->aftershaderLight = Script(afterLight);
  const int w = World(1, true, 2, 2, 2);
  node.objects.Add(w);
  for (int light : {kDay, 2}) {
    SCOPED_TRACE(light);
    runs.clear();
    q->LitPassShadowed(1, &node, light);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(HookName(runs[0].function), "clones hook");
    EXPECT_EQ(HookName(runs[1].function), "time hook");
    const HookRun& after = runs[2];
    EXPECT_EQ(HookName(after.function), light == kDay ? "after exterior" : "after light");
    EXPECT_EQ(after.value, light);
    EXPECT_EQ(after.shadowing, 1);
    EXPECT_EQ(after.details, 0);
    EXPECT_EQ(after.type, light == kDay ? 0 : 1);
    EXPECT_EQ(after.actual, light == kDay ? kDay : 1);
  }

  q->World[w]->PassMarks[0] = q->World[w]->PassMarks[1] = q->World[w]->PassMarks[2] = 0;
  const struct {
    int list;
    bool withNode;
    int light;
  } refused[] = {{0, false, 2}, {0, true, 3}, {0, true, -1}, {0, true, 5000}, {3, true, 2}, {-1, true, 2}};
  for (const auto& r : refused) {
    SCOPED_TRACE(std::to_string(r.list) + " " + std::to_string(r.light));
    runs.clear();
    q->stencilClean = 1;
    StartRecordingDraws();
    q->LitPassShadowed(r.list, r.withNode ? &node : nullptr, r.light);
    EXPECT_TRUE(SeenDraws().empty());
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(q->stencilClean, 0);  // the light's marks are still there
  }
}

// ---------------------------------------------------------------------------
// The lights without shadows.

// Only the lights still to draw: not the day light while it is off, no point light
// while the lights are off, and not a light already drawn with shadows (light 2).
TEST_F(LitPasses, UnshadowedLightsFollowTheSwitches) {
  const struct {
    const char* name;
    int day, lights;
    std::vector<std::string> order;  // object and light of each draw
    std::vector<std::string> hooks;
    int table[4];
  } rows[] = {
      {"both on", 1, 1, {"out day", "out 0", "in 1"}, {"exterior hook", "light hook", "light hook"}, {0, 0, 0, 1}},
      {"lights off", 1, 0, {"out day"}, {"exterior hook"}, {0, -1, -1, -1}},
      {"day light off", 0, 1, {"out 0", "in 1"}, {"light hook", "light hook"}, {-1, 0, 0, 1}},
      {"both off", 0, 0, {}, {}, {-1, -1, -1, -1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NextRow();
    const int out = World(2, true, kDay, 0, -1);
    const int in = World(1, true, 1, -1, 2);
    World(1, false, 0, 1, 2);  // light-mapped: its lights are in its maps
    q->PreShaderExterior = Script(exteriorHook);
    q->PreShaderLighting = Script(lightHook);
    memset(q->lightUseTable, 0, sizeof q->lightUseTable);
    q->lightUseTable[3] = 1;
    q->activeDaylight = (unsigned char)row.day;
    q->activeLights = (unsigned char)row.lights;
    StartRecordingDraws();
    q->LitPassesUnshadowed();
    std::vector<std::string> order;
    for (const SeenDraw& d : SeenDraws()) {
      const std::string who = d.geometry == q->WorldVB[out] ? "out " : (d.geometry == q->WorldVB[in] ? "in " : "? ");
      order.push_back(who + LitBy(d));
    }
    EXPECT_EQ(order, row.order);
    std::vector<std::string> hooks;
    for (const HookRun& r : runs) hooks.push_back(HookName(r.function));
    EXPECT_EQ(hooks, row.hooks);
    for (const HookRun& r : runs) {
      EXPECT_EQ(r.shadowing, 0);
      EXPECT_EQ(r.type, r.function == &exteriorHook ? 0 : 1);
    }
    for (int e = 0; e < 4; ++e) EXPECT_EQ(q->lightUseTable[e], row.table[e]) << e;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(q->World[out]->PassMarks[k], 0);  // no marks set here
  }
}

// An added object is drawn once, with the highest slot that holds the light and is
// still open; environment-mapped objects look at two slots and mark them; the day
// light reaches only an object outdoors through its open first slot.
TEST_F(LitPasses, UnshadowedAddedObjectsTakeTheHighestSlot) {
  const struct {
    const char* name;
    int lights[3], marks[3];
    int env, exterior, exteriorLit, light;
    int draws, slot;
    int marksAfter[3];
  } rows[] = {
      {"three slots", {0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0, 1, 3, {0, 0, 0}},
      {"first two", {0, 0, 2}, {0, 0, 0}, 0, 0, 0, 0, 1, 2, {0, 0, 0}},
      {"first alone", {0, 2, 2}, {0, 0, 0}, 0, 0, 0, 0, 1, 1, {0, 0, 0}},
      {"third done", {0, 0, 0}, {0, 0, 1}, 0, 0, 0, 0, 1, 2, {0, 0, 1}},
      {"all done", {0, 0, 0}, {1, 1, 1}, 0, 0, 0, 0, 0, 0, {1, 1, 1}},
      {"environment mapped", {0, 0, 0}, {0, 0, 0}, 1, 0, 0, 0, 1, 2, {1, 1, 0}},
      {"environment mapped, third only", {1, 1, 0}, {0, 0, 0}, 1, 0, 0, 0, 0, 0, {0, 0, 0}},
      {"day light outdoors", {kDay, 1, 2}, {0, 0, 0}, 0, 1, 0, kDay, 1, 1, {0, 0, 0}},
      {"day light, exterior frame", {kDay, 1, 2}, {0, 0, 0}, 0, 0, 1, kDay, 1, 1, {0, 0, 0}},
      {"day light indoors", {kDay, 1, 2}, {0, 0, 0}, 0, 0, 0, kDay, 0, 0, {0, 0, 0}},
      {"day light already in the ambient pass", {kDay, 1, 2}, {1, 0, 0}, 0, 1, 0, kDay, 0, 0, {1, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NextRow();
    q->shadowLevelHigh = 1;
    const int n = Added(row.lights[0], row.lights[1], row.lights[2], 0, row.exterior ? 2 : 0);
    CObject3D* o = q->Added[n];
    o->Env = (unsigned char)row.env;
    for (int k = 0; k < 3; ++k) o->PassMarks[k] = row.marks[k];
    q->exteriorLit = (unsigned char)row.exteriorLit;
    for (int e = 0; e < 4; ++e) q->lightUseTable[e] = e == (row.light == kDay ? 0 : row.light + 1) ? 0 : 1;
    StartRecordingDraws();
    q->LitPassesUnshadowed();
    EXPECT_EQ(DrawsOf(q->AddedVB[n]).size(), (size_t)row.draws);
    EXPECT_EQ(q->lightPass, row.slot);
    EXPECT_EQ(q->drawingStage, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(o->PassMarks[k], row.marksAfter[k]) << k;
  }
}

// A bone tree drawn this frame, standing in a world object whose lights are
// (0, 0) and then a free third, or (day, 1) and a free third: the shadowed pass
// draws it once per slot of the light, the unshadowed one once with the highest
// slot, the day light only for an exterior object or an exterior frame.
TEST_F(LitPasses, BoneTreesByTheirSlots) {
  const struct {
    const char* name;
    bool shadowed;
    int zoneFirst, light, kind, exteriorLit;
    size_t draws;
    int slot;
  } rows[] = {
      {"shadowed: both slots", true, 0, 0, 1, 0, 2, 2},
      {"unshadowed: the highest", false, 0, 0, 1, 0, 1, 2},
      {"shadowed, the day light", true, kDay, kDay, 1, 0, 1, 1},
      {"unshadowed, the day light indoors", false, kDay, kDay, 1, 0, 0, 1},
      {"unshadowed, the day light on an exterior tree", false, kDay, kDay, 2, 0, 1, 1},
      {"unshadowed, the day light in an exterior frame", false, kDay, kDay, 1, 1, 1, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NextRow();
    const int zone = World(1, true, row.zoneFirst, row.zoneFirst == kDay ? 1 : 0, -1);
    q->World[zone]->Status5 = 0;  // not lit itself
    CObject3D* o = MakeCube("tree", 1);
    o->Radius = o->CalculateRadius();
    o->Status = row.kind;
    o->Drawn = 1;
    o->Status4 = zone;
    o->M.Id();
    const int n = AddWorld(o);
    CTree* t = new CTree;
    t->Root = new CNode;
    t->GrowMatrices(1);
    t->Matrices[0].Id();
    t->Applied = 1;
    t->FirstProp = 0;
    q->WorldTrees[n] = t;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);  // skinned
    q->exteriorLit = (unsigned char)row.exteriorLit;
    for (int e = 0; e < 4; ++e) q->lightUseTable[e] = e == (row.light == kDay ? 0 : row.light + 1) ? 0 : 1;
    StartRecordingDraws();
    if (row.shadowed)
      q->LitPassShadowed(0, &node, row.light);
    else
      q->LitPassesUnshadowed();
    const std::vector<SeenDraw> draws = DrawsOf(q->WorldVB[n]);
    EXPECT_EQ(draws.size(), row.draws);
    for (const SeenDraw& d : draws) EXPECT_EQ(EffectName(q, d.effect), "EFFECT_SCRIPT_BUMP2_BASIC");
    EXPECT_EQ(q->lightPass, row.slot);
  }
}

// ---------------------------------------------------------------------------
// Glass.

// Glass added objects are left out of every light and drawn at the end, once,
// with no light slot; only when the added-object passes are on, outside a
// mirrored drawing, and standing in no world object or a visible one.
TEST_F(LitPasses, GlassIsDrawnLastOnceWithoutLight) {
  const struct {
    const char* name;
    int shadowPasses, inverse, zone;  // zone: -1 none, 0 a hidden world object, 1 a visible one
    bool drawn;
  } rows[] = {
      {"standing nowhere", 1, 0, -1, true},
      {"in a visible world object", 1, 0, 1, true},
      {"in a hidden world object", 1, 0, 0, false},
      {"added-object passes off", 0, 0, -1, false},
      {"mirrored drawing", 1, 1, -1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NextRow();
    q->shadowLevelHigh = 1;
    const int hidden = World(1, true, -1, -1, -1), shown = World(1, true, -1, -1, -1);
    q->World[hidden]->Status5 = 0;
    const int glass = Glass();
    const int plain = Added(0, 0, 0);
    q->AddedGround[glass] = row.zone < 0 ? -1 : (row.zone ? shown : hidden);
    node.objects.Add(shown);
    q->ShadowPasses = row.shadowPasses;

    StartRecordingDraws();
    q->LitPassShadowed(0, &node, 0);
    q->LitPassesUnshadowed();
    EXPECT_TRUE(DrawsOf(q->AddedVB[glass]).empty());
    EXPECT_EQ(DrawsOf(q->AddedVB[plain]).size(), 2u);  // its first slot, then its third

    q->inverseCulling = row.inverse;
    StartRecordingDraws();
    q->GlassAddedObjects();
    EXPECT_EQ(DrawsOf(q->AddedVB[glass]).size(), row.drawn ? 2u : 0u);  // back faces, front faces
    EXPECT_TRUE(DrawsOf(q->AddedVB[plain]).empty());
    EXPECT_EQ(q->lightPass, -1);
    q->inverseCulling = 0;
  }
}

// ---------------------------------------------------------------------------
// Secondary scenes.

class LitPassesSecondary : public LitPasses {
 protected:
  inline static QEL* second = nullptr;
  SecondaryScene* record = nullptr;
  static void SetUpTestSuite() {
    LitPasses::SetUpTestSuite();
    second = new QEL;
  }
  static void TearDownTestSuite() {
    EmptyScene(second);
    delete second;
    second = nullptr;
  }
  void SetUp() override {
    LitPasses::SetUp();
    record = new SecondaryScene;
    record->scene = second;
    second->Renderer = api;
    second->LoadedAsSecondary = 1;
    MOVQELSHADERS(second, q);  // secondary scenes draw with the main scene's effects
    q->registerSecondaryScene(record);
  }
  void TearDown() override {
    q->deleteSecondaryScene(record);
    delete record;
    second->shaders_null();  // they were the main scene's
    second->resetClones();
    for (int i = 0; i < 16; ++i) second->AddedVisible[i] = 0;
    EmptyScene(second);
    LitPasses::TearDown();
  }
  // An added object of the secondary scene at p, shown, with its lights.
  int SecondAdded(CVector p, int a, int b, int c, int status = 0) {
    CObject3D* o = PlacedCube("second", p, 1, status);
    o->Properties[0] = a, o->Properties[1] = b, o->Properties[2] = c;
    const int n = second->nbAdded++;
    second->Added[n] = o;
    second->CreateVertexBufferAdded(n, 0);
    EXPECT_TRUE(second->AddedVB[n]);
    second->AddedVisible[n] = 1;
    return n;
  }
  // The frame's placement of the secondary scene's objects, then each standing in
  // the main-scene world object given (-1 none), visible, no slot lit yet.
  void Place(const std::vector<int>& zones) {
    q->AmbientSecondaryTransforms(q->Camera, q->Target);
    for (size_t n = 0; n < zones.size(); ++n) {
      record->addedZones[n] = (short)zones[n];
      record->addedVisible[n] = 1;
      for (int k = 0; k < 3; ++k) record->addedSlotDone[k][n] = 0;
    }
  }
};

// Clones of a secondary scene marked to be drawn after are lit after the main
// scene's added objects and the time hook; otherwise before them.
TEST_F(LitPassesSecondary, DrawnAfterFollowsTheAddedObjectsAndTheTimeHook) {
  q->preshaderTime = Script(timeHook);
  const int main = Added(0, -1, -1);
  // The clone source takes the lights of the main-scene object it stands in.
  const int source = SecondAdded(CVector{0, 0, 0}, 0, -1, -1);
  Place({World(1, true, 0, -1, -1)});
  second->AddedVisible[source] = 0;  // a clone source only
  second->resetClone(0);
  Clone& c = second->Clones[0];
  c.Source = (short)source;
  c.CloneKind = 2;
  c.Position = CVector{0, 0, 0};
  c.ForceDraw = 888;
  c.Visible = 1;
  c.WorldMatrix.Id();
  c.PreShader = Script(clonePreShader);
  second->nbClones = 1;
  const struct {
    unsigned char after;
    std::vector<std::string> order;
  } rows[] = {
      {0, {"clone", "main added", "time hook"}},
      {1, {"main added", "time hook", "clone"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE((int)row.after);
    record->drawnAfter = row.after;
    q->Added[main]->PassMarks[0] = 0;
    node.objects.Free();
    runs.clear();
    StartRecordingDraws();
    q->LitPassShadowed(0, &node, 0);
    EXPECT_EQ(Order({{q->AddedVB[main], "main added"}}), row.order);
  }
}

// The secondary scene's added objects keep their slot marks in the record, one
// slot per pass; its glass, even under the day light, is left for the end and
// drawn there once.
TEST_F(LitPassesSecondary, AddedObjectsMarkTheRecordAndGlassWaits) {
  q->shadowLevelHigh = 1;
  q->ShadowPasses = 1;
  const int room = World(1, true, 1, 1, -1), yard = World(2, true, kDay, 1, 1);
  const int a = SecondAdded(CVector{0, 0, 0}, 1, 1, -1);
  const int glass = SecondAdded(CVector{1, 0, 0}, kDay, 1, 1, 4);
  Place({room, yard});
  second->Added[glass]->Status2 = 2;
  FreeShaderMessage(second->AddedVB[glass]->SetVertexProgram(const_cast<char*>(script_bump_wo_added)));
  const std::vector<int> draws = {1, 1, 0};
  for (size_t pass = 0; pass < draws.size(); ++pass) {
    SCOPED_TRACE(pass);
    StartRecordingDraws();
    q->LitPassShadowed((int)pass % 2, &node, 1);
    q->LitPassShadowed(0, &node, kDay);
    EXPECT_EQ(DrawsOf(second->AddedVB[a]).size(), (size_t)draws[pass]);
    EXPECT_TRUE(DrawsOf(second->AddedVB[glass]).empty());
  }
  const int marks[2][3] = {{1, 1, 0}, {0, 0, 0}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(record->addedSlotDone[k][a], marks[0][k]) << k;
    EXPECT_EQ(record->addedSlotDone[k][glass], marks[1][k]) << k;
  }
  StartRecordingDraws();
  q->GlassAddedObjects();
  EXPECT_EQ(DrawsOf(second->AddedVB[glass]).size(), 2u);  // back faces, front faces
  EXPECT_TRUE(DrawsOf(second->AddedVB[a]).empty());
  EXPECT_EQ(q->lightPass, -1);
}

}  // namespace
