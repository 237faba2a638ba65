// XM tick engine: songs built in memory, run tick by tick, reading the voice
// records, the song position and the rendered voice buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/engines.h"
#include "sound/periods.h"
#include "sound/playstate.h"
#include "sound/readers.h"
#include "tests/support/sound_songs.h"
#include "tests/support/test_rng.h"

namespace {

using soundtest::Flat;
using soundtest::NewSong;
using soundtest::SetCell;
using soundtest::SetXMInstrument;

constexpr int kXeFull = 16384;  // a flat sample level; volume 64 plays as 63: 16,128

class XMEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    CalculesPeriodes();
    for (int c = 0; c < PLAYER_VOICES; c++) {
      saved_[c] = ptrVoices[c];
      ptrVoices[c] = static_cast<int16_t*>(calloc(VOICE_BUFFER_SAMPLES, sizeof(int16_t)));
    }
  }
  void TearDown() override {
    for (int c = 0; c < PLAYER_VOICES; c++) {
      free(ptrVoices[c]);
      ptrVoices[c] = saved_[c];
    }
    if (song_) FreeModSong(song_);
    SetTempo(125);
    MASTERVOLUME = 1.0f;
  }

  // An XM song of `channels` channels and `patterns` patterns, ready to tick.
  Mod* Song(int channels, int patterns, int rows = 64, int speed = 6) {
    song_ = NewSong(channels, patterns, rows, false, true);
    song_->speed = speed;
    return song_;
  }
  void Start() {
    for (Voice& v : Voices) v = Voice{};
    PlayingInitSt(song_);
    Voices[0].speed = song_->speed;
    SetTempo(song_->bpm);
    pattern = raw = ticks = looppattern = raw_jump = patterndelay = base = 0;
    new_song = 0;
    len_until_pattern_end = -1;
    MASTERVOLUME = 1.0f;
  }
  // One tick rendered at the front of the voice buffers.
  void Tick() {
    base = 0;
    frames_ = LEN_TICK;
    PlayingTickXM(song_);
  }
  int Left(int channel, int frame) const { return ptrVoices[channel][2 * frame]; }
  int Right(int channel, int frame) const { return ptrVoices[channel][2 * frame + 1]; }
  bool Silent(int channel) const {
    for (int k = 0; k < 2 * frames_; k++)
      if (ptrVoices[channel][k]) return false;
    return true;
  }

  Mod* song_ = nullptr;
  int frames_ = 0;
  int16_t* saved_[PLAYER_VOICES];
};

Sample& XeInstrument(Mod* song, int index, const std::vector<int16_t>& values, int panning = 255) {
  Sample& s = SetXMInstrument(song, index, values);
  s.panning = panning;
  return s;
}

TEST_F(XMEngine, SamplePanningFollowsTheSquareRootLaw) {
  struct Case {
    int panning;
    double left;
  };
  for (Case c : {Case{255, 1.0}, Case{0, 0.0}, Case{128, 0.5 + 0.5 * std::sqrt(1.0 / 255.0)}}) {
    Mod* song = Song(1, 1);
    XeInstrument(song, 1, Flat(4000, kXeFull), c.panning);
    SetCell(song, 0, 0, 0, 49, 1);
    Start();
    Tick();
    EXPECT_NEAR(Left(0, 10), 16128 * c.left, 1.0) << c.panning;
    EXPECT_EQ(Left(0, 10) + Right(0, 10), 16128) << c.panning;
    FreeModSong(song_);
    song_ = nullptr;
  }
}

