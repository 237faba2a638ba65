// The numbered commands' frame: one translation step sent as a command (the
// frame, the position snapshot and its log line, the step's body with its
// camera refocus, the common end and the toolbar enabling) beside the move
// called directly; and the common end's
// NaN test of 8,192 changed objects beside a plain std::isnan scan of the same
// placements.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>

#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/selection/transform.h"
#include "empty_scene.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "platform/kit/log.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "sheet.h"

namespace {

constexpr int kStepId = 40045;     // translation step along x
constexpr float kStep = -0.05f;    // what 40045 moves a plain object by
constexpr int kScanId = 40234;     // an id without snapshot or log line
constexpr int kScanObjects = 8192;
constexpr int kLogBatch = 4096;    // commands between two empty edit logs

void EmptyScene() {
  CleanScene();
  Scene.SuperRendu = 0;
  Scene.Focus = Scene.FocusOld = 0;
}

// A 10 x 10 grid of vertices (162 faces), marked changed.
CObject3D* Sheet(int i) {
  CObject3D* o = GridSheet(0);
  snprintf(o->Name, OBJECT_NAME_SIZE, "S%d", i);
  o->Coo.Init((float)(i % 90), 0, (float)(i / 90));
  o->Modified = 1;
  return o;
}

// The move of 40045 alone, for the frame's own cost.
int StepBody(int) {
  MoveSelectedWO(kStep, 0, 0);
  return COMMON_END;
}

int ScanBody(int) { return COMMON_END; }

// Empties the edit log and the undo ring every kLogBatch commands, outside the
// timing, so that both sides run in the same allocation state.
void Drain(benchmark::State& s, long long& n) {
  if (++n % kLogBatch) return;
  s.PauseTiming();
  ResetUndoAndEditLog();
  kit::ClearLog();
  s.ResumeTiming();
}

void Register() {
  benchmark::RegisterBenchmark("command_40045/one_object", [](benchmark::State& s) {
    EmptyScene();
    SendMessageHook = EditorSendMessage;
    Scene.World[0] = Sheet(0);
    Scene.nbWorld = 1;
    const float x0 = Scene.World[0]->Coo.x;
    SendMessage(0, 666, kStepId, 0);
    if (Scene.World[0]->Coo.x != x0 + kStep || nScriptEdit_Log != 1) s.SkipWithError("the command did not step");
    long long n = 0;
    for (auto _ : s) {
      SendMessage(0, 666, kStepId, 0);
      Drain(s, n);
    }
    benchmark::DoNotOptimize(Scene.World[0]->Coo.x);
    SendMessageHook = nullptr;
    EmptyScene();
  });
  benchmark::RegisterBenchmark("MoveSelectedWO/one_object", [](benchmark::State& s) {
    EmptyScene();
    Scene.World[0] = Sheet(0);
    Scene.nbWorld = 1;
    const float x0 = Scene.World[0]->Coo.x;
    MoveSelectedWO(kStep, 0, 0);
    if (Scene.World[0]->Coo.x != x0 + kStep) s.SkipWithError("the move did not step");
    long long n = 0;
    for (auto _ : s) {
      MoveSelectedWO(kStep, 0, 0);
      Drain(s, n);
    }
    benchmark::DoNotOptimize(Scene.World[0]->Coo.x);
    EmptyScene();
  });
  AddPair("One command: SendMessage 40045 vs MoveSelectedWO (per command)", "command_40045/one_object",
          "MoveSelectedWO/one_object", 2.0);
  // Not a pair: the same step sent under an id that takes no snapshot and no
  // log line, to show what the frame costs beside the undo ring.
  benchmark::RegisterBenchmark("frame_without_snapshot/one_object", [](benchmark::State& s) {
    EmptyScene();
    FindCommand(0);
    AddCommand(kScanId, StepBody);
    SendMessageHook = EditorSendMessage;
    Scene.World[0] = Sheet(0);
    Scene.nbWorld = 1;
    const float x0 = Scene.World[0]->Coo.x;
    SendMessage(0, 666, kScanId, 0);
    if (Scene.World[0]->Coo.x != x0 + kStep || nScriptEdit_Log != 0) s.SkipWithError("the command did not step");
    for (auto _ : s) SendMessage(0, 666, kScanId, 0);
    benchmark::DoNotOptimize(Scene.World[0]->Coo.x);
    SendMessageHook = nullptr;
    EmptyScene();
  });

  auto Objects = [] {
    EmptyScene();
    for (int i = 0; i < kScanObjects; i++) Scene.World[i] = Sheet(i);
    Scene.nbWorld = kScanObjects;
  };
  benchmark::RegisterBenchmark("common_end/8192_changed", [Objects](benchmark::State& s) {
    Objects();
    FindCommand(0);
    AddCommand(kScanId, ScanBody);
    SendMessageHook = EditorSendMessage;
    kit::ClearLog();
    SendMessage(0, 666, kScanId, 0);
    if (kit::LastLogLine("infos")) s.SkipWithError("a sound object was repaired");
    for (auto _ : s) SendMessage(0, 666, kScanId, 0);
    SendMessageHook = nullptr;
    EmptyScene();
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("isnan_scan/8192_changed", [Objects](benchmark::State& s) {
    Objects();
    auto Scan = [] {
      int bad = 0;
      for (int i = 0; i < Scene.nbWorld; i++) {
        const CObject3D* o = Scene.World[i];
        if (!o || !o->Modified) continue;
        bad += std::isnan(o->Coo.x) || std::isnan(o->Coo.y) || std::isnan(o->Coo.z) || std::isnan(o->Rot.x) ||
               std::isnan(o->Rot.y) || std::isnan(o->Rot.z);
      }
      return bad;
    };
    if (Scan() != 0) s.SkipWithError("a sound object counted");
    for (auto _ : s) benchmark::DoNotOptimize(Scan());
    EmptyScene();
  })->Unit(benchmark::kMicrosecond);
  AddPair("NaN scan: the common end on 8,192 changed objects vs std::isnan over their placements",
          "common_end/8192_changed", "isnan_scan/8192_changed", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
