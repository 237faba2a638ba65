// The environment load from memory beside OpenJPEG's own calls on the same bytes:
// the stored 2048 x 2048 start-up sky decoded to RGBA, then its glow copy.
// Ours: ENVLoadTextureMem (header checks, the library's decode, RGBA, the glow
// copy). Peer: opj_stream from memory, opj_read_header, opj_decode, the RGBA
// interleave and a plain glow loop. Both single-threaded, both allocate their two
// outputs afresh on every call.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "openjpeg_peer.h"
#include "pairs.h"
#include "scene/envimages.h"

namespace {

// The peer's picture and glow copy; false when the library fails. The library's
// image goes before the glow copy is made, as on our side.
bool PeerLoad(const unsigned char* data, size_t size, unsigned char** image, unsigned char** glow) {
  *image = *glow = nullptr;
  size_t count = 0;
  unsigned char* rgba = openjpeg_peer::DecodeRGBA(data, size, &count);
  if (rgba == nullptr) return false;
  unsigned char* dark = (unsigned char*)malloc(count * 4);
  for (size_t i = 0; i < count * 4; i += 4) {
    for (int k = 0; k < 3; k++) {
      const unsigned c = rgba[i + k];
      dark[i + k] = (unsigned char)(c * c * c / 65536);
    }
    dark[i + 3] = 255;
  }
  *image = rgba;
  *glow = dark;
  return true;
}

void OursLoad(unsigned char** image, unsigned char** glow) {
  ENVLoadTextureMem(1024, "startup.jp2", 128, image, glow, FILE_env_jp2, SIZE_env_jp2);
  probe = IMAGE_DATAS{};  // borrowed the picture freed below
}

void Register() {
  // The same two outputs from both sides, or no pair.
  unsigned char *ours = nullptr, *oursGlow = nullptr, *peer = nullptr, *peerGlow = nullptr;
  OursLoad(&ours, &oursGlow);
  const bool same = ours && PeerLoad(FILE_env_jp2, (size_t)SIZE_env_jp2, &peer, &peerGlow) &&
                    memcmp(ours, peer, (size_t)2048 * 2048 * 4) == 0 &&
                    memcmp(oursGlow, peerGlow, (size_t)2048 * 2048 * 4) == 0;
  free(ours), free(oursGlow), free(peer), free(peerGlow);
  if (!same) {
    fprintf(stderr, "env_images: the two loads differ; pair not registered\n");
    return;
  }
  benchmark::RegisterBenchmark("env_load_texture_mem/2048x2048_jp2", [](benchmark::State& s) {
    for (auto _ : s) {
      unsigned char *image = nullptr, *glow = nullptr;
      OursLoad(&image, &glow);
      benchmark::DoNotOptimize(image);
      benchmark::DoNotOptimize(glow);
      if (image == nullptr) s.SkipWithError("load failed");
      free(image);
      free(glow);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("openjpeg_decode_glow/2048x2048_jp2", [](benchmark::State& s) {
    for (auto _ : s) {
      unsigned char *image = nullptr, *glow = nullptr;
      if (!PeerLoad(FILE_env_jp2, (size_t)SIZE_env_jp2, &image, &glow)) s.SkipWithError("decode failed");
      benchmark::DoNotOptimize(image);
      benchmark::DoNotOptimize(glow);
      free(image);
      free(glow);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Environment load 2048x2048 JP2 + glow vs OpenJPEG calls + glow loop", "env_load_texture_mem/2048x2048_jp2",
          "openjpeg_decode_glow/2048x2048_jp2", 1.1);
}

const BenchSetup setup(Register);

}  // namespace
