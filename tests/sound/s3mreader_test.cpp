// Scream Tracker 3 reader: header, pans, sample tuning and conversions, packed
// patterns, capacities, and songs that are damaged or end early.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sound/playstate.h"
#include "sound/readers.h"

namespace {

std::vector<uint8_t> S3mFixture(const char* name) {
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/sound/" + name, std::ios::binary);
  EXPECT_TRUE(in) << "tests/fixtures/sound/" << name << " (made by make_s3m.py)";
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct S3mSong {
  Mod* song = NewModSong();
  bool ok = false;
  explicit S3mSong(const std::vector<uint8_t>& bytes, size_t size = SIZE_MAX) {
    ok = ReadS3MSongMem(bytes.data(), size < bytes.size() ? size : bytes.size(), song);
  }
  ~S3mSong() { FreeModSong(song); }
  S3mSong(const S3mSong&) = delete;
  S3mSong& operator=(const S3mSong&) = delete;
};

void S3mPut16(std::vector<uint8_t>* bytes, size_t at, unsigned v) {
  (*bytes)[at] = static_cast<uint8_t>(v);
  (*bytes)[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Offsets in s3m_song.s3m: 6 orders, 10 instruments, 3 patterns.
constexpr size_t kS3mOrders = 96;
constexpr size_t kS3mInstrumentTable = kS3mOrders + 6;
constexpr size_t kS3mPatternTable = kS3mInstrumentTable + 2 * 10;
constexpr size_t kS3mFirstSampleHeader = 0x80;

}  // namespace

TEST(S3MReader, HeaderOrdersAndChannelPans) {
  std::vector<uint8_t> bytes = S3mFixture("s3m_song.s3m");
  S3mSong s(bytes);
  // A record that held another song starts again from zero: pans are only set
  // for settings 0..15 (the high bit ignored), the others stay 0.
  Mod* pre = NewModSong();
  for (float& p : pre->channelPan) p = -2.0f;
  pre->samples[20].length = 99;
  pre->samples[20].finetune = 7;
  pre->samples[3].data = static_cast<int16_t*>(calloc(4, sizeof(int16_t)));
  pre->isS3M = 1;
  pre->nInstruments = 3;
  ASSERT_TRUE(ReadS3MSongMem(bytes.data(), bytes.size(), pre));
  EXPECT_EQ(pre->samples[20].length, 0);
  EXPECT_EQ(pre->samples[20].finetune, 0);
  ASSERT_TRUE(s.ok);
  const Mod& m = *s.song;
  EXPECT_EQ(m.isS3M, 1);
  EXPECT_EQ(m.isXM, 0);
  EXPECT_EQ(m.linearFreq, 0);
  EXPECT_EQ(std::string(m.name, 28), std::string("Velmora test song", 17) + std::string(11, '\0'));
  EXPECT_EQ(m.songLength, 6);
  const int orders[6] = {254, 0, 254, 1, 255, 255};
  for (int i = 0; i < 6; i++) EXPECT_EQ(m.orders[i], orders[i]) << i;
  EXPECT_EQ(m.nInstruments, 10);
  EXPECT_EQ(m.nPatterns, 3);
  EXPECT_EQ(m.nChannels, 10);  // highest channel used is 9
  EXPECT_EQ(m.speed, 6);
  EXPECT_EQ(m.bpm, 125);
  const uint8_t six[6] = {m.s3mGlobalVolume, m.s3mInitialSpeed, m.s3mInitialTempo,
                          m.s3mMasterVolume, m.s3mUltraClick,   m.s3mDefaultPan};
  const uint8_t sixWant[6] = {64, 6, 125, 0xB0, 0, 0};
  EXPECT_EQ(memcmp(six, sixWant, 6), 0);
  EXPECT_EQ(m.channelSettings[6], 0x83);
  EXPECT_EQ(m.instrumentPointers[0], 0x08);
  EXPECT_EQ(m.patternPointers[2], 0);

  struct Pan { int channel; float pan; };
  for (Pan p : {Pan{0, 0.5f}, Pan{1, 0.0f}, Pan{2, 0.5f}, Pan{3, 1.0f}, Pan{4, 0.0f}, Pan{5, 0.0f},
                Pan{8, 0.0f}, Pan{31, 0.0f}}) {
    EXPECT_EQ(pre->channelPan[p.channel], p.pan) << p.channel;
  }
  // The other pans against python's float32 values.
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/sound/s3m_song.txt");
  std::string line;
  int pans = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    int channel;
    float pan;
    words >> kind >> channel >> pan;
    if (kind != "pan") continue;
    EXPECT_FLOAT_EQ(m.channelPan[channel], pan) << channel;
    pans++;
  }
  EXPECT_EQ(pans, 6);
  FreeModSong(pre);
}

TEST(S3MReader, SampleTuningFromC2SPD) {
  std::vector<uint8_t> bytes = S3mFixture("s3m_song.s3m");
  S3mSong s(bytes);
  ASSERT_TRUE(s.ok);
  struct Tune { int slot, c2spd, finetune, noteOffset; };
  for (Tune t : {Tune{1, 8363, 0, 13}, Tune{2, 16726, 0, 25}, Tune{3, 4181, 0, 1}, Tune{4, 8000, 3, 12},
                 Tune{5, 0, 0, 0}}) {
    const Sample& x = s.song->samples[t.slot];
    EXPECT_EQ(x.c2spd, t.c2spd) << t.slot;
    EXPECT_EQ(x.finetune, t.finetune) << t.slot;
    EXPECT_EQ(x.noteOffset, t.noteOffset) << t.slot;
  }
}

// Every sample's fields and values against python's reading of the same bytes:
// 8-bit and 16-bit, mono and stereo (each pair averaged).
TEST(S3MReader, SampleDataMatchesPython) {
  std::vector<uint8_t> bytes = S3mFixture("s3m_song.s3m");
  S3mSong s(bytes);
  ASSERT_TRUE(s.ok);
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/sound/s3m_song.txt");
  ASSERT_TRUE(in);
  std::string line;
  int samples = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    int slot;
    words >> kind >> slot;
    if (kind == "sample") {
      int length, c2spd, volume, finetune, noteOffset, offset;
      words >> length >> c2spd >> volume >> finetune >> noteOffset >> offset;
      const Sample& x = s.song->samples[slot];
      EXPECT_EQ(x.length, length) << slot;
      EXPECT_EQ(x.c2spd, c2spd) << slot;
      EXPECT_EQ(x.volume, volume) << slot;
      EXPECT_EQ(x.finetune, finetune) << slot;
      EXPECT_EQ(x.noteOffset, noteOffset) << slot;
      EXPECT_EQ(x.fileOffset, offset) << slot;
      samples++;
    } else if (kind == "data") {
      const Sample& x = s.song->samples[slot];
      int v, i = 0;
      while (words >> v) {
        ASSERT_LT(i, x.length) << slot;
        EXPECT_EQ(x.data[i], v) << slot << " " << i;
        i++;
      }
      EXPECT_EQ(i, x.length) << slot;
      if (x.length == 0) {
        EXPECT_EQ(x.data, nullptr) << slot;
      }
    }
  }
  EXPECT_EQ(samples, 10);
  EXPECT_EQ(s.song->samples[2].is16Bit, 1);
  EXPECT_EQ(s.song->samples[3].stereo, 1);
  EXPECT_EQ(std::string(s.song->samples[4].name, 18), "sixteen-bit stereo");
  EXPECT_EQ(s.song->samples[11].data, nullptr);
}

// A loop is kept inside the data: cut at the end, off when it starts at the end
// or ends at or before its start.
TEST(S3MReader, LoopsStayWithinTheData) {
  std::vector<uint8_t> bytes = S3mFixture("s3m_song.s3m");
  S3mSong s(bytes);
  ASSERT_TRUE(s.ok);
  struct Loop { int slot, start, length, on; const char* what; };
  for (Loop l : {Loop{1, 4, 12, 1, "4..16 of 21"}, Loop{6, 10, 20, 1, "10..100 of 30: cut"},
                 Loop{7, 0, 0, 0, "starts at the end"}, Loop{8, 12, 0, 0, "ends at its start"},
                 Loop{9, 12, 0, 0, "ends before its start"}, Loop{10, 3, 0, 0, "flag clear"},
                 Loop{2, 0, 0, 0, "none"}}) {
    const Sample& x = s.song->samples[l.slot];
    EXPECT_EQ(x.loopStart, l.start) << l.what;
    EXPECT_EQ(x.loopLength, l.length) << l.what;
    EXPECT_EQ(x.loopOn, l.on) << l.what;
  }
}

TEST(S3MReader, PackedPatternCells) {
  std::vector<uint8_t> bytes = S3mFixture("s3m_song.s3m");
  S3mSong s(bytes);
  ASSERT_TRUE(s.ok);
  struct Cell { int pattern, channel, row, note, instrument, volume, effect, param; const char* what; };
  for (Cell c : {
           Cell{0, 0, 0, 61, 1, 32, 1, 6, "C-4 on a sample of C2SPD 8363"},
           Cell{0, 1, 0, 49, 3, 255, 0, 0, "offset of sample 3"},
           Cell{0, 9, 0, 61, 2, 255, 0, 0, "C-3 on C2SPD 16726"},
           Cell{0, 1, 1, 50, 0, 255, 0, 0, "instrument 0 takes the channel's current one"},
           Cell{0, 2, 1, -1, 4, 255, 0, 0, "note byte 255"},
           Cell{0, 3, 1, 207, 1, 255, 0, 0, "note cut byte 254 converted as a note"},
           Cell{0, 0, 3, -1, 0, 255, 3, 25, "pattern break info 0x25"},
           Cell{0, 1, 3, -1, 0, 255, 4, 0x25, "other commands keep their info"},
           Cell{0, 0, 5, -1, 0, 64, 0, 0, "volume only"},
           Cell{0, 2, 63, 92, 6, 255, 0, 0, "last row"},
           Cell{0, 0, 1, -1, 0, 255, 0, 0, "empty cell"},
           Cell{1, 1, 0, 49, 0, 255, 0, 0, "current instrument starts again at 0"},
           Cell{1, 0, 0, 48, 5, 255, 0, 0, "sample of C2SPD 0"},
           Cell{2, 0, 0, -1, 0, 255, 0, 0, "parapointer 0: empty pattern"},
           Cell{2, 31, 63, -1, 0, 255, 0, 0, "parapointer 0: empty pattern"},
       }) {
    const PatternData& p = s.song->patterns[c.pattern];
    ASSERT_EQ(p.rows, 64);
    ASSERT_NE(p.channels[c.channel], nullptr) << c.what;
    const PatternCell& x = p.channels[c.channel][c.row];
    EXPECT_EQ(x.note, c.note) << c.what;
    EXPECT_EQ(x.instrument, c.instrument) << c.what;
    EXPECT_EQ(x.volume, c.volume) << c.what;
    EXPECT_EQ(x.effect, c.effect) << c.what;
    EXPECT_EQ(x.param, c.param) << c.what;
    EXPECT_EQ(x.period, 0) << c.what;
  }
}

TEST(S3MReader, AnEventForChannel31DoesNotEndItsRow) {
  std::vector<uint8_t> bytes = S3mFixture("s3m_channel31.s3m");
  S3mSong s(bytes);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.song->nChannels, 32);
  const PatternData& p = s.song->patterns[0];
  EXPECT_EQ(p.channels[0][0].note, 61);
  EXPECT_EQ(p.channels[31][0].note, 63);
  EXPECT_EQ(p.channels[1][0].note, 65);  // same row as channel 31's event
  EXPECT_EQ(p.channels[1][1].note, -1);
  EXPECT_EQ(p.channels[0][1].volume, 9);
}

