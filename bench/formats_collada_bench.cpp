// COLLADA import of 200 k triangles in 20 geometries (each a 101 x 51 grid of
// vertices with texture coordinates, 10,000 triangles) from one document in
// memory: ours (LOAD_DAE_Bytes: the scan, the objects with their normals) vs
// assimp's aiImportFileFromMemory without post-processing. Beside them, the cost
// of allocating and first-touching the same CObject3D records alone, and each
// import's peak memory (resident growth of one import in a forked child).
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "peak_memory.h"
#include "elapsed.h"
#include "formats/basic3d.h"
#include "formats/collada.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "first_call.h"
#include "pairs.h"
#include "assimp_faces.h"

namespace {

constexpr int kMeshes = 20, kCols = 101, kRows = 51;
constexpr int kVertices = kCols * kRows, kFaces = 2 * (kCols - 1) * (kRows - 1);
std::string dae_bench_doc;

void MakeDocument() {
  std::string& d = dae_bench_doc;
  char buf[128];
  d = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
      "<asset><up_axis>Y_UP</up_axis></asset>\n<library_geometries>\n";
  for (int m = 0; m < kMeshes; ++m) {
    snprintf(buf, sizeof buf, "<geometry id=\"g%d\" name=\"grid%02d\">\n<mesh>\n", m, m);
    d += buf;
    snprintf(buf, sizeof buf, "<source id=\"g%d-p\">\n<float_array id=\"g%d-pa\" count=\"%d\">", m, m, 3 * kVertices);
    d += buf;
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) {
        snprintf(buf, sizeof buf, "%g %g %g ", (float)x + 120.0f * m, (float)y, 0.01f * (float)((x * 7 + y * 13) % 97));
        d += buf;
      }
    snprintf(buf, sizeof buf,
             "</float_array>\n<technique_common>\n<accessor source=\"#g%d-pa\" count=\"%d\" stride=\"3\">\n", m,
             kVertices);
    d += buf;
    d += "<param name=\"X\" type=\"float\"/>\n<param name=\"Y\" type=\"float\"/>\n<param name=\"Z\" type=\"float\"/>\n"
         "</accessor>\n</technique_common>\n</source>\n";
    snprintf(buf, sizeof buf, "<source id=\"g%d-t\">\n<float_array id=\"g%d-ta\" count=\"%d\">", m, m, 2 * kVertices);
    d += buf;
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) {
        snprintf(buf, sizeof buf, "%g %g ", x / (kCols - 1.0f), y / (kRows - 1.0f));
        d += buf;
      }
    snprintf(buf, sizeof buf,
             "</float_array>\n<technique_common>\n<accessor source=\"#g%d-ta\" count=\"%d\" stride=\"2\">\n", m,
             kVertices);
    d += buf;
    d += "<param name=\"S\" type=\"float\"/>\n<param name=\"T\" type=\"float\"/>\n"
         "</accessor>\n</technique_common>\n</source>\n";
    snprintf(buf, sizeof buf, "<vertices id=\"g%d-v\">\n<input semantic=\"POSITION\" source=\"#g%d-p\"/>\n</vertices>\n",
             m, m);
    d += buf;
    snprintf(buf, sizeof buf, "<triangles count=\"%d\" material=\"mat\">\n", kFaces);
    d += buf;
    snprintf(buf, sizeof buf,
             "<input semantic=\"VERTEX\" source=\"#g%d-v\" offset=\"0\"/>\n"
             "<input semantic=\"TEXCOORD\" source=\"#g%d-t\" offset=\"1\" set=\"0\"/>\n<p>",
             m, m);
    d += buf;
    for (int y = 0; y + 1 < kRows; ++y)
      for (int x = 0; x + 1 < kCols; ++x) {
        const int a = y * kCols + x, c = a + 1, e = a + kCols + 1, f = a + kCols;
        snprintf(buf, sizeof buf, "%d %d %d %d %d %d %d %d %d %d %d %d ", a, a, c, c, e, e, a, a, e, e, f, f);
        d += buf;
      }
    d += "</p>\n</triangles>\n</mesh>\n</geometry>\n";
  }
  d += "</library_geometries>\n<library_visual_scenes>\n<visual_scene id=\"s\" name=\"s\">\n";
  for (int m = 0; m < kMeshes; ++m) {
    snprintf(buf, sizeof buf,
             "<node id=\"n%d\" name=\"n%d\">\n<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n"
             "<instance_geometry url=\"#g%d\"/>\n</node>\n",
             m, m, m);
    d += buf;
  }
  d += "</visual_scene>\n</library_visual_scenes>\n<scene><instance_visual_scene url=\"#s\"/></scene>\n</COLLADA>\n";
}

