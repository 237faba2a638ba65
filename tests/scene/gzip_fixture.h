// Known-answer fixtures kept gzip-compressed, read back inflated.
#pragma once

#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "../support/fixture.h"  // Required for: ReadFixture()

// A fixture's bytes, inflated when its name ends in .gz.
inline std::vector<unsigned char> InflatedFixture(const std::string& name) {
  std::vector<unsigned char> in = ReadFixture(name);
  EXPECT_FALSE(in.empty()) << name;
  if (name.size() < 3 || name.compare(name.size() - 3, 3, ".gz") != 0) return in;
  std::vector<unsigned char> out;
  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return out;
  z.next_in = in.data();
  z.avail_in = (uInt)in.size();
  unsigned char block[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = block;
    z.avail_out = sizeof block;
    rc = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), block, block + (sizeof block - z.avail_out));
  }
  inflateEnd(&z);
  EXPECT_EQ(rc, Z_STREAM_END) << name;
  return out;
}
