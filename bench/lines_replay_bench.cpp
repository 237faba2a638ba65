// The replay of a 20,000-line edit log of the kinds the editor writes (a cube
// added, a selection, a step move, a tag line, a planar mapping, a
// tessellation, a duplicate and a deletion, in blocks of eight) run by
// script_command, beside the same operations called directly in the same order.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/textcommands/selectiontransforms.h"  // Required for: ProcessGenerateParametersSWorld()
#include "editor/textcommands/textcommands.h"
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "pairs.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

enum { BLOCKS = 2500 };  // of eight lines

void EmptyScene() {
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Renderer = nullptr;
  Scene.Clean();
  Scene.nbWorld = Scene.nbAdded = 0;
  Scene.Focus = Scene.FocusOld = -1;
  Scene.VertexTagsMode = Scene.FacesMode = 0;
  TOGGLE_ADDED = TOGGLE_SELECTION = 0;
}

float Side(int i) { return 1.0f + (float)(i % 5); }
int Pick(int b) { return b / 2; }  // an object made before this block

std::vector<std::string> Log() {
  std::vector<std::string> lines;
  char line[128];
  for (int b = 0; b < BLOCKS; ++b) {
    snprintf(line, sizeof line, "ADD CUBE %.3f %.3f %.3f", Side(b), Side(b + 1), Side(b + 2));
    lines.push_back(line);
    snprintf(line, sizeof line, "SELECTED %d", Pick(b));
    lines.push_back(line);
    for (const char* l : {"TPOSX", "TAG 0 1 2", "MAPPER PLANAR", "TESSELATE", "DUPLICATE", "DELETE"}) lines.push_back(l);
  }
  return lines;
}

void Ours(const std::vector<std::string>& log) {
  EmptyScene();
  std::vector<char> copy;
  for (const std::string& l : log) {
    copy.assign(l.begin(), l.end());
    copy.push_back(0);
    script_command(copy.data(), &Scene);
  }
}

CObject3D* Current() { return Scene.Focus >= 0 && Scene.Focus < Scene.nbWorld ? Scene.World[Scene.Focus] : nullptr; }

// The peer: what each line's command does, called in the same order.
void Direct() {
  EmptyScene();
  for (int b = 0; b < BLOCKS; ++b) {
    // ADD CUBE: the generator at the placement point, selected.
    const CVector p = ProcessGenerateParametersSWorld();
    CObject3D* o = new CObject3D;
    o->Cube2i(Side(b), Side(b + 1), Side(b + 2));
    o->Rot = CVector{0, 0, 0};
    o->Coo = p;
    o->Status = 0;
    resetobjecttags(o);
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].tag = 0;
    o->Layer = Scene.CurrentGroup;
    o->Modified = 1;
    Scene.World[Scene.nbWorld] = o;
    Scene.FocusOld = Scene.Focus;
    Scene.Focus = Scene.nbWorld++;
    // SELECTED.
    Scene.FocusOld = Scene.Focus;
    Scene.Focus = Pick(b);
    // TPOSX: the small step along -x; TAG outside the tag modes: nothing.
    script_MoveSelectedWO(&Scene, -0.05f, 0, 0);
    // MAPPER PLANAR.
    if (CObject3D* c = Current()) c->PlanarMapping(), c->Modified = 1;
    // TESSELATE: the result takes the slot with the object's kind.
    if (CObject3D* c = Current()) {
      for (int f = 0; f < c->nFaces; ++f) c->Faces[f].tag = c->Faces[f].tag2;
      if (CObject3D* r = c->Tesselate2()) {
        r->Status = c->Status;
        r->Modified = 1;
        DeleteObject(c);
        Scene.World[Scene.Focus] = r;
      }
    }
    // DUPLICATE: a copy one unit up, appended and selected.
    if (CObject3D* c = Current()) {
      CObject3D* copy = c->Duplicate2();
      copy->Coo = c->Coo;
      copy->Coo.y += 1.0f;
      copy->Modified = 1;
      WorldObjectSelected[Scene.nbWorld] = 0;
      Scene.World[Scene.nbWorld] = copy;
      Scene.FocusOld = Scene.Focus;
      Scene.Focus = Scene.nbWorld++;
    }
    // DELETE: the current object goes, the last one takes its slot.
    if (Current()) {
      const int n = Scene.Focus, last = Scene.nbWorld - 1;
      DeleteObject(Scene.World[n]);
      Scene.World[n] = n != last ? Scene.World[last] : nullptr;
      Scene.World[last] = nullptr;
      Scene.nbWorld = last;
      if (n != last && Scene.World[n]) Scene.World[n]->Modified = 1;
      if (Scene.Focus >= last) Scene.Focus = last - 1;
      if (Scene.FocusOld >= last) Scene.FocusOld = last - 1;
    }
  }
}

std::string Outcome() {
  double sum = 0;
  long faces = 0;
  for (int i = 0; i < Scene.nbWorld; ++i) {
    const CObject3D* o = Scene.World[i];
    sum += o->Coo.x + o->Coo.y + o->Coo.z;
    faces += o->nFaces;
    for (int v = 0; v < o->nVertices; ++v) sum += o->Vertices[v].Stok.x + o->Vertices[v].Map.x + o->Vertices[v].Map.y;
  }
  char text[128];
  snprintf(text, sizeof text, "%d objects %ld faces focus %d %d sum %.6g", Scene.nbWorld, faces, Scene.Focus,
           Scene.FocusOld, sum);
  return text;
}

void Register() {
  static const std::vector<std::string> log = Log();
  benchmark::RegisterBenchmark("lines_replay/20000_lines", [](benchmark::State& s) {
    Ours(log);
    const std::string ours = Outcome();
    Direct();
    const std::string peer = Outcome();
    if (ours != peer) s.SkipWithError(("the replay and the direct calls differ: " + ours + " / " + peer).c_str());
    for (auto _ : s) Ours(log);
    EmptyScene();
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("lines_direct/2500_blocks", [](benchmark::State& s) {
    for (auto _ : s) Direct();
    EmptyScene();
  })->Unit(benchmark::kMillisecond);
  AddPair("Replay of a 20,000-line log (cube, select, step, tag, map, tessellate, duplicate, delete) vs direct calls",
          "lines_replay/20000_lines", "lines_direct/2500_blocks", 1.2);
}

const BenchSetup setup(Register);

}  // namespace
