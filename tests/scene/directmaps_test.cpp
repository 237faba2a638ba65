// A light's maps under the direct and soft shadow methods: what the renderings
// draw into which surface and through which view (the slot, the light, the part
// directions, the four-map or probe angle, the receivers bound under the interior
// method), the lit effects each light puts into the selectors of the scene and of
// its secondary scenes, the maps bound, the penumbra of the soft point lights, the
// polar copy into the probe target, the restore after the light, and effect tables
// that lack the families.
#include <gtest/gtest.h>
#include <math.h>  // Required for: fabsf
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

constexpr int kSun = -666;
constexpr int kWindow = RENDER_TARGET_WINDOW;
constexpr int kProbe = 50058;  // surface 20, 33 x 21: both sides odd
constexpr int kProbeW = 33, kProbeH = 21;
constexpr int kDayMap = -9;  // the single map's surface 50046
constexpr int kFirstPart = -10;

// The render states given, "kind value", in order.
std::vector<std::string>* gEvents = nullptr;
void RecordState(int kind, int value) {
  if (gEvents) gEvents->push_back(std::to_string(kind) + " " + std::to_string(value));
}

bool SameMatrix(const CMatrix& a, const CMatrix& b) { return memcmp(a.m, b.m, sizeof a.m) == 0; }

void ExpectNear(const float* got, const CMatrix& want) {
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(got[k], want.m[k], 1e-4f) << k;
}

// The selectors of a light's family, in the order of the tables below.
struct Selector {
  const char* name;
  CVertexBuffer*& (*at)(QEL*);
};
const Selector kSelectors[] = {
    {"bump2", [](QEL* s) -> CVertexBuffer*& { return s->currentBump2Effect(); }},
    {"bumpWO plain", [](QEL* s) -> CVertexBuffer*& { return s->currentBumpWOEffects(0); }},
    {"bumpWO A", [](QEL* s) -> CVertexBuffer*& { return s->currentBumpWOEffects(1); }},
    {"bumpWO D", [](QEL* s) -> CVertexBuffer*& { return s->currentBumpWOEffects(2); }},
    {"D-mix", [](QEL* s) -> CVertexBuffer*& { return s->currentBumpWODMixEffect(); }},
    {"morph plain", [](QEL* s) -> CVertexBuffer*& { return s->currentBumpWOMorphEffects(0); }},
    {"morph A", [](QEL* s) -> CVertexBuffer*& { return s->currentBumpWOMorphEffects(1); }},
    {"morph D", [](QEL* s) -> CVertexBuffer*& { return s->currentBumpWOMorphEffects(2); }},
    {"morph D-mix", [](QEL* s) -> CVertexBuffer*& { return s->currentBumpWODMixMorphEffect(); }},
    {"envmap plain", [](QEL* s) -> CVertexBuffer*& { return s->currentBumpEnvmapEffects(0); }},
    {"envmap morph", [](QEL* s) -> CVertexBuffer*& { return s->currentBumpEnvmapEffects(1); }},
    {"morph empty", [](QEL* s) -> CVertexBuffer*& { return s->currentMorphEffects(0); }},
    {"morph plain effect", [](QEL* s) -> CVertexBuffer*& { return s->currentMorphEffects(1); }},
    {"water 0", [](QEL* s) -> CVertexBuffer*& { return s->currentWaterEffect(0); }},
    {"water 1", [](QEL* s) -> CVertexBuffer*& { return s->currentWaterEffect(1); }},
    {"water ambient", [](QEL* s) -> CVertexBuffer*& { return s->currentWaterAmbientEffect(); }},
    {"water shadow", [](QEL* s) -> CVertexBuffer*& { return s->currentWaterShadowEffect(); }},
    {"water soft shadow", [](QEL* s) -> CVertexBuffer*& { return s->currentWaterSoftShadowEffect(); }},
};

using Names = std::vector<std::string>;

// The selectors of scene s by the effect names of the main scene q ("null": empty).
Names Selectors(QEL* q, QEL* s) {
  Names out;
  for (const Selector& sel : kSelectors) {
    CVertexBuffer* fx = sel.at(s);
    out.push_back(fx ? EffectName(q, fx) : "null");
  }
  return out;
}

// The thirteen lit selectors of a family, then the five water selectors.
Names With(Names family, Names water) {
  family.insert(family.end(), water.begin(), water.end());
  return family;
}

const Names kDaylightFamily = {"EFFECT_SCRIPT_BUMP2_ONE",
                               "EFFECT_SCRIPT_BUMPWO_ONE",
                               "EFFECT_SCRIPT_BUMPWO_A_ONE",
                               "EFFECT_SCRIPT_BUMPWO_D_ONE",
                               "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE",
                               "EFFECT_SCRIPT_BUMPWO_MORPH_ONE",
                               "EFFECT_SCRIPT_BUMPWO_A_MORPH_ONE",
                               "EFFECT_SCRIPT_BUMPWO_D_MORPH_ONE",
                               "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE",
                               "EFFECT_SCRIPT_BUMP_ENVMAP_ONE",
                               "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_ONE",
                               "EFFECT_SCRIPT_MORPH_EMPTY_ONE",
                               "EFFECT_SCRIPT_MORPH_PLAIN_ONE"};
