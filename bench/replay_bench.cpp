// The replay of the edit log (command 40213) on a 10,000-line log of cube
// additions and selections, beside the same generator calls and index sets
// made directly on the scene.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include "editor/commands/commands.h"
#include "editor/commands/dispatcher.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/textcommands/selectiontransforms.h"  // Required for: ProcessGenerateParametersSWorld()
#include "empty_scene.h"
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "pairs.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

enum { CUBES = 5000 };  // each an ADD CUBE line and a SELECTED line

void EmptyScene() {
  CleanScene();
  Scene.Focus = Scene.FocusOld = -1;
}

float Side(int i) { return 1.0f + (float)(i % 7); }

void FillLog() {
  char line[128];
  for (int i = 0; i < CUBES; i++) {
    snprintf(line, sizeof line, "ADD CUBE %.3f %.3f %.3f", Side(i), Side(i + 1), Side(i + 2));
    ScriptEditLogAdd(line);
    snprintf(line, sizeof line, "SELECTED %d", i / 2);
    ScriptEditLogAdd(line);
  }
}

// Ours: the command's body after its snapshot, as the frame runs it.
void OursReplay() {
  recurs = 1;
  backup_undo(40213, 0);
  FindCommand(40213)(40213);
  recurs = 0;
  DeleteUndo();
}

// The peer: the scene emptied, then for each line pair the cube made and
// placed as the ADD line places it, and the selection set as SELECTED sets it.
void PeerDirect() {
  Scene.ResetWorldObjectsAndTextures();
  Scene.Focus = Scene.FocusOld = -1;
  for (int i = 0; i < CUBES; i++) {
    const CVector p = ProcessGenerateParametersSWorld();
    CObject3D* o = new CObject3D;
    o->Cube2i(Side(i), Side(i + 1), Side(i + 2));
    o->Rot = CVector{0, 0, 0};
    o->Coo = p;
    o->Status = 0;
    resetobjecttags(o);
    o->Layer = Scene.CurrentGroup;
    o->Modified = 1;
    const int slot = Scene.nbWorld;
    Scene.World[slot] = o;
    Scene.FocusOld = Scene.Focus;
    Scene.Focus = slot;
    Scene.nbWorld = slot + 1;
    Scene.FocusOld = Scene.Focus;
    Scene.Focus = i / 2;
  }
}

struct Outcome {
  int count, focus, focusOld;
  double sum;  // of every vertex coordinate and position
};
Outcome Observe() {
  Outcome r{Scene.nbWorld, Scene.Focus, Scene.FocusOld, 0.0};
  for (int i = 0; i < Scene.nbWorld; i++) {
    const CObject3D* o = Scene.World[i];
    r.sum += o->Coo.x + o->Coo.y + o->Coo.z;
    for (int v = 0; v < o->nVertices; v++) r.sum += o->Vertices[v].Stok.x + o->Vertices[v].Stok.y + o->Vertices[v].Stok.z;
  }
  return r;
}
bool Same(const Outcome& a, const Outcome& b) {
  return a.count == b.count && a.focus == b.focus && a.focusOld == b.focusOld && a.sum == b.sum;
}

void Register() {
  benchmark::RegisterBenchmark("replay_40213/10000_lines", [](benchmark::State& s) {
    EmptyScene();
    FillLog();
    OursReplay();
    const Outcome ours = Observe();
    EmptyScene();
    PeerDirect();
    const Outcome peer = Observe();
    EmptyScene();
    FillLog();
    if (ours.count != CUBES || !Same(ours, peer)) s.SkipWithError("the replay and the direct calls differ");
    for (auto _ : s) OursReplay();
    if (nScriptEdit_Log != 2 * CUBES) s.SkipWithError("the log changed");
    EmptyScene();
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("direct_generators/5000_cubes", [](benchmark::State& s) {
    EmptyScene();
    for (auto _ : s) PeerDirect();
    EmptyScene();
  })->Unit(benchmark::kMillisecond);
  AddPair("Edit-log replay (40213) of 10,000 lines vs the same generator calls and index sets",
          "replay_40213/10000_lines", "direct_generators/5000_cubes", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
