// The shadows of the dynamic lights on the recording device. The depth maps of a
// dynamic point light's parts, a spot light and a script light: refused parts and
// lights, surface sets, clear requests, the surface's states, casters by distance
// (added objects, level geometry at half the distance, bone trees, secondary
// scenes), a light restricted to one object, the room holding the camera, the
// sun's extent and the light's matrices. Then the stencil volumes of a dynamic
// light: set-up per pass kind, reach, keyed objects, restriction, secondary
// scenes, bone trees and clones.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "render/texture.h"
#include "render/vertexbuffer.h"
#include "scene/drawhelpers.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

constexpr int kSun = -666;
// Secondary surfaces 9 to 20: the three sets of four, each set its own width.
constexpr int kSetWidth[3] = {32, 16, 8};

// Every SetParams in order, with the number of back-end calls logged before it.
struct SeenState {
  int kind, value, at;
};
std::vector<SeenState> seenStates;
void RecordState(int kind, int value) { seenStates.push_back({kind, value, DuzodLogCount()}); }

void ExpectMatrix(const float* got, const CMatrix& want) {
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(got[k], want.m[k]) << k;
}

// A skinned world object's bone tree of one node.
CTree* OneNodeTree() {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  t->GrowMatrices(1);
  t->Matrices[0].Id();
  t->Applied = 1;
  return t;
}

// ---------------------------------------------------------------------------
// Depth maps.

enum Variant { POINT, SPOT, SCRIPT };
const char* const kVariantNames[] = {"point light", "spot light", "script light"};

// Light 0 at (0, 10, 0), range 10: the point light's margin is 7, the spot's 5, the
// script light takes objects within 10 (or 4 past their radius). The spot and
// every part-less test look along part 0's direction; the eye at (0, 5, -20).
class DynamicLightMaps : public RenderedSceneTest {
 protected:
  CMatrix camera;
  const CVector light0 = {0, 10, 0};
  std::vector<std::unique_ptr<QEL>> others;
  std::vector<std::unique_ptr<SecondaryScene>> slots;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    for (int n = 9; n <= 20; ++n) api->setupRenderTexture(n, kSetWidth[(n - 9) / 4], kSetWidth[(n - 9) / 4]);
    Effects(1);
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 0, 0};
    q->DayLightVector = CVector{0, -1, 0};
    q->ZFarShadows = 500;
    camera.View(q->Camera, q->Target - q->Camera, 0);
    api->LoadViewMatrix(camera);
    api->SetLightPoint(0, light0, 1, 1, 1, 1, 10);
    api->lightCount = 1;
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->SecondaryScenes.Free();
    for (auto& s : others) {
      EmptyScene(s.get());
      s->Renderer = nullptr;
    }
    q->shaders_kill();
    q->shadowMappingPrecision = 0;
    q->shadowVolumeAddedOnly = -1;
    for (int& f : q->dynamicShadowMapFlags) f = 1;
    q->shadowSurface = 50046;
    q->shadowMapTexture = q->fourtyMapSize = 0;
    q->nbVisibleLights = 0;
    q->WaterEffect[0] = 0;
    q->LoadedAsSecondary = 0;
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
    q->resetClones();
    q->nbClones = 0;
    RenderedSceneTest::TearDown();
  }

  // The effect table of a shadow method with the receivers of the variant selected.
  void Effects(int method, Variant v = POINT) {
    q->shadowsMethod = method;
    q->shaders_init();
    Receivers(v);
  }
  void Receivers(Variant v) {
    const bool spot = v == SPOT;
    q->currentShadowMapEffect() = q->SceneEffects[spot ? FX_SHADOWMAPPINGS : FX_SHADOWMAPPING4];
    q->currentShadowMapMorphEffect() = q->SceneEffects[spot ? FX_SHADOWMAPPINGS_MORPH : FX_SHADOWMAPPING4_MORPH];
    q->currentShadowMapTreeEffect() = q->SceneEffects[spot ? FX_SHADOWMAPPINGS_TREE : FX_SHADOWMAPPING4_TREE];
  }
  void Reset() {
    q->shaders_kill();
    q->SecondaryScenes.Free();
    EmptyScene(q);
    q->Renderer = api;
    Effects(q->shadowsMethod);
    for (int& f : q->dynamicShadowMapFlags) f = 0;
  }

  CVector Along(float d, int part = 0) const { return light0 + QEL::FourtyDirection(part) * d; }

  // A shown, casting, dynamically visible added object of radius r at p in no zone.
  int Caster(CVector p, float r) {
    CObject3D* o = PlacedCube("caster", p, r);
    o->Lit = 1;
    o->Lights[0].Shadow = 1;
    const int n = AddAdded(o);
    q->CreateVertexBufferAdded(n, 0);
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = o->Status4 = -1;
    return n;
  }
  int World(CVector p, float s, bool shown = true, bool visible = true) {
    CObject3D* o = PlacedCube("world", p, s);
    o->Status5 = visible;
    o->Lit = visible;
    o->Status4 = -1;
    const int n = AddWorld(o);
    q->WorldVisible[n] = shown;
    q->WorldLightingMode[n] = 1;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x8D);
    EXPECT_TRUE(q->WorldVB[n]);
    return n;
  }
  // A large room whose first light is light 0, to stand objects in.
  int Zone(bool lit, bool visible) {
    const int n = World(CVector{0, -100, 0}, 1);
    q->World[n]->Lit = lit;
    q->World[n]->Status5 = visible;
    ObjectLightSlots(q->World[n])[0] = 0;
    return n;
  }
  // A skinned world object drawn this frame, standing in zone.
  int Tree(CVector p, int zone) {
    const int n = World(p, 1);
    CObject3D* o = q->World[n];
    o->Drawn = 1;
    o->Status4 = zone;
    q->WorldTrees[n] = OneNodeTree();
    DELETEVERTEXBUFFER(q->WorldVB[n]);
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    EXPECT_TRUE(q->WorldVB[n]);
    return n;
  }
  // A small room holding the camera, smoothed.
  int CameraRoom() { return World(q->Camera, 2); }

  SecondaryScene* Secondary() {
    return RegisterSecondary(q, api, others, slots);
  }
  // Added object 0 of the secondary scene, placed at p in zone.
  int SecondaryCaster(SecondaryScene* slot, CVector p, int zone) {
    QEL* s = slot->scene;
    CObject3D* o = PlacedCube("theirs", CVector{1000, 0, 0}, 1);
    o->Lights[0].Shadow = 1;
    const int n = s->nbAdded++;
    s->Added[n] = o;
    s->AddedVisible[n] = 1;
    s->AddedVB[n] = api->CreateMultiGroupFrom(o, 0x8D);
    slot->addedZones[n] = static_cast<short>(zone);
    slot->addedVisible[n] = 1;
    CMatrix placed;
    placed.Id();
    placed.Translation(p);
    slot->SetPlacedAddedMatrix(n, placed);
    return n;
  }

  // extra: the spot's noReceiverBinding (0 by default), the script light's quality
  // (2 by default: the first set).
  static constexpr int kDefault = -1000;
  int Run(Variant v, int part = 0, int light = 0, int extra = kDefault) {
    CVector direction = QEL::FourtyDirection(v == SPOT ? 0 : part);
    switch (v) {
      case POINT: return q->SingleShadowMappingFourty(part, camera, light, direction, 13);
      case SPOT: return q->SingleShadowMappingSpot(camera, light, direction, 13, extra == kDefault ? 0 : extra);
      case SCRIPT:
        return q->SingleShadowMappingFourtyGeneric(part, camera, light, direction, 13, extra == kDefault ? 2 : extra);
    }
    return -1;
  }
  static std::vector<int> Targets() {
    std::vector<int> out;
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (strcmp(DuzodLogAt(i)->name, "MTLSetRenderTarget") == 0) out.push_back(DuzodLogAt(i)->ints[0]);
    return out;
  }
  std::vector<SeenDraw> DrawsOf(const CVertexBuffer* vb) {
    std::vector<SeenDraw> out;
    for (const SeenDraw& d : SeenDraws())
      if (d.geometry == vb) out.push_back(d);
    return out;
  }
  int Draws(const CVertexBuffer* vb) { return vb ? (int)DrawsOf(vb).size() : 0; }
};

