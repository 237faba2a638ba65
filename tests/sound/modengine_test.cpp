// MOD tick engine: row effects, note triggers and tick effects read tick by
// tick from the playback state, the song's movement through its order list,
// and the voice render against float32 transcriptions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sound/engines.h"
#include "sound/voicerender.h"
#include "tests/support/sound_songs.h"

namespace {

using soundtest::Flat;
using soundtest::SetCell;
using soundtest::SetSample;

struct ModEngineTest : ::testing::Test {
  soundtest::EngineBuffers buffers;
  Mod* song = nullptr;
  void Make(int channels, int patterns, int rows = 64) {
    song = soundtest::NewSong(channels, patterns, rows);
    SetSample(song, 1, Flat(100000, 1000));
    soundtest::ResetPlayer(song);
  }
  void TearDown() override { FreeModSong(song); }
  // One tick rendered at the start of the voice buffers.
  void Tick() {
    base = 0;
    PlayingTick(song);
  }
  void Row() {
    do Tick();
    while (ticks != 0);
  }
};

TEST_F(ModEngineTest, PatternLoopPlaysItsRowsThreeTimesWithTheFirstRowInTheLoopRowsSlot) {
  Make(2, 1);
  for (int r = 0; r < 64; r++) SetCell(song, 0, r, 1, 36, 1, 12, r);  // channel 1: volume = row number
  SetCell(song, 0, 16, 0, -1, 0, 14, 0x60);
  SetCell(song, 0, 20, 0, -1, 0, 14, 0x62);
  std::vector<int> played;  // the row each slot starts with, on its tick 0
  auto slot = [&] {
    Tick();
    played.push_back(Voices[1].volume);
    while (ticks != 0) Tick();
  };
  for (int s = 0; s < 23; s++) slot();
  std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 16, 17, 18};
  EXPECT_EQ(played, expected);
  for (int s = 0; s < 10; s++) slot();
  std::vector<int> tail(played.end() - 10, played.end());
  EXPECT_EQ(tail, (std::vector<int>{19, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
}

TEST_F(ModEngineTest, ArpeggioStepsThroughItsNotesAndLeavesTheLastStep) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, 36, 1, 0, 0x37);
  std::vector<int> periods;
  for (int t = 0; t < 6; t++) {
    Tick();
    periods.push_back(Voices[0].period);
  }
  const int n = Periods[8][36], third = Periods[8][39], fifth = Periods[8][43];
  EXPECT_EQ(periods, (std::vector<int>{n, third, fifth, n, third, fifth}));
  Row();  // the next row has no effect: the period stays
  EXPECT_EQ(Voices[0].period, fifth);
}

TEST_F(ModEngineTest, ArpeggioPastTheTableIsSilent) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, 107, 1, 0, 0xFF);  // 107 + 15 lies past the table's rows
  Tick();
  EXPECT_EQ(Voices[0].period, Periods[8][107]);
  Tick();
  EXPECT_EQ(Voices[0].period, 0);
  for (int k = 0; k < LEN_TICK; k++) ASSERT_EQ(soundtest::LeftAt(0, k), 0) << k;
}

