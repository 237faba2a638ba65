// The song list: additions, the list's limit, releases by InitMods and FreeMod,
// the temporary song, and format detection from memory and files.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>  // Required for: mkfifo()
#include <unistd.h>    // Required for: truncate()

#include "sound/mixer.h"
#include "sound/playstate.h"
#include "sound/readers.h"
#include "sound/songlist.h"
#include "sound_loopback.h"

namespace {

std::string SongListFixturePath(const char* name) { return std::string(VELMORA_FIXTURES) + "/sound/" + name; }

std::vector<unsigned char> SongListFixture(const char* name) {
  std::ifstream in(SongListFixturePath(name), std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Starts and ends each test with an empty list and a stopped player.
class SongList : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    FreeTempModSong(&Song);
    TempFreeMem();
  }
  static void Reset() {
    PLAYER_ON = 0;
    EXITMIXER = 1;
    InitMods();
    SONG = nullptr;
    plusieurs_mod = 0;
  }
};

}  // namespace

TEST_F(SongList, AdditionsReturnTheirIndexAndPlayTheFirst) {
  const char* files[] = {"mod_notes.mod", "mod_8chn.mod", "mod_15.mod"};
  std::vector<unsigned char> bytes[3];
  for (int i = 0; i < 3; i++) {
    bytes[i] = SongListFixture(files[i]);
    new_song = 1;
    EXPECT_EQ(AddMusicMem(bytes[i].data(), bytes[i].size()), i);
    EXPECT_EQ(new_song, 0);
    EXPECT_EQ(SONG.load(), Liste_mods[0]);
    EXPECT_EQ(plusieurs_mod, 1);
  }
  EXPECT_EQ(Liste_mods_nm.load(), 3);
  EXPECT_EQ(Liste_mods[1]->nChannels, 8);
  EXPECT_EQ(Liste_mods[2]->samples[15].volume, 48);
  Liste_mods_n = 2;
  InitMods();
  EXPECT_EQ(Liste_mods_nm.load(), 0);
  EXPECT_EQ(Liste_mods_n, 0);
  EXPECT_EQ(AddModMem(bytes[1].data(), bytes[1].size()), 0);
  EXPECT_EQ(Liste_mods[0]->nChannels, 8);
  EXPECT_EQ(AddMusic(SongListFixturePath("mod_notes.mod").c_str()), 1);
  EXPECT_EQ(AddMod(SongListFixturePath("mod_16ch.mod").c_str()), 2);
  EXPECT_EQ(Liste_mods[2]->nChannels, 16);
  EXPECT_EQ(SONG.load(), Liste_mods[0]);
}

TEST_F(SongList, RefusesThe33rdSong) {
  std::vector<unsigned char> bytes = SongListFixture("mod_15.mod");
  for (int i = 0; i < SONG_LIST_SIZE; i++) ASSERT_EQ(AddMusicMem(bytes.data(), bytes.size()), i);
  EXPECT_EQ(AddMusicMem(bytes.data(), bytes.size()), -1);
  EXPECT_EQ(AddModMem(bytes.data(), bytes.size()), -1);
  EXPECT_EQ(AddMusic(SongListFixturePath("mod_15.mod").c_str()), -1);
  EXPECT_EQ(Liste_mods_nm.load(), SONG_LIST_SIZE);
  InitMods();
  EXPECT_EQ(AddMusicMem(bytes.data(), bytes.size()), 0);
}

TEST_F(SongList, UnreadableInputAddsNothing) {
  std::string dir = ::testing::TempDir();
  std::string fifo = dir + "songlist_fifo.mod";
  remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Past the size cap: a sparse file, nothing is allocated for it.
  std::string huge = dir + "songlist_huge.mod";
  FILE* f = fopen(huge.c_str(), "wb");
  ASSERT_TRUE(f);
  fclose(f);
  ASSERT_EQ(truncate(huge.c_str(), (256LL << 20) + 1), 0);
  const std::string paths[] = {"/nonexistent/song.mod", dir, fifo, huge, ""};
  for (const std::string& path : paths) {
    EXPECT_EQ(AddMusic(path.c_str()), -1) << path;  // a FIFO must not block
    EXPECT_EQ(AddMod(path.c_str()), -1) << path;
    EXPECT_EQ(IsMusicFileAnS3M(path.c_str()), 0) << path;
    EXPECT_EQ(IsMusicFileAnXm(path.c_str()), 0) << path;
  }
  EXPECT_EQ(AddMusic(nullptr), -1);
  remove(fifo.c_str());
  remove(huge.c_str());

  std::vector<unsigned char> bytes = SongListFixture("mod_notes.mod");
  EXPECT_EQ(AddMusicMem(bytes.data(), 2000), -1);  // ends inside the patterns
  EXPECT_EQ(AddMusicMem(nullptr, bytes.size()), -1);
  EXPECT_EQ(TempMusicMem(bytes.data(), 2000), nullptr);
  EXPECT_EQ(TempSong.patterns, nullptr);
  EXPECT_EQ(Liste_mods_nm.load(), 0);
  EXPECT_EQ(SONG.load(), nullptr);
  EXPECT_EQ(plusieurs_mod, 0);
}

