// Decoding 64 packed slots (PNG and JPEG 2000) on the decoding pool beside the
// same decodes on one thread, and background PNG copies of texture slots beside
// libpng encoding the same pictures (once each, the same channels; serial and on as
// many threads as processors) and beside the same copies made at once. Every PNG
// is decoded and compared with its picture before timing; sizes are "out_bytes".
// Run under `taskset -c 0,1` to measure a two-core machine.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sched.h>  // Required for: sched_getaffinity(), CPU_COUNT()
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "first_call.h"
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

// libpng's writer output gathered in a malloc block.
struct Sink {
  unsigned char* data;
  size_t size, room;
};

void SinkWrite(png_structp png, png_bytep bytes, size_t n) {
  Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
  if (sink->size + n > sink->room) {
    const size_t room = std::max(2 * sink->room, sink->size + n);
    unsigned char* grown = static_cast<unsigned char*>(realloc(sink->data, room));
    if (!grown) png_error(png, "out of memory");
    sink->data = grown;
    sink->room = room;
  }
  memcpy(sink->data + sink->size, bytes, n);
  sink->size += n;
}

void SinkFlush(png_structp) {}

// One libpng encode of the four-byte picture in the layout our copy keeps:
// truecolour with the fourth byte dropped by libpng's filler stripping, or with
// alpha. At libpng's defaults (adaptive filters, zlib level 6) or at our copy's
// settings (Up, or None with alpha, and level 2). Null when libpng fails.
unsigned char* LibpngEncode(const IMAGE_DATAS& picture, bool ourSettings, size_t* size) {
  *size = 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  Sink sink = {nullptr, 0, 0};
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    free(sink.data);
    return nullptr;
  }
  const bool alpha = picture.alpha != 0;
  png_set_write_fn(png, &sink, SinkWrite, SinkFlush);
  png_set_IHDR(png, info, picture.width, picture.height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (ourSettings) {
    png_set_filter(png, 0, alpha ? PNG_FILTER_NONE : PNG_FILTER_UP);
    png_set_compression_level(png, 2);
  }
  png_write_info(png, info);
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < picture.height; ++y)
    png_write_row(png, picture.data + 4 * static_cast<size_t>(picture.width) * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  *size = sink.size;
  return sink.data;
}

// Whether the PNG decodes (by libpng) to the picture's colours, and its alpha
// when it has one.
bool DecodesTo(const unsigned char* png, size_t size, const IMAGE_DATAS& picture) {
  if (!png || size == 0) return false;
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png, size)) return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  if (!read || static_cast<int>(image.width) != picture.width || static_cast<int>(image.height) != picture.height)
    return false;
  const size_t n = static_cast<size_t>(picture.width) * picture.height;
  for (size_t i = 0; i < n; ++i) {
    if (memcmp(&pixels[4 * i], picture.data + 4 * i, 3) != 0) return false;
    if (pixels[4 * i + 3] != (picture.alpha ? picture.data[4 * i + 3] : 255)) return false;
  }
  return true;
}

IMAGE_DATAS pictures[kSlots];

// Our copies of the 64 pictures: on the background workers, or made at once.
size_t OurCopies(QEL* copies, bool background) {
  SceneSlotsBind(copies);
  SetCompressTexture(background ? 1 : 0);
  for (int slot = 0; slot < kSlots; ++slot) CompressTextureRAW(slot, &pictures[slot]);
  WaitTextureCompression(-1);
  SetCompressTexture(0);
  size_t bytes = 0;
  for (int slot = 0; slot < kSlots; ++slot) bytes += copies->Textures[slot].PackedSize;
  SceneSlotsBind(nullptr);
  return bytes;
}

// libpng's encodes of the 64 pictures on the given number of threads, each
// taking every threads-th picture; the blocks are freed, their total length
// returned.
size_t LibpngCopies(bool ourSettings, int threads) {
  std::atomic<size_t> total{0};
  auto share = [&total, ourSettings, threads](int first) {
    size_t bytes = 0;
    for (int slot = first; slot < kSlots; slot += threads) {
      size_t size = 0;
      free(LibpngEncode(pictures[slot], ourSettings, &size));
      bytes += size;
    }
    total += bytes;
  };
  std::vector<std::thread> workers;
  for (int t = 1; t < threads; ++t) workers.emplace_back(share, t);
  share(0);
  for (std::thread& t : workers) t.join();
  return total;
}

