// PCB import of 1 M triangles (one topology, a 501 x 1001 grid of vertices with
// texture coordinates, shown by one mesh node) from one file image in memory:
// ours (LoadPCBMemory: unpacking, the records, the object with its normals) vs
// zlib's uncompress of the body plus filling the same CObject3D records from it
// (positions, corners, corner mappings), the least any reader of the file does.
// Each side's first call and its peak resident memory above the start (one call
// in a child process) are printed beside the warm pair.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <vector>

#include "peak_memory.h"
#include "elapsed.h"
#include "formats/basic3d.h"
#include "formats/pcb.h"
#include "mesh/object/object3d.h"
#include "first_call.h"
#include "pairs.h"

namespace {

constexpr int kCols = 501, kRows = 1001;
constexpr int kVertices = kCols * kRows, kFaces = 2 * (kCols - 1) * (kRows - 1);
constexpr size_t kVertexBytes = 20, kCornerBytes = 44, kFaceBytes = 28 + 3 * kCornerBytes;
std::vector<unsigned char> pcb_bench_file;
size_t pcb_bench_body = 0, pcb_bench_vertices_at = 0;

void Put32(std::vector<unsigned char>& b, unsigned v) {
  for (int k = 0; k < 4; ++k) b.push_back((unsigned char)(v >> (8 * k)));
}

void PutFloat(std::vector<unsigned char>& b, float f) {
  unsigned v;
  memcpy(&v, &f, 4);
  Put32(b, v);
}

void PutText(std::vector<unsigned char>& b, const char* s, size_t n) { b.insert(b.end(), s, s + n); }

void PutId(std::vector<unsigned char>& b, int id) {
  for (int k = 0; k < 6; ++k) Put32(b, k == 4 ? (unsigned)id : 0xFFFFFFFFu);
}

void MakeFile() {
  std::vector<unsigned char> b;
  PutText(b, "MAINCHUNK", 9);
  for (int k = 0; k < 16; ++k) Put32(b, (k == 6 || k == 15) ? 1 : 0);
  PutText(b, "TOPOCHUNK", 9);
  PutText(b, "grid", 5);
  PutId(b, 1);
  b.push_back(0);
  Put32(b, kVertices), Put32(b, kFaces), Put32(b, 0), Put32(b, 0);
  pcb_bench_vertices_at = b.size();
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      PutFloat(b, (float)x), PutFloat(b, (float)y), PutFloat(b, 0.01f * (float)((x * 7 + y * 13) % 97));
      Put32(b, 0), Put32(b, 0);
    }
  for (int y = 0; y + 1 < kRows; ++y)
    for (int x = 0; x + 1 < kCols; ++x) {
      const unsigned a = (unsigned)(y * kCols + x), c = a + 1, d = a + kCols, e = d + 1;
      const unsigned tri[2][3] = {{a, c, e}, {a, e, d}};
      for (const auto& t : tri) {
        PutId(b, 0);
        Put32(b, 0);
        for (unsigned v : t) {
          Put32(b, v);
          for (int k = 0; k < 3; ++k) PutFloat(b, 0);
          for (int k = 0; k < 4; ++k) PutFloat(b, 1);
          Put32(b, 1);
          PutFloat(b, (float)(v % kCols) / (kCols - 1)), PutFloat(b, (float)(v / kCols) / (kRows - 1));
        }
      }
    }
  PutText(b, "MESHCHUNK", 9);
  PutText(b, "node", 5);
  PutId(b, 0), PutId(b, 0), PutId(b, 0);
  b.push_back(0), b.push_back(0);
  for (int k = 0; k < 9; ++k) PutFloat(b, k >= 6 ? 1.0f : 0.0f);
  for (int k = 0; k < 16; ++k) PutFloat(b, k % 5 == 0 ? 1.0f : 0.0f);
  Put32(b, 0);
  b.push_back(0), b.push_back(0), b.push_back(0);
  PutId(b, 1);
  pcb_bench_body = b.size();
  uLongf packed = compressBound((uLong)b.size());
  pcb_bench_file.resize(8 + packed);
  compress2(pcb_bench_file.data() + 8, &packed, b.data(), (uLong)b.size(), 6);
  pcb_bench_file.resize(8 + packed);
  const unsigned lengths[2] = {(unsigned)b.size(), (unsigned)packed};
  memcpy(pcb_bench_file.data(), lengths, 8);
}

