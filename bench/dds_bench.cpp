// DDS decoding beside libsquish: DXT1 and DXT5 pictures of 2048 x 2048 decoded
// from the same random blocks by our reader's decode step and by
// squish::DecompressImage, and the whole read of the file in memory into a new
// picture beside squish decoding into a fresh buffer. Before timing, both of our
// outputs are compared with squish's, channel by channel within the tolerance
// below; a pair whose pictures differ more is not timed. Our decoder shares large pictures among up to 8 threads (one
// band each); squish has none: pinned to one CPU the figures are single-core.
#include <benchmark/benchmark.h>
#include <squish.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "image/dds.h"
#include "pairs.h"

namespace {

constexpr int kSide = 2048;
// The largest differences from squish the two decoders' rules allow, red,
// green, blue, alpha: ours rounds the interpolated colours and alphas to
// nearest (1), and widens 6-bit green with its top three bits where squish uses
// two (4 more).
constexpr int kLimit[4] = {1, 5, 1, 1};

// Blocks from a fixed generator so that every run decodes the same picture.
std::vector<unsigned char> RandomBlocks(size_t bytes) {
  std::vector<unsigned char> b(bytes);
  unsigned state = 12345;
  for (unsigned char& v : b) v = (unsigned char)((state = state * 1664525u + 1013904223u) >> 24);
  return b;
}

// A reader that has read a file of these blocks once: its picture exists, and its
// data is handed back so that the decode step alone can be timed.
std::vector<unsigned char> FileOf(const char* fourcc, const std::vector<unsigned char>& blocks) {
  std::vector<unsigned char> file(128, 0);
  auto put = [&file](size_t at, unsigned v) {
    for (int k = 0; k < 4; k++) file[at + k] = (unsigned char)(v >> (8 * k));
  };
  memcpy(file.data(), "DDS ", 4);
  put(4, 124);
  put(8, 0x81007);
  put(12, kSide);
  put(16, kSide);
  put(20, (unsigned)blocks.size());
  put(76, 32);
  put(80, 0x4);
  memcpy(file.data() + 84, fourcc, 4);
  file.insert(file.end(), blocks.begin(), blocks.end());
  return file;
}

DDSFILE* Loaded(const std::vector<unsigned char>& file, const std::vector<unsigned char>& blocks) {
  DDSFILE* dds = new DDSFILE;
  if (!dds->LoadMemory(file.data(), file.size())) abort();
  dds->compData = (unsigned char*)malloc(blocks.size());
  memcpy(dds->compData, blocks.data(), blocks.size());
  dds->compSize = blocks.size();
  return dds;
}

// The largest difference of each channel between two RGBA pictures of size
// bytes; colours are compared only where both pixels are opaque to some degree
// (a transparent pixel's colour differs by rule: squish makes it black).
struct Difference {
  int channel[4] = {-1, -1, -1, -1};  // -1: no picture
  bool Within(const int* limit) const {
    for (int c = 0; c < 4; c++)
      if (channel[c] < 0 || channel[c] > limit[c]) return false;
    return true;
  }
  std::string Text() const {
    if (channel[0] < 0) return "no picture";
    char t[64];
    snprintf(t, sizeof t, "r %d g %d b %d a %d", channel[0], channel[1], channel[2], channel[3]);
    return t;
  }
};

Difference Compare(const unsigned char* a, const unsigned char* b, size_t size) {
  Difference d;
  for (int c = 0; c < 4; c++) d.channel[c] = 0;
  for (size_t i = 0; i + 4 <= size; i += 4) {
    const int n = a[i + 3] != 0 && b[i + 3] != 0 ? 4 : 0;
    for (int c = 0; c < 4; c++) {
      if (c < 3 && n == 0) continue;
      const int x = a[i + c] > b[i + c] ? a[i + c] - b[i + c] : b[i + c] - a[i + c];
      if (x > d.channel[c]) d.channel[c] = x;
    }
  }
  return d;
}

void Pair(const char* label, const char* fourcc, int code, int squishFlags, size_t blockBytes) {
  const std::vector<unsigned char> blocks = RandomBlocks((size_t)kSide / 4 * (kSide / 4) * blockBytes);
  const std::vector<unsigned char>* file = new std::vector<unsigned char>(FileOf(fourcc, blocks));
  DDSFILE* dds = Loaded(*file, blocks);
  // Our decode step and our whole read against squish, once, before timing.
  const size_t bytes = (size_t)kSide * kSide * 4;
  std::vector<squish::u8> expected(bytes);
  squish::DecompressImage(expected.data(), kSide, kSide, blocks.data(), squishFlags);
  Difference decoded, whole;
  if (dds->DdsDecompress(code) && dds->image->bytesPerRow == kSide * 4)
    decoded = Compare(dds->image->data, expected.data(), bytes);
  IMAGE_DATAS record{};
  ReadDdsMemory(file->data(), file->size(), &record);
  if (record.width == kSide && record.height == kSide) whole = Compare(record.data, expected.data(), bytes);
  free(record.data);
  printf("dds check %s: largest differences from squish, decode step %s, whole read %s "
         "(tolerance r %d g %d b %d a %d)%s\n",
         fourcc, decoded.Text().c_str(), whole.Text().c_str(), kLimit[0], kLimit[1], kLimit[2], kLimit[3],
         decoded.Within(kLimit) && whole.Within(kLimit) ? "" : ": the pair outside it is not timed");
  const std::string ours = std::string("dds_decode_") + fourcc + "/2048",
                    peer = std::string("squish_") + fourcc + "/2048";
  if (decoded.Within(kLimit)) {
    benchmark::RegisterBenchmark(ours.c_str(), [dds, code](benchmark::State& s) {
      for (auto _ : s) {
        if (!dds->DdsDecompress(code)) s.SkipWithError("decode failed");
        benchmark::DoNotOptimize(dds->image->data);
        benchmark::ClobberMemory();
      }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(peer.c_str(), [blocks, squishFlags](benchmark::State& s) {
      std::vector<squish::u8> rgba((size_t)kSide * kSide * 4);
      for (auto _ : s) {
        squish::DecompressImage(rgba.data(), kSide, kSide, blocks.data(), squishFlags);
        benchmark::DoNotOptimize(rgba.data());
        benchmark::ClobberMemory();
      }
    })->Unit(benchmark::kMillisecond);
    AddPair(label, ours, peer, 0.7);
  }

  const std::string read = std::string("dds_read_memory_") + fourcc + "/2048",
                    fresh = std::string("squish_fresh_") + fourcc + "/2048";
  if (!whole.Within(kLimit)) return;
  benchmark::RegisterBenchmark(read.c_str(), [file](benchmark::State& s) {
    for (auto _ : s) {
      IMAGE_DATAS record{};
      ReadDdsMemory(file->data(), file->size(), &record);
      if (record.width != kSide) s.SkipWithError("read failed");
      benchmark::DoNotOptimize(record.data);
      free(record.data);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(fresh.c_str(), [blocks, squishFlags](benchmark::State& s) {
    for (auto _ : s) {
      squish::u8* rgba = new squish::u8[(size_t)kSide * kSide * 4];
      squish::DecompressImage(rgba, kSide, kSide, blocks.data(), squishFlags);
      benchmark::DoNotOptimize(rgba);
      delete[] rgba;
    }
  })->Unit(benchmark::kMillisecond);
  AddPair(std::string("DDS ") + fourcc + " 2048x2048 whole read vs squish into a new buffer", read, fresh, 0.7);
}

void Register() {
  Pair("DDS DXT1 2048x2048 decode vs squish", "DXT1", DDS_DXT1, squish::kDxt1, 8);
  Pair("DDS DXT5 2048x2048 decode vs squish", "DXT5", DDS_DXT5, squish::kDxt5, 16);
}

const BenchSetup setup(Register);

}  // namespace
