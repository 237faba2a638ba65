// A light shining along a direction, over a finished frame on the recording device:
// the direction an object's orientation gives, lights outside the table refused, the
// indicator left for the scripts, the render states of the shadow and no-shadow
// branches, the shadow-map selectors around the map, the projector's binding, the
// map on stage 0, and the effect sets chosen for the lit draws.
// The projector's matrices were worked out with numpy.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <algorithm>  // Required for: std::equal
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/effecttable.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

constexpr int kSpot = QEL::DYN_SPOT;
constexpr int kMap = QEL::DYN_SPOTMAP;
constexpr int kWindow = RENDER_TARGET_WINDOW;
constexpr int kSecondary = RENDER_TARGET_SURFACE + 7;
const float kSentinel = 7.0f;

struct State {
  int kind, value;
};
bool operator==(const State& a, const State& b) { return a.kind == b.kind && a.value == b.value; }

// A render state as the pass gave it, with the selectors current at that moment.
struct Seen {
  State state;
  CVertexBuffer *shadowMap, *secondaryShadowMap;  // currentShadowMapEffect
  CVertexBuffer *plain, *secondaryPlain;          // currentBumpWOEffects(0)
  CVertexBuffer *a, *bump2;                       // currentBumpWOEffects(1), currentBump2Effect
};

std::vector<Seen>& SeenStates() {
  static std::vector<Seen> seen;
  return seen;
}
QEL* watched = nullptr;
QEL* watchedSecondary = nullptr;

void Watch(int kind, int value) {
  QEL* s = watchedSecondary;
  SeenStates().push_back({{kind, value},
                          watched->currentShadowMapEffect(),
                          s ? s->currentShadowMapEffect() : nullptr,
                          watched->currentBumpWOEffects(0),
                          s ? s->currentBumpWOEffects(0) : nullptr,
                          watched->currentBumpWOEffects(1),
                          watched->currentBump2Effect()});
}

std::vector<State> States() {
  std::vector<State> out;
  for (const Seen& s : SeenStates()) out.push_back(s.state);
  return out;
}

// Where each run of states starts, every run whole and after the one before it;
// -1 for a run not found there. The shared stages give states of their own
// around these runs.
std::vector<int> RunsAt(const std::vector<State>& states, const std::vector<std::vector<State>>& runs) {
  std::vector<int> at;
  size_t from = 0;
  for (const std::vector<State>& run : runs) {
    int found = -1;
    for (size_t i = from; found < 0 && i + run.size() <= states.size(); ++i)
      if (std::equal(run.begin(), run.end(), states.begin() + i)) found = (int)i;
    at.push_back(found);
    if (found < 0) break;
    from = found + run.size();
  }
  return at;
}
bool InOrder(const std::vector<State>& states, const std::vector<std::vector<State>>& runs) {
  const std::vector<int> at = RunsAt(states, runs);
  return at.size() == runs.size() && at.back() >= 0;
}

int StencilClears() {
  int n = 0;
  for (int i = 0; i < DuzodLogCount(); ++i) n += strcmp(DuzodLogAt(i)->name, "MTLClearStencil") == 0;
  return n;
}

std::vector<float> Values(const CMatrix& m) { return std::vector<float>(m.m, m.m + 16); }
std::vector<float> MatrixOf(const CVertexBuffer* fx, const char* name) {
  if (!fx || !fx->effect) return {};
  const Env* e = fx->quick_parameters[static_cast<unsigned char>(name[0])];
  if (!e) e = drawfixture::Parameter(fx, name);
  return e ? std::vector<float>(e->value_matrix, e->value_matrix + 16) : std::vector<float>{};
}
void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-4f) << "element " << k;
}
void ExpectDirection(const CVector& got, CVector want) {
  EXPECT_NEAR(got.x, want.x, 1e-6f);
  EXPECT_NEAR(got.y, want.y, 1e-6f);
  EXPECT_NEAR(got.z, want.z, 1e-6f);
}

// ---------------------------------------------------------------------------
// Directions (no renderer needed).

class SpotLightsRules : public SceneTest {};

