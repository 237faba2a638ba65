// The song list, format detection and the temporary song.
#include "sound/songlist.h"

#include <cstdlib>  // Required for: free()
#include <cstring>  // Required for: memcmp(), memcpy(), memset()
#include <mutex>
#include <vector>

#include "foundation/regularfile.h"
#include "image/imagedata.h"
#include "sound/periods.h"
#include "sound/playstate.h"
#include "sound/readers.h"

Mod* Liste_mods[SONG_LIST_SIZE];
std::atomic<int> Liste_mods_nm{0};
int Liste_mods_n = 0;
int plusieurs_mod = 0;
Mod Song;
Mod TempSong;
int chn = 4;

namespace {

constexpr size_t SONG_FILE_MAX_BYTES = static_cast<size_t>(256) << 20;
constexpr size_t S3M_TAG_OFFSET = 44;
constexpr size_t XM_DETECT_BYTES = 17;  // the detection reads this much, compares 10

std::vector<Mod*>& HandedSongs() {
  static std::vector<Mod*> songs;
  return songs;
}

enum class SongFormat { Detect, MOD, S3M, XM };

bool IsS3MBytes(const unsigned char* data, size_t size) {
  return data && size >= S3M_TAG_OFFSET + 4 && memcmp(data + S3M_TAG_OFFSET, "SCRM", 4) == 0;
}

bool IsXMBytes(const unsigned char* data, size_t size) {
  return data && size >= XM_DETECT_BYTES && memcmp(data, "Extended M", 10) == 0;
}

bool ReadSongMem(SongFormat format, const void* data, size_t size, Mod* song) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  if (format == SongFormat::Detect)
    format = IsS3MBytes(bytes, size) ? SongFormat::S3M : (IsXMBytes(bytes, size) ? SongFormat::XM : SongFormat::MOD);
  switch (format) {
    case SongFormat::S3M: return ReadS3MSongMem(data, size, song);
    case SongFormat::XM: return ReadXMSongMem(data, size, song);
    default: return ReadModSongMem(data, size, song);
  }
}

// The player is stopped when it neither mixes nor has a thread that could.
bool PlayerStopped() {
  return PLAYER_ON.load(std::memory_order_relaxed) == 0 && EXITMIXER.load(std::memory_order_acquire) != 0;
}

bool ListFull() { return Liste_mods_nm.load(std::memory_order_acquire) >= SONG_LIST_SIZE; }

// Reads the song into a new record and lists it: the index, or -1 with
// nothing added.
int AddSongMem(SongFormat format, const void* data, size_t size) {
  if (!data || ListFull()) return -1;
  Mod* song = NewModSong();
  if (!song) return -1;
  if (!ReadSongMem(format, data, size, song)) {
    FreeModSong(song);
    return -1;
  }
  std::lock_guard<std::mutex> hold(PlayerLock());
  int index = Liste_mods_nm.load(std::memory_order_relaxed);
  if (index >= SONG_LIST_SIZE) {
    FreeModSong(song);
    return -1;
  }
  Liste_mods[index] = song;
  Liste_mods_nm.store(index + 1, std::memory_order_release);
  plusieurs_mod = 1;
  SONG.store(Liste_mods[0], std::memory_order_release);
  new_song = 0;
  return index;
}

int AddSongFile(SongFormat format, const char* path) {
  if (ListFull()) return -1;
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size, SONG_FILE_MAX_BYTES);
  if (!data) return -1;
  int index = AddSongMem(format, data, size);
  free(data);
  return index;
}

Mod* TempSongMem(SongFormat format, const void* data, size_t size) {
  FreeTempModSong(&TempSong);
  memset(&TempSong, 0, sizeof TempSong);
  if (!data || !ReadSongMem(format, data, size, &TempSong)) {
    FreeTempModSong(&TempSong);
    memset(&TempSong, 0, sizeof TempSong);
    return nullptr;
  }
  return &TempSong;
}

// Reads up to n bytes from the start of a regular file; the count read.
size_t ReadFileHead(const char* path, unsigned char* buffer, size_t n) {
  FILE* f = path ? OpenRegularFile(path) : nullptr;
  if (!f) return 0;
  size_t got = fread(buffer, 1, n, f);
  fclose(f);
  return got;
}

}  // namespace

void HandSongToPlayer(Mod* song) {
  if (song) HandedSongs().push_back(song);
}

