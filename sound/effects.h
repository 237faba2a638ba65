// Sound effects on OpenAL: the device and context of the whole program, the
// table of 512 sound slots and the sound record, one source and buffer each.
#pragma once

#include <cstdint>

constexpr int AL_SOUND_SLOTS = 512;

class SOUNDBUFFER {
 public:
  int slot;
  uint32_t source;
  uint32_t buffer;
  int playing;

  void Fill(const void* data, int size, int rate);
  void Play(int loop);
  void Stop();
  int IsPlaying();
  void SetVolume(float volume);
  void SetPan(float pan);
  void Free();
};

extern int al_sound_used[AL_SOUND_SLOTS];
extern SOUNDBUFFER* al_sound_slots[AL_SOUND_SLOTS];
extern int CONTROL_MAIN_SOUND;

// 1 with a current context; 0 (logged) when no device or context could be made.
int InitSound();
void DeInitSound();
// Null without a context or with every slot taken.
SOUNDBUFFER* NewSound(int unused);
void FreeSound(SOUNDBUFFER* sound);
void StartMainSound();
void StopMainSound();
bool MainSoundOn();
// True while InitSound's context is open.
bool SoundContextOpen();
// Changes each time a context is made or closed: sounds made under another
// number are gone.
unsigned SoundContextGeneration();

// Opens the device InitSound uses in place of the default one, and gives the
// attributes its context is created with (null for none). Tests install one
// that opens a loopback device; null restores the default device.
struct ALCdevice_struct;
using SoundDeviceHook = ALCdevice_struct* (*)(const int** contextAttributes);
void SetSoundDeviceHook(SoundDeviceHook hook);

// Logs an OpenAL error after a set-up call, once per error kind.
void SoundCheckError(const char* where);