// A matrix whose second row is (0.2, 0.3, 0.4) (not a rotation: only that row may
// count) and whose translation must not.
CMatrix Oriented() {
  CMatrix m;
  const float v[16] = {0.9f, 0.1f, 0.0f, 0, 0.2f, 0.3f, 0.4f, 0, 0.5f, 0.6f, 0.7f, 0, 5, 6, 7, 1};
  memcpy(m.m, v, sizeof v);
  return m;
}

TEST_F(SpotLightsRules, FromAnObjectsOrientation) {
  CObject3D placed, turned;
  placed.M.Id();
  placed.M.Translation(10, 20, 30);
  turned.M = Oriented();
  const struct {
    const char* name;
    CObject3D* object;
    int axis;
    CVector want;
  } rows[] = {
      {"no object, negative axis", nullptr, -1, {0, -1, 0}},
      {"no object, axis 0", nullptr, 0, {0, 1, 0}},
      {"no object, positive axis", nullptr, 3, {0, 1, 0}},
      {"pure translation", &placed, 1, {0, 1, 0}},
      {"pure translation, negative", &placed, -1, {0, -1, 0}},
      {"second row", &turned, 1, {0.2f, 0.3f, 0.4f}},
      {"second row, negative", &turned, -7, {-0.2f, -0.3f, -0.4f}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectDirection(QEL::SpotDirection(row.object, row.axis), row.want);
  }
}

// Added object n - 1 for n above 0, -n - 1 the other way for n below 0; 0, an empty
// entry and entries past the table give (0, s, 0) without reading them.
TEST_F(SpotLightsRules, FromAnAddedObject) {
  CObject3D* first = MakeCube("first", 1);
  first->M = Oriented();
  AddAdded(first);
  AddAdded(nullptr);
  CObject3D* third = MakeCube("third", 1);
  const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 8, 8, 8, 1};  // a quarter turn about z
  memcpy(third->M.m, turn, sizeof turn);
  AddAdded(third);
  q->Added[3] = first;  // past nbAdded: not in the table
  const struct {
    int added;
    CVector want;
  } rows[] = {
      {1, {0.2f, 0.3f, 0.4f}},  {-1, {-0.2f, -0.3f, -0.4f}}, {3, {-1, 0, 0}}, {-3, {1, 0, 0}},
      {2, {0, 1, 0}},           {-2, {0, -1, 0}},            {0, {0, 1, 0}},  {4, {0, 1, 0}},
      {-4, {0, -1, 0}},         {SCENE_OBJECTS + 1, {0, 1, 0}}, {INT_MAX, {0, 1, 0}}, {INT_MIN, {0, -1, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.added);
    ExpectDirection(q->SpotDirectionOfAdded(row.added), row.want);
  }
  q->Added[3] = nullptr;
}

// The set each pass picks for its lit draws, by dynamic shadow method, with and
// without shadows (-1: the selectors are left as they are).
TEST_F(SpotLightsRules, TheEffectSetsPerMethod) {
  const struct {
    int kind, shadows, method, set;
  } rows[] = {
      {kSpot, 0, 0, QEL::VARIANT_BASIC},      {kSpot, 0, 2, QEL::VARIANT_BASIC},
      {kSpot, 0, 3, QEL::VARIANT_BASIC},      {kSpot, 1, 0, -1},
      {kSpot, 1, 1, -1},                      {kSpot, 1, 2, QEL::VARIANT_SPOT},
      {kSpot, 1, 3, QEL::VARIANT_SPOT_SOFT},  {kMap, 0, 0, QEL::VARIANT_SPM},
      {kMap, 0, 2, QEL::VARIANT_SPM},         {kMap, 0, 3, QEL::VARIANT_SPM},
      {kMap, 1, 0, QEL::VARIANT_SPM},         {kMap, 1, 1, QEL::VARIANT_SPM},
      {kMap, 1, 2, QEL::VARIANT_SPOTM},       {kMap, 1, 3, QEL::VARIANT_SPOTM_SOFT},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << row.kind << " shadows " << row.shadows << " method " << row.method);
    EXPECT_EQ(QEL::SpotVariantSet(row.kind, row.method, row.shadows), row.set);
  }
}

