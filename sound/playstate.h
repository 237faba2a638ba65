// The tracker player's playback state: the 32 voices, their render buffers and
// pans, the position and timing globals, the script side's setters, the voice
// reset and the tempo rule. One player per process.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "sound/song.h"

constexpr int PLAYER_VOICES = 32;
constexpr int VOICE_BUFFER_SAMPLES = 353824;  // 176,912 stereo frames
constexpr int VOICE_BUFFER_FRAMES = VOICE_BUFFER_SAMPLES / 2;

struct Voice {
  int period;  // 0 = silent
  int tremolo_depth, tremolo_speed;
  int sample;  // MOD/S3M sample or XM instrument, 1-based, 0 = none
  float position;
  int speed;  // ticks per row: Voices[0].speed is the player's
  int xfine_count;
  int volume;  // 0..63
  int volume_slide;
  int cut_tick;  // -1 = none
  int note;
  int finetune;
  int fine_volume_slide;
  int vibrato_depth, vibrato_speed;
  int delay_tick;  // -1 = none
  int fine_porta_down, fine_porta_up, xfine_porta_down, xfine_porta_up;
  int arp_step, arp_x, arp_y;
  int porta_up, porta_down;
  int vibrato_pos, tremolo_pos;
  int delay_volume;
  float delay_position;
  int delay_period;
  int porta_speed, porta_target;
  int fade_volume, fade_speed;  // XM fade-out, 65,536 = full
  int xm_sample;
  int vol_env_pos, pan_env_pos;
};

extern Voice Voices[PLAYER_VOICES];
extern int16_t* ptrVoices[PLAYER_VOICES];  // VOICE_BUFFER_SAMPLES each, interleaved L R
extern float pan[PLAYER_VOICES];
extern const float DefaultChannelPan[4];  // 0.5, 0.35, 0.65, 0.5 repeated

// Written by the mixer (or a render) alone.
extern int NVoices;
extern int pattern;  // song position
extern int raw;      // row
extern int ticks;
extern int looppattern;
extern int raw_jump;
extern int patterndelay;
extern int base;  // frames rendered into the voice buffers, not yet mixed
extern int LEN_TICK;
extern float frequencegenerale;
extern int len_until_pattern_end;
extern int new_song;
extern float MASTERVOLUME;
extern int OLD_PLAYER_ON;

// Shared between the script thread and the mixer thread.
extern std::atomic<Mod*> SONG;
extern std::atomic<int> SETMOD;
extern std::atomic<int> PLAYER_PARAMS;
extern std::atomic<int> PLAYER_ON;
extern std::atomic<float> MASTERVOLUMEMAX;
extern std::atomic<int> VOLUMEOP;
extern std::atomic<float> VITESSE_VOLUME;
extern std::atomic<unsigned char> GET_EQUALIZER;
extern std::atomic<int> ValueLeft, ValueRight;
extern std::atomic<int> EXITMIXER, TERMINATED;

// Held by the mixer thread around each block, by a render for its whole run,
// and by whatever frees or replaces songs and the WAV capture.
std::mutex& PlayerLock();

void SetPlayerVolume(int op);
void SetPlayerVolumeAt(float v);
void SetVolumeIncrement(float v);
void SetMod(int n);
void SetPlayerParam(int p);

void PlayingInit();
void PlayingInitSt(Mod* song);
// The tempo rule: frequencegenerale and LEN_TICK from t beats per minute; a
// tempo of 0 plays as 125.
void SetTempo(int t);

int ii_abs(int v);
int int_abs(int v);
void memset2(void* buffer, int value, int length);
// The value saturated to a signed 16-bit sample.
inline int16_t SaturateSample(int v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}
