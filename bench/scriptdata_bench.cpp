// The scripts' Compress and Uncompress beside zlib's compress2 (level 1) and
// uncompress on 1 MB and 64 MB of mixed text and binary, output checked equal
// before timing, first calls in a forked child and warm (goal 1.05x); and the
// sleep then wake of 1,000 objects of 10,000 vertices through the object
// jobs and their wait, beside the same CObject3D::sleep and awake calls on a
// plain pool of as many threads, the packed bytes checked equal (goal 1.2x).
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "elapsed.h"
#include "first_call.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"
#include "script/expression.h"
#include "script/program.h"
#include "scriptapi/data/shared.h"
#include "scriptapi/script_jobs.h"

namespace {

using Bytes = std::vector<char>;

// Lines of text between runs of little-endian floats and counters.
Bytes Mixed(size_t size) {
  Bytes b(size);
  unsigned state = 11;
  const char* words[] = {"vertex ", "face ", "texture ", "light ", "0.25 ", "scene ", "\n"};
  size_t i = 0;
  while (i < size) {
    state = state * 1664525u + 1013904223u;
    if ((state >> 28) < 9) {
      const char* w = words[(state >> 8) % 7];
      for (size_t k = 0; w[k] && i < size; ++k) b[i++] = w[k];
    } else {
      for (int k = 0; k < 64 && i < size; ++k) {
        state = state * 1664525u + 1013904223u;
        const float f = float(state >> 16) / 65536.0f;
        char raw[4];
        memcpy(raw, &f, 4);
        for (int j = 0; j < 4 && i < size; ++j) b[i++] = raw[j];
      }
    }
  }
  return b;
}

Variable Buffer(Bytes& bytes) {
  Variable v;
  v.type = VAR_STRING;
  v.text = bytes.data();
  v.size = int(bytes.size());
  v.owns = 0;
  return v;
}

int OurCompress(Bytes& in, Bytes& out) {
  Variable a[3];
  a[0] = Buffer(in);
  a[1].ival = int(in.size());
  a[2] = Buffer(out);
  return script_compress(a);
}

int OurUncompress(Bytes& in, int packed, Bytes& out) {
  Variable a[4];
  a[0] = Buffer(in);
  a[1].ival = packed;
  a[2].ival = int(out.size());
  a[3] = Buffer(out);
  return script_decompress(a);
}

uLongf PeerCompress(const Bytes& in, Bytes& out) {
  uLongf length = out.size();
  return compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(in.data()),
                   in.size(), 1) == Z_OK ? length : 0;
}

bool PeerUncompress(const Bytes& in, size_t packed, Bytes& out) {
  uLongf length = out.size();
  return uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(in.data()),
                    packed) == Z_OK;
}