// ---------------------------------------------------------------------------
// Whole passes.

class SpotLights : public RenderedSceneTest {
 protected:
  int savedIndicator = 0;
  float savedAngle = 0;
  CMatrix savedEye, savedView;
  std::vector<QEL*> secondaries;
  std::vector<SecondaryScene*> slots;
  CMatrix camera;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    savedIndicator = globalActualLight;
    savedAngle = ANGLE_FOURTY;
    savedEye = q->EyeMatrix;
    savedView = q->ViewMatrix;
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->stencilOn = 1;
    api->setupRenderTexture(7, 32, 24);  // 50045
    q->shadowsMethod = 3;                // every receiving effect is built
    q->shaders_init();
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 0, 0};
    q->EyeMatrix.Id();
    camera.View(q->Camera, q->Target - q->Camera, 0);
    q->ViewMatrix = camera;
    api->lightCount = 1;
    api->SetLightPoint(0, CVector{1, 2, 3}, 1, 1, 1, 1, 12);
    ASSERT_TRUE(api->BEGIN());
    api->SetParams(9, kWindow);
    api->SetViewport(0, 0, 64, 48);
    api->SetProjection(64, 48);
    api->LoadViewMatrix(camera);
    watched = q;
    watchedSecondary = nullptr;
    api->paramsObserver = Watch;
    Start();
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    while (q->SecondaryScenes.First) q->SecondaryScenes.DelEl(q->SecondaryScenes.First);
    for (QEL* s : secondaries) delete s;
    for (SecondaryScene* s : slots) delete s;
    q->shaders_kill();
    globalActualLight = savedIndicator;
    ANGLE_FOURTY = savedAngle;
    q->EyeMatrix = savedEye;
    q->ViewMatrix = savedView;
    q->shadowsMethod = q->dynamicShadowsMethod = 0;
    q->dynamicShadowMethodOverride = -1;
    q->stencilClean = 0;
    q->shadowMapTexture = 0;
    q->fourtyProbeTarget = 0;
    q->fourtyFov = ANGLE_FOURTY;  // as a new scene has them
    q->fourtyAspect = 1;
    q->LoadedAsSecondary = 0;
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
    watched = watchedSecondary = nullptr;
    RenderedSceneTest::TearDown();
  }

  void Start() {
    StartRecordingDraws();
    SeenStates().clear();
  }
  CVertexBuffer* Fx(int position) { return q->SceneEffects[position]; }
  QEL* Secondary() {
    QEL* s = new QEL;
    s->LoadedAsSecondary = 1;
    secondaries.push_back(s);
    slots.push_back(new SecondaryScene);
    slots.back()->scene = s;
    slots.back()->savedMatrix.Id();
    s->DrawClones[1] = 0;
    q->registerSecondaryScene(slots.back());
    watchedSecondary = s;
    return s;
  }
  void Pass(int kind, int light, CVector direction, int shadows, int texture = 3) {
    if (kind == kMap) q->DrawSpotLightMap(light, direction, shadows, texture);
    else q->DrawSpotLight(light, direction, shadows);
  }
  // Whether the shared stages of the dynamic light passes are in: the variant sets
  // fill the selectors.
  bool SharedStagesIn() {
    q->SelectVariantSet(QEL::VARIANT_SPOT);
    const bool in = Fx(FX_BUMPWO_SPOT) && q->currentBumpWOEffects(0) == Fx(FX_BUMPWO_SPOT);
    q->SelectVariantSet(QEL::VARIANT_BASIC);
    return in;
  }
  // The projector's view-projection as the projecting effects hold it.
  std::vector<float> Projector() { return MatrixOf(Fx(FX_BUMPWO_SPM), "REF"); }
  void MarkProjector() {
    CMatrix s;
    for (float& v : s.m) v = kSentinel;
    for (int position : {FX_MORPH_EMPTY_SPM, FX_MORPH_PLAIN_SPM, FX_BUMP2_SPM, FX_BUMPWO_SPM, FX_BUMPWO_MORPH_SPM})
      if (Fx(position)) Fx(position)->setMatrix("REF", s);
  }
};

