// The music mixer's summing of 32 voice buffers through the saturation table
// into one 0.1 s output block (4,410 stereo frames), the rest of the voice
// buffers being empty; the counter gives the time per output frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "pairs.h"
#include "sound/mixer.h"
#include "sound/playstate.h"
#include "sound/song.h"

namespace {

void MixVoices32(benchmark::State& s) {
  Mod* song = NewModSong();
  song->nChannels = PLAYER_VOICES;
  SONG = song;
  PrecalcSaturation();
  unsigned seed = 1;
  for (int16_t*& v : ptrVoices) {
    v = static_cast<int16_t*>(calloc(VOICE_BUFFER_SAMPLES, sizeof(int16_t)));
    for (int i = 0; i < 2 * MIX_STREAM_FRAMES; i++) v[i] = static_cast<int16_t>((seed = seed * 1664525u + 1013904223u) >> 16);
  }
  for (auto _ : s) {
    base = MIX_STREAM_FRAMES;  // already rendered: no tick runs
    benchmark::DoNotOptimize(MixNext(MIX_STREAM_FRAMES));
  }
  // Seconds per output frame (printed with its prefix, n for nanoseconds).
  s.counters["per_frame"] = benchmark::Counter(MIX_STREAM_FRAMES, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
  SONG = nullptr;
  for (int16_t*& v : ptrVoices) {
    free(v);
    v = nullptr;
  }
  FreeModSong(song);
  FreeSaturation();
}

BENCHMARK(MixVoices32)->Unit(benchmark::kMicrosecond);

}  // namespace
