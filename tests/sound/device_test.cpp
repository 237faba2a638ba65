// The real default device: OpenAL Soft's wave writer stands in for the sound
// card, so what InitSound's device played is read back from its file. A
// program of its own, since the back end is chosen before the first OpenAL call.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sound/effects.h"
#include "sound/soundfiles.h"
#include "sound_loopback.h"
#include "temp_dir.h"

TEST(SoundDevice, TheWaveWriterHoldsWhatASoundPlayed) {
  TempDir dir;
  const std::string wav = dir.File("played.wav"), conf = dir.File("alsoft.conf");
  const std::string text = "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n[wave]\nfile = " + wav + "\n";
  WriteBytes(conf, std::vector<unsigned char>(text.begin(), text.end()));
  setenv("ALSOFT_DRIVERS", "wave", 1);
  setenv("ALSOFT_CONF", conf.c_str(), 1);

  ASSERT_EQ(InitSound(), 1);
  std::vector<int16_t> sine(22050);
  for (int i = 0; i < 22050; i++) sine[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * 1000 * i / 44100.0)));
  SOUNDBUFFER* sound = NewSound(0);
  ASSERT_NE(sound, nullptr);
  sound->Fill(sine.data(), int(sine.size() * 2), 44100);
  sound->Play(0);
  for (int waited = 0; sound->IsPlaying() && waited < 5000; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sound->IsPlaying(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  DeInitSound();

  const std::vector<unsigned char> file = ReadBytes(wav);
  ASSERT_GT(file.size(), 44u);
  SoundPCM pcm;
  ASSERT_TRUE(DecodeWavMem(file.data(), file.size(), &pcm));
  EXPECT_EQ(pcm.rate, 44100);
  ASSERT_GT(pcm.count, 22050);

  // sox reads the same frames; its channels averaged give our samples.
  ASSERT_EQ(system("command -v sox >/dev/null 2>&1"), 0) << "sox is missing: tools/dev.sh installs it";
  const std::string raw = dir.File("played.s16");
  ASSERT_EQ(system(("sox " + wav + " -t raw -e signed -b 16 " + raw).c_str()), 0);
  const std::vector<unsigned char> soxBytes = ReadBytes(raw);
  ASSERT_EQ(soxBytes.size(), size_t(pcm.count) * 4);
  const int16_t* sox = reinterpret_cast<const int16_t*>(soxBytes.data());
  int wrong = 0;
  for (int i = 0; i < pcm.count; i++)
    if (pcm.samples[i] != (sox[2 * i] + sox[2 * i + 1]) / 2) wrong++;
  EXPECT_EQ(wrong, 0);

  // The sine is there, after whatever silence came before it started.
  int start = 0;
  while (start < pcm.count && std::abs(pcm.samples[start]) < 200) start++;
  ASSERT_LE(start + 22050, pcm.count + 64);
  double best = 0;
  for (int lag = -64; lag < 64; lag++) {
    const int at = start + lag;
    if (at < 0 || at + 20000 > pcm.count) continue;
    best = std::max(best, soundtest::Correlation(pcm.samples + at, sine.data(), 20000));
  }
  EXPECT_GT(best, 0.99);
  FreeSoundPCM(&pcm);
}
