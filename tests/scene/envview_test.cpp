// Environment views and exterior reflections on the recording back end: what
// reaches the device (render states, target switches, clears, draws with their
// effects and parameters) and what the scene and the interface keep afterwards.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
#include "physics/physic.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene_fixture.h"

namespace {

constexpr int kWindow = 13;

// The own effect of the test buffers (world objects drawn with their buffer's effect).
const char kOwnEffect[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\n"
    "PSVECTOR Radius;\n[TECHNIQUE]\nModel3\n[PASS0]\n"
    "[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[SHADER]\nOut = Radius;\n[END]\n";

class EnvViewTest : public RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    api->setupRenderTexture(2, 64, 48);  // 50040
    api->setupRenderTexture(6, 32, 16);  // SECONDARY7, the blur surface
    api->setupRenderTexture(7, 64, 48);  // SECONDARY8, the reflection surface
    static char white[4 * 4 * 4];
    memset(white, 255, sizeof white);
    api->CreateTexture(1022, 4, 4, white, 4, 4, 0);
    q->shadowsMethod = 0;
    q->shaders_init();
    q->Camera = CVector{0, 5, -10};
    q->Target = CVector{0, 0, 0};
    q->ZFar = 1000;
    q->Ambient.Init(0.1f, 0.2f, 0.3f);
    q->AmbientSecond.Init(0.4f, 0.5f, 0.6f);
    q->DayLightColor.Init(0.9f, 0.8f, 0.7f);
    q->DayLightVector = CVector{0, -1, 0};
    q->dayLightOff = 0;  // a frame's shadow pass leaves it as its shadows chose
    q->ViewMatrix.Id();
    api->lightCount = 0;
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);  // every world object light-mapped
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->shaders_kill();
    q->noExteriorReflections = 0;
    q->reflectionToSurface = 0;
    q->waterEffectScaling = 0;
    q->inverseCulling = 0;
    q->mirrorObject = -1;
    q->reflectionPlaneOn = 0;
    q->reflectionSavedTarget = kWindow;
    q->actualCloneIndex = -1;
    q->lightPass = -1;
    q->drawingEnviro = 0;
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
    memset(q->AddedGround, 0xff, sizeof q->AddedGround);
    RenderedSceneTest::TearDown();
  }

  // A cube world object of side s at p with a drawing buffer (every group lit by
  // the three lights); exterior with one reflecting plane when `plane` is given.
  int World(CVector p, float s, int status, const float* plane = nullptr) {
    CObject3D* o = PlacedCube("w", p, s, status);
    if (plane) {
      memcpy(o->Params, plane, 4 * sizeof(float));
      o->nPlanes = 1;
    }
    const int w = AddWorld(o);
    q->WorldVB[w] = Buffer(o, plane ? 1 : 0);
    q->AddedGround[w] = -1;
    return w;
  }
  int Added(CVector p, float s) {
    CObject3D* o = MakeCube("a", s);
    o->Coo = p;
    o->M.Id();
    o->M.Translation(p);
    o->InView = 1;
    const int n = AddAdded(o);
    q->AddedVB[n] = Buffer(o);
    q->AddedGround[n] = -1;
    q->AddedVisible[n] = 1;
    return n;
  }
  // Mirrors' groups are blended (ref 1): the stencil marks draw blended groups only.
  CVertexBuffer* Buffer(CObject3D* o, short ref = 0) {
    CVertexBuffer* vb = api->CreateMultiGroupFrom(o, 0x20008D);
    EXPECT_TRUE(vb);
    if (!vb) return vb;
    for (CIndicesSE* g = vb->groups.GetFirst(); g; g = vb->groups.GetNext()) g->tag = 7, g->ref = ref;
    std::string text = kOwnEffect;
    const char* message = vb->SetVertexProgram(&text[0]);
    EXPECT_EQ(message, nullptr) << message;
    return vb;
  }
  // Draws of one geometry.
  static std::vector<SeenDraw> Of(const std::vector<SeenDraw>& all, const CVertexBuffer* vb) {
    std::vector<SeenDraw> out;
    for (const SeenDraw& d : all)
      if (d.geometry == vb) out.push_back(d);
    return out;
  }
  std::vector<std::string> Names(const std::vector<SeenDraw>& draws) {
    std::vector<std::string> out;
    for (const SeenDraw& d : draws) out.push_back(EffectName(q, d.effect));
    return out;
  }
  // The render targets switched to, in order.
  static std::vector<int> Targets() {
    std::vector<int> out;
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (strcmp(DuzodLogAt(i)->name, "MTLSetRenderTarget") == 0) out.push_back(DuzodLogAt(i)->ints[0]);
    return out;
  }
};

void ExpectVector(const SeenDraw& d, const char* name, float x, float y, float z) {
  float v[4];
  ASSERT_TRUE(DrawVector(d, name, v)) << name;
  EXPECT_NEAR(v[0], x, 1e-4f) << name;
  EXPECT_NEAR(v[1], y, 1e-4f) << name;
  EXPECT_NEAR(v[2], z, 1e-4f) << name;
}

