// Small tracker songs built in memory for the engine, mixer and render tests:
// patterns of 64 rows with every cell empty, samples of given data.
#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/periods.h"
#include "sound/playstate.h"
#include "sound/song.h"

namespace soundtest {

// A song of the given format with nChannels channels and nPatterns empty
// patterns of `rows` rows, played in order 0..nPatterns-1.
inline Mod* NewSong(int nChannels, int nPatterns, int rows = 64, bool s3m = false, bool xm = false) {
  Mod* song = NewModSong();
  song->isS3M = s3m;
  song->isXM = xm;
  song->nChannels = nChannels;
  song->nPatterns = nPatterns;
  song->songLength = nPatterns;
  song->speed = 6;
  song->bpm = 125;
  song->patterns = static_cast<PatternData*>(calloc(nPatterns, sizeof(PatternData)));
  for (int p = 0; p < nPatterns; p++) {
    song->orders[p] = p;
    song->patterns[p].rows = rows;
    for (int c = 0; c < nChannels; c++) {
      PatternCell* cells = static_cast<PatternCell*>(calloc(rows, sizeof(PatternCell)));
      for (int r = 0; r < rows; r++) {
        cells[r].note = xm ? 0 : -1;
        cells[r].volume = s3m ? 255 : 0;
      }
      song->patterns[p].channels[c] = cells;
    }
  }
  for (int c = 0; c < 32; c++) song->channelPan[c] = 0.5f;
  return song;
}

inline PatternCell& Cell(Mod* song, int patternIndex, int row, int channel) {
  return song->patterns[patternIndex].channels[channel][row];
}

inline PatternCell& SetCell(Mod* song, int patternIndex, int row, int channel, int note, int instrument, int effect = 0,
                            int param = 0) {
  PatternCell& cell = Cell(song, patternIndex, row, channel);
  cell.note = static_cast<int16_t>(note);
  cell.instrument = static_cast<uint8_t>(instrument);
  cell.effect = static_cast<uint8_t>(effect);
  cell.param = static_cast<uint8_t>(param);
  return cell;
}

// Fills sample slot `index` (MOD, S3M) with a copy of the values.
inline Sample& SetSample(Mod* song, int index, const std::vector<int16_t>& values, int volume = 64, int loopStart = 0,
                         int loopLength = 0) {
  Sample& s = song->samples[index];
  free(s.data);
  s.length = static_cast<int>(values.size());
  s.data = s.length ? static_cast<int16_t*>(malloc(values.size() * sizeof(int16_t))) : nullptr;
  if (s.data) memcpy(s.data, values.data(), values.size() * sizeof(int16_t));
  s.volume = volume;
  s.loopStart = loopStart;
  s.loopLength = loopLength;
  return s;
}

// Gives XM instrument `index` one sample with a copy of the values, mapped to
// every note.
inline Sample& SetXMInstrument(Mod* song, int index, const std::vector<int16_t>& values, int volume = 64) {
  XMInstrument& in = song->instruments[index];
  if (song->nInstruments < index) song->nInstruments = index;
  in.nSamples = 1;
  in.samples = static_cast<Sample*>(calloc(1, sizeof(Sample)));
  Sample& s = in.samples[0];
  s.length = static_cast<int>(values.size());
  s.data = s.length ? static_cast<int16_t*>(malloc(values.size() * sizeof(int16_t))) : nullptr;
  if (s.data) memcpy(s.data, values.data(), values.size() * sizeof(int16_t));
  s.volume = volume;
  s.panning = 128;
  return s;
}

// A constant sample: `length` values of `level`.
inline std::vector<int16_t> Flat(int length, int level) { return std::vector<int16_t>(length, static_cast<int16_t>(level)); }


// --- engines ---
// The player state reset for a song to be driven tick by tick, with voice
// buffers of the player's size owned here.
struct EngineBuffers {
  std::vector<std::vector<int16_t>> buffers;
  EngineBuffers() : buffers(32, std::vector<int16_t>(VOICE_BUFFER_SAMPLES)) {
    for (int i = 0; i < 32; i++) ptrVoices[i] = buffers[i].data();
  }
  ~EngineBuffers() {
    for (int i = 0; i < 32; i++) ptrVoices[i] = nullptr;
  }
  EngineBuffers(const EngineBuffers&) = delete;
  EngineBuffers& operator=(const EngineBuffers&) = delete;
};

inline void ResetPlayer(Mod* song, int speed = 6) {
  CalculesPeriodes();
  memset(Voices, 0, sizeof Voices);
  pattern = raw = ticks = looppattern = raw_jump = patterndelay = base = 0;
  len_until_pattern_end = -1;
  new_song = 0;
  MASTERVOLUME = 1.0f;
  SetTempo(125);
  PlayingInitSt(song);
  Voices[0].speed = speed;
}

// Left and right samples of voice `channel` at frame `frame` of its buffer.
inline int LeftAt(int channel, int frame) { return ptrVoices[channel][2 * frame]; }
inline int RightAt(int channel, int frame) { return ptrVoices[channel][2 * frame + 1]; }
// --- end engines ---

}  // namespace soundtest
