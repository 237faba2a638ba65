// The sound built-ins called directly on a loopback device: the sound fixtures'
// folder as the scene folder, the play's sound hooks installed, the tab hooks
// answering the tabs a test sets, and everything closed after each case.
#pragma once

#include <AL/al.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/runtime.h"
#include "foundation/scriptfiles.h"
#include "scene/qel.h"
#include "script/expression.h"
#include "script_args.h"
#include "scriptapi/media/compose.h"
#include "scriptapi/media/controls.h"
#include "scriptapi/media/music.h"
#include "scriptapi/media/sound.h"
#include "sound/effects.h"
#include "sound/mixer.h"
#include "sound/oggplayer.h"
#include "sound/songlist.h"
#include "sound/soundfiles.h"
#include "sound_loopback.h"

namespace mediasound {

using Args = ::ScriptArgs;

inline int current_tab = 0, active_tab = 0;

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    soundtest::QuietSoundBackEnds();
    SetSoundDeviceHook(soundtest::OpenLoopbackDevice);
    current_tab = active_tab = 0;
    SCRIPT_MEDIA_HOOKS.CurrentTab = [] { return current_tab; };
    SCRIPT_MEDIA_HOOKS.ActiveTab = [] { return active_tab; };
    InstallScriptSoundHooks();
    ActualScene = &Scene;
    ASSERT_TRUE(ScriptFilesOpen(FixturePath("scriptapi/media/sound").c_str(), ""));
    ClearError();
    SOUND_STARTED = 0;
  }
  void TearDown() override {
    ClearError();
    for (int& flag : TAGSOUNDONGLETS) flag = 0;
    Args none;
    script_kill_sound(none);
    if (ModPlayerRunning()) FreeModPlayer();
    TAG_MODPLAYER = 0;
    NUM_SCN_ONGLETS_MUSIC = NUM_SCN_ONGLETS_OGG = -1;
    for (int& m : MUSIC) m = 0;
    InitMods();
    FreeCompositions();
    SILENT_SEUIL = 16.0f;
    SILENT_PLAGE = 1024.0f;
    ResetGoldSynchro();
    stats_sat = nstats = 0;
    Scene.DeleteInsideFile("stored.wav");
    ScriptFilesClose();
    SetSoundDeviceHook(nullptr);
    SCRIPT_MEDIA_HOOKS.CurrentTab = SCRIPT_MEDIA_HOOKS.ActiveTab = nullptr;
    Reset3DSoundsHook = Process3DSoundsHook = ClearAllSoundsHook = nullptr;
    SoundUsedByOtherTabsHook = nullptr;
    SOUND_STARTED = 0;
  }
  static void ClearError() { SCRIPT_RUNTIME_ERROR = nullptr, SCRIPT_RUNTIME_ERROR_FN = nullptr; }
  static std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }
  static std::string ErrorFn() { return SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : ""; }
  static int InitSoundNow() {
    Args none;
    return script_init_sound(none);
  }
  static int Load(int n, const char* name) {
    Args a;
    a.I(n).S(name);
    return script_load_sound(a);
  }
  static int Play(int n, int loop) {
    Args a;
    a.I(n).I(loop);
    return script_play_sound(a);
  }
  static int EngineSounds() {
    int n = 0;
    for (int used : al_sound_used) n += used;
    return n;
  }
  static float Gain(int n) {
    float g = -1;
    alGetSourcef(ScriptSoundAt(n)->source, AL_GAIN, &g);
    return g;
  }
  // The pan the source's x position gives back.
  static float Pan(int n) {
    float p[3] = {};
    alGetSourcefv(ScriptSoundAt(n)->source, AL_POSITION, p);
    return (p[0] + 1) / 2;
  }
};

}  // namespace mediasound
