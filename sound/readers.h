// The MOD, S3M and XM readers. Each fills a zeroed song record and answers
// true, or false when the data is refused (ends early, passes a capacity, names
// no pattern to play); a refused record holds nothing to release beyond what
// FreeTempModSong frees.
#pragma once

#include <cstddef>

#include "sound/song.h"

// --- mod ---
int MODFileType(const char* path);
int MODFileTypeMem(const void* data, size_t size);
bool ReadModSong(const char* path, Mod* song);
bool ReadModSongMem(const void* data, size_t size, Mod* song);
// --- end mod ---

// --- s3m ---
bool ReadS3MSong(const char* path, Mod* song);
bool ReadS3MSongMem(const void* data, size_t size, Mod* song);
// --- end s3m ---

// --- xm ---
bool ReadXMSong(const char* path, Mod* song);
bool ReadXMSongMem(const void* data, size_t size, Mod* song);
// --- end xm ---
