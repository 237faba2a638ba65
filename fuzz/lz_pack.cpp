// Fuzzes the packers' encoder: every stream, of either setting, must inflate with
// zlib's raw inflater and with the own checked decoder to exactly its input, and
// stay within its size bound. The first byte picks the setting and whether the
// rest is tiled (with changes) into an input of many blocks.
#include <stdint.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "foundation/lzcompress.h"
#include "foundation/lzpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const LZPackSetting setting = (data[0] & 1) ? LZ_PACK_QUICK : LZ_PACK_NORMAL;
  std::vector<unsigned char> in(data + 1, data + size);
  if ((data[0] & 2) && !in.empty()) {
    // Tiles up to 64 KB times 1..4, each copy with a few bytes changed.
    const size_t target = (size_t)(65536 * (1 + ((data[0] >> 2) & 3))) + (data[0] >> 4) * 1000u;
    uint32_t state = data[0] * 2654435761u + (uint32_t)size;
    std::vector<unsigned char> tiled;
    tiled.reserve(target);
    while (tiled.size() < target) {
      const size_t at = tiled.size();
      tiled.insert(tiled.end(), in.begin(), in.begin() + (long)std::min(in.size(), target - at));
      state = state * 1664525u + 1013904223u;
      tiled[at + (state >> 8) % (tiled.size() - at)] ^= (unsigned char)(state >> 24);
    }
    in.swap(tiled);
  }
  const size_t n = in.size();
  unsigned packed = 0;
  unsigned char* out = LZPack(in.data(), (unsigned)n, setting, &packed);
  if (!out || packed < 1 || packed > n + n / 1000 + 16) __builtin_trap();

  std::vector<unsigned char> back(n + 1);
  LZCOMPRESS decoder;
  decoder.outputLimit = (unsigned)n;
  if (!decoder.DEFLATE_checked(out, packed, back.data()) || (n != 0 && memcmp(back.data(), in.data(), n) != 0))
    __builtin_trap();

  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit2(&z, -15) != Z_OK) __builtin_trap();
  z.next_in = out;
  z.avail_in = packed;
  z.next_out = back.data();
  z.avail_out = (uInt)back.size();
  const int rc = inflate(&z, Z_SYNC_FLUSH);
  const bool good = (rc == Z_OK || rc == Z_BUF_ERROR) && z.total_out == n && z.avail_in <= 1 &&
                    (n == 0 || memcmp(back.data(), in.data(), n) == 0);
  inflateEnd(&z);
  delete[] out;
  if (!good) __builtin_trap();
  return 0;
}
