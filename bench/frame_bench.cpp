// The editor's idle frame: one drawn frame (Rendu) of 1,000 small objects on the
// recording device, pacing off, beside a loop that draws the same 1,000 buffers
// through the rendering interface between BEGIN and the presentation. The
// device's call log checks both before timing and is off while they are timed:
// it is the test device's own work, and it took most of either side's time. The
// back end's log is emptied after each frame on both sides, so that it does not
// grow with the iterations.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <set>

#include "editor/frame/framedraw.h"
#include "editor/menus/menus.h"
#include "editor/state/extra_tabs.h"
#include "editor/state/interface.h"
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "platform/duzodkit/duzod_record.h"  // Required for: SetLogging(), Logging()
#include "platform/kit/screen.h"
#include "render/api.h"
#include "render/shaderhooks.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "shader/vertexprogram.h"

namespace {

constexpr int kObjects = 1000;

void NoSleep(int) {}

// The editor's interface and scene as the start-up leaves them, once.
void Start() {
  StartEditorSceneOnce();
  static bool started = false;
  if (started) return;
  started = true;
  InitUserOptions();
  kit::SetSleepFunction(NoSleep);
  RENDERX = 400;
  RENDERY = 320;
}

// 1,000 cubes in a 40 x 25 grid, their buffers built by one frame.
void Objects() {
  Start();
  for (int i = 0; i < kObjects; ++i) {
    CObject3D* o = new CObject3D;
    o->Cube(0.5f, 0.5f, 0.5f);
    snprintf(o->Name, OBJECT_NAME_SIZE, "C%d", i);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0;
    o->Coo = CVector{(float)(i % 40) - 20, 0, (float)(i / 40) - 12};
    o->Modified = 1;
    Scene.World[i] = o;
  }
  Scene.nbWorld = kObjects;
  Scene.Focus = 0;
  TOGGLE_ADDED = 0;
  for (int& m : Scene.GroupMasks) m = 15;
  Camera = CVector{0, 20, -40};
  Target = CVector{0, 0, 0};
  Rendu();
  DuzodClearLog();
}

void EmptyScene() {
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
  DuzodClearLog();
}

// The object buffers the device drew since the log was last emptied.
std::multiset<const void*> ObjectDraws() {
  std::set<const void*> buffers;
  for (int i = 0; i < Scene.nbWorld; ++i) buffers.insert(Scene.WorldVB[i]);
  std::multiset<const void*> seen;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (!c->applied || std::string(c->name).compare(0, 7, "MTLDraw") != 0 || c->pointer_count < 1) continue;
    if (buffers.count(c->pointers[0])) seen.insert(c->pointers[0]);
  }
  return seen;
}

// The peer: the same buffers under the same placements, drawn bare.
void PlainFrame() {
  Render.BEGIN();
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.ClearVideoAndZBuffer();
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
  for (int i = 0; i < Scene.nbWorld; ++i) {
    const CObject3D* o = Scene.World[i];
    CMatrix m;
    m.Id();
    m.RotationDegre(o->Rot);
    m.Translation(o->Coo);
    Render.LoadWorldMatrix(m);
    Render.SetEffect(nullptr);
    Render.SetEffectContext(nullptr);
    Render.SetVertexBuffer(Scene.WorldVB[i]);
    Render.DrawVertexBuffer();
  }
  Render.END();
  Render.FlipDoubleBuffer();
}

void Register() {
  benchmark::RegisterBenchmark("editor_idle_frame/1000_objects", [](benchmark::State& s) {
    Objects();
    Rendu();
    const std::multiset<const void*> drawn = ObjectDraws();
    if (drawn.size() != kObjects || std::set<const void*>(drawn.begin(), drawn.end()).size() != kObjects)
      s.SkipWithError("not every object drawn once");
    const bool logging = duzod::record::Logging();
    duzod::record::SetLogging(false);
    for (auto _ : s) {
      Rendu();
      DuzodClearLog();
    }
    duzod::record::SetLogging(logging);
    EmptyScene();
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("plain_draw_loop/1000_objects", [](benchmark::State& s) {
    Objects();
    DuzodClearLog();
    PlainFrame();
    const std::multiset<const void*> drawn = ObjectDraws();
    if (drawn.size() != kObjects || std::set<const void*>(drawn.begin(), drawn.end()).size() != kObjects)
      s.SkipWithError("not every object drawn once");
    const bool logging = duzod::record::Logging();
    duzod::record::SetLogging(false);
    for (auto _ : s) {
      PlainFrame();
      DuzodClearLog();
    }
    duzod::record::SetLogging(logging);
    EmptyScene();
  })->Unit(benchmark::kMicrosecond);
  AddPair("Idle frame: Rendu, 1,000 objects, pacing off vs the same 1,000 buffers drawn in a loop",
          "editor_idle_frame/1000_objects", "plain_draw_loop/1000_objects", 1.5);
}

const BenchSetup setup(Register);

}  // namespace

void StartEditorSceneOnce() {
  // The scene emptied between two runs (the pair rounds) leaves no renderer:
  // every call binds it again.
  Scene.Renderer = &Render;
  static bool started = false;
  if (started) return;
  started = true;
  InstallRecordingOnce();
  ShaderInstallCompiler();
  Render.InitVideoWindowed(640, 480, 0);
  SceneSlotsBind(&Scene);
  Scene.anim = &Anim;
  FILTER_FULL = FILTER_VOID = 1;  // as the editor starts: every object drawn
}
