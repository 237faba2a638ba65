// Decoding 64 packed slots (PNG and JPEG 2000) on the decoding pool beside the
// same decodes on one thread, and background PNG copies of texture slots beside
// serial libpng encodes of the same pictures and beside the same copies made at once.
// Run under `taskset -c 0,1` to measure a two-core machine.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sched.h>   // Required for: sched_getaffinity(), CPU_COUNT()
#include <stdlib.h>
#include <string.h>

#include "image/imagedata.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "pairs.h"
#include "render/api.h"  // Required for: getNumCores()
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/texturepool.h"

namespace {

constexpr int kSlots = 64;
constexpr int kSide = 256;

IMAGE_DATAS Picture(int seed) {
  IMAGE_DATAS image = {};
  ImageAllocate(&image, kSide, kSide, 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      unsigned char* p = image.data + 4 * (y * kSide + x);
      p[0] = static_cast<unsigned char>(x + seed);
      p[1] = static_cast<unsigned char>(y * 3 + (x * y >> 7));
      p[2] = static_cast<unsigned char>((x ^ y) + seed * 7);
      p[3] = 255;
    }
  return image;
}

// Slots 0..31 hold PNG streams, 32..63 JPEG 2000 streams, of distinct pictures.
void FillPacked(QEL* q) {
  for (int s = 0; s < kSlots; ++s) {
    IMAGE_DATAS image = Picture(s);
    TextureSlot& t = q->Textures[s];
    t.Present = 1;
    t.Opacity = 100;
    if (s < kSlots / 2) {
      const int capacity = PngBlockCapacity(kSide, kSide, 3);
      t.Packed = static_cast<unsigned char*>(malloc(capacity));
      COMPRESS_PNG(&image, 2, reinterpret_cast<char*>(t.Packed), capacity, &t.PackedSize);
    } else {
      unsigned char* j2k = nullptr;
      const int n = SAVETOMEM_JPEG2000(&image, 20, &j2k);
      t.PackedJ2K = n > 0 ? j2k : nullptr;
      t.PackedJ2KSize = n > 0 ? n : 0;
    }
    ImageFree(&image);
  }
}

// The processors this process may run on, so that a run under taskset sizes the
// pool as that machine would.
int AllowedProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return getNumCores();
  const int n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}

void DropPixels(QEL* q) {
  for (int s = 0; s < kSlots; ++s) {
    free(q->Textures[s].Pixels);
    q->Textures[s].Pixels = nullptr;
  }
}

void Register() {
  TextureProcessorCount = AllowedProcessors;
  QEL* q = new QEL;  // lives for the whole program
  FillPacked(q);
  benchmark::RegisterBenchmark("texture_pool_64_slots", [q](benchmark::State& s) {
    for (auto _ : s) {
      TexturePoolPass(q, 0, 0, LOADTEXTURE_ThreadObj);
      s.PauseTiming();
      DropPixels(q);
      s.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("texture_serial_64_slots", [q](benchmark::State& s) {
    for (auto _ : s) {
      for (int slot = 0; slot < kSlots; ++slot) ProcessTexture(q, &q->Textures[slot], 0, 0);
      s.PauseTiming();
      DropPixels(q);
      s.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  // Real-time benchmarks report under their name with "/real_time" added.
  AddPair("Decoding pool on 64 PNG and JPEG 2000 slots vs one thread", "texture_pool_64_slots/real_time",
          "texture_serial_64_slots/real_time", 1 / 1.7);

  static IMAGE_DATAS pictures[kSlots];
  for (int s = 0; s < kSlots; ++s) pictures[s] = Picture(s);
  QEL* copies = new QEL;
  benchmark::RegisterBenchmark("png_copies_background_64", [copies](benchmark::State& s) {
    SceneSlotsBind(copies);
    SetCompressTexture(1);
    for (auto _ : s) {
      for (int slot = 0; slot < kSlots; ++slot) CompressTextureRAW(slot, &pictures[slot]);
      WaitTextureCompression(-1);
    }
    SetCompressTexture(0);
    SceneSlotsBind(nullptr);
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("png_copies_at_once_64", [copies](benchmark::State& s) {
    SceneSlotsBind(copies);
    for (auto _ : s)
      for (int slot = 0; slot < kSlots; ++slot) CompressTextureRAW(slot, &pictures[slot]);
    SceneSlotsBind(nullptr);
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("libpng_encode_serial_64", [](benchmark::State& s) {
    for (auto _ : s) {
      for (int slot = 0; slot < kSlots; ++slot) {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSide;
        image.height = kSide;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        png_image_write_get_memory_size(image, size, 0, pictures[slot].data, 0, nullptr);
        void* out = malloc(size);
        png_image_write_to_memory(&image, out, &size, 0, pictures[slot].data, 0, nullptr);
        benchmark::DoNotOptimize(out);
        free(out);
      }
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("Background PNG copies of 64 slots vs serial libpng encodes", "png_copies_background_64/real_time",
          "libpng_encode_serial_64/real_time", 1 / 1.7);
  // The same encodes on the main thread: what the workers alone gain.
  AddPair("Background PNG copies of 64 slots vs the same copies made at once",
          "png_copies_background_64/real_time", "png_copies_at_once_64/real_time", 1 / 1.7);
}

const BenchSetup setup(Register);

}  // namespace
