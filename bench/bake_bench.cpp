// The reference baking of a 50k-face target from a 50k-face textured
// reference (charts, their renders, the atlas) on 1 and on 8 workers: the same
// atlas either way, checked before timing.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/transfer/bakeref.h"
#include "pairs.h"

namespace {

enum { SIDE = 158 };  // 158 x 158 quads: 49,928 faces

// A wavy sheet over [0, 8] x [0, 8], normals up by the winding, mapped over it.
void Sheet(CObject3D& o, float lift, float phase) {
  const int n = SIDE, row = n + 1;
  o.Init(row * row, 2 * n * n);
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      CVertex& v = o.Vertices[z * row + x];
      const float px = 8.0f * x / n, pz = 8.0f * z / n;
      v.Stok.Init(px, lift + 0.6f * sinf(px * 1.3f + phase) * cosf(pz * 0.9f), pz);
      v.Map.Init(px / 8, pz / 8);
    }
  for (int z = 0, f = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int a = z * row + x, b = a + 1, c = a + row, d = c + 1;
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
    if (nrm.y < 0) nrm = nrm * -1.0f;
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
  Sheet(s->target, 0.0f, 0.0f);
  Sheet(s->reference, 0.02f, 0.1f);
  s->pixels.resize(256 * 256 * 4);
  for (int i = 0; i < 256 * 256; ++i) {
    unsigned char* p = &s->pixels[4 * i];
    p[0] = (unsigned char)(i & 255), p[1] = (unsigned char)(i >> 8), p[2] = (unsigned char)(i * 7), p[3] = 255;
  }
  s->slot = TexturePixels{s->pixels.data(), 256, 256};
  return *s;
}

std::vector<unsigned char> Bake(Setting& s, int workers) {
  BakedAtlas a;
  if (BakeFromReference(&s.target, &s.reference, &s.slot, 1, true, workers, &a) != BAKE_OK) return {};
  std::vector<unsigned char> out(a.Pixels, a.Pixels + (size_t)a.Width * a.Height * 4);
  out.insert(out.end(), a.Heights, a.Heights + (size_t)a.Width * a.Height);
  return out;
}

void Run(benchmark::State& st, int workers) {
  Setting& s = Make();
  const std::vector<unsigned char> one = Bake(s, 1), mine = Bake(s, workers);
  if (one.empty() || one != mine) {
    st.SkipWithError("atlases differ");
    return;
  }
  for (auto _ : st) benchmark::DoNotOptimize(Bake(s, workers));
}

void Register() {
  benchmark::RegisterBenchmark("colorref_bake/50k_faces/8_workers", [](benchmark::State& st) { Run(st, 8); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("colorref_bake/50k_faces/1_worker", [](benchmark::State& st) { Run(st, 1); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  AddPair("Reference baking of 50k faces, 8 workers vs 1", "colorref_bake/50k_faces/8_workers",
          "colorref_bake/50k_faces/1_worker", 0.25);
}

const BenchSetup setup(Register);

}  // namespace