// The sample index each frame of the first tick reads, from samples holding
// 256 x their index; note 77 at finetune 93 steps 1.00046 frames a frame.
TEST_F(XMEngine, LoopKindsFoldTheReadPositionWithinTheData) {
  struct Case {
    const char* name;
    int kind, start, length;
    int (*index)(int frame);
    int ends;
  };
  const Case cases[] = {
      {"ping-pong reads 100-109, 110 down to 101, then forward", 2, 100, 10,
       [](int k) {
         int m = k < 100 ? -1 : (k - 100) % 20;
         return m < 0 ? k : (m <= 10 ? 100 + m : 120 - m);
       },
       -1},
      {"forward", 1, 100, 10, [](int k) { return k < 100 ? k : 100 + (k - 100) % 10; }, -1},
      {"loop end past the data is cut to it", 1, 100, 50, [](int k) { return k < 100 ? k : 100 + (k - 100) % 11; }, -1},
      {"ping-pong end past the data is cut to it", 2, 100, 50,
       [](int k) {
         int m = k < 100 ? -1 : (k - 100) % 22;
         return m < 0 ? k : (m <= 11 ? std::min(100 + m, 110) : 122 - m);
       },
       -1},
      {"no loop ends at the last sample", 0, 100, 10, [](int k) { return k; }, 111},
      {"a loop starting past the data plays unlooped", 1, 111, 10, [](int k) { return k; }, 111},
      {"a loop of length 0 plays unlooped", 2, 50, 0, [](int k) { return k; }, 111},
  };
  for (const Case& c : cases) {
    Mod* song = Song(1, 1);
    std::vector<int16_t> ramp(111);
    for (int i = 0; i < 111; i++) ramp[i] = static_cast<int16_t>(256 * i);
    Sample& s = XeInstrument(song, 1, ramp);
    s.finetune = 93;
    s.loopType = c.kind;
    s.loopStart = c.start;
    s.loopLength = c.length;
    SetCell(song, 0, 0, 0, 77, 1);
    Start();
    Tick();
    ASSERT_EQ(frames_, 882);
    for (int k = 0; k < frames_; k++) {
      if (c.ends >= 0 && k >= c.ends) {
        ASSERT_EQ(Left(0, k), 0) << c.name << " frame " << k;
      } else {
        // Frame k reads index(k) and leans, by under half, toward the next read.
        int next = c.ends >= 0 && k + 1 >= c.ends ? c.index(k) : c.index(k + 1);
        double a = 252.0 * c.index(k), b = 252.0 * next, v = Left(0, k);
        ASSERT_LE(std::abs(v - a), 0.5 * std::abs(b - a) + 2) << c.name << " frame " << k;
        ASSERT_LE(std::min(a, b) - 2, v) << c.name << " frame " << k;
        ASSERT_LE(v, std::max(a, b) + 2) << c.name << " frame " << k;
      }
    }
    if (c.ends >= 0) {
      EXPECT_EQ(Voices[0].period, 0) << c.name;
    }
    FreeModSong(song_);
    song_ = nullptr;
  }
}

// Over many ticks of a long sample, every frame holds what stepping the read
// position one float addition at a time gives: positions crossing powers of
// two, steps that are rounding ties on a binade's grid, loop folds and the way
// back of a ping-pong loop.
TEST_F(XMEngine, LongRendersMatchOneStepAtATime) {
  struct Case {
    const char* name;
    int kind, start, length, note, finetune;
  };
  const Case cases[] = {
      {"forward loop, step under 1", 1, 1000, 2000, 42, 17},
      {"forward loop, step over 1", 1, 300, 2500, 61, -55},
      {"ping-pong loop", 2, 200, 2700, 49, 93},
      {"ping-pong loop, fast", 2, 2900, 90, 70, 0},
      {"a step that is a rounding tie between 512 and 1024", 1, 1000, 2000, 71, 27},
      {"no loop", 0, 0, 0, 37, -7},
  };
  constexpr int kLength = 3000;
  for (const Case& c : cases) {
    Mod* song = Song(1, 1);
    Rng rng{77u};
    std::vector<int16_t> values(kLength);
    for (int16_t& v : values) v = static_cast<int16_t>(static_cast<int>(rng.Below(60001)) - 30000);
    Sample& s = XeInstrument(song, 1, values);
    s.finetune = c.finetune;
    s.loopType = c.kind;
    s.loopStart = c.start;
    s.loopLength = c.length;
    SetCell(song, 0, 0, 0, c.note, 1);
    Start();
    const int L = c.start, N = c.length;
    float pos = 0.0f;
    bool ended = false;
    for (int tick = 0; tick < 60 && !ended; tick++) {
      Tick();
      const float step = FrequenceHz(Periode(c.note, c.finetune)) / (static_cast<float>(LEN_TICK) * frequencegenerale);
      for (int k = 0; k < frames_; k++) {
        int i = static_cast<int>(pos);
        const float f = pos - static_cast<float>(i);
        int index = i, next = i + 1;
        if (c.kind == 0 && i >= kLength) ended = true;
        if (c.kind == 1 && i >= L) {
          index = L + (i - L) % N;
          pos = static_cast<float>(index) + f;
          next = L + (index + 1 - L) % N;
        }
        if (c.kind == 2 && i >= L) {
          const int m = (i - L) % (2 * N), m1 = (m + 1) % (2 * N);
          index = m < N ? L + m : L + 2 * N - m;
          next = m1 < N ? L + m1 : L + 2 * N - m1;
          pos = static_cast<float>(L + m) + f;
        }
        if (ended) {
          ASSERT_EQ(Left(0, k), 0) << c.name << " tick " << tick << " frame " << k;
          continue;
        }
        const float s0 = values[index], s1 = next < kLength ? static_cast<float>(values[next]) : s0;
        const int want = static_cast<int>(((s1 - s0) * f + s0) * 0.984375f);  // volume 63 of 64
        ASSERT_EQ(Left(0, k), want) << c.name << " tick " << tick << " frame " << k << " position " << pos;
        ASSERT_EQ(Right(0, k), 0) << c.name;
        pos += step;
      }
    }
    EXPECT_EQ(ended, c.kind == 0) << c.name;
    FreeModSong(song_);
    song_ = nullptr;
  }
}