// Background PNG copies of 64 slots beside libpng encoding the same pictures in
// the same layout, once each, at its defaults and at our settings, on one
// thread and on one thread per allowed processor; and beside our own copies
// made at once.
void RegisterCopies() {
  for (int s = 0; s < kSlots; ++s) pictures[s] = Picture(s);
  QEL* copies = new QEL;  // lives for the whole program
  const int cores = AllowedProcessors();
  struct Peer {
    const char* name;
    bool ourSettings;
    int threads;
  };
  const std::string many = std::to_string(cores);
  static const std::string names[4] = {"libpng_encode_serial_64", "libpng_encode_serial_64_our_settings",
                                       "libpng_encode_threads_64", "libpng_encode_threads_64_our_settings"};
  const Peer peers[4] = {{names[0].c_str(), false, 1},
                         {names[1].c_str(), true, 1},
                         {names[2].c_str(), false, cores},
                         {names[3].c_str(), true, cores}};

  // First calls, before anything below runs in this process.
  const double firstBackground = FirstCallMs([copies] { OurCopies(copies, true); });
  const double firstAtOnce = FirstCallMs([copies] { OurCopies(copies, false); });
  double firstPeer[4];
  for (int p = 0; p < 4; ++p)
    firstPeer[p] = FirstCallMs([&peers, p] { LibpngCopies(peers[p].ourSettings, peers[p].threads); });

  // Every side's PNGs decode to the pictures before any is timed.
  bool same = true;
  for (bool background : {false, true}) {
    OurCopies(copies, background);
    for (int slot = 0; slot < kSlots; ++slot)
      same = same && DecodesTo(copies->Textures[slot].Packed, copies->Textures[slot].PackedSize, pictures[slot]);
  }
  for (bool ourSettings : {false, true})
    for (int slot = 0; slot < kSlots; ++slot) {
      size_t size = 0;
      unsigned char* png = LibpngEncode(pictures[slot], ourSettings, &size);
      same = same && DecodesTo(png, size, pictures[slot]);
      free(png);
    }
  if (!same) {
    fprintf(stderr, "texturepool_bench: a PNG copy does not decode to its picture; the copy pairs are left out\n");
    return;
  }
  printf("PNG copies of 64 slots (256 x 256, truecolour), first call in a child forked from the same state:\n"
         "  ours: background workers on %d processors %.1f ms, at once (one thread) %.1f ms\n"
         "  libpng serial: defaults %.1f ms, our settings %.1f ms; on %d threads: defaults %.1f ms, "
         "our settings %.1f ms\n",
         cores, firstBackground, firstAtOnce, firstPeer[0], firstPeer[1], cores, firstPeer[2], firstPeer[3]);

  benchmark::RegisterBenchmark("png_copies_background_64", [copies](benchmark::State& s) {
    size_t bytes = 0;
    for (auto _ : s) bytes = OurCopies(copies, true);
    s.counters["out_bytes"] = static_cast<double>(bytes);
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("png_copies_at_once_64", [copies](benchmark::State& s) {
    size_t bytes = 0;
    for (auto _ : s) bytes = OurCopies(copies, false);
    s.counters["out_bytes"] = static_cast<double>(bytes);
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  for (const Peer& peer : peers)
    benchmark::RegisterBenchmark(peer.name, [peer](benchmark::State& s) {
      size_t bytes = 0;
      for (auto _ : s) bytes = LibpngCopies(peer.ourSettings, peer.threads);
      s.counters["out_bytes"] = static_cast<double>(bytes);
    })->Unit(benchmark::kMillisecond)->UseRealTime();

  // Real-time benchmarks report under their name with "/real_time" added.
  const std::string background = "png_copies_background_64/real_time", atOnce = "png_copies_at_once_64/real_time";
  const std::string cpus = " (" + many + " cpus)";
  AddPair("PNG copies: background" + cpus + " vs serial libpng, its defaults", background, names[0] + "/real_time",
          1 / 1.5);
  AddPair("PNG copies: background" + cpus + " vs serial libpng, our settings", background, names[1] + "/real_time",
          1 / 1.5);
  AddPair("PNG copies, same threads: background vs libpng on " + many + " threads, defaults", background,
          names[2] + "/real_time", 1.0);
  AddPair("PNG copies, same threads: background vs libpng on " + many + " threads, our settings", background,
          names[3] + "/real_time", 1.0);
  AddPair("PNG copies, one thread: at once vs serial libpng, its defaults", atOnce, names[0] + "/real_time", 1.0);
  AddPair("PNG copies, one thread: at once vs serial libpng, our settings", atOnce, names[1] + "/real_time", 1.0);
  // What the workers alone gain over the same encodes on the main thread.
  AddPair("PNG copies: background" + cpus + " vs the same copies made at once", background, atOnce, 1 / 1.7);
}

void Register() {
  RegisterCopies();  // first, for its first calls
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
}

const BenchSetup setup(Register);

}  // namespace
