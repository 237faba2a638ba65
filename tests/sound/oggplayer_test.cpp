// The Ogg Vorbis music player: blocks decoded from memory against oggdec's
// output of the same files, looping, volume and levels, refused and damaged
// streams, files, and the streaming thread on a loopback device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <AL/al.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "sound/oggplayer.h"
#include "sound/playstate.h"
#include "sound_loopback.h"
#include "temp_dir.h"

namespace {

std::string OgpPath(const char* name) { return std::string(VELMORA_FIXTURES) + "/sound/" + name; }

std::vector<unsigned char> OgpBytes(const char* name) { return ReadBytes(OgpPath(name)); }

// oggdec's raw 16-bit little-endian output of a fixture.
std::vector<int16_t> OgpOggdec(const char* name) {
  if (system("command -v oggdec > /dev/null 2>&1") != 0) {
    ADD_FAILURE() << "oggdec is missing: install vorbis-tools (tools/dev.sh does)";
    return {};
  }
  TempDir dir;
  const std::string out = dir.File("out.raw");
  const std::string command = "oggdec -Q -R -o '" + out + "' '" + OgpPath(name) + "'";
  EXPECT_EQ(system(command.c_str()), 0) << command;
  const std::vector<unsigned char> raw = ReadBytes(out);
  std::vector<int16_t> samples(raw.size() / 2);
  for (size_t i = 0; i < samples.size(); i++)
    samples[i] = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
  return samples;
}

bool OgpOpen(const std::vector<unsigned char>& bytes, int loop) {
  unsigned char* block = static_cast<unsigned char*>(malloc(bytes.size() + 1));
  if (!bytes.empty()) memcpy(block, bytes.data(), bytes.size());
  return OGG_OpenDecoder(block, static_cast<uint32_t>(bytes.size()), loop);
}

std::vector<int16_t> OgpBlock() {
  const int16_t* block = OGG_MixNext(OGG_BLOCK_FRAMES);
  return block ? std::vector<int16_t>(block, block + 2 * OGG_BLOCK_FRAMES) : std::vector<int16_t>();
}

bool OgpSilent(const std::vector<int16_t>& block) {
  for (int16_t s : block)
    if (s != 0) return false;
  return true;
}

// The decoder session of a test, released at its end with the level and
// volume settings put back.
struct OgpSession {
  ~OgpSession() {
    OGG_CloseDecoder();
    OGG_SetVolume(1.0f);
    GET_EQUALIZER = 0;
  }
};

TEST(OggPlayer, BlocksEqualOggdecAndTheEndIsFollowedBySilence) {
  const std::vector<int16_t> ref = OgpOggdec("oggplayer_stereo.ogg");
  ASSERT_EQ(ref.size(), 46305u * 2);  // 1.05 s
  OgpSession session;
  ASSERT_TRUE(OgpOpen(OgpBytes("oggplayer_stereo.ogg"), 0));
  EXPECT_EQ(OGG_Rate, 44100);
  EXPECT_EQ(OGG_Channels, 2);
  for (int b = 0; b < 10; b++) {
    const std::vector<int16_t> block = OgpBlock();
    ASSERT_TRUE(std::equal(block.begin(), block.end(), ref.begin() + b * 2 * OGG_BLOCK_FRAMES)) << "block " << b;
    EXPECT_EQ(OGG_Status, 1);
  }
  const std::vector<int16_t> last = OgpBlock();  // 0.05 s of audio, then silence
  EXPECT_TRUE(std::equal(last.begin(), last.begin() + 2 * 2205, ref.begin() + 2 * 44100));
  EXPECT_TRUE(OgpSilent(std::vector<int16_t>(last.begin() + 2 * 2205, last.end())));
  EXPECT_FALSE(OgpSilent(std::vector<int16_t>(last.begin(), last.begin() + 2 * 2205)));
  EXPECT_EQ(OGG_Status, 0);
  EXPECT_EQ(oggdataActual.data, nullptr);  // the compressed bytes are released at the end
  for (int b = 0; b < 3; b++) EXPECT_TRUE(OgpSilent(OgpBlock()));
}

TEST(OggPlayer, LoopingRestartsWithoutAGap) {
  const std::vector<int16_t> ref = OgpOggdec("oggplayer_stereo.ogg");
  ASSERT_FALSE(ref.empty());
  OgpSession session;
  ASSERT_TRUE(OgpOpen(OgpBytes("oggplayer_stereo.ogg"), 1));
  const size_t frames = ref.size() / 2;
  for (int b = 0; b < 25; b++) {  // two passes and a half
    const std::vector<int16_t> block = OgpBlock();
    for (int i = 0; i < OGG_BLOCK_FRAMES; i++) {
      const size_t f = (static_cast<size_t>(b) * OGG_BLOCK_FRAMES + i) % frames;
      ASSERT_EQ(block[2 * i], ref[2 * f]) << "block " << b << " frame " << i;
      ASSERT_EQ(block[2 * i + 1], ref[2 * f + 1]) << "block " << b << " frame " << i;
    }
  }
  EXPECT_EQ(OGG_Status, 1);
}

TEST(OggPlayer, MonoStreamKeepsItsRateAndFillsBothChannels) {
  const std::vector<int16_t> ref = OgpOggdec("oggplayer_mono.ogg");
  ASSERT_EQ(ref.size(), 11025u);  // 0.5 s at 22,050 Hz
  OgpSession session;
  ASSERT_TRUE(OgpOpen(OgpBytes("oggplayer_mono.ogg"), 0));
  EXPECT_EQ(OGG_Rate, 22050);
  EXPECT_EQ(OGG_Channels, 1);
  for (int b = 0; b < 4; b++) {
    const std::vector<int16_t> block = OgpBlock();
    for (int i = 0; i < OGG_BLOCK_FRAMES; i++) {
      const size_t f = static_cast<size_t>(b) * OGG_BLOCK_FRAMES + i;
      const int16_t want = f < ref.size() ? ref[f] : 0;
      ASSERT_EQ(block[2 * i], want) << "block " << b << " frame " << i;
      ASSERT_EQ(block[2 * i + 1], want) << "block " << b << " frame " << i;
    }
  }
  EXPECT_EQ(OGG_Status, 0);
}

TEST(OggPlayer, VolumeActsFromTheNextBlockAndSaturates) {
  const std::vector<int16_t> ref = OgpOggdec("oggplayer_stereo.ogg");
  ASSERT_FALSE(ref.empty());
  OgpSession session;
  ASSERT_TRUE(OgpOpen(OgpBytes("oggplayer_stereo.ogg"), 0));
  OgpBlock();
  OGG_SetVolume(0.5f);
  const std::vector<int16_t> half = OgpBlock();
  for (size_t i = 0; i < half.size(); i++) ASSERT_EQ(half[i], ref[half.size() + i] / 2) << i;
  OGG_SetVolume(2.0f);
  const std::vector<int16_t> twice = OgpBlock();
  bool top = false, bottom = false;
  for (size_t i = 0; i < twice.size(); i++) {
    const int want = std::max(-32768, std::min(32767, 2 * ref[2 * half.size() + i]));
    ASSERT_EQ(twice[i], want) << i;
    top = top || twice[i] == 32767;
    bottom = bottom || twice[i] == -32768;
  }
  EXPECT_TRUE(top && bottom);
}

TEST(OggPlayer, VolumeTruncatesTowardZeroAndSaturatesAnyFactor) {
  OgpSession session;
  ASSERT_TRUE(OgpOpen(OgpBytes("oggplayer_stereo.ogg"), 0));
  const int16_t in[6] = {32767, -32768, 1001, -1001, 3, -3};
  const struct {
    float volume;
    int16_t out[6];
  } cases[] = {
      {0.5f, {16383, -16384, 500, -500, 1, -1}},
      {2.0f, {32767, -32768, 2002, -2002, 6, -6}},
      {-1.0f, {-32767, 32767, -1001, 1001, -3, 3}},
      {1e30f, {32767, -32768, 32767, -32768, 32767, -32768}},
      {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    memcpy(OGG_Buffer, in, sizeof in);
    OGG_Buffer[6] = 1234;  // past the frames asked for
    OGG_SetVolume(c.volume);
    OGG_ApplyVolume(3);
    for (int i = 0; i < 6; i++) EXPECT_EQ(OGG_Buffer[i], c.out[i]) << "volume " << c.volume << " sample " << i;
    EXPECT_EQ(OGG_Buffer[6], 1234);
  }
}

TEST(OggPlayer, LevelsAreTheMeanAbsoluteSampleOfEachSide) {
  const std::vector<int16_t> ref = OgpOggdec("oggplayer_stereo.ogg");
  ASSERT_FALSE(ref.empty());
  OgpSession session;
  ASSERT_TRUE(OgpOpen(OgpBytes("oggplayer_stereo.ogg"), 0));
  GET_EQUALIZER = 1;
  OgpBlock();
  long left = 0, right = 0;
  for (int i = 0; i < OGG_BLOCK_FRAMES; i++) left += std::abs(ref[2 * i]), right += std::abs(ref[2 * i + 1]);
  EXPECT_EQ(ValueLeft, left / OGG_BLOCK_FRAMES);
  EXPECT_EQ(ValueRight, right / OGG_BLOCK_FRAMES);
  EXPECT_GT(ValueLeft, ValueRight);  // 20,000 against 12,000
}

TEST(OggPlayer, StreamsThatCannotPlayAreRefusedWithNothingHeld) {
  const std::vector<unsigned char> stereo = OgpBytes("oggplayer_stereo.ogg");
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"six channels", OgpBytes("oggplayer_six.ogg")},
      {"no bytes", {}},
      {"not Ogg", std::vector<unsigned char>(5000, 0x41)},
      {"headers cut", std::vector<unsigned char>(stereo.begin(), stereo.begin() + 100)},
  };
  for (const auto& c : cases) {
    for (int loop = 0; loop < 2; loop++) {
      EXPECT_FALSE(OgpOpen(c.bytes, loop)) << c.what;
      EXPECT_EQ(OGG_Buffer, nullptr) << c.what;
      EXPECT_EQ(oggdataActual.data, nullptr) << c.what;
      EXPECT_EQ(OGG_Status, 0) << c.what;
      std::vector<unsigned char> copy = c.bytes;
      EXPECT_EQ(OGG_PlayMem(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()), loop), nullptr);
      EXPECT_EQ(OGG_Playing, 0) << c.what;
    }
  }
}

