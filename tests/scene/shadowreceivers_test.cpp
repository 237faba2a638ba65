// A light's shadowed pixels in the stencil, on the recording device, for the four
// callers (the single map, the four-part maps of a scene light and of a dynamic
// light, the script light's map): which world, added, bone-tree, cloned and
// secondary-scene objects are drawn with which receiving effect, parameters and
// depth bias, the maps bound, the stencil clears and the drawing state.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "render/texture.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

constexpr int kSun = -666;

enum Caller { kSingle, kFourPart, kDynamic, kScript };
const char* const kCallerNames[] = {"single map", "four-part maps", "dynamic light", "script light"};

// One receiver draw: what was drawn, with which effect, and the depth bias.
struct Mark {
  const CVertexBuffer* geometry;
  std::string effect;
  float bias;
};

class Receivers : public RenderedSceneTest {
 protected:
  CMatrix camera;
  CVector direction = {0, -1, 0};
  QEL::wolight list;
  std::vector<std::unique_ptr<QEL>> others;
  std::vector<std::unique_ptr<SecondaryScene>> slots;
  CTextureAPIContainer slotTextures;  // a secondary scene's, installed while it draws

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->stencilOn = 1;
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    q->shadowsMethod = 1;
    q->shaders_init();
    q->currentShadowMapEffect() = q->SceneEffects[FX_SHADOWMAPPING1];
    q->currentShadowMapMorphEffect() = q->SceneEffects[FX_SHADOWMAPPING1_MORPH];
    q->currentShadowMapTreeEffect() = q->SceneEffects[FX_SHADOWMAPPING1_TREE];
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 0, 0};
    q->ZFarShadows = 500;
    camera.View(q->Camera, q->Target - q->Camera, 0);
    api->LoadViewMatrix(camera);
    api->LoadWorldMatrixId();
    q->shadowCameraView = camera;
    q->shadowMapEye = q->Camera;
    q->shadowMapDirection = q->Target - q->Camera;
    q->shadowMapDirection.Normalise();
    // Light 0 of the table at the origin with range 10.
    api->lightCount = 1;
    api->lights[0] = CLight3D{};
    api->lights[0].range = 10;
    q->shadowMapTexture = -10;
    q->stencilClean = 1;
    ASSERT_TRUE(api->BEGIN());
  }
  void TearDown() override {
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    for (auto& l : q->shadowLightLists) l.head = l.tail = l.cursor = nullptr, l.count = 0;
    q->SecondaryScenes.Free();
    for (auto& s : others) EmptyScene(s.get());
    others.clear();
    slots.clear();
    q->frameTextures = nullptr;
    q->resetClones();
    q->nbClones = 0;
    q->DrawClones[0] = q->DrawClones[1] = q->DrawClones[2] = 1;  // as a new scene has them
    q->stencilClean = q->shadowLevelHigh = q->inverseCulling = 0;
    q->shaderParamsSource = -1;
    q->sceneVSParams = q->scenePSParams = CVector4{0, 0, 0, 0};
    q->shadowMapTexture = 0;
    q->shadowMapEye = q->shadowMapDirection = CVector{0, 0, 0};
    memset(q->WorldVisible, 0, sizeof q->WorldVisible);
    memset(q->AddedVisible, 0, sizeof q->AddedVisible);
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
    memset(q->AddedGround, 0, sizeof q->AddedGround);
    api->lights[0] = CLight3D{};
    api->lightCount = 0;
    list.objects.Free();
    q->shaders_kill();
    RenderedSceneTest::TearDown();
  }

  // A shown, visible world object at p lit by `first` in its first slot, with a
  // smoothed and a plain buffer (smoothing value 1).
  int World(CVector p, float s, int first) {
    CObject3D* o = PlacedCube("world", p, s);
    o->Properties[0] = first;
    o->Status5 = 1;
    o->Status4 = -1;
    o->VSParam = CVector4{1, 2, 3, 4};
    o->PSParam = CVector4{9, 10, 11, 12};
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    q->WorldLightingMode[n] = 1;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x8D);
    q->WorldDynamicVB[n] = api->CreateMultiGroupFrom(o, 0x8D);
    EXPECT_TRUE(q->WorldVB[n] && q->WorldDynamicVB[n]);
    return n;
  }
  // A shown, casting, dynamically visible added object at p standing in zone, lit
  // by `first` in its first slot.
  int Added(CVector p, float s, int zone, int first) {
    CObject3D* o = PlacedCube("added", p, s);
    o->Properties[0] = first;
    o->Lit = 1;
    const int n = AddAdded(o);
    q->AddedVB[n] = api->CreateMultiGroupFrom(o, 0x8D);
    EXPECT_TRUE(q->AddedVB[n]);
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = o->Status4 = zone;
    return n;
  }
  // A world object at p carried by a two-bone tree drawn this frame, in zone.
  int Tree(CVector p, int zone) {
    CObject3D* o = PlacedCube("tree", p, 1);
    o->Status4 = zone;
    o->Drawn = 1;
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    CTree* t = new CTree;
    t->Root = new CNode(nullptr, 0);
    t->Root->Add(new CNode(t->Root, 1));
    t->GrowMatrices(2);
    for (int i = 0; i < 2; ++i) t->Matrices[i].Id();
    q->WorldTrees[n] = t;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    EXPECT_TRUE(q->WorldVB[n]);
    return n;
  }

  // The light each caller marks for in these tests: the sun for the scene lights'
  // maps, light 0 of the table for the two others.
  static int LightOf(Caller c) { return c == kSingle || c == kFourPart ? kSun : 0; }

  void Run(Caller c, int light) {
    switch (c) {
      case kSingle:
        q->MarkReceiversSingle(&list, light);
        break;
      case kFourPart:
        EXPECT_EQ(q->MainSingleShadowMappingStencil(0, camera, &list, light, direction, 0), 0);
        break;
      case kDynamic:
        EXPECT_EQ(q->SingleShadowMappingStencil(camera, light, direction, 0), 0);
        break;
      case kScript:
        q->MarkReceiversGeneric(camera, light);
        break;
    }
  }
  void Run(Caller c) { Run(c, LightOf(c)); }

  std::vector<Mark> Marks() {
    std::vector<Mark> out;
    for (const SeenDraw& d : SeenDraws()) out.push_back({d.geometry, EffectName(q, d.effect), d.record->bias[0]});
    return out;
  }
  // The draws of vb.
  std::vector<Mark> MarksOf(const CVertexBuffer* vb) {
    std::vector<Mark> out;
    for (const Mark& m : Marks())
      if (m.geometry == vb) out.push_back(m);
    return out;
  }
};

