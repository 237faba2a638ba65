// The music mixer: the saturation table, the summing of the voice buffers, the
// master-volume operations, the song switches, the levels, and the player's
// thread with its OpenAL stream.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <cstdlib>
#include <thread>
#include <vector>

#include "sound/mixer.h"
#include "sound/periods.h"
#include "sound/render.h"
#include "sound/playstate.h"
#include "sound/songlist.h"
#include "sound_loopback.h"
#include "sound_songs.h"

namespace {

// A one-pattern MOD song whose channel 0 plays a looped flat sample of level
// from row 0; level 0 gives a song that stays silent.
Mod* MixerSong(int level, int channels = 4, int patterns = 1) {
  Mod* song = soundtest::NewSong(channels, patterns);
  if (level) {
    soundtest::SetSample(song, 1, soundtest::Flat(1000, level), 64, 0, 1000);
    soundtest::SetCell(song, 0, 0, 0, 37, 1);
  }
  return song;
}

// Player state as InitModPlayer leaves it, without the thread.
class MixerState : public testing::Test {
 protected:
  void SetUp() override {
    CalculesPeriodes();
    PrecalcSaturation();
    for (int i = 0; i < PLAYER_VOICES; i++) {
      free(ptrVoices[i]);
      ptrVoices[i] = static_cast<int16_t*>(calloc(VOICE_BUFFER_SAMPLES, sizeof(int16_t)));
    }
    base = 0;
    LEN_TICK = 882;
    frequencegenerale = 50.0f;
    pattern = raw = ticks = 0;
    new_song = 0;
    MASTERVOLUME = 1.0f;
    MASTERVOLUMEMAX = 1.0f;
    VOLUMEOP = -1;
    VITESSE_VOLUME = 0.1f;
    SETMOD = -1;
    PLAYER_PARAMS = 0;
    GET_EQUALIZER = 0;
    plusieurs_mod = 0;
    Liste_mods_n = 0;
    Liste_mods_nm = 0;
    for (Mod*& m : Liste_mods) m = nullptr;
    SONG = nullptr;
  }
  void TearDown() override {
    VOLUMEOP = -1;
    MASTERVOLUME = 1.0f;
    MASTERVOLUMEMAX = 1.0f;
    GET_EQUALIZER = 0;
    for (Mod* m : songs) FreeModSong(m);
    for (Mod*& m : Liste_mods) m = nullptr;
    Liste_mods_nm = 0;
    plusieurs_mod = 0;
    SONG = nullptr;
    for (int16_t*& v : ptrVoices) {
      free(v);
      v = nullptr;
    }
  }
  // Lists the songs as the song list does; SONG is the first.
  void List(std::vector<Mod*> list) {
    for (size_t i = 0; i < list.size(); i++) Liste_mods[i] = list[i];
    Liste_mods_nm = static_cast<int>(list.size());
    plusieurs_mod = 1;
    SONG = list[0];
    songs.insert(songs.end(), list.begin(), list.end());
  }
  // Plays song from its start as the player does.
  void Start(Mod* song) {
    SONG = song;
    PlayingInit();
    Voices[0].speed = 6;
  }
  static bool Silent(const int16_t* block, unsigned frames) {
    for (unsigned i = 0; i < 2 * frames; i++)
      if (block[i]) return false;
    return true;
  }
  std::vector<Mod*> songs;
};

TEST_F(MixerState, SaturationTableEndsAtPlusAndMinus32767) {
  struct Case { int v, expected; };
  for (Case c : {Case{-65536, -32767}, Case{-32768, -32767}, Case{-32767, -32767}, Case{-5, -5}, Case{0, 0},
                 Case{32767, 32767}, Case{32768, 32767}, Case{65535, 32767}})
    EXPECT_EQ(Saturation[c.v + 65536], c.expected) << c.v;
  PrecalcSaturation();  // built once: a second call keeps the table
  EXPECT_EQ(Saturation[0], -32767);
}

// Voice buffers filled by hand, already rendered (base past the block): no
// tick runs and the block is their saturated sum of halves.
TEST_F(MixerState, VoicesSumThroughTheTableAndTheRestMovesToTheFront) {
  Mod* song = MixerSong(0, 10);
  songs.push_back(song);
  Start(song);
  const unsigned frames = 4410;
  for (int v = 0; v < 10; v++)
    for (unsigned i = 0; i < frames; i++) {
      ptrVoices[v][2 * i] = 32767;
      ptrVoices[v][2 * i + 1] = -32768;
    }
  // Voice 10 is not used by a 10-channel song.
  for (unsigned i = 0; i < 2 * frames; i++) ptrVoices[10][i] = 1000;
  for (int v = 0; v < 10; v++) ptrVoices[v][2 * frames] = static_cast<int16_t>(100 + v);
  base = frames + 5;
  const int16_t* out = MixNext(frames);
  bool saturated = true;
  for (unsigned i = 0; i < frames; i++) saturated = saturated && out[2 * i] == 32767 && out[2 * i + 1] == -32767;
  EXPECT_TRUE(saturated) << out[0] << " " << out[1];
  EXPECT_EQ(base, 5);
  for (int v = 0; v < 10; v++) EXPECT_EQ(ptrVoices[v][0], 100 + v) << v;

  // One voice: each sample halved, rounding toward minus infinity.
  Mod* one = MixerSong(0, 1);
  songs.push_back(one);
  Start(one);
  ptrVoices[0][0] = -32768, ptrVoices[0][1] = -3, ptrVoices[0][2] = 32767, ptrVoices[0][3] = 3;
  base = 2;
  out = MixNext(2);
  EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{-16384, -2, 16383, 1}));
}

