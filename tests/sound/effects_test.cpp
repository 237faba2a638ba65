// Sound effects on a loopback device: set-up failures, the slot table, the
// source settings and what the sounds render to.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/globals.h"
#include "fixture.h"
#include "sound/effects.h"
#include "sound/mixer.h"
#include "sound/oggplayer.h"
#include "sound_loopback.h"
#include "temp_dir.h"

namespace {

std::vector<int16_t> EffectsSine(int frames, double hz, double amplitude) {
  std::vector<int16_t> s(frames);
  for (int i = 0; i < frames; i++) s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / 44100)));
  return s;
}

SOUNDBUFFER* EffectsFilled(const std::vector<int16_t>& pcm) {
  SOUNDBUFFER* sound = NewSound(0);
  if (sound) sound->Fill(pcm.data(), static_cast<int>(pcm.size() * 2), 44100);
  return sound;
}

double EffectsRms(const std::vector<int16_t>& stereo, int channel) {
  double sum = 0;
  const size_t frames = stereo.size() / 2;
  for (size_t i = 0; i < frames; i++) sum += double(stereo[2 * i + channel]) * stereo[2 * i + channel];
  return frames ? std::sqrt(sum / frames) : 0;
}

ALCdevice* EffectsNoDevice(const int**) { return nullptr; }

// A loopback device asked for a sample type it does not have: no context.
ALCdevice* EffectsNoContext(const int** attributes) {
  static const int bad[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, 0x7777, ALC_FREQUENCY, 44100, 0};
  ALCdevice* device = soundtest::OpenLoopbackDevice(attributes);
  *attributes = bad;
  return device;
}

// Points the log at a fresh folder for the life of the object.
struct EffectsLog {
  TempDir dir;
  std::string saved = ExecutablePath;
  EffectsLog() { snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str()); }
  ~EffectsLog() { snprintf(ExecutablePath, sizeof ExecutablePath, "%s", saved.c_str()); }
  int Count(const std::string& text) const {
    std::string log = ReadText(dir.File("log.txt"));
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) n++;
    return n;
  }
};

}  // namespace

TEST(SoundEffects, NoDeviceMeansNoSoundAndALoggedFailure) {
  EffectsLog log;
  EXPECT_EQ(NewSound(0), nullptr);  // before any set-up
  SetSoundDeviceHook(EffectsNoDevice);
  EXPECT_EQ(InitSound(), 0);
  EXPECT_FALSE(SoundContextOpen());
  EXPECT_EQ(NewSound(0), nullptr);
  EXPECT_EQ(log.Count("no sound device"), 1);
  SetSoundDeviceHook(EffectsNoContext);
  EXPECT_EQ(InitSound(), 0);
  EXPECT_FALSE(SoundContextOpen());
  EXPECT_EQ(NewSound(0), nullptr);
  EXPECT_EQ(log.Count("no sound context"), 1);
  SetSoundDeviceHook(nullptr);
  FreeSound(nullptr);
  DeInitSound();  // nothing open: nothing to do
}

TEST(SoundEffects, SetUpMakesOneContextThatASecondCallReuses) {
  soundtest::LoopbackSound loop;
  ASSERT_TRUE(loop.ok);
  EXPECT_TRUE(SoundContextOpen());
  EXPECT_TRUE(MainSoundOn());
  StopMainSound();
  EXPECT_FALSE(MainSoundOn());
  StartMainSound();
  ALCcontext* first = alcGetCurrentContext();
  SOUNDBUFFER* kept = NewSound(0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(InitSound(), 1);
  EXPECT_EQ(alcGetCurrentContext(), first);
  EXPECT_EQ(al_sound_slots[kept->slot], kept);
  EXPECT_EQ(NewSound(0)->slot, kept->slot + 1);
}

TEST(SoundEffects, SlotsAreTakenInOrderReusedAndCapped) {
  soundtest::LoopbackSound loop;
  ASSERT_TRUE(loop.ok);
  SOUNDBUFFER* sounds[6];
  for (int i = 0; i < 6; i++) {
    sounds[i] = NewSound(0);
    ASSERT_NE(sounds[i], nullptr);
    EXPECT_EQ(sounds[i]->slot, i);
  }
  ALfloat gain = 0;
  alGetSourcef(sounds[0]->source, AL_GAIN, &gain);
  EXPECT_EQ(gain, 1.0f);
  sounds[5]->Free();
  FreeSound(sounds[3]);
  EXPECT_EQ(al_sound_used[3], 0);
  EXPECT_EQ(al_sound_slots[3], nullptr);
  SOUNDBUFFER* again = NewSound(0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->slot, 3);

  // Every slot taken: no sound, and the table is not read past its end.
  int saved[AL_SOUND_SLOTS];
  memcpy(saved, al_sound_used, sizeof saved);
  for (int& used : al_sound_used) used = 1;
  EXPECT_EQ(NewSound(0), nullptr);
  memcpy(al_sound_used, saved, sizeof saved);

  // Running out of OpenAL sources gives no sound either, and a freed one serves again.
  std::vector<SOUNDBUFFER*> many;
  while (SOUNDBUFFER* s = NewSound(0)) many.push_back(s);
  EXPECT_LE(many.size(), size_t(AL_SOUND_SLOTS));
  ASSERT_FALSE(many.empty());
  const int slot = many.back()->slot;
  many.back()->Free();
  SOUNDBUFFER* last = NewSound(0);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->slot, slot);
}