TEST_F(ModEngineTest, SongPositionMoves) {
  struct Case {
    const char* name;
    std::vector<int> orders;
    int patterns, effect, param;  // on row 5 of the first pattern
    int position, row, newSong;   // after that row
  };
  const Case cases[] = {
      {"break into row 10", {0, 1, 2}, 3, 13, 10, 1, 10, 0},
      {"break above 63 moves two positions to row 0", {0, 1, 2}, 3, 13, 70, 2, 0, 0},
      {"break on the last position wraps", {0}, 1, 13, 3, 0, 3, 1},
      {"jump", {0, 1, 2}, 3, 11, 2, 2, 0, 0},
      {"jump past the order list wraps", {0, 1}, 2, 11, 2, 0, 0, 1},
      {"jump far past the order list wraps", {0, 1}, 2, 11, 200, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(2, c.patterns);
    song->songLength = static_cast<int>(c.orders.size());
    for (size_t i = 0; i < c.orders.size(); i++) song->orders[i] = c.orders[i];
    SetCell(song, 0, 5, 1, -1, 0, c.effect, c.param);
    for (int r = 0; r < 6; r++) Row();
    EXPECT_EQ(pattern, c.position);
    EXPECT_EQ(raw, c.row);
    EXPECT_EQ(new_song, c.newSong);
    FreeModSong(song);
    song = nullptr;
  }
}

TEST_F(ModEngineTest, JumpWithBreakStartsAtTheBreakRow) {
  Make(2, 3);
  SetCell(song, 0, 0, 0, -1, 0, 13, 7);
  SetCell(song, 0, 0, 1, -1, 0, 11, 2);
  Row();
  EXPECT_EQ(pattern, 2);
  EXPECT_EQ(raw, 7);
}

TEST_F(ModEngineTest, OrderEntriesNamingNoPatternAreSkipped) {
  Make(1, 2);
  song->songLength = 3;
  song->orders[0] = 0;
  song->orders[1] = 9;  // names no pattern
  song->orders[2] = 1;
  for (int r = 0; r < 64; r++) Row();
  Tick();
  EXPECT_EQ(pattern, 2);
  EXPECT_EQ(new_song, 0);
  EXPECT_EQ(len_until_pattern_end, 882);  // the first pattern ended after the tick at base 0

  song->songLength = 2;  // the skip reaches the end of the list: back to the start
  pattern = 1;
  raw = ticks = 0;
  Tick();
  EXPECT_EQ(pattern, 0);
  EXPECT_EQ(new_song, 1);
}

TEST_F(ModEngineTest, RowPastThePatternsRowsMovesOnBeforeItIsRead) {
  Make(1, 2, 8);
  raw = 12;
  Tick();
  EXPECT_EQ(pattern, 1);
  EXPECT_EQ(raw, 0);
  for (int r = 0; r < 8; r++) Row();  // a short pattern ends after its rows
  EXPECT_EQ(pattern, 0);
  EXPECT_EQ(new_song, 1);
}

TEST_F(ModEngineTest, SpeedAndTempo) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, -1, 0, 15, 0);     // F00: every tick is a row
  SetCell(song, 0, 3, 0, -1, 0, 15, 0x50);  // tempo 80
  SetCell(song, 0, 4, 0, -1, 0, 15, 3);
  for (int t = 1; t <= 3; t++) {
    Tick();
    EXPECT_EQ(raw, t);
    EXPECT_EQ(ticks, 0);
  }
  Tick();
  EXPECT_EQ(LEN_TICK, 1378);
  EXPECT_EQ(raw, 4);
  for (int t = 0; t < 3; t++) Tick();
  EXPECT_EQ(raw, 5);
}

TEST_F(ModEngineTest, VolumeEffects) {
  struct Case {
    const char* name;
    int effect, param, sampleVolume;
    std::vector<int> volumes;  // after each tick of the row following a note at the sample's volume
  };
  const Case cases[] = {
      {"C40 plays as 63", 12, 0x40, 20, {63, 63, 63, 63, 63, 63}},
      {"A slide also on tick 0", 10, 0x02, 20, {18, 16, 14, 12, 10, 8}},
      {"A slide up", 10, 0x30, 20, {23, 26, 29, 32, 35, 38}},
      {"A with both nibbles does nothing", 10, 0x32, 20, {20, 20, 20, 20, 20, 20}},
      {"fine slide up on tick 0", 14, 0xA5, 20, {25, 25, 25, 25, 25, 25}},
      {"fine slide down on tick 0", 14, 0xB5, 20, {15, 15, 15, 15, 15, 15}},
      {"slide stops at 0", 10, 0x0F, 20, {5, 0, 0, 0, 0, 0}},
      {"cut on tick 2", 14, 0xC2, 20, {20, 20, 0, 0, 0, 0}},
      {"cut on tick 0", 14, 0xC0, 20, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(1, 1);
    song->samples[1].volume = c.sampleVolume;
    SetCell(song, 0, 0, 0, 36, 1);
    SetCell(song, 0, 1, 0, -1, 0, c.effect, c.param);
    Row();
    std::vector<int> volumes;
    for (int t = 0; t < 6; t++) {
      Tick();
      volumes.push_back(Voices[0].volume);
    }
    EXPECT_EQ(volumes, c.volumes);
    FreeModSong(song);
    song = nullptr;
  }
}

TEST_F(ModEngineTest, NoteCutOnTickZeroSilencesTheNote) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, 36, 1, 14, 0xC0);
  Tick();
  for (int k = 0; k < LEN_TICK; k++) ASSERT_EQ(soundtest::LeftAt(0, k) | soundtest::RightAt(0, k), 0) << k;
}

