// Scene files with 200 world objects of 5,000 faces: the save beside zlib
// compress2 level 1 of the same vertex and face bytes written flat, and the load
// beside uncompress and a copy of those bytes and beside unpacking them into the
// objects' new records; the full and packed file sizes and the load from a
// memory image beside the load from disk; and the new records alone, zeroed,
// beside the same peer as the load.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>  // Required for: fsync, mkdtemp
#include <zlib.h>

#include <string>
#include <vector>

#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"
#include "scene/sceneio.h"

namespace {

const int kObjects = 200;
const int kSide = 50;  // a 50 x 50 grid of quads: 2,601 vertices, 5,000 faces

// A bumpy grid: no two objects alike, positions not trivially compressible.
CObject3D* Grid(int seed) {
  CObject3D* o = new CObject3D;
  const int n = kSide + 1;
  o->Init(n * n, kSide * kSide * 2);
  snprintf(o->Name, OBJECT_NAME_SIZE, "grid %d", seed);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      CVertex& v = o->Vertices[z * n + x];
      v.Stok.Init(x * 0.37f + seed, sinf(x * 0.31f + seed) * cosf(z * 0.17f) * 3.0f, z * 0.41f);
      v.Map.x = x / (float)kSide;
      v.Map.y = z / (float)kSide;
    }
  int f = 0;
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) {
      int a = z * n + x;
      o->Faces[f].Init(a, a + 1, a + n);
      o->Faces[f++].nT = (short)(seed % 7);
      o->Faces[f].Init(a + 1, a + n + 1, a + n);
      o->Faces[f++].nT = (short)(seed % 7);
    }
  return o;
}

// The objects' vertex and face bytes as the full form stores them, flat.
std::vector<unsigned char> FlatBytes(const QEL* q) {
  std::vector<unsigned char> b;
  for (int i = 0; i < q->nbWorld; ++i) {
    const CObject3D* o = q->World[i];
    for (int v = 0; v < o->nVertices; ++v) {
      const unsigned char* p = (const unsigned char*)&o->Vertices[v].Stok;
      b.insert(b.end(), p, p + 12);
      p = (const unsigned char*)&o->Vertices[v].Map;
      b.insert(b.end(), p, p + 8);
    }
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& c = o->Faces[f];
      int rec[6] = {c.v0, c.v1, c.v2, c.nT, c.ref, c.tag};
      const unsigned char* p = (const unsigned char*)rec;
      b.insert(b.end(), p, p + 24);
    }
  }
  return b;
}

long FileSize(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return -1;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fclose(f);
  return n;
}

std::vector<char> ReadAll(const std::string& path) {
  std::vector<char> b((size_t)(FileSize(path) > 0 ? FileSize(path) : 0));
  FILE* f = fopen(path.c_str(), "rb");
  if (f) {
    if (!b.empty() && fread(b.data(), 1, b.size(), f) != b.size()) b.clear();
    fclose(f);
  }
  return b;
}

// Written the way the scene writer replaces a file: temporary name, fsync, rename.
bool WriteReplacing(const std::string& path, const void* data, size_t n) {
  std::string temporary = path + ".tmp";
  FILE* f = fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data, 1, n, f) == n && fflush(f) == 0 && fsync(fileno(f)) == 0;
  ok = fclose(f) == 0 && ok;
  return ok && rename(temporary.c_str(), path.c_str()) == 0;
}

void DeleteAll(std::vector<CObject3D*>* objects) {
  for (CObject3D* o : *objects) DeleteObject(o);
  objects->clear();
}

char folder[] = "/tmp/velmora_scenefile_bench_XXXXXX";

// The benchmark's files go when the program ends.
void RemoveFiles() {
  for (const char* name : {"/full.qel", "/flat.bin", "/flat.bin.tmp"}) unlink((std::string(folder) + name).c_str());
  rmdir(folder);
}

