// The list of loaded tracker songs, format detection, and the temporary song
// through which songs held in memory are rendered.
#pragma once

#include <atomic>
#include <cstddef>

#include "sound/song.h"

constexpr int SONG_LIST_SIZE = 32;

extern Mod* Liste_mods[SONG_LIST_SIZE];
extern std::atomic<int> Liste_mods_nm;
extern int Liste_mods_n;
extern int plusieurs_mod;
extern Mod Song;
extern Mod TempSong;

// The MOD reader's channel count of the last type detection.
extern int chn;

void InitMods();
// Index of the added song, or -1 with nothing added (unreadable, no song, or
// the list full).
int AddMusic(const char* path);
int AddMusicMem(const void* data, size_t size);
int AddMod(const char* path);
int AddXM(const char* path);
int AddS3M(const char* path);
int AddModMem(const void* data, size_t size);
int AddXMMem(const void* data, size_t size);
int AddS3MMem(const void* data, size_t size);
// TempSong, or null when the data reads as no song.
Mod* TempMusicMem(const void* data, size_t size);
void TempModMem(const void* data, size_t size);
void TempXMMem(const void* data, size_t size);
void TempS3MMem(const void* data, size_t size);
void TempFreeMem();
void ReadMod(const char* path);
void FreeMod(int index);

int IsMusicFileAnS3M(const char* path);
int IsMusicFileAnS3MMem(const void* data, size_t size);
int IsMusicFileAnXm(const char* path);
int IsMusicFileAnXmMem(const void* data, size_t size);

// The songs the list dropped while the player ran; the player frees them when
// it shuts down.
void HandSongToPlayer(Mod* song);
void FreeHandedSongs();
