// What the view draws after the scene: what the skip switch leaves, the fog
// layers from far to near and only in the main view, the after-draw script
// function, the view reset, the two particle groups and the slots they skip, and
// the thunderbolts of the current bank.
#include <string.h>

#include <algorithm>
#include <thread>

#include "../frame/frame_fixture.h"
#include "editor/viewport/passes.h"
#include "scene/fogbolts.h"
#include "scene/particlebanks.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

using Names = std::vector<std::string>;
using StatePair = std::pair<int, int>;

bool Has(const Names& names, const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); }

// Every render state set, with the number of pass-list lines noted before it.
struct SeenState {
  int kind, value, lines;
};
std::vector<SeenState> seenStates;
void SeeState(int kind, int value) { seenStates.push_back({kind, value, PassTrace ? PassTrace->count : -1}); }

// The counting stand-in of the particle drawing.
struct ParticleDraw {
  particules* system;
  size_t statesBefore;
  float w, h;
  CVector eye;
  float far;
  float viewport[4];
  int count;  // the system's particle count as the drawing saw it
};
std::vector<ParticleDraw> particleDraws;
void (*duringDraw)(particules*) = nullptr;
void CountDraw(particules* p, float w, float h, const CVector& eye, float far) {
  particleDraws.push_back({p, seenStates.size(), w, h, eye, far,
                           {Render.viewport[0], Render.viewport[1], Render.viewport[2], Render.viewport[3]}, p->count});
  if (duringDraw) duringDraw(p);
}

// A scene script whose function `after` counts its runs.
int afterRuns = 0;
int CountRun(Variable*) { return ++afterRuns; }
const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int count()", nullptr, nullptr, CountRun, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const TranslationClass kClasses[] = {{-1, 0, nullptr}};

struct AfterScript {
  Program prog;
  bool ok = false;
  std::string messages;
  AfterScript() {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    CleanDebug();
    VirtualTextFile file;
    file.Mem("{\nvoid after()\n{\n  count();\n}\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n}\n");
    ok = prog.ReadProgramFromFile(&file) && prog.Prepare(kApi, kClasses);
    file.Free();
    for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) messages += std::string(e->data) + "\n";
    ok = ok && messages.empty();
    CleanDebug();
    ActiveDebug(DEBUG_OFF);
  }
  Fonction* After() {
    for (Fonction* f = prog.functions; f; f = f->next)
      if (f->name && strcmp(f->name, "after") == 0) return f;
    return nullptr;
  }
};

const std::vector<StatePair> kClosing = {{6, 0}, {4, 1}, {4, 5}, {1, 1}, {5, 0}, {5, 1}};
// What the selection from the void sets before its test, right after.
const std::vector<StatePair> kVoidSelection = {{6, 0}, {4, 1}, {4, 5}, {1, 1}};

class AfterTest : public FrameTest {
 protected:
  bool bolts = false;

  void SetUp() override {
    FrameTest::SetUp();
    seenStates.clear();
    particleDraws.clear();
    duringDraw = nullptr;
    afterRuns = 0;
    ParticlesDrawHook = CountDraw;
    Render.paramsObserver = SeeState;
    StartRecordingDraws();
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    ParticlesDrawHook = nullptr;
    duringDraw = nullptr;
    for (BaseParticles& b : ParticlesBanks) b.free();
    pParticules = ParticlesBanks[0].systems;
    memset(toggle_draw_particle, 0, sizeof toggle_draw_particle);
    function_after_draw = nullptr;
    BROUILLARD_NB = 20;
    FOG_zfar1 = 0;
    FOG_zfar2 = 50;
    for (ThunderBoltBank& b : BanksOfThunderBolts) b.ResetThunder();
    ThunderBoltsBank = 0;
    if (bolts) vbThunderBolt.Release();  // the strip's buffer belongs to this back end
    duzod::record::SetLogging(false);
    FrameTest::TearDown();
  }

  // A system of the group in a slot of the current bank, owned by the bank.
  static particules* System(int slot, int group, bool active = true, bool drawn = true) {
    particules* p = new particules;
    p->cloud = group;
    p->active = active;
    ParticlesBanks[0].systems[slot] = p;
    toggle_draw_particle[slot] = drawn;
    return p;
  }

  void BuildBolts() {
    GenereThunderBolt();
    bolts = true;
  }

  static int BoltDraws() {
    int n = 0;
    for (const SeenDraw& d : SeenDraws()) n += d.geometry == &vbThunderBolt;
    return n;
  }