const Names kDaylightSoftFamily = {"EFFECT_SCRIPT_BUMP2_ONE_SOFT",
                                   "EFFECT_SCRIPT_BUMPWO_ONE_SOFT",
                                   "EFFECT_SCRIPT_BUMPWO_A_ONE_SOFT",
                                   "EFFECT_SCRIPT_BUMPWO_D_ONE_SOFT",
                                   "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE_SOFT",
                                   "EFFECT_SCRIPT_BUMPWO_MORPH_ONE_SOFT",
                                   "EFFECT_SCRIPT_BUMPWO_A_MORPH_ONE_SOFT",
                                   "EFFECT_SCRIPT_BUMPWO_D_MORPH_ONE_SOFT",
                                   "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE_SOFT",
                                   "EFFECT_SCRIPT_BUMP_ENVMAP_ONE_SOFT",
                                   "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_ONE_SOFT",
                                   "EFFECT_SCRIPT_MORPH_EMPTY_ONE_SOFT",
                                   "EFFECT_SCRIPT_MORPH_PLAIN_ONE_SOFT"};
const Names kPointFamily = {"EFFECT_SCRIPT_BUMP2_FOURTY",
                            "EFFECT_SCRIPT_BUMPWO_FOURTY",
                            "EFFECT_SCRIPT_BUMPWO_A_FOURTY",
                            "null",
                            "null",
                            "EFFECT_SCRIPT_BUMPWO_MORPH_FOURTY",
                            "EFFECT_SCRIPT_BUMPWO_A_MORPH_FOURTY",
                            "null",
                            "null",
                            "EFFECT_SCRIPT_BUMP_ENVMAP_FOURTY",
                            "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_FOURTY",
                            "EFFECT_SCRIPT_MORPH_EMPTY_FOURTY",
                            "EFFECT_SCRIPT_MORPH_PLAIN_FOURTY"};
const Names kPointSoftFamily = {"EFFECT_SCRIPT_BUMP2_FOURTY_SOFT",
                                "EFFECT_SCRIPT_BUMPWO_FOURTY_SOFT",
                                "EFFECT_SCRIPT_BUMPWO_A_FOURTY_SOFT",
                                "null",
                                "null",
                                "EFFECT_SCRIPT_BUMPWO_MORPH_FOURTY_SOFT",
                                "EFFECT_SCRIPT_BUMPWO_A_MORPH_FOURTY_SOFT",
                                "null",
                                "null",
                                "EFFECT_SCRIPT_BUMP_ENVMAP_FOURTY_SOFT",
                                "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_FOURTY_SOFT",
                                "EFFECT_SCRIPT_MORPH_EMPTY_FOURTY_SOFT",
                                "EFFECT_SCRIPT_MORPH_PLAIN_FOURTY_SOFT"};
// The BASIC family the pass starts from (D-mix: the direct pass's entry effects).
const Names kBasicFamily = {"EFFECT_SCRIPT_BUMP2_BASIC",
                            "EFFECT_SCRIPT_BUMPWO_BASIC",
                            "EFFECT_SCRIPT_BUMPWO_A_BASIC",
                            "EFFECT_SCRIPT_BUMPWO_D_BASIC",
                            "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE",
                            "EFFECT_SCRIPT_BUMPWO_MORPH_BASIC",
                            "EFFECT_SCRIPT_BUMPWO_A_MORPH_BASIC",
                            "EFFECT_SCRIPT_BUMPWO_D_MORPH_BASIC",
                            "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE",
                            "EFFECT_SCRIPT_BUMP_ENVMAP_BASIC",
                            "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_BASIC",
                            "EFFECT_SCRIPT_MORPH_EMPTY_BASIC",
                            "EFFECT_SCRIPT_MORPH_PLAIN_BASIC"};
// Water selectors: 0, 1, ambient, shadow, soft shadow.
const Names kWaterBasic = {"EFFECT_SCRIPT_WATER_BASIC", "EFFECT_SCRIPT_WATER_BASIC", "EFFECT_SCRIPT_WATER_AMB_BASIC",
                           "EFFECT_SCRIPT_WATER_ONE_BASIC", "EFFECT_SCRIPT_WATER_ONE_SOFT_BASIC"};
const Names kWaterBump = {"EFFECT_SCRIPT_WATER_BUMP", "EFFECT_SCRIPT_WATER_BUMP", "EFFECT_SCRIPT_WATER_AMB_BUMP",
                          "EFFECT_SCRIPT_WATER_ONE_BUMP", "EFFECT_SCRIPT_WATER_ONE_SOFT_BUMP"};

// (-1/6, -1/8, +-0.28867513), (1/3, -1/8, 0), (0, 0.375, 0) normalised (numpy, from
// the single-precision inputs).
const float kPartDirections[4][3] = {{-0.46816461f, -0.35112344f, 0.81088484f},
                                     {-0.46816461f, -0.35112344f, -0.81088484f},
                                     {0.93632918f, -0.35112343f, 0},
                                     {0, 1, 0}};