// World receivers: the light's list for the scene lights' maps (visible objects,
// shown or not), the frame's visible set for the others (no bone tree); depth bias
// 2 unless smoothed for the list, never for the dynamic light, always for the
// script light.
TEST_F(Receivers, WorldReceiversOfEachCaller) {
  const struct {
    const char* name;
    Caller caller;
    bool visible, shown, pvs, tree, smoothed, inList;
    bool marked;
    bool biased;
  } rows[] = {
      {"listed, visible, not shown", kSingle, true, false, false, false, true, true, true, false},
      {"listed, not visible", kSingle, false, true, true, false, true, true, false, false},
      {"listed, not smoothed: biased", kSingle, true, true, false, false, false, true, true, true},
      {"not listed", kSingle, true, true, true, false, true, false, false, false},
      {"four-part: listed, not shown", kFourPart, true, false, false, false, true, true, true, false},
      {"four-part: not smoothed", kFourPart, true, true, false, false, false, true, true, true},
      {"dynamic: in the visible set", kDynamic, true, false, true, false, false, false, true, false},
      {"dynamic: outside the set", kDynamic, true, true, false, false, true, true, false, false},
      {"dynamic: not visible", kDynamic, false, true, true, false, true, false, false, false},
      {"dynamic: a bone tree", kDynamic, true, true, true, true, true, false, false, false},
      {"script: smoothed, biased", kScript, true, true, true, false, true, false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    list.objects.Free();
    const int w = World(CVector{1, 0, 0}, 2, 0);
    CObject3D* o = q->World[w];
    o->Status5 = row.visible;
    q->WorldVisible[w] = row.shown;
    o->Mark = row.pvs;
    q->WorldLightingMode[w] = row.smoothed ? 1 : 0;
    if (row.tree) q->WorldTrees[w] = new CTree;
    if (row.inList) list.objects.Add(w);
    StartRecordingDraws();
    Run(row.caller);
    const std::vector<Mark> marks = MarksOf(row.smoothed ? q->WorldVB[w] : q->WorldDynamicVB[w]);
    ASSERT_EQ(marks.size(), row.marked ? 1u : 0u);
    EXPECT_EQ(Marks().size(), marks.size()) << "no other draw";
    if (!row.marked) continue;
    EXPECT_EQ(marks[0].effect, "SHADOWMAPPING1");
    EXPECT_EQ(marks[0].bias != 0, row.biased);
    EXPECT_EQ(DuzodGetState()->zbias, 0);
  }
}

// A world receiver binds its placement and vectors on its own receiving effect,
// which first gets the camera's view-projection, or on the current one; the scene's
// vectors replace the object's when the scene gives them.
TEST_F(Receivers, WorldReceiverParameters) {
  const int w = World(CVector{1, 2, 3}, 2, 0);
  list.objects.Add(w);
  // The camera's view x projection, as the shaders of this back end take it
  // (the view turned over in y).
  CMatrix viewProj;
  api->CalcViewProj(&viewProj);
  CMatrix stale;
  stale.Id();
  q->sceneVSParams = CVector4{5, 6, 7, 8};
  q->scenePSParams = CVector4{13, 14, 15, 16};
  const struct {
    bool own;
    int paramsSource;
    const char* effect;
    float vs0, ps0;
  } rows[] = {
      {false, -1, "SHADOWMAPPING1", 1, 9}, {true, -1, "SHADOWMAPPING4", 1, 9}, {true, 0, "SHADOWMAPPING4", 5, 13}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.effect + std::to_string(row.paramsSource));
    q->World[w]->PassVB[1] = row.own ? q->SceneEffects[FX_SHADOWMAPPING4] : nullptr;
    q->shaderParamsSource = row.paramsSource;
    for (int fx : {FX_SHADOWMAPPING1, FX_SHADOWMAPPING4}) q->SceneEffects[fx]->setMatrix("VIEWPROJ", stale);
    StartRecordingDraws();
    Run(kSingle);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(EffectName(q, draws[0].effect), row.effect);
    float m[16], v[4];
    ASSERT_TRUE(DrawMatrix(draws[0], "WORLD", m));
    EXPECT_EQ(m[12], 1);
    EXPECT_EQ(m[13], 2);
    EXPECT_EQ(m[14], 3);
    ASSERT_TRUE(DrawMatrix(draws[0], "VIEWPROJ", m));
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(m[k], viewProj.m[k]) << k;
    ASSERT_TRUE(DrawVector(draws[0], "VSParams", v));
    EXPECT_EQ(v[0], row.vs0);
    ASSERT_TRUE(DrawVector(draws[0], "PSParams", v));
    EXPECT_EQ(v[0], row.ps0);
  }
  q->World[w]->PassVB[1] = nullptr;
}

