// The picture browsers' preview: DrawImageVisionnage of a 4096 x 4096 RGBA
// picture with alpha into 512 x 512 over the checkerboard, beside pixman's
// nearest-filter OVER composite of the same picture (premultiplied once,
// before timing) scaled onto the same checkerboard. Both sides make the whole
// 512 x 512 preview each time: ours allocates and fills it, pixman's copies
// the checkerboard into its target and composites over it. The outputs'
// colours are compared before timing (within 2 for the two roundings of the
// blend; the same source pixel at every place).
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "editor/dialogs/preview.h"
#include "image/imagedata.h"
#include "pairs.h"

namespace {

constexpr int kSource = 4096, kTarget = 512;

struct Inputs {
  std::vector<unsigned char> rgba;  // the picture, RGBA, alpha not premultiplied
  std::vector<uint32_t> premultiplied;  // the same as pixman's a8r8g8b8
  std::vector<uint32_t> checker;        // the checkerboard as a8r8g8b8
  std::vector<uint32_t> target;
  pixman_image_t* source = nullptr;
  pixman_image_t* destination = nullptr;
};

Inputs* Make() {
  Inputs* in = new Inputs;
  const size_t n = (size_t)kSource * kSource;
  in->rgba.resize(n * 4);
  in->premultiplied.resize(n);
  uint32_t seed = 12345;
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1664525u + 1013904223u;
    unsigned char* p = &in->rgba[4 * i];
    p[0] = (unsigned char)(seed >> 24);
    p[1] = (unsigned char)(seed >> 16);
    p[2] = (unsigned char)(seed >> 8);
    // A quarter clear, a quarter opaque, the rest between.
    const unsigned a = (seed >> 3) & 255;
    p[3] = (unsigned char)(a < 64 ? 0 : a > 191 ? 255 : a);
    uint32_t c = (uint32_t)p[3] << 24;
    for (int k = 0; k < 3; k++) c |= (uint32_t)((p[k] * p[3] + 127) / 255) << (16 - 8 * k);
    in->premultiplied[i] = c;
  }
  in->checker.resize((size_t)kTarget * kTarget);
  for (int y = 0; y < kTarget; y++)
    for (int x = 0; x < kTarget; x++) {
      const uint32_t k = (((x / 8) + (y / 8)) & 1) ? 170 : 100;
      in->checker[(size_t)y * kTarget + (size_t)x] = 0xFF000000u | k << 16 | k << 8 | k;
    }
  in->target.resize((size_t)kTarget * kTarget);
  in->source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSource, kSource, in->premultiplied.data(), kSource * 4);
  in->destination = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTarget, kTarget, in->target.data(), kTarget * 4);
  // Target pixel x samples source column floor(x * s), s = 4095 / 512, as the
  // preview does: pixman samples at (x + 0.5) * s + t less one step, so t is
  // -s / 2 and two steps.
  const pixman_fixed_t s = pixman_double_to_fixed((double)(kSource - 1) / kTarget);
  const pixman_fixed_t t = -s / 2 + 2 * pixman_fixed_e;
  pixman_transform_t transform;
  pixman_transform_init_identity(&transform);
  transform.matrix[0][0] = s;
  transform.matrix[1][1] = s;
  transform.matrix[0][2] = t;
  transform.matrix[1][2] = t;
  pixman_image_set_transform(in->source, &transform);
  pixman_image_set_filter(in->source, PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_repeat(in->source, PIXMAN_REPEAT_NONE);
  return in;
}

unsigned char* Ours(const Inputs* in) {
  IMAGE_DATAS im = {};
  im.data = const_cast<unsigned char*>(in->rgba.data());
  im.width = im.height = kSource;
  im.alpha = 1;
  return DrawImageVisionnage(&im, kTarget, kTarget, 0xC8C8C8);
}

void Peer(Inputs* in) {
  memcpy(in->target.data(), in->checker.data(), in->target.size() * 4);
  pixman_image_composite32(PIXMAN_OP_OVER, in->source, nullptr, in->destination, 0, 0, 0, 0, 0, 0, kTarget, kTarget);
}

// The largest colour difference between the two previews; -1 when ours is missing.
int Difference(Inputs* in) {
  unsigned char* ours = Ours(in);
  if (!ours) return -1;
  Peer(in);
  int worst = 0;
  for (size_t i = 0; i < in->target.size(); i++) {
    const uint32_t c = in->target[i];
    const int peer[3] = {(int)(c >> 16 & 255), (int)(c >> 8 & 255), (int)(c & 255)};
    for (int k = 0; k < 3; k++) {
      const int d = abs((int)ours[4 * i + k] - peer[k]);
      if (d > worst) worst = d;
    }
  }
  free(ours);
  return worst;
}

void Register() {
  Inputs* in = Make();
  const int difference = Difference(in);
  if (difference < 0 || difference > 2) {
    fprintf(stderr, "preview fit: the two previews differ by %d\n", difference);
    return;
  }
  benchmark::RegisterBenchmark("preview_fit/4096_alpha_to_512", [in](benchmark::State& s) {
    for (auto _ : s) {
      unsigned char* out = Ours(in);
      benchmark::DoNotOptimize(out);
      benchmark::ClobberMemory();
      free(out);
    }
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("pixman_nearest_over/4096_alpha_to_512", [in](benchmark::State& s) {
    for (auto _ : s) {
      Peer(in);
      benchmark::DoNotOptimize(in->target.data());
      benchmark::ClobberMemory();
    }
  })->Unit(benchmark::kMicrosecond);
  AddPair("DrawImageVisionnage 4096 -> 512 over the checkerboard vs pixman nearest OVER",
          "preview_fit/4096_alpha_to_512", "pixman_nearest_over/4096_alpha_to_512", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
