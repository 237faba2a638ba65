// The Adler-32 checksum of zlib streams, computed 16 bytes at a time.
#pragma once

#include <stddef.h>

// The checksum of n more bytes at p after the checksum adler (1 to start),
// the same value as zlib's adler32().
unsigned Adler32(unsigned adler, const unsigned char* p, size_t n);