  int Line(const char* name) const {
    for (int i = 0; i < trace.count; ++i)
      if (trace.lines[i].name == std::string(name)) return i;
    return -1;
  }
  // The states set after the line `after` was noted and before `before` was.
  std::vector<StatePair> StatesBetween(const char* after, const char* before) const {
    const int from = Line(after) + 1, to = Line(before);
    EXPECT_GT(from, 0) << after;
    EXPECT_GE(to, from) << before;
    std::vector<StatePair> out;
    for (const SeenState& s : seenStates)
      if (s.lines >= from && s.lines <= to) out.push_back({s.kind, s.value});
    return out;
  }
  void Clear() {
    seenStates.clear();
    particleDraws.clear();
    afterRuns = 0;
    StartRecordingDraws();
  }
};

// With the skip switch only the paths (when stopped) and the closing states
// remain: no light, fog, hook, particle or bolt, whatever else is on.
TEST_F(AfterTest, TheSkipSwitchLeavesThePathsAndTheClosingStates) {
  AfterScript script;
  ASSERT_TRUE(script.ok) << script.messages;
  function_after_draw = script.After();
  System(0, 0);
  BuildBolts();
  ASSERT_EQ(AddThunder(CVector{-1, 0, 10}, CVector{1, 0, 10}, 0), 0);
  const struct {
    const char* name;
    int playing;
    bool paths;
  } rows[] = {{"stopped", 0, true}, {"playing", 1, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SKIP_RENDERSCENE = 1;
    ANIM = r.playing;
    FOG_set = 1;
    Scene.SuperRendu = 1;
    Clear();
    Frame();
    EXPECT_EQ(Has(Lines(true), "DrawPaths"), r.paths);
    EXPECT_TRUE(Has(Lines(false), "LightsAndEffects"));
    for (const char* inner : {"DrawLightMarkers", "DrawFogAfterScene", "RunAfterDrawHook", "ResetView", "DrawParticles",
                              "DrawThunderbolts"})
      EXPECT_EQ(Line(inner), -1) << inner;
    EXPECT_TRUE(StatesBetween("DrawPaths", "LightsAndEffects").empty());
    std::vector<StatePair> want = kClosing;
    want.insert(want.end(), kVoidSelection.begin(), kVoidSelection.end());
    EXPECT_EQ(StatesBetween("LightsAndEffects", "DrawSelectionFromVoid"), want);
    EXPECT_EQ(afterRuns, 0);
    EXPECT_TRUE(particleDraws.empty());
    EXPECT_EQ(BoltDraws(), 0);
  }
}

// The full block ends with the same closing states.
TEST_F(AfterTest, TheBlockEndsWithTheClosingStates) {
  Frame();
  const std::vector<StatePair> seen = StatesBetween("DrawThunderbolts", "DrawSelectionFromVoid");
  std::vector<StatePair> want = kClosing;
  want.insert(want.end(), kVoidSelection.begin(), kVoidSelection.end());
  EXPECT_EQ(seen, want);
}

// Fog layers from the far depth towards the near one, none at the near depth
// itself; the depths read back through the view's projection (near 0.1, far 3000).
TEST_F(AfterTest, FogLayersFromFarToNear) {
  std::vector<float> twenty;
  for (int k = 20; k >= 1; --k) twenty.push_back(10 + 2.0f * k);  // 50, 48, ..., 12
  const struct {
    const char* name;
    int layers;
    float near, far;
    std::vector<float> want;
  } rows[] = {
      {"twenty from 10 to 50", 20, 10, 50, twenty},
      {"four from 0", 4, 0, 50, {50, 37.5f, 25, 12.5f}},
      {"one", 1, 10, 50, {50}},
      {"none", 0, 10, 50, {}},
      {"a negative count", -3, 10, 50, {}},
  };
  const float zn = 0.1f, zf = 3000.0f;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    BROUILLARD_NB = r.layers;
    FOG_zfar1 = r.near;
    FOG_zfar2 = r.far;
    Render.Flush();
    seenStates.clear();
    DrawFogAfterScene();
    const std::vector<StatePair> opening = {{1, 1}, {1, 17}, {5, 0}, {14, 0}, {5, 1}, {6, 1}, {4, 5}};
    ASSERT_EQ(seenStates.size(), opening.size() + 1);
    for (size_t i = 0; i < opening.size(); ++i)
      EXPECT_EQ(StatePair(seenStates[i].kind, seenStates[i].value), opening[i]) << i;
    EXPECT_EQ(StatePair(seenStates.back().kind, seenStates.back().value), StatePair(6, 1));
    ASSERT_EQ(Render.quadCount, (int)r.want.size());
    for (size_t i = 0; i < r.want.size(); ++i) {
      const float depth = Render.quads.positions[3 * 4 * i + 2];
      const float distance = zn / (1 - depth * (zf - zn) / zf);
      EXPECT_NEAR(distance, r.want[i], 0.02f) << i;
    }
    Render.Flush();
  }
}

