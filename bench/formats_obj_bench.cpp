// OBJ import of 1 M textured triangles (a 708 x 708 grid of vertices, each with
// its texture coordinate, faces "f a/a b/b c/c") from one file in the page
// cache: ours (OBJ_Load into the interchange model, the meshes built and added)
// vs assimp's aiImportFile without post-processing. Beside them, the cost of
// allocating and first-touching the same CObject3D records alone.
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "formats/basic3d.h"
#include "formats/obj.h"
#include "mesh/object/object3d.h"
#include "first_call.h"
#include "pairs.h"
#include "temp_files.h"
#include "assimp_faces.h"

namespace {

constexpr int kSide = 708;  // (708 - 1)^2 x 2 = 999,698 triangles
std::string obj_bench_path;

void MakeFile() {
  char name[] = "/tmp/velmora_obj_bench_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return;
  FILE* f = fdopen(fd, "w");
  for (int y = 0; y < kSide; y++)
    for (int x = 0; x < kSide; x++) fprintf(f, "v %d %d %f\n", x, y, 0.001f * ((x * 7 + y * 13) % 97));
  for (int y = 0; y < kSide; y++)
    for (int x = 0; x < kSide; x++) fprintf(f, "vt %f %f\n", x / (kSide - 1.0f), y / (kSide - 1.0f));
  for (int y = 0; y + 1 < kSide; y++)
    for (int x = 0; x + 1 < kSide; x++) {
      const int a = y * kSide + x + 1, b = a + 1, c = a + kSide, d = c + 1;
      fprintf(f, "f %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n", a, a, b, b, d, d, a, a, d, d, c, c);
    }
  fclose(f);
  obj_bench_path = name;
  RemoveAtExit(obj_bench_path);
}

int OursFaces() {
  BASIC3D model;
  OBJ_Load(obj_bench_path.c_str(), &model);
  int n = 0;
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext()) n += m->object->nFaces;
  return n;
}

int PeerFaces() { return AssimpFacesReleased(aiImportFile(obj_bench_path.c_str(), 0)); }

void Register() {
  MakeFile();
  const int ours = OursFaces(), peer = PeerFaces();
  const int want = 2 * (kSide - 1) * (kSide - 1);
  if (ours != want || peer != want) {
    fprintf(stderr, "obj bench: faces ours %d, assimp %d, expected %d: pair not registered\n", ours, peer, want);
    return;
  }
  benchmark::RegisterBenchmark("OBJ_Load/1M_textured_triangles", [](benchmark::State& s) {
    for (auto _ : s) {
      BASIC3D model;
      OBJ_Load(obj_bench_path.c_str(), &model);
      benchmark::DoNotOptimize(model.meshes.GetFirst()->object->Vertices);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("assimp_aiImportFile/1M_textured_triangles", [](benchmark::State& s) {
    for (auto _ : s) {
      const aiScene* sc = aiImportFile(obj_bench_path.c_str(), 0);
      benchmark::DoNotOptimize(sc);
      aiReleaseImport(sc);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("OBJ import of 1M textured triangles vs assimp aiImportFile (no post-processing)",
          "OBJ_Load/1M_textured_triangles", "assimp_aiImportFile/1M_textured_triangles", 2.0);
  AddFirstCallPair("OBJ import of 1M textured triangles vs assimp, first call in a fresh process",
                   "OBJ_Load_first/1M_textured_triangles", [want] { return OursFaces() == want; },
                   "assimp_obj_first/1M_textured_triangles", [want] { return PeerFaces() == want; }, 2.0);

  // The records alone: the reader's object (as many vertices as the grid, every
  // triangle) and the model's copy of it, allocated and first touched.
  benchmark::RegisterBenchmark("CObject3D_records_alone/1M_textured_triangles", [want](benchmark::State& s) {
    for (auto _ : s) {
      for (int copy = 0; copy < 2; copy++) {
        CObject3D* o = new CObject3D;
        o->Init(kSide * kSide, want);
        for (int i = 0; i < o->nVertices; i++) o->Vertices[i].Stok.x = (float)i;
        for (int i = 0; i < o->nFaces; i++) o->Faces[i].v0 = i;
        benchmark::DoNotOptimize(o->Vertices);
        DeleteObject(o);
      }
    }
  })->Unit(benchmark::kMillisecond);
}

const BenchSetup setup(Register);

}  // namespace
