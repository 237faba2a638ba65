// Sound effects on OpenAL: opens the device and context, keeps the table of
// sound slots and drives each sound's source and buffer.
#include "sound/effects.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>  // Required for: snprintf()
#include <new>     // Required for: std::nothrow

#include "foundation/debuglog.h"

int al_sound_used[AL_SOUND_SLOTS];
SOUNDBUFFER* al_sound_slots[AL_SOUND_SLOTS];
int CONTROL_MAIN_SOUND = 0;

namespace {

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
SoundDeviceHook device_hook = nullptr;
unsigned generation = 0;
// One bit per OpenAL error kind already logged.
unsigned logged_errors = 0;

void SoundLog(const char* text) { Logg("sound", text); }

// The device hook's attributes followed by enough sources for every sound slot
// and for the two stereo streams (the Ogg player and the tracker player).
constexpr int kMostAttributes = 64;
const int* ContextAttributes(const int* given, int* out) {
  int n = 0;
  for (; given && given[n] && n + 7 <= kMostAttributes; n += 2) {
    out[n] = given[n];
    out[n + 1] = given[n + 1];
  }
  out[n++] = ALC_MONO_SOURCES;
  out[n++] = AL_SOUND_SLOTS;
  out[n++] = ALC_STEREO_SOURCES;
  out[n++] = 2;
  out[n] = 0;
  return out;
}

unsigned ErrorBit(ALenum error) {
  switch (error) {
    case AL_INVALID_NAME: return 1u;
    case AL_INVALID_ENUM: return 2u;
    case AL_INVALID_VALUE: return 4u;
    case AL_INVALID_OPERATION: return 8u;
    case AL_OUT_OF_MEMORY: return 16u;
    default: return 32u;
  }
}

const char* ErrorName(ALenum error) {
  switch (error) {
    case AL_INVALID_NAME: return "invalid name";
    case AL_INVALID_ENUM: return "invalid enum";
    case AL_INVALID_VALUE: return "invalid value";
    case AL_INVALID_OPERATION: return "invalid operation";
    case AL_OUT_OF_MEMORY: return "out of memory";
    default: return "unknown error";
  }
}

// Clears the error left by an earlier call, so that the next check names its own.
void ClearError() {
  if (context) alGetError();
}

}  // namespace

void SoundCheckError(const char* where) {
  if (!alcGetCurrentContext()) return;
  ALenum error = alGetError();
  if (error == AL_NO_ERROR) return;
  unsigned bit = ErrorBit(error);
  if (logged_errors & bit) return;
  logged_errors |= bit;
  char text[160];
  snprintf(text, sizeof text, "OpenAL %s after %s", ErrorName(error), where ? where : "a call");
  SoundLog(text);
}

void SetSoundDeviceHook(SoundDeviceHook hook) { device_hook = hook; }

bool SoundContextOpen() { return context != nullptr; }

unsigned SoundContextGeneration() { return generation; }

int InitSound() {
  const int* attributes = nullptr;
  if (!device) {
    device = device_hook ? device_hook(&attributes) : alcOpenDevice(nullptr);
    if (!device) {
      SoundLog("no sound device could be opened");
      return 0;
    }
  }
  if (!context) {
    int asked[kMostAttributes];
    context = alcCreateContext(device, ContextAttributes(attributes, asked));
    if (!context) {
      SoundLog("no sound context could be created");
      alcCloseDevice(device);
      device = nullptr;
      return 0;
    }
    // A new context: no sound of an earlier one survives, and its errors are logged afresh.
    generation++;
    logged_errors = 0;
    for (int i = 0; i < AL_SOUND_SLOTS; i++) {
      al_sound_used[i] = 0;
      al_sound_slots[i] = nullptr;
    }
  }
  if (!alcMakeContextCurrent(context)) {
    SoundLog("the sound context could not be made current");
    return 0;
  }
  // Sounds still held keep their slots when the open context is reused.
  for (int i = 0; i < AL_SOUND_SLOTS; i++)
    if (!al_sound_slots[i]) al_sound_used[i] = 0;
  CONTROL_MAIN_SOUND = 1;
  alGetError();
  return 1;
}

void DeInitSound() {
  for (int i = 0; i < AL_SOUND_SLOTS; i++)
    if (al_sound_used[i] == 1 && al_sound_slots[i]) al_sound_slots[i]->Free();
  for (int i = 0; i < AL_SOUND_SLOTS; i++) {
    al_sound_used[i] = 0;
    al_sound_slots[i] = nullptr;
  }
  alcMakeContextCurrent(nullptr);
  if (context) generation++;
  if (context) alcDestroyContext(context);
  if (device) alcCloseDevice(device);
  context = nullptr;
  device = nullptr;
}

SOUNDBUFFER* NewSound(int /*unused*/) {
  if (!context) return nullptr;
  int slot = 0;
  while (slot < AL_SOUND_SLOTS && al_sound_used[slot] == 1) slot++;
  if (slot == AL_SOUND_SLOTS) {
    SoundLog("every sound slot is taken");
    return nullptr;
  }
  SOUNDBUFFER* sound = new (std::nothrow) SOUNDBUFFER{slot, 0, 0, 0};
  if (!sound) return nullptr;
  ClearError();
  alGenSources(1, &sound->source);
  if (alGetError() != AL_NO_ERROR) {
    SoundLog("no OpenAL source is left for a sound");
    delete sound;
    return nullptr;
  }
  alSourcef(sound->source, AL_GAIN, 1.0f);
  SoundCheckError("creating a sound");
  al_sound_used[slot] = 1;
  al_sound_slots[slot] = sound;
  return sound;
}

void FreeSound(SOUNDBUFFER* sound) {
  if (sound) sound->Free();
}

void StartMainSound() { CONTROL_MAIN_SOUND = 1; }
void StopMainSound() { CONTROL_MAIN_SOUND = 0; }
bool MainSoundOn() { return CONTROL_MAIN_SOUND == 1; }

void SOUNDBUFFER::Fill(const void* data, int size, int rate) {
  ClearError();
  if (buffer) {
    // Filled again: the source lets go of the old buffer before it is deleted.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteBuffers(1, &buffer);
    buffer = 0;
  }
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, data, size, rate);
  SoundCheckError("filling a sound");
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  SoundCheckError("attaching a sound's buffer");
}

void SOUNDBUFFER::Play(int loop) {
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return;
  playing = 1;
  alSourcei(source, AL_LOOPING, loop);
  alSourcePlay(source);
}

void SOUNDBUFFER::Stop() {
  playing = 0;
  alSourceStop(source);
}

int SOUNDBUFFER::IsPlaying() {
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  playing = state == AL_PLAYING ? 1 : 0;
  return playing;
}

void SOUNDBUFFER::SetVolume(float volume) { alSourcef(source, AL_GAIN, volume); }

void SOUNDBUFFER::SetPan(float pan) {
  const float position[3] = {2.0f * pan - 1.0f, 0.0f, 0.0f};
  alSourcefv(source, AL_POSITION, position);
}

void SOUNDBUFFER::Free() {
  alDeleteSources(1, &source);
  if (buffer) alDeleteBuffers(1, &buffer);
  const int index = slot;
  const bool listed = index >= 0 && index < AL_SOUND_SLOTS && al_sound_slots[index] == this;
  delete this;
  if (listed) {
    al_sound_used[index] = 0;
    al_sound_slots[index] = nullptr;
  }
}