TEST(S3MReader, TempoZeroIsKeptAndPlaysAs125) {
  std::vector<uint8_t> bytes = S3mFixture("s3m_song.s3m");
  bytes[50] = 0;
  S3mSong s(bytes);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.song->bpm, 0);
  EXPECT_EQ(s.song->s3mInitialTempo, 0);
  SetTempo(s.song->bpm);
  EXPECT_EQ(LEN_TICK, 882);
  SetTempo(125);
}

TEST(S3MReader, LargestCountsAreTakenOneMoreIsRefused) {
  std::vector<uint8_t> bytes = S3mFixture("s3m_capacity.s3m");
  {
    S3mSong s(bytes);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.song->songLength, 4096);
    EXPECT_EQ(s.song->nInstruments, 255);
    EXPECT_EQ(s.song->nPatterns, 512);
    EXPECT_EQ(s.song->samples[255].length, 4);
    EXPECT_EQ(s.song->patterns[0].channels[0][0].note, 61);
    EXPECT_EQ(s.song->patterns[511].channels[31][63].note, -1);
  }
  struct Count { size_t at; unsigned value; const char* what; };
  for (Count c : {Count{32, 4097, "orders"}, Count{34, 256, "instruments"}, Count{36, 513, "patterns"}}) {
    std::vector<uint8_t> b = bytes;
    S3mPut16(&b, c.at, c.value);
    S3mSong s(b);
    EXPECT_FALSE(s.ok) << c.what;
  }
}

