// Ogg Vorbis sounds decoded whole: the samples against oggdec's output of the
// same streams, the mixing of channels, the caps, and the sounds made of them.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sound/effects.h"
#include "sound/oggsound.h"
#include "limited_child.h"
#include "sound/oggstream.h"
#include "sound/soundfiles.h"
#include "sound_loopback.h"
#include "temp_dir.h"

namespace {

std::vector<unsigned char> OggFixture(const std::string& name) {
  return ReadBytes(std::string(VELMORA_FIXTURES "/sound/") + name);
}

void Append(std::vector<unsigned char>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Silence of `samples` samples: the three headers of oggenc's silent seed, then
// its steady audio packet (one byte, a long block: 1,024 samples each after
// the first) again and again, the last page's position cutting the end.
std::vector<unsigned char> Silence(long long samples) {
  const std::vector<unsigned char> seed = ReadBytes(VELMORA_FIXTURES "/hostile/silence_seed.ogg");
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* at = ogg_sync_buffer(&sync, (long)seed.size());
  memcpy(at, seed.data(), seed.size());
  ogg_sync_wrote(&sync, (long)seed.size());
  ogg_stream_state in;
  ogg_stream_init(&in, 1);
  std::vector<std::vector<unsigned char>> packets;
  ogg_page page;
  ogg_packet packet;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    ogg_stream_pagein(&in, &page);
    while (ogg_stream_packetout(&in, &packet) == 1) packets.emplace_back(packet.packet, packet.packet + packet.bytes);
  }
  ogg_stream_clear(&in);
  ogg_sync_clear(&sync);
  std::vector<unsigned char> out;
  if (packets.size() < 10) return out;
  std::map<std::vector<unsigned char>, int> seen;
  for (size_t k = 3; k < packets.size(); ++k) ++seen[packets[k]];
  std::vector<unsigned char> steady;
  int most = 0;
  for (const auto& p : seen)
    if (p.second > most) most = p.second, steady = p.first;
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  long long number = 0;
  auto put = [&](std::vector<unsigned char>& bytes, long long granule, bool last) {
    ogg_packet p = {};
    p.packet = bytes.data();
    p.bytes = (long)bytes.size();
    p.b_o_s = number == 0;
    p.e_o_s = last;
    p.granulepos = granule;
    p.packetno = number++;
    ogg_stream_packetin(&os, &p);
  };
  for (int h = 0; h < 3; ++h) put(packets[(size_t)h], 0, false);
  while (ogg_stream_flush(&os, &page)) Append(out, page);  // the headers end their pages
  const long long count = samples / 1024 + 2;
  for (long long k = 0; k < count; ++k) {
    put(steady, k * 1024 < samples ? k * 1024 : samples, k + 1 == count);
    while (ogg_stream_pageout(&os, &page)) Append(out, page);
  }
  while (ogg_stream_flush(&os, &page)) Append(out, page);
  ogg_stream_clear(&os);
  return out;
}

// What vorbisfile itself says the stream holds.
long long DeclaredSamples(const std::vector<unsigned char>& ogg) {
  OGGFILEDATA stream{const_cast<unsigned char*>(ogg.data()), (uint32_t)ogg.size(), 0};
  OggVorbis_File file;
  if (OggOpenMemory(&stream, &file) != 0) return -1;
  const long long total = ov_pcm_total(&file, -1);
  ov_clear(&file);
  return total;
}

const long long kHour = 44100LL * 3600;  // 158,760,000 samples, past SOUND_MAX_SAMPLES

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

namespace {

// An hour of silence is refused without its samples being kept: they pass the
// sample cap of every sound; ten minutes decode whole.
bool HourRefused() {
  const std::vector<unsigned char> hour = Silence(kHour);
  if (hour.size() > (1u << 20) || DeclaredSamples(hour) != kHour) return false;
  SoundPCM pcm;
  if (DecodeSoundMem(hour.data(), hour.size(), &pcm)) return false;
  return pcm.samples == nullptr && pcm.count == 0 && !LoadSndMem(hour.data(), (int)hour.size());
}

}  // namespace

TEST(OggSound, LongSoundsPastTheSampleCapAreRefused) {
  ChildLimits limits;
  limits.seconds = 120;
  const ChildOutcome out = RunLimited(HourRefused, limits);
  printf("an hour of silence: %s\n", out.Describe().c_str());
  EXPECT_TRUE(out.Good());
  EXPECT_LE(out.PeakAboveBase(), 16ll << 20);

  const long long tenMinutes = 44100LL * 600;
  const std::vector<unsigned char> ten = Silence(tenMinutes);
  ASSERT_EQ(DeclaredSamples(ten), tenMinutes);
  SoundPCM pcm;
  ASSERT_TRUE(DecodeSoundMem(ten.data(), ten.size(), &pcm));
  EXPECT_EQ(pcm.count, tenMinutes);
  EXPECT_EQ(pcm.rate, 44100);
  int loud = 0;
  for (int i = 0; i < pcm.count; i += 997) loud += pcm.samples[i] != 0;
  EXPECT_EQ(loud, 0);
  FreeSoundPCM(&pcm);
}

TEST(OggSound, SampleCapRefusesBeforeKeepingAndReadsStreamsThatHoldLess) {
  const std::vector<unsigned char> mono = OggFixture("sounds_ogg_mono.ogg");  // 22,050 samples
  const std::vector<unsigned char> liar = OggFixture("sounds_ogg_liar.ogg");  // claims 2^40
  // What the liar holds: its end is not cut to its claim.
  free(Load_OGGMem(reinterpret_cast<const char*>(liar.data()), (int)liar.size()));
  const int held = Size_OGG;
  ASSERT_GE(held, 22050);
  ASSERT_LT(held, 30000);
  struct Case {
    const char* what;
    const std::vector<unsigned char>* ogg;
    size_t maxFrames;
    int count;  // 0: refused
  } cases[] = {
      {"one sample past the cap", &mono, 22049, 0},
      {"at the cap", &mono, 22050, 22050},
      {"a claim past the cap, the samples within it", &liar, 30000, held},
      {"a claim past the cap, the samples past it too", &liar, 20000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int count = -1, rate = -1;
    signed char* s = DecodeOggSound(c.ogg->data(), c.ogg->size(), OGG_SOUND_MAX_BYTES, &count, &rate, c.maxFrames);
    EXPECT_EQ(s != nullptr, c.count > 0);
    EXPECT_EQ(count, c.count);
    free(s);
    s = Load_OGGMem(reinterpret_cast<const char*>(c.ogg->data()), (int)c.ogg->size(), c.maxFrames);
    EXPECT_EQ(Size_OGG, c.count);
    free(s);
  }
}