// A light number outside the interface's table, or no renderer: nothing is given
// to the interface and nothing of the scene changes.
TEST_F(SpotLights, LightsOutsideTheTableAreRefused) {
  CObject3D* o = MakeCube("carrier", 1);
  o->M.Id();
  AddAdded(o);
  const int lights[] = {-1, -666, RENDER_LIGHTS, RENDER_LIGHTS + 5, INT_MIN};
  q->dynamicShadowsMethod = 1;
  for (int light : lights) {
    for (int shadows : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "light " << light << " shadows " << shadows);
      globalActualLight = 5;
      q->stencilClean = 0;
      Start();
      q->DrawSpotLight(light, CVector{0, -1, 0}, shadows);
      q->DrawSpotLight(light, o, 1, shadows);
      q->DrawSpotLight(light, 1, shadows);
      q->DrawSpotLightMap(light, CVector{0, -1, 0}, shadows, 3);
      q->DrawSpotLightMap(light, o, -1, shadows, 3);
      q->DrawSpotLightMap(light, -1, shadows, 3);
      EXPECT_EQ(DuzodLogCount(), 0);
      EXPECT_TRUE(SeenStates().empty());
      EXPECT_EQ(globalActualLight, 5);
      EXPECT_EQ(q->stencilClean, 0);
    }
  }
  // An entry behind the used ones is a light (carried lights are written there).
  Start();
  q->DrawSpotLight(5, CVector{0, -1, 0}, 0);
  EXPECT_EQ(globalActualLight, -2);
  EXPECT_FALSE(SeenStates().empty());

  q->Renderer = nullptr;
  globalActualLight = 5;
  q->DrawSpotLight(0, CVector{0, -1, 0}, 1);
  q->DrawSpotLightMap(0, CVector{0, -1, 0}, 1, 3);
  EXPECT_EQ(globalActualLight, 5);
  q->Renderer = api;
}

