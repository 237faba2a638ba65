// One scene frame on the recording device: the pass chain by shadow method, the
// forced method and the registered secondary scenes, their fixed lights, what
// the frame changes only while it runs, and the ambient image that the direct
// and soft passes draw of it.
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "render/api.h"
#include "scene/effectslots.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

class FrameDraw : public RenderedSceneTest {
 protected:
  std::vector<QEL::DrawPassNote> notes;
  std::vector<std::unique_ptr<QEL>> others;
  std::vector<std::unique_ptr<SecondaryScene>> slots;
  CVector savedMulti;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->SetProjection();
    savedMulti = VECTOR_MULTI;
    VECTOR_MULTI = CVector{0.5f, 3.0f, 0.25f};
    q->shadowsMethod = 1;
    q->drawMethodStatic = -1;
    q->ZFarShadows = 100;
    q->shaders_init();
    q->drawPassLog = &notes;
  }
  void TearDown() override {
    q->drawPassLog = nullptr;
    q->SecondaryScenes.Free();
    for (auto& s : others) s->Renderer = nullptr;
    q->shaders_kill();
    VECTOR_MULTI = savedMulti;
    q->LoadedAsSecondary = 0;
    q->shadowMappingPrecision = 0;
    q->dayLightOff = 0;  // a drawn frame ends with the daylight off
    RenderedSceneTest::TearDown();
  }

  // A secondary scene registered with q, with `lights` lights of its own.
  SecondaryScene* Secondary(int lights, bool fixed) {
    others.emplace_back(new QEL);
    QEL* s = others.back().get();
    s->Renderer = api;
    s->nbLights = lights;
    for (int i = 0; i < lights; ++i) {
      s->LightCopies[i].Position = CVector{(float)i, 10, 0};
      s->LightCopies[i].Color[0] = s->LightCopies[i].Color[1] = s->LightCopies[i].Color[2] = 1;
      s->LightCopies[i].Attenuation = 1;
      s->LightCopies[i].Range = 50;
      s->LightPenumbra[i] = 0.5f;
    }
    slots.emplace_back(new SecondaryScene);
    slots.back()->scene = s;
    slots.back()->fixedLights = fixed ? 1 : 0;
    q->registerSecondaryScene(slots.back().get());
    return slots.back().get();
  }

  void Frame(bool lowRender = false) {
    ASSERT_TRUE(api->BEGIN());
    q->Draw(CVector{0, 0, 0}, CVector{0, 0, 10}, 64, 48, 0, false, false, false, false, 0, lowRender);
    api->END();
  }
  std::string Passes() const {
    std::string out;
    for (const auto& n : notes) out += std::string(out.empty() ? "" : " ") + n.pass;
    return out;
  }
};

// Methods 0 to 3 run their pass alone; another value runs none, and the secondary
// scenes' fixed lights are drawn all the same, each in the slot the next light takes.
TEST_F(FrameDraw, OnePassPerMethodThenTheSecondaryLights) {
  const struct {
    int method;
    const char* passes;
  } rows[] = {{0, "DrawSTENCIL"},
              {1, "DrawSHDMAP"},
              {2, "DrawDIRECTSHDMAP"},
              {3, "DrawSOFTSHDMAP"},
              {4, ""},
              {-1, ""}};
  Secondary(2, true);
  Secondary(3, false);  // not fixed: adds nothing
  api->lightCount = 5;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    notes.clear();
    q->shadowsMethod = row.method;
    Frame();
    std::string expected = row.passes;
    expected += std::string(expected.empty() ? "" : " ") + "DrawDynamicLight DrawDynamicLight";
    EXPECT_EQ(Passes(), expected);
    for (const auto& n : notes) {
      if (std::string(n.pass) == "DrawDynamicLight") {
        EXPECT_EQ(n.light, 5);
      }
    }
    EXPECT_EQ(q->shadowsMethod, row.method);
    EXPECT_EQ(api->lightCount, 5);
    // The last light drawn stays in the slot.
    EXPECT_EQ(api->lights[5].pos[0], 1.0f);
  }
  EXPECT_EQ(DuzodValidationFailures(), 0);
}

// A forced method draws the frame and every registered secondary scene with it;
// all of them end the frame with the main scene's own method.
TEST_F(FrameDraw, ForcedMethodHoldsOnlyForTheFrame) {
  QEL* a = Secondary(0, true)->scene;
  QEL* b = Secondary(0, false)->scene;
  a->shadowsMethod = 3;
  b->shadowsMethod = 2;
  q->shadowsMethod = 0;
  q->drawMethodStatic = 1;
  Frame();
  EXPECT_EQ(Passes(), "DrawSHDMAP");
  EXPECT_EQ(notes[0].method, 1);
  EXPECT_EQ(q->shadowsMethod, 0);
  EXPECT_EQ(a->shadowsMethod, 0);
  EXPECT_EQ(b->shadowsMethod, 0);
  EXPECT_EQ(q->drawMethodStatic, 1);
}