const float kFloor[4] = {0, 1, 0, 0};  // y = 0, facing up

void ExpectPoint(const CVector& got, const CVector& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

bool IsIdentity(const CMatrix& m) {
  for (int k = 0; k < 16; ++k)
    if (m.m[k] != (k % 5 == 0 ? 1.0f : 0.0f)) return false;
  return true;
}

const float kDown[4] = {0, -2, 0, 0};  // y = 0, normal down (not unit): the camera above is on its negative side
const float kUp[4] = {0, 1, 0, 0};     // y = 0, normal up

// ---------------------------------------------------------------------------
// Exterior reflections: preparing one.

class ExteriorReflectionTest : public EnvViewTest {
 protected:
  void SetUp() override {
    EnvViewTest::SetUp();
    Look(q->Camera, q->Target);
  }
  void Look(CVector eye, CVector target) {
    CMatrix v;
    v.View(eye, target - eye, 0);
    api->LoadViewMatrix(v);
  }
};

TEST_F(ExteriorReflectionTest, SwitchedOffChangesNothing) {
  World(CVector{0, 0, 0}, 4, 2, kDown);
  q->noExteriorReflections = 1;
  q->reflectionPlaneOn = 7;
  q->reflectionBoxMin = CVector{1, 2, 3};
  q->reflectionBoxMax = CVector{4, 5, 6};
  CMatrix before;
  before.Reflection(1, 0, 0, 0);
  api->LoadReflectionMatrix(before);
  DuzodClearLog();
  EXPECT_FALSE(q->IsExteriorReflection());
  EXPECT_EQ(DuzodLogCount(), 0) << Calls();
  EXPECT_EQ(q->reflectionPlaneOn, 7);
  ExpectPoint(q->reflectionBoxMin, CVector{1, 2, 3});
  ExpectPoint(q->reflectionBoxMax, CVector{4, 5, 6});
  EXPECT_EQ(memcmp(&api->reflection, &before, sizeof before), 0);
  EXPECT_EQ(q->mirrorObject, -1);
}

// The camera on the plane's positive side: every exterior mirror is drawn into the
// stencil (depth test ALWAYS, no colour), nothing is mirrored, the result is false.
TEST_F(ExteriorReflectionTest, CameraOnThePositiveSideOnlyMarksTheMirrors) {
  const int plain = World(CVector{0, 0, 0}, 4, 2);
  const int a = World(CVector{0, 0, 2}, 4, 2, kUp);
  const int b = World(CVector{0, 0, 400}, 4, 2, kUp);  // not qualifying (too far), still a mirror
  const int inner = World(CVector{3, 0, 0}, 4, 0, kUp);  // not exterior
  q->World[b]->InView = 0;
  CMatrix mirrored;
  mirrored.Reflection(0, 1, 0, 0);
  api->LoadReflectionMatrix(mirrored);
  StartRecordingDraws();
  EXPECT_FALSE(q->IsExteriorReflection());
  EXPECT_EQ(q->reflectionPlaneOn, 1);
  EXPECT_TRUE(IsIdentity(api->reflection));
  EXPECT_EQ(q->mirrorObject, -1);
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].geometry, q->WorldVB[a]);
  EXPECT_EQ(draws[1].geometry, q->WorldVB[b]);
  for (const SeenDraw& d : draws) {
    EXPECT_EQ(d.effect, d.geometry);  // the buffer's own effect
    EXPECT_EQ(d.record->depthStencil.depthCompareFunction, (duzod::UInteger)duzod::CompareFunctionAlways);
    EXPECT_EQ(d.record->pipeline.colour[0].writeMask_, (duzod::UInteger)duzod::ColorWriteMaskNone);
  }
  EXPECT_EQ(api->getState(104), 20);  // back to RENDER
  EXPECT_EQ(DuzodGetState()->depth_compare, 259);
  (void)plain, (void)inner;
}

