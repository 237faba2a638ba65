// Rendering a generated tracker song (a 16-channel XM and an 8-channel MOD of
// about 61 s) to 60 s of 16-bit stereo at 44,100 Hz: our render in whole
// seconds beside libopenmpt (stereo separation 100 %, linear interpolation,
// no volume ramping) and libxmp (linear interpolation, no filters). Each side
// reads the song's bytes and renders into a buffer made beforehand; the
// real-time factor counter is seconds of music per second of work.
#include <benchmark/benchmark.h>
#include <xmp.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <string>
#include <vector>

#include "pairs.h"
#include "sound/render.h"

namespace {

constexpr int kSeconds = 60;
constexpr size_t kFrames = static_cast<size_t>(kSeconds) * 44100;

std::vector<char> SongBytes(const char* name) {
  std::ifstream in(std::string(VELMORA_SOURCE_DIR "/tests/fixtures/sound/") + name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

size_t OursRender(const std::vector<char>& song, short* out) {
  return static_cast<size_t>(GenerateSoundFromBuffer(song.data(), song.size(), 0, out, kFrames, kSeconds, 1));
}

size_t OpenMptRender(const std::vector<char>& song, short* out) {
  openmpt::module m(song.data(), song.size());
  m.set_repeat_count(-1);
  m.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, 100);
  m.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
  m.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, 0);
  m.ctl_set_boolean("render.resampler.emulate_amiga", false);
  size_t done = 0;
  while (done < kFrames) {
    size_t n = m.read_interleaved_stereo(44100, std::min<size_t>(44100, kFrames - done), out + 2 * done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

size_t XmpRender(const std::vector<char>& song, short* out) {
  xmp_context c = xmp_create_context();
  size_t done = 0;
  if (xmp_load_module_from_memory(c, song.data(), static_cast<long>(song.size())) == 0) {
    xmp_start_player(c, 44100, 0);
    xmp_set_player(c, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(c, XMP_PLAYER_DSP, 0);
    while (done < kFrames) {
      size_t n = std::min<size_t>(44100, kFrames - done);
      if (xmp_play_buffer(c, out + 2 * done, static_cast<int>(n * 4), 0) != 0) break;
      done += n;
    }
    xmp_end_player(c);
    xmp_release_module(c);
  }
  xmp_free_context(c);
  return done;
}

// RMS of the left plus right sum per 100 ms, correlated between two renders:
// the players differ in gain and panning, not in what plays when.
double LoudnessCorrelation(const short* a, const short* b) {
  std::vector<double> ra, rb;
  for (size_t block = 0; block < kFrames / 4410; block++) {
    double sa = 0, sb = 0;
    for (size_t f = block * 4410; f < (block + 1) * 4410; f++) {
      double va = a[2 * f] + a[2 * f + 1], vb = b[2 * f] + b[2 * f + 1];
      sa += va * va, sb += vb * vb;
    }
    ra.push_back(std::sqrt(sa)), rb.push_back(std::sqrt(sb));
  }
  double ma = 0, mb = 0;
  for (size_t i = 0; i < ra.size(); i++) ma += ra[i], mb += rb[i];
  ma /= ra.size(), mb /= rb.size();
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < ra.size(); i++) {
    ab += (ra[i] - ma) * (rb[i] - mb), aa += (ra[i] - ma) * (ra[i] - ma), bb += (rb[i] - mb) * (rb[i] - mb);
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

void Register(const char* file, const char* label) {
  const std::vector<char>* song = new std::vector<char>(SongBytes(file));
  std::vector<short>* out = new std::vector<short>(kFrames * 2);
  std::vector<short> peer(kFrames * 2), xmp(kFrames * 2);
  // The three must render the same length and the same music before their times mean anything.
  size_t a = OursRender(*song, out->data()), b = OpenMptRender(*song, peer.data()), c = XmpRender(*song, xmp.data());
  bool same = a == kFrames && b == kFrames && c == kFrames;
  if (!same) {
    fprintf(stderr, "sound_render_bench: %s renders %zu, %zu and %zu frames\n", file, a, b, c);
  } else {
    const double withOpenMpt = LoudnessCorrelation(out->data(), peer.data());
    const double withXmp = LoudnessCorrelation(out->data(), xmp.data());
    fprintf(stderr, "sound_render_bench: %s loudness correlation with libopenmpt %.3f, with libxmp %.3f\n", file,
            withOpenMpt, withXmp);
    same = withOpenMpt > 0.8 && withXmp > 0.8;
  }

  auto run = [song, out, same](size_t (*render)(const std::vector<char>&, short*)) {
    return [song, out, render, same](benchmark::State& s) {
      if (!same) {
        s.SkipWithError("the players do not render the same 60 s of music");
        return;
      }
      for (auto _ : s) benchmark::DoNotOptimize(render(*song, out->data()));
      s.counters["realtime_x"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
    };
  };
  const std::string mine = std::string("song_render/") + label, openmpt = std::string("libopenmpt_render/") + label,
                    libxmp = std::string("libxmp_render/") + label;
  benchmark::RegisterBenchmark(mine.c_str(), run(OursRender))->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(openmpt.c_str(), run(OpenMptRender))->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(libxmp.c_str(), run(XmpRender))->Unit(benchmark::kMillisecond);
  AddPair(std::string("Song render 60 s, ") + label + " vs libopenmpt", mine, openmpt, 1.5);
}

void RegisterAll() {
  Register("bench_16.xm", "xm_16ch");
  Register("bench_8.mod", "mod_8ch");
}

const BenchSetup setup(RegisterAll);

}  // namespace