TEST_F(XMEngine, VolumeColumnSetsVolumeFrom0x10To0x50) {
  struct Case {
    int column, volume;
  };
  for (Case c : {Case{0x10, 0}, Case{0x30, 32}, Case{0x50, 63}, Case{0x0F, 20}, Case{0x51, 20}, Case{0xFF, 20}}) {
    Mod* song = Song(1, 1);
    XeInstrument(song, 1, Flat(4000, kXeFull)).volume = 20;
    SetCell(song, 0, 0, 0, 49, 1).volume = static_cast<uint8_t>(c.column);
    Start();
    Tick();
    EXPECT_EQ(Voices[0].volume, c.volume) << c.column;
    Voices[0].volume = 5;  // the column sets it again on every tick
    Tick();
    EXPECT_EQ(Voices[0].volume, c.column >= 0x10 && c.column <= 0x50 ? c.volume : 5) << c.column;
    FreeModSong(song_);
    song_ = nullptr;
  }
}

TEST_F(XMEngine, VolumeEnvelopeFlatAt64) {
  struct Case {
    const char* name;
    int type, points, sustain, loopStart, loopEnd;
    int sounding;
  };
  const Case cases[] = {
      {"no sustain or loop: ten ticks then silent", 1, 2, 0, 0, 0, 10},
      {"sustain point 1 holds 64", 3, 2, 1, 0, 0, 60},
      {"a sustain index past the points is off", 3, 2, 2, 0, 0, 10},
      {"a loop end past the points is off", 5, 2, 0, 0, 2, 10},
      {"a point count above 12 counts as 12", 1, 200, 0, 0, 0, 10},
      {"no envelope", 0, 2, 0, 0, 0, 60},
  };
  for (const Case& c : cases) {
    Mod* song = Song(1, 1);
    XeInstrument(song, 1, Flat(100000, kXeFull));
    XMInstrument& in = song->instruments[1];
    in.volumeEnvelope[0] = {0, 64};
    in.volumeEnvelope[1] = {10, 64};
    in.nVolumePoints = c.points;
    in.volumeType = c.type;
    in.volumeSustain = c.sustain;
    in.volumeLoopStart = c.loopStart;
    in.volumeLoopEnd = c.loopEnd;
    SetCell(song, 0, 0, 0, 49, 1);
    Start();
    int sounding = 0;
    for (int t = 0; t < 60; t++) {
      Tick();
      bool full = Left(0, 0) == 16128;
      EXPECT_TRUE(full || Silent(0)) << c.name << " tick " << t;
      if (full) {
        EXPECT_EQ(t, sounding) << c.name << ": sounds again at tick " << t;
        sounding++;
      }
    }
    EXPECT_EQ(sounding, c.sounding) << c.name;
    FreeModSong(song_);
    song_ = nullptr;
  }
}

