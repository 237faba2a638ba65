// .3d files of 200 meshes of 5,000 faces: the save against zlib's compress of
// the same chunk bytes, the load against zlib's uncompress plus filling the same
// new records (with the same face pointers and smoothing-group normals), and the
// cost of the new records alone.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "formats/basic3d.h"
#include "formats/model3d.h"
#include "mesh/object/object3d.h"
#include "pairs.h"

namespace {

const int kMeshes = 200, kSide = 50;

CObject3D* Model3DBenchGrid(int i) {
  const int n = kSide + 1;
  CObject3D* o = new CObject3D;
  o->Init(n * n, kSide * kSide * 2);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      CVertex& v = o->Vertices[y * n + x];
      v.Stok.Init((float)x, (float)y, 0.1f * (float)((x * 7 + y * 3 + i) % 11));
      v.Map.x = x / (float)kSide;
      v.Map.y = y / (float)kSide;
    }
  int f = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int a = y * n + x;
      o->Faces[f++].Init(a, a + 1, a + n);
      o->Faces[f++].Init(a + 1, a + n + 1, a + n);
    }
  return o;
}

// The chunk stream of a saved file (one packed chunk after the 37-byte head).
std::vector<unsigned char> Model3DBenchStream(const std::vector<unsigned char>& file, unsigned* packed) {
  unsigned n, m;
  memcpy(&n, &file[37], 4);
  memcpy(&m, &file[41], 4);
  std::vector<unsigned char> z = {0x78, 0xDA};
  z.insert(z.end(), file.begin() + 45, file.begin() + 45 + n);
  std::vector<unsigned char> out(m);
  uLongf length = m;
  uncompress(out.data(), &length, z.data(), z.size());
  *packed = n;
  return out;
}

int Model3DBenchGet(const unsigned char*& p) {
  int v;
  memcpy(&v, p, 4);
  p += 4;
  return v;
}

// The peer's records from the unpacked stream of "MESH" chunks.
void Model3DBenchFill(const unsigned char* p, const unsigned char* end, std::vector<CObject3D*>* objects) {
  while (p + 4 <= end && !memcmp(p, "MESH", 4)) {
    p += 12;
    p += strlen(reinterpret_cast<const char*>(p)) + 1;
    p += 4 + 20 * 4;
    const int nv = Model3DBenchGet(p), nf = Model3DBenchGet(p);
    CObject3D* o = new CObject3D;
    o->Init(nv, nf);
    for (int v = 0; v < nv; ++v, p += 20) {
      CVertex& r = o->Vertices[v];
      memcpy(&r.Stok, p, 12);
      memcpy(&r.Map, p + 12, 8);
      r.Diffuse.Init(1, 1, 1, 1);
    }
    for (int f = 0; f < nf; ++f, p += 20) {
      int rec[5];
      memcpy(rec, p, 20);
      CFace& r = o->Faces[f];
      r.Init(rec[0], rec[1], rec[2]);
      r.tag = rec[3];
      r.nT = (short)rec[4];
    }
    o->SetFaces();
    o->CalculateNormalsSmoothingGroups();
    for (int f = 0; f < nf; ++f) o->Faces[f].tag = 0;
    objects->push_back(o);
  }
}

void Model3DBenchDelete(std::vector<CObject3D*>* objects) {
  for (CObject3D* o : *objects) DeleteObject(o);
  objects->clear();
}

