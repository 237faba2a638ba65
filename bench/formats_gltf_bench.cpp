// glTF import of 500 k triangles (a 501 x 501 grid with texture coordinates and
// 32-bit indices, one textured material, unskinned) from a .gltf and its .bin in
// a temporary folder (in the page cache after the first read): ours (GLTF_Load:
// the scan, the placed object with its normals) vs assimp's aiImportFile without
// post-processing, and beside them the CObject3D records alone. Each side's first
// call and the peak memory of one import in a child process (VmHWM after a peak
// reset, less VmRSS before) are printed before the timed runs.
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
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
#include "formats/gltf.h"
#include "mesh/object/object3d.h"
#include "pairs.h"

namespace {

constexpr int kSide = 501;
constexpr int kVertices = kSide * kSide, kFaces = 2 * (kSide - 1) * (kSide - 1);
std::string gltf_bench_path;

bool WriteModel(const std::string& dir) {
  std::vector<float> pos, uv;
  std::vector<unsigned> idx;
  for (int y = 0; y < kSide; y++)
    for (int x = 0; x < kSide; x++) {
      pos.insert(pos.end(), {(float)x, 0.01f * (float)((x * 7 + y * 13) % 97), (float)y});
      uv.insert(uv.end(), {x / (kSide - 1.0f), y / (kSide - 1.0f)});
    }
  for (int y = 0; y + 1 < kSide; y++)
    for (int x = 0; x + 1 < kSide; x++) {
      const unsigned a = (unsigned)(y * kSide + x), c = a + 1, d = a + kSide, e = d + 1;
      idx.insert(idx.end(), {a, c, e, a, e, d});
    }
  const size_t pb = pos.size() * 4, ub = uv.size() * 4, ib = idx.size() * 4;
  FILE* f = fopen((dir + "/grid.bin").c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(pos.data(), 1, pb, f) == pb && fwrite(uv.data(), 1, ub, f) == ub && fwrite(idx.data(), 1, ib, f) == ib;
  ok = fclose(f) == 0 && ok;
  char doc[2048];
  snprintf(doc, sizeof doc,
           "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"uri\":\"grid.bin\",\"byteLength\":%zu}],"
           "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":%zu},"
           "{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu},{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu}],"
           "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":%d,\"type\":\"VEC3\","
           "\"min\":[0,0,0],\"max\":[%d,1,%d]},"
           "{\"bufferView\":1,\"componentType\":5126,\"count\":%d,\"type\":\"VEC2\"},"
           "{\"bufferView\":2,\"componentType\":5125,\"count\":%d,\"type\":\"SCALAR\"}],"
           "\"images\":[{\"uri\":\"grid.png\"}],\"textures\":[{\"source\":0}],"
           "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
           "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1},\"indices\":2,"
           "\"material\":0}]}],\"nodes\":[{\"mesh\":0}],\"scenes\":[{\"nodes\":[0]}],\"scene\":0}",
           pb + ub + ib, pb, pb, ub, pb + ub, ib, kVertices, kSide - 1, kSide - 1, kVertices, kFaces * 3);
  f = fopen((dir + "/grid.gltf").c_str(), "wb");
  if (!f) return false;
  ok = fputs(doc, f) >= 0 && ok;
  return fclose(f) == 0 && ok;
}

int OursFaces() {
  BASIC3D model;
  GLTF_Load(gltf_bench_path.c_str(), &model);
  BASIC3D_Mesh* m = model.meshes.Find(666);
  return m && m->object ? m->object->nFaces : 0;
}

int PeerFaces() {
  const aiScene* s = aiImportFile(gltf_bench_path.c_str(), 0);
  int n = 0;
  if (s)
    for (unsigned i = 0; i < s->mNumMeshes; i++) n += (int)s->mMeshes[i]->mNumFaces;
  aiReleaseImport(s);
  return n;
}

// Removes the model's folder at exit.
struct BenchFolder {
  std::string dir;
  ~BenchFolder() {
    if (dir.empty()) return;
    for (const char* f : {"/grid.gltf", "/grid.bin"}) unlink((dir + f).c_str());
    rmdir(dir.c_str());
  }
} gltf_bench_folder;

void Register() {
  char tmpl[] = "/tmp/gltf_benchXXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir || !WriteModel(dir)) {
    fprintf(stderr, "gltf bench: cannot write the model: pair not registered\n");
    return;
  }
  gltf_bench_folder.dir = dir;
  gltf_bench_path = std::string(dir) + "/grid.gltf";
  const double oursPeak = PeakMiB([] { OursFaces(); }), peerPeak = PeakMiB([] { PeerFaces(); });
  printf("gltf bench: peak memory of one import %.1f MiB ours (GLTF_Load), %.1f MiB assimp (aiImportFile)\n", oursPeak,
         peerPeak);
  // The output check is each side's first call in this process; its time is shown.
  auto start = std::chrono::steady_clock::now();
  const int ours = OursFaces();
  const double oursFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  const int peer = PeerFaces();
  const double peerFirst = MillisSince(start);
  printf("gltf bench: first call %.1f ms ours (GLTF_Load), %.1f ms assimp (aiImportFile)\n", oursFirst, peerFirst);
  if (ours != kFaces || peer != kFaces) {
    fprintf(stderr, "gltf bench: faces ours %d, assimp %d, expected %d: pair not registered\n", ours, peer, kFaces);
    return;
  }
  benchmark::RegisterBenchmark("GLTF_Load/500k_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(OursFaces());
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("assimp_aiImportFile_gltf2/500k_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(PeerFaces());
  })->Unit(benchmark::kMillisecond);
  AddPair("glTF import of 500k triangles (unskinned) vs assimp aiImportFile (no post-processing)",
          "GLTF_Load/500k_triangles", "assimp_aiImportFile_gltf2/500k_triangles", 2.0);

  // The records alone: the object, allocated and first touched.
  benchmark::RegisterBenchmark("CObject3D_records_alone/500k_triangles", [](benchmark::State& s) {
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
