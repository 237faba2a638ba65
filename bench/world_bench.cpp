// World generation beside its plain forms: the default tree generated with
// builders grown as needed beside builders made at their whole room (50,000
// vertices and faces each, as the generator first did), first call and warm,
// the meshes compared before timing; and the voxel navigation's inner-wall
// search (a hash of the sorted corner triples) beside a std::sort of the same
// triples, over a block of boxes and over the boxes of a 100k-face sphere at
// resolution 48, the same faces marked before timing.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <vector>

#include "default_tree.h"
#include "first_call.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"
#include "pairs.h"
#include "world/scene/voxelnav.h"
#include "world/vegetal.h"

namespace {

// ---- The default tree ----

CVegetalParams params = DefaultTreeParams();

// One generation in tube mode with builders starting at `room`.
void Generate(CVegetal* v, int room) {
  VegetalBuilderStart = room;
  v->useMetaballs = 0;
  v->gen(&params, 5, 0, 0);
  VegetalBuilderStart = 64;
}

bool SameTree(const CVegetal& a, const CVegetal& b) {
  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    const CObject3D *x = a.objects[k], *y = b.objects[k];
    if (!x || !y) {
      if (x != y) return false;
      continue;
    }
    if (x->nVertices != y->nVertices || x->nFaces != y->nFaces) return false;
    for (int i = 0; i < x->nVertices; ++i)
      if (memcmp(&x->Vertices[i].Stok, &y->Vertices[i].Stok, sizeof(CVector)) != 0) return false;
  }
  return true;
}

void BM_TreeGen(benchmark::State& state, int room) {
  for (auto _ : state) {
    CVegetal v;
    Generate(&v, room);
    benchmark::DoNotOptimize(v.nbFaces);
    v.clean();
  }
}

void BM_TreeGenFirst(benchmark::State& state, int room) {
  TimeFirstCalls(
      state, nullptr,
      [room] {
        CVegetal v;
        Generate(&v, room);
        const bool made = v.nbFaces > 0;
        v.clean();
        return made;
      },
      "the tree was not generated");
}

// ---- The inner walls ----

// Voxel boxes of sx x sy x sz at the given places, welded as the voxel
// navigation welds them.
CObject3D* WeldedBoxes(float sx, float sy, float sz, const std::vector<CVector>& places) {
  CGenerator* g = NewGenerator(8 * (int)places.size(), 12 * (int)places.size());
  CObject3D* box = Cube(sx, sy, sz);
  box->InverseOrientation();
  for (const CVector& at : places) {
    box->Coo = at;
    box->Calculate();
    g->AddCalc(box);
  }
  DeleteObject(box);
  CObject3D* k = g->pResObjet();
  DeleteGenerator(g);
  CObject3D* w = ConvertLinear(k, SMALLF2, 100, 1);
  DeleteObject(k);
  return w;
}

// A block of nx x ny x nz voxel boxes.
CObject3D* VoxelBlock(int nx, int ny, int nz, float size) {
  std::vector<CVector> places;
  for (int x = 0; x < nx; ++x)
    for (int y = 0; y < ny; ++y)
      for (int z = 0; z < nz; ++z) places.push_back(CVector{x * size, y * size, z * size});
  return WeldedBoxes(size, size, size, places);
}

// The voxel navigation's welded boxes of a 99,904-face sphere of radius 5 at
// resolution 48 (horizontal, no Shift), as the builder makes them before it
// removes the inner walls.
CObject3D* VoxelisedSphere() {
  CObject3D s;
  s.Sphere(5, 224);
  s.Calculate();
  s.SetFaces();
  printf("sphere of %d faces at resolution 48\n", s.nFaces);
  CObject3D* boxes = WeldedVoxelBoxes(&s, 48, 0, true);
  s.Free();
  return boxes;
}

CObject3D* walls = nullptr;
CObject3D* sphereWalls = nullptr;

// Both searches mark the same faces of o; the count.
int SameWalls(CObject3D* o);