// A part outside 0 to 3 (the clear requests have four entries), the sun for the
// spot and script lights (their eye is a table entry), and lights outside the table
// are refused: 0, no surface, no draw, no request or set changed. An entry past the
// light count is drawn: the frame's carried lights are written there.
TEST_F(DynamicLightMaps, RefusedPartsAndLights) {
  const struct {
    Variant v;
    int part, light;
  } rows[] = {
      {POINT, -1, 0},   {POINT, 4, 0},    {POINT, 1000, 0}, {POINT, 0, -1},   {POINT, 0, 1024},
      {SPOT, 0, kSun},  {SPOT, 0, -1},    {SPOT, 0, 1024},  {SCRIPT, 4, 0},   {SCRIPT, -1, 0},
      {SCRIPT, 0, kSun}, {SCRIPT, 0, 1024},
  };
  const int a = Caster(Along(5), 1);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(kVariantNames[row.v]) + " part " + std::to_string(row.part) + " light " +
                 std::to_string(row.light));
    for (int& f : q->dynamicShadowMapFlags) f = 1;
    q->shadowSurface = 50046;
    StartRecordingDraws();
    EXPECT_EQ(Run(row.v, row.part, row.light), 0);
    EXPECT_TRUE(Targets().empty());
    EXPECT_EQ(DuzodCountCalls("MTLClearVideoAndZbuffer"), 0);
    EXPECT_EQ(Draws(q->AddedVB[a]), 0);
    for (int f : q->dynamicShadowMapFlags) EXPECT_EQ(f, 1);
    EXPECT_EQ(q->shadowSurface, 50046);
  }
  // The sun is the point light's to draw, and so is an entry past the count.
  StartRecordingDraws();
  Run(POINT, 0, kSun);
  EXPECT_EQ(Targets(), std::vector<int>{50047});
  api->lights[1] = api->lights[0];
  StartRecordingDraws();
  Run(POINT, 0, 1);
  EXPECT_EQ(Targets(), std::vector<int>{50047});
}

// The point and spot maps choose their set by precision alone (no size class); the
// script light by its quality, 0 the largest, anything else keeping the set.
TEST_F(DynamicLightMaps, SurfaceSets) {
  const struct {
    Variant v;
    int part, precision, quality;
    int set;  // -1 the one before kept (the third)
  } rows[] = {
      {POINT, 0, 0, 0, 0},  {POINT, 1, 1, 0, 1},  {POINT, 2, 2, 0, 2},   {POINT, 3, 7, 0, 2},
      {SPOT, 0, 0, 0, 0},   {SPOT, 0, 1, 0, 1},   {SPOT, 0, -1, 0, 2},   {SCRIPT, 1, 0, 0, 2},
      {SCRIPT, 2, 0, 1, 1}, {SCRIPT, 3, 2, 2, 0}, {SCRIPT, 0, 0, 3, -1}, {SCRIPT, 0, 0, -1, -1},
  };
  q->lodlight[0] = 2;  // not read
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(kVariantNames[row.v]) + " part " + std::to_string(row.part) + " precision " +
                 std::to_string(row.precision) + " quality " + std::to_string(row.quality));
    q->shadowSurface = 50055, q->shadowMapTexture = -18, q->fourtyMapSize = 8;
    q->shadowMappingPrecision = row.precision;
    StartRecordingDraws();
    EXPECT_EQ(Run(row.v, row.part, 0, row.v == SCRIPT ? row.quality : 0), 0);
    const int set = row.set < 0 ? 2 : row.set;
    const int first[3] = {50047, 50051, 50055}, texture[3] = {-10, -14, -18};
    EXPECT_EQ(q->shadowSurface, first[set]);
    EXPECT_EQ(q->shadowMapTexture, texture[set]);
    EXPECT_EQ(q->fourtyMapSize, kSetWidth[set]);
    EXPECT_EQ(Targets(), std::vector<int>{first[set] + (row.v == SPOT ? 0 : row.part)});
  }
  q->lodlight[0] = 0;
}

