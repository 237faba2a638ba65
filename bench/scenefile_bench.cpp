// Scene files with 200 world objects of 5,000 faces: the save beside zlib
// compress2 level 1 of the same vertex and face bytes written flat; the load
// beside what any loader of those objects must do, reading a file, inflating it
// (zlib) and copying each object's vertices and faces into new arrays, warm and
// as the first load of a process; the full and packed file sizes and the load
// from a memory image beside the load from disk; and the new records alone,
// zeroed, beside the same peer as the load, warm and first.
#include <benchmark/benchmark.h>
#include <malloc.h>  // Required for: malloc_trim
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>  // Required for: fsync, mkdtemp
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "first_call.h"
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

// An object's vertex and face bytes as the full form stores them, flat, after b.
void AppendRecords(const CObject3D* o, std::vector<unsigned char>* b) {
  for (int v = 0; v < o->nVertices; ++v) {
    const unsigned char* p = (const unsigned char*)&o->Vertices[v].Stok;
    b->insert(b->end(), p, p + 12);
    p = (const unsigned char*)&o->Vertices[v].Map;
    b->insert(b->end(), p, p + 8);
  }
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& c = o->Faces[f];
    int rec[6] = {c.v0, c.v1, c.v2, c.nT, c.ref, c.tag};
    const unsigned char* p = (const unsigned char*)rec;
    b->insert(b->end(), p, p + 24);
  }
}

// The objects' vertex and face bytes, flat.
std::vector<unsigned char> FlatBytes(const QEL* q) {
  std::vector<unsigned char> b;
  for (int i = 0; i < q->nbWorld; ++i) AppendRecords(q->World[i], &b);
  return b;
}

// The peer's file: the unpacked size, then one zlib stream of each object's
// vertex and face counts followed by its records as FlatBytes lays them out.
std::vector<unsigned char> PeerFile(const QEL* q) {
  std::vector<unsigned char> b;
  for (int i = 0; i < q->nbWorld; ++i) {
    const CObject3D* o = q->World[i];
    const int counts[2] = {o->nVertices, o->nFaces};
    const unsigned char* p = (const unsigned char*)counts;
    b.insert(b.end(), p, p + 8);
    AppendRecords(o, &b);
  }
  std::vector<unsigned char> file(4 + compressBound(b.size()));
  const unsigned raw = (unsigned)b.size();
  memcpy(file.data(), &raw, 4);
  uLongf n = file.size() - 4;
  if (compress2(file.data() + 4, &n, b.data(), b.size(), 1) != Z_OK) return {};
  file.resize(4 + n);
  return file;
}

// One object as the peer holds it: five floats a vertex (x, y, z, u, v) and six
// ints a face (three indices, texture, REF, tag).
struct PeerObject {
  int nv = 0, nf = 0;
  std::unique_ptr<float[]> vertices;
  std::unique_ptr<int[]> faces;
};

// Reads the peer's file whole, inflates it and copies every object's records
// into new arrays of its own; false on a short or damaged file.
bool PeerLoad(const std::string& path, std::vector<PeerObject>* objects) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  fseek(f, 0, SEEK_END);
  const long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  std::unique_ptr<unsigned char[]> file(new unsigned char[n > 0 ? n : 1]);
  const bool read = n > 4 && fread(file.get(), 1, (size_t)n, f) == (size_t)n;
  fclose(f);
  if (!read) return false;
  unsigned raw;
  memcpy(&raw, file.get(), 4);
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[raw ? raw : 1]);
  uLongf length = raw;
  if (uncompress(bytes.get(), &length, file.get() + 4, (uLong)(n - 4)) != Z_OK || length != raw) return false;
  const unsigned char *p = bytes.get(), *end = p + raw;
  while (p < end) {
    PeerObject o;
    if (end - p < 8) return false;
    memcpy(&o.nv, p, 4);
    memcpy(&o.nf, p + 4, 4);
    p += 8;
    if (o.nv < 0 || o.nf < 0 || end - p < (long long)o.nv * 20 + (long long)o.nf * 24) return false;
    o.vertices.reset(new float[(size_t)o.nv * 5]);
    memcpy(o.vertices.get(), p, (size_t)o.nv * 20);
    p += (size_t)o.nv * 20;
    o.faces.reset(new int[(size_t)o.nf * 6]);
    memcpy(o.faces.get(), p, (size_t)o.nf * 24);
    p += (size_t)o.nf * 24;
    objects->push_back(std::move(o));
  }
  return true;
}

// Where the loaded scene and the peer's objects first differ; empty when they hold
// the same vertices and faces.
std::string Difference(const QEL* q, const std::vector<PeerObject>& peer) {
  if (q->nbWorld != (int)peer.size()) return "object counts differ";
  char where[128];
  for (int i = 0; i < q->nbWorld; ++i) {
    const CObject3D* o = q->World[i];
    const PeerObject& e = peer[i];
    if (o->nVertices != e.nv || o->nFaces != e.nf) {
      snprintf(where, sizeof where, "object %d: vertex or face counts", i);
      return where;
    }
    for (int v = 0; v < e.nv; ++v)
      if (memcmp(&o->Vertices[v].Stok, &e.vertices[(size_t)v * 5], 12) != 0 ||
          memcmp(&o->Vertices[v].Map, &e.vertices[(size_t)v * 5 + 3], 8) != 0) {
        snprintf(where, sizeof where, "object %d, vertex %d", i, v);
        return where;
      }
    for (int k = 0; k < e.nf; ++k) {
      const CFace& c = o->Faces[k];
      const int* r = &e.faces[(size_t)k * 6];
      if (c.v0 != r[0] || c.v1 != r[1] || c.v2 != r[2] || c.nT != r[3] || c.ref != r[4] || c.tag != r[5]) {
        snprintf(where, sizeof where, "object %d, face %d", i, k);
        return where;
      }
    }
  }
  return "";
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
  for (const char* name : {"/full.qel", "/flat.bin", "/flat.bin.tmp", "/peer.bin", "/peer.bin.tmp"})
    unlink((std::string(folder) + name).c_str());
  rmdir(folder);
}