// Two qualifying mirrors: the first prepares the reflection. Its plane (1, 2, 2, -6)
// mirrors (4, 5, 6) to (-4/9, -35/9, -26/9) (numpy); the box is exactly its own, and
// the box test then takes x and z only.
TEST_F(ExteriorReflectionTest, FirstQualifyingMirrorPreparesIt) {
  const float tilted[4] = {1, 2, 2, -6};
  World(CVector{0, 0, 0}, 4, 2);  // exterior without a plane
  const int first = World(CVector{0.5f, 1, 1.5f}, 1, 2, tilted);
  const float box[6] = {0, 1, 0, 2, 0, 3};
  memcpy(q->World[first]->Bounds, box, sizeof box);
  World(CVector{2, 0, 2}, 2, 2, kDown);
  q->reflectionToSurface = 0;
  api->stencilOn = 0;  // neither the stencil marks nor the surface
  EXPECT_TRUE(q->IsExteriorReflection());
  EXPECT_EQ(q->mirrorObject, first);
  EXPECT_EQ(q->reflectionPlaneOn, 0);
  EXPECT_NEAR(q->mirrorPlane.a, 1.0f / 3, 1e-6f);
  EXPECT_NEAR(q->mirrorPlane.b, 2.0f / 3, 1e-6f);
  EXPECT_NEAR(q->mirrorPlane.c, 2.0f / 3, 1e-6f);
  EXPECT_NEAR(q->mirrorPlane.d, -2.0f, 1e-6f);
  ExpectPoint(CVector{4, 5, 6} * api->reflection, CVector{-0.44444444f, -3.88888889f, -2.88888889f});
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesRangePass"), 0);
  EXPECT_EQ(q->reflectionBoxMin.x, 0.0f);
  EXPECT_EQ(q->reflectionBoxMin.y, 0.0f);
  EXPECT_EQ(q->reflectionBoxMin.z, 0.0f);
  EXPECT_EQ(q->reflectionBoxMax.x, 1.0f);
  EXPECT_EQ(q->reflectionBoxMax.y, 2.0f);
  EXPECT_EQ(q->reflectionBoxMax.z, 3.0f);

  const struct {
    const char* name;
    float box[6];
    bool in;
  } rows[] = {
      {"inside", {0.2f, 0.8f, 0.5f, 1, 1, 2}, true},
      {"wholly above in y", {0.2f, 0.8f, 10, 12, 1, 2}, true},
      {"wholly below in y", {0.2f, 0.8f, -12, -10, 1, 2}, true},
      {"touching x max", {1, 2, 0, 1, 1, 2}, true},
      {"beyond x max", {1.01f, 2, 0, 1, 1, 2}, false},
      {"before x min", {-2, -0.01f, 0, 1, 1, 2}, false},
      {"beyond z max", {0, 1, 0, 1, 3.01f, 4}, false},
      {"before z min", {0, 1, 0, 1, -2, -0.01f}, false},
      {"touching z min", {0, 1, 0, 1, -2, 0}, true},
  };
  CObject3D probe;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    memcpy(probe.Bounds, row.box, sizeof row.box);
    EXPECT_EQ(q->MiniMaxiRefl(&probe), row.in);
  }
  EXPECT_FALSE(q->MiniMaxiRefl(nullptr));
}

// What keeps a mirror from preparing the reflection.
TEST_F(ExteriorReflectionTest, WhichMirrorsQualify) {
  api->stencilOn = 0;
  const struct {
    const char* name;
    CVector at;
    int status, planes, inView;
    float radius;
    float mul;  // MUL_ZFAR_REFL
    bool ready;
  } rows[] = {
      {"near the target, in view", {0, 0, 20}, 2, 1, 1, 2, 1.5f, true},
      {"not in view", {0, 0, 20}, 2, 1, 0, 2, 1.5f, false},
      {"not exterior", {0, 0, 20}, 1, 1, 1, 2, 1.5f, false},
      {"no plane", {0, 0, 20}, 2, 0, 1, 2, 1.5f, false},
      {"y at target.y + zfar / 2", {0, 500, 20}, 2, 1, 1, 2, 1.5f, false},
      {"beyond zfar / 1.5 + 0.707 r", {0, 0, 668.5f}, 2, 1, 1, 2, 1.5f, false},
      {"within zfar / 1.5 + 0.707 r", {0, 0, 667.5f}, 2, 1, 1, 2, 1.5f, true},
      {"a divisor of 3 halves the distance", {0, 0, 400}, 2, 1, 1, 2, 3.0f, false},
      {"behind the camera", {0, 0, -40}, 2, 1, 1, 2, 1.5f, false},
  };
  const float savedMul = MUL_ZFAR_REFL;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int w = World(row.at, 2, row.status, kDown);
    q->World[w]->nPlanes = row.planes;
    q->World[w]->InView = row.inView;
    q->World[w]->Radius = row.radius;
    MUL_ZFAR_REFL = row.mul;
    q->mirrorObject = -1;
    EXPECT_EQ(q->IsExteriorReflection(), row.ready);
    EXPECT_EQ(q->mirrorObject, row.ready ? w : -1);
    EmptyScene(q);
    q->Renderer = api;
  }
  MUL_ZFAR_REFL = savedMul;
}

