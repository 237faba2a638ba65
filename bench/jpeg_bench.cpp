// JPEG decoding beside TurboJPEG on the same file: READ_JPEG against
// tjDecompress2 to RGBA, both reading the file inside the timed loop.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <vector>

#include "image/imagedata.h"
#include "image/jpeg.h"
#include "pairs.h"

namespace {

char jpegPath[] = "/tmp/velmora_jpeg_bench_XXXXXX";

void RemoveFile() { unlink(jpegPath); }

// A 2048 x 2048 photo-like picture (smooth shading with fine noise), compressed
// by TurboJPEG at quality 90 with 4:2:0 colour into a file under /tmp.
bool MakeFile() {
  const int w = 2048, h = 2048;
  std::vector<unsigned char> rgb((size_t)w * h * 3);
  unsigned state = 12345;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      state = state * 1664525u + 1013904223u;
      const int noise = (int)(state >> 27) - 16;
      unsigned char* p = &rgb[((size_t)y * w + x) * 3];
      const int r = (x >> 3) + ((x * y) >> 14) + noise, g = (y >> 3) + noise, b = ((x + y) >> 4) + noise / 2;
      p[0] = (unsigned char)(r < 0 ? 0 : r > 255 ? 255 : r);
      p[1] = (unsigned char)(g < 0 ? 0 : g > 255 ? 255 : g);
      p[2] = (unsigned char)(b < 0 ? 0 : b > 255 ? 255 : b);
    }
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const bool ok = tj != nullptr && tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0) == 0;
  if (tj != nullptr) tjDestroy(tj);
  const int fd = ok ? mkstemp(jpegPath) : -1;
  bool written = false;
  if (fd >= 0) {
    atexit(RemoveFile);
    FILE* f = fdopen(fd, "wb");
    written = f != nullptr && fwrite(jpeg, 1, size, f) == size;
    if (f != nullptr) written = fclose(f) == 0 && written;
  }
  tjFree(jpeg);
  return written;
}

void Register() {
  if (!MakeFile()) {
    fprintf(stderr, "jpeg bench: could not make the input file\n");
    return;
  }
  benchmark::RegisterBenchmark("jpeg_read_ours/2048x2048", [](benchmark::State& s) {
    for (auto _ : s) {
      IMAGE_DATAS im{};
      READ_JPEG(jpegPath, &im, 0);
      if (im.data == nullptr || im.width != 2048) s.SkipWithError("decode failed");
      benchmark::DoNotOptimize(im.data);
      free(im.data);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("jpeg_read_tjDecompress2/2048x2048", [](benchmark::State& s) {
    tjhandle tj = tjInitDecompress();
    for (auto _ : s) {
      size_t size = 0;
      unsigned char* jpeg = ReadWholeFile(jpegPath, &size);
      unsigned char* rgba = (unsigned char*)malloc((size_t)2048 * 2048 * 4);
      if (jpeg == nullptr || rgba == nullptr ||
          tjDecompress2(tj, jpeg, size, rgba, 2048, 0, 2048, TJPF_RGBA, 0) != 0)
        s.SkipWithError("decode failed");
      benchmark::DoNotOptimize(rgba);
      free(rgba);
      free(jpeg);
    }
    tjDestroy(tj);
  })->Unit(benchmark::kMillisecond);
  AddPair("READ_JPEG 2048x2048 4:2:0 vs tjDecompress2 to RGBA", "jpeg_read_ours/2048x2048",
          "jpeg_read_tjDecompress2/2048x2048", 1.15);
}

const BenchSetup setup(Register);

}  // namespace