int OursFaces() {
  BASIC3D model;
  LoadPCBMemory(pcb_bench_file.data(), pcb_bench_file.size(), &model);
  BASIC3D_Mesh* m = model.meshes.Find(0);
  const int n = m && m->object && m->object->nVertices == kVertices ? m->object->nFaces : -1;
  benchmark::DoNotOptimize(model.meshes.First);
  return n;
}

float Float(const unsigned char* p) {
  float f;
  memcpy(&f, p, 4);
  return f;
}

unsigned U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (unsigned)p[3] << 24; }

int PeerFaces() {
  std::vector<unsigned char> body(pcb_bench_body);
  uLongf n = (uLongf)body.size();
  if (uncompress(body.data(), &n, pcb_bench_file.data() + 8, (uLong)pcb_bench_file.size() - 8) != Z_OK) return -1;
  CObject3D* o = new CObject3D;
  o->Init(kVertices, kFaces);
  const unsigned char* p = body.data() + pcb_bench_vertices_at;
  for (int i = 0; i < kVertices; ++i, p += kVertexBytes)
    o->Vertices[i].Stok.Init(Float(p), Float(p + 4), Float(p + 8));
  for (int f = 0; f < kFaces; ++f, p += kFaceBytes) {
    CFace& face = o->Faces[f];
    const unsigned char* c = p + 28;
    face.Init((int)U32(c), (int)U32(c + kCornerBytes), (int)U32(c + 2 * kCornerBytes));
    face.mp0.Init(Float(c + 36), Float(c + 40));
    face.mp1.Init(Float(c + kCornerBytes + 36), Float(c + kCornerBytes + 40));
    face.mp2.Init(Float(c + 2 * kCornerBytes + 36), Float(c + 2 * kCornerBytes + 40));
  }
  const int faces = o->Faces[kFaces - 1].v2 == kVertices - 2 ? o->nFaces : -1;
  benchmark::DoNotOptimize(o->Vertices);
  DeleteObject(o);
  return faces;
}

void Register() {
  MakeFile();
  // Peaks first, so that neither side's first call below has run in this process.
  const double oursPeak = PeakMiB([] { OursFaces(); }), peerPeak = PeakMiB([] { PeerFaces(); });
  auto start = std::chrono::steady_clock::now();
  const int ours = OursFaces();
  const double oursFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  const int peer = PeerFaces();
  const double peerFirst = MillisSince(start);
  printf("pcb bench: first call %.1f ms ours (LoadPCBMemory), %.1f ms peer (uncompress + records)\n", oursFirst,
         peerFirst);
  printf("pcb bench: peak memory above start %.1f MiB ours, %.1f MiB peer (file image %.1f MiB, body %.1f MiB)\n",
         oursPeak, peerPeak, pcb_bench_file.size() / 1048576.0, pcb_bench_body / 1048576.0);
  if (ours != kFaces || peer != kFaces) {
    fprintf(stderr, "pcb bench: faces ours %d, peer %d, expected %d: pair not registered\n", ours, peer, kFaces);
    return;
  }
  benchmark::RegisterBenchmark("LoadPCBMemory/1M_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(OursFaces());
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("uncompress_and_records/1M_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(PeerFaces());
  })->Unit(benchmark::kMillisecond);
  AddPair("PCB import of 1M triangles vs zlib uncompress of the body plus the same CObject3D records",
          "LoadPCBMemory/1M_triangles", "uncompress_and_records/1M_triangles", 1.5);
  AddFirstCallPair("PCB import of 1M triangles vs uncompress plus records, first call in a fresh process",
                   "LoadPCBMemory_first/1M_triangles", [] { return OursFaces() == kFaces; },
                   "uncompress_and_records_first/1M_triangles", [] { return PeerFaces() == kFaces; }, 1.5);
}

const BenchSetup setup(Register);

}  // namespace
