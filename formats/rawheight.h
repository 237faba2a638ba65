// Raw height-field files: a little-endian int32 width and int32 height, each
// from 0 to 1,024, then width x height bytes, one a pixel, row after row.
#pragma once

#include <stddef.h>  // Required for: size_t

enum { RAW_HEIGHTFIELD_SIDE_MAX = 1024, RAW_HEIGHTFIELD_HEADER = 8 };

// The pixels of a read file: malloc'd (the caller frees them), width x height
// bytes; null for a 0 x n field.
struct RawHeightField {
  unsigned char* pixels;
  int width;
  int height;
};

enum RawHeightFieldStatus {
  RAW_HEIGHTFIELD_OK = 0,
  RAW_HEIGHTFIELD_UNREADABLE,  // the file cannot be read
  RAW_HEIGHTFIELD_SHORT,       // fewer than 8 bytes, or fewer pixels than the header claims
  RAW_HEIGHTFIELD_BAD_SIZE,    // a side below 0 or above 1,024
  RAW_HEIGHTFIELD_NO_MEMORY,
};

// Reads size bytes at data (bytes past the pixels are ignored). On any status
// but RAW_HEIGHTFIELD_OK the field is left empty (null, 0 x 0).
RawHeightFieldStatus RawHeightFieldRead(const void* data, size_t size, RawHeightField* field);
// The same for the named file.
RawHeightFieldStatus RawHeightFieldLoad(const char* path, RawHeightField* field);