TEST_F(ModEngineTest, VibratoIsIgnoredOnANoteRowAndWorksOnTheNext) {
  Make(1, 1);
  SetSample(song, 1, Flat(100000, 1000), 64, 0, 0);
  SetCell(song, 0, 0, 0, 36, 1, 4, 0x48);
  SetCell(song, 0, 1, 0, -1, 0, 4, 0x48);
  const int period = Periods[8][36];
  for (int t = 0; t < 6; t++) {
    float before = Voices[0].position;
    Tick();
    EXPECT_EQ(Voices[0].vibrato_depth, 0);
    EXPECT_EQ(Voices[0].vibrato_pos, 0);
    EXPECT_NEAR(Voices[0].position - before, 882 * SampleStep(period), 0.05) << t;
  }
  for (int t = 0; t < 6; t++) {
    int wave = Waveform(Voices[0].vibrato_pos);
    float before = Voices[0].position;
    Tick();
    EXPECT_EQ(Voices[0].period, period);
    int tickPeriod = period + 2 * (8 * wave / 256);
    EXPECT_NEAR(Voices[0].position - before, 882 * SampleStep(tickPeriod), 0.05) << t;
    EXPECT_EQ(Voices[0].vibrato_pos, 4 * (t + 1));
  }
}

TEST_F(ModEngineTest, VolumeSlideWithVibratoOnANoteRowDoesNotSlide) {
  Make(1, 1);
  song->samples[1].volume = 40;
  SetCell(song, 0, 0, 0, 36, 1);
  SetCell(song, 0, 1, 0, 36, 1, 6, 0x04);  // neither slide nor the sample's volume
  SetCell(song, 0, 2, 0, -1, 0, 6, 0x04);
  song->samples[1].volume = 40;
  Row();
  song->samples[1].volume = 50;
  Row();
  EXPECT_EQ(Voices[0].volume, 40);
  Row();
  EXPECT_EQ(Voices[0].volume, 20);  // ticks 1 to 5
}

TEST_F(ModEngineTest, FinetunesMinusOneAndPlusOneGiveTheSamePitch) {
  Make(2, 1);
  SetSample(song, 2, Flat(100000, 1000));
  song->samples[1].finetune = -1;
  song->samples[2].finetune = 1;
  SetCell(song, 0, 0, 0, 30, 1);
  SetCell(song, 0, 0, 1, 30, 2);
  Row();
  EXPECT_EQ(Voices[0].period, Voices[1].period);
  EXPECT_EQ(Voices[0].finetune, 7);
  EXPECT_EQ(Voices[1].finetune, 9);
  EXPECT_FLOAT_EQ(Voices[0].position, Voices[1].position);
}

TEST_F(ModEngineTest, Slides) {
  struct Case {
    const char* name;
    int effect, param;
    int note;                  // of the row before, or -1 for the porta target
    std::vector<int> periods;  // as offsets from the note's period, after each tick
  };
  const int p36 = 1811;
  const Case cases[] = {
      {"slide up", 1, 0x03, 36, {0, -6, -12, -18, -24, -30}},
      {"slide down", 2, 0x05, 36, {0, 10, 20, 30, 40, 50}},
      {"fine slide up on tick 0", 14, 0x13, 36, {-6, -6, -6, -6, -6, -6}},
      {"fine slide down on tick 0", 14, 0x23, 36, {6, 6, 6, 6, 6, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(1, 1);
    SetCell(song, 0, 0, 0, c.note, 1);
    SetCell(song, 0, 1, 0, -1, 0, c.effect, c.param);
    Row();
    ASSERT_EQ(Voices[0].period, p36);
    std::vector<int> periods;
    for (int t = 0; t < 6; t++) {
      Tick();
      periods.push_back(Voices[0].period - p36);
    }
    EXPECT_EQ(periods, c.periods);
    FreeModSong(song);
    song = nullptr;
  }
}

TEST_F(ModEngineTest, SlidesStopAtThePeriodLimits) {
  Make(2, 1);
  SetCell(song, 0, 0, 0, 95, 1, 1, 0xFF);
  SetCell(song, 0, 0, 1, 0, 1, 2, 0xFF);
  song->samples[1].finetune = 7;
  Row();
  EXPECT_EQ(Voices[0].period, Periods[15][95]);
  EXPECT_EQ(Voices[1].period, Periods[0][0]);  // the largest: finetune 7 starts below it
}

TEST_F(ModEngineTest, TonePortamentoReachesItsTargetWithoutPassingIt) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, 36, 1);
  SetCell(song, 0, 1, 0, 37, 1, 3, 0x20);  // 64 a tick toward a period about 100 lower
  Row();
  const int from = Periods[8][36], to = Periods[8][37];
  std::vector<int> periods;
  for (int t = 0; t < 6; t++) {
    Tick();
    periods.push_back(Voices[0].period);
  }
  EXPECT_EQ(periods, (std::vector<int>{from, from - 64, to, to, to, to}));
  EXPECT_EQ(Voices[0].porta_target, to);
}

