// The command language's dispatch beside Tcl 8.6: 100,000 lines of one kind run
// by script_command, and the same lines evaluated by Tcl_EvalEx into C commands
// that make the same calls (the step move, the index set, the mapping scale) on
// the same 12-face object. Built when Tcl is found (tcl-dev, installed by
// tools/dev.sh bench).
#include <benchmark/benchmark.h>
#include <string.h>
#include <tcl.h>

#include <string>

#include "editor/state/modes.h"
#include "editor/textcommands/selectiontransforms.h"  // Required for: script_MoveSelectedWO()
#include "editor/textcommands/textcommands.h"
#include "editor/tools/shaping.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

enum { LINES = 100000 };

void MakeScene() {
  for (int i = 0; i < 4; ++i) {
    DeleteObject(Scene.World[i]);
    Scene.World[i] = new CObject3D;
    Scene.World[i]->Cube2i(1, 1, 1);
  }
  Scene.nbWorld = 4;
  Scene.nbAdded = 0;
  Scene.Focus = 3;
  Scene.FocusOld = 0;
  Scene.VertexTagsMode = 0;
  TOGGLE_ADDED = TOGGLE_SELECTION = 0;
}

// What a line's outcome leaves on the scene.
std::string Outcome() {
  const CObject3D* o = Scene.World[3];
  char text[160];
  snprintf(text, sizeof text, "%d %d %.3f %.3f %.3f %.4f %.4f", Scene.Focus, Scene.FocusOld, o->Coo.x, o->Coo.y,
           o->Coo.z, o->Vertices[1].Map.x, o->Vertices[1].Map.y);
  return text;
}

// The peer's commands: the selected object marked changed, then the call.
CObject3D* MarkSelected() {
  if (Scene.Focus < 0 || Scene.Focus >= Scene.nbWorld) return nullptr;
  CObject3D* o = Scene.World[Scene.Focus];
  if (o) o->Modified = 1;
  return o;
}

int Step(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
  MarkSelected();
  const char* w1 = objc > 1 ? Tcl_GetString(objv[1]) : "";
  const bool large = !strcmp(w1, "SPACE") || !strcmp(w1, "++");
  if (TOGGLE_SELECTPATHS == 1 || TOGGLE_SELECTSHAPE == 1 || Scene.VertexTagsMode || TOGGLE_SELECTION) return TCL_OK;
  script_MoveSelectedWO(&Scene, large ? -1.0f : -0.05f, 0, 0);
  return TCL_OK;
}

int Selected(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  MarkSelected();
  Scene.FocusOld = Scene.Focus;
  int n;
  if (objc > 1 && Tcl_GetIntFromObj(interp, objv[1], &n) == TCL_OK) Scene.Focus = n;
  return TCL_OK;
}

int Mapper(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
  CObject3D* o = MarkSelected();
  if (objc > 1 && !strcmp(Tcl_GetString(objv[1]), "SCALE2") && o) o->MappingScale(2.0f, 2.0f);
  return TCL_OK;
}

Tcl_Interp* Interp() {
  static Tcl_Interp* interp = [] {
    Tcl_Interp* i = Tcl_CreateInterp();
    Tcl_CreateObjCommand(i, "TPOSX", Step, nullptr, nullptr);
    Tcl_CreateObjCommand(i, "SELECTED", Selected, nullptr, nullptr);
    Tcl_CreateObjCommand(i, "MAPPER", Mapper, nullptr, nullptr);
    return i;
  }();
  return interp;
}

void Ours(const char* line) {
  char copy[64];
  for (int i = 0; i < LINES; ++i) {
    strcpy(copy, line);
    script_command(copy, &Scene);
  }
}

void Peer(const char* line) {
  Tcl_Interp* interp = Interp();
  for (int i = 0; i < LINES; ++i) Tcl_EvalEx(interp, line, -1, 0);
}

void Register() {
  static const char* const kinds[][2] = {
      {"TPOSX SPACE", "tposx_space"}, {"SELECTED 3", "selected_3"}, {"MAPPER SCALE2", "mapper_scale2"}};
  for (const auto& k : kinds) {
    const std::string line = k[0], ours = std::string("lines_dispatch/") + k[1], peer = std::string("tcl_evalex/") + k[1];
    // A short run of each side from the same scene must leave the same scene.
    auto same = [line] {
      MakeScene();
      char copy[64];
      for (int i = 0; i < 3; ++i) strcpy(copy, line.c_str()), script_command(copy, &Scene);
      const std::string a = Outcome();
      MakeScene();
      for (int i = 0; i < 3; ++i) Tcl_EvalEx(Interp(), line.c_str(), -1, 0);
      return a == Outcome();
    };
    benchmark::RegisterBenchmark(ours.c_str(), [line, same](benchmark::State& s) {
      if (!same()) s.SkipWithError("script_command and the Tcl commands leave different scenes");
      MakeScene();
      for (auto _ : s) Ours(line.c_str());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(peer.c_str(), [line](benchmark::State& s) {
      MakeScene();
      for (auto _ : s) Peer(line.c_str());
    })->Unit(benchmark::kMillisecond);
    AddPair("100,000 lines \"" + line + "\": script_command vs Tcl_EvalEx into C commands", ours, peer, 1.5);
  }
}

const BenchSetup setup(Register);

}  // namespace
