// The tracker music player: mixing the voice buffers into stereo output blocks
// through the saturation table, the master-volume operations, the song switches
// and the thread that keeps one OpenAL streaming source fed.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/song.h"

constexpr int MIX_RATE = 44100;
constexpr int MIX_BLOCK_SAMPLES = 705600;  // 352,800 stereo frames
constexpr int MIX_BLOCK_FRAMES = MIX_BLOCK_SAMPLES / 2;
constexpr int MIX_STREAM_FRAMES = 4410;  // one queued buffer, 0.1 s
constexpr int MIX_STREAM_BUFFERS = 3;
// Frames one MixNext call produces at most: the voice buffers must also hold
// the tick rendered past the end of the block.
constexpr int MIX_MAX_FRAMES = 44100;
constexpr int SATURATION_ENTRIES = 131072;

extern int16_t ActualBufferToBeMixed[MIX_BLOCK_SAMPLES];
// Entry v + 65,536 holds v clamped to -32,767..32,767; null until built.
extern int16_t* Saturation;
extern std::atomic<uint32_t> source_secondary;  // 0 while no stream
extern uint32_t buffer_secondary[MIX_STREAM_BUFFERS];
// Kept for the script side; playback does not read it.
extern int LINEAR_FILTERING;

// Starts the player on SONG (silence until a song is listed when there is
// none) with its thread and stream on the current OpenAL context. Does nothing
// when the player already runs.
void InitModPlayer();
// Stops and joins the thread, releases the stream, the listed songs, the
// saturation table and the voice buffers.
void FreeModPlayer();
bool ModPlayerRunning();
void SuspendModPlayer();
void ResumeModPlayer();

// Mixes the next frames stereo frames (at most MIX_MAX_FRAMES) of the playing
// song into ActualBufferToBeMixed and returns it. The caller holds the player
// lock.
int16_t* MixNext(unsigned frames);

void PrecalcSaturation();
void FreeSaturation();

// Sums voices 0..count-1 of the voice buffers into out (2 x frames samples)
// clamped to +-32767 as the saturation table is, each voice sample halved.
void MixVoices(int16_t* out, int count, unsigned frames);
// Moves the unmixed rest of voices 0..count-1 (base - frames frames) to the
// front of their buffers.
void ShiftVoices(int count, unsigned frames);

// Runs one tick of the song's engine (S3M, XM or MOD) and returns the frames
// it rendered.
int RunTick(Mod* song);
// Silences the voice buffers from base up to frames and sets base to frames.
void SilenceRest(unsigned frames);

// The mixer thread's body.
void ThreadOwnMixerProc();
