// The command interpreter on a replayed edit log: 10,000 lines (ADD CUBE and
// SELECTED, alternating) run by script_command, beside the same generator calls,
// placements and index changes made directly.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/textcommands/selectiontransforms.h"
#include "editor/textcommands/textcommands.h"
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"
#include "pairs.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

constexpr int kLines = 10000;

int SelectedIndex(int i) { return (i / 2) % 100; }

std::vector<std::string> Log() {
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) {
    char line[64];
    if (i % 2 == 0)
      snprintf(line, sizeof line, "ADD CUBE 1.000 1.000 1.000");
    else
      snprintf(line, sizeof line, "SELECTED %d", SelectedIndex(i));
    lines.push_back(line);
  }
  return lines;
}

void Empty() {
  for (int i = 0; i < Scene.nbWorld; ++i) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
  Scene.nbWorld = 0;
  Scene.Focus = Scene.FocusOld = -1;
  TOGGLE_ADDED = TOGGLE_SELECTION = 0;
}

void Interpreted(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) script_command(l.c_str(), &Scene);
}

void Direct() {
  for (int i = 0; i < kLines; ++i) {
    if (i % 2 == 1) {
      Scene.FocusOld = Scene.Focus;
      Scene.Focus = SelectedIndex(i);
      continue;
    }
    const CVector p = ProcessGenerateParametersSWorld();
    CObject3D* o = new CObject3D;
    o->Cube2i(1, 1, 1);
    o->Rot = CVector{0, 0, 0};
    o->Coo = p;
    o->Status = 0;
    resetobjecttags(o);
    o->Layer = Scene.CurrentGroup;
    o->Modified = 1;
    const int n = Scene.nbWorld;
    Scene.World[n] = o;
    Scene.FocusOld = Scene.Focus;
    Scene.Focus = n;
    Scene.nbWorld = n + 1;
  }
}

struct Result {
  int count, focus, previous;
  std::vector<float> positions;
};
Result Take() {
  Result r{Scene.nbWorld, Scene.Focus, Scene.FocusOld, {}};
  for (int i = 0; i < Scene.nbWorld; ++i) {
    const CObject3D* o = Scene.World[i];
    r.positions.insert(r.positions.end(), {o->Coo.x, o->Coo.y, o->Coo.z, (float)o->nVertices, (float)o->nFaces});
    for (int v = 0; v < o->nVertices; ++v)
      r.positions.insert(r.positions.end(), {o->Vertices[v].Stok.x, o->Vertices[v].Stok.y, o->Vertices[v].Stok.z});
  }
  return r;
}
bool Same(const Result& a, const Result& b) {
  return a.count == b.count && a.focus == b.focus && a.previous == b.previous && a.positions == b.positions;
}

void Register() {
  static const std::vector<std::string> lines = Log();
  benchmark::RegisterBenchmark("script_command/10000_lines", [](benchmark::State& s) {
    Empty();
    Interpreted(lines);
    const Result ours = Take();
    Empty();
    Direct();
    const Result peer = Take();
    Empty();
    if (!Same(ours, peer) || ours.count != kLines / 2) s.SkipWithError("scenes differ");
    for (auto _ : s) {
      Interpreted(lines);
      s.PauseTiming();
      Empty();
      s.ResumeTiming();
    }
    s.SetItemsProcessed(s.iterations() * kLines);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("direct_calls/10000_lines", [](benchmark::State& s) {
    Empty();
    for (auto _ : s) {
      Direct();
      s.PauseTiming();
      Empty();
      s.ResumeTiming();
    }
    s.SetItemsProcessed(s.iterations() * kLines);
  })->Unit(benchmark::kMillisecond);
  AddPair("Edit-log lines (ADD CUBE, SELECTED) through script_command vs the same calls made directly",
          "script_command/10000_lines", "direct_calls/10000_lines", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
