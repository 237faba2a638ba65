// .x text import of a 200 k-triangle textured grid, as assimp exports it, by our
// reader and by assimp's .x reader (no post-processing), both from the same bytes
// in memory on one thread; beside them, the cost of allocating and first-touching
// the mesh records our reader fills.
#include <assimp/cexport.h>
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/xfile.h"
#include "mesh/object/object3d.h"
#include "first_call.h"
#include "pairs.h"

namespace {

std::vector<unsigned char> xbench_file;
int xbench_vertices = 0, xbench_triangles = 0;

// A textured grid of side x side quads, two triangles each, written as OBJ and
// exported to .x text by assimp.
bool XBenchMakeFile() {
  const int side = 317;
  char dir[] = "/tmp/velmora_xbench_XXXXXX";
  if (!mkdtemp(dir)) return false;
  const std::string obj = std::string(dir) + "/grid.obj", x = std::string(dir) + "/grid.x";
  FILE* f = fopen(obj.c_str(), "w");
  if (!f) return false;
  for (int j = 0; j <= side; j++)
    for (int i = 0; i <= side; i++) fprintf(f, "v %d %d %g\n", i, j, 0.01 * ((i * 7 + j * 3) % 11));
  for (int j = 0; j <= side; j++)
    for (int i = 0; i <= side; i++) fprintf(f, "vt %g %g\n", double(i) / side, double(j) / side);
  for (int j = 0; j < side; j++)
    for (int i = 0; i < side; i++) {
      const int a = j * (side + 1) + i + 1, b = a + 1, c = a + side + 2, d = a + side + 1;
      fprintf(f, "f %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n", a, a, b, b, c, c, a, a, c, c, d, d);
    }
  fclose(f);
  const aiScene* scene = aiImportFile(obj.c_str(), 0);
  const bool exported = scene && aiExportScene(scene, "x", x.c_str(), 0) == aiReturn_SUCCESS;
  aiReleaseImport(scene);
  FILE* in = exported ? fopen(x.c_str(), "rb") : nullptr;
  if (in) {
    fseek(in, 0, SEEK_END);
    xbench_file.resize(size_t(ftell(in)));
    fseek(in, 0, SEEK_SET);
    if (fread(xbench_file.data(), 1, xbench_file.size(), in) != xbench_file.size()) xbench_file.clear();
    fclose(in);
  }
  unlink(obj.c_str());
  unlink(x.c_str());
  rmdir(dir);
  return !xbench_file.empty();
}

bool XBenchOurs(int* vertices, int* triangles) {
  BASIC3D model;
  X_Load(xbench_file.data(), xbench_file.size(), &model);
  *vertices = *triangles = 0;
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext())
    if (m->object) *vertices += m->object->nVertices, *triangles += m->object->nFaces;
  return *triangles > 0;
}

bool XBenchPeer(int* vertices, int* triangles) {
  const aiScene* scene = aiImportFileFromMemory(reinterpret_cast<const char*>(xbench_file.data()),
                                                unsigned(xbench_file.size()), 0, "x");
  *vertices = *triangles = 0;
  if (!scene) return false;
  for (unsigned i = 0; i < scene->mNumMeshes; i++) {
    *vertices += int(scene->mMeshes[i]->mNumVertices);
    *triangles += int(scene->mMeshes[i]->mNumFaces);
  }
  aiReleaseImport(scene);
  return *triangles > 0;
}

void XBenchRegister() {
  if (!XBenchMakeFile()) {
    fprintf(stderr, "formats_x_bench: assimp could not export the grid\n");
    return;
  }
  int ov = 0, of = 0, pv = 0, pf = 0;
  if (!XBenchOurs(&ov, &of) || !XBenchPeer(&pv, &pf) || ov != pv || of != pf) {
    fprintf(stderr, "formats_x_bench: outputs differ (ours %d vertices %d triangles, assimp %d %d)\n", ov, of, pv,
            pf);
    return;
  }
  xbench_vertices = ov;
  xbench_triangles = of;
  benchmark::RegisterBenchmark("x_import/ours", [](benchmark::State& s) {
    int v = 0, t = 0;
    for (auto _ : s) benchmark::DoNotOptimize(XBenchOurs(&v, &t));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("x_import/assimp", [](benchmark::State& s) {
    int v = 0, t = 0;
    for (auto _ : s) benchmark::DoNotOptimize(XBenchPeer(&v, &t));
  })->Unit(benchmark::kMillisecond);
  // The records alone: the object our reader fills (faces sized twice the face
  // lines) and the model's copy, allocated and first touched.
  benchmark::RegisterBenchmark("x_import/records_alone", [](benchmark::State& s) {
    for (auto _ : s) {
      CObject3D a, b;
      a.Init(xbench_vertices, xbench_triangles * 2);
      b.Init(xbench_vertices, xbench_triangles);
      memset(a.Vertices, 1, sizeof(CVertex) * size_t(xbench_vertices));
      memset(a.Faces, 1, sizeof(CFace) * size_t(xbench_triangles) * 2);
      memset(b.Vertices, 1, sizeof(CVertex) * size_t(xbench_vertices));
      memset(b.Faces, 1, sizeof(CFace) * size_t(xbench_triangles));
      benchmark::DoNotOptimize(a.Faces);
      benchmark::DoNotOptimize(b.Faces);
      a.Free();
      b.Free();
    }
  })->Unit(benchmark::kMillisecond);
  AddPair(".x text import of 200 k triangles (assimp's export) vs assimp's .x reader", "x_import/ours",
          "x_import/assimp", 2.0);
  AddFirstCallPair(".x text import of 200 k triangles vs assimp's .x reader, first call in a fresh process",
                   "x_import_first/ours", [of] {
                     int v = 0, t = 0;
                     return XBenchOurs(&v, &t) && t == of;
                   },
                   "x_import_first/assimp", [of] {
                     int v = 0, t = 0;
                     return XBenchPeer(&v, &t) && t == of;
                   }, 2.0);
}

const BenchSetup xBenchSetup(XBenchRegister);

}  // namespace
