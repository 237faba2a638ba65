// Binary PLY import of 1 M triangles (a 1001 x 501 grid of float vertices,
// faces as uchar counts with int indices) from one image in memory: ours
// (LOAD_PLY_Memory: the records, the object with its normals and mapping, the
// model's copy) vs assimp's aiImportFileFromMemory without post-processing.
// Before timing, each side's first call in the process checks the face count,
// and a forked child of each measures the peak resident memory of one import.
// Beside them, the cost of allocating and first-touching the object's records alone.
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <malloc.h>  // Required for: malloc_trim()
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "peak_memory.h"
#include "elapsed.h"
#include "formats/basic3d.h"
#include "formats/ply.h"
#include "mesh/object/object3d.h"
#include "first_call.h"
#include "pairs.h"
#include "assimp_faces.h"

namespace {

constexpr int kCols = 1001, kRows = 501;
constexpr int kVertices = kCols * kRows, kFaces = 2 * (kCols - 1) * (kRows - 1);
std::vector<unsigned char> ply_bench_image;

void Put(std::vector<unsigned char>& b, const void* p, size_t n) {
  const unsigned char* c = (const unsigned char*)p;
  b.insert(b.end(), c, c + n);
}

void MakeImage() {
  std::vector<unsigned char>& b = ply_bench_image;
  char header[256];
  snprintf(header, sizeof header,
           "ply\nformat binary_little_endian 1.0\nelement vertex %d\nproperty float x\nproperty float y\n"
           "property float z\nelement face %d\nproperty list uchar int vertex_indices\nend_header\n",
           kVertices, kFaces);
  b.reserve(strlen(header) + (size_t)kVertices * 12 + (size_t)kFaces * 13);
  Put(b, header, strlen(header));
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      const float p[3] = {(float)x, (float)y, 0.01f * (float)((x * 7 + y * 13) % 97)};
      Put(b, p, sizeof p);
    }
  for (int y = 0; y + 1 < kRows; ++y)
    for (int x = 0; x + 1 < kCols; ++x) {
      const int a = y * kCols + x, c = a + 1, d = a + kCols, e = d + 1;
      const int t[2][3] = {{a, c, e}, {a, e, d}};
      for (const auto& f : t) {
        b.push_back(3);
        Put(b, f, sizeof f);
      }
    }
}

int OursFaces() {
  BASIC3D model;
  if (LOAD_PLY_Memory(ply_bench_image.data(), ply_bench_image.size(), "grid.ply", &model) != 0) return -1;
  const CObject3D* o = model.GetMeshByKey(0)->object;
  return o ? o->nFaces : -1;
}

int PeerFaces() {
  return AssimpFacesReleased(aiImportFileFromMemory((const char*)ply_bench_image.data(), (unsigned)ply_bench_image.size(), 0, "ply"));
}

void Register() {
  MakeImage();
  const double oursPeak = PeakMiB([] { OursFaces(); }), peerPeak = PeakMiB([] { PeerFaces(); });
  // The output check is each side's first call in this process; its time is shown.
  auto start = std::chrono::steady_clock::now();
  const int ours = OursFaces();
  const double oursFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  const int peer = PeerFaces();
  const double peerFirst = MillisSince(start);
  printf("ply bench: first call %.1f ms ours (LOAD_PLY_Memory), %.1f ms assimp (aiImportFileFromMemory)\n", oursFirst,
         peerFirst);
  printf("ply bench: peak memory of one import %.1f MiB ours, %.1f MiB assimp (file %.1f MiB)\n", oursPeak, peerPeak,
         (double)ply_bench_image.size() / (1 << 20));
  if (ours != kFaces || peer != kFaces) {
    fprintf(stderr, "ply bench: faces ours %d, assimp %d, expected %d: pair not registered\n", ours, peer, kFaces);
    return;
  }
  benchmark::RegisterBenchmark("LOAD_PLY_Memory/1M_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(OursFaces());
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("assimp_aiImportFileFromMemory/ply_1M_triangles", [](benchmark::State& s) {
    for (auto _ : s) {
      const aiScene* sc =
          aiImportFileFromMemory((const char*)ply_bench_image.data(), (unsigned)ply_bench_image.size(), 0, "ply");
      benchmark::DoNotOptimize(sc);
      aiReleaseImport(sc);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("binary PLY import of 1M triangles vs assimp aiImportFileFromMemory (no post-processing)",
          "LOAD_PLY_Memory/1M_triangles", "assimp_aiImportFileFromMemory/ply_1M_triangles", 1.5);
  AddFirstCallPair("binary PLY import of 1M triangles vs assimp, first call in a fresh process",
                   "LOAD_PLY_Memory_first/1M_triangles", [] { return OursFaces() == kFaces; },
                   "assimp_ply_first/1M_triangles", [] { return PeerFaces() == kFaces; }, 1.5);

  // The records alone: the object's arrays, allocated and first touched.
  benchmark::RegisterBenchmark("CObject3D_records_alone/ply_1M_triangles", [](benchmark::State& s) {
    for (auto _ : s) {
      CObject3D* o = new CObject3D;
      o->Init(kVertices, kFaces);
      for (int i = 0; i < kVertices; i++) o->Vertices[i].Stok.x = (float)i;
      for (int i = 0; i < kFaces; i++) o->Faces[i].v0 = i;
      benchmark::DoNotOptimize(o->Vertices);
      DeleteObject(o);
    }
  })->Unit(benchmark::kMillisecond);
}

const BenchSetup setup(Register);

}  // namespace
