// The MOD song reader: the variants told apart by their tag, the sample
// headers, the order list, the patterns (periods matched to note numbers) and
// the 8-bit sample data widened to 16 bits.
#include <cstdint>
#include <cstdlib>  // Required for: calloc(), free()
#include <cstring>  // Required for: memcmp(), memset()

#include "foundation/regularfile.h"
#include "sound/periods.h"
#include "sound/readers.h"
#include "sound/songlist.h"

namespace {

constexpr size_t MOD_TYPE_BYTES = 1212;  // what the type detection looks at
constexpr int MOD_TAG_OFFSET = 1080;
constexpr int MOD_WIDE_TAG_OFFSET = 1208;  // tag after a 256-entry order table
constexpr int MOD_ROWS = 64;
constexpr int MOD_NOTES = 108;

struct ModTag {
  const char* tag;
  int type;
  int chnTag;
};

const ModTag kModTags[] = {
    {"M.K.", 4, 0}, {"FLT4", 4, 0}, {"4FLT", 4, 0}, {"FLT8", 8, 0}, {"8FLT", 8, 0},
    {"6CHN", 6, 1}, {"8CHN", 8, 1}, {"16CH", 16, 1},
};

// Type code of the first MOD_TYPE_BYTES bytes of a song; *chnTag gets the
// channel-tag flag. A shorter block is type 0.
int ModTypeOf(const unsigned char* head, size_t size, int* chnTag) {
  *chnTag = 0;
  if (!head || size < MOD_TYPE_BYTES) return 0;
  for (const ModTag& t : kModTags)
    if (memcmp(head + MOD_TAG_OFFSET, t.tag, 4) == 0) {
      *chnTag = t.chnTag;
      return t.type;
    }
  if (memcmp(head + MOD_WIDE_TAG_OFFSET, "16CH", 4) == 0) return 272;
  return 0;
}

int ReadBigEndian16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

// Half the finetune-0 period of every note the reader can match.
struct NoteMatcher {
  int halfPeriod[MOD_NOTES];
  NoteMatcher() {
    for (int k = 0; k < MOD_NOTES; k++) halfPeriod[k] = (Periode(k, 0) / 4) / 2;
  }
  int Note(int period) const {
    for (int k = 0; k < MOD_NOTES; k++) {
      int d = period - halfPeriod[k];
      if (d >= -2 && d <= 2) return k;
    }
    return -1;
  }
};

const NoteMatcher& Matcher() {
  static const NoteMatcher matcher;
  return matcher;
}

void ReadSample(SNDMyFILE* stream, int index, Mod* song) {
  unsigned char h[30];
  if (SNDMyfread(h, 1, sizeof h, stream) != sizeof h) return;
  Sample& s = song->samples[index];
  memcpy(s.name, h, 22);
  s.length = ReadBigEndian16(h + 22) * 2;
  // The high nibble of the finetune byte is unused: -8..7 from the low one.
  int v = h[24] & 0x0F;
  s.finetune = v < 8 ? v : v - 16;
  s.volume = static_cast<int8_t>(h[25]);
  s.loopStart = ReadBigEndian16(h + 26) * 2;
  s.loopLength = ReadBigEndian16(h + 28) * 2;
}

bool ReadPattern(SNDMyFILE* stream, int patternIndex, Mod* song, int channels) {
  PatternData& p = song->patterns[patternIndex];
  for (int c = 0; c < MOD_MAX_CHANNELS; c++) p.channels[c] = nullptr;
  p.rows = MOD_ROWS;
  for (int c = 0; c < channels; c++) {
    p.channels[c] = static_cast<PatternCell*>(calloc(MOD_ROWS, sizeof(PatternCell)));
    if (!p.channels[c]) return false;
  }
  const NoteMatcher& matcher = Matcher();
  unsigned char row[16 * 4];
  for (int r = 0; r < MOD_ROWS; r++) {
    if (SNDMyfread(row, 4, static_cast<size_t>(channels), stream) == 0) return false;
    for (int c = 0; c < channels; c++) {
      const unsigned char* b = row + 4 * c;
      PatternCell& cell = p.channels[c][r];
      cell.instrument = static_cast<uint8_t>((b[0] & 0xF0) | (b[2] >> 4));
      cell.period = static_cast<int16_t>((b[0] & 0x0F) * 256 + b[1]);
      cell.effect = b[2] & 0x0F;
      cell.param = cell.effect == 13 ? static_cast<uint8_t>((b[3] >> 4) * 10 + (b[3] & 0x0F)) : b[3];
      cell.note = static_cast<int16_t>(matcher.Note(cell.period));
    }
  }
  return true;
}

// Reads what is present of the sample's data; a sample cut short by the end of
// the data keeps the bytes there, its length cut to them.
bool ReadSampleDatas(SNDMyFILE* stream, int index, Mod* song) {
  Sample& s = song->samples[index];
  s.data = nullptr;
  size_t left = SNDMyfleft(stream);
  if (s.length > 0 && static_cast<size_t>(s.length) > left) s.length = static_cast<int>(left);
  if (s.length < 1) {
    s.length = 0;
    return true;
  }
  // Ten zero values follow the data.
  s.data = static_cast<int16_t*>(calloc(static_cast<size_t>(s.length) + 10, sizeof(int16_t)));
  if (!s.data) {
    s.length = 0;
    return false;
  }
  unsigned char chunk[4096];
  for (int done = 0; done < s.length;) {
    int n = s.length - done < static_cast<int>(sizeof chunk) ? s.length - done : static_cast<int>(sizeof chunk);
    if (SNDMyfread(chunk, 1, static_cast<size_t>(n), stream) == 0) return false;
    for (int i = 0; i < n; i++) s.data[done + i] = static_cast<int16_t>(static_cast<int8_t>(chunk[i]) * 256);
    done += n;
  }
  return true;
}

// A loop that starts at or past the end plays no loop; one that runs past the
// end stops at it.
void KeepLoopInData(Sample& s) {
  if (s.loopLength <= 0 || s.loopStart >= s.length) {
    s.loopStart = 0;
    s.loopLength = 0;
  } else if (s.loopStart + s.loopLength > s.length) {
    s.loopLength = s.length - s.loopStart;
  }
}

bool ReadModStream(SNDMyFILE* stream, Mod* song) {
  if (!stream || stream->failed) return false;
  unsigned char head[MOD_TYPE_BYTES];
  int tag = 0, type = 0;
  if (SNDMyfleft(stream) >= MOD_TYPE_BYTES && SNDMyfread(head, 1, MOD_TYPE_BYTES, stream) == MOD_TYPE_BYTES)
    type = ModTypeOf(head, MOD_TYPE_BYTES, &tag);
  chn = tag;
  if (!SNDMyfset(stream, 0)) return false;

  const int nSamples = type == 0 ? 15 : 31;
  song->chnTag = tag;
  song->isXM = 0;
  song->isS3M = 0;
  SNDMyfread(song->name, 1, 20, stream);
  for (int i = 1; i <= nSamples; i++) ReadSample(stream, i, song);

  unsigned char lengths[2];
  unsigned char orders[256];
  const size_t nOrders = type > 128 ? 256 : 128;
  SNDMyfread(lengths, 1, 2, stream);
  SNDMyfread(orders, 1, nOrders, stream);
  if (nSamples == 31) {
    unsigned char skipped[4];
    SNDMyfread(skipped, 1, 4, stream);
  }
  if (stream->failed) return false;
  song->songLength = lengths[0];
  for (size_t i = 0; i < nOrders; i++) song->orders[i] = orders[i];

  // Only the played positions count; a song with none plays no pattern.
  if (song->songLength == 0) return false;
  int highest = 0;
  for (int i = 0; i < song->songLength; i++)
    if (song->orders[i] > highest) highest = song->orders[i];
  const int nPatterns = highest + 1;
  const int channels = type == 0 ? 4 : (type & 0xFF);

  const size_t patternBytes = static_cast<size_t>(MOD_ROWS) * static_cast<size_t>(channels) * 4;
  if (static_cast<size_t>(nPatterns) * patternBytes > SNDMyfleft(stream)) return false;
  song->patterns = static_cast<PatternData*>(calloc(static_cast<size_t>(nPatterns), sizeof(PatternData)));
  if (!song->patterns) return false;
  song->nPatterns = nPatterns;
  for (int p = 0; p < nPatterns; p++)
    if (!ReadPattern(stream, p, song, channels)) return false;

  for (int i = 1; i <= nSamples; i++) song->samples[i].data = nullptr;
  for (int i = 1; i <= nSamples; i++) {
    if (!ReadSampleDatas(stream, i, song)) return false;
    KeepLoopInData(song->samples[i]);
  }
  song->nChannels = channels;
  return true;
}

bool ReadModInto(SNDMyFILE* stream, Mod* song) {
  if (!song) {
    SNDMyfclose(stream);
    return false;
  }
  // A record that held another song is released and starts from zero.
  ClearModSong(song);
  bool ok = ReadModStream(stream, song);
  SNDMyfclose(stream);
  if (!ok) ClearModSong(song);
  return ok;
}

}  // namespace

int MODFileType(const char* path) {
  chn = 0;
  long long size = 0;
  FILE* f = path ? OpenRegularFile(path, &size) : nullptr;
  if (!f) return 0;
  unsigned char head[MOD_TYPE_BYTES];
  size_t n = fread(head, 1, sizeof head, f);
  fclose(f);
  int tag = 0;
  int type = ModTypeOf(head, n, &tag);
  chn = tag;
  return type;
}

int MODFileTypeMem(const void* data, size_t size) {
  int tag = 0;
  int type = ModTypeOf(static_cast<const unsigned char*>(data), data ? size : 0, &tag);
  chn = tag;
  return type;
}

bool ReadModSong(const char* path, Mod* song) { return ReadModInto(SNDMyfopen(path, "rb"), song); }

bool ReadModSongMem(const void* data, size_t size, Mod* song) {
  return ReadModInto(SNDMyfopenMem(data, size, "rb"), song);
}
