// vorbisfile's memory callbacks over an OGGFILEDATA stream.
#include "sound/oggstream.h"

#include <vorbis/vorbisfile.h>

#include <cstring>  // Required for: memcpy()

size_t own_read_func(void* dst, size_t size, size_t count, void* stream) {
  OGGFILEDATA* s = static_cast<OGGFILEDATA*>(stream);
  if (!s || !s->data || s->pos >= s->size || size == 0) return 0;
  size_t left = s->size - s->pos;
  size_t want = count > left / size ? left : size * count;
  memcpy(dst, s->data + s->pos, want);
  s->pos += static_cast<uint32_t>(want);
  return want / size;
}

int own_seek_func(void* stream, int64_t offset, int origin) {
  OGGFILEDATA* s = static_cast<OGGFILEDATA*>(stream);
  if (!s) return -1;
  int64_t pos = s->pos;
  if (origin == SEEK_SET)
    pos = offset;
  else if (origin == SEEK_CUR)
    pos = pos + offset;
  else if (origin == SEEK_END)
    pos = static_cast<int64_t>(s->size) + offset;
  if (pos < 0) pos = 0;
  if (pos > static_cast<int64_t>(s->size)) pos = s->size;
  s->pos = static_cast<uint32_t>(pos);
  return 0;
}

long own_tell_func(void* stream) {
  OGGFILEDATA* s = static_cast<OGGFILEDATA*>(stream);
  return s ? static_cast<long>(s->pos) : 0;
}

int own_close_func(void*) { return 0; }

int OggOpenMemory(OGGFILEDATA* stream, OggVorbis_File* file) {
  ov_callbacks callbacks;
  callbacks.read_func = own_read_func;
  callbacks.seek_func = own_seek_func;
  callbacks.close_func = own_close_func;
  callbacks.tell_func = own_tell_func;
  return ov_open_callbacks(stream, file, nullptr, 0, callbacks);
}
