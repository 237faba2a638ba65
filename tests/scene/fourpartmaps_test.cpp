// A point light's four depth maps on the recording device: the part
// directions, the surface set each precision and size class picks, refused parts,
// the light's world objects only after a caster, the range straddle, zones, stored
// light slots, bone trees, secondary scenes, the sun's extent and the light's
// matrices on the effects.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/effectsources.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

constexpr int kSun = -666;
// Secondary surfaces 9 to 20: the three sets of four, each set its own width.
constexpr int kSetWidth[3] = {32, 16, 8};

class PointLightParts : public RenderedSceneTest {
 protected:
  CMatrix camera;
  const CVector light0 = {0, 10, 0};
  CVector light1;  // behind light 0 along part 0's direction
  QEL::wolight list;
  std::vector<CVertexBuffer*> effects;  // made by the test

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
    light1 = light0 + QEL::FourtyDirection(0) * -5.0f;
    api->SetLightPoint(0, light0, 1, 1, 1, 1, 50);
    api->SetLightPoint(1, light1, 1, 1, 1, 1, 50);
    api->lightCount = 2;
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    for (CVertexBuffer* fx : effects) DELETEVERTEXBUFFER(fx);
    effects.clear();
    q->shaders_kill();
    list.objects.Free();
    q->shadowLevelHigh = 0;
    q->shadowMappingPrecision = 0;
    q->lodlight[0] = q->lodlight[1] = 0;
    memset(q->shadowSurfaceClear, 0, sizeof q->shadowSurfaceClear);
    q->shadowSurface = 50046;
    q->shadowMapTexture = q->fourtyMapSize = 0;
    q->shaderParamsSource = -1;
    q->nbVisibleLights = 0;
    q->resetClones();
    q->nbClones = 0;
    RenderedSceneTest::TearDown();
  }

  // The effect table of a shadow method with the receivers of the four maps selected.
  void Effects(int method) {
    q->shadowsMethod = method;
    q->shaders_init();
    q->currentShadowMapEffect() = q->SceneEffects[FX_SHADOWMAPPING4];
    q->currentShadowMapMorphEffect() = q->SceneEffects[FX_SHADOWMAPPING4_MORPH];
    q->currentShadowMapTreeEffect() = q->SceneEffects[FX_SHADOWMAPPING4_TREE];
  }
  void Reset() {
    q->shaders_kill();
    list.objects.Free();
    EmptyScene(q);
    q->Renderer = api;
    Effects(q->shadowsMethod);
    memset(q->shadowSurfaceClear, 0, sizeof q->shadowSurfaceClear);
  }

  static CVector Along(CVector from, int part, float d) { return from + QEL::FourtyDirection(part) * d; }

  // A shown caster of side r at p, lit first by `light` (its own slots).
  int Caster(CVector p, float r, int light = 0) {
    CObject3D* o = PlacedCube("caster", p, r);
    o->Properties[0] = light;
    o->RadiusCalc = r;
    o->Lit = 1;
    const int n = AddAdded(o);
    q->CreateVertexBufferAdded(n, 0);
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = o->Status4 = -1;
    return n;
  }
  int World(CVector p, float s, bool shown, bool visible) {
    CObject3D* o = PlacedCube("world", p, s);
    o->Status5 = visible;
    o->Status4 = -1;
    const int n = AddWorld(o);
    q->WorldVisible[n] = shown;
    q->WorldLightingMode[n] = 1;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x8D);
    EXPECT_TRUE(q->WorldVB[n]);
    return n;
  }
  // A skinned world object drawn this frame, standing in zone.
  int Tree(CVector p, int zone) {
    const int n = World(p, 1, true, true);
    CObject3D* o = q->World[n];
    o->Drawn = 1;
    o->Status4 = zone;
    CTree* t = new CTree;
    t->Root = new CNode(nullptr, 0);
    t->GrowMatrices(1);
    t->Matrices[0].Id();
    q->WorldTrees[n] = t;
    DELETEVERTEXBUFFER(q->WorldVB[n]);
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    EXPECT_TRUE(q->WorldVB[n]);
    return n;
  }
  // Lights 0 and 1 seen by the camera, for the light choice of objects in no zone.
  void VisibleLights() {
    const CVector at[2] = {light0, light1};
    for (int k = 0; k < 2; ++k) {
      q->visibleLights[k] = k;
      q->visibleLightRecords[k] = CVector4{at[k].x, at[k].y, at[k].z, 1.2f * 50 * 50};
    }
    q->nbVisibleLights = 2;
  }

  int Run(int part, int light, int slot = 0) {
    CVector direction = QEL::FourtyDirection(part);
    return q->MainSingleShadowMappingFourty(part, slot, camera, &list, light, direction, 0);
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
  int Draws(const CVertexBuffer* vb) { return (int)DrawsOf(vb).size(); }
};