class DirectMaps : public RenderedSceneTest {
 protected:
  std::vector<std::string> events;
  std::unique_ptr<QEL> second;
  SecondaryScene record;
  QEL::wolight node;
  CMatrix entryView;
  CVector savedMulti;
  float savedAngle = 0;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->SetProjection();
    for (int n = 8; n <= 12; ++n) api->setupRenderTexture(n, 32, 32);  // 50046 to 50050
    api->setupRenderTexture(kProbe - RENDER_TARGET_SURFACE, kProbeW, kProbeH);
    for (int i = 0; i < 8; ++i) api->SetLightPoint(i, CVector{(float)i, 10, 0}, 1, 1, 1, 1, 50);
    api->lightCount = 8;
    savedMulti = VECTOR_MULTI;
    savedAngle = ANGLE_FOURTY;
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 0, 0};
    q->ZFarShadows = 500;
    Table(3);
    CMatrix view;
    view.View(CVector{0, 5, -20}, CVector{0, -5, 20}, 0);
    api->LoadViewMatrix(view);
    entryView = api->view;
    second.reset(new QEL);
    record.scene = second.get();
    *q->SecondaryScenes.InsertLast() = &record;
    gEvents = &events;
    ASSERT_TRUE(api->BEGIN());
    api->paramsObserver = RecordState;
    StartRecordingDraws();
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    gEvents = nullptr;
    node.objects.Free();
    q->SecondaryScenes.Free();
    q->shaders_kill();
    q->fourtyProbeTarget = 0;
    q->noExteriorObject = 0;
    q->LoadedAsSecondary = 0;
    q->interiorShadowsMethod = 0;
    q->WaterEffect[1] = 0;
    q->shadowMethodContext = 0;
    q->shadowLevelHigh = 0;
    q->fourtyFov = 135, q->fourtyAspect = 1;
    q->shadowMapTexture = 0;
    memset(q->shadowSurfaceClear, 0, sizeof q->shadowSurfaceClear);
    memset(q->AddedVisible, 0, sizeof q->AddedVisible);
    for (int i = 0; i < SCENE_OBJECTS; ++i) q->AddedGround[i] = 0;
    VECTOR_MULTI = savedMulti;
    ANGLE_FOURTY = savedAngle;
    RenderedSceneTest::TearDown();
  }

  // The effect table of a shadow method, with the selectors as the direct pass
  // leaves them at entry in both scenes.
  void Table(int method) {
    q->shaders_kill();
    q->shadowsMethod = method;
    q->shaders_init();
    Entry();
  }
  void Entry() {
    q->PassAliasesBasic();
    for (QEL* s : {q, second.get()}) {
      if (!s) continue;
      const bool bump = q->WaterEffect[1] != 0;
      s->currentWaterShadowEffect() = q->SceneEffects[bump ? FX_WATER_ONE_BUMP : FX_WATER_ONE_BASIC];
      s->currentWaterSoftShadowEffect() = q->SceneEffects[bump ? FX_WATER_ONE_SOFT_BUMP : FX_WATER_ONE_SOFT_BASIC];
      s->currentBumpWODMixEffect() = q->SceneEffects[FX_BUMPWO_D_MIX_ONE];
      s->currentBumpWODMixMorphEffect() = q->SceneEffects[FX_BUMPWO_D_MIX_MORPH_ONE];
    }
  }
  // One light's turn from clean logs.
  int Turn(int light, bool soft, int k = 0) {
    events.clear();
    node.light = light;
    for (int t = 0; t < 4; ++t) api->SetTexture(t, RENDER_NO_TEXTURE);
    StartRecordingDraws();
    return q->DirectLightMaps(k, &node, light, kWindow, entryView, soft);
  }
  CVertexBuffer* Fx(int position) const { return q->SceneEffects[position]; }
  // Back where the turn started: the entry target, its view, no effect context.
  void ExpectBackAtEntry() {
    EXPECT_EQ(api->getState(74), kWindow);
    EXPECT_TRUE(SameMatrix(api->view, entryView));
    EXPECT_TRUE(SameMatrix(q->shadowCameraView, entryView));  // the view the renderings were given
    EXPECT_EQ(api->effectContext, nullptr);
    for (QEL* s : {q, second.get()}) {
      EXPECT_EQ(s->currentShadowMapEffect(), Fx(FX_SHADOWMAPPING1));
      EXPECT_EQ(s->currentShadowMapMorphEffect(), Fx(FX_SHADOWMAPPING1_MORPH));
      EXPECT_EQ(s->currentShadowMapTreeEffect(), Fx(FX_SHADOWMAPPING1_TREE));
    }
  }
  // The device's target switches, draws and stage-0 binds of surface textures (the
  // maps), in order.
  static std::string DeviceSequence() {
    std::string out;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      std::string e;
      if (strcmp(c->name, "MTLSetRenderTarget") == 0)
        e = "T" + std::to_string(c->ints[0]);
      else if (c->applied && strncmp(c->name, "MTLDraw", 7) == 0)
        e = "D";
      else if (c->applied && strcmp(c->name, "TextureBind") == 0 && c->ints[0] == 0 && c->ints[1] < 0)
        e = "B" + std::to_string(c->ints[1]);
      if (!e.empty()) out += (out.empty() ? "" : " ") + e;
    }
    return out;
  }
  int WorldObject() {
    CObject3D* o = PlacedCube("room", CVector{0, 0, 0}, 1, 2);
    o->Mark = 1;
    return AddWorld(o);
  }
  // A shown added object of side 1 at p lit by the triple given.
  int Caster(CVector p, int l0, int l1 = -1, int l2 = -1) {
    CObject3D* o = PlacedCube("caster", p, 1);
    o->Properties[0] = l0, o->Properties[1] = l1, o->Properties[2] = l2;
    o->RadiusCalc = 1;
    o->Lit = 1;
    o->Lights[0].Shadow = 1;
    const int n = AddAdded(o);
    q->CreateVertexBufferAdded(n, 0);
    EXPECT_TRUE(q->AddedVB[n]);
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = o->Status4 = -1;
    return n;
  }
  // 5 from light l along part p's direction: in that part's view alone.
  CVector InPart(int l, int p) const {
    const float* at = api->lights[l].pos;
    return CVector{at[0], at[1], at[2]} + QEL::FourtyDirection(p) * 5.0f;
  }
  // The view and projection (as the effects get them) of part p of light l at the
  // angle and aspect given; the window and the entry view are current again after.
  CMatrix PartViewProjection(int l, int part, float fov, float aspect) {
    const float* at = api->lights[l].pos;
    CMatrix V;
    V.Id();
    const float* d = kPartDirections[part];
    V.View(CVector{at[0], at[1], at[2]}, CVector{d[0], d[1], d[2]}, 0);
    api->SetProjectionFov(fov, aspect);
    api->LoadViewMatrix(V);
    CMatrix out;
    api->CalcViewProj(&out);
    q->BackToDrawingSurface(kWindow);
    api->LoadViewMatrix(entryView);
    return out;
  }
  // A matrix parameter as the effect holds it; empty when never given.
  static std::vector<float> Held(const CVertexBuffer* fx, const char* name) {
    const Env* e = drawfixture::Parameter(fx, name);
    return e ? std::vector<float>(e->value_matrix, e->value_matrix + 16) : std::vector<float>{};
  }
};

