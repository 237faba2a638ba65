// glTF 2.0 export of 500 k triangles (a 501 x 501 grid with texture coordinates,
// one mesh, no texture pixels): ours (WriteGLTF of the CObject3D: scene.gltf,
// scene.bin) vs assimp's Exporter with "gltf2" on the same mesh already built as
// an aiScene (.gltf and .bin). Both write to files under /tmp; each output is
// read back by assimp and must hold the 500 k faces before any timing.
#include <assimp/Exporter.hpp>
#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "elapsed.h"
#include "formats/gltfwrite.h"
#include "mesh/object/object3d.h"
#include "first_call.h"
#include "pairs.h"

namespace {

constexpr int kSide = 501, kVertices = kSide * kSide, kFaces = 2 * (kSide - 1) * (kSide - 1);
CObject3D* gltfexport_object = nullptr;
aiScene* gltfexport_scene = nullptr;
std::string gltfexport_dir;

float Height(int x, int y) { return 0.01f * (float)((x * 7 + y * 13) % 97); }

void MakeInputs() {
  CObject3D* o = new CObject3D;
  o->Init(kVertices, kFaces);
  aiMesh* m = new aiMesh;
  m->mNumVertices = kVertices;
  m->mVertices = new aiVector3D[kVertices];
  m->mTextureCoords[0] = new aiVector3D[kVertices];
  m->mNumUVComponents[0] = 2;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int i = y * kSide + x;
      const float u = x / (kSide - 1.0f), v = y / (kSide - 1.0f);
      o->Vertices[i].Stok.Init((float)x, (float)y, Height(x, y));
      o->Vertices[i].Map.Init(u, v);
      m->mVertices[i] = aiVector3D((float)x, (float)y, Height(x, y));
      m->mTextureCoords[0][i] = aiVector3D(u, 1.0f - v, 0);
    }
  m->mNumFaces = kFaces;
  m->mFaces = new aiFace[kFaces];
  m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  int f = 0;
  for (int y = 0; y + 1 < kSide; ++y)
    for (int x = 0; x + 1 < kSide; ++x) {
      const int a = y * kSide + x, c = a + 1, d = a + kSide, e = d + 1;
      const int tri[2][3] = {{a, c, e}, {a, e, d}};
      for (const auto& t : tri) {
        o->Faces[f].Init(t[0], t[1], t[2]);
        o->Faces[f].nT = 0;
        aiFace& face = m->mFaces[f++];
        face.mNumIndices = 3;
        face.mIndices = new unsigned[3]{(unsigned)t[0], (unsigned)t[1], (unsigned)t[2]};
      }
    }
  aiScene* s = new aiScene;
  s->mNumMeshes = 1;
  s->mMeshes = new aiMesh*[1]{m};
  s->mNumMaterials = 1;
  s->mMaterials = new aiMaterial*[1]{new aiMaterial};
  s->mRootNode = new aiNode("root");
  s->mRootNode->mNumMeshes = 1;
  s->mRootNode->mMeshes = new unsigned[1]{0};
  gltfexport_object = o;
  gltfexport_scene = s;
}

bool Ours() { return WriteGLTF((gltfexport_dir + "/ours.gltf").c_str(), gltfexport_object, nullptr); }

bool Peer() {
  Assimp::Exporter exporter;
  return exporter.Export(gltfexport_scene, "gltf2", gltfexport_dir + "/peer.gltf") == aiReturn_SUCCESS;
}

long long FacesIn(const std::string& path) {
  const aiScene* s = aiImportFile(path.c_str(), 0);
  long long n = 0;
  if (s)
    for (unsigned i = 0; i < s->mNumMeshes; i++) n += s->mMeshes[i]->mNumFaces;
  aiReleaseImport(s);
  return n;
}

// The written files and folders, removed at exit.
void RemoveOutputs() {
  for (const char* f : {"/ours/scene.gltf", "/ours/scene.bin", "/ours/textures", "/ours", "/peer.gltf", "/peer.bin"})
    remove((gltfexport_dir + f).c_str());
  rmdir(gltfexport_dir.c_str());
}

void Register() {
  char name[] = "/tmp/velmora_gltfexport_XXXXXX";
  if (!mkdtemp(name)) return;
  gltfexport_dir = name;
  atexit(RemoveOutputs);
  MakeInputs();
  // The output check is each side's first call in the process; its time is shown.
  auto start = std::chrono::steady_clock::now();
  const bool ours = Ours();
  const double oursFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  const bool peer = Peer();
  const double peerFirst = MillisSince(start);
  printf("gltf export bench: first call %.1f ms ours (WriteGLTF), %.1f ms assimp (Exporter gltf2)\n", oursFirst,
         peerFirst);
  const long long oursFaces = ours ? FacesIn(gltfexport_dir + "/ours/scene.gltf") : -1;
  const long long peerFaces = peer ? FacesIn(gltfexport_dir + "/peer.gltf") : -1;
  if (oursFaces != kFaces || peerFaces != kFaces) {
    fprintf(stderr, "gltf export bench: faces read back ours %lld, assimp %lld, expected %d: pair not registered\n",
            oursFaces, peerFaces, kFaces);
    return;
  }
  benchmark::RegisterBenchmark("WriteGLTF/500k_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(Ours());
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("assimp_Exporter_gltf2/500k_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(Peer());
  })->Unit(benchmark::kMillisecond);
  AddPair("glTF export of 500k triangles vs assimp Exporter gltf2 (same mesh, files under /tmp)",
          "WriteGLTF/500k_triangles", "assimp_Exporter_gltf2/500k_triangles", 1.5);
  AddFirstCallPair("glTF export of 500k triangles vs assimp Exporter gltf2, first call in a fresh process",
                   "WriteGLTF_first/500k_triangles", [] { return Ours(); }, "assimp_gltf2_export_first/500k_triangles",
                   [] { return Peer(); }, 1.5);
}

const BenchSetup setup(Register);

}  // namespace
