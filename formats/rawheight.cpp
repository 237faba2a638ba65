// Raw height-field files.
#include "formats/rawheight.h"

#include <stdint.h>  // Required for: int32_t, uint32_t
#include <stdio.h>   // Required for: fopen(), fread(), fclose()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

namespace {

int32_t LittleInt(const unsigned char* p) {
  const uint32_t v = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
  int32_t r;
  memcpy(&r, &v, sizeof r);
  return r;
}

}  // namespace

RawHeightFieldStatus RawHeightFieldRead(const void* data, size_t size, RawHeightField* field) {
  if (!field) return RAW_HEIGHTFIELD_NO_MEMORY;
  *field = RawHeightField{nullptr, 0, 0};
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size < RAW_HEIGHTFIELD_HEADER) return RAW_HEIGHTFIELD_SHORT;
  const int32_t width = LittleInt(bytes), height = LittleInt(bytes + 4);
  if (width < 0 || width > RAW_HEIGHTFIELD_SIDE_MAX || height < 0 || height > RAW_HEIGHTFIELD_SIDE_MAX)
    return RAW_HEIGHTFIELD_BAD_SIZE;
  const size_t count = (size_t)width * (size_t)height;
  if (size - RAW_HEIGHTFIELD_HEADER < count) return RAW_HEIGHTFIELD_SHORT;
  unsigned char* pixels = nullptr;
  if (count > 0) {
    pixels = static_cast<unsigned char*>(malloc(count));
    if (!pixels) return RAW_HEIGHTFIELD_NO_MEMORY;
    memcpy(pixels, bytes + RAW_HEIGHTFIELD_HEADER, count);
  }
  *field = RawHeightField{pixels, width, height};
  return RAW_HEIGHTFIELD_OK;
}

RawHeightFieldStatus RawHeightFieldLoad(const char* path, RawHeightField* field) {
  if (field) *field = RawHeightField{nullptr, 0, 0};
  FILE* file = path && *path ? fopen(path, "rb") : nullptr;
  if (!file) return RAW_HEIGHTFIELD_UNREADABLE;
  // The header first: only the bytes it can claim are read after it.
  unsigned char header[RAW_HEIGHTFIELD_HEADER];
  const size_t got = fread(header, 1, sizeof header, file);
  RawHeightFieldStatus status = ferror(file) ? RAW_HEIGHTFIELD_UNREADABLE : RawHeightFieldRead(header, got, field);
  if (status == RAW_HEIGHTFIELD_SHORT && got == sizeof header) {
    const size_t count = (size_t)LittleInt(header) * (size_t)LittleInt(header + 4);
    unsigned char* bytes = static_cast<unsigned char*>(malloc(sizeof header + count));
    if (!bytes) {
      status = RAW_HEIGHTFIELD_NO_MEMORY;
    } else {
      memcpy(bytes, header, sizeof header);
      const size_t n = fread(bytes + sizeof header, 1, count, file);
      status = ferror(file) ? RAW_HEIGHTFIELD_UNREADABLE : RawHeightFieldRead(bytes, sizeof header + n, field);
      free(bytes);
    }
  }
  fclose(file);
  return status;
}