// The surface's states up to the culling, with the viewports and the clear where
// they fall (a target brings its own viewport): the point and spot maps set the
// viewport again after the drawing mode, the script map does not.
TEST_F(DynamicLightMaps, SurfaceStatesInOrder) {
  const struct {
    Variant v;
    int part;
    std::vector<std::string> seen;
  } rows[] = {
      {POINT, 2, {"9 50049", "viewport", "9 20", "viewport", "1 1", "clear", "11 0", "4 5"}},
      {SPOT, 0, {"9 50047", "viewport", "9 20", "viewport", "1 1", "clear", "11 0", "4 5"}},
      {SCRIPT, 1, {"9 50048", "viewport", "9 20", "1 1", "clear", "11 0", "4 5"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kVariantNames[row.v]);
    for (int& f : q->dynamicShadowMapFlags) f = 1;
    StartRecordingDraws();
    seenStates.clear();
    api->paramsObserver = RecordState;
    Run(row.v, row.part);
    api->paramsObserver = nullptr;
    // States and the two calls merged in the order the back end saw them.
    std::vector<std::string> seen;
    size_t next = 0;
    for (int i = 0; i <= DuzodLogCount() && seen.size() < row.seen.size(); ++i) {
      for (; next < seenStates.size() && seenStates[next].at <= i; ++next)
        seen.push_back(std::to_string(seenStates[next].kind) + " " + std::to_string(seenStates[next].value));
      if (i == DuzodLogCount()) break;
      if (strcmp(DuzodLogAt(i)->name, "MTLSetViewport") == 0) seen.push_back("viewport");
      if (strcmp(DuzodLogAt(i)->name, "MTLClearVideoAndZbuffer") == 0) seen.push_back("clear");
    }
    seen.resize(row.seen.size());
    EXPECT_EQ(seen, row.seen);
  }
}

// A held map (request 1) is cleared before the point and spot maps are drawn (the
// spot's request is entry 0), then the request follows the casters; the script map
// is cleared whatever its request.
TEST_F(DynamicLightMaps, ClearRequests) {
  const struct {
    const char* name;
    Variant v;
    int part, before;
    bool caster;
    bool cleared;
    int after;
  } rows[] = {
      {"point, held, a caster", POINT, 2, 1, true, true, 1},
      {"point, held, no caster", POINT, 2, 1, false, true, 0},
      {"point, empty, a caster", POINT, 2, 0, true, false, 1},
      {"point, request 2 is no request", POINT, 2, 2, false, false, 0},
      {"spot, held, a caster", SPOT, 0, 1, true, true, 1},
      {"spot, empty, no caster", SPOT, 0, 0, false, false, 0},
      {"script, empty, no caster", SCRIPT, 3, 0, false, true, 0},
      {"script, empty, a caster", SCRIPT, 3, 0, true, true, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    if (row.caster) Caster(Along(4, row.v == SPOT ? 0 : row.part), 1);
    for (int& f : q->dynamicShadowMapFlags) f = 7;
    q->dynamicShadowMapFlags[row.part] = row.before;
    StartRecordingDraws();
    EXPECT_EQ(Run(row.v, row.part), row.caster ? 1 : 0);
    EXPECT_EQ(DuzodCountCalls("MTLClearVideoAndZbuffer"), row.cleared ? 1 : 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q->dynamicShadowMapFlags[k], k == row.part ? row.after : 7) << k;
  }
}

// Added objects of radius 1 by their distance from the light (range 10): near the
// point light within 8 (7 + 1), the spot within 6, the script light within 10. The
// point light takes no " NOTTHIS" object and, like the spot, does not ask whether
// an object casts; the spot and script lights take only dynamically visible ones;
// a zone counts when lit as the dynamic lights began (the script light: when
// visible, and it is marked either way).
TEST_F(DynamicLightMaps, AddedObjectsNearTheLight) {
  enum Change { NONE, NOT_THIS, NO_SHADOW, NOT_LIT, CAST_TAG, HIDDEN, ZONE_UNLIT, ZONE_UNSEEN };
  const struct {
    const char* name;
    float distance;
    Change change;
    bool drawn[3];  // point, spot, script
  } rows[] = {
      {"4.5 away", 4.5f, NONE, {true, true, true}},
      {"5.9 away", 5.9f, NONE, {true, true, true}},
      {"7.5 away", 7.5f, NONE, {true, false, true}},
      {"9.5 away", 9.5f, NONE, {false, false, true}},
      {"10.5 away", 10.5f, NONE, {false, false, false}},
      {"NOTTHIS", 4.5f, NOT_THIS, {false, true, true}},
      {"casts no shadow", 4.5f, NO_SHADOW, {true, true, false}},
      {"not dynamically visible", 4.5f, NOT_LIT, {true, false, false}},
      {"no-cast tag", 4.5f, CAST_TAG, {false, false, false}},
      {"not shown", 4.5f, HIDDEN, {false, false, false}},
      {"zone visible but not lit", 4.5f, ZONE_UNLIT, {false, false, true}},
      {"zone lit but not visible", 4.5f, ZONE_UNSEEN, {true, true, false}},
  };
  for (const auto& row : rows) {
    for (Variant v : {POINT, SPOT, SCRIPT}) {
      SCOPED_TRACE(std::string(row.name) + ", " + kVariantNames[v]);
      Reset();
      const int a = Caster(Along(row.distance), 1);
      CObject3D* o = q->Added[a];
      int zone = -1;
      switch (row.change) {
        case NONE: break;
        case NOT_THIS: o->NotThis = 1; break;
        case NO_SHADOW: o->Lights[0].Shadow = 0; break;
        case NOT_LIT: o->Lit = 0; break;
        case CAST_TAG: o->Status2 |= 8; break;
        case HIDDEN: q->AddedVisible[a] = 0; break;
        case ZONE_UNLIT: zone = Zone(false, true); break;
        case ZONE_UNSEEN: zone = Zone(true, false); break;
      }
      if (zone >= 0) q->AddedGround[a] = o->Status4 = zone;
      StartRecordingDraws();
      EXPECT_EQ(Run(v), row.drawn[v] ? 1 : 0);
      EXPECT_EQ(Draws(q->AddedVB[a]), row.drawn[v] ? 1 : 0);
      EXPECT_EQ(o->Mark, row.drawn[v] ? 1 : 0);
      if (v == SCRIPT && zone >= 0) {
        EXPECT_EQ(q->World[zone]->Mark, 1);
      }
    }
  }
}

// The point light's range marks: within the range plus the radius, or a radius past
// the range.
TEST_F(DynamicLightMaps, RangeMarksOfThePointLight) {
  const struct {
    float distance, radius;
    int mark;
  } rows[] = {{10.5f, 1, 1}, {11.5f, 1, 0}, {30, 25, 1}, {40, 11, 1}, {40, 9, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.distance) + " radius " + std::to_string(row.radius));
    Reset();
    const int a = Caster(Along(row.distance), row.radius);
    Run(POINT);
    EXPECT_EQ(q->Added[a]->inShadowRange, row.mark);
  }
}

// The level geometry: the point light's parts take a world object when half its
// distance is within the margin (range 10, t = 7: radius 1 at 15 gives 7.5 < 8, at
// 17 gives 8.5), the spot at its full distance (t = 5, so within 6); water surfaces
// are left out while the water is on.
TEST_F(DynamicLightMaps, LevelGeometryNearTheLight) {
  const struct {
    const char* name;
    Variant v;
    float distance, range;
    bool water;
    bool drawn;
  } rows[] = {
      {"point, 15 away", POINT, 15, 10, false, true},
      {"point, 17 away", POINT, 17, 10, false, false},
      {"point, a water surface 15 away", POINT, 15, 10, true, false},
      {"spot, 5.5 away", SPOT, 5.5f, 10, false, true},
      {"spot, 6.5 away", SPOT, 6.5f, 10, false, false},
      {"spot, range 0: only within the radius", SPOT, 0.8f, 0, false, true},
      {"spot, range 0, 1.2 away", SPOT, 1.2f, 0, false, false},
      {"script lights take none", SCRIPT, 5.5f, 10, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    api->SetLightPoint(0, light0, 1, 1, 1, 1, row.range);
    const int w = World(Along(row.distance), 1);
    if (row.water) {
      q->WaterEffect[0] = 1;
      q->World[w]->Status = 2;
      q->World[w]->nPlanes = 1;
    }
    StartRecordingDraws();
    EXPECT_EQ(Run(row.v), row.drawn ? 1 : 0);
    const std::vector<SeenDraw> draws = DrawsOf(q->WorldVB[w]);
    ASSERT_EQ(draws.size(), row.drawn ? 1u : 0u);
    if (row.drawn) {
      EXPECT_EQ(EffectName(q, draws[0].effect), "SHADOWZBUFFER");
    }
    q->WaterEffect[0] = 0;
  }
  api->SetLightPoint(0, light0, 1, 1, 1, 1, 10);
}

// A spot light draws a near skinned world object through its bone tree.
TEST_F(DynamicLightMaps, SpotDrawsNearTreesThroughThem) {
  const int t = Tree(Along(4), -1);
  q->World[t]->Drawn = 0;  // not drawn this frame: only the level geometry's sweep
  EXPECT_EQ(Run(SPOT), 1);
  const std::vector<SeenDraw> draws = DrawsOf(q->WorldVB[t]);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(EffectName(q, draws[0].effect), "SHADOWZBUFFER_TREE");
}

// Bone trees drawn this frame, near the light: in a zone whose first light is the
// light; never in none for a light.
TEST_F(DynamicLightMaps, BoneTreesByTheirZonesFirstLight) {
  const struct {
    const char* name;
    bool inZone;
    int zoneFirst;
    float distance;
    bool drawn;
  } rows[] = {
      {"in a zone lit first by the light", true, 0, 4, true},
      {"in a zone lit first by another", true, 1, 4, false},
      {"in no zone", false, 0, 4, false},
      {"in the zone, far", true, 0, 40, false},
  };
  for (const auto& row : rows) {
    for (Variant v : {POINT, SPOT, SCRIPT}) {
      SCOPED_TRACE(std::string(row.name) + ", " + kVariantNames[v]);
      Reset();
      const int zone = Zone(true, true);
      ObjectLightSlots(q->World[zone])[0] = row.zoneFirst;
      const int t = Tree(Along(row.distance), row.inZone ? zone : -1);
      q->WorldVisible[t] = 1;
      // Keyed: the point light's sweep of the level geometry draws it no other way.
      q->World[t]->nKeys = 1;
      StartRecordingDraws();
      const int drawn = Run(v);
      int tree = 0;
      for (const SeenDraw& d : DrawsOf(q->WorldVB[t]))
        if (EffectName(q, d.effect) == "SHADOWZBUFFER_TREE") ++tree;
      // The spot's sweep takes a near tree through its bone tree besides.
      const int swept = v == SPOT && row.distance < 6 ? 1 : 0;
      EXPECT_EQ(tree, (row.drawn ? 1 : 0) + swept);
      if (v == SCRIPT) {
        EXPECT_EQ(drawn, row.drawn ? 1 : 0);
      }
      if (v == SCRIPT && row.inZone && row.distance < 10) {
        EXPECT_EQ(q->World[zone]->Mark, 1);
      }
    }
  }
}

// A secondary scene's added object at its placement, by its distance (the same
// margins as this scene's) and by the zone it stands in (this scene's room); bone
// trees of the secondary scene cast for a point light whatever their lights, for
// the spot and script lights only in a zone lit first by the light.
TEST_F(DynamicLightMaps, SecondaryScenesCasters) {
  enum Zoning { NO_ZONE, ZONE_UNLIT, ZONE_UNSEEN };
  const struct {
    const char* name;
    float distance;
    Zoning zone;
    bool drawn[3];
  } rows[] = {
      {"4.5 away", 4.5f, NO_ZONE, {true, true, true}},
      {"7.5 away", 7.5f, NO_ZONE, {true, false, true}},
      {"10.5 away", 10.5f, NO_ZONE, {false, false, false}},
      {"in a room not lit", 4.5f, ZONE_UNLIT, {false, false, true}},
      {"in a room not visible", 4.5f, ZONE_UNSEEN, {true, true, false}},
  };
  for (const auto& row : rows) {
    for (Variant v : {POINT, SPOT, SCRIPT}) {
      SCOPED_TRACE(std::string(row.name) + ", " + kVariantNames[v]);
      Reset();
      const int zone = row.zone == NO_ZONE ? -1 : Zone(row.zone == ZONE_UNSEEN, row.zone == ZONE_UNLIT);
      SecondaryScene* slot = Secondary();
      const int n = SecondaryCaster(slot, Along(row.distance), zone);
      QEL* s = slot->scene;
      StartRecordingDraws();
      EXPECT_EQ(Run(v), row.drawn[v] ? 1 : 0);
      const std::vector<SeenDraw> draws = DrawsOf(s->AddedVB[n]);
      ASSERT_EQ(draws.size(), row.drawn[v] ? 1u : 0u);
      if (row.drawn[v]) {
        float m[16];
        ASSERT_TRUE(DrawMatrix(draws[0], "WORLD", m));
        EXPECT_NEAR(m[13], Along(row.distance).y, 1e-4f);
      }
      EXPECT_EQ(s->AddedGround[n], zone);
    }
  }
}

TEST_F(DynamicLightMaps, SecondaryScenesBoneTrees) {
  const struct {
    bool inZone;
    bool drawn[3];
  } rows[] = {{false, {true, false, false}}, {true, {true, true, true}}};
  for (const auto& row : rows) {
    for (Variant v : {POINT, SPOT, SCRIPT}) {
      SCOPED_TRACE(std::string(row.inZone ? "in a zone, " : "no zone, ") + kVariantNames[v]);
      Reset();
      const int zone = Zone(true, true);
      SecondaryScene* slot = Secondary();
      QEL* s = slot->scene;
      CObject3D* o = PlacedCube("tree", CVector{1000, 0, 0}, 1);
      s->World[0] = o;
      s->nbWorld = 1;
      s->WorldTrees[0] = OneNodeTree();
      s->WorldVB[0] = api->CreateMultiGroupFrom(o, 0x808D);
      s->WorldVisible[0] = 1;
      o->PassVB[0] = q->SceneEffects[FX_SHADOWZBUFFER_TREE];  // a secondary scene borrows the effects
      slot->worldTreeMarks[0] = 1;
      slot->worldZones[0] = static_cast<short>(row.inZone ? zone : -1);
      CMatrix placed;
      placed.Id();
      placed.Translation(Along(4));
      slot->SetPlacedWorldMatrix(0, placed);
      StartRecordingDraws();
      EXPECT_EQ(Run(v), row.drawn[v] ? 1 : 0);
      EXPECT_EQ(Draws(s->WorldVB[0]), row.drawn[v] ? 1 : 0);
      o->PassVB[0] = nullptr;
    }
  }
}

// A light carried by one added object casts that object's shadow alone: no other
// added object, level geometry, bone tree or secondary scene; the room holding the
// camera follows it. When that object fails a test, nothing is drawn.
TEST_F(DynamicLightMaps, RestrictedToOneObject) {
  for (Variant v : {POINT, SPOT}) {
    for (bool fails : {false, true}) {
      SCOPED_TRACE(std::string(kVariantNames[v]) + (fails ? ", the object not visible" : ""));
      Reset();
      const int other = Caster(Along(3), 1);
      const int mine = Caster(Along(4), 1);
      q->Added[mine]->NotThis = 1;  // the restriction does not ask
      if (fails) q->Added[mine]->Lit = 0;
      const int near = World(Along(5), 1);
      const int zone = Zone(true, true);
      const int tree = Tree(Along(4.5f), zone);
      const int room = CameraRoom();
      SecondaryScene* slot = Secondary();
      const int theirs = SecondaryCaster(slot, Along(4), -1);
      q->shadowVolumeAddedOnly = mine;
      StartRecordingDraws();
      EXPECT_EQ(Run(v), fails ? 0 : 1);
      EXPECT_EQ(Draws(q->AddedVB[mine]), fails ? 0 : 1);
      EXPECT_EQ(Draws(q->WorldVB[room]), fails ? 0 : 1);
      EXPECT_EQ(Draws(q->AddedVB[other]), 0);
      EXPECT_EQ(Draws(q->WorldVB[near]), 0);
      EXPECT_EQ(Draws(q->WorldVB[tree]), 0);
      EXPECT_EQ(Draws(slot->scene->AddedVB[theirs]), 0);
      q->shadowVolumeAddedOnly = -1;
    }
  }
}

// Once a caster is drawn the room holding the camera follows (a point light's map
// leaves out a smoothed water surface); the script map takes every shown and
// visible world object and marks the camera's room.
TEST_F(DynamicLightMaps, WorldObjectsAfterACaster) {
  const struct {
    const char* name;
    bool caster, water;
    int room[3], far[3];  // draws: point, spot, script
  } rows[] = {
      {"no caster", false, false, {0, 0, 0}, {0, 0, 0}},
      {"a caster", true, false, {1, 1, 1}, {0, 0, 1}},
      {"a caster, the room a water surface", true, true, {0, 1, 1}, {0, 0, 1}},
  };
  for (const auto& row : rows) {
    for (Variant v : {POINT, SPOT, SCRIPT}) {
      SCOPED_TRACE(std::string(row.name) + ", " + kVariantNames[v]);
      Reset();
      if (row.caster) Caster(Along(4), 1);
      const int room = CameraRoom();
      const int far = World(CVector{200, 0, 0}, 1);
      const int hidden = World(CVector{210, 0, 0}, 1, false, true);
      const int unseen = World(CVector{220, 0, 0}, 1, true, false);
      if (row.water) {
        q->WaterEffect[0] = 1;
        q->World[room]->Status = 2;
        q->World[room]->nPlanes = 1;
      }
      ASSERT_EQ(q->WO_w_added(q->Camera), room);
      StartRecordingDraws();
      EXPECT_EQ(Run(v), row.caster ? 1 : 0);
      EXPECT_EQ(Draws(q->WorldVB[room]), row.room[v]);
      EXPECT_EQ(Draws(q->WorldVB[far]), row.far[v]);
      EXPECT_EQ(Draws(q->WorldVB[hidden]), 0);
      EXPECT_EQ(Draws(q->WorldVB[unseen]), 0);
      if (v == SCRIPT) {
        EXPECT_EQ(q->World[room]->Mark, row.caster ? 1 : 0);
      }
      q->WaterEffect[0] = 0;
    }
  }
}

// The sun's extent for a dynamic point light, the camera at the origin looking
// along +z (so an object's offset from it is its position): objects within 8 past
// their radius or 12 of the camera count, with the part of their radius in view
// (all of it here); N = far + 0.4 J + 4, at most I + 4, at least 32, and no upper
// bound.
TEST_F(DynamicLightMaps, TheSunsExtent) {
  const struct {
    const char* name;
    float far, at, radius;
    bool shown;
    float extent;
  } rows[] = {
      {"nothing around", 500, 0, 0, true, 32},
      {"radius 15 at 20: min(510, 39)", 500, 20, 15, true, 39},
      {"radius 60 at 60: min(528, 124), not cut to 64", 500, 60, 60, true, 124},
      {"a short shadow distance: 25 + 24 + 4", 25, 60, 60, true, 53},
      {"radius 5 at 40 is not near the camera", 500, 40, 5, true, 32},
      {"a hidden object", 500, 60, 60, false, 32},
  };
  q->Camera = CVector{0, 0, 0};
  q->Target = CVector{0, 0, 40};  // beside an object that is not near the camera
  CMatrix origin;
  origin.View(q->Camera, CVector{0, 0, 1}, 0);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    api->LoadViewMatrix(origin);
    q->ZFarShadows = row.far;
    if (row.at > 0) {
      const int a = Caster(CVector{0, 0, row.at}, row.radius);
      q->AddedVisible[a] = row.shown;
    }
    q->Clones[0].Source = 0;  // clones take no part
    q->Clones[0].Visible = 1;
    q->Clones[0].Position = CVector{0, 0, 30};
    q->nbClones = 1;
    CVector direction = QEL::FourtyDirection(1);
    q->SingleShadowMappingFourty(1, origin, kSun, direction, 13);
    EXPECT_FLOAT_EQ(q->shadowMapExtent, row.extent);
    EXPECT_EQ(q->shadowMapRange, 1000.0f);
    EXPECT_NEAR(q->shadowMapEye.y, 160.0f, 1e-4f);  // LIGHTDIST above the target
    q->Clones[0].Source = -1;
    q->Clones[0].Visible = 0;
    q->nbClones = 0;
  }
}

// Shadow method 1: the depth effects' "VIEWPROJ" is the map's view-projection, held
// by the receivers as "REF1".."REF4" (the spot's as "REF") and kept in
// shadowRefMatrices (the spot's in entry 0); the script map keeps the renderer's
// own view-projection there, and its light's position. "LIGHTPOS" is the light.
TEST_F(DynamicLightMaps, MethodOneBindsTheMapsMatrices) {
  const struct {
    Variant v;
    int part;
    const char* name;
    int entry;
  } rows[] = {{POINT, 2, "REF3", 2}, {SPOT, 0, "REF", 0}, {SCRIPT, 1, "REF2", 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(kVariantNames[row.v]);
    Reset();
    Receivers(row.v);
    const int a = Caster(Along(4, row.part), 1);
    q->scriptLightPosition = CVector{0, 0, 0};
    StartRecordingDraws();
    EXPECT_EQ(Run(row.v, row.part), 1);
    const std::vector<SeenDraw> draws = DrawsOf(q->AddedVB[a]);
    ASSERT_EQ(draws.size(), 1u);
    float m[16], at[4];
    ASSERT_TRUE(DrawMatrix(draws[0], "VIEWPROJ", m));
    CMatrix bound;
    memcpy(bound.m, m, sizeof m);
    const Env* e = drawfixture::Parameter(q->currentShadowMapEffect(), row.name);
    ASSERT_TRUE(e);
    ExpectMatrix(e->value_matrix, bound);
    ASSERT_TRUE(DrawVector(draws[0], "LIGHTPOS", at));
    EXPECT_EQ(std::vector<float>(at, at + 3), (std::vector<float>{light0.x, light0.y, light0.z}));
    if (row.v == SCRIPT) {
      CMatrix renderer;
      api->CalcViewProj(&renderer);  // the map's view is still loaded
      ExpectMatrix(q->shadowRefMatrices[row.entry].m, renderer);
      ExpectMatrix(bound.m, renderer);  // the map's view-projection, as the depth effects took it
      EXPECT_EQ(q->scriptLightPosition.y, light0.y);
    } else {
      ExpectMatrix(q->shadowRefMatrices[row.entry].m, bound);
      EXPECT_EQ(q->scriptLightPosition.y, 0);
    }
  }
}

// Under the other methods the spot map binds the spot's receivers unless its caller
// binds them itself.
TEST_F(DynamicLightMaps, SpotReceiversUnlessTheCallerBindsThem) {
  for (int own : {0, 1}) {
    SCOPED_TRACE(own);
    q->shaders_kill();
    Effects(2, SPOT);
    CVertexBuffer* fx = q->SceneEffects[FX_MORPH_EMPTY_SPOT];
    ASSERT_TRUE(fx);
    const CVector marker = {7, 7, 7};
    fx->setPoint("LIGHTPOS", marker);
    Run(SPOT, 0, 0, own);
    const Env* e = drawfixture::Parameter(fx, "LIGHTPOS");
    ASSERT_TRUE(e);
    EXPECT_FLOAT_EQ(e->value_vector[1], own ? marker.y : light0.y);
  }
}

// ---------------------------------------------------------------------------
// Stencil volumes.

// An extruding effect: "VAR" as drawn shows the extrusion length a volume was given.
const char kExtrusion[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nVECTOR Light;\nMATRIX VIEWPROJ;\nMATRIX WORLD;\nMATRIX VIEW;\n"
    "MATRIX PROJNEARPLANE;\nVECTOR VSParams;\nVECTOR PSParams;\nVECTOR VAR;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n"
    "[POSITION]\np = iPos *4 WORLD;\nu = p - Light;\nu = u * VSParams;\nu = u * PSParams;\nu = u * VAR;\n"
    "q = p + u;\nvq = q *4 VIEW;\nb = q *4 PROJNEARPLANE;\nb = b *4 VIEWPROJ;\na = q *4 VIEWPROJ;\n"
    "oPos = a + b * vq.z;\n[RENDER_STATE]\n[END]\n";

// One volume as the device drew it.
struct Volume {
  const CVertexBuffer* edges;
  int count;
  float length;  // "VAR".x
  float worldX;  // "WORLD" translation x
};

// Light 0 at (0, 20, 0), range 30; the eye at (0, 5, -20) looking along +z;
// volumes 15 long past their caster.
class DynamicLightVolumes : public RenderedSceneTest {
 protected:
  const CVector light0 = {0, 20, 0};
  std::vector<CVertexBuffer*> effects;
  std::vector<std::unique_ptr<QEL>> others;
  std::vector<std::unique_ptr<SecondaryScene>> slots;
  // The frame's containers, and a secondary scene's.
  CTextureAPIContainer frameContainer, slotContainer;
  CTextureAPIContainer* original = nullptr;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->stencilOn = 1;
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 5, 0};
    CMatrix view;
    view.View(q->Camera, CVector{0, 0, 1}, 0);
    api->LoadViewMatrix(view);
    q->shadowsMethod = 0;
    q->shaders_init();
    q->SetShadowVolumeLength(SHADOW_LENGTH_VALUE);
    q->DynamicLightBounds = 0;
    api->lightCount = 1;
    api->SetLightPoint(0, light0, 1, 1, 1, 1, 30);
    original = api->textureContainer;
    q->frameTextures = &frameContainer;
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->SecondaryScenes.Free();
    for (auto& s : others) {
      for (CObject3D* o : s->Added)
        if (o) o->EdgeEffect = nullptr;
      EmptyScene(s.get());
      s->Renderer = nullptr;
    }
    for (CObject3D* o : q->Added)
      if (o) o->EdgeEffect = nullptr;
    for (CVertexBuffer* fx : effects) DELETEVERTEXBUFFER(fx);
    effects.clear();
    q->resetClones();
    q->nbClones = 0;
    q->shadowVolumeAddedOnly = -1;
    q->DynamicLightBounds = 0;
    q->stencilClean = 0;
    q->LoadedAsSecondary = 0;
    q->frameTextures = nullptr;
    api->SetTextureContainer(original);
    q->shaders_kill();
    api->lightCount = 0;
    RenderedSceneTest::TearDown();
  }
  void Reset() {
    for (CObject3D* o : q->Added)
      if (o) o->EdgeEffect = nullptr;
    q->SecondaryScenes.Free();
    EmptyScene(q);
    q->Renderer = api;
    q->frameTextures = &frameContainer;
  }

  CVertexBuffer* Extrusion() {
    CVertexBuffer* fx = new CVertexBuffer;
    fx->Init(3, 3);
    std::vector<char> text(kExtrusion, kExtrusion + sizeof kExtrusion);
    const char* message = fx->SetVertexProgram(text.data());
    EXPECT_EQ(message, nullptr) << message;
    FreeShaderMessage(message);
    effects.push_back(fx);
    return fx;
  }
  // A shown, visible, dynamically visible, casting added cube of side 2 (radius r)
  // at p in no zone, with its edge buffer and extruding effect; keyed when asked.
  int Caster(QEL* s, CVector p, float r, bool keyed = false) {
    CObject3D* o = PlacedCube("caster", p, 2);
    o->Radius = r;
    o->Status5 = 1;
    o->Lit = 1;
    o->Lights[0].Shadow = 1;
    o->BoxCenter = CVector{0, 0, 0};
    o->BoxRadius = 1.8f;
    if (keyed) o->nKeys = 1;
    const int n = s->nbAdded++;
    s->Added[n] = o;
    s->AddedVisible[n] = 1;
    s->AddedGround[n] = o->Status4 = -1;
    CVertexBuffer* edges = new CVertexBuffer;
    edges->CreateDegeneratedEdgesDynamicMerged(o, 0x100D);
    s->AddedEdgesVB[n] = edges;
    o->EdgeEffect = Extrusion();
    return n;
  }
  int Caster(CVector p, float r, bool keyed = false) { return Caster(q, p, r, keyed); }
  SecondaryScene* Secondary() {
    return RegisterSecondary(q, api, others, slots);
  }
  // A skinned world object of scene s at p standing in zone.
  int Tree(QEL* s, CVector p, int zone) {
    CObject3D* o = PlacedCube("tree", p, 1);
    o->Radius = 0;
    o->Status4 = zone;
    const int n = s->nbWorld++;
    s->World[n] = o;
    s->WorldVisible[n] = 1;
    s->WorldTrees[n] = OneNodeTree();
    s->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    return n;
  }
  int Room(int lit) {
    CObject3D* o = PlacedCube("room", CVector{0, -100, 0}, 1, 1);
    o->Lit = lit;
    o->Status5 = 1;
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    return n;
  }

  static std::vector<Volume> Volumes() {
    std::vector<Volume> out;
    for (const SeenDraw& d : SeenDraws()) {
      if (!d.geometry || !d.geometry->edge_triangle_count) continue;
      float var[4] = {-1, -1, -1, -1}, world[16] = {};
      DrawVector(d, "VAR", var);
      DrawMatrix(d, "WORLD", world);
      out.push_back({d.geometry, (int)d.record->count, var[0], world[12]});
    }
    return out;
  }
};

// Kinds outside the three passes and lights outside the table (the sun has no
// entry) are refused before anything is set or cleared.
TEST_F(DynamicLightVolumes, RefusedKindsAndLights) {
  Caster(CVector{0, 10, 0}, 2);
  const struct {
    int light, kind;
  } rows[] = {{0, 3},           {0, -1},
              {-1, QEL::DYN_POINT}, {1024, QEL::DYN_POINT},
              {1024, QEL::DYN_SPOT}, {kSun, QEL::DYN_SPOTMAP}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.light) + " kind " + std::to_string(row.kind));
    q->stencilClean = 0;
    StartRecordingDraws();
    seenStates.clear();
    api->paramsObserver = RecordState;
    EXPECT_FALSE(q->DynamicLightVolumes(row.light, row.kind));
    api->paramsObserver = nullptr;
    EXPECT_TRUE(seenStates.empty());
    EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 0);
    EXPECT_TRUE(Volumes().empty());
    EXPECT_EQ(q->stencilClean, 0);
  }
}