// The states of each branch (in runs, between which the shared stages give their
// own), the stencil cleaned where the branch asks for it, the indicator the
// scripts read (-2 spot, -3 projected map, kept after the pass) and the target
// the pass came in on current at its end.
TEST_F(SpotLights, StatesOfEachBranch) {
  const std::vector<State> noShadow = {{1, 1}, {4, 5}};
  const std::vector<State> mapNoShadow = {{18, 65}, {21, 265}, {11, 1}, {1, 1}, {1, 1}, {4, 5}};
  const std::vector<State> mapEntry = {{18, 65}, {21, 265}};
  const std::vector<State> culling = {{4, 1}, {4, 5}};
  const struct {
    const char* name;
    int kind, shadows, method, target;
    std::vector<std::vector<State>> runs;
    int clears;  // -1: left to the shared stages
    int cleanAfter;
  } rows[] = {
      {"spot, no shadows, volumes", kSpot, 0, 0, kWindow, {noShadow}, 1, 1},
      {"spot, no shadows, maps", kSpot, 0, 2, kWindow, {noShadow}, 0, 0},
      {"spot, volumes", kSpot, 1, 0, kWindow, {culling}, -1, -1},
      {"spot, stencil marks", kSpot, 1, 1, kWindow, {mapEntry, {{9, kWindow}}, culling}, 1, 1},
      {"spot, maps", kSpot, 1, 2, kWindow, {mapEntry, {{9, kWindow}}, culling}, 0, 0},
      {"spot, soft maps, secondary target", kSpot, 1, 3, kSecondary, {mapEntry, {{9, kSecondary}, {8, 36}}, culling},
       0, 0},
      {"map, no shadows, volumes", kMap, 0, 0, kWindow, {{{9, kWindow}}, mapNoShadow}, 1, 1},
      {"map, no shadows, soft maps", kMap, 0, 3, kWindow, {{{9, kWindow}}, mapNoShadow}, 0, 0},
      {"map, volumes", kMap, 1, 0, kWindow, {{{9, kWindow}}, culling}, -1, -1},
      {"map, stencil marks", kMap, 1, 1, kWindow, {{{9, kWindow}}, mapEntry, {{9, kWindow}}, culling}, 1, 1},
      {"map, maps, secondary target", kMap, 1, 2, kSecondary,
       {{{9, kSecondary}, {8, 36}}, mapEntry, {{9, kSecondary}, {8, 36}}, culling}, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    api->SetParams(9, row.target);
    q->dynamicShadowsMethod = row.method;
    q->stencilClean = 0;
    globalActualLight = 5;
    Start();
    Pass(row.kind, 0, CVector{0, -1, 0}, row.shadows);
    EXPECT_TRUE(InOrder(States(), row.runs));
    if (row.clears >= 0) {
      EXPECT_EQ(StencilClears(), row.clears);
    }
    if (row.cleanAfter >= 0) {
      EXPECT_EQ(q->stencilClean, row.cleanAfter);
    }
    EXPECT_EQ(globalActualLight, row.kind == kMap ? -3 : -2);
    EXPECT_EQ(api->getState(74), row.target);
  }
  api->SetParams(9, kWindow);
}

// Around the map the shadow-map selectors are the spot map's, in this scene and in
// its secondary scenes; after it the single map's in both. A secondary scene
// draws without touching the others.
TEST_F(SpotLights, ShadowMapSelectorsAroundTheMap) {
  QEL* s = Secondary();
  const CVertexBuffer* const spot = Fx(FX_SHADOWMAPPINGS);
  const CVertexBuffer* const single = Fx(FX_SHADOWMAPPING1);
  ASSERT_TRUE(spot && single && Fx(FX_SHADOWMAPPINGS_MORPH) && Fx(FX_SHADOWMAPPINGS_TREE));
  for (int kind : {kSpot, kMap}) {
    for (int method : {1, 2, 3}) {
      for (bool alone : {false, true}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " method " << method << (alone ? " alone" : ""));
        q->LoadedAsSecondary = alone;
        q->dynamicShadowsMethod = method;
        q->currentShadowMapEffect() = nullptr;
        s->currentShadowMapEffect() = s->currentShadowMapMorphEffect() = s->currentShadowMapTreeEffect() = nullptr;
        Start();
        Pass(kind, 0, CVector{0, -1, 0}, 1);
        // The drawing surface back after the map: the last switch to the window.
        const Seen* back = nullptr;
        for (const Seen& seen : SeenStates())
          if (seen.state == State{9, kWindow}) back = &seen;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->shadowMap, spot);
        EXPECT_EQ(back->secondaryShadowMap, alone ? nullptr : spot);
        EXPECT_EQ(q->currentShadowMapEffect(), single);
        EXPECT_EQ(q->currentShadowMapMorphEffect(), Fx(FX_SHADOWMAPPING1_MORPH));
        EXPECT_EQ(q->currentShadowMapTreeEffect(), Fx(FX_SHADOWMAPPING1_TREE));
        EXPECT_EQ(s->currentShadowMapEffect(), alone ? nullptr : single);
        EXPECT_EQ(s->currentShadowMapTreeEffect(), alone ? nullptr : Fx(FX_SHADOWMAPPING1_TREE));
      }
    }
  }
}

// Under the effect-read methods the map goes on stage 0 with no effect context;
// the point light's probe and its four-map view are left alone.
TEST_F(SpotLights, TheMapOnStageZero) {
  q->fourtyProbeTarget = kSecondary;
  for (int kind : {kSpot, kMap}) {
    for (int method : {2, 3}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " method " << method);
      q->dynamicShadowsMethod = method;
      q->shadowMapTexture = -10;
      q->fourtyFov = 33;
      q->fourtyAspect = 0.5f;
      api->SetTexture(4);
      api->SetEffectContext(q->PartContext(0));
      ASSERT_NE(api->effectContext, nullptr);
      Start();
      Pass(kind, 0, CVector{0, -1, 0}, 1);
      EXPECT_EQ(api->textures[0], q->shadowMapTexture);
      EXPECT_EQ(api->effectContext, nullptr);
      EXPECT_EQ(q->fourtyFov, 33);
      EXPECT_EQ(q->fourtyAspect, 0.5f);
      for (const State& st : States()) EXPECT_FALSE(st == (State{9, kSecondary}));
    }
  }
}