// ---- The daylight ----

// Its one map, into surface 50046: the casters of the node's slot (stored slots:
// the third here, not the first) drawn with the daylight's depth scale through a
// view along the daylight; the daylight family of the pass, whatever the map
// holds, in both scenes (the second water selector on the pass's shadowed water
// effect); the map bound; back at the entry target and view.
TEST_F(DirectMaps, DaylightMapAndFamily) {
  const struct {
    const char* name;
    bool soft, bump, caster;
  } rows[] = {
      {"direct pass, map with casters", false, false, true},
      {"direct pass, empty map", false, true, false},
      {"soft pass, map with casters", true, true, true},
      {"soft pass, empty map", true, false, false},
  };
  const int rooms[2] = {WorldObject(), WorldObject()};
  const int caster = Caster(CVector{0, 1, 0}, -1, -1, kSun);
  Caster(CVector{1, 1, 0}, kSun, -1, -1);  // the daylight in its first slot
  q->shadowLevelHigh = 1;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->WaterEffect[1] = row.bump;
    Entry();
    for (int w : rooms) q->World[w]->Mark = 1;
    q->AddedVisible[caster] = row.caster;
    q->savedMultiplier = CVector{0.5f, 0.25f, 0.125f};
    q->DayLightVector = CVector{0.25f, -1, 0.5f};
    EXPECT_EQ(Turn(kSun, row.soft, 2), row.caster ? 1 : 0);

    const std::vector<SeenDraw> map = DrawsInto(50046);
    ASSERT_EQ(map.size(), row.caster ? 1u : 0u);
    EXPECT_EQ(SeenDraws().size(), map.size());  // nothing drawn elsewhere
    if (row.caster) {
      const SeenDraw& d = map[0];
      EXPECT_EQ(d.geometry, q->AddedVB[caster]);
      // The daylight's multiplier kept for it.
      float multi[4], vp[16];
      ASSERT_TRUE(DrawVector(d, "MULTI", multi));
      EXPECT_EQ(multi[0], 0.5f);
      EXPECT_EQ(multi[1], 0.25f);
      EXPECT_EQ(multi[2], 0.125f);
      // Points along the daylight fall on one place of the map.
      ASSERT_TRUE(DrawMatrix(d, "VIEWPROJ", vp));
      CMatrix m;
      memcpy(m.m, vp, sizeof vp);
      const CVector4 at = CVector4{0, 0, 0, 1} * m, along = CVector4{2.5f, -10, 5, 1} * m;
      const CVector4 aside = CVector4{10, 0, 0, 1} * m;
      EXPECT_NEAR(at.x / at.w, along.x / along.w, 1e-4f);
      EXPECT_NEAR(at.y / at.w, along.y / along.w, 1e-4f);
      EXPECT_GT(fabsf(at.x / at.w - aside.x / aside.w), 0.1f);
    }
    for (int w : rooms) EXPECT_EQ(q->World[w]->Mark, 0);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "18 65");
    EXPECT_EQ(events[1], "21 265");
    const std::string device = DeviceSequence();
    EXPECT_EQ(device.substr(0, 6), "T50046");
    EXPECT_EQ(device.substr(device.size() - 3), "T13");

    const Names& water = row.bump ? kWaterBump : kWaterBasic;
    Names want = With(row.soft ? kDaylightSoftFamily : kDaylightFamily, water);
    want[14] = water[row.soft ? 4 : 3];
    EXPECT_EQ(Selectors(q, q), want);
    EXPECT_EQ(Selectors(q, second.get()), want);
    EXPECT_EQ(api->textures[0], kDayMap);
    EXPECT_EQ(api->textures[1], RENDER_NO_TEXTURE);
    ExpectBackAtEntry();
  }
}

