// Union and subtraction of two overlapping 4,096-point circles (Boolean) beside
// Clipper 6.4's ctUnion and ctDifference of the same outlines scaled to its
// integer grid (one thread each). The traced loop of Boolean holds at most
// 4,096 points (the form's array) before its clean-up, which keeps corners
// turning more than about 8 degrees, so the vertex counts differ by design:
// before timing every point it keeps is checked to lie on Clipper's one
// output loop. Warm runs and first calls in a fresh process are paired.
#include <benchmark/benchmark.h>
#include <math.h>
#include <polyclipping/clipper.hpp>

#include <chrono>
#include <string>

#include "mesh/volumes/formboolean.h"
#include "first_call.h"
#include "pairs.h"

namespace {

constexpr int kFormsBenchPoints = 4096;
constexpr double kFormsBenchScale = 1 << 20;  // Clipper works on integers

void FormsBenchCircle(CForm* f, float cx, float cy) {
  for (int i = 0; i < kFormsBenchPoints; ++i) {
    const double a = i * 2 * M_PI / kFormsBenchPoints, r = 10.0;
    f->points[i] = CVector2{{(float)(r * cos(a))}, {(float)(r * sin(a))}};
  }
  f->count = kFormsBenchPoints;
  f->open = 0;
  f->translation = CVector2{{cx}, {cy}};
}

ClipperLib::Path FormsBenchPath(const CForm& f) {
  ClipperLib::Path p;
  for (int i = 0; i < f.count; ++i)
    p.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround((f.points[i].x + f.translation.x) * kFormsBenchScale),
                                     (ClipperLib::cInt)llround((f.points[i].y + f.translation.y) * kFormsBenchScale)));
  return p;
}

struct FormsBenchInput {
  CForm a, b;
  ClipperLib::Path pa, pb;
  FormsBenchInput() {
    FormsBenchCircle(&a, 0, 0);
    FormsBenchCircle(&b, 6.25f, 2.5f);
    pa = FormsBenchPath(a);
    pb = FormsBenchPath(b);
  }
};

FormsBenchInput& FormsBenchIn() {
  static FormsBenchInput* in = new FormsBenchInput;
  return *in;
}

int FormsBenchOurs(int add) {
  BOOLEAN_ADD = add;
  Boolean(&FormsBenchIn().a, &FormsBenchIn().b);
  return Result.count;
}

ClipperLib::Paths FormsBenchPeer(ClipperLib::ClipType type) {
  ClipperLib::Clipper c;
  c.AddPath(FormsBenchIn().pa, ClipperLib::ptSubject, true);
  c.AddPath(FormsBenchIn().pb, ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

// Largest distance of a point of Result from the peer's one loop (-1 when the
// peer gives another number of loops or Result is empty).
double FormsBenchFarthest(const ClipperLib::Paths& out) {
  if (out.size() != 1 || Result.count == 0) return -1;
  const ClipperLib::Path& loop = out[0];
  double worst = 0;
  for (int i = 0; i < Result.count; ++i) {
    const double x = Result.points[i].x, y = Result.points[i].y;
    double best = 1e300;
    for (size_t k = 0; k < loop.size(); ++k) {
      const ClipperLib::IntPoint& P = loop[k];
      const ClipperLib::IntPoint& Q = loop[(k + 1) % loop.size()];
      const double px = P.X / kFormsBenchScale, py = P.Y / kFormsBenchScale;
      const double dx = Q.X / kFormsBenchScale - px, dy = Q.Y / kFormsBenchScale - py;
      const double l2 = dx * dx + dy * dy;
      double t = l2 > 0 ? ((x - px) * dx + (y - py) * dy) / l2 : 0;
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      best = fmin(best, hypot(px + t * dx - x, py + t * dy - y));
    }
    worst = fmax(worst, best);
  }
  return worst;
}

template <class F>
double FormsBenchFirstMs(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void FormsBenchRegister() {
  FormsBenchIn();  // the inputs exist before any forked first call
  struct Mode {
    const char* name;
    int add;
    ClipperLib::ClipType type;
  };
  static const Mode modes[] = {{"union", 1, ClipperLib::ctUnion}, {"subtraction", 0, ClipperLib::ctDifference}};
  for (const Mode& m : modes) {
    const std::string ours = std::string("form_boolean_") + m.name + "/4096";
    const std::string peer = std::string("clipper_") + m.name + "/4096";
    benchmark::RegisterBenchmark(ours.c_str(), [m](benchmark::State& s) {
      static double firsts[2] = {-1, -1};
      double& first = firsts[m.add];
      if (first < 0) first = FormsBenchFirstMs([&] { FormsBenchOurs(m.add); });
      FormsBenchOurs(m.add);
      const double far = FormsBenchFarthest(FormsBenchPeer(m.type));
      if (!(far >= 0 && far < 1e-4)) {
        s.SkipWithError(("a kept point lies " + std::to_string(far) + " from the peer's outline").c_str());
        return;
      }
      for (auto _ : s) benchmark::DoNotOptimize(FormsBenchOurs(m.add));
      s.counters["first_ms"] = first;
      s.counters["points"] = Result.count;
      s.counters["far"] = far;
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(peer.c_str(), [m](benchmark::State& s) {
      static double firsts[2] = {-1, -1};
      double& first = firsts[m.add];
      if (first < 0) first = FormsBenchFirstMs([&] { FormsBenchPeer(m.type); });
      for (auto _ : s) benchmark::DoNotOptimize(FormsBenchPeer(m.type).size());
      s.counters["first_ms"] = first;
      s.counters["points"] = (double)FormsBenchPeer(m.type)[0].size();
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    AddPair(std::string("Form ") + m.name + " of two 4,096-point outlines vs Clipper", ours + "/real_time",
            peer + "/real_time", 2.0);
    const int add = m.add;
    const ClipperLib::ClipType type = m.type;
    AddFirstCallPair(
        std::string("Form ") + m.name + " of two 4,096-point outlines vs Clipper, first call in a fresh process",
        ours + "/first_call",
        [add] {
          FormsBenchOurs(add);
          return Result.count > 0;
        },
        peer + "/first_call", [type] { return FormsBenchPeer(type).size() == 1; }, 2.0);
  }
}
const BenchSetup formsBenchSetup(FormsBenchRegister);

}  // namespace
