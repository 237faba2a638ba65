// Tracker music: songs into the music slots, the cell queries against the
// MOD file's own bytes, stretches rendered into sound slots, and the beat
// detector.
#include <AL/al.h>
#include <limits.h>

#include <chrono>
#include <set>
#include <thread>

#include "editor/text/editinput.h"  // Required for: LEVELEDIT_TIME_DT
#include "sound/playstate.h"
#include "sound_fixture.h"

namespace mediasound {
namespace {

class Music : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    stats_sat = nstats = 0;  // as at play start
  }
  void TearDown() override {
    stats_sat = nstats = 0;
    SONG.store(nullptr);
    LEVELEDIT_TIME_DT = saved_dt_;
    SoundTest::TearDown();
  }
  // short.mod as song n of the list, made the current song.
  static void LoadShort(int slot) {
    const std::vector<unsigned char> mod = ReadFixture("scriptapi/media/sound/short.mod");
    ASSERT_NE(Scene.SavingInsideFile("stored.wav", mod.data(), int(mod.size())), 0);
    Args a;
    a.I(slot).S("stored.wav");
    ASSERT_EQ(script_load_music(a), 0);
    ASSERT_GE(MUSIC[slot], 0);
    SONG.store(Liste_mods[MUSIC[slot]]);
  }
  static int Cell(int (*fn)(Variable*), int voice, int order, int row) {
    Args a;
    a.I(voice).I(order).I(row);
    return fn(a);
  }
  float saved_dt_ = LEVELEDIT_TIME_DT;
};

TEST_F(Music, TheCellQueriesReadTheFilesCells) {
  LoadShort(0);
  const std::vector<unsigned char> mod = ReadFixture("scriptapi/media/sound/short.mod");
  const int orders[] = {mod[952], mod[953]};
  for (int order = 0; order < 2; order++)
    for (int row = 0; row < 64; row++)
      for (int voice = 0; voice < 4; voice++) {
        const unsigned char* b = &mod[1084 + size_t(orders[order]) * 1024 + size_t(row) * 16 + size_t(voice) * 4];
        SCOPED_TRACE(testing::Message() << order << " " << row << " " << voice);
        EXPECT_EQ(Cell(script_music_sample_at, voice, order, row), (b[0] & 0xF0) | (b[2] >> 4));
        EXPECT_EQ(Cell(script_music_noteperiod_at, voice, order, row), ((b[0] & 0x0F) << 8) | b[1]);
        EXPECT_EQ(Cell(script_music_effect_at, voice, order, row), b[2] & 0x0F);
        if ((b[2] & 0x0F) != 13) EXPECT_EQ(Cell(script_music_effectparam_at, voice, order, row), b[3]);
      }
  EXPECT_EQ(Error(), "");
  using Fn = int (*)(Variable*);
  const Fn queries[] = {script_music_sample_at,  script_music_note_at,        script_music_noteperiod_at,
                        script_music_effect_at, script_music_effectparam_at, script_music_volume_at};
  const int bad[][3] = {{4, 0, 0},  {-1, 0, 0}, {INT_MAX, 0, 0}, {0, 2, 0},       {0, -1, 0},
                        {0, INT_MIN, 0}, {0, 0, 64}, {0, 0, -1},  {0, 0, INT_MAX}};
  for (Fn fn : queries)
    for (const auto& b : bad) {
      EXPECT_EQ(Cell(fn, b[0], b[1], b[2]), 0);
      EXPECT_NE(Error().find("Overbounds"), std::string::npos) << b[0] << " " << b[1] << " " << b[2];
      ClearError();
    }
  SONG.store(nullptr);
  for (Fn fn : queries) {
    EXPECT_EQ(Cell(fn, 0, 0, 0), 0);
    EXPECT_EQ(Error(), "Parameters not initialized.");
    ClearError();
  }
}

TEST_F(Music, AModAnswersThirtyOneSamplesAndNamesOfAtMostTwentyTwo) {
  LoadShort(1);
  Args none;
  EXPECT_EQ(script_music_nbinst(none), 31);
  struct Case {
    int ns, capacity, result;
    const char* name;
  } cases[] = {{1, 64, 0, "square"}, {2, 64, 0, "a name of twenty-two!!"}, {2, 5, 0, "a na"},
               {0, 64, 0, ""},       {31, 64, 0, ""},                       {32, 64, -1, "keep"},
               {-1, 64, -1, "keep"}, {INT_MAX, 64, -1, "keep"}};
  for (const Case& c : cases) {
    Args a;
    a.I(c.ns).S("keep", c.capacity);
    EXPECT_EQ(script_music_inststring(a), c.result) << c.ns;
    EXPECT_EQ(a.Text(1), c.name) << c.ns;
    ClearError();
  }
}

TEST_F(Music, MusicSlotsAndRefusedSongs) {
  for (int n : {INT_MIN, -1, 8, INT_MAX}) {
    Args a;
    a.I(n).S("short.mod");
    EXPECT_EQ(script_load_music(a), -1);
    EXPECT_NE(Error().find("Overbounds"), std::string::npos);
    ClearError();
    Args p;
    p.I(n);
    EXPECT_EQ(script_play_music(p), -1);
    ClearError();
  }
  const unsigned char junk[] = "no song in here";
  ASSERT_NE(Scene.SavingInsideFile("stored.wav", junk, int(sizeof junk)), 0);
  Args a;
  a.I(3).S("stored.wav");
  EXPECT_EQ(script_load_music(a), 0);
  EXPECT_EQ(MUSIC[3], -1);
  SETMOD.store(-7);
  Args p;
  p.I(3);
  EXPECT_EQ(script_play_music(p), 0);
  EXPECT_EQ(SETMOD.load(), -7);
  // A song from the scene folder plays from the tab that asked first.
  Args file;
  file.I(4).S("short.mod");
  EXPECT_EQ(script_load_music(file), 0);
  ASSERT_GE(MUSIC[4], 0);
}