void ExpectMatrix(const float* got, const CMatrix& want) {
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(got[k], want.m[k]) << k;
}

// (-1/6, -1/8, +-0.28867513), (1/3, -1/8, 0), (0, 0.375, 0) normalised (numpy, from
// the single-precision inputs); any other part looks along part 0's.
TEST(PointLightPartDirections, UnitDirectionsOfTheParts) {
  const struct {
    int part;
    float x, y, z;
  } rows[] = {
      {0, -0.46816461f, -0.35112344f, 0.81088484f}, {1, -0.46816461f, -0.35112344f, -0.81088484f},
      {2, 0.93632918f, -0.35112343f, 0},           {3, 0, 1, 0},
      {-1, -0.46816461f, -0.35112344f, 0.81088484f}, {4, -0.46816461f, -0.35112344f, 0.81088484f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.part);
    const CVector d = QEL::FourtyDirection(row.part);
    EXPECT_NEAR(d.x, row.x, 1e-6f);
    EXPECT_NEAR(d.y, row.y, 1e-6f);
    EXPECT_NEAR(d.z, row.z, 1e-6f);
  }
}

// The set by precision and the light's size class; the sun and lights past the
// 1024-entry table take class 1, and a light without an entry draws nothing.
// Each part p renders into the set's first target + p.
TEST_F(PointLightParts, SurfaceSetByPrecisionAndSizeClass) {
  const struct {
    const char* name;
    int precision, sizeClass, light, part;
    int set;  // 0 to 2, -1 the one before kept
    bool targets;
  } rows[] = {
      {"precision 0, class 0", 0, 0, 0, 0, 0, true},
      {"precision 0, class 1", 0, 1, 0, 1, 1, true},
      {"precision 0, class 2", 0, 2, 0, 2, 2, true},
      {"precision 0, class 5 keeps the set", 0, 5, 0, 3, -1, true},
      {"precision 1, class 0", 1, 0, 0, 0, 1, true},
      {"precision 1, class 2", 1, 2, 0, 1, 2, true},
      {"precision 2, class 0", 2, 0, 0, 2, 2, true},
      {"the sun at precision 0", 0, 0, kSun, 3, 1, true},
      {"the sun at precision 1", 1, 0, kSun, 0, 2, true},
      {"light 1024 at precision 0", 0, 0, 1024, 1, 1, false},
      {"light -1 at precision 1", 1, 0, -1, 1, 2, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The set before: the third.
    q->shadowSurface = 50055, q->shadowMapTexture = -18, q->fourtyMapSize = 8;
    q->shadowMappingPrecision = row.precision;
    q->lodlight[0] = row.sizeClass;
    StartRecordingDraws();
    EXPECT_EQ(Run(row.part, row.light), 0);
    const int set = row.set < 0 ? 2 : row.set;
    const int first[3] = {50047, 50051, 50055}, texture[3] = {-10, -14, -18};
    EXPECT_EQ(q->shadowSurface, first[set]);
    EXPECT_EQ(q->shadowMapTexture, texture[set]);
    EXPECT_EQ(q->fourtyMapSize, kSetWidth[set]);
    EXPECT_EQ(Targets(), row.targets ? std::vector<int>{first[set] + row.part} : std::vector<int>{});
    if (row.targets) {
      EXPECT_EQ(api->GetWidth(), kSetWidth[set]);
    }
  }
}

// A part outside 0 to 3 draws nothing and changes no set, clear request or matrix.
TEST_F(PointLightParts, PartsOutsideTheSetAreRefused) {
  const int a = Caster(Along(light0, 0, 5), 2);
  q->shadowSurface = 50046;
  for (int part : {-1, 4, 5, 1000}) {
    SCOPED_TRACE(part);
    for (int k = 0; k < 5; ++k) q->shadowSurfaceClear[k] = 1;
    StartRecordingDraws();
    EXPECT_EQ(Run(part, 0), 0);
    EXPECT_TRUE(Targets().empty());
    EXPECT_EQ(DuzodCountCalls("MTLClearVideoAndZbuffer"), 0);
    EXPECT_EQ(Draws(q->AddedVB[a]), 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(q->shadowSurfaceClear[k], 1);
    EXPECT_EQ(q->shadowSurface, 50046);
  }
}

// Without a caster the map reports no shadow, keeps its clear request at 0 and
// draws none of the light's world objects (a held map is still cleared first);
// with one, the request is set and the list's shown and visible objects are drawn
// with their own depth effect or "SHADOWZBUFFER" and their matrix and vectors.
TEST_F(PointLightParts, TheLightsWorldObjectsFollowACaster) {
  const struct {
    const char* name;
    bool caster;
    int heldBefore;
    int paramsSource;
  } rows[] = {
      {"no caster, empty surface", false, 0, -1},
      {"no caster, surface holding a map", false, 1, -1},
      {"a caster, the objects' vectors", true, 0, -1},
      {"a caster, the scene's vectors", true, 1, 0},
  };
  const CVector4 own = {1, 2, 3, 4}, scene = {5, 6, 7, 8};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    const int part = 2;
    const int plain = World(Along(light0, part, 8), 2, true, true);
    const int mine = World(Along(light0, part, 9), 2, true, true);
    const int hidden = World(Along(light0, part, 10), 2, false, true);
    const int unseen = World(Along(light0, part, 11), 2, true, false);
    CVertexBuffer* fx = new CVertexBuffer;
    std::string text = EffectSourceText("script_shadowzbuffer");
    ASSERT_EQ(fx->SetVertexProgram(&text[0]), nullptr);
    effects.push_back(fx);
    q->World[mine]->PassVB[0] = fx;
    for (int w : {plain, mine, hidden, unseen}) {
      q->World[w]->VSParam = own, q->World[w]->PSParam = own;
      list.objects.Add(w);
    }
    q->sceneVSParams = q->scenePSParams = scene;
    q->shaderParamsSource = row.paramsSource;
    if (row.caster) Caster(Along(light0, part, 5), 2);
    q->shadowSurfaceClear[1 + part] = row.heldBefore;
    StartRecordingDraws();
    EXPECT_EQ(Run(part, 0), row.caster ? 1 : 0);
    EXPECT_EQ(q->shadowSurfaceClear[1 + part], row.caster ? 1 : 0);
    EXPECT_EQ(DuzodCountCalls("MTLClearVideoAndZbuffer"), row.heldBefore);
    EXPECT_EQ(Draws(q->WorldVB[hidden]), 0);
    EXPECT_EQ(Draws(q->WorldVB[unseen]), 0);
    const std::vector<SeenDraw> p = DrawsOf(q->WorldVB[plain]), m = DrawsOf(q->WorldVB[mine]);
    ASSERT_EQ(p.size(), row.caster ? 1u : 0u);
    ASSERT_EQ(m.size(), row.caster ? 1u : 0u);
    if (!row.caster) continue;
    EXPECT_EQ(EffectName(q, p[0].effect), "SHADOWZBUFFER");
    EXPECT_EQ(m[0].effect, fx);
    const CVector4 want = row.paramsSource < 0 ? own : scene;
    for (const SeenDraw* d : {&p[0], &m[0]}) {
      float world[16], vs[4], ps[4];
      ASSERT_TRUE(DrawMatrix(*d, "WORLD", world));
      ExpectMatrix(world, q->World[d == &p[0] ? plain : mine]->M);
      ASSERT_TRUE(DrawVector(*d, "VSParams", vs));
      ASSERT_TRUE(DrawVector(*d, "PSParams", ps));
      EXPECT_EQ(std::vector<float>(vs, vs + 4), (std::vector<float>{want.x, want.y, want.z, want.w}));
      EXPECT_EQ(std::vector<float>(ps, ps + 4), (std::vector<float>{want.x, want.y, want.z, want.w}));
    }
  }
}

// Light 0 has range 50: an object of radius r at distance d is in range when
// d < 50 - r, or when r exceeds 50; one straddling the range is not drawn.
TEST_F(PointLightParts, ObjectsStraddlingTheRange) {
  const struct {
    float distance, radius;
    bool drawn;
  } rows[] = {
      {40, 5, true}, {44.9f, 5, true}, {45.1f, 5, false}, {47, 5, false},
      {47, 50, false}, {47, 60, true}, {60, 5, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.distance) + " radius " + std::to_string(row.radius));
    Reset();
    const int a = Caster(Along(light0, 0, row.distance), row.radius);
    StartRecordingDraws();
    EXPECT_EQ(Run(0, 0), row.drawn);
    EXPECT_EQ(q->Added[a]->inShadowRange, row.drawn);
    EXPECT_EQ(Draws(q->AddedVB[a]), row.drawn);
  }
}

