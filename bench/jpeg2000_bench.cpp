// JPEG 2000 decoding through our memory reader beside plain OpenJPEG calls on the
// same bytes: a 512 x 512 colour picture that our encoder wrote at quality 25.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "image/jpeg2000.h"
#include "openjpeg_peer.h"
#include "pairs.h"

namespace {

std::vector<unsigned char> encoded;

// Smooth shading with edges and a little noise, so that every subband has work.
void MakeInput() {
  const int n = 512;
  IMAGE_DATAS im{};
  if (!ImageAllocate(&im, n, n, 4)) return;
  unsigned state = 12345;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      state = state * 1664525u + 1013904223u;
      const int noise = (int)(state >> 28);
      const int ring = ((x - 200) * (x - 200) + (y - 300) * (y - 300)) / 400;
      unsigned char* p = im.data + ((size_t)y * n + x) * 4;
      p[0] = (unsigned char)(x / 2 + noise);
      p[1] = (unsigned char)((ring & 16 ? 200 : 40) + noise);
      p[2] = (unsigned char)((x ^ y) & 0xF0);
      p[3] = 255;
    }
  unsigned char* out = nullptr;
  const int size = SAVETOMEM_JPEG2000(&im, 25, &out);
  if (size > 0) encoded.assign(out, out + size);
  free(out);
  ImageFree(&im);
}

// ---- The peer: the library's own calls with a plain memory stream.

unsigned char* PeerDecode(const unsigned char* data, size_t size) {
  return openjpeg_peer::DecodeRGBA(data, size, nullptr);
}

void Register() {
  MakeInput();
  if (encoded.empty()) return;
  benchmark::RegisterBenchmark("jpeg2000_read_memory/512x512_q25", [](benchmark::State& s) {
    for (auto _ : s) {
      IMAGE_DATAS im{};
      READ_JPEG2000(encoded.data(), encoded.size(), &im, 0);
      benchmark::DoNotOptimize(im.data);
      if (im.data == nullptr) s.SkipWithError("decode failed");
      ImageFree(&im);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("openjpeg_decode_rgba/512x512_q25", [](benchmark::State& s) {
    for (auto _ : s) {
      unsigned char* rgba = PeerDecode(encoded.data(), encoded.size());
      benchmark::DoNotOptimize(rgba);
      if (rgba == nullptr) s.SkipWithError("decode failed");
      free(rgba);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("JPEG 2000 memory read 512x512 q25 vs OpenJPEG calls", "jpeg2000_read_memory/512x512_q25",
          "openjpeg_decode_rgba/512x512_q25", 1.05);
}

const BenchSetup setup(Register);

}  // namespace
