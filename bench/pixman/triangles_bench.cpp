// 100,000 flat triangles of about 50 pixels into a 1024 x 1024 surface: Flat on
// a cleared surface beside pixman's pixman_composite_triangles of the same triangles
// with a solid source (PIXMAN_OP_SRC into a8r8g8b8, a1 mask, no antialiasing; one
// call, which rasterises the mask and composites the whole surface). pixman samples a
// pixel at its centre, so its vertices are ours plus half a pixel. The timed set has
// legs along the axes and 45-degree slopes at whole-pixel corners, where both fill
// rules cover the same pixels, and is checked pixel for pixel before timing; on
// triangles of any shape the rules differ on edge pixels, and the benchmark reports
// how many (counters any_shape_differ of any_shape_covered). The triangles come
// in random order, and in bands as a mesh's neighbouring faces do.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <stdint.h>

#include <chrono>
#include <string>
#include <vector>

#include "pairs.h"
#include "render/software/softraster.h"
#include "softraster_scenes.h"

namespace {

const uint32_t kPixmanBenchColour = 0xFF336699u;

struct PixmanBenchOurs {
  CSoftwareRenderer r;
  std::vector<CVector2> points;
  explicit PixmanBenchOurs(const std::vector<SoftBenchTriangle>& tris) {
    r.SetScreen(kSoftBenchSize, kSoftBenchSize);
    r.AddSurface();
    r.SetRenderTarget(0);
    for (const SoftBenchTriangle& t : tris)
      for (int k = 0; k < 3; k++) points.push_back(CVector2{{t.x[k]}, {t.y[k]}});
  }
  void Draw() {
    r.Clear(0, r.ZFar);
    for (size_t i = 0; i < points.size(); i += 3)
      r.Flat(points[i], points[i + 1], points[i + 2], (int)kPixmanBenchColour, 1.5f);
  }
};

struct PixmanBenchPeer {
  std::vector<uint32_t> bits;
  std::vector<pixman_triangle_t> tris;
  pixman_image_t* source;
  pixman_image_t* target;
  explicit PixmanBenchPeer(const std::vector<SoftBenchTriangle>& in)
      : bits((size_t)kSoftBenchSize * kSoftBenchSize) {
    for (const SoftBenchTriangle& t : in) {
      pixman_triangle_t p;
      pixman_point_fixed_t* v[3] = {&p.p1, &p.p2, &p.p3};
      for (int k = 0; k < 3; k++) {
        v[k]->x = pixman_double_to_fixed(t.x[k] + 0.5);
        v[k]->y = pixman_double_to_fixed(t.y[k] + 0.5);
      }
      tris.push_back(p);
    }
    const pixman_color_t c = {0x3333, 0x6666, 0x9999, 0xFFFF};
    source = pixman_image_create_solid_fill(&c);
    target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSoftBenchSize, kSoftBenchSize, bits.data(),
                                      kSoftBenchSize * 4);
  }
  ~PixmanBenchPeer() {
    pixman_image_unref(source);
    pixman_image_unref(target);
  }
  void Draw() {
    pixman_composite_triangles(PIXMAN_OP_SRC, source, target, PIXMAN_a1, 0, 0, 0, 0, (int)tris.size(),
                               tris.data());
  }
};

// Pixels where the two images differ, and pixels either covers.
void PixmanBenchCompare(PixmanBenchOurs& ours, const PixmanBenchPeer& peer, int& differ, int& covered) {
  differ = covered = 0;
  for (int y = 0; y < kSoftBenchSize; y++)
    for (int x = 0; x < kSoftBenchSize; x++) {
      const uint32_t a = ours.r.GetValue(x, y), b = peer.bits[(size_t)y * kSoftBenchSize + x];
      differ += a != b;
      covered += a != 0 || b != 0;
    }
}

template <class F>
double PixmanBenchFirstMs(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct PixmanBenchCase {
  PixmanBenchOurs* ours = nullptr;
  PixmanBenchPeer* peer = nullptr;
  double firsts[2] = {-1, -1};
  int differ = -1, covered = 0;
};

void PixmanBenchRegister() {
  static int anyDiffer = -1, anyCovered = 0;
  for (int banded = 0; banded < 2; banded++) {
    PixmanBenchCase* c = new PixmanBenchCase;
    auto prepare = [c, banded] {
      if (c->ours) return;
      const std::vector<SoftBenchTriangle> tris = SoftBenchAxisTriangles(banded != 0);
      c->ours = new PixmanBenchOurs(tris);
      c->peer = new PixmanBenchPeer(tris);
      c->firsts[0] = PixmanBenchFirstMs([c] { c->ours->Draw(); });
      c->firsts[1] = PixmanBenchFirstMs([c] { c->peer->Draw(); });
      PixmanBenchCompare(*c->ours, *c->peer, c->differ, c->covered);
      if (anyDiffer >= 0) return;
      const std::vector<SoftBenchTriangle> any = SoftBenchTriangles();
      PixmanBenchOurs o(any);
      PixmanBenchPeer p(any);
      o.Draw();
      p.Draw();
      PixmanBenchCompare(o, p, anyDiffer, anyCovered);
    };
    const std::string suffix = banded ? "/100k_tris_1024_banded" : "/100k_tris_1024_random";
    const std::string oursName = "softraster_flat" + suffix, peerName = "pixman_composite_triangles" + suffix;
    benchmark::RegisterBenchmark(oursName.c_str(), [c, prepare](benchmark::State& s) {
      prepare();
      if (c->differ != 0) {
        s.SkipWithError((std::to_string(c->differ) + " pixels differ from pixman's").c_str());
        return;
      }
      for (auto _ : s) {
        c->ours->Draw();
        benchmark::ClobberMemory();
      }
      s.counters["first_ms"] = c->firsts[0];
      s.counters["covered"] = c->covered;
      s.counters["any_shape_differ"] = anyDiffer;
      s.counters["any_shape_covered"] = anyCovered;
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(peerName.c_str(), [c, prepare](benchmark::State& s) {
      prepare();
      for (auto _ : s) {
        c->peer->Draw();
        benchmark::ClobberMemory();
      }
      s.counters["first_ms"] = c->firsts[1];
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    AddPair(std::string("100k flat triangles into 1024 x 1024 (") + (banded ? "in bands" : "random order") +
                ") vs pixman_composite_triangles",
            oursName + "/real_time", peerName + "/real_time", 1.5);
  }
}
const BenchSetup pixmanBenchSetup(PixmanBenchRegister);

}  // namespace