// An added object casts only when it stands in no zone or in a visible one; an
// exterior water zone that failed its occlusion test does not stand in for it.
TEST_F(PointLightParts, TheZoneMustBeVisible) {
  const struct {
    const char* name;
    bool inZone, zoneVisible, water;
    bool drawn;
  } rows[] = {
      {"no zone", false, false, false, true},
      {"a visible zone", true, true, false, true},
      {"a hidden zone", true, false, false, false},
      {"a hidden exterior water zone", true, false, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    const int room = World(CVector{0, 0, 0}, 100, true, row.zoneVisible);
    q->World[room]->Properties[0] = 0;
    if (row.water) q->World[room]->Status = 2, q->World[room]->nPlanes = 1;
    const int a = Caster(Along(light0, 0, 5), 2);
    if (row.inZone) q->AddedGround[a] = q->Added[a]->Status4 = room;
    StartRecordingDraws();
    EXPECT_EQ(Run(0, 0), row.drawn);
    EXPECT_EQ(Draws(q->AddedVB[a]), row.drawn);
  }
}

// With stored slots an exterior object lit from outside counts as lit by the sun
// in slot 0, and by its zone's slots 1 and 2 (here 1 and none).
TEST_F(PointLightParts, StoredSlotsChooseTheLight) {
  const struct {
    bool litFromOutside;
    int slot, light;
    bool drawn;
  } rows[] = {
      {true, 0, 0, false}, {false, 0, 0, true},  {true, 0, kSun, true}, {false, 0, kSun, false},
      {true, 1, 1, true},  {true, 2, 0, false}, {true, 3, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.litFromOutside) + " slot " + std::to_string(row.slot) + " light " +
                 std::to_string(row.light));
    Reset();
    q->shadowLevelHigh = 1;
    const int room = World(CVector{0, 0, 0}, 100, true, true);
    const int slots[3] = {0, 1, -1};
    for (int k = 0; k < 3; ++k) q->World[room]->Properties[k] = slots[k];
    const int a = Caster(Along(light0, 0, 5), 2, 7);
    CObject3D* o = q->Added[a];
    q->AddedGround[a] = o->Status4 = room;
    o->Status2 = 2;
    o->Drawn = row.litFromOutside;
    StartRecordingDraws();
    EXPECT_EQ(Run(0, row.light, row.slot), row.drawn);
    EXPECT_EQ(Draws(q->AddedVB[a]), row.drawn);
  }
}