void Register() {
  if (!mkdtemp(folder)) return;
  atexit(RemoveFiles);
  static const std::string full = std::string(folder) + "/full.qel";
  static const std::string flat = std::string(folder) + "/flat.bin";
  static const std::string peerFile = std::string(folder) + "/peer.bin";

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
  const std::vector<unsigned char> peerBytes = PeerFile(source);
  if (peerBytes.empty() || !WriteReplacing(peerFile, peerBytes.data(), peerBytes.size())) {
    fprintf(stderr, "scenefile bench: the peer's file cannot be written: load pairs not registered\n");
    return;
  }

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

  // Ours and the peer must hold the same vertices and faces before either is timed.
  target->Load(full.c_str(), 0x400 | 0x10000);
  std::vector<PeerObject> peerObjects;
  const bool peerRead = PeerLoad(peerFile, &peerObjects);
  const std::string difference = target->LoadFailed ? std::string("load failed: ") + target->LoadErrorText
                                 : !peerRead       ? std::string("the peer cannot read its file")
                                                   : Difference(target, peerObjects);
  SceneDropObjects(target, 0, 0);
  peerObjects.clear();
  malloc_trim(0);
  if (!difference.empty()) {
    fprintf(stderr, "scenefile bench: ours and the peer differ (%s): load pairs not registered\n",
            difference.c_str());
    return;
  }
  printf("scenefile bench: the load and the peer hold the same %d objects' %d vertices (position, mapping: bit for "
         "bit) and %d faces (indices, texture, REF, tag); one thread each (the load starts no workers for this file, "
         "zlib has none); peer file: compress2 level 1 of the flat records, %ld bytes; first call: one load in a "
         "forked child that first hands its free memory back\n",
         kObjects, kObjects * (kSide + 1) * (kSide + 1), kObjects * kSide * kSide * 2, FileSize(peerFile));

  benchmark::RegisterBenchmark("scenefile_load_200x5000_disk", [](benchmark::State& s) {
    for (auto _ : s) {
      s.PauseTiming();
      SceneDropObjects(target, 0, 0);
      s.ResumeTiming();
      target->Load(full.c_str(), 0x400 | 0x10000);
      if (target->LoadFailed || target->nbWorld != kObjects) s.SkipWithError(target->LoadErrorText);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("fread_uncompress_copy_into_new_arrays_200x5000", [](benchmark::State& s) {
    std::vector<PeerObject> objects;
    for (auto _ : s) {
      s.PauseTiming();
      objects.clear();
      s.ResumeTiming();
      if (!PeerLoad(peerFile, &objects)) s.SkipWithError("the peer cannot read its file");
      benchmark::DoNotOptimize(objects.data());
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Scene load of 200 world objects of 5,000 faces vs reading, inflating and copying into new arrays, warm",
          "scenefile_load_200x5000_disk", "fread_uncompress_copy_into_new_arrays_200x5000", 1.2);

  // The first load of a process: each iteration a child forked with its free
  // memory handed back, so that every page either side writes is new to it.
  benchmark::RegisterBenchmark("scenefile_load_200x5000_first_call", [](benchmark::State& s) {
    QEL* q = nullptr;  // made in each child
    TimeFirstCalls(
        s, [&q] { q = new QEL; },
        [&q] {
          q->Load(full.c_str(), 0x400 | 0x10000);
          return !q->LoadFailed && q->nbWorld == kObjects;
        },
        "the first load failed");
  })->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("fread_uncompress_copy_into_new_arrays_200x5000_first_call", [](benchmark::State& s) {
    TimeFirstCalls(
        s, nullptr,
        [] {
          std::vector<PeerObject> objects;
          return PeerLoad(peerFile, &objects) && objects.size() == kObjects;
        },
        "the peer's first read failed");
  })->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
  AddPair("Scene load of 200 world objects of 5,000 faces vs reading, inflating and copying into new arrays, "
          "first call",
          "scenefile_load_200x5000_first_call/iterations:3/manual_time",
          "fread_uncompress_copy_into_new_arrays_200x5000_first_call/iterations:3/manual_time", 1.2);

  // The floor under any load: the objects' new records, only zeroed (one memset
  // an array), with no file and no decoding, against the same peer as the load.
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
  AddPair("New zeroed records of 200 objects of 5,000 faces alone vs reading, inflating and copying into new arrays",
          "new_zeroed_records_200x5000", "fread_uncompress_copy_into_new_arrays_200x5000", 1.5);
  // The same floor as a process's first load meets it.
  benchmark::RegisterBenchmark("new_zeroed_records_200x5000_first_call", [](benchmark::State& s) {
    TimeFirstCalls(
        s, nullptr,
        [] {
          std::vector<CObject3D*> objects;
          const int n = kSide + 1, nv = n * n, nf = kSide * kSide * 2;
          for (int i = 0; i < kObjects; ++i) {
            CObject3D* o = new CObject3D;
            o->Init(nv, nf);
            objects.push_back(o);
          }
          benchmark::DoNotOptimize(objects.data());
          return true;  // the child's exit frees them
        },
        "the records could not be made");
  })->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
  AddPair("New zeroed records of 200 objects of 5,000 faces alone vs reading, inflating and copying into new arrays, "
          "first call",
          "new_zeroed_records_200x5000_first_call/iterations:3/manual_time",
          "fread_uncompress_copy_into_new_arrays_200x5000_first_call/iterations:3/manual_time", 1.5);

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
