// A frame under the direct and soft shadow methods on the recording device: the
// scene's effects built for method 3, the day light and two point lights that cast
// shadows, casters the test adds for a light (so that its maps hold something), the
// draws by the target they went into, and the script hooks noting the light they
// ran for.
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

// The map surfaces: the single map (50046, 50051 coarse) and the sets of four parts.
constexpr int kFirstMap = 50046, kLastMap = 50058;
inline bool MapTarget(int target) { return target >= kFirstMap && target <= kLastMap; }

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
  std::vector<HookRun> runs;
  QEL* scene = nullptr;
  // Read at every hook run: "FALLOFF".x of this effect (when set).
  CVertexBuffer* falloffOf = nullptr;
};
inline Watch& TheWatch() {
  static Watch w;
  return w;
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
    for (int n = 8; n <= 20; ++n) api->setupRenderTexture(n, 32, 32);  // 50046 to 50058
    q->shadowMappingPrecision = 0;
    q->DayLightColor.Init(0.5f, 0.25f, 0.125f);
    q->DayLightVector = CVector{0, -1, 0};
    q->Ambient.Init(0.125f, 0.25f, 0.375f, 0.5f);
    q->AmbientSecond.Init(0.0625f, 0.125f, 0.1875f);
    directfixture::Watch& w = directfixture::TheWatch();
    w = directfixture::Watch();
    w.scene = q;
    SceneRunFunctionHook = directfixture::RecordRun;
    q->PreShaderExterior = directfixture::Script(directfixture::exteriorHook);
    q->PreShaderLighting = directfixture::Script(directfixture::lightHook);
  }
  void TearDown() override {
    SceneRunFunctionHook = nullptr;
    q->PreShaderExterior = q->PreShaderLighting = nullptr;
    for (QEL::wolightList& l : q->shadowLightLists) l.Free();
    memset(q->lightUseTable, 0, sizeof q->lightUseTable);
    memset(q->shadowSurfaceClear, 0, sizeof q->shadowSurfaceClear);
    memset(q->WorldVisible, 0, sizeof q->WorldVisible);
    memset(q->AddedVisible, 0, sizeof q->AddedVisible);
    for (int i = 0; i < SCENE_OBJECTS; ++i) q->AddedGround[i] = -1;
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
  // A caster of light `light` (kSun the day light) at p: a shown added object that
  // casts, standing in a room of its own (a shown world object without a buffer,
  // so never drawn, casting nothing) that stores `light` in slot `slot` alone. The
  // frame copies the room's slots to the caster, so it adds the light to list
  // `slot`: give the slot of a node the test's world objects make already.
  int Caster(const char* name, int light, CVector p, int slot = 0) {
    CObject3D* room = PlacedCube("room", p, 4, 1);
    room->Status5 = 1;
    int* l = ObjectLightSlots(room);
    l[0] = l[1] = l[2] = -1;
    l[slot] = light;
    room->Lights[0].Shadow = 0;
    const int zone = AddWorld(room);
    q->WorldVisible[zone] = 1;
    CObject3D* o = PlacedCube(name, p, 1);
    int* own = ObjectLightSlots(o);
    own[0] = own[1] = own[2] = -1;
    o->Lights[0].Shadow = 1;
    o->Status2 = 1;
    o->Lit = 1;
    const int n = AddAdded(o);
    q->AddedGround[n] = zone;
    o->Status4 = zone;
    q->AddedVisible[n] = 1;
    q->CreateVertexBufferAdded(n, 0);
    EXPECT_TRUE(q->AddedVB[n]);
    names[q->AddedVB[n]] = name;
    return n;
  }
  // 5 from point light l along part p's direction: in that part's view alone.
  CVector InPart(int l, int p) const {
    const float* at = api->lights[l].pos;
    return CVector{at[0], at[1], at[2]} + QEL::FourtyDirection(p) * 5.0f;
  }
  // The render target current at each back-end call (-1 before any switch).
  static std::vector<int> Targets() {
    std::vector<int> out;
    int current = -1;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strcmp(c->name, "MTLSetRenderTarget") == 0) current = c->ints[0];
      out.push_back(current);
    }
    return out;
  }
  // The draws into the frame's own targets, the maps' draws left out.
  static std::vector<SeenDraw> ScreenDraws() {
    const std::vector<int> targets = Targets();
    std::vector<SeenDraw> out;
    for (const SeenDraw& d : SeenDraws()) {
      const int at = LogIndex(d);
      if (at < 0 || !directfixture::MapTarget(targets[at])) out.push_back(d);
    }
    return out;
  }
  // The draws into the map surfaces, "target name".
  std::vector<std::string> MapDraws() const {
    const std::vector<int> targets = Targets();
    std::vector<std::string> out;
    for (const SeenDraw& d : SeenDraws()) {
      const int at = LogIndex(d);
      if (at >= 0 && directfixture::MapTarget(targets[at])) out.push_back(std::to_string(targets[at]) + " " + Name(d));
    }
    return out;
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
  // The draws of the named object into the frame's targets, by effect name.
  std::vector<std::string> EffectsOf(const std::string& name) const {
    std::vector<std::string> out;
    for (const SeenDraw& d : ScreenDraws())
      if (Name(d) == name) out.push_back(EffectName(q, d.effect));
    return out;
  }
};
