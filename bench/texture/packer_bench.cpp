// The atlas packer beside stb_rect_pack's skyline packer on the same seeded
// rectangles (8 to 512 pixels a side) at the same atlas width, rounded to 128,
// no border; both packings are checked (inside, disjoint) before timing and
// their fill ratios reported. Also 16,384 pieces, and the literal steps at
// 1,000 beside the library on the same pieces.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "modelling/atlas/textureatlas.h"
#include "packer_literal.h"
#include "pairs.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include "stb_rect_pack.h"

namespace packer_bench {

struct PbRect {
  int x, y, w, h;
  bool placed;
};

struct PbPacking {
  int width = 0, height = 0;
  std::vector<PbRect> at;
};

std::vector<PbRect> PbPieces(int n) {
  std::mt19937 rng(72);
  std::uniform_int_distribution<int> side(8, 512);
  std::vector<PbRect> v(n);
  for (PbRect& r : v) r = {0, 0, side(rng), side(rng), false};
  return v;
}

const int kMode = 0;

PbPacking PbOurs(const std::vector<PbRect>& pieces) {
  MyTexturePacker* p = static_cast<MyTexturePacker*>(createTexturePacker());
  p->setTextureCount((int)pieces.size());
  for (const PbRect& r : pieces) p->addTexture(r.w, r.h);
  PbPacking out;
  p->packTextures(out.width, out.height, true, false, kMode);
  out.at.resize(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    PbRect& r = out.at[i];
    p->getTextureLocation((int)i, r.x, r.y, r.w, r.h);
    r.placed = p->mTextures[i].mPlaced;
  }
  releaseTexturePacker(p);
  return out;
}

PbPacking PbLiteral(const std::vector<PbRect>& pieces) {
  literal::PackerLiteral p;
  p.setTextureCount((int)pieces.size());
  for (const PbRect& r : pieces) p.addTexture(r.w, r.h);
  PbPacking out;
  p.packTextures(out.width, out.height, true, false, kMode);
  out.at.resize(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    PbRect& r = out.at[i];
    p.getTextureLocation((int)i, r.x, r.y, r.w, r.h);
    r.placed = p.pieces[i].placed;
  }
  return out;
}

// stb at the given width, its height unbounded; the height it used.
PbPacking PbStb(const std::vector<PbRect>& pieces, int width) {
  std::vector<stbrp_node> nodes(width);
  std::vector<stbrp_rect> rects(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) rects[i] = {(int)i, pieces[i].w, pieces[i].h, 0, 0, 0};
  stbrp_context ctx;
  stbrp_init_target(&ctx, width, 1 << 30, nodes.data(), width);
  stbrp_pack_rects(&ctx, rects.data(), (int)rects.size());
  PbPacking out;
  out.width = width;
  out.at.resize(pieces.size());
  for (const stbrp_rect& r : rects) {
    out.at[r.id] = {r.x, r.y, r.w, r.h, r.was_packed != 0};
    if (r.was_packed) out.height = std::max(out.height, r.y + r.h);
  }
  return out;
}

// Empty when every placed piece lies inside and none overlaps another.
std::string PbCheck(const PbPacking& p) {
  std::vector<const PbRect*> placed;
  for (const PbRect& r : p.at)
    if (r.placed) placed.push_back(&r);
  for (const PbRect* r : placed)
    if (r->x < 0 || r->y < 0 || r->x + r->w > p.width || r->y + r->h > p.height) return "a piece outside";
  std::sort(placed.begin(), placed.end(), [](const PbRect* a, const PbRect* b) { return a->x < b->x; });
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size() && placed[j]->x < placed[i]->x + placed[i]->w; ++j) {
      const PbRect &a = *placed[i], &b = *placed[j];
      if (a.y < b.y + b.h && b.y < a.y + a.h) return "two pieces overlap";
    }
  return "";
}

void PbCounters(benchmark::State& s, const PbPacking& p) {
  double area = 0;
  int placed = 0;
  for (const PbRect& r : p.at)
    if (r.placed) area += (double)r.w * r.h, ++placed;
  s.counters["placed"] = placed;
  s.counters["width"] = p.width;
  s.counters["height"] = p.height;
  s.counters["fill"] = p.width && p.height ? area / ((double)p.width * p.height) : 0;
}

