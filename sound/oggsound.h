// Whole Ogg Vorbis sounds decoded from memory to signed 8-bit mono samples.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: SIZE_MAX

// Largest number of decoded bytes (all channels) a sound may reach.
#ifndef VELMORA_OGG_SOUND_MAX_BYTES
#define VELMORA_OGG_SOUND_MAX_BYTES (256u << 20)
#endif
constexpr size_t OGG_SOUND_MAX_BYTES = VELMORA_OGG_SOUND_MAX_BYTES;
// Highest stream rate taken, in Hz.
constexpr long OGG_SOUND_MAX_RATE = 384000;

// Results of the last Load_OGGMem: sample count, channel count (1: the channels
// are mixed), and the stream's rate in Hz.
extern int Size_OGG;
extern int NChannels_OGG;
extern int Rate_OGG;

// A new malloc'd block of Size_OGG signed 8-bit mono samples; null when the data
// is not Ogg Vorbis, fails to decode, has a rate above OGG_SOUND_MAX_RATE or
// would pass OGG_SOUND_MAX_BYTES decoded bytes or maxFrames samples.
signed char* Load_OGGMem(const char* data, int size, size_t maxFrames = SIZE_MAX);

// The same with the caps and the results given: *count samples at *rate Hz; the
// decoded bytes (all channels) may not pass maxBytes, the samples maxFrames (at
// most INT32_MAX). A stream declaring more than a cap allows is counted before
// anything is kept, so that a long one is refused without its samples.
signed char* DecodeOggSound(const void* data, size_t size, size_t maxBytes, int* count, int* rate,
                            size_t maxFrames = SIZE_MAX);