TEST_F(SongList, InitModsFreesDroppedSongsOnlyWhenNothingPlays) {
  std::vector<unsigned char> bytes = SongListFixture("mod_notes.mod");
  // Stopped: the songs go at once and SONG no longer names one.
  ASSERT_EQ(AddMusicMem(bytes.data(), bytes.size()), 0);
  ASSERT_EQ(AddMusicMem(bytes.data(), bytes.size()), 1);
  InitMods();
  EXPECT_EQ(SONG.load(), nullptr);
  EXPECT_EQ(Liste_mods[0], nullptr);

  // Playing, or suspended with its thread alive: the player keeps the song it
  // is on (read here after InitMods) and frees it at its shutdown.
  struct State { int playerOn, exitMixer; };
  for (State state : {State{1, 0}, State{0, 0}, State{1, 1}}) {
    ASSERT_EQ(AddMusicMem(bytes.data(), bytes.size()), 0);
    Mod* playing = SONG.load();
    PLAYER_ON = state.playerOn;
    EXITMIXER = state.exitMixer;
    InitMods();
    EXPECT_EQ(SONG.load(), playing);
    EXPECT_EQ(playing->patterns[0].channels[3][63].note, 25);
    EXPECT_EQ(playing->samples[5].data[1], 32512);
    EXPECT_EQ(Liste_mods_nm.load(), 0);
    EXPECT_EQ(AddMusicMem(bytes.data(), bytes.size()), 0);
    EXPECT_NE(Liste_mods[0], playing);
    PLAYER_ON = 0;
    EXITMIXER = 1;
    FreeHandedSongs();  // the player's shutdown
    SONG = nullptr;
    InitMods();
  }
}

TEST_F(SongList, FreeModReleasesSampleDataOfAValidIndexOnly) {
  std::vector<unsigned char> bytes = SongListFixture("mod_notes.mod");
  ASSERT_EQ(AddMusicMem(bytes.data(), bytes.size()), 0);
  for (int index : {-1, 1, SONG_LIST_SIZE, INT_MAX, INT_MIN}) FreeMod(index);
  Mod* song = Liste_mods[0];
  ASSERT_NE(song->samples[1].data, nullptr);
  FreeMod(0);
  for (int i = 1; i <= 31; i++) {
    EXPECT_EQ(song->samples[i].data, nullptr) << i;
    EXPECT_EQ(song->samples[i].length, 0) << i;
  }
  EXPECT_EQ(song->patterns[0].channels[0][0].note, 25);  // nothing else released
  FreeMod(0);  // twice frees nothing twice
  EXPECT_EQ(Liste_mods_nm.load(), 1);
}

TEST_F(SongList, TempSongLeavesTheListAlone) {
  std::vector<unsigned char> notes = SongListFixture("mod_notes.mod");
  std::vector<unsigned char> eight = SongListFixture("mod_8chn.mod");
  Mod* temp = TempMusicMem(notes.data(), notes.size());
  ASSERT_EQ(temp, &TempSong);
  EXPECT_EQ(temp->nChannels, 4);
  // Read over without TempFreeMem: the earlier contents do not leak.
  ASSERT_EQ(TempMusicMem(eight.data(), eight.size()), &TempSong);
  EXPECT_EQ(TempSong.nChannels, 8);
  TempModMem(notes.data(), notes.size());
  EXPECT_EQ(TempSong.nChannels, 4);
  TempFreeMem();
  EXPECT_EQ(TempSong.patterns, nullptr);
  EXPECT_EQ(Liste_mods_nm.load(), 0);
  EXPECT_EQ(SONG.load(), nullptr);
}

