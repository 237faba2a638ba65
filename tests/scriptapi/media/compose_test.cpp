// Sound compositions: WAV files read through the sound library's decoder,
// the silence tagger against a python transcription, and the joined samples.
#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "sound_fixture.h"

namespace mediasound {
namespace {

using Compositions = SoundTest;

int LoadWav(int c, const char* name, int silent) {
  Args a;
  a.I(c).S(name).I(silent);
  return script_load_wav_mem(a);
}

int Plages(int c) {
  Args a;
  a.I(c);
  return script_get_plages(a);
}

// The range count and pairs a fixture's text holds.
std::vector<int> Tags(const std::string& name) {
  std::ifstream in(FixturePath("scriptapi/media/sound/" + name));
  std::vector<int> v;
  int x;
  while (in >> x) v.push_back(x);
  return v;
}

std::vector<int> Tagged(int c) {
  std::vector<int> v = {Compos[c].nranges};
  for (int j = 0; j <= Compos[c].nranges; j++) {
    v.push_back(Compos[c].ranges[2 * j]);
    v.push_back(Compos[c].ranges[2 * j + 1]);
  }
  return v;
}

TEST_F(Compositions, CanonicalFilesGiveTheirSamplesAtTheOutputRate) {
  EXPECT_EQ(LoadWav(0, "mono8.wav", 0), 4);
  ASSERT_EQ(Compos[0].count, 4);
  const int16_t want[] = {0, 16384, -16256, 128};
  for (int i = 0; i < 4; i++) EXPECT_EQ(Compos[0].samples[i], want[i]) << i;
  EXPECT_EQ(Compos[0].rate, 44100);
  EXPECT_EQ(LoadWav(1, "rate22050.wav", 0), 1000);
  EXPECT_EQ(Compos[1].count, 2000);
  EXPECT_EQ(Compos[1].rate, 22050);
}

TEST_F(Compositions, AHeaderClaimingMoreDataIsCutAndOtherDataRefused) {
  std::vector<unsigned char> wav = ReadFixture("scriptapi/media/sound/mono8.wav");
  ASSERT_EQ(wav.size(), 48u);
  wav[40] = 0xE8, wav[41] = 0x03;  // 1000 data bytes declared, 4 present
  ASSERT_NE(Scene.SavingInsideFile("stored.wav", wav.data(), int(wav.size())), 0);
  EXPECT_EQ(LoadWav(2, "stored.wav", 1), 4);
  EXPECT_EQ(Compos[2].count, 4);
  const unsigned char junk[] = "not a wave file at all, just some bytes to read";
  ASSERT_NE(Scene.SavingInsideFile("stored.wav", junk, int(sizeof junk)), 0);
  EXPECT_EQ(LoadWav(2, "stored.wav", 1), -1);
  EXPECT_EQ(Compos[2].count, 4);  // the composition kept
  EXPECT_EQ(LoadWav(3, "nosuch.wav", 1), -1);
  EXPECT_NE(Error().find("nosuch.wav not found."), std::string::npos);
  EXPECT_EQ(ErrorFn(), "loadWavMemory");
}

TEST_F(Compositions, TheTaggerMatchesItsTranscription) {
  ASSERT_GT(LoadWav(4, "words.wav", 1), 0);
  EXPECT_EQ(Tagged(4), Tags("words.txt"));
  EXPECT_EQ(Compos[4].ranges[0], 0);  // starts with a silence: pair 0 empty
  EXPECT_EQ(Compos[4].ranges[1], 0);
  // 600 silences: the tagging stops at pair 511, which runs to the end.
  Args set;
  set.F(16).F(8);
  script_set_plage(set);
  ASSERT_GT(LoadWav(5, "many.wav", 1), 0);
  EXPECT_EQ(Plages(5), 511);
  EXPECT_EQ(Tagged(5), Tags("many.txt"));
  EXPECT_EQ(Compos[5].ranges[2 * 511 + 1], Compos[5].count);
}

TEST_F(Compositions, WithoutSilenceOneRangeCoversTheSound) {
  ASSERT_GT(LoadWav(6, "words.wav", 0), 0);
  EXPECT_EQ(Plages(6), -1);
  for (int i = 0; i < Compos[6].count; i++) Compos[6].samples[i] = 3000;
  TagSilences(6);
  EXPECT_EQ(Plages(6), 0);
  EXPECT_EQ(Compos[6].ranges[0], 0);
  EXPECT_EQ(Compos[6].ranges[1], Compos[6].count);
  // A window of 0 or less is silent everywhere: the 511 pairs, no endless loop.
  for (float w : {0.0f, -5.0f}) {
    SILENT_PLAGE = w;
    TagSilences(6);
    EXPECT_EQ(Plages(6), 511) << w;
  }
  SILENT_PLAGE = NAN;
  TagSilences(6);
  EXPECT_EQ(Plages(6), 0);
}

TEST_F(Compositions, RefusalsOfCompositionNumbersAndTags) {
  using Fn = int (*)(Variable*);
  for (Fn fn : {Fn(script_load_wav_mem), Fn(script_free_wav_mem), Fn(script_get_plages),
                Fn(script_set_nonsilent_plages)})
    for (int c : {INT_MIN, -1, 128, INT_MAX}) {
      Args a;
      a.I(c).S("words.wav").I(1).I(2);
      EXPECT_EQ(fn(a), -1) << c;
      EXPECT_EQ(Error(), "There is 0..128 possible sound decomposition.");
      ClearError();
    }
  for (int tag : {INT_MIN, -1, 512, INT_MAX}) {
    Args a;
    a.I(0).I(tag).I(0).I(10);
    EXPECT_EQ(script_set_nonsilent_plages(a), -1) << tag;
    EXPECT_NE(Error().find("Overbounds"), std::string::npos);
    ClearError();
  }
  Args a;
  a.I(0).I(511).I(5).I(9);
  EXPECT_EQ(script_set_nonsilent_plages(a), 0);
  EXPECT_EQ(Plages(0), 511);
  Args f;
  f.I(0);
  EXPECT_EQ(script_free_wav_mem(f), 0);
  EXPECT_EQ(Plages(0), -1);
}

TEST_F(Compositions, JoinedSamplesFromRangesPausesAndAFactor) {
  Composition& c = Compos[7];
  c.samples = static_cast<int16_t*>(malloc(100 * sizeof(int16_t)));
  for (int i = 0; i < 100; i++) c.samples[i] = int16_t(i == 50 ? 20000 : (i == 51 ? -20000 : i));
  c.count = 100;
  c.ranges[2] = 10, c.ranges[3] = 13;  // index 0
  c.ranges[4] = 50, c.ranges[5] = 52;  // index 1
  c.nranges = 2;
  struct Case {
    std::vector<int> list;
    int silent;
    float mul;
    bool scaled;
    long long total;
    std::vector<int16_t> head;
  } cases[] = {
      {{666, 555, -1}, 0, 1, false, 14410, {0, 0, 0}},
      {{0, 1, -1, 0}, 2, 1, false, 9, {10, 11, 12, 0, 0, 20000, -20000, 0, 0}},
      {{1}, 0, 2, true, 2, {32767, -32768}},
      {{0}, 0, -0.5f, true, 3, {-5, -5, -6}},
      {{0}, 0, NAN, true, 3, {0, 0, 0}},
      {{2}, 0, 1, false, -1, {}},        // at the range count
      {{0}, -1, 1, false, -1, {}},       // a negative silent
      {{-1, 0}, 0, 1, false, -1, {}},    // empty
      {{}, 0, 1, false, -1, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.list));
    int16_t* out = nullptr;
    const long long total = ComposeSamples(c, k.list.data(), int(k.list.size()), k.silent, k.scaled ? &k.mul : nullptr,
                                           &out);
    EXPECT_EQ(total, k.total);
    if (total > 0) {
      ASSERT_NE(out, nullptr);
      for (size_t i = 0; i < k.head.size(); i++) EXPECT_EQ(out[i], k.head[i]) << i;
      long long nonzero = 0;
      for (long long i = 0; i < total; i++) nonzero += out[i] != 0;
      if (k.list[0] == 666) EXPECT_EQ(nonzero, 0);
    } else {
      EXPECT_EQ(out, nullptr);
    }
    free(out);
  }
  // A range a script set outside the samples names no whole range.
  c.ranges[2] = 90, c.ranges[3] = 101;
  int16_t* out = nullptr;
  const int list[] = {0};
  EXPECT_EQ(ComposeSamples(c, list, 1, 0, nullptr, &out), -1);
  c.ranges[2] = 20, c.ranges[3] = 10;
  EXPECT_EQ(ComposeSamples(c, list, 1, 0, nullptr, &out), -1);
  // A total past the sample cap.
  c.ranges[2] = 0, c.ranges[3] = 100;
  EXPECT_EQ(ComposeSamples(c, list, 1, SOUND_MAX_SAMPLES, nullptr, &out), -1);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace mediasound