// The stencil form: the mirrors marked (lit ones by the ambient effect with
// "Ambient", light-mapped ones by their own effect), then a quad at the far plane
// resetting the depth inside the marks; the mirrored drawing follows in BOTH.
TEST_F(ExteriorReflectionTest, StencilFormMarksTheMirrorsAndResetsTheirDepth) {
  const int lit = World(CVector{0, 0, 20}, 2, 2, kDown);
  const int mapped = World(CVector{4, 0, 20}, 2, 2, kDown);
  World(CVector{-4, 0, 20}, 2, 0);
  q->WorldLightingMode[lit] = 1;
  q->World[lit]->VSParam.Init(1, 2, 3, 4);
  StartRecordingDraws();
  EXPECT_TRUE(q->IsExteriorReflection());
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].geometry, q->WorldVB[lit]);
  EXPECT_EQ(EffectName(q, draws[0].effect), "EFFECT_SCRIPT_AMBIENT");
  ExpectVector(draws[0], "Ambient", 0.1f, 0.2f, 0.3f);
  ExpectVector(draws[0], "VSParams", 1, 2, 3);
  EXPECT_EQ(draws[1].geometry, q->WorldVB[mapped]);
  EXPECT_EQ(draws[1].effect, draws[1].geometry);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(draws[k].record->pipeline.colour[0].writeMask_, (duzod::UInteger)duzod::ColorWriteMaskNone);
    EXPECT_EQ(draws[k].record->depthStencil.depthCompareFunction, (duzod::UInteger)duzod::CompareFunctionLessEqual);
  }
  EXPECT_EQ(draws[2].geometry, &api->quads);
  EXPECT_EQ(draws[2].record->depthStencil.depthCompareFunction, (duzod::UInteger)duzod::CompareFunctionGreater);
  EXPECT_TRUE(draws[2].record->depthStencil.depthWriteEnabled);
  EXPECT_EQ(draws[2].record->pipeline.colour[0].writeMask_, (duzod::UInteger)duzod::ColorWriteMaskNone);
  EXPECT_EQ(api->getState(104), 21);
  EXPECT_EQ(DuzodGetState()->stencil_mode, 26);
  EXPECT_EQ(DuzodGetState()->depth_compare, 259);
  EXPECT_TRUE(Targets().empty());
}

// ---------------------------------------------------------------------------
// Exterior reflections: the separate surface and the close.

// The mirrored scene goes to the reflection surface; the close blurs it through
// SECONDARY7 when the mirror's reflection value is above 0 ("PARAMS" = (0, factor,
// 1, 1 / value)) and always returns to the target it came from.
TEST_F(ExteriorReflectionTest, SurfaceFormAndItsClose) {
  const struct {
    const char* name;
    int startTarget;
    int scaling;
    int value;
    int surfaceMode;  // state 77: 1 for kind 8 value 36, 0 for 37
    std::vector<int> targets;
  } rows[] = {
      {"from the window, no blur", kWindow, 0, 0, 1, {50045, kWindow}},
      {"from the window, blurred", kWindow, 0, 4, 1, {50045, 50044, 50045, kWindow}},
      {"from a surface", 50040, 0, 0, 0, {50040, 50045, 50040}},
      {"from a surface, scaled", 50040, 1, 0, 1, {50040, 50045, 50040}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int w = World(CVector{0, 0, 20}, 2, 2, kDown);
    q->World[w]->ReflectionNb[0] = row.value;
    q->World[w]->ReflectionStep[0] = 0.25f;
    q->reflectionToSurface = 1;
    q->reflectionSurface = 50045;
    q->reflectionSurfaceTexture = -8;
    q->waterEffectScaling = row.scaling;
    StartRecordingDraws();
    api->SetParams(9, row.startTarget);
    EXPECT_TRUE(q->IsExteriorReflection());
    EXPECT_EQ(q->reflectionSavedTarget, row.startTarget);
    EXPECT_EQ(api->getState(77), row.surfaceMode);
    EXPECT_EQ(api->getState(74), 50045);
    EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesRangePass"), 0);  // no stencil marks
    const std::vector<SeenDraw> before = SeenDraws();
    q->CloseGrugeReflection();
    EXPECT_EQ(Targets(), row.targets);
    EXPECT_EQ(api->getState(74), row.startTarget);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size() - before.size(), row.value > 0 ? 2u : 0u);
    if (row.value > 0) {
      const SeenDraw& blur = draws[before.size()];
      EXPECT_EQ(EffectName(q, blur.effect), "EFFECT_SCRIPT_SHADER_DOF");
      float params[4];
      ASSERT_TRUE(DrawVector(blur, "PARAMS", params));
      EXPECT_FLOAT_EQ(params[0], 0);
      EXPECT_FLOAT_EQ(params[1], 0.25f);
      EXPECT_FLOAT_EQ(params[2], 1);
      EXPECT_FLOAT_EQ(params[3], 0.25f);
    }
    EXPECT_EQ(api->getState(104), 20);
    EmptyScene(q);
    q->Renderer = api;
  }
}

// Without the surface form, the close clears depth and stencil while culling is
// inverted, and touches neither otherwise.
TEST_F(ExteriorReflectionTest, CloseClearsDepthAndStencilOnlyWhileInverted) {
  for (int inverse = 0; inverse < 2; ++inverse) {
    SCOPED_TRACE(inverse);
    q->inverseCulling = inverse;
    DuzodClearLog();
    q->CloseGrugeReflection();
    EXPECT_EQ(DuzodCountCalls("MTLClearZBuffer") + DuzodCountCalls("MTLClearStencilBuffer") > 0, inverse == 1)
        << Calls();
    EXPECT_TRUE(Targets().empty());
  }
}