// The projector: view from the light along the direction, 135 degrees whatever
// ANGLE_FOURTY holds, bound on the projecting effects; then the camera's view
// (post-multiplied by the eye matrix) and the surface's projection again. The spot
// light binds no projector.
TEST_F(SpotLights, TheProjectorIs135Degrees) {
  ASSERT_EQ(api->screenRatio, 1.0f);
  const CMatrix projection = api->proj;
  // Eye (1, 2, 3) looking along +x, with the world's up (0, -1, 0) and the view
  // builder's quarter turn (numpy).
  CMatrix view;
  const float v[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 3, -2, -1, 1};
  memcpy(view.m, v, sizeof v);
  // cot(67.5 degrees), and the window's aspect 64 / 48 on x (numpy).
  const float ys = 0.41421357f, xs = 0.31066018f;
  const float zn = api->zNear, zf = api->zFar;
  CMatrix fov;
  memset(fov.m, 0, sizeof fov.m);
  fov.m[0] = xs;
  fov.m[5] = ys;
  fov.m[10] = zf / (zf - zn);
  fov.m[11] = 1;
  fov.m[14] = -zn * zf / (zf - zn);
  // The effects take the view turned over in y (its second column negated).
  CMatrix turned = view;
  for (int k : {1, 5, 9, 13}) turned.m[k] = -turned.m[k];
  const std::vector<float> want = Values(turned * fov);

  CMatrix eye;
  eye.Id();
  eye.Translation(0.5f, -1, 2);
  q->EyeMatrix = eye;
  q->ViewMatrix = camera * eye;
  for (float angle : {135.0f, 60.0f}) {
    for (int shadows : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "ANGLE_FOURTY " << angle << " shadows " << shadows);
      ANGLE_FOURTY = angle;
      q->dynamicShadowsMethod = 2;
      MarkProjector();
      q->DrawSpotLightMap(0, CVector{2, 0, 0}, shadows, 3);
      ExpectNear(Projector(), want);
      ExpectNear(Values(api->view), Values(camera * eye));
      ExpectNear(Values(api->proj), Values(projection));
    }
  }

  MarkProjector();
  q->DrawSpotLight(0, CVector{2, 0, 0}, 1);
  EXPECT_EQ(Projector(), std::vector<float>(16, kSentinel));
}

// The object and added-object forms aim the projector as the direction they give.
TEST_F(SpotLights, TheOverloadsAimAlongTheOrientation) {
  CObject3D* o = MakeCube("carrier", 1);
  const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 4, 4, 1};  // y onto -x
  memcpy(o->M.m, turn, sizeof turn);
  AddAdded(o);
  q->DrawSpotLightMap(0, CVector{1, 0, 0}, 0, 3);
  const std::vector<float> along = Projector();
  q->DrawSpotLightMap(0, CVector{0, -1, 0}, 0, 3);
  const std::vector<float> down = Projector();
  ASSERT_NE(along, down);

  MarkProjector();
  q->DrawSpotLightMap(0, o, -1, 0, 3);
  EXPECT_EQ(Projector(), along);
  MarkProjector();
  q->DrawSpotLightMap(0, -1, 0, 3);
  EXPECT_EQ(Projector(), along);
  MarkProjector();
  q->DrawSpotLightMap(0, nullptr, -1, 0, 3);
  EXPECT_EQ(Projector(), down);
  MarkProjector();
  q->DrawSpotLightMap(0, -2, 0, 3);  // past the table
  EXPECT_EQ(Projector(), down);
}

// ---------------------------------------------------------------------------
// With the shared stages in.

