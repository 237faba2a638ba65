// DDS decoding beside libsquish: DXT1 and DXT5 pictures of 2048 x 2048 decoded
// from the same random blocks by our reader's decode step and by
// squish::DecompressImage, and the whole read of the file in memory into a new
// picture beside squish decoding into a fresh buffer.
#include <benchmark/benchmark.h>
#include <squish.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "image/dds.h"
#include "pairs.h"

namespace {

constexpr int kSide = 2048;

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

void Pair(const char* label, const char* fourcc, int code, int squishFlags, size_t blockBytes) {
  const std::vector<unsigned char> blocks = RandomBlocks((size_t)kSide / 4 * (kSide / 4) * blockBytes);
  const std::vector<unsigned char>* file = new std::vector<unsigned char>(FileOf(fourcc, blocks));
  DDSFILE* dds = Loaded(*file, blocks);
  const std::string ours = std::string("dds_decode_") + fourcc + "/2048",
                    peer = std::string("squish_") + fourcc + "/2048";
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

  const std::string read = std::string("dds_read_memory_") + fourcc + "/2048",
                    fresh = std::string("squish_fresh_") + fourcc + "/2048";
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
