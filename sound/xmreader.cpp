// Reader of FastTracker 2 extended modules (XM): the header and order list, the
// packed patterns, and the instruments with their envelopes, note-to-sample maps
// and delta-coded samples turned into 16-bit data. Every read is checked
// against the end of the data and every count against the record's room.
#include <climits>  // Required for: INT_MAX
#include <cstdint>
#include <cstdlib>  // Required for: calloc(), malloc()
#include <cstring>  // Required for: memcpy(), memset()
#include <vector>

#include "sound/readers.h"

namespace {

constexpr int kXMOrderBytes = 256;
constexpr int kXMMaxRows = 256;
constexpr int kXMMaxInstruments = 128;
// Order bytes name patterns 0 to 255: later patterns are read past, not kept.
constexpr int kXMKeptPatterns = 256;
// Bytes of each header that the reader takes fields from.
constexpr uint32_t kXMHeaderFields = 20;
constexpr uint32_t kXMPatternFields = 9;
constexpr uint32_t kXMInstrumentFields = 243;
constexpr uint32_t kXMInstrumentFieldsEmpty = 29;
constexpr uint32_t kXMSampleFields = 40;
constexpr uint8_t kXMPatternBreak = 13;

uint16_t XMLe16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t XMLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool XMRead(SNDMyFILE* stream, void* out, size_t bytes) {
  return bytes == 0 || SNDMyfread(out, 1, bytes, stream) == bytes;
}

// Moves to `start` + `offset`; false when that lies past the end.
bool XMSeek(SNDMyFILE* stream, long start, uint64_t offset) {
  if (start < 0 || offset > static_cast<uint64_t>(SNDMyfsize(stream))) return false;
  return SNDMyfset(stream, start + static_cast<long>(offset));
}

int XMClampInt(uint64_t v) { return v > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(v); }

// An envelope part (sustain, loop) whose point lies at or past the count is
// switched off; an envelope without points is off.
void XMCheckEnvelope(int* count, int* type, int sustain, int loopStart, int loopEnd) {
  if (*count > XM_ENVELOPE_POINTS) *count = XM_ENVELOPE_POINTS;
  if (*count == 0) *type &= ~1;
  if (sustain >= *count) *type &= ~2;
  if (loopStart >= *count || loopEnd >= *count) *type &= ~4;
}

// Reads one pattern into `pattern`, or past it when `pattern` is null.
bool ReadPatternXM(SNDMyFILE* stream, PatternData* pattern, int nChannels) {
  long start = SNDMyftell(stream);
  unsigned char head[kXMPatternFields];
  if (!XMRead(stream, head, sizeof head)) return false;
  uint32_t headerSize = XMLe32(head);
  int rows = XMLe16(head + 5);
  size_t packed = XMLe16(head + 7);
  if (headerSize < kXMPatternFields || rows == 0 || rows > kXMMaxRows) return false;
  if (!XMSeek(stream, start, headerSize)) return false;
  if (packed > SNDMyfleft(stream)) return false;
  if (!pattern) return XMSeek(stream, SNDMyftell(stream), packed);
  std::vector<unsigned char> bytes(packed);
  if (!XMRead(stream, bytes.data(), packed)) return false;

  pattern->rows = rows;
  for (int c = 0; c < nChannels; c++) {
    PatternCell* cells = static_cast<PatternCell*>(calloc(static_cast<size_t>(rows), sizeof(PatternCell)));
    if (!cells) return false;
    for (int r = 0; r < rows; r++) cells[r].note = -1;
    pattern->channels[c] = cells;
  }

  size_t k = 0;
  int c = 0, r = 0;
  auto param = [](uint8_t p, uint8_t effect) {
    return effect == kXMPatternBreak ? static_cast<uint8_t>((p >> 4) * 10 + (p & 15)) : p;
  };
  while (k < packed && r < rows) {
    uint8_t b = bytes[k++];
    PatternCell& cell = pattern->channels[c][r];
    if (b < 128) {
      cell.note = b;
      if (k < packed) cell.instrument = bytes[k++];
      if (k < packed) cell.volume = bytes[k++];
      if (k < packed) cell.effect = bytes[k++];
      if (k < packed) cell.param = param(bytes[k++], cell.effect);
    } else {
      if ((b & 1) && k < packed) cell.note = bytes[k++];
      if ((b & 2) && k < packed) cell.instrument = bytes[k++];
      if ((b & 4) && k < packed) cell.volume = bytes[k++];
      if ((b & 8) && k < packed) cell.effect = bytes[k++];
      if ((b & 16) && k < packed) cell.param = param(bytes[k++], cell.effect);
    }
    if (++c == nChannels) {
      c = 0;
      r++;
    }
  }
  return true;
}

// Reads one 40-byte sample header (of `headerSize` bytes); `bytes` gets the
// stored data size, which `length` only shows once halved for 16-bit data.
bool ReadSampleHeaderXM(SNDMyFILE* stream, Sample* sample, uint32_t headerSize, uint32_t* bytes) {
  long start = SNDMyftell(stream);
  unsigned char h[kXMSampleFields];
  if (!XMRead(stream, h, sizeof h)) return false;
  *bytes = XMLe32(h);
  uint32_t loopStart = XMLe32(h + 4);
  uint32_t loopLength = XMLe32(h + 8);
  sample->volume = h[12];
  sample->finetune = static_cast<int8_t>(h[13]);
  uint8_t type = h[14];
  sample->loopType = (type & 3) == 0 ? 0 : (type & 1) ? 1 : 2;
  sample->is16Bit = (type >> 4) & 1;
  sample->panning = h[15];
  sample->relativeNote = static_cast<int8_t>(h[16]);
  memcpy(sample->name, h + 18, 22);
  int shift = sample->is16Bit ? 1 : 0;
  sample->length = XMClampInt(*bytes >> shift);
  sample->loopStart = XMClampInt(loopStart >> shift);
  sample->loopLength = XMClampInt(loopLength >> shift);
  return XMSeek(stream, start, headerSize);
}

// Reads and decodes one sample's `bytes` of delta data. Data that ends early
// keeps what is present, `length` cut to it; the loop is then kept inside it.
bool ReadSampleXM(SNDMyFILE* stream, Sample* sample, uint32_t bytes) {
  long start = SNDMyftell(stream);
  size_t present = bytes < SNDMyfleft(stream) ? bytes : SNDMyfleft(stream);
  if (present > static_cast<size_t>(INT_MAX)) present = INT_MAX;
  size_t n = sample->is16Bit ? present / 2 : present;
  sample->length = static_cast<int>(n);
  sample->data = nullptr;
  if (n) {
    sample->data = static_cast<int16_t*>(malloc(n * sizeof(int16_t)));
    if (!sample->data) return false;
    unsigned char* raw = reinterpret_cast<unsigned char*>(sample->data);
    if (!XMRead(stream, raw, sample->is16Bit ? n * 2 : n)) return false;
    if (sample->is16Bit) {
      uint16_t sum = 0;
      for (size_t i = 0; i < n; i++) {
        sum = static_cast<uint16_t>(sum + XMLe16(raw + 2 * i));
        sample->data[i] = static_cast<int16_t>(sum);
      }
    } else {
      uint8_t sum = 0;
      for (size_t i = 0; i < n; i++) raw[i] = sum = static_cast<uint8_t>(sum + raw[i]);
      // Widen in place from the end: value i lands on bytes 2i and 2i+1.
      for (size_t i = n; i-- > 0;) sample->data[i] = static_cast<int16_t>(static_cast<int8_t>(raw[i]) * 256);
    }
  }
  // The stored size counts every byte, an odd one of 16-bit data included.
  if (!XMSeek(stream, start, present)) return false;

  if (sample->loopStart >= sample->length) {
    sample->loopStart = sample->length;
    sample->loopLength = 0;
  } else if (sample->loopLength > sample->length - sample->loopStart) {
    sample->loopLength = sample->length - sample->loopStart;
  }
  if (sample->loopLength == 0) sample->loopType = 0;
  return true;
}

// Reads instrument `index` with its sample headers and data.
bool ReadInstrumentXM(SNDMyFILE* stream, int index, Mod* song) {
  XMInstrument& in = song->instruments[index];
  long start = SNDMyftell(stream);
  unsigned char h[kXMInstrumentFields];
  if (!XMRead(stream, h, kXMInstrumentFieldsEmpty)) return false;
  uint32_t headerSize = XMLe32(h);
  memcpy(in.name, h + 4, sizeof in.name);
  int nSamples = XMLe16(h + 27);
  if (headerSize < kXMInstrumentFieldsEmpty) return false;
  if (nSamples == 0) return XMSeek(stream, start, headerSize);
  if (headerSize < kXMInstrumentFields) return false;
  if (!XMRead(stream, h + kXMInstrumentFieldsEmpty, kXMInstrumentFields - kXMInstrumentFieldsEmpty)) return false;

  uint32_t sampleHeaderSize = XMLe32(h + 29);
  for (int n = 0; n < 96; n++) in.sampleForNote[n] = h[33 + n];
  for (int p = 0; p < XM_ENVELOPE_POINTS; p++) {
    in.volumeEnvelope[p].x = XMLe16(h + 129 + 4 * p);
    in.volumeEnvelope[p].y = static_cast<int16_t>(XMLe16(h + 131 + 4 * p));
    in.panningEnvelope[p].x = XMLe16(h + 177 + 4 * p);
    in.panningEnvelope[p].y = static_cast<int16_t>(XMLe16(h + 179 + 4 * p));
  }
  in.nVolumePoints = h[225];
  in.nPanningPoints = h[226];
  in.volumeSustain = h[227];
  in.volumeLoopStart = h[228];
  in.volumeLoopEnd = h[229];
  in.panningSustain = h[230];
  in.panningLoopStart = h[231];
  in.panningLoopEnd = h[232];
  in.volumeType = h[233];
  in.panningType = h[234];
  in.vibratoType = h[235];
  in.vibratoSweep = h[236];
  in.vibratoDepth = h[237];
  in.vibratoRate = h[238];
  in.fadeout = XMLe16(h + 239);
  XMCheckEnvelope(&in.nVolumePoints, &in.volumeType, in.volumeSustain, in.volumeLoopStart, in.volumeLoopEnd);
  XMCheckEnvelope(&in.nPanningPoints, &in.panningType, in.panningSustain, in.panningLoopStart, in.panningLoopEnd);
  if (!XMSeek(stream, start, headerSize)) return false;

  // Every sample header must be present before any record is made for it.
  if (sampleHeaderSize < kXMSampleFields ||
      static_cast<uint64_t>(nSamples) * sampleHeaderSize > SNDMyfleft(stream))
    return false;
  in.samples = static_cast<Sample*>(calloc(static_cast<size_t>(nSamples), sizeof(Sample)));
  if (!in.samples) return false;
  in.nSamples = nSamples;
  std::vector<uint32_t> bytes(static_cast<size_t>(nSamples));
  for (int s = 0; s < nSamples; s++)
    if (!ReadSampleHeaderXM(stream, &in.samples[s], sampleHeaderSize, &bytes[s])) return false;
  for (int s = 0; s < nSamples; s++)
    if (!ReadSampleXM(stream, &in.samples[s], bytes[s])) return false;
  return true;
}

bool ReadXMStream(SNDMyFILE* stream, Mod* song) {
  // A record that held another song is released and starts from zero.
  ClearModSong(song);
  song->isXM = 1;
  song->isS3M = 0;

  unsigned char h[60 + kXMHeaderFields];
  if (!XMRead(stream, h, sizeof h)) return false;
  memcpy(song->name, h + 17, 20);
  uint32_t headerSize = XMLe32(h + 60);
  int songLength = XMLe16(h + 64);
  int nChannels = XMLe16(h + 68);
  int nPatterns = XMLe16(h + 70);
  int nInstruments = XMLe16(h + 72);
  if (headerSize < kXMHeaderFields || nChannels == 0 || nChannels > MOD_MAX_CHANNELS ||
      nInstruments > kXMMaxInstruments)
    return false;
  song->songLength = songLength > kXMOrderBytes ? kXMOrderBytes : songLength;
  song->restart = XMLe16(h + 66);
  song->nChannels = nChannels;
  song->linearFreq = XMLe16(h + 74) & 1;
  song->speed = XMLe16(h + 76);
  song->bpm = XMLe16(h + 78);

  // The order table: the first 256 bytes of the rest of the header, 0 after a
  // shorter one.
  uint32_t orderBytes = headerSize - kXMHeaderFields;
  if (orderBytes > static_cast<uint32_t>(kXMOrderBytes)) orderBytes = kXMOrderBytes;
  unsigned char orders[kXMOrderBytes] = {};
  if (!XMRead(stream, orders, orderBytes)) return false;
  for (int i = 0; i < kXMOrderBytes; i++) song->orders[i] = orders[i];
  if (!XMSeek(stream, 60, headerSize)) return false;

  // Each pattern takes at least its header: more patterns than that cannot be
  // in the data.
  if (static_cast<uint64_t>(nPatterns) * kXMPatternFields > SNDMyfleft(stream)) return false;
  int kept = nPatterns < kXMKeptPatterns ? nPatterns : kXMKeptPatterns;
  if (kept) {
    song->patterns = static_cast<PatternData*>(calloc(static_cast<size_t>(kept), sizeof(PatternData)));
    if (!song->patterns) return false;
  }
  song->nPatterns = kept;
  for (int p = 0; p < nPatterns; p++)
    if (!ReadPatternXM(stream, p < kept ? &song->patterns[p] : nullptr, nChannels)) return false;

  song->nInstruments = nInstruments;
  for (int i = 1; i <= nInstruments; i++)
    if (!ReadInstrumentXM(stream, i, song)) return false;

  for (int i = 0; i < song->songLength; i++)
    if (song->orders[i] < song->nPatterns) return true;
  return false;  // no position names a pattern: nothing to play
}

bool ReadXMAndClose(SNDMyFILE* stream, Mod* song) {
  bool ok = stream && song && (stream->file || stream->data) && ReadXMStream(stream, song);
  SNDMyfclose(stream);
  if (!ok && song) FreeTempModSong(song);
  return ok;
}

}  // namespace

bool ReadXMSong(const char* path, Mod* song) { return ReadXMAndClose(SNDMyfopen(path, "rb"), song); }

bool ReadXMSongMem(const void* data, size_t size, Mod* song) {
  return ReadXMAndClose(SNDMyfopenMem(data, size, "rb"), song);
}