// Bad parapointers, orders naming nothing to play: the song is refused and the
// record holds nothing.
TEST(S3MReader, DamagedSongsAreRefused) {
  const std::vector<uint8_t> bytes = S3mFixture("s3m_song.s3m");
  struct Damage { size_t at; unsigned value; bool word; const char* what; };
  for (Damage d : {
           Damage{kS3mInstrumentTable + 2, 0xFFFF, true, "instrument parapointer past the end"},
           Damage{kS3mPatternTable, 0xFFFF, true, "pattern parapointer past the end"},
           Damage{kS3mPatternTable, (1408 - 16) / 16, true, "pattern that runs off the end"},
           Damage{kS3mFirstSampleHeader + 14, 0xFFFF, true, "sample data past the end"},
           Damage{kS3mFirstSampleHeader + 13, 0x01, false, "sample data past the end (high byte)"},
           Damage{kS3mOrders + 1, 254, false, "orders hold only markers"},
           Damage{kS3mOrders + 1, 3, false, "orders name missing patterns"},
           Damage{32, 0, true, "no orders"},
       }) {
    std::vector<uint8_t> b = bytes;
    if (d.word) {
      S3mPut16(&b, d.at, d.value);
    } else {
      b[d.at] = static_cast<uint8_t>(d.value);
    }
    if (d.at == kS3mOrders + 1) b[kS3mOrders + 3] = b[kS3mOrders + 1];
    S3mSong s(b);
    EXPECT_FALSE(s.ok) << d.what;
    EXPECT_EQ(s.song->patterns, nullptr) << d.what;
    for (int i = 0; i < MOD_MAX_SAMPLES; i++) ASSERT_EQ(s.song->samples[i].data, nullptr) << d.what;
  }
  // One order naming pattern 2 is enough.
  std::vector<uint8_t> b = bytes;
  b[kS3mOrders + 1] = 254;
  b[kS3mOrders + 3] = 2;
  S3mSong s(b);
  EXPECT_TRUE(s.ok);
}

