// S3M tick engine: the letter conversion, the order list with its markers, the
// fine and extra-fine slides, the volume-slide memory, the volume column, the
// global volume and the channel pans, read tick by tick.
#include <gtest/gtest.h>

#include <vector>

#include "sound/engines.h"
#include "sound/voicerender.h"
#include "tests/support/sound_songs.h"

namespace {

using soundtest::Flat;
using soundtest::SetCell;
using soundtest::SetSample;

// S3M letters as the reader stores them (1 = A).
enum S3MLetter {
  S3M_A = 1,
  S3M_B,
  S3M_C,
  S3M_D,
  S3M_E,
  S3M_F,
  S3M_G,
  S3M_H,
  S3M_I,
  S3M_J,
  S3M_K,
  S3M_L,
  S3M_M,
  S3M_N,
  S3M_O,
  S3M_P,
  S3M_Q,
  S3M_R,
  S3M_S,
  S3M_T,
  S3M_U,
  S3M_V,
  S3M_W
};

struct S3MEngineTest : ::testing::Test {
  soundtest::EngineBuffers buffers;
  Mod* song = nullptr;
  void Make(int channels, int patterns) {
    FreeModSong(song);
    song = soundtest::NewSong(channels, patterns, 64, true);
    SetSample(song, 1, Flat(100000, 1000));
    song->nInstruments = 8;
    soundtest::ResetPlayer(song);
  }
  void TearDown() override { FreeModSong(song); }
  void Tick() {
    base = 0;
    PlayingTickS3M(song);
  }
  void Row() {
    do Tick();
    while (ticks != 0);
  }
  std::vector<int> RowOf(int Voice::*field, int offset = 0) {
    std::vector<int> values;
    for (int t = 0; t < 6; t++) {
      Tick();
      values.push_back(Voices[0].*field - offset);
    }
    return values;
  }
};

const int S3MNote = 61;  // C-4 on a sample of C2SPD 8363

TEST(S3MLetters, Conversion) {
  const int expected[] = {666, 15,  11, 13,  10,  2,   1,  3,  4,   666, 0,  6,  5,
                          666, 666, 9,  666, 666, 666, 20, 33, 666, 16,  17, 666};
  for (int letter = 0; letter <= 24; letter++) EXPECT_EQ(cnveff(letter), expected[letter]) << letter;
  EXPECT_EQ(cnveff(-1), 666);
  EXPECT_EQ(cnveff(255), 666);
}

TEST_F(S3MEngineTest, OrderMarkersAreSkipped) {
  struct Case {
    const char* name;
    std::vector<int> orders;
    int effect, param;  // on row 3 of the first pattern
    int position, newSong;
  };
  const Case cases[] = {
      {"skip marker between two patterns", {0, 254, 1}, 0, 0, 2, 0},
      {"end marker wraps", {0, 255}, 0, 0, 0, 1},
      {"break onto a skip marker", {0, 254, 1}, S3M_C, 0, 2, 0},
      {"jump onto a skip marker", {0, 1, 254, 1}, S3M_B, 2, 3, 0},
      {"jump past the order list wraps", {0, 1}, S3M_B, 9, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(1, 2);
    song->songLength = static_cast<int>(c.orders.size());
    for (size_t i = 0; i < c.orders.size(); i++) song->orders[i] = c.orders[i];
    SetCell(song, 0, 3, 0, -1, 0, c.effect, c.param);
    for (int r = 0; r < (c.effect ? 4 : 64); r++) Row();
    EXPECT_EQ(pattern, c.position);
    EXPECT_EQ(raw, 0);
    EXPECT_EQ(new_song, c.newSong);
  }
}

TEST_F(S3MEngineTest, VolumeSlides) {
  struct Case {
    const char* name;
    int sampleVolume;
    int effect1, param1;                  // the row after the note
    int note2, effect2, param2, column2;  // the row read
    std::vector<int> volumes;             // after each of its ticks
  };
  const Case cases[] = {
      {"D00 after D04 goes on by 4, tick 0 included", 40, S3M_D, 0x04, -1, S3M_D, 0x00, 255, {12, 8, 4, 0, 0, 0}},
      {"DF0 slides up by 15 each tick", 10, 0, 0, -1, S3M_D, 0xF0, 255, {25, 40, 55, 63, 63, 63}},
      {"DFF lowers by 15 on tick 0 beside the remembered slide",
       40,
       S3M_D,
       0x02,
       -1,
       S3M_D,
       0xFF,
       255,
       {11, 9, 7, 5, 3, 1}},
      {"D1F raises by 1 on tick 0", 40, 0, 0, -1, S3M_D, 0x1F, 255, {41, 41, 41, 41, 41, 41}},
      {"K slides on ticks above 0", 40, 0, 0, -1, S3M_K, 0x02, 255, {40, 38, 36, 34, 32, 30}},
      {"L slides on ticks above 0", 40, 0, 0, -1, S3M_L, 0x20, 255, {40, 42, 44, 46, 48, 50}},
      {"volume column set on every tick before D", 40, S3M_D, 0x02, -1, S3M_D, 0x04, 20, {16, 16, 16, 16, 16, 16}},
      {"note-off silences and clears the slide memory", 40, S3M_D, 0x01, 254, 0, 0, 255, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(1, 1);
    song->samples[1].volume = c.sampleVolume;
    SetCell(song, 0, 0, 0, S3MNote, 1);
    SetCell(song, 0, 1, 0, -1, 0, c.effect1, c.param1);
    SetCell(song, 0, 2, 0, c.note2, 0, c.effect2, c.param2).volume = static_cast<uint8_t>(c.column2);
    Row();
    Row();
    EXPECT_EQ(RowOf(&Voice::volume), c.volumes);
    if (c.note2 == 254) {
      EXPECT_EQ(Voices[0].volume_slide, 0);
      EXPECT_EQ(Voices[0].fine_volume_slide, 0);
    }
  }
}

TEST_F(S3MEngineTest, PeriodSlides) {
  struct Case {
    const char* name;
    int effect1, param1, effect2, param2;
    std::vector<int> offsets;  // of the second row's ticks from the note's period
  };
  const Case cases[] = {
      {"FE2 on ticks 0 and 4", 0, 0, S3M_F, 0xE2, {-2, -2, -2, -2, -4, -4}},
      {"FF2 once", 0, 0, S3M_F, 0xF2, {-2, -2, -2, -2, -2, -2}},
      {"F02 on ticks above 0", 0, 0, S3M_F, 0x02, {0, -4, -8, -12, -16, -20}},
      {"F00 keeps the memory", S3M_F, 0x02, S3M_F, 0x00, {-20, -24, -28, -32, -36, -40}},
      {"FE2 counts on into the next row", S3M_F, 0xE2, S3M_F, 0x00, {-4, -4, -6, -6, -6, -6}},
      {"EE3 on ticks 0 and 4", 0, 0, S3M_E, 0xE3, {3, 3, 3, 3, 6, 6}},
      {"EF3 once", 0, 0, S3M_E, 0xF3, {3, 3, 3, 3, 3, 3}},
      {"E03 on ticks above 0", 0, 0, S3M_E, 0x03, {0, 6, 12, 18, 24, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(1, 1);
    SetCell(song, 0, 0, 0, S3MNote, 1, c.effect1, c.param1);
    SetCell(song, 0, 1, 0, -1, 0, c.effect2, c.param2);
    Row();
    int note = PeriodsS3M[8][S3MNote];
    if (c.effect1) note = Voices[0].period + (c.param1 == 0x02 ? 20 : 4);  // the first row slid already
    EXPECT_EQ(RowOf(&Voice::period, note), c.offsets);
  }
}

TEST_F(S3MEngineTest, SlidesStopAtThePeriodLimits) {
  Make(2, 1);
  SetCell(song, 0, 0, 0, 95, 1, S3M_F, 0x7F);
  SetCell(song, 0, 0, 1, 0, 1, S3M_E, 0x7F);
  Row();
  EXPECT_EQ(Voices[0].period, Periods[15][95]);
  EXPECT_EQ(Voices[1].period, PeriodsS3M[0][0]);
}

TEST_F(S3MEngineTest, GlobalVolume) {
  struct Case {
    const char* name;
    int start;  // set by V on the row before
    int param;  // of W
    std::vector<int> volumes;
  };
  const Case cases[] = {
      {"W up stops at 64", 60, 0x20, {60, 62, 64, 64, 64, 64}},
      {"W down stops at 0", 10, 0x04, {10, 6, 2, 0, 0, 0}},
      {"W from above 64 comes back to it", 100, 0x10, {100, 64, 64, 64, 64, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(1, 1);
    SetCell(song, 0, 0, 0, S3MNote, 1, S3M_V, c.start);
    SetCell(song, 0, 1, 0, -1, 0, S3M_W, c.param);
    Row();
    EXPECT_EQ(song->globalVolume, c.start);
    std::vector<int> volumes;
    for (int t = 0; t < 6; t++) {
      Tick();
      volumes.push_back(song->globalVolume);
    }
    EXPECT_EQ(volumes, c.volumes);
  }
}

TEST_F(S3MEngineTest, GlobalVolumeAboveTheScaleSaturatesTheStores) {
  Make(2, 1);
  SetSample(song, 1, Flat(100000, 30000));
  SetSample(song, 2, Flat(100000, -30000));
  pan[0] = pan[1] = 1.0f;
  SetCell(song, 0, 0, 0, S3MNote, 1, S3M_V, 0x80);
  SetCell(song, 0, 0, 1, S3MNote, 2);
  Tick();
  EXPECT_EQ(song->globalVolume, 128);
  EXPECT_EQ(soundtest::LeftAt(0, 10), 32767);
  EXPECT_EQ(soundtest::RightAt(0, 10), 0);
  EXPECT_EQ(soundtest::LeftAt(1, 10), -32768);
}

TEST_F(S3MEngineTest, LevelIsScaledByTheGlobalVolume) {
  Make(1, 1);
  pan[0] = 0.5f;
  SetCell(song, 0, 0, 0, S3MNote, 1, S3M_V, 32);
  Tick();
  ASSERT_EQ(Voices[0].period, PeriodsS3M[8][S3MNote]);
  EXPECT_EQ(soundtest::LeftAt(0, 0) + soundtest::RightAt(0, 0), 1000 * 63 * 32 / 4096);  // 492
  EXPECT_NEAR(Voices[0].position, 882 * 7159090.5 / (44100.0 * PeriodsS3M[8][S3MNote]), 0.01);
}

TEST_F(S3MEngineTest, LettersWithoutAnEffectChangeNothing) {
  auto play = [this](int letter, int param) {
    Make(1, 1);
    SetCell(song, 0, 0, 0, S3MNote, 1);
    SetCell(song, 0, 1, 0, -1, 0, letter, param);
    Row();
    Row();
    std::vector<int16_t> out(ptrVoices[0], ptrVoices[0] + 2 * LEN_TICK);
    std::vector<float> state = {static_cast<float>(Voices[0].period),
                                static_cast<float>(Voices[0].volume),
                                Voices[0].position,
                                static_cast<float>(Voices[0].speed),
                                static_cast<float>(LEN_TICK),
                                static_cast<float>(song->globalVolume),
                                pan[0],
                                static_cast<float>(raw),
                                static_cast<float>(pattern)};
    for (int16_t v : out) state.push_back(v);
    return state;
  };
  const std::vector<float> none = play(0, 0);
  for (int letter : {int(S3M_I), int(S3M_M), int(S3M_N), int(S3M_P), int(S3M_Q), int(S3M_R), int(S3M_U), 24, 200}) {
    for (int param : {0x00, 0x24, 0xFF}) EXPECT_EQ(play(letter, param), none) << letter << " " << param;
  }
}

TEST_F(S3MEngineTest, NotesOutsideTheTableAreSilent) {
  Make(2, 1);
  SetCell(song, 0, 0, 0, -5, 1);  // a note lowered below 0 by its sample
  SetCell(song, 0, 0, 1, S3MNote, 1);
  Tick();
  EXPECT_EQ(Voices[0].period, 0);
  EXPECT_EQ(soundtest::LeftAt(0, 0), 0);
  EXPECT_NE(soundtest::LeftAt(1, 0), 0);
}

TEST_F(S3MEngineTest, ArpeggioUsesTheS3MTable) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, S3MNote, 1, S3M_J, 0x37);
  std::vector<int> periods = RowOf(&Voice::period);
  const int n = PeriodsS3M[8][S3MNote], third = PeriodsS3M[8][S3MNote + 3], fifth = PeriodsS3M[8][S3MNote + 7];
  EXPECT_EQ(periods, (std::vector<int>{n, third, fifth, n, third, fifth}));
}

TEST_F(S3MEngineTest, SpeedTempoAndPan) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, S3MNote, 1, S3M_S, 0x8F);
  SetCell(song, 0, 1, 0, -1, 0, S3M_A, 3);
  SetCell(song, 0, 2, 0, -1, 0, S3M_A, 0);  // speed 0 is not taken
  SetCell(song, 0, 3, 0, -1, 0, S3M_T, 0x1F);
  SetCell(song, 0, 4, 0, -1, 0, S3M_T, 0x50);
  Tick();
  EXPECT_FLOAT_EQ(pan[0], 1.0f);
  EXPECT_EQ(soundtest::RightAt(0, 5), 0);
  EXPECT_GT(soundtest::LeftAt(0, 5), 0);
  for (int t = 1; t < 6; t++) Tick();
  for (int t = 0; t < 3; t++) Tick();
  EXPECT_EQ(raw, 2);
  for (int t = 0; t < 3; t++) Tick();
  EXPECT_EQ(raw, 3);
  for (int t = 0; t < 3; t++) Tick();
  EXPECT_EQ(LEN_TICK, 882);
  Tick();
  EXPECT_EQ(LEN_TICK, 1378);
}

TEST_F(S3MEngineTest, CutDelayAndRowDelay) {
  Make(3, 1);
  SetCell(song, 0, 0, 0, S3MNote, 1, S3M_S, 0xC2);
  SetCell(song, 0, 0, 1, S3MNote, 1, S3M_S, 0xD3);
  SetCell(song, 0, 0, 2, S3MNote, 1, S3M_S, 0xE1);
  std::vector<int> cut, delayed;
  for (int t = 0; t < 6; t++) {
    Tick();
    cut.push_back(soundtest::LeftAt(0, 0) != 0);
    delayed.push_back(soundtest::LeftAt(1, 0) != 0);
  }
  EXPECT_EQ(cut, (std::vector<int>{1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(delayed, (std::vector<int>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(raw, 0);  // the row plays twice
  Row();
  EXPECT_EQ(raw, 1);
}

TEST_F(S3MEngineTest, SampleOffsetAndVibratoOnANoteRow) {
  Make(1, 1);
  SetCell(song, 0, 0, 0, S3MNote, 1, S3M_O, 0x02);
  SetCell(song, 0, 1, 0, S3MNote, 1, S3M_H, 0x48);
  Tick();
  const float step = 882 * SampleStep(PeriodsS3M[8][S3MNote]);
  EXPECT_NEAR(Voices[0].position, 512 + step, 0.05);
  for (int t = 1; t < 6; t++) Tick();
  Tick();
  EXPECT_NEAR(Voices[0].position, step, 0.05);  // the note starts again
  for (int t = 1; t < 6; t++) {
    float before = Voices[0].position;
    Tick();
    EXPECT_EQ(Voices[0].vibrato_depth, 0);
    EXPECT_NEAR(Voices[0].position - before, step, 0.05) << t;
  }
}

}  // namespace