// Receivers whose buffer or effect is missing are passed over; the others are
// still marked.
TEST_F(Receivers, MissingBuffersAndEffects) {
  for (Caller c : {kSingle, kFourPart, kDynamic, kScript}) {
    SCOPED_TRACE(kCallerNames[c]);
    EmptyScene(q);
    q->Renderer = api;
    q->shaders_init();
    q->currentShadowMapEffect() = q->SceneEffects[FX_SHADOWMAPPING1];
    list.objects.Free();
    const int bare = World(CVector{1, 0, 0}, 2, LightOf(c));
    const int kept = World(CVector{-1, 0, 0}, 2, LightOf(c));
    for (CVertexBuffer** vb : {&q->WorldVB[bare], &q->WorldDynamicVB[bare]}) {
      DELETEVERTEXBUFFER(*vb);
      *vb = nullptr;
    }
    const int noBuffer = Added(CVector{0, 0, 1}, 1, -1, LightOf(c));
    DELETEVERTEXBUFFER(q->AddedVB[noBuffer]);
    q->AddedVB[noBuffer] = nullptr;
    const int added = Added(CVector{0, 0, -1}, 1, -1, LightOf(c));
    list.objects.Add(bare);
    list.objects.Add(kept);
    list.objects.Add(77);  // no such world object
    q->World[bare]->Mark = q->World[kept]->Mark = 1;
    StartRecordingDraws();
    Run(c);
    EXPECT_EQ(MarksOf(q->WorldVB[kept]).size(), 1u);
    EXPECT_EQ(MarksOf(q->AddedVB[added]).size(), 1u);
    EXPECT_EQ(Marks().size(), 2u);

    // Without a current receiving effect only objects with their own are drawn.
    q->currentShadowMapEffect() = nullptr;
    q->World[kept]->PassVB[1] = q->SceneEffects[FX_SHADOWMAPPING4];
    StartRecordingDraws();
    Run(c);
    EXPECT_EQ(MarksOf(q->WorldVB[kept]).size(), 1u);
    EXPECT_EQ(Marks().size(), 1u);
    q->World[kept]->PassVB[1] = nullptr;
  }
}