TEST(SoundEffects, FillAttachesOneMonoBufferWithoutAttenuation) {
  soundtest::LoopbackSound loop;
  ASSERT_TRUE(loop.ok);
  const std::vector<int16_t> pcm = EffectsSine(2205, 1000, 8000);
  SOUNDBUFFER* sound = EffectsFilled(pcm);
  ASSERT_NE(sound, nullptr);
  ALint attached = 0, bits = 0, channels = 0, size = 0, frequency = 0;
  alGetSourcei(sound->source, AL_BUFFER, &attached);
  EXPECT_EQ(ALuint(attached), sound->buffer);
  alGetBufferi(sound->buffer, AL_BITS, &bits);
  alGetBufferi(sound->buffer, AL_CHANNELS, &channels);
  alGetBufferi(sound->buffer, AL_SIZE, &size);
  alGetBufferi(sound->buffer, AL_FREQUENCY, &frequency);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(size, 4410);
  EXPECT_EQ(frequency, 44100);
  ALfloat rolloff = 1, velocity[3] = {1, 1, 1};
  alGetSourcef(sound->source, AL_ROLLOFF_FACTOR, &rolloff);
  alGetSourcefv(sound->source, AL_VELOCITY, velocity);
  EXPECT_EQ(rolloff, 0.0f);
  EXPECT_EQ(velocity[0], 0.0f);
  EXPECT_EQ(velocity[1], 0.0f);
  EXPECT_EQ(velocity[2], 0.0f);
  // Filled again: the first buffer is let go, not leaked on the source.
  const ALuint first = sound->buffer;
  sound->Fill(pcm.data(), 2000, 22050);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  if (sound->buffer != first) {
    EXPECT_FALSE(alIsBuffer(first));
  }
  alGetBufferi(sound->buffer, AL_SIZE, &size);
  EXPECT_EQ(size, 2000);
  sound->SetVolume(0.25f);
  ALfloat gain = 0;
  alGetSourcef(sound->source, AL_GAIN, &gain);
  EXPECT_EQ(gain, 0.25f);
}

TEST(SoundEffects, ErrorsAfterSetUpCallsAreLoggedOncePerKind) {
  EffectsLog log;
  soundtest::LoopbackSound loop;
  ASSERT_TRUE(loop.ok);
  const int16_t odd[3] = {1, 2, 3};
  SOUNDBUFFER* sound = NewSound(0);
  ASSERT_NE(sound, nullptr);
  sound->Fill(odd, 3, 44100);  // half a sample: OpenAL refuses the size
  sound->Fill(odd, 5, 44100);
  sound->Fill(odd, 4, 0);
  EXPECT_EQ(log.Count("OpenAL invalid value"), 1);
  sound->Fill(odd, 6, 44100);  // a good fill after the bad ones still plays
  ALint size = 0;
  alGetBufferi(sound->buffer, AL_SIZE, &size);
  EXPECT_EQ(size, 6);
}

TEST(SoundEffects, PanPlacesTheSourceOnTheXAxis) {
  soundtest::LoopbackSound loop;
  ASSERT_TRUE(loop.ok);
  SOUNDBUFFER* sound = NewSound(0);
  ASSERT_NE(sound, nullptr);
  const struct {
    float pan, x;
  } cases[] = {{0.0f, -1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}, {0.25f, -0.5f}};
  for (const auto& c : cases) {
    sound->SetPan(c.pan);
    ALfloat p[3] = {9, 9, 9};
    alGetSourcefv(sound->source, AL_POSITION, p);
    EXPECT_EQ(p[0], c.x) << c.pan;
    EXPECT_EQ(p[1], 0.0f) << c.pan;
    EXPECT_EQ(p[2], 0.0f) << c.pan;
  }
}

TEST(SoundEffects, PanRendersToOneSideOrBoth) {
  soundtest::LoopbackSound loop;
  ASSERT_TRUE(loop.ok);
  const std::vector<int16_t> pcm = EffectsSine(44100, 1000, 10000);
  const struct {
    float pan;
    int loud;  // 0 left, 1 right, -1 both alike
  } cases[] = {{0.0f, 0}, {1.0f, 1}, {0.5f, -1}};
  for (const auto& c : cases) {
    SOUNDBUFFER* sound = EffectsFilled(pcm);
    ASSERT_NE(sound, nullptr);
    sound->SetPan(c.pan);
    sound->Play(0);
    soundtest::RenderLoopback(4410);  // past the start-up ramp
    const std::vector<int16_t> out = soundtest::RenderLoopback(8820);
    const double left = EffectsRms(out, 0), right = EffectsRms(out, 1);
    if (c.loud == 0) {
      EXPECT_LT(right, left / 10) << c.pan;
    }
    if (c.loud == 1) {
      EXPECT_LT(left, right / 10) << c.pan;
    }
    if (c.loud == -1) {
      EXPECT_NEAR(left, right, left * 0.01) << c.pan;
    }
    EXPECT_GT(std::max(left, right), 3000) << c.pan;
    sound->Stop();
    sound->Free();
  }
}

