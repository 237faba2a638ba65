// Ogg Vorbis sounds decoded whole: the samples against oggdec's output of the
// same streams, the mixing of channels, the cap, and the sounds made of them.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sound/effects.h"
#include "sound/oggsound.h"
#include "sound/soundfiles.h"
#include "sound_loopback.h"
#include "temp_dir.h"

namespace {

std::vector<unsigned char> OggFixture(const std::string& name) {
  return ReadBytes(std::string(VELMORA_FIXTURES "/sound/") + name);
}

}  // namespace

TEST(OggSound, SamplesEqualOggdecsWithTheChannelsMixed) {
  const struct {
    const char* name;
    int channels, rate;
  } cases[] = {{"sounds_ogg_mono", 1, 44100},
               {"sounds_ogg_stereo", 2, 44100},
               {"sounds_ogg_22050", 1, 22050},
               {"sounds_ogg_three", 3, 44100},
               {"sounds_ogg_chain", 1, 44100}};  // two mono links, one after the other
  for (const auto& c : cases) {
    const std::vector<unsigned char> ogg = OggFixture(std::string(c.name) + ".ogg");
    const std::vector<unsigned char> dec = OggFixture(std::string(c.name) + ".s8");
    signed char* s = Load_OGGMem(reinterpret_cast<const char*>(ogg.data()), int(ogg.size()));
    ASSERT_NE(s, nullptr) << c.name;
    ASSERT_EQ(size_t(Size_OGG), dec.size() / c.channels) << c.name;
    EXPECT_EQ(NChannels_OGG, 1) << c.name;
    EXPECT_EQ(Rate_OGG, c.rate) << c.name;
    int wrong = 0;
    for (int i = 0; i < Size_OGG; i++) {
      const signed char* frame = reinterpret_cast<const signed char*>(dec.data()) + size_t(i) * c.channels;
      int want = frame[0];
      if (c.channels == 2) want = frame[0] / 2 + frame[1] / 2;  // each halved, then summed
      if (c.channels == 3) want = (frame[0] + frame[1] + frame[2]) / 3;
      if (s[i] != want) wrong++;
    }
    EXPECT_EQ(wrong, 0) << c.name;
    free(s);
  }
}

TEST(OggSound, HostileStreamsAreRefusedOrBounded) {
  const std::vector<unsigned char> mono = OggFixture("sounds_ogg_mono.ogg");
  int count = 0, rate = 0;
  // The decoded bytes may not pass the cap.
  EXPECT_EQ(DecodeOggSound(mono.data(), mono.size(), 1000, &count, &rate), nullptr);
  EXPECT_EQ(count, 0);
  signed char* whole = DecodeOggSound(mono.data(), mono.size(), 22050, &count, &rate);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(count, 22050);
  free(whole);
  // A last page claiming 2^40 samples: the real ones come back.
  const std::vector<unsigned char> liar = OggFixture("sounds_ogg_liar.ogg");
  signed char* s = Load_OGGMem(reinterpret_cast<const char*>(liar.data()), int(liar.size()));
  ASSERT_NE(s, nullptr);
  EXPECT_LE(Size_OGG, 22050 + 4096);
  EXPECT_GE(Size_OGG, 22050);
  free(s);
  // Links of different layouts cannot make one sound.
  const std::vector<unsigned char> mixed = OggFixture("sounds_ogg_chain_mixed.ogg");
  EXPECT_EQ(Load_OGGMem(reinterpret_cast<const char*>(mixed.data()), int(mixed.size())), nullptr);
  // A rate no sound can have.
  const std::vector<unsigned char> huge = OggFixture("sounds_ogg_rate.ogg");
  EXPECT_EQ(Load_OGGMem(reinterpret_cast<const char*>(huge.data()), int(huge.size())), nullptr);
  // Cut streams, not Ogg at all, and nothing.
  for (size_t cut : {size_t(0), size_t(30), size_t(200), mono.size() / 2, mono.size() - 1}) {
    s = Load_OGGMem(reinterpret_cast<const char*>(mono.data()), int(cut));
    if (s) {
      EXPECT_LE(Size_OGG, 22050) << cut;
    }
    free(s);
  }
  const std::vector<unsigned char> wav = OggFixture("sounds_mono16.wav");
  EXPECT_EQ(Load_OGGMem(reinterpret_cast<const char*>(wav.data()), int(wav.size())), nullptr);
  EXPECT_EQ(Size_OGG, 0);
  EXPECT_EQ(Load_OGGMem(nullptr, 100), nullptr);
  EXPECT_EQ(Load_OGGMem(reinterpret_cast<const char*>(mono.data()), -1), nullptr);
}

TEST(OggSound, DecodedStreamsAreEightBitValuesTimes256) {
  const std::vector<unsigned char> ogg = OggFixture("sounds_ogg_stereo.ogg");
  const std::vector<unsigned char> dec = OggFixture("sounds_ogg_stereo.s8");
  SoundPCM pcm;
  ASSERT_TRUE(DecodeSoundMem(ogg.data(), ogg.size(), &pcm));
  EXPECT_TRUE(pcm.ogg);
  EXPECT_EQ(pcm.rate, 44100);
  ASSERT_EQ(size_t(pcm.count), dec.size() / 2);
  const signed char* d = reinterpret_cast<const signed char*>(dec.data());
  int wrong = 0;
  for (int i = 0; i < pcm.count; i++)
    if (pcm.samples[i] != (d[2 * i] / 2 + d[2 * i + 1] / 2) * 256) wrong++;
  EXPECT_EQ(wrong, 0);
  FreeSoundPCM(&pcm);
}

TEST(OggSound, SoundsComeAt44100HzWhateverTheStreamsRate) {
  soundtest::LoopbackSound loop;
  ASSERT_TRUE(loop.ok);
  const struct {
    const char* name;
    int bytes;  // the sound's buffer
  } cases[] = {{"sounds_ogg_mono.ogg", 22050 * 2},
               {"sounds_ogg_22050.ogg", 22050 * 2},  // 11,025 values doubled, not played an octave up
               {"sounds_ogg_three.ogg", 11025 * 2}};
  for (const auto& c : cases) {
    const std::vector<unsigned char> ogg = OggFixture(c.name);
    SOUNDBUFFER* s = LoadSndMem(ogg.data(), int(ogg.size()));
    ASSERT_NE(s, nullptr) << c.name;
    ALint size = 0, rate = 0;
    alGetBufferi(s->buffer, AL_SIZE, &size);
    alGetBufferi(s->buffer, AL_FREQUENCY, &rate);
    EXPECT_EQ(size, c.bytes) << c.name;
    EXPECT_EQ(rate, 44100) << c.name;
    s->Free();
  }
  // A 44,100 Hz stream keeps its values: the sound renders like oggdec's output.
  const std::vector<unsigned char> ogg = OggFixture("sounds_ogg_mono.ogg");
  const std::vector<unsigned char> dec = OggFixture("sounds_ogg_mono.s8");
  SOUNDBUFFER* s = LoadSndMem(ogg.data(), int(ogg.size()));
  ASSERT_NE(s, nullptr);
  s->Play(0);
  const std::vector<int16_t> out = soundtest::RenderLoopback(22050);
  std::vector<int16_t> left(22050);
  for (int i = 0; i < 22050; i++) left[i] = out[2 * i];
  const signed char* d = reinterpret_cast<const signed char*>(dec.data());
  double best = 0;
  for (int lag = 0; lag < 64; lag++) best = std::max(best, soundtest::Correlation(left.data() + lag, d, 20000));
  EXPECT_GT(best, 0.99);
}