TEST_F(XMEngine, EnvelopeFunctionsReadThePlayersSongBetweenTicks) {
  Mod* song = Song(1, 1);
  XMInstrument& in = song->instruments[1];
  in.volumeEnvelope[0] = {0, 0};
  in.volumeEnvelope[1] = {10, 64};
  in.volumeEnvelope[2] = {20, 32};
  in.nVolumePoints = 3;
  in.volumeSustain = 1;
  in.volumeLoopStart = 0;
  in.volumeLoopEnd = 1;
  in.panningEnvelope[0] = {0, 0};
  in.panningEnvelope[1] = {8, 64};
  in.nPanningPoints = 2;
  in.panningLoopStart = 1;
  in.panningLoopEnd = 1;  // a loop of length 0 holds its start
  Mod* before = SONG.exchange(song);
  struct Case {
    const char* name;
    float (*f)(int, int);
    int instrument, t;
    float value;
  };
  const Case cases[] = {
      {"plain, first segment", VolumeEnveloppe, 1, 5, 0.5f},
      {"plain, second segment", VolumeEnveloppe, 1, 15, 0.75f},
      {"plain, past the last point", VolumeEnveloppe, 1, 20, 0.0f},
      {"loop folds t into 0..10", VolumeEnveloppeLoop, 1, 15, 0.5f},
      {"sustain before its point", VolumeEnveloppeSustain, 1, 5, 0.5f},
      {"sustain holds its point", VolumeEnveloppeSustain, 1, 500, 1.0f},
      {"pan plain", PanEnveloppe, 1, 2, 0.25f},
      {"pan past the last point", PanEnveloppe, 1, 8, 0.5f},
      {"pan zero-length loop holds t at 8", PanEnveloppeLoop, 1, 30, 0.5f},
      {"pan sustain 0 is the first point", PanEnveloppeSustain, 1, 30, 0.0f},
      {"no instrument, volume", VolumeEnveloppe, 0, 5, 0.0f},
      {"an instrument past the table, pan", PanEnveloppe, 500, 5, 0.5f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.f(c.instrument, c.t), c.value) << c.name;
  SONG.store(before);
}

TEST_F(XMEngine, FadeOut1024LosesItsShareAtEachRowStart) {
  Mod* song = Song(1, 1, 64, 3);
  XeInstrument(song, 1, Flat(100000, kXeFull));
  song->instruments[1].fadeout = 1024;
  SetCell(song, 0, 0, 0, 49, 1);
  Start();
  for (int row = 0; row < 8; row++)
    for (int t = 0; t < 3; t++) {
      Tick();
      ASSERT_EQ(Voices[0].fade_volume, 65536 - 1024 * row) << row << "." << t;
      EXPECT_NEAR(Left(0, 0), 16128.0 * (65536 - 1024 * row) / 65536, 1.0) << row << "." << t;
    }
}

TEST_F(XMEngine, KeyOffCutsTheVoiceAtOnce) {
  Mod* song = Song(1, 1, 64, 3);
  XeInstrument(song, 1, Flat(100000, kXeFull));
  SetCell(song, 0, 0, 0, 49, 1);
  SetCell(song, 0, 1, 0, 97, 0);
  Start();
  for (int t = 0; t < 3; t++) Tick();
  EXPECT_EQ(Left(0, frames_ - 1), 16128);
  Tick();
  EXPECT_TRUE(Silent(0));
  EXPECT_EQ(Voices[0].period, 0);
  EXPECT_EQ(Voices[0].sample, 0);
  EXPECT_EQ(Voices[0].volume, 0);
}

TEST_F(XMEngine, NotePeriodsAndSlides) {
  struct Case {
    const char* name;
    int note, relative, effect, param;
    std::vector<int> periods;
  };
  const Case cases[] = {
      {"note 49", 49, 0, 0, 0, {3420, 3420, 3420}},
      {"a negative relative note clamps to note 0", 1, -96, 0, 0, {57976, 57976, 57976}},
      {"a relative note past the table clamps to note 119", 96, 100, 0, 0, {59, 59, 59}},
      {"slide up by 8 x 2 on ticks after the first", 49, 0, 1, 2, {3420, 3404, 3388}},
      {"slide down", 49, 0, 2, 1, {3420, 3428, 3436}},
      {"fine slide up by 8 x 3 on tick 0", 49, 0, 14, 0x13, {3396, 3396, 3396}},
      {"fine slide down clamps at 57,976", 1, -96, 14, 0x2F, {57976, 57976, 57976}},
      {"the arpeggio leaves the base period", 49, 0, 0, 0x37, {3420, 3420, 3420}},
  };
  for (const Case& c : cases) {
    Mod* song = Song(1, 1, 64, 3);
    XeInstrument(song, 1, Flat(100000, kXeFull)).relativeNote = c.relative;
    SetCell(song, 0, 0, 0, c.note, 1, c.effect, c.param);
    Start();
    std::vector<int> got;
    for (int t = 0; t < 3; t++) {
      Tick();
      got.push_back(Voices[0].period);
    }
    EXPECT_EQ(got, c.periods) << c.name;
    FreeModSong(song_);
    song_ = nullptr;
  }
}

TEST_F(XMEngine, NotesThatNameNoSampleKeepTheTablesUnread) {
  // Bytes past key-off are no note: the playing note goes on.
  for (int note : {98, 120, 255, -7, 0, -1}) {
    Mod* song = Song(1, 1, 64, 1);
    XeInstrument(song, 1, Flat(100000, kXeFull));
    SetCell(song, 0, 0, 0, 49, 1);
    SetCell(song, 0, 1, 0, note, 1);
    Start();
    Tick();
    float position = Voices[0].position;
    Tick();
    EXPECT_EQ(Voices[0].period, 3420) << note;
    EXPECT_GT(Voices[0].position, position) << note;
    EXPECT_EQ(Left(0, 0), 16128) << note;
    FreeModSong(song_);
    song_ = nullptr;
  }
  // A keymap entry past the instrument's samples plays silence.
  Mod* song = Song(1, 1, 64, 1);
  XeInstrument(song, 1, Flat(100000, kXeFull));
  song->instruments[1].sampleForNote[48] = 5;
  song->instruments[1].sampleForNote[49] = 255;
  SetCell(song, 0, 0, 0, 49, 1);
  SetCell(song, 0, 1, 0, 51, 1);
  SetCell(song, 0, 2, 0, 50, 1);
  Start();
  Tick();
  EXPECT_TRUE(Silent(0));
  Tick();
  EXPECT_EQ(Left(0, 0), 16128);
  Tick();
  EXPECT_TRUE(Silent(0));
  // Instrument numbers past 128 and instruments without samples are silent.
  SetCell(song, 0, 3, 0, 49, 200);
  SetCell(song, 0, 4, 0, 49, 7);
  Tick();
  EXPECT_TRUE(Silent(0));
  Tick();
  EXPECT_TRUE(Silent(0));
}

// (pattern, row) before each of the first ticks, at speed 1.
std::vector<std::pair<int, int>> XePositions(Mod* song, int count, void (*tick)(Mod*)) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < count; i++) {
    out.emplace_back(pattern, raw);
    base = 0;
    tick(song);
  }
  return out;
}