TEST_F(SongList, ReadModPlaysTheStaticSong) {
  ASSERT_EQ(AddMusic(SongListFixturePath("mod_8chn.mod").c_str()), 0);
  ReadMod(SongListFixturePath("mod_notes.mod").c_str());
  EXPECT_EQ(SONG.load(), &Song);
  EXPECT_EQ(plusieurs_mod, 0);
  EXPECT_EQ(Song.nChannels, 4);
  ReadMod(SongListFixturePath("mod_16ch.mod").c_str());  // the first read is released
  EXPECT_EQ(Song.nChannels, 16);
  ReadMod("/nonexistent/song.mod");  // nothing changes
  EXPECT_EQ(SONG.load(), &Song);
  EXPECT_EQ(Song.nChannels, 16);
}

TEST(SongListDetection, FromMemoryAndFiles) {
  auto block = [](const char* text, size_t offset, size_t size) {
    std::vector<unsigned char> b(size, 0);
    memcpy(b.data() + offset, text, strlen(text));
    return b;
  };
  struct Case { std::vector<unsigned char> bytes; int s3m, xm; const char* what; };
  std::vector<Case> cases = {
      {block("SCRM", 44, 48), 1, 0, "SCRM at 44"},
      {block("SCR", 44, 47), 0, 0, "SCRM cut short"},
      {block("SCRM", 40, 64), 0, 0, "SCRM elsewhere"},
      {block("Extended Module: ", 0, 60), 0, 1, "the full text"},
      {block("Extended Mxxxxxxx", 0, 17), 0, 1, "Extended M and anything"},
      {block("Extended M", 0, 16), 0, 0, "shorter than the 17 bytes read"},
      {block("Extended m", 0, 60), 0, 0, "lower case"},
      {block("", 0, 0), 0, 0, "empty"},
  };
  std::vector<unsigned char> both = block("Extended Module: ", 0, 60);
  memcpy(both.data() + 44, "SCRM", 4);
  cases.push_back({both, 1, 1, "both"});
  std::string path = ::testing::TempDir() + "songlist_detect.bin";
  for (const Case& c : cases) {
    EXPECT_EQ(IsMusicFileAnS3MMem(c.bytes.data(), c.bytes.size()), c.s3m) << c.what;
    EXPECT_EQ(IsMusicFileAnXmMem(c.bytes.data(), c.bytes.size()), c.xm) << c.what;
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    if (!c.bytes.empty()) fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    fclose(f);
    EXPECT_EQ(IsMusicFileAnS3M(path.c_str()), c.s3m) << c.what;
    EXPECT_EQ(IsMusicFileAnXm(path.c_str()), c.xm) << c.what;
  }
  remove(path.c_str());
  EXPECT_EQ(IsMusicFileAnS3MMem(nullptr, 100), 0);
  EXPECT_EQ(IsMusicFileAnXmMem(nullptr, 100), 0);
  EXPECT_EQ(IsMusicFileAnS3M(nullptr), 0);
  EXPECT_EQ(IsMusicFileAnXm(nullptr), 0);
}

TEST_F(SongList, DetectionPicksTheReader) {
  std::vector<unsigned char> s3m = SongListFixture("s3m_song.s3m");
  std::vector<unsigned char> xm = SongListFixture("xm_song.xm");
  std::vector<unsigned char> mod = SongListFixture("mod_notes.mod");
  // "SCRM" at 44 is tested first: an S3M whose name begins "Extended M" stays S3M.
  std::vector<unsigned char> s3mNamedXM = s3m;
  memcpy(s3mNamedXM.data(), "Extended M", 10);
  // Only the first 10 bytes of the XM text are compared.
  std::vector<unsigned char> xmOtherText = xm;
  memcpy(xmOtherText.data() + 10, "ABCDEFG", 7);
  struct Case { const std::vector<unsigned char>* bytes; int isS3M, isXM; const char* what; };
  const Case cases[] = {
      {&s3m, 1, 0, "S3M"},       {&s3mNamedXM, 1, 0, "S3M named Extended M"},
      {&xm, 0, 1, "XM"},         {&xmOtherText, 0, 1, "Extended M then other text"},
      {&mod, 0, 0, "MOD"},
  };
  for (const Case& c : cases) {
    Mod* temp = TempMusicMem(c.bytes->data(), c.bytes->size());
    ASSERT_EQ(temp, &TempSong) << c.what;
    EXPECT_EQ(temp->isS3M, c.isS3M) << c.what;
    EXPECT_EQ(temp->isXM, c.isXM) << c.what;
    TempFreeMem();
  }
  // Mixed formats in the list: indices in order, the first one plays.
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(AddMusicMem(cases[i].bytes->data(), cases[i].bytes->size()), i);
    EXPECT_EQ(Liste_mods[i]->isS3M, cases[i].isS3M) << cases[i].what;
    EXPECT_EQ(Liste_mods[i]->isXM, cases[i].isXM) << cases[i].what;
  }
  EXPECT_EQ(SONG.load(), Liste_mods[0]);
  // The fixed-format forms skip detection.
  EXPECT_EQ(AddS3MMem(s3m.data(), s3m.size()), 5);
  EXPECT_EQ(AddXMMem(xm.data(), xm.size()), 6);
  EXPECT_EQ(AddS3M(SongListFixturePath("s3m_song.s3m").c_str()), 7);
  EXPECT_EQ(AddXM(SongListFixturePath("xm_song.xm").c_str()), 8);
  EXPECT_EQ(AddMusic(SongListFixturePath("xm_song.xm").c_str()), 9);
  EXPECT_EQ(Liste_mods[9]->isXM, 1);
  EXPECT_EQ(Liste_mods[7]->isS3M, 1);
  TempS3MMem(s3m.data(), s3m.size());
  EXPECT_EQ(TempSong.isS3M, 1);
  TempXMMem(xm.data(), xm.size());
  EXPECT_EQ(TempSong.isXM, 1);
  // A song cut short is refused whatever its format.
  EXPECT_EQ(AddMusicMem(s3m.data(), 100), -1);
  EXPECT_EQ(AddMusicMem(xm.data(), 100), -1);
  EXPECT_EQ(TempMusicMem(xm.data(), 100), nullptr);
  EXPECT_EQ(Liste_mods_nm.load(), 10);
}