// The stencil is cleared before the marks only when it holds some (stencilClean 0)
// for the single map and the dynamic light, always for the two others; the flag is
// then 1, except after the four-part maps, which leave it alone.
TEST_F(Receivers, StencilClears) {
  const struct {
    Caller caller;
    int before;
    int clears, after;
  } rows[] = {
      {kSingle, 0, 1, 1},  {kSingle, 1, 0, 1},  {kFourPart, 0, 1, 0}, {kFourPart, 1, 1, 1},
      {kDynamic, 0, 1, 1}, {kDynamic, 1, 0, 1}, {kScript, 0, 1, 1},   {kScript, 1, 1, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(kCallerNames[row.caller]) + " from " + std::to_string(row.before));
    q->stencilClean = row.before;
    DuzodClearLog();
    Run(row.caller);
    EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), row.clears);
    EXPECT_EQ(q->stencilClean, row.after);
  }
}

// The maps bound: the single one on stage 0, or the four parts on stages 0 to 3;
// the four-part callers also take the camera view and direction into the shadow
// view record.
TEST_F(Receivers, MapsAndShadowView) {
  const struct {
    Caller caller;
    int stages[4];
    bool record;
  } rows[] = {
      {kSingle, {-10, 5, 5, 5}, false},
      {kFourPart, {-10, -11, -12, -13}, true},
      {kDynamic, {-10, -11, -12, -13}, true},
      {kScript, {-10, 5, 5, 5}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kCallerNames[row.caller]);
    for (int s = 0; s < 4; ++s) api->SetTexture(s, 5);
    q->shadowCameraView.Id();
    q->shadowLightVector = CVector{1, 0, 0};
    Run(row.caller);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(api->textures[s], row.stages[s]) << s;
    EXPECT_EQ(q->shadowLightVector.y, row.record ? -1.0f : 0.0f);
    EXPECT_EQ(q->shadowCameraView.m[14] == camera.m[14], row.record || row.caller == kScript);
  }
}

// The marks are drawn without colour, writing 1 into the stencil where the depth
// test passes, with depth test and write asked for, front faces kept by the
// culling that follows the mirror and built-in draw variant 1; the state stays
// after the pass with depth bias 0.
TEST_F(Receivers, MarkingState) {
  for (Caller c : {kSingle, kFourPart, kDynamic, kScript}) {
    for (int inverse : {0, 1}) {
      SCOPED_TRACE(std::string(kCallerNames[c]) + (inverse ? " mirrored" : ""));
      EmptyScene(q);
      q->Renderer = api;
      list.objects.Free();
      const int w = World(CVector{1, 0, 0}, 2, 0);
      q->World[w]->Mark = 1;
      list.objects.Add(w);
      q->inverseCulling = inverse;
      api->SetParams(18, 66);
      api->SetParams(9, 20);
      api->SetParams(1, 0);
      api->SetParams(4, inverse ? 5 : 4);
      api->SetParams(11, 3);
      StartRecordingDraws();
      Run(c);
      const std::vector<SeenDraw> draws = SeenDraws();
      ASSERT_EQ(draws.size(), 1u);
      const duzod::record::DrawRecord& d = *draws[0].record;
      EXPECT_EQ(d.pipeline.colour[0].writeMask(), 0u);
      EXPECT_EQ(d.depthStencil.front.depthStencilPassOperation, (duzod::UInteger)duzod::StencilOperationReplace);
      EXPECT_EQ(d.depthStencil.front.depthFailureOperation, (duzod::UInteger)duzod::StencilOperationKeep);
      EXPECT_EQ(d.stencilReference, 1u);
      EXPECT_EQ(DuzodGetState()->stencil_mode, 24);
      EXPECT_EQ(api->getState(104), 19);  // stencil-only drawing
      EXPECT_EQ(api->getState(81), 1);    // depth test and write
      EXPECT_EQ(api->getState(80), inverse ? 0 : 1);
      EXPECT_EQ(api->getState(100), 1);  // built-in draw variant 1
      EXPECT_EQ(DuzodGetState()->zbias, 0);
    }
  }
}