// The clamp comes after each voice, over the whole block: four halves of
// 32767 stop at 32767 and two halves of -32768 then give -1 (32764 if the
// voices were summed first).
TEST_F(MixerState, EachVoiceIsClampedBeforeTheNextIsAdded) {
  Mod* song = MixerSong(0, 6);
  songs.push_back(song);
  Start(song);
  const unsigned frames = 4410;
  for (int v = 0; v < 6; v++)
    for (unsigned i = 0; i < 2 * frames; i++) ptrVoices[v][i] = static_cast<int16_t>(v < 4 ? 32767 : -32768);
  base = frames;
  const int16_t* out = MixNext(frames);
  unsigned wrong = 0;
  for (unsigned i = 0; i < 2 * frames; i++) wrong += out[i] != -1;
  EXPECT_EQ(wrong, 0u) << out[0];
}

TEST_F(MixerState, FadeOutReachesZeroAfterTenTicksThenEnds) {
  Mod* song = MixerSong(0);
  songs.push_back(song);
  Start(song);
  SetPlayerVolume(1);
  for (int tick = 1; tick <= 9; tick++) {
    MixNext(LEN_TICK);  // one tick a call
    EXPECT_GT(MASTERVOLUME, 0.0f) << tick;
    EXPECT_EQ(VOLUMEOP.load(), 1) << tick;
  }
  MixNext(LEN_TICK);
  EXPECT_EQ(MASTERVOLUME, 0.0f);
  EXPECT_EQ(VOLUMEOP.load(), -1);

  // Fade in, set and clear operations.
  struct Case { int op; float start, after; int opAfter; };
  for (Case c : {Case{2, 0.5f, 0.6f, 2}, Case{2, 0.95f, 1.0f, -1}, Case{3, 0.7f, 0.0f, -1}, Case{4, 0.2f, 1.0f, -1},
                 Case{5, 0.3f, 0.3f, 5}}) {
    MASTERVOLUME = c.start;
    SetPlayerVolume(c.op);
    MixNext(LEN_TICK);
    EXPECT_FLOAT_EQ(MASTERVOLUME, c.after) << c.op;
    EXPECT_EQ(VOLUMEOP.load(), c.opAfter) << c.op;
  }
}

TEST_F(MixerState, ScriptVolumeGoesThroughTheCeiling) {
  Mod* song = MixerSong(0);
  songs.push_back(song);
  Start(song);
  struct Case { float asked, volume; };
  for (Case c : {Case{0.5f, 0.5f}, Case{1.5f, 1.0f}, Case{0.0f, 0.0f}}) {
    MASTERVOLUME = 0.25f;
    SetPlayerVolumeAt(c.asked);
    SetPlayerVolume(4);
    MixNext(LEN_TICK);
    EXPECT_FLOAT_EQ(MASTERVOLUME, c.volume) << c.asked;
  }
}

// Three one-pattern songs: a finished song replays with PLAYER_PARAMS 1 and
// otherwise gives way to the next one, the first after the last.
TEST_F(MixerState, FinishedSongReplaysOrTheListGoesOn) {
  Mod* a = MixerSong(8000);
  Mod* b = MixerSong(0);
  Mod* c = MixerSong(0, 6);
  List({a, b, c});
  Start(a);
  const int songTicks = 64 * 6;
  struct Case { int params; Mod* next; };
  for (Case k : {Case{1, a}, Case{0, b}, Case{0, c}, Case{0, a}}) {
    SetPlayerParam(k.params);
    Mod* before = SONG.load();
    int changedAt = -1;
    bool wrapped = false;
    for (int t = 1; t <= songTicks && changedAt < 0; t++) {
      int lastRow = raw;
      MixNext(LEN_TICK);
      if (SONG.load() != before) changedAt = t;
      if (raw < lastRow) wrapped = true;
    }
    EXPECT_EQ(SONG.load(), k.next);
    EXPECT_TRUE(k.next != before ? changedAt == songTicks : wrapped);
    EXPECT_EQ(pattern, 0);
    EXPECT_EQ(new_song, 0);
    EXPECT_EQ(NVoices, k.next->nChannels);
  }
  EXPECT_EQ(Liste_mods_n, 0);
}

