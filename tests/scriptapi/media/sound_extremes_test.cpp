// Every sound, composition and music line called with each argument in turn
// at its extremes: ints INT_MIN, -1, 0, the music, composition and sound slot
// counts and INT_MAX; floats NaN and infinities; vector records without data,
// short or a literal's; texts a literal's, without room or null. A call that
// refuses leaves the slots, the engine's sounds, the compositions, the music
// slots and the 3D entries as they were.
#include <limits.h>
#include <stdint.h>

#include "editor/prog/translate.h"
#include "extreme_call.h"
#include "play_harness.h"
#include "registry_lines.h"
#include "sound/playstate.h"
#include "sound_fixture.h"

namespace mediasound {
namespace {

const std::vector<int> kInts = {INT_MIN, -1, 0, 8, 128, 256, INT_MAX};

int Engine() {
  int n = 0;
  for (int used : al_sound_used) n += used;
  return n;
}

std::vector<uint32_t> State() {
  std::vector<uint32_t> s;
  for (int i = 0; i < SCRIPT_SOUND_SLOTS; i++) s.push_back(uint32_t(reinterpret_cast<uintptr_t>(Sound[i])));
  s.push_back(uint32_t(Engine()));
  s.push_back(uint32_t(ScriptSoundsPushedOut()));
  s.push_back(uint32_t(Sounds3D.size()));
  for (const Composition& c : Compos) {
    s.push_back(uint32_t(reinterpret_cast<uintptr_t>(c.samples)));
    s.push_back(uint32_t(c.count));
    s.push_back(uint32_t(c.nranges));
    for (int k = 0; k < 2 * COMPOSITION_PAIRS; k++) s.push_back(uint32_t(c.ranges[k]));
  }
  for (int m : MUSIC) s.push_back(uint32_t(m));
  s.push_back(uint32_t(TAGSOUND));
  s.push_back(uint32_t(reinterpret_cast<uintptr_t>(SONG.load())));
  return s;
}

class SoundExtremes : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    play::Open();
    ASSERT_EQ(InitSoundNow(), 1);
    Args a;
    a.I(0).S("short.mod");
    ASSERT_EQ(script_load_music(a), 0);
    SONG.store(Liste_mods[MUSIC[0]]);
  }
  void TearDown() override {
    SONG.store(nullptr);
    SoundTest::TearDown();
  }
};

// Slots 0 to 2 filled and 0 playing, composition 0 tagged.
void Build() {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  Reset3DSoundsNow();
  ClearAllSoundsNow();
  for (int n = 0; n < 3; n++) {
    Args a;
    a.I(n).S("tone.wav");
    script_load_sound(a);
  }
  ScriptSoundAt(0)->Play(1);
  FreeCompositions();
  Args w;
  w.I(0).S("words.wav").I(1);
  script_load_wav_mem(w);
  SCRIPT_RUNTIME_ERROR = nullptr;
}

TEST_F(SoundExtremes, EveryLineRefusesWithoutChangingAnything) {
  Program program;
  int calls = 0, refusals = 0;
  const std::string path = std::string(VELMORA_FIXTURES) + "/../scriptapi/media/lines.txt";
  for (int entry : registry_lines::Lines(path)) {
    if (!(entry >= 294 && entry <= 305) && !(entry >= 2676 && entry <= 2715)) continue;
    ASSERT_EQ(Translate[entry].kind, TR_FUNCTION) << entry;
    SweepExtremes(Translate[entry], kInts, &program, Build, State, &calls, &refusals);
  }
  EXPECT_GT(calls, 250);
  EXPECT_GT(refusals, 100);
}

}  // namespace
}  // namespace mediasound
