// The face duplicate: 100,000 selected faces of a 1,000,000-face object copied
// in place (the copies appended to the object, which is rebuilt whole), beside
// Duplicate2 of the object, the plain copy of every face and vertex.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "editor/tools/duplicate.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

enum { GX = 1000, GY = 500, SELECTED = 100000 };

void Check(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "duplicate benchmark: %s\n", what);
  abort();
}

// A grid of GX x GY quads, two faces each, the first SELECTED faces selected.
CObject3D* MakeGrid() {
  CObject3D* o = new CObject3D;
  o->Init((GX + 1) * (GY + 1), 2 * GX * GY);
  for (int j = 0; j <= GY; ++j)
    for (int i = 0; i <= GX; ++i) o->Vertices[j * (GX + 1) + i].Stok.Init((float)i, (float)j, 0);
  for (int j = 0; j < GY; ++j)
    for (int i = 0; i < GX; ++i) {
      const int a = j * (GX + 1) + i, f = 2 * (j * GX + i);
      o->Faces[f].Init(a, a + 1, a + GX + 2);
      o->Faces[f + 1].Init(a, a + GX + 2, a + GX + 1);
    }
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = f < SELECTED ? 1 : 0;
  o->SetFaces();
  return o;
}

CObject3D& Pristine() {
  static CObject3D* o = MakeGrid();
  return *o;
}

// Puts a fresh copy of the grid into world slot 0, current, in face-edit mode.
void Stage() {
  if (Scene.World[0]) DeleteObject(Scene.World[0]);
  Scene.World[0] = Pristine().Duplicate2();
  for (int f = 0; f < Scene.World[0]->nFaces; ++f) Scene.World[0]->Faces[f].tag2 = f < SELECTED ? 1 : 0;
  Scene.nbWorld = 1;
  Scene.Focus = 0;
  Scene.FacesMode = 1;
  TOGGLE_ADDED = 0;
}

void Register() {
  benchmark::RegisterBenchmark("duplicate_faces/100k_of_1M", [](benchmark::State& st) {
    Stage();
    ActDuplcate();
    const CObject3D* o = Scene.World[0];
    Check(o->nFaces == 2 * GX * GY + SELECTED, "the copies were not added");
    int selected = 0;
    for (int f = 0; f < o->nFaces; ++f) selected += o->Faces[f].tag2 != 0;
    Check(selected == SELECTED, "the copies are not the selection");
    for (auto _ : st) {
      st.PauseTiming();
      Stage();
      st.ResumeTiming();
      ActDuplcate();
    }
    Scene.FacesMode = 0;
  });
  benchmark::RegisterBenchmark("Duplicate2/1M", [](benchmark::State& st) {
    CObject3D& o = Pristine();
    CObject3D* c = o.Duplicate2();
    Check(c && c->nFaces == o.nFaces && c->nVertices == o.nVertices, "the copy differs");
    DeleteObject(c);
    for (auto _ : st) {
      c = o.Duplicate2();
      benchmark::DoNotOptimize(c);
      DeleteObject(c);
    }
  });
  AddPair("Duplicate 100,000 selected faces of 1,000,000 vs Duplicate2 of the object", "duplicate_faces/100k_of_1M",
          "Duplicate2/1M", 1.2);
}

const BenchSetup setup(Register);

}  // namespace