void FreeHandedSongs() {
  for (Mod* song : HandedSongs()) FreeModSong(song);
  HandedSongs().clear();
}

void InitMods() {
  std::lock_guard<std::mutex> hold(PlayerLock());
  // Dropped songs are freed now when nothing plays them; a running player may
  // still be on one, so it gets them to free at its shutdown.
  const bool stopped = PlayerStopped();
  Mod* playing = SONG.load(std::memory_order_relaxed);
  int count = Liste_mods_nm.load(std::memory_order_relaxed);
  if (count > SONG_LIST_SIZE) count = SONG_LIST_SIZE;
  for (int i = 0; i < count; i++) {
    Mod* song = Liste_mods[i];
    Liste_mods[i] = nullptr;
    if (!song) continue;
    if (song == playing && stopped) SONG.store(nullptr, std::memory_order_release);
    if (stopped)
      FreeModSong(song);
    else
      HandSongToPlayer(song);
  }
  if (stopped) FreeHandedSongs();
  Liste_mods_nm.store(0, std::memory_order_release);
  Liste_mods_n = 0;
  CalculesPeriodes();
}

int AddMusic(const char* path) { return AddSongFile(SongFormat::Detect, path); }
int AddMusicMem(const void* data, size_t size) { return AddSongMem(SongFormat::Detect, data, size); }
int AddMod(const char* path) { return AddSongFile(SongFormat::MOD, path); }
int AddXM(const char* path) { return AddSongFile(SongFormat::XM, path); }
int AddS3M(const char* path) { return AddSongFile(SongFormat::S3M, path); }
int AddModMem(const void* data, size_t size) { return AddSongMem(SongFormat::MOD, data, size); }
int AddXMMem(const void* data, size_t size) { return AddSongMem(SongFormat::XM, data, size); }
int AddS3MMem(const void* data, size_t size) { return AddSongMem(SongFormat::S3M, data, size); }

Mod* TempMusicMem(const void* data, size_t size) { return TempSongMem(SongFormat::Detect, data, size); }
void TempModMem(const void* data, size_t size) { TempSongMem(SongFormat::MOD, data, size); }
void TempXMMem(const void* data, size_t size) { TempSongMem(SongFormat::XM, data, size); }
void TempS3MMem(const void* data, size_t size) { TempSongMem(SongFormat::S3M, data, size); }
void TempFreeMem() { FreeTempModSong(&TempSong); }

void ReadMod(const char* path) {
  Mod* read = NewModSong();
  if (!read) return;
  if (!ReadModSong(path, read)) {
    FreeModSong(read);
    return;
  }
  // The record moves into Song whole; the old contents go first.
  std::lock_guard<std::mutex> hold(PlayerLock());
  FreeTempModSong(&Song);
  memcpy(&Song, read, sizeof(Mod));
  free(read);
  SONG.store(&Song, std::memory_order_release);
  plusieurs_mod = 0;
}

void FreeMod(int index) {
  std::lock_guard<std::mutex> hold(PlayerLock());
  if (index < 0 || index >= SONG_LIST_SIZE || index >= Liste_mods_nm.load(std::memory_order_relaxed)) return;
  Mod* song = Liste_mods[index];
  if (!song) return;
  for (int i = 1; i <= 31; i++) {
    Sample& s = song->samples[i];
    if (s.length == 0) continue;
    free(s.data);
    // What is freed reads as an empty sample from now on.
    s.data = nullptr;
    s.length = 0;
    s.loopStart = 0;
    s.loopLength = 0;
  }
}

int IsMusicFileAnS3M(const char* path) {
  unsigned char head[S3M_TAG_OFFSET + 4];
  return IsS3MBytes(head, ReadFileHead(path, head, sizeof head)) ? 1 : 0;
}

int IsMusicFileAnS3MMem(const void* data, size_t size) {
  return IsS3MBytes(static_cast<const unsigned char*>(data), size) ? 1 : 0;
}

int IsMusicFileAnXm(const char* path) {
  unsigned char head[XM_DETECT_BYTES];
  return IsXMBytes(head, ReadFileHead(path, head, sizeof head)) ? 1 : 0;
}

int IsMusicFileAnXmMem(const void* data, size_t size) {
  return IsXMBytes(static_cast<const unsigned char*>(data), size) ? 1 : 0;
}