TEST(OggPlayer, LoopingStreamWithoutAudioStops) {
  for (int loop = 0; loop < 2; loop++) {
    OgpSession session;
    ASSERT_TRUE(OgpOpen(OgpBytes("oggplayer_empty.ogg"), loop));
    EXPECT_TRUE(OgpSilent(OgpBlock()));
    EXPECT_EQ(OGG_Status, 0) << "loop " << loop;
    EXPECT_TRUE(OgpSilent(OgpBlock()));
  }
}

TEST(OggPlayer, DamagedStreamsEndInSilence) {
  const std::vector<unsigned char> stereo = OgpBytes("oggplayer_stereo.ogg");
  std::vector<unsigned char> cut(stereo.begin(), stereo.begin() + stereo.size() / 2);
  std::vector<unsigned char> scrambled = stereo;
  for (size_t i = 4500; i < 4600 && i < scrambled.size(); i++) scrambled[i] ^= 0x5A;
  const struct {
    const char* what;
    const std::vector<unsigned char>& bytes;
  } cases[] = {{"cut in half", cut}, {"scrambled page", scrambled}};
  for (const auto& c : cases) {
    for (int loop = 0; loop < 2; loop++) {
      OgpSession session;
      if (!OgpOpen(c.bytes, loop)) continue;
      bool ended = false;
      for (int b = 0; b < 30; b++) {
        const std::vector<int16_t> block = OgpBlock();
        ASSERT_EQ(block.size(), 2u * OGG_BLOCK_FRAMES);
        if (ended) {
          EXPECT_TRUE(OgpSilent(block)) << c.what << " block " << b;
        }
        ended = ended || OGG_Status == 0;
      }
      if (loop == 0) {
        EXPECT_TRUE(ended) << c.what;
      }
    }
  }
}

