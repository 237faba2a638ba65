// The XM reader on python-made files: header and orders, packed patterns,
// instruments, delta samples, and damaged or oversized files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sound/readers.h"

namespace {

std::vector<unsigned char> XmtFixture(const std::string& name) {
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/sound/" + name, std::ios::binary);
  EXPECT_TRUE(in) << "tests/fixtures/sound/" << name << " (make_xm.py)";
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The script's offsets and values, one key and its numbers a line.
std::map<std::string, std::vector<long>> XmtFacts(const std::string& name) {
  std::map<std::string, std::vector<long>> facts;
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/sound/" + name);
  EXPECT_TRUE(in) << "tests/fixtures/sound/" << name;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    long v;
    while (words >> v) facts[key].push_back(v);
  }
  return facts;
}

void XmtPut(std::vector<unsigned char>& bytes, long offset, int width, uint32_t value) {
  for (int i = 0; i < width; i++) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

struct XmtSong {
  Mod* song = NewModSong();
  bool ok = false;
  explicit XmtSong(const std::vector<unsigned char>& bytes, size_t size = SIZE_MAX) {
    ok = ReadXMSongMem(bytes.data(), size < bytes.size() ? size : bytes.size(), song);
  }
  ~XmtSong() { FreeModSong(song); }
  Mod* operator->() const { return song; }
};

std::string XmtName(const char* name, size_t size) { return std::string(name, strnlen(name, size)); }

TEST(XMReader, ReadsTheHeaderAndOrders) {
  XmtSong s(XmtFixture("xm_song.xm"));
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s->isXM, 1);
  EXPECT_EQ(s->isS3M, 0);
  EXPECT_EQ(XmtName(s->name, sizeof s->name), "velmora test song");
  EXPECT_EQ(s->songLength, 3);
  EXPECT_EQ(s->restart, 1);
  EXPECT_EQ(s->nChannels, 4);
  EXPECT_EQ(s->nPatterns, 3);
  EXPECT_EQ(s->nInstruments, 3);
  EXPECT_EQ(s->linearFreq, 1);
  EXPECT_EQ(s->speed, 6);
  EXPECT_EQ(s->bpm, 125);
  EXPECT_EQ(s->orders[0], 0);
  EXPECT_EQ(s->orders[1], 1);
  EXPECT_EQ(s->orders[2], 2);
  for (int i = 3; i < MOD_MAX_ORDERS; i++) ASSERT_EQ(s->orders[i], 0) << i;
}

TEST(XMReader, ShortOrderTableLeavesTheRestZero) {
  // Header size 22: two order bytes, then the first pattern's header bytes.
  // The record held another song: it is released and starts from zero.
  XmtSong s(XmtFixture("xm_song.xm"));
  ASSERT_TRUE(s.ok);
  s->orders[7] = 5;
  s->channelPan[3] = 0.25f;
  const std::vector<unsigned char> bytes = XmtFixture("xm_orders.xm");
  ASSERT_TRUE(ReadXMSongMem(bytes.data(), bytes.size(), s.song));
  EXPECT_EQ(s->nInstruments, 0);
  for (int i = 1; i <= 3; i++) EXPECT_EQ(s->instruments[i].samples, nullptr);
  EXPECT_EQ(s->instruments[1].nSamples, 0);
  EXPECT_EQ(s->channelPan[3], 0.0f);
  EXPECT_EQ(s->patterns[1].channels[1], nullptr);
  EXPECT_EQ(s->songLength, 5);
  EXPECT_EQ(s->orders[0], 1);
  for (int i = 1; i < 256; i++) ASSERT_EQ(s->orders[i], 0) << i;
  EXPECT_EQ(s->bpm, 0);  // kept: the tempo rule plays it as 125
  EXPECT_EQ(s->speed, 3);
  ASSERT_EQ(s->nPatterns, 2);
  EXPECT_EQ(s->patterns[0].channels[0][0].note, 12);
  EXPECT_EQ(s->patterns[1].channels[0][0].note, 24);
}

TEST(XMReader, DecodesPackedAndUnpackedEvents) {
  XmtSong s(XmtFixture("xm_song.xm"));
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s->patterns[0].rows, 4);
  EXPECT_EQ(s->patterns[1].rows, 2);
  EXPECT_EQ(s->patterns[2].rows, 64);
  for (int p = 0; p < 3; p++) {
    for (int c = 0; c < 4; c++) ASSERT_NE(s->patterns[p].channels[c], nullptr);
    for (int c = 4; c < MOD_MAX_CHANNELS; c++) EXPECT_EQ(s->patterns[p].channels[c], nullptr);
  }
  struct Case {
    const char* what;
    int pattern, row, channel, note, instrument, volume, effect, param;
  } cases[] = {
      {"unpacked event", 0, 0, 0, 49, 1, 0x40, 12, 0x20},
      {"packed byte without bits", 0, 0, 1, -1, 0, 0, 0, 0},
      {"key off, break digits 25", 0, 0, 2, 97, 2, 0x10, 13, 25},
      {"unpacked first byte 0", 0, 0, 3, 0, 0, 0, 0, 0},
      {"note and instrument", 0, 1, 0, 60, 1, 0, 0, 0},
      {"break digits 63", 0, 1, 1, -1, 0, 0, 13, 63},
      {"parameter without effect", 0, 1, 2, -1, 0, 0, 0, 0x25},
      {"note byte past key off kept", 0, 1, 3, 98, 0, 0, 0, 0},
      {"empty row", 0, 2, 2, -1, 0, 0, 0, 0},
      {"last cell before the surplus", 0, 3, 3, -1, 0, 0, 15, 0},
      {"event cut after its note", 1, 0, 0, 5, 0, 0, 0, 0},
      {"after the cut event", 1, 0, 1, -1, 0, 0, 0, 0},
      {"packed size 0", 2, 63, 3, -1, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    const PatternCell& cell = s->patterns[k.pattern].channels[k.channel][k.row];
    EXPECT_EQ(cell.note, k.note) << k.what;
    EXPECT_EQ(cell.instrument, k.instrument) << k.what;
    EXPECT_EQ(cell.volume, k.volume) << k.what;
    EXPECT_EQ(cell.effect, k.effect) << k.what;
    EXPECT_EQ(cell.param, k.param) << k.what;
    EXPECT_EQ(cell.mark, 0) << k.what;
    EXPECT_EQ(cell.period, 0) << k.what;
  }
}

TEST(XMReader, ReadsInstrumentsAndEnvelopes) {
  XmtSong s(XmtFixture("xm_song.xm"));
  ASSERT_TRUE(s.ok);
  const XMInstrument& lead = s->instruments[1];
  EXPECT_EQ(XmtName(lead.name, sizeof lead.name), "lead");
  EXPECT_EQ(lead.nSamples, 2);
  for (int n = 0; n < 95; n++) ASSERT_EQ(lead.sampleForNote[n], n % 2) << n;
  EXPECT_EQ(lead.sampleForNote[95], 7);  // past nSamples: kept, plays silence
  for (int n = 96; n < XM_NOTE_SAMPLES; n++) ASSERT_EQ(lead.sampleForNote[n], 0) << n;
  EXPECT_EQ(lead.volumeEnvelope[1].x, 10);
  EXPECT_EQ(lead.volumeEnvelope[1].y, 32);
  EXPECT_EQ(lead.volumeEnvelope[2].x, 20);
  EXPECT_EQ(lead.panningEnvelope[0].y, 32);
  EXPECT_EQ(lead.panningEnvelope[1].x, 5);
  EXPECT_EQ(lead.nVolumePoints, 3);
  EXPECT_EQ(lead.nPanningPoints, 2);
  EXPECT_EQ(lead.volumeSustain, 1);
  EXPECT_EQ(lead.volumeLoopStart, 0);
  EXPECT_EQ(lead.volumeLoopEnd, 1);
  EXPECT_EQ(lead.volumeType, 7);
  EXPECT_EQ(lead.panningSustain, 5);
  EXPECT_EQ(lead.panningType, 5);  // sustain point 5 of 2: sustain off
  EXPECT_EQ(lead.vibratoType, 1);
  EXPECT_EQ(lead.vibratoSweep, 2);
  EXPECT_EQ(lead.vibratoDepth, 3);
  EXPECT_EQ(lead.vibratoRate, 4);
  EXPECT_EQ(lead.fadeout, 1024);

  const XMInstrument& empty = s->instruments[2];
  EXPECT_EQ(XmtName(empty.name, sizeof empty.name), "empty");
  EXPECT_EQ(empty.nSamples, 0);
  EXPECT_EQ(empty.samples, nullptr);

  const XMInstrument& edges = s->instruments[3];
  EXPECT_EQ(edges.nSamples, 3);
  EXPECT_EQ(edges.nVolumePoints, 12);  // 15 points declared
  EXPECT_EQ(edges.volumeEnvelope[11].x, 22);
  EXPECT_EQ(edges.volumeType, 1);  // sustain point 12 of 12: sustain off
  EXPECT_EQ(edges.nPanningPoints, 0);
  EXPECT_EQ(edges.panningType, 0);  // no points: no envelope
}

TEST(XMReader, DecodesDeltaSamples) {
  XmtSong s(XmtFixture("xm_song.xm"));
  ASSERT_TRUE(s.ok);
  const Sample& d8 = s->instruments[1].samples[0];
  EXPECT_EQ(XmtName(d8.name, sizeof d8.name), "delta8");
  ASSERT_EQ(d8.length, 3);
  EXPECT_EQ(d8.data[0], 2560);  // delta bytes 10, 246, 5 are 10, 0, 5
  EXPECT_EQ(d8.data[1], 0);
  EXPECT_EQ(d8.data[2], 1280);
  EXPECT_EQ(d8.loopType, 1);  // loop bits 3
  EXPECT_EQ(d8.loopStart, 1);
  EXPECT_EQ(d8.loopLength, 2);
  EXPECT_EQ(d8.volume, 48);
  EXPECT_EQ(d8.finetune, -16);
  EXPECT_EQ(d8.panning, 200);
  EXPECT_EQ(d8.relativeNote, -12);
  EXPECT_EQ(d8.is16Bit, 0);
  EXPECT_EQ(d8.c2spd, 0);
  EXPECT_EQ(d8.noteOffset, 0);
  EXPECT_EQ(d8.loopOn, 0);

  const Sample& w16 = s->instruments[1].samples[1];
  std::vector<long> sine = XmtFacts("xm_song.txt")["sine16"];
  ASSERT_EQ(w16.length, 500);  // 1000 bytes
  ASSERT_EQ(sine.size(), 500u);
  for (int i = 0; i < 500; i++) ASSERT_EQ(w16.data[i], sine[i]) << i;
  EXPECT_EQ(w16.is16Bit, 1);
  EXPECT_EQ(w16.loopType, 2);
  EXPECT_EQ(w16.loopStart, 100);
  EXPECT_EQ(w16.loopLength, 300);
  EXPECT_EQ(w16.finetune, 5);
  EXPECT_EQ(w16.relativeNote, 3);
}

TEST(XMReader, KeepsLoopsWithinTheData) {
  XmtSong s(XmtFixture("xm_song.xm"));
  ASSERT_TRUE(s.ok);
  const Sample* in = s->instruments[3].samples;
  // Loop 6 + 10 over 8 values: cut to its end.
  ASSERT_EQ(in[0].length, 8);
  for (int i = 0; i < 8; i++) EXPECT_EQ(in[0].data[i], i * 256);
  EXPECT_EQ(in[0].loopType, 1);
  EXPECT_EQ(in[0].loopStart, 6);
  EXPECT_EQ(in[0].loopLength, 2);
  // Seven bytes of 16-bit data: three values, and the next sample starts after
  // the seventh byte.
  ASSERT_EQ(in[1].length, 3);
  EXPECT_EQ(in[1].data[0], 100);
  EXPECT_EQ(in[1].data[2], 300);
  EXPECT_EQ(in[1].loopLength, 3);
  ASSERT_EQ(in[2].length, 2);
  EXPECT_EQ(in[2].data[0], 256);
  EXPECT_EQ(in[2].data[1], 512);
  EXPECT_EQ(in[2].loopType, 0);  // loop start at the length: off
}

TEST(XMReader, RefusesDataThatEndsBeforeTheLastSamples) {
  // Every cut before the last instrument's sample data refuses the song;
  // a cut inside it keeps the bytes present.
  std::vector<unsigned char> bytes = XmtFixture("xm_song.xm");
  auto facts = XmtFacts("xm_song.txt");
  const size_t data3 = facts["data3"][0];
  ASSERT_EQ(bytes.size(), static_cast<size_t>(facts["size"][0]));
  for (size_t n = 0; n <= bytes.size(); n++) {
    XmtSong s(bytes, n);
    ASSERT_EQ(s.ok, n >= data3) << n;
    if (!s.ok) {
      EXPECT_EQ(s->patterns, nullptr);
      for (int i = 1; i < MOD_MAX_INSTRUMENTS; i++) ASSERT_EQ(s->instruments[i].samples, nullptr);
      continue;
    }
    const Sample* in = s->instruments[3].samples;
    size_t left = n - data3;
    const int lengths[3] = {static_cast<int>(left < 8 ? left : 8),
                            static_cast<int>(left < 8 ? 0 : (left - 8 < 7 ? left - 8 : 7) / 2),
                            static_cast<int>(left < 15 ? 0 : left - 15)};
    for (int k = 0; k < 3; k++) {
      ASSERT_EQ(in[k].length, lengths[k]) << n << " sample " << k;
      EXPECT_EQ(in[k].data == nullptr, lengths[k] == 0);
      EXPECT_LE(in[k].loopStart + in[k].loopLength, in[k].length);
      if (in[k].loopType) {
        EXPECT_GT(in[k].loopLength, 0);
      }
    }
  }
}

TEST(XMReader, AppliesCapacitiesAndHeaderSizes) {
  const std::vector<unsigned char> base = XmtFixture("xm_song.xm");
  auto facts = XmtFacts("xm_song.txt");
  const long pattern0 = facts["pattern0"][0], pattern2 = facts["pattern2"][0];
  const long instrument1 = facts["instrument1"][0], instrument2 = facts["instrument2"][0];
  const long instrument3 = facts["instrument3"][0];
  const long lastHeader = instrument3 + 250 + 2 * 44;
  struct Patch {
    long offset;
    int width;
    uint32_t value;
  };
  struct Case {
    const char* what;
    std::vector<Patch> patches;
    bool ok;
  } cases[] = {
      {"33 channels", {{68, 2, 33}}, false},
      {"no channel", {{68, 2, 0}}, false},
      {"32 channels", {{68, 2, 32}}, true},
      {"header size 19", {{60, 4, 19}}, false},
      {"pattern of 0 rows", {{pattern2 + 5, 2, 0}}, false},
      {"pattern of 257 rows", {{pattern2 + 5, 2, 257}}, false},
      {"pattern of 256 rows", {{pattern2 + 5, 2, 256}}, true},
      {"pattern header size 8", {{pattern0, 4, 8}}, false},
      {"65535 patterns", {{70, 2, 65535}}, false},
      {"empty instrument header size 28", {{instrument2, 4, 28}}, false},
      {"instrument header size 242", {{instrument1, 4, 242}}, false},
      {"sample header size 39", {{instrument1 + 29, 4, 39}}, false},
      {"65535 samples", {{instrument3 + 27, 2, 65535}}, false},
      {"no position names a pattern", {{80, 1, 3}, {81, 1, 200}, {82, 1, 255}}, false},
      {"song length 0", {{64, 2, 0}}, false},
      {"one position names a pattern", {{80, 1, 9}, {81, 1, 9}, {82, 1, 2}}, true},
      {"song length 300", {{64, 2, 300}}, true},
      {"last sample longer than the data", {{lastHeader, 4, 0xFFFFFFFFu}}, true},
  };
  for (const Case& k : cases) {
    std::vector<unsigned char> bytes = base;
    for (const Patch& p : k.patches) XmtPut(bytes, p.offset, p.width, p.value);
    XmtSong s(bytes);
    EXPECT_EQ(s.ok, k.ok) << k.what;
  }

  std::vector<unsigned char> bytes = base;
  XmtPut(bytes, 64, 2, 300);
  XmtSong cut(bytes);
  EXPECT_EQ(cut->songLength, 256);
  XmtPut(bytes, pattern2 + 5, 2, 256);
  XmtPut(bytes, 68, 2, 32);
  XmtSong wide(bytes);
  ASSERT_TRUE(wide.ok);
  EXPECT_EQ(wide->patterns[2].rows, 256);
  EXPECT_NE(wide->patterns[2].channels[31], nullptr);
  // Row 0 now holds the first 32 events: the fifth is pattern 0's "note 60".
  EXPECT_EQ(wide->patterns[0].channels[4][0].note, 60);
  EXPECT_EQ(wide->patterns[0].channels[31][0].note, -1);
  EXPECT_EQ(wide->patterns[0].channels[0][1].note, -1);
  XmtPut(bytes, lastHeader, 4, 0xFFFFFFFFu);
  XmtSong longer(bytes);
  ASSERT_TRUE(longer.ok);
  EXPECT_EQ(longer->instruments[3].samples[2].length, 2);
}

TEST(XMReader, RefusesMoreThan128Instruments) {
  std::vector<unsigned char> bytes = XmtFixture("xm_many.xm");
  ASSERT_EQ(XmtFacts("xm_many.txt")["count"][0], 129);
  XmtSong many(bytes);
  EXPECT_FALSE(many.ok);
  XmtPut(bytes, 72, 2, 128);
  XmtSong most(bytes);
  ASSERT_TRUE(most.ok);
  EXPECT_EQ(most->nInstruments, 128);
  EXPECT_EQ(XmtName(most->instruments[128].name, 22), "i128");
}

TEST(XMReader, ReadsPastPatternsNoOrderCanName) {
  // 258 patterns: order bytes reach 255, so 256 are kept and the rest skipped.
  XmtSong s(XmtFixture("xm_patterns.xm"));
  ASSERT_TRUE(s.ok);
  ASSERT_EQ(s->nPatterns, 256);
  EXPECT_EQ(s->orders[0], 255);
  EXPECT_EQ(s->patterns[255].channels[0][0].note, 64);
  EXPECT_EQ(s->patterns[255].channels[1][0].note, -1);
  EXPECT_EQ(s->nInstruments, 1);
  EXPECT_EQ(XmtName(s->instruments[1].name, 22), "after");
}

TEST(XMReader, ReadsFromAFile) {
  const std::string path = std::string(VELMORA_FIXTURES) + "/sound/xm_song.xm";
  Mod* file = NewModSong();
  ASSERT_TRUE(ReadXMSong(path.c_str(), file));
  XmtSong mem(XmtFixture("xm_song.xm"));
  ASSERT_TRUE(mem.ok);
  ASSERT_EQ(file->nPatterns, mem->nPatterns);
  for (int p = 0; p < file->nPatterns; p++)
    for (int c = 0; c < file->nChannels; c++)
      EXPECT_EQ(memcmp(file->patterns[p].channels[c], mem->patterns[p].channels[c],
                       sizeof(PatternCell) * file->patterns[p].rows),
                0);
  for (int i = 1; i <= 3; i++)
    for (int k = 0; k < file->instruments[i].nSamples; k++) {
      const Sample& a = file->instruments[i].samples[k];
      const Sample& b = mem->instruments[i].samples[k];
      ASSERT_EQ(a.length, b.length);
      EXPECT_EQ(memcmp(a.data, b.data, sizeof(int16_t) * a.length), 0);
    }
  FreeModSong(file);

  Mod* none = NewModSong();
  EXPECT_FALSE(ReadXMSong("/nonexistent/song.xm", none));
  EXPECT_FALSE(ReadXMSong(VELMORA_FIXTURES, none));  // a directory
  EXPECT_FALSE(ReadXMSongMem(nullptr, 100, none));
  FreeModSong(none);
}

}  // namespace