void Register() {
  if (!mkdtemp(folder)) return;
  atexit(RemoveFiles);
  static const std::string full = std::string(folder) + "/full.qel";
  static const std::string flat = std::string(folder) + "/flat.bin";

  static QEL* source = new QEL;
  for (int i = 0; i < kObjects; ++i) source->World[i] = Grid(i);
  source->nbWorld = kObjects;
  static QEL* target = new QEL;

  static std::vector<unsigned char> bytes = FlatBytes(source);
  static std::vector<unsigned char> packed(compressBound(bytes.size()));
  uLongf packedLength = packed.size();
  compress2(packed.data(), &packedLength, bytes.data(), bytes.size(), 1);
  packed.resize(packedLength);

  // File sizes of the three object forms.
  source->Save(full.c_str(), false, 0, false, 0);
  const std::string pack16 = std::string(folder) + "/pack16.qel", pack32 = std::string(folder) + "/pack32.qel";
  source->Save(pack16.c_str(), false, 0, false, 0x40);
  source->Save(pack32.c_str(), false, 0, false, 0x80);
  printf("scene file of %d world objects of %d faces: full %ld bytes, packed 16-bit %ld, packed 32-bit %ld; "
         "flat vertex and face bytes %zu, zlib level 1 %zu\n",
         kObjects, kSide * kSide * 2, FileSize(full), FileSize(pack16), FileSize(pack32), bytes.size(),
         packed.size());
  unlink(pack16.c_str());
  unlink(pack32.c_str());
  static std::vector<char> image = ReadAll(full);

  benchmark::RegisterBenchmark("scenefile_save_200x5000", [](benchmark::State& s) {
    for (auto _ : s) {
      if (!source->Save(full.c_str(), false, 0, false, 0)) s.SkipWithError(source->SaveErrorText);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zlib_compress2_level1_write_flat", [](benchmark::State& s) {
    std::vector<unsigned char> out(compressBound(bytes.size()));
    for (auto _ : s) {
      uLongf n = out.size();
      compress2(out.data(), &n, bytes.data(), bytes.size(), 1);
      if (!WriteReplacing(flat, out.data(), n)) s.SkipWithError("write failed");
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Scene save of 200 world objects of 5,000 faces vs compress2 level 1 of their bytes, written",
          "scenefile_save_200x5000", "zlib_compress2_level1_write_flat", 1.5);

  benchmark::RegisterBenchmark("scenefile_load_200x5000_disk", [](benchmark::State& s) {
    for (auto _ : s) {
      s.PauseTiming();
      SceneDropObjects(target, 0, 0);
      s.ResumeTiming();
      target->Load(full.c_str(), 0x400 | 0x10000);
      if (target->LoadFailed || target->nbWorld != kObjects) s.SkipWithError(target->LoadErrorText);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zlib_uncompress_copy_flat", [](benchmark::State& s) {
    std::vector<unsigned char> out(bytes.size()), copy(bytes.size());
    for (auto _ : s) {
      uLongf n = out.size();
      uncompress(out.data(), &n, packed.data(), packed.size());
      memcpy(copy.data(), out.data(), n);
      benchmark::DoNotOptimize(copy.data());
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Scene load of 200 world objects of 5,000 faces vs uncompress and a copy of their bytes",
          "scenefile_load_200x5000_disk", "zlib_uncompress_copy_flat", 1.5);

  // What the load cannot do without: the same bytes unpacked and put, each
  // record written once, into the objects' new vertex and face arrays (108-byte
  // vertices and 144-byte faces, about 200 MB against the file's 34 MB of vertex
  // and face bytes), where the first touch of each new page is the larger part.
  benchmark::RegisterBenchmark("zlib_uncompress_into_new_records_200x5000", [](benchmark::State& s) {
    std::vector<unsigned char> out(bytes.size());
    std::vector<CObject3D*> objects;
    const int n = kSide + 1, nv = n * n, nf = kSide * kSide * 2;
    for (auto _ : s) {
      s.PauseTiming();
      DeleteAll(&objects);
      s.ResumeTiming();
      uLongf length = out.size();
      uncompress(out.data(), &length, packed.data(), packed.size());
      const unsigned char* p = out.data();
      for (int i = 0; i < kObjects; ++i) {
        CObject3D* o = new CObject3D;
        o->Vertices = new CVertex[nv];
        o->Faces = new CFace[nf];
        o->nVertices = nv;
        o->nFaces = nf;
        for (int v = 0; v < nv; ++v, p += 20) {
          CVertex r{};
          memcpy(&r.Stok, p, 12);
          memcpy(&r.Map, p + 12, 8);
          o->Vertices[v] = r;
        }
        for (int f = 0; f < nf; ++f, p += 24) {
          int rec[6];
          memcpy(rec, p, 24);
          CFace r{};
          r.Init(rec[0], rec[1], rec[2]);
          r.nT = (short)rec[3];
          r.ref = (unsigned char)rec[4];
          r.tag = rec[5];
          o->Faces[f] = r;
        }
        objects.push_back(o);
      }
      benchmark::DoNotOptimize(objects.data());
    }
    DeleteAll(&objects);
  })->Unit(benchmark::kMillisecond);
  AddPair("Scene load of 200 world objects of 5,000 faces vs unpacking their bytes into new records",
          "scenefile_load_200x5000_disk", "zlib_uncompress_into_new_records_200x5000", 1.5);

  // The floor under any load: the same new records, only zeroed (one memset an
  // array), with no file and no decoding, against the same peer as the load.
  benchmark::RegisterBenchmark("new_zeroed_records_200x5000", [](benchmark::State& s) {
    std::vector<CObject3D*> objects;
    const int n = kSide + 1, nv = n * n, nf = kSide * kSide * 2;
    for (auto _ : s) {
      s.PauseTiming();
      DeleteAll(&objects);
      s.ResumeTiming();
      for (int i = 0; i < kObjects; ++i) {
        CObject3D* o = new CObject3D;
        o->Init(nv, nf);
        objects.push_back(o);
      }
      benchmark::DoNotOptimize(objects.data());
    }
    DeleteAll(&objects);
  })->Unit(benchmark::kMillisecond);
  AddPair("New zeroed records of 200 objects of 5,000 faces alone vs uncompress and a copy of their bytes",
          "new_zeroed_records_200x5000", "zlib_uncompress_copy_flat", 1.5);

  benchmark::RegisterBenchmark("scenefile_load_200x5000_image", [](benchmark::State& s) {
    for (auto _ : s) {
      s.PauseTiming();
      SceneDropObjects(target, 0, 0);
      s.ResumeTiming();
      SetQELTemporaryFile(image.data(), (int)image.size());
      target->Load("image.qel", 0x400 | 0x10000);
      if (target->LoadFailed || target->nbWorld != kObjects) s.SkipWithError(target->LoadErrorText);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Scene load of the same file from a memory image vs from disk", "scenefile_load_200x5000_image",
          "scenefile_load_200x5000_disk", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