// Added receivers of the scene lights' maps: shown, casting, lit this frame, in a
// zone seen, and lit by the light through the list's slot (a tag against casting
// does not count). The single map marks them with depth bias 4 and also takes the
// exterior water zone; the four-part maps use no bias and only visible zones.
TEST_F(Receivers, AddedReceiversOfTheSceneLights) {
  const struct {
    const char* name;
    void (*change)(QEL*, int a, int zone, int water);
    int zone;  // 0 none, 1 a visible world object, 2 a hidden one, 3 exterior water
    bool single, fourPart;
  } rows[] = {
      {"in no zone", nullptr, 0, true, true},
      {"in a visible zone", nullptr, 1, true, true},
      {"in a hidden zone", nullptr, 2, false, false},
      {"in exterior water", nullptr, 3, true, false},
      {"hidden", [](QEL* q, int a, int, int) { q->AddedVisible[a] = 0; }, 0, false, false},
      {"no shadow", [](QEL* q, int a, int, int) { q->Added[a]->Lights[0].Shadow = 0; }, 0, false, false},
      {"not lit this frame", [](QEL* q, int a, int, int) { q->Added[a]->Lit = 0; }, 0, false, false},
      {"tagged not to cast", [](QEL* q, int a, int, int) { q->Added[a]->Status2 |= 8; }, 0, true, true},
      {"first light another", [](QEL* q, int a, int, int) { q->Added[a]->Properties[0] = 3; }, 0, false, false},
      {"the zone's first light another",
       [](QEL* q, int, int zone, int) { q->World[zone]->Properties[0] = 3; }, 1, false, false},
  };
  for (const auto& row : rows) {
    for (Caller c : {kSingle, kFourPart}) {
      SCOPED_TRACE(std::string(row.name) + ", " + kCallerNames[c]);
      EmptyScene(q);
      q->Renderer = api;
      const int seen = World(CVector{0, -20, 0}, 1, kSun);
      const int hidden = World(CVector{0, -20, 0}, 1, kSun);
      q->World[hidden]->Status5 = 0;
      const int water = World(CVector{0, -20, 0}, 1, kSun);
      q->World[water]->Status5 = 0;
      q->World[water]->Status = 2;
      q->World[water]->nPlanes = 1;
      const int zones[] = {-1, seen, hidden, water};
      const int a = Added(CVector{0, 0, 0}, 1, zones[row.zone], kSun);
      if (row.change) row.change(q, a, seen, water);
      StartRecordingDraws();
      Run(c);
      const std::vector<Mark> marks = MarksOf(q->AddedVB[a]);
      const bool marked = c == kSingle ? row.single : row.fourPart;
      ASSERT_EQ(marks.size(), marked ? 1u : 0u);
      if (marked) {
        EXPECT_EQ(marks[0].effect, "SHADOWMAPPING1");
        EXPECT_EQ(marks[0].bias != 0, c == kSingle);
      }
      EXPECT_EQ(DuzodGetState()->zbias, 0);
    }
  }
}

// With stored light slots, the single map reads the slot of the shadow light list
// that holds its node.
TEST_F(Receivers, TheListsSlotChoosesTheStoredLight) {
  q->shadowLevelHigh = 1;
  const int a = Added(CVector{0, 0, 0}, 1, -1, 7);
  q->Added[a]->Properties[1] = kSun;
  for (int k : {0, 1, 2}) {
    SCOPED_TRACE(k);
    for (auto& l : q->shadowLightLists) l.head = l.tail = l.cursor = nullptr, l.count = 0;
    q->shadowLightLists[k].head = q->shadowLightLists[k].tail = &list;
    StartRecordingDraws();
    Run(kSingle, kSun);
    EXPECT_EQ(MarksOf(q->AddedVB[a]).size(), k == 1 ? 1u : 0u);
  }
}

