// The readers' byte stream and the release of songs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sound/song.h"

TEST(SongStream, MemoryReadsStopAtTheEnd) {
  const unsigned char bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  SNDMyFILE* s = SNDMyfopenMem(bytes, sizeof bytes, "rb");
  unsigned char out[16] = {};
  EXPECT_EQ(SNDMyfread(out, 2, 3, s), 6u);
  EXPECT_EQ(out[5], 5);
  EXPECT_EQ(SNDMyftell(s), 6);
  EXPECT_EQ(SNDMyfleft(s), 4u);
  memset(out, 0xAA, sizeof out);
  EXPECT_EQ(SNDMyfread(out, 1, 5, s), 0u);  // passes the end: nothing copied
  EXPECT_EQ(out[0], 0xAA);
  EXPECT_TRUE(s->failed);
  EXPECT_EQ(SNDMyftell(s), 6);
  EXPECT_TRUE(SNDMyfset(s, 10));
  EXPECT_FALSE(SNDMyfset(s, 11));
  EXPECT_FALSE(SNDMyfset(s, -1));
  EXPECT_EQ(SNDMyfread(out, static_cast<size_t>(1) << 40, static_cast<size_t>(1) << 40, s), 0u);
  SNDMyfclose(s);
}

TEST(SongStream, FileReadsStopAtTheEnd) {
  std::string path = ::testing::TempDir() + "song_stream.bin";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite("ABCDEFGH", 1, 8, f);
  fclose(f);
  SNDMyFILE* s = SNDMyfopen(path.c_str(), "rb");
  ASSERT_TRUE(s->file);
  EXPECT_EQ(SNDMyfsize(s), 8);
  char out[8] = {};
  EXPECT_TRUE(SNDMyfset(s, 5));
  EXPECT_EQ(SNDMyfread(out, 1, 3, s), 3u);
  EXPECT_EQ(std::string(out, 3), "FGH");
  EXPECT_EQ(SNDMyfread(out, 1, 1, s), 0u);
  EXPECT_TRUE(s->failed);
  SNDMyfclose(s);
  remove(path.c_str());

  SNDMyFILE* missing = SNDMyfopen("/nonexistent/song.mod", "rb");
  EXPECT_EQ(missing->file, nullptr);
  EXPECT_EQ(SNDMyfread(out, 1, 1, missing), 0u);
  SNDMyfclose(missing);
}

TEST(SongRelease, FreesWhatTheFormatOwnsAndSkipsEmptyChannels) {
  // A MOD song with 15 samples and a pattern of 4 channels out of 32.
  Mod* mod = NewModSong();
  mod->nPatterns = 2;
  mod->patterns = static_cast<PatternData*>(calloc(2, sizeof(PatternData)));
  for (int p = 0; p < 2; p++)
    for (int c = 0; c < 4; c++) mod->patterns[p].channels[c] = static_cast<PatternCell*>(calloc(64, sizeof(PatternCell)));
  for (int i = 1; i <= 15; i++) mod->samples[i].data = static_cast<int16_t*>(calloc(4, 2));
  FreeTempModSong(mod);
  EXPECT_EQ(mod->patterns, nullptr);
  for (int i = 0; i < 256; i++) EXPECT_EQ(mod->samples[i].data, nullptr);
  FreeModSong(mod);

  Mod* xm = NewModSong();
  xm->isXM = 1;
  xm->nInstruments = 2;
  xm->instruments[2].nSamples = 2;
  xm->instruments[2].samples = static_cast<Sample*>(calloc(2, sizeof(Sample)));
  xm->instruments[2].samples[1].data = static_cast<int16_t*>(calloc(8, 2));
  FreeModSong(xm);  // leak-checked by the sanitizer build

  Mod* s3m = NewModSong();
  s3m->isS3M = 1;
  s3m->nInstruments = 3;
  s3m->samples[3].data = static_cast<int16_t*>(calloc(8, 2));
  FreeModSong(s3m);
  FreeModSong(nullptr);
}