// The selectors that the lit draws start with (at the first state after the
// pass's own): the set of the pass and method in this scene and its secondary
// scenes (no "A" effect in the spot sets); the plain set again at the end.
TEST_F(SpotLights, TheLitDrawsTakeTheSetOfTheMethod) {
  ASSERT_TRUE(SharedStagesIn());
  Secondary();
  const std::vector<State> noShadow = {{1, 1}, {4, 5}};
  const std::vector<State> mapNoShadow = {{18, 65}, {21, 265}, {11, 1}, {1, 1}, {1, 1}, {4, 5}};
  const std::vector<State> mapEntry = {{18, 65}, {21, 265}};
  const std::vector<State> volumes = {{11, 1}, {1, 1}, {4, 5}};
  const std::vector<State> culling = {{4, 1}, {4, 5}};
  const struct {
    int kind, shadows, method;
    std::vector<std::vector<State>> runs;  // the last closes the pass's own states
    int plain, bump2;
  } rows[] = {
      {kSpot, 0, 2, {noShadow}, FX_BUMPWO_BASIC, FX_BUMP2_BASIC},
      {kSpot, 1, 1, {mapEntry, culling}, FX_BUMPWO_BASIC, FX_BUMP2_BASIC},
      {kSpot, 1, 2, {mapEntry, culling}, FX_BUMPWO_SPOT, FX_BUMP2_SPOT},
      {kSpot, 1, 3, {mapEntry, culling}, FX_BUMPWO_SPOT_SOFT, FX_BUMP2_SPOT_SOFT},
      {kMap, 0, 3, {mapNoShadow}, FX_BUMPWO_SPM, FX_BUMP2_SPM},
      {kMap, 1, 0, {volumes, culling}, FX_BUMPWO_SPM, FX_BUMP2_SPM},
      {kMap, 1, 1, {mapEntry, culling}, FX_BUMPWO_SPM, FX_BUMP2_SPM},
      {kMap, 1, 2, {mapEntry, culling}, FX_BUMPWO_SPOTM, FX_BUMP2_SPOTM},
      {kMap, 1, 3, {mapEntry, culling}, FX_BUMPWO_SPOTM_SOFT, FX_BUMP2_SPOTM_SOFT},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << row.kind << " shadows " << row.shadows << " method " << row.method);
    q->dynamicShadowsMethod = row.method;
    Start();
    Pass(row.kind, 0, CVector{0, -1, 0}, row.shadows);
    const std::vector<int> at = RunsAt(States(), row.runs);
    ASSERT_EQ(at.size(), row.runs.size());
    ASSERT_GE(at.back(), 0);
    const size_t next = at.back() + row.runs.back().size();
    ASSERT_LT(next, SeenStates().size());
    const Seen& first = SeenStates()[next];
    EXPECT_EQ(first.plain, Fx(row.plain));
    EXPECT_EQ(first.secondaryPlain, Fx(row.plain));
    EXPECT_EQ(first.bump2, Fx(row.bump2));
    if (row.plain != FX_BUMPWO_BASIC) {
      EXPECT_EQ(first.a, nullptr);
    }
    EXPECT_EQ(q->currentBumpWOEffects(0), Fx(FX_BUMPWO_BASIC));
  }
}

// The projected map goes on stage 1 for the lit draws; the spot light leaves stage
// 1 as it was.
TEST_F(SpotLights, TheProjectedTextureOnStageOne) {
  ASSERT_TRUE(SharedStagesIn());
  CObject3D* o = PlacedCube("room", CVector{1, 2, 4}, 2);
  o->Status5 = 1;
  const int i = AddWorld(o);
  q->WorldVisible[i] = 1;
  q->WorldLightingMode[i] = 1;
  q->WorldVB[i] = api->CreateMultiGroupFrom(o, 0x20008D);
  ASSERT_NE(q->WorldVB[i], nullptr);
  api->SetTexture2(5);
  q->DrawSpotLight(0, CVector{0, -1, 0}, 0);
  EXPECT_EQ(api->textures[1], 5);
  q->DrawSpotLightMap(0, CVector{0, -1, 0}, 0, 3);
  EXPECT_EQ(api->textures[1], 3);
}

}  // namespace