// Without an exterior object the daylight renders nothing, its caster
// notwithstanding, and reports no casters; its selectors stay as they were.
TEST_F(DirectMaps, DaylightWithoutExteriorObjects) {
  Caster(CVector{0, 1, 0}, kSun);
  q->noExteriorObject = 1;
  const Names before = Selectors(q, q), secondBefore = Selectors(q, second.get());
  for (bool soft : {false, true}) {
    SCOPED_TRACE(soft);
    EXPECT_EQ(Turn(kSun, soft), 0);
    EXPECT_EQ(DeviceSequence(), "");
    EXPECT_EQ(Selectors(q, q), before);
    EXPECT_EQ(Selectors(q, second.get()), secondBefore);
    EXPECT_EQ(api->textures[0], RENDER_NO_TEXTURE);
  }
}

// ---- Point lights ----

// The four parts in order into surfaces 50047 to 50050, each through the light's
// view along its direction at the four-map angle and taking the casters of the
// node's slot (stored slots: the second here, not the first) that stand in it;
// the receivers bound under the interior method (shadow-method context 2: the
// plain four-map family under 2, the soft one under 3, none under 0); the point
// family chosen by the interior method (D and D-mix emptied, water alone); the
// four maps bound on stages 0 to 3; nothing drawn in the window; casters when any
// part drew.
TEST_F(DirectMaps, PointLightPartsAndFamily) {
  const struct {
    const char* name;
    bool soft;
    int interior;
    int parts[4];
    int result;
  } rows[] = {
      {"direct pass, interior method 2", false, 2, {0, 0, 1, 0}, 1},
      {"direct pass, interior method 0", false, 0, {1, 1, 1, 1}, 1},
      {"soft pass, interior method 2", true, 2, {0, 0, 0, 1}, 1},
      {"soft pass, interior method 3", true, 3, {1, 0, 0, 0}, 1},
      {"no part drew", false, 2, {0, 0, 0, 0}, 0},
  };
  q->shadowLevelHigh = 1;
  int casters[4];
  for (int p = 0; p < 4; ++p) casters[p] = Caster(InPart(3, p), -1, 3);
  Caster(InPart(3, 0), 3);  // the light in its first slot
  CMatrix parts[4];
  for (int p = 0; p < 4; ++p) parts[p] = PartViewProjection(3, p, 135, 1);
  static const char* const kRefs[4] = {"REF1", "REF2", "REF3", "REF4"};
  CMatrix sentinel;
  for (float& v : sentinel.m) v = 7;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->interiorShadowsMethod = row.interior;
    Entry();
    for (int p = 0; p < 4; ++p) q->AddedVisible[casters[p]] = row.parts[p];
    for (int fx : {FX_BUMPWO_FOURTY, FX_BUMPWO_FOURTY_SOFT})
      for (const char* ref : kRefs) Fx(fx)->setMatrix(ref, sentinel);
    const Names entry = Selectors(q, q);
    const Names water(entry.begin() + 13, entry.end());
    EXPECT_EQ(Turn(3, row.soft, 1), row.result);

    std::string device;
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(p);
      device += (p ? " T" : "T") + std::to_string(50047 + p) + (row.parts[p] ? " D" : "");
      const std::vector<SeenDraw> into = DrawsInto(50047 + p);
      ASSERT_EQ(into.size(), row.parts[p] ? 1u : 0u);
      if (!row.parts[p]) continue;
      EXPECT_EQ(into[0].geometry, q->AddedVB[casters[p]]);
      float vp[16];
      ASSERT_TRUE(DrawMatrix(into[0], "VIEWPROJ", vp));
      ExpectNear(vp, parts[p]);
    }
    EXPECT_EQ(DeviceSequence(), device + " T13");
    // The receivers of the interior method, part by part.
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(kRefs[p]);
      const std::vector<float> plain = Held(Fx(FX_BUMPWO_FOURTY), kRefs[p]);
      const std::vector<float> soft = Held(Fx(FX_BUMPWO_FOURTY_SOFT), kRefs[p]);
      ASSERT_EQ(plain.size(), 16u);
      ASSERT_EQ(soft.size(), 16u);
      const std::vector<float> untouched(16, 7.0f);
      if (row.interior == 2) ExpectNear(plain.data(), parts[p]);
      else EXPECT_EQ(plain, untouched);
      if (row.interior == 3) ExpectNear(soft.data(), parts[p]);
      else EXPECT_EQ(soft, untouched);
    }
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "18 65");
    EXPECT_EQ(events[1], "21 265");
    EXPECT_EQ(q->shadowMethodContext, 0);
    EXPECT_EQ(q->fourtyFov, 135.0f);
    EXPECT_EQ(q->fourtyAspect, 1.0f);
    const Names want = With(row.interior == 2 ? kPointFamily : kPointSoftFamily, water);
    EXPECT_EQ(Selectors(q, q), want);
    EXPECT_EQ(Selectors(q, second.get()), want);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(api->textures[t], kFirstPart - t) << t;
    ExpectBackAtEntry();
  }
}

// ---- The soft pass's penumbra ----