// A bone tree in no zone casts for each of its sorted lights (the sun, then lights
// 0 and 1 by distance); one in a zone only for its first.
TEST_F(PointLightParts, BoneTreesByTheirSortedLights) {
  const struct {
    bool inZone;
    int light;
    bool drawn;
  } rows[] = {
      {false, kSun, true}, {false, 0, true}, {false, 1, true},
      {true, kSun, false}, {true, 0, true},  {true, 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.inZone ? "in a zone, light " : "no zone, light ") + std::to_string(row.light));
    Reset();
    VisibleLights();
    const int room = World(CVector{0, 0, 0}, 100, true, true);
    const int slots[3] = {0, 1, -1};
    for (int k = 0; k < 3; ++k) q->World[room]->Properties[k] = slots[k];
    const int t = Tree(Along(light0, 0, 5), row.inZone ? room : -1);
    StartRecordingDraws();
    EXPECT_EQ(Run(0, row.light), row.drawn);
    const std::vector<SeenDraw> draws = DrawsOf(q->WorldVB[t]);
    ASSERT_EQ(draws.size(), row.drawn ? 1u : 0u);
    if (row.drawn) {
      EXPECT_EQ(EffectName(q, draws[0].effect), "SHADOWZBUFFER_TREE");
    }
  }
}

