// Words read from unaligned bytes in the machine's order (memcpy: no alignment
// or aliasing rule is broken; the compiler makes one load of it).
#pragma once

#include <stdint.h>  // Required for: uint32_t, uint64_t
#include <string.h>  // Required for: memcpy()

inline uint32_t LoadWord32(const unsigned char* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

inline uint64_t LoadWord64(const unsigned char* p) {
  uint64_t v;
  memcpy(&v, p, 8);
  return v;
}