// A soft point light with casters sends its penumbra to the soft four-map family
// and to the script shaders; without casters, or in the direct pass, neither
// happens (the family keeps the default the turn's start gave it).
TEST_F(DirectMaps, SoftPointLightPenumbra) {
  const char* const family[] = {"EFFECT_SCRIPT_BUMP2_FOURTY_SOFT",
                                "EFFECT_SCRIPT_BUMPWO_FOURTY_SOFT",
                                "EFFECT_SCRIPT_BUMPWO_MORPH_FOURTY_SOFT",
                                "EFFECT_SCRIPT_BUMPWO_A_FOURTY_SOFT",
                                "EFFECT_SCRIPT_BUMPWO_A_MORPH_FOURTY_SOFT",
                                "EFFECT_SCRIPT_BUMP_ENVMAP_FOURTY_SOFT",
                                "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_FOURTY_SOFT",
                                "EFFECT_SCRIPT_MORPH_EMPTY_FOURTY_SOFT",
                                "EFFECT_SCRIPT_MORPH_PLAIN_FOURTY_SOFT"};
  static const char kShader[] =
      "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nPSVECTOR FALLOFF;\n"
      "[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n"
      "[SHADER]\nOut = FALLOFF;\n[END]\n";
  CVertexBuffer* shader = new CVertexBuffer;
  std::string text = kShader;
  ASSERT_EQ(shader->SetVertexProgram(&text[0]), nullptr);
  shader->inUse = 1;
  q->ScriptShaders[0] = shader;

  const int caster = Caster(InPart(5, 1), 5);
  const struct {
    const char* name;
    bool soft;
    int interior, drew;
    float penumbra;
    float family, script;  // FALLOFF.x after the turn
  } rows[] = {
      {"soft, casters", true, 3, 1, 0.1f, 0.1f, 0.1f},
      {"soft, casters, another light's penumbra", true, 3, 1, 0.3f, 0.3f, 0.3f},
      {"soft, casters, lit through the plain four-map effects", true, 2, 1, 0.2f, 0.2f, 0.2f},
      {"soft, no casters", true, 3, 0, 0.3f, 0.042f, 0.5f},
      {"direct, casters", false, 3, 1, 0.3f, 0.042f, 0.5f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    shader->setVector("FALLOFF", CVector{0.5f, 0.5f, 0.5f});
    q->interiorShadowsMethod = row.interior;
    q->LightPenumbra[5] = row.penumbra;
    q->AddedVisible[caster] = row.drew;
    EXPECT_EQ(Turn(5, row.soft), row.drew);
    for (const char* name : family) {
      SCOPED_TRACE(name);
      CVertexBuffer* fx = nullptr;
      for (int k = 0; k < FX_POSITIONS; ++k)
        if (EffectName(q, Fx(k)) == name) fx = Fx(k);
      ASSERT_NE(fx, nullptr);
      const Env* f = drawfixture::Parameter(fx, "FALLOFF");
      ASSERT_NE(f, nullptr);
      for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(f->value_vector[i], row.family);
    }
    const Env* s = drawfixture::Parameter(shader, "FALLOFF");
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s->value_vector[i], row.script);
  }
  q->ScriptShaders[0] = nullptr;
  DELETEVERTEXBUFFER(shader);
}

// ---- The probe ----

// With a probe the parts render at the probe's angle and aspect, the four maps are
// drawn in order into the probe target, and only the probe's texture is bound;
// the four-map angle (whatever it is now) and aspect 1 are back afterwards.
TEST_F(DirectMaps, ProbeRendersCopiesAndBindsItsTexture) {
  int casters[4];
  for (int p = 0; p < 4; ++p) casters[p] = Caster(InPart(2, p), 2);
  CMatrix parts[4];
  for (int p = 0; p < 4; ++p) parts[p] = PartViewProjection(2, p, PROBE_VALUE_FOV, PROBE_VALUE_ASPECT);
  for (float angle : {135.0f, 100.0f}) {
    SCOPED_TRACE(angle);
    ANGLE_FOURTY = angle;
    q->fourtyProbeTarget = kProbe;
    EXPECT_EQ(Turn(2, false), 1);
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(p);
      const std::vector<SeenDraw> into = DrawsInto(50047 + p);
      ASSERT_EQ(into.size(), 1u);
      EXPECT_EQ(into[0].geometry, q->AddedVB[casters[p]]);
      float vp[16];
      ASSERT_TRUE(DrawMatrix(into[0], "VIEWPROJ", vp));
      ExpectNear(vp, parts[p]);
    }
    EXPECT_EQ(q->fourtyFov, angle);
    EXPECT_EQ(q->fourtyAspect, 1.0f);
    EXPECT_EQ(q->shadowMethodContext, 0);
    EXPECT_EQ(DeviceSequence(), "T50047 D T50048 D T50049 D T50050 D T50058 D B-10 D B-11 D B-12 D B-13 T13");
    EXPECT_EQ(api->textures[0], SecondaryTextureFromSurface(kProbe));
    EXPECT_EQ(api->textures[0], -21);
    for (int t = 1; t < 4; ++t) EXPECT_EQ(api->textures[t], RENDER_NO_TEXTURE) << t;
    ExpectBackAtEntry();
  }
}

