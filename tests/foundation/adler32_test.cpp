// Adler-32: the published value of a short text, and zlib's adler32() on inputs
// that cross the vector width and the modulo blocks, whole and in pieces.
#include "foundation/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

TEST(Adler32, PublishedValue) {
  const unsigned char text[] = "Wikipedia";
  EXPECT_EQ(Adler32(1, text, 9), 0x11E60398u);
  EXPECT_EQ(Adler32(1, text, 0), 1u);
}

TEST(Adler32, MatchesZlib) {
  std::mt19937 random(7);
  const size_t lengths[] = {1, 15, 16, 17, 31, 5551, 5552, 5553, 5552 * 16 - 1, 5552 * 16, 5552 * 16 + 1, 300001};
  for (const int fill : {-1, 0xFF}) {
    for (size_t n : lengths) {
      std::vector<unsigned char> b(n);
      for (unsigned char& c : b) c = fill < 0 ? (unsigned char)random() : (unsigned char)fill;
      SCOPED_TRACE(testing::Message() << n << " bytes, fill " << fill);
      const unsigned expected = (unsigned)adler32(1, b.data(), (uInt)n);
      EXPECT_EQ(Adler32(1, b.data(), n), expected);
      const size_t cut = n / 3;  // continued from a running value
      EXPECT_EQ(Adler32(Adler32(1, b.data(), cut), b.data() + cut, n - cut), expected);
    }
  }
}

}  // namespace