// The three passes run the same stage: the stencil cleared only when it holds
// marks, then depth bias 1, depth test and write, counter-clockwise culling; a
// plain caster's volume extruded by 1.4 x radius + 15 (the drawing's own), a keyed
// one's by radius + 15; the stencil left holding marks.
TEST_F(DynamicLightVolumes, SameStagePerPassKind) {
  const int plain = Caster(CVector{0, 10, 0}, 2);
  const int keyed = Caster(CVector{5, 10, 0}, 2, true);
  for (int kind : {QEL::DYN_POINT, QEL::DYN_SPOT, QEL::DYN_SPOTMAP}) {
    for (int clean : {0, 1}) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " clean " + std::to_string(clean));
      q->stencilClean = clean;
      StartRecordingDraws();
      seenStates.clear();
      api->paramsObserver = RecordState;
      EXPECT_TRUE(q->DynamicLightVolumes(0, kind));
      api->paramsObserver = nullptr;
      ASSERT_GE(seenStates.size(), 3u);
      const int expected[3][2] = {{11, 1}, {1, 1}, {4, 5}};
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(seenStates[k].kind, expected[k][0]) << k;
        EXPECT_EQ(seenStates[k].value, expected[k][1]) << k;
      }
      EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), clean ? 0 : 1);
      const std::vector<Volume> v = Volumes();
      ASSERT_EQ(v.size(), 2u);
      EXPECT_EQ(v[0].edges, q->AddedEdgesVB[plain]);
      EXPECT_NEAR(v[0].length, 2 * 1.4f + 15, 1e-4f);
      EXPECT_EQ(v[1].edges, q->AddedEdgesVB[keyed]);
      EXPECT_NEAR(v[1].length, 2 + 15, 1e-4f);
      EXPECT_EQ(q->stencilClean, 0);
    }
  }
  // Nothing cast: the stencil stays clean.
  Reset();
  q->stencilClean = 0;
  EXPECT_FALSE(q->DynamicLightVolumes(0, QEL::DYN_SPOT));
  EXPECT_EQ(q->stencilClean, 1);
}

