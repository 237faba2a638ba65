// Rendering songs held in memory beside the live player, and the WAV capture
// of the live output.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sound/mixer.h"
#include "sound/periods.h"
#include "sound/playstate.h"
#include "sound/render.h"
#include "sound/songlist.h"
#include "sound_loopback.h"
#include "sound_songs.h"

namespace {

std::vector<char> RenderFixture(const char* name) {
  std::ifstream in(std::string(VELMORA_FIXTURES "/sound/") + name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

std::vector<unsigned char> RenderReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

uint32_t RenderLE32(const std::vector<unsigned char>& b, size_t at) {
  return b.size() < at + 4 ? 0 : b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

std::string RenderTemp(const char* name) { return testing::TempDir() + "velmora_render_" + name; }

std::string RenderCommand(const std::string& command) {
  std::string text;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return text;
  char line[256];
  while (fgets(line, sizeof(line), p)) text += line;
  pclose(p);
  return text;
}

bool RenderHasTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Player state as InitModPlayer leaves it, without the thread.
class RenderState : public testing::Test {
 protected:
  void SetUp() override {
    CalculesPeriodes();
    PrecalcSaturation();
    for (int16_t*& v : ptrVoices) v = static_cast<int16_t*>(calloc(VOICE_BUFFER_SAMPLES, sizeof(int16_t)));
    base = 0;
    LEN_TICK = 882;
    frequencegenerale = 50.0f;
    pattern = raw = ticks = 0;
    MASTERVOLUME = 1.0f;
    VOLUMEOP = -1;
    SETMOD = -1;
    plusieurs_mod = 0;
    SONG = nullptr;
  }
  void TearDown() override {
    CloseSaveToWav();
    VOLUMEOP = -1;
    MASTERVOLUME = 1.0f;
    for (int16_t*& v : ptrVoices) {
      free(v);
      v = nullptr;
    }
    SONG = nullptr;
  }
};

TEST_F(RenderState, MixNextGenerateMixesWithoutVolumeOperations) {
  Mod* song = soundtest::NewSong(2, 1);
  soundtest::SetSample(song, 1, soundtest::Flat(1000, 8000), 64, 0, 1000);
  soundtest::SetCell(song, 0, 0, 1, 37, 1);
  PlayingInitSt(song);
  Voices[0].speed = 6;
  SetPlayerVolume(3);  // would silence the live mixer at its next tick
  const int16_t* out = MixNextGenerate(song, 4410);
  EXPECT_EQ(VOLUMEOP.load(), 3);
  int peak = 0;
  for (int i = 0; i < 2 * 4410; i++) peak = std::max(peak, std::abs(static_cast<int>(out[i])));
  EXPECT_GT(peak, 1000);
  EXPECT_EQ(base, 5 * 882 - 4410);

  // No voices: a silent block.
  song->nChannels = 0;
  PlayingInitSt(song);
  out = MixNextGenerate(song, 4410);
  bool silent = true;
  for (int i = 0; i < 2 * 4410; i++) silent = silent && out[i] == 0;
  EXPECT_TRUE(silent);
  FreeModSong(song);
}

TEST_F(RenderState, RenderLengths) {
  std::vector<char> mod = RenderFixture("mixer_song.mod");
  ASSERT_FALSE(mod.empty());
  const short untouched = 0x1234;
  struct Case { const char* name; std::vector<char> data; int start, seconds, whole; size_t room; int frames; };
  std::vector<char> truncated(mod.begin(), mod.begin() + 600);
  std::vector<char> noise(4000, 'x');
  Case cases[] = {
      {"first pattern", mod, 0, 10, 0, 441000, 64 * 6 * 882},
      {"second pattern", mod, 1, 10, 0, 441000, 64 * 6 * 882},
      {"pattern longer than asked", mod, 0, 2, 0, 441000, 88200},
      {"whole seconds", mod, 0, 10, 1, 441000, 441000},
      {"whole seconds, less room", mod, 0, 10, 1, 50000, 50000},
      {"seconds 0", mod, 0, 0, 1, 441000, 0},
      {"start at the song's end", mod, 2, 10, 1, 441000, 0},
      {"start before the song", mod, -1, 10, 1, 441000, 0},
      {"truncated song", truncated, 0, 10, 1, 441000, 0},
      {"no song", noise, 0, 10, 1, 441000, 0},
  };
  std::vector<short> out(441000 * 2 + 2);
  for (const Case& c : cases) {
    std::fill(out.begin(), out.end(), untouched);
    int frames = GenerateSoundFromBuffer(c.data.data(), c.data.size(), c.start, out.data(), c.room, c.seconds, c.whole);
    EXPECT_EQ(frames, c.frames) << c.name;
    bool after = true;
    for (size_t i = 2 * static_cast<size_t>(c.frames); i < out.size(); i++) after = after && out[i] == untouched;
    EXPECT_TRUE(after) << c.name;
  }
}

// A song whose first pattern a break (Dxx) or a position jump (Bxx) leaves at a
// row: the pattern ends there, in each format (speed 6 at 125 beats a minute:
// 6 ticks of 882 frames a row). The cells written into the fixtures' bytes:
// a MOD cell at 1084 + 4 (4 row + channel), its effect in the low nibble of
// byte 2; an XM cell at 345 + 5 (8 row + channel), effect and parameter last.
TEST_F(RenderState, APatternLeftByABreakOrAJumpEnds) {
  std::vector<char> mod = RenderFixture("peers_notes.mod"), xm = RenderFixture("peers_notes.xm");
  ASSERT_EQ(std::string(mod.data() + 1080, 4), "M.K.");
  ASSERT_EQ(std::string(xm.data(), 17), "Extended Module: ");
  const auto modCell = [](std::vector<char> song, int row, int effect, int param) {
    char* cell = song.data() + 1084 + 4 * (4 * row + 0);
    cell[2] = static_cast<char>((cell[2] & 0xF0) | effect);
    cell[3] = static_cast<char>(param);
    return song;
  };
  const auto xmCell = [](std::vector<char> song, int row, int effect, int param) {
    char* cell = song.data() + 345 + 5 * (8 * row + 1);
    cell[3] = static_cast<char>(effect);
    cell[4] = static_cast<char>(param);
    return song;
  };
  const int row = 6 * 882;
  struct Case { const char* name; std::vector<char> data; int whole, frames; };
  const Case cases[] = {
      {"MOD, no effect", mod, 0, 64 * row},
      {"MOD, break on row 20", modCell(mod, 20, 13, 0), 0, 21 * row},
      {"MOD, break to row 5 of the next", modCell(mod, 20, 13, 5), 0, 21 * row},
      {"MOD, jump on row 9", modCell(mod, 9, 11, 1), 0, 10 * row},
      {"MOD, jump back to itself", modCell(mod, 9, 11, 0), 0, 10 * row},
      {"MOD, break, whole seconds", modCell(mod, 20, 13, 0), 1, 441000},
      {"XM, no effect", xm, 0, 64 * row},
      {"XM, break on row 20", xmCell(xm, 20, 13, 0), 0, 21 * row},
      {"XM, jump on row 9", xmCell(xm, 9, 11, 1), 0, 10 * row},
  };
  std::vector<short> out(441000 * 2);
  for (const Case& c : cases)
    EXPECT_EQ(GenerateSoundFromBuffer(c.data.data(), c.data.size(), 0, out.data(), 441000, 10, c.whole), c.frames)
        << c.name;
}

TEST_F(RenderState, LivePlayerGoesOnAsItWas) {
  std::vector<char> mod = RenderFixture("mixer_song.mod");
  Mod* live = soundtest::NewSong(6, 3, 64, true);
  for (int c = 0; c < 32; c++) live->channelPan[c] = c / 40.0f;
  PlayingInitSt(live);
  SONG = live;
  for (int v = 0; v < PLAYER_VOICES; v++) {
    Voices[v].period = 300 + v;
    Voices[v].position = 1.5f * v;
    Voices[v].volume = v;
    ptrVoices[v][0] = static_cast<int16_t>(v + 1);
  }
  pattern = 2, raw = 17, ticks = 3, base = 77, NVoices = 6;
  MASTERVOLUME = 0.4f;
  SetTempo(90);
  SetMod(1);  // a switch asked for before the render
  std::vector<Voice> voices(Voices, Voices + PLAYER_VOICES);
  std::vector<int16_t*> buffers(ptrVoices, ptrVoices + PLAYER_VOICES);
  std::vector<float> pans(pan, pan + PLAYER_VOICES);
  const int lenTick = LEN_TICK;

  std::vector<short> out(44100 * 2 * 3);
  ASSERT_EQ(GenerateSoundFromBuffer(mod.data(), mod.size(), 0, out.data(), 44100 * 3, 3, 1), 44100 * 3);
  EXPECT_EQ(0, memcmp(voices.data(), Voices, sizeof(Voices)));
  EXPECT_EQ(buffers, std::vector<int16_t*>(ptrVoices, ptrVoices + PLAYER_VOICES));
  EXPECT_EQ(pans, std::vector<float>(pan, pan + PLAYER_VOICES));
  for (int v = 0; v < PLAYER_VOICES; v++) EXPECT_EQ(ptrVoices[v][0], v + 1) << v;
  EXPECT_EQ(pattern, 2);
  EXPECT_EQ(raw, 17);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(base, 77);
  EXPECT_EQ(NVoices, 6);
  EXPECT_EQ(LEN_TICK, lenTick);
  EXPECT_FLOAT_EQ(MASTERVOLUME, 0.4f);
  EXPECT_EQ(SETMOD.load(), 1);
  EXPECT_EQ(SONG.load(), live);
  SETMOD = -1;
  FreeModSong(live);
}

TEST_F(RenderState, CaptureOfOneSecondReadsBackInWaveAndSox) {
  ASSERT_TRUE(RenderHasTool("sox")) << "sox is missing: install it with tools/dev.sh";
  Mod* song = soundtest::NewSong(2, 1);
  soundtest::SetSample(song, 1, soundtest::Flat(1000, 8000), 64, 0, 1000);
  soundtest::SetCell(song, 0, 0, 0, 37, 1);
  SONG = song;
  PlayingInit();
  Voices[0].speed = 6;
  const std::string path = RenderTemp("capture.wav");
  SaveToWav(path.c_str());
  ASSERT_NE(f_save_to_wav, nullptr);
  std::vector<int16_t> mixed;
  for (int block = 0; block < 10; block++) {
    std::lock_guard<std::mutex> hold(PlayerLock());
    const int16_t* out = MixNext(4410);
    mixed.insert(mixed.end(), out, out + 2 * 4410);
  }
  MixNextGenerate(song, 4410);  // a render writes nothing to the capture
  CloseSaveToWav();
  EXPECT_EQ(f_save_to_wav, nullptr);
  std::vector<unsigned char> file = RenderReadFile(path);
  ASSERT_EQ(file.size(), 44u + 176400u);
  EXPECT_EQ(RenderLE32(file, 4), 176436u);
  EXPECT_EQ(RenderLE32(file, 40), 176400u);

  EXPECT_EQ(RenderCommand("/usr/bin/python3 -c \"import wave; w = wave.open('" + path +
                          "'); print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())\""),
            "2 2 44100 44100\n");
  const std::string raw = RenderTemp("capture.raw");
  ASSERT_EQ(std::system(("sox " + path + " -t raw -e signed -b 16 -L " + raw).c_str()), 0);
  std::vector<unsigned char> samples = RenderReadFile(raw);
  ASSERT_EQ(samples.size(), mixed.size() * 2);
  bool same = true;
  for (size_t i = 0; i < mixed.size(); i++)
    same = same && static_cast<int16_t>(samples[2 * i] | samples[2 * i + 1] << 8) == mixed[i];
  EXPECT_TRUE(same);
  FreeModSong(song);
}

TEST_F(RenderState, CaptureStopsOnASecondOpenAWriteErrorAndTheLargestSize) {
  Mod* song = soundtest::NewSong(1, 1);
  SONG = song;
  PlayingInit();
  Voices[0].speed = 6;
  auto mix = [] {
    std::lock_guard<std::mutex> hold(PlayerLock());
    MixNext(4410);
  };
  // A second capture finishes the first.
  const std::string first = RenderTemp("first.wav"), second = RenderTemp("second.wav");
  SaveToWav(first.c_str());
  mix();
  SaveToWav(second.c_str());
  mix();
  mix();
  CloseSaveToWav();
  std::vector<unsigned char> a = RenderReadFile(first), b = RenderReadFile(second);
  EXPECT_EQ(a.size(), 44u + 17640u);
  EXPECT_EQ(RenderLE32(a, 40), 17640u);
  EXPECT_EQ(RenderLE32(a, 4), 17676u);
  EXPECT_EQ(b.size(), 44u + 2 * 17640u);
  EXPECT_EQ(RenderLE32(b, 40), 2 * 17640u);

  // A file that cannot be written stops the capture; mixing goes on.
  SaveToWav("/dev/full");
  mix();
  EXPECT_EQ(f_save_to_wav, nullptr);
  SaveToWav("/no/such/folder/capture.wav");
  EXPECT_EQ(f_save_to_wav, nullptr);
  mix();

  // The capture ends at the largest size a 32-bit header holds.
  const std::string big = RenderTemp("big.wav");
  SaveToWav(big.c_str());
  len_save_to_wav = WAV_CAPTURE_MAX_BYTES - 40;
  mix();
  EXPECT_EQ(f_save_to_wav, nullptr);
  std::vector<unsigned char> c = RenderReadFile(big);
  EXPECT_EQ(c.size(), 44u + 40u);
  EXPECT_EQ(RenderLE32(c, 40), WAV_CAPTURE_MAX_BYTES);
  EXPECT_EQ(RenderLE32(c, 4), WAV_CAPTURE_MAX_BYTES + 36);
  FreeModSong(song);
}

// --- renders beside the live player's thread ---

int RenderSourceInt(ALenum what) {
  ALint v = 0;
  ALuint source = source_secondary.load();
  if (source) alGetSourcei(source, what, &v);
  return v;
}

// True once the thread has refilled: one processed buffer and three queued.
bool RenderRefilled() { return RenderSourceInt(AL_BUFFERS_PROCESSED) <= 1 && RenderSourceInt(AL_BUFFERS_QUEUED) == 3; }

template <typename F>
bool RenderWaitFor(F done) {
  for (int i = 0; i < 4000; i++) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(SoundThreadsMixerRender, LiveStreamMatchesARenderOfTheSameSong) {
  std::vector<char> mod = RenderFixture("mixer_song.mod");
  setenv("ALSOFT_DRIVERS", "null", 0);  // no sound server threads in the race checks
  soundtest::LoopbackContext al;
  ASSERT_TRUE(al.ok());
  InitMods();
  ASSERT_EQ(AddMusicMem(mod.data(), mod.size()), 0);
  VOLUMEOP = -1;
  MASTERVOLUME = 1.0f;
  InitModPlayer();
  ASSERT_TRUE(RenderWaitFor(
      [] { return RenderSourceInt(AL_BUFFERS_QUEUED) == 3 && RenderSourceInt(AL_SOURCE_STATE) == AL_PLAYING; }));
  const int steps = 30;
  std::vector<int16_t> live;
  for (int step = 0; step < steps; step++) {
    std::vector<int16_t> got = soundtest::RenderLoopback(MIX_STREAM_FRAMES);
    live.insert(live.end(), got.begin(), got.end());
    ASSERT_TRUE(RenderWaitFor(RenderRefilled)) << step;
  }
  // Rendered while the thread plays on.
  std::vector<short> rendered(44100 * 2 * 3);
  ASSERT_EQ(GenerateSoundFromBuffer(mod.data(), mod.size(), 0, rendered.data(), 44100 * 3, 3, 1), 44100 * 3);
  // The device delays its output by a few dozen frames: compare at the best
  // small lag.
  double best = 0;
  const size_t n = live.size() - 2 * 128;
  for (size_t lag = 0; lag < 128; lag++)
    best = std::max(best, soundtest::Correlation(live.data() + 2 * lag, rendered.data(), n));
  EXPECT_GT(best, 0.99);
  // The player keeps going after the render.
  for (int step = 0; step < 3; step++) {
    soundtest::RenderLoopback(MIX_STREAM_FRAMES);
    EXPECT_TRUE(RenderWaitFor(RenderRefilled)) << step;
  }
  FreeModPlayer();
}

}  // namespace