void ReleaseModel(BASIC3D& model) {
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext())
    if (m->tree) {
      m->tree->Free();
      m->tree->FreeMatrices();
      delete m->tree;
      m->tree = nullptr;
    }
  model.Free();
}

int OursFaces() {
  BASIC3D model;
  LOAD_DAE_Bytes((const unsigned char*)dae_bench_doc.data(), dae_bench_doc.size(), &model);
  int n = 0;
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext())
    if (m->object) n += m->object->nFaces;
  ReleaseModel(model);
  return n;
}

const aiScene* PeerImport() {
  return aiImportFileFromMemory(dae_bench_doc.data(), (unsigned)dae_bench_doc.size(), 0, "dae");
}

int PeerFaces() { return AssimpFacesReleased(PeerImport()); }

void Register() {
  MakeDocument();
  // The output check is each side's first call in the process; its time is shown.
  auto start = std::chrono::steady_clock::now();
  const int ours = OursFaces();
  const double oursFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  const int peer = PeerFaces();
  const double peerFirst = MillisSince(start);
  printf("collada bench: %.1f MB document; first call %.1f ms ours (LOAD_DAE_Bytes), %.1f ms assimp "
         "(aiImportFileFromMemory)\n",
         dae_bench_doc.size() / 1e6, oursFirst, peerFirst);
  const int want = kMeshes * kFaces;
  if (ours != want || peer != want) {
    fprintf(stderr, "collada bench: faces ours %d, assimp %d, expected %d: pair not registered\n", ours, peer, want);
    return;
  }
  printf("collada bench: peak memory of one import %.1f MiB ours, %.1f MiB assimp\n", PeakMiB([] { OursFaces(); }),
         PeakMiB([] { PeerFaces(); }));
  benchmark::RegisterBenchmark("LOAD_DAE_Bytes/200k_triangles_20_geometries", [](benchmark::State& s) {
    for (auto _ : s) {
      BASIC3D model;
      LOAD_DAE_Bytes((const unsigned char*)dae_bench_doc.data(), dae_bench_doc.size(), &model);
      benchmark::DoNotOptimize(model.meshes.Count());
      ReleaseModel(model);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("assimp_aiImportFileFromMemory_dae/200k_triangles_20_geometries",
                               [](benchmark::State& s) {
                                 for (auto _ : s) {
                                   const aiScene* sc = PeerImport();
                                   benchmark::DoNotOptimize(sc);
                                   aiReleaseImport(sc);
                                 }
                               })
      ->Unit(benchmark::kMillisecond);
  AddPair("COLLADA import of 200k triangles in 20 geometries vs assimp aiImportFileFromMemory (no post-processing)",
          "LOAD_DAE_Bytes/200k_triangles_20_geometries",
          "assimp_aiImportFileFromMemory_dae/200k_triangles_20_geometries", 1.0);
  AddFirstCallPair("COLLADA import of 200k triangles in 20 geometries vs assimp, first call in a fresh process",
                   "LOAD_DAE_Bytes_first/200k_triangles_20_geometries", [want] { return OursFaces() == want; },
                   "assimp_dae_first/200k_triangles_20_geometries", [want] { return PeerFaces() == want; }, 1.0);

  // The records alone: the twenty objects, allocated and first touched.
  benchmark::RegisterBenchmark("CObject3D_records_alone/200k_triangles_20_geometries", [](benchmark::State& s) {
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
  printf("collada bench: records-alone peak %.1f MiB\n", PeakMiB([] {
           CObject3D* o = new CObject3D[kMeshes];
           for (int m = 0; m < kMeshes; ++m) {
             o[m].Init(kVertices, kFaces);
             for (int i = 0; i < kVertices; i++) o[m].Vertices[i].Stok.x = (float)i;
             for (int i = 0; i < kFaces; i++) o[m].Faces[i].v0 = i;
           }
           for (int m = 0; m < kMeshes; ++m) o[m].Free();
           delete[] o;
         }));
}

const BenchSetup setup(Register);

}  // namespace