// Cut anywhere before the last sample's data the song is refused; inside it,
// the last sample keeps the values present.
TEST(S3MReader, TruncatedSongs) {
  const std::vector<uint8_t> bytes = S3mFixture("s3m_song.s3m");
  S3mSong whole(bytes);
  ASSERT_TRUE(whole.ok);
  const size_t last = static_cast<size_t>(whole.song->samples[10].fileOffset);
  for (size_t n = 0; n < bytes.size(); n++) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));  // exact size for ASan
    S3mSong s(cut);
    ASSERT_EQ(s.ok, n >= last) << n;
    if (!s.ok) continue;
    const Sample& x = s.song->samples[10];
    const int length = static_cast<int>(n - last < 30 ? n - last : 30);
    ASSERT_EQ(x.length, length) << n;
    for (int i = 0; i < length; i++) ASSERT_EQ(x.data[i], whole.song->samples[10].data[i]) << n;
    EXPECT_LE(x.loopStart + x.loopLength, x.length) << n;
  }
}

TEST(S3MReader, SamplesSharingDataTakeNoMoreThanTheFileHolds) {
  const std::vector<uint8_t> bytes = S3mFixture("s3m_shared.s3m");
  S3mSong s(bytes);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.song->samples[1].length, 1024);
  EXPECT_EQ(s.song->samples[2].length, static_cast<int>(bytes.size()) - 1024);
  EXPECT_EQ(s.song->samples[3].length, 0);
  EXPECT_EQ(s.song->samples[3].data, nullptr);
  for (int i = 0; i < s.song->samples[2].length; i++) ASSERT_EQ(s.song->samples[2].data[i], s.song->samples[1].data[i]);
}

TEST(S3MReader, FromAFile) {
  const std::string path = std::string(VELMORA_FIXTURES) + "/sound/s3m_song.s3m";
  const std::vector<uint8_t> bytes = S3mFixture("s3m_song.s3m");
  S3mSong mem(bytes);
  Mod* file = NewModSong();
  ASSERT_TRUE(ReadS3MSong(path.c_str(), file));
  EXPECT_EQ(file->nChannels, mem.song->nChannels);
  for (int i = 1; i <= 10; i++) {
    ASSERT_EQ(file->samples[i].length, mem.song->samples[i].length);
    for (int k = 0; k < file->samples[i].length; k++) ASSERT_EQ(file->samples[i].data[k], mem.song->samples[i].data[k]);
  }
  for (int p = 0; p < 3; p++)
    for (int c = 0; c < 32; c++)
      EXPECT_EQ(memcmp(file->patterns[p].channels[c], mem.song->patterns[p].channels[c], 64 * sizeof(PatternCell)), 0);
  FreeModSong(file);

  // A file that ends inside a pattern is refused; inside the last sample's
  // data it reads with that sample cut.
  const std::string cutPath = ::testing::TempDir() + "s3m_cut.s3m";
  const size_t last = static_cast<size_t>(mem.song->samples[10].fileOffset);
  for (size_t n : {size_t{950}, last + 7}) {  // patterns start at 928
    std::ofstream(cutPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(n));
    Mod* cut = NewModSong();
    EXPECT_EQ(ReadS3MSong(cutPath.c_str(), cut), n > last) << n;
    EXPECT_EQ(cut->samples[10].length, n > last ? 7 : 0) << n;
    FreeModSong(cut);
  }
  remove(cutPath.c_str());

  for (const char* bad : {"/nonexistent/song.s3m", VELMORA_FIXTURES "/sound"}) {
    Mod* song = NewModSong();
    EXPECT_FALSE(ReadS3MSong(bad, song)) << bad;
    FreeModSong(song);
  }
  Mod* song = NewModSong();
  EXPECT_FALSE(ReadS3MSongMem(nullptr, 100, song));
  FreeModSong(song);
}
