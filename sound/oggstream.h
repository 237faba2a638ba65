// Ogg Vorbis decoding from memory: the memory stream and the four callbacks
// vorbisfile reads it through, shared by the sound loader and the music player.
#pragma once

#include <cstddef>
#include <cstdint>

struct OggVorbis_File;

struct OGGFILEDATA {
  unsigned char* data;
  uint32_t size;
  uint32_t pos;
};

size_t own_read_func(void* dst, size_t size, size_t count, void* stream);
int own_seek_func(void* stream, int64_t offset, int origin);
long own_tell_func(void* stream);
int own_close_func(void* stream);

// ov_open_callbacks over the stream with the four callbacks; 0 on success.
int OggOpenMemory(OGGFILEDATA* stream, OggVorbis_File* file);