// ---------------------------------------------------------------------------
// Render-target operations.

// The physics water plane is the first plane of the first exterior world object that
// has one, stored normalised with response minus its strength (1) and friction 0.5;
// none without such an object.
TEST_F(EnvViewTest, PhysicsWaterFromTheFirstExteriorMirror) {
  const float tilted[4] = {0, 2, 0, -4};
  CPhysic physics;
  EXPECT_FALSE(q->SetEnvPhysicWater(&physics));
  World(CVector{0, 0, 0}, 2, 1, kDown);   // not exterior
  World(CVector{5, 0, 0}, 2, 2);          // exterior, no plane
  World(CVector{9, 0, 0}, 2, 2, tilted);  // the one
  World(CVector{12, 0, 0}, 2, 2, kDown);
  ASSERT_TRUE(q->SetEnvPhysicWater(&physics));
  ASSERT_EQ(physics.nPlanes, 1);
  EXPECT_EQ(physics.planes[0].b, 1.0f);
  EXPECT_EQ(physics.planes[0].d, -2.0f);
  EXPECT_EQ(physics.planeResponse[0], -1.0f);
  EXPECT_EQ(physics.planeFriction[0], 0.5f);
  // A water plane of strength 2 stores -2; a full table takes no more.
  physics.ResetScenePlanes();
  EXPECT_TRUE(physics.AddPlanWater(0, -1, 0, 0, 2, 0.25f));
  EXPECT_EQ(physics.planeResponse[0], -2.0f);
  physics.nPlanes = PHYSIC_PLANES;
  EXPECT_FALSE(physics.AddPlanWater(0, 1, 0, 0, 1, 0));
  EXPECT_EQ(physics.nPlanes, PHYSIC_PLANES);
}