TEST_F(XMEngine, OrderEntriesNamingNoPatternAreSkipped) {
  using P = std::vector<std::pair<int, int>>;
  Mod* song = Song(1, 2, 2, 1);
  song->orders[0] = 0;
  song->orders[1] = 200;
  song->orders[2] = 1;
  song->songLength = 3;
  Start();
  EXPECT_EQ(XePositions(song, 6, PlayingTickXM), (P{{0, 0}, {0, 1}, {2, 0}, {2, 1}, {0, 0}, {0, 1}}));
  EXPECT_EQ(new_song, 1);

  song->orders[0] = 300;  // skipped at the start as well
  song->orders[2] = 0;
  Start();
  std::vector<std::pair<int, int>> seen = XePositions(song, 3, PlayingTickXM);
  EXPECT_EQ(seen[1], std::make_pair(2, 1));
  EXPECT_EQ(seen[2], std::make_pair(2, 0));
  EXPECT_EQ(new_song, 1);

  for (int o = 0; o < 3; o++) song->orders[o] = 9;  // nothing to play: silence
  Start();
  Tick();
  EXPECT_TRUE(Silent(0));
}

TEST_F(XMEngine, JumpsAndBreaks) {
  using P = std::pair<int, int>;
  struct Case {
    const char* name;
    int effect, param;
    P next;
    int wrapped;
  };
  const Case cases[] = {
      {"a break into a shorter pattern moves on before reading", 13, 20, {2, 0}, 0},
      {"a break within the next pattern", 13, 5, {1, 5}, 0},
      {"a jump to position 2", 11, 2, {2, 0}, 0},
      {"a jump past the song wraps", 11, 10, {0, 0}, 1},
  };
  for (const Case& c : cases) {
    Mod* song = Song(1, 3, 64, 1);
    song->patterns[1].rows = 16;
    SetCell(song, 0, 0, 0, 0, 0, c.effect, c.param);
    Start();
    Tick();
    EXPECT_EQ(P(pattern, raw), c.next) << c.name;
    EXPECT_EQ(new_song, c.wrapped) << c.name;
    FreeModSong(song_);
    song_ = nullptr;
  }
  // The end of a pattern of 16 rows marks the first pattern end.
  Song(1, 2, 16, 1);
  Start();
  for (int r = 0; r < 15; r++) Tick();
  EXPECT_EQ(len_until_pattern_end, -1);
  Tick();
  EXPECT_EQ(P(pattern, raw), P(1, 0));
  EXPECT_EQ(len_until_pattern_end, LEN_TICK);
}