// A secondary scene's added object casts at its placed matrix, with no range test,
// when it is shown there and its zone (in this scene) is visible; the scene gets
// the part's direction and the renderer its containers back.
TEST_F(PointLightParts, SecondaryScenesCastAtTheirPlacement) {
  const struct {
    const char* name;
    bool shown, inHiddenZone;
    bool drawn;
  } rows[] = {
      {"shown, out of the light's range", true, false, true},
      {"not shown there", false, false, false},
      {"in a hidden zone", true, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    const int room = World(CVector{0, 0, 0}, 100, true, false);
    QEL* other = new QEL;
    SecondaryScene* slot = new SecondaryScene;
    slot->scene = other;
    q->registerSecondaryScene(slot);
    CObject3D* o = PlacedCube("theirs", CVector{1000, 0, 0}, 2);
    o->Properties[16] = -1;
    o->Properties[0] = 0;
    other->Added[0] = o;
    other->nbAdded = 1;
    other->AddedVisible[0] = row.shown;
    other->AddedVB[0] = api->CreateMultiGroupFrom(o, 0x8D);
    slot->addedZones[0] = row.inHiddenZone ? room : -1;
    slot->addedVisible[0] = 1;
    CMatrix placed;
    placed.Id();
    placed.Translation(Along(light0, 0, 60));
    slot->SetPlacedAddedMatrix(0, placed);
    CTextureAPIContainer* const textures = api->textureContainer;
    StartRecordingDraws();
    EXPECT_EQ(Run(0, 0), row.drawn);
    const std::vector<SeenDraw> draws = DrawsOf(other->AddedVB[0]);
    ASSERT_EQ(draws.size(), row.drawn ? 1u : 0u);
    if (row.drawn) {
      EXPECT_EQ(EffectName(q, draws[0].effect), "SHADOWZBUFFER");
      EXPECT_EQ(o->M.m[12], placed.m[12]);
    }
    EXPECT_EQ(other->shadowLightVector.z, QEL::FourtyDirection(0).z);
    EXPECT_EQ(api->textureContainer, textures);
    q->deleteSecondaryScene(slot);
    delete slot;
    EmptyScene(other);
    delete other;
  }
}

// The sun's orthographic extent N from the camera (0, 5, -20): I = max(16, d + r)
// and J = max(r) over the shown casting added objects (r their bound radius) and
// the visible clones (r 1); N = far + 0.4 J + 4, at most I + 4, then within 32..64.
TEST_F(PointLightParts, TheSunsExtent) {
  const struct {
    const char* name;
    float far;
    float addedAt;  // distance ahead of the camera, 0 none
    bool shown;
    float cloneAt;
    float extent;
  } rows[] = {
      {"nothing around: min(504, 20), raised to 32", 500, 0, true, 0, 32},
      {"an object at 40, radius 5: min(506, 49)", 500, 40, true, 0, 49},
      {"a short shadow distance: 30 + 2 + 4", 30, 40, true, 0, 36},
      {"shorter still: 16, raised to 32", 10, 40, true, 0, 32},
      {"an object at 100: 109, cut to 64", 500, 100, true, 0, 64},
      {"a hidden object does not count", 500, 100, false, 0, 32},
      {"a clone at 50: min(504.4, 55)", 500, 0, true, 50, 55},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    q->ZFarShadows = row.far;
    if (row.addedAt > 0) {
      const int a = Caster(q->Camera + CVector{0, 0, row.addedAt}, 5, kSun);
      q->AddedVisible[a] = row.shown;
    }
    if (row.cloneAt > 0) {
      q->Clones[0].Source = 0;
      q->Clones[0].Visible = 1;
      q->Clones[0].Position = q->Camera + CVector{0, 0, row.cloneAt};
      q->nbClones = 1;
    }
    Run(1, kSun);
    EXPECT_FLOAT_EQ(q->shadowMapExtent, row.extent);
    EXPECT_EQ(q->shadowMapRange, 1000.0f);
    EXPECT_NEAR(q->shadowMapEye.y, 160.0f, 1e-4f);  // LIGHTDIST above the target
    q->Clones[0].Source = -1;
    q->Clones[0].Visible = 0;
    q->nbClones = 0;
  }
}

// Shadow method 1: the part's view-projection goes to "VIEWPROJ" of the depth
// effects and to "REF1".."REF4" of the three receivers, and into the part's
// shadowRefMatrices entry; "LIGHTPOS" is the light.
TEST_F(PointLightParts, MethodOneBindsThePartsMatrices) {
  VisibleLights();
  int casters[4];
  for (int p = 0; p < 4; ++p) casters[p] = Caster(Along(light0, p, 5), 2);
  const int t = Tree(Along(light0, 0, 6), -1);
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    StartRecordingDraws();
    EXPECT_EQ(Run(p, 0), 1);
    std::vector<SeenDraw> draws = DrawsOf(q->AddedVB[casters[p]]);
    if (p == 0)
      for (const SeenDraw& d : DrawsOf(q->WorldVB[t])) draws.push_back(d);
    ASSERT_EQ(draws.size(), p == 0 ? 2u : 1u);
    for (const SeenDraw& d : draws) {
      float m[16], at[4];
      ASSERT_TRUE(DrawMatrix(d, "VIEWPROJ", m));
      ExpectMatrix(m, q->shadowRefMatrices[p]);
      ASSERT_TRUE(DrawVector(d, "LIGHTPOS", at));
      EXPECT_EQ(std::vector<float>(at, at + 3), (std::vector<float>{light0.x, light0.y, light0.z}));
    }
  }
  static const char* const kNames[4] = {"REF1", "REF2", "REF3", "REF4"};
  for (int fx : {FX_SHADOWMAPPING4, FX_SHADOWMAPPING4_MORPH, FX_SHADOWMAPPING4_TREE}) {
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(std::to_string(fx) + " " + kNames[p]);
      const Env* e = drawfixture::Parameter(q->SceneEffects[fx], kNames[p]);
      ASSERT_TRUE(e);
      ExpectMatrix(e->value_matrix, q->shadowRefMatrices[p]);
    }
  }
  for (int p = 1; p < 4; ++p) EXPECT_NE(memcmp(q->shadowRefMatrices[0].m, q->shadowRefMatrices[p].m, 64), 0) << p;
}