// The peer: every face's sorted corner triple with its index, sorted; runs of
// equal triples (three different corners) are the inner walls.
int SortWalls(CObject3D* o) {
  std::vector<std::array<int, 4>> keys((size_t)o->nFaces);
  for (int f = 0; f < o->nFaces; ++f) {
    int c[3] = {o->Faces[f].v0, o->Faces[f].v1, o->Faces[f].v2};
    std::sort(c, c + 3);
    keys[(size_t)f] = {c[0], c[1], c[2], f};
    o->Faces[f].tag = 0;
  }
  std::sort(keys.begin(), keys.end());
  int marked = 0;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const auto &a = keys[i], &b = keys[i + 1];
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[0] != a[1] && a[1] != a[2]) {
      if (!o->Faces[a[3]].tag) o->Faces[a[3]].tag = 1, ++marked;
      if (!o->Faces[b[3]].tag) o->Faces[b[3]].tag = 1, ++marked;
    }
  }
  return marked;
}

void Setup() {
  // The tree: both ways give one mesh; the first call of each.
  CVegetal grown, full;
  Generate(&grown, 64);
  Generate(&full, VEGETAL_BUILDER_VERTICES);
  if (!SameTree(grown, full)) {
    fprintf(stderr, "world bench: the grown builders give another tree\n");
    exit(1);
  }
  printf("default tree (tube trunk): %d vertices, %d faces either way\n", grown.nbVertices, grown.nbFaces);
  grown.clean();
  full.clean();
  benchmark::RegisterBenchmark("BM_TreeGen_Grown", BM_TreeGen, 64)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_TreeGen_FullRoom", BM_TreeGen, (int)VEGETAL_BUILDER_VERTICES)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_TreeGenFirst_Grown", BM_TreeGenFirst, 64)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(8);
  benchmark::RegisterBenchmark("BM_TreeGenFirst_FullRoom", BM_TreeGenFirst, (int)VEGETAL_BUILDER_VERTICES)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(8);
  AddPair("Default tree, builders grown as needed vs made at their whole room, warm", "BM_TreeGen_Grown",
          "BM_TreeGen_FullRoom", 1.0);
  AddPair("Default tree, builders grown as needed vs made at their whole room, first call",
          "BM_TreeGenFirst_Grown/iterations:8/manual_time", "BM_TreeGenFirst_FullRoom/iterations:8/manual_time",
          1.0);

  // The walls: 20 x 20 x 21 boxes a 48th of the block's side, 100,800 faces;
  // and the boxes of a 100k-face sphere at resolution 48.
  walls = VoxelBlock(20, 20, 21, 1.0f / 48);
  sphereWalls = VoxelisedSphere();
  if (!walls || !sphereWalls) exit(1);
  printf("inner walls of %d voxel faces: %d marked either way\n", walls->nFaces, SameWalls(walls));
  printf("inner walls of the sphere's %d voxel faces: %d marked either way\n", sphereWalls->nFaces,
         SameWalls(sphereWalls));
  benchmark::RegisterBenchmark("BM_InnerWalls_Hash", [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(TagInnerWalls(walls));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_InnerWalls_Sort", [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(SortWalls(walls));
  })->Unit(benchmark::kMillisecond);
  AddPair("Voxel inner walls, 100,800 faces at resolution 48: hash of sorted triples vs std::sort of them",
          "BM_InnerWalls_Hash", "BM_InnerWalls_Sort", 1.2);
  benchmark::RegisterBenchmark("BM_SphereWalls_Hash", [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(TagInnerWalls(sphereWalls));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SphereWalls_Sort", [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(SortWalls(sphereWalls));
  })->Unit(benchmark::kMillisecond);
  AddPair("Voxel inner walls of a 99,904-face sphere at resolution 48: hash of sorted triples vs std::sort of them",
          "BM_SphereWalls_Hash", "BM_SphereWalls_Sort", 1.2);
}

int SameWalls(CObject3D* o) {
  const int byHash = TagInnerWalls(o);
  std::vector<int> hashed((size_t)o->nFaces);
  for (int f = 0; f < o->nFaces; ++f) hashed[(size_t)f] = o->Faces[f].tag;
  const int bySort = SortWalls(o);
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag != hashed[(size_t)f] || byHash != bySort) {
      fprintf(stderr, "world bench: the two searches mark other faces\n");
      exit(1);
    }
  return byHash;
}

BenchSetup setup(Setup);

}  // namespace