TEST(OggPlayer, ShortAndOversizedRequestsStayInTheBlock) {
  const std::vector<int16_t> ref = OgpOggdec("oggplayer_stereo.ogg");
  ASSERT_FALSE(ref.empty());
  OgpSession session;
  ASSERT_TRUE(OgpOpen(OgpBytes("oggplayer_stereo.ogg"), 0));
  const int16_t* block = OGG_MixNext(100);
  EXPECT_TRUE(std::equal(block, block + 200, ref.begin()));
  block = OGG_MixNext(1 << 20);  // one whole block at most
  EXPECT_TRUE(std::equal(block, block + 2 * OGG_BLOCK_FRAMES, ref.begin() + 200));
  EXPECT_NE(OGG_MixNext(-5), nullptr);
}

TEST(OggPlayer, FilesMustBeRegular) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.ogg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = dir.File("missing.ogg");
  const std::string huge = dir.File("huge.ogg");  // sparse: nothing of it is read
  FILE* f = fopen(huge.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(OGG_FILE_MAX_BYTES) + 1), 0);
  std::string fixture = OgpPath("oggplayer_stereo.ogg");
  EXPECT_EQ(OGG_FileExist(fixture.c_str()), 1);
  EXPECT_EQ(OGG_FileExist(huge.c_str()), 1);
  for (const std::string& bad : {missing, fifo, dir.path, huge}) {
    if (bad != huge) {
      EXPECT_EQ(OGG_FileExist(bad.c_str()), 0) << bad;
    }
    std::string path = bad;
    EXPECT_STREQ(OGG_Play(&path[0], 0), "File doesn't exist") << bad;
    EXPECT_EQ(OGG_Playing, 0);
    OGGFILEDATA stream = {reinterpret_cast<unsigned char*>(1), 7, 3};
    readOGGFILE(&path[0], &stream);
    EXPECT_EQ(stream.data, nullptr);
    EXPECT_EQ(stream.size, 0u);
  }
  OGGFILEDATA stream = {};
  readOGGFILE(&fixture[0], &stream);
  EXPECT_EQ(stream.size, OgpBytes("oggplayer_stereo.ogg").size());
  EXPECT_EQ(stream.pos, 0u);
  free(stream.data);
}

