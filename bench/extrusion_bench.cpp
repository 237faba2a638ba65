// Extrusion of 100,000 selected faces of a 400,000-face sheet, beside what it
// is made of at least: a copy of the object (Duplicate2) and the directed edge
// list of the selected faces (EdgeListD). Both sides give the same vertex and
// face counts, checked before timing.
#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "editor/selection/extrusion.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "pairs.h"

namespace {

enum { COLUMNS = 400, ROWS = 500, SELECTED = 100000 };

CObject3D* sheet = nullptr;
bool same = false;

// A rippled sheet of 400 x 500 quads (400,000 faces); the first 100,000 faces
// (125 rows) are selected.
CObject3D* Sheet() {
  CObject3D* o = new CObject3D;
  o->Init((COLUMNS + 1) * (ROWS + 1), 2 * COLUMNS * ROWS);
  for (int r = 0; r <= ROWS; ++r)
    for (int c = 0; c <= COLUMNS; ++c) {
      CVertex& v = o->Vertices[r * (COLUMNS + 1) + c];
      v.Stok.Init((float)c * 0.1f, 0.2f * sinf((float)c * 0.5f), (float)r * 0.1f);
      v.Map = CVector2{{(float)c / COLUMNS}, {(float)r / ROWS}};
    }
  int f = 0;
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c < COLUMNS; ++c) {
      const int a = r * (COLUMNS + 1) + c;
      o->Faces[f++].Init(a, a + COLUMNS + 2, a + 1);
      o->Faces[f++].Init(a, a + COLUMNS + 1, a + COLUMNS + 2);
    }
  for (int i = 0; i < SELECTED; ++i) o->Faces[i].tag2 = 1;
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

struct Counts {
  int vertices, faces;
};

Counts Ours() {
  CObject3D* r = Extrude(sheet);
  const Counts c{r->nVertices, r->nFaces};
  DeleteObject(r);
  return c;
}

// The copy, the cap's vertices and the outline, counted as the extrusion lays them out.
Counts Peer() {
  CObject3D* r = sheet->Duplicate2();
  std::vector<char> onCap((size_t)sheet->nVertices, 0);
  EdgeListD outline;
  outline.Init(3 * SELECTED);
  for (int i = 0; i < sheet->nFaces; ++i) {
    const CFace& f = sheet->Faces[i];
    if (!f.tag2) continue;
    onCap[f.v0] = onCap[f.v1] = onCap[f.v2] = 1;
    outline.AddEdge(f.v0, f.v1);
    outline.AddEdge(f.v1, f.v2);
    outline.AddEdge(f.v2, f.v0);
  }
  int cap = 0;
  for (char c : onCap) cap += c;
  const Counts c{r->nVertices + cap + 4 * outline.nOpen, r->nFaces + 2 * outline.nOpen};
  outline.Free();
  DeleteObject(r);
  return c;
}

void Register() {
  sheet = Sheet();
  const Counts a = Ours(), b = Peer();
  same = a.vertices == b.vertices && a.faces == b.faces;
  benchmark::RegisterBenchmark("Extrude/100000_of_400000_faces", [](benchmark::State& s) {
    if (!same) s.SkipWithError("the counts differ");
    for (auto _ : s) benchmark::DoNotOptimize(Ours());
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Duplicate2_EdgeListD/100000_of_400000_faces", [](benchmark::State& s) {
    if (!same) s.SkipWithError("the counts differ");
    for (auto _ : s) benchmark::DoNotOptimize(Peer());
  })->Unit(benchmark::kMillisecond);
  AddPair("Extrude of 100,000 of 400,000 faces vs Duplicate2 plus EdgeListD", "Extrude/100000_of_400000_faces",
          "Duplicate2_EdgeListD/100000_of_400000_faces", 2.0);
}

const BenchSetup setup(Register);

}  // namespace
