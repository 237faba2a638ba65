// The tracker song record (MOD, S3M and XM read into one form), its patterns,
// samples and instruments, the byte stream the three readers read through, and
// the release of a song.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Sample and pattern numbers are stored as the files give them: slot 0 of the
// sample and instrument tables is never filled.
constexpr int MOD_MAX_CHANNELS = 32;
constexpr int MOD_MAX_ORDERS = 4096;
constexpr int MOD_MAX_SAMPLES = 256;
constexpr int MOD_MAX_INSTRUMENTS = 129;
constexpr int XM_ENVELOPE_POINTS = 12;
constexpr int XM_NOTE_SAMPLES = 120;

// Subsystems above read these records field by field: keep the order.
struct PatternCell {
  int16_t note;  // -1 = none (MOD, S3M); XM the file's byte (0 none, 97 key off)
  uint8_t mark;
  uint8_t instrument;  // sample (MOD, S3M) or instrument (XM), 0 = none
  int16_t period;      // MOD Amiga period
  uint8_t volume;      // S3M 0..64, 255 none; XM raw volume-column byte
  uint8_t effect;
  uint8_t param;  // pattern breaks hold the plain row number
};

struct PatternData {
  PatternCell* channels[MOD_MAX_CHANNELS];  // null for channels the pattern lacks
  int rows;
};

struct Sample {
  char name[64];  // not terminated
  int length;     // frames
  int finetune;
  int volume;
  int loopStart;
  int loopLength;  // 0 = no loop (MOD, S3M)
  int relativeNote;
  int loopType;  // XM: 0 none, 1 forward, 2 ping-pong
  int panning;
  int16_t* data;  // length values, null when empty
  int is16Bit;
  int c2spd;
  int fileOffset;
  int loopOn;
  int stereo;
  int noteOffset;
};

struct XMEnvelopePoint {
  uint16_t x;  // tick
  int16_t y;   // value
};

struct XMInstrument {
  char name[22];  // not terminated
  int nSamples;
  int sampleForNote[XM_NOTE_SAMPLES];
  XMEnvelopePoint volumeEnvelope[XM_ENVELOPE_POINTS];
  XMEnvelopePoint panningEnvelope[XM_ENVELOPE_POINTS];
  int nPanningPoints;
  int nVolumePoints;
  int volumeSustain, volumeLoopStart, volumeLoopEnd;
  int panningSustain, panningLoopStart, panningLoopEnd;
  int volumeType, panningType;  // bit 0 on, bit 1 sustain, bit 2 loop
  int vibratoType;
  int vibratoDepth;
  int vibratoSweep;
  int vibratoRate;
  int fadeout;
  Sample* samples;  // nSamples, null when none
};

struct Mod {
  int isXM;
  int isS3M;
  int nChannels;
  int orders[MOD_MAX_ORDERS];
  uint8_t channelSettings[MOD_MAX_CHANNELS];
  int nPatterns;
  PatternData* patterns;
  int songLength;
  char name[28];  // not terminated
  XMInstrument instruments[MOD_MAX_INSTRUMENTS];
  int nInstruments;
  int linearFreq;
  Sample samples[MOD_MAX_SAMPLES];
  float channelPan[MOD_MAX_CHANNELS];
  int restart;
  int bpm;
  int speed;
  int globalVolume;
  int globalVolumeSlide;
  int chnTag;
  uint8_t s3mGlobalVolume, s3mInitialSpeed, s3mInitialTempo, s3mMasterVolume, s3mUltraClick, s3mDefaultPan;
  uint16_t instrumentPointers[512];
  uint16_t patternPointers[512];
};

// Reader stream over a file or a memory block of known size. Every read and
// seek is checked against the end: a read past it copies nothing, returns 0
// and sets `failed`, which the readers test to refuse a song that ends early.
struct SNDMyFILE {
  FILE* file;
  const unsigned char* data;
  int pos;
  size_t size;  // bytes of the block, or of the file
  int failed;
};

SNDMyFILE* SNDMyfopen(const char* path, const char* mode);
SNDMyFILE* SNDMyfopenMem(const void* data, size_t size, const char* mode);
// Bytes copied: size * count, or 0 (nothing copied) when they pass the end.
size_t SNDMyfread(void* buffer, size_t size, size_t count, SNDMyFILE* stream);
long SNDMyftell(SNDMyFILE* stream);
// Sets the absolute position; false (and `failed`) beyond the end.
bool SNDMyfset(SNDMyFILE* stream, long offset);
long SNDMyfsize(SNDMyFILE* stream);
// Bytes left after the position.
size_t SNDMyfleft(const SNDMyFILE* stream);
void SNDMyfclose(SNDMyFILE* stream);
void ZeroMemory(void* buffer, size_t length);

// A fresh song record: zeroed, every channel pointer null.
Mod* NewModSong();
void FreeModSong(Mod* song);
// The same without releasing the record (for a static song).
void FreeTempModSong(Mod* song);
// Releases what the record holds and zeroes it, ready to be read into.
void ClearModSong(Mod* song);

// Frees the cell arrays of patterns [0, nPatterns) and the pattern array.
void FreeModPatterns(Mod* song);
