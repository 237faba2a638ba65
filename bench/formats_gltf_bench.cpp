// glTF import of 500 k triangles (a 501 x 501 grid with texture coordinates and
// 32-bit indices, one textured material) from a .gltf and its .bin in a
// temporary folder (in the page cache after the first read), unskinned and
// skinned (60 joints in a chain across the grid, two weighted joints a vertex,
// one animation of 30 keys on every joint): ours (GLTF_Load: the scan, the
// object with its normals, for the skinned model the bone tree with its baked
// keys) vs assimp's aiImportFile without post-processing (its own bones and
// animation channels), and beside them the records alone (the CObject3D, and
// the 60 bones). Each side's first call and the peak memory of one import in a
// child process (VmHWM after a peak reset, less VmRSS before) are printed
// before the timed runs.
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "peak_memory.h"
#include "elapsed.h"
#include "formats/basic3d.h"
#include "formats/gltf.h"
#include "formats/import.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "first_call.h"
#include "pairs.h"
#include "assimp_faces.h"

namespace {

constexpr int kSide = 501;
constexpr int kVertices = kSide * kSide, kFaces = 2 * (kSide - 1) * (kSide - 1);
constexpr int kJoints = 60, kAnimKeys = 30;
std::string gltf_bench_path, gltf_bench_skinned;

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

// The same grid bound to a chain of 60 joints along x, each vertex weighted
// between its two nearest joints; one animation turns every joint.
bool WriteSkinned(const std::string& dir) {
  std::vector<float> pos, uv, weights, ibm, times, rots;
  std::vector<unsigned short> joints;
  const float step = (kSide - 1) / (float)(kJoints - 1);
  for (int y = 0; y < kSide; y++)
    for (int x = 0; x < kSide; x++) {
      pos.insert(pos.end(), {(float)x, 0.01f * (float)((x * 7 + y * 13) % 97), (float)y});
      uv.insert(uv.end(), {x / (kSide - 1.0f), y / (kSide - 1.0f)});
      const float f = x / step;
      const int j = f >= kJoints - 1 ? kJoints - 2 : (int)f;
      const float w = f - (float)j;
      joints.insert(joints.end(), {(unsigned short)j, (unsigned short)(j + 1), 0, 0});
      weights.insert(weights.end(), {1 - w, w, 0, 0});
    }
  std::vector<unsigned> idx;
  for (int y = 0; y + 1 < kSide; y++)
    for (int x = 0; x + 1 < kSide; x++) {
      const unsigned a = (unsigned)(y * kSide + x), c = a + 1, d = a + kSide, e = d + 1;
      idx.insert(idx.end(), {a, c, e, a, e, d});
    }
  for (int j = 0; j < kJoints; j++)  // inverse of a translation by (j * step, 0, 0), column by column
    ibm.insert(ibm.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -j * step, 0, 0, 1});
  for (int k = 0; k < kAnimKeys; k++) {
    times.push_back(k / (float)(kAnimKeys - 1));
    const float h = 0.01f * (float)k;
    rots.insert(rots.end(), {0, sinf(h), 0, cosf(h)});
  }
  const std::vector<std::pair<const void*, size_t>> blocks = {
      {pos.data(), pos.size() * 4},         {uv.data(), uv.size() * 4},   {joints.data(), joints.size() * 2},
      {weights.data(), weights.size() * 4}, {idx.data(), idx.size() * 4}, {ibm.data(), ibm.size() * 4},
      {times.data(), times.size() * 4},     {rots.data(), rots.size() * 4}};
  FILE* f = fopen((dir + "/skinned.bin").c_str(), "wb");
  if (!f) return false;
  bool ok = true;
  std::string views;
  size_t offset = 0;
  for (const auto& b : blocks) {
    ok = fwrite(b.first, 1, b.second, f) == b.second && ok;
    char v[128];
    snprintf(v, sizeof v, "%s{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu}", views.empty() ? "" : ",", offset,
             b.second);
    views += v;
    offset += b.second;
  }
  ok = fclose(f) == 0 && ok;
  std::string nodes, list, channels, samplers;
  for (int j = 0; j < kJoints; j++) {
    char n[160];
    snprintf(n, sizeof n, ",{\"name\":\"joint%d\",\"translation\":[%g,0,0]", j, j ? step : 0.0f);
    nodes += n;
    nodes += j + 1 < kJoints ? ",\"children\":[" + std::to_string(j + 2) + "]}" : std::string("}");
    list += (j ? "," : "") + std::to_string(j + 1);
    channels += std::string(j ? "," : "") + "{\"sampler\":" + std::to_string(j) + ",\"target\":{\"node\":" +
                std::to_string(j + 1) + ",\"path\":\"rotation\"}}";
    samplers += std::string(j ? "," : "") + "{\"input\":6,\"output\":7}";
  }
  char head[4096];
  snprintf(head, sizeof head,
           "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"uri\":\"skinned.bin\",\"byteLength\":%zu}],"
           "\"bufferViews\":[%s],"
           "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":%d,\"type\":\"VEC3\","
           "\"min\":[0,0,0],\"max\":[%d,1,%d]},"
           "{\"bufferView\":1,\"componentType\":5126,\"count\":%d,\"type\":\"VEC2\"},"
           "{\"bufferView\":2,\"componentType\":5123,\"count\":%d,\"type\":\"VEC4\"},"
           "{\"bufferView\":3,\"componentType\":5126,\"count\":%d,\"type\":\"VEC4\"},"
           "{\"bufferView\":4,\"componentType\":5125,\"count\":%d,\"type\":\"SCALAR\"},"
           "{\"bufferView\":5,\"componentType\":5126,\"count\":%d,\"type\":\"MAT4\"},"
           "{\"bufferView\":6,\"componentType\":5126,\"count\":%d,\"type\":\"SCALAR\",\"min\":[0],\"max\":[1]},"
           "{\"bufferView\":7,\"componentType\":5126,\"count\":%d,\"type\":\"VEC4\"}],"
           "\"images\":[{\"uri\":\"grid.png\"}],\"textures\":[{\"source\":0}],"
           "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
           "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1,\"JOINTS_0\":2,"
           "\"WEIGHTS_0\":3},\"indices\":4,\"material\":0}]}],"
           "\"skins\":[{\"inverseBindMatrices\":5,\"skeleton\":1,\"joints\":[",
           offset, views.c_str(), kVertices, kSide - 1, kSide - 1, kVertices, kVertices, kVertices, kFaces * 3, kJoints,
           kAnimKeys, kAnimKeys);
  const std::string doc = std::string(head) + list + "]}],\"nodes\":[{\"mesh\":0,\"skin\":0}" + nodes +
                          "],\"animations\":[{\"name\":\"bend\",\"channels\":[" + channels + "],\"samplers\":[" +
                          samplers + "]}],\"scenes\":[{\"nodes\":[0,1]}],\"scene\":0}";
  f = fopen((dir + "/skinned.gltf").c_str(), "wb");
  if (!f) return false;
  ok = fputs(doc.c_str(), f) >= 0 && ok;
  return fclose(f) == 0 && ok;
}