TEST_F(XMEngine, SpeedTempoAndGlobalVolume) {
  Mod* song = Song(1, 1, 64, 6);
  XeInstrument(song, 1, Flat(100000, 30000));
  SetCell(song, 0, 0, 0, 49, 1, 16, 255);  // global volume far above 64
  SetCell(song, 0, 1, 0, 0, 0, 15, 0);     // speed 0: every tick is a row
  SetCell(song, 0, 2, 0, 0, 0, 15, 32);    // tempo 32
  SetCell(song, 0, 3, 0, 0, 0, 17, 0x10);  // global slide up by 1
  Start();
  Tick();
  EXPECT_EQ(song->globalVolume, 255);
  EXPECT_EQ(Left(0, 0), 32767);  // saturated, not wrapped
  for (int t = 1; t < 6; t++) Tick();
  EXPECT_EQ(raw, 1);
  Tick();
  EXPECT_EQ(raw, 2);
  EXPECT_EQ(Voices[0].speed, 0);
  Tick();
  EXPECT_EQ(LEN_TICK, 3445);
  EXPECT_EQ(raw, 3);
  Voices[0].speed = 3;
  for (int t = 0; t < 3; t++) Tick();
  EXPECT_EQ(song->globalVolume, 64);  // the slide keeps it within 0..64
  Voices[0].speed = 6;

  song->instruments[1].samples[0].data[0] = -30000;
  song->globalVolume = 255;
  SetCell(song, 0, 4, 0, 49, 1);
  Tick();
  EXPECT_EQ(Left(0, 0), -32768);
}

TEST_F(XMEngine, PanEnvelopeTypes) {
  struct Case {
    const char* name;
    int type;
    int left;
  };
  const Case cases[] = {
      {"plain envelope at 0: all right", 1, 0},
      {"loop alone: the envelope", 4, 0},
      {"no low bit: the sample's panning, all left", 8, 16128},
      {"none: the sample's panning", 0, 16128},
  };
  for (const Case& c : cases) {
    Mod* song = Song(1, 1);
    XeInstrument(song, 1, Flat(4000, kXeFull), 255);
    XMInstrument& in = song->instruments[1];
    in.panningEnvelope[0] = {0, 0};
    in.panningEnvelope[1] = {100, 0};
    in.nPanningPoints = 2;
    in.panningType = c.type;
    in.panningLoopStart = 0;
    in.panningLoopEnd = 1;
    SetCell(song, 0, 0, 0, 49, 1);
    Start();
    Tick();
    EXPECT_EQ(Left(0, 0), c.left) << c.name;
    EXPECT_EQ(Left(0, 0) + Right(0, 0), 16128) << c.name;
    FreeModSong(song_);
    song_ = nullptr;
  }
}

TEST_F(XMEngine, RowEffects) {
  // E60 on row 2 and E62 on row 4 play rows 2-3 three times, the jumps taking
  // row 4's place (the row after each tick).
  Mod* song = Song(1, 1, 8, 1);
  SetCell(song, 0, 2, 0, 0, 0, 14, 0x60);
  SetCell(song, 0, 4, 0, 0, 0, 14, 0x62);
  Start();
  std::vector<int> rows;
  for (int t = 0; t < 12; t++) {
    base = 0;
    PlayingTickXM(song);
    rows.push_back(raw);
  }
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 3, 4, 3, 4, 5, 6, 7, 0}));
}

