// Ogg page checksums made good, for the sound harnesses: a mutated page then
// reaches the decoder instead of being dropped at the page check.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

inline uint32_t OggPageCrc(const uint8_t* p, size_t n) {
  uint32_t crc = 0;
  for (size_t i = 0; i < n; i++) {
    crc ^= static_cast<uint32_t>(p[i]) << 24;
    for (int b = 0; b < 8; b++) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

// Rewrites the checksum of each whole page found in the bytes.
inline void OggRepairPages(std::vector<uint8_t>& bytes) {
  size_t at = 0;
  while (at + 27 <= bytes.size()) {
    if (memcmp(&bytes[at], "OggS", 4) != 0) {
      at++;
      continue;
    }
    const size_t segments = bytes[at + 26];
    if (at + 27 + segments > bytes.size()) break;
    size_t length = 27 + segments;
    for (size_t s = 0; s < segments; s++) length += bytes[at + 27 + s];
    if (at + length > bytes.size()) break;
    memset(&bytes[at + 22], 0, 4);
    const uint32_t crc = OggPageCrc(&bytes[at], length);
    for (int i = 0; i < 4; i++) bytes[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    at += length;
  }
}
