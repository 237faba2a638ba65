// Fuzzes the own DEFLATE decoder: the first two bytes give the output limit,
// the rest is the stream. Decoding must stay inside both buffers and end, and
// wherever zlib's raw inflater reads the stream to its final block within the
// limit, the decoder must give the same bytes.
#include <stdint.h>
#include <string.h>
#include <zlib.h>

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

  std::vector<unsigned char> reference(limit + 1);
  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit2(&z, -15) == Z_OK) {
    z.next_in = in.data();
    z.avail_in = (uInt)in.size();
    z.next_out = reference.data();
    z.avail_out = (uInt)reference.size();
    if (inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out <= limit) {
      if (o != z.total_out || (o != 0 && memcmp(out.data(), reference.data(), o) != 0)) __builtin_trap();
    }
    inflateEnd(&z);
  }

  // The checked decode agrees with the plain one on every stream it takes.
  std::vector<unsigned char> checked(limit);
  decoder.outputLimit = limit;
  if (decoder.DEFLATE_checked(in.data(), (unsigned)in.size(), checked.data())) {
    if (o != limit || (limit != 0 && memcmp(out.data(), checked.data(), limit) != 0)) __builtin_trap();
  }
  decoder.outputLimit = limit;
  decoder.DEFLATE_zlibBlock(in.data(), (unsigned)in.size(), out.data(), 0);
  return 0;
}
