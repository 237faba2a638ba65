// Fuzzes the own DEFLATE decoder: the first two bytes give the output limit,
// the rest is the stream. Decoding must stay inside both buffers and end.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "foundation/lzcompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned limit = (unsigned)(data[0] | (data[1] << 8)) * 4;
  // Exact-size copies so that any read past the input is caught.
  std::vector<unsigned char> in(data + 2, data + size);
  std::vector<unsigned char> out(limit);
  static LZCOMPRESS decoder;
  decoder.outputLimit = limit;
  unsigned o = decoder.DEFLATE_block(in.data(), (unsigned)in.size(), out.data(), 0);
  if (o > limit) __builtin_trap();
  decoder.outputLimit = limit;
  decoder.DEFLATE_zlibBlock(in.data(), (unsigned)in.size(), out.data(), 0);
  return 0;
}
