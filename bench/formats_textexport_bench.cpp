// The OBJ export of a scene of 1 M triangles (two world objects of 500,000, one
// placed and turned, one with its corners written in reverse order) against one
// fprintf loop over the same world positions writing the same text. Both sides
// compute the world positions, write a temporary file, sync it and rename it over
// the target, in a memory-backed folder so that the disk does not hide the
// formatting; the two files are compared byte for byte before timing, and the
// first call of each side is timed once and printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "formats/textexports.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"

namespace {

const int kSide = 500;  // quads a side: 500,000 triangles an object

CObject3D* TextExportBenchGrid(const char* name, int seed) {
  const int n = kSide + 1;
  CObject3D* o = new CObject3D;
  o->Init(n * n, kSide * kSide * 2);
  strcpy(o->Name, name);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      CVertex& v = o->Vertices[y * n + x];
      v.Stok.Init(0.37f * (float)x - 90.0f, 0.21f * (float)y, 0.013f * (float)((x * 7 + y * 3 + seed) % 101));
      v.Map.Init(x / (float)kSide, y / (float)kSide);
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

QEL* TextExportBenchScene() {
  static QEL* q = [] {
    QEL* s = new QEL;
    CObject3D* placed = TextExportBenchGrid("ground", 0);
    placed->Coo.Init(1.5f, -2.25f, 30.0f);
    placed->Rot.Init(10.0f, 20.0f, 30.0f);
    CObject3D* turned = TextExportBenchGrid("roof", 5);
    turned->Status = 1;
    s->World[0] = placed;
    s->World[1] = turned;
    s->nbWorld = 2;
    return s;
  }();
  return q;
}

// The bench's folder, memory-backed when /dev/shm is there; emptied at exit.
char textExportBenchFolder[64];

void TextExportBenchRemove() {
  const std::string f = textExportBenchFolder;
  unlink((f + "/ours.obj").c_str());
  unlink((f + "/peer.obj").c_str());
  rmdir(f.c_str());
}

std::string TextExportBenchFolder() {
  if (!textExportBenchFolder[0]) {
    char shm[] = "/dev/shm/velmora_bench_XXXXXX";
    char tmp[] = "/tmp/velmora_bench_XXXXXX";
    const char* made = mkdtemp(shm);
    if (!made) made = mkdtemp(tmp);
    if (!made) return "/tmp";
    snprintf(textExportBenchFolder, sizeof textExportBenchFolder, "%s", made);
    atexit(TextExportBenchRemove);
  }
  return textExportBenchFolder;
}

// The peer: the same text through fprintf, replaced the same way.
bool TextExportBenchFprintf(const char* path, QEL* scene) {
  const std::string temp = std::string(path) + ".tmp";
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return false;
  int base = 1;
  for (int i = 0; i < scene->nbWorld; ++i) {
    CObject3D* o = scene->World[i];
    o->Calculate();
    fprintf(f, "g OBJ%d_%s\n", i, o->Name);
    for (int k = 0; k < o->nVertices; ++k) {
      const CVector& c = o->Vertices[k].Calc;
      fprintf(f, "v %4.4f %4.4f %4.4f\n", c.x, -c.y, c.z);
    }
    fprintf(f, "\n");
    for (int k = 0; k < o->nVertices; ++k) {
      const CVector2& m = o->Vertices[k].Map;
      fprintf(f, "vt %4.4f %4.4f\n", m.x, 1.0f - m.y);
    }
    fprintf(f, "\n");
    for (int k = 0; k < o->nFaces; ++k) {
      const CFace& t = o->Faces[k];
      const int a = t.v0 + base, b = (o->Status ? t.v2 : t.v1) + base, c = (o->Status ? t.v1 : t.v2) + base;
      fprintf(f, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
    }
    base += o->nVertices;
    fprintf(f, "\n");
  }
  const bool written = fflush(f) == 0 && fsync(fileno(f)) == 0;
  if (fclose(f) != 0 || !written) {
    unlink(temp.c_str());
    return false;
  }
  return rename(temp.c_str(), path) == 0;
}

std::string TextExportBenchRead(const std::string& path) {
  std::string s;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
  }
  return s;
}

double TextExportBenchMs(bool (*write)(const char*, QEL*), const std::string& path) {
  const auto t0 = std::chrono::steady_clock::now();
  write(path.c_str(), TextExportBenchScene());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void TextExportBenchSetup() {
  const std::string ours = TextExportBenchFolder() + "/ours.obj", peer = TextExportBenchFolder() + "/peer.obj";
  // First calls: neither target exists yet; the scene's memory is touched once before.
  for (int i = 0; i < TextExportBenchScene()->nbWorld; ++i) TextExportBenchScene()->World[i]->Calculate();
  const double first = TextExportBenchMs(ExportSceneOBJ, ours);
  const double firstPeer = TextExportBenchMs(TextExportBenchFprintf, peer);
  const std::string a = TextExportBenchRead(ours), b = TextExportBenchRead(peer);
  if (a.empty() || a != b) {
    fprintf(stderr, "OBJ export bench: the two files differ (%zu and %zu bytes)\n", a.size(), b.size());
    return;
  }
  printf("OBJ export of 1 M triangles, %zu bytes, first call: ours %.1f ms, fprintf loop %.1f ms, same bytes: yes\n",
         a.size(), first, firstPeer);

  static const std::string oursPath = ours, peerPath = peer;
  static const double bytes = (double)a.size();
  benchmark::RegisterBenchmark("obj_export_1M_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(ExportSceneOBJ(oursPath.c_str(), TextExportBenchScene()));
    s.counters["out_bytes"] = bytes;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("fprintf_loop_obj_1M_triangles", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(TextExportBenchFprintf(peerPath.c_str(), TextExportBenchScene()));
    s.counters["out_bytes"] = bytes;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("OBJ export of 1 M triangles (ours) vs one fprintf loop writing the same text",
          "obj_export_1M_triangles/real_time", "fprintf_loop_obj_1M_triangles/real_time", 1.2);
}

BenchSetup textexport_bench_setup(TextExportBenchSetup);

}  // namespace