// Faces and bones of the skinned import.
std::pair<int, int> OursSkinned() {
  BASIC3D model;
  GLTF_Load(gltf_bench_skinned.c_str(), &model);
  BASIC3D_Mesh* m = model.meshes.Find(0);
  std::pair<int, int> out{0, 0};
  if (m && m->object) out.first = m->object->nFaces;
  if (m && m->tree) {
    std::vector<CNode*> table(TREE_MAX_IDS);
    out.second = m->tree->Bones(table.data());
  }
  ReleaseImportTrees(&model);
  return out;
}

std::pair<int, int> PeerSkinned() {
  const aiScene* s = aiImportFile(gltf_bench_skinned.c_str(), 0);
  std::pair<int, int> out{0, 0};
  if (s)
    for (unsigned i = 0; i < s->mNumMeshes; i++) {
      out.first += (int)s->mMeshes[i]->mNumFaces;
      out.second += (int)s->mMeshes[i]->mNumBones;
    }
  aiReleaseImport(s);
  return out;
}

int OursFaces() {
  BASIC3D model;
  GLTF_Load(gltf_bench_path.c_str(), &model);
  BASIC3D_Mesh* m = model.meshes.Find(666);
  return m && m->object ? m->object->nFaces : 0;
}

int PeerFaces() { return AssimpFacesReleased(aiImportFile(gltf_bench_path.c_str(), 0)); }

