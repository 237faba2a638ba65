// Sound files: WAV and Ogg Vorbis data made into sounds, 16-bit arrays
// resampled to 44,100 Hz, and 16-bit PCM written as WAV.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: int16_t

class SOUNDBUFFER;

// Largest sound file read, and largest sample count of a decoded or resampled sound.
constexpr long long SOUND_FILE_MAX_BYTES = 256LL << 20;
constexpr int SOUND_MAX_SAMPLES = 1 << 27;

// Decoded sound: malloc'd 16-bit mono samples at rate Hz.
struct SoundPCM {
  int16_t* samples = nullptr;
  int count = 0;
  int rate = 0;
  bool ogg = false;  // decoded from Ogg Vorbis
};
void FreeSoundPCM(SoundPCM* pcm);

// The step every loader runs first: Ogg Vorbis (8-bit values times 256) or
// RIFF/WAVE PCM at 8 or 16 bits, channels averaged. False, with pcm empty, for
// anything else, a rate of 0 or above 384,000, or too many samples.
bool DecodeSoundMem(const void* data, size_t size, SoundPCM* pcm);
// The WAV half of it.
bool DecodeWavMem(const void* data, size_t size, SoundPCM* pcm);

// Sounds made from files or bytes; null when the data can't be read or no
// sound can be created. Ogg streams come at 44,100 Hz, WAV at its own rate.
SOUNDBUFFER* LoadSnd(const char* path);
SOUNDBUFFER* LoadSndMem(const void* data, int size);
SOUNDBUFFER* LoadWavMem(const void* data, int size);
// The same, the decoded values taken at rate Hz and resampled to 44,100 Hz.
SOUNDBUFFER* LoadWav(const char* path, int rate);
SOUNDBUFFER* LoadSndMem(const void* data, int size, int rate);
SOUNDBUFFER* LoadWavMem(const void* data, int size, int rate);

// Count of values of the last snd_rescale.
extern int snd_size_after_rescale;
// count values at rate Hz resampled to 44,100 Hz in a new malloc'd block; null,
// with the count 0, for a rate of 0 or below or a result above SOUND_MAX_SAMPLES.
int16_t* snd_rescale(const int16_t* samples, int count, int rate);

// Writes a 44,100 Hz 16-bit stereo WAV file holding length bytes of data; a
// failure is logged and leaves no file behind.
void SaveSnd(const char* path, const void* data, int length);