// The layers after the scene: the main view, fog on and playing.
TEST_F(AfterTest, FogAfterTheSceneOnlyInTheMainViewWhilePlaying) {
  const struct {
    const char* name;
    bool mainView;
    int fog, playing;
    bool drawn;
  } rows[] = {
      {"main view, playing", true, 1, 1, true},   {"another target", false, 1, 1, false},
      {"stopped", true, 1, 0, false},             {"fog off", true, 0, 1, false},
      {"fog without depth writes", true, 2, 1, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    FOG_set = r.fog;
    ANIM = r.playing;
    Clear();
    Frame(r.mainView);
    EXPECT_EQ(Has(Lines(true), "DrawFogAfterScene"), r.drawn);
    const std::vector<StatePair> seen = StatesBetween("DrawVegetauxShadowMapsandLightmaps", "RunAfterDrawHook");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), StatePair(14, 0)), r.drawn ? 1 : 0);
  }
}

// The script's after-draw function runs in every frame of a calculated scene,
// stopped or playing, and never in a scene being edited.
TEST_F(AfterTest, TheAfterDrawFunctionRunsInEveryCalculatedFrame) {
  AfterScript script;
  ASSERT_TRUE(script.ok) << script.messages;
  ASSERT_NE(script.After(), nullptr);
  const struct {
    const char* name;
    int calculated, playing;
    bool world;
    int runs;
  } rows[] = {
      {"calculated", 1, 0, true, 3},       {"calculated, playing", 1, 1, true, 3},
      {"calculated, empty", 1, 0, false, 3}, {"edited", 0, 0, true, 0},
      {"edited, playing", 0, 1, true, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    if (r.world) AddWorld(PlacedBox({0, 0, 10}, 1));
    Scene.SuperRendu = r.calculated;
    ANIM = r.playing;
    afterRuns = 0;
    function_after_draw = script.After();
    for (int k = 0; k < 3; ++k) Frame();
    EXPECT_EQ(afterRuns, r.runs);
    // Without a function the step has nothing to run.
    function_after_draw = nullptr;
    Frame();
    EXPECT_EQ(afterRuns, r.runs);
  }
}

// While playing: the first group, then (1, 1) and (6, 18), then the second
// group (any group field but 0), each in slot order, skipping slots switched
// off, empty or inactive; over the frame's size from the scene's eye.
TEST_F(AfterTest, ParticleSystemsAreDrawnInTheirTwoGroups) {
  particules* second2 = System(0, 2);
  particules* first = System(1, 0);
  System(2, 0, false);         // inactive
  System(3, 0, true, false);   // switched off
  toggle_draw_particle[4] = 1;  // empty
  particules* second1 = System(5, 1);
  Scene.Camera = CVector{3, 4, 5};
  Scene.ZFarParticles = 750;
  ANIM = 1;
  Frame();
  ASSERT_EQ(particleDraws.size(), 3u);
  EXPECT_EQ(particleDraws[0].system, first);
  EXPECT_EQ(particleDraws[1].system, second2);
  EXPECT_EQ(particleDraws[2].system, second1);
  // (1, 1) and (6, 18) come between the groups.
  const size_t from = particleDraws[0].statesBefore, to = particleDraws[1].statesBefore;
  ASSERT_GE(to, from + 2);
  EXPECT_EQ(StatePair(seenStates[to - 2].kind, seenStates[to - 2].value), StatePair(1, 1));
  EXPECT_EQ(StatePair(seenStates[to - 1].kind, seenStates[to - 1].value), StatePair(6, 18));
  for (const ParticleDraw& d : particleDraws) {
    EXPECT_EQ(d.w, VIEW_W);
    EXPECT_EQ(d.h, VIEW_H);
    EXPECT_EQ(d.eye.x, 3);
    EXPECT_EQ(d.eye.y, 4);
    EXPECT_EQ(d.eye.z, 5);
    EXPECT_EQ(d.far, 750);
  }
  // Stopped, or with no current bank, no system is drawn.
  ANIM = 0;
  Clear();
  Frame();
  EXPECT_TRUE(particleDraws.empty());
  ANIM = 1;
  pParticules = nullptr;
  Frame();
  EXPECT_TRUE(particleDraws.empty());
  Scene.ZFarParticles = 10000;
}

// A drawing that empties its own slot and switches the system off: the slot was
// read once, so the system is drawn once and nothing is read through the slot
// after it.
TEST_F(AfterTest, ASlotIsReadOncePerGroup) {
  particules* a = System(0, 0);
  particules* b = System(1, 3);
  duringDraw = [](particules* p) {
    for (particules*& s : ParticlesBanks[0].systems)
      if (s == p) s = nullptr;
    p->active = 0;
    p->cloud = p->cloud ? 0 : 1;  // and moves to the other group
  };
  ANIM = 1;
  Frame();
  ASSERT_EQ(particleDraws.size(), 2u);
  EXPECT_EQ(particleDraws[0].system, a);
  EXPECT_EQ(particleDraws[1].system, b);
  delete a;
  delete b;
}

// A calculation running on a worker thread ends before its system is drawn:
// the drawing sees what the worker wrote.
TEST_F(AfterTest, ASystemBeingCalculatedIsDrawnWhenItsCalculationEnds) {
  particules* p = System(0, 0);
  p->calculating.store(1, std::memory_order_relaxed);
  std::thread worker([p] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    p->count = 42;
    p->calculating.store(0, std::memory_order_release);
  });
  ANIM = 1;
  Frame();
  worker.join();
  ASSERT_EQ(particleDraws.size(), 1u);
  EXPECT_EQ(particleDraws[0].count, 42);
}

