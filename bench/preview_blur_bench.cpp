// The scene-load preview's blur: CalcFlou of a 256 x 256 thumbnail into
// 512 x 512, beside pixman scaling the same picture by the same steps through
// its separable convolution filter (linear reconstruction, an 11-sample-wide
// box). Both sample each target pixel over the same source window, clamped at
// the edges; the outputs are compared before timing.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "editor/dialogs/preview.h"
#include "pairs.h"

namespace {

enum { SOURCE = 256, TARGET = 512 };

std::vector<unsigned char> thumbnail;

// Smooth gradients with a soft disc, opaque, as a scene thumbnail is.
void MakeThumbnail() {
  thumbnail.resize((size_t)SOURCE * SOURCE * 4);
  for (int y = 0; y < SOURCE; y++)
    for (int x = 0; x < SOURCE; x++) {
      unsigned char* p = &thumbnail[((size_t)y * SOURCE + x) * 4];
      const int dx = x - 128, dy = y - 100;
      const bool disc = dx * dx + dy * dy < 60 * 60;
      p[0] = (unsigned char)(disc ? 230 : x);
      p[1] = (unsigned char)(disc ? 200 : y);
      p[2] = (unsigned char)((x + y) / 2);
      p[3] = 255;
    }
}

void Ours(unsigned char* out) { CalcFlou(thumbnail.data(), SOURCE, SOURCE, out, TARGET, TARGET); }

// The same steps: target pixel x samples source x * (SOURCE - 2) / TARGET
// (pixman's pixel centres are half a pixel in), over a box 11 steps wide.
struct Peer {
  pixman_image_t* source = nullptr;
  pixman_image_t* target = nullptr;
  std::vector<uint32_t> out;
  Peer() : out((size_t)TARGET * TARGET) {
    source = pixman_image_create_bits(PIXMAN_a8b8g8r8, SOURCE, SOURCE, (uint32_t*)thumbnail.data(), SOURCE * 4);
    target = pixman_image_create_bits(PIXMAN_a8b8g8r8, TARGET, TARGET, out.data(), TARGET * 4);
    const double step = (double)(SOURCE - 2) / TARGET;
    const double shift = 0.5 - 0.5 * step;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(step);
    t.matrix[1][1] = pixman_double_to_fixed(step);
    t.matrix[0][2] = pixman_double_to_fixed(shift);
    t.matrix[1][2] = pixman_double_to_fixed(shift);
    pixman_image_set_transform(source, &t);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    int n = 0;
    const double scale = 1.0 / (11.0 * step);
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale), PIXMAN_KERNEL_LINEAR, PIXMAN_KERNEL_LINEAR,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
    pixman_image_set_filter(source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    free(params);
  }
  ~Peer() {
    pixman_image_unref(source);
    pixman_image_unref(target);
  }
  void Run() {
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, TARGET, TARGET);
  }
};

Peer* peer = nullptr;
double meanDifference = 0;
int maxDifference = 0;

// Mean and largest difference per colour channel between the two previews.
bool Compare() {
  std::vector<unsigned char> ours((size_t)TARGET * TARGET * 4);
  Ours(ours.data());
  peer->Run();
  const unsigned char* theirs = (const unsigned char*)peer->out.data();
  double sum = 0;
  for (size_t i = 0; i < ours.size(); i++) {
    if (i % 4 == 3) continue;
    const int d = abs((int)ours[i] - (int)theirs[i]);
    sum += d;
    if (d > maxDifference) maxDifference = d;
  }
  meanDifference = sum / ((double)TARGET * TARGET * 3);
  fprintf(stderr, "preview blur: CalcFlou beside pixman, mean channel difference %.2f, largest %d\n", meanDifference,
          maxDifference);
  // Same picture: the two filters differ only in their box's edge weights.
  return meanDifference < 3.0;
}

bool same = false;

void Register() {
  MakeThumbnail();
  peer = new Peer();
  same = Compare();
  benchmark::RegisterBenchmark("CalcFlou/256_to_512", [](benchmark::State& s) {
    if (!same) s.SkipWithError("the previews differ");
    std::vector<unsigned char> out((size_t)TARGET * TARGET * 4);
    for (auto _ : s) {
      Ours(out.data());
      benchmark::DoNotOptimize(out.data());
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pixman_separable_box/256_to_512", [](benchmark::State& s) {
    if (!same) s.SkipWithError("the previews differ");
    for (auto _ : s) {
      peer->Run();
      benchmark::DoNotOptimize(peer->out.data());
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Load preview blur 256 to 512 vs pixman's separable box convolution", "CalcFlou/256_to_512",
          "pixman_separable_box/256_to_512", 2.0);
}

const BenchSetup setup(Register);

}  // namespace
