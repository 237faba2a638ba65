// One frame of the mapping edition over an object of 100,000 selected faces:
// Mappermania and Window_MapperMania, beside the same 300,000 edge lines
// queued through C3DAPIBASE::Line and flushed, on the same recording device.
// Before timing, both sides must draw the same edge lines: the window's count
// is the peer's plus its grid, and its screen points are the peer's.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "editor/selection/mapperedit.h"    // Required for: Mappermania(), MapperEditOpen(), MapperEditToScreen()
#include "editor/selection/mapperwindow.h"  // Required for: Window_MapperMania()
#include "editor/state/extra_input.h"       // Required for: SELECTION_MAPPEREDIT
#include "editor/state/extra_viewport.h"    // Required for: FRONT_WINDOW
#include "editor/state/interface.h"         // Required for: mappereditmania
#include "editor/state/modes.h"             // Required for: MAPPEREDIT_MANIA, MAPPEREDIT_XY1, MAPPEREDIT_XY2
#include "editor/text/editinput.h"          // Required for: Bouton, xMouse, yMouse, TabKeys
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "platform/duzodkit/duzod_record.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace mapperwindow_bench {

const int kFaces = 100000;
const int kColumns = 500, kRows = kFaces / kColumns;
// The grid lines of the view (0, 0) to (1, 1) strictly inside the window.
const int kGridLines = 6;

// Separate triangles, one per cell of a 500 x 200 grid over mapping space,
// all selected and none of their vertices tagged.
CObject3D* Sheet() {
  CObject3D* o = new CObject3D;
  o->Init(3 * kFaces, kFaces);
  for (int f = 0; f < kFaces; ++f) {
    const float u = (float)(f % kColumns) / kColumns, v = (float)(f / kColumns) / kRows;
    const float du = 0.8f / kColumns, dv = 0.8f / kRows;
    o->Vertices[3 * f].Map = CVector2{u, v};
    o->Vertices[3 * f + 1].Map = CVector2{u + du, v};
    o->Vertices[3 * f + 2].Map = CVector2{u, v + dv};
    for (int k = 0; k < 3; ++k) o->Vertices[3 * f + k].Stok.Init(u, v, 0);
    o->Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
    o->Faces[f].tag2 = 1;
  }
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  return o;
}

// The sheet is the current object with the mode open while a benchmark runs;
// all put back afterwards.
class Setting {
 public:
  explicit Setting(CObject3D* sheet) {
    StartEditorSceneOnce();
    logging_ = duzod::record::Logging();
    duzod::record::SetLogging(false);
    world0_ = Scene.World[0];
    count_ = Scene.nbWorld;
    Scene.World[0] = sheet;
    if (Scene.nbWorld < 1) Scene.nbWorld = 1;
    Scene.Focus = 0;
    TOGGLE_ADDED = 0;
    MAPPEREDIT_MANIA = 1;
    FRONT_WINDOW = 1;
    SELECTION_MAPPEREDIT = 0;
    mappereditmania[0] = 10, mappereditmania[1] = 40;
    MAPPEREDIT_XY1[0] = MAPPEREDIT_XY1[1] = 0;
    MAPPEREDIT_XY2[0] = MAPPEREDIT_XY2[1] = 1;
    MapperEditOpen(sheet);
    for (int i = 0; i < sheet->nVertices; ++i) sheet->Vertices[i].tag = 0;
    memset(TabKeys, 0, sizeof TabKeys);
    Bouton[0] = Bouton[1] = 0;
    xMouse = 630, yMouse = 470;
  }
  ~Setting() {
    Scene.World[0] = world0_;
    Scene.nbWorld = count_;
    MAPPEREDIT_MANIA = 0;
    FRONT_WINDOW = 0;
    duzod::record::SetLogging(logging_);
  }

 private:
  CObject3D* world0_ = nullptr;
  int count_ = 0;
  bool logging_ = false;
};

void FullView() { Render.SetViewport(0, 0, Render.width, Render.height); }

void Ours() {
  FullView();
  Mappermania();
  Window_MapperMania();
  Render.Flush();
}

// The screen point of a mapping written out, as a plain loop would.
void Peer(const CObject3D* o) {
  FullView();
  const float S = 0.8f * (float)Render.height, wx = mappereditmania[0], wy = mappereditmania[1];
  const float ku = S / (MAPPEREDIT_XY2[0] - MAPPEREDIT_XY1[0]), kv = S / (MAPPEREDIT_XY2[1] - MAPPEREDIT_XY1[1]);
  const CVertex* v = o->Vertices;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    float x[3], y[3];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) {
      x[k] = wx + (v[c[k]].Map.u - MAPPEREDIT_XY1[0]) * ku;
      y[k] = wy + (v[c[k]].Map.v - MAPPEREDIT_XY1[1]) * kv;
    }
    Render.Line(x[0], y[0], x[1], y[1], 1, 1.0f / 3, 1);
    Render.Line(x[1], y[1], x[2], y[2], 1, 1.0f / 3, 1);
    Render.Line(x[2], y[2], x[0], y[0], 1, 1.0f / 3, 1);
  }
  Render.Flush();
}

// Lines the device drew from the 2D line batch since the log was cleared.
long long DrawnLines() {
  long long lines = 0;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (strncmp(c->name, "MTLDraw", 7) == 0 && c->int_count > 0 && c->pointer_count > 0 &&
        c->pointers[0] == &Render.lines2D)
      lines += c->ints[0] / 2;
  }
  return lines;
}

void Check(CObject3D* sheet) {
  Setting setting(sheet);
  DuzodClearLog();
  Ours();
  const long long ours = DrawnLines();
  DuzodClearLog();
  Peer(sheet);
  const long long peer = DrawnLines();
  DuzodClearLog();
  const float S = 0.8f * (float)Render.height;
  int differ = 0;
  for (int i = 0; i < sheet->nVertices; ++i) {
    const CVector2 p = MapperEditToScreen(sheet->Vertices[i].Map);
    const float x = mappereditmania[0] + sheet->Vertices[i].Map.u * S, y = mappereditmania[1] + sheet->Vertices[i].Map.v * S;
    differ += fabsf(p.x - x) > 1e-3f || fabsf(p.y - y) > 1e-3f;
  }
  if (peer != 3LL * kFaces || ours != peer + kGridLines || differ) {
    fprintf(stderr, "mapping window: %lld lines drawn, the peer %lld, %d screen points differ\n", ours, peer,
            differ);
    abort();
  }
}

void Register() {
  CObject3D* sheet = Sheet();
  Check(sheet);
  benchmark::RegisterBenchmark("mapping_window_frame_100k_faces", [sheet](benchmark::State& s) {
    Setting setting(sheet);
    for (auto _ : s) {
      Ours();
      DuzodClearLog();
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("line_batch_300k_edges", [sheet](benchmark::State& s) {
    Setting setting(sheet);
    for (auto _ : s) {
      Peer(sheet);
      DuzodClearLog();
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Mapping window frame, 100,000 selected faces vs the same 300,000 edge lines through Line",
          "mapping_window_frame_100k_faces", "line_batch_300k_edges", 1.5);
}

BenchSetup setup(Register);

}  // namespace mapperwindow_bench