// The current bank's bolts are drawn, also when stopped; a bank number outside
// the table draws none.
TEST_F(AfterTest, ThunderboltsOfTheCurrentBankOnly) {
  BuildBolts();
  const struct {
    const char* name;
    int bank, playing, draws;
  } rows[] = {
      {"bank 0", 0, 0, 2},       {"bank 15, playing", 15, 1, 2}, {"bank 16", 16, 0, 0},
      {"bank -1", -1, 0, 0},     {"a large number", 1 << 30, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    for (ThunderBoltBank& b : BanksOfThunderBolts) {
      b.ResetThunder();
      ASSERT_EQ(b.AddThunder(CVector{-1, 0, 10}, CVector{1, 0, 10}, 0), 0);
      ASSERT_EQ(b.AddThunder(CVector{-1, 1, 10}, CVector{1, 1, 10}, 0), 1);
    }
    ThunderBoltsBank = r.bank;
    ANIM = r.playing;
    Clear();
    Frame();
    EXPECT_TRUE(Has(Lines(true), "DrawThunderbolts"));
    EXPECT_EQ(BoltDraws(), r.draws);
  }
}

// The view reset: on the window, the size last given to the projection; into
// an off-screen surface, the frame's size.
TEST_F(AfterTest, TheViewResetUsesTheLastProjectionOnTheWindow) {
  System(0, 0);
  ANIM = 1;
  Render.SetParams(9, RENDER_TARGET_WINDOW);
  Render.SetProjection(800, 600);
  ASSERT_TRUE(Render.IsPrimarySurface());
  Frame();
  ASSERT_EQ(particleDraws.size(), 1u);
  EXPECT_EQ(particleDraws[0].viewport[0], 0);
  EXPECT_EQ(particleDraws[0].viewport[1], 0);
  EXPECT_EQ(particleDraws[0].viewport[2], 800);
  EXPECT_EQ(particleDraws[0].viewport[3], 600);
  EXPECT_EQ(Render.projSize[0], 800);
  EXPECT_EQ(Render.projSize[1], 600);

  Render.setupRenderTexture(1, 256, 128);
  Render.SetParams(9, RENDER_TARGET_SURFACE + 1);
  ASSERT_FALSE(Render.IsPrimarySurface());
  Clear();
  Frame();
  ASSERT_EQ(particleDraws.size(), 1u);
  EXPECT_EQ(particleDraws[0].viewport[2], VIEW_W);
  EXPECT_EQ(particleDraws[0].viewport[3], VIEW_H);
  Render.SetParams(9, RENDER_TARGET_WINDOW);
  Render.cleanRenderTexture(1);
}

}  // namespace
