// One frame of the calculated view (UpdateFrame with the scene's lighting
// calculated: 200 world objects, one of them a mirror, 500 added objects, 16
// lights) on the recording device, beside the scene's own whole-scene drawing
// (RenderScene) of the same scene in the same frame set-up.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include "editor/state/extra_vframe.h"
#include "editor/viewport/viewport.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/renderscene.h"
#include "shader/vertexprogram.h"

namespace {

constexpr int kWorld = 200, kAdded = 500, kLights = 16;
constexpr unsigned kFormat = 0x900D;


CObject3D* Cube(const char* name, int i, CVector p, float s, int status) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s%d", name, i);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0;
  o->Coo = p;
  o->Rot = CVector{0, 0, 0};
  o->M.Id();
  o->M.Translation(p);
  o->Status = status;
  o->InView = 1;
  o->Impostor = -1;
  o->Radius = o->RadiusCalc = s;
  const float h = s / 2;
  const float box[6] = {p.x - h, p.x + h, p.y - h, p.y + h, p.z - h, p.z + h};
  for (int k = 0; k < 6; ++k) o->Bounds[k] = box[k];
  for (int k = 0; k < 3; ++k) o->Properties[k] = o->Properties[16 + k] = -1;
  return o;
}

// The scene: a mirror floor (its plane's normal down, the camera above), 199
// plain cubes on it and 500 small added cubes, lit.
void Objects() {
  StartEditorSceneOnce();
  CObject3D* floor = Cube("floor", 0, CVector{0, -1, 0}, 60, 2);
  const float down[4] = {0, -1, 0, 0};
  for (int k = 0; k < 4; ++k) floor->Params[k] = down[k];
  floor->nPlanes = 1;
  Scene.World[0] = floor;
  for (int i = 1; i < kWorld; ++i)
    Scene.World[i] = Cube("w", i, CVector{(float)(i % 20) * 2 - 20, 0.5f, (float)(i / 20) * 2 - 10}, 1, 1);
  for (int i = 0; i < kWorld; ++i) {
    Scene.WorldVB[i] = Render.CreateMultiGroupFrom(Scene.World[i], kFormat);
    Scene.WorldLightingMode[i] = 1;
    Scene.WorldVisible[i] = 1;
  }
  Scene.nbWorld = kWorld;
  for (int i = 0; i < kAdded; ++i) {
    CObject3D* o = Cube("a", i, CVector{(float)(i % 25) - 12, 1.5f, (float)(i / 25) - 10}, 0.3f, 0);
    Scene.Added[i] = o;
    Scene.AddedVB[i] = Render.CreateMultiGroupFrom(o, kFormat);
    Scene.AddedVisible[i] = 1;
    Scene.AddedGround[i] = -1;
  }
  Scene.nbAdded = kAdded;
  Scene.shadowsMethod = 1;
  Scene.shaders_init();
  Scene.SuperRendu = 1;
  Scene.Ambient.Init(0.2f, 0.2f, 0.3f);
  Scene.DayLightVector = CVector{0, -1, 0.2f};
  Camera = CVector{0, 12, -30};
  Target = CVector{0, 0, 0};
  MVIEW.View(Camera, Target - Camera, 0);
  ActualScene = &Scene;
}

void EmptyScene() {
  Scene.shaders_kill();
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
  Scene.SuperRendu = 0;
  DuzodClearLog();
}

// The frame step's part both sides share: the frame begun, the view set, the
// 16 lights placed and every object visible again (the frame only lowers it).
void Begin() {
  for (int i = 0; i < kWorld; ++i) Scene.World[i]->Status5 = 1;
  for (int i = 0; i < kAdded; ++i) Scene.Added[i]->Status5 = 1;
  Render.BEGIN();
  Render.SetViewport(0, 0, 640, 480);
  Render.ClearVideoAndZBuffer();
  Render.SetProjection(640, 480);
  Render.LoadViewMatrix(MVIEW);
  for (int k = 0; k < kLights; ++k)
    Render.SetLightPoint(k, CVector{(float)(k % 4) * 8 - 12, 4, (float)(k / 4) * 6 - 9}, 1, 0.9f, 0.8f, 0.05f, 12);
  Render.lightCount = kLights;
}
void End() {
  Render.END();
  Render.FlipDoubleBuffer();
  DuzodClearLog();
}

void Calculated() {
  Begin();
  UpdateFrame(true);
  End();
}
void Whole() {
  Begin();
  RenderScene(true);
  End();
}

// What a frame drew of the scene: its scene passes and each object buffer drawn.
struct Output {
  std::string passes;
  std::multiset<const void*> draws;
  bool operator==(const Output& o) const { return passes == o.passes && draws == o.draws; }
};
Output Seen(void (*frame)()) {
  std::vector<QEL::DrawPassNote> notes;
  Scene.drawPassLog = &notes;
  std::set<const void*> buffers;
  for (int i = 0; i < kWorld; ++i) buffers.insert(Scene.WorldVB[i]);
  for (int i = 0; i < kAdded; ++i) buffers.insert(Scene.AddedVB[i]);
  Output out;
  Begin();
  if (frame == Calculated) UpdateFrame(true);
  else RenderScene(true);
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (!c->applied || std::string(c->name).compare(0, 7, "MTLDraw") != 0 || c->pointer_count < 1) continue;
    if (buffers.count(c->pointers[0])) out.draws.insert(c->pointers[0]);
  }
  End();
  Scene.drawPassLog = nullptr;
  for (const auto& n : notes) out.passes += std::string(n.pass) + "/" + std::to_string(n.shadow) + " ";
  return out;
}

// Both sides' output, shown when they differ.
bool Same(const Output& ours, const Output& peer) {
  if (ours == peer && !ours.passes.empty() && !ours.draws.empty()) return true;
  fprintf(stderr, "UpdateFrame: %s(%zu draws); RenderScene: %s(%zu draws)\n", ours.passes.c_str(), ours.draws.size(),
          peer.passes.c_str(), peer.draws.size());
  return false;
}

void Register() {
  benchmark::RegisterBenchmark("calculated_view_frame/200_world_500_added", [](benchmark::State& s) {
    Objects();
    const Output ours = Seen(Calculated), peer = Seen(Whole);
    if (!Same(ours, peer)) s.SkipWithError("not the scene's own drawing");
    for (auto _ : s) Calculated();
    EmptyScene();
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("render_scene/200_world_500_added", [](benchmark::State& s) {
    Objects();
    const Output ours = Seen(Calculated), peer = Seen(Whole);
    if (!Same(ours, peer)) s.SkipWithError("not the view's drawing");
    for (auto _ : s) Whole();
    EmptyScene();
  })->Unit(benchmark::kMicrosecond);
  AddPair("calculated view: UpdateFrame, reflection on, 200 world, 500 added, 16 lights vs RenderScene of it",
          "calculated_view_frame/200_world_500_added", "render_scene/200_world_500_added", 1.1);
}

const BenchSetup setup(Register);

}  // namespace
