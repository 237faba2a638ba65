// The Ogg Vorbis music player: one compressed file held in memory, decoded a
// block of 4,410 stereo frames at a time on a thread of its own that feeds its
// own OpenAL source with three queued buffers. It can loop. One player per
// process.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/oggstream.h"

constexpr int OGG_BLOCK_FRAMES = 4410;
constexpr int OGG_BLOCK_BYTES = OGG_BLOCK_FRAMES * 4;  // 17,640
constexpr int OGG_STAGING_BYTES = 70560;
constexpr int OGG_READ_BYTES = 16384;                  // one decoder read at most
constexpr uint32_t OGG_FILE_MAX_BYTES = 256u << 20;    // files above are refused

extern OGGFILEDATA oggdataActual;   // the playing stream's compressed bytes
extern OggVorbis_File ActualFile;   // its decoder state
extern int16_t* OGG_Buffer;         // one block, OGG_BLOCK_BYTES
extern unsigned char* OGG_BufferTmp;  // decoded bytes waiting, OGG_STAGING_BYTES
extern int OGG_pos;                 // bytes waiting in OGG_BufferTmp

// 1 while decoding goes on, 0 after the end or an error.
extern std::atomic<int> OGG_Status;
// 1 from a successful start until OGG_Stop.
extern std::atomic<int> OGG_Playing;
// 1 when the stream restarts at its end.
extern std::atomic<int> OGG_looping;
// Factor on every sample, read once a block.
extern std::atomic<float> OGG_Volume;
// Stop request to the thread, and the thread's answer when it ends.
extern std::atomic<int> EXITOGGPLAY, OGGTERMINATED;
// The stream's own rate and channel count (1 or 2); the blocks are stereo at
// that rate, a mono stream copied into both channels.
extern std::atomic<int> OGG_Rate, OGG_Channels;
// The thread's source: 0 until it has queued its first three blocks, and
// after OGG_Stop.
extern std::atomic<unsigned> OGG_Source;

// Null on start, else "Close OGG player before" (one plays already) or "File
// doesn't exist" (no regular file of at most OGG_FILE_MAX_BYTES at path). A
// stream the decoder cannot open, or one of more than two channels, gives null
// with nothing playing. A refused call leaves the running stream alone.
const char* OGG_Play(char* path, int loop);
// The same from bytes in memory, which are copied.
const char* OGG_PlayMem(char* data, int size, int loop);
// Stops the thread, deletes its source and buffers, releases the decoder, the
// data and both blocks.
void OGG_Stop();
void OGG_SetVolume(float v);
void OGG_Suspend();
void OGG_Resume();
// 1 when path names a regular file that can be opened for reading, else 0.
int OGG_FileExist(const char* path);
// Multiplies the first 2 x frames samples of OGG_Buffer by OGG_Volume, toward
// zero, saturated to 16 bits.
void OGG_ApplyVolume(int frames);
// Fills OGG_Buffer with the next frames (at most OGG_BLOCK_FRAMES) and returns
// it: decoded audio, silence once the stream has ended.
int16_t* OGG_MixNext(int frames);
// The whole file in a new memory stream at position 0; an empty stream when no
// regular file of at most OGG_FILE_MAX_BYTES can be read at path.
void readOGGFILE(char* path, OGGFILEDATA* stream);
void ThreadOggMixerProc();

// The decoder alone, without thread or OpenAL: takes the malloc'd block
// (released by the player from then on, also on failure) and opens it as the
// playing stream with both blocks allocated. False when the decoder cannot
// open it or it has more than two channels (logged), with nothing held, and
// while the player's thread plays.
bool OGG_OpenDecoder(unsigned char* data, uint32_t size, int loop);
// Releases what OGG_OpenDecoder took (each thing once).
void OGG_CloseDecoder();
