// Environment views and exterior reflections on the recording back end: what
// reaches the device (render states, target switches, clears, draws with their
// effects and parameters) and what the scene and the interface keep afterwards.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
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
    api->SetTileSecondary(6, 32, 16);  // SECONDARY7, the blur surface
    api->SetTileSecondary(7, 64, 48);  // SECONDARY8, the reflection surface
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
    q->ViewMatrix.Id();
    api->lightCount = 0;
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
    CObject3D* o = MakeCube("w", s);
    o->Coo = p;
    o->Rot = CVector{0, 0, 0};
    o->M.Id();
    o->M.Translation(p);
    o->Status = status;
    o->InView = 1;
    o->Radius = s;
    const float h = s / 2;
    const float box[6] = {p.x - h, p.x + h, p.y - h, p.y + h, p.z - h, p.z + h};
    memcpy(o->Bounds, box, sizeof box);
    for (int k = 0; k < 3; ++k) o->Properties[k] = -1;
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

[[maybe_unused]] void ExpectVector(const SeenDraw& d, const char* name, float x, float y, float z) {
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
}  // namespace
