// "Replace Object Bank 1" over 1,000 selected interior world objects sent as a
// command (the frame with its undo snapshot and log line, the body's loop and
// the common end) beside the same loop written directly: each object released
// and its slot given the bank object's Inverse2 with the old name, placement,
// kind and group. A second pair sets the body alone (as the command table
// holds it) beside the same loop; the frame's snapshot alone and the frame
// around an id without body are shown apart. Both sides start from the same
// scene, with a bank object of this file's own put in bank 1 for the time of
// each run (other benchmarks leave theirs there), and must leave the same
// scene (checked before timing). One thread on every side. The first call of
// each side (first_call_ms) runs in a forked child on a fresh scene after the
// free heap is handed back; the timed iterations are warm, each on the scene
// the previous one left. The undo ring and the edit log are emptied outside
// the timing on every side.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"
#include "editor/core/undo/undo.h"
#include "editor/state/banks.h"
#include "editor/state/editlog.h"
#include "empty_scene.h"
#include "first_call.h"
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"
#include "pairs.h"
#include "platform/kit/log.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "sheet.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kReplaceId = 307;    // "Replace Object Bank 1"
constexpr int kFrameOnlyId = 541;     // no body, no snapshot, no log line

void EmptyScene() {
  CleanScene();
  Scene.SuperRendu = 0;
  Scene.Focus = Scene.FocusOld = 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
}

// A 10 x 10 grid of vertices (162 faces) at x, z.
CObject3D* Sheet(const char* name, float x, float z) {
  CObject3D* o = GridSheet(0.1f);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->Coo.Init(x, 0, z);
  return o;
}

// Bank 1's object while a side runs: a sheet like the scene's objects (the scene
// after a replacement is then as heavy as before it).
CObject3D* bankSheet = nullptr;

// Puts this file's bank object in bank 1 and gives back the one found there.
class OwnBank {
 public:
  OwnBank() : kept_(Bank_Object[0]) {
    if (!bankSheet) bankSheet = Sheet("BANK", 0, 0);
    Bank_Object[0] = bankSheet;
  }
  ~OwnBank() { Bank_Object[0] = kept_; }

 private:
  CObject3D* kept_;
};

// 1,000 selected interior world objects.
void MakeScene() {
  EmptyScene();
  for (int i = 0; i < kObjects; ++i) {
    char name[32];
    snprintf(name, sizeof name, "S%d", i);
    CObject3D* o = Sheet(name, (float)(i % 40), (float)(i / 40));
    o->Status = 1 + i % 2;
    o->Layer = i % 4;
    o->Rot.Init(0, (float)(i % 360), 0);
    Scene.World[i] = o;
    WorldObjectSelected[i] = 1;
  }
  Scene.nbWorld = kObjects;
  TOGGLE_SELECTION = 1;
}

// The replacement written directly.
void DirectReplace() {
  CObject3D* bank = Bank_Object[0];
  for (int i = 0; i < Scene.nbWorld; ++i) {
    if (!WorldObjectSelected[i]) continue;
    CObject3D* old = Scene.World[i];
    CObject3D* made = old->Status != 0 ? bank->Inverse2() : bank->Duplicate2();
    memcpy(made->Name, old->Name, sizeof made->Name);
    made->Coo = old->Coo;
    made->Rot = old->Rot;
    made->Status = old->Status;
    made->Layer = old->Layer;
    DeleteObject(old);
    Scene.World[i] = made;
    made->Modified = 1;
    resetobjecttags(made);
  }
}

void Command() { SendMessage(0, 666, kReplaceId, 0); }
// The body alone, as the command table holds it: no frame, no undo snapshot.
void Body() { FindCommand(kReplaceId)(kReplaceId); }
// The frame's undo snapshot of the command alone.
void Snapshot() { backup_undo(kReplaceId, 0); }
// The frame alone: an id without body, snapshot or log line.
void FrameOnly() { SendMessage(0, 666, kFrameOnlyId, 0); }

// What a side leaves: every object's name, placement, kind, group and geometry.
std::string SceneText() {
  std::string s;
  auto put = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  for (int i = 0; i < Scene.nbWorld; ++i) {
    const CObject3D* o = Scene.World[i];
    s += o->Name;
    put(&o->Coo, sizeof o->Coo);
    put(&o->Rot, sizeof o->Rot);
    put(&o->Status, sizeof o->Status);
    put(&o->Layer, sizeof o->Layer);
    for (int v = 0; v < o->nVertices; ++v) put(&o->Vertices[v].Stok, sizeof(CVector));
    for (int f = 0; f < o->nFaces; ++f) {
      const int c[4] = {o->Faces[f].v0, o->Faces[f].v1, o->Faces[f].v2, o->Faces[f].tag2};
      put(c, sizeof c);
    }
  }
  return s;
}

void Quiet() {
  ResetUndoAndEditLog();
  kit::ClearLog();
}

void Run(benchmark::State& s, void (*side)()) {
  OwnBank bank;
  SendMessageHook = EditorSendMessage;
  FindCommand(0);
  // The first call on a fresh scene, made untimed.
  s.counters["first_call_ms"] = FirstCallMs(MakeScene, [side] {
    side();
    return true;
  });
  MakeScene();
  side();
  Quiet();
  for (auto _ : s) {
    side();
    s.PauseTiming();
    Quiet();
    s.ResumeTiming();
  }
  benchmark::DoNotOptimize(Scene.World[0]);
  SendMessageHook = nullptr;
  EmptyScene();
}

void Register() {
  // Both sides on the same scene must leave the same scene.
  OwnBank bank;
  SendMessageHook = EditorSendMessage;
  FindCommand(0);
  MakeScene();
  Command();
  const std::string ours = SceneText();
  const bool logged = nScriptEdit_Log >= 1;
  MakeScene();
  DirectReplace();
  const bool same = ours == SceneText() && logged;
  SendMessageHook = nullptr;
  EmptyScene();
  if (!same) fprintf(stderr, "commands_replace_bench: the command and the direct loop differ\n");

  benchmark::RegisterBenchmark("command_307/1000_selected", [same](benchmark::State& s) {
    if (!same) return s.SkipWithError("the command and the direct loop differ");
    Run(s, Command);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Inverse2_release_loop/1000_selected", [same](benchmark::State& s) {
    if (!same) return s.SkipWithError("the command and the direct loop differ");
    Run(s, DirectReplace);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("body_307/1000_selected", [same](benchmark::State& s) {
    if (!same) return s.SkipWithError("the command and the direct loop differ");
    Run(s, Body);
  })->Unit(benchmark::kMillisecond);
  // Not pairs: what the frame's snapshot of the 1,000 objects costs by itself,
  // and the frame around a command that does nothing on the same scene.
  benchmark::RegisterBenchmark("snapshot_307/1000_selected", [](benchmark::State& s) { Run(s, Snapshot); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("frame_only/1000_selected", [](benchmark::State& s) { Run(s, FrameOnly); })
      ->Unit(benchmark::kMillisecond);
  AddPair("Replace Object Bank 1: SendMessage 307 vs the Inverse2 and release loop (1,000 selected)",
          "command_307/1000_selected", "Inverse2_release_loop/1000_selected", 1.5);
  AddPair("Replace Object Bank 1: the body of 307 vs the Inverse2 and release loop (1,000 selected)",
          "body_307/1000_selected", "Inverse2_release_loop/1000_selected", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