void RegisterCompression(size_t size, const std::string& n) {
  Bytes* in = new Bytes(Mixed(size));
  const size_t bound = compressBound(size);
  Bytes ours(bound), peer(bound), back(size), peerBack(size);
  const int a = OurCompress(*in, ours);
  const uLongf b = PeerCompress(*in, peer);
  const bool same = a > 0 && uLongf(a) == b && memcmp(ours.data(), peer.data(), b) == 0 &&
                    OurUncompress(ours, a, back) == 1 && back == *in && PeerUncompress(peer, b, peerBack) &&
                    peerBack == *in;
  if (!same) {
    fprintf(stderr, "scriptdata_bench: Compress of %s differs from compress2; pairs left out\n", n.c_str());
    return;
  }
  Bytes* stream = new Bytes(peer.begin(), peer.begin() + b);
  const int packed = a;
  printf("Compress %s, first call in a forked child: ours %.2f ms, zlib %.2f ms\n", n.c_str(),
         FirstCallMs([in, bound] {
           Bytes out(bound);
           OurCompress(*in, out);
         }),
         FirstCallMs([in, bound] {
           Bytes out(bound);
           PeerCompress(*in, out);
         }));
  printf("Uncompress %s, first call in a forked child: ours %.2f ms, zlib %.2f ms\n", n.c_str(),
         FirstCallMs([stream, packed, size] {
           Bytes out(size);
           OurUncompress(*stream, packed, out);
         }),
         FirstCallMs([stream, packed, size] {
           Bytes out(size);
           PeerUncompress(*stream, size_t(packed), out);
         }));
  const std::string oc = "Compress/" + n, pc = "compress2_level1/" + n;
  const std::string ou = "Uncompress/" + n, pu = "uncompress/" + n;
  benchmark::RegisterBenchmark(oc.c_str(), [in, bound](benchmark::State& s) {
    Bytes out(bound);
    for (auto _ : s) benchmark::DoNotOptimize(OurCompress(*in, out));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(pc.c_str(), [in, bound](benchmark::State& s) {
    Bytes out(bound);
    for (auto _ : s) benchmark::DoNotOptimize(PeerCompress(*in, out));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(ou.c_str(), [stream, packed, size](benchmark::State& s) {
    Bytes out(size);
    for (auto _ : s) benchmark::DoNotOptimize(OurUncompress(*stream, packed, out));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(pu.c_str(), [stream, packed, size](benchmark::State& s) {
    Bytes out(size);
    for (auto _ : s) benchmark::DoNotOptimize(PeerUncompress(*stream, size_t(packed), out));
  })->Unit(benchmark::kMillisecond);
  AddPair("Compress " + n + " vs compress2 level 1", oc, pc, 1.05);
  AddPair("Uncompress " + n + " vs uncompress", ou, pu, 1.05);
}

// 1,000 objects of 10,000 vertices (a strip of quads) in a scene of their own.
const int kObjects = 1000, kVertices = 10000;

CObject3D* Strip() {
  CObject3D* o = new CObject3D;
  o->Init(kVertices, kVertices - 2);
  for (int i = 0; i < kVertices; ++i) {
    o->Vertices[i].Stok = CVector{float(i / 2), float(i % 2), float(i % 7) * 0.1f};
    o->Vertices[i].Map = CVector2{{float(i % 2)}, {float(i / 2) / kVertices}};
  }
  for (int f = 0; f < kVertices - 2; ++f) {
    o->Faces[f].v0 = f;
    o->Faces[f].v1 = f + 1;
    o->Faces[f].v2 = f + 2;
  }
  o->SetFaces();
  return o;
}

QEL* Objects() {
  QEL* s = new QEL;
  for (int i = 0; i < kObjects; ++i) s->World[i] = Strip();
  s->nbWorld = kObjects;
  return s;
}

// FNV-1a over every sleeping object's packed bytes (0 when one has none).
uint64_t PackedHash(const QEL* s) {
  uint64_t h = 14695981039346656037ull;
  for (int i = 0; i < kObjects; ++i) {
    const unsigned char* p = static_cast<const unsigned char*>(s->World[i]->Packed);
    if (!p) return 0;
    unsigned n = 0;
    memcpy(&n, p, 4);
    for (unsigned k = 0; k < 8 + n; ++k) h = (h ^ p[k]) * 1099511628211ull;
  }
  return h;
}

// Whether every woken object holds the strip it was made as.
bool Intact(const QEL* s) {
  for (int i = 0; i < kObjects; ++i) {
    const CObject3D* o = s->World[i];
    if (o->nVertices != kVertices || !o->Vertices) return false;
    for (int v = 0; v < kVertices; ++v)
      if (o->Vertices[v].Stok.x != float(v / 2) || o->Vertices[v].Stok.z != float(v % 7) * 0.1f) return false;
  }
  return true;
}

// Sleep then wake of every object through the jobs and their wait; the hash
// of the packed bytes kept when asked.
void Jobs(QEL* s, uint64_t* packed) {
  for (int i = 0; i < kObjects; ++i) AddToProcess(s, i, SPA_SLEEP_WORLD);
  WaitWorkTerminated();
  if (packed) *packed = PackedHash(s);
  for (int i = 0; i < kObjects; ++i) AddToProcess(s, i, SPA_AWAKE_WORLD);
  WaitWorkTerminated();
}

// The same calls on a pool of SPANB threads taking objects in turn.
void Pool(QEL* s, uint64_t* packed) {
  const int threads = ScriptJobWorkers(ScriptJobProcessors());
  for (int pass = 0; pass < 2; ++pass) {
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&] {
        for (int i = next++; i < kObjects; i = next++) pass ? s->World[i]->awake() : s->World[i]->sleep();
      });
    for (std::thread& t : pool) t.join();
    if (pass == 0 && packed) *packed = PackedHash(s);
  }
}

void RegisterSleepWake() {
  SPANB = -1;
  QEL* ours = Objects();
  QEL* peer = Objects();
  uint64_t a = 0, b = 0;
  auto start = std::chrono::steady_clock::now();
  Jobs(ours, &a);
  printf("sleep and wake, first call: jobs %.3f ms\n", MillisSince(start));
  start = std::chrono::steady_clock::now();
  Pool(peer, &b);
  printf("sleep and wake, first call: pool %.3f ms\n", MillisSince(start));
  if (!a || a != b || !Intact(ours) || !Intact(peer)) {
    fprintf(stderr, "scriptdata_bench: the jobs' objects differ from the pool's; pair left out\n");
    return;
  }
  printf("sleep and wake of %d objects: the workers %d (SPANB)\n", kObjects, SPANB);
  const std::string o = "jobs/sleep then awake 1000 x 10000 vertices";
  const std::string p = "pool/sleep then awake 1000 x 10000 vertices";
  benchmark::RegisterBenchmark(o.c_str(), [ours](benchmark::State& st) {
    for (auto _ : st) Jobs(ours, nullptr);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(p.c_str(), [peer](benchmark::State& st) {
    for (auto _ : st) Pool(peer, nullptr);
  })->Unit(benchmark::kMillisecond);
  AddPair("sleep and wake through the jobs vs a plain pool", o, p, 1.2);
}

void Register() {
  RegisterCompression(1u << 20, "1MB");
  RegisterCompression(64u << 20, "64MB");
  RegisterSleepWake();
}

const BenchSetup setup(Register);

}  // namespace