TEST_F(ModEngineTest, NoteDelayStartsTheNoteOnItsTick) {
  Make(1, 1);
  song->samples[1].volume = 30;
  SetCell(song, 0, 0, 0, 36, 1, 14, 0xD2);
  for (int t = 0; t < 6; t++) {
    Tick();
    int level = soundtest::LeftAt(0, 10);
    if (t < 2)
      EXPECT_EQ(level, 0) << t;
    else
      EXPECT_NE(level, 0) << t;
  }
  EXPECT_EQ(Voices[0].volume, 30);
  EXPECT_EQ(Voices[0].delay_tick, -1);
}

TEST_F(ModEngineTest, RowDelayRepeatsTheRowWithoutRestartingItsNote) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, 36, 1, 14, 0xE2);
  Row();
  EXPECT_EQ(raw, 0);
  float position = Voices[0].position;
  Row();
  EXPECT_EQ(raw, 0);
  EXPECT_GT(Voices[0].position, position);  // not restarted at 0
  Row();
  EXPECT_EQ(raw, 1);
}

TEST_F(ModEngineTest, SampleOffsetAndSampleWithoutNote) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, 36, 1, 9, 0x10);
  Tick();
  EXPECT_NEAR(Voices[0].position, 4096 + 882 * SampleStep(Periods[8][36]), 0.5);
  Row();
  SetCell(song, 0, 1, 0, -1, 1);  // the last note again, from the start
  Tick();
  EXPECT_NEAR(Voices[0].position, 882 * SampleStep(Periods[8][36]), 0.01);
}

TEST_F(ModEngineTest, ExtendedFinetuneWritesTheSamplesFinetune) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, 36, 1, 14, 0x5E);
  Tick();
  EXPECT_EQ(song->samples[1].finetune, -2);
  SetCell(song, 0, 1, 0, 36, 1);
  Row();
  Tick();
  EXPECT_EQ(Voices[0].finetune, 6);
  EXPECT_EQ(Voices[0].period, Periods[6][36]);
}

TEST_F(ModEngineTest, SilentVoicesAndMissingSamples) {
  Make(3, 1);
  SetCell(song, 0, 0, 0, 36, 7);  // sample 7 has no data
  SetCell(song, 0, 0, 1, 36, 0);  // no sample yet
  SetCell(song, 0, 0, 2, 36, 1);
  for (int c = 0; c < 3; c++) ptrVoices[c][0] = 77;
  Tick();
  EXPECT_EQ(soundtest::LeftAt(0, 0), 0);
  EXPECT_EQ(soundtest::LeftAt(1, 0), 0);
  EXPECT_NE(soundtest::LeftAt(2, 0), 0);
}

// Reads a fixture: 882 stereo frames and the position after the tick.
bool ModEngineReadRender(const char* name, std::vector<int16_t>& frames, float& position) {
  std::string path = std::string(VELMORA_FIXTURES) + "/sound/" + name;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  frames.resize(2 * 882);
  bool ok = fread(frames.data(), 2, frames.size(), f) == frames.size() && fread(&position, 4, 1, f) == 1;
  fclose(f);
  return ok;
}

std::vector<int16_t> ModEngineRamp() {
  std::vector<int16_t> ramp(3000);
  for (int i = 0; i < 3000; i++) ramp[i] = static_cast<int16_t>(10 * i);
  return ramp;
}

TEST_F(ModEngineTest, RendersAFlatSampleAtTheStepOfItsPeriodSplitByPan) {
  Make(2, 1);
  SetCell(song, 0, 0, 1, 48, 1);
  Tick();
  ASSERT_EQ(Voices[1].period, 905);
  // 63 of 64 of 1000, then 0.35 of it to the left
  EXPECT_EQ(soundtest::LeftAt(1, 0), 344);
  EXPECT_EQ(soundtest::RightAt(1, 0), 640);
  EXPECT_EQ(soundtest::LeftAt(1, 881), 344);
  EXPECT_NEAR(Voices[1].position, 882 * 7159090.5 / (44100.0 * 905), 0.01);
}

