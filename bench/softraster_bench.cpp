// PrimitiveFlatZ and PrimitiveFlatMappingRGBBlend (1024 x 1024 RGBA texture) over
// 100,000 triangles of about 50 pixels into a 1024 x 1024 surface, beside a plain
// scalar reference: each triangle's bounding box scanned pixel by pixel with an
// inside test against the row's edge positions, with the same fill rule, depth
// weights, interpolation and sampling. One thread each; both start from a cleared
// surface every iteration, and their surfaces are checked byte for byte before timing.
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "pairs.h"
#include "render/software/softraster.h"
#include "softraster_scenes.h"

namespace {

// The reference rasteriser: one surface, the renderer's fields it needs.
struct SoftRefSurface {
  std::vector<SoftPixel> px;
  int w, h;
  float znear = 0.001f, zfar = 10000.0f;
  const unsigned char* tex = nullptr;
  int tw = 0, th = 0;
};

int SoftRefWrap(int i, int n) {
  int r = i % n;
  return r < 0 ? r + n : r;
}

int SoftRefByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Edge position and attributes at a row, stepped by addition from its top.
struct SoftRefEdge {
  float q[4], d[4];
  void Start(const float* from, const float* to, int dy) {
    for (int k = 0; k < 4; k++) {
      q[k] = from[k];
      d[k] = to[k] - from[k];
      if (dy >= 1) d[k] = d[k] / (float)dy;
    }
  }
  void Advance(int rows) {
    for (int k = 0; k < 4; k++) q[k] = q[k] + (float)rows * d[k];
  }
  void Step() {
    for (int k = 0; k < 4; k++) q[k] += d[k];
  }
};

// Depth test mode 0 (less); average with what is drawn when `blend`, else one colour.
void SoftRefTriangle(SoftRefSurface& s, const SoftBenchTriangle& t, bool blend, uint32_t colour) {
  int top = (std::min(t.y[0], t.y[1]) <= t.y[2]) ? (t.y[0] > t.y[1] ? 1 : 0) : 2;
  float v[3][5];
  for (int k = 0; k < 3; k++) {
    const int i = (top + k) % 3;
    v[k][0] = (float)(int)t.x[i], v[k][1] = (float)(int)t.y[i], v[k][2] = t.z[i];
    v[k][3] = t.u[i], v[k][4] = t.v[i];
  }
  const int ay = (int)v[0][1], by = (int)v[1][1], cy = (int)v[2][1];
  const double cross = ((double)cy - ay) * ((double)v[1][0] - v[0][0]) - ((double)by - ay) * ((double)v[2][0] - v[0][0]);
  if (!(cross >= 0.0)) return;
  auto attrs = [&](int k, float* out) { out[0] = v[k][0], out[1] = v[k][2], out[2] = v[k][3], out[3] = v[k][4]; };
  float A[4], B[4], C[4];
  attrs(0, A), attrs(1, B), attrs(2, C);
  const bool longOnRight = by > cy;
  if (!longOnRight && cy == ay) return;
  const int my = longOnRight ? cy : by, bottom = longOnRight ? by : cy;
  SoftRefEdge longEdge, upper, lower;
  if (longOnRight) longEdge.Start(A, B, by - ay), upper.Start(A, C, cy - ay), lower.Start(C, B, by - cy);
  else longEdge.Start(A, C, cy - ay), upper.Start(A, B, by - ay), lower.Start(B, C, cy - by);

  int minX = (int)std::min(v[0][0], std::min(v[1][0], v[2][0])), maxX = (int)std::max(v[0][0], std::max(v[1][0], v[2][0]));
  minX = std::max(minX - 1, 0), maxX = std::min(maxX + 1, s.w);
  const float rNear = 1.0f / s.znear, span = 1.0f / s.zfar - rNear;
  const float inv255 = 1.0f / 255.0f;

  auto row = [&](int y, const SoftRefEdge& l, const SoftRefEdge& r) {
    if (y < 0 || y >= s.h) return;
    const int x0 = (int)l.q[0], x1 = (int)(r.q[0] + 0.5f);
    const float lz = l.q[1], rz = r.q[1];
    if (!blend && (!(lz > 0.0f) || !(rz > 0.0f))) return;
    const float lw = (1.0f / lz - rNear) / span, rw = (1.0f / rz - rNear) / span;
    const float n = (float)(x1 - x0);
    const float e0[4] = {lw, lz * lw, l.q[2] * lw, l.q[3] * lw};
    const float e1[4] = {rw, rz * rw, r.q[2] * rw, r.q[3] * rw};
    float q[4], d[4];
    bool started = false;
    for (int x = minX; x < maxX; x++) {
      if (x < x0 || x >= x1) continue;  // outside the triangle on this row
      if (!started) {
        const float skip = (float)(x - x0);
        for (int k = 0; k < 4; k++) d[k] = (e1[k] - e0[k]) / n, q[k] = e0[k] + skip * d[k];
        started = true;
      } else {
        for (int k = 0; k < 4; k++) q[k] += d[k];
      }
      const float rcp = 1.0f / q[0];
      const float z = q[1] * rcp;
      SoftPixel& p = s.px[(size_t)y * s.w + x];
      if (!(z > 0.0f) || !(z < p.Z)) continue;
      if (!blend) {
        p.Color = colour, p.Z = z;
        continue;
      }
      const float u = q[2] * rcp, vv = q[3] * rcp;
      const float fu = (float)s.tw * u, fv = (float)s.th * vv;
      const int iu = (int)fu, iv = (int)fv;
      const float fx = fu - (float)iu, fy = fv - (float)iv;
      const int c0 = SoftRefWrap(iu, s.tw), c1 = (c0 + 1) % s.tw, r0 = SoftRefWrap(iv, s.th), r1 = (r0 + 1) % s.th;
      const unsigned char* t00 = s.tex + ((size_t)r0 * s.tw + c0) * 4;
      const unsigned char* t10 = s.tex + ((size_t)r0 * s.tw + c1) * 4;
      const unsigned char* t01 = s.tex + ((size_t)r1 * s.tw + c0) * 4;
      const unsigned char* t11 = s.tex + ((size_t)r1 * s.tw + c1) * 4;
      int c[4];
      for (int k = 0; k < 4; k++) {
        const int a = (int)((float)t00[k] + (float)(t10[k] - t00[k]) * fx);
        const int b = (int)((float)t01[k] + (float)(t11[k] - t01[k]) * fx);
        c[k] = (int)((float)a + (float)(b - a) * fy);
      }
      const uint32_t old = p.Color;
      int out[3];
      for (int k = 0; k < 3; k++) {
        const int dk = (int)(old >> (16 - 8 * k)) & 0xFF;
        out[k] = old > 0xFFFFFFu ? (int)(255.0f * ((float)c[k] * inv255 + (float)dk * inv255) * 0.5f) : c[k];
      }
      p.Color = (uint32_t)SoftRefByte(c[3]) << 24 | (uint32_t)SoftRefByte(out[0]) << 16 |
                (uint32_t)SoftRefByte(out[1]) << 8 | (uint32_t)SoftRefByte(out[2]);
      p.Z = z;
    }
  };
  if (ay < s.h) {
    if (my <= 0) {
      longEdge.Advance(my - ay);
    } else {
      int y = ay;
      if (ay < 0) upper.Advance(-ay), longEdge.Advance(-ay), y = 0;
      for (; y < my && y < s.h; y++) {
        if (longOnRight) row(y, upper, longEdge);
        else row(y, longEdge, upper);
        upper.Step(), longEdge.Step();
      }
    }
  }
  if (my < s.h && bottom > 0) {
    int y = my;
    if (my < 0) lower.Advance(-my), longEdge.Advance(-my), y = 0;
    for (; y < bottom && y < s.h; y++) {
      if (longOnRight) row(y, lower, longEdge);
      else row(y, longEdge, lower);
      lower.Step(), longEdge.Step();
    }
  }
}

struct SoftBenchScene {
  std::vector<SoftBenchTriangle> tris = SoftBenchTriangles();
  std::vector<CVector> points;
  std::vector<CVector2> coords;
  std::vector<unsigned char> texture;
  SoftBenchScene() : texture((size_t)kSoftBenchSize * kSoftBenchSize * 4) {
    SoftBenchRandom r(99);
    for (unsigned char& t : texture) t = (unsigned char)(r.Next() >> 24);
    for (const SoftBenchTriangle& t : tris)
      for (int k = 0; k < 3; k++) {
        CVector p{};
        p.Init(t.x[k], t.y[k], t.z[k]);
        points.push_back(p);
        coords.push_back(CVector2{{t.u[k]}, {t.v[k]}});
      }
  }
};

SoftBenchScene& SoftBenchIn() {
  static SoftBenchScene* in = new SoftBenchScene;
  return *in;
}

struct SoftBenchOurs {
  CSoftwareRenderer r;
  bool blend;
  explicit SoftBenchOurs(bool b) : blend(b) {
    r.SetScreen(kSoftBenchSize, kSoftBenchSize);
    r.AddSurface();
    r.SetRenderTarget(0);
    r.Texture = SoftBenchIn().texture.data();
    r.TextureWidth = r.TextureHeight = kSoftBenchSize;
  }
  void Draw() {
    SoftBenchScene& in = SoftBenchIn();
    r.Clear(0, r.ZFar);
    for (size_t i = 0; i < in.points.size(); i += 3) {
      const int colour = (int)(0xFF000000u | (uint32_t)i);
      if (blend)
        r.PrimitiveFlatMappingRGBBlend(in.points[i], in.points[i + 1], in.points[i + 2], in.coords[i],
                                       in.coords[i + 1], in.coords[i + 2], colour);
      else
        r.PrimitiveFlatZ(in.points[i], in.points[i + 1], in.points[i + 2], colour);
    }
  }
};

struct SoftBenchReference {
  SoftRefSurface s;
  bool blend;
  explicit SoftBenchReference(bool b) : blend(b) {
    s.w = s.h = kSoftBenchSize;
    s.px.resize((size_t)s.w * s.h);
    s.tex = SoftBenchIn().texture.data();
    s.tw = s.th = kSoftBenchSize;
  }
  void Draw() {
    for (SoftPixel& p : s.px) p.Color = 0, p.Z = s.zfar;
    const std::vector<SoftBenchTriangle>& tris = SoftBenchIn().tris;
    for (size_t i = 0; i < tris.size(); i++) SoftRefTriangle(s, tris[i], blend, 0xFF000000u | (uint32_t)(3 * i));
  }
};

template <class F>
double SoftBenchFirstMs(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void SoftBenchRegister() {
  struct Op {
    const char* ours;
    const char* ref;
    const char* label;
    bool blend;
  };
  static const Op ops[] = {
      {"softraster_flatz/100k_tris_1024", "reference_flatz/100k_tris_1024", "PrimitiveFlatZ", false},
      {"softraster_blend/100k_tris_1024_tex1024", "reference_blend/100k_tris_1024_tex1024",
       "PrimitiveFlatMappingRGBBlend", true}};
  for (const Op& op : ops) {
    struct State {
      SoftBenchOurs* ours = nullptr;
      SoftBenchReference* ref = nullptr;
      double first[2] = {-1, -1};
      bool same = false;
      int drawn = 0;
    };
    State* st = new State;
    auto prepare = [st, op] {
      if (st->ours) return;
      st->ours = new SoftBenchOurs(op.blend);
      st->ref = new SoftBenchReference(op.blend);
      st->first[0] = SoftBenchFirstMs([st] { st->ours->Draw(); });
      st->first[1] = SoftBenchFirstMs([st] { st->ref->Draw(); });
      st->same = memcmp(st->ours->r.Target, st->ref->s.px.data(), st->ref->s.px.size() * sizeof(SoftPixel)) == 0;
      for (const SoftPixel& p : st->ref->s.px) st->drawn += p.Z != st->ref->s.zfar;
    };
    benchmark::RegisterBenchmark(op.ours, [st, prepare](benchmark::State& s) {
      prepare();
      if (!st->same) {
        s.SkipWithError("the surface differs from the reference's");
        return;
      }
      for (auto _ : s) {
        st->ours->Draw();
        benchmark::ClobberMemory();
      }
      s.counters["first_ms"] = st->first[0];
      s.counters["drawn"] = st->drawn;
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(op.ref, [st, prepare](benchmark::State& s) {
      prepare();
      for (auto _ : s) {
        st->ref->Draw();
        benchmark::ClobberMemory();
      }
      s.counters["first_ms"] = st->first[1];
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    AddPair(std::string(op.label) + ": 100k triangles into 1024 x 1024 vs a plain reference",
            std::string(op.ours) + "/real_time", std::string(op.ref) + "/real_time", 1.2);
  }
}
const BenchSetup softBenchSetup(SoftBenchRegister);

}  // namespace
