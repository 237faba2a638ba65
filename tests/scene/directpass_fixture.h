// A frame under the direct and soft shadow methods on the recording device: the
// scene's effects built for method 3, the day light and two point lights that cast
// shadows, the shadow-map renderings watched (each reports the casters the test
// gives its light), and the script hooks noting the light they ran for.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "ambientpass_fixture.h"
#include "foundation/globals.h"
#include "render/api.h"
#include "scene/drawhelpers.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"

namespace directfixture {

constexpr int kSun = -666;

// A shadow-map rendering as the pass called it.
struct Rendering {
  int part;  // -1 the day light's single map
  int list, light;
};

// A script hook's run: the light values it read and the effect parameters the test
// asked to see at that moment.
struct HookRun {
  const void* hook;
  int at;  // back-end calls logged before it
  int light, shadowing, details, type, actual;
  CVertexBuffer* lit;    // the plain lit selector
  CVertexBuffer* water;  // the second water selector
  std::vector<float> seen;
};

struct Watch {
  std::vector<Rendering> renderings;
  std::vector<HookRun> runs;
  // Whether the renderings of a light find casters: [0] the day light, [1 + n] light n.
  int casters[4] = {1, 1, 1, 1};
  QEL* scene = nullptr;
  // Read at every hook run: "FALLOFF".x of this effect (when set).
  CVertexBuffer* falloffOf = nullptr;
};
inline Watch& TheWatch() {
  static Watch w;
  return w;
}

inline int Casters(int light) {
  const int key = light == kSun ? 0 : light + 1;
  return key >= 0 && key < 4 ? TheWatch().casters[key] : 0;
}
inline int WatchSingle(QEL*, int list, CMatrix&, QEL::wolight*, int light, CVector&, int) {
  TheWatch().renderings.push_back({-1, list, light});
  return Casters(light);
}
inline int WatchPart(QEL*, int part, int list, CMatrix&, QEL::wolight*, int light, CVector&, int) {
  TheWatch().renderings.push_back({part, list, light});
  return Casters(light);
}
inline void RecordRun(void* f) {
  Watch& w = TheWatch();
  QEL* q = w.scene;
  HookRun run{f,
              DuzodLogCount(),
              q->preshaderLightValue,
              q->preshaderShadowing,
              q->preshaderDetails,
              q->preshaderType,
              globalActualLight,
              q->currentBumpWOEffects(0),
              q->currentWaterEffect(1),
              {}};
  if (w.falloffOf) {
    const Env* e = drawfixture::Parameter(w.falloffOf, "FALLOFF");
    run.seen.push_back(e ? e->value_vector[0] : -1);
  }
  w.runs.push_back(run);
}

// Script functions stand for themselves.
inline char exteriorHook, lightHook;
inline Fonction* Script(char& marker) { return reinterpret_cast<Fonction*>(&marker); }

}  // namespace directfixture

class DirectFrameTest : public AmbientPassTest {
 protected:
  // The method the effect table is built for (3: every family, the soft ones too).
  int tableMethod = 3;

  void SetUp() override {
    AmbientPassTest::SetUp();
    q->shadowsMethod = tableMethod;
    q->shaders_init();
    q->shadowsMethod = 2;
    api->lightCount = 2;
    api->SetLightPoint(0, CVector{4, 6, 0}, 1, 0.5f, 0.25f, 2, 50);
    api->SetLightPoint(1, CVector{-4, 6, 0}, 0.25f, 0.5f, 1, 2, 50);
    api->lights[0].shadow = api->lights[1].shadow = 1;
    q->DayLightColor.Init(0.5f, 0.25f, 0.125f);
    q->DayLightVector = CVector{0, -1, 0};
    q->Ambient.Init(0.125f, 0.25f, 0.375f, 0.5f);
    q->AmbientSecond.Init(0.0625f, 0.125f, 0.1875f);
    directfixture::Watch& w = directfixture::TheWatch();
    w = directfixture::Watch();
    w.scene = q;
    q->shadowStageCalls.single = directfixture::WatchSingle;
    q->shadowStageCalls.fourty = directfixture::WatchPart;
    SceneRunFunctionHook = directfixture::RecordRun;
    q->PreShaderExterior = directfixture::Script(directfixture::exteriorHook);
    q->PreShaderLighting = directfixture::Script(directfixture::lightHook);
  }
  void TearDown() override {
    SceneRunFunctionHook = nullptr;
    q->shadowStageCalls = QEL::ShadowStageCalls();
    q->PreShaderExterior = q->PreShaderLighting = nullptr;
    for (QEL::wolightList& l : q->shadowLightLists) l.Free();
    memset(q->lightUseTable, 0, sizeof q->lightUseTable);
    for (int i = 0; i < 8; ++i) q->LightPenumbra[i] = 0.042f;
    q->noExteriorObject = 0;
    q->interiorShadowsMethod = 0;
    q->shadowLevelHigh = 0;
    q->stencilClean = 0;
    globalActualLight = 0;
    api->lightCount = 0;
    AmbientPassTest::TearDown();
  }

  void Direct(bool shadows = true, bool reflections = false) {
    q->DrawDIRECTSHDMAP(q->Camera, q->Target, 64, 48, 0, false, reflections, shadows, reflections, 0);
  }
  void Soft(bool shadows = true, bool reflections = false) {
    q->DrawSOFTSHDMAP(q->Camera, q->Target, 64, 48, 0, false, reflections, shadows, reflections, 0);
  }

  // World object i casts shadows for its three lights, every part of its buffer lit
  // by all three.
  void Lights(int i, int a, int b, int c) {
    CObject3D* o = q->World[i];
    int* l = ObjectLightSlots(o);
    l[0] = a, l[1] = b, l[2] = c;
    o->Lights[0].Shadow = 1;
    if (CVertexBuffer* vb = q->WorldVB[i])
      for (CIndicesSE* g = vb->groups.GetFirst(); g; g = vb->groups.GetNext()) g->tag = 7;
  }
  // A light-mapped world object's buffer drawn without per-part smoothing.
  CVertexBuffer* Unsmoothed(int i, const char* name) {
    CVertexBuffer* vb = api->CreateMultiGroupFrom(q->World[i], 0x20008D);
    EXPECT_TRUE(vb);
    q->WorldDynamicVB[i] = vb;
    names[vb] = name;
    return vb;
  }
  // The hooks that ran, by light ("day", "0", "1"), in order.
  static std::vector<std::string> HookLights() {
    std::vector<std::string> out;
    for (const directfixture::HookRun& r : directfixture::TheWatch().runs)
      out.push_back(r.light == directfixture::kSun ? "day" : std::to_string(r.light));
    return out;
  }
  // The draws of the named object, by effect name.
  std::vector<std::string> EffectsOf(const std::string& name) const {
    std::vector<std::string> out;
    for (const SeenDraw& d : DrawsOf(name)) out.push_back(EffectName(q, d.effect));
    return out;
  }
};