// The copy itself, as the dynamic point light also calls it: its states, the
// effect's values for an odd-sized target (integer halves), the four quads in
// order with the maps below the first map's slot.
TEST_F(DirectMaps, ProbeCopy) {
  for (int n = 13; n <= 16; ++n) api->setupRenderTexture(n, 16, 16);  // the second set of maps
  q->fourtyProbeTarget = kProbe;
  q->shadowMapTexture = -14;
  api->keepStates = 1;  // the quads' own restores are not the copy's
  events.clear();
  StartRecordingDraws();
  q->FourtyProbeCopy();
  EXPECT_EQ(events, (std::vector<std::string>{"9 50058", "1 1", "4 0", "6 0", "1 0", "4 1", "4 5"}));
  EXPECT_EQ(api->getState(74), kProbe);
  EXPECT_EQ(api->effect, nullptr);
  EXPECT_EQ(DeviceSequence(), "T50058 D B-14 D B-15 D B-16 D B-17");
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const SeenDraw& d = draws[i];
    EXPECT_EQ(d.effect, q->PolarTetraEffect);
    EXPECT_EQ(d.geometry, q->PolarTetraBuffers[i]);
    const struct {
      const char* name;
      float x, y, z;
    } vectors[] = {{"MAP", 1, 1, 0},
                   {"MAPBASE", 0, 0, 0},
                   {"DECAL", -16, -10, 0},  // -(w - 1) / 2, -(h - 1) / 2
                   {"SCALE", kProbeW, kProbeH, 0}};
    for (const auto& v : vectors) {
      float got[4];
      ASSERT_TRUE(DrawVector(d, v.name, got)) << v.name;
      EXPECT_EQ(got[0], v.x) << v.name;
      EXPECT_EQ(got[1], v.y) << v.name;
      EXPECT_EQ(got[2], v.z) << v.name;
    }
    // The 2D projection of the 33 x 21 target.
    float proj[16];
    ASSERT_TRUE(DrawMatrix(d, "PROJ", proj));
    EXPECT_FLOAT_EQ(proj[0], 2.0f / kProbeW);
    EXPECT_FLOAT_EQ(proj[5], -2.0f / kProbeH);
    EXPECT_FLOAT_EQ(proj[10], 1);
    EXPECT_FLOAT_EQ(proj[15], 1);
  }
}

// Only a secondary target is a probe: any other value renders at the four-map
// angle, copies nothing and binds the four maps.
TEST_F(DirectMaps, TargetsThatAreNoProbe) {
  const int caster = Caster(InPart(1, 0), 1);
  const CMatrix part = PartViewProjection(1, 0, 135, 1);
  for (int target : {0, 13, -5, 50037, 50062, 70000}) {
    SCOPED_TRACE(target);
    q->fourtyProbeTarget = target;
    EXPECT_FALSE(q->FourtyProbeActive());
    EXPECT_EQ(Turn(1, true), 1);
    const std::vector<SeenDraw> into = DrawsInto(50047);
    ASSERT_EQ(into.size(), 1u);
    EXPECT_EQ(into[0].geometry, q->AddedVB[caster]);
    float vp[16];
    ASSERT_TRUE(DrawMatrix(into[0], "VIEWPROJ", vp));
    ExpectNear(vp, part);
    EXPECT_EQ(DeviceSequence(), "T50047 D T50048 T50049 T50050 T13");
    for (int t = 0; t < 4; ++t) EXPECT_EQ(api->textures[t], kFirstPart - t) << t;
    events.clear();
    q->FourtyProbeCopy();
    EXPECT_TRUE(events.empty());
  }
  for (int target : {50038, 50061}) {
    q->fourtyProbeTarget = target;
    EXPECT_TRUE(q->FourtyProbeActive()) << target;
  }
}

// ---- After the light ----