bool PbSame(const PbPacking& a, const PbPacking& b) {
  if (a.width != b.width || a.height != b.height || a.at.size() != b.at.size()) return false;
  for (size_t i = 0; i < a.at.size(); ++i) {
    const PbRect &p = a.at[i], &q = b.at[i];
    if (p.x != q.x || p.y != q.y || p.w != q.w || p.h != q.h || p.placed != q.placed) return false;
  }
  return true;
}

void Register() {
  for (int n : {4096, 16384}) {
    const std::string count = std::to_string(n);
    benchmark::RegisterBenchmark(("packTextures/" + count).c_str(),
                                 [n](benchmark::State& s) {
                                   const std::vector<PbRect> pieces = PbPieces(n);
                                   const PbPacking ours = PbOurs(pieces);
                                   const std::string fault = PbCheck(ours);
                                   if (!fault.empty()) {
                                     s.SkipWithError(fault.c_str());
                                     return;
                                   }
                                   for (auto _ : s) benchmark::DoNotOptimize(PbOurs(pieces));
                                   PbCounters(s, ours);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("stbrp_pack_rects/" + count).c_str(),
                                 [n](benchmark::State& s) {
                                   const std::vector<PbRect> pieces = PbPieces(n);
                                   const int width = PbOurs(pieces).width;
                                   const PbPacking peer = PbStb(pieces, width);
                                   const std::string fault = PbCheck(peer);
                                   if (!fault.empty()) {
                                     s.SkipWithError(fault.c_str());
                                     return;
                                   }
                                   for (auto _ : s) benchmark::DoNotOptimize(PbStb(pieces, width));
                                   PbCounters(s, peer);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  // The packer stops at the first piece that fits nowhere (every later pass
  // takes that piece again): the same work for stb is the pieces it placed.
  for (int n : {4096, 16384}) {
    const std::string count = std::to_string(n);
    benchmark::RegisterBenchmark(("stbrp_pack_rects/" + count + "_placed_by_ours").c_str(),
                                 [n](benchmark::State& s) {
                                   const std::vector<PbRect> all = PbPieces(n);
                                   const PbPacking ours = PbOurs(all);
                                   std::vector<PbRect> pieces;
                                   for (size_t i = 0; i < all.size(); ++i)
                                     if (ours.at[i].placed) pieces.push_back(all[i]);
                                   const PbPacking peer = PbStb(pieces, ours.width);
                                   const std::string fault = PbCheck(peer);
                                   if (!fault.empty()) {
                                     s.SkipWithError(fault.c_str());
                                     return;
                                   }
                                   for (auto _ : s) benchmark::DoNotOptimize(PbStb(pieces, ours.width));
                                   PbCounters(s, peer);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  AddPair("packTextures of 4,096 rectangles vs stbrp_pack_rects on the pieces it placed", "packTextures/4096/real_time",
          "stbrp_pack_rects/4096_placed_by_ours/real_time", 2.0);
  AddPair("packTextures of 16,384 rectangles vs stbrp_pack_rects on the pieces it placed",
          "packTextures/16384/real_time", "stbrp_pack_rects/16384_placed_by_ours/real_time", 2.0);
  AddPair("packTextures of 4,096 rectangles vs stbrp_pack_rects at the same width", "packTextures/4096/real_time",
          "stbrp_pack_rects/4096/real_time", 2.0);
  AddPair("packTextures of 16,384 rectangles vs stbrp_pack_rects at the same width", "packTextures/16384/real_time",
          "stbrp_pack_rects/16384/real_time", 2.0);

  benchmark::RegisterBenchmark("packTextures/1000",
                               [](benchmark::State& s) {
                                 const std::vector<PbRect> pieces = PbPieces(1000);
                                 if (!PbSame(PbOurs(pieces), PbLiteral(pieces))) {
                                   s.SkipWithError("placements differ from the literal steps");
                                   return;
                                 }
                                 for (auto _ : s) benchmark::DoNotOptimize(PbOurs(pieces));
                                 PbCounters(s, PbOurs(pieces));
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("packer_literal/1000",
                               [](benchmark::State& s) {
                                 const std::vector<PbRect> pieces = PbPieces(1000);
                                 for (auto _ : s) benchmark::DoNotOptimize(PbLiteral(pieces));
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  AddPair("packTextures of 1,000 rectangles vs its literal steps", "packTextures/1000/real_time",
          "packer_literal/1000/real_time", 1.0);
}
const BenchSetup setup(Register);

}  // namespace packer_bench
