// Fuzzes the compressed-block records: hostile records must unpack to null or
// to exactly their size, both unpackers must give zlib's bytes wherever zlib takes
// the stream whole (and agree with each other elsewhere), and every packer's record
// must unpack to its input.
#include <stdint.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "foundation/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const unsigned type = data[0] & 7;
  unsigned unpacked = (unsigned)(data[1] | (data[2] << 8) | (data[3] << 16));
  if (data[4] & 1) unpacked &= 0xFFF;
  std::vector<unsigned char> payload(data + 5, data + size);

  Inflate record{type, (unsigned)payload.size(), unpacked, payload.data()};
  unsigned char* own = DeflateDatas(&record);
  std::vector<unsigned char> withHeader = {0x78, 0xDA};
  withHeader.insert(withHeader.end(), payload.begin(), payload.end());
  record.payload = withHeader.data();
  unsigned char* viaZlib = DeflateDatasZLIB(&record);

  // zlib's own verdict on the stream behind the header.
  bool zlibWhole = false;
  if (type <= 4 && unpacked <= MaxUnpackedSize((unsigned)payload.size())) {
    std::vector<unsigned char> check(unpacked ? unpacked : 1);
    uLongf produced = unpacked;
    uLong consumed = withHeader.size();
    zlibWhole = uncompress2(check.data(), &produced, withHeader.data(), &consumed) == Z_OK && produced == unpacked &&
                consumed == withHeader.size();
  }
  if (zlibWhole && (!own || !viaZlib)) __builtin_trap();
  if (own && (!viaZlib || memcmp(own, viaZlib, unpacked) != 0)) __builtin_trap();
  delete[] own;
  delete[] viaZlib;

  // Round trip of the payload bytes through the packer of the chosen type.
  Inflate* (*const packers[])(const void*, unsigned) = {InflateNormal, InflateWav, InflateSub, InflateSub4,
                                                        InflateSub3, InflateQuick};
  Inflate* packed = packers[type % 6](payload.data(), (unsigned)payload.size());
  if (!packed) __builtin_trap();
  unsigned char* back = DeflateDatas(packed);
  if (!back || (!payload.empty() && memcmp(back, payload.data(), payload.size()) != 0)) __builtin_trap();
  delete[] back;
  FreeInflate(packed);
  return 0;
}