// The loopback device needs no sound server: OpenAL probing one would start
// the server library's own threads. Effective before the first OpenAL call.
void OgpNoSoundServer() { setenv("ALSOFT_DRIVERS", "null", 0); }

// Lets the thread catch up: at least two blocks queued ahead of what was rendered.
bool OgpWaitAhead() {
  for (int i = 0; i < 50000; i++) {
    const ALuint source = OGG_Source.load(std::memory_order_acquire);
    if (source != 0) {
      ALint queued = 0, processed = 0;
      alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
      alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
      if (queued - processed >= 2) return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

// The player's output on the loopback device in 0.1 s steps.
std::vector<int16_t> OgpRenderSteps(int steps, void (*midway)() = nullptr) {
  std::vector<int16_t> out;
  for (int s = 0; s < steps; s++) {
    EXPECT_TRUE(OgpWaitAhead()) << "step " << s;
    const std::vector<int16_t> step = soundtest::RenderLoopback(OGG_BLOCK_FRAMES);
    out.insert(out.end(), step.begin(), step.end());
    if (midway && s == steps / 2) midway();
  }
  return out;
}

std::vector<int16_t> OgpChannel(const std::vector<int16_t>& frames, int c, size_t from, size_t count) {
  std::vector<int16_t> out;
  for (size_t f = from; f < from + count && 2 * f + 1 < frames.size(); f++) out.push_back(frames[2 * f + c]);
  return out;
}

// The best correlation of the rendered channel against the reference over
// output delays of 0 to 255 frames (the device's mixer delays its output), and
// that delay.
double OgpBestCorrelation(const std::vector<int16_t>& rendered, int c, const std::vector<int16_t>& want, size_t n,
                          int* lag) {
  double best = -1;
  for (int d = 0; d < 256; d++) {
    const std::vector<int16_t> a = OgpChannel(rendered, c, d, n);
    if (a.size() < n) break;
    const double r = soundtest::Correlation(a.data(), want.data(), n);
    if (r > best) best = r, *lag = d;
  }
  return best;
}

TEST(SoundThreadsOggPlayer, StreamSoundsAsTheDecoderAloneAndRefusesASecondStart) {
  OgpNoSoundServer();
  soundtest::LoopbackSound sound;
  ASSERT_TRUE(sound.ok);
  std::vector<unsigned char> bytes = OgpBytes("oggplayer_stereo.ogg");
  std::vector<int16_t> ref;
  {
    OgpSession session;
    ASSERT_TRUE(OgpOpen(bytes, 0));
    for (int b = 0; b < 14; b++) {
      const std::vector<int16_t> block = OgpBlock();
      ref.insert(ref.end(), block.begin(), block.end());
    }
  }
  ASSERT_EQ(OGG_PlayMem(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), 0), nullptr);
  EXPECT_EQ(OGG_Playing, 1);
  const std::vector<int16_t> out = OgpRenderSteps(14, [] {
    std::vector<unsigned char> again = OgpBytes("oggplayer_stereo.ogg");
    EXPECT_STREQ(OGG_PlayMem(reinterpret_cast<char*>(again.data()), static_cast<int>(again.size()), 1),
                 "Close OGG player before");
    std::string path = OgpPath("oggplayer_mono.ogg");
    EXPECT_STREQ(OGG_Play(&path[0], 0), "Close OGG player before");
    EXPECT_FALSE(OgpOpen(again, 0));  // the thread's stream stays its own
  });
  const ALuint source = OGG_Source;
  OGG_Stop();
  EXPECT_EQ(OGG_Playing, 0);
  EXPECT_EQ(OGG_Source, 0u);
  EXPECT_EQ(alIsSource(source), AL_FALSE);
  EXPECT_EQ(OGG_Buffer, nullptr);
  ASSERT_EQ(out.size(), ref.size());
  const size_t audio = 46305;  // then silence, after the refused starts too
  for (int c = 0; c < 2; c++) {
    const std::vector<int16_t> b = OgpChannel(ref, c, 0, audio);
    int lag = 0;
    EXPECT_GT(OgpBestCorrelation(out, c, b, audio - 300, &lag), 0.99) << "channel " << c;
  }
  for (size_t i = 2 * (audio + 400); i < out.size(); i++) ASSERT_LE(std::abs(out[i]), 2) << i;  // dither only
}

TEST(SoundThreadsOggPlayer, MonoFilePlaysAtItsOwnSpeedOnBothSides) {
  OgpNoSoundServer();
  soundtest::LoopbackSound sound;
  ASSERT_TRUE(sound.ok);
  const std::vector<int16_t> mono = OgpOggdec("oggplayer_mono.ogg");
  ASSERT_EQ(mono.size(), 11025u);
  std::string path = OgpPath("oggplayer_mono.ogg");
  ASSERT_EQ(OGG_Play(&path[0], 0), nullptr);
  const std::vector<int16_t> out = OgpRenderSteps(8);
  OGG_Stop();
  // 22,050 Hz doubled: the sample halfway between two is their mean.
  std::vector<int16_t> want;
  for (size_t j = 0; j + 2 < 2 * mono.size(); j++)
    want.push_back(j % 2 ? static_cast<int16_t>((mono[j / 2] + mono[j / 2 + 1]) / 2) : mono[j / 2]);
  const size_t n = 19000;  // 0.43 s
  for (int c = 0; c < 2; c++) {
    int lag = 0;
    EXPECT_GT(OgpBestCorrelation(out, c, want, n, &lag), 0.99) << "channel " << c;
  }
  for (size_t f = 24000; f < out.size() / 2; f++) ASSERT_LE(std::abs(out[2 * f]), 2) << f;  // ended after 0.5 s
}

TEST(SoundThreadsOggPlayer, EveryStartIsReleasedOnceByStop) {
  OgpNoSoundServer();
  soundtest::LoopbackSound sound;
  ASSERT_TRUE(sound.ok);
  OGG_Stop();  // idle: nothing to do
  std::vector<unsigned char> bytes = OgpBytes("oggplayer_stereo.ogg");
  for (int round = 0; round < 3; round++) {
    ASSERT_EQ(OGG_PlayMem(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), 1), nullptr);
    if (round == 1) {
      EXPECT_TRUE(OgpWaitAhead());
    }
    OGG_Stop();
    EXPECT_EQ(OGG_Playing, 0);
    EXPECT_EQ(OGG_Source, 0u);
    EXPECT_EQ(OGG_Buffer, nullptr);
    EXPECT_EQ(OGG_BufferTmp, nullptr);
    EXPECT_EQ(oggdataActual.data, nullptr);
    OGG_Stop();
  }
}

TEST(SoundThreadsOggPlayer, WithoutAContextTheThreadIdlesUntilStopped) {
  OgpNoSoundServer();
  ASSERT_EQ(alcGetCurrentContext(), nullptr);
  std::vector<unsigned char> bytes = OgpBytes("oggplayer_stereo.ogg");
  ASSERT_EQ(OGG_PlayMem(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), 0), nullptr);
  EXPECT_EQ(OGG_Playing, 1);
  OGG_Stop();
  EXPECT_EQ(OGG_Playing, 0);
}

}  // namespace
