// Sound slots, the 3D pass, the Ogg owner and the tab rule of sound, called
// directly on a loopback device.
#include <AL/al.h>
#include <limits.h>

#include <cmath>

#include "foundation/globals.h"  // Required for: Camera, MVIEW
#include "foundation/matrix.h"
#include "play_harness.h"
#include "sound/playstate.h"  // Required for: SONG
#include "sound_fixture.h"

namespace mediasound {
namespace {

using SoundSlots = SoundTest;

int Set3D(int n, float x, float y, float z, float vol) {
  Args a;
  a.I(n).V(x, y, z).F(vol);
  return script_set_3dsound(a);
}

void PlaceCamera() {
  Camera.Init(0, 0, 0);
  MVIEW.Id();
}

TEST_F(SoundSlots, TheNearestEntryWithinSixtyFourUnitsSetsGainAndPan) {
  ASSERT_EQ(InitSoundNow(), 1);
  PlaceCamera();
  struct Case {
    float d, vol, gain;
  } cases[] = {{16, 0.8f, 0.8f}, {16, 1.5f, 1.0f}, {32, 0.8f, 0.4f}, {48, 0.8f, 0.05f}, {63.9f, 0.8f, 0.05f},
               {64, 0.8f, 0.3f}, {100, 0.8f, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    ASSERT_EQ(Load(0, "tone.wav"), 0);
    ASSERT_EQ(Play(0, 1), 0);
    ScriptSoundAt(0)->SetVolume(0.3f);  // what a far entry leaves
    ASSERT_EQ(Set3D(0, c.d, 0, 0, c.vol), 0);
    Process3DSounds();
    EXPECT_NEAR(Gain(0), c.gain, 1e-5);
    if (c.d < 64) EXPECT_NEAR(Pan(0), 0.75f, 1e-5);
    Reset3DSounds();
  }
  // The pan from the direction's x: 0 gives the centre, -1 the left quarter.
  struct Dir {
    float x, z, pan;
  } dirs[] = {{0, 10, 0.5f}, {10, 0, 0.75f}, {-10, 0, 0.25f}};
  for (const Dir& d : dirs) {
    ASSERT_EQ(Set3D(0, d.x, 0, d.z, 1), 0);
    Process3DSounds();
    EXPECT_NEAR(Pan(0), d.pan, 1e-5) << d.x;
    Reset3DSounds();
  }
  // Of entries at 10 and 30, in either order, the one at 10 wins.
  for (bool nearFirst : {true, false}) {
    Set3D(0, nearFirst ? 10.0f : 30.0f, 0, 0, 0.9f);
    Set3D(0, nearFirst ? 30.0f : 10.0f, 0, 0, 0.9f);
    Process3DSounds();
    EXPECT_NEAR(Gain(0), 0.9f, 1e-5) << nearFirst;
    Reset3DSounds();
  }
}

TEST_F(SoundSlots, EachSlotKeepsItsSixtyFourNewestEntriesAndStoppedOnesGo) {
  ASSERT_EQ(InitSoundNow(), 1);
  PlaceCamera();
  ASSERT_EQ(Load(0, "tone.wav"), 0);
  ASSERT_EQ(Load(1, "tone.wav"), 0);
  Play(0, 1);
  Play(1, 1);
  for (int frame = 0; frame < 100; frame++) {
    Set3D(0, float(frame), 0, 0, 1);
    Set3D(1, float(-frame), 0, 0, 1);
  }
  int held[2] = {};
  for (const dynamicSound3D& e : Sounds3D) held[e.slot]++;
  EXPECT_EQ(held[0], SOUNDS3D_PER_SLOT);
  EXPECT_EQ(held[1], SOUNDS3D_PER_SLOT);
  ASSERT_FALSE(Sounds3D.empty());
  EXPECT_EQ(Sounds3D.front().pos[0], 36.0f);  // the 64 newest of slot 0: 36 to 99
  EXPECT_EQ(Sounds3D.back().pos[0], -99.0f);
  Args stop;
  stop.I(1);
  script_stop_sound(stop);
  Process3DSounds();
  EXPECT_EQ(Sounds3D.size(), size_t(SOUNDS3D_PER_SLOT));  // slot 1's sound stopped: its entries go
}

TEST_F(SoundSlots, SlotRefusalsAndSoundOff) {
  using Fn = int (*)(Variable*);
  const struct Row {
    const char* name;
    Fn fn;
  } rows[] = {{"playSound", script_play_sound},         {"isPlayingSound", script_isplaying_sound},
              {"stopSound", script_stop_sound},         {"setVolumeSound", script_set_volume_sound},
              {"setPanSound", script_set_pan_sound},    {"freeSound", script_free_sound},
              {"set3DSound", script_set_3dsound}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Sound off: nothing to do, 0.
    Args off;
    off.I(3).V(1, 2, 3).F(1);
    EXPECT_EQ(r.fn(off), 0);
    EXPECT_EQ(Error(), "");
  }
  ASSERT_EQ(InitSoundNow(), 1);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Args empty;
    empty.I(3).V(1, 2, 3).F(1);
    EXPECT_EQ(r.fn(empty), -1);
    EXPECT_EQ(Error(), "Parameters not initialized.");
    EXPECT_EQ(ErrorFn(), r.name);
    ClearError();
    for (int n : {INT_MIN, -1, 256, INT_MAX}) {
      Args bad;
      bad.I(n).V(1, 2, 3).F(1);
      EXPECT_EQ(r.fn(bad), -1) << n;
      EXPECT_NE(Error().find("Overbounds"), std::string::npos) << n;
      ClearError();
    }
  }
  EXPECT_EQ(Load(256, "tone.wav"), -1);
  EXPECT_NE(Error().find("Overbounds"), std::string::npos);
}

TEST_F(SoundSlots, AMissingFileIsReportedWithSoundOnOrOff) {
  for (bool on : {false, true}) {
    if (on) ASSERT_EQ(InitSoundNow(), 1);
    EXPECT_EQ(Load(0, "nosuch.wav"), -1);
    const std::string root = FixturePath("scriptapi/media/sound");
    EXPECT_NE(Error().find("nosuch.wav not found."), std::string::npos) << Error();
    EXPECT_EQ(Error().rfind("Error file ", 0), 0u);
    EXPECT_EQ(ErrorFn(), "loadSound");
    // An error already pending: a missing file still fails and the first
    // message is kept; a file that is there still loads.
    EXPECT_EQ(Load(1, "other.wav"), -1);
    EXPECT_NE(Error().find("nosuch.wav"), std::string::npos);
    EXPECT_EQ(ScriptSoundAt(1), nullptr);
    EXPECT_EQ(Load(1, "tone.wav"), 0);
    EXPECT_NE(Error().find("nosuch.wav"), std::string::npos);
    EXPECT_EQ(ScriptSoundAt(1) != nullptr, on);
    ClearError();
  }
  // A stored file of the acting scene comes first.
  const std::vector<unsigned char> tone = ReadFixture("scriptapi/media/sound/tone.wav");
  ASSERT_NE(Scene.SavingInsideFile("stored.wav", tone.data(), int(tone.size())), 0);
  EXPECT_EQ(Load(2, "stored.wav"), 0);
  EXPECT_NE(ScriptSoundAt(2), nullptr);
}

TEST_F(SoundSlots, APushedOutSoundPlaysToItsEndAndIsThenReleased) {
  ASSERT_EQ(InitSoundNow(), 1);
  ASSERT_EQ(Load(0, "tone.wav"), 0);
  // Reloading a silent slot again and again releases each sound at once.
  for (int i = 0; i < 600; i++) ASSERT_EQ(Load(0, "tone.wav"), 0) << i;
  EXPECT_EQ(EngineSounds(), 1);
  // A playing one plays on until it ends.
  ASSERT_EQ(Play(0, 0), 0);
  SOUNDBUFFER* first = ScriptSoundAt(0);
  ASSERT_EQ(Load(0, "tone.wav"), 0);
  EXPECT_NE(ScriptSoundAt(0), first);
  EXPECT_EQ(ScriptSoundsPushedOut(), 1);
  EXPECT_EQ(EngineSounds(), 2);
  EXPECT_EQ(first->IsPlaying(), 1);
  soundtest::RenderLoopback(2 * 4410);  // past the tone's 0.1 s
  Process3DSounds();
  EXPECT_EQ(ScriptSoundsPushedOut(), 0);
  EXPECT_EQ(EngineSounds(), 1);
  // A looping one goes at play stop.
  ASSERT_EQ(Play(0, 1), 0);
  ASSERT_EQ(Load(0, "tone.wav"), 0);
  soundtest::RenderLoopback(2 * 4410);
  Process3DSounds();
  EXPECT_EQ(ScriptSoundsPushedOut(), 1);
  Reset3DSounds();
  EXPECT_EQ(ScriptSoundsPushedOut(), 0);
  EXPECT_EQ(EngineSounds(), 1);
}

TEST_F(SoundSlots, WithEveryEngineSoundHeldALoadIsRefusedAndTheSlotKept) {
  ASSERT_EQ(InitSoundNow(), 1);
  ASSERT_EQ(Load(5, "tone.wav"), 0);
  SOUNDBUFFER* kept = ScriptSoundAt(5);
  std::vector<SOUNDBUFFER*> others;
  while (SOUNDBUFFER* s = NewSound(0)) others.push_back(s);
  EXPECT_EQ(EngineSounds(), AL_SOUND_SLOTS);
  EXPECT_EQ(Load(5, "tone.wav"), -1);
  EXPECT_NE(Error().find("Overbounds"), std::string::npos);
  EXPECT_NE(Error().find("512"), std::string::npos) << Error();
  EXPECT_EQ(ErrorFn(), "loadSound");
  EXPECT_EQ(ScriptSoundAt(5), kept);
  for (SOUNDBUFFER* s : others) s->Free();
  ClearError();
  EXPECT_EQ(Load(5, "tone.wav"), 0);
}

TEST_F(SoundSlots, PlayStartReleasesTheSlotsSoundsAndInitSoundMarksSound) {
  ASSERT_EQ(InitSoundNow(), 1);
  EXPECT_EQ(SOUND_STARTED, 1);
  for (int n : {0, 7, 255}) ASSERT_EQ(Load(n, "tone.wav"), 0);
  Play(7, 1);
  EXPECT_EQ(EngineSounds(), 3);
  ClearAllSounds();
  EXPECT_EQ(EngineSounds(), 0);
  for (int n : {0, 7, 255}) EXPECT_EQ(ScriptSoundAt(n), nullptr);
}

TEST_F(SoundSlots, KillSoundKeepsSoundWhileAnotherTabHoldsIt) {
  ASSERT_EQ(InitSoundNow(), 1);
  active_tab = 1;
  ASSERT_EQ(InitSoundNow(), 1);
  ASSERT_EQ(Load(0, "tone.wav"), 0);
  Args none;
  EXPECT_EQ(script_kill_sound(none), 0);
  EXPECT_EQ(TAGSOUND, 1);
  EXPECT_NE(ScriptSoundAt(0), nullptr);
  // The play stop of tab 1 sees tab 0 still holding sound; once tab 0's flag is gone, none.
  EXPECT_TRUE(SoundUsedByOtherTabsHook());
  TAGSOUNDONGLETS[0] = 0;
  EXPECT_FALSE(SoundUsedByOtherTabsHook());
  active_tab = 0;
  EXPECT_EQ(script_kill_sound(none), 0);
  EXPECT_EQ(TAGSOUND, 0);
  EXPECT_FALSE(SoundContextOpen());
}

TEST_F(SoundSlots, AnEngineClosedByThePlayStopForgetsTheSlots) {
  ASSERT_EQ(InitSoundNow(), 1);
  ASSERT_EQ(Load(0, "tone.wav"), 0);
  Play(0, 1);
  Set3D(0, 1, 2, 3, 1);
  DeInitSound();  // as the play stop does when no tab holds sound
  EXPECT_EQ(ScriptSoundAt(0), nullptr);
  EXPECT_EQ(TAGSOUND, 0);
  Process3DSounds();
  ClearAllSounds();
  ASSERT_EQ(InitSoundNow(), 1);
  EXPECT_EQ(ScriptSoundAt(0), nullptr);
  EXPECT_TRUE(Sounds3D.empty());
  EXPECT_EQ(Load(0, "tone.wav"), 0);
}

TEST_F(SoundSlots, TheOggStreamBelongsToTheTabThatStartedIt) {
  ASSERT_EQ(InitSoundNow(), 1);
  const std::vector<unsigned char> ogg = ReadFixture("sound/oggplayer_stereo.ogg");
  ASSERT_NE(Scene.SavingInsideFile("stored.wav", ogg.data(), int(ogg.size())), 0);
  Args load;
  load.S("stored.wav").I(1);
  ASSERT_EQ(script_load_ogg(load), 0);
  EXPECT_EQ(OGG_Playing.load(), 1);
  EXPECT_EQ(NUM_SCN_ONGLETS_OGG, 0);
  Args none;
  current_tab = 1;
  EXPECT_EQ(script_stop_ogg(none), 0);
  EXPECT_EQ(OGG_Playing.load(), 1);
  Args vol;
  vol.F(0.25f);
  const float before = OGG_Volume.load();
  EXPECT_EQ(script_ogg_set_volume(vol), 0);
  EXPECT_EQ(OGG_Volume.load(), before);
  current_tab = 0;
  EXPECT_EQ(script_ogg_set_volume(vol), 0);
  EXPECT_EQ(OGG_Volume.load(), 0.25f);
  EXPECT_EQ(script_stop_ogg(none), 0);
  EXPECT_EQ(OGG_Playing.load(), 0);
  EXPECT_EQ(NUM_SCN_ONGLETS_OGG, -1);
  OGG_SetVolume(before);
}

TEST_F(SoundSlots, EachTabKeepsItsSoundAndMusicSlots) {
  ASSERT_EQ(InitSoundNow(), 1);
  const size_t bytes = size_t(SoundTabBytes());
  std::vector<unsigned char> a(bytes), b(bytes), c(bytes);
  ASSERT_EQ(Load(0, "tone.wav"), 0);
  SOUNDBUFFER* first = ScriptSoundAt(0);
  MUSIC[2] = 5;
  SaveSoundTab(a.data());
  LoadSoundTab(b.data(), 0);  // a fresh tab
  EXPECT_EQ(ScriptSoundAt(0), nullptr);
  EXPECT_EQ(MUSIC[2], 0);
  EXPECT_EQ(EngineSounds(), 1);
  ASSERT_EQ(Load(1, "tone.wav"), 0);
  SaveSoundTab(b.data());
  LoadSoundTab(a.data(), 1);
  EXPECT_EQ(ScriptSoundAt(0), first);
  EXPECT_EQ(ScriptSoundAt(1), nullptr);
  EXPECT_EQ(MUSIC[2], 5);
  EXPECT_EQ(SoundTabsParked(), 1);
  ReleaseSoundTab(b.data());  // a closed tab's sounds go
  EXPECT_EQ(EngineSounds(), 1);
  // A parked tab whose sounds an engine restart took: nothing of them comes back.
  SaveSoundTab(a.data());
  LoadSoundTab(c.data(), 0);
  DeInitSound();
  ASSERT_EQ(InitSoundNow(), 1);
  SaveSoundTab(c.data());
  LoadSoundTab(a.data(), 1);
  EXPECT_EQ(ScriptSoundAt(0), nullptr);
  EXPECT_EQ(Load(0, "tone.wav"), 0);
  ReleaseSoundTab(c.data());
  ReleaseSoundTab(a.data());
  EXPECT_EQ(EngineSounds(), 0);
  EXPECT_EQ(SoundTabsParked(), 0);
  for (int& m : MUSIC) m = 0;
}

// Every built-in of the family from a scene script, in the three executors.
TEST_F(SoundSlots, APlayScriptOverEveryBuiltIn) {
  play::Open();
  const auto build = [] {
    ActualScene = &Scene;
    for (const char* name : {"tone.wav", "words.wav", "short.mod", "short.xm"}) {
      const std::vector<unsigned char> bytes = ReadFixture(std::string("scriptapi/media/sound/") + name);
      Scene.SavingInsideFile(name, bytes.data(), int(bytes.size()));
    }
    const std::vector<unsigned char> ogg = ReadFixture("sound/oggplayer_mono.ogg");
    Scene.SavingInsideFile("tone.ogg", ogg.data(), int(ogg.size()));
  };
  // After the frame the song the player switches to is the current one.
  const play::FrameStep frame = [](Program*) {
    if (MUSIC[0] >= 0) SONG.store(Liste_mods[MUSIC[0]]);
  };
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/media/sound.qes"), build, 1, &differences, frame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
  const std::vector<std::string> got = play::EmittedTexts(run);
  const std::vector<std::string> want = {
      "1", "0", "0", "1", "0", "0", "0", "0", "0", "-1", "0",            // slots
      "0", "20100", "4", "0", "0", "-1", "0", "1", "0", "-1",            // compositions
      "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",                  // music, rendering, Ogg
      "31", "0", "a name of twenty-two!!", "1"};
  ASSERT_GE(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << k;
  ASSERT_EQ(got.size(), want.size() + 8);
  EXPECT_EQ(got[want.size() + 1], "428");  // period
  EXPECT_EQ(got[want.size() + 2], "15");   // speed effect
  EXPECT_EQ(got[want.size() + 3], "3");
  EXPECT_EQ(got[want.size() + 5], "0");  // freeAllSounds, killMusicPlayer, killSound
  EXPECT_EQ(got[want.size() + 7], "0");
  EXPECT_EQ(TAGSOUND, 0);
  EXPECT_FALSE(SoundContextOpen());
  for (const char* name : {"tone.wav", "words.wav", "short.mod", "short.xm", "tone.ogg"}) Scene.DeleteInsideFile(name);
}

}  // namespace
}  // namespace mediasound
