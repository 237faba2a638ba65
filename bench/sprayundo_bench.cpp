// One step of spray undo on a 4096 x 4096 texture holding 1,024 painted
// 33 x 33 rectangles: the image rebuilt from its base copy and the rectangles
// kept, beside a plain memcpy of the base image and of each kept rectangle's
// rows. Each of our rounds paints the undone rectangle again, so that every
// round undoes the same state.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "editor/state/sprayundo.h"
#include "pairs.h"
#include "scene/qel.h"

namespace {

enum { SLOT = 447, SIDE = 4096, STAMP = 33, STAMPS = 1024, GRID = 32, STEP = SIDE / GRID };

struct Stamp {
  int x, y;
};

struct Setting {
  std::vector<Stamp> stamps;
  std::vector<unsigned char> base;
};

unsigned char Paint(int k) { return (unsigned char)(k * 37 + 11); }

// Paints stamp k into the image and records it.
void PaintStamp(const Setting& s, int k) {
  TextureSlot& t = Scene.Textures[SLOT];
  const Stamp& p = s.stamps[k];
  for (int j = 0; j < STAMP; ++j) memset(t.Pixels + ((size_t)(p.y + j) * SIDE + p.x) * 4, Paint(k), STAMP * 4);
  undo_manager[SLOT][0].saveinstant(p.x, p.y, STAMP, STAMP, (char*)t.Pixels, SIDE, SIDE, 4);
}

// The stamps and the base image once; the slot's image and its undo record at
// each run: the benchmarks run between two (the pair rounds) clean the scene's
// textures and undo records.
Setting& Make() {
  static Setting s;
  const size_t bytes = (size_t)SIDE * SIDE * 4;
  StartEditorSceneOnce();
  if (s.stamps.empty()) {
    s.base.resize(bytes);
    for (size_t i = 0; i < bytes; ++i) s.base[i] = (unsigned char)(i * 7 >> 3);
    for (int k = 0; k < STAMPS; ++k) s.stamps.push_back({k % GRID * STEP + k / GRID % 7, k / GRID * STEP + k % 5});
  }
  TextureSlot& t = Scene.Textures[SLOT];
  if (!t.Pixels || t.Width != SIDE || t.Height != SIDE) {
    free(t.Pixels);  // another slot image left there (the scene's, from malloc)
    t.Pixels = (unsigned char*)malloc(bytes);
  }
  memcpy(t.Pixels, s.base.data(), bytes);
  t.Width = t.Height = SIDE;
  t.Present = 1;
  undo_manager[SLOT][0].start(SLOT, (const char*)t.Pixels, SIDE, SIDE, 4);
  for (int k = 0; k < STAMPS; ++k) PaintStamp(s, k);
  return s;
}

// The image without the last stamp.
void Ours(const Setting& s) {
  undo_manager[SLOT][0].undo(1);
  PaintStamp(s, STAMPS - 1);
}

// The same image by plain copies: the base, then every kept rectangle's rows.
void Peer(const Setting& s, const std::vector<std::vector<unsigned char>>& kept, unsigned char* out) {
  memcpy(out, s.base.data(), s.base.size());
  for (int k = 0; k < STAMPS - 1; ++k) {
    const Stamp& p = s.stamps[k];
    for (int j = 0; j < STAMP; ++j)
      memcpy(out + ((size_t)(p.y + j) * SIDE + p.x) * 4, kept[k].data() + (size_t)j * STAMP * 4, STAMP * 4);
  }
}

// Each stamp's pixels as it left them, for the peer.
std::vector<std::vector<unsigned char>>& Kept() {
  static std::vector<std::vector<unsigned char>> kept;
  if (kept.empty())
    for (int k = 0; k < STAMPS; ++k) kept.emplace_back((size_t)STAMP * STAMP * 4, Paint(k));
  return kept;
}

void Register() {
  benchmark::RegisterBenchmark("spray_undo/1024_stamps_4096", [](benchmark::State& st) {
    Setting& s = Make();
    std::vector<unsigned char> peer(s.base.size());
    Peer(s, Kept(), peer.data());
    undo_manager[SLOT][0].undo(1);
    const bool same = undo_manager[SLOT][0].count == STAMPS - 1 &&
                      memcmp(Scene.Textures[SLOT].Pixels, peer.data(), peer.size()) == 0;
    PaintStamp(s, STAMPS - 1);
    if (!same || undo_manager[SLOT][0].count != STAMPS) {
      st.SkipWithError("undone images differ");
      return;
    }
    for (auto _ : st) {
      Ours(s);
      benchmark::DoNotOptimize(Scene.Textures[SLOT].Pixels[0]);
    }
  });
  benchmark::RegisterBenchmark("memcpy_rebuild/1024_stamps_4096", [](benchmark::State& st) {
    Setting& s = Make();
    std::vector<unsigned char> peer(s.base.size());
    for (auto _ : st) {
      Peer(s, Kept(), peer.data());
      benchmark::DoNotOptimize(peer[0]);
    }
  });
  AddPair("one spray undo step over 1,024 stamps vs memcpy of the base and the kept rows",
          "spray_undo/1024_stamps_4096", "memcpy_rebuild/1024_stamps_4096", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