// Added receivers of the dynamic and script lights: no light test, but the
// light's range; an object is out of it at a distance of both its radius plus 4
// and the light's range. Marked objects join the visible set.
TEST_F(Receivers, AddedReceiversInTheLightsRange) {
  const struct {
    const char* name;
    float x, size;
    int zone;  // 0 none, 1 hidden, 2 exterior water
    bool tagged;
    bool dynamic, script;
  } rows[] = {
      {"at the range, beyond radius + 4", 10, 2, 0, false, false, false},
      {"just inside the range", 9.99f, 2, 0, false, true, true},
      {"at radius + 4, beyond the range", 12, 8, 0, false, false, false},
      {"just inside radius + 4", 11.99f, 8, 0, false, true, true},
      {"in a hidden zone", 1, 1, 1, false, false, false},
      {"in exterior water", 1, 1, 2, false, false, false},
      {"tagged not to cast", 1, 1, 0, true, true, false},
  };
  for (const auto& row : rows) {
    for (Caller c : {kDynamic, kScript}) {
      SCOPED_TRACE(std::string(row.name) + ", " + kCallerNames[c]);
      EmptyScene(q);
      q->Renderer = api;
      const int hidden = World(CVector{0, -20, 0}, 1, 0);
      q->World[hidden]->Status5 = 0;
      const int water = World(CVector{0, -20, 0}, 1, 0);
      q->World[water]->Status5 = 0;
      q->World[water]->Status = 2;
      q->World[water]->nPlanes = 1;
      const int zones[] = {-1, hidden, water};
      const int a = Added(CVector{row.x, 0, 0}, row.size, zones[row.zone], 5);
      if (row.tagged) q->Added[a]->Status2 = 8;
      StartRecordingDraws();
      Run(c);
      const bool marked = c == kDynamic ? row.dynamic : row.script;
      const std::vector<Mark> marks = MarksOf(q->AddedVB[a]);
      ASSERT_EQ(marks.size(), marked ? 1u : 0u);
      EXPECT_EQ(q->Added[a]->Mark, marked ? 1 : 0);
      if (marked) {
        EXPECT_EQ(marks[0].bias, 0);
      }
    }
  }
}

// Lights outside the table mark nothing for the range callers; an entry past the
// light count is a light of the table (the frame's carried lights are written there).
TEST_F(Receivers, RangeCallersNeedALightOfTheTable) {
  const int a = Added(CVector{0, 0, 0}, 1, -1, 0);
  for (Caller c : {kDynamic, kScript}) {
    for (int light : {-1, kSun, 1, (int)RENDER_LIGHTS}) {
      SCOPED_TRACE(std::string(kCallerNames[c]) + " " + std::to_string(light));
      const bool table = light == 1;
      api->lights[1] = api->lights[0];
      q->Added[a]->Mark = 0;
      StartRecordingDraws();
      Run(c, light);
      EXPECT_EQ(Marks().empty(), !table);
      EXPECT_EQ(q->Added[a]->Mark, table ? 1 : 0);
    }
  }
}