TEST(SoundEffects, PlayingStateFollowsPlayStopAndTheEnd) {
  soundtest::LoopbackSound loop;
  ASSERT_TRUE(loop.ok);
  SOUNDBUFFER* sound = EffectsFilled(EffectsSine(2205, 500, 5000));  // 0.05 s
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->IsPlaying(), 0);
  sound->Play(0);
  EXPECT_EQ(sound->playing, 1);
  EXPECT_EQ(sound->IsPlaying(), 1);
  // Asked to loop while it plays unlooped: it goes on unlooped.
  sound->Play(1);
  ALint looping = -1;
  alGetSourcei(sound->source, AL_LOOPING, &looping);
  EXPECT_EQ(looping, AL_FALSE);
  soundtest::RenderLoopback(8820);  // 0.2 s: the sound has ended by itself
  EXPECT_EQ(sound->IsPlaying(), 0);
  EXPECT_EQ(sound->playing, 0);

  sound->Play(1);  // looped this time: still playing long after its length
  soundtest::RenderLoopback(8820);
  EXPECT_EQ(sound->IsPlaying(), 1);
  sound->Stop();
  EXPECT_EQ(sound->playing, 0);
  EXPECT_EQ(sound->IsPlaying(), 0);
}

TEST(SoundEffects, ASineRendersAsItWasFilled) {
  soundtest::LoopbackSound loop;
  ASSERT_TRUE(loop.ok);
  const std::vector<int16_t> pcm = EffectsSine(22050, 1000, 10000);
  SOUNDBUFFER* sound = EffectsFilled(pcm);
  ASSERT_NE(sound, nullptr);
  sound->Play(0);
  const std::vector<int16_t> out = soundtest::RenderLoopback(22050);
  std::vector<int16_t> left(22050);
  for (int i = 0; i < 22050; i++) left[i] = out[2 * i];
  // The mixer may start a few frames late: the best lag counts.
  double best = 0;
  for (int lag = 0; lag < 64; lag++)
    best = std::max(best, soundtest::Correlation(left.data() + lag, pcm.data(), 22050 - 64));
  EXPECT_GT(best, 0.99);
}

TEST(SoundEffects, ShutDownFreesEverySound) {
  {
    soundtest::LoopbackSound loop;
    ASSERT_TRUE(loop.ok);
    for (int i = 0; i < 4; i++) ASSERT_NE(EffectsFilled(EffectsSine(100, 1000, 100)), nullptr);
  }
  EXPECT_FALSE(SoundContextOpen());
  for (int i = 0; i < AL_SOUND_SLOTS; i++) {
    EXPECT_EQ(al_sound_used[i], 0) << i;
    EXPECT_EQ(al_sound_slots[i], nullptr) << i;
  }
  EXPECT_EQ(NewSound(0), nullptr);
}

namespace {

// Buffers queued on a stream source, waited for up to 4 s.
int EffectsQueuedOn(const std::atomic<unsigned>& source) {
  for (int i = 0; i < 4000; i++) {
    if (const ALuint s = source.load()) {
      ALint queued = 0;
      alGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
      if (queued > 0) return queued;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

}  // namespace

// Every one of the 512 slots can hold a sound on the default (null) device and
// on the loopback device, and the two stereo players still find their sources.
TEST(SoundEffects, EverySlotHoldsASoundAndTheStreamsStillStart) {
  soundtest::QuietSoundBackEnds();
  for (bool loopback : {false, true}) {
    SCOPED_TRACE(loopback ? "loopback device" : "default device");
    SetSoundDeviceHook(loopback ? soundtest::OpenLoopbackDevice : nullptr);
    ASSERT_EQ(InitSound(), 1);
    int made = 0;
    while (made < AL_SOUND_SLOTS + 4 && NewSound(0)) made++;
    EXPECT_EQ(made, AL_SOUND_SLOTS);
    EXPECT_EQ(NewSound(0), nullptr);

    std::vector<unsigned char> ogg = ReadFixture("sound/oggplayer_stereo.ogg");
    ASSERT_FALSE(ogg.empty());
    EXPECT_EQ(OGG_PlayMem(reinterpret_cast<char*>(ogg.data()), static_cast<int>(ogg.size()), 1), nullptr);
    EXPECT_GT(EffectsQueuedOn(OGG_Source), 0);
    OGG_Stop();
    InitModPlayer();
    EXPECT_TRUE(ModPlayerRunning());
    EXPECT_GT(EffectsQueuedOn(source_secondary), 0);
    FreeModPlayer();
    DeInitSound();
  }
  SetSoundDeviceHook(nullptr);
}
