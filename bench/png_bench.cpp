// PNG decoding of a 2048 x 2048 RGBA picture from memory: our reader beside
// libpng's simplified reading interface, both on the same block.
#include <benchmark/benchmark.h>
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "image/png.h"
#include "pairs.h"

namespace {

const int kSide = 2048;

// Smooth colour waves with a little grain, and a soft alpha ramp: a texture
// rather than noise, so that inflation does not take all the time.
std::vector<char> MakeBlock() {
  IMAGE_DATAS im{};
  ImageAllocate(&im, kSide, kSide, 4);
  unsigned state = 17;
  for (int y = 0; y < kSide; y++)
    for (int x = 0; x < kSide; x++) {
      unsigned char* p = im.data + ((size_t)y * kSide + x) * 4;
      state = state * 1664525u + 1013904223u;
      const int grain = (int)(state >> 29);
      p[0] = (unsigned char)(128 + 100 * sinf(x * 0.013f + y * 0.004f) + grain);
      p[1] = (unsigned char)(128 + 90 * cosf(y * 0.011f - x * 0.002f) + grain);
      p[2] = (unsigned char)((x ^ y) / 16 + grain);
      p[3] = (unsigned char)(255 - (x + y) / 32);
    }
  const int capacity = PngBlockCapacity(kSide, kSide, 4);
  std::vector<char> block((size_t)capacity);
  int length = 0;
  COMPRESS_PNG_ALPHA(&im, 2, block.data(), capacity, &length);
  block.resize((size_t)length);
  ImageFree(&im);
  return block;
}

const std::vector<char>& Block() {
  static const std::vector<char> block = MakeBlock();
  return block;
}

// libpng's decoding into a new buffer, as ours returns one.
unsigned char* LibpngRead(const std::vector<char>& block) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, block.data(), block.size())) return nullptr;
  image.format = PNG_FORMAT_RGBA;
  unsigned char* pixels = (unsigned char*)malloc(PNG_IMAGE_SIZE(image));
  if (pixels == nullptr || !png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
    png_image_free(&image);
    free(pixels);
    return nullptr;
  }
  return pixels;
}

void Register() {
  const std::vector<char>& block = Block();
  // Both decoders must agree before their times mean anything.
  IMAGE_DATAS ours{};
  _READ_PNG_FROM_MEM(block.data(), (int)block.size(), &ours, 0, 255);
  unsigned char* theirs = LibpngRead(block);
  if (theirs == nullptr || ours.width != kSide || memcmp(ours.data, theirs, (size_t)kSide * kSide * 4) != 0)
    fprintf(stderr, "png_bench: the decoders disagree on the block\n");
  free(theirs);
  ImageFree(&ours);

  benchmark::RegisterBenchmark("png_read_mem/2048x2048_rgba", [&block](benchmark::State& s) {
    for (auto _ : s) {
      IMAGE_DATAS im{};
      _READ_PNG_FROM_MEM(block.data(), (int)block.size(), &im, 0, 255);
      benchmark::DoNotOptimize(im.data);
      free(im.data);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("libpng_simplified_read/2048x2048_rgba", [&block](benchmark::State& s) {
    for (auto _ : s) {
      unsigned char* pixels = LibpngRead(block);
      benchmark::DoNotOptimize(pixels);
      free(pixels);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("PNG memory read 2048x2048 RGBA vs libpng simplified", "png_read_mem/2048x2048_rgba",
          "libpng_simplified_read/2048x2048_rgba", 1.1);
}

const BenchSetup setup(Register);

}  // namespace
