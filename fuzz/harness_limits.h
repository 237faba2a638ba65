// Size limits and file helpers shared by the fuzz harnesses. The default mode skips pictures above
// kFuzzPictureBytes so that small inputs run fast; the large mode (environment
// VELMORA_FUZZ_LARGE set, as `tools/dev.sh fuzz NAME SEC large` does) lets every
// size through to the readers' own checks, under libFuzzer's memory limit.
#pragma once

#include <stddef.h>  // Required for: size_t
#include <stdint.h>  // Required for: uint8_t
#include <stdio.h>   // Required for: fopen(), fwrite(), fclose()
#include <stdlib.h>  // Required for: getenv()

constexpr size_t kFuzzPictureBytes = 1u << 20;
// Largest input of the large mode (as libFuzzer's -max_len there): files of real sizes.
constexpr size_t kFuzzLargeInputBytes = 16u << 20;

inline bool FuzzLargeMode() {
  static const bool large = getenv("VELMORA_FUZZ_LARGE") != nullptr;
  return large;
}

// The input bytes a harness takes: `small` in the default mode, every size of the large mode.
inline size_t FuzzInputRoom(size_t small) { return FuzzLargeMode() ? kFuzzLargeInputBytes : small; }

// True when a decoded picture of `bytes` bytes should be skipped in this mode.
inline bool FuzzSkipsPicture(size_t bytes) { return !FuzzLargeMode() && bytes > kFuzzPictureBytes; }

// Writes the input to a file for the readers that take a name; false on failure.
inline bool WriteFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = fopen(name, "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || fwrite(data, 1, size, f) == size;  // empty: data may be null
  return fclose(f) == 0 && ok;
}
