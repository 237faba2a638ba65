// The reference baking of a rough 50k-face ball from another rough 50k-face
// textured ball around it (charts, their renders, the atlas) on 1 and on 8 workers: the same
// atlas either way, checked before timing. The first call of the program at
// each worker count is reported as first_ms (the 8 workers' call comes first).
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <chrono>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/transfer/bakeref.h"
#include "pairs.h"

namespace {

enum { RINGS = 125, SEGMENTS = 200 };  // 2 x 125 x 200 = 50,000 faces

// A rough ball (a scan's surface): a latitude-longitude sphere of radius 2 whose
// vertices are moved in and out by a seeded noise of 0.5%, mapped by longitude
// and latitude; face normals outward by the winding.
void Ball(CObject3D& o, float radius, unsigned seed) {
  const int row = SEGMENTS + 1;
  o.Init((RINGS + 1) * row, 2 * RINGS * SEGMENTS);
  unsigned x = seed;
  for (int r = 0; r <= RINGS; ++r)
    for (int s = 0; s <= SEGMENTS; ++s) {
      x = x * 1103515245u + 12345u;
      const float noise = 1.0f + 0.005f * ((float)((x >> 8) & 1023) / 511.5f - 1.0f);
      const float th = 3.14159265f * (0.02f + 0.96f * r / RINGS), ph = 6.2831853f * s / SEGMENTS;
      CVertex& v = o.Vertices[r * row + s];
      v.Stok.Init(radius * noise * sinf(th) * cosf(ph), radius * noise * cosf(th), radius * noise * sinf(th) * sinf(ph));
      v.Map.Init((float)s / SEGMENTS, (float)r / RINGS);
    }
  for (int r = 0, f = 0; r < RINGS; ++r)
    for (int s = 0; s < SEGMENTS; ++s) {
      const int a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      o.Faces[f++].Init(a, b, c);
      o.Faces[f++].Init(b, d, c);
    }
  o.SetFaces();
  for (int i = 0; i < o.nFaces; ++i) {
    CFace& f = o.Faces[i];
    const CVector p0 = o.Vertices[f.v0].Stok, p1 = o.Vertices[f.v1].Stok, p2 = o.Vertices[f.v2].Stok;
    CVector nrm;
    nrm.cross(p2 - p0, p1 - p0);
    nrm.Normalise();
    if (nrm.dot(p0 + p1 + p2) < 0) nrm = nrm * -1.0f;
    f.Norm = nrm;
    f.mp0 = o.Vertices[f.v0].Map, f.mp1 = o.Vertices[f.v1].Map, f.mp2 = o.Vertices[f.v2].Map;
    f.nT = 0;
  }
}

struct Setting {
  CObject3D target, reference;
  std::vector<unsigned char> pixels;
  TexturePixels slot;
};

Setting& Make() {
  static Setting* s = nullptr;
  if (s) return *s;
  s = new Setting;
  Ball(s->target, 2.0f, 1);
  Ball(s->reference, 2.02f, 2);
  s->pixels.resize(256 * 256 * 4);
  for (int i = 0; i < 256 * 256; ++i) {
    unsigned char* p = &s->pixels[4 * i];
    p[0] = (unsigned char)(i & 255), p[1] = (unsigned char)(i >> 8), p[2] = (unsigned char)(i * 7), p[3] = 255;
  }
  s->slot = TexturePixels{s->pixels.data(), 256, 256};
  return *s;
}

double firstCall[64];  // ms, by worker count

std::vector<unsigned char> Bake(Setting& s, int workers) {
  BakedAtlas a;
  const auto t = std::chrono::steady_clock::now();
  if (BakeFromReference(&s.target, &s.reference, &s.slot, 1, true, workers, &a) != BAKE_OK) return {};
  if (workers < 64 && firstCall[workers] == 0)
    firstCall[workers] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
  std::vector<unsigned char> out(a.Pixels, a.Pixels + (size_t)a.Width * a.Height * 4);
  out.insert(out.end(), a.Heights, a.Heights + (size_t)a.Width * a.Height);
  return out;
}

void Run(benchmark::State& st, int workers) {
  Setting& s = Make();
  const std::vector<unsigned char> mine = Bake(s, workers), one = Bake(s, 1);
  if (one.empty() || one != mine) {
    st.SkipWithError("atlases differ");
    return;
  }
  for (auto _ : st) benchmark::DoNotOptimize(Bake(s, workers));
  st.counters["first_ms"] = firstCall[workers];
}

void Register() {
  benchmark::RegisterBenchmark("colorref_bake/50k_faces/8_workers", [](benchmark::State& st) { Run(st, 8); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("colorref_bake/50k_faces/1_worker", [](benchmark::State& st) { Run(st, 1); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  AddPair("Reference baking of 50k faces, 8 workers vs 1", "colorref_bake/50k_faces/8_workers/real_time",
          "colorref_bake/50k_faces/1_worker/real_time", 0.25);
}

const BenchSetup setup(Register);

}  // namespace
