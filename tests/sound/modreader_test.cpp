// The MOD reader: type detection, periods to notes, cells, sample headers and
// data, and songs that end early or name more than they hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>  // Required for: truncate()

#include "sound/readers.h"
#include "sound/songlist.h"

namespace {

std::vector<unsigned char> ModFixture(const char* name) {
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/sound/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// A song read from memory, released at the end of the test.
struct ModRead {
  Mod song{};
  bool ok = false;
  explicit ModRead(const std::vector<unsigned char>& bytes, size_t size = static_cast<size_t>(-1)) {
    ok = ReadModSongMem(bytes.data(), size < bytes.size() ? size : bytes.size(), &song);
  }
  ~ModRead() { FreeTempModSong(&song); }
  const PatternCell& At(int p, int row, int channel) const { return song.patterns[p].channels[channel][row]; }
};

std::vector<unsigned char> ModHeaderWithTag(const char* tag, int offset) {
  std::vector<unsigned char> head(1212, 0);
  memcpy(head.data() + offset, tag, 4);
  return head;
}

}  // namespace

TEST(ModReaderType, TagTable) {
  struct Case { const char* tag; int offset; int type; int chnTag; };
  const Case cases[] = {
      {"M.K.", 1080, 4, 0}, {"FLT4", 1080, 4, 0}, {"4FLT", 1080, 4, 0}, {"FLT8", 1080, 8, 0},
      {"8FLT", 1080, 8, 0}, {"6CHN", 1080, 6, 1}, {"8CHN", 1080, 8, 1}, {"16CH", 1080, 16, 1},
      {"16CH", 1208, 272, 0},  // after a 256-entry order table
      {"CD81", 1080, 0, 0},    // another tracker's 31-sample tag: a 15-sample song
      {"M!K!", 1080, 0, 0},    {"m.k.", 1080, 0, 0},
  };
  for (const Case& c : cases) {
    chn = -5;
    std::vector<unsigned char> head = ModHeaderWithTag(c.tag, c.offset);
    EXPECT_EQ(MODFileTypeMem(head.data(), head.size()), c.type) << c.tag << " at " << c.offset;
    EXPECT_EQ(chn, c.chnTag) << c.tag;
  }
  // Short or absent data answers 0.
  std::vector<unsigned char> head = ModHeaderWithTag("M.K.", 1080);
  EXPECT_EQ(MODFileTypeMem(head.data(), 1211), 0);
  EXPECT_EQ(MODFileTypeMem(nullptr, 5000), 0);
}

TEST(ModReaderType, FromFiles) {
  std::string path = ::testing::TempDir() + "mod_type_head.mod";
  std::vector<unsigned char> head = ModHeaderWithTag("6CHN", 1080);
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(head.data(), 1, head.size(), f);
  fclose(f);
  EXPECT_EQ(MODFileType(path.c_str()), 6);
  EXPECT_EQ(chn, 1);
  truncate(path.c_str(), 1100);  // the tag is there, the detection's bytes are not
  EXPECT_EQ(MODFileType(path.c_str()), 0);
  EXPECT_EQ(chn, 0);
  remove(path.c_str());
  EXPECT_EQ(MODFileType("/nonexistent/song.mod"), 0);
  EXPECT_EQ(MODFileType(::testing::TempDir().c_str()), 0);  // a folder
  EXPECT_EQ(MODFileType(nullptr), 0);
}

TEST(ModReader, PeriodsToNotes) {
  ModRead r(ModFixture("mod_notes.mod"));
  ASSERT_TRUE(r.ok);
  // Row 1's 429 is within 2 of 855 / 2 = 427; 430 is not.
  struct Case { int row, channel, period, note; };
  const Case cases[] = {{0, 0, 1712, 25}, {0, 1, 856, 37}, {0, 2, 428, 49}, {0, 3, 214, 61},
                        {1, 0, 113, 72},  {1, 1, 429, 49}, {1, 2, 430, -1}, {1, 3, 0, -1}};
  for (const Case& c : cases) {
    const PatternCell& cell = r.At(0, c.row, c.channel);
    EXPECT_EQ(cell.period, c.period) << c.period;
    EXPECT_EQ(cell.note, c.note) << c.period;
    EXPECT_EQ(cell.instrument, 1) << c.period;
  }
}

TEST(ModReader, CellsAndOrders) {
  ModRead r(ModFixture("mod_notes.mod"));
  ASSERT_TRUE(r.ok);
  const Mod& s = r.song;
  EXPECT_EQ(std::string(s.name, 13), "velmora notes");
  EXPECT_EQ(s.isXM, 0);
  EXPECT_EQ(s.isS3M, 0);
  EXPECT_EQ(s.chnTag, 0);
  EXPECT_EQ(s.nChannels, 4);
  EXPECT_EQ(s.songLength, 2);
  EXPECT_EQ(s.orders[5], 40);
  EXPECT_EQ(s.nPatterns, 2);  // order 5 (pattern 40) lies past the length
  for (int p = 0; p < 2; p++) {
    EXPECT_EQ(s.patterns[p].rows, 64);
    for (int c = 4; c < 32; c++) EXPECT_EQ(s.patterns[p].channels[c], nullptr);
  }
  // A break's decimal digits become the row number; other effects keep the byte.
  EXPECT_EQ(r.At(0, 2, 0).effect, 13);
  EXPECT_EQ(r.At(0, 2, 0).param, 12);
  EXPECT_EQ(r.At(0, 2, 1).effect, 12);
  EXPECT_EQ(r.At(0, 2, 1).param, 0x12);
  const PatternCell& high = r.At(0, 2, 2);
  EXPECT_EQ(high.instrument, 0x1F);
  EXPECT_EQ(high.effect, 15);
  EXPECT_EQ(high.param, 6);
  const PatternCell& last = r.At(0, 63, 3);
  EXPECT_EQ(last.instrument, 5);
  EXPECT_EQ(last.note, 25);
  EXPECT_EQ(last.effect, 10);
  EXPECT_EQ(last.param, 0x34);
  EXPECT_EQ(r.At(1, 0, 0).instrument, 2);
  EXPECT_EQ(r.At(1, 0, 0).note, 49);
  EXPECT_EQ(r.At(1, 0, 0).volume, 0);
}

TEST(ModReader, SampleHeadersAndData) {
  ModRead r(ModFixture("mod_notes.mod"));
  ASSERT_TRUE(r.ok);
  const Sample* smp = r.song.samples;
  struct Case { int index, length, finetune, volume, loopStart, loopLength; };
  const Case cases[] = {
      {1, 16, -1, 64, 0, 0},
      {2, 8, 7, 32, 4, 4},     // loop 4 + 8 cut at the end of the data
      {3, 0, -8, 10, 0, 0},    // empty: no data
      {4, 4, -1, -128, 0, 0},  // finetune 0x1F: the low nibble; loop from 10 of 4 is off
      {5, 4, 0, 64, 0, 0},
  };
  for (const Case& c : cases) {
    const Sample& s = smp[c.index];
    EXPECT_EQ(s.length, c.length) << c.index;
    EXPECT_EQ(s.finetune, c.finetune) << c.index;
    EXPECT_EQ(s.volume, c.volume) << c.index;
    EXPECT_EQ(s.loopStart, c.loopStart) << c.index;
    EXPECT_EQ(s.loopLength, c.loopLength) << c.index;
    EXPECT_EQ(s.data == nullptr, c.length == 0) << c.index;
  }
  EXPECT_EQ(std::string(smp[2].name, 6), "looped");
  for (int i = 0; i < 16; i++) EXPECT_EQ(smp[1].data[i], i * 256);
  // Bytes 00 7F 80 FF as signed 8-bit times 256, then ten zero values.
  const int16_t expected[] = {0, 32512, -32768, -256, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 14; i++) EXPECT_EQ(smp[5].data[i], expected[i]) << i;
  // The empty sample read no bytes: sample 4's data follows sample 2's.
  EXPECT_EQ(smp[4].data[0], 9 * 256);
  // Slots the file does not fill stay zeroed.
  for (int i = 32; i < MOD_MAX_SAMPLES; i++) {
    EXPECT_EQ(smp[i].finetune, 0);
    EXPECT_EQ(smp[i].length, 0);
    EXPECT_EQ(smp[i].data, nullptr);
  }
  EXPECT_EQ(smp[0].data, nullptr);
}

TEST(ModReader, ChannelVariants) {
  struct Case { const char* file; int channels, chnTag, songLength, nPatterns, samples; };
  const Case cases[] = {
      {"mod_8chn.mod", 8, 1, 1, 1, 31},
      {"mod_16ch.mod", 16, 1, 1, 1, 31},
      {"mod_wide.mod", 16, 0, 130, 2, 31},
      {"mod_15.mod", 4, 0, 1, 1, 15},
  };
  for (const Case& c : cases) {
    ModRead r(ModFixture(c.file));
    ASSERT_TRUE(r.ok) << c.file;
    EXPECT_EQ(r.song.nChannels, c.channels) << c.file;
    EXPECT_EQ(r.song.chnTag, c.chnTag) << c.file;
    EXPECT_EQ(r.song.songLength, c.songLength) << c.file;
    EXPECT_EQ(r.song.nPatterns, c.nPatterns) << c.file;
    for (int ch = 0; ch < 32; ch++)
      EXPECT_EQ(r.song.patterns[0].channels[ch] != nullptr, ch < c.channels) << c.file << " " << ch;
    for (int i = c.samples + 1; i <= 31; i++) EXPECT_EQ(r.song.samples[i].length, 0) << c.file;
  }
  {
    ModRead r(ModFixture("mod_8chn.mod"));
    EXPECT_EQ(r.At(0, 0, 7).note, 37);
    EXPECT_EQ(r.song.samples[3].data[1], 0x60 * 256);
  }
  {
    ModRead r(ModFixture("mod_16ch.mod"));
    EXPECT_EQ(r.At(0, 63, 15).note, 61);
    EXPECT_EQ(r.At(0, 63, 15).instrument, 3);
  }
  {
    // 256 orders: entry 129 within the length names pattern 1, the 7s past it count for nothing.
    ModRead r(ModFixture("mod_wide.mod"));
    EXPECT_EQ(r.song.orders[129], 1);
    EXPECT_EQ(r.song.orders[130], 7);
    EXPECT_EQ(r.At(1, 0, 15).note, 49);
    EXPECT_EQ(r.song.samples[1].data[0], 0x7F * 256);
    EXPECT_EQ(r.song.samples[1].data[1], -128 * 256);
  }
  {
    ModRead r(ModFixture("mod_15.mod"));
    EXPECT_EQ(std::string(r.song.samples[15].name, 10), "fifteen 15");
    EXPECT_EQ(r.song.samples[1].length, 2);
    EXPECT_EQ(r.song.samples[1].data[1], -64 * 256);
    const PatternCell& tagCell = r.At(0, 30, 0);  // "CD81" read as a cell
    EXPECT_EQ(tagCell.instrument, 0x43);
    EXPECT_EQ(tagCell.period, 0x344);
    EXPECT_EQ(tagCell.effect, 8);
    EXPECT_EQ(tagCell.param, 0x31);
    EXPECT_EQ(r.At(0, 0, 1).note, 37);
  }
}

TEST(ModReader, FileAndMemoryReadAlike) {
  std::vector<unsigned char> bytes = ModFixture("mod_notes.mod");
  Mod fromFile{};
  ASSERT_TRUE(ReadModSong((std::string(VELMORA_FIXTURES) + "/sound/mod_notes.mod").c_str(), &fromFile));
  ModRead fromMemory(bytes);
  ASSERT_TRUE(fromMemory.ok);
  EXPECT_EQ(memcmp(fromFile.orders, fromMemory.song.orders, sizeof fromFile.orders), 0);
  EXPECT_EQ(fromFile.nPatterns, fromMemory.song.nPatterns);
  for (int p = 0; p < fromFile.nPatterns; p++)
    for (int c = 0; c < 4; c++)
      EXPECT_EQ(memcmp(fromFile.patterns[p].channels[c], fromMemory.song.patterns[p].channels[c],
                       64 * sizeof(PatternCell)),
                0);
  for (int i = 1; i <= 31; i++) {
    ASSERT_EQ(fromFile.samples[i].length, fromMemory.song.samples[i].length);
    if (fromFile.samples[i].length) {
      EXPECT_EQ(memcmp(fromFile.samples[i].data, fromMemory.song.samples[i].data, 2 * fromFile.samples[i].length), 0);
    }
  }
  // Read again over a song: the first one's memory is released (leak-checked).
  ASSERT_TRUE(ReadModSongMem(bytes.data(), bytes.size(), &fromFile));
  EXPECT_FALSE(ReadModSongMem(bytes.data(), 100, &fromFile));
  EXPECT_EQ(fromFile.patterns, nullptr);
  FreeTempModSong(&fromFile);
  Mod missing{};
  EXPECT_FALSE(ReadModSong("/nonexistent/song.mod", &missing));
  EXPECT_FALSE(ReadModSong(nullptr, &missing));
}

// Header, order list and patterns must all be there; sample data may end early.
TEST(ModReaderBounds, DataThatEndsEarly) {
  std::vector<unsigned char> bytes = ModFixture("mod_notes.mod");
  const size_t patternsEnd = 1084 + 2 * 1024;
  ASSERT_EQ(bytes.size(), patternsEnd + 16 + 8 + 4 + 4);
  struct Case { size_t size; bool ok; int length1, length2, length4, length5; };
  const Case cases[] = {
      {0, false, 0, 0, 0, 0},
      {19, false, 0, 0, 0, 0},             // inside the name
      {600, false, 0, 0, 0, 0},            // inside the sample headers
      {1083, false, 0, 0, 0, 0},           // inside the tag
      {1084, false, 0, 0, 0, 0},           // no pattern
      {patternsEnd - 1, false, 0, 0, 0, 0},  // last cell short
      {patternsEnd, true, 0, 0, 0, 0},     // no sample data: all empty
      {patternsEnd + 5, true, 5, 0, 0, 0},  // inside sample 1
      {patternsEnd + 16 + 3, true, 16, 3, 0, 0},
      {bytes.size() - 2, true, 16, 8, 4, 2},
      {bytes.size(), true, 16, 8, 4, 4},
  };
  for (const Case& c : cases) {
    // An exact-size copy, so that the sanitizer sees any read past it.
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(c.size));
    Mod song{};
    bool ok = ReadModSongMem(cut.data(), cut.size(), &song);
    EXPECT_EQ(ok, c.ok) << c.size;
    if (!ok) {
      EXPECT_EQ(song.patterns, nullptr) << c.size;
      continue;
    }
    const int lengths[] = {c.length1, c.length2, 0, c.length4, c.length5};
    for (int i = 0; i < 5; i++) {
      const Sample& s = song.samples[i + 1];
      EXPECT_EQ(s.length, lengths[i]) << c.size << " sample " << i + 1;
      EXPECT_EQ(s.data == nullptr, lengths[i] == 0) << c.size << " sample " << i + 1;
      EXPECT_LE(s.loopStart + s.loopLength, s.length) << c.size << " sample " << i + 1;
      if (s.data) {
        EXPECT_EQ(s.data[s.length], 0) << c.size << " sample " << i + 1;
      }
    }
    for (int k = 0; k < c.length1; k++) EXPECT_EQ(song.samples[1].data[k], k * 256) << c.size;
    if (c.length2 == 3) {
      EXPECT_EQ(song.samples[2].loopStart, 0);  // loop from 4 starts past the 3 bytes present
      EXPECT_EQ(song.samples[2].loopLength, 0);
    }
    FreeTempModSong(&song);
  }
}

