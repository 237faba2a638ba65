// The tracker player's playback state, its setters and the voice reset.
#include "sound/playstate.h"

#include <cstring>  // Required for: memset()

Voice Voices[PLAYER_VOICES];
int16_t* ptrVoices[PLAYER_VOICES];
float pan[PLAYER_VOICES];
const float DefaultChannelPan[4] = {0.5f, 0.35f, 0.65f, 0.5f};

int NVoices = 0;
int pattern = 0;
int raw = 0;
int ticks = 0;
int looppattern = 0;
int raw_jump = 0;
int patterndelay = 0;
int base = 0;
int LEN_TICK = 882;
float frequencegenerale = 50.0f;
int len_until_pattern_end = -1;
int new_song = 0;
float MASTERVOLUME = 1.0f;
int OLD_PLAYER_ON = 0;

std::atomic<Mod*> SONG{nullptr};
std::atomic<int> SETMOD{-1};
std::atomic<int> PLAYER_PARAMS{0};
std::atomic<int> PLAYER_ON{0};
std::atomic<float> MASTERVOLUMEMAX{1.0f};
std::atomic<int> VOLUMEOP{-1};
std::atomic<float> VITESSE_VOLUME{0.1f};
std::atomic<unsigned char> GET_EQUALIZER{0};
std::atomic<int> ValueLeft{0}, ValueRight{0};
// EXITMIXER stays 1 while no mixer thread runs (before the first start and after a stop).
std::atomic<int> EXITMIXER{1}, TERMINATED{0};

std::mutex& PlayerLock() {
  static std::mutex lock;
  return lock;
}

void SetPlayerVolume(int op) { VOLUMEOP.store(op, std::memory_order_relaxed); }

void SetPlayerVolumeAt(float v) {
  VOLUMEOP.store(5, std::memory_order_relaxed);
  MASTERVOLUMEMAX.store(v, std::memory_order_relaxed);
}

void SetVolumeIncrement(float v) { VITESSE_VOLUME.store(v, std::memory_order_relaxed); }
void SetMod(int n) { SETMOD.store(n, std::memory_order_relaxed); }
void SetPlayerParam(int p) { PLAYER_PARAMS.store(p, std::memory_order_relaxed); }

void PlayingInitSt(Mod* song) {
  for (int i = 0; i < PLAYER_VOICES; i++) {
    pan[i] = song && song->isS3M == 1 ? song->channelPan[i] : DefaultChannelPan[i % 4];
    Voice& v = Voices[i];
    v.period = 0;
    v.sample = 0;
    v.position = 0.0f;
    v.cut_tick = -1;
    v.delay_tick = -1;
    v.fine_porta_down = v.fine_porta_up = v.xfine_porta_down = v.xfine_porta_up = 0;
  }
  if (!song) {
    NVoices = 0;
    return;
  }
  song->globalVolume = 64;
  NVoices = song->nChannels < 0 ? 0 : (song->nChannels > PLAYER_VOICES ? PLAYER_VOICES : song->nChannels);
}

void PlayingInit() { PlayingInitSt(SONG.load(std::memory_order_acquire)); }

void SetTempo(int t) {
  if (t <= 0) t = 125;
  frequencegenerale = 2.0f * static_cast<float>(t) * 0.2f;
  LEN_TICK = 220500 / (2 * t);
}

int ii_abs(int v) { return v < 0 ? -v : v; }
int int_abs(int v) { return v < 0 ? -v : v; }

void memset2(void* buffer, int value, int length) {
  if (buffer && length > 0) memset(buffer, value, static_cast<size_t>(length));
}