// Other methods bind the view-projection and the light on the depth effects alone
// (the receivers get theirs from AffectRefsEffectsFourty), the same matrix method 1
// gives the part.
TEST_F(PointLightParts, OtherMethodsBindTheDepthEffects) {
  const int part = 2;
  Caster(Along(light0, part, 5), 2);
  EXPECT_EQ(Run(part, 0), 1);
  const CMatrix expected = q->shadowRefMatrices[part];
  for (int method : {2, 3}) {
    SCOPED_TRACE(method);
    q->shaders_kill();
    Effects(method);
    VisibleLights();
    const int a = Caster(Along(light0, part, 6), 2);
    const int t = Tree(Along(light0, part, 7), -1);
    CMatrix mark;
    mark.Id();
    mark.m[12] = 123;
    q->SceneEffects[FX_SHADOWMAPPING4]->setMatrix("REF3", mark);
    StartRecordingDraws();
    EXPECT_EQ(Run(part, 0), 1);
    const Env* e = drawfixture::Parameter(q->SceneEffects[FX_SHADOWMAPPING4], "REF3");
    ASSERT_TRUE(e);
    ExpectMatrix(e->value_matrix, mark);  // the receivers of method 1 are left alone
    std::vector<SeenDraw> draws = DrawsOf(q->AddedVB[a]);
    for (const SeenDraw& d : DrawsOf(q->WorldVB[t])) draws.push_back(d);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(EffectName(q, draws[1].effect), "SHADOWZBUFFER_TREE");
    for (const SeenDraw& d : draws) {
      float m[16], at[4];
      ASSERT_TRUE(DrawMatrix(d, "VIEWPROJ", m));
      ExpectMatrix(m, expected);
      ASSERT_TRUE(DrawVector(d, "LIGHTPOS", at));
      EXPECT_EQ(std::vector<float>(at, at + 3), (std::vector<float>{light0.x, light0.y, light0.z}));
    }
  }
}

}  // namespace