// The BASIC family and the entry water effects come back in both scenes; the
// D-mix selectors keep the light's; the soft water effect only in the soft pass.
TEST_F(DirectMaps, AfterLightRestore) {
  const struct {
    const char* name;
    bool soft, bump;
    int light;
    const char *dMix, *dMixMorph;
  } rows[] = {
      {"direct pass after the daylight", false, false, kSun, "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE",
       "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE"},
      {"soft pass after the daylight, bump water", true, true, kSun, "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE_SOFT",
       "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE_SOFT"},
      {"direct pass after a point light", false, true, 4, "null", "null"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->WaterEffect[1] = row.bump;
    Entry();
    // Water selectors the restore must put back.
    for (QEL* s : {q, second.get()}) {
      s->currentWaterEffect(0) = s->currentWaterAmbientEffect() = s->currentWaterShadowEffect() = nullptr;
      s->currentWaterSoftShadowEffect() = nullptr;
    }
    Turn(row.light, row.soft);
    q->DirectAfterLightRestore(row.soft);
    Names want = With(kBasicFamily, row.bump ? kWaterBump : kWaterBasic);
    want[4] = row.dMix;
    want[8] = row.dMixMorph;
    if (!row.soft) want[17] = "null";
    EXPECT_EQ(Selectors(q, q), want);
    EXPECT_EQ(Selectors(q, second.get()), want);
  }
}

// A scene loaded as a secondary one leaves the other scenes' selectors alone, in
// the turn and in the restore.
TEST_F(DirectMaps, SecondarySceneLeavesTheOthersAlone) {
  for (const Selector& sel : kSelectors) sel.at(second.get()) = nullptr;
  second->currentShadowMapEffect() = second->currentShadowMapMorphEffect() = nullptr;
  const Names before = Selectors(q, second.get());
  q->LoadedAsSecondary = 1;
  for (int light : {kSun, 0}) {
    SCOPED_TRACE(light);
    Turn(light, true);
    EXPECT_EQ(second->currentShadowMapEffect(), nullptr);
    q->DirectAfterLightRestore(true);
    EXPECT_EQ(Selectors(q, second.get()), before);
    EXPECT_EQ(second->currentShadowMapEffect(), nullptr);
  }
  EXPECT_EQ(Selectors(q, q)[0], "EFFECT_SCRIPT_BUMP2_BASIC");
}

// ---- Bad input ----

// Nothing happens for a list outside 0 to 2, no node, a light that is neither the
// daylight nor in the light table, or no renderer.
TEST_F(DirectMaps, RefusedTurns) {
  const int room = WorldObject();
  Caster(InPart(0, 0), 0);
  const Names before = Selectors(q, q);
  const struct {
    const char* name;
    int k, light;
    bool node;
  } rows[] = {
      {"list -1", -1, 0, true},
      {"list 3", 3, 0, true},
      {"no node", 0, 0, false},
      {"light -1", 0, -1, true},
      {"light 8 past the table", 0, 8, true},
      {"light 1024", 0, 1024, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    events.clear();
    StartRecordingDraws();
    node.light = row.light;
    EXPECT_EQ(q->DirectLightMaps(row.k, row.node ? &node : nullptr, row.light, kWindow, entryView, true), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(DeviceSequence(), "");
    EXPECT_EQ(q->World[room]->Mark, 1);
    EXPECT_EQ(Selectors(q, q), before);
  }
  q->Renderer = nullptr;
  EXPECT_EQ(q->DirectLightMaps(0, &node, 0, kWindow, entryView, false), 0);
  q->DirectAfterLightRestore(true);
  q->fourtyProbeTarget = kProbe;
  q->FourtyProbeCopy();
  q->Renderer = api;
  EXPECT_TRUE(events.empty());
}

// ---- Tables without the families ----

// A table built for shadow method 1 lacks the direct and soft families and the
// probe may lack its effect or a quad: every selector of a missing effect is
// emptied, and what exists is drawn.
TEST_F(DirectMaps, TableForALowerMethod) {
  Table(1);
  q->WaterEffect[1] = 1;
  q->interiorShadowsMethod = 3;
  q->LightPenumbra[2] = 0.2f;
  Caster(CVector{0, 1, 0}, kSun);
  Caster(InPart(2, 3), 2);
  EXPECT_EQ(Turn(kSun, true), 1);
  EXPECT_EQ(Selectors(q, q)[1], "null");
  EXPECT_EQ(Selectors(q, q)[14], "null");
  q->fourtyProbeTarget = kProbe;
  EXPECT_EQ(Turn(2, true), 1);
  EXPECT_EQ(Selectors(q, q)[1], "null");
  EXPECT_EQ(DeviceSequence(), "T50047 T50048 T50049 T50050 D T50058 D B-10 D B-11 D B-12 D B-13 T13");
  q->DirectAfterLightRestore(true);
  EXPECT_EQ(Selectors(q, q)[1], "EFFECT_SCRIPT_BUMPWO_BASIC");

  CVertexBuffer* quad = q->PolarTetraBuffers[1];
  q->PolarTetraBuffers[1] = nullptr;
  EXPECT_EQ(Turn(2, true), 1);
  EXPECT_EQ(DeviceSequence(), "T50047 T50048 T50049 T50050 D T50058 D B-10 D B-12 D B-13 T13");
  q->PolarTetraBuffers[1] = quad;

  CVertexBuffer* effect = q->PolarTetraEffect;
  q->PolarTetraEffect = nullptr;
  EXPECT_EQ(Turn(2, false), 1);
  EXPECT_EQ(DeviceSequence(), "T50047 T50048 T50049 T50050 D T50058 T13");
  EXPECT_EQ(api->textures[0], -21);
  q->PolarTetraEffect = effect;
}

// ---- The scene's own renderings ----

// A caster in front of the light's third part makes the point light's turn report
// casters and the probe copy follows the maps; the daylight's map and the point
// light's maps of an empty scene report none.
TEST_F(DirectMaps, OwnRenderingsReportCasters) {
  EXPECT_EQ(Turn(kSun, false), 0);
  EXPECT_EQ(Turn(0, false), 0);

  const CVector light = {0, 10, 0};
  const CVector p = light + QEL::FourtyDirection(2) * 5.0f;
  CObject3D* o = PlacedCube("caster", p, 2);
  o->Properties[0] = 0;
  o->RadiusCalc = 2;
  o->Lit = 1;
  o->Lights[0].Shadow = 1;
  const int n = AddAdded(o);
  q->CreateVertexBufferAdded(n, 0);
  q->AddedVisible[n] = 1;
  q->AddedGround[n] = o->Status4 = -1;
  q->fourtyProbeTarget = kProbe;
  EXPECT_EQ(Turn(0, true), 1);
  const std::string device = DeviceSequence();
  const size_t copy = device.find("T50058");
  ASSERT_NE(copy, std::string::npos) << device;
  EXPECT_NE(device.substr(0, copy).find('D'), std::string::npos) << device;
  EXPECT_EQ(device.substr(copy), "T50058 D B-10 D B-11 D B-12 D B-13 T13");
  EXPECT_EQ(api->textures[0], -21);
}

}  // namespace
