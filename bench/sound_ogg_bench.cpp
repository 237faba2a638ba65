// Decoding a whole Ogg Vorbis sound from memory (60 s of stereo made by oggenc)
// beside a bare ov_read loop over the same memory callbacks into a block sized
// by the stream's declared length, mixed to mono the same way. Both sides give
// the same bytes.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pairs.h"
#include "sound/oggsound.h"
#include "sound/oggstream.h"

namespace {

const char kOurs[] = "OggSound/Load_OGGMem/60s_stereo";
const char kPeer[] = "OggSound/ov_read_loop/60s_stereo";

// 60 s of two sines with a slow sweep at 44,100 Hz, encoded by oggenc at its default quality.
std::vector<unsigned char> OggStream() {
  char dir[] = "/tmp/velmora_oggbench_XXXXXX";
  if (!mkdtemp(dir)) return {};
  const std::string raw = std::string(dir) + "/in.raw", ogg = std::string(dir) + "/in.ogg";
  std::vector<int16_t> pcm(44100 * 60 * 2);
  for (size_t i = 0; i < pcm.size() / 2; i++) {
    const double t = i / 44100.0;
    pcm[2 * i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * (220 + 20 * t) * t));
    pcm[2 * i + 1] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * (330 + 5 * t) * t + 1));
  }
  std::vector<unsigned char> bytes;
  if (FILE* f = fopen(raw.c_str(), "wb")) {
    fwrite(pcm.data(), 2, pcm.size(), f);
    fclose(f);
    const std::string command = "oggenc -Q -r -B 16 -C 2 -R 44100 -o " + ogg + " " + raw;
    if (system(command.c_str()) == 0)
      if (FILE* g = fopen(ogg.c_str(), "rb")) {
        unsigned char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, g)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        fclose(g);
      }
  }
  remove(raw.c_str());
  remove(ogg.c_str());
  remove(dir);
  return bytes;
}

// The bare loop: the declared length trusted, 8-bit reads, then the two channels halved and summed.
signed char* BareDecode(std::vector<unsigned char>& bytes, int* count) {
  OGGFILEDATA stream{bytes.data(), static_cast<uint32_t>(bytes.size()), 0};
  OggVorbis_File file;
  *count = 0;
  if (OggOpenMemory(&stream, &file) != 0) return nullptr;
  const int channels = ov_info(&file, -1)->channels;
  const long long total = ov_pcm_total(&file, -1);
  signed char* decoded = static_cast<signed char*>(malloc(total * channels + 4096));
  long long used = 0;
  int link = 0;
  for (long got; (got = ov_read(&file, reinterpret_cast<char*>(decoded + used), 4096, 0, 1, 1, &link)) > 0;)
    used += got;
  ov_clear(&file);
  const long long frames = used / channels;
  signed char* mono = static_cast<signed char*>(malloc(frames ? frames : 1));
  for (long long i = 0; i < frames; i++) mono[i] = static_cast<signed char>(decoded[2 * i] / 2 + decoded[2 * i + 1] / 2);
  free(decoded);
  *count = static_cast<int>(frames);
  return mono;
}

void Register() {
  static std::vector<unsigned char> bytes = OggStream();
  int ours = 0, peer = 0;
  signed char* a = bytes.empty() ? nullptr : Load_OGGMem(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
  ours = Size_OGG;
  signed char* b = a ? BareDecode(bytes, &peer) : nullptr;
  static bool same = a && b && ours == peer && ours == 44100 * 60 && memcmp(a, b, ours) == 0;
  free(a);
  free(b);
  benchmark::RegisterBenchmark(kOurs, [](benchmark::State& s) {
    if (!same) return s.SkipWithError("no stream (oggenc missing?) or the two decodings differ");
    for (auto _ : s) {
      signed char* out = Load_OGGMem(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
      benchmark::DoNotOptimize(out);
      free(out);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kPeer, [](benchmark::State& s) {
    if (!same) return s.SkipWithError("no stream (oggenc missing?) or the two decodings differ");
    for (auto _ : s) {
      int count = 0;
      signed char* out = BareDecode(bytes, &count);
      benchmark::DoNotOptimize(out);
      free(out);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Ogg sound decode 60 s stereo: Load_OGGMem vs bare ov_read loop", kOurs, kPeer, 1.1);
}

const BenchSetup setup(Register);

}  // namespace