TEST_F(XMEngine, VolumeEffects) {
  struct Case {
    const char* name;
    int effect, param;
    std::vector<int> volumes;
  };
  const Case cases[] = {
      {"A slides on ticks after the first only", 10, 0x20, {32, 34, 36, 38}},
      {"A down", 10, 0x03, {32, 29, 26, 23}},
      {"A with both nibbles does nothing", 10, 0x23, {32, 32, 32, 32}},
      {"EA fine up on tick 0", 14, 0xA4, {36, 36, 36, 36}},
      {"EB fine down on tick 0", 14, 0xB4, {28, 28, 28, 28}},
      {"C sets the volume, 70 played as 63", 12, 70, {63, 63, 63, 63}},
      {"EC2 cuts at tick 2", 14, 0xC2, {32, 32, 0, 0}},
      {"ED2 holds the note back two ticks", 14, 0xD2, {0, 0, 32, 32}},
      {"6 on a note row keeps the channel volume (0) and the note clears the slide", 6, 0x20, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Mod* song = Song(1, 1, 64, 4);
    XeInstrument(song, 1, Flat(100000, kXeFull)).volume = 32;
    SetCell(song, 0, 0, 0, 49, 1, c.effect, c.param);
    Start();
    std::vector<int> volumes;
    std::vector<bool> silent;
    for (int t = 0; t < 4; t++) {
      Tick();
      volumes.push_back(Voices[0].volume);
      silent.push_back(Silent(0));
    }
    EXPECT_EQ(volumes, c.volumes) << c.name;
    for (int t = 0; t < 4; t++) EXPECT_EQ(silent[t], c.volumes[t] == 0) << c.name << " tick " << t;
    FreeModSong(song_);
    song_ = nullptr;
  }
}

TEST_F(XMEngine, TickLevel) {
  struct Case {
    const char* name;
    int effect, param;
    float master;
    std::vector<int> left;
  };
  const Case cases[] = {
      {"volume 32 plays half", 0, 0, 1.0f, {8192, 8192, 8192, 8192}},
      {"tremolo depth 8 speed 4 adds 0, 12, 22, 29", 7, 0x48, 1.0f, {8192, 11264, 13824, 15616}},
      {"global volume 32 halves it", 16, 32, 1.0f, {4096, 4096, 4096, 4096}},
      {"master volume 0.5 halves it", 0, 0, 0.5f, {4096, 4096, 4096, 4096}},
  };
  for (const Case& c : cases) {
    Mod* song = Song(1, 1, 64, 4);
    XeInstrument(song, 1, Flat(100000, kXeFull)).volume = 32;
    SetCell(song, 0, 0, 0, 49, 1, c.effect, c.param);
    Start();
    MASTERVOLUME = c.master;
    std::vector<int> left;
    for (int t = 0; t < 4; t++) {
      Tick();
      left.push_back(Left(0, 0));
    }
    EXPECT_EQ(left, c.left) << c.name;
    FreeModSong(song_);
    song_ = nullptr;
  }
}

TEST_F(XMEngine, TonePortamentoAndVibrato) {
  // 3xx slides toward the new note by 8 x its speed and stops on it.
  Mod* song = Song(1, 1, 64, 4);
  XeInstrument(song, 1, Flat(100000, kXeFull));
  SetCell(song, 0, 0, 0, 49, 1);
  SetCell(song, 0, 1, 0, 50, 1, 3, 10);  // 3420 toward 3228
  SetCell(song, 0, 2, 0, 0, 0, 3, 0);    // goes on with the remembered speed
  Start();
  std::vector<int> periods;
  for (int t = 0; t < 12; t++) {
    Tick();
    periods.push_back(Voices[0].period);
  }
  EXPECT_EQ(periods, (std::vector<int>{3420, 3420, 3420, 3420, 3420, 3340, 3260, 3228, 3228, 3228, 3228, 3228}));
  FreeModSong(song_);

  // Vibrato works on the note's own row: tick 1 plays period 3420 + 8 x 6.
  float advance[2];
  for (int vibrato = 0; vibrato < 2; vibrato++) {
    song = Song(1, 1, 64, 4);
    XeInstrument(song, 1, Flat(100000, kXeFull));
    SetCell(song, 0, 0, 0, 49, 1, vibrato ? 4 : 0, vibrato ? 0x48 : 0);
    Start();
    Tick();
    float before = Voices[0].position;
    Tick();
    advance[vibrato] = Voices[0].position - before;
    EXPECT_EQ(Voices[0].period, 3420);
    FreeModSong(song_);
  }
  song_ = nullptr;
  EXPECT_NEAR(advance[1] / advance[0], 3420.0 / 3468.0, 1e-4);
}

TEST_F(XMEngine, RowDelayRepeatsKeepTheNotePlaying) {
  Mod* song = Song(1, 1, 64, 2);
  XeInstrument(song, 1, Flat(100000, kXeFull));
  SetCell(song, 0, 0, 0, 49, 1);
  SetCell(song, 0, 1, 0, 49, 1, 14, 0xE1);  // the row plays twice
  Start();
  Tick();
  Tick();
  float step = Voices[0].position / (2 * frames_);
  Tick();  // the delayed row restarts its note
  EXPECT_NEAR(Voices[0].position, step * frames_, 0.01f);
  Tick();
  Tick();  // its repeat lets it play on
  EXPECT_EQ(raw, 1);
  EXPECT_NEAR(Voices[0].position, step * 3 * frames_, 0.05f);
  Tick();
  EXPECT_EQ(raw, 2);
}

std::vector<unsigned char> XeFixture(const std::string& name) {
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/sound/" + name, std::ios::binary);
  EXPECT_TRUE(in) << "tests/fixtures/sound/" << name << " (make_xmengine.py)";
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(XMEngine, LinearAndTableFilesPlayTheSamePitches) {
  std::vector<int16_t> rendered[2];
  std::vector<int> periods[2];
  const char* names[2] = {"xmengine_table.xm", "xmengine_linear.xm"};
  for (int linear = 0; linear < 2; linear++) {
    std::vector<unsigned char> bytes = XeFixture(names[linear]);
    song_ = NewModSong();
    ASSERT_TRUE(ReadXMSongMem(bytes.data(), bytes.size(), song_)) << names[linear];
    EXPECT_EQ(song_->linearFreq, linear) << names[linear];
    Start();
    for (int t = 0; t < 48; t++) {
      Tick();
      EXPECT_EQ(song_->linearFreq, 0);
      for (int c = 0; c < 2; c++) {
        rendered[linear].insert(rendered[linear].end(), ptrVoices[c], ptrVoices[c] + 2 * frames_);
        periods[linear].push_back(Voices[c].period);
      }
    }
    EXPECT_EQ(pattern, 0);
    EXPECT_EQ(new_song, 1);  // the one pattern played through
    FreeModSong(song_);
    song_ = nullptr;
  }
  EXPECT_EQ(periods[0], periods[1]);
  EXPECT_TRUE(rendered[0] == rendered[1]);
  int loud = 0;
  for (int16_t v : rendered[0]) loud += std::abs(v) > 1000;
  EXPECT_GT(loud, 1000);  // it played
}

// Songs of random cells, instruments and samples: every read stays within the
// song's tables and the sample data (the sanitizers check), the position within
// the order list and the pattern.
TEST_F(XMEngine, RandomSongsPlayWithinTheirTables) {
  Rng rng{20261230u};
  for (int round = 0; round < 24; round++) {
    const int channels = 1 + rng.Below(8), patterns = 1 + rng.Below(4);
    Mod* song = Song(channels, patterns, 1 + rng.Below(70), rng.Below(8));
    song->songLength = 1 + rng.Below(6);
    for (int o = 0; o < song->songLength; o++) song->orders[o] = rng.Below(patterns + 2);
    song->orders[0] = 0;
    for (int i = 1; i <= 3; i++) {
      std::vector<int16_t> data(1 + rng.Below(300));
      for (int16_t& v : data) v = static_cast<int16_t>(rng.Next());
      Sample& s = XeInstrument(song, i, data, rng.Below(256));
      s.loopType = rng.Below(4);
      s.loopStart = static_cast<int>(rng.Below(400)) - 50;
      s.loopLength = static_cast<int>(rng.Below(400)) - 50;
      s.finetune = static_cast<int>(rng.Below(256)) - 128;
      s.relativeNote = static_cast<int>(rng.Below(256)) - 128;
      s.volume = rng.Below(256);
      XMInstrument& in = song->instruments[i];
      for (int& m : in.sampleForNote) m = rng.Below(4) ? 0 : rng.Below(256);
      for (int e = 0; e < XM_ENVELOPE_POINTS; e++) {
        in.volumeEnvelope[e] = {static_cast<uint16_t>(rng.Below(100)), static_cast<int16_t>(rng.Next())};
        in.panningEnvelope[e] = {static_cast<uint16_t>(rng.Below(100)), static_cast<int16_t>(rng.Below(80))};
      }
      in.nVolumePoints = rng.Below(256);
      in.nPanningPoints = rng.Below(256);
      in.volumeSustain = rng.Below(256);
      in.volumeLoopStart = rng.Below(16);
      in.volumeLoopEnd = rng.Below(16);
      in.panningSustain = rng.Below(16);
      in.panningLoopStart = rng.Below(256);
      in.panningLoopEnd = rng.Below(16);
      in.volumeType = rng.Below(256);
      in.panningType = rng.Below(256);
      in.fadeout = rng.Below(70000);
    }
    for (int p = 0; p < patterns; p++)
      for (int c = 0; c < channels; c++)
        for (int r = 0; r < song->patterns[p].rows; r++) {
          PatternCell& cell = song->patterns[p].channels[c][r];
          if (rng.Below(3)) continue;
          cell.note = static_cast<int16_t>(static_cast<int>(rng.Below(300)) - 10);
          cell.instrument = static_cast<uint8_t>(rng.Below(2) ? rng.Below(5) : rng.Below(256));
          cell.volume = static_cast<uint8_t>(rng.Below(256));
          cell.effect = static_cast<uint8_t>(rng.Below(36));
          cell.param = static_cast<uint8_t>(rng.Below(256));
        }
    Start();
    for (int t = 0; t < 400; t++) {
      Tick();
      ASSERT_GE(pattern, 0);
      ASSERT_LT(pattern, song->songLength);
      int o = song->orders[pattern];
      ASSERT_LT(o, song->nPatterns) << "round " << round << " tick " << t;
      ASSERT_LT(raw, song->patterns[o].rows) << "round " << round << " tick " << t;
      ASSERT_GT(LEN_TICK, 0);
    }
    FreeModSong(song_);
    song_ = nullptr;
  }
}

}  // namespace