TEST_F(EnvViewTest, RenderModeAndTheWayBack) {
  for (int inverse = 0; inverse < 2; ++inverse) {
    q->inverseCulling = inverse;
    api->SetParams(12, 265);
    q->SetRenderTarget();
    EXPECT_EQ(api->getState(104), inverse ? 21 : 20);
    EXPECT_EQ(DuzodGetState()->stencil_mode, inverse ? 26 : 265);
  }

  // Back to the window: the stored view size when there is one, else the window.
  const struct {
    const char* name;
    int target;
    int stored[2];
    float viewport[4];
  } rows[] = {
      {"window, stored 32 x 24", kWindow, {32, 24}, {0, 0, 32, 24}},
      {"window, nothing stored", kWindow, {-1, -1}, {0, 0, 64, 48}},
      {"a surface", 50045, {32, 24}, {0, 0, 64, 48}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    api->SetParams(9, 50044);
    api->SetViewport(0, 0, 5, 5);
    api->projSize[0] = row.stored[0];
    api->projSize[1] = row.stored[1];
    q->BackToDrawingSurface(row.target);
    EXPECT_EQ(api->getState(74), row.target);
    if (row.target == kWindow) {
      for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(DuzodGetState()->viewport[k], row.viewport[k]) << k;
    } else {
      EXPECT_EQ(api->getState(77), 1);
    }
  }
}


// ---------------------------------------------------------------------------
// Environment views.

class EnviroTest : public EnvViewTest {
 protected:
  CMatrix mirror;
  int environmentTexture = 0;
  void SetUp() override {
    EnvViewTest::SetUp();
    environmentTexture = q->environmentTexture;
    mirror.Reflection(1, 0, 0, 0);
    api->LoadReflectionMatrix(mirror);
    api->projSize[0] = 40, api->projSize[1] = 30;
  }
  void Link(int from, int to) { q->worldAdjacency[from][q->worldAdjacencyCount[from]++] = (short)to; }
  void Lights(int w, int a, int b, int c) {
    q->World[w]->Properties[0] = a, q->World[w]->Properties[1] = b, q->World[w]->Properties[2] = c;
  }
  void Carry(int n, CVector local, float r, float g, float b, float att, float range) {
    CObjectLight& l = q->Added[n]->Lights[0];
    l.Pos = local;
    l.Color.Init(r, g, b);
    l.Att = att;
    l.Range = range;
  }
  void TearDown() override {
    memset(q->worldAdjacencyCount, 0, sizeof q->worldAdjacencyCount);
    q->environmentTexture = environmentTexture;
    EnvViewTest::TearDown();
  }
  int Flares(const std::vector<SeenDraw>& draws) { return (int)Of(draws, &api->quads).size(); }
  static void ExpectMatrixX(const SeenDraw& d, const char* name, float m0) {
    float m[16];
    ASSERT_TRUE(DrawMatrix(d, name, m)) << name;
    EXPECT_FLOAT_EQ(m[0], m0) << name;
  }
  static void ExpectFirst(const SeenDraw& d, const char* name, float x) {
    float v[4];
    ASSERT_TRUE(DrawVector(d, name, v)) << name;
    EXPECT_NEAR(v[0], x, 1e-5f) << name;
  }
};

// From the eye in room 0 the walk reaches rooms 1 and 2, not 3. Room 0 (exterior,
// no own light) gets ambient, the sun 100 units up its direction, its second
// light; room 1 (inside) the second ambient and its lights 0 and 2; room 2 is
// light-mapped. Every reached room then gets the light carried by the added object
// standing in room 1, drawn with the light buffer for room 2. Flares: the four
// lights in front of the eye and the sun.
TEST_F(EnviroTest, ScriptViewLightsTheReachedWorldObjects) {
  const int room = World(CVector{0, 0, 5}, 20, 2);
  const int inner = World(CVector{0, 0, 30}, 2, 1);
  const int mapped = World(CVector{5, 0, 30}, 2, 0);
  const int far = World(CVector{500, 0, 500}, 2, 2);
  Link(room, inner);
  Link(room, mapped);
  q->WorldLightingMode[room] = q->WorldLightingMode[inner] = q->WorldLightingMode[far] = 1;
  q->WorldDynamicVB[mapped] = Buffer(q->World[mapped]);
  Lights(room, -666, 1, -1);
  Lights(inner, 0, -1, 2);
  Lights(far, 0, 1, 2);
  q->World[room]->VSParam.Init(1, 2, 3, 4);
  api->SetLightPoint(0, CVector{0, 2, 20}, 1, 0, 0, 2, 10);
  api->SetLightPoint(1, CVector{3, 2, 20}, 0, 1, 0, 4, 20);
  api->SetLightPoint(2, CVector{-3, 2, 20}, 0, 0, 1, 5, 30);
  api->SetLightPoint(3, CVector{0, 2, -20}, 1, 1, 1, 5, 30);  // behind the eye: no flare
  api->lightCount = 4;
  const int walker = Added(CVector{0, 1, 30}, 1);
  q->AddedGround[walker] = inner;
  Carry(walker, CVector{1, 0, 0}, 0.2f, 0.4f, 0.6f, 2.5f, 8);
  const int stray = Added(CVector{500, 1, 500}, 1);
  q->AddedGround[stray] = far;
  q->World[far]->InView = 0;
  Carry(stray, CVector{0, 0, 0}, 1, 1, 1, 1, 1);
  q->DayLightVector = CVector{0, -3, -4};

  StartRecordingDraws();
  q->DrawEnviro(CVector{0, 0, 10}, CVector{0, 0, 0}, 1);
  const std::vector<SeenDraw> draws = SeenDraws();
  CVertexBuffer* lit = q->currentBumpWOEffects(0);
  CVertexBuffer* day = q->currentBumpWOEffects(2);
  CVertexBuffer* ambient = q->SceneEffects[FX_AMBIENT];

  const std::vector<SeenDraw> r0 = Of(draws, q->WorldVB[room]);
  ASSERT_EQ(r0.size(), 4u);
  EXPECT_EQ(r0[0].effect, ambient);
  ExpectVector(r0[0], "Ambient", 0.1f, 0.2f, 0.3f);
  ExpectVector(r0[0], "VSParams", 1, 2, 3);
  ExpectMatrixX(r0[0], "REFLEC", 1);
  EXPECT_EQ(r0[1].effect, day);  // the daylight effect takes "Color" of the sun's slot, 5
  ExpectVector(r0[1], "Color", 0.9f, 0.8f, 0.7f);
  const CLight3D& sun = api->lights[5];
  ExpectPoint(CVector{sun.pos[0], sun.pos[1], sun.pos[2]}, CVector{0, 60, 85});
  EXPECT_FLOAT_EQ(sun.attenuation, 0.002f);
  EXPECT_FLOAT_EQ(sun.range, 50);
  EXPECT_EQ(r0[2].effect, lit);
  ExpectVector(r0[2], "Light", 3, 2, 20);
  ExpectFirst(r0[2], "Attenuation", 0.25f);
  ExpectMatrixX(r0[2], "REFLEC", -1);  // the interface's reflection matrix
  EXPECT_EQ(r0[3].effect, lit);
  ExpectVector(r0[3], "Light", 1, 1, 30);
  ExpectFirst(r0[3], "Attenuation", 0.4f);
  ExpectMatrixX(r0[3], "REFLEC", 1);

  const std::vector<SeenDraw> r1 = Of(draws, q->WorldVB[inner]);
  ASSERT_EQ(r1.size(), 4u);
  EXPECT_EQ(r1[0].effect, ambient);
  ExpectVector(r1[0], "Ambient", 0.4f, 0.5f, 0.6f);
  ExpectVector(r1[1], "Light", 0, 2, 20);
  ExpectVector(r1[2], "Light", -3, 2, 20);
  ExpectVector(r1[2], "Color", 0, 0, 1);
  ExpectVector(r1[3], "Light", 1, 1, 30);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(r1[(size_t)k].effect, lit);

  const std::vector<SeenDraw> r2 = Of(draws, q->WorldVB[mapped]);
  ASSERT_EQ(r2.size(), 1u);
  EXPECT_EQ(r2[0].effect, r2[0].geometry);
  const std::vector<SeenDraw> r2l = Of(draws, q->WorldDynamicVB[mapped]);
  ASSERT_EQ(r2l.size(), 1u);
  ExpectVector(r2l[0], "Light", 1, 1, 30);

  EXPECT_TRUE(Of(draws, q->WorldVB[far]).empty());
  EXPECT_FALSE(Of(draws, q->AddedVB[walker]).empty());
  EXPECT_TRUE(Of(draws, q->AddedVB[stray]).empty());
  EXPECT_EQ(Flares(draws), 5);

  // What the view leaves as it found it.
  EXPECT_EQ(api->lightCount, 4);
  EXPECT_EQ(api->focal, 1.0f);
  EXPECT_EQ(api->projSize[0], 40);
  EXPECT_EQ(api->projSize[1], 30);
  EXPECT_EQ(memcmp(&api->reflection, &mirror, sizeof mirror), 0);
}

// The glass form looks from the glass object with no mirror in force and adds
// "Range"; it draws the plain added objects standing on reached world objects,
// visible or not, never itself; the script form skips glass standing on a world
// object and what is hidden.
TEST_F(EnviroTest, GlassObjectsInEnvironmentViews) {
  const int room = World(CVector{0, 0, 5}, 20, 2);
  q->WorldLightingMode[room] = 1;
  Lights(room, 0, -1, -1);
  api->SetLightPoint(0, CVector{0, 2, 20}, 1, 1, 1, 2, 10);
  api->lightCount = 1;
  const int viewer = Added(CVector{0, 0, 0}, 1);
  q->Added[viewer]->Status = 4;
  const int standing = Added(CVector{1, 0, 8}, 1);
  q->AddedGround[standing] = room;
  const int tiedGlass = Added(CVector{-1, 0, 8}, 1);
  q->Added[tiedGlass]->Status = 4;
  q->AddedGround[tiedGlass] = room;
  const int loose = Added(CVector{0, 1, 8}, 1);
  const int hidden = Added(CVector{0, -1, 8}, 1);
  q->AddedGround[hidden] = room;
  q->AddedVisible[hidden] = 0;

  const struct {
    const char* name;
    bool glass;
    int modeBefore;
    std::vector<int> drawn;
    float reflec;  // "REFLEC" of the light pass, element 0
    bool range;
  } rows[] = {
      {"glass form, from RENDER", true, 20, {standing, hidden}, 1, true},
      {"glass form, from BOTH", true, 21, {standing, hidden}, 1, true},
      {"script form", false, 20, {viewer, standing, loose}, -1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    api->SetParams(9, row.modeBefore);
    q->drawingEnviro = row.glass ? 1 : 0;  // no glass drawn by the script form renders its own view
    q->environmentTexture = 5;
    StartRecordingDraws();
    if (row.glass) q->DrawEnviro(CVector{0, 0, 10}, viewer);
    else q->DrawEnviro(CVector{0, 0, 10}, CVector{0, 0, 0}, 1);
    const std::vector<SeenDraw> draws = SeenDraws();
    std::vector<int> drawn;
    for (int n = 0; n < q->nbAdded; ++n)
      if (!Of(draws, q->AddedVB[n]).empty()) drawn.push_back(n);
    EXPECT_EQ(drawn, row.drawn);
    const std::vector<SeenDraw> r = Of(draws, q->WorldVB[room]);
    ASSERT_EQ(r.size(), 2u);
    ExpectMatrixX(r[1], "REFLEC", row.reflec);
    float range[4] = {0, 0, 0, 0};
    const bool hasRange = DrawVector(r[1], "Range", range) && range[0] != 0;
    EXPECT_EQ(hasRange, row.range);
    if (row.range) {
      EXPECT_FLOAT_EQ(range[0], 10);
      EXPECT_FLOAT_EQ(range[1], 7);
      EXPECT_FLOAT_EQ(range[2], 0.33333333f);
    }
    EXPECT_EQ(q->drawingEnviro, row.glass ? 1 : 0);
    EXPECT_EQ(api->getState(104), row.glass ? row.modeBefore : 20);
    EXPECT_EQ(memcmp(&api->reflection, &mirror, sizeof mirror), 0);
    q->SceneEffects[FX_SEL_BUMPWO]->setVector("Range", CVector{0, 0, 0});
  }
  EXPECT_EQ(DuzodGetState()->stencil_mode, 265);
}

// A clone being drawn gives its two vectors in place of the object's.
TEST_F(EnviroTest, CloneVectorsReplaceTheObjects) {
  const int room = World(CVector{0, 0, 5}, 20, 2);
  q->WorldLightingMode[room] = 1;
  q->World[room]->VSParam.Init(1, 2, 3, 4);
  q->World[room]->PSParam.Init(5, 6, 7, 8);
  q->actualCloneIndex = 3;
  q->actualCloneVSParams.Init(9, 8, 7, 6);
  q->actualClonePSParams.Init(5, 4, 3, 2);
  StartRecordingDraws();
  q->DrawEnviro(CVector{0, 0, 10}, CVector{0, 0, 0}, 1);
  const std::vector<SeenDraw> r = Of(SeenDraws(), q->WorldVB[room]);
  ASSERT_FALSE(r.empty());
  ExpectVector(r[0], "VSParams", 9, 8, 7);
  ExpectVector(r[0], "PSParams", 5, 4, 3);
}

// Without world objects an exterior added object (or one taking another's keys)
// lit by the day light is drawn with the sun in the next light slot: 100 units up
// the unit daylight direction from its centre, attenuation 0.000025, range 5000;
// with world objects never. The slot is given back after the draw; with a full
// table no sun is added and the object is still drawn.
TEST_F(EnviroTest, SunOnExteriorAddedObjectsOnlyWithoutWorldObjects) {
  const struct {
    const char* name;
    bool world;
    int status2, keySource;
    int lights;
    bool sun;
  } rows[] = {
      {"exterior", false, 2, -1, 2, true},
      {"exterior, other bits set", false, 6, -1, 2, true},
      {"inside", false, 1, -1, 2, false},
      {"inside, another's keys", false, 1, 1, 2, true},
      {"inside, key source outside the table", false, 1, 99, 2, false},
      {"exterior, a world object in the scene", true, 2, -1, 2, false},
      {"exterior, full light table", false, 2, -1, RENDER_LIGHTS, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.world) World(CVector{100, 0, 100}, 2, 2);
    const int n = Added(CVector{0, 2, 8}, 1);
    const int other = Added(CVector{0, 2, 50}, 1);  // inside, drawn without the sun
    q->Added[other]->Status2 = 1;
    q->Added[other]->Impostor = -1;
    q->Added[n]->Status2 = row.status2;
    q->Added[n]->Impostor = row.keySource;
    q->Added[n]->BoxCenter = CVector{0, 1, 0};
    q->DayLightVector = CVector{0, -3, -4};
    const int slot = row.lights < RENDER_LIGHTS ? row.lights : RENDER_LIGHTS - 1;
    api->SetLightPoint(slot, CVector{-1, -1, -1}, 0, 0, 0, 7, 7);
    api->lightCount = row.lights;
    StartRecordingDraws();
    q->DrawEnviro(CVector{0, 0, 10}, CVector{0, 0, 0}, 1);
    // The exterior drawing's day ambient pass with the sun, else the ambient pass.
    const std::vector<std::string> want = {row.sun ? "EFFECT_SCRIPT_BUMPWO_D_AMB" : "EFFECT_SCRIPT_AMBIENT"};
    EXPECT_EQ(Names(Of(SeenDraws(), q->AddedVB[n])), want);
    EXPECT_EQ(api->lightCount, row.lights);
    const CLight3D& l = api->lights[slot];
    if (row.sun) {
      ExpectPoint(CVector{l.pos[0], l.pos[1], l.pos[2]}, CVector{0, 63, 88});
      EXPECT_FLOAT_EQ(l.attenuation, 0.000025f);
      EXPECT_FLOAT_EQ(l.range, 5000);
      EXPECT_FLOAT_EQ(l.color[0], 0.9f);
    } else {
      ExpectPoint(CVector{l.pos[0], l.pos[1], l.pos[2]}, CVector{-1, -1, -1});
      EXPECT_FLOAT_EQ(l.attenuation, 7);
    }
    EmptyScene(q);
    q->Renderer = api;
  }
}

// A full light table: neither the carried lights nor the sun of a world object
// without its own light are added; the sun pass is left out.
TEST_F(EnviroTest, FullLightTableAddsNoTemporaryLight) {
  const int room = World(CVector{0, 0, 5}, 20, 2);
  q->WorldLightingMode[room] = 1;
  Lights(room, -666, -1, -1);
  const int walker = Added(CVector{0, 1, 3}, 1);
  q->AddedGround[walker] = room;
  Carry(walker, CVector{1, 0, 0}, 1, 1, 1, 2, 8);
  api->SetLightPoint(RENDER_LIGHTS - 1, CVector{-1, -1, -1}, 0, 0, 0, 7, 7);
  api->lightCount = RENDER_LIGHTS;
  StartRecordingDraws();
  q->DrawEnviro(CVector{0, 0, 10}, CVector{0, 0, 0}, 1);
  const std::vector<SeenDraw> r = Of(SeenDraws(), q->WorldVB[room]);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].effect, q->SceneEffects[FX_AMBIENT]);
  EXPECT_EQ(api->lightCount, RENDER_LIGHTS);
  EXPECT_FLOAT_EQ(api->lights[RENDER_LIGHTS - 1].attenuation, 7);
}

}  // namespace