TEST_F(MixerState, SongSwitchDropsTheFramesOfThatCall) {
  Mod* loud = MixerSong(8000);
  Mod* quiet = MixerSong(0);
  List({loud, quiet});
  Start(loud);
  const int16_t* out = MixNext(4410);
  ASSERT_FALSE(Silent(out, 4410));  // the loud song sounds from its first tick
  patterndelay = 3, looppattern = 2;  // not carried into the next song
  SetMod(1);
  out = MixNext(4410);
  EXPECT_TRUE(Silent(out, 4410));
  EXPECT_EQ(patterndelay, 0);
  EXPECT_EQ(looppattern, 0);
  EXPECT_EQ(SONG.load(), quiet);
  EXPECT_EQ(Liste_mods_n, 1);
  EXPECT_EQ(SETMOD.load(), -1);
  EXPECT_EQ(base, 5 * 882 - 4410);  // only the new song's ticks
  EXPECT_TRUE(Silent(ptrVoices[0], base));

  SetMod(0);
  out = MixNext(4410);
  EXPECT_EQ(SONG.load(), loud);
  EXPECT_FALSE(Silent(out, 4410));
  SetMod(7);  // no such song: the request is dropped
  MixNext(4410);
  EXPECT_EQ(SONG.load(), loud);
  EXPECT_EQ(SETMOD.load(), -1);
}

TEST_F(MixerState, WithoutASongSilenceUntilOneIsListed) {
  const int16_t* out = MixNext(4410);
  EXPECT_TRUE(Silent(out, 4410));
  EXPECT_EQ(SONG.load(), nullptr);
  Mod* loud = MixerSong(8000);
  List({loud});
  SONG = nullptr;  // listed while the player had none
  out = MixNext(4410);
  EXPECT_EQ(SONG.load(), loud);
  EXPECT_EQ(Liste_mods_n, 0);
  EXPECT_FALSE(Silent(out, 4410));
}

TEST_F(MixerState, LevelsAreMeanAbsoluteValuesPerSide) {
  Mod* song = MixerSong(0, 1);
  songs.push_back(song);
  Start(song);
  const int16_t left[4] = {100, -300, 50, -50}, right[4] = {-8, 8, 0, 3};
  for (int i = 0; i < 4; i++) ptrVoices[0][2 * i] = left[i] * 2, ptrVoices[0][2 * i + 1] = right[i] * 2;
  base = 4;
  ValueLeft = ValueRight = -1;
  MixNext(4);
  EXPECT_EQ(ValueLeft.load(), -1);  // not measured while GET_EQUALIZER is 0
  GET_EQUALIZER = 1;
  for (int i = 0; i < 4; i++) ptrVoices[0][2 * i] = left[i] * 2, ptrVoices[0][2 * i + 1] = right[i] * 2;
  base = 4;
  MixNext(4);
  EXPECT_EQ(ValueLeft.load(), 500 / 4);
  EXPECT_EQ(ValueRight.load(), 19 / 4);
}

// --- the player's thread on a loopback device ---

ALint MixerSourceInt(ALenum what) {
  ALint v = 0;
  ALuint source = source_secondary.load();
  if (source) alGetSourcei(source, what, &v);
  return v;
}

// The loopback device needs no sound server: keeping OpenAL from probing one
// also keeps the server library's own threads out of the race checks.
void MixerNoSoundServer() { setenv("ALSOFT_DRIVERS", "null", 0); }

// Loudest sample; the device dithers its output, so silence reads as a few units.
int MixerPeak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