// This scene's added objects cast within the light's range past their radius (or
// within the range); the object's own tests come first. Within reach it is marked.
TEST_F(DynamicLightVolumes, AddedObjectsWithinReach) {
  enum Change { NONE, NOT_VISIBLE, NOT_LIT, NO_SHADOW, CAST_TAG, NOT_SHOWN };
  const struct {
    const char* name;
    float distance, radius;
    Change change;
    bool cast;
  } rows[] = {
      {"20 away, range 30", 20, 2, NONE, true},   {"31 away, radius 2", 31, 2, NONE, true},
      {"33 away, radius 2", 33, 2, NONE, false},  {"33 away, radius 4", 33, 4, NONE, true},
      {"not visible", 20, 2, NOT_VISIBLE, false}, {"not dynamically visible", 20, 2, NOT_LIT, false},
      {"casts no shadow", 20, 2, NO_SHADOW, false}, {"no-cast tag", 20, 2, CAST_TAG, false},
      {"not shown", 20, 2, NOT_SHOWN, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    const int n = Caster(light0 + CVector{row.distance, 0, 0}, row.radius);
    CObject3D* o = q->Added[n];
    o->Mark = 5;
    switch (row.change) {
      case NONE: break;
      case NOT_VISIBLE: o->Status5 = 0; break;
      case NOT_LIT: o->Lit = 0; break;
      case NO_SHADOW: o->Lights[0].Shadow = 0; break;
      case CAST_TAG: o->Status2 |= 8; break;
      case NOT_SHOWN: q->AddedVisible[n] = 0; break;
    }
    StartRecordingDraws();
    EXPECT_EQ(q->DynamicLightVolumes(0, QEL::DYN_POINT), row.cast);
    EXPECT_EQ(Volumes().size(), row.cast ? 1u : 0u);
    EXPECT_EQ(o->Mark, row.cast ? 1 : 0);
  }
}

// A keyed object's volume: the sides alone when the cone test finds the camera
// outside its shadow, capped otherwise or with the test off; its buffer's count
// back at the full one. Without an edge buffer it still shadows the pass.
TEST_F(DynamicLightVolumes, KeyedObjectsVolumes) {
  const CVector inShadow = {0, -30, 0}, outside = {30, 5, 0};
  const struct {
    const char* name;
    bool edges;
    int coneTest;
    CVector camera;
    bool sides;
  } rows[] = {
      {"cone test off", true, 0, outside, false},
      {"camera outside the shadow", true, 1, outside, true},
      {"camera in the shadow", true, 1, inShadow, false},
      {"no edge buffer", false, 1, outside, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    const int n = Caster(CVector{0, 0, 0}, 2, true);
    CVertexBuffer* edges = q->AddedEdgesVB[n];
    const int full = edges->index_capacity, sides = 3 * edges->edge_triangle_count;
    ASSERT_GT(full, sides);
    if (!row.edges) {
      DELETEVERTEXBUFFER(q->AddedEdgesVB[n]);
      q->AddedEdgesVB[n] = edges = nullptr;
    }
    q->DynamicLightBounds = row.coneTest;
    q->Camera = row.camera;
    StartRecordingDraws();
    EXPECT_TRUE(q->DynamicLightVolumes(0, QEL::DYN_SPOT));
    const std::vector<Volume> v = Volumes();
    ASSERT_EQ(v.size(), row.edges ? 1u : 0u);
    if (!row.edges) continue;
    EXPECT_EQ(v[0].count, row.sides ? sides : full);
    EXPECT_EQ(edges->index_count, full);
  }
  q->Camera = CVector{0, 5, -20};
}

// A light carried by added object 5 of six: only object 5 casts, and no secondary
// scene, clone or bone tree; out of reach, the pass is not shadowed.
TEST_F(DynamicLightVolumes, RestrictedToOneObject) {
  for (bool reach : {true, false}) {
    SCOPED_TRACE(reach ? "object 5 within reach" : "object 5 out of reach");
    Reset();
    for (int k = 0; k < 6; ++k) Caster(light0 + CVector{2.0f * k + 1, 0, 0}, 1);
    if (!reach) q->Added[5]->M.Translation(CVector{100, 0, 0});
    SecondaryScene* slot = Secondary();
    CMatrix placed;
    placed.Id();
    placed.Translation(light0 + CVector{0, 2, 0});
    const int theirs = Caster(slot->scene, CVector{0, 0, 0}, 1);
    slot->addedZones[theirs] = -1;
    slot->addedVisible[theirs] = 1;
    slot->SetPlacedAddedMatrix(theirs, placed);
    slot->addedLightMarks[theirs] = 7;
    const int tree = Tree(q, light0 + CVector{0, 0, 3}, -1);
    q->shadowVolumeAddedOnly = 5;
    api->world.Id();
    StartRecordingDraws();
    EXPECT_EQ(q->DynamicLightVolumes(0, QEL::DYN_POINT), reach);
    const std::vector<Volume> v = Volumes();
    ASSERT_EQ(v.size(), reach ? 1u : 0u);
    if (reach) {
      EXPECT_EQ(v[0].edges, q->AddedEdgesVB[5]);
    }
    EXPECT_EQ(slot->addedLightMarks[theirs], 7);  // not visited
    EXPECT_NE(api->world.m[14], q->World[tree]->M.m[14]);
    q->shadowVolumeAddedOnly = -1;
  }
}

// A secondary scene's added objects, at their placement, within 4 past their radius
// or 6 of the light whatever its range: 5 away with radius 0 casts, 8 away with
// radius 3 does not, 8 away with radius 5 does. They are marked, take the record's
// zone and visibility, and the frame's containers come back after the scene.
TEST_F(DynamicLightVolumes, SecondaryAddedObjectsByFixedReach) {
  const struct {
    float distance, radius, range;
    bool cast;
  } rows[] = {
      {5, 0, 30, true}, {8, 3, 30, false}, {8, 5, 30, true}, {6.5f, 0, 30, false},
      {5, 0, 1, true},  {8, 3, 100, false}, {8, 5, 1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.distance) + " radius " + std::to_string(row.radius) + " range " +
                 std::to_string(row.range));
    Reset();
    api->SetLightPoint(0, light0, 1, 1, 1, 1, row.range);
    SecondaryScene* slot = Secondary();
    QEL* s = slot->scene;
    const int n = Caster(s, CVector{1000, 0, 0}, row.radius);
    CMatrix placed;
    placed.Id();
    placed.Translation(light0 + CVector{row.distance, 0, 0});
    slot->addedZones[n] = 3;
    slot->addedVisible[n] = 1;
    slot->SetPlacedAddedMatrix(n, placed);
    slot->addedLightMarks[n] = 7;
    slot->textures = &slotContainer;
    api->SetTextureContainer(original);
    StartRecordingDraws();
    EXPECT_EQ(q->DynamicLightVolumes(0, QEL::DYN_SPOTMAP), row.cast);
    const std::vector<Volume> v = Volumes();
    ASSERT_EQ(v.size(), row.cast ? 1u : 0u);
    if (row.cast) {
      EXPECT_FLOAT_EQ(v[0].worldX, light0.x + row.distance);
    }
    EXPECT_EQ(slot->addedLightMarks[n], row.cast ? 1 : 0);
    EXPECT_EQ(s->AddedGround[n], 3);
    EXPECT_EQ(api->textureContainer, &frameContainer);
  }
  api->SetLightPoint(0, light0, 1, 1, 1, 1, 30);
}

// Bone trees within the fixed reach are drawn as volumes (their world matrix
// loaded for them) without shadowing the pass; a tree standing in a room of this
// scene that was not lit as the dynamic lights began is skipped, for a secondary
// scene's tree too (its zone is a room of this scene).
TEST_F(DynamicLightVolumes, BoneTreesByFixedReach) {
  const struct {
    const char* name;
    bool secondary;
    float distance;
    int roomLit;  // -1 no room
    bool drawn;
  } rows[] = {
      {"5 away", false, 5, -1, true},
      {"7 away", false, 7, -1, false},
      {"in a lit room", false, 5, 1, true},
      {"in a room not lit", false, 5, 0, false},
      {"secondary, 5 away", true, 5, -1, true},
      {"secondary, in a room not lit", true, 5, 0, false},
      {"secondary, in a lit room", true, 5, 1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    const int room = row.roomLit < 0 ? -1 : Room(row.roomLit);
    const CVector at = light0 + CVector{0, 0, row.distance};
    if (row.secondary) {
      SecondaryScene* slot = Secondary();
      QEL* s = slot->scene;
      const int t = Tree(s, CVector{1000, 0, 0}, -1);
      // The secondary scene's own world object of the zone's number is lit: it is
      // not the room the tree stands in.
      ASSERT_EQ(room < 0 ? t : room, t);
      s->World[t]->Lit = 1;
      CMatrix placed;
      placed.Id();
      placed.Translation(at);
      slot->SetPlacedWorldMatrix(0, placed);
      slot->worldZones[0] = static_cast<short>(room);
    } else {
      Tree(q, at, room);
    }
    api->world.Id();
    StartRecordingDraws();
    EXPECT_FALSE(q->DynamicLightVolumes(0, QEL::DYN_POINT));
    EXPECT_EQ(api->world.m[14], row.drawn ? at.z : 0.0f);
  }
}

// Clones within the fixed 12 of the light (not its range) shadow the pass with no
// added object casting.
TEST_F(DynamicLightVolumes, ClonesShadowThePass) {
  const float threshold = q->LightDrawThreshold;
  q->LightDrawThreshold = 1000;
  api->SetLightPoint(0, light0, 1, 1, 1, 1, 100);
  const int n = Caster(CVector{0, 0, 0}, 2);
  q->AddedVisible[n] = 0;  // the source itself casts nothing
  q->clonesEnabled = 1;
  q->resetClone(0);
  Clone& c = q->Clones[0];
  c.Source = static_cast<short>(n);
  c.CloneKind = 2;
  c.Visible = 1;
  c.CastShadow = 1;
  c.Tag = -1;
  q->nbClones = 1;
  for (float distance : {5.0f, 20.0f}) {
    SCOPED_TRACE(distance);
    c.WorldMatrix.Id();
    c.WorldMatrix.Translation(light0 + CVector{distance, 0, 0});
    StartRecordingDraws();
    const bool near = distance < 12 + 2;
    EXPECT_EQ(q->DynamicLightVolumes(0, QEL::DYN_POINT), near);
    EXPECT_EQ(Volumes().size(), near ? 1u : 0u);
  }
  q->LightDrawThreshold = threshold;
  api->SetLightPoint(0, light0, 1, 1, 1, 1, 30);
}

// The script's shadow pass runs the stage by rules of its own: depth bias -1, every
// added object may cast whatever object the volumes were kept to, this scene's
// added objects reach 4 past their radius or the light's range (not the range past
// the radius), and a bone tree (of this scene or of a secondary scene) is left out
// when the room of this scene it stands in is not visible, rather than not lit.
TEST_F(DynamicLightVolumes, TheScriptsRules) {
  enum Case { ADDED, KEPT_TO_ANOTHER, TREE, SECONDARY_TREE };
  const struct {
    const char* name;
    Case what;
    float distance, radius, range;
    int roomVisible, roomLit;  // -1: no room
    bool pass, script;         // drawn under each rules
  } rows[] = {
      {"20 away, radius 2, range 30", ADDED, 20, 2, 30, -1, -1, true, true},
      {"31 away, radius 2, range 30", ADDED, 31, 2, 30, -1, -1, true, false},
      {"5 away, radius 2, range 2", ADDED, 5, 2, 2, -1, -1, false, true},
      {"7 away, radius 2, range 2", ADDED, 7, 2, 2, -1, -1, false, false},
      {"the volumes kept to object 5", KEPT_TO_ANOTHER, 20, 2, 30, -1, -1, false, true},
      {"a tree in no room", TREE, 5, 0, 30, -1, -1, true, true},
      {"a tree in a room visible, not lit", TREE, 5, 0, 30, 1, 0, false, true},
      {"a tree in a room lit, not visible", TREE, 5, 0, 30, 0, 1, true, false},
      {"a secondary tree in a room visible, not lit", SECONDARY_TREE, 5, 0, 30, 1, 0, false, true},
      {"a secondary tree in a room lit, not visible", SECONDARY_TREE, 5, 0, 30, 0, 1, true, false},
  };
  for (const auto& row : rows) {
    for (int rules : {(int)QEL::VOLUMES_PASS, (int)QEL::VOLUMES_SCRIPT}) {
      const bool script = rules == QEL::VOLUMES_SCRIPT;
      SCOPED_TRACE(std::string(row.name) + (script ? ", the script's rules" : ", the passes' rules"));
      Reset();
      api->SetLightPoint(0, light0, 1, 1, 1, 1, row.range);
      int room = -1;
      if (row.roomVisible >= 0) {
        room = Room(row.roomLit);
        q->World[room]->Status5 = row.roomVisible;
      }
      const CVector at = light0 + CVector{row.distance, 0, 0};
      int caster = -1;
      if (row.what == ADDED || row.what == KEPT_TO_ANOTHER) caster = Caster(at, row.radius);
      if (row.what == KEPT_TO_ANOTHER) q->shadowVolumeAddedOnly = 5;
      if (row.what == TREE) Tree(q, at, room);
      if (row.what == SECONDARY_TREE) {
        SecondaryScene* slot = Secondary();
        const int t = Tree(slot->scene, CVector{1000, 0, 0}, -1);
        CMatrix placed;
        placed.Id();
        placed.Translation(at);
        slot->SetPlacedWorldMatrix(t, placed);
        slot->worldZones[t] = static_cast<short>(room);
      }
      const bool drawn = script ? row.script : row.pass;
      api->world.Id();
      StartRecordingDraws();
      seenStates.clear();
      api->paramsObserver = RecordState;
      const bool shadowed = q->DynamicLightVolumes(0, QEL::DYN_POINT, rules);
      api->paramsObserver = nullptr;
      ASSERT_FALSE(seenStates.empty());
      EXPECT_EQ(seenStates[0].kind, 11);
      EXPECT_EQ(seenStates[0].value, script ? -1 : 1);
      if (caster >= 0) {
        // An added object's volume shadows the pass; a tree's does not.
        EXPECT_EQ(shadowed, drawn);
        EXPECT_EQ(Volumes().size(), drawn ? 1u : 0u);
        EXPECT_EQ(q->Added[caster]->Mark, drawn ? 1 : 0);
      } else {
        EXPECT_FALSE(shadowed);
        EXPECT_EQ(api->world.m[12], drawn ? at.x : 0.0f);
      }
      q->shadowVolumeAddedOnly = -1;
    }
  }
  api->SetLightPoint(0, light0, 1, 1, 1, 1, 30);
}

}  // namespace
