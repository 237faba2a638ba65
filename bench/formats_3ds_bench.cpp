// 3DS import of 200 k triangles in 20 meshes (each a 101 x 51 grid of vertices
// with texture coordinates, 10,000 faces) from one image in memory: ours
// (Read3DSMemory: the chunk walk, lib3ds, the objects with their normals) vs
// assimp's aiImportFileFromMemory without post-processing. Beside them, the cost
// of allocating and first-touching the same CObject3D records alone.
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "elapsed.h"
#include "formats/ds3.h"
#include "mesh/object/object3d.h"
#include "first_call.h"
#include "pairs.h"
#include "assimp_faces.h"

namespace {

constexpr int kMeshes = 20, kCols = 101, kRows = 51;
constexpr int kVertices = kCols * kRows, kFaces = 2 * (kCols - 1) * (kRows - 1);
std::vector<unsigned char> ds3_bench_image;

void Put16(std::vector<unsigned char>& b, unsigned v) {
  b.push_back((unsigned char)v);
  b.push_back((unsigned char)(v >> 8));
}

void Put32(std::vector<unsigned char>& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

void PutFloat(std::vector<unsigned char>& b, float f) {
  unsigned v;
  memcpy(&v, &f, 4);
  Put32(b, v);
}

// Starts a chunk; EndChunk writes its length.
size_t BeginChunk(std::vector<unsigned char>& b, unsigned id) {
  const size_t at = b.size();
  Put16(b, id);
  Put32(b, 0);
  return at;
}

void EndChunk(std::vector<unsigned char>& b, size_t at) {
  const unsigned len = (unsigned)(b.size() - at);
  for (int k = 0; k < 4; ++k) b[at + 2 + k] = (unsigned char)(len >> (8 * k));
}

void MakeImage() {
  std::vector<unsigned char>& b = ds3_bench_image;
  const size_t top = BeginChunk(b, 0x4D4D), editor = BeginChunk(b, 0x3D3D);
  for (int m = 0; m < kMeshes; ++m) {
    const size_t named = BeginChunk(b, 0x4000);
    char name[16];
    snprintf(name, sizeof name, "grid%02d", m);
    b.insert(b.end(), name, name + strlen(name) + 1);
    const size_t mesh = BeginChunk(b, 0x4100);
    const size_t points = BeginChunk(b, 0x4110);
    Put16(b, kVertices);
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) {
        PutFloat(b, (float)x + 120.0f * m);
        PutFloat(b, (float)y);
        PutFloat(b, 0.01f * (float)((x * 7 + y * 13) % 97));
      }
    EndChunk(b, points);
    const size_t texels = BeginChunk(b, 0x4140);
    Put16(b, kVertices);
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) PutFloat(b, x / (kCols - 1.0f)), PutFloat(b, y / (kRows - 1.0f));
    EndChunk(b, texels);
    const size_t faces = BeginChunk(b, 0x4120);
    Put16(b, kFaces);
    for (int y = 0; y + 1 < kRows; ++y)
      for (int x = 0; x + 1 < kCols; ++x) {
        const unsigned a = (unsigned)(y * kCols + x), c = a + 1, d = a + kCols, e = d + 1;
        Put16(b, a), Put16(b, c), Put16(b, e), Put16(b, 7);
        Put16(b, a), Put16(b, e), Put16(b, d), Put16(b, 7);
      }
    EndChunk(b, faces);
    const size_t matrix = BeginChunk(b, 0x4160);
    const float axes[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (float f : axes) PutFloat(b, f);
    EndChunk(b, matrix);
    EndChunk(b, mesh);
    EndChunk(b, named);
  }
  EndChunk(b, editor);
  EndChunk(b, top);
}

int OursFaces() {
  int n = 0;
  if (Read3DSMemory(ds3_bench_image.data(), ds3_bench_image.size()))
    for (int i = 0; i < READ3DS_nObjects; ++i) n += READ3DS_Objects[i].nFaces;
  Release3DSObjects();
  return n;
}

int PeerFaces() {
  return AssimpFacesReleased(aiImportFileFromMemory((const char*)ds3_bench_image.data(), (unsigned)ds3_bench_image.size(), 0, "3ds"));
}

void Register() {
  MakeImage();
  // The output check is each side's first call in the process; its time is shown.
  auto start = std::chrono::steady_clock::now();
  const int ours = OursFaces();
  const double oursFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  const int peer = PeerFaces();
  const double peerFirst = MillisSince(start);
  printf("3ds bench: first call %.1f ms ours (Read3DSMemory), %.1f ms assimp (aiImportFileFromMemory)\n", oursFirst,
         peerFirst);
  const int want = kMeshes * kFaces;
  if (ours != want || peer != want) {
    fprintf(stderr, "3ds bench: faces ours %d, assimp %d, expected %d: pair not registered\n", ours, peer, want);
    return;
  }
  benchmark::RegisterBenchmark("Read3DSMemory/200k_triangles_20_meshes", [](benchmark::State& s) {
    for (auto _ : s) {
      Read3DSMemory(ds3_bench_image.data(), ds3_bench_image.size());
      benchmark::DoNotOptimize(READ3DS_Objects);
      Release3DSObjects();
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("assimp_aiImportFileFromMemory/200k_triangles_20_meshes", [](benchmark::State& s) {
    for (auto _ : s) {
      const aiScene* sc = aiImportFileFromMemory((const char*)ds3_bench_image.data(),
                                                 (unsigned)ds3_bench_image.size(), 0, "3ds");
      benchmark::DoNotOptimize(sc);
      aiReleaseImport(sc);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("3DS import of 200k triangles in 20 meshes vs assimp aiImportFileFromMemory (no post-processing)",
          "Read3DSMemory/200k_triangles_20_meshes", "assimp_aiImportFileFromMemory/200k_triangles_20_meshes", 1.5);
  AddFirstCallPair("3DS import of 200k triangles in 20 meshes vs assimp, first call in a fresh process",
                   "Read3DSMemory_first/200k_triangles_20_meshes", [want] { return OursFaces() == want; },
                   "assimp_first/200k_triangles_20_meshes", [want] { return PeerFaces() == want; }, 1.5);

  // The records alone: the twenty objects, allocated and first touched.
  benchmark::RegisterBenchmark("CObject3D_records_alone/200k_triangles_20_meshes", [](benchmark::State& s) {
    for (auto _ : s) {
      CObject3D* o = new CObject3D[kMeshes];
      for (int m = 0; m < kMeshes; ++m) {
        o[m].Init(kVertices, kFaces);
        for (int i = 0; i < kVertices; i++) o[m].Vertices[i].Stok.x = (float)i;
        for (int i = 0; i < kFaces; i++) o[m].Faces[i].v0 = i;
      }
      benchmark::DoNotOptimize(o[0].Vertices);
      for (int m = 0; m < kMeshes; ++m) o[m].Free();
      delete[] o;
    }
  })->Unit(benchmark::kMillisecond);
}

const BenchSetup setup(Register);

}  // namespace
