// Scream Tracker 3 songs: the header with its channel panning, the order list,
// the samples found through their parapointers (converted to 16-bit data) and
// the packed patterns, read from a file or a sized memory block.
#include <cstdint>  // Required for: uint8_t, uint16_t, uint32_t
#include <cstdlib>  // Required for: calloc(), malloc()
#include <cstring>  // Required for: memset()

#include "sound/periods.h"
#include "sound/readers.h"

namespace {

constexpr int S3M_HEADER_BYTES = 96;
constexpr int S3M_SAMPLE_HEADER_BYTES = 80;
constexpr int S3M_MAX_INSTRUMENTS = 255;  // sample slots 1..255
constexpr int S3M_MAX_PATTERNS = 512;     // the parapointer arrays
constexpr int S3M_ROWS = 64;
constexpr unsigned S3M_PERIOD_CLOCK = 0xDA7600;  // 14,317,056
constexpr float S3M_PAN_STEP = 0.071428575f;     // 1 / 14

uint16_t S3MWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t S3MLong(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

int S3MClampInt(uint32_t v) { return v > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(v); }

bool ReadBytes(SNDMyFILE* stream, void* buffer, size_t bytes) {
  return SNDMyfread(buffer, 1, bytes, stream) == bytes && !stream->failed;
}

// The entry of the S3M period table nearest the sample's middle-C period gives
// its finetune and the semitones added to its notes.
void S3MTuning(Sample* sample) {
  sample->finetune = 0;
  sample->noteOffset = 0;
  if (sample->c2spd <= 0) return;
  int target = static_cast<int>(S3M_PERIOD_CLOCK / static_cast<unsigned>(sample->c2spd));
  int best = 1000000, bestRow = 8, bestNote = 36;
  for (int row = 1; row <= 15; row++)
    for (int note = 0; note < 108; note++) {
      int d = target - PeriodsS3M[row][note];
      if (d < 0) d = -d;
      if (d < best) {
        best = d;
        bestRow = row;
        bestNote = note;
      }
    }
  sample->finetune = bestRow - 8;
  sample->noteOffset = bestNote - 36;
}

// One 80-byte instrument header. Counts from the file are kept within int; the
// loop is settled against the data once its length is known.
bool ReadSampleHeaderS3M(SNDMyFILE* stream, Sample* sample) {
  uint8_t h[S3M_SAMPLE_HEADER_BYTES];
  if (!ReadBytes(stream, h, sizeof h)) return false;
  sample->fileOffset = static_cast<int>(((static_cast<uint32_t>(h[13]) << 16) | S3MWord(h + 14)) * 16u);
  sample->length = S3MClampInt(S3MLong(h + 16));
  uint32_t loopBegin = S3MLong(h + 20);
  uint32_t loopEnd = S3MLong(h + 24);
  sample->volume = h[28];
  sample->loopOn = h[31] & 1;
  sample->stereo = (h[31] >> 1) & 1;
  sample->is16Bit = (h[31] >> 2) & 1;
  sample->loopStart = S3MClampInt(loopBegin);
  // A loop that ends at or before its start is no loop.
  if (sample->loopOn && loopEnd > loopBegin) {
    sample->loopLength = S3MClampInt(loopEnd - loopBegin);
  } else {
    sample->loopOn = 0;
    sample->loopLength = 0;
  }
  sample->c2spd = static_cast<int>(S3MLong(h + 32));
  for (int i = 0; i < 28; i++) sample->name[i] = static_cast<char>(h[48 + i]);
  S3MTuning(sample);
  return true;
}

// Keeps the loop inside the data: a start at or past the end turns it off, an
// end past the data is cut to it.
void S3MFitLoop(Sample* sample) {
  if (sample->loopStart >= sample->length) {
    sample->loopStart = 0;
    sample->loopLength = 0;
    sample->loopOn = 0;
    return;
  }
  if (sample->loopLength > sample->length - sample->loopStart) sample->loopLength = sample->length - sample->loopStart;
}

int16_t S3MValue8(unsigned b) { return static_cast<int16_t>((static_cast<int>(b) - 127) * 192); }

int16_t S3MValue16(unsigned w) { return static_cast<int16_t>(static_cast<int>((static_cast<int>(w) - 32767) * 0.6666667)); }

// The sample's data, converted to 16-bit values. Data that ends early (or
// would take more bytes than the whole song holds, `budget`) cuts the length
// to the values present.
bool ReadSampleS3M(SNDMyFILE* stream, Sample* sample, size_t* budget) {
  sample->data = nullptr;
  if (sample->length > 0 && !SNDMyfset(stream, sample->fileOffset)) return false;
  const size_t width = (sample->is16Bit ? 2u : 1u) * (sample->stereo ? 2u : 1u);
  size_t available = SNDMyfleft(stream);
  if (available > *budget) available = *budget;
  if (static_cast<size_t>(sample->length) > available / width) sample->length = static_cast<int>(available / width);
  S3MFitLoop(sample);
  if (sample->length <= 0) {
    sample->length = 0;
    return true;
  }
  *budget -= static_cast<size_t>(sample->length) * width;
  sample->data = static_cast<int16_t*>(malloc(static_cast<size_t>(sample->length) * sizeof(int16_t)));
  if (!sample->data) return false;

  uint8_t chunk[4096];
  const size_t perChunk = sizeof chunk / width;
  for (size_t done = 0, total = static_cast<size_t>(sample->length); done < total;) {
    size_t n = total - done < perChunk ? total - done : perChunk;
    if (!ReadBytes(stream, chunk, n * width)) return false;
    for (size_t k = 0; k < n; k++) {
      const uint8_t* p = chunk + k * width;
      int16_t v;
      if (!sample->is16Bit && !sample->stereo) {
        v = S3MValue8(p[0]);
      } else if (sample->is16Bit && !sample->stereo) {
        v = S3MValue16(S3MWord(p));
      } else if (!sample->is16Bit) {
        v = S3MValue8((p[0] + p[1]) >> 1);
      } else {
        v = S3MValue16((S3MWord(p) + S3MWord(p + 2)) >> 1);
      }
      sample->data[done + k] = v;
    }
    done += n;
  }
  return true;
}

// One packed pattern of 64 rows into all 32 channels. Only a zero byte ends a
// row; a parapointer of 0 is an empty pattern.
bool ReadPatternS3M(SNDMyFILE* stream, int index, Mod* song, uint16_t pointer) {
  PatternData& pattern = song->patterns[index];
  pattern.rows = S3M_ROWS;
  for (int c = 0; c < MOD_MAX_CHANNELS; c++) {
    PatternCell* cells = static_cast<PatternCell*>(calloc(S3M_ROWS, sizeof(PatternCell)));
    if (!cells) return false;
    for (int r = 0; r < S3M_ROWS; r++) {
      cells[r].note = -1;
      cells[r].volume = 255;
    }
    pattern.channels[c] = cells;
  }
  if (pointer == 0) return true;
  if (!SNDMyfset(stream, static_cast<long>(pointer) * 16)) return false;
  uint8_t packedLength[2];
  if (!ReadBytes(stream, packedLength, 2)) return false;

  int current[MOD_MAX_CHANNELS] = {};
  for (int row = 0; row < S3M_ROWS;) {
    uint8_t f;
    if (!ReadBytes(stream, &f, 1)) return false;
    if (f == 0) {
      row++;
      continue;
    }
    const int c = f & 31;
    if (c >= song->nChannels) song->nChannels = c + 1;
    PatternCell& cell = pattern.channels[c][row];
    if (f & 0x20) {
      uint8_t b[2];
      if (!ReadBytes(stream, b, 2)) return false;
      cell.instrument = b[1];
      if (b[0] != 255) {
        if (b[1]) current[c] = b[1];
        cell.note = static_cast<int16_t>((b[0] >> 4) * 12 + (b[0] & 15) + song->samples[current[c]].noteOffset);
      }
    }
    if (f & 0x40) {
      if (!ReadBytes(stream, &cell.volume, 1)) return false;
    }
    if (f & 0x80) {
      uint8_t b[2];
      if (!ReadBytes(stream, b, 2)) return false;
      cell.effect = b[0];
      cell.param = b[0] == 3 ? static_cast<uint8_t>((b[1] >> 4) * 10 + (b[1] & 15)) : b[1];
    }
  }
  return true;
}

bool ReadS3MStream(SNDMyFILE* stream, Mod* song) {
  CalculesPeriodes();
  // Whatever the record held before, the song starts from zero.
  ClearModSong(song);
  song->isS3M = 1;
  song->isXM = 0;
  song->linearFreq = 0;

  uint8_t h[S3M_HEADER_BYTES];
  if (!ReadBytes(stream, h, sizeof h)) return false;
  const int ordNum = S3MWord(h + 32), insNum = S3MWord(h + 34), patNum = S3MWord(h + 36);
  if (ordNum > MOD_MAX_ORDERS || insNum > S3M_MAX_INSTRUMENTS || patNum > S3M_MAX_PATTERNS) return false;
  for (int i = 0; i < 28; i++) song->name[i] = static_cast<char>(h[i]);
  song->songLength = ordNum;
  song->s3mGlobalVolume = h[48];
  song->s3mInitialSpeed = h[49];
  song->s3mInitialTempo = h[50];
  song->s3mMasterVolume = h[51];
  song->s3mUltraClick = h[52];
  song->s3mDefaultPan = h[53];
  song->speed = h[49];
  song->bpm = h[50];  // 0 is kept; the tempo rule plays it as 125
  for (int c = 0; c < MOD_MAX_CHANNELS; c++) {
    song->channelSettings[c] = h[64 + c];
    const int v = h[64 + c] & 0x7F;
    if (v < 8) {
      song->channelPan[c] = 0.5f - static_cast<float>(v) * S3M_PAN_STEP;
    } else if (v < 16) {
      song->channelPan[c] = 0.5f + static_cast<float>(v - 8) * S3M_PAN_STEP;
    }
  }

  uint8_t table[MOD_MAX_ORDERS];
  if (ordNum && !ReadBytes(stream, table, static_cast<size_t>(ordNum))) return false;
  for (int i = 0; i < ordNum; i++) song->orders[i] = table[i];
  for (int i = 0; i < insNum; i++) {
    uint8_t b[2];
    if (!ReadBytes(stream, b, 2)) return false;
    song->instrumentPointers[i] = S3MWord(b);
  }
  for (int i = 0; i < patNum; i++) {
    uint8_t b[2];
    if (!ReadBytes(stream, b, 2)) return false;
    song->patternPointers[i] = S3MWord(b);
  }
  // Markers (254), the end mark (255) and missing patterns are skipped in play:
  // something must be left to play.
  bool playable = false;
  for (int i = 0; i < ordNum && !playable; i++) playable = song->orders[i] < patNum;
  if (!playable) return false;

  song->nInstruments = insNum;
  size_t budget = static_cast<size_t>(SNDMyfsize(stream));
  for (int i = 1; i <= insNum; i++) {
    Sample* sample = &song->samples[i];
    if (!SNDMyfset(stream, static_cast<long>(song->instrumentPointers[i - 1]) * 16)) return false;
    if (!ReadSampleHeaderS3M(stream, sample)) return false;
    if (!ReadSampleS3M(stream, sample, &budget)) return false;
  }

  song->patterns = static_cast<PatternData*>(calloc(static_cast<size_t>(patNum), sizeof(PatternData)));
  if (!song->patterns) return false;
  song->nPatterns = patNum;
  song->nChannels = 0;
  for (int j = 0; j < patNum; j++)
    if (!ReadPatternS3M(stream, j, song, song->patternPointers[j])) return false;
  return true;
}

bool ReadS3MOrRelease(SNDMyFILE* stream, Mod* song) {
  if (!stream) return false;
  bool ok = song && !stream->failed && ReadS3MStream(stream, song);
  SNDMyfclose(stream);
  if (!ok && song) FreeTempModSong(song);
  return ok;
}

}  // namespace

bool ReadS3MSong(const char* path, Mod* song) { return ReadS3MOrRelease(SNDMyfopen(path, "rb"), song); }

bool ReadS3MSongMem(const void* data, size_t size, Mod* song) {
  return ReadS3MOrRelease(SNDMyfopenMem(data, size, "rb"), song);
}
