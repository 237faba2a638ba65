// PNG decoding of 2048 x 2048 photo-like pictures from memory, RGBA and RGB,
// each written by libpng at its defaults (adaptive filters): our reader beside
// libpng's simplified reading interface, both on the same block, both into
// four bytes a pixel.
#include <benchmark/benchmark.h>
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "image/png.h"
#include "pairs.h"

namespace {

const int kSide = 2048;

// Smooth colour waves with a little grain, and a soft alpha ramp: a texture
// rather than noise, so that inflation does not take all the time.
std::vector<char> MakeBlock(int channels) {
  std::vector<unsigned char> pixels((size_t)kSide * kSide * channels);
  unsigned state = 17;
  for (int y = 0; y < kSide; y++)
    for (int x = 0; x < kSide; x++) {
      unsigned char* p = pixels.data() + ((size_t)y * kSide + x) * channels;
      state = state * 1664525u + 1013904223u;
      const int grain = (int)(state >> 29);
      p[0] = (unsigned char)(128 + 100 * sinf(x * 0.013f + y * 0.004f) + grain);
      p[1] = (unsigned char)(128 + 90 * cosf(y * 0.011f - x * 0.002f) + grain);
      p[2] = (unsigned char)((x ^ y) / 16 + grain);
      if (channels == 4) p[3] = (unsigned char)(255 - (x + y) / 32);
    }
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
  std::vector<char> block(size);
  if (!png_image_write_to_memory(&image, block.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
  block.resize(size);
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

void Pair(int channels) {
  const std::vector<char>* block = new std::vector<char>(MakeBlock(channels));
  // Both decoders must agree before their times mean anything.
  IMAGE_DATAS ours{};
  _READ_PNG_FROM_MEM(block->data(), (int)block->size(), &ours, 0, 255);
  unsigned char* theirs = LibpngRead(*block);
  if (theirs == nullptr || ours.width != kSide || memcmp(ours.data, theirs, (size_t)kSide * kSide * 4) != 0)
    fprintf(stderr, "png_bench: the decoders disagree on the %d-channel block\n", channels);
  free(theirs);
  ImageFree(&ours);

  const std::string kind = channels == 4 ? "rgba" : "rgb";
  const std::string mine = "png_read_mem/2048x2048_" + kind, peer = "libpng_simplified_read/2048x2048_" + kind;
  benchmark::RegisterBenchmark(mine.c_str(), [block](benchmark::State& s) {
    for (auto _ : s) {
      IMAGE_DATAS im{};
      _READ_PNG_FROM_MEM(block->data(), (int)block->size(), &im, 0, 255);
      benchmark::DoNotOptimize(im.data);
      free(im.data);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(peer.c_str(), [block](benchmark::State& s) {
    for (auto _ : s) {
      unsigned char* pixels = LibpngRead(*block);
      benchmark::DoNotOptimize(pixels);
      free(pixels);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("PNG memory read 2048x2048 " + std::string(channels == 4 ? "RGBA" : "RGB") +
              " (libpng's defaults) vs libpng simplified",
          mine, peer, 0.9);
}

void Register() {
  Pair(4);
  Pair(3);
}

const BenchSetup setup(Register);

}  // namespace