// Bone trees drawn this frame: marked for the sun when they stand in no world
// object (or in one the sun lights first), for a light only inside a world object
// whose first light it is; the range callers need the tree in range, and the
// script light takes hidden trees too.
TEST_F(Receivers, BoneTreeReceivers) {
  const struct {
    const char* name;
    Caller caller;
    int light;
    bool inZone, shown;
    float x;
    bool marked;
  } rows[] = {
      {"sun, in no zone", kSingle, kSun, false, true, 0, true},
      {"sun, in a zone of light 0", kSingle, kSun, true, true, 0, false},
      {"light 0, in no zone", kSingle, 0, false, true, 0, false},
      {"light 0, in its zone", kSingle, 0, true, true, 0, true},
      {"sun, hidden", kSingle, kSun, false, false, 0, false},
      {"four-part: sun, in no zone", kFourPart, kSun, false, true, 0, true},
      {"dynamic: in no zone", kDynamic, 0, false, true, 0, false},
      {"dynamic: in its zone", kDynamic, 0, true, true, 0, true},
      {"dynamic: out of range", kDynamic, 0, true, true, 10, false},
      {"dynamic: hidden", kDynamic, 0, true, false, 0, false},
      {"script: hidden", kScript, 0, true, false, 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    const int zone = World(CVector{0, -20, 0}, 1, 0);
    q->World[zone]->Status5 = 0;  // not a receiver of the range callers
    const int t = Tree(CVector{row.x, 0, 0}, row.inZone ? zone : -1);
    q->WorldVisible[t] = row.shown;
    StartRecordingDraws();
    Run(row.caller, row.light);
    const std::vector<Mark> marks = MarksOf(q->WorldVB[t]);
    ASSERT_EQ(marks.size(), row.marked ? 1u : 0u);
    if (row.marked) {
      EXPECT_EQ(marks[0].effect, "SHADOWMAPPING1_TREE");
    }
  }
}

// Clones: the single map follows the clones-in-shadows switch, the dynamic light
// the four-part one, the two others always mark them.
TEST_F(Receivers, ClonesOfEachCaller) {
  const struct {
    Caller caller;
    bool inShadows, inFourPart;
    bool marked;
  } rows[] = {
      {kSingle, true, false, true},    {kSingle, false, true, false},   {kFourPart, false, false, true},
      {kDynamic, false, true, true},   {kDynamic, true, false, false},  {kScript, false, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(kCallerNames[row.caller]) + (row.inShadows ? " [1]" : "") +
                 (row.inFourPart ? " [2]" : ""));
    EmptyScene(q);
    q->Renderer = api;
    q->resetClones();
    const int zone = World(CVector{0, -20, 0}, 1, LightOf(row.caller));
    q->World[zone]->Status5 = 0;
    const int source = Added(CVector{0, 0, 0}, 1, -1, LightOf(row.caller));
    q->AddedVisible[source] = 0;  // the source itself is no receiver
    q->resetClone(0);
    Clone& clone = q->Clones[0];
    clone.Source = static_cast<short>(source);
    clone.CloneKind = 2;
    clone.Position = CVector{1, 0, 0};
    clone.WorldMatrix.Id();
    clone.WorldMatrix.Translation(clone.Position);
    clone.Visible = 1;
    clone.Tag = static_cast<short>(zone);
    q->nbClones = 1;
    q->DrawClones[1] = row.inShadows;
    q->DrawClones[2] = row.inFourPart;
    StartRecordingDraws();
    Run(row.caller);
    EXPECT_EQ(MarksOf(q->AddedVB[source]).size(), row.marked ? 1u : 0u);
  }
}

// A secondary scene's added objects are marked at their placed matrix when shown
// in their scene and chosen by the caller's rule (the light for the single map,
// the range for the dynamic light); the frame's containers come back afterwards.
TEST_F(Receivers, SecondaryScenesAddedReceivers) {
  others.emplace_back(new QEL);
  QEL* s = others.back().get();
  CObject3D* o = PlacedCube("placed", CVector{0, 0, 0}, 1);
  o->Properties[0] = o->Properties[16] = kSun;
  s->Added[0] = o;
  s->nbAdded = 1;
  s->AddedVisible[0] = 1;
  s->AddedVB[0] = api->CreateMultiGroupFrom(o, 0x8D);
  ASSERT_TRUE(s->AddedVB[0]);
  slots.emplace_back(new SecondaryScene);
  SecondaryScene* slot = slots.back().get();
  slot->scene = s;
  q->registerSecondaryScene(slot);
  CTextureAPIContainer* frame = api->textureContainer;
  ASSERT_TRUE(frame);
  q->frameTextures = frame;
  slot->textures = &slotTextures;

  const struct {
    Caller caller;
    float x;
    bool shown;
    bool marked;
  } rows[] = {
      {kSingle, 3, true, true},   {kSingle, 3, false, false},  {kFourPart, 3, true, true},
      {kDynamic, 3, true, true},  {kDynamic, 30, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(kCallerNames[row.caller]) + " at " + std::to_string(row.x));
    CMatrix placed;
    placed.Id();
    placed.Translation(row.x, 0, 0);
    slot->SetPlacedAddedMatrix(0, placed);
    s->AddedVisible[0] = row.shown;
    StartRecordingDraws();
    Run(row.caller);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), row.marked ? 1u : 0u);
    EXPECT_EQ(api->textureContainer, frame);
    if (!row.marked) continue;
    EXPECT_EQ(draws[0].geometry, s->AddedVB[0]);
    float m[16];
    ASSERT_TRUE(DrawMatrix(draws[0], "WORLD", m));
    EXPECT_EQ(m[12], row.x);
  }
  api->SetTextureContainer(frame);
}

}  // namespace
