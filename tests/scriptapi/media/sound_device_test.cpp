// A scene script's sound on the real default device: OpenAL Soft's wave writer
// stands in for the sound card, and what the script played is read back from
// its file. A program of its own, since the back end is chosen before the
// first OpenAL call.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "foundation/runtime.h"
#include "play_harness.h"
#include "scene/qel.h"
#include "scriptapi/media/sound.h"
#include "sound/effects.h"
#include "sound/soundfiles.h"
#include "sound_loopback.h"
#include "temp_dir.h"

namespace {

TEST(ScriptSoundDevice, APlayedWavReachesTheWaveWriter) {
  TempDir dir;
  const std::string wav = dir.File("played.wav"), conf = dir.File("alsoft.conf");
  const std::string text =
      "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n[wave]\nfile = " + wav + "\n";
  WriteBytes(conf, std::vector<unsigned char>(text.begin(), text.end()));
  setenv("ALSOFT_DRIVERS", "wave", 1);
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  InstallScriptSoundHooks();
  play::Open();
  const std::vector<unsigned char> tone = ReadFixture("scriptapi/media/sound/tone.wav");
  const auto build = [&tone] {
    ActualScene = &Scene;
    Scene.SavingInsideFile("tone.wav", tone.data(), int(tone.size()));
  };
  // The frame waits for the tone to end, as frames of a play would.
  const play::FrameStep frame = [](Program*) {
    SOUNDBUFFER* s = ScriptSoundAt(0);
    for (int waited = 0; s && s->IsPlaying() && waited < 5000; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  const play::Run run = play::RunScript(
      play::Script("emit(initSound()); emit(loadSound(0, \"tone.wav\")); emit(playSound(0, 0));", "",
                   "emit(killSound());"),
      build, 0, 1, frame);
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"1", "0", "0", "0"}));
  EXPECT_FALSE(SoundContextOpen());
  Scene.DeleteInsideFile("tone.wav");
  Reset3DSoundsHook = Process3DSoundsHook = ClearAllSoundsHook = nullptr;
  SoundUsedByOtherTabsHook = nullptr;

  const std::vector<unsigned char> file = ReadBytes(wav);
  ASSERT_GT(file.size(), 44u);
  SoundPCM played, sine;
  ASSERT_TRUE(DecodeWavMem(file.data(), file.size(), &played));
  ASSERT_TRUE(DecodeWavMem(tone.data(), tone.size(), &sine));
  int start = 0;
  while (start < played.count && std::abs(played.samples[start]) < 200) start++;
  double best = 0;
  for (int lag = -64; lag < 64; lag++) {
    const int at = start + lag;
    if (at < 0 || at + 4000 > played.count) continue;
    best = std::max(best, soundtest::Correlation(played.samples + at, sine.samples, 4000));
  }
  EXPECT_GT(best, 0.99);
  FreeSoundPCM(&played);
  FreeSoundPCM(&sine);
}

}  // namespace