namespace {

// Plays 0.1 s of the loopback device and waits until the mixer thread has
// refilled what was played.
bool SongListPlayBlock() {
  soundtest::RenderLoopback(MIX_STREAM_FRAMES);
  for (int i = 0; i < 2000; i++) {
    ALint processed = 0;
    alGetSourcei(source_secondary.load(), AL_BUFFERS_PROCESSED, &processed);
    if (processed <= 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

// The list changed while the mixer thread plays: dropped songs stay alive
// until the player's shutdown frees them, freed samples go under the lock.
// Run under the sanitizers and TSan for use after free, leaks and races.
TEST(SoundThreadsSongList, ChangesDuringPlay) {
  setenv("ALSOFT_DRIVERS", "null", 0);  // no sound server's threads in the race checks
  soundtest::LoopbackContext al;
  ASSERT_TRUE(al.ok());
  PLAYER_ON = 0;
  EXITMIXER = 1;
  InitMods();
  std::vector<unsigned char> notes = SongListFixture("mod_notes.mod");
  std::vector<unsigned char> eight = SongListFixture("mod_8chn.mod");
  ASSERT_EQ(AddMusicMem(notes.data(), notes.size()), 0);
  ASSERT_EQ(AddMusicMem(eight.data(), eight.size()), 1);
  InitModPlayer();
  ASSERT_TRUE(ModPlayerRunning());
  for (int i = 0; i < 3; i++) ASSERT_TRUE(SongListPlayBlock());

  Mod* playing = SONG.load();
  InitMods();  // the thread is still on `playing`
  EXPECT_EQ(Liste_mods_nm.load(), 0);
  for (int i = 0; i < 3; i++) ASSERT_TRUE(SongListPlayBlock());
  EXPECT_EQ(SONG.load(), playing);

  // A looped sample that plays from the first row on.
  std::vector<unsigned char> looped = SongListFixture("mixer_song.mod");
  EXPECT_EQ(AddMusicMem(eight.data(), eight.size()), 0);
  EXPECT_EQ(AddMusicMem(looped.data(), looped.size()), 1);
  SetMod(1);
  for (int i = 0; i < 3; i++) ASSERT_TRUE(SongListPlayBlock());
  FreeMod(1);  // samples of the song being played
  FreeMod(7);
  for (int i = 0; i < 3; i++) ASSERT_TRUE(SongListPlayBlock());
  SuspendModPlayer();
  playing = SONG.load();
  InitMods();  // suspended: the thread still exists, the songs are handed over
  EXPECT_EQ(SONG.load(), playing);
  ResumeModPlayer();
  for (int i = 0; i < 3; i++) SongListPlayBlock();
  EXPECT_EQ(SONG.load(), playing);

  FreeModPlayer();  // frees the listed and the handed songs (leak-checked)
  EXPECT_EQ(SONG.load(), nullptr);
  EXPECT_EQ(EXITMIXER.load(), 1);
  ASSERT_EQ(AddMusicMem(notes.data(), notes.size()), 0);
  InitMods();  // stopped again: freed at once
  EXPECT_EQ(SONG.load(), nullptr);
}
