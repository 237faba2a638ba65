// A scene pass on the recording device: world objects of each kind placed in view,
// every render state the pass gives the interface (kind, value and where it falls
// among the back-end calls), and the draws and target switches in order, by name.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "render/api.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene_fixture.h"

struct PassState {
  int kind, value;
  int at;  // back-end calls logged before it
};

inline std::vector<PassState>& PassStates() {
  static std::vector<PassState> states;
  return states;
}

inline void RecordPassState(int kind, int value) { PassStates().push_back({kind, value, DuzodLogCount()}); }

class AmbientPassTest : public RenderedSceneTest {
 protected:
  std::map<const CVertexBuffer*, std::string> names;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->stencilOn = 1;
    api->setupRenderTexture(7, 32, 24);  // 50045, the reflection surface
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 0, 0};
    CMatrix view;
    view.View(q->Camera, q->Target - q->Camera, 0);
    api->LoadViewMatrix(view);
    q->ViewMatrix = view;
    q->shadowsMethod = 1;
    q->shaders_init();
    q->ShadowPasses = 1;  // as a new scene has it
    api->lightCount = 0;
    ASSERT_TRUE(api->BEGIN());
    // The draws keep the states they are given: none of their own restores is seen.
    api->keepStates = 1;
    api->paramsObserver = RecordPassState;
    PassStates().clear();
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->ReleaseMirrorPlanes();
    q->shaders_kill();
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
    q->WaterEffect[0] = q->WaterEffect[1] = 0;
    q->inverseCulling = 0;
    q->ShadowPassesForced = 0;
    q->ShadowPasses = 1;
    q->activeDaylight = q->activeLights = 1;
    q->dayLightOff = 0;
    q->reflectionDetail = 1;
    RenderedSceneTest::TearDown();
  }

  // A visible world object of kind `kind` at p, smoothed or plain, with `planes`
  // reflecting planes y = 0; named by its draws.
  int World(const char* name, CVector p, int kind, bool smoothed, int planes = 0) {
    CObject3D* o = PlacedCube(name, p, 1, kind);
    o->Status5 = 1;
    o->nPlanes = planes;
    for (int n = 0; n < planes; ++n) o->Params[4 * n + 1] = 1;
    const int i = AddWorld(o);
    q->WorldVisible[i] = 1;
    q->WorldLightingMode[i] = smoothed ? 1 : 0;
    // The scene's formats: smoothed with normals, plain with light maps. A smoothed
    // object has an opaque half and a blended half, so that it draws once in draw
    // variant 0 (opaque parts) and once in variant 2 (blended parts); a plain one
    // is opaque (once in variants 0 and 1).
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)(smoothed && 2 * f >= o->nFaces ? 1 : 0);
    q->WorldVB[i] = api->CreateMultiGroupFrom(o, smoothed ? 0x20008D : 0x200287);
    if (q->WorldVB[i])
      for (CIndicesSE* g = q->WorldVB[i]->groups.GetFirst(); g; g = q->WorldVB[i]->groups.GetNext()) g->ref = g->nT;
    EXPECT_TRUE(q->WorldVB[i]);
    names[q->WorldVB[i]] = name;
    return i;
  }

  // Empties both logs and the states seen.
  void Start() {
    StartRecordingDraws();
    PassStates().clear();
  }

  // The value of the last state of `kind` given before back-end call `at`; -1 none.
  static int StateBefore(int kind, int at) {
    int v = -1;
    for (const PassState& s : PassStates())
      if (s.at <= at && s.kind == kind) v = s.value;
    return v;
  }
  static int LogIndex(const SeenDraw& d) {
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (DuzodLogAt(i) == d.call) return i;
    return -1;
  }
  std::string Name(const SeenDraw& d) const {
    auto it = names.find(d.geometry);
    return it == names.end() ? "other" : it->second;
  }
  // The draws of the object named `name`.
  std::vector<SeenDraw> DrawsOf(const std::string& name) const {
    std::vector<SeenDraw> out;
    for (const SeenDraw& d : SeenDraws())
      if (Name(d) == name) out.push_back(d);
    return out;
  }
  // The draws by object name and the target switches ("target 50045").
  std::vector<std::string> Sequence() const {
    std::vector<std::string> out;
    std::vector<SeenDraw> draws = SeenDraws();
    size_t next = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strcmp(c->name, "MTLSetRenderTarget") == 0) out.push_back("target " + std::to_string(c->ints[0]));
      if (next < draws.size() && draws[next].call == c) out.push_back(Name(draws[next++]));
    }
    return out;
  }
};