// A secondary scene drawn on its own lights nothing of the others and leaves
// their methods alone.
TEST_F(FrameDraw, ASecondarySceneDrawsNoSecondaryLights) {
  QEL* a = Secondary(2, true)->scene;
  a->shadowsMethod = 3;
  q->LoadedAsSecondary = 1;
  q->drawMethodStatic = 2;
  Frame();
  EXPECT_EQ(Passes(), "DrawDIRECTSHDMAP");
  EXPECT_EQ(a->shadowsMethod, 3);
}

// The low-render flag raises the precision to 2 for the frame only; VECTOR_MULTI.y
// is 2048 times larger only inside it; exteriorMulti keeps the frame's values, and
// the day light's shadow maps take them (savedMultiplier).
TEST_F(FrameDraw, FrameValuesAndWhatIsPutBack) {
  const struct {
    int precision;
    bool low;
    int inside;
  } rows[] = {{0, true, 2}, {1, true, 2}, {2, true, 2}, {0, false, 0}, {1, false, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.precision * 10 + row.low);
    notes.clear();
    q->shadowMappingPrecision = row.precision;
    Frame(row.low);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].precision, row.inside);
    EXPECT_EQ(q->shadowMappingPrecision, row.precision);
    EXPECT_EQ(notes[0].multiY, 3.0f * 2048);
    EXPECT_EQ(VECTOR_MULTI.y, 3.0f);
  }
  EXPECT_FLOAT_EQ(q->exteriorMulti.x, 0.013f / 160.0f);
  EXPECT_EQ(q->exteriorMulti.y, 3.0f * 2048);
  EXPECT_FLOAT_EQ(q->exteriorMulti.z, 0.013f / 160.0f / 256.0f);
  EXPECT_EQ(q->savedMultiplier.x, q->exteriorMulti.x);
  EXPECT_EQ(q->savedMultiplier.y, q->exteriorMulti.y);
  EXPECT_EQ(q->savedMultiplier.z, q->exteriorMulti.z);
  EXPECT_EQ(LIGHTDIST, 160.0f);
}

// The view's far corners at the shadow distance, clockwise from the top left,
// and the effects' context stamps.
TEST_F(FrameDraw, ViewCornersAndContextStamps) {
  CMatrix view;
  view.Id();
  api->LoadViewMatrix(view);
  Frame();
  EXPECT_EQ(q->viewPyramid[0].x, 0.0f);
  for (int k = 1; k <= 4; ++k) {
    const CVector d = q->viewPyramid[k] - q->viewPyramid[0];
    EXPECT_NEAR(sqrtf(d.x * d.x + d.y * d.y + d.z * d.z), 100.0f, 1e-3f) << k;
  }
  // Looking down z: the top edge's corners differ in x only, the right edge's in y.
  EXPECT_LT(q->viewPyramid[1].x, q->viewPyramid[2].x);
  EXPECT_NEAR(q->viewPyramid[1].y, q->viewPyramid[2].y, 1e-3f);
  EXPECT_NEAR(q->viewPyramid[3].x, q->viewPyramid[2].x, 1e-3f);
  EXPECT_NE(q->viewPyramid[3].y, q->viewPyramid[2].y);
  int stamped = 0;
  for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n)
    if (q->EffectRegister[n] && *q->EffectRegister[n]) {
      EXPECT_EQ((*q->EffectRegister[n])->contextStamp, -555) << n;
      ++stamped;
    }
  EXPECT_GT(stamped, 0);
  q->resetContexts(7);
  EXPECT_EQ(q->SceneEffects[FX_FLAT]->contextStamp, 7);
}

// A full light table takes no secondary light: nothing is written past it.
TEST_F(FrameDraw, AFullLightTableTakesNoSecondaryLight) {
  Secondary(2, true);
  api->lightCount = RENDER_LIGHTS;
  Frame();
  EXPECT_EQ(Passes(), "DrawSHDMAP");
  EXPECT_EQ(api->lightCount, RENDER_LIGHTS);
}

// The frame's parameters on the day-light and environment effects.
TEST_F(FrameDraw, DayLightParameters) {
  q->shadowsMethod = 3;
  q->shaders_init();
  q->DayLightVector = CVector{0, -1, 0};
  q->DayLightColor.Init(0.5f, 0.25f, 0.125f);
  q->Ambient.Init(0.1f, 0.2f, 0.3f);
  Frame();
  const Env* light = drawfixture::Parameter(q->SceneEffects[FX_BUMPWO_D_BASIC], "LightDir");
  ASSERT_TRUE(light);
  EXPECT_EQ(light->value_vector[1], 1.0f);
  const Env* ambient = drawfixture::Parameter(q->SceneEffects[FX_BUMP_ENVMAP_ONE_SOFT], "Ambient");
  ASSERT_TRUE(ambient);
  EXPECT_EQ(ambient->value_vector[2], 0.3f);
}

