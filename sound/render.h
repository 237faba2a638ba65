// Rendering tracker songs held in memory to 16-bit stereo PCM at 44,100 Hz
// beside the live player, and the capture of the live output into a WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "sound/song.h"

// Renders the song in data[0, size) from order position start_position into
// out (room for out_frames stereo frames) and returns the frames written: with
// whole_seconds 1 the seconds asked, else up to the end of the first pattern
// played (or the seconds asked, when fewer). 0, out untouched, for seconds 0,
// data that reads as no song or a start position past the song's end. Holds
// the player lock for its whole run; the live player goes on as it was.
int GenerateSoundFromBuffer(const char* data, size_t size, int start_position, short* out, size_t out_frames,
                            int seconds, int whole_seconds);

// Runs ticks of song until frames frames (at most 44,100) are rendered and
// mixes them into ActualBufferToBeMixed, as the live mixer does but without
// volume operations, song switches, capture or levels.
int16_t* MixNextGenerate(Mod* song, unsigned frames);

void BackupModPlayerState();
void RestoreModPlayerState();

// WAV capture of the live mixer's output: 44,100 Hz, stereo, 16-bit. A second
// SaveToWav closes the first capture. Both take the player lock.
void SaveToWav(const char* path);
void CloseSaveToWav();
// Called by the mixer with each mixed block (the player lock held).
void WriteSaveToWav(const int16_t* samples, size_t count);

// Data bytes a capture holds at most, so that its RIFF size stays in 32 bits.
constexpr uint32_t WAV_CAPTURE_MAX_BYTES = 0xFFFFFFD8u;

extern FILE* f_save_to_wav;
extern char str_save_to_wav[1024];
extern uint32_t len_save_to_wav;