void Model3DBenchSetup() {
  static BASIC3D* source = new BASIC3D;
  for (int i = 0; i < kMeshes; ++i) {
    BASIC3D_Mesh* m = source->GetMeshByKey(i);
    m->name = static_cast<char*>(malloc(16));
    snprintf(m->name, 16, "mesh%d", i);
    m->flags = 1;
    m->object = Model3DBenchGrid(i);
  }
  static std::vector<unsigned char> file;
  if (!BASIC3D_SaveMemory(source, 0, &file)) return;
  unsigned packedLength = 0;
  static std::vector<unsigned char> stream = Model3DBenchStream(file, &packedLength);
  // zlib at its default level gives our packed bytes after its two-byte header.
  {
    std::vector<unsigned char> z(compressBound(stream.size()));
    uLongf n = z.size();
    compress(z.data(), &n, stream.data(), stream.size());
    if (n - 2 != packedLength || memcmp(z.data() + 2, file.data() + 45, packedLength) != 0) {
      fprintf(stderr, ".3d bench: the packed chunk differs from zlib's output\n");
      return;
    }
  }
  static std::vector<unsigned char> packed(file.begin() + 43, file.begin() + 45 + packedLength);
  packed[0] = 0x78, packed[1] = 0xDA;
  // Both loads give the same records.
  {
    BASIC3D ours;
    BASIC3D_LoadMemory(&ours, file.data(), file.size());
    std::vector<CObject3D*> peer;
    Model3DBenchFill(stream.data(), stream.data() + stream.size(), &peer);
    bool same = ours.meshes.Count() == kMeshes && (int)peer.size() == kMeshes;
    int i = 0;
    for (CMapElement<int, BASIC3D_Mesh>* e = ours.meshes.First; same && e; e = e->next, ++i) {
      const CObject3D *a = e->value.object, *b = peer[i];
      same = a->nVertices == b->nVertices && a->nFaces == b->nFaces;
      for (int v = 0; same && v < a->nVertices; ++v)
        same = !memcmp(&a->Vertices[v].Stok, &b->Vertices[v].Stok, 12) &&
               !memcmp(&a->Vertices[v].Norm, &b->Vertices[v].Norm, 12);
    }
    Model3DBenchDelete(&peer);
    if (!same) {
      fprintf(stderr, ".3d bench: the two loads differ\n");
      return;
    }
  }
  printf(".3d file of %d meshes of %d faces: %zu bytes, chunk stream %zu bytes\n", kMeshes, kSide * kSide * 2,
         file.size(), stream.size());

  benchmark::RegisterBenchmark("model3d_save_200x5000", [](benchmark::State& s) {
    std::vector<unsigned char> out;
    for (auto _ : s) {
      BASIC3D_SaveMemory(source, 0, &out);
      benchmark::DoNotOptimize(out.data());
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zlib_compress_model3d_stream", [](benchmark::State& s) {
    std::vector<unsigned char> out(compressBound(stream.size()));
    for (auto _ : s) {
      uLongf n = out.size();
      compress(out.data(), &n, stream.data(), stream.size());
      benchmark::DoNotOptimize(out.data());
    }
  })->Unit(benchmark::kMillisecond);
  AddPair(".3d save of 200 meshes of 5,000 faces (ours, to memory) vs zlib compress of the same chunk bytes",
          "model3d_save_200x5000", "zlib_compress_model3d_stream", 1.5);

  benchmark::RegisterBenchmark("model3d_load_200x5000", [](benchmark::State& s) {
    BASIC3D* model = new BASIC3D;
    for (auto _ : s) {
      s.PauseTiming();
      delete model;
      model = new BASIC3D;
      s.ResumeTiming();
      BASIC3D_LoadMemory(model, file.data(), file.size());
    }
    delete model;
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zlib_uncompress_into_records_200x5000", [](benchmark::State& s) {
    std::vector<unsigned char> out(stream.size());
    std::vector<CObject3D*> objects;
    for (auto _ : s) {
      s.PauseTiming();
      Model3DBenchDelete(&objects);
      s.ResumeTiming();
      uLongf n = out.size();
      uncompress(out.data(), &n, packed.data(), packed.size());
      Model3DBenchFill(out.data(), out.data() + n, &objects);
      benchmark::DoNotOptimize(objects.data());
    }
    Model3DBenchDelete(&objects);
  })->Unit(benchmark::kMillisecond);
  AddPair(".3d load of 200 meshes of 5,000 faces (ours, from memory) vs uncompress and filling the same records",
          "model3d_load_200x5000", "zlib_uncompress_into_records_200x5000", 1.5);

  // The new records alone: 200 objects' zeroed vertex and face arrays.
  benchmark::RegisterBenchmark("model3d_new_records_alone_200x5000", [](benchmark::State& s) {
    std::vector<CObject3D*> objects;
    const int nv = (kSide + 1) * (kSide + 1), nf = kSide * kSide * 2;
    for (auto _ : s) {
      s.PauseTiming();
      Model3DBenchDelete(&objects);
      s.ResumeTiming();
      for (int i = 0; i < kMeshes; ++i) {
        CObject3D* o = new CObject3D;
        o->Init(nv, nf);
        objects.push_back(o);
      }
      benchmark::DoNotOptimize(objects.data());
    }
    Model3DBenchDelete(&objects);
  })->Unit(benchmark::kMillisecond);
}

BenchSetup model3d_bench_setup(Model3DBenchSetup);

}  // namespace