TEST(ModReaderBounds, RefusesWhatPlaysNoPattern) {
  std::vector<unsigned char> bytes = ModFixture("mod_notes.mod");
  bytes[950] = 0;  // song length 0: no order entry names a pattern
  Mod song{};
  EXPECT_FALSE(ReadModSongMem(bytes.data(), bytes.size(), &song));
  EXPECT_EQ(song.patterns, nullptr);

  // Orders naming pattern 200 within the length: the patterns are not there,
  // and nothing is allocated for them.
  bytes = ModFixture("mod_notes.mod");
  bytes[952 + 1] = 200;
  EXPECT_FALSE(ReadModSongMem(bytes.data(), bytes.size(), &song));
  EXPECT_EQ(song.patterns, nullptr);
  EXPECT_FALSE(ReadModSongMem(nullptr, 4000, &song));
}

TEST(ModReaderBounds, LongLengthWithShortOrderTable) {
  // A length past the 128 entries plays the zeroed entries: pattern 0.
  std::vector<unsigned char> bytes = ModFixture("mod_notes.mod");
  bytes[950] = 200;
  bytes[952 + 5] = 1;
  ModRead r(bytes);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.song.songLength, 200);
  EXPECT_EQ(r.song.nPatterns, 2);
  for (int i = 128; i < 200; i++) EXPECT_EQ(r.song.orders[i], 0);
}
