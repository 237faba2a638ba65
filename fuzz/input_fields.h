// Fixed-size fields read off the front of a fuzz input: a field the input is
// too short for reads as zero and leaves the input as it was.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

template <typename T>
T TakeField(const uint8_t*& data, size_t& size) {
  T v{};
  if (size >= sizeof v) {
    memcpy(&v, data, sizeof v);
    data += sizeof v;
    size -= sizeof v;
  }
  return v;
}
