// PNG decoding of 2048 x 2048 photo-like pictures from memory, RGBA and RGB,
// each written by libpng at its defaults (adaptive filters): our reader beside
// libpng's simplified reading interface, both on the same block, both into
// four bytes a pixel, the pixels compared before timing. Our memory reader
// checks no chunk CRC (zlib still checks the stream's Adler-32); libpng's
// simplified interface checks every chunk's CRC, so a second peer reads with
// libpng's CRC checks off (png_set_crc_action), Adler-32 kept: the same work.
// Each side's first decode runs in a child forked from the same state.
#include <benchmark/benchmark.h>
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "first_call.h"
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

struct Source {
  const std::vector<char>* block;
  size_t at;
};

void SourceRead(png_structp png, png_bytep to, size_t n) {
  Source* source = static_cast<Source*>(png_get_io_ptr(png));
  if (n > source->block->size() - source->at) png_error(png, "read past the block");
  memcpy(to, source->block->data() + source->at, n);
  source->at += n;
}

// libpng's reading interface into a new buffer of four bytes a pixel, with the
// chunk CRCs neither computed nor compared.
unsigned char* LibpngReadNoCrc(const std::vector<char>& block) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  unsigned char* volatile pixels = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    free(pixels);
    return nullptr;
  }
  Source source = {&block, 0};
  png_set_read_fn(png, &source, SourceRead);
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != 4 * (size_t)width) png_error(png, "not four bytes a pixel");
  pixels = (unsigned char*)malloc(4 * (size_t)width * height);
  if (!pixels) png_error(png, "out of memory");
  for (png_uint_32 y = 0; y < height; y++) png_read_row(png, pixels + 4 * (size_t)width * y, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return pixels;
}

void Pair(int channels) {
  const std::vector<char>* block = new std::vector<char>(MakeBlock(channels));
  const std::string kind = channels == 4 ? "rgba" : "rgb";
  // First decodes, before any other decode of the block here.
  const double firstOurs = FirstCallMs([block] {
    IMAGE_DATAS im{};
    _READ_PNG_FROM_MEM(block->data(), (int)block->size(), &im, 0, 255);
    free(im.data);
  });
  const double firstPeer = FirstCallMs([block] { free(LibpngRead(*block)); });
  const double firstNoCrc = FirstCallMs([block] { free(LibpngReadNoCrc(*block)); });

  // The decoders must agree before their times mean anything.
  IMAGE_DATAS ours{};
  _READ_PNG_FROM_MEM(block->data(), (int)block->size(), &ours, 0, 255);
  unsigned char* theirs = LibpngRead(*block);
  unsigned char* unchecked = LibpngReadNoCrc(*block);
  const size_t bytes = (size_t)kSide * kSide * 4;
  const bool agree = theirs && unchecked && ours.data && ours.width == kSide && ours.height == kSide &&
                     memcmp(ours.data, theirs, bytes) == 0 && memcmp(unchecked, theirs, bytes) == 0;
  free(theirs);
  free(unchecked);
  ImageFree(&ours);
  if (!agree) {
    fprintf(stderr, "png_bench: the decoders disagree on the %d-channel block; its pairs are left out\n", channels);
    return;
  }
  printf("PNG memory read 2048x2048 %s, first call in a child forked from the same state: ours (no chunk CRCs) "
         "%.1f ms, libpng simplified (CRCs checked) %.1f ms, libpng without CRC checks %.1f ms\n",
         kind.c_str(), firstOurs, firstPeer, firstNoCrc);

  const std::string mine = "png_read_mem/2048x2048_" + kind, peer = "libpng_simplified_read/2048x2048_" + kind;
  const std::string same = "libpng_read_no_crc/2048x2048_" + kind;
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
  benchmark::RegisterBenchmark(same.c_str(), [block](benchmark::State& s) {
    for (auto _ : s) {
      unsigned char* pixels = LibpngReadNoCrc(*block);
      benchmark::DoNotOptimize(pixels);
      free(pixels);
    }
  })->Unit(benchmark::kMillisecond);
  const std::string layout = channels == 4 ? "RGBA" : "RGB";
  AddPair("PNG memory read 2048x2048 " + layout + " vs libpng simplified (its CRC checks)", mine, peer, 0.9);
  AddPair("PNG memory read 2048x2048 " + layout + " vs libpng, CRC checks off", mine, same, 0.9);
}

void Register() {
  Pair(4);
  Pair(3);
}

const BenchSetup setup(Register);

}  // namespace
