// Fuzzes the scripts' Uncompress on hostile streams and sizes against
// variables of several capacities: every read stays inside the source
// variable and every write inside the destination (both exactly their
// capacity on the heap), a refusal writes nothing, a success gives zlib's
// bytes with zeros after them, and Compress of the payload expands back.
//
// Input: byte 0 picks the source and destination capacities, bytes 1-4 the
// compressed size and 5-8 the expanded size (little-endian ints, taken as
// given), the rest is the stream.
#include <stdint.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"     // Required for: Variable
#include "scriptapi/data/shared.h"

namespace {

const int kCapacities[8] = {1, 2, 7, 64, 255, 4096, 65536, 1 << 20};

int ReadInt(const uint8_t* p) {
  return int(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// A text variable over bytes of its own, capacity bytes long.
Variable Buffer(std::vector<char>& bytes) {
  Variable v;
  v.type = VAR_STRING;
  v.text = bytes.data();
  v.size = int(bytes.size());
  v.literal = 0;
  v.owns = 0;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const int sourceCapacity = kCapacities[data[0] & 7], destCapacity = kCapacities[(data[0] >> 3) & 7];
  const int packed = ReadInt(data + 1), expanded = ReadInt(data + 5);
  const size_t streamBytes = size - 9;
  // The source holds the stream, cut or zero-padded to its capacity.
  std::vector<char> source(size_t(sourceCapacity), 0), dest(size_t(destCapacity), '\x5a');
  memcpy(source.data(), data + 9, streamBytes < source.size() ? streamBytes : source.size());
  Variable args[4];
  args[0] = Buffer(source);
  args[1].ival = packed;
  args[2].ival = expanded;
  args[3] = Buffer(dest);
  SCRIPT_RUNTIME_ERROR = nullptr;
  const int result = script_decompress(args);
  const bool refused = SCRIPT_RUNTIME_ERROR != nullptr;
  SCRIPT_RUNTIME_ERROR = nullptr;
  if (result != 0 && result != 1) __builtin_trap();
  if (refused || packed <= 0) {
    // Nothing written.
    if (result != 0) __builtin_trap();
    for (char c : dest)
      if (c != '\x5a') __builtin_trap();
    return 0;
  }
  // zlib's expansion of the same bytes into a buffer of the same size.
  std::vector<Bytef> reference(size_t(expanded) + 1, 0);
  uLongf length = uLongf(expanded);
  const Bytef* stream = reinterpret_cast<const Bytef*>(source.data());
  const int status = uncompress(reference.data(), &length, stream, uLong(packed));
  if ((status == Z_OK) != (result == 1)) __builtin_trap();
  if (memcmp(dest.data(), reference.data(), size_t(expanded)) != 0) __builtin_trap();
  for (int i = expanded; i < destCapacity; ++i)
    if (dest[size_t(i)] != '\x5a') __builtin_trap();

  // Compress of the stream bytes as a payload, expanded back.
  const int payload = int(streamBytes < size_t(sourceCapacity) ? streamBytes : size_t(sourceCapacity));
  if (payload <= 0) return 0;
  std::vector<char> packedBytes(compressBound(uLong(payload)) + 16);
  std::vector<char> back(static_cast<size_t>(payload));
  Variable c[3];
  c[0] = Buffer(source);
  c[1].ival = payload;
  c[2] = Buffer(packedBytes);
  const int n = script_compress(c);
  if (n <= 0 || SCRIPT_RUNTIME_ERROR) __builtin_trap();
  Variable u[4];
  u[0] = Buffer(packedBytes);
  u[1].ival = n;
  u[2].ival = payload;
  u[3] = Buffer(back);
  if (script_decompress(u) != 1 || memcmp(back.data(), source.data(), size_t(payload)) != 0) __builtin_trap();
  return 0;
}