template <typename F>
bool MixerWaitFor(F done) {
  for (int i = 0; i < 4000; i++) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void MixerListForPlayer(std::vector<Mod*> list) {
  std::lock_guard<std::mutex> hold(PlayerLock());
  for (size_t i = 0; i < list.size(); i++) Liste_mods[i] = list[i];
  plusieurs_mod = 1;
  Liste_mods_nm.store(static_cast<int>(list.size()), std::memory_order_release);
  SONG.store(list[0], std::memory_order_release);
}

// True once the thread has refilled: one processed buffer and three queued.
bool MixerRefilled() { return MixerSourceInt(AL_BUFFERS_PROCESSED) <= 1 && MixerSourceInt(AL_BUFFERS_QUEUED) == 3; }

bool MixerStreamFresh() {
  return MixerSourceInt(AL_BUFFERS_QUEUED) == 3 && MixerSourceInt(AL_BUFFERS_PROCESSED) == 0 &&
         MixerSourceInt(AL_SOURCE_STATE) == AL_PLAYING;
}

TEST(SoundThreadsMixer, StreamRefillsSuspendsResumesAndStops) {
  MixerNoSoundServer();
  soundtest::LoopbackContext al;
  ASSERT_TRUE(al.ok());
  MixerListForPlayer({MixerSong(8000)});
  InitModPlayer();
  ASSERT_TRUE(ModPlayerRunning());
  ASSERT_TRUE(MixerWaitFor(MixerStreamFresh));

  // Played in 0.1 s steps, the thread keeps one processed buffer and refills the rest.
  for (int step = 0; step < 5; step++) {
    std::vector<int16_t> got = soundtest::RenderLoopback(MIX_STREAM_FRAMES);
    EXPECT_TRUE(MixerWaitFor(MixerRefilled)) << step;
    EXPECT_GT(MixerPeak(got), 1000) << step;
  }

  // Suspended, the stream drains; resumed, it starts again on three fresh buffers.
  SuspendModPlayer();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  soundtest::RenderLoopback(4 * MIX_STREAM_FRAMES);
  EXPECT_TRUE(MixerWaitFor([] { return MixerSourceInt(AL_SOURCE_STATE) == AL_STOPPED; }));
  ResumeModPlayer();
  EXPECT_TRUE(MixerWaitFor(MixerStreamFresh));

  // Resumed before the thread looked, a suspension rebuilds the stream all the same.
  for (int step = 0; step < 2; step++) {
    soundtest::RenderLoopback(MIX_STREAM_FRAMES);
    EXPECT_TRUE(MixerWaitFor(MixerRefilled)) << step;
  }
  SuspendModPlayer();
  ResumeModPlayer();
  EXPECT_TRUE(MixerWaitFor(MixerStreamFresh));

  HandSongToPlayer(MixerSong(0));  // dropped from the list during play: freed at shutdown
  FreeModPlayer();
  EXPECT_FALSE(ModPlayerRunning());
  EXPECT_EQ(TERMINATED.load(), 1);
  EXPECT_EQ(source_secondary.load(), 0u);
  EXPECT_EQ(Liste_mods_nm.load(), 0);
  EXPECT_EQ(Liste_mods[0], nullptr);
  EXPECT_EQ(SONG.load(), nullptr);
  EXPECT_EQ(Saturation, nullptr);
  EXPECT_EQ(ptrVoices[0], nullptr);
}

TEST(SoundThreadsMixer, PlayerStartedWithoutASongPlaysTheFirstListed) {
  MixerNoSoundServer();
  soundtest::LoopbackContext al;
  ASSERT_TRUE(al.ok());
  SONG = nullptr;
  Liste_mods_nm = 0;
  plusieurs_mod = 1;
  InitModPlayer();
  ASSERT_TRUE(MixerWaitFor(MixerStreamFresh));
  EXPECT_LE(MixerPeak(soundtest::RenderLoopback(MIX_STREAM_FRAMES)), 4);
  MixerListForPlayer({MixerSong(8000)});
  int peak = 0;
  for (int step = 0; step < 10 && peak <= 1000; step++) {
    MixerWaitFor(MixerRefilled);
    peak = MixerPeak(soundtest::RenderLoopback(MIX_STREAM_FRAMES));
  }
  EXPECT_GT(peak, 1000);
  FreeModPlayer();
  EXPECT_EQ(SONG.load(), nullptr);
}

TEST(SoundThreadsMixer, WithoutAContextThePlayerStartsAndStops) {
  ASSERT_EQ(alcGetCurrentContext(), nullptr);
  MixerListForPlayer({MixerSong(8000)});
  const std::string capture = testing::TempDir() + "velmora_mixer_capture.wav";
  SaveToWav(capture.c_str());
  InitModPlayer();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  FreeModPlayer();
  EXPECT_EQ(TERMINATED.load(), 1);
  EXPECT_EQ(SONG.load(), nullptr);
  // The capture open at shutdown is finished: the three blocks mixed at the start.
  EXPECT_EQ(f_save_to_wav, nullptr);
  std::ifstream in(capture, std::ios::binary);
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(file.size(), 44u + 3u * 17640u);
  EXPECT_EQ(file[40] | file[41] << 8 | file[42] << 16 | file[43] << 24, 3 * 17640);
}

}  // namespace