TEST_F(Music, RenderedStretchesOfASong) {
  Args off;
  off.I(0).S("short.mod").I(0).I(2);
  EXPECT_EQ(script_create_sample_music(off), -1);  // sound off
  EXPECT_EQ(ScriptSoundAt(9), nullptr);
  ASSERT_EQ(InitSoundNow(), 1);
  // Both songs' first pattern lasts 1.5 s: the XM's 25 rows, the MOD's break on row 24.
  struct Case {
    int (*fn)(Variable*);
    const char* song;
    int seconds, result, samples;
  } cases[] = {{script_create_sample_music, "short.xm", 2, 0, 66150},
               {script_create_sample_music, "short.mod", 2, 0, 66150},
               {script_create_sample_music_interval, "short.xm", 2, 0, 88200},
               {script_create_sample_music_interval, "short.mod", 2, 0, 88200},
               {script_create_sample_music, "short.xm", 1, 0, 44100},
               {script_create_sample_music, "short.xm", 0, 0, 0},
               {script_create_sample_music, "short.xm", -1, -1, -1},
               {script_create_sample_music_interval, "short.xm", 601, -1, -1},
               {script_create_sample_music, "short.xm", INT_MAX, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.song) + " " + std::to_string(c.seconds));
    Args a;
    a.I(9).S(c.song).I(0).I(c.seconds);
    EXPECT_EQ(c.fn(a), c.result);
    if (c.samples < 0) {
      EXPECT_NE(Error().find("Overbounds"), std::string::npos);
      ClearError();
      continue;
    }
    ASSERT_NE(ScriptSoundAt(9), nullptr);
    ALint bytes = -1;
    alGetBufferi(ScriptSoundAt(9)->buffer, AL_SIZE, &bytes);
    EXPECT_EQ(bytes, 2 * c.samples);
  }
  Args missing;
  missing.I(9).S("nosuch.mod").I(0).I(1);
  EXPECT_EQ(script_create_sample_music_interval(missing), -1);
  EXPECT_EQ(ErrorFn(), "createSampleMusicInterval");
}

// The position queries while the mixer's thread plays a song on the loopback
// device: each rendered tenth of a second lets it refill, and the rows it
// reaches stay within the song.
TEST_F(Music, ThePositionQueriesFollowThePlayingMixer) {
  ASSERT_EQ(InitSoundNow(), 1);
  Args none;
  ASSERT_EQ(script_init_music_player(none), 0);
  ASSERT_TRUE(ModPlayerRunning());
  Args file;
  file.I(0).S("short.mod");
  ASSERT_EQ(script_load_music(file), 0);
  Args play;
  play.I(0);
  ASSERT_EQ(script_play_music(play), 0);
  std::set<int> rows;
  for (int k = 0; k < 400 && rows.size() < 4; ++k) {
    soundtest::RenderLoopback(4410);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int row = script_music_row(none), track_row = script_row(none);
    const int position = script_music_pattern(none), track_position = script_pattern(none);
    EXPECT_TRUE(row >= 0 && row < 64 && track_row >= 0 && track_row < 64) << row << " " << track_row;
    EXPECT_TRUE(position >= 0 && position < 128 && track_position >= 0 && track_position < 128) << position;
    const int voices = script_music_voices(none);
    EXPECT_TRUE(voices == 0 || voices == 4) << voices << ": none before the song starts";
    rows.insert(row);
  }
  EXPECT_GE(rows.size(), 4u) << "the rows move on";
  EXPECT_EQ(script_music_voices(none), 4);
}

TEST_F(Music, TheBeatDetector) {
  Args none;
  LEVELEDIT_TIME_DT = 1;
  // Silence at play start (no time counted yet): levels 100, no inversion.
  ValueLeft = ValueRight = 0;
  EXPECT_EQ(script_gold_synchro(none), 0);
  EXPECT_EQ(GOLD.left, 100);
  EXPECT_EQ(GOLD.right, 100);
  EXPECT_EQ(GOLD.value, 100);
  EXPECT_EQ(GOLD.average, 55);
  // nstats 0: the least share, D = 0.03 x 65536 + 32768 = 34734.
  ResetGoldSynchro();
  ValueLeft = ValueRight = 1000;
  script_gold_synchro(none);
  EXPECT_EQ(GOLD.left, 71);  // 100 - 1,000,000 / 34734
  // Alternating levels beat every measure: the counter runs 1 to 8, then 0.
  ResetGoldSynchro();
  stats_sat = nstats = 0;
  std::vector<int> beats;
  for (int step = 0; step < 10; step++) {
    nstats += LEVELEDIT_TIME_DT;
    ValueLeft = ValueRight = step % 2 ? 32767 : 0;
    script_gold_synchro(none);
    EXPECT_EQ(script_gold_synchro_beat(none), 1) << step;
    beats.push_back(script_gold_synchro_beat_time(none));
  }
  EXPECT_EQ(beats, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 1}));
  EXPECT_EQ(stats_sat, 10.0f);
  Args params;
  params.I(3).I(7);
  script_gold_synchro_params(params);
  script_gold_synchro(none);
  EXPECT_EQ(GOLD.seuil1, 3);
  Args back;
  back.I(10).I(40);
  script_gold_synchro_params(back);
  script_gold_synchro(none);
  EXPECT_EQ(GOLD.seuil1, GoldSynchroState().seuil1);
  EXPECT_EQ(GOLD.seuil2, GoldSynchroState().seuil2);
  ValueLeft = ValueRight = 0;
}

}  // namespace
}  // namespace mediasound