// The direct and soft frames draw the scene's visible world objects: a light-mapped
// one through the fixed path, a smoothed exterior one with the day light folded
// into its ambient (the frame casts no shadows), a hidden one not at all.
TEST_F(FrameDraw, TheDirectPassesDrawTheAmbientImage) {
  q->shadowsMethod = 3;
  q->shaders_init();
  CObject3D* a = MakeCube("a", 1);
  CObject3D* b = MakeCube("b", 1);
  CObject3D* c = MakeCube("c", 1);
  for (CObject3D* o : {a, b, c}) {
    o->M.Id();
    o->M.Translation(CVector{0, 0, 5});
    o->InView = 1;
    o->Status5 = 1;
    q->WorldVisible[AddWorld(o)] = 1;
  }
  b->Status = 2;
  c->Status5 = 0;
  // The first as the scene reader builds a light-mapped object's buffer.
  for (int i = 0; i < 3; ++i) q->WorldVB[i] = api->CreateMultiGroupFrom(q->World[i], i ? 0x900D : 0x20008D);
  q->WorldLightingMode[0] = 0;
  q->WorldLightingMode[1] = 1;
  q->Ambient.Init(0.25f, 0.5f, 0.75f);
  for (int method : {2, 3}) {
    SCOPED_TRACE(method);
    notes.clear();
    q->shadowsMethod = method;
    StartRecordingDraws();
    api->statDraws = 0;
    Frame();
    EXPECT_EQ(Passes(), method == 2 ? "DrawDIRECTSHDMAP" : "DrawSOFTSHDMAP");
    // The light-mapped one's built-in light-map effect is not compiled on the
    // recording device: it reaches the draw path, the device sees the lit one.
    int lit = 0;
    for (const SeenDraw& d : SeenDraws()) {
      ASSERT_NE(d.geometry, q->WorldVB[2]);
      if (d.geometry != q->WorldVB[1]) continue;
      ++lit;
      EXPECT_EQ(EffectName(q, d.effect), "EFFECT_SCRIPT_BUMPWO_D_AMB");
      float v[4];
      ASSERT_TRUE(DrawVector(d, "Ambient", v));
      EXPECT_EQ(v[2], 0.75f);
    }
    EXPECT_GT(lit, 0);
    EXPECT_GT(api->statDraws, lit);
  }
  EXPECT_EQ(DuzodValidationFailures(), 0);
  q->WorldLightingMode[1] = 0;
  for (int i = 0; i < 3; ++i) q->WorldVisible[i] = 0;
}

}  // namespace

namespace {

// The direct and soft frames draw a visible interior added object and its clone
// once each in the ambient image (no light reaches them), a hidden one not at all,
// and leave no light slot.
TEST_F(FrameDraw, TheDirectPassesDrawAddedObjectsAndClones) {
  CMatrix view;
  view.View(CVector{0, 0, -10}, CVector{0, 0, 1}, 0);
  api->LoadViewMatrix(view);
  api->focal = 1;
  api->SetProjection();
  q->Camera = CVector{0, 0, -10};
  q->ZFar = 1000;
  q->Clipping = 1;
  q->shadowsMethod = 3;
  q->shaders_init();
  CObject3D* a = MakeCube("a", 1);
  CObject3D* hidden = MakeCube("hidden", 1);
  for (CObject3D* o : {a, hidden}) {
    o->Radius = 1;
    o->InView = 1;
    o->Status2 = 0;  // interior: no day light
    for (int k = 0; k < 3; ++k) o->Properties[k] = o->Properties[16 + k] = -1;
    const int n = AddAdded(o);
    q->CreateVertexBufferAdded(n, 0);
    q->AddedGround[n] = -1;
    q->AddedVisible[n] = 1;
  }
  q->AddedVisible[1] = 0;
  q->resetClones();
  q->Clones[0].Source = 0;
  q->Clones[0].CloneKind = 2;
  q->Clones[0].Position = CVector{2, 0, 0};
  q->nbClones = 1;
  q->clonesEnabled = 1;
  for (int method : {2, 3}) {
    SCOPED_TRACE(method);
    q->shadowsMethod = method;
    q->lightPass = 2;
    StartRecordingDraws();
    Frame();
    int own = 0, clone = 0, other = 0;
    for (const SeenDraw& d : SeenDraws()) {
      if (d.geometry == q->AddedVB[1]) ++other;
      if (d.geometry != q->AddedVB[0]) continue;
      EXPECT_EQ(EffectName(q, d.effect), "EFFECT_SCRIPT_AMBIENT");
      float m[16];
      ASSERT_TRUE(DrawMatrix(d, "WORLD", m));
      (m[12] == 2.0f ? clone : own)++;
    }
    EXPECT_EQ(own, 1);
    EXPECT_EQ(clone, 1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(q->lightPass, -1);
  }
  EXPECT_EQ(DuzodValidationFailures(), 0);
  q->resetClones();
  for (int n = 0; n < 2; ++n) q->AddedGround[n] = 0, q->AddedVisible[n] = 1;
}

}  // namespace