TEST_F(ModEngineTest, RenderMatchesItsTranscription) {
  struct Case {
    const char* file;
    int note;
    int period;
    int loopStart, loopLength;
    float startPosition;
  };
  for (Case c : {Case{"engines_render_ramp.bin", 48, 905, 0, 0, -1.0f},
                 Case{"engines_render_loop.bin", 84, 113, 2990, 50, 2980.0f}}) {
    SCOPED_TRACE(c.file);
    Make(2, 1);
    SetSample(song, 1, ModEngineRamp(), 64, c.loopStart, c.loopLength);
    SetCell(song, 0, 0, 1, c.note, 1);
    Tick();
    ASSERT_EQ(Voices[1].period, c.period);
    if (c.startPosition >= 0.0f) {
      Voices[1].position = c.startPosition;
      Tick();
    }
    std::vector<int16_t> expected;
    float position = 0.0f;
    ASSERT_TRUE(ModEngineReadRender(c.file, expected, position)) << "run tests/fixtures/sound/make_engines_render.py";
    std::vector<int16_t> got(ptrVoices[1], ptrVoices[1] + 2 * 882);
    EXPECT_EQ(got, expected);
    EXPECT_FLOAT_EQ(Voices[1].position, position);
    FreeModSong(song);
    song = nullptr;
  }
}

TEST_F(ModEngineTest, LoopsStayWithinTheData) {
  struct Case {
    const char* name;
    int loopStart, loopLength;
    bool ends;
  };
  for (Case c : {Case{"loop start past the data", 120, 10, true}, Case{"loop end past the data", 90, 500, false},
                 Case{"loop length 2 is no loop", 10, 2, true}}) {
    SCOPED_TRACE(c.name);
    Make(1, 1);
    std::vector<int16_t> data(100);
    for (int i = 0; i < 100; i++) data[i] = static_cast<int16_t>(100 + i);
    SetSample(song, 1, data, 64, c.loopStart, c.loopLength);
    SetCell(song, 0, 0, 0, 72, 1);  // about 0.7 frames a frame: 100 frames pass in one tick
    Tick();
    if (c.ends) {
      EXPECT_EQ(Voices[0].period, 0);
      EXPECT_EQ(soundtest::LeftAt(0, 881), 0);
    } else {
      EXPECT_GT(Voices[0].period, 0);
      EXPECT_LT(Voices[0].position, 100.0f);
      EXPECT_GE(Voices[0].position, 90.0f);
    }
    FreeModSong(song);
    song = nullptr;
  }
}

TEST_F(ModEngineTest, MasterVolumeScalesTheLevel) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, 36, 1);
  MASTERVOLUME = 0.5f;
  Tick();
  EXPECT_EQ(soundtest::LeftAt(0, 0) + soundtest::RightAt(0, 0), 1000 * 31 / 64);  // 63 x 0.5 truncated
}

TEST_F(ModEngineTest, RendersNothingPastTheVoiceBuffers) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, 36, 1);
  base = VOICE_BUFFER_FRAMES - 100;
  PlayingTick(song);
  EXPECT_EQ(base, VOICE_BUFFER_FRAMES - 100 + 882);
  EXPECT_NE(soundtest::LeftAt(0, VOICE_BUFFER_FRAMES - 1), 0);
}

TEST_F(ModEngineTest, SongsWithNothingToPlayRenderSilence) {
  struct Case {
    const char* name;
    int songLength, firstOrder, nPatterns;
  };
  for (Case c : {Case{"no positions", 0, 0, 1}, Case{"no entry names a pattern", 3, 7, 1},
                 Case{"negative order entry", 1, -1, 1}, Case{"no patterns", 2, 0, 0},
                 Case{"order list longer than its table", 1 << 30, 5, 1}}) {
    for (bool s3m : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (s3m ? " s3m" : " mod"));
      Make(2, 1);
      song->isS3M = s3m;
      SetCell(song, 0, 0, 0, 36, 1);
      song->songLength = c.songLength;
      for (int i = 0; i < MOD_MAX_ORDERS; i++) song->orders[i] = c.firstOrder;
      int patterns = song->nPatterns;
      song->nPatterns = c.nPatterns;
      ptrVoices[0][0] = 5;
      for (int t = 0; t < 20; t++) {
        base = 0;
        if (s3m)
          PlayingTickS3M(song);
        else
          PlayingTick(song);
        ASSERT_EQ(base, LEN_TICK);
      }
      EXPECT_EQ(soundtest::LeftAt(0, 0), 0);
      song->nPatterns = patterns;
      song->isS3M = 0;
      FreeModSong(song);
      song = nullptr;
    }
  }
}

}  // namespace