// Removes the model's folder at exit.
struct BenchFolder {
  std::string dir;
  ~BenchFolder() {
    if (dir.empty()) return;
    for (const char* f : {"/grid.gltf", "/grid.bin", "/skinned.gltf", "/skinned.bin"}) unlink((dir + f).c_str());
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
  AddFirstCallPair("glTF import of 500k triangles (unskinned) vs assimp, first call in a fresh process",
                   "GLTF_Load_first/500k_triangles", [] { return OursFaces() == kFaces; },
                   "assimp_gltf2_first/500k_triangles", [] { return PeerFaces() == kFaces; }, 1.5);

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

  // The skinned model.
  if (!WriteSkinned(dir)) {
    fprintf(stderr, "gltf bench: cannot write the skinned model: pair not registered\n");
    return;
  }
  gltf_bench_skinned = std::string(dir) + "/skinned.gltf";
  const double oursSkinPeak = PeakMiB([] { OursSkinned(); }), peerSkinPeak = PeakMiB([] { PeerSkinned(); });
  printf("gltf bench: skinned, peak memory of one import %.1f MiB ours (GLTF_Load), %.1f MiB assimp (aiImportFile)\n",
         oursSkinPeak, peerSkinPeak);
  start = std::chrono::steady_clock::now();
  const std::pair<int, int> oursSkin = OursSkinned();
  const double oursSkinFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  const std::pair<int, int> peerSkin = PeerSkinned();
  const double peerSkinFirst = MillisSince(start);
  printf("gltf bench: skinned, first call %.1f ms ours (GLTF_Load), %.1f ms assimp (aiImportFile)\n", oursSkinFirst,
         peerSkinFirst);
  if (oursSkin != std::make_pair(kFaces, kJoints) || peerSkin != std::make_pair(kFaces, kJoints)) {
    fprintf(stderr, "gltf bench: skinned faces/bones ours %d/%d, assimp %d/%d, expected %d/%d: pair not registered\n",
            oursSkin.first, oursSkin.second, peerSkin.first, peerSkin.second, kFaces, kJoints);
    return;
  }
  benchmark::RegisterBenchmark("GLTF_Load/500k_triangles_skinned", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(OursSkinned());
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("assimp_aiImportFile_gltf2/500k_triangles_skinned", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(PeerSkinned());
  })->Unit(benchmark::kMillisecond);
  AddPair("glTF import of 500k triangles, 60 joints, one animation vs assimp aiImportFile (no post-processing)",
          "GLTF_Load/500k_triangles_skinned", "assimp_aiImportFile_gltf2/500k_triangles_skinned", 2.0);
  AddFirstCallPair("glTF import of 500k triangles, 60 joints, one animation vs assimp, first call in a fresh process",
                   "GLTF_Load_first/500k_triangles_skinned",
                   [] { return OursSkinned() == std::make_pair(kFaces, kJoints); },
                   "assimp_gltf2_first/500k_triangles_skinned",
                   [] { return PeerSkinned() == std::make_pair(kFaces, kJoints); }, 1.5);
  // The records alone: the object and the 60 bones, allocated and first touched.
  benchmark::RegisterBenchmark("CObject3D_CNode_records_alone/500k_triangles_60_bones", [](benchmark::State& s) {
    for (auto _ : s) {
      CObject3D* o = new CObject3D;
      o->Init(kVertices, kFaces);
      for (int i = 0; i < kVertices; i++) o->Vertices[i].Stok.x = (float)i;
      for (int i = 0; i < kFaces; i++) o->Faces[i].v0 = i;
      std::vector<CNode*> bones;
      for (int j = 0; j < kJoints; j++) bones.push_back(new CNode(nullptr, j));
      benchmark::DoNotOptimize(o->Vertices);
      benchmark::DoNotOptimize(bones.data());
      for (CNode* b : bones) delete b;
      DeleteObject(o);
    }
  })->Unit(benchmark::kMillisecond);
}

const BenchSetup setup(Register);

}  // namespace
